// The daily receipt sheets: one edition over 10 000 pending receipt lines in 50 establishments (the
// flags, the sheets and the attachments in one transaction, the sheets laid out and written to PDF,
// then the entries written, the receipts dated and the whole committed). Run through scripts/bench.
//   Prints TIME daily-sheets-10000-prepare <s>, TIME daily-sheets-10000-pdf <s>,
//   TIME daily-sheets-10000-post <s>, and checks that every line was posted on one sheet per
//   establishment and that the entries balance the lines.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "receipts_support.h"
#include "framework/report_heading.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "ledrin/receipts/posting/daily_sheets_report.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receipts_test;

namespace {

// Sizes the data and also sets the expected result: it bounds the sequences that create the
// establishments and their accounts, spreads the receipts by modulo, and is the number of sheets
// the exit check wants. Establishment codes pad the index to three digits.
constexpr int kEtablissements = 50;
constexpr int kLignes = 10000;

}  // namespace

// Fills the base by set-based inserts, then times the three stages of one edition with the same
// timer, restarted after each printed line. The edition object lives through all three: its
// construction prepares, its Items feed the report, and Terminer posts.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bench::PosteEncaissements poste;
    // The final check counts the sheets of type FQE in the whole table, so sheets already there
    // would distort it.
    Sql(QStringLiteral("DELETE FROM FICHES_ENCAISSEMENTS"));
    // Establishments 0760100A.. with ETAB_ID 100.., each a bank 5151 and a revenue account 7067.
    Sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_GENE, "
                       "COMPTA_BUD, TYPE_STRUCTURE) WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE "
                       "I < %1) SELECT CONCAT('0760', LPAD(I, 3, '0'), 'A'), 100 + I, '0750001A', CONCAT('LYCEE ', I), "
                       "'PARIS', 'O', 'O', 1 FROM N")
            .arg(kEtablissements - 1));
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) WITH RECURSIVE "
                       "N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) SELECT 995000 + 2 * I, "
                       "CONCAT('0760', LPAD(I, 3, '0'), 'A'), '5151', 'Banque', '5' FROM N UNION ALL SELECT 995001 + 2 * I, "
                       "CONCAT('0760', LPAD(I, 3, '0'), 'A'), '7067', 'Ventes', '7' FROM N")
            .arg(kEtablissements - 1));
    // Receipts are dealt out in turn, 200 to each establishment. For I = 73: ETAB_ID 123, account
    // 995046 and an amount of 83.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, "
                       "TIREUR, DATE_SAISIE) WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 8000000 + I, 1 + I, 100 + I MOD %2, 995000 + 2 * (I MOD %2), 10 + I MOD 90, "
                       "CONCAT('TIREUR ', I), '2018-06-14' FROM N")
            .arg(kLignes - 1)
            .arg(kEtablissements));
    // One line per receipt, under the receipt's own id and for its full amount. COMPTE_CG_ID + 1
    // moves from the bank account to the revenue account of the same establishment; the id floor
    // keeps other receipts out.
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, MONTANT, "
                       "COMPTE_CG_ID, REFERENCE) SELECT ENCAISSEMENT_COMPTABLE_ID, ENCAISSEMENT_COMPTABLE_ID, MONTANT, "
                       "COMPTE_CG_ID + 1, 'CANTINE' FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID >= 8000000"));
    qor::bench::PurgerJournalPreparation(Connexion());

    SessionContext ctx = College();
    ctx.etablissementId = QString::fromLatin1(kAgence);
    ledrin::posting::TdmFichesQuotidiennes dm(*poste.dm, ctx);
    QElapsedTimer t;
    t.start();
    // Held by pointer so that it can be destroyed at a chosen moment, inside the last measure.
    auto edition = std::make_unique<ledrin::posting::EditionFQE>(dm, QDateTime(ctx.dateTravail, QTime(10, 30)));
    std::printf("TIME daily-sheets-10000-prepare %.3f (%zu items, %lld establishments flagged)\n", Secondes(t),
                edition->Items().size(), static_cast<long long>(edition->Etablissements().size()));
    t.restart();
    TEntetePage entete = TEntetePage::Lire(poste.dm->MyConnection(), ctx.etablissementId);
    entete.dateTravail = ctx.dateTravail;
    auto etat = ledrin::posting::CreerEtatFichesQuotidiennes(entete, edition->Items());
    QTemporaryDir dossier;
    // Rendering and writing are separate calls, both inside the PDF measure, as are the reading of
    // the heading and the creation of the report.
    const auto document = etat->render();
    report::writePdf(*document, dossier.path() + QStringLiteral("/fqe.pdf"));
    std::printf("TIME daily-sheets-10000-pdf %.3f\n", Secondes(t));
    t.restart();
    edition->Terminer();
    // Destroyed before the time is read, so whatever the edition releases counts as posting, and
    // the checks below query the base once it is gone.
    edition.reset();
    std::printf("TIME daily-sheets-10000-post %.3f\n", Secondes(t));
    const long long attente = Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NULL"));
    const long long fiches = Entier(QStringLiteral("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS WHERE TYPE = 'FQE'"));
    // Compares all receipt lines with the debits of the entries of origin EN; ABS makes a gap show
    // in either direction.
    const long long ecart = Entier(QStringLiteral(
        "SELECT ABS((SELECT SUM(MONTANT) FROM LIGNES_ENCAISSEMENTS) - (SELECT SUM(L.DEBIT) FROM LIGNES_ECRITURES L JOIN "
        "ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID WHERE E.ORIGINE = 'EN'))"));
    std::printf("%lld lines still pending, %lld sheets, difference %lld\n", attente, fiches, ecart);
    return attente == 0 && fiches == kEtablissements && ecart == 0 ? 0 : 1;
}
