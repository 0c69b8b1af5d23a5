#pragma once
// The data module of a direct-debit run (TdmAssistPrelevement): the establishments and due dates
// offered, the calendar tests, the lines of each kind of run, the sequence rule read from the base,
// the lapse of mandates (each debtor in a transaction of its own), the flag "E" that keeps a second
// run of the establishment out, and every row a run writes, in the caller's transaction: the due
// date launched (refused when another run launched it meanwhile), the direct debits, the debtors'
// advances, the receipts and "pour ordre" receipts through the receipts' writers, the draft entries
// through the ledger's, the refunds' payments and their beneficiaries through the payments'. No widgets.
#include <QDate>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/direct_debits/run/records.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}
namespace qor::db {
class Dataset;
}

namespace qor::ledrin::direct_debits::run {

struct EtablissementRun {
    QString code, patronyme;
    int etabId = 0;
};
// The settlement date's checks of the wizard, in their order: the first that fails decides.
struct ControleDateReglement {
    enum Genre { Acceptee, Refusee, Avertissement, Question } genre = Acceptee;
    QString message;
    // The warning on a date other than the due date, told before the question when both apply.
    QString avertissement;
    QDate presentation;  // three open days before; invalid when it cannot be counted
};

struct EcheanceRun {
    std::int64_t id = 0;
    QDate reglement;
    int trimestre = 0, exercice = 0;  // 0: an advance due date
    bool Ajustement() const { return trimestre != 0; }
};

// A collection of a run (EnregistrePrelevements): what InserePrelevement takes of it.
struct NouveauPrelevement {
    std::int64_t debiteurId = 0;
    std::int64_t mandatId = -1;  // -1: none (outside SEPA)
    Currency calcule, preleve;
    QChar sequence;
    QString titulaire, rib, domiciliation;
};

class TdmAssistPrelevement {
  public:
    TdmAssistPrelevement(TdmMain& dm, const SessionContext& ctx);

    // ---- what the wizard offers ----
    // Establishments collecting by direct debit in general accounting that the user may access: their
    // own agencies first, then the others, each by code.
    std::vector<EtablissementRun> OuvrirEtablissements();
    // Due dates not launched, earliest first.
    std::vector<EcheanceRun> OuvrirEcheances(const QString& etablissement);
    bool ExisteJoursInconnus(const QDate& debut, const QDate& fin);
    QDate RetrancherJoursOuvres(int n, const QDate& date);
    QChar GetStatutJourBDF(const QDate& date);
    // The first quality (and category code) of a debtor to collect without a tariff, or with one still
    // to enter, as "quality - code"; "XX" when none.
    QString GetTarifManquant(const QString& etablissement);
    // Refused: a day the Banque de France is not open, a presentation date that cannot be counted, a
    // date more than 45 days after the working date. Told: a date other than the due date. Asked (Yes
    // stays on the page): a presentation date already past.
    ControleDateReglement ControlerDateReglement(const QDate& reglement, const QDate& echeance);
    // SEPA runs: CONSTANTES.SEPA "O" and a zone other than "T".
    bool ModeSepa();
    bool ComptesPrelevementRenseignes(const QString& etablissement);
    bool IsPrelevementPrecedent(const QString& etablissement);
    TEtabAPrelever OuvrirEtabAPrelever(const QString& etablissement);
    QChar GetTypeSequenceDebiteur(std::int64_t debiteurId);
    // The debtor's last collection (a refund is none), -1 when none.
    std::int64_t DernierPrelevement(std::int64_t debiteurId);

