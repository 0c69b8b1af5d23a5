#pragma once
// The settlement wizard of one deposit account: the mode (zone "T" chooses between the bank file
// and paper orders), the presentation date and the folder, the documents page (its transaction
// opened there: a new settlement's number drawn and its payments stamped), then "Terminer" writes the
// file, commits and names the file. "Terminer" of a new settlement waits for this run's documents to
// be printed; leaving, going back or a failed run after they were printed says they are void.
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/settlement/payment_validation.h"
#include "ledrin/settlement/settlement_reports.h"
#include "ledrin/settlement/settlements.h"

namespace qor::ledrin::settlement {

class TfrmAssistReglement : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    // `reglement` -1 and `numero` the owner's last number for a new settlement; a redo's own id and
    // number otherwise.
    TfrmAssistReglement(TdmReglement& dm, const QString& etablissement, std::int64_t reglement, int compteDepot,
                        int numero, QWidget* owner = nullptr);
    ~TfrmAssistReglement() override;

    // How the documents are shown (the screen preview): whether they were printed from there.
    TApercuDocuments apercu;

    void btEditerClick();
    void btParcourirClick();
    void Precedent();
    void Suivant();
    bool ModeFichier() const { return fichier_; }
    TModeReglement Mode() const;

    QGroupBox* grpModeReglement;  // "Mode de règlement": offered in zone "T" only
    QRadioButton* rbDisquette;
    QRadioButton* rbDocuments;
    QDateEdit* dtpReglement;
    QLineEdit* edRepertoire;
    QPushButton* btParcourir;
    QCheckBox* cbDocuments[5];
    QLabel* lbDocuments[5];
    QPushButton* btEditer;
    QLabel* lbResultat;

  public slots:
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    TdmReglement& dm_;
    QString etablissement_;
    std::int64_t reglement_;
    int compteDepot_;
    int numero_;
    QChar zone_;
    bool sepa_ = false;
    bool choixZone_ = false;
    bool fichier_ = true;
    bool avance_ = true;
    bool imprime_ = false;  // this run's documents went to paper
    std::vector<TAutrePaiement> autres_;
    std::vector<TRgltBRE> fichierBRE_;
    std::vector<TLigneVirement> virements_;
    std::vector<TLigneListe> cheques_, etranger_, nonTresor_;
    bool lignes_[5] = {};

    bool controlePage0();
    void annuler();
    void remplirDocuments();
};

}  // namespace qor::ledrin::settlement
