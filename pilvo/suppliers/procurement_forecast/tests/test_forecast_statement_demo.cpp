// The printed purchase forecast on the demonstration base: LYCEE CONDORCET's procedures MAPA, AO and
// GRE A GRE title the columns in their order, and each amount stands under its own procedure (the
// 45 000.00 of the heading bought by call for tenders under "AO").
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "framework/tools.h"
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"
#include "pilvo/testing/demo_base.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::procurement_forecast;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

const QString kEtab = QStringLiteral("0750001A");

TEST(DemoForecastStatement, ColumnsAreTheEstablishmentsProceduresWithTheirOwnAmounts) {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_forecast_statement_demo");
    auto dm = std::make_unique<TdmMain>();
    pilvo_test::ConnecterBaseDemo(*dm, pilvo_test::CreerBaseDemo("demo_epa"));
    DecimalesMonetaires = 2;
    {
        db::Connection& c = TdmModeleModule::RequiredConnection();
        SessionContext s = SessionContext::ForEstablishment(kEtab, kEtab, 1);
        s.nbDecimales = 2;
        TdmNomenclatureMarche nomenclature(*dm, s);
        TdmEditionCommandePublique edition(*dm, s);
        // The version in preparation: 45 000.00 on the heading bought by call for tenders (AO).
        auto etat = edition.InitialiseEtatPrev(nomenclature.RequeteEdition(0, -1), QStringLiteral("T"), QStringLiteral(" "),
                                               46002, 0, 0, TEntetePage::Lire(c, kEtab));
        ASSERT_TRUE(etat);
        const auto document = etat->render();
        ASSERT_GE(document->pageCount(), 1);
        const report::Page& page = document->page(0);
        const auto gauche = [&page](const QString& texte) {
            for (const report::Element& e : page.elements)
                if (e.kind == report::Element::Kind::Text && e.text.trimmed() == texte) return e.rect.left();
            ADD_FAILURE() << "no text " << texte.toStdString() << "\n" << page.elements.size();
            return -1.0;
        };
        const double mapa = gauche(QStringLiteral("MAPA")), ao = gauche(QStringLiteral("AO")),
                     gre = gauche(QStringLiteral("GRE A GRE"));
        EXPECT_LT(mapa, ao);
        EXPECT_LT(ao, gre);
        const QString dump = document->textDump();
        // Three procedures fill the first three columns; the four others keep the form's titles.
        for (const char* forme : {"MAPNF", "MAPA+PA", "MAPA+PF"})
            EXPECT_FALSE(dump.contains(QString::fromUtf8(forme))) << forme;
        const double mapfo = gauche(QStringLiteral("MAPFO")), p1 = gauche(QStringLiteral("Procédure 1")),
                     p2 = gauche(QStringLiteral("Procédure 2"));
        EXPECT_LT(gre, mapfo);
        EXPECT_LT(mapfo, p1);
        EXPECT_LT(p1, p2);
        EXPECT_TRUE(dump.contains(QStringLiteral("Groupements")) && dump.contains(QStringLiteral("commandes")));
        // Each amount under its own procedure's title.
        EXPECT_EQ(gauche(MontantToStr(Currency::fromUnits(45000))), ao) << dump.toStdString();
        EXPECT_EQ(gauche(MontantToStr(Currency::fromUnits(20000))), gre) << dump.toStdString();
        EXPECT_EQ(gauche(MontantToStr(Currency::fromUnits(5500))), mapa) << dump.toStdString();
    }
    SetDmMain(nullptr);
}

}  // namespace
