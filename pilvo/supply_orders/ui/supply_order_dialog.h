#pragma once
// "Approvisionnement": the dialog in which the user creates, modifies or views one supply order of the
// entry window — series and flags, supplier, recipient, delivery point, special operation, message and
// service code, article lines with their totals, market split and budget lines. OK runs the checks,
// then one save (credit and thresholds checked inside its transaction, three attempts); the dialog
// closes with OK only once that save has committed. Nothing is written before.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "framework/ui/detail_window.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/supply_orders/order_checks.h"
#include "pilvo/supply_orders/supply_orders.h"
#include "pilvo/supply_orders/ui/article_line_dialog.h"
#include "pilvo/supply_orders/validated_orders.h"

namespace qor::pilvo::supply_orders {

class TfrmDetailAppro : public TfrmModeleDetail {
    Q_OBJECT
  public:
    enum Mode { mdCreation = 0, mdModification = 1, mdVisualisation = 2 };

    // The dialog on the entry window's current order (modification, view) or a new one. `id` receives
    // the order created (-1 otherwise). mrOk (1) after a committed save, 2 when cancelled or not shown.
    static int ShowCreateModal(Tdmapprovisionnement* dm, int mode, bool attente, std::int64_t& id,
                               QWidget* owner = nullptr);

    // The order `id` in view, from any window (the commitment it became, a list): its own data module;
    // 2 when the order is gone (the user is told) or the dialog is closed.
    static int VoirApprovisionnement(TdmMain& dm, const SessionContext& session, std::int64_t id,
                                     QWidget* owner = nullptr);
    // The current order of the validated orders' list in view, with the navigator that moves along
    // that list and shows each order it reaches.
    static int VoirDepuisListe(TdmMain& dm, const SessionContext& session, TdmapprosListe& liste,
                               QWidget* owner = nullptr);
    // First, previous, next, last order of the list (view from the list only).
    void DBNavigatorClick(int sens);

    TfrmDetailAppro(Tdmapprovisionnement& dm, int mode, bool attente, QWidget* owner = nullptr);
    ~TfrmDetailAppro() override;

    // Modification and view: the freshness check, then the order's fields; false when the dialog is
    // not to be shown.
    bool ChargerAppro();
    // View from elsewhere: the order read by its id; false when it is gone.
    bool ChargerParId(std::int64_t id);
    // OK: the checks, then the save; true when a save committed (the dialog then closes).
    bool Valider();
    // Takes a new line from the article-line dialog, shows it and recomputes the totals.
    void AjouterLigneArticle(const TLigneArticle& ligne);
    void AjouterArticle();
    void ModifierArticle();
    void SupprimerArticle();

    int Mode() const { return mode_; }
    std::int64_t ResultId() const { return resultId_; }
    const std::vector<TLigneArticle>& Articles() const { return articles_; }
    TTotauxAppro Totaux() const;
    budget::TImputationList& Lignes() { return CadreImputation->Lignes(); }
    market::TAffectationMarche* Split() { return split_.get(); }

    QCheckBox* chkDapresModele;
    QComboBox* cbModeles;
    QComboBox* cbSeries;
    QCheckBox* chkBon;
    QCheckBox* chkAnticipe;
    QCheckBox* chkSansImputation;
    suppliers::TPanelFournisseurDF* pnFournisseur;
    QLineEdit* edReference;
    // The view from the validated list: the order's number and edition date, read only.
    QWidget* pnNumero;
    QLineEdit *edNumero, *edDateEdition;
    QComboBox* cbDestinataire;
    QComboBox* cbPointLivraison;
    QComboBox* cbOperation;
    QComboBox* cbMessage;
    QLabel* lbCodeService;
    QComboBox* cbCodeService;
    QCheckBox* chkNonChiffre;
    QCheckBox* chkEmporte;
    QCheckBox* chkPaye;
    QTreeWidget* lvArticles;
    QLabel* lbHT;
    QLabel* lbTVA;
    QLabel* lbTTC;
    market::TPanelMarche* pnMarche;
    budget::TCadreImputation* CadreImputation;
    budget::TRCBCImputationsDBE2* PanelImp;
    QCheckBox* chkModele;
    QAction* ActionAjouterArticle;
    QAction* ActionModifierArticle;
    QAction* ActionSupprimerArticle;
    QWidget* DBNavigator = nullptr;  // shown in the view from the validated orders' list only
    QPushButton* btNavigation[4]{};
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btHelp;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TdmapprosListe* liste_ = nullptr;
    void majNavigateur();
    Tdmapprovisionnement& dm_;
    int mode_;
    bool attente_;
    bool epcp_ = false;
    bool recu_ = false;
    bool serieEngagement_ = false;
    int serieIndexPrecedent_ = -1;
    std::int64_t approId_ = -1;
    std::int64_t resultId_ = -1;
    std::vector<TLigneArticle> articles_;
    std::unique_ptr<market::TAffectationMarche> split_;
    QStringList servicesAutorises_;  // reference codes allowed in the chosen series
    TDroitsAppro droits_;
    QGroupBox* gbSerie;
    QGroupBox* gbSpecifique;
    QGroupBox* gbArticles;
    QWidget* pnModele;
    QWidget* pnUtiliserModele;
    bool chargement_ = false;
    int aide_ = 324;
    // Opened by its id from a list or another window rather than from the entry window.
    bool horsSaisie_ = false;

    void construire();
    bool ligneDejaPrise(const QString& domaine, const QString& activite);
    void brancherSaisie();
    void remplirCombos();
    void charger(db::Dataset& infos, std::int64_t id);
    void afficherArticles();
    void majActionsArticles();
    void cbSeriesChange();
    void chkBonClick();
    void chkAnticipeClick();
    void chkSansImputationClick();
    void chkEmporteClick();
    void chkDapresModeleClick();
    void cbModelesChange();
    void fournisseurChange();
    void pnFournisseurUnknownRaisonSociale();
    void pnFournisseurbtDetailClick();
    void pnMarchebtDetailClick();
    // Leaving a typed combo: its exact item, or (asked, with the right) a new parameter row.
    void quitterCombo(QComboBox* combo);
    void ouvrirFournisseur(int mode);
    void focaliser(ChampAppro champ);
    void viderChamps();
    bool dernierJour() const;
};

}  // namespace qor::pilvo::supply_orders
