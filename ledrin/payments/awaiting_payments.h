#pragma once
// The payments awaiting validation: their list and its state texts, the reads and writes of one
// payment of each kind and of an internal payment's lines, the account tests the detail windows make,
// and the ventilation of the awaiting amounts per establishment, kind and way of settlement. Only the
// establishments the user may access are listed or counted. The saves and deletions the detail
// windows make, and the cancel and recall of an external payment, each run in a journalled
// transaction of their own; the other writes run in the caller's.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/business_objects_payments.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "ledrin/payments/write_outcome.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// One establishment's awaiting amounts of one kind of payment, spread over the ways of settlement.
struct TVentilation {
    Currency Disquette, Differes, NonAutomatise, Divers, PourOrdre;
    int Nombre = 0;
    QString EtablissementId;
};

// The ventilation of one establishment: its external, internal and manual payments.
struct TVentilationEtablissement {
    TVentilation externes, internes, manuels;
};

// The values of a manual payment as the manual-payment window writes them.
struct TPaiementManuel {
    Currency montant;
    QString reference;
    std::int64_t beneficiaire = 0, destinataire = 0;
    QString typeDestinataire;
    std::int64_t comptePaiement = 0, compteLiaison = 0;
    int nbPieces = 0;
    QString differer = QStringLiteral("N");
    bool operator==(const TPaiementManuel&) const = default;
};

// A manual payment as its detail window saves it: a new one (`paiement` 0) in establishment
// `etablissement` numbered `etabId`, or the stored one, loaded in `ancienEtablissement`.
struct TEnregistrementManuel {
    std::int64_t paiement = 0;
    QString etablissement, ancienEtablissement;
    int etabId = -1;
    TPaiementManuel p;
    // The stored payment's values as the window loaded them: the save refuses (240) when another
    // workstation changed them meanwhile.
    std::optional<TPaiementManuel> charge;
};

// A stored manual payment: its establishment, whether it was validated, and its values.
struct TPaiementManuelLu {
    QString etablissement;
    bool valide = false;
    TPaiementManuel p;
};

// A line of a detail window's account list, shown "NUMERO - LIBELLE". A liaison account's ETAT is
// "OUI" when it gives rise to a payment order, else "NON"; a payment account's is empty.
struct TLigneCompte {
    std::int64_t id = 0;
    QString numero, libelle, etat;
    QString Texte() const { return numero + QStringLiteral(" - ") + libelle; }
};

// A beneficiary or recipient offered by a detail window's list: its key and name.
struct TLigneTiers {
    std::int64_t id = 0;
    QString nom;
};

// The bank data of a beneficiary or recipient.
struct TCoordonneesBancaires {
    int modePaiement = 0;
    QString libelleMode, rib, domiciliation, sepa, iban, bic;
};

// One awaiting row of an internal payment as its detail window reads it: a mandate's awaiting lines
// summed in one row, a replenishment's awaiting lines one row each.
struct TPaiementInterne {
    QString etablissement, patronyme, reference;
    Currency montant;
    QString compteLiaison, libelleCompteLiaison;
    std::int64_t compteLiaisonId = 0, beneficiaire = 0;
    QString numeroBeneficiaire, raisonSociale;
};

// An external payment as received and as corrected since.
struct TPaiementExterne {
    QString etablissement, patronyme, reference;
    bool valide = false;
    Currency montant, montantInitial;
    QString typeDestinataire, destinataire, rib, iban, bic, sepa, domiciliation, differer;
    std::int64_t comptePaiement = 0;
    QString destinataireInitial, ribInitial, ibanInitial, bicInitial, domiciliationInitiale, annule;
    bool operator==(const TPaiementExterne&) const = default;
};

// An external payment's corrections as its detail window collected them (see UpdatePaiementExt).
struct TCorrectionExterne {
    std::int64_t comptePaiement = 0;
    Currency montant;
    QString destinataire, compte, banque, typeDestinataire, differer, reference;
    // The payment as the window loaded it: the save refuses (240) when another workstation changed
    // it meanwhile (a cancellation included).
    std::optional<TPaiementExterne> charge;
};

