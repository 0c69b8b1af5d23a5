// The forecast wizard: a version that jumps over the current one is received only once confirmed;
// "Non" leaves the wizard where it was and stores nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/epcp_reception_wizard.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmAssistRecepEPCP;

namespace {

// Checks on a test database that a forecast whose version does not follow the current one is
// stored only after a "Oui". The set is made by hand: two DBF tables are saved in one folder, then
// zipped into another, whose path is typed into the wizard. The same end button is clicked twice,
// first answered "Non", then "Oui", and the tables are counted after each.
void app() { qor::testing::EnsureApplication("test"); }

}  // namespace

TEST(AssistantEPCP, AJumpIsReceivedOnlyOnceConfirmed) {
    app();
    PreparerBase();
    // Emptied so that the later counts of 0 and 1 measure this reception alone.
    Sql("DELETE FROM EPCP_CG");
    // The current version is 1 and the set brings 3; since 3 is not 1 + 1, the wizard has to ask.
    Sql("UPDATE ETABLISSEMENTS SET NUM_VERSION_EPCP_CG = 1, DATE_VERSION_EPCP_CG = '2018-01-05' WHERE "
        "ETABLISSEMENT_ID = '0750002B'");
    Poste poste;
    qor::TEtablissement etablissement;
    qor::SetDmMain(poste.dm.get());
    etablissement.Load(QStringLiteral("0750002B"));
    qor::EtablissementCourant = &etablissement;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};

    QTemporaryDir source, transfert;
    qor::dbf::DbfTable e({{"ETSNUM", 'C', 8, 0}, {"EXERCICE", 'N', 4, 0}, {"VERSION", 'N', 4, 0}, {"DATE", 'D', 8, 0}});
    // AppendRecord gives the row to fill; the fields are then addressed by their position in the
    // column list above, so 2 is VERSION and 3 is DATE.
    const int r = e.AppendRecord();
    e.SetString(r, 0, "0750002B");
    e.SetInteger(r, 1, 2018);
    e.SetInteger(r, 2, 3);
    e.SetDate(r, 3, QDate(2018, 3, 1));
    e.Save(source.filePath("EPCP.DBF"));
    qor::dbf::DbfTable p({{"CATEGORIE", 'C', 1, 0}, {"RUBRIQUE", 'C', 10, 0}, {"LIBELLE", 'C', 60, 0}, {"PREVU", 'N', 15, 2}});
    const int l = p.AppendRecord();
    p.SetString(l, 0, "F");
    p.SetString(l, 1, "F01");
    p.SetString(l, 2, "Papeterie");
    p.SetCurrency(l, 3, qor::Currency::fromUnits(10));
    p.Save(source.filePath("PREVEPCP.DBF"));
    // The archive's name carries the establishment and the last two digits of the year, here 18
    // for 2018, in agreement with the EPCP record.
    qor::zip::ZipFiles(QDir(transfert.path()).filePath("EPCP_0750002B_18.zip"), source.path(), {"EPCP.DBF", "PREVEPCP.DBF"});

    {
        // The inner block destroys the wizard before the globals it works with are cleared.
        TfrmAssistRecepEPCP w;
        w.edDossier->setText(transfert.path());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1) << (box.Messages().empty() ? "" : qPrintable(box.Last().text));
        EXPECT_EQ(w.lbVersionActuelle->text(), QStringLiteral("Version actuelle : n°1 du 05/01/2018"));
        EXPECT_EQ(w.lbVersionRecue->text(), QStringLiteral("Version à réceptionner : n°3 du 01/03/2018"));
        box.QueueAnswer(qor::mrNo);
        w.btTerminerClick();
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("La version à réceptionner n'est pas consécutive")));
        // Still on the same page, so the button can be clicked again without reopening the set.
        EXPECT_EQ(w.pcReception->currentIndex(), 1);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM EPCP_CG"), 0);
        box.QueueAnswer(qor::mrYes);
        w.btTerminerClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 2);
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM EPCP_CG"), 1);
    EXPECT_EQ(Entier("SELECT NUM_VERSION_EPCP_CG FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), 3);
    // There is no fixture here: the test itself clears the globals, which point at its local
    // objects, before those go out of scope.
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}
