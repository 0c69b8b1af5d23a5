/*
 * Gives the sending windows their common handling of a writer's outcome and of the previous set.
 * Both methods answer in the template's terms, a number or -1 and a yes or no, and show the
 * messages that belong to them.
 */
#include "ledrin/budget_exchange/ui/set_window_frame.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

void TfrmEnvoiJeuCG::ProposerDossier() {
    TfrmModeleTransfertCB_CG::ProposerDossier();
    edRepertoire()->setToolTip(edRepertoire()->text());
}

int TfrmEnvoiJeuCG::IssueEnvoi(const TResultatJeuTransfert& r) {
    switch (r.issue) {
        case TIssueJeuTransfert::Effectue:
            // What waits to be sent changed: the open windows that show it read again, and the main
            // window computes its menus again.
            PostRefreshAll();
            RafraichirMenusPrincipaux();
            return r.numero;
        case TIssueJeuTransfert::RienATransferer:
            MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
            // The warning has just been shown, and -1 would otherwise bring the template's failure
            // message on top of it.
            SetAfficherMessageEchec(false);
            return -1;
        case TIssueJeuTransfert::Echec:
            break;
    }
    return -1;
}

bool TfrmEnvoiJeuCG::PrecedentAccepte(const QStringList& fichiers, const std::function<bool()>& lire,
                                      const std::function<bool()>& demander) {
    const QDir travail(RepTravail());
    // One missing file is enough to accept: without a complete set there is nothing to read or ask
    // about.
    for (const QString& f : fichiers)
        if (!QFile::exists(travail.filePath(f))) return true;
    bool recu = true;
    try {
        recu = lire();
    } catch (const std::exception& e) {
        // Logged by the writer.
        MessageDlgQOR(QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
                      mtError, mbOKOnly, 0);
        return false;
    }
    // The question is put only when the set was read and found not received.
    return recu || demander();
}

}  // namespace qor::ledrin::budget_exchange
