#include "ledrin/cash_office_rights/documents/document_requests.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::cash_office_rights {

QString LibelleDocument(int document) {
    switch (document) {
    case 10:
    case 11:
    case 12: return QStringLiteral("Arrêté de création");
    case 21: return QStringLiteral("Ouverture d'un compte Trésor");
    case 30: return QStringLiteral("Nomination du régisseur ");
    case 40: return QStringLiteral("Accréditation du régisseur ");
    case 50: return QStringLiteral("Arrêté de cautionnement ");
    case 70: return QStringLiteral("Remise de service de mutation ");
    case 71: return QStringLiteral("Remise de service de fin de régie ");
    case 80: return QStringLiteral("Certificat libératoire ");
    default: return {};
    }
}

TdmDocumentsVavuv::TdmDocumentsVavuv(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

std::vector<DemandeDocument> TdmDocumentsVavuv::Demandes(std::int64_t habilitationId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    std::vector<DemandeDocument> out;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DOCUMENT_VAVUV_ID, ETAT_ID FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = :h ORDER BY DOCUMENT_VAVUV_ID"),
        {{QStringLiteral("h"), static_cast<long long>(habilitationId)}});
    for (q->First(); !q->Eof(); q->Next()) {
        const int d = static_cast<int>(q->Fields(0).AsInteger());
        out.push_back({d, LibelleDocument(d), q->Fields(1).AsString().trimmed()});
    }
    return out;
}

int TdmDocumentsVavuv::MarquerImprimes(std::int64_t habilitationId, const std::vector<int>& documents) {
    if (documents.empty()) return 0;
    TransactionGuard trans(dm_);
    db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(habilitationId)}};
    std::vector<std::int64_t> liste(documents.begin(), documents.end());
    const QString dans = db::InCondition(QStringLiteral("DOCUMENT_VAVUV_ID"), QStringLiteral("d"), liste, v);
    const std::int64_t n = db::Run(dm_.MyConnection(), QStringLiteral(
        "UPDATE EDITION_DOC_VAVUV SET ETAT_ID = 'E' WHERE HABILITATION_VAVUV_ID = :h AND ETAT_ID IN ('A', 'E') AND ") + dans, v);
    trans.Commit();
    return static_cast<int>(n);
}

bool TdmDocumentsVavuv::ToutImprime(std::int64_t habilitationId) {
    const auto demandes = Demandes(habilitationId);
    if (demandes.empty()) return false;
    for (const auto& d : demandes)
        if (d.etat != QLatin1String("E")) return false;
    return true;
}

}  // namespace qor::ledrin::cash_office_rights
