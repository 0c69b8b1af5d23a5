/*
 * Runs a detail dialog from its mode to its closing result. AppliquerFormAcces sets title, panel
 * and buttons; OK then goes through runStep, which calls Valider under a guard and reads the modal
 * result to decide whether the dialog may close. Valider picks the write by mode after the heir's
 * checks. The Appliquer heir runs the same step but stays open, and the Editer heir turns its
 * button off at a watched change and on again after a successful Appliquer.
 */
#include "framework/ui/detail_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

namespace {

// The edits the user types in: plain edits, not the ones inside combo boxes or spin boxes.
bool isOwnEdit(const QLineEdit* edit) {
    const QWidget* parent = edit->parentWidget();
    return !qobject_cast<const QComboBox*>(parent) && !qobject_cast<const QAbstractSpinBox*>(parent);
}

}  // namespace

// ---- TfrmCModeleDetail ----

TfrmCModeleDetail::TfrmCModeleDetail(QWidget* owner) : QDialog(owner) {
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    resize(535, 310);

    PanelDetail = new QFrame(this);
    PanelDetail->setObjectName(QStringLiteral("PanelDetail"));
    PanelDetail->setFrameShape(QFrame::StyledPanel);
    PanelDetail->setEnabled(false);  // until a mode is applied

    PanelBouton = new QFrame(this);
    PanelBouton->setObjectName(QStringLiteral("PanelBouton"));
    btOk = BoutonGere<TBoutonOK>(PanelBouton);
    btAnnuler = BoutonGere<TBoutonAnnuler>(PanelBouton);
    btFermer = BoutonGere<TBoutonFermer>(PanelBouton);
    btAide = BoutonGere<TBoutonAide>(PanelBouton);
    btOk->setDefault(true);
    btFermer->hide();
    auto* buttons = new QHBoxLayout(PanelBouton);
    buttons->addStretch(1);
    for (QPushButton* b : {btOk, btAnnuler, btFermer, btAide}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelDetail, 1);
    layout->addWidget(PanelBouton);
    setTabOrder(btOk, btAnnuler);

    connect(btOk, &QPushButton::clicked, this, [this] { onOk(); });
    connect(btAnnuler, &QPushButton::clicked, this, guarded([this] {
                btAnnuler->setFocus();
                done(mrCancel);
            }));
    connect(btFermer, &QPushButton::clicked, this, guarded([this] {
                btFermer->setFocus();
                done(mrCancel);
            }));
    connect(btAide, &QPushButton::clicked, this, guarded([this] {
                btAide->setFocus();
                ShowHelpContext(helpContext_);
            }));
}

// The trailing space takes the suffix that CreateAcces appends: "Création " with "facture" gives
// "Création facture".
QString TfrmCModeleDetail::CaptionOf(TFormAcces mode) {
    switch (mode) {
        case fmAjout:
            return QStringLiteral("Création ");
        case fmModification:
            return QStringLiteral("Modification ");
        case fmVisualisation:
            return QStringLiteral("Visualisation ");
        case fmSuppression:
            return QStringLiteral("Suppression ");
        case fmStandard:
            break;
    }
    return QString();
}

void TfrmCModeleDetail::AppliquerFormAcces() {
    // The whole title is replaced, so a suffix has to be added after this call, and a later call
    // drops it.
    setWindowTitle(CaptionOf(formAcces_));
    const bool viewing = formAcces_ == fmVisualisation;
    PanelDetail->setEnabled(!viewing);
    btOk->setVisible(!viewing);
    btAnnuler->setVisible(!viewing);
    btFermer->setVisible(viewing);
    if (viewing) btFermer->setDefault(true);
}

void TfrmCModeleDetail::Valider() {
    if (!ControlerEcran()) {
        SetModalResult(mrNone);
        return;
    }
    // The modes without a case of their own write nothing and leave the result alone, so runStep
    // still finds its mrOk.
    switch (formAcces_) {
        case fmAjout:
            Ajouter();
            break;
        case fmModification:
            Modifier();
            break;
        case fmSuppression:
            if (!ControlerSuppression()) {
                SetModalResult(mrNone);
                return;
            }
            Supprimer();
            break;
        default:
            break;
    }
}

bool TfrmCModeleDetail::runStep() {
    // mrOk is set first so that Valider, or an operation it calls, can veto by setting another
    // result; a value left from an earlier try cannot count.
    modalResult_ = mrOk;
    const bool ran = RunGuarded([this] { Valider(); });
    // A failed write keeps the dialog open with what the user typed.
    if (!ran) modalResult_ = mrNone;
    return modalResult_ == mrOk;
}

void TfrmCModeleDetail::onOk() {
    btOk->setFocus();  // the edited control runs its own exit checks first
    if (runStep()) done(mrOk);
}

void TfrmCModeleDetail::reject() {
    // Escape and the title bar's close box arrive here in Qt, so they end with the same result as
    // btAnnuler.
    done(mrCancel);
}

