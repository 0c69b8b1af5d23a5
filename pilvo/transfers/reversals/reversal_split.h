#pragma once
// The split of a definitive entry's amount over the reversal item it realises: the item's own line
// takes what the item still has to realise (the entry's stored share of it given back first), a second
// line on the current year's overrun domain and activity takes the rest. The liquidations on reversal
// mandates and the revenues on reversal revenue orders share it; their items differ only in type.
#include <memory>

#include "pilvo/shell/reversal_records.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"

namespace qor::pilvo::reversals {

// `Element` the item's record type, `Combo` the combo row of the chosen item. The lines already linked
// are reused (a stored line left at zero is deleted); returns what the item had left for this entry.
template <class Element, class Combo>
Currency RepartirSurExtourne(TExtournesLiquidees& liens, const Combo& m, Currency total, const TDomActDepassement& da) {
    TExtourneLiquidee* principal = nullptr;
    TExtourneLiquidee* depassement = nullptr;
    for (int i = 0; i < liens.Count(); ++i) {
        TExtourneLiquidee& lien = liens.Lien(i);
        if (!lien.Ligne()) continue;
        (lien.Ligne()->depassement ? depassement : principal) = &lien;
    }
    const auto stockee = [](const TLigneImputation& l) { return l.Etat() != isNew; };
    const Currency rendu = principal && stockee(*principal->Ligne()) ? principal->Ligne()->montantInitial : Currency();
    const Currency reste = m.montant - m.montantRealise + rendu;
    const Currency zero;
    const Currency montantPrincipal = total < zero ? zero : (total < reste ? total : reste);
    const Currency surplus = total - montantPrincipal;
    const auto poser = [&](TExtourneLiquidee*& lien, Currency montant, bool enDepassement) {
        if (!lien) {
            if (montant <= zero) return;
            auto& nouveau = dynamic_cast<TExtourneLiquidee&>(liens.AddEtat(isNew));
            auto e = std::make_unique<Element>();
            e->SetID(QString::number(m.id));
            e->SetEtat(isUnchanged);
            e->numero = m.numero;
            e->montant = m.montant;
            e->reference = m.reference;
            e->imputationId = m.imputationId;
            auto l = std::make_unique<TLigneImputation>();
            l->SetEtat(isNew);
            l->serviceId = m.serviceId;
            l->compteId = m.compteId;
            l->serviceCode = m.serviceCode;
            l->compteCode = m.compteNumero;
            l->domaineId = enDepassement ? da.domaineId : m.domaineId;
            l->activiteId = enDepassement ? da.activiteId : m.activiteId;
            l->domaineCode = enDepassement ? da.domaineCode : m.domaineCode;
            l->activiteCode = enDepassement ? da.activiteCode : m.activiteCode;
            l->extourneId = static_cast<int>(m.id);
            l->depassement = enDepassement;
            nouveau.SetExtourne(std::move(e));
            nouveau.SetLigneImputation(std::move(l));
            lien = &nouveau;
        }
        TLigneImputation& l = *lien->Ligne();
        l.montant = montant;
        if (stockee(l)) l.SetEtat(montant <= zero ? isDeleted : (montant == l.montantInitial ? isUnchanged : isModified));
    };
    poser(principal, montantPrincipal, false);
    poser(depassement, surplus, true);
    for (TExtourneLiquidee* lien : {principal, depassement})
        if (lien && lien->Extourne()) lien->Extourne()->montantRealise = m.montantRealise - rendu + montantPrincipal;
    return reste;
}

}  // namespace qor::pilvo::reversals
