/*
 * Loads a cash-office authorisation with its régisseurs, deposit account and type, and works out
 * its surety and indemnity from a scale. THabilVavuv owns its parts and builds them in its
 * constructor, so the loaders fill existing objects; the receipts and advances parts have their
 * own Load, which reads the current row. Several values are held twice, current and initial, both
 * set at loading. The calculation reads the type, the duration, the monthly receipts or advance
 * and the scale, so these must be in place before it runs.
 */
#include "framework/business_objects_cash_office.h"

#include <limits>
#include <optional>

#include "framework/business_objects_rows.h"
#include "framework/establishments.h"
#include "framework/message_dialog.h"

namespace qor {

namespace {

// The integer part of (amount / bracket start - 1), the quotient first rounded to four decimals. A
// conversion that fails (a start of 0, a quotient beyond an integer) is reported to the user and
// counts as 0.
int partieEntiereQuotient(Currency amount, Currency start) {
    std::optional<QString> error;
    std::int64_t result = 0;
    // Largest raw amount that can be multiplied by the scale without overflowing 64 bits; the test
    // below applies it on both signs.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / Currency::kScale;
    // Tested first, because the integer division further down must not meet a zero divisor.
    if (start.isZero()) {
        error = QStringLiteral("Division par zéro");
    } else if (amount.raw() > kMax || amount.raw() < -kMax) {
        error = QStringLiteral("Dépassement de capacité");
    } else {
        // The extra factor keeps four decimals in an integer quotient: 2500 over 1000 gives 25000,
        // that is 2.5000.
        const std::int64_t num = amount.raw() * Currency::kScale;
        const std::int64_t den = start.raw();
        std::int64_t q = num / den;
        // The remainder takes the sign of the numerator, hence the absolute values in the test.
        // With 7 over 2 the quotient 3 becomes 4, and with -7 over 2 it becomes -4.
        const std::int64_t rest = num % den;
        // Half away from zero.
        if (rest != 0 && 2 * (rest < 0 ? -rest : rest) >= (den < 0 ? -den : den))
            q += ((num < 0) != (den < 0)) ? -1 : 1;
        // One unit is taken off in scaled form, then the decimals are dropped: 25000 gives 15000,
        // then 1. Because rounding comes first, 2999.99 over 1000 counts as 3.0000 and gives 2.
        result = (q - Currency::kScale) / Currency::kScale;
        // Checked while still in 64 bits, before the cast to int could alter the value.
        if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
            error = QStringLiteral("Dépassement de capacité");
            result = 0;
        }
    }
    // With 0 returned, the caller is left with the amounts of the scale's last bracket alone.
    if (error) {
        MessageDlgQOR(QStringLiteral("Erreur dans la conversion du montant !\r") + *error, mtCustom, mbOKOnly,
                      0);
        return 0;
    }
    return static_cast<int>(result);
}

void loadRegisseur(TRegisseur& r, db::Dataset& q, const QString& idColumn, const QString& nameColumn,
                   const QString& gradeColumn) {
    // The key goes in before the name because SetNOM clears it when the name is empty. A row with
    // key 12 and no name therefore ends with "-1", the same key as a row with no régisseur.
    r.SetID(rows::RightTrimmed(q, idColumn));
    r.SetNOM(rows::RightTrimmed(q, nameColumn));
    r.SetGRADE(rows::RightTrimmed(q, gradeColumn));
    if (r.ID().isEmpty()) r.SetID(QStringLiteral("-1"));
}

// Gives the "no régisseur" key that loadRegisseur also sets, so a fresh authorisation and a loaded
// one without régisseur carry the same value.
std::unique_ptr<TRegisseur> aucunRegisseur() {
    auto r = std::make_unique<TRegisseur>();
    r->SetID(QStringLiteral("-1"));
    return r;
}

}  // namespace

// ---- régisseurs, types, services, scale ----

void TRegisseur::SetNOM(const QString& v) {
    nom_ = v;
    // An empty name means nobody is designated, so the key goes too. A later SetID is needed to
    // give one back.
    if (v.isEmpty()) FID.clear();
}

