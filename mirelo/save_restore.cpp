#include "mirelo/save_restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mirelo/operation_history.h"
#include "mirelo/site-password/site_password.h"
#include "db/year_database.h"
#include "platform/db/query.h"
#include "platform/zip/zip_archive.h"

namespace qor::mirelo {

namespace {

const QString kEchecSauvegarde = QStringLiteral("Une erreur est survenue lors de la sauvegarde.");
const QString kEchecRestauration = QStringLiteral("Une erreur est survenue lors de la restauration.");
const QString kEchecSuppression = QStringLiteral("Une erreur est survenue lors de la suppression de la base.");
const QString kPasValide = QStringLiteral("Mirelo : La sauvegarde n'est pas valide.");

struct Nettoyage {
    QStringList fichiers;
    ~Nettoyage() {
        for (const QString& f : fichiers) QFile::remove(f);
    }
};

QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString sansAvertissements(const QByteArray& sortie) {
    QStringList gardees;
    for (const QString& l : QString::fromUtf8(sortie).split(QLatin1Char('\n')))
        if (!l.contains(QLatin1String("[WARNING]"), Qt::CaseInsensitive)) gardees << l;
    return gardees.join(QLatin1Char('\n')).trimmed();
}

bool emplacementParDefaut(const QString& dossier, const QString& base, const QString& serveur) {
    return QDir::cleanPath(dossier).toLower() == QDir::cleanPath(QStringLiteral("c:/zuverov/svg/") + base.toLower()) &&
           serveur.toLower() != QLatin1String("localhost");
}

// Opens a new owner-only file for writing; never follows a link, never reuses a file.
std::unique_ptr<QFile> creerPrive(const QString& chemin) {
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw MireloError(QStringLiteral("Mirelo : Erreur à la création du fichier temporaire."));
    auto f = std::make_unique<QFile>();
    if (!f->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw MireloError(QStringLiteral("Mirelo : Erreur à la création du fichier temporaire."));
    }
    return f;
}

}  // namespace

TdmSauvRest::TdmSauvRest(TdmMain& dm) : dm_(dm) {}

void TdmSauvRest::echec(const QString& cause, const QString& detail, const QString& message) {
    dm_.Log('E', cause, detail);
    throw MireloError(message);
}

QString TdmSauvRest::Sauvegarde(const QString& dossier, const QString& description) {
    const QString detail = QStringLiteral("TdmSauvRest.Sauvegarde");
    auto fail = [&](const QString& cause) { echec(cause, detail, kEchecSauvegarde); };
    const TListBase b = dm_.BaseCourante();
    const QString outil = dm_.TrouverOutil(QStringLiteral("mariadb-dump"));
    if (outil.isEmpty()) fail(QStringLiteral("Mirelo : mySQLDump non trouvé."));
    if (dm_.MotDePasse() == kErreur) fail(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe."));
    static const QRegularExpression prefixe(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (!NomBaseValide(b.BASE) || !prefixe.match(b.PREF).hasMatch()) fail(QStringLiteral("Mirelo : Base invalide : ") + b.BASE.left(64));
    Compte compte;
    try {
        compte = LireCompte(b.USER);
    } catch (const MireloError& e) {
        fail(e.text());
    }
    Nettoyage temporaires;
    QString dump, journal;
    try {
        dump = dm_.NomFichierTemp();
        journal = dm_.NomFichierTemp(QStringLiteral(".log"));
    } catch (const std::exception&) {
        fail(QStringLiteral("Mirelo : Erreur à la création du fichier temporaire."));
    }
    temporaires.fichiers << dump << journal;
    ResultatClient r;
    try {
        r = dm_.Executer(outil,
                         {QStringLiteral("--add-drop-database"), QStringLiteral("--single-transaction"),
                          QStringLiteral("--disable-keys"), QStringLiteral("--routines"), QStringLiteral("--triggers"),
                          QStringLiteral("--quick"), QStringLiteral("--result-file=") + dump,
                          QStringLiteral("--log-error=") + journal, QStringLiteral("--databases"), b.BASE},
                         {}, delaiDump_);
    } catch (const MireloError& e) {
        fail(e.text());
    }
    if (!r.demarre) fail(QStringLiteral("Mirelo : Erreur à la création du processus."));
    if (!r.fini) fail(QStringLiteral("Mirelo : La sauvegarde SQL n'est pas valide."));
    {
        QFile log(journal);
        if (!log.open(QIODevice::ReadOnly)) fail(QStringLiteral("Mirelo : Fichier de log de la sauvegarde absent."));
        const QString t = QString::fromUtf8(log.readAll()).trimmed();
        if (!t.isEmpty()) fail(QStringLiteral("Mirelo : Erreur lors de l'exécution de la sauvegarde : ") + t);
        if (r.code != 0) fail(QStringLiteral("Mirelo : Erreur lors de l'exécution de la sauvegarde : ") + sansAvertissements(r.sortie));
    }
    // The account's rights, read as the maintenance account, the account's name quoted.
    QStringList lignes;
    try {
        db::Query q(&dm_.Connexion(), QStringLiteral("SHOW GRANTS FOR ") + compte.Quote());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) lignes << q.Fields(0).AsString();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : La sauvegarde des droits n'est pas valide.") + QStringLiteral(" ") + texte(e));
    }
    {
        QFile f(dump);
        if (!f.open(QIODevice::ReadOnly) || f.size() < 45) fail(QStringLiteral("Mirelo : La sauvegarde SQL n'est pas valide."));
        f.seek(f.size() - 45);
        if (!f.read(45).contains("-- Dump completed on")) fail(QStringLiteral("Mirelo : La sauvegarde SQL n'est pas valide."));
    }
    std::vector<Droit> droits;
    try {
        droits = VerifierDroits(lignes, b.BASE, compte, true, b.PROC);
    } catch (const MireloError& e) {
        fail(e.text());
    }
    {
        QFile f(dump);
        QByteArray texteDroits = "-- Grants for " + compte.nom.toUtf8() + "@" + compte.hote.toUtf8() + "\r\n";
        for (const Droit& d : droits) texteDroits += d.Ligne(compte).toUtf8() + "\r\n";
        // The flush is checked too: a full disk refuses the buffered bytes only then.
        if (!f.open(QIODevice::Append) || f.write(texteDroits) != texteDroits.size() || !f.flush())
            fail(QStringLiteral("Mirelo : Erreur lors de l'insertion des droits : ") + f.errorString());
    }
    const QDateTime date = QFileInfo(dump).lastModified();
    const QString dossierNet = QDir::cleanPath(dossier.trimmed());
    // Two backups within one second must not share a file: the second would replace the first, and
    // the purge of the older history line would later delete the newer archive.
    QString archive;
    for (int s = 0; archive.isEmpty() || QFileInfo::exists(archive) || QFileInfo(archive).isSymLink(); ++s) {
        if (s > 3600) fail(QStringLiteral("Mirelo : Erreur lors de la création du fichier destination : ") + archive);
        archive = QDir(dossierNet).filePath(b.PREF + QLatin1Char('_') + date.addSecs(s).toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                                            QStringLiteral(".mbk"));
    }
    qint64 taille = 0;
    try {
        const QString entree = QFileInfo(dump).fileName();
        zip::ZipWriteOptions o;
        o.compressionLevel = 9;
        o.encryption = zip::ZipEncryption::Traditional;
        o.password = MotDePasseArchive(entree).toLatin1();
        o.comment = b.BASE;
        // Archives hold the whole base: owner-only from their first byte.
        const mode_t ancien = ::umask(077);
        try {
            auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Create);
            z->SetArchiveComment(EncoderCommentaire(description.left(40)));
            z->AddFile(entree, dump, o);
            z->Commit();
        } catch (...) {
            ::umask(ancien);
            throw;
        }
        ::umask(ancien);
        QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        taille = QFileInfo(archive).size();
    } catch (const std::exception& e) {
        QFile::remove(archive);
        fail(QStringLiteral("Mirelo : Erreur lors de la création du fichier destination : ") + texte(e));
    }
    try {
        TdmHistoriqueOp h(dm_);
        try {
            h.AjouterOperation(b.BASE, QLatin1Char('B'), taille, description, emplacementParDefaut(dossierNet, b.BASE, dm_.Serveur()),
                               archive, date);
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de l'ajout de la sauvegarde à l'historique : ") + texte(e), detail);
        }
        h.Epuration(b.BASE, b.PREF);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de l'ajout de la sauvegarde à l'historique : ") + texte(e), detail);
    }
    return archive;
}

bool TdmSauvRest::archiveValide(const QString& archive, QString& entree, QDateTime* date, QString* commentaire) {
    auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
    const auto entrees = z->Entries();
    if (entrees.size() != 1) return false;
    const zip::ZipEntryInfo& e = entrees.front();
    if (!e.name.toLower().endsWith(QLatin1String(".tmp")) || !zip::IsBareFileName(e.name) ||
        e.encryption == zip::ZipEncryption::None || e.comment != dm_.BaseCourante().BASE)
        return false;
    entree = e.name;
    if (date) *date = e.modified;
    if (commentaire) *commentaire = DecoderCommentaire(z->ArchiveComment());
    return true;
}

bool TdmSauvRest::InfosSauvegarde(const QString& archive, TSauvInfos& infos) {
    try {
        if (!QFileInfo(archive).isFile()) return false;
        QString entree;
        TSauvInfos i;
        i.chemin = archive;
        if (!archiveValide(archive, entree, &i.date, &i.commentaire)) return false;
        infos = i;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TdmSauvRest::charger(const QString& entree, QString& sortie) {
    const ResultatClient r = dm_.Executer(dm_.TrouverOutil(QStringLiteral("mariadb")),
                                          {QStringLiteral("--sandbox"), QStringLiteral("--batch")}, entree);
    sortie = r.demarre ? sansAvertissements(r.sortie) : QStringLiteral("Erreur à la création du processus.");
    return r.demarre && r.fini && r.code == 0 && sortie.isEmpty();
}

void TdmSauvRest::Restauration(const QString& archive, bool enregistrer) {
    const QString detail = QStringLiteral("TdmSauvRest.Restauration");
    auto fail = [&](const QString& cause) { echec(cause, detail, kEchecRestauration); };
    const QDateTime debut = QDateTime::currentDateTime();
    const TListBase b = dm_.BaseCourante();
    if (dm_.TrouverOutil(QStringLiteral("mariadb")).isEmpty()) fail(QStringLiteral("Mirelo : mySQL.exe non trouvé."));
    if (!NomBaseValide(b.BASE)) fail(kPasValide);
    Compte compte;
    try {
        compte = LireCompte(b.USER);
    } catch (const MireloError& e) {
        fail(e.text());
    }
    QString entree, commentaire;
    try {
        if (!archiveValide(archive, entree, nullptr, &commentaire)) fail(kPasValide);
    } catch (const MireloError&) {
        throw;
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'ouverture du fichier : ") + texte(e));
    }
    const qint64 taille = QFileInfo(archive).size();
    if (dm_.MotDePasse() == kErreur) fail(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe."));
    Nettoyage temporaires;
    const QString dump = dm_.NomFichierTemp();
    temporaires.fichiers << dump;
    try {
        auto z = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
        auto f = creerPrive(dump);
        zip::ZipLimits limites;
        limites.maxEntrySize = qint64(64) << 30;
        limites.maxTotalSize = limites.maxEntrySize;
        limites.maxRatio = 1000;
        z->ReadChunks(entree, MotDePasseArchive(entree).toLatin1(), limites, [&](const char* d, qint64 n) {
            if (f->write(d, n) != n) throw MireloError(f->errorString());
        });
        if (!f->flush()) throw MireloError(f->errorString());  // a full disk shows only here
        f->close();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'extraction : ") + texte(e));
    }
    // Nothing reaches the server before the whole dump was read and judged.
    QStringList bases;
    try {
        bases = dm_.Bases();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : ") + texte(e));
    }
    const Verdict v = VerifierDump(dump, b.BASE, bases);
    if (v.moteurRefuse) fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : Moteur de stockage incorrect."));
    if (!v.valide) {
        dm_.Log('I', QStringLiteral("Mirelo : ") + v.raison, detail);
        fail(kPasValide);
    }
    std::vector<Droit> droits;
    try {
        droits = VerifierDroits(v.lignesDroits, b.BASE, compte, false, 0);
    } catch (const MireloError& e) {
        dm_.Log('I', e.text(), detail);
        fail(kPasValide);
    }
    // The two loads' inputs: the dump without its rights lines and without its own drop of the base
    // (each load's base is dropped here first, by the call that copes with what the server may leave
    // in the folder; the load's CREATE DATABASE IF NOT EXISTS then goes into an emptied folder too),
    // its database lines renamed for the trial load.
    const QString rst = b.BASE + QStringLiteral("_rst");
    const QString entreeRst = dm_.NomFichierTemp(QStringLiteral(".sql"));
    const QString entreeBase = dm_.NomFichierTemp(QStringLiteral(".sql"));
    temporaires.fichiers << entreeRst << entreeBase;
    try {
        QFile src(dump);
        if (!src.open(QIODevice::ReadOnly)) throw MireloError(src.errorString());
        auto a = creerPrive(entreeRst);
        auto c = creerPrive(entreeBase);
        const QByteArray ancien = "`" + b.BASE.toLatin1() + "`", nouveau = "`" + rst.toLatin1() + "`";
        while (!src.atEnd()) {
            QByteArray ligne = src.readLine();
            if (ligne.startsWith("-- Dump completed on")) break;
            if (ligne.startsWith("/*!40000 DROP DATABASE IF EXISTS ")) continue;
            c->write(ligne);
            // The check made sure every database line names the base alone.
            if (LigneDeBase(ligne)) ligne.replace(ancien, nouveau);
            a->write(ligne);
        }
        if (!a->flush() || !c->flush()) throw MireloError(a->errorString());
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'extraction : ") + texte(e));
    }
    db::Connection& cx = dm_.Connexion();
    QString sortie;
    try {
        if (!schema::DropDatabase(cx, rst)) dm_.Log('I', QStringLiteral("Mirelo : Le dossier vide de ") + rst + QStringLiteral(" est réutilisé."), detail);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
    }
    if (!charger(entreeRst, sortie)) {
        try {
            schema::DropDatabase(cx, rst);
        } catch (...) {
        }
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + sortie);
    }
    // The dump loads: the current base may go. MariaDB cannot rename a base, so the same dump is
    // loaded again under its own name; the trial copy stays until that succeeded.
    try {
        if (!schema::DropDatabase(cx, b.BASE))
            dm_.Log('I', QStringLiteral("Mirelo : Le dossier vide de ") + b.BASE + QStringLiteral(" est réutilisé."), detail);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Mirelo : La base restaurée est conservée sous le nom ") + rst + QLatin1Char('.'), detail);
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
    }
    if (!charger(entreeBase, sortie)) {
        dm_.Log('E', QStringLiteral("Mirelo : La base restaurée est conservée sous le nom ") + rst + QLatin1Char('.'), detail);
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + sortie);
    }
    // The base is back under its own name: the trial copy has served.
    try {
        if (!schema::DropDatabase(cx, rst))
            dm_.Log('E', QStringLiteral("Mirelo : Le serveur n'a pas pu supprimer le dossier vide de ") + rst + QLatin1Char('.'), detail);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de la suppression de ") + rst + QStringLiteral(" : ") + texte(e), detail);
    }
    try {
        // The account keeps its password when it exists; a new one gets a random password that
        // nobody knows until an administrator sets it. The server takes no placeholder in CREATE
        // USER: the password is written out, made only of letters and digits drawn here.
        QByteArray hasard(24, '\0');
        for (char& ch : hasard) ch = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"[QRandomGenerator::system()->bounded(57)];
        cx.Execute(QStringLiteral("CREATE USER IF NOT EXISTS ") + compte.Quote() + QStringLiteral(" IDENTIFIED BY '") +
                   QString::fromLatin1(hasard) + QLatin1Char('\''));
        for (const Droit& d : droits) cx.Execute(d.Instruction(compte));
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'attribution des droits : ") + texte(e));
    }
    if (enregistrer) {
        try {
            TdmHistoriqueOp h(dm_);
            h.AjouterOperation(b.BASE, QLatin1Char('R'), taille, commentaire,
                               emplacementParDefaut(QFileInfo(archive).absolutePath(), b.BASE, dm_.Serveur()), archive, debut);
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de l'ajout de la sauvegarde à l'historique : ") + texte(e), detail);
        }
    }
}

bool TdmSauvRest::RestaurerSeul(const QString& archive, const std::function<bool()>& reessayer) {
    if (!dm_.AttendreSeul(reessayer)) return false;
    Restauration(archive, true);
    return true;
}

bool TdmSauvRest::SupprimerSeul(const std::function<bool()>& reessayer) {
    if (!dm_.AttendreSeul(reessayer)) return false;
    const TListBase b = dm_.BaseCourante();
    // The maintenance connection is closed first: the deletion must not wait on it.
    dm_.Fermer();
    SupprimeBase(b.BASE, b.USER);
    return true;
}

void TdmSauvRest::SupprimeBase(const QString& base, const QString& compte) {
    const QString detail = QStringLiteral("TdmSauvRest.SupprimeBase");
    auto fail = [&](const QString& cause) { echec(cause, detail, kEchecSuppression); };
    if (dm_.MotDePasse() == kErreur) fail(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe."));
    if (!NomBaseValide(base)) fail(QStringLiteral("Mirelo : Erreur lors de la suppression : base invalide."));
    Compte c;
    try {
        c = LireCompte(compte);
    } catch (const MireloError& e) {
        fail(e.text());
    }
    try {
        db::Connection& cx = dm_.Connexion();
        if (!schema::DropDatabase(cx, base)) throw MireloError(QStringLiteral("le serveur n'a pas pu supprimer le dossier de la base."));
        cx.Execute(QStringLiteral("DROP USER IF EXISTS ") + c.Quote());
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de la suppression : ") + texte(e));
    }
}

}  // namespace qor::mirelo
