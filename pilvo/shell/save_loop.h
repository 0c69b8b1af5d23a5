#pragma once
// The save of a budget document: write it and commit under the multi-workstation protocol; when
// another user changed the same data meanwhile, roll back and write it again, at most `nbTentatives`
// times. Nothing is ever half-saved: every attempt that does not commit is rolled back.
#include <QString>
#include <functional>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"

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
    IssueSauvegarde issue = IssueSauvegarde::Epuisee;
    QString message;  // the warning for the user; empty when saved
};

// The warning after the last failed attempt.
const QString& TexteSauvegardeImpossible();

// Runs the loop; `ecrire` writes the document inside the open transaction. `ERetry` (EDBRetenter or
// EDBMAJCumul) is the class the commit raises on a concurrent change and the class the write may
// raise to ask for another attempt. Any other error is rolled back, logged by `journal` and passed on.
template <class ERetry>
ResultatSauvegarde SauverAvecReprises(TdmMain& dm, int nbTentatives, const std::function<void()>& ecrire,
                                      const std::function<void(const QString&)>& journal = {}) {
    ResultatSauvegarde r;
    bool finie = false;
    try {
        for (int tentative = 0; tentative < nbTentatives && !finie; ++tentative) {
            dm.StartTrans(true);
            try {
                ecrire();
                dm.CommitTransEx(ERetry(EConcurrence::Texte()));
                r = {IssueSauvegarde::Sauvee, QString()};
                finie = true;
            } catch (const ERetry&) {
                if (dm.InTransaction()) dm.Rollback();
            }
        }
        if (!finie) r = {IssueSauvegarde::Epuisee, TexteSauvegardeImpossible()};
    } catch (const EDBMAJImpossible& e) {
        r = {IssueSauvegarde::Arretee, e.Message()};
    } catch (const EDBRemonter& e) {
        r = {IssueSauvegarde::Remontee, QStringLiteral("Mise à jour impossible\r") + e.Message()};
    } catch (const std::exception& e) {
        if (dm.InTransaction()) dm.Rollback();
        if (journal) journal(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()));
        throw;
    }
    if (dm.InTransaction()) dm.Rollback();
    return r;
}

}  // namespace qor::pilvo
