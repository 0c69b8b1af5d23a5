/*
 * Runs the shared code and label dialog, adapted to each element by its Options. Preparer sets the
 * mode and the values; PreparerActivite or DebutFixe may then impose a fixed start on the code, so
 * they have to be called after it. Typing passes through eventFilter, which drops keys, then
 * majCode, which repairs the text, and majOk, which enables OK. fixe_ and apresFixe_ carry the
 * fixed start between these methods. ControlerEcran finally runs the check given in the options.
 */
#include "pilvo/references/ui/reference_dialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::references {

namespace {

bool autorise(QChar c, bool plus) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '-' ||
           u == '_' || (plus && u == '+');
}

const char* const kOrigines[] = {"Etablissement", "Etat", "Collectivités territoriales"};

}  // namespace

TfrmDetailReference::TfrmDetailReference(const Options& options, QWidget* owner)
    : TfrmCModeleDetail(owner), options_(options) {
    setObjectName(QStringLiteral("frmDetailReference"));
    SetHelpContext(options.aide);
    if (options.aideBouton > 0) {
        // Cuts the button's existing connections to this dialog first; otherwise one click would
        // ask for both help contexts.
        disconnect(btAide, &QPushButton::clicked, this, nullptr);
        connect(btAide, &QPushButton::clicked, this, [this, contexte = options.aideBouton] {
            btAide->setFocus();
            ShowHelpContext(contexte);
        });
    }
    resize(460, options.origine ? 260 : 170);
    lbCode = new QLabel(QStringLiteral("Code"), PanelDetail);
    edCode = new QLineEdit(PanelDetail);
    edCode->setObjectName(QStringLiteral("edNumero"));
    edCode->setMaxLength(options.longueurCode);
    edCode->installEventFilter(this);
    lbCode->setBuddy(edCode);
    lbLib = new QLabel(QStringLiteral("Libellé"), PanelDetail);
    edLib = new QLineEdit(PanelDetail);
    edLib->setObjectName(QStringLiteral("edLib"));
    edLib->setMaxLength(options.longueurLibelle);
    lbLib->setBuddy(edLib);
    auto* grid = new QGridLayout(PanelDetail);
    grid->addWidget(lbCode, 0, 0);
    grid->addWidget(edCode, 0, 1, Qt::AlignLeft);
    grid->addWidget(lbLib, 1, 0);
    grid->addWidget(edLib, 1, 1);
    grid->setColumnStretch(1, 1);
    edCode->setMinimumWidth(120);
    if (options.origine) {
        rgOrigine = new QGroupBox(QStringLiteral("Compte rendu financier"), PanelDetail);
        rgOrigine->setObjectName(QStringLiteral("rgOrigine"));
        auto* v = new QVBoxLayout(rgOrigine);
        for (int i = 0; i < 3; ++i) {
            rbOrigine[i] = new QRadioButton(QString::fromUtf8(kOrigines[i]), rgOrigine);
            v->addWidget(rbOrigine[i]);
            connect(rbOrigine[i], &QRadioButton::toggled, this, guarded([this, i](bool on) {
                        // toggled also fires for the button being switched off; only the one
                        // switched on may rewrite the code.
                        if (on) choisirOrigine(i);
                    }));
        }
        grid->addWidget(rgOrigine, 2, 0, 1, 2);
    }
    connect(edCode, &QLineEdit::textEdited, this, guarded([this](const QString& t) { majCode(t); }));
    connect(edCode, &QLineEdit::textChanged, this, guarded([this] { majOk(); }));
    connect(edLib, &QLineEdit::textChanged, this, guarded([this] { majOk(); }));
}

void TfrmDetailReference::Preparer(ModeSaisie mode, const QString& code, const QString& libelle) {
    SetFormAcces(mode == ModeSaisie::Creation ? fmAjout : mode == ModeSaisie::Modification ? fmModification
                                                                                            : fmVisualisation);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + options_.suffixe);
    edCode->setText(code);
    edLib->setText(libelle);
    if (!code.isEmpty()) {
        edCode->setFocus();
        edCode->setCursorPosition(static_cast<int>(edCode->text().size()));
    }
    majOk();
}

// Needs the origin group (Options::origine) and the mode and code set by Preparer. The first
// character gives the origin: "1" is 1, "2" is 2, and anything else, an empty code included, is 0.
void TfrmDetailReference::PreparerActivite(bool subdivision) {
    subdivision_ = subdivision;
    const QString code = edCode->text().trimmed();
    const QChar premier = code.isEmpty() ? QLatin1Char('0') : code.at(0);
    const int origine = premier == QLatin1Char('1') ? 1 : premier == QLatin1Char('2') ? 2 : 0;
    if (FormAcces() == fmAjout && subdivision) {
        setWindowTitle(QStringLiteral("Subdivision d'activité"));
        rgOrigine->setEnabled(false);
    } else if (FormAcces() == fmAjout) {
        rgOrigine->setEnabled(true);
        // A new activity that is not a subdivision cannot be given the State origin.
        rbOrigine[1]->setEnabled(false);
    } else {
        rgOrigine->setEnabled(false);
    }
    if (FormAcces() == fmVisualisation) {
        rbOrigine[origine]->setChecked(true);
        return;
    }
    // For "1ABCDXY" the fixed start is "1ABCD" and "XY" stays editable. A shorter root is padded
    // with blanks to five characters, "1AB" becoming "1AB" and two blanks, so the suffix always
    // starts at the sixth position.
    if (subdivision) {
        // The root's five characters stay; at most four follow.
        fixe_ = QString(QChar(u'0' + origine)) + code.mid(1, 4).leftJustified(4, QLatin1Char(' '));
        apresFixe_ = 4;
        edCode->setMaxLength(9);
        edCode->setText(fixe_ + code.mid(5));
    }
    rbOrigine[origine]->setChecked(true);
    choisirOrigine(origine);
}

