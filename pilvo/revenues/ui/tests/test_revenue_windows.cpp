// The catalogue and client windows driven as a user would: an entry saved from the dialog joins the
// list, a duplicate name keeps the dialog open with its message, a used service or a client with a
// mémoire is not offered for deletion, and a mémoire line's dialog writes the catalogue only for a
// user who may.
#include <gtest/gtest.h>

#include <QMenu>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <QtTest/QTest>

#include "framework/ui/advanced_selection_window.h"

#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/tests/amount_typing.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/revenues/ui/catalogue_windows.h"
#include "pilvo/revenues/ui/client_windows.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/revenues/ui/revenue_windows.h"
#include "pilvo/revenues/ui/tests/revenue_windows_fixture.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

QStringList textes(const ScriptedMessageDialog& m) { return Textes(m); }

class RevenueWindows : public FenetresRecettes {};

TEST_F(RevenueWindows, TheCatalogueAddsRefusesADuplicateAndKeepsAUsedService) {
    TfrmVisuPrestations w;
    w.SetFormMode(fmReadWrite);
    int essais = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Création d'une prestation"));
        p.edNom->setText(QStringLiteral("Repas"));
        p.edCout->setText(QStringLiteral("3.50"));
        p.btOk->click();
        ++essais;
        return p.result();
    });
    w.ActionAjouter->trigger();
    w.ActionAjouter->trigger();  // the same name again
    EXPECT_EQ(essais, 2);
    EXPECT_EQ(textes(messages),
              QStringList{QStringLiteral("Le nom de prestation \"Repas\" est déjà utilisé. Utilisez un autre nom ou annulez la saisie.")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRESTATIONS WHERE NOM = 'Repas' AND COUT_UNITAIRE = 3.5"), 1);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_TRUE(w.ActionSupprimer->isEnabled());

    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID) VALUES (1, '0750001A', 1, 7, 1)");
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) SELECT 1, PRESTATION_ID, 2 FROM PRESTATIONS");
    w.Actualiser();
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
    // Modified: name and cost locked, the turnover shown.
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
        EXPECT_FALSE(p.edNom->isEnabled());
        EXPECT_FALSE(p.edCout->isEnabled());
        EXPECT_EQ(p.lbChiffre->text(), QStringLiteral("Chiffre d'affaires 7.00"));
        p.reject();
        return p.result();
    });
    w.ActionModifier->trigger();
}

// The service's cost and a line's quantity are typed in the suite's number fields: no letters, no
// sign, no more decimals than the year's for the cost or three for the quantity. A cost with a third
// decimal that reaches the save otherwise is refused with its name, and nothing is written.
TEST_F(RevenueWindows, AServicesCostAndQuantityAreTypedAsNumbersAndTheSaveBoundsTheCost) {
    TfrmVisuPrestations w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
        p.edNom->setText(QStringLiteral("Repas"));
        qor::testing::TaperMontant(p.edCout, QStringLiteral("douze"));
        EXPECT_EQ(p.edCout->GetValue(), Currency());
        qor::testing::TaperMontant(p.edCout, QStringLiteral("-12.505"));
        EXPECT_EQ(p.edCout->GetValue(), M("12.50"));
        p.edCout->setText(QStringLiteral("12.505"));  // not typed: the save's own bound
        p.btOk->click();
        EXPECT_NE(p.result(), QDialog::Accepted);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRESTATIONS"), 0);
        qor::testing::TaperMontant(p.edCout, QStringLiteral("12.50"));
        p.btOk->click();
        return p.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages), QStringList{qor::testing::RefusDecimales(QStringLiteral("Coût unitaire"), "12.505")});
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT COUT_UNITAIRE FROM PRESTATIONS WHERE NOM = 'Repas'")),
              QStringLiteral("12.5000"));

    TdmPrestations dm(*state->dm, state->Context());
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
        p.cbPrestation->setCurrentText(QStringLiteral("Repas"));
        emit p.cbPrestation->activated(-1);
        qor::testing::TaperMontant(p.edQuantite, QStringLiteral("-2douze"));
        EXPECT_EQ(p.edQuantite->CurrencyValue(), M("2"));
        qor::testing::TaperMontant(p.edQuantite, QStringLiteral("1.2345"));
        EXPECT_EQ(p.edQuantite->CurrencyValue(), M("1.234"));
        p.btOk->click();
        return p.result();
    });
    Currency quantite;
    std::int64_t id = 0;
    EXPECT_EQ(TfrmDetailPrestation::ShowCreateModal(dm, 0, QStringLiteral("MEMOIRE"), false, quantite, id), mrOk);
    EXPECT_EQ(quantite, M("1.234"));
}

