#pragma once
// The print "Historique memoires" (A4 landscape) and the extraction "MEMOIRES" of the mémoires
// history, both over the lines of TdmHistMemoires::Edition. The print shows a document's number,
// codes, client, order reference and date on its first line only, then a total per document: its
// stored amount, or the sum of its printed lines when the selection keeps some of its lines only
// (one prestation, or an advanced condition on the prestation). The XML holds one "MEMOIRE" per
// document with its lines; the dBase table one record per line. Files are written whole or not at all.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/corrections/memoire_history/memoire_history.h"
#include "pilvo/shell/list_report.h"
#include "platform/report/report.h"

namespace qor::pilvo::memoire_history {

std::vector<TLigneListe> LignesHistorique(const std::vector<TLigneEditionMemoire>& lignes, bool totalDesLignes,
                                          int decimales, const QString& masque, const TEntetePage& entete);
std::unique_ptr<report::Report> CreerHistoriqueMemoires(const std::vector<TLigneEditionMemoire>& lignes,
                                                        const QString& ligneSelection, bool totalDesLignes, int decimales,
                                                        const TEntetePage& entete);

enum class ResultatExtractionMemoires { Ecrite, Echouee };
ResultatExtractionMemoires ExtractionXML(TdmMain& dm, const std::vector<TLigneEditionMemoire>& lignes,
                                         const QString& etablissement, int exercice, int decimales, const QString& fichier);
ResultatExtractionMemoires ExtractionDBF(TdmMain& dm, const std::vector<TLigneEditionMemoire>& lignes,
                                         const QString& etablissement, int exercice, const QString& fichier);

}  // namespace qor::pilvo::memoire_history
