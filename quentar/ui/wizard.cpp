#include "quentar/ui/wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "platform/file/whole_file.h"
#include "quentar/base/server_probe.h"
#include "quentar/base/tools.h"
#include "quentar/ui/dialogs.h"
#include "quentar/removal/removal.h"
#include "platform/report/ui/preview_dialog.h"
#include "quentar/run/package_actions.h"
#include "quentar/run/session_report.h"
#include "quentar/ui/detail_window.h"
#include "quentar/ui/ib_windows.h"
#include "quentar/ui/parameters.h"

namespace qor::quentar::ui {

using catalogue::TAppliTarsk;
using catalogue::TComposant;
using catalogue::TypeInstall;

namespace {

const char* const kLibelles[4] = {"Installation d'un poste serveur", "Installation d'un poste client en réseau",
                                  "Installation d'un poste client autonome", "Installation d'un poste administrateur"};
const char* const kCibles[4] = {"le serveur", "ce poste client", "ce poste", "ce poste administrateur"};
const char* const kCommentaires[4] = {
    "Ce type d'installation copiera sur le serveur l'ensemble des fichiers nécessaires au bon fonctionnement des "
    "applications exécutées en mode réseau sur les postes clients.",
    "Ce type d'installation copiera le strict minimum des fichiers nécessaires au bon fonctionnement des logiciels "
    "installés sur ce poste.\n\r\n\rL'utilisation des logiciels installés nécessitera que le poste soit correctement "
    "connecté au réseau de l'établissement et que le serveur hébergeant les fichiers soit accessible.",
    "Ce type d'installation copiera l'ensemble des fichiers nécessaires au bon fonctionnement des logiciels installés "
    "sur ce poste.\n\r\n\rL'utilisation des logiciels installés ne nécessitera pas de connexion au réseau de "
    "l'établissement.",
    "Ce type d'installation copiera l'ensemble des fichiers nécessaires au bon fonctionnement des outils "
    "d'administration du Ministère de l'Kelvane.\n\r\n\rL'utilisation de ces applications sera réservée aux seuls "
    "utilisateurs ayant le profil \"Administrateur\"."};
// The group of an application list item, beside the entry's name (Qt::UserRole).
constexpr int kRoleGroupe = Qt::UserRole + 1;

const QString kSelectionnez = QStringLiteral("Sélectionnez un type d'installation");
const QString kInstallationEnCours = QStringLiteral("Installation en cours");
const QString kVeuillezPatienter = QStringLiteral("Veuillez patienter pendant que le programme procède à l'installation des applications.");

QLabel* Texte(const QString& t, QWidget* parent, bool gras = false) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (gras) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The application list's items: a one-pixel black line along the bottom of the last item of a group
// (and of the list), so that the groups stand apart.
class DelegueGroupes : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(peintre, option, index);
        const QModelIndex suivant = index.siblingAtRow(index.row() + 1);
        if (suivant.isValid() && suivant.data(kRoleGroupe) == index.data(kRoleGroupe)) return;
        peintre->save();
        peintre->setPen(Qt::black);
        peintre->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        peintre->restore();
    }
};

}  // namespace

