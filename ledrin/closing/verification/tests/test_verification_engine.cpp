// The verification engine against the test base: which controls are offered and which may be chosen
// for each kind of establishment, the budget-exchange tests one at a time, the root exceptions, the
// account-movement query's filters, and a run that writes nothing and leaves no transaction open.
#include <gtest/gtest.h>

#include "ledrin/closing/verification/tests/support_verification.h"
#include "platform/db/statement.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

// The fixture gives each test its own Poste and a call to Preparer(). The tests then build a
// TdmAssistVerifPerio on poste.dm, with a Session() that sets the establishment, the structure
// type and the nomenclature.
class Moteur : public ::testing::Test {
  protected:
    void SetUp() override { Preparer(); }
    Poste poste;
};

// Condenses the catalogue into one comparable string: a control that is not available is left out,
// and one that is available but not selectable gets a "-". "9 10- 11" thus means that 10 is shown
// but may not be chosen.
QString Offerts(TdmAssistVerifPerio& dm) {
    QStringList l;
    for (const TLignes& c : dm.InitialiserControles())
        if (c.disponible) l << QString::number(c.numero) + (c.selectionnable ? QString() : QStringLiteral("-"));
    return l.join(QLatin1Char(' '));
}

TEST_F(Moteur, CatalogueInOrderWithTitlesAndVerdictTexts) {
    TdmAssistVerifPerio dm(*poste.dm, Session());
    const std::vector<TLignes> l = dm.InitialiserControles();
    ASSERT_EQ(l.size(), 19u);
    // Numbers run from 1 without gaps, so control n sits at index n − 1. The initial selection
    // follows from whether the control may be chosen.
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].numero, static_cast<int>(i + 1));
        EXPECT_EQ(l[i].numeroEtat, l[i].numero);
        EXPECT_EQ(l[i].selection, l[i].selectionnable ? "Oui" : "Non");
    }
    EXPECT_EQ(l[9 - 1].titre, "Trésorerie");
    EXPECT_EQ(l[18].titre, "Contrôle des ordres de paiements");
    EXPECT_EQ(LibelleVerdict(0), "OK");
    EXPECT_EQ(LibelleVerdict(1), "A Vérifier");
    EXPECT_EQ(LibelleVerdict(2), "Anomalie");
    // A verdict outside 0 to 2 gets a placeholder text.
    EXPECT_EQ(LibelleVerdict(7), "??");
    // Numbers just outside 1 to 19 are tolerated: running them returns 0 and they are not
    // selectable. A verdict of 0 therefore does not prove that a control was run.
    EXPECT_EQ(dm.ExecuterControle(0), 0);
    EXPECT_EQ(dm.ExecuterControle(20), 0);
    EXPECT_FALSE(dm.EstSelectionnable(0));
    EXPECT_FALSE(dm.EstSelectionnable(20));
}

