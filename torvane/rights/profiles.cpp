/*
 * Reads and writes the tables that say which user reaches which establishment with which profile,
 * which menu lines a profile opens, and which services, domains, activities and régies narrow an
 * access. The Charger methods keep a fingerprint of the rows they load, and a later save compares
 * it with the base before writing, so the load has to come first. The Remplir methods log an error
 * and carry on, while the methods that run the write statements log it and throw. EnTransaction
 * drops what is remembered about a profile when it ends; the user and access fingerprints outlive
 * it.
 */
#include "torvane/rights/profiles.h"

#include <stdexcept>

#include "framework/column_length.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::torvane::rights {

namespace {

const QString kPrefixe = QStringLiteral("TORVANE : ");

// The message is decoded as UTF-8 so that its accented letters survive on the way to the log.
QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Works on its own copy: n is counted back over the trailing white space, then the text is cut
// once. "AB" followed by two spaces goes from 4 to 2. A text made of spaces ends at 0, and an
// empty one skips the loop because n > 0 is tested before at(n - 1).
QString rtrim(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// One row per kind: its word, head table, member table, element column and set column. The set
// column has the same name in the head table, the member table and ACCEDE, and the SQL built from
// these rows counts on that. The static vector is filled on the first call and stays until the
// program ends, which lets TypeDeRestriction hand out references into it.
const std::vector<TypeRestriction>& types() {
    static const std::vector<TypeRestriction> t{
        {QStringLiteral("SERVICE"), QStringLiteral("RESTRICTIONS_SERVICES"), QStringLiteral("PROFILS_POUR_SERVICES"),
         QStringLiteral("SERVICE_ID"), QStringLiteral("RESTRICTION_SERVICE_ID")},
        {QStringLiteral("DOMAINE"), QStringLiteral("RESTRICTIONS_DOMAINES"), QStringLiteral("PROFILS_POUR_DOMAINES"),
         QStringLiteral("DOMAINE_ID"), QStringLiteral("RESTRICTION_DOMAINE_ID")},
        {QStringLiteral("ACTIVITE"), QStringLiteral("RESTRICTIONS_ACTIVITES"), QStringLiteral("PROFILS_POUR_ACTIVITES"),
         QStringLiteral("ACTIVITE_ID"), QStringLiteral("RESTRICTION_ACTIVITE_ID")},
    };
    return t;
}

// The report's rows: one per module line a user reaches through his profile in an establishment
// that works with that module.
const QString kEditionSql = QStringLiteral(
    "SELECT DISTINCT M.LIBELLE AS MODULE, U.NOM AS UTILISATEUR, P.LIBELLE AS PROFIL, E.ETABLISSEMENT_ID AS NO_ETAB, "
    "E.PATRONYME AS LIB_ETAB, "
    "COALESCE(A.RESTRICTION_SERVICE_ID, A.RESTRICTION_DOMAINE_ID, A.RESTRICTION_ACTIVITE_ID) AS RESTRICTION, "
    "A.RESTRICTION_VAVUV_ID AS RESTRICTIONREG, M.MODULE_ID AS MODULEID "
    "FROM ACCEDE A JOIN UTILISATEURS U ON U.UTILISATEUR_ID = A.UTILISATEUR_ID "
    "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID "
    "JOIN PROFILS P ON P.PROFIL_ID = A.PROFIL_ID "
    // A module once per access whose profile holds one of its lines, not once per line.
    "JOIN MODULES M ON EXISTS (SELECT 1 FROM DONNE_ACCES D JOIN LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID "
    "WHERE D.PROFIL_ID = P.PROFIL_ID AND L.MODULE_ID = M.MODULE_ID) "
    "WHERE U.UTILISATEUR_ID <> 0 AND ((M.MODULE_ID = 1 AND E.COMPTA_BUD = 'O') "
    "OR (M.MODULE_ID IN (2, 4) AND E.COMPTA_GENE = 'O') "
    "OR (M.MODULE_ID = 3 AND EXISTS (SELECT 1 FROM REGIES R WHERE R.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID))) ");

}  // namespace

// The word has to match exactly, case included. Callers paste the names of the row into SQL text,
// because a table or column name cannot be bound as a parameter, so the names come from the fixed
// table above and not from the caller's word.
const TypeRestriction& TypeDeRestriction(const QString& mot) {
    for (const TypeRestriction& t : types())
        if (t.mot == mot) return t;
    // The callers in this class look the kind up ahead of their try block, so an unknown word goes
    // straight up without a log entry and before any statement runs.
    throw std::invalid_argument("unknown restriction kind: " + mot.toStdString());
}

// The queries are given the address of dm's connection, so dm has to outlive this object. The two
// grid queries get their SQL here and wait for their parameters; the two report queries have none
// until PreparerEditionUtilisateurs runs.
TdmProfils::TdmProfils(TdmMain& dm, const SessionContext& session)
    : tqEtabAccessibles(&dm.MyConnection()),
      tqLignesAutorisees(&dm.MyConnection()),
      tqEditionListeUsers(&dm.MyConnection()),
      tqEditionListeUsers2(&dm.MyConnection()),
      dm_(dm),
      session_(session),
      motDePasseInitial_(&TdmProfils::MotDePasseInitialInstallation) {
    // Each Oui/Non column is for display, and the raw ids and flag follow it for the code that
    // needs the values. RESTRICTION_ID is the first of the three set ids that is not null: with no
    // service set, domain set 30 and activity set 41 it is 30. A PREDEFINI that is null, 'N' or
    // 'n' with spaces around it shows as Non, and another value as Oui.
    tqEtabAccessibles.SetSQL(QStringLiteral(
        "SELECT A.ETABLISSEMENT_ID AS ETABLISSEMENT, P.LIBELLE AS PROFIL, "
        "CASE WHEN COALESCE(A.RESTRICTION_SERVICE_ID, A.RESTRICTION_DOMAINE_ID, A.RESTRICTION_ACTIVITE_ID) IS NULL "
        "THEN 'Non' ELSE 'Oui' END AS RESTRICTION, "
        "CASE WHEN P.PREDEFINI IS NULL OR UPPER(TRIM(P.PREDEFINI)) = 'N' THEN 'Non' ELSE 'Oui' END AS PREDEFINI, "
        "CASE WHEN A.RESTRICTION_VAVUV_ID IS NULL THEN 'Non' ELSE 'Oui' END AS REST_REGIE, "
        "A.PROFIL_ID, COALESCE(A.RESTRICTION_SERVICE_ID, A.RESTRICTION_DOMAINE_ID, A.RESTRICTION_ACTIVITE_ID) "
        "AS RESTRICTION_ID, A.RESTRICTION_VAVUV_ID AS REGIE_ID, P.PREDEFINI AS PREDEFINI_BRUT "
        "FROM ACCEDE A JOIN PROFILS P ON P.PROFIL_ID = A.PROFIL_ID "
        "WHERE A.UTILISATEUR_ID = :user ORDER BY A.ETABLISSEMENT_ID"));
    // Level 0 reads as Consultation and 1 as Mise à jour; another level, or null, shows question
    // marks instead of dropping the line. The backslashes keep the last two question marks and the
    // quote after them from being taken for a trigraph, which would turn them into a caret.
    // LIGNE_MENU_ID ends the sort so that lines with the same label keep a stable order.
    tqLignesAutorisees.SetSQL(QStringLiteral(
        "SELECT L.LIGNE_MENU_ID, L.LIBELLE AS LIGNE, "
        "CASE D.NIVEAU_ACCES WHEN 0 THEN 'Consultation' WHEN 1 THEN 'Mise à jour' ELSE '\?\?\?\?' END AS ACCES "
        "FROM DONNE_ACCES D JOIN LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID "
        "WHERE D.PROFIL_ID = :profil AND L.MODULE_ID = :module ORDER BY L.LIBELLE, L.LIGNE_MENU_ID"));
}

TdmProfils::~TdmProfils() {
    for (db::Query* q : {&tqEtabAccessibles, &tqLignesAutorisees, &tqEditionListeUsers, &tqEditionListeUsers2})
        if (q->Active()) q->Close();
}

// Follows a chain: the settings store gives the path of an ini file, that file gives the SECRET
// entry, and the file opened from that entry holds the password under the same section name. A
// missing link gives an empty string, which hashInitial turns into an error.
QString TdmProfils::MotDePasseInitialInstallation() {
    const ProgramDescription& prog = currentProgram();
    config::SettingsStore system(config::SettingsStore::SystemStorePath());
    if (!system.OpenKey(prog.registryRoot, false)) return {};
    const QString ini = system.ReadString(prog.installIniValue);
    if (ini.isEmpty()) return {};
    try {
        const QString secret = config::IniFile(ini).ReadString(prog.installIniSection, QStringLiteral("SECRET"));
        if (secret.isEmpty()) return {};
        return config::IniFile::OpenSecret(secret).ReadString(prog.installIniSection,
                                                              QStringLiteral("MOT_DE_PASSE_INITIAL"));
    } catch (const std::exception&) {
        // An ini file that cannot be read counts the same as a missing entry. The settings store
        // is read outside the try, so an exception from there would go up to the caller.
        return {};
    }
}

// Shared by AjouterUser and RAZPassword, so a new account and a reset one get the same initial
// password. A null motDePasseInitial_ is treated as no password. The blank test trims, but the
// hash is made from the text as it was read, outer spaces included.
QString TdmProfils::hashInitial() {
    const QString initial = motDePasseInitial_ ? motDePasseInitial_() : QString();
    if (initial.trimmed().isEmpty())
        throw EQorError(QStringLiteral("Le mot de passe initial des utilisateurs (clé MOT_DE_PASSE_INITIAL du fichier "
                                       "secret de l'installation) est introuvable."));
    // Refused here, so that a password over the limit stops the creation or the reset instead of
    // being stored as a hash.
    if (MotDePasseTropLong(initial))
        throw EQorError(QStringLiteral("Le mot de passe initial des utilisateurs (clé MOT_DE_PASSE_INITIAL du fichier "
                                       "secret de l'installation) dépasse %1 caractères.")
                            .arg(kLongueurMaxMotDePasse));
    return HashPassword(initial);
}

// The pieces are joined as they stand, so text brings its own separator. For SupprimerAccesEtab
// the entry is "TORVANE : Erreur à la suppression d'un accès : " and then the exception's message,
// filed under "TdmProfils.SupprimerAccesEtab".
void TdmProfils::log(const QString& text, const std::exception& e, const QString& operation) {
    dm_.Log('I', kPrefixe + text + texte(e), QStringLiteral("TdmProfils.") + operation);
}

// Commits when travail returns true and then returns true. When travail returns false or throws,
// Commit is not reached, and the caller gets the false or the exception. A write method that
// throws inside travail therefore takes the earlier writes of the same call out of the commit as
// well.
bool TdmProfils::EnTransaction(const std::function<bool()>& travail) {
    // A profile loaded inside this transaction is checked against it only: the next one reads it
    // again.
    struct Oubli {
        TdmProfils& m;
        ~Oubli() {
            m.empreinteProfil_.Oublier();
            // With -1 in place no profile counts as loaded: a later verifierProfil(12) finds 12
            // different from -1 and passes a null fingerprint, which is refused until
            // ChargerProfil has run again.
            m.profilCharge_ = -1;
            m.profilVerifie_ = false;
        }
    } oubli{*this};
    // Declared after oubli and so destroyed before it: the transaction is over by the time the
    // profile's state is forgotten, whether the method returns or an exception passes through.
    TransactionGuard transaction(dm_, true);
    if (!travail()) return false;
    transaction.Commit();
    return true;
}

// ---- what a detail dialog loads ----

QString TdmProfils::ChargerUser(int userId) {
    // The password is left out: the user may change his own while the administrator renames him,
    // and the rename does not write it.
    const db::NamedValues v{{QStringLiteral("id"), userId}};
    // The fingerprint is taken before the name is read. If another user renames this one between
    // the two reads, the save finds a difference and is refused. In the reverse order the dialog
    // would show the old name beside a fingerprint of the new one, and the save would overwrite
    // the change unnoticed.
    empreinteUser_.Charger(conn(), {{QStringLiteral("SELECT UTILISATEUR_ID, NOM FROM UTILISATEURS WHERE UTILISATEUR_ID = :id"), v}});
    // ModifierUser uses the fingerprint for this id and no other, so loading a second user makes a
    // rename of the first one fail its check.
    userCharge_ = userId;
    auto q = db::OpenStatement(conn(), QStringLiteral("SELECT NOM FROM UTILISATEURS WHERE UTILISATEUR_ID = :id"), v);
    // A user who is gone gives an empty name, not an error.
    return q->IsEmpty() ? QString() : q->Fields(0).AsString();
}

// Has to run inside the EnTransaction call that later writes the profile, because the end of that
// call forgets the load. special is set when the profile exists and keeps the caller's value when
// it does not, in which case the returned name is null.
QString TdmProfils::ChargerProfil(int profilId, bool& special) {
    const db::NamedValues v{{QStringLiteral("id"), profilId}};
    // The menu rights are part of the fingerprint, so a line added or removed elsewhere is noticed
    // even if the profile's own row is unchanged. The ORDER BY makes equal rights come back in the
    // same order; without it the same rows could look like a change.
    empreinteProfil_.Charger(conn(), {{QStringLiteral("SELECT * FROM PROFILS WHERE PROFIL_ID = :id"), v},
                                      {QStringLiteral("SELECT * FROM DONNE_ACCES WHERE PROFIL_ID = :id ORDER BY LIGNE_MENU_ID"), v}});
    profilCharge_ = profilId;
    // A fresh load has to be compared again, even if the same profile was already checked in this
    // transaction.
    profilVerifie_ = false;
    auto q = db::OpenStatement(conn(), QStringLiteral("SELECT LIBELLE, SPECIAL FROM PROFILS WHERE PROFIL_ID = :id"), v);
    if (q->IsEmpty()) return QString();
    special = q->Fields(1).AsString() == QLatin1String("O");
    return q->Fields(0).AsString();
}

// Called ahead of each write to a loaded profile, but it compares just once per load. After the
// first write the rows differ from the fingerprint through this transaction's own work, so a
// second comparison would refuse the dialog's next line. Renaming a profile and then adding two
// lines makes one comparison and two early returns.
void TdmProfils::verifierProfil(int profilId) {
    if (profilId == profilCharge_ && profilVerifie_) return;
    // A profile this transaction did not load has nothing to compare: refused, never written blind.
    EmpreinteEnregistrement::VerifierModification(conn(), profilId == profilCharge_ ? &empreinteProfil_ : nullptr);
    // Reached when the comparison did not throw, so a refused profile stays unchecked.
    profilVerifie_ = true;
}

// Takes the fingerprint of one access for either of two dialogs: the access row plus the régies
// set, or the row plus the service, domain and activity sets. Both share empreinteAcces_, so the
// latest load replaces the one before.
void TdmProfils::chargerAcces(int userId, const QString& etab, bool regies) {
    const db::NamedValues v{{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}};
    // The %1 occurs twice and one arg call fills both places: for services it gives
    // A.RESTRICTION_SERVICE_ID = M.RESTRICTION_SERVICE_ID. An access whose set column is null
    // joins nothing and adds no member rows.
    const QString acces = QStringLiteral(" JOIN ACCEDE A ON A.%1 = M.%1 WHERE A.UTILISATEUR_ID = :user AND A.ETABLISSEMENT_ID = :etab");
    LecturesEnregistrement lectures{
        {QStringLiteral("SELECT * FROM ACCEDE WHERE UTILISATEUR_ID = :user AND ETABLISSEMENT_ID = :etab"), v}};
    // The members of the access's sets, through its row: a set replaced is seen as well.
    if (regies) {
        lectures.push_back({QStringLiteral("SELECT M.* FROM PROFILS_POUR_REGIES M") + acces.arg(QStringLiteral("RESTRICTION_VAVUV_ID")) +
                                QStringLiteral(" ORDER BY M.VAVUV_ID"),
                            v});
    } else {
        for (const char* mot : {"SERVICE", "DOMAINE", "ACTIVITE"}) {
            const TypeRestriction& t = TypeDeRestriction(QString::fromLatin1(mot));
            // Sorted by element for the same reason as a profile's rights: the order of the rows
            // must not count as a change.
            lectures.push_back({QStringLiteral("SELECT M.* FROM %1 M").arg(t.tableMembres) + acces.arg(t.colonneSet) +
                                    QStringLiteral(" ORDER BY M.%1").arg(t.colonneElement),
                                v});
        }
    }
    empreinteAcces_.Charger(conn(), std::move(lectures));
    // Noted after the fingerprint has been taken, so a load that throws does not label the old
    // fingerprint with the new user and establishment.
    accesUser_ = userId;
    accesEtab_ = etab;
}

// Passes no fingerprint when the access is not the one loaded last, and the save is then refused.
// The establishment is compared exactly, so the caller has to give the same text as at load time,
// trailing spaces included.
void TdmProfils::verifierAcces(int userId, const QString& etab) {
    EmpreinteEnregistrement::VerifierModification(conn(),
                                                  userId == accesUser_ && etab == accesEtab_ ? &empreinteAcces_ : nullptr);
}

// The fingerprint comes first and the ids second, in the same order and for the same reason as in
// ChargerUser. The ids returned are meant to come back unchanged in EnregistrerRestrictions, where
// -1 asks for a new set.
RestrictionsAcces TdmProfils::ChargerRestrictions(int userId, const QString& etab) {
    chargerAcces(userId, etab, false);
    return GetRestrictionsID(userId, etab);
}

int TdmProfils::ChargerAutorisationVavuv(int userId, const QString& etab) {
    chargerAcces(userId, etab, true);
    auto q = db::OpenStatement(conn(),
                               QStringLiteral("SELECT RESTRICTION_VAVUV_ID FROM ACCEDE WHERE UTILISATEUR_ID = :user AND "
                                              "ETABLISSEMENT_ID = :etab"),
                               {{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
    // The ternary covers the whole "or": no access row, or a row with a null column, gives -1, the
    // value EnregistrerAutorisationVavuv reads as "no set yet". IsEmpty is tested first so that no
    // field is read from an empty result.
    return q->IsEmpty() || q->Fields(0).IsNull() ? -1 : q->Fields(0).AsInteger();
}

// ---- readers ----

std::vector<TObjComboID> TdmProfils::RemplirListeUsers(int filtre, const QString& valeur) {
    std::vector<TObjComboID> lignes;
    try {
        // The left joins keep a user who has no access at all in the unfiltered list. DISTINCT is
        // needed because the join gives a row per access: a user with three establishments would
        // otherwise be listed three times. User 0 is kept out here, as it is in the report and in
        // the writes to UTILISATEURS.
        QString sql = QStringLiteral(
            "SELECT DISTINCT U.UTILISATEUR_ID, U.NOM FROM UTILISATEURS U "
            "LEFT JOIN ACCEDE A ON A.UTILISATEUR_ID = U.UTILISATEUR_ID "
            "LEFT JOIN PROFILS P ON P.PROFIL_ID = A.PROFIL_ID WHERE U.UTILISATEUR_ID <> 0 ");
        db::NamedValues v;
        // 1 filters by establishment and 2 by profile, the same codes as in
        // RemplirValeursSelection; another value lists everybody. Both conditions test a column of
        // ACCEDE, so users without an access drop out as soon as a filter is on. The parameter is
        // added together with its clause, so the statement and its values stay in step.
        if (filtre == 1) {
            sql += QStringLiteral("AND A.ETABLISSEMENT_ID = :valeur ");
            v.push_back({QStringLiteral("valeur"), valeur});
        } else if (filtre == 2) {
            sql += QStringLiteral("AND A.PROFIL_ID = :valeur ");
            // The profile id travels through the combo as text and is turned back into a number
            // here; text that is not a number gives 0.
            v.push_back({QStringLiteral("valeur"), valeur.toInt()});
        }
        sql += QStringLiteral("ORDER BY U.NOM");
        auto q = db::OpenStatement(conn(), sql, v);
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({rtrim(q->Fields(1).AsString()), q->Fields(0).AsString()});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste des utilisateurs"), e, QStringLiteral("RemplirListeUsers"));
    }
    return lignes;
}

// The two flags are upper-cased and trimmed by the base, so 'o' or 'O' with spaces around it both
// count as yes.
std::vector<TObjProfil> TdmProfils::RemplirComboProfils() {
    std::vector<TObjProfil> lignes;
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT PROFIL_ID, LIBELLE, UPPER(TRIM(PREDEFINI)), "
                                                          "UPPER(TRIM(SPECIAL)) FROM PROFILS ORDER BY LIBELLE"));
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({rtrim(q->Fields(1).AsString()), q->Fields(0).AsString(),
                              q->Fields(2).AsString() == QLatin1String("O"), q->Fields(3).AsString() == QLatin1String("O")});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la Combo des profils"), e, QStringLiteral("RemplirComboProfils"));
    }
    return lignes;
}

// Fills the second combo for the filter chosen in the first: the values returned are the ones
// RemplirListeUsers expects as valeur. Without a filter, or with an unknown code, the list is
// empty and the base is not asked.
std::vector<TObjComboID> TdmProfils::RemplirValeursSelection(int filtre) {
    std::vector<TObjComboID> lignes;
    if (filtre != 1 && filtre != 2) return lignes;
    try {
        auto q = db::OpenStatement(
            conn(), filtre == 1 ? QStringLiteral("SELECT ETABLISSEMENT_ID, CONCAT(ETABLISSEMENT_ID, ' - ', PATRONYME) "
                                                 "FROM ETABLISSEMENTS ORDER BY ETABLISSEMENT_ID")
                                : QStringLiteral("SELECT PROFIL_ID, LIBELLE FROM PROFILS ORDER BY LIBELLE"));
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({rtrim(q->Fields(1).AsString()), rtrim(q->Fields(0).AsString())});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la Combo de sélection dans Visu¨Profils"), e,
            QStringLiteral("RemplirValeursSelection"));
    }
    return lignes;
}

