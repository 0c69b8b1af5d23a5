// The histories and certificates: 500 waiting re-imputations given their certificates and printed to
// PDF in one edition; the mandates' feuillet of 20 000 liquidations on 300 accounts (its rows, the
// recapitulation held in memory, the PDF); a mandate's supporting documents changed with 1 000 later
// slips to move. Run through scripts/bench.
//   Prints TIME histories-certificates-500, histories-feuillet-2e4, histories-pieces-1e3 and checks
//   the counts.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/report_heading.h"
#include "pilvo/corrections/certificates/certificate_report.h"
#include "pilvo/corrections/certificates/certificates.h"
#include "pilvo/corrections/histories/feuillet_report.h"
#include "pilvo/corrections/histories/histories.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;

// Runs three stages in a fixed order on one seeded database: certificates are numbered and
// printed, the mandates' feuillet is read and printed, then one liquidation's document count is
// changed. The order matters, because the feuillet's expected line count includes the two sides of
// each certificate issued by the first stage. The stages share one session and one output
// directory, and the timer is restarted between them. The exit code depends on the counts gathered
// along the way, not on the durations.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) VALUES "
        "(1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VS', 'Vie scolaire', 'G', 2)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 2, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', 'Pédagogie')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (200, '0750001A', '0LAB', 'Laboratoires')",
        // 300 accounts, each with its budget line of AP.
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) SELECT 60000 + seq, "
        "CONCAT('6', LPAD(seq, 4, '0')), CONCAT('Compte ', seq), 'D' FROM seq_1_to_300",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT seq, 60000 + seq, '0750001A' FROM seq_1_to_300",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) SELECT seq, 11, "
        "100, 200, seq, 'O', 1000000 FROM seq_1_to_300",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) VALUES "
        "(1001, 12, 100, 200, 1, 'O', 0)",
        "INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (900001, '00001A', "
        "'DUPONT', 2)",
        // Slip 1 with one mandate per account; 1 000 later slips.
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_MANDATEMENT, DATE_EDITION) SELECT seq, "
        "'0750001A', seq, 'MD', '2024-03-01', '2024-03-01' FROM seq_1_to_1001",
        "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, MONTANT) SELECT seq, '0750001A', 1, seq, "
        "'O', 0 FROM seq_1_to_300",
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ORIGINE, DATE_SAISIE, MANDAT_ID, "
        "NB_PIECES_MODIFIE, REFERENCE) SELECT seq, '0750001A', seq, 900001, 'I', '2024-02-20', 1 + seq MOD 300, 1, CONCAT('F', seq) "
        "FROM seq_1_to_20000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID) "
        "SELECT seq, seq, 1 + seq MOD 300, 10 + seq MOD 90, 1 + seq MOD 300 FROM seq_1_to_20000",
        // 500 waiting re-imputations onto VS.
        "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, LIQUIDATION_IMPUTATION_ID) SELECT 4000000 + seq, 1, 'N', "
        "seq FROM seq_1_to_500",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
        "SELECT 5000000 + seq, seq, 1001, 5, 4000000 + seq FROM seq_1_to_500",
    };
    // Runs the statements in array order, which puts accounts before budget lines and mandates
    // before the liquidations that name them.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    QTemporaryDir dossier;
    // The page heading is read once, before the timer starts, and serves both reports.
    const TEntetePage entete = TEntetePage::Lire(dm.MyConnection(), QStringLiteral("0750001A"));

    pilvo::certificates::TdmCertificats cert(dm, session.s);
    QElapsedTimer t;
    t.start();
    // Editer hands the certificate lines to this callback, which builds the report and writes the
    // PDF before returning true. The printing is therefore inside the measured time. The lambda
    // captures by reference, which holds as long as it is called during Editer, while cert, entete
    // and dossier are alive.
    const auto edition = cert.Editer([&](db::Dataset& lignes) {
        auto r = pilvo::certificates::CreerCertificats(lignes, entete, cert.LireSignataires(), 2);
        report::writePdf(*r->render(), dossier.filePath(QStringLiteral("cert.pdf")));
        return true;
    });
    const double certificats = Secondes(t);
    std::printf("500 certificates numbered and printed to PDF: %zu, %.3f s\n", edition.ids.size(), certificats);

    pilvo::histories::TdmHistoMandats mandats(dm, session.s);
    // Declared outside the block because the message and the final check need it after the rows
    // are gone.
    std::size_t lignes = 0;
    t.restart();
    {
        // The rows stay in memory while the report is built and printed. They are released at the
        // end of the block, before the time is read, so freeing them is counted too.
        const auto rows = mandats.Edition(0, QString());
        // 21000 is expected: the 20 000 seeded lines plus 500 certificates * 2 sides.
        lignes = rows.size();
        auto r = pilvo::histories::CreerFeuillet(pilvo::histories::TMembre::Mandats, pilvo::histories::LignesFeuillet(rows), entete, 2);
        report::writePdf(*r->render(), dossier.filePath(QStringLiteral("feuillet.pdf")));
    }
    const double feuillet = Secondes(t);
    std::printf("mandates feuillet: %zu lines on 300 accounts, %.3f s\n", lignes, feuillet);

    t.restart();
    // Liquidation 20000 was seeded with one document and belongs to a mandate of slip 1. Going
    // from 1 to 4 adds 3, which has to be carried to each of the 1 000 slips after it.
    const auto maj = mandats.MajNbPieces(20000, 1, 4);
    const double pieces = Secondes(t);
    // Looks for exactly that difference of 3. The preparation does not set this column, so a match
    // comes from the change just made. The query runs after the time has been taken.
    const long long deplaces = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE TOTAL_NB_PIECES_ANTERIEURS = 3"));
    std::printf("supporting documents changed, %lld later slips moved: %.3f s\n", deplaces, pieces);

    // Printed ahead of the final test, so the figures appear even when a count is off.
    std::printf("TIME histories-certificates-500 %.3f\n", certificats);
    std::printf("TIME histories-feuillet-2e4 %.3f\n", feuillet);
    std::printf("TIME histories-pieces-1e3 %.3f\n", pieces);
    // 20 000 liquidations and 500 certificates' two sides.
    return edition.ids.size() == 500 && lignes == 21000 && maj.issue == pilvo::histories::IssueMaj::Sauvee && deplaces == 1000 ? 0 : 1;
}
