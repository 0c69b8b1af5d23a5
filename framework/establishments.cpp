#include "framework/establishments.h"
#include "framework/program_description.h"

#include "framework/globals.h"
#include "framework/items.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "framework/program_log.h"
#include "platform/db/statement.h"
#include "framework/user.h"

namespace qor {

namespace {

const QString kEtablissementSql = QStringLiteral(
    "SELECT E.ETABLISSEMENT_ID, E.ETAB_ID, E.AGENCE_ID, E.ACADEMIE_ID, E.MINISTERE_ID, E.COLLECTIVITE_ID, "
    "E.PATRONYME, E.PATRONYME_ABREGE, E.GESTIONNAIRE, E.CHEF_ETABLISSEMENT, E.COMPTABLE, "
    "E.LIBELLE_COMPTABLE, "
    "E.DOMICILIATION, E.RIB, E.ADRESSE1, E.ADRESSE2, E.CODE_POSTAL, E.VILLE, E.TELEPHONE, E.TELECOPIE, "
    "E.EMAIL, "
    "E.NB_FACTURES, E.COMPTA_GENE, E.COMPTA_BUD, E.ENCAISSEMENTS, E.PAIEMENT_EX_ANT, E.COMPTE_DIVERSES_DEP, "
    "E.COMPTE_MENUES_DEP, E.COMPTE_SACD, E.LETTRE_ENCAISSEMENTS, E.COMPTE_DEPOT_ID, E.TYPE_STRUCTURE, "
    "E.ALERTE_PRELEV, E.CATEGORIE_REVENU, "
    "M.LIBELLE AS LIB_MINISTERE, M.LIBELLE_ABREGE AS ABREGE_MINISTERE, A.LIBELLE AS LIB_ACADEMIE, "
    "C.COLLECTIVITE, C.LIBELLE AS LIB_COLLECTIVITE, R.REGION_ID, R.LIBELLE AS LIB_REGION, "
    "D.DEPARTEMENT_ID, D.LIBELLE AS LIB_DEPARTEMENT "
    "FROM ETABLISSEMENTS E "
    "LEFT JOIN MINISTERE M ON M.MINISTERE_ID = E.MINISTERE_ID "
    "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID "
    "LEFT JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID "
    "LEFT JOIN REGIONS R ON R.REGION_ID = C.REGION_ID "
    "LEFT JOIN DEPARTEMENTS D ON D.DEPARTEMENT_ID = C.DEPARTEMENT_ID "
    "WHERE E.ETABLISSEMENT_ID = :id");

// The agency's labels and accountant, shown on the documents of every establishment it keeps.
const QString kAgenceSql = QStringLiteral(
    "SELECT A.LIBELLE AS LIB_ACADEMIE, M.LIBELLE AS LIB_MINISTERE, E.COMPTABLE, E.LIBELLE_COMPTABLE "
    "FROM ETABLISSEMENTS E "
    "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID "
    "LEFT JOIN MINISTERE M ON M.MINISTERE_ID = E.MINISTERE_ID "
    "WHERE E.ETABLISSEMENT_ID = :agence AND E.ETABLISSEMENT_ID = E.AGENCE_ID");

const QString kSacdSql = QStringLiteral(
    "SELECT ETABLISSEMENT_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID FROM SACD_SANS_PJ WHERE SACD_ID = :sacd");

const QString kAccessiblesSql = QStringLiteral(
    "SELECT DISTINCT E.ETABLISSEMENT_ID, "
    "CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID THEN 1 ELSE 2 END AS GROUPE "
    "FROM ACCEDE A JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID "
    "WHERE A.UTILISATEUR_ID = :utilisateur AND E.%1 = 'O' "
    "ORDER BY GROUPE, E.ETABLISSEMENT_ID");

QString text(db::Dataset& q, const char* name) {
    db::Field& f = q.FieldByName(QString::fromLatin1(name));
    return f.IsNull() ? QString() : f.AsString();
}
QString rightTrimmed(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}
QString trimmedText(db::Dataset& q, const char* name) {
    return rightTrimmed(text(q, name));
}
int integer(db::Dataset& q, const char* name, int ifNull) {
    db::Field& f = q.FieldByName(QString::fromLatin1(name));
    return f.IsNull() ? ifNull : f.AsInteger();
}
QChar flag(db::Dataset& q, const char* name) {
    const QString s = text(q, name);
    return s.isEmpty() ? QLatin1Char(' ') : s.at(0);
}

}  // namespace

// ---- TEtablissement ----

TEtablissement::TEtablissement(StatusPanel statusBar) : statusBar_(std::move(statusBar)) {}

void TEtablissement::Load(const QString& id) {
    const QString key = id.trimmed();
    if (key.isEmpty()) {
        ETABLISSEMENT_ID.clear();
        UpdateStatusBar();
        return;
    }
    {
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kEtablissementSql, {{QStringLiteral("id"), key}});
        if (q->IsEmpty()) {
            MessageDlgQOR(QStringLiteral("L'établissement \"") + key + QStringLiteral("\" est introuvable !"),
                          mtCustom, mbOKOnly, 0);
        } else {
            db::Dataset& r = *q;
            ETABLISSEMENT_ID = trimmedText(r, "ETABLISSEMENT_ID");
            ETAB_ID = integer(r, "ETAB_ID", 0);
            AGENCE_ID = trimmedText(r, "AGENCE_ID");
            ACADEMIE_ID = trimmedText(r, "ACADEMIE_ID");
            MINISTERE_ID = integer(r, "MINISTERE_ID", -1);
            COLLECTIVITE_ID = integer(r, "COLLECTIVITE_ID", -1);
            REGION_ID = integer(r, "REGION_ID", -1);
            DEPARTEMENT_ID = trimmedText(r, "DEPARTEMENT_ID");
            PATRONYME = text(r, "PATRONYME");
            PATRONYME_ABREGE = text(r, "PATRONYME_ABREGE");
            GESTIONNAIRE = text(r, "GESTIONNAIRE");
            CHEF_ETABLISSEMENT = text(r, "CHEF_ETABLISSEMENT");
            COMPTABLE = text(r, "COMPTABLE");
            LIBELLE_COMPTABLE = text(r, "LIBELLE_COMPTABLE");
            DOMICILIATION = text(r, "DOMICILIATION");
            RIB = text(r, "RIB");
            ADRESSE1 = text(r, "ADRESSE1");
            ADRESSE2 = text(r, "ADRESSE2");
            CODE_POSTAL = text(r, "CODE_POSTAL");
            VILLE = text(r, "VILLE");
            TELEPHONE = text(r, "TELEPHONE");
            TELECOPIE = text(r, "TELECOPIE");
            EMAIL = text(r, "EMAIL");
            NB_FACTURES = integer(r, "NB_FACTURES", 0);
            COMPTA_GENE = flag(r, "COMPTA_GENE");
            COMPTA_BUD = flag(r, "COMPTA_BUD");
            ENCAISSEMENTS = flag(r, "ENCAISSEMENTS");
            PAIEMENT_EX_ANT = flag(r, "PAIEMENT_EX_ANT");
            COMPTE_DIVERSES_DEP = integer(r, "COMPTE_DIVERSES_DEP", 0);
            COMPTE_MENUES_DEP = integer(r, "COMPTE_MENUES_DEP", 0);
            COMPTE_SACD = integer(r, "COMPTE_SACD", 0);
            LETTRE_ENCAISSEMENTS = trimmedText(r, "LETTRE_ENCAISSEMENTS");
            COMPTE_DEPOT_ID = integer(r, "COMPTE_DEPOT_ID", 0);
            TYPE_STRUCTURE = integer(r, "TYPE_STRUCTURE", 0);
            ALERTE_PRELEV = text(r, "ALERTE_PRELEV");
            CATEGORIE_REVENU = text(r, "CATEGORIE_REVENU") == QLatin1String("O");
            LIB_MINISTERE = text(r, "LIB_MINISTERE");
            ABREGE_MINISTERE = text(r, "ABREGE_MINISTERE");
            LIB_ACADEMIE = text(r, "LIB_ACADEMIE");
            COLLECTIVITE = text(r, "COLLECTIVITE");
            LIB_COLLECTIVITE = text(r, "LIB_COLLECTIVITE");
            LIB_REGION = text(r, "LIB_REGION");
            LIB_DEPARTEMENT = text(r, "LIB_DEPARTEMENT");
        }
    }

