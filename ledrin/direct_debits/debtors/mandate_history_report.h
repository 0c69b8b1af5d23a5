#pragma once
// "DEBITEURS : HISTORIQUES DES MANDATS": the versions of the mandates other than the one in force
// (revoked, lapsed, modified) of an establishment's debtors, or of the chosen ones, one group per
// debtor, newest version first.
#include <QDate>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/debtors/debtors.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::debtors {

struct LigneHistoMandat {
    QString numero, nom, prenom, titulaire, etat, rum, iban, bic;
    QDate dateMaj, signature;
    Currency avance;
};

// `debiteurs` empty: every debtor of the establishment. `tri` 0 name, 1 number, 2 advance total.
std::vector<LigneHistoMandat> LireHistoMandats(TdmMain& dm, const QString& etablissement,
                                               const std::vector<std::int64_t>& debiteurs, int tri);
std::unique_ptr<report::Report> CreerHistoMandats(const TEntetePage& entete, const QString& etablissement,
                                                  const QString& patronyme, const std::vector<LigneHistoMandat>& lignes);

}  // namespace qor::ledrin::direct_debits::debtors
