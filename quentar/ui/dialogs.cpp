/*
 * Builds the small dialogs that ask for a code, an establishment, a drive, a server or an
 * uninstall mode. Where nothing suitable is chosen at the start, OK stays disabled until there is
 * an answer, so an Accepted result means that the widgets hold one. Callers run exec() first and
 * then read the answer from an accessor or a public widget. SaisirCodeEtablissement and
 * ChoisirUnite wrap both steps and turn a cancel into an empty string.
 */
#include "quentar/ui/dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/site_password/site_password.h"

namespace qor::quentar::ui {

namespace {
// setWindowFlags replaces the whole set, so naming the title hint alone leaves the title bar
// without its close button. It also hides a window already on screen, which is why the
// constructors call it before anything is shown.
void SansBoutonsTitre(QDialog* d) {
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d->setModal(true);
}
QLabel* Gras(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}
}  // namespace

TFrameCodeEts::TFrameCodeEts(QWidget* parent) : QWidget(parent) {
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("code"));
    // In a Qt mask 9 is an optional digit, > turns what follows into capitals, A is a required
    // letter and _ marks the blanks. Since the digits are optional, the mask alone does not
    // guarantee a full code; CodeValide has to decide.
    edit->setInputMask(QStringLiteral("9999999>A;_"));
    QFont f = edit->font();
    f.setBold(true);
    edit->setFont(f);
    invalide = Gras(QStringLiteral("Code invalide"), this);
    invalide->setStyleSheet(QStringLiteral("color: red"));
    invalide->setVisible(false);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit);
    l->addWidget(invalide);
    connect(edit, &QLineEdit::textChanged, this, [this] {
        // An unfinished entry is not reported: "1234567" has size 7 and shows nothing, and with
        // the eighth character CodeEtabValide decides whether the message appears.
        invalide->setVisible(Code().size() == 8 && !CodeValide());
        emit codeChange();
    });
}

// Drops the mask's blanks, so that a field showing "12______" gives "12" and the size counts typed
// characters.
QString TFrameCodeEts::Code() const {
    QString t = edit->text();
    t.remove(QLatin1Char('_'));
    return t.trimmed();
}

bool TFrameCodeEts::CodeValide() const { return CodeEtabValide(Code()); }

