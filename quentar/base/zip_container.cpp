#include "quentar/base/zip_container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/file/whole_file.h"
#include "quentar/base/tools.h"

namespace qor::quentar {

TConteneurZip::TConteneurZip(const QString& dossierTemporaire)
    : travail_(CreerDossierTemporaire(dossierTemporaire, QStringLiteral("ZIP"))) {}

TConteneurZip::~TConteneurZip() {
    zip_.reset();
    SupprimerDossier(travail_);
}

const std::vector<zip::ZipEntryInfo>& TConteneurZip::entrees() const {
    if (!entrees_) entrees_ = zip_ ? zip_->Entries() : std::vector<zip::ZipEntryInfo>();
    return *entrees_;
}

void TConteneurZip::oublier(const QString& nom) {
    if (entrees_) std::erase_if(*entrees_, [&](const zip::ZipEntryInfo& e) { return e.name == nom; });
}

bool TConteneurZip::Ouvrir(const QString& fichierZip) {
    Fermer();
    entrees_.reset();
    try {
        const bool existe = QFileInfo::exists(fichierZip);
        zip_ = zip::ZipArchive::Open(fichierZip, existe ? zip::ZipArchive::Mode::Update : zip::ZipArchive::Mode::Create);
        fichier_ = fichierZip;
    } catch (const zip::ZipError&) {
        zip_.reset();
        return echec(QStringLiteral("Fichier ZIP non valide"));
    }
    return true;
}

void TConteneurZip::Fermer() {
    if (!zip_) return;
    const bool vide = entrees().empty();
    zip_.reset();
    entrees_.reset();
    if (vide && QFileInfo::exists(fichier_)) QFile::remove(fichier_);
    fichier_.clear();
}

void TConteneurZip::DefinirDossier(const QString& dossier) {
    dossier_ = AjouterSeparateur(dossier);
    dossier_.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

int TConteneurZip::Chercher(const QString& nom) const {
    if (!zip_) return -1;
    const auto& e = entrees();
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].name == nom) return int(i);
    return -1;
}

QStringList TConteneurZip::Noms() const {
    QStringList r;
    if (zip_)
        for (const auto& e : entrees()) r << e.name;
    return r;
}

bool TConteneurZip::nomSur(const QString& nom, QString* relatif) const {
    if (nom.contains(QLatin1Char('\\'))) return false;  // a stored name uses "/" only
    QString r;
    if (!CheminRelatifSur(nom, r) || r != nom) return false;
    for (const auto& e : entrees())
        if (e.name == nom && e.notRegularFile) return false;
    if (relatif) *relatif = r;
    return true;
}

QString TConteneurZip::Extraire(const QString& nom) {
    if (!zip_ || Chercher(nom) < 0) {
        echec(QStringLiteral("Fichier non trouvé dans l'archive"));
        return {};
    }
    QString relatif;
    if (!nomSur(nom, &relatif)) {
        echec(QStringLiteral("Nom de fichier refusé dans l'archive : ") + nom);
        return {};
    }
    const QString cible = travail_ + QLatin1Char('/') + relatif;
    try {
        QDir().mkpath(QFileInfo(cible).path());
        file::WriteWholeFile(cible, {zip_->Read(nom)});
    } catch (const zip::ZipError& e) {
        echec(e.text());
        return {};
    } catch (const file::FileWriteError& e) {
        echec(e.text());
        return {};
    }
    if (!QFileInfo(cible).isFile()) {
        echec(QStringLiteral("Echec de l'extraction du fichier"));
        return {};
    }
    return cible;
}

bool TConteneurZip::ExtraireTout(const QString& cible, const QString& dossierArchive) {
    if (!zip_) return echec(QStringLiteral("Fichier ZIP non valide"));
    QString prefixe = AjouterSeparateur(dossierArchive);
    prefixe.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Every name is checked before anything is written: an archive holding one name that could
    // lead elsewhere, or a link, is not trusted for any of its files.
    QStringList noms;
    for (const auto& e : entrees()) {
        if (!nomSur(e.name, nullptr))
            return echec(QStringLiteral("Nom de fichier refusé dans l'archive : ") + e.name);
        if (!e.name.startsWith(prefixe)) continue;
        const QString reste = e.name.mid(prefixe.size());
        if (reste.isEmpty() || reste.contains(QLatin1Char('/'))) continue;
        if (!nomSur(e.name, nullptr) || !zip::IsBareFileName(reste))
            return echec(QStringLiteral("Nom de fichier refusé dans l'archive : ") + e.name);
        noms << e.name;
    }
    try {
        QDir().mkpath(cible);
        for (const QString& n : noms) {
            const QString chemin = cible + QLatin1Char('/') + n.mid(prefixe.size());
            const QFileInfo existant(chemin);
            if (existant.isSymLink() || (existant.exists() && !existant.isFile()))
                return echec(QStringLiteral("Le fichier ") + chemin + QStringLiteral(" ne peut pas être remplacé"));
            // The whole file takes the name: a link left there meanwhile is replaced, never followed.
            file::WriteWholeFile(chemin, {zip_->Read(n)});
        }
    } catch (const zip::ZipError& e) {
        return echec(e.text());
    } catch (const file::FileWriteError& e) {
        return echec(e.text());
    }
    return true;
}

bool TConteneurZip::Ajouter(const QString& fichier) {
    if (!zip_) return echec(QStringLiteral("Fichier ZIP non valide"));
    const QFileInfo info(fichier);
    QFile f(fichier);
    if (info.isSymLink() || !info.isFile() || !f.open(QIODevice::ReadOnly))
        return echec(QStringLiteral("Echec stockage du fichier ") + fichier);
    const QString n = info.fileName();
    try {
        // The copy already stored there goes first, and the bare name when the folder is not the root.
        if (Chercher(dossier_ + n) >= 0) {
            zip_->Remove(dossier_ + n);
            oublier(dossier_ + n);
        }
        if (!dossier_.isEmpty() && Chercher(n) >= 0) {
            zip_->Remove(n);
            oublier(n);
        }
        zip_->AddData(dossier_ + n, f.readAll());
        if (entrees_) {
            zip::ZipEntryInfo ajoute;
            ajoute.name = dossier_ + n;
            entrees_->push_back(ajoute);
        }
    } catch (const zip::ZipError& e) {
        return echec(e.text());
    }
    if (Chercher(dossier_ + n) < 0) return echec(QStringLiteral("Echec stockage du fichier ") + fichier);
    return true;
}

bool TConteneurZip::AjouterListe(const QStringList& fichiers) {
    for (const QString& f : fichiers)
        if (!Ajouter(f)) return false;
    return true;
}

bool TConteneurZip::Enregistrer() {
    if (!zip_) return echec(QStringLiteral("Fichier ZIP non valide"));
    try {
        zip_->Commit();
        entrees_.reset();
        zip_ = zip::ZipArchive::Open(fichier_, zip::ZipArchive::Mode::Update);
    } catch (const zip::ZipError& e) {
        return echec(e.text());
    }
    return true;
}

}  // namespace qor::quentar
