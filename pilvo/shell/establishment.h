#pragma once
// The budget program's current establishment as its documents read it (identity, bank data, flags,
// budget-annex links). The choice itself, with its counts of sessions on a previous year's base, is the
// framework's, driven by Pilvo's description.
#include <QString>
#include <optional>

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

}  // namespace qor::pilvo
