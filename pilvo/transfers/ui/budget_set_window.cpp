/*
 * Opens the budget sending window and links the framework's template to the budget module. The
 * opener builds the module first and hands it to the window, which then owns it. The template's
 * overrides pass the kind, the file list and the sending itself on to that module.
 */
#include "pilvo/transfers/ui/budget_set_window.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"

namespace qor::pilvo::transfers {

namespace {
constexpr int kAide = 281;
}

TfrmTransfertBudget::TfrmTransfertBudget(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                         QWidget* parent, std::unique_ptr<TdmTransfertBudget> module)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent), budget_(std::move(module)) {
    setObjectName(QStringLiteral("frmTransfertBudget"));
    setWindowTitle(QStringLiteral("Transfert du budget"));
    SetContexteAide(kAide);
    auto* texte = new QLabel(QStringLiteral("Vous allez transférer le budget."), this);
    texte->setObjectName(QStringLiteral("lbTexte"));
    // The label belongs to the window in either case; the layout only gives it a place, and the
    // template may have none.
    if (layout()) layout()->addWidget(texte);
}

TfrmTransfertBudget::~TfrmTransfertBudget() = default;

void TfrmTransfertBudget::InitialiserTransfert() {
    DefinirGenre(TypeTransfertBudget(), PartieEtablissementTransfert(Contexte().etablissementId), budget_->Fichiers());
}

// The module writes into the template's work folder, and its result code is returned unchanged.
int TfrmTransfertBudget::EffectuerTransfert() { return budget_->Transferer(RepTravail()); }

void TfrmTransfertBudget::ProposerDossier() {
    // The standard folder only when general accounting is kept in this installation.
    if (budget_->ComptaGeneraleIntegree())
        edRepertoire()->setText(DossierStandardTransfert(RepTransfert, Contexte().etablissementId, TypeTransfertBudget()));
}

int OuvrirTransfertBudget(QWidget* parent) {
    TdmMain* dm = dmMain();
    std::unique_ptr<TdmTransfertBudget> module;
    try {
        // Thrown into the catch below, so a missing database and a failed module end the same way,
        // with mrCancel.
        if (!dm) throw EQorError(QStringLiteral("Aucune base ouverte"));
        module = std::make_unique<TdmTransfertBudget>(*dm, ContexteSession());
    } catch (const std::exception&) {
        // The log goes through dm itself, so with no database open the refusal leaves no log
        // entry.
        if (dm)
            dm->Log('I', QStringLiteral("Erreur à la création du DataModule associé au Transfert du budget"),
                    QStringLiteral("TfrmTransfertBudget.FormCreate"));
        return mrCancel;
    }
    // The -1 means that no earlier transfer is being redone.
    return TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertBudget>(*dm, ContexteSession(), -1, parent,
                                                                          std::move(module));
}

}  // namespace qor::pilvo::transfers