TFormMain::TFormMain(const Installation& installation, const QString& cheminCatalogue, Boites boites, QWidget* parent)
    : QDialog(parent), inst_(installation), boites_(std::move(boites)) {
    if (!boites_.erreur) boites_.erreur = [this](const QString& m) { QMessageBox::critical(this, windowTitle(), m); };
    if (!boites_.information)
        boites_.information = [this](const QString& m) { QMessageBox::information(this, windowTitle(), m); };
    if (!boites_.avertissement)
        boites_.avertissement = [this](const QString& m) { QMessageBox::warning(this, windowTitle(), m); };
    if (!boites_.question)
        boites_.question = [this](const QString& m) { return BoiteQuestion(this, windowTitle(), m)->exec() == QMessageBox::Yes; };
    if (!boites_.questionNon)
        boites_.questionNon = [this](const QString& m) {
            return BoiteQuestion(this, windowTitle(), m, QMessageBox::No)->exec() == QMessageBox::Yes;
        };
    if (!boites_.saisirCode) boites_.saisirCode = [this] { return SaisirCodeEtablissement(this); };
    if (!boites_.choisirEtablissement)
        boites_.choisirEtablissement = [this](const QStringList& codes) {
            TFormSelectEts d(codes, this);
            return d.exec() == QDialog::Accepted ? d.Choisi() : QString();
        };
    if (!boites_.choisirUnite)
        boites_.choisirUnite = [this](TypeUnite type, const QString& message, const QString& serveur) {
            return ChoisirUnite(inst_, message, type, serveur, this);
        };
    if (!boites_.choisirServeur)
        boites_.choisirServeur = [this](const QStringList& serveurs, bool ajout) {
            TFormSelectDriveParam d(serveurs, ajout, this);
            const int r = d.exec();
            return r == QDialog::Accepted ? d.Choisi() : r == TFormSelectDriveParam::kAjout ? kAjouterServeur : -1;
        };
    if (!boites_.choisirHote)
        boites_.choisirHote = [this](const QStringList& machines, const QString& precedente) {
            TFormSelectHost d(machines, this);
            d.liste->setCurrentIndex(d.liste->findText(precedente));
            return d.exec() == QDialog::Accepted ? d.liste->currentText() : QString();
        };
    if (!boites_.motDePasseAdministrateur)
        boites_.motDePasseAdministrateur = [this]() -> std::optional<QString> {
            QInputDialog d(this);
            d.setWindowTitle(windowTitle());
            d.setLabelText(QStringLiteral("Mot de passe de l'administrateur (root) du serveur MySQL :"));
            d.setTextEchoMode(QLineEdit::Password);
            d.setOkButtonText(QStringLiteral("OK"));
            d.setCancelButtonText(QStringLiteral("Annuler"));
            return d.exec() == QDialog::Accepted ? std::optional<QString>(d.textValue()) : std::nullopt;
        };
    if (!boites_.choisirTypeDesinstallation)
        boites_.choisirTypeDesinstallation = [this](const QString& texte) {
            TFormSelectUnst d(texte, this);
            return d.exec() == QDialog::Accepted ? d.Choix() : 0;
        };
    nomProgramme = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    dossierCatalogue_ = QFileInfo(cheminCatalogue).absolutePath();
    svg_ = std::make_unique<interbase::TDMSvg>(inst_);

    setWindowTitle(QStringLiteral("Installation - QOR MySQL"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    construire();

    param_ = std::make_unique<TParamInstall>(inst_);
    cat_ = std::make_unique<catalogue::TListAppliTarsk>(inst_, *param_);
    auto& it = cat_->interactions;
    it.avertissement = boites_.avertissement;
    it.information = boites_.information;
    it.saisirCode = boites_.saisirCode;
    it.choisirEtablissement = boites_.choisirEtablissement;
    it.proposerSuppression = [this](const catalogue::TAppliTarsk& appli, const QString& paquet) {
        removal::Boites b;
        b.erreur = boites_.erreur;
        b.question = boites_.question;
        b.avertissement = boites_.question;
        b.choisirType = boites_.choisirTypeDesinstallation;
        removal::TUnInstalleur u(inst_, cat_->parametres, cat_->type, b, dossierCatalogue_);
        u.interbase.supprimerUtilisateur = [this](const TParamInstall& p, const QString& utilisateur) {
            try {
                auto m = run::ManagerInterBase(inst_, p, cat_->type);
                preparerInterBase(*m);
                m->SupprimerUtilisateur(utilisateur);  // a failure shows its window; the removal goes on
            } catch (const run::Echec& e) {
                boites_.erreur(e.texte());
            }
        };
        u.interbase.desactiverBase = [this](const TParamInstall& p, const QString& base) { svg_->Desactiver(p, base); };
        u.uniteReseau = [this] { return ChoisirUniteReseau(); };
        return removal::RetirerAncienPaquet(u, cat_->parametres, appli.nomLong.isEmpty() ? appli.nom : appli.nomLong, paquet, b);
    };
    it.outilRequis = [this](const QString& texte) { AfficherInformation(texte); };
    it.etablissementChoisi = [this](const QString& code) {
        lblEtab->setText(code);
        panneauEtab->setVisible(true);
    };
    it.etablissementOublie = [this] {
        lblEtab->clear();
        panneauEtab->setVisible(false);
    };
    if (!cat_->LireCatalogue(cheminCatalogue)) boites_.erreur(cat_->Erreur());
    monoposteSeul_ = cat_->MonoposteSeul();
    if (monoposteSeul_) {
        btnType[2]->setChecked(true);
        ChoisirType(2);
    }
    AfficherPage(kBienvenue);
}

TFormMain::~TFormMain() = default;

void TFormMain::construire() {
    setFixedSize(494, 356);  // a fixed border: the wizard's pages all fit this size
    auto* v = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    v->addWidget(pages_, 1);

    auto* bienvenue = new QWidget(pages_);
    auto* vb = new QVBoxLayout(bienvenue);
    vb->addWidget(Texte(QStringLiteral("Bienvenue dans le programme d'installation de QOR MySQL"), bienvenue, true));
    vb->addWidget(Texte(QStringLiteral("Vous êtes sur le point d'accéder à la procédure d'installation de QOR MySQL."), bienvenue));
    vb->addWidget(Texte(QStringLiteral("Il est fortement recommandé de fermer tous les programmes en cours d'exécution "
                                       "avant de continuer. Ceci peut s'avérer utile afin d'éviter tout conflit durant "
                                       "l'installation."),
                        bienvenue));
    vb->addWidget(Texte(QStringLiteral("Cliquez sur le bouton \"Suivant\" pour continuer ou sur le bouton \"Annuler\" "
                                       "pour quitter l'installation."),
                        bienvenue));
    vb->addStretch();
    pages_->addWidget(bienvenue);

    auto* type = new QWidget(pages_);
    auto* vt = new QVBoxLayout(type);
    vt->addWidget(Texte(QStringLiteral("Type d'installation"), type, true));
    vt->addWidget(Texte(QStringLiteral("Le programme d'installation de QOR MySQL vous donne la possibilité d'effectuer 4 "
                                       "types d'installations différents."),
                        type));
    auto* ht = new QHBoxLayout;
    auto* boutons = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        btnType[i] = new QToolButton(type);
        btnType[i]->setText(QString::fromUtf8(kLibelles[i]));
        btnType[i]->setCheckable(true);
        btnType[i]->setAutoExclusive(false);  // a failed choice leaves no button down
        boutons->addWidget(btnType[i]);
        connect(btnType[i], &QToolButton::clicked, this, [this, i] {
            for (int j = 0; j < 4; ++j) btnType[j]->setChecked(j == i);
            ChoisirType(i);
        });
    }
    ht->addLayout(boutons);
    auto* droite = new QVBoxLayout;
    lblType = Texte(QString(), type, true);
    droite->addWidget(lblType);
    droite->addWidget(new QLabel(QStringLiteral("Commentaires"), type));
    commentaires = new QTextEdit(type);
    commentaires->setReadOnly(true);
    commentaires->setPlainText(kSelectionnez);
    droite->addWidget(commentaires);
    ht->addLayout(droite);
    vt->addLayout(ht);
    pages_->addWidget(type);

    auto* listePage = new QWidget(pages_);
    auto* vl = new QVBoxLayout(listePage);
    titreListe = Texte(QString(), listePage, true);
    vl->addWidget(titreListe);
    commentaireListe = Texte(QString(), listePage);
    vl->addWidget(commentaireListe);
    vl->addWidget(Texte(QStringLiteral("Certains modules sont obligatoires et ne peuvent donc être désélectionnés."), listePage));
    vl->addWidget(new QLabel(QStringLiteral("Liste des modules disponibles :"), listePage));
    liste = new QListWidget(listePage);
    liste->setItemDelegate(new DelegueGroupes(liste));
    vl->addWidget(liste, 1);
    // The expert mode's box is hidden: the page behaves as a user knows it, unless it is ticked.
    caseExpert = new QCheckBox(QStringLiteral("Mode &Expert"), listePage);
    caseExpert->setVisible(false);
    vl->addWidget(caseExpert);
    auto* hd = new QHBoxLayout;
    hd->addWidget(new QLabel(QStringLiteral("Description"), listePage));
    hd->addStretch();
    lblNbComposants = new QLabel(listePage);
    hd->addWidget(lblNbComposants);
    btnDetail = new QPushButton(QStringLiteral("&Detail"), listePage);
    btnDetail->setVisible(false);
    hd->addWidget(btnDetail);
    vl->addLayout(hd);
    description = new QPlainTextEdit(listePage);
    description->setReadOnly(true);
    vl->addWidget(description);
    auto* hb = new QHBoxLayout;
    hb->addWidget(new QLabel(QStringLiteral("Espace disque nécessaire :"), listePage));
    taille = new QLabel(listePage);
    hb->addWidget(taille);
    panneauEtab = new QWidget(listePage);
    auto* he = new QHBoxLayout(panneauEtab);
    he->addWidget(new QLabel(QStringLiteral("Etablissement concerné par cette session :"), panneauEtab));
    lblEtab = Texte(QString(), panneauEtab, true);
    he->addWidget(lblEtab);
    panneauEtab->setVisible(false);
    vl->addLayout(hb);
    // On a line of its own: beside the disk space the wizard's fixed width cut its caption.
    vl->addWidget(panneauEtab);
    connect(liste, &QListWidget::itemChanged, this, &TFormMain::itemChange);
    connect(liste, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        auto* e = item ? cat_->ChercherEntree(item->data(Qt::UserRole).toString()) : nullptr;
        if (e) description->setPlainText(e->TexteDescription());
        else description->clear();
        majDetail();
    });
    // Either way the box is clicked, the list is filled again with no item current.
    connect(caseExpert, &QCheckBox::toggled, this, [this] {
        RemplirListe();
        liste->setCurrentRow(-1);
    });
    connect(btnDetail, &QPushButton::clicked, this, &TFormMain::OuvrirDetail);
    pages_->addWidget(listePage);

    auto* resumePage = new QWidget(pages_);
    auto* vr = new QVBoxLayout(resumePage);
    vr->addWidget(Texte(QStringLiteral("Prêt pour l'installation"), resumePage, true));
    vr->addWidget(Texte(QStringLiteral("Le programme est maintenant prêt à lancer l'installation des applications que "
                                       "vous avez sélectionnées."),
                        resumePage));
    vr->addWidget(Texte(QStringLiteral("Cliquez sur \"Installer\" pour lancer l'installation, ou sur \"Précédent\" pour "
                                       "revoir ou modifier vos choix."),
                        resumePage));
    resume = new QTextEdit(resumePage);
    resume->setReadOnly(true);
    vr->addWidget(resume, 1);
    pages_->addWidget(resumePage);

    auto* suiviPage = new QWidget(pages_);
    auto* vs = new QVBoxLayout(suiviPage);
    titreSuivi = Texte(kInstallationEnCours, suiviPage, true);
    vs->addWidget(titreSuivi);
    texteSuivi = Texte(kVeuillezPatienter, suiviPage);
    vs->addWidget(texteSuivi);
    suivi = new QPlainTextEdit(suiviPage);
    suivi->setReadOnly(true);
    suivi->setLineWrapMode(QPlainTextEdit::NoWrap);
    vs->addWidget(suivi, 1);
    animation = new QProgressBar(suiviPage);
    animation->setRange(0, 0);  // moves on its own: the files are being copied
    animation->setTextVisible(false);
    animation->setVisible(false);
    vs->addWidget(animation);
    pages_->addWidget(suiviPage);

    auto* barre = new QHBoxLayout;
    btnAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    btnPrecedent = new QPushButton(QStringLiteral("< &Précédent"), this);
    btnSuivant = new QPushButton(QStringLiteral("&Suivant >"), this);
    btnInstaller = new QPushButton(QStringLiteral("&Installer"), this);
    btnParametres = new QPushButton(QStringLiteral("Paramètres"), this);
    btnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    btnImprimer = new QPushButton(QStringLiteral("&Imprimer"), this);
    // A hidden test button whose click does nothing, as the bar has always held one.
    btnTestInterbase = new QPushButton(QStringLiteral("btnTestInterbase"), this);
    btnTestInterbase->setVisible(false);
    for (QPushButton* b : {btnParametres, btnAnnuler, btnPrecedent, btnSuivant, btnInstaller, btnFermer, btnImprimer})
        barre->addWidget(b);
    v->addLayout(barre);
    connect(btnSuivant, &QPushButton::clicked, this, &TFormMain::Suivant);
    connect(btnPrecedent, &QPushButton::clicked, this, &TFormMain::Precedent);
    connect(btnAnnuler, &QPushButton::clicked, this, &TFormMain::Annuler);
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnInstaller, &QPushButton::clicked, this, &TFormMain::Installer);
    connect(btnParametres, &QPushButton::clicked, this, &TFormMain::OuvrirParametres);
    connect(btnImprimer, &QPushButton::clicked, this, &TFormMain::Imprimer);
}

