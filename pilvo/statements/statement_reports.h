#pragma once
// The printed budget statements: the detailed statement of credit openings or revenue forecasts (one
// row per budget line, grouped by element), its recapitulation (one row per element, grouped by
// service type) and the history of the budget lines (one row per operation, grouped by service). Each
// prints the suite's page header and reads an in-memory table of the statement tables, which must
// outlive the report.
#include <QChar>
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/statements/work_table.h"
#include "platform/report/report.h"

namespace qor::pilvo::statements {

// What the statement window chose.
struct ChoixEtat {
    QChar utilisation = QLatin1Char('D');  // 'D' credit openings, 'R' revenue forecasts
    int niveau = 0;                        // 0 service, 1 domain, 2 activity, 3 account
    bool unElement = false;                // one element chosen (else: by element)
    bool sautPage = false;                 // each element of the detailed statement on a new page
    QString statutMinuscule = QStringLiteral("provisoire");
    QString statutMajuscule = QStringLiteral("PROVISOIRE");
};

// Titles, captions and print-job names of the statement documents.
QString TitreEtatDetail(const ChoixEtat& choix);
QString TitreRecapEtat(const ChoixEtat& choix);
QString ApercuEtatDetail(const ChoixEtat& choix);
QString ApercuRecapEtat(const ChoixEtat& choix);
QString DocumentEtatDetail(const ChoixEtat& choix);
QString DocumentRecapEtat(const ChoixEtat& choix);

std::unique_ptr<report::Report> CreerEtatDetail(const TableTravail& table, const TEntetePage& entete,
                                                const ChoixEtat& choix);
std::unique_ptr<report::Report> CreerRecapEtat(const TableTravail& table, const TEntetePage& entete,
                                               const ChoixEtat& choix);

// The history: `unService` one service chosen, else all.
struct ChoixHistorique {
    QChar utilisation = QLatin1Char('D');
    bool unService = false;
    QString statutMinuscule = QStringLiteral("provisoire");
    QString statutMajuscule = QStringLiteral("PROVISOIRE");
};
QString TitreHistorique(const ChoixHistorique& choix);
QString ApercuHistorique(const ChoixHistorique& choix);
QString DocumentHistorique(const ChoixHistorique& choix);
std::unique_ptr<report::Report> CreerEtatHistorique(const TableTravail& table, const TEntetePage& entete,
                                                    const ChoixHistorique& choix);

}  // namespace qor::pilvo::statements
