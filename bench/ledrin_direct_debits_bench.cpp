// The direct debits at a large college's scale, on the test base: 5 000 debtors (2 000 unless
// QOR_BENCH_PLEIN=1; the counts below follow) each with a signed
// mandate, a pupil and three open school-fee receivables (15 000), written by set-based inserts; then
// an adjustment run computed and executed (the allocation, a "pour ordre" receipt, the collections'
// receipt lines, the direct debits and the pain.008 file), a pain.008 document of 5 000 collections,
// the import of 3 000 pupils (read into the work tables, then written), the advance account's
// justification over the run's receipt lines, 200 rejects entered one by one on the run's collections,
// the settlement of the advances left, and the schedules of the 5 000 debtors over three due dates to PDF. Run through scripts/bench.
//   Prints TIME debits-<step> <s> and the counts; fails when a count or the books disagree.
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "replay_anchor.h"
#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "ledrin/direct_debits/advances/justification.h"
#include "ledrin/direct_debits/advances/settlement.h"
#include "ledrin/direct_debits/follow_up/schedules.h"
#include "ledrin/direct_debits/history/debit_history.h"
#include "ledrin/direct_debits/import/pupils_import.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/sepa/pain008.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using namespace qor::ledrin::direct_debits;

namespace {

// 2 000 debtors by default, the large college's 5 000 with QOR_BENCH_PLEIN=1.
const int kDebiteurs = bench::Taille(2000, 5000);
// Size of the generated export, and the figure expected twice at the end: as the pupils read from
// the file and as the rows of ELEVES after the import.
constexpr int kEleves = 3000;

// Creates the smallest establishment that can run direct debits, then its debtors in bulk. The
// order matters, as later statements copy or refer to rows written earlier. Ids are computed from
// one sequence: debtor 7 is 100007, with mandate 200007 and pupil 300007. Its receivables are rows
// 19, 20 and 21, since 1 + (seq - 1) DIV 3 gives 7 for each, with amounts 40, 25 and 30.
void preparer(db::Connection& c) {
    const char* const sql[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES, SEPA) VALUES (1, 'E', 2018, 2, 'O')",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (1, 'DRFIP PARIS', '0750100', "
        "'FR7630001007941234567890185')",
        "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, IBAN, TITULAIRE, ICS, TENEUR_ID) VALUES (1, '0750001A', "
        "'FR7610107001011234567890129', 'LYCEE DU BANC', 'FR72ZZZ123456', 1)",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, PATRONYME_ABREGE, COMPTA_GENE, PRELEVEMENT, "
        "COMPTE_DEPOT_ID, PRELEVEMENT_MIN) VALUES ('0750001A', 1, '0750001A', 'LYCEE DU BANC', 'BANC', 'O', 'O', 1, 0)",
        "INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (99901, 'B5117', 'P'), (99902, 'B4191', 'A'), "
        "(99903, 'B4112', 'F'), (99904, 'B4664', 'R'), (99905, 'B5159', 'C')",
        "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (99903, 'FRSCO')",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT COMPTE_REFERENCE_ID, "
        "'0750001A', COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID BETWEEN 99901 AND 99905",
        "UPDATE ETABLISSEMENTS SET COMPTE_PRLVT = 99901, COMPTE_REJET_PRLVT = 99901, COMPTE_AVANCE = 99902, COMPTE_REMBOURSEMENT = 99904, "
        "COMPTE_PAIEMENT = 99905",
        "INSERT INTO QUALITES_ELEVES (QUALITE_ELEVE_ID, LIBELLE_LONG, LIBELLE_COURT) VALUES ('2', 'DP', 'DP')",
        "INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, DEFAUT, CODE, LIBELLE) VALUES (1, 'O', 'D', 'D')",
        "INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT, RANG) VALUES (1, '2018-01-01', 1)",
        "INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, TRIMESTRE, "
        "EXERCICE) VALUES (1, '0750001A', '2018-06-20', 'AJ', 1, 2018)",
        "INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, TITULAIRE_COMPTE, OK_POUR_PRELEVER, DEBUT_PRELEV, "
        "VERSE, MANDAT_SEPA_ID) SELECT 100000 + seq, '0750001A', CONCAT('B', seq), CONCAT('FAMILLE ', seq), 'Jean', "
        "CONCAT('FAMILLE ', seq), 'O', '2017-09-01', MOD(seq, 7) * 10, 200000 + seq FROM seq_1_to_5000",
        "INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, ETAT, ORIGINE, SIGNATURE, RUM, TITULAIRE_COMPTE, IBAN, BIC) SELECT "
        "200000 + seq, 100000 + seq, 'A', 'S', '2017-09-01', CONCAT('FR72ZZZ12345620170901SRH', seq), CONCAT('FAMILLE ', seq), "
        "'FR7630001007941234567890185', 'BDFEFRPPCCT' FROM seq_1_to_5000",
        "INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, DEBITEUR_ID, QUALITE_ELEVE_ID, CATEGORIE_REVENU_ID) "
        "SELECT 300000 + seq, '0750001A', LPAD(seq, 5, '0'), CONCAT('ELEVE ', seq), 'Eve', 100000 + seq, '2', 1 FROM seq_1_to_5000",
        "INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, ETABLISSEMENT_ID, EN_ATTENTE, "
        "EXERCICE) SELECT 400000 + seq, CONCAT('C', seq), '2018-01-10' + INTERVAL MOD(seq, 3) DAY, 1, '1', "
        "LPAD(1 + (seq - 1) DIV 3, 5, '0'), '0750001A', 'N', 2018 FROM seq_1_to_15000",
        "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ARCHIVE, ANNULEE, MONTANT_TOTAL, REFERENCE) "
        "SELECT 500000 + seq, 400000 + seq, 99903, 'N', 'N', 25 + MOD(seq, 4) * 5, CONCAT('ELEVE ', 1 + (seq - 1) DIV 3) FROM "
        "seq_1_to_15000",
        "ANALYZE TABLE DEBITEURS, MANDATS_SEPA, ELEVES, CREANCES, VERSIONS_CREANCES",
    };
    // The statements are written for the full scale, and the sequence names act as placeholders:
    // with 2 000 debtors they become seq_1_to_6000 and seq_1_to_2000. Neither name contains the
    // other, so the two replacements do not interfere. A new statement needs one of these two
    // names to follow the chosen scale.
    for (const char* s : sql)
        c.Execute(QString::fromUtf8(s)
                      .replace(QStringLiteral("seq_1_to_15000"), QStringLiteral("seq_1_to_%1").arg(3 * kDebiteurs))
                      .replace(QStringLiteral("seq_1_to_5000"), QStringLiteral("seq_1_to_%1").arg(kDebiteurs)));
}

