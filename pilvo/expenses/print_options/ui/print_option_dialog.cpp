/*
 * Shows a small modal dialog with one radio button per offered item and hands the user's choice
 * back to the caller. Each static function gets a PresentationChoix from the rules, has Creer
 * build and fill a dialog, runs it through Montrer and reads the selection only after OK. The
 * button ids, the item positions and the entries of codes_ share one index, which is what links a
 * checked button to its choice code.
 */
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"

namespace qor::pilvo::print_options {

TfrmImpDepensesEPCP::TfrmImpDepensesEPCP(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImpDepensesEPCP"));
    setWindowTitle(QStringLiteral("Impression des liquidations"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Wide enough for the callers' captions.
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    rgInfo = new QGroupBox(this);
    rgInfo->setObjectName(QStringLiteral("rgInfo"));
    itemsLayout_ = new QVBoxLayout(rgInfo);
    choix_ = new QButtonGroup(this);
    layout->addWidget(rgInfo, 1);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    btOK = new TBoutonOK(this);
    btAnnuler = new TBoutonAnnuler(this);
    btAide = BoutonGere<TBoutonAide>(this);
    boutons->addWidget(btOK);
    boutons->addWidget(btAnnuler);
    boutons->addWidget(btAide);
    layout->addLayout(boutons);
    btOK->setDefault(true);
    // helpContext_ is read at the click, so a value set after construction is the one used.
    connect(btAide, &QPushButton::clicked, this, [this] { ShowHelpContext(helpContext_); });
    // Gives a dialog built directly a usable content; Creer replaces it with the caller's
    // presentation.
    Presenter(PresentationChoixImpression(true, true));
}

// Can be called repeatedly: the old buttons are deleted before the new ones are added, so ids
// restart at 0 and no earlier item remains.
void TfrmImpDepensesEPCP::Presenter(const PresentationChoix& p) {
    for (QRadioButton* b : items_) {
        choix_->removeButton(b);
        delete b;
    }
    items_.clear();
    codes_ = p.codes;
    for (int i = 0; i < p.items.size(); ++i) {
        auto* b = new QRadioButton(p.items.at(i), rgInfo);
        b->setObjectName(QStringLiteral("rgInfoItem%1").arg(i));
        itemsLayout_->addWidget(b);
        choix_->addButton(b, i);
        items_ << b;
    }
    // An index outside the items checks nothing; ItemIndex and Choix then both give -1.
    if (p.itemIndex >= 0 && p.itemIndex < items_.size()) items_.at(p.itemIndex)->setChecked(true);
    // Disabling the group stops the user from changing it but keeps the checked button, so OK
    // still returns the locked choice.
    rgInfo->setEnabled(p.groupeActif);
}

int TfrmImpDepensesEPCP::ItemIndex() const { return choix_->checkedId(); }

// Maps the position to its code: with codes {0, 2}, checking the second item gives 2.
int TfrmImpDepensesEPCP::Choix() const {
    const int i = ItemIndex();
    return i >= 0 && i < codes_.size() ? codes_.at(i) : -1;
}

int TfrmImpDepensesEPCP::Montrer() {
    // The number of items varies per call, so the size is recomputed just before showing.
    adjustSize();
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

namespace {

std::unique_ptr<TfrmImpDepensesEPCP> Creer(QWidget* owner, const QString& caption, int helpContext,
                                           const PresentationChoix& p) {
    // Without an owner, the active window becomes the parent. The unique_ptr destroys the dialog
    // when the calling function ends, not when the parent closes.
    auto d = std::make_unique<TfrmImpDepensesEPCP>(owner ? owner : QApplication::activeWindow());
    d->setWindowTitle(caption);
    d->SetHelpContext(helpContext);
    d->Presenter(p);
    return d;
}

}  // namespace

int TfrmImpDepensesEPCP::ChoixImpression(QWidget* owner, const QString& caption, bool general, bool marches,
                                         int helpContext) {
    auto d = Creer(owner, caption, helpContext, PresentationChoixImpression(general, marches));
    // Returns the position rather than a code, and -1 when cancelled. Both coincide here because
    // the codes are 0 and 1.
    return d->Montrer() == mrOk ? d->ItemIndex() : -1;
}

int TfrmImpDepensesEPCP::ChoixImpressionDAO(const QString& caption, int helpContext, int typeListe,
                                            int& choix) {
    const PresentationChoix p = PresentationChoixDAO(typeListe, choix);
    if (!p.montrer) return 0;
    auto d = Creer(nullptr, caption, helpContext, p);
    const int resultat = d->Montrer();
    // Written on OK only, so cancelling leaves the caller's value as it was.
    if (resultat == mrOk) choix = d->Choix();
    // For kinds 4 and 5 this is 0 even after OK, so the choice reaches the caller through choix
    // alone.
    return ResultatChoixDAO(typeListe, resultat);
}

int TfrmImpDepensesEPCP::ChoixImpressionAppro(const QString& caption, int helpContext, int& choix, int flags) {
    const PresentationChoix p = PresentationChoixAppro(flags);
    // With nothing to offer, the caller sees the same result as a cancelled dialog, and choix is
    // untouched.
    if (!p.montrer) return mrCancel;
    auto d = Creer(nullptr, caption, helpContext, p);
    const int resultat = d->Montrer();
    if (resultat == mrOk) choix = d->Choix();
    return resultat;
}

int TfrmImpDepensesEPCP::ChoixImpressionListe(const QString& caption, int helpContext, int typeListe,
                                              int& choix, int flags) {
    const PresentationChoix p = PresentationChoixListe(typeListe, flags);
    // A kind that is not shown returns 0, which differs from both OK (1) and Cancel (2), and
    // leaves choix unchanged.
    if (!p.montrer) return 0;
    auto d = Creer(nullptr, caption, helpContext, p);
    const int resultat = d->Montrer();
    if (resultat == mrOk) choix = d->Choix();
    return resultat;
}

}  // namespace qor::pilvo::print_options
