/*
 * Sends the balance developments of an establishment as a set of files, and receives such a set
 * through a three-page wizard. Each window leaves the reading and writing of the set to its own
 * TdmDevSoldeReport and handles the folders, the messages and the outcome itself. In the wizard,
 * the check made on leaving the first page fills lignes_, which Imprimer and Executer then work
 * on, so that check has to succeed before either of them is of use. The set's files are removed
 * from the work folder when a sending fails and when the wizard is destroyed.
 */
#include "ledrin/closing/developments/ui/carry_over_windows.h"

#include <QDir>
#include <QGridLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::developments {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TfrmTransfertEtatDevSoldeCompte::TfrmTransfertEtatDevSoldeCompte(TdmMain& dm, const SessionContext& contexte,
                                                                 std::int64_t transfertARefaire, QWidget* parent,
                                                                 TdmEtatDevSoldeCompte& developpements)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      report_(std::make_unique<TdmDevSoldeReport>(dm, contexte, developpements)) {
    setWindowTitle(L("Transfert des développements de solde du compte"));
    SetContexteAide(63623);
}

TfrmTransfertEtatDevSoldeCompte::~TfrmTransfertEtatDevSoldeCompte() = default;

// The kind, the establishment part and the file list must describe the same set:
// EffectuerTransfert removes files by this same FichiersDvpSolde() list after a failure.
void TfrmTransfertEtatDevSoldeCompte::InitialiserTransfert() {
    DefinirGenre(kGenreDvpSolde, PartieEtablissementTransfert(Contexte().etablissementId), FichiersDvpSolde());
}

// The template fills in the folder first; the tooltip then copies that text, so a path too long
// for the field can still be read in full.
void TfrmTransfertEtatDevSoldeCompte::ProposerDossier() {
    TfrmModeleTransfertCB_CG::ProposerDossier();
    edRepertoire()->setToolTip(edRepertoire()->text());
}

// Reports the outcome by its return value, 0 for success and -1 for failure; a standard exception
// is logged here and does not reach the caller.
int TfrmTransfertEtatDevSoldeCompte::EffectuerTransfert() {
    try {
        report_->Transfert(RepTravail(), report_->SelectionnerTransfert());
        return 0;  // a set without number
    } catch (const std::exception& e) {
        Main().Log('E', QString::fromUtf8(e.what()), QStringLiteral("TdmEtatDevSoldeCompte.Transfert"));
        // A failure may come after some files were written, so the whole list is removed and no
        // partial set stays in the work folder.
        TdmTransferts::SupprimeFichiers(RepTravail(), FichiersDvpSolde());
        return -1;
    }
}

TfrmAssistReceptEtatDevSolde::TfrmAssistReceptEtatDevSolde(TdmEtatDevSoldeCompte& developpements, QWidget* owner)
    : TfrmModeleAssistant(owner),
      report_(std::make_unique<TdmDevSoldeReport>(*dmMain(), ContexteSession(), developpements)),
      travail_(dmMain()->GetRepTransfertTemp()) {
    setObjectName(QStringLiteral("frmAssistReceptEtatDevSolde"));
    setWindowTitle(L("Réception des états de développement de solde du compte"));
    // The order of the addTab calls below gives the page numbers that ChangementPage and
    // ControlePage test: p1 is page 0 (folder), p2 is page 1 (print or finish), p3 is page 2
    // (outcome).
    auto* p1 = new QWidget(pcReception);
    auto* l1 = new QGridLayout(p1);
    l1->addWidget(new QLabel(L("Cet assistant va vous guider pour réceptionner les états de développements de\n"
                               "solde des comptes depuis la comptabilité générale de l'exercice antérieur."),
                             p1),
                  0, 0, 1, 2);
    l1->addWidget(new QLabel(L("Veuillez indiquer le dossier de transfert"), p1), 1, 0, 1, 2);
    edDossier = new QLineEdit(p1);
    btParcourir = new QPushButton(L("Parcourir"), p1);
    auto* lbDossier = new QLabel(L("Dossier de transfert"), p1);
    lbDossier->setBuddy(edDossier);
    l1->addWidget(lbDossier, 2, 0, 1, 2);
    l1->addWidget(edDossier, 3, 0);
    l1->addWidget(btParcourir, 3, 1);
    auto* p2 = new QWidget(pcReception);
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(new QLabel(L("Cliquez sur \"Terminer\" pour effectuer la réception."), p2));
    l2->addWidget(new QLabel(L("Cliquez sur \"Imprimer\" pour éditer les développements de solde \n"
                               "non récupérés automatiquement"),
                             p2));
    edDossierLu = new QLineEdit(p2);
    edDossierLu->setReadOnly(true);
    l2->addWidget(edDossierLu);
    btImprimer = new QPushButton(L("Imprimer"), p2);
    l2->addWidget(btImprimer);
    auto* p3 = new QWidget(pcReception);
    auto* l3 = new QVBoxLayout(p3);
    lbResultat = new QLabel(L("Problème lors de la réception."), p3);
    l3->addWidget(lbResultat);
    pcReception->addTab(p1, QString());
    pcReception->addTab(p2, QString());
    pcReception->addTab(p3, QString());
    connect(edDossier, &QLineEdit::textChanged, this, guarded([this] { btNext->setEnabled(!edDossier->text().trimmed().isEmpty()); }));
    // Choosing a folder goes through setText, so the textChanged handler above also updates
    // btNext; a cancelled choice leaves the field as it was.
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                fdRepCG->SetTitle(L("Sélectionnez le dossier de transfert"));
                fdRepCG->SetDirectory(edDossier->text());
                if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
            }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    // Kept last: ChangementPage reads edDossier and btNext, so the widgets must exist before a
    // page is entered.
    GoToPage(0);
}