TEST_F(RevenueWindows, AMemoireLineWritesTheCatalogueOnlyWithTheRight) {
    Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Repas', 10.25), (2, 'Nuitée', 5.30)");
    TdmPrestations dm(*state->dm, state->Context());
    struct Cas {
        bool ecriture;
        const char* saisi;
        int reponse;            // to "Cette Prestation n'existe pas, voulez-vous la créer ?"
        int resultat;
        int prestations;        // stored afterwards
    };
    for (const Cas& c : std::vector<Cas>{{false, "Goûter", 0, mrCancel, 2}, {true, "Goûter", mrYes, mrOk, 3}}) {
        SCOPED_TRACE(c.ecriture);
        messages.Clear();
        if (c.reponse) messages.QueueAnswer(c.reponse);
        QStringList offerts;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
            EXPECT_EQ(p.windowTitle(), QStringLiteral("Choix d'une prestation"));
            for (int i = 0; i < p.cbPrestation->count(); ++i) offerts << p.cbPrestation->itemText(i);
            p.cbPrestation->setCurrentText(QString::fromUtf8(c.saisi));
            emit p.cbPrestation->activated(-1);
            p.edCout->setText(QStringLiteral("2.00"));
            p.edQuantite->setText(QStringLiteral("3"));
            p.btOk->click();
            if (p.result() != QDialog::Accepted) p.reject();
            return p.result();
        });
        Currency quantite;
        std::int64_t id = 0;
        EXPECT_EQ(TfrmDetailPrestation::ShowCreateModal(dm, 0, QStringLiteral("MEMOIRE"), c.ecriture, quantite, id, {1}),
                  c.resultat);
        EXPECT_EQ(offerts, QStringList{QStringLiteral("Nuitée")});  // the line's own service left out
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRESTATIONS"), c.prestations);
        if (c.resultat == mrOk) {
            EXPECT_EQ(quantite, M("3"));
            EXPECT_EQ(Entier("SELECT PRESTATION_ID FROM PRESTATIONS WHERE NOM = 'Goûter' AND COUT_UNITAIRE = 2"), id);
        }
    }

    // Choosing a stored service without the right: chosen, its cost not rewritten.
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
        p.cbPrestation->setCurrentText(QStringLiteral("Repas"));
        emit p.cbPrestation->activated(-1);
        EXPECT_FALSE(p.edCout->isEnabled());
        p.edQuantite->setText(QStringLiteral("2"));
        EXPECT_EQ(p.lbMontant->text(), QStringLiteral("20.50"));
        p.btOk->click();
        return p.result();
    });
    Currency quantite;
    std::int64_t id = 0;
    EXPECT_EQ(TfrmDetailPrestation::ShowCreateModal(dm, 0, QStringLiteral("MEMOIRE"), false, quantite, id), mrOk);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(quantite, M("2"));
}

TEST_F(RevenueWindows, TheClientListAddsAndKeepsAClientWithMemoires) {
    TfrmVisuClients w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& c = dynamic_cast<TfrmDetailClient&>(d);
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Création d'un client"));
        c.edNom->setText(QStringLiteral("GRETA"));
        c.btOk->click();  // refused: no address
        EXPECT_EQ(c.result(), 0);
        c.edAdresse->setText(QStringLiteral("1 rue"));
        c.edCodePostal->setText(QStringLiteral("75011"));
        c.edVille->setText(QStringLiteral("PARIS"));
        c.edReference->setText(QStringLiteral("G-75"));
        c.btOk->click();
        return c.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages), QStringList{QStringLiteral("La saisie de l'adresse du client est obligatoire")});
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_TRUE(w.ActionSupprimer->isEnabled());
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID) "
        "SELECT 1, '0750001A', 1, 7, 1, CLIENT_MEMOIRE_ID FROM CLIENTS_MEMOIRE");
    w.Actualiser();
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
    SetExecuteurDialogue([&](QDialog& d) {
        auto& c = dynamic_cast<TfrmDetailClient&>(d);
        EXPECT_FALSE(c.edNom->isEnabled());
        EXPECT_EQ(c.lbChiffre->text(), QStringLiteral("7.00"));
        c.reject();
        return c.result();
    });
    w.ActionModifier->trigger();
}

