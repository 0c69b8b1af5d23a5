/*
 * Decides whether an order or an article line may be saved and computes the amounts shown for it,
 * keeping nothing between calls. ControlerSaisieAppro goes from the plain dialog fields to the
 * articles, then to the budget lines, and returns at the first refusal, so later steps can rely on
 * what earlier ones established. The order total is computed once from the articles; the market
 * split and the budget lines are compared with that figure. All amounts come from
 * CalculerMontantsArticle, so a line and the order round alike.
 */
#include "pilvo/supply_orders/order_checks.h"

#include "pilvo/budget/frame_rules.h"
#include "pilvo/supply_orders/supply_orders.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::supply_orders {

// TVA is taken by subtraction, so HT plus TVA equals TTC exactly whatever the line rounding did:
// lines of 10.00 and 5.00 HT, 12.00 and 6.00 TTC, give 15.00, 18.00 and a TVA of 3.00. An empty
// list gives three zeros.
TTotauxAppro CalculerTotauxAppro(const std::vector<TLigneArticle>& lignes, int decimales) {
    TTotauxAppro t;
    for (const TLigneArticle& l : lignes) {
        const TMontantsArticle m = CalculerMontantsArticle(l, decimales);
        t.ht += m.montantHT;
        t.ttc += m.montant;
    }
    t.tva = t.ttc - t.ht;
    return t;
}

bool EstDernierJourExercice(const QDate& dateTravail, int annee) {
    return dateTravail.isValid() && dateTravail == QDate(annee, 12, 31);
}

bool AnticipeAutorise(bool avecBon, const QDate& dateTravail, int annee, bool approsTransferes) {
    return avecBon && dateTravail.isValid() && dateTravail >= QDate(annee, 12, 1) && !approsTransferes;
}

ControleAppro ControlerSaisieAppro(Tdmapprovisionnement& dm, db::Connection& c, const SaisieAppro& s) {
    if (s.depuisModele && !s.modeleChoisi)
        return {QStringLiteral("Vous devez sélectionner un modèle."), ChampAppro::Modele};
    // The ids start at -1 for "nothing chosen", so the test is on negative values and an id of 0
    // passes.
    if (s.serieId < 0) return {QStringLiteral("Vous devez sélectionner une série."), ChampAppro::Serie};
    if (s.fournisseurId < 0) return {QStringLiteral("Vous devez choisir un fournisseur."), ChampAppro::Fournisseur};
    if (!s.destinataire)
        return {QStringLiteral("Vous devez sélectionner un destinataire."), ChampAppro::Destinataire};
    if (!s.emporte && s.avecBon && !s.pointLivraison)
        return {QStringLiteral("Vous devez sélectionner un point de livraison."), ChampAppro::PointLivraison};
    if (s.sansImputation && !s.operation)
        return {QStringLiteral("Vous devez sélectionner une opération particulière."), ChampAppro::Operation};
    // A null article list is read as an empty one and refused just below; the static gives the
    // reference something lasting to bind to.
    static const std::vector<TLigneArticle> aucun;
    const std::vector<TLigneArticle>& articles = s.articles ? *s.articles : aucun;
    if (articles.empty()) return {QStringLiteral("Vous devez préciser au moins un article."), ChampAppro::Articles};
    if (s.anticipe && dm.ArticlesApproAnticipeAnomalie(articles))
        return {QStringLiteral("Pour un approvisionnement anticipé, les articles saisis doivent être conservés."),
                ChampAppro::Articles};
    const Currency total = CalculerTotauxAppro(articles, s.decimales).ttc;
    // The module is asked about the series only when the total is zero or less; a positive total
    // passes without that read.
    if (total <= Currency() && dm.SerieAvecEngagement(s.serieId))
        return {QStringLiteral("Pour une série avec engagement, le montant d'un approvisionnement ne peut être nul."),
                ChampAppro::Articles};
    // Without a split the total is zero, so a ticked market on an order of 120.00 is refused here
    // unless the order is in the attente mode.
    const Currency totalSplit = s.split ? s.split->GetTotal() : Currency();
    if (s.marche && !s.attente && totalSplit != total)
        return {QStringLiteral("Le total des affectations de marché est différent du montant de l'approvisionnement"),
                ChampAppro::Articles};
    if (!s.sansImputation) {
        const TImputationList* lignes = s.imputations;
        if (!lignes || NbLignesVivantes(*lignes) == 0)
            return {QStringLiteral("Vous devez saisir au moins une ligne d'imputation budgétaire."),
                    ChampAppro::Imputations};
        if (s.attente && !dm.controleservices(*lignes))
            return {QStringLiteral("Il existe un service non autorisé dans les imputations."), ChampAppro::Imputations};
        const Currency totalImputations = TotalLignesVivantes(*lignes);
        if (totalImputations != total)
            return {QStringLiteral("Le total des imputations est différent du montant de l'approvisionnement"),
                    ChampAppro::Imputations};
        if (s.marche && !s.attente && totalImputations != totalSplit)
            return {QStringLiteral("Le total des affectations de marché est différent du total des imputations"),
                    ChampAppro::Imputations};
    }
    // This stands outside the block above, so the pointer is tested again: an order without budget
    // lines may arrive with a null list. One line cannot disagree with itself, hence the count
    // above 1.
    if (s.imputations && NbLignesVivantes(*s.imputations) > 1) {
        const QString activite = GetActivitesDepense(c, *s.imputations);
        if (!activite.isEmpty())
            return {QStringLiteral("Pour un même approvisionnement, dès lors que l'activité ") + activite +
                        QStringLiteral(" est utilisée pour une ligne, elle doit l'être pour toutes les lignes de "
                                       "l'approvisionnement."),
                    ChampAppro::Imputations};
    }
    return {};
}

ControleAppro ControlerLigneArticle(const SaisieLigneArticle& s) {
    if (s.article.trimmed().isEmpty()) return {QStringLiteral("Vous devez préciser un article."), ChampAppro::Article};
    if (s.prixUnitaire < Currency())
        return {QStringLiteral("Le prix unitaire ne peut pas être négatif."), ChampAppro::PrixUnitaire};
    if (s.quantite < Currency()) return {QStringLiteral("La quantité ne peut pas être négative."), ChampAppro::Quantite};
    if (s.conserver && s.reference.trimmed().isEmpty())
        return {QStringLiteral("La référence est obligatoire pour les articles à conserver."), ChampAppro::Reference};
    // Both bounds are accepted: 0 and 100 pass, 100.01 does not.
    if (s.remise < Currency() || s.remise > Currency::fromUnits(100))
        return {QStringLiteral("La remise doit être comprise entre 0 et 100."), ChampAppro::Remise};
    return {};
}

QString ControlerTauxLigne(Currency taux) {
    if (taux > Currency::fromUnits(100)) return QStringLiteral("Le taux doit être inférieur à 100.");
    return {};
}

// A temporary line carries the four typed values through the same calculation as
// CalculerTotauxAppro, so the amount shown while typing is the one the order will add up.
Currency TotalTTCLigne(Currency quantite, Currency prixUnitaire, Currency remise, Currency taux, int decimales) {
    TLigneArticle l;
    l.quantite = quantite;
    l.prixUnitaire = prixUnitaire;
    l.remise = remise;
    l.tauxTva = taux;
    return CalculerMontantsArticle(l, decimales).montant;
}

}  // namespace qor::pilvo::supply_orders
