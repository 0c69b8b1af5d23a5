// The validation run over entries received from a set and decided by hand: taking-charge and payment
// entries per slip, single operations, a re-imputation refused with its dependants, dating, and the
// refusals that leave nothing behind.
#include <gtest/gtest.h>

#include <functional>

#include "db/testing/books_balanced.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmValidationEcritureAuto;

namespace {

void comptes(const QString& ref, const char* nature, const char* liaison, const char* paiement) {
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'OK', REJET = '', "
                       "COMPTE_PRISE_EN_CHARGE_ID = %1, COMPTE_LIAISON_ID = %2, COMPTE_PAIEMENT_ID = %3 "
                       "WHERE REFECRIT = '%4'")
            .arg(nature ? QString::number(Compte(QString::fromLatin1(nature))) : QStringLiteral("NULL"),
                 liaison ? QString::number(Compte(QString::fromLatin1(liaison))) : QStringLiteral("NULL"),
                 paiement ? QString::number(Compte(QString::fromLatin1(paiement))) : QStringLiteral("NULL"), ref));
}

// The draft lines as "entry draft number:line account D|C amount label", in order.
QString brouillard() {
    return Texte(QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(e.NUMERO_BROUILLARD, ':', l.NUMERO_LIGNE, ' ', c.NUMERO, ' ', "
        "IF(l.DEBIT IS NULL, 'C', 'D'), ' ', CAST(COALESCE(l.DEBIT, l.CREDIT) AS DECIMAL(15,2)), ' ', l.REFERENCE) "
        "ORDER BY e.NUMERO_BROUILLARD, l.NUMERO_LIGNE SEPARATOR '|') FROM ECRITURES e JOIN LIGNES_ECRITURES l "
        "ON l.ECRITURE_ID = e.ECRITURE_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID "
        "WHERE e.ETABLISSEMENT_ID = '0750002B' AND e.ORIGINE = 'OR'"));
}

QString etat(const QString& ref) {
    return Texte(QStringLiteral("SELECT CONCAT(ETAT_ECRITURE, '/', REJET, '/', IF(DATE_VALIDATION IS NULL, '-', "
                                "DATE_VALIDATION)) FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                     .arg(ref));
}

class Validation : public ::testing::Test {
  protected:
    void SetUp() override {
        // Negative lines (a re-imputation's reversal) first: no account's total goes below zero meanwhile.
        Sql("DELETE FROM LIGNES_ECRITURES ORDER BY COALESCE(DEBIT, CREDIT)");
        Sql("DELETE FROM ECRITURES");
        Sql("DELETE FROM W_FLAGS");
        PreparerBase();
        for (const char* n : {"60611", "60612", "4011", "4012", "5151", "5152", "5153", "5159", "7061", "7062", "4111"})
            CreerCompte(QString::fromLatin1(n), true);
        for (const char* n : {"5151", "5152", "5153", "5159"}) DonnerFonction(QString::fromLatin1(n), "PMTC");
        DonnerFonction("5159", "PMLPO");
        Jeu jeu;
        const auto md = [](const char* ref, int fanum, const char* nord, const char* montant) {
            return Ecriture("MD", "60611",
                            {{"refecrit", ref}, {"fanum", fanum}, {"bord", "7"}, {"nord", nord}, {"montant", montant}});
        };
        jeu.trecri = {md("M1", 1, "11", "100"), md("M2", 2, "12", "200"), md("M3", 3, "13", "300"),
                      md("M4", 4, "14", "40"),  md("M5", 5, "15", "50"),
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   12        0033"}, {"fanum", 6}, {"nord", "33"}}),
                      Ecriture("MR", "60612", {{"refecrit", "R1"}, {"fanum", 8}, {"fantnum", 1}, {"frncert", "C1"},
                                               {"montant", "500"}}),
                      Ecriture("MR", "60611", {{"refecrit", "R2"}, {"fanum", 9}, {"fantnum", 8}, {"frncert", "C2"}}),
                      Ecriture("RV", "60611", {{"refecrit", "V1"}, {"fanum", 10}, {"fantnum", 8}}),
                      // A revenue re-imputed from the order above, and a reduction of the re-imputed line.
                      Ecriture("RR", "7062", {{"refecrit", "RR1"}, {"fanum", 20}, {"fantnum", 33}, {"frncert", "C3"},
                                              {"montant", "500"}}),
                      Ecriture("AR", "7062", {{"refecrit", "ANNUL     13        0035"}, {"fanum", 21}, {"fantnum", 20},
                                              {"montant", "30"}}),
                      // A revenue of nothing (an order cancelled in the budget program), left undecided.
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   14        0036"}, {"fanum", 22}, {"nord", "36"},
                                              {"montant", "0"}})};
        Recevoir(poste, College(), jeu);
        comptes("M1", "60611", "4011", "5151");
        comptes("M2", "60612", "4011", "5152");
        comptes("M3", "60611", "4012", "5153");
        comptes("M4", "60611", "4012", "5159");  // paid otherwise: no payment entry
        comptes("RECETTE   12        0033", "7061", "4111", nullptr);
        comptes("R1", "60612", "4011", nullptr);
    }
    Poste poste;
};

}  // namespace

