// The rectificatif dialog driven as a user would: OK waits for a change, an inherited service
// cannot be removed (only set to 0), an added one can, and the save writes the corrected lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/shell/pilvo_program.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include "pilvo/revenues/rectificatifs/ui/rectificatif_windows.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/revenues/ui/tests/revenue_windows_fixture.h"
#include "pilvo/revenues/ui/catalogue_windows.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::rectificatifs;
using namespace qor::pilvo::revenues::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_rectificatif_windows"); }

class RectificatifWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerBudgetRecettes();
        for (const char* s : {
                 "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Location salle', 40), (2, 'Photocopies', 5)",
                 "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (1, 'DURAND')",
                 "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (600, '0750001A', 1, 80)",
                 "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
                 "ORDRE_RECETTES_ID, EDITION) VALUES (900, '0750001A', 42, 80, 1, 1, 600, 'O')",
                 "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (900, 1, 2)",
             })
            Sql(s);
        state = std::make_unique<qor::testing::ProgramState>();
        ExerciceCourant = true;
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        ExerciceCourant = false;
        state.reset();
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(RectificatifWindows, OkWaitsForAChangeAndAnInheritedServiceStays) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    messages.QueueAnswer(mrYes);  // removing the added service
    SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* p = dynamic_cast<pilvo::revenues::TfrmDetailPrestation*>(&d)) {
            // The service dialog offers only the services not in the lines yet.
            EXPECT_EQ(p->cbPrestation->count(), 1);
            const int i = p->cbPrestation->findText("Photocopies");
            p->cbPrestation->setCurrentIndex(i);
            emit p->cbPrestation->activated(i);
            p->edQuantite->setText("1");
            p->btOk->click();
            return p->result();
        }
        auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
        EXPECT_EQ(r.windowTitle(), QString::fromUtf8("Création d'un rectificatif"));
        EXPECT_EQ(r.cbMemoire->count(), 1);
        if (r.cbMemoire->count() != 1) return 2;
        r.cbMemoire->setCurrentIndex(0);
        r.cbMemoire->activated(0);
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        EXPECT_FALSE(r.btOK->isEnabled());
        // The inherited line is not removed.
        r.lvPrestations->setCurrentCell(0, 0);
        r.btSupprimer->click();
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        // An added one is, after the question.
        r.btAjouter->click();
        EXPECT_EQ(r.lvPrestations->rowCount(), 2);
        r.lvPrestations->setCurrentCell(1, 0);
        r.btSupprimer->click();
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        // The inherited service set to 0.
        r.lvPrestations->item(0, 2)->setText("0");
        EXPECT_EQ(r.lbTotal->text(), "0.00");
        EXPECT_TRUE(r.btOK->isEnabled());
        r.btOK->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE MONTANT = -80 AND NOUVEAU_MONTANT = 0"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS WHERE PRESTATION_ID = 1 AND NOMBRE = 0"), 1);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

// A quantity typed in its cell goes through the suite's number field: no sign and no letters reach
// it. A text put in the cell otherwise that is no quantity, or a negative one, is refused with the
// service dialog's message and the line keeps its quantity.
TEST_F(RectificatifWindows, AQuantityTypedInItsCellIsAPositiveNumber) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) -> int {
        auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
        r.cbMemoire->setCurrentIndex(0);
        r.cbMemoire->activated(0);
        r.lvPrestations->editItem(r.lvPrestations->item(0, 2));
        auto* e = r.lvPrestations->findChild<TNumberEdit*>();
        EXPECT_NE(e, nullptr);
        if (!e) return 2;
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("-1douze"));
        EXPECT_EQ(e->text(), QStringLiteral("1"));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();  // the view commits the editor's value once back in its loop
        EXPECT_EQ(r.lvPrestations->item(0, 2)->text(), QStringLiteral("1"));
        EXPECT_EQ(r.lbTotal->text(), QStringLiteral("40.00"));
        for (const char* texte : {"-2", "douze"}) {
            SCOPED_TRACE(texte);
            messages.Clear();
            r.lvPrestations->item(0, 2)->setText(QString::fromLatin1(texte));
            EXPECT_EQ(r.lvPrestations->item(0, 2)->text(), QStringLiteral("1"));
            EXPECT_EQ(r.lbTotal->text(), QStringLiteral("40.00"));
            EXPECT_EQ(messages.Messages().size(), 1u);
            if (!messages.Messages().empty()) {
                EXPECT_EQ(messages.Last().text, QString::fromUtf8("Le nombre de prestation doit être positif ou nul"));
            }
        }
        r.btOK->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE MONTANT = -40 AND NOUVEAU_MONTANT = 40"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS WHERE PRESTATION_ID = 1 AND NOMBRE = 1"), 1);
}

