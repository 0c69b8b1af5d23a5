/*
 * Plugs the DAO set into the base class's sending window: its kind, its files, the writing of the
 * set and the question about a previous set not yet received. dao_ does the work in the folder
 * given by RepTravail, and resultat_ keeps the outcome of the last sending.
 */
#include "ledrin/budget_exchange/ui/dao_set_window.h"

#include <QDir>
#include <QFile>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 621;
}

TfrmTransfertDAO::TfrmTransfertDAO(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                   QWidget* parent)
    : TfrmEnvoiJeuCG(dm, contexte, transfertARefaire, parent),
      dao_(std::make_unique<TdmTransfertDAO>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert des DAO"));
    SetContexteAide(kAide);
}

TfrmTransfertDAO::~TfrmTransfertDAO() = default;

void TfrmTransfertDAO::InitialiserTransfert() {
    DefinirGenre(TypeTransfertDAO(), PartieEtablissementTransfert(Contexte().etablissementId), FichiersDAO());
}

int TfrmTransfertDAO::EffectuerTransfert() {
    // The folder is given before each use of dao_, here and in DejaReceptionne.
    dao_->FixerDossier(RepTravail());
    resultat_ = dao_->Transferer(TransfertARefaire());
    return IssueEnvoi(resultat_);
}

bool TfrmTransfertDAO::DejaReceptionne(const QString&) {
    // Filled by the first function and read by the second, so the question's text holds good only
    // once the reading has run. Cancel gives false, Ignore true.
    TDAOPrecedent p;
    return PrecedentAccepte(
        FichiersDAO(),
        [&] {
            dao_->FixerDossier(RepTravail());
            return dao_->LirePrecedent(p);
        },
        [&] {
            // The DAO set carries no exercise: the question names the number and the establishment only.
            return MessageDlgQOR(QStringLiteral("Le précédent transfert (transfert n° %1, établissement %2) n'a pas "
                                                "été réceptionné.")
                                     .arg(p.numero)
                                     .arg(p.etablissement),
                                 mtWarning, TMsgDlgButtons{mbIgnore, mbCancel}, 0) != mrCancel;
        });
}

}  // namespace qor::ledrin::budget_exchange