void TRegisseurs::Load(db::Dataset& query) {
    for (query.First(); !query.Eof(); query.Next()) {
        auto& r = static_cast<TRegisseur&>(Add());
        // Key before name here as well, but a nameless row keeps an empty key, with no "-1" put in
        // its place.
        r.SetID(rows::Trimmed(query, QStringLiteral("REGISSEUR_ID")));
        r.SetNOM(rows::Trimmed(query, QStringLiteral("NOM")));
        r.SetGRADE(rows::Trimmed(query, QStringLiteral("GRADE")));
    }
}

int TRegisseurs::IndexOfID(const QString& id) const {
    // Searches from the end: if a key appears twice, the later position is returned.
    for (int i = Count() - 1; i >= 0; --i)
        if (Regisseur(i).ID() == id) return i;
    return -1;
}

void TTypeHabils::Load(db::Dataset& query) {
    for (query.First(); !query.Eof(); query.Next()) {
        auto& t = static_cast<TTypeHabil&>(Add());
        t.SetID(rows::Trimmed(query, QStringLiteral("TYPE_HABILITATION_ID")));
        t.SetLIBELLE(rows::Trimmed(query, QStringLiteral("LIBELLE")));
    }
}

void TServices::Load(db::Dataset& query) {
    for (query.First(); !query.Eof(); query.Next()) {
        auto& s = static_cast<TService&>(Add());
        s.SetID(rows::Trimmed(query, QStringLiteral("SERVICE_REFERENCE_ID")));
        s.libelle_ = rows::Text(query, QStringLiteral("LIBELLE"));
        s.utilisation_ = rows::Trimmed(query, QStringLiteral("UTILISATION"));
        s.code_ = rows::Trimmed(query, QStringLiteral("CODE"));
    }
}

void TChap2Art4_Vs::Load(db::Dataset& query) {
    // The order of the rows matters: CalculCautionIndemnite stops at the first bracket that fits
    // and treats the last one loaded as the end of the scale.
    for (query.First(); !query.Eof(); query.Next()) {
        auto& t = static_cast<TChap2Art4_V&>(Add());
        t.SetID(rows::Trimmed(query, QStringLiteral("CAUTION_INDEMNITE_ID")));
        t.MMAX_RA_DEB = rows::Amount(query, QStringLiteral("MMAX_RA_DEB"));
        t.MMAX_RA_FIN = rows::Amount(query, QStringLiteral("MMAX_RA_FIN"));
        t.MMOY_RC_DEB = rows::Amount(query, QStringLiteral("MMOY_RC_DEB"));
        t.MMOY_RC_FIN = rows::Amount(query, QStringLiteral("MMOY_RC_FIN"));
        t.MTOT_RA_DEB = rows::Amount(query, QStringLiteral("MTOT_RA_DEB"));
        t.MTOT_RA_FIN = rows::Amount(query, QStringLiteral("MTOT_RA_FIN"));
        t.MONTANT_CAU = rows::Amount(query, QStringLiteral("MONTANT_CAU"));
        t.MONTANT_IND = rows::Amount(query, QStringLiteral("MONTANT_IND"));
    }
}

// ---- receipts and advances parts ----

TVavuvRecette::TVavuvRecette()
    : compteHabilitation_(TCompteCG::Create()), compteSuivi_(TCompteCG::Create()) {}
TVavuvRecette::~TVavuvRecette() = default;

void TVavuvRecette::Load(db::Dataset& query) {
    // Only the keys of the two accounts are read; their numbers, labels and function slots are
    // left as they were.
    compteHabilitation_->SetID(rows::Trimmed(query, QStringLiteral("COMPTE_HABILITATION_ID")));
    compteSuivi_->SetID(rows::Trimmed(query, QStringLiteral("COMPTE_SUIVI_ID")));
    periodiciteJustif_ = rows::Integer(query, QStringLiteral("PERIODICITE_JUSTIF"));
    encaisseMax_ = rows::Amount(query, QStringLiteral("ENCAISSE_MAX"));
    // Keeps the ceiling as stored, beside the value that may change afterwards.
    encaisseMaxInitial_ = encaisseMax_;
    fondsCaisseMax_ = rows::Amount(query, QStringLiteral("FONDS_CAISSE_MAX"));
    recettesMensuelles_ = rows::Amount(query, QStringLiteral("RECETTES_MENSUELLES"));
}

