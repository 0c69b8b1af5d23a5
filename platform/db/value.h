/*
 * Stores one value out of a fixed set of types in a variant, where std::monostate stands for null.
 * The constructors are implicit, so plain numbers, texts and dates can be passed where a Value is
 * expected.
 */
#pragma once
// A typed value passed to a statement parameter or compared by Locate.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <variant>

#include "platform/text/currency.h"

namespace qor::db {

class Value {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, Currency, QString, QDate, QDateTime,
                                 QByteArray, bool>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
    Value(long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(long long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(Currency v) : v_(v) {}
    Value(const QString& v) : v_(v) {}
    // Without this overload a string literal would become a bool, a conversion the language
    // prefers to building a QString.
    Value(const char* v) : v_(QString::fromUtf8(v)) {}
    Value(QDate v) : v_(v) {}
    Value(const QDateTime& v) : v_(v) {}
    Value(const QByteArray& v) : v_(v) {}
    Value(bool v) : v_(v) {}

    static Value fromVariant(const QVariant& v);

    // An empty text or byte array is not null.
    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Storage& storage() const { return v_; }
    // Gives a null pointer when another type is held: nothing is converted. The pointer refers
    // into this Value.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&v_);
    }
    QString toString() const;

private:
    Storage v_;
};

}  // namespace qor::db
