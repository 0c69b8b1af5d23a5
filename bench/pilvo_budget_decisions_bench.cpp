// The budget decisions' heavy paths: the reception of a budget-preparation archive of 3 000 budget
// lines with its catering tables, the statement of modifications over 200 services and 500 validated
// decisions, and a vote DBM's board edition printed to PDF. Run through scripts/bench.
//   Prints TIME reception-3000-lines, TIME statement-200-services-500-decisions, TIME vote-file-pdf.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget_decisions/decision_management.h"
#include "pilvo/budget_decisions/modifications_statement.h"
#include "pilvo/budget_decisions/reception/budget_reception.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report_output.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using qor::bench::Secondes;

namespace {

// Builds DBF tables in memory from a column list and a filling callback, saves them in a folder
// and zips them into the archive that the first measure receives. The program then runs three
// timed parts over one data module. The reception fills the first establishment's budget; the
// statement works on a second establishment whose rows are inserted directly by SQL; the vote file
// returns to the first one and puts its operations on the budget lines just received. The third
// part therefore depends on the first, and the identifiers from 900001 up keep the second part's
// budget out of it.
void table(const QString& dossier, const QString& nom, const std::vector<dbf::DbfField>& champs,
           const std::function<void(dbf::DbfTable&)>& remplir) {
    dbf::DbfTable t(champs);
    remplir(t);
    t.Save(QDir(dossier).filePath(nom));
}

// Short forms for character and numeric columns. The type letter also drives the filling: ligne
// below chooses its setter from it.
dbf::DbfField c(const char* n, int l = 20) { return {QString::fromLatin1(n), 'C', l, 0}; }
dbf::DbfField n(const char* nom, int l = 15, int d = 2) { return {QString::fromLatin1(nom), 'N', l, d}; }

// An archive of 50 services, 30 domains, 100 activities, 2 600 expense and 400 revenue lines, and
// the catering tables.
void archive(const QString& dossier, const QString& zip) {
    QDir().mkpath(dossier);
    // Appends one record and fills its first columns from the texts in order. An empty text, like
    // a column past the end of the list, leaves the cell as AppendRecord made it. The record's
    // index is returned so that the caller can set a date, an integer or an amount by column
    // position.
    auto ligne = [](dbf::DbfTable& t, const QStringList& v) {
        const int r = t.AppendRecord();
        for (int i = 0; i < v.size(); ++i)
            if (!v[i].isEmpty()) {
                // The parsed value is dereferenced directly, so a text given for a numeric column
                // must be a valid decimal, such as 50.
                if (t.Field(i).type == 'N')
                    t.SetCurrency(r, i, *Currency::parseDecimal(v[i]));
                else
                    t.SetString(r, i, v[i]);
            }
        return r;
    };
    // The year column is of type D, which neither short form covers; its text is left empty in the
    // record and the date set by index 1, in the same year 2024 as the session and the archive's
    // name.
    table(dossier, "PREPBUD.DBF", {c("ZTRETAB", 8), {QStringLiteral("ZTRANEX"), 'D', 8, 0}, c("ZTRRAUT", 1), c("ZTRTYPE", 2)},
          [&](dbf::DbfTable& t) {
              const int r = ligne(t, {"0750001A", "", "", "R2"});
              t.SetDate(r, 1, QDate(2024, 1, 1));
          });
    table(dossier, "ETABLISSEMENTS.DBF",
          {c("ETABLI_ID", 8), n("TYPESTRUC", 1, 0), c("PATRONYME", 40), c("ADRESSE1"), c("ADRESSE2"), c("CODE_POST", 5),
           c("VILLE"), c("TELEPHONE"), c("TELECOPIE"), c("EMAIL"), c("EPCP", 1), c("NCHEFETAB"), c("NOMAGCOMP"), c("LIBAGCOMP"),
           c("TYPANNEXE", 3), c("NOMMINIST"), c("LIBACADEM"), c("COLLECRAT"), c("LIBCOLRAT")},
          [&](dbf::DbfTable& t) {
              const int r = ligne(t, {"0750001A"});
              t.SetInteger(r, 1, 1);
          });
    table(dossier, "PC_SERV.DBF", {c("SERVCODE", 10), c("SERVLIB", 40), c("SERVPDEF", 1), c("SERVGS", 1), c("SERVSTOC", 1)},
          [&](dbf::DbfTable& t) {
              for (int s = 1; s <= 50; ++s) ligne(t, {QStringLiteral("S%1").arg(s), QStringLiteral("Service %1").arg(s), "N", s == 50 ? "Z" : "G", "N"});
          });
    table(dossier, "FBSERV.DBF", {c("SERVNUM", 10), c("SERVDR", 1)}, [&](dbf::DbfTable& t) {
        for (int s = 1; s <= 50; ++s) {
            ligne(t, {QStringLiteral("S%1").arg(s), "D"});
            ligne(t, {QStringLiteral("S%1").arg(s), "R"});
        }
    });
    table(dossier, "PC_DOMAINE.DBF", {c("DOMCODE", 10), c("DOMLIB", 40), c("DOMPDEF", 1), c("TYPE_UTIL", 1), c("RESERVE", 1)},
          [&](dbf::DbfTable& t) {
              for (int d = 1; d <= 30; ++d) ligne(t, {QStringLiteral("D%1").arg(d), "Domaine", "N", "", "N"});
          });
    table(dossier, "PC_ACTIVITE.DBF",
          {c("ACTICODE", 10), c("ACTILIB", 40), c("ACTISUBDIV", 1), c("ACTIPDEF", 1), c("TYPE_UTIL", 1), c("RESERVE", 1)},
          [&](dbf::DbfTable& t) {
              for (int a = 1; a <= 100; ++a) ligne(t, {QStringLiteral("A%1").arg(a), "Activité", "N", "N", "", "N"});
          });
    // Accounts 7010 to 7029. The revenue lines below use only 7010 to 7017, so each of them finds
    // its account here.
    table(dossier, "PLAN.DBF", {c("NCMPTE", 10), c("LCMPTE", 30), c("RESERVE", 1)}, [&](dbf::DbfTable& t) {
        for (int k = 0; k < 20; ++k) ligne(t, {QStringLiteral("70%1").arg(10 + k), "Produits", "N"});
    });
    // Saved with its columns and no record, as PREVISION is below: the zip list at the end names
    // both files.
    table(dossier, "PLANC.DBF", {c("NCMPTE", 10), c("LCMPTE", 30), c("RESERVE", 1)}, [](dbf::DbfTable&) {});
    const std::vector<dbf::DbfField> fb{c("SERVNUM", 10), c("DOMNUM", 10), c("ACTINUM", 10), c("NCMPTE", 10),
                                        n("BUDM"),        c("SERVGS", 1),  c("ORDRE", 3)};
    table(dossier, "FBDEP.DBF", fb, [&](dbf::DbfTable& t) {
        for (int k = 0; k < 2600; ++k) {
            const int r = ligne(t, {QStringLiteral("S%1").arg(1 + k % 50), QStringLiteral("D%1").arg(1 + k / 50 % 30),
                                    QStringLiteral("A%1").arg(1 + k / 1500 * 50 + k % 50), ""});
            t.SetCurrency(r, 4, Currency::fromUnits(1000 + k));
        }
    });
    table(dossier, "FBREC.DBF", fb, [&](dbf::DbfTable& t) {
        // The account changes every 50 lines, once all the services have had it, so the 400 pairs
        // differ: k = 399 gives S50 on 7017.
        for (int k = 0; k < 400; ++k) {
            const int r = ligne(t, {QStringLiteral("S%1").arg(1 + k % 50), "", "", QStringLiteral("70%1").arg(10 + k / 50 % 20)});
            t.SetCurrency(r, 4, Currency::fromUnits(500 + k));
        }
    });
    table(dossier, "PREVISION.DBF", {c("CODE_RUB", 10), c("PROC_ACHAT", 10), n("SEUIL_EPCP")}, [](dbf::DbfTable&) {});
    table(dossier, "SRH.DBF",
          {c("CHG_FCT1", 10), c("CHG_FCT2", 10), c("CHG_FCT3", 10), c("CHG_FCT4", 10), c("CHG_FCT5", 10), c("CHG_FCT6", 10),
           c("CHG_FCT7", 10), c("CALC_CNMPR", 1)},
          [&](dbf::DbfTable& t) { ligne(t, {"GLOBAL", "GLOBAL", "GLOBAL", "GLOBAL", "GLOBAL", "GLOBAL", "GLOBAL", "N"}); });
    table(dossier, "SRH_CF.DBF", {n("INDEX_CHG", 3, 0), c("LIBELLE", 40), c("TYPE_CF", 10), n("MONTANT")}, [&](dbf::DbfTable& t) {
        for (int k = 1; k <= 7; ++k) ligne(t, {QString::number(k), QStringLiteral("Charge %1").arg(k), "GLOBAL", "100"});
    });
    table(dossier, "SRH_DEP.DBF", {c("LIBELLE", 40), n("MONTANT")}, [&](dbf::DbfTable& t) {
        for (int k = 1; k <= 20; ++k) ligne(t, {QStringLiteral("Dépense %1").arg(k), "50"});
    });
    table(dossier, "SRH_IMPD.DBF", {c("LIBELLE", 40), c("DOMAINE", 10), c("ACTIVITE", 10), n("MONTANT")}, [&](dbf::DbfTable& t) {
        for (int k = 1; k <= 20; ++k) ligne(t, {QStringLiteral("Dépense %1").arg(k), "D1", "A1", "50"});
    });
    // The names must match those given to table above: a new table goes into the archive only if
    // it is listed here too.
    zip::ZipFiles(zip, dossier,
                  {"PREPBUD.DBF", "ETABLISSEMENTS.DBF", "PC_SERV.DBF", "FBSERV.DBF", "PC_DOMAINE.DBF", "PC_ACTIVITE.DBF",
                   "PLAN.DBF", "PLANC.DBF", "FBDEP.DBF", "FBREC.DBF", "PREVISION.DBF", "SRH.DBF", "SRH_CF.DBF", "SRH_DEP.DBF",
                   "SRH_IMPD.DBF"});
}

}  // namespace

