// The definitive liquidations of reversal mandates at scale: the mandate combo of a supplier holding
// 10 000 reversal mandates (among 20 000 of the establishment), and the list of 10 000 pending
// definitive liquidations with their supplier, budget line and mandate. Run through scripts/bench.
//   Prints TIME reversal-mandate-combo-1e4 and TIME reversal-liquidation-list-1e4 (best of three),
//   and checks the sizes read.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "platform/db/query.h"

using namespace qor;
using namespace qor::pilvo::reversals;

// Builds two separate groups of 10 000 reversal mandates and times one reading on each: the
// mandates offered for the first supplier, and the pending liquidations that hold the second
// supplier's mandates. The data is inserted first, then a session is opened and the user's
// restrictions are loaded and shared by both data modules. The sizes read are compared with the
// prepared ones, so a fast but incomplete reading ends with an error code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        "INSERT IGNORE INTO PROFILS (PROFIL_ID) VALUES (1)",
        "INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (1, 'BENCH')",
        "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (1, '0750001A', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' FROM seq_1_to_10",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'OP-N-1', 'N-1')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0CAP-', 'C'), "
        "(3, '0750001A', '0CEXP', 'E')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) SELECT 946000 + seq, "
        "CONCAT('6094', LPAD(seq, 2, '0')), 'Fournitures', 'D' FROM seq_1_to_10",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT seq, 946000 + seq, '0750001A' "
        "FROM seq_1_to_10",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, "
        "BUDGETISE_EXTOURNE) SELECT (s.seq - 1) * 10 + c.seq, s.seq, 1, 1, c.seq, 'O', 1000000 FROM seq_1_to_10 s, "
        "seq_1_to_10 c",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, 'F1', 'PAPETERIE'), "
        "(2, 'F2', 'LIBRAIRIE')",
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, DATE_RECEPTION, NUMERO, ETAB_ORIGINE) "
        "VALUES (1, '0750001A', 'O', 'EX', '2024-01-10', 1, '0750001A')",
        // 10 000 mandates of PAPETERIE to realise, 10 000 of LIBRAIRIE held by pending liquidations.
        "INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, FOURNISSEUR_ID, ETABLISSEMENT_ID, NUMERO, NO_MANDAT, "
        "NO_BORDEREAU, MONTANT, MONTANT_REALISE, REFERENCE, RECEPTION_ID, IMPUTATION_ID, COMPTE_ID) SELECT seq, "
        "IF(seq <= 10000, 1, 2), '0750001A', seq, seq, 1 + seq DIV 100, 100, IF(seq <= 10000, 0, 100), CONCAT('Ref ', seq), "
        "1, 1 + seq MOD 100, 1 + seq MOD 10 FROM seq_1_to_20000",
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, NB_PIECES, REFERENCE, "
        "PARTIELLE, ORIGINE, DATE_SAISIE, DEMATERIALISE, NO_FACTURE) SELECT seq, '0750001A', 2, seq, 1, CONCAT('Liq ', "
        "seq), 'T', 'X', '2024-03-01', 'N', CONCAT('FAC', seq) FROM seq_1_to_10000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
        "MANDAT_EXTOURNE_ID, DEPASSEMENT) SELECT seq, seq, 1 + (10000 + seq) MOD 100, 100, 10000 + seq, 'N' FROM "
        "seq_1_to_10000",
        "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) SELECT seq, seq, 'N' "
        "FROM seq_1_to_10000",
        "ANALYZE TABLE MANDATS_EXTOURNES, LIQUIDATIONS, LIQUIDATIONS_IMPUTATIONS, IMPUTATIONS, RECEPTIONS",
    };
    // Runs in array order, which matters: suppliers, accounts and budget lines are inserted before
    // the mandates and liquidations that refer to them, and the table statistics are refreshed
    // last, once the rows exist.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    // User 1 on this establishment matches the access row inserted above, so the restrictions have
    // to be loaded after the preparation.
    const pilvo::TRestrictions restrictions =
        pilvo::TRestrictions::Charger(session.dm.MyConnection(), 1, QStringLiteral("0750001A"));
    TdmDetailLiqExtourne detail(session.dm, session.s, restrictions);
    size_t offerts = 0;
    // The first argument is supplier 1, who holds the unrealised mandates. The size is stored from
    // inside the lambda so that the filling cannot be skipped and the count can be checked
    // afterwards; each run overwrites it.
    const double combo = bench::Meilleur([&] { offerts = detail.RemplitComboMandat(1, -1).size(); });
    TdmLiqExtourne liste(session.dm, session.s, restrictions);
    int lignes = 0;
    // Executing the query and asking for its row count are timed together. The query is taken by
    // reference because it belongs to the list module, which therefore has to outlive the lambda.
    const double lecture = bench::Meilleur([&] {
        db::Query& q = liste.ExecReqGrilleVisu(slTout, QStringLiteral("-1"), trImputation);
        lignes = q.RecordCount();
    });
    // Sizes are printed before the check, so that a failing run shows which of the two readings is
    // off.
    std::printf("reversal mandates offered to a supplier: %zu; pending definitive liquidations listed: %d\n", offerts,
                lignes);
    std::printf("TIME reversal-mandate-combo-1e4 %.3f\nTIME reversal-liquidation-list-1e4 %.3f\n", combo, lecture);
    // Both counts must be exact. The table holds 20 000 mandates, so more than 10 000 offered
    // would mean that those of the other supplier, or those already realised, had come through;
    // fewer liquidations would mean that a join had dropped rows.
    return offerts == 10000 && lignes == 10000 ? 0 : 1;
}