void TfrmCModeleDetail::ViderSaisies() {
    const QList<QWidget*> owned = findChildren<QWidget*>();
    for (auto it = owned.crbegin(); it != owned.crend(); ++it) {
        if (auto* edit = qobject_cast<QLineEdit*>(*it)) {
            // The edit inside a combo box is passed over here and cleared through its combo box
            // below; one inside a spin box is left alone, so its value stays.
            if (isOwnEdit(edit) && !edit->isReadOnly()) edit->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(*it)) {
            if (combo->isEditable()) {
                if (!combo->lineEdit()->isReadOnly()) combo->clearEditText();
            } else if (combo->isEnabled()) {
                combo->setCurrentIndex(-1);
            }
        }
    }
}

void TfrmCModeleDetail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; running FormShow again then could overwrite what was typed.
    if (!e->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TfrmCModeleDetail::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The event is the same for gaining and losing activation; isActiveWindow tells them apart.
    if (e->type() == QEvent::ActivationChange)
        RunGuarded([this] {
            if (isActiveWindow())
                FormActivate();
            else
                FormDeactivate();
        });
}

// ---- TfrmCModeleDetailAppliquer ----

TfrmCModeleDetailAppliquer::TfrmCModeleDetailAppliquer(QWidget* owner) : TfrmCModeleDetail(owner) {
    BtAppliquer = BoutonGere<TBoutonAppliquer>(PanelBouton);
    // Position 0 is the stretch, so the button lands to the left of btOk.
    static_cast<QHBoxLayout*>(PanelBouton->layout())->insertWidget(1, BtAppliquer);
    BtAppliquer->setDefault(true);
    connect(BtAppliquer, &QPushButton::clicked, this, [this] {
        BtAppliquer->setFocus();
        Appliquer();
    });
}

void TfrmCModeleDetailAppliquer::AppliquerFormAcces() {
    TfrmCModeleDetail::AppliquerFormAcces();
    BtAppliquer->setVisible(FormAcces() == fmAjout);
}

bool TfrmCModeleDetailAppliquer::Appliquer() {
    const bool applied = runStep();
    // The outcome is already in `applied`; the dialog goes on, so no closing result is left
    // standing.
    SetModalResult(mrNone);
    return applied;
}

// ---- TfrmCModeleDetailEditer ----

TfrmCModeleDetailEditer::TfrmCModeleDetailEditer(QWidget* owner) : TfrmCModeleDetailAppliquer(owner) {
    btEditer = new QPushButton(QStringLiteral("Editer"), PanelBouton);
    static_cast<QHBoxLayout*>(PanelBouton->layout())->insertWidget(1, btEditer);
    btEditer->setDefault(true);
    connect(btEditer, &QPushButton::clicked, this, guarded([this] {
                btEditer->setFocus();
                done(mrOk);  // the caller prints
            }));
}

void TfrmCModeleDetailEditer::AppliquerFormAcces() {
    TfrmCModeleDetailAppliquer::AppliquerFormAcces();
    btEditer->setVisible(true);
    // This replaces the visibility the base call has just set: here BtAppliquer shows in
    // fmStandard, not in fmAjout, so the base call has to come first.
    BtAppliquer->setVisible(FormAcces() == fmStandard);
    watchEntries();
}

bool TfrmCModeleDetailEditer::Appliquer() {
    // Only what was really applied may be printed.
    const bool applied = TfrmCModeleDetailAppliquer::Appliquer();
    if (applied) btEditer->setEnabled(true);
    return applied;
}

void TfrmCModeleDetailEditer::showEvent(QShowEvent* e) {
    // Controls added since the mode was applied are hooked before the base call runs FormShow, so
    // texts that FormShow changes also turn btEditer off.
    watchEntries();
    TfrmCModeleDetailAppliquer::showEvent(e);
}

void TfrmCModeleDetailEditer::watchEntries() {
    const auto disable = [this] { btEditer->setEnabled(false); };
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // watched_ keeps each control to one connection although this runs at each
        // AppliquerFormAcces and show. Edits inside combo boxes are left to the combo box loop.
        if (!isOwnEdit(edit) || watched_.contains(edit)) continue;
        watched_.insert(edit);
        connect(edit, &QLineEdit::textChanged, this, disable);
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (watched_.contains(combo)) continue;
        watched_.insert(combo);
        connect(combo, &QComboBox::currentTextChanged, this, disable);
    }
}

// ---- TfrmModeleDetail ----

TfrmModeleDetail::TfrmModeleDetail(QWidget* owner) : QDialog(owner) {
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Without a host or its converter action the form simply gets no menu entry here.
    if (ChildWindowHost* host = CurrentChildWindowHost(); host && host->ConverterAction())
        addAction(host->ConverterAction());  // pmModeleDetail's item MnEuro
}

}  // namespace qor