TVavuvAvance::TVavuvAvance()
    : compteHabilitation_(TCompteCG::Create()),
      compteSuivi_(TCompteCG::Create()),
      service_(std::make_unique<TService>()) {}
TVavuvAvance::~TVavuvAvance() = default;

void TVavuvAvance::Load(db::Dataset& query) {
    compteHabilitation_->SetID(rows::Trimmed(query, QStringLiteral("COMPTE_HABILITATION_ID")));
    compteSuivi_->SetID(rows::Trimmed(query, QStringLiteral("COMPTE_SUIVI_ID")));
    // The column name ends in S here, unlike the one read for the receipts part.
    periodiciteJustifs_ = rows::Integer(query, QStringLiteral("PERIODICITE_JUSTIFS"));
    service_->SetID(rows::Trimmed(query, QStringLiteral("SERVICE_REFERENCE_ID")));
    service_->SetCODE(rows::Trimmed(query, QStringLiteral("SERVICE_CODE")));
    depensesMensuelles_ = rows::Amount(query, QStringLiteral("DEPENSES_MENSUELLES"));
    avance_ = rows::Amount(query, QStringLiteral("AVANCE"));
    avanceInitiale_ = avance_;
}

// ---- the authorisation ----

THabilVavuv::THabilVavuv()
    : etablissement_(std::make_unique<TEtablissement>()),
      compteDepot_(std::make_unique<TCompteDepot>()),
      compteDepotInitial_(std::make_unique<TCompteDepot>()),
      regisseur_(aucunRegisseur()),
      regisseurInitial_(aucunRegisseur()),
      suppleant_(aucunRegisseur()),
      suppleantInitial_(aucunRegisseur()),
      regisseurPrecedent_(std::make_unique<TRegisseur>()),
      type_(std::make_unique<TTypeHabil>()),
      typeInitial_(std::make_unique<TTypeHabil>()),
      recette_(std::make_unique<TVavuvRecette>()),
      avance_(std::make_unique<TVavuvAvance>()),
      moyens_(std::make_unique<TMoyenReglements>()),
      naturesRecettes_(std::make_unique<TNaturesRecettes>()),
      naturesDepenses_(std::make_unique<TNaturesDepenses>()),
      transfere_(QLatin1Char('N')) {}

// Delegates so that the parts are built, then sets only the key; nothing is read from the base.
THabilVavuv::THabilVavuv(std::int64_t id) : THabilVavuv() {
    FID = QString::number(id);
}

THabilVavuv::~THabilVavuv() = default;

// Takes ownership and frees the previous account, so references to it end here. A null argument
// changes nothing, state included. The initial deposit account is not touched and still tells what
// was loaded.
void THabilVavuv::SetCompteDepot(std::unique_ptr<TCompteDepot> compte) {
    if (!compte || compte.get() == compteDepot_.get()) return;
    // A new authorisation stays new, whatever is set on it before it is first saved.
    if (FState != isNew) FState = isModified;
    compteDepot_ = std::move(compte);
}

// More than a read: the surety and indemnity are worked out again on each call and replace the
// current ones, including those read by Load.
int THabilVavuv::GetDuree() {
    CalculCautionIndemnite();
    return duree_;
}

void THabilVavuv::SetDuree(int duree) {
    // A duration out of range is ignored without a word; 0 and kPermanent are both accepted.
    if (duree < 0 || duree > kPermanent) return;
    if (duree != duree_ && FState != isNew) FState = isModified;
    // Updated even when the duration does not change: after 90, then 120, the previous one is 90;
    // setting 120 again makes it 120.
    dureePrecedente_ = duree_;
    duree_ = duree;
    // A permanent authorisation has no period, so its dates become null. Other durations leave the
    // dates alone. The amounts are not recalculated here but at the next GetDuree or
    // CalculCautionIndemnite.
    if (duree == kPermanent) {
        dateDeb_ = QDate();
        dateFin_ = QDate();
    }
}

