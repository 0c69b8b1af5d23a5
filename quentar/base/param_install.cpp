/*
 * Holds one server's installer parameters in memory, loads and saves them as an ini file on a
 * network unit, and builds server paths from them. Lire fills the set through AjouterCode,
 * AjouterUnite and AjouterGroupe, which keep the lists sorted and free of duplicates, and Contenu
 * turns the set back into text for Ecrire. Paths go through Installation::Resoudre before the disk
 * is touched, and a failure goes through echec. TListParamInstall scans the network units, moves
 * older files through LireDepuisUnite, and keeps sets whose server has one file.
 */
#include "quentar/base/param_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"
#include "quentar/base/inf_file.h"

namespace qor::quentar {

QString CheminParametres(const QString& lecteur) {
    return lecteur + QStringLiteral("\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini");
}
QString AncienCheminParametres(const QString& lecteur) {
    return lecteur + QStringLiteral("\\ZuvErov\\KLV_Inst\\Param\\Klv_Inst.ini");
}

// Returns false so that callers can fail in one statement. With chemin emptied, UniteDuFichier
// returns nothing, DossierDesinstallation refuses type 0, and Ecrire needs an explicit path until
// a read or write succeeds.
bool TParamInstall::echec(const QString& message) {
    chemin.clear();
    erreur = message;
    return false;
}

void TParamInstall::AjouterCode(const QString& code) {
    if (code.isEmpty() || codes.contains(code)) return;
    codes.append(code);
    codes.sort();
}

// Returns the index of the unit, inserted at its sorted place if new. With F: and H: present, "g:"
// becomes G: at index 1 and H: moves to 2, so indexes and pointers obtained earlier must not be
// kept across a call.
int TParamInstall::AjouterUnite(const QString& lettre) {
    if (EstVide(lettre)) return -1;
    const QString l = MajSansAccent(lettre.trimmed());
    auto it = std::lower_bound(unites_.begin(), unites_.end(), l,
                               [](const TLecteurReseau& u, const QString& x) { return u.lettre < x; });
    if (it == unites_.end() || it->lettre != l) it = unites_.insert(it, TLecteurReseau{l, {}});
    return int(it - unites_.begin());
}

// The pointer is good until the next unit is inserted; null when the letter is not in the set.
TLecteurReseau* TParamInstall::ChercherUnite(const QString& lettre) {
    const QString l = MajSansAccent(lettre.trimmed());
    for (auto& u : unites_)
        if (u.lettre == l) return &u;
    return nullptr;
}

// Names are compared exactly, case included, unlike unit letters. An order of -1 or a null nomLong
// leaves what the group already has, so a caller can add a group without wiping its label or rank.
int TParamInstall::AjouterGroupe(const QString& nom, const QString* nomLong, int ordre) {
    auto it = std::lower_bound(groupes_.begin(), groupes_.end(), nom,
                               [](const TGroupeAppli& g, const QString& x) { return g.nom < x; });
    if (it == groupes_.end() || it->nom != nom) it = groupes_.insert(it, TGroupeAppli{nom, {}, -1, {}});
    if (ordre != -1) it->ordre = ordre;
    if (nomLong) it->nomLong = *nomLong;
    return int(it - groupes_.begin());
}

TGroupeAppli* TParamInstall::ChercherGroupe(const QString& nom) {
    for (auto& g : groupes_)
        if (g.nom == nom) return &g;
    return nullptr;
}

// The group stores the normalised letter taken from the unit list, not the caller's text, so both
// compare equal later.
void TParamInstall::ChoisirUniteGroupe(TGroupeAppli& groupe, const QString& lettre) {
    if (lettre.isEmpty()) {
        groupe.unite.clear();
        return;
    }
    if (EstVide(lettre)) return;
    groupe.unite = unites_[std::size_t(AjouterUnite(lettre))].lettre;
}

void TParamInstall::OublierUnitesGroupes() {
    for (auto& g : groupes_) g.unite.clear();
}

QString TParamInstall::UniteDuFichier() const {
    const QString l = MajSansAccent(chemin.left(2));
    if (!EstLecteur(l)) return {};
    for (const auto& u : unites_)
        if (u.lettre == l) return l;
    return {};
}

// The range test must come before kDossiers is indexed. A drive text that is empty, longer than 3
// characters or still holding a brace is refused, since it would be glued in front of a path. With
// "C:" recorded, type 1 gives "C:\ZuvErov\KLV_Inst\UnInstal\Client\".
bool TParamInstall::DossierDesinstallation(int type, QString& dossier) const {
    static const char* const kDossiers[4] = {"Serveur\\", "Client\\", "Monopost\\", "Admin\\"};
    dossier.clear();
    if (type < 0 || type > 3) return false;
    const QString lecteur =
        type == 0 ? chemin.left(2)
                  : DevelopperRegistre(QStringLiteral("{reg:HKLM\\Software\\Kelvane\\KLV_Inst,Local}"), inst_->Registre());
    if (lecteur.isEmpty() || lecteur.size() > 3 || lecteur.contains(QLatin1Char('{'))) return false;
    dossier = lecteur + QStringLiteral("\\ZuvErov\\KLV_Inst") + QStringLiteral("\\UnInstal\\") + QLatin1String(kDossiers[type]);
    return true;
}

// The LINUX default is supplied on demand and dossierIB stays as read, but Contenu calls this
// method, so the default is written to the file.
QString TParamInstall::CheminInterBase() const {
    if (EstVide(dossierIB) && plateforme == QStringLiteral("LINUX")) return QStringLiteral("/usr/interbase");
    return dossierIB;
}

// An explicit path wins; then a set without server uses the bare letter; then LINUX has its fixed
// folder. On other platforms a server without a local path gives an empty text.
QString TParamInstall::CheminLocal(const TLecteurReseau& unite) const {
    if (!unite.cheminLocal.isEmpty()) return unite.cheminLocal;
    if (EstVide(serveur)) return unite.lettre;
    if (plateforme == QStringLiteral("LINUX")) return QStringLiteral("/data/tarsk");
    return {};
}

// On LINUX the whole result, server name included, is lower-cased and its "\" turned into "/":
// server "SRV", a unit without local path and "\Base\A.GDB" give "srv:/data/tarsk/base/a.gdb".
// WINDOWS with a server keeps case and separators; the remaining cases use the unit's network
// form.
QString TParamInstall::CheminServeur(const TLecteurReseau& unite, const QString& relatif) const {
    if (plateforme == QStringLiteral("LINUX")) {
        QString r = (EstVide(serveur) ? QString() : serveur + QLatin1Char(':')) + CheminLocal(unite) + relatif;
        return r.toLower().replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    if (plateforme == QStringLiteral("WINDOWS") && !EstVide(serveur))
        return serveur + QLatin1Char(':') + CheminLocal(unite) + relatif;
    return inst_->FormeServeur(unite.lettre) + relatif;
}

// Fields are filled as the sections are read, so a row found corrupt stops the reading with the
// earlier values already replaced. The false result, not the contents, tells whether the set is
// usable.
bool TParamInstall::Lire(const QString& cheminFichier) {
    chemin = cheminFichier;
    const QString local = inst_->Resoudre(cheminFichier);
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return echec(QStringLiteral("Fichier ") + cheminFichier + QStringLiteral(" introuvable"));
    TFileINF inf;
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) return echec(f.errorString());
    if (!inf.ChargerOctets(f.readAll(), cheminFichier)) return echec(inf.Erreur());
    if (inf.ChoisirSection(QStringLiteral("General"))) {
        // The source is an establishment code, whose check letter is a capital: read as Mirelo and
        // Torvane read it, so that every program derives the same thing from one file.
        sourceMdp = inf.LireValeur(QStringLiteral("SourceMDP")).toUpper();
        serveur = inf.LireValeur(QStringLiteral("HostIBServer"));
        dossierIB = inf.LireValeur(QStringLiteral("HostIBPath"));
        plateforme = inf.LireValeur(QStringLiteral("HostPlateforme"));
        if (EstVide(plateforme)) plateforme = QStringLiteral("NOVELL");
    }
    codes.clear();
    if (inf.ChoisirSection(QStringLiteral("Etablissements")))
        for (int i = 0; i < inf.NombreLignes(); ++i) AjouterCode(inf.LireItem(i, QStringLiteral("Code")));
    unites_.clear();
    // The file's own drive is a unit of the set even if [Unites] omits it, which lets
    // UniteDuFichier recognise it.
    AjouterUnite(cheminFichier.left(2));
    if (inf.ChoisirSection(QStringLiteral("Unites")))
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            const QString lettre = inf.LireItem(i, QStringLiteral("Lettre"));
            // A unit is a drive letter: anything else could make a path of its own.
            if (EstVide(lettre) || !EstLecteur(lettre) || !lettre[0].isLetter())
                return echec(QStringLiteral("Fichier ") + cheminFichier + QStringLiteral(" corrompu"));
            // The blank test above guarantees a valid index here. If a letter is listed twice, the
            // last row's local path stays.
            unites_[std::size_t(AjouterUnite(lettre))].cheminLocal = inf.LireItem(i, QStringLiteral("CheminLocal"));
        }
    // Only the unit assignments are dropped: groups registered beforehand keep their long name and
    // order through a reading.
    OublierUnitesGroupes();
    if (inf.ChoisirSection(QStringLiteral("Groupes")))
        for (int i = 0; i < inf.NombreLignes(); ++i) {
            const QString nom = inf.LireItem(i, QStringLiteral("Groupe"));
            if (nom.isEmpty()) continue;
            const QString unite = inf.LireItem(i, QStringLiteral("Unite"));
            if (!unite.isEmpty() && (!EstLecteur(unite) || !unite[0].isLetter()))
                return echec(QStringLiteral("Fichier ") + cheminFichier + QStringLiteral(" corrompu"));
            // The reference stays valid through the next call, which may insert into unites_ but
            // leaves groupes_ alone.
            TGroupeAppli& g = groupes_[std::size_t(AjouterGroupe(nom, nullptr, -1))];
            ChoisirUniteGroupe(g, unite);
        }
    return true;
}

