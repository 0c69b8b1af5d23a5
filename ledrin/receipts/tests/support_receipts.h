/*
 * Sets up the state the receipts' tests start from and reads the results back independently of the
 * modules under test. PreparerBase empties and refills the tables, then Creance adds receivables
 * on the fixture's accounts, so it has to be called after it. Realise reads the amount kept on a
 * receivable and Compte adds up its lines; a test compares the two to see that they agree. These
 * helpers share one connection, while each Poste opens its own, so they see a module's work once
 * it is committed.
 */
#pragma once
// What the receipts' tests share: workstations on the test base (each its own connection), an
// agency and a college, a payment account of class 5 the college moves, a liaison account, two
// receivable accounts, and receivables made directly in the base.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/session_context.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"

namespace receipts_test {

struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    Poste() {
        // The silent log is installed before the connection opens, so that opening it writes
        // nothing either.
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
};

inline qor::db::Connection& Connexion() {
    // Opened on the first call and kept until the process ends; every helper below goes through
    // it.
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
inline void Sql(const QString& texte) { Connexion().Execute(texte); }
// Returns the first field of the first row. No row and a null field both give an empty string, so
// a test cannot tell them apart.
inline QString Texte(const QString& texte) {
    qor::db::Query q(&Connexion(), texte);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}
inline long long Entier(const QString& texte) { return Texte(texte).toLongLong(); }

inline const char* const kCollege = "0750002B";
inline const char* const kAgence = "0750001A";

// The year and the working date are fixed, so dates that a module stamps can be compared with
// constants, such as the entry date 2018-06-15 of a saved "pour ordre" receipt.
inline qor::SessionContext College() {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(kCollege),
                                                                  QString::fromLatin1(kAgence), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

// Account ids of the fixture.
constexpr long long kBanque = 991001;     // 5151 of the college, moved, with cheque slips "BANC"
constexpr long long kCaisse = 991002;     // 5311 of the college, moved, no slip
constexpr long long kLiaison = 991003;    // 4632 of the college
constexpr long long kCreances = 991004;   // 41191
constexpr long long kCreances2 = 991005;  // 41192

// Empties the receipts and receivables, then the fixture's establishments and accounts.
inline void PreparerBase() {
    // The agency and the establishments are inserted once per process, and IGNORE keeps rows that
    // already exist. What a test changes on them stays for the next test unless it undoes it.
    static bool fait = false;
    if (!fait) {
        qor::setCurrentProgram(qor::ledrin::Program());
        Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE) VALUES "
                           "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'O', 2), "
                           "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'PARIS', 'O', 'O', 1)"));
        fait = true;
    }
    // Rows go before those they refer to: lines before receipts, versions before receivables,
    // accounts last. Where a condition is given, ids from 991000 up belong to the fixture and
    // lower ones are kept.
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_COMPTABLES",
                          "DELETE FROM RECETTES_REGIES", "DELETE FROM BORDEREAUX_CHEQUES_REGIES",
                          "DELETE FROM AGENCES_BANCAIRES", "DELETE FROM VILLES_BANCAIRES",
                          "DELETE FROM BORDEREAUX_CHEQUES", "DELETE FROM TROP_PERCUS",
                          "DELETE FROM VERSIONS_CREANCES WHERE CREANCE_ID >= 991000",
                          "DELETE FROM CREANCES WHERE CREANCE_ID >= 991000",
                          "DELETE FROM COMPTES_MOUVEMENTES WHERE COMPTE_CG_ID >= 991000",
                          // The authorisations a test left on the accounts that go.
                          "DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE COMPTE_HABILITATION_ID >= 991000 OR "
                          "COMPTE_SUIVI_ID >= 991000",
                          "DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE COMPTE_HABILITATION_ID >= 991000 OR "
                          "COMPTE_SUIVI_ID >= 991000",
                          "DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID >= 991000"})
        Sql(QString::fromLatin1(s));
    // The ids must stay equal to the constants above, which the tests use to name these accounts.
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                       "(991001, '0750002B', '5151', 'Banque', '5'), (991002, '0750002B', '5311', 'Caisse', '5'), "
                       "(991003, '0750002B', '4632', 'Liaison', '4'), (991004, '0750002B', '41191', 'Frais', '4'), "
                       "(991005, '0750002B', '41192', 'Divers', '4')"));
    // The two receivable accounts, 991004 and 991005, are left out: the college does not move
    // them.
    Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, 991001), (2, 991002), (2, 991003)"));
    Sql(QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU) VALUES (1, 991001, 'BANC')"));
}

// A receivable of the college with its current version.
inline void Creance(long long id, const char* numero, int total, int realise = 0, long long compte = kCreances,
                    const char* origine = "2") {
    // The realised amount is written without any line behind it. With realise at 100, Realise
    // gives 100 while Compte gives 0, which stands for a receivable settled elsewhere.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE) "
                       "VALUES (%1, '%2', '%3', '0750002B', %4, 2018)")
            .arg(id)
            .arg(QString::fromLatin1(numero), QString::fromLatin1(origine))
            .arg(realise));
    // The same number replaces every %1, so receivable 991201 gets version 991201 and the
    // reference "REF 991201". This allows one version per receivable.
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, "
                       "REFERENCE, DEBITEUR) VALUES (%1, %1, %2, %3, 'REF %1', 'DUPONT')")
            .arg(id)
            .arg(compte)
            .arg(total));
}

inline long long Realise(long long creance) {
    // The conversion drops any cents, so 40.75 would read as 40; Creance takes whole amounts.
    return static_cast<long long>(Texte(QStringLiteral("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = %1")
                                            .arg(creance))
                                      .toDouble());
}
// What the stored lines count on the receivable.
inline long long Compte(long long creance) {
    return static_cast<long long>(
        Texte(QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_ENCAISSEMENTS WHERE CREANCE_ID = %1").arg(creance))
            .toDouble());
}

}  // namespace receipts_test
