/*
 * Puts the shared test database into a known state and adds budget documents and suppliers to it,
 * all through SQL text handed to Sql. PreparerBase writes the lasting rows on its first call, then
 * on each call empties payments, documents and entries and rebuilds the accounts. AjouterMandat
 * and AjouterReconstitution look those accounts up through Compte, so PreparerBase has to run
 * before them. College gives the session that fits these rows, and an environment registered at
 * load time selects the program before the tests run.
 */
#include "support_payments.h"

#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/program_description.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"

using namespace qor;

namespace payments_test {

namespace {

class LedrinProgram : public ::testing::Environment {
  public:
    void SetUp() override { qor::setCurrentProgram(qor::ledrin::Program()); }
};
// Runs during static initialisation, so the environment is registered before the test runner
// starts. Googletest takes ownership of the object; it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new LedrinProgram);

const char* const kEtablissements[] = {"0750001A", "0750002B", "0750003C"};
const char* const kComptes[] = {"4011", "5151", "5159", "5150", "5431"};

}  // namespace

// The year and the nomenclature flag agree with the CONSTANTES row written by PreparerBase, and
// the working date falls after the 2018-06-10 validation date given to the documents. Change them
// together.
SessionContext College() {
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.nomenclatureReference = true;
    return s;
}

long long Compte(const QString& etablissement, const QString& numero) {
    return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '%1' AND NUMERO = '%2'")
                      .arg(etablissement, numero));
}

void PreparerBase() {
    // Lives as long as the process, so the rows under it are written once. A test that alters one
    // of them, such as COMPTA_GENE of an establishment, has to restore it, because later calls do
    // not.
    static bool fait = false;
    if (!fait) {
        Sql("DELETE FROM CONSTANTES");
        Sql("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, NOMENCLATURE_VERROUILLEE, "
            "ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 'O', 'N', 2018, 2)");
        Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')");
        Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_GENE, "
            "COMPTA_BUD, TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'O', 2), "
            "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'PARIS', 'O', 'O', 2), "
            "('0750003C', 3, '0750001A', 'ANNEXE VOLTAIRE', 'PARIS', 'O', 'O', 3)");
        Sql("INSERT IGNORE INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750003C', '0750002B')");
        for (const char* n : kComptes)
            Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
                               "SELECT COALESCE(MAX(COMPTE_REFERENCE_ID), 0) + 1, '%1', 'Compte %1' FROM "
                               "COMPTES_REFERENCES_PLAN")
                    .arg(QString::fromLatin1(n)));
        fait = true;
    }
    // Rows that point to others go first: lines and the rows of each origin before PAIEMENTS,
    // recipients before beneficiaries, and the account links are set to null before COMPTES_CG is
    // emptied. Functions are removed for the five test numbers alone; the rest of the plan keeps
    // its own.
    for (const char* s :
         {"UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_ID = NULL", "DELETE FROM LIGNES_PAIEMENTS",
          "DELETE FROM PAIEMENTS_ORDO", "DELETE FROM PAIEMENTS_MANUELS", "DELETE FROM PAIEMENTS_EXTERNES",
          "DELETE FROM OPERATIONS_BUDGETAIRES", "DELETE FROM PAIEMENTS", "DELETE FROM REGLEMENTS",
          "DELETE FROM DESTINATAIRES_PAIEMENTS", "DELETE FROM BENEFICIAIRES_PAIEMENTS",
          "DELETE FROM FOURNISSEURS_RECEPTIONNES", "DELETE FROM TIERS_RECEPTIONNES", "DELETE FROM LIGNES_ECRITURES",
          "DELETE FROM ECRITURES", "DELETE FROM W_FLAGS", "DELETE FROM COMPTES_MOUVEMENTES",
          "UPDATE ETABLISSEMENTS SET COMPTE_SACD = NULL", "UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL",
          "DELETE FROM COMPTES_CG",
          "DELETE f FROM FONCTION_COMPTE f JOIN COMPTES_REFERENCES_PLAN r ON r.COMPTE_REFERENCE_ID = "
          "f.COMPTE_REFERENCE_ID WHERE r.NUMERO IN ('4011', '5151', '5159', '5150', '5431')",
          "DELETE a FROM AUTORISE_COMPTE a JOIN COMPTES_REFERENCES_PLAN r ON r.COMPTE_REFERENCE_ID = "
          "a.COMPTE_REFERENCE_ID WHERE r.NUMERO IN ('4011', '5151', '5159', '5150', '5431')"})
        Sql(QString::fromLatin1(s));
    // Ids follow the order of the two arrays: 0750001A gets 700001 to 700005, 0750002B 700006 to
    // 700010, so its 5150 is 700009. Reordering an array renumbers the accounts.
    long long id = 700000;
    for (const char* e : kEtablissements) {
        for (const char* n : kComptes)
            Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                               "LIBELLE) SELECT %1, '%2', COMPTE_REFERENCE_ID, NUMERO, 'Compte %3' FROM "
                               "COMPTES_REFERENCES_PLAN WHERE NUMERO = '%3'")
                    .arg(++id)
                    .arg(QString::fromLatin1(e), QString::fromLatin1(n)));
    }
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, F FROM "
        "COMPTES_REFERENCES_PLAN JOIN (SELECT '5151' AS N, 'PMTD' AS F UNION ALL SELECT '5159', 'VIRFD' UNION ALL "
        "SELECT '5150', 'PMECR' UNION ALL SELECT '5150', 'TRSRV') t ON t.N = NUMERO");
    Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1)")
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5150"))));
}

