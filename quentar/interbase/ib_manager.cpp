#include "quentar/interbase/ib_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include "platform/config/ini_file.h"
#include "platform/firebird/tool_run.h"
#include "platform/file/whole_file.h"

namespace qor::quentar::interbase {

// ---- output ----

void SortieOutil::Ajouter(const QString& brute) {
    QString ligne = brute;
    // A line naming the user it ran for is cut after "user": the name is nobody's business.
    const qsizetype i = ligne.indexOf(QStringLiteral(" for user "));
    if (i >= 0) ligne = ligne.left(i + 9);
    if (ligne.startsWith(QStringLiteral("->"))) derniere_ = ligne;
    if (lignes_.size() >= 51) lignes_.removeFirst();
    lignes_ << ligne;
}

void SortieOutil::AjouterTexte(const QString& texte) {
    for (const QString& l : texte.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        Ajouter(QStringLiteral("-> ") + l);
}

bool SortieOutil::Contient(const QString& texte) const {
    for (const QString& l : lignes_)
        if (l.contains(texte)) return true;
    return false;
}

int ResultatOutil(int code, const QString& outil, const SortieOutil& sortie) {
    if (code != 0) return code;
    const QString derniere = sortie.DerniereLigne();
    if (derniere.contains(QStringLiteral("shutdown unsuccessful"))) return -1;
    if (outil == QStringLiteral("gbak") && derniere.contains(QStringLiteral("gbak"))) {
        // Firebird's gbak says it is "finishing, closing" before the last flags it adjusts: the
        // restore went through when that line came, wherever it stands.
        bool fini = false;
        for (const QString& l : sortie.Lignes())
            fini = fini || (l.contains(QStringLiteral("finishing")) && l.contains(QStringLiteral("closing")));
        if (!fini) return -1;
    }
    // gsec's dialogue on its standard input ends with 0 whatever happened: its errors are in its output.
    if (outil == QStringLiteral("gsec") && (sortie.Contient(QStringLiteral("An error occurred")) ||
                                            sortie.Contient(QStringLiteral("unable to open database"))))
        return -1;
    return 0;
}

QString DossierOutils(const Installation& installation) {
    QString racine;
    if (installation.LireRegistre(QStringLiteral("HKLM"), QStringLiteral("Software\\InterBase Corp\\InterBase\\CurrentVersion"),
                                  QStringLiteral("RootDirectory"), racine) &&
        !EstVide(racine)) {
        QString r = racine.trimmed();
        while (r.endsWith(QLatin1Char('/'))) r.chop(1);
        return r + QStringLiteral("/bin");
    }
    return QFileInfo(QStringLiteral("/usr/bin/gbak")).isExecutable() ? QStringLiteral("/usr/bin") : QString();
}

QString CheminBaseSecurite(const QString& hote, const QString& plateforme, const QString& dossierOutils,
                           const QString& dossierIB) {
    if (EstVide(hote)) {
        QString d = dossierOutils;
        d.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (!d.toUpper().endsWith(QStringLiteral("\\BIN"))) return {};
        return d.left(d.size() - 4) + QStringLiteral("\\isc4.gdb");
    }
    if (plateforme == QStringLiteral("LINUX")) return (hote + QLatin1Char(':') + dossierIB + QStringLiteral("/isc4.gdb")).toLower();
    if (plateforme == QStringLiteral("WINDOWS")) {
        QString d = dossierIB;
        for (const char* fin : {"\\BIN\\", "\\BIN", "\\"})
            if (d.toUpper().endsWith(QLatin1String(fin))) {
                d.chop(qsizetype(std::strlen(fin)));
                break;
            }
        return hote + QLatin1Char(':') + d + QStringLiteral("\\isc4.gdb");
    }
    return hote + QStringLiteral(":SYS:\\Interbas\\isc4.gdb");
}

QString CheminServeurBase(const Installation& installation, const QString& hote, const QString& plateforme,
                          const QString& fichier, const QString& cheminLocalUnite) {
    // A server on this workstation works on the file itself.
    if (EstVide(hote)) return installation.Resoudre(fichier);
    const QString lecteur = fichier.left(2);
    if (plateforme == QStringLiteral("WINDOWS")) return QString(fichier).replace(lecteur, cheminLocalUnite);
    if (plateforme == QStringLiteral("LINUX"))
        return QString(fichier).replace(lecteur, hote + QLatin1Char(':') + cheminLocalUnite).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower();
    return installation.FormeServeur(fichier);
}

QString MotDePasseSysdba(const Installation& installation, const TParamInstall& param, QString* raison) {
    const qsizetype i = param.chemin.lastIndexOf(QLatin1Char('\\'));
    const QString dossier = i < 0 ? QString() : installation.Resoudre(param.chemin.left(i));
    if (dossier.isEmpty()) return {};
    const QString chemin = dossier + QStringLiteral("/sysdba.secret");
    if (!QFileInfo::exists(chemin)) return {};
    try {
        return config::IniFile::OpenSecret(chemin).ReadString(QStringLiteral("INTERBASE"), QStringLiteral("MOT_DE_PASSE"));
    } catch (const config::ConfigError& e) {
        if (raison) *raison = e.text();
        return {};
    }
}

// ---- the manager ----

TIbManager::TIbManager(const Installation& installation, QString hote, QString plateforme, QString dossierIB)
    : inst_(installation), hote_(std::move(hote)), plateforme_(plateforme.isEmpty() ? QStringLiteral("NOVELL") : std::move(plateforme)),
      dossierIB_(std::move(dossierIB)) {}

bool TIbManager::lancer(const QString& libelle, const QString& outil, const QStringList& arguments, const QByteArray& entree) {
    if (enCours_) return echec(QStringLiteral("Serveur occupé"));
    const QString dossier = DossierOutils(inst_);
    if (dossier.isEmpty()) return echec(QStringLiteral("Interbase n'est pas installé"));
    const QString programme = dossier + QLatin1Char('/') + outil;
    commande_ = MasquerMotDePasse(QStringLiteral("\"") + programme + QStringLiteral("\" ") + arguments.join(QLatin1Char(' ')));
    sortie_ = SortieOutil();
    annule_ = false;
    enCours_ = true;
    if (debut) debut(libelle);

    firebird::LancementOutil l;
    l.programme = programme;
    l.arguments = arguments;
    l.utilisateur = utilisateur;
    l.motDePasse = motDePasse;
    l.entree = entree;
    l.sortie = [&](const QString& texte) {
        const int avant = int(sortie_.Lignes().size());
        sortie_.AjouterTexte(texte);
        if (suivi)
            for (int i = std::max(0, avant - 1); i < sortie_.Lignes().size(); ++i) suivi(sortie_.Lignes()[i]);
    };
    l.annuler = [this] { return annule_.load(); };
    l.pendant = [] { QCoreApplication::processEvents(); };
    const firebird::FinOutil f = firebird::LancerOutil(l);
    if (!f.demarre) {
        enCours_ = false;
        sortie_.Ajouter(QStringLiteral("Echec du Create Process"));
        if (fin) fin(false, libelle);
        return echec(QStringLiteral("Echec du Create Process"));
    }
    const int code = f.normale ? f.code : -1;
    sortie_.Ajouter(f.normale ? QString::number(code) : QStringLiteral("Sans résultat"));
    enCours_ = false;
    int resultat = ResultatOutil(code, outil, sortie_);
    if (annule_) resultat = -1;  // a stopped tool never counts as done, whatever it answered
    if (fin) fin(resultat == 0, libelle);
    if (resultat == 0) return true;
    return echec(QStringLiteral("L'action \"") + MasquerMotDePasse(commande_) + QStringLiteral("\" n'a pas abouti"));
}

bool TIbManager::AjouterUtilisateur(const QString& nom, const QString& mdp, const QString& nomFamille,
                                    const QString& deuxiemePrenom, const QString& prenom) {
    // The password goes through gsec's dialogue: its arguments are visible to everyone.
    QString ligne = QStringLiteral("add ") + nom + (mdp.isEmpty() ? QStringLiteral(" -pw \"\"") : QStringLiteral(" -pw ") + mdp);
    if (!prenom.isEmpty()) ligne += QStringLiteral(" -fname ") + prenom;
    if (!deuxiemePrenom.isEmpty()) ligne += QStringLiteral(" -mname ") + deuxiemePrenom;
    if (!nomFamille.isEmpty()) ligne += QStringLiteral(" -lname ") + nomFamille;
    QStringList args;
    if (!baseSecurite.isEmpty()) args << QStringLiteral("-database") << baseSecurite;
    return lancer(QStringLiteral("Création d'un utilisateur Interbase"), QStringLiteral("gsec"), args,
                  (ligne + QStringLiteral("\nquit\n")).toLocal8Bit());
}

bool TIbManager::SupprimerUtilisateur(const QString& nom) {
    QStringList args;
    if (!baseSecurite.isEmpty()) args << QStringLiteral("-database") << baseSecurite;
    args << QStringLiteral("-delete") << nom;
    return lancer(QStringLiteral("Suppression d'un utilisateur Interbase"), QStringLiteral("gsec"), args);
}

bool TIbManager::FermerBase(const QString& cheminLocalUnite) {
    if (EstVide(fichierBase)) return echec(QStringLiteral("Base de données non renseignée"));
    // gfix on a base that does not exist fails, which would read as users still connected.
    if (EstVide(hote_) && !QFileInfo::exists(inst_.Resoudre(fichierBase))) return true;
    const QString serveur = CheminServeurBase(inst_, hote_, plateforme_, fichierBase, cheminLocalUnite);
    if (!lancer(QStringLiteral("Attente deconnexion des utilisateurs"), QStringLiteral("gfix"),
                {QStringLiteral("-shut"), QStringLiteral("-attach"), QStringLiteral("1"), serveur}))
        return echec(QStringLiteral("Des utilisateurs sont connectés à la base de données"));
    return true;
}

bool TIbManager::CopierBase() {
    const QString libelle = QStringLiteral("Création d'une copie de la base");
    annule_ = false;  // no tool runs during the copy: a stop asked of an earlier one is over
    if (debut) debut(libelle);
    const QString local = inst_.Resoudre(fichierBase);
    QString copie = local;
    copie.replace(QRegularExpression(QStringLiteral("\\.gdb"), QRegularExpression::CaseInsensitiveOption), QStringLiteral(".bak"));
    bool copiee = false;
    if (!local.isEmpty() && copie != local) {
        try {
            file::CopyWholeFile(local, copie);
            copiee = true;
        } catch (const file::FileWriteError&) {
        }
    }
    // The window goes with the copy; a failed copy is the restore's question, not the tools' error.
    if (fin) fin(true, libelle);
    return copiee;
}

bool TIbManager::Restaurer(const QString& cheminLocalUnite) {
    if (EstVide(fichierBase))
        return echec(QStringLiteral("Base de données à restaurer non précisée\r\n(") + fichierBase + QStringLiteral(")"));
    const QString localBase = inst_.Resoudre(fichierBase);
    if (!localBase.isEmpty() && QFileInfo::exists(localBase) && !CopierBase()) {
        if (!confirmerSansCopie ||
            !confirmerSansCopie(QStringLiteral("Le programme n'a pas pu faire une copie de la\r\nbase de données avant de lancer "
                                               "la restauration,\r\n\r\nSouhaitez-vous quand-même continuer ?")))
            return echec(QStringLiteral("Abandon de l'utilisateur"));
    }
    if (EstVide(fichierSauvegarde)) {
        fichierSauvegarde = fichierBase;
        const qsizetype point = fichierSauvegarde.lastIndexOf(QLatin1Char('.'));
        if (point > fichierSauvegarde.lastIndexOf(QLatin1Char('\\'))) fichierSauvegarde.truncate(point);
        fichierSauvegarde += QStringLiteral(".gbk");
    }
    QString sauvegarde = inst_.Resoudre(fichierSauvegarde);
    if (sauvegarde.isEmpty() || !QFileInfo(sauvegarde).isFile())
        return echec(QStringLiteral("Image de sauvegarde introuvable\r\n(") + fichierSauvegarde + QStringLiteral(")"));
    if (!FermerBase(cheminLocalUnite)) return false;
    // InterBase's "-R" replaces an existing base; Firebird's gbak says it "-rep".
    QStringList options = {QStringLiteral("-rep"), QStringLiteral("-verbose")};
    if (uneTableALaFois) options << QStringLiteral("-one_at_a_time");
    if (QStringList{QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"), QStringLiteral("8192")}.contains(taillePage))
        options << QStringLiteral("-p") << taillePage;
    // A backup on a network unit is read from a local copy.
    QString copie;
    bool reseau = false;
    for (const Unite& u : inst_.Unites())
        reseau = reseau || (u.type == kUniteReseau && fichierSauvegarde.left(2).compare(u.lettre, Qt::CaseInsensitive) == 0);
    if (reseau) {
        copie = CreerDossierTemporaire(QDir::tempPath(), QStringLiteral("GBK"));
        const QString cible = copie + QLatin1Char('/') + QFileInfo(sauvegarde).fileName();
        bool copiee = !copie.isEmpty();
        try {
            if (copiee) file::CopyWholeFile(sauvegarde, cible);
        } catch (const file::FileWriteError&) {
            copiee = false;
        }
        if (!copiee) {
            SupprimerDossier(copie);
            return echec(QStringLiteral("Echec de la copie en local du fichier GBK à restaurer"));
        }
        sauvegarde = cible;
    }
    const QString serveur = CheminServeurBase(inst_, hote_, plateforme_, fichierBase, cheminLocalUnite);
    const bool ok = lancer(QStringLiteral("Restauration d'une base de données"), QStringLiteral("gbak"),
                           options + QStringList{sauvegarde, serveur});
    SupprimerDossier(copie);
    return ok;
}

}  // namespace qor::quentar::interbase
