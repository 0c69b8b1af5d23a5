// Posting 200 lines in one commitment through the commitment line entry and its controller, as the
// line dialog does with Apply: for each line the activity row is filled (the activities of the lines
// already posted left out), the activity chosen (its availability read), the line posted (its budget
// line found, the line's credit check) and a further line started; then the document's check of
// every line before the save. The budget: one service, one domain, 200 activities each with two
// budget lines (with and without account), headless combos (no window). Run through scripts/bench.
//   Prints TIME pilvo-imputation-post-200 <s> and TIME pilvo-imputation-document-check-200 <s>.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "pilvo/imputation/headless_group.h"
#include "pilvo/imputation/line_entry.h"

using namespace qor;
using namespace qor::pilvo;

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// Every message answered by its only button (the availability warnings stay silent here).
class Muet : public MessageDialog {
  protected:
    int Execute(const MessageRequest&) override { return mrOk; }
    ListAnswer ExecuteList(const ListRequest&) override { return {mrOk, false}; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) "
                   "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G')");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS, MOUVEMENTS) "
                   "VALUES (1, 1, 'D', 1000000, 0)");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) "
                   "SELECT seq, '0750001A', CONCAT('D', LPAD(seq, 3, '0')), CONCAT('Domaine ', seq) FROM seq_1_to_20");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) "
                   "SELECT seq, '0750001A', CONCAT('A', LPAD(seq, 4, '0')), CONCAT('Activité ', seq) FROM seq_1_to_200");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
                   "SELECT seq, 1, 1, seq, NULL, 1000 FROM seq_1_to_200");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
                   "SELECT 1000 + seq, 1, 1 + seq MOD 20, seq, seq, 500 FROM seq_1_to_200");
    admin->Execute("ANALYZE TABLE IMPUTATIONS, ACTIVITES, DOMAINES");

    Muet muet;
    ScopedMessageDialog installe(muet);
    auto c = tdb.ConnectApp();
    TImputationList lignes(*c);
    TImputationList precedentes(*c);
    lignes.lignesPrecedentes = &precedentes;
    lignes.SetTypeDocument(4);
    ContexteSaisieLigne ctx;
    ctx.etablissementId = QStringLiteral("0750001A");
    TSaisieEngagement saisie(*c, ctx, lignes);
    TGroupeSansFenetre groupe(3);
    TGrilleSansFenetre grille;
    Currency montant = Currency::fromUnits(10);
    saisie.LireMontant = [&] { return montant; };
    saisie.Brancher(groupe, &grille);

    QElapsedTimer t;
    t.start();
    saisie.Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    groupe.Choisir(0, QStringLiteral("AP"));
    groupe.Entrer(1);
    groupe.Choisir(1, QStringLiteral("D001"));
    for (int i = 1; i <= 200; ++i) {
        groupe.Entrer(2);
        if (!groupe.Choisir(2, QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')))) {
            std::fprintf(stderr, "activity %d not offered\n", i);
            return 1;
        }
        if (i < 200)
            saisie.Appliquer();
        else
            saisie.Valider();
    }
    const double poser = seconds(t);
    if (lignes.Count() != 200) {
        std::fprintf(stderr, "%d lines posted\n", lignes.Count());
        return 1;
    }
    t.restart();
    const bool refuse = lignes.ControleDepassement();
    const double controle = seconds(t);
    if (refuse) {
        std::fprintf(stderr, "the document was refused\n");
        return 1;
    }
    std::printf("TIME pilvo-imputation-post-200 %.3f\n", poser);
    std::printf("TIME pilvo-imputation-document-check-200 %.3f\n", controle);
    return 0;
}
