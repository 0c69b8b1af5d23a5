// The extraction of the articles of 20 000 validated supply orders of one establishment (60 000 article
// lines, each order on one budget line): the print rows read, then written as a dBase IV table and as
// an XML file. The anchor is the framework's generic dBase writer over the same rows. Run through
// scripts/bench; the best of three of each.
//   Prints TIME validated-orders-articles-rows, TIME validated-orders-articles-dbf,
//   TIME validated-orders-articles-xml and RATIO validated-orders-articles-dbf <own> <generic> <ratio>.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "supply_orders_support.h"
#include "framework/extraction_writer.h"
#include "pilvo/supply_orders/validated_orders.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using qor::bench::Meilleur;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::EtablissementDesCommandes(*admin);
    admin->Execute("INSERT INTO DESTINATAIRES (DESTINATAIRE_ID, LIBELLE) VALUES (1, 'Intendance')");
    admin->Execute("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, NUMERO, REFERENCE, "
                   "FOURNISSEUR_ID, DESTINATAIRE_ID, CONFIRME, DATE_EDITION) SELECT seq, 1 + seq MOD 25, 'N', seq DIV 25 + 1, "
                   "CONCAT('Commande ', seq), 1 + seq MOD 200, 1, 'O', '2024-03-01' FROM seq_1_to_20000");
    admin->Execute("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, LIBELLE, "
                   "QUANTITE, PRIX_UNITAIRE, PRIX_UNITAIRE_TTC, MONTANT) SELECT seq, 1 + (seq - 1) DIV 3, 'Article', 1.5, "
                   "10, 12, 18 FROM seq_1_to_60000");
    admin->Execute("INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, seq, 1 + seq MOD 10, 54 FROM seq_1_to_20000");
    admin->Execute("ANALYZE TABLE APPROVISIONNEMENTS, APPROVISIONNEMENTS_ARTICLES, APPROV_IMPUTATIONS, SERIES");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmapprosListe liste(session.dm, session.s);
    QTemporaryDir dir;

    int lignes = 0;
    const double lecture = Meilleur([&] {
        liste.PreparerEdition(TSelectionAppros{}, iaArticles, 0);
        lignes = liste.tqListeApprovisionnements.RecordCount();
    });
    bool ok = true;
    const double dbf = Meilleur([&] {
        liste.PreparerEdition(TSelectionAppros{}, iaArticles, 0);
        ok = ok && liste.Extraire(iaArticles, false, dir.filePath(QStringLiteral("articles.dbf"))).ok;
    });
    const double xml = Meilleur([&] {
        liste.PreparerEdition(TSelectionAppros{}, iaArticles, 0);
        ok = ok && liste.Extraire(iaArticles, true, dir.filePath(QStringLiteral("articles.xml"))).ok;
    });
    const double generique = Meilleur([&] {
        liste.PreparerEdition(TSelectionAppros{}, iaArticles, 0);
        // The same columns as the extraction (the generic writer cuts names to ten characters).
        ExportDBF(dir.filePath(QStringLiteral("generique.dbf")), liste.tqListeApprovisionnements,
                  QStringLiteral("NUMERO,SERVICE,RAISON_SOCIALE,DESTINATAIRE,POINT,DATE_LIVRAISON,CODESERIE,BON,ESTIME,"
                                 "EMPORTE,PAYE,OPERATION,ARTICLE,REMISE,PRIXUNITAIRETTC,QUANTITE,MONTANT,DATE_EDITION,"
                                 "REFERENCE,MTTOTAL")
                      .split(QLatin1Char(',')));
    });
    if (lignes != 60000 || !ok) {
        std::fprintf(stderr, "unexpected: %d rows, extraction %s\n", lignes, ok ? "ok" : "failed");
        return 1;
    }
    std::printf("TIME validated-orders-articles-rows %.4f\n", lecture);
    std::printf("TIME validated-orders-articles-dbf %.4f\n", dbf);
    std::printf("TIME validated-orders-articles-xml %.4f\n", xml);
    std::printf("RATIO validated-orders-articles-dbf %.4f %.4f %.2f\n", dbf, generique, dbf / generique);
    return 0;
}