// A client or a service that another workstation changed while its dialog was open is not
// overwritten: the save says so, disables OK and writes nothing; unchanged, the save goes through.
TEST_F(RevenueWindows, AClientOrServiceChangedElsewhereSinceItsDialogOpenedIsNotOverwritten) {
    Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE) VALUES "
        "(11, 'ALPHA', '1 rue', '75011', 'PARIS', 'A-1')");
    Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE, TEMPORAIRE) VALUES (1, 'Repas', 3.50, 'N')");
    TfrmVisuClients clients;
    clients.SetFormMode(fmReadWrite);
    TfrmVisuPrestations prestations;
    prestations.SetFormMode(fmReadWrite);
    for (const char* autrePoste : {"UPDATE CLIENTS_MEMOIRE SET TELEPHONE = '0102' WHERE CLIENT_MEMOIRE_ID = 11",
                                   "UPDATE PRESTATIONS SET COUT_UNITAIRE = 4 WHERE PRESTATION_ID = 1", ""}) {
        SCOPED_TRACE(autrePoste);
        const bool client = QByteArray(autrePoste).contains("CLIENTS") || !*autrePoste;
        const bool service = QByteArray(autrePoste).contains("PRESTATIONS") || !*autrePoste;
        const bool refus = *autrePoste != 0;
        const auto sauver = [&](QLineEdit* champ, QPushButton* ok, QDialog& d) {
            if (*autrePoste) Sql(autrePoste);
            champ->setText(QStringLiteral("MIENNE"));
            ok->click();
            EXPECT_EQ(ok->isEnabled(), !refus);
            if (d.result() == 0) d.reject();
            return d.result();
        };
        if (client) {
            messages.Clear();
            SetExecuteurDialogue([&](QDialog& d) {
                auto& c = dynamic_cast<TfrmDetailClient&>(d);
                return sauver(c.edReference, c.btOk, c);
            });
            clients.ActionModifier->trigger();
            EXPECT_EQ(Entier("SELECT COUNT(*) FROM CLIENTS_MEMOIRE WHERE REFERENCE = 'MIENNE'"), refus ? 0 : 1);
            EXPECT_EQ(textes(messages), refus ? QStringList{qor::pilvo::TexteSauvegardeImpossible()} : QStringList{});
        }
        if (service) {
            messages.Clear();
            SetExecuteurDialogue([&](QDialog& d) {
                auto& p = dynamic_cast<TfrmDetailPrestation&>(d);
                return sauver(p.edConditionnement, p.btOk, p);
            });
            prestations.ActionModifier->trigger();
            EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRESTATIONS WHERE CONDITIONNEMENT = 'MIENNE'"), refus ? 0 : 1);
            EXPECT_EQ(textes(messages), refus ? QStringList{qor::pilvo::TexteSauvegardeImpossible()} : QStringList{});
        }
        clients.Actualiser();
        prestations.Actualiser();
    }
}

// After a deletion the client list stands on the client that followed, or on the one before when the
// deleted client was the last.
TEST_F(RevenueWindows, TheClientListStandsOnTheNeighbourOfTheDeletedClient) {
    Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) VALUES (11, 'ALPHA'), (12, 'BETA'), (13, 'GAMMA')");
    TfrmVisuClients w;
    w.SetFormMode(fmReadWrite);
    const struct {
        int ligne;             // row deleted
        std::int64_t ensuite;  // client current afterwards
    } cas[] = {{1, 13}, {1, 11}};  // BETA, then GAMMA (the last)
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ensuite);
        w.DBGrid_VisuListe->selectRow(c.ligne);
        messages.QueueAnswer(mrYes);  // the confirmation
        w.ActionSupprimer->trigger();
        EXPECT_EQ(w.GetIdCourant(), c.ensuite);
    }
}

}  // namespace

namespace {

using namespace qor::pilvo;

budget::TUneLigneImputation& Ligne(budget::TImputationList& l, int imputation, int domaine, const char* montant) {
    budget::TUneLigneImputation& n = l.AddLigne();
    n.SetImputationId(imputation);
    n.SetServiceId(11);
    n.codeService = QStringLiteral("AP");
    n.SetDomaineId(domaine);
    n.codeDomaine = domaine == 21 ? QStringLiteral("D1") : QString();
    n.compteId = 1;
    n.codeCompte = QStringLiteral("7067");
    n.SetMontant(M(montant));
    return n;
}

// A domain or activity code typed in the revenue's line that does not exist is created on the fly
// when the user agrees: refused, nothing is created; a State activity ("1...") is never created.
TEST_F(RevenueWindows, ADomainOrActivityTypedIsCreatedOnTheFly) {
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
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
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        struct Cas {
            bool domaine;
            const char* code;
            int reponse;
            const char* table;
            int crees;
        };
        for (const Cas& c : {Cas{true, "d9", mrNo, "DOMAINES", 0}, Cas{true, "d9", mrYes, "DOMAINES", 1},
                             Cas{false, "1ETAT", mrYes, "ACTIVITES", 0}, Cas{false, "0B7", mrYes, "ACTIVITES", 1}}) {
            SCOPED_TRACE(c.code);
            messages.QueueAnswer(c.reponse);
            if (c.reponse == mrYes && c.crees) repondre(QStringLiteral("Nouveau"));
            (c.domaine ? r.RCBCImp->OnCreateDom : r.RCBCImp->OnCreateAct)(QString::fromLatin1(c.code));
            const std::string compte = std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE CODE = :C";
            EXPECT_EQ(Entier(compte.c_str(), {{QStringLiteral("C"), QString::fromLatin1(c.code).toUpper()}}), c.crees);
        }
        r.reject();
        return r.result();
    });
    w.ActionAjouter->trigger();
    QStringList vus;
    for (const auto& v : messages.Messages()) vus << v.text;
    EXPECT_TRUE(vus.contains(PrepareMessageText(
        QStringLiteral("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."))))
        << vus.join(QLatin1Char('|')).toStdString();
}

