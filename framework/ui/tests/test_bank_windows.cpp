// The branch and town windows: the dialog's refusals keep it open and write nothing, a branch on a
// slip does not open for modification, a used branch is not deleted, and read-only users see no
// writing action.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tests/bank_lists_fixture.h"
#include "framework/ui/bank_windows.h"
#include "framework/ui/tests/support_application.h"

using namespace bank_lists_test;
using namespace qor;

namespace {

// The name counts only if this call creates the application; once one exists, the call returns at
// once.
void app() { qor::testing::EnsureApplication("test_bank_windows"); }

// One workstation (poste) on a base prepared afresh for each test, with message boxes answered by
// script. Dialogs report refusals through boite, where the tests read the last text.
class FenetresBanques : public ::testing::Test {
  protected:
    // The application comes first, since no widget can be built without it.
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
    }
    // Clears the global pointer before poste, which owns the data module, is destroyed.
    void TearDown() override { qor::SetDmMain(nullptr); }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    // Refers to boite, so it must stay declared after it and be destroyed before it.
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(FenetresBanques, BranchDialogChecksThenWrites) {
    TdmAgencesBancaires dm(*poste.dm, Contexte());
    // The second argument is the mode: 0 creates, 1 modifies, 2 views. Then come the label
    // proposed for a new record and the id of a stored one. The proposed label is put in capitals.
    TfrmDetailAgencesBancaires d(dm, 0, QStringLiteral("credit agricole"), 0);
    EXPECT_EQ(d.edLibelle->text(), "CREDIT AGRICOLE");
    EXPECT_TRUE(d.rgLieu[0]->isChecked());
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Saisie du code obligatoire !"));
    d.edCode->setText(QStringLiteral("CA"));
    // The position in rgLieu decides two columns: button 2 writes CODE_METROPOLE 'T' and ORDRE_TRI
    // 2, hence the "T2" that ends the text expected below.
    d.rgLieu[2]->setChecked(true);
    ASSERT_TRUE(d.Valider());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) FROM AGENCES_BANCAIRES")),
              "CACREDIT AGRICOLET2");
    TfrmDetailAgencesBancaires doublon(dm, 0, QString(), 0);
    // "ca" clashes with the stored "CA": a code is compared without regard to case.
    doublon.edCode->setText(QStringLiteral("ca"));
    doublon.edLibelle->setText(QStringLiteral("AUTRE"));
    EXPECT_FALSE(doublon.Valider());
    EXPECT_EQ(boite.Last().text.trimmed(), QString::fromUtf8("Code déjà attribué à une banque !"));
    // On a remittance slip: not opened for modification, shown in view.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                       "AGENCE_BANCAIRE_ID, NUMERO_BORDEREAU) VALUES (1, 1, 9941, 994101, %1, 4)").arg(d.Id()));
    // The refusal happens while the dialog is being built: the message is already there and Pret()
    // is false, so a caller must test Pret() before showing it.
    TfrmDetailAgencesBancaires m(dm, 1, QString(), d.Id());
    EXPECT_FALSE(m.Pret());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Agence bancaire utilisée. Modification interdite."));
    TfrmDetailAgencesBancaires v(dm, 2, QString(), d.Id());
    EXPECT_TRUE(v.Pret());
    // The dialog is never shown, so isVisible() would be false for any button; isVisibleTo() tells
    // whether this one would appear with its dialog.
    EXPECT_FALSE(v.btOK->isVisibleTo(&v));
    EXPECT_EQ(v.btAnnuler->text(), "Fermer");
    EXPECT_TRUE(v.rgLieu[2]->isChecked());
}

