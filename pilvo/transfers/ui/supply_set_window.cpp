/*
 * Fills in what the transfer template leaves to each kind of set: the kind with its files, the
 * writing of those files into the working folder and the folder proposed to the user. The entry
 * point checks access and the data module, then shows the window modally.
 */
#include "pilvo/transfers/ui/supply_set_window.h"

#include <QLineEdit>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"

namespace qor::pilvo::transfers {

TfrmTransfertAppro::TfrmTransfertAppro(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                       QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      appro_(std::make_unique<supply_orders::TdmApprovisionnementsAnticipes>(dm, contexte)) {
    setObjectName(QStringLiteral("frmTransfertAppro"));
    setWindowTitle(QStringLiteral("Transfert des approvisionements anticipés"));
    SetContexteAide(328);
}

TfrmTransfertAppro::~TfrmTransfertAppro() = default;

void TfrmTransfertAppro::InitialiserTransfert() {
    // The file list is asked of appro_, so this must run after the constructor has built it.
    DefinirGenre(supply_orders::TypeTransfertAppro(), PartieEtablissementTransfert(Contexte().etablissementId),
                 supply_orders::FichiersAppro(appro_->SuitCommandePublique()));
}

int TfrmTransfertAppro::EffectuerTransfert() { return appro_->Transferer(RepTravail()); }

void TfrmTransfertAppro::ProposerDossier() {
    edRepertoire()->setText(
        DossierStandardTransfert(RepTransfert, Contexte().etablissementId, supply_orders::TypeTransfertAppro()));
}

int OuvrirTransfertAppro(bool lectureEcriture, QWidget* parent) {
    // The next line dereferences dmMain(), so a null one has to stop here.
    if (!lectureEcriture || !dmMain()) return mrCancel;
    return TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertAppro>(*dmMain(), ContexteSession(), -1, parent);
}

}  // namespace qor::pilvo::transfers
