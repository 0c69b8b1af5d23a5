#pragma once
// The revenue situation: for the revenue budget lines of the current establishment within the user's
// service, domain and activity restrictions, the forecast, the gross revenues, their cancellations,
// the net revenues, the pending revenue liquidations and the shortfall (moins values) or surplus (plus
// values) left, the year's own amounts first ("N"), then those carried over by the year-end reversal
// ("O", which never has cancellations). Every figure comes from the budget lines' counters; the lines
// are read once, every value bound, and grouped, summed and ordered in memory in exact amounts.
// A group's shortfall and surplus come from its summed residual (forecast - net - pending), except in
// the recapitulation by service, which sums those of its lines: a service with one line 100 under and
// one 30 over shows a shortfall of 100 and a surplus of 30 there, not 70.
#include <QString>
#include <array>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/revenues/revenue_lines.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenue_situation {

using revenues::TRestrictionsUtilisateur;

enum class Presentation { Service = 0, LigneBudgetaire = 1, Domaine = 2, Activite = 3 };
enum class Selection { UnElement, CommencantPar, Contenant, Ensemble, Recapitulatif };

// The selection items a presentation offers, in the dialog's order, and the default one.
std::vector<Selection> SelectionsDe(Presentation p);
Selection SelectionParDefaut(Presentation p);

// The object of an element-list line: -1 for what does not apply to the presentation; in a
// budget-line item a missing domain, activity or account is 0.
struct TListObject {
    int service = -1, domaine = -1, activite = -1, compte = -1;
    bool operator==(const TListObject&) const = default;
};
struct ElementSituation {
    QString texte;
    TListObject ids;
};

struct OptionsSituation {
    Presentation presentation = Presentation::Service;
    Selection selection = Selection::Ensemble;
    TListObject element;   // "Un élément"
    QString texteElement;  // the element list's text, as printed in the presentation line
    QString code;          // "commençant par" / "contenant", trimmed and upper-cased when used
    bool comptesUniquement = false;
    bool avecDomaine = false;   // activity presentation: "Avec domaine et compte"
    bool avecActivite = false;  // domain presentation: "Avec activité et compte"
    bool sautPage = false;
};

// The seven figures, in the order every report and extraction prints them.
enum Montant { mBudgetise, mBrutes, mAnnulations, mNettes, mEnCours, mMoins, mPlus };
using Montants = std::array<Currency, 7>;
void Cumuler(Montants& total, const Montants& m);
// The shortfall and surplus of summed counters: the residual forecast - net - pending, kept as a
// shortfall when 0 or more, as a surplus (its absolute value) when negative.
void Solder(Montants& m);

struct LigneSituation {
    int serviceReferenceId = 0, serviceId = 0, ordre = 0;
    int domaineId = 0, activiteId = 0;  // 0: none
    QString scode, slib;  // slib: code " - " label ("- " in the recapitulation by service)
    QString sextourne;    // "N" or "O"
    QString dcode, acode, dlib, alib;
    QString typeService;
    QString compte, clib;  // account number; number " - " label (a blank by domain or activity)
    Montants montants{};
    // By domain or activity: the service's totals for the row's key (the first five figures), and its
    // shortfall and surplus within the key summed line by line.
    Montants totauxDA{};

    bool Extourne() const { return sextourne == QLatin1String("O"); }
};

enum class TypeSituation { Service, RecapService, DomaineActivite, RecapDomaineActivite };

struct Situation {
    TypeSituation type = TypeSituation::Service;
    OptionsSituation options;
    std::vector<LigneSituation> lignes;
    bool IsEmpty() const { return lignes.empty(); }
};

class TdmSituationRecettes {
  public:
    TdmSituationRecettes(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

    std::vector<ElementSituation> Elements(Presentation presentation);

    Situation PreparerSituationService(const OptionsSituation& options);
    Situation PreparerRecapService(const OptionsSituation& options);
    Situation PreparerSituationDomaineActivite(const OptionsSituation& options);
    Situation PreparerRecapDomaineActivite(const OptionsSituation& options);
    // The detailed situation of the options (the one printed and extracted), and its recapitulation.
    Situation Preparer(const OptionsSituation& options);
    Situation PreparerRecapitulatif(const OptionsSituation& options);

    struct LigneBudget;

  private:
    std::vector<LigneBudget> lire(const OptionsSituation& options, bool filtre);

    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
};

// What the dialog tells before it prints or extracts, empty when it goes on.
namespace textes {
const QString& PasDElement();       // "Pas d'élément choisi"
const QString& PasDeTexte();        // "Pas de texte saisi"
const QString& BudgetSansCode();    // "Budget sans code de gestion !"
const QString& PasDeRecettes();     // "Pas de recettes !"
QString AucunElement(Presentation p);  // the empty domain / activity situation
}  // namespace textes

}  // namespace qor::pilvo::revenue_situation
