#pragma once
// Exceptions by which data modules report what screens handle by class.
#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

namespace qor {

// The suite's base error: carries a French text shown to the user as it is.
// An error made while another is being handled (a data module's catch that turns the server's error
// into its own, "Mise à jour de la BD impossible" or a request for another attempt) keeps that one as
// its cause, so that a save can still tell a value the base refused from a concurrent change
// (server_refusals.h).
class EQorError : public std::runtime_error {
public:
    explicit EQorError(const QString& text) : std::runtime_error(text.toStdString()), cause_(std::current_exception()) {}
    QString Message() const { return QString::fromUtf8(what()); }
    // The error being handled when this one was made; null when none was.
    const std::exception_ptr& Cause() const { return cause_; }

private:
    std::exception_ptr cause_;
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
