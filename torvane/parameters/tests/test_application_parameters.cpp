// The application parameters as the administration program writes them: a new base for each
// implantation with its labels, the date patterns, and the accounting agency with its letters.
#include <gtest/gtest.h>

#include "framework/message_dialog.h"
#include "torvane/parameters/application_parameters.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor::torvane::parameters;

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

// Both the rows and the labels go back to a known start, because creating a base rewrites some
// labels as well as filling CONSTANTES.
void reset() {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    // With the checks off the tables can be emptied in the order of the list, whatever refers to
    // what. They are switched on again on the same connection straight after the deletes.
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char* t : {"AGENCES", "ACCEDE", "ETABLISSEMENTS", "CONSTANTES", "CREANCES"})
        c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    // A base of code "T" leaves "VIREMENT OPT" in these labels. Without this step the next test
    // would start from the overseas wording.
    c->Execute(QStringLiteral("UPDATE MODES_PAIEMENTS SET LIBELLE = LIBELLE_METROPOLE"));
    c->Execute(QStringLiteral("UPDATE CLASSEMENTS_REGLEMENTS SET LIBELLE = LIBELLE_METROPOLE"));
}

// Members are destroyed in reverse order, so dm goes before the Poste it was built on, and the
// scope before the scripted dialog it refers to. Keep that order when adding members.
class Parametres : public ::testing::Test {
protected:
    ScriptedMessageDialog dialog;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<Poste> poste;
    std::unique_ptr<TdmParamAppli> dm;
    // The scripted dialog is installed first and the tables are emptied before the Poste is built,
    // so that the modules start on an empty base.
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(dialog);
        reset();
        poste = std::make_unique<Poste>();
        dm = std::make_unique<TdmParamAppli>(*poste->dm, poste->session);
    }
    // Inserts n establishments keeping general accounts, numbered from zero: i = 12 gives
    // 'E0000012' with ETAB_ID 13. The text in premier goes into the SQL as it stands, so a letter
    // must bring its own quotes ("'X'"). It serves the first row alone, the others get NULL.
    void etablissements(int n, const QString& premier = {}) {
        for (int i = 0; i < n; ++i)
            sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_GENE, "
                               "LETTRE_ENCAISSEMENTS) VALUES ('E%1', %2, 'ETAB', 'O', %3)")
                    .arg(i, 7, 10, QLatin1Char('0'))
                    .arg(i + 1)
                    .arg(i == 0 && !premier.isEmpty() ? premier : QStringLiteral("NULL")));
    }
    // The whole state of the letters as one ordered string, for example "E0000000=B/E0000001".
    // Nulls are turned into "-" because CONCAT gives NULL as soon as one part is NULL, and
    // GROUP_CONCAT would then drop the establishment without a trace.
    QString lettres() {
        return scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, '=', COALESCE(LETTRE_ENCAISSEMENTS, '-'), '/', "
                                     "COALESCE(AGENCE_ID, '-')) ORDER BY ETABLISSEMENT_ID) FROM ETABLISSEMENTS"));
    }
};

}  // namespace

