/*
 * Creates a domain or an activity on the fly from a code typed in an imputation frame. Both
 * functions ask first, open the creation dialog through the reference windows' static methods,
 * have the frame read its list level again, then select the new id. The reload has to come before
 * the selection, since the frame's old list cannot hold the new element.
 */
#include "pilvo/references/ui/imputation_creation.h"

#include "framework/message_dialog.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/references/reference_checks.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/reference_windows.h"

namespace qor::pilvo::references {

namespace {
void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
}  // namespace

void CreerDomaineALaVolee(budget::TRCBCImputationsDBE2& p, TdmReferences& refs, const QString& texte) {
    if (MessageDlgQOR(QStringLiteral("Ce code domaine n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) != mrYes) {
        p.SelectDomaineId(-1);
        return;
    }
    QString code = texte.trimmed().toUpper(), libelle;
    std::int64_t id = -1;
    const bool cree = TfrmVisuDomaines::CreerDomaine(refs, code, libelle, id);
    // Done even when the creation was given up or refused, so the frame's list is refreshed on
    // both outcomes before the result is tested.
    p.Choix().RechargerNiveau(budget::roDomaines);
    p.RemplirDomaines(false, true, true);
    if (!cree) return;
    try {
        p.SelectDomaineId(static_cast<int>(id));
    } catch (const budget::EUnknownElement&) {
        avertir(QStringLiteral("Le domaine que vous venez de créer n'est pas autorisé."));
        p.FocusDomaine();
    }
}

void CreerActiviteALaVolee(budget::TRCBCImputationsDBE2& p, TdmReferences& refs, const QString& texte) {
    // Shared by the declined question, the refused code and the end of the dialog, so each of
    // these paths leaves a reloaded list and the focus on the activity.
    const auto recharger = [&] {
        p.Choix().RechargerNiveau(budget::roActivites);
        p.RemplirActivites(false, true, true);
        p.FocusActivite();
    };
    if (MessageDlgQOR(QStringLiteral("Ce code activité n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) != mrYes) {
        recharger();
        return;
    }
    QString code = texte.trimmed().toUpper(), libelle, utilisation;
    std::int64_t id = -1;
    // Also fills the root's utilisation, which only the subdivision branch hands on.
    const bool racine = refs.GetActiviteRacine(code, utilisation);
    // "0CAP-" and "0PAR-" are not subdivided; a State activity ("1...") is only subdivided.
    const QString refus = RefusActiviteALaVolee(code, racine);
    if (!refus.isEmpty()) {
        avertir(refus);
        recharger();
        return;
    }
    const bool cree = racine ? TfrmVisuActivites::SubdiviserActivite(refs, code, libelle, id, utilisation)
                             : TfrmVisuActivites::CreerActivite(refs, code, libelle, id);
    recharger();
    if (!cree) return;
    try {
        p.SelectActiviteId(static_cast<int>(id));
    } catch (const budget::EUnknownElement&) {
        avertir(QStringLiteral("L'activité que vous venez de créer n'est pas autorisée."));
        p.FocusActivite();
    }
}

}  // namespace qor::pilvo::references
