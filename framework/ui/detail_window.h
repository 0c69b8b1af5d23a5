#pragma once
// Detail windows: the modal dialogs in which the user creates, modifies, views or deletes one document.
// TfrmCModeleDetail fixes the order of a dialog's life (apply the mode, initialise, load, check, insert
// or update or delete, validate) as virtual operations that each heir fills in; two heirs add the
// "Appliquer" and "Editer" buttons. TfrmModeleDetail is the older plain form.
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QSet>
#include <memory>

#include "framework/form_modes.h"
#include "framework/message_dialog.h"

namespace qor {

class TfrmCModeleDetail : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmCModeleDetail(QWidget* owner = nullptr);

    // A dialog of class T with this owner, its mode applied and the suffix appended to the caption.
    // The caller owns it (and must free it before the owner goes).
    template <class T>
    static std::unique_ptr<T> CreateAcces(QWidget* owner, TFormAcces mode, const QString& suffix);
    // Builds a dialog of class T the same way without owner, shows it modally and frees it.
    template <class T>
    static void ShowCreateModal(const QString& suffix, TFormAcces mode);

    TFormAcces FormAcces() const { return formAcces_; }
    void SetFormAcces(TFormAcces mode) { formAcces_ = mode; }

    // The result the dialog closes with: OK sets mrOk before Valider runs; Valider puts mrNone back to
    // keep the dialog open.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    // Clears every edit and combo box of the dialog that is not read-only.
    void ViderSaisies();

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    virtual void initialiser() {}
    virtual void ActiverControles() {}
    virtual void Charger() {}
    virtual bool ControlerEcran() { return true; }
    virtual bool ControlerSuppression() { return true; }
    virtual void Ajouter() {}
    virtual void Supprimer() {}
    virtual void Modifier() {}
    // The OK step: the checks, then the write of the mode (deletion: its own check first). A check
    // that fails puts the modal result back to none.
    virtual void Valider();
    // Caption word, editable panel and buttons of the mode.
    virtual void AppliquerFormAcces();

    QFrame* PanelDetail;
    QFrame* PanelBouton;
    QPushButton* btOk;
    QPushButton* btAnnuler;
    QPushButton* btFermer;
    QPushButton* btAide;

    // The text of the mode's caption ("Création ", ...; empty for fmStandard).
    static QString CaptionOf(TFormAcces mode);

  public slots:
    void reject() override;

  protected:
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Runs `step` (OK, Appliquer) as a button's handler: true when it ended without exception and the
    // modal result is still mrOk.
    bool runStep();

  private:
    TFormAcces formAcces_ = fmStandard;
    int modalResult_ = mrNone;
    int helpContext_ = 0;

    void onOk();
};

class TfrmCModeleDetailAppliquer : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmCModeleDetailAppliquer(QWidget* owner = nullptr);
    void AppliquerFormAcces() override;
    QPushButton* BtAppliquer;

  protected:
    // "Appliquer": validates and leaves the dialog open; true when the validation went through.
    virtual bool Appliquer();
};

class TfrmCModeleDetailEditer : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    explicit TfrmCModeleDetailEditer(QWidget* owner = nullptr);
    void AppliquerFormAcces() override;
    QPushButton* btEditer;

  protected:
    bool Appliquer() override;
    void showEvent(QShowEvent* e) override;

  private:
    QSet<QObject*> watched_;
    // Every change in an edit or combo box disables "Editer" until the next successful "Appliquer".
    void watchEntries();
};

// The older plain detail form: only a pop-up menu with the main window's euro converter.
class TfrmModeleDetail : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmModeleDetail(QWidget* owner = nullptr);
};

// ---- template code ----

template <class T>
std::unique_ptr<T> TfrmCModeleDetail::CreateAcces(QWidget* owner, TFormAcces mode, const QString& suffix) {
    auto dialog = std::make_unique<T>(owner);
    dialog->SetFormAcces(mode);
    dialog->AppliquerFormAcces();
    dialog->setWindowTitle(dialog->windowTitle() + suffix);
    return dialog;
}

template <class T>
void TfrmCModeleDetail::ShowCreateModal(const QString& suffix, TFormAcces mode) {
    std::unique_ptr<T> dialog = CreateAcces<T>(nullptr, mode, suffix);
    dialog->exec();
}

}  // namespace qor
