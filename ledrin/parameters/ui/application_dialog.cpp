/*
 * Shows the general settings read only and lets the user move the working date and change their
 * own password. The constructor fills the three tabs from the program's globals and reads the
 * stored password hash, which later decides whether the new password fields open. On OK,
 * ControlerSaisie runs the checks and asks its questions, then Valider sends the password through
 * store_ and puts the date into the global DateTravail and the main form's panel. Valider makes no
 * check of its own, so it must follow a ControlerSaisie that returned true.
 */
#include "ledrin/parameters/ui/application_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "platform/text/formats.h"
#include "platform/text/french_locale.h"

namespace qor::ledrin::parameters {

namespace {

// One format serves both the picker and the label of today's date, so the two dates read alike.
const QString kFormatLong = QStringLiteral("dddd dd MMMM yyyy");

QLineEdit* champMotDePasse(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    // Wider than a password may be: a longer one is refused with a message at OK, never cut.
    e->setMaxLength(64);
    return e;
}

}  // namespace

QString MessageMotDePasseTropLong() {
    return QStringLiteral("Le mot de passe ne peut pas dépasser %1 caractères.").arg(kLongueurMaxMotDePasse);
}

// Both ends are cut at today, which also keeps the range in order when the exercise has not begun.
// With annee 2023, not current, and today 15 March 2024, the range runs from 1 January 2023 to 15
// March 2024, because the end of 2024 lies after today. With annee 2025 and the same today, both
// ends are 15 March 2024.
std::pair<QDate, QDate> TfrmParamAppli::BornesDateSaisie(int annee, bool exerciceCourant, const QDate& aujourdhui) {
    const QDate debut(annee, 1, 1);
    const QDate fin = exerciceCourant ? QDate(annee, 12, 31) : QDate(annee + 1, 12, 31);
    return {std::min(debut, aujourdhui), std::min(fin, aujourdhui)};
}

// Today is fixed here once, so the bounds and the label agree even if the dialog stays open past
// midnight.
TfrmParamAppli::TfrmParamAppli(TdmMain& dm, QWidget* parent, QDate aujourdhui)
    : QDialog(parent), store_(dm), aujourdhui_(aujourdhui.isValid() ? aujourdhui : QDate::currentDate()) {
    setWindowTitle(QStringLiteral("Paramètres de Comptabilité Générale"));
    setObjectName(QStringLiteral("frmParamAppli"));
    // Wide enough for the caption and the configuration file's path.
    setMinimumWidth(460);
    auto* racine = new QVBoxLayout(this);
    pcParamAppli = new QTabWidget(this);
    racine->addWidget(pcParamAppli);

    // "Général": what the base is set for, read only.
    tsGeneral = new QWidget;
    auto* g = new QVBoxLayout(tsGeneral);
    cbNomenclature = new QCheckBox(QStringLiteral("Nomenclatures de référence"));
    cbNomenclature->setEnabled(false);
    g->addWidget(cbNomenclature);
    auto* implantation = new QGroupBox(QStringLiteral("Implantation"));
    auto* gi = new QVBoxLayout(implantation);
    rbMetropole = new QRadioButton(QStringLiteral("Métropole"));
    rbDom = new QRadioButton(QStringLiteral("DOM (Département d'Outre Mer)"));
    rbTom = new QRadioButton(QStringLiteral("TOM (Territoire d'Outre Mer)"));
    for (QRadioButton* r : {rbMetropole, rbDom, rbTom}) {
        r->setEnabled(false);
        gi->addWidget(r);
    }
    g->addWidget(implantation);
    auto* fichier = new QGroupBox(QStringLiteral("Fichier de configuration"));
    auto* gf = new QVBoxLayout(fichier);
    lbFichierIni = new QLabel;
    gf->addWidget(lbFichierIni);
    g->addWidget(fichier);
    g->addStretch();
    pcParamAppli->addTab(tsGeneral, QStringLiteral("Général"));

    // "Date": the working date within the exercise, today beside it.
    tsDate = new QWidget;
    auto* d = new QVBoxLayout(tsDate);
    auto* saisie = new QGroupBox(QStringLiteral("Date de saisie"));
    auto* ds = new QVBoxLayout(saisie);
    dtpDateSaisie = new TDateEdit;
    dtpDateSaisie->setCalendarPopup(true);
    ds->addWidget(dtpDateSaisie);
    d->addWidget(saisie);
    auto* jour = new QGroupBox(QStringLiteral("Date du jour"));
    auto* dj = new QVBoxLayout(jour);
    lbDateJour = new QLabel;
    dj->addWidget(lbDateJour);
    d->addWidget(jour);
    d->addStretch();
    pcParamAppli->addTab(tsDate, QStringLiteral("Date"));

    // "Utilisateur": the user's own password.
    tsUtilisateur = new QWidget;
    auto* u = new QVBoxLayout(tsUtilisateur);
    auto* nom = new QFormLayout;
    lbNom = new QLabel;
    nom->addRow(QStringLiteral("Nom"), lbNom);
    u->addLayout(nom);
    auto* mdp = new QGroupBox(QStringLiteral("Modification du mot de passe"));
    auto* fm = new QFormLayout(mdp);
    edOldMotPasse = champMotDePasse(mdp);
    edNewMotPasse = champMotDePasse(mdp);
    edConfMotPasse = champMotDePasse(mdp);
    lbOld = new QLabel(QStringLiteral("Ancien"));
    lbNew = new QLabel(QStringLiteral("Nouveau"));
    lbConf = new QLabel(QStringLiteral("Confirmation"));
    fm->addRow(lbOld, edOldMotPasse);
    fm->addRow(lbNew, edNewMotPasse);
    fm->addRow(lbConf, edConfMotPasse);
    // These stay closed until edOldMotPasseChange has recognised the old password.
    for (QWidget* w : std::initializer_list<QWidget*>{lbNew, edNewMotPasse, lbConf, edConfMotPasse}) w->setEnabled(false);
    u->addWidget(mdp);
    u->addStretch();
    pcParamAppli->addTab(tsUtilisateur, QStringLiteral("Utilisateur"));

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btOK = new QPushButton(QStringLiteral("OK"));
    btAnnuler = new QPushButton(QStringLiteral("Annuler"));
    btAide = new QPushButton(QStringLiteral("Aide"));
    btOK->setDefault(true);
    for (QPushButton* b : {btOK, btAnnuler, btAide}) boutons->addWidget(b);
    racine->addLayout(boutons);

    // FormCreate: the pickers' formats, then the bounds of the working date.
    FormaterDateTimePickers(this);
    // Set after the general formatting of the pickers, so that this picker's long format is the
    // last one applied.
    dtpDateSaisie->SetFormatAffiche(kFormatLong);
    const auto [debut, fin] = BornesDateSaisie(AnneeExercice, ExerciceCourant, aujourdhui_);
    dtpDateSaisie->setDateRange(debut, fin);

    // FormShow.
    cbNomenclature->setChecked(NomenclatureReference);
    // A code other than M, D or T leaves all three unchecked.
    rbMetropole->setChecked(CodeMetropole == QLatin1Char('M'));
    rbDom->setChecked(CodeMetropole == QLatin1Char('D'));
    rbTom->setChecked(CodeMetropole == QLatin1Char('T'));
    lbFichierIni->setText(dm.GetNomFichierIni());
    dtpDateSaisie->setDate(DateTravail);
    lbDateJour->setText(frenchLocale().toString(aujourdhui_, kFormatLong));
    // Without a current user, hash_ stays empty and utilisateurId_ stays -1; the empty hash keeps
    // the new password fields closed and makes ControlerSaisie skip the password checks.
    if (UtilisateurCourant) {
        utilisateurId_ = UtilisateurCourant->UtilisateurId();
        lbNom->setText(UtilisateurCourant->NomLogin());
        hash_ = store_.MotDePasseStocke(utilisateurId_);
    }

    connect(edOldMotPasse, &QLineEdit::textChanged, this, [this] { edOldMotPasseChange(); });
    connect(pcParamAppli, &QTabWidget::currentChanged, this, [this](int i) { pcParamAppliChange(i); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmParamAppli::ShowCreateModal(QWidget* parent) {
    TfrmParamAppli d(*dmMain(), parent);
    d.exec();
}

// Runs at each change of the old password and tests it against the stored hash. On a match the new
// fields open and the old one is locked, so its text still passes the same test in
// ControlerSaisie.
void TfrmParamAppli::edOldMotPasseChange() {
    if (hash_.isEmpty() || !CheckPassword(edOldMotPasse->text(), hash_)) return;
    for (QWidget* w : std::initializer_list<QWidget*>{lbNew, edNewMotPasse, lbConf, edConfMotPasse}) w->setEnabled(true);
    lbOld->setEnabled(false);
    edOldMotPasse->setEnabled(false);
    edNewMotPasse->setFocus();
}

// The table follows the order in which the constructor adds the tabs: index 1, the date tab, gives
// 912. An index outside the table, such as the -1 Qt sends when there is no current tab, keeps the
// previous value.
void TfrmParamAppli::pcParamAppliChange(int index) {
    static const int contextes[] = {911, 912, 913};
    if (index >= 0 && index < 3) contexteAide_ = contextes[index];
}

bool TfrmParamAppli::ControlerSaisie() {
    const QDate choisie = dtpDateSaisie->date();
    // Only a date that differs from DateTravail is questioned. With AnneeExercice 2024, a date in
    // 2024 or 2025 passes without a word, while one in 2023 needs a confirmation; declining it
    // keeps the dialog open.
    if (choisie != DateTravail && choisie.year() != AnneeExercice && choisie.year() != AnneeExercice + 1) {
        pcParamAppli->setCurrentWidget(tsDate);
        if (MessageDlgQOR(QStringLiteral("La date de saisie n'appartient pas à l'exercice."), mtConfirmation,
                          {mbOK, mbCancel}, 0) != mrOk)
            return false;
    }
    // Without a recognised old password there is no password change to check, and the date alone
    // is left to save.
    if (hash_.isEmpty() || !CheckPassword(edOldMotPasse->text(), hash_)) return true;
    if (edNewMotPasse->text().compare(edConfMotPasse->text(), Qt::CaseInsensitive) == 0) {
        // A password longer than one may be is refused, never stored cut.
        if (MotDePasseTropLong(edNewMotPasse->text())) {
            // The tab comes to the front first, so that the field is on screen when it takes the
            // focus.
            pcParamAppli->setCurrentWidget(tsUtilisateur);
            MessageDlgQOR(MessageMotDePasseTropLong(), mtWarning, mbOKOnly, 0);
            edNewMotPasse->setFocus();
            return false;
        }
        return true;
    }
    pcParamAppli->setCurrentWidget(tsUtilisateur);
    if (MessageDlgQOR(QStringLiteral("Confirmation du mot de passe incorrecte \rVoulez-vous corriger ? "), mtInformation,
                      mbYesNo, 0) == mrYes) {
        edConfMotPasse->setFocus();
        edConfMotPasse->selectAll();
        return false;
    }
    // The user chose not to correct: both fields are emptied, and Valider takes a blank new
    // password as no change, while the date is still saved.
    edNewMotPasse->clear();
    edConfMotPasse->clear();
    return true;
}

void TfrmParamAppli::Valider() {
    try {
        QString nouveauHash;
        // A blank entry, spaces included, leaves the stored password alone; otherwise the text is
        // passed on untrimmed.
        if (!edNewMotPasse->text().trimmed().isEmpty())
            nouveauHash = store_.MajMotPasse(utilisateurId_, edNewMotPasse->text());
        // The password is stored first, so when the store throws, the date and its panel are left
        // as they were.
        const QDate choisie = dtpDateSaisie->date();
        if (choisie != DateTravail) {
            DateTravail = choisie;
            if (TMainForm* f = TMainForm::Instance())
                f->SetPanelText(1, formatDate(DateTravail, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy")
                                                                                     : FormatDateCourt));
        }
        // Later tests of the old password must use the hash just stored.
        if (!nouveauHash.isEmpty()) hash_ = nouveauHash;
    } catch (const std::exception&) {
        MessageDlgQOR(QStringLiteral("Mise à jour des paramètres application impossible"), mtInformation, mbOKOnly, 0);
    }
}

bool TfrmParamAppli::btOKClick() {
    if (!ControlerSaisie()) return false;
    Valider();
    accept();
    return true;
}

}  // namespace qor::ledrin::parameters