// Writes the derived InterBase folder and local paths rather than the raw fields, so defaults
// become explicit values at the next reading. Blank [General] values are left out, while the
// section headings are written even when nothing follows them.
QByteArray TParamInstall::Contenu() const {
    QStringList l;
    l << QStringLiteral("[General]");
    if (!EstVide(sourceMdp)) l << QStringLiteral("SourceMDP=") + sourceMdp.toUpper();
    if (!EstVide(serveur)) l << QStringLiteral("HostIBServer=") + serveur;
    if (!EstVide(CheminInterBase())) l << QStringLiteral("HostIBPath=") + CheminInterBase();
    if (!EstVide(plateforme)) l << QStringLiteral("HostPlateforme=") + plateforme;
    l << QString() << QStringLiteral("[Etablissements]");
    for (const QString& c : codes) l << QStringLiteral("Code: ") + c;
    l << QString() << QStringLiteral("[Unites]");
    for (const auto& u : unites_)
        l << QStringLiteral("Lettre: ") + u.lettre + QStringLiteral("; CheminLocal: ") + CheminLocal(u);
    l << QString() << QStringLiteral("[Groupes]");
    for (const auto& g : groupes_) l << QStringLiteral("Groupe: ") + g.nom + QStringLiteral("; Unite: ") + g.unite;
    return encodeCodePage(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), "CP1252");
}

