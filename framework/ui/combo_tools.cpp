/*
 * Fills combo boxes from a query or from the establishment list, then reads, searches and selects
 * their lines, and sets up edits, date pickers, button bars and menu items. A filled line keeps
 * its row's data in the combo's own item data, and the lookups by code or identifier go through
 * LigneCombo to read it back. The routines hold no state of their own: everything lives in the
 * widgets passed in, and filling from a query moves that query's cursor.
 */
#include "framework/ui/combo_tools.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenuBar>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/ui/date_edit.h"
#include "framework/ui/limited_line_edit.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "platform/db/dataset.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

// Two distinct roles keep the two kinds of line apart: LigneCombo finds nothing on an
// establishment line, and IdEtablissementCombo gives an empty string on a query line.
constexpr int kLigneRole = Qt::UserRole + 1;
constexpr int kEtablissementRole = Qt::UserRole + 2;

// Leading spaces stay, unlike with trimmed(): "  12  " becomes "  12". Codes are stored in this
// form, so an exact comparison must use it too.
QString rightTrimmed(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

}  // namespace

void ViderCombo(QComboBox* combo) {
    combo->clear();
}

bool RemplirCombo(db::Dataset& query, QComboBox* combo, ModeAffichageCombo mode, int colonneId,
                  int colonneCode, int colonneLibelle, int idASelectionner) {
    ViderCombo(combo);
    // The combo has already been cleared here, so an empty query leaves no stale lines behind.
    if (query.IsEmpty()) return false;
    int i = 0;
    int choisie = -1;
    for (query.First(); !query.Eof(); query.Next(), ++i) {
        TLigneCombo ligne;
        ligne.SetID(query.Fields(colonneId).AsInteger());
        if (colonneCode >= 0) ligne.SetCode(rightTrimmed(query.Fields(colonneCode).AsString()));
        if (colonneLibelle >= 0) ligne.SetLibelle(rightTrimmed(query.Fields(colonneLibelle).AsString()));
        // Code "12" and label "Nord   " show as "12 - Nord" in the combined mode; a column given a
        // negative index leaves its part at the default of TLigneCombo.
        const QString text = mode == mcCode      ? ligne.Code()
                             : mode == mcLibelle ? ligne.Libelle()
                                                 : ligne.Code() + QStringLiteral(" - ") + ligne.Libelle();
        combo->addItem(text);
        // The row counter doubles as the item index, which holds because the combo starts empty
        // and each row appends exactly one item.
        combo->setItemData(i, QVariant::fromValue(ligne), kLigneRole);
        // Zero is an identifier like another; only a negative value asks for no selection. With
        // duplicates the last matching row stays selected.
        if (idASelectionner >= 0 && ligne.ID() == idASelectionner) {
            combo->setCurrentIndex(i);
            choisie = i;
        }
    }
    // Only the line asked for is selected: the combo's own choice of its first line goes.
    if (choisie < 0) combo->setCurrentIndex(-1);
    query.First();
    return true;
}

std::optional<TLigneCombo> LigneCombo(const QComboBox* combo, int index) {
    if (index < 0 || index >= combo->count()) return std::nullopt;
    const QVariant data = combo->itemData(index, kLigneRole);
    // A line added without this data yields an invalid variant, which must not pass for a
    // default-built line.
    if (!data.canConvert<TLigneCombo>() || !data.isValid()) return std::nullopt;
    return data.value<TLigneCombo>();
}

