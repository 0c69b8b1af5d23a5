/*
 * Runs an editable combo box that judges each key before the line edit sees it, and the row that
 * lays it out beside a caption, a separator and an amount. keyPressEvent works out the text a key
 * would leave, and lets the key through when a line still begins with that text or when the typing
 * rule accepts it. The edit then fires textEdited, and texteEdite selects the matching line,
 * completes the text and emits Change. changing_ is raised while the code itself moves the
 * selection, so that such moves are not reported as the user's.
 */
#include "pilvo/budget/ui/code_combo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace qor::pilvo::budget {

TComboImputation::TComboImputation(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // the combo completes by itself, with the program's folding
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { texteEdite(); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (!changing_) emit Change();
    });
}

int TComboImputation::ChercherPrefixe(const QString& texte) const {
    if (texte.isEmpty()) return count() > 0 ? 0 : -1;
    const QString cherche = PlierCode(texte);
    for (int i = 0; i < count(); ++i)
        if (PlierCode(itemText(i)).startsWith(cherche)) return i;
    return -1;
}

int TComboImputation::ChercherCode(const QString& code) const {
    // The " -" suffix stops a code from matching a longer one: "ETU" finds "ETU - ..." but not
    // "ETUDE - ...".
    const QString cherche = PlierCode(code) + QStringLiteral(" -");
    for (int i = 0; i < count(); ++i)
        if (PlierCode(itemText(i)).startsWith(cherche)) return i;
    return -1;
}

void TComboImputation::Positionner(int index) {
    changing_ = true;
    setCurrentIndex(index);
    if (index < 0) lineEdit()->clear();
    changing_ = false;
}

// Predicts the text on a copy. With "ETUDE" and the caret at 2, avant gives "EUDE" and its
// opposite "ETDE"; a selection is removed whole in either direction.
QString TComboImputation::texteApresSuppression(bool avant) const {
    const QLineEdit* e = lineEdit();
    QString t = e->text();
    if (e->hasSelectedText()) return t.remove(e->selectionStart(), e->selectedText().size());
    const int caret = e->cursorPosition();
    if (avant) return caret > 0 ? t.remove(caret - 1, 1) : t;
    return caret < t.size() ? t.remove(caret, 1) : t;
}

void TComboImputation::keyPressEvent(QKeyEvent* event) {
    QLineEdit* e = lineEdit();
    if (event->key() == Qt::Key_Delete) {
        const QString futur = texteApresSuppression(false);
        if (futur.isEmpty()) {
            Positionner(-1);
            emit Change();
        } else if (regle.maxLen > 0) {
            // With a maxLen, the remaining text selects a line only if it is a whole code;
            // otherwise it stays as typed text. setText must follow Positionner(-1), which clears
            // the edit. Neither fires textEdited, hence the explicit Change.
            const int i = ChercherCode(futur);
            if (i >= 0) {
                Positionner(i);
            } else {
                Positionner(-1);
                e->setText(futur);
            }
            emit Change();
        } else if (ChercherPrefixe(futur) >= 0) {
            QComboBox::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    }
    const bool retour = event->key() == Qt::Key_Backspace;
    const QString texte = event->text();
    const bool caractere = !retour && texte.size() == 1 && texte.at(0).isPrint();
    if (!retour && !caractere) {
        QComboBox::keyPressEvent(event);
        return;
    }
    QString futur;
    if (retour) {
        futur = texteApresSuppression(true);
    } else {
        const QString t = e->text();
        const int debut = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        // A selection is replaced by the key: with "ETUDE - Études" selected from 2 to its end at
        // 14, typing "U" gives "ETU".
        const int fin = e->hasSelectedText() ? debut + static_cast<int>(e->selectedText().size()) : debut;
        futur = t.left(debut) + texte + t.mid(fin);
    }
    if (ChercherPrefixe(futur) >= 0) {
        QComboBox::keyPressEvent(event);
        return;
    }
    const QChar garde = FiltrerCaractere(retour ? QChar(0x08) : texte.at(0), futur, false, regle);
    if (garde.isNull()) {
        event->accept();
        return;
    }
    // For Backspace any non-null answer means yes. Testing retour first also avoids reading texte,
    // which may be empty for that key.
    if (retour || garde == texte.at(0)) {
        QComboBox::keyPressEvent(event);
        return;
    }
    QKeyEvent remplace(QEvent::KeyPress, 0, event->modifiers(), QString(garde));
    QComboBox::keyPressEvent(&remplace);
}

void TComboImputation::texteEdite() {
    if (changing_) return;
    changing_ = true;
    QLineEdit* e = lineEdit();
    const QString tape = e->text();
    const int caret = e->cursorPosition();
    const int i = tape.isEmpty() ? -1 : ChercherPrefixe(tape);
    if (i < 0) {
        setCurrentIndex(-1);
        // Selecting -1 loses the typed text, so the text and caret saved above are put back.
        e->setText(tape);
        e->setCursorPosition(caret);
    } else {
        const QString complet = itemText(i);
        setCurrentIndex(i);
        e->setText(complet);
        // Only the completed tail is selected, so the next key replaces it: "etu" becomes "ÉTUDE -
        // Études" with the last 11 characters selected.
        e->setSelection(static_cast<int>(tape.size()), static_cast<int>(complet.size() - tape.size()));
    }
    changing_ = false;
    emit Change();
}

void TComboImputation::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening a popup or switching windows does not count as leaving the combo.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    emit Sortie();
}

// ---- the row ----

TPanelComboDispo::TPanelComboDispo(const QString& libelle, int tag, QWidget* parent)
    : QFrame(parent), tag_(tag) {
    setFrameShape(QFrame::NoFrame);
    libelle_ = new QLabel(libelle, this);
    combo_ = new TComboImputation(this);
    combo_->setFixedHeight(21);
    separateur_ = new QFrame(this);
    separateur_->setFrameShape(QFrame::VLine);
    separateur_->setFrameShadow(QFrame::Sunken);
    montant_ = new QLabel(this);
    montant_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placer();
}

void TPanelComboDispo::SetShowDispo(bool show) {
    showDispo_ = show;
    separateur_->setFrameShape(show ? QFrame::VLine : QFrame::HLine);
    if (!show) montant_->clear();
    montant_->setVisible(show);
    placer();
}

void TPanelComboDispo::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placer();
}

int TPanelComboDispo::DebutCombo() const {
    // At 55 px, or after the widest caption of the rows when the font needs more room.
    int libelle = 0;
    // Measures all four captions, not just this row's, so rows sharing a font align. A widest
    // caption of 30 px gives 55, one of 60 px gives 75.
    for (const char* texte : {"Service", "Domaine", "Activité", "Compte"})
        libelle = std::max(libelle, fontMetrics().horizontalAdvance(QString::fromUtf8(texte)));
    return std::max(55, 5 + libelle + 10);
}

void TPanelComboDispo::placer() {
    const int w = width(), h = height();
    libelle_->adjustSize();
    libelle_->move(5, (h - libelle_->height()) / 2);
    const int x = DebutCombo();
    // At w = 500 and x = 55 the combo is 283 px wide and ends at 338, the separator stands at 342
    // and the amount starts at 345.
    const int largeur = std::max(40, w - 162 - x);
    combo_->setGeometry(x, (h - 21) / 2, largeur, 21);
    if (showDispo_)
        separateur_->setGeometry(x + largeur + 4, 2, 2, std::max(2, h - 4));
    else
        separateur_->setGeometry(0, 0, w, 2);
    montant_->setGeometry(w - 155, (h - 21) / 2, 105, 21);
}

}  // namespace qor::pilvo::budget
