#pragma once
// The landscape list "CREANCES EN ATTENTE AU <date>" of the cash office's receivables, due date by
// due date: what a reception is about to load, and the received receivables as the list window
// prints them (with the "Util. enc." column, each due date's own remaining amount, a subtitle, the
// nature totals only when sorted by nature).
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::vavuv::posting {
class TdmRegiesMod;
}

namespace qor::vavuv::receptions {

struct LigneRapportCreances {
    QString nature, origine, numero, reference, debiteur, trimestre;
    QDate date;
    Currency global;   // printed (and summed) only where `montrerGlobal`
    Currency reste;
    QString utilisee;  // "N" or "O"
    bool montrerGlobal = true;
};

struct OptionsRapportCreances {
    bool colonneUtilisee = false;
    bool groupeNature = true;
    QString sousTitre;
};

inline const QString kTitreApercuCreances = QStringLiteral("Aperçu avant impression des créances de régisseur");

// The report over `lignes` (copied), under the cash office's page header.
std::unique_ptr<report::Report> CreerRapportCreances(posting::TdmRegiesMod& module, const std::vector<LigneRapportCreances>& lignes,
                                                     const OptionsRapportCreances& options = {});

}  // namespace qor::vavuv::receptions
