// What the agency's and a paired establishment's parameter stores share: the bank details and slip
// settings a dialog gives, the values both dialogs edit, the outcome of a save, and the writes and
// checks both saves run inside their transaction.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include <QString>

#include "framework/record_fingerprint.h"
#include "ledrin/parameters/due_dates.h"
#include "ledrin/parameters/liaison_accounts.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

// A deposit account's bank details and its keeper.
struct CompteTresor {
    QString rib, titulaire, compensation, guichet, remettant, ics, iban, bic;
    std::int64_t teneurId = 0;  // 0 or -1: a new keeper
    QString teneurLibelle, teneurCodique, teneurIban;
};

// A slip setting of a deposit account ("BANC", "CARTE", "CCP").
struct ReglageBordereau {
    bool coche = false;
    int nbMax = 0;
    std::int64_t compteCgId = 0;
};

// The values both dialogs give at validation. Ids -1: none.
struct SaisieCommune {
    QString patronyme, adresse1, adresse2, codePostal, ville, telephone, telecopie, email, patronymeAbrege,
        chefEtablissement;
    bool methodeExtourne = false;
    std::int64_t compteDiverses = -1, compteMenues = -1;
    CompteTresor tresor;
    ReglageBordereau banc, carte;
    bool prelevement = false;
    // The user confirmed that a blank ICS gives up direct debit.
    bool sansIcsConfirme = false;
    std::int64_t compteAvance = -1, compteRemboursement = -1, comptePrelevement = -1, compteRejet = -1,
                 comptePaiement = -1;
    Currency prelevementMin;
    TListeEcheances echeances;  // marked written once committed
    bool telepaiement = false;
    std::int64_t compteTp = -1;
    TListeComptesLiaison comptesLiaison;
    bool gestionGlobalisee = false, alertePrelevement = false, categorieRevenu = false;
    // The collectivity, when its block is editable: région, département, or another kind typed.
    bool collectiviteEditable = false;
    enum class Collectivite { Region, Departement, Autre } collectivite = Collectivite::Autre;
    QString collectiviteId;  // the région's or département's id chosen
    QString collectiviteLibelle, collectiviteType;
};

struct ResultatParam {
    bool enregistre = false;
    int numeroMessage = 0;  // the catalogue's number of a refusal (240, 882), 0 otherwise
    QString message;
    bool comptesLiaisonModifies = false;  // message 881 to show
};

ResultatParam RefusParam(int numero, const QString& message);
inline const QString kModifieParAutre = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être sauvegardées.");
inline const QString kRibUtilise = QStringLiteral("Ce RIB  est utilisé par un autre établissement .");
inline const QString kEncaissementsTPEnAttente = QStringLiteral(
    "Vous devez traiter les encaissements du télépaiement en attente avant de pouvoir désélectionner le télépaiement.");

// An ICS whose check characters (positions 3-4) and national part (positions 8-13) are both blank.
bool IcsVide(const QString& ics);

// A failed statement of a store: the warning `texte` goes to the log with the exception's text and
// the operation ("TdmParamAgence.MAJEtablissement") as its detail, then the exception goes on.
void JournaliserEchec(TdmMain& dm, const QString& texte, const QString& operation, const std::exception& e);
template <class F>
auto Journalise(TdmMain& dm, const QString& texte, const QString& operation, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        JournaliserEchec(dm, texte, operation, e);
        throw;
    }
}

// The liaison accounts of a save: written while online payment is on, reset when it was switched off;
// a failure logged with `operation`. True when an account changed.
bool EcrireComptesLiaison(TdmMain& dm, const QString& operation, const QString& etablissement, bool telepaiement,
                          bool telepaiementAvant, TListeComptesLiaison& comptes);

// Two RIBs or IBANs are one account when their stored forms are equal, however each was typed.
bool MemeIdentifiant(const QString& a, const QString& b);
// The stored form of a column, for comparing in a statement values stored before that form existed.
QString IdentifiantSql(const QString& colonne);

// NULL for an id of 0 or less; NULL for a text blank once its trailing blanks are dropped.
db::Value IdOuNull(std::int64_t id);
db::Value TexteOuNull(const QString& texte);

// What a parameter dialog's save compares with what it loaded (read again under lock inside the
// save): the establishment's row, its Treasury account with that account's keeper and slips, its
// collectivity, its due dates from the exercise's first day and the accounts flagged for online
// payment of it and of the SACD it supports.
LecturesEnregistrement LecturesParametres(const QString& etablissement, int annee);

