#pragma once
// The one page header every print of the suite shares, whatever its layout: the ministry and
// académie labels (the agency's for an attached establishment), the establishment's code, name,
// address and local authority, the financial year and the working date in the year's date format;
// and the amount picture of the prints.
#include <QDate>
#include <QString>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor {

class TEtablissement;

struct TEntetePage {
    QString ministere, academie;  // the agency's labels
    QString etablissementId, patronyme, adresse1, adresse2, codePostal, ville;
    QString region, departement;
    QString collectivite, libelleCollectivite;  // the local authority's kind and its label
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

// The layouts of the page header; each report picks the one its users know.
enum class TStyleEntete {
    // "Académie : " and the académie, the year, "ETABLISSEMENT :" with code, name and town, "Page n°",
    // "Le " and the working date.
    Standard,
    // The same with "Académie de " and the académie.
    AcademieDe,
    // "Académie de " and the académie, the establishment as name, town and code.
    AcademieDeNomVilleCode,
    // The Standard layout in capitals: "ACADEMIE : ", "ETABLISSEMENT :", "PAGE : " and "DATE : " with
    // the working date.
    Capitales,
    // "Académie de " and the académie over the year on the left; "ETABLISSEMENT :" with the code, the
    // name and the town below one another in the middle; "Page n°" over "Le " and the working date on
    // the right.
    AcademieDeBloc,
    // The same block in mixed case across the page's printable width: "Académie de " and the académie
    // over the year on the left; "Etablissement :" with the code, and the name and the town on the
    // lines under it, in the middle; "Page n°" over "Le " and the working date on the right.
    AcademieDeEtablissement,
    // "Académie de : " and the académie, the year, "ETABLISSEMENT :" with the code and the name, then
    // the two address lines and the postcode and town below them (the town line taking the second
    // address line's place when that one is empty), "Page n°", "Le " and the working date.
    AcademieDeAdresse,
    // The statements' identity block: "Ministère :" (in capitals), "Région :" or else "Département :",
    // "Académie :" on the left; "Etablissement :" with the code, the name and the town below it in the
    // middle; "Exercice :", "Edité le :" and "Page :" on the right, across the page's whole width.
    Etat,
    // The statements' full identity block: "Ministère : ", "Académie :" and the local authority on the
    // left ("REGION : " and the region, else "DEPARTEMENT : " and the département, else the local
    // authority's label, else nothing); "Etablissement : " with the code, then the name, the two
    // address lines and the postcode and town below it (moving up into an empty second address line)
    // in the middle; "Exercice :", "Edité le : " and "Page : " on the right.
    EtatAdresse,
    // The same block with the local authority as "Région : " or "Département : ".
    EtatPassation,
};

// Adds the page header in `style`: the identity lines, then the title centred below them (from 15 mm
// down, 6 mm high, the band 24 mm high; from 26 mm down, the band 33 mm high, in the styles that print
// the establishment's address). `exercice` is the year's caption ("Exercice " or "Exercice : ")
// of the two list styles. Returns the band so that callers can add their lines and columns.
report::Band& AjouterEntetePage(report::Report& r, const TEntetePage& entete, const QString& titre,
                                const QString& exercice = QStringLiteral("Exercice "),
                                TStyleEntete style = TStyleEntete::Standard);

// A new landscape list over `lignes`: the lists' margins (6.35 mm all round) and 8-point text, with
// the preview's title and the printed document's name.
std::unique_ptr<report::Report> NouvelleListePaysage(db::Dataset& lignes, const QString& titreApercu,
                                                     const QString& document);

// A date in the year's short date format (the program's default before the year is read).
QString TexteDateExercice(const QDate& date);

// The amount picture of the prints: the program's amount mask.
QString MasqueMontantEdition();

}  // namespace qor