// Creates a base for "M", then one for "T", and checks both the stored row and the labels. The "T"
// base of the last pass stays in place for the refusal tested after the loop.
TEST_F(Parametres, ANewBaseForEachImplantation) {
    struct Cas {
        const char* code;
        const char* constantes;  // expression|decimals|max|sepa|format|reference|exercise|euro dates
        const char* virementPostal;
        const char* classementPostal;
    };
    // The same 7000 is typed in both cases. "M" stores 1500.00 all the same, while "T" keeps the
    // 7000.00.
    for (const Cas& c : {Cas{"M", "FRF|2|1500.00|O|dd/MM/yy|O|C|1999-01-01 2002-01-01 2002-02-17", "VIREMENT POSTAL",
                             "Virement postal"},
                         Cas{"T", "-|0|7000.00|N|dd/MM/yy|O|C|1999-01-01 2002-01-01 2002-02-17", "VIREMENT OPT",
                             "Virement OPT"}}) {
        // A base can be created once, so each pass needs its own empty tables.
        reset();
        ASSERT_FALSE(dm->LireParam().existe);
        TSaisieGeneral s;
        s.code = QString::fromLatin1(c.code);
        s.euro = s.code != QLatin1String("T");
        // The empty expression of "T" is stored as NULL, which the query below shows as "-".
        s.expressionId = s.euro ? TdmParamAppli::kExpressionNationale : QString();
        s.decimales = s.euro ? 2 : 0;
        // Typed with the French letters, stored with the run-time ones: "jj/mm/aa" becomes
        // "dd/MM/yy".
        s.formatDate = QStringLiteral("jj/mm/aa");
        s.maxNatureDepense = Currency::fromUnits(7000);
        dm->ChargerParam();  // as its dialog opens
        dm->EcrireGeneral(true, s);
        // CONCAT_WS skips a NULL argument. Without the COALESCE the string for "T" would begin
        // with the decimals and no longer line up with the expected fields.
        EXPECT_EQ(scalar(QStringLiteral(
                      "SELECT CONCAT_WS('|', COALESCE(EXPRESSION_EURO_ID, '-'), NB_DECIMALES, MAX_NATURE_DEPENSE, SEPA, "
                      "FORMAT_DATE, NOMENCLATURE_REFERENCE, EXERCICE, CONCAT_WS(' ', EURO_DATE_1, EURO_DATE_2, EURO_DATE_3)) "
                      "FROM CONSTANTES")),
                  QString::fromUtf8(c.constantes))
            << c.code;
        // Three values joined without a separator: for "M", "M" + "2018" + "999999999.00". The
        // year and the threshold are not set by this test.
        EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(CODE_METROPOLE, ANNEE_EXERCICE, seuil_marches) FROM CONSTANTES")),
                  QString::fromLatin1(c.code) + QStringLiteral("2018999999999.00"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT LIBELLE FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 2")),
                  QString::fromUtf8(c.virementPostal));
        EXPECT_EQ(scalar(QStringLiteral("SELECT LIBELLE FROM CLASSEMENTS_REGLEMENTS WHERE CLASSEMENT_REGLEMENT_ID = 2")),
                  QString::fromUtf8(c.classementPostal));
        // A label outside the postal transfers, to show that the change of wording does not spill
        // over.
        EXPECT_EQ(scalar(QStringLiteral("SELECT LIBELLE FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 4")), QStringLiteral("CHEQUE"));
        const TParametres p = dm->LireParam();
        EXPECT_TRUE(p.existe);
        EXPECT_EQ(p.codeMetropole, QString::fromLatin1(c.code));
    }
    // A second write of a new base would duplicate the row: refused, the first one kept.
    TSaisieGeneral s;
    // The row present here is the "T" one. Asking for a creation with "D" must fail without
    // touching either the code or the labels, hence the two checks after the throw.
    s.code = QStringLiteral("D");
    dm->ChargerParam();  // as its dialog opens
    EXPECT_THROW(dm->EcrireGeneral(true, s), EQorError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODE_METROPOLE FROM CONSTANTES")), QStringLiteral("T"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIBELLE FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 2")), QStringLiteral("VIREMENT OPT"));
}

// EURO_CLE is the sum of the euro rates at the moment of creation. The test first compares it with
// that sum, then replaces it and checks that an ordinary change leaves the replacement alone.
TEST_F(Parametres, TheEuroRatesControlValueIsWrittenAtCreationOnly) {
    // A rate of its own, so that the value cannot be zero by chance.
    sql(QStringLiteral("REPLACE INTO EXPRESSIONS_EURO (EXPRESSION_EURO_ID, TAUX) VALUES ('ZZE', 6.55957)"));
    TSaisieGeneral s;
    s.code = QStringLiteral("M");
    s.euro = true;
    s.expressionId = TdmParamAppli::kExpressionNationale;
    s.formatDate = QStringLiteral("jj/mm/aaaa");
    dm->ChargerParam();  // as its dialog opens
    dm->EcrireGeneral(true, s);
    const QString cle = scalar(QStringLiteral("SELECT EURO_CLE FROM CONSTANTES"));
    EXPECT_FALSE(cle.isEmpty());
    // The expected value is computed by the database, so the test does not depend on which rates
    // are already in the table. The CAST fixes four decimals to make the texts comparable: 6.55957
    // alone would give 6.5596.
    EXPECT_EQ(cle, scalar(QStringLiteral("SELECT CAST(ROUND(SUM(TAUX), 4) AS DECIMAL(15,4)) FROM EXPRESSIONS_EURO")));
    EXPECT_NE(cle, QStringLiteral("0.0000"));
    // reset() does not empty EXPRESSIONS_EURO, so the added rate has to be taken out here.
    sql(QStringLiteral("DELETE FROM EXPRESSIONS_EURO WHERE EXPRESSION_EURO_ID = 'ZZE'"));
    // A later change of the parameters keeps the value written at creation.
    sql(QStringLiteral("UPDATE CONSTANTES SET EURO_CLE = 12.3456"));
    // The new number of decimals proves that the second write took place. Without it, an unchanged
    // EURO_CLE could just mean that nothing was written.
    s.decimales = 3;
    dm->ChargerParam();  // as its dialog opens
    dm->EcrireGeneral(false, s);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(EURO_CLE, '/', NB_DECIMALES) FROM CONSTANTES")), QStringLiteral("12.3456/3"));
}

