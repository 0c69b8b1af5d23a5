/*
 * Checks a commitment and its imputation lines as entered. Each check stops at the first refusal
 * and returns its message with the field concerned, while an empty result means acceptance, so the
 * order of the tests decides which message the user sees. ControlerSaisie judges the whole
 * commitment and ControlerLigne one line against its list. Totals leave out deleted lines, and
 * MontantPropose uses the same total to suggest what is left to allocate.
 */
#include "pilvo/expenses/commitments/commitment_checks.h"

#include "pilvo/budget/frame_rules.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::commitments {

// Looks only for the dash; an empty number is refused by ControlerSaisie, which calls this on
// creation alone, so an existing number with a dash can still be edited.
ControleEngagement ControlerNumero(const QString& numero) {
    if (numero.contains(QLatin1Char('-')))
        return {QStringLiteral("Le numéro de l'engagement ne peut contenir un tiret."), ChampEngagement::Numero};
    return {};
}

ControleEngagement ControlerSaisie(db::Connection& c, const SaisieAControler& s) {
    if (s.numero.trimmed().isEmpty())
        return {QStringLiteral("La saisie du numéro d'engagement est obligatoire"), ChampEngagement::Numero};
    if (s.creation) {
        const ControleEngagement n = ControlerNumero(s.numero);
        if (!n.Accepte()) return n;
    }
    if (s.fournisseurId < 0) return {QStringLiteral("Vous devez choisir un fournisseur"), ChampEngagement::Fournisseur};
    if (s.creation && s.montant <= Currency())
        return {QStringLiteral("Le montant de l'engagement doit être strictement positif"), ChampEngagement::Montant};
    const TImputationList* lignes = s.lignes;
    // A null list totals zero. With an amount of 100 and live lines of 60 and 30, the total of 90
    // is refused. A zero amount with no list passes this comparison when editing, and the line
    // count below then refuses it.
    const Currency total = lignes ? TotalLignesVivantes(*lignes) : Currency();
    if (total != s.montant)
        return {QStringLiteral("Le montant de l'engagement doit être égal au total des lignes d'imputations"),
                ChampEngagement::Montant};
    if (!lignes || NbLignesVivantes(*lignes) == 0)
        return {QStringLiteral("Il doit y avoir au moins une ligne d'imputation"), ChampEngagement::Aucun};
    if (s.marche && (!s.split || s.split->GetTotal() != s.montant))
        return {QStringLiteral("Le total des affectations de marché est différent du montant de l'engagement"),
                ChampEngagement::Aucun};
    // The list can be dereferenced here because the line count test has already turned away a null
    // one.
    const QString activite = GetActivitesDepense(c, *lignes);
    if (!activite.isEmpty())
        return {QStringLiteral("Pour un même engagement, dès lors que l'activité ") + activite +
                    QStringLiteral(" est utilisée pour une ligne, elle doit l'être pour toutes les lignes de "
                                   "l'engagement."),
                ChampEngagement::Aucun};
    return {};
}

ControleEngagement ControlerLigne(const LigneAControler& l) {
    if (l.codeService.isEmpty()) return {QStringLiteral("Vous devez sélectionner un service"), ChampEngagement::Service};
    if (l.codeDomaine.isEmpty()) return {QStringLiteral("Vous devez sélectionner un domaine"), ChampEngagement::Domaine};
    if (l.codeActivite.isEmpty())
        return {QStringLiteral("Vous devez sélectionner une activité"), ChampEngagement::Activite};
    if (l.montant <= Currency())
        return {QStringLiteral("Le montant doit être strictement positif"), ChampEngagement::Montant};
    if (l.lignes) {
        for (int i = 0; i < l.lignes->Count(); ++i) {
            const TUneLigneImputation& a = l.lignes->GetLigne(i);
            // The line being edited would otherwise match itself, and a deleted line leaves its
            // service, domain and activity free for reuse.
            if (i == l.indexEdite || a.Etat() == isDeleted) continue;
            if (a.codeService == l.codeService && a.codeDomaine == l.codeDomaine && a.codeActivite == l.codeActivite)
                return {QStringLiteral("Cette ligne d'imputation existe déjà"), ChampEngagement::Aucun};
        }
    }
    // Spending exactly what is available is accepted. With 120 asked and 100 available, the
    // refusal also carries the excess of 20.
    if (l.controlerCredit && l.montant > l.disponible)
        return {QStringLiteral("Dépassement des crédits disponibles"), ChampEngagement::Montant, true,
                l.montant - l.disponible};
    return {};
}

// For a commitment of 100 with live lines of 60 and 30 this proposes 10; if the lines reach 110 it
// proposes zero, never a negative amount.
Currency MontantPropose(Currency montantEngagement, const TImputationList& lignes) {
    const Currency reste = montantEngagement - TotalLignesVivantes(lignes);
    return reste > Currency() ? reste : Currency();
}

}  // namespace qor::pilvo::commitments
