/*
 * Lists the uninstall archives that an installation type keeps in its folder, and removes a
 * package by running what its archive holds. Lister fills `paquets`, Trouver turns a name into an
 * index of that list, and Retirer hands the entry to retirer. There the archive is checked and
 * unpacked, the user is asked, and every database is verified before the first command runs; the
 * archive itself goes last. RetirerAncienPaquet chains these calls for a package that must leave
 * before another comes. The destructor finishes the work in the registry, so the object's end
 * matters too.
 */
#include "quentar/removal/removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <sys/stat.h>

#include "quentar/base/zip_container.h"

namespace qor::quentar::removal {

using catalogue::TypeInstall;

namespace {

const QString kHKLM = QStringLiteral("HKLM");
// Lister indexes this table with int(type_), so its order must follow the values of TypeInstall.
const char* const kNomsTypes[4] = {"Serveur", "Client", "Monoposte", "Admin"};
constexpr const char* kCleDesinstallation = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KLV_Inst";

// "a.exe, ,b.exe /s" gives "a.exe" and "b.exe /s": empty pieces are dropped, so each command holds
// at least one word, which retirer's `lancer` relies on when it takes the first. A command cannot
// itself contain a comma.
QStringList Commandes(const QString& texte) {
    QStringList r;
    for (const QString& c : texte.split(QLatin1Char(','))) {
        const QString t = c.trimmed();
        if (!t.isEmpty()) r << t;
    }
    return r;
}

// A file that cannot be opened gives the same empty list as an empty one; a package without
// ListGDB.dat or ListUtil.dat thus simply has no databases or users to remove.
QStringList Lignes(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList r;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!l.trimmed().isEmpty()) r << l.trimmed();
    return r;
}

// The archive of a package is trusted only when nobody but its owner could have put programs in it.
bool ModifiableParAutrui(const QString& chemin) {
    // A path whose mode cannot be read counts as modifiable, so doubt leads to a refusal. Mode
    // 0664 gives true, 0644 gives false.
    struct stat st {};
    if (::stat(QFile::encodeName(chemin).constData(), &st) != 0) return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The first file of `dossier` whose name matches.
QString FichierSelon(const QString& dossier, const QRegularExpression& motif) {
    // Sorting by name makes the choice the same on each run when several files match; empty when
    // none does.
    const QStringList f = QDir(dossier).entryList(QDir::Files, QDir::Name);
    for (const QString& n : f)
        if (motif.match(n).hasMatch()) return dossier + QLatin1Char('/') + n;
    return {};
}

// The same path with its last extension replaced.
QString AvecExtension(const QString& chemin, const QString& extension) {
    // A dot counts only after the last separator: "/x/QOR.GDB" gives "/x/QOR.bak", while
    // "/a.b/base" gives "/a.b/base.bak" and its folder is left as it is.
    const qsizetype barre = std::max(chemin.lastIndexOf(QLatin1Char('\\')), chemin.lastIndexOf(QLatin1Char('/')));
    const qsizetype point = chemin.lastIndexOf(QLatin1Char('.'));
    return (point > barre ? chemin.left(point) : chemin) + extension;
}

}  // namespace

TUnInstalleur::TUnInstalleur(const Installation& installation, TParamInstall* param, TypeInstall type, Boites boites,
                             QString catalogue)
    : inst_(installation), param_(param), type_(type), boites_(std::move(boites)), catalogue_(std::move(catalogue)) {}

// The uninstall entry goes only when none of the four types has its value left under the
// installation key. Lister is what deletes such a value, once a type's folder holds no more
// archives; after the last removal it has to run again before this object ends, or the entry
// stays.
TUnInstalleur::~TUnInstalleur() {
    for (const char* nom : kNomsTypes) {
        QString v;
        if (inst_.LireRegistre(kHKLM, QLatin1String(kCleInstallation), QLatin1String(nom), v)) return;
    }
    inst_.SupprimerCleRegistre(kHKLM, QLatin1String(kCleDesinstallation));
}

// An unreadable archive, or one without a usable description, is passed over in silence. False
// comes back only for an archive whose package folder is not unique, and the list is then empty.
bool TUnInstalleur::Lister() {
    paquets.clear();
    QString dossierUnite;
    if (!param_ || !param_->DossierDesinstallation(int(type_), dossierUnite)) return true;
    const QString dossier = inst_.Resoudre(dossierUnite);
    // An empty path must not reach QDir, which would take it for the current folder and list its
    // archives.
    const QStringList zips = dossier.isEmpty() ? QStringList() : QDir(dossier).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (const QString& z : zips) {
        TFichierZip p;
        p.chemin = dossier + QLatin1Char('/') + z;
        TConteneurZip zip(QDir::tempPath());
        if (!zip.Ouvrir(p.chemin)) continue;
        // The description bears the archive's own name: "ledrin.zip" must hold "ledrin.inf".
        const QString inf = zip.Extraire(QFileInfo(z).completeBaseName() + QStringLiteral(".inf"));
        if (inf.isEmpty()) continue;
        catalogue::TListAppliTarsk cat(inst_, *param_);
        cat.type = type_;
        catalogue::TAppliTarsk a(cat);
        QString erreur;
        if (!a.LireDescription(inf, erreur)) continue;
        p.nom = a.nom;
        const catalogue::TInstallDetail* d = a.DetailCourant();
        // The label shown to the user comes from the current type's detail, else from the package,
        // else from its display name. `nom` stays the key for Trouver and for the folder searched
        // below.
        p.libelle = d && !d->zipUnst.trimmed().isEmpty() ? d->zipUnst.trimmed()
                    : !a.zipUnst.trimmed().isEmpty()      ? a.zipUnst.trimmed()
                                                          : a.NomAffiche();
        if (d) {
            p.avant = Commandes(d->avantUnst);
            p.apres = Commandes(d->apresUnst);
        }
        QStringList dossiers;
        // Only files directly in the package's folder count: "Ledrin/a.exe" gives "Ledrin",
        // "Ledrin/sub/b.dat" gives "Ledrin/sub", which is not the name. The name is compared
        // without case but the spellings are kept apart, so "Ledrin" and "LEDRIN" in one archive
        // make two folders and are refused: the extraction needs a single exact spelling.
        for (const QString& n : zip.Noms()) {
            const qsizetype i = n.lastIndexOf(QLatin1Char('/'));
            if (i <= 0) continue;
            const QString f = n.left(i);
            if (f.compare(p.nom, Qt::CaseInsensitive) == 0 && !dossiers.contains(f)) dossiers << f;
        }
        if (dossiers.size() != 1) {
            boites_.erreur(QStringLiteral("Aucun fichier de désinstallation n'a été trouvé"));
            paquets.clear();
            return false;
        }
        p.dossier = dossiers.first();
        paquets.push_back(p);
    }
    // The test is on the archives found, not on the packages listed, so an archive that could not
    // be read still keeps its type registered. The value of Serveur is never deleted here, and the
    // range check guards the index into the table.
    if (zips.isEmpty() && type_ != TypeInstall::Serveur && int(type_) >= 0 && int(type_) < 4)
        inst_.SupprimerValeurRegistre(kHKLM, QLatin1String(kCleInstallation), QLatin1String(kNomsTypes[int(type_)]));
    return true;
}

// The index holds until the next Lister, which rebuilds the list; -1 when no package has that
// name, case ignored.
int TUnInstalleur::Trouver(const QString& nom) const {
    for (std::size_t i = 0; i < paquets.size(); ++i)
        if (paquets[i].nom.compare(nom, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// The entry stays in `paquets` after a successful removal; a new Lister brings the list up to
// date.
bool TUnInstalleur::Retirer(int index) {
    if (index < 0 || index >= int(paquets.size())) {
        boites_.erreur(QStringLiteral("index hors limite"));
        return false;
    }
    return retirer(paquets[std::size_t(index)]);
}

// Null has two meanings, told apart by `echec`: false, the caller goes on with the installer's own
// parameters; true, the message has been shown and the removal must stop. Only a Client package
// has parameters of its own, since its databases and users are described by the server's file.
std::unique_ptr<TParamInstall> TUnInstalleur::parametresPaquet(TConteneurZip& zip, bool& echec) {
    echec = false;
    if (type_ != TypeInstall::Client) return nullptr;  // the installer's own set
    // The installation kept the parameter file's path at the root of the zip, beside the package's folder.
    const QString param = zip.Chercher(QStringLiteral("Param.txt")) >= 0 ? zip.Extraire(QStringLiteral("Param.txt")) : QString();
    const QStringList lignes = param.isEmpty() ? QStringList() : Lignes(param);
    QString fichier = lignes.isEmpty() ? QString() : lignes.first();
    QString local = fichier.isEmpty() ? QString() : inst_.Resoudre(fichier);
    // The recorded path may name a unit that is no longer connected; `uniteReseau`, when set, then
    // supplies another drive. An empty answer leads to the refusal below.
    if ((local.isEmpty() || !QFileInfo(local).isFile()) && uniteReseau) {
        const QString lecteur = uniteReseau();
        fichier = lecteur.isEmpty() ? QString() : CheminParametres(lecteur);
        local = fichier.isEmpty() ? QString() : inst_.Resoudre(fichier);
    }
    if (local.isEmpty() || !QFileInfo(local).isFile()) {
        boites_.erreur(QStringLiteral("Le fichier de paramètre réseau n'a pas été trouvé\r\ncertains éléments ne peuvent être "
                                      "supprimés sur le serveur"));
        echec = true;
        return nullptr;
    }
    auto p = std::make_unique<TParamInstall>(inst_);
    // Only the drive is passed on: a path beginning with "F:" is loaded as unit "F:".
    if (!p->LireDepuisUnite(fichier.left(2))) {
        boites_.erreur(QStringLiteral("Le fichier de paramètre réseau n'a pas pu être chargé\r\ncertains éléments ne peuvent "
                                      "être supprimés sur le serveur"));
        echec = true;
        return nullptr;
    }
    return p;
}

bool TUnInstalleur::retirer(const TFichierZip& paquet) {
    // The folder counts as much as the file: whoever can write in it can replace the archive,
    // whatever the archive's own mode.
    if (ModifiableParAutrui(paquet.chemin) || ModifiableParAutrui(QFileInfo(paquet.chemin).path())) {
        boites_.erreur(QStringLiteral("L'archive ") + paquet.chemin +
                       QStringLiteral(" peut être modifiée par d'autres utilisateurs que son propriétaire : ses programmes ne "
                                      "sont pas lancés."));
        return false;
    }
    TConteneurZip zip(QDir::tempPath());
    if (!zip.Ouvrir(paquet.chemin)) {
        boites_.erreur(zip.Erreur());
        return false;
    }
    const QString extraction = zip.DossierTravail() + QLatin1Char('/') + paquet.dossier;
    // The comma deletes a leftover folder, then looks again. One that resists stops the removal,
    // because its old files would mix with this package's, and the programs run further down are
    // found by listing this folder.
    if (QFileInfo::exists(extraction) && (SupprimerDossier(extraction), QFileInfo::exists(extraction))) {
        boites_.erreur(QStringLiteral("Une précédente désinstallation n'a pas abouti.\r\nRelancez le poste et essayez à nouveau."));
        return false;
    }
    if (!QDir().mkpath(extraction)) {
        boites_.erreur(QStringLiteral("Impossible de créer le répertoire ") + extraction);
        return false;
    }
    if (!zip.ExtraireTout(extraction, paquet.dossier)) {
        boites_.erreur(QStringLiteral("Impossible d'extraire de l'archive les fichiers de désinstallation"));
        return false;
    }
    // The extracted programs can be run by their owner only.
    for (const QString& f : QDir(extraction).entryList(QDir::Files))
        QFile::setPermissions(extraction + QLatin1Char('/') + f,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList dossiersPermis = {extraction, catalogue_};
    // The first word is the program, the rest its arguments, cut at spaces, so quotes do not hold
    // a path together. ProgrammePermis is given the extraction folder and the catalogue as the
    // permitted places; when it returns nothing, `lance` is false, `raison` may say why, and the
    // result is -1.
    auto lancer = [&](const QString& commande, QString& raison, bool& lance) {
        QStringList mots = commande.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString programme = ProgrammePermis(inst_, mots.takeFirst(), dossiersPermis, &raison);
        lance = !programme.isEmpty();
        return lance ? ExecuterDansDossier(programme, mots, extraction) : -1;
    };

    // The package's own uninstall program, when it has one and the user prefers it.
    const QString dins = FichierSelon(extraction, QRegularExpression(QStringLiteral("^klv_dins(\\.exe)?$"),
                                                               QRegularExpression::CaseInsensitiveOption));
    if (!dins.isEmpty()) {
        // 0 gives up, 1 runs the package's own program in place of all the steps below, and
        // another answer goes on with them.
        const int choix = boites_.choisirType(QStringLiteral("Description de KLV_DIns.exe"));
        if (choix == 0) return false;
        if (choix == 1) {
            const int code = ExecuterDansDossier(dins, {}, extraction);
            if (code != 0)
                boites_.erreur(QStringLiteral("Code erreur ") + QString::number(code) +
                               QStringLiteral(" lors de l'éxecution de :\r\n\"") + dins + QStringLiteral("\""));
            return code == 0;  // the zip stays: the package keeps what its program left
        }
    }
    if (!boites_.question(QStringLiteral("Souhaitez-vous réellement supprimer l'application \"") + paquet.libelle +
                          QStringLiteral("\" de votre ordinateur ?")))
        return false;

    bool echec = false;
    // `propre` owns the package's parameters and `param` only points to them, so it has to live
    // until the end of the function.
    std::unique_ptr<TParamInstall> propre = parametresPaquet(zip, echec);
    if (echec) return false;
    TParamInstall* param = propre ? propre.get() : param_;

    // The databases: each named once, and only on a unit of the package's site, never elsewhere.
    std::map<QString, QString> uniques;
    // The upper-case path is the key, so "F:\QOR\q.gdb" and "f:\qor\Q.GDB" make one entry, with
    // the spelling met first.
    for (const QString& b : Lignes(extraction + QStringLiteral("/ListGDB.dat"))) uniques.emplace(b.toUpper(), b);
    QStringList bases;
    for (const auto& [cle, b] : uniques) bases << b;
    QStringList unitesPaquet;
    if (param) {
        for (const TLecteurReseau& u : param->Unites()) unitesPaquet << u.lettre.toUpper();
        if (!param->chemin.isEmpty()) unitesPaquet << param->chemin.left(2).toUpper();
    }
    // All the bases are checked before anything is deleted, so one misplaced path stops the
    // removal with the others untouched. Without parameters the list of units is empty and any
    // base is refused.
    for (const QString& b : bases) {
        if (!unitesPaquet.contains(b.left(2).toUpper()) || inst_.Resoudre(b).isEmpty()) {
            boites_.erreur(QStringLiteral("La base de données suivante n'est pas sur une unité de l'installation :\r\n") + b +
                           QStringLiteral("\r\nelle n'est pas supprimée."));
            return false;
        }
    }
    if (!bases.isEmpty()) {
        QString texte = bases.size() == 1 ? QStringLiteral("La base de données suivante va être supprimée :\r\n\r\n")
                                          : QStringLiteral("Les bases de données suivantes vont être supprimées :\r\n\r\n");
        for (const QString& b : bases) texte += QStringLiteral("   - ") + b.toUpper() + QStringLiteral("\r\n");
        texte += QStringLiteral("\r\nIl est encore temps d'annuler la désinstallation pour vous permettre\r\nd'effectuer des "
                                "sauvegardes...\r\n\r\nContinuer ?");
        // The last question: past this point the package's commands run and its bases are deleted.
        if (!boites_.avertissement(texte)) return false;
    }

    QString dossierZipUnite;
    // `param_` is used without a test because Lister lists nothing when it is null. The first two
    // characters of the folder, such as "F:", replace {unite} in the commands below.
    param_->DossierDesinstallation(int(type_), dossierZipUnite);
    for (const QString& c : paquet.avant) {
        QString raison;
        bool lance = false;
        // A command containing "MySQL_" must end with 0, or the removal stops without a message of
        // its own here. For the others the exit code is not looked at; a program that is not
        // permitted stops the removal and is named.
        if (c.contains(QStringLiteral("MySQL_"))) {
            QString commande = c;
            commande.replace(QRegularExpression(QStringLiteral("\\{unite\\}"), QRegularExpression::CaseInsensitiveOption),
                             dossierZipUnite.left(2));
            if (lancer(commande, raison, lance) != 0) return false;
        } else {
            lancer(c, raison, lance);
            if (!lance) {
                boites_.erreur(QStringLiteral("Echec de l'execution de ") + c + (raison.isEmpty() ? QString() : QStringLiteral("\r\n") + raison));
                return false;
            }
        }
    }

    // Bases go in the reverse of their sorted order. Success is judged by the file's absence, not
    // by the result of remove, so a base already gone does not block a second attempt after a
    // removal cut short.
    for (auto it = bases.crbegin(); it != bases.crend(); ++it) {
        const QString local = inst_.Resoudre(*it);
        QFile::remove(local);
        if (QFileInfo::exists(local)) {
            boites_.erreur(QStringLiteral("La base de données suivante n'a pas pu être supprimée :\r\n") + *it +
                           QStringLiteral("\r\nvérifiez que tous les utilisateurs sont bien déconnectés de l'application\r\n"
                                          "avant de refaire une nouvelle tentative"));
            return false;
        }
        // The copy beside the base goes with it: for QOR.GDB, QOR.bak.
        QFile::remove(AvecExtension(local, QStringLiteral(".bak")));
        if (interbase.desactiverBase && param) {
            try {
                interbase.desactiverBase(*param, *it);
            } catch (const std::exception&) {
                // the backup base only stops listing it; its absence harms nobody
            }
        }
        SupprimerDossiersVides(QFileInfo(local).path(), inst_.Resoudre(it->left(2)));
    }

    const QStringList utilisateurs = Lignes(extraction + QStringLiteral("/ListUtil.dat"));
    for (auto it = utilisateurs.crbegin(); it != utilisateurs.crend(); ++it) {
        // Without the tools each user is reported and passed over, and the removal goes on: the
        // bases are already deleted by now.
        if (!interbase.supprimerUtilisateur || !param) {
            boites_.erreur(QStringLiteral("Les outils InterBase ne sont pas installés sur ce poste : l'utilisateur ") + *it +
                           QStringLiteral(" n'a pas été supprimé."));
            continue;
        }
        interbase.supprimerUtilisateur(*param, *it);
    }

    // Each dot stands for one character: "unins000.exe" matches, "unins0.exe" and "unins000.dat"
    // do not. Several may match and are run in name order; -1 stops the removal, other codes do
    // not.
    const QRegularExpression unins(QStringLiteral("^unins...(\\.exe)?$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& f : QDir(extraction).entryList(QDir::Files, QDir::Name)) {
        if (!unins.match(f).hasMatch()) continue;
        const QString chemin = extraction + QLatin1Char('/') + f;
        if (ExecuterDansDossier(chemin, {QStringLiteral("/SILENT")}, extraction) == -1) {
            boites_.erreur(QStringLiteral("Echec de l'execution de ") + chemin);
            return false;
        }
    }

    for (const QString& c : paquet.apres) {
        QString raison;
        // Here the whole entry is taken as the program, without arguments and without replacing
        // {unite}, unlike the commands run before.
        const QString programme = ProgrammePermis(inst_, c, dossiersPermis, &raison);
        if (programme.isEmpty() || ExecuterDansDossier(programme, {}, extraction) == -1) {
            boites_.erreur(QStringLiteral("Echec de l'execution de ") + c + (raison.isEmpty() ? QString() : QStringLiteral("\r\n") + raison));
            return false;
        }
    }
    // The archive is deleted only when the steps above have let the removal through. Each earlier
    // return leaves it in its folder, so the package can be listed and tried again.
    zip.Fermer();
    QFile::remove(paquet.chemin);
    return true;
}

// True means that the removal was launched, not that it succeeded: the result of Retirer is not
// passed on. A refusal by the user gives false without a message.
bool RetirerAncienPaquet(TUnInstalleur& u, TParamInstall* param, const QString& nomLongAppli, const QString& paquet,
                         const Boites& boites) {
    if (!boites.question(QStringLiteral("Avant d'installer \"") + nomLongAppli + QStringLiteral("\",\r\nvous devez d'abord "
                                                                                              "désinstaller \"") +
                         paquet + QStringLiteral("\".\r\n\r\nVoulez-vous lancer la désinstallation maintenant ?")))
        return false;
    const QString echec = QStringLiteral("La désinstallation automatique de \"") + paquet +
                          QStringLiteral("\"\r\nn'a pas pu être lancée...\r\n\r\nVeuillez procéder à une désinstallation manuelle.");
    if (!param) {
        boites.erreur(QStringLiteral("Fichier de paramètres non renseigné.\r\n\r\n") + echec);
        return false;
    }
    // The result needs no test: when Lister fails it has emptied the list, Trouver gives -1, and
    // the user is sent to the manual removal.
    u.Lister();
    const int i = u.Trouver(paquet);
    if (i < 0) {
        boites.erreur(echec);
        return false;
    }
    u.Retirer(i);
    return true;
}

}  // namespace qor::quentar::removal
