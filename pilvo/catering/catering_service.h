#pragma once
// The catering and boarding service (SRH) of the current establishment as the entry window follows
// it: both copies of every line (the budget-preparation copy, DRAVO "O", as received; the working
// copy, DRAVO "N", that the accountant adjusts) side by side in six working tables held here as plain
// rows, the calculation of the charges the rationnaire revenues bear, the food credit, the number of
// meals and the average unit cost, the summary, the distribution of the charges and other expenses
// over domains and activities (changed under a snapshot that the expense dialog accepts or cancels),
// the compatibility of a domain, an activity and an account, and the save of the working copy in one
// transaction.
//
// The two copies of a line are paired by their INDEX_ID (INDEX_CHG for the charges) and never onto
// another line; a line that has a budget-preparation copy is never deleted. A share of a charge is
// held as its kind and value, never as the text the grid shows. A save checks, under a lock of the
// service's row, that nobody saved the service since it was loaded: another user's save is never
// overwritten unseen.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <QSet>
#include <utility>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor::pilvo::catering {

// How a rationnaire revenue bears one shared charge: a rate of its amount (percent), an amount per
// unit, or nothing.
enum class TypePart { Aucune, Taux, Montant };

struct TPart {
    TypePart type = TypePart::Aucune;
    Currency valeur;

    static TPart Taux(Currency v) { return v.isZero() ? TPart{} : TPart{TypePart::Taux, v}; }
    static TPart Montant(Currency v) { return v.isZero() ? TPart{} : TPart{TypePart::Montant, v}; }
    bool Vide() const { return type == TypePart::Aucune || valeur.isZero(); }
    friend bool operator==(const TPart& a, const TPart& b) {
        return (a.Vide() && b.Vide()) || (a.type == b.type && a.valeur == b.valeur);
    }
};

// The share as the grids show it: the rate followed by " %", the amount per unit, or nothing.
QString TextePart(const TPart& part, int decimales);

// The highest rate a revenue carries of a charge: 100 %.
Currency TauxMaximum();
// Why the shares of one rationnaire revenue may not be kept, empty when they may: every rate from 0
// to 100, every amount per unit zero or positive, the rates together at most 100.
QString RefusParts(const std::vector<TPart>& parts);

// One shared operating charge (TYPE_CHGFCT 1 of the working copy, in INDEX_CHG order).
struct TChargeRepartie {
    std::int64_t id = 0;  // its working SRH_CHGFCT_ID
    QString libelle;
    QString Colonne() const { return QStringLiteral("CHG_") + QString::number(id); }
};

// The values of one line of each working table, the working copy and (when the line has one) its
// budget-preparation copy.
struct TValeursRecRat {
    QString typeRecette = QStringLiteral("E");  // "E" pupils, "C" guests
    QString libelle;
    int nbRepasJour = 1;
    int nbJours = 0;  // 0: the number is a number of meals
    Currency prixUnit;
    int nombre = 0;
    Currency montant;
    QString domaine, activite, compte;
    std::vector<TPart> parts;  // one per shared charge, in the list's order
    friend bool operator==(const TValeursRecRat&, const TValeursRecRat&) = default;
    // Number of meals: days x meals a day x number, or the number when there are no days.
    std::int64_t Repas() const {
        return nbJours != 0 ? static_cast<std::int64_t>(nbJours) * nbRepasJour * nombre : nombre;
    }
};
struct TLigneRecRat {
    TValeursRecRat v;
    std::optional<TValeursRecRat> b;
    std::int64_t id = -1;  // stored SRH_RECETTE_ID, -1 when not stored yet
    std::int64_t serie = 0;  // this module's own number of the line, to find it again after a sort
};

struct TValeursRecAut {
    QString libelle;
    QString credNou = QStringLiteral("O");  // "O" assigned to the food credit, "N" not
    Currency montant;
    QString domaine, activite, compte;
    friend bool operator==(const TValeursRecAut&, const TValeursRecAut&) = default;
};
struct TLigneRecAut {
    TValeursRecAut v;
    std::optional<TValeursRecAut> b;
    std::int64_t id = -1;
    std::int64_t serie = 0;
};

struct TValeursDep {
    QString libelle;
    Currency montant;
    friend bool operator==(const TValeursDep&, const TValeursDep&) = default;
};
// An operating charge (idDep = -SRH_CHGFCT_ID) or an other expense (idDep = SRH_DEPENSE_ID).
struct TLigneDep {
    std::int64_t idDep = 0;
    TValeursDep v;
    std::optional<TValeursDep> b;
    std::int64_t id = -1;
    std::int64_t serie = 0;
};