// The entry dialog's Help button opens its own page of the help.
TEST_F(RectificatifWindows, TheDialogsHelpButtonOpensItsPage) {
    QMdiArea zone;
    QToolBar outils;
    MdiChildWindowHost hote(&zone, &outils, 4);
    std::vector<int> pages;
    hote.SetHelpFunction([&](int p) { pages.push_back(p); });
    SetChildWindowHost(&hote);
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        dynamic_cast<TfrmDetailRectificatif&>(d).btAide->click();
        return 2;
    });
    w.ActionAjouter->trigger();
    SetChildWindowHost(nullptr);
    EXPECT_EQ(pages, std::vector<int>{435});
}

// "Appliquer" in the service dialog takes the line and opens the dialog again for the next one, which
// no longer offers the service just added; OK or a cancel ends the series.
TEST_F(RectificatifWindows, AppliquerInTheServiceDialogAsksForTheNextLine) {
    Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (3, 'Affranchissement', 1.2)");
    struct Cas {
        const char* boutons;  // per opening: A "Appliquer", O OK, C cancel
        int ouvertures;
        int lignes;
        const char* total;
    };
    for (const Cas& c : {Cas{"AO", 2, 3, "92.00"}, Cas{"AC", 2, 2, "82.00"}, Cas{"AAC", 3, 3, "92.00"}, Cas{"C", 1, 1, "80.00"}}) {
        SCOPED_TRACE(c.boutons);
        TfrmRectificatifs w;
        w.SetFormMode(fmReadWrite);
        int ouvertures = 0;
        QStringList offerts;
        SetExecuteurDialogue([&](QDialog& d) -> int {
            if (auto* p = dynamic_cast<pilvo::revenues::TfrmDetailPrestation*>(&d)) {
                const char b = c.boutons[ouvertures++];
                EXPECT_FALSE(p->btAppliquer->isHidden());
                EXPECT_TRUE(p->btAppliquer->isDefault());
                QStringList l;
                for (int i = 0; i < p->cbPrestation->count(); ++i) l << p->cbPrestation->itemText(i);
                offerts << l.join(',');
                if (b == 'C' || b == '\0' || l.isEmpty()) return 2;
                p->cbPrestation->setCurrentIndex(0);
                emit p->cbPrestation->activated(0);
                p->edQuantite->setText("2");
                (b == 'A' ? p->btAppliquer : p->btOk)->click();
                return p->result();
            }
            auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
            r.cbMemoire->setCurrentIndex(0);
            r.cbMemoire->activated(0);
            r.btAjouter->click();
            EXPECT_EQ(r.lvPrestations->rowCount(), c.lignes);
            EXPECT_EQ(r.lbTotal->text(), QString::fromLatin1(c.total));
            EXPECT_EQ(r.btOK->isEnabled(), c.lignes > 1);
            return 2;
        });
        w.ActionAjouter->trigger();
        EXPECT_EQ(ouvertures, c.ouvertures);
        // The second opening offers what the first left.
        if (c.ouvertures > 1) {
            EXPECT_EQ(offerts.value(1), QStringLiteral("Photocopies"));
        }
    }
}