TEST_F(FenetresBanques, ListsByAccessAndUse) {
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                       "(1, 'BNP', 'BNP PARIBAS', 'M', 1), (2, 'BRED', 'BRED NOUMEA', 'T', 2)"));
    // A receipt that refers to branch 1 is enough to make it used; branch 2 has none and can be
    // deleted.
    Sql(QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, AGENCE_BANCAIRE_ID) VALUES (1, 1)"));
    TfrmVisuAgencesBancaires w(*poste.dm, Contexte(), qor::fmReadWrite);
    ASSERT_EQ(w.grille->rowCount(), 2);
    EXPECT_EQ(w.grille->item(1, 2)->text(), "TOM");
    // With an empty list there is no row to modify and nothing to print, but adding must stay
    // possible.
    w.cbSelection->setCurrentIndex(2);  // DOM: none, only Ajouter
    EXPECT_EQ(w.grille->rowCount(), 0);
    EXPECT_TRUE(w.btAjouter->isEnabled());
    EXPECT_FALSE(w.btModifier->isEnabled());
    EXPECT_FALSE(w.btImprimer->isEnabled());
    w.cbSelection->setCurrentIndex(0);
    w.grille->selectRow(0);
    // Courant() gives the record's id, not the row: row 0 has id 1.
    ASSERT_EQ(w.Courant(), 1);
    // No answer is queued: a used branch is refused with a message, before any question.
    w.Supprimer();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Agence bancaire utilisée. Suppression interdite."));
    w.grille->selectRow(1);
    // The answer must be queued before Supprimer(), which asks for confirmation during the call.
    boite.QueueAnswer(qor::mrYes);
    w.Supprimer();
    EXPECT_EQ(w.grille->rowCount(), 1);
    TfrmVisuVillesBancaires lecture(*poste.dm, Contexte(), qor::fmReadOnly);
    EXPECT_FALSE(lecture.btAjouter->isVisibleTo(&lecture));
    EXPECT_FALSE(lecture.btSupprimer->isVisibleTo(&lecture));
    EXPECT_FALSE(lecture.cbSelection->isVisibleTo(&lecture));
}

TEST_F(FenetresBanques, TownDialogChecksThenWrites) {
    TdmVillesBancaires dm(*poste.dm, Contexte());
    // The proposed label loses its outer spaces and is put in capitals: "  lyon " becomes "LYON".
    TfrmDetailVillesBancaires d(dm, 0, QStringLiteral("  lyon "), 0);
    EXPECT_EQ(d.objectName(), "frmDetailVillesBancaires");
    EXPECT_EQ(d.edLibelle->text(), "LYON");
    EXPECT_EQ(d.edCode->maxLength(), 5);
    EXPECT_FALSE(d.edCode->isReadOnly());
    EXPECT_FALSE(d.Valider());
    // The expected text is read by its number from the data module, so rewording the message does
    // not break the test.
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(81));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VILLES_BANCAIRES")), 0);
    d.edCode->setText(QStringLiteral("LYO"));
    ASSERT_TRUE(d.Valider());
    // The dialog was built with id 0; after the save Id() gives the key of the new row, which the
    // later dialogs reopen.
    EXPECT_GT(d.Id(), 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(VILLE_BANCAIRE_ID, '|', CODE, '|', LIBELLE) FROM VILLES_BANCAIRES")),
              QStringLiteral("%1|LYO|LYON").arg(d.Id()));
    TfrmDetailVillesBancaires doublon(dm, 0, QString(), 0);
    doublon.edCode->setText(QStringLiteral("lyo"));
    doublon.edLibelle->setText(QStringLiteral("AUTRE"));
    EXPECT_FALSE(doublon.Valider());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(331));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VILLES_BANCAIRES")), 1);
    // Modified: the code stays, the label is written.
    TfrmDetailVillesBancaires m(dm, 1, QString(), d.Id());
    ASSERT_TRUE(m.Pret());
    EXPECT_EQ(m.edCode->text(), "LYO");
    EXPECT_TRUE(m.edCode->isReadOnly());
    m.edLibelle->setText(QStringLiteral("LYON PART-DIEU"));
    ASSERT_TRUE(m.Valider());
    // The id is unchanged after the save: the row was updated, not written a second time under a
    // new key.
    EXPECT_EQ(m.Id(), d.Id());
    EXPECT_EQ(Texte(QStringLiteral("SELECT LIBELLE FROM VILLES_BANCAIRES")), "LYON PART-DIEU");
    // On a remittance slip: not opened for modification; a town gone opens in no mode.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                       "VILLE_BANCAIRE_ID, NUMERO_BORDEREAU) VALUES (1, 1, 9941, 994101, %1, 4)").arg(d.Id()));
    TfrmDetailVillesBancaires surBordereau(dm, 1, QString(), d.Id());
    EXPECT_FALSE(surBordereau.Pret());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(223));
    // An id 1000 above the only one in the table matches no row, so even view mode has nothing to
    // show.
    TfrmDetailVillesBancaires disparue(dm, 2, QString(), d.Id() + 1000);
    EXPECT_FALSE(disparue.Pret());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(219));
}