    LoadEtabSupport();
    NonSACD = TYPE_STRUCTURE != 3;
    EtablissementPrincipal.clear();
    CompteSACD = 0;
    CompteLiaisonSACD = 0;

    if (ETABLISSEMENT_ID != AGENCE_ID) {
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kAgenceSql, {{QStringLiteral("agence"), AGENCE_ID}});
        if (!q->IsEmpty()) {
            LIB_ACADEMIE = trimmedText(*q, "LIB_ACADEMIE");
            LIB_MINISTERE = trimmedText(*q, "LIB_MINISTERE");
            COMPTABLE = trimmedText(*q, "COMPTABLE");
            LIBELLE_COMPTABLE = trimmedText(*q, "LIBELLE_COMPTABLE");
        }
    }
    if (!NonSACD) {
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kSacdSql, {{QStringLiteral("sacd"), ETABLISSEMENT_ID}});
        if (!q->IsEmpty()) {
            EtablissementPrincipal = text(*q, "ETABLISSEMENT_ID").trimmed();
            CompteSACD = integer(*q, "COMPTE_CG_ID", 0);
            CompteLiaisonSACD = integer(*q, "COMPTE_LIAISON_ID", 0);
        }
    }
    UpdateStatusBar();
}

void TEtablissement::Reload() {
    if (ETABLISSEMENT_ID.isEmpty() || EtablissementCourant == nullptr) return;
    EtablissementCourant->Load(ETABLISSEMENT_ID);
}