// "Appliquer" saves and prepares the next revenue with the same lines at zero; a refused one keeps
// everything typed.
TEST_F(RevenueWindows, AppliquerClearsTheEntryOnlyAfterASave) {
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    // The window's own menu stands in the main window's menu bar, titled as the window's.
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("Recettes internes"));
    EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        EXPECT_TRUE(r.BtAppliquer->isVisibleTo(&r));
        r.cbDebiteur->setCurrentText(QStringLiteral("DUPONT"));
        r.edMontant->setText(QStringLiteral("100.00"));
        r.edReference->setText(QStringLiteral("Location"));
        Ligne(r.CadreImputation->Lignes(), 1, -1, "60.00");
        Ligne(r.CadreImputation->Lignes(), 2, 21, "30.00");
        r.BtAppliquer->click();  // refused: 90 for 100
        EXPECT_EQ(r.edReference->text(), QStringLiteral("Location"));
        EXPECT_EQ(r.CadreImputation->Lignes().GetTotal(), M("90.00"));
        r.CadreImputation->Lignes().GetLigne(1).SetMontant(M("40.00"));
        r.BtAppliquer->click();  // saved
        EXPECT_TRUE(r.edReference->text().isEmpty());
        EXPECT_TRUE(r.edMontant->text().isEmpty());
        EXPECT_EQ(r.CadreImputation->Lignes().Count(), 2);
        EXPECT_EQ(r.CadreImputation->Lignes().GetTotal(), Currency());
        EXPECT_GE(r.cbDebiteur->findText(QStringLiteral("DUPONT")), 0) << "the new debtor is offered";
        // The second revenue on the same lines, with new amounts.
        r.cbDebiteur->setCurrentText(QStringLiteral("MARTIN"));
        r.edMontant->setText(QStringLiteral("10.00"));
        r.edReference->setText(QStringLiteral("Repas"));
        r.CadreImputation->Lignes().GetLigne(0).SetMontant(M("4.00"));
        r.CadreImputation->Lignes().GetLigne(1).SetMontant(M("6.00"));
        r.btOk->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages),
              QStringList{QStringLiteral("Le total des imputations est différent du montant de la recette.")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES"), 2);
    EXPECT_EQ(EnCours(1), QStringLiteral("64.00"));
    EXPECT_EQ(EnCours(2), QStringLiteral("46.00"));
}

// A revenue on one line: the amount typed again is the line's too, so they never disagree. A
// reference typed beyond what its column holds stops there, and the dialog says so.
TEST_F(RevenueWindows, TheOneLineFollowsTheAmountAndNoTextIsCutSilently) {
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    const QString longue = QStringLiteral("Location de la salle polyvalente du 12 au 14 mars pour le club de judo du 5e");
    ASSERT_GT(longue.size(), 60);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        r.cbDebiteur->setCurrentText(QStringLiteral("DUPONT"));
        r.edMontant->setText(QStringLiteral("100.00"));
        Ligne(r.CadreImputation->Lignes(), 1, -1, "100.00");
        r.edMontant->selectAll();
        QTest::keyClicks(r.edMontant, QStringLiteral("120.00"));
        EXPECT_EQ(r.CadreImputation->Lignes().GetLigne(0).Montant(), M("120.00"));
        EXPECT_EQ(r.CadreImputation->Lignes().GetTotal(), M("120.00"));
        EXPECT_FALSE(r.lbLongueur->isVisibleTo(&r));
        r.edReference->setFocus();
        QTest::keyClicks(r.edReference, longue);
        EXPECT_EQ(r.edReference->text(), longue.left(30));
        EXPECT_TRUE(r.lbLongueur->isVisibleTo(&r));
        EXPECT_EQ(r.lbLongueur->text(), QStringLiteral("La référence est limitée à 30 caractères."));
        r.btOk->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_TRUE(textes(messages).isEmpty()) << textes(messages).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE MONTANT = 120"), 1);
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT REFERENCE FROM RECETTES_SAISIES")), longue.left(30));
    EXPECT_EQ(EnCours(1), QStringLiteral("120.00"));
    ExpectBooksBalancedFromLines();
}

