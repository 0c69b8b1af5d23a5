// The change of year over a large closing base: 200 establishments, 2 000 users with five accesses
// each, 20 000 suppliers (a tiers for one in ten), 200 open cash offices with their accounts, 198
// cash-office authorisations with 1 485 natures and 396 means, 24 000 financial elements, and
// 1 000 000 entry lines (100 000 entries of ten lines, written in bulk) that the change reads past,
// and 100 000 receivables (a quarter of each unless QOR_BENCH_PLEIN=1). Times
// the opening (connection, reservation, checks, lock), the execute step with both commits, how long
// each base stays locked, and the peak memory. Run through scripts/bench.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "replay_anchor.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/torvane_program.h"

using namespace qor;
using namespace qor::torvane::rollover;

namespace {
double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Only the database name differs from the test settings, so both years sit on one server under one
// account. The count of the old base's lines at the end relies on this, as it reads that base
// through the new one's connection.
db::ConnectionParams sur(const QString& base) {
    db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
    p.database = base;
    return p;
}
// 25 000 receivables and 250 000 entry lines by default; the large base's 100 000 and 1 000 000 with
// QOR_BENCH_PLEIN=1.
const int kCreances = qor::bench::Taille(25000, 100000);
// Keep this a multiple of ten: kLignes / 10 entries are created and line seq belongs to entry 1 +
// (seq - 1) DIV 10. With 250 000 lines, the last one falls in entry 25 000.
const int kLignes = qor::bench::Taille(250000, 1000000);
}  // namespace

