#pragma once
// The queries the entries set is filled from. Every document query is restricted by the holder of
// the documents it reads (a slip, a reversal reception, a certificate, an invoice...): for a new set,
// the establishment's holders not sent yet; for a reprise, those stamped with the set's id.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"

namespace qor::pilvo::transfers {

enum class TDetenteur { Bordereau, Reception, Certificat };

// One family of entries: its query (ordered) and what holds the stamp of its documents.
struct TFamille {
    QString code;  // MD, MX, RC, RX, RP, RV, AR
    QString sql;
    TDetenteur detenteur;
};

class TRequetesEcritures {
  public:
    TRequetesEcritures(std::int64_t transfertId, bool exerciceCourant)
        : id_(transfertId), courant_(exerciceCourant) {}

    // The holder's parameters: the establishment for a new set, the set's id for a reprise.
    db::NamedValues Parametres(const SessionContext& session) const;
    // The restriction of a holder `alias`; `etablissement` the alias that carries its establishment.
    QString Detenteur(const QString& alias, const QString& etablissement = QString()) const;

    // TRECRI's families in the set's order; each query's columns are named as the file's fields,
    // with "detenteur" the holder's id.
    std::vector<TFamille> Familles() const;
    QStringList LignesExtournes() const;
    QString Fournisseurs() const;
    QString Tiers() const;
    QString Memoires() const;
    QString Rectificatifs() const;
    QStringList FacturesExt() const;
    QString AvoirsExt() const;
    // The documents of the families named (all for "TT") as the transfers window lists them.
    QString Detail(const QString& famille) const;
    // The number of holders of each family ("MD", "MX"...), as rows (code, count).
    QString ComptesFamilles() const;

  private:
    std::int64_t id_;
    bool courant_;
    QString lignesMandatees() const;
    QString fournisseursMandates() const;
};

// The reference of the document a reimputed line came from (fantnum): the liquidation (or order)
// number when the line of origin was not itself reimputed; the id of the first line of the chain
// whose reimputation is not budgetary and names a line; -1 when there is no line of origin.
std::int64_t ReferenceOrigine(db::Connection& c, const db::Field& ligneOrigine,
                              const db::Field& numeroOrigine, bool recette);

// Identifier lists for an IN (...), written from integers only, a few hundred a list.
QStringList ListesIdentifiants(const std::set<std::int64_t>& ids);

}  // namespace qor::pilvo::transfers
