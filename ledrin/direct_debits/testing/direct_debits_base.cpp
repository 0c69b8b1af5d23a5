/*
 * Lays down and empties the rows the direct debits' tests work on, with SQL text filled in by
 * QString::arg. PreparerBase has to run first: it creates the reference rows once per process and
 * clears the movements at each call. The Ajouter functions then insert debtors, pupils, tariffs,
 * due dates and receivables on top, some returning the id that a later insertion needs. Generated
 * ids come from one counter, and account ids are looked up by number through Compte. PagesPdf
 * stands apart: it prints a report to a temporary PDF and reads it back as text.
 */
#include "ledrin/direct_debits/testing/direct_debits_base.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/program_description.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"

using namespace qor;

namespace debits_test {

namespace {

// Sets the current program once, before the first test of the binary runs.
class LedrinProgram : public ::testing::Environment {
  public:
    void SetUp() override { qor::setCurrentProgram(qor::ledrin::Program()); }
};
// The variable exists for its initialiser, which registers the environment before main calls
// RUN_ALL_TESTS. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new LedrinProgram);

// An account number and the function code it is given in FONCTION_COMPTE.
struct CompteBase {
    const char* numero;
    const char* fonction;
};
// Each pair becomes a reference account, a function link and one account per establishment, so a
// number added here exists for both. Compte can find only numbers that have an account row.
const CompteBase kComptes[] = {{"5117", "PRLVT"}, {"4191", "AVPRL"}, {"4664", "REMBP"}, {"5159", "PAIEM"},
                               {"5150", "TRSRV"}, {"4112", "FRSCO"}, {"1851", "LIAIS"}};

// One sequence serves several tables and is not reset between tests, so an id is not handed out
// twice in a process. The first is 910001. PreparerBase's first call uses 14, seven accounts for
// two establishments, so the first debtor after it gets 910015.
long long prochainId() {
    static long long id = 910000;
    return ++id;
}

}  // namespace

// The working date lies inside the 2018 financial year and, by the TRIMESTRES rows below, in the
// second term, which starts on 2018-04-01 and gives way to the third on 2018-09-01.
SessionContext College() {
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.nomenclatureReference = true;
    return s;
}

// Starts from the college's session and replaces the establishment alone; the year, the working
// date and whatever else ForEstablishment set stay as they are for the college.
SessionContext Agence() {
    SessionContext s = College();
    s.etablissementId = QStringLiteral("0750001A");
    return s;
}

// The same number has a different id in the agency and in the college, so both keys are needed.
// PreparerBase must have created the accounts before.
long long Compte(const QString& etablissement, const QString& numero) {
    return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '%1' AND NUMERO = '%2'")
                      .arg(etablissement, numero));
}