int main() {
    setCurrentProgram(torvane::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString ancienne = tdb.CreateExtraDatabase(QStringLiteral("b17"));
    const QString nouvelle = tdb.CreateExtraDatabase(QStringLiteral("b18"));
    {
        db::Connection a;
        a.Open(sur(ancienne));
        a.Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, EXERCICE, NOMENCLATURE_REFERENCE) "
                  "VALUES (1, 2017, 'C', 'O')");
        // COMPTA_GENE is 'O' for the 100 odd numbers. E0000001 is one of them and carries the bulk
        // entries; the filters "seq MOD 2 = 1 AND seq > 1" further down select the 99 others.
        a.Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS) "
                  "SELECT CONCAT('E', LPAD(seq, 7, '0')), seq, CONCAT('ETABLISSEMENT ', seq), 'O', IF(seq MOD 2, 'O', 'N'), "
                  "'B' FROM seq_1_to_200");
        a.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) SELECT seq, CONCAT('UTILISATEUR', seq), 'h' "
                  "FROM seq_1_to_2000");
        a.Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) SELECT seq, CONCAT('Profil ', seq) FROM seq_1_to_20");
        // The join has no condition, so all 20 profiles receive every menu line at level 1.
        a.Execute("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT P.PROFIL_ID, L.LIGNE_MENU_ID, 1 "
                  "FROM PROFILS P JOIN LIGNES_MENUS L");
        // The offsets 0, 37, 74, 111 and 148 differ modulo 200, so a user's five establishments
        // are distinct: user 1 gets 8, 45, 82, 119 and 156. IGNORE would silently drop a duplicate
        // if the formula were changed.
        a.Execute("INSERT IGNORE INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) SELECT U.seq, "
                  "CONCAT('E', LPAD(1 + (U.seq * 7 + K.seq * 37) MOD 200, 7, '0')), 1 + U.seq MOD 20 "
                  "FROM seq_1_to_2000 U CROSS JOIN seq_0_to_4 K");
        // Each kind of row has its own id range (suppliers from 100001, tiers from 200001, cash
        // offices from 300001), which lets later inserts compute their foreign keys without
        // reading them back.
        a.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) SELECT 100000 + seq, "
                  "CONCAT(LPAD(seq, 5, '0'), 'A'), CONCAT('FOURNISSEUR ', seq) FROM seq_1_to_20000");
        a.Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT 200000 + seq, CONCAT('TIERS ', seq), 'PARIS' "
                  "FROM seq_1_to_2000");
        // Links tiers n to supplier 10n: 200001 goes with 100010, and 202000 with 120000, the last
        // supplier.
        a.Execute("INSERT INTO RECOUVRE (TIERS_ID, FOURNISSEUR_ID) SELECT 200000 + seq, 100000 + seq * 10 FROM seq_1_to_2000");
        a.Execute("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, CLOTUREE) SELECT 300000 + seq, "
                  "CONCAT('E', LPAD(seq, 7, '0')), CONCAT('REGISSEUR ', seq), 1, 'N' FROM seq_1_to_200");
        // ELT counts from 1, hence K.seq + 1. Ten ids are reserved for each office and five used:
        // office 300001 has accounts 400010 to 400014, each with a debit balance of 60.
        a.Execute("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) SELECT 400000 + R.seq * 10 + K.seq, "
                  "300000 + R.seq, ELT(K.seq + 1, 4011, 4111, 5311, 5411, 5412), 100, 40 FROM seq_1_to_200 R CROSS JOIN seq_0_to_4 K");
        qor::bench::PurgerJournalPreparation(a);
        // Eight classes of 125 accounts, the class being the first digit of the number: seq 1
        // gives '1000', seq 126 gives '2000' and seq 1000 gives '8124'. The ids 1 to 1000 are
        // those the bulk entry lines draw on.
        a.Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) "
                  "SELECT seq, 'E0000001', CONCAT(1 + (seq - 1) DIV 125, LPAD((seq - 1) MOD 125, 3, '0')), "
                  "CONCAT('Compte ', seq), 1 + (seq - 1) DIV 125 FROM seq_1_to_1000");
        // 100 000 receivables still owed, on the chart's pupils' account, each with its current version
        // and an archived one.
        a.Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) "
                  "SELECT 2000 + seq, CONCAT('E', LPAD(seq, 7, '0')), (SELECT MIN(COMPTE_REFERENCE_ID) FROM "
                  "COMPTES_REFERENCES_PLAN WHERE NUMERO LIKE '411%'), (SELECT MIN(NUMERO) FROM COMPTES_REFERENCES_PLAN "
                  "WHERE NUMERO LIKE '411%'), 'Familles', '4' FROM seq_1_to_200 WHERE seq MOD 2 = 1 AND seq > 1");
        // 3 + 2 * (seq MOD 99) yields the odd numbers 3 to 199, exactly the establishments given a
        // 411 account above. The years spread over 2013 to 2017 and the amount realised over 0 to
        // 6, so seq 1 is in E0000005, year 2014, with 1 realised.
        a.Execute(QString::fromUtf8("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EXERCICE, MONTANT_REALISE, "
                                    "NUMERO_ELEVE) SELECT 1000000 + seq, CONCAT('C', seq), '1', CONCAT('E', LPAD(3 + 2 * (seq MOD 99), "
                                    "7, '0')), 2013 + seq MOD 5, seq MOD 7, LPAD(seq, 7, '0') FROM seq_1_to_%1")
                      .arg(kCreances));
        // The account id repeats the receivable's establishment formula on top of 2000, so the two
        // expressions must change together: receivable 1 is in establishment 5 and uses account
        // 2005. K.seq 0 is the archived version 1 at 100, K.seq 1 the current version 2 at 101; at
        // most 6 is realised, so a balance remains on each.
        a.Execute(QString::fromUtf8("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, "
                                    "NO_VERSION, ARCHIVE, DEBITEUR) SELECT 2000000 + C.seq * 2 + K.seq, 1000000 + C.seq, 2000 + 3 + "
                                    "2 * (C.seq MOD 99), 100 + K.seq, 1 + K.seq, IF(K.seq = 0, 'O', 'N'), CONCAT('FAMILLE ', C.seq) "
                                    "FROM seq_1_to_%1 C CROSS JOIN seq_0_to_1 K")
                      .arg(kCreances));
        // In each of the 99 other general-accounting establishments, the accounts its cash offices work
        // on and two open authorisations: a mixed one with five receipt and five expense natures and
        // three means, an advances one with five expense natures and cash; then forty financial
        // elements a year over six years, and the online payments' trial.
        // (main budgets, whose new charts hold the treasury accounts and the cash offices' subdivisions).
        a.Execute("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 1 WHERE COMPTA_GENE = 'O'");
        // The two ELT lists must stay aligned. The first gives the number written, the second the
        // reference account it hangs from; they differ at positions 13, 14 and 16, where '54210',
        // '54110' and '47210' are subdivisions of '5421', '5411' and '4721'. A number absent from
        // the reference plan yields no row. Seventeen of the twenty ids reserved for an
        // establishment are used.
        a.Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, "
                  "SUBDIVISION) SELECT 5000000 + E.seq * 20 + K.seq, CONCAT('E', LPAD(E.seq, 7, '0')), P.COMPTE_REFERENCE_ID, "
                  "ELT(K.seq + 1, '5311', '5112', '5151', '7061', '7062', '7067', '707', '7081', '6064', '6066', '6068', "
                  "'6247', '6251', '54210', '54110', '4711', '47210'), P.LIBELLE, LEFT(P.NUMERO, 1), "
                  "IF(K.seq IN (13, 14, 16), 'O', 'N') FROM seq_1_to_200 E "
                  "CROSS JOIN seq_0_to_16 K JOIN COMPTES_REFERENCES_PLAN P ON P.NUMERO = ELT(K.seq + 1, '5311', '5112', "
                  "'5151', '7061', '7062', '7067', '707', '7081', '6064', '6066', '6068', '6247', '6251', '5421', '5411', "
                  "'4711', '4721') WHERE E.seq MOD 2 = 1 AND E.seq > 1");
        const char* compte = "5000000 + %1 * 20 + %2";  // an establishment's account of the list above
        // Builds the SQL expression for an account id from its position in that list: de("E.seq",
        // 3) becomes "5000000 + E.seq * 20 + 3", which is 5000063 (account 7061) for establishment
        // 3. The text has no parentheses, so use it only where nothing multiplies it.
        const auto de = [&](const char* etab, int k) { return QString::fromLatin1(compte).arg(QLatin1String(etab)).arg(k); };
        // Establishment 3 gets 6000006, the mixed authorisation 'RRA', and 6000007, the advances
        // one 'RA'. The inserts below rebuild these ids, even for mixed and odd for advances.
        a.Execute(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                                 "NUMERO, OBJET) SELECT 6000000 + E.seq * 2 + K.seq, CONCAT('E', LPAD(E.seq, 7, '0')), "
                                 "IF(K.seq = 0, 'RRA', 'RA'), E.seq * 2 + K.seq, 'REGIE' FROM seq_1_to_200 E CROSS JOIN "
                                 "seq_0_to_1 K WHERE E.seq MOD 2 = 1 AND E.seq > 1"));
        // Only the even ids, since the advances authorisations take no receipts. Positions 13 and
        // 15 are accounts 54210 and 4711.
        a.Execute(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                                 "COMPTE_SUIVI_ID, ENCAISSE_MAX) SELECT 6000000 + seq * 2, %1, %2, 800 FROM seq_1_to_200 "
                                 "WHERE seq MOD 2 = 1 AND seq > 1")
                      .arg(de("seq", 13), de("seq", 15)));
        // Both authorisations of an establishment pay expenses, so both get a row here, on
        // accounts 54110 and 47210.
        a.Execute(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                                 "COMPTE_SUIVI_ID, AVANCE) SELECT 6000000 + E.seq * 2 + K.seq, %1, %2, 500 FROM seq_1_to_200 E "
                                 "CROSS JOIN seq_0_to_1 K WHERE E.seq MOD 2 = 1 AND E.seq > 1")
                      .arg(de("E.seq", 14), de("E.seq", 16)));
        // Positions 3 to 7 are the five accounts 7061 to 7081; adding N.seq works because they are
        // consecutive in the list. This makes 495 receipt natures.
        a.Execute(QStringLiteral("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, "
                                 "LIBELLE) SELECT 7000000 + E.seq * 10 + N.seq, 6000000 + E.seq * 2, %1 + N.seq, "
                                 "CONCAT('NR', N.seq), 'NATURE' FROM seq_1_to_200 E CROSS JOIN seq_0_to_4 N WHERE E.seq MOD 2 "
                                 "= 1 AND E.seq > 1")
                      .arg(de("E.seq", 3)));
        // K.seq * 5 keeps the two authorisations apart within an establishment's ten ids: 0 to 4
        // for the mixed one, 5 to 9 for the advances one. Both use positions 8 to 12, accounts
        // 6064 to 6251, for 990 natures in all.
        a.Execute(QStringLiteral("INSERT INTO NATURES_DEPENSES (NATURE_DEPENSE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, "
                                 "LIBELLE, MONTANT_MAX) SELECT 8000000 + E.seq * 10 + K.seq * 5 + N.seq, 6000000 + E.seq * 2 "
                                 "+ K.seq, %1 + N.seq, CONCAT('ND', N.seq), 'NATURE', 80 FROM seq_1_to_200 E CROSS JOIN "
                                 "seq_0_to_1 K CROSS JOIN seq_0_to_4 N WHERE E.seq MOD 2 = 1 AND E.seq > 1")
                      .arg(de("E.seq", 8)));
        // K.seq 0 to 2 are the mixed authorisation's means, on accounts 5311, 5112 and 5151. K.seq
        // 3 is the advances one's cash, which goes back to position 0, account 5311. Only 'CHQ'
        // has a slip, with 350 cheques.
        a.Execute(QStringLiteral("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, "
                                 "LIBELLE, AVANCE_RECETTE, BORDEREAU, NB_CHEQUES_BORDEREAU) SELECT 9000000 + E.seq * 10 + "
                                 "K.seq, 6000000 + E.seq * 2 + IF(K.seq = 3, 1, 0), %1 + IF(K.seq = 3, 0, K.seq), "
                                 "ELT(K.seq + 1, 'NUM', 'CHQ', 'DEP', 'NUM'), 'MOYEN', ELT(K.seq + 1, 'RRA', 'RR', 'RRA', "
                                 "'RA'), IF(K.seq = 1, 'O', 'N'), IF(K.seq = 1, 350, 0) FROM seq_1_to_200 E CROSS JOIN "
                                 "seq_0_to_3 K WHERE E.seq MOD 2 = 1 AND E.seq > 1")
                      .arg(de("E.seq", 0)));
        // This filter keeps E0000001, unlike the previous ones: 100 establishments, 6 years (2011
        // to 2016) and 40 codes make the 24 000 rows. ELEMENT2 of establishment 3 is worth
        // 3002.25.
        a.Execute("INSERT INTO ELEMENTS_FINANCIERS (ANNEE, ETABLISSEMENT_ID, CODE, VALEUR) SELECT 2011 + Y.seq, "
                  "CONCAT('E', LPAD(E.seq, 7, '0')), CONCAT('ELEMENT', C.seq), E.seq * 1000 + C.seq + 0.25 FROM seq_1_to_200 E "
                  "CROSS JOIN seq_0_to_5 Y CROSS JOIN seq_1_to_40 C WHERE E.seq MOD 2 = 1");
        // One establishment in four, from 1 to 197, which makes 50, all with general accounting.
        a.Execute("INSERT INTO ETABS_EXPERIMENTATEURS (UAI) SELECT CONCAT('E', LPAD(seq, 7, '0')) FROM seq_1_to_200 "
                  "WHERE seq MOD 4 = 1");
    }
    {
        // The year's entries in bulk: the entries, their lines with their entries' copied values, the drafts.
        auto admin = tdb.ConnectAdmin();
        admin->Execute("USE `" + ancienne + "`");
        // Stays alive to the end of this block, so it spans both bulk inserts and the copy of the
        // entries' values.
        qor::bench::EnMasse masse(*admin, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
        // seq MOD 360 adds at most 359 days, so the dates run from 1 January to 26 December and
        // never leave 2017.
        admin->Execute("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                       "DATE_SAISIE, ORIGINE) SELECT seq, 'E0000001', 'G', 0, seq, '2017-01-01' + INTERVAL (seq MOD 360) DAY, "
                       "'OC' FROM seq_1_to_" + QString::number(kLignes / 10));
        qor::bench::InsererLignesEcritures(
            *admin, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT"),
            QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 1000, 1 + (seq - 1) MOD 10, "
                           "CONCAT('PIECE ', seq), IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), "
                           "IF(seq MOD 2 = 1, ((seq + 1) MOD 997) + 0.25, NULL) FROM seq_1_to_") + QString::number(kLignes));
        // Must follow the insertion of the lines, which are what receives the entries' copied
        // values.
        qor::bench::RecopierEcritures(*admin);
        qor::bench::PurgerJournalPreparation(*admin);
    }
    db::Connection n;
    n.Open(sur(nouvelle));
    // The new base has to hold its year, 2018, and A_BASCULER 'O' before the data module connects
    // and the change is opened.
    n.Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, A_BASCULER) VALUES (1, 2018, 'O')");

    SessionContext session;
    TdmMain dm;
    dm.OpenConnection(sur(nouvelle));
    // The new base's rows kept aside for the anchor before the change starts.
    auto adminNouvelle = qor::testing::TestDatabase::Instance().ConnectAdmin();
    adminNouvelle->Execute("USE `" + nouvelle + "`");
    auto rejeu = std::make_unique<bench::RejeuEnsembliste>(*adminNouvelle);
    // The counter is cumulative for a session, so a starting value is taken on the very connection
    // that does the work and subtracted at the end.
    const long long questions = bench::StatutSession(dm.MyConnection(), "Questions");
    auto profil = std::make_unique<bench::ProfilSession>(dm.MyConnection());
    QElapsedTimer total;
    // Runs across the opening, the checks, the execution and the destruction of both rollover
    // objects; it is read only after their block closes.
    total.start();
    double ouverture = 0, execution = 0, verrouAncienne = 0;
    ResultatBasculement r;
    {
        TdmAssistBasculement annee(dm, session);
        // Built on annee, so it is declared after it and destroyed before it.
        TdmAssistBasculementLedrin ledrin(annee);
        // The opening needs the previous base's parameters, so they are set before Ouvrir().
        annee.SetParametresAnterieurs(sur(ancienne));
        QStringList vuren;
        QElapsedTimer t;
        t.start();
        // The list passed here is handed on to Executer() afterwards, so it must outlive both
        // calls.
        annee.Ouvrir(vuren);
        ouverture = seconds(t);
        // From here to the next restart the work is in neither the opening nor the checks figure;
        // only the total covers it.
        ledrin.NomenclatureRef();
        ledrin.ExistePrelevements();
        ledrin.AssistantInitialise = true;
        t.restart();
        // A single | evaluates both operands, where || would skip the second check once the first
        // had found something and shorten the time measured. The result is only printed: the
        // execution goes ahead even when a blocking case is found.
        const bool bloque = ledrin.ControlesBloquants(annee.Type(), {}, {}, {}) |
                            annee.ControlesBloquantsPilvo(annee.Type());
        const bool informe = ledrin.ControleRG14() | ledrin.ControleRG15() | ledrin.ControlesNonBloquants({}) |
                             annee.ControlesNonBloquantsPilvo(annee.Type());
        std::printf("checks: %.3f s (blocking %s, informing %s)\n", seconds(t), bloque ? "found" : "none",
                    informe ? "found" : "none");
        QElapsedTimer etape;
        etape.start();
        // The callback holds references to this block's locals, etape among them, so it may run
        // only while the block is open. Executer() is called inside it for that reason.
        ledrin.ApresEtape = [&](const QString& nom) {
            // The first figure also holds the common and budget copies made before the steps.
            std::printf("  step %-24s %.3f s%s\n", qPrintable(nom), seconds(etape),
                        nom == QLatin1String("maj_creances") ? " (with the copies before the steps)" : "");
            // Restarted after the printf, so a step's time does not include printing the previous
            // one.
            etape.restart();
        };
        t.restart();
        // r is declared outside the block because the outcome is reported, and turned into the
        // exit code, after the rollover objects are gone.
        r = Executer(dm, annee, ledrin, vuren);
        execution = seconds(t);
    }
    // Read once annee and ledrin are destroyed, so the figure for the previous base includes their
    // clean-up, and also the checks, which the opening and execution figures leave out.
    verrouAncienne = seconds(total);
    // The rows are counted through n, a separate connection, so this count adds nothing to the
    // statements of the connection being profiled.
    profil->Imprimer("torvane-rollover", static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM CREANCES")));
    // The new base's rows (the opening's and the execution's) written set-based in one journalled transaction.
    rejeu->Mesurer(dm, "torvane-rollover", ouverture + execution, bench::StatutSession(dm.MyConnection(), "Questions") - questions);
    rejeu.reset();
    rusage u{};
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024 further down. It is the peak
    // of this process since its start, preparation and set-based replay included; the database
    // server's memory is not in it.
    getrusage(RUSAGE_SELF, &u);
    std::printf("change of year (%s): opening %.3f s, execute and both commits %.3f s (the new base's transaction), "
                "previous base locked %.3f s, peak memory %ld MB\n",
                r.reussi ? "done" : "FAILED", ouverture, execution, verrouAncienne, u.ru_maxrss / 1024);
    // Names the previous base explicitly, as n is connected to the new one. Comparing it with the
    // opening lines below shows how much the change read past without carrying it over.
    std::printf("  previous base: %lld entry lines\n",
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM `" + ancienne + "`.LIGNES_ECRITURES")));
    // These counts query the new base itself after both commits, so they report the rows really
    // present and not what the rollover says it copied.
    std::printf("  carried: %lld receivables, %lld versions, %lld accounts, %lld opening lines\n",
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM CREANCES")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM VERSIONS_CREANCES")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM COMPTES_CG")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM LIGNES_ECRITURES")));
    std::printf("  carried: %lld suppliers, %lld accesses, %lld cash-office accounts\n",
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM FOURNISSEURS")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM ACCEDE")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM REGIES_COMPTES")));
    std::printf("  carried: %lld cash-office authorisations, %lld receipt and %lld expense natures, %lld means, %lld "
                "financial elements, %lld trial establishments\n",
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM HABILITATIONS_REGIES")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM NATURES_RECETTES")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM NATURES_DEPENSES")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM MOYENS_REGLEMENT")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM ELEMENTS_FINANCIERS")),
                static_cast<long long>(db::ScalarInteger(n, "SELECT COUNT(*) FROM ETABS_EXPERIMENTATEURS")));
    // Success rests on the rollover's own result; neither the checks' findings nor the durations
    // affect the exit code.
    return r.reussi ? 0 : 1;
}
