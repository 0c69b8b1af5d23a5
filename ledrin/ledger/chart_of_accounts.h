#pragma once
// The chart of accounts of the year's base: the reference chart (COMPTES_REFERENCES_PLAN, edited by
// hand while the nomenclature is free) and the accounts of the current establishment (COMPTES_CG,
// subdivided and given liaison accounts once the nomenclature is validated). TdmPlanComptable holds
// every query of the chart window and of its dialogs; the windows show its list and call its
// operations, and hold no SQL.
//
// Transactions: the plain operations (AjouterCompte, MemoriserSubdivision, ValiderNomenclatures...)
// run inside the caller's transaction, as the windows compose them. The "window writes" at the end
// (EnregistrerCompte, SupprimerCompteCourant, ValiderPlan, EnregistrerSubdivisions,
// EnregistrerAffectation) are those compositions: each opens its own transaction, re-checks inside it
// the state it relies on, commits, and rolls back on every failure before passing it on.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "ledrin/ledger/ledger_errors.h"
#include "platform/db/query.h"

namespace qor::ledrin::ledger {

// One subdivision line of the subdivision dialog. ID is the account's COMPTE_CG_ID, -1 for a line
// entered in the dialog.
struct TLigneSubdivision {
    std::int64_t ID = -1;
    QString Numero;
    QString Libelle;
};

// One line of the liaison-account combo: number, " - ", label; and the account it designates.
struct TLigneCompteAffectation {
    QString texte;
    std::int64_t compteCgId = -1;
};

// How a list column is shown (what the grid of the window applies when the list opens).
struct TColonneGrille {
    enum Alignement { Gauche, Centre, Droite };
    QString champ;
    QString titre;
    bool visible = true;
    Alignement alignement = Gauche;
};

// The rows of the printed validated chart, one entry per list row in every list.
struct TEditionNomenclature {
    QStringList numeros, libelles, affectations;
    QStringList paiements, liaisons, ordresPaiement;
    QStringList creances, encaissements, tropPercus, regiesRecettes;
    int Count() const { return static_cast<int>(numeros.size()); }
};

class TdmPlanComptable : public TdmModeleModule {
  public:
    // Owned by the chart window, which hands it to its dialogs.
    explicit TdmPlanComptable(TdmMain& dm, const SessionContext& etablissement);
    ~TdmPlanComptable() override;
    const SessionContext& Session() const { return session_; }

    // ---- list and navigation ----
    db::Query& tqGrilleVisu() { return *tqGrilleVisu_; }
    db::Query& tqInfosCompte() { return *tqInfosCompte_; }
    db::Query& tqEdition() { return *tqEdition_; }
    // Selection kind 0 all, 1 a class, 2 a type ("Valeurs générales" or "Valeurs inactives").
    void PreparerGrille(int selection, const QString& valeur, bool valide);
    // Opens the list prepared by PreparerGrille (again).
    void OuvrirGrille();
    bool ModeValide() const { return valide_; }
    std::vector<TColonneGrille> ColonnesGrille() const;
    std::int64_t GetIdCompteCourant();
    std::int64_t GetIdReferenceCourant();
    QString GetNumeroCourant();
    void Positionner(std::int64_t id);
    void Atteindre(const QString& texte);
    // The values of the second selection list for the selection kind.
    QStringList ValeursSelection(int selection);
    // -1 list closed or empty, 2 the reference account no longer exists, 1 its label changed, 0 unchanged.
    int InfosCompteCourantInchangees();

    // ---- free plan (reference accounts) ----
    std::int64_t AjouterCompte(const QString& numero, const QString& libelle);
    std::int64_t ModifierCompte(const QString& libelle);
    void SupprimerCompte(std::int64_t id);

