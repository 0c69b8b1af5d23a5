// The utility wizards' demo rows over the suite's demo base: each wizard finds its own.
#include <gtest/gtest.h>

#include <QFile>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/account_deletion.h"
#include "torvane/wizards/annex_moves.h"
#include "torvane/wizards/receivables_transfer.h"

using namespace qor;
using namespace qor::torvane::wizards;

TEST(Demo, ChaqueAssistantTrouveSesLignes) {
    auto& t = qor::testing::TestDatabase::Instance();
    schema::CreateOptions avecDemo;
    avecDemo.demo = true;
    // The demo rows go into an extra database of their own, and the parameters are pointed at it
    // before the Poste is built, so everything below reads that base and not the suite's usual
    // one.
    const QString base = t.CreateExtraDatabase(QStringLiteral("wd"), avecDemo);
    db::ConnectionParams p = t.AppParams();
    p.database = base;
    // QOR_SOURCE_DIR has to name the source tree; left unset, the path starts at /torvane and the
    // assertion ends the test here.
    QFile f(qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/torvane/wizards/demo/wizards_demo.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    qor::torvane::testing::Poste poste(p);
    // A statement ends at a semicolon followed by a line break, so a semicolon in the middle of a
    // line cuts nothing.
    for (const QString& s : QString::fromUtf8(f.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        QStringList lignes;
        for (const QString& l : s.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QStringLiteral("--"))) lignes << l;
        // With its comment lines dropped, a piece may be blank, and a blank piece is not sent to
        // the server.
        if (!lignes.join(QLatin1Char('\n')).trimmed().isEmpty()) poste.conn().Execute(lignes.join(QLatin1Char('\n')));
    }
    TdmAssistCreancesGRETA greta(*poste.dm);
    EXPECT_TRUE(greta.ExisteCreancesAExporter("0769001G"));
    TdmAssistReIntegBA reintegration(*poste.dm);
    reintegration.ChargerAnnexe("0769004S");
    EXPECT_EQ(reintegration.Annexe().supportId, "0769003P");
    TdmAssistTransfertSrhBa srh(*poste.dm);
    bool attente = false;
    EXPECT_TRUE(srh.PreparerTransfertSRH("0769003P", attente));
    EXPECT_EQ(srh.CreancesATransferer()->RecordCount(), 1);
    TdmAssistSuppCompteFin suppression(*poste.dm, poste.session);
    EXPECT_GE(suppression.ListeEtablissements().RecordCount(), 1);
}
