/*
 * Two wizards move a GRETA's receivables between establishments: one exports them to a folder, the
 * other imports them from a file. Each constructor builds the same four pages, and the current tab
 * index then decides what happens: ChangementPage prepares a page, verifier switches Next on or
 * off as the fields change, ControlePage can refuse to go on, and Executer does the transfer
 * through dm_ and writes the outcome on the last page. The selection panel is a single widget
 * moved between the selection and confirmation pages, so the confirmation shows the very fields
 * that Executer reads.
 */
#include "torvane/wizards/ui/receivables_wizards.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "torvane/wizards/ui/wizard_pages.h"

namespace qor::torvane::wizards {

namespace {

// These are tab indexes, so both constructors must create their pages in this order. They are also
// added to the help context base: the confirmation page gives 180 + 2 = 182 for the export and 185
// + 2 = 187 for the import.
enum Page { kIntroduction = 0, kSelection = 1, kConfirmation = 2, kCompteRendu = 3 };

const QString kFiche = QStringLiteral(
    "Les modalités d'importation  et d'exportation des créances sont décrites dans une fiche Métier, diffusée avec la "
    "livraison de QOR à chaque exercice.");

QWidget* page(QTabWidget* pc) { return pages::Page(pc); }
QLabel* texte(QWidget* p, const QString& t) { return pages::Texte(p, t); }
TCComboBox* listeEtablissements(QWidget* parent) { return pages::ListeEtablissements(parent); }
// Puts the shared panel on page p; the flag is true on the selection page and false on the
// confirmation page.
void placer(QWidget* panneau, QWidget* p, bool actif) { pages::Placer(panneau, p, actif); }

}  // namespace

// ---- export ----

TfrmAssistExportCreances::TfrmAssistExportCreances(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistCreancesGRETA>(*dmMain())) {
    setObjectName(QStringLiteral("frmAssistExportCreances"));
    BoutonAide->setEnabled(false);
    QWidget* intro = page(pcReception);
    texte(intro, QStringLiteral("Cet assistant va vous guider pour exporter les créances d'un B.A. non SRH dans le cadre des "
                                "fusions de GRETA."));
    texte(intro, kFiche);
    QWidget* selection = page(pcReception);
    texte(selection, QStringLiteral("Veuillez sélectionner l'établissement à exporter et choisir un dossier de transfert."));
    // The fields sit in a panel of their own, not directly on the page, so that placer can move
    // them all at once.
    pnSelection = new QWidget(selection);
    auto* f = new QFormLayout(pnSelection);
    cbEtablissement = listeEtablissements(pnSelection);
    f->addRow(QStringLiteral("Etablissement exportateur :"), cbEtablissement);
    edRepertoire = new QLineEdit(pnSelection);
    btnParcourir = new QPushButton(QStringLiteral("&Parcourir"), pnSelection);
    f->addRow(QStringLiteral("Dossier de transfert :"), edRepertoire);
    f->addRow(QString(), btnParcourir);
    selection->layout()->addWidget(pnSelection);
    QWidget* confirmation = page(pcReception);
    lblMessage = texte(confirmation, QString());
    QWidget* fin = page(pcReception);
    lblCompteRendu = texte(fin, QString());
    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
    // Both inputs lead to the same check, since Next depends on the two together.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] { verifier(); });
    connect(edRepertoire, &QLineEdit::textChanged, this, [this] { verifier(); });
    connect(btnParcourir, &QPushButton::clicked, this, guarded([this] {
                // The dialog starts from the typed folder. Cancelling leaves the text as it was; a
                // choice goes through setText, whose textChanged signal runs verifier.
                fdRepCG->SetDirectory(edRepertoire->text());
                if (fdRepCG->Execute()) edRepertoire->setText(fdRepCG->Directory());
                edRepertoire->setFocus();
            }));
    // Setting an index that is already current emits no signal, so the page change handler is
    // called directly to prepare the first page.
    pcReception->setCurrentIndex(kIntroduction);
    pcReceptionChange();
}

TfrmAssistExportCreances::~TfrmAssistExportCreances() = default;

// Next needs a chosen establishment and a path that is an existing folder, spaces at the ends
// ignored. While another page is current it returns at once, so field changes made by the code
// there leave Next alone.
void TfrmAssistExportCreances::verifier() {
    if (pcReception->currentIndex() != kSelection) return;
    btNext->setEnabled(!cbEtablissement->GetSelectedID().isEmpty() && !edRepertoire->text().trimmed().isEmpty() &&
                       QFileInfo(edRepertoire->text().trimmed()).isDir());
}

void TfrmAssistExportCreances::ChangementPage(int p) {
    SetHelpContext(180 + p);
    if (p == kIntroduction) {
        btNext->setEnabled(true);
    } else if (p == kSelection) {
        btNext->setEnabled(false);
        // The list is loaded only while nothing is selected, so coming back from the confirmation
        // page keeps the user's choice.
        if (cbEtablissement->GetSelectedID().isEmpty()) {
            dm_->PreparerEtablissements(true);
            cbEtablissement->SetListSource(&dm_->qrEtablissement);
        }
        placer(pnSelection, pcReception->widget(kSelection), true);
        // Next was switched off above, and a return with unchanged fields sends no signal, so the
        // check has to be run here.
        verifier();
    } else if (p == kConfirmation) {
        // The cleaned path is written back to the field because Executer passes the field's text
        // as it stands: " /tmp/x " becomes "/tmp/x/", and a path that already ends in a slash gets
        // no second one.
        QString dossier = edRepertoire->text().trimmed();
        if (!dossier.endsWith(QLatin1Char('/'))) dossier += QLatin1Char('/');
        edRepertoire->setText(dossier);
        // With nothing to export, the panel is hidden and End stays off, so the user gets the
        // message instead of an empty export.
        if (dm_->ExisteCreancesAExporter(cbEtablissement->GetSelectedID())) {
            placer(pnSelection, pcReception->widget(kConfirmation), false);
            lblMessage->setText(QStringLiteral("Cliquez sur terminer pour exporter les créances."));
            btEnd->setEnabled(true);
        } else {
            pnSelection->hide();
            lblMessage->setText(QStringLiteral("Il n'y a aucune créance à exporter !"));
            btEnd->setEnabled(false);
        }
    }
}

// No page needs a check on leaving: verifier guards the selection, and the search for receivables
// is made when the confirmation page is prepared.
bool TfrmAssistExportCreances::ControlePage(int) { return true; }

// A standard exception stops here and becomes the report on the last page. The user sees a general
// sentence; the exception's own text goes only to the log.
void TfrmAssistExportCreances::Executer() {
    const QString tag = QStringLiteral("TfrmAssistExportCreances.Executer");
    try {
        dm_->Exporter(cbEtablissement->GetSelectedID(), edRepertoire->text());
        lblCompteRendu->setText(QStringLiteral("Exportation des créances correctement effectuée."));
        dmMain()->Log('I', lblCompteRendu->text(), tag);
    } catch (const std::exception& e) {
        lblCompteRendu->setText(QStringLiteral("L'exportation n'a pas été effectuée en raison d'une erreur d'exécution."));
        dmMain()->Log('E', lblCompteRendu->text() + QLatin1Char(' ') + QString::fromUtf8(e.what()), tag);
    }
}

// ---- import ----

TfrmAssistImportCreances::TfrmAssistImportCreances(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistCreancesGRETA>(*dmMain())) {
    setObjectName(QStringLiteral("frmAssistImportCreances"));
    BoutonAide->setEnabled(false);
    QWidget* intro = page(pcReception);
    texte(intro, QStringLiteral("Cet assistant va vous guider pour importer les créances d'un B.A. non SRH dans le cadre des "
                                "fusions de GRETA."));
    texte(intro, kFiche);
    QWidget* selection = page(pcReception);
    texte(selection, QStringLiteral("Veuillez sélectionner l'établissement récepteur et le fichier de créances à réceptionner."));
    pnSelection = new QWidget(selection);
    auto* f = new QFormLayout(pnSelection);
    cbEtablissement = listeEtablissements(pnSelection);
    f->addRow(QStringLiteral("Etablissement récepteur :"), cbEtablissement);
    edFichier = new QLineEdit(pnSelection);
    btnParcourir = new QPushButton(QStringLiteral("&Parcourir"), pnSelection);
    f->addRow(QStringLiteral("Fichier de créances à réceptionner :"), edFichier);
    f->addRow(QString(), btnParcourir);
    chkConversion = new QCheckBox(QStringLiteral("Convertir les créances recettes externes en créances recettes"), pnSelection);
    QFont gras = chkConversion->font();
    gras.setBold(true);
    chkConversion->setFont(gras);
    f->addRow(chkConversion);
    f->addRow(new QLabel(QStringLiteral("(à cocher si l'établissement récepteur n'utilise pas l'interface QOR/Tessaly)"),
                         pnSelection));
    lblIncrement = new QLabel(QStringLiteral("Montant d'incrémentation des numéros de facture :"), pnSelection);
    // "0" leaves the invoice numbers as they are.
    edIncrement = new QLineEdit(QStringLiteral("0"), pnSelection);
    edIncrement->setAlignment(Qt::AlignRight);
    edIncrement->setMaxLength(14);
    f->addRow(lblIncrement, edIncrement);
    selection->layout()->addWidget(pnSelection);
    QWidget* confirmation = page(pcReception);
    lblMessage = texte(confirmation, QString());
    QWidget* fin = page(pcReception);
    lblCompteRendu = texte(fin, QString());
    lblCompteRendu2 = texte(fin, QString());
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] { verifier(); });
    connect(edFichier, &QLineEdit::textChanged, this, [this] { verifier(); });
    // Digits only, the whole from 0 to 900 000: a keystroke that would leave anything else is dropped.
    auto precedent = std::make_shared<QString>(QStringLiteral("0"));
    // textEdited is sent for the user's typing but not for setText, so putting the old amount back
    // does not call this handler again.
    connect(edIncrement, &QLineEdit::textEdited, this, [this, precedent](const QString& t) {
        if (IncrementAccepte(t))
            *precedent = t;
        else
            edIncrement->setText(*precedent);
    });
    // With conversion the increment does not apply: it is hidden and set to 0, so increment() then
    // gives 0. Unticking shows the field again at "0", not at its former amount.
    connect(chkConversion, &QCheckBox::toggled, this, [this, precedent](bool coche) {
        lblIncrement->setVisible(!coche);
        edIncrement->setVisible(!coche);
        if (coche) {
            // Reset for good: a keystroke refused later brings back "0", not the amount typed before.
            *precedent = QStringLiteral("0");
            edIncrement->setText(*precedent);
        }
    });
    connect(btnParcourir, &QPushButton::clicked, this, guarded([this] {
                // An empty result means the dialog was cancelled, and the field keeps its text.
                // The filter gives the name in two letter cases for file systems that tell them
                // apart.
                const QString choisi = ChoisirFichierOuverture(this, QStringLiteral("Sélectionnez un fichier de créances"),
                                                               edFichier->text(),
                                                               QStringLiteral("Fichier de créances (CREANCES_*.ZIP Creances_*.zip)"));
                if (!choisi.isEmpty()) edFichier->setText(choisi);
            }));
    pcReception->setCurrentIndex(kIntroduction);
    pcReceptionChange();
}

