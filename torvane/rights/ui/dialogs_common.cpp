/*
 * Builds the button row shared by the rights dialogs and returns pointers to it, so that each
 * caller can lay out the row, connect OK and relabel or hide buttons for its mode.
 */
#include "torvane/rights/ui/dialogs_common.h"

#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"

namespace qor::torvane::rights {

RangeeBoutons BoutonsDialogue(QDialog* dialog, int helpContext) {
    RangeeBoutons r;
    // Has no parent until the caller adds it to the dialog's layout.
    r.rangee = new QHBoxLayout;
    r.rangee->addStretch();
    r.ok = BoutonGere<TBoutonOK>(dialog);
    r.ok->setDefault(true);
    r.annuler = new TBoutonAnnuler(dialog);
    r.aide = new TBoutonAide(dialog);
    QObject::connect(r.annuler, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(r.aide, &QPushButton::clicked, dialog, [helpContext] { ShowHelpContext(helpContext); });
    r.rangee->addWidget(r.ok);
    r.rangee->addWidget(r.annuler);
    r.rangee->addWidget(r.aide);
    return r;
}

}  // namespace qor::torvane::rights
