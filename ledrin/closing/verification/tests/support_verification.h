/*
 * Puts the test base into a known state through SQL, so that a test can then run the controls on
 * it through a workstation connection of its own. Preparer comes first, since it empties what the
 * writers fill; Reference, Compte and Ecriture follow in that order because the later ones take
 * ids returned by the earlier, and a Journal has to exist before the entry that names it. The
 * writers share one connection and number their rows from 980001, which is how Preparer recognises
 * the chart rows to remove.
 */
#pragma once
// What the periodic verification's tests share: a workstation on the test base, three establishments
// (the head L 0750001A of type 2, the college C 0750002B of type 1, the annex S 0750003S of type 3),
// a chart of reference accounts made per test with the codes the controls read, and entries written
// straight into the ledger (the server's triggers copy their origin onto their lines).
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/session_context.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"

namespace verif_test {

// Preparer writes these codes out again as literals in its SQL, so a change here has to be made
// there too.
inline const char* const kTete = "0750001A";
inline const char* const kCollege = "0750002B";
inline const char* const kAnnexe = "0750003S";

inline qor::db::Connection& Connexion() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
inline void Sql(const QString& texte) { Connexion().Execute(texte); }
inline QString Texte(const QString& texte) {
    qor::db::Query q(&Connexion(), texte);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}
// A SUM over no rows still returns one row holding NULL, which the IsNull test turns into zero; a
// query without rows gives zero too, so the two can't be told apart.
inline qor::Currency Montant(const QString& texte) {
    qor::db::Query q(&Connexion(), texte);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? qor::Currency() : q.Fields(0).AsCurrency();
}
inline qor::Currency M(const char* texte) { return *qor::Currency::parse(QString::fromLatin1(texte)); }

// A TdmAssistVerifPerio keeps only a reference to the main module, so the Poste that owns it must
// outlive the verification objects built on *dm.
struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    Poste() {
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
};

// For another establishment pass its type as well, 2 for the head and 3 for the annex, to agree
// with the rows Preparer inserts: nothing here derives it from the code.
inline qor::SessionContext Session(const char* etab = kCollege, int type = 1, bool nomenclature = true) {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(etab), QString::fromLatin1(kTete),
                                                                  type);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.nomenclatureReference = nomenclature;
    return s;
}

// Empties the ledger, the budget exchanges and the chart; the establishments stay, COMPTA_BUD "N".
inline void Preparer() {
    // The constants and establishments are set up once per process. A test that changes them
    // leaves the change to the tests after it, except for COMPTA_BUD, which goes back to N at each
    // call.
    static bool fait = false;
    if (!fait) {
        qor::setCurrentProgram(qor::ledrin::Program());
        Sql(QStringLiteral("DELETE FROM CONSTANTES"));
        Sql(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, "
                           "NOMENCLATURE_VERROUILLEE, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 'O', 'N', 2018, 2)"));
        Sql(QStringLiteral("INSERT IGNORE INTO ACADEMIES (ACADEMIE_ID, LIBELLE) VALUES ('01', 'PARIS')"));
        Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, ACADEMIE_ID, "
                           "PATRONYME, VILLE, COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE) VALUES "
                           "('0750001A', 1, '0750001A', '01', 'LYCEE AGENCE', 'PARIS', 'O', 'N', 2), "
                           "('0750002B', 2, '0750001A', '01', 'COLLEGE VOLTAIRE', 'PARIS', 'O', 'N', 1), "
                           "('0750003S', 3, '0750001A', '01', 'SRH VOLTAIRE', 'PARIS', 'O', 'N', 3)"));
        fait = true;
    }
    // Dependents go before what they point to: lines before entries, entries before journals,
    // accounts and codes before references. The ledger tables are emptied whole, the chart only
    // from 980000 up, so the base's own accounts stay. Base references that Reference deleted or
    // renamed are not put back.
    for (const char* s :
         {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM JOURNAUX_GENERAUX",
          "DELETE FROM OPERATIONS_BUDGETAIRES", "DELETE FROM PAIEMENTS_MANUELS", "DELETE FROM SACD_SANS_PJ",
          "DELETE FROM COMPTES_MOUVEMENTES", "DELETE FROM EGALITES_DEBITS", "DELETE FROM EGALITES_CREDITS",
          "DELETE FROM EGALITES", "DELETE FROM DEPRECIATIONS", "DELETE FROM STOCKS_ENCOURS",
          "DELETE FROM BORDEREAUX", "DELETE FROM CERTIFICATS_REIMPUTATION", "DELETE FROM TRANSFERTS_CG",
          "DELETE FROM RECEPTIONS", "DELETE FROM TRANSFERTS_ECRITURES",
          "UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'N'", "DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID >= 980000",
          "DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID >= 980000",
          "DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID >= 980000",
          "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 980000",
          "DELETE FROM AUTORISE_RACINE WHERE RACINE_ID >= 980000", "DELETE FROM RACINES WHERE RACINE_ID >= 980000"})
        Sql(QString::fromLatin1(s));
}

