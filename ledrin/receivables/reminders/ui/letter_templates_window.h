#pragma once
// The friendly reminders' templates: the list "Relances amiables" (TfrmVisuRelanceAmiable) and the
// template dialog (TfrmDetailRelanceAmiable) with its twenty-line text. "STANDARD" is only viewed.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "framework/form_modes.h"
#include "framework/ui/list_window.h"
#include "framework/ui/text_rows_dataset.h"
#include "ledrin/receivables/reminders/letter_templates.h"

namespace qor {
class TCMemo;
}
namespace qor::report {
class Report;
}

namespace qor::ledrin::reminders {

class TfrmDetailRelanceAmiable : public QDialog {
    Q_OBJECT
  public:
    enum Mode { Creation, Modification, Visualisation };
    TfrmDetailRelanceAmiable(TdmDetailRelanceAmiable& dm, Mode mode, std::int64_t id, QWidget* parent = nullptr);
    // False when the template is gone (message 360 shown).
    bool Charge() const { return charge_; }
    // OK: the save; true when the dialog is to close (saved, or the template gone meanwhile).
    bool Enregistrer();
    std::int64_t Id() const { return id_; }
    // The letter's preview after a save the user wants printed (the preview dialog when not set).
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }

    QLineEdit* edLibelle;
    TCMemo* edTexte;
    QPushButton* btOK;
    QPushButton* btAnnuler;

  private:
    // Message 357 and, on Yes, the saved template in the letter.
    void proposerImpression();

    TdmDetailRelanceAmiable& dm_;
    Apercu apercu_;
    Mode mode_;
    std::int64_t id_;
    bool charge_ = true;
    // The template as this dialog loaded it (modification).
    EmpreinteEnregistrement empreinte_;
};

// The list "Relances amiables": a child window of the main window on the list template, one column
// "Type de relance"; Ajouter, Modifier, Supprimer, Visualiser and Imprimer work on the current
// template ("STANDARD" is only viewed and printed).
class TfrmVisuRelanceAmiable : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // The opener's: the program's main data module (the access is set by the opener).
    explicit TfrmVisuRelanceAmiable(QWidget* parent = nullptr);
    TfrmVisuRelanceAmiable(TdmMain& dm, TFormMode mode, QWidget* parent = nullptr);
    ~TfrmVisuRelanceAmiable() override;
    void RefreshData() override;
    void Ajouter();
    void Modifier();
    void Visualiser();
    void Supprimer();
    // "Imprimer": the current template in the letter, with placeholders (message 360 when it is gone).
    void Imprimer();
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    // Runs the dialog (exec() when not set); tests drive it.
    using Executeur = std::function<int(TfrmDetailRelanceAmiable&)>;
    void SetExecuteur(Executeur e) { executeur_ = std::move(e); }
    const std::vector<LettreRelance>& Liste() const { return liste_; }
    // The grid as the user reads it: its rows, the label of a row, the current row (-1 none).
    int NombreLignes() const { return lignes_.Active() ? lignes_.RecordCount() : 0; }
    QString Libelle(int ligne) const;
    int LigneCourante() const { return NombreLignes() > 0 ? lignes_.RecNo() - 1 : -1; }

  protected:
    void Add() override { Ajouter(); }
    void Modify() override { Modifier(); }
    void View() override { Visualiser(); }
    void Delete() override { Supprimer(); }
    void Print() override { Imprimer(); }
    void dsGrilleVisuDataChange() override;

  private:
    TdmMain& main_;
    TdmDetailRelanceAmiable dm_;
    Apercu apercu_;
    std::vector<LettreRelance> liste_;
    TLignesTexte lignes_;  // the grid's rows: id, label
    Executeur executeur_;
    bool standardCourant() const;
    int ouvrir(TfrmDetailRelanceAmiable::Mode mode, std::int64_t id);
};

void RegisterLetterTemplateWindows();

}  // namespace qor::ledrin::reminders
