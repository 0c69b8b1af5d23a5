#pragma once
// The accountant's rejections ready to go back to the budget program ("Rejets"): the tree of the
// pending rejections and of the REJET sets sent, each with the kinds of documents it holds, the
// rejections of a node, and the rows of the printed list. A rejection shows once the validation run
// dated it; the reversal origins (MX, RX) belong to no kind and never show.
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

// A kind of the tree: its caption and code (the first origin of the kind) and its origins.
struct TGroupeRejets {
    QString texte, code;
    QStringList origines;
};
// Mandats (MD, AO, RG), Reversements (RV), Recettes (RC, RM, RE), Annulation Recettes (AR, AM, AE),
// Réimputations (MR, RR), in the tree's order.
const std::vector<TGroupeRejets>& GroupesRejets();

// A node under the root: "En attente" (id -1) or a set sent, with the kinds it holds.
struct TNoeudRejets {
    std::int64_t id = -1;
    int numero = 0;
    QDateTime date;
    QString texte;
    std::vector<const TGroupeRejets*> groupes;
};

class TdmVisuRejet {
  public:
    TdmVisuRejet(TdmMain& dm, const SessionContext& session);
    ~TdmVisuRejet();

    // Read on one consistent view: "En attente" first, then the sets from the newest.
    std::vector<TNoeudRejets> ConstruireArbre();
    // The establishment's REJET sets: NUMERO, DATE_TRANSFERT, by number from the highest.
    db::Query& VoirListeReceptions();
    // The rejections of a node (-1 pending, else a set) of one kind (its code; any other code: all):
    // SERVICE, COMPTE, MONTANT, BORDEREAU, ORDRE, ORIGINE, MOTIF (the reason's label, "Autre motif"
    // without one), ECRCOD.
    db::Query& VoirListeRejets(std::int64_t transfertId, const QString& code);
    // The rows of the printed list of a node, by heading.
    db::Query& remplirqrImp(std::int64_t transfertId);
    // The accountant who signs the printed list: the agency's, for an establishment it keeps.
    QString Comptable();

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::unique_ptr<db::Query> qrDetail_, qrImp_;
};

}  // namespace qor::ledrin::budget_exchange
