// Posting 200 lines in one commitment through the commitment line entry and its controller, as the
// line dialog does with Apply: for each line the activity row is filled (the activities of the lines
// already posted left out), the activity chosen (its availability read), the line posted (its budget
// line found, the line's credit check) and a further line started; then the document's check of
// every line before the save. The budget: one service, one domain, 200 activities each with two
// budget lines (with and without account), headless combos (no window). Run through scripts/bench.
// Beside the posting, its anchor measured in the same run on the same rows: what the posting cannot do
// without, as bare statements — the service, domain and activity lists read once, the budget lines'
// sums in one GROUP BY, and the budget-line lookup prepared once and run for each line.
// Both are the best of three runs.
//   Prints RATIO pilvo-imputation-post-200-setbased <project s> <anchor s> <ratio>,
//   TIME pilvo-imputation-post-200 <s> and TIME pilvo-imputation-document-check-200 <s>.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "pilvo/imputation/headless_group.h"
#include "pilvo/imputation/line_entry.h"
#include "platform/db/query.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::imputation;

using namespace qor;
using namespace qor::pilvo;

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

void lire(db::Connection& c, const QString& sql) {
    db::Query q(&c, sql);
    q.Open();
}

// The anchor, best of three.
double ancre(db::Connection& c) {
    double best = 1e9;
    for (int essai = 0; essai < 3; ++essai) {
        QElapsedTimer t;
        t.start();
        lire(c, "SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION SE "
                "JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID WHERE SE.ETABLISSEMENT_ID = '0750001A' "
                "AND SE.UTILISATION = 'D' AND SE.RESTRICTION_SERVICE_ID = 0 "
                "GROUP BY SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE");
        lire(c, "SELECT DOM.DOMAINE_ID, DOM.CODE, DOM.LIBELLE, DOM.RESERVE FROM DOMAINE_RESTRICTION DOM "
                "JOIN IMPUTATIONS I ON I.DOMAINE_ID = DOM.DOMAINE_ID WHERE DOM.RESTRICTION_DOMAINE_ID = 0 "
                "AND I.SERVICE_ID = 1 GROUP BY DOM.DOMAINE_ID, DOM.CODE, DOM.LIBELLE, DOM.RESERVE ORDER BY DOM.CODE");
        lire(c, "SELECT DISTINCT AC.ACTIVITE_ID, AC.CODE, AC.LIBELLE, AC.RESERVE FROM ACTIVITE_RESTRICTION AC "
                "JOIN IMPUTATIONS I ON I.ACTIVITE_ID = AC.ACTIVITE_ID WHERE AC.RESTRICTION_ACTIVITE_ID = 0 "
                "AND I.SERVICE_ID = 1 AND I.DOMAINE_ID = 1 ORDER BY AC.CODE");
        lire(c, "SELECT DOMAINE_ID, ACTIVITE_ID, SUM(BUDGETISE), SUM(CHARGES_BRUTES), SUM(ENGAGEMENTS_EN_COURS), "
                "SUM(LIQUIDATIONS_EN_COURS), SUM(REVERSEMENTS) FROM IMPUTATIONS WHERE SERVICE_ID = 1 "
                "GROUP BY DOMAINE_ID, ACTIVITE_ID");
        db::Query ligne(&c, "SELECT MIN(IMPUTATION_ID) FROM IMPUTATIONS WHERE SERVICE_ID = :S AND DOMAINE_ID = :D "
                            "AND ACTIVITE_ID = :A");
        ligne.Prepare();
        for (int i = 1; i <= 200; ++i) {
            ligne.Close();
            ligne.ParamByName("S").SetAsInteger(1);
            ligne.ParamByName("D").SetAsInteger(1);
            ligne.ParamByName("A").SetAsInteger(i);
            ligne.Open();
        }
        best = std::min(best, seconds(t));
    }
    return best;
}

// A counter of the connection's own session.
long long statut(db::Connection& c, const char* variable) {
    db::Query q(&c, QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QString::fromLatin1(variable)));
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(1).AsLargeInt();
}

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
    qor::bench::PurgerJournalPreparation(*admin);

    Muet muet;
    ScopedMessageDialog installe(muet);
    auto c = tdb.ConnectApp();
    const double anchor = ancre(*c);
    // The posting, best of three, each on a new document and dialog; the last one's lines stay for the
    // document's check.
    std::unique_ptr<TImputationList> lignes, precedentes;
    double poser = 1e9;
    long long envoyees = 0, preparees = 0;
    for (int essai = 0; essai < 3; ++essai) {
        lignes = std::make_unique<TImputationList>(*c);
        precedentes = std::make_unique<TImputationList>(*c);
        lignes->lignesPrecedentes = precedentes.get();
        lignes->SetTypeDocument(4);
        ContexteSaisieLigne ctx;
        ctx.etablissementId = QStringLiteral("0750001A");
        TSaisieEngagement saisie(*c, ctx, *lignes);
        TGroupeSansFenetre groupe(3);
        TGrilleSansFenetre grille;
        Currency montant = Currency::fromUnits(10);
        saisie.LireMontant = [&] { return montant; };
        saisie.Brancher(groupe, &grille);

        const long long questions = statut(*c, "Questions");
        const long long preparations = statut(*c, "Com_stmt_prepare");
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
        poser = std::min(poser, seconds(t));
        // (Each SHOW counts itself once.)
        envoyees = statut(*c, "Questions") - questions - 1;
        preparees = statut(*c, "Com_stmt_prepare") - preparations;
        if (lignes->Count() != 200) {
            std::fprintf(stderr, "%d lines posted\n", lignes->Count());
            return 1;
        }
    }
    QElapsedTimer t;
    t.restart();
    const bool refuse = lignes->ControleDepassement();
    const double controle = seconds(t);
    if (refuse) {
        std::fprintf(stderr, "the document was refused\n");
        return 1;
    }
    std::printf("posting 200 lines: %.3f s (%.2f ms a line), %lld statements sent (%.1f a line), %lld prepared; "
                "the bare reads and lookups %.3f s\n",
                poser, poser * 5, envoyees, static_cast<double>(envoyees) / 200.0, preparees, anchor);
    std::printf("RATIO pilvo-imputation-post-200-setbased %.3f %.3f %.2f\n", poser, anchor, poser / anchor);
    std::printf("TIME pilvo-imputation-post-200 %.3f\n", poser);
    std::printf("TIME pilvo-imputation-document-check-200 %.3f\n", controle);
    return 0;
}
