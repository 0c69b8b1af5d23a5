/*
 * Fills two kinds of combo box and keeps their selection in step with the typed text. Typing and a
 * choice in the list both lead to textChangedByUser, which positions the selection through
 * positionOnText, then emits OnChange. A TCComboBox also attaches to its items the lines of a
 * dataset or parameter list, so that the identifier can be read back. A change in a master combo
 * empties its dependents, and a dependent re-runs its query when it drops down. Datasets are held
 * by plain pointer and not deleted here, so they must outlive their use.
 */
#include "framework/ui/typed_combo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace qor {

namespace {

QString trimRight(QString s) {
    auto n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 32) --n;
    s.truncate(n);
    return s;
}

void showPlainMessage(const QString& text) {
    MessageDlgQOR(text, mtCustom, mbOKOnly, 0);
}

int findPrefix(const QComboBox& combo, const QString& text, bool ignoreCase) {
    // Every string begins with the empty one, so without this test an empty text would match item
    // 0.
    if (text.isEmpty()) return -1;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i).startsWith(text, cs)) return i;
    return -1;
}

// Shared by both combos on every change of the text by the user: select the first item that begins
// with the text (completing it when `autoComplete`, else only when the text is the whole item), or
// deselect and keep the typed text when none does. An item already selected whose text is exactly the
// typed one stays selected, even when an earlier item begins with the same text.
void positionOnText(QComboBox& combo, bool ignoreCase, bool autoComplete) {
    QLineEdit* edit = combo.lineEdit();
    const QString typed = combo.currentText();
    // The common case is the suite's search combo; a case-sensitive or completion-less combo keeps
    // its own rule below.
    if (ignoreCase && autoComplete && edit) {
        AppliquerRechercheCombo(&combo, typed);
        return;
    }
    const int caret = edit ? edit->cursorPosition() : 0;
    const int selected = combo.currentIndex();
    int match = findPrefix(combo, typed, ignoreCase);
    if (match >= 0 && selected >= 0 && combo.itemText(selected) == typed) match = selected;
    if (match < 0) {
        // Index -1 also empties the edit, hence the typed text and the caret are put back just
        // below.
        combo.setCurrentIndex(-1);
        if (edit) {
            edit->setText(typed);
            edit->setCursorPosition(caret);
        }
        return;
    }
    const QString full = combo.itemText(match);
    // Without completion, "Par" against "Paris" (3 characters against 5) leaves the selection as
    // it was; only a text as long as the item goes on to select it.
    if (!autoComplete && !(edit && typed.size() == full.size())) return;
    combo.setCurrentIndex(match);
    if (edit) {
        edit->setText(full);
        // The completed part is selected so that the next key replaces it: "Par" completed to
        // "Paris" selects 2 characters from position 3.
        edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    }
}

// Leaving with IgnoreCase: the item equal to the text without regard to case, or none.
void selectEqualItem(QComboBox& combo) {
    const QString text = combo.currentText();
    int found = -1;
    for (int i = 0; i < combo.count() && found < 0; ++i)
        if (QString::compare(combo.itemText(i), text, Qt::CaseInsensitive) == 0) found = i;
    // A match rewrites the edit with the item's own spelling. Without one, -1 empties the edit, so
    // a text equal to no item is dropped on leaving.
    combo.setCurrentIndex(found);
}

// Opening a popup, such as the combo's own list, or switching windows moves the focus without the
// user leaving the field.
bool leavesForReal(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

// Order matters: setEditable creates or deletes the line edit, and setCompleter needs one.
// NoInsert stops Enter from adding the typed text as an item that would carry no line.
void setUpEditable(QComboBox& combo, bool editable) {
    combo.setEditable(editable);
    combo.setInsertPolicy(QComboBox::NoInsert);
    if (editable) {
        combo.setCompleter(nullptr);  // the combos complete by themselves
        BrancherEffacementCombo(&combo);
    }
}

// An empty or unknown name falls back to the field at position `fallback`; null when the dataset
// has no field there.
db::Field* fieldOr(db::Dataset& ds, const QString& name, int fallback) {
    if (!name.isEmpty())
        if (db::Field* f = ds.FindField(name)) return f;
    return fallback < ds.FieldCount() ? &ds.Fields(fallback) : nullptr;
}

QString textOf(const db::Field* f) {
    return f ? trimRight(f->AsString()) : QString();
}

}  // namespace

// ------------------------------------------------------------------------------------------ parameters

int TParametres::IndexOf(const QString& key) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first == key) return static_cast<int>(i);
    return -1;
}

