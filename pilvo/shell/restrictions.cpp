#include "pilvo/shell/restrictions.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "platform/db/query.h"

namespace qor::pilvo {

namespace {

const QString kConditions = QStringLiteral(
    "WHERE AC.PROFIL_ID = :restriction_profil AND AC.ETABLISSEMENT_ID = :restriction_etablissement "
    "AND AC.UTILISATEUR_ID = :restriction_utilisateur) ");

QString colonneSure(const QString& colonne) {
    static const QRegularExpression nom(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QString c = colonne.trimmed();
    if (!nom.match(c).hasMatch())
        throw std::invalid_argument("restriction on a column that is not a column name: " + c.toStdString());
    return c;
}

void ajouter(QString& texte, bool avecAnd, const QString& debutAnd, const QString& condition) {
    if (avecAnd) texte = debutAnd;
    texte += condition;
}

}  // namespace

TRestrictions TRestrictions::Charger(db::Connection& c, int utilisateurId, const QString& etablissementId) {
    TRestrictions r;
    r.utilisateurId_ = utilisateurId;
    r.etablissementId_ = etablissementId;
    db::Query q(&c, QStringLiteral(
                        "SELECT ACC.RESTRICTION_SERVICE_ID, ACC.RESTRICTION_ACTIVITE_ID, ACC.RESTRICTION_DOMAINE_ID, "
                        "PF.PROFIL_ID, UPPER(PF.SPECIAL) AS SPECIAL FROM ACCEDE ACC "
                        "JOIN PROFILS PF ON PF.PROFIL_ID = ACC.PROFIL_ID "
                        "WHERE ACC.UTILISATEUR_ID = :utilisateur AND ACC.ETABLISSEMENT_ID = :etablissement"));
    q.ParamByName(QStringLiteral("utilisateur")).SetAsInteger(utilisateurId);
    q.ParamByName(QStringLiteral("etablissement")).SetAsString(etablissementId);
    q.Open();
    if (q.IsEmpty()) return r;
    auto id = [&](const char* champ) {
        const auto& f = q.FieldByName(QString::fromLatin1(champ));
        return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
    };
    r.service_ = id("RESTRICTION_SERVICE_ID");
    r.domaine_ = id("RESTRICTION_DOMAINE_ID");
    r.activite_ = id("RESTRICTION_ACTIVITE_ID");
    r.profilId_ = static_cast<int>(q.FieldByName(QStringLiteral("PROFIL_ID")).AsInteger());
    r.special_ = q.FieldByName(QStringLiteral("SPECIAL")).AsString().trimmed() == QLatin1String("O");
    return r;
}

void TRestrictions::RestrictionServiceSQL(const QString& colonne, bool avecAnd, QString& texte) const {
    ajouter(texte, avecAnd, QStringLiteral(" AND "),
            colonneSure(colonne) + QStringLiteral(" IN (SELECT PS.SERVICE_ID FROM PROFILS_POUR_SERVICES PS "
                                                  "JOIN ACCEDE AC ON PS.RESTRICTION_SERVICE_ID = AC.RESTRICTION_SERVICE_ID ") +
                kConditions);
}

void TRestrictions::RestrictionDomaineSQL(const QString& colonne, bool avecAnd, QString& texte) const {
    ajouter(texte, avecAnd, QStringLiteral(" AND "),
            colonneSure(colonne) + QStringLiteral(" IN (SELECT PDO.DOMAINE_ID FROM PROFILS_POUR_DOMAINES PDO "
                                                  "JOIN ACCEDE AC ON PDO.RESTRICTION_DOMAINE_ID = AC.RESTRICTION_DOMAINE_ID ") +
                kConditions);
}

void TRestrictions::RestrictionActiviteSQL(const QString& colonne, bool avecAnd, QString& texte) const {
    ajouter(texte, avecAnd, QStringLiteral(" AND "),
            QStringLiteral(" ( ( ") + colonneSure(colonne) +
                QStringLiteral(" IN (SELECT PA.ACTIVITE_ID FROM PROFILS_POUR_ACTIVITES PA "
                               "JOIN ACCEDE AC ON PA.RESTRICTION_ACTIVITE_ID = AC.RESTRICTION_ACTIVITE_ID ") +
                kConditions + QStringLiteral(" OR ( A.UTILISATION = 'A') ) )"));
}

void TRestrictions::RestrictionChapitreSQL(const QString& colonne, bool avecAnd, QString& texte) const {
    ajouter(texte, avecAnd, QStringLiteral("AND "),
            colonneSure(colonne) +
                QStringLiteral(" IN (SELECT PC.CHAPITRE_REFERENCE_ID FROM PROFILS_POUR_CHAPITRES PC "
                               "JOIN ACCEDE AC ON PC.RESTRICTION_CHAPITRE_ID = AC.RESTRICTION_CHAPITRE_ID ") +
                kConditions);
}

void TRestrictions::Lier(db::Query& q) const {
    q.ParamByName(QStringLiteral("restriction_profil")).SetAsInteger(profilId_);
    q.ParamByName(QStringLiteral("restriction_etablissement")).SetAsString(etablissementId_);
    q.ParamByName(QStringLiteral("restriction_utilisateur")).SetAsInteger(utilisateurId_);
}

QString ListeIdentifiants(const std::vector<long long>& ids) {
    QStringList parts;
    for (long long id : ids) parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

}  // namespace qor::pilvo
