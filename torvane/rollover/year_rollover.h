#pragma once
// The change of financial year's data module: the second connection, to the previous year's base,
// beside the program's own connection to the new base; whether the change may start (reached,
// nobody else there, initialised, locked), what the previous year held, the common, user, budget
// and cash-office copies, and the previous base's marking as a past year.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/config/ini_file.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "framework/report_heading.h"
#include "platform/report/report.h"
#include "torvane/rollover/rollover_checks.h"

namespace qor::torvane::rollover {

// What the previous base held: 0 general accounts only, 1 budget only, 2 both, 3 neither.
enum TypeBase : int { kComptaGenerale = 0, kComptaBudgetaire = 1, kLesDeux = 2, kAucune = 3 };

// The previous year's base and how it is reached, from the installation's ini: the server of the
// administration's previous section, else the cash office's; its PORT (3306 by default); the base
// and account of the previous year; the password of the current connection. Empty (with the log
// line in `raison`) when the file does not allow a change of year.
std::optional<db::ConnectionParams> LireParametresAnterieurs(const config::IniFile& ini, const db::ConnectionParams& courant,
                                                             int annee, QString& raison);

// The server lock a wizard holds on the previous base while that base carries its application lock:
// a dead wizard's lock goes with its connection.
QString NomVerrouBasculement(const QString& base);

// A supplier whose name ends, at characters 28 to 30 once filled to 30, with "/" and two digits.
bool FournisseurDeLExercice(const QString& raisonSociale);
// The digits of a supplier number before its check letter ("00123A" -> 123); 0 when not a number.
std::int64_t ValeurNumeroFournisseur(const QString& numero);

// The previous base becomes a past year: idempotent, so that it may be done again.
void MarquerExerciceAnterieur(db::Connection& ancienne);

// What the wizard's opening found, in the order the welcome page tells it.
struct EtatOuverture {
    bool Connecte = false;
    bool BaseSeule = false;
    bool BaseInitialisee = false;
    bool BaseVerrouillee = false;
    bool InitTerminee = false;
    // The previous base is the current base of the year before the new base's, and the new base
    // still waits for its change; the years read on both bases, for the refusal's sentence.
    bool ExerciceAttendu = false;
    int AnneeAnterieure = 0, AnneeNouvelle = 0;
    bool AnterieureCloturee = false, NouvelleBasculee = false;
};
// The welcome page's sentence for that state.
QString LibelleAccueil(const EtatOuverture& e);
// Why the change may not go from the previous base to this one (empty when it may).
QString LibelleExercices(const EtatOuverture& e);

class TdmAssistBasculement {
public:
    TdmAssistBasculement(TdmMain& dm, const SessionContext& session);
    // Rolls back what the previous base still holds open and releases its lock.
    ~TdmAssistBasculement();
    TdmAssistBasculement(const TdmAssistBasculement&) = delete;
    TdmAssistBasculement& operator=(const TdmAssistBasculement&) = delete;

    // ---- the previous base ----
    // The settings of the previous base from the installation (CreationOldAliasBDE); tests set them.
    bool CreationOldAliasBDE();
    void SetParametresAnterieurs(const db::ConnectionParams& p) { parametres_ = p; }
    const std::optional<db::ConnectionParams>& ParametresAnterieurs() const { return parametres_; }
    bool Connexion();
    bool Connecte() const;
    db::Connection& Ancienne() { return *ancienne_; }
    db::Connection& Nouvelle() { return dm_.MyConnection(); }
    TdmMain& Main() { return dm_; }
    // The opening sequence: connect, reserve the base for this wizard (a server lock: a second wizard
    // is refused), check that nobody else works there, that it is initialised, lock it, read its
    // type and territory, hide its financial-statement establishments into `vuren`.
    EtatOuverture Ouvrir(QStringList& vuren);
    // The server lock of this wizard on the previous base; false when another wizard holds it.
    bool ReserverBase();
    // Nobody else works on the previous base, read on that base's own server.
    bool BaseOLDLibre();
    bool TestInit();
    // The years of both bases, read on each: fills the state's years and flags and answers whether the
    // change may go from the one to the other.
    bool ControleExercices(EtatOuverture& e);
    // The same, inside the new base's transaction with its row read for update: throws the refusal's
    // sentence when the change is no longer owed (another window finished it meanwhile).
    void ExigerExercices();
    // Takes (true) or gives back (false) the application lock of the previous base. Taking it first
    // takes the server lock of this connection: false when another wizard holds it.
    bool verrouilleBase(bool verrou);
    // At the program's start, while the new base waits for its change: the application lock a dead
    // wizard left on the previous base (its server lock held by nobody, nobody working there) is
    // lifted and logged. True when lifted.
    bool LeverVerrouAbandonne();
    bool Verrouillee() const { return verrouillee_; }
    int TypeDeBase();
    int Type() const { return typeBase_; }
    bool RegiesExistent() const { return regiesExistent_; }
    void LectureMetro();
    QChar CodeMetropole() const { return codeMetropole_; }
    // The financial-statement establishments' flags, saved as "<code 8><budget><general>" and cleared
    // inside the previous base's open transaction; given back by RestaurerVUREN or the rollback.
    void SauveVUREN(QStringList& liste);
    void RestaurerVUREN(const QStringList& liste);