// The given path becomes the current one before the attempt, and is emptied again if the attempt
// fails.
bool TParamInstall::Ecrire(const QString& cheminFichier) {
    if (!cheminFichier.isEmpty()) chemin = cheminFichier;
    const QString local = inst_->Resoudre(chemin);
    if (local.isEmpty()) return echec(QStringLiteral("Fichier ") + chemin + QStringLiteral(" introuvable"));
    try {
        QDir().mkpath(QFileInfo(local).path());
        file::WriteWholeFile(local, {Contenu()});
    } catch (const file::FileWriteError& e) {
        return echec(e.text());
    }
    return true;
}

// A file at the new place wins and the old one is then left untouched. Otherwise the old file is
// copied, its folder removed, and the copy read.
bool TParamInstall::LireDepuisUnite(const QString& lecteur) {
    const QString nouveau = CheminParametres(lecteur);
    const QString ancien = AncienCheminParametres(lecteur);
    const QString localNouveau = inst_->Resoudre(nouveau);
    const QString localAncien = inst_->Resoudre(ancien);
    if (localNouveau.isEmpty() || !QFileInfo(localNouveau).isFile()) {
        if (localAncien.isEmpty() || !QFileInfo(localAncien).isFile())
            return echec(QStringLiteral("Le fichier de paramètres n'existe pas"));
        const QString dossier = QFileInfo(localNouveau).path();
        const QString dossierWin = nouveau.left(nouveau.lastIndexOf(QLatin1Char('\\')));
        if (!QDir().mkpath(dossier))
            return echec(QStringLiteral("Impossible de créer le répertoire \"") + dossierWin + QLatin1Char('"'));
        try {
            file::CopyWholeFile(localAncien, localNouveau);
        } catch (const file::FileWriteError&) {
            return echec(QStringLiteral("Impossible de déplacer le fichier de paramètre KLV_INST.INI\r\ndans le répertoire \"") +
                         dossierWin + QLatin1Char('"'));
        }
        // Must come after the copy has succeeded: until then the old folder holds the sole copy of
        // the parameters.
        SupprimerDossier(QFileInfo(localAncien).path());
    }
    return Lire(nouveau);
}

