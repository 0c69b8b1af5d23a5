#pragma once
// Routines over the suite's widgets: combo boxes filled from a query (each line carrying its row's
// identifier, code and label), the search of a combo's items by the start of their text, the
// establishments combo, the maximum lengths of edits, date pickers, tool-bar layout and the help
// context of the main menu.
#include <QMetaType>
#include <QString>
#include <optional>

#include "framework/items.h"

class QComboBox;
class QWidget;

namespace qor::db {
class Dataset;
}

Q_DECLARE_METATYPE(qor::TLigneCombo)

namespace qor {

class TEtablissements;

// What a line filled by RemplirCombo shows.
enum ModeAffichageCombo : int { mcCode = 0, mcLibelle = 1, mcCodeLibelle = 2 };

// Clears the combo and adds one line per row of the query (from its first row): the identifier
// column's integer, the code and label columns (right-trimmed) when their index is 0 or more. The line
// whose identifier equals `idASelectionner` (when 0 or more) is selected. The query is put back on its
// first row. False when the query has no row.
bool RemplirCombo(db::Dataset& query, QComboBox* combo, ModeAffichageCombo mode, int colonneId,
                  int colonneCode, int colonneLibelle, int idASelectionner);
// Clears the combo and the line data it carries.
void ViderCombo(QComboBox* combo);
// The data of a line filled by RemplirCombo; none for another line or a bad index.
std::optional<TLigneCombo> LigneCombo(const QComboBox* combo, int index);
// Index of the first item whose text starts with `text`, letter case ignored; -1 when none does or
// the text is empty.
int ChercherDansCombo(const QComboBox* combo, const QString& text);
// The typed account must be one of the combo's items (or nothing): otherwise "Le compte est incorrect
// ..." is shown, the selection cleared, the text kept with the caret at its end, and false returned.
bool ControleCompteCombo(QComboBox* combo);
// Selects the (last) line whose code equals `code`.
void SelectionnerCodeCombo(QComboBox* combo, const QString& code);
// Selects the (last) line whose identifier equals `id`; true when one was found.
bool SelectionnerIdCombo(QComboBox* combo, int id);

// One line per establishment of the list, in list order: identifier, " - " and name; each line
// carries the establishment's identifier (IdEtablissementCombo).
void RemplirComboEtablissements(QComboBox* combo, const TEtablissements& etablissements);
QString IdEtablissementCombo(const QComboBox* combo, int index);

// Limits an edit or editable combo to the size of the query's field of that name, when it has one.
void AjusterLongueurSaisie(QWidget* control, const db::Dataset& query, const QString& fieldName);
// Every date picker owned by `owner` shows dates in the program's short date format.
void FormaterDateTimePickers(QWidget* owner);
// Lays the bar's direct children out left to right by their "Tag" property (1, 2, ...), hidden ones
// skipped; flat ones (separators) that come first or follow another take no room.
void OrdonnerBoutons(QWidget* bar);
// Gives help context 5 to every top-level item of the window's menu bar.
void InitAideMenus(QWidget* form);

}  // namespace qor
