#pragma once
// Régisseur receipts awaiting posting: received from a cash office with their lines in state 'A'
// (counted in the receivable), 'R' (to correct, counted nowhere) or 'M' (changed here, counted). A
// deletion gives back only what was counted, and the journal's total follows the receipts' amounts.
// Every write is one transaction that re-reads what it changes with a locking read.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "ledrin/receipts/receipt_lines.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office {

// "Admis", "A modifier", "Modifié"; any other code as it is.
QString LibelleEtat(const QString& etat);

// Why a line waits "A modifier", read from what the line and its receivable hold now (the reception
// keeps no reason): 'I' no receivable and no account (a number general accounting does not hold, or
// an undetermined nature), 'N' the receivable's current version cancelled, 'T' the receivable
// pending, 'D' the line above what remains on it, 'C' the set's lines on it together above what
// remained. `codes` may hold several, joined by commas; `reste` is shown with 'D'.
QString LibelleMotif(const QString& codes, std::optional<Currency> reste = std::nullopt);

struct EncaissementRegisseur {
    std::int64_t id = 0, receptionId = 0;
    int numero = 0;
    Currency montant;
    QString partieVersante, comptePaiement, etat, numeroCheque;
    QString compteLibelle;  // the payment account's label (ControlerEncaissement)
    QDate dateSaisie;
};

struct LigneRegisseur {
    std::int64_t id = 0, creanceId = 0, compteId = 0;
    QString numeroCreance, numeroCompte, reference, etat;
    Currency montant;
    bool recetteExterne = false;
    QString motif;  // a line "A modifier": why (LibelleMotif), empty otherwise
};

// A line as the receipt window edits it in memory. `id` -1 for a line not stored yet. `montantAffecte`
// is what the receivable's realised amount counts of the line (0 for a line to correct), `montant`
// what it will count once saved; `...Initial` what was read, for the concurrency checks.
struct LigneEdition {
    std::int64_t id = -1, creanceId = 0, creanceIdInitial = 0, compteId = 0, compteIdInitial = 0;
    QString numeroCreance, numeroCompte, reference, etat = QStringLiteral("M");
    Currency montant, montantAffecte, montantInitial;
    bool recetteExterne = false;
    bool modifiee = false;  // read from the base and changed since
    bool Stockee() const { return id > 0; }
};

// One receipt being corrected: its lines in list order, the lines taken out, and the running total.
// It writes nothing: the data module saves it in one transaction.
class EditionEncaissement {
  public:
    std::vector<LigneEdition> lignes, retirees;
    Currency Total() const;
    QStringList NumerosUtilises() const;
    // Takes the line at `index` out: its amount leaves the total; it counts nothing any more once
    // saved (a line to correct counted nothing already).
    void Retirer(std::size_t index);
    // Takes a line edited in the line window: `index` -1 adds it at the end, otherwise replaces the
    // line there. A stored line moved to another receivable (or off its receivable) is retired and
    // a new line takes its place. Returns the index of the line.
    std::size_t Prendre(int index, const LigneEdition& saisie);
    // After the line window's creation: a new line on the receivable of a retired line takes that
    // stored line over, so that the row is updated instead of deleted and inserted again.
    void ReprendreRetirees();
};

// The editing of a receipt as read: every line stored, counting its amount as read (a line to correct
// is reset to count nothing as soon as it is changed or removed).
EditionEncaissement EditionDe(const std::vector<LigneRegisseur>& lignes);

// Whether a line may settle `numero`: external-revenue receivables (fifth character '4') of one
// series are settled oldest year first. `candidats`: the open receivables of the series, by number;
// `lignes`: the receipt's lines. Empty when the line is accepted, otherwise the number to propose.
// Every line of the receipt counts toward settling or leaving open a candidate.
struct CreanceSerie {
    std::int64_t creanceId = 0;
    QString numero;
    Currency montantTotal, montantRealise;
};
QString RegleCreanceAncienne(const QString& numero, const std::vector<CreanceSerie>& candidats,
                             const std::vector<LigneEdition>& lignes);
// Whether another line of the receipt is on a later year of the line's external-revenue series: the
// older line can then be neither changed nor removed.
bool CreancePlusRecenteUtilisee(const std::vector<LigneEdition>& lignes, std::size_t index);

struct Etablissement {
    QString id, patronyme;
};
struct Regisseur {
    std::int64_t id = 0;
    QString nom;
};
struct EnTeteListe {
    QString etablissementId, patronyme, regisseur, compteHabilitation;
};

// Outcome of a save: 0 done; otherwise the catalogue message (161, 313, 240) or, with `texte`, the
// receivable's own message ("La créance ... a été annulée.", "Dépassement du reste à réaliser ...").
struct ResultatEnregistrement {
    int message = 0;
    QString texte;
    bool Ok() const { return message == 0 && texte.isEmpty(); }
};

class TdmEncaissementRegisseur {
  public:
    TdmEncaissementRegisseur(TdmMain& dm, const SessionContext& ctx);