// ---- what the dialogs show ----
struct TeneurCompte {
    std::int64_t id = 0;
    QString libelle, codique, iban;
    bool predefini = false;  // delivered with the suite (PREDEFINI "O"): its title is not retyped
};
struct CodeLibelle {
    QString id, libelle;
};
// The collectivity the establishment is attached to, as stored (`lue` false: none).
struct CollectiviteLue {
    bool lue = false;
    QString regionId, departementId, libelle, type;
};
// The values both dialogs open with: the establishment's row, its Treasury account, keeper, slips
// and collectivity, in the record a save takes.
struct ValeursCommunes {
    QString numero, comptable, gestionnaire;
    SaisieCommune saisie;
    bool icsUtilise = false;       // a run used the ICS: it can no longer change
    bool daoDiverses = false, daoMenues = false;  // entries paid before authorisation of each kind
    std::int64_t compteSacd = 0, compteLiaisonEtjum = 0;
    CollectiviteLue collectivite;
};
ValeursCommunes LireValeursCommunes(TdmMain& dm, const QString& etablissement);
// The establishment's accounts of a function (FONCTION_COMPTE), by number.
std::vector<TObjCbComptes> ComptesFonction(TdmMain& dm, const QString& etablissement, const QString& fonction);
// The establishment's accounts whose number begins with "5", by number.
std::vector<TObjCbComptes> ComptesClasse5(TdmMain& dm, const QString& etablissement);
std::vector<TeneurCompte> TeneursComptes(TdmMain& dm);
// Regions (id, label) and departments, by label.
std::vector<CodeLibelle> Regions(TdmMain& dm);
std::vector<CodeLibelle> Departements(TdmMain& dm);

// ---- checks, on an establishment and the SACD it supports where said ----
bool ExistePrelevement(TdmMain& dm, const QString& etablissement);
bool ExisteDebiteurAutorise(TdmMain& dm, const QString& etablissement);
// Pending online receipts of the establishment or of a SACD it supports.
bool VerifEncaissement(TdmMain& dm, const QString& etablissement);
bool VerifTransfert(TdmMain& dm, const QString& etablissement);
// Whether a slip setting of that type exists on the deposit account.
bool ExisteBordereau(TdmMain& dm, const QString& type, std::int64_t depot);

// The establishment has no general-ledger account yet.
bool AucunCompteCG(TdmMain& dm, const QString& etablissement);
// The accounts the establishment may move are to be listed again: none listed yet, or one listed
// of an establishment that no longer keeps general accounts.
bool ComptesMouvementesARefaire(TdmMain& dm, const QString& etablissement);

// ---- writes, inside the caller's transaction ----
// One slip setting: 1 insert, 2 update, 3 delete, on the rows of `type` and `depot`.
void MAJBordereauxChq(TdmMain& dm, int mode, const ReglageBordereau& r, std::int64_t depot, const QString& type);
// Ticked and none loaded: created; ticked and loaded: updated; unticked and loaded: deleted.
void ReglerBordereau(TdmMain& dm, const ReglageBordereau& r, bool charge, std::int64_t depot, const QString& type);
// The Treasury deposit account (a new one, or `actuel` updated without its RIB) and its keeper.
std::int64_t MAJComptesDEPOTS(TdmMain& dm, const QString& etablissement, bool nouveau, std::int64_t actuel,
                              const CompteTresor& t, const QString& ics);
// The Treasury account of a save: a new RIB drops the former account's slips, creates the new
// account and moves every establishment on the former one to it (`remplacer`: the former row then
// goes); a kept RIB updates the account in place. Returns the account's id.
std::int64_t EcrireCompteTresor(TdmMain& dm, const QString& etablissement, std::int64_t charge, const QString& ribCharge,
                                bool bordereauBanc, bool bordereauCarte, const SaisieCommune& s, const QString& ics,
                                bool remplacer);
// A replaced deposit account's row, deleted unless another row still names it: a settlement, a
// cash-office authorisation, a slip setting or receipt, a development, an establishment or the
// agency's postal account keep it as their history, and the save goes on.
void SupprimerCompteDepotLibre(TdmMain& dm, std::int64_t depot);
// The collectivity when its block is editable; returns its id (`actuel` when unchanged).
std::int64_t EcrireCollectivite(TdmMain& dm, std::int64_t actuel, const SaisieCommune& s);
// The establishment's row: the columns both dialogs write, then `autres` ("COLUMN = :P" with their
// values); direct debit off withdraws every debtor's authorisation.
void EcrireEtablissement(TdmMain& dm, const QString& etablissement, const SaisieCommune& s, bool prelevement,
                         std::int64_t depot, int typeStructure, std::int64_t collectivite,
                         const std::vector<std::pair<QString, db::Value>>& autres,
                         const QString& operationDebiteurs);
// Revenue categories given up: every pupil back to the default category, the rest removed.
void ReinitCategoriesRevenus(TdmMain& dm, const QString& etablissement);

}  // namespace qor::ledrin::parameters
