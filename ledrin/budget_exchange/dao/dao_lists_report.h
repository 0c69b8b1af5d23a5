#pragma once
// The prints of the DAO lists: the waiting DAO of one kind (from their list window) and the DAO of
// the node chosen in the transfers window. Both share one landscape layout: the page header with the
// list's title, seven columns of which the fifth is the list's own (the comment, or the kind), and
// the total of the amounts.
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::ledrin::budget_exchange {

struct TDAOenAttente;
struct TLigneDAO;

// One printed line.
struct TLigneEtatDAO {
    QString service, comptePaiement, nature;
    Currency montant;
    QString cinquieme;  // the list's own column
    QDate dateValidation;
    QString compteNature;
};

// "Diverses dépenses" for 'D', "Menues dépenses" for 'M', blank for another kind.
QString LibelleGenreDAO(const QString& type);

// "Aucune dépense avant ordonnancement à éditer"
QString TexteAucuneDAOaEditer();

// The waiting DAO of kind `type` ('D' or 'M'), with their comments: "Diverses DAO en attente" or
// "Menues depenses en attente".
std::unique_ptr<report::Report> CreerEtatDAOenAttente(const std::vector<TDAOenAttente>& lignes,
                                                      const TEntetePage& entete, const QString& type);

// The DAO of a node of the transfers window under `titre`, each with its kind: "Transfert DAO".
std::unique_ptr<report::Report> CreerEtatTransfertDAO(const std::vector<TLigneDAO>& lignes,
                                                      const TEntetePage& entete, const QString& titre);

}  // namespace qor::ledrin::budget_exchange
