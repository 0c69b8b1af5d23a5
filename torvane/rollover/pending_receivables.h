#pragma once
// The receivables of the previous base whose link account has no counterpart in the new chart: the
// accounts found, the receivables left out because settled, and the list the bursar prints to give
// them a new link account in the new year ("créances en attente").
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::torvane::rollover {

// The receivables still carried: those whose amount collected differs from their current version's
// total (`nonSoldees`); the others the query returned (`soldees`) are left out everywhere after.
void ListerCreancesNonSoldees(db::Connection& ancienne, QStringList& nonSoldees, QStringList& soldees);

// The reference accounts (previous base's identifiers) of the link accounts of pending receivables
// with no counterpart in the new chart authorised for receivables ("CREET", or "CREAG" too for the
// agency's own), for the agency and for the other establishments.
struct ComptesSansCorrespondance {
    QStringList agence, autres;
    bool vide() const { return agence.isEmpty() && autres.isEmpty(); }
};
ComptesSansCorrespondance ChercherComptesSansCorrespondance(db::Connection& ancienne, db::Connection& nouvelle,
                                                            const QStringList& soldees);

// The rows of the two sections: external revenues under a convention (one row per due date: a
// receivable falls due once, on its date, for its current total; by establishment, receivable date)
// and every other receivable (by establishment, origin, receivable date). Every list reaches the
// statement bound.
std::unique_ptr<db::Query> RequeteCreancesEnAttenteRE(db::Connection& ancienne, const ComptesSansCorrespondance& comptes,
                                                      const QStringList& soldees);
std::unique_ptr<db::Query> RequeteCreancesEnAttenteAutres(db::Connection& ancienne,
                                                          const ComptesSansCorrespondance& comptes,
                                                          const QStringList& soldees);

// The due dates a page of the external-revenue section holds.
inline constexpr int kLignesParPageCreancesRE = 18;

// "CREANCES RECETTES EXTERNES EN ATTENTE" then "CREANCES EN ATTENTE", each on pages of its own with
// its own header (page numbers running on), a section printed only when it has rows; `entete` names
// the agency and the new year; amounts in `masque`. In the first, an establishment is kept together
// and starts on a new page when less than 50.8 mm are left, a receivable is kept together.
std::unique_ptr<report::Report> CreerEtatCreancesEnAttente(db::Dataset& re, db::Dataset& autres,
                                                           const TEntetePage& entete, const QString& masque);

// The label of an origin code: 1 "Elève", 2 "Recettes", 3 "Reversements", 5 "Recettes mémoires",
// any other as stored.
QString LibelleOrigine(const QString& code);

}  // namespace qor::torvane::rollover
