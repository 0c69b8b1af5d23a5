/*
 * Builds the dialogs that edit an installation parameter set: the main one, its table of Linux
 * paths and the question that gives a group its unit. The main dialog keeps edited codes in a list
 * widget and edited units in a working copy; OK moves both into the file's set and writes it. A
 * changed source goes into the set in use at once, and the move of the file also acts at once. The
 * Linux dialog stores its paths in memory and writes no file itself. One small frame, shared by
 * the main dialog and the group question, shows a group with its unit.
 */
#include "quentar/ui/parameters.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "quentar/ui/dialogs.h"

namespace qor::quentar::ui {

using catalogue::TypeInstall;

namespace {

// Word wrap lets these long sentences follow the width of the dialog; without it each label would
// ask for the full length of its text on one line.
QLabel* Texte(const QString& t, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// Blank input stays empty, meaning no path, and is not turned into "/": the emptiness test
// therefore comes after the trim and before the leading slash is added. For example "  \A\b// "
// becomes "\a\b//", then "/a/b//", then "/a/b". The loop that removes trailing slashes stops at
// one character, so "/" survives. Doubled slashes inside the path are kept.
QString NormaliserCheminLinux(const QString& chemin) {
    QString c = chemin.trimmed().toLower();
    if (c.isEmpty()) return c;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!c.startsWith(QLatin1Char('/'))) c.prepend(QLatin1Char('/'));
    while (c.size() > 1 && c.endsWith(QLatin1Char('/'))) c.chop(1);
    return c;
}

// ---- the group frame ----

TFrameParamGroupe::TFrameParamGroupe(const Installation& installation, const QStringList& unites, QWidget* parent)
    : QWidget(parent), inst_(installation) {
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Groupe d'applications :"), this), 0, 0);
    nom = new QLabel(this);
    g->addWidget(nom, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Unité d'installation :"), this), 1, 0);
    unite = new QComboBox(this);
    unite->addItems(unites);
    g->addWidget(unite, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Chemin UNC :"), this), 2, 0);
    unc = new QLabel(this);
    g->addWidget(unc, 2, 1);
    // The network name follows the unit whether the user picks it or Afficher selects it. With no
    // selection the text is empty and the label is cleared without asking for a path.
    connect(unite, &QComboBox::currentTextChanged, this,
            [this](const QString& u) { unc->setText(u.isEmpty() ? QString() : inst_.CheminUNC(u)); });
    // Filling the combo has already selected its first unit, so this clears it; otherwise the
    // frame would show a choice that nobody made.
    Afficher(nullptr);
}

void TFrameParamGroupe::Afficher(const TGroupeAppli* groupe) {
    unite->setEnabled(groupe != nullptr);
    if (!groupe) {
        nom->clear();
        unite->setCurrentIndex(-1);
        unc->clear();
        return;
    }
    nom->setText(groupe->nom);
    // findText gives -1 for a unit that is empty or not among those offered. The combo then has no
    // selection and UniteChoisie returns an empty string.
    unite->setCurrentIndex(unite->findText(groupe->unite));
    // Set here as well as by the combo's signal, which does not fire when the text stays the same
    // and blanks the label when the selection is lost. With "E:" stored and only "C:" and "D:"
    // offered, the combo is empty but the network name of "E:" is still shown.
    unc->setText(groupe->unite.isEmpty() ? QString() : inst_.CheminUNC(groupe->unite));
}

QString TFrameParamGroupe::UniteChoisie() const { return unite->currentText(); }

// ---- the parameters dialog ----

TFormParamInstall::TFormParamInstall(TypeInstall type, TParamInstall& enUsage, TParamInstall& fichier, Boites boites,
                                     QWidget* parent)
    : QDialog(parent), type_(type), enUsage_(enUsage), fichier_(fichier), boites_(std::move(boites)) {
    setWindowTitle(QStringLiteral("Paramètres d'installation") +
                   (EstVide(fichier_.serveur) ? QStringLiteral(" sur ce poste autonome")
                                              : QStringLiteral(" sur le serveur ") + fichier_.serveur +
                                                    QStringLiteral(" (") + fichier_.plateforme + QStringLiteral(")")));
    const Installation& inst = fichier_.installation();
    // Listed once, when the dialog opens: a unit connected later is not offered until the dialog
    // is opened again.
    const QStringList unites = local() ? inst.ListerLecteurs(kUniteLocale) : inst.ListerLecteurs(kUniteReseau, fichier_.serveur);
    auto* v = new QVBoxLayout(this);

    auto* boiteFichier = new QGroupBox(QStringLiteral(" Emplacement du fichier de paramètres "), this);
    auto* hf = new QHBoxLayout(boiteFichier);
    lecteurFichier = new QLabel(boiteFichier);
    hf->addWidget(lecteurFichier, 1);
    btnDeplacer = new QPushButton(QStringLiteral("Déplacer le fichier"), boiteFichier);
    hf->addWidget(btnDeplacer);
    v->addWidget(boiteFichier);

    auto* boiteCodes = new QGroupBox(QStringLiteral(" Codes établissements "), this);
    auto* vc = new QVBoxLayout(boiteCodes);
    vc->addWidget(Texte(QStringLiteral("Saisissez ici les codes des établissements pour lesquels vous êtes susceptibles "
                                       "d'installer des applications du Ministère de l'Kelvane :"),
                        boiteCodes));
    auto* hc = new QHBoxLayout;
    hc->addWidget(new QLabel(QStringLiteral("Nouveau code :"), boiteCodes));
    nouveauCode = new TFrameCodeEts(boiteCodes);
    hc->addWidget(nouveauCode);
    btnAjouterCode = new QPushButton(QStringLiteral("Ajouter"), boiteCodes);
    // The field starts empty; the codeChange connection below enables the button as soon as the
    // typed code is valid.
    btnAjouterCode->setEnabled(false);
    hc->addWidget(btnAjouterCode);
    vc->addLayout(hc);
    codes = new QListWidget(boiteCodes);
    // From here on the codes are edited in this widget only; the set's own list is left alone
    // until Valider rebuilds it.
    codes->addItems(fichier_.codes);
    codes->installEventFilter(this);
    vc->addWidget(codes);
    v->addWidget(boiteCodes);

    auto* boiteGroupes = new QGroupBox(QStringLiteral(" Groupes d'applications "), this);
    auto* vg = new QVBoxLayout(boiteGroupes);
    vg->addWidget(Texte(QStringLiteral("Modifiez ici les paramètres d'installation associés à chaque groupe d'applications "
                                       "du Ministère de l'Kelvane :"),
                        boiteGroupes));
    auto* hg = new QHBoxLayout;
    groupes = new QListWidget(boiteGroupes);
    hg->addWidget(groupes);
    cadreGroupe = new TFrameParamGroupe(inst, unites, boiteGroupes);
    hg->addWidget(cadreGroupe, 1);
    vg->addLayout(hg);
    v->addWidget(boiteGroupes);
    // The working copy and the list widget are filled in step, so that row i shows travail_[i];
    // the methods below index one by the row of the other. The skip has to come before both
    // insertions to keep that match. OUTILS, in upper or lower case, gets no row, and since
    // Valider goes through travail_ its unit is not changed here.
    for (const TGroupeAppli& g : fichier_.Groupes()) {
        if (g.nom.toUpper() == QStringLiteral("OUTILS")) continue;
        travail_.push_back(g);
        groupes->addItem(g.nom);
    }

    auto* boiteMySQL = new QGroupBox(QStringLiteral(" Administrateur MySQL "), this);
    auto* gm = new QGridLayout(boiteMySQL);
    gm->addWidget(new QLabel(QStringLiteral("Code établissement à l'origine du mot de passe :"), boiteMySQL), 0, 0);
    source = new QLabel(enUsage_.sourceMdp, boiteMySQL);
    gm->addWidget(source, 0, 1);
    btnModifier = new QPushButton(QStringLiteral("Modifier"), boiteMySQL);
    gm->addWidget(btnModifier, 0, 2);
    gm->addWidget(new QLabel(QStringLiteral("Machine hébergeant le serveur MySQL :"), boiteMySQL), 1, 0);
    serveur = new QLabel(EstVide(enUsage_.serveur) ? QStringLiteral("Serveur local") : enUsage_.serveur, boiteMySQL);
    gm->addWidget(serveur, 1, 1);
    btnLinux = new QPushButton(QStringLiteral("Paramètres LINUX"), boiteMySQL);
    // The paths of the shares are only of use when the server runs LINUX, so the button is hidden
    // for other platforms.
    btnLinux->setVisible(enUsage_.plateforme == QStringLiteral("LINUX"));
    gm->addWidget(btnLinux, 1, 2);
    v->addWidget(boiteMySQL);

    auto* boutons = new QDialogButtonBox(this);
    ok = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    annuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    v->addWidget(boutons);

    // The first two characters of the path are its unit, as "C:" in "C:\...".
    lecteurFichier->setText(QStringLiteral("Actuellement, le fichier de paramètres est stocké sur l'unité") +
                            fichier_.chemin.left(2));
    connect(nouveauCode, &TFrameCodeEts::codeChange, this,
            [this] { btnAjouterCode->setEnabled(nouveauCode->CodeValide()); });
    // Enter in the code field adds the code, and only that: it must not reach the dialog's OK.
    nouveauCode->edit->installEventFilter(this);
    connect(btnAjouterCode, &QPushButton::clicked, this, &TFormParamInstall::AjouterCode);
    connect(groupes, &QListWidget::currentRowChanged, this, &TFormParamInstall::ChoisirGroupe);
    connect(btnModifier, &QPushButton::clicked, this, &TFormParamInstall::ModifierSource);
    connect(btnLinux, &QPushButton::clicked, this, &TFormParamInstall::ParametresLinux);
    connect(btnDeplacer, &QPushButton::clicked, this, &TFormParamInstall::DeplacerFichier);
    // OK leads to Valider and not straight to accept, so that a failed write can keep the dialog
    // open.
    connect(ok, &QPushButton::clicked, this, &TFormParamInstall::Valider);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // "Annuler" after "Modifier": the file's set gets its source back, so that no later write of the
    // wizard saves what the user cancelled. An administrator workstation's own copy keeps it.
    const QString sourceInitiale = fichier_.sourceMdp;
    // The signal is emitted for the button, Escape and the closing of the window alike, so each of
    // them restores the source. The text is captured by value because the local variable is gone
    // by then.
    connect(this, &QDialog::rejected, this, [this, sourceInitiale] { fichier_.sourceMdp = sourceInitiale; });
    // This comes after the connections because it relies on ChoisirGroupe to fill the frame. With
    // no group listed, the frame stays empty and its combo disabled, as its constructor left it.
    if (groupes->count() > 0) groupes->setCurrentRow(0);
}

// The lists are deleted with the dialog's children, after its members: the group list, emptied then,
// would report its lost selection to a dialog whose working copy is already gone.
TFormParamInstall::~TFormParamInstall() { groupes->disconnect(this); }

bool TFormParamInstall::local() const { return TypeLocalInstall(type_); }

// Watches two widgets, the list of codes and the code field. Returning true consumes the key, so
// neither the widget nor the dialog handles it; other events go on to QDialog.
bool TFormParamInstall::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == codes && evenement->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Delete) {
        SupprimerCode();
        return true;
    }
    // The filter may run as soon as it is installed on the list, so nouveauCode must be created
    // before that installation, as the constructor does.
    if (objet == nouveauCode->edit && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        // Key_Return is the main Enter key, Key_Enter the one of the numeric keypad.
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            // An incomplete code adds nothing, yet the key is still consumed.
            if (btnAjouterCode->isEnabled()) AjouterCode();
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// Reached from the button and from the Enter key. The validity is tested again because the method
// is public and can be called without passing by the button's state.
void TFormParamInstall::AjouterCode() {
    const QString code = nouveauCode->Code();
    if (!nouveauCode->CodeValide()) return;
    const auto trouves = codes->findItems(code, Qt::MatchExactly);
    // A duplicate is not added: its existing row is selected to show where it is, and the field
    // keeps its text so that it can be corrected. Only a successful addition clears the field.
    if (!trouves.isEmpty()) {
        codes->setCurrentItem(trouves.first());
        boites_.information(QStringLiteral("Ce code figure déjà dans la liste"));
        return;
    }
    codes->addItem(code);
    nouveauCode->edit->clear();
}

void TFormParamInstall::SupprimerCode() {
    const int ligne = codes->currentRow();
    if (ligne < 0) return;
    // takeItem removes the row and hands the item over to the caller, which has to delete it.
    delete codes->takeItem(ligne);
    // The selection stays at the same position, now held by the next code, or falls back to the
    // new last one. Deleting row 1 of two leaves a count of 1, so min(1, 0) selects row 0. An
    // emptied list keeps no selection.
    if (codes->count() > 0) codes->setCurrentRow(std::min(ligne, codes->count() - 1));
}

// Copies the combo's unit into the working copy of the group on display. Changes in the combo are
// not recorded as they happen, so this must run before another group is shown and before OK reads
// travail_. While groupeAffiche_ is -1 no group is shown and nothing is stored.
void TFormParamInstall::garderUniteAffichee() {
    if (groupeAffiche_ >= 0 && groupeAffiche_ < int(travail_.size()))
        travail_[std::size_t(groupeAffiche_)].unite = cadreGroupe->UniteChoisie();
}

void TFormParamInstall::ChoisirGroupe(int ligne) {
    // Must run while groupeAffiche_ still designates the group being left. Going from row 0 to row
    // 1, the combo still holds the unit of group 0; with the index changed first, that unit would
    // land on group 1.
    garderUniteAffichee();
    groupeAffiche_ = ligne;
    // Row -1, the lost selection, empties the frame. The pointer into travail_ serves for the call
    // only, as the frame does not keep it.
    cadreGroupe->Afficher(ligne >= 0 && ligne < int(travail_.size()) ? &travail_[std::size_t(ligne)] : nullptr);
}

// Only the source changes: no password is derived from it any more, so no account has to follow and
// nobody is locked out. It is written with the file on "OK".
void TFormParamInstall::ModifierSource() {
    const QString code = boites_.saisirCode();
    // An empty answer or the code already in use ends here, with nothing changed.
    if (EstVide(code) || code == enUsage_.sourceMdp) return;
    // Only Monoposte may go on without a server name; any other type stops here and keeps its
    // source.
    if (EstVide(enUsage_.serveur) && type_ != TypeInstall::Monoposte) {
        boites_.information(QStringLiteral("Le nom de la machine hébergeant le serveur Interbase n'est pas renseigné"));
        return;
    }
    // Stored in upper case, so "7654321p" becomes "7654321P"; the label shows the stored form and
    // not the typed one.
    enUsage_.sourceMdp = code.toUpper();
    source->setText(enUsage_.sourceMdp);
}

void TFormParamInstall::ParametresLinux() {
    // Works on the file's set, not on the set in use when the two differ. The result of exec needs
    // no test: on OK the dialog has already stored the paths, and on cancel it has stored none.
    TFormParamLinux d(fichier_, this);
    d.exec();
}

// Goes through the refusals and questions first, then writes the file on the new unit, and deletes
// the old folder last. Until that write succeeds the old file is kept, so every early return
// leaves it in place.
void TFormParamInstall::DeplacerFichier() {
    const Installation& inst = fichier_.installation();
    // Read before the write, which is given another path: the comparison and the deletion further
    // down need the old unit.
    const QString lecteur = fichier_.chemin.left(2);
    const QString installations = inst.Resoudre(lecteur + QStringLiteral("\\ZuvErov\\KLV_Inst"));
    if (!installations.isEmpty()) {
        QDirIterator it(installations, {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
        // One archive at any depth is enough to refuse the move, so the search ends at the first
        // match.
        if (it.hasNext()) {
            boites_.information(QStringLiteral("Cette opération n'est pas possible,\r\ndes installations faisant référence à "
                                               "ce fichier ont déjà été effectuées"));
            return;
        }
    }
    const QString question =
        local() ? QStringLiteral("Etes-vous certain de vouloir déplacer le fichier de paramètres sur ce poste ?")
                : QStringLiteral("Attention\r\n\r\nTous les postes clients du réseau pointent actuellement sur l'unité ") +
                      lecteur + QStringLiteral("\r\nSi vous déplacez le fichier de paramètres sur une autre unité,\r\n"
                                               "les autres postes doivent pouvoir y accéder.\r\n\r\nConfirmez-vous cette opération ?");
    if (!boites_.question(question)) return;
    const QString message =
        local() ? QStringLiteral("Veuillez indiquer le disque local où le programme pourra enregistrer les paramètres pour ce "
                                 "type d'installation.")
                : QStringLiteral("Veuillez indiquer l'unité réseau du serveur %1 où le programme pourra enregistrer les "
                                 "paramètres pour ce type d'installation.")
                      .arg(fichier_.serveur);
    const QString nouvelle = boites_.choisirUnite(local() ? kUniteLocale : kUniteReseau, message, local() ? QString() : fichier_.serveur);
    // An empty answer means that no unit was chosen. The same unit must stop here too, whatever
    // its case ("c:" for "C:"): the deletion at the end would remove the folder that had just
    // received the file.
    if (nouvelle.isEmpty() || nouvelle.compare(lecteur, Qt::CaseInsensitive) == 0) return;
    const QString cible = CheminParametres(nouvelle);
    // The file name is cut off at the last backslash and the rest resolved to a path the file
    // system accepts. mkpath creates missing parents and also succeeds when the folder already
    // exists.
    const QString dossier = inst.Resoudre(cible.left(cible.lastIndexOf(QLatin1Char('\\'))));
    if (dossier.isEmpty() || !QDir().mkpath(dossier)) {
        boites_.erreur(QStringLiteral("Impossible de créer le répertoire ") + cible);
        return;
    }
    const QString ancien = fichier_.chemin;
    if (!fichier_.Ecrire(cible)) {
        // After a failed write the set must go on designating the old file, which is still there,
        // so that a later OK writes to it.
        fichier_.chemin = ancien;
        boites_.erreur(QStringLiteral("Echec de l'enregistrement du fichier de paramètres à son nouvel emplacement"));
        return;
    }
    try {
        // Recording the unit can throw; the exception is caught here because it must not leave a
        // slot and travel through Qt's event handling.
        EcrireUniteEnregistree(inst, local() ? kUniteLocale : kUniteReseau, nouvelle);
    } catch (const std::exception& e) {
        boites_.erreur(QString::fromUtf8(e.what()));
    }
    // Removes the whole folder on the old unit, not just the parameter file.
    SupprimerDossier(inst.Resoudre(lecteur + QStringLiteral("\\RevOzara\\KLV_Inst")));
    lecteurFichier->setText(QStringLiteral("Actuellement, le fichier de paramètres est stocké sur l'unité") + nouvelle);
}

void TFormParamInstall::Valider() {
    // The last change made in the combo exists only in the widget; without this call the group on
    // display would be saved with its former unit.
    garderUniteAffichee();
    for (const TGroupeAppli& w : travail_)
        if (TGroupeAppli* g = fichier_.ChercherGroupe(w.nom)) fichier_.ChoisirUniteGroupe(*g, w.unite);
    // Rebuilt from nothing, since adding alone would leave in the set the codes deleted from the
    // list.
    fichier_.codes.clear();
    for (int i = 0; i < codes->count(); ++i) fichier_.AjouterCode(codes->item(i)->text());
    if (!fichier_.Ecrire()) {
        // The site would believe it changed: told, and the dialog stays for another try or "Annuler".
        boites_.erreur(QStringLiteral("Le fichier de paramètres n'a pas pu être enregistré :\r\n") + fichier_.erreur);
        return;
    }
    accept();
}

// ---- the Linux paths ----

TFormParamLinux::TFormParamLinux(TParamInstall& param, QWidget* parent) : QDialog(parent), param_(param) {
    setWindowTitle(QStringLiteral("Paramètres LINUX du serveur ") + param_.serveur);
    const Installation& inst = param_.installation();
    const QStringList presents = inst.ListerLecteurs(kUniteToutes);
    auto* v = new QVBoxLayout(this);
    auto* boite = new QGroupBox(QStringLiteral(" Chemin local correspondant aux répertoires partagés "), this);
    auto* vb = new QVBoxLayout(boite);
    grille = new QTableWidget(0, 3, boite);
    grille->setHorizontalHeaderLabels({QStringLiteral("Unité"), QStringLiteral("Chemin UNC"), QStringLiteral("Chemin local")});
    grille->setColumnWidth(0, 30);
    grille->setColumnWidth(1, 120);
    grille->horizontalHeader()->setStretchLastSection(true);
    for (const TLecteurReseau& u : param_.Unites()) {
        // A unit absent from this workstation gets no row. Its stored path is left as it is,
        // because Valider only goes through the rows.
        if (!presents.contains(u.lettre)) continue;
        const int r = grille->rowCount();
        grille->insertRow(r);
        auto fixe = [](const QString& t) {
            auto* i = new QTableWidgetItem(t);
            // With no flags the cell can be neither edited nor selected: only the local path, in
            // the third column, is open to the user.
            i->setFlags(Qt::NoItemFlags);
            return i;
        };
        grille->setItem(r, 0, fixe(u.lettre));
        grille->setItem(r, 1, fixe(inst.CheminUNC(u.lettre)));
        grille->setItem(r, 2, new QTableWidgetItem(u.cheminLocal));
        // Pushed once per inserted row, so that lettres_[r] is the unit of row r when Valider
        // reads the table.
        lettres_.push_back(u.lettre);
    }
    // Connected after the table is filled, so the stored paths are first shown as they are.
    // setText emits itemChanged again, and the nested call stops once the text no longer changes:
    // "data" becomes "/data", which comes back equal.
    connect(grille, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        const QString n = NormaliserCheminLinux(i->text());
        if (n != i->text()) i->setText(n);
    });
    vb->addWidget(grille);
    v->addWidget(boite);
    auto* boutons = new QDialogButtonBox(this);
    QPushButton* ok = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TFormParamLinux::Valider);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(boutons);
}

// Normalises once more because a path that was never edited has not gone through the itemChanged
// handler. A unit no longer found in the set is skipped.
void TFormParamLinux::Valider() {
    for (int r = 0; r < grille->rowCount(); ++r)
        if (TLecteurReseau* u = param_.ChercherUnite(lettres_[std::size_t(r)]))
            u->cheminLocal = NormaliserCheminLinux(grille->item(r, 2)->text());
    // Filled in only when blank; a folder already set is kept.
    if (EstVide(param_.dossierIB)) param_.dossierIB = param_.CheminInterBase();
    accept();
}

// ---- the group unit question ----

TFormParamGroupe::TFormParamGroupe(const Installation& installation, const TGroupeAppli& groupe, const QString& message,
                                   const QStringList& unites, const QString& preselection, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Paramètres du groupe ") + groupe.NomAffiche());
    // The title bar offers no close: OK is the one way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    auto* image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    haut->addWidget(image, 0, Qt::AlignTop);
    lbMessage = Texte(message, this);
    haut->addWidget(lbMessage, 1);
    v->addLayout(haut);
    cadreGroupe = new TFrameParamGroupe(installation, unites, this);
    v->addWidget(cadreGroupe);
    cadreGroupe->Afficher(&groupe);
    // The group's own unit wins; the proposal applies only when Afficher found nothing to select.
    // A proposal that is not listed gives -1 again: with "D:" and "E:" offered and "C:" proposed,
    // nothing is selected and OK stays disabled.
    if (cadreGroupe->unite->currentIndex() < 0) cadreGroupe->unite->setCurrentIndex(cadreGroupe->unite->findText(preselection));
    lbNote = Texte(QStringLiteral("(Vous pourrez retrouver toutes ces informations en cliquant sur le bouton "
                                  "\"Paramètres\" de l'écran suivant)"),
                   this);
    v->addWidget(lbNote);
    auto* boutons = new QDialogButtonBox(this);
    ok = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    v->addWidget(boutons);
    const auto etat = [this] { ok->setEnabled(cadreGroupe->unite->currentIndex() >= 0); };
    connect(cadreGroupe->unite, &QComboBox::currentIndexChanged, this, etat);
    // The selection above was made before the connection, so the button's first state has to be
    // set by hand.
    etat();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The unit list goes with the dialog's children, OK possibly before it: it must not reach OK then.
TFormParamGroupe::~TFormParamGroupe() { cadreGroupe->unite->disconnect(this); }

QString TFormParamGroupe::UniteChoisie() const { return cadreGroupe->UniteChoisie(); }

// Escape ends in this virtual method; with an empty body the dialog can only end through accept.
void TFormParamGroupe::reject() {}

void TFormParamGroupe::closeEvent(QCloseEvent* evenement) { evenement->ignore(); }

bool DemanderUniteGroupe(const Installation& installation, TParamInstall& param, TGroupeAppli& groupe, TypeInstall type,
                         QWidget* parent, const std::function<void(TFormParamGroupe&)>& executer) {
    const bool estLocal = TypeLocalInstall(type);
    const QStringList unites =
        estLocal ? installation.ListerLecteurs(kUniteLocale) : installation.ListerLecteurs(kUniteReseau, param.serveur);
    // With no unit there is nothing to ask: the group stays as it was and the caller gets false.
    if (unites.isEmpty()) return false;
    QString choisie;
    if (unites.size() == 1) {
        choisie = unites.first();
    } else {
        // The group's name is inserted last, so that a "@@@" inside it would not be replaced.
        const QString message = QStringLiteral("Sur quelle unité @@@ souhaitez-vous installer les applications du groupe \"###\" ?")
                                    .replace(QStringLiteral("@@@"), estLocal ? QStringLiteral("locale") : QStringLiteral("réseau"))
                                    .replace(QStringLiteral("###"), groupe.NomAffiche());
        TFormParamGroupe d(installation, groupe, message, unites, estLocal ? QStringLiteral("C:") : QStringLiteral("F:"), parent);
        if (executer) {
            executer(d);
        } else {
            d.exec();
        }
        // Read the same way after the modal loop and after a scripted run. A run that does not end
        // in acceptance leaves choisie empty, and the function then returns false without touching
        // the group.
        if (d.result() == QDialog::Accepted) choisie = d.UniteChoisie();
    }
    if (choisie.isEmpty()) return false;
    param.ChoisirUniteGroupe(groupe, choisie);
    return true;
}

}  // namespace qor::quentar::ui
