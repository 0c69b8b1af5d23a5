#pragma once
// "Historiques d'extourne": the reversal receptions of the current establishment, each with the
// reversal mandates and revenue orders it created, read on snapshots of the base; nothing is
// written. A set received in several establishments shows in each one only its own receptions.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
namespace db {
class Query;
}
}  // namespace qor

namespace qor::pilvo::reversals {

// What a node of the history's tree stands for; the "Mandats" and "Ordres de recette" nodes carry
// their reception's values.
struct TNoeudExtourne {
    std::int64_t receptionId = 0;
    int numero = 0;
    QDateTime date;
    QString etabOrigine;
};

// One reception shown in the tree, with the kinds of documents it created.
struct TReceptionHisto {
    TNoeudExtourne noeud;
    QString texte;  // "n° 3 du 15/01/2019 (0750099Z)"
    bool mandats = false, ordres = false;
};

// The lists of the detail grid.
enum TGenreHistoExtourne { ghReceptions = 0, ghReceptionsNumero = 1, ghMandats = 2, ghOrdres = 3 };

class TdmHistoExtourne {
  public:
    TdmHistoExtourne(TdmMain& dm, const SessionContext& contexte);
    ~TdmHistoExtourne();
    TdmHistoExtourne(const TdmHistoExtourne&) = delete;
    TdmHistoExtourne& operator=(const TdmHistoExtourne&) = delete;

    // The establishment's receptions, the latest number first; of several receptions of one number
    // from one sending establishment only the first is shown. Read on one snapshot; an error is
    // logged and raised.
    std::vector<TReceptionHisto> ConstruireArbre();

    // Opens the list of `genre` (the receptions; those of one number, date and sender; their
    // mandates with a supplier; their revenue orders) on a fresh snapshot; true when it is not
    // empty. An error is logged and raised, the previous list closed.
    bool VisuDetailOrdresDePaiement(TGenreHistoExtourne genre, const QString& etabOrigine, const QDateTime& date,
                                    int numero);
    // The list opened last (null before the first or after a failure).
    db::Query* Detail() const { return detail_.get(); }
    // The column of the list that takes the width the others leave.
    static int ColonneLibre(TGenreHistoExtourne genre);

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::unique_ptr<db::Query> detail_;
};

// The caption of a reception's node: "n° " number " du " date (and time when it has one), then the
// sending establishment in brackets when it is not the receiving one.
QString LibelleReceptionExtourne(int numero, const QDateTime& date, const QString& etabOrigine,
                                 const QString& etablissement);

}  // namespace qor::pilvo::reversals
