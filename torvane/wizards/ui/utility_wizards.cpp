/*
 * Runs five maintenance wizards that share one life cycle. A constructor builds the pages and
 * connects the widgets; ChangementPage prepares a page on entry, ControlePage decides whether it
 * may be left, and Executer does the work and writes the outcome on the last page. The database
 * work is left to the data module held in dm_, which also carries state from page to page, such as
 * the establishment chosen or whether a list was printed. Page constants are compared with the
 * index of pcReception, so they must follow the order in which the constructor creates the pages.
 */
#include "torvane/wizards/ui/utility_wizards.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QUrl>
#include <QUrlQuery>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/report/ui/preview_dialog.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/wizards/ui/wizard_pages.h"

namespace qor::torvane::wizards {


using pages::Texte;

namespace {

// The parent must already have a layout, which the field joins at the end; its place on the page
// is therefore the place of the call.
QLineEdit* lectureSeule(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    parent->layout()->addWidget(e);
    return e;
}

// Shows a report's preview; the caller's flag tells whether it printed.
void apercu(QWidget* parent, report::Report& r) {
    report::ui::PreviewDialog d(r, r.render(), parent);
    d.setWindowTitle(r.title());
    d.setWindowState(d.windowState() | Qt::WindowMaximized);
    // Goes through ExecuterDialogue rather than the dialog's own exec, so that the function set by
    // SetExecuteurDialogue can stand in for the user. The call returns when the preview closes,
    // and the callers then read ListeImprimee.
    ExecuterDialogue(d);
}

// Reads one installation setting in two hops: the system store gives the path of an INI file, and
// cle is then looked up in that file. A missing key, an empty path or an exception gives an empty
// string, so callers have a single case to handle.
QString installation(const QString& cle) {
    try {
        config::SettingsStore systeme(config::SettingsStore::SystemStorePath());
        // The false argument asks for the key to be opened without creating it; a station without
        // it leaves here.
        if (!systeme.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), false)) return {};
        const QString fichier = systeme.ReadString(Program().installIniValue);
        if (fichier.isEmpty()) return {};
        return config::IniFile(fichier).ReadString(Program().installIniSection, cle).trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reintegration of an annex

TfrmAssistReIntegBA::TfrmAssistReIntegBA(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistReIntegBA>(*dmMain())) {
    // Creates the pages in the order introduction, selection, receivables that stay, confirmation,
    // end. A page inserted in the middle shifts the following indexes, and with them the help
    // contexts computed from the index.
    setObjectName(QStringLiteral("frmAssistReIntegBA"));
    QWidget* intro = pages::Page(pcReception);
    for (const char* t : {"Cet assistant va vous guider pour réintégrer un Budget Annexe au sein de son Budget Principal.",
                          "Cet assistant doit être lancé en tout début d'exercice, avant tout travail dans le B.A.",
                          "Il vous permet :\n- de récupérer les créances du B.A.\n- de récupérer, le cas échéant, les données du "
                          "prélèvement automatique du B.A.\n- de récupérer, le cas échéant, les données du télépaiement du B.A.\n"
                          "- de fermer la Comptablilité Générale du B.A."})
        Texte(intro, QString::fromUtf8(t));
    QWidget* selection = pages::Page(pcReception);
    Texte(selection, QStringLiteral("Sélectionnez le Budget Annexe à réintégrer."));
    Texte(selection, QStringLiteral("Budget Annexe :"));
    cbEtablissement = pages::ListeEtablissements(selection);
    selection->layout()->addWidget(cbEtablissement);
    lbGreta = Texte(selection, QStringLiteral("Un GRETA ne peut être réintégré automatiquement dans son B.P."));
    // Hidden until cbEtablissementChange finds that the choice is a GRETA; the notice and
    // edSupport then take turns.
    lbGreta->hide();
    Texte(selection, QStringLiteral("Budget Principal :"));
    edSupport = lectureSeule(selection);
    QWidget* restent = pages::Page(pcReception);
    Texte(restent, QStringLiteral("Certaines créances du B.A. ne seront pas transférées dans le B.P."));
    Texte(restent, QStringLiteral("Cliquez sur \"imprimer\" pour obtenir la liste de ces créances."));
    BtnEditer = new QPushButton(QStringLiteral("Imprimer"), restent);
    restent->layout()->addWidget(BtnEditer);
    QWidget* confirmation = pages::Page(pcReception);
    Texte(confirmation, QStringLiteral("Cliquez sur \"Terminer\" pour effectuer la réintégration du B.A."));
    QWidget* fin = pages::Page(pcReception);
    lbFin = Texte(fin, QStringLiteral("Réintégration du B.A. au sein du B.P. correctement effectuée."));
    LblAttente = Texte(fin, QString());
    LblPrelevement = Texte(fin, QStringLiteral("Vous devez sélectionner les comptes à utiliser pour les écritures de prélèvement, "
                                               "en Comptabilité Générale, dans les paramètres du budget principal."));
    LblTelepaiement = Texte(fin, QStringLiteral("Vous devez sélectionner les comptes de liaison à prendre en compte pour les "
                                                "créances éligibles au télépaiement, en Comptabilité Générale, dans les "
                                                "paramètres du budget principal."));
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] { cbEtablissementChange(); });
    // The button to go on follows the flag and not the dialog's result: closing the preview
    // without printing leaves it disabled.
    connect(BtnEditer, &QPushButton::clicked, this, guarded([this] {
                apercu(this, dm_->ImprimerCreancesNonTransferees());
                btNext->setEnabled(dm_->ListeImprimee);
            }));
    // QTabWidget does not signal a change when the index is already the one requested, so the page
    // routine is called explicitly to set the first page's buttons. Doing it here lets virtual
    // calls reach this class, which they could not do from the base constructor.
    pcReception->setCurrentIndex(kIntro);
    pcReceptionChange();
}

