// The supply-order list's first page over 20 000 orders of one establishment (60 000 article lines,
// 20 000 budget lines), by order and by supplier, and the article catalogue of 10 000 articles: its
// first page and a go-to ("Atteindre") on an article far down, found on the server and read up to.
// Run through scripts/bench; the best of three of each.
//   Prints TIME supply-order-list-first-page, TIME supply-order-list-by-supplier,
//   TIME article-catalogue-first-page and TIME article-catalogue-atteindre.
#include <QCoreApplication>
#include <cstdio>

#include "bench_support.h"
#include "supply_orders_support.h"
#include "pilvo/supply_orders/supply_orders.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using qor::bench::Meilleur;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::EtablissementDesCommandes(*admin);
    admin->Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (1, 5.5), (2, 20)");
    admin->Execute("INSERT INTO ARTICLES (ARTICLE_ID, TVA_ID, LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE) SELECT seq, 1 + seq MOD 2, "
                   "CONCAT('Article ', LPAD(seq, 5, '0')), CONCAT('R', seq), 'Pièce', seq MOD 100 FROM seq_1_to_10000");
    // Order n: series 1 + n mod 25, number n div 25 + 1 in it; supplier 1 + n mod 200; three article lines.
    admin->Execute("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, NUMERO, REFERENCE, "
                   "FOURNISSEUR_ID) SELECT seq, 1 + seq MOD 25, 'N', seq DIV 25 + 1, CONCAT('Commande ', seq), 1 + seq MOD 200 "
                   "FROM seq_1_to_20000");
    admin->Execute("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, ARTICLE_ID, "
                   "LIBELLE, QUANTITE, PRIX_UNITAIRE, MONTANT) SELECT seq, 1 + (seq - 1) DIV 3, 1 + seq MOD 10000, 'Article', 1, "
                   "10, 12 FROM seq_1_to_60000");
    admin->Execute("INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, seq, 1 + seq MOD 10, 36 FROM seq_1_to_20000");
    admin->Execute("ANALYZE TABLE APPROVISIONNEMENTS, APPROVISIONNEMENTS_ARTICLES, APPROV_IMPUTATIONS, ARTICLES, SERIES");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    Tdmapprovisionnement appro(dm, s);

    int lignes = 0;
    const double liste = Meilleur([&] {
        appro.PreparerListe(0, QString(), 0);
        appro.tqGrilleVisuAppros.Open();
        lignes = appro.tqGrilleVisuAppros.RecordCount();
    });
    const double parFournisseur = Meilleur([&] {
        appro.PreparerListe(0, QString(), 2);
        appro.tqGrilleVisuAppros.Open();
    });
    const double catalogue = Meilleur([&] {
        appro.PreparerGrilleArticles();
        appro.tqGrilleVisuArticles.Open();
    });
    std::int64_t trouve = -1;
    const double atteindre = Meilleur([&] {
        appro.PreparerGrilleArticles();
        appro.tqGrilleVisuArticles.Open();
        trouve = appro.PremierArticleCommencantPar(QStringLiteral("Article 0987"));
        appro.tqGrilleVisuArticles.LocateRow(QStringLiteral("ARTICLE_ID"), static_cast<long long>(trouve));
    });
    if (lignes != 200 || appro.GetArticleCourant() != 9870) {
        std::fprintf(stderr, "unexpected: %d rows, article %lld\n", lignes, static_cast<long long>(appro.GetArticleCourant()));
        return 1;
    }
    std::printf("TIME supply-order-list-first-page %.4f\n", liste);
    std::printf("TIME supply-order-list-by-supplier %.4f\n", parFournisseur);
    std::printf("TIME article-catalogue-first-page %.4f\n", catalogue);
    std::printf("TIME article-catalogue-atteindre %.4f\n", atteindre);
    return 0;
}
