#include "platform/db/dataset.h"

#include <charconv>

namespace qor::db {

namespace {

QDate parseSqlDate(std::string_view s) {
    if (s.size() < 10) return QDate();
    int y = 0, m = 0, d = 0;
    std::from_chars(s.data(), s.data() + 4, y);
    std::from_chars(s.data() + 5, s.data() + 7, m);
    std::from_chars(s.data() + 8, s.data() + 10, d);
    if (y == 0) return QDate();  // "0000-00-00"
    return QDate(y, m, d);
}

QTime parseSqlTime(std::string_view s) {
    if (s.size() < 8) return QTime();
    int h = 0, mi = 0, se = 0, ms = 0;
    std::from_chars(s.data(), s.data() + 2, h);
    std::from_chars(s.data() + 3, s.data() + 5, mi);
    std::from_chars(s.data() + 6, s.data() + 8, se);
    if (s.size() > 9 && s[8] == '.') {
        std::string frac(s.substr(9, 3));
        while (frac.size() < 3) frac += '0';
        std::from_chars(frac.data(), frac.data() + 3, ms);
    }
    return QTime(h, mi, se, ms);
}

}  // namespace

// ---- Field -------------------------------------------------------------------------------------

const QString& Field::FieldName() const { return ds_->columns_[static_cast<size_t>(index_)].name; }
FieldType Field::DataType() const { return ds_->columns_[static_cast<size_t>(index_)].type; }
const ColumnInfo& Field::Info() const { return ds_->columns_[static_cast<size_t>(index_)]; }

bool Field::IsNull() const {
    ds_->checkRow();
    return ds_->cellNull(ds_->row_, index_);
}

QString Field::AsString() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return QString();
    const auto b = ds_->cellBytes(ds_->row_, index_);
    return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
}

std::int64_t Field::AsLargeInt() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return 0;
    const auto b = ds_->cellBytes(ds_->row_, index_);
    std::int64_t v = 0;
    const auto r = std::from_chars(b.data(), b.data() + b.size(), v);
    if (r.ec != std::errc() || r.ptr != b.data() + b.size()) {
        // A decimal or float column read as an integer: rounded, as a conversion would.
        const auto c = Currency::parse(b.data(), b.size());
        if (!c) throw DatasetError("« " + FieldName().toStdString() + " » n'est pas un nombre entier valide");
        return c->rounded(0).raw() / Currency::kScale;
    }
    return v;
}

int Field::AsInteger() const { return static_cast<int>(AsLargeInt()); }

double Field::AsFloat() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return 0.0;
    const auto b = ds_->cellBytes(ds_->row_, index_);
    return std::strtod(std::string(b).c_str(), nullptr);
}

Currency Field::AsCurrency() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return Currency();
    const auto b = ds_->cellBytes(ds_->row_, index_);
    const auto c = Currency::parse(b.data(), b.size());
    if (!c) throw DatasetError("« " + FieldName().toStdString() + " » n'est pas un montant valide");
    return *c;
}

QDate Field::AsDate() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return QDate();
    return parseSqlDate(ds_->cellBytes(ds_->row_, index_));
}

QDateTime Field::AsDateTime() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return QDateTime();
    const auto b = ds_->cellBytes(ds_->row_, index_);
    if (DataType() == FieldType::Time) return QDateTime(QDate(1899, 12, 30), parseSqlTime(b));
    const QDate d = parseSqlDate(b);
    if (!d.isValid()) return QDateTime();
    return QDateTime(d, b.size() > 11 ? parseSqlTime(b.substr(11)) : QTime(0, 0));
}

bool Field::AsBoolean() const {
    const QString s = AsString().trimmed().toUpper();
    return s == QLatin1String("1") || s == QLatin1String("O") || s == QLatin1String("T") ||
           s == QLatin1String("Y") || s == QLatin1String("TRUE");
}

QByteArray Field::AsBytes() const {
    ds_->checkRow();
    if (ds_->cellNull(ds_->row_, index_)) return QByteArray();
    const auto b = ds_->cellBytes(ds_->row_, index_);
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

QVariant Field::AsVariant() const {
    ds_->checkRow();
    return ds_->variantOf(ds_->row_, index_);
}

QString Field::DisplayText() const {
    const auto& h = ds_->getText_[static_cast<size_t>(index_)];
    if (h) return h(*this);
    return AsString();
}

void Field::SetOnGetText(std::function<QString(const Field&)> handler) {
    ds_->setDisplayHandler(index_, std::move(handler));
}

// ---- Dataset -----------------------------------------------------------------------------------

Dataset::Dataset() = default;
Dataset::~Dataset() = default;

void Dataset::Close() {
    ClearData();
    columns_.clear();
    fields_.clear();
    getText_.clear();
    active_ = false;
}

void Dataset::ClearData() {
    data_.clear();
    data_.shrink_to_fit();
    cellEnd_.clear();
    cellEnd_.shrink_to_fit();
    nulls_.clear();
    rowCount_ = 0;
    row_ = 0;
    eof_ = bof_ = true;
}

void Dataset::BeginFill(std::vector<ColumnInfo> columns) {
    ClearData();
    columns_ = std::move(columns);
    fields_.clear();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) fields_.push_back(std::make_unique<Field>(this, i));
    getText_.assign(columns_.size(), nullptr);
    cellsInRow_ = 0;
}

void Dataset::AddRow() {
    if (cellsInRow_ != columns_.size()) throw DatasetError("ligne incomplète");
    cellsInRow_ = 0;
    ++rowCount_;
}

void Dataset::AddCell(const char* data, std::size_t length) {
    data_.insert(data_.end(), data, data + length);
    cellEnd_.push_back(data_.size());
    nulls_.push_back(false);
    ++cellsInRow_;
}