// Three mandates on two link accounts give two taking-charge entries, their three payment accounts
// three payment entries; the one paid otherwise none; the undecided mandate of the slip stays waiting.
// The re-imputation larger than its origin's debits is refused "N" with what derives from it.
TEST_F(Validation, SlipsOperationsAndRefusedReimputation) {
    TdmValidationEcritureAuto dm(*poste.dm, College());
    ASSERT_EQ(dm.Executer(), QString());
    EXPECT_EQ(brouillard().toStdString(),
              "1:1 60611 D 100.00 Bord. 7 Mdt. 11|1:2 60612 D 200.00 Bord. 7 Mdt. 12|1:3 4011 C 300.00 Bord. 7|"
              "2:1 60611 D 340.00 Bord. 7|2:2 4012 C 340.00 Bord. 7|"
              "3:1 4011 D 100.00 Bord. 7 Mdt. 11|3:2 5151 C 100.00 Bord. 7 Mdt. 11|"
              "4:1 4011 D 200.00 Bord. 7 Mdt. 12|4:2 5152 C 200.00 Bord. 7 Mdt. 12|"
              "5:1 4012 D 300.00 Bord. 7 Mdt. 13|5:2 5153 C 300.00 Bord. 7 Mdt. 13|"
              "6:1 4111 D 100.00 Bord. 12 Ordre 0033|6:2 7061 C 100.00 Bord. 12 Ordre 0033");
    struct Cas {
        const char* ref;
        const char* etat;
    };
    for (const Cas& c : {Cas{"M1", "OK//2018-06-15"}, Cas{"M4", "OK//2018-06-15"}, Cas{"M5", "//-"},
                         Cas{"R1", "RA/N/2018-06-15"}, Cas{"R2", "RA/N/2018-06-15"}, Cas{"V1", "RA/N/2018-06-15"},
                         Cas{"RECETTE   12        0033", "OK//2018-06-15"}})
        EXPECT_EQ(etat(QString::fromLatin1(c.ref)).toStdString(), c.etat) << c.ref;

    // A later run, the last mandate confirmed: only its lines, the slip is not written twice.
    comptes("M5", "60611", "4012", "5153");
    ASSERT_EQ(dm.Executer(), QString());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ETABLISSEMENT_ID = '0750002B' AND ORIGINE = 'OR'"), 8);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// An entry confirmed by the accountant but deriving from a re-imputation line the run refuses is
// refused with it and never written: the reversal of the re-imputed mandate (examined after its
// certificate), the reduction of the re-imputed revenue (met before its certificate, so it waits for
// it). A certificate that passes lets the reduction be written after it.
TEST_F(Validation, ConfirmedDependantsOfARefusedCertificateAreNotWritten) {
    const std::string sixEcritures =
        "1:1 60611 D 100.00 Bord. 7 Mdt. 11|1:2 60612 D 200.00 Bord. 7 Mdt. 12|1:3 4011 C 300.00 Bord. 7|"
        "2:1 60611 D 340.00 Bord. 7|2:2 4012 C 340.00 Bord. 7|"
        "3:1 4011 D 100.00 Bord. 7 Mdt. 11|3:2 5151 C 100.00 Bord. 7 Mdt. 11|"
        "4:1 4011 D 200.00 Bord. 7 Mdt. 12|4:2 5152 C 200.00 Bord. 7 Mdt. 12|"
        "5:1 4012 D 300.00 Bord. 7 Mdt. 13|5:2 5153 C 300.00 Bord. 7 Mdt. 13|"
        "6:1 4111 D 100.00 Bord. 12 Ordre 0033|6:2 7061 C 100.00 Bord. 12 Ordre 0033";
    const char* const reduction = "ANNUL     13        0035";
    struct Cas {
        const char* nom;
        std::function<void()> decider;
        std::string brouillard;
        std::vector<std::pair<const char*, const char*>> etats;
    };
    const std::vector<Cas> cas = {
        {"reversal of a refused mandate re-imputation",
         [] { comptes("V1", "60611", "4011", nullptr); },
         sixEcritures,
         {{"R1", "RA/N/2018-06-15"}, {"V1", "RA/N/2018-06-15"}}},
        {"reduction of a refused revenue re-imputation",
         [reduction] {
             comptes("RR1", "7062", "4111", nullptr);
             comptes(QString::fromLatin1(reduction), "7062", "4111", nullptr);
         },
         sixEcritures,
         {{"RR1", "RA/N/2018-06-15"}, {reduction, "RA/N/2018-06-15"}, {"RECETTE   12        0033", "OK//2018-06-15"}}},
        {"reduction of an accepted revenue re-imputation",
         [reduction] {
             comptes("RR1", "7062", "4111", nullptr);
             Sql("UPDATE OPERATIONS_BUDGETAIRES SET MONTANT = 60 WHERE REFECRIT = 'RR1'");
             comptes(QString::fromLatin1(reduction), "7062", "4111", nullptr);
         },
         sixEcritures + "|7:1 4111 D 60.00 Certif. reimp. no C3|7:2 7062 C 60.00 Certif. reimp. no C3|"
                        "8:1 4111 D -60.00 Certif. reimp. no C3|8:2 7061 C -60.00 Certif. reimp. no C3|"
                        "9:1 7062 D 30.00 Bord. 13 Ordre 0035|9:2 4111 C 30.00 Bord. 13 Ordre 0035",
         {{"RR1", "OK//2018-06-15"}, {reduction, "OK//2018-06-15"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql("DELETE FROM LIGNES_ECRITURES ORDER BY COALESCE(DEBIT, CREDIT)");
        Sql("DELETE FROM ECRITURES");
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = NULL");
        comptes("R1", "60612", "4011", nullptr);
        // As received: undecided.
        for (const char* ref : {"R2", "V1", "RR1", reduction})
            Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '' WHERE REFECRIT = '%1'")
                    .arg(QString::fromLatin1(ref)));
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET MONTANT = 500 WHERE REFECRIT = 'RR1'");
        c.decider();
        TdmValidationEcritureAuto dm(*poste.dm, College());
        ASSERT_EQ(dm.Executer().toStdString(), "");
        EXPECT_EQ(brouillard().toStdString(), c.brouillard);
        for (const auto& [ref, attendu] : c.etats)
            EXPECT_EQ(etat(QString::fromLatin1(ref)).toStdString(), attendu) << ref;
        qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
    }
}

// A confirmed revenue of zero amount moves no account: the run writes no draft for it (the ledger holds
// no line of nothing), dates it as validated, and writes the other entries as before.
TEST_F(Validation, AConfirmedEntryOfZeroIsDatedWithoutDraft) {
    const long long zero = Entier("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE "
                                  "REFECRIT = 'RECETTE   14        0036'");
    {
        qor::ledrin::budget_exchange::TdmVisuEcritureAttente attente(*poste.dm, College());
        ASSERT_TRUE(attente.ChargerOperation(zero));
        ASSERT_TRUE(attente.modifEcritureAuto(Compte("7061"), Compte("4111"), {}, QStringLiteral("OK"), {}));
    }
    TdmValidationEcritureAuto dm(*poste.dm, College());
    ASSERT_EQ(dm.Executer(), QString());
    EXPECT_EQ(etat("RECETTE   14        0036").toStdString(), "OK//2018-06-15");
    EXPECT_EQ(brouillard().toStdString(),
              "1:1 60611 D 100.00 Bord. 7 Mdt. 11|1:2 60612 D 200.00 Bord. 7 Mdt. 12|1:3 4011 C 300.00 Bord. 7|"
              "2:1 60611 D 340.00 Bord. 7|2:2 4012 C 340.00 Bord. 7|"
              "3:1 4011 D 100.00 Bord. 7 Mdt. 11|3:2 5151 C 100.00 Bord. 7 Mdt. 11|"
              "4:1 4011 D 200.00 Bord. 7 Mdt. 12|4:2 5152 C 200.00 Bord. 7 Mdt. 12|"
              "5:1 4012 D 300.00 Bord. 7 Mdt. 13|5:2 5153 C 300.00 Bord. 7 Mdt. 13|"
              "6:1 4111 D 100.00 Bord. 12 Ordre 0033|6:2 7061 C 100.00 Bord. 12 Ordre 0033");
    // No entry without lines.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES e WHERE e.ORIGINE = 'OR' AND NOT EXISTS (SELECT 1 FROM "
                     "LIGNES_ECRITURES l WHERE l.ECRITURE_ID = e.ECRITURE_ID)"),
              0);
}

// A confirmed mandate without payment account refuses the run, naming its slip: no draft, no date,
// no flag.
TEST_F(Validation, MissingAccountRefusesTheRunAndLeavesNothing) {
    comptes("M5", "60611", "4012", nullptr);
    TdmValidationEcritureAuto dm(*poste.dm, College());
    EXPECT_EQ(dm.Executer().toStdString(), std::string("Validation impossible : le bordereau 7 a une écriture confirmée sans "
                                               "compte de paiement."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'OR'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE DATE_VALIDATION IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}

// The ledger's session validation numbers the drafts the run wrote.
TEST_F(Validation, SessionValidationNumbersTheDrafts) {
    TdmValidationEcritureAuto dm(*poste.dm, College());
    ASSERT_EQ(dm.Executer(), QString());
    qor::ledrin::ledger::TdmAssistValidSession session(*poste.dm, College());
    const auto r = session.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    EXPECT_TRUE(r.succes) << r.messageUtilisateur.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT NUMERO_ECRITURE) FROM ECRITURES WHERE ORIGINE = 'OR' AND "
                     "NUMERO_ECRITURE > 0"),
              6);
}

