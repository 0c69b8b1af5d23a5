#pragma once
// The validation of the payments awaiting it: in one journalled transaction, the payee's bank data
// copied onto each internal line and manual payment, the accountant's certificates numbered, the draft
// entries of the manual and internal payments written with the ledger's draft numbers, every pending
// row stamped with the run's moment and the cancelled external payments deleted. It holds the
// generation flag "E" of every establishment it writes entries in, or does not start. Only the
// payments of the establishments the user may access are validated.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TransactionGuard;
struct TEntetePage;
namespace report {
class Report;
}
}

namespace qor::ledrin::settlement {

// A line of the list of modified internal payments: its payee differs from the one the budget
// operation ordered ("Modifié" a name, "Cpte Modifié" a bank account), or its payment is split.
struct TLignePaiementModifie {
    std::int64_t paiement = 0, ligne = 0;
    QString etablissement, patronyme, reference, beneficiaire, destinataire;
    Currency montant, totalPaiement;
    QString comptePaiement, compteLiaison, differer, reglement, etat, motif;
};

// An external payment of the list of modifications: corrected amount or bank account, or cancelled
// (amount 0). `etat` "Modifié" for a pour ordre payment, "Cpte modifié" for a changed bank account.
struct TPaiementExterneModifie {
    std::int64_t paiement = 0;
    QString destinataire, destinataireInitial, reference, annule, differer, etablissement, patronyme, comptePaiement;
    QString typeDestinataire, rib, ribInitial, domiciliation, domiciliationInitiale, bic, bicInitial, iban, ibanInitial;
    Currency montant, montantInitial;
    QString etat;
};

// A certificate of the accountant: one row per internal line (or external payment) whose payee is
// not the ordered one, with the ordered payee, the new one and the amounts.
struct TLigneCertificat {
    QString etablissement, patronyme, adresse1, adresse2, codePostal, ville;
    int numero = 0;
    QString ordonne, ordonneRib, ordonneIban, ordonneBic;
    bool ordonneSepa = false;
    int ordonneMode = 0;
    Currency montantCertifie;
    QString nouveau, rib, iban, bic;
    bool sepa = false;
    int mode = 0;
    Currency montant;
    QString motif, reference;
    std::int64_t paiement = 0, ligne = 0;
    QDate dateValidation;
    QString supportId, supportPatronyme;  // an annex without documents: its support establishment
};

// A manual payment of the settlement statements, under its liaison account.
struct TLigneDecompte {
    QString etablissement, patronyme;
    QString creancier, domiciliation, rib, iban, bic, reference;
    bool sepa = false;
    int mode = 0;
    Currency montant;
    std::int64_t paiement = 0, compteId = 0;
    QString compteNumero, compteLibelle;
    QDate dateValidation;
    bool avecFonction = false;    // its liaison account carries a function: printed (else only summed up)
    bool ordresPaiement = false;  // the liaison account's first function is "PMLON" or "PMLOS"
};

// What the certificates and statements print that is not on their rows.
struct TContexteValidation {
    QString villeEtablissement;  // the certificates' "Fait à "
    QString villeAgence;         // the statements' "Fait à "
    QString comptable;           // the current establishment's accountant
    QString codeMetropole;       // its first letter "E" keeps the RIBs as stored
};

// How a document's print ended: printed during this call (the engine finished it, a PDF counts),
// previewed and closed unprinted, or nothing to print.
enum class TImpression { Imprime, NonImprime, Aucun };
using TApercuValidation = std::function<void(report::Report&)>;

class TdmValidationPaiements {
  public:
    TdmValidationPaiements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);
    ~TdmValidationPaiements();

    // The whole run: the requested payee changes made, the flags taken, the transaction committed, the
    // flags released. The run's moment (it names the run in PAIEMENTS.DATE_VALIDATION); EQorError with
    // the text to show when refused or failed, nothing stored then.
    QDateTime Executer();

    // One row of a validation list: a pending (or cancelled) row, or a row of one run.
    struct Ligne {
        QString etablissement, nom, reference, annule;
        Currency montant;
        QDate date;
        std::int64_t paiement = 0;
    };
    // The pending rows (`run` invalid: internal lines and manual payments pending, external payments
    // pending or cancelled) or the rows of one run, every line kept (two equal lines of a split
    // payment are two rows), with their total (a cancelled payment counted out); ordered by
    // establishment, amount, name, reference.
    std::vector<Ligne> DefinirRequeteGrilleVisu(const QDateTime& run, Currency& total);
    // The runs, most recent first (the validation tree's nodes under "en attente").
    std::vector<QDateTime> ConstruireArbre();

