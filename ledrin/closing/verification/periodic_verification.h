// The periodic verification of the current establishment's general accounts: nineteen controls, each
// giving a verdict (0 no anomaly, 1 to be verified by the user, 2 anomaly) and keeping the rows or
// figures that explain it for the verification report. The engine only reads the base: each control
// runs on one snapshot of it, so that the figures it compares come from one state even while other
// workstations go on validating sessions; every control's figures come from grouped queries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/data_module.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::verification {

inline constexpr int kNombreControles = 19;

// The catalogue title of a control (1-19), empty outside.
QString TitreControle(int numero);
// "OK", "A Vérifier", "Anomalie", any other value "??".
QString LibelleVerdict(int verdict);

// One entry of the control list.
struct TLignes {
    int numero = 0;
    QString titre;
    QString selection = QStringLiteral("Non");  // "Oui" or "Non"
    bool selectionnable = false;
    bool disponible = false;
    std::uint8_t verdict = 0;
    int numeroEtat = 0;
};

// Which entry lines an account-movement query counts, by their entry's origin.
enum class Origine {
    Toutes,           // every line
    BilanEntree,      // opening-balance lines only ("BE")
    Exercice,         // operations of the exercise (origin other than "BE")
    ExerciceHorsCF,   // operations of the exercise but the closing ones (neither "BE" nor "CF")
};

// How an account-movement query chooses its accounts.
enum class Selection {
    Compte = 0,        // one account, by id
    Fonction = 1,      // the reference carries the function
    Prefixe = 2,       // the number begins with the value (empty: every account)
    HorsPrefixe = 3,   // the number does not begin with the value
    Autorisation = 4,  // the reference carries the authorisation
};

// One row of the account-movement query: one account of the establishment with its lines' totals.
struct TMouvementCompte {
    std::int64_t compteId = 0;
    QString numero, libelle;
    Currency debit, credit;
    QString subdivision, libelleRef, numeroRef;
    std::int64_t referenceId = 0;
};

// ---- results kept for the report ----
struct TotauxBalanceJournal {
    Currency balanceDebit, balanceCredit, journalDebit, journalCredit;
};

// The comment and blocking label of a balance and journal in anomaly.
struct CommentaireC01 {
    QString commentaire, bloquant;
};
CommentaireC01 CommenterBalanceJournal(const TotauxBalanceJournal& t);

struct TDonneesReportC03 {
    QString numero, libelle;
    Currency soldeDebiteur, soldeCrediteur;
    QString bloquant;    // "Oui" or empty
    QString tolerance;   // "SDEBT", "SCRDT" or empty
    QString autorisation;
};

struct FiguresC04 {
    QString numero;
    Currency debit, credit, difference;
};

struct TDonneesReportC07 {
    QString numero, libelle;
    Currency bilanEntreeDebit, bilanEntreeCredit, operationsDebit, operationsCredit;
    QString fonction = QStringLiteral("RCEXA");
    QString origine;  // "BE" or "OC"
};

struct FiguresC05 {
    Currency resultatBudgetaire, resultatComptable, cafBudgetaire, cafComptable;
};

struct LigneC06 {
    QString comptes;
    Currency debit, credit;
};
struct FiguresC06 {
    Currency fdrOuverture, fdrActuel, variationComptable, variationBudgetaire, operationsNonBudgetaires;
};

struct TDonneesReportC08 {
    int regle = 0;
    QString libelle;
    QString comptesCredit, suffixe;
    Currency montantCredit;
    QString comptesDebit;
    Currency montantDebit, difference;
    bool ligneRegle = true, regleSimple = false, aSupprimer = false;
    QString contrepartieDebit, contrepartieCredit;
    bool coteDebit = false;  // a subdivided rule's row built from its debit side
};

struct TDonneesReportC09 {
    QString numero, libelle;
    Currency solde;
    std::uint8_t crediteur = 0;
    QString marque = QStringLiteral(" ");
};
struct DrapeauxC09 {
    bool virementEquilibre = false, crediteurTrouve = false, crediteurBloquant = false, crediteurNonBloquant = false,
         pmecrDebiteur = false;
    Currency soldeVirement;
    QString compteVirement;  // the internal-transfer account whose balance is shown
};

