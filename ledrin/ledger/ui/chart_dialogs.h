#pragma once
// The dialogs of the validated chart: the subdivisions of one reference account (edited in memory,
// saved in one transaction), one subdivision line, and the liaison account given to one or several
// accounts. They work on the chart window's data module and current row.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <cstdint>
#include <vector>

#include "ledrin/ledger/chart_of_accounts.h"

namespace qor::ledrin::ledger {

class TfrmDetailSubdivisionCompte : public QDialog {
    Q_OBJECT
  public:
    // On the chart window's data module.
    explicit TfrmDetailSubdivisionCompte(TdmPlanComptable& dm, QWidget* parent = nullptr);
    // OK after a saved change.
    static int ShowCreateModal(TdmPlanComptable& dm);

    bool Charger();
    void AjouterLigne();
    void ModifierLigne();
    void SupprimerLigne();
    void btOKClick();
    const std::vector<TLigneSubdivision>& Lignes() const { return lignes_; }

    QLineEdit* edNumeroPere;
    QLineEdit* edLibellePere;
    QTableWidget* sgSubdivisions;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;

  private:
    TdmPlanComptable& dm_;
    std::int64_t referenceId_ = -1;
    std::vector<TLigneSubdivision> lignes_;
    bool modifie_ = false;

    void afficher();
};

class TfrmDetailLigneSubdivision : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDetailLigneSubdivision(QWidget* parent = nullptr);
    // Mode 0 add, 1 modify; on OK the line is filled. Any other mode: Cancel without showing.
    // `existants`: the numbers the account's subdivisions already have; OK refuses them (whatever
    // their case) and the dialog stays open with what was typed.
    static int ShowCreateModal(int mode, TLigneSubdivision& ligne, const QString& numeroPere,
                               const QStringList& existants = {});
    void Preparer(int mode, const TLigneSubdivision& ligne, const QString& numeroPere, const QStringList& existants = {});
    bool Controler();
    void Remplir(TLigneSubdivision& ligne) const;

    QLineEdit* edNumero;
    QLineEdit* edLibelle;
    QPushButton* btOK;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    int mode_ = 0;
    QString pere_;
    QStringList existants_;
};

class TfrmDetailAffectationCompte : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDetailAffectationCompte(TdmPlanComptable& dm, QWidget* parent = nullptr);
    static int ShowCreateModal(TdmPlanComptable& dm, const std::vector<std::int64_t>& comptes,
                               const QString& classe);
    bool Charger(const std::vector<std::int64_t>& comptes, const QString& classe);
    void btOKClick();

    QLineEdit* edNumero;
    QLineEdit* edLibelle;
    QComboBox* cbAffectation;
    QPushButton* btOK;

  private:
    TdmPlanComptable& dm_;
    std::vector<std::int64_t> comptes_;
    std::vector<TLigneCompteAffectation> lignes_;

    void saisie(const QString& tape);
    void quitter();
    int ligneChoisie() const;
    // OK saves a chosen line, or an empty combo (no liaison account any more).
    void actualiserOK();
};

}  // namespace qor::ledrin::ledger
