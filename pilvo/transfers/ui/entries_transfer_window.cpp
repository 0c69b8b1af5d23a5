#include "pilvo/transfers/ui/entries_transfer_window.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"

namespace qor::pilvo::transfers {

namespace {
constexpr int kAide = 531;
}

TfrmTransfertEcritures::TfrmTransfertEcritures(TdmMain& dm, const SessionContext& contexte,
                                               std::int64_t transfertARefaire, QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      ecritures_(std::make_unique<TdmTransfertEcritures>(dm, contexte)) {
    disconnect(BoutonAide1(), &QPushButton::clicked, nullptr, nullptr);
    connect(BoutonAide1(), &QPushButton::clicked, this, [] { ShowHelpContext(kAide); });
}

TfrmTransfertEcritures::~TfrmTransfertEcritures() = default;

void TfrmTransfertEcritures::InitialiserTransfert() {
    DefinirGenre(TypeTransfertEcritures(), PartieEtablissementTransfert(Contexte().etablissementId),
                 FichiersEcritures());
}

int TfrmTransfertEcritures::EffectuerTransfert() {
    ecritures_->FixerCheminDBF(RepTravail());
    resultat_ = ecritures_->Transferer(TransfertARefaire());
    switch (resultat_.issue) {
        case TIssueTransfert::Effectue:
            return resultat_.numero;
        case TIssueTransfert::RienATransferer:
            MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
            SetAfficherMessageEchec(false);
            return -1;
        case TIssueTransfert::Echec:
            break;
    }
    return -1;
}

bool TfrmTransfertEcritures::DejaReceptionne(const QString&) {
    const QDir travail(RepTravail());
    for (const char* f : {"TRECRI.DBF", "NUMERO.DBF", "EXERCICE.DBF"})
        if (!QFile::exists(travail.filePath(QString::fromLatin1(f)))) return true;
    ecritures_->FixerCheminDBF(RepTravail());
    TTransfertPrecedent p;
    bool recu = true;
    try {
        recu = ecritures_->LireTransfertPrecedent(p);
    } catch (const std::exception& e) {
        // Logged by the module. A set that cannot be read stops the sending: its zip is not deleted.
        ecritures_->FermerTablesDBF();
        MessageDlgQOR(
            QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            mtError, mbOKOnly, 0);
        return false;
    }
    ecritures_->FermerTablesDBF();
    if (recu) return true;
    const int r = MessageDlgQOR(QStringLiteral("Le précédent transfert (transfert n° %1, établissement %2, "
                                               "exercice %3) n'a pas été réceptionné.")
                                    .arg(p.numero)
                                    .arg(p.etablissement)
                                    .arg(p.exercice),
                                mtWarning, TMsgDlgButtons{mbCancel, mbIgnore}, 0);
    if (r != mrIgnore) return false;
    return MessageDlgQOR(
               QStringLiteral("Confirmez-vous la suppression du transfert n° %1, établissement %2 ?")
                   .arg(p.numero)
                   .arg(p.etablissement),
               mtConfirmation, mbYesNo, 0) == mrYes;
}

}  // namespace qor::pilvo::transfers
