#pragma once
// The save of a budget document: write it and commit under the multi-workstation protocol; when
// another user changed the same data meanwhile, roll back and write it again, at most `nbTentatives`
// times. Nothing is ever half-saved: every attempt that does not commit is rolled back.
#include <QString>
#include <functional>
#include <utility>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_refusals.h"

namespace qor::pilvo {

// A cumulative counter could not be updated, or a deletion or validation met a concurrent one; some
// saves retry on it.
class EDBMAJCumul : public EQorError {
  public:
    using EQorError::EQorError;
};

enum class IssueSauvegarde {
    Sauvee,    // committed
    Arretee,   // the write could not be done (EDBMAJImpossible): no retry, its message
    Remontee,  // the write asked to stop (EDBRemonter): "Mise à jour impossible\r" + its message
    Epuisee,   // every attempt met a concurrent change: the concurrency message
};

struct ResultatSauvegarde {
    ResultatSauvegarde() = default;
    ResultatSauvegarde(IssueSauvegarde i, QString m, QString r = QString())
        : issue(i), message(std::move(m)), raison(std::move(r)) {}
    IssueSauvegarde issue = IssueSauvegarde::Epuisee;
    QString message;  // the warning for the user; empty when saved
    QString raison;   // the base's refusal that stopped the save (server_refusals.h); empty when none
};

// The warning after the last failed attempt.
const QString& TexteSauvegardeImpossible();
// What a screen tells of a failed save that has no message of its own: the base's refusal when there
// was one, else the warning after the last attempt.
QString TexteEchecSauvegarde(const ResultatSauvegarde& r);

// Runs the loop; `ecrire` writes the document inside the open transaction. `ERetry` (EDBRetenter or
// EDBMAJCumul) is the class the commit raises on a concurrent change and the class the write may
// raise to ask for another attempt. Any other error is rolled back, logged by `journal` and passed on.
// A request for another attempt that the base's refusal of a value caused (too long, null, out of
// range) stops the loop at once: it is told as that refusal, naming the field. When the attempts run
// out, the last one's reason is told (a key already used, a row referred to that is gone), and only a
// real conflict gets the concurrency message. "Impossible" gets the refused value's field after it.
template <class ERetry>
ResultatSauvegarde SauverAvecReprises(TdmMain& dm, int nbTentatives, const std::function<void()>& ecrire,
                                      const std::function<void(const QString&)>& journal = {}) {
    ResultatSauvegarde r;
    bool finie = false;
    QString raison;
    try {
        for (int tentative = 0; tentative < nbTentatives && !finie; ++tentative) {
            dm.StartTrans(true);
            try {
                ecrire();
                dm.CommitTransEx(ERetry(EConcurrence::Texte()));
                r = {IssueSauvegarde::Sauvee, QString(), QString()};
                finie = true;
            } catch (const ERetry&) {
                if (dm.InTransaction()) dm.Rollback();
                raison = RaisonRefus(std::current_exception());
                if (!raison.isEmpty() && RefusDefinitif(std::current_exception())) break;
            }
        }
        if (!finie)
            r = raison.isEmpty() ? ResultatSauvegarde{IssueSauvegarde::Epuisee, TexteSauvegardeImpossible(), QString()}
                                 : ResultatSauvegarde{IssueSauvegarde::Arretee, raison, raison};
    } catch (const EDBMAJImpossible& e) {
        // The write's own words, and the value the base refused when that was the cause (a key or a
        // row gone the write has worded already).
        const QString cause = RefusDefinitif(std::current_exception()) ? RaisonRefus(std::current_exception()) : QString();
        r = {IssueSauvegarde::Arretee, cause.isEmpty() ? e.Message() : e.Message() + QLatin1Char('\r') + cause, cause};
    } catch (const EDBRemonter& e) {
        r = {IssueSauvegarde::Remontee, QStringLiteral("Mise à jour impossible\r") + e.Message(), QString()};
    } catch (const std::exception& e) {
        if (dm.InTransaction()) dm.Rollback();
        if (journal) journal(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()));
        throw;
    }
    if (dm.InTransaction()) dm.Rollback();
    return r;
}

}  // namespace qor::pilvo
