#pragma once
// General accounting's reception wizards for the budget program's versioned and unnumbered sets (the
// budget, the procurement forecast), in three pages: the welcome text over the transfer folder and
// its "Parcourir"; the check page with the folder, what the set adds, and "Imprimer" between its two
// instructions; the end page with the folder. Leaving the first page needs a folder and a set that
// its data module accepts, unzipped into the wizard's own work folder.
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "framework/ui/folder_wizard.h"

namespace qor {
class TdmReceptions;
}

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepPages : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    ~TfrmAssistRecepPages() override;
    // "Imprimer": the print of what the set brings.
    virtual void btImprimerClick() = 0;

    QLabel* lbDossierControle = nullptr;
    QPushButton* btImprimer = nullptr;
    QLabel* lbDossierFin = nullptr;

  protected:
    explicit TfrmAssistRecepPages(QWidget* owner);
    // `objet` names what is received in the instructions ("le budget"); `controle` adds, under the
    // folder on the check page, what the set shows of its own.
    void ConstruirePages(const QString& bienvenue, const QString& objet,
                         const std::function<void(QWidget*, QVBoxLayout*)>& controle = {});
    // The folder repeated on the check and end pages as they are reached.
    void AfficherDossier(int page);
    // The first page's check: a folder given ("Veuillez renseigner le dossier de transfert."), then
    // `controler` given the folder and a new work folder "`prefixe`-XXXXXX" answers the refusal, if any.
    bool ControlerDossier(const QString& prefixe,
                          const std::function<QString(const QString& dossier, const QString& travail)>& controler);
    TdmReceptions& Receptions() { return *receptions_; }

  private:
    std::unique_ptr<TdmReceptions> receptions_;
};

}  // namespace qor::ledrin::budget_exchange
