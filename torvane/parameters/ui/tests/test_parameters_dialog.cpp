// The "Paramètres QOR" dialog driven as the administrator would: a new base, the implantation locked
// once an establishment exists, the agency and its letters, receivables that block a change of
// agency, and an unknown agency.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

#include "framework/globals.h"
#include "torvane/parameters/ui/parameters_dialog.h"
#include "torvane/shell/tests/support_administration.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::torvane::parameters;

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_parameters_dialog"); }

// The foreign key checks are suspended on this connection so that the order of the deletes does
// not matter.
void reset() {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char* t : {"AGENCES", "ACCEDE", "ETABLISSEMENTS", "CONSTANTES", "CREANCES"})
        c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}

// Opens real dialogs on a test database without showing them; the messages they raise are recorded
// and answered by the scripted dialog. The tests therefore call Valider() and read the tables
// afterwards.
class Dialogue : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<Poste> poste;

    // Widgets cannot be built without a QApplication, so it is made before the first test of the
    // suite.
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        reset();
        poste = std::make_unique<Poste>();
        // The global points to a module owned by this fixture. TearDown() clears it before the
        // members are destroyed, otherwise it would be left pointing to freed memory.
        SetDmMain(poste->dm.get());
    }
    void TearDown() override { SetDmMain(nullptr); }
    // Compares the full text, so a change of wording in the dialog has to be carried over to the
    // tests.
    bool montre(const QString& texte) const {
        for (const auto& m : messages.Messages())
            if (m.text == texte) return true;
        return false;
    }
    // SEPA and the maximum amount are not given and take the defaults of their columns. A test
    // below relies on SEPA being 'O' this way.
    void baseMetropole() {
        sql(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, CODE_METROPOLE, ANNEE_EXERCICE, "
                           "NB_DECIMALES, FORMAT_DATE) VALUES (1, 'FRF', 'M', 2018, 2, 'dd/MM/yy')"));
    }
    // The codes are deliberately not in the order of insertion or of ETAB_ID, which lets the
    // letters show that they follow the code. The last row keeps no general accounts and must not
    // be accepted as an agency.
    void etablissements() {
        sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_GENE) VALUES "
                           "('0750001U', 1, 'UN', 'O'), ('0590012T', 2, 'DEUX', 'O'), ('0331234M', 3, 'TROIS', 'O'), "
                           "('02A0001M', 4, 'BUDGET', 'N')"));
    }
};

}  // namespace

TEST_F(Dialogue, ANewBaseNeedsAnImplantationThenWritesIt) {
    TfrmParamAppli d(*poste->dm);
    // There is no row to read, so the year is kAnneeProgramme.
    EXPECT_EQ(d.seAnnee->value(), 2018);
    EXPECT_TRUE(d.seAnnee->isReadOnly());
    EXPECT_TRUE(d.cbReference->isChecked());
    // isHidden() and not isVisible(): the dialog is never shown, and its children would all count
    // as not visible.
    EXPECT_FALSE(d.lbNotice->isHidden());
    // No button is checked yet, so the first check of Valider() stops before any write, as the
    // empty table confirms.
    EXPECT_FALSE(d.Valider());
    EXPECT_TRUE(montre(QStringLiteral("Vous devez saisir l'implantation géographique")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CONSTANTES")), QStringLiteral("0"));

    // Another row is chosen first, to show that the choice of an implantation really brings the
    // format back to the first one.
    d.cbFormatDate->setCurrentIndex(4);
    d.ChoisirImplantation(0);
    EXPECT_EQ(d.cbFormatDate->currentText(), QStringLiteral("jj/mm/aa"));
    EXPECT_FALSE(d.cbFormatDate->isEnabled());
    EXPECT_TRUE(d.Valider());
    // The field holds its default of 5000, yet 1500.00 is stored for this implantation.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', CODE_METROPOLE, EXPRESSION_EURO_ID, NB_DECIMALES, "
                                    "MAX_NATURE_DEPENSE, SEPA, FORMAT_DATE) FROM CONSTANTES")),
              QStringLiteral("M|FRF|2|1500.00|O|dd/MM/yy"));
    // The global format is renewed after the save, by way of appliquerFormatDate().
    EXPECT_EQ(FormatDateCourt, QStringLiteral("dd/MM/yy"));
}

TEST_F(Dialogue, TheMaximumAmountShowsOnlyForTheOverseasTerritories) {
    TfrmParamAppli d(*poste->dm);
    d.ChoisirImplantation(2);
    EXPECT_TRUE(d.seMontantMax->isHidden());  // until the tab changes
    // Changing the tab emits currentChanged, which runs ChangementOnglet(); the choice of the
    // implantation does not do so by itself.
    d.pcParam->setCurrentIndex(2);
    EXPECT_FALSE(d.seMontantMax->isHidden());
    d.seMontantMax->setValue(800);
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', CODE_METROPOLE, COALESCE(EXPRESSION_EURO_ID, '-'), NB_DECIMALES, "
                                    "MAX_NATURE_DEPENSE, SEPA) FROM CONSTANTES")),
              QStringLiteral("T|-|0|800.00|N"));
    // Valider() does not close the dialog by itself, so the same one can be used again. Going back
    // to another tab recalculates the display and hides the amount.
    d.ChoisirImplantation(1);
    d.pcParam->setCurrentIndex(0);
    EXPECT_TRUE(d.seMontantMax->isHidden());
}

