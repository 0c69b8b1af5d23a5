#pragma once
// The establishments list ("Gestion des établissements"), the establishment dialog (which holds one
// transaction from its opening to its closing: the row created as soon as a valid code is typed and
// every cash office created, changed or deleted inside it go together) and the cash-office dialog.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <memory>

#include "framework/ui/list_window.h"

namespace qor::torvane::establishments {

class TdmEtablissements;

class TfrmDetailVavuv : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification };
    TfrmDetailVavuv(TdmEtablissements& dm, Mode mode, const QString& etab, int vavuvId, const QString& nom,
                    QWidget* parent = nullptr);
    static int ShowCreateModal(TdmEtablissements& dm, Mode mode, const QString& etab, int vavuvId, const QString& nom,
                               QWidget* parent = nullptr);
    void Valider();

    QGroupBox* gbAttention;
    QLineEdit* edNom;
    QPushButton* btOk;

private:
    TdmEtablissements& dm_;
    Mode mode_;
    QString etab_;
    int vavuvId_;
};

class TfrmDetailEtablissement : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification, Visualisation };
    TfrmDetailEtablissement(TdmEtablissements& dm, Mode mode, const QString& code, QWidget* parent = nullptr);
    ~TfrmDetailEtablissement() override;
    // mrOk or mrCancel; `code` receives the establishment shown or created.
    static int ShowCreateModal(TdmEtablissements& dm, Mode mode, QString& code, QWidget* parent = nullptr);

    const QString& Etablissement() const { return etab_; }
    // Leaving the code edit: checks the code and, in creation, creates the row.
    void NumeroQuitte();
    void RegiesClique();
    void AjouterRegie();
    void ModifierRegie();
    void SupprimerRegie();
    void Valider();
    void reject() override;

    QLineEdit* edNumero;
    QLineEdit* edPatronyme;
    QCheckBox* cbBudget;
    QCheckBox* cbGenerale;
    QCheckBox* cbRegies;
    QTableView* grRegies;
    QAction *ActionAjouterRegie, *ActionModifierRegie, *ActionSupprimerRegie;
    QPushButton* btOk;
    QPushButton* btAnnuler;

private:
    TdmEtablissements& dm_;
    Mode mode_;
    QString etab_;
    bool generaleChargee_ = false;
    DatasetTableModel* model_;
    bool controler();
    void charger();
    void rafraichirRegies(int garder);
    int regieCourante() const;
    void recommencer();
};

class TfrmVisuEtablissements : public TfrmModeleVisu {
    Q_OBJECT
public:
    explicit TfrmVisuEtablissements(QWidget* parent = nullptr);
    ~TfrmVisuEtablissements() override;
    TdmEtablissements& Module() const { return *dm_; }
    QString EtablissementCourant() const;
    void RefreshData() override;
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;

    QMenuBar* MenuBar;

protected:
    void dsGrilleVisuDataChange() override;

private:
    std::unique_ptr<TdmEtablissements> dm_;
    QString codeARetrouver_;
    void positionner(const QString& code);
};

void RegisterEstablishmentWindows();

}  // namespace qor::torvane::establishments
