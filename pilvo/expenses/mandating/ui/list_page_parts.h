#pragma once
// What the mandating window and the revenue and reduction slip windows build alike on their list
// pages: the criteria row (selection, its value boxes, origin, sort, the advanced selection's text),
// the total under the grid, the read-only grid over a dataset model and the window menu's items.
#include <QString>
#include <functional>
#include <tuple>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QObject;
class QPlainTextEdit;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace qor {
class DatasetTableModel;
class TNombreCurrency;
}  // namespace qor

namespace qor::pilvo::mandating {

// The criteria row's boxes, in the order they stand: selection, value list, amount, text, the dates'
// panel and its two dates, origin, sort; then the advanced selection's text.
using LigneCriteres = std::tuple<QComboBox*, QComboBox*, TNombreCurrency*, QLineEdit*, QWidget*, QDateEdit*, QDateEdit*,
                                 QComboBox*, QComboBox*, QPlainTextEdit*>;

// The criteria row on `page`, under `libelleSelection` and `libelleTri`, added to `l` with the
// advanced selection's text below it; every box but the selection and the sort hidden, the lists empty.
LigneCriteres CreerLigneCriteres(QWidget* page, QVBoxLayout* l, const QString& libelleSelection,
                                 const QString& libelleTri);

// The list read again (`relire`) when a criterion changes, but not while the window fills its boxes
// (`remplissage`); each date bounds the other first.
void RelierCriteres(QObject* fenetre, const LigneCriteres& criteres, const bool& remplissage,
                    const std::function<void()>& relire);

// The read-only total right-aligned under a list, after `libelle`, added to `l`.
QLineEdit* CreerLigneTotal(QWidget* page, QVBoxLayout* l, const QString& libelle);

// A read-only grid of whole rows over a new dataset model (`modele`).
QTableView* GrilleDataset(QWidget* parent, DatasetTableModel*& modele);

// A menu item that runs `source` and follows its state.
QAction* ElementMenu(QMenu* menu, QAction* source);

}  // namespace qor::pilvo::mandating