// Serves both the combo's signal and the entry on the selection page. It starts from disabled
// buttons and enables btNext at the very end, so an empty choice or an exception while loading the
// annex leaves the user unable to go on.
void TfrmAssistReIntegBA::cbEtablissementChange() {
    // The combo can change while another page is displayed, and its buttons must not be touched
    // then.
    if (pcReception->currentIndex() != kSelection) return;
    btNext->setEnabled(false);
    btEnd->setEnabled(false);
    const QString id = cbEtablissement->GetSelectedID();
    if (id.isEmpty()) {
        edSupport->clear();
        return;
    }
    dm_->ChargerAnnexe(id);
    // The annex counts as a GRETA when it has at least one recettesExternes: 0 allows the
    // reintegration, 1 or more forbids it. The flag drives the notice, the support field and the
    // button together.
    const bool greta = dm_->Annexe().recettesExternes > 0;
    lbGreta->setVisible(greta);
    edSupport->setVisible(!greta);
    edSupport->setText(dm_->Annexe().supportId + QStringLiteral(" - ") + dm_->Annexe().supportPatronyme);
    btNext->setEnabled(!greta);
}

void TfrmAssistReIntegBA::ChangementPage(int p) {
    // The context follows the page index: index 0 asks for 170, index 2 for 172.
    SetHelpContext(170 + p);
    if (p == kIntro) {
        btNext->setEnabled(true);
    } else if (p == kSelection) {
        btNext->setEnabled(false);
        // The list is loaded while nothing is selected; on a return to this page the earlier
        // choice is kept.
        if (cbEtablissement->GetSelectedID().isEmpty()) cbEtablissement->SetListSource(&dm_->qrEtablissement);
        // Called directly because coming back with the same choice emits no signal, and btNext has
        // just been disabled.
        cbEtablissementChange();
    } else if (p == kNonTransferees) {
        btNext->setEnabled(dm_->ListeImprimee);
    } else if (p == kConfirmation) {
        btEnd->setEnabled(true);
    }
}

// Leaving the selection runs three checks from the most specific to the most general. A receipt
// already on an edited slip is thus reported as such and not as a simple receipt. The first one
// that finds something gives the message, and the user stays on the page.
bool TfrmAssistReIntegBA::ControlePage(int p) {
    // Repeats the rule carried by the button, so that a direct call to btNextClick cannot skip the
    // printing either.
    if (p == kNonTransferees) return dm_->ListeImprimee;
    if (p != kSelection) return true;
    QString refus;
    if (dm_->ExisteFQEValidees())
        refus = QStringLiteral("Cette transaction ne peut être utilisée car des encaissements ont déjà été validés - édition de "
                               "FQE - pour le budget annexe.");
    else if (dm_->ExisteBordereauxEdites())
        refus = QStringLiteral("Cette transaction ne peut être utilisée car des bordereaux d'encaissements ont déjà été édités "
                               "pour le budget annexe.");
    else if (dm_->ExisteEncaissements())
        refus = QStringLiteral("Cette transaction ne peut être utilisée car des encaissements ont été saisis pour le budget "
                               "annexe. Vous devez les supprimer et les saisir, après l'intégration, dans le budget principal.");
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    // The page of the receivables that stay is shown only when there are some.
    pcReception->setTabVisible(kNonTransferees, dm_->ExisteCreancesNonTransferables());
    return true;
}

