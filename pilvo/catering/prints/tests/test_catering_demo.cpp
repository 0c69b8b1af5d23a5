// On the demonstration base, LYCEE CONDORCET's catering service opens as stored: its charges are
// what its shares compute, its food credit is the stored one, the boarders' line differs from its
// budget-preparation copy, the balance holds so that the three prints run, and the books agree.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "pilvo/catering/catering_service.h"
#include "pilvo/catering/prints/catering_prints.h"
#include "pilvo/testing/demo_base.h"
#include "pilvo/testing/gui_application.h"

using namespace qor;
using namespace qor::pilvo::catering;
using namespace qor::pilvo::catering_prints;
using namespace qor::testing;

namespace {

Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

class CantineDemo : public qor::pilvo::pilvo_test::TestBaseDemo {
  protected:
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};

    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_catering_demo");
        CreerBase("demo_srh");
    }
    SessionContext session() const {
        SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
        s.nbDecimales = 2;
        s.anneeExercice = 2018;
        s.dateTravail = QDate(2018, 4, 25);
        return s;
    }
};

TEST_F(CantineDemo, TheServiceOpensAsStoredBalancesAndPrints) {
    TdmSRH srh(*dm, session());
    srh.Charger();
    ASSERT_TRUE(srh.ExisteService());
    EXPECT_TRUE(srh.CalculCoutMoyen());
    ASSERT_EQ(srh.ListeCharges().size(), 3u);
    ASSERT_EQ(srh.RecettesRationnaires().size(), 3u);
    ASSERT_EQ(srh.AutresRecettes().size(), 2u);
    const TTotaux& t = srh.Totaux();
    EXPECT_EQ(t.R, M("213000"));
    EXPECT_EQ(t.CN, M("5000"));
    EXPECT_EQ(t.HCN, M("2000"));
    EXPECT_EQ(t.E, M("2000"));
    EXPECT_EQ(t.C, M("39450"));
    EXPECT_EQ(t.F, M("178550"));
    EXPECT_FALSE(srh.ImputationsIncompletes());
    // The boarders' number changed since the preparation; the other lines are as prepared.
    for (const TLigneRecRat& l : srh.RecettesRationnaires()) {
        ASSERT_TRUE(l.b.has_value());
        EXPECT_EQ(l.v == *l.b, l.v.libelle != QStringLiteral("Internes")) << l.v.libelle.toStdString();
    }
    EXPECT_EQ(srh.MotifIncompatibilite("HEBERG", "0SRH", "R", "7441"), QString());
    QTemporaryDir dir;
    for (TEditionSRH e : {TEditionSRH::CalculDetaille, TEditionSRH::EvolutionRecettes, TEditionSRH::VariationCreditNourriture}) {
        auto r = PreparerEditionSRH(e, *dm, session());
        ASSERT_NE(r, nullptr) << messages.Last().text.toStdString();
        r->printToPdf(dir.filePath(QStringLiteral("srh.pdf")));
    }
    ExpectBooksBalanced(dm->MyConnection());
}

}  // namespace
