// The pending online receipts: their list, their lines, and the correction of one receipt (spread
// its amount over receivables, move a line from one receivable to another, book part of it to a
// liaison account), which keeps the receipt, its lines and the receivables' realised amounts
// consistent and refuses a save when another user changed the receipt meanwhile.
#pragma once

#include <functional>
#include <vector>

#include <QDate>
#include <QString>

#include <memory>

#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::online_payments {

// "Admis", "A modifier", "Modifié"; any other code as stored.
QString LibelleEtat(const QString& etat);

struct LigneEncaissementTP {
    enum class Maj { Nouvelle, Supprimee, Modifiee, Inchangee };
    std::int64_t id = -1;  // -1: not stored yet
    std::int64_t creanceId = 0, creanceIdCharge = 0;  // 0: no receivable
    std::int64_t compteId = 0, compteIdCharge = 0;
    QString numeroCreance, numeroCompte, reference;
    QString etat = QStringLiteral("M");
    Currency montant, montantAffecte, montantInitial;
    bool recetteExterne = false;
    Maj maj = Maj::Nouvelle;
};

struct EncaissementEnAttente {
    std::int64_t id = 0;
    int numero = 0;
    QString tireur, comptePaiement, etat;
    Currency montant;
    QDate dateSaisie;
};

struct ResultatCorrection {
    bool enregistre = false;
    int numeroMessage = 0;  // the catalogue's number of the refusal (161, 313, 240), 0 otherwise
    QString message;
    QString etat;           // the receipt's new state once saved
};

class TdmEncaissementTP {
public:
    TdmEncaissementTP(TdmMain& dm, const SessionContext& contexte);

    // The pending receipts of an establishment entered between the two dates, read a page at a time,
    // by receipt number (or by payer then number when `parTireur`): ENCAISSEMENT_TP_ID, NUMERO, TIREUR,
    // MONTANT, COMPTE_PAIEMENT, DATE_SAISIE, ETAT (shown through `LibelleEtat`).
    db::PagedQuery& OuvrirGrilleVisu(const QString& etablissement, const QDate& debut, const QDate& fin,
                                     bool parTireur = false);
    // The same rows read whole, for a print or a check.
    std::vector<EncaissementEnAttente> EncaissementsEnAttente(const QString& etablissement, const QDate& debut,
                                                              const QDate& fin, bool parTireur = false);
    // The receipt's lines as stored, each unchanged, applied amount = amount.
    std::vector<LigneEncaissementTP> Lignes(std::int64_t encaissementId);

    // Saves the corrected lines of a receipt of `montant` in one transaction. `lignes` are the lines
    // kept (new, modified or unchanged), `supprimees` the stored lines removed. Nothing is written
    // on a refusal.
    ResultatCorrection Corriger(std::int64_t encaissementId, Currency montant, const std::vector<LigneEncaissementTP>& lignes,
                                const std::vector<LigneEncaissementTP>& supprimees);

    // Runs once the checks passed, before the writes (tests hold a second user there).
    std::function<void()> sonde;

private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::unique_ptr<db::PagedQuery> grille_;
};

}  // namespace qor::ledrin::online_payments
