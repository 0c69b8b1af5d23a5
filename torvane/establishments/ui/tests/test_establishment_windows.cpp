// The establishment dialog and list driven as the administrator would: the code check, bad input,
// a cancelled creation with its cash offices, a refused save that asks for the code again, and the
// deletion refusals.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/ui/guarded_handler.h"
#include "torvane/establishments/establishments.h"
#include "torvane/establishments/ui/establishment_windows.h"
#include "torvane/shell/tests/support_administration.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::torvane::establishments;

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

// Qt needs an application object before any widget is built, so SetUpTestSuite calls this once,
// ahead of the first fixture.
void app() { qor::testing::EnsureApplication("test_establishment_windows"); }

// Brings the tables back to one known state before each test: a single establishment, 0750001U,
// which is also the agency, and no cash office. Expected counts start from there, such as the 1
// that the bad-input cases must still find in ETABLISSEMENTS.
void reset() {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    // With the checks off, the tables can be emptied in any order. The setting belongs to this
    // connection, and it is turned on again before the inserts so that the seeded rows are
    // checked.
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char* t : {"PROFILS_POUR_REGIES", "ACCEDE", "REGIES_COMPTES", "REGIES", "AGENCES", "BENEFICIAIRES_PAIEMENTS",
                          "COMPTES_CG", "ETABLISSEMENTS", "OPERATIONS", "CONSTANTES"})
        c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    c->Execute(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, CODE_METROPOLE) VALUES (1, 2018, 'M')"));
    c->Execute(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, "
                              "COMPTA_GENE, LETTRE_ENCAISSEMENTS) VALUES ('0750001U', 1, '0750001U', 'AGENCE', 'O', 'O', 'A')"));
    c->Execute(QStringLiteral("INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001U')"));
}

// Common ground of the tests: a workstation on the reset database, message boxes recorded instead
// of shown, and modal dialogs run by a function that the test supplies. The members are destroyed
// in reverse order, so scope goes before the messages object it was built from.
class Fenetres : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<Poste> poste;
    std::unique_ptr<TdmEtablissements> dm;
    // Plays the user inside each modal dialog and returns its result code; while it is empty,
    // dialogs are simply rejected. Tests capture their locals by reference here, so it must not
    // run once the test body has ended.
    std::function<int(QDialog&)> script;

    static void SetUpTestSuite() { app(); }
    // The order matters: dm is built from the data module and session of poste, so poste has to
    // exist first.
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        reset();
        poste = std::make_unique<Poste>();
        SetDmMain(poste->dm.get());
        dm = std::make_unique<TdmEtablissements>(*poste->dm, poste->session);
        // The lambda reads script when a dialog runs, so a test can assign it after SetUp. The
        // same function also receives dialogs opened from within another one, which is why some
        // scripts first test the dialog's class.
        SetExecuteurDialogue([this](QDialog& d) { return script ? script(d) : int(QDialog::Rejected); });
    }
    // The runner goes first because its lambda holds this fixture. dm is released while poste is
    // still alive, and the main pointer is cleared before poste is destroyed with the fixture, so
    // it does not outlive its target.
    void TearDown() override {
        SetExecuteurDialogue({});
        dm.reset();
        SetDmMain(nullptr);
    }
    // Searches everything recorded since the last Clear and wants the exact text, line breaks
    // included. A message followed by others is still found.
    bool montre(const QString& texte) const {
        for (const auto& m : messages.Messages())
            if (m.text == texte) return true;
        return false;
    }
    // Scripts the cash-office dialog to create a holder of that name.
    static int regisseur(QDialog& d, const QString& nom) {
        // The reference cast throws if some other dialog arrives, so a script that mixes up the
        // two classes fails instead of passing unnoticed. The value returned is 0 as long as
        // Valider has not closed the dialog.
        auto& v = dynamic_cast<TfrmDetailVavuv&>(d);
        v.edNom->setText(nom);
        v.Valider();
        return v.result();
    }
};

}  // namespace

