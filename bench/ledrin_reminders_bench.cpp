// The reminders: the friendly reminders' selection over 50 000 outstanding receivables of one
// establishment (with their versions, a tenth already reminded, a tenth settled), then the letters
// of 2 000 of them laid out and written to PDF. Run through scripts/bench.
//   Prints TIME reminders-selection-5e4 <s> and TIME reminders-letters-2e3-pdf <s>, and checks the
//   counts (40 000 due, 2 000 pages).
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/reminders/reminders_selection.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receivables_test;
using namespace qor::ledrin::reminders;

namespace {

// Fills the base with set-based inserts, then times two stages in turn, the second fed by the
// first. RechercherCreances returns the receivables due, and the impression part of the first
// kLettres of them becomes the letters that are rendered and written to PDF. The exit code is 0
// only if both the selection's count and the page count are the expected ones.
constexpr int kCreances = 50000;
constexpr int kLettres = kMaxCreancesRelancees;

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const Comptes comptes = PreparerBase();
    Poste poste;
    // Stage 1 is referenced by the reminders inserted below. IGNORE keeps any stage that already
    // exists.
    for (int e = 1; e <= 5; ++e)
        Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (%1, 'Etape %1')").arg(e));
    // Written by the server itself: every tenth receivable settled, every tenth (another one)
    // already reminded once.
    Sql(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, "
                       "EXERCICE, NUMERO_SAISIE, MONTANT_REALISE) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                       "FROM N WHERE I < %1) SELECT 6000000 + I, CONCAT('18CB2', LPAD(I, 7, '0'), '0'), "
                       "'2018-03-01' + INTERVAL (I MOD 90) DAY, '2', '%2', 'N', 2018, I, IF(I MOD 10 = 0, 80, 0) FROM N")
            .arg(kCreances)
            .arg(QString::fromLatin1(kCollege)));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, "
                       "DATE_VERSION, MONTANT_TOTAL, REFERENCE, DEBITEUR, NO_VERSION) SELECT CREANCE_ID, CREANCE_ID, %1, 'N', "
                       "'N', DATE_CREANCE, 80, CONCAT('FRAIS ', CREANCE_ID), CONCAT('DEBITEUR ', CREANCE_ID), 1 FROM CREANCES "
                       "WHERE CREANCE_ID > 6000000")
            .arg(comptes.divers));
    // 6000000 is a multiple of 10, so the ids ending in 5 are the rows where I MOD 10 = 5: 6000015
    // is reminded, 6000010 is settled, and no receivable is both.
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                       "DATE_EDITION) SELECT CREANCE_ID, CREANCE_ID, 1, '2018-05-02' FROM CREANCES WHERE CREANCE_ID > 6000000 "
                       "AND CREANCE_ID MOD 10 = 5"));
    Sql(QStringLiteral("ANALYZE TABLE CREANCES, VERSIONS_CREANCES, EDITIONS_CONTENTIEUX"));

    TdmAssistEditRelancesContentieux dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    CriteresRelance c;
    c.enAttente = true;
    c.genre = 1;
    c.etablissementId = QString::fromLatin1(kCollege);
    c.origine = QStringLiteral("2");
    c.compteId = comptes.divers;
    c.debut = QDate(2018, 1, 1);
    c.fin = QDate(2018, 6, 30);
    QElapsedTimer t;
    t.start();
    const std::vector<LigneRelance> dues = dm.RechercherCreances(c);
    std::printf("TIME reminders-selection-5e4 %.3f (%zu receivables due)\n", Secondes(t), dues.size());
    // Settled and reminded rows are a fifth of the total: 50000 - 10000 = 40000. Leaving here on
    // any other count also keeps the dues[i] below within bounds.
    if (dues.size() != static_cast<std::size_t>(kCreances - kCreances / 5)) return 1;

    std::vector<CreanceRelancee> lettres;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kLettres); ++i) lettres.push_back(dues[i].impression);
    const Signataire s = dm.ChargerSignataire(QString::fromLatin1(kCollege));
    QTemporaryDir dossier;
    // The signatory is loaded before the restart, so this time covers building, rendering and
    // writing the letters only.
    t.restart();
    auto rapport = CreerLettresRelance(lettres, GenreLettre::RelanceAmiable, QStringLiteral("Nous vous rappelons votre dette."), s);
    const auto pages = rapport->render();
    report::writePdf(*pages, dossier.path() + QStringLiteral("/relances.pdf"));
    std::printf("TIME reminders-letters-2e3-pdf %.3f (%d pages)\n", Secondes(t), static_cast<int>(pages->pageCount()));
    // Each letter must fill exactly one page; a letter running onto a second page fails the bench.
    return pages->pageCount() == kLettres ? 0 : 1;
}