void TfrmAssistReIntegBA::Executer() {
    try {
        // The result tells that some receivables lack a matching liaison account in the principal
        // budget; the work is done even so, and the label says what remains to be done by hand.
        const bool attente = dm_->Reintegrer();
        LblAttente->setText(attente ? QStringLiteral("Certaines créances ont un compte de liaison sans correspondance dans le B.P.\r\n"
                                                     "Vous devez leur affecter un compte de liaison dans la fenêtre des \"Créances "
                                                     "en attente\" de la Comptabilité Générale.")
                                    : QString());
        // These two reminders concern settings to complete by hand, and depend on what the annex
        // and its support use.
        LblPrelevement->setVisible(dm_->Annexe().prelevement);
        LblTelepaiement->setVisible(dm_->Annexe().telepaiementSupport);
        dmMain()->Log('I', lbFin->text(), QStringLiteral("TfrmAssistReIntegBA.Executer"));
    } catch (...) {
        // Replaces the success sentence set by the constructor, then lets the exception go on to
        // the caller, so that the failure is both displayed and reported.
        lbFin->setText(QStringLiteral("Le transfert n'a pas été effectué en raison d'une erreur d'exécution."));
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Catering transfer

TfrmAssistantTransfertSrhBa::TfrmAssistantTransfertSrhBa(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistTransfertSrhBa>(*dmMain())) {
    setObjectName(QStringLiteral("frmAssistantTransfertSrhBa"));
    QWidget* intro = pages::Page(pcReception);
    Texte(intro, QStringLiteral("Cet assistant va vous guider pour transférer les données du SRH d'un budget principal vers son "
                                "budget annexe."));
    Texte(intro, QStringLiteral("Ce transfert concerne  les créances élèves, les débiteurs et les élèves liés, les échéances, les "
                                "tarifs."));
    QWidget* selection = pages::Page(pcReception);
    Texte(selection, QStringLiteral("Sélectionnez l'établissement support puis cliquez sur Suivant. Seuls les établissements "
                                    "support d'un budget annexe apparaissent dans cette liste déroulante."));
    Texte(selection, QStringLiteral("Etablissement support"));
    cbEtablissement = pages::ListeEtablissements(selection);
    cbEtablissement->SetSorted(true);
    selection->layout()->addWidget(cbEtablissement);
    Texte(selection, QStringLiteral("Budget annexe SRH"));
    edAnnexe = lectureSeule(selection);
    QWidget* liste = pages::Page(pcReception);
    Texte(liste, QStringLiteral("Après avoir imprimé la liste des créances à transférer, cliquez sur Terminer pour effectuer leur "
                                "transfert effectif."));
    BtnEditer = new QPushButton(QStringLiteral("Editer"), liste);
    liste->layout()->addWidget(BtnEditer);
    QWidget* fin = pages::Page(pcReception);
    // This sentence also serves as the mark of success: ChangementPage compares lbFin with it. The
    // texts here, there and in Executer must stay identical, or the reminder about online payment
    // is no longer shown.
    lbFin = Texte(fin, QStringLiteral("Le transfert des données du SRH est terminé."));
    LblAttente = Texte(fin, QString());
    LblTelepaiement = Texte(fin, QStringLiteral("Vous devez sélectionner les comptes de liaison à prendre en compte pour les "
                                                "créances éligibles au télépaiement, en Comptabilité Générale, dans les "
                                                "paramètres du budget principal."));
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] {
        // Changes made while another page is displayed are ignored; the entry on the selection
        // page computes the button again.
        if (pcReception->currentIndex() != kSelection) return;
        const QString id = cbEtablissement->GetSelectedID();
        btNext->setEnabled(!id.isEmpty());
        // A new choice cancels the right to finish that an earlier passage on the list page may
        // have given.
        btEnd->setEnabled(false);
        if (id.isEmpty()) {
            edAnnexe->clear();
            return;
        }
        dm_->ChargerSupport(id);
        edAnnexe->setText(dm_->Support().annexeId + QStringLiteral(" - ") + dm_->Support().annexePatronyme);
    });
    connect(BtnEditer, &QPushButton::clicked, this, guarded([this] {
                apercu(this, dm_->ImprimerCreancesATransferer());
                // Printing is the condition for finishing: the flag is read once the preview is
                // closed, so a simple look at the list does not enable the button.
                btEnd->setEnabled(dm_->ListeImprimee);
            }));
    pcReception->setCurrentIndex(kIntro);
    pcReceptionChange();
}

void TfrmAssistantTransfertSrhBa::ChangementPage(int p) {
    SetHelpContext(165 + p);
    if (p == kIntro) {
        btNext->setEnabled(true);
    } else if (p == kSelection) {
        // Reloading the source when a choice exists could lose it on a return to the page, hence
        // the test for an empty id.
        if (cbEtablissement->GetSelectedID().isEmpty()) cbEtablissement->SetListSource(&dm_->qrEtablissement);
        btNext->setEnabled(!cbEtablissement->GetSelectedID().isEmpty());
    } else if (p == kListe) {
        // Finishing requires the printed list, except when there is no receivable to print: the
        // other data can still be transferred, and without aucuneCreance_ the user would be stuck
        // here.
        btEnd->setEnabled(dm_->ListeImprimee || aucuneCreance_);
    } else if (p == kFin) {
        // The text of lbFin has to be set before this page is entered. After an abandoned or
        // failed transfer it differs from the success sentence, so the reminder stays hidden.
        LblTelepaiement->setVisible(dm_->Support().telepaiement && lbFin->text() == QStringLiteral("Le transfert des données du SRH est terminé."));
    }
}