// Two workstations open the same branch or town; A saves first. B's save is refused with 229 and
// writes nothing, the dialog staying open with what B typed; B opens it again, types again and saves:
// accepted, with what A changed and B did not kept.
TEST_F(FenetresBanques, TheLaterOfTwoSavesIsRefusedThenAcceptedAfterAReload) {
    // A second workstation with a data module of its own, standing for user B; poste stands for
    // user A.
    Poste autre;
    TdmAgencesBancaires agencesA(*poste.dm, Contexte()), agencesB(*autre.dm, Contexte());
    TdmVillesBancaires villesA(*poste.dm, Contexte()), villesB(*autre.dm, Contexte());
    using Ouvrir = std::function<std::unique_ptr<TfrmDetailBanque>(bool b)>;
    using Saisie = std::function<void(TfrmDetailBanque&)>;
    // Opens the record for modification on B's module or on A's. The ids 1 for the branch and 2
    // for the town are those inserted at the start of each case.
    const Ouvrir agence = [&](bool b) -> std::unique_ptr<TfrmDetailBanque> {
        return std::make_unique<TfrmDetailAgencesBancaires>(b ? agencesB : agencesA, 1, QString(), 1);
    };
    const Ouvrir ville = [&](bool b) -> std::unique_ptr<TfrmDetailBanque> {
        return std::make_unique<TfrmDetailVillesBancaires>(b ? villesB : villesA, 1, QString(), 2);
    };
    const auto libelle = [](const char* t) -> Saisie {
        return [t](TfrmDetailBanque& d) { d.edLibelle->setText(QString::fromLatin1(t)); };
    };
    // The cast holds only for a branch dialog, so this entry may be paired with agence but not
    // with ville.
    const Saisie tom = [](TfrmDetailBanque& d) {
        static_cast<TfrmDetailAgencesBancaires&>(d).rgLieu[2]->setChecked(true);
    };
    const struct Cas {
        const char* quoi;
        Ouvrir ouvrir;
        Saisie a, b;
        const char* garde;  // what A changed that B's accepted save keeps, or nothing
    } cas[] = {
        {"a branch's label on both", agence, libelle("BNP NORD"), libelle("BNP SUD"), nullptr},
        {"a branch's place, then its label", agence, tom, libelle("BNP SUD"),
         "SELECT CONCAT(CODE_METROPOLE, ORDRE_TRI) FROM AGENCES_BANCAIRES"},
        {"a town's label on both", ville, libelle("LYON NORD"), libelle("LYON SUD"), nullptr},
    };
    // Both tables as one text, so that a write to either shows up by comparing two strings.
    const auto etat = [] {
        return Texte(QStringLiteral("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', CODE, LIBELLE, CODE_METROPOLE, "
                                    "ORDRE_TRI)) FROM AGENCES_BANCAIRES), (SELECT GROUP_CONCAT(CONCAT_WS(',', CODE, LIBELLE)) "
                                    "FROM VILLES_BANCAIRES))"));
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        // Each case starts from a fresh base; without it the inserts below would meet the rows of
        // the case before.
        PreparerBase();
        Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) "
                           "VALUES (1, 'BNP', 'BNP PARIBAS', 'M', 1)"));
        Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (2, 'LYO', 'LYON')"));
        const QString avant = etat();
        // Both dialogs are opened before either saves, so both start from the same stored record.
        // Opening b after A's save would leave no conflict to detect.
        auto a = k.ouvrir(false);
        auto b = k.ouvrir(true);
        ASSERT_TRUE(a->Pret() && b->Pret());
        k.a(*a);
        ASSERT_TRUE(a->Valider());
        const QString apresA = etat();
        // Makes sure A's save changed something; otherwise finding the state unchanged after B's
        // refusal would prove little.
        ASSERT_NE(apresA, avant);
        // What A wrote, read before B saves. In the second case the branch goes from 'M', 1 to
        // 'T', 2, so this is "T2".
        const QString garde = k.garde ? Texte(QString::fromLatin1(k.garde)) : QString();
        k.b(*b);
        const QString tape = b->edLibelle->text();
        // Forgets earlier messages, so the last one can come only from B's save.
        boite.Clear();
        EXPECT_FALSE(b->Valider());
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(229));
        EXPECT_EQ(etat(), apresA);
        EXPECT_EQ(b->edLibelle->text(), tape);
        // The refused save must not leave a transaction open on B's connection, where the retry
        // below takes place.
        EXPECT_FALSE(autre.dm->InTransaction());

        // A new dialog reads the record again with A's change in it, which is what lets the same
        // typing be accepted this time.
        auto encore = k.ouvrir(true);
        k.b(*encore);
        ASSERT_TRUE(encore->Valider());
        EXPECT_NE(etat(), apresA);
        if (k.garde) {
            // B changed only the label, yet the whole record is compared with A's place: still
            // "T2", not the "M1" B first saw.
            EXPECT_EQ(Texte(QString::fromLatin1(k.garde)), garde);
        }
        // A second save from the same dialog compares with what its first one wrote.
        encore->edLibelle->setText(QStringLiteral("ENCORE"));
        EXPECT_TRUE(encore->Valider());
    }
}

