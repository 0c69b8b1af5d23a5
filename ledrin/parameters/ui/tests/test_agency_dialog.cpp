// The agency parameters dialog driven as a user would, offscreen: what it opens with, the checks in
// order as a table (each bringing its tab forward and focusing its field, only the first failing
// one told), the direct-debit schedule's and switch-off rules, online payment kept while receipts
// wait, read-only access, and a save whose values reach the base (the codes padded, the quarters
// ranked, the keeper and slips as typed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "framework/ui/main_form.h"
#include "framework/ui/tests/support_application.h"
#include "ledrin/parameters/ui/agency_dialog.h"
#include "ledrin/parameters/ui/register_parameters.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/settlement/settlements.h"
#include "ledrin/shell/ledrin_program.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using qor::mrNo;
using qor::mrYes;

namespace {

void app() { qor::testing::EnsureApplication("test_agency_dialog"); }

// Both RIBs carry a right key, or the key check would refuse them. Here 89 × 30001 + 15 × 794 + 3
// × 12345678901 leaves 12 modulo 97, and 97 - 12 = 85; for the other one the remainder is 45,
// hence 52.
const QString kRib = QStringLiteral("30001 00794 12345678901 85");
const QString kAutreRib = QStringLiteral("30002 00550 00000157845 52");

// The agency 0750001A on its Treasury account 990100 (keeper 990200) with a "BANC" slip on its
// 5151 account; accounts of each function the dialog lists, two of function "DAO".
class DialogueAgence : public ::testing::Test {
  protected:
    // Puts base and globals in a known state before a dialog is opened, since a dialog reads its
    // values at opening. A test that needs other stored values writes them after this and before
    // its own call of Ouvrir.
    void SetUp() override {
        app();
        PreparerBase();
        // The process-wide data module is the fixture's own; TearDown takes it back.
        qor::SetDmMain(poste.dm.get());
        qor::ModeSEPA = false;
        qor::CodeMetropole = QLatin1Char('M');
        qor::ExerciceCourant = true;
        // The order follows the references: slips, agencies, establishments and settlements let go
        // of the deposit accounts before these are deleted, and the accounts go before the keepers
        // they name. Likewise the establishments drop their collectivity before the test
        // collectivities are deleted.
        for (const char* s :
             {"DELETE FROM BORDEREAUX_CHEQUES", "UPDATE AGENCES SET CCP_ID = NULL",
              "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL", "DELETE FROM REGLEMENTS",
              "DELETE FROM COMPTES_DEPOTS", "DELETE FROM TENEURS_COMPTES", "DELETE FROM ENCAISSEMENTS_TP",
              "DELETE FROM ECHEANCES_PRELEVEMENTS", "DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 990000",
              "UPDATE ETABLISSEMENTS SET COLLECTIVITE_ID = NULL",
              "DELETE FROM COLLECTIVITES WHERE COLLECTIVITE_ID >= 990000"})
            Sql(QString::fromLatin1(s));
        // The kind is neither a department nor a region, so the dialog opens on its third radio
        // button with "COMMUNE" in the kind field.
        Sql("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE) VALUES (990001, 'COMMUNE', 'PARIS')");
        Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (990200, 'DRFIP PARIS', '0750000', NULL)");
        // The account is stored as the Treasury one ('T') and names the keeper inserted just
        // before. Its RIB is written with blanks here, whereas a save by the dialog writes it
        // without them.
        Sql(QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, TENEUR_ID, "
                           "TITULAIRE) VALUES (990100, '0750001A', '%1', 'T', 990200, 'AGENT COMPTABLE')")
                .arg(kRib));
        struct Compte {
            long long id;
            const char* numero;
            const char* fonction;
        };
        // The direct-debit functions have one account each, which lets the dialog choose it by
        // itself when direct debit is ticked. "DAO" has two, because the sundry and petty expense
        // accounts must differ.
        const Compte comptes[] = {{990051, "5151", "CHEQB"}, {990052, "5112", "CBR"},   {990053, "4728", "DAO"},
                                  {990054, "4729", "DAO"},   {990055, "4191", "PRLAV"}, {990056, "4670", "REMB"},
                                  {990057, "5117", "PRELV"}, {990058, "4162", "REJET"}, {990059, "4671", "PMECR"}};
        for (const Compte& c : comptes) {
            // The reference data holds these numbers already: the fixture's references get their own.
            Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (%1, 'T%2')")
                    .arg(c.id)
                    .arg(QString::fromLatin1(c.numero)));
            Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')")
                    .arg(c.id)
                    .arg(QString::fromLatin1(c.fonction)));
            // A placeholder that occurs twice is filled in both places by one arg call: 990051
            // serves as account and reference id, and 5151 gives the number '5151' and the label
            // 'Compte 5151', shown in the combos as "5151 - Compte 5151".
            Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, "
                               "COMPTE_REFERENCE_ID) VALUES (%1, '0750001A', '%2', 'Compte %2', %1)")
                    .arg(c.id)
                    .arg(QString::fromLatin1(c.numero)));
        }
        Sql("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, "
            "COMPTE_CG_ID) VALUES (990301, 990100, 'BANC', 10, 990051)");
        // Comes after the deposit account and the collectivity, which it names. Direct debit,
        // online payment and global management start switched off, so a test that needs one of
        // them stored on updates this row before opening its dialog.
        Sql("UPDATE ETABLISSEMENTS SET PATRONYME = 'LYCEE AGENCE', COMPTE_DEPOT_ID = 990100, COLLECTIVITE_ID = 990001, "
            "CHEF_ETABLISSEMENT = 'M. MARTIN', "
            "PATRONYME_ABREGE = 'LYC AGENCE', COMPTABLE = 'MME DUPONT', PRELEVEMENT = 'N', TELEPAIEMENT = 'N', "
            "COMPTE_TP_ID = NULL, GESTION_GLOBALISEE = 'N', CATEGORIE_REVENU = 'N', COMPTE_AVANCE = NULL, "
            "TYPE_STRUCTURE = 2 WHERE ETABLISSEMENT_ID = '0750001A'");
        Sql("DELETE FROM TRIMESTRES");
        // In calendar order these are quarters 2, 3 and 1, the order the dialog's check accepts.
        // Starts running 1, 2, 3 through the year are refused, as the test of the fixed quarters
        // shows.
        Sql("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT) VALUES (1, '2018-09-03'), (2, '2018-01-02'), (3, '2018-04-16')");
    }
    // The fixture's members are destroyed after this, so the global must not go on naming their
    // data module.
    void TearDown() override { qor::SetDmMain(nullptr); }
    // The agency is its own establishment, hence the same identifier twice. The exercise 2018 is
    // the one the quarters, the receivable and the due dates of these tests belong to.
    static qor::SessionContext Agence() {
        qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(kAgence),
                                                                      QString::fromLatin1(kAgence), 2);
        s.anneeExercice = 2018;
        return s;
    }
    // Shown but not run modally: the test keeps control and calls the handlers itself, while
    // visibility and focus behave as on screen. The caller owns the dialog, which survives its own
    // closing, so result() can still be read afterwards.
    std::unique_ptr<TfrmParamAgence> Ouvrir(qor::TFormMode mode = qor::fmReadWrite) {
        auto d = std::make_unique<TfrmParamAgence>(*poste.dm, Agence(), mode);
        d->show();
        return d;
    }
    // Asks the dialog for its focus widget rather than the application, so the answer does not
    // depend on the window being active offscreen. A descendant counts too, because an editable
    // combo or a spin box can leave the focus to its inner line edit.
    static bool AFocus(const QWidget* w, const TfrmParamAgence& d) {
        const QWidget* f = d.focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    Poste poste;
    // Must stay declared before the member that installs it: members are destroyed in reverse
    // order, so the installation ends while the scripted box still exists.
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

// Reads each value straight after opening, without touching a field, so a failure here points at
// the loading or at the fixture rather than at a handler.
TEST_F(DialogueAgence, OpensWithTheAgencysValuesAndItsOpenerIsRegistered) {
    RegisterParameterWindows();
    EXPECT_TRUE(qor::TMainForm::HasOpener(QStringLiteral("ActionParamAgenceComptable")));
    auto d = Ouvrir();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Paramètres agence comptable"));
    // Hidden tabs are counted as well: direct debit is one of the six although it is not visible
    // here.
    ASSERT_EQ(d->pcParam->count(), 6);
    const QStringList onglets{"Informations générales", "Compte dépôt", "Encaissements", "Prélèvement", "Télépaiement",
                              "Autres"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d->pcParam->tabText(i), onglets[i]);
    EXPECT_EQ(d->pcParam->currentWidget(), d->tsInfoGenerales);
    EXPECT_EQ(d->edNumAgence->text(), QStringLiteral("0750001A"));
    EXPECT_FALSE(d->edNumAgence->isEnabled());
    EXPECT_EQ(d->edChefEtab->text(), QStringLiteral("M. MARTIN"));
    EXPECT_TRUE(d->rbAutreCollectivite->isChecked());
    EXPECT_EQ(d->cbLibelle->currentText(), QStringLiteral("PARIS"));
    EXPECT_EQ(d->edCollectivite->text(), QStringLiteral("COMMUNE"));
    EXPECT_EQ(d->medRibTresor->text(), kRib);
    // Item 0 is reserved for typing a new keeper, so stored keepers start at index 1. The current
    // one is found by the account's TENEUR_ID.
    EXPECT_EQ(d->cbIntitule->itemText(0), QStringLiteral("Nouvel intitulé"));
    EXPECT_EQ(d->cbIntitule->currentText(), QStringLiteral("DRFIP PARIS"));
    // The slip stored shows its account and count; the card box stays unticked and empty.
    EXPECT_TRUE(d->chbTresor->isChecked());
    EXPECT_EQ(d->cbCompteTresor->currentText(), QStringLiteral("5151 - Compte 5151"));
    EXPECT_EQ(d->speNBTresor->value(), 10);
    EXPECT_FALSE(d->chbCarte->isChecked());
    EXPECT_FALSE(d->cbCompteCarte->isEnabled());
    // The spin box itself stops at 200, so a larger count cannot be entered and no check has to
    // refuse it.
    EXPECT_EQ(d->speNBTresor->maximum(), 200);
    EXPECT_FALSE(d->gbCCP->isVisible());
    EXPECT_EQ(d->dtDateTrim2->date(), QDate(2018, 1, 2));
    // Without SEPA there is no direct-debit tab; the postal account stays hidden.
    EXPECT_FALSE(d->pcParam->isTabVisible(d->pcParam->indexOf(d->tsPrelevement)));
    EXPECT_TRUE(d->btOK->isVisible());
    EXPECT_FALSE(d->btFermer->isVisible());
    // Ticking the card box offers the class-5 accounts with the "CBR" one chosen.
    d->chbCarte->setChecked(true);
    EXPECT_EQ(d->cbCompteCarte->currentText(), QStringLiteral("5112 - Compte 5112"));
    // Ticking the box chooses an account but leaves the count at 0, which the checks then refuse;
    // the user has to give one.
    EXPECT_EQ(d->speNBCarte->value(), 0);
    // Tab changes carry the help topic.
    d->pcParam->setCurrentWidget(d->tsAutres);
    EXPECT_EQ(d->ContexteAide(), 924);
    // Neither opening the dialog, ticking a slip nor changing tabs may show a message.
    EXPECT_TRUE(boite.Messages().empty());
}

// Stored values longer than their fields are shown whole and saved back as they were; a region
// stored with a word before its name ("Région ...") finds its item.
TEST_F(DialogueAgence, StoredValuesAreShownWholeAndARegionIsFound) {
    // If the field cut the text at its usual length, the save at the end of this test would write
    // the shortened name back.
    const QString longue = QStringLiteral("LYCEE POLYVALENT REGIONAL DU CENTRE VILLE DE PARIS");  // 50 characters
    Sql("INSERT IGNORE INTO REGIONS (REGION_ID, LIBELLE) VALUES (990011, 'Hauts-de-Test')");
    // The stored label and the region's own label differ by the leading word, so comparing the two
    // whole texts would find no item.
    Sql("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE, REGION_ID) VALUES (990002, 'REGION', "
        "'Région Hauts-de-Test', 990011)");
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PATRONYME = '%1', COLLECTIVITE_ID = 990002 WHERE ETABLISSEMENT_ID = "
                       "'0750001A'")
            .arg(longue));
    auto d = Ouvrir();
    EXPECT_EQ(d->edPatronyme->text(), longue);
    EXPECT_TRUE(d->rbRegion->isChecked());
    EXPECT_EQ(d->cbLibelle->currentText(), QStringLiteral("Hauts-de-Test"));
    d->btOKClick();
    EXPECT_EQ(d->result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    EXPECT_EQ(Texte("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), longue);
    // The collectivity row is reused, not replaced: it keeps its id 990002 and its region, while
    // its label becomes the text of the item chosen.
    EXPECT_EQ(Texte("SELECT CONCAT(REGION_ID, '/', LIBELLE) FROM COLLECTIVITES WHERE COLLECTIVITE_ID = 990002"),
              QStringLiteral("990011/Hauts-de-Test"));
}

// Once the exercise has receivables of the school's own origin the quarters are fixed: out of order,
// they cannot be corrected here and do not stop the save.
TEST_F(DialogueAgence, FixedQuartersOutOfOrderDoNotStopTheSave) {
    Sql("DELETE FROM TRIMESTRES");
    // Quarter 1 now starts before quarter 2, which breaks the accepted order 2, 3, 1.
    Sql("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT) VALUES (1, '2018-01-01'), (2, '2018-04-01'), (3, '2018-09-01')");
    {
        // This dialog is gone before the receivable is inserted. Whether the dates can be edited
        // is decided at opening, so the second half needs a dialog of its own.
        auto d = Ouvrir();
        ASSERT_TRUE(d->dtDateTrim2->isEnabled());
        EXPECT_FALSE(d->ControlerSaisie());
        EXPECT_EQ(boite.Last().text, QStringLiteral("Les dates ne sont pas classées de façon chronologique."));
    }
    // Drops the refusal just provoked, so that the empty list expected at the end speaks of the
    // second dialog alone.
    boite.Clear();
    // One receivable of the exercise with origin '1' is enough to fix the quarters.
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, EXERCICE, ETABLISSEMENT_ID) VALUES (990901, '18CA990000001', "
        "'1', 2018, '0750001A')");
    auto d = Ouvrir();
    EXPECT_FALSE(d->dtDateTrim2->isEnabled());
    // The dates are the same ones refused above. What changed is that the user can no longer
    // correct them, and the check then lets them pass.
    EXPECT_TRUE(d->ControlerSaisie());
    EXPECT_TRUE(boite.Messages().empty());
}

// Covers both halves of read-only access: what the widgets offer, and what the OK handler does
// when it is reached all the same.
TEST_F(DialogueAgence, ReadOnlyShowsCloseOnlyAndSavesNothing) {
    auto d = Ouvrir(qor::fmReadOnly);
    EXPECT_FALSE(d->btOK->isVisible());
    EXPECT_FALSE(d->btAnnuler->isVisible());
    EXPECT_TRUE(d->btFermer->isVisible());
    EXPECT_FALSE(d->tsInfoGenerales->isEnabled());
    EXPECT_FALSE(d->edPatronyme->isEnabled());
    // This tab stays enabled as a whole, unlike the general one, so its content can still be
    // reached when viewing.
    EXPECT_TRUE(d->tsTelepaiement->isEnabled());
    // A disabled field still accepts setText from code, so the dialog really holds a changed name
    // when OK runs. The handler is called directly because its button is hidden: the refusal must
    // come from the handler, not from the missing button.
    d->edPatronyme->setText(QStringLiteral("CHANGE"));
    d->btOKClick();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Texte("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), QStringLiteral("LYCEE AGENCE"));
}

// The checks in their order: each case breaks one field; the first failing check's message is the
// only one told, its tab comes forward and its field has the focus.
TEST_F(DialogueAgence, ChecksRunInOrderEachBringingItsTabAndField) {
    // A second establishment is needed for the case of a RIB used elsewhere. The row may be left
    // from an earlier run; the duplicate clause then reuses it with its account detached.
    Sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE) VALUES "
        "('0750099X', 99, '0750001A', 'AUTRE', 'O') ON DUPLICATE KEY UPDATE COMPTE_DEPOT_ID = NULL");
    Sql(QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR) VALUES "
                       "(990109, '0750099X', '%1', 'T')")
            .arg(kAutreRib));
    // Establishment and account name each other, so the link is closed by a third statement once
    // both rows exist.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990109 WHERE ETABLISSEMENT_ID = '0750099X'");
    using D = TfrmParamAgence;
    // A case is what to break, the message expected, and the tab and field expected in front. The
    // last two are functions because each case gets a new dialog, whose widgets do not exist yet
    // when the table is built.
    struct Cas {
        const char* nom;
        std::function<void(D&)> casser;
        const char* message;
        std::function<QWidget*(D&)> onglet, focus;
    };
    const auto ig = [](D& d) -> QWidget* { return d.tsInfoGenerales; };
    const auto cd = [](D& d) -> QWidget* { return d.tsCompteDepot; };
    const auto en = [](D& d) -> QWidget* { return d.tsEncaissements; };
    const auto au = [](D& d) -> QWidget* { return d.tsAutres; };
    // The cases follow the order in which the dialog is expected to check. One that needs an
    // earlier check to pass sets that part right itself, as the shared-account case does with its
    // count.
    const Cas cas[] = {
        {"chief and collectivity missing: the chief only",
         [](D& d) {
             // Two faults at once: the chief is checked before the collectivity, so one message is
             // expected, not two.
             d.edChefEtab->clear();
             d.cbLibelle->setEditText(QString());
         },
         "Vous devez renseigner le chef d'établissement.", ig, [](D& d) -> QWidget* { return d.edChefEtab; }},
        {"short name", [](D& d) { d.edPatronymeAbrege->setText(QStringLiteral("   ")); },
         "Vous devez renseigner le patronyme abrégé.", ig, [](D& d) -> QWidget* { return d.edPatronymeAbrege; }},
        {"another kind without its kind", [](D& d) { d.edCollectivite->clear(); },
         "Vous devez renseigner la collectivité de rattachement.", ig,
         [](D& d) -> QWidget* { return d.edCollectivite; }},
        {"collectivity label", [](D& d) { d.cbLibelle->setEditText(QString()); },
         "Vous devez renseigner le libellé de la collectivité.", ig, [](D& d) -> QWidget* { return d.cbLibelle; }},
        {"RIB blank", [](D& d) { d.medRibTresor->clear(); }, "Vous devez renseigner le RIB Trésor.", cd,
         [](D& d) -> QWidget* { return d.medRibTresor; }},
        {"RIB key wrong", [](D& d) { d.medRibTresor->setText(QStringLiteral("30001 00794 12345678901 86")); },
         "Le RIB Trésor est incorrect.", cd, [](D& d) -> QWidget* { return d.medRibTresor; }},
        {"RIB of another establishment", [](D& d) { d.medRibTresor->setText(kAutreRib); },
         "Ce RIB  est utilisé par un autre établissement .", cd, [](D& d) -> QWidget* { return d.medRibTresor; }},
        {"holder", [](D& d) { d.edTitulaire->clear(); }, "Vous devez renseigner le Titulaire.", cd,
         [](D& d) -> QWidget* { return d.edTitulaire; }},
        {"issuer identifier too short", [](D& d) { d.edIdentifiantEmetteur->setText(QStringLiteral("FR25ZZ")); },
         "L'identifiant émetteur doit être composé de 8 lettres majuscules ou chiffres.", cd,
         [](D& d) -> QWidget* { return d.edIdentifiantEmetteur; }},
        {"issuer identifier with a sign", [](D& d) { d.edIdentifiantEmetteur->setText(QStringLiteral("FR25-ZZ0")); },
         "L'identifiant émetteur doit être composé de 8 lettres majuscules ou chiffres.", cd,
         [](D& d) -> QWidget* { return d.edIdentifiantEmetteur; }},
        {"keeper left on the new title", [](D& d) { d.cbIntitule->setCurrentIndex(0); },
         "Vous devez renseigner l'intitulé du teneur de compte.", cd, [](D& d) -> QWidget* { return d.cbIntitule; }},
        {"sundry account that begins no item", [](D& d) { d.cbDiversesDep->setEditText(QStringLiteral("999")); },
         "Le compte est incorrect ...", au, [](D& d) -> QWidget* { return d.cbDiversesDep; }},
        {"Treasury slip without account", [](D& d) { d.cbCompteTresor->setEditText(QString()); },
         "Vous devez renseigner le compte Trésor correspondant. ", en,
         [](D& d) -> QWidget* { return d.cbCompteTresor; }},
        {"Treasury slip without count", [](D& d) { d.speNBTresor->setValue(0); },
         "Le nombre maximum de chèques par bordereau Trésor doit être saisi", en,
         [](D& d) -> QWidget* { return d.speNBTresor; }},
        {"card slip without count",
         [](D& d) {
             // Ticking already chooses the "CBR" account, so the check of the account passes and
             // the one of the count, still 0, is reached.
             d.chbCarte->setChecked(true);
         },
         "Le nombre maximum par bordereau Carte Bancaire doit être saisi", en,
         [](D& d) -> QWidget* { return d.speNBCarte; }},
        {"card and Treasury slips on one account",
         [](D& d) {
             // Ticking first selects account 5112; the lines below then give a valid count and
             // replace the account by the Treasury slip's. Without the count, the earlier check
             // would answer and the comparison of accounts would not be reached.
             d.chbCarte->setChecked(true);
             d.speNBCarte->setValue(5);
             d.cbCompteCarte->setCurrentIndex(d.cbCompteTresor->currentIndex());
         },
         "Vous devez saisir des comptes de bordereaux chèques différents", en,
         [](D& d) -> QWidget* { return d.cbCompteCarte; }},
        {"quarters out of order",
         [](D& d) { d.dtDateTrim3->setDate(QDate(2018, 1, 2)); },
         "Les dates ne sont pas classées de façon chronologique.", en, [](D& d) -> QWidget* { return d.dtDateTrim2; }},
        {"petty expenses alone", [](D& d) { d.cbMenuesDep->setCurrentIndex(0); },
         "Si vous ne saisissez qu'un seul compte, ce doit être celui de diverses dépenses.\r\nLe compte de menues "
         "dépenses ne peut être saisi seul.",
         au, [](D& d) -> QWidget* { return d.cbDiversesDep; }},
        {"the same DAO account twice",
         [](D& d) {
             // Both combos list the "DAO" accounts in the same order, 4728 then 4729, so index 1
             // is account 4729 in each.
             d.cbDiversesDep->setCurrentIndex(1);
             d.cbMenuesDep->setCurrentIndex(1);
         },
         "Les deux comptes de DAO ne peuvent être identiques", au, [](D& d) -> QWidget* { return d.cbDiversesDep; }},
        {"online payment without liaison account",
         [](D& d) {
             // setChecked does not emit clicked, so the handler a user's click would run is called
             // by hand. An account is then selected, which leaves the empty liaison grid as the
             // one thing missing.
             d.chbTelepaiement->setChecked(true);
             d.chbTelepaiementClick();
             d.cbCompteTelepaiement->setCurrentIndex(0);
         },
         "Vous devez renseigner au moins un compte de liaison.",
         [](D& d) -> QWidget* { return d.tsTelepaiement; }, [](D& d) -> QWidget* { return d.GrillVisuCptesLiaison; }},
    };
    // A new dialog for each case reloads the stored values, so what one case broke cannot make the
    // next one fail.
    for (const Cas& c : cas) {
        boite.Clear();
        auto d = Ouvrir();
        // Starting from the last tab shows that a check belonging to another one brings its own
        // forward instead of finding it already there.
        d->pcParam->setCurrentWidget(d->tsAutres);
        c.casser(*d);
        EXPECT_FALSE(d->ControlerSaisie()) << c.nom;
        // An ASSERT, since front() on an empty list just below would be undefined.
        ASSERT_EQ(boite.Messages().size(), 1u) << c.nom;
        // The expected texts are plain char literals with accents, hence the conversion from
        // UTF-8.
        EXPECT_EQ(boite.Messages().front().text, QString::fromUtf8(c.message)) << c.nom;
        EXPECT_EQ(d->pcParam->currentWidget(), c.onglet(*d)) << c.nom;
        EXPECT_TRUE(AFocus(c.focus(*d), *d)) << c.nom;
    }
    // Untouched, every check passes.
    boite.Clear();
    // The counterpart of the table: it shows that the fixture is valid by itself, so each refusal
    // above comes from the one thing its case broke.
    auto d = Ouvrir();
    EXPECT_TRUE(d->ControlerSaisie());
    EXPECT_TRUE(boite.Messages().empty());
}

