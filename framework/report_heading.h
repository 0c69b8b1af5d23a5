#pragma once
// The one page header every print of the suite shares, whatever its layout: the ministry and
// académie labels (the agency's for an attached establishment), the establishment's code, name,
// address and local authority, the financial year and the working date in the year's date format;
// and the amount picture of the prints.
#include <QDate>
#include <QString>

#include "platform/db/connection.h"
#include "platform/report/report.h"

namespace qor {

class TEtablissement;

struct TEntetePage {
    QString ministere, academie;  // the agency's labels
    QString etablissementId, patronyme, adresse1, adresse2, codePostal, ville;
    QString region, departement, collectivite;
    int exercice = 0;
    QDate dateTravail;
    QString formatDate = QStringLiteral("dd/mm/yyyy");  // the year's short date picture
    QString masqueMontant;                              // the year's amount mask

    // The program-wide current establishment, year, working date and formats (empty establishment
    // texts without one).
    static TEntetePage Courant();
    // The same for a loaded establishment.
    static TEntetePage De(const TEtablissement& etablissement);
    // The establishment read from the base, with the agency's labels when it is attached to one.
    static TEntetePage Lire(db::Connection& connexion, const QString& etablissement);

    QString Etablissement() const;  // "code name town"
    QString Date(const QDate& date) const;
    QString DateTravailTexte() const { return Date(dateTravail); }
};

// Adds the page header: académie, year (after `exercice`, "Exercice " or "Exercice : "), establishment,
// page number, working date and the title. Returns the band so that callers can add their columns.
report::Band& AjouterEntetePage(report::Report& r, const TEntetePage& entete, const QString& titre,
                                const QString& exercice = QStringLiteral("Exercice "));

// A date in the year's short date format (the program's default before the year is read).
QString TexteDateExercice(const QDate& date);

// The amount picture of the prints: the program's amount mask.
QString MasqueMontantEdition();

}  // namespace qor