// The id also builds the texts: id 12 with an empty refecrit gives 'MDT 12' and 'FACT 12'. The
// amount and fghfac are pasted unquoted, so they must be valid SQL numbers. Qt reads %10 as
// placeholder ten, not as %1 followed by a zero.
void AjouterMandat(const Mandat& m) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, FGNUM, "
                       "FGRSOC, FGRIB, FGDOMI, ECRCOD, TRREF, FGHFAC, FTRSOC, FTRIB, FTDOMI, BORD, NORD, DATE_VALIDATION, "
                       "ETAT_ECRITURE, COMPTE_LIAISON_ID, COMPTE_PAIEMENT_ID, PAIEMENT_A_DIFFERER) VALUES (%1, '%2', %3, "
                       "'%4', '%5', '%6', '30004000010000000000112', 'BNP PARIS', 'MD', 'FACT %1', %7, '%8', "
                       "'10107001010000000000144', 'SG LYON', '7', '%1', '2018-06-10', 'OK', %9, %10, 'N')")
            .arg(m.id)
            .arg(m.etablissement, m.montant, m.refecrit.isEmpty() ? QStringLiteral("MDT %1").arg(m.id) : m.refecrit,
                 m.fgnum, m.fgrsoc, m.fghfac, m.ftrsoc)
            .arg(Compte(m.etablissement, QStringLiteral("4011")))
            .arg(Compte(m.etablissement, m.paiement)));
}

// Both accounts are taken from 0750002B whatever etsnum says, and the liaison account is 5431 here
// instead of the 4011 of a mandate.
void AjouterReconstitution(long long id, const QString& etsnum, const QString& bord, const QString& montant) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, FGNUM, "
                       "FGRSOC, FGRIB, FGDOMI, ECRCOD, RECONSTITUTION_AVANCE, BORD, C543, DATE_VALIDATION, ETAT_ECRITURE, "
                       "COMPTE_LIAISON_ID, COMPTE_PAIEMENT_ID, PAIEMENT_A_DIFFERER) VALUES (%1, '%2', %3, 'RG %1', "
                       "'R00001', 'REGISSEUR AVANCES', '30004000010000000000555', 'TRESOR', 'RG', 'O', '%4', '5431', "
                       "'2018-06-10', 'OK', %5, %6, 'N')")
            .arg(id)
            .arg(etsnum, montant, bord)
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5431")))
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5151"))));
}

void AjouterFournisseur(const QString& etsnum, const QString& fgnum, const QString& fgrsoc, const QString& rib,
                        const QString& iban) {
    // A null iban is written as SQL NULL, while an empty but non-null one is written as an empty
    // text. The id is the highest one plus one, hence 1 after PreparerBase has emptied the table.
    Sql(QStringLiteral("INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, FGRSOC, FGADR1, "
                       "FGCDP, FGVIL, FGDOMI, FGRIB, SEPA, IBAN, BIC, MODPAI) VALUES (%1, '%2', '%3', '%4', '1 RUE HAUTE', "
                       "'75001', 'PARIS', 'BNP PARIS', '%5', 'N', %6, NULL, 1)")
            .arg(Entier("SELECT COALESCE(MAX(FOURNISSEUR_RECEPTIONNE_ID), 0) + 1 FROM FOURNISSEURS_RECEPTIONNES"))
            .arg(etsnum, fgnum, fgrsoc, rib, iban.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(iban)));
}

// The payee carries the same ETSNUM and FGNUM as its supplier, so pass the values given to
// AjouterFournisseur.
void AjouterTiers(const QString& etsnum, const QString& fgnum, const QString& ftrsoc, const QString& rib) {
    Sql(QStringLiteral("INSERT INTO TIERS_RECEPTIONNES (TIERS_RECEPTIONNE_ID, ETSNUM, FGNUM, FTRSOC, FTRIB, FTDOMI, "
                       "FTVIL, SEPA, MODPAI) VALUES (%1, '%2', '%3', '%4', '%5', 'SG LYON', 'LYON', 'N', 1)")
            .arg(Entier("SELECT COALESCE(MAX(TIERS_RECEPTIONNE_ID), 0) + 1 FROM TIERS_RECEPTIONNES"))
            .arg(etsnum, fgnum, ftrsoc, rib));
}

}  // namespace payments_test