void PreparerBase() {
    // Splits the function in two: the reference rows below are written on the first call of the
    // process, while the clearing after the block runs each time.
    static bool fait = false;
    if (!fait) {
        Sql("DELETE FROM CONSTANTES");
        Sql("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, NOMENCLATURE_VERROUILLEE, "
            "ANNEE_EXERCICE, NB_DECIMALES, SEPA) VALUES (1, 'E', 'O', 'N', 2018, 2, 'O')");
        Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')");
        // Referred rows go in first: the account holder, then the deposit accounts that name it as
        // TENEUR_ID 1, then the establishments that name deposit accounts 1 and 2.
        Sql("INSERT IGNORE INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES "
            "(1, 'DRFIP PARIS', '0750100', 'FR7630001007941234567890185')");
        Sql("INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, IBAN, TITULAIRE, ICS, TENEUR_ID, "
            "REMETTANT_BDF, GUICHET_BDF) VALUES "
            "(1, '0750001A', '30001 00794 12345678901 85', 'FR76 3000 1007 9412 3456 7890 185', 'AGENCE COMPTABLE VOLTAIRE', "
            "'FR72ZZZ123456', 1, '123456', '00794'), "
            "(2, '0750002B', '10107001011234567890129', 'FR7610107001011234567890129', 'COLLEGE VOLTAIRE', "
            "'FR19ZZZ654321', 1, '654321', '00101')");
        Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, PATRONYME_ABREGE, VILLE, "
            "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE, PRELEVEMENT, COMPTE_DEPOT_ID, COMPTABLE, TELEPHONE, EMAIL) VALUES "
            "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'LYC AGENCE', 'PARIS', 'O', 'O', 1, 'O', 1, 'M. DURAND', "
            "'0102030405', 'agence@example.fr'), "
            "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'CLG VOLTAIRE', 'PARIS', 'O', 'O', 1, 'O', 2, NULL, NULL, NULL)");
        for (const CompteBase& c : kComptes) {
            // The new id is the highest one plus 1, so 57 leads to 58. When the number already
            // exists, MAX runs over no rows but still returns one, with id 0 + 1 = 1, so the
            // statement counts on IGNORE to drop it.
            Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
                               "SELECT COALESCE(MAX(COMPTE_REFERENCE_ID), 0) + 1, '%1', 'Compte %1' FROM "
                               "COMPTES_REFERENCES_PLAN WHERE NOT EXISTS (SELECT 1 FROM COMPTES_REFERENCES_PLAN WHERE "
                               "NUMERO = '%1')")
                    .arg(QString::fromLatin1(c.numero)));
            Sql(QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT "
                               "COMPTE_REFERENCE_ID, '%2' FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '%1'")
                    .arg(QString::fromLatin1(c.numero), QString::fromLatin1(c.fonction)));
            // Copies the reference account into each establishment's chart. The SELECT reads the
            // row written just above, and would insert nothing if the number were missing there.
            for (const char* e : {"0750001A", "0750002B"})
                Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                                   "LIBELLE) SELECT %1, '%2', COMPTE_REFERENCE_ID, NUMERO, 'Compte %3' FROM "
                                   "COMPTES_REFERENCES_PLAN WHERE NUMERO = '%3'")
                        .arg(prochainId())
                        .arg(QString::fromLatin1(e), QString::fromLatin1(c.numero)));
        }
        // Runs after the accounts' loop because Compte reads what it inserted. %1 occurs twice, so
        // 5117 serves both the direct debits and their rejects.
        for (const char* e : {"0750001A", "0750002B"})
            Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_PRLVT = %1, COMPTE_AVANCE = %2, COMPTE_REMBOURSEMENT = %3, "
                               "COMPTE_PAIEMENT = %4, COMPTE_REJET_PRLVT = %1, COMPTE_ETJUM_ID = %5, PRELEVEMENT_MIN = 0 "
                               "WHERE ETABLISSEMENT_ID = '%6'")
                    .arg(Compte(QString::fromLatin1(e), QStringLiteral("5117")))
                    .arg(Compte(QString::fromLatin1(e), QStringLiteral("4191")))
                    .arg(Compte(QString::fromLatin1(e), QStringLiteral("4664")))
                    .arg(Compte(QString::fromLatin1(e), QStringLiteral("5159")))
                    .arg(Compte(QString::fromLatin1(e), QStringLiteral("1851")))
                    .arg(QString::fromLatin1(e)));
        Sql("INSERT IGNORE INTO QUALITES_ELEVES (QUALITE_ELEVE_ID, LIBELLE_LONG, LIBELLE_COURT) VALUES "
            "('2', 'DEMI-PENSIONNAIRE', 'DP'), ('3', 'INTERNE', 'INT'), ('9', 'ABSENT', 'ABS')");
        // The default category belongs to no establishment. Its DEFAUT 'O' keeps it out of the
        // clearing below, and its id 1 is the one AjouterEleve uses when no category is given.
        Sql("INSERT IGNORE INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, ETABLISSEMENT_ID, DEFAUT, CODE, LIBELLE) VALUES "
            "(1, NULL, 'O', 'D', 'DEFAUT')");
        Sql("DELETE FROM TRIMESTRES");
        Sql("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT, RANG) VALUES (1, '2018-01-01', 1), (2, '2018-04-01', 2), "
            "(3, '2018-09-01', 3)");
        // Set after the last statement: if one of them threw, the next call would go through the
        // block again, which the DELETE and INSERT IGNORE statements allow.
        fait = true;
    }
    // The order goes from dependent rows to those they refer to: pupils before debtors, rejects
    // before direct debits, versions before receivables. Debtors and mandates point at each other,
    // so the debtors' links are set to NULL before the mandates go. The last updates undo settings
    // a test may have changed on the establishments and deposit accounts. A new table belongs
    // before the ones it refers to.
    for (const char* s :
         {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_COMPTABLES", "DELETE FROM TROP_PERCUS",
          "DELETE FROM PAIEMENTS_MANUELS", "DELETE FROM PAIEMENTS", "DELETE FROM BENEFICIAIRES_PAIEMENTS",
          // A reversing line first: the accounts' running totals never go below nothing.
          "DELETE FROM LIGNES_ECRITURES WHERE DEBIT < 0 OR CREDIT < 0", "DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM W_FLAGS",
          "UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL, PRELEVEMENT_DER_ID = NULL, PRELEVEMENT_AVDER_ID = NULL",
          "DELETE FROM REJETS_PRELEVEMENTS", "DELETE FROM PRELEVEMENTS", "DELETE FROM FICHIERS_PRELEVEMENTS", "DELETE FROM MANDATS_SEPA",
          "DELETE FROM ELEVES", "DELETE FROM DEBITEURS", "DELETE FROM TARIFS_PRELEVEMENTS",
          "DELETE FROM ECHEANCES_PRELEVEMENTS", "DELETE FROM VERSIONS_CREANCES", "DELETE FROM CREANCES",
          "DELETE FROM CATEGORIES_REVENUS WHERE DEFAUT <> 'O'", "DELETE FROM W_ELEVES", "DELETE FROM W_RESPONSABLES",
          "UPDATE ETABLISSEMENTS SET PRELEVEMENT_MIN = 0, CATEGORIE_REVENU = 'N', DATE_RECEPT_DEB = NULL",
          "UPDATE COMPTES_DEPOTS SET ICS_UTILISE = NULL, TITULAIRE = IF(COMPTE_DEPOT_ID = 1, 'AGENCE COMPTABLE VOLTAIRE', "
          "'COLLEGE VOLTAIRE')"})
        Sql(QString::fromLatin1(s));
}

