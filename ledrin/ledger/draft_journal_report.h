#pragma once
// The printed draft journal ("brouillard") of one establishment and kind of values, and the page
// header every print of the general ledger shares. The rows come from a dataset the caller opened
// and keeps open while the report renders; the totals are sums of the printed amounts, computed
// exactly from the rows (never from the text a column shows).
#include <QChar>
#include <QDate>
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/report.h"

namespace qor::db {
class Dataset;
}  // namespace qor::db

namespace qor::ledrin::ledger {

class TdmEcritures;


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
    const TEntetePage& entete = TEntetePage::Courant());

// The entry list's draft journal: the rows of TdmEcritures::QueryListeEcritures, opened by the caller.
std::unique_ptr<report::Report> CreerBrouillardEcritures(
    TdmEcritures& ecritures, QChar valeurs, const TEntetePage& entete = TEntetePage::Courant());

}  // namespace qor::ledrin::ledger