void Dataset::AddNullCell() {
    cellEnd_.push_back(data_.size());
    nulls_.push_back(true);
    ++cellsInRow_;
}

void Dataset::EndFill() {
    if (cellsInRow_ != 0) throw DatasetError("ligne incomplète");
    active_ = true;
    First();
}

void Dataset::First() {
    row_ = 0;
    bof_ = true;
    eof_ = rowCount_ == 0;
}

void Dataset::Next() {
    if (row_ + 1 < rowCount_) {
        ++row_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Dataset::Prior() {
    if (row_ > 0) {
        --row_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Dataset::Last() {
    row_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
    eof_ = true;
    bof_ = rowCount_ == 0;
}

void Dataset::SetRecNo(int recNo) {
    if (rowCount_ == 0) return;
    row_ = std::clamp(recNo - 1, 0, rowCount_ - 1);
    eof_ = bof_ = false;
}

void Dataset::GotoBookmark(Bookmark b) { SetRecNo(b + 1); }

Field& Dataset::Fields(int index) {
    if (index < 0 || index >= FieldCount()) throw DatasetError("champ hors limites");
    return *fields_[static_cast<size_t>(index)];
}

Field* Dataset::FindField(const QString& name) {
    for (auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& Dataset::FieldByName(const QString& name) {
    if (Field* f = FindField(name)) return *f;
    throw DatasetError("Champ « " + name.toStdString() + " » non trouvé");
}

void Dataset::checkRow() const {
    if (!active_) throw DatasetError("Opération impossible sur un ensemble de données fermé");
    if (rowCount_ == 0) throw DatasetError("Aucun enregistrement courant");
}

bool Dataset::cellNull(int row, int column) const {
    return nulls_[static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(column)];
}

std::string_view Dataset::cellBytes(int row, int column) const {
    const size_t i = static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(column);
    const size_t start = i == 0 ? 0 : cellEnd_[i - 1];
    return std::string_view(data_.data() + start, cellEnd_[i] - start);
}

bool Dataset::CellIsNull(int row, int column) const { return cellNull(row, column); }

QString Dataset::CellText(int row, int column) const {
    if (cellNull(row, column)) return QString();
    const auto b = cellBytes(row, column);
    return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
}

QVariant Dataset::variantOf(int row, int column) const {
    if (cellNull(row, column)) return QVariant();
    const auto b = cellBytes(row, column);
    const ColumnInfo& c = columns_[static_cast<size_t>(column)];
    switch (c.type) {
        case FieldType::Integer: {
            long long v = 0;
            std::from_chars(b.data(), b.data() + b.size(), v);
            return QVariant(v);
        }
        case FieldType::Float: return QVariant(std::strtod(std::string(b).c_str(), nullptr));
        case FieldType::Decimal: {
            const auto cur = Currency::parse(b.data(), b.size());
            return cur ? QVariant::fromValue(*cur) : QVariant();
        }
        case FieldType::Date: return QVariant(parseSqlDate(b));
        case FieldType::DateTime: {
            const QDate d = parseSqlDate(b);
            return QVariant(QDateTime(d, b.size() > 11 ? parseSqlTime(b.substr(11)) : QTime(0, 0)));
        }
        case FieldType::Time: return QVariant(parseSqlTime(b));
        case FieldType::Blob: return QVariant(QByteArray(b.data(), static_cast<qsizetype>(b.size())));
        case FieldType::Boolean: return QVariant(b == "1" || b == "T" || b == "Y");
        case FieldType::Text: break;
    }
    return QVariant(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
}

QVariant Dataset::CellValue(int row, int column) const { return variantOf(row, column); }

QString Dataset::CellDisplayText(int row, int column) {
    const auto& h = getText_[static_cast<size_t>(column)];
    if (!h) return CellText(row, column);
    const int saved = row_;
    const bool savedEof = eof_, savedBof = bof_;
    row_ = row;
    QString s = h(*fields_[static_cast<size_t>(column)]);
    row_ = saved;
    eof_ = savedEof;
    bof_ = savedBof;
    return s;
}

void Dataset::setDisplayHandler(int column, std::function<QString(const Field&)> handler) {
    getText_[static_cast<size_t>(column)] = std::move(handler);
}

bool Dataset::Locate(const QString& fieldNames, const std::vector<Value>& values, int options) {
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (static_cast<size_t>(names.size()) != values.size())
        throw DatasetError("Locate : nombre de valeurs différent du nombre de champs");
    std::vector<int> cols;
    for (const QString& n : names) cols.push_back(FieldByName(n.trimmed()).Index());
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < rowCount_; ++r) {
        bool match = true;
        for (size_t k = 0; k < cols.size() && match; ++k) {
            const int c = cols[k];
            const Value& v = values[k];
            if (v.isNull()) {
                match = cellNull(r, c);
                continue;
            }
            if (cellNull(r, c)) {
                match = false;
                continue;
            }
            const auto b = cellBytes(r, c);
            if (v.get<std::int64_t>() || v.get<double>() || v.get<Currency>()) {
                const auto cell = Currency::parse(b.data(), b.size());
                Currency want;
                if (auto i = v.get<std::int64_t>()) want = Currency::fromUnits(*i);
                else if (auto d = v.get<double>()) want = Currency::fromDouble(*d);
                else want = *v.get<Currency>();
                match = cell && *cell == want;
            } else if (auto d = v.get<QDate>()) {
                match = parseSqlDate(b) == *d;
            } else {
                const QString cell = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
                const QString want = v.toString();
                match = (options & loPartialKey) ? cell.startsWith(want, cs) : cell.compare(want, cs) == 0;
            }
        }
        if (match) {
            row_ = r;
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

}  // namespace qor::db

