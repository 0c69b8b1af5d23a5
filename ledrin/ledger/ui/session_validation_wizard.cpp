/*
 * Leads the user through four pages: kind of values, validation date, confirmation and result.
 * ChangementPage fills a page when it is entered, and ControlePage can hold the user on the date
 * page. The kind of values is not stored: Valeurs() reads it from the radio buttons each time, for
 * the bounds, the texts, the draft print and the validation itself. Executer keeps the outcome in
 * succes_, which AfficherResultat reads for the last page.
 */
#include "ledrin/ledger/ui/session_validation_wizard.h"

#include <QLocale>
#include <QVBoxLayout>

#include "framework/ui/date_edit.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/ledger/session_validation_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

namespace {

// An invalid date gives an empty text, so the label stays blank when there is no earlier
// validation to show.
QString dateLongue(const QDate& d) {
    return d.isValid() ? QLocale(QLocale::French).toString(d, QStringLiteral("dddd dd MMMM yyyy"))
                       : QString();
}

}  // namespace

TfrmAssistValidSession::TfrmAssistValidSession(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistValidSession>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistValidSession"));
    QVBoxLayout* l = nullptr;

    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    lbBienvenue = new QLabel(QStringLiteral("Cet assistant va vous guider pour valider la session"), p1);
    rbGenerales = new QRadioButton(QStringLiteral("Valeurs générales"), p1);
    rbInactives = new QRadioButton(QStringLiteral("Valeurs inactives"), p1);
    // One button is checked from the start, because InitialiserDate, called at the end of this
    // constructor, already asks Valeurs() for the kind.
    rbGenerales->setChecked(true);
    pnPassation = new QFrame(p1);
    auto* lp = new QVBoxLayout(pnPassation);
    lp->addWidget(new QLabel(QStringLiteral("ATTENTION"), pnPassation));
    lp->addWidget(new QLabel(QStringLiteral("Une passation est en cours pour le groupement !"), pnPassation));
    // Stays hidden until InitialiserChoix finds a handover in progress for the group.
    pnPassation->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{lbBienvenue, rbGenerales, rbInactives, pnPassation})
        l->addWidget(w);
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Saisissez la date de validation"), p2));
    lbValeursDate = new QLabel(p2);
    lbDerniereValidation = new QLabel(QStringLiteral("Dernière validation "), p2);
    lbDerniereDate = new QLabel(p2);
    auto* date = new TDateEdit(p2);
    date->SetFormatAffiche(QStringLiteral("dddd dd MMMM yyyy"));
    dtpValidation = date;
    for (QWidget* w : std::initializer_list<QWidget*>{lbValeursDate, lbDerniereValidation, lbDerniereDate})
        l->addWidget(w);
    l->addWidget(new QLabel(QStringLiteral("Validation du"), p2));
    l->addWidget(dtpValidation);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Vous êtes prêt à valider la session."), p3));
    l->addWidget(new QLabel(QStringLiteral("Après cette validation, vous ne pourrez plus revenir sur les "
                                           "écritures, ni éditer le brouillard."),
                            p3));
    lbValeursConfirmation = new QLabel(p3);
    l->addWidget(lbValeursConfirmation);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\" pour valider la session."), p3));
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Imprimer\" pour imprimer le brouillard."), p3));
    btBrouillard = new QPushButton(QStringLiteral("Imprimer"), p3);
    l->addWidget(btBrouillard);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    lbResultat = new QLabel(p4);
    mmDAO = new QPlainTextEdit(p4);
    mmDAO->setReadOnly(true);
    mmDAO->setPlainText(
        QStringLiteral("Des écritures sont à l'origine de Dépenses Avant\nOrdonnancement.\n"
                       "Pensez à compléter celles-ci pour les transférer à\nl'ordonnateur."));
    // Shown by Executer when the validation succeeds and its result carries the note.
    mmDAO->hide();
    l->addWidget(lbResultat);
    l->addWidget(mmDAO);
    l->addStretch();

    connect(btBrouillard, &QPushButton::clicked, this, guarded([this] { btBrouillardClick(); }));

    // The date gets its bounds before the first page is shown; entering page 1 computes them
    // again, as the kind of values may have changed in between.
    InitialiserDate();
    GoToPage(0);
}

TfrmAssistValidSession::~TfrmAssistValidSession() = default;

// Gives 'I' for the inactive values and 'G' in any other case.
QChar TfrmAssistValidSession::Valeurs() const {
    return rbInactives->isChecked() ? QLatin1Char('I') : QLatin1Char('G');
}

