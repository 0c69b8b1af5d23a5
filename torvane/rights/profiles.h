#pragma once
// Users, profiles, menu rights, restriction sets and cash-office authorisations: the tables every
// program's login reads and only the administration program writes. TdmProfils reads them for the
// users-and-profiles window and its dialogs and writes them inside one transaction of its own per
// action (EnTransaction), committed when the action succeeds and rolled back on every other path.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"

namespace qor::torvane::rights {

// A line of a list or combo and the key of the row it shows.
struct TObjComboID {
    QString texte;
    QString id;
};

struct TObjProfil {
    QString libelle;
    QString id;  // PROFIL_ID as text
    bool predefini = false;
    bool special = false;
};

// An element (service, domain, activity) and whether it belongs to the set being edited.
struct TObjRestriction {
    int id = 0;
    QString code;
    QString libelle;
    QString utilisation;  // "D", "R", or a blank for services
    bool membre = false;
};

struct TObjVavuv {
    int id = 0;
    QString regisseur;
    bool membre = false;
};

// The three restriction set ids of one access (-1 for none).
struct RestrictionsAcces {
    int service = -1, domaine = -1, activite = -1;
};

// What one kind word of the restriction sets names, from one fixed table: the words are never
// pasted into a statement, so an unknown word is refused (std::invalid_argument).
struct TypeRestriction {
    QString mot;             // "SERVICE"
    QString tableTete;       // RESTRICTIONS_SERVICES
    QString tableMembres;    // PROFILS_POUR_SERVICES
    QString colonneElement;  // SERVICE_ID
    QString colonneSet;      // RESTRICTION_SERVICE_ID (head key, member column and ACCEDE column)
};
const TypeRestriction& TypeDeRestriction(const QString& mot);

class TdmProfils {
public:
    TdmProfils(TdmMain& dm, const SessionContext& session);
    ~TdmProfils();

    // The initial password given to new and reset users; by default key MOT_DE_PASSE_INITIAL of the
    // installation's owner-only secret file. Empty or unreadable: the write is refused.
    using SourceMotDePasse = std::function<QString()>;
    void SetMotDePasseInitial(SourceMotDePasse source) { motDePasseInitial_ = std::move(source); }
    static QString MotDePasseInitialInstallation();

    // Runs `travail` in one transaction: committed when it returns true, rolled back when it
    // returns false or throws. Every write below runs inside it.
    bool EnTransaction(const std::function<bool()>& travail);

    // ---- readers (a failure is logged; the lines read so far are returned) ----
    std::vector<TObjComboID> RemplirListeUsers(int filtre, const QString& valeur);
    std::vector<TObjProfil> RemplirComboProfils();
    std::vector<TObjComboID> RemplirValeursSelection(int filtre);
    QStringList RemplirListeEtabDispos(int userId);
    // tqEtabAccessibles: ETABLISSEMENT, PROFIL, RESTRICTION, PREDEFINI, REST_REGIE (shown "Oui"/"Non"),
    // then the hidden raw columns PROFIL_ID, RESTRICTION_ID, REGIE_ID, PREDEFINI_BRUT.
    void RemplirGrilleEtabAccessibles(int userId);
    std::vector<TObjComboID> RemplirListeModules();
    std::vector<TObjComboID> RemplirComboCategorie(int moduleId);
    std::vector<TObjComboID> RemplirListeLignesDispo(int profilId, const QString& categorieId, int moduleId);
    // tqLignesAutorisees: LIGNE_MENU_ID (hidden), LIGNE (the label), ACCES ("Consultation", "Mise à
    // jour" or "????").
    void RemplirGrilleLignesAutorisees(int profilId, int moduleId);
    std::vector<TObjRestriction> RemplirListeServices(int setId, const QString& etab, int& membres);
    std::vector<TObjRestriction> RemplirListeDomaines(int setId, const QString& etab, int& membres);
    std::vector<TObjRestriction> RemplirListeActivites(int setId, const QString& etab, int& membres);
    RestrictionsAcces GetRestrictionsID(int userId, const QString& etab);
    std::vector<TObjVavuv> RemplirListeVavuv(int setId, const QString& etab);
    bool EtablissementARegies(const QString& etab);
    QString NomUtilisateur(int userId);
    // How many characters a user's name and a profile's name may have: their columns' widths.
    int LongueurNomUser();
    int LongueurNomProfil();

    // ---- what a detail dialog loads, so that its save never overwrites another workstation's ----
    // The user as the rename dialog opens on him: his stored name (empty when gone); ModifierUser
    // then refuses (EEnregistrementModifie, 229) when his row changed meanwhile.
    QString ChargerUser(int userId);
    // The profile as its dialog opens on it, inside the dialog's transaction: its stored name and
    // special right, and its menu rights; the dialog's first write then refuses (229) when any of
    // them changed meanwhile, and its locking read keeps them until the dialog's transaction ends.
    // EnTransaction forgets it at its end.
    QString ChargerProfil(int profilId, bool& special);
    // The access of the user to the establishment as a restrictions or cash-office authorisation
    // dialog opens on it: its ACCEDE row and the members of its sets; the save refuses (229) when
    // any of them changed meanwhile. Returns its current set ids.
    RestrictionsAcces ChargerRestrictions(int userId, const QString& etab);
    int ChargerAutorisationVavuv(int userId, const QString& etab);

