// The supplier history on the demonstration base: LYCEE CONDORCET's commitment E18003 stands on two
// budget lines of different services (AP / EPS / 13EPS and ALO / 0 / 0FONC); its second line prints
// its own imputation whole under the commitment printed once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "pilvo/suppliers/supplier_list/supplier_records_reports.h"
#include "pilvo/testing/demo_base.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::supplier_list;
using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Creates a demonstration base, prints the operations history of one supplier from it and checks
// the result twice: in the report's page dump, then in a PDF read back as text lines. One rendered
// document serves both checks. The dump tells that the commitment and its second service reached
// the pages, while the text lines tell which values stand together and in what order.
// MasqueMontant is set before the print because the expected amounts are formatted with it.
const QString kEtab = QStringLiteral("0750001A");

// Empty lines are dropped and runs of blanks squeezed, so the entry at i + 1 is the next printed
// line whatever the column widths. When pdftotext fails or exceeds 60 seconds the list is empty
// and the test failure is already recorded.
QStringList lignesPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList out;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.simplified();
    return out;
}

TEST(DemoSupplierHistory, EachLineOfACommitmentOnAnotherBudgetLinePrintsItsImputation) {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_supplier_history_demo");
    auto dm = std::make_unique<TdmMain>();
    pilvo_test::ConnecterBaseDemo(*dm, pilvo_test::CreerBaseDemo("demo_histo"));
    MasqueMontant = QStringLiteral("0,.00");
    {
        // This inner block ends the life of the supplier data module, the edition and the report
        // before the main data module they work over goes away.
        db::Connection& c = TdmModeleModule::RequiredConnection();
        SessionContext s = SessionContext::ForEstablishment(kEtab, kEtab, 1);
        s.nbDecimales = 2;
        TdmFournisseurs fournisseurs(*dm, s);
        fournisseurs.SetRestrictions(TRestrictions::Charger(c, 1, kEtab));
        // E18003's supplier.
        TEditionFournisseurs edition(fournisseurs, NouvelleSelectionFournisseurs(sfEtablissement, 1, {45009}), {}, {});
        OptionsImpressionFournisseurs options;
        options.liste = liHistorique;
        options.seulementSelectionnes = true;
        auto etat = edition.Creer(options, TEntetePage::Lire(c, kEtab));
        ASSERT_TRUE(etat);

        // The page dump: the commitment's two lines, the second with its service, domain and activity.
        const auto document = etat->render();
        const QString dump = document->textDump();
        EXPECT_TRUE(dump.contains(QStringLiteral("E18003"))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("0FONC"))) << dump.toStdString();

        QTemporaryDir dossier;
        const QString pdf = dossier.filePath(QStringLiteral("historique.pdf"));
        etat->printToPdf(*document, pdf);
        const QStringList lignes = lignesPdf(pdf);
        // Stays at -1 when no line starts with the commitment number, which the ASSERT_GE after
        // the loop turns into a stop that prints every line read.
        int premiere = -1;
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i].startsWith(QStringLiteral("E18003"))) premiere = i;
        ASSERT_GE(premiere, 0) << lignes.join(QLatin1Char('\n')).toStdString();
        // The line after the commitment must exist before it is indexed as premiere + 1.
        ASSERT_LT(premiere + 1, lignes.size());
        const QString m640 = formatMask(Currency::fromUnits(640), MasqueMontant);
        const QString m215 = formatMask(*Currency::parse(QStringLiteral("215.90")), MasqueMontant);
        EXPECT_TRUE(lignes[premiere].startsWith(QStringLiteral("E18003 AP EPS 13EPS"))) << lignes[premiere].toStdString();
        EXPECT_TRUE(lignes[premiere].endsWith(m640)) << lignes[premiere].toStdString();
        // The second line: no number, date or reference again, but its whole imputation and amount.
        EXPECT_EQ(lignes[premiere + 1], QStringLiteral("ALO 0 0FONC ") + m215);
    }
    SetDmMain(nullptr);
}

}  // namespace
