#pragma once
// The reports of pending payments the change of year leaves behind, read on the previous base:
// deferred payments and manual payments awaiting validation, by establishment with totals.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::torvane::rollover {

enum class PaiementsEnAttente { Differes, Manuels };

// The rows column1 .. column9 (establishment, its name, payment, reference, beneficiary, amount, link
// account, recipient, payment line), identical rows once, ordered by establishment, beneficiary,
// payment.
std::unique_ptr<db::Query> RequetePaiementsEnAttente(db::Connection& ancienne, PaiementsEnAttente genre);

// The amount picture of the previous base: its number of decimals, thousands separated.
QString MasqueMontantAnterieur(db::Connection& ancienne);

// The report over those rows ("PAIEMENTS DIFFERES au <date>" or "PAIEMENTS MANUELS au <date>"). On the
// deferred one the reference, beneficiary and link account of a payment print on its first line of
// each page only.
std::unique_ptr<report::Report> CreerEtatPaiements(db::Dataset& lignes, PaiementsEnAttente genre, const TEntetePage& entete,
                                                   const QString& masque, const QDate& date);

}  // namespace qor::torvane::rollover
