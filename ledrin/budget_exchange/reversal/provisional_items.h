#pragma once
// The provisional items of the establishment that wait for the reversal set ("En attente": marked
// "A" by the validation run) and, for each EXTOURNE set sent, the items it carried: the tree, the
// items of a node and the rows of the printed list. Only mandates (MD) and revenue orders (RC) show.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/query.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

// A kind of the tree: "Mandats prévisionnels" (MD), "Recettes prévisionnelles" (RC).
struct TGenreExtourne {
    QString texte, code;
};
const std::vector<TGenreExtourne>& GenresExtourne();

// A node under the root: "En attente" (id -1) or a set sent, with the kinds it holds.
struct TNoeudExtourne {
    std::int64_t id = -1;
    int numero = 0;
    QDateTime date;
    QString texte;
    std::vector<const TGenreExtourne*> genres;
};

class TdmVisuTransfertExtourne {
  public:
    TdmVisuTransfertExtourne(TdmMain& dm, const SessionContext& session);
    ~TdmVisuTransfertExtourne();

    // Read on one consistent view, rolled back: "En attente" first, then the sets from the newest.
    std::vector<TNoeudExtourne> ConstruireArbre();
    // The establishment's EXTOURNE sets: NUMERO, DATE_TRANSFERT.
    db::Query& VoirListeReceptions();
    // The items of a node (-1 waiting, else a set) of one kind ("MD", "RC"; anything else: the
    // mandates then the revenue orders): SERVCODE, NCMPTE, MONTANT, BORD, NORD, FGRSOC, ORIGINE.
    db::Query& VoirListeExtourne(std::int64_t transfertId, const QString& code);
    // The rows of the printed list of a node, dated items only, mandates first: SERVCODE, NCMPTE,
    // MONTANT, BORD, NORD, ECRCOD, TRREF, FGNUM, FGRSOC, GROUPE.
    db::Query& remplirqrImp(std::int64_t transfertId);

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::unique_ptr<db::Query> qrDetail_, qrImp_;
    db::Query& vide(std::unique_ptr<db::Query>& q);
};

}  // namespace qor::ledrin::budget_exchange