// Sets from an earlier scan stay in ensembles and take part in the duplicate count. Units whose
// file is missing, unreadable or names another server are skipped without a message.
void TListParamInstall::ScannerUnitesReseau(QStringList* sansFichier,
                                            const std::function<void(const QString&)>& information) {
    QStringList vus;
    for (const QString& lecteur : inst_->ListerLecteurs(kUniteReseau)) {
        // The server is what precedes the first ":" of "server:share:".
        const QString serveurUnite = MajSansAccent(inst_->FormeServeur(lecteur).section(QLatin1Char(':'), 0, 0));
        if (!vus.contains(serveurUnite)) vus << serveurUnite;
        auto ensemble = std::make_unique<TParamInstall>(*inst_);
        const QString local = inst_->Resoudre(CheminParametres(lecteur));
        const QString ancien = inst_->Resoudre(AncienCheminParametres(lecteur));
        if (!QFileInfo(local).isFile() && !QFileInfo(ancien).isFile()) continue;
        if (!ensemble->LireDepuisUnite(lecteur)) continue;
        if (MajSansAccent(ensemble->serveur) != serveurUnite) continue;
        // Compares network names, so one share mounted under two letters yields one set and is not
        // mistaken for two files on the server.
        if (ChercherUnite(lecteur)) continue;
        ensembles.push_back(std::move(ensemble));
    }
    // Done before the duplicates are dropped, so a server with several files is not reported as
    // having none.
    for (const auto& e : ensembles) vus.removeAll(MajSansAccent(e->serveur));
    std::map<QString, std::vector<std::size_t>> parServeur;
    for (std::size_t i = 0; i < ensembles.size(); ++i) parServeur[MajSansAccent(ensembles[i]->serveur)].push_back(i);
    // Sets are marked first and dropped later, because parServeur holds positions in ensembles
    // that an early removal would shift.
    std::vector<bool> retirer(ensembles.size(), false);
    for (const auto& [serveurNom, indices] : parServeur) {
        if (indices.size() < 2) continue;
        QString m = QString::number(indices.size()) + QStringLiteral(" fichiers KLV_Inst.ini ont été trouvés sur le serveur ") +
                    serveurNom + QStringLiteral(" :") + QStringLiteral("\r\n");
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            m += QStringLiteral("\r\n") + QStringLiteral("- ") + ensembles[*it]->chemin;
        m += QStringLiteral("\r\n") + QStringLiteral("\r\n") + QStringLiteral("Le serveur ") + serveurNom +
             QStringLiteral(" ne peut donc pas être utilisé.");
        if (information) information(m);
        for (std::size_t i : indices) retirer[i] = true;
    }
    std::vector<std::unique_ptr<TParamInstall>> gardes;
    for (std::size_t i = 0; i < ensembles.size(); ++i)
        if (!retirer[i]) gardes.push_back(std::move(ensembles[i]));
    ensembles = std::move(gardes);
    if (sansFichier) {
        vus.sort();
        vus.removeDuplicates();
        *sansFichier = vus;
    }
}

// Matches on the network name, so another letter of the same share finds the set too. The list
// keeps ownership, and a later scan may destroy the set.
TParamInstall* TListParamInstall::ChercherUnite(const QString& lecteur) {
    const QString unc = MajSansAccent(inst_->CheminUNC(lecteur));
    for (auto& e : ensembles)
        if (MajSansAccent(inst_->CheminUNC(e->chemin.left(2))) == unc) return e.get();
    return nullptr;
}

// Types other than local and network, kUniteToutes included, throw before the registry is
// accessed.
static QString nomValeur(int type) {
    if (type == kUniteLocale) return QStringLiteral("Local");
    if (type == kUniteReseau) return QStringLiteral("Reseau");
    throw std::runtime_error("Type d'unité inconnu");
}

// The result of the registry call is ignored: a missing value is no error here.
QString LireUniteEnregistree(const Installation& installation, int type) {
    const QString nom = nomValeur(type);
    QString r;
    installation.LireRegistre(QStringLiteral("HKLM"), QString::fromLatin1(kCleInstallation), nom, r);
    return r;
}

void EcrireUniteEnregistree(const Installation& installation, int type, const QString& lettre) {
    if (!installation.EcrireRegistre(QStringLiteral("HKLM"), QString::fromLatin1(kCleInstallation), nomValeur(type), lettre))
        throw std::runtime_error("Echec lecture dans la base de registre");
}

}  // namespace qor::quentar
