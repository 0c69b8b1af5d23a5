/*
 * Carries a change of year through two transactions, one per base, then settles the marking of the
 * previous base, either at once or at a later start. Executer passes a running identifier maximum
 * between its two modules as the copies proceed, writes a BASCULEMENTS row at 'N' before the new
 * base commits, and turns it to 'O' once the previous base has committed. The start-up functions
 * look for rows still at 'N' and redo that last stretch, so the row is what links an interrupted
 * run to a later start.
 */
#include "torvane/rollover/rollover_run.h"

#include "framework/exceptions.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/torvane_program.h"

namespace qor::torvane::rollover {

namespace {

const QString kPrefixe = QStringLiteral("TORVANE : ");
const QString kTag = QStringLiteral("TfrmBasculement.Create");

// Must run after the previous base has committed: if it fails or is not reached, the row stays at
// 'N' and the marking is done again at a later start.
void marquerFait(db::Connection& nouvelle, const QString& base) {
    db::Run(nouvelle, QStringLiteral("UPDATE BASCULEMENTS SET MARQUEE = 'O' WHERE BASE_ANTERIEURE = :b"),
            {{QStringLiteral("b"), base}});
}

}  // namespace

// A std::exception raised inside either try block ends in the log and not at the caller; `reussi`
// tells on which side of the new base's commit it fell.
ResultatBasculement Executer(TdmMain& dm, TdmAssistBasculement& annee, TdmAssistBasculementLedrin& ledrin,
                             const QStringList& vuren, const PointsBasculement& points) {
    ResultatBasculement r;
    // Stands outside the try: a failure to open this transaction reaches the caller as an
    // exception, and neither rollback below is run.
    dm.StartTrans(true);
    try {
        if (vuren.isEmpty()) annee.StartTransOLD();
        // Another window may have finished this change since the wizard opened: told before any write.
        annee.ExigerExercices();
        annee.MaxIdCopie = 0;
        const int type = annee.Type();
        annee.BasculerDonneesCommunes();
        r.etapes << QStringLiteral("BasculerDonneesCommunes");
        if (type == kComptaBudgetaire || type == kLesDeux) {
            annee.BasculerFournisseurs();
            annee.BasculerReferencesCommandes();
            annee.BasculerClientsPrestations();
            annee.BasculerCodesServices();
            r.etapes << QStringLiteral("BasculerFournisseurs") << QStringLiteral("BasculerReferencesCommandes")
                     << QStringLiteral("BasculerClientsPrestations") << QStringLiteral("BasculerCodesServices");
        }
        if (type == kComptaGenerale || type == kLesDeux) {
            // The maximum is handed over and taken back so that it spans both modules: if the
            // earlier copies reached 900 and the ledger's reach 1200, the ledger starts from 900
            // and `annee` goes on from 1200.
            ledrin.MaxIdCopie = annee.MaxIdCopie;
            ledrin.NumeroVavuvMax = 0;
            r.etapes << ledrin.MAJComptabiliteGenerale();
            annee.MaxIdCopie = ledrin.MaxIdCopie;
            // Set to zero just before the copy, so a value above zero comes from this run; at zero
            // there is nothing to initialise from.
            if (ledrin.NumeroVavuvMax > 0) ledrin.InitNumeroVavuv();
        }
        if (annee.RegiesExistent()) {
            // The cash offices' receipts name bank branches and towns: without the general-accounting
            // copy, they come over here, before the cash offices.
            if (type == kComptaBudgetaire || type == kAucune) {
                ledrin.MaxIdCopie = annee.MaxIdCopie;
                ledrin.MAJAgencesBancaires();
                ledrin.MAJVillesBancaires();
                annee.MaxIdCopie = ledrin.MaxIdCopie;
                r.etapes << QStringLiteral("MAJAgencesBancaires") << QStringLiteral("MAJVillesBancaires");
            }
            annee.BasculerRegies();
            r.etapes << QStringLiteral("BasculerRegies");
        }
        // Waits for the last copy, cash offices included, when the running maximum has been
        // through both modules.
        annee.InitialiserGenIdentifiant(dm.GetNewId());
        // The previous base is owed its marking from the moment the new base holds the new year.
        const QString base = annee.Ancienne().Params().database;
        // Written inside the new base's transaction, so the debt is committed with the copied rows
        // or disappears with them. A row left by an earlier run is reused: it goes back to 'N'
        // with the current host and port.
        db::Run(annee.Nouvelle(),
                QStringLiteral("INSERT INTO BASCULEMENTS (BASE_ANTERIEURE, SERVEUR, PORT, MARQUEE) VALUES (:b, :s, :p, 'N') "
                               "ON DUPLICATE KEY UPDATE SERVEUR = :s2, PORT = :p2, MARQUEE = 'N', "
                               "DATE_BASCULEMENT = CURRENT_TIMESTAMP"),
                {{QStringLiteral("b"), base},
                 {QStringLiteral("s"), annee.Ancienne().Params().host},
                 {QStringLiteral("p"), static_cast<int>(annee.Ancienne().Params().port)},
                 {QStringLiteral("s2"), annee.Ancienne().Params().host},
                 {QStringLiteral("p2"), static_cast<int>(annee.Ancienne().Params().port)}});
        annee.RestaurerVUREN(vuren);
        if (points.avantCommitNouvelle) points.avantCommitNouvelle();
        // The dividing line: a failure up to and including this commit rolls back both bases,
        // while after it the new year stands whatever happens to the previous base.
        dm.CommitTrans();
    } catch (const std::exception& e) {
        r.erreur = QString::fromUtf8(e.what());
        if (dynamic_cast<const EDBRemonter*>(&e)) r.refus = r.erreur;
        dm.Log('I', kPrefixe + QStringLiteral("Erreur lors du basculement -> ") + r.erreur, kTag);
        // A connection lost takes its transaction with it: nothing more to undo on that base.
        try {
            // Each rollback has its own try, so a failure on the previous base does not keep the
            // new base from being rolled back.
            annee.RollbackOLD();
        } catch (const std::exception&) {
        }
        try {
            dm.Rollback();
        } catch (const std::exception&) {
        }
        return r;
    }
    r.reussi = true;
    dm.Log('I', kPrefixe + QStringLiteral("Le basculement de la comptabilité a été réalisé avec succès"), kTag);
    try {
        if (points.avantCommitAncienne) points.avantCommitAncienne();
        // Mark, commit, then clear the debt, in that order. Clearing first could lose the marking
        // for good; a failure after the commit only means that an already marked base is marked
        // once more at a later start.
        annee.MarquerExerciceAnterieur();
        annee.CommitTransOLD();
        marquerFait(annee.Nouvelle(), annee.Ancienne().Params().database);
        r.anterieureMarquee = true;
    } catch (const std::exception& e) {
        // The error goes no further than the log: `reussi` stays true and `anterieureMarquee`
        // stays false.
        try {
            annee.RollbackOLD();
        } catch (const std::exception&) {
        }
        dm.Log('E',
               kPrefixe + QStringLiteral("La base de l'exercice antérieur sera marquée au prochain démarrage : ") +
                   QString::fromUtf8(e.what()),
               kTag);
    }
    return r;
}

int AcheverBasculements(
    TdmMain& dm, const std::function<void(db::Connection&, const QString&, const QString&, unsigned)>& connecter) {
    int n = 0;
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT BASE_ANTERIEURE, SERVEUR, PORT FROM BASCULEMENTS WHERE MARQUEE = 'N'"));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString base = q->Fields(0).AsString();
        // One try per base: with three owed and one unreachable, the other two are still marked
        // and the result is 2.
        try {
            db::Connection ancienne;
            connecter(ancienne, base, q->Fields(1).AsString(), static_cast<unsigned>(q->Fields(2).AsInteger()));
            ancienne.StartTransaction();
            MarquerExerciceAnterieur(ancienne);
            ancienne.Commit();
            marquerFait(dm.MyConnection(), base);
            dm.Log('I', kPrefixe + QStringLiteral("Basculement achevé sur la base de l'exercice antérieur ") + base,
                   QStringLiteral("TdmAssistBasculement.AcheverBasculements"));
            ++n;
        } catch (const std::exception& e) {
            dm.Log('E', kPrefixe + QStringLiteral("Base de l'exercice antérieur ") + base +
                            QStringLiteral(" toujours à marquer : ") + QString::fromUtf8(e.what()),
                   QStringLiteral("TdmAssistBasculement.AcheverBasculements"));
        }
    }
    return n;
}

