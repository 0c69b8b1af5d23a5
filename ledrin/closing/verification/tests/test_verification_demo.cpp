// The periodic verification over the demonstration base that scripts/run creates: its verdicts are
// known, so that a change of the demo data or of a control shows here first.
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "ledrin/shell/ledrin_program.h"

using namespace qor;
using namespace qor::ledrin::verification;

TEST(DemoVerification, TheDemoBasesVerdicts) {
    qor::setCurrentProgram(qor::ledrin::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString name = tdb.CreateExtraDatabase(QStringLiteral("demo"), schema::CreateOptions{true});
    auto params = tdb.AppParams();
    params.database = name;
    TdmMain dm;
    dm.OpenConnection(params);
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 2);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.nomenclatureReference = true;
    TdmAssistVerifPerio verif(dm, s);
    std::vector<TLignes> lignes = verif.InitialiserControles();
    verif.DebuterVerification();
    QStringList verdicts;
    for (TLignes& l : lignes) {
        if (!l.disponible) continue;
        l.verdict = verif.ExecuterControle(l.numero);
        verdicts << QStringLiteral("%1%2:%3").arg(l.numero).arg(l.selectionnable ? "" : "-").arg(l.verdict);
    }
    // The budget exchanges of the demonstration are not up to date: the budget controls are offered but
    // may not be chosen ("-"). Among the others, the opening balance is the one blocking anomaly; the
    // treasury and the payment orders are to be verified. The agency's liaison with its budget annex
    // agrees.
    EXPECT_EQ(verdicts.join(QLatin1Char(' ')).toStdString(),
              "1:0 2:0 3:0 4:2 5-:2 6-:2 7:0 8:0 9:1 10:0 11:0 12-:2 13-:0 14-:2 15-:2 16:0 17:0 18:0 19:1");
    EXPECT_EQ(verif.ResultatC04().numero, "890");
    EXPECT_EQ(verif.ResultatC04().difference, Currency::fromUnits(75));
}
