/*
 * Leads the user through one settlement in four pages: mode, date and folder, documents, result.
 * Entering the documents page opens the settlement in the data module and Executer completes it;
 * going back from that page, cancelling or destroying the wizard calls AnnulerReglement. fichier_
 * and sepa_ decide which lists are loaded, how the documents are labelled and which are requested.
 * imprime_ remembers that papers were printed, so the user can be told to destroy them if the
 * settlement is not recorded. The data module belongs to the caller and must outlive the wizard.
 */
#include "ledrin/settlement/ui/settlement_wizard.h"


#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/settlement/settlement_reports.h"
#include "ledrin/settlement/ui/validation_window.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The values are tab indexes and must match the order of the addTab calls in the constructor; the
// help contexts are also derived from them.
enum Page { kMode = 0, kDate = 1, kDocuments = 2, kResultat = 3 };

// Shared by annuler and Executer, the two places where a settlement can be lost after its papers
// were printed.
const QString kPapiersAnnules =
    L("Les documents du règlement imprimés sont annulés : le règlement n'a pas été enregistré. Détruisez-les.");

void message(int numero, TMsgDlgType genre) { MessageDlgQOR(dmMain()->GetMessageTexte(numero), genre, mbOKOnly, 0); }

}  // namespace

// Opens no settlement yet: it derives the mode from the zone, builds the four pages and shows the
// first. reglement is negative for a new settlement and the id of the one to redo otherwise.
TfrmAssistReglement::TfrmAssistReglement(TdmReglement& dm, const QString& etablissement, std::int64_t reglement,
                                         int compteDepot, int numero, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm), etablissement_(etablissement), reglement_(reglement),
      compteDepot_(compteDepot), numero_(numero) {
    setObjectName(QStringLiteral("frmAssistReglement"));
    setWindowTitle(QStringLiteral("Assistant de règlement"));
    zone_ = dm_.Zone();
    sepa_ = dm_.InstallationSepa();
    const QChar z = zone_.toUpper();
    choixZone_ = z == QLatin1Char('T');
    // Zones M, D, T and E settle by file and the others on paper, in either letter case. Only T
    // lets the user change this on the first page.
    fichier_ = z == QLatin1Char('M') || z == QLatin1Char('D') || z == QLatin1Char('T') || z == QLatin1Char('E');
    // Zone "T" starts from the agency's own way of settling.
    if (choixZone_) {
        try {
            fichier_ = dm_.DisquetteBDF();
        } catch (const std::exception&) {
            // If the agency's setting cannot be read, the wizard still opens and proposes the
            // file; the user can switch to paper on the first page.
            fichier_ = true;
        }
    }

    auto* p0 = new QWidget(pcReception);
    auto* l0 = new QVBoxLayout(p0);
    l0->addWidget(new QLabel(L("Cet assistant va vous guider pour effectuer le règlement"), p0));
    grpModeReglement = new QGroupBox(L("Mode de règlement"), p0);
    auto* lm = new QVBoxLayout(grpModeReglement);
    rbDisquette = new QRadioButton(QStringLiteral("disquette"), grpModeReglement);
    rbDocuments = new QRadioButton(QStringLiteral("documents"), grpModeReglement);
    lm->addWidget(rbDisquette);
    lm->addWidget(rbDocuments);
    l0->addWidget(grpModeReglement);
    l0->addStretch(1);
    pcReception->addTab(p0, QString());

    auto* p1 = new QWidget(pcReception);
    auto* l1 = new QVBoxLayout(p1);
    auto* consigne = new QLabel(L("Vous devez saisir une date de règlement. Cette date doit être postérieure à la date "
                                  "du jour."),
                                p1);
    consigne->setWordWrap(true);
    l1->addWidget(consigne);
    l1->addWidget(new QLabel(L("Date de présentation en règlement"), p1));
    dtpReglement = new QDateEdit(p1);
    dtpReglement->setCalendarPopup(true);
    l1->addWidget(dtpReglement);
    l1->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p1));
    edRepertoire = new QLineEdit(p1);
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), p1);
    l1->addWidget(edRepertoire);
    l1->addWidget(btParcourir);
    l1->addStretch(1);
    pcReception->addTab(p1, QString());

    auto* p2 = new QWidget(pcReception);
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(new QLabel(L("Vous allez éditer les documents du règlement"), p2));
    // The rows are created without text. Index i stands for the same document in cbDocuments,
    // lbDocuments, lignes_ and the label tables of remplirDocuments, so all of them must keep one
    // order.
    for (int i = 0; i < 5; ++i) {
        auto* ligne = new QHBoxLayout;
        cbDocuments[i] = new QCheckBox(p2);
        lbDocuments[i] = new QLabel(p2);
        ligne->addWidget(cbDocuments[i]);
        ligne->addWidget(lbDocuments[i], 1);
        l2->addLayout(ligne);
    }
    btEditer = new QPushButton(QStringLiteral("Editer"), p2);
    l2->addWidget(btEditer);
    l2->addStretch(1);
    pcReception->addTab(p2, QString());

    auto* p3 = new QWidget(pcReception);
    auto* l3 = new QVBoxLayout(p3);
    lbResultat = new QLabel(QStringLiteral("Le règlement est correctement effectué"), p3);
    l3->addWidget(lbResultat);
    l3->addStretch(1);
    pcReception->addTab(p3, QString());

    // A default that the caller may replace after construction, as the settlements window does
    // with its own.
    apercu = [this](report::Report& r, const std::shared_ptr<const report::Document>& d) {
        return report::ui::previewWithFollower(r, d, nullptr, {}, this);
    };
    // Existing click connections of both buttons are removed, so that one click runs Precedent or
    // Suivant alone; these call the base step themselves, and a connection left in place could
    // move two pages.
    disconnect(btPrevious, &QPushButton::clicked, nullptr, nullptr);
    disconnect(btNext, &QPushButton::clicked, nullptr, nullptr);
    connect(btPrevious, &QPushButton::clicked, this, guarded([this] { Precedent(); }));
    connect(btNext, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] { btParcourirClick(); }));
    // Listening to one button is enough: the two exclude each other within the group box, so
    // choosing rbDocuments unchecks rbDisquette and arrives here as false.
    connect(rbDisquette, &QRadioButton::toggled, this, [this](bool on) { fichier_ = on; });
    // Comes last, when the widgets of all four pages exist.
    GoToPage(kMode);
}

