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
#include <set>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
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

class TdmValidationPaiements {
  public:
    TdmValidationPaiements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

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
    // payment are two rows), with their total; ordered by establishment, amount, name, reference.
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
    void libereFlagGenAuto();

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
    QString dans(const QString& colonne, db::NamedValues& v) const;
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
};

}  // namespace qor::ledrin::settlement
