#pragma once
// The revenue situation written for other tools: an XML extraction "SITUATION DES RECETTES" (UTF-16,
// the suite's EXTRACTION_QOR envelope) or a dBase IV table, one record per row of the detailed
// situation in its order (the reversal rows last). Amounts are written in one fixed form (a point,
// the year's decimals) whatever the workstation; the file is written whole or not at all, so a
// failed write leaves the previous file. A write refused for want of room is told "Espace disque
// insuffisant", any other failure "Création du fichier impossible. Extraction non effectuée" and
// logged.
#include <QString>
#include <vector>

#include "framework/extraction_writer.h"
#include "pilvo/corrections/revenue_situation/revenue_situation.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenue_situation {

// A row as both formats write it.
struct LigneExtraite {
    QString service, domaine, activite, compte;  // compte: the account's text, without the final blank
    Montants montants{};
    QString extourne;
};
std::vector<LigneExtraite> LignesExtraction(const Situation& situation);

enum class ResultatExtraction {
    Ecrite,   // the file is written; the dialog closes
    Echouee,  // told and logged; the dialog closes, the previous file stays
    Refusee,  // the dBase table could not be defined: nothing written
};

// The envelope of Pilvo's extractions, HORODATAGE in one fixed form ("28/12/2026 10:50:23").
ExtractionEnvelope EnveloppeExtraction(const QString& etablissement, int exercice);

// An amount in the extraction's fixed form: "-1234.50" with the year's decimals.
QString TexteMontant(Currency montant, int decimales);

ResultatExtraction ExtractionRecettesExecute(TdmMain& dm, const Situation& situation, const QString& etablissement,
                                             int exercice, int decimales, const QString& fichier);
ResultatExtraction ExtractionRecettesDbfExecute(TdmMain& dm, const Situation& situation, const QString& etablissement,
                                                int exercice, const QString& fichier);

// The failure of an extraction's write told as the extractions tell it: "Espace disque insuffisant"
// when the writer found the disk full (its texts for that case), else `impossible`, logged as a
// warning "PILVO : " + the error under `tag`.
void SignalerEchecExtraction(TdmMain& dm, const QString& erreur, const QString& impossible, const QString& tag);

}  // namespace qor::pilvo::revenue_situation
