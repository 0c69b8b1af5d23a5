// The mémoires window and dialog driven as a user would: a mémoire of two lines saved at its rounded
// total, and the edition printed through the preview: closed unprinted it keeps numbers and states,
// printed it numbers the batch and the second copy is the duplicate.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/revenues/ui/catalogue_windows.h"
#include "pilvo/revenues/ui/client_windows.h"
#include "pilvo/revenues/ui/memoire_windows.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/revenues/ui/register_revenue_windows.h"
#include "pilvo/revenues/ui/tests/revenue_windows_fixture.h"
#include "pilvo/shell/pilvo_program.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

QString texte(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}

class MemoireWindows : public FenetresRecettes {
  protected:
    void Completer() override {
        Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE) VALUES "
            "(1, 'GRETA', '1 rue', '75011', 'PARIS', 'G-75')");
        Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Repas', 10.25), (2, 'Nuitée', 5.30)");
    }
    // The current year's base unless a test says otherwise.
    void SetUp() override {
        FenetresRecettes::SetUp();
        ExerciceCourant = true;
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        ExerciceCourant = false;
        FenetresRecettes::TearDown();
    }
};

TEST_F(MemoireWindows, AMemoireOfTwoLinesIsSavedAtItsRoundedTotal) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        if (auto* p = dynamic_cast<TfrmDetailPrestation*>(&d)) {
            // A line's quantity changed: "Repas" twice.
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Modification d'une prestation"));
            EXPECT_EQ(p->edNom->text(), QStringLiteral("Repas"));
            p->edQuantite->setText(QStringLiteral("2"));
            p->btOk->click();
            return p->result();
        }
        auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
        // Each check refuses in turn, nothing written: no client, no line, no order reference.
        m.cbImputation->setCurrentIndex(m.cbImputation->findData(1));
        m.btOk->click();
        EXPECT_EQ(m.result(), 0);
        m.cbClient->setCurrentIndex(0);
        m.btOk->click();
        EXPECT_EQ(m.result(), 0);
        m.AjouterLigne(1, M("1"));
        m.AjouterLigne(2, M("1"));
        EXPECT_EQ(m.lbTotal->text(), QStringLiteral("16.00"));
        m.lvPrestations->setCurrentItem(m.lvPrestations->topLevelItem(1));  // lines by name: Nuitée, Repas
        for (QPushButton* b : m.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Modifier...")) b->click();
        EXPECT_EQ(m.lbTotal->text(), QStringLiteral("26.00"));  // 20.50 + 5.30 = 25.80
        m.btOk->click();
        EXPECT_EQ(m.result(), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES"), 0);
        m.edCommande->setText(QStringLiteral("   "));
        m.btOk->click();
        EXPECT_EQ(m.result(), 0);
        m.edCommande->setText(QStringLiteral("BC-12"));
        m.btOk->click();
        return m.result();
    });
    w.ActionAjouter->trigger();
    QStringList vus;
    for (const auto& v : messages.Messages()) vus << v.text;
    EXPECT_EQ(vus, (QStringList{PrepareMessageText(QStringLiteral("La saisie du client est obligatoire.")),
                                PrepareMessageText(QStringLiteral("Vous devez saisir au moins une prestation.")),
                                PrepareMessageText(QStringLiteral("Vous devez saisir une référence de commande.")),
                                PrepareMessageText(QStringLiteral("Vous devez saisir une référence de commande."))}));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE MONTANT = 26 AND NUMERO = 1 AND IMPUTATION_ID = 1"), 1);
    EXPECT_EQ(Entier("SELECT NOMBRE FROM MEMOIRES_PRESTATIONS WHERE PRESTATION_ID = 1"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE COMMANDE = 'BC-12'"), 1);
    EXPECT_EQ(EnCours(1), QStringLiteral("26.00"));
    ExpectBooksBalancedFromLines();
}

// "Appliquer" in the service dialog takes the line and opens the dialog again, which no longer offers
// the service just taken; OK ends the series. The line actions follow the selection.
TEST_F(MemoireWindows, AppliquerInTheServiceDialogAsksForTheNextLine) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    QStringList offerts;
    SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* p = dynamic_cast<TfrmDetailPrestation*>(&d)) {
            QStringList l;
            for (int i = 0; i < p->cbPrestation->count(); ++i) l << p->cbPrestation->itemText(i);
            offerts << l.join(',');
            if (l.isEmpty()) return 2;
            p->cbPrestation->setCurrentIndex(0);
            emit p->cbPrestation->activated(0);
            p->edQuantite->setText(QStringLiteral("1"));
            (offerts.size() == 1 ? p->btAppliquer : p->btOk)->click();
            return p->result();
        }
        auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
        EXPECT_TRUE(m.acAjouter->isEnabled());
        EXPECT_FALSE(m.acModifier->isEnabled());  // no line yet
        EXPECT_FALSE(m.acSupprimer->isEnabled());
        m.acAjouter->trigger();
        EXPECT_EQ(m.lvPrestations->topLevelItemCount(), 2);
        // The last line taken is the current one.
        EXPECT_NE(m.lvPrestations->currentItem(), nullptr);
        if (m.lvPrestations->currentItem()) {
            EXPECT_EQ(m.lvPrestations->currentItem()->text(0), offerts.value(1));
        }
        EXPECT_TRUE(m.acModifier->isEnabled());
        EXPECT_TRUE(m.acSupprimer->isEnabled());
        return 2;
    });
    w.ActionAjouter->trigger();
    ASSERT_EQ(offerts.size(), 2);
    EXPECT_EQ(offerts[0].split(',').size(), 2);
    EXPECT_FALSE(offerts[1].contains(','));  // the first service taken is no longer offered
    EXPECT_FALSE(offerts[0].section(',', 0, 0) == offerts[1]);
}