// Changes the fixed start without doubling it. With "S" and 5, "AB-12" becomes "SAB12" (the dash
// is dropped), while "S12345" stays as it is because its own "S" is taken off before the new one
// is put in front. Going back to an empty start restores the normal length and leaves the text
// untouched.
void TfrmDetailReference::DebutFixe(const QString& fixe, int apres) {
    QString suite = edCode->text().trimmed();
    if (!fixe_.isEmpty() && suite.startsWith(fixe_)) suite = suite.mid(fixe_.size());
    fixe_ = fixe;
    apresFixe_ = fixe.isEmpty() ? 0 : apres;
    alphanumerique_ = !fixe.isEmpty();
    if (fixe.isEmpty()) {
        edCode->setMaxLength(options_.longueurCode);
        return;
    }
    suite = suite.toUpper();
    if (suite.startsWith(fixe)) suite = suite.mid(fixe.size());
    QString garde;
    for (QChar c : suite)
        if (c.isLetterOrNumber() && c.unicode() < 128) garde += c;
    // The length is set before the text, since QLineEdit cuts a text set by code to its current
    // maximum.
    edCode->setMaxLength(static_cast<int>(fixe.size()) + apres);
    edCode->setText(fixe + garde.left(apres));
    edCode->setCursorPosition(static_cast<int>(edCode->text().size()));
}

void TfrmDetailReference::choisirOrigine(int origine) {
    if (!rgOrigine || FormAcces() == fmVisualisation) return;
    // A subdivision keeps its root's origin, so only the cursor moves. Otherwise the first
    // character is replaced: "0ABC" with origin 2 becomes "2ABC", and an empty code becomes "2".
    // Calling this twice with the same origin gives the same text.
    if (!subdivision_) {
        const QString suite = edCode->text().mid(1);
        fixe_ = QString(QChar(u'0' + origine));
        apresFixe_ = 8;
        edCode->setMaxLength(9);
        edCode->setText(fixe_ + suite);
        if (isVisible()) edCode->setFocus();
    }
    edCode->setCursorPosition(static_cast<int>(edCode->text().size()));
}

int TfrmDetailReference::Origine() const {
    for (int i = 0; i < 3; ++i)
        if (rbOrigine[i] && rbOrigine[i]->isChecked()) return i;
    return 0;
}

// Works on user edits only, as setText does not emit textEdited. With the fixed start "0",
// deleting the zero of "0ABC" leaves "ABC", which is put back as "0ABC"; replacing the whole text
// by "X" gives "0X".
void TfrmDetailReference::majCode(const QString& texte) {
    QString t = options_.majuscules ? texte.toUpper() : texte;
    if (!fixe_.isEmpty() && !t.startsWith(fixe_)) {
        // The fixed start comes back; what was typed after it stays.
        qsizetype commun = 0;
        while (commun < fixe_.size() && commun < t.size() && t.at(commun) == fixe_.at(commun)) ++commun;
        t = fixe_ + t.mid(commun);
    }
    if (apresFixe_ > 0) t = t.left(fixe_.size() + apresFixe_);
    if (t != texte) {
        const int pos = edCode->cursorPosition();
        edCode->setText(t);
        // The cursor is kept between the end of the fixed start and the end of the text.
        edCode->setCursorPosition(std::max(static_cast<int>(fixe_.size()), std::min(pos, static_cast<int>(t.size()))));
    }
}

void TfrmDetailReference::majOk() {
    // The minimum stops a prefilled origin digit from passing as a code: with 3, "0" keeps OK
    // disabled and "0AB" allows it once there is a label.
    btOk->setEnabled(edCode->text().trimmed().size() >= options_.longueurMinCode && !edLib->text().trimmed().isEmpty());
}

bool TfrmDetailReference::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCode && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Keys outside the code's characters are dropped; shortcuts (paste) still reach the edit.
        if (t.size() == 1 && t.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            const QChar c = t.at(0);
            if (!autorise(c, options_.plus)) return true;
            if (alphanumerique_ && !(c.isLetterOrNumber() && c.unicode() < 128)) return true;
        }
    }
    return TfrmCModeleDetail::eventFilter(watched, event);
}

bool TfrmDetailReference::ControlerEcran() {
    if (!options_.controle) return true;
    const std::vector<Refus> refus = options_.controle(Code(), Libelle(), Origine());
    // Each refusal is shown in turn, but the focus goes to the field of the first one, so the
    // order in which the check returns them matters.
    for (const Refus& r : refus) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    if (refus.empty()) return true;
    QLineEdit* champ = refus.front().champ == Refus::Libelle ? edLib : edCode;
    champ->setFocus();
    if (champ == edCode) edCode->setCursorPosition(static_cast<int>(edCode->text().size()));
    return false;
}

}  // namespace qor::pilvo::references
