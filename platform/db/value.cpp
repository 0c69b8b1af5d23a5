/*
 * Builds a Value from a QVariant and turns a Value into text. fromVariant folds the QVariant types
 * into the few alternatives of Storage, and toString visits whichever one is held; null gives a
 * null QString.
 */
#include "platform/db/value.h"

namespace qor::db {

Value Value::fromVariant(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return Value();
    switch (v.typeId()) {
        case QMetaType::Bool: return Value(v.toBool());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return Value(static_cast<long long>(v.toLongLong()));
        case QMetaType::Double: return Value(v.toDouble());
        case QMetaType::QDate: return Value(v.toDate());
        case QMetaType::QDateTime: return Value(v.toDateTime());
        case QMetaType::QByteArray: return Value(v.toByteArray());
        default: break;
    }
    // Only types without a case above get here. A type that converts to Currency is kept as an
    // amount; the rest become text.
    if (v.canConvert<Currency>()) return Value(v.value<Currency>());
    return Value(v.toString());
}

QString Value::toString() const {
    struct Visitor {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        // Seventeen significant digits let the text read back as the same double: 0.1 gives
        // 0.10000000000000001.
        QString operator()(double v) const { return QString::number(v, 'g', 17); }
        QString operator()(Currency v) const { return v.toString(4); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(QDate v) const { return v.toString(Qt::ISODate); }
        QString operator()(const QDateTime& v) const { return v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
        QString operator()(const QByteArray& v) const { return QString::fromUtf8(v); }
        // Same 1 and 0 as TQueryDBF::bind gives SQLite for a bool.
        QString operator()(bool v) const { return v ? QStringLiteral("1") : QStringLiteral("0"); }
    };
    return std::visit(Visitor{}, v_);
}

}  // namespace qor::db
