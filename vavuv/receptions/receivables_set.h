#pragma once
// The receivables set as the accounting officer's program writes it (CREANCES: CADATE.DBF,
// FCAREG.DBF, FLCAREG.DBF): the situation's identity, then the receivables joined to their due
// dates. Every row is checked before anything is written: its establishment, a number, an origin
// from 1 to 5, amounts not below zero, a number given once; a fault names the file, the row and the
// field.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/text/currency.h"

namespace qor::vavuv::receptions {

inline const QString kGenreCreances = QStringLiteral("CREANCES");
const QStringList& FichiersCreances();

// One row of CADATE.DBF (only the first takes part in the checks).
struct TObjetCADATE {
    QDate ZCADATE, ZCADHAB;
    QString ZCAETSN, ZCAREGIE;
};

// One due date of a receivable: a row of FLCAREG.DBF joined to its FCAREG.DBF row on equal CANUM and
// C4CODE, the texts cut to their widths.
struct TObjetReport {
    QString ETSNUM, CANUM, CAORI, C4CODE, CAREF, CARESP;
    Currency CATDEB, CATCRED;
    QString CAFACTN, CATRIM;
    QDate CADATE;
    Currency CADEBIT, CACREDIT;
    QString CAADRESP, CABDRESP, CACDPRESP, CACORESP;
    bool operator==(const TObjetReport&) const = default;
};

// The situation file's rows (an empty file gives none).
std::vector<TObjetCADATE> LireSituationCreances(const QString& dossier);

struct CreancesJeu {
    int nbFcareg = 0;                  // rows of FCAREG.DBF
    std::vector<TObjetReport> lignes;  // by C4CODE, CAREF, CANUM, duplicates removed
};
// The receivables and their due dates; `etablissement` is the one every row must name.
CreancesJeu LireCreances(const QString& dossier, const QString& etablissement);

}  // namespace qor::vavuv::receptions