TfrmAssistImportCreances::~TfrmAssistImportCreances() = default;

// Text that is not a number, an empty field included, gives 0, as toLongLong does when it can't
// convert.
std::int64_t TfrmAssistImportCreances::increment() const {
    return NettoyerMontant(edIncrement->text()).toLongLong();
}

// The file is judged together with the receiving establishment, so a change to either runs this
// again. The file is opened later, in ControlePage.
void TfrmAssistImportCreances::verifier() {
    if (pcReception->currentIndex() != kSelection) return;
    btNext->setEnabled(FichierImportAcceptable(edFichier->text(), cbEtablissement->GetSelectedID()));
}

void TfrmAssistImportCreances::ChangementPage(int p) {
    SetHelpContext(185 + p);
    if (p == kIntroduction) {
        btNext->setEnabled(true);
    } else if (p == kSelection) {
        btNext->setEnabled(false);
        // As in the export, an existing choice is kept when the user comes back to this page.
        if (cbEtablissement->GetSelectedID().isEmpty()) {
            dm_->PreparerEtablissements(true);
            cbEtablissement->SetListSource(&dm_->qrEtablissement);
        }
        placer(pnSelection, pcReception->widget(kSelection), true);
        verifier();
    } else if (p == kConfirmation) {
        // No query is needed here, unlike the export: the reasons to refuse are looked for in
        // ControlePage, on the selection page.
        placer(pnSelection, pcReception->widget(kConfirmation), false);
        lblMessage->setText(QStringLiteral("Cliquez sur terminer pour importer les créances."));
        btEnd->setEnabled(true);
    }
}

