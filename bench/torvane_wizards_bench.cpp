// The administration's utility wizards over large bases: the export and the import of 50 000
// receivables of a GRETA annex, the reintegration of an annex moving 50 000 receivables, and the
// volume survey over a previous base of 200 000 entry lines (20 000 entries of ten lines, written in
// bulk; 1 000 000 with QOR_BENCH_PLEIN=1). Times each and the peak memory. Run through scripts/bench.
//   Prints TIME torvane-export-creances-5e4, torvane-import-creances-5e4, torvane-reintegration-5e4,
//   torvane-enquete-<n> <s>, <n> the survey's lines (2e5 or 1e6).
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "replay_anchor.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/wizards/annex_moves.h"
#include "torvane/wizards/receivables_transfer.h"
#include "torvane/wizards/volume_survey.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {
// The survey's previous base: ten lines an entry.
const int kEcrituresEnquete = bench::Taille(20000, 100000);
// The label follows the number of lines while the test is on the number of entries: 100 000
// entries of ten lines give "1e6", and the usual 20 000 give "2e5". A change to either size above
// must be carried over here, or the TIME line is printed under the wrong name.
const char* const kTailleEnquete = kEcrituresEnquete == 100000 ? "1e6" : "2e5";

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The test server and its application account, with only the database name replaced.
db::ConnectionParams sur(const QString& base) {
    db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
    p.database = base;
    return p;
}

