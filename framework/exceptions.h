#pragma once
// Exceptions by which data modules report what screens handle by class.
#include <QString>
#include <stdexcept>
#include <string>

namespace qor {

// The suite's base error: carries a French text shown to the user as it is.
class EQorError : public std::runtime_error {
public:
    explicit EQorError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// Another user changed, since this transaction began, data that this transaction changed.
class EConcurrence : public EQorError {
public:
    EConcurrence();
    explicit EConcurrence(const QString& text) : EQorError(text) {}
    static const QString& Texte();
};

class EDBKeyViolation : public EQorError {
public:
    using EQorError::EQorError;
};
class EDBMAJDeadLock : public EQorError {
public:
    using EQorError::EQorError;
};
class EDBMAJImpossible : public EQorError {
public:
    using EQorError::EQorError;
};
// A save asks to be tried again (at most three attempts) or to stop.
class EDBRetenter : public EQorError {
public:
    using EQorError::EQorError;
};
class EDBRemonter : public EQorError {
public:
    using EQorError::EQorError;
};

}  // namespace qor