// The changes an internal payment's detail window made: its lines as edited (a new line gets its key
// when saved), the keys of the lines it removed, and the payee-to-modify flag when it offered it.
struct TModificationsInterne {
    std::vector<TLignePaiement*> lignes;
    std::vector<std::int64_t> supprimees;
    std::optional<bool> destinataireAModifier;
    // The awaiting lines as the window read them (id and amount): the save refuses a payment whose
    // stored lines are no longer these, so that two users splitting it never add up their splits.
    std::vector<std::pair<std::int64_t, Currency>> lues;
    // What the window loaded of the awaiting lines and of the payee-to-modify flag
    // (ChargerEmpreinteInterne): a line changed meanwhile by another user is not overwritten.
    const EmpreinteEnregistrement* empreinte = nullptr;
};

class TdmPaiementsEnAttente {
  public:
    // `etablissements`: the establishments the user may access.
    TdmPaiementsEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The awaiting list, read a page at a time, ordered by establishment, beneficiary name and payment:
    // payment id, establishment, reference, beneficiary, amount, origin label, recipient to modify,
    // budget code, advance replenishment, deferred, cancelled (the 11 columns the grid shows), then
    // the line's key that keeps the lines of one replenishment payment apart. `etablissement` empty
    // for all the user's establishments; `origine` "I", "E", "M" for one kind, empty for all.
    std::unique_ptr<db::PagedQuery> QueryPaiementsEnAttente(const QString& etablissement,
                                                            const QString& origine = QString());
    // The texts of the deferred column and of the recipient column of a list row.
    static QString EtatTexte(const QString& origine, const QString& differe, const QString& annule);
    QString DestinataireTexte(std::int64_t paiement, const QString& origine, const QString& ecrcod,
                              const QString& aModifier);

    // 0 when the lines' payees still are those the budget operation named; 1 a name changed, 2 the
    // bank data.
    int DestAModifier(std::int64_t paiement);
    // 1 when the BIC or IBAN of an external payment was corrected, else 3.
    int DestEstModifie(std::int64_t paiement);

    // -1 gone, 0 validated, 1 still awaiting.
    int RecherchePaiementExterne(std::int64_t paiement);
    // The external payment's row; with `verrouiller` locked until the end of the caller's transaction.
    std::optional<TPaiementExterne> LirePaiementExterne(std::int64_t paiement, bool verrouiller = false);
    int RecherchePaiementManuel(std::int64_t paiement);
    int RechercheLignePaiement(std::int64_t ligne);
    // The awaiting part of an internal payment; empty when nothing awaits, when its budget operation has
    // no liaison account or when the user may not access its establishment.
    std::vector<TPaiementInterne> RecherchePaiementInterne(std::int64_t paiement);
    Currency MontantPaiement(std::int64_t paiement);
    // The awaiting lines of an internal payment, each loaded unchanged.
    std::vector<std::unique_ptr<TLignePaiement>> ListeLignesPaiements(std::int64_t paiement);

