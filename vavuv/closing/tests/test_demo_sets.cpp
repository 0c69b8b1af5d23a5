// The demonstration's sent sets: M. LAMBERT's closed period 1 of each side, sent as the end of
// period sends it, holds exactly the rows of the REGREC and REGDEP zips the demonstration leaves in
// its transfer folder (db/demo/files/regies): the period's number and year, and no document (its
// one day holds the advance alone). With QOR_DEMO_ECRIRE set, the zips are written there
// anew from the demonstration base.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "vavuv/closing/periodic_statements.h"
#include "vavuv/closing/tests/support_envois.h"
#include "vavuv/closing/transfer_history.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/vavuv_program.h"

using namespace qor;
using namespace qor::vavuv;
using namespace qor::vavuv::closing;

TEST(DemonstrationSets, TheClosedPeriodsSetsInTheDemoFolderAreWhatTheCashOfficeSends) {
    setCurrentProgram(vavuv::Program());
    QTemporaryDir temp, travail;
    auto& base = qor::testing::TestDatabase::Instance();
    schema::CreateOptions options;
    options.demo = true;
    const QString nom = base.CreateExtraDatabase(QStringLiteral("vavuv_demo_envois"), options);
    db::ConnectionParams p = base.AppParams();
    p.database = nom;
    TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    dm.OpenConnection(p);
    SessionContext ctx;
    ctx.anneeExercice = 2018;
    ctx.nbDecimales = 2;
    ctx.dateTravail = QDate(2018, 6, 5);
    ctx.login = QStringLiteral("REGISSEUR");
    TdmRegies regies(dm, ctx);
    TVavuv lambert;
    ASSERT_TRUE(regies.Charger(101, lambert));
    ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    TdmHistoTransfert h(dm, ctx, lambert);
    h.SetDossierTravail(travail.path());
    const QString demo = qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/db/demo/files/regies/");
    for (const int cote : {cpRecettes, cpAvances}) {
        SCOPED_TRACE(cote);
        const NomsCote& n = Noms(cote);
        const long long periode = db::ScalarInteger(
            dm.MyConnection(), QStringLiteral("SELECT %1 FROM %2 WHERE VAVUV_ID = 101 AND NUMERO_PERIODE = 1")
                                   .arg(QLatin1String(n.clePeriode), QLatin1String(n.periodes)));
        ASSERT_TRUE(h.EffectuerTransfert(periode, cote, true, temp.path())) << h.DernierMessage().toStdString();
        const QString zip = NomZipTransfert(TdmHistoTransfert::Genre(cote), h.Partie(), 2018, 1, QStringLiteral(".zip"));
        if (!qEnvironmentVariableIsEmpty("QOR_DEMO_ECRIRE")) {
            QFile::remove(demo + zip);
            ASSERT_TRUE(QFile::copy(temp.filePath(zip), demo + zip));
        }
        ASSERT_TRUE(QFile::exists(demo + zip)) << (demo + zip).toStdString();
        auto envoye = envois_test::LireJeu(temp.filePath(zip));
        auto laisse = envois_test::LireJeu(demo + zip);
        ASSERT_EQ(envoye.size(), 3u);
        for (const QString& f : TdmHistoTransfert::Fichiers(cote)) {
            EXPECT_EQ(envoye[f].champs, laisse[f].champs) << f.toStdString();
            EXPECT_EQ(envoye[f].lignes, laisse[f].lignes) << f.toStdString();
        }
        // Its one-row table names the period; day 1 holds the advance alone, so no document is sent.
        ASSERT_EQ(envoye[TdmHistoTransfert::Fichiers(cote).at(0)].lignes.size(), 1);
        EXPECT_EQ(envoye[TdmHistoTransfert::Fichiers(cote).at(1)].lignes.size(), 0);
    }
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
}

namespace {
// A demonstration base of its own, opened on the application's account.
struct BaseDemo {
    explicit BaseDemo(const char* nom) {
        auto& base = qor::testing::TestDatabase::Instance();
        schema::CreateOptions options;
        options.demo = true;
        db::ConnectionParams p = base.AppParams();
        p.database = base.CreateExtraDatabase(QString::fromLatin1(nom), options);
        dm.SetLog([](char, const QString&, const QString&) {});
        dm.OpenConnection(p);
    }
    TdmMain dm;
};
}  // namespace

TEST(DemonstrationSets, EveryDemoReceivableCarriesItsTermInItsNumber) {
    // The receipt dialog shows a receivable's term (TRIMESTRE), the receipts' set sends the 13th
    // character of its number (CATRIM): on the demonstration the two agree.
    BaseDemo demo("vavuv_demo_termes");
    TdmMain& dm = demo.dm;
    EXPECT_EQ(db::ScalarString(dm.MyConnection(),
                               QStringLiteral("SELECT COALESCE(GROUP_CONCAT(NUMERO), '') FROM CREANCES_REGIES WHERE TRIMESTRE IN "
                                              "('1', '2', '3') AND SUBSTRING(NUMERO, 13, 1) <> TRIMESTRE")),
              QString());
    EXPECT_GT(db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM CREANCES_REGIES WHERE TRIMESTRE IN ('1', '2', '3')")),
              0);
}

TEST(DemonstrationSets, TheDemoYearGivesVavuvTheWorkingDateOfTheOtherPrograms) {
    // One demo year, one working date: the cash office's rule on the year's state and the general
    // and budget programs' rule agree on the demo base, whatever today is.
    BaseDemo demo("vavuv_demo_date");
    TdmMain& dm = demo.dm;
    const QString etat = db::ScalarString(dm.MyConnection(), QStringLiteral("SELECT EXERCICE FROM CONSTANTES")).trimmed();
    const int annee = static_cast<int>(db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")));
    for (const QDate& aujourdhui : {QDate(annee, 6, 15), QDate(annee + 1, 1, 20), QDate(annee + 8, 12, 29)}) {
        SCOPED_TRACE(aujourdhui.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateDeTravailVavuv(aujourdhui, annee, etat), TdmMain::DateDeTravail(aujourdhui, annee, etat != QLatin1String("A")));
    }
}
