#pragma once
// The committed-expense situation: for the expense budget lines of the current establishment, the
// credits opened, the gross and net charges, the reversements, the outstanding commitments, the
// pending liquidations and the credit still available, summed by service, budget line, domain or
// activity, the year's own amounts first, then the amounts carried over by the year-end reversal.
// Every figure comes from the budget lines' counters; the rows are read once and grouped, summed and
// ordered in memory in exact amounts. The data module also runs the checks made before the situation
// opens (documents still awaiting validation, which the printed footnotes mention).
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "platform/text/currency.h"

namespace qor {
class TdmMain;
struct SessionContext;
}  // namespace qor

namespace qor::pilvo::expense_situation {

enum class Presentation { Service = 0, LigneBudgetaire = 1, Domaine = 2, Activite = 3 };

// The selection codes of the dialog's "Sélectionner" items.
enum class Selection { UnElement = 0, CommencantPar = 1, Contenant = 2, Ensemble = 3, Recapitulatif = 4 };

// The element a line of the element list stands for: -1 for what does not apply.
struct TListObject {
    int service = -1;
    int domaine = -1;
    int activite = -1;
    bool operator==(const TListObject&) const = default;
};

struct ElementSituation {
    QString texte;
    TListObject ids;
};

// What the dialog asks for.
struct OptionsSituation {
    Presentation presentation = Presentation::Service;
    Selection selection = Selection::Ensemble;
    TListObject element;      // "Un élément"
    QString texteElement;     // the element list's text, printed in the presentation line
    QString code;             // "commençant par" / "contenant"
    bool avecComptes = false;
    bool comptesUniquement = false;
    bool avecDomaine = false;   // activity presentation: second level
    bool avecActivite = false;  // domain presentation: second level
    bool sautPage = false;
};

// The seven amounts, in the order every report and extraction prints them.
enum Montant { mBudgetise, mChargesBrutes, mReversements, mChargesNettes, mEngagements, mLiquidations, mDisponible };
using Montants = std::array<Currency, 7>;

void Cumuler(Montants& total, const Montants& m);

// One row of the situation.
struct LigneSituation {
    int serviceReferenceId = 0;
    QString scode;
    QString slib;  // service code, "- ", service label
    int ordre = 0;
    QString sextourne;  // "N" the year's amounts, "O" those carried over by reversal
    QString dcode, acode;
    QString dlib, alib;  // as the reports print them (contents depend on the query)
    QString domaineLibelle, activiteLibelle;
    QString typeService;  // blank in the recapitulation by domain or activity
    QString compte;       // account number, "NULL" for the part without account, " " without accounts
    QString clib;         // number, a space and label; "" for the part without account; " " without accounts
    Montants montants{};

    bool Extourne() const { return sextourne == QLatin1String("O"); }
};

// The year's part ("N") of the budget lines whose year's counters moved, then their reversal part
// ("O") of those whose reversal counters moved; `rangee(b)` makes a budget line's row without its part
// and amounts. The revenue situation splits its lines the same way.
template <class Rangee, class Budget, class F>
std::vector<Rangee> EnParties(const std::vector<Budget>& budget, const F& rangee) {
    std::vector<Rangee> annee, extourne;
    for (const auto& b : budget) {
        Rangee l = rangee(b);
        if (b.dansAnnee) {
            l.sextourne = QStringLiteral("N");
            l.montants = b.annee;
            annee.push_back(l);
        }
        if (b.dansExtourne) {
            l.sextourne = QStringLiteral("O");
            l.montants = b.extourne;
            extourne.push_back(l);
        }
    }
    annee.insert(annee.end(), extourne.begin(), extourne.end());
    return annee;
}

// Which of the four queries built the rows.
enum class TypeSituation { Service, RecapService, DomaineActivite, RecapDomaineActivite };

struct Situation {
    TypeSituation type = TypeSituation::Service;
    OptionsSituation options;
    std::vector<LigneSituation> lignes;
    bool IsEmpty() const { return lignes.empty(); }
};

// What the opening checks found; the footnotes of every printed situation follow them.
struct DocumentsEnAttente {
    bool dao = false;           // expenses paid before authorisation awaiting validation
    bool appros = false;        // supply orders awaiting validation
    bool reimputations = false;  // re-imputations not yet issued
};

class TdmSituationDepenses {
  public:
    TdmSituationDepenses(TdmMain& dm, const SessionContext& session);

    TdmMain& Main() { return dm_; }
    const QString& Etablissement() const { return etablissement_; }
    int Exercice() const { return exercice_; }

    // Expenses paid before authorisation received and not confirmed.
    bool IsDAOenAttente();
    // Supply orders of commitment-creating series, not anticipated, not yet validated.
    bool ApproEnAttente();
    // Re-imputations of the establishment's liquidation lines with neither certificate nor number.
    bool ReImputNonEdit();

    // The element list of a presentation, over the expense lines with at least one amount.
    std::vector<ElementSituation> Elements(Presentation presentation);

    // The four queries, read once and summed in memory.
    Situation ConstruireSituationService(const OptionsSituation& options);
    Situation ConstruireRecapService(const OptionsSituation& options);
    Situation ConstruireSituationDomaineActivite(const OptionsSituation& options);
    Situation ConstruireRecapDomaineActivite(const OptionsSituation& options);
    // The situation "Editer" and "Extraire" build for the options (the recapitulation for selection 4).
    Situation Construire(const OptionsSituation& options);
    // The recapitulation printed after the situation was printed from its preview.
    Situation ConstruireRecapitulatif(const OptionsSituation& options);

    // One budget line as read, with its two parts' amounts.
    struct LigneBudget;

  private:
    std::vector<LigneBudget> lire(const OptionsSituation& options, bool filtre);

    TdmMain& dm_;
    QString etablissement_;
    int exercice_ = 0;
};

}  // namespace qor::pilvo::expense_situation
