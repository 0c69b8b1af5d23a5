/*
 * Leads the user through a payment validation on six tabs. Leaving the welcome page takes the
 * generation flag and opens the run in dm_; the first two print pages then hold Next back until
 * their documents are out, or hide themselves when they have none. "Terminer" goes through
 * Executer, which validates once and then releases the flag. Next and Previous first record their
 * direction in avance_, on which page skipping and the restart of a run depend. fin_ tells the
 * destructor whether a rollback and a release are still owed; dm_ is held by reference and must
 * outlive the wizard.
 */
#include "ledrin/settlement/ui/validation_wizard.h"

#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/settlement/ui/validation_window.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The values are tab indexes: addTab appends, so the constructor has to create the pages in this
// order.
enum Page { kBienvenue = 0, kModifications = 1, kCertificats = 2, kDecomptes = 3, kConfirmation = 4, kResultat = 5 };

// Builds one tab: the texts from top to bottom, then a button if the caller passes a place for its
// pointer, then a stretch that keeps them at the top.
QWidget* page(QTabWidget* onglets, const QStringList& textes, QPushButton** bouton = nullptr,
              const QString& libelle = QString()) {
    auto* w = new QWidget(onglets);
    auto* l = new QVBoxLayout(w);
    for (const QString& t : textes) {
        auto* e = new QLabel(t, w);
        e->setWordWrap(true);
        l->addWidget(e);
    }
    if (bouton) {
        *bouton = new QPushButton(libelle, w);
        l->addWidget(*bouton);
    }
    l->addStretch(1);
    onglets->addTab(w, QString());
    return w;
}

void message(int numero, TMsgDlgType genre) { MessageDlgQOR(dmMain()->GetMessageTexte(numero), genre, mbOKOnly, 0); }

const QString kPapiersAnnules = L(
    "Les certificats du comptable imprimés sont annulés : leurs numéros n'ont pas été enregistrés. Détruisez ces "
    "documents.");

}  // namespace