int ChercherDansCombo(const QComboBox* combo, const QString& text) {
    if (text.isEmpty()) return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

// The check is by prefix, not equality: "41" is accepted when an item starts with "411". The
// trimmed text is written back to the edit even when it is accepted.
bool ControleCompteCombo(QComboBox* combo) {
    const QString text = combo->currentText().trimmed();
    combo->setEditText(text);
    if (text.isEmpty() || ChercherDansCombo(combo, text) >= 0) return true;
    MessageDlgQOR(QStringLiteral("Le compte est incorrect ..."), mtInformation, mbOKOnly, 0);
    // Clearing the selection also empties the edit of an editable combo, so the typed text has to
    // be put back afterwards.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    if (QLineEdit* edit = combo->lineEdit()) edit->setCursorPosition(static_cast<int>(text.length()));
    return false;
}

// When no line has this code the current selection is left as it was, and the caller is not told.
void SelectionnerCodeCombo(QComboBox* combo, const QString& code) {
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (const auto ligne = LigneCombo(combo, i); ligne && ligne->Code() == code) found = i;
    if (found >= 0) combo->setCurrentIndex(found);
}

bool SelectionnerIdCombo(QComboBox* combo, int id) {
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (const auto ligne = LigneCombo(combo, i); ligne && ligne->ID() == id) found = i;
    if (found < 0) return false;
    combo->setCurrentIndex(found);
    return true;
}

void RemplirComboEtablissements(QComboBox* combo, const TEtablissements& etablissements) {
    combo->clear();
    const QStringList lines = etablissements.LignesCombo();
    for (int i = 0; i < lines.size(); ++i) {
        combo->addItem(lines.at(i));
        // Text and identifier are paired by position, so LignesCombo must give its lines in the
        // same order as Items.
        combo->setItemData(i, etablissements.Items(i).ETABLISSEMENT_ID, kEtablissementRole);
    }
}

QString IdEtablissementCombo(const QComboBox* combo, int index) {
    if (index < 0 || index >= combo->count()) return QString();
    return combo->itemData(index, kEtablissementRole).toString();
}

void AjusterLongueurSaisie(QWidget* control, const db::Dataset& query, const QString& fieldName) {
    for (const db::ColumnInfo& column : query.Columns()) {
        if (column.name.compare(fieldName, Qt::CaseInsensitive) != 0) continue;
        // A column with no positive size sets no limit, and the control keeps the one it had.
        if (column.size <= 0) return;
        // The suite's edits limit the typing only: a longer text the program shows (an amount grouped
        // by thousands) is never cut.
        const auto limiter = [&](QLineEdit* edit) {
            if (auto* limitee = qobject_cast<LimitedLineEdit*>(edit))
                limitee->SetMaxLength(column.size);
            else
                edit->setMaxLength(column.size);
        };
        // A combo that is not editable has no line edit and is left alone, as is any other kind of
        // widget.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            limiter(edit);
        else if (auto* combo = qobject_cast<QComboBox*>(control);
                 combo != nullptr && combo->lineEdit() != nullptr)
            limiter(combo->lineEdit());
        return;
    }
}

void FormaterDateTimePickers(QWidget* owner) {
    const QString format = toQtDateFormat(FormatDateCourt);
    // The search covers nested children too, and a TDateEdit gets the format through its own
    // setter rather than Qt's.
    for (QDateEdit* picker : owner->findChildren<QDateEdit*>()) {
        if (auto* saisissable = qobject_cast<TDateEdit*>(picker)) saisissable->SetFormatAffiche(format);
        else picker->setDisplayFormat(format);
    }
}

void OrdonnerBoutons(QWidget* bar) {
    const QList<QWidget*> children = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<BoutonBarre> controls;
    controls.reserve(static_cast<std::size_t>(children.size()));
    // isHidden() rather than isVisible(): buttons of a bar not yet shown still count, and only
    // those explicitly hidden are skipped. A child without a "Tag" counts as 0.
    for (QWidget* w : children)
        controls.push_back(
            {w->property("Tag").toInt(), !w->isHidden(), w->property("flat").toBool(), w->width()});
    // Positions come back in the order of the children, not of their tags; a child given none
    // stays where it is, and only the horizontal place changes.
    const auto positions = PositionnerBoutons(controls);
    for (qsizetype i = 0; i < children.size(); ++i)
        if (const auto& x = positions[static_cast<std::size_t>(i)]) children[i]->move(*x, children[i]->y());
}

// The context is stored as a dynamic property on the items present now; one added to the bar later
// does not receive it.
void InitAideMenus(QWidget* form) {
    for (QMenuBar* bar : form->findChildren<QMenuBar*>())
        for (QAction* item : bar->actions()) item->setProperty("helpContext", 5);
}

}  // namespace qor
