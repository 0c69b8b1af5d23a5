#pragma once
// The extraction files of the suite: the rows a list window shows, written for spreadsheets and
// other tools either as an XML document (UTF-16, root EXTRACTION_QOR with its PARAMETRES envelope)
// or as a dBase IV table. Every XML extraction of every program, generic or written for one list,
// builds its file with ExtractionDocument (on pugixml), so the envelope, its timestamp and the
// file's encoding are written in one place. The writers write the whole file or nothing: the file
// is replaced only once it is complete, so a failure leaves what was there before.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/dbf/dbf_table.h"

namespace qor {

class ExtractionError : public std::runtime_error {
  public:
    explicit ExtractionError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The progress of a long export, shown by the program (a small window that stays on top: bar,
// no label, no cancel button). The writer only reports; it never waits for the display.
class ExtractionProgress {
  public:
    virtual ~ExtractionProgress() = default;
    // `maximum` steps are coming; `caption` titles the display.
    virtual void Open(int maximum, const QString& caption) = 0;
    // One step done; `text` is what a label would show.
    virtual void Step(const QString& text) = 0;
    virtual void Close() = 0;
};

// Where EXERCICE stands in PARAMETRES: the generic writers put it after ETABLISSEMENT; the writers
// of one list (balance, journals, suppliers...) put it before.
enum class EnvelopeOrder { Generic, Module };

// The PARAMETRES of an extraction: MODULE, EXTRACTION, VERSION "1.1", then ETABLISSEMENT and EXERCICE
// in the envelope's order, then the further ones, then HORODATAGE.
struct ExtractionEnvelope {
    QString module;         // MODULE: the program that writes the file
    QString establishment;  // ETABLISSEMENT: the current establishment's id
    int exercise = 0;       // EXERCICE
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QDateTime timestamp;  // HORODATAGE; the current date and time when not set
    EnvelopeOrder order = EnvelopeOrder::Generic;
    // A list of the whole agency names its establishment AGENCE.
    QString establishmentElement = QStringLiteral("ETABLISSEMENT");
    // Further PARAMETRES of a list's own writer (name, text), written in this order after the
    // establishment and the year and before HORODATAGE: a cash office's list names its régisseur.
    // None by default, so that every other file keeps its bytes.
    std::vector<std::pair<QString, QString>> further;

    // The generic writers' values: the running program's internal name, the establishment the
    // provider names, AnneeExercice and FormatDateCourt.
    static ExtractionEnvelope Current();
    // A list's own writer: the program and the establishment it writes for, the year; the year before
    // the establishment; the program's short date format.
    static ExtractionEnvelope ForModule(const QString& module, const QString& establishment, int exercise);

    // HORODATAGE: the short date, a blank and the long time of `timestamp` (or now).
    QString Horodatage() const;
};

// Which encoding an XML extraction is written in: UTF-16 (little-endian with its byte-order mark) is
// what the extraction files carry; UTF-8 for files whose readers ask for it.
enum class XmlEncoding { Utf16, Utf8 };

// An element of an extraction being built. Names must be XML names and texts XML characters: a bad
// one raises ExtractionError (nothing is written then).
class ExtractionElement {
  public:
    explicit ExtractionElement(pugi::xml_node node) : node_(node) {}
    ExtractionElement Add(const QString& name);
    // A child element holding `text` (an empty text gives an empty element).
    ExtractionElement AddText(const QString& name, const QString& text);
    ExtractionElement& SetAttribute(const QString& name, const QString& value);

  private:
    pugi::xml_node node_;
};

// An XML extraction: the declaration, the root EXTRACTION_QOR with its PARAMETRES (EXTRACTION =
// `extraction`), then the list element `listName` that the writer fills with its rows.
class ExtractionDocument {
  public:
    ExtractionDocument(const ExtractionEnvelope& envelope, const QString& extraction, const QString& listName,
                       XmlEncoding encoding = XmlEncoding::Utf16);
    ~ExtractionDocument();
    ExtractionDocument(const ExtractionDocument&) = delete;
    ExtractionDocument& operator=(const ExtractionDocument&) = delete;

    ExtractionElement List() { return ExtractionElement(list_); }
    // The file's bytes: indented by two blanks, one element per line.
    QByteArray Bytes() const;
    // Writes the whole file or nothing. Raises ExtractionError: "Erreur d'écriture dans le flux" when
    // the disk is full, else a text naming the file.
    void Save(const QString& fileName) const;

  private:
    std::unique_ptr<pugi::xml_document> doc_;
    pugi::xml_node list_;
    XmlEncoding encoding_;
};

// The running program's internal name (what its version information called "InternalName").
QString GetInternalName();
void SetInternalName(const QString& name);
// Where Current() reads the current establishment's id; the program sets it once its
// establishment objects exist.
void SetCurrentEstablishmentProvider(std::function<QString()> provider);

// Writes the rows of `query` as an XML extraction: PARAMETRES, then an element named after the
// extraction holding one element of the same name per row, one child per field (named after the
// field or its new name from `renames`, lines "FIELD=NAME"), with the field's value as text.
// `fields` chooses and orders the fields (all when empty). The query is left on the row it was on.
// A name that is not a field, a name that cannot be an XML element (a space in the extraction's
// name) or a file that cannot be written raises ExtractionError and writes nothing.
bool ExportXML(const QString& fileName, const QString& extractionName, db::Dataset& query,
               const QStringList& renames = QStringList(), const QStringList& fields = QStringList(),
               const ExtractionEnvelope& envelope = ExtractionEnvelope::Current(),
               XmlEncoding encoding = XmlEncoding::Utf16);

// The dBase table an extraction to `fileName` writes: named after the chosen file with the ".dbf"
// extension, in the chosen file's folder.
QString CheminTableDbf(const QString& fileName);

// Writes the rows of `query` as a dBase IV table (CP1252) at CheminTableDbf(fileName), one column per field in order (with a
// rename list, only the fields it renames, under their new names), named in upper case and cut
// to 10 characters, typed by TypeChampDBF. A value that does not fit its column is refused, never
// cut. A failure is logged ("Erreur lors de l'export : ...", detail "Fonction ExportDBF") and raised
// again (ExtractionError); the file is then left as it was.
bool ExportDBF(const QString& fileName, db::Dataset& query, const QStringList& fields = QStringList(),
               const QStringList& renames = QStringList(), const QString& progressCaption = QString(),
               ExtractionProgress* progress = nullptr);

// The dBase column a field becomes: texts C of their length plus one (a memo beyond 254), small
// integers (a display width of at most 6) N(4,0), a value that does not fit being refused, the
// server's auto-increment integers + (a 4-byte counter), other integers
// N(11,0), Booleans L, floating-point and decimal numbers N(20,4), dates and times N(20,4) holding
// the day count since 30 December 1899, blobs B.
char TypeChampDBF(const db::ColumnInfo& field);
// The width asked for the column (0: the type's own).
int TailleChampDBF(const db::ColumnInfo& field);
dbf::DbfField ColonneDBF(const QString& name, const db::ColumnInfo& field);

// The text a value takes in an XML extraction: texts as stored, numbers in the general format with
// "." (at most 15 significant digits), Booleans "Vrai"/"Faux", dates and times in the program's
// formats (a date-time at midnight without its time), empty for a null.
QString TexteExtraction(const db::Field& field, const ExtractionEnvelope& envelope);

}  // namespace qor