long long AjouterDebiteur(const Debiteur& d) {
    const long long id = prochainId();
    // Without a holder of its own the account takes the debtor's name: "MARTIN" and the default
    // first name give "MARTIN Jean". The mandate below uses the same text.
    const QString titulaire = d.titulaire.isEmpty() ? d.nom + QLatin1Char(' ') + d.prenom : d.titulaire;
    // The first arg fills both places of %1, so debtor 910015 gets the number D910015. The eight
    // strings then fill %2 to %9 in one pass. The last two stand unquoted in the SQL and must be
    // written as numbers.
    Sql(QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, ADRESSE_1, CODE_POSTAL, "
                       "VILLE, TITULAIRE_COMPTE, OK_POUR_PRELEVER, DEBUT_PRELEV, AVANCES_EX_ANT, VERSE) VALUES (%1, '%2', "
                       "'D%1', '%3', '%4', '1 rue de Paris', '75001', 'PARIS', '%5', '%6', '%7', %8, %9)")
            .arg(id)
            .arg(d.etablissement, d.nom, d.prenom, titulaire, d.ok, d.debut.toString(Qt::ISODate), d.avancesExAnt,
                 d.verse));
    if (!d.rum.isEmpty()) {
        // Debtor and mandate refer to each other, so it takes three steps: the debtor without a
        // mandate, the mandate with the debtor's id, then the update that makes it the current
        // one. An empty `rum` skips this and leaves the debtor without one.
        const long long m = prochainId();
        // %8 has no quotes in the text because it may be the keyword NULL; a valid date brings its
        // own quotes.
        Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, ETAT, ORIGINE, SIGNATURE, "
                           "RUM, TITULAIRE_COMPTE, IBAN, BIC, DATE_UTILISATION) VALUES (%1, %2, '2017-09-01', 'A', '%3', "
                           "'2017-09-01', '%4', '%5', '%6', '%7', %8)")
                .arg(m)
                .arg(id)
                .arg(d.origine, d.rum, titulaire, d.iban, d.bic,
                     d.utilisation.isValid() ? QLatin1Char('\'') + d.utilisation.toString(Qt::ISODate) + QLatin1Char('\'')
                                             : QStringLiteral("NULL")));
        Sql(QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = %1 WHERE DEBITEUR_ID = %2").arg(m).arg(id));
    }
    return id;
}