TfrmAssistValidationPaiements::TfrmAssistValidationPaiements(TdmValidationPaiements& dm, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmAssistValidationPaiements"));
    setWindowTitle(QStringLiteral("Validation des paiements"));
    tsBienvenue = page(pcReception, {QStringLiteral("Cet assistant va vous guider pour valider les paiements"),
                                     L("Attention, après cette validation, vous ne pourrez plus intervenir sur les "
                                       "paiements validés")});
    tsModifications = page(pcReception,
                           {L("Cliquez sur \"Imprimer\" pour éditer la liste des modifications avant de valider les "
                              "paiements")},
                           &btEditModifications, QStringLiteral("Imprimer"));
    tsCertificats = page(pcReception, {L("Vous devez éditer les certificats du comptable avant la validation")},
                         &btEditCertificats, QStringLiteral("Editer"));
    tsDecomptes = page(pcReception, {L("Vous pouvez éditer les états de décompte avant la validation")}, &btEtatsDecompte,
                       QStringLiteral("Editer"));
    tsConfirmation = page(pcReception,
                          {L("Cliquez sur Terminer pour valider les paiements et générer les écritures de paiements")});
    tsResultat = page(pcReception, {});
    // With no texts the page's layout holds just the stretch, so inserting at 0 and 1 puts both
    // labels above it.
    auto* resultat = static_cast<QVBoxLayout*>(tsResultat->layout());
    lbResultat = new QLabel(L("Validation des paiements correctement effectuée"), tsResultat);
    lbNbReglements = new QLabel(tsResultat);
    lbNbReglements->hide();
    resultat->insertWidget(0, lbResultat);
    resultat->insertWidget(1, lbNbReglements);
    apercu = ApercuEcran(this);
    // The direction of the last move decides where a page with nothing to show sends the user.
    disconnect(btPrevious, &QPushButton::clicked, nullptr, nullptr);
    // Null receiver and slot drop whatever is already connected to clicked; a handler left there
    // would run as well as Suivant, which itself calls btNextClick.
    disconnect(btNext, &QPushButton::clicked, nullptr, nullptr);
    connect(btPrevious, &QPushButton::clicked, this, guarded([this] { Precedent(); }));
    connect(btNext, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    connect(btEditModifications, &QPushButton::clicked, this, guarded([this] { btEditModificationsClick(); }));
    connect(btEditCertificats, &QPushButton::clicked, this, guarded([this] { btEditCertificatsClick(); }));
    connect(btEtatsDecompte, &QPushButton::clicked, this, guarded([this] { btEtatsDecompteClick(); }));
    // Comes last, as ChangementPage works on the tabs and buttons created above.
    GoToPage(kBienvenue);
}

TfrmAssistValidationPaiements::~TfrmAssistValidationPaiements() {
    // Whatever way the wizard goes, nothing it began stays open.
    try {
        // reject and a completed Executer set fin_; in the other cases the run is rolled back
        // before the flags are released. Exceptions must stop here, since one leaving a destructor
        // ends the program.
        if (!fin_) {
            annulerTransaction();
            liberer();
        }
    } catch (...) {
        // Nothing more to undo here.
    }
}

// Rolls back the run and, if certificates were printed in it, tells the user to destroy them. The
// open state is read first, because the rollback ends it. The mark is cleared before the message,
// so the warning comes once.
void TfrmAssistValidationPaiements::annulerTransaction() {
    const bool enCours = dm_.ValidationEnCours();
    dm_.AnnulerValidation();
    if (enCours && certificatsImprimes_) {
        certificatsImprimes_ = false;
        MessageDlgQOR(kPapiersAnnules, mtWarning, mbOKOnly, 0);
    }
}

// The flags this wizard took, released; a failure raised in words of this program (the server's stay
// in the log), the flags still held.
void TfrmAssistValidationPaiements::liberer() {
    if (!dm_.FlagPose()) return;
    try {
        dm_.libereFlagGenAuto();
    } catch (const EQorError&) {
        // Passed on with its exact type, since reject tells EDBMAJDeadLock and EConcurrence apart
        // from the rest.
        throw;
    } catch (const std::exception&) {
        throw EQorError(dmMain()->GetMessageTexte(196));
    }
}

// Abandons the wizard once the user confirms. The transaction is rolled back before the flags are
// released, so that another user cannot take them while it is still open.
void TfrmAssistValidationPaiements::reject() {
    if (!ConfirmerAbandon()) return;
    annulerTransaction();
    try {
        liberer();
    } catch (const EQorError& e) {
        // The wizard closes all the same; its module keeps the flags and releases them again.
        lbResultat->setText(L("Une erreur est survenue ..."));
        if (dynamic_cast<const EDBMAJDeadLock*>(&e) || dynamic_cast<const EConcurrence*>(&e)) {
            message(240, mtWarning);
        } else {
            dmMain()->Log('E', L("LEDRIN : Erreur lors de la libération des flags de génération d'écritures : ") +
                                   e.Message(),
                          QStringLiteral("TfrmAssistValidationPaiements.FormClose"));
            message(196, mtError);
        }
    }
    // Set even when the release failed, so the destructor does not roll back and release a second
    // time.
    fin_ = true;
    done(mrCancel);
}

void TfrmAssistValidationPaiements::Precedent() {
    // Set before the template's move, because ChangementPage and masquer read it during that move.
    avance_ = false;
    btPreviousClick();
}

void TfrmAssistValidationPaiements::Suivant() {
    avance_ = true;
    btNextClick();
}

// Hides a page with nothing to show and goes to the next visible one in the direction of the last
// move. Forward from page 1 it tries 2, 3, then 4; back from page 2 it tries 1, then 0. Only pages
// 1 to 3 are passed in, so the welcome or the confirmation page ends the walk at the latest.
// Callers return at once, since the current page has changed.
void TfrmAssistValidationPaiements::masquer(int p) {
    pcReception->setTabVisible(p, false);
    const int pas = avance_ ? 1 : -1;
    for (int i = p + pas; i >= 0 && i < pcReception->count(); i += pas)
        if (pcReception->isTabVisible(i)) {
            GoToPage(i);
            return;
        }
}

void TfrmAssistValidationPaiements::ChangementPage(int p) {
    // Page 0 gives 541 and page 3 gives 544, so inserting a page shifts the help contexts of those
    // after it.
    SetHelpContext(541 + p);
    switch (p) {
        case kBienvenue:
            btPrevious->setEnabled(false);
            btNext->setEnabled(true);
            // Every page is weighed again after the next check.
            for (int i = kModifications; i <= kDecomptes; ++i) pcReception->setTabVisible(i, true);
            break;
        case kModifications:
        case kCertificats:
            // Back on a page of the documents to print: the run starts again, in a new transaction.
            if (!avance_ && dm_.ValidationEnCours()) {
                // The rollback also warns about certificates printed in the abandoned run. If no
                // new run can be opened, the user goes back to the welcome page, whose entry
                // enables Next again.
                annulerTransaction();
                if (!ControlePage0()) {
                    GoToPage(kBienvenue);
                    return;
                }
            }
            try {
                // The invalid date asks for the pending payments. The external list is queried
                // only if the internal one is empty, as one line in either is enough to require
                // the print.
                const bool aImprimer = p == kModifications
                                           ? !dm_.prepareListePIModif(QDateTime()).empty() ||
                                                 !dm_.SelectListeModifExterne(QDateTime()).empty()
                                           : !dm_.ConstructionEtatCertificat(QDateTime()).empty();
                if (!aImprimer) {
                    masquer(p);
                    return;
                }
                // Next stays off until the click handler reports a print.
                btNext->setEnabled(false);
                (p == kModifications ? btEditModifications : btEditCertificats)->setEnabled(true);
            } catch (const std::exception&) {
                // Without knowing whether something must be printed, the page lets the user
                // neither print nor go on.
                btNext->setEnabled(false);
                (p == kModifications ? btEditModifications : btEditCertificats)->setEnabled(false);
                message(196, mtError);
            }
            break;
        case kDecomptes:
            try {
                bool aImprimer = false;
                // One line with avecFonction is enough to show the page. Next is left on below
                // because this print is optional.
                for (const auto& l : dm_.ConstructionEtatDecompte(QDateTime())) aImprimer = aImprimer || l.avecFonction;
                if (!aImprimer) {
                    masquer(p);
                    return;
                }
                btEtatsDecompte->setEnabled(true);
                btNext->setEnabled(true);
            } catch (const std::exception&) {
                btEtatsDecompte->setEnabled(false);
                btNext->setEnabled(false);
                message(196, mtError);
            }
            break;
        case kResultat:
            // Only a validation that succeeded sets compteVisible_. The count is an extra: if it
            // fails the label is hidden without an error, as the payments are already validated.
            if (compteVisible_) {
                try {
                    lbNbReglements->setText(QStringLiteral("Il y a ") + QString::number(dm_.CompteRglt()) +
                                            L(" règlements en attente."));
                    lbNbReglements->show();
                } catch (const std::exception&) {
                    lbNbReglements->hide();
                }
            }
            break;
        default:
            break;
    }
}

bool TfrmAssistValidationPaiements::ControlePage(int p) {
    // The other pages have no check here; the print pages hold the user back through btNext
    // instead.
    if (p == kBienvenue) return ControlePage0();
    return true;
}

// Takes the flag if needed and opens the run. When either fails it informs the user, disables Next
// and returns false. It also restarts a run after a rollback.
bool TfrmAssistValidationPaiements::ControlePage0() {
    try {
        // FlagPose is tested first so that a restart, or a new try after DebuterValidation failed,
        // does not take a flag the wizard already holds.
        if (!dm_.FlagPose() && !dm_.poserFlagGenAuto()) {
            btNext->setEnabled(false);
            dmMain()->Log('I',
                          L("LEDRIN : Impossible d'accéder à la génération automatique d'écritures car un autre "
                            "utilisateur est en train d'effectuer une opération semblable"),
                          QStringLiteral("TfrmAssistValidationPaiements.ControlePage0"));
            MessageDlgQOR(L("Une génération d'écritures ou validation de session est déjà en cours. Veuillez "
                            "ré-essayer."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
    } catch (const std::exception& e) {
        btNext->setEnabled(false);
        dmMain()->Log('E',
                      L("LEDRIN : Impossible d'accéder à la génération automatique d'écritures car un autre utilisateur "
                        "est en train d'effectuer une opération semblable") +
                          QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistValidationPaiements.ControlePage0[GenAuto]"));
        message(196, mtError);
        return false;
    }
    try {
        // A failure here leaves the flag held; liberer gives it back when the wizard is left.
        dm_.DebuterValidation();
    } catch (const EQorError& e) {
        btNext->setEnabled(false);
        // Another user's change is a warning; a snapshot that failed otherwise is an error.
        MessageDlgQOR(e.Message(), e.Message() == dmMain()->GetMessageTexte(240) ? mtWarning : mtError, mbOKOnly, 0);
        return false;
    }
    return true;
}

void TfrmAssistValidationPaiements::btEditModificationsClick() {
    try {
        const TImpression r = dm_.ImprimerListeModifications(QDateTime(), TEntetePage::Courant(), apercu);
        // Each attempt decides anew: a list printed once, then not printed at a second click,
        // disables Next again.
        btNext->setEnabled(r == TImpression::Imprime);
    } catch (const std::exception&) {
        btNext->setEnabled(false);
        message(197, mtWarning);
    }
}

void TfrmAssistValidationPaiements::btEditCertificatsClick() {
    const TImpression r = dm_.ImprimerEtatCertificat(QDateTime(), TEntetePage::Courant(), apercu);
    if (r == TImpression::Aucun) {
        MessageDlgQOR(L("Aucun certificat du comptable à éditer"), mtCustom, mbOKOnly, 0);
        btNext->setEnabled(true);
        return;
    }
    if (r == TImpression::Imprime) {
        // Remembered because a later rollback makes these papers void. The button goes off so that
        // the same run does not print a second set.
        certificatsImprimes_ = true;
        btNext->setEnabled(true);
        btEditCertificats->setEnabled(false);
        return;
    }
    // Not printed: the numbers are given back with the transaction, and the run starts again.
    btNext->setEnabled(false);
    btEditCertificats->setEnabled(true);
    annulerTransaction();
    if (!ControlePage0()) btEditCertificats->setEnabled(false);
}

void TfrmAssistValidationPaiements::btEtatsDecompteClick() {
    // Next does not depend on the outcome, since the statements are optional.
    if (dm_.ImprimerEtatDecompte(QDateTime(), TEntetePage::Courant(), apercu) == TImpression::Aucun)
        MessageDlgQOR(L("Aucun état de décompte à éditer"), mtCustom, mbOKOnly, 0);
}

void TfrmAssistValidationPaiements::Executer() {
    // "Terminer" again after a failed release of the flags only releases them.
    if (!execute_) {
        // Set before the call, so a second "Terminer" cannot validate again even if the first one
        // raised.
        execute_ = true;
        valider();
    }
    // Whatever the validation's outcome; a failure is told by the template, which keeps this page.
    liberer();
    // Not reached if liberer throws; the destructor then tries the release again.
    fin_ = true;
}

// Ends the run and prepares the result page. An EQorError is handled here and not passed on, so
// Executer still releases the flags, and lbResultat shows the failure in place of the success text
// set by the constructor.
void TfrmAssistValidationPaiements::valider() {
    try {
        dm_.TerminerValidation();
        compteVisible_ = true;
        valide_ = true;
        // The certificates now stand, so no later call may ask for their destruction.
        certificatsImprimes_ = false;
    } catch (const EQorError& e) {
        compteVisible_ = false;
        lbNbReglements->hide();
        lbResultat->setText(e.Message() == dmMain()->GetMessageTexte(240)
                                ? L("Validation des paiements non effectuée ...")
                                : L("Une erreur est survenue ..."));
        MessageDlgQOR(e.Message(), e.Message() == dmMain()->GetMessageTexte(240) ? mtWarning : mtError, mbOKOnly, 0);
        if (certificatsImprimes_) {
            certificatsImprimes_ = false;
            MessageDlgQOR(kPapiersAnnules, mtWarning, mbOKOnly, 0);
        }
    }
}

}  // namespace qor::ledrin::settlement
