/*
 * Walks the user through receiving a prepared budget: a modal dialog of five stacked pages
 * (folder, letter, print, launch, end) drives one data module, which does the checking, printing
 * and receiving. A chosen folder is checked first, and that result opens the way past page 0. For
 * a provisional archive the letter page is skipped in both directions. Moves between pages end in
 * activer(), which recomputes the buttons and texts from the page index and the module's state.
 * Only page 3 can start the reception, and page 4 is reached only when it succeeds.
 */
#include "pilvo/budget_decisions/reception/ui/reception_wizard.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/folder_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_reception {

TfrmAssistRecepPrepaBud::TfrmAssistRecepPrepaBud(TdmMain& dm, const SessionContext& session, const QString& dossierTravail,
                                                 QWidget* parent)
    : QDialog(parent), module_(std::make_unique<TdmAssistRecepPrepaBud>(dm, session, dossierTravail)) {
    setObjectName(QStringLiteral("frmAssistRecepPrepaBud"));
    setWindowTitle(QStringLiteral("Assistant de Réception de la Préparation Budgétaire"));
    pages = new QStackedWidget(this);
    // Pages are numbered by the order of these calls, and the rest of the class tests the bare
    // indices 0 to 4. Inserting or moving a page means revising activer(), Suivant(), Precedent()
    // and Terminer(). The layout is returned so that the caller can add its own widgets under the
    // labels.
    auto page = [&](const QStringList& textes) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        for (const QString& t : textes) l->addWidget(new QLabel(t, w));
        pages->addWidget(w);
        return l;
    };
    auto* p0 = page({QStringLiteral("Cet assistant va vous guider pour réceptionner le budget issu du module de préparation "
                                    "budgétaire."),
                     QStringLiteral("Etablissement sélectionné")});
    edEtablissement = new QLineEdit(session.etablissementId.toUpper());
    edEtablissement->setReadOnly(true);
    p0->addWidget(edEtablissement);
    p0->addWidget(new QLabel(QStringLiteral("Dossier de transfert")));
    auto* ligne = new QHBoxLayout;
    edDossier = new QLineEdit;
    // Read-only, so the text changes only through ChoisirDossier() and autorise_ stays the answer
    // for the folder on display.
    edDossier->setReadOnly(true);
    btParcourir = new QPushButton(QStringLiteral("P&arcourir..."));
    ligne->addWidget(edDossier);
    ligne->addWidget(btParcourir);
    p0->addLayout(ligne);
    auto* p1 = page({});
    lbLettre = new QLabel;
    btEditerLettre = new QPushButton(QStringLiteral("Editer"));
    p1->addWidget(lbLettre);
    p1->addWidget(btEditerLettre);
    auto* p2 = page({QStringLiteral("Avant de valider cette réception, vous pouvez éditer son contenu."),
                     QStringLiteral("Cliquer sur \"Imprimer\" pour l'éditer.")});
    btImprimer = new QPushButton(QStringLiteral("Imprimer"));
    p2->addWidget(btImprimer);
    auto* p3 = page({QStringLiteral("Vous êtes prêt à réceptionner les données de Préparation Budgétaire dans la comptabilité "
                                    "budgétaire du nouvel exercice. Lorsque vous aurez cliqué sur TERMINER, vous ne pourrez "
                                    "plus réeffectuer cette réception.")});
    lbLancer = new QLabel(QStringLiteral("Cliquez sur Terminer pour lancer la réception."));
    p3->addWidget(lbLancer);
    auto* p4 = page({});
    lbFin = new QLabel;
    p4->addWidget(lbFin);

    btPrecedent = new QPushButton(QStringLiteral("Précédent"), this);
    btSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    btTerminer = new QPushButton(QStringLiteral("Terminer"), this);
    btFermer = new QPushButton(QStringLiteral("Fermer"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {btPrecedent, btSuivant, btTerminer, btFermer, btAnnuler}) boutons->addWidget(b);
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(pages);
    tout->addLayout(boutons);
    // One preview callback serves both prints: the module receives it for the letter, and
    // Imprimer() calls it directly.
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                TFolderDialog d(this);
                if (QDir(edDossier->text()).exists()) d.SetDirectory(edDossier->text());
                // Picking the folder already shown, ignoring case, does not run the check again.
                if (d.Execute() && d.Directory().compare(edDossier->text(), Qt::CaseInsensitive) != 0)
                    ChoisirDossier(d.Directory());
            }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    connect(btPrecedent, &QPushButton::clicked, this, guarded([this] { Precedent(); }));
    connect(btEditerLettre, &QPushButton::clicked, this, guarded([this] { EditerLettre(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(btTerminer, &QPushButton::clicked, this, guarded([this] { Terminer(); }));
    connect(btFermer, &QPushButton::clicked, this, [this] { accept(); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    // Sets the first state: page 0 with Suivant disabled until ChoisirDossier() has accepted a
    // folder.
    activer();
}

// Runs on every way out, including Fermer, which does not pass through reject(). The files go
// first because rmdir removes only an empty folder; a working folder that still holds something
// stays.
TfrmAssistRecepPrepaBud::~TfrmAssistRecepPrepaBud() {
    module_->SupprimerFichiers();
    QDir(module_->DossierTravail()).rmdir(QStringLiteral("."));
}

int TfrmAssistRecepPrepaBud::Page() const { return pages->currentIndex(); }

void TfrmAssistRecepPrepaBud::ChoisirDossier(const QString& dossier) {
    edDossier->setText(dossier);
    // A folder that does not exist is refused without asking the module.
    autorise_ = QDir(dossier).exists() && module_->CtrlReceptAutorise(dossier);
    activer();
}

void TfrmAssistRecepPrepaBud::activer() {
    const int p = pages->currentIndex();
    btSuivant->setVisible(p != 3 && p != 4);
    btTerminer->setVisible(p == 3);
    btPrecedent->setEnabled(p >= 1 && p <= 3);
    btFermer->setVisible(p == 4);
    btAnnuler->setVisible(p != 4);
    // Page 0 needs an accepted folder, page 1 a printed letter, and page 2 nothing, since printing
    // the content is optional.
    bool suivant = false;
    if (p == 0) suivant = autorise_;
    if (p == 1) suivant = module_->LettreImprimee();
    if (p == 2) suivant = true;
    btSuivant->setEnabled(suivant);
    lbLettre->setText(module_->LettreImprimee()
                          ? QStringLiteral("Vous avez édité la lettre à l'agent comptable, si vous voulez la rééditer cliquez "
                                           "sur le bouton correspondant.\nIl vous sera impossible de la rééditer lorsque vous "
                                           "aurez cliqué sur le bouton terminer.")
                          : QStringLiteral("Vous devez éditer la lettre à l'agent comptable, cliquez sur le bouton "
                                           "correspondant avant de terminer la réception du budget."));
    // Terminer() hides this label, so it has to be shown again when the user comes back to page 3
    // after a failed reception.
    if (p == 3) lbLancer->show();
    if (p == 4)
        lbFin->setText(module_->TypeArchive() == TTypeArchive::Provisoire
                           ? QStringLiteral("La réception du budget provisoire est terminée.")
                           : QStringLiteral("La réception du budget de l'exercice est terminée.\nCe budget est exécutoire.\n\n"
                                            "Pensez au transfert à l'agent comptable.\n\nSi vous avez travaillé avec le budget "
                                            "provisoire, éditez\n  - la situation des dépenses engagées et\n  - la situation "
                                            "des recettes."));
}

void TfrmAssistRecepPrepaBud::Suivant() {
    const int p = pages->currentIndex();
    if (!btSuivant->isEnabled() || p >= 3) return;
    // The question is asked only when leaving page 0, and only if the archive's type is not "R"
    // while the accounts use a reference nomenclature. Any answer but yes tells the module and
    // leaves the user on page 0.
    if (p == 0 && module_->Entete().typeNomenclature != QLatin1String("R") && NomenclatureReference &&
        MessageDlgQOR(QStringLiteral("Vous allez réceptionner un budget établi sans nomenclature de référence\r\ndans une "
                                     "Comptabilité avec nomenclature de référence.\r\nVoulez-vous tout de même réceptionner "
                                     "la préparation ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes) {
        module_->NomenclatureRefusee();
        return;
    }
    // A provisional archive goes 0, 2, 3 and any other 0, 1, 2, 3. Precedent() must mirror this
    // jump, or going back from page 2 would land on the letter page.
    pages->setCurrentIndex(p == 0 && module_->TypeArchive() == TTypeArchive::Provisoire ? 2 : p + 1);
    activer();
}

void TfrmAssistRecepPrepaBud::Precedent() {
    const int p = pages->currentIndex();
    // Nothing leads back from page 4, as the reception is done by then.
    if (p <= 0 || p >= 4) return;
    pages->setCurrentIndex(p == 2 && module_->TypeArchive() == TTypeArchive::Provisoire ? 0 : p - 1);
    activer();
}

void TfrmAssistRecepPrepaBud::EditerLettre() {
    module_->ImprimerLettre(apercu);
    // Once the letter counts as printed, this refresh enables Suivant and changes the label's
    // text.
    activer();
}

void TfrmAssistRecepPrepaBud::Imprimer() {
    auto r = module_->CreerEtatBudget();
    apercu(*r);
}

void TfrmAssistRecepPrepaBud::Terminer() {
    if (pages->currentIndex() != 3) return;
    lbLancer->hide();
    btImprimer->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = module_->Receptionner();
    // Restored before the outcome is examined, so each of the branches below runs with the normal
    // cursor.
    QApplication::restoreOverrideCursor();
    // An error, told and logged by the module and rolled back: the user stays on this page.
    if (!ok && module_->ErreurReception()) return;
    if (!ok) {
        termine_ = true;  // told by the module; the wizard closes
        done(QDialog::Rejected);
        return;
    }
    // Set before the end page shows, so that closing the window there, by Escape for instance,
    // does not ask whether to quit an unfinished operation.
    termine_ = true;
    pages->setCurrentIndex(4);
    activer();
}

void TfrmAssistRecepPrepaBud::reject() {
    // Cancel, Escape and the window's close button all arrive here. Any answer but yes keeps the
    // wizard open with its files untouched.
    if (!termine_ &&
        MessageDlgQOR(QStringLiteral("Quitter \"%1\" sans terminer l'opération en cours ?").arg(windowTitle()),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    module_->SupprimerFichiers();
    QDialog::reject();
}

int TfrmAssistRecepPrepaBud::ShowCreateModal() {
    // Without read-write access the wizard is never built, so no folder is checked and no file
    // touched.
    if (UtilisateurCourant && UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionBudgetInitialReception")) != fmReadWrite) {
        MessageDlgQOR(QStringLiteral("Vous n'avez pas les droits nécessaires pour réceptionner le budget."), mtWarning,
                      mbOKOnly, 0);
        return QDialog::Rejected;
    }
    const SessionContext s = ContexteSession();
    const QString travail = QDir(dmMain()->GetRepTransfertTemp()).filePath(QStringLiteral("PrepaBud"));
    int r = QDialog::Rejected;
    {
        TfrmAssistRecepPrepaBud w(*dmMain(), s, travail);
        // The default folder is checked before the window opens. For establishment 0750001A it is
        // TRANSF/0750001A/Dravo under RepTransfert.
        w.ChoisirDossier(QDir(RepTransfert).filePath(QStringLiteral("TRANSF/") + s.etablissementId + QStringLiteral("/Dravo")));
        r = w.exec();
    }
    // Done whatever r holds: leaving page 4 by Escape returns Rejected although the budget has
    // been received.
    RechargerEtablissementCourant();
    RafraichirMenusPrincipaux();
    return r;
}

void RegisterBudgetReceptionWindow() {
    // The same action name is the one whose access level ShowCreateModal() tests, so the two must
    // stay identical.
    TMainForm::RegisterOpener(QStringLiteral("ActionBudgetInitialReception"),
                              [](const ActionDef&, TFormMode) { TfrmAssistRecepPrepaBud::ShowCreateModal(); });
}

}  // namespace qor::pilvo::budget_reception
