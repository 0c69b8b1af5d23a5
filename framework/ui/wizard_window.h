#pragma once
// The wizard template: pages in a page control without tabs, driven by "Précédent", "Suivant",
// "Terminer", "Annuler", "Fermer" and "Aide". A heir lays out its pages, checks each page before the
// user leaves it (ControlePage) and performs the operation on "Terminer" from the second-to-last page
// (Executer); the last page shows the outcome.
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "framework/ui/folder_dialog.h"

namespace qor {

class TfrmModeleAssistant : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmModeleAssistant(QWidget* owner = nullptr);

    // Builds a wizard of class T, shows it modally with this caption, frees it; the modal result.
    template <class T>
    static int ShowCreateModal(const QString& caption);

    // Sets the buttons for the page now shown, then runs ChangementPage. Heirs call it for the first page.
    void pcReceptionChange();
    // Shows a page and runs the page-change handler.
    void GoToPage(int index);
    void btPreviousClick();
    void btNextClick();
    void btEndClick();

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // The folder dialog of the wizards that ask for a transfer folder.
    TFolderDialog* fdRepCG;

    // The left panel: the suite's picture over the wizard's title and the page reached, unless an
    // heir puts its own picture there.
    QFrame* pnImage;
    QLabel* lbImage;
    QLabel* lbTitreAssistant;
    QLabel* lbEtape;  // "Etape 2 sur 4" among the pages shown
    QTabWidget* pcReception;
    QFrame* pnToolsBar;
    QPushButton* btPrevious;
    QPushButton* btNext;
    QPushButton* btCancel;
    QPushButton* BoutonAide;
    QPushButton* btEnd;
    QPushButton* btAnnuler;

  public slots:
    // Leaving by "Annuler", Escape or the window's close button: asks first while the operation is
    // not finished (every page but the last).
    void reject() override;

  protected:
    // The question of "Annuler" while the operation is not finished (every page but the last); true
    // when the user may leave.
    bool ConfirmerAbandon();
    void changeEvent(QEvent* event) override;
    virtual void ChangementPage(int page) = 0;
    virtual bool ControlePage(int page) = 0;
    virtual void Executer() = 0;

  private:
    int helpContext_ = 0;
    void montrerEtape();
    int visiblePage(int from, int step) const;
};

// Appends a blank page to a wizard's pages; `layout` receives the page's layout.
QWidget* NouvellePageAssistant(QTabWidget* pages, QVBoxLayout*& layout);

template <class T>
int TfrmModeleAssistant::ShowCreateModal(const QString& caption) {
    auto wizard = std::make_unique<T>(nullptr);
    wizard->setWindowTitle(caption);
    return wizard->exec();
}

}  // namespace qor
