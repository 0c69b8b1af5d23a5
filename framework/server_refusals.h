#pragma once
// What the base refused, told in the user's words: a value too long, missing or out of range for its
// field, a key already used, a row referred to that is gone or a row still referred to. A save that
// the base refused for such a reason says so, naming the field; only a real conflict (another user's
// change, a lock held, a deadlock) gets the message that asks to try again.
#include <QString>
#include <exception>

#include "platform/db/db_error.h"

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

}  // namespace qor