int main(int argc, char** argv) {
    // The statement and the vote file are laid out as PDF, and Qt's font code needs a GUI
    // application object, not just the core one.
    QGuiApplication app(argc, argv);
    // Unbuffered, so the figures already measured are out even if a later part ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1), ('0750002B', 2, '0750002B', 'COLLEGE', 'O', 1)");
    admin->Execute("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2024)");
    admin->Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'N'");
    qor::bench::PurgerJournalPreparation(*admin);

    TdmMain dm;
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2024;
    s.dateTravail = QDate(2024, 3, 15);
    ScriptedMessageDialog box;
    ScopedMessageDialog scope(box);
    QTemporaryDir dossier;

    // 1. The reception.
    const QString arrivee = dossier.filePath("arrivee");
    QDir().mkpath(arrivee);
    // The tables are written in a folder of their own, so the arrival folder, which is all the
    // reception is told of, holds just the zip. The building of the archive stays outside the
    // timer.
    archive(dossier.filePath("tables"), QDir(arrivee).filePath(pilvo::budget_reception::NomArchive(s.etablissementId, 2024, true)));
    QElapsedTimer t;
    t.start();
    pilvo::budget_reception::TdmAssistRecepPrepaBud r(dm, s, dossier.filePath("travail"));
    // The reception proper runs only if the check accepts the folder. A failure does not stop the
    // program; it shows in the printed line and in the exit code.
    const bool ok = r.CtrlReceptAutorise(arrivee) && r.Receptionner();
    const double reception = Secondes(t);
    std::printf("reception of 3 000 budget lines with catering (%s, %lld lines): %.3f s\n", ok ? "ok" : "FAILED",
                static_cast<long long>(db::ScalarInteger(dm.MyConnection(), "SELECT COUNT(*) FROM IMPUTATIONS")), reception);
    std::printf("TIME reception-3000-lines %.3f\n", reception);

    // 2. The statement, on a second establishment: 200 services (100 of each type G and S), their
    // budget, and 500 validated decisions of one operation of two lines.
    admin->Execute("SET FOREIGN_KEY_CHECKS = 0");
    // Services, their references and their budget lines share the same numbers, 900001 to 900200,
    // so later statements can reach a budget line by arithmetic alone. The first hundred are of
    // type G, the others of type S.
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
                   "SELECT 900000 + seq, '0750002B', CONCAT('T', seq), 'Service', IF(seq <= 100, 'G', 'S'), seq FROM seq_1_to_200");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 900000 + seq, 900000 + seq, 'D' "
                   "FROM seq_1_to_200");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE, VALIDE) SELECT 900000 + seq, 900000 + seq, 1000, "
                   "'O' FROM seq_1_to_200");
    admin->Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (900000, '0750002B', 'I')");
    admin->Execute("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                   "SELECT 900000 + seq, 900000, 900000 + seq, 'R', 1000, seq FROM seq_1_to_200");
    admin->Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) "
                   "SELECT 900000 + seq, '0750002B', seq, IF(seq MOD 2 = 0, 'V', 'I'), '2024-02-01', 'A', 'N' FROM seq_1_to_500");
    admin->Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) SELECT 910000 + seq, '0750002B', 'M' FROM "
                   "seq_1_to_500");
    admin->Execute("INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO, NUMERO) SELECT 910000 + seq, "
                   "900000 + seq, 32, 'N', seq FROM seq_1_to_500");
    // Each decision's two lines carry the same amount and fall 100 budget lines apart, so one is
    // always on a G service and the other on an S service. Decision 1 puts E on 900002 and R on
    // 900102; decision 150 puts E on 900151 and, as 250 MOD 200 = 50, R on 900051.
    admin->Execute("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                   "SELECT 920000 + seq, 910000 + seq, 900001 + seq MOD 200, 'E', 5, 1 FROM seq_1_to_500 UNION ALL "
                   "SELECT 930000 + seq, 910000 + seq, 900001 + (seq + 100) MOD 200, 'R', 5, 2 FROM seq_1_to_500");
    // Turning the checks back on does not examine the rows already inserted, so the identifiers
    // above have to agree by themselves.
    admin->Execute("SET FOREIGN_KEY_CHECKS = 1");
    SessionContext s2 = SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750002B"), 1);
    s2.anneeExercice = 2024;
    s2.dateTravail = QDate(2024, 3, 15);
    t.restart();
    pilvo::budget_decisions::TdmEtatModifications etat(dm, s2);
    auto tableEtat = etat.Construire(false);
    // Read now because the table is moved into the report below and can no longer be asked
    // afterwards.
    const int lignesEtat = tableEtat->NombreLignes();
    TEntetePage entete = TEntetePage::Lire(dm.MyConnection(), s2.etablissementId);
    auto rapport = pilvo::budget_decisions::TdmEtatModifications::CreerEtat(std::move(tableEtat), false, entete);
    rapport->printToPdf(dossier.filePath("etat.pdf"));
    const double statement = Secondes(t);
    std::printf("statement over 200 services and 500 decisions (%d rows) to PDF: %.3f s\n", lignesEtat, statement);
    std::printf("TIME statement-200-services-500-decisions %.3f\n", statement);

    // 3. The vote file: a vote DBM over the received budget, 300 pending operations of two lines.
    admin->Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, REFERENCE) SELECT 950000 + seq, '0750001A', "
                   "'M', 'Vote' FROM seq_1_to_300");
    admin->Execute("INSERT INTO OPERATIONS_DBM (OPERATION_ID, CODE_OPERATION_ID, IO, NUMERO) SELECT 950000 + seq, 22, 'N', seq "
                   "FROM seq_1_to_300");
    // ROW_NUMBER gives ranks without gaps whatever the received identifiers are, so operation
    // 950000 + RN gets its line on the budget line of that rank. The bound at 900000 leaves out
    // the second establishment's lines.
    admin->Execute("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                   "SELECT 960000 + X.RN, 950000 + X.RN, X.IMPUTATION_ID, 'R', 10, 1 FROM (SELECT IMPUTATION_ID, ROW_NUMBER() "
                   "OVER (ORDER BY IMPUTATION_ID) AS RN FROM IMPUTATIONS WHERE IMPUTATION_ID < 900000) X WHERE X.RN <= 300");
    report::setHeadless(report::HeadlessSettings{dossier.filePath("pdf"), true});
    QDir().mkpath(dossier.filePath("pdf"));
    pilvo::budget_decisions::TdmGestionDBM gestion(dm, s, 1);
    // The answer has to be queued before the call, since the question comes up inside EditerCA.
    box.QueueAnswer(mrYes);  // the working capital
    t.restart();
    auto categorie = pilvo::budget_decisions::TDBMInfos::CreateCategorie(2);
    const bool imprime = gestion.EditerCA(categorie);
    const double vote = Secondes(t);
    std::printf("vote file of 300 operations to PDF (%s): %.3f s\n", imprime ? "printed" : "FAILED", vote);
    std::printf("TIME vote-file-pdf %.3f\n", vote);
    // Every part prints its TIME line even after a failure, so this code tells whether the
    // reception and the vote file really succeeded; the statement's row count is only printed.
    return ok && imprime ? 0 : 1;
}