    // ---- writes, inside EnTransaction ----
    // Raises on a database error (logged), so that the whole gift is undone.
    void AjouterAccesEtab(int userId, const QString& etab, int profilId);
    // Deletes the user's access to that establishment, or all his accesses when etab is empty.
    void SupprimerAccesEtab(int userId, const QString& etab = {});
    // EDBKeyViolation "Nom d'utilisateur dupliqué" on a name already used.
    int AjouterUser(const QString& nom);
    void ModifierUser(int userId, const QString& nom);
    // The user and his accesses (no access is left to a user who no longer exists).
    void SupprimerUser(int userId);
    void RAZPassword(int userId);
    int AjouterProfil();
    // Shows "Impossible d'ajouter ce profil, car il existe déjà." on a name already used, then raises.
    void RenommerProfil(int profilId, const QString& nom, bool special);
    // The profile with its menu rights; refused by the base while a user holds it.
    void SupprimerProfil(int profilId);
    void AjouterLigneProfil(int profilId, int ligneId, int niveau);
    void SupprimerLigneProfil(int profilId, int ligneId = -1);
    void SupprimerLignesModuleProfil(int profilId, int moduleId);
    int CreerNouvelleRestriction(const QString& mot);
    void AjouterRestrictionAcces(int userId, const QString& etab, int setId, const QString& mot);
    void SupprimerRestrictionAcces(int userId, const QString& etab, const QString& mot);
    void NettoyerRestriction(const QString& mot, int setId);
    void AjouterChapitreRestriction(const QString& mot, int elementId, int setId);
    int CreerNouvelleRestrictionVavuv();
    void AjouterRestrictionAccesVavuv(int userId, const QString& etab, int setId);
    void SupprimerRestrictionVavuv(int userId, const QString& etab);
    void NettoyerRestrictionVavuv(int setId);
    void AjouterVavuvRestriction(int vavuvId, int setId);

    // ---- the save algorithms of the two restriction dialogs ----
    // The restrictions dialog's save, in a transaction of its own: the three kinds, after the access
    // loaded by ChargerRestrictions is found unchanged (EEnregistrementModifie otherwise, nothing
    // written).
    void EnregistrerRestrictions(int userId, const QString& etab, const RestrictionsAcces& ids,
                                 const std::array<std::vector<TObjRestriction>, 3>& listes);
    // The cash-office authorisation dialog's save, in a transaction of its own, likewise.
    void EnregistrerAutorisation(int userId, const QString& etab, int setId, const std::vector<int>& regies);
    void EnregistrerRestriction(const QString& mot, int userId, const QString& etab, int setId,
                                const std::vector<TObjRestriction>& elements);
    // setId -1: a new authorisation. The authorised cash offices in their order.
    void EnregistrerAutorisationVavuv(int userId, const QString& etab, int setId, const std::vector<int>& regies);
    // The three kinds emptied and detached from the access.
    void SupprimerRestrictions(int userId, const QString& etab);

    // ---- the users report ----
    void PreparerEditionUtilisateurs();
    int AnneeExercice();

    db::Query tqEtabAccessibles;
    db::Query tqLignesAutorisees;
    db::Query tqEditionListeUsers;
    db::Query tqEditionListeUsers2;

    TdmMain& Main() { return dm_; }

private:
    TdmMain& dm_;
    SessionContext session_;
    SourceMotDePasse motDePasseInitial_;

    // What the open detail dialog loaded. The profile's is checked once, at the dialog's first
    // write: from then on its locking read holds the rows until the dialog's transaction ends.
    EmpreinteEnregistrement empreinteUser_;
    int userCharge_ = -1;
    EmpreinteEnregistrement empreinteProfil_;
    int profilCharge_ = -1;
    bool profilVerifie_ = false;
    EmpreinteEnregistrement empreinteAcces_;
    int accesUser_ = -1;
    QString accesEtab_;
    void verifierProfil(int profilId);
    void chargerAcces(int userId, const QString& etab, bool regies);
    // Refused as a change is when the access saved is not the one a dialog loaded (nothing to compare).
    void verifierAcces(int userId, const QString& etab);

    db::Connection& conn() { return dm_.MyConnection(); }
    void log(const QString& texte, const std::exception& e, const QString& operation);
    QString hashInitial();
    std::vector<TObjRestriction> remplirElements(const QString& sql, const QString& etab, int setId, int& membres,
                                                  const QString& operation);
};

}  // namespace qor::torvane::rights
