/*
 * Presents a Linux system, or a tree below another root folder, in Windows terms: registry roots
 * become settings stores, and mounted file systems become lettered units. The units are worked out
 * afresh from the mount table at each call, and the UNC form, the server form and the local path
 * of a drive path are all derived from them. The way back to a local path follows links and gives
 * nothing when they lead out of the unit. The choice of a program to launch builds on that and
 * adds a test of who may write to it.
 */
#include "quentar/base/installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"

namespace qor::quentar {

// Cleaning drops a trailing slash ("/mnt/sys/" becomes "/mnt/sys") and leaves "/" alone, so
// CheminSysteme can recognise the real root by a plain comparison.
Installation::Installation(QString racine) : racine_(QDir::cleanPath(racine.isEmpty() ? QStringLiteral("/") : racine)) {}

QString Installation::CheminSysteme(const QString& absolu) const {
    if (racine_ == QStringLiteral("/")) return QDir::cleanPath(absolu);
    return QDir::cleanPath(racine_ + QLatin1Char('/') + absolu);
}

QString Installation::MagasinMachine() const { return CheminSysteme(config::SettingsStore::SystemStorePath()); }
QString Installation::MagasinUtilisateur() const { return CheminSysteme(config::SettingsStore::UserStorePath()); }

// An unknown root gives an empty path, which the registry methods take as a failure before they
// open any store.
QString Installation::Magasin(const QString& racine) const {
    if (racine.compare(QStringLiteral("HKLM"), Qt::CaseInsensitive) == 0) return MagasinMachine();
    if (racine.compare(QStringLiteral("HKCU"), Qt::CaseInsensitive) == 0) return MagasinUtilisateur();
    return {};
}

bool Installation::LireRegistre(const QString& racine, const QString& cle, const QString& valeur,
                                QString& resultat) const {
    const QString magasin = Magasin(racine);
    if (magasin.isEmpty()) return false;
    try {
        config::SettingsStore store(magasin);
        if (!store.KeyExists(cle) || !store.OpenKey(cle, false) || !store.ValueExists(valeur)) return false;
        // The result is assigned only here, so after a false return the caller's variable still
        // holds what it had before.
        resultat = store.ReadString(valeur);
        return true;
    } catch (const config::ConfigError&) {
        return false;
    }
}

bool Installation::EcrireRegistre(const QString& racine, const QString& cle, const QString& valeur,
                                  const QString& texte) const {
    const QString magasin = Magasin(racine);
    if (magasin.isEmpty()) return false;
    try {
        config::SettingsStore store(magasin);
        if (!store.OpenKey(cle, true)) return false;
        store.WriteString(valeur, texte);
        return true;
    } catch (const config::ConfigError&) {
        return false;
    }
}

bool Installation::SupprimerValeurRegistre(const QString& racine, const QString& cle, const QString& valeur) const {
    const QString magasin = Magasin(racine);
    if (magasin.isEmpty()) return false;
    try {
        config::SettingsStore store(magasin);
        if (!store.KeyExists(QLatin1Char('\\') + cle) || !store.OpenKey(QLatin1Char('\\') + cle, false)) return false;
        return store.DeleteValue(valeur);
    } catch (const config::ConfigError&) {
        return false;
    }
}

bool Installation::SupprimerCleRegistre(const QString& racine, const QString& cle) const {
    const QString magasin = Magasin(racine);
    if (magasin.isEmpty()) return false;
    try {
        config::SettingsStore store(magasin);
        return store.DeleteKey(QLatin1Char('\\') + cle);
    } catch (const config::ConfigError&) {
        return false;
    }
}

// The returned function keeps a pointer to this object and must not be called once the object is
// gone.
LecteurRegistre Installation::Registre() const {
    return [this](const QString& r, const QString& c, const QString& v, QString& out) {
        return LireRegistre(r, c, v, out);
    };
}

bool Installation::estReseau(const QString& type) {
    return type == QStringLiteral("nfs") || type == QStringLiteral("nfs4") || type == QStringLiteral("cifs") ||
           type == QStringLiteral("smb3");
}

bool Installation::estLocal(const QString& type) {
    static const QStringList locaux = {"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs", "ntfs3",
                                       "f2fs", "zfs", "jfs", "overlay"};
    return locaux.contains(type);
}

// The mount table's escapes (\040 for a space...) put back.
static QString sansEchappement(const QString& s) {
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The bound makes sure three characters follow the backslash. In "My\040Disk" they are
        // "040", octal for 32, a space; the step of 3 and the loop's own increment then pass the
        // whole escape. A backslash without a valid octal number after it is kept as it is.
        if (s[i] == QLatin1Char('\\') && i + 3 < s.size()) {
            bool ok = false;
            const int code = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                r += QChar(code);
                i += 3;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

std::vector<Unite> Installation::Unites() const {
    struct Montage {
        QString point, type, source;
    };
    std::vector<Montage> locaux, reseau;
    QFile f(CheminSysteme(QStringLiteral("/proc/self/mountinfo")));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lignes = f.readAll().split('\n');
        for (const QByteArray& brute : lignes) {
            const QStringList champs = QString::fromUtf8(brute).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A varying number of optional fields stands before the lone dash, so the type and
            // source are found from the dash, while the root and mount point are always fields 3
            // and 4. With the dash at 7, the type is at 8 and the source at 9. A missing dash
            // gives -1 and the line is skipped.
            const qsizetype tiret = champs.indexOf(QStringLiteral("-"));
            if (champs.size() < 5 || tiret < 5 || tiret + 2 >= champs.size()) continue;
            Montage m{sansEchappement(champs[4]), champs[tiret + 1], sansEchappement(champs[tiret + 2])};
            if (estReseau(m.type)) {
                // Unlike a local disk, a network mount's folder is not examined here, a call that
                // could block when its server does not answer.
                reseau.push_back(m);
            } else if (estLocal(m.type) && champs[3] == QStringLiteral("/") &&
                       QFileInfo(CheminSysteme(m.point)).isDir()) {
                // A disk is the whole of a file system mounted on a folder: a file or a sub-tree bound
                // elsewhere (a container's /etc/hosts) is not one.
                locaux.push_back(m);
            }
        }
    }
    // The root is added when the table can't be read or gives it a type outside the local list. It
    // sorts before every other mount point, so C: is always the root folder.
    if (locaux.empty() || std::none_of(locaux.begin(), locaux.end(), [](const Montage& m) { return m.point == "/"; }))
        locaux.insert(locaux.begin(), Montage{QStringLiteral("/"), QStringLiteral("ext4"), {}});
    const auto parPoint = [](const Montage& a, const Montage& b) { return a.point < b.point; };
    // Letters follow the order of the mount points, not of mounting, so they can shift: with "/"
    // and "/data", D: is "/data"; once "/boot" is mounted too, D: is "/boot" and "/data" becomes
    // E:.
    std::stable_sort(locaux.begin(), locaux.end(), parPoint);
    std::stable_sort(reseau.begin(), reseau.end(), parPoint);
    std::vector<Unite> unites;
    char lettre = 'C';
    for (const Montage& m : locaux) {
        if (lettre > 'Z') break;
        // The same folder can be mounted over several times. Only the first takes a letter, and
        // skipping the others here leaves no gap in the letters.
        if (std::any_of(unites.begin(), unites.end(), [&](const Unite& u) { return u.dossier == CheminSysteme(m.point); }))
            continue;
        unites.push_back({QString(QLatin1Char(lettre)) + QLatin1Char(':'), kUniteLocale, CheminSysteme(m.point), {}, {}});
        ++lettre;
    }
    // Network units from F: on (after the local disks), then A: and B:, which no disk takes here.
    std::vector<char> libres;
    // With two local disks the next letter is E, so the network starts at F; with six, C: to H:
    // are taken and it starts at I. Mounts left over once A: and B: are used as well get no unit.
    for (char l = std::max(lettre, 'F'); l <= 'Z'; ++l) libres.push_back(l);
    libres.push_back('A');
    libres.push_back('B');
    std::size_t suivante = 0;
    for (const Montage& m : reseau) {
        if (suivante >= libres.size()) break;
        const char l = libres[suivante++];
        Unite u{QString(QLatin1Char(l)) + QLatin1Char(':'), kUniteReseau, CheminSysteme(m.point), {}, {}};
        QString source = m.source;
        if (source.startsWith(QStringLiteral("//"))) {  // cifs: //server/share/rest
            source = source.mid(2);
            const qsizetype p = source.indexOf(QLatin1Char('/'));
            u.serveur = p < 0 ? source : source.left(p);
            u.chemin = p < 0 ? QString() : source.mid(p + 1);
        } else {  // nfs: server:/export/path
            const qsizetype p = source.indexOf(QLatin1Char(':'));
            u.serveur = p < 0 ? source : source.left(p);
            u.chemin = p < 0 ? QString() : source.mid(p + 1);
        }
        while (u.chemin.startsWith(QLatin1Char('/'))) u.chemin.remove(0, 1);
        while (u.chemin.endsWith(QLatin1Char('/'))) u.chemin.chop(1);
        // CheminUNC joins the server and this path with backslashes, so it is kept without slashes
        // at either end: "//srv/data/2020/" gives the server "srv" and the path "data\2020", and
        // "srv:/export/a" gives "srv" and "export\a".
        u.chemin.replace(QLatin1Char('/'), QLatin1Char('\\'));
        unites.push_back(u);
    }
    return unites;
}

bool EstLecteur(const QString& texte) { return texte.size() == 2 && texte[1] == QLatin1Char(':'); }

// The leading backslashes are optional: "\\srv\data" and "srv\data" both give "srv", and a text
// without any backslash comes back whole.
QString ServeurUNC(const QString& chemin) {
    QString c = chemin;
    if (c.startsWith(QStringLiteral("\\\\"))) c = c.mid(2);
    const qsizetype p = c.indexOf(QLatin1Char('\\'));
    return p < 0 ? c : c.left(p);
}

QStringList Installation::ListerLecteurs(TypeUnite type, const QString& serveur) const {
    QStringList r;
    for (const Unite& u : Unites()) {
        if (type != kUniteToutes && u.type != type) continue;
        if (!serveur.isEmpty()) {
            // For a network unit, the text before the first colon is its server: "srv:data:" gives
            // "srv". A local unit keeps its drive form, so its letter is what gets compared.
            const QString forme = FormeServeur(u.lettre);
            if (MajSansAccent(forme.section(QLatin1Char(':'), 0, 0)) != MajSansAccent(serveur)) continue;
        }
        r << u.lettre;
    }
    r.sort();  // from A: to Z:
    return r;
}

// Works for network units only; a local drive, an unknown letter or a path already in UNC form
// comes back unchanged. If F: is "\\srv\data", "f:\doc" gives "\\srv\data\doc", and "F:\" gives
// "\\srv\data" with no backslash at the end.
QString Installation::CheminUNC(const QString& chemin) const {
    if (chemin.size() < 2 || chemin[1] != QLatin1Char(':')) return chemin;
    const QString lettre = MajSansAccent(chemin.left(2));
    for (const Unite& u : Unites()) {
        if (u.lettre != lettre || u.type != kUniteReseau) continue;
        QString unc = QStringLiteral("\\\\") + u.serveur + (u.chemin.isEmpty() ? QString() : QLatin1Char('\\') + u.chemin);
        QString reste = chemin.mid(2);
        if (reste == QStringLiteral("\\")) reste.clear();
        return unc + reste;
    }
    return chemin;
}

QString Installation::FormeServeur(const QString& chemin) const {
    const QString unc = CheminUNC(chemin);
    if (!unc.startsWith(QStringLiteral("\\\\"))) return unc;
    // "\\srv\data\x\y" splits into srv, data, x and y and becomes "srv:data:\x\y". The share alone
    // gives "srv:data:", and the server alone "srv:".
    const QStringList parties = unc.mid(2).split(QLatin1Char('\\'));
    const QString serveur = parties.value(0);
    if (parties.size() < 2) return serveur + QLatin1Char(':');
    const QString partage = parties[1];
    if (parties.size() == 2) return serveur + QLatin1Char(':') + partage + QLatin1Char(':');
    return serveur + QLatin1Char(':') + partage + QStringLiteral(":\\") + parties.mid(2).join(QLatin1Char('\\'));
}

namespace {

// `chemin` with its links followed: its longest existing part in canonical form, the rest as
// written (it holds no ".."). Empty when a link on the way leads nowhere, since what it names
// could be created anywhere.
QString FormeCanonique(const QString& chemin) {
    QString existant = QDir::cleanPath(chemin), reste;
    while (!QFileInfo::exists(existant)) {
        // QFileInfo::exists follows links, so a link to a missing target looks absent. Without
        // this test it would be moved into the part kept as written, and where it leads would go
        // unnoticed.
        if (QFileInfo(existant).isSymLink()) return {};
        const qsizetype barre = existant.lastIndexOf(QLatin1Char('/'));
        if (barre <= 0) return {};
        // Parts are put back in front as the path shortens: for "/srv/a/b/c" where only "/srv/a"
        // exists, this holds "/c", then "/b/c".
        reste = existant.mid(barre) + reste;
        existant = existant.left(barre);
    }
    const QString canonique = QFileInfo(existant).canonicalFilePath();
    return canonique.isEmpty() ? QString() : canonique + reste;
}

bool SousOuEgal(const QString& chemin, const QString& dossier) {
    // The slash keeps "/data2" from passing as a path under "/data". A folder that already ends
    // with one, such as "/", must not get a second, or nothing would match.
    return chemin == dossier || chemin.startsWith(dossier.endsWith(QLatin1Char('/')) ? dossier : dossier + QLatin1Char('/'));
}

}  // namespace

bool ResteSous(const QString& chemin, const QString& dossier) {
    // Both sides are made canonical, since a folder that is itself reached through a link would
    // otherwise not match its own content. An empty form on either side means no.
    const QString c = FormeCanonique(chemin), d = FormeCanonique(dossier);
    return !c.isEmpty() && !d.isEmpty() && SousOuEgal(c, d);
}

QString Installation::Resoudre(const QString& chemin) const {
    if (chemin.size() < 2 || chemin[1] != QLatin1Char(':')) return {};
    const QString lettre = MajSansAccent(chemin.left(2));
    for (const Unite& u : Unites()) {
        if (u.lettre != lettre) continue;
        QString reste = chemin.mid(2);
        while (reste.startsWith(QLatin1Char('\\')) || reste.startsWith(QLatin1Char('/'))) reste.remove(0, 1);
        QString relatif;
        if (EstVide(reste) || reste == QStringLiteral("\\") || reste == QStringLiteral("/")) return u.dossier;
        if (!CheminRelatifSur(reste, relatif)) return {};
        const QString local = QDir::cleanPath(u.dossier + QLatin1Char('/') + relatif);
        // A relative path can still pass through a link that leaves the unit, hence this test on
        // the joined path. The path is returned with its links as written, not in canonical form.
        return ResteSous(local, u.dossier) ? local : QString();
    }
    return {};
}

}  // namespace qor::quentar

namespace qor::quentar {

namespace {

// An existing file below the folder, its links followed.
bool Dans(const QString& fichier, const QString& dossier) {
    // The canonical form is empty for a missing file, which is therefore never inside. The folder
    // itself is excluded as well.
    const QString f = QFileInfo(fichier).canonicalFilePath();
    return !f.isEmpty() && f != QFileInfo(dossier).canonicalFilePath() && ResteSous(f, dossier);
}

bool EcritParAutrui(const QString& chemin) {
    struct stat st {};
    // When the rights can't be read, the answer is yes, which makes the caller refuse. Otherwise
    // mode 0755 gives no, while 0775 and 0757 give yes.
    if (::stat(QFile::encodeName(chemin).constData(), &st) != 0) return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

// An empty result is a refusal, its message put in `raison` when one is given; on success `raison`
// is left untouched.
QString ProgrammePermis(const Installation& installation, const QString& programme, const QStringList& dossiers,
                        QString* raison) {
    auto refus = [&](const QString& r) {
        if (raison) *raison = r;
        return QString();
    };
    const QString p = programme.trimmed();
    const bool lecteur = (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) || p.startsWith(QStringLiteral("\\\\"));
    QString chemin;
    if (!lecteur) {
        QString relatif;
        // A relative name is looked for in the first folder alone, while a path with a drive may
        // lie in any of the folders.
        if (dossiers.isEmpty() || !CheminRelatifSur(p, relatif)) chemin.clear();
        else chemin = dossiers.first() + QLatin1Char('/') + relatif;
    } else {
        // A UNC path comes here too; Resoudre accepts only a drive letter and answers with an
        // empty path, so it ends in the refusal below.
        chemin = installation.Resoudre(p);
    }
    bool dedans = false;
    for (const QString& d : dossiers) dedans = dedans || (!chemin.isEmpty() && !d.isEmpty() && Dans(chemin, d));
    if (!dedans)
        return refus(QStringLiteral("Le programme \"") + p + QStringLiteral("\" n'est pas dans le catalogue d'installation"));
    const QString reel = QFileInfo(chemin).canonicalFilePath();
    // The folder is tested as well as the file, because whoever may write to a folder can put
    // another file in the program's place. The path tested is the one returned, with its links
    // already followed.
    if (EcritParAutrui(reel) || EcritParAutrui(QFileInfo(reel).path()))
        return refus(QStringLiteral("Le programme \"") + p +
                     QStringLiteral("\" peut être modifié par d'autres utilisateurs que son propriétaire : il n'est pas lancé"));
    return reel;
}

}  // namespace qor::quentar
