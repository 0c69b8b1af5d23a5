#include "framework/extraction_writer.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "framework/globals.h"
#include "framework/server_log.h"
#include "platform/dbf/dbf_error.h"
#include "platform/file/whole_file.h"
#include "platform/text/formats.h"

namespace qor {
namespace {

QString& internalName() {
    static QString name;
    return name;
}

std::function<QString()>& establishmentProvider() {
    static std::function<QString()> provider;
    return provider;
}

// The Delphi-style time picture of the program ("hh:nn:ss") in Qt's terms.
QString qtTimeFormat(const QString& picture) {
    QString out = picture;
    out.replace(QLatin1String("nn"), QLatin1String("mm"));
    out.replace(QLatin1String("hh"), QLatin1String("HH"));
    return out;
}

QString dateText(const QDate& d, const ExtractionEnvelope& e) {
    return formatDate(d, e.shortDateFormat);
}
QString timeText(const QTime& t, const ExtractionEnvelope& e) {
    return t.toString(qtTimeFormat(e.longTimeFormat));
}

// "NAME=VALUE" lines; the value of a name (case ignored), empty when it has none.
QString renamed(const QStringList& renames, const QString& field) {
    for (const QString& line : renames) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(field, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

std::vector<int> chosenFields(db::Dataset& query, const QStringList& fields) {
    std::vector<int> out;
    if (fields.isEmpty()) {
        for (int i = 0; i < query.FieldCount(); ++i) out.push_back(i);
        return out;
    }
    for (const QString& name : fields) {
        const db::Field* f = query.FindField(name.trimmed());
        if (!f) throw ExtractionError(QStringLiteral("Champ « %1 » non trouvé").arg(name));
        out.push_back(f->Index());
    }
    return out;
}

bool isXmlName(const QString& name) {
    if (name.isEmpty()) return false;
    const QChar first = name[0];
    if (!first.isLetter() && first != QLatin1Char('_')) return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

void requireXmlName(const QString& name) {
    if (!isXmlName(name))
        throw ExtractionError(QStringLiteral("Nom d'élément XML invalide : « %1 »").arg(name));
}

bool isXmlText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Keeps the dataset's current row whatever happens to the export.
class PositionGuard {
  public:
    explicit PositionGuard(db::Dataset& ds) : ds_(ds), bookmark_(ds.GetBookmark()) {}
    ~PositionGuard() {
        if (!ds_.IsEmpty()) ds_.GotoBookmark(bookmark_);
    }
    PositionGuard(const PositionGuard&) = delete;
    PositionGuard& operator=(const PositionGuard&) = delete;

  private:
    db::Dataset& ds_;
    db::Dataset::Bookmark bookmark_;
};

class ProgressGuard {
  public:
    ProgressGuard(ExtractionProgress* p, int maximum, const QString& caption) : p_(p) {
        if (p_) p_->Open(std::abs(maximum), caption);
    }
    ~ProgressGuard() {
        if (p_) p_->Close();
    }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    void Step() {
        if (p_) p_->Step(QString());
    }

  private:
    ExtractionProgress* p_;
};

// pugixml's output gathered in memory, so that the file is written at once or not at all.
class ByteWriter : public pugi::xml_writer {
  public:
    void write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    QByteArray bytes;
};

std::string utf8(const QString& text) {
    return text.toStdString();
}

void copyValue(dbf::DbfTable& table, int record, int column, const db::Field& field) {
    if (field.IsNull()) {
        table.SetNull(record, column);
        return;
    }
    switch (field.DataType()) {
        case db::FieldType::Integer:
            table.SetInteger(record, column, field.AsLargeInt());
            break;
        case db::FieldType::Boolean:
            table.SetBoolean(record, column, field.AsBoolean());
            break;
        case db::FieldType::Float:
            table.SetFloat(record, column, field.AsFloat());
            break;
        case db::FieldType::Decimal:
            table.SetCurrency(record, column, field.AsCurrency());
            break;
        case db::FieldType::Date:
            table.SetFloat(record, column, toDayCount(QDateTime(field.AsDate(), QTime(0, 0))));
            break;
        case db::FieldType::DateTime:
        case db::FieldType::Time:
            table.SetFloat(record, column, toDayCount(field.AsDateTime()));
            break;
        case db::FieldType::Blob:
            table.SetBytes(record, column, field.AsBytes());
            break;
        case db::FieldType::Text:
            table.SetString(record, column, field.AsString());
            break;
    }
}

}  // namespace

QString GetInternalName() {
    return internalName();
}
void SetInternalName(const QString& name) {
    internalName() = name;
}
void SetCurrentEstablishmentProvider(std::function<QString()> provider) {
    establishmentProvider() = std::move(provider);
}

ExtractionEnvelope ExtractionEnvelope::Current() {
    ExtractionEnvelope e;
    e.module = GetInternalName();
    if (establishmentProvider()) e.establishment = establishmentProvider()();
    e.exercise = AnneeExercice;
    if (!FormatDateCourt.isEmpty()) e.shortDateFormat = FormatDateCourt;
    return e;
}

ExtractionEnvelope ExtractionEnvelope::ForModule(const QString& module, const QString& establishment,
                                                 int exercise) {
    ExtractionEnvelope e;
    e.module = module;
    e.establishment = establishment;
    e.exercise = exercise;
    e.order = EnvelopeOrder::Module;
    if (!FormatDateCourt.isEmpty()) e.shortDateFormat = FormatDateCourt;
    return e;
}

QString ExtractionEnvelope::Horodatage() const {
    const QDateTime at = timestamp.isValid() ? timestamp : QDateTime::currentDateTime();
    return dateText(at.date(), *this) + QLatin1Char(' ') + timeText(at.time(), *this);
}

ExtractionElement ExtractionElement::Add(const QString& name) {
    requireXmlName(name);
    return ExtractionElement(node_.append_child(utf8(name).c_str()));
}

ExtractionElement ExtractionElement::AddText(const QString& name, const QString& text) {
    if (!isXmlText(text))
        throw ExtractionError(
            QStringLiteral("La valeur de l'élément %1 contient un caractère interdit en XML.").arg(name));
    ExtractionElement child = Add(name);
    if (!text.isEmpty()) child.node_.text().set(utf8(text).c_str());
    return child;
}

ExtractionElement& ExtractionElement::SetAttribute(const QString& name, const QString& value) {
    requireXmlName(name);
    if (!isXmlText(value))
        throw ExtractionError(
            QStringLiteral("La valeur de l'attribut %1 contient un caractère interdit en XML.").arg(name));
    node_.append_attribute(utf8(name).c_str()).set_value(utf8(value).c_str());
    return *this;
}

ExtractionDocument::ExtractionDocument(const ExtractionEnvelope& envelope, const QString& extraction,
                                       const QString& listName, XmlEncoding encoding)
    : doc_(std::make_unique<pugi::xml_document>()), encoding_(encoding) {
    pugi::xml_node declaration = doc_->append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value(encoding == XmlEncoding::Utf16 ? "UTF-16" : "UTF-8");
    ExtractionElement root(doc_->append_child("EXTRACTION_QOR"));
    ExtractionElement parametres = root.Add(QStringLiteral("PARAMETRES"));
    parametres.AddText(QStringLiteral("MODULE"), envelope.module);
    parametres.AddText(QStringLiteral("EXTRACTION"), extraction);
    parametres.AddText(QStringLiteral("VERSION"), QStringLiteral("1.1"));
    const QString year = QString::number(envelope.exercise);
    if (envelope.order == EnvelopeOrder::Module) parametres.AddText(QStringLiteral("EXERCICE"), year);
    parametres.AddText(envelope.establishmentElement, envelope.establishment);
    if (envelope.order == EnvelopeOrder::Generic) parametres.AddText(QStringLiteral("EXERCICE"), year);
    for (const auto& [name, text] : envelope.further) {
        requireXmlName(name);
        parametres.AddText(name, text);
    }
    parametres.AddText(QStringLiteral("HORODATAGE"), envelope.Horodatage());
    requireXmlName(listName);
    list_ = doc_->document_element().append_child(utf8(listName).c_str());
}

ExtractionDocument::~ExtractionDocument() = default;

QByteArray ExtractionDocument::Bytes() const {
    ByteWriter out;
    // Empty elements are written as a start and an end tag, as the readers of these files expect
    // for an empty value.
    unsigned flags = pugi::format_indent | pugi::format_no_empty_element_tags;
    if (encoding_ == XmlEncoding::Utf16) flags |= pugi::format_write_bom;
    doc_->save(out, "  ", flags, encoding_ == XmlEncoding::Utf16 ? pugi::encoding_utf16_le : pugi::encoding_utf8);
    return out.bytes;
}

void ExtractionDocument::Save(const QString& fileName) const {
    try {
        file::WriteWholeFile(fileName, {Bytes()});
    } catch (const file::FileWriteError& e) {
        if (e.diskFull()) throw ExtractionError(QStringLiteral("Erreur d'écriture dans le flux"));
        throw ExtractionError(e.text());
    }
}

QString TexteExtraction(const db::Field& field, const ExtractionEnvelope& envelope) {
    if (field.IsNull()) return QString();
    switch (field.DataType()) {
        case db::FieldType::Float: {
            const double v = field.AsFloat();
            return v == 0 ? QStringLiteral("0") : QString::number(v, 'g', 15);
        }
        case db::FieldType::Decimal: {
            QString t = field.AsCurrency().toString(4);
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            if (t.endsWith(QLatin1Char('.'))) t.chop(1);
            return t == QLatin1String("-0") ? QStringLiteral("0") : t;
        }
        case db::FieldType::Boolean:
            return field.AsBoolean() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
        case db::FieldType::Date:
            return dateText(field.AsDate(), envelope);
        case db::FieldType::Time:
            return timeText(field.AsDateTime().time(), envelope);
        case db::FieldType::DateTime: {
            const QDateTime dt = field.AsDateTime();
            if (dt.time() == QTime(0, 0)) return dateText(dt.date(), envelope);
            return dateText(dt.date(), envelope) + QLatin1Char(' ') + timeText(dt.time(), envelope);
        }
        default:
            return field.AsString();
    }
}

bool ExportXML(const QString& fileName, const QString& extractionName, db::Dataset& query,
               const QStringList& renames, const QStringList& fields, const ExtractionEnvelope& envelope,
               XmlEncoding encoding) {
    // The extraction's name names the list and its rows: it must be an XML name.
    requireXmlName(extractionName);
    const std::vector<int> columns = chosenFields(query, fields);
    std::vector<QString> names;
    for (int c : columns) {
        const QString name = query.Fields(c).FieldName();
        const QString newName = renamed(renames, name);
        names.push_back(newName.isEmpty() ? name : newName);
        requireXmlName(names.back());
    }
    ExtractionDocument document(envelope, extractionName, extractionName, encoding);
    {
        PositionGuard keep(query);
        for (query.First(); !query.Eof(); query.Next()) {
            ExtractionElement row = document.List().Add(extractionName);
            for (size_t i = 0; i < columns.size(); ++i) {
                const db::Field& f = query.Fields(columns[i]);
                const QString text = TexteExtraction(f, envelope);
                if (!isXmlText(text))
                    throw ExtractionError(
                        QStringLiteral("La valeur du champ %1 contient un caractère interdit en XML.")
                            .arg(f.FieldName()));
                row.AddText(names[i], text);
            }
        }
    }
    document.Save(fileName);
    return true;
}

char TypeChampDBF(const db::ColumnInfo& field) {
    switch (field.type) {
        case db::FieldType::Text:
            return TailleChampDBF(field) > 254 ? 'M' : 'C';
        case db::FieldType::Integer:
            return field.autoIncrement ? '+' : 'N';
        case db::FieldType::Boolean:
            return 'L';
        case db::FieldType::Blob:
            return 'B';
        default:
            return 'N';  // floating-point, decimal, date and time
    }
}

namespace {
// A small integer (SMALLINT, TINYINT): the server gives it a display width of at most 6.
bool petitEntier(const db::ColumnInfo& field) {
    return field.type == db::FieldType::Integer && field.size > 0 && field.size <= 6;
}
}  // namespace

QString CheminTableDbf(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) == 0) return fileName;
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".dbf"));
}