// A mandate paid on an account of the support establishment: a pair of payment entries balanced
// through the TRSRV accounts, or the run refused naming the slip when the support has none.
TEST_F(Validation, SupportEstablishmentPaymentPair) {
    const auto copie = [](const char* numero, long long id) {
        Sql(QStringLiteral("CREATE TEMPORARY TABLE c AS SELECT * FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' "
                           "AND NUMERO = '%1'").arg(QString::fromLatin1(numero)));
        Sql(QStringLiteral("UPDATE c SET COMPTE_CG_ID = %1, ETABLISSEMENT_ID = '0750001A'").arg(id));
        Sql("INSERT INTO COMPTES_CG SELECT * FROM c");
        Sql("DROP TEMPORARY TABLE c");
    };
    CreerCompte("1851", true);
    DonnerFonction("1851", "TRSRV");
    copie("5151", 900001);
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '' WHERE REFECRIT <> 'M1'");
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PAIEMENT_ID = 900001 WHERE REFECRIT = 'M1'");
    TdmValidationEcritureAuto dm(*poste.dm, College());
    EXPECT_EQ(dm.Executer().toStdString(),
              std::string("Validation impossible : le bordereau 7 demande un compte de fonction TRSRV absent de "
                          "l'établissement 0750001A."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'OR'"), 0);
    copie("1851", 900002);
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_ETJUM_ID = 900002 WHERE ETABLISSEMENT_ID = '0750002B'");
    ASSERT_EQ(dm.Executer(), QString());
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(e.ETABLISSEMENT_ID, ' ', l.NUMERO_LIGNE, ' ', l.COMPTE_CG_ID = "
                    "900001 OR l.COMPTE_CG_ID = 900002, ' ', IF(l.DEBIT IS NULL, 'C', 'D')) ORDER BY e.ECRITURE_ID, "
                    "l.NUMERO_LIGNE SEPARATOR '|') FROM ECRITURES e JOIN LIGNES_ECRITURES l ON l.ECRITURE_ID = "
                    "e.ECRITURE_ID WHERE e.ORIGINE = 'OR'")
                  .toStdString(),
              "0750002B 1 0 D|0750002B 2 0 C|0750002B 1 0 D|0750002B 2 0 C|0750001A 1 1 D|0750001A 2 1 C");
}
