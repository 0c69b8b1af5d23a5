#pragma once
// What the budget screens may show a user in the current establishment: his profile there, his
// SPECIAL flag and his restrictions to some services, domains, activities and chapters. The screens
// add a restriction's condition to their queries; the condition names its values as parameters
// (`:restriction_profil`, `:restriction_etablissement`, `:restriction_utilisateur`) that `Lier` binds,
// so no text of the user or the base is ever pasted into a statement.
#include <QString>
#include <vector>

namespace qor::db {
class Connection;
class Query;
}  // namespace qor::db

namespace qor::pilvo {

class TRestrictions {
  public:
    // Nobody's restrictions: no profile, restricted everywhere (no row is let through).
    TRestrictions() = default;
    // Reads the user's ACCEDE row for the establishment: no row gives profile -1 and every
    // restriction id -1; a null restriction id reads 0 (no restriction). Errors go to the caller.
    static TRestrictions Charger(db::Connection& c, int utilisateurId, const QString& etablissementId);

    int ProfilId() const { return profilId_; }
    int UtilisateurId() const { return utilisateurId_; }
    const QString& EtablissementId() const { return etablissementId_; }
    bool Special() const { return special_; }
    int RestrictionServiceId() const { return service_; }
    int RestrictionDomaineId() const { return domaine_; }
    int RestrictionActiviteId() const { return activite_; }
    // Chapter restrictions are read by no screen of this program yet: always false.
    bool RestrictionChapitre() const { return chapitre_; }

    // Restricted when the id is not 0 (so "no access row", -1, restricts too).
    bool HasRestrictionService() const { return service_ != 0; }
    bool HasRestrictionDomaine() const { return domaine_ != 0; }
    bool HasRestrictionActivite() const { return activite_ != 0; }

    // Conditions keeping only the rows the user may see. With `avecAnd` the text is first replaced by
    // " AND " ("AND " for the chapter); without it the condition follows the caller's text. The column
    // is a column name of the calling query (letters, digits, "_" and "."); anything else raises
    // std::invalid_argument. The activity condition lets activities of use 'A' through and needs the
    // calling query to name its activity table A.
    void RestrictionServiceSQL(const QString& colonne, bool avecAnd, QString& texte) const;
    void RestrictionDomaineSQL(const QString& colonne, bool avecAnd, QString& texte) const;
    void RestrictionActiviteSQL(const QString& colonne, bool avecAnd, QString& texte) const;
    void RestrictionChapitreSQL(const QString& colonne, bool avecAnd, QString& texte) const;

    // Binds the parameters of the conditions above on a query whose text holds them.
    void Lier(db::Query& q) const;

  private:
    int profilId_ = -1;
    int utilisateurId_ = -1;
    QString etablissementId_;
    bool special_ = false;
    int service_ = -1, domaine_ = -1, activite_ = -1;
    bool chapitre_ = false;
};

// A list of identifiers for an "IN (...)" written from integers only.
QString ListeIdentifiants(const std::vector<long long>& ids);

}  // namespace qor::pilvo
