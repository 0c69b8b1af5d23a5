/*
 * Resets the test base to a known state and writes balanced ledger entries into it through direct
 * SQL. Program constants and establishments are set up once per process, while working tables and
 * accounts are emptied and reseeded at each PreparerBase call. Compte computes account ids instead
 * of querying them, and both the seeding and Ecriture rely on that formula, so the three must
 * agree. PreparerBase therefore comes first, then Ecriture, then the code under test with a
 * session from Contexte.
 */
#include "ledrin/closing/handover/tests/support_handover.h"

#include "db/testing/test_database.h"
#include "framework/program_description.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"

namespace handover_test {

namespace {
// The rank comes from the last letter of the code alone: A gives 1, B gives 2, and anything else
// falls to 3, which here is the annex's S. A new establishment needs its own letter and rank, or
// its account ids would collide with the annex's.
int Rang(const char* etab) { return QString::fromLatin1(etab).right(1) == QLatin1String("A") ? 1 : QString::fromLatin1(etab).right(1) == QLatin1String("B") ? 2 : 3; }
// Counts entries for the whole process and is not reset by PreparerBase, so entry ids never repeat
// from one test to the next.
long long g_ligne = 0;
}  // namespace

// The agency is kAgence for all three establishments, itself included. The year matches the
// ANNEE_EXERCICE seeded in CONSTANTES, and the fixed working date lets tests compare printed
// dates.
qor::SessionContext Contexte(const char* etab, int structure) {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QString::fromLatin1(etab), QString::fromLatin1(kAgence),
                                                                  structure);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

// Account 4 of the college is 990000 + 200 + 4 = 990204. The step of 100 leaves n the range 0 to
// 99 before two establishments overlap.
long long Compte(const char* etab, int n) { return 990000 + 100 * Rang(etab) + n; }

void PreparerBase() {
    static bool fait = false;
    if (!fait) {
        qor::setCurrentProgram(qor::ledrin::Program());
        Sql(QStringLiteral("DELETE FROM CONSTANTES"));
        Sql(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, "
                           "NOMENCLATURE_VERROUILLEE, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 'O', 'N', 2018, 2)"));
        Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
        // IGNORE keeps a row left by an earlier run as it stands, which is why the columns tests
        // may alter are put back by the UPDATE statements below at every call.
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE, COMPTABLE) VALUES "
                           "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'N', 2, 'M. SORTANT'), "
                           "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'PARIS', 'O', 'N', 1, 'M. SORTANT'), "
                           "('0750003S', 3, '0750001A', 'SRH VOLTAIRE', 'PARIS', 'O', 'N', 3, 'M. SORTANT')"));
        fait = true;
    }
    // Order matters: an entry is deleted only once no line refers to it, so LIGNES_ECRITURES must
    // be emptied before ECRITURES. The inserts further down use fixed ids without IGNORE and would
    // fail on rows that remained.
    for (const char* s : {"DELETE FROM PASSATIONS", "DELETE FROM PVCAISSE", "DELETE FROM VALEURS_ACTIVES",
                          "DELETE FROM INVENTAIRES", "DELETE FROM LIGNES_DEVELOPPEMENTS", "DELETE FROM DEVELOPPEMENTS",
                          "DELETE FROM LIGNES_DEVELOPPEMENTS_TITRES", "DELETE FROM DEVELOPPEMENTS_TITRES",
                          "DELETE FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID LIKE '075000%'",
                          "DELETE FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID >= 990000",
                          "DELETE E FROM ECRITURES E WHERE E.ETABLISSEMENT_ID LIKE '075000%' AND NOT EXISTS (SELECT 1 "
                          "FROM LIGNES_ECRITURES L WHERE L.ECRITURE_ID = E.ECRITURE_ID)",
                          "DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID >= 990000",
                          "DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID >= 990000",
                          "DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID >= 990000",
                          "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 990000",
                          "UPDATE AGENCES SET REPRESENTANT_TPG = NULL, INSCRIT_AFCM = 'N', NO_AFCM = NULL, "
                          "DATE_AFCM = NULL, GARANTIE_AFCM = NULL, CAUTION = NULL",
                          "UPDATE ETABLISSEMENTS SET GESTIONNAIRE = NULL, COMPTABLE = 'M. SORTANT' WHERE "
                          "ETABLISSEMENT_ID LIKE '075000%'"})
        Sql(QString::fromLatin1(s));
    struct Ref {
        int n;
        const char* numero;
        const char* fonctions;
        const char* autorisation;
    };
    const Ref refs[] = {{1, "5311", "CAISS", ""}, {2, "5151", "DEPTR", ""}, {3, "861", "TVALP,VALIN", ""},
                        {4, "4011", "", "SJUST"}, {5, "4671", "", "ZJUST"}, {6, "311", "", ""},
                        {7, "2184", "", ""},      {8, "863", "PCHAR,VALIN", ""}};
    for (const Ref& r : refs) {
        const long long ref = 990000 + r.n;
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (%1, '99%2', "
                           "'Ref %2')")
                .arg(ref)
                .arg(QString::fromLatin1(r.numero)));
        // "TVALP,VALIN" gives two rows; skipping empty parts means an account without functions
        // gets none, not one with an empty id.
        for (const QString& f : QString::fromLatin1(r.fonctions).split(QLatin1Char(','), Qt::SkipEmptyParts))
            Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (%1, '%2')").arg(ref).arg(f));
        if (*r.autorisation)
            Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (%1, '%2')")
                    .arg(ref)
                    .arg(QString::fromLatin1(r.autorisation)));
        for (const char* e : {kAgence, kCollege, kAnnexe})
            Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                               "LIBELLE, CLASSE) VALUES (%1, '%2', %3, '%4', 'Compte %4', '%5')")
                    .arg(Compte(e, r.n))
                    .arg(QString::fromLatin1(e))
                    .arg(ref)
                    .arg(QString::fromLatin1(r.numero))
                    .arg(QString::fromLatin1(r.numero).left(1)));
    }
}

void Ecriture(const char* etab, int debit, int credit, const char* montant, const char* origine, QChar valeurs) {
    // The first entry of a process is 990001. The same number serves as entry id, entry number and
    // id of the debit line.
    const long long e = 990000 + (++g_ligne);
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_ECRITURE, DATE_SAISIE, "
                       "DATE_VALIDATION, ORIGINE) VALUES (%1, '%2', '%3', %1, '2018-05-02', '2018-05-02', '%4')")
            .arg(e)
            .arg(QString::fromLatin1(etab))
            .arg(valeurs)
            .arg(QString::fromLatin1(origine)));
    const QString m = QString::fromLatin1(montant);
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, "
                       "CREDIT, ORIGINE, ECRITURE_ETABLISSEMENT_ID, ECRITURE_VALEURS) VALUES (%1, %1, %2, 1, %3, NULL, "
                       "'%4', '%5', '%6'), (%1 + 500000, %1, %7, 2, NULL, %3, '%4', '%5', '%6')")
            .arg(e)
            .arg(Compte(etab, debit))
            .arg(m)
            .arg(QString::fromLatin1(origine))
            .arg(QString::fromLatin1(etab))
            .arg(valeurs)
            .arg(Compte(etab, credit)));
}

}  // namespace handover_test
