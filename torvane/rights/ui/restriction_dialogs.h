#pragma once
// The two dialogs that limit one access (one user in one establishment): the services, domains and
// activities the budget program shows him, and the cash offices the cash-office program offers him.
// Both edit in memory and write everything on OK, in one transaction.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <array>
#include <vector>

#include "torvane/rights/profiles.h"

namespace qor::torvane::rights {

class TfrmDetailRestrictionSDA : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification };
    TfrmDetailRestrictionSDA(TdmProfils& dm, Mode mode, int userId, const QString& etab, const QString& nom,
                             QWidget* parent = nullptr);
    static int ShowCreateModal(TdmProfils& dm, Mode mode, int userId, const QString& etab, const QString& nom,
                               QWidget* parent = nullptr);

    // The tab's value: the member count on three digits and a blank ("000 ").
    QString Valeur(int onglet) const;
    void ChoisirOnglet(int onglet);
    void Deplacer(bool versAutorises, bool tout);
    void Valider();
    std::vector<TObjRestriction>& Liste(int onglet) { return listes_[static_cast<std::size_t>(onglet)]; }

    QTabBar* tcTypes;
    QGroupBox* gbDispo;
    QGroupBox* gbAutorises;
    QListWidget* lbDispo;
    QListWidget* lbAutorises;
    QGroupBox* gbFiltre;
    QCheckBox* cbDepenses;
    QCheckBox* cbRecettes;
    QPushButton *btRetirer, *btRetirerTout, *btAutoriser, *btAutoriserTout;
    QPushButton* btOk;

private:
    TdmProfils& dm_;
    int userId_;
    QString etab_;
    RestrictionsAcces ids_;
    std::array<std::vector<TObjRestriction>, 3> listes_;
    std::array<int, 3> comptes_{};
    int onglet_ = 0;
    void remplir();
    void cocher(QCheckBox* box);
};

class TfrmDetailAutorisationVavuv : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification };
    TfrmDetailAutorisationVavuv(TdmProfils& dm, Mode mode, int userId, int setId, const QString& etab, const QString& nom,
                                QWidget* parent = nullptr);
    static int ShowCreateModal(TdmProfils& dm, Mode mode, int userId, int setId, const QString& etab, const QString& nom,
                               QWidget* parent = nullptr);

    void Deplacer(bool versAutorisees, bool tout);
    // Refuses an empty authorisation; a failed save is rolled back, shown by the application-wide
    // handler, and the dialog stays open.
    void Valider();

    QListWidget* lbRegies;
    QListWidget* lbAutorisees;
    QPushButton *btRetirer, *btRetirerTout, *btAutoriser, *btAutoriserTout;
    QPushButton* btOk;

private:
    TdmProfils& dm_;
    int userId_;
    int setId_;
    QString etab_;
    std::vector<TObjVavuv> regies_;
    void remplir();
};

}  // namespace qor::torvane::rights
