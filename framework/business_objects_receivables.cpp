/*
 * Builds recovery orders and slips and fills a slip from two queries, one for its own row and one
 * for its orders. A slip owns its orders list and shares one establishment object with the orders
 * it loads. Load refills that object in place, so orders already loaded follow the change.
 * LoadOrdres takes the slip's key from FID, which must be set beforehand.
 */
#include "framework/business_objects_receivables.h"

#include "framework/business_objects_rows.h"
#include "framework/establishments.h"

namespace qor {

// Defined here because the unique_ptr to TBordereau needs the complete type to delete it, and the
// header only declares that type ahead of this class.
TOrdreRecouvrement::TOrdreRecouvrement() = default;
TOrdreRecouvrement::~TOrdreRecouvrement() = default;

// The order's establishment and the one its new slip creates for itself are two separate objects.
std::unique_ptr<TOrdreRecouvrement> TOrdreRecouvrement::Create() {
    auto ordre = std::make_unique<TOrdreRecouvrement>();
    ordre->etablissement_ = std::make_shared<TEtablissement>();
    ordre->bordereau_ = std::make_unique<TBordereau>();
    ordre->compte_ = TCompteCG::Create();
    return ordre;
}

TBordereau::TBordereau()
    : etablissement_(std::make_shared<TEtablissement>()), ordres_(std::make_unique<TOrdresRecouvrements>()) {}
TBordereau::~TBordereau() = default;

bool TBordereau::Load(db::Dataset& query) {
    query.First();
    // An empty query leaves the former values in place.
    if (query.IsEmpty()) return false;
    etablissement_->Load(rows::Trimmed(query, QStringLiteral("ETABLISSEMENT_ID")));
    totalRejets_ = rows::Amount(query, QStringLiteral("TOTAL_REJETS"));
    totalAnterieurs_ = rows::Amount(query, QStringLiteral("TOTAL_ANTERIEURS"));
    nbPiecesAnterieurs_ = rows::Integer(query, QStringLiteral("TOTAL_NB_PIECES_ANTERIEURS"));
    nbPiecesRejets_ = rows::Integer(query, QStringLiteral("TOTAL_NB_PIECES_REJETS"));
    numero_ = rows::Integer(query, QStringLiteral("NUMERO"));
    origine_ = rows::Text(query, QStringLiteral("ORIGINE"));
    dateEdition_ = rows::Date(query, QStringLiteral("DATE_EDITION"));
    dateMandatement_ = rows::Date(query, QStringLiteral("DATE_MANDATEMENT"));
    return true;
}

bool TBordereau::LoadOrdres(db::Dataset& query) {
    ordres_->Clear();
    try {
        for (query.First(); !query.Eof(); query.Next()) {
            // The order joins the list before its columns are read, so a row that fails midway
            // leaves a partly filled order at the end.
            auto& ordre = static_cast<TOrdreRecouvrement&>(ordres_->AddEtat(isNew));
            ordre.SetID(rows::Trimmed(query, QStringLiteral("ORDRE_RECOUVREMENT_ID")));
            bool ok = false;
            // Converted once per row: with a key such as "12A", a query without rows still gives
            // true, while one with rows stops at the first, leaving one order that has only its
            // identifier.
            const std::int64_t slip = FID.toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("« %1 » n'est pas une valeur entière correcte").arg(FID));
            ordre.SetBordereauID(slip);
            auto compte = TCompteCG::Create();
            compte->SetID(rows::Trimmed(query, QStringLiteral("COMPTE_CG_ID")));
            ordre.SetCompteCG(std::move(compte));
            ordre.SetEtablissement(etablissement_);
            ordre.SetMontant(rows::Amount(query, QStringLiteral("MONTANT")));
            ordre.SetReference(rows::Text(query, QStringLiteral("REFERENCE")));
            ordre.SetDateValidation(rows::Date(query, QStringLiteral("DATE_VALIDATION")));
            ordre.SetNumero(rows::Integer(query, QStringLiteral("NUMERO")));
            ordre.SetDebiteur(rows::Text(query, QStringLiteral("DEBITEUR")));
            ordre.SetAdresse1(rows::Text(query, QStringLiteral("ADRESSE_1")));
            ordre.SetAdresse2(rows::Text(query, QStringLiteral("ADRESSE_2")));
            ordre.SetCodePostal(rows::Text(query, QStringLiteral("CODE_POSTAL")));
            ordre.SetVille(rows::Text(query, QStringLiteral("VILLE")));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace qor
