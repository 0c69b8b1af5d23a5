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
#include <optional>

#include "framework/session_context.h"
#include "ledrin/receipts/receipt_lines.h"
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

// One receipt as its dialog shows it, with the payment as the service sent it.
struct DetailEncaissementTP {
    int numero = 0;
    QString etat, tireur;
    Currency montant;
    QString etablissementId, etablissement;    // "id - name"
    QString numeroComptePaiement, comptePaiement;  // "number - label"
    QString numeroCreance, objet, numeroEleve, eleve;
};

struct EtablissementEnAttente {
    QString id, patronyme;
};

class EditionEncaissementTP;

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

    // The establishments of the user (`ACCEDE`) holding pending receipts, by id.
    std::vector<EtablissementEnAttente> EtablissementsEnAttente();
    // The entry date of the establishment's oldest pending receipt; null without one.
    QDate DebutPeriode(const QString& etablissement);
    // The receipt read as last committed; empty when it is no longer pending.
    std::optional<DetailEncaissementTP> RechercherDonneesDetail(std::int64_t encaissementId);
    // The accounts a line without receivable may credit: the establishment's accounts authorised
    // "ENCAG" but the receipt's payment account, by number.
    std::vector<receipts::ElementListe> ChargerComptesLiaison(const QString& etablissement,
                                                             const QString& numeroComptePaiement);
    // The receivables the line at `index` (-1: a new line) may bear: the establishment's
    // receivables not pending and not fully realised that no other line bears, the edited line's
    // own, and those of lines taken out that no line bears again; by reference then number. Their
    // realised amount gives back what the edited line and the lines taken out put in them. The
    // pupil and its debtor (the direct-debit label) are read for pupils' receivables only.
    std::vector<receipts::CreanceOfferte> ChargerCreances(const QString& etablissement,
                                                          const EditionEncaissementTP& edition, int index);
    // The candidates of the oldest-first rule: the establishment's open pupil receivables whose
    // number holds `serie`, by number, their realised amount without what the receipt's stored
    // lines put in them.
    std::vector<receipts::CreanceOfferte> ChercherCreancesAnterieures(const QString& etablissement, const QString& serie,
                                                                      const EditionEncaissementTP& edition);
    // The stored line still has the amount, the receivable (or without one, the account) it was
    // loaded with.
    bool LigneInchangee(std::int64_t encaissementId, const LigneEncaissementTP& ligne);
    // The receivable has a current version.
    bool CreanceValide(std::int64_t creanceId);

    // The line last taken by the line dialog: a new line starts from it.
    LigneEncaissementTP derniereLigne;

    // Runs once the checks passed, before the writes (tests hold a second user there).
    std::function<void()> sonde;

private:
    bool Inchangee(std::int64_t encaissementId, const LigneEncaissementTP& ligne, bool verrou);
    TdmMain& dm_;
    SessionContext contexte_;
    std::unique_ptr<db::PagedQuery> grille_;
};

}  // namespace qor::ledrin::online_payments
