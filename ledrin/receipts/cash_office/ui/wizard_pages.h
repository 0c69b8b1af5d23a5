#pragma once
// What the cash-office wizards (the REGREC reception and the CREANCES transfer) build alike: a page
// with its instruction text, and the transfer folder row of their folder page ("Dossier de
// transfert", the folder box, "Parcourir" choosing it through the wizard's folder dialog). No SQL.
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qor {
class TFolderDialog;
}

namespace qor::ledrin::cash_office {

// Appends a page to the wizard's pages with `texte` on top; `layout` receives the page's layout.
QWidget* NouvellePageAssistant(QTabWidget* pages, QVBoxLayout*& layout, const QString& texte);

struct LigneDossierTransfert {
    QLineEdit* edDossier = nullptr;
    QPushButton* btParcourir = nullptr;
};

// Adds the folder row to `page` (laid out by `layout`); "Parcourir" puts the folder chosen in
// `dialogue` into the box.
LigneDossierTransfert AjouterDossierTransfert(QWidget* page, QVBoxLayout* layout, TFolderDialog* dialogue);

}  // namespace qor::ledrin::cash_office