    // No pending payment whose change of payee was requested still pays its ordered payee.
    bool ControleModifDest();
    // 0 when every line pays its ordered payee, 1 a name differs, 2 a RIB.
    int DestAModifier(std::int64_t paiement);
    // The establishments whose flag "E" the run needs: the user's and those its entries go to.
    std::set<QString> EtablissementsEcrits();
    bool poserFlagGenAuto();
    // Raises a release that could not begin (EDBMAJDeadLock when another workstation's change
    // refused it), the flags then still held by this module.
    void libereFlagGenAuto();

    // The wizard's run, its transaction held across the previews of its documents. With the flags
    // held: any open transaction rolled back, a journalled one started and the bank snapshot written
    // in it (EQorError with the text to show, rolled back, when the snapshot fails).
    void DebuterValidation();
    // The held transaction rolled back: the snapshot and the certificate numbers are given back.
    void AnnulerValidation();
    bool ValidationEnCours() const { return transaction_ != nullptr; }
    bool FlagPose() const { return !flags_.empty(); }
    // The entries, the stamps and the deletions written in the held transaction, committed; the run's
    // moment. Any failure rolls it all back (EQorError with the text to show).
    QDateTime TerminerValidation();

    // The certificates' rows: pending (`run` invalid: the lines whose payee differs from the ordered
    // one, numbered or not yet) or those of one run (numbered), by address, number, payment, line.
    std::vector<TLigneCertificat> ConstructionEtatCertificat(const QDateTime& run);
    // The statements' rows: the manual payments pending (not deferred) or of one run, by
    // establishment, account, payment; those whose liaison account carries a function are printed,
    // all of them are summed up in the recapitulation.
    std::vector<TLigneDecompte> ConstructionEtatDecompte(const QDateTime& run);

    TContexteValidation ContexteDocuments();
    // The list of modifications, pending (`run` invalid) or of one run.
    TImpression ImprimerListeModifications(const QDateTime& run, const TEntetePage& entete,
                                           const TApercuValidation& apercu);
    // The certificates. Pending: numbered first in the wizard's held transaction (from the highest
    // number of each establishment), that transaction rolled back when the preview fails.
    TImpression ImprimerEtatCertificat(const QDateTime& run, const TEntetePage& entete, const TApercuValidation& apercu);
    TImpression ImprimerEtatDecompte(const QDateTime& run, const TEntetePage& entete, const TApercuValidation& apercu);

    // The steps of the run, in the caller's transaction.
    void StockageRibDomiciliation();
    void NumeroterCertificats();
    int DernierNumeroCertificat(const QString& etablissement);
    void ControleGenerationEcriture(const QDateTime& moment);
    void SupprimerPEAnnules();
    // Validated payments waiting for their settlement.
    int CompteRglt();

    // The lists of modifications the validation documents print, of the pending payments (`run`
    // invalid: not deferred) or of one run, in the user's establishments, by establishment, payment
    // and line.
    std::vector<TLignePaiementModifie> prepareListePIModif(const QDateTime& run);
    std::vector<TPaiementExterneModifie> SelectListeModifExterne(const QDateTime& run);

  private:
    QDateTime momentRun();
    QString echecRun(std::exception_ptr echec);
    QString dans(const QString& colonne, db::NamedValues& v) const;
    void genererEcritures(const QDateTime& moment);
    void ecrituresManuelles();
    void ecrituresInternes();
    std::int64_t nouvelleEcriture(const QString& etablissement);
    void ligne(const QString& etablissement, std::int64_t ecriture, std::int64_t compte, bool credit, Currency montant,
               const QString& reference, int numero);
    std::int64_t compteTresorerieServices(const QString& etablissement);
    void tamponner(const QDateTime& moment);

    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
    std::set<QString> flags_;  // the flags this module holds
    std::unique_ptr<TransactionGuard> transaction_;  // the wizard's run
};

}  // namespace qor::ledrin::settlement
