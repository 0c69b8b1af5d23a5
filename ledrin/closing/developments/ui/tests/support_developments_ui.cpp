/*
 * Points the program's globals at the fixture's own objects before each test, and clears those
 * pointers before the fixture is destroyed.
 */
#include "ledrin/closing/developments/ui/tests/support_developments_ui.h"

#include <QApplication>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/tests/support_application.h"

namespace developments_ui_test {

void FenetreDev::SetUp() {
    qor::testing::EnsureApplication("test_development_windows");
    PreparerBase();
    Sql(QStringLiteral("DELETE FROM DEVELOPPEMENTS_CCP_TRESOR"));
    qor::SetDmMain(poste.dm.get());
    etablissement.Load(QString::fromLatin1(kCollege));
    qor::EtablissementCourant = &etablissement;
    qor::DateTravail = QDate(2018, 6, 15);
    qor::AnneeExercice = 2018;
    qor::ExerciceCourant = true;
}

void FenetreDev::TearDown() {
    // The tests' executors capture their locals or the fixture, so none may outlive the test.
    qor::SetExecuteurDialogue({});
    // Reached even when a failed ASSERT skips a test's own reset.
    qor::ExerciceCourant = true;
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}

}  // namespace developments_ui_test
