#include "pilvo/suppliers/procurement_forecast/forecast_validation.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::procurement_forecast {

using db::Value;

namespace {

const QString kImpossible = QStringLiteral("Impossible de valider la version de l'EPA.");

}  // namespace

TdmValidationEpcp::TdmValidationEpcp(TdmMain& dm, const SessionContext& session)
    : qrVersions(NewQuery()), qrVersionsHistorisees(NewQuery()), qrGrilleVisu(NewQuery()), main_(dm),
      session_(session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
    qrVersions.SetSQL(QStringLiteral("SELECT VERSION_EPCP_ID, ETAT, NUMERO, DATE_VALIDATION FROM VERSIONS_EPCP "
                                     "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY VERSION_EPCP_ID DESC"));
    qrVersionsHistorisees.SetSQL(QStringLiteral(
        "SELECT VERSION_EPCP_ID, NUMERO, DATE_VALIDATION FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
        "AND ETAT = :ETAT ORDER BY VERSION_EPCP_ID DESC"));
}

TdmValidationEpcp::~TdmValidationEpcp() { DataModuleDestroy(); }

QString TdmValidationEpcp::EtatTexte(const QString& etat) {
    if (etat == QLatin1String("P")) return QStringLiteral("Préparation ");
    if (etat == QLatin1String("V")) return QStringLiteral("Validée");
    if (etat == QLatin1String("A")) return QStringLiteral("Archivée");
    return QString();
}

QString TdmValidationEpcp::NumeroTexte(int numero) { return numero == 0 ? QStringLiteral(" ") : QString::number(numero); }

std::vector<TVersionEpcp> TdmValidationEpcp::ConstruireArbre() {
    std::vector<TVersionEpcp> v;
    try {
        main_.LectureCoherente([&] {
            auto q = db::OpenStatement(c(),
                                       QStringLiteral("SELECT VERSION_EPCP_ID, NUMERO, DATE_VALIDATION, ETAT "
                                                      "FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                                                      "ORDER BY NUMERO DESC, VERSION_EPCP_ID DESC"),
                                       {{QStringLiteral("ETABLISSEMENT_ID"), Value(session_.etablissementId)}});
            for (q->First(); !q->Eof(); q->Next())
                v.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsInteger(), q->Fields(2).AsDate(),
                             q->Fields(3).AsString().trimmed().toUpper()});
        });
    } catch (const std::exception& e) {
        main_.Log('I',
                  QStringLiteral("PILVO : Erreur lors de la création de l'arbre des versions epcp : ") +
                      QString::fromUtf8(e.what()),
                  QStringLiteral("TdmValidationEPCP.ConstruireArbre"));
        throw;
    }
    return v;
}

void TdmValidationEpcp::DefinirVersions() {
    try {
        main_.RafraichirInstantane();
        qrVersions.Close();
        db::Bind(qrVersions, {{QStringLiteral("ETABLISSEMENT_ID"), Value(session_.etablissementId)}});
        qrVersions.SetDisplayHandler(QStringLiteral("ETAT"), [](const db::Field& f) { return EtatTexte(f.AsString()); });
        qrVersions.SetDisplayHandler(QStringLiteral("NUMERO"), [](const db::Field& f) { return NumeroTexte(f.AsInteger()); });
        qrVersions.Open();
    } catch (const std::exception& e) {
        main_.Log('I', QStringLiteral("PILVO : Erreur lors de la récupération des versions EPCP : ") + QString::fromUtf8(e.what()),
                  QStringLiteral("TdmValidationEPCP.DefinirVersions"));
        throw;
    }
}

void TdmValidationEpcp::DefinirVersionsHistorisees() {
    try {
        main_.RafraichirInstantane();
        qrVersionsHistorisees.Close();
        db::Bind(qrVersionsHistorisees, {{QStringLiteral("ETABLISSEMENT_ID"), Value(session_.etablissementId)},
                                         {QStringLiteral("ETAT"), Value(QStringLiteral("A"))}});
        qrVersionsHistorisees.Open();
    } catch (const std::exception& e) {
        main_.Log('I', QStringLiteral("PILVO : Erreur lors de la récupération des versions EPCP : ") + QString::fromUtf8(e.what()),
                  QStringLiteral("TdmValidationEPCP.DefinirVersionsHistorisees"));
        throw;
    }
}

