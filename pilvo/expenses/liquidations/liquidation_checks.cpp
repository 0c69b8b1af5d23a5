/*
 * Decides whether a liquidation, or one budget line of a liquidation or DAO, may be accepted, and
 * which services, domains, activities and grid lines the entry screens offer. The liquidation
 * check works on the non-deleted lines and reaches outside facts (market account, invoice number
 * already used, the user's answer) through optional callbacks, so a callback left unset skips its
 * check. The line checks return the first refusal with the field to go to. The filters take the
 * commitment's lines and narrow the choices to them only when a liquidation is being created from
 * a commitment.
 */
#include "pilvo/expenses/liquidations/liquidation_checks.h"

#include "framework/tools.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/market/market_split.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::liquidations {

namespace {

// Keeps list order, so front() is the first line not marked deleted, and a null list gives an
// empty result. The pointers refer into the caller's list and must not outlive it or a change to
// its lines.
std::vector<const TUneLigneImputation*> vivantes(const TImputationList* lignes) {
    std::vector<const TUneLigneImputation*> v;
    if (!lignes) return v;
    for (int i = 0; i < lignes->Count(); ++i)
        if (lignes->GetLigne(i).Etat() != isDeleted) v.push_back(&lignes->GetLigne(i));
    return v;
}

Currency total(const std::vector<const TUneLigneImputation*>& lignes) {
    Currency t;
    for (const TUneLigneImputation* l : lignes) t += l->Montant();
    return t;
}

}  // namespace

// Checks run from the header fields to the lines and then the totals, and most are guarded by
// r.valide, so the first failure silences those after it. The order matters: later steps rely on
// what earlier ones established, such as a non-empty list.
ResultatControle ControlerSaisieLiquidation(const SaisieLiquidation& s, const QuestionsControle& q) {
    ResultatControle r;
    auto refuser = [&r](const QString& message, FocusControle focus) {
        r.valide = false;
        r.avertissements.push_back(message);
        // The first focus set wins. With no supplier chosen, the market box ticked and no lines,
        // two warnings are recorded but the focus stays on the supplier.
        if (r.focus == FocusControle::Aucun) r.focus = focus;
    };
    const auto lignes = vivantes(s.lignes);

    if (s.creation && s.avecEngagement && !s.engagementChoisi)
        refuser(QStringLiteral("Sélectionnez un engagement ou cochez Sans engagement"), FocusControle::Engagement);
    if (r.valide && !s.fournisseurChoisi)
        refuser(QStringLiteral("Vous devez choisir un fournisseur"), FocusControle::Fournisseur);
    if (r.valide && s.montant <= Currency())
        refuser(QStringLiteral("Le montant de la liquidation doit être strictement positif"), FocusControle::Montant);
    if (r.valide && s.reference.trimmed().isEmpty())
        refuser(QStringLiteral("Vous devez préciser une référence"), FocusControle::Reference);
    if (r.valide && s.totaleOuPartielle < 0)
        refuser(QStringLiteral("Vous devez préciser si la liquidation est partielle ou totale"), FocusControle::Totale);
    // The market box is checked whatever came before.
    if (s.marcheCoche) {
        // Only the first live line's account is tested here, with -1 standing for no account
        // chosen. These refusals give no field to focus.
        if (lignes.empty()) {
            refuser(QStringLiteral("La liste des imputations est vide."), FocusControle::Aucun);
        } else if (lignes.front()->compteId == -1) {
            refuser(QStringLiteral("Un compte doit être indiqué."), FocusControle::Aucun);
        } else if (q.compteMarche && !q.compteMarche(lignes.front()->compteId)) {
            refuser(QStringLiteral("Vous ne pouvez pas saisir des affectations de marché sur un compte qui n'est "
                                   "pas un compte de marché."),
                    FocusControle::Aucun);
        }
    }
    // The split by market is compared only for an EPCP establishment with the box ticked and a
    // split supplied; both later comparisons depend on this one condition.
    const bool avecSplit = s.etablissementEPCP && s.marcheCoche && s.affectation;
    if (r.valide && avecSplit) {
        // This writes into the caller's split even though the input is const. When creating from a
        // commitment, a single split line takes the whole liquidation amount, and must do so
        // before the totals are compared: a line still at 80 for a liquidation of 100 becomes 100
        // and passes.
        if (s.creation && s.avecEngagement && s.affectation->Count() == 1) s.affectation->GetLigne(0).SetMontant(s.montant);
        // Both sides are rounded to the establishment's decimals, whereas the comparisons with the
        // budget lines further down are exact.
        if (ArrondirMontant(s.nbDecimales, s.affectation->GetTotal()) != ArrondirMontant(s.nbDecimales, s.montant))
            refuser(QStringLiteral("Le total des affectations de marché est différent du montant de la liquidation"),
                    FocusControle::Aucun);
    }
    if (r.valide && lignes.empty())
        refuser(QStringLiteral("Vous devez saisir au moins une ligne d'imputation budgétaire."), FocusControle::Aucun);
    // front() has a line to return here, because an empty list has already cleared r.valide.
    if (r.valide && lignes.front()->codeCompte.trimmed().isEmpty())
        refuser(QStringLiteral("Le compte des imputations n'est pas renseigné."), FocusControle::Aucun);
    if (r.valide) {
        for (const TUneLigneImputation* l : lignes) {
            if (l->Montant() <= Currency()) {
                refuser(QStringLiteral("Le montant de la ligne d'imputation ") + l->codeService + QStringLiteral(" - ") +
                            l->codeDomaine + QStringLiteral(" - ") + l->codeActivite + QStringLiteral(" est nulle."),
                        FocusControle::Aucun);
                // One warning is enough: the first line at zero or below ends the loop.
                break;
            }
        }
    }
    // Exact equality: lines of 40 and 60 match an amount of 100 but not 100.01.
    if (r.valide && total(lignes) != s.montant)
        refuser(QStringLiteral("Le total des imputations est différent du montant de la liquidation"),
                FocusControle::Aucun);
    if (r.valide && avecSplit && s.affectation->GetTotal() != total(lignes))
        refuser(QStringLiteral("Le total des affectations de marché est différent du total des imputations"),
                FocusControle::Aucun);
    if (r.valide && s.exerciceCourant) {
        const QString facture = s.noFacture.trimmed();
        if (facture.isEmpty() && s.fournisseurDematerialise) {
            refuser(QStringLiteral("Le fournisseur utilise la dématérialisation des factures. Vous devez renseigner "
                                   "le N° de facture."),
                    FocusControle::NoFacture);
        } else if (!facture.isEmpty() && q.noFactureUnique && !q.noFactureUnique(facture)) {
            // A reused number is a question, not a refusal. Yes stops the save and returns to the
            // invoice field without adding a warning; No, or no way to ask, lets the duplicate
            // through.
            const QString question =
                QStringLiteral("Ce numéro de facture a déjà été utilisé pour ce fournisseur. Voulez-vous le modifier ?");
            if (q.demander && q.demander(question)) {
                r.valide = false;
                r.focus = FocusControle::NoFacture;
            }
        }
    }
    // The frame shows its own message when the accounts differ.
    if (r.valide && q.comptesIdentiques && !q.comptesIdentiques()) r.valide = false;
    return r;
}