struct LigneC10 {
    QString etablissement, comptes;
    Currency debit, credit, difference;
};

struct FiguresC11 {
    Currency resultatAAffecter, resultatAffecte, totalAffectations;
};

struct TDonneesReportX4 {
    QString numero, libelle;
    Currency montantComptable, montantBudgetaire, difference;
    QString controle;  // "12" to "15"
};

struct LigneC17 {
    QString compteI;
    Currency soldeI;
    QString compteA;
    Currency soldeA;
    QString difference, resultat;
};

struct FiguresC18 {
    Currency solde139, solde131, debitsExercice131, creditsExercice139;
};

struct LigneC19 {
    QString numeroCompte67;
    Currency soldeDebit67, soldeCredit67;
    QString numeroCompte3;
    Currency soldeDebit3, soldeCredit3, difference;
};

struct TDonneesReportC20 {
    QString numero, typeSolde = QStringLiteral("Débit");
    Currency solde, paiementsManuels, difference;
};

class TdmAssistVerifPerio : public TCDataModule {
public:
    TdmAssistVerifPerio(TdmMain& dm, const SessionContext& ctx);
    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

    // ---- catalogue ----
    // The nineteen entries in catalogue order; every selectable control starts selected.
    std::vector<TLignes> InitialiserControles();
    bool EstDisponible(int numero);
    bool EstSelectionnable(int numero);
    bool EchangesBudgetairesAJour();
    bool LiaisonsSACDRenseignees();

    // ---- running ----
    // The control's verdict; numbers outside 1-19 give 0. Runs on one snapshot of the base.
    std::uint8_t ExecuterControle(int numero);
    // The rows shared by controls 12 to 15 are emptied at the start of each verification run.
    void DebuterVerification() { x4_.clear(); }

    // ---- account queries shared by the controls ----
    std::vector<TMouvementCompte> MouvementsComptes(Selection selection, const QString& valeur,
                                                    const QString& autorisation = QString(),
                                                    Origine origine = Origine::Toutes);
    // Debit and credit totals summed over the rows of MouvementsComptes.
    std::pair<Currency, Currency> TotauxMouvements(Selection selection, const QString& valeur,
                                                   Origine origine = Origine::Toutes,
                                                   const QString& autorisation = QString());
    bool CompteAutorise(std::int64_t compteId, const QString& code);
    bool EstRacineException(const QString& code, const QString& numero);
    // debits − credits for sense "D", credits − debits otherwise; the two totals when asked.
    Currency SoldeComptesParNumero(const QString& numero, QChar sens, bool prefixe, Currency* debit = nullptr,
                                   Currency* credit = nullptr);
    // d = b − a: mode 0 max(d, 0), mode 1 max(−d, 0), mode 2 d.
    static Currency Ecart(int mode, Currency a, Currency b);

    // ---- what the establishment's settings say ----
    bool ComptaBudgetaire() const { return comptaBud_; }
    QString Patronyme() const { return patronyme_; }
    QString Ville() const { return ville_; }
    QString Academie() const { return academie_; }