// "Appliquer" saves and starts the next mémoire of the same client and budget line, the list behind
// following; each save warns of a revenue forecast overrun without refusing it: none within the
// line's forecast, the line's alone on a line forecast at 0, the service's and the line's on a
// service with no credits left.
TEST_F(MemoireWindows, AppliquerSavesInTurnAndOverrunsOnlyWarn) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    const QString ligne = PrepareMessageText(QStringLiteral("Attention : Dépassement des prévisions de recettes de la ligne budgétaire."));
    const QString service = PrepareMessageText(QStringLiteral("Attention : Dépassement des prévisions de recettes du service."));
    struct Cas {
        int imputation;
        std::int64_t prestation;
        const char* nombre;
        QStringList avertissements;
        bool appliquer;
    };
    const std::vector<Cas> cas{{1, 1, "2", {}, true}, {2, 2, "1", {ligne}, true}, {4, 1, "1", {service, ligne}, false}};
    std::vector<int> listees;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
        EXPECT_FALSE(m.BtAppliquer->isHidden());
        m.cbClient->setCurrentIndex(0);
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.imputation);
            m.cbImputation->setCurrentIndex(m.cbImputation->findData(c.imputation));
            m.edCommande->setText(QStringLiteral("BC-") + QString::number(c.imputation));
            m.AjouterLigne(c.prestation, M(c.nombre));
            const auto avant = messages.Messages().size();
            (c.appliquer ? m.BtAppliquer : m.btOk)->click();
            QStringList vus;
            for (auto i = avant; i < messages.Messages().size(); ++i) vus << messages.Messages()[i].text;
            EXPECT_EQ(vus, c.avertissements);
            if (!c.appliquer) break;
            // Saved and cleared for the next one; the client stays.
            listees.push_back(w.dsGrilleVisu->rowCount());
            EXPECT_TRUE(m.edCommande->text().isEmpty());
            EXPECT_TRUE(m.lignes.empty());
            EXPECT_EQ(m.cbClient->currentIndex(), 0);
        }
        return m.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(listees, (std::vector<int>{1, 2}));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE CLIENT_MEMOIRE_ID = 1"), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE IMPUTATION_ID = 1 AND MONTANT = 21 AND COMMANDE = 'BC-1'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE IMPUTATION_ID = 2 AND MONTANT = 5"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE IMPUTATION_ID = 4 AND MONTANT = 10"), 1);
}

// A domain or an activity typed in the mémoire dialog that does not exist: No leaves none chosen; Yes
// opens the reference dialog and the new one is chosen; a State activity (starting with "1") cannot
// be created here.
TEST_F(MemoireWindows, ADomainOrActivityTypedIsCreatedOnTheFly) {
    TdmMemoires dm(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    TfrmDetailMemoire m(dm, 0, -1, true);
    // The reference dialog, when it shows, gets its label and OK.
    const auto repondre = [](const QString& libelle) {
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [tick, libelle] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return QTimer::singleShot(10, *tick);
            d->findChild<QLineEdit*>(QStringLiteral("edLib"))->setText(libelle);
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) return b->click();
        };
        QTimer::singleShot(0, *tick);
    };
    struct Cas {
        QComboBox* combo;
        const char* code;
        int reponse;
        const char* table;
        int crees;
        const char* choisi;
    };
    for (const Cas& c : {Cas{m.cbDomaine, "d9", mrNo, "DOMAINES", 0, ""},
                         Cas{m.cbDomaine, "d9", mrYes, "DOMAINES", 1, "D9 - Nouveau"},
                         Cas{m.cbActivite, "1ETAT", mrYes, "ACTIVITES", 0, ""},
                         Cas{m.cbActivite, "0B7", mrYes, "ACTIVITES", 1, "0B7 - Nouveau"}}) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code).toUpper();
        messages.QueueAnswer(c.reponse);
        if (c.reponse == mrYes && c.crees) repondre(QStringLiteral("Nouveau"));
        c.combo->setEditText(QString::fromUtf8(c.code));
        emit c.combo->lineEdit()->editingFinished();
        const std::string compte = std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE CODE = :C";
        EXPECT_EQ(Entier(compte.c_str(), {{QStringLiteral("C"), code}}), c.crees);
        EXPECT_EQ(c.combo->currentText(), QString::fromUtf8(c.choisi));
    }
    QStringList vus;
    for (const auto& v : messages.Messages()) vus << v.text;
    EXPECT_TRUE(vus.contains(PrepareMessageText(
        QStringLiteral("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."))))
        << vus.join(QLatin1Char('|')).toStdString();
}