// A third decimal the amount field did not filter (set by the program) is refused by the save, naming
// the amount, and the dialog stays open; "99,995" typed in a two-decimal year keeps 99.99, its line too.
TEST_F(RevenueWindows, TheAmountKeepsTheYearsDecimals) {
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        r.cbDebiteur->setCurrentText(QStringLiteral("DUPONT"));
        r.edReference->setText(QStringLiteral("Location"));
        r.edMontant->setText(QStringLiteral("99,995"));
        Ligne(r.CadreImputation->Lignes(), 1, -1, "99.995");
        r.btOk->click();
        EXPECT_EQ(r.result(), 0);
        EXPECT_TRUE(r.btOk->isEnabled());
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES"), 0);
        qor::testing::TaperMontant(r.edMontant, QStringLiteral("99,995"));
        EXPECT_EQ(r.edMontant->GetValue(), M("99.99"));
        EXPECT_EQ(r.CadreImputation->Lignes().GetLigne(0).Montant(), M("99.99"));
        r.btOk->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages), QStringList{qor::testing::RefusDecimales(QStringLiteral("Montant"))});
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT MONTANT FROM RECETTES_SAISIES")), QStringLiteral("99.9900"));
    EXPECT_EQ(EnCours(1), QStringLiteral("99.99"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE MONTANT <> ROUND(MONTANT, 2)"), 0);
}

TEST_F(RevenueWindows, ARevenueSplitMustAddUpAndAnOrderedOneIsNotRewritten) {
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Création d'une recette"));
        r.cbDebiteur->setCurrentText(QStringLiteral("DUPONT"));
        r.edMontant->setText(QStringLiteral("100.00"));
        r.edReference->setText(QStringLiteral("Location"));
        Ligne(r.CadreImputation->Lignes(), 1, -1, "60.00");
        budget::TUneLigneImputation& seconde = Ligne(r.CadreImputation->Lignes(), 2, 21, "30.00");
        r.btOk->click();
        EXPECT_EQ(r.result(), 0) << "60 and 30 for 100: still open";
        seconde.SetMontant(M("40.00"));
        r.btOk->click();
        return r.result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(textes(messages),
              QStringList{QStringLiteral("Le total des imputations est différent du montant de la recette.")});
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);  // one service and one account: one row
    EXPECT_EQ(EnCours(1), QStringLiteral("60.00"));
    EXPECT_EQ(EnCours(2), QStringLiteral("40.00"));

    // Carried on a revenue order by another user meanwhile: told, the dialog stays, nothing written.
    Sql("UPDATE RECETTES_SAISIES SET ORDRE_RECETTES_ID = 99");
    messages.Clear();
    bool ouvert = false;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        ouvert = true;
        EXPECT_EQ(r.edMontant->text(), QStringLiteral("100.00"));
        EXPECT_EQ(r.CadreImputation->Lignes().Count(), 2);
        r.edReference->setText(QStringLiteral("Autre"));
        r.btOk->click();
        EXPECT_EQ(r.result(), 0);
        EXPECT_TRUE(r.btOk->isEnabled());
        r.reject();
        return r.result();
    });
    w.ActionModifier->trigger();
    EXPECT_TRUE(ouvert);
    EXPECT_EQ(textes(messages), QStringList{TexteRecetteSurOrdre()});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE REFERENCE = 'Location'"), 1);
}

// A new revenue's lines are entered through the frame's "Ajouter..." once its amount is typed: each new
// line proposes what is still unsplit, and the same budget line twice is refused as it is validated.
TEST_F(RevenueWindows, ANewLineProposesTheUnsplitAmountAndTheSameLineTwiceIsRefused) {
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    std::function<int(QDialog&)> ligne;
    SetExecuteurDialogue([&](QDialog& d) {
        auto* r = dynamic_cast<TfrmDetailRecInt*>(&d);
        if (!r) return ligne ? ligne(d) : int(QDialog::Rejected);
        QAction* ajouter = r->CadreImputation->ActionAjouterImputation();
        EXPECT_FALSE(ajouter->isEnabled()) << "no amount yet";
        qor::testing::TaperMontant(r->edMontant, QStringLiteral("100.00"));
        EXPECT_TRUE(ajouter->isEnabled());
        // AP / 7067 through the picker's window: true when the window took the line.
        const auto saisir = [&](const char* montant, Currency* propose) {
            bool ferme = false;
            ligne = [&](QDialog& f) {
                f.show();  // the picker prepares its new line as its window opens
                if (propose) *propose = r->RCBCImp->Montant();
                try {
                    r->RCBCImp->RemplirServices(false, true, false);
                    r->RCBCImp->SelectServiceCode(QStringLiteral("AP"), false);
                    r->RCBCImp->RemplirComptes(false, false);
                    r->RCBCImp->SelectCompteCode(QStringLiteral("7067"), false);
                    r->RCBCImp->SetMontant(M(montant));
                    r->RCBCImp->BoutonClick(r->RCBCImp->Fenetre()->BoutonOK());
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
                ferme = !f.isVisible();
                f.hide();
                return ferme ? int(QDialog::Accepted) : int(QDialog::Rejected);
            };
            ajouter->trigger();
            ligne = nullptr;
            return ferme;
        };
        Currency propose;
        EXPECT_TRUE(saisir("60.00", &propose)) << textes(messages).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(propose, M("100.00"));
        EXPECT_EQ(r->CadreImputation->Lignes().Count(), 1);
        messages.Clear();
        EXPECT_FALSE(saisir("40.00", &propose));
        EXPECT_EQ(propose, M("40.00"));
        EXPECT_EQ(messages.Last().text, QStringLiteral("Cette ligne d'imputation existe déjà"));
        EXPECT_EQ(r->CadreImputation->Lignes().Count(), 1);
        r->reject();
        return r->result();
    });
    w.ActionAjouter->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES"), 0);
}

// Viewing a revenue: its fields are read-only, its lines stay listed and each can be viewed.
TEST_F(RevenueWindows, AViewedRevenueKeepsItsLinesViewable) {
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, REFERENCE, DATE_SAISIE) "
        "VALUES (1, '0750001A', 1, 50, 'DUPONT', 'Location', '2024-03-01')");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES (1, 1, 1, 50)");
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    bool ouvert = false;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
        ouvert = true;
        for (QWidget* champ : std::initializer_list<QWidget*>{r.cbDebiteur, r.edMontant, r.sePieces, r.edReference,
                                                              r.edCommentaire})
            EXPECT_FALSE(champ->isEnabled()) << champ->objectName().toStdString();
        EXPECT_TRUE(r.CadreImputation->isEnabled());
        QAction* visualiser = nullptr;
        QAction* ajouter = nullptr;
        for (QAction* a : r.CadreImputation->findChildren<QAction*>()) {
            if (a->text() == QStringLiteral("Visualiser...")) visualiser = a;
            if (a->text() == QStringLiteral("Ajouter...")) ajouter = a;
        }
        EXPECT_TRUE(visualiser && visualiser->isEnabled());
        EXPECT_TRUE(ajouter && !ajouter->isEnabled());
        r.reject();
        return r.result();
    });
    w.ActionVisualiser->trigger();
    EXPECT_TRUE(ouvert);
}

