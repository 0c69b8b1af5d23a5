#pragma once
// The frame the histories of a cash office's periods share: a tab per side the cash office holds
// ("Dépenses" first and active when it advances, "Recettes" when it receives), the side's tree on
// the left, the chosen node's title, list and total on the right, "Rééditer" and "Actualiser" below.
// Each history fills the tree and the list from its own data module and connects the handlers.
#include <QDialog>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace qor::vavuv::closing {

class TfrmHistoriqueCotes : public QDialog {
    Q_OBJECT
  public:
    // The side of the tab shown (receipts when the cash office holds neither).
    int Cote() const;
    void ChoisirCote(int cote);

    QTabWidget* pcDocument = nullptr;
    QTreeWidget* tvMaitre = nullptr;
    QTableWidget* grDetail = nullptr;
    QLabel *lbTitre = nullptr, *lbTotal = nullptr;
    QPushButton *btReediter = nullptr, *btActualiser = nullptr;

  protected:
    // `typeHabilitation`: the cash office's (0 receipts, 1 advances, 2 both); `titreArbre`: the
    // tree's heading.
    TfrmHistoriqueCotes(QWidget* parent, int typeHabilitation, const QString& titreArbre);
    // A button of the history's own, just after the first one.
    QPushButton* AjouterBouton(const QString& texte);
    std::vector<int> cotes_;  // the side of each tab

  private:
    QHBoxLayout* boutons_ = nullptr;
};

}  // namespace qor::vavuv::closing
