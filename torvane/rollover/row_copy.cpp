/*
 * Copies rows from one base to another through a pipeline: each source row becomes a Ligne, feeds
 * the running maximum, passes the `avant` filter, and is then inserted alone or held for a set of
 * up to 100. A set refused for a swallowed error is replayed row by row through the same path as
 * single rows, so counts and `apres` calls come out per row. Values are matched to columns by
 * position, which is why the source statement and `colonnes` must agree in order.
 */
#include "torvane/rollover/row_copy.h"

#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::torvane::rollover {

namespace {

}  // namespace

// The column must exist: an unknown name gives index -1, which becomes a huge unsigned position,
// and at() throws std::out_of_range. The two readers below return an empty text or 0 instead.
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

// A value not held as an integer is parsed from its text: "42" gives 42, while "42.5", plain words
// or an unknown column give 0. A 0 therefore does not prove that the column held zero.
std::int64_t Ligne::Entier(const QString& colonne) const {
    const qsizetype i = colonnes.indexOf(colonne);
    if (i < 0) return 0;
    const db::Value& v = valeurs.at(static_cast<std::size_t>(i));
    if (const auto* n = v.get<std::int64_t>()) return *n;
    bool ok = false;
    const std::int64_t n = v.toString().toLongLong(&ok);
    return ok ? n : 0;
}

// Leading blanks stay: "  AB  " becomes "  AB", and a text of blanks alone becomes empty.
QString Droite(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

db::Value ValeurChamp(const db::Field& f, bool garderBlancs) {
    // Tested before the type, so a null stays null and does not turn into 0 or an empty text.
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
    const int n = static_cast<int>(copie.colonnes.size());
    const QString tete = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(copie.table, copie.colonnes.join(QStringLiteral(", ")));
    // The values of `lignes` rows, each row's parameters named after its place.
    const auto marques = [n](int lignes) {
        // For two rows of two columns this gives (:p0_0, :p0_1), (:p1_0, :p1_1), the same order in
        // which ecrireLot lines up the values.
        QStringList tuples;
        for (int l = 0; l < lignes; ++l) {
            QStringList noms;
            for (int i = 0; i < n; ++i) noms << QStringLiteral(":p%1_%2").arg(l).arg(i);
            tuples << QLatin1Char('(') + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return tuples.join(QStringLiteral(", "));
    };
    db::Query insertion(&nouvelle, tete + marques(1));
    // One row alone: only the errors the copy names are swallowed.
    const auto seule = [&](const Ligne& ligne) {
        for (int i = 0; i < n; ++i) insertion.Params(i).SetValue(ligne.valeurs.at(static_cast<std::size_t>(i)));
        bool inseree = true;
        try {
            insertion.ExecSQL();
            ++r.inserees;
        } catch (const db::DbError& e) {
            // A swallowed error still leads to `apres`, with false; any other error leaves Copier
            // at once and the rows after it are not read.
            if (!copie.ignorees.count(e.code())) throw;
            inseree = false;
            ++r.ignorees;
        }
        if (copie.apres) copie.apres(ligne, inseree);
    };
    // Full sets share one statement text, kept prepared by the connection.
    constexpr std::size_t kParLot = 100;
    std::vector<Ligne> lot;
    const auto ecrireLot = [&] {
        if (lot.empty()) return;
        std::vector<db::Value> valeurs;
        valeurs.reserve(lot.size() * static_cast<std::size_t>(n));
        for (const Ligne& l : lot) valeurs.insert(valeurs.end(), l.valeurs.begin(), l.valeurs.end());
        try {
            auto q = db::NewStatement(nouvelle, tete + marques(static_cast<int>(lot.size())));
            q->SetParams(valeurs);
            q->ExecSQL();
        } catch (const db::DbError& e) {
            if (!copie.ignorees.count(e.code())) throw;
            // The rows were not counted before the refusal, so the replay alone adds to the
            // totals. One duplicate in a set of 100 ends as 99 inserted and 1 ignored.
            for (const Ligne& l : lot) seule(l);
            lot.clear();
            return;
        }
        r.inserees += static_cast<std::int64_t>(lot.size());
        if (copie.apres)
            for (const Ligne& l : lot) copie.apres(l, true);
        lot.clear();
    };
    auto source = db::OpenStatement(ancienne, copie.source, copie.valeurs);
    for (source->First(); !source->Eof(); source->Next()) {
        ++r.lues;
        Ligne ligne;
        ligne.colonnes = copie.colonnes;
        for (int i = 0; i < n; ++i) {
            const QString& c = copie.colonnes.at(i);
            db::Value v = ValeurChamp(source->Fields(i), copie.blancsGardes.contains(c));
            // Applied after ValeurChamp, so a column listed in both sets loses its blanks on both
            // sides. The value becomes text, and nulls are left alone.
            if (copie.deuxCotes.contains(c) && !v.isNull()) v = db::Value(v.toString().trimmed());
            ligne.valeurs.push_back(v);
        }
        // Comes before `avant`, so the identifier of a skipped row counts too: starting from 40,
        // reading 12 and then a skipped 57 leaves 57.
        if (!copie.identifiant.isEmpty()) maxId = std::max(maxId, ligne.Entier(copie.identifiant));
        if (copie.avant && !copie.avant(ligne)) continue;
        if (!copie.parLots) {
            seule(ligne);
            continue;
        }
        lot.push_back(std::move(ligne));
        if (lot.size() == kParLot) ecrireLot();
    }
    // Writes the remainder: 250 rows make two sets of 100 in the loop and one of 50 here. Without
    // it the last rows would be lost.
    ecrireLot();
    return r;
}

}  // namespace qor::torvane::rollover
