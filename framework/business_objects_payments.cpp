/*
 * Loads payment beneficiaries and their recipients from query rows, and builds the next
 * beneficiary number. Both Load methods read from the query's current position to its end, write
 * the fields directly and finish by marking the object unchanged. Loading a beneficiary does not
 * touch its recipient list, which is filled separately and handed over through SetDestinataires.
 */
#include "framework/business_objects_payments.h"

#include <limits>

#include "framework/business_objects_rows.h"

namespace qor {

namespace {

// The SEPA column counts when, trimmed and upper-cased, it reads "O".
bool sepaOf(db::Dataset& q) {
    return rows::Trimmed(q, QStringLiteral("SEPA")).toUpper() == QLatin1String("O");
}

}  // namespace

// Rows are appended to what the list already holds, so loading twice into the same list keeps both
// sets.
void TDestinataires::Load(db::Dataset& query) {
    for (; !query.Eof(); query.Next()) {
        auto& d = static_cast<TDestinataire&>(Add());
        d.id_ = rows::LargeInt(query, QStringLiteral("destinataire_paiement_id"));
        d.modePaiementId_ = rows::Integer(query, QStringLiteral("mode_paiement_id"));
        // Keeps the payment mode as loaded beside the current one, so a later change can be
        // detected.
        d.modePaiementIdInitial_ = d.modePaiementId_;
        d.libelle_ = rows::Text(query, QStringLiteral("libelle"));
        d.raisonSociale_ = rows::Text(query, QStringLiteral("raison_sociale"));
        d.domiciliation_ = rows::Text(query, QStringLiteral("domiciliation"));
        d.ville_ = rows::Text(query, QStringLiteral("ville"));
        d.rib_ = rows::Trimmed(query, QStringLiteral("rib"));
        d.iban_ = rows::Trimmed(query, QStringLiteral("iban"));
        d.bic_ = rows::Trimmed(query, QStringLiteral("bic"));
        d.sepa_ = sepaOf(query);
        d.SetEtat(isUnchanged);
    }
}

TBeneficiaire::TBeneficiaire() : destinataires_(std::make_unique<TDestinataires>()) {}
TBeneficiaire::~TBeneficiaire() = default;

void TBeneficiaire::SetDestinataires(std::unique_ptr<TDestinataires> destinataires) {
    // A null list is ignored, so destinataires_ is never null and ExisteDestinataire can
    // dereference it unchecked. Replacing the list destroys the old one, along with references
    // into it.
    if (destinataires) destinataires_ = std::move(destinataires);
}

void TBeneficiaire::Load(db::Dataset& query) {
    // Each row overwrites the previous one, so the last row wins; with no row the fields keep
    // their values, yet the state still becomes unchanged.
    for (; !query.Eof(); query.Next()) {
        id_ = rows::LargeInt(query, QStringLiteral("beneficiaire_paiement_id"));
        caOrdo_ = rows::Amount(query, QStringLiteral("ca_ordo"));
        modePaiementId_ = rows::Integer(query, QStringLiteral("mode_paiement_id"));
        libelle_ = rows::Text(query, QStringLiteral("libelle"));
        adresse1_ = rows::Text(query, QStringLiteral("adresse1"));
        adresse2_ = rows::Text(query, QStringLiteral("adresse2"));
        etablissementId_ = rows::Trimmed(query, QStringLiteral("etablissement_id"));
        numero_ = rows::Trimmed(query, QStringLiteral("numero"));
        codePostal_ = rows::Text(query, QStringLiteral("code_postal"));
        raisonSociale_ = rows::Text(query, QStringLiteral("raison_sociale"));
        domiciliation_ = rows::Text(query, QStringLiteral("domiciliation"));
        origine_ = rows::Trimmed(query, QStringLiteral("origine"));
        rib_ = rows::Trimmed(query, QStringLiteral("rib"));
        ville_ = rows::Text(query, QStringLiteral("ville"));
        iban_ = rows::Trimmed(query, QStringLiteral("iban"));
        bic_ = rows::Trimmed(query, QStringLiteral("bic"));
        sepa_ = sepaOf(query);
    }
    FState = isUnchanged;
}

bool TBeneficiaire::ExisteDestinataire(const QString& raisonSociale) const {
    // The comparison is exact: letter case and surrounding spaces count.
    for (int i = 0; i < destinataires_->Count(); ++i)
        if (destinataires_->GetDestinataire(i).raison_sociale() == raisonSociale) return true;
    return false;
}

QString TBeneficiaire::NumeroSuivant(std::int64_t last) {
    static const QString kLettres = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ");
    // Adding 1 to the largest value would overflow, so the result is empty and callers must allow
    // for that.
    if (last >= std::numeric_limits<std::int64_t>::max()) return QString();
    // Numbering starts at 90001: 12 and 90000 both give 90001, and 90001 gives 90002.
    const std::int64_t n = last < 90000 ? 90001 : last + 1;
    const auto r = static_cast<qsizetype>(n % 23);
    // For 90001 the remainder by 23 is 2, which picks index 1 and gives "90001B".
    return QString::number(n) + kLettres.at(r == 0 ? 0 : r - 1);
}

}  // namespace qor
