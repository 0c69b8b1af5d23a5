#include "ledrin/budget_exchange/ui/rejections_set_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 351;
}

TfrmTransfertRejet::TfrmTransfertRejet(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                       QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      rejets_(std::make_unique<TdmTransfertRejet>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert des rejets"));
    SetContexteAide(kAide);
}

TfrmTransfertRejet::~TfrmTransfertRejet() = default;

void TfrmTransfertRejet::InitialiserTransfert() {
    DefinirGenre(TypeTransfertRejet(), PartieEtablissementTransfert(Contexte().etablissementId), FichiersRejet());
}

void TfrmTransfertRejet::ProposerDossier() {
    TfrmModeleTransfertCB_CG::ProposerDossier();
    edRepertoire()->setToolTip(edRepertoire()->text());
}

int TfrmTransfertRejet::EffectuerTransfert() {
    rejets_->FixeCheminDBF(RepTravail());
    resultat_ = rejets_->Transferer(TransfertARefaire());
    switch (resultat_.issue) {
        case TIssueTransfertRejet::Effectue:
            // What waits to be sent changed: the open windows that show it read again, and the main
            // window computes its menus again.
            PostRefreshAll();
            RafraichirMenusPrincipaux();
            return resultat_.numero;
        case TIssueTransfertRejet::RienATransferer:
            MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
            SetAfficherMessageEchec(false);
            return -1;
        case TIssueTransfertRejet::Echec:
            break;
    }
    return -1;
}

bool TfrmTransfertRejet::DejaReceptionne(const QString&) {
    const QDir travail(RepTravail());
    for (const char* f : {"TRREFUS.DBF", "NUMERO.DBF", "EXERCICE.DBF"})
        if (!QFile::exists(travail.filePath(QString::fromLatin1(f)))) return true;
    rejets_->FixeCheminDBF(RepTravail());
    TRejetPrecedent p;
    bool recu = true;
    try {
        recu = rejets_->LireTransfertPrecedent(p);
    } catch (const std::exception& e) {
        // Logged by the module. A set that cannot be read stops the sending: its zip is not deleted.
        rejets_->FermeTableDBF();
        MessageDlgQOR(QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
                      mtError, mbOKOnly, 0);
        return false;
    }
    rejets_->FermeTableDBF();
    if (recu) return true;
    return ConfirmerPrecedentNonRecu(p.numero, p.etablissement, p.exercice);
}

}  // namespace qor::ledrin::budget_exchange
