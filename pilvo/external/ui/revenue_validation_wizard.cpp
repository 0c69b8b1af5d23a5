/*
 * Validates one waiting reception of external revenue through three wizard pages, the database
 * work being left to the data module. ControlePage guards the first page: the module looks for
 * invoices to recompute, then for a reception. Executer runs Valider and keeps its result in
 * resultat_. ChangementPage reads that field to pick the labels of the last page, so Executer must
 * have run before page 2 is shown.
 */
#include "pilvo/external/ui/revenue_validation_wizard.h"

#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"

namespace qor::pilvo::external {

namespace {
const QString kEchec = QStringLiteral("La validation des recettes externes n'est pas correctement effectuée.");
const QString kReussie = QStringLiteral("La validation des recettes externes est correctement effectuée.");
const QString kAucune = QStringLiteral("Aucune recette externe à valider.");
}  // namespace

TfrmAssistValidRecExternes::TfrmAssistValidRecExternes(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistValidRecExternes>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistValidRecExternes"));
    // NouvellePageAssistant hands back the layout of the page it creates through l, so widgets
    // added afterwards land on the latest page. Moving an addWidget call past the next page's
    // creation would put its label on the wrong page.
    QVBoxLayout* l = nullptr;
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(
        new QLabel(QStringLiteral("Cet assistant va vous guider pour valider les recettes externes en attente."), p1));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(
        QStringLiteral("Cliquez sur Terminer pour effectuer la validation des recettes externes en attente."), p2));
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    lbReussie = new QLabel(kReussie, p3);
    lbEchec = new QLabel(kEchec, p3);
    lbLigne = new QLabel(QStringLiteral("Pensez à éditer les ordres de recettes correspondants."), p3);
    l->addWidget(lbReussie);
    l->addWidget(lbEchec);
    l->addWidget(lbLigne);
    l->addStretch();

    GoToPage(0);
}

TfrmAssistValidRecExternes::~TfrmAssistValidRecExternes() = default;

void TfrmAssistValidRecExternes::ChangementPage(int page) {
    static const int aides[] = {481, 483, 484};
    // The range test keeps the index inside the three help numbers: page 1 gives 483, and a page
    // outside 0 to 2 leaves the help context as it was.
    if (page >= 0 && page < 3) SetHelpContext(aides[page]);
    if (page == 1) btEnd->setFocus();
    if (page == 2) {
        // A result of 1 shows the success label with the reminder, 0 the failure label with
        // kAucune, and -1 the failure label alone, since lbLigne is then hidden.
        lbReussie->setVisible(resultat_ == 1);
        lbEchec->setVisible(resultat_ != 1);
        lbLigne->setText(resultat_ == 1 ? QStringLiteral("Pensez à éditer les ordres de recettes correspondants.")
                                        : kAucune);
        lbLigne->setVisible(resultat_ >= 0);
        btCancel->setFocus();
    }
}

bool TfrmAssistValidRecExternes::ControlePage(int page) {
    if (page != 0) return true;
    // What the other workstations committed counts: the checks read afresh. They are for comfort;
    // the validation makes them again under its locks.
    dmMain()->RafraichirInstantane();
    const QStringList factures = dm_->FacturesARecalculer();
    if (!factures.isEmpty()) {
        MessageDlgQOR(TdmAssistValidRecExternes::MessageRecalcul(factures), mtError, mbOKOnly, 0);
        return false;
    }
    if (!dm_->ChercherReception()) {
        // Staying silently on the page would leave the user guessing.
        MessageDlgQOR(kAucune, mtInformation, mbOKOnly, 0);
        return false;
    }
    return true;
}

void TfrmAssistValidRecExternes::Executer() {
    resultat_ = -1;
    const QString tag = QStringLiteral("frmAssistValidRecExternes.Executer");
    try {
        resultat_ = dm_->Valider();
    } catch (const std::exception& e) {
        // The failure is logged and the exception passed on. The assignment from Valider did not
        // take place, so resultat_ still holds -1.
        dmMain()->Log('E', currentProgram().longLogPrefix + kEchec, QString::fromUtf8(e.what()));
        throw;
    }
    if (resultat_ == 1) {
        dmMain()->Log('I', currentProgram().longLogPrefix + kReussie, tag);
        PostRefreshAll();
        RafraichirMenusPrincipaux();
    } else {
        dmMain()->Log('I', currentProgram().longLogPrefix + kEchec, kAucune);
    }
}

}  // namespace qor::pilvo::external
