#pragma once
// The dialogs that correct one pending online receipt: the receipt (its payment as the service sent
// it, its lines and their total) and the line (a receivable, or a liaison account without one, and
// its amount). Lines are edited in memory; OK in the receipt dialog saves them at once through
// TdmEncaissementTP, and a refused save keeps the dialog and what was typed. No SQL here.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <vector>

#include "ledrin/online_payments/pending_receipts.h"
#include "ledrin/online_payments/receipt_editing.h"
#include "ledrin/receipts/ui/receipt_line_widgets.h"

namespace qor {
class TNombreCurrency;
}

namespace qor::ledrin::online_payments {

class TfrmDetailLigneEncaissementTP : public QDialog, public receipts::ChampsLigneEncaissement {
    Q_OBJECT
  public:
    // `index` -1: a new line; `lecture`: view only. `montantRecu`: the receipt's amount;
    // `nomEleve`: the pupil's name the payment gave (a new line's reference starts with it).
    TfrmDetailLigneEncaissementTP(TdmEncaissementTP& dm, const QString& etablissementId, std::int64_t encaissementId,
                                  EditionEncaissementTP& edition, int index, bool lecture, Currency montantRecu,
                                  const QString& comptePaiement, const QString& nomEleve, QWidget* parent = nullptr);
    // False when the line could not be opened (its message shown).
    bool Pret() const { return pret_; }
    // The checks, then the line taken into the receipt's editing; false (message shown) when refused.
    bool Valider();
    // "Appliquer": takes the line and makes the dialog ready for the next one.
    bool Appliquer();
    // The index of the last line taken, -1 when none.
    int Resultat() const { return resultat_; }
    void ChoisirCreance(int index);
    const std::vector<receipts::CreanceOfferte>& Creances() const { return creances_; }
    int IndexCreance(const QString& numero) const;

  private:
    TdmEncaissementTP& dm_;
    QString etablissementId_;
    std::int64_t encaissementId_;
    EditionEncaissementTP& edition_;
    int index_;
    bool lecture_;
    Currency montantRecu_;
    QString nomEleve_;
    bool pret_ = true;
    bool synchro_ = false;
    int courante_ = -1;
    int resultat_ = -1;
    std::vector<receipts::CreanceOfferte> creances_;
    std::vector<receipts::ElementListe> comptes_;
    void chargerCreances();
    void basculer();
    Currency place() const;
};

class TfrmDetailEncaissementTP : public QDialog {
    Q_OBJECT
  public:
    // `etablissementId` empty: lines cannot be added. `lecture`: view only ("Fermer", no OK).
    TfrmDetailEncaissementTP(TdmEncaissementTP& dm, const QString& etablissementId, std::int64_t encaissementId,
                             bool lecture, QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // Saves; false (message shown, the dialog and its lines kept) when refused.
    bool Enregistrer();
    EditionEncaissementTP& Edition() { return edition_; }
    // The line actions on the line at `index` of the list. The line dialog runs through
    // `executerLigne` (tests fill the dialog there and answer it).
    void AjouterLigne();
    void OuvrirLigne(int index, bool lecture);
    bool SupprimerLigne(int index, bool demander = true);
    void AfficherLignes();
    std::function<void(TfrmDetailLigneEncaissementTP&)> executerLigne;

    QLabel* lbMontant;
    QLabel* lbNumero;
    QLabel* lbTireur;
    QLabel* lbEtablissement;
    QLabel* lbComptePaiement;
    QLabel* lbEtat;
    QLabel* lbNumeroCreance;
    QLabel* lbObjet;
    QLabel* lbNumeroEleve;
    QLabel* lbNomEleve;
    QTableWidget* lvLignesEncaissement;
    TNombreCurrency* nbcTotal;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btVisualiser;
    QPushButton* btOK;
    QPushButton* btAnnuler;

  private:
    TdmEncaissementTP& dm_;
    QString etablissementId_;
    std::int64_t id_;
    bool lecture_;
    bool pret_ = true;
    DetailEncaissementTP detail_;
    EditionEncaissementTP edition_;
    int ligneCourante() const;
    bool plusRecente(int index);
    void executer(TfrmDetailLigneEncaissementTP& d);
};

}  // namespace qor::ledrin::online_payments