void THabilVavuv::Load(db::Dataset& query) {
    query.First();
    // With no row, or more than one, the object keeps its contents and its state, and the caller
    // is not told.
    if (query.RecordCount() != 1) return;
    // The fields below are assigned directly; going through SetDuree, for one, could turn this
    // state into modified.
    FState = isUnchanged;
    FID = rows::RightTrimmed(query, QStringLiteral("HABILITATION_VAVUV_ID"));
    etablissement_->Load(rows::RightTrimmed(query, QStringLiteral("ETABLISSEMENT_ID")));

    // Without a deposit account, both deposit objects keep what they held before the call.
    if (!rows::IsNull(query, QStringLiteral("COMPTE_DEPOT_ID"))) {
        const QString depot = rows::RightTrimmed(query, QStringLiteral("COMPTE_DEPOT_ID"));
        compteDepot_->SetID(depot);
        // The initial account receives just its key and, further down, its ceiling; the other
        // fields are not there to compare.
        compteDepotInitial_->SetID(depot);
        TCompteDepot& c = *compteDepot_;
        c.SetRIB(rows::RightTrimmed(query, QStringLiteral("RIB")));
        c.SetLIBELLE(rows::RightTrimmed(query, QStringLiteral("LIBELLE")));
        c.SetCCP_TRESOR(rows::FirstChar(query, QStringLiteral("CCP_TRESOR")));
        c.SetMONTANT_MAX(rows::Amount(query, QStringLiteral("MONTANT_MAX")));
        c.SetTENEUR(rows::RightTrimmed(query, QStringLiteral("TENEUR")));
        c.SetACCORD_TPG(rows::FirstChar(query, QStringLiteral("ACCORD_TPG")));
        c.SetIBAN(rows::RightTrimmed(query, QStringLiteral("IBAN")));
        c.SetBIC(rows::RightTrimmed(query, QStringLiteral("BIC")));
        c.SetACreer(false);
        compteDepotInitial_->SetMONTANT_MAX(rows::Amount(query, QStringLiteral("MONTANT_MAX")));
    }

    const QString r = QStringLiteral("REGISSEUR_ID"), rNom = QStringLiteral("RNOM"),
                  rGrade = QStringLiteral("RGRADE");
    const QString s = QStringLiteral("REGISSEUR_SUPPLEANT_ID"), sNom = QStringLiteral("RSUPLNOM"),
                  sGrade = QStringLiteral("RSUPLGRADE");
    // Current and initial are separate objects filled from the same columns, so a change to the
    // current régisseur leaves the initial one as loaded.
    loadRegisseur(*regisseur_, query, r, rNom, rGrade);
    loadRegisseur(*regisseurInitial_, query, r, rNom, rGrade);
    loadRegisseur(*suppleant_, query, s, sNom, sGrade);
    loadRegisseur(*suppleantInitial_, query, s, sNom, sGrade);
    loadRegisseur(*regisseurPrecedent_, query, QStringLiteral("REGISSEUR_PRECEDENT_ID"),
                  QStringLiteral("RPRECNOM"), QStringLiteral("RPRECGRADE"));

    numero_ = rows::Integer(query, QStringLiteral("NUMERO"));
    duree_ = rows::Integer(query, QStringLiteral("DUREE"));
    dateDeb_ = rows::Date(query, QStringLiteral("DATE_DEB_HABILITATION"));
    dateFin_ = rows::Date(query, QStringLiteral("DATE_FIN_HABILITATION"));
    // DateSansPeriode() stands in the base for the absence of a date; it becomes a null date, as
    // SetDuree leaves for a permanent authorisation.
    if (dateDeb_ == DateSansPeriode()) dateDeb_ = QDate();
    if (dateFin_ == DateSansPeriode()) dateFin_ = QDate();
    objet_ = rows::RightTrimmed(query, QStringLiteral("OBJET"));
    dateHabilitation_ = rows::Date(query, QStringLiteral("DATE_HABILITATION"));
    transfere_ = rows::FirstChar(query, QStringLiteral("TRANSFERE"));
    dateAccordTpg_ = rows::Date(query, QStringLiteral("DATE_ACCORD_TPG"));
    validationCloture_ = rows::FirstChar(query, QStringLiteral("VALIDATION_CLOTURE"));
    dateCloture_ = rows::Date(query, QStringLiteral("DATE_CLOTURE"));
    // CalculCautionIndemnite overwrites the current amounts only, so the initial ones keep the
    // stored figures.
    indemnite_ = indemniteInitiale_ = rows::Amount(query, QStringLiteral("INDEMNITE"));
    caution_ = cautionInitiale_ = rows::Amount(query, QStringLiteral("CAUTION"));
    dateMutation_ = rows::Date(query, QStringLiteral("DATE_MUTATION"));
    const QString type = rows::RightTrimmed(query, QStringLiteral("TYPE_HABILITATION_ID"));
    type_->SetID(type);
    typeInitial_->SetID(type);
    type_->SetLIBELLE(rows::RightTrimmed(query, QStringLiteral("TH_LIBELLE")));
}