    // ---- validated plan (the establishment's accounts) ----
    std::vector<TLigneSubdivision> ChargerSubdivisions(std::int64_t referenceId);
    bool SubdivisionExiste(std::int64_t referenceId, const QString& numero);
    void SupprimerSubdivisionsRetirees(std::int64_t referenceId, const QStringList& numerosGardes);
    void SupprimerComptePere(std::int64_t referenceId);
    void MemoriserSubdivision(std::int64_t referenceId, const TLigneSubdivision& ligne);
    void CreerCompteNonSubdivise(std::int64_t referenceId);
    // The assignment dialog loads the accounts it assigns: what its save compares with.
    void ChargerAffectation(const std::vector<std::int64_t>& comptes);
    // Sets (or clears, without liaison account) COMPTE_LIAISON of every listed account.
    void AffecterComptes(const std::vector<std::int64_t>& comptes, std::optional<std::int64_t> liaison);
    // The accounts that may be given as liaison account to accounts of the class ("6", "7", other).
    std::vector<TLigneCompteAffectation> ComptesAffectation(const QString& classe);
    void ChargerFonctionsAutorisations(std::int64_t referenceId, QStringList& fonctions,
                                       QStringList& autorisations);
    // The rule of the authorisation pairs ("CRE" for "CREAG"/"CREET"...): at the agency's seat either
    // code of the pair grants it, in any other establishment only the "ET" one.
    static bool AutorisationPaire(const QStringList& autorisations, const QString& racine, bool siege);

    // ---- rules ----
    bool IsBudgetPrincipal();
    bool IsAutorisationType(const QString& code);
    bool IsFonctionType(const QString& code);
    bool CompteCourantSubdivisable();
    bool CompteSubdivisable(std::int64_t referenceId);
    bool CompteEstASubdivisionObligatoire(std::int64_t referenceId);
    bool CompteCourantAffectable();
    QString ClasseCompteCourant();
    bool CompteCourantEstSubdivision();
    bool CompteCourantEstUtilise();
    // The message that refuses a subdivision number, empty when the number is right.
    static QString ControlerNumeroSubdivision(const QString& numeroPere, const QString& numero);

    // ---- validation and print ----
    bool ExisteComptesMemeRacine();
    void ValiderNomenclatures();
    void InitFonctionCompte();
    void InitCompteVavuv();
    void PreparerEditionNomenclatureLibre();
    TEditionNomenclature PreparerEditionNomenclatureValidee();

    // ---- the windows' writes, each one transaction ----
    // Account dialog: mode 0 adds, 1 changes the current row's label; the identifier written.
    // ESaisieInvalide, ENomenclatureValidee (validated meanwhile), EDBKeyViolation, EDBMAJDeadLock.
    std::int64_t EnregistrerCompte(int mode, const QString& numero, const QString& libelle);
    // Deletes the current reference account. ENomenclatureValidee, EDBKeyViolation, EDBMAJDeadLock.
    void SupprimerCompteCourant();
    // Validates the nomenclature; false when it already was (nothing done).
    // EComptesMemeRacine, EDBMAJDeadLock.
    bool ValiderPlan();
    // Makes the reference account's subdivisions equal to the lines (none: the plain account again).
    // ESubdivisionObligatoire, ESaisieInvalide, EDBMAJFilsUtilise, EDBMAJPereUtilise, EDBMAJDeadLock.
    void EnregistrerSubdivisions(std::int64_t referenceId, const std::vector<TLigneSubdivision>& lignes,
                                 bool modifie);
    // The class the selected accounts share for an assignment ("6", "7" or empty).
    // ESaisieInvalide with the assignment messages when they cannot be assigned together.
    QString ClasseAffectation(const std::vector<std::int64_t>& comptes);
    // Gives the accounts the liaison account (or none). ESaisieInvalide, EDBMAJDeadLock.
    void EnregistrerAffectation(const std::vector<std::int64_t>& comptes,
                                std::optional<std::int64_t> liaison);

  private:
    TdmMain& dm_;
    SessionContext session_;
    bool valide_ = false;
    std::unique_ptr<db::Query> tqGrilleVisu_, tqTravail_, tqMAJ_, tqInfosCompte_, tqRacines_, tqComptes_,
        tqEdition_;
    QString sqlGrille_;
    std::optional<QString> valeurSelection_;
    // What each dialog loaded of the record its save rewrites (the reference account, a reference's
    // accounts of the establishment, the accounts assigned): another workstation's change since
    // refuses the save with the dialogs' message of a change by another user.
    EmpreinteEnregistrement empreinteCompte_, empreinteSubdivisions_, empreinteAffectation_;
    std::int64_t compteCharge_ = -1, referenceSubdivisions_ = -1;
    std::vector<std::int64_t> comptesAffectation_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    bool listeOuverteNonVide() const;
    bool aCode(const char* table, const char* colonne, std::int64_t referenceId, const QString& code);
    bool referenceA(std::int64_t referenceId, const QString& fonction, const QString& autorisation);
    QString numeroReference(std::int64_t referenceId);
    void lierGrille(db::Query& q);
};

}  // namespace qor::ledrin::ledger
