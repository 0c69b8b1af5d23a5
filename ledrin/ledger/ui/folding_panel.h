#pragma once
// A panel of the ledger's windows that folds to its strip and cannot be closed.
class QWidget;

namespace qor {
class TExpandPanel;
}

namespace qor::ledrin::ledger {

// Hosts `contenu` under the panel's strip, at the content's own height. The content is placed by
// hand: a layout would hold the folded panel at its content's height.
TExpandPanel* PanneauRepliable(QWidget* parent, QWidget* contenu);

}  // namespace qor::ledrin::ledger
