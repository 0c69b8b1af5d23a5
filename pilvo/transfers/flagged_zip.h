#pragma once
// What a reception tells the user when it committed but the flagged copy of the set could not take
// the received zip's place: the base holds the reception, the zip still reads as not received.
#include <QDir>
#include <QString>

namespace qor::pilvo::transfers {

inline QString TexteZipNonMarque(const QString& zip) {
    return QStringLiteral(
               "La réception a été effectuée, mais le fichier « %1 » n'a pas pu être marqué comme réceptionné : il "
               "reste tel qu'il a été reçu. Vérifiez les droits sur son dossier et ne le réceptionnez pas une seconde "
               "fois.")
        .arg(QDir::toNativeSeparators(zip));
}

}  // namespace qor::pilvo::transfers
