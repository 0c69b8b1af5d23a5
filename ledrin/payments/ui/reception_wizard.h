#pragma once
// The wizard "Réception des paiements": internal payments (the establishments to receive, the grouping
// of suppliers with beneficiaries created by hand) or one outside payment file (a transfer folder of
// 240-character records, or a SEPA file), its payment account, its print, then the reception. The two
// small windows show an establishment's documents and a supplier's grouping candidates.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/wizard_window.h"
#include "ledrin/payments/external_reception.h"
#include "ledrin/payments/payment_reception.h"
#include "platform/report/report.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace qor::ledrin::payments {

class TfrmAssistRecepPaiements : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepPaiements(QWidget* owner);
    ~TfrmAssistRecepPaiements() override;

    // The establishments the user may access (the program-wide list at creation).
    void SetEtablissementsAccessibles(const QStringList& codes);
    // Chooses a mode: the pages of the other mode are hidden, the mode's put in its order.
    void ChoisirMode(bool externes);
    // "Visualiser...": the documents of the current establishment.
    void VisualiserClick();
    // The grouping detail of a row of the grouping grid.
    void ModifierRegroupement(int ligne);
    // "Imprimer" of the print page.
    void ImprimerClick();
    // The print preview (tests replace it).
    std::function<void(report::Report&)> apercu;

    QRadioButton *rbInternes, *rbExternes;
    QWidget *TabSheet1, *TabSheet2bis, *TabSheet2, *TabSheet2Sup, *TabSheet3Bis, *TabSheet3BSup, *TabSheet3, *TabSheet4Bis,
        *TabSheet4;
    QTableWidget *grEtablissements, *grRegroupement;
    QPushButton *btVisualiser, *btParcourir, *btImprimer;
    QLabel *lbIndication, *lbFichier, *lbEtablissement, *lbFichierImpression, *lbFichierFin, *lbMontantNul;
    QLineEdit *edDossier, *edDossierCompte, *edDossierImpression, *edDossierFin;
    QComboBox* cbComptes;

    const TPaiementsLus& Lus() const { return lus_; }
    const TResultatReception& Resultat() const { return resultat_; }

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    bool controlerExterne();
    bool externe_ = false, modeChoisi_ = false, sepa_ = false;
    QChar zone_ = QLatin1Char('M');
    std::unique_ptr<TdmAssistRecepPaiements> dmInternes_;
    std::unique_ptr<TdmReceptionExterne> dmExternes_;
    QStringList accessibles_, coches_;
    std::vector<TLigneRegroupement> regroupement_;
    TPaiementsLus lus_;
    TEtablissementFichier etablissement_;
    std::vector<TComptePaiementFichier> comptes_;
    bool retraiter_ = false;
    TResultatReception resultat_;
    int pageAffichee_ = 0;  // the page shown last: coming back to the establishments keeps their ticks
};

// "Visualisation des paiements d'un établissement": its documents to receive.
class TfrmVisuPaiementEtab : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuPaiementEtab(const QString& etablissement, const std::vector<TPieceAReceptionner>& pieces, QWidget* parent);
    static constexpr int kAide = 5222;
    QLineEdit* edEtablissement;
    QTableWidget* grPaiements;
};

// "Détail du regroupement": the supplier and its candidates, each toggled by a double-click, the Enter
// key or the pop-up "Modifier...".
class TfrmDetailRegroupement : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailRegroupement(TBeneficiaire& fournisseur, QChar zone, QWidget* parent);
    static constexpr int kAide = 5224;
    void Basculer(int ligne);
    QLineEdit *edRaisonSociale, *edCompte, *edDomiciliation;
    QTableWidget* grCandidats;

  private:
    TBeneficiaire& fournisseur_;
    QChar zone_;
};

void RegisterPaymentReceptionWindows();

}  // namespace qor::ledrin::payments