TParametres& TCutils::Parametres() {
    static TParametres list;
    return list;
}

// Neither opens nor closes `query`, and leaves it at its end. Rows with the same PAR_VALEUR are
// all kept.
TParametres& TCutils::ChargerParametres(db::Dataset& query) {
    TParametres& list = Parametres();
    list.Clear();
    query.First();
    while (!query.Eof()) {
        TParametre p;
        p.PAR_ID = query.FieldByName(QStringLiteral("PAR_ID")).AsInteger();
        p.PAR_CODE = trimRight(query.FieldByName(QStringLiteral("PAR_CODE")).AsString());
        p.PAR_TYPE = trimRight(query.FieldByName(QStringLiteral("PAR_TYPE")).AsString());
        p.PAR_VALEUR = trimRight(query.FieldByName(QStringLiteral("PAR_VALEUR")).AsString());
        list.Add(p.PAR_VALEUR, p);
        query.Next();
    }
    return list;
}

void TCutils::AllerDernier(db::Dataset* dataset) {
    if (dataset && dataset->Active()) dataset->Last();
}

// ------------------------------------------------------------------------------------------ TCComboBox

TCComboBox::TCComboBox(QWidget* parent) : QComboBox(parent) {
    SetStyle(csDropDown);
    connect(this, &QComboBox::activated, this, &TCComboBox::textChangedByUser);
    SetCss(tpEnabled);
}

TCComboBox::~TCComboBox() {
    // A copy, because SetParent(nullptr) on a dependent erases it from dependents_ during the
    // loop.
    const auto dependents = dependents_;
    for (const auto& d : dependents)
        if (d) d->SetParent(nullptr);
    if (parent_) SetParent(nullptr);
}

void TCComboBox::SetStyle(TComboBoxStyle style) {
    setUpEditable(*this, style == csDropDown);
    if (QLineEdit* edit = lineEdit()) {
        // Leaving csDropDown destroys the line edit, so a new one needs its connections made
        // again; UniqueConnection avoids doubles when the edit is still the same.
        connect(edit, &QLineEdit::textEdited, this, &TCComboBox::typedByUser, Qt::UniqueConnection);
        connect(edit, &QLineEdit::textChanged, this, &TCComboBox::rememberText, Qt::UniqueConnection);
    }
}

void TCComboBox::SetCss(TProperty css) {
    css_ = css;
    setEnabled(css != tpDisabled);
    ApplyCssColour(*this, css == tpReadOnly);
    if (QLineEdit* edit = lineEdit()) ApplyCssColour(*edit, css == tpReadOnly);
    setVisible(true);
}

void TCComboBox::SetParent(TCComboBox* master) {
    // Leaves the former master's list first, so assigning the same master again doesn't list the
    // combo twice.
    if (parent_) {
        auto& list = parent_->dependents_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = master;
    if (master && master != this) master->dependents_.push_back(this);
    SetCss(tpDisabled);
}

int TCComboBox::AjouterItem(const QString& text, const std::optional<TLigneComboTexte>& line) {
    int index = count();
    if (sorted_) {
        // Goes past equal texts too, which keeps them in order of insertion: "bas" added to "Ami",
        // "Bas" goes to index 2.
        index = 0;
        while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0) ++index;
    }
    const int before = currentIndex();
    // Taken before the insertion, since the automatic selection of a first item would overwrite
    // what the user has typed.
    const QString typed = currentText();
    insertItem(index, text, line ? QVariant::fromValue(*line) : QVariant());
    if (before == -1 && currentIndex() != -1) {  // an empty combo selects its first item by itself
        QSignalBlocker block(this);
        setCurrentIndex(-1);
        if (isEditable()) setEditText(typed);
    }
    return index;
}

std::optional<TLigneComboTexte> TCComboBox::Ligne(int index) const {
    const QVariant v = itemData(index);
    if (!v.isValid() || v.metaType() != QMetaType::fromType<TLigneComboTexte>()) return std::nullopt;
    return v.value<TLigneComboTexte>();
}

QString TCComboBox::GetSelectedID() const {
    const auto line = Ligne(currentIndex());
    return line ? line->ID : QString();
}

QString TCComboBox::GetSelectedLibelle() const {
    const auto line = Ligne(currentIndex());
    return line ? line->Libelle : QString();
}

QString TCComboBox::GetSelectedNumero() const {
    const auto line = Ligne(currentIndex());
    return line ? line->Numero : QString();
}

int TCComboBox::ChercherItem(const QString& text) const {
    return findPrefix(*this, text, ignoreCase_);
}

