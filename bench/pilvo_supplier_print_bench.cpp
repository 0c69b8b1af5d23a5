// The four supplier printouts over 2 000 suppliers (half known to the establishment, one payee each,
// five reversements each, one commitment and one mandated liquidation line on a visible budget line
// each), built and written to PDF: records with payees and the establishment's amounts, lines with
// payees, overall operations, and the history (four queries reopened per supplier). Run through
// scripts/bench.
//   Prints TIME supplier-print-records-2e3, supplier-print-lines-2e3, supplier-print-overall-2e3 and
//   supplier-print-history-2e3.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/suppliers/supplier_list/supplier_records_reports.h"
#include "platform/report/document.h"

using namespace qor::pilvo::supplier_list;
using namespace qor::pilvo::suppliers;

using namespace qor;
using qor::bench::Secondes;
using namespace qor::pilvo;

// Seeds a supplier base through a preparation connection, then builds, renders and writes each of
// the four printouts once under a timer. A single TEditionFournisseurs, holding one selection,
// serves all four; only the options change from one list to the next. The restrictions are set on
// the supplier module before the edition is created from it. A printout that cannot be created
// does not stop the others, but it turns the exit code to 1.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Frees identifiers 1 to 2000 for the insert below and leaves no other supplier in the table,
    // so the printouts cover exactly the 2 000 they are labelled with.
    admin->Execute("DELETE FROM FOURNISSEURS");
    // Each column derives from seq: supplier 1234 is number 01234A, postcode 75334, in VILLE 34,
    // not flagged ALIMENTAIRE (1234 mod 10 is 4) and flagged SEPA because it is even.
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, CODE_POSTAL, VILLE, "
                   "ADRESSE1, ALIMENTAIRE, DEMATERIALISE, RIB, RIB_OK, IBAN, BIC, DOMICILIATION, DATE_MAJ, SEPA) "
                   "SELECT seq, CONCAT(LPAD(seq, 5, '0'), 'A'), CONCAT('FOURNISSEUR ', seq), 1, "
                   "LPAD(75000 + seq MOD 900, 5, '0'), CONCAT('VILLE ', seq MOD 300), CONCAT(seq, ' RUE HAUTE'), "
                   "IF(seq MOD 10 = 0, 'O', 'N'), 'N', CONCAT('3000400823', LPAD(seq, 13, '0')), 'O', "
                   "CONCAT('FR76', LPAD(seq, 23, '0')), 'BNPAFRPPXXX', 'BNP', '2024-01-15', IF(seq MOD 2 = 0, 'O', 'N') "
                   "FROM seq_1_to_2000");
    // Only even numbers are linked to the establishment, which gives 1 000 rows. Number and
    // identifier repeat those of the supplier row: supplier 1234 has 234 in ENGAGE_EN_COURS and
    // 534 in ENGAGE_EXERCICE.
    admin->Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ENGAGE_EN_COURS, "
                   "ENGAGE_EXERCICE, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) SELECT '0750001A', CONCAT(LPAD(seq, 5, '0'), 'A'), "
                   "seq, seq MOD 500, seq MOD 700, 0, seq MOD 300 FROM seq_1_to_2000 WHERE seq MOD 2 = 0");
    admin->Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT seq, CONCAT('TIERS ', seq), 'PARIS' "
                   "FROM seq_1_to_2000");
    // Payee n belongs to supplier n, so the join to the payees neither multiplies nor loses
    // suppliers.
    admin->Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, SEPA, RIB, IBAN, BIC) "
                   "SELECT seq, seq, 1, 'N', CONCAT('1009600050', LPAD(seq, 13, '0')), NULL, NULL FROM seq_1_to_2000");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                   "(1, '0750001A', 'AP', 'Activités')");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (1, 1, 'D')");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID) VALUES (1, 1)");
    admin->Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'Gestion')");
    admin->Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (1, 'BENCH')");
    // Links user 1 to the establishment; the restrictions loaded further down are asked for with
    // the same two identifiers.
    admin->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (1, '0750001A', 1)");
    admin->Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, LIQUIDATION_TOTALE) "
                   "SELECT seq, '0750001A', seq, seq, 'N' FROM seq_1_to_2000");
    // The amounts fit together: 100 committed with 40 still available, the other 60 being the
    // liquidation line inserted below.
    admin->Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                   "SELECT seq, 1, 100, 40 FROM seq_1_to_2000");
    // Inserted before the liquidations, because liquidation n names mandate n.
    admin->Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) "
                   "SELECT seq, '0750001A', seq, NULL FROM seq_1_to_2000");
    admin->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, MANDAT_ID) "
                   "SELECT seq, '0750001A', seq, seq, seq FROM seq_1_to_2000");
    admin->Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, seq, 1, 60 FROM seq_1_to_2000");
    // Taking seq mod 2000 over 10 000 rows gives each supplier five: supplier 2 gets rows 1, 2001,
    // 4001, 6001 and 8001.
    admin->Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, '0750001A', 1 + seq MOD 2000, 1, seq MOD 97 FROM seq_1_to_10000");
    // Refreshes the optimizer's statistics after the bulk inserts, so that the timed queries are
    // not planned from figures gathered before the tables were filled.
    admin->Execute("ANALYZE TABLE FOURNISSEURS, FOURNISSEUR_TRAVAILLE_AVEC, RECOUVRE, REVERSEMENTS, LIQUIDATIONS, "
                   "LIQUIDATIONS_IMPUTATIONS, ENGAGEMENTS, ENGAGEMENT_IMPUTE");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    // Both references point into session, which therefore has to outlive everything built from
    // them below.
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    TdmFournisseurs fournisseurs(dm, s);
    fournisseurs.SetRestrictions(TRestrictions::Charger(dm.MyConnection(), 1, QStringLiteral("0750001A")));
    TEditionFournisseurs edition(fournisseurs, NouvelleSelectionFournisseurs(sfTout, 1, {}), QString(), {});
    // The directory and its PDFs are deleted when this object goes out of scope, so it has to live
    // through the whole loop.
    QTemporaryDir dir;
    const char* const noms[] = {"records", "lines", "overall", "history"};
    // Both arrays are indexed by the list constant itself, so liFiches to liHistorique have to run
    // from 0 to 3 in the order of the names. A list that fails keeps its 0.
    double temps[4] = {};
    bool ok = true;
    for (int liste = liFiches; liste <= liHistorique; ++liste) {
        OptionsImpressionFournisseurs o;
        o.liste = liste;
        // Payees are asked for on the records and the lines only, and the establishment's amounts
        // on the records only.
        o.tiers = liste <= liLignes;
        o.operationsEtablissement = liste == liFiches;
        QElapsedTimer t;
        t.start();
        auto etat = edition.Creer(o, TEntetePage::Courant());
        // Noted and skipped, so the remaining lists are still measured; the failed one is printed
        // as 0.000 below.
        if (!etat) {
            ok = false;
            continue;
        }
        // The timer is not restarted here, so the final time includes this reading: 0.4 s read and
        // 1.1 s in total means 0.7 s of layout and writing.
        const double lecture = Secondes(t);
        auto document = etat->render();
        etat->printToPdf(*document, dir.filePath(QStringLiteral("%1.pdf").arg(liste)));
        temps[liste] = Secondes(t);
        std::printf("%s of 2 000 suppliers to PDF: %.3f s (reading %.3f s), %d pages\n", noms[liste], temps[liste], lecture,
                    document->pageCount());
    }
    for (int liste = liFiches; liste <= liHistorique; ++liste)
        std::printf("TIME supplier-print-%s-2e3 %.3f\n", noms[liste], temps[liste]);
    return ok ? 0 : 1;
}
