/*
 * Fills the framework's transfer window with what one kind of set needs and does the real work
 * through memoires_. InitialiserTransfert gives the base class the kind and the files, and
 * ProposerDossier may fill in a folder. DejaReceptionne and EffectuerTransfert each point
 * memoires_ at RepTravail() themselves, because the first can return before it has set a path. The
 * full outcome stays in resultat_, while the base class gets only a set number or -1.
 */
#include "pilvo/transfers/ui/memoires_set_window.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "platform/db/statement.h"

namespace qor::pilvo::transfers {

namespace {
constexpr int kAide = 439;
}

TfrmTransfertMemoires::TfrmTransfertMemoires(TdmMain& dm, const SessionContext& contexte,
                                             std::int64_t transfertARefaire, QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      memoires_(std::make_unique<TdmTransfertMemoires>(dm, contexte)) {
    setObjectName(QStringLiteral("frmTransfertMemoires"));
    setWindowTitle(QStringLiteral("Transfert des mémoires"));
    SetContexteAide(kAide);
}

TfrmTransfertMemoires::~TfrmTransfertMemoires() = default;

void TfrmTransfertMemoires::InitialiserTransfert() {
    DefinirGenre(TypeTransfertMemoires(), PartieEtablissementTransfert(Contexte().etablissementId), FichiersMemoires());
}

// The flag is trimmed and upper-cased before the comparison, so "o " counts as "O"; with another
// value the folder field keeps its text.
void TfrmTransfertMemoires::ProposerDossier() {
    // The standard folder only when general accounting is kept in this installation.
    const bool integree =
        db::ScalarString(Main().MyConnection(),
                         QStringLiteral("SELECT COMPTA_GENE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
                         {{QStringLiteral("ETAB"), Contexte().etablissementId}})
            .trimmed()
            .toUpper() == QLatin1String("O");
    if (integree)
        edRepertoire()->setText(
            DossierStandardTransfert(RepTransfert, Contexte().etablissementId, TypeTransfertMemoires()));
}

int TfrmTransfertMemoires::EffectuerTransfert() {
    memoires_->FixeCheminDBF(RepTravail());
    resultat_ = memoires_->Transferer(TransfertARefaire());
    switch (resultat_.issue) {
        case TIssueTransfertMemoires::Effectue:
            RafraichirMenusPrincipaux();
            return resultat_.numero;
        // These two outcomes carry a reason, so it is shown here and the base class's failure
        // message is turned off; Echec leaves that setting alone.
        case TIssueTransfertMemoires::RienATransferer:
        case TIssueTransfertMemoires::Refuse:
            MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
            SetAfficherMessageEchec(false);
            return -1;
        case TIssueTransfertMemoires::Echec:
            break;
    }
    return -1;
}

// True lets the sending go on. The zip name is not used: the test is on RCMEMO.DBF in the work
// folder, and without that file there is no earlier set to ask about.
bool TfrmTransfertMemoires::DejaReceptionne(const QString&) {
    if (!QFile::exists(QDir(RepTravail()).filePath(QStringLiteral("RCMEMO.DBF")))) return true;
    memoires_->FixeCheminDBF(RepTravail());
    TMemoiresPrecedent p;
    bool recu = true;
    try {
        recu = memoires_->LireTransfertPrecedent(p);
    } catch (const std::exception& e) {
        // Logged by the module. A set that cannot be read stops the sending: its zip is not deleted.
        MessageDlgQOR(
            QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            mtError, mbOKOnly, 0);
        return false;
    }
    if (recu) return true;
    return IgnorerPrecedentNonRecu(p.numero, p.etablissement, p.exercice);
}

}  // namespace qor::pilvo::transfers