// In view, both dialogs show the stored record and let nothing be edited or written.
TEST_F(FenetresBanques, ViewShowsWithoutEditing) {
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                       "(7, 'BRED', 'BRED NOUMEA', 'E', 3)"));
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (8, 'NOU', 'NOUMEA')"));
    TdmAgencesBancaires agences(*poste.dm, Contexte());
    TdmVillesBancaires villes(*poste.dm, Contexte());
    TfrmDetailAgencesBancaires a(agences, 2, QString(), 7);
    TfrmDetailVillesBancaires v(villes, 2, QString(), 8);
    EXPECT_EQ(a.objectName(), "frmDetailAgencesBancaires");
    // 'E' with sort order 3 ticks button 3; the loop below checks that the other three are off.
    EXPECT_TRUE(a.rgLieu[3]->isChecked());
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(a.rgLieu[i]->isChecked()) << i;
    EXPECT_FALSE(a.rgLieu[0]->isEnabled());
    // One line for each dialog, so that the same checks run on both. The pointers go to controls
    // of a and v, which must outlive the table.
    const struct {
        QDialog* dialogue;
        QLineEdit *code, *libelle;
        QPushButton *ok, *annuler;
        const char *codeAttendu, *libelleAttendu;
    } cas[] = {{&a, a.edCode, a.edLibelle, a.btOK, a.btAnnuler, "BRED", "BRED NOUMEA"},
               {&v, v.edCode, v.edLibelle, v.btOK, v.btAnnuler, "NOU", "NOUMEA"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.codeAttendu);
        EXPECT_EQ(c.code->text(), c.codeAttendu);
        EXPECT_EQ(c.libelle->text(), c.libelleAttendu);
        EXPECT_FALSE(c.code->isEnabled());
        EXPECT_FALSE(c.libelle->isEnabled());
        EXPECT_FALSE(c.ok->isVisibleTo(c.dialogue));
        EXPECT_EQ(c.annuler->text(), "Fermer");
    }
}

