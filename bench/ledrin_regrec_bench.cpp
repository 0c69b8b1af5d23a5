// The reception of a cash office's receipts set of 10 000 lines (5 000 receipts of two lines, each
// line on its own receivable), zipped as the cash office sends it, received in one transaction.
// Run through scripts/bench.
//   Prints TIME regrec-10000-load <s> (unzip and read), TIME regrec-10000-match <s> (checks and
//   receivables) and TIME regrec-10000-record <s> (rows, flag, commit), and checks every receivable
//   counted its line. Then, beside it, what the recording's 15 001 identifiers cost: TIME
//   regrec-ids-single <s> (drawn one by one) and TIME regrec-ids-block <s> (drawn in one block).
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <list>

#include "bench_support.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"

using namespace qor;
using qor::bench::Secondes;
using namespace regrec_test;

namespace {

constexpr int kRecus = 5000;

}  // namespace

int main() {
    PreparerRegie();
    Poste poste;
    Sql(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE, EN_ATTENTE) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 992000 + I, CONCAT('18CB3', LPAD(I, 8, '0')), '2', '0750002B', 0, 2018, 'N' FROM N")
            .arg(2 * kRecus));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, ARCHIVE, ANNULEE) "
                       "SELECT CREANCE_ID, CREANCE_ID, %1, 100, 'N', 'N' FROM CREANCES WHERE CREANCE_ID > 992000")
            .arg(kCreances));
    std::list<QByteArray> textes;  // the set's texts, alive while it is written
    auto garder = [&](const QString& t) { return textes.emplace_back(t.toLatin1()).constData(); };
    Jeu jeu;
    for (int r = 1; r <= kRecus; ++r) {
        jeu.recus.push_back({r, "30", r % 2 ? "ESP" : "CHQ", QStringLiteral("PAYEUR %1").arg(r)});
        for (int k = 0; k < 2; ++k)
            jeu.lignes.push_back({r, garder(QStringLiteral("18CB3%1").arg(2 * r - 1 + k, 8, 10, QLatin1Char('0'))), "15", "CANT"});
    }
    QTemporaryDir dossiers;
    const QString source = dossiers.path() + QStringLiteral("/source"), travail = dossiers.path() + QStringLiteral("/travail"),
                  destination = dossiers.path() + QStringLiteral("/REGREC/");
    for (const QString& d : {source, travail, destination}) QDir().mkpath(d);
    jeu.Ecrire(source);
    TdmTransferts transferts(*poste.dm, College());
    const QString partie = PartieEtablissementRegie(QStringLiteral("0750002B"), 1);
    if (!transferts.ZipTransfert(source, destination, ledrin::cash_office::FichiersRegrec(), 1, partie, QStringLiteral("REGREC"))) {
        std::printf("FAILED zip\n");
        return 1;
    }
    const QString zip = destination + TdmTransferts::ZipsDuGenre(destination, QStringLiteral("REGREC"), partie, 2018).value(0);
    qor::bench::PurgerJournalPreparation(Connexion());

    ledrin::cash_office::TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
    QElapsedTimer t;
    t.start();
    TdmTransferts::DezipTransfert(travail, zip, ledrin::cash_office::FichiersRegrec());
    dm.ChargerTransfert(travail);
    std::printf("TIME regrec-10000-load %.3f (%zu receipts)\n", Secondes(t), dm.Recus().size());
    t.restart();
    bool manquant = false;
    QString texte, code;
    const int controle = dm.ControlerTransfert(QStringLiteral("0750002B"), 991001, 2018, manquant, texte);
    if (controle != 0 || !dm.ControlerMoyensReglement(code) || !dm.ControlerNatures(code)) {
        std::printf("FAILED checks %d %s\n", controle, qPrintable(code));
        return 1;
    }
    dm.RapprocherCreances(QStringLiteral("0750002B"));
    std::printf("TIME regrec-10000-match %.3f\n", Secondes(t));
    t.restart();
    const int r = dm.EnregistrerReception(QStringLiteral("0750002B"), travail, zip);
    std::printf("TIME regrec-10000-record %.3f\n", Secondes(t));
    const long long comptees = Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE CREANCE_ID > 992000 AND MONTANT_REALISE = 15"));
    const long long lignes = Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ETAT = 'A'"));
    std::printf("CHECK regrec-10000 %s (result %d, %lld receivables counted, %lld admitted lines)\n",
                r == 0 && comptees == 2 * kRecus && lignes == 2 * kRecus ? "ok" : "FAILED", r, comptees, lignes);
    constexpr int kIds = 1 + 3 * kRecus;  // the reception, each receipt and its two lines
    poste.dm->StartTrans(false);
    t.restart();
    for (int i = 0; i < kIds; ++i) poste.dm->GetNewId();
    std::printf("TIME regrec-ids-single %.3f (%d ids)\n", Secondes(t), kIds);
    t.restart();
    const auto bloc = NouveauxIdentifiants(*poste.dm, kIds);
    std::printf("TIME regrec-ids-block %.3f (%zu ids)\n", Secondes(t), bloc.size());
    poste.dm->Rollback();
    NettoyerRegie();
    Sql(QStringLiteral("DELETE FROM VERSIONS_CREANCES WHERE CREANCE_ID > 992000"));
    Sql(QStringLiteral("DELETE FROM CREANCES WHERE CREANCE_ID > 992000"));
    return r == 0 && comptees == 2 * kRecus ? 0 : 1;
}
