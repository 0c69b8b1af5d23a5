#pragma once
// The suite's one password routine, shared by every program that stores or checks a user's password.
// Users type their password in any letter case, so the text is first trimmed and upper-cased, then
// hashed with argon2id (libsodium). The stored text carries the algorithm, its cost parameters and
// the random salt together with the hash ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), so a
// password stored with older costs still checks after the costs change.
#include <QString>

namespace qor {

// The longest password a user may set, in characters once trimmed. Every field that sets one refuses a
// longer text with a message instead of cutting it: a password cut while typed behind a mask would be
// stored shorter than the user believes and his next login refused.
constexpr int kLongueurMaxMotDePasse = 10;

// True when the typed text, trimmed, is longer than a password may be.
bool MotDePasseTropLong(const QString& typed);

// The text that is hashed: trimmed, upper-cased.
QString NormalizePassword(const QString& typed);

// The text to store in UTILISATEURS.MOT_DE_PASSE for a typed password. Every call draws a new salt,
// so two users with the same password get different texts. Throws EQorError when hashing fails
// (the machine cannot spare the memory the function needs).
QString HashPassword(const QString& typed);

// True when `stored` is the hash of the typed password (after normalisation). An empty, truncated or
// foreign `stored` text never matches.
bool CheckPassword(const QString& typed, const QString& stored);

}  // namespace qor
