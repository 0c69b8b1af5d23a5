#include "pilvo/suppliers/procurement_forecast/ui/procurement_windows.h"

#include <QAction>
#include <QPointer>

#include "framework/ui/main_form.h"

namespace qor::pilvo::procurement_forecast {

int NbFenetresEPCP = 0;
int NbSaisiesEPCP = 0;
int NbDocumentsEPCP = 0;

namespace {

// The main window the rule follows (its menus may be recomputed while a window is open).
QPointer<TMainForm> suivie;

void suivre() {
    TMainForm* m = TMainForm::Instance();
    if (!m || m == suivie) return;
    suivie = m;
    QObject::connect(m, &TMainForm::menusRecomputed, m, [] { AppliquerParamEtablissement(); });
}

}  // namespace

void AppliquerParamEtablissement() {
    TMainForm* m = TMainForm::Instance();
    if (!m) return;
    QAction* a = m->Action(QStringLiteral("ActionParamEtablissement"));
    if (!a) return;
    if (NbFenetresEPCP > 0) a->setEnabled(false);
}

void OuvertureFenetreEPCP() {
    suivre();
    ++NbFenetresEPCP;
    AppliquerParamEtablissement();
}

void FermetureFenetreEPCP() {
    if (NbFenetresEPCP == 0) return;
    --NbFenetresEPCP;
    // The last one gone, the menus' own rules decide again.
    if (NbFenetresEPCP == 0)
        if (TMainForm* m = TMainForm::Instance()) m->RafraichirMenus();
}

}  // namespace qor::pilvo::procurement_forecast