// The service narrows the parts of a new line: a domain or an activity it refuses is not offered,
// one kept for expenses never; another service offers them again, the choice kept where allowed.
TEST_F(MemoireWindows, TheServiceNarrowsTheDomainsAndActivitiesOffered) {
    Sql("INSERT INTO SERVICES_DOMAINES (SERVICE_CODE, DOMAINE_CODE) VALUES ('SRH', 'D1')");
    Sql("INSERT INTO SERVICES_ACTIVITES (SERVICE_CODE, ACTIVITE_CODE) VALUES ('SRH', 'A1')");
    Sql("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
        "(23, '0750001A', 'D3', 'Dépenses seules', 'D')");
    TdmMemoires dm(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    TfrmDetailMemoire m(dm, 0, -1, true);
    const auto offert = [](QComboBox* c, const char* code) {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(QString::fromUtf8(code) + QStringLiteral(" - "))) return true;
        return false;
    };
    const auto service = [&](const char* code) {
        for (int i = 0; i < m.cbService->count(); ++i)
            if (m.cbService->itemText(i).startsWith(QString::fromUtf8(code) + QStringLiteral(" - "))) m.cbService->setCurrentIndex(i);
    };
    service("AP");
    m.cbDomaine->setCurrentIndex(m.cbDomaine->findData(22));
    EXPECT_TRUE(offert(m.cbDomaine, "D1"));
    EXPECT_TRUE(offert(m.cbActivite, "A1"));
    EXPECT_FALSE(offert(m.cbDomaine, "D3"));
    service("SRH");
    EXPECT_FALSE(offert(m.cbDomaine, "D1"));
    EXPECT_FALSE(offert(m.cbActivite, "A1"));
    EXPECT_TRUE(m.cbDomaine->currentText().startsWith(QStringLiteral("D2 ")));  // still allowed, still chosen
    service("VS");
    EXPECT_TRUE(offert(m.cbDomaine, "D1"));
}

// Opened from the program's menu as a user opens it: the selection panel with its sort and dates shows.
TEST_F(MemoireWindows, TheMenuOpensTheWindowWithItsSelectionPanel) {
    RegisterRevenueWindows();
    TMainForm form(pilvo::Program());
    form.Executer(QStringLiteral("ActionMemoires"));
    TfrmMemoires* w = nullptr;
    for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
        if (auto* m = qobject_cast<TfrmMemoires*>(s->widget())) w = m;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Mémoires - ")));
    for (QWidget* c : std::initializer_list<QWidget*>{w->pnSelection, w->cbSelection, w->cbTri, w->deDu, w->deAu})
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    form.FermerFenetres();
}

// A client typed in the mémoire dialog that does not exist: No clears the text, Yes opens the
// client dialog with the typed name and the saved client is chosen and carried by the mémoire.
TEST_F(MemoireWindows, AClientTypedInTheDialogIsCreatedFromIt) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    int clients = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        if (auto* c = dynamic_cast<TfrmDetailClient*>(&d)) {
            ++clients;
            EXPECT_EQ(c->windowTitle(), QStringLiteral("Création d'un client"));
            EXPECT_EQ(c->edNom->text(), QStringLiteral("LYCEE VOISIN"));
            c->edAdresse->setText(QStringLiteral("2 rue"));
            c->edCodePostal->setText(QStringLiteral("75012"));
            c->edVille->setText(QStringLiteral("PARIS"));
            c->edReference->setText(QStringLiteral("LV"));
            c->btOk->click();
            return c->result();
        }
        auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
        EXPECT_EQ(m.cbClient->itemText(0), QStringLiteral("GRETA (PARIS)"));
        // A client's name alone names him.
        m.cbClient->setEditText(QStringLiteral("greta"));
        m.ClientQuitte();
        EXPECT_EQ(m.ClientChoisi(), 1);
        EXPECT_TRUE(m.btDetailClient->isEnabled());
        m.cbClient->setEditText(QStringLiteral("LYCEE VOISIN"));
        EXPECT_FALSE(m.btDetailClient->isEnabled());
        messages.QueueAnswer(mrNo);
        m.ClientQuitte();
        EXPECT_EQ(m.cbClient->currentText(), QString());
        EXPECT_EQ(clients, 0);
        m.cbClient->setEditText(QStringLiteral("LYCEE VOISIN"));
        messages.QueueAnswer(mrYes);
        m.ClientQuitte();
        EXPECT_EQ(clients, 1);
        EXPECT_EQ(m.cbClient->currentText(), QStringLiteral("LYCEE VOISIN (PARIS)"));
        m.cbImputation->setCurrentIndex(m.cbImputation->findData(1));
        m.AjouterLigne(1, M("1"));
        m.edCommande->setText(QStringLiteral("BC-7"));
        m.btOk->click();
        return m.result();
    });
    w.ActionAjouter->trigger();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, PrepareMessageText(QStringLiteral("Ce client n'existe pas, voulez-vous le créer ?")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CLIENTS_MEMOIRE WHERE NOM = 'LYCEE VOISIN' AND VILLE = 'PARIS'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES M JOIN CLIENTS_MEMOIRE C ON C.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
                     "WHERE C.NOM = 'LYCEE VOISIN'"),
              1);
}