// The dataset must be open and on the first row wanted. Signals are blocked during the filling, so
// listeners see no passing selection.
void TCComboBox::Remplir() {
    {
        QSignalBlocker block(this);
        clear();
    }
    if (!listSource_) {
        RafraichirDependants();
        return;
    }
    SetCss(tpEnabled);
    db::Dataset& ds = *listSource_;
    int selected = -1;
    {
        QSignalBlocker block(this);
        while (!ds.Eof()) {
            TLigneComboTexte line;
            const db::Field* id = fieldOr(ds, listID_, 0);
            try {
                line.ID = id && id->DataType() == db::FieldType::Integer ? QString::number(id->AsLargeInt())
                                                                         : textOf(id);
            } catch (const std::exception&) {
                break;  // an identifier that does not read as an integer ends the filling
            }
            line.Numero = textOf(fieldOr(ds, listNumero_, 0));
            line.Libelle = textOf(fieldOr(ds, listField_, 1));
            const QString text =
                listNumero_.isEmpty() ? line.Libelle : line.Numero + QStringLiteral(" - ") + line.Libelle;
            const int index = AjouterItem(text, line);
            // The index to select must follow sorted insertions: with the selection at 2, a new
            // item at 1 or 2 pushes it to 3. If several rows have the identifier, the last one
            // wins.
            if (!idSelected_.isEmpty() && idSelected_ == line.ID)
                selected = index;
            else if (selected >= 0 && index <= selected)
                ++selected;  // inserted before the selection by the sorting
            ds.Next();
        }
        setCurrentIndex(selected);
    }
    ds.First();
    RafraichirDependants();
}

void TCComboBox::RemplirParametres(const TParametres& parametres) {
    QSignalBlocker block(this);
    clear();
    int selected = -1;
    for (int i = 0; i < parametres.Count(); ++i) {
        const TParametre& p = parametres.Objects(i);
        const int index = AjouterItem(p.PAR_VALEUR, TLigneComboTexte{p.PAR_CODE, QString(), p.PAR_VALEUR});
        if (!idSelected_.isEmpty() && idSelected_ == p.PAR_CODE)
            selected = index;
        else if (selected >= 0 && index <= selected)
            ++selected;
    }
    setCurrentIndex(selected);
}

void TCComboBox::SetListSource(db::Dataset* dataset) {
    listSource_ = dataset;
    auto* query = dynamic_cast<db::Query*>(dataset);
    if (!query || !query->GetConnection()) return;
    bool openedHere = false;
    try {
        if (!query->Active()) {
            if (!query->Prepared()) query->Prepare();
            query->Open();
            openedHere = true;
        }
        Remplir();
        if (openedHere) query->Close();
    } catch (const std::exception& e) {
        showPlainMessage(QString::fromUtf8(e.what()));
    }
}

void TCComboBox::RafraichirDependants() {
    // The text counts, not the selection: a typed text that matches no item enables the dependents
    // as well.
    const bool masterHasText = !currentText().isEmpty();
    const auto dependents = dependents_;
    for (const auto& d : dependents) {
        if (!d) continue;
        {
            QSignalBlocker block(d.data());
            // Only one level is handled: the dependents of `d` are not touched here.
            d->clear();
        }
        d->SetCss(masterHasText ? tpEnabled : tpDisabled);
    }
}

// Refills a dependent combo for the master's present line. The query is closed before its
// parameter changes, and closed again after the filling.
void TCComboBox::reloadFromMaster() {
    auto* query = dynamic_cast<db::Query*>(listSource_);
    if (!parent_ || !query || !query->GetConnection()) return;
    const int remembered = currentIndex();
    try {
        query->Close();
        db::Param* param = query->FindParam(parent_->objectName());
        const int masterIndex = parent_->currentIndex();
        if (param && masterIndex >= 0) {
            const auto line = parent_->Ligne(masterIndex);
            // The value the parameter already holds decides its type. For an integer, "12" gives
            // 12, while "A7" shows the message and gives -1, as does an item without a line. With
            // no item selected in the master, the parameter keeps its value.
            if (param->GetValue().get<std::int64_t>()) {
                int id = -1;
                if (line) {
                    bool ok = false;
                    id = line->ID.toInt(&ok);
                    if (!ok) {
                        showPlainMessage(
                            QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(line->ID));
                        id = -1;
                    }
                }
                param->SetAsInteger(id);
            } else {
                param->SetAsString(line ? line->ID : parent_->currentText());
            }
        }
        query->Open();
        Remplir();
        query->Close();
    } catch (const std::exception& e) {
        showPlainMessage(QString::fromUtf8(e.what()));
    }
    // The former position is selected again in the new list, in place of what Remplir selected.
    if (remembered != -1) {
        QSignalBlocker block(this);
        setCurrentIndex(remembered);
    }
    // Outside the blocker, so that OnChange goes out and the dependents are refreshed, even after
    // a failed reload.
    textChangedByUser();
}