struct TValeursImp {
    QString domaine, activite;
    Currency montant;
    friend bool operator==(const TValeursImp&, const TValeursImp&) = default;
};
struct TLigneImp {
    std::int64_t idDep = 0;  // the owner, as TLigneDep::idDep
    TValeursImp v;
    std::optional<TValeursImp> b;
    std::int64_t id = -1;
    std::int64_t serie = 0;
};

// One line of the summary: a revenue side and an expense side; an amount may be none (blank).
struct TLigneRecap {
    QString libRec;
    std::optional<Currency> totRec, bTotRec;
    QString libDep;
    std::optional<Currency> totDep, bTotDep;
};

// The totals of the last calculation, each with its budget-preparation twin (b...) but M and P.
struct TTotaux {
    Currency R, CN, HCN, C, E, F, P;
    Currency bR, bCN, bHCN, bC, bE, bF;
    std::int64_t M = 0;
    bool tauxPlein = true;  // every rationnaire revenue's rates add up to exactly 100
};

enum class TTable { RecRat = 0, RecAut = 1, DepChg = 2, DepAut = 3 };

// A code and its label, for the combo boxes of the dialogs.
struct TCodeLibelle {
    QString code, libelle;
};

// What a save came to.
enum class TResultatSauvegarde { Enregistre, Concurrence, Erreur };

class TdmSRH {
  public:
    TdmSRH(TdmMain& dm, const SessionContext& session);

    // ---- the service ----
    std::int64_t SrhId() const { return srhId_; }
    bool ExisteService() const { return srhId_ > 0; }
    bool CalculCoutMoyen() const { return calcCnmpr_; }
    int Decimales() const { return session_.nbDecimales; }
    const SessionContext& Session() const { return session_; }
    TdmMain& Main() { return dm_; }

    // Reads the service's row and both copies of every line, and the compatibility set; then, unless
    // told otherwise, calculates (a print wants the charges as stored).
    void Charger(bool calculer = true);

    // ---- the working tables ----
    const std::vector<TChargeRepartie>& ListeCharges() const { return charges_; }
    bool EstChargeRepartie(std::int64_t chargeId) const;
    const std::vector<TLigneRecRat>& RecettesRationnaires() const { return recRat_; }
    const std::vector<TLigneRecAut>& AutresRecettes() const { return recAut_; }
    const std::vector<TLigneDep>& Charges() const { return depChg_; }
    const std::vector<TLigneDep>& AutresDepenses() const { return depAut_; }
    const std::vector<TLigneDep>& Depenses(TTable t) const { return t == TTable::DepChg ? depChg_ : depAut_; }
    const std::vector<TLigneImp>& Imputations() const { return imp_; }
    const std::vector<TLigneRecap>& Recapitulatif() const { return recap_; }
    int NombreLignes(TTable t) const;

    // Appends a line (ligne -1) or replaces the values of line `ligne`; the table is sorted again and
    // the line's new index is returned. A rationnaire revenue's shares are as many as the charges.
    int EcrireLigne(int ligne, const TValeursRecRat& v);
    int EcrireLigne(int ligne, const TValeursRecAut& v);
    // An expense line of table DepChg or DepAut: an existing charge's amount, or an other expense
    // whose owner identifier is `idDep` (drawn by NouvelIdDepense when its dialog opens).
    int EcrireLigne(TTable t, int ligne, std::int64_t idDep, const TValeursDep& v);
    // A line that has a budget-preparation copy, and any charge, cannot be removed: false. A stored
    // line removed is deleted at the save (an other expense with its imputations).
    bool PeutSupprimer(TTable t, int ligne) const;
    bool SupprimerLigne(TTable t, int ligne);
    // Another line of the table has this label (trimmed, case-blind); `ligneCourante` (-1 for a new
    // line) does not count.
    bool LibelleExiste(TTable t, const QString& libelle, int ligneCourante) const;
    std::int64_t NouvelIdDepense();

    // ---- the imputations of one owner ----
    std::vector<int> ImputationsDe(std::int64_t idDep) const;
    Currency TotalImputations(std::int64_t idDep) const;
    // Appends (ligne -1) or changes an imputation.
    int EcrireImputation(int ligne, std::int64_t idDep, const TValeursImp& v);
    void SupprimerImputation(int ligne);
    // Another imputation of the owner has this domain and activity; `ligneCourante` does not count.
    bool ImputationExiste(std::int64_t idDep, const QString& domaine, const QString& activite, int ligneCourante) const;
    // The expense dialog's changes: begun when it opens, accepted on OK, cancelled otherwise.
    void DebuterImputations();
    void ValiderImputations();
    void AnnulerImputations();