// The budget line from its parts: an existing line is found again (and a picked line shows its
// parts); a line not open yet asks, No writes nothing and keeps the dialog, Yes opens the revenue
// service, the account and the line with the mémoire.
TEST_F(MemoireWindows, ABudgetLineNotOpenYetIsOpenedWithTheMemoire) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    const auto choisir = [](QComboBox* c, const char* debut) {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(QString::fromUtf8(debut))) return c->setCurrentIndex(i);
        ADD_FAILURE() << debut;
    };
    SetExecuteurDialogue([&](QDialog& d) {
        auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
        m.cbImputation->setCurrentIndex(m.cbImputation->findData(2));
        EXPECT_TRUE(m.cbService->currentText().startsWith(QStringLiteral("AP ")));
        EXPECT_TRUE(m.cbDomaine->currentText().startsWith(QStringLiteral("D1 ")));
        EXPECT_TRUE(m.cbCompte->currentText().startsWith(QStringLiteral("7067 ")));
        m.cbDomaine->setCurrentIndex(0);  // no domain: line 1
        EXPECT_EQ(m.cbImputation->currentData().toInt(), 1);
        choisir(m.cbService, "SRH ");
        choisir(m.cbCompte, "7068 ");
        EXPECT_EQ(m.cbImputation->currentIndex(), -1);
        m.cbClient->setCurrentIndex(0);
        m.edCommande->setText(QStringLiteral("BC-1"));
        m.AjouterLigne(1, M("2"));
        messages.QueueAnswer(mrNo);
        m.btOk->click();
        EXPECT_EQ(m.result(), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES"), 0);
        messages.QueueAnswer(mrYes);
        m.btOk->click();
        return m.result();
    });
    const std::int64_t lignes = Entier("SELECT COUNT(*) FROM IMPUTATIONS");
    w.ActionAjouter->trigger();
    // Each OK asks, then warns that nothing is forecast there: the revenue service is not open either.
    QStringList attendus;
    for (int i = 0; i < 2; ++i)
        attendus << PrepareMessageText(QStringLiteral("Ligne non ouverte au budget. Validez-vous ?"))
                 << PrepareMessageText(QStringLiteral("Attention : Dépassement des prévisions de recettes du service, le service n'existe pas."))
                 << PrepareMessageText(QStringLiteral("Attention : Dépassement des prévisions de recettes de la ligne budgétaire."));
    QStringList vus;
    for (const auto& m : messages.Messages()) vus << m.text;
    EXPECT_EQ(vus, attendus);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS"), lignes + 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES M JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
                     "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                     "WHERE S.SERVICE_REFERENCE_ID = 3 AND S.UTILISATION = 'R' AND C.COMPTE_REFERENCE_ID = 7068 "
                     "AND I.DOMAINE_ID IS NULL AND M.MONTANT = 21"),
              1);
}

TEST_F(MemoireWindows, TheEditionKeepsNothingUnprintedAndPrintsADuplicateSecondCopy) {
    TdmMemoires dm(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    for (int i = 0; i < 2; ++i) {
        TSaisieMemoire s;
        s.clientId = 1;
        s.total = M("16");
        TImputationMemoire imp;
        imp.imputationId = 1;
        const std::vector<TLigneMemoire> l{{1, M("1"), M("10.25"), {}}, {2, M("1"), M("5.30"), {}}};
        ASSERT_EQ(dm.Enregistrer(0, -1, imp, s, l).issue, IssueMemoire::Sauve);
    }
    Sql("UPDATE MEMOIRES SET NUMERO = NUMERO + 13");  // awaiting 14 and 15
    QTemporaryDir dossier;
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    // The documents are printed from their page, on the awaiting mémoires' node.
    EXPECT_FALSE(w.ActionEditer->isVisible());
    w.pcMemoires->setCurrentIndex(1);
    w.tvEtats->setCurrentItem(w.tvEtats->topLevelItem(0)->child(0));
    EXPECT_TRUE(w.ActionEditer->isVisible());
    EXPECT_TRUE(w.ActionEditer->isEnabled());

    // Without the bank details and the SIRET the document would print, nothing is printed.
    w.ActionEditer->trigger();
    EXPECT_EQ(messages.Messages().size(), 2u);
    Sql("UPDATE ETABLISSEMENTS SET SIRET = '19750001400018', IBAN = 'FR7612345678901234567890189', BIC = 'TRPUFRP1' "
        "WHERE ETABLISSEMENT_ID = '0750001A'");
    int options = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmPapierEntete&>(d);
        ++options;
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Aperçu/impression des mémoires"));
        EXPECT_EQ(p.seExemplaires->value(), 2);
        p.btOk->click();
        return p.result();
    });

    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    w.ActionEditer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE EDITION = ' ' AND NUMERO IN (14, 15)"), 2);

    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    w.ActionEditer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE EDITION = 'N' AND NUMERO IN (1, 2)"), 2);
    const QStringList pdf = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pdf.size(), 2) << pdf.join(QLatin1Char(' ')).toStdString();
    const QString premier = texte(QDir(dossier.path()).filePath(pdf[0]));
    const QString second = texte(QDir(dossier.path()).filePath(pdf[1]));
    EXPECT_TRUE(premier.contains(QStringLiteral("MEMOIRE N° 1")));
    EXPECT_FALSE(premier.contains(QStringLiteral("DUPLICATA")));
    EXPECT_TRUE(second.contains(QStringLiteral("DUPLICATA Certifié conforme à l'original")));
    EXPECT_TRUE(second.contains(QStringLiteral("Montant net à payer")));
    EXPECT_EQ(options, 2);

    // Validated from the window, on the edited mémoires' node where the edition left it, without a question.
    EXPECT_TRUE(w.ActionValider->isEnabled());
    const auto avant = messages.Messages().size();
    w.ActionValider->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE EDITION = 'O'"), 2);
    EXPECT_EQ(messages.Messages().size(), avant);
}

