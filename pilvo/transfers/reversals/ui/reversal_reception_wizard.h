#pragma once
// "Réception des mandats et ordres de recettes prévisionnels": the set's zip chosen and checked, the
// working list with its states (refuse a line for another budget, choose the account of an "OPC"
// line; "Suivant" only with no line "A modifier"), the documents to print, "Terminer", and the
// outcome. The data module's one transaction runs from the list to "Terminer"; any other way out
// rolls it back.
#include <QDialog>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "pilvo/transfers/reversals/reversal_reception.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qor::pilvo::reversals {

// "Modification du compte des lignes d'imputation".
class TfrmSelectCompteAssistExtourne : public QDialog {
    Q_OBJECT
  public:
    TfrmSelectCompteAssistExtourne(TdmAssistRecepExtourne& dm, const TLigneExtourne& ligne, QWidget* parent = nullptr);
    QString Numero() const;
    QComboBox* cbCompte = nullptr;
    QLineEdit* edRecu = nullptr;

  private:
    std::vector<std::pair<QString, QString>> comptes_;
};

class TfrmAssistRecepExtourne : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepExtourne(QWidget* owner = nullptr);
    // On a given workstation and establishment (tests).
    TfrmAssistRecepExtourne(TdmMain& dm, const SessionContext& contexte, QWidget* owner = nullptr);
    ~TfrmAssistRecepExtourne() override;

    TdmAssistRecepExtourne& DataModule() { return *dm_; }
    void ChoisirFichier(const QString& zip);
    void BasculerLigne(int row);
    void ModifierCompteLigne(int row);
    void btEditerClick();

    QLineEdit* edFichier = nullptr;
    QTableWidget* grille = nullptr;
    // "Veuillez patienter, chargement en cours ..." and its busy bar, shown while the list loads.
    QWidget* pnAttente = nullptr;
    QLabel* lbFin = nullptr;
    QLabel* lbRappel = nullptr;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;
    void reject() override;

  private:
    std::unique_ptr<TdmAssistRecepExtourne> dm_;
    bool imprime_ = false;
    bool charge_ = false;
    bool enregistre_ = false;

    void construire();
    void remplirGrille();
    void actualiserSuivant();
};

// Opens the wizard from ActionExtourneReception (read-write access only) and the history
// "Historiques d'extourne" from ActionExtourneHistorique and the list of definitive liquidations
// from ActionLiqExtourne, the definitive revenues' list from ActionRecettesExtourne.
void RegisterReversalReceptionWizard();

}  // namespace qor::pilvo::reversals
