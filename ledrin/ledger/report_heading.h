#pragma once
// The page header every print of the general ledger shares: the agency's académie label, the financial
// year, the current establishment's code, name and town, the page number and the working date; and the
// amount picture of every print of the ledger (balances, journals and account cards included).
#include <QDate>
#include <QString>

#include "platform/report/report.h"

namespace qor {

struct TEnteteGrandLivre {
    QString academie;       // the agency's académie label
    int annee = 0;          // the financial year
    QString etablissement;  // code, name and town
    QDate dateTravail;
    // The current establishment and the program-wide year and working date (empty texts without an
    // establishment).
    static TEnteteGrandLivre Courant();
    QString DateTravailTexte() const { return dateTravail.toString(QStringLiteral("dd/MM/yyyy")); }
};

// Adds the page header: académie, year (after `exercice`, "Exercice " or "Exercice : "), establishment,
// page number, working date and the title. Returns the band so that callers can add their columns.
report::Band& AjouterEnteteGrandLivre(report::Report& r, const TEnteteGrandLivre& entete, const QString& titre,
                                      const QString& exercice = QStringLiteral("Exercice "));

// The amount picture of the prints: the program's amount mask.
QString MasqueMontantEdition();

}  // namespace qor
