// Torvane, the administration program: its description over the suite's shell, and the windows of
// its users and rights, establishments, application parameters, change of year and utility wizards.
// Without its presence value in the installation's settings it ends at once, without a message.
#include "framework/message_dialog.h"
#include "framework/ui/program_start.h"
#include "platform/report/ui/preview_dialog.h"
#include "torvane/establishments/ui/establishment_windows.h"
#include "torvane/parameters/ui/register_parameters.h"
#include "torvane/rights/ui/users_profiles_window.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/ui/rollover_wizard.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/shell/ui/torvane_start.h"
#include "torvane/wizards/ui/receivables_wizards.h"
#include "torvane/wizards/ui/utility_wizards.h"

int main(int argc, char** argv) {
    if (!qor::torvane::InstallationPresente()) return 0;
    qor::torvane::RegisterStateQueries();
    qor::torvane::rights::RegisterRightsWindows();
    qor::torvane::establishments::RegisterEstablishmentWindows();
    qor::torvane::parameters::RegisterParametersDialog();
    qor::torvane::rollover::RegisterRolloverWizard();
    qor::torvane::wizards::RegisterReceivablesWizards();
    qor::torvane::wizards::RegisterUtilityWizards();
    // A printing failure in the preview reaches the user through the suite's message box.
    qor::report::ui::PreviewDialog::setErrorHandler(
        [](QWidget*, const QString& message) { qor::MessageDlgQOR(message, qor::mtError, qor::mbOKOnly, 0); });
    return qor::RunProgram(argc, argv, qor::torvane::Program(),
                           {QStringLiteral("Administration"), QString()}, [](qor::TdmMain& dm) {
                               auto fenetre = qor::torvane::CreateMainWindow(dm);
                               // A change of year whose previous base was left unmarked is completed now.
                               if (fenetre) qor::torvane::rollover::AcheverBasculementsAuDemarrage(dm);
                               // A change-of-year wizard that died left the previous base locked.
                               if (fenetre) qor::torvane::rollover::LeverVerrouAbandonneAuDemarrage(dm);
                               return fenetre;
                           });
}