// Prepares the transfer on leaving the selection and sorts out three cases: receivables awaiting
// validation, nothing to transfer, or a transfer to confirm. The first two go straight to the last
// page.
bool TfrmAssistantTransfertSrhBa::ControlePage(int p) {
    if (p != kSelection) return true;
    // An earlier passage may have disabled the print button for another establishment, so the
    // state is reset before the new one is examined.
    BtnEditer->setEnabled(true);
    btEnd->setEnabled(false);
    bool attente = false;
    const bool aFaire = dm_->PreparerTransfertSRH(cbEtablissement->GetSelectedID(), attente);
    // Ends the wizard without a transfer. It moves to the last page itself and returns false,
    // which keeps the normal step to the next page from being added on top. lbFin is filled before
    // GoToPage because the last page reads it on entry.
    const auto finSansTransfert = [&](const QString& message, const QString& fin) {
        MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
        BtnEditer->setEnabled(false);
        lbFin->setText(fin);
        LblAttente->clear();
        GoToPage(kFin);
        return false;
    };
    // Tested before aFaire, so pending receivables stop the transfer whatever else the preparation
    // found.
    if (attente)
        return finSansTransfert(QStringLiteral("Des créances élèves sont en attente de validation. Vous devez les valider pour pouvoir "
                                               "effectuer ce transfert."),
                                QStringLiteral("Transfert abandonné."));
    if (!aFaire)
        return finSansTransfert(QStringLiteral("Il n'y a aucun élément SRH à transférer pour cet établissement. "),
                                QStringLiteral("Aucune donnée à transférer."));
    // There can be something to transfer with no receivable in it. The list would then be empty,
    // so printing is disabled and the flag allows finishing without it.
    aucuneCreance_ = dm_->CreancesATransferer()->IsEmpty();
    if (aucuneCreance_) BtnEditer->setEnabled(false);
    return true;
}

void TfrmAssistantTransfertSrhBa::Executer() {
    try {
        const bool attente = dm_->TransfererSRH();
        // Written again on success, since an earlier passage may have left another sentence in the
        // label.
        lbFin->setText(QStringLiteral("Le transfert des données du SRH est terminé."));
        LblAttente->setText(attente ? QStringLiteral("Vous devez traiter les créances en attente.") : QString());
        dmMain()->Log('I', lbFin->text(), QStringLiteral("TfrmAssistTransfertSRHBa.Executer"));
    } catch (...) {
        // The failure text goes on the last page first, and the exception is then passed on
        // unchanged.
        lbFin->setText(QStringLiteral("Le transfert n'a pas été effectué en raison d'une erreur d'exécution."));
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Deletion of a financial statement

TfrmAssistantSuppCompteFin::TfrmAssistantSuppCompteFin(QWidget* owner)
    : TfrmModeleAssistant(owner), session_(ContexteSession()),
      dm_(std::make_unique<TdmAssistSuppCompteFin>(*dmMain(), session_)) {
    // session_ is handed to dm_ and so must be initialised first; C++ follows the order of the
    // declarations in the class, not that of the initialiser list.
    setObjectName(QStringLiteral("frmAssistantSuppCompteFin"));
    Texte(pages::Page(pcReception), QStringLiteral("Cet assistant va vous guider pour supprimer le compte financier d'un établissement."));
    QWidget* selection = pages::Page(pcReception);
    Texte(selection, QStringLiteral("Cette étape est obligatoire, si une comptabilité budgétaire a été rapatriée, suite à des  "
                                    "modifications dans cette comptabilité."));
    Texte(selection, QStringLiteral("Il faudra alors recommencer le travail propre au compte financier pour cet établissement."));
    Texte(selection, QStringLiteral("Etablissement"));
    cbEtablissement = pages::ListeEtablissements(selection);
    selection->layout()->addWidget(cbEtablissement);
    QWidget* confirmation = pages::Page(pcReception);
    Texte(confirmation, QStringLiteral("Cliquez sur Terminer pour effectuer la suppression du compte financier."));
    lbNotice = Texte(confirmation, dmMain()->GetMessageTexte(716));
    const auto etablissementLu = [](QWidget* page) {
        Texte(page, QStringLiteral("Etablissement"));
        auto* e = new QLineEdit(page);
        e->setReadOnly(true);
        page->layout()->addWidget(e);
        return e;
    };
    edEtabConfirmation = etablissementLu(confirmation);
    QWidget* fin = pages::Page(pcReception);
    lbFin = Texte(fin, QString());
    edEtabFin = etablissementLu(fin);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] {
        // The module's copy is updated whatever the page is, while the button is changed on the
        // selection page alone.
        dm_->Etablissement = cbEtablissement->GetSelectedID();
        if (pcReception->currentIndex() == kSelection) btNext->setEnabled(!dm_->Etablissement.isEmpty());
    });
    pcReception->setCurrentIndex(kIntro);
    pcReceptionChange();
}

void TfrmAssistantSuppCompteFin::ChangementPage(int p) {
    SetHelpContext(151 + p);
    if (p == kIntro) {
        btNext->setEnabled(true);
    } else if (p == kSelection) {
        // Filling the combo can emit its change signal, so the button is closed first and set
        // again from the final selection.
        btNext->setEnabled(false);
        if (dm_->Etablissement.isEmpty()) cbEtablissement->SetListSource(&dm_->ListeEtablissements());
        btNext->setEnabled(!cbEtablissement->GetSelectedID().isEmpty());
    } else if (p == kConfirmation) {
        // The notice is shown or hidden at each entry, as the answer depends on the establishment
        // chosen.
        lbNotice->setVisible(dm_->PiecesGlobalesEditees());
        btEnd->setEnabled(true);
    }
    // What is deleted, before and after the deletion.
    const QString choisi = cbEtablissement->GetSelectedID().trimmed() + QStringLiteral(" - ") +
                           cbEtablissement->GetSelectedLibelle().trimmed();
    // Both fields are filled from the combo, for instance 0760040P followed by a dash and the
    // trimmed label, so the last page names the same establishment as the confirmation.
    if (p == kConfirmation) edEtabConfirmation->setText(choisi);
    if (p == kFin) edEtabFin->setText(choisi);
}

