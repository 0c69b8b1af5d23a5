/*
 * Converts, rounds and compares two-currency amounts with integer arithmetic, 128 bits wide where
 * products need it. Charger only opens the query and reads no row; the arithmetic works on
 * settings_, which change only through Settings(). Convertir scales with rawQuotient, then rounds
 * with Arrondir. ControleEcart compares its amounts as given, without converting them.
 */
#include "framework/global_euro.h"

#include <algorithm>

#include "framework/message_dialog.h"
#include "platform/db/query.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

__extension__ using Wide = __int128;

constexpr std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// num / den rounded half away from zero, as a currency's raw value.
Currency rawQuotient(Wide num, Wide den) {
    const bool negative = (num < 0) != (den < 0);
    if (num < 0) num = -num;
    if (den < 0) den = -den;
    Wide q = num / den;
    // 7 / 2 leaves 3 remainder 1, and 1 x 2 >= 2 lifts it to 4; with the sign put back afterwards,
    // -7 / 2 gives -4.
    if ((num % den) * 2 >= den) ++q;
    if (negative) q = -q;
    if (q > Wide(INT64_MAX) || q < Wide(INT64_MIN))
        throw CurrencyOverflow("Dépassement de capacité d'un montant");
    return Currency::fromRaw(static_cast<std::int64_t>(q));
}

}  // namespace

const QString TGlobalEuro::kSqlParametres = QStringLiteral(
    "SELECT * FROM CONSTANTES C INNER JOIN EXPRESSIONS_EURO E ON E.EXPRESSION_EURO_ID = "
    "C.EXPRESSION_EURO_ID");

TGlobalEuro::TGlobalEuro() : query_(std::make_unique<db::Query>(nullptr, kSqlParametres)) {}

TGlobalEuro::~TGlobalEuro() {
    try {
        query_->Close();
    } catch (...) {
        // Closing an in-memory result cannot usefully fail at program end.
    }
}

void TGlobalEuro::SetConnection(db::Connection* connection) {
    connection_ = connection;
    query_->SetConnection(connection);
}

bool TGlobalEuro::Charger() {
    query_->SetConnection(connection_);
    query_->Close();
    query_->Open();
    active_ = false;
    return true;
}

Currency TGlobalEuro::Arrondir(int n, Currency amount) {
    // pow10 must fit 64 bits: n = -15 asks for 10^18, the largest power of ten that does.
    n = std::clamp(n, -15, 4);
    // t = integer part of amount x 10^(n+1). The amount is held in ten-thousandths, so t is the raw
    // value scaled by 10^(n-3): multiplied for n = 4, divided (toward zero) below n = 3.
    const int shift = n - 3;
    const Wide up = shift > 0 ? pow10(shift) : 1;
    const Wide down = shift < 0 ? pow10(-shift) : 1;
    Wide t = Wide(amount.raw()) * up / down;
    // At n = 2, 1.2350 is raw 12350: t = 1235, r = 5, t becomes 1240 and the result 1.24. For
    // -1.2350, r = -5 is below 5, so t becomes -1230 and the result -1.23.
    const Wide r = t % 10;  // with the sign of t
    t = r < 5 ? t - r : t + 10 - r;
    return rawQuotient(t * down, up);
}

// The rate counts as a hundred times the units per euro: at 655.957, 100 units give 1524.49,
// rounded to 1524, then divided to 15.24 euros.
Currency TGlobalEuro::Convertir(const QString& source, const QString& /*target*/, Currency amount) const {
    const Wide a = amount.raw();
    const Wide rate = settings_.taux.raw();
    const Wide scale = Currency::kScale;
    if (source != settings_.lettreEuro) {
        if (rate == 0) throw std::domain_error("Division par zéro");
        // amount / rate x 10 000, held as a currency value.
        const Currency q = rawQuotient(a * scale * 10000, rate);
        return Arrondir(0, q).dividedBy(100);
    }
    // Ten euros at 655.957 give 6559.57, rounded to 6560, so 65.60; without national decimals,
    // 65.5957 is rounded straight to 66.
    if (settings_.decimalesNationales == 0) return Arrondir(0, rawQuotient(a * rate, scale * 100));
    return Arrondir(0, rawQuotient(a * rate, scale)).dividedBy(100);
}

QString TGlobalEuro::FormatMontant(Currency amount) const {
    return formatAmount(amount, std::clamp(settings_.decimalesSecondes, 0, 4));
}

bool TGlobalEuro::askToSettle() const {
    return MessageDlgQOR(QStringLiteral("Voulez_vous solder l'opération d'origine ?"), mtConfirmation,
                         mbYesNo, 0) == mrYes;
}

// With A = 100 and a tolerance of 1, between different currencies: 97 passes with difference 0;
// 98.5 passes whatever the answer, which only sets the difference; 99.5 passes with -0.5 and 101
// with 1, unasked; 102 passes only when settling and confirmed; 102.5 is refused.
bool TGlobalEuro::ControleEcart(const QString& source, const QString& target, Currency& difference,
                                Currency a, Currency b) const {
    difference = Currency();
    if (source == target) return a >= b;
    const Currency t = settings_.ecartLiberatoire;
    const Currency t2 = t * 2;
    const bool settling = target == settings_.lettreSolde;
    if (b < a - t2) return true;
    if (b < a - t) {
        if (settling && askToSettle()) difference = b - a;
        return true;
    }
    if (b < a) {
        difference = b - a;
        return true;
    }
    if (b == a) return true;
    if (b <= a + t) {
        difference = b - a;
        return true;
    }
    if (b <= a + t2) {
        if (settling && askToSettle()) {
            difference = b - a;
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace qor
