/*
 * Turns the outcome of a reception's save into a yes or no with the text to show; once the base
 * has committed, the answer stays true even when the zip could not be marked, since the data is
 * already in and the user only needs a warning.
 */
#include "pilvo/transfers/flagged_zip.h"

#include "framework/main_data_module.h"
#include "framework/transfers.h"

namespace qor::pilvo::transfers {

bool ReceptionSauvee(TdmMain& dm, const ResultatSauvegarde& s, TCopieMarquee* copie, const QString& zip,
                     const QString& tag, bool& zipMarque, QString& message) {
    switch (s.issue) {
        case IssueSauvegarde::Sauvee:
            zipMarque = copie && copie->Installer();
            if (!zipMarque) {
                message = TexteZipNonMarque(zip);
                dm.Log('W', QStringLiteral("PILVO : ") + message, tag);
            }
            return true;
        case IssueSauvegarde::Epuisee:
            message = QStringLiteral("Base en cours de modifications. Veuillez re-essayer ultérieurement. ");
            break;
        case IssueSauvegarde::Arretee:
        case IssueSauvegarde::Remontee:
            message = s.message;
            break;
    }
    return false;
}

}  // namespace qor::pilvo::transfers