    // ---- calculation ----
    // Computes the charges the rationnaire revenues bear, rounds them, the totals and the summary.
    // A shared charge without its line in the charges' table raises "Mise à jour du montant de la
    // charge <column> impossible".
    const TTotaux& Recalculer();
    const TTotaux& Totaux() const { return totaux_; }
    // The imputations of every charge of 0 are set to 0 (and accepted at once).
    void MettreAZeroImputations();
    // A charge whose imputations do not add up to its amount.
    bool ImputationsIncompletes() const;

    // ---- lists of the dialogs ----
    static std::vector<TCodeLibelle> RequeteTypes();
    std::vector<TCodeLibelle> RequeteDomaines(bool recettes);
    std::vector<TCodeLibelle> RequeteActivites(bool recettes);
    std::vector<TCodeLibelle> RequeteComptes(bool rationnaire);

    // ---- compatibility of domain, activity and account ----
    void ChargerCompatibilites();
    // Empty when the three may be used together, else the reason. An empty domain or activity for an
    // expense raises "Test DAC : ...". `compte` "_" (or empty) for none.
    QString MotifIncompatibilite(const QString& domaine, const QString& activite, const QString& utilisation,
                                 const QString& compte) const;
    // The same, the reason shown as a warning; true when compatible.
    bool TesterCompatibilite(const QString& domaine, const QString& activite, const QString& utilisation,
                             const QString& compte) const;
    // After an activity was created: exactly one activity of that code of the usage (or blank) and of
    // no section; otherwise the user is told and false.
    bool SeekActivite(const QString& code, const QString& utilisation);

    // ---- save ----
    // Saves the working copy in one journalled transaction: the revenues, the other revenues, the
    // charges with the food credit and their imputations, the other expenses with theirs. Refused
    // (Concurrence, nothing written) when another user saved the service since it was loaded or
    // during the save; Erreur when the base refused a statement (logged; nothing written). On either
    // refusal the working tables stay as they were, entries included. `message` says what failed.
    TResultatSauvegarde Enregistrer(QString& message);
    // Run once the save's transaction is open, before its locking read: tests put another user's
    // save there.
    void SetSondeSauvegarde(std::function<void()> sonde) { sonde_ = std::move(sonde); }

  private:
    struct Etat;
    void LireSRH();
    void ChargerRecettes();
    void ChargerDepenses();
    void ChargerImputations();
    bool CalculerCharges();
    void ConstruireRecap();
    void Trier(TTable t);
    void TrierImputations();
    void EnregistrerRecettesRationnaires();
    void EnregistrerAutresRecettes();
    void EnregistrerDepenses();
    void EnregistrerImputations(std::int64_t idDep);
    db::Value IdCompte(const QString& numero);
    db::Value IdCode(const QString& table, const QString& colonne, const QString& code, const QString& exclue);
    bool ExisteCle(const QString& cle) const { return compat_.contains(cle); }
    db::Connection& connexion() { return dm_.MyConnection(); }

    TdmMain& dm_;
    SessionContext session_;
    std::int64_t srhId_ = -1;
    bool calcCnmpr_ = false;
    std::int64_t version_ = 0;
    std::vector<TChargeRepartie> charges_;
    std::vector<TLigneRecRat> recRat_;
    std::vector<TLigneRecAut> recAut_;
    std::vector<TLigneDep> depChg_, depAut_;
    std::vector<TLigneImp> imp_;
    std::vector<TLigneRecap> recap_;
    TTotaux totaux_;
    std::vector<std::int64_t> recettesSupprimees_, depensesSupprimees_, imputationsSupprimees_;
    // The imputations as the expense dialog found them, while it is open.
    std::optional<std::pair<std::vector<TLigneImp>, std::vector<std::int64_t>>> instantane_;
    QSet<QString> compat_;
    std::function<void()> sonde_;
    std::int64_t serie_ = 0;
};

// ---- the key filter of the code combos ----
// The character a key gives in a domain or activity code: letters and digits in upper case, backspace,
// space, "-" and "_" as they are; nothing (refused) otherwise. In an activity code the text the key
// would produce must begin with "0", "1" or "2".
std::optional<QChar> FiltrerToucheCode(QChar touche, const QString& texteProduit, bool activite);
// A typed code cleaned by the same filter, character by character, without the activity rule.
QString NettoyerCode(const QString& code);

}  // namespace qor::pilvo::catering