// The student-records export of `n` pupils, each with a responsible person of his own.
QByteArray exportXml(int n) {
    // The heading names the establishment that main imports into; the elements opened here are
    // closed by the return.
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><BEE><PARAMETRES><UAJ>0750001A</UAJ><ANNEE_SCOLAIRE>2017"
                   "</ANNEE_SCOLAIRE></PARAMETRES><DONNEES><ELEVES>";
    // A single arg call fills every %1 of the pupil, so number, names and address agree: i = 1
    // gives pupil 60001 with parent PARENT 60001. The numbers start above the 00001 to 05000 of
    // the prepared pupils, so none coincides with them.
    for (int i = 1; i <= n; ++i)
        x += QStringLiteral("<ELEVE><ELENOET>%1</ELENOET><NOM>IMPORT %1</NOM><PRENOM>Eve</PRENOM><CODE_REGIME>2</CODE_REGIME>"
                            "<RESP_FINANCIER><NOM>PARENT %1</NOM><PRENOM>Jean</PRENOM><IBAN_CODE_PAYS_CLE>FR76"
                            "</IBAN_CODE_PAYS_CLE><RIB>30001007941234567890185</RIB><BIC>BDFEFRPPCCT</BIC><LL_COMPTE>PARENT "
                            "%1</LL_COMPTE><LIGNE1_ADRESSE>%1 RUE DE PARIS</LIGNE1_ADRESSE><CODE_POSTAL>75001</CODE_POSTAL>"
                            "<LIBELLE_POSTAL>PARIS</LIBELLE_POSTAL></RESP_FINANCIER></ELEVE>")
                 .arg(60000 + i)
                 .toUtf8();
    return x + "</ELEVES></DONNEES></BEE>";
}

}  // namespace

