#pragma once
// The history of the expenses paid before authorisation already sent to the budget program: for one
// kind and a period of validation dates, each DAO line (a positive credit line of its entry) with the
// date of the set that carried it; and its print, where a set's date heads only the first of its
// consecutive lines.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

struct TLigneHistoriqueDAO {
    std::int64_t ecritureId = 0;
    QString type;  // "D" or "M"
    QString nature, serviceCode, commentaire;
    QDate dateValidation, dateTransfert;
    Currency credit;
    QString numCompteNature, numComptePaiement;
};

class TdmHistoriqueDao {
  public:
    TdmHistoriqueDao(TdmMain& dm, const SessionContext& session);

    // The kind of a selection index: 0 miscellaneous ("D"), any other petty ("M").
    static QString Type(int indexType);
    // The first validation date of the establishment's sent DAO of the kind; the working date when
    // there is none.
    QDate RechercherDateDebut(int indexType);
    // The sent DAO lines of the kind validated from `debut` to `fin` included, by set date, payment
    // account, validation date, nature, service, account by nature, comment and amount.
    std::vector<TLigneHistoriqueDAO> SelectionnerHistorique(int indexType, const QDate& debut, const QDate& fin);

  private:
    TdmMain& dm_;
    SessionContext session_;
};

// "Historique des dépenses avant ordonnancement - Diverses dépenses" (or "Menues dépenses") over the
// lines, with the period and the total.
std::unique_ptr<report::Report> CreerEtatHistoriqueDAO(const std::vector<TLigneHistoriqueDAO>& lignes,
                                                       const TEntetePage& entete, int indexType, const QDate& debut,
                                                       const QDate& fin);

}  // namespace qor::ledrin::budget_exchange