int AcheverBasculementsAuDemarrage(TdmMain& dm) {
    try {
        // A failing query, for instance on a base without the table, is logged as information and
        // counts as nothing owed, so it does not stop the start.
        if (!db::Exists(dm.MyConnection(), QStringLiteral("SELECT 1 FROM BASCULEMENTS WHERE MARQUEE = 'N'"))) return 0;
    } catch (const std::exception& e) {
        dm.Log('I', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmAssistBasculement.AcheverBasculements"));
        return 0;
    }
    const db::ConnectionParams anterieure = ParametresExerciceAnterieur(dm.ConnectionParams(), Specificites().annee);
    return AcheverBasculements(dm, [&](db::Connection& c, const QString& base, const QString& serveur, unsigned port) {
        // A fresh copy for each base, so a host taken from one row does not carry over to the
        // next.
        db::ConnectionParams p = anterieure;
        p.database = base;
        // The configured socket path goes with the configured host, so it is dropped when the row
        // names another server. An empty server keeps both; the port comes from the row in either
        // case.
        if (!serveur.isEmpty() && serveur != p.host) {
            p.host = serveur;
            p.unixSocket.clear();
        }
        p.port = port;
        c.Open(p);
    });
}

bool LeverVerrouAbandonneAuDemarrage(TdmMain& dm, const std::optional<db::ConnectionParams>& anterieure) {
    const SessionContext session;
    TdmAssistBasculement annee(dm, session);
    // Has to come before the lock is lifted, since it decides which previous base is addressed.
    if (anterieure) annee.SetParametresAnterieurs(*anterieure);
    return annee.LeverVerrouAbandonne();
}

}  // namespace qor::torvane::rollover
