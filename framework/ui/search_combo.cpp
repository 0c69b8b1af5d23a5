#include "framework/ui/search_combo.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "framework/ui/combo_tools.h"

namespace qor {

namespace {

const char* const kCasse = "qorRechercheCapitales";
const char* const kEffacement = "qorRechercheEffacement";

// Selects `index` and shows `texte` with the caret at `curseur` and `longueur` characters
// highlighted after it. The combo's own signals are not held back: a window follows the selection
// as it is typed.
void Montrer(QComboBox* combo, int index, const QString& texte, int curseur, int longueur) {
    combo->setCurrentIndex(index);
    QLineEdit* e = combo->lineEdit();
    e->setText(texte);
    if (longueur > 0) e->setSelection(curseur + longueur, -longueur);
    else e->setCursorPosition(curseur);
}

// Backspace over a completed tail: the highlight grows by one character to the left before the key
// deletes it. A key reaches the line edit either through the combo (focus on the combo, which hands
// the key to its edit directly) or straight (focus on the edit): the filter watches both.
class RetourArriere : public QObject {
  public:
    explicit RetourArriere(QComboBox* combo) : QObject(combo), combo_(combo) {}

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::KeyPress) return QObject::eventFilter(objet, evenement);
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        QLineEdit* e = combo_->lineEdit();
        if (e && touche->key() == Qt::Key_Backspace && touche->modifiers() == Qt::NoModifier &&
            e->hasSelectedText()) {
            const int debut = e->selectionStart();
            const int longueur = static_cast<int>(e->selectedText().size());
            if (debut > 0 && debut + longueur == e->text().size()) e->setSelection(e->text().size(), -(longueur + 1));
        }
        return QObject::eventFilter(objet, evenement);
    }

  private:
    QComboBox* combo_;
};

}  // namespace

void AppliquerRechercheCombo(QComboBox* combo, const QString& saisi) {
    const QString tape = combo->property(kCasse).toBool() ? saisi.toUpper() : saisi;
    int i = ChercherDansCombo(combo, tape);
    const int courant = combo->currentIndex();
    if (i >= 0 && courant >= 0 && combo->itemText(courant).compare(tape, Qt::CaseInsensitive) == 0) i = courant;
    const QString texte = i >= 0 ? combo->itemText(i) : tape;
    const int curseur = static_cast<int>(tape.size());
    const int longueur = i >= 0 ? static_cast<int>(texte.size() - tape.size()) : 0;
    Montrer(combo, i, texte, curseur, longueur);
    // Once the keystroke is handled, the same selection again.
    QPointer<QComboBox> garde(combo);
    QTimer::singleShot(0, combo, [garde, i, texte, curseur, longueur] {
        if (garde && garde->currentText() == texte) Montrer(garde, i, texte, curseur, longueur);
    });
}

void BrancherEffacementCombo(QComboBox* combo) {
    if (combo->property(kEffacement).toBool()) return;
    combo->setProperty(kEffacement, true);
    auto* filtre = new RetourArriere(combo);
    combo->installEventFilter(filtre);
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(filtre);
}

void BrancherRechercheCombo(QComboBox* combo, CasseRecherche casse) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setProperty(kCasse, casse == CasseRecherche::Capitales);
    BrancherEffacementCombo(combo);
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                     [combo](const QString& tape) { AppliquerRechercheCombo(combo, tape); });
}

qlonglong IdSelectionneCombo(const QComboBox* combo) {
    const int i = combo->currentIndex();
    if (i < 0 || combo->currentText() != combo->itemText(i)) return -1;
    return combo->itemData(i).toLongLong();
}

}  // namespace qor