// The pages of a PDF file as pdftotext sees them: each page ends with a form feed.
QStringList pages(const QString& pdf) {
    QStringList l = texte(pdf).split(QChar(u'\f'));
    if (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

class MemoireDocuments : public MemoireWindows {
  protected:
    void SetUp() override {
        MemoireWindows::SetUp();
        TdmMemoires dm(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        for (int i = 0; i < 3; ++i) {
            TSaisieMemoire s;
            s.clientId = 1;
            s.total = M("16");
            TImputationMemoire imp;
            imp.imputationId = 1;
            const std::vector<TLigneMemoire> l{{1, M("1"), M("10.25"), {}}, {2, M("1"), M("5.30"), {}}};
            ASSERT_EQ(dm.Enregistrer(0, -1, imp, s, l).issue, IssueMemoire::Sauve);
        }
        // Validated 1, edited 2, awaiting 3.
        Sql("UPDATE MEMOIRES SET EDITION = CASE NUMERO WHEN 1 THEN 'O' WHEN 2 THEN 'N' ELSE ' ' END");
        Sql("UPDATE ETABLISSEMENTS SET SIRET = '19750001400018', IBAN = 'FR7612345678901234567890189', BIC = 'TRPUFRP1' "
            "WHERE ETABLISSEMENT_ID = '0750001A'");
    }
    // Opens the page "Documents" on the node of this rank (-1 the root).
    void Noeud(TfrmMemoires& w, int rang) { ChoisirNoeud(*w.pcMemoires, *w.tvEtats, rang); }
    QStringList Fichiers() const { return FichiersPdf(dossier); }
    void Copies(int n) { RepondreCopies(n); }
    QTemporaryDir dossier;
};

// Opening a mémoire another user changed since the list was read asks first: No shows nothing, Yes
// shows its new values; one deleted meanwhile is told and not shown.
TEST_F(MemoireDocuments, OpeningAChangedMemoireAsksWhetherToEditItsNewValues) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    const std::int64_t id = Entier("SELECT MEMOIRE_ID FROM MEMOIRES WHERE NUMERO = 3");
    w.Positionner(id);
    ASSERT_EQ(w.GetIdCourant(), id);
    Sql("UPDATE MEMOIRES SET MONTANT = 17, COMMANDE = 'BC-NOUVEAU' WHERE NUMERO = 3");
    int dialogues = 0;
    QString commande;
    SetExecuteurDialogue([&](QDialog& d) {
        ++dialogues;
        auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
        commande = m.edCommande->text();
        return 0;
    });
    const QString question = PrepareMessageText(QStringLiteral("Le mémoire a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"));
    messages.QueueAnswer(mrNo);
    w.ActionModifier->trigger();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, question);
    EXPECT_EQ(dialogues, 0);
    messages.QueueAnswer(mrYes);
    w.ActionModifier->trigger();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].text, question);
    EXPECT_EQ(dialogues, 1);
    EXPECT_EQ(commande, QStringLiteral("BC-NOUVEAU"));

    Sql("DELETE FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID IN (SELECT MEMOIRE_ID FROM MEMOIRES WHERE NUMERO = 3)");
    Sql("DELETE FROM MEMOIRES WHERE NUMERO = 3");
    w.ActionVisualiser->trigger();
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_EQ(messages.Messages()[2].text,
              PrepareMessageText(QStringLiteral("Le mémoire a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage")));
    EXPECT_EQ(dialogues, 1);
}

// A mémoire, or one of its lines, that another workstation changed while the dialog was open is not
// overwritten: the save says so, disables OK and writes nothing; unchanged, the save goes through.
TEST_F(MemoireDocuments, AMemoireChangedElsewhereSinceTheDialogOpenedIsNotOverwritten) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    const std::int64_t id = Entier("SELECT MEMOIRE_ID FROM MEMOIRES WHERE NUMERO = 3");
    for (const char* autrePoste : {"UPDATE MEMOIRES SET SERVICE = 'Compta' WHERE NUMERO = 3",
                                   "UPDATE MEMOIRES_PRESTATIONS SET NOMBRE = 2 WHERE PRESTATION_ID = 2", ""}) {
        SCOPED_TRACE(autrePoste);
        const bool refus = *autrePoste != 0;
        w.Actualiser();
        w.Positionner(id);
        messages.Clear();
        bool ouvert = false;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& m = dynamic_cast<TfrmDetailMemoire&>(d);
            ouvert = true;
            if (refus) Sql(autrePoste);
            m.edCommande->setText(QStringLiteral("BC-MIENNE"));
            m.btOk->click();
            EXPECT_EQ(m.btOk->isEnabled(), !refus);
            if (m.result() == 0) m.reject();
            return m.result();
        });
        w.ActionModifier->trigger();
        EXPECT_TRUE(ouvert);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE COMMANDE = 'BC-MIENNE'"), refus ? 0 : 1);
        EXPECT_EQ(Textes(messages).contains(qor::pilvo::TexteSauvegardeImpossible()), refus) << Textes(messages).join('|').toStdString();
    }
}