// Goes from the typed fields through the checks and the save, then reads the tables back by SQL
// instead of trusting what the dialog shows.
TEST_F(DialogueAgence, SavesWhatWasTypedPaddedAndRanked) {
    auto d = Ouvrir();
    d->edPatronyme->setText(QStringLiteral("LYCEE AGENCE DU CENTRE"));
    // Codes typed short are filled with zeros on the left when saved: "123" becomes "00123" and
    // "7" becomes "0007".
    d->edGuichetBdF->setText(QStringLiteral("123"));
    d->edCodeRemettant->setText(QStringLiteral("7"));
    d->edTitulaire->setText(QStringLiteral("AGENT COMPTABLE DU LYCEE"));
    // Index 0 is account 4728 (990053) and index 1 is 4729 (990054); they must differ, or the save
    // is refused.
    d->cbDiversesDep->setCurrentIndex(0);
    d->cbMenuesDep->setCurrentIndex(1);
    // The account is left as the tick chose it, 990052 of function "CBR", and the query on the
    // 'CARTE' slip below expects exactly that one.
    d->chbCarte->setChecked(true);
    d->speNBCarte->setValue(25);
    // Quarters 1 January, 15 April, 2 September: quarters 2, 3, 1 in that order.
    d->dtDateTrim1->setDate(QDate(2018, 9, 2));
    d->dtDateTrim2->setDate(QDate(2018, 1, 1));
    d->dtDateTrim3->setDate(QDate(2018, 4, 15));
    EXPECT_EQ(d->edIdentifiantEmetteur->text(), QStringLiteral("FR25ZZZ0"));  // the base's, as it opens
    // Typed in small letters and expected in capitals in the base. The identifier lies in
    // CONSTANTES, not in the establishment's own row, so this also proves that the save writes
    // that table.
    d->edIdentifiantEmetteur->setText(QStringLiteral("fr72zzz1"));
    d->btOKClick();
    EXPECT_EQ(Texte("SELECT IDENTIFIANT_EMETTEUR FROM CONSTANTES"), QStringLiteral("FR72ZZZ1"));
    EXPECT_TRUE(boite.Messages().empty()) << (boite.Messages().empty() ? QString() : boite.Messages().front().text).toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Texte("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("LYCEE AGENCE DU CENTRE"));
    // The keeper was not touched: its id must come back as 990200 rather than as a new keeper with
    // the same title.
    EXPECT_EQ(Texte("SELECT CONCAT(GUICHET_BDF, '/', REMETTANT_BDF, '/', TITULAIRE, '/', TENEUR_ID) FROM COMPTES_DEPOTS "
                    "WHERE COMPTE_DEPOT_ID = 990100"),
              QStringLiteral("00123/0007/AGENT COMPTABLE DU LYCEE/990200"));
    EXPECT_EQ(Texte("SELECT CONCAT(COMPTE_DIVERSES_DEP, '/', COMPTE_MENUES_DEP, '/', PAIEMENT_EX_ANT) FROM ETABLISSEMENTS "
                    "WHERE ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("990053/990054/E"));
    EXPECT_EQ(Texte("SELECT CONCAT(NB_CHEQUES_MAX, '/', COMPTE_CG_ID) FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = "
                    "'CARTE' AND COMPTE_DEPOT_ID = 990100"),
              QStringLiteral("25/990052"));
    // The rank is the place of the start date in the calendar, not the quarter's number: 1 January
    // puts quarter 2 first, 15 April quarter 3 second, 2 September quarter 1 third.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(TRIMESTRE_ID, ':', DEBUT, ':', RANG) ORDER BY TRIMESTRE_ID) FROM TRIMESTRES"),
              QStringLiteral("1:2018-09-02:3,2:2018-01-01:1,3:2018-04-15:2"));
}

// The agency's Treasury account has been settled on: a new RIB opens a new account for the agency and
// its slips, and the former account stays as the settlement's, where the save used to be refused.
TEST_F(DialogueAgence, ANewTreasuryRibKeepsTheFormerAccountASettlementNames) {
    long long reglement = 0;
    {
        // The settlement is created and committed in a transaction of its own before the dialog
        // opens, so it is an established row by the time the save looks at the account.
        qor::TransactionGuard t(*poste.dm);
        qor::ledrin::settlement::TdmReglement r(*poste.dm, Agence());
        reglement = r.CreerReglement(990100, QDateTime(QDate(2018, 6, 15), QTime(0, 0))).id;
        t.Commit();
    }
    auto d = Ouvrir();
    // This RIB belongs to no account in the base here, so the save is not stopped by the check on
    // RIBs of other establishments.
    d->medRibTresor->setText(kAutreRib);
    d->btOKClick();
    // Stops here on a refusal and prints the last message, since the queries below make sense just
    // for a committed save.
    ASSERT_EQ(d->result(), QDialog::Accepted)
        << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    const long long nouveau =
        Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
    EXPECT_NE(nouveau, 990100);
    // Stored without its blanks: the 5 + 5 + 11 + 2 characters of the groups make 23.
    EXPECT_EQ(Texte(QStringLiteral("SELECT RIB FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = %1").arg(nouveau)),
              QStringLiteral("30002005500000015784552"));
    // The slip setting has to be found under the new account; otherwise the agency would lose its
    // slips by changing its RIB.
    EXPECT_EQ(
        Texte(QStringLiteral(
                  "SELECT GROUP_CONCAT(TYPE_BORDEREAU) FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = %1")
                  .arg(nouveau)),
        QStringLiteral("BANC"));
    // The settlement goes on naming the account it was made on, which is why the former row must
    // still exist.
    EXPECT_EQ(
        Entier(
            QStringLiteral("SELECT COMPTE_DEPOT_ID FROM REGLEMENTS WHERE REGLEMENT_ID = %1").arg(reglement)),
        990100);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990100"), 1);
}

// The bank fields carry their edit masks; a RIB typed without its blanks is shown in its groups and
// is the account already stored: the save keeps it, its slips and its establishments.
TEST_F(DialogueAgence, BankFieldsAreMaskedAndARibRetypedIsTheSameAccount) {
    auto d = Ouvrir();
    // In a Qt mask, 0 stands for an optional digit and n for an optional letter or digit, so the
    // field can be left incomplete and the checks have to judge what was typed.
    EXPECT_EQ(d->medRibTresor->inputMask(), QStringLiteral("00000 00000 nnnnnnnnnnn 00"));
    // The leading > turns letters into capitals. Six groups of four and one of three make the 27
    // characters of a French IBAN.
    EXPECT_EQ(d->medIbanTeneurCompte->inputMask(), QStringLiteral(">nnnn nnnn nnnn nnnn nnnn nnnn nnn"));
    // The ICS keeps its fixed letters; what is typed after "FR" fills the rest, in capitals.
    d->medICS->clear();
    // Clearing removes what was typed but not the mask's fixed letters. An empty ICS therefore
    // still shows 13 positions, and whether it is blank must be judged by position, not by the
    // length of the displayed text.
    EXPECT_EQ(d->medICS->displayText(), QStringLiteral("FR  ESD      "));
    d->medICS->setFocus();
    // Position 2 is just after "FR". From there "72" fills the two free places, the caret jumps
    // over the fixed "ESD", and "abc123" fills the last six.
    d->medICS->setCursorPosition(2);
    QTest::keyClicks(d->medICS, QStringLiteral("72abc123"));
    EXPECT_EQ(d->medICS->text(), QStringLiteral("FR72ESDABC123"));
    d->medICS->clear();
    // Counted before the save: an account opened by mistake for the retyped RIB would show as one
    // more row at the end.
    const long long comptes = Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS");
    d->medRibTresor->setText(QStringLiteral("30001007941234567890185"));
    // The mask puts the blanks back, so the 23 characters set above read like the stored RIB in
    // its groups. Were the two forms compared as they stand, the save would take the RIB for a new
    // one.
    EXPECT_EQ(d->medRibTresor->text(), kRib);
    d->btOKClick();
    EXPECT_TRUE(boite.Messages().empty()) << (boite.Messages().empty() ? QString() : boite.Messages().front().text).toStdString();
    EXPECT_EQ(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 990100);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS"), comptes);
}

TEST_F(DialogueAgence, QuarterRanksAndTheRibOfAnIban) {
    struct Cas {
        std::array<QDate, 3> debuts;
        std::array<int, 3> rangs;
    };
    // The array is indexed by quarter and gives each one's rank: {3, 1, 2} means that quarter 1
    // comes third. The last case settles ties: with three equal dates the highest quarter number
    // is ranked first, giving 3, 2, 1.
    const Cas cas[] = {{{QDate(2018, 9, 2), QDate(2018, 1, 1), QDate(2018, 4, 15)}, {3, 1, 2}},
                       {{QDate(2018, 1, 1), QDate(2018, 4, 1), QDate(2018, 9, 1)}, {1, 2, 3}},
                       {{QDate(2018, 9, 1), QDate(2018, 4, 1), QDate(2018, 1, 1)}, {3, 2, 1}},
                       {{QDate(2018, 9, 1), QDate(2018, 9, 1), QDate(2018, 9, 1)}, {3, 2, 1}}};
    for (const Cas& c : cas) EXPECT_EQ(TfrmParamAgence::CalculerRangsTrimestres(c.debuts), c.rangs);
    // The first four characters, "FR76", are dropped and the 23 that follow are cut into 5, 5, 11
    // and 2. With the other territory code, in the next check, the 18 characters left after "DE89"
    // come back without grouping.
    EXPECT_EQ(TfrmParamAgence::RibDepuisIban(QStringLiteral("FR7630001007941234567890185"), QLatin1Char('M')), kRib);
    EXPECT_EQ(TfrmParamAgence::RibDepuisIban(QStringLiteral("DE89370400440532013000"), QLatin1Char('E')),
              QStringLiteral("370400440532013000"));
}

// Direct debit, with SEPA and a valid ICS so that its tab shows.
class DialogueAgencePrelevement : public DialogueAgence {
  protected:
    // The base class must run first: it inserts the rows changed here and sets ModeSEPA to false,
    // which would undo the switch if the order were reversed.
    void SetUp() override {
        DialogueAgence::SetUp();
        qor::ModeSEPA = true;
        // A catering annex attached to the establishment takes the direct-debit tab away. 0750003S
        // stops being one for these tests, and TearDown gives it back its type.
        Sql("UPDATE ETABLISSEMENTS SET TYPE_SRH = 'N', COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0750003S'");
        // The ICS follows its mask: "FR", two digits, the fixed "ESD", six characters. The IBAN
        // holds the digits of kRib after its "FR76", so the account's two identifiers agree.
        Sql("UPDATE COMPTES_DEPOTS SET ICS = 'FR72ESD123456', IBAN = 'FR7630001007941234567890185', BIC = 'BDFEFRPPCCT' "
            "WHERE COMPTE_DEPOT_ID = 990100");
        Sql("UPDATE TENEURS_COMPTES SET IBAN = 'FR7630001007941234567890185' WHERE TENEUR_ID = 990200");
    }
    // The global and the annex's type outlive the fixture and are put back here, so that later
    // tests without SEPA find them as before.
    void TearDown() override {
        qor::ModeSEPA = false;
        Sql("UPDATE ETABLISSEMENTS SET TYPE_SRH = 'O' WHERE ETABLISSEMENT_ID = '0750003S'");
        DialogueAgence::TearDown();
    }
    // Ticks direct debit with every account chosen and a minimum.
    static void Prelevement(TfrmParamAgence& d) {
        // The tick chooses the accounts, as each function has a single one. The amount comes in
        // addition because a minimum of zero is refused before the schedule is looked at.
        d.chbPrelevement->setChecked(true);
        d.edMinPrelevement->SetCurrencyValue(qor::Currency::fromUnits(10));
    }
    // Writes a due date straight to the base, so it must be called before the dialog that should
    // list it is opened. An exercise of 0 is stored as NULL, which is how an advance ("AV") is
    // written here; an adjustment ("AJ") names its quarter and exercise.
    void Echeance(const char* date, const char* type, int trimestre, int exercice) {
        Sql(QStringLiteral("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, "
                           "AVANCE_AJUST, TRIMESTRE, EXERCICE) VALUES (%1, '0750001A', '%2', '%3', %4, %5)")
                .arg(990400 + static_cast<int>(++n_))
                .arg(QString::fromLatin1(date), QString::fromLatin1(type))
                .arg(trimestre)
                .arg(exercice ? QString::number(exercice) : QStringLiteral("NULL")));
    }
    // Grows through the whole test, even when the rows are deleted between cases: the first id is
    // 990401 and none is used twice.
    std::size_t n_ = 0;
};

// Follows the enabled state of the boxes as they are ticked and unticked; nothing is saved, so the
// rules shown here are those of the handlers alone.
TEST_F(DialogueAgencePrelevement, TickingSelectsTheOnlyAccountsAndGlobalManagementExcludesIt) {
    auto d = Ouvrir();
    ASSERT_TRUE(d->pcParam->isTabVisible(d->pcParam->indexOf(d->tsPrelevement)));
    EXPECT_FALSE(d->gbComptesPrelevement->isEnabled());
    d->chbPrelevement->setChecked(true);
    EXPECT_TRUE(d->gbComptesPrelevement->isEnabled());
    EXPECT_EQ(d->cbComptePRLAV->currentText(), QStringLiteral("4191 - Compte 4191"));
    EXPECT_EQ(d->cbComptePAIEMENT->currentText(), QStringLiteral("4671 - Compte 4671"));
    // The two exclude each other in both directions: ticking one disables the other, and unticking
    // it gives the other back.
    EXPECT_FALSE(d->chbGestion_Globalisee->isEnabled());
    d->chbPrelevement->setChecked(false);
    EXPECT_TRUE(d->chbGestion_Globalisee->isEnabled());
    // Unticking empties the account combos as well: -1 means that no account is selected.
    EXPECT_EQ(d->cbComptePRLAV->currentIndex(), -1);
    d->chbGestion_Globalisee->setChecked(true);
    EXPECT_FALSE(d->chbPrelevement->isEnabled());
    // Emptying the ICS takes the tab away.
    d->medICS->setText(QStringLiteral("FR  ESD      "));
    // The tab goes as soon as the text changes, without leaving the field or saving.
    EXPECT_FALSE(d->pcParam->isTabVisible(d->pcParam->indexOf(d->tsPrelevement)));
}

TEST_F(DialogueAgencePrelevement, TheScheduleMustEndWithAThirdQuarterAdjustment) {
    // The tuples are date, kind, quarter and exercise, with 0 for a quarter or exercise an advance
    // does not have.
    struct Cas {
        const char* nom;
        std::vector<std::tuple<const char*, const char*, int, int>> echeances;
        const char* message;  // empty: accepted
    };
    // The last due date by date decides. With the exercise 2018, an adjustment on quarter 3 passes
    // for 2018 and 2019, while 2031 gets the longer message because its quarter is right but its
    // exercise is not. An empty schedule is accepted.
    const Cas cas[] = {
        {"empty", {}, ""},
        {"ends with an advance", {{"2018-10-05", "AV", 0, 0}},
         "La dernière échéance doit être une échéance d'ajustement sur le trimestre 3."},
        {"ends with quarter 1", {{"2018-10-05", "AJ", 1, 2018}},
         "La dernière échéance doit être une échéance d'ajustement sur le trimestre 3."},
        {"quarter 3 of the exercise", {{"2018-10-05", "AV", 0, 0}, {"2018-11-05", "AJ", 3, 2018}}, ""},
        {"quarter 3 of the next exercise", {{"2018-11-05", "AJ", 3, 2019}}, ""},
        {"quarter 3 too far", {{"2018-11-05", "AJ", 3, 2031}},
         "La dernière échéance doit être une échéance d'ajustement sur le trimestre 3 de l'exercice en cours ou de "
         "l'exercice suivant."},
    };
    for (const Cas& c : cas) {
        Sql("DELETE FROM ECHEANCES_PRELEVEMENTS");
        // Written before the dialog opens, since the schedule is loaded with the rest of the
        // values.
        for (const auto& [date, type, trimestre, exercice] : c.echeances) Echeance(date, type, trimestre, exercice);
        boite.Clear();
        auto d = Ouvrir();
        Prelevement(*d);
        const bool ok = d->ControlerSaisie();
        const QString attendu = QString::fromUtf8(c.message);
        // One comparison serves both outcomes: an empty expected message stands for a case that
        // must pass.
        EXPECT_EQ(ok, attendu.isEmpty()) << c.nom;
        if (!attendu.isEmpty()) {
            ASSERT_EQ(boite.Messages().size(), 1u) << c.nom;
            EXPECT_EQ(boite.Messages().front().text, attendu) << c.nom;
            EXPECT_EQ(d->pcParam->currentWidget(), d->tsPrelevement) << c.nom;
            EXPECT_TRUE(AFocus(d->GrillVisuEcheancier, *d)) << c.nom;
        } else {
            // The streamed part is evaluated just when the expectation fails, that is when there
            // is at least one message for Last() to return.
            EXPECT_TRUE(boite.Messages().empty()) << c.nom << ": " << boite.Last().text.toStdString();
        }
    }
}

TEST_F(DialogueAgencePrelevement, AMinimumOfZeroIsRefusedAndSwitchingOffAsksFirst) {
    auto d = Ouvrir();
    // The accounts choose themselves but the minimum stays at 0, so the amount is the thing
    // refused.
    d->chbPrelevement->setChecked(true);
    EXPECT_FALSE(d->ControlerSaisie());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Le montant minimum pour le prélèvement doit être positif."));

    // Stored on, unticked in the dialog: No keeps the dialog on the tab with the box focused.
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O', COMPTE_AVANCE = 990055, COMPTE_REMBOURSEMENT = 990056, "
        "COMPTE_PRLVT = 990057, COMPTE_REJET_PRLVT = 990058, COMPTE_PAIEMENT = 990059, PRELEVEMENT_MIN = 5 WHERE "
        "ETABLISSEMENT_ID = '0750001A'");
    // An authorised debtor is what the switch-off takes something away from; the row is read again
    // at the end to see the authorisation withdrawn.
    Sql("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER) VALUES (990001, '0750001A', 'D', 'O')");
    boite.Clear();
    auto e = Ouvrir();
    EXPECT_TRUE(e->chbPrelevement->isChecked());
    // With direct debit stored on, the combos show the accounts of the establishment's row.
    EXPECT_EQ(e->cbComptePRLV->currentText(), QStringLiteral("5117 - Compte 5117"));
    e->chbPrelevement->setChecked(false);
    // Leaves the direct-debit tab first, so that finding it current after the refusal proves the
    // check brought it back.
    e->pcParam->setCurrentWidget(e->tsAutres);
    // The answer has to be queued before OK: the question is asked inside btOKClick, which does
    // not return until it has one.
    boite.QueueAnswer(mrNo);
    e->btOKClick();
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text.toStdString(), std::string("Vous ne voulez plus utiliser le prélèvement automatique, vos débiteurs "
                                                "déjà autorisés en prélèvement ne le seront plus. Voulez-vous continuer\u00a0?"));
    EXPECT_EQ(e->pcParam->currentWidget(), e->tsPrelevement);
    EXPECT_TRUE(AFocus(e->chbPrelevement, *e));
    EXPECT_TRUE(e->isVisible());
    // No stops everything: the dialog stays open and the base still has direct debit on.
    EXPECT_EQ(Texte("SELECT PRELEVEMENT FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), QStringLiteral("O"));
    // Yes: saved off, every debtor's authorisation withdrawn.
    boite.QueueAnswer(mrYes);
    // The same dialog is used again, still unticked. The earlier No is not remembered, so the
    // question comes once more and takes the answer queued above.
    e->btOKClick();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // COALESCE matters because the account is emptied to NULL, and CONCAT with a NULL would give
    // NULL for the whole text.
    EXPECT_EQ(Texte("SELECT CONCAT(PRELEVEMENT, '/', COALESCE(COMPTE_PRLVT, '-')) FROM ETABLISSEMENTS WHERE "
                    "ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("N/-"));
    EXPECT_EQ(Texte("SELECT OK_POUR_PRELEVER FROM DEBITEURS WHERE DEBITEUR_ID = 990001"), QStringLiteral("N"));
}

// A due date a run used: "Supprimer" asks first and only then tells it was used, and keeps it;
// "Modifier" only tells. One never used goes once confirmed.
TEST_F(DialogueAgencePrelevement, AUsedDueDateIsNeitherDeletedNorModified) {
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    Echeance("2018-10-05", "AV", 0, 0);
    Echeance("2018-11-05", "AJ", 3, 2018);
    // The launch date is what marks a due date as used; the one of November keeps none and stays
    // free.
    Sql("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '2018-10-01' WHERE DATE_REGLEMENT = '2018-10-05'");
    auto d = Ouvrir();
    d->pcParam->setCurrentWidget(d->tsPrelevement);
    ASSERT_EQ(d->GrillVisuEcheancier->rowCount(), 2);
    d->GrillVisuEcheancier->selectRow(0);
    boite.QueueAnswer(mrYes);
    d->ActionSupprimerExecute();
    // Two messages in a fixed order: the confirmation, answered Yes, then the refusal. The row
    // count below shows that the Yes deleted nothing.
    ASSERT_EQ(boite.Messages().size(), 2u);
    EXPECT_EQ(boite.Messages()[0].text, QStringLiteral("Etes-vous sûr de vouloir supprimer cette échéance\u00a0?"));
    EXPECT_EQ(boite.Messages()[1].text, kEcheanceLancee);
    EXPECT_EQ(d->GrillVisuEcheancier->rowCount(), 2);
    boite.Clear();
    // Selected again because the attempt above may have refilled the grid.
    d->GrillVisuEcheancier->selectRow(0);
    d->ActionModifierExecute();
    // A single message: no question precedes the refusal to modify, so no answer is queued for it.
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, kEcheanceLancee);
    boite.Clear();
    d->GrillVisuEcheancier->selectRow(1);
    boite.QueueAnswer(mrYes);
    d->ActionSupprimerExecute();
    EXPECT_EQ(d->GrillVisuEcheancier->rowCount(), 1);
    // The row left is the used one: 2018-10-05 in the base reads 05/10/2018 in the grid.
    EXPECT_EQ(d->GrillVisuEcheancier->item(0, 0)->text(), QStringLiteral("05/10/2018"));
}

TEST_F(DialogueAgencePrelevement, ABlankIcsGivesUpDirectDebitOnceConfirmed) {
    auto d = Ouvrir();
    // Ticked while the ICS is still valid. Blanking it afterwards hides the tab but leaves direct
    // debit ticked, and that combination is what the question is about.
    Prelevement(*d);
    d->medICS->setText(QStringLiteral("FR  ESD      "));
    d->pcParam->setCurrentWidget(d->tsAutres);
    boite.QueueAnswer(mrNo);
    d->btOKClick();
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_TRUE(boite.Last().text.startsWith(QStringLiteral("L'ICS n'est pas renseigné")));
    // The ICS field is on the deposit account tab, so a No leads there, where the user can fill it
    // in.
    EXPECT_EQ(d->pcParam->currentWidget(), d->tsCompteDepot);
    EXPECT_TRUE(d->isVisible());
    boite.QueueAnswer(mrYes);
    d->btOKClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The fixed letters of an empty ICS do not count as a value: "FR" and "ESD" must not reach the
    // base. COALESCE makes a NULL and an empty text read alike.
    EXPECT_EQ(Texte("SELECT CONCAT(E.PRELEVEMENT, '/', COALESCE(D.ICS, '')) FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON "
                    "D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID WHERE E.ETABLISSEMENT_ID = '0750001A'"),
              QStringLiteral("N/"));
}

TEST_F(DialogueAgence, OnlinePaymentStaysWhileReceiptsWait) {
    // Online payment is stored on, with an account, so that unticking it in the dialog is a real
    // change.
    Sql("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O', COMPTE_TP_ID = 990052 WHERE ETABLISSEMENT_ID = '0750001A'");
    // One receipt of this kind is enough to keep online payment on.
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO) VALUES (990001, 1, 1)");
    auto d = Ouvrir();
    EXPECT_TRUE(d->chbTelepaiement->isChecked());
    EXPECT_EQ(d->cbCompteTelepaiement->currentText(), QStringLiteral("5112 - Compte 5112"));
    d->chbTelepaiement->setChecked(false);
    d->chbTelepaiementClick();
    // The handler ticks the box back and tells why, so the refusal comes at the click and not at
    // the save; the accounts stay enabled with it.
    EXPECT_TRUE(d->chbTelepaiement->isChecked());
    EXPECT_EQ(boite.Last().text, kEncaissementsTPEnAttente);
    EXPECT_TRUE(d->gbComptesTelepaiement->isEnabled());
}

}  // namespace

// Two workstations open the agency's parameters; A saves first. B's save, whatever of the record A
// changed, is refused with message 240 and writes nothing, B's dialog staying open with what was
// typed; B opens the dialog again and its save goes through, keeping A's change.
TEST_F(DialogueAgence, ASaveOverAnotherWorkstationsChangeIsRefusedUntilReopened) {
    // The second workstation has a data module of its own, so what B knows of A's save comes
    // through the base and not through shared objects.
    Poste posteB;
    const auto ouvrirB = [&] {
        auto d = std::make_unique<TfrmParamAgence>(*posteB.dm, Agence(), qor::fmReadWrite);
        d->show();
        return d;
    };
    // What any save needs: the two payment-before-authorisation accounts.
    const auto completer = [](TfrmParamAgence& d) {
        d.cbDiversesDep->setCurrentIndex(0);
        d.cbMenuesDep->setCurrentIndex(1);
    };
    using D = TfrmParamAgence;
    // A case is what A changes, and the query that reads that change back with the value expected.
    // The query runs twice: after B's refused save and after its accepted one. The cases touch
    // different tables, so the detection cannot rest on the establishment's row alone.
    const struct {
        const char* quoi;
        std::function<void(D&)> changer;
        const char* lecture;
        const char* attendu;
    } cas[] = {
        {"the establishment's name", [](D& d) { d.edPatronyme->setText(QStringLiteral("LYCEE DE A")); },
         "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'", "LYCEE DE A"},
        {"the Treasury account's holder", [](D& d) { d.edTitulaire->setText(QStringLiteral("TITULAIRE DE A")); },
         "SELECT TITULAIRE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990100", "TITULAIRE DE A"},
        {"a slip setting added",
         [](D& d) {
             // Adds a row instead of changing one: a comparison limited to the slips that existed
             // at opening would miss it.
             d.chbCarte->setChecked(true);
             d.speNBCarte->setValue(25);
         },
         "SELECT GROUP_CONCAT(CONCAT(TYPE_BORDEREAU, ':', NB_CHEQUES_MAX) ORDER BY TYPE_BORDEREAU) FROM BORDEREAUX_CHEQUES "
         "WHERE COMPTE_DEPOT_ID = 990100",
         "BANC:10,CARTE:25"},
        {"a quarter's start", [](D& d) { d.dtDateTrim1->setDate(QDate(2018, 9, 5)); },
         "SELECT DEBUT FROM TRIMESTRES WHERE TRIMESTRE_ID = 1", "2018-09-05"},
        {"the issuer identifier", [](D& d) { d.edIdentifiantEmetteur->setText(QStringLiteral("AB12CD34")); },
         "SELECT IDENTIFIANT_EMETTEUR FROM CONSTANTES", "AB12CD34"},
    };
    int n = 0;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.quoi);
        // A different number for each case, 0102030401 for the first. The number saved by the
        // previous case is still in the base, so a constant one would make the check that nothing
        // was written meaningless.
        const QString telephone = QStringLiteral("01020304%1").arg(++n, 2, 10, QLatin1Char('0'));
        auto a = Ouvrir();
        // B must be opened before A saves: the conflict comes from B holding the values as they
        // were before A's change.
        auto b = ouvrirB();
        completer(*a);
        k.changer(*a);
        boite.Clear();
        a->btOKClick();
        ASSERT_EQ(a->result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        completer(*b);
        // B changes the telephone, which none of A's changes touches: the refusal covers the whole
        // record, not just fields both have edited.
        b->edTelephone->setText(telephone);
        b->btOKClick();
        EXPECT_NE(b->result(), QDialog::Accepted);
        // The list was cleared before A's save, so a single message also shows that A's own save
        // told nothing.
        ASSERT_EQ(boite.Messages().size(), 1u);
        EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("modifiées par un autre utilisateur"))) << boite.Last().text.toStdString();
        // The refused dialog keeps what was typed, so the user can copy it before opening the
        // dialog again.
        EXPECT_EQ(b->edTelephone->text(), telephone);
        EXPECT_EQ(Texte(QString::fromLatin1(k.lecture)), QString::fromLatin1(k.attendu));
        EXPECT_NE(Texte("SELECT TELEPHONE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), telephone);

        // Opened again, B sees A's change and saves over it.
        b = ouvrirB();
        completer(*b);
        b->edTelephone->setText(telephone);
        boite.Clear();
        b->btOKClick();
        EXPECT_EQ(b->result(), QDialog::Accepted) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        EXPECT_EQ(Texte("SELECT TELEPHONE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), telephone);
        // A save by B with values read before A's change would put the old ones back. Reopening
        // reads A's value, and B writes it again unchanged.
        EXPECT_EQ(Texte(QString::fromLatin1(k.lecture)), QString::fromLatin1(k.attendu));
    }
}

// The main window's openers: a budget annex is refused as agency, and while another window is open
// the agency's and the paired establishment's parameters are only viewed.
TEST_F(DialogueAgence, TheOpenersRefuseAnAnnexAndOnlyShowWhileAWindowIsOpen) {
    RegisterParameterWindows();
    qor::TEtablissement etab;
    etab.Load(QString::fromLatin1(kAgence));
    // The openers take the structure type from the current session, which needs an establishment
    // to answer for.
    qor::EtablissementCourant = &etab;
    qor::TMainForm f(qor::ledrin::Program());
    struct Cas {
        const char* action;
        bool fenetreOuverte;
        bool modifiable;
    };
    // Both actions run with and without another window, as the two openers pass through the same
    // mode rule: a window open means viewing.
    const Cas cas[] = {{"ActionParamAgenceComptable", false, true},
                       {"ActionParamAgenceComptable", true, false},
                       {"ActionParamEtabJumele", false, true},
                       {"ActionParamEtabJumele", true, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.action) + (c.fenetreOuverte ? " with a window open" : ""));
        QMdiSubWindow* autre = nullptr;
        if (c.fenetreOuverte) {
            // Any subwindow will do: the rule asks whether the MDI area's list is empty, not what
            // the window shows.
            autre = f.MdiArea()->addSubWindow(new QWidget);
            autre->show();
        }
        int ouverts = 0;
        bool ok = false;
        QTimer fermeture;
        // The opener blocks in the modal dialog's own event loop, so the test cannot look at it
        // from outside. The timer ticks inside that loop, notes whether OK is offered, and closes
        // the dialog, which lets the opener return.
        QObject::connect(&fermeture, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No dialog is up yet at this tick; the next one, 20 ms later, looks again.
            if (!d) return;
            ++ouverts;
            // The class shared by both dialogs is enough here, since the OK button is declared in
            // it. A visible one means the dialog can be edited.
            if (auto* p = qobject_cast<TfrmParamCommun*>(d)) ok = p->btOK->isVisible();
            d->reject();
        });
        fermeture.start(20);
        // The menus the previous opening recomputed answer for no session here: the action is offered.
        f.Action(QString::fromLatin1(c.action))->setVisible(true);
        f.Action(QString::fromLatin1(c.action))->setEnabled(true);
        f.Executer(QString::fromLatin1(c.action));
        fermeture.stop();
        EXPECT_EQ(ouverts, 1);
        EXPECT_EQ(ok, c.modifiable);
        // The window has to be gone before the next case, which expects an empty area.
        if (autre) autre->close(), delete autre;
    }
    // A budget annex: told, nothing opens.
    etab.TYPE_STRUCTURE = 3;
    boite.Clear();
    int ouverts = 0;
    QTimer fermeture;
    QObject::connect(&fermeture, &QTimer::timeout, [&] {
        // Nothing should open this time. If a dialog did, it is counted and closed, so the test
        // fails on the count instead of waiting for ever.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) ++ouverts, d->reject();
    });
    fermeture.start(20);
    f.Action(QStringLiteral("ActionParamAgenceComptable"))->setVisible(true);
    f.Action(QStringLiteral("ActionParamAgenceComptable"))->setEnabled(true);
    f.Executer(QStringLiteral("ActionParamAgenceComptable"));
    fermeture.stop();
    EXPECT_EQ(ouverts, 0);
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, QStringLiteral("Un budget annexe ne peut pas être agence comptable."));
    EXPECT_EQ(boite.Last().kind, qor::mtError);
    // The establishment is a local object, so the global must let go of it before the function
    // ends.
    qor::EtablissementCourant = nullptr;
}
