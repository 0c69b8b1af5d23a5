/*
 * Creates the help button and works out page contexts; the context function is stored with the
 * click and called only then.
 */
#include "vavuv/shell/ui/help_button.h"

#include <QDialogButtonBox>
#include <QTabWidget>

#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"

namespace qor::vavuv {

QPushButton* AjouterAide(QDialogButtonBox* boutons, std::function<int()> contexte) {
    auto* aide = BoutonGere<TBoutonAide>(boutons);
    boutons->addButton(aide, QDialogButtonBox::HelpRole);
    QObject::connect(aide, &QPushButton::clicked, boutons, [contexte = std::move(contexte)] { ShowHelpContext(contexte()); });
    return aide;
}

// With no page, currentIndex() is -1 and counts as 0; from 911, the third page gives 913.
int ContexteDePage(const QTabWidget* pages, int premier) { return premier + std::max(0, pages->currentIndex()); }

}  // namespace qor::vavuv