// The catalogue's and the clients' windows print their lists through the preview, and their menus
// say what they are for.
TEST_F(MemoireDocuments, TheCatalogueAndClientsWindowsPrintTheirLists) {
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    struct Cas {
        std::function<std::unique_ptr<TfrmModeleVisu>()> fenetre;
        QString menu, aide, titre;
    };
    const std::vector<Cas> cas = {
        {[] { return std::make_unique<TfrmVisuPrestations>(); }, QStringLiteral("&Prestation"),
         QStringLiteral("Saisie des prestations"), QStringLiteral("Liste des prestations")},
        {[] { return std::make_unique<TfrmVisuClients>(); }, QStringLiteral("&Clients"), QStringLiteral("Saisie des clients"),
         QStringLiteral("Liste des clients")},
    };
    for (const Cas& c : cas) {
        for (const QString& f : Fichiers()) QFile::remove(f);
        auto w = c.fenetre();
        w->SetFormMode(fmReadWrite);
        ASSERT_FALSE(w->OwnMenus().isEmpty());
        EXPECT_EQ(w->OwnMenus().value(0)->title(), c.menu);
        EXPECT_EQ(w->OwnMenus().value(0)->toolTip(), c.aide);
        w->ActionImprimer->trigger();
        const QStringList pdf = Fichiers();
        ASSERT_EQ(pdf.size(), 1) << c.titre.toStdString();
        EXPECT_TRUE(texte(pdf[0]).contains(c.titre)) << texte(pdf[0]).toStdString();
    }
}

TEST_F(MemoireDocuments, TheTreeShowsTheMemoiresOfEachState) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    Noeud(w, -1);
    QTreeWidgetItem* racine = w.tvEtats->topLevelItem(0);
    EXPECT_EQ(racine->text(0), QStringLiteral("Les mémoires"));
    ASSERT_EQ(racine->childCount(), 3);
    EXPECT_EQ(w.lbTitreDocuments->text(), QStringLiteral("Tous les mémoires"));
    EXPECT_EQ(w.lvDocuments->topLevelItemCount(), 3);
    struct Cas {
        int rang;
        const char* titre;
        const char* numero;
        bool editer, reediter, duplicatas;
    };
    // Each node enables only the actions of its own state.
    for (const Cas& c : {Cas{0, "Les mémoires en attente d'édition de documents", "3", true, false, false},
                         Cas{1, "Les mémoires édités", "2", false, true, false},
                         Cas{2, "Les mémoires validés", "1", false, false, true}}) {
        SCOPED_TRACE(c.rang);
        Noeud(w, c.rang);
        EXPECT_EQ(w.lbTitreDocuments->text(), QString::fromUtf8(c.titre));
        ASSERT_EQ(w.lvDocuments->topLevelItemCount(), 1);
        EXPECT_EQ(w.lvDocuments->topLevelItem(0)->text(0), QString::fromUtf8(c.numero));
        EXPECT_EQ(w.ActionEditer->isEnabled(), c.editer);
        EXPECT_EQ(w.ActionReediter->isEnabled(), c.reediter);
        EXPECT_EQ(w.ActionDuplicatas->isEnabled(), c.duplicatas);
        EXPECT_EQ(w.ActionValider->isEnabled(), c.rang == 1);
    }
    // The page "Saisie" still lists the mémoires not validated.
    w.pcMemoires->setCurrentIndex(0);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2);
}

// Each page shows its own actions: entry on "Saisie", documents on "Documents"; a read-only user
// sees neither the entry's writes nor Editer, Rééditer, Valider, but views, prints and prints duplicates.
TEST_F(MemoireDocuments, EachPageShowsItsActionsForTheUsersAccess) {
    struct Cas {
        TFormMode mode;
        int page;
        bool ajouter, editer, duplicatas, visualiser;
    };
    for (const Cas& c : {Cas{fmReadWrite, 0, true, false, false, true}, Cas{fmReadWrite, 1, false, true, true, false},
                         Cas{fmReadOnly, 0, false, false, false, true}, Cas{fmReadOnly, 1, false, false, true, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.page));
        TfrmMemoires w;
        w.SetFormMode(c.mode);
        w.pcMemoires->setCurrentIndex(c.page);
        for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer}) EXPECT_EQ(a->isVisible(), c.ajouter);
        for (QAction* a : {w.ActionEditer, w.ActionReediter, w.ActionValider}) EXPECT_EQ(a->isVisible(), c.editer);
        EXPECT_EQ(w.ActionDuplicatas->isVisible(), c.duplicatas);
        for (QAction* a : {w.ActionVisualiser, w.ActionImprimer}) EXPECT_EQ(a->isVisible(), c.visualiser);
        // Each page opens its own help page.
        EXPECT_EQ(w.HelpContext(), c.page == 0 ? 431 : 433);
    }
}