bool TfrmAssistantSuppCompteFin::ControlePage(int p) {
    if (p != kSelection) return true;
    // The module receives the establishment and then the folder derived from it; both must agree
    // before the deletion starts.
    dm_->Etablissement = cbEtablissement->GetSelectedID();
    dm_->Dossier = DossierVureEtablissement(RepTransfert, dm_->Etablissement);
    // Nobody else may work on the base; the user stays on the page otherwise.
    return dm_->PersonneConnecte();
}

// Failures are not passed on here: each outcome ends as a sentence on the last page, and the two
// handlers also record the exception's text.
void TfrmAssistantSuppCompteFin::Executer() {
    const QString tag = QStringLiteral("TfrmAssistantSuppCompteFin.Executer");
    // Someone may have connected since the selection page was left, so the check is made again
    // just before deleting.
    if (!dm_->PersonneConnecte()) {
        lbFin->setText(QStringLiteral("La suppression du compte financier n'a pas été effectuée."));
        return;
    }
    try {
        dm_->SupprimerCompteFinancier();
        lbFin->setText(QStringLiteral("La suppression du compte financier est terminée."));
        dmMain()->Log('I', lbFin->text(), tag);
    } catch (const EDBRemonter& e) {
        // A step of the deletion itself failed (rows or imported base).
        lbFin->setText(QStringLiteral("La suppression du compte financier n'a pas été effectuée."));
        dmMain()->GetLog(715, QString::fromUtf8(e.what()), tag);
    } catch (const std::exception& e) {
        lbFin->setText(QStringLiteral("La suppression n'a pas été effectuée."));
        dmMain()->GetLog(715, QString::fromUtf8(e.what()), tag);
    }
}

// ---------------------------------------------------------------------------------------------
// Volume survey

TfrmAssistEnquete::TfrmAssistEnquete(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistEnquete>(*dmMain())) {
    // The folder is typed or picked on the second page, normalised and created on entering the
    // third, then read by Executer from the same edit field.
    setObjectName(QStringLiteral("frmAssistEnquete"));
    BoutonAide->setEnabled(false);
    Texte(pages::Page(pcReception), QStringLiteral("Cet assistant va vous guider pour effectuer la génération des fichiers nécessaires à "
                                            "l'enquête de volumétrie de QOR."));
    QWidget* dossier = pages::Page(pcReception);
    Texte(dossier, QStringLiteral("Veuillez indiquer le dossier de transfert où seront enregistrés les fichiers nécessaires à "
                                  "l'enquête de volumétrie"));
    Texte(dossier, QStringLiteral("Génération des fichiers nécessaires à l'enquête :"));
    Texte(dossier, QStringLiteral("Dossier de transfert :"));
    edRepertoire = new QLineEdit(dossier);
    dossier->layout()->addWidget(edRepertoire);
    btnParcourir = new QPushButton(QStringLiteral("&Parcourir"), dossier);
    dossier->layout()->addWidget(btnParcourir);
    QWidget* confirmation = pages::Page(pcReception);
    Texte(confirmation, QStringLiteral("Cliquez sur Terminer pour effectuer la génération des fichiers nécessaires à "
                                       "l'enquête."));
    Texte(confirmation, QStringLiteral("Dossier de transfert :"));
    edRepertoireConfirmation = lectureSeule(confirmation);
    QWidget* fin = pages::Page(pcReception);
    lblCompteRendu = Texte(fin, QString());
    lbMail = Texte(fin, QString());
    lbMail->setCursor(Qt::PointingHandCursor);
    // The label hands a click to the linkActivated signal, as QLabel does unless told to open
    // external links itself.
    lbMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lbMail->hide();
    // The link's own target is ignored: the address is read again and a subject added, which
    // QUrlQuery puts in the query part of the mailto URL.
    connect(lbMail, &QLabel::linkActivated, this, [](const QString&) {
        QUrl url(QStringLiteral("mailto:") + AdresseCollecte());
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("subject"), QStringLiteral("Enquête de volumétrie de QOR"));
        url.setQuery(q);
        QDesktopServices::openUrl(url);
    });
    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
    // Spaces alone do not count as a folder. The page test matters because entering the
    // confirmation rewrites this field, which must not enable btNext there.
    connect(edRepertoire, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (pcReception->currentIndex() == kDossier) btNext->setEnabled(!t.trimmed().isEmpty());
    });
    connect(btnParcourir, &QPushButton::clicked, this, guarded([this] {
                fdRepCG->SetDirectory(edRepertoire->text());
                // A cancelled choice leaves the typed folder as it was.
                if (fdRepCG->Execute()) edRepertoire->setText(fdRepCG->Directory());
                edRepertoire->setFocus();
            }));
    pcReception->setCurrentIndex(kIntro);
    pcReceptionChange();
}