TEST_F(RevenueWindows, AChangeFromAnotherWorkstationSinceTheDialogOpenedIsNotOverwritten) {
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, REFERENCE, DATE_SAISIE) "
        "VALUES (1, '0750001A', 1, 50, 'DUPONT', 'Location', '2024-03-01')");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES (1, 1, 1, 50)");
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    struct Cas {
        const char* autrePoste;  // what another workstation writes while the dialog is open, or nothing
        bool refusee;            // the save is refused, writing nothing
    };
    for (const Cas& c : {Cas{"UPDATE RECETTES_SAISIES SET COMMENTAIRE = 'vu ailleurs'", true},
                         Cas{"UPDATE RECETTES_IMPUTATIONS SET IMPUTATION_ID = 2", true}, Cas{nullptr, false}}) {
        SCOPED_TRACE(c.autrePoste ? c.autrePoste : "nothing");
        messages.Clear();
        bool ouvert = false;
        SetExecuteurDialogue([&](QDialog& d) {
            auto& r = dynamic_cast<TfrmDetailRecInt&>(d);
            ouvert = true;
            if (c.autrePoste) Sql(c.autrePoste);
            r.edReference->setText(QStringLiteral("Mienne"));
            r.btOk->click();
            if (r.result() == 0) {
                EXPECT_FALSE(r.btOk->isEnabled());
                r.reject();
            }
            return r.result();
        });
        w.ActionModifier->trigger();
        EXPECT_TRUE(ouvert);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE REFERENCE = 'Mienne'"), c.refusee ? 0 : 1);
        EXPECT_EQ(textes(messages), c.refusee ? QStringList{qor::pilvo::TexteSauvegardeImpossible()} : QStringList{});
        w.Rafraichir();
    }
}

}  // namespace

namespace {

TEST_F(RevenueWindows, TheManagementCodeDialogEnablesOkOnlyWithBothFields) {
    QString code = QStringLiteral(" "), libelle;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& g = dynamic_cast<TfrmDetailCodeGestion&>(d);
        EXPECT_EQ(g.windowTitle(), QStringLiteral("Création d'un code de gestion"));
        EXPECT_FALSE(g.btOk->isEnabled());
        g.edCode->clear();
        g.edCode->insert(QStringLiteral("ab12 "));
        emit g.edCode->textEdited(g.edCode->text());
        EXPECT_FALSE(g.btOk->isEnabled()) << "no label yet";
        g.edLibelle->setText(QStringLiteral("Gestion"));
        emit g.edLibelle->textEdited(g.edLibelle->text());
        EXPECT_TRUE(g.btOk->isEnabled());
        g.btOk->click();
        return g.result();
    });
    EXPECT_EQ(TfrmDetailCodeGestion::ShowCreateModal(0, code, libelle), mrOk);
    EXPECT_EQ(code, QStringLiteral("AB12"));
    EXPECT_EQ(libelle, QStringLiteral("Gestion"));

    // The print options: copies hidden when not asked, the values written back whatever the result.
    bool papier = false;
    int exemplaires = 0, type = 5;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmPapierEntete&>(d);
        EXPECT_FALSE(p.seExemplaires->isVisibleTo(&p));
        p.cbPapierEntete->setChecked(true);
        p.reject();
        return p.result();
    });
    EXPECT_EQ(TfrmPapierEntete::ShowCreateModal(QStringLiteral("Impression des mémoires"), papier, exemplaires, false, type, 430),
              mrCancel);
    EXPECT_TRUE(papier);
    EXPECT_EQ(exemplaires, 2);
    EXPECT_EQ(type, 5);
}

}  // namespace

