#include "ledrin/budget_exchange/ui/reversal_set_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 751;
}

TfrmTransfertExtourne::TfrmTransfertExtourne(TdmMain& dm, const SessionContext& contexte,
                                             std::int64_t transfertARefaire, QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      extournes_(std::make_unique<TdmTransfertExtourne>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert des mandats et recettes prévisionnels (Extourne)"));
    SetContexteAide(kAide);
}

TfrmTransfertExtourne::~TfrmTransfertExtourne() = default;

void TfrmTransfertExtourne::InitialiserTransfert() {
    DefinirGenre(TypeTransfertExtourne(), PartieEtablissementTransfert(Contexte().etablissementId),
                 FichiersExtourne());
}

void TfrmTransfertExtourne::ProposerDossier() {
    TfrmModeleTransfertCB_CG::ProposerDossier();
    edRepertoire()->setToolTip(edRepertoire()->text());
}

int TfrmTransfertExtourne::EffectuerTransfert() {
    extournes_->FixeCheminDBF(RepTravail());
    resultat_ = extournes_->Transferer(TransfertARefaire());
    switch (resultat_.issue) {
        case TIssueTransfertExtourne::Effectue:
            PostRefreshAll();
            RafraichirMenusPrincipaux();
            return resultat_.numero;
        case TIssueTransfertExtourne::RienATransferer:
            MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
            SetAfficherMessageEchec(false);
            return -1;
        case TIssueTransfertExtourne::Echec:
            break;
    }
    return -1;
}

bool TfrmTransfertExtourne::DejaReceptionne(const QString&) {
    const QDir travail(RepTravail());
    for (const QString& f : FichiersExtourne())
        if (!QFile::exists(travail.filePath(f))) return true;
    extournes_->FixeCheminDBF(RepTravail());
    TExtournePrecedent p;
    bool recu = true;
    try {
        recu = extournes_->LireTransfertPrecedent(p);
    } catch (const std::exception& e) {
        // Logged by the module. A set that cannot be read stops the sending: its zip is kept.
        extournes_->FermeTableDBF();
        MessageDlgQOR(QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
                      mtError, mbOKOnly, 0);
        return false;
    }
    extournes_->FermeTableDBF();
    if (recu) return true;
    return MessageDlgQOR(QStringLiteral("Le précédent transfert (transfert n° %1, etablissement %2, exercice %3) n'a "
                                        "pas été réceptionné.")
                             .arg(p.numero)
                             .arg(p.etablissement)
                             .arg(p.exercice),
                         mtWarning, TMsgDlgButtons{mbCancel, mbIgnore}, 0) == mrIgnore;
}

}  // namespace qor::ledrin::budget_exchange