// After reject this is a second cancellation, so AnnulerReglement must accept having nothing in
// progress. An exception leaving a destructor would end the program, hence the catch-all.
TfrmAssistReglement::~TfrmAssistReglement() {
    try {
        dm_.AnnulerReglement();
    } catch (...) {
        // Nothing more to undo here.
    }
}

// sepa_ counts for files only: paper stays Papier even on a SEPA installation.
TModeReglement TfrmAssistReglement::Mode() const {
    if (!fichier_) return TModeReglement::Papier;
    return sepa_ ? TModeReglement::Sepa : TModeReglement::Bdf;
}

void TfrmAssistReglement::annuler() {
    // Read before the cancellation, which would change the answer. The warning needs both a
    // settlement in progress and printed papers; then imprime_ is reset so that it is not shown
    // twice.
    const bool enCours = dm_.ReglementEnCours();
    dm_.AnnulerReglement();
    if (enCours && imprime_) MessageDlgQOR(kPapiersAnnules, mtWarning, mbOKOnly, 0);
    imprime_ = false;
}

void TfrmAssistReglement::reject() {
    // The question is asked only while the Cancel button is on show; without it the dialog closes
    // at once. isVisibleTo ignores whether the dialog itself is displayed.
    if (btAnnuler->isVisibleTo(this)) {
        const QString question = QStringLiteral("Quitter \"") + windowTitle() +
                                 QStringLiteral("\" sans terminer l'opération en cours ?");
        if (MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) != mrYes) return;
    }
    annuler();
    done(mrCancel);
}

void TfrmAssistReglement::Precedent() {
    avance_ = false;
    // Back from the documents: the settlement they announced is given up.
    if (pcReception->currentIndex() == kDocuments) annuler();
    // Runs after the test above because it changes the current page.
    btPreviousClick();
}

void TfrmAssistReglement::Suivant() {
    avance_ = true;
    btNextClick();
}

void TfrmAssistReglement::btParcourirClick() {
    if (fdRepCG->Execute()) edRepertoire->setText(fdRepCG->Directory());
    edRepertoire->setFocus();
}

