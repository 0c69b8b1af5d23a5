#pragma once
// The dialog where the authorising officer completes one waiting DAO of the list: its budget lines
// (one service and one account for all), and by kind its supplier, reference, comment, documents and
// split over the procurement nomenclature. "Suivant" saves and goes on to the next DAO of the list
// that is not rejected. DAOs are never created here: they arrive by reception.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <memory>

#include "pilvo/expenses/dao/dao.h"
#include "pilvo/market/market_split.h"

namespace qor {
class TBoutonStandard;
}

namespace qor::pilvo::budget {
class TCadreImputation;
class TRCBCImputationsDBE2;
}  // namespace qor::pilvo::budget

namespace qor::pilvo::suppliers {
class TPanelFournisseur;
}  // namespace qor::pilvo::suppliers

namespace qor::pilvo::market {
class TPanelMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::dao {

class TfrmVisuDAO;

class TfrmDetailDAO : public QDialog {
    Q_OBJECT
  public:
    // Mode 1 modification, 2 view; 0 (creation) shows nothing and answers 2, as does a missing list.
    static int ShowCreateModal(int mode, TfrmVisuDAO* liste);

    TfrmDetailDAO(int mode, TfrmVisuDAO& liste, QWidget* parent = nullptr);
    ~TfrmDetailDAO() override;

    // 6 when the list's current DAO is loaded, else the answer of the message shown.
    int ChargerInfosDAO();
    void AfficherDAO();
    bool ControlerEcran();
    // 1 saved, 0 not saved, -1 without line.
    int Enregistrer();
    void btOKClick();
    void BtSuivantClick();
    // A typed supplier name that matches none: offers to create it (read-write access to suppliers).
    void pnFournisseurUnknownRaisonSociale();
    // The supplier panel's "Détail": the supplier dialog on the chosen supplier, changeable with
    // read-write access outside view mode.
    void pnFournisseurbtDetailClick();

    // For tests: the frame's lines, the boxes.
    budget::TCadreImputation* CadreImputation;
    budget::TRCBCImputationsDBE2* PanelImp;
    suppliers::TPanelFournisseur* pnFournisseur;
    market::TPanelMarche* pnMarche;
    QLineEdit* edReference;
    QLineEdit* edCommentaire;
    QSpinBox* sePieces;
    QLineEdit* edMontant;
    QLabel* lbValidite;
    QLineEdit* edImputationRecue;
    TBoutonStandard* btSuivant;
    TBoutonStandard* btOK;
    TBoutonStandard* btAnnuler;
    TBoutonStandard* btFermer;

  private:
    int mode_;
    TfrmVisuDAO& liste_;
    TdmDAO& dm_;
    bool epcp_ = false;
    int genre_ = 0;
    int daoId_ = -1;
    Currency montant_;
    // The account number a new line keeps while its domain and activity are chosen.
    QString compteVoulu_;
    QLabel* lbReception_;
    QLineEdit* edNature_;
    QLineEdit* edDate_;
    QWidget* boxDescription_;
    std::unique_ptr<market::TAffectationMarche> affectation_;
    void construire();
    void brancherPicker();
    void proposerImputationRecue();
    bool controlerLigne(Currency montant);
    void detailMarche();
    void ouvrirFournisseur(int mode);
    bool droitFournisseurs() const;
};

}  // namespace qor::pilvo::dao