// Looks for a reason to refuse the import and stops at the first one found; an empty refus means
// go on. The order matters: the two queries on the base come before the file is opened, and the
// invoice numbers are checked only once it has opened without a refusal. Executer later gives
// Importer the code but no path, so the file has to be opened here first.
bool TfrmAssistImportCreances::ControlePage(int p) {
    if (p != kSelection) return true;
    // Off while the checks run, so that a second click can't start them again; it comes back on
    // before the message is shown.
    btNext->setEnabled(false);
    const QString recepteur = cbEtablissement->GetSelectedID();
    const QString fichier = edFichier->text().trimmed();
    const QString code = CodeDuFichier(fichier);
    QString refus;
    if (dm_->ImportDejaEffectue(recepteur, code))
        refus = QStringLiteral("Une importation des créances de l'établissement ") + code + QStringLiteral(" a déjà été effectuée.");
    else if (dm_->ExisteCreancesEnAttente(recepteur))
        refus = QStringLiteral("Vous devez traiter les créances en attente de l'établissement récepteur dans le module "
                               "Comptabilité Générale, menu \"Créances en attente\".");
    else
        refus = dm_->OuvrirFichierImport(fichier);
    // Conversion makes no use of the increment, so the invoice numbers are not checked in that
    // case.
    if (refus.isEmpty() && !chkConversion->isChecked()) refus = dm_->ControlerNumerosFacture(recepteur, increment());
    btNext->setEnabled(true);
    if (refus.isEmpty()) return true;
    MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
    return false;
}

