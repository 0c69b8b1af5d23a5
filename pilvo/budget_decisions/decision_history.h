#pragma once
// The history of the budget modifications: the operations of the establishment's validated decisions
// (authorising officer's, information, vote, inscription d'office), filtered by kind, operation code,
// decision number or amount, and their lines printed ("Liste des opérations de modifications du
// budget historisées"). Every filter value reaches the server bound.
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget_decisions {

// The selections of the list, in the order of its combo.
enum class TSelectionHisto { Tout = 0, Ordonnateur, TypeDBM, TypeOperation, NumeroDBM, NumeroDO, Montant };

struct TFiltreHisto {
    TSelectionHisto selection = TSelectionHisto::Tout;
    QString valeur = QStringLiteral("-1");  // the chosen value of the search combo
    Currency montant;                       // selection Montant
};

class TdmHistoDBM {
  public:
    TdmHistoDBM(TdmMain& dm, const SessionContext& session);
    // The selections' captions.
    static QStringList Selections();
    // The search values of a selection (value, text); empty for those without.
    std::vector<std::pair<QString, QString>> ValeursSelection(TSelectionHisto selection);
    // One row per operation: OPERATION_ID, NUMERO_DBM, HIDDEN_NUMERO_DBM, NUMERO_OP, TYPE_OPERATION,
    // TYPE_OPERATION2, INFO_VOTE, REFERENCE, IO, DATE_VALIDATION; ordered by operation number.
    void OuvrirListe(db::Query& query, const TFiltreHisto& filtre);
    // The print's rows, read on one snapshot.
    std::unique_ptr<report::TableDataSource> LireImpression(const TFiltreHisto& filtre);
    static QString SousTitre(const TFiltreHisto& filtre);
    static std::unique_ptr<report::Report> CreerEtat(std::unique_ptr<report::TableDataSource> lignes,
                                                     const TFiltreHisto& filtre, const TEntetePage& entete);

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString condition(const TFiltreHisto& filtre, db::NamedValues& valeurs) const;
};

}  // namespace qor::pilvo::budget_decisions