// Prepares a page as it is entered, and does so again on each return: the date page goes back to
// the working date with an empty folder, and the documents page reloads its lists.
void TfrmAssistReglement::ChangementPage(int p) {
    SetHelpContext(561 + p);
    switch (p) {
        case kMode:
            // Checking a button below also sets fichier_ through the toggled signal, but to the
            // value it already has.
            grpModeReglement->setVisible(choixZone_);
            grpModeReglement->setEnabled(choixZone_);
            (fichier_ ? rbDisquette : rbDocuments)->setChecked(true);
            break;
        case kDate: {
            const QDate travail = DateTravail.isValid() ? DateTravail : QDate::currentDate();
            const int exercice = AnneeExercice ? AnneeExercice : travail.year();
            // The earliest date is the working date, or today if none is set; the latest is 31
            // December of the year after the exercise. An AnneeExercice of 0 falls back to the
            // year of the working date.
            dtpReglement->setDateRange(travail, QDate(exercice + 1, 12, 31));
            dtpReglement->setDate(travail);
            edRepertoire->clear();
            break;
        }
        case kDocuments:
            // A settlement already in progress is kept, so entering the page again does not open a
            // second one.
            if (!dm_.ReglementEnCours()) {
                TDemandeReglement d;
                d.compteDepot = compteDepot_;
                d.reglement = reglement_;
                d.numero = numero_;
                d.mode = Mode();
                try {
                    dm_.DebuterReglement(d);
                } catch (const EQorError& e) {
                    // Without an open settlement there is nothing to list or print, so both
                    // buttons are disabled and remplirDocuments is skipped. Exceptions other than
                    // EQorError go on to the caller.
                    MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
                    btEnd->setEnabled(false);
                    btEditer->setEnabled(false);
                    return;
                }
            }
            remplirDocuments();
            break;
        default:
            break;
    }
}

// Loads the lists of the current settlement, notes in lignes_ which documents have content, then
// sets the boxes and buttons from that. DebuterReglement must have succeeded first, since the id
// comes from ReglementCourant.
void TfrmAssistReglement::remplirDocuments() {
    static const char* const fichierSepa[] = {"Bordereau de transmission d'un fichier de SCT",
                                              "Rapport d'accompagnement chèques trésor", "Liste des règlements non SEPA",
                                              "Liste des paiements non trésor", "Bordereau des autres paiements"};
    static const char* const fichierBdf[] = {"Bordereau et rapport d'accompagnement",
                                             "Rapport d'accompagnement chèques trésor",
                                             "Liste des règlements à l'étranger", "Liste des paiements non trésor",
                                             "Bordereau des autres paiements"};
    static const char* const papier[] = {"Ordres de virement", "Bordereau des règlements à effectuer",
                                         "Liste des règlements à l'étranger", "Liste des règlements non trésor",
                                         "Bordereau des autres paiements"};
    // The three tables run in parallel, five labels each; paper is tested first, so sepa_ chooses
    // between the two file tables only.
    const char* const* textes = !fichier_ ? papier : sepa_ ? fichierSepa : fichierBdf;
    const bool nouveau = reglement_ < 0;
    const std::int64_t id = dm_.ReglementCourant().id;
    try {
        fichierBRE_ = dm_.ChargerListeBRE(true, compteDepot_, id, fichier_);
        // Emptied because the two queries below depend on the mode: after going back and changing
        // it, rows of the earlier mode would otherwise remain.
        virements_.clear();
        cheques_.clear();
        if (fichier_ && sepa_) virements_ = dm_.SelectPaiementsXML(compteDepot_, id);
        if (fichier_) cheques_ = dm_.SelectChqTresor(compteDepot_, id);
        etranger_ = dm_.SelectVirementEtranger(compteDepot_, id, fichier_);
        nonTresor_ = dm_.SelectReglementNonTresor(compteDepot_, id, fichier_);
        autres_ = dm_.SelectAutresPaiements(compteDepot_, id, fichier_);
    } catch (const std::exception&) {
        // One failed query blocks the whole page, so an incomplete set of documents can be neither
        // printed nor followed by the end of the settlement.
        for (int i = 0; i < 5; ++i) cbDocuments[i]->setEnabled(false);
        btEditer->setEnabled(false);
        btEnd->setEnabled(false);
        message(196, mtError);
        return;
    }
    // The first two rows change source with the mode. For a SEPA file, row 0 follows the transfers
    // and row 1 the cheques; on paper both follow fichierBRE_. Three lines there on a new paper
    // settlement offer both rows, with row 1 checked and locked and row 0 left to the user.
    lignes_[0] = fichier_ && sepa_ ? !virements_.empty() : !fichierBRE_.empty();
    lignes_[1] = fichier_ ? !cheques_.empty() : !fichierBRE_.empty();
    lignes_[2] = !etranger_.empty();
    lignes_[3] = !nonTresor_.empty();
    lignes_[4] = !autres_.empty();
    bool unDocument = false;
    for (int i = 0; i < 5; ++i) {
        lbDocuments[i]->setText(L(textes[i]));
        unDocument = unDocument || lignes_[i];
        if (!nouveau) {
            // A redo prints what it wants.
            cbDocuments[i]->setChecked(false);
            cbDocuments[i]->setEnabled(lignes_[i]);
        } else if (fichier_) {
            // The documents of a new file all go with it.
            cbDocuments[i]->setChecked(lignes_[i]);
            cbDocuments[i]->setEnabled(false);
        } else {
            // Paper orders: the slip of settlements to make must go, the rest is optional.
            cbDocuments[i]->setChecked(i == 1 && lignes_[i]);
            cbDocuments[i]->setEnabled(i != 1 && lignes_[i]);
        }
    }
    btEditer->setEnabled(unDocument);
    // A new settlement waits for its documents; with nothing to print, or for a redo, it may go on.
    btEnd->setEnabled(!nouveau || !unDocument || imprime_);
}

