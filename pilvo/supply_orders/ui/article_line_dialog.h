#pragma once
// "Ligne article-approvisionnement": the dialog in which one article line of a supply order is entered
// (creation, with "Appliquer" for several lines in a row) or changed. The article comes from the
// catalogue or is typed freely; "A conserver" keeps it in the catalogue (created or updated in its own
// transaction). The total TTC follows what is typed. Catalogue rows and VAT rates are written only by
// a user who may change them (read-write access to the articles, to the supply parameters).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/supply_orders/supply_orders.h"

namespace qor::pilvo::supply_orders {

// The user's rights the dialog looks at: read-write access (fmReadWrite) to ActionApproArticles for
// the catalogue, to ActionParamAppro for the VAT rates.
struct TDroitsAppro {
    int articles = 0;
    int parametres = 0;
    bool Articles() const { return articles == fmReadWrite; }
    bool Parametres() const { return parametres == fmReadWrite; }
    // The session user's rights (none without a user).
    static TDroitsAppro DuUtilisateur(const SessionContext& session);
};

class TfrmDetailLigneArticleAppro : public TfrmModeleDetail {
    Q_OBJECT
  public:
    // Each confirmed new line (OK or "Appliquer") is handed to `ajouter`, which owns it from then on.
    using TAjoutLigne = std::function<void(const TLigneArticle&)>;

    // Mode 0 creates (`ligne` unused), mode 1 changes `ligne` in place. mrOk (1) after a confirmed
    // line, 2 otherwise.
    static int ShowCreateModal(Tdmapprovisionnement* dm, int mode, TLigneArticle* ligne, bool anticipe,
                               const TAjoutLigne& ajouter, const TDroitsAppro& droits, QWidget* owner = nullptr);

    TfrmDetailLigneArticleAppro(Tdmapprovisionnement& dm, int mode, TLigneArticle* ligne, bool anticipe,
                                TAjoutLigne ajouter, const TDroitsAppro& droits, QWidget* owner = nullptr);
    ~TfrmDetailLigneArticleAppro() override;

    // OK: the checks, then the line; true when the line was confirmed (the dialog then closes).
    bool Valider();
    // "Appliquer": the same, then the fields cleared for the next line; the dialog stays open.
    bool Appliquer();
    // Leaving the article and the rate (the rate's also run by OK before its checks: false when it
    // refused the rate).
    void cbArticleExit();
    bool cbTVAExit();
    void CalculerTotal();

    QComboBox* cbArticle;
    QCheckBox* chkConserver;
    QLineEdit* edReference;
    QLineEdit* edUnite;
    TNombreCurrency* edPrixUnitaire;
    QComboBox* cbTVA;
    TNombreCurrency* edQuantite;
    TNombreCurrency* edRemise;
    TNombreCurrency* edTotal;
    QLineEdit* edObservation;
    QPushButton* btAppliquer;
    QPushButton* btOk;
    QPushButton* btAnnuler;
    QPushButton* btAide;

  private:
    enum class Issue { Confirmee, Doublon, Erreur };
    Tdmapprovisionnement& dm_;
    int mode_;
    TLigneArticle* ligne_;
    bool anticipe_;
    TAjoutLigne ajouter_;
    TDroitsAppro droits_;
    std::vector<TLigneArticle> catalogue_;
    TLignesComboAppro taux_;
    int decimales_;

    void construire();
    void remplirArticles();
    void remplirTaux();
    void afficherArticle();
    // The catalogue entry the combo's text names exactly; -1 for a free article.
    int articleChoisi() const;
    Currency taux() const;
    QString tvaId() const;
    bool controler();
    Issue traiterConserverArticle();
    Issue validerLigne();
    void viderPourSuivante();
    bool confirmer();
};

}  // namespace qor::pilvo::supply_orders
