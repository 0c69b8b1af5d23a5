#pragma once
// The debtor list's prints: the debtors shown (or only those selected) with their bank details,
// schedule and pupils, as cards or as lines, and their overall operations (advances, receivables
// still to collect, balance) with the totals summed exactly before the print; the filter caption of
// the selection. The statement is composed from the list's parts with every value bound.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/debtors/debtors.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::ledrin::direct_debits::debtors {

struct EleveImprime {
    QString numero, nom, qualite, categorie;
    Currency tarif;
    bool tarifConnu = false;
};

struct DebiteurImprime {
    std::int64_t id = 0;
    QString numero, nom, prenom, adresse1, adresse2, codePostal, ville, etablissement, patronyme;
    bool ok = false, categories = false;
    QDate debutPrelev, dateEcheancier, dateMaj;
    QString titulaire, bic, iban, rum;
    Currency montantEcheancier, avancesExAnt, verse, utilise, degage, totalCreances;
    std::vector<EleveImprime> eleves;
    Currency TotalAvances() const { return avancesExAnt + verse - utilise - degage; }
    Currency Solde() const { return TotalAvances() - totalCreances; }
};

// The list's debtors (its establishment, selection, search value and sort), only `ids` when not
// empty, with their pupils and what remains to collect of their receivables.
std::vector<DebiteurImprime> LireImpression(TdmDebiteurs& debiteurs, TdmMain& dm, const QString& etablissement, int selection,
                                            const QString& valeur, int tri, const std::vector<std::int64_t>& ids);
// The ids of the list's debtors, in its order.
std::vector<std::int64_t> IdsListe(TdmMain& dm, const QString& etablissement, int selection, const QString& valeur, int tri);
// The caption of a selection kind in the prints ("Pour l'élève " + value...); "Débiteurs sélectionnés"
// when only the selected ones are printed.
QString LibelleFiltre(int selection, const QString& valeur, bool selectionnes);

std::unique_ptr<report::Report> CreerEtatFiches(const TEntetePage& entete, const std::vector<DebiteurImprime>& debiteurs);
std::unique_ptr<report::Report> CreerEtatLignes(const TEntetePage& entete, const QString& filtre,
                                                const std::vector<DebiteurImprime>& debiteurs);
// Landscape; a debtor's advance total, receivables and balance blank when 0; "Totaux" below.
std::unique_ptr<report::Report> CreerEtatOperationsGlobales(const TEntetePage& entete, const QString& filtre,
                                                            const std::vector<DebiteurImprime>& debiteurs);

}  // namespace qor::ledrin::direct_debits::debtors