// The line actions follow the selected line: Supprimer only on a service added here; nothing but
// Visualiser in view mode, which shows the service without changing it.
TEST_F(RectificatifWindows, TheLineActionsFollowTheSelectedLine) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    int vues = 0;
    SetExecuteurDialogue([&](QDialog& d) -> int {
        auto& p = dynamic_cast<pilvo::revenues::TfrmDetailPrestation&>(d);
        if (p.windowTitle() == QStringLiteral("Visualisation d'une prestation")) {
            ++vues;
            EXPECT_FALSE(p.edQuantite->isEnabled());
            return 2;
        }
        const int i = p.cbPrestation->findText("Photocopies");
        p.cbPrestation->setCurrentIndex(i);
        emit p.cbPrestation->activated(i);
        p.edQuantite->setText("1");
        p.btOk->click();
        return p.result();
    });
    const auto etats = [](TfrmDetailRectificatif& r) {
        QString e;
        for (QAction* a : {r.acAjouter, r.acModifier, r.acSupprimer, r.acVisualiser}) e += a->isEnabled() ? '1' : '0';
        return e;
    };
    {
        TfrmDetailRectificatif r(w.Module(), 0, -1);
        EXPECT_EQ(etats(r), "0000");  // no mémoire yet
        r.cbMemoire->setCurrentIndex(0);
        r.cbMemoire->activated(0);
        r.lvPrestations->setCurrentCell(0, 0);
        EXPECT_EQ(etats(r), "1101");  // inherited: not removable
        EXPECT_FALSE(r.btSupprimer->isEnabled());
        r.acAjouter->trigger();
        ASSERT_EQ(r.lvPrestations->rowCount(), 2);
        r.lvPrestations->setCurrentCell(1, 0);
        EXPECT_EQ(etats(r), "1111");
        EXPECT_TRUE(r.btSupprimer->isEnabled());
        r.lvPrestations->setCurrentCell(0, 0);
        EXPECT_EQ(etats(r), "1101");
        // The Delete key on the inherited line does nothing, not even ask.
        r.acSupprimer->trigger();
        EXPECT_EQ(r.lvPrestations->rowCount(), 2);
        EXPECT_TRUE(messages.Messages().empty());
        r.lvPrestations->item(0, 2)->setText("0");
        r.btOK->click();
        ASSERT_EQ(r.result(), 1);
    }
    const auto id = Entier("SELECT MAX(RECTIFS_MEMOIRE_ID) FROM RECTIFS_MEMOIRE");
    TfrmDetailRectificatif v(w.Module(), 2, id);
    v.lvPrestations->setCurrentCell(0, 0);
    EXPECT_EQ(etats(v), "0001");
    v.acVisualiser->trigger();
    v.acModifier->trigger();  // disabled: nothing
    emit v.lvPrestations->cellDoubleClicked(0, 0);  // only shows in view mode
    EXPECT_EQ(vues, 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS"), 2);
}

// The mémoire typed: its line's text (case aside) chooses it and loads its lines; a text naming none
// is cleared and the lines already loaded stay.
TEST_F(RectificatifWindows, AMemoireTypedIsChosenOrCleared) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) -> int {
        auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
        const auto taper = [&](const char* t) {
            r.cbMemoire->setEditText(QString::fromUtf8(t));
            emit r.cbMemoire->lineEdit()->editingFinished();
        };
        taper("42 - durand");
        EXPECT_EQ(r.cbMemoire->currentIndex(), 0);
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        taper("99 - PERSONNE");
        EXPECT_EQ(r.cbMemoire->currentText(), QString());
        EXPECT_EQ(r.lvPrestations->rowCount(), 1);
        return 2;
    });
    w.ActionAjouter->trigger();
}