// Same reporting as the export: a standard exception ends as a sentence on the last page, with its
// detail in the log.
void TfrmAssistImportCreances::Executer() {
    const QString tag = QStringLiteral("TfrmAssistImportCreances.Executer");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dm_->Importer(cbEtablissement->GetSelectedID(), CodeDuFichier(edFichier->text()), increment(),
                      chkConversion->isChecked());
        lblCompteRendu->setText(QStringLiteral("Importation des créances correctement effectuée."));
        lblCompteRendu2->setText(QStringLiteral("Vérifiez les créances en attente de l'établissement récepteur dans le module "
                                                "Comptabilité Générale, menu \"Créances en attente\"."));
        // Shown explicitly because a failed run hides it.
        lblCompteRendu2->show();
        dmMain()->Log('I', lblCompteRendu->text(), tag);
    } catch (const std::exception& e) {
        lblCompteRendu->setText(QStringLiteral("L'importation n'a pas été effectuée en raison d'une erreur d'exécution."));
        // After a failure there are no newly imported receivables to go and look at, so that
        // advice is hidden.
        lblCompteRendu2->hide();
        dmMain()->Log('E', lblCompteRendu->text() + QLatin1Char(' ') + QString::fromUtf8(e.what()), tag);
    }
    // Override cursors are stacked, so each set needs one restore. It stands after the try block
    // to serve both success and a caught error.
    QApplication::restoreOverrideCursor();
}

// Ties the two action names to their wizards, so it must run before either action is used. The
// window caption comes from the action, and the form mode is ignored.
void RegisterReceivablesWizards() {
    TMainForm::RegisterOpener(QStringLiteral("ActionExportCreance"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistExportCreances>(action.windowCaption);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionImportCreance"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistImportCreances>(action.windowCaption);
    });
}

}  // namespace qor::torvane::wizards