// Each program installs its own help pages, and its town list stands after "&Ajouter..." on the town
// created (the accounting post) or on the row that was current (the cash office); Enter on the list
// opens the current row for modification.
TEST_F(FenetresBanques, ProgramProfileGivesHelpAndTheRowAfterACreation) {
    // The accounting post's profile sets its own help pages and villesSurCreee; the cash office
    // case below uses a default profile, whose pages are 25 and 26.
    ProfilFenetresBanques comptable;
    comptable.aideListeAgences = 10110;
    comptable.aideFicheAgences = 10111;
    comptable.aideListeVilles = 10120;
    comptable.aideFicheVilles = 10121;
    comptable.villesSurCreee = true;
    const struct Cas {
        const char* quoi;
        ProfilFenetresBanques profil;
        int aideListe, aideFiche;
        const char* ligneApresAjout;  // label of the current row once the town is created
    } cas[] = {{"accounting post", comptable, 10120, 10121, "BREST"},
               {"cash office", ProfilFenetresBanques{}, 25, 26, "ANGERS"}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        PreparerBase();
        Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (1, 'ANG', 'ANGERS'), "
                           "(2, 'CAE', 'CAEN')"));
        // Installed before the list is built; the window is given no profile and takes the
        // registered one.
        RegisterBankListWindows(k.profil);
        TfrmVisuVillesBancaires w(*poste.dm, Contexte(), qor::fmReadWrite);
        EXPECT_EQ(w.HelpContext(), k.aideListe);
        // ANGERS is current before the creation, so the two profiles end on different rows: BREST
        // for one, ANGERS for the other.
        w.grille->selectRow(0);
        int aideFiche = 0;
        QString titre;
        // The dialog the list opens: its help page and caption noted, then a new town typed and saved.
        const auto saisir = [&](const char* code, const char* libelle) {
            // code and libelle are captured by value because the lambda runs after saisir has
            // returned, once the dialog's event loop turns. What is taken by reference outlives
            // that call.
            QTimer::singleShot(0, [&, code, libelle] {
                auto* d = qobject_cast<TfrmDetailBanque*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                aideFiche = d->HelpContext();
                titre = d->windowTitle();
                // A null code means the fields are left as they are, as when an existing town is
                // reopened and simply confirmed.
                if (code) {
                    d->edCode->setText(QString::fromLatin1(code));
                    d->edLibelle->setText(QString::fromLatin1(libelle));
                }
                d->btOK->click();
            });
        };
        // Must come before the click, which does not return until the dialog is closed.
        saisir("BRE", "BREST");
        w.btAjouter->click();
        EXPECT_EQ(titre, QString::fromUtf8("Création d'une ville bancaire"));
        EXPECT_EQ(aideFiche, k.aideFiche);
        ASSERT_EQ(w.grille->rowCount(), 3);
        EXPECT_EQ(w.grille->item(w.grille->currentRow(), 1)->text(), k.ligneApresAjout);
        // The rows are now ANGERS, BREST, CAEN, so row 2 is CAEN under both profiles.
        w.grille->selectRow(2);
        saisir(nullptr, nullptr);
        // Sent straight to the grid, so the test needs neither a shown window nor the keyboard
        // focus.
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.grille, &entree);
        EXPECT_EQ(titre, QStringLiteral("Modification d'une ville bancaire"));
        EXPECT_EQ(Texte(QStringLiteral("SELECT LIBELLE FROM VILLES_BANCAIRES WHERE VILLE_BANCAIRE_ID = %1").arg(w.Courant())),
                  "CAEN");
    }
    // The registration outlives this test, so it is made again without a profile to keep the last
    // case from reaching other tests.
    RegisterBankListWindows();
}

// A reload empties "Atteindre" and stays on the row it was on; a print reloads the list once its
// preview is closed, with what another workstation wrote meanwhile.
TEST_F(FenetresBanques, AReloadEmptiesTheSearchAndAPrintReloadsTheList) {
    PreparerBase();
    Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (1, 'ANG', 'ANGERS'), "
                       "(2, 'CAE', 'CAEN')"));
    TfrmVisuVillesBancaires w(*poste.dm, Contexte(), qor::fmReadWrite);
    w.show();
    // Typing in the search moves the current row to the first match: "CA" goes from ANGERS to
    // CAEN.
    QTest::keyClicks(w.edAtteindre, "CA");
    ASSERT_EQ(w.grille->item(w.grille->currentRow(), 1)->text(), "CAEN");
    w.btActualiser->click();
    EXPECT_EQ(w.edAtteindre->text(), QString());
    EXPECT_EQ(w.grille->item(w.grille->currentRow(), 1)->text(), "CAEN");

    // Typed again because the reload has just emptied it; otherwise the check after the print
    // would pass without anything being cleared.
    QTest::keyClicks(w.edAtteindre, "CA");
    bool apercu = false;
    // Runs inside the preview's event loop, while the click on btImprimer is still waiting for it
    // to close.
    QTimer::singleShot(0, [&] {
        TdmVillesBancaires autrePoste(*poste.dm, Contexte());
        VilleBancaire v;
        v.code = QStringLiteral("BRE");
        v.libelle = QStringLiteral("BREST");
        // Enregistrer() returns 0 when the town is written. The list is not told of it, so the new
        // row can appear only through a reload.
        EXPECT_EQ(autrePoste.Enregistrer(v), 0);
        if (QWidget* d = QApplication::activeModalWidget()) {
            // Records that a preview really opened; the reload is expected after it closes.
            apercu = true;
            d->close();
        }
    });
    w.btImprimer->click();
    EXPECT_TRUE(apercu);
    EXPECT_EQ(w.grille->rowCount(), 3);
    EXPECT_EQ(w.edAtteindre->text(), QString());
    // BREST takes its place between the two towns, so CAEN moves from row 1 to row 2: the reload
    // follows the record, not the row number.
    EXPECT_EQ(w.grille->item(w.grille->currentRow(), 1)->text(), "CAEN");
}
