/*
 * Loads a user's profile for one establishment with its access levels on the running program's
 * menu lines, then answers look-ups from memory. Until ChargerDroits has run, GetNiveauAcces gives
 * fmNone for every action; each load replaces the one before, and a failed one clears it.
 * g_currentUser owns the logged-in user, and UtilisateurCourant is a plain pointer to the same
 * object.
 */
#include "framework/user.h"

#include "framework/data_module.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/program_description.h"
#include "platform/db/query.h"

namespace qor {

namespace {

const QString kProfilSql = QStringLiteral(
    "SELECT A.PROFIL_ID, UPPER(P.SPECIAL) AS SPECIAL FROM ACCEDE A "
    "JOIN PROFILS P ON P.PROFIL_ID = A.PROFIL_ID "
    "WHERE A.UTILISATEUR_ID = :utilisateur AND A.ETABLISSEMENT_ID = :etablissement");

// The lines the profile grants, then the always-available lines it does not grant (read only).
const QString kDroitsSql = QStringLiteral(
    "SELECT L.NAME, D.NIVEAU_ACCES, 0 AS PARTIE, D.LIGNE_MENU_ID AS ORDRE FROM DONNE_ACCES D "
    "LEFT JOIN LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID "
    "WHERE D.PROFIL_ID = :profil AND L.MODULE_ID = :module "
    "UNION ALL "
    "SELECT L.NAME, 0, 1, L.LIGNE_MENU_ID FROM LIGNES_MENUS L "
    "WHERE L.MODULE_ID = :module AND UPPER(L.TOUJOURS_ACCES) = 'O' "
    "AND NOT EXISTS (SELECT 1 FROM DONNE_ACCES D WHERE D.PROFIL_ID = :profil AND D.LIGNE_MENU_ID = "
    "L.LIGNE_MENU_ID) "
    "ORDER BY PARTIE, ORDRE");

// Only the end is trimmed, so names padded with blanks by the database still match in
// GetNiveauAcces.
QString rightTrimmed(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

std::unique_ptr<TUser> g_currentUser;

}  // namespace

TUser::TUser(int utilisateurId, QString nomLogin)
    : query_(std::make_unique<db::Query>(TdmModeleModule::MainConnection())),
      utilisateurId_(utilisateurId),
      nomLogin_(std::move(nomLogin)) {}

TUser::~TUser() {
    if (query_ && query_->Active()) query_->Close();
}

void TUser::ChargerDroits() {
    ChargerDroits(EtablissementCourant != nullptr ? EtablissementCourant->ETABLISSEMENT_ID : QString());
}

void TUser::ChargerDroits(const QString& etablissementId) {
    try {
        load(etablissementId);
    } catch (...) {
        // A user whose rights cannot be read may do nothing; he is not told why.
        profilId_ = -1;
        special_ = false;
        droits_.clear();
    }
}

void TUser::load(const QString& etablissementId) {
    query_->SetConnection(TdmModeleModule::MainConnection());
    query_->Close();
    query_->SetSQL(kProfilSql);
    query_->ParamByName(QStringLiteral("utilisateur")).SetAsInteger(utilisateurId_);
    query_->ParamByName(QStringLiteral("etablissement")).SetAsString(etablissementId);
    query_->Open();
    if (query_->IsEmpty()) {
        // Loading goes on with -1 as the profile: the second query can still return the
        // always-available lines, at level 0.
        profilId_ = -1;
        special_ = false;
    } else {
        profilId_ = query_->FieldByName(QStringLiteral("PROFIL_ID")).AsInteger();
        special_ = query_->FieldByName(QStringLiteral("SPECIAL")).AsString().trimmed() == QLatin1String("O");
    }

    query_->Close();
    query_->SetSQL(kDroitsSql);
    query_->ParamByName(QStringLiteral("profil")).SetAsInteger(profilId_);
    query_->ParamByName(QStringLiteral("module")).SetAsInteger(currentProgram().moduleNumber);
    query_->Open();
    droits_.clear();
    for (query_->First(); !query_->Eof(); query_->Next())
        droits_.push_back({rightTrimmed(query_->Fields(0).AsString()), query_->Fields(1).AsInteger()});
    query_->Close();
}

TFormMode TUser::GetNiveauAcces(const QString& actionName) const {
    // The query sorts granted lines (PARTIE 0) ahead of always-available ones, so a name present
    // in both takes its granted level. Any level but 0 or 1 gives fmNone at once, without looking
    // at later entries.
    for (const Droit& d : droits_) {
        if (d.name.compare(actionName, Qt::CaseInsensitive) != 0) continue;
        if (d.niveau == 0) return fmReadOnly;
        if (d.niveau == 1) return fmReadWrite;
        return fmNone;
    }
    return fmNone;
}

void InstallerUtilisateurCourant(std::unique_ptr<TUser> user) {
    // The move destroys the previous user, so the public pointer is renewed right after it; a copy
    // of the old pointer kept elsewhere is no longer valid.
    g_currentUser = std::move(user);
    UtilisateurCourant = g_currentUser.get();
}

void LibererUtilisateurCourant() {
    // Cleared first, so that nothing running during the destruction finds a pointer to a dying
    // user.
    UtilisateurCourant = nullptr;
    g_currentUser.reset();
}

}  // namespace qor