namespace {

// The advanced selection: the dialog's conditions filter the list through bound values (a debtor
// typed as SQL matches nothing), the memo shows them, and a cancelled dialog keeps the conditions
// the window had.
TEST_F(RevenueWindows, TheAdvancedSelectionFiltersTheListWithTheDialogsConditions) {
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, MONTANT, DEBITEUR, DATE_SAISIE) VALUES "
        "(1, '0750001A', 10, 'ALPHA', '2018-03-01'), (2, '0750001A', 20, 'BETA', '2018-03-02'), "
        "(3, '0750001A', 30, 'GAMMA', '2018-03-03')");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
        "(1, 1, 1, 10), (2, 2, 2, 20), (3, 3, 4, 30)");
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    w.Rafraichir();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 3);
    const auto lignes = [&] {
        QStringList l;
        for (int r = 0; r < w.dsGrilleVisu->rowCount(); ++r)
            l << w.dsGrilleVisu->data(w.dsGrilleVisu->index(r, 6)).toString();
        return l;
    };
    const auto choisirAvancee = [&](const std::function<void(TfrmAdage&)>& script) {
        QTimer::singleShot(0, [script] {
            auto* d = qobject_cast<TfrmAdage*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Sélection avancée des recettes"));
            script(*d);
        });
        w.cbSelection->setCurrentIndex(srAvancee);
        emit w.cbSelection->activated(srAvancee);
    };
    const auto condition = [](TfrmAdage& d, const char* critere, int operateur, const char* valeur) {
        // The one condition is replaced: modified when there is one, else added.
        if (d.grille->rowCount() > 0) {
            d.grille->setCurrentCell(0, 0);
            d.actModifier->trigger();
        } else {
            d.actAjouter->trigger();
        }
        const auto& c = TdmRecettes::Criteres();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].libelle == QString::fromUtf8(critere)) d.rgCriteres->button(static_cast<int>(i))->click();
        d.rgOperateurs->button(operateur)->click();
        d.cbValeur1->setEditText(QString::fromUtf8(valeur));
        d.btOkEdition->click();
    };
    struct Cas {
        const char* critere;
        int operateur;
        const char* valeur;
        QStringList debiteurs;
    };
    for (const Cas& c : {Cas{"Débiteur", opEgal, "beta", {QStringLiteral("BETA")}},
                         Cas{"Débiteur", opEgal, "BETA' OR '1'='1", {}},
                         Cas{"Service", opEgal, "AP", {QStringLiteral("ALPHA"), QStringLiteral("BETA")}},
                         Cas{"Domaine", opEgal, "D1", {QStringLiteral("BETA")}},
                         Cas{"Compte", opCommencePar, "706", {QStringLiteral("ALPHA"), QStringLiteral("BETA"), QStringLiteral("GAMMA")}},
                         Cas{"Débiteur", opDifferent, "ALPHA", {QStringLiteral("BETA"), QStringLiteral("GAMMA")}}}) {
        SCOPED_TRACE(c.valeur);
        choisirAvancee([&](TfrmAdage& d) {
            condition(d, c.critere, c.operateur, c.valeur);
            d.btOk->click();
        });
        ASSERT_EQ(w.Conditions().size(), 1u);
        EXPECT_FALSE(w.mSelAvancee->isHidden());
        EXPECT_TRUE(w.cbSearch->isHidden());
        EXPECT_TRUE(w.mSelAvancee->toPlainText().contains(QString::fromUtf8(c.critere)));
        EXPECT_EQ(lignes(), c.debiteurs);
    }

    // Cancelled: the conditions and the list stay those of the last OK.
    choisirAvancee([&](TfrmAdage& d) {
        condition(d, "Débiteur", opEgal, "ALPHA");
        d.btAnnuler->click();
    });
    EXPECT_EQ(lignes(), (QStringList{QStringLiteral("BETA"), QStringLiteral("GAMMA")}));

    // Back to every revenue: the memo goes, the conditions no longer filter.
    w.cbSelection->setCurrentIndex(srTout);
    emit w.cbSelection->activated(srTout);
    EXPECT_TRUE(w.mSelAvancee->isHidden());
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 3);
}

