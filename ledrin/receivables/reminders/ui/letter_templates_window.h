#pragma once
// The friendly reminders' templates: the list "Relances amiables" (TfrmVisuRelanceAmiable) and the
// template dialog (TfrmDetailRelanceAmiable) with its twenty-line text. "STANDARD" is only viewed.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

#include "framework/form_modes.h"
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

class TfrmVisuRelanceAmiable : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuRelanceAmiable(TdmMain& dm, TFormMode mode, QWidget* parent = nullptr);
    void RefreshData();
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

    QTableWidget* grille;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btVisualiser;
    QPushButton* btImprimer;

  private:
    TdmMain& main_;
    TdmDetailRelanceAmiable dm_;
    Apercu apercu_;
    TFormMode mode_;
    std::vector<LettreRelance> liste_;
    Executeur executeur_;
    void actions();
    std::int64_t idCourant() const;
    void positionner(std::int64_t id);
    int ouvrir(TfrmDetailRelanceAmiable::Mode mode, std::int64_t id);
};

void RegisterLetterTemplateWindows();

}  // namespace qor::ledrin::reminders