// A reference account of the test's chart with the codes it carries. Tests use the numbers the
// controls read: the base's own reference of that number, if any, gives its number up first.
inline long long Reference(const QString& numero, const QStringList& autorisations = {},
                           const QStringList& fonctions = {}, const char* type = "A") {
    // The counter outlives Preparer, so an id is not reused within a process; a new process starts
    // again at 980001, which needs the previous rows cleared first.
    static long long suivant = 980000;
    const long long id = ++suivant;
    // A reference that no account uses is deleted; one still in use is only renamed by the next
    // statement, say from 2154 to X57 for id 57, so its accounts keep their link. This also
    // applies to references made earlier in the test: after two calls for one number, only the
    // latest holds it.
    Sql(QStringLiteral("DELETE FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '%1' AND NOT EXISTS (SELECT 1 FROM "
                       "COMPTES_CG C WHERE C.COMPTE_REFERENCE_ID = COMPTES_REFERENCES_PLAN.COMPTE_REFERENCE_ID)")
            .arg(numero));
    Sql(QStringLiteral("UPDATE COMPTES_REFERENCES_PLAN SET NUMERO = CONCAT('X', COMPTE_REFERENCE_ID) WHERE NUMERO = '%1'")
            .arg(numero));
    Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) "
                       "VALUES (%1, '%2', 'Ref %2', '%3')")
            .arg(id)
            .arg(numero, QString::fromLatin1(type)));
    for (const QString& a : autorisations)
        Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (%1, '%2')")
                .arg(id)
                .arg(a));
    for (const QString& f : fonctions)
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')")
                .arg(id)
                .arg(f));
    return id;
}

// A general-ledger account of an establishment on a reference (0: none).
inline long long Compte(const QString& numero, long long reference, const char* etab = kCollege,
                        const char* subdivision = "N") {
    // Reference 0 is written as NULL, which gives an account with no authorisation or function:
    // tests use it as the other side of an entry. CLASSE is the first character of the number, 2
    // for 28154.
    static long long suivant = 980000;
    const long long id = ++suivant;
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION, "
                       "COMPTE_REFERENCE_ID) VALUES (%1, '%2', '%3', 'Compte %3', LEFT('%3', 1), '%4', %5)")
            .arg(id)
            .arg(QString::fromLatin1(etab), numero, QString::fromLatin1(subdivision),
                 reference ? QString::number(reference) : QStringLiteral("NULL")));
    return id;
}

struct Ligne {
    long long compte;
    const char* debit;
    const char* credit;
};

// A validated entry of an establishment with its lines (amounts as texts, "" for none).
inline long long Ecriture(const char* etab, const char* origine, const std::vector<Ligne>& lignes, char valeurs = 'G',
                          long long journal = 0) {
    // Lines are numbered in one series across entries: two lines in the first take 980001 and
    // 980002, and the next entry starts at 980003. Debits are not checked against credits, so a
    // caller can write an entry that doesn't balance.
    static long long suivant = 980000, ligne = 980000;
    const long long id = ++suivant;
    // The entry has to be in place before its lines, since the triggers copy the origin from it.
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, NUMERO_ECRITURE, VALEURS, ORIGINE, "
                       "DATE_SAISIE, JOURNAL_GENERAL_ID) VALUES (%1, '%2', %1, '%3', %4, '2018-03-01', %5)")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString(QLatin1Char(valeurs)),
                 origine ? QStringLiteral("'%1'").arg(QString::fromLatin1(origine)) : QStringLiteral("NULL"),
                 journal ? QString::number(journal) : QStringLiteral("NULL")));
    int n = 0;
    for (const Ligne& l : lignes) {
        const auto v = [](const char* m) { return *m ? QString::fromLatin1(m) : QStringLiteral("NULL"); };
        Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
                           "DEBIT, CREDIT) VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(++ligne)
                .arg(id)
                .arg(l.compte)
                .arg(++n)
                .arg(v(l.debit), v(l.credit)));
    }
    return id;
}

// A general journal of an establishment with its total.
inline long long Journal(const char* etab, const char* total, char valeurs = 'G') {
    // The total is stored as given and not summed from entries, so a test can make journal and
    // ledger agree or differ.
    static long long suivant = 980000;
    const long long id = ++suivant;
    Sql(QStringLiteral("INSERT INTO JOURNAUX_GENERAUX (JOURNAL_GENERAL_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_JOURNAL, "
                       "DATE_EDITION, TOTAL) VALUES (%1, '%2', '%3', %1, '2018-03-31', %4)")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString(QLatin1Char(valeurs)), QString::fromLatin1(total)));
    return id;
}

}  // namespace verif_test
