#include "framework/server_refusals.h"

#include <QRegularExpression>
#include <functional>

#include "framework/exceptions.h"
#include "framework/message_catalogue.h"
#include "platform/db/query.h"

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

namespace {

// The server's sentences (English whatever its language setting for these two), and the program's.
const QString kAttenteServeur = QStringLiteral("Lock wait timeout exceeded; try restarting transaction");
const QString kInterblocageServeur = QStringLiteral("Deadlock found when trying to get lock; try restarting transaction");
const QString kAttenteDebut = QStringLiteral("Lock wait timeout exceeded");
const QString kInterblocageDebut = QStringLiteral("Deadlock found when trying to get lock");

QString attenteTexte() {
    return QStringLiteral("les informations à enregistrer sont en cours de modification sur un autre poste ; rien n'a été "
                          "enregistré. Veuillez re-essayer dans un instant.");
}
QString interblocageTexte() {
    return QStringLiteral("l'enregistrement s'est croisé avec celui d'un autre poste ; rien n'a été enregistré. Veuillez "
                          "re-essayer.");
}

// What a flag stands for: the long operations that hold one.
QString operationDuFlag(const QString& flag) {
    if (flag == QLatin1String("E")) return QStringLiteral("Une génération d'écritures ou une validation de session");
    return QStringLiteral("L'opération « %1 »").arg(flag);
}

}  // namespace

bool ContientParolesDeVerrou(const QString& text) {
    return text.contains(kAttenteDebut) || text.contains(kInterblocageDebut);
}

bool EstAttenteDeVerrou(std::exception_ptr error) {
    for (int profondeur = 0; error && profondeur < 32; ++profondeur) {
        std::exception_ptr suivante;
        try {
            std::rethrow_exception(error);
        } catch (const db::DbConflict&) {
            return true;
        } catch (const db::DbError& e) {
            return ContientParolesDeVerrou(e.text());
        } catch (const EQorError& e) {
            if (ContientParolesDeVerrou(e.Message())) return true;
            suivante = e.Cause();
        } catch (const std::exception& e) {
            return ContientParolesDeVerrou(QString::fromUtf8(e.what()));
        } catch (...) {
            return false;
        }
        error = suivante;
    }
    return false;
}

QString ParolesDeVerrouTraduites(const QString& text) {
    if (!ContientParolesDeVerrou(text)) return text;
    QString result = text;
    // The whole sentence first, then its first half alone (a text cut after it).
    const auto remplacer = [&result](const QString& complet, const QString& debut, const QString& francais) {
        for (const QString& s : {complet, debut}) {
            qsizetype at;
            while ((at = result.indexOf(s)) >= 0) {
                // Capitalised at the start of the text or of a sentence, in lower case after a colon.
                const QString before = result.left(at).trimmed();
                const bool debutDePhrase = before.isEmpty() || before.endsWith(QLatin1Char('.')) ||
                                           before.endsWith(QLatin1Char('\r')) || before.endsWith(QLatin1Char('\n'));
                QString mots = francais;
                if (debutDePhrase) mots[0] = mots[0].toUpper();
                result.replace(at, s.size(), mots);
            }
        }
    };
    remplacer(kAttenteServeur, kAttenteDebut, attenteTexte());
    remplacer(kInterblocageServeur, kInterblocageDebut, interblocageTexte());
    return result;
}

namespace {

// One line per flag held by a live session (flag_tenu), naming its operation, its establishment and
// the workstation: the holder's address as the server sees it (the same account sees its own
// sessions). W_FLAGS is a plain table read outside any snapshot. `condition` narrows the flags read
// (constant text; the values are bound).
QStringList lignesDetenteurs(db::Connection& connection, const QString& condition,
                             const std::function<void(db::Query&)>& lier) {
    db::Query q(&connection,
                QStringLiteral("SELECT F.FLAG, F.ETABLISSEMENT_ID, COALESCE(F.CONNEXION = CONNECTION_ID(), 0), "
                               "(SELECT SUBSTRING_INDEX(P.HOST, ':', 1) FROM information_schema.PROCESSLIST P WHERE P.ID = F.CONNEXION) "
                               "AS POSTE FROM W_FLAGS F WHERE flag_tenu(F.CONNEXION, F.JETON) AND ") +
                    condition + QStringLiteral(" ORDER BY F.POSE_LE, F.ETABLISSEMENT_ID, F.FLAG"));
    if (lier) lier(q);
    q.Open();
    QStringList lignes;
    for (; !q.Eof(); q.Next()) {
        const QString poste = q.Fields(3).AsString();
        const QString ou = q.Fields(2).AsInteger() == 1 ? QStringLiteral("ce poste")
                           : poste.isEmpty()           ? QStringLiteral("un autre poste")
                                                       : QStringLiteral("le poste ") + poste;
        lignes << QStringLiteral("%1 est en cours pour l'établissement %2 sur %3.")
                      .arg(operationDuFlag(q.Fields(0).AsString()), q.Fields(1).AsString(), ou);
    }
    return lignes;
}

}  // namespace

QString DetenteursAutresPostes(db::Connection& connection) {
    try {
        // Only the flags of other live sessions: a flag without a holder recorded names nobody.
        return lignesDetenteurs(connection, QStringLiteral("F.CONNEXION IS NOT NULL AND F.CONNEXION <> CONNECTION_ID()"), {})
            .join(QLatin1Char('\r'));
    } catch (...) {
        return QString();
    }
}

QString DetenteurDuFlag(db::Connection& connection, const QString& etablissement, const QString& flag) {
    try {
        return lignesDetenteurs(connection, QStringLiteral("F.ETABLISSEMENT_ID = :e AND F.FLAG = :f"),
                                [&](db::Query& q) {
                                    q.ParamByName(QStringLiteral("e")).SetAsString(etablissement);
                                    q.ParamByName(QStringLiteral("f")).SetAsString(flag);
                                })
            .join(QLatin1Char('\r'));
    } catch (...) {
        return QString();
    }
}

}  // namespace qor