QString TfrmAssistEnquete::AdresseCollecte() { return installation(QStringLiteral("ADRESSE_ENQUETE")); }

void TfrmAssistEnquete::ChangementPage(int p) {
    SetHelpContext(0);
    if (p == kIntro) {
        btNext->setEnabled(true);
    } else if (p == kDossier) {
        // The default is proposed for an empty field, so a folder entered earlier survives going
        // back and forth.
        if (edRepertoire->text().isEmpty()) edRepertoire->setText(DossierEnqueteParDefaut());
        btNext->setEnabled(!edRepertoire->text().trimmed().isEmpty());
    } else if (p == kConfirmation) {
        // Trims the folder and gives it a final separator: /tmp/x becomes /tmp/x/, and /tmp/x/ is
        // unchanged. The result is written back to the edit field, because Executer takes its text
        // as it stands.
        QString d = edRepertoire->text().trimmed();
        if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
        edRepertoire->setText(d);
        edRepertoireConfirmation->setText(d);
        // ControlePage has let a missing folder through after the user's agreement; this is where
        // it is created. For a folder that exists, mkpath does nothing.
        QDir().mkpath(d);
        btEnd->setEnabled(true);
    }
}

// A missing folder is accepted if the user agrees to its creation, but it is not created yet. On
// refusal the focus returns to the field and the page stays.
bool TfrmAssistEnquete::ControlePage(int p) {
    if (p != kDossier) return true;
    const QString d = edRepertoire->text().trimmed();
    if (QDir(d).exists()) return true;
    if (MessageDlgQOR(QStringLiteral("Dossier de transfert introuvable : ") + d + QStringLiteral(". Voulez-vous le créer ? "), mtWarning,
                      mbYesNo, 0) == mrYes)
        return true;
    edRepertoire->setFocus();
    return false;
}

void TfrmAssistEnquete::Executer() {
    const QString tag = QStringLiteral("TfrmAssistEnquete.Executer");
    const QString dossier = edRepertoire->text();
    lblCompteRendu->setText(QStringLiteral("Recherche des données de l'enquête en cours ..."));
    try {
        // Files of an earlier survey are removed first, so that they do not mix with those about
        // to be written.
        SupprimerFichiersEnquete(dossier);
        // A false result means that there was no data, which is a normal end and not an error; the
        // link is left alone in that case.
        if (dm_->lanceEnquete(dossier)) {
            lblCompteRendu->setText(QStringLiteral("La génération des fichiers nécessaires à l'enquête est correctement effectuée. "
                                                   "Vous devez effectuer le transfert de ces fichiers à l'adresse suivante :"));
            const QString adresse = AdresseCollecte();
            // The address is escaped because it is placed in rich text. One arg call is enough, as
            // it replaces both occurrences of %1, the target and the visible text.
            lbMail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(adresse.toHtmlEscaped()));
            // AdresseCollecte returns an empty string when the installation gives no address; the
            // link is then hidden instead of leading nowhere.
            lbMail->setVisible(!adresse.isEmpty());
        } else {
            lblCompteRendu->setText(QStringLiteral("Il n'y a aucune donnée à exporter pour l'enquête."));
        }
        dmMain()->Log('I', lblCompteRendu->text(), tag);
    } catch (const std::exception&) {
        const QString echec = QStringLiteral("La génération des fichiers nécessaires à l'enquête n'a pas été effectuée en raison d'une "
                                             "erreur d'exécution.");
        // The deletion takes place if the user answers yes, thanks to the short-circuit of the
        // condition, and the warning below appears if it then reports a failure.
        if (MessageDlgQOR(echec + QStringLiteral("Il est nécessaire de supprimer les fichiers avec l'extension .TXT du dossier ") +
                              dossier + QStringLiteral(" avant de relancer l'opération. Souhaitez-vous que l'application se "
                                                       "charge elle-même de supprimer ces fichiers ?"),
                          mtWarning, mbYesNo, 0) == mrYes &&
            !SupprimerFichiersEnquete(dossier))
            MessageDlgQOR(QStringLiteral("Certains fichiers n'ont pu être supprimés."), mtWarning, mbOKOnly, 0);
        lblCompteRendu->setText(echec);
        // The log receives the sentence without its last character, the full stop.
        dmMain()->Log('I', echec.left(echec.size() - 1), tag);
    }
}

// ---------------------------------------------------------------------------------------------
// Link with the financial-statement application