    bool InsertPaiement(std::int64_t paiement, const QString& etablissement, int etabId);
    bool InsertPaiementManuel(std::int64_t paiement, const TPaiementManuel& p);
    // The manual payment's row; with `verrouiller` locked until the end of the caller's transaction.
    std::optional<TPaiementManuelLu> LirePaiementManuel(std::int64_t paiement, bool verrouiller = false);
    // Update and deletion act only while the payment awaits validation: false otherwise, nothing
    // written.
    bool UpdatePaiementManuel(std::int64_t paiement, const TPaiementManuel& p, const QString& ancienEtablissement,
                              const QString& nouvelEtablissement);
    bool SupprPaiementManuel(std::int64_t paiement);
    // Saves a manual payment in a journalled transaction of its own; a stored one is read there under
    // its row's lock and written only while it awaits. Failed (rolled back; logged when
    // `journaliser`) when another user removed or validated it meanwhile. A creation's key in `id`.
    TIssueEcriture EnregistrerPaiementManuel(const TEnregistrementManuel& e, bool journaliser = true);
    // Deletes a manual payment in a journalled transaction of its own, read there under the row's
    // lock: refused with 127 when another user removed it, 131 when validated meanwhile.
    TIssueEcriture SupprimerPaiementManuel(std::int64_t paiement);
    // The corrections of an external payment; its initial values never change. Unless the payee is
    // kept, the name and the bank account: IBAN and BIC for a SEPA payment under the year's SEPA
    // setting, else RIB and bank name. A payment account of -1 is stored as null. Written only while
    // the payment awaits validation: false otherwise.
    bool UpdatePaiementExt(std::int64_t paiement, std::int64_t comptePaiement, bool garderDestinataire,
                           Currency montant, const QString& destinataire, const QString& compte, const QString& banque,
                           const QString& typeDestinataire, const QString& differer, const QString& reference);
    // Saves an external payment's corrections in a journalled transaction of its own, the payment
    // read there under its row's lock so that a validation or cancellation waits for the save: failed
    // (logged, nothing written) when another user removed or validated it meanwhile.
    TIssueEcriture EnregistrerPaiementExterne(std::int64_t paiement, const TCorrectionExterne& c);
    // Saves an internal payment's lines in a journalled transaction of its own, its awaiting lines
    // locked first so that another user's validation or save waits for this one: failed (logged,
    // nothing written) when another user validated, removed or changed the payment or one of its
    // lines since the window read them, or when the saved lines no longer add up to the awaiting
    // total they replace.
    TIssueEcriture EnregistrerPaiementInterne(std::int64_t paiement, const TModificationsInterne& m);
    // Remembers what an internal payment's awaiting lines and its flag hold now, before the window
    // reads them, for EnregistrerPaiementInterne to compare under lock.
    void ChargerEmpreinteInterne(std::int64_t paiement, EmpreinteEnregistrement& empreinte);
    // The payment's lines locked until the end of the caller's transaction; the number still awaiting
    // validation (0: another user validated or removed the payment meanwhile).
    int VerrouillerLignesEnAttente(std::int64_t paiement);
    // The awaiting lines of the payment (id and amount, by id), read with a locking read.
    std::vector<std::pair<std::int64_t, Currency>> LignesEnAttenteVerrouillees(std::int64_t paiement);
    bool InsertLignePaiement(const TLignePaiement& l);
    // Written only while the line awaits validation: false when it was validated or removed meanwhile.
    bool UpdateLignePaiement(const TLignePaiement& l);
    bool DeleteLignePaiement(std::int64_t ligne);
    bool UpdateOperationsBudgetaires(std::int64_t paiement, bool aModifier);
    // Cancels (or recalls) an external payment in a journalled transaction of its own: re-read there,
    // written only while it awaits validation (else "Le paiement a été validé !" or "Le paiement
    // n'existe pas !", nothing written), committed with the concurrency test.
    void AnnulerRappelerPaiementExt(std::int64_t paiement, bool annuler);

    // The payee proposed for a new line of an internal payment: the budget operation's payee, or its
    // supplier; pour ordre for the miscellaneous creditors or a payment account paying otherwise.
    struct Destinataire {
        QString type, nom;
        std::int64_t beneficiaire = 0;
    };
    Destinataire DestinataireParDefaut(std::int64_t paiement);

    // The lists the detail windows offer, each ordered for display; the window selects the first line
    // (the payment accounts' only when `etabId` is not -1).
    // The accounts carrying one of `fonctions` that establishment number `etabId` moves, by number.
    std::vector<TLigneCompte> ListeComptePaiement(int etabId, const QStringList& fonctions);
    // The establishment's liaison accounts of a manual payment ("PMLPO", "PMLON", "PMLOS"), by number.
    std::vector<TLigneCompte> ListeCompteLiaison(const QString& etablissement);
    // The establishment's beneficiaries, and one beneficiary's recipients, by name.
    std::vector<TLigneTiers> ListeBenef(const QString& etablissement);
    std::vector<TLigneTiers> ListeDest(std::int64_t beneficiaire);
    // The beneficiary's number; empty when not found.
    QString RechercheNumeroBenef(std::int64_t beneficiaire);
    std::optional<TCoordonneesBancaires> CoordonneesBancairesBenef(std::int64_t beneficiaire);
    std::optional<TCoordonneesBancaires> CoordonneesBancairesDest(std::int64_t destinataire);

