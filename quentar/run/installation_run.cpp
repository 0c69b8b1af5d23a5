#include "quentar/run/installation_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/db/db_error.h"
#include "platform/file/whole_file.h"

namespace qor::quentar::run {

using catalogue::TAppliTarsk;
using catalogue::TComposant;
using catalogue::TypeInstall;

namespace {

const QString kHKLM = QStringLiteral("HKLM");

QString NomType(TypeInstall t) {
    switch (t) {
        case TypeInstall::Serveur: return QStringLiteral("Serveur");
        case TypeInstall::Client: return QStringLiteral("Client");
        case TypeInstall::Monoposte: return QStringLiteral("Monoposte");
        case TypeInstall::Admin: return QStringLiteral("Admin");
        default: return {};
    }
}

// The folder part of a unit path ("F:\a\b\f.ini" → "F:\a\b").
QString DossierUnite(const QString& chemin) {
    const qsizetype i = chemin.lastIndexOf(QLatin1Char('\\'));
    return i < 0 ? QString() : chemin.left(i);
}




bool EstCetteMachine(const QString& hote) {
    const QString h = hote.trimmed().toLower();
    return h.isEmpty() || h == QStringLiteral("localhost") || h == QStringLiteral("127.0.0.1") || h == QStringLiteral("::1") ||
           h == QSysInfo::machineHostName().toLower();
}

}  // namespace

QString CheminSecretMaintenance(const Installation& installation, const TParamInstall& param) {
    const QString dossier = DossierUnite(param.chemin);
    const QString local = dossier.isEmpty() ? QString() : installation.Resoudre(dossier);
    return local.isEmpty() ? QString() : local + QStringLiteral("/maintenance.secret");
}

std::unique_ptr<TComptesServeur> ComptesInstallation(const Installation& installation, const TParamInstall& param,
                                                     TypeInstall type, const QString& compte) {
    if (type != TypeInstall::Serveur && type != TypeInstall::Monoposte) return nullptr;
    auto valeur = [&](const char* nom, const QString& defaut) {
        QString v;
        return installation.LireRegistre(kHKLM, QLatin1String(kCleInstallation), QLatin1String(nom), v) && !EstVide(v)
                   ? v.trimmed()
                   : defaut;
    };
    ServeurMySQL s;
    bool ok = false;
    const unsigned port = valeur("PortMySQL", QStringLiteral("3306")).toUInt(&ok);
    s.port = ok && port > 0 ? port : 3306;
    if (type == TypeInstall::Monoposte || EstCetteMachine(param.serveur)) {
        s.hote = QStringLiteral("127.0.0.1");
        s.socket = valeur("SocketMySQL", QStringLiteral("/run/mysqld/mysqld.sock"));
    } else {
        s.hote = param.serveur.trimmed();
        s.hotesPostes = valeur("HotesPostes", QString());
    }
    return std::make_unique<TComptesServeur>(s, CheminSecretMaintenance(installation, param), compte);
}

TSessionInstallation::TSessionInstallation(catalogue::TListAppliTarsk& catalogue, QString dossierProgrammes,
                                           QString installateur)
    : cat_(catalogue), programmes_(std::move(dossierProgrammes)), installateur_(std::move(installateur)) {}

void TSessionInstallation::journaliser(const QString& ligne) {
    cat_.Journaliser(ligne);
    if (suivi) suivi(cat_.journal.last());  // as the log keeps it: masked
}

bool TSessionInstallation::Installer() {
    cat_.journal.clear();
    arret_ = false;
    fichiersJournal_.clear();
    const QString code = cat_.Code();
    journaliser(code.isEmpty() ? QStringLiteral("Début de la session d'installation")
                               : QStringLiteral("Début de la session d'installation pour l'établissement ") + code);
    bool reussi = true;
    try {
        if (comptes && (cat_.type == TypeInstall::Serveur || cat_.type == TypeInstall::Monoposte)) {
            try {
                if (!comptes->TesterCompteMaintenance()) comptes->PreparerComptes();
            } catch (const ErreurComptes& e) {
                throw Echec(e.texte());
            } catch (const db::DbError& e) {
                throw Echec(e.text());
            }
        }
        enregistrerDesinstallation();
        enregistrerType();
        for (auto& e : cat_.entrees) {
            if (e->outil) {
                if (!InstallerAppli(*e)) throw Echec(QStringLiteral("La session d'installation n'a pas abouti"));
                e->ChoisirEtat(0);
            }
            if (arret_) throw Echec(QStringLiteral("Installation stoppée par l'utilisateur"));
        }
        for (auto& e : cat_.entrees) {
            if (!InstallerAppli(*e)) throw Echec(QStringLiteral("La session d'installation n'a pas abouti"));
            if (arret_) throw Echec(QStringLiteral("Installation stoppée par l'utilisateur"));
        }
    } catch (const Echec& e) {
        journaliser(e.texte());
        reussi = false;
    }
    enregistrerJournal(!reussi);
    return reussi;
}

// The uninstaller is the installer itself, copied into the workstation's program folder below the
// root as "KLV_Unst": the uninstall entry names that copy, a program of the installation, never the
// folder the installer was started from (a build tree, a catalogue's medium). A copy there at the
// same version or a newer one stays. The folder is resolved through its links before anything is
// written: one leading out of the root, or a link in place of the copy, leaves everything as it was.
// Any failure leaves the entry as it was, silently: it never stops an installation.
void TSessionInstallation::enregistrerDesinstallation() {
    journaliser(QStringLiteral("Installation du programme KLV_Unst"));
    const QString source = installateur_.isEmpty() ? QString() : QFileInfo(installateur_).canonicalFilePath();
    if (source.isEmpty() || !QFileInfo(source).isFile()) return;
    const QString racine = inst().CheminSysteme(QStringLiteral("/"));
    const QString voulu = inst().CheminSysteme(QStringLiteral("/usr/bin"));
    if (!ResteSous(voulu, racine) || !QDir().mkpath(voulu)) return;
    const QString dossier = QFileInfo(voulu).canonicalFilePath();
    if (dossier.isEmpty() || !ResteSous(dossier, racine)) return;
    const QString cible = dossier + QStringLiteral("/KLV_Unst");
    const QFileInfo infoCible(cible);
    if (infoCible.isSymLink() || (infoCible.exists() && !infoCible.isFile())) return;
    if (cible != source) {
        const QString versionCible = catalogue::VersionFichier(cible);
        const bool garder = infoCible.exists() && versionCible != QStringLiteral("?.?.?") &&
                            ComparerVersions(versionCible, catalogue::VersionFichier(source)) >= 0;
        if (!garder) {
            try {
                file::CopyWholeFile(source, cible);
                const QString version = source + QStringLiteral(".version");
                if (QFileInfo(version).isFile()) file::CopyWholeFile(version, cible + QStringLiteral(".version"));
                else QFile::remove(cible + QStringLiteral(".version"));
            } catch (const file::FileWriteError&) {
                return;
            }
            if (::chmod(QFile::encodeName(cible).constData(), 0755) != 0) return;
        }
    }
    const QString cle = QLatin1String(kCleDesinstallation);
    if (!inst().EcrireRegistre(kHKLM, cle, QStringLiteral("DisplayName"), QStringLiteral("Kelvane"))) return;
    inst().EcrireRegistre(kHKLM, cle, QStringLiteral("UninstallString"), cible);
}

void TSessionInstallation::enregistrerType() {
    journaliser(QStringLiteral("Enregistrement du type d'installation dans la base de registre"));
    const QString nom = NomType(cat_.type);
    if (!nom.isEmpty()) inst().EcrireRegistre(kHKLM, QLatin1String(kCleInstallation), nom, QStringLiteral("O"));
}

void TSessionInstallation::ecrireVariables(TAppliTarsk& a) {
    TParamInstall& p = *cat_.parametres;
    auto ecrire = [&](const QString& nom, const QString& valeur) {
        if (!inst().EcrireRegistre(kHKLM, QLatin1String(kCleTemporaire), nom, valeur))
            throw Echec(QStringLiteral("Echec ouverture de la clé dans la base de registre"));
    };
    const TGroupeAppli* groupe = a.groupe.isEmpty() ? nullptr : p.ChercherGroupe(a.groupe);
    TLecteurReseau* unite = groupe && !groupe->unite.isEmpty() ? p.ChercherUnite(groupe->unite) : nullptr;
    if (groupe) {
        const QString unc = inst().CheminUNC(groupe->unite);
        ecrire(QStringLiteral("Plateforme"), p.plateforme);
        ecrire(QStringLiteral("Unite"), groupe->unite);
        ecrire(QStringLiteral("CheminUNC"), unc);
        ecrire(QStringLiteral("Serveur"),
               p.plateforme.toUpper() != QStringLiteral("WINDOWS") ? ServeurUNC(unc) : QStringLiteral("localhost"));
    }
    for (const catalogue::TAppliRegVar& v : a.variablesRegistre) {
        QString valeur = v.valeur;
        if (valeur.startsWith(QStringLiteral("{UNITE}"), Qt::CaseInsensitive)) valeur = valeur.mid(7);
        valeur.replace(QStringLiteral("{Unite}"), a.Unite());
        valeur.replace(QStringLiteral("{Code}"), cat_.Code());
        if (unite) valeur = p.CheminServeur(*unite, valeur);
        ecrire(v.nom, valeur);
    }
}

bool TSessionInstallation::InstallerAppli(TAppliTarsk& a) {
    catalogue::TInstallDetail* d = a.DetailCourant();
    if (!d) return true;
    bool choisi = false;
    for (const TComposant* c : d->composants) choisi = choisi || c->selectionne;
    if (!choisi) return true;

    bool cleEcrite = false;
    auto nettoyer = [&] {
        if (cleEcrite) {
            inst().SupprimerCleRegistre(kHKLM, QLatin1String(kCleTemporaire));
            cleEcrite = false;
        }
        if (!temporaire_.isEmpty()) {
            journaliser(QStringLiteral("Suppression du répertoire temporaire ") + temporaire_);
            SupprimerDossier(temporaire_);
            temporaire_.clear();
        }
    };
    try {
        journaliser(QStringLiteral("Début de l'installation de \"") + a.NomAffiche() + QStringLiteral("\""));
        journaliser(QStringLiteral("Création du répertoire de stockage des fichiers UnInstall"));
        QString stockage;
        if (!cat_.parametres->DossierDesinstallation(int(cat_.type), stockage))
            throw Echec(QStringLiteral("Impossible de déterminer le répertoire de stockage"));
        const QString stockageLocal = inst().Resoudre(stockage);
        if (stockageLocal.isEmpty() || !QDir().mkpath(stockageLocal))
            throw Echec(QStringLiteral("Echec création du répertoire de stockage :\r\n") + stockage);

        // A folder of this run only: what the programs leave there is this entry's, nobody else's.
        journaliser(QStringLiteral("Création du répertoire temporaire Temp\\KLV_Inst\\"));
        temporaire_ = CreerDossierTemporaire(QDir::tempPath(), QStringLiteral("Klv_Inst."));
        if (temporaire_.isEmpty())
            throw Echec(QStringLiteral("Echec création du répertoire temporaire :\r\n") + QDir::tempPath() +
                        QStringLiteral("/Klv_Inst"));

        const QString nomZip = !d->zipUnst.trimmed().isEmpty() ? d->zipUnst.trimmed()
                               : !a.zipUnst.trimmed().isEmpty() ? a.zipUnst.trimmed()
                                                                 : a.nom;
        TConteneurZip zip(QDir::tempPath());
        if (!zip.Ouvrir(stockageLocal + QLatin1Char('/') + nomZip + QStringLiteral(".zip")))
            throw Echec(QStringLiteral("Impossible d'ouvrir le fichier d'archives"));
        journaliser(QStringLiteral("Extraction des précédents fichiers de désinstallation"));
        zip.ExtraireTout(temporaire_, nomZip);  // an earlier package's files that cannot be read are lost, not fatal

        journaliser(QStringLiteral("Ecriture des variables temporaires dans la base de registre"));
        cleEcrite = true;
        ecrireVariables(a);

        QStringList signatures;  // of the components not installed before this run
        for (TComposant* c : d->composants) {
            if (!c->Installe()) {
                const QString s = cat_.CheminLocal(c->SignatureDeveloppee());
                if (!s.isEmpty()) signatures << s;
            }
            if (!InstallerComposant(*c)) {
                for (auto it = signatures.crbegin(); it != signatures.crend(); ++it) QFile::remove(*it);
                throw Echec(QStringLiteral("L'installation de l'application ") + a.NomAffiche() +
                            QStringLiteral(" n'a pas abouti"));
            }
            if (arret_) break;
        }

        journaliser(QStringLiteral("Suppression des variables temporaires dans la base de registre"));
        inst().SupprimerCleRegistre(kHKLM, QLatin1String(kCleTemporaire));
        cleEcrite = false;

        journaliser(QStringLiteral("Test de la présence de fichiers de désinstallation"));
        stockerDesinstallation(a, zip, nomZip);
    } catch (const Echec& e) {
        journaliser(QStringLiteral("Echec : ") + e.texte());
        nettoyer();
        return false;
    } catch (const std::exception& e) {
        // Whatever else failed (a store, a path the parameter set cannot name) fails the entry, told.
        journaliser(QStringLiteral("Echec : ") + QString::fromUtf8(e.what()));
        nettoyer();
        return false;
    }
    nettoyer();
    return true;
}

void TSessionInstallation::stockerDesinstallation(TAppliTarsk& a, TConteneurZip& zip, const QString& nomZip) {
    const QDir temp(temporaire_);
    const QStringList fichiers = temp.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    if (fichiers.isEmpty()) return;  // the zip stays as it was
    journaliser(QStringLiteral("Stockage des fichiers de désinstallation"));
    QStringList chemins;
    for (const QString& f : fichiers) chemins << temp.filePath(f);
    zip.DefinirDossier(nomZip);
    if (!zip.AjouterListe(chemins)) throw Echec(zip.Erreur());
    zip.DefinirDossier(QString());
    auto creer = [&](const QString& nom, const QByteArray& contenu) {
        const QString chemin = temp.filePath(nom);
        try {
            file::WriteWholeFile(chemin, {contenu});
        } catch (const file::FileWriteError&) {
            throw Echec(QStringLiteral("Le fichier \"") + chemin + QStringLiteral("\" n'a pas pu être créé"));
        }
        if (!zip.Ajouter(chemin)) throw Echec(zip.Erreur());
    };
    if (!cat_.parametres->chemin.isEmpty()) {
        journaliser(QStringLiteral("Mémorisation du chemin du fichier de paramètres"));
        creer(QStringLiteral("Param.txt"), cat_.parametres->chemin.toUtf8());
    }
    if (QFileInfo(a.cheminDescription).isFile() && nomZip == a.nom) {
        journaliser(QStringLiteral("Stockage du fichier d'information de l'application"));
        QFile f(a.cheminDescription);
        if (!f.open(QIODevice::ReadOnly))
            throw Echec(QStringLiteral("Le fichier \"") + temp.filePath(a.nom + QStringLiteral(".inf")) +
                        QStringLiteral("\" n'a pas pu être créé"));
        creer(a.nom + QStringLiteral(".inf"), f.readAll());
    }
    if (a.suppressionLibre && cat_.type == TypeInstall::Monoposte) creer(QStringLiteral("ModeLocal"), QByteArray());
    if (!zip.Enregistrer()) throw Echec(zip.Erreur());
}

bool TSessionInstallation::InstallerComposant(TComposant& c) {
    if (!c.selectionne) return true;
    journaliser(QStringLiteral("Début de l'installation du composant \"") + c.NomAffiche() + QStringLiteral("\""));
    QString liste = c.ActionDeveloppee();
    while (!arret_) {
        const QString commande = Extraire(liste, QLatin1Char(','));
        if (commande.isEmpty() && liste.isEmpty()) break;
        if (commande.isEmpty()) continue;
        try {
            const QString tete = commande.toUpper();
            if (tete.startsWith(QStringLiteral("RESTAUREDB"))) {
                try {
                    if (!interbase.restaurerBase) throw Echec(QStringLiteral("Les outils InterBase ne sont pas installés sur ce poste"));
                    interbase.restaurerBase(commande, c);
                } catch (const Echec& e) {
                    journaliser(QStringLiteral("Echec de la restauration de la base de données : ") + e.texte());
                    throw Echec(QStringLiteral("Echec restauration de la base de données"));
                }
            } else if (tete.startsWith(QStringLiteral("CREERUTIL"))) {
                try {
                    if (!interbase.creerUtilisateur) throw Echec(QStringLiteral("Les outils InterBase ne sont pas installés sur ce poste"));
                    interbase.creerUtilisateur(commande, c);
                } catch (const Echec& e) {
                    journaliser(QStringLiteral("Echec de la création d'un utilisateur Interbase : ") + e.texte());
                    throw Echec(QStringLiteral("Echec création de l'utilisateur"));
                }
            } else if (tete.startsWith(QStringLiteral("SAUVEGARDEDB"))) {
                // recognised, nothing is run
            } else {
                try {
                    commandeExterne(c, commande);
                } catch (const Echec& e) {
                    journaliser(QStringLiteral("Echec du traitement : (CmdLine=") + commande + QStringLiteral(") \r\n") + e.texte());
                    throw Echec(QStringLiteral("Echec lancement de la commande ") + commande);
                }
            }
        } catch (const Echec& e) {
            journaliser(QStringLiteral("Echec : (CmdLine=") + commande + QStringLiteral(") ") + e.texte());
            return false;
        }
        if (liste.isEmpty()) break;
    }
    return true;
}

void TSessionInstallation::commandeExterne(TComposant& c, const QString& commande) {
    // Words split at spaces: the program, then its arguments, handed over as they are, no shell.
    QStringList mots = commande.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString programme = mots.takeFirst();
    // A program of the catalogue, or one a package left in this entry's temporary folder.
    QString raison;
    const QString local = ProgrammePermis(inst(), programme, {programmes_, temporaire_}, &raison);
    if (local.isEmpty()) throw Echec(raison);

    const QFileInfo info(local);
    const QString journal = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".KLV");
    const QString court = info.completeBaseName();
    bool lireJournal = true;
    if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
        journaliser(QStringLiteral("AVERTISSEMENT : un fichier de log \"") + court +
                    QStringLiteral("\" existe déjà et ne peut être supprimé"));
        lireJournal = false;
    }
    journaliser(QStringLiteral("Lancement de la commande : ") + commande);
    // What a package's program needs of this run: where the units lie and the folder for its
    // uninstall files. Nothing secret goes there.
    QStringList unites;
    for (const Unite& u : inst().Unites()) unites << u.lettre + QLatin1Char('=') + u.dossier;
    const QStringList environnement = {
        QStringLiteral("QUENTAR_RACINE=") + inst().Racine(),
        QStringLiteral("QUENTAR_UNITES=") + unites.join(QLatin1Char(';')),
        QStringLiteral("KLV_INST_TEMP=") + temporaire_,
        QStringLiteral("KLV_INST_CODE=") + cat_.Code(),
        QStringLiteral("KLV_INST_SECRET_MAINT=") + CheminSecretMaintenance(inst(), *cat_.parametres),
        // The machine's store, where an installed program's settings are named.
        QStringLiteral("KLV_INST_REGISTRE=") + inst().MagasinMachine(),
    };
    const int code = ExecuterEtAttendre(local, mots, environnement, false);
    if (lireJournal && QFileInfo::exists(journal)) {
        QFile f(journal);
        if (f.open(QIODevice::ReadOnly)) {
            const QString texte = QString::fromUtf8(f.readAll());
            for (const QString& ligne : texte.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                if (!ligne.trimmed().isEmpty()) journaliser(court + QStringLiteral("> ") + ligne);
        } else {
            journaliser(QStringLiteral("Le log généré par la commande n'a pas pu être récupéré"));
        }
        f.close();
        QFile::remove(journal);
    }
    if (code != 0)
        throw Echec(QStringLiteral("Code erreur ") + QString::number(code) + QStringLiteral(" lors de l'éxecution de : ") + commande);
    const QString signature = c.SignatureDeveloppee();
    if (!signature.trimmed().isEmpty() && !cat_.FichierExiste(signature))
        throw Echec(QStringLiteral("la commande n'a pas abouti : signature non trouvée (\"") + signature + QStringLiteral("\")"));
}