// An edited mémoire current in the entry list leaves Ajouter, Modifier and Supprimer disabled; an
// awaiting one enables them.
TEST_F(MemoireDocuments, AnEditedMemoireCurrentDisablesTheEntryWrites) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    w.pcMemoires->setCurrentIndex(0);
    ASSERT_EQ(w.DBGrid_VisuListe->model()->rowCount(), 2);  // 2 edited, 3 awaiting
    for (int r = 0; r < 2; ++r) {
        w.DBGrid_VisuListe->selectRow(r);
        const bool edite =
            Entier("SELECT COUNT(*) FROM MEMOIRES WHERE MEMOIRE_ID = :I AND EDITION = 'N'", {{"I", w.GetIdCourant()}}) == 1;
        SCOPED_TRACE(edite);
        for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer}) EXPECT_EQ(a->isEnabled(), !edite);
        EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    }
}

// The entry list by client, service, budget line, domain and activity, sorted three ways and bounded
// by the entry dates; by a service each mémoire shows that service's amount alone.
TEST_F(MemoireDocuments, TheEntryListFollowsTheSelectionTheSortAndTheDates) {
    Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (2, 'AMICALE')");
    // Mémoire 2 (edited) and 3 (awaiting) are listed; 3 goes to the other client, a later date and one service.
    Sql("UPDATE MEMOIRES SET CLIENT_MEMOIRE_ID = 2, DATE_SAISIE = '2024-03-10' WHERE NUMERO = 3");
    Sql("UPDATE MEMOIRES SET DATE_SAISIE = '2024-03-01' WHERE NUMERO IN (1, 2)");
    Sql("DELETE MP FROM MEMOIRES_PRESTATIONS MP JOIN MEMOIRES M ON M.MEMOIRE_ID = MP.MEMOIRE_ID "
        "WHERE M.NUMERO = 3 AND MP.PRESTATION_ID = 2");
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    const auto lignes = [&] {
        QStringList l;
        for (int r = 0; r < w.dsGrilleVisu->rowCount(); ++r)
            l << w.dsGrilleVisu->data(w.dsGrilleVisu->index(r, 1)).toString() + QLatin1Char(':') +
                     w.dsGrilleVisu->data(w.dsGrilleVisu->index(r, 3)).toString().trimmed();
        return l;
    };
    EXPECT_EQ(w.deDu->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w.deAu->date(), QDate(2024, 3, 15));  // the working date, after the last entry
    EXPECT_EQ(lignes(), (QStringList{QStringLiteral("2:16.00"), QStringLiteral("3:16.00")}));
    const auto choisir = [&](int selection, const QString& texte) { ChoisirSelection(w, selection, texte); };
    choisir(smClient, QStringLiteral("AMICALE"));
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("3:16.00")});
    choisir(smPrestation, QStringLiteral("Nuitée"));
    // That service's amount alone (5.30, in this year's whole euros as the mémoire's total of 16).
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("2:5.00")});
    choisir(smServiceCompte, QStringLiteral("AP"));
    EXPECT_EQ(lignes().size(), 2);
    choisir(smEnsemble, QString());
    EXPECT_TRUE(w.cbSearch->isHidden());
    w.cbTri->setCurrentIndex(tmClient);
    emit w.cbTri->activated(tmClient);
    EXPECT_EQ(lignes(), (QStringList{QStringLiteral("3:16.00"), QStringLiteral("2:16.00")}));  // AMICALE, GRETA
    w.deAu->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("2:16.00")});
    EXPECT_EQ(w.deDu->maximumDate(), QDate(2024, 3, 5));
}

// Copy 1 goes through the preview, copies 2 to n follow, each a duplicate: with three copies the
// follower holds two copies of the mémoire's page. Nothing is written.
TEST_F(MemoireDocuments, ReeditionAndDuplicatesPrintEveryCopyAfterTheFirstAsADuplicate) {
    struct Cas {
        const char* nom;
        int rang;
        bool duplicatas;
        int copies;
        const char* numero;
        bool premierDuplicata;
    };
    for (const Cas& c : {Cas{"réédition, 3 copies", 1, false, 3, "MEMOIRE N° 2", false},
                         Cas{"duplicatas, 3 copies", 2, true, 3, "MEMOIRE N° 1", true},
                         Cas{"duplicatas, 1 copie", 2, true, 1, "MEMOIRE N° 1", true},
                         Cas{"réédition, 4 copies", 1, false, 4, "MEMOIRE N° 2", false}}) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir d;
        report::setHeadless(report::HeadlessSettings{d.path(), true});
        TfrmMemoires w;
        w.SetFormMode(fmReadWrite);
        Noeud(w, c.rang);
        w.lvDocuments->selectAll();
        Copies(c.copies);
        (c.duplicatas ? w.ActionDuplicatas : w.ActionReediter)->trigger();
        EXPECT_TRUE(messages.Messages().empty());
        QStringList f;
        for (const QString& n : QDir(d.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            f << QDir(d.path()).filePath(n);
        ASSERT_EQ(f.size(), c.copies >= 2 ? 2 : 1);
        const QStringList premier = pages(f[0]);
        ASSERT_EQ(premier.size(), 1);
        EXPECT_TRUE(premier[0].contains(QString::fromUtf8(c.numero)));
        EXPECT_EQ(premier[0].contains(QStringLiteral("DUPLICATA")), c.premierDuplicata);
        if (c.copies >= 2) {
            const QStringList suite = pages(f[1]);
            ASSERT_EQ(suite.size(), c.copies - 1);
            for (const QString& p : suite) {
                EXPECT_TRUE(p.contains(QString::fromUtf8(c.numero)));
                EXPECT_TRUE(p.contains(QStringLiteral("DUPLICATA Certifié conforme à l'original")));
                EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("Page n° 1\\s*/1\\b"))));
            }
        }
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE (NUMERO, EDITION) IN ((1, 'O'), (2, 'N'), (3, ' '))"), 3);
        report::setHeadless(std::nullopt);
    }
}

