/*
 * Sends the set of rejections through the sending window's template, with TdmTransfertRejet doing
 * the work on the files. Both the sending and the look at the previous set first point that data
 * module at the window's work folder.
 */
#include "ledrin/budget_exchange/ui/rejections_set_window.h"

#include <QDir>
#include <QFile>

#include "framework/message_dialog.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 351;
}

TfrmTransfertRejet::TfrmTransfertRejet(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                       QWidget* parent)
    : TfrmEnvoiJeuCG(dm, contexte, transfertARefaire, parent),
      rejets_(std::make_unique<TdmTransfertRejet>(dm, contexte)) {
    setWindowTitle(QStringLiteral("Transfert des rejets"));
    SetContexteAide(kAide);
}

TfrmTransfertRejet::~TfrmTransfertRejet() = default;

void TfrmTransfertRejet::InitialiserTransfert() {
    DefinirGenre(TypeTransfertRejet(), PartieEtablissementTransfert(Contexte().etablissementId), FichiersRejet());
}

int TfrmTransfertRejet::EffectuerTransfert() {
    // Set before Transferer, which works on the files of that folder.
    rejets_->FixeCheminDBF(RepTravail());
    resultat_ = rejets_->Transferer(TransfertARefaire());
    return IssueEnvoi(resultat_);
}

bool TfrmTransfertRejet::DejaReceptionne(const QString&) {
    TRejetPrecedent p;
    // The two functions share p by reference: the first fills it from the previous set, the second
    // reads its number, establishment and year, so the second has meaning only after the first.
    return PrecedentAccepte(
        FichiersRejet(),
        [&] {
            rejets_->FixeCheminDBF(RepTravail());
            return rejets_->LireTransfertPrecedent(p);
        },
        [&] { return IgnorerPrecedentNonRecu(p.numero, p.etablissement, p.exercice); });
}

}  // namespace qor::ledrin::budget_exchange