void AjouterEleve(long long debiteur, const QString& numero, const QString& qualite, int categorie,
                  const QString& etablissement) {
    // The pupil's number also serves as first name, so it is enough to tell pupils apart.
    // AjouterCreance refers to the pupil by this number, not by ELEVE_ID.
    Sql(QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, DEBITEUR_ID, QUALITE_ELEVE_ID, "
                       "CATEGORIE_REVENU_ID) VALUES (%1, '%2', '%3', 'ELEVE', '%3', %4, '%5', %6)")
            .arg(prochainId())
            .arg(etablissement, numero)
            .arg(debiteur)
            .arg(qualite)
            .arg(categorie));
}

void AjouterTarif(const QString& etablissement, const QString& qualite, int categorie, const QString& montant,
                  const QString& autoFlag) {
    // The amount goes in unquoted, so it needs a dot: "150.5". A flag of "O" marks it as still to
    // enter, and the print then shows "A saisir" instead of the figure.
    Sql(QStringLiteral("INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, "
                       "CATEGORIE_REVENU_ID, MONTANT, AUTO) VALUES (%1, '%2', '%3', %4, %5, '%6')")
            .arg(prochainId())
            .arg(etablissement, qualite)
            .arg(categorie)
            .arg(montant, autoFlag));
}

long long AjouterEcheance(const QString& etablissement, const QDate& reglement, int trimestre) {
    const long long id = prochainId();
    // The term decides three columns together: 0 gives 'AV' with TRIMESTRE and EXERCICE NULL, 2
    // gives 'AJ', 2 and 2018.
    Sql(QStringLiteral("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, "
                       "AVANCE_AJUST, TRIMESTRE, EXERCICE) VALUES (%1, '%2', '%3', '%4', %5, %6)")
            .arg(id)
            .arg(etablissement, reglement.toString(Qt::ISODate), trimestre ? QStringLiteral("AJ") : QStringLiteral("AV"),
                 trimestre ? QString::number(trimestre) : QStringLiteral("NULL"),
                 trimestre ? QStringLiteral("2018") : QStringLiteral("NULL")));
    return id;
}

long long AjouterCreance(const QString& numeroEleve, const QDate& date, const QString& montant, const QString& realise,
                         int trimestre) {
    const long long id = prochainId();
    // The collected amount is kept on the receivable, while the total is on the version inserted
    // next, which needs this id. The establishment is fixed to the college, and so is the account
    // looked up for the version.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, "
                       "ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, MONTANT_REALISE) VALUES (%1, 'C%1', '%2', %3, '1', '%4', "
                       "'0750002B', 'N', 2018, %5)")
            .arg(id)
            .arg(date.toString(Qt::ISODate))
            .arg(trimestre)
            .arg(numeroEleve, realise));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, "
                       "MONTANT_TOTAL, REFERENCE) VALUES (%1, %2, %3, 'N', 'N', %4, 'ELEVE %5')")
            .arg(prochainId())
            .arg(id)
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("4112")))
            .arg(montant, numeroEleve));
    return id;
}

QStringList PagesPdf(report::Report& etat) {
    if (!qApp) {
        // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
        // static. The application is left alive until the process ends, and later calls find it
        // through qApp.
        static int argc = 1;
        static char name[] = "direct_debits_test";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    // The directory and the PDF in it are removed when the function returns, so the text has to be
    // read before that.
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("etat.pdf"));
    etat.printToPdf(pdf);
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns side by side
    // as printed. The program must be found on the PATH.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 60 seconds. A failure is recorded but does not stop the function: with no
    // output, the split gives one empty string, the loop removes it and the caller gets an empty
    // list.
    EXPECT_TRUE(p.waitForFinished(60000));
    // pdftotext ends a page with a form feed, so two pages read "A\fB\f" and split into "A", "B"
    // and "". The loop drops blank entries from the end; a blank page between two others stays, so
    // indexes still match page numbers.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace debits_test
