#pragma once
// "Utilisateurs et Profils": the users (one tab each), the establishments each may work in with his
// profile and restrictions, the accesses given and taken, the users, profiles, restrictions and
// cash-office authorisations created, changed and deleted, and the users report. Each action runs
// in one transaction of the data module the window owns.
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"

namespace qor::report {
class Report;
}

namespace qor::torvane::rights {

class TdmProfils;

class TfrmVisuProfils : public TfrmModeleVisu {
    Q_OBJECT
public:
    explicit TfrmVisuProfils(QWidget* parent = nullptr);
    ~TfrmVisuProfils() override;

    TdmProfils& Module() const { return *dm_; }
    // The user of the current tab, -1 when there is none.
    int UserCourant() const;
    int UserARetrouver() const { return userARetrouver_; }
    void ChoisirUser(int index);
    void ChoisirSelection(int index);
    void ChoisirValeur(int index);
    // The accessible-grid row that the restriction actions work on.
    void ChoisirAcces(int row);

    void DonnerAcces(bool tous);
    void RetirerAcces(bool tous);
    void RAZMotDePasse();
    void NouveauProfil();
    void ModifierProfil();
    void VisualiserProfil();
    void SupprimerProfil();
    void AjouterRestriction();
    void ModifierRestriction();
    void SupprimerRestriction();
    void AjouterRestrictionRegie();
    void ModifierRestrictionRegie();
    void SupprimerRestrictionRegie();

    void RefreshData() override;
    void Add() override;
    void Delete() override;
    void Modify() override;
    void Print() override;

    QMenuBar* MenuBar;
    QGroupBox* gbProfil;
    QListWidget* lbEtabDispos;
    QComboBox* cbProfils;
    QPushButton *btRetirer, *btRetirerTout, *btDonner, *btDonnerTout;
    QTableView* grEtabAccessibles;
    DatasetTableModel* dsEtabAccessibles;
    QTabBar* tsUsers;
    QAction* ActionRAZ;
    QAction *ActionNouveauProfil, *ActionModifierProfil, *ActionSupprimerProfil, *ActionVisualiserProfil;
    QAction *ActionAjouterRestriction, *ActionModifierRestriction, *ActionSupprimerRestriction;
    QAction *ActionAjouterRegie, *ActionModifierRegie, *ActionSupprimerRegie;

protected:
    // Also run when the access mode is set: the actions follow the mode and the current user.
    void dsGrilleVisuDataChange() override;

private:
    std::unique_ptr<TdmProfils> dm_;
    int userARetrouver_ = -1;
    bool remplissage_ = false;

    void remplirProfils();
    void remplirPartieUser();
    void rafraichirActionsAcces();
    QString etabCourant() const;
    QString champAcces(const QString& colonne) const;
    void profilDansTransaction(int mode);
    int profilChoisi(bool& predefini, bool& special, QString& nom) const;
    bool transaction(const std::function<void()>& travail, const QString& message, const QString& logTexte);
};

// Opens the window from the main menu action (one instance, full access, selection controls).
void RegisterRightsWindows();

}  // namespace qor::torvane::rights