// An empty text from ControleDateDossier means the date and folder are accepted; any other text is
// shown as the reason for refusal. Pages other than the first two pass unchecked.
bool TfrmAssistReglement::ControlePage(int p) {
    if (p == kMode) return controlePage0();
    if (p == kDate) {
        const QString refus = dm_.ControleDateDossier(dtpReglement->date(), edRepertoire->text(), sepa_);
        if (!refus.isEmpty()) {
            // A missing folder is recognised by its exact wording, so this text and the one
            // ControleDateDossier returns must change together, or the message becomes a plain
            // warning.
            MessageDlgQOR(refus, refus == L("Le répertoire n'a pas été saisi") ? mtCustom : mtWarning, mbOKOnly, 0);
            return false;
        }
    }
    return true;
}

// Checks that what the chosen mode needs is filled in. The two InfoBDFOK checks add up in
// resultat, so the user can get messages 200 and 201 in one pass, while an empty settlement class
// or missing account holder data ends the check at once.
bool TfrmAssistReglement::controlePage0() {
    try {
        // An earlier pass in paper mode may have hidden the date page; it is shown again before
        // the mode is judged afresh.
        pcReception->setTabVisible(kDate, true);
        // Zone M with NomenclatureReference skips the search for empty settlement classes.
        // Elsewhere an empty class also disables Next, not just this attempt.
        if (!(zone_.toUpper() == QLatin1Char('M') && dm_.NomenclatureReference()) && dm_.ExisteClassRgltVide()) {
            message(874, mtWarning);
            btNext->setEnabled(false);
            pcReception->setTabVisible(kDate, false);
            return false;
        }
        bool resultat = true;
        if (!dm_.InfoBDFOK(1, compteDepot_, etablissement_)) {
            message(200, mtWarning);
            resultat = false;
        }
        if (!fichier_) {
            if (dm_.ExisteRgltCCP(reglement_) && !dm_.InfoBDFOK(2, compteDepot_, etablissement_)) {
                message(201, mtWarning);
                resultat = false;
            }
            // Paper orders ask for neither date nor folder.
            pcReception->setTabVisible(kDate, false);
        }
        // Tests the installation and not the chosen mode, so it applies to paper orders as well.
        if (sepa_ && !dm_.InfoTeneurOK(etablissement_)) {
            MessageDlgQOR(L("Vous devez renseigner ou compléter les informations du teneur de compte."), mtWarning, mbOKOnly,
                          0);
            return false;
        }
        return resultat;
    } catch (const std::exception&) {
        // A check that could not be completed counts as a refusal.
        message(196, mtError);
        return false;
    }
}