void TfrmAssistValidSession::ChangementPage(int page) {
    // One help context per page, indexed from 0; the test below keeps a page number outside 0 to 3
    // from reading past the table.
    static const int aides[] = {371, 372, 373, 374};
    if (page >= 0 && page < 4) SetHelpContext(aides[page]);
    switch (page) {
        case 0:
            InitialiserChoix();
            break;
        case 1:
            InitialiserDate();
            break;
        case 2:
            InitialiserConfirmation();
            break;
        case 3:
            AfficherResultat();
            break;
        default:
            break;
    }
}

// Page 1, the date, is the one page that can refuse to be left.
bool TfrmAssistValidSession::ControlePage(int page) {
    return page == 1 ? ControlerDate() : true;
}

// Offers a real choice when both kinds can be validated. With one kind available, its button is
// checked and both are locked: generales false and inactives true leaves "Valeurs inactives"
// checked. If neither is available the second block has the last word, so the general values end
// up checked and locked.
void TfrmAssistValidSession::InitialiserChoix() {
    const TChoixValeurs choix = dm_->InitialiserChoix();
    rbGenerales->setEnabled(true);
    rbInactives->setEnabled(true);
    if (!choix.generales) {
        rbInactives->setChecked(true);
        rbGenerales->setEnabled(false);
        rbInactives->setEnabled(false);
    }
    if (!choix.inactives) {
        rbGenerales->setChecked(true);
        rbGenerales->setEnabled(false);
        rbInactives->setEnabled(false);
    }
    MainQueries etat(*dmMain());
    // Kept for Executer, which hands it to the data module: the validation uses the state read
    // when this page was entered.
    passationNonValidee_ = etat.ExistePassationNonValider();
    pnPassation->setVisible(etat.ExistePassationEnCoursRegroupement());
}

// Asks the data module for the bounds of the chosen kind and proposes the latest date allowed.
// Each call with a possible validation puts the date back to that maximum, so a date typed earlier
// is lost.
void TfrmAssistValidSession::InitialiserDate() {
    const QChar valeurs = Valeurs();
    const TBornesValidation bornes = dm_->BornesValidation(valeurs);
    lbDerniereDate->setText(dateLongue(bornes.derniere));
    // The enabled state also carries the answer to ControlerDate: a locked date field means that
    // no validation is possible.
    dtpValidation->setEnabled(bornes.possible);
    if (bornes.possible) {
        // The range comes before the date, because a Qt date field holds its value within the
        // range in force when the date is set.
        dtpValidation->setDateRange(bornes.minimum, bornes.maximum);
        dtpValidation->setDate(bornes.maximum);
    } else if (bornes.maximum.isValid()) {
        dtpValidation->setDate(bornes.maximum);
    }
    lbValeursDate->setText(valeurs == QLatin1Char('I') ? QStringLiteral("Validation des valeurs inactives")
                                                       : QStringLiteral("Validation des valeurs générales"));
}

// Does not look at the date itself, which the field's range already bounds; it refuses the page
// when InitialiserDate has locked the field.
bool TfrmAssistValidSession::ControlerDate() {
    if (dtpValidation->isEnabled()) return true;
    MessageDlgQOR(msg::DateValidation, mtWarning, mbOKOnly, 0);
    return false;
}

void TfrmAssistValidSession::InitialiserConfirmation() {
    lbValeursConfirmation->setText((Valeurs() == QLatin1Char('I')
                                        ? QStringLiteral("Validation des valeurs inactives au ")
                                        : QStringLiteral("Validation des valeurs générales au ")) +
                                   TexteDateExercice(dtpValidation->date()));
    btBrouillard->setFocus();
}

// Validates with the kind and date still held by the widgets. The outcome must be in succes_
// before AfficherResultat runs, since that flag starts as true.
void TfrmAssistValidSession::Executer() {
    const TResultatValidation r = dm_->Executer(Valeurs(), dtpValidation->date(), passationNonValidee_);
    succes_ = r.succes;
    lbResultat->setText(r.texteResultat);
    mmDAO->setVisible(r.succes && r.noteDAO);
    // The precise reason of a failure is given in a message, because AfficherResultat puts a
    // general text in lbResultat when succes_ is false.
    if (!r.succes && !r.messageUtilisateur.isEmpty())
        MessageDlgQOR(r.messageUtilisateur, mtWarning, mbOKOnly, 0);
}

void TfrmAssistValidSession::AfficherResultat() {
    if (!succes_) {
        lbResultat->setText(msg::SessionNonValidee);
        mmDAO->hide();
    }
}

// The draft print depends on the kind of values but is not given the date chosen on page 2. The
// report belongs to this function, so it lives until the preview returns.
void TfrmAssistValidSession::btBrouillardClick() {
    auto etat = CreerBrouillardValidation(*dm_, Valeurs());
    report::ui::preview(*etat, this);
}

}  // namespace qor::ledrin::ledger