// The conversion works letter by letter and in both directions: d and j change places, y and a
// too, the case is kept and months are left alone. It does not check that the text is a date
// pattern, so "xyz" gives "xaz".
TEST(FormatsDates, FrenchAndRunTimeLetters) {
    struct Cas {
        const char* entree;
        const char* sortie;
    };
    for (const Cas& c : {Cas{"dd/mm/yy", "jj/mm/aa"}, Cas{"jj/mm/aa", "dd/mm/yy"}, Cas{"dd/MM/yyyy", "jj/MM/aaaa"},
                         Cas{"AA.MM.JJ", "YY.MM.DD"}, Cas{"mm-dd-yy", "mm-jj-aa"}, Cas{"xyz", "xaz"}})
        EXPECT_EQ(ConvertirFormatDate(QString::fromLatin1(c.entree)), QString::fromLatin1(c.sortie)) << c.entree;
    // The stored form also raises the months to capitals, since a lower-case "mm" means minutes in
    // a Qt pattern.
    EXPECT_EQ(FormatDateStocke(QStringLiteral("jj/mm/aa")), QStringLiteral("dd/MM/yy"));
    EXPECT_EQ(FormatDateStocke(QStringLiteral("aa.mm.jj")), QStringLiteral("yy.MM.dd"));
    EXPECT_EQ(FormatsDates().size(), 9);
}

// The agency gets "A", every other establishment keeping general accounts the next letters, a null
// letter or an old one included; an establishment without general accounts is left alone.
TEST_F(Parametres, AgencyLettersABCAndAChangeOfAgency) {
    // The first establishment starts with an old letter 'X' and the two others with none, so both
    // cases pass through the same renumbering.
    etablissements(3, QStringLiteral("'X'"));
    sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_GENE) VALUES ('F0000000', 9, 'BUD', 'N')"));
    dm->ChargerParam();  // as its dialog opens
    dm->EcrireAgence(true, QStringLiteral("E0000001"));
    // E0000001 takes A. The others follow in the order of their codes, E0000000 with B in place of
    // its X and E0000002 with C.
    EXPECT_EQ(lettres(), QStringLiteral("E0000000=B/E0000001,E0000001=A/E0000001,E0000002=C/E0000001,F0000000=-/-"));
    EXPECT_EQ(dm->AgenceComptable(), QStringLiteral("E0000001"));

    dm->ChargerParam();  // as its dialog opens
    dm->EcrireAgence(false, QStringLiteral("E0000002"));
    // A change of agency deals all the letters out again: E0000001 loses A and comes after
    // E0000000, with C.
    EXPECT_EQ(lettres(), QStringLiteral("E0000000=B/E0000002,E0000001=C/E0000002,E0000002=A/E0000002,F0000000=-/-"));
    // The new agency replaces the former one, AGENCES keeps a single row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(AGENCE_ID) FROM AGENCES")), QStringLiteral("E0000002"));

    // An agency that is no general-accounting establishment is refused, nothing changes.
    for (const char* inconnue : {"0999999Z", "F0000000"})
        EXPECT_THROW(dm->EcrireAgence(false, QString::fromLatin1(inconnue)), EQorError) << inconnue;
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(AGENCE_ID) FROM AGENCES")), QStringLiteral("E0000002"));
}

// With 27 establishments the agency takes A and 25 others take B to Z, which leaves one without a
// letter. The whole operation must then be undone.
TEST_F(Parametres, NoLetterAfterZTheAgencyIsThenNotStored) {
    etablissements(27);
    const QString avant = lettres();
    // A try block instead of EXPECT_THROW, because the text of the message is checked too: it has
    // to name the last letter.
    try {
        dm->ChargerParam();  // as its dialog opens
        dm->EcrireAgence(true, QStringLiteral("E0000000"));
        ADD_FAILURE() << "refusal expected";
    } catch (const EQorError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\"Z\"")));
    }
    // Compared with the state before the call, so that letters given before the alphabet ran out
    // would show up here.
    EXPECT_EQ(lettres(), avant);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AGENCES")), QStringLiteral("0"));
    // The same module writes again below, so the refusal must not leave a transaction open on it.
    EXPECT_FALSE(poste->dm->InTransaction());

    // 26 establishments: A to Z exactly.
    sql(QStringLiteral("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = 'E0000026'"));
    dm->ChargerParam();  // as its dialog opens
    dm->EcrireAgence(true, QStringLiteral("E0000000"));
    // E0000000 is A, E0000001 is B, and so on to E0000025, the 26th, which gets the last letter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = 'E0000025'")),
              QStringLiteral("Z"));
}

// The answers do not all read the same way: VerifCreances() is true when there are no receivables,
// whereas ExisteEtablissements() is true when there are rows.
TEST_F(Parametres, ReceivablesAndTransferredAuthorisationsAreSeen) {
    EXPECT_TRUE(dm->VerifCreances());
    sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID) VALUES (1, 'E0000000')"));
    EXPECT_FALSE(dm->VerifCreances());
    EXPECT_TRUE(dm->VerifHabilitations());
    EXPECT_FALSE(dm->ExisteEtablissements());
    etablissements(1);
    EXPECT_TRUE(dm->ExisteEtablissements());
}
