#include "framework/ui/guarded_handler.h"

#include "framework/message_catalogue.h"

#include <cstdio>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/server_log.h"
#include "framework/server_refusals.h"
#include "platform/db/db_error.h"

namespace qor {

namespace {

ApplicationErrorHandler& installedHandler() {
    static ApplicationErrorHandler handler;
    return handler;
}

const QString kTag = QStringLiteral("TMainForm.AppException");

}  // namespace

ApplicationErrorHandler SetApplicationErrorHandler(ApplicationErrorHandler handler) {
    ApplicationErrorHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

QString ExceptionText(std::exception_ptr error) {
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const EQorError& e) {
        return NettoyerMessageMySQL(e.Message());
    } catch (const std::exception& e) {
        return NettoyerMessageMySQL(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
    }
}

QString TexteErreurUtilisateur(std::exception_ptr error) {
    const QString text = ExceptionText(error);
    const QString raison = RaisonRefus(error);
    if (raison.isEmpty() || raison == text) return text;
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError&) {
        return raison;  // the server's own words give way to the field's
    } catch (...) {
    }
    // Under a message of the system's own, only a refused value is added: a key or a row gone is
    // what that message words already.
    return RefusDefinitif(error) ? text + QLatin1Char('\r') + raison : text;
}

bool IsConcurrencyError(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const EConcurrence&) {
        return true;
    } catch (const std::exception& e) {
        // A wait for another's lock, raised as it is or wrapped (its cause, or the server's sentence
        // in the message it was made into).
        return EstAttenteDeVerrou(error) || QString::fromUtf8(e.what()).contains(QLatin1String("40001"));
    } catch (...) {
        return false;
    }
}

void CloseFailedTransaction() {
    if (TdmMain* dm = dmMain(); dm && TdmModeleModule::Connected() && dm->InTransaction()) {
        try {
            dm->Rollback();
        } catch (const std::exception& e) {
            dm->Log('E', QString::fromUtf8(e.what()), kTag);
        }
    }
}

bool IsMessageForTheUser(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const EQorError&) {
        return true;
    } catch (const db::DbError&) {
        // The server refused the statement (a trigger's business rule, a duplicate key...): its text
        // tells the user what was refused.
        return true;
    } catch (...) {
        return false;
    }
}

QString UnexpectedErrorText() { return TexteErreurImprevue(); }

void DefaultApplicationErrorHandler(std::exception_ptr error) {
    try {
        // First end the transaction the failed handler may have left open: nothing half-written stays.
        CloseFailedTransaction();
        const QString text = ExceptionText(error);
        const ProgramDescription& program = currentProgram();
        const QString prefix = program.handlerLogPrefix.isEmpty() ? program.longLogPrefix : program.handlerLogPrefix;
        TdmMain* dm = dmMain();
        if (IsConcurrencyError(error)) {
            if (dm) dm->Log('W', prefix + QStringLiteral("accès concurrentiel : ") + text, kTag);
            // A wait for another's lock names, when it can, the long operation another workstation
            // runs (its flag), which is what holds a save up for long.
            QString detenteurs;
            if (dm && TdmModeleModule::Connected() && EstAttenteDeVerrou(error))
                detenteurs = DetenteursAutresPostes(dm->MyConnection());
            MessageDlgQOR(detenteurs.isEmpty() ? EConcurrence::Texte() : EConcurrence::Texte() + QLatin1Char('\r') + detenteurs,
                          mtWarning, mbOKOnly, 0);
        } else if (IsMessageForTheUser(error)) {
            if (dm) dm->Log('E', prefix + text, kTag);
            MessageDlgQOR(TexteErreurUtilisateur(error), mtError, mbOKOnly, 0);
        } else {
            if (dm) dm->Log('E', prefix + QStringLiteral("Erreur imprévue : ") + text, kTag);
            MessageDlgQOR(UnexpectedErrorText(), mtError, mbOKOnly, 0);
        }
    } catch (...) {
        // The handler is the last resort: a failure here can only be written out.
        std::fputs("qor: the application error handler failed\n", stderr);
    }
}

void HandleApplicationError(std::exception_ptr error) {
    try {
        if (const ApplicationErrorHandler& handler = installedHandler())
            handler(error);
        else
            DefaultApplicationErrorHandler(error);
    } catch (...) {
        std::fputs("qor: the application error handler failed\n", stderr);
    }
}

bool RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        HandleApplicationError(std::current_exception());
        return false;
    }
}

}  // namespace qor
