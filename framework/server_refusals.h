#pragma once
// What the base refused, told in the user's words: a value too long, missing or out of range for its
// field, a key already used, a row referred to that is gone or a row still referred to. A save that
// the base refused for such a reason says so, naming the field; only a real conflict (another user's
// change, a lock held, a deadlock) gets the message that asks to try again.
#include <QString>
#include <exception>

#include "platform/db/db_error.h"

namespace qor::db {
class Connection;
}

namespace qor {

// The message for a refusal of the server naming the field (or the key) it names; empty when the
// error is none of the refusals above (a conflict, a business rule, a lost connection, a syntax
// error...).
QString TexteRefusServeur(const db::DbError& error);

// The reason the base refused, found along the chain of causes of `error` (the error itself, then
// the error each EQorError was made from): the refusal's message. Empty when the chain holds no such
// refusal (a business rule's refusal is none: its own text or its module's words tell it), or meets a
// conflict first.
QString RaisonRefus(std::exception_ptr error);

// True when the chain of causes holds a value the base refuses whatever the moment (too long, null,
// out of range, against a check): another attempt of the same save would only be refused again.
bool RefusDefinitif(std::exception_ptr error);

// A wait for what another transaction holds (a lock wait that timed out, a deadlock): the error
// itself or one along its chain of causes, or the server's own sentence for it in a text the error
// was made from (a message built from e.what()).
bool EstAttenteDeVerrou(std::exception_ptr error);
bool ContientParolesDeVerrou(const QString& text);

// `text` with the server's sentence of a lock wait or of a deadlock put in the program's words (the
// rest of the text kept); unchanged when it holds none.
QString ParolesDeVerrouTraduites(const QString& text);

// What another workstation still at work holds on this base (the flags of its long operations, held
// while the session that set them lives: never a gone session's flag, whatever connection has its
// number since) and what a save may have waited for: one line per operation, naming it, its
// establishment and the workstation; empty when none is held or the base cannot be read. Never throws.
QString DetenteursAutresPostes(db::Connection& connection);

// Who holds the flag `flag` of `etablissement` while a live session holds it, in the same words
// (this workstation itself is "ce poste"; a flag without a holder recorded, "un autre poste"); empty
// when it is free or the base cannot be read. Never throws.
QString DetenteurDuFlag(db::Connection& connection, const QString& etablissement, const QString& flag);

}  // namespace qor
