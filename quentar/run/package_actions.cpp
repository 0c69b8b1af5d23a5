#include "quentar/run/package_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <set>

#include "platform/file/whole_file.h"

namespace qor::quentar::run {

using catalogue::TComposant;
using catalogue::TypeInstall;

void AjouterAListe(const QString& fichier, const QString& valeur) {
    std::set<QString> valeurs;
    QFile f(fichier);
    if (f.open(QIODevice::ReadOnly))
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            if (!l.trimmed().isEmpty()) valeurs.insert(l.trimmed());
    f.close();
    valeurs.insert(valeur);
    QString texte;
    for (const QString& v : valeurs) texte += v + QStringLiteral("\r\n");
    try {
        file::WriteWholeFile(fichier, {texte.toUtf8()});
    } catch (const file::FileWriteError& e) {
        throw Echec(e.text());
    }
}

namespace {

std::unique_ptr<interbase::TIbManager> Manager(TComposant& c, const HooksInterBase& hooks) {
    catalogue::TListAppliTarsk& cat = *c.appli->catalogue;
    if (!cat.parametres) throw Echec(QStringLiteral("Impossible d'acceder au fichier de paramètres"));
    auto m = ManagerInterBase(*cat.installation, *cat.parametres, cat.type);
    if (hooks.preparer) hooks.preparer(*m);
    return m;
}

void CreerUtilisateur(TSessionInstallation& s, const HooksInterBase& hooks, const QString& commande, TComposant& c) {
    s.Journaliser(QStringLiteral("Création d'un utilisateur Interbase"));
    const QStringList mots = commande.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (mots.isEmpty() || mots[0].toUpper() != QStringLiteral("CREERUTIL")) throw Echec(QStringLiteral("Action inconnue"));
    if (mots.size() < 2) throw Echec(QStringLiteral("Code utilisateur non renseigné"));
    if (mots.size() < 3) throw Echec(QStringLiteral("Mot de passe non renseigné"));
    bool unst = false;
    for (int i = 3; i < mots.size(); ++i) unst = unst || mots[i].toUpper() == QStringLiteral("/UNST");
    if (!c.appli->catalogue->parametres) throw Echec(QStringLiteral("Impossible de déterminer le mot de passe de l'utilisateur SYSDBA"));
    auto m = Manager(c, hooks);
    if (!m->AjouterUtilisateur(mots[1], mots[2])) throw Echec(QStringLiteral("le processus a échoué"));
    if (unst) AjouterAListe(s.DossierTemporaire() + QStringLiteral("/ListUtil.dat"), mots[1]);
}

void RestaurerBase(TSessionInstallation& s, const HooksInterBase& hooks, const QString& commande, TComposant& c) {
    s.Journaliser(QStringLiteral("Restauration d'une base de donnée (") + commande + QStringLiteral(")"));
    const QStringList mots = commande.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (mots.isEmpty() || mots[0].toUpper() != QStringLiteral("RESTAUREDB")) throw Echec(QStringLiteral("Action inconnue"));
    auto m = Manager(c, hooks);
    const QString mdpSysdba = m->motDePasse;
    QString utilisateur, motDePasse, taille, nom;
    bool remplacer = false, uneTable = false, zavora = false, unst = false;
    QStringList fichiers;
    for (int i = 1; i < mots.size(); ++i) {
        const QString w = mots[i].toUpper();
        auto suivant = [&] { return i + 1 < mots.size() ? mots[++i] : QString(); };
        if (w == QStringLiteral("-U")) utilisateur = suivant();
        else if (w == QStringLiteral("-PA")) motDePasse = suivant();
        else if (w == QStringLiteral("-P")) taille = suivant();
        else if (w == QStringLiteral("-R")) remplacer = true;
        else if (w == QStringLiteral("-O")) uneTable = true;
        else if (w == QStringLiteral("/USEZAVORA")) zavora = true;
        else if (w == QStringLiteral("/UNST")) unst = true;
        else if (!w.startsWith(QLatin1Char('-'))) fichiers << mots[i];  // this file system keeps case
    }
    const QString sauvegarde = fichiers.value(0), base = fichiers.value(1);
    nom = fichiers.value(2);
    const Installation& inst = *c.appli->catalogue->installation;
    if (sauvegarde.isEmpty()) throw Echec(QStringLiteral("Fichier GBK à restaurer non renseigné"));
    if (inst.Resoudre(sauvegarde).isEmpty() || !QFileInfo(inst.Resoudre(sauvegarde)).isFile())
        throw Echec(QStringLiteral("Fichier GBK à restaurer introuvable\r\n(") + sauvegarde + QStringLiteral(")"));
    if (base.isEmpty()) throw Echec(QStringLiteral("Fichier GDB à restaurer non renseigné"));
    if (utilisateur.isEmpty()) utilisateur = QStringLiteral("SYSDBA");
    if (motDePasse.isEmpty()) motDePasse = mdpSysdba;
    if (nom.isEmpty()) nom = base;
    const QString localBase = inst.Resoudre(base);
    if (localBase.isEmpty()) throw Echec(QStringLiteral("Echec création du répertoire du fichier \"") + base + QStringLiteral("\""));

    if (!remplacer && QFileInfo::exists(localBase)) {
        s.Journaliser(QStringLiteral("Base de données déjà existante"));
    } else {
        for (const QString& f : {sauvegarde, base})
            if (!QDir().mkpath(QFileInfo(inst.Resoudre(f)).path()))
                throw Echec(QStringLiteral("Echec création du répertoire du fichier \"") + f + QStringLiteral("\""));
        if (QFileInfo::exists(localBase) && !QFile::remove(localBase))
            throw Echec(QStringLiteral("impossible de supprimer le précédent fichier"));
        // The restore writes a name of its own in the base's folder, which takes the base's name only
        // once the restore went through.
        const QString dossierUnite = base.left(base.lastIndexOf(QLatin1Char('\\')));
        const QString temporaire = QStringLiteral("GDB%1.TMP").arg(QRandomGenerator::system()->generate() % 100000000, 8, 10, QLatin1Char('0'));
        const QString localTemp = QFileInfo(localBase).path() + QLatin1Char('/') + temporaire;
        if (QFileInfo::exists(localTemp) && !QFile::remove(localTemp)) throw Echec(QStringLiteral("impossible de supprimer le fichier temporaire"));
        const QString unite = c.appli->Unite();
        const TGroupeAppli* g = c.appli->groupe.isEmpty() ? nullptr : c.appli->catalogue->parametres->ChercherGroupe(c.appli->groupe);
        if (unite.isEmpty())
            throw Echec(QStringLiteral("Pas de lecteur réseau associé au groupe ") + (g ? g->NomAffiche() : c.appli->groupe));
        TLecteurReseau* u = c.appli->catalogue->parametres->ChercherUnite(unite);
        const QString cheminLocalUnite = u ? c.appli->catalogue->parametres->CheminLocal(*u) : QString();
        m->utilisateur = utilisateur;
        m->motDePasse = motDePasse;
        m->fichierSauvegarde = sauvegarde;
        m->fichierBase = dossierUnite + QLatin1Char('\\') + temporaire;
        m->taillePage = taille;
        m->uneTableALaFois = uneTable;
        if (!m->Restaurer(cheminLocalUnite)) {
            QFile::remove(localTemp);
            throw Echec(m->Erreur());
        }
        if (!QFile::rename(localTemp, localBase)) throw Echec(QStringLiteral("impossible de remplacer le fichier GDB"));
        if (unst) AjouterAListe(s.DossierTemporaire() + QStringLiteral("/ListGDB.dat"), nom);
        const QDir d(QFileInfo(localBase).path());
        for (const QString& f : d.entryList({QStringLiteral("GDB*.TMP")}, QDir::Files)) QFile::remove(d.filePath(f));
    }
    // Registered in both cases, so that the backup tool saves it.
    s.Journaliser(QStringLiteral("Enregistrement de la base de données pour KLV_Svg"));
    const bool sysdba = utilisateur.toUpper() == QStringLiteral("SYSDBA");
    try {
        if (!hooks.enregistrerBase) throw Echec(QStringLiteral("Pas d'outil de sauvegarde"));
        hooks.enregistrerBase(*c.appli->catalogue->parametres, *c.appli, c.appli->catalogue->Code(), zavora,
                              sysdba ? QString() : motDePasse, sysdba ? QString() : utilisateur, nom);
    } catch (const std::exception& e) {
        s.Journaliser(QString::fromUtf8(e.what()));
        if (hooks.avertissement)
            hooks.avertissement(QStringLiteral("La base de données \"") + base +
                                QStringLiteral("\"\r\nn'a pas pu être enregistrée pour l'outil de sauvegarde\r\n\r\nCeci est "
                                               "un message d'alerte, l'installation va se poursuivre"));
    }
}

}  // namespace

std::unique_ptr<interbase::TIbManager> ManagerInterBase(const Installation& installation, const TParamInstall& p,
                                                        TypeInstall type) {
    QString hote;
    if (type != TypeInstall::Monoposte) {
        hote = p.serveur.trimmed();
        if (hote.isEmpty())
            throw Echec(QStringLiteral("Le nom de la machine sur laquelle est installé le serveur Interbase n'est pas renseigné"));
    }
    auto m = std::make_unique<interbase::TIbManager>(installation, hote, p.plateforme, p.CheminInterBase());
    QString raison;
    m->motDePasse = interbase::MotDePasseSysdba(installation, p, &raison);
    if (!raison.isEmpty() || (!hote.isEmpty() && m->motDePasse.isEmpty()))
        throw Echec(QStringLiteral("Impossible de déterminer le mot de passe de l'utilisateur SYSDBA"));
    // gsec works on the security base it is given, else on this workstation's server: a server on
    // another machine is reached through its own security base, named as that server places it.
    QString securite;
    if (!hote.isEmpty())
        m->baseSecurite = interbase::CheminBaseSecurite(hote, p.plateforme, interbase::DossierOutils(installation), p.CheminInterBase());
    else if (installation.LireRegistre(QStringLiteral("HKLM"), QStringLiteral("Software\\InterBase Corp\\InterBase\\CurrentVersion"),
                                       QStringLiteral("SecurityDatabase"), securite))
        m->baseSecurite = securite.trimmed();
    return m;
}

ActionsInterBase ActionsPaquets(TSessionInstallation& session, HooksInterBase hooks) {
    ActionsInterBase a;
    a.restaurerBase = [&session, hooks](const QString& commande, TComposant& c) { RestaurerBase(session, hooks, commande, c); };
    a.creerUtilisateur = [&session, hooks](const QString& commande, TComposant& c) { CreerUtilisateur(session, hooks, commande, c); };
    return a;
}

}  // namespace qor::quentar::run
