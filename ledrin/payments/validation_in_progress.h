#pragma once
// Why a payment write waited for another workstation and failed: the payments' validation wizard
// holds the generation flag "E" of the establishments it validates, and the payment tables with it,
// from its first page to "Terminer" (the entries' generation and the session validation take the
// same flag). A write that met those locks tells the user that, not to try again at once.
#include <QString>
#include <QStringList>
#include <exception>

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// The text telling that such a run holds the first of `etablissements` whose flag is held; empty
// when none is.
QString MotifValidationEnCours(TdmMain& dm, const QStringList& etablissements);

// Whether the failure is a wait for another user's locks that ended (lock time-out, deadlock), as the
// database or this program's writers report it.
bool AttenteVerrouEchouee(const std::exception& e);

}  // namespace qor::ledrin::payments