TfrmAssistantLiaisonVureWin::TfrmAssistantLiaisonVureWin(QWidget* owner, std::optional<ParametresLiaison> parametres)
    : TfrmModeleAssistant(owner),
      dm_(std::make_unique<TdmAssistLiaisonVureWin>(*dmMain(), parametres ? *parametres : LireParametresLiaison())) {
    // An explicit set of parameters replaces the reading of the installed ones; it is evaluated
    // while dm_ is being built, before the pages exist.
    setObjectName(QStringLiteral("frmAssistantLiaisonVureWin"));
    Texte(pages::Page(pcReception), QStringLiteral("Cet assistant va vous guider pour échanger les données de comptabilité budgétaire "
                                            "d'un établissement avec l'agent comptable, en vue de production de son compte "
                                            "financier."));
    QWidget* genre = pages::Page(pcReception);
    Texte(genre, QStringLiteral("Vous devez choisir le type de liaison."));
    rbExport = new QRadioButton(QStringLiteral("exportation d'une comptabilité budgétaire"), genre);
    rbImport = new QRadioButton(QStringLiteral("importation d'une comptabilité budgétaire"), genre);
    genre->layout()->addWidget(rbExport);
    genre->layout()->addWidget(rbImport);
    // Builds a page with an establishment and a folder, for the export and then for the import. cb
    // and ed are references to the members, which are assigned here.
    const auto choix = [this](QWidget* p, const QString& consigne, TCComboBox*& cb, QLineEdit*& ed) {
        Texte(p, consigne);
        Texte(p, QStringLiteral("Etablissement"));
        cb = pages::ListeEtablissements(p);
        p->layout()->addWidget(cb);
        Texte(p, QStringLiteral("Dossier de transfert"));
        ed = new QLineEdit(p);
        p->layout()->addWidget(ed);
        auto* parcourir = new QPushButton(QStringLiteral("Parcourir"), p);
        p->layout()->addWidget(parcourir);
        // The lambda copies the two pointers at this moment, so it must come after the widgets are
        // created; placed earlier, it would keep pointers that were not set.
        const auto regle = [this, cb, ed] { btNext->setEnabled(!cb->GetSelectedID().isEmpty() && !ed->text().trimmed().isEmpty()); };
        connect(cb, &QComboBox::currentIndexChanged, this, regle);
        connect(ed, &QLineEdit::textChanged, this, regle);
        connect(parcourir, &QPushButton::clicked, this, guarded([this, ed] {
                    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
                    fdRepCG->SetDirectory(ed->text());
                    if (fdRepCG->Execute()) ed->setText(fdRepCG->Directory());
                }));
    };
    choix(pages::Page(pcReception), QStringLiteral("Renseignez l'établissement concerné par l'exportation, ainsi que le dossier de transfert."),
          cbEtablissementExport, edDossierTransfertExtr);
    choix(pages::Page(pcReception), QStringLiteral("Renseignez l'établissement concerné par l'importation, ainsi que le dossier de transfert."),
          cbxEtablissementAImporter, edDossierTransfertImport);
    lbConfirmation = Texte(pages::Page(pcReception), QString());
    lbFin = Texte(pages::Page(pcReception), QString());
    // Checking one button unchecks the other, so both may signal for a single click. The handler
    // derives the visible pages from the current state, and running it twice gives the same
    // result.
    for (QRadioButton* r : {rbExport, rbImport})
        connect(r, &QRadioButton::toggled, this, [this] {
            btNext->setEnabled(true);
            pcReception->setTabVisible(kExport, exporter());
            pcReception->setTabVisible(kImport, !exporter());
        });
    // The import page is hidden until a direction is chosen; the radio buttons then leave one of
    // the two pages visible.
    pcReception->setTabVisible(kImport, false);
    pcReception->setCurrentIndex(kIntro);
    pcReceptionChange();
}

void TfrmAssistantLiaisonVureWin::ChangementPage(int p) {
    SetHelpContext(141 + p);
    if (p == kIntro) {
        btNext->setEnabled(true);
    } else if (p == kGenre) {
        btNext->setEnabled(rbExport->isChecked() || rbImport->isChecked());
    } else if (p == kExport || p == kImport) {
        TCComboBox* cb = p == kExport ? cbEtablissementExport : cbxEtablissementAImporter;
        QLineEdit* ed = p == kExport ? edDossierTransfertExtr : edDossierTransfertImport;
        // An existing choice is kept when the page is entered again. The two directions have
        // separate lists, as the establishments that can be exported and imported are not the same
        // query.
        if (cb->GetSelectedID().isEmpty())
            cb->SetListSource(p == kExport ? &dm_->GetEtablissements() : &dm_->GetEtabtsAImporter());
        btNext->setEnabled(!cb->GetSelectedID().isEmpty() && !ed->text().trimmed().isEmpty());
    } else if (p == kConfirmation) {
        TCComboBox* cb = exporter() ? cbEtablissementExport : cbxEtablissementAImporter;
        // Neither ExporterBase nor RestaurerBase is given an establishment, so the module has to
        // hold it before the end button is enabled.
        dm_->Etablissement = cb->GetSelectedID();
        lbConfirmation->setText(QStringLiteral("Etablissement : ") + cb->currentText() + QStringLiteral("\n") +
                                (exporter() ? QStringLiteral("Cliquez sur Terminer pour effectuer l'exportation.")
                                            : QStringLiteral("Cliquez sur Terminer pour effectuer l'importation.")));
        btEnd->setEnabled(true);
    }
}

