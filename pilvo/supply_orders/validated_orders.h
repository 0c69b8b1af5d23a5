#pragma once
// The supply orders already validated into commitments (CONFIRME 'O'): `TdmapprosListe` lists them with
// the ordinary selections and the advanced selection "APPRO", reads the rows of the three prints and
// extractions (general information, articles, market split) and writes the extraction files, XML or
// dBase, whole or nothing. It also reads one validated order for the order dialog shown from the list.
//
// Every statement is built from the code's own text. The establishment, the selection value and the
// advanced conditions' values are bound parameters; the marked criteria (article, market heading,
// purchase procedure) become EXISTS tests on the order's own lines, so a condition never depends on the
// rows the query happens to be built from.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/currency.h"

namespace qor::pilvo::supply_orders {

// Selection indexes of the list ("Tout" ... "Une série", then the advanced selection).
inline constexpr int kSelectionAvancee = 9;

// Numbers of the advanced-selection criteria, as CreerCriteresAppros builds them.
enum CritereAppro : int {
    caNumero = 0,
    caSerie,
    caDateEdition,
    caService,
    caDomaine,
    caActivite,
    caMontant,
    caFournisseur,
    caArticle,
    caRubrique,
    caProcedure,
};

// The information kinds of the prints and extractions.
enum InformationAppro : int { iaGenerales = 0, iaArticles = 1, iaMarches = 2 };

// What selects the listed orders: an ordinary selection (1 to 8) with the id of its search entry, or
// the advanced selection with its conditions.
struct TSelectionAppros {
    int index = 0;
    QString valeur = QStringLiteral("-1");
    ConditionList conditions;
};

// The outcome of an extraction: the message the window shows, and whether it is a success.
struct TResultatExtractionAppros {
    bool ok = false;
    QString message;
};

class TdmapprosListe : public TCDataModule {
  public:
    TdmapprosListe(TdmMain& dm, const SessionContext& session);
    ~TdmapprosListe() override;

    // The shared instance, created at its first user; the last release frees it.
    static TdmapprosListe* ObtenirInstance(TdmMain& dm, const SessionContext& session);
    static void LibererInstance(TdmapprosListe* instance);

    const SessionContext& Session() const { return session_; }
    // The establishment follows public procurement: the market criteria and kind exist.
    bool Epcp() const { return epcp_; }
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }

    db::Query& tqGrilleVisuAppros;
    db::Query& tqListeApprovisionnements;
    db::Query& tqInfos;
    db::Query& tqTravail;
    db::Query& qrInfosMarche;

    // The list of validated orders for a selection and a sort (0 chronological, 1 service, 2 supplier,
    // 3 series, 4 number, 5 edition date), opened.
    void OuvrirListe(const TSelectionAppros& selection, int tri);
    std::int64_t GetIdCourant();
    void Positionner(std::int64_t id);
    // The search entries of an ordinary selection (id, text), from the validated orders.
    std::vector<std::pair<QString, QString>> RemplirValeursSelectionAppros(int selection);

    // The print and extraction rows of a kind, opened.
    void PreparerEdition(const TSelectionAppros& selection, InformationAppro kind, int tri);

    // The kinds a selection allows: flags 1 general, 2 articles, 4 markets (ExtractionInformation).
    int KindsPossibles(const TSelectionAppros& selection) const;

    // Writes the opened print query of `kind` to `fileName`, XML (UTF-16) or dBase IV. The file is
    // replaced only once it is complete; a failure leaves what was there and says why.
    TResultatExtractionAppros Extraire(InformationAppro kind, bool xml, const QString& fileName);

    // The dBase layout of a kind.
    static std::vector<dbf::DbfField> ChampsDbf(InformationAppro kind);

    // The header of one validated order (-1: the list's current row); -1 when there is none, else 0.
    int LireInfos(std::int64_t id);

  private:
    TdmMain& dm_;
    SessionContext session_;
    bool epcp_ = false;
    CritereList criteres_;
    OperateurList operateurs_;

    static inline TdmapprosListe* instance_ = nullptr;
    static inline int utilisateurs_ = 0;

    db::Connection& connexion() { return dm_.MyConnection(); }
    // The AND condition of a selection; `niveau` tells where the marked criteria are tested.
    enum class Niveau { Ordre, LigneArticle, LigneMarche };
    QString filtre(const TSelectionAppros& selection, Niveau niveau) const;
    void lier(db::Query& q, const TSelectionAppros& selection) const;
    void ecrireXml(InformationAppro kind, const QString& fileName);
    void ecrireDbf(InformationAppro kind, const QString& fileName);
};

// The criteria of the advanced selection "APPRO" (the market ones only with `epcp`).
CritereList CreerCriteresAppros(const QString& etablissement, bool epcp);

// Series code + "-" + number, the number alone without a series code (the extraction files' number).
QString NumeroExtraction(const QString& codeSerie, const QString& numero);

}  // namespace qor::pilvo::supply_orders
