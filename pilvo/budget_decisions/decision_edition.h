#pragma once
// The regulatory prints of the decisions: the letter to the accounting officer printed before a
// decision is validated, the vote file (B8.1, B8.2, B8.3, the transmission letter to the authorities
// and the development by operations B10) and the file of the information DBMs, inscriptions d'office
// and authorising-officer decisions (cover page, B9.1, B9.2, B10).
//
// A first edition is more than a print: it creates or numbers the vote DBM and moves the edition
// letters, all in the caller's transaction, and only once the report's printingCompleted() fired; the
// caller commits on 1 and rolls back otherwise, so a closed preview leaves the base as it was. The
// amounts of the working-capital pieces are computed in Currency before the report is built, and a
// first edition keeps the three amounts it printed on the DBM rows so that a re-edition prints them
// again.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/budget_decisions/decision_manager.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget_decisions {

// An edition that printed but whose letters did not move (another user printed it meanwhile): the
// caller rolls back and tells the message.
class EEditionDBM : public EQorError {
  public:
    using EQorError::EQorError;
};

// One service of the printed decisions: credits before the decisions (snapshot of validation) and the
// change they bring, on each side.
struct TServiceEdite {
    QString code, libelle, typeService;
    int ordre = 0;
    Currency depenses, recettes, propD, propR;
    Currency totalDepenses() const { return depenses + propD; }
    Currency totalRecettes() const { return recettes + propR; }
    bool capital() const { return typeService == QLatin1String("Z"); }
};

// The figures of pieces B8.2/B8.3 and B9.1/B9.2, all exact.
struct TChiffresEdition {
    std::vector<TServiceEdite> services;
    Currency fonctD, fonctR, fonctPropD, fonctPropR;     // operating section, before and change
    Currency capD, capR, capPropD, capPropR;             // capital section
    Currency soldeNonCash, variationNonCash;             // non-cash balance of the budget, its change
    Currency subventions, variationSubventions;          // budgeted capital grants, their change
    Currency alienation;                                 // resources from alienations
    Currency compteFinancier, prelevAutorise;            // FONDS_ROULEMENT
    Currency resultatRappel() const { return fonctR - fonctD; }
    Currency resultatVariation() const { return fonctPropR - fonctPropD; }
    Currency resultatTotal() const { return resultatRappel() + resultatVariation(); }
    // CAF (positive) or IAF (negative): `vote` the vote file, whose decisions are not applied yet.
    Currency cafRappel(bool vote) const { return resultatRappel() + soldeNonCash - (vote ? Currency() : variationNonCash); }
    Currency cafVariation() const { return resultatVariation() + variationNonCash; }
    Currency cafTotal(bool vote) const { return cafRappel(vote) + cafVariation(); }
    // Financing table: W >= 0 increases the working capital, W < 0 draws on it.
    Currency subventionsTotal() const { return subventions + variationSubventions; }
    Currency variationFdr(bool vote) const;
    // The proposed draw (0 when negative) and the estimated working capital.
    Currency prelevementPropose() const;
    Currency fdrEstime() const { return compteFinancier - prelevAutorise - prelevementPropose(); }
};

class TdmDBMEdition {
  public:
    TdmDBMEdition(TdmMain& dm, const SessionContext& session);

    // Shows the report; its printingCompleted() tells it was printed. By default the headless mode of
    // the report engine (tests), else nothing is printed: the window sets the preview.
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu apercu) { apercu_ = std::move(apercu); }

    // The letter to the accounting officer; true once printed.
    bool EditerLettre(TDBMGestion& gestion, const TDBMInfos& infos, const QDate& date, int numero);
    bool LettreImprimee() const { return lettreImprimee_; }

    // Edition 0 for the board, 1 for the authorities: 1 when printed, 2 otherwise (question answered
    // No, print cancelled). Raises on a database error, EEditionDBM when the letters did not move and
    // "Type inconnu, impossible d'imprimer." for another type. `infos` gets the vote DBM created.
    int EditerDBM(TDBMGestion& gestion, TDBMInfos& infos, int edition);

    Currency GetCAFIAFRappel(std::int64_t dbmId);
    void GetOPINV_ALIENRESSOURCES(std::int64_t dbmId, Currency& opInv, Currency& alien);

    // What the last edition computed and printed (tests and benchmarks read it).
    const TChiffresEdition& Chiffres() const { return chiffres_; }
    QString LibelleNumeros() const { return numeros_; }
    // The texts of the reports built from the same rows (one entry per printed line).
    static std::unique_ptr<report::Report> CreerDocument(const QString& nom, const std::vector<QStringList>& lignes);

  private:
    TdmMain& dm_;
    SessionContext session_;
    Apercu apercu_;
    bool lettreImprimee_ = false;
    TChiffresEdition chiffres_;
    QString numeros_;
    QDate dateResultatCA_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    bool imprimer(report::Report& r);
    bool controlesVote(TDBMGestion& gestion);
    int editerVote(TDBMGestion& gestion, TDBMInfos& infos, bool autorites, const QString& etat);
    int editerInfo(TDBMGestion& gestion, TDBMInfos& infos, const QString& etat);
    // The figures of the key's decisions (grouping for types 1 and 4, DBM otherwise).
    void calculer(int type, std::int64_t cle, bool premiere, std::int64_t dbmId, bool vote);
    void lireFondsRoulement();
    std::vector<QStringList> lignesB10(int type, std::int64_t cle, bool vote, bool autorites);
};

}  // namespace qor::pilvo::budget_decisions
