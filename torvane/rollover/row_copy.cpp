#include "torvane/rollover/row_copy.h"

#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace qor::torvane::rollover {

namespace {

}  // namespace

db::Value& Ligne::operator[](const QString& colonne) {
    const qsizetype i = colonnes.indexOf(colonne);
    return valeurs.at(static_cast<std::size_t>(i));
}

QString Ligne::Texte(const QString& colonne) const {
    const qsizetype i = colonnes.indexOf(colonne);
    if (i < 0) return {};
    const db::Value& v = valeurs.at(static_cast<std::size_t>(i));
    return v.isNull() ? QString() : v.toString();
}

std::int64_t Ligne::Entier(const QString& colonne) const {
    const qsizetype i = colonnes.indexOf(colonne);
    if (i < 0) return 0;
    const db::Value& v = valeurs.at(static_cast<std::size_t>(i));
    if (const auto* n = v.get<std::int64_t>()) return *n;
    bool ok = false;
    const std::int64_t n = v.toString().toLongLong(&ok);
    return ok ? n : 0;
}

QString Droite(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

db::Value ValeurChamp(const db::Field& f, bool garderBlancs) {
    if (f.IsNull()) return {};
    switch (f.DataType()) {
    case db::FieldType::Integer: return db::Value(static_cast<long long>(f.AsLargeInt()));
    case db::FieldType::Decimal: return db::Value(f.AsCurrency());
    case db::FieldType::Float: return db::Value(f.AsFloat());
    case db::FieldType::Date: return db::Value(f.AsDate());
    case db::FieldType::DateTime: return db::Value(f.AsDateTime());
    case db::FieldType::Boolean: return db::Value(f.AsBoolean());
    case db::FieldType::Blob: return db::Value(f.AsBytes());
    default: return db::Value(garderBlancs ? f.AsString() : Droite(f.AsString()));
    }
}

ResultatCopie Copier(db::Connection& ancienne, db::Connection& nouvelle, const Copie& copie, std::int64_t& maxId) {
    ResultatCopie r;
    QStringList marques;
    for (int i = 0; i < copie.colonnes.size(); ++i) marques << QStringLiteral(":p%1").arg(i);
    db::Query insertion(&nouvelle, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(copie.table, copie.colonnes.join(QStringLiteral(", ")),
                                            marques.join(QStringLiteral(", "))));
    auto source = db::OpenStatement(ancienne, copie.source, copie.valeurs);
    const int n = static_cast<int>(copie.colonnes.size());
    for (source->First(); !source->Eof(); source->Next()) {
        ++r.lues;
        Ligne ligne;
        ligne.colonnes = copie.colonnes;
        for (int i = 0; i < n; ++i) {
            const QString& c = copie.colonnes.at(i);
            db::Value v = ValeurChamp(source->Fields(i), copie.blancsGardes.contains(c));
            if (copie.deuxCotes.contains(c) && !v.isNull()) v = db::Value(v.toString().trimmed());
            ligne.valeurs.push_back(v);
        }
        if (!copie.identifiant.isEmpty()) maxId = std::max(maxId, ligne.Entier(copie.identifiant));
        if (copie.avant && !copie.avant(ligne)) continue;
        for (int i = 0; i < n; ++i) insertion.Params(i).SetValue(ligne.valeurs.at(static_cast<std::size_t>(i)));
        bool inseree = true;
        try {
            insertion.ExecSQL();
            ++r.inserees;
        } catch (const db::DbError& e) {
            if (!copie.ignorees.count(e.code())) throw;
            inseree = false;
            ++r.ignorees;
        }
        if (copie.apres) copie.apres(ligne, inseree);
    }
    return r;
}

}  // namespace qor::torvane::rollover