// The printed list: one group per revenue whose lines all print, its own columns once, the selection
// and its order in the header, the grand total of the lines and the supporting documents the list
// counted; a selection emptied by another workstation meanwhile prints nothing and says so.
// Texts as long as their columns hold stay in their own columns on the printed list: the debtor, the
// reference and the budget line's codes wrap within their cells, never over the next one.
TEST_F(RevenueWindows, ThePrintedListKeepsLongTextsInTheirColumns) {
    const QString reference = QStringLiteral("LOCATION SALLE POLYVALENTE DU 12 AU 14 MARS CLUB JUDO 5EME");
    const QString debiteur = QStringLiteral("ASSOCIATION SPORTIVE DU CLUB DE JUDO 5E");
    // Codes as long as their columns hold, in wide letters.
    Sql("UPDATE ACTIVITES SET CODE = '0WWMMWWMMW' WHERE ACTIVITE_ID = 31");
    Sql("UPDATE IMPUTATIONS SET ACTIVITE_ID = 31 WHERE IMPUTATION_ID = 2");
    db::Run(Base(),
            QStringLiteral("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, MONTANT, DEBITEUR, REFERENCE, "
                           "NB_PIECES, DATE_SAISIE) VALUES (1, '0750001A', 100, :D, :R, 2, '2018-03-01')"),
            {{"D", debiteur}, {"R", reference}});
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
        "(1, 1, 2, 100)");
    QTemporaryDir dossier;
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    struct Remise {
        ~Remise() { report::setHeadless(std::nullopt); }
    } remise;
    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    w.Rafraichir();
    w.ActionImprimer->trigger();
    const QStringList pdf = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdf.size(), 1);
    // Each column alone: the words of a text come back whole from its own column's box.
    const auto colonne = [&](double x, double largeur) {
        QProcess p;
        // The page is A4 landscape at 72 dpi: 842 x 595 points; x and the width in millimetres.
        const auto pt = [](double mm) { return QString::number(static_cast<int>(mm * 72 / 25.4)); };
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-x"), pt(6.35 + x), QStringLiteral("-y"), QStringLiteral("0"),
                                              QStringLiteral("-W"), pt(largeur), QStringLiteral("-H"), QStringLiteral("595"),
                                              QDir(dossier.path()).filePath(pdf.first()), QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    };
    EXPECT_TRUE(colonne(183, 66).contains(reference)) << colonne(183, 66).toStdString();
    EXPECT_TRUE(colonne(115, 50).contains(debiteur)) << colonne(115, 50).toStdString();
    // A code wider than its cell goes on to a second line of its own cell.
    EXPECT_TRUE(colonne(40, 20).remove(QLatin1Char(' ')).contains(QStringLiteral("0WWMMWWMMW"))) << colonne(40, 20).toStdString();
    // Nothing of them spills into the next columns.
    EXPECT_FALSE(colonne(249, 35).contains(QStringLiteral("5EME"))) << colonne(249, 35).toStdString();
    EXPECT_FALSE(colonne(165, 18).contains(QStringLiteral("5E"))) << colonne(165, 18).toStdString();
    EXPECT_FALSE(colonne(60, 20).contains(QStringLiteral("W"))) << colonne(60, 20).toStdString();
}

TEST_F(RevenueWindows, ThePrintedListGroupsEachRevenueAndTotalsWhatTheListShows) {
    Sql("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, MONTANT, DEBITEUR, REFERENCE, NB_PIECES, "
        "DATE_SAISIE) VALUES (1, '0750001A', 100, 'ALPHA', 'FACTURE CANTINE', 2, '2018-03-01'), "
        "(2, '0750001A', 20.5, 'BETA', 'LOCATION SALLE', 3, '2018-03-02')");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
        "(1, 1, 1, 60), (2, 1, 2, 40), (3, 2, 4, 20.5)");
    ImpressionsCapturees impressions;
    const auto texte = [&] { return impressions.Texte(); };

    TfrmVisuRecint w;
    w.SetFormMode(fmReadWrite);
    w.Rafraichir();
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 2);  // one row per revenue, service and account
    EXPECT_EQ(w.cbSelection->itemText(0), QStringLiteral("Tout"));
    EXPECT_EQ(w.cbTri->itemText(0), QStringLiteral("Ordre chronologique"));
    w.ActionImprimer->trigger();
    const QString tout = texte();
    // (pdftotext gives the title's double space as one.)
    EXPECT_TRUE(tout.contains(QStringLiteral("Liste des recettes internes en attente d' édition"))) << tout.toStdString();
    EXPECT_TRUE(tout.contains(QStringLiteral("Pour toutes les recettes-Par ordre chronologique")));
    EXPECT_TRUE(tout.contains(QStringLiteral("Académie de ")));
    EXPECT_EQ(tout.count(QStringLiteral("FACTURE CANTINE")), 1);  // the revenue's columns once for its two lines
    EXPECT_TRUE(tout.contains(QStringLiteral("100.00")));
    EXPECT_TRUE(tout.contains(QStringLiteral("20.50")));
    QString total;
    for (const QString& l : tout.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("TOTAL GENERAL"))) total = l.simplified();
    // 60 + 40 + 20.50 and 2 + 3 documents.
    EXPECT_TRUE(total.contains(QStringLiteral("120,50")) || total.contains(QStringLiteral("120.50"))) << total.toStdString();
    EXPECT_TRUE(total.endsWith(QStringLiteral(" 5"))) << total.toStdString();

    // By debtor: only BETA's revenue, and its documents alone.
    w.cbSelection->setCurrentIndex(srDebiteur);
    emit w.cbSelection->activated(srDebiteur);
    const int beta = w.cbSearch->findText(QStringLiteral("BETA"));
    ASSERT_GE(beta, 0);
    w.cbSearch->setCurrentIndex(beta);
    emit w.cbSearch->activated(beta);
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    w.ActionImprimer->trigger();
    const QString debiteur = texte();
    EXPECT_TRUE(debiteur.contains(QStringLiteral("Pour le débiteur BETA-Par ordre chronologique"))) << debiteur.toStdString();
    EXPECT_FALSE(debiteur.contains(QStringLiteral("ALPHA")));
    EXPECT_FALSE(debiteur.contains(QStringLiteral("FACTURE CANTINE")));

    // Deleted at another workstation since the list was read: nothing to print, the user is told.
    Sql("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = 2");
    Sql("DELETE FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = 2");
    w.ActionImprimer->trigger();
    EXPECT_TRUE(texte().isEmpty());
    EXPECT_TRUE(textes(messages).contains(QStringLiteral("Aucune recette en attente...")));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
}

}  // namespace
