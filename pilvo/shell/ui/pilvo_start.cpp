#include "pilvo/shell/ui/pilvo_start.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/ui/main_form.h"
#include "framework/ui/main_window_start.h"
#include "framework/ui/session.h"
#include "pilvo/shell/main_services.h"

namespace qor::pilvo {

void MajTitre(TMainForm& form) {
    const ProgramDescription& p = form.Program();
    if (!EtablissementCourant || EtablissementCourant->ETABLISSEMENT_ID.isEmpty()) {
        form.setWindowTitle(p.mainCaption.arg(p.version));
        return;
    }
    form.setWindowTitle(p.establishmentCaption.arg(p.version) + EtablissementCourant->PATRONYME + QStringLiteral(" - ") +
                        EtablissementCourant->ETABLISSEMENT_ID);
}

std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm) {
    std::unique_ptr<QWidget> window = qor::CreateMainWindow(dm);
    auto* form = qobject_cast<TMainForm*>(window.get());
    if (!form) return window;
    MajTitre(*form);
    if (Session* session = form->CurrentSession()) {
        // The ids of activity "0CINT" and account "7588" follow every choice, the first one included.
        MainServices(dm, session->Context()).LireIdentifiantsEtablissement();
        QObject::connect(session, &Session::establishmentChanged, form, [form, &dm](const SessionContext& c) {
            MajTitre(*form);
            MainServices(dm, c).LireIdentifiantsEtablissement();
        });
    }
    return window;
}

}  // namespace qor::pilvo
