#pragma once
// The validation run: the confirmed automatic entries become draft entries of the general journal
// (taking charge and payment per slip, one entry per single operation, balanced re-imputations),
// the decided entries are dated, and the rejected ones closed for the rejection set. The drafts get
// their draft numbers through the ledger and wait for its session validation.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::ledger {
class TdmEcritures;
}

namespace qor::ledrin::budget_exchange {

// On a current year's base, the condition (SQL, over the account id `compte`, an expression) under
// which the validation writes a confirmed mandate's payment entry at once: a payment account for
// payments by cheque or other means that is neither a transfer account nor one of the payment
// orders. A mandate paid on any other account waits to be received as a payment. On a previous
// year's base every payment is written at once.
QString ConditionPaiementImmediat(const QString& compte);

class TdmValidationEcritureAuto {
  public:
    TdmValidationEcritureAuto(TdmMain& dm, const SessionContext& ctx);
    ~TdmValidationEcritureAuto();

    // The whole run under the establishment's generation flag "E" in one journalled transaction:
    // '' when done, else the reason shown to the user (nothing stored, no flag left).
    QString Executer();
    // The run itself, in the caller's transaction; raises EQorError naming the slip or certificate
    // when a confirmed entry lacks an account a line needs. It first locks every waiting entry of the
    // establishment and reads them with locking reads: a decision saved on another workstation is
    // either in before the run reads, or waits for the run's end.
    void ValiderEcritures();
    // Run between the run's read of the confirmed entries and its first write (tests let another
    // workstation work there).
    void SetApresLecture(std::function<void()> f) { apresLecture_ = std::move(f); }

    // The reminders the run's end calls for, counted inside its transaction: reversals to send back
    // (a previous year's base whose establishment pays the earlier year's expenses "E"), revenues
    // that make receivables, external revenues to report.
    struct Rappels {
        bool extourne = false, creances = false, externes = false;
    };
    const Rappels& DerniersRappels() const { return rappels_; }

    // The confirmed waiting cash-office expenses (RG) whose C543 is the authorisation account of a
    // cash office with a deposit account (of the support establishment for a separate annex), one
    // row per cashier, account, slip and stored choice; each proposed as reconstituting the advance.
    struct AvanceRegisseur {
        QString regisseur, compte, bordereau, stocke;
        Currency montant;
        bool reconstitution = true;
    };
    std::vector<AvanceRegisseur> ChargerAvancesRegisseurs();
    // Writes each row's choice on its entries ("O"/"N"), in a transaction of its own: the choices stay
    // whatever becomes of the run.
    void EnregistrerReconstitutions(const std::vector<AvanceRegisseur>& avances);

    int CompterExtournesATransferer();
    int CompterRecettesACreances();
    int CompterRecettesExternes();
    // With a function: the establishment's account of that function (being the twinned
    // establishment's COMPTE_ETJUM_ID when one is given); without: the account of that number. −1.
    std::int64_t GetCompteCG(const QString& fonction, const QString& numero, const QString& jumele,
                             const QString& etablissement);

    struct Entree {
        std::int64_t id = 0;
        QString ecrcod, bord, nord, refecrit, fanum, fantnum, frncert, servcode, fgrsoc, typdao;
        std::optional<std::int64_t> nature, liaison, paiement;
        Currency montant, fghfac;
    };

  private:
    // Locking reads: the rows as last committed, held to the run's end.
    std::vector<Entree> lire(const QString& condition, const QString& ordre, const QString& bord = {},
                             const QString& code = {});
    // The entry as it stands now, when it is still confirmed and undated (an earlier step of the run
    // may have rejected or dated it).
    std::optional<Entree> relire(std::int64_t id);
    // Whether the entry's slip (MD, AO, RG) or certificate (MR, RR) was dated by this run.
    bool pieceDatee(const Entree& e) const;
    // Whether the entry derives from a line of a re-imputation certificate still to be examined by
    // this run (a reduction of a re-imputed revenue, a reversal of a re-imputed mandate, a certificate
    // re-imputing another's line): it waits for that certificate, which may refuse it.
    bool attendCertificat(const Entree& e);
    void generer(const Entree& e);
    void dater(const QString& condition, const QString& valeur, const QString& code);
    // A draft entry of the run, written at its first line: a line of zero amount is left out (a
    // settled or empty amount moves no account, and the ledger holds no such line), and an entry
    // whose lines are all zero is not written at all, while its entries are dated as the others.
    struct Brouillon {
        QString etablissement;
        std::int64_t id = 0;
        int lignes = 0;
    };
    Brouillon brouillon(const QString& etablissement) const { return Brouillon{etablissement}; }
    std::int64_t creerEcriture(const QString& etablissement);
    void creerLigne(Brouillon& ecriture, std::int64_t compte, bool credit, Currency montant,
                    const QString& libelle);
    bool aFonction(std::int64_t compte, const QString& fonction);
    std::int64_t exiger(const std::optional<std::int64_t>& compte, const QString& quoi, const QString& piece);
    std::int64_t compteTrsrv(const QString& jumele, const QString& etablissement, const QString& piece);
    QString etablissementDuCompte(std::int64_t compte);

    void MarquerTransfertExtourne(const Entree& e);
    void GenererPriseEnCharge(const std::vector<Entree>& lignes, const QString& bord, bool libelleParRun);
    void GenererBordereau(const QString& code, const QString& bord);
    void GenererBordereauVavuv(const Entree& e);
    void GenererPaiementVavuv();
    void GenererOperation(const Entree& e);
    void GenererReimputation(const Entree& e, bool mandat);
    void RejeterDependants(bool mandat, const QString& fanum, std::vector<QString>& vus);

    TdmMain& dm_;
    SessionContext ctx_;
    std::function<void()> apresLecture_;
    std::vector<std::int64_t> regisseurs_;  // cash-office entries taken charge of by this run
    Rappels rappels_;
    // The ledger's module of each establishment the run writes drafts for, made once (it prepares
    // its statements when made).
    std::map<QString, std::unique_ptr<ledger::TdmEcritures>> ecritures_;
    // The last draft number the run gave in each establishment (read once per run: the run's own
    // drafts are the only ones its transaction adds).
    std::map<QString, int> derniersNumeros_;
    // The slips and certificates this run dated, by column, kind and value: their other entries need no
    // read to be skipped.
    std::set<QString> datees_;
    ledger::TdmEcritures& ecritures(const QString& etablissement);
};

}  // namespace qor::ledrin::budget_exchange
