#pragma once
// The detail window of expert mode: the components of one catalogue entry, each with its box, so
// that single components are chosen. Each tick takes effect in the catalogue when it is made.
#include <QDialog>
#include <functional>

#include "quentar/catalogue/catalogue.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qor::quentar::ui {

class TFormDetail : public QDialog {
    Q_OBJECT
  public:
    TFormDetail(QWidget* parent, catalogue::TAppliTarsk& entree);
    // Gives the catalogue its establishment-chosen callback back.
    ~TFormDetail() override;
    void MontrerEtablissement(const QString& code);
    void RafraichirEtats();
    QLabel* titre;
    QListWidget* liste;
    QPlainTextEdit* description;
    QWidget* panneauEtab;
    QLabel* lblEtab;
    QPushButton* retour;

  private:
    catalogue::TAppliTarsk& entree_;
    std::vector<catalogue::TComposant*> composants_;
    std::function<void(const QString&)> rappelGarde_;
    bool remplissage_ = false;
    void afficherDescription();
    void cocher(QListWidgetItem* item);
};

}  // namespace qor::quentar::ui