// Turns the boxes into a choice of documents, hands over the loaded lists and previews the result.
// It does not complete the settlement; its lasting effects are imprime_ and the state of the End
// button.
void TfrmAssistReglement::btEditerClick() {
    try {
        TChoixDocuments c;
        // One box stands for two documents: row 0 is the slip for a file and the transfer orders
        // on paper, row 1 the treasury cheques or the settlements to make. Testing lignes_ as well
        // keeps an empty list from being requested.
        c.bordereau = fichier_ && cbDocuments[0]->isChecked() && lignes_[0];
        c.ordres = !fichier_ && cbDocuments[0]->isChecked() && lignes_[0];
        c.cheques = fichier_ && cbDocuments[1]->isChecked() && lignes_[1];
        c.aEffectuer = !fichier_ && cbDocuments[1]->isChecked() && lignes_[1];
        c.etranger = cbDocuments[2]->isChecked() && lignes_[2];
        c.nonTresor = cbDocuments[3]->isChecked() && lignes_[3];
        c.autres = cbDocuments[4]->isChecked() && lignes_[4];
        TDonneesDocuments d;
        d.zone = zone_;
        d.sepa = sepa_;
        d.numero = dm_.ReglementCourant().numero;
        d.contexte = dm_.Contexte();
        d.entete = TEntetePage::Courant();
        if (fichier_) {
            // The slip counts what the file pays: the SEPA transfers, or the bank file's lines.
            int nombre = 0;
            Currency total;
            // Zone T takes the second branch even on a SEPA installation. Two transfers of 100 and
            // 50 in the first branch give a count of 2 and a total of 150.
            if (sepa_ && zone_.toUpper() != QLatin1Char('T')) {
                for (const auto& v : virements_) total += v.montant;
                nombre = static_cast<int>(virements_.size());
            } else {
                for (const auto& f : fichierBRE_) total += f.montant;
                nombre = static_cast<int>(fichierBRE_.size());
            }
            d.resume = ResumeFichier(dtpReglement->date(), nombre, total);
        }
        d.fichier = fichierBRE_;
        d.virements = virements_;
        d.cheques = cheques_;
        d.etranger = etranger_;
        d.nonTresor = nonTresor_;
        d.autres = autres_;
        TDocumentsReglement docs = ComposerDocumentsReglement(c, d);
        // This call's answer only: an earlier print does not stand for this one.
        bool fait = false;
        // maitre may be null when no report was composed; nothing is previewed then and fait stays
        // false.
        if (docs.maitre) {
            QObject::connect(docs.maitre.get(), &report::Report::printingCompleted, [&fait] { fait = true; });
            // The preview must stand on the left of the "or": it runs first, and fait is read
            // afterwards, so a printingCompleted signal received meanwhile still counts when the
            // preview returns false.
            fait = apercu(*docs.maitre, docs.document) || fait;
        }
        if (fait) imprime_ = true;
        // One successful print is enough: closing a later preview without printing does not take
        // the End button away again.
        btEnd->setEnabled(fait || reglement_ >= 0 || imprime_);
    } catch (const std::exception& e) {
        // The failure is logged with its cause while the user sees a general message; imprime_ and
        // the End button keep their state, so printing can be tried again.
        dmMain()->Log('I', L("LEDRIN : Erreur lors de l'édition des documents du règlement : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TdmReglement.imprimerDocRgltDisq"));
        message(196, mtError);
    }
}

void TfrmAssistReglement::Executer() {
    // Paper mode hides the date page, so it takes the working date here and an empty folder below.
    const QDate presentation = fichier_ ? dtpReglement->date() : DateTravail;
    try {
        const TdmReglement::Issue issue = dm_.TerminerReglement(presentation, fichier_ ? edRepertoire->text() : QString());
        // Cleared as soon as the settlement is recorded, because its papers are now valid and
        // closing the wizard must not ask for their destruction.
        imprime_ = false;
        if (!issue.avertissement.isEmpty()) MessageDlgQOR(issue.avertissement, mtWarning, mbOKOnly, 0);
    } catch (const EQorError& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        // The result page announces success by default, so a refusal has to replace its text.
        lbResultat->setText(QStringLiteral("Le règlement n'est pas effectué            "));
        // Must come before the reset below, since imprime_ is what tells whether there are papers
        // to destroy.
        if (imprime_) MessageDlgQOR(kPapiersAnnules, mtWarning, mbOKOnly, 0);
        imprime_ = false;
    }
}

}  // namespace qor::ledrin::settlement
