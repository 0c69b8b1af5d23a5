/*
 * Edits one entry of a schedule list held by the caller. The constructor fills the fields from the
 * entry at index_, or with defaults when index_ is negative, and rgAvanceAjustClick shows the
 * quarter and exercise only for an adjustment. ControlerEcran hands the screen to
 * ControlerEcheance and shows its answer; Ajouter and Modifier write the same values to liste_.
 * The list is held by reference, so it must outlive the dialog.
 */
#include "ledrin/parameters/ui/due_date_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/combo_tools.h"

namespace qor::ledrin::parameters {

TfrmDetailEcheance::TfrmDetailEcheance(TdmMain& dm, TListeEcheances& liste, int index, bool agence, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), liste_(liste), index_(index) {
    SetHelpContext(agence ? 9250 : 9350);
    auto* f = new QFormLayout(PanelDetail);
    DTdateEcheance = new TDateEdit(PanelDetail);
    DTdateEcheance->setCalendarPopup(true);
    f->addRow(QStringLiteral("Date"), DTdateEcheance);
    rbAvance = new QRadioButton(QStringLiteral("Avance"), PanelDetail);
    rbAjustement = new QRadioButton(QStringLiteral("Ajustement"), PanelDetail);
    rgAvanceAjust = new QButtonGroup(this);
    rgAvanceAjust->addButton(rbAvance, 0);
    rgAvanceAjust->addButton(rbAjustement, 1);
    auto* genre = new QHBoxLayout;
    genre->addWidget(rbAvance);
    genre->addWidget(rbAjustement);
    f->addRow(genre);
    lbTrimestre = new QLabel(QStringLiteral("au trimestre "), PanelDetail);
    seTrimestre = new QSpinBox(PanelDetail);
    seTrimestre->setRange(1, 3);
    f->addRow(lbTrimestre, seTrimestre);
    lbExercice = new QLabel(QStringLiteral("de l'exercice"), PanelDetail);
    edExercice = new QLineEdit(PanelDetail);
    edExercice->setMaxLength(4);
    edExercice->setValidator(new QIntValidator(0, 9999, edExercice));
    f->addRow(lbExercice, edExercice);

    FormaterDateTimePickers(this);
    DTdateEcheance->SetFormatAffiche(QStringLiteral("dddd dd MMMM yyyy"));
    SetFormAcces(index_ < 0 ? fmAjout : fmModification);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une échéance"));

    if (index_ >= 0) {
        const TLignesEcheance& e = liste_.echeances.at(static_cast<std::size_t>(index_));
        DTdateEcheance->setDate(e.dateReglement);
        DTdateEcheance->setEnabled(false);
        (e.Ajustement() ? rbAjustement : rbAvance)->setChecked(true);
        // An advance shows no quarter, so the field simply starts at 1 in case the user switches
        // to adjustment.
        seTrimestre->setValue(e.Ajustement() ? e.trimestre : 1);
        if (e.Ajustement()) edExercice->setText(QString::number(e.exercice));
    } else {
        rbAvance->setChecked(true);
        seTrimestre->setValue(1);
        DTdateEcheance->setDateRange(QDate(AnneeExercice, 1, 1), QDate(AnneeExercice + 1, 12, 31));
        DTdateEcheance->setDate(DateTravail);
    }
    // Called by hand once: setChecked does not emit idClicked, so the fields would otherwise not
    // match the button chosen above.
    rgAvanceAjustClick();
    connect(rgAvanceAjust, &QButtonGroup::idClicked, this, [this] { rgAvanceAjustClick(); });
}

int TfrmDetailEcheance::ShowCreateModal(TdmMain& dm, TListeEcheances& liste, int index, bool agence, QWidget* owner) {
    // The sign is tested before at(), which throws when out of range; a negative index is a new
    // due date, with no run to check.
    if (index >= 0 && liste.echeances.at(static_cast<std::size_t>(index)).lancee) {
        MessageDlgQOR(kEcheanceLancee, mtWarning, mbOKOnly, 0);
        return mrCancel;
    }
    TfrmDetailEcheance d(dm, liste, index, agence, owner);
    return d.exec();
}

void TfrmDetailEcheance::rgAvanceAjustClick() {
    const bool aj = ajustement();
    for (QWidget* w : std::initializer_list<QWidget*>{lbTrimestre, seTrimestre, lbExercice, edExercice}) {
        w->setVisible(aj);
        w->setEnabled(aj);
    }
}

bool TfrmDetailEcheance::ControlerEcran() {
    const ControleEcheance r = ControlerEcheance(dm_, liste_, index_, DTdateEcheance->date(), ajustement(),
                                                 seTrimestre->value(), exercice(), AnneeExercice);
    // The answer may hold a question, a refusal or both: a No to the question stops here, while a
    // Yes still leaves the refusal to be tested.
    if (!r.question.isEmpty() && MessageDlgQOR(r.question, mtWarning, mbYesNo, 0) != mrYes) {
        DTdateEcheance->setFocus();
        return false;
    }
    if (r.refus.isEmpty()) return true;
    MessageDlgQOR(r.refus, mtWarning, mbOKOnly, 0);
    // The focus is chosen from the wording of the refusal, so a change of those texts also changes
    // which field is focused. The prefix is tested first, because a text starting with "Un
    // ajustement" could also contain "exercice".
    if (r.refus.startsWith(QLatin1String("Un ajustement"))) seTrimestre->setFocus();
    else if (r.refus.contains(QLatin1String("exercice"))) edExercice->setFocus();
    else DTdateEcheance->setFocus();
    return false;
}

void TfrmDetailEcheance::Ajouter() {
    liste_.Ajouter(DTdateEcheance->date(), ajustement(), seTrimestre->value(), exercice());
}

// Needs an index_ of 0 or more: cast to size_t, -1 would become a huge position.
void TfrmDetailEcheance::Modifier() {
    liste_.Modifier(static_cast<std::size_t>(index_), DTdateEcheance->date(), ajustement(), seTrimestre->value(),
                    exercice());
}

}  // namespace qor::ledrin::parameters
