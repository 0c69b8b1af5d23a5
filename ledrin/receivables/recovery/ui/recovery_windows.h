#pragma once
// The recovery orders' entry: the list of the orders still without number (TfrmVisuRecouvrement) and
// the order dialog (TfrmDetailRecouvrement) that creates, modifies, shows or deletes one. The
// checks and the save are TdmVisuRecouvrement's; refusals are shown through the suite's message box.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "framework/ui/list_window.h"
#include "framework/ui/text_rows_dataset.h"
#include "ledrin/receivables/recovery/recovery_orders.h"

namespace qor {
class TNombreCurrency;
}
namespace qor::report {
class Report;
}

namespace qor::ledrin::recovery {

class TfrmDetailRecouvrement : public QDialog {
    Q_OBJECT
  public:
    enum Mode { Creation = 0, Modification = 1, Visualisation = 2, Suppression = 3 };
    // `etablissements`: the lines offered (identifier " - " name).
    TfrmDetailRecouvrement(TdmVisuRecouvrement& dm, Mode mode, std::int64_t ordreId, QStringList etablissements,
                           QWidget* parent = nullptr);
    // False when the order could not be loaded (message 219 shown).
    bool Charge() const { return charge_; }
    // OK: the checks, then the save; true once written (the dialog then closes with OK).
    bool Enregistrer();
    std::int64_t OrdreId() const { return ordreId_; }
    SaisieOrdre Saisie() const;

    QComboBox* cbEtablissement;
    QComboBox* cbCompte;
    TNombreCurrency* edMontant;
    QLineEdit* edReference;
    QSpinBox* seNbPieces;
    QLineEdit* edTitre;
    QLineEdit* edBordereau;
    QCheckBox* cbRecetteExterne;
    QLineEdit* edNom;
    QLineEdit* edAdresse1;
    QLineEdit* edAdresse2;
    QLineEdit* edCodePostal;
    QLineEdit* edVille;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btAide;

  private:
    TdmVisuRecouvrement& dm_;
    Mode mode_;
    std::int64_t ordreId_;
    bool charge_ = true;
    EmpreinteEnregistrement empreinte_;  // what a modification's save compares
    std::vector<CompteLiaison> comptes_;
    void chargerComptes(const QString& etablissementId);
    QString etablissementChoisi() const;
};

// The list of the orders still without number: a child window of the main window on the list
// template (selection "Tous" / "Un établissement" with the establishment box, the sort), whose
// Ajouter, Modifier, Supprimer, Visualiser and Imprimer open the order dialog or print the list.
class TfrmVisuRecouvrement : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // The opener's: the program's main data module and session, the user's establishments.
    explicit TfrmVisuRecouvrement(QWidget* parent = nullptr);
    TfrmVisuRecouvrement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements, QStringList lignesEtablissements,
                         TFormMode mode, QWidget* parent = nullptr);
    ~TfrmVisuRecouvrement() override;
    void RefreshData() override;
    // Runs the order dialog (exec() when not set); answers its result. Tests drive it.
    using Executeur = std::function<int(TfrmDetailRecouvrement&)>;
    void SetExecuteur(Executeur e) { executeur_ = std::move(e); }
    void Ajouter();
    void Modifier();
    void Visualiser();
    void Supprimer();
    // "Imprimer": the list as shown, "ORDRES DE RECOUVREMENTS", previewed (`apercu` in tests).
    void Imprimer();
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    const std::vector<LigneOrdre>& Liste() const { return liste_; }
    TdmVisuRecouvrement& Module() { return dm_; }
    // The grid as the user reads it: its rows, a cell (columns as shown, 0 the hidden id), the
    // current row (0-based, -1 none).
    int NombreLignes() const { return lignes_.Active() ? lignes_.RecordCount() : 0; }
    QString Cellule(int ligne, int colonne) const;
    int LigneCourante() const { return NombreLignes() > 0 ? lignes_.RecNo() - 1 : -1; }

    QComboBox* cbEtablissement = nullptr;  // the template's search combo

  protected:
    void Add() override { Ajouter(); }
    void Modify() override { Modifier(); }
    void View() override { Visualiser(); }
    void Delete() override { Supprimer(); }
    void Print() override { Imprimer(); }
    void dsGrilleVisuDataChange() override;

  private:
    TdmMain& main_;
    TdmVisuRecouvrement dm_;
    Apercu apercu_;
    QStringList lignesEtab_;
    std::vector<LigneOrdre> liste_;
    TLignesTexte lignes_;  // the grid's rows, in the data module's order
    Executeur executeur_;
    int ouvrir(TfrmDetailRecouvrement::Mode mode, std::int64_t id, const QString& titre, std::int64_t* cree = nullptr);
    void remplir();
};

void RegisterRecoveryWindows();

}  // namespace qor::ledrin::recovery