void TEtablissement::UpdateStatusBar() {
    if (statusBar_) statusBar_(ETABLISSEMENT_ID);
}

void TEtablissement::LoadEtabSupport() {
    NomEtabSupport.clear();
    CPVilleEtabSupport.clear();
}

// ---- TEtablissements ----

TEtablissements::TEtablissements() = default;
TEtablissements::~TEtablissements() = default;

void TEtablissements::Initialize() {
    Initialize(UtilisateurCourant != nullptr ? UtilisateurCourant->UtilisateurId() : -1);
}

void TEtablissements::Initialize(int utilisateurId) {
    Clear();
    try {
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kAccessiblesSql.arg(establishmentFlagColumn()), {{QStringLiteral("utilisateur"), utilisateurId}});
        for (q->First(); !q->Eof(); q->Next()) {
            auto etab = std::make_unique<TEtablissement>();
            etab->Load(q->Fields(0).AsString().trimmed());
            items_.push_back(std::move(etab));
        }
    } catch (const std::exception& e) {
        ProgramLog('E', LogPrefix() + QStringLiteral("Erreur lors de la sélection des établissements"),
                   QString::fromUtf8(e.what()) + QStringLiteral(" TEtablissements.Initialize"));
        throw;
    }
}

void TEtablissements::Clear() {
    items_.clear();
}

TEtablissement& TEtablissements::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Indice de liste hors limites (%1)").arg(index));
    return *items_[static_cast<std::size_t>(index)];
}

TEtablissement& TEtablissements::GetAgence() const {
    return Items(0);
}

TEtablissement* TEtablissements::GetEtablissement(const QString& id) const {
    for (const auto& e : items_)
        if (e->ETABLISSEMENT_ID == id) return e.get();
    return nullptr;
}

std::unique_ptr<TObjComboID> TEtablissements::GetObjComboID(int index) const {
    return std::make_unique<TObjComboID>(Items(index).ETABLISSEMENT_ID);
}

QStringList TEtablissements::LignesCombo() const {
    QStringList lines;
    for (const auto& e : items_) lines << e->ETABLISSEMENT_ID + QStringLiteral(" - ") + e->PATRONYME;
    return lines;
}

}  // namespace qor