    // ---- the lines ----
    std::vector<TLigneDebiteur> LignesAvance(const QString& etablissement);
    std::vector<TLigneDebiteur> LignesReprise(const QString& etablissement, const QDate& echeance);
    // The establishment's due date settled on that day (0 when none).
    std::int64_t GetEcheanceId(const QString& etablissement, const QDate& reglement);
    // The adjustment debtors and their open school-fee receivables up to the quarter's rank.
    void DonneesAjustement(const QString& etablissement, int trimestreId, int exercice,
                           std::vector<DebiteurAjustement>& debiteurs, std::vector<CreanceAjustement>& creances);
    // The pupils of a debtor as the letters print them.
    QString GetElevesDebiteur(std::int64_t debiteurId);

    // ---- before the run's transaction ----
    // The flag "E" of the establishment, in a transaction of its own; false when another holds it.
    bool PoserFlag(const QString& etablissement);
    void LibererFlag(const QString& etablissement);
    // Mandates in force last used on or before the lapse limit lapse: each debtor in a transaction of
    // its own (the mandate "C", a new "N" row with its bank details current, the debtor no longer
    // collected). The number of debtors whose mandate lapsed.
    int ControleCaduciteMandat(const QString& etablissement, const QDate& echeance);

    // ---- the run's writes (caller's transaction) ----
    // Refused (EQorError) when the due date was launched meanwhile.
    void EcheanceLancee(std::int64_t echeanceId, const QString& creancier, bool sepa);
    void MajICSUtilise(int compteDepot);
    void MajAvanceDebiteur(std::int64_t debiteurId, bool ajustement, Currency montant);
    void MajUtiliseDeb(std::int64_t debiteurId, Currency montant);
    void MajRembourseDebiteur(std::int64_t debiteurId, Currency montant);
    // A collection (or a refund, `rembourse` positive): the row, the mandate's last use (a collection
    // only) and, for a first collection under a migrated mandate, its signature; the debtor's last two.
    std::int64_t InserePrelevement(std::int64_t debiteurId, std::int64_t echeanceId, std::int64_t mandatId,
                                   Currency calcule, Currency preleve, Currency rembourse, QChar sequence,
                                   const QDate& reglement, const QString& titulaire, const QString& rib,
                                   const QString& domiciliation);
    // The collections of a run, as InserePrelevement and MajAvanceDebiteur record them line after
    // line, in a few statements whatever their number: each debtor's advance grows by what is collected
    // (its use too in an adjustment), the rows take their ids in list order, the mandates their last
    // use, the debtors their last two (read under lock). A debtor twice is refused by the unique key.
    // The ids of the rows, in list order.
    std::vector<std::int64_t> EnregistrePrelevements(std::int64_t echeanceId, bool ajustement, const QDate& reglement,
                                                     const std::vector<NouveauPrelevement>& lignes);
    // What MajUtiliseDeb adds to each debtor, in one statement.
    void MajUtilisesDebiteurs(const std::vector<std::pair<std::int64_t, Currency>>& utilises);
    // An accounting receipt of the due date with its lines on the receivables; the receipt's id.
    std::int64_t CreEncaissement(const TEtabAPrelever& etab, std::int64_t echeanceId, Currency montant,
                                 const QString& reference, const std::vector<TCreancesAPrelever>& lignes);
    // A "pour ordre" receipt on the advance account with its lines; its number.
    int CreEncOrdre(const TEtabAPrelever& etab, std::int64_t echeanceId, Currency total, const QString& reference,
                    const std::vector<Affectation>& affectations);
    // A draft entry of two lines in the establishment; its id.
    std::int64_t GenereEcriture(const QString& etablissement, std::int64_t debit, std::int64_t credit, Currency montant,
                        const QString& reference);
    std::int64_t GetCompteIdFonction(const QString& fonction, const QString& etablissement);
    // The refund's payment awaiting validation and its beneficiary (found or created).
    void InsertPaiement(const TLigneDebiteur& ligne, const TEtabAPrelever& etab);
    std::int64_t GetBeneficiaireDebiteur(const TLigneDebiteur& ligne, const QString& etablissement);

    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    TLigneDebiteur ligneDe(db::Dataset& q);
};

}  // namespace qor::ledrin::direct_debits::run
