#include "framework/ui/guarded_handler.h"

#include <cstdio>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "platform/db/db_error.h"

namespace qor {

namespace {

ApplicationErrorHandler& installedHandler() {
    static ApplicationErrorHandler handler;
    return handler;
}

const QString kTag = QStringLiteral("HandleApplicationError");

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

bool IsConcurrencyError(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const EConcurrence&) {
        return true;
    } catch (const db::DbConflict&) {
        return true;
    } catch (const db::DbError&) {
        return false;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return text.contains(QLatin1String("40001")) || text.contains(QLatin1String("Lock wait timeout"));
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

void DefaultApplicationErrorHandler(std::exception_ptr error) {
    try {
        // First end the transaction the failed handler may have left open: nothing half-written stays.
        CloseFailedTransaction();
        const QString text = ExceptionText(error);
        const bool concurrency = IsConcurrencyError(error);
        if (TdmMain* dm = dmMain()) {
            if (concurrency)
                dm->Log('W', QStringLiteral("accès concurrentiel : ") + text, kTag);
            else
                dm->Log('E', text, kTag);
        }
        if (concurrency)
            MessageDlgQOR(EConcurrence::Texte(), mtWarning, mbOKOnly, 0);
        else
            MessageDlgQOR(text, mtError, mbOKOnly, 0);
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