// The complement of the accessible establishments grid: an establishment leaves this list once the
// user has an access to it, which keeps the user from being offered a second access to the same
// place.
QStringList TdmProfils::RemplirListeEtabDispos(int userId) {
    QStringList lignes;
    try {
        auto q = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT E.ETABLISSEMENT_ID FROM ETABLISSEMENTS E WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM ACCEDE A WHERE A.UTILISATEUR_ID = :user AND "
                                                  "A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID) ORDER BY E.ETABLISSEMENT_ID"),
                                   {{QStringLiteral("user"), userId}});
        for (q->First(); !q->Eof(); q->Next()) lignes << rtrim(q->Fields(0).AsString());
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste des Etablissements dispos"), e,
            QStringLiteral("RemplirListeEtabDispos"));
    }
    return lignes;
}

void TdmProfils::RemplirGrilleEtabAccessibles(int userId) {
    try {
        // Closed before the parameter changes, then opened again, so that the rows are those of
        // the new user and not those of the previous selection.
        tqEtabAccessibles.Close();
        tqEtabAccessibles.ParamByName(QStringLiteral("user")).SetAsInteger(userId);
        tqEtabAccessibles.Open();
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la grille des Etablissements accessibles pour l'utilisateur "
                           "sélectionné"),
            e, QStringLiteral("RemplirGrilleEtabAccessibles"));
    }
}

