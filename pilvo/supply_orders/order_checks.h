#pragma once
// What the supply-order dialog and its article-line dialog check before they hand anything on, without
// any widget: each check answers its message (empty when it passes) and the field the dialog puts the
// focus back in; the first failing check wins, in the dialog's order. Also the order's totals as the
// dialog shows them, and the date rules of anticipated orders (from 31 December every new order is an
// anticipated order on an order form; "Anticipé" is offered from 1 December only).
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "pilvo/budget/imputation_lines.h"
#include "pilvo/market/market_split.h"
#include "pilvo/shell/business_objects.h"
#include "platform/text/currency.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::supply_orders {

class Tdmapprovisionnement;

enum class ChampAppro {
    Aucun,
    Modele,
    Serie,
    Fournisseur,
    Destinataire,
    PointLivraison,
    Operation,
    Articles,
    Imputations,
    // article-line dialog
    Article,
    PrixUnitaire,
    Quantite,
    Reference,
    Remise,
};

struct ControleAppro {
    QString message;
    ChampAppro focus = ChampAppro::Aucun;
    bool Accepte() const { return message.isEmpty(); }
};

// The order's totals: each line's HT and TTC rounded to the exercise's decimals, summed; TVA is the
// difference of the sums.
struct TTotauxAppro {
    Currency ht, tva, ttc;
};
TTotauxAppro CalculerTotauxAppro(const std::vector<TLigneArticle>& lignes, int decimales);

// The working date is the last day of the exercise: a new order is anticipated, on an order form,
// without special operation, and an order changed that day is saved as anticipated.
bool EstDernierJourExercice(const QDate& dateTravail, int annee);
// "Anticipé" may be offered: an order form, from 1 December of the exercise year, and not once the
// establishment's anticipated orders have been transferred (closing exercise).
bool AnticipeAutorise(bool avecBon, const QDate& dateTravail, int annee, bool approsTransferes);

// What the order dialog holds when OK is pressed.
struct SaisieAppro {
    bool depuisModele = false;
    bool modeleChoisi = false;
    std::int64_t serieId = -1;
    std::int64_t fournisseurId = -1;
    bool destinataire = false;  // a recipient is selected
    bool emporte = false;
    bool avecBon = true;
    bool pointLivraison = false;
    bool sansImputation = false;
    bool operation = false;
    bool anticipe = false;
    bool attente = false;  // the entry window handles the orders received from the previous exercise
    const std::vector<TLigneArticle>* articles = nullptr;
    int decimales = 2;
    bool marche = false;  // the market box is ticked
    const market::TAffectationMarche* split = nullptr;
    const budget::TImputationList* imputations = nullptr;
};

// The checks of OK in the dialog's order. The module answers the reads (catalogue match of an
// anticipated order's articles, series with commitment, services allowed for the series); the
// connection the reserved-activity rule. A failed read raises: the order is then not saved.
ControleAppro ControlerSaisieAppro(Tdmapprovisionnement& dm, db::Connection& c, const SaisieAppro& s);

// What the article-line dialog holds when OK or "Appliquer" is pressed.
struct SaisieLigneArticle {
    QString article;  // the combo's text
    Currency prixUnitaire, quantite, remise;
    bool conserver = false;
    QString reference;
};
ControleAppro ControlerLigneArticle(const SaisieLigneArticle& s);

// The VAT rate typed in a line: at most 100 (100.01 is refused). Empty when accepted.
QString ControlerTauxLigne(Currency taux);

// The line's total TTC as the line dialog shows it while the user types.
Currency TotalTTCLigne(Currency quantite, Currency prixUnitaire, Currency remise, Currency taux, int decimales);

}  // namespace qor::pilvo::supply_orders
