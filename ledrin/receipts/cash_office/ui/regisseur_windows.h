#pragma once
// The régisseur receipts awaiting posting (TfrmVisuEncaissementRegisseur), the receipt window that
// corrects one (TfrmDetailEncaissementRegisseur) and its line window
// (TfrmDetailLigneEncaissementRegisseur). The lines are edited in memory and saved at once by
// TdmEncaissementRegisseur; a refused save keeps the receipt window open with what was typed. No SQL.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <map>
#include <memory>
#include <vector>

#include "framework/ui/list_window.h"
#include "ledrin/receipts/cash_office/regisseur_receipts.h"
#include "ledrin/receipts/ui/receipt_line_widgets.h"

namespace qor {
class TNombreCurrency;
class TExpandPanel;
}

namespace qor::ledrin::cash_office {

class TfrmDetailLigneEncaissementRegisseur : public QDialog, public receipts::ChampsLigneEncaissement {
    Q_OBJECT
  public:
    // `index` -1: a new line; `lecture`: view only. `montantRecu`: the receipt's amount as typed.
    TfrmDetailLigneEncaissementRegisseur(TdmEncaissementRegisseur& dm, const QString& etablissementId,
                                         EditionEncaissement& edition, int index, bool lecture, Currency montantRecu,
                                         const QString& comptePaiement, QWidget* parent = nullptr);
    // False when the line could not be opened (its message shown).
    bool Pret() const { return pret_; }
    // Checks the line and takes it into the receipt's editing; false (message shown) when refused.
    bool Prendre();
    // "Appliquer": takes the line and makes the window ready for the next one.
    bool Appliquer();
    // The index of the last line taken, -1 when none.
    int Resultat() const { return resultat_; }
    void ChoisirCreance(int index);
    const std::vector<receipts::CreanceOfferte>& Creances() const { return creances_; }

    QCheckBox* chkRecetteExterne;
    QGroupBox* grpCreance = nullptr;
    TExpandPanel* pnlCreances = nullptr;
    QPushButton* btAide = nullptr;

  private:
    TdmEncaissementRegisseur& dm_;
    QString etablissementId_;
    EditionEncaissement& edition_;
    int index_;
    bool lecture_;
    Currency montantRecu_;
    Currency affecteInitial_;
    bool pret_ = true;
    bool synchro_ = false;
    int courante_ = -1;
    int resultat_ = -1;
    std::vector<receipts::CreanceOfferte> creances_;
    std::vector<receipts::ElementListe> comptes_;
    QFormLayout* formeLiaison_ = nullptr;
    bool placerSurNumero_ = false;
    void surNumero();
    void showEvent(QShowEvent* e) override;
    void chargerCreances();
    void basculer();
    Currency place() const;
};

class TfrmDetailEncaissementRegisseur : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailEncaissementRegisseur(TdmEncaissementRegisseur& dm, const QString& etablissementId,
                                    const QString& etablissementTexte, std::int64_t id, Currency montantLu,
                                    const QString& regisseur, bool lecture, QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // Saves; false (message shown, the window and its input kept) when refused.
    bool Enregistrer();
    EditionEncaissement& Edition() { return edition_; }
    QString NumeroCheque() const { return edCheque->text(); }
    // The line actions; `index` the line of the list.
    void AjouterLigne();
    void OuvrirLigne(int index, bool lecture);
    bool SupprimerLigne(int index, bool demander = true);
    void AfficherLignes();

    TNombreCurrency* nbcMontant;
    TNombreCurrency* nbcTotal;
    QLineEdit* edCheque;
    QLabel* lbEtat;
    QLabel* lbMotif;  // why its lines wait "A modifier"; the row hidden when none does
    QTableWidget* lvLignesEncaissement;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btVisualiser;
    QPushButton* btOK;

  private:
    TdmEncaissementRegisseur& dm_;
    QString etablissementId_;
    std::int64_t id_;
    Currency montantLu_;
    bool lecture_;
    bool pret_ = true;
    QString comptePaiement_;
    EditionEncaissement edition_;
    std::map<std::int64_t, QString> motifs_;  // why each stored line "A modifier" waits
    int ligneCourante() const;
    bool plusRecente(int index);
};

class TfrmVisuEncaissementRegisseur : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEncaissementRegisseur(QWidget* parent = nullptr);
    ~TfrmVisuEncaissementRegisseur() override;
    static TfrmVisuEncaissementRegisseur* ShowCreate(const QString& caption, TFormMode mode);

    void RefreshData() override;
    TdmEncaissementRegisseur& Module() { return *dm_; }
    QString EtablissementChoisi() const;
    std::int64_t RegisseurChoisi() const;

    QLabel* lbRegisseur;
    QComboBox* cbRegisseur;
    QComboBox* cbNumCheque;

  protected:
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmEncaissementRegisseur> dm_;
    std::vector<Etablissement> etablissements_;
    std::vector<Regisseur> regisseurs_;
    bool chargement_ = false;
    void etablissementChange();
    void regisseurChange();
    Currency montantCourant();
    void ouvrir(bool lecture);
};

void RegisterRegisseurReceiptWindows();

}  // namespace qor::ledrin::cash_office