std::vector<TObjComboID> TdmProfils::RemplirListeModules() {
    std::vector<TObjComboID> lignes;
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT MODULE_ID, LIBELLE FROM MODULES ORDER BY LIBELLE"));
        for (q->First(); !q->Eof(); q->Next()) lignes.push_back({rtrim(q->Fields(1).AsString()), q->Fields(0).AsString()});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste des modules"), e, QStringLiteral("RemplirListeModules"));
    }
    return lignes;
}

std::vector<TObjComboID> TdmProfils::RemplirComboCategorie(int moduleId) {
    // The "Toutes" entry is there before the base is read, so it comes first and remains even if
    // the read fails. Its value -1 is the one RemplirListeLignesDispo takes as "no category
    // filter".
    std::vector<TObjComboID> lignes{{QStringLiteral("Toutes"), QStringLiteral("-1")}};
    try {
        auto q = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT DISTINCT F.FONCTIONNALITE_ID, F.LIBELLE FROM FONCTIONNALITES F "
                                                  "JOIN DANS_FONCTIONNALITE D ON D.FONCTIONNALITE_ID = F.FONCTIONNALITE_ID "
                                                  "JOIN LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID "
                                                  "WHERE L.MODULE_ID = :module ORDER BY F.LIBELLE"),
                                   {{QStringLiteral("module"), moduleId}});
        for (q->First(); !q->Eof(); q->Next()) lignes.push_back({rtrim(q->Fields(1).AsString()), q->Fields(0).AsString()});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste des catégories d'un module"), e,
            QStringLiteral("RemplirComboCategorie"));
    }
    return lignes;
}