// Offered and selectable by structure type, annex group and nomenclature ("-" after a number: offered
// but not selectable).
TEST_F(Moteur, OfferedAndSelectableByEstablishment) {
    struct Cas {
        const char* nom;
        const char* etab;
        int type;
        bool nomenclature;
        const char* sacd;  // SQL of the SACD_SANS_PJ rows, or null
        const char* attendu;
    };
    // Control 9 is missing for types 3 and 0, and control 10 appears for a head with a link and
    // for types 3 and 0. A link whose two accounts are null makes 10 unselectable, but a type 3
    // annex with no link at all keeps it selectable. Without the nomenclature 8, 16, 17 and 18
    // disappear; 10 is absent there because the establishment heads no annex.
    const Cas cas[] = {
        {"type 1 without annex", kCollege, 1, true, nullptr,
         "1 2 3 4 5 6 7 8 9 11 12 13 14 15 16 17 18 19"},
        {"type 1 heading annexes", kCollege, 1, true, "('0750003S', '0750002B', 990001, NULL)",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
        {"type 2 heading annexes, a link with both accounts null", kTete, 2, true,
         "('0750003S', '0750001A', NULL, NULL)", "1 2 3 4 5 6 7 8 9 10- 11 12 13 14 15 16 17 18 19"},
        {"type 3 annex", kAnnexe, 3, true, "('0750003S', '0750001A', NULL, 990002)",
         "1 2 3 4 5 6 7 8 10 11 12 13 14 15 16 17 18 19"},
        {"type 3 annex whose link has both accounts null", kAnnexe, 3, true, "('0750003S', '0750001A', NULL, NULL)",
         "1 2 3 4 5 6 7 8 10- 11 12 13 14 15 16 17 18 19"},
        {"type 3 annex without any link", kAnnexe, 3, true, nullptr, "1 2 3 4 5 6 7 8 10 11 12 13 14 15 16 17 18 19"},
        {"without the reference nomenclature", kCollege, 1, false, nullptr, "1 2 3 4 5 6 7 9 11 12 13 14 15 19"},
        {"structure type unknown", kCollege, 0, true, nullptr, "1 2 3 4 5 6 7 8 10- 11 12 13 14 15 16 17 18 19"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Emptying this one table is enough between cases, as it is the only one the cases write
        // to; a link left over would change whether control 10 is offered.
        Sql(QStringLiteral("DELETE FROM SACD_SANS_PJ"));
        if (c.sacd)
            Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_LIAISON_ID, COMPTE_CG_ID) "
                               "VALUES ") +
                QString::fromLatin1(c.sacd));
        TdmAssistVerifPerio dm(*poste.dm, Session(c.etab, c.type, c.nomenclature));
        EXPECT_EQ(Offerts(dm), QString::fromLatin1(c.attendu));
    }
}

// Each budget-exchange test failing alone makes controls 5, 6, 12 to 15 unselectable; (a) to (d) only
// count when the budget lives in the budget program's tables.
TEST_F(Moteur, EachBudgetExchangeTestFailingAlone) {
    struct Cas {
        const char* nom;
        const char* sql;
        bool comptaBud;  // COMPTA_BUD "O"
        bool aJour;
    };
    // Cases with false in the third column set COMPTA_BUD to 'N'. Under it a slip of test (a) no
    // longer matters, while an unvalidated operation of test (e) still fails. Several cases come
    // in pairs, one row that fails and a near twin that passes, so that the condition itself is
    // pinned down and not the mere presence of a row.
    const Cas cas[] = {
        {"nothing sent nor received: two empty maxima are equal", nullptr, true, true},
        {"(a) a mandate slip not transferred",
         "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0750002B', 1, 'MD')", true,
         false},
        {"(a) a slip of another origin does not count",
         "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0750002B', 1, 'OR')", true,
         true},
        {"(a) ignored when the budget is not in the base",
         "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0750002B', 1, 'RC')", false,
         true},
        {"(b) a re-imputation certificate not transferred",
         "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, "
         "'0750002B', 1)",
         true, false},
        {"(c) a rejection set sent but not received back",
         "INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (1, '0750002B', 'RJ', 3)",
         true, false},
        {"(d) an entries set sent but not received",
         "INSERT INTO TRANSFERTS_ECRITURES (TRANSFERT_ECRITURE_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0750002B', 2)",
         true, false},
        {"(e) a budget operation not validated",
         "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT) VALUES (1, '0750002B', 10)", false,
         false},
        {"(e) another establishment's operation does not count",
         "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT) VALUES (1, '0750001A', 10)", false,
         true},
        {"(f) a rejection not sent back",
         "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, DATE_VALIDATION, REJET) VALUES "
         "(1, '0750002B', 10, '2018-03-01', 'O')",
         true, false},
        {"(f) a rejection sent back",
         "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, DATE_VALIDATION, REJET, "
         "TRANSFERT_CG_ID) VALUES (1, '0750002B', 10, '2018-03-01', 'O', 4)",
         true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case must start without the rows of the one before, otherwise a failure could come
        // from an earlier insert and not from the test named in the case.
        Preparer();
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = '%1' WHERE ETABLISSEMENT_ID = '0750002B'")
                .arg(c.comptaBud ? 'O' : 'N'));
        if (c.sql) Sql(QString::fromLatin1(c.sql));
        TdmAssistVerifPerio dm(*poste.dm, Session());
        EXPECT_EQ(dm.EchangesBudgetairesAJour(), c.aJour);
        // Comparing the whole list also checks that no control other than these six is affected.
        // Control 10 is missing from both lists because this establishment heads no annex.
        EXPECT_EQ(Offerts(dm), c.aJour ? QStringLiteral("1 2 3 4 5 6 7 8 9 11 12 13 14 15 16 17 18 19")
                                       : QStringLiteral("1 2 3 4 5- 6- 7 8 9 11 12- 13- 14- 15- 16 17 18 19"));
    }
    // The set received with the number sent: (d) passes again.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    // There is no Preparer() call before this, so the rows of the last case are still present.
    // They pass all the tests; a failing case placed last would make the final expectation fail.
    // Set 12 alone would fail as in case (d), until the reception with number 12 is added.
    Sql(QStringLiteral("INSERT INTO TRANSFERTS_ECRITURES (TRANSFERT_ECRITURE_ID, ETABLISSEMENT_ID, NUMERO) VALUES (2, "
                       "'0750002B', 12)"));
    Sql(QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (1, '0750002B', "
                       "'OB', 12)"));
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_TRUE(dm.EchangesBudgetairesAJour());
}