// The window lends its buttons to the main tool bar, the documents' first, and takes them back.
TEST_F(MemoireDocuments, TheButtonsGoToTheMainToolBarDocumentsFirst) {
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    QToolBar principale;
    w.MergeToolBar(&principale);
    QStringList noms;
    for (QAction* a : principale.actions())
        if (!a->isSeparator()) noms << a->objectName();
    EXPECT_EQ(noms.mid(0, 4), (QStringList{QStringLiteral("ActionEditionMemoires"), QStringLiteral("ActionReEditionMemoires"),
                                           QStringLiteral("ActionValidationMemoires"), QStringLiteral("ActionDuplicataMemoires")}));
    for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer, w.ActionVisualiser, w.ActionImprimer,
                       w.ActionActualiser})
        EXPECT_EQ(principale.actions().count(a), 1) << a->text().toStdString();
    for (QAction* a : principale.actions()) EXPECT_FALSE(!a->isSeparator() && a->icon().isNull()) << a->text().toStdString();
    w.UnmergeToolBar();
    EXPECT_TRUE(principale.actions().isEmpty());
}

TEST_F(MemoireDocuments, NothingSelectedOrAnotherStatePrintsNothing) {
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    TfrmMemoires w;
    w.SetFormMode(fmReadWrite);
    Copies(2);
    Noeud(w, 1);
    w.ActionReediter->trigger();  // no row selected
    // Under the root, a re-edition takes only the edited rows: none is selected here.
    Noeud(w, -1);
    for (int r = 0; r < w.lvDocuments->topLevelItemCount(); ++r)
        w.lvDocuments->topLevelItem(r)->setSelected(w.lvDocuments->topLevelItem(r)->text(0) != QStringLiteral("2"));
    w.Reediter();
    ASSERT_EQ(messages.Messages().size(), 2u);
    for (const auto& m : messages.Messages()) EXPECT_EQ(m.text, QStringLiteral("Il n'y a pas de mémoire sélectionné."));
    EXPECT_TRUE(Fichiers().isEmpty());
}

TEST_F(MemoireDocuments, AReadOnlyUserPrintsDuplicatesButNoReedition) {
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    TfrmMemoires w;
    w.SetFormMode(fmReadOnly);
    Copies(2);
    Noeud(w, 1);
    w.lvDocuments->selectAll();
    EXPECT_FALSE(w.ActionReediter->isEnabled());
    w.Reediter();
    EXPECT_TRUE(Fichiers().isEmpty());
    Noeud(w, 2);
    w.lvDocuments->selectAll();
    EXPECT_TRUE(w.ActionDuplicatas->isEnabled());
    w.ActionDuplicatas->trigger();
    EXPECT_EQ(Fichiers().size(), 2);
}

}  // namespace

// On a previous year's base in its closing period the menu opens the window on "Documents" alone,
// even for a user who may write: no entry tab, no Ajouter, Modifier or Supprimer, and no document
// action until a node of the tree is chosen.
TEST_F(MemoireDocuments, ThePreviousYearsClosingPeriodOpensOnTheDocumentsOnly) {
    ExerciceCourant = false;
    RegisterRevenueWindows();
    TMainForm form(pilvo::Program());
    form.Executer(QStringLiteral("ActionMemoires"));
    TfrmMemoires* w = nullptr;
    for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
        if (auto* m = qobject_cast<TfrmMemoires*>(s->widget())) w = m;
    ExerciceCourant = true;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FormMode(), fmReadWrite);
    EXPECT_FALSE(w->pcMemoires->isTabVisible(0));
    EXPECT_EQ(w->pcMemoires->currentIndex(), 1);
    EXPECT_EQ(w->HelpContext(), 433);
    for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer}) EXPECT_FALSE(a->isVisible());
    for (QAction* a : {w->ActionEditer, w->ActionReediter, w->ActionValider, w->ActionDuplicatas})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    Noeud(*w, 0);
    EXPECT_TRUE(w->ActionEditer->isEnabled());
    form.FermerFenetres();
}