// Lists the lines of a module that the profile does not hold yet, at whatever level, so a line is
// either here or in the grid of granted lines.
std::vector<TObjComboID> TdmProfils::RemplirListeLignesDispo(int profilId, const QString& categorieId, int moduleId) {
    std::vector<TObjComboID> lignes;
    try {
        QString sql = QStringLiteral(
            "SELECT DISTINCT L.LIGNE_MENU_ID, L.LIBELLE FROM LIGNES_MENUS L WHERE L.MODULE_ID = :module "
            "AND NOT EXISTS (SELECT 1 FROM DONNE_ACCES D WHERE D.PROFIL_ID = :profil "
            "AND D.LIGNE_MENU_ID = L.LIGNE_MENU_ID) ");
        db::NamedValues v{{QStringLiteral("module"), moduleId}, {QStringLiteral("profil"), profilId}};
        // The category is tested with EXISTS, so a line filed under several categories is not
        // repeated. The :categorie value is bound only when its clause is in the statement.
        if (categorieId != QLatin1String("-1")) {
            sql += QStringLiteral("AND EXISTS (SELECT 1 FROM DANS_FONCTIONNALITE F WHERE F.LIGNE_MENU_ID = "
                                  "L.LIGNE_MENU_ID AND F.FONCTIONNALITE_ID = :categorie) ");
            v.push_back({QStringLiteral("categorie"), categorieId.toInt()});
        }
        sql += QStringLiteral("ORDER BY L.LIBELLE, L.LIGNE_MENU_ID");
        auto q = db::OpenStatement(conn(), sql, v);
        for (q->First(); !q->Eof(); q->Next()) lignes.push_back({rtrim(q->Fields(1).AsString()), q->Fields(0).AsString()});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste des lignes de menus disponibles"), e,
            QStringLiteral("RemplirListeLignesDispo"));
    }
    return lignes;
}

void TdmProfils::RemplirGrilleLignesAutorisees(int profilId, int moduleId) {
    try {
        tqLignesAutorisees.Close();
        tqLignesAutorisees.ParamByName(QStringLiteral("profil")).SetAsInteger(profilId);
        tqLignesAutorisees.ParamByName(QStringLiteral("module")).SetAsInteger(moduleId);
        tqLignesAutorisees.Open();
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la grille des lignes autorisées pour un profil"), e,
            QStringLiteral("RemplirGrilleLignesAutorisees"));
    }
}