// ---- filters ----

namespace {
// Ignores case but not leading spaces, since the text is not trimmed.
bool commence(const QString& texte, const char* prefixe) {
    return texte.startsWith(QLatin1String(prefixe), Qt::CaseInsensitive);
}
}  // namespace

// Only the commitment's first line counts for the service, and a commitment without lines offers
// none.
bool ServiceOffert(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement, int serviceId) {
    if (!creationAvecEngagement) return true;
    return !engagement.empty() && engagement.front().serviceId == serviceId;
}

bool DomaineOffert(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement, int domaineId,
                   const QString& codeDomaine) {
    // This domain is excluded before the commitment is looked at, so it is refused even when one
    // of the commitment's lines carries it.
    if (codeDomaine.trimmed().compare(QLatin1String("OP-N-1"), Qt::CaseInsensitive) == 0) return false;
    if (!creationAvecEngagement) return true;
    for (const LigneEngagementFiltre& l : engagement)
        if (l.domaineId == domaineId) return true;
    return false;
}

// An empty activity or account is compatible with everything, so nothing is filtered until both
// are known.
bool ActiviteCompteCompatibles(const QString& codeService, const QString& codeActivite, const QString& numeroCompte) {
    if (codeActivite.isEmpty() || numeroCompte.isEmpty()) return true;
    // The two prefixes go together or not at all: 0CINT with 6588 passes, 0CINT with 6011 fails,
    // and so does 0SOR with 6588.
    if (commence(codeActivite, "0CINT") != commence(numeroCompte, "6588")) return false;
    if (codeService.trimmed().compare(QLatin1String("SRH"), Qt::CaseInsensitive) == 0 &&
        commence(codeActivite, "0DENR") && !commence(numeroCompte, "6011"))
        return false;
    return true;
}

// Domain and activity must be found on the same commitment line. With lines (100, 200) and (101,
// 201), activity 201 is not offered under domain 100. The account rule is then applied on top.
bool ActiviteOfferte(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement, int domaineId,
                     int activiteId, const QString& codeService, const QString& codeActivite,
                     const QString& compteChoisi) {
    if (creationAvecEngagement) {
        bool trouve = false;
        for (const LigneEngagementFiltre& l : engagement)
            if (l.domaineId == domaineId && l.activiteId == activiteId) trouve = true;
        if (!trouve) return false;
    }
    return ActiviteCompteCompatibles(codeService, codeActivite, compteChoisi);
}

