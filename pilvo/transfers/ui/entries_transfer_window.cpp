/*
 * Fills in the sending template's steps for the entries set. The kind and file list are fixed
 * first, then one owned data module serves both the check of the previous set and the writing of
 * the next. Both point that module at the work folder before using it, and the last outcome stays
 * in resultat_ for the caller.
 */
#include "pilvo/transfers/ui/entries_transfer_window.h"

#include <QDir>
#include <QFile>

#include "framework/message_dialog.h"

namespace qor::pilvo::transfers {

namespace {
constexpr int kAide = 531;
}

TfrmTransfertEcritures::TfrmTransfertEcritures(TdmMain& dm, const SessionContext& contexte,
                                               std::int64_t transfertARefaire, QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      ecritures_(std::make_unique<TdmTransfertEcritures>(dm, contexte)) {
    SetContexteAide(kAide);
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
        // The module's own message is shown here, so the failure message is switched off; the
        // result is still -1, as for a failure.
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
    // One missing table is enough to answer true, without opening any.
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
    // Tables are closed on both paths before a dialog waits, so no DBF stays open behind it.
    ecritures_->FermerTablesDBF();
    if (recu) return true;
    return ConfirmerPrecedentNonRecu(p.numero, p.etablissement, p.exercice);
}

}  // namespace qor::pilvo::transfers
