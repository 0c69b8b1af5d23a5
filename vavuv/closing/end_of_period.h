#pragma once
// The end of period of one side of the cash office: the run of validated days no period holds yet
// becomes a new numbered period. The rules checked first (nothing waiting for a day's validation,
// no other operation waiting but the side's end-of-period movement, a validated day to close, no
// receipt of undetermined nature, every day on a general journal) are only for comfort: Ouvrir
// opens ONE transaction, locks the cash office (a second closing, or a day validation, on another
// workstation is told after a short wait), writes the period and attaches its days, then checks the
// rules again on what it wrote with locking reads. The regularisation, the prints and the sending
// run inside that transaction; Terminer commits it, anything else rolls it back.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/exceptions.h"
#include "vavuv/closing/periodic_statements.h"
#include "vavuv/closing/transfer_history.h"
#include "vavuv/operations/operations.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor {
class TransactionGuard;
}

namespace qor::vavuv::closing {

// A closing refused: the catalogue number of its message (589 to 594, 37), 0 for a text of its own.
class EFinPeriodeRefusee : public EQorError {
  public:
    EFinPeriodeRefusee(const QString& text, int numero) : EQorError(text), numero_(numero) {}
    int Numero() const { return numero_; }

  private:
    int numero_;
};

// The folder check of the sending page.
enum class EtatDossier { Accepte, Cree, Refuse };
struct ControleDossier {
    EtatDossier etat = EtatDossier::Refuse;
    QString dossier;  // the folder as it is kept (with its final separator)
    QString message;  // why it was refused
};

class TdmAssistFinPeriode : public posting::TdmRegiesMod {
  public:
    TdmAssistFinPeriode(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie);
    ~TdmAssistFinPeriode() override;

    // The rules on the committed state (any closing under way in this module is rolled back first).
    bool RG01_AttenteValidationJournee(int cote);
    bool RG02_AutresOperations(int cote);
    bool RG03_AttenteJournal(int cote);
    bool RG04_PeriodeAttente(int cote);
    Currency RG05_RecetteIndeterminee();
    // The first page's checks in their order: 0 when every one passes, else the message's number.
    int ControlerPremierePage(int cote);

    // The first page's "Suivant": the checks (EFinPeriodeRefusee), then the transaction, the lock,
    // the period and its days, the checks again on what was written. On any failure nothing stays.
    // Coming back to the first page and on again rolls the earlier period back and writes it anew.
    void Ouvrir(int cote);
    bool EnCours() const { return transaction_ != nullptr; }
    int CoteCourante() const { return cote_; }
    std::int64_t PeriodeId() const { return periodeId_; }
    int NumeroPeriode() const { return numero_; }

    // Inside the open transaction: the side's balance to regularise (account 700 or 600), the
    // regularisation through the module's own other operations (group 61 for receipts, 62 for
    // advances; created the first time, modified after).
    Currency RG1_DonneesRegularisation(int cote);
    operations::TdmOperationsRegies& Operations() { return *operations_; }
    static int GroupeRegularisation(int cote) { return cote == cpAvances ? 62 : 61; }
    void Regulariser(const operations::TGroupeOperation& saisi);
    bool Regularise() const { return regularise_; }
    // The periodic statements' module, on the same connection (its prints see the open period).
    TdmRelevesPeriodiques& Releves() { return *releves_; }

    // The side's highest period number plus 1, inside the transaction.
    int RechercherNumeroPeriodesMax(int cote);
    // True when the receiver has NOT recorded the transfer `numero` of the side.
    bool ControlePrecedentTransfert(int numero, int cote);
    // The previous transfer of the side's next period: EFinPeriodeRefusee 37 when the receiver has
    // not recorded it (nothing to check for the first period or a side the establishment does not
    // keep). Made by Ouvrir with the first page's checks, before the transaction.
    void ControlerPrecedentTransfert(int cote);

    // The default transfer folder of the side under the installation's root, empty when the
    // establishment does not keep the side's accounts.
    QString DossierParDefaut(const QString& racine) const;
    // The folder check: an empty one refused, the final separator added, a missing folder created
    // when `creer` answers yes (then "Cree": the page stays), a folder written into under a fresh
    // name that is removed again. A diskette drive is an ordinary folder: nothing is ever erased.
    static ControleDossier ControlerDossier(const QString& saisi, const std::function<bool(const QString&)>& creer);

    // "Terminer": commits. A commit refused for a concurrent change rolls back and raises; any other
    // failure raises and leaves the closing open (EnCours) while the server holds its transaction,
    // so that "Terminer" can be tried again.
    void Terminer();
    // "Terminer" with the period's set: the set written and zipped under a hidden name in `dossier`
    // inside the transaction (EFinPeriodeRefusee "Transfert non effectué..." when it cannot: rolled
    // back, nothing left; the base failing while the set is read raises and keeps the closing open,
    // as a failed commit does), the commit (refused: rolled back, the hidden zip removed, raised), then the
    // set put in place under its name. `place` false: the period is closed but its set is not in the
    // folder, and `message` tells the user to send it again from the history.
    struct ResultatEnvoi {
        bool place = true;
        QString message;
        // The earlier sets of the kind the new one removed from the folder (received or not known).
        QString compteRendu;
    };
    ResultatEnvoi Terminer(const QString& dossier);
    // The sets' module, on the same connection (its list sees the open period).
    TdmHistoTransfert& Transferts() { return *transferts_; }
    // Rolls back whatever the closing wrote.
    void Abandonner();

    // Testing: runs after the first page's checks, before the transaction is opened.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }

  private:
    // After a failure at "Terminer": the closing stays open when the server still holds its
    // transaction, else it is abandoned.
    void GarderSiOuverte();
    std::unique_ptr<TransactionGuard> transaction_;
    std::unique_ptr<operations::TdmOperationsRegies> operations_;
    std::unique_ptr<TdmRelevesPeriodiques> releves_;
    std::unique_ptr<TdmHistoTransfert> transferts_;
    std::function<void()> avantEcriture_;
    int cote_ = cpRecettes;
    std::int64_t periodeId_ = 0;
    int numero_ = 0;
    bool regularise_ = false;
    operations::TGroupeOperation regularisation_;
    void instantane();
    void verrouiller();
    std::int64_t InsererPeriodesJournees(int cote);
    void recontroler(int cote);
    Currency solde(int numero);
    template <class F>
    auto regle(const char* libelle, F f) -> decltype(f());
};

}  // namespace qor::vavuv::closing
