#pragma once
// The budget program's current establishment (identity, bank data, flags, budget-annex links), the
// establishments a user may choose, and the per-establishment count of budget-program sessions on a
// previous year's base. A change of establishment lowers the count of the one left only once the
// change really happens: a cancelled choice or a child window that refuses to close leaves it.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qor::db {
class Connection;
}

namespace qor::pilvo {

struct TEtablissement {
    int etabId = 0;
    int versionEpcpId = -1;          // latest procurement-forecast version, -1 none
    QString etablissementId;         // the key every query uses; empty: none loaded
    int srhId = -1;                  // catering service, -1 none
    QString patronyme, gestionnaire, chefEtablissement, comptable, libelleComptable, domiciliation, rib;
    int statJuridique = 0;
    QString adresse1, adresse2, codePostal, ville, telephone, telecopie, email;
    int nbFactures = 0;
    QChar comptaGene = QLatin1Char(' '), comptaBud = QLatin1Char(' ');
    int ministereId = -1;
    QString ministereLibelle, ministereLibelleAbrege;
    QString academieId, academieLibelle;
    int collectiviteId = -1;
    QString collectivite, collectiviteLibelle;
    int regionId = -1;
    QString regionLibelle, departementId, departementLibelle;
    QString paiementExAnt;
    bool epcp = false;
    QString siret;                   // in groups: "123 456 789 00012"
    QString iban, bic;
    int typeStructure = 0;
    bool budgetProvisoire = false;   // the initial budget's PROVISOIRE_EXECUTOIRE is "P"
    QString budgetPrincipal, support, supportPatronyme, supportLieu, activiteCodeAnnexe;

    bool Charge() const { return !etablissementId.isEmpty(); }
};

// The SIRET in groups of 3, 3, 3 and 5 characters joined by single blanks, trimmed.
QString FormaterSiret(const QString& siret);

// Loads the establishment; nullopt when no row has that id. Errors go to the caller.
std::optional<TEtablissement> ChargerEtablissement(db::Connection& c, const QString& id);

struct EtablissementPropose {
    QString id;
    QString patronyme;
};
// The establishments kept in budget accounting where one of the user's profiles grants a line of
// the budget program, by identifier.
std::vector<EtablissementPropose> EtablissementsProposes(db::Connection& c, int utilisateurId);
// True when the financial-statement program is in use on the establishment, on the establishment
// it is attached to as a budget annex without documents, or on another annex of that one.
bool IsSACDSansPJ(db::Connection& c, const QString& etablissementId);
// The establishment's count of budget-program sessions, up by one (sens > 0) or down by one while above
// 0; a single statement outside any transaction. True when a row changed.
bool MajCompteurUtilisateurs(db::Connection& c, const QString& etablissementId, int sens);
int CompteurUtilisateurs(db::Connection& c, const QString& etablissementId);

// One workstation's current establishment and its place in the counts.
class SessionEtablissement {
  public:
    SessionEtablissement(db::Connection& c, bool exerciceCourant) : c_(c), exerciceCourant_(exerciceCourant) {}

    const QString& Courant() const { return courant_; }

    enum class Acceptation { Acceptee, FinancierEnCours };
    // The choice dialog's OK for an establishment: on a previous year's base, refused while the
    // financial statement is in use there, else counted as one more session.
    Acceptation Accepter(const QString& id);

    // The change of establishment: the child windows are asked to close (false: nothing changes),
    // the user chooses (nullopt: cancelled, nothing changes); then the establishment left is counted
    // down and the new one becomes current. True when it changed.
    bool Changer(const std::function<bool()>& fermerFenetres,
                 const std::function<std::optional<QString>(SessionEtablissement&)>& choisir);

    // End of the session: the current establishment is counted down.
    void Quitter();

  private:
    db::Connection& c_;
    bool exerciceCourant_;
    QString courant_;
};

}  // namespace qor::pilvo