TEST_F(Dialogue, TheImplantationIsLockedOnceAnEstablishmentExists) {
    baseMetropole();
    etablissements();
    TfrmParamAppli d(*poste->dm);
    EXPECT_TRUE(d.rbImplantation[0]->isChecked());
    // Goes through the method the radio button calls, so the currency and decimals change along
    // with the code. No answer is queued, because a locked tab gives a warning and asks nothing.
    d.ChoisirImplantation(2);
    EXPECT_FALSE(d.Valider());
    EXPECT_TRUE(montre(QStringLiteral("ATTENTION : il n'est pas possible de modifier les paramètres de l'onglet \"Général\" dès "
                                      "lors que des établissements ont été créés.")));
    // 'M' and 'O' joined: neither the code nor SEPA took the values of "T".
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(CODE_METROPOLE, SEPA) FROM CONSTANTES")), QStringLiteral("MO"));
}

TEST_F(Dialogue, TheFirstAgencyLettersABCAndReceivablesBlockAChange) {
    baseMetropole();
    etablissements();
    {
        // The block destroys the first dialog before the second one opens, so the latter reads the
        // agency from the base.
        TfrmParamAppli d(*poste->dm);
        EXPECT_TRUE(d.lbNotice->isHidden());
        // Typing completes to the first code that begins with the text.
        d.AgenceSaisie(QStringLiteral("059"));
        EXPECT_EQ(d.cbAgence->currentText(), QStringLiteral("0590012T"));
        EXPECT_EQ(d.edPatronyme->text(), QStringLiteral("DEUX"));
        // No confirmation to answer here: there was no agency to replace.
        EXPECT_TRUE(d.Valider());
    }
    // The agency 0590012T has A, then come 0331234M with B and 0750001U with C, in the order of
    // the codes. The establishment without general accounts keeps no letter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, '=', COALESCE(LETTRE_ENCAISSEMENTS, '-')) "
                                    "ORDER BY ETABLISSEMENT_ID) FROM ETABLISSEMENTS")),
              QStringLiteral("02A0001M=-,0331234M=B,0590012T=A,0750001U=C"));

    sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID) VALUES (1, '0590012T')"));
    TfrmParamAppli d(*poste->dm);
    EXPECT_EQ(d.cbAgence->currentText(), QStringLiteral("0590012T"));
    d.cbAgence->setEditText(QStringLiteral("0750001U"));
    // Answers the question raised because the agency differs from the one read at opening.
    messages.QueueAnswer(mrOk);
    // The change was confirmed, then stopped by the receivable. That gives a warning but lets the
    // dialog close, so the proof lies in the unchanged agency below.
    EXPECT_TRUE(d.Valider());
    EXPECT_TRUE(montre(QStringLiteral("Mise à jour non effectuée car il existe encore des créances ")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(AGENCE_ID) FROM AGENCES")), QStringLiteral("0590012T"));
}

TEST_F(Dialogue, AnUnknownAgencyIsRefused) {
    baseMetropole();
    etablissements();
    TfrmParamAppli d(*poste->dm);
    // The first code does not exist at all; the second exists but keeps no general accounts. Both
    // are missing from the list and meet the same refusal.
    for (const char* inconnue : {"0999999Z", "02A0001M"}) {
        // setEditText() does not count as leaving the field, so the offer to create the
        // establishment does not appear.
        d.cbAgence->setEditText(QString::fromLatin1(inconnue));
        // Without this the message of the first code would satisfy the check for the second.
        messages.Clear();
        EXPECT_FALSE(d.Valider()) << inconnue;
        EXPECT_TRUE(montre(QStringLiteral("L'agence comptable saisie doit faire partie des établissements installés en "
                                          "comptabilité générale windows.")))
            << inconnue;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AGENCES")), QStringLiteral("0"));
}

// Two workstations open the parameters; A saves first. B's save of the same group is refused (229),
// writing nothing, whatever A changed: A's values stay, B's dialog stays open; opened again, B's
// save goes through.
TEST_F(Dialogue, AGroupChangedOnAnotherWorkstationIsNotOverwritten) {
    // One case per group that is saved separately. The base is a function because it has to run
    // after the reset() of its own pass. etat is a query, and the two results are what it must
    // return after A's save and after B's second attempt.
    struct Cas {
        const char* what;
        std::function<void()> base;
        std::function<void(TfrmParamAppli&)> changeA, changeB;  // what each types; OK follows
        QString etat, apresA, apresB;
    };
    // Shows the agency together with the letters of the establishments, so that a half-written
    // change would be noticed too.
    const QString agences = QStringLiteral(
        "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(AGENCE_ID) FROM AGENCES), (SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, '=', "
        "COALESCE(AGENCE_ID, '-'), '/', COALESCE(LETTRE_ENCAISSEMENTS, '-')) ORDER BY ETABLISSEMENT_ID) FROM ETABLISSEMENTS "
        "WHERE COMPTA_GENE = 'O'))");
    const Cas cas[] = {
        {"the implantation", [&] { baseMetropole(); }, [](TfrmParamAppli& d) { d.ChoisirImplantation(1); },
         [](TfrmParamAppli& d) { d.ChoisirImplantation(2); }, QStringLiteral("SELECT CONCAT(CODE_METROPOLE, NB_DECIMALES) FROM CONSTANTES"),
         QStringLiteral("D2"), QStringLiteral("T0")},
        {"the maximum per expense nature",
         [&] {
             // A "T" base, the implantation for which the typed amount is kept. The field is
             // hidden here, but setValue() works all the same.
             sql(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, CODE_METROPOLE, ANNEE_EXERCICE, NB_DECIMALES, "
                                "MAX_NATURE_DEPENSE) VALUES (1, 'T', 2018, 0, 500)"));
         },
         [](TfrmParamAppli& d) { d.seMontantMax->setValue(800); }, [](TfrmParamAppli& d) { d.seMontantMax->setValue(900); },
         QStringLiteral("SELECT MAX_NATURE_DEPENSE FROM CONSTANTES"), QStringLiteral("800.00"), QStringLiteral("900.00")},
        {"the date format", [&] { baseMetropole(); }, [](TfrmParamAppli& d) { d.cbFormatDate->setCurrentIndex(1); },
         [](TfrmParamAppli& d) { d.cbFormatDate->setCurrentIndex(2); }, QStringLiteral("SELECT FORMAT_DATE FROM CONSTANTES"),
         FormatDateStocke(FormatsDates().at(1)), FormatDateStocke(FormatsDates().at(2))},
        {"the agency",
         [&] {
             baseMetropole();
             etablissements();
             // An agency with its letters already exists, so both workstations make a change
             // rather than a first entry, and each has to confirm it.
             sql(QStringLiteral("INSERT INTO AGENCES (AGENCE_ID) VALUES ('0590012T')"));
             sql(QStringLiteral("UPDATE ETABLISSEMENTS SET AGENCE_ID = '0590012T', LETTRE_ENCAISSEMENTS = CASE ETABLISSEMENT_ID "
                                "WHEN '0590012T' THEN 'A' WHEN '0331234M' THEN 'B' ELSE 'C' END WHERE COMPTA_GENE = 'O'"));
         },
         [](TfrmParamAppli& d) { d.cbAgence->setEditText(QStringLiteral("0750001U")); },
         [](TfrmParamAppli& d) { d.cbAgence->setEditText(QStringLiteral("0331234M")); }, agences,
         QStringLiteral("0750001U|0331234M=0750001U/B,0590012T=0750001U/C,0750001U=0750001U/A"),
         QStringLiteral("0331234M|0331234M=0331234M/A,0590012T=0331234M/B,0750001U=0331234M/C")},
    };
    // The second workstation, with a module of its own, serves for all the cases.
    Poste autre;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.what);
        reset();
        k.base();
        // Both dialogs must be open before either saves: b then still holds the state from before
        // A's change.
        TfrmParamAppli a(*poste->dm), b(*autre.dm);
        k.changeA(a);
        messages.Clear();
        messages.QueueAnswer(mrOk);  // a change of the General tab or of the agency is confirmed
        EXPECT_TRUE(a.Valider());
        EXPECT_EQ(scalar(k.etat), k.apresA);

        k.changeB(b);
        messages.Clear();
        messages.QueueAnswer(mrOk);
        // B edits the same group from values that are now out of date. The refusal is remembered
        // by Valider(), which returns false.
        EXPECT_FALSE(b.Valider()) << "the dialog stays open";
        EXPECT_TRUE(montre(QStringLiteral("Mise à jour non effectuée\r") + EEnregistrementModifie::Texte()));
        // The same result as after A's save, hence B wrote nothing, not even in part.
        EXPECT_EQ(scalar(k.etat), k.apresA);
        // The dialog below uses this module again and needs it free of a pending transaction.
        EXPECT_FALSE(autre.dm->InTransaction());

        // A new dialog reads the values that A saved and starts from them. That reading is what
        // makes the same change acceptable now.
        TfrmParamAppli b2(*autre.dm);
        k.changeB(b2);
        messages.Clear();
        messages.QueueAnswer(mrOk);
        EXPECT_TRUE(b2.Valider());
        EXPECT_FALSE(montre(QStringLiteral("Mise à jour non effectuée\r") + EEnregistrementModifie::Texte()));
        // Traced for the agency: B names 0331234M, which takes A, then 0590012T gets B and
        // 0750001U, the agency chosen by A, falls to C.
        EXPECT_EQ(scalar(k.etat), k.apresB);
    }
}