void TSessionInstallation::enregistrerJournal(bool echec) {
    const QString dossierUnite = DossierUnite(cat_.parametres->chemin);
    const QString dossier = dossierUnite.isEmpty() ? QString() : inst().Resoudre(dossierUnite);
    if (dossier.isEmpty() || !QDir().mkpath(dossier)) return;
    const QByteArray contenu = (cat_.journal.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // Owner-only: a log tells what was installed where, for whom, with which accounts.
    auto ecrire = [&](const QString& chemin) {
        try {
            file::WholeFile f(chemin);
            if (::fchmod(static_cast<QFileDevice&>(f.device()).handle(), 0600) != 0)
                throw file::FileWriteError(file::FileWriteError::Kind::CannotWrite, chemin, QString::fromLocal8Bit(std::strerror(errno)));
            f.write(contenu);
            f.commit();
            fichiersJournal_ << chemin;
        } catch (const file::FileWriteError&) {
            // the log is all that would tell: nothing more can be done here
        }
    };
    ecrire(dossier + QStringLiteral("/LogFile.txt"));
    if (!echec) return;
    const QString echecs = dossier + QStringLiteral("/Echecs");
    if (!QDir().mkpath(echecs)) return;
    const QString jour = aujourdhui().toString(QStringLiteral("MMdd"));
    QString nom = jour + QStringLiteral("0000.txt");
    for (int n = 1; n <= 9999; ++n) {
        const QString essai = jour + QStringLiteral("%1.txt").arg(n, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(echecs + QLatin1Char('/') + essai)) {
            nom = essai;
            break;
        }
    }
    ecrire(echecs + QLatin1Char('/') + nom);
}

}  // namespace qor::quentar::run
