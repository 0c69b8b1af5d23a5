#include "framework/deposit_accounts.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/data_module.h"
#include "framework/program_log.h"
#include "platform/db/statement.h"

namespace qor {

namespace {

QString textOf(db::Dataset& q, const QString& name) {
    db::Field* f = q.FindField(name);
    return f == nullptr || f->IsNull() ? QString() : f->AsString();
}
QChar firstChar(const QString& s) {
    return s.isEmpty() ? QChar() : s.at(0);
}

}  // namespace

void TCompteDepot::Load(db::Dataset& row) {
    FID = textOf(row, QStringLiteral("COMPTE_DEPOT_ID"));
    SetRIB(textOf(row, QStringLiteral("RIB")));
    SetLIBELLE(textOf(row, QStringLiteral("LIBELLE")));
    SetTENEUR(textOf(row, QStringLiteral("TENEUR")));
    SetACCORD_TPG(firstChar(textOf(row, QStringLiteral("ACCORD_TPG"))));
    if (db::Field* f = row.FindField(QStringLiteral("MONTANT_MAX")))
        SetMONTANT_MAX(f->IsNull() ? Currency() : f->AsCurrency());
    emetteur_ = textOf(row, QStringLiteral("EMETTEUR"));
}

void TCompteDepot::Clear() {
    FID.clear();
    libelle_.clear();
    teneur_.clear();
    SetACCORD_TPG(QChar());
    ccpTresor_ = QChar();
    montantMax_ = Currency();
    aCreer_ = false;
    teneurId_ = 0;
}

void TCompteDepots::Load(db::Dataset& query) {
    for (query.First(); !query.Eof(); query.Next()) {
        if (textOf(query, QStringLiteral("LIBELLE")).trimmed().isEmpty()) continue;
        auto compte = std::make_unique<TCompteDepot>();
        compte->FID = textOf(query, QStringLiteral("COMPTE_DEPOT_ID")).trimmed();
        compte->rib_ = NormaliserIdentifiantBancaire(textOf(query, QStringLiteral("RIB")));
        compte->libelle_ = textOf(query, QStringLiteral("LIBELLE")).trimmed();
        compte->teneur_ = textOf(query, QStringLiteral("TENEUR")).trimmed();
        compte->iban_ = NormaliserIdentifiantBancaire(textOf(query, QStringLiteral("IBAN")));
        compte->bic_ = textOf(query, QStringLiteral("BIC")).trimmed();
        compte->ccpTresor_ = firstChar(textOf(query, QStringLiteral("CCP_TRESOR")));
        compte->accordTpg_ = firstChar(textOf(query, QStringLiteral("ACCORD_TPG")));
        if (db::Field* f = query.FindField(QStringLiteral("MONTANT_MAX")); f != nullptr && !f->IsNull())
            compte->montantMax_ = f->AsCurrency();
        if (db::Field* f = query.FindField(QStringLiteral("TENEUR_id")); f != nullptr && !f->IsNull())
            compte->teneurId_ = f->AsInteger();
        compte->SetEtat(isUnchanged);
        AddItem(std::move(compte));
    }
}

TCompteDepotAGENCE::TCompteDepotAGENCE() {
    GetCptDepots();
}

void TCompteDepotAGENCE::GetCptDepots() {
    try {
        // With several agencies in one base, the current establishment's agency is the one meant.
        const QString agence = EtablissementCourant != nullptr ? EtablissementCourant->AGENCE_ID : QString();
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT CD.COMPTE_DEPOT_ID, CD.RIB, CD.LIBELLE, CD.EMETTEUR, CD.DOMICILIATION, "
                           "CD.TENEUR, CD.ACCORD_TPG, CD.MONTANT_MAX "
                           "FROM AGENCES A JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = A.CCP_ID "
                           "WHERE :agence = '' OR A.AGENCE_ID = :agence ORDER BY A.AGENCE_ID"),
            {{QStringLiteral("agence"), agence}});
        if (!q->IsEmpty()) {
            q->Last();
            compte_.Load(*q);
        }
    } catch (const std::exception& e) {
        ProgramLog(
            'E', LongLogPrefix() + QStringLiteral("Erreur lors de la création de l'objet TCompteDepotAGENCE"),
            QString::fromUtf8(e.what()) + QStringLiteral(" TCompteDepotAGENCE.GetCptDepots"));
        throw;
    }
}

}  // namespace qor
