#pragma once
// The printed collection history "HISTORIQUE DES ENCAISSEMENTS": A4 landscape, the selection described
// under the title, one line per receipt line, the total.
#include <QDate>
#include <memory>
#include <vector>

#include "ledrin/receivables/history/collection_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::history {

struct EnteteHistorique {
    QString academie, etablissement;  // the establishment: id, name and town
    int exercice = 0;
    QDate dateTravail;
    QString sousTitre;            // what the selection keeps
    QString selectionAvancee;     // the readable advanced conditions, one a line
    QString agence;               // the current establishment's agency
};

// The subtitle of a selection: "ETABLISSEMENT : ", "CREANCE : ", "TIREUR : ", "COMPTE DE PAIEMENT : "
// or "NUMERO DE CHEQUE : " with the search text, then "ORIGINE : " with the origin's label.
QString SousTitreHistorique(int selection, const QString& texteRecherche, int origine);

std::unique_ptr<report::Report> CreerHistoriqueEncaissements(const std::vector<LigneHistorique>& lignes,
                                                             const EnteteHistorique& entete);

}  // namespace qor::ledrin::history
