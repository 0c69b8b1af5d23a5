#pragma once
// The execute step of the change of year and its one outcome for both bases. The new base is written
// in one transaction under the multi-workstation protocol and commits first: it alone can meet a
// concurrency refusal or a lock time-out, and then both bases are rolled back. The previous base's
// writes come after and are idempotent; the new base records them as owed (BASCULEMENTS), so that a
// failure between the two commits is completed by the administration program's next start. Never
// is one base committed and the other silently not.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/connection.h"

namespace qor::torvane::rollover {

class TdmAssistBasculement;
class TdmAssistBasculementLedrin;

struct ResultatBasculement {
    bool reussi = false;
    bool anterieureMarquee = false;  // false after success: the next start marks the previous base
    QString erreur;                  // the failure's text
    QString refus;                   // the program's sentence when the change was refused before any write
    QStringList etapes;              // the steps run, in order
};

struct PointsBasculement {
    // Test seams: after the copies, before the new base commits; after it, before the previous one.
    std::function<void()> avantCommitNouvelle;
    std::function<void()> avantCommitAncienne;
};

// Runs the copies in their fixed order on the modules' connections; `vuren` is the list SauveVUREN
// filled (empty: the previous base's transaction is opened here).
ResultatBasculement Executer(TdmMain& dm, TdmAssistBasculement& annee, TdmAssistBasculementLedrin& ledrin,
                             const QStringList& vuren, const PointsBasculement& points = {});

// At the administration program's start: every change of year the new base recorded whose previous
// base is not marked yet is marked now (through `connecter`, which opens that base). The number of
// bases marked; an unreachable previous base stays owed and is logged.
int AcheverBasculements(TdmMain& dm,
                        const std::function<void(db::Connection&, const QString& base, const QString& serveur, unsigned port)>& connecter);

// The same at the program's start, over the previous bases' application account: nothing when no
// change of year is owed (or when the base does not hold the table yet).
int AcheverBasculementsAuDemarrage(TdmMain& dm);

// At the program's start: the application lock a dead change-of-year wizard left on the previous base
// is lifted (TdmAssistBasculement::LeverVerrouAbandonne), over the installation's previous-year
// settings unless `anterieure` names the base. True when lifted.
bool LeverVerrouAbandonneAuDemarrage(TdmMain& dm, const std::optional<db::ConnectionParams>& anterieure = std::nullopt);

}  // namespace qor::torvane::rollover
