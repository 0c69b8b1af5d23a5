/*
 * Builds the three pages of the settings dialog from the program's globals and the database, and
 * applies the changes only on OK. The old password has to be recognised by ControlerAncien before
 * the new one can be typed, and the flag it sets decides whether the later steps deal with the
 * password at all. Valider runs ControlerEcran first, then stores the password, then changes the
 * global working date and the main window's panel. A refusal at any step leaves the dialog open
 * and the following steps undone.
 */
#include "vavuv/shell/ui/application_parameters_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"
#include "vavuv/shell/start_checks.h"
#include "vavuv/shell/ui/help_button.h"

namespace qor::vavuv {

namespace {

// No cut while typing: a password cut behind the mask would be stored shorter than the user believes;
// the old one takes what the login takes, a new one too long is refused with a message.
QLineEdit* champMotDePasse(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

TfrmParamVavuv::TfrmParamVavuv(TdmMain& dm, TMainForm* form)
    : QDialog(form), form_(form) {
    setObjectName(QStringLiteral("frmParamVavuv"));
    // Without a current user the module receives -1 as the user's identifier.
    dm_ = std::make_unique<TdmParamVavuv>(dm, ContexteVavuv(RegieCourante()),
                                          UtilisateurCourant ? UtilisateurCourant->UtilisateurId() : -1);
    auto* l = new QVBoxLayout(this);
    pcParamAppli = new QTabWidget(this);
    l->addWidget(pcParamAppli);

    auto* general = new QWidget(pcParamAppli);
    auto* fg = new QFormLayout(general);
    auto* reference = new QCheckBox(QStringLiteral("Nomenclatures de référence"), general);
    reference->setChecked(NomenclatureReference);
    reference->setEnabled(false);
    fg->addRow(reference);
    auto* metropole = new QRadioButton(QStringLiteral("Métropole ou DOM"), general);
    auto* tom = new QRadioButton(QStringLiteral("TOM (Territoire d'Outre Mer)"), general);
    // M and D share one button. With any code other than M, D or T neither button is checked, and
    // since both are disabled the user cannot choose one.
    metropole->setChecked(CodeMetropole == QLatin1Char('M') || CodeMetropole == QLatin1Char('D'));
    tom->setChecked(CodeMetropole == QLatin1Char('T'));
    metropole->setEnabled(false);
    tom->setEnabled(false);
    fg->addRow(new QLabel(QStringLiteral("Implantation géographique"), general));
    fg->addRow(metropole);
    fg->addRow(tom);
    auto* ini = new QLineEdit(dm.GetNomFichierIni(), general);
    ini->setReadOnly(true);
    fg->addRow(QStringLiteral("Fichier de configuration"), ini);
    pcParamAppli->addTab(general, QStringLiteral("Général"));

    auto* date = new QWidget(pcParamAppli);
    auto* fd = new QFormLayout(date);
    // The locale is given explicitly, so the day and month names are French whatever the
    // workstation's language.
    auto* jour = new QLineEdit(QLocale(QLocale::French, QLocale::France).toString(QDate::currentDate(), QStringLiteral("dddd d MMMM yyyy")),
                               date);
    jour->setReadOnly(true);
    fd->addRow(QStringLiteral("Date du jour"), jour);
    dtpDateSaisie = new QDateEdit(DateTravail, date);
    dtpDateSaisie->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
    // The exercise's state is read when the dialog is built and sets the bounds of the date field
    // together with today's date and the exercise year.
    const QString etat = db::ScalarString(dm.MyConnection(), QStringLiteral("SELECT EXERCICE FROM CONSTANTES"));
    const auto [min, max] = TdmParamVavuv::BornesDateSaisie(QDate::currentDate(), AnneeExercice, etat);
    // The upper bound is stretched to the present working date. Without this, a working date after
    // the computed maximum would be pulled back by the field, and Valider would take that for a
    // change made by the user.
    dtpDateSaisie->setDateRange(min, std::max(max, DateTravail));
    fd->addRow(QStringLiteral("Date de saisie"), dtpDateSaisie);
    pcParamAppli->addTab(date, QStringLiteral("Date"));

    auto* utilisateur = new QWidget(pcParamAppli);
    auto* fu = new QFormLayout(utilisateur);
    auto* nom = new QLineEdit(NomUtilisateur, utilisateur);
    nom->setReadOnly(true);
    fu->addRow(QStringLiteral("Nom"), nom);
    gbMotDePasse = new QGroupBox(QStringLiteral("Modification du mot de passe"), utilisateur);
    auto* fm = new QFormLayout(gbMotDePasse);
    CedOldMotPasse = champMotDePasse(gbMotDePasse);
    CedNewMotPasse = champMotDePasse(gbMotDePasse);
    CedConfMotPasse = champMotDePasse(gbMotDePasse);
    lbOldMotPasse = new QLabel(QStringLiteral("Ancien"), gbMotDePasse);
    lbNewMotPasse = new QLabel(QStringLiteral("Nouveau"), gbMotDePasse);
    lbConfMotPasse = new QLabel(QStringLiteral("Confirmation"), gbMotDePasse);
    fm->addRow(lbOldMotPasse, CedOldMotPasse);
    fm->addRow(lbNewMotPasse, CedNewMotPasse);
    fm->addRow(lbConfMotPasse, CedConfMotPasse);
    // "Nouveau" and "Confirmation" wait for the old password.
    for (QWidget* w : {static_cast<QWidget*>(lbNewMotPasse), static_cast<QWidget*>(CedNewMotPasse),
                       static_cast<QWidget*>(lbConfMotPasse), static_cast<QWidget*>(CedConfMotPasse)})
        w->setEnabled(false);
    fu->addRow(gbMotDePasse);
    pcParamAppli->addTab(utilisateur, QStringLiteral("Utilisateur"));
    // editingFinished comes when the field loses the focus or on Return, so the check runs once
    // per entry and not at each character.
    connect(CedOldMotPasse, &QLineEdit::editingFinished, this, guarded([this] { ControlerAncien(); }));

    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    // A function is passed and not a fixed number, because the help depends on the page shown when
    // it is asked for.
    AjouterAide(boutons, [this] { return HelpContext(); });
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, guarded([this] { Valider(); }));
    // Cancel needs no undoing: the globals and the stored password are touched only in Valider.
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfrmParamVavuv::~TfrmParamVavuv() = default;

int TfrmParamVavuv::HelpContext() const { return ContexteDePage(pcParamAppli, 911); }

int TfrmParamVavuv::Executer(const QString& caption, TdmMain& dm, TMainForm* form) {
    TfrmParamVavuv d(dm, form);
    d.setWindowTitle(caption);
    return d.exec();
}

void TfrmParamVavuv::ControlerAncien() {
    // Does nothing on an empty field or once the password is recognised. A wrong password is
    // passed over without a message: the new fields simply stay disabled.
    if (ancienReconnu_ || CedOldMotPasse->text().isEmpty()) return;
    if (!dm_->AncienValide(CedOldMotPasse->text())) return;
    // Set before the fields are switched, because disabling the old field takes its focus away and
    // can emit editingFinished again; the flag makes that second call return at once.
    ancienReconnu_ = true;
    for (QWidget* w : {static_cast<QWidget*>(lbNewMotPasse), static_cast<QWidget*>(CedNewMotPasse),
                       static_cast<QWidget*>(lbConfMotPasse), static_cast<QWidget*>(CedConfMotPasse)})
        w->setEnabled(true);
    lbOldMotPasse->setEnabled(false);
    CedOldMotPasse->setEnabled(false);
    CedNewMotPasse->setFocus();
}

bool TfrmParamVavuv::ControlerEcran() {
    const QDate choisie = dtpDateSaisie->date();
    // An unchanged date is never questioned. For exercise 2018, a changed date in 2018 or 2019
    // passes silently, while one in 2020 asks for confirmation, and OK accepts it all the same.
    if (choisie != DateTravail && choisie.year() != AnneeExercice && choisie.year() != AnneeExercice + 1) {
        // Page indexes follow the order of the addTab calls in the constructor: 1 is the date, 2
        // the user. Inserting a page means changing them here.
        pcParamAppli->setCurrentIndex(1);
        if (MessageDlgQOR(QStringLiteral("La date de saisie n'appartient pas à l'exercice."), mtConfirmation, {mbOK, mbCancel}, 0) !=
            mrOk)
            return false;
    }
    // Both password checks are skipped while the old password is not recognised. The length comes
    // first, so a password that is too long is refused before its confirmation is compared.
    if (ancienReconnu_ && MotDePasseTropLong(CedNewMotPasse->text())) {
        pcParamAppli->setCurrentIndex(2);
        MessageDlgQOR(QStringLiteral("Le mot de passe ne peut dépasser %1 caractères.").arg(kLongueurMaxMotDePasse), mtWarning,
                      mbOKOnly, 0);
        CedNewMotPasse->setFocus();
        return false;
    }
    if (ancienReconnu_ && CedNewMotPasse->text().compare(CedConfMotPasse->text(), Qt::CaseInsensitive) != 0) {
        pcParamAppli->setCurrentIndex(2);
        if (MessageDlgQOR(QStringLiteral("Confirmation du mot de passe incorrecte \rVoulez-vous corriger ? "), mtInformation,
                          mbYesNo, 0) == mrYes)
            return false;
        CedNewMotPasse->clear();
        CedConfMotPasse->clear();
    }
    return true;
}

void TfrmParamVavuv::Valider() {
    if (!ControlerEcran()) return;
    // The old password is sent again with the new one, so the module can refuse if the stored one
    // has changed since it was recognised. The date has not been applied yet at this point.
    if (ancienReconnu_ && !dm_->MajMotPasse(CedOldMotPasse->text(), CedNewMotPasse->text())) {
        MessageDlgQOR(QStringLiteral("Le mot de passe a été modifié par ailleurs : il n'est pas changé."), mtWarning, mbOKOnly, 0);
        return;
    }
    if (dtpDateSaisie->date() != DateTravail) {
        DateTravail = dtpDateSaisie->date();
        // The panel is updated only if a main window was given; an empty short date format falls
        // back to a fixed picture.
        if (form_)
            form_->SetPanelText(1, formatDate(DateTravail, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt));
    }
    accept();
}

}  // namespace qor::vavuv