void TdmValidationEpcp::DefinirRequeteGrilleVisu(std::int64_t version, const QString& mode) {
    QString sql = QStringLiteral(
        "SELECT R.CATEGORIE, CONCAT(TRIM(R.CODE), ' - ', R.LIBELLE) AS RUBRIQUE, R.LIBELLE, P.LIBELLE_ABREGE, "
        "NV.SEUIL_EPCP FROM NOMENCLATURES_VERSIONS NV "
        "JOIN VERSIONS_EPCP VE ON VE.VERSION_EPCP_ID = NV.VERSION_EPCP_ID "
        "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = NV.NOMENCLATURE_MARCHE_ID "
        "JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
        "JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID "
        "WHERE NV.VERSION_EPCP_ID = :VERSION_EPCP_ID");
    if (mode != QLatin1String("T")) sql += QStringLiteral(" AND NV.SEUIL_EPCP <> 0");
    sql += QStringLiteral(" ORDER BY R.CATEGORIE, R.CODE, NM.PROCEDURE_ACHAT_ID");
    try {
        main_.RafraichirInstantane();
        qrGrilleVisu.Close();
        qrGrilleVisu.SetSQL(sql);
        db::Bind(qrGrilleVisu, {{QStringLiteral("VERSION_EPCP_ID"), Value(static_cast<long long>(version))}});
        qrGrilleVisu.SetDisplayHandler(QStringLiteral("CATEGORIE"),
                                       [](const db::Field& f) { return LibelleCategorie(f.AsString()); });
        qrGrilleVisu.Open();
    } catch (const std::exception& e) {
        main_.Log('I',
                  QStringLiteral("PILVO : Erreur lors de la récupération des données détail d'une version EPA: ") +
                      QString::fromUtf8(e.what()),
                  QStringLiteral("TdmValidationEPCP.DefinirRequeteGrilleVisu"));
        throw;
    }
}

TRequeteLignes TdmValidationEpcp::DefinirRequeteEdition(const QString& type) const {
    TRequeteLignes r;
    r.sql = QStringLiteral(
        "SELECT NM.NOMENCLATURE_MARCHE_ID AS COLUMN1, R.CATEGORIE AS COLUMN2, CONCAT(TRIM(R.CODE), ' - ', R.LIBELLE) "
        "AS COLUMN3, P.LIBELLE_ABREGE AS COLUMN4, NV.SEUIL_EPCP AS COLUMN5, 0 AS COLUMN6, 0 AS COLUMN7, "
        "0 AS COLUMN8, 0 AS COLUMN9, 0 AS COLUMN10, NM.PROCEDURE_ACHAT_ID AS COLUMN11 FROM NOMENCLATURES_VERSIONS NV "
        "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = NV.NOMENCLATURE_MARCHE_ID "
        "JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
        "JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID "
        "WHERE NV.VERSION_EPCP_ID = :VERSION_EPCP");
    if (type != QLatin1String("T")) r.sql += QStringLiteral(" AND NV.SEUIL_EPCP <> 0");
    return r;
}

ResultatValidation TdmValidationEpcp::ValiderVersion(std::int64_t version, const std::function<QDate()>& maintenant) {
    const QString tag = QStringLiteral("TdmValidationEpcp.ValidationVersionPreparation");
    try {
        TransactionGuard t(main_);
        const Value e(session_.etablissementId);
        // Every version of the establishment is locked, so a second validation waits here and then
        // reads what the first committed.
        auto versions = db::OpenStatement(c(),
                                          QStringLiteral("SELECT VERSION_EPCP_ID, ETAT, NUMERO FROM VERSIONS_EPCP "
                                                         "WHERE ETABLISSEMENT_ID = :E ORDER BY VERSION_EPCP_ID FOR UPDATE"),
                                          {{QStringLiteral("E"), e}});
        QString etat;
        std::int64_t courante = -1;
        int numeroMax = 0;
        for (versions->First(); !versions->Eof(); versions->Next()) {
            const std::int64_t id = versions->Fields(0).AsLargeInt();
            const QString et = versions->Fields(1).AsString().trimmed().toUpper();
            if (id == version) etat = et;
            if (et == QLatin1String("V")) courante = id;
            numeroMax = std::max(numeroMax, versions->Fields(2).AsInteger());
        }
        if (etat != QLatin1String("P"))
            return {IssueValidation::Refusee, 0,
                    QStringLiteral("La version à valider n'est plus en préparation : rafraîchissez l'affichage.")};
        const int numero = numeroMax + 1;
        try {
            if (courante >= 0)
                db::Run(c(), QStringLiteral("UPDATE VERSIONS_EPCP SET ETAT = 'A' WHERE VERSION_EPCP_ID = :V"),
                        {{QStringLiteral("V"), Value(static_cast<long long>(courante))}});
            db::Run(c(),
                    QStringLiteral("UPDATE VERSIONS_EPCP SET ETAT = 'V', NUMERO = :N, DATE_VALIDATION = :D "
                                   "WHERE VERSION_EPCP_ID = :V AND ETAT = 'P'"),
                    {{QStringLiteral("N"), Value(numero)},
                     {QStringLiteral("D"), Value(maintenant())},
                     {QStringLiteral("V"), Value(static_cast<long long>(version))}});
        } catch (const db::DbError& err) {
            main_.Log('I', QStringLiteral("PILVO : Erreur lors de la mise à jour des versions lors de la validation :") +
                               QString::fromUtf8(err.what()), tag);
            throw;
        }
        t.Commit();
        return {IssueValidation::Validee, numero, QString()};
    } catch (const db::DbLockTimeout&) {
        return {IssueValidation::Echouee, 0, kImpossible, true};
    } catch (const std::exception&) {
        return {IssueValidation::Echouee, 0, kImpossible};
    }
}

}  // namespace qor::pilvo::procurement_forecast
