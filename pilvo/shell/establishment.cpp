#include "pilvo/shell/establishment.h"

#include "pilvo/shell/pilvo_program.h"
#include "platform/db/query.h"

namespace qor::pilvo {

namespace {

const QString kChargement = QStringLiteral(
    "SELECT E.ETAB_ID AS E_ETAB_ID, E.ETABLISSEMENT_ID AS E_ETABLISSEMENT_ID, S.SRH_ID AS S_SRH_ID, "
    "E.PATRONYME AS E_PATRONYME, E.GESTIONNAIRE AS E_GESTIONNAIRE, E.CHEF_ETABLISSEMENT AS E_CHEF_ETABLISSEMENT, "
    "E.COMPTABLE AS E_COMPTABLE, E.LIBELLE_COMPTABLE AS E_LIBELLE_COMPTABLE, E.DOMICILIATION AS E_DOMICILIATION, "
    "E.RIB AS E_RIB, E.STAT_JURIDIQUE AS E_STAT_JURIDIQUE, E.ADRESSE1 AS E_ADRESSE1, E.ADRESSE2 AS E_ADRESSE2, "
    "E.CODE_POSTAL AS E_CODE_POSTAL, E.VILLE AS E_VILLE, E.TELEPHONE AS E_TELEPHONE, E.TELECOPIE AS E_TELECOPIE, "
    "E.EMAIL AS E_EMAIL, E.NB_FACTURES AS E_NB_FACTURES, E.COMPTA_GENE AS E_COMPTA_GENE, "
    "E.COMPTA_BUD AS E_COMPTA_BUD, E.MINISTERE_ID AS E_MINISTERE_ID, M.LIBELLE AS M_LIBELLE, "
    "M.LIBELLE_ABREGE AS M_LIBELLE_ABREGE, E.ACADEMIE_ID AS E_ACADEMIE_ID, A.LIBELLE AS A_LIBELLE, "
    "E.COLLECTIVITE_ID AS E_COLLECTIVITE_ID, C.COLLECTIVITE AS C_COLLECTIVITE, C.LIBELLE AS C_LIBELLE, "
    "R.REGION_ID AS R_REGION_ID, R.LIBELLE AS R_LIBELLE, D.DEPARTEMENT_ID AS D_DEPARTEMENT_ID, "
    "D.LIBELLE AS D_LIBELLE, E.PAIEMENT_EX_ANT AS E_PAIEMENT_EX_ANT, E.EPCP AS E_EPCP, E.SIRET AS E_SIRET, "
    "E.IBAN AS E_IBAN, E.BIC AS E_BIC, E.TYPE_STRUCTURE AS E_TYPE_STRUCTURE, BA.BUDGET_PRINCIPAL AS SUPPORT, "
    "BA.PATRONYME_PRINCIPAL AS BUDGETPRINCIPAL, BA.ACTIVITE_CODE AS B_ACTIVITE_CODE "
    "FROM ETABLISSEMENTS E LEFT JOIN MINISTERE M ON M.MINISTERE_ID = E.MINISTERE_ID "
    "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID "
    "LEFT JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID "
    "LEFT JOIN REGIONS R ON R.REGION_ID = C.REGION_ID "
    "LEFT JOIN DEPARTEMENTS D ON D.DEPARTEMENT_ID = C.DEPARTEMENT_ID "
    "LEFT JOIN BUDGETS_ANNEXES BA ON BA.BUDGET_ANNEXE = E.ETABLISSEMENT_ID "
    "LEFT JOIN SRH S ON S.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID "
    "WHERE E.ETABLISSEMENT_ID = :id");

QString rtrim(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

QChar premier(const QString& s) { return s.isEmpty() ? QLatin1Char(' ') : s.at(0); }

}  // namespace

QString FormaterSiret(const QString& siret) {
    return (siret.mid(0, 3) + QLatin1Char(' ') + siret.mid(3, 3) + QLatin1Char(' ') + siret.mid(6, 3) +
            QLatin1Char(' ') + siret.mid(9, 5))
        .trimmed();
}

std::optional<TEtablissement> ChargerEtablissement(db::Connection& c, const QString& id) {
    db::Query q(&c, kChargement);
    q.ParamByName(QStringLiteral("id")).SetAsString(id);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    auto s = [&](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString(); };
    auto i = [&](const char* f, int nul) {
        const auto& x = q.FieldByName(QString::fromLatin1(f));
        return x.IsNull() ? nul : static_cast<int>(x.AsInteger());
    };
    TEtablissement e;
    e.etabId = i("E_ETAB_ID", 0);
    e.etablissementId = rtrim(s("E_ETABLISSEMENT_ID"));
    e.srhId = i("S_SRH_ID", -1);
    e.patronyme = s("E_PATRONYME");
    e.gestionnaire = s("E_GESTIONNAIRE");
    e.chefEtablissement = s("E_CHEF_ETABLISSEMENT");
    e.comptable = s("E_COMPTABLE");
    e.libelleComptable = s("E_LIBELLE_COMPTABLE");
    e.domiciliation = s("E_DOMICILIATION");
    e.rib = rtrim(s("E_RIB"));
    e.statJuridique = i("E_STAT_JURIDIQUE", 0);
    e.adresse1 = s("E_ADRESSE1");
    e.adresse2 = s("E_ADRESSE2");
    e.codePostal = s("E_CODE_POSTAL");
    e.ville = s("E_VILLE");
    e.telephone = s("E_TELEPHONE");
    e.telecopie = s("E_TELECOPIE");
    e.email = s("E_EMAIL");
    e.nbFactures = i("E_NB_FACTURES", 0);
    e.comptaGene = premier(s("E_COMPTA_GENE"));
    e.comptaBud = premier(s("E_COMPTA_BUD"));
    e.ministereId = i("E_MINISTERE_ID", -1);
    e.ministereLibelle = s("M_LIBELLE");
    e.ministereLibelleAbrege = s("M_LIBELLE_ABREGE");
    e.academieId = rtrim(s("E_ACADEMIE_ID"));
    e.academieLibelle = s("A_LIBELLE");
    e.collectiviteId = i("E_COLLECTIVITE_ID", -1);
    e.collectivite = s("C_COLLECTIVITE");
    e.collectiviteLibelle = s("C_LIBELLE");
    e.regionId = i("R_REGION_ID", -1);
    e.regionLibelle = s("R_LIBELLE");
    e.departementId = rtrim(s("D_DEPARTEMENT_ID"));
    e.departementLibelle = s("D_LIBELLE");
    e.paiementExAnt = s("E_PAIEMENT_EX_ANT");
    e.epcp = rtrim(s("E_EPCP")) == QLatin1String("O");
    e.siret = FormaterSiret(s("E_SIRET"));
    e.iban = s("E_IBAN");
    e.bic = s("E_BIC");
    e.typeStructure = i("E_TYPE_STRUCTURE", 0);
    e.budgetPrincipal = s("BUDGETPRINCIPAL");
    e.support = rtrim(s("SUPPORT"));
    e.activiteCodeAnnexe = rtrim(s("B_ACTIVITE_CODE"));
    q.Close();
    if (!e.support.isEmpty()) {
        db::Query sup(&c, QStringLiteral("SELECT PATRONYME, CODE_POSTAL, VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :id"));
        sup.ParamByName(QStringLiteral("id")).SetAsString(e.support);
        sup.Open();
        if (!sup.IsEmpty()) {
            e.supportPatronyme = sup.Fields(0).AsString();
            e.supportLieu = sup.Fields(1).AsString() + QLatin1Char(' ') + sup.Fields(2).AsString();
        }
    }
    {
        db::Query v(&c, QStringLiteral("SELECT MAX(VERSION_EPCP_ID) FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :id"));
        v.ParamByName(QStringLiteral("id")).SetAsString(id);
        v.Open();
        e.versionEpcpId = v.Fields(0).IsNull() ? -1 : static_cast<int>(v.Fields(0).AsInteger());
    }
    {
        db::Query b(&c, QStringLiteral("SELECT OB.PROVISOIRE_EXECUTOIRE FROM OPERATIONS_BI OB "
                                       "JOIN OPERATIONS O ON O.OPERATION_ID = OB.OPERATION_ID "
                                       "WHERE O.ETABLISSEMENT_ID = :id ORDER BY OB.OPERATION_ID LIMIT 1"));
        b.ParamByName(QStringLiteral("id")).SetAsString(id);
        b.Open();
        e.budgetProvisoire = !b.IsEmpty() && b.Fields(0).AsString() == QLatin1String("P");
    }
    return e;
}

}  // namespace qor::pilvo
