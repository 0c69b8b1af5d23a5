#include "pilvo/shell/save_loop.h"

namespace qor::pilvo {

const QString& TexteSauvegardeImpossible() {
    static const QString t = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
        "sauvegardées.\rVeuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}

QString TexteEchecSauvegarde(const ResultatSauvegarde& r) { return r.raison.isEmpty() ? TexteSauvegardeImpossible() : r.raison; }

}  // namespace qor::pilvo
