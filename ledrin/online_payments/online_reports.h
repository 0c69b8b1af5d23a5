// The prints of the online payments: the receivables before a send, the payments received before they
// are recorded.
#pragma once

#include <memory>

#include "framework/report_heading.h"
#include "ledrin/online_payments/payments_received.h"
#include "ledrin/online_payments/receivables_sent.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::online_payments {

// One row per payment loaded, in the order of the reception.
std::unique_ptr<report::TableDataSource> PreparerEncaissementsRecus(const TdmAssistRecepEncTP& dm);
// "LISTE DES ENCAISSEMENTS DU TELEPAIEMENT RECEPTIONNES au <working date>", A4 landscape, with
// "Total général" of the amounts.
std::unique_ptr<report::Report> EditerEncaissementsRecus(const report::TableDataSource& lignes, const TEntetePage& entete);

// The receivables of an establishment before a send, one row per qualifying receivable.
std::unique_ptr<report::TableDataSource> PreparerListeCreances(TdmCreancesTP& dm, const QString& etablissement);
// "CREANCES DU TELEPAIEMENT", A4 landscape: grouped by establishment then by liaison account, each with
// the totals of the receivables and of what is left to collect, then "Total général".
std::unique_ptr<report::Report> EditerListeCreances(const report::TableDataSource& lignes, const TEntetePage& entete);

// The pending receipts of an establishment between two dates with their lines (a receipt without
// line keeps one row), by number or by payer.
std::unique_ptr<report::TableDataSource> PreparerListeEncaissements(TdmMain& dm, const QString& etablissement,
                                                                    const QDate& debut, const QDate& fin, bool parTireur);
// "LISTES DES ENCAISSEMENTS DE TELEPAIEMENT EN ATTENTE": a receipt's columns on its first line only;
// "Total général" counts each receipt once.
std::unique_ptr<report::Report> EditerListeEncaissements(const report::TableDataSource& lignes, const TEntetePage& entete,
                                                         const QString& etablissement);

}  // namespace qor::ledrin::online_payments
