// The round trips of three saves of one user action on the road's demonstration base, counted from the
// server's own counters of the saving connection (statements run, "Questions"; statements prepared,
// "Com_stmt_prepare"): a commitment on the road's two budget lines, its liquidation, and the accountant's
// confirmation of the received mandate line ("OK" in the waiting entries' window). Twenty of each, one
// after the other as a user makes them; the first and the median of the others are shown (the first
// pays for preparing the connection's kept statements). Run through scripts/bench.
//   Prints TIME road-saves-<kind> <s> (median) and "<kind>: first N + P, then N + P round trips".
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/shell/pilvo_program.h"
#include "road/support/expense_road.h"

using namespace qor;
using namespace qor::road;
using qor::bench::Secondes;

namespace {

// Each save is passed as a lambda to Compter, which adds one entry to the Mesure of its kind, and
// Afficher reduces those entries once all the saves are done. The stages feed each other and must
// keep their order: the ids of the commitments go into the liquidations, and the mandating,
// sending and receiving that follow provide the lines to confirm. Two posts on one new base play
// the two roles, each with its own connection. A refused save ends the run with status 1 before
// any figure is printed.
constexpr int kSaves = 20;
// The road's two budget lines of service AP (accounts 6068 and 6251): each document is on both.
constexpr int kImputations[] = {4202, 4203};
constexpr std::int64_t kFournisseur = 45030;

// The three vectors run in parallel: index i is the same save in each, and index 0 is the first
// save, which Mediane leaves out.
struct Mesure {
    std::vector<double> secondes;
    std::vector<long long> envoyees, preparees;
};

// Runs one save and counts its round trips (the counters' own two reads left out).
void Compter(db::Connection& c, Mesure& m, const std::function<void()>& save) {
    // Questions is read first here and first again after the save, so exactly two of the counter
    // reads fall in the difference. If it goes from 500 to 509, the save itself sent 509 - 500 - 2
    // = 7 statements.
    const long long q0 = bench::StatutSession(c, "Questions");
    const long long p0 = bench::StatutSession(c, "Com_stmt_prepare");
    QElapsedTimer t;
    // The clock starts after the opening reads and is read before the closing ones, so the seconds
    // cover the save alone.
    t.start();
    save();
    m.secondes.push_back(Secondes(t));
    m.envoyees.push_back(bench::StatutSession(c, "Questions") - q0 - 2);
    m.preparees.push_back(bench::StatutSession(c, "Com_stmt_prepare") - p0);
}

// Takes its vector by value because it erases and sorts, while Afficher still needs the first
// entry in place. At least two entries are required, since one is dropped.
template <class T>
T Mediane(std::vector<T> v) {
    v.erase(v.begin());
    std::sort(v.begin(), v.end());
    // Of 20 saves 19 remain, and index 9 is the true middle. With an even number left it takes the
    // upper of the two middle values: index 2 of 4.
    return v[v.size() / 2];
}

// Each median is taken on its own vector, so the seconds, statements and prepares shown together
// may come from different saves.
void Afficher(const char* nom, const Mesure& m) {
    std::printf("TIME road-saves-%s %.4f\n", nom, Mediane(m.secondes));
    std::printf("%s: first %lld statements + %lld prepares, then (median) %lld + %lld round trips\n", nom,
                m.envoyees.front(), m.preparees.front(), Mediane(m.envoyees), Mediane(m.preparees));
}

// Puts the full montant on each imputation, so a document totals twice that: 10.25 gives 20.50.
// Its queries use the measured connection and must therefore stay outside Compter.
void Lignes(db::Connection& c, pilvo::budget::TImputationList& lignes, Currency montant) {
    for (const int imputation : kImputations) {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID "
                                                     "FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                                     "WHERE I.IMPUTATION_ID = :I"),
                                   {{QStringLiteral("I"), imputation}});
        auto& x = lignes.AddLigne();
        x.SetImputationId(imputation);
        x.SetServiceId(static_cast<int>(q->Fields(0).AsInteger()));
        x.SetDomaineId(static_cast<int>(q->Fields(1).AsInteger()));
        x.SetActiviteId(static_cast<int>(q->Fields(2).AsInteger()));
        // The account comes from COMPTE_REFERENCE_ID, the fourth column, not from the COMPTE_ID
        // that serves the join.
        x.compteId = static_cast<int>(q->Fields(3).AsInteger());
        x.SetMontant(montant);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString base = BaseRoute::Nouvelle(QStringLiteral("road_saves_bench"));
    {
        // This preparation has a connection of its own and ends before the posts open, so it adds
        // nothing to their session counters.
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        admin->Execute("USE `" + base + "`");
        bench::PurgerJournalPreparation(*admin);
    }
    Poste ordonnateur(base, pilvo::Program());
    Poste comptable(base, ledrin::Program());
    // Saves and counter reads must share this connection, because session counters only see their
    // own connection.
    auto& p = ordonnateur.C();
    const Currency montant = *Currency::parse(QStringLiteral("10.25"));

    // The commitments.
    ordonnateur.Activer();
    Mesure engagement, liquidation, confirmation;
    std::vector<std::int64_t> engagements;
    {
        pilvo::commitments::TdmEngagements dm(ordonnateur.Dm(), ordonnateur.Context());
        for (int k = 0; k < kSaves; ++k) {
            pilvo::budget::TImputationList lignes(p), precedentes(p);
            Lignes(p, lignes, montant);
            pilvo::commitments::TSaisieEngagement s;
            // The number differs in each round, RS-1 to RS-20, because the id is looked up by it
            // after the save.
            s.numero = QStringLiteral("RS-%1").arg(k + 1);
            s.reference = QStringLiteral("Fournitures %1").arg(k + 1);
            s.fournisseurId = kFournisseur;
            pilvo::commitments::ResultatEngagement r;
            Compter(p, engagement, [&] { r = dm.Enregistrer(s, nullptr, lignes, precedentes); });
            if (r.issue != pilvo::commitments::IssueEngagement::Enregistre) {
                std::printf("commitment refused: %s\n", qPrintable(r.message));
                return 1;
            }
            // Read outside Compter so that it is not counted. Entry k belongs to round k, which
            // the liquidation loop relies on.
            engagements.push_back(db::ScalarInteger(
                p, QStringLiteral("SELECT ENGAGEMENT_ID FROM ENGAGEMENTS WHERE NUMERO = :N"), {{QStringLiteral("N"), s.numero}}));
        }
    }
    // Their liquidations.
    {
        pilvo::liquidations::TdmLiquidations dm(ordonnateur.Dm(), ordonnateur.Context());
        for (int k = 0; k < kSaves; ++k) {
            pilvo::budget::TImputationList lignes(p);
            Lignes(p, lignes, montant);
            pilvo::liquidations::TObjLiquidation o(dm);
            // The total passed, 10.25 + 10.25 = 20.50, has to match the sum of the two lines built
            // above; change one with the other.
            o.Renseigner(-1, -1, QStringLiteral("I"), engagements[static_cast<std::size_t>(k)], QStringLiteral("T"),
                         kFournisseur, -1, montant + montant, 2, QStringLiteral("Fournitures %1").arg(k + 1), QString(), QString(),
                         QString(), QString(), Currency(), QString(), Currency(), QStringLiteral("N"), nullptr, &lignes,
                         QStringLiteral("FS-%1").arg(k + 1), QStringLiteral("N"));
            // Starts at -1 so that a save reporting success without setting an id is still caught
            // by the test below.
            std::int64_t id = -1;
            pilvo::ResultatSauvegarde r;
            Compter(p, liquidation, [&] { r = dm.Enregistrer(o, true, id); });
            if (r.issue != pilvo::IssueSauvegarde::Sauvee || id <= 0) {
                std::printf("liquidation refused: %s\n", qPrintable(r.message));
                return 1;
            }
        }
    }
    // Mandated, sent, received; each received mandate line confirmed.
    QTemporaryDir envoi, transfert, travail;
    const auto bordereau = Mandater(ordonnateur);
    // The transfert folder links the two posts: the same path is given to Envoyer and then to
    // Recevoir.
    Envoyer(ordonnateur, envoi.path(), transfert.path());
    Recevoir(comptable, transfert.path(), travail.path());
    comptable.Activer();
    auto& g = comptable.C();
    {
        ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable.Dm(), comptable.Context());
        std::vector<std::int64_t> ids;
        auto q = db::OpenStatement(g, QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE "
                                                     "ECRCOD = 'MD' AND BORD = :B ORDER BY NORD"),
                                   {{QStringLiteral("B"), QString::number(bordereau.numeroBordereau)}});
        // The ids are copied out before the first confirmation, so the loop does not depend on a
        // result that its own saves could alter. Their number comes from the base, not from
        // kSaves.
        for (; !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsInteger());
        for (const std::int64_t id : ids) {
            if (!attente.ChargerOperation(id)) return 1;
            const auto o = attente.Courante();
            // A negative selection falls back to the first account, while 2 takes the third. An
            // empty list gives -1, which the check before the save turns into a failure.
            const auto choisir = [](const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) -> std::int64_t {
                return l.comptes.empty() ? -1 : l.comptes[static_cast<std::size_t>(std::max(l.selection, 0))].id;
            };
            // An account already on the operation is kept; the list is only asked for when there
            // is none. These lookups stay outside Compter, so the figures cover EnregistrerMandat
            // alone.
            const std::int64_t liaison =
                o.liaison ? *o.liaison : choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
            const std::int64_t paiement = o.paiement ? *o.paiement : choisir(attente.ComptesPaiement(false, QString()));
            // The lambda dereferences nature, so it must be known to be set here.
            if (!o.nature || liaison <= 0 || paiement <= 0) return 1;
            ledrin::budget_exchange::TdmVisuEcritureAttente::Resultat r{};
            Compter(g, confirmation, [&] {
                r = attente.EnregistrerMandat(*o.nature, liaison, false, false, false, QString(), QStringLiteral("OK"),
                                              QString(), paiement);
            });
            if (r != ledrin::budget_exchange::TdmVisuEcritureAttente::Resultat::Enregistre) return 1;
        }
    }
    Afficher("commitment", engagement);
    Afficher("liquidation", liquidation);
    // Mediane needs two entries. The other two kinds have kSaves of them by now, but this one has
    // as many as the query found.
    if (confirmation.secondes.size() < 2) return 1;
    Afficher("confirmation", confirmation);
    return 0;
}