TFormCreateEts::TFormCreateEts(QWidget* parent) : QDialog(parent) {
    SansBoutonsTitre(this);
    setWindowTitle(QStringLiteral("Code de votre établissement"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(Gras(QStringLiteral("Veuillez saisir le code de votre établissement. Ce code est nécessaire à "
                                     "l'installation de certaines applications du Ministère de l'Kelvane :"),
                      this));
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Code de votre établissement :"), this));
    frame = new TFrameCodeEts(this);
    h->addWidget(frame);
    v->addLayout(h);
    auto* note = new QLabel(QStringLiteral("(Dans le cas de plusieurs établissements, choisissez un code \"principal\". "
                                           "Vous pourrez définir les autres établissements en cliquant sur le bouton "
                                           "\"Paramètres\" de l'écran suivant)."),
                            this);
    note->setWordWrap(true);
    v->addWidget(note);
    auto* b = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), this);
    annuler = new QPushButton(QStringLiteral("Annuler"), this);
    ok->setEnabled(false);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    v->addLayout(b);
    // Checked again at each edit, so a code that was valid and is then altered disables OK once
    // more.
    connect(frame, &TFrameCodeEts::codeChange, this, [this] { ok->setEnabled(frame->CodeValide()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

// Needs at least one code: a selected row is what enables OK, and the dialog has no cancel button.
TFormSelectEts::TFormSelectEts(const QStringList& codes, QWidget* parent) : QDialog(parent) {
    SansBoutonsTitre(this);
    setWindowTitle(QStringLiteral("Sélection d'un établissement"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Quel établissement est concerné par cette session d'installations ?"), this));
    v->addWidget(Gras(QStringLiteral("ATTENTION : ce choix sera appliqué à tous les programmes installés pendant cette session."), this));
    liste = new QListWidget(this);
    liste->addItems(codes);
    v->addWidget(liste);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setEnabled(false);
    v->addWidget(ok);
    connect(liste, &QListWidget::itemSelectionChanged, this, [this] { ok->setEnabled(!liste->selectedItems().isEmpty()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The list keeps Qt's default single selection, so the first selected item is the only one; before
// a choice the result is empty.
QString TFormSelectEts::Choisi() const {
    const auto s = liste->selectedItems();
    return s.isEmpty() ? QString() : s.first()->text();
}

TFormSelectUnite::TFormSelectUnite(const QString& message, TypeUnite type, const QStringList& lecteurs, QWidget* parent)
    : QDialog(parent) {
    SansBoutonsTitre(this);
    setWindowTitle(type == kUniteLocale ? QStringLiteral("Sélection d'un disque local")
                                        : QStringLiteral("Sélection d'une unité réseau"));
    auto* v = new QVBoxLayout(this);
    auto* m = new QLabel(message, this);
    m->setWordWrap(true);
    v->addWidget(m);
    liste = new QComboBox(this);
    liste->setEditable(false);
    liste->addItems(lecteurs);
    // Proposes C: for a local drive and F: for a network one by exact text. With "D:", "F:" a
    // network request preselects index 1, while a local request gets -1 from indexOf, which leaves
    // the box blank.
    liste->setCurrentIndex(int(lecteurs.indexOf(type == kUniteLocale ? QStringLiteral("C:") : QStringLiteral("F:"))));
    v->addWidget(liste);
    auto* b = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    v->addLayout(b);
    // Set by hand because the index was chosen before the signal below is connected.
    ok->setEnabled(liste->currentIndex() >= 0);
    connect(liste, &QComboBox::currentIndexChanged, this, [this](int i) { ok->setEnabled(i >= 0); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSelectDriveParam::TFormSelectDriveParam(const QStringList& serveurs, bool ajout, QWidget* parent) : QDialog(parent) {
    SansBoutonsTitre(this);
    setWindowTitle(QStringLiteral("Serveurs MySQL disponibles"));
    auto* v = new QVBoxLayout(this);
    liste = new QListWidget(this);
    liste->addItems(serveurs);
    v->addWidget(liste);
    auto* b = new QHBoxLayout;
    ajouter = new QPushButton(QStringLiteral("Ajouter un serveur"), this);
    ajouter->setVisible(ajout);
    ajouter->setEnabled(ajout);
    ok = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    ok->setEnabled(false);
    b->addWidget(ajouter);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    v->addLayout(b);
    connect(liste, &QListWidget::itemSelectionChanged, this, [this] { ok->setEnabled(!liste->selectedItems().isEmpty()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // Ends exec() with 2, distinct from Rejected (0) and Accepted (1), so the caller can tell a
    // request for a new server from a choice.
    connect(ajouter, &QPushButton::clicked, this, [this] { done(kAjout); });
    // Must come after the itemSelectionChanged connection: selecting the single server here is
    // what enables OK, leaving one click to confirm.
    if (liste->count() == 1) liste->setCurrentRow(0);
}

// The row equals the index in the serveurs list given to the constructor, as items are added in
// that order and not sorted; -1 means no current row.
int TFormSelectDriveParam::Choisi() const { return liste->currentRow(); }

TFormSelectHost::TFormSelectHost(const QStringList& machines, QWidget* parent) : QDialog(parent) {
    SansBoutonsTitre(this);
    setWindowTitle(QStringLiteral("Serveur MySQL"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Sur quelle machine est hébergé le serveur MySQL ?"), this));
    liste = new QComboBox(this);
    liste->setEditable(false);
    liste->addItems(machines);
    // Adding items to an empty combo box selects the first one; this clears it so that the user
    // has to name the machine, which then enables OK.
    liste->setCurrentIndex(-1);
    v->addWidget(liste);
    auto* plateforme = new QGroupBox(QStringLiteral("Il s'agit d'un serveur"), this);
    auto* serveurLinux = new QRadioButton(QStringLiteral("Linux"), plateforme);
    // Being the single option, it is checked at once and needs no accessor for the caller.
    serveurLinux->setChecked(true);
    (new QVBoxLayout(plateforme))->addWidget(serveurLinux);
    v->addWidget(plateforme);
    auto* b = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    ok->setEnabled(false);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    v->addLayout(b);
    connect(liste, &QComboBox::currentIndexChanged, this, [this](int i) { ok->setEnabled(i >= 0); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSelectUnst::TFormSelectUnst(const QString& descriptionProgramme, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choix du type de désinstallation"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Que souhaitez-vous faire :"), this));
    programme = new QRadioButton(descriptionProgramme, this);
    // One option is checked from the start, so OK needs no guard here.
    programme->setChecked(true);
    complete = new QRadioButton(QStringLiteral("Supprimer complètement l'application"), this);
    v->addWidget(programme);
    v->addWidget(complete);
    auto* b = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    v->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

// The two radio buttons share a parent and exclude each other, so testing one is enough. The
// result is 1 after a cancel too: look at the exec() result first.
int TFormSelectUnst::Choix() const { return complete->isChecked() ? 2 : 1; }

// Only the captions change: the buttons remain the standard Yes and No, so callers compare the
// exec() result with QMessageBox::Yes or No. The box is returned without being run, and the caller
// owns it.
std::unique_ptr<QMessageBox> BoiteQuestion(QWidget* parent, const QString& titre, const QString& texte,
                                           QMessageBox::StandardButton defaut) {
    auto b = std::make_unique<QMessageBox>(QMessageBox::Question, titre, texte, QMessageBox::Yes | QMessageBox::No, parent);
    b->button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
    b->button(QMessageBox::No)->setText(QStringLiteral("&Non"));
    b->setDefaultButton(defaut);
    return b;
}

QString SaisirCodeEtablissement(QWidget* parent) {
    TFormCreateEts d(parent);
    return d.exec() == QDialog::Accepted ? d.frame->Code() : QString();
}

QString ChoisirUnite(const Installation& installation, const QString& message, TypeUnite type, const QString& serveur,
                     QWidget* parent) {
    const QStringList lecteurs = installation.ListerLecteurs(type, serveur);
    // A single drive is returned without a question, whatever its letter: a list of just "D:"
    // gives "D:" even for a local request. With no drive at all the dialog opens on an empty box,
    // OK stays disabled and cancelling gives the empty string.
    if (lecteurs.size() == 1) return lecteurs.first();
    TFormSelectUnite d(message, type, lecteurs, parent);
    return d.exec() == QDialog::Accepted ? d.liste->currentText() : QString();
}

}  // namespace qor::quentar::ui