    bool IsCompteTresor(std::int64_t compte);
    bool IsComptePMTD(std::int64_t compte);
    bool IsComptePourOrdre(std::int64_t compte);
    bool DonneLieuAOrdrePaiement(std::int64_t compteLiaison);
    std::int64_t ComptePMECR(int etabId);
    int GetEtabId(const QString& etablissement);

    static QString FormaterRIB(const QString& rib, int modePaiement, QChar zone);
    static QString FormaterIBAN(const QString& iban);

    // The printed lists, opened and ordered by establishment, beneficiary (the external list: recipient)
    // and payment; `etablissement` empty for all the user's establishments. Awaiting rows only; a
    // cancelled external payment prints with a zero amount.
    // All kinds, 16 columns: payment id, establishment, PATRONYME, reference, beneficiary, amount,
    // recipient, ORIGINE_ID, DESTINATAIRE_A_MODIFIER, ECRCOD, RECONSTITUTION_AVANCE, deferred, cancelled,
    // settlement, COMPTE_PAIEMENT, COMPTE_LIAISON.
    std::unique_ptr<db::Query> ImpressionGlobale(const QString& etablissement);
    // The internal lines, 16 columns: payment id, establishment, PATRONYME, reference, beneficiary,
    // budget operation amount, line amount, recipient, DESTINATAIRE_A_MODIFIER, ECRCOD, MOTIF, DIFFERER,
    // REGLEMENT, COMPTE_PAIEMENT, COMPTE_LIAISON, LIGNE_PAIEMENT_ID.
    std::unique_ptr<db::Query> ImpressionPaiementsInternes(const QString& etablissement);
    // 16 columns: payment id, establishment, PATRONYME, REFERENCE_1, MONTANT, MONTANT_INITIAL, ANNULE,
    // TYPE_DESTINATAIRE_ID, DESTINATAIRE, RIB, RIB_INITIAL, COMPTE_PAIEMENT, IBAN, IBAN_INITIAL, SEPA,
    // DIFFERER.
    std::unique_ptr<db::Query> ImpressionPaiementsExternes(const QString& etablissement);
    // 12 columns: payment id, establishment, PATRONYME, REFERENCE, beneficiary, MONTANT, recipient,
    // NB_PIECES, DIFFERER, COMPTE_PAIEMENT, COMPTE_LIAISON, COMPTE_LIAISON_ID.
    std::unique_ptr<db::Query> ImpressionPaiementsManuels(const QString& etablissement);

    // Per establishment (all the user's when `etablissement` is empty), in code order; empty when
    // nothing awaits there.
    std::vector<TVentilationEtablissement> Ventilation(const QString& etablissement);

  private:
    QString filtre(const QString& colonne, const QString& etablissement, db::NamedValues& v) const;
    std::unique_ptr<db::Query> impression(const QString& sql, const QString& etablissement, const QString& texte,
                                          const QString& operation);
    std::vector<TLigneCompte> comptes(const QString& sql, const db::NamedValues& v, const QString& texte,
                                      const QString& operation);
    std::vector<TLigneTiers> tiers(const QString& sql, const db::NamedValues& v, const QString& texte,
                                   const QString& operation);
    std::optional<TCoordonneesBancaires> coordonnees(const QString& table, const QString& cle, std::int64_t id,
                                                     const QString& texte, const QString& operation);
    bool fonction(std::int64_t compte, const QString& fonctions, const QString& autorisation = QString());
    [[noreturn]] void echecLecture(const QString& texte, const std::exception& e, const QString& operation);
    [[noreturn]] void echecEcriture(const QString& texte, const std::exception& e, const QString& operation);

    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
};

}  // namespace qor::ledrin::payments
