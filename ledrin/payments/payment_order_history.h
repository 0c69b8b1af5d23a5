#pragma once
// The history of the payment orders already edited: the manual payments on an order of an "OP" slip,
// for every establishment, one, or one liaison account, with the combos that choose them, and the
// rows of the printed history and its recapitulation per liaison account. It reads only; only the
// establishments the user may access are listed.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// A combo line: its key (the establishment code, or the account's COMPTE_CG_ID as text) and its text
// "<code or number> - <name or label>".
struct TLigneChoix {
    QString cle, texte;
};

// True when the general account (its COMPTE_CG_ID) carries a manual payment on an edited order.
bool ExisteOrdresPaiement(db::Connection& connexion, const QString& compteCgId);

class TdmHistoOrdresPaiement {
  public:
    TdmHistoOrdresPaiement(TdmMain& dm, QStringList etablissements);

    // `kind` 0 all, 1 one establishment, 2 one liaison account; `tri` 0 by establishment, 1 by slip
    // date. Columns: PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO (account), BORDEREAU, ORDRE, MONTANT,
    // DESTINATAIRE, REFERENCE, NB_PIECES, DATE_EDITION.
    std::unique_ptr<db::Query> DefinirRequeteGrilleVisuOrdres(int kind, const QString& etablissement, int tri,
                                                              std::int64_t compte);
    // The establishments with a payment order: their own agencies first, then the others, by code.
    std::vector<TLigneChoix> RemplirComboEtabs();
    // The liaison accounts carrying a payment on an order of the establishment, by number.
    std::vector<TLigneChoix> ListeComptesVisu(const QString& etablissement);
    // The printed history's rows (at most one filter: an establishment, or an account other than -1):
    // PAIEMENT_ID, DATE_EDITION, ETABLISSEMENT_ID, BORDEREAU, ORDRE, MONTANT, NB_PIECES, REFERENCE,
    // COMPTE_CG_ID, LIBELLE, VILLE, PATRONYME, NUMERO; by establishment, account, order, payment.
    std::unique_ptr<db::Query> RechercheReportHistoOrdres(const QString& etablissement, std::int64_t compte);
    // Per liaison account, by account: ETABLISSEMENT_ID, COMPTE_CG_ID, NUMERO, LIBELLE, MONTANT,
    // NB_ORDRES, NB_PIECES.
    std::unique_ptr<db::Query> RechercheReportHistoOrdresRecap(const QString& etablissement, std::int64_t compte);
    // The number of distinct orders per liaison account.
    std::map<std::int64_t, int> RecupereNbOrdreParCompte(const QString& etablissement, std::int64_t compte);

  private:
    QString filtres(const QString& etablissement, std::int64_t compte, db::NamedValues& v) const;
    [[noreturn]] void echec(const QString& texte, const std::exception& e, const QString& operation);

    TdmMain& dm_;
    QStringList etablissements_;
};

}  // namespace qor::ledrin::payments
