#pragma once
// What the print-option dialog of the expense lists offers and hands back, for each of its four ways
// of being called: the items of its radio group, which one is preselected, whether the user may
// change it, whether the dialog shows at all, and the choice code a confirmed item gives. Kept apart
// from the dialog so that each caller's rules are checked without a screen.
#include <QString>
#include <QStringList>

namespace qor::pilvo::print_options {

// The information a caller may offer, as flags.
enum InfosImpression : int { iiGenerales = 1, iiArticles = 2, iiMarches = 4 };

// Choice codes handed back by the list functions.
inline constexpr int kChoixGeneral = 0;
inline constexpr int kChoixArticles = 1;
inline constexpr int kChoixMarches = 2;

const QString& TexteInfosGenerales();  // "Informations générales"
const QString& TexteInfosArticles();   // "Informations sur les articles"
const QString& TexteInfosMarches();    // "Informations sur les marchés"

// How the dialog opens for one call.
struct PresentationChoix {
    bool montrer = true;  // false: the function returns without showing anything
    QStringList items;    // the radio group's items, in order
    QList<int> codes;     // the choice code each item gives on OK
    int itemIndex = 0;    // preselected item
    bool groupeActif = true;
};

// ChoixImpression: general and market items; open only when both are possible; item 0 preselected
// when the general choice is possible, item 1 otherwise. The codes are the item indexes (0, 1).
PresentationChoix PresentationChoixImpression(bool general, bool marches);
// ChoixImpressionDAO: shown for kinds 4, 5 and 7; the current choice 2 preselects the market item,
// any other value the general one. Codes 0 and 2.
PresentationChoix PresentationChoixDAO(int typeListe, int choix);
// ChoixImpressionAppro: one item per flag in the order general, articles, markets; the first
// preselected. Codes 0, 1, 2. An empty flag set offers nothing: the dialog is not shown.
PresentationChoix PresentationChoixAppro(int flags);
// ChoixImpressionListe: kind 4 only; both flags or neither: general preselected, open; general alone:
// locked on general; markets alone: locked on markets. Codes 0 and 2.
PresentationChoix PresentationChoixListe(int typeListe, int flags);

// What ChoixImpressionDAO returns for a kind and the dialog's modal result (1 OK, 2 Cancel): kinds 4
// and 5 give 0 whatever the user did, kind 7 the modal result, any other kind 0.
int ResultatChoixDAO(int typeListe, int resultatModal);

}  // namespace qor::pilvo::print_options
