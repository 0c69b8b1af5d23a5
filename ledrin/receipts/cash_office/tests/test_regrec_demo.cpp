// On a fresh demonstration base: the receivables M. LAMBERT's cash office collects are the agency's,
// the ones still open offered by general accounting's transfer to him; his REGREC set of journal 2 is
// received line by line on them by number, each line of "Encaissements en attente" showing its
// receivable's number and reference; a line naming a number general accounting does not hold is
// recorded to correct with the set's reference, and the reception says which number it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/receivables_transfer.h"
#include "ledrin/receipts/cash_office/regisseur_receipts.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "db/testing/test_database.h"
#include "platform/db/statement.h"

using namespace qor::ledrin::cash_office;
using qor::Currency;

namespace {

const QString kAgence = QStringLiteral("0750001A");

Currency M(const char* t) { return *Currency::parseDecimal(QString::fromLatin1(t)); }

qor::SessionContext Agence() {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(kAgence, kAgence, 1);
    s.anneeExercice = 2018;
    s.nbDecimales = 2;
    s.dateTravail = QDate(2018, 6, 20);
    return s;
}

}  // namespace

TEST(DemonstrationRegrec, TheCashOfficesReceiptsAreReceivedOnTheAgencysReceivablesByNumber) {
    qor::TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    auto& serveur = qor::testing::TestDatabase::Instance();
    qor::schema::CreateOptions options;
    options.demo = true;
    qor::db::ConnectionParams p = serveur.AppParams();
    p.database = serveur.CreateExtraDatabase(QStringLiteral("regrec_demo"), options);
    dm.OpenConnection(p);
    auto& c = dm.MyConnection();
    const qor::SessionContext ctx = Agence();

    // What the cash office holds of each receivable is what general accounting holds of it, its
    // realised amount the one the set carried.
    EXPECT_EQ(qor::db::ScalarInteger(c, QStringLiteral(
                  "SELECT COUNT(*) FROM CREANCES_REGIES R JOIN CREANCES C ON C.NUMERO = R.NUMERO AND C.ETABLISSEMENT_ID = :e "
                  "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
                  "WHERE R.VAVUV_ID = 101 AND V.MONTANT_TOTAL = R.MONTANT AND C.MONTANT_REALISE = R.MONTANT_REALISE_RECU "
                  "AND V.REFERENCE = R.REFERENCE AND V.DEBITEUR = R.DEBITEUR AND C.ORIGINE = R.ORIGINE"),
                                     {{QStringLiteral("e"), kAgence}}),
              qor::db::ScalarInteger(c, QStringLiteral("SELECT COUNT(*) FROM CREANCES_REGIES WHERE VAVUV_ID = 101")));

    TdmEncaissementRegisseur attente(dm, ctx);
    std::int64_t lambert = -1;
    for (const auto& r : attente.RechercherRegisseurs(kAgence))
        if (r.nom == QLatin1String("M. LAMBERT")) lambert = r.id;
    ASSERT_GT(lambert, 0);

    // General accounting's transfer to him offers those still owed (not the one collected beyond its amount).
    TdmTransfertCreances transfert(dm, ctx);
    QStringList envoyees, telsQuEnvoyees;
    const auto situation = [](const QString& numero, const Currency& total, const Currency& realise, long long echeances,
                              const QDate& date, const Currency& echu) {
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(numero, total.toString(2), realise.toString(2), QString::number(echeances), date.toString(Qt::ISODate),
                 echu.toString(2));
    };
    for (const auto& x : transfert.OuvrirListeCreances(kAgence, lambert)) {
        envoyees << x.numero;
        // The transfer writes one due date per receivable: its date, its total.
        telsQuEnvoyees << situation(x.numero, x.montantTotal, x.montantRealise, 1, x.dateCreance, x.montantTotal);
    }
    envoyees.sort();
    telsQuEnvoyees.sort();
    EXPECT_EQ(envoyees, (QStringList{QStringLiteral("2018100000102"), QStringLiteral("2018300000103"),
                                     QStringLiteral("2018400000104"), QStringLiteral("2018500000105")}));
    // And the cash office's copy is that set as it received it: no other receivable, no other due date.
    QStringList detenues;
    {
        auto q = qor::db::OpenStatement(c, QStringLiteral(
            "SELECT R.NUMERO, R.MONTANT, R.MONTANT_REALISE_RECU, COUNT(E.ECHEANCE_CREANCE_VAVUV_ID), MIN(E.DATE_ECHEANCE), "
            "COALESCE(SUM(E.MONTANT), 0) FROM CREANCES_REGIES R "
            "LEFT JOIN ECHEANCES_CREANCES_REGIES E ON E.CREANCE_VAVUV_ID = R.CREANCE_VAVUV_ID "
            "WHERE R.VAVUV_ID = 101 GROUP BY R.CREANCE_VAVUV_ID, R.NUMERO, R.MONTANT, R.MONTANT_REALISE_RECU ORDER BY R.NUMERO"));
        for (q->First(); !q->Eof(); q->Next())
            detenues << situation(q->Fields(0).AsString(), q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency(),
                                  q->Fields(3).AsInteger(), q->Fields(4).AsDate(), q->Fields(5).AsCurrency());
    }
    EXPECT_EQ(detenues, telsQuEnvoyees);
    EXPECT_EQ(qor::db::ScalarString(c, QStringLiteral("SELECT CONCAT(NB_CREANCES, '/', NB_ECHEANCES) FROM RECEPTIONS_CREANCES_REGIES "
                                                      "WHERE VAVUV_ID = 101")),
              QStringLiteral("4/4"));

    // Journal 2 as the cash office sends it: 20.00 in cash on DURAND's fees, 50.00 by cheque on the
    // mémoire, and a receipt of 35.00 whose first line collects the grant reversal whole and whose
    // second names a number general accounting does not hold.
    regrec_test::Jeu jeu;
    jeu.c545 = "5412";
    jeu.numero = 2;
    jeu.recus = {{1, "20", "NUM", QStringLiteral("DURAND"), kAgence},
                 {2, "50", "CHQ", QStringLiteral("TRESOR PUBLIC"), kAgence},
                 {3, "35", "NUM", QStringLiteral("BERNARD"), kAgence}};
    jeu.lignes = {{1, "2018100000102", "20", "CANTINE", "DEMI-PENSION T2 DURAND", kAgence, "5412"},
                  {2, "2018500000105", "50", "CANTINE", "MEMOIRE REPAS STAGE", kAgence, "5412"},
                  {3, "2018300000103", "25", "CANTINE", "REVERSEMENT BOURSE", kAgence, "5412"},
                  {3, "2018100009999", "10", "CANTINE", "CANTINE JUIN BERNARD", kAgence, "5412"}};
    QTemporaryDir dossiers;
    const QString source = dossiers.filePath(QStringLiteral("source")), travail = dossiers.filePath(QStringLiteral("travail"));
    const QString depot = dossiers.filePath(QStringLiteral("VAVUV11/REGREC/"));
    for (const QString& d : {source, travail, depot}) QDir().mkpath(d);
    jeu.Ecrire(source);
    qor::TdmTransferts transferts(dm, ctx);
    const QString partie = qor::PartieEtablissementRegie(kAgence, 11);
    ASSERT_TRUE(transferts.ZipTransfert(source, depot, FichiersRegrec(), 2, partie, QStringLiteral("REGREC")));
    const QStringList zips = qor::TdmTransferts::ZipsDuGenre(depot, QStringLiteral("REGREC"), partie, 2018);
    ASSERT_EQ(zips.size(), 1);
    const QString zip = depot + zips.front();
    qor::TdmTransferts::DezipTransfert(travail, zip, FichiersRegrec());

    // The reception's own steps, as its wizard runs them.
    TdmAssistRecepRecettesRegiss reception(dm, ctx);
    ASSERT_EQ(reception.CompterEncaissementsNonValides(lambert, kAgence), 0);
    reception.ChargerTransfert(travail);
    bool manquant = true;
    QString texte;
    ASSERT_EQ(reception.ControlerTransfert(kAgence, lambert, 2018, manquant, texte), 0) << texte.toStdString();
    EXPECT_FALSE(manquant) << "the demonstration received journal 1";
    QString code;
    ASSERT_TRUE(reception.ControlerMoyensReglement(code)) << code.toStdString();
    ASSERT_TRUE(reception.ControlerNatures(code)) << code.toStdString();
    reception.RapprocherCreances(kAgence);
    ASSERT_EQ(reception.EnregistrerReception(kAgence, travail, zip), 0);
    EXPECT_EQ(reception.AvisCreancesInconnues(),
              QStringLiteral("Créance inconnue de la comptabilité générale : 2018100009999. Les lignes qui la portent sont à corriger."));

    // "Encaissements en attente": each line on its receivable, with its number and reference.
    struct Attendu {
        const char* numero;
        const char* reference;
        const char* montant;
        const char* etat;
    };
    const std::vector<std::vector<Attendu>> attendus{
        {{"2018100000102", "DEMI-PENSION T2 DURAND", "20", "A"}},
        {{"2018500000105", "MEMOIRE REPAS STAGE", "50", "A"}},
        {{"2018300000103", "REVERSEMENT BOURSE", "25", "A"}, {"", "CANTINE JUIN BERNARD", "10", "R"}}};
    const auto recus = attente.DefinirRequeteGrilleVisu(kAgence, lambert);
    ASSERT_EQ(recus.size(), attendus.size());
    for (std::size_t i = 0; i < recus.size(); ++i) {
        SCOPED_TRACE(recus[i].numero);
        EXPECT_EQ(recus[i].etat, i == 2 ? QStringLiteral("R") : QStringLiteral("A"));
        const auto lignes = attente.RechercherLignesEncaissement(recus[i].id);
        ASSERT_EQ(lignes.size(), attendus[i].size());
        for (std::size_t k = 0; k < lignes.size(); ++k) {
            const Attendu& a = attendus[i][k];
            EXPECT_EQ(lignes[k].numeroCreance, QString::fromLatin1(a.numero));
            EXPECT_EQ(lignes[k].creanceId > 0, *a.numero != '\0');
            EXPECT_EQ(lignes[k].reference, QString::fromLatin1(a.reference));
            EXPECT_EQ(lignes[k].montant, M(a.montant));
            EXPECT_EQ(lignes[k].etat, QString::fromLatin1(a.etat));
        }
    }
    // What the admitted lines collected is realised on the receivables; the unknown number's line
    // counts nothing.
    QStringList realises;
    auto q = qor::db::OpenStatement(c, QStringLiteral(
        "SELECT C.NUMERO, C.MONTANT_REALISE FROM CREANCES C WHERE C.ETABLISSEMENT_ID = :e AND C.NUMERO IN "
        "('2018100000102', '2018300000103', '2018500000105') ORDER BY C.NUMERO"), {{QStringLiteral("e"), kAgence}});
    for (q->First(); !q->Eof(); q->Next())
        realises << q->Fields(0).AsString() + QLatin1Char(' ') + q->Fields(1).AsCurrency().toString(2);
    EXPECT_EQ(realises, (QStringList{QStringLiteral("2018100000102 60.00"), QStringLiteral("2018300000103 25.00"),
                                     QStringLiteral("2018500000105 50.00")}));

    // The line to correct is offered the agency's receivables still owed "avec créance".
    const auto troisieme = attente.RechercherLignesEncaissement(recus[2].id);
    const EditionEncaissement edition = EditionDe(troisieme);
    QStringList offertes;
    for (const auto& o : attente.RechercherCreances(kAgence, edition, &edition.lignes[1])) offertes << o.numero;
    EXPECT_TRUE(offertes.contains(QStringLiteral("2018100000102"))) << offertes.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(offertes.contains(QStringLiteral("2018400000104")));
    EXPECT_FALSE(offertes.contains(QStringLiteral("2018300000103"))) << "collected whole, and on the receipt already";
    qor::testing::ExpectBooksBalanced(c);
}