    // ---- results ----
    const TotauxBalanceJournal& TotauxC01() const { return totaux_[0]; }
    const TotauxBalanceJournal& TotauxC02() const { return totaux_[1]; }
    const std::map<QString, TDonneesReportC03>& LignesC03() const { return c03_; }
    bool BloquantC03() const { return bloquantC03_; }
    const FiguresC04& ResultatC04() const { return c04_; }
    const FiguresC05& ResultatC05() const { return c05_; }
    const std::vector<LigneC06>& LignesC06() const { return c06_; }
    const FiguresC06& ResultatC06() const { return fdr_; }
    const std::map<QString, TDonneesReportC07>& LignesC07() const { return c07_; }
    const std::map<QString, TDonneesReportC08>& LignesC08() const { return c08_; }
    bool RegiesC08() const { return regiesC08_; }
    const std::map<QString, TDonneesReportC09>& TresorerieC09() const { return c09_; }
    const std::map<QString, TDonneesReportC09>& PmecrC09() const { return c09Pmecr_; }
    const DrapeauxC09& DrapeauxTresorerie() const { return drapeaux09_; }
    const std::vector<LigneC10>& LignesC10() const { return c10_; }
    const FiguresC11& ResultatC11() const { return c11_; }
    const std::map<QString, TDonneesReportX4>& LignesX4() const { return x4_; }
    const std::vector<LigneC17>& LignesC17() const { return c17_; }
    bool ImmobilisationsEnAnomalie() const { return globalC17_; }
    const FiguresC18& ResultatC18() const { return c18_; }
    const std::vector<LigneC19>& LignesC19() const { return c19_; }
    const std::vector<TDonneesReportC20>& LignesC20() const { return c20_; }

    // A probe run between two queries of a control (tests of two workstations).
    void SetSondeEntreRequetes(std::function<void()> sonde) { sonde_ = std::move(sonde); }

private:
    TdmMain& dm_;
    SessionContext ctx_;
    bool comptaBud_ = false;
    QString patronyme_, ville_, academie_;
    std::function<void()> sonde_;

    std::array<TotauxBalanceJournal, 2> totaux_{};
    std::map<QString, TDonneesReportC03> c03_;
    bool bloquantC03_ = false;
    FiguresC04 c04_;
    FiguresC05 c05_;
    std::vector<LigneC06> c06_;
    FiguresC06 fdr_;
    std::map<QString, TDonneesReportC07> c07_;
    std::map<QString, TDonneesReportC08> c08_;
    bool regiesC08_ = false;
    std::map<QString, TDonneesReportC09> c09_, c09Pmecr_;
    DrapeauxC09 drapeaux09_;
    std::vector<LigneC10> c10_;
    FiguresC11 c11_;
    std::map<QString, TDonneesReportX4> x4_;
    std::vector<LigneC17> c17_;
    bool globalC17_ = false;
    FiguresC18 c18_;
    std::vector<LigneC19> c19_;
    std::vector<TDonneesReportC20> c20_;

    void sonde() {
        if (sonde_) sonde_();
    }
    std::uint8_t executer(int numero);

    // 24.107 family: ledger totals, balance directions, opening balance, prior exercises.
    void totauxEcritures(int type, QChar valeurs, Currency& debit, Currency& credit);
    std::uint8_t controleBalanceJournal(int index, QChar valeurs);
    void controlerSens(const QString& code);
    std::uint8_t controleSens();
    std::uint8_t controleBilanEntree();
    std::uint8_t controleExercicesAnterieurs();
    // Result, capacity, working capital, allocation.
    std::uint8_t controleResultat();
    std::uint8_t controleFondsDeRoulement();
    std::uint8_t controleAffectation();
    // Cross-class equalities.
    std::uint8_t controleEgalites();
    // Treasury, liaison accounts, payment orders.
    std::uint8_t controleTresorerie();
    std::uint8_t controleLiaisons();
    std::uint8_t controleOrdresPaiement();
    // Ledger against budget, classes 6 and 7.
    std::uint8_t controleClasses67(int numero);
    // Fixed assets, subsidies, stocks.
    std::uint8_t controleImmobilisations();
    std::uint8_t controleSubventions();
    std::uint8_t controleStocks();

    // Budget totals read from the budget program's tables (COMPTA_BUD "O"), by authorisation of the
    // budget account's reference (empty: every account), operating section only when asked.
    Currency recettesBudgetaires(const QString& autorisation, bool fonctionnement);
    Currency annulationsRecettes(const QString& autorisation, bool fonctionnement);
    Currency mandatsAdmis(const QString& autorisation, bool fonctionnement);
    Currency reversementsEtExtournes(const QString& autorisation, bool fonctionnement);
    Currency resultatBudgetaire();
};

}  // namespace qor::ledrin::verification