// Each case types something wrong into a creation dialog, then checks three things: the dialog is
// still open, the message was shown, and nothing is left in the database or in a pending
// transaction.
TEST_F(Fenetres, BadInputAsATable) {
    struct Cas {
        const char* nom;
        std::function<void(TfrmDetailEtablissement&)> saisie;
        QString message;
    };
    // The first code differs from the seeded 0750001U by its final letter alone, so a well-formed
    // code with the wrong letter is covered. The second keeps the right letter but lacks a digit.
    const Cas cas[] = {
        {"invalid code", [](TfrmDetailEtablissement& d) { d.edNumero->setText(QStringLiteral("0750001V")), d.NumeroQuitte(); },
         QStringLiteral("Le numéro 0750001V est incorrect.")},
        {"seven characters", [](TfrmDetailEtablissement& d) { d.edNumero->setText(QStringLiteral("075001U")), d.NumeroQuitte(); },
         QStringLiteral("Le numéro 075001U est incorrect.")},
        {"existing code", [](TfrmDetailEtablissement& d) { d.edNumero->setText(QStringLiteral("0750001U")), d.NumeroQuitte(); },
         QStringLiteral("Mise à jour impossible\nCet établissement existe déjà.")},
        {"no box ticked",
         [](TfrmDetailEtablissement& d) {
             // The code is valid and new, so leaving the field creates the row before Valider
             // refuses. The count of 1 checked later therefore also proves that this row was
             // rolled back.
             d.edNumero->setText(QStringLiteral("0590012T"));
             d.NumeroQuitte();
             d.Valider();
         },
         QStringLiteral("Vous devez cocher au moins une des cases \"Compta. Budgétaire\", \"Compta. Générale\" ou \"Regies\".")},
        {"cash offices without a holder",
         [](TfrmDetailEtablissement& d) {
             // The box is ticked but no cash office is added, which is the mismatch that Valider
             // has to catch.
             d.edNumero->setText(QStringLiteral("0590012T"));
             d.NumeroQuitte();
             d.cbRegies->setChecked(true);
             d.Valider();
         },
         QStringLiteral("L'établissement n'a pas de régisseur, vous devez décocher la case \"Régies\".")},
    };
    for (const Cas& c : cas) {
        // montre looks through the whole record, so a message left by the previous case could
        // satisfy this one.
        messages.Clear();
        bool ouvert = false;
        script = [&](QDialog& d) {
            auto& e = dynamic_cast<TfrmDetailEtablissement&>(d);
            c.saisie(e);
            // Read inside the script, while the dialog still exists: 0 means that the refusal did
            // not close it.
            ouvert = e.result() == 0;
            // reject() is not called here; the return code alone ends the dialog, so the
            // transaction check below covers that way out too.
            return int(QDialog::Rejected);
        };
        QString code;
        EXPECT_EQ(TfrmDetailEtablissement::ShowCreateModal(*dm, TfrmDetailEtablissement::Creation, code), mrCancel);
        EXPECT_TRUE(ouvert) << c.nom;
        EXPECT_TRUE(montre(c.message)) << c.nom;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS")), QStringLiteral("1")) << c.nom;
        EXPECT_FALSE(poste->dm->InTransaction()) << c.nom;
    }
}

// A new establishment given two cash offices (the second after the warning about a transfer), then
// cancelled.
int deuxRegiesPuisAnnuler(TfrmDetailEtablissement& e, ScriptedMessageDialog& messages) {
    // Steps shared by two tests. It needs a script that also answers the cash-office dialog, since
    // each AjouterRegie call opens one through the same runner.
    e.edNumero->setText(QStringLiteral("02A0001M"));
    e.NumeroQuitte();
    e.cbRegies->setChecked(true);
    // setChecked does not emit clicked(), so the click handler is called by hand.
    e.RegiesClique();
    e.AjouterRegie();
    // Queued only now because the first cash office raises no question; the second one does, and
    // needs a yes to go on.
    messages.QueueAnswer(mrYes);
    e.AjouterRegie();
    // Shows that both offices were really entered before the cancel; otherwise finding no rows
    // afterwards would prove nothing.
    EXPECT_EQ(e.grRegies->model()->rowCount(), 2);
    e.reject();
    return int(QDialog::Rejected);
}