// The forecast of the mémoire's budget line weighs what the rectificatif adds: an overrun warns, Cancel
// keeps the dialog open with nothing written, OK saves; a decrease never warns.
TEST_F(RectificatifWindows, AForecastOverrunAsksBeforeSaving) {
    struct Cas {
        const char* nom;
        const char* quantite;
        int reponse;  // -1: no warning expected
        int enregistres;
    };
    for (const Cas& c : {Cas{"hausse, annulée", "3", mrCancel, 0}, Cas{"hausse, confirmée", "3", mrOk, 1},
                         Cas{"baisse", "1", -1, 1}}) {
        SCOPED_TRACE(c.nom);
        Sql("DELETE FROM RECTIFS_PRESTATIONS");
        Sql("DELETE FROM RECTIFS_MEMOIRE");
        // Nothing left of the forecast: any increase overruns it.
        Sql("UPDATE SERVICES SET CREDITS = 0 WHERE SERVICE_ID = 11");
        Sql("UPDATE IMPUTATIONS SET BUDGETISE = 0 WHERE IMPUTATION_ID = 1");
        messages.Clear();
        if (c.reponse != -1) messages.QueueAnswer(c.reponse);
        TfrmRectificatifs w;
        w.SetFormMode(fmReadWrite);
        int resultat = -1;
        SetExecuteurDialogue([&](QDialog& d) -> int {
            auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
            r.cbMemoire->setCurrentIndex(0);
            r.cbMemoire->activated(0);
            r.lvPrestations->item(0, 2)->setText(QString::fromUtf8(c.quantite));
            r.btOK->click();
            resultat = r.result();
            return r.result() == 0 ? 2 : r.result();
        });
        w.ActionAjouter->trigger();
        EXPECT_EQ(resultat, c.enregistres ? 1 : 0);  // 0: still open
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE"), c.enregistres);
        QStringList vus;
        for (const auto& m : messages.Messages()) vus << m.text;
        EXPECT_EQ(vus.contains(PrepareMessageText(QString::fromUtf8("ATTENTION : Dépassement des prévisions de recettes."))),
                  c.reponse != -1)
            << vus.join('|').toStdString();
    }
}

// Modifier opens the service dialog on the line with the quantity and amount it replaces; its new
// quantity changes the line and the total and enables OK.
TEST_F(RectificatifWindows, TheServiceDialogChangesALineAndShowsItsFormerQuantity) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    bool vu = false;
    SetExecuteurDialogue([&](QDialog& d) -> int {
        if (auto* p = dynamic_cast<pilvo::revenues::TfrmDetailPrestation*>(&d)) {
            vu = true;
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Modification d'une prestation"));
            EXPECT_EQ(p->edNom->text(), QStringLiteral("Location salle"));
            EXPECT_EQ(p->lbAncienNombre->text(), QStringLiteral("2.000"));
            EXPECT_EQ(p->lbAncienMontant->text(), QStringLiteral("80.00"));
            p->edQuantite->setText(QStringLiteral("3.5"));
            p->btOk->click();
            return p->result();
        }
        auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
        r.cbMemoire->setCurrentIndex(0);
        r.cbMemoire->activated(0);
        EXPECT_FALSE(r.btOK->isEnabled());
        r.lvPrestations->setCurrentCell(0, 0);
        r.btModifier->click();
        EXPECT_EQ(r.lvPrestations->item(0, 2)->text(), QStringLiteral("3.5"));
        EXPECT_EQ(r.lbTotal->text(), QStringLiteral("140.00"));
        EXPECT_TRUE(r.btOK->isEnabled());
        return 2;
    });
    w.ActionAjouter->trigger();
    EXPECT_TRUE(vu);
}