// The scale gives, for the amount that the type designates (average monthly receipts, advance, or
// both added), the bracket it falls in (bounds included): its surety for an authorisation of more than
// 180 days, its indemnity for a permanent one. Beyond an open bracket, each further multiple of its
// start adds that bracket's amounts to those of the scale's last bracket.
void THabilVavuv::CalculCautionIndemnite() {
    // Cleared first, so that each way out without a bracket (no scale, unknown type, amount below
    // the scale) leaves both at 0.
    caution_ = Currency();
    indemnite_ = Currency();
    if (bareme_ == nullptr || bareme_->Count() == 0) return;

    Currency montant;
    // Pointers to members select the pair of bounds that suits the type, which lets one loop serve
    // the three cases.
    Currency TChap2Art4_V::*deb = nullptr;
    Currency TChap2Art4_V::*fin = nullptr;
    if (IsVavuvRecettes()) {
        montant = recette_->RECETTES_MENSUELLES();
        deb = &TChap2Art4_V::MMOY_RC_DEB;
        fin = &TChap2Art4_V::MMOY_RC_FIN;
    } else if (IsVavuvAvances()) {
        montant = avance_->AVANCE();
        deb = &TChap2Art4_V::MMAX_RA_DEB;
        fin = &TChap2Art4_V::MMAX_RA_FIN;
    } else if (IsVavuvMixte()) {
        montant = recette_->RECETTES_MENSUELLES() + avance_->AVANCE();
        deb = &TChap2Art4_V::MTOT_RA_DEB;
        fin = &TChap2Art4_V::MTOT_RA_FIN;
    } else {
        return;
    }

    // Last in loading order, and read only after the test for an empty scale, where the index
    // would be -1.
    const TChap2Art4_V& derniere = bareme_->Tranche(bareme_->Count() - 1);
    for (int i = 0; i < bareme_->Count(); ++i) {
        const TChap2Art4_V& t = bareme_->Tranche(i);
        const Currency d = t.*deb, f = t.*fin;
        // An amount equal to the end of one bracket and the start of the next takes the first of
        // the two.
        if (d <= montant && montant <= f) {
            // The limit itself is excluded: 180 days leaves the surety at 0, 181 days gives it.
            if (duree_ > 180) caution_ = t.MONTANT_CAU;
            if (duree_ == kPermanent) indemnite_ = t.MONTANT_IND;
            return;
        }
        // An open bracket is one whose end is below its start, such as 1000 to 0, so the test
        // above cannot accept it.
        if (montant >= d && f < d) {
            const int k = partieEntiereQuotient(montant, d);
            // Example: an open bracket starting at 1000 with a surety of 100, a last bracket with
            // 800, and an amount of 3500. The quotient 3.5 gives k = 2, so the surety is 100 * 2 +
            // 800 = 1000. For 1500, k is 0 and the surety is 800. If the open bracket is itself
            // the last, its own amount is the one added.
            if (duree_ > 180) caution_ = t.MONTANT_CAU * k + derniere.MONTANT_CAU;
            if (duree_ == kPermanent) indemnite_ = t.MONTANT_IND * k + derniere.MONTANT_IND;
            return;
        }
    }
}

}  // namespace qor
