#pragma once
// "Tableau général": the cash office's position at the working date on three pages ("Général",
// "Régie de Recettes", "Régie d'Avances", the side pages by authorisation type), the control ("OK" or
// "OK avec régularisation" and its amount), "Imprimer" previewing the same figures. And "Documents de
// saisie": the blank sheets of the sides the authorisation allows, in 1 to 999 copies.
#include <QDialog>
#include <memory>

#include "vavuv/expenses/general_table.h"

class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qor::vavuv {

class TfrmTableauGeneral : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmTableauGeneral(QWidget* parent = nullptr);
    ~TfrmTableauGeneral() override;
    static int Executer(const QString& caption, QWidget* parent);

    void Initialiser();
    void Imprimer();
    // The help of the page shown: "Général", "Régie de Recettes", "Régie d'Avances".
    int HelpContext() const;

    QTabWidget* pcTableau = nullptr;
    QRadioButton* rbOK = nullptr;
    QRadioButton* rbRegularisation = nullptr;
    QLabel* lbRegularisation = nullptr;
    QLabel* lbCaisse = nullptr;
    QWidget* tsRecettes = nullptr;
    QWidget* tsAvances = nullptr;

  private:
    std::unique_ptr<expenses::TdmTableauGeneral> dm_;
    expenses::TableauGeneral t_;
};

class TfrmDocumentsdeSaisie : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDocumentsdeSaisie(QWidget* parent = nullptr);
    ~TfrmDocumentsdeSaisie() override;
    static int Executer(const QString& caption, QWidget* parent);

    void Initialiser();
    // The chosen sheet to the preview, with its copies.
    void Imprimer();

    QSpinBox* seExemplaires = nullptr;
    QRadioButton* rbRecettes = nullptr;
    QRadioButton* rbDepenses = nullptr;

  private:
    std::unique_ptr<expenses::TdmDocumentsdeSaisie> dm_;
};

// The main window's openers of these dialogs, the till count and the availabilities' list.
void RegisterSituationWindows();

}  // namespace qor::vavuv
