// The handover documents of a large establishment: the handover-day balance of the general values of
// 5 000 accounts over 1 000 000 entry lines (one entry in ten an opening balance) read and printed to
// PDF, and the 10 000 lines of a supplies inventory read and printed to PDF. Run through scripts/bench.
//   Prints TIME <name> <seconds>.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/handover/handover_balance.h"
#include "ledrin/closing/handover/supplies_inventory.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::ledrin::handover;

// Loads the books and the inventory through the admin connection, then opens a data module with
// the application's own parameters and times each document in two parts, reading and PDF. The rows
// read in the first part are kept for the second. No count is compared with an expected value, so
// the printed row counts are what shows that the data was found.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    // The statements below name their tables without a schema, so the admin connection needs its
    // default database set first.
    admin->Execute(QStringLiteral("USE `%1`").arg(tdb.Name()));
    admin->Execute(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Spreads 5 000 accounts over 8 classes of 625. Row 1 is 10000 in class 1, row 626 is 20000 in
    // class 2, and row 5000 is 80624 in class 8.
    admin->Execute(
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) "
        "SELECT seq, '0750001A', CONCAT(1 + (seq - 1) DIV 625, LPAD((seq - 1) MOD 625, 4, '0')), "
        "CONCAT('Compte ', seq), 1 + (seq - 1) DIV 625 FROM seq_1_to_5000");
    {
        // The braces bound the lifetime of this object: it is destroyed once the entries are in,
        // before the inventory is loaded and the tables are analysed.
        qor::bench::EnMasse masse(*admin, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
        admin->Execute(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) "
                                      "SELECT seq, '0750001A', 'G', IF(seq MOD 10 = 0, 'BE', 'OC') FROM seq_1_to_100000"));
        qor::bench::InsererLignesEcritures(
            *admin, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT"),
            QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 10, 1 + (seq * 7919) MOD 5000, 1 + (seq - 1) MOD 10, "
                           "IF(seq MOD 2 = 0, (seq MOD 997) + 0.25, NULL), IF(seq MOD 2 = 1, (seq MOD 991) + 0.5, NULL) "
                           "FROM seq_1_to_1000000"));
        qor::bench::RecopierEcritures(*admin);
    }
    // The join supplies the reference account's id to each article; with no plan row numbered 322
    // it would insert nothing. The global value is 3 x 1.255 = 3.765.
    admin->Execute(
        "INSERT INTO INVENTAIRES (INVENTAIRE_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_CG_ID, DESIGNATION, UNITE, NOMBRE, "
        "VALEUR_UNITAIRE, VALEUR_GLOBALE, TYPE_JUSTIF) SELECT seq, '0750001A', R.COMPTE_REFERENCE_ID, CONCAT('Article ', "
        "seq), 'u', 3, 1.255, 3.765, 'G' FROM seq_1_to_10000 JOIN COMPTES_REFERENCES_PLAN R ON R.NUMERO = '322'");
    // Account 1875 is in class 3, since 1 + 1874 DIV 625 = 3, and so suits a reference numbered
    // 322.
    admin->Execute(
        "UPDATE COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN R ON R.NUMERO = '322' SET C.COMPTE_REFERENCE_ID = "
        "R.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = 1875");
    // Refreshes the optimizer's statistics after the bulk load; otherwise the timed queries could
    // be planned on figures from before it.
    admin->Execute(QStringLiteral("ANALYZE TABLE LIGNES_ECRITURES, ECRITURES, COMPTES_CG, INVENTAIRES"));

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    TdmPassationBalance balance(dm, s);
    TEntetePage entete;
    entete.etablissementId = s.etablissementId;
    entete.exercice = 2018;
    entete.dateTravail = s.dateTravail;
    entete.masqueMontant = QStringLiteral("0,.00");
    // Created outside the timed lambdas and shared by both PDFs; the directory and its contents
    // are removed when main ends.
    QTemporaryDir dossier;
    std::vector<LigneBalancePassation> lignes;
    // The result is assigned, not appended, so calling the lambda again leaves one set of rows for
    // the report.
    const double lecture = qor::bench::Meilleur([&] { lignes = balance.Lignes(1); });
    // The report is built inside the lambda, so the figure covers creation, layout and writing,
    // but not the read.
    const double pdf = qor::bench::Meilleur([&] {
        auto etat = CreerEtatBalancePassation(lignes, 1, entete);
        const auto doc = etat->render();
        report::writePdf(*doc, dossier.filePath(QStringLiteral("balance.pdf")));
    });
    std::printf("TIME handover-balance-1e6-read %.3f (%zu accounts)\n", lecture, lignes.size());
    std::printf("TIME handover-balance-1e6-pdf %.3f\n", pdf);
    TdmInventaireAPPRO inventaire(dm, s);
    std::vector<LigneInventaireEdition> lignesInventaire;
    const double inv = qor::bench::Meilleur([&] { lignesInventaire = inventaire.RechercherDonnneesReport(); });
    const double invPdf = qor::bench::Meilleur([&] {
        auto etat = CreerEtatInventaire(lignesInventaire, 0, s.dateTravail, entete, {});
        const auto doc = etat->render();
        report::writePdf(*doc, dossier.filePath(QStringLiteral("inventaire.pdf")));
    });
    std::printf("TIME handover-inventory-1e4-read %.3f (%zu lines)\n", inv, lignesInventaire.size());
    std::printf("TIME handover-inventory-1e4-pdf %.3f\n", invPdf);
    return 0;
}
