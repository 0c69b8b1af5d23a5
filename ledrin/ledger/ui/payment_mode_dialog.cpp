/*
 * Edits or shows one payment mode in a modal dialog. Preparer fills the fields and locks them
 * according to the mode, majOk decides whether OK is available, ControlerEcran checks the input
 * and saves it, and LireValeurs hands the values back. The two classification combos are editable:
 * typed text is matched to a line at each keystroke and once more when the focus leaves, and text
 * that is no line's text counts as no choice. The save itself is a function supplied by the
 * caller, run while the dialog is still open.
 */
#include "ledrin/ledger/ui/payment_mode_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/ledger/payment_modes.h"

namespace qor::ledrin::ledger {

namespace {

// "12 - Chèque" gives "12"; a text without a hyphen comes back whole, trimmed.
QString idPart(const QString& itemText) {
    return itemText.section(QLatin1Char('-'), 0, 0).trimmed();
}

QString suffixeCaption() {
    return QStringLiteral("d'un mode de paiement");
}

}  // namespace

// The data module is kept by reference and must outlive the dialog.
TfrmDetailModesPaiement::TfrmDetailModesPaiement(TdmModesPaiement& dm, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailModesPaiement"));
    SetHelpContext(AideDetailModePaiement());
    resize(420, 230);

    lbCode = new QLabel(QStringLiteral("Code"), PanelDetail);
    edCode = new QLineEdit(PanelDetail);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setMaxLength(2);
    // Only digits get in: every other printable character typed is dropped.
    edCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edCode));
    lbCode->setBuddy(edCode);
    lbLibelle = new QLabel(QStringLiteral("Libellé"), PanelDetail);
    edLibelle = new QLineEdit(PanelDetail);
    edLibelle->setObjectName(QStringLiteral("edLibelle"));
    edLibelle->setMaxLength(30);
    lbLibelle->setBuddy(edLibelle);

    gbClassement = new QGroupBox(QStringLiteral("Classement règlement"), PanelDetail);
    auto* lbSurPlace = new QLabel(QStringLiteral("Dans la place"), gbClassement);
    auto* lbExterne = new QLabel(QStringLiteral("Hors la place"), gbClassement);
    cbSurPlace = new QComboBox(gbClassement);
    cbSurPlace->setObjectName(QStringLiteral("cbSurPlace"));
    cbExterne = new QComboBox(gbClassement);
    cbExterne->setObjectName(QStringLiteral("cbExterne"));
    // Typed text never becomes a new line, and Qt's completer is removed because chercherLigne
    // does the completing. The filter watches both the combo and its line edit, since either may
    // be the one that loses the focus.
    for (QComboBox* combo : {cbSurPlace, cbExterne}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                guarded([this, combo](const QString& text) { chercherLigne(combo, text); }));
    }
    lbSurPlace->setBuddy(cbSurPlace);
    lbExterne->setBuddy(cbExterne);
    auto* classement = new QGridLayout(gbClassement);
    classement->addWidget(lbSurPlace, 0, 0);
    classement->addWidget(cbSurPlace, 0, 1);
    classement->addWidget(lbExterne, 1, 0);
    classement->addWidget(cbExterne, 1, 1);
    classement->setColumnStretch(1, 1);

    auto* grid = new QGridLayout(PanelDetail);
    grid->addWidget(lbCode, 0, 0);
    grid->addWidget(edCode, 0, 1, Qt::AlignLeft);
    grid->addWidget(lbLibelle, 1, 0);
    grid->addWidget(edLibelle, 1, 1);
    grid->addWidget(gbClassement, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    edCode->setFixedWidth(40);

    connect(edCode, &QLineEdit::textChanged, this, guarded([this] { majOk(); }));
    connect(edLibelle, &QLineEdit::textChanged, this, guarded([this] { majOk(); }));
}

TfrmDetailModesPaiement::~TfrmDetailModesPaiement() = default;

int TfrmDetailModesPaiement::ShowCreateModal(TdmModesPaiement& dm, int mode, int& code, QString& libelle,
                                             int& externe, int& surPlace, Enregistrement enregistrer) {
    TfrmDetailModesPaiement dialog(dm);
    dialog.enregistrer_ = std::move(enregistrer);
    dialog.Preparer(mode, code, libelle, externe, surPlace);
    const int result = dialog.exec();
    // Runs after a cancel too, so a caller must look at the result before it uses the values.
    dialog.LireValeurs(code, libelle, externe, surPlace);
    return result;
}

void TfrmDetailModesPaiement::Preparer(int mode, int code, const QString& libelle, int externe,
                                       int surPlace) {
    remplirListe(cbSurPlace, surPlace);
    remplirListe(cbExterne, externe);
    // A code of 0 or less shows as an empty field, which is how a creation starts.
    edCode->setText(code > 0 ? QString::number(code) : QString());
    edLibelle->setText(libelle);
    // A mode that is neither creation nor modification is treated as a view.
    const TFormAcces acces = mode == Creation       ? fmAjout
                             : mode == Modification ? fmModification
                                                    : fmVisualisation;
    SetFormAcces(acces);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + suffixeCaption());
    // Comes after AppliquerFormAcces so that these settings have the last word on the fields.
    switch (mode) {
        case Creation:
            edCode->setReadOnly(false);
            edLibelle->setReadOnly(false);
            break;
        case Modification:
            // The code identifies the stored mode, so a modification cannot change it.
            edCode->setReadOnly(true);
            // The label of a mode that payments already use stays as it is.
            edLibelle->setReadOnly(module().ModeEstUtilise(code));
            break;
        default:
            edCode->setEnabled(false);
            edLibelle->setEnabled(false);
            gbClassement->setEnabled(false);
            break;
    }
    // Called outright because textChanged stays silent when a text is set to what it already was,
    // as with the two empty fields of a creation.
    majOk();
}

