#pragma once
// The committed-expense situation written for other tools: an XML extraction (UTF-16, the suite's
// EXTRACTION_QOR envelope) or a dBase IV table, one record per situation row in the situation's order.
#include <QString>
#include <optional>
#include <vector>

#include "pilvo/expense_situation/expense_situation.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::expense_situation {

// A situation row as both formats write it.
struct LigneExtraite {
    QString service, domaine, activite, compte;
    Montants montants{};
    // The available credit; none for a row of an account (its charges count in its line's credit).
    std::optional<Currency> disponible;
    QString extourne;  // "N" or "O"
};

// The rows' texts and available credits. A line's accounts come before its part without account: that
// part carries the line's credit net of what its accounts recorded. What an account recorded counts
// only for its own budget line (the carry restarts at each line, and at the reversal part).
std::vector<LigneExtraite> LignesExtraction(const Situation& situation);

enum class ResultatExtraction {
    Ecrite,    // the file is written; the dialog closes
    Echouee,   // the writing failed (told and logged); the dialog closes
    Refusee,   // the dBase table could not be defined; nothing written, the dialog stays open
};

// The XML document: PARAMETRES (MODULE "PILVO", EXTRACTION "SITUATION DES DEPENSES ENGAGEES",
// VERSION, EXERCICE, ETABLISSEMENT, HORODATAGE), then DEPENSES_ENGAGES with one DEPENSE per row.
ResultatExtraction ExtractionDepensesExecute(TdmMain& dm, const Situation& situation, const QString& etablissement,
                                             int exercice, const QString& fichier);
// The dBase table, named after the chosen file with the dBase extension.
ResultatExtraction ExtractionDepensesDbfExecute(TdmMain& dm, const Situation& situation, const QString& etablissement,
                                                int exercice, const QString& fichier);

// An amount as the workstation writes a number: no grouping, no trailing zeros.
QString TexteMontantExtraction(Currency montant);

}  // namespace qor::pilvo::expense_situation
