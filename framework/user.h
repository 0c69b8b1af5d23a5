#pragma once
// The person logged in: his identifier, the name he typed, the profile he holds in the current
// establishment (and whether it is special), and the access level that profile grants to each menu
// action of the running program. The password typed at login is never kept here.
#include <QString>
#include <memory>
#include <vector>

#include "framework/form_modes.h"

namespace qor::db {
class Query;
}

namespace qor {

class TUser {
  public:
    struct Droit {
        QString name;  // the action's name, trailing blanks removed
        int niveau;    // NIVEAU_ACCES: 0 read only, 1 read and write
    };

    // Binds the user's own query to the main connection; no profile and no right until ChargerDroits.
    TUser(int utilisateurId, QString nomLogin);
    ~TUser();
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;

    int UtilisateurId() const { return utilisateurId_; }
    // The user's profile in the current establishment; -1 before the first load and when he has none.
    int ProfilId() const { return profilId_; }
    // The name as typed at login (blanks and case as typed).
    const QString& NomLogin() const { return nomLogin_; }
    bool Special() const { return special_; }
    const std::vector<Droit>& Droits() const { return droits_; }

    // Reloads profile, special flag and rights for the current establishment (the program-wide one),
    // or for the given establishment. Any failure leaves no profile and no right (every action at
    // fmNone) and shows nothing.
    void ChargerDroits();
    void ChargerDroits(const QString& etablissementId);

    // The access level of a menu action (letter case ignored): fmReadOnly for level 0, fmReadWrite for
    // level 1, fmNone otherwise or when the action is not among the rights. The first entry wins.
    TFormMode GetNiveauAcces(const QString& actionName) const;

  private:
    std::unique_ptr<db::Query> query_;
    int utilisateurId_;
    QString nomLogin_;
    int profilId_ = -1;
    bool special_ = false;
    std::vector<Droit> droits_;

    void load(const QString& etablissementId);
};

// The program-wide current user: installed by the login (published in UtilisateurCourant, owned
// here) and released at program end.
void InstallerUtilisateurCourant(std::unique_ptr<TUser> user);
void LibererUtilisateurCourant();

}  // namespace qor
