#pragma once
// Failures of the dBase layer: unreadable file, value that does not fit its column, SQL refused.
#include <QString>
#include <stdexcept>

namespace qor::dbf {

class DbfError : public std::runtime_error {
  public:
    explicit DbfError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace qor::dbf