TEST_F(Fenetres, ACancelledCreationWithTwoCashOfficesLeavesNothing) {
    int regies = 0;
    script = [&](QDialog& d) {
        // The counter gives MARTIN to the first office and DURAND to the second. The names must
        // differ, as a holder already present in the establishment is refused.
        if (dynamic_cast<TfrmDetailVavuv*>(&d)) return regisseur(d, regies++ == 0 ? QStringLiteral("MARTIN") : QStringLiteral("DURAND"));
        return deuxRegiesPuisAnnuler(dynamic_cast<TfrmDetailEtablissement&>(d), messages);
    };
    QString code;
    TfrmDetailEtablissement::ShowCreateModal(*dm, TfrmDetailEtablissement::Creation, code);
    EXPECT_EQ(regies, 2);
    // Only the first entry needs a condition, because the seeded establishment remains. The two
    // cash-office tables were emptied by reset and must be empty again.
    for (const char* t : {"ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '02A0001M'", "REGIES", "REGIES_COMPTES"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), QStringLiteral("0")) << t;
    EXPECT_FALSE(poste->dm->InTransaction());
}

// A refused holder's name keeps the cash-office dialog open with what was typed, the focus on the
// name; the next name typed there is taken.
TEST_F(Fenetres, ARefusedHolderNameKeepsTheCashOfficeDialogOpen) {
    struct Refus {
        QString saisi, message;
    };
    // The first holder: an empty name first; the second: the first one's name first.
    const Refus refus[] = {{QStringLiteral("  "), QStringLiteral("Vous devez saisir le nom du régisseur")},
                           {QStringLiteral("MARTIN"), QStringLiteral("Ce régisseur existe déjà pour cet établissement")}};
    const QString noms[] = {QStringLiteral("MARTIN"), QStringLiteral("DURAND")};
    int regies = 0;
    script = [&](QDialog& d) {
        if (auto* v = dynamic_cast<TfrmDetailVavuv*>(&d)) {
            // Taken once per dialog and used for both tables: dialog 0 is refused two spaces and
            // then accepts MARTIN, dialog 1 is refused MARTIN and then accepts DURAND.
            const int i = regies++;
            // The script stands in for the modal loop, so it shows and activates the dialog itself
            // to have focus behave as on screen.
            v->show();
            QApplication::setActiveWindow(v);
            messages.Clear();
            // Focus is first moved away from the name, so finding it there afterwards can only be
            // the work of the refusal.
            v->btOk->setFocus();
            EXPECT_EQ(regisseur(d, refus[i].saisi), 0) << "the dialog stays open";
            EXPECT_TRUE(montre(refus[i].message)) << i;
            EXPECT_EQ(v->edNom->text(), refus[i].saisi);
            EXPECT_EQ(v->focusWidget(), v->edNom);
            return regisseur(d, noms[i]);
        }
        return deuxRegiesPuisAnnuler(dynamic_cast<TfrmDetailEtablissement&>(d), messages);
    };
    QString code;
    TfrmDetailEtablissement::ShowCreateModal(*dm, TfrmDetailEtablissement::Creation, code);
    EXPECT_EQ(regies, 2);
    EXPECT_FALSE(poste->dm->InTransaction());
}

