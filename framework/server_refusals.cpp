#include "framework/server_refusals.h"

#include <QRegularExpression>

#include "framework/exceptions.h"
#include "framework/message_catalogue.h"

namespace qor {

namespace {

QString catalogue(int n) { return QString::fromUtf8(CatalogueMessages[static_cast<std::size_t>(n - 1)].text); }

// The first capture of `pattern` in the server's text, empty when it does not match.
QString capture(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The column the server names: "column 'X'", "Column 'X'" or "column `base`.`table`.`X`".
QString colonne(const QString& text) {
    QString c = capture(text, QStringLiteral("[Cc]olumn '([^']+)'"));
    if (c.isEmpty()) c = capture(text, QStringLiteral("[Cc]olumn (?:`[^`]*`\\.)*`([^`]+)`"));
    return c;
}

const QString kNonMisesAJour = QStringLiteral(" : données non mises à jour.");

// Walks the chain of causes to the first server error or conflict: `surRefus` says whether that
// server error is a refusal.
enum class Rencontre { Rien, Conflit, Refus };
template <class F>
Rencontre parcourir(std::exception_ptr error, F&& surRefus) {
    for (int profondeur = 0; error && profondeur < 32; ++profondeur) {
        std::exception_ptr suivante;
        try {
            std::rethrow_exception(error);
        } catch (const EConcurrence&) {
            return Rencontre::Conflit;
        } catch (const db::DbConflict&) {
            return Rencontre::Conflit;
        } catch (const db::DbError& e) {
            return surRefus(e) ? Rencontre::Refus : Rencontre::Rien;
        } catch (const EQorError& e) {
            suivante = e.Cause();
        } catch (...) {
            return Rencontre::Rien;
        }
        error = suivante;
    }
    return Rencontre::Rien;
}

}  // namespace

QString TexteRefusServeur(const db::DbError& error) {
    const QString text = error.text();
    // A business rule's refusal speaks for itself (or its module words it): no field to name.
    if (dynamic_cast<const db::DbRuleRefusal*>(&error) || db::StripRuleWrapping(text) != text) return QString();
    // What the server names, each empty when its text does not say.
    const QString champ = colonne(text);
    const QString cleEtrangere = capture(text, QStringLiteral("FOREIGN KEY \\(`([^`]+)`"));
    const auto valeur = [&](const QString& phrase, const QString& sansChamp) {
        return (champ.isEmpty() ? sansChamp : phrase.arg(champ)) + kNonMisesAJour;
    };
    switch (error.code()) {
        case 1406:
            return valeur(QStringLiteral("La valeur donnée au champ « %1 » est plus longue que ce qu'il peut contenir"),
                          QStringLiteral("Une valeur est plus longue que ce que son champ peut contenir"));
        case 1048:
            return valeur(QStringLiteral("Le champ « %1 » doit être renseigné"), QStringLiteral("Un champ doit être renseigné"));
        case 1264:
            return valeur(QStringLiteral("La valeur donnée au champ « %1 » dépasse ce qu'il peut contenir"),
                          QStringLiteral("Une valeur dépasse ce que son champ peut contenir"));
        case 1265:
        case 1366:
        case 1292:
            return valeur(QStringLiteral("La valeur donnée au champ « %1 » n'est pas valide"),
                          QStringLiteral("Une valeur n'est pas valide pour son champ"));
        case 4025: {
            const QString controle = capture(text, QStringLiteral("CONSTRAINT `([^`]+)`"));
            return (controle.isEmpty() ? QStringLiteral("Une valeur ne respecte pas un contrôle de la base")
                                       : QStringLiteral("Une valeur ne respecte pas le contrôle « %1 »").arg(controle)) +
                   kNonMisesAJour;
        }
        case 1062:
        case 1586: {
            const QString doublon = capture(text, QStringLiteral("Duplicate entry '(.*)' for key"));
            const QString cle = capture(text, QStringLiteral("for key '([^']+)'")).section(QLatin1Char('.'), -1);
            if (cle.isEmpty()) return catalogue(kMsgDoublon);
            return catalogue(kMsgDoublon) + QStringLiteral("\rLa valeur « %1 » est déjà enregistrée (clé %2).").arg(doublon, cle);
        }
        case 1452: {
            const QString table = capture(text, QStringLiteral("REFERENCES `([^`]+)`"));
            if (cleEtrangere.isEmpty()) return catalogue(kMsgEnregistrementSupprime);
            return catalogue(kMsgEnregistrementSupprime) +
                   QStringLiteral("\rLe champ « %1 » désigne une ligne absente de la table %2.").arg(cleEtrangere, table);
        }
        case 1451: {
            const QString table = capture(text, QStringLiteral("fails \\((?:`[^`]*`\\.)*`([^`]+)`"));
            if (cleEtrangere.isEmpty()) return catalogue(kMsgEnregistrementSupprime);
            return QStringLiteral("Des lignes de la table %1 désignent encore cette information par leur champ « %2 »")
                       .arg(table, cleEtrangere) +
                   kNonMisesAJour;
        }
        default:
            return QString();
    }
}

QString RaisonRefus(std::exception_ptr error) {
    QString raison;
    parcourir(error, [&](const db::DbError& e) {
        raison = TexteRefusServeur(e);
        return !raison.isEmpty();
    });
    return raison;
}

bool RefusDefinitif(std::exception_ptr error) {
    return parcourir(error, [](const db::DbError& e) { return dynamic_cast<const db::DbValueRefused*>(&e) != nullptr; }) ==
           Rencontre::Refus;
}

}  // namespace qor
