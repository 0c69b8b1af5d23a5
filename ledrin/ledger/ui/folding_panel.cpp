/*
 * Wraps a widget in a panel that folds down to its strip, and places that widget by hand whenever
 * the panel is resized.
 */
#include "ledrin/ledger/ui/folding_panel.h"

#include <QSizePolicy>
#include <QWidget>

#include "framework/ui/expand_panel.h"

namespace qor::ledrin::ledger {

TExpandPanel* PanneauRepliable(QWidget* parent, QWidget* contenu) {
    auto* panneau = new TExpandPanel(parent);
    panneau->SetCanClose(false);
    // Its height is the one it folds or unfolds to, not its content's.
    panneau->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    contenu->setParent(panneau);
    const int hauteur = contenu->sizeHint().height();
    // The content keeps its full height when the panel folds, so it is cut off rather than
    // squeezed. As context object, it also ends the connection when destroyed.
    QObject::connect(panneau, &TCustomExpandPanel::OnResize, contenu, [panneau, contenu, hauteur] {
        contenu->setGeometry(2, TCustomExpandPanel::kFoldedHeight, panneau->width() - 4, hauteur);
    });
    panneau->setMinimumHeight(TCustomExpandPanel::kFoldedHeight);
    panneau->resize(panneau->width(), TCustomExpandPanel::kFoldedHeight + hauteur + 2);
    panneau->MemoriserHauteur();
    return panneau;
}

}  // namespace qor::ledrin::ledger