int TailleChampDBF(const db::ColumnInfo& field) {
    if (field.type == db::FieldType::Text) return field.size > 0 ? field.size + 1 : 255;
    return 0;
}

dbf::DbfField ColonneDBF(const QString& name, const db::ColumnInfo& field) {
    dbf::DbfField col;
    col.name = name.toUpper().left(10);
    col.type = TypeChampDBF(field);
    switch (col.type) {
        case 'C':
            col.length = TailleChampDBF(field);
            break;
        case 'M':
        case 'B':
            col.length = 10;
            break;
        case 'L':
            col.length = 1;
            break;
        case '+':
            col.length = 4;
            break;
        default:
            if (petitEntier(field)) {
                col.length = 4;
            } else if (field.type == db::FieldType::Integer) {
                col.length = 11;
            } else {
                col.length = 20;
                col.decimals = 4;
            }
            break;
    }
    return col;
}

bool ExportDBF(const QString& fileName, db::Dataset& query, const QStringList& fields,
               const QStringList& renames, const QString& progressCaption, ExtractionProgress* progress) {
    try {
        std::vector<int> sources;
        std::vector<dbf::DbfField> columns;
        for (int c : chosenFields(query, fields)) {
            const db::Field& f = query.Fields(c);
            QString name = f.FieldName();
            if (!renames.isEmpty()) {
                name = renamed(renames, name);
                if (name.isEmpty()) continue;  // with a rename list, only the fields it names
            }
            sources.push_back(c);
            columns.push_back(ColonneDBF(name, f.Info()));
        }
        dbf::DbfTable table(columns, dbf::DbfLevel::DBase4, QStringLiteral("CP1252"));
        {
            ProgressGuard shown(progress, query.RecordCount(), progressCaption);
            PositionGuard keep(query);
            for (query.First(); !query.Eof(); query.Next()) {
                const int record = table.AppendRecord();
                for (size_t i = 0; i < sources.size(); ++i)
                    copyValue(table, record, static_cast<int>(i), query.Fields(sources[i]));
                shown.Step();
            }
        }
        table.Save(CheminTableDbf(fileName));
        return true;
    } catch (const std::exception& e) {
        if (ServerLog)
            ServerLog->AddMsgError(
                QStringLiteral("Erreur lors de l'export : %1").arg(QString::fromUtf8(e.what())),
                QStringLiteral("Fonction ExportDBF"));
        // The dBase layer's refusals reach callers as extraction errors with the same message.
        if (const auto* d = dynamic_cast<const dbf::DbfError*>(&e)) throw ExtractionError(d->text());
        throw;
    }
}

}  // namespace qor
