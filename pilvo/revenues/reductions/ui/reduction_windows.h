#pragma once
// "Annulations-réductions de recettes": the list of the reductions waiting for their reduction order
// and the dialog that creates, modifies or shows one. With a prior revenue the dialog leads from an
// edited revenue slip to one of its orders and to one reducible line, shows what is still reducible
// and takes the budget line from the revenue line; without one, it offers for the kind chosen the
// service references, domains, activities and attenuation accounts the rules allow. The budget
// program never enters another currency: the amount is in euros.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <memory>

#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/revenues/reductions/reductions.h"

namespace qor::pilvo::reductions {

class TfrmDetailReduction : public QDialog {
    Q_OBJECT
  public:
    // Mode 0 create, 1 modify, 2 view `lue`.
    TfrmDetailReduction(TdmReductions& dm, int mode, const TReductionListee& lue, QWidget* owner = nullptr);
    // 1 when a reduction was saved, 2 otherwise (not loaded, cancelled).
    static int ShowCreateModal(TdmReductions& dm, int mode, const TReductionListee& lue, QWidget* owner = nullptr);

    QRadioButton *rbAvec, *rbSans, *rbStock, *rbRabais;
    QGroupBox* gbSansRecette;  // the kind without prior revenue: rbStock, rbRabais
    QComboBox *cbBordereau, *cbOrdre, *cbRecette;
    QComboBox *cbService, *cbDomaine, *cbActivite, *cbCompte;
    // Without prior revenue: the existing budget lines the kind allows (service, domain, activity,
    // account codes); a click picks the line's four parts.
    QTreeWidget* lvLignes;
    QLabel* lbMontantAReduire;
    QLineEdit *edDebiteur, *edReference, *edCommentaire;
    TNombreCurrency* edMontant;
    QSpinBox* sePieces;
    QPushButton *btOK, *btAnnuler, *btAide;

    // The entry's check: empty when it may be saved, else the first failing rule's message.
    QString ControlerEcran() const;
    // Saves: true when saved (the dialog closes), false when it stays open (its message shown).
    bool ValiderSaisie();

  private:
    TdmReductions& dm_;
    int mode_;
    TReductionListee lue_;
    Currency offert_;
    void origine();
    void sansRecette();
    void serviceChoisi();
    void ligneChoisie(QTreeWidgetItem* item);
    // A domain or an activity typed that the list does not hold: resolved, or created on the fly.
    void elementQuitte(QComboBox* combo);
    void recharger(QComboBox* combo);
    int sorte() const;
    QStringList cles_;
    void bordereau();
    void ordre();
    void recette();
    bool charger();
    TSaisieReduction saisie() const;
};

class TfrmVisuReductions : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuReductions(QWidget* parent = nullptr);
    ~TfrmVisuReductions() override;
    TdmReductions& Module() { return *dm_; }
    void Rafraichir() { Actualiser(); }

  protected:
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmReductions> dm_;
    void detail(int mode);
    void remplirValeurs();
    TReductionListee courante() const;
    void appliquerColonnes();
};

// Opens the list from ActionReductionRecette.
void RegisterReductionWindows();

}  // namespace qor::pilvo::reductions
