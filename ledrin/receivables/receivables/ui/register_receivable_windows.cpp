/*
 * Connects the receivables list to the main menu and to the balance. The menu action opens it with
 * no preselection; for the balance, one function tests whether an account has receivables, another
 * whether the command is offered, and a third opens the list on that account. These three take the
 * current establishment from the session context.
 */
#include "ledrin/receivables/receivables/ui/register_receivable_windows.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/user.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/ui/receivables_window.h"

namespace qor::ledrin::receivables {

void RegisterReceivableWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionCreancesSaisie"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuCreances::ShowCreate(action.windowCaption, mode, false, QString(), QString(), 0);
    });
}

bool CompteACreances(const QString& compteCgId) {
    TdmMain* dm = dmMain();
    if (!dm) return false;
    const SessionContext ctx = ContexteSession();
    return TdmCreances(*dm, ctx).ExisteCreances(compteCgId.toLongLong(), ctx.etablissementId);
}

// With agence true, a visible but disabled entry gives false whatever the access level; with
// agence false, fmReadOnly is enough and the two flags are ignored.
bool CreancesVisibles(bool agence, bool saisieVisible, bool saisieActive, TFormMode niveauSaisie) {
    return agence ? saisieVisible && saisieActive : niveauSaisie != fmNone;
}

bool CreancesVisiblesSession() {
    const QString saisie = QStringLiteral("ActionCreancesSaisie");
    // Both stay false when there is no main window or no such action, which refuses the agency's
    // case.
    bool visible = false, active = false;
    if (TMainForm* m = TMainForm::Instance())
        if (QAction* a = m->Action(saisie)) {
            visible = a->isVisible();
            active = a->isEnabled();
        }
    const TFormMode niveau = UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(saisie) : fmNone;
    return CreancesVisibles(ContexteSession().EstAgence(), visible, active, niveau);
}

void OuvrirCreancesDuCompte(const QString& ligneCompte) {
    const SessionContext ctx = ContexteSession();
    // PreselectionnerCompte looks this text up among the establishment lines and later cuts the id
    // from its start, so the id must come first.
    QString ligneEtab = ctx.etablissementId;
    if (EtablissementCourant) ligneEtab += QStringLiteral(" - ") + EtablissementCourant->PATRONYME;
    if (ctx.EstAgence()) {
        const TFormMode mode =
            UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionCreancesSaisie")) : fmReadWrite;
        TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), mode, false, ligneCompte, ligneEtab, 1);
    } else
        TfrmVisuCreances::ShowCreate(QStringLiteral("Consultation des Créances"), fmReadOnly, true, ligneCompte, ligneEtab, 1);
}

}  // namespace qor::ledrin::receivables
