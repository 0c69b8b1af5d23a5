/*
 * Adapts the transfer window template to the sending of one authorisation. InitialiserTransfert
 * finds the establishment, number and type, which ProposerDossier then uses to choose a folder,
 * and EffectuerTransfert has the data module write the set into the working folder. The
 * identification must therefore come before the folder is proposed.
 */
#include "ledrin/cash_office_rights/ui/habilreg_window.h"

#include <QLineEdit>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/transfers.h"

namespace qor::ledrin::cash_office_rights {

TfrmTransfertHR::TfrmTransfertHR(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                 QWidget* parent, std::int64_t habilitationId)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent), habilitationId_(habilitationId),
      dmTransfert_(std::make_unique<TdmTransfertHR>(dm, contexte)) {
    setObjectName(QStringLiteral("frmTransfertHR"));
    setWindowTitle(QStringLiteral("Transfert d'une habilitation de régie"));
    SetContexteAide(741);
}

TfrmTransfertHR::~TfrmTransfertHR() = default;

int TfrmTransfertHR::Envoyer(TdmMain& dm, const SessionContext& contexte, std::int64_t habilitationId, QWidget* parent) {
    return TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertHR>(dm, contexte, -1, parent, habilitationId);
}

// Identifier fills the three members from the authorisation; if it finds nothing, message 2 is
// thrown and the kind and files of the set are not defined.
void TfrmTransfertHR::InitialiserTransfert() {
    if (!dmTransfert_->Identifier(habilitationId_, etablissement_, numero_, type_))
        throw EQorError(Main().GetMessageTexte(2));
    DefinirGenre(kGenreHabilreg, PartieEtablissementRegie(etablissement_, numero_), FichiersHabilreg(type_));
}

// The template proposes it once, on the first show: a folder the user browsed to is kept when the
// window becomes active again.
void TfrmTransfertHR::ProposerDossier() {
    // The standard folder is proposed only when the data module recognises the same site;
    // otherwise the field is left empty for the user to fill.
    edRepertoire()->setText(dmTransfert_->AMemeImplantation(etablissement_, numero_)
                                ? DossierStandardRegie(RepTransfert, etablissement_, numero_, kGenreHabilreg)
                                : QString());
    edRepertoire()->setToolTip(edRepertoire()->text());
}

// Returns 0 on success and -1 on failure, and lets no standard exception out. Both failures are
// logged, but only an EQorError is shown here, since its text is meant for the user.
int TfrmTransfertHR::EffectuerTransfert() {
    try {
        dmTransfert_->Transferer(habilitationId_, RepTravail());
        return 0;
    } catch (const EQorError& e) {
        // The sending's own refusals are told before the template's failure message.
        Main().Log('E', currentProgram().longLogPrefix + QString::fromUtf8(e.what()),
                    QStringLiteral("TfrmTransfertHR.EffectuerTransfert"));
        MessageDlgQOR(QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
        return -1;
    } catch (const std::exception& e) {
        Main().Log('E', currentProgram().longLogPrefix + QString::fromUtf8(e.what()),
                    QStringLiteral("TfrmTransfertHR.EffectuerTransfert"));
        return -1;
    }
}

}  // namespace qor::ledrin::cash_office_rights
