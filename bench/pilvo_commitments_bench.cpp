// The commitments of an establishment: saving one commitment of 20 budget lines split over 5
// nomenclature lines (the credit check, the forecast thresholds, the writes with their triggers and the
// commit under the protocol), and the commitment list over 10 000 open commitments (30 000 lines,
// 200 budget lines) for a user restricted to some services, domains and activities: the first page
// and the whole list. Run through scripts/bench.
//   Prints TIME commitment-save-20x5, commitment-list-first-1e4 and commitment-list-restricted-all-1e4.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/commitments/commitments.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::commitments;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using qor::bench::Secondes;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE, "
                   "EPCP) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1, 'O')");
    // 10 services, 10 domains, 20 activities; budget lines for each service x domain x 2 activities.
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) "
                   "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G' FROM seq_1_to_10");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) "
                   "SELECT seq, seq, 'D', 100000000 FROM seq_1_to_10");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) "
                   "SELECT seq, '0750001A', CONCAT('D', seq), CONCAT('Domaine ', seq), 'N', ' ' FROM seq_1_to_10");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) "
                   "SELECT seq, '0750001A', CONCAT('A', LPAD(seq, 2, '0')), CONCAT('Activité ', seq), 'D', 'N' "
                   "FROM seq_1_to_20");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, VALIDE, BUDGETISE) "
                   "SELECT seq, 1 + (seq - 1) DIV 20, 1 + ((seq - 1) DIV 2) MOD 10, 1 + (seq - 1) MOD 20, 'O', "
                   "10000000 FROM seq_1_to_200");
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) "
                   "SELECT seq, CONCAT(LPAD(seq, 5, '0'), 'A'), CONCAT('FOURNISSEUR ', seq) FROM seq_1_to_500");
    // 10 000 commitments of 3 lines each on one service.
    admin->Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, "
                   "FOURNISSEUR_ID, LIQUIDATION_TOTALE, MARCHE) SELECT 100000 + seq, '0750001A', CONCAT('B', seq), "
                   "'2024-02-01', CONCAT('Référence ', seq), 1 + seq MOD 500, 'N', 'N' FROM seq_1_to_10000");
    admin->Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                   "SELECT 100000 + e.seq, 20 * (e.seq MOD 10) + 1 + (e.seq + 7 * l.seq) MOD 20, 10 + l.seq, 10 + l.seq "
                   "FROM seq_1_to_10000 e JOIN seq_0_to_2 l");
    // The user sees 5 services, 8 domains and 16 activities.
    admin->Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) SELECT 7, seq FROM seq_1_to_5");
    admin->Execute("INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) SELECT 8, seq FROM seq_1_to_8");
    admin->Execute("INSERT INTO PROFILS_POUR_ACTIVITES (RESTRICTION_ACTIVITE_ID, ACTIVITE_ID) SELECT 9, seq FROM seq_1_to_16");
    admin->Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) "
                   "SELECT seq, '0750001A', CONCAT('R', seq), CONCAT('Rubrique ', seq), 'F' FROM seq_1_to_5");
    admin->Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
                   "VALUES (1, '0750001A', 'MAPA', 'Marché à procédure adaptée', 'O')");
    admin->Execute("ANALYZE TABLE ENGAGEMENTS, ENGAGEMENT_IMPUTE, IMPUTATIONS, FOURNISSEURS");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    TdmEngagements engagements(dm, s);
    engagements.SetRestrictions(0, 0, 0, false);

    // Saving: 20 lines (service 1, its 20 budget lines) and a split over 5 headings. Five saves keep
    // the connection's prepared statements, as the program does; a last one, left out of the timing,
    // keeps none (each statement prepared, run and closed). Each save's round trips
    // are counted from the server's own counters (statements run, statements prepared).
    double meilleur = 1e9;
    long long envoyees[6] = {}, preparees[6] = {};
    const std::size_t gardees = dm.MyConnection().Statements()->Capacity();
    for (int essai = 0; essai < 6; ++essai) {
        dm.MyConnection().Statements()->SetCapacity(essai == 5 ? 0 : gardees);
        TImputationList lignes(dm.MyConnection()), precedentes(dm.MyConnection());
        for (int i = 1; i <= 20; ++i) {
            auto& l = lignes.AddLigne();
            l.SetImputationId(i);
            l.SetServiceId(1);
            l.SetDomaineId(1 + ((i - 1) / 2) % 10);
            l.SetActiviteId(1 + (i - 1) % 20);
            l.codeService = QStringLiteral("S1");
            l.codeDomaine = QStringLiteral("D%1").arg(1 + ((i - 1) / 2) % 10);
            l.codeActivite = QStringLiteral("A%1").arg(1 + (i - 1) % 20, 2, 10, QLatin1Char('0'));
            l.SetMontant(Currency::fromUnits(50));
        }
        TAffectationMarche split;
        for (int r = 1; r <= 5; ++r) {
            auto& m = split.Ajouter();
            m.SetRubriqueMarcheId(r);
            m.SetProcedureAchatId(1);
            m.SetEPCP(QStringLiteral("N"));
            m.SetMontant(Currency::fromUnits(200));
        }
        TSaisieEngagement saisie;
        saisie.numero = QStringLiteral("N%1").arg(essai);
        saisie.fournisseurId = 1;
        saisie.marche = true;
        const long long questions = bench::StatutSession(dm.MyConnection(), "Questions");
        const long long preparations = bench::StatutSession(dm.MyConnection(), "Com_stmt_prepare");
        QElapsedTimer t;
        t.start();
        const ResultatEngagement r = engagements.Enregistrer(saisie, &split, lignes, precedentes);
        const double d = Secondes(t);
        // (The counters' own reading is one statement.)
        envoyees[essai] = bench::StatutSession(dm.MyConnection(), "Questions") - questions - 1;
        preparees[essai] = bench::StatutSession(dm.MyConnection(), "Com_stmt_prepare") - preparations;
        if (r.issue != IssueEngagement::Enregistre) {
            std::printf("the save failed: %s\n", qPrintable(r.message));
            return 1;
        }
        if (essai < 5) meilleur = std::min(meilleur, d);
    }
    std::printf("save of a commitment of 20 lines and a 5-line split: %.4f s (best of 5)\n", meilleur);
    std::printf("round trips of a save: %lld statements + %lld prepares without kept statements; "
                "keeping them, the first save %lld + %lld, the fifth %lld + %lld\n",
                envoyees[5], preparees[5], envoyees[0], preparees[0], envoyees[4], preparees[4]);
    std::printf("TIME commitment-save-20x5 %.4f\n", meilleur);

    // The list for the restricted user.
    engagements.SetRestrictions(7, 8, 9, false);
    TSelectionEngagements sel;
    sel.tri = teNumero;
    double premiere = 1e9, toute = 1e9;
    int lignesListe = 0;
    for (int essai = 0; essai < 3; ++essai) {
        QElapsedTimer t;
        t.start();
        engagements.DefinirRequeteGrilleVisu(sel);
        engagements.tqGrilleVisu.Open();
        premiere = std::min(premiere, Secondes(t));
        engagements.tqGrilleVisu.FetchAll();
        toute = std::min(toute, Secondes(t));
        lignesListe = engagements.tqGrilleVisu.RecordCount();
    }
    std::printf("list for a restricted user over 10 000 commitments: first page %.4f s, all %d rows %.4f s\n", premiere,
                lignesListe, toute);
    std::printf("TIME commitment-list-first-1e4 %.4f\n", premiere);
    std::printf("TIME commitment-list-restricted-all-1e4 %.4f\n", toute);
    return 0;
}
