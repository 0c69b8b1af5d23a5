#pragma once
// What the cash-office wizards (the REGREC reception and the CREANCES transfer) build alike: a page
// with its instruction text, the transfer folder row of their folder page ("Dossier de transfert",
// the folder box, "Parcourir" choosing it through the wizard's folder dialog), and the wizard whose
// second page chooses the establishment and its régisseur and whose third page the folder, "Suivant"
// allowed once each is given. No SQL.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/ui/wizard_window.h"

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

class TfrmAssistRegie : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRegie(QWidget* owner = nullptr);

    QComboBox* cbEtablissement = nullptr;
    QComboBox* cbRegisseur = nullptr;
    QLineEdit* edDossier = nullptr;
    QPushButton* btParcourir = nullptr;

  protected:
    // The establishment and régisseur page and the folder page, each with its instruction text.
    void AjouterPageRegie(const QString& texte);
    void AjouterPageDossier(const QString& texte);
    // The establishments offered (identifier, name), none chosen; choosing one offers its régisseurs.
    void ProposerEtablissements(const std::vector<std::pair<QString, QString>>& etablissements);
    // The régisseurs (identifier, name) of an establishment chosen.
    virtual std::vector<std::pair<std::int64_t, QString>> Regisseurs(const QString& etablissement) = 0;
    // Another establishment or régisseur chosen, before "Suivant" is weighed again.
    virtual void RegieChangee() {}

    QString etablissement() const;
    std::int64_t regisseur() const;
    void suivantPossible();
};

}  // namespace qor::ledrin::cash_office