TfrmAssistReceptEtatDevSolde::~TfrmAssistReceptEtatDevSolde() {
    // The set's files never outlive the wizard in the work folder.
    TdmTransferts::SupprimeFichiers(travail_, FichiersDvpSolde());
}

// Each page has its own help topic, numbered from the first: page 0 gives 63624 and page 2 gives
// 63626. A folder is proposed just when the field is blank, so coming back to page 0 keeps what
// the user typed.
void TfrmAssistReceptEtatDevSolde::ChangementPage(int page) {
    SetHelpContext(63624 + page);
    if (page == 0 && edDossier->text().trimmed().isEmpty()) {
        // Last year's transfer folder, when this workstation has it.
        const QString precedent =
            DossierTransfertPrecedent(RepTemporaire, ContexteSession().etablissementId, ContexteSession().anneeExercice);
        if (!precedent.isEmpty() && QDir(precedent).exists()) edDossier->setText(precedent);
    }
    // Needed besides the textChanged handler, which does not run when the field stays as it was,
    // for instance when no earlier folder is found and it remains empty.
    if (page == 0) btNext->setEnabled(!edDossier->text().trimmed().isEmpty());
    if (page == 1) edDossierLu->setText(edDossier->text());
}

// Page 0 is the one page with a condition for leaving it: the set in the chosen folder must pass
// the control. A false result follows a message to the user and keeps the wizard where it is.
bool TfrmAssistReceptEtatDevSolde::ControlePage(int page) {
    if (page != 0) return true;
    const QString dossier = NormaliserDossierTransfert(edDossier->text());
    try {
        // If the control throws, the assignment does not take place and lignes_ keeps its former
        // content.
        lignes_ = report_->ControlerReception(dossier, travail_);
    } catch (const EQorError& e) {
        // An EQorError carries a text meant for the user and is shown as a plain warning; other
        // exceptions go through GererErreur, which also gets the journal information.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(534), kJournalErreur, QStringLiteral("TfrmAssistReceptEtatDevSolde.ControlePage0"));
        return false;
    }
    return true;
}

// Works on the lines read by the control of page 0 and changes none of the wizard's state, so it
// can be run before "Terminer" or not at all. When nothing could be printed, the reason comes back
// in `message`.
void TfrmAssistReceptEtatDevSolde::Imprimer() {
    QString message;
    if (!report_->EditerNonRecuperes(lignes_, TEntetePage::Courant(), [this](report::Report& r) { report::ui::preview(r, this); },
                                     &message))
        MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
}

void TfrmAssistReceptEtatDevSolde::Executer() {
    // The failure text is set first and replaced on success, so an exception that is merely logged
    // below still leaves the right outcome on the page.
    lbResultat->setText(L("Problème lors de la réception."));
    try {
        const ResultatRecuperation r = report_->Recuperer(lignes_);
        QString texte = L("La réception est terminée.");
        // Accounts can vanish between the control and this step. With two such lines, the text
        // becomes "La réception est terminée." followed on a new line by "2 ligne(s) dont le
        // compte a disparu...".
        if (!r.nonRecuperees.empty())
            texte += L("\n") + QString::number(r.nonRecuperees.size()) +
                     L(" ligne(s) dont le compte a disparu depuis le contrôle sont à saisir manuellement.");
        lbResultat->setText(texte);
    } catch (const EReceptionDev& e) {
        lbResultat->setText(L("Problème lors de la réception.\n") + e.Message());
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8(e.what()), QStringLiteral("frmAssistReceptEtatDevSolde.Executer"));
    }
}

}  // namespace qor::ledrin::developments
