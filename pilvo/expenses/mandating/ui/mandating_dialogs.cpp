/*
 * Builds and runs two small modal dialogs: one asks for the period of liquidations to mandate, the
 * other for what to print of a slip. For each, a static Demander creates the dialog on the stack,
 * runs it and copies the choice into the caller's variables before the dialog is destroyed. Those
 * variables are filled on Cancel too, so a caller has to test the returned result first. The date
 * dialog is not opened when its period would be empty, and its OK button depends on the order of
 * the two dates.
 */
#include "pilvo/expenses/mandating/ui/mandating_dialogs.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"

namespace qor::pilvo::mandating {

namespace {

constexpr int kAideDates = 382;
constexpr int kAideImpression = 383;

// The leading stretch pushes the three buttons to the right. The row is returned without a parent;
// the addLayout call of each dialog takes ownership of it.
QHBoxLayout* rangeeBoutons(QWidget* a, QWidget* b, QWidget* c) {
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(a);
    boutons->addWidget(b);
    boutons->addWidget(c);
    return boutons;
}

}  // namespace

// ---------------------------------------------------------------- dates of a run

TfrmDateMandatement::TfrmDateMandatement(const QDate& dateTravail, const QDate& datePremiere, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmDateMandatement"));
    setWindowTitle(QStringLiteral("Sélection des liquidations à mandater"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setProperty("helpContext", kAideDates);
    auto* layout = new QVBoxLayout(this);
    auto* panneau = new QFrame(this);
    panneau->setFrameShape(QFrame::StyledPanel);
    auto* grille = new QGridLayout(panneau);
    lbTexte = new QLabel(QStringLiteral("Vous devez préciser une période de sélection des liquidations à mandater."), panneau);
    lbDebut = new QLabel(QStringLiteral("Date début de sélection : "), panneau);
    lbFin = new QLabel(QStringLiteral("Date fin de sélection :"), panneau);
    edDateSaisieDeb = new QDateEdit(panneau);
    edDateSaisieFin = new QDateEdit(panneau);
    edDateSaisieDeb->setObjectName(QStringLiteral("edDateSaisieDeb"));
    edDateSaisieFin->setObjectName(QStringLiteral("edDateSaisieFin"));
    for (QDateEdit* e : {edDateSaisieDeb, edDateSaisieFin}) {
        // The long date format, the calendar offered as a drop-down.
        e->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
        e->setCalendarPopup(true);
        // Both pickers share the same bounds. Demander turns away a first date later than the
        // working date, so a dialog opened through it has at least one day to offer.
        e->setMinimumDate(datePremiere);
        e->setMaximumDate(dateTravail);
    }
    // The dates are set before the signal is connected further down: the handler uses BoutonOK,
    // which does not exist yet at this point.
    edDateSaisieDeb->setDate(datePremiere);
    edDateSaisieFin->setDate(dateTravail);
    grille->addWidget(lbTexte, 0, 0, 1, 2);
    grille->addWidget(lbDebut, 1, 0);
    grille->addWidget(edDateSaisieDeb, 1, 1);
    grille->addWidget(lbFin, 2, 0);
    grille->addWidget(edDateSaisieFin, 2, 1);
    layout->addWidget(panneau);
    BoutonOK = new TBoutonOK(this);
    BoutonAnnuler = new TBoutonAnnuler(this);
    BoutonAide = BoutonGere<TBoutonAide>(this);
    BoutonOK->setObjectName(QStringLiteral("BoutonOK"));
    layout->addLayout(rangeeBoutons(BoutonOK, BoutonAnnuler, BoutonAide));
    // The end date comes first in the tab order.
    setTabOrder(edDateSaisieFin, edDateSaisieDeb);
    setTabOrder(edDateSaisieDeb, BoutonOK);
    connect(edDateSaisieDeb, &QDateEdit::dateChanged, this, [this] { edDateSaisieDebChange(); });
    connect(BoutonAide, &QPushButton::clicked, this, [this] { BoutonAideClick(); });
    // Gives OK its first state, since the dates set above reached no handler.
    edDateSaisieDebChange();
}

// Equal dates are accepted, giving a period of one day: from 5 March to 5 March enables OK, from 5
// March to 4 March disables it.
void TfrmDateMandatement::edDateSaisieDebChange() { BoutonOK->setEnabled(edDateSaisieFin->date() >= edDateSaisieDeb->date()); }

void TfrmDateMandatement::BoutonAideClick() { ShowHelpContext(kAideDates); }

int TfrmDateMandatement::Demander(QDate& debut, QDate& fin, const QDate& dateTravail, const QDate& datePremiere,
                                  QWidget* parent) {
    // Only a strictly later date is refused. When both fall on the same day the dialog opens with
    // that single day on offer.
    if (datePremiere > dateTravail) {
        MessageDlgQOR(QStringLiteral("La date de travail est antérieure à celle de la dernière liquidation non mandatée. "
                                     "Il est impossible de procéder au nouveau mandatement."),
                      mtWarning, mbOKOnly, 0);
        return mrCancel;
    }
    TfrmDateMandatement d(dateTravail, datePremiere, parent);
    const int r = d.exec();
    debut = d.edDateSaisieDeb->date();
    fin = d.edDateSaisieFin->date();
    return r;
}

// ---------------------------------------------------------------- kind of printing

TfrmImpressionMandatement::TfrmImpressionMandatement(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImpressionMandatement"));
    setWindowTitle(QStringLiteral("Impression Mandatement"));
    setProperty("helpContext", kAideImpression);
    auto* layout = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(this);
    auto* choix = new QVBoxLayout(groupe);
    rbEnsemble = new QRadioButton(QStringLiteral("L'ensemble"), groupe);
    rbMandats = new QRadioButton(QStringLiteral("Mandats"), groupe);
    rbBordereau = new QRadioButton(QStringLiteral("Bordereau journal des mandats émis"), groupe);
    // The group only ties the buttons together logically; the box drawn around them is the
    // QGroupBox. The ids 0, 1 and 2 are what ItemIndex answers, and the mandating window casts
    // that number to its print type, so they cannot be renumbered alone.
    rgTypeImpression = new QButtonGroup(this);
    rgTypeImpression->addButton(rbEnsemble, 0);
    rgTypeImpression->addButton(rbMandats, 1);
    rgTypeImpression->addButton(rbBordereau, 2);
    for (QRadioButton* b : {rbEnsemble, rbMandats, rbBordereau}) choix->addWidget(b);
    // One button is checked from the start, because checkedId answers -1 for a group with no
    // checked button.
    rbEnsemble->setChecked(true);
    layout->addWidget(groupe);
    btOK = new TBoutonOK(this);
    btCancel = new TBoutonAnnuler(this);
    btHelp = BoutonGere<TBoutonAide>(this);
    layout->addLayout(rangeeBoutons(btOK, btCancel, btHelp));
    connect(btHelp, &QPushButton::clicked, this, [this] { btHelpClick(); });
}

int TfrmImpressionMandatement::ItemIndex() const { return rgTypeImpression->checkedId(); }

void TfrmImpressionMandatement::btHelpClick() { ShowHelpContext(kAideImpression); }

int TfrmImpressionMandatement::Demander(int& type, QWidget* parent) {
    TfrmImpressionMandatement d(parent);
    const int r = d.exec();
    type = d.ItemIndex();
    return r;
}

}  // namespace qor::pilvo::mandating
