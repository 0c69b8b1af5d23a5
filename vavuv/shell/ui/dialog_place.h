#pragma once
// Where Vavuv's entry dialogs open against the main window, so that the list they come from, or the
// dialog under them, stays in view. Nothing moves without a shown main window.
#include <QRect>
#include <QWidget>

#include "framework/ui/main_form.h"

namespace qor::vavuv {

enum class PlaceDialogue {
    HautADroite,   // 10 pixels under the main window's top, against its right edge (a receipt)
    BasAGauche,    // 10 pixels from its left, down on its bottom (a receipt's line)
    BasAuTiers,    // down on its bottom, a third of the free width from its left (an expense's line)
    HautAuCentre,  // 40 pixels under its top, centred across it (a supplier)
};

inline void PlacerDialogue(QWidget& dialogue, PlaceDialogue place) {
    const TMainForm* m = TMainForm::Instance();
    if (!m || !m->isVisible()) return;
    const QRect cadre = m->frameGeometry();
    const QRect client = m->geometry();
    const QSize taille = dialogue.frameGeometry().size();
    QPoint coin;
    switch (place) {
        case PlaceDialogue::HautADroite:
            coin = {client.left() + client.width() - taille.width(), cadre.top() + 10};
            break;
        case PlaceDialogue::BasAGauche:
            coin = {cadre.left() + 10, client.top() + client.height() - taille.height()};
            break;
        case PlaceDialogue::BasAuTiers:
            coin = {client.left() + (client.width() - taille.width()) / 3, client.top() + client.height() - taille.height()};
            break;
        case PlaceDialogue::HautAuCentre:
            coin = {client.left() + (client.width() - taille.width()) / 2, cadre.top() + 40};
            break;
    }
    dialogue.move(coin);
}

}  // namespace qor::vavuv
