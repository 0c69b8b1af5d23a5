/*
 * Sends the reversal set through the shared sending frame, with `extournes_` doing the reading and
 * writing in the work folder. The overrides give the template the kind and the files, check the
 * set left by the previous sending, and turn the writer's result into the number or -1 it expects.
 */
#include "ledrin/budget_exchange/ui/reversal_set_window.h"

#include <QDir>
#include <QFile>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 751;
}

TfrmTransfertExtourne::TfrmTransfertExtourne(TdmMain& dm, const SessionContext& contexte,
                                             std::int64_t transfertARefaire, QWidget* parent)
    : TfrmEnvoiJeuCG(dm, contexte, transfertARefaire, parent),
      extournes_(std::make_unique<TdmTransfertExtourne>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert des mandats et recettes prévisionnels (Extourne)"));
    SetContexteAide(kAide);
}

TfrmTransfertExtourne::~TfrmTransfertExtourne() = default;

void TfrmTransfertExtourne::InitialiserTransfert() {
    DefinirGenre(TypeTransfertExtourne(), PartieEtablissementTransfert(Contexte().etablissementId),
                 FichiersExtourne());
}

int TfrmTransfertExtourne::EffectuerTransfert() {
    // The writer must know the work folder before it transfers anything. Its result is kept in
    // `resultat_` before being told, so `Resultat()` also answers after a failure it returned.
    extournes_->FixeCheminDBF(RepTravail());
    resultat_ = extournes_->Transferer(TransfertARefaire());
    return IssueEnvoi(resultat_);
}

bool TfrmTransfertExtourne::DejaReceptionne(const QString&) {
    // Filled by the first function and read by the second, which relies on `PrecedentAccepte`
    // calling them in that order.
    TExtournePrecedent p;
    return PrecedentAccepte(
        FichiersExtourne(),
        [&] {
            extournes_->FixeCheminDBF(RepTravail());
            return extournes_->LireTransfertPrecedent(p);
        },
        [&] {
            // Ignoring the warning accepts the unreceived set and lets the sending go on; any
            // other answer refuses it.
            return MessageDlgQOR(QStringLiteral("Le précédent transfert (transfert n° %1, etablissement %2, exercice "
                                                "%3) n'a pas été réceptionné.")
                                     .arg(p.numero)
                                     .arg(p.etablissement)
                                     .arg(p.exercice),
                                 mtWarning, TMsgDlgButtons{mbCancel, mbIgnore}, 0) == mrIgnore;
        });
}

}  // namespace qor::ledrin::budget_exchange