// A refused save rolls back; the dialog works on in a new transaction and asks for the code again.
TEST_F(Fenetres, AfterARefusedSaveTheCodeIsAskedAgainInANewTransaction) {
    // With "Z" already given, a new establishment that asks for general accounts cannot get a
    // letter, and that makes the first save fail.
    sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_GENE, LETTRE_ENCAISSEMENTS) "
                       "VALUES ('0331234M', 2, 'DERNIER', 'O', 'Z')"));
    script = [&](QDialog& d) {
        auto& e = dynamic_cast<TfrmDetailEtablissement&>(d);
        e.edNumero->setText(QStringLiteral("0590012T"));
        e.NumeroQuitte();
        e.edPatronyme->setText(QStringLiteral("COLLEGE"));
        e.cbGenerale->setChecked(true);
        e.Valider();  // no letter after "Z"
        EXPECT_EQ(e.result(), 0);
        // The rollback removed the row created for the code, so the field is emptied and enabled
        // again: leaving it once more is what recreates the row.
        EXPECT_TRUE(e.edNumero->isEnabled());
        EXPECT_TRUE(e.edNumero->text().isEmpty());
        EXPECT_TRUE(poste->dm->InTransaction());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0590012T'")),
                  QStringLiteral("0"));
        e.edNumero->setText(QStringLiteral("0590012T"));
        e.NumeroQuitte();
        // Without general accounts no letter is needed, and the budget box meets the rule that at
        // least one box is ticked. The name is not typed again, since the dialog has kept it.
        e.cbGenerale->setChecked(false);
        e.cbBudget->setChecked(true);
        e.Valider();
        return e.result();
    };
    QString code;
    EXPECT_EQ(TfrmDetailEtablissement::ShowCreateModal(*dm, TfrmDetailEtablissement::Creation, code), mrOk);
    EXPECT_EQ(code, QStringLiteral("0590012T"));
    // Expected value: "COLLEGE", then "O" for the budget and "N" for the general accounts. It also
    // proves that the name typed before the refusal was saved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(PATRONYME, COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE "
                                    "ETABLISSEMENT_ID = '0590012T'")),
              QStringLiteral("COLLEGEON"));
    EXPECT_TRUE(montre(QStringLiteral("Mise à jour impossible\nToutes les lettres d'encaissement, de \"A\" à \"Z\", sont "
                                      "déjà attribuées : aucune lettre ne peut être donnée à cet établissement.")));
    EXPECT_FALSE(poste->dm->InTransaction());
}

TEST_F(Fenetres, TheAgencyKeepsItsGeneralAccountsAndAWorkedCashOfficeStays) {
    sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, DATE_HABILITATION) VALUES "
                       "(1, '0750001U', 'ANCIEN', '2018-01-02')"));
    script = [&](QDialog& d) {
        auto& e = dynamic_cast<TfrmDetailEtablissement&>(d);
        // Nothing in the seeded establishment row ticks this box; it is ticked on opening because
        // a cash office exists.
        EXPECT_TRUE(e.cbRegies->isChecked());
        e.cbGenerale->setChecked(false);
        e.Valider();
        // Deleting and modifying act on the current grid row, so one has to be selected first. The
        // dialog is still open here because the save just above was refused.
        e.grRegies->setCurrentIndex(e.grRegies->model()->index(0, 1));
        e.SupprimerRegie();
        e.ModifierRegie();
        // If any of the refused actions had closed the dialog, this would return Accepted and the
        // mrCancel expected below would fail.
        return e.result() == 0 ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    QString code = QStringLiteral("0750001U");
    EXPECT_EQ(TfrmDetailEtablissement::ShowCreateModal(*dm, TfrmDetailEtablissement::Modification, code), mrCancel);
    EXPECT_TRUE(montre(QStringLiteral("L'établissement est l'agence comptable, vous devez cocher la case \"Compta. Générale\".")));
    EXPECT_TRUE(montre(QStringLiteral("Cette régie a déjà travaillé, la suppression est impossible.")));
    EXPECT_TRUE(montre(QStringLiteral("Cette régie a déjà travaillé, la modification est impossible.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM REGIES")), QStringLiteral("1"));
}

TEST_F(Fenetres, TheListShowsADeletionRefusalAndDeletesAnUnusedEstablishment) {
    sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD) VALUES "
                       "('0590012T', 2, 'LIBRE', 'O'), ('0331234M', 3, 'OCCUPE', 'O')"));
    // This single operation is what separates the two new establishments: 0331234M has worked and
    // must stay, 0590012T can go.
    sql(QStringLiteral("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0331234M', 'I')"));
    TfrmVisuEtablissements w;
    w.SetFormMode(fmReadWrite);
    ASSERT_EQ(w.DBGrid_VisuListe->model()->rowCount(), 3);
    w.DBGrid_VisuListe->setCurrentIndex(w.DBGrid_VisuListe->model()->index(0, 1));
    EXPECT_EQ(w.EtablissementCourant(), QStringLiteral("0331234M"));
    // Each Delete asks for confirmation, so a yes is queued before each call.
    messages.QueueAnswer(mrYes);
    w.Delete();
    EXPECT_EQ(messages.Last().text, QStringLiteral("Suppression impossible, l'établissement a travaillé en comptabilité budgetaire"));
    EXPECT_EQ(messages.Last().kind, mtCustom);
    // After the refusal the list has moved to 0590012T. The second Delete relies on this, as no
    // row is selected in between.
    EXPECT_EQ(w.EtablissementCourant(), QStringLiteral("0590012T"));
    messages.QueueAnswer(mrYes);
    w.Delete();
    EXPECT_EQ(w.DBGrid_VisuListe->model()->rowCount(), 2);
    EXPECT_EQ(w.EtablissementCourant(), QStringLiteral("0750001U"));
    EXPECT_FALSE(poste->dm->InTransaction());
}

