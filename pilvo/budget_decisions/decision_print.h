#pragma once
// The printed list of the operations still being entered ("Liste des opérations de D.B.M. saisies",
// or of the authorising officer's decisions): one row per line, the level, number, reference and
// label of an operation on its first row and again at the top of each page, the totals of the
// expense and revenue columns.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::budget_decisions {

class TDBMSaisie;

// The rows of the list, read under one snapshot of the base; empty when there is nothing to print.
std::unique_ptr<report::TableDataSource> LireListeDbmSaisie(TDBMSaisie& modele, int filtre, int ordre);
// The report over those rows (the report keeps the rows).
std::unique_ptr<report::Report> CreerListeDbmSaisie(std::unique_ptr<report::TableDataSource> lignes, int nature,
                                                    int filtre, int ordre, const TEntetePage& entete);
// "Aucune décision de l'ordonnateur saisie en attente..." or "Aucune D.B.M. saisie en attente...".
QString MessageListeVide(int nature);
// The caption of the preview.
QString TitreApercuListe(int nature);

}  // namespace qor::pilvo::budget_decisions