    bool TransactionOLDOuverte() const;
    void StartTransOLD();
    void CommitTransOLD();
    void RollbackOLD();

    // ---- the checks before the change ----
    // The previous year's transfer roots (TMP of the budget and general-accounting programs' previous
    // sections), read with the previous base's settings; tests set them.
    void SetRacinesTransfert(const QString& pilvo, const QString& ledrin) {
        racinePilvo_ = pilvo;
        racineLedrin_ = ledrin;
    }
    // What the checks read: the previous base, the previous year, the roots and the work folder.
    ContexteControles ContexteDesControles();
    // Every check's result and list, kept by code.
    ResultatsControles& Controles() { return controles_; }
    // The budget checks (none when the previous base keeps the general accounts only) and the cash
    // offices' (none without cash offices): true when one found something. A database error of a
    // blocking check is logged and goes to the caller (the wizard then holds the year as blocked);
    // a non-blocking one's is shown (759) and answers false.
    bool ControlesBloquantsPilvo(int typeBase);
    bool ControlesNonBloquantsPilvo(int typeBase);
    bool ControlesBloquantsRegies();
    bool ControlesNonBloquantsRegies();
    // Runs a section's checks of one kind under those rules; `habil` fills the grids' rows.
    bool ExecuterControles(SectionControle section, bool bloquant, const std::function<void(ContexteControles&)>& habil = {});

    // ---- the end of the change ----
    // The previous base becomes a past year; every write is idempotent (done again by the next start
    // when the new base committed and the previous one did not).
    void MarquerExerciceAnterieur();
    void InitialiserGenIdentifiant(std::int64_t courant);

    // ---- copies ----
    std::int64_t MaxIdCopie = 0;
    void BasculerDonneesCommunes();
    void BasculerConstantes();
    void BasculerEtablissements();
    void BasculerUtilisateurs();
    void BasculerModesPaiements();
    // The open cash offices carried (their identifiers), with their suppliers, sides, accounts and
    // opening journals.
    std::vector<std::int64_t> BasculerRegies();
    void BasculerFournisseurs();
    void BasculerReferencesCommandes();
    void BasculerClientsPrestations();
    void BasculerCodesServices();
    // The users whose restricted accesses were carried with empty sets ("NOM (établissement)").
    const QStringList& AccesRestreints() const { return accesRestreints_; }

    // ---- the unrealised reversal orders (budget bases) ----
    // Opens both lists; false when both are empty.
    bool PreparerListesExtourne();
    bool MandatsExtourne() const;
    bool RecettesExtourne() const;
    // The list over the lists prepared (they stay open with the module).
    report::Report& EditionExtourne();
    report::Report* DerniereListeExtourne() { return listeExtourne_.get(); }

    // ---- the supplier lists ----
    // The previous year's suppliers sharing an account number; false when there is none.
    bool PreparerListeFournisseursMemeCompte();
    report::Report& EditionFournisseursMemeCompte();
    // The new year's suppliers and tiers, beneficiaries and recipients that are not SEPA; false when
    // there is none (or the list could not be read: logged).
    bool GetFournisseursSansIban();
    bool GetBeneficiairesSansIban();
    report::Report& EditionFournisseursNonSepa();
    report::Report& EditionBeneficiairesNonSepa();
    // The lists' header: the previous year's academy and year, dated today.
    TEntetePage EnteteAnterieure();

    // Test seam: runs after the previous base was checked free and before it is locked.
    void SetAvantVerrou(std::function<void()> f) { avantVerrou_ = std::move(f); }

private:
    TdmMain& dm_;
    const SessionContext& session_;
    std::optional<db::ConnectionParams> parametres_;
    std::unique_ptr<db::Connection> ancienne_;
    bool verrouillee_ = false;
    bool verrouServeur_ = false;
    int typeBase_ = kAucune;
    bool regiesExistent_ = false;
    QChar codeMetropole_;
    QStringList accesRestreints_;
    std::function<void()> avantVerrou_;
    QString racinePilvo_, racineLedrin_;
    ResultatsControles controles_;
    std::unique_ptr<db::Query> tqEditionListeMandatsExtourne_, tqEditionListeRecettesExtourne_;
    std::unique_ptr<report::Report> listeExtourne_;
    std::unique_ptr<db::Query> tqEditionListeFournisseurs_, tqSansIBANF_, tqSansIBANB_;
    std::unique_ptr<report::Report> listeFournisseurs_, listeSansIbanF_, listeSansIbanB_;

    void log(char niveau, const QString& texte, const QString& tag) const;
    QString filtreEtablissements(const QString& alias) const;
    void libererVerrouServeur();
};

}  // namespace qor::torvane::rollover
