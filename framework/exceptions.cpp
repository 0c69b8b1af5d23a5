#include "framework/exceptions.h"

namespace qor {

const QString& EConcurrence::Texte() {
    static const QString text = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur.\rVeuillez re-essayer");
    return text;
}

EConcurrence::EConcurrence() : EQorError(Texte()) {}

}  // namespace qor
