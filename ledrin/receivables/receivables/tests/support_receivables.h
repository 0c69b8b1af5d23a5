/*
 * Brings the test base to a known state before each test and hands back the ids of the accounts it
 * created. PreparerBase works in two stages: the establishments, constants and quarters are laid
 * down once per process, while receivables, receipts and test accounts are wiped on each call and
 * the accounts built again. Ids from 990000 up are set aside for tests, so accounts a test adds
 * itself are removed by the next call. Tests can therefore expect literal numbers, such as entry
 * number 1 for the first receivable.
 */
#pragma once
// What the receivables' tests share: workstations on the test base (each its own connection, its log
// captured), the college of an agency with its receipt letter, and a few accounts whose reference
// carries the authorisations and functions the receivables look for.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/session_context.h"
#include "ledrin/shell/ledrin_program.h"
#include "ledrin/testing/ledrin_test_base.h"
#include "platform/db/query.h"

namespace receivables_test {

using ledrin_test::LigneLog;
using ledrin_test::Poste;
using ledrin_test::Sql;
using ledrin_test::Entier;
using ledrin_test::Texte;
inline qor::db::Connection& Connexion() { return ledrin_test::ConnexionTests(); }

inline const char* const kCollege = "0750002B";
inline const char* const kAgence = "0750001A";

// The tests' literals hang on these values: year 2018 gives numbers starting with "18", and 15
// June 2018 falls in quarter 3, the one starting on 1 April.
inline qor::SessionContext College() {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(kCollege),
                                                                  QString::fromLatin1(kAgence), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

// Account ids of the fixture.
struct Comptes {
    long long frais = 0;        // 41191 school fees (FRSCO), receivables allowed (CREAG, CREET)
    long long divers = 0;       // 41192 other receivables (CREAG, CREET)
    long long contentieux = 0;  // 41193 litigation (CRCON, CREAG)
    long long agenceSeule = 0;  // 41194 allowed only at the agency (CREAG)
    long long agence = 0;       // 41191 of the agency
    long long srh = 0;          // 41191 of the catering annex
};

// Establishments, quarters, accounts; no receivable, reception or overpayment left.
inline Comptes PreparerBase() {
    // Holds for the whole process, so the rows laid down in this block are not restored between
    // tests. A test that changes one of them has to put it back itself.
    static bool fait = false;
    if (!fait) {
        qor::setCurrentProgram(qor::ledrin::Program());
        Sql(QStringLiteral("DELETE FROM CONSTANTES"));
        Sql(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, "
                           "NOMENCLATURE_VERROUILLEE, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 'O', 'N', 2018, 2)"));
        Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
        // The college's letter is stored as "B " with a trailing blank on purpose: the numbering
        // test expects it trimmed, as in "18CB...". IGNORE keeps rows already in the base, with
        // whatever values they have.
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE, LETTRE_ENCAISSEMENTS, ENCAISSEMENTS) VALUES "
                           "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'O', 2, 'A', 'O'), "
                           "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'PARIS', 'O', 'O', 1, 'B ', 'O'), "
                           "('0750003S', 3, '0750001A', 'SRH VOLTAIRE', 'PARIS', 'O', 'O', 3, 'S', 'O')"));
        // A separate update, so that the type is also set on an annex row that was already there
        // and that INSERT IGNORE skipped.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TYPE_SRH = 'O' WHERE ETABLISSEMENT_ID = '0750003S'"));
        Sql(QStringLiteral("INSERT IGNORE INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0750003S', '0750001A')"));
        // Replaced outright rather than completed, because a leftover quarter could change the one
        // found for a date.
        Sql(QStringLiteral("DELETE FROM TRIMESTRES"));
        Sql(QStringLiteral("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT) VALUES (1, '2017-09-01'), (2, '2018-01-01'), "
                           "(3, '2018-04-01')"));
        // Set last, so an exception on the way leaves the block to be run again by the next test.
        fait = true;
    }
    // The order matters: lines and versions go before the receivables they point at, and links to
    // accounts are cut before the accounts go. Receivables and receipts are emptied whole, whereas
    // accounts are deleted only from 990000 up, so the base's own chart of accounts stays.
    for (const char* s : {"DELETE FROM EDITIONS_CONTENTIEUX", "DELETE FROM LIGNES_ENCAISSEMENTS",
                          "DELETE FROM TROP_PERCUS", "DELETE FROM TRANSFERTS_TP", "DELETE FROM VERSIONS_CREANCES",
                          "DELETE FROM CREANCES", "DELETE FROM ORDRES_RECOUVREMENT",
                          "DELETE FROM BORDEREAUX WHERE ORIGINE = 'OR'", "DELETE FROM MEMOIRES_RECEPTIONNES",
                          "DELETE FROM RECETTES_EXT_RECEPTIONNEES", "DELETE FROM OPERATIONS_BUDGETAIRES",
                          "DELETE FROM RECEPTIONS", "DELETE FROM TRANSFERTS_CG",
                          "DELETE FROM COMPTES_MOUVEMENTES", "UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = NULL, "
                          "COMPTE_DIVERSES_DEP = NULL", "UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL",
                          // The slips, authorisations and parameters a test left on the accounts that go.
                          "DELETE FROM BORDEREAUX_CHEQUES WHERE COMPTE_CG_ID >= 990000",
                          "UPDATE ETABLISSEMENTS SET COMPTE_TP_ID = NULL WHERE COMPTE_TP_ID >= 990000",
                          "UPDATE SACD_SUPPORTS SET COMPTE_SACD_ID = NULL WHERE COMPTE_SACD_ID >= 990000",
                          "DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE COMPTE_HABILITATION_ID >= 990000 OR "
                          "COMPTE_SUIVI_ID >= 990000",
                          "DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE COMPTE_HABILITATION_ID >= 990000 OR "
                          "COMPTE_SUIVI_ID >= 990000",
                          "DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID >= 990000",
                          "DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID >= 990000",
                          "DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID >= 990000",
                          "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 990000"})
        Sql(QString::fromLatin1(s));
    struct Ref {
        long long id;
        const char* numero;
        std::vector<const char*> autorisations, fonctions;
    };
    // These ids are those of the reference accounts. Authorisations and functions hang on them,
    // not on the establishment's own account, so accounts sharing a reference share its rights.
    const Ref refs[] = {{990001, "41191", {"CREAG", "CREET"}, {"FRSCO"}},
                        {990002, "41192", {"CREAG", "CREET"}, {}},
                        {990003, "41193", {"CREAG"}, {"CRCON"}},
                        {990004, "41194", {"CREAG"}, {}}};
    for (const Ref& r : refs) {
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (%1, '%2')")
                .arg(r.id)
                .arg(QString::fromLatin1(r.numero)));
        for (const char* a : r.autorisations)
            Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (%1, '%2')")
                    .arg(r.id)
                    .arg(QString::fromLatin1(a)));
        for (const char* f : r.fonctions)
            Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')")
                    .arg(r.id)
                    .arg(QString::fromLatin1(f)));
    }
    struct Def {
        long long id, reference;
        const char* numero;
        const char* etab;
    };
    // Account id and reference id are distinct: 990001, 990011 and 990021 all rest on reference
    // 990001, so "41191" is a school fees account at the college, the agency and the annex alike.
    const Def defs[] = {{990001, 990001, "41191", kCollege}, {990002, 990002, "41192", kCollege},
                        {990003, 990003, "41193", kCollege}, {990004, 990004, "41194", kCollege},
                        {990011, 990001, "41191", kAgence},  {990021, 990001, "41191", "0750003S"}};
    // QString::arg fills the lowest marker left, so the calls have to follow the marker order: id,
    // then establishment and number, then reference. %3 occurs twice and both are filled, giving
    // 'Compte 41191'.
    for (const Def& d : defs)
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) "
                           "VALUES (%1, '%2', '%3', 'Compte %3', %4)")
                .arg(d.id)
                .arg(QString::fromLatin1(d.etab), QString::fromLatin1(d.numero))
                .arg(d.reference));
    // Positional: the order has to follow the fields of Comptes, from frais to srh. Swapping two
    // ids would compile and give tests the wrong account.
    return {990001, 990002, 990003, 990004, 990011, 990021};
}

}  // namespace receivables_test