TEST_F(Moteur, RootExceptions) {
    // Root 4 has two exceptions of different lengths, which shows that both take part in the
    // match, while root 6 has a null second one, which does not stop 60311 from matching 6031.
    Sql(QStringLiteral("INSERT INTO RACINES (RACINE_ID, RACINE, RACINE_EXCEPTION_1, RACINE_EXCEPTION_2) VALUES "
                       "(980001, '4', '4012', '40123456'), (980002, '5', '', NULL), (980003, '6', '6031', NULL)"));
    // The exceptions are looked up by authorisation code. 60311 is therefore exempt under SNCRD,
    // which holds root 6, and not under SNDEB, which holds roots 4 and 5.
    Sql(QStringLiteral("INSERT INTO AUTORISE_RACINE (RACINE_ID, AUTORISATION_ID) VALUES (980001, 'SNDEB'), "
                       "(980002, 'SNDEB'), (980003, 'SNCRD')"));
    TdmAssistVerifPerio dm(*poste.dm, Session());
    struct Cas {
        const char* code;
        const char* numero;
        bool exempte;
    } cas[] = {
        {"SNDEB", "40123456", true},   // both exceptions fit: the first matches
        {"SNDEB", "4012", false},      // the second exception is longer than the number: no match at all
        {"SNDEB", "40129", false},     // idem
        {"SNDEB", "4011", false},
        {"SNCRD", "60311", true},
        {"SNCRD", "603", false},
        {"SNDEB", "60311", false},     // another code's roots
    };
    for (const Cas& c : cas)
        EXPECT_EQ(dm.EstRacineException(QString::fromLatin1(c.code), QString::fromLatin1(c.numero)), c.exempte)
            << c.code << " " << c.numero;
}

