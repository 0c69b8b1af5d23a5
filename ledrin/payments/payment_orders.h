#pragma once
// Payment orders: the validated manual payments on a liaison account of function "PMLOS" or "PMLON"
// await an order until an issuing run puts them, per establishment, on one new slip (BORDEREAUX of
// ORIGINE "OP") with one order per liaison account. A run draws its numbers under a lock it holds to
// its commit and commits only when the orders were printed; a reprint of an edited slip draws
// nothing. Only the establishments the user may access are listed, issued or counted.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// One payment of a printed order, in the order it prints.
struct TPMEditionOrdre {
    std::int64_t paiementId = 0, ordreId = 0, bordereauId = 0;
    int numeroOrdre = 0, numeroBordereau = 0;
    QString compteNumero, compteLibelle;
    QString nomDestinataire, rib, bic, iban, sepa, nomBeneficiaire;
    Currency montant;
    int nbPieces = 0;
    QString reference, fonction, comptable, chefEtablissement;
    QString etablissementId, patronyme, adresse1, adresse2, ville, codePostal;
    // "<support establishment> - <its name>" for an annex budget, else empty.
    QString support;
};

// One order of a printed slip; `signature` when a payment of it is on a "PMLOS" account.
struct TEditionBord {
    QString etablissementId;
    std::int64_t bordereauId = 0, ordreId = 0;
    int numeroBordereau = 0, numeroOrdre = 0;
    QString compteNumero;
    Currency montant;
    bool signature = false;
};

// The payload of a node of the document tree: -1 where the node carries no order, slip or number;
// the order identifier is -1 on the awaiting branch, 0 on the edited branch node.
struct TNoeudOrdre {
    std::int64_t ordreId = -1;
    QString etablissementId;
    std::int64_t bordereauId = -1;
    QDateTime date;
    int numeroBordereau = -1, numeroOrdre = -1;
};

struct TNoeudArbre {
    QString texte;
    TNoeudOrdre noeud;
    std::vector<TNoeudArbre> enfants;
};

struct TTotauxAnterieurs {
    Currency montant;
    int nbPieces = 0;
};

// One manual payment as the detail dialog shows it; the slip and order are empty while it awaits.
struct TDetailOrdre {
    std::int64_t paiementId = 0;
    QString etablissementId, patronyme;
    QString numeroBordereau, numeroOrdre;
    QDate dateEdition;
    Currency montant;
    QString compteNumero, compteLibelle, destinataire, reference;
    int nbPieces = 0;
    std::int64_t ordreId = 0;  // 0 while it awaits
};

class TdmOrdresDePaiement {
  public:
    // `etablissements`: the establishments the user may access.
    TdmOrdresDePaiement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The awaiting payments of one establishment: PAIEMENT_ID, NUMERO, MONTANT, DESTINATAIRE, REFERENCE,
    // NB_PIECES, DATE_VALIDATION, RIB, DOMICILIATION, MODE_PAIEMENT_ID, BIC, IBAN, SEPA (the payment's own
    // bank data; "POUR ORDRE" and mode 0 for pour-ordre payments). Sort "Date" or "Compte", else none.
    std::unique_ptr<db::Query> DefinirRequeteGrilleVisu(const QString& etablissement, const QString& tri);

    // "Les ordres de paiements" with its branches "En attente d'édition" and "Edités", the edited slips
    // and orders newest first.
    TNoeudArbre ConstruireArbre();

    // The detail grid of a tree node (kinds 0 to 6); null for another kind.
    std::unique_ptr<db::Query> OuvrirDetailOrdres(int kind, const QString& etablissement, std::int64_t ordre,
                                                  std::int64_t bordereau);

    // Fills the print lists: every awaiting payment (`enAttente`, numbering them in the caller's
    // transaction) or the payments of one edited slip. False when there is nothing to print.
    bool ConstructionEtatOrdresDePaiement(bool enAttente, std::int64_t bordereau);
    const std::vector<TPMEditionOrdre>& ListeOrdres() const { return ordres_; }
    const std::vector<TEditionBord>& ListeBordereaux() const { return bordereaux_; }

    struct TEntete {
        QString patronyme, ville;
    };
    TEntete RecupEntEtab(const QString& etablissement);

    int RechercherNumeroOrdre(const QString& etablissement);
    int RechercherNumeroBordereau(const QString& etablissement);
    std::int64_t InsertBordereau(const QString& etablissement, int numero);
    std::int64_t InsertOrdre(std::int64_t bordereau, int numero);
    // Links an awaiting payment to an order; one already on an order is refused (EDBMAJDeadLock).
    void AffecterOrdre(std::int64_t paiement, std::int64_t ordre);

    // The amount and pieces of the establishment's payments of that account number on 'OP' slips
    // numbered lower than `numeroBordereau`; the amount of all its such payments.
    TTotauxAnterieurs RechercheTotauxOrdres(const QString& etablissement, int numeroBordereau,
                                           const QString& compteNumero);
    Currency RechercheTotauxBordereau(const QString& etablissement, int numeroBordereau);

    // Reads one manual payment: true when it exists and is on no order. `Detail()` holds what was read
    // (empty when it does not exist).
    bool DefinirRequeteEcranDetail(std::int64_t paiement);
    const std::optional<TDetailOrdre>& Detail() const { return detail_; }
    // Writes the number of pieces in the caller's transaction.
    void MajNbPiecesJointes(std::int64_t paiement, int nbPieces);
    // The same in a journalled transaction of its own, committed under the concurrency test; raises
    // on any failure, nothing written. With `lu` (the number the window loaded), a number another
    // user changed meanwhile is refused rather than overwritten.
    void EnregistrerNbPieces(std::int64_t paiement, int nbPieces, std::optional<int> lu = std::nullopt);

    // The outcome of an issuing or reprinting run.
    enum class TResultatEdition { RienAEditer, NonImprime, Imprime };
    // Issues every awaiting order (`bordereau` < 0) or reprints one slip. `imprimer` shows the
    // documents from the print lists and answers whether they were sent to a printer; an issuing run
    // commits only then. An issuing run holds the issuing lock from before its first read to its end:
    // another run meanwhile is refused (EQorError) before anything prints. A commit that fails after
    // printing raises EQorError saying that the printed orders and slips are void.
    TResultatEdition Editer(std::int64_t bordereau, const std::function<bool()>& imprimer);

    // The issuing lock's wait in seconds (0: refuse at once, the default).
    void SetAttenteVerrou(int secondes) { attenteVerrou_ = secondes; }
    // The issuing lock's name for the year base `base`: named locks are the server's, and two bases of
    // one server (two years, two groups of establishments) issue their orders apart.
    static QString NomVerrouEmission(const QString& base);

    // The RIB in its four groups unless abroad ('E') or mode 99 or none; the IBAN in fours.
    static QString RibRegroupe(const QString& rib, const QString& mode, QChar zone);
    static QString IbanRegroupe(const QString& iban);

  private:
    QString filtre(const QString& colonne, db::NamedValues& v) const;
    void preparerListeOrdre(bool enAttente, db::Query& q);
    void lectureFraiche();
    [[noreturn]] void echec(const QString& texte, const std::exception& e, const QString& operation);
    [[noreturn]] void echecEcriture(const QString& texte, const std::exception& e, const QString& operation,
                                    const QString& doublon, const QString& verrou);

    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
    std::vector<TPMEditionOrdre> ordres_;
    std::vector<TEditionBord> bordereaux_;
    std::optional<TDetailOrdre> detail_;
    int attenteVerrou_ = 0;
};

}  // namespace qor::ledrin::payments
