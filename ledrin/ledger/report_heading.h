#pragma once
// What the headings of the printed references show: the agency's académie label, the financial year,
// the current establishment's code, name and town, and the working date; and the amount mask.
#include <QDate>
#include <QString>

namespace qor {

struct TEnTeteReference {
    QString academie;       // the agency's académie label
    QString etablissement;  // "code name town"
    int exercice = 0;
    QDate dateTravail;

    // From the program-wide current establishment, year and working date (empty texts without an
    // establishment).
    static TEnTeteReference Courant();
    QString DateTravailTexte() const { return dateTravail.toString(QStringLiteral("dd/MM/yyyy")); }
};

// The year's amount mask; a plain one before the year is read.
QString MasqueMontantEtats();

}  // namespace qor
