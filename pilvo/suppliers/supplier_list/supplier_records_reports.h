#pragma once
// The printed supplier records: general information as one record per supplier or as lines, the
// suppliers' overall operations, and the history of each supplier's operations in the establishment.
// TEditionFournisseurs reads what the list displayed (or only its chosen rows) through the supplier
// data module, computes every printed line (bank details cut for print, the amounts the base does not
// hold, values repeated once) and builds the report; the dialog only previews it.
#include <QString>
#include <memory>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/report_heading.h"
#include "pilvo/suppliers/supplier_list/supplier_list_selection.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/report/report.h"

namespace qor::pilvo::supplier_list {

// The four printouts, in the dialog's order.
enum ListeImpressionFournisseurs : int { liFiches = 0, liLignes = 1, liOperationsGlobales = 2, liHistorique = 3 };

// A bank identifier cut as bank, branch, account and key (5, 5, 11 and 2 characters) separated by
// blanks; as stored abroad (metropole letter "E") or for payment mode 99.
QString FormaterRibEdition(const QString& rib, QChar metropole, int modePaiement);
// An IBAN in groups of four characters separated by blanks.
QString FormaterIbanEdition(const QString& iban);

// The liquidations of the exercise (engaged plus liquidated, less engaged) and the same with the
// reversements added back.
inline Currency LiquideNet(Currency engagPlusLiquide, Currency engagEnCours) { return engagPlusLiquide - engagEnCours; }
inline Currency LiquideExercice(Currency liquideNet, Currency reversements) { return liquideNet + reversements; }

// The line under the title of the line and overall printouts.
QString LibelleSelection(const TabSelectionFournisseurs& tab, bool seulementSelectionnes, const QString& texte);

struct OptionsImpressionFournisseurs {
    int liste = liFiches;
    bool seulementSelectionnes = false;
    bool tiers = false;                    // the payees under each supplier (printouts 0 and 1)
    bool operationsEtablissement = false;  // the establishment's amounts on the records (printout 0)
};

class TEditionFournisseurs {
  public:
    // Over the list's data module, with what the list displays: its selection and sort with the
    // chosen ids, its search text and its advanced-selection conditions.
    TEditionFournisseurs(suppliers::TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                         const ConditionList& conditions);
    ~TEditionFournisseurs();
    TEditionFournisseurs(const TEditionFournisseurs&) = delete;
    TEditionFournisseurs& operator=(const TEditionFournisseurs&) = delete;

    // The print's supplier query on the list's suppliers or on the chosen ones, in the list's sort;
    // false when it cannot be read (the data module logged and told why).
    bool SelectionnerFournisseurs(bool seulementSelectionnes);
    db::Query& Fournisseurs() { return fournisseurs_; }
    QString LibelleSelection(bool seulementSelectionnes) const;
    // The readable advanced conditions, empty for the other selections.
    QString MemoConditions() const;

    // Selects the suppliers and builds the chosen printout; null when the suppliers cannot be read.
    // EQorError "Echec à la lecture de l'historique des opérations" when a history cannot be read.
    std::unique_ptr<report::Report> Creer(const OptionsImpressionFournisseurs& options, const TEntetePage& entete);

    // The preview captions of the printouts.
    static QString Apercu(int liste);
    // Above this many suppliers the history reads each of its queries once for every supplier of the
    // establishment rather than once per supplier (the tests lower it).
    static inline int SeuilHistoriqueGroupe = 20;

  private:
    std::unique_ptr<report::Report> creerFiches(const OptionsImpressionFournisseurs& o, const TEntetePage& entete);
    std::unique_ptr<report::Report> creerLignes(const OptionsImpressionFournisseurs& o, const TEntetePage& entete);
    std::unique_ptr<report::Report> creerGlobales(const OptionsImpressionFournisseurs& o, const TEntetePage& entete);
    std::unique_ptr<report::Report> creerHistorique(const TEntetePage& entete);

    suppliers::TdmFournisseurs& dm_;
    TabSelectionFournisseurs tab_;
    QString texte_;
    ConditionList conditions_;
    db::Query& fournisseurs_;
};

}  // namespace qor::pilvo::supplier_list