TEST_F(Moteur, AccountMovementQueryFiltersAndDifference) {
    // VIRCO and TRESO are set on the reference account only. The filters by function and by
    // authorisation, like CompteAutorise further down, must reach 5151 through this link.
    const long long r512 = Reference(QStringLiteral("5151"), {QStringLiteral("VIRCO")}, {QStringLiteral("TRESO")});
    const long long a = Compte(QStringLiteral("5151"), r512), b = Compte(QStringLiteral("6011"), 0),
                    c = Compte(QStringLiteral("7011"), 0);
    Compte(QStringLiteral("6012"), 0);  // no line: no row
    // After the four entries of this establishment 5151 has 100 in debit and 40 + 5 + 1 = 46 in
    // credit, 6011 has 46 in debit and 7011 has 100 in credit. The expected totals below all
    // follow from these figures, so a changed amount here alters several of them.
    Ecriture(kCollege, "BE", {{a, "100", ""}, {c, "", "100"}});
    Ecriture(kCollege, "OC", {{b, "40", ""}, {a, "", "40"}});
    Ecriture(kCollege, "CF", {{b, "5", ""}, {a, "", "5"}});
    Ecriture(kCollege, nullptr, {{b, "1", ""}, {a, "", "1"}});
    // The same number in another establishment: if the query did not filter by establishment, the
    // debit of the accounts in 6 would be 1046 and not 46.
    Ecriture(kTete, "OC", {{Compte(QStringLiteral("6011"), 0, kTete), "1000", ""}});
    TdmAssistVerifPerio dm(*poste.dm, Session());
    // Returns "debit/credit" with two decimals, so that both totals are checked at once.
    const auto tot = [&](Selection s, const char* v, Origine o) {
        const auto t = dm.TotauxMouvements(s, QString::fromLatin1(v), o);
        return (t.first.toString(2) + QLatin1Char('/') + t.second.toString(2)).toStdString();
    };
    EXPECT_EQ(tot(Selection::Prefixe, "6", Origine::Toutes), "46.00/0.00");
    EXPECT_EQ(tot(Selection::Prefixe, "6", Origine::Exercice), "46.00/0.00");  // no origin counts as the exercise's
    // Leaves out the 5 of the "CF" entry: 46 − 5 = 41. The line without origin stays in.
    EXPECT_EQ(tot(Selection::Prefixe, "6", Origine::ExerciceHorsCF), "41.00/0.00");
    // Only the opening entry remains, 100 in debit on 5151 and 100 in credit on 7011.
    EXPECT_EQ(tot(Selection::HorsPrefixe, "6", Origine::BilanEntree), "100.00/100.00");
    EXPECT_EQ(tot(Selection::Fonction, "TRESO", Origine::Toutes), "100.00/46.00");
    // The opening debit of 100 is not part of the exercise, so only the credits 40 + 5 + 1 are
    // left.
    EXPECT_EQ(tot(Selection::Autorisation, "VIRCO", Origine::Exercice), "0.00/46.00");
    // Here the value is the account's id written as text, not its number. The temporary byte array
    // lives until the end of the whole expression, so the pointer stays valid during the call.
    EXPECT_EQ(tot(Selection::Compte, QString::number(c).toLatin1().constData(), Origine::Toutes), "0.00/100.00");
    // The three accounts together: 100 + 46 in debit and 46 + 100 in credit.
    EXPECT_EQ(tot(Selection::Prefixe, "", Origine::Toutes), "146.00/146.00");
    const auto rows = dm.MouvementsComptes(Selection::Prefixe, QString());
    // Rows come in order of account number, and an account without a reference is still returned,
    // with referenceId 0.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].numero, "5151");
    EXPECT_EQ(rows[0].numeroRef, "5151");
    EXPECT_EQ(rows[0].referenceId, r512);
    EXPECT_EQ(rows[1].numero, "6011");
    EXPECT_EQ(rows[1].referenceId, 0);
    Currency d, k;
    // 100 in debit less 46 in credit gives 54 seen from the debit side; the debit total is also
    // handed back through d.
    EXPECT_EQ(dm.SoldeComptesParNumero(QStringLiteral("5151"), QLatin1Char('D'), false, &d, &k), M("54"));
    EXPECT_EQ(d, M("100"));
    EXPECT_EQ(dm.SoldeComptesParNumero(QStringLiteral("7"), QLatin1Char('C'), true), M("100"));
    EXPECT_EQ(dm.SoldeComptesParNumero(QStringLiteral("601"), QLatin1Char('C'), false), Currency());
    // The first argument chooses the direction of the difference: 0 gives none, 1 gives 10 − 4 = 6
    // and 2 gives 4 − 10 = -6. The sign is kept, so a negative result must be expected.
    EXPECT_EQ(TdmAssistVerifPerio::Ecart(0, M("10"), M("4")), Currency());
    EXPECT_EQ(TdmAssistVerifPerio::Ecart(1, M("10"), M("4")), M("6"));
    EXPECT_EQ(TdmAssistVerifPerio::Ecart(2, M("10"), M("4")), M("-6"));
    EXPECT_TRUE(dm.CompteAutorise(a, QStringLiteral("VIRCO")));
    EXPECT_FALSE(dm.CompteAutorise(b, QStringLiteral("VIRCO")));
}

}  // namespace
