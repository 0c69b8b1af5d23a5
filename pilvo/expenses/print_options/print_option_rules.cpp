/*
 * Turns a caller's kind, flags or current choice into a PresentationChoix, with no widget
 * involved. Three of the builders start from the same two-item base and change only what differs,
 * while the fourth builds its items flag by flag. Items and codes are parallel lists, so both must
 * always be extended together.
 */
#include "pilvo/expenses/print_options/print_option_rules.h"

namespace qor::pilvo::print_options {

const QString& TexteInfosGenerales() {
    static const QString t = QStringLiteral("Informations générales");
    return t;
}
const QString& TexteInfosArticles() {
    static const QString t = QStringLiteral("Informations sur les articles");
    return t;
}
const QString& TexteInfosMarches() {
    static const QString t = QStringLiteral("Informations sur les marchés");
    return t;
}

namespace {

// Leaves the defaults of PresentationChoix in place: shown, first item selected, group open. The
// codes passed must be two, in the order general, markets.
PresentationChoix DeuxItems(const QList<int>& codes) {
    PresentationChoix p;
    p.items = {TexteInfosGenerales(), TexteInfosMarches()};
    p.codes = codes;
    return p;
}

}  // namespace

PresentationChoix PresentationChoixImpression(bool general, bool marches) {
    PresentationChoix p = DeuxItems({0, 1});
    p.groupeActif = general && marches;
    // With neither possible, the group is locked on item 1, markets.
    p.itemIndex = general ? 0 : 1;
    return p;
}

PresentationChoix PresentationChoixDAO(int typeListe, int choix) {
    PresentationChoix p = DeuxItems({kChoixGeneral, kChoixMarches});
    p.montrer = typeListe == 4 || typeListe == 5 || typeListe == 7;
    p.itemIndex = choix == kChoixMarches ? 1 : 0;
    return p;
}

PresentationChoix PresentationChoixAppro(int flags) {
    PresentationChoix p;
    if (flags & iiGenerales) {
        p.items << TexteInfosGenerales();
        p.codes << kChoixGeneral;
    }
    if (flags & iiArticles) {
        p.items << TexteInfosArticles();
        p.codes << kChoixArticles;
    }
    if (flags & iiMarches) {
        p.items << TexteInfosMarches();
        p.codes << kChoixMarches;
    }
    p.montrer = !p.items.isEmpty();
    return p;
}

PresentationChoix PresentationChoixListe(int typeListe, int flags) {
    PresentationChoix p = DeuxItems({kChoixGeneral, kChoixMarches});
    p.montrer = typeListe == 4;
    // Stored as bool so that the comparison below works: flags 5 would give 1 and 4 as raw masks,
    // which differ, but true and true here.
    const bool general = flags & iiGenerales;
    const bool marches = flags & iiMarches;
    if (general != marches) {
        p.groupeActif = false;
        p.itemIndex = general ? 0 : 1;
    }
    return p;
}

int ResultatChoixDAO(int typeListe, int resultatModal) {
    return typeListe == 7 ? resultatModal : 0;
}

}  // namespace qor::pilvo::print_options
