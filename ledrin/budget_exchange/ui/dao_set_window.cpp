#include "ledrin/budget_exchange/ui/dao_set_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 621;
}

TfrmTransfertDAO::TfrmTransfertDAO(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                   QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      dao_(std::make_unique<TdmTransfertDAO>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert des DAO"));
    SetContexteAide(kAide);
}

TfrmTransfertDAO::~TfrmTransfertDAO() = default;

void TfrmTransfertDAO::InitialiserTransfert() {
    DefinirGenre(TypeTransfertDAO(), PartieEtablissementTransfert(Contexte().etablissementId), FichiersDAO());
}

void TfrmTransfertDAO::ProposerDossier() {
    TfrmModeleTransfertCB_CG::ProposerDossier();
    edRepertoire()->setToolTip(edRepertoire()->text());
}

int TfrmTransfertDAO::EffectuerTransfert() {
    dao_->FixerDossier(RepTravail());
    resultat_ = dao_->Transferer(TransfertARefaire());
    switch (resultat_.issue) {
        case TIssueTransfertDAO::Effectue:
            // What waits to be sent changed: the open windows that show it read again, and the main
            // window computes its menus again.
            PostRefreshAll();
            RafraichirMenusPrincipaux();
            return resultat_.numero;
        case TIssueTransfertDAO::RienATransferer:
            MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
            SetAfficherMessageEchec(false);
            return -1;
        case TIssueTransfertDAO::Echec:
            break;
    }
    return -1;
}

bool TfrmTransfertDAO::DejaReceptionne(const QString&) {
    const QDir travail(RepTravail());
    for (const QString& f : FichiersDAO())
        if (!QFile::exists(travail.filePath(f))) return true;
    dao_->FixerDossier(RepTravail());
    TDAOPrecedent p;
    bool recu = true;
    try {
        recu = dao_->LirePrecedent(p);
    } catch (const std::exception& e) {
        // Logged by the module. A set that cannot be read stops the sending: its zip is not deleted.
        dao_->FermerFichiers();
        MessageDlgQOR(QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
                      mtError, mbOKOnly, 0);
        return false;
    }
    dao_->FermerFichiers();
    if (recu) return true;
    // The DAO set carries no exercise: the question names the number and the establishment only.
    return MessageDlgQOR(QStringLiteral("Le précédent transfert (transfert n° %1, établissement %2) n'a pas été "
                                        "réceptionné.")
                             .arg(p.numero)
                             .arg(p.etablissement),
                         mtWarning, TMsgDlgButtons{mbIgnore, mbCancel}, 0) != mrCancel;
}

}  // namespace qor::ledrin::budget_exchange
