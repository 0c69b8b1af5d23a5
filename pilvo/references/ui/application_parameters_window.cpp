/*
 * Builds and runs a three-tab settings dialog in which the working date and the user's password
 * are what can be changed. The constructor fills the widgets from the session and the data module;
 * recognising the old password then opens the two edits for the new one. ControlerEcran has to
 * accept the date and the password entry before Modifier stores them through enregistrer. The
 * working date lives in the global DateTravail, which is written last, after the password.
 */
#include "pilvo/references/ui/application_parameters_window.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLocale>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"

namespace qor::pilvo::references {

namespace {

// Indexed by tab position, so the entries follow the order of the addTab calls. A fourth tab needs
// an entry here and a wider bound in the currentChanged handler.
constexpr int kAides[] = {601, 602, 603};

QLineEdit* motDePasse(QWidget* parent, const char* nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(10);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

TfrmParamAppli::TfrmParamAppli(QWidget* owner, const QDate& aujourdhui) : TfrmCModeleDetail(owner) {
    setObjectName(QStringLiteral("frmParamAppli"));
    resize(480, 300);
    const SessionContext session = ContexteSession();
    const TUser* user = session.user;
    // Without a user in the session the id passed is -1, and the name edit further down falls back
    // to the session's login.
    dm_ = std::make_unique<TdmParamAppli>(*dmMain(), session, user ? user->UtilisateurId() : -1);

    pcParametres = new QTabWidget(PanelDetail);
    auto* general = new QWidget;
    cbNomenclature = new QCheckBox(QStringLiteral("Nomenclatures de référence"), general);
    cbNomenclature->setChecked(session.nomenclatureReference);
    cbNomenclature->setEnabled(false);
    auto* zone = new QGroupBox(QStringLiteral("Implantation géographique"), general);
    rbMetropole = new QRadioButton(QStringLiteral("Métropole ou DOM"), zone);
    rbTom = new QRadioButton(QStringLiteral("TOM (Territoire d'Outre Mer)"), zone);
    auto* vz = new QVBoxLayout(zone);
    vz->addWidget(rbMetropole);
    vz->addWidget(rbTom);
    // Codes M and D both select the first button and T the second; with another code neither is
    // checked.
    rbMetropole->setChecked(CodeMetropole == QLatin1Char('M') || CodeMetropole == QLatin1Char('D'));
    rbTom->setChecked(CodeMetropole == QLatin1Char('T'));
    zone->setEnabled(false);
    edFichierIni = new QLineEdit(dmMain() ? dmMain()->GetNomFichierIni() : QString(), general);
    edFichierIni->setReadOnly(true);
    auto* fg = new QFormLayout(general);
    fg->addRow(cbNomenclature);
    fg->addRow(zone);
    fg->addRow(QStringLiteral("Fichier de configuration"), edFichierIni);
    pcParametres->addTab(general, QStringLiteral("Général"));

    auto* date = new QWidget;
    const QLocale fr(QLocale::French, QLocale::France);
    lbDateJour = new QLabel(fr.toString(aujourdhui, QStringLiteral("dddd dd MMMM yyyy")), date);
    dtpDateSaisie = new QDateEdit(date);
    dtpDateSaisie->setObjectName(QStringLiteral("dtpDateSaisie"));
    dtpDateSaisie->setDisplayFormat(QStringLiteral("dddd dd MMMM yyyy"));
    dtpDateSaisie->setLocale(fr);
    dtpDateSaisie->setCalendarPopup(true);
    // The range is set before the date, so a working date outside the bounds is brought back to
    // the nearest one when it is assigned.
    const TBornesDate bornes = BornerDate(session.anneeExercice, session.exerciceCourant, aujourdhui);
    dtpDateSaisie->setDateRange(bornes.minimum, bornes.maximum);
    dtpDateSaisie->setDate(session.dateTravail);
    auto* fd = new QFormLayout(date);
    fd->addRow(QStringLiteral("Date du jour"), lbDateJour);
    fd->addRow(QStringLiteral("Date de saisie"), dtpDateSaisie);
    pcParametres->addTab(date, QStringLiteral("Date"));

    auto* utilisateur = new QWidget;
    edNom = new QLineEdit(user ? user->NomLogin() : session.login, utilisateur);
    edNom->setReadOnly(true);
    auto* mdp = new QGroupBox(QStringLiteral("Modification du mot de passe"), utilisateur);
    edAncien = motDePasse(mdp, "edAncien");
    edNouveau = motDePasse(mdp, "edNouveau");
    edConfirmation = motDePasse(mdp, "edConfirmation");
    auto* fm = new QFormLayout(mdp);
    fm->addRow(QStringLiteral("Ancien"), edAncien);
    fm->addRow(QStringLiteral("Nouveau"), edNouveau);
    fm->addRow(QStringLiteral("Confirmation"), edConfirmation);
    auto* fu = new QFormLayout(utilisateur);
    fu->addRow(QStringLiteral("Nom"), edNom);
    fu->addRow(mdp);
    // The new password is typed once the old one is recognised; the old one is checked when the user
    // leaves it (its check costs a moment: never at each key).
    for (QLineEdit* e : {edNouveau, edConfirmation}) {
        e->setEnabled(false);
        if (QWidget* l = fm->labelForField(e)) l->setEnabled(false);
    }
    connect(edAncien, &QLineEdit::editingFinished, this, guarded([this] { reconnaitreAncien(); }));
    pcParametres->addTab(utilisateur, QStringLiteral("Utilisateur"));

    auto* v = new QVBoxLayout(PanelDetail);
    v->addWidget(pcParametres);
    connect(pcParametres, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < 3) SetHelpContext(kAides[i]);
    });
    // The first tab became current before the handler above was connected, so its help context has
    // to be set by hand.
    SetHelpContext(kAides[0]);
    SetFormAcces(fmModification);
    AppliquerFormAcces();
    setWindowTitle(QStringLiteral("Paramètres de Comptabilité Budgétaire"));
}

TfrmParamAppli::~TfrmParamAppli() = default;

void TfrmParamAppli::ShowCreateModal() {
    TfrmParamAppli d;
    d.exec();
}

// Returns true when the entries may be saved. Each refusal first brings its tab to the front (1
// for the date, 2 for the password), so those numbers depend on the order of the tabs. A date
// outside the exercise is only a warning: OK keeps it and goes on to the password checks, another
// answer stays in the dialog.
bool TfrmParamAppli::ControlerEcran() {
    const SessionContext session = ContexteSession();
    if (DateHorsExercice(dtpDateSaisie->date(), session.dateTravail, session.anneeExercice)) {
        pcParametres->setCurrentIndex(1);
        if (MessageDlgQOR(QStringLiteral("La date de saisie n'appartient pas à l'exercice."), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) !=
            mrOk)
            return false;
    }
    // Two empty edits mean the password stays as it is, whatever was typed as the old one.
    if (edNouveau->text().isEmpty() && edConfirmation->text().isEmpty()) return true;
    const bool reconnu = ancienReconnu_ || dm_->AncienMotDePasseReconnu(edAncien->text());
    const QString refus = ControleMotDePasse(reconnu, edNouveau->text(), edConfirmation->text());
    if (refus.isEmpty()) return true;
    pcParametres->setCurrentIndex(2);
    // An unrecognised old password or a blank new one cannot be passed over: the message has a
    // single button and the focus goes to the edit at fault.
    if (!reconnu || edNouveau->text().trimmed().isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        (reconnu ? edNouveau : edAncien)->setFocus();
        return false;
    }
    // For the other refusals the user chooses. Yes returns to the new password; any other answer
    // empties both edits, so enregistrer finds no new password and saves the date alone.
    if (MessageDlgQOR(refus, mtInformation, mbYesNo, 0) == mrYes) {
        edNouveau->setFocus();
        return false;
    }
    edNouveau->clear();
    edConfirmation->clear();
    return true;
}

// Runs whenever the old password edit is left. It does nothing once recognised, on an empty edit
// or on a wrong password, and shows no message in those cases.
void TfrmParamAppli::reconnaitreAncien() {
    if (ancienReconnu_ || edAncien->text().isEmpty() || !dm_->AncienMotDePasseReconnu(edAncien->text())) return;
    // Set before the widgets change: disabling edAncien can take its focus away and bring control
    // back here, where the flag ends the call.
    ancienReconnu_ = true;
    // The form layout is local to the constructor, so it is found again through the edit's parent
    // to reach the row labels.
    auto* fm = qobject_cast<QFormLayout*>(edAncien->parentWidget()->layout());
    for (QLineEdit* e : {edNouveau, edConfirmation}) {
        e->setEnabled(true);
        if (QWidget* l = fm ? fm->labelForField(e) : nullptr) l->setEnabled(true);
    }
    edAncien->setEnabled(false);
    if (QWidget* l = fm ? fm->labelForField(edAncien) : nullptr) l->setEnabled(false);
    // A disabled widget cannot take the focus, hence this comes after the enabling loop.
    edNouveau->setFocus();
}

void TfrmParamAppli::Modifier() {
    try {
        enregistrer();
    } catch (const std::exception&) {
        MessageDlgQOR(QStringLiteral("Mise à jour des paramètres application impossible"), mtInformation, mbOKOnly, 0);
    }
}

void TfrmParamAppli::enregistrer() {
    // If this throws, the lines below do not run and Modifier shows the failure message, with
    // DateTravail still at its old value.
    if (!edNouveau->text().isEmpty()) dm_->MajMotPasse(edNouveau->text());
    // The password is stored (or unchanged): only then does the working date move.
    const QDate choisie = dtpDateSaisie->date();
    // The main window may be absent, in which case only the global changes.
    if (choisie != DateTravail) {
        DateTravail = choisie;
        if (TMainForm* main = TMainForm::Instance())
            main->SetPanelText(1, QLocale(QLocale::French, QLocale::France).toString(choisie, QStringLiteral("dd/MM/yyyy")));
    }
}

}  // namespace qor::pilvo::references
