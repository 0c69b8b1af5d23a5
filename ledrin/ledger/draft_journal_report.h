#pragma once
// The printed draft journal ("brouillard") of one establishment and kind of values, and the page
// header every print of the general ledger shares. The rows come from a dataset the caller opened
// and keeps open while the report renders; the totals are sums of the printed amounts, computed
// exactly from the rows (never from the text a column shows).
#include <QChar>
#include <QDate>
#include <QString>
#include <memory>

#include "platform/report/report.h"

namespace qor {

namespace db {
class Dataset;
}
class TdmEcritures;

// What the ledger's page headers show.
struct TEnteteGrandLivre {
    QString academie;       // the agency's académie label
    int annee = 0;          // the financial year
    QString etablissement;  // code, name and town
    QDate dateTravail;
    // The current establishment and the program-wide year and working date.
    static TEnteteGrandLivre Courant();
};

// Adds the page header: académie, year (after `exercice`, "Exercice " or "Exercice : "), establishment,
// page number, working date and the title. Returns the band so that callers can add their columns.
report::Band& AjouterEnteteGrandLivre(report::Report& r, const TEnteteGrandLivre& entete,
                                      const QString& titre,
                                      const QString& exercice = QStringLiteral("Exercice "));

// The amount picture of the prints: the program's amount mask.
QString MasqueMontantEdition();

// The names of the columns the draft journal reads in its dataset.
struct TColonnesBrouillard {
    QString numero, ligne, date, compte, libelle, reference, debit, credit;
    // The entry list's QueryListeEcritures.
    static TColonnesBrouillard Liste();
    // The session validation's qrBrouillard.
    static TColonnesBrouillard Validation();
};

struct TOptionsBrouillard {
    QChar valeurs = QLatin1Char('G');
    QString titre;  // page title
    QString exercice = QStringLiteral("Exercice ");
    QString intituleCompte = QStringLiteral("INTITULE DU COMPTE");
};

// The draft journal over `lignes`: one group per draft number, kept together on a page; date and
// draft number printed on the first line of each entry (and at the top of each page); "TOTAL DEBIT"
// and "TOTAL CREDIT" summed from the rows. Document name and preview caption follow the values.
std::unique_ptr<report::Report> CreerBrouillard(
    db::Dataset& lignes, const TColonnesBrouillard& colonnes, const TOptionsBrouillard& options,
    const TEnteteGrandLivre& entete = TEnteteGrandLivre::Courant());

// The entry list's draft journal: the rows of TdmEcritures::QueryListeEcritures, opened by the caller.
std::unique_ptr<report::Report> CreerBrouillardEcritures(
    TdmEcritures& ecritures, QChar valeurs, const TEnteteGrandLivre& entete = TEnteteGrandLivre::Courant());

}  // namespace qor
