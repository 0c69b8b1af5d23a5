/*
 * Builds the two subdivision messages around the parent account's number and sorts database errors
 * from the others by their dynamic type.
 */
#include "ledrin/ledger/ledger_errors.h"

#include "platform/db/db_error.h"

namespace qor::ledrin::ledger {

QString msg::SubdivisionMemeRacine(const QString& numeroPere) {
    return QStringLiteral(
               "Le numéro de compte d'une subdivision doit avoir la même racine que le compte père (") +
           numeroPere + QStringLiteral(").");
}

QString msg::SubdivisionDifferente(const QString& numeroPere) {
    return QStringLiteral("Le numéro de compte d'une subdivision doit être différent de celui du père (") +
           numeroPere + QStringLiteral(").");
}

unsigned CodeErreurServeur(const std::exception& e) {
    const auto* db = dynamic_cast<const db::DbError*>(&e);
    return db ? db->code() : 0;
}

// Goes by the message text, not by the code: a refusal is recognised only while its message keeps
// this exact phrase, capital included.
bool EstRefusCumul(const std::exception& e) {
    return dynamic_cast<const db::DbError*>(&e) != nullptr &&
           QString::fromUtf8(e.what()).contains(QStringLiteral("Cumul du compte"));
}

}  // namespace qor::ledrin::ledger