// Two workstations open the same establishment; A saves first. B's save, whatever A changed (its
// name, a box, a cash office added), is refused with message 229 and writes nothing, B's dialog
// keeping what was typed; opened again, B's save goes through and keeps A's change.
TEST_F(Fenetres, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    // A second workstation with its own data module and session on the same database. dmB is
    // declared after posteB, so it is destroyed before what it refers to.
    Poste posteB;
    TdmEtablissements dmB(*posteB.dm, posteB.session);
    using D = TfrmDetailEtablissement;
    // Each case holds A's change, a query that reads it back and the value expected. The database
    // is not reset between cases, so each one starts from what the previous one saved.
    const struct {
        const char* quoi;
        std::function<void(D&)> changer;
        const char* lecture;
        const char* attendu;
    } cas[] = {
        {"the name", [](D& d) { d.edPatronyme->setText(QStringLiteral("AGENCE DE A")); },
         "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001U'", "AGENCE DE A"},
        {"the budget box", [](D& d) { d.cbBudget->setChecked(false); },
         "SELECT COMPTA_BUD FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001U'", "N"},
        {"a cash office added",
         [](D& d) {
             d.cbRegies->setChecked(true);
             d.RegiesClique();
             d.AjouterRegie();
         },
         "SELECT GROUP_CONCAT(REGISSEUR) FROM REGIES WHERE ETABLISSEMENT_ID = '0750001U'", "MARTIN"},
    };
    // Only the cash-office dialog of the third case comes through here; the establishment dialogs
    // are built directly and driven without the modal runner.
    script = [](QDialog& d) { return regisseur(d, QStringLiteral("MARTIN")); };
    int n = 0;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        // The name must be new in each case. B's last save leaves "AGENCE DE B 1" in the table, so
        // reusing it in the second case would make the check that B wrote nothing fail.
        const QString nomB = QStringLiteral("AGENCE DE B %1").arg(++n);
        auto a = std::make_unique<D>(*dm, D::Modification, QStringLiteral("0750001U"));
        // B must be opened before A saves, so that it holds the values from before the change;
        // opened later, it would have nothing to conflict with.
        auto b = std::make_unique<D>(dmB, D::Modification, QStringLiteral("0750001U"));
        k.changer(*a);
        a->Valider();
        ASSERT_EQ(a->result(), QDialog::Accepted);
        messages.Clear();
        b->edPatronyme->setText(nomB);
        b->Valider();
        EXPECT_NE(b->result(), QDialog::Accepted);
        EXPECT_TRUE(montre(EEnregistrementModifie::Texte()));
        EXPECT_EQ(b->edPatronyme->text(), nomB);
        EXPECT_EQ(scalar(QString::fromLatin1(k.lecture)), QString::fromLatin1(k.attendu));
        EXPECT_NE(scalar(QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001U'")), nomB);
        // Both dialogs are closed before B opens again, so the new one starts its own transaction
        // and reads what A saved.
        b.reset();
        a.reset();

        // Opened again, B sees A's change and saves over it.
        b = std::make_unique<D>(dmB, D::Modification, QStringLiteral("0750001U"));
        b->edPatronyme->setText(nomB);
        b->Valider();
        EXPECT_EQ(b->result(), QDialog::Accepted);
        EXPECT_EQ(scalar(QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001U'")), nomB);
        // In the name case B overwrites the very field that A changed, so A's value is rightly
        // gone. In the others it must survive: budget still "N", holder still "MARTIN".
        if (std::string(k.quoi) != "the name") {
            EXPECT_EQ(scalar(QString::fromLatin1(k.lecture)), QString::fromLatin1(k.attendu));
        }
        EXPECT_FALSE(posteB.dm->InTransaction());
    }
}
