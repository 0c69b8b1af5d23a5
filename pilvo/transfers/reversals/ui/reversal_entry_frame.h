#pragma once
// What the dialogs of a definitive document on a reversal item share, the liquidation on a reversal
// mandate as the revenue on a reversal revenue order: the group that shows the chosen item with what
// remains of it, the lines the amount becomes (shown, never edited: the frame's own actions stay
// off), the outcome of the retried save, and the modal run that hands back the id a creation took.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <cstdint>

#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"

namespace qor::pilvo::reversals {

// The item's group: `combo` under `libelleCombo`, then `libelleBordereau` with the slip and the
// provisional document, and "Reste à extourner :" in bold; the two labels are made here.
void ConstruireGroupeExtourne(QGroupBox* groupe, QComboBox* combo, const QString& libelleCombo,
                              const QString& libelleBordereau, QLabel*& bordereau, QLabel*& reste);

// The frame's lines shown as they stand, with the frame's own line actions off.
void MontrerLignesExtourne(budget::TCadreImputation& cadre);
// No line at all.
void ViderLignesExtourne(budget::TCadreImputation& cadre);

// The save's outcome told: true when saved, else the warning shown.
bool SauvegardeFaite(const ResultatSauvegarde& r);

// What the check of the opened document against the list's row (`verification`: 1 changed, 2 gone,
// 3 `fait`, as "mandatée") leaves: true to go on, unchanged or changed and the user wanting the new
// values; otherwise told. `document` names it, "La liquidation".
bool SuiteConcurrence(int verification, const QString& document, const QString& fait);

// The stored lines of the document as they are: an overrun line with the current budget's available
// credit, the item's own line with the reversal credit's.
template <class Module>
void AfficherLignesStockees(budget::TCadreImputation& cadre, const TExtournesLiquidees& liens, Module& dm) {
    budget::TImputationList& lignes = cadre.Lignes();
    lignes.Clear();
    for (int i = 0; i < liens.Count(); ++i) {
        const TLigneImputation* li = liens.Lien(i).Ligne();
        if (!li || li->Etat() == isDeleted) continue;
        budget::TUneLigneImputation& l = lignes.AddLigne();
        l.SetImputationId(li->imputationId);
        l.SetServiceId(li->serviceId);
        l.SetDomaineId(li->domaineId);
        l.SetActiviteId(li->activiteId);
        l.compteId = li->compteId;
        l.codeService = li->serviceCode;
        l.codeDomaine = li->domaineCode;
        l.codeActivite = li->activiteCode;
        l.codeCompte = li->compteCode;
        l.SetMontant(li->montant);
        l.SetMontantDisponible(li->montant);
        l.SetDisponible(li->depassement
                            ? dm.GetDisponibleBudget(li->serviceId, li->domaineId, li->compteId, li->activiteId)
                            : dm.GetDisponibleExtourne(li->serviceId, li->domaineId, li->compteId, li->activiteId));
    }
    lignes.CopierVers(cadre.LignesPrecedentes());
    MontrerLignesExtourne(cadre);
}

// The lines an amount becomes on `item` (a combo row): `principal` on the item's own budget line,
// `surplus`, when there is any, on the overrun line (service, `depassement`'s domain and activity,
// account).
template <class Module, class Combo>
void AfficherLignesSurExtourne(budget::TCadreImputation& cadre, Module& dm, const Combo& item,
                               const TDomActDepassement& depassement, Currency principal, Currency surplus) {
    budget::TImputationList& lignes = cadre.Lignes();
    lignes.Clear();
    const auto ajouter = [&](Currency montant, bool enDepassement) {
        budget::TUneLigneImputation& l = lignes.AddLigne();
        l.SetImputationId(enDepassement ? -1 : item.imputationId);
        l.SetServiceId(item.serviceId);
        l.SetDomaineId(enDepassement ? depassement.domaineId : item.domaineId);
        l.SetActiviteId(enDepassement ? depassement.activiteId : item.activiteId);
        l.compteId = item.compteId;
        l.codeService = item.serviceCode;
        l.codeDomaine = enDepassement ? depassement.domaineCode : item.domaineCode;
        l.codeActivite = enDepassement ? depassement.activiteCode : item.activiteCode;
        l.codeCompte = item.compteNumero;
        l.SetMontant(montant);
        l.SetDisponible(enDepassement
                            ? dm.GetDisponibleBudget(item.serviceId, depassement.domaineId, item.compteId,
                                                     depassement.activiteId)
                            : dm.GetDisponibleExtourne(item.serviceId, item.domaineId, item.compteId, item.activiteId));
    };
    ajouter(principal, false);
    if (surplus > Currency()) ajouter(surplus, true);
    lignes.CopierVers(cadre.LignesPrecedentes());
    MontrerLignesExtourne(cadre);
}

// The dialog `f`, prepared for `id` in `mode`: a deletion is saved without showing; a creation hands
// back in `nouvelId` the id its document took (-1 when none).
template <class Dialogue, class Document, class Ligne>
int ExecuterDialogueExtourne(Dialogue& f, const Document& document, int mode, std::int64_t id,
                             std::int64_t& nouvelId, const Ligne& ligne) {
    nouvelId = -1;
    if (!f.Preparer(id, ligne)) return QDialog::Rejected;
    if (mode == Dialogue::mSuppression) {
        f.Enregistrer();
        return QDialog::Rejected;
    }
    const int r = f.exec();
    if (mode == Dialogue::mCreation && !document.ID().isEmpty() && document.ID() != QLatin1String("-1"))
        nouvelId = document.ID().toLongLong();
    return r;
}

}  // namespace qor::pilvo::reversals
