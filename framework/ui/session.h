#pragma once
// The session a program's main window works for, the same for every program: the current
// establishment, the establishments the user may choose, the currency settings of the year and the
// user's rights. It publishes them to the program-wide variables still read by older code, gives the
// value a data module receives (SessionContext), tells who listens when the establishment changes,
// and gives the main window's menu rules their context.
#include <QObject>
#include <functional>
#include <memory>

#include "framework/establishments.h"
#include "framework/global_euro.h"
#include "framework/main_actions.h"
#include "framework/session_context.h"

namespace qor {

class CalendrierBDF;
class TdmMain;
class TMainForm;

class Session : public QObject {
    Q_OBJECT
public:
    // Owned by the main window; registers the opener of the program's establishment action.
    Session(TMainForm& form, TdmMain& dm);
    ~Session() override;

    // The value a data module receives: the current establishment, the user, the year's settings.
    SessionContext Context() const;
    const TEtablissement& EtablissementCourant() const { return courant_; }
    const TEtablissements& Accessibles() const { return accessibles_; }
    const TGlobalEuro& Euro() const { return euro_; }

    // Loads the currency settings of the year; false when they cannot be (the user was told).
    bool ChargerEuro();
    // Reads the establishments the user may choose.
    void Initialiser();
    // The establishment choice: closes the child windows, asks, loads the rights, recomputes the menus
    // and moves the user counter; false when no establishment is current afterwards.
    bool ChoisirEtablissement();
    // After the current establishment's row changed (its parameters saved): reads it again and
    // shows it again (caption, status bar), then recomputes the menus.
    void RechargerEtablissement();
    // The context of the main window's menu rules (the accessible establishments are read again).
    MenuContext MenuContextFor();

    // The Banque de France calendar of the direct-debit subsystem, which brings it; without one the
    // due-date alert of an establishment that asks for it cannot run and is skipped.
    using CalendrierFactory = std::function<std::unique_ptr<CalendrierBDF>(TdmMain& dm)>;
    static void SetCalendrierFactory(CalendrierFactory factory);

signals:
    // After a new establishment became the current one.
    void establishmentChanged(const qor::SessionContext& context);

private:
    TMainForm& form_;
    TdmMain& dm_;
    TEtablissement courant_;
    TEtablissements accessibles_;
    TGlobalEuro euro_;

    // The caption naming the current establishment (and its code, when the program shows it).
    void MajCaption();
};

// RechargerEtablissement on the running main window's session; nothing without one.
void RechargerEtablissementCourant();

// The context a window builds its data module with: the running main window's session. A window
// shown without the shell (a tool, a test of one window) gets the program's state as the start-up
// published it (CurrentSessionContext).
SessionContext ContexteSession();

}  // namespace qor