// The cheap checks on the input come first, then the folder, and last the checks made by the
// module. A refusal shows its message and keeps the page, so the user can correct the entry and
// try again.
bool TfrmAssistantLiaisonVureWin::ControlePage(int p) {
    if (p == kGenre) return rbExport->isChecked() || rbImport->isChecked();
    if (p != kExport && p != kImport) return true;
    // A failing check keeps the user on the page, with its message.
    const auto refus = [](const QString& m) {
        MessageDlgQOR(m, mtWarning, mbOKOnly, 0);
        return false;
    };
    try {
        QLineEdit* ed = p == kExport ? edDossierTransfertExtr : edDossierTransfertImport;
        TCComboBox* cb = p == kExport ? cbEtablissementExport : cbxEtablissementAImporter;
        const QString dossier = ed->text().trimmed();
        // Placed before the calls to QDir, so that a diskette drive is not accessed nor a folder
        // offered for creation on it.
        if (EstDisquette(dossier))
            return refus(QStringLiteral("Les disquettes ne sont pas prises en charge : choisissez un dossier de transfert sur le "
                                        "disque."));
        if (cb->GetSelectedID().isEmpty()) return refus(dmMain()->GetMessageTexte(p == kExport ? 45 : 625));
        if (p == kExport) {
            // An export may create its folder after a question; a no keeps the page without a
            // further message, while a failed creation gives one.
            if (!QDir(dossier).exists()) {
                if (MessageDlgQOR(QStringLiteral("Dossier de transfert introuvable :\r\r") + dossier +
                                      QStringLiteral("\r\rVoulez-vous le créer ?"),
                                  mtConfirmation, mbYesNo, 0) != mrYes)
                    return false;
                if (!QDir().mkpath(dossier)) return refus(dmMain()->GetMessageTexte(624));
            }
            if (!dm_->EstExerciceAnterieur()) return refus(dmMain()->GetMessageTexte(709));
            const QString controle = dm_->ControlesExport(cb->GetSelectedID());
            // An empty string means that the checks passed. Otherwise refus shows the text and
            // returns false, which becomes the result of the expression.
            return controle.isEmpty() || refus(controle);
        }
        // Unlike the export, the import has to find its files, so a missing folder is refused
        // without an offer to create it.
        if (!QDir(dossier).exists()) return refus(dmMain()->GetMessageTexte(626));
        // PreparerImport is given the folder alone, so the establishment must be set in the module
        // beforehand.
        dm_->Etablissement = cb->GetSelectedID();
        const QString preparation = dm_->PreparerImport(dossier);
        return preparation.isEmpty() || refus(preparation);
    } catch (const std::exception& e) {
        // The page number distinguishes export from import in the log, since both end in this
        // handler with the same message.
        dmMain()->GetLog(633, QStringLiteral("Page n°%1 ").arg(p) + QString::fromUtf8(e.what()),
                         QStringLiteral("TfrmAssistantLiaisonVureWin.ControlePage"));
        return refus(dmMain()->GetMessageTexte(633));
    }
}

void TfrmAssistantLiaisonVureWin::Executer() {
    const QString tag = QStringLiteral("TfrmAssistantLiaisonVureWin.Executer");
    // The direction is read once, so the operation and the sentence reporting it cannot differ.
    const bool ex = exporter();
    try {
        if (ex)
            dm_->ExporterBase(edDossierTransfertExtr->text().trimmed());
        else
            dm_->RestaurerBase();
        lbFin->setText(ex ? QStringLiteral("L'exportation est correctement effectuée.")
                          : QStringLiteral("L'importation est correctement effectuée."));
        dmMain()->Log('I', lbFin->text(), tag);
    } catch (const EControleLiaison&) {
        lbFin->setText(ex ? QStringLiteral("L'exportation n'a pas été effectuée.") : QStringLiteral("L'importation n'a pas été effectuée."));
        dmMain()->Log('I', lbFin->text(), tag);
    } catch (const std::exception& e) {
        lbFin->setText(ex ? QStringLiteral("L'exportation n'a pas été effectuée.") : QStringLiteral("L'importation n'a pas été effectuée."));
        dmMain()->GetLog(ex ? 694 : 695, QString::fromUtf8(e.what()), tag);
    }
}

// Ties action names to the wizards they open, with the action's caption as the window title. The
// names are matched as text and do not follow the class names: mnuSuppressionVure opens
// TfrmAssistantSuppCompteFin. The form mode is ignored, since a wizard has no consultation or
// editing variant here.
void RegisterUtilityWizards() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReIntegBA"), [](const ActionDef& a, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistReIntegBA>(a.windowCaption);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionTransfertSrhBa"), [](const ActionDef& a, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistantTransfertSrhBa>(a.windowCaption);
    });
    TMainForm::RegisterOpener(QStringLiteral("mnuSuppressionVure"), [](const ActionDef& a, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistantSuppCompteFin>(a.windowCaption);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionExportEnquete"), [](const ActionDef& a, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistEnquete>(a.windowCaption);
    });
    TMainForm::RegisterOpener(QStringLiteral("mnuLiaisonVure"), [](const ActionDef& a, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistantLiaisonVureWin>(a.windowCaption);
    });
}

}  // namespace qor::torvane::wizards