// The pages of a PDF file as pdftotext sees them: each page ends with a form feed.
QStringList pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList l = QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi")).split(QChar(u'\f'));
    if (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

// Three rectificatifs: 42 - 1 validated, 42 - 2 (on 42 - 1) edited, 43 - 1 awaiting its document.
class RectificatifDocuments : public RectificatifWindows {
  protected:
    void SetUp() override {
        RectificatifWindows::SetUp();
        for (const char* s : {
                 "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (2, 'AMICALE')",
                 "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (601, '0750001A', 2, 20)",
                 "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
                 "ORDRE_RECETTES_ID, EDITION, COMMANDE, SERVICE) VALUES (901, '0750001A', 43, 20, 2, 2, 601, 'O', 'BC-43', 'Foyer')",
                 "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (901, 2, 4)",
                 "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, "
                 "BASE_RECTIFS_MEMOIRE_ID, DATE_SAISIE, ETABLISSEMENT_ID, EDITION) VALUES "
                 "(1, 900, 1, 40, 120, NULL, '2024-03-01', '0750001A', 'O'), "
                 "(2, 900, 2, 40, 160, 1, '2024-03-05', '0750001A', 'N'), "
                 "(3, 901, 1, 5, 25, NULL, '2024-03-10', '0750001A', ' ')",
                 "INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (1, 1, 3), (2, 1, 3), "
                 "(2, 2, 8), (3, 2, 5)",
                 "UPDATE ETABLISSEMENTS SET SIRET = '19750001400018', IBAN = 'FR7612345678901234567890189', BIC = 'TRPUFRP1' "
                 "WHERE ETABLISSEMENT_ID = '0750001A'",
             })
            Sql(s);
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        RectificatifWindows::TearDown();
    }
    void Noeud(TfrmRectificatifs& w, int rang) { ChoisirNoeud(*w.pcRectificatifs, *w.tvEtats, rang); }
    QStringList Fichiers() const { return FichiersPdf(dossier); }
    void Copies(int n) { RepondreCopies(n); }
    long long Etats() {
        return Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE (RECTIFS_MEMOIRE_ID, EDITION) IN ((1, 'O'), (2, 'N'), (3, ' '))");
    }
    QTemporaryDir dossier;
};

// A rectificatif, or one of its lines, that another workstation changed while the dialog was open is
// not overwritten: the save says so and writes nothing; unchanged, the save goes through.
TEST_F(RectificatifDocuments, ARectificatifChangedElsewhereSinceTheDialogOpenedIsNotOverwritten) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    for (const char* autrePoste : {"UPDATE RECTIFS_MEMOIRE SET DATE_SAISIE = '2024-03-11' WHERE RECTIFS_MEMOIRE_ID = 3",
                                   "UPDATE RECTIFS_PRESTATIONS SET NOMBRE = 7 WHERE RECTIFS_MEMOIRE_ID = 3", ""}) {
        SCOPED_TRACE(autrePoste);
        const bool refus = *autrePoste != 0;
        w.Actualiser();
        w.Positionner(3);
        ASSERT_EQ(w.GetIdCourant(), 3);
        messages.Clear();
        // 5 then 6: the overrun of the forecast is asked first (the third case lowers 7 to 6).
        if (refus) messages.QueueAnswer(mrOk);
        bool ouvert = false;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& r = dynamic_cast<TfrmDetailRectificatif&>(d);
            ouvert = true;
            if (refus) Sql(autrePoste);
            r.lvPrestations->item(0, 2)->setText(QStringLiteral("6"));
            r.btOK->click();
            if (r.result() == 0) r.reject();
            return r.result();
        });
        w.ActionModifier->trigger();
        EXPECT_TRUE(ouvert);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_PRESTATIONS WHERE RECTIFS_MEMOIRE_ID = 3 AND NOMBRE = 6"), refus ? 0 : 1);
        QStringList vus;
        for (const auto& m : messages.Messages()) vus << m.text;
        EXPECT_EQ(vus.join(QLatin1Char('|')).contains(QStringLiteral("modifiées par un autre utilisateur")), refus)
            << vus.join(QLatin1Char('|')).toStdString();
    }
}