// Common reader behind the service, domain and activity lists. The SQL has to use :etab and :set
// and return five columns in this order: id, code, label, usage, and a flag that is not 0 when the
// element belongs to the set. membres receives the number of flagged rows.
std::vector<TObjRestriction> TdmProfils::remplirElements(const QString& sql, const QString& etab, int setId,
                                                         int& membres, const QString& operation) {
    std::vector<TObjRestriction> lignes;
    // Reset ahead of the try, so a failed read does not leave the caller with the count of an
    // earlier list.
    membres = 0;
    try {
        auto q = db::OpenStatement(conn(), sql, {{QStringLiteral("etab"), etab}, {QStringLiteral("set"), setId}});
        for (q->First(); !q->Eof(); q->Next()) {
            // A null usage becomes an empty text, and so does the single space that the services
            // query returns in that place because it has no usage to show.
            TObjRestriction r{q->Fields(0).AsInteger(), rtrim(q->Fields(1).AsString()), rtrim(q->Fields(2).AsString()),
                              q->Fields(3).IsNull() ? QString() : rtrim(q->Fields(3).AsString()),
                              q->Fields(4).AsInteger() != 0};
            if (r.membre) ++membres;
            lignes.push_back(r);
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste."), e, operation);
    }
    return lignes;
}

// The flag comes from EXISTS and not from a join, so each service of the establishment is listed
// whether it is in the set or not. With setId -1, meaning no set, there are no members to find and
// the boxes come up unticked.
std::vector<TObjRestriction> TdmProfils::RemplirListeServices(int setId, const QString& etab, int& membres) {
    return remplirElements(
        QStringLiteral("SELECT S.SERVICE_REFERENCE_ID, S.CODE, S.LIBELLE, ' ', EXISTS (SELECT 1 FROM "
                       "PROFILS_POUR_SERVICES P WHERE P.RESTRICTION_SERVICE_ID = :set AND P.SERVICE_ID = "
                       "S.SERVICE_REFERENCE_ID) FROM SERVICES_REFERENCES S WHERE S.ETABLISSEMENT_ID = :etab "
                       "ORDER BY S.TYPE_SERVICE, S.ORDRE, S.SERVICE_REFERENCE_ID"),
        etab, setId, membres, QStringLiteral("RemplirListeServices"));
}

std::vector<TObjRestriction> TdmProfils::RemplirListeDomaines(int setId, const QString& etab, int& membres) {
    return remplirElements(
        QStringLiteral("SELECT D.DOMAINE_ID, D.CODE, D.LIBELLE, D.UTILISATION, EXISTS (SELECT 1 FROM "
                       "PROFILS_POUR_DOMAINES P WHERE P.RESTRICTION_DOMAINE_ID = :set AND P.DOMAINE_ID = D.DOMAINE_ID) "
                       "FROM DOMAINES D WHERE D.ETABLISSEMENT_ID = :etab ORDER BY D.CODE, D.DOMAINE_ID"),
        etab, setId, membres, QStringLiteral("RemplirListeDomaines"));
}

// The IS NULL test is needed: in SQL a null compared with 'A' is neither true nor false, so an
// activity without a usage would vanish along with those marked 'A'.
std::vector<TObjRestriction> TdmProfils::RemplirListeActivites(int setId, const QString& etab, int& membres) {
    return remplirElements(
        QStringLiteral("SELECT A.ACTIVITE_ID, A.CODE, A.LIBELLE, A.UTILISATION, EXISTS (SELECT 1 FROM "
                       "PROFILS_POUR_ACTIVITES P WHERE P.RESTRICTION_ACTIVITE_ID = :set AND P.ACTIVITE_ID = "
                       "A.ACTIVITE_ID) FROM ACTIVITES A WHERE A.ETABLISSEMENT_ID = :etab "
                       "AND (A.UTILISATION IS NULL OR A.UTILISATION <> 'A') ORDER BY A.CODE, A.ACTIVITE_ID"),
        etab, setId, membres, QStringLiteral("RemplirListeActivites"));
}

// Turns each null column into -1, the value the save methods take as "no set". An access with
// service set 12 and nothing else gives 12, -1, -1. When there is no access row, the default
// RestrictionsAcces is returned.
RestrictionsAcces TdmProfils::GetRestrictionsID(int userId, const QString& etab) {
    RestrictionsAcces r;
    try {
        auto q = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT RESTRICTION_SERVICE_ID, RESTRICTION_DOMAINE_ID, "
                                                  "RESTRICTION_ACTIVITE_ID FROM ACCEDE WHERE UTILISATEUR_ID = :user "
                                                  "AND ETABLISSEMENT_ID = :etab"),
                                   {{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
        if (q->IsEmpty()) return r;
        auto id = [&](int c) { return q->Fields(c).IsNull() ? -1 : q->Fields(c).AsInteger(); };
        r = {id(0), id(1), id(2)};
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de lire les identifiants de restriction."), e, QStringLiteral("GetRestrictionsID"));
    }
    return r;
}

// Lists all the régies of the establishment and flags those in the set, so the dialog can show the
// unticked ones too.
std::vector<TObjVavuv> TdmProfils::RemplirListeVavuv(int setId, const QString& etab) {
    std::vector<TObjVavuv> lignes;
    try {
        auto q = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT R.VAVUV_ID, R.REGISSEUR, EXISTS (SELECT 1 FROM PROFILS_POUR_REGIES P "
                                                  "WHERE P.RESTRICTION_VAVUV_ID = :set AND P.VAVUV_ID = R.VAVUV_ID) "
                                                  "FROM REGIES R WHERE R.ETABLISSEMENT_ID = :etab ORDER BY R.VAVUV_ID"),
                                   {{QStringLiteral("set"), setId}, {QStringLiteral("etab"), etab}});
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({q->Fields(0).AsInteger(), rtrim(q->Fields(1).AsString()), q->Fields(2).AsInteger() != 0});
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de remplir la liste des régies"), e, QStringLiteral("RemplirListeVavuv"));
    }
    return lignes;
}

// Unlike the Remplir methods, this one and the two readers after it do not catch: an error from
// the base goes to the caller.
bool TdmProfils::EtablissementARegies(const QString& etab) {
    return db::Exists(conn(), QStringLiteral("SELECT 1 FROM REGIES WHERE ETABLISSEMENT_ID = :etab LIMIT 1"),
                      {{QStringLiteral("etab"), etab}});
}

QString TdmProfils::NomUtilisateur(int userId) {
    return rtrim(db::ScalarString(conn(), QStringLiteral("SELECT NOM FROM UTILISATEURS WHERE UTILISATEUR_ID = :user"),
                                  {{QStringLiteral("user"), userId}}));
}

int TdmProfils::AnneeExercice() {
    return static_cast<int>(db::ScalarInteger(conn(), QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")));
}

// ---- writes ----

void TdmProfils::AjouterAccesEtab(int userId, const QString& etab, int profilId) {
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (:user, :etab, :profil)"),
                {{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}, {QStringLiteral("profil"), profilId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'un nouvel accès pour un utilisateur : "), e,
            QStringLiteral("AjouterAccesEtab"));
        throw;
    }
}

// An empty establishment does not mean "none": it deletes all the accesses of the user. A caller
// that wants to remove one access has to make sure that etab is filled in.
void TdmProfils::SupprimerAccesEtab(int userId, const QString& etab) {
    try {
        if (etab.isEmpty())
            db::Run(conn(), QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = :user"), {{QStringLiteral("user"), userId}});
        else
            db::Run(conn(), QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = :user AND ETABLISSEMENT_ID = :etab"),
                    {{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'un accès : "), e, QStringLiteral("SupprimerAccesEtab"));
        throw;
    }
}

// The limit is asked of the base, so an input field bounded by it follows the real column width
// without a constant to keep in step.
int TdmProfils::LongueurNomUser() { return LongueurColonne(conn(), QStringLiteral("UTILISATEURS"), QStringLiteral("NOM")); }

int TdmProfils::LongueurNomProfil() { return LongueurColonne(conn(), QStringLiteral("PROFILS"), QStringLiteral("LIBELLE")); }

// Returns the id of the new account, which starts with the hash of the initial password. The name
// is stored trimmed, so a name that differs just by outer spaces is taken as the same one.
int TdmProfils::AjouterUser(const QString& nom) {
    if (nom.trimmed().isEmpty()) throw EQorError(QStringLiteral("Vous devez saisir un nom d'utilisateur."));
    try {
        const int id = static_cast<int>(dm_.GetNewId());
        // hashInitial runs while the parameters are being built, so a missing or overlong initial
        // password throws before the INSERT is sent and no account is created without a password.
        db::Run(conn(), QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (:id, :nom, :mdp)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("mdp"), hashInitial()}});
        return id;
    } catch (const db::DbDuplicateKey& e) {
        log(QStringLiteral("Erreur à la création d'un nouvel utilisateur : "), e, QStringLiteral("AjouterUser"));
        // A duplicate key gets its own exception, with a message that can be shown to the user.
        // This handler has to stand before the one for std::exception, since handlers are tried in
        // order and the general one would take the error first.
        throw EDBKeyViolation(QStringLiteral("Nom d'utilisateur dupliqué"));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'un nouvel utilisateur : "), e, QStringLiteral("AjouterUser"));
        throw;
    }
}

// The blank name and the changed record are refused ahead of the try, so neither is logged as a
// database error. The WHERE clause leaves user 0 alone: a rename of that id changes no row.
void TdmProfils::ModifierUser(int userId, const QString& nom) {
    if (nom.trimmed().isEmpty()) throw EQorError(QStringLiteral("Vous devez saisir un nom d'utilisateur."));
    // The rename dialog closes once its save went through and loads again when opened: nothing to
    // adopt after the commit.
    EmpreinteEnregistrement::VerifierModification(conn(), userId == userCharge_ ? &empreinteUser_ : nullptr);
    try {
        db::Run(conn(), QStringLiteral("UPDATE UTILISATEURS SET NOM = :nom WHERE UTILISATEUR_ID = :id AND UTILISATEUR_ID <> 0"),
                {{QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("id"), userId}});
    } catch (const db::DbDuplicateKey& e) {
        log(QStringLiteral("Erreur à la modification d'un utilisateur : "), e, QStringLiteral("ModifierUser"));
        throw EDBKeyViolation(QStringLiteral("Nom d'utilisateur dupliqué"));
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la modification d'un utilisateur : "), e, QStringLiteral("ModifierUser"));
        throw;
    }
}

// The accesses go before the user, so no ACCEDE row is left naming a user who no longer exists.
// Both statements exclude user 0; if one of them lost that test, user 0 could lose his accesses or
// his account.
void TdmProfils::SupprimerUser(int userId) {
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = :id AND UTILISATEUR_ID <> 0"),
                {{QStringLiteral("id"), userId}});
        db::Run(conn(), QStringLiteral("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = :id AND UTILISATEUR_ID <> 0"),
                {{QStringLiteral("id"), userId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'un utilisateur : "), e, QStringLiteral("SupprimerUser"));
        throw;
    }
}

// No fingerprint is compared, as the new hash does not depend on what a dialog showed. A rename
// dialog open on the same user is not disturbed either, since ChargerUser leaves the password out
// of its fingerprint.
void TdmProfils::RAZPassword(int userId) {
    try {
        db::Run(conn(), QStringLiteral("UPDATE UTILISATEURS SET MOT_DE_PASSE = :mdp WHERE UTILISATEUR_ID = :id AND UTILISATEUR_ID <> 0"),
                {{QStringLiteral("mdp"), hashInitial()}, {QStringLiteral("id"), userId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la réinitialisation du mot de passe d'un utilisateur : "), e,
            QStringLiteral("RAZPassword"));
        throw;
    }
}

// The row is inserted with an empty name so that the dialog has an id to attach menu lines to;
// RenommerProfil gives it a real name and refuses a blank one. It belongs inside EnTransaction, so
// that a dialog given up leaves no nameless profile behind.
int TdmProfils::AjouterProfil() {
    try {
        const int id = static_cast<int>(dm_.GetNewId());
        db::Run(conn(), QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL) VALUES (:id, '', 'N', 'N')"),
                {{QStringLiteral("id"), id}});
        // Created by this transaction, unseen by any other until it commits: its dialog's writes have
        // nothing to compare.
        empreinteProfil_.Oublier();
        // Marked as loaded and already checked, so verifierProfil returns at once for this id;
        // another profile would still be refused.
        profilCharge_ = id;
        profilVerifie_ = true;
        return id;
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'un nouveau profil : "), e, QStringLiteral("AjouterProfil"));
        throw;
    }
}

void TdmProfils::RenommerProfil(int profilId, const QString& nom, bool special) {
    if (nom.trimmed().isEmpty()) throw EQorError(QStringLiteral("Vous devez renseigner le nom du profil."));
    // Checked before the try, so a refusal for a changed profile reaches the caller as it is,
    // without the warning box shown for a failed update.
    verifierProfil(profilId);
    try {
        db::Run(conn(), QStringLiteral("UPDATE PROFILS SET LIBELLE = :nom, SPECIAL = :special WHERE PROFIL_ID = :id"),
                {{QStringLiteral("nom"), nom.trimmed()},
                 {QStringLiteral("special"), special ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("id"), profilId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur au renommage d'un profil : "), e, QStringLiteral("RenommerProfil"));
        MessageDlgQOR(QStringLiteral("Impossible d'ajouter ce profil, car il existe déjà."), mtWarning, mbOKOnly, 0);
        throw;
    }
}

// The rights are deleted just when no access uses the profile. Without the NOT EXISTS they would
// already be gone when the second statement is refused, and a profile still in use would depend on
// a rollback to get its lines back.
void TdmProfils::SupprimerProfil(int profilId) {
    try {
        // Its menu rights go with it; a user holding it keeps it in the base, which then refuses.
        db::Run(conn(), QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = :id AND NOT EXISTS (SELECT 1 FROM "
                                       "ACCEDE A WHERE A.PROFIL_ID = :id)"),
                {{QStringLiteral("id"), profilId}});
        db::Run(conn(), QStringLiteral("DELETE FROM PROFILS WHERE PROFIL_ID = :id"), {{QStringLiteral("id"), profilId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'un profil : "), e, QStringLiteral("SupprimerProfil"));
        throw;
    }
}

// niveau is 0 for consultation or 1 for update, the two levels the grid of granted lines can name.
void TdmProfils::AjouterLigneProfil(int profilId, int ligneId, int niveau) {
    verifierProfil(profilId);
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) VALUES (:profil, :ligne, :niveau)"),
                {{QStringLiteral("profil"), profilId}, {QStringLiteral("ligne"), ligneId}, {QStringLiteral("niveau"), niveau}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à l'ajout d'une ligne de menu à un profil : "), e, QStringLiteral("AjouterLigneProfil"));
        throw;
    }
}

void TdmProfils::SupprimerLigneProfil(int profilId, int ligneId) {
    verifierProfil(profilId);
    try {
        // A negative ligneId removes the lines of the profile in all modules at once;
        // SupprimerLignesModuleProfil is the one that stops at a single module.
        if (ligneId < 0)
            db::Run(conn(), QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = :profil"),
                    {{QStringLiteral("profil"), profilId}});
        else
            db::Run(conn(), QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = :profil AND LIGNE_MENU_ID = :ligne"),
                    {{QStringLiteral("profil"), profilId}, {QStringLiteral("ligne"), ligneId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression de lignes de menu d'un profil : "), e,
            QStringLiteral("SupprimerLigneProfil"));
        throw;
    }
}

// DONNE_ACCES does not hold the module, so the lines are found through LIGNES_MENUS. The profile's
// lines in other modules stay.
void TdmProfils::SupprimerLignesModuleProfil(int profilId, int moduleId) {
    verifierProfil(profilId);
    try {
        db::Run(conn(),
                QStringLiteral("DELETE FROM DONNE_ACCES WHERE PROFIL_ID = :profil AND LIGNE_MENU_ID IN "
                               "(SELECT LIGNE_MENU_ID FROM LIGNES_MENUS WHERE MODULE_ID = :module)"),
                {{QStringLiteral("profil"), profilId}, {QStringLiteral("module"), moduleId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression de lignes de menu d'un profil : "), e,
            QStringLiteral("SupprimerLignesModuleProfil"));
        throw;
    }
}

// Creates the head row of a set and returns its id. For DOMAINE the statement is INSERT INTO
// RESTRICTIONS_DOMAINES (RESTRICTION_DOMAINE_ID). The set has no effect until
// AjouterRestrictionAcces writes the id into the access.
int TdmProfils::CreerNouvelleRestriction(const QString& mot) {
    const TypeRestriction& t = TypeDeRestriction(mot);
    try {
        const int id = static_cast<int>(dm_.GetNewId());
        db::Run(conn(), QStringLiteral("INSERT INTO %1 (%2) VALUES (:id)").arg(t.tableTete, t.colonneSet),
                {{QStringLiteral("id"), id}});
        return id;
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'une nouvelle restriction : "), e, QStringLiteral("CreerNouvelleRestriction"));
        throw;
    }
}

// An UPDATE, so the access has to exist already; it replaces the set id of this kind and leaves
// the other kinds of the same access as they are.
void TdmProfils::AjouterRestrictionAcces(int userId, const QString& etab, int setId, const QString& mot) {
    const TypeRestriction& t = TypeDeRestriction(mot);
    try {
        db::Run(conn(), QStringLiteral("UPDATE ACCEDE SET %1 = :set WHERE UTILISATEUR_ID = :user AND ETABLISSEMENT_ID = :etab")
                            .arg(t.colonneSet),
                {{QStringLiteral("set"), setId}, {QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à l'ajout d'une restriction à un accès : "), e, QStringLiteral("AjouterRestrictionAcces"));
        throw;
    }
}

// A null column is what the grid shows as Non and what GetRestrictionsID returns as -1, so this
// lifts the restriction of that kind.
void TdmProfils::SupprimerRestrictionAcces(int userId, const QString& etab, const QString& mot) {
    const TypeRestriction& t = TypeDeRestriction(mot);
    try {
        db::Run(conn(), QStringLiteral("UPDATE ACCEDE SET %1 = NULL WHERE UTILISATEUR_ID = :user AND ETABLISSEMENT_ID = :etab")
                            .arg(t.colonneSet),
                {{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'une restriction sur un accès: "), e,
            QStringLiteral("SupprimerRestrictionAcces"));
        throw;
    }
}

// Empties the set but keeps its head row and the link from the access, so that the same id can be
// filled again.
void TdmProfils::NettoyerRestriction(const QString& mot, int setId) {
    const TypeRestriction& t = TypeDeRestriction(mot);
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM %1 WHERE %2 = :set").arg(t.tableMembres, t.colonneSet),
                {{QStringLiteral("set"), setId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur au nettoyage des éléments associés à une restriction : "), e,
            QStringLiteral("NettoyerRestriction"));
        throw;
    }
}

// The set has to exist and the element must not be in it yet; EnregistrerRestriction sees to both
// by creating or emptying the set first.
void TdmProfils::AjouterChapitreRestriction(const QString& mot, int elementId, int setId) {
    const TypeRestriction& t = TypeDeRestriction(mot);
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:element, :set)").arg(t.tableMembres, t.colonneElement, t.colonneSet),
                {{QStringLiteral("element"), elementId}, {QStringLiteral("set"), setId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à l'ajout d'un élément à une restriction : "), e,
            QStringLiteral("AjouterChapitreRestriction"));
        throw;
    }
}

// The régies have a table pair of their own and are not one of the kinds in types(), hence this
// separate group of methods that follows the same steps with fixed names.
int TdmProfils::CreerNouvelleRestrictionVavuv() {
    try {
        const int id = static_cast<int>(dm_.GetNewId());
        db::Run(conn(), QStringLiteral("INSERT INTO RESTRICTIONS_REGIES (RESTRICTION_VAVUV_ID) VALUES (:id)"),
                {{QStringLiteral("id"), id}});
        return id;
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la création d'une nouvelle restriction sur les régies : "), e,
            QStringLiteral("CreerNouvelleRestrictionVavuv"));
        throw;
    }
}

void TdmProfils::AjouterRestrictionAccesVavuv(int userId, const QString& etab, int setId) {
    try {
        db::Run(conn(), QStringLiteral("UPDATE ACCEDE SET RESTRICTION_VAVUV_ID = :set WHERE UTILISATEUR_ID = :user "
                                       "AND ETABLISSEMENT_ID = :etab"),
                {{QStringLiteral("set"), setId}, {QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à l'ajout d'une restriction à un accès : "), e,
            QStringLiteral("AjouterRestrictionAccesVavuv"));
        throw;
    }
}

// The way to lift the régies limit, since EnregistrerAutorisationVavuv refuses an empty choice.
// SupprimerRestrictions does not touch this column.
void TdmProfils::SupprimerRestrictionVavuv(int userId, const QString& etab) {
    try {
        db::Run(conn(), QStringLiteral("UPDATE ACCEDE SET RESTRICTION_VAVUV_ID = NULL WHERE UTILISATEUR_ID = :user "
                                       "AND ETABLISSEMENT_ID = :etab"),
                {{QStringLiteral("user"), userId}, {QStringLiteral("etab"), etab}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à la suppression d'une restriction sur les régies d'un accès: "), e,
            QStringLiteral("SupprimerRestrictionVavuv"));
        throw;
    }
}

void TdmProfils::NettoyerRestrictionVavuv(int setId) {
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM PROFILS_POUR_REGIES WHERE RESTRICTION_VAVUV_ID = :set"),
                {{QStringLiteral("set"), setId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur au nettoyage des régies associées à une restriction : "), e,
            QStringLiteral("NettoyerRestrictionVavuv"));
        throw;
    }
}

void TdmProfils::AjouterVavuvRestriction(int vavuvId, int setId) {
    try {
        db::Run(conn(), QStringLiteral("INSERT INTO PROFILS_POUR_REGIES (VAVUV_ID, RESTRICTION_VAVUV_ID) VALUES (:regie, :set)"),
                {{QStringLiteral("regie"), vavuvId}, {QStringLiteral("set"), setId}});
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur à l'ajout d'une régie à une restriction : "), e, QStringLiteral("AjouterVavuvRestriction"));
        throw;
    }
}

// ---- save algorithms ----

void TdmProfils::EnregistrerRestrictions(int userId, const QString& etab, const RestrictionsAcces& ids,
                                         const std::array<std::vector<TObjRestriction>, 3>& listes) {
    // Declared outside the lambda because the new fingerprint is read inside the transaction but
    // adopted after it.
    QByteArray apres;
    EnTransaction([&] {
        // Has to come before the first write: once a set is rewritten, the access would differ
        // from its fingerprint through this save itself.
        verifierAcces(userId, etab);
        // The lists are taken by position: 0 for services, 1 for domains, 2 for activities.
        // Swapping two of them would store the ids of one kind in the member table of another.
        EnregistrerRestriction(QStringLiteral("SERVICE"), userId, etab, ids.service, listes[0]);
        EnregistrerRestriction(QStringLiteral("DOMAINE"), userId, etab, ids.domaine, listes[1]);
        EnregistrerRestriction(QStringLiteral("ACTIVITE"), userId, etab, ids.activite, listes[2]);
        // Read again before the commit, so it sees the writes just made. Read after the commit, it
        // could take in another user's later change and hide it from the next check.
        apres = empreinteAcces_.Relire(conn());
        return true;
    });
    // Reached after the commit, since the lambda returns true or throws. If the save fails, the
    // old fingerprint stays and still matches the rows that were left unchanged. After a success,
    // the next save is compared with the rows written here.
    empreinteAcces_.Adopter(apres);
}

// Same sequence as EnregistrerRestrictions, for the régies: check, write, read again, commit,
// adopt. The fingerprint in place should be the one from ChargerAutorisationVavuv, as that load
// covers the régies set.
void TdmProfils::EnregistrerAutorisation(int userId, const QString& etab, int setId, const std::vector<int>& regies) {
    QByteArray apres;
    EnTransaction([&] {
        verifierAcces(userId, etab);
        EnregistrerAutorisationVavuv(userId, etab, setId, regies);
        apres = empreinteAcces_.Relire(conn());
        return true;
    });
    empreinteAcces_.Adopter(apres);
}

// Four cases, by ticked elements and existing set. Ticked with setId -1: a set is created, linked
// and filled. Ticked with setId 57: set 57 is emptied and refilled, and the link stays. None
// ticked with 57: it is emptied and the link is set to null. None ticked with -1: nothing is
// written.
void TdmProfils::EnregistrerRestriction(const QString& mot, int userId, const QString& etab, int setId,
                                        const std::vector<TObjRestriction>& elements) {
    // The result is not used; the call makes an unknown kind throw even in the case where nothing
    // would be written.
    TypeDeRestriction(mot);
    bool membres = false;
    for (const TObjRestriction& r : elements) membres = membres || r.membre;
    if (membres) {
        if (setId < 0) {
            setId = CreerNouvelleRestriction(mot);
            AjouterRestrictionAcces(userId, etab, setId, mot);
        } else {
            // Emptied before the inserts, so elements that were unticked disappear and those still
            // ticked are not inserted a second time.
            NettoyerRestriction(mot, setId);
        }
        for (const TObjRestriction& r : elements)
            if (r.membre) AjouterChapitreRestriction(mot, r.id, setId);
    } else if (setId >= 0) {
        NettoyerRestriction(mot, setId);
        SupprimerRestrictionAcces(userId, etab, mot);
    }
}

// An empty choice is an error here, whereas in EnregistrerRestriction it lifts the restriction.
// The test comes before the first write; called from EnregistrerAutorisation, the exception also
// ends the transaction without a commit.
void TdmProfils::EnregistrerAutorisationVavuv(int userId, const QString& etab, int setId, const std::vector<int>& regies) {
    if (regies.empty()) throw EQorError(QStringLiteral("Sélectionnez au moins une régie avant de valider."));
    if (setId < 0) {
        setId = CreerNouvelleRestrictionVavuv();
        AjouterRestrictionAccesVavuv(userId, etab, setId);
    } else {
        NettoyerRestrictionVavuv(setId);
    }
    for (int regie : regies) AjouterVavuvRestriction(regie, setId);
}

// Lifts the three kinds of restriction of an access but not its régies limit. It opens no
// transaction of its own, so a caller that needs all the steps to succeed or fail together has to
// wrap it in EnTransaction.
void TdmProfils::SupprimerRestrictions(int userId, const QString& etab) {
    // The ids are read first because the access is the one place that ties them to the user: once
    // its columns are null, the members to delete could not be found.
    const RestrictionsAcces r = GetRestrictionsID(userId, etab);
    const std::pair<const char*, int> kinds[] = {{"SERVICE", r.service}, {"DOMAINE", r.domaine}, {"ACTIVITE", r.activite}};
    for (const auto& [mot, id] : kinds) NettoyerRestriction(QString::fromLatin1(mot), id);
    for (const auto& [mot, id] : kinds) SupprimerRestrictionAcces(userId, etab, QString::fromLatin1(mot));
}

// Gives both report queries the same rows in two orders, by module then user and by user then
// module. It does not open them, which is left to the caller. kEditionSql ends with a space so
// that the ORDER BY can be added directly, and the sort uses the column aliases of its SELECT.
void TdmProfils::PreparerEditionUtilisateurs() {
    tqEditionListeUsers.Close();
    tqEditionListeUsers2.Close();
    tqEditionListeUsers.SetSQL(kEditionSql + QStringLiteral("ORDER BY MODULE, UTILISATEUR, NO_ETAB"));
    tqEditionListeUsers2.SetSQL(kEditionSql + QStringLiteral("ORDER BY UTILISATEUR, MODULE, NO_ETAB"));
}

}  // namespace qor::torvane::rights