bool LigneGrilleOfferte(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement,
                        int premierServiceDocument, int serviceId, int domaineId, int activiteId,
                        const QString& codeService, const QString& codeDomaine, const QString& codeActivite,
                        const QString& numeroCompte, const QString& compteChoisi) {
    if (codeDomaine.trimmed().compare(QLatin1String("OP-N-1"), Qt::CaseInsensitive) == 0) return false;
    if (commence(codeActivite, "0CEXP")) return false;
    // From a commitment, the service of its first line and a matching domain and activity pair
    // settle the answer, without consulting the chosen account.
    if (creationAvecEngagement) {
        if (engagement.empty() || engagement.front().serviceId != serviceId) return false;
        bool trouve = false;
        for (const LigneEngagementFiltre& l : engagement)
            if (l.domaineId == domaineId && l.activiteId == activiteId) trouve = true;
        return trouve;
    }
    // -1 means the document has no first service yet, so lines of every service pass; otherwise
    // only that service's lines do.
    if (premierServiceDocument != -1 && serviceId != premierServiceDocument) return false;
    (void)numeroCompte;
    return ActiviteCompteCompatibles(codeService, codeActivite, compteChoisi);
}

namespace {
// Reports one missing choice at a time, in the order service, domain, activity, account, amount.
// The empty result returned at the end counts as accepted, which is what the callers test.
ResultatLigne choixManquant(const LigneSaisie& l) {
    if (l.codeService.isEmpty()) return {QStringLiteral("Vous devez sélectionner un service"), ChampLigne::Service};
    if (l.codeDomaine.isEmpty()) return {QStringLiteral("Vous devez sélectionner un domaine"), ChampLigne::Domaine};
    if (l.codeActivite.isEmpty())
        return {QStringLiteral("Vous devez sélectionner une activité"), ChampLigne::Activite};
    if (l.numeroCompte.isEmpty()) return {QStringLiteral("Vous devez sélectionner un compte"), ChampLigne::Compte};
    if (l.montant <= Currency())
        return {QStringLiteral("Le montant doit être strictement positif"), ChampLigne::Montant};
    return {};
}

bool doublon(const LigneSaisie& l, bool compte) {
    if (!l.lignes) return false;
    for (int i = 0; i < l.lignes->Count(); ++i) {
        const TUneLigneImputation& a = l.lignes->GetLigne(i);
        // The line being edited is skipped so that it is not its own duplicate, and deleted lines
        // do not block entering the same combination again.
        if (i == l.indexEdite || a.Etat() == isDeleted) continue;
        if (a.codeService == l.codeService && a.codeDomaine == l.codeDomaine && a.codeActivite == l.codeActivite &&
            (!compte || a.codeCompte == l.numeroCompte))
            return true;
    }
    return false;
}

// By how much the line goes past what its budget line offers (0 or less: it does not).
Currency depassement(const LigneSaisie& l, bool surEngagement) {
    // Credit already held by the commitment is added to what is available, and a negative figure
    // counts as zero. For an amount of 100 with 30 held and 60 available, the excess is 10.
    const Currency reserve =
        surEngagement && l.disponibleEngagement > Currency() ? l.disponibleEngagement : Currency();
    return l.montant - reserve - l.disponible;
}

ResultatLigne refusDepassement(Currency montant) {
    return {QStringLiteral("Dépassement des crédits disponibles"), ChampLigne::Montant, true, montant};
}

const ResultatLigne kDoublon{QStringLiteral("Cette ligne d'imputation existe déjà"), ChampLigne::Service};
}  // namespace

// A duplicate needs the same account too, so two lines may differ by account alone. It is looked
// for before the credits, so a line failing both is reported as a duplicate.
ResultatLigne ControlerLigneLiquidation(const LigneSaisie& l) {
    if (ResultatLigne r = choixManquant(l); !r.Accepte()) return r;
    if (doublon(l, true)) return kDoublon;
    if (const Currency d = depassement(l, true); d > Currency()) return refusDepassement(d);
    return {};
}

// Here the account is left out of the duplicate test, so the same service, domain and activity on
// another account is refused. Credits are checked first, so a line failing both is reported as an
// overrun.
ResultatLigne ControlerLigneDAO(const LigneSaisie& l) {
    if (ResultatLigne r = choixManquant(l); !r.Accepte()) return r;
    // A DAO consumes no commitment: the whole amount is new consumption.
    if (const Currency d = depassement(l, false); d > Currency()) return refusDepassement(d);
    if (doublon(l, false)) return kDoublon;
    // Unlike the filters above, this comparison is case-sensitive and does not trim the service
    // code. SRH with activity 0DENR1 needs an account such as 60111; 6064 is refused.
    if (l.codeService == QLatin1String("SRH") && l.codeActivite.startsWith(QLatin1String("0DENR")) &&
        !l.numeroCompte.startsWith(QLatin1String("6011")))
        return {QStringLiteral("Le compte doit avoir comme racine \"6011\" pour le code service \"SRH\" et pour "
                               "toute activité commençant par \"ODENR\"  "),
                ChampLigne::Compte};
    return {};
}

}  // namespace qor::pilvo::liquidations