// Opening a correction another user changed since the list was read asks first: No shows nothing,
// Yes shows it; a printed one is not opened for modification.
TEST_F(RectificatifDocuments, OpeningAChangedRectificatifAsksWhetherToEditItsNewValues) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    w.Positionner(3);
    ASSERT_EQ(w.GetIdCourant(), 3);
    Sql("UPDATE RECTIFS_MEMOIRE SET NOUVEAU_MONTANT = 30, MONTANT = 10 WHERE RECTIFS_MEMOIRE_ID = 3");
    int dialogues = 0;
    SetExecuteurDialogue([&](QDialog&) {
        ++dialogues;
        return 0;
    });
    const QString question =
        PrepareMessageText(QStringLiteral("Le rectificatif a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"));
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

    Sql("UPDATE RECTIFS_MEMOIRE SET EDITION = 'N' WHERE RECTIFS_MEMOIRE_ID = 3");
    w.ActionModifier->trigger();
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_EQ(messages.Messages()[2].text,
              PrepareMessageText(QStringLiteral("Le rectificatif a été édité / validé et ne peut donc plus être modifié !\rPensez "
                                                "à rafraîchir votre affichage.")));
    EXPECT_EQ(dialogues, 1);
}

TEST_F(RectificatifDocuments, TheTreeShowsEachStateAndEnablesItsActions) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    // On the entry page the document actions are neither shown nor enabled.
    EXPECT_FALSE(w.ActionEditer->isVisible());
    EXPECT_FALSE(w.ActionDuplicatas->isEnabled());
    struct Cas {
        int rang;
        const char* titre;
        QStringList numeros;
        bool editer, reediter, valider, duplicatas;
    };
    for (const Cas& c : {Cas{-1, "Tous les rectificatifs", {"42 - 1", "42 - 2", "43 - 1"}, false, false, false, false},
                         Cas{0, "Les rectificatifs en attente d'édition de documents", {"43 - 1"}, true, false, false, false},
                         Cas{1, "Les rectificatifs édités", {"42 - 2"}, false, true, true, false},
                         Cas{2, "Les rectificatifs validés", {"42 - 1"}, false, false, false, true}}) {
        SCOPED_TRACE(c.titre);
        Noeud(w, c.rang);
        EXPECT_EQ(w.lbTitreDocuments->text(), QString::fromUtf8(c.titre));
        QStringList vus;
        for (int r = 0; r < w.lvDocuments->topLevelItemCount(); ++r) vus << w.lvDocuments->topLevelItem(r)->text(0);
        EXPECT_EQ(vus, c.numeros);
        EXPECT_EQ(w.ActionEditer->isEnabled(), c.editer);
        EXPECT_EQ(w.ActionReediter->isEnabled(), c.reediter);
        EXPECT_EQ(w.ActionValider->isEnabled(), c.valider);
        EXPECT_EQ(w.ActionDuplicatas->isEnabled(), c.duplicatas);
        EXPECT_TRUE(w.ActionEditer->isVisible());
        EXPECT_FALSE(w.ActionAjouter->isVisible());
    }
    // A read-only user still prints duplicates, never edits.
    w.SetFormMode(fmReadOnly);
    Noeud(w, 2);
    EXPECT_TRUE(w.ActionDuplicatas->isEnabled());
    Noeud(w, 1);
    EXPECT_FALSE(w.ActionReediter->isVisible());
    EXPECT_FALSE(w.ActionReediter->isEnabled());
}

// On a previous year's base the window opens on its documents only: duplicates still print, nothing
// is entered.
TEST_F(RectificatifDocuments, APreviousYearShowsTheDocumentsOnly) {
    ExerciceCourant = false;
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    EXPECT_EQ(w.pcRectificatifs->currentIndex(), 1);
    EXPECT_FALSE(w.pcRectificatifs->isTabVisible(0));
    EXPECT_FALSE(w.ActionAjouter->isVisible());
    Noeud(w, 2);
    EXPECT_TRUE(w.ActionDuplicatas->isEnabled());
}

