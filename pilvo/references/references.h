#pragma once
// The budget program's reference lists: the chart of reference accounts (shared by every
// establishment, with the accounts the current establishment opened), and the establishment's
// reference services, domains, activities and purchase procedures. TdmReferences holds the list
// queries of their windows, the reads, writes and "is it used" reads those windows compose inside
// their own transaction (EnTransaction), the checks of the codes and labels their dialogs run on OK,
// and the clean-up of the users' restrictions when a service, domain or activity disappears.
//
// The windows of one session share one module while any of them is open (Acquerir): the first one
// creates it, the last one to let go frees it.
#include <QString>
#include <functional>
#include <memory>

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::pilvo::references {

// A write refused because the element is used (budget lines, nomenclature entries, an
// establishment's account): nothing was removed.
class EReferenceUtilisee : public EDBMAJImpossible {
  public:
    using EDBMAJImpossible::EDBMAJImpossible;
};

// Another service of the establishment has that code.
class EReferenceExistante : public EDBKeyViolation {
  public:
    using EDBKeyViolation::EDBKeyViolation;
};

// Another domain of the establishment has that label, whatever its case.
class ELibelleExistant : public EDBKeyViolation {
  public:
    ELibelleExistant();
};

// The establishment already has its seven purchase procedures.
class EProceduresCompletes : public EDBMAJImpossible {
  public:
    EProceduresCompletes();
};

// The three families whose elements the users' restrictions name.
enum class Restriction { Service, Domaine, Activite };

// One row read afresh; `existe` false (and the texts empty) when the row is gone.
struct TReferenceLue {
    bool existe = false;
    QString code, libelle;
};

struct TCompteLu {
    bool existe = false;
    QString libelle;
    QChar utilisation = QLatin1Char(' '), capital = QLatin1Char(' '), attenuation = QLatin1Char(' ');
};

class TdmReferences : public TCDataModule {
  public:
    static constexpr int kMaxProceduresAchats = 7;

    TdmReferences(TdmMain& dm, const SessionContext& session);
    ~TdmReferences() override;

    // The module the windows of this session share: created on first use, freed when the last
    // holder lets it go. A change of establishment gives a new one.
    static std::shared_ptr<TdmReferences> Acquerir(TdmMain& dm, const SessionContext& session);
    // How many holders share the current module (0 when none is alive).
    static long Utilisateurs();

    const SessionContext& Session() const { return session_; }
    const QString& Etablissement() const { return session_.etablissementId; }

    db::Query& QueryComptes;
    db::Query& QueryServicesRef;
    db::Query& QueryDomaines;
    db::Query& QueryActivites;
    db::Query& QueryProcAchat;

    // ---- lists (read on the current snapshot) ----
    // 0 all, 1 expenses, 2 revenue (both without capital operations), 3 capital operations. Without
    // an initial budget the revenue accounts are left out.
    void OuvrirComptes(int selection);
    // 1 general, 2 special, 3 capital operations, other all.
    void OuvrirServicesRef(int type);
    void OuvrirDomaines();
    // 1 codes starting with "0", 2 "1", 3 "2", other all.
    void OuvrirActivites(int type);
    void OuvrirProcAchats();
    // Moves the list to the row of that id; false when the list is closed or the id absent.
    static bool Locate(db::Query& liste, const QString& colonneId, std::int64_t id);
    // Moves to the first row whose column starts with the text, ignoring case.
    static bool Atteindre(db::Query& liste, const QString& colonne, const QString& debut);

    // The establishment has an initial-budget operation.
    bool BudgetInitialExiste();

    // What a window is about to show of one element (EditeCompte, EditeServiceRef, EditeDomaine,
    // EditeActivite, EditeProcAchat) is remembered whole, and the modification of that element
    // compares it, under lock, before it writes: another user's change committed since is refused
    // with EEnregistrementModifie, nothing written.

    // ---- reference accounts ----
    TCompteLu SelectCompte(std::int64_t id);
    // SelectCompte for the account window, remembered for its modification.
    TCompteLu EditeCompte(std::int64_t id);
    void InsereCompte(std::int64_t id, const QString& numero, const QString& libelle, QChar utilisation,
                      QChar capital, QChar attenuation);
    // Refused (EReferenceUtilisee) while a budget line of the establishment uses the account for the
    // label, the use and the capital flag; the row gone: EDBMAJImpossible.
    void ModifieCompte(std::int64_t id, const QString& libelle, QChar utilisation, QChar capital,
                       QChar attenuation);
    // Refused (EReferenceUtilisee) while an establishment opened the account.
    void SupprimeCompte(std::int64_t id);
    // Some budget line of the establishment uses the account.
    bool UtiliseCompte(std::int64_t id);

    // ---- reference services ----
    // Refused with EReferenceExistante when another service of the establishment has the code (checked
    // under a lock of the establishment's row, so two users cannot both pass).
    void InsereServiceRef(std::int64_t id, const QString& code, const QString& predefini, const QString& type,
                          const QString& libelle, const QString& stock);
    void ModifieServiceRef(std::int64_t id, const QString& code, const QString& libelle);
    void SupprimeServiceRef(std::int64_t id);
    bool UtiliseServiceRef(std::int64_t id);
    TReferenceLue EditeServiceRef(std::int64_t id);
    int NbCodeServiceRef(const QString& code);
    int NbRacineCodeServiceRef(std::int64_t idExclu, const QString& code);

    // ---- domains ----
    void CreerDomaine(std::int64_t id, const QString& code, const QString& libelle, const QString& predefini);
    void ModifieDomaine(std::int64_t id, const QString& code, const QString& libelle);
    void SupprimeDomaine(std::int64_t id);
    bool UtiliseDomaine(std::int64_t id);
    TReferenceLue EditeDomaine(std::int64_t id);
    int NbCodeDomaine(const QString& code);
    int NbRacineCodeDomaine(std::int64_t idExclu, const QString& code);
    int NbLibelleDomaine(const QString& libelle);

    // ---- activities ----
    // A subdivision takes the RESERVE and SECTION of the activity whose code is its root.
    void CreerActivite(std::int64_t id, const QString& code, const QString& libelle, const QString& subdivision,
                       const QString& predefini, const QString& utilisation);
    void ModifieActivite(std::int64_t id, const QString& code, const QString& libelle);
    void SupprimeActivite(std::int64_t id);
    bool UtiliseActivite(std::int64_t id);
    TReferenceLue EditeActivite(std::int64_t id);
    int NbCodeActivite(const QString& code);
    int NbRacineCodeActivite(std::int64_t idExclu, const QString& code);
    // A predefined activity has the code's root (five characters): true and its use.
    bool GetActiviteRacine(const QString& code, QString& utilisation);

    // ---- creations other windows make on the fly ----
    // A new domain (not predefined) or activity (not predefined; `subdivision` "O" for a subdivision
    // of a predefined one, which takes its root's RESERVE and SECTION) under a new identifier,
    // returned. Inside a caller's open transaction they join it and neither commit nor roll it back
    // (the caller decides, a refused insertion undoing only itself); alone they run in their own.
    std::int64_t AjouterDomaine(const QString& code, const QString& libelle);
    // The domain typed in the domain dialog, as AjouterDomaine with its label checked again under the
    // establishment's lock: ELibelleExistant when another domain has it meanwhile.
    std::int64_t AjouterDomaineSaisi(const QString& code, const QString& libelle);
    std::int64_t AjouterActivite(const QString& code, const QString& libelle, const QString& subdivision,
                                 const QString& utilisation);

    // ---- purchase procedures ----
    // Refused with EProceduresCompletes when the establishment has its seven procedures; the check
    // holds the establishment's row so that two users creating at once cannot pass it both.
    void CreerProcAchat(std::int64_t id, const QString& code, const QString& libelle, const QString& predefini);
    void ModifieProcAchat(std::int64_t id, const QString& code, const QString& libelle);
    void SupprimeProcAchat(std::int64_t id);
    bool UtiliseProcAchat(std::int64_t id);
    TReferenceLue EditeProcAchat(std::int64_t id);
    int NbProcAchats();
    int NbCodeProcAchat(const QString& code);
    int NbLibelleProcAchat(const QString& libelle);

    // Removes the element from every restriction list of the establishment; a user whose list is
    // left empty loses that restriction, a user whose list still names other elements keeps it.
    // Runs inside the caller's transaction; a failure is logged and raised (the caller rolls back).
    void SupprimeRestrictions(Restriction famille, std::int64_t id);
    void SupprimeRestrictionsService(std::int64_t id) { SupprimeRestrictions(Restriction::Service, id); }
    void SupprimeRestrictionsDomaine(std::int64_t id) { SupprimeRestrictions(Restriction::Domaine, id); }
    void SupprimeRestrictionsActivite(std::int64_t id) { SupprimeRestrictions(Restriction::Activite, id); }

    // A new identifier from the server.
    std::int64_t NouvelId();

    // Runs `travail` in one journalled transaction: committed when it returns true, rolled back when
    // it returns false or throws. The one way the windows write.
    bool EnTransaction(const std::function<bool()>& travail);
    // The same, but inside a transaction the caller holds open `travail` joins it: nothing is
    // committed nor rolled back here.
    bool DansTransaction(const std::function<bool()>& travail);
    // Ends the current snapshot, so that the next read sees what others committed.
    void Rafraichir();

  private:
    TdmMain& main_;
    SessionContext session_;
    // The element a window loaded, as it loaded it, and what its modification leaves once committed.
    EmpreinteEnregistrement empreinte_;
    QString empreinteTable_;
    std::int64_t empreinteId_ = -1;
    QByteArray apres_;
    bool adopter_ = false;

    void retenir(const QString& table, const QString& colonneId, std::int64_t id);
    // Before the first write of a modification: compares what was remembered of that element.
    void verifier(const QString& table, std::int64_t id);
    // After the writes: what the commit leaves of it.
    void relire(const QString& table, std::int64_t id);

    void verrouillerEtablissement();
    // Whether a budget line uses the domain or activity (`colonne` of IMPUTATIONS), read under lock
    // inside the write: a line another workstation is adding waits for it or is seen, never missed.
    bool utiliseSousVerrou(const QString& colonne, std::int64_t id);
    // Refuses (ELibelleExistant) a label another domain than `id` has, read under the establishment's
    // lock, so two users saving one label at once cannot both pass.
    void libelleDomaineLibre(std::int64_t id, const QString& libelle);
    void codeServiceLibre(std::int64_t id, const QString& code);
    int compter(const QString& sql, const db::NamedValues& valeurs, const QString& logTexte,
                const QString& logDetail);
    TReferenceLue lire(const QString& sql, std::int64_t id, const QString& logTexte, const QString& logDetail);
    void logInfo(const QString& texte, const QString& detail);
};

}  // namespace qor::pilvo::references