void TFormMain::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Escape) {
        evenement->accept();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

int TFormMain::PageCourante() const { return pages_->currentIndex(); }

void TFormMain::AfficherPage(int index) {
    if (index < 0 || index > kSuivi) return;
    pages_->setCurrentIndex(index);
    btnPrecedent->setVisible(index >= 1 && index != kSuivi);
    btnSuivant->setVisible(index != kSuivi && index != kResume);
    btnInstaller->setVisible(index == kResume);
    btnParametres->setVisible(index == kListeAppli && cat_ && cat_->type != TypeInstall::Client);
    btnAnnuler->setVisible(true);
    btnFermer->setVisible(false);
    btnImprimer->setVisible(false);
    // Enter and the focus go forward, never to "&Annuler".
    QPushButton* avant = index == kResume ? btnInstaller : index == kSuivi ? nullptr : btnSuivant;
    for (QPushButton* b : {btnSuivant, btnInstaller}) b->setDefault(b == avant);
    if (avant) avant->setFocus();
}

void TFormMain::Suivant() {
    if (!ControlerPage()) return;
    AfficherPage(PageCourante() + 1);
    if (monoposteSeul_ && PageCourante() == kTypeInstall) {
        if (!ControlerPage()) return;
        AfficherPage(PageCourante() + 1);
    }
}

void TFormMain::Precedent() {
    AfficherPage(PageCourante() - 1);
    if (monoposteSeul_ && PageCourante() == kTypeInstall) AfficherPage(PageCourante() - 1);
}

void TFormMain::Annuler() {
    if (enCours_) {
        if (session_->ArretDemande())
            boites_.information(QStringLiteral("Demande prise en compte, le programme termine la tâche en cours"));
        else if (boites_.question(QStringLiteral("Souhaitez-vous réellement interrompre le traitement ?")))
            session_->Arreter();
        return;
    }
    if (boites_.question(QStringLiteral("L'installation des applications du ministère de\r\nl'Kelvane n'est pas terminée.\r\n\r\n"
                                        "Etes-vous certain de vouloir quitter le programme ?")))
        reject();
}

void TFormMain::ChoisirType(int index) {
    const TypeInstall type = TypeInstall(index);
    if (cat_->type == type && lblType->text() == btnType[index]->text()) return;
    if (type == TypeInstall::Monoposte && !TestMySQLServerInstalled(type)) {
        btnType[index]->setChecked(false);
        cat_->type = TypeInstall::Aucun;
        lblType->clear();
        commentaires->setPlainText(kSelectionnez);
        return;
    }
    cat_->SelectionnerTout(0);
    cat_->type = type;
    lblType->setText(btnType[index]->text());
    titreListe->setText(btnType[index]->text());
    commentaires->setPlainText(QString::fromUtf8(kCommentaires[index]));
    commentaireListe->setText(QStringLiteral("Veuillez sélectionner ci-dessous les modules à installer sur @@@.")
                                  .replace(QStringLiteral("@@@"), QString::fromUtf8(kCibles[index])));
    cat_->OublierCode();
}

bool TFormMain::TestMySQLServerInstalled(TypeInstall type) {
    if (type != TypeInstall::Monoposte) return true;
    TAppliTarsk* local = cat_->ChercherEntree(QStringLiteral("LocalMy"));
    if (!local) {
        boites_.erreur(QStringLiteral("Le fichier de configuration LocalMy.inf est obligatoire pour la description de la "
                                      "signature du serveur MariaDB."));
        return false;
    }
    // The server program named by the entry's signature, and a server answering on this workstation
    // in the version the suite needs (the port is the installation's setting).
    bool ok = cat_->FichierExiste(local->SignatureDeveloppee());
    if (ok) {
        QString port;
        inst_.LireRegistre(QStringLiteral("HKLM"), QString::fromLatin1(kCleInstallation), QStringLiteral("PortMySQL"), port);
        const QString version = VersionServeur(QStringLiteral("localhost"), port.isEmpty() ? 3306 : port.toInt());
        const QString minimum = EstVide(local->version) ? QStringLiteral("10.11") : local->version;
        ok = !version.isEmpty() && ComparerVersions(version, minimum) >= 0;
    }
    if (!ok)
        boites_.erreur(QStringLiteral("Le serveur MariaDB n'est pas installé ou ne répond pas.\r\nVeuillez contacter le "
                                      "service d'assistance pour obtenir des instructions d'installation et relancer l'outil."));
    return ok;
}

bool TFormMain::ControlerPage() {
    switch (PageCourante()) {
        case kTypeInstall: {
            if (cat_->type == TypeInstall::Aucun) return false;
            if (!LoadParam() || !DemanderUnitesGroupes()) return false;
            RemplirListe();
            if (cat_->type == TypeInstall::Serveur)
                titreListe->setText(QStringLiteral("Installation du serveur ") + cat_->parametres->serveur +
                                    QStringLiteral(" (") + cat_->parametres->plateforme + QStringLiteral(")"));
            return true;
        }
        case kListeAppli:
            if (cat_->NombreComposantsSelectionnes() == 0) return false;
            if (auto c = comptes()) {
                if (!run::VerifierConnexions(*c, boites_.question,
                                             [this](const QString& l) { cat_->Journaliser(l); }))
                    return false;
            }
            RemplirResume();
            return true;
        default:
            return true;
    }
}

void TFormMain::preparerInterBase(interbase::TIbManager& m) {
    if (!progressionIB_) progressionIB_ = std::make_unique<TFCopyProgressIB>(this);
    LierFenetres(m, *progressionIB_, this, montrerErreursInterBase);
    m.confirmerSansCopie = boites_.question;
}

std::unique_ptr<run::TComptesServeur> TFormMain::comptes() {
    auto c = run::ComptesInstallation(inst_, *cat_->parametres, cat_->type, compteMaintenance);
    if (c) c->motDePasseAdministrateur = boites_.motDePasseAdministrateur;
    return c;
}

void TFormMain::Installer() {
    if (PageCourante() != kResume || enCours_) return;
    AfficherPage(kSuivi);
    suivi->clear();
    titreSuivi->setText(kInstallationEnCours);
    texteSuivi->setText(kVeuillezPatienter);
    session_ = std::make_unique<run::TSessionInstallation>(*cat_, dossierCatalogue_, QCoreApplication::applicationFilePath());
    session_->comptes = comptes();
    run::HooksInterBase hooks;
    hooks.preparer = [this](interbase::TIbManager& m) { preparerInterBase(m); };
    hooks.avertissement = boites_.avertissement;
    hooks.enregistrerBase = [this](const TParamInstall& p, catalogue::TAppliTarsk& appli, const QString& code, bool zavora,
                                   const QString& motDePasse, const QString& utilisateur, const QString& chemin) {
        const TGroupeAppli* g = appli.groupe.isEmpty() ? nullptr : const_cast<TParamInstall&>(p).ChercherGroupe(appli.groupe);
        svg_->Enregistrer(p, appli.nom, appli.NomAffiche(), g ? g->nom : appli.groupe, g ? g->NomAffiche() : appli.groupe,
                          zavora, motDePasse, utilisateur, chemin, code);
    };
    session_->interbase = run::ActionsPaquets(*session_, hooks);
    session_->suivi = [this](const QString& ligne) {
        suivi->appendPlainText(ligne);
        // The window stays alive during the run: "&Annuler" is heard between two lines.
        QCoreApplication::processEvents();
    };
    enCours_ = true;
    animation->setVisible(true);
    const bool reussi = session_->Installer();
    animation->setVisible(false);
    enCours_ = false;
    if (!reussi) {
        // The page no longer says the run goes on.
        titreSuivi->setText(QStringLiteral("La session d'installation n'a pas abouti"));
        texteSuivi->setText(QStringLiteral("Consulter les log pour plus d'informations"));
        boites_.erreur(QStringLiteral("La session d'installation n'a pas abouti.\r\n\r\nConsulter les log pour plus d'informations"));
        btnFermer->setVisible(true);
        btnImprimer->setVisible(true);
        btnAnnuler->setVisible(false);
        return;
    }
    if (monoposteSeul_) {
        boites_.information(QStringLiteral("Installation terminée."));
        accept();
        return;
    }
    // Enter alone ends the program rather than starting a new session over the one just made.
    if (!boites_.questionNon(QStringLiteral("Installation terminée.\r\n\r\nVoulez-vous relancer une autre session d'installation ?"))) {
        accept();
        return;
    }
    cat_->SelectionnerTout(0);
    cat_->OublierCode();
    for (int page = kSuivi - 1; page >= kTypeInstall; --page) AfficherPage(page);
}

void TFormMain::Imprimer() {
    const auto rapport = run::RapportDeroulement(suivi->toPlainText().split(QLatin1Char('\n')));
    try {
        report::ui::preview(*rapport, this);
    } catch (const report::ReportError& e) {
        boites_.erreur(e.message());
    }
}

QString TFormMain::ChoisirUniteReseau() {
    TListParamInstall scan(inst_);
    QStringList sansFichier;
    scan.ScannerUnitesReseau(&sansFichier, boites_.information);
    std::vector<TParamInstall*> items;
    QStringList noms;
    for (auto& e : scan.ensembles) {
        if (e->plateforme == QStringLiteral("NOVELL")) continue;  // no such server can exist
        items.push_back(e.get());
        noms << e->serveur.toUpper() + QStringLiteral(" (") + e->plateforme + QStringLiteral(")");
    }
    const bool ajout = nomProgramme.toUpper() == QStringLiteral("QUENTAR") && cat_->type == TypeInstall::Serveur &&
                       !sansFichier.isEmpty();
    if (items.empty()) {
        if (sansFichier.isEmpty()) {
            boites_.information(QStringLiteral("Votre poste n'a accès à aucune unité réseau !"));
            return {};
        }
        if (!ajout) {
            boites_.information(QStringLiteral("Aucun fichier de paramètres valide n'a été trouvé sur le réseau"));
            return {};
        }
        return AjouterServeur(sansFichier);
    }
    if (items.size() == 1 && !ajout) return items.front()->chemin.left(2);
    const int choix = boites_.choisirServeur(noms, ajout);
    if (choix == kAjouterServeur && ajout) return AjouterServeur(sansFichier);
    return choix >= 0 && choix < int(items.size()) ? items[std::size_t(choix)]->chemin.left(2) : QString();
}

QString TFormMain::AjouterServeur(const QStringList& sansFichier) {
    const QString plateforme = QStringLiteral("LINUX");  // the only platform a server can have here
    QString machine;
    for (;;) {
        machine = boites_.choisirHote(sansFichier, machine);
        if (machine.isEmpty()) return {};
        if (boites_.question(QStringLiteral("Confirmez-vous que votre serveur MySQL\r\nest installé sur la machine ") +
                             machine + QStringLiteral("\r\n") + QStringLiteral("et qu'il s'agit d'un serveur ") +
                             plateforme + QStringLiteral(" ?")))
            break;
    }
    const QString lecteur = boites_.choisirUnite(
        kUniteReseau,
        QStringLiteral("Veuillez indiquer l'unité réseau du serveur %1 où le programme pourra enregistrer les "
                       "paramètres pour ce type d'installation.")
            .arg(machine),
        machine);
    if (lecteur.isEmpty()) return {};
    const QString fichier = inst_.Resoudre(CheminParametres(lecteur));
    const QString dossier = QFileInfo(fichier).path();
    const QString conseil = QStringLiteral("\r\nVérifiez vos droits en écriture sur cette unité");
    if (fichier.isEmpty() || !QDir().mkpath(dossier)) {
        boites_.erreur(QStringLiteral("Impossible de créer le répertoire \r\n") + dossier + conseil);
        return {};
    }
    TParamInstall nouveau(inst_);
    try {
        if (!QFileInfo::exists(fichier)) file::WriteWholeFile(fichier, {});
    } catch (const file::FileWriteError& e) {
        boites_.erreur(e.text() + conseil);
        return {};
    }
    if (!nouveau.Lire(CheminParametres(lecteur))) return {};
    nouveau.serveur = machine;
    nouveau.plateforme = plateforme;
    if (!nouveau.Ecrire()) {
        boites_.erreur(nouveau.erreur + conseil);
        return {};
    }
    return lecteur;
}

QString TFormMain::ChoisirUniteLocale() {
    const QStringList disques = inst_.ListerLecteurs(kUniteLocale);
    if (disques.isEmpty()) throw std::runtime_error("Aucune unité locale n'est disponible sur ce poste");
    QStringList gardes;
    for (const QString& d : disques) {
        TParamInstall p(inst_);
        if (QFileInfo(inst_.Resoudre(CheminParametres(d))).isFile() && p.Lire(CheminParametres(d)) && EstVide(p.serveur))
            gardes << d;
    }
    if (gardes.size() >= 2) throw std::runtime_error("Plusieurs fichiers de paramètres valides ont été trouvés sur ce poste");
    QString disque = gardes.value(0);
    if (disque.isEmpty()) {
        disque = disques.size() == 1 ? disques.first()
                                     : boites_.choisirUnite(kUniteLocale,
                                                            QStringLiteral("Veuillez indiquer le disque local où le programme "
                                                                           "pourra enregistrer les paramètres pour ce type "
                                                                           "d'installation."),
                                                            {});
        if (disque.isEmpty()) throw std::runtime_error("Aucun disque local n'a été sélectionné");
        const QString fichier = inst_.Resoudre(CheminParametres(disque));
        const QString dossier = QFileInfo(fichier).path();
        if (!QDir().mkpath(dossier))
            throw std::runtime_error(("Impossible de créer le répertoire \r\n" + dossier).toStdString());
        if (!QFileInfo::exists(fichier)) {
            TParamInstall nouveau(inst_);
            nouveau.plateforme = QStringLiteral("WINDOWS");
            if (!nouveau.Ecrire(CheminParametres(disque))) throw std::runtime_error(nouveau.erreur.toStdString());
        }
    }
    if (LireUniteEnregistree(inst_, kUniteLocale) != disque) EcrireUniteEnregistree(inst_, kUniteLocale, disque);
    return disque;
}

bool TFormMain::LoadParam() {
    paramAdmin_.reset();
    cat_->parametres = param_.get();
    const TypeInstall type = cat_->type;
    QString lecteur;
    try {
        if (type == TypeInstall::Monoposte) lecteur = ChoisirUniteLocale();
        else if (type == TypeInstall::Serveur || type == TypeInstall::Client || type == TypeInstall::Admin)
            lecteur = ChoisirUniteReseau();
        else {
            boites_.erreur(QStringLiteral("(Load Param) Type d'installation inconnu"));
            return false;
        }
    } catch (const std::runtime_error& e) {
        boites_.erreur(QString::fromUtf8(e.what()));
        return false;
    }
    if (lecteur.isEmpty()) {
        boites_.erreur(QStringLiteral("Impossible de déterminer l'unité du fichier de paramètres"));
        return false;
    }
    if (type == TypeInstall::Client) {
        QString local;
        try {
            local = ChoisirUniteLocale();
        } catch (const std::runtime_error&) {
        }
        if (local.isEmpty()) {
            boites_.erreur(QStringLiteral("Impossible de déterminer l'unité locale du fichier de paramètres"));
            return false;
        }
    }
    if (!param_->LireDepuisUnite(lecteur)) {
        boites_.erreur(param_->erreur);
        return false;
    }
    if (type == TypeInstall::Admin) {
        paramAdmin_ = std::make_unique<TParamInstall>(*param_);
        if (!paramAdmin_->LireDepuisUnite(lecteur)) {
            boites_.erreur(paramAdmin_->erreur);
            return false;
        }
        cat_->parametres = paramAdmin_.get();
    }
    TParamInstall& p = *cat_->parametres;
    if (EstVide(p.sourceMdp)) {
        const QString code = cat_->CodeEtablissement();
        if (EstVide(code)) {
            boites_.erreur(QStringLiteral("Aucun code établissement renseigné pour changer le mot de passe de SYSDBA"));
            return false;
        }
        p.sourceMdp = code.toUpper();
        if (!p.Ecrire()) {
            boites_.erreur(QStringLiteral("Echec de l'enregistrement du code établissement principal"));
            return false;
        }
    }
    return true;
}

bool TFormMain::DemanderUnitesGroupes() {
    TParamInstall& p = *cat_->parametres;
    bool demande = false;
    for (auto& e : cat_->entrees) {
        if (e->outil || !e->AComposants() || e->groupe.isEmpty()) continue;
        TGroupeAppli* g = p.ChercherGroupe(e->groupe);
        if (!g || !EstVide(g->unite)) continue;
        const bool choisie = DemanderUniteGroupe(inst_, p, *g, cat_->type, this, ouvrirParamGroupe);
        if (!choisie) return false;
        demande = true;
    }
    // A file that cannot be written keeps the page, without a message.
    return !demande || p.Ecrire();
}

void TFormMain::OuvrirParametres() {
    TFormParamInstall d(cat_->type, *cat_->parametres, *param_, boites_, this);
    if (ouvrirParametres) {
        ouvrirParametres(d);
    } else {
        d.exec();
    }
    RafraichirEtats();
}

void TFormMain::RemplirListe() {
    remplissage_ = true;
    liste->clear();
    const QColor info = palette().color(QPalette::ToolTipBase);
    const QColor jaune(0xFF, 0xFF, 0xB3);
    QString groupePrecedent;
    QColor couleur = info;
    bool premier = true;
    for (auto& e : cat_->entrees) {
        if ((e->outil && !ModeExpert()) || e->nom == QStringLiteral("GDB_SVG") || !e->AComposants()) continue;
        auto* item = new QListWidgetItem(e->NomAffiche(), liste);
        item->setData(Qt::UserRole, e->nom);
        item->setData(kRoleGroupe, e->groupe);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        if (premier) couleur = info;
        else if (e->groupe != groupePrecedent) couleur = couleur == info ? jaune : info;
        premier = false;
        groupePrecedent = e->groupe;
        item->setBackground(couleur);
    }
    btnSuivant->setEnabled(false);
    for (auto& e : cat_->entrees)
        if (e->AComposants() && (e->TemoinVrai(e->obligatoire) || e->TemoinVrai(e->conseillee))) e->ChoisirEtat(1);
    btnSuivant->setEnabled(true);
    remplissage_ = false;
    // In expert mode no item is current once the list is filled again.
    if (liste->count() > 0 && !ModeExpert()) liste->setCurrentRow(0);
    RafraichirEtats();
    majDetail();
}

void TFormMain::RafraichirEtats() {
    remplissage_ = true;
    cat_->AbandonnerSelectionsImpossibles();
    for (int i = 0; i < liste->count(); ++i) {
        QListWidgetItem* item = liste->item(i);
        TAppliTarsk* e = cat_->ChercherEntree(item->data(Qt::UserRole).toString());
        if (!e) continue;
        const int etat = e->Etat();
        item->setCheckState(etat == 0 ? Qt::Unchecked : etat == 1 ? Qt::Checked : Qt::PartiallyChecked);
        // A tool a selected component needs stays ticked and cannot be unticked.
        const bool active = e->Installable() && !(etat == 1 && e->OutilVerrouille());
        item->setFlags(active ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
    afficherTaille();
    remplissage_ = false;
}

void TFormMain::afficherTaille() { taille->setText(TailleEnClair(cat_->TailleSelection())); }

void TFormMain::itemChange(QListWidgetItem* item) {
    if (remplissage_) return;
    TAppliTarsk* e = cat_->ChercherEntree(item->data(Qt::UserRole).toString());
    if (!e) return;
    e->ChoisirEtat(item->checkState() == Qt::Unchecked ? 0 : 1);
    description->setPlainText(e->TexteDescription());
    RafraichirEtats();
    AfficherNbComposants();
}

bool TFormMain::ModeExpert() const { return caseExpert->isChecked(); }

void TFormMain::AfficherInformation(const QString& texte) {
    if (ModeExpert()) boites_.information(texte);
}

void TFormMain::majDetail() {
    QListWidgetItem* item = liste->currentItem();
    TAppliTarsk* e = item ? cat_->ChercherEntree(item->data(Qt::UserRole).toString()) : nullptr;
    const catalogue::TInstallDetail* d = e ? e->DetailCourant() : nullptr;
    btnDetail->setVisible(e && ModeExpert() && d && d->composants.size() >= 2);
    btnDetail->setEnabled(e && e->Installable());
    AfficherNbComposants();
}

void TFormMain::AfficherNbComposants() {
    QListWidgetItem* item = liste->currentItem();
    TAppliTarsk* e = item ? cat_->ChercherEntree(item->data(Qt::UserRole).toString()) : nullptr;
    const catalogue::TInstallDetail* d = e ? e->DetailCourant() : nullptr;
    if (!btnDetail->isVisible() || !d) {
        lblNbComposants->clear();
    } else {
        const qint64 t = qint64(d->composants.size());
        qint64 n = 0;
        for (const TComposant* c : d->composants) n += c->selectionne ? 1 : 0;
        lblNbComposants->setText(QString::number(n) + QLatin1Char(' ') +
                                 QStringLiteral("composant@ sélectionné@ sur ").replace(QLatin1Char('@'), n >= 2 ? QStringLiteral("s") : QString()) +
                                 QString::number(t));
    }
    afficherTaille();
}

void TFormMain::OuvrirDetail() {
    QListWidgetItem* item = liste->currentItem();
    TAppliTarsk* e = item ? cat_->ChercherEntree(item->data(Qt::UserRole).toString()) : nullptr;
    if (!e) return;
    {
        TFormDetail d(this, *e);
        if (panneauEtab->isVisible()) d.MontrerEtablissement(lblEtab->text());
        if (ouvrirDetail) ouvrirDetail(d);
        else d.exec();
    }
    const int etat = e->Etat();
    remplissage_ = true;
    item->setCheckState(etat == 0 ? Qt::Unchecked : etat == 1 ? Qt::Checked : Qt::PartiallyChecked);
    remplissage_ = false;
    RafraichirEtats();
    AfficherNbComposants();
}

void TFormMain::RemplirResume() {
    resume->clear();
    QTextCursor c(resume->document());
    bool premier = true;
    auto paragraphe = [&](const QString& texte, bool gras, int retrait) {
        QTextBlockFormat b;
        b.setLeftMargin(retrait);
        QTextCharFormat f;
        f.setFontWeight(gras ? QFont::Bold : QFont::Normal);
        if (premier) {
            c.setBlockFormat(b);
            c.setCharFormat(f);
            premier = false;
        } else {
            c.insertBlock(b, f);
        }
        c.insertText(texte, f);
    };
    paragraphe(QStringLiteral("Type d'installation :"), true, 0);
    paragraphe(lblType->text(), false, 10);
    paragraphe(QStringLiteral(" "), false, 0);
    if (!cat_->Code().isEmpty()) {
        paragraphe(QStringLiteral("Etablissement concerné par cette session d'installation :"), true, 0);
        paragraphe(cat_->Code(), false, 10);
        paragraphe(QStringLiteral(" "), false, 0);
    }
    paragraphe(QStringLiteral("Applications à installer :"), true, 0);
    for (auto& e : cat_->entrees) {
        if (e->Etat() == 0) continue;
        paragraphe(QStringLiteral("• ") + e->NomAffiche(), true, 10);
        if (!e->outil) {
            if (!e->groupe.isEmpty()) paragraphe(QStringLiteral("Unité : ") + e->Unite() + QStringLiteral("\\"), false, 20);
            paragraphe(QStringLiteral("Détail : ") + e->NomsComposantsSelectionnes(), false, 20);
        }
        paragraphe(QStringLiteral(" "), false, 0);
    }
    paragraphe(QStringLiteral(" "), false, 0);
    resume->moveCursor(QTextCursor::Start);
}

}  // namespace qor::quentar::ui