// Copy 1 through the preview, the others following it as duplicates; a duplicate's first copy is one
// too. Nothing is written, and nothing selected prints nothing.
TEST_F(RectificatifDocuments, ReeditionAndDuplicatesPrintTheSelectedRectificatifs) {
    struct Cas {
        const char* nom;
        int rang;
        bool duplicatas;
        const char* numero;
        bool premierDuplicata;
    };
    for (const Cas& c : {Cas{"réédition", 1, false, "RECTIFICATIF 2 DU MEMOIRE N°", false},
                         Cas{"duplicatas", 2, true, "RECTIFICATIF 1 DU MEMOIRE N°", true}}) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir d;
        report::setHeadless(report::HeadlessSettings{d.path(), true});
        TfrmRectificatifs w;
        w.SetFormMode(fmReadWrite);
        Noeud(w, c.rang);
        w.lvDocuments->selectAll();
        Copies(2);
        (c.duplicatas ? w.ActionDuplicatas : w.ActionReediter)->trigger();
        EXPECT_TRUE(messages.Messages().empty());
        QStringList f;
        for (const QString& n : QDir(d.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            f << QDir(d.path()).filePath(n);
        ASSERT_EQ(f.size(), 2);
        const QStringList premier = pages(f[0]), suite = pages(f[1]);
        ASSERT_EQ(premier.size(), 1);
        ASSERT_EQ(suite.size(), 1);
        EXPECT_TRUE(premier[0].contains(QString::fromUtf8(c.numero))) << premier[0].toStdString();
        EXPECT_EQ(premier[0].contains(QStringLiteral("DUPLICATA")), c.premierDuplicata);
        EXPECT_TRUE(suite[0].contains(QString::fromUtf8("DUPLICATA Certifié conforme à l'original")));
        EXPECT_EQ(Etats(), 3);
        report::setHeadless(std::nullopt);
    }
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    Noeud(w, 1);
    int options = 0;
    SetExecuteurDialogue([&](QDialog&) { return ++options, 2; });
    w.ActionReediter->trigger();  // no row selected
    EXPECT_EQ(options, 0);
    EXPECT_TRUE(Fichiers().isEmpty());
    EXPECT_EQ(Etats(), 3);
}

// The entry list follows the selection, its search line, the sort and the dates; rectificatifs
// validated are never in it.
TEST_F(RectificatifDocuments, TheEntryListFollowsTheSelectionTheSortAndTheDates) {
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    const auto colonne = [&](int c) {
        QStringList l;
        for (int r = 0; r < w.dsGrilleVisu->rowCount(); ++r) l << w.dsGrilleVisu->data(w.dsGrilleVisu->index(r, c)).toString();
        return l;
    };
    const auto lignes = [&] { return colonne(1); };
    EXPECT_EQ(w.deDu->date(), QDate(2024, 3, 5));
    EXPECT_EQ(w.deAu->date(), QDate(2024, 3, 15));  // the working date, after the last entry
    EXPECT_EQ(lignes(), (QStringList{QStringLiteral("42 - 2"), QStringLiteral("43 - 1")}));
    const auto choisir = [&](int selection, const QString& texte) { ChoisirSelection(w, selection, texte); };
    struct Cas {
        int selection;
        const char* valeur;
        QStringList attendu;
        QStringList montants;  // by a service, what that service's corrected line comes to
    };
    for (const Cas& c : {Cas{srClient, "AMICALE", {"43 - 1"}, {"25.00"}},
                         Cas{srPrestation, "Location salle", {"42 - 2"}, {"120.00"}},
                         Cas{srPrestation, "Photocopies", {"42 - 2", "43 - 1"}, {"40.00", "25.00"}},
                         Cas{srDomaine, "D1", {"43 - 1"}, {"25.00"}},
                         Cas{srServiceCompte, "AP", {"42 - 2", "43 - 1"}, {"160.00", "25.00"}}}) {
        SCOPED_TRACE(c.valeur);
        choisir(c.selection, QString::fromUtf8(c.valeur));
        EXPECT_FALSE(w.cbSearch->isHidden());
        EXPECT_EQ(lignes(), c.attendu);
        EXPECT_EQ(colonne(4), c.montants);
    }
    choisir(srEnsemble, QString());
    EXPECT_TRUE(w.cbSearch->isHidden());
    w.cbTri->setCurrentIndex(trClient);
    emit w.cbTri->activated(trClient);
    EXPECT_EQ(lignes(), (QStringList{QStringLiteral("43 - 1"), QStringLiteral("42 - 2")}));  // AMICALE, DURAND
    w.deAu->setDate(QDate(2024, 3, 7));
    EXPECT_EQ(lignes(), QStringList{QStringLiteral("42 - 2")});
    EXPECT_EQ(w.deDu->maximumDate(), QDate(2024, 3, 7));
}

// The printed list: each service line with its quantity and amount in the rectificatif's base (from
// the rectificatif before it, or the mémoire) and now, empty for a service the base did not have; a
// total per rectificatif, its printed lines' when one service is selected.
TEST_F(RectificatifDocuments, ThePrintedListComparesEachLineWithTheBase) {
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    TfrmRectificatifs w;
    w.SetFormMode(fmReadWrite);
    const auto imprimer = [&] {
        for (const QString& f : Fichiers()) QFile::remove(f);
        w.ActionImprimer->trigger();
        const QStringList f = Fichiers();
        QStringList l;
        if (f.isEmpty()) return l;
        for (const QString& p : pages(f[0]))
            for (const QString& x : p.split(QLatin1Char('\n'))) l << x.simplified();
        return l;
    };
    const auto contient = [](const QStringList& l, const QString& t) { return l.contains(t); };
    ASSERT_TRUE(w.ActionImprimer->isEnabled());
    const QStringList tout = imprimer();
    const QString texte = tout.join(QLatin1Char('\n'));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Liste des rectificatifs de mémoires en attente de documents"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("L'ensemble - Par Numéro de rectificatif - Du 05/03/2024 au 15/03/2024")));
    for (const char* ligne : {"42 - 2 AP 7067 DURAND 05/03/2024 Location salle 40.00 3 120.00 3 120.00",
                              "Photocopies 5.00 8 40.00",
                              "43 - 1 AP D1 7067 AMICALE 10/03/2024 Photocopies 5.00 4 20.00 5 25.00",
                              "Total : 160.00", "Foyer BC-43 Total : 25.00"})
        EXPECT_TRUE(contient(tout, QString::fromUtf8(ligne))) << ligne << "\n" << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Total des rectificatifs de mémoires : 185.00")));

    w.cbSelection->setCurrentIndex(srPrestation);
    emit w.cbSelection->activated(srPrestation);
    w.cbSearch->setCurrentIndex(w.cbSearch->findText(QStringLiteral("Photocopies")));
    emit w.cbSearch->activated(w.cbSearch->currentIndex());
    const QStringList une = imprimer();
    const QString texteUne = une.join(QLatin1Char('\n'));
    EXPECT_TRUE(texteUne.contains(QString::fromUtf8("Une prestation \"Photocopies\" - Par")));
    EXPECT_FALSE(texteUne.contains(QStringLiteral("Location salle")));
    EXPECT_TRUE(contient(une, QStringLiteral("Total : 40.00"))) << texteUne.toStdString();
    EXPECT_TRUE(texteUne.contains(QString::fromUtf8("Total des rectificatifs de mémoires : 65.00")));
}

}  // namespace

// Opened from the program's menu as a user opens it: the selection panel with its sort and dates shows
// (the menu once opened the window without it, leaving no way to choose or sort).
TEST_F(RectificatifWindows, TheMenuOpensTheWindowWithItsSelectionPanel) {
    RegisterRectificatifWindows();
    TMainForm form(pilvo::Program());
    form.Executer(QStringLiteral("ActionRectificatifs"));
    TfrmRectificatifs* w = nullptr;
    for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
        if (auto* r = qobject_cast<TfrmRectificatifs*>(s->widget())) w = r;
    ASSERT_NE(w, nullptr);
    for (QWidget* c : std::initializer_list<QWidget*>{w->pnSelection, w->cbSelection, w->cbTri, w->deDu, w->deAu})
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    form.FermerFenetres();
}
