#pragma once
// "Réception des rejets du comptable": the transfer folder and the checks of the set, the view of
// the rejections to receive, the print of the reject documents (the reception is committed only once
// they are printed) and the outcome.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "pilvo/transfers/rejection_slips.h"
#include "pilvo/transfers/rejections_reception.h"

namespace qor::pilvo::transfers {

class TfrmAssistRecepRejets : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepRejets(QWidget* owner = nullptr);
    ~TfrmAssistRecepRejets() override;

    TdmAssistRecepRejets& DataModule() { return *dm_; }
    const TResultatReceptionRejets& Resultat() const { return resultat_; }
    void btVisualisationClick();
    void btEditionClick();

    // Page 1: the folder and its two lines. Pages 2 to 4: the folder, read-only
    QLineEdit* edDossier2;
    QPushButton* btVisualisation;
    QLineEdit* edDossier3;
    QPushButton* btEdition;
    QLineEdit* edDossier4;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    // Terminer after a successful run: the final messages.
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepRejets> dm_;
    std::unique_ptr<TdmBordereauxRejets> bordereaux_;
    TResultatReceptionRejets resultat_;
    bool reussi_ = false;

    bool ControlerDossier();
    void actualiserBoutons();
};

}  // namespace qor::pilvo::transfers
