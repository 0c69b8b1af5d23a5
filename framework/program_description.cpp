#include "framework/program_description.h"

#include <QRegularExpression>

namespace qor {

namespace {

ProgramDescription& current() {
    static ProgramDescription description;
    return description;
}

}  // namespace

const ProgramDescription& currentProgram() { return current(); }

void setCurrentProgram(const ProgramDescription& description) { current() = description; }

QString establishmentFlagColumn() {
    // A column name cannot be a bound parameter: it is checked to be a plain name before it is used.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    const QString& column = current().establishmentFlagColumn;
    return plainName.match(column).hasMatch() ? column : QStringLiteral("COMPTA_GENE");
}

}  // namespace qor