// 50 000 receivables of `etab` (origin 2, 2017, on `compte`), numbered with its letter.
void creances(db::Connection& admin, const QString& etab, const QString& lettre, int compte, int base) {
    // Lives to the end of the function, so both inserts below run while it exists.
    bench::EnMasse masse(admin, {QStringLiteral("CREANCES"), QStringLiteral("VERSIONS_CREANCES")});
    // Identifiers are `base` + 1 to `base` + 50 000, so two calls need bases at least 50 000
    // apart. With letter G, seq 42 is numbered 17CG200000420. The dates run over 300 days, from
    // 2017-03-01 to 2017-12-25, and so stay within the year 2017 written beside them.
    db::Run(admin,
            QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, EN_ATTENTE, DATE_CREANCE, ORIGINE, EXERCICE, "
                           "MONTANT_REALISE) SELECT :b + seq, :e, CONCAT('17C', :l, '2', LPAD(seq, 7, '0'), '0'), 'N', "
                           "'2017-03-01' + INTERVAL (seq MOD 300) DAY, '2', 2017, 0 FROM seq_1_to_50000"),
            {{"b", base}, {"e", etab}, {"l", lettre}});
    // One version for each receivable, under the same identifier, which makes the link one to one
    // without reading anything back. The amounts cycle from 10 to 99: seq 95 gives 10 + 5 = 15.
    db::Run(admin,
            QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE, "
                           "DEBITEUR, NO_VERSION) SELECT :b + seq, :b + seq, :c, 10 + seq MOD 90, CONCAT('REF ', seq), "
                           "CONCAT('DEBITEUR ', seq), 1 FROM seq_1_to_50000"),
            {{"b", base}, {"c", compte}});
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setCurrentProgram(torvane::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // 0760010X is exported and 0760020Y receives the import; 0760041S is the annex and 0760040P
    // the establishment that takes it back. The letters G and S must agree with those passed to
    // `creances` below, which builds the receivable numbers from them.
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS, "
                   "TYPE_STRUCTURE, TYPE_SRH) VALUES ('0760010X', 9710, 'GRETA EST', 'O', 'O', 'G', 3, 'N'), "
                   "('0760020Y', 9720, 'GRETA UNI', 'O', 'O', 'A', 3, 'N'), ('0760040P', 9740, 'LYCEE', 'O', 'O', 'B', 1, 'N'), "
                   "('0760041S', 9741, 'ANNEXE', 'O', 'O', 'S', 3, 'N')");
    // Attaches the annex to 0760040P. The final check looks for the moved receivables there.
    admin->Execute("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0760041S', '0760040P')");
    admin->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (99911, '49911')");
    // The same account number, 49911, under the same reference in each of the four establishments,
    // each with a row of its own. The receivables are written on 97001 and 97031; the two
    // destinations have their counterpart in 97011 and 97021.
    admin->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION) VALUES "
                   "(97001, '0760010X', 99911, '49911', 'N'), (97011, '0760020Y', 99911, '49911', 'N'), "
                   "(97021, '0760040P', 99911, '49911', 'N'), (97031, '0760041S', 99911, '49911', 'N')");
    creances(*admin, "0760010X", "G", 97001, 10000000);
    creances(*admin, "0760041S", "S", 97031, 20000000);
    // Comes after the last preparation insert and before the measured connection is opened.
    bench::PurgerJournalPreparation(*admin);

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    QTemporaryDir dossier;
    QElapsedTimer t;

    TdmAssistCreancesGRETA greta(dm);
    t.start();
    // Inside the timed span: the export's figure includes this existence check.
    greta.ExisteCreancesAExporter("0760010X");
    greta.Exporter("0760010X", dossier.path());
    const double exportation = seconds(t);
    // Built between the export and the import, outside both timings, and used by `Mesurer` once
    // the import is done. It is held by pointer so that it can be destroyed and built again for
    // the reintegration.
    auto rejeu = std::make_unique<bench::RejeuEnsembliste>(*admin);
    // `Questions` is the server's count of the statements received from this session. The value is
    // kept before the import and subtracted afterwards, which gives the statements sent on this
    // connection between the two readings. It is read before the clock restarts, so that this
    // query is not timed.
    long long questions = bench::StatutSession(dm.MyConnection(), "Questions");
    t.restart();
    // Reads back the archive that the export has just written, so the import depends on the export
    // having run first. Opening it counts in the import's time. A non-empty answer is the reason
    // for a refusal, and the run stops there rather than time an import that did not take place.
    const QString refus = greta.OuvrirFichierImport(dossier.filePath(NomZipCreances("0760010X")));
    if (!refus.isEmpty()) {
        std::fprintf(stderr, "import refused: %s\n", refus.toUtf8().constData());
        return 1;
    }
    {
        bench::ProfilSession profil(dm.MyConnection());
        greta.Importer("0760020Y", "0760010X", 0, false);
        profil.Imprimer("torvane-import-creances-5e4", 50000);
    }
    // Read after the block has closed, so the figure also covers the printing of the profile. The
    // reintegration below is timed in the same way, which keeps the two comparable.
    const double importation = seconds(t);
    // The same rows written set-based in one journalled transaction.
    rejeu->Mesurer(dm, "torvane-import-creances-5e4", importation, bench::StatutSession(dm.MyConnection(), "Questions") - questions);

    TdmAssistReIntegBA reintegration(dm);
    // Chooses the annex for `Reintegrer`, which takes no argument, so it must come first. It stays
    // outside the timing.
    reintegration.ChargerAnnexe("0760041S");
    // The old object is destroyed before the new one is built. With the assignment alone, the new
    // one would be constructed while the old still existed.
    rejeu.reset();
    rejeu = std::make_unique<bench::RejeuEnsembliste>(*admin);
    questions = bench::StatutSession(dm.MyConnection(), "Questions");
    t.restart();
    {
        bench::ProfilSession profil(dm.MyConnection());
        reintegration.Reintegrer();
        profil.Imprimer("torvane-reintegration-5e4", 50000);
    }
    const double reintegre = seconds(t);
    rejeu->Mesurer(dm, "torvane-reintegration-5e4", reintegre, bench::StatutSession(dm.MyConnection(), "Questions") - questions);
    // Released before the survey's base is prepared, so that it does not last through the survey.
    rejeu.reset();

    // The previous base of the survey: its entry lines in bulk.
    const QString anterieure = tdb.CreateExtraDatabase(QStringLiteral("w17"));
    {
        // A connection of its own, because `USE` changes the current base of the whole session:
        // `admin` stays on its base. It is gone before the survey starts.
        auto a = tdb.ConnectAdmin();
        a->Execute("USE `" + anterieure + "`");
        a->Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 2017, 2)");
        a->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
                   "TYPE_STRUCTURE) SELECT CONCAT('E', LPAD(seq, 7, '0')), seq, 'E0000001', CONCAT('ETABLISSEMENT ', seq), 'O', "
                   "'O', 1 FROM seq_1_to_20");
        // 125 accounts in each of the classes 1 to 8, numbered by the class and three digits: seq
        // 126 gives class 2 and number 2000, seq 1000 gives 8124. They all belong to E0000001, the
        // agency of the twenty establishments.
        a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) SELECT seq, 'E0000001', "
                   "CONCAT(1 + (seq - 1) DIV 125, LPAD((seq - 1) MOD 125, 3, '0')), CONCAT('Compte ', seq), 1 + (seq - 1) DIV 125 "
                   "FROM seq_1_to_1000");
        bench::EnMasse masse(*a, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
        // The entries go round the twenty establishments: seq 19 falls to E0000020 and seq 20 to
        // E0000001. The dates stay within 2017, the year set in CONSTANTES.
        a->Execute(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                                  "DATE_SAISIE, ORIGINE) SELECT seq, CONCAT('E', LPAD(1 + seq MOD 20, 7, '0')), 'G', 0, seq, "
                                  "'2017-01-01' + INTERVAL (seq MOD 360) DAY, 'OC' FROM seq_1_to_%1")
                       .arg(kEcrituresEnquete));
        bench::InsererLignesEcritures(
            *a, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT"),
            QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 1000, 1 + (seq - 1) MOD 10, CONCAT('PIECE ', seq), "
                           "IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), IF(seq MOD 2 = 1, ((seq + 1) MOD 997) + 0.25, NULL) "
                           "FROM seq_1_to_%1")
                .arg(10 * kEcrituresEnquete));
        bench::RecopierEcritures(*a);
    }
    TdmAssistEnquete enquete(dm);
    enquete.SetParametresAnterieurs(sur(anterieure));
    QTemporaryDir fichiers;
    t.restart();
    enquete.lanceEnquete(fichiers.path());
    const double survey = seconds(t);

    rusage u{};
    // The peak is that of this process since it began, preparation included, and leaves out the
    // database server. Linux gives it in kilobytes, hence the division by 1024 for MB.
    getrusage(RUSAGE_SELF, &u);
    std::printf("receivables export of 50 000 %.3f s, import %.3f s; reintegration moving 50 000 %.3f s; survey over %d entry "
                "lines %.3f s (%lld files); peak memory %ld MB\n",
                exportation, importation, reintegre, 10 * kEcrituresEnquete, survey, static_cast<long long>(enquete.FichiersEcrits().size()),
                u.ru_maxrss / 1024);
    std::printf("TIME torvane-export-creances-5e4 %.3f\nTIME torvane-import-creances-5e4 %.3f\nTIME torvane-reintegration-5e4 %.3f\n"
                "TIME torvane-enquete-%s %.3f\n",
                exportation, importation, reintegre, kTailleEnquete, survey);
    // Neither destination was given receivables by the preparation, so each must hold exactly the
    // 50 000 of its own operation. Any other count makes the run fail, after its times are
    // printed.
    const long long importees = db::ScalarInteger(dm.MyConnection(), "SELECT COUNT(*) FROM CREANCES WHERE ETABLISSEMENT_ID = '0760020Y'");
    const long long deplacees = db::ScalarInteger(dm.MyConnection(), "SELECT COUNT(*) FROM CREANCES WHERE ETABLISSEMENT_ID = '0760040P'");
    std::printf("  imported %lld, moved %lld\n", importees, deplacees);
    return importees == 50000 && deplacees == 50000 ? 0 : 1;
}