// Plays a debit campaign in sequence on one base: allocation, run, justification, rejects,
// settlement, schedules, then a stand-alone pain.008 document and the import. Each step works on
// what the earlier ones left, so moving one changes what the others measure. A failed check adds
// to fautes and the bench goes on, which lets one launch report several failures.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qor::setCurrentProgram(qor::ledrin::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, preparer);
    bench::SessionAgence session(tdb, QDate(2018, 6, 15));
    TdmMain& dm = session.dm;
    SessionContext& ctx = session.s;
    run::TdmAssistPrelevement module(dm, ctx);
    // Takes the run's files, the schedules' PDF and the import zip; the folder is removed when
    // main ends.
    QTemporaryDir dossier;
    int fautes = 0;

    // Started before the establishment is opened, so the allocation time includes reading it, the
    // debtors and the receivables as well as the computation.
    QElapsedTimer t;
    t.start();
    sepa::PlanPrelevement p;
    p.type = run::TypeRun::Ajustement;
    p.etab = module.OuvrirEtabAPrelever(QStringLiteral("0750001A"));
    // The due date inserted by preparer with the kind AJ, on the same 20 June as the dates set on
    // the next line.
    p.echeanceId = 1;
    p.echeance = p.reglement = QDate(2018, 6, 20);
    p.dossier = dossier.path();
    std::vector<run::DebiteurAjustement> debiteurs;
    std::vector<run::CreanceAjustement> creances;
    // Fills both vectors. The debtors are used again further down for the pain.008 document, so
    // they have to outlive the run.
    module.DonneesAjustement(QStringLiteral("0750001A"), 1, 2018, debiteurs, creances);
    auto r = run::AffecterAvances(debiteurs, creances, p.etab.minimum);
    std::printf("TIME debits-allocation %.3f\n", bench::Secondes(t));
    std::printf("debits: %zu debtors, %zu receivables, %zu to collect\n", debiteurs.size(), creances.size(), r.aPrelever.size());
    // Two tests joined by an or, hence one fault at most. Each debtor must come with exactly three
    // receivables.
    fautes += debiteurs.size() != static_cast<std::size_t>(kDebiteurs) || creances.size() != 3u * kDebiteurs;
    // ExecuterPrelevement receives the allocation only through the plan, so each result it needs
    // has to be carried over here.
    p.aPrelever = r.aPrelever;
    p.nonPreleves = r.nonPreleves;
    p.affectations = r.affectations;
    p.utilise = r.utilise;
    p.creancesAPrelever = r.creancesAPrelever;
    p.totalAffecte = r.totalAffecte;
    // Built ahead of the run and measured after it with the run's time and statement count, to set
    // the two ways of writing the same rows side by side.
    auto rejeu = std::make_unique<bench::RejeuEnsembliste>(*admin);
    bench::ProfilSession profil(dm.MyConnection());
    // A running counter of the session, so only the difference between two readings means
    // something. It is read after the profile is set up, which keeps that setup out of the count.
    const long long questions = bench::StatutSession(dm.MyConnection(), "Questions");
    t.restart();
    // The moment is a constant and not the clock, so it is the same at every launch of the bench.
    const auto execution = sepa::ExecuterPrelevement(module, p, QDateTime(QDate(2018, 6, 15), QTime(9, 0)));
    // Read before the counter is queried again, so that query is not timed. The variable shares
    // its name with the namespace run, but a name before :: is looked up among namespaces and
    // types only, so run::Sequences further down still compiles.
    const double run = bench::Secondes(t);
    const long long runStatements = bench::StatutSession(dm.MyConnection(), "Questions") - questions;
    std::printf("TIME debits-adjustment-run %.3f\n", run);
    std::printf("debits-adjustment-run: %lld statements\n", runStatements);
    profil.Imprimer("debits-adjustment-run", static_cast<long long>(p.aPrelever.size()));
    if (!execution.ok) {
        std::printf("debits: the run failed: %s\n", execution.message.toUtf8().constData());
        ++fautes;
    }
    // The same rows written set-based in one journalled transaction.
    rejeu->Mesurer(dm, "debits-adjustment-run", run, runStatements);
    rejeu.reset();

    // The justification over the run's receipt lines.
    advances::TdmAssistJustification justification(dm, ctx);
    // Comes before the rejects and the settlement, so it works on the receipt lines as the run
    // left them.
    t.restart();
    const auto j = justification.Calculer(QStringLiteral("0750001A"));
    std::printf("TIME debits-justification %.3f\n", bench::Secondes(t));
    std::printf("debits: justification of %zu receipt lines, %zu debtors holding an advance\n", j.listeEncaissement.size(),
                j.listeAvance.size());

    // 200 rejects, each in its transaction, on the run's collections.
    history::TdmVisuHistoPrelevements histo(dm, ctx);
    Currency total;
    bool rejet = false;
    // Reads back the collections of the run's due date; their ids are what the rejects need. total
    // and rejet are filled by the call and not used afterwards.
    const auto collectes = histo.OuvrirEcheance(QStringLiteral("0750001A"), QDate(2018, 6, 20), total, rejet);
    t.restart();
    int rejets = 0;
    // Takes every seventh collection, which spreads the rejects over the list. A result whose
    // enregistre is false adds nothing and the loop moves on; it ends at 200 recorded rejects or
    // at the end of the list.
    for (std::size_t i = 0; i < collectes.size() && rejets < 200; i += 7)
        rejets += histo.EnregistreRejet(history::ModeRejet::Rejet, collectes[i].prelevementId, QStringLiteral("P")).enregistre;
    std::printf("TIME debits-rejects-200 %.3f\n", bench::Secondes(t));
    std::printf("debits: %d rejects of %zu collections\n", rejets, collectes.size());
    // Adding 6 before the division rounds up, which gives the number of indexes visited: 1 000
    // collections give 1006 / 7 = 143, from index 0 to 994. The limit of 200 applies from 1 394
    // collections on.
    fautes += rejets != std::min<int>(200, static_cast<int>((collectes.size() + 6) / 7));

    // The settlement of what advances are left.
    advances::TdmAssistSoldeAvances solde(dm, ctx);
    // Placed after the rejects, so the settlement deals with the advances as they stand once those
    // are recorded.
    t.restart();
    const auto s = solde.Executer(QStringLiteral("0750001A"));
    std::printf("TIME debits-advances-settlement %.3f\n", bench::Secondes(t));
    fautes += !s.effectue;

    // The schedules of the 5 000 debtors to PDF.
    admin->Execute(QStringLiteral("INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, "
                                  "CATEGORIE_REVENU_ID, MONTANT, AUTO) VALUES (900001, '0750001A', '2', 1, 42.5, 'N')"));
    // The three due dates are added only now, so the adjustment run above was carried out with its
    // own due date as the only one in the table.
    admin->Execute(QStringLiteral("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, "
                                  "AVANCE_AJUST) VALUES (2, '0750001A', '2018-09-20', 'AV'), (3, '0750001A', '2018-10-20', 'AV'), "
                                  "(4, '0750001A', '2018-12-20', 'AV')"));
    follow_up::TdmAssistEcheanciers echeanciers(dm, ctx);
    t.restart();
    // Reading the letters and printing them are timed apart, to tell the cost of the queries from
    // that of the layout.
    const auto lettres = echeanciers.Echeanciers(QStringLiteral("0750001A"), false);
    std::printf("TIME debits-schedules-read %.3f\n", bench::Secondes(t));
    t.restart();
    // The sender is read inside this measure too, along with the creation of the report.
    follow_up::CreerEcheanciers(echeanciers.LireExpediteur(QStringLiteral("0750001A")), ctx.dateTravail, lettres)
        ->printToPdf(dossier.filePath(QStringLiteral("echeanciers.pdf")));
    std::printf("TIME debits-schedules-pdf-%d %.3f\n", kDebiteurs, bench::Secondes(t));
    std::printf("debits: %zu schedule letters\n", lettres.size());
    // Every debtor must get one letter, including those the run did not collect from.
    fautes += lettres.size() != static_cast<std::size_t>(kDebiteurs);

    // A file of 5 000 collections.
    run::Sequences sequences;
    std::vector<run::TLigneDebiteur> lignes;
    // All lines are copied before the next loop takes their addresses: growing the vector
    // afterwards could move them and leave the pointers given to MajLigne dangling.
    for (const auto& d : debiteurs) lignes.push_back(d.ligne);
    // Every debtor gets the same amount and the same sequence, whatever the allocation decided, so
    // the document has as many collections as there are debtors.
    for (auto& l : lignes) {
        l.aPrelever = Currency::fromRaw(123400);
        l.sequence = QLatin1Char('F');
        sequences.MajLigne(&l);
    }
    sepa::TdmPrelevementXML xml(dm, ctx);
    t.restart();
    // Trouver's result is dereferenced at once, which relies on the loop above having put lines in
    // sequence F. The document stays in memory and only its size is reported, so no disk write is
    // timed.
    const QByteArray doc = xml.DocumentXML(*sequences.Trouver(QLatin1Char('F')), p.etab, p.reglement, p.echeance,
                                           QDateTime(QDate(2018, 6, 15), QTime(9, 0)), 9);
    std::printf("TIME debits-pain008-%d %.3f\n", kDebiteurs, bench::Secondes(t));
    std::printf("debits: file of %lld bytes\n", static_cast<long long>(doc.size()));

    // 3 000 pupils imported.
    const QString zip = dossier.filePath(QStringLiteral("ExportXML_QOR_0750001A.zip"));
    {
        // The block commits and closes the archive before ReceptionXML opens the same path.
        auto z = zip::ZipArchive::Open(zip, zip::ZipArchive::Mode::Create);
        z->AddData(QStringLiteral("0750001A.xml"), exportXml(kEleves));
        z->Commit();
    }
    import::TdmAssistRecepResponsables recep(dm, ctx);
    t.restart();
    // The first half of the import: it loads the work tables from which Executer writes, so the
    // two calls go in this order on the same module.
    const auto lu = recep.ReceptionXML(zip, QStringLiteral("0750001A"), false, QStringLiteral("0750001A"));
    std::printf("TIME debits-import-read-3000 %.3f\n", bench::Secondes(t));
    t.restart();
    recep.Executer(QStringLiteral("0750001A"), false);
    std::printf("TIME debits-import-write-3000 %.3f\n", bench::Secondes(t));
    fautes += lu.eleves != kEleves;
    const auto eleves = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM ELEVES"));
    std::printf("debits: %lld pupils after the import\n", static_cast<long long>(eleves));
    // Preparer had already created one pupil per debtor, so a total equal to the import alone
    // means that those pupils are gone and the imported ones stand in their place.
    fautes += eleves != kEleves;
    // Checked last, so that the books are judged after every step that wrote to them.
    const auto casses = db::CheckBooks(*admin);
    std::printf("debits: %zu broken invariants\n", casses.size());
    fautes += !casses.empty();
    return fautes == 0 ? 0 : 1;
}