void TCComboBox::showPopup() {
    reloadFromMaster();
    QComboBox::showPopup();
}

// The limit holds the typing back only (an item's text may be longer): a text the user made longer
// than the limit goes back to what it was.
void TCComboBox::typedByUser() {
    QLineEdit* edit = lineEdit();
    const QString typed = edit->text();
    // The previous length counts too, so that a long item can still be shortened: with a limit of
    // 5, going from 12 characters to 11 passes, while "Paris" to "Parisx" is undone and the caret
    // goes from 6 to 5.
    if (maxLength_ > 0 && typed.size() > maxLength_ && typed.size() > lastText_.size()) {
        const int caret = edit->cursorPosition() - static_cast<int>(typed.size() - lastText_.size());
        const QString previous = lastText_;
        edit->setText(previous);
        edit->setCursorPosition(std::max(0, caret));
        return;
    }
    textChangedByUser();
}

void TCComboBox::rememberText() {
    // textEdited comes before textChanged, so typedByUser still finds the former text here. The
    // edit is read directly because, after an undone key, the pending signal carries the refused
    // text.
    lastText_ = lineEdit()->text();
}

void TCComboBox::textChangedByUser() {
    // positionOnText changes the text and the index itself; the flag stops those changes from
    // coming back in.
    if (changing_) return;
    changing_ = true;
    positionOnText(*this, ignoreCase_, autoSelectItem_);
    changing_ = false;
    // Dependents come before the signal, so OnChange handlers find them already emptied.
    RafraichirDependants();
    emit OnChange();
}

void TCComboBox::keyPressEvent(QKeyEvent* event) {
    // With a typed text but no selection, Down starts from the first item beginning with that
    // text, not from the top. Alt+Down, which opens the list, is left alone.
    if (event->key() == Qt::Key_Down && !(event->modifiers() & Qt::AltModifier) && currentIndex() == -1) {
        const int match = ChercherItem(currentText());
        if (match >= 0) setCurrentIndex(match);
    }
    QComboBox::keyPressEvent(event);
}

void TCComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Entering an empty combo drops it down, which loads a dependent one from its master. Focus
    // returning from the popup doesn't reopen it.
    if (leavesForReal(event) && count() == 0) showPopup();
}

void TCComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (!leavesForReal(event) || !ignoreCase_) return;
    // setCurrentIndex doesn't emit `activated`, so this last adjustment reaches handlers through
    // OnExit, not OnChange.
    selectEqualItem(*this);
    emit OnExit();
}

// ---------------------------------------------------------------------------------- TComboPositionAuto

TComboPositionAuto::TComboPositionAuto(QWidget* parent) : QComboBox(parent) {
    SetStyle(csDropDown);
    connect(this, &QComboBox::activated, this, &TComboPositionAuto::textChangedByUser);
}

void TComboPositionAuto::SetStyle(TComboBoxStyle style) {
    setUpEditable(*this, style == csDropDown);
    if (QLineEdit* edit = lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &TComboPositionAuto::textChangedByUser,
                Qt::UniqueConnection);
}

int TComboPositionAuto::ChercherElement(const QString& text) const {
    return findPrefix(*this, text, ignoreCase_);
}

int TComboPositionAuto::ChercherCode(const QString& code) const {
    // The " -" closes the code: "12" finds "12 - Paris" but not "123 - Lyon".
    const QString prefix = code + QStringLiteral(" -");
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

void TComboPositionAuto::textChangedByUser() {
    // Same guard as in TCComboBox, but completion is always on and there are no dependents to
    // refresh.
    if (changing_) return;
    changing_ = true;
    positionOnText(*this, ignoreCase_, true);
    changing_ = false;
    emit OnChange();
}

void TComboPositionAuto::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && !(event->modifiers() & Qt::AltModifier) && currentIndex() == -1) {
        const int match = ChercherElement(currentText());
        if (match >= 0) setCurrentIndex(match);
    }
    QComboBox::keyPressEvent(event);
}

void TComboPositionAuto::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (!leavesForReal(event) || !ignoreCase_) return;
    selectEqualItem(*this);
    emit OnExit();
}

}  // namespace qor
