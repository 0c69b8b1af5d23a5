#pragma once
// What a reception tells the user when it committed but the flagged copy of the set could not take
// the received zip's place: the base holds the reception, the zip still reads as not received.
#include <QDir>
#include <QString>

#include "pilvo/shell/save_loop.h"

namespace qor {
class TCopieMarquee;
class TdmMain;
}

namespace qor::pilvo::transfers {

inline QString TexteZipNonMarque(const QString& zip) {
    return QStringLiteral(
               "La réception a été effectuée, mais le fichier « %1 » n'a pas pu être marqué comme réceptionné : il "
               "reste tel qu'il a été reçu. Vérifiez les droits sur son dossier et ne le réceptionnez pas une seconde "
               "fois.")
        .arg(QDir::toNativeSeparators(zip));
}

// The outcome of a reception's save. True when it committed: `zipMarque` then says whether the
// flagged copy (none when null) took the zip's place, and when it did not `message` tells it (also to
// `dm`'s log under `tag`). False when it was not saved, `message` telling why.
bool ReceptionSauvee(TdmMain& dm, const ResultatSauvegarde& s, TCopieMarquee* copie, const QString& zip,
                     const QString& tag, bool& zipMarque, QString& message);

}  // namespace qor::pilvo::transfers