void TfrmDetailModesPaiement::remplirListe(QComboBox* combo, int idASelectionner) {
    combo->clear();
    int selection = -1;
    for (const TClassementReglement& c : module().Classements()) {
        combo->addItem(QString::number(c.id) + QStringLiteral(" - ") + c.libelle,
                       QVariant::fromValue(TCRObject{c.id}));
        // The line just added is the last one, hence count() - 1.
        if (c.id == idASelectionner) selection = combo->count() - 1;
    }
    // Qt selects the first line added to an empty combo; setting -1 undoes that, so an identifier
    // missing from the list, such as the 0 of a creation, shows as no choice.
    combo->setCurrentIndex(selection);
    if (selection < 0) combo->setEditText(QString());
}

// Returns 0 for no choice, so no classification may have 0 as its identifier. The text is compared
// as well because editing it can leave the old index in place: with line "3 - Chèque" current and
// the text cut to "3 - Ch", the result is 0.
int TfrmDetailModesPaiement::idLigne(const QComboBox* combo) {
    const int i = combo->currentIndex();
    if (i < 0 || combo->currentText() != combo->itemText(i)) return 0;
    return combo->itemData(i).value<TCRObject>().id;
}

void TfrmDetailModesPaiement::majOk() {
    bool ok = false;
    const int code = edCode->text().toInt(&ok);
    // An empty code fails the conversion, "0" and "00" fail the range, and "07" passes as 7. The
    // classifications are not tested here but in ControlerEcran.
    btOk->setEnabled(ok && code >= 1 && code <= 99 && !edLibelle->text().isEmpty());
}

void TfrmDetailModesPaiement::chercherLigne(QComboBox* combo, const QString& tape) {
    if (tape.isEmpty()) return;
    for (int i = 0; i < combo->count(); ++i) {
        const QString texte = combo->itemText(i);
        if (idPart(texte).compare(tape, Qt::CaseInsensitive) == 0 ||
            texte.compare(tape, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            // Setting the text from code does not emit textEdited, so this does not call the
            // method again.
            combo->lineEdit()->setText(texte);
            combo->lineEdit()->setSelection(static_cast<int>(tape.size()),
                                            static_cast<int>(texte.size() - tape.size()));
            return;
        }
    }
}

void TfrmDetailModesPaiement::quitterListe(QComboBox* combo) {
    if (combo->currentIndex() > 0) return;
    // The comparison respects letter case, unlike that of chercherLigne. Text that is no line's
    // text stays as typed, for ControlerEcran to refuse.
    const int i = combo->findText(combo->currentText(), Qt::MatchExactly);
    if (i >= 0) combo->setCurrentIndex(i);
}

bool TfrmDetailModesPaiement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        RunGuarded([&] {
            if (watched == cbSurPlace || watched == cbSurPlace->lineEdit()) quitterListe(cbSurPlace);
            if (watched == cbExterne || watched == cbExterne->lineEdit()) quitterListe(cbExterne);
        });
    }
    // The event is passed on whether or not a list was adjusted.
    return TfrmCModeleDetail::eventFilter(watched, event);
}

// The first missing item stops the check: its message is shown, it gets the focus, and false keeps
// the dialog open.
bool TfrmDetailModesPaiement::ControlerEcran() {
    if (edLibelle->text().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner le libellé du mode de paiement"), mtWarning,
                      mbOKOnly, AideDetailModePaiement());
        edLibelle->setFocus();
        return false;
    }
    if (idLigne(cbSurPlace) == 0) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner le classement réglement dans la place"),
                      mtWarning, mbOKOnly, AideDetailModePaiement());
        cbSurPlace->setFocus();
        return false;
    }
    if (idLigne(cbExterne) == 0) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner le classement réglement hors la place"),
                      mtWarning, mbOKOnly, AideDetailModePaiement());
        cbExterne->setFocus();
        return false;
    }
    // Without a save function the checks are enough, and the caller stores the values after the
    // dialog closes.
    if (!enregistrer_) return true;
    // The zeros are replaced by LireValeurs, both lists having been found to hold a valid line
    // above.
    int code = 0, externe = 0, surPlace = 0;
    QString libelle;
    LireValeurs(code, libelle, externe, surPlace);
    // A refused update is told in its own words, any other base error with a fixed message; both
    // return to the label with the dialog still open.
    try {
        enregistrer_(code, libelle, externe, surPlace);
    } catch (const EDBMAJImpossible& e) {
        // Another user changed the mode since it was loaded (nothing written): the values typed stay.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        edLibelle->setFocus();
        return false;
    } catch (const db::DbError&) {
        MessageDlgQOR(QStringLiteral("Le mode de paiement a été modifié par un autre utilisateur"), mtWarning,
                      mbOKOnly, 0);
        edLibelle->setFocus();
        return false;
    }
    return true;
}

void TfrmDetailModesPaiement::LireValeurs(int& code, QString& libelle, int& externe, int& surPlace) const {
    code = edCode->text().toInt();
    libelle = edLibelle->text();
    // An identifier of 0 leaves the caller's value alone.
    if (const int id = idLigne(cbExterne)) externe = id;
    if (const int id = idLigne(cbSurPlace)) surPlace = id;
}

}  // namespace qor::ledrin::ledger
