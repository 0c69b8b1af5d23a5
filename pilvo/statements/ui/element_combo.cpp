/*
 * Keeps the typed text and the chosen line in step. Each edit by the user goes through completer,
 * which writes a matching line back into the field, and leaving the field goes through
 * focusOutEvent. ElementChoisi then judges the choice from both the index and the text, and owners
 * listen to choixChange.
 */
#include "pilvo/statements/ui/element_combo.h"

#include <QLineEdit>

namespace qor::pilvo::statements {

TComboElements::TComboElements(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt gives an editable combo its own completer, which would compete with the completion done
    // here.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboElements::completer);
    connect(this, &QComboBox::currentIndexChanged, this, &TComboElements::choixChange);
    connect(this, &QComboBox::editTextChanged, this, &TComboElements::choixChange);
}

void TComboElements::Remplir(const std::vector<ElementEtat>& elements) {
    const QSignalBlocker bloque(this);
    clear();
    for (const ElementEtat& e : elements) addItem(e.Texte(), e.id);
    // Qt makes the first line current when lines are added to an empty combo, so the choice is
    // undone.
    setCurrentIndex(-1);
    setEditText(QString());
    emit choixChange();
}

void TComboElements::Vider() {
    const QSignalBlocker bloque(this);
    clear();
    emit choixChange();
}

int TComboElements::ElementChoisi() const {
    const int i = currentIndex();
    // Editing the text leaves the current index where it was, so the index alone would still
    // report the former line.
    if (i < 0 || currentText() != itemText(i)) return -1;
    return itemData(i).toInt();
}

void TComboElements::completer(const QString& tape) {
    if (tape.isEmpty()) return;
    int trouve = -1;
    for (int i = 0; i < count() && trouve < 0; ++i) {
        const QString texte = itemText(i);
        const QString code = texte.section(QLatin1Char('-'), 0, 0).trimmed();
        if (code.compare(tape, Qt::CaseInsensitive) == 0 || texte == tape) trouve = i;
    }
    if (trouve < 0) {
        emit choixChange();
        return;
    }
    {
        const QSignalBlocker bloque(this);
        setCurrentIndex(trouve);
        setEditText(itemText(trouve));
    }
    const int longueur = static_cast<int>(tape.size());
    // For "ve" completed to "VE - Vie de l'élève", the selection starts at position 2, and the
    // next key replaces it.
    lineEdit()->setSelection(longueur, static_cast<int>(itemText(trouve).size()) - longueur);
    emit choixChange();
}

void TComboElements::focusOutEvent(QFocusEvent* e) {
    const int i = findText(currentText(), Qt::MatchExactly);
    if (i >= 0 && i != currentIndex()) setCurrentIndex(i);
    QComboBox::focusOutEvent(e);
}

}  // namespace qor::pilvo::statements