    // The receipts awaiting posting received through an authorisation of the régisseur in the
    // establishment; `numeroCheque` empty: all; `tri` 0 by number then payer, 1 by payer then number.
    std::vector<EncaissementRegisseur> DefinirRequeteGrilleVisu(const QString& etablissementId, std::int64_t regisseurId,
                                                                int tri = 0, const QString& numeroCheque = {});
    // The same list opened in `qrGrilleVisu` for the list window: ENCAISSEMENT_VAVUV_ID, NUMERO,
    // PARTIE_VERSANTE, MONTANT, COMPTE_PAIEMENT, DATE_SAISIE, NUMERO_CHEQUE, ETAT (its text),
    // RECEPTION_VAVUV_ID, MOTIF (why its lines wait "A modifier", LibelleMotif).
    void OuvrirGrilleVisu(const QString& etablissementId, std::int64_t regisseurId, int tri, const QString& numeroCheque);
    db::Query qrGrilleVisu;
    // The receipt when it still awaits posting with that amount.
    std::optional<EncaissementRegisseur> ControlerEncaissement(std::int64_t id, Currency montant);
    std::vector<LigneRegisseur> RechercherLignesEncaissement(std::int64_t id);

    // Removes one line: an 'A' or 'M' line gives its amount back to its receivable, an 'R' line
    // leaves it; the receipt's amount and its journal's total go down by the line; the receipt's
    // state follows its remaining lines. 219 when the receipt or the line is gone, 276 once posted,
    // 229 when the line changed since it was read (`montantLu`); 0 when done.
    int SupprimerLigneEncaissement(std::int64_t ligneId, Currency montantLu);
    // Deletes the receipt and its lines, giving back what its lines counted and taking its amount
    // off the journal's total; 219, 276, 229 (amount changed since listed) as above.
    int SupprimerEncaissement(std::int64_t id, Currency montantLu);

    // The establishments of the user holding a transferred, open receipt authorisation: the agency
    // first, then by code.
    std::vector<Etablissement> RechercherEtablissements();
    std::vector<Regisseur> RechercherRegisseurs(const QString& etablissementId);
    // Where the list opens: the index of the first establishment of `etablissements` (the first
    // régisseur of `regisseurs` in the establishment) with receipts awaiting posting; 0 when none has.
    int PremierEnAttente(const std::vector<Etablissement>& etablissements);
    int PremierEnAttente(const QString& etablissementId, const std::vector<Regisseur>& regisseurs);
    QStringList RechercherNumCheques(const QString& etablissementId, std::int64_t regisseurId);
    // The liaison accounts of the establishment but the receipt's payment account.
    std::vector<receipts::ElementListe> RechercherComptesLiaison(const QString& etablissementId,
                                                                 const QString& numeroComptePaiement);
    // The receivables a line may take, their realised amount lowered by what the editing took back.
    std::vector<receipts::CreanceOfferte> RechercherCreances(const QString& etablissementId,
                                                             const EditionEncaissement& edition,
                                                             const LigneEdition* editee);
    std::vector<CreanceSerie> RechercherCreancesSerie(const QString& serie);
    // The stored line still has the amount, the receivable (or the account) it was read with.
    bool ControlerLigneEncaissement(const LigneEdition& ligne);
    // The receivable has a current, non-cancelled version.
    bool ControlerCreance(std::int64_t creanceId);

    // Saves the receipt's amount, cheque number, lines and removed lines in one transaction, after
    // the checks of the receipt window; nothing is written when one fails.
    ResultatEnregistrement EnregistrerEncaissement(std::int64_t id, Currency montantLu, Currency montant,
                                                   const QString& numeroCheque, const EditionEncaissement& edition);

    // The printed list's data: the header of the authorisation, then one row per line.
    std::optional<EnTeteListe> RechercherEnTeteListe(const QString& etablissementId, std::int64_t regisseurId);
    // One row per line of the receipts awaiting posting (a receipt without lines is not listed), as
    // the grid is sorted; RANG 1 on a receipt's first line. `totalGeneral`: every receipt once.
    std::unique_ptr<db::Query> RechercherDonneesReport(const QString& etablissementId, const QString& numeroCheque,
                                                       int tri, std::int64_t regisseurId, Currency& totalGeneral);

    // The last line the line window took, to preset the next new line.
    LigneEdition derniereLigne;

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    bool droitEcriture() const;
    QString requeteGrille(const QString& etablissementId, std::int64_t regisseurId, int tri, const QString& numeroCheque,
                          db::NamedValues& valeurs) const;
};

// "LISTES DES ENCAISSEMENTS REGISSEURS EN ATTENTE" over the rows above; `donnees` stays open while
// the report lives.
std::unique_ptr<report::Report> CreerListeEncaissementsRegisseur(db::Dataset& donnees, const TEntetePage& entete,
                                                                 const EnTeteListe& regie, Currency totalGeneral);

}  // namespace qor::ledrin::cash_office
