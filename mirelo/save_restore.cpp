#include "mirelo/save_restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <future>
#include <mutex>
#include <optional>
#include <utility>
#include <sys/stat.h>

#include "mirelo/base_objects.h"
#include "mirelo/operation_history.h"
#include "framework/site_password/site_password.h"
#include "db/year_database.h"
#include "platform/db/query.h"
#include "platform/zip/zip_archive.h"

namespace qor::mirelo {

namespace {

const QString kEchecSauvegarde = QStringLiteral("Une erreur est survenue lors de la sauvegarde.");
const QString kEchecRestauration = QStringLiteral("Une erreur est survenue lors de la restauration.");
const QString kEchecSuppression = QStringLiteral("Une erreur est survenue lors de la suppression de la base.");
const QString kPasValide = QStringLiteral("Mirelo : La sauvegarde n'est pas valide.");

// The work files of an operation, removed at its end, inside the work folder only.
struct Nettoyage {
    QString racine;
    QStringList fichiers;
    ~Nettoyage() {
        for (const QString& f : fichiers)
            if (const QString sur = CheminSousRacine(f, racine); !sur.isEmpty()) QFile::remove(sur);
    }
};

QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString sansAvertissements(const QByteArray& sortie) {
    QStringList gardees;
    for (const QString& l : QString::fromUtf8(sortie).split(QLatin1Char('\n')))
        if (!l.contains(QLatin1String("[WARNING]"), Qt::CaseInsensitive)) gardees << l;
    return gardees.join(QLatin1Char('\n')).trimmed();
}

// The archive's dump inflated on a thread of its own into a few megabytes of chunks ahead of the
// reader, so that the load starts at the dump's first bytes instead of after the whole was extracted
// (and the dump, the base in plain text, is never written to the disk). The reader takes it line by
// line; the extraction's failure (a wrong password, a bad checksum, a size other than the declared
// one) reaches the reader when it gets there, that is at the latest once the whole dump has passed.
// Ending the object stops the extraction and waits for its thread.
class DumpExtrait {
  public:
    DumpExtrait(std::unique_ptr<zip::ZipArchive> archive, const QString& entree, const QByteArray& motDePasse,
                const zip::ZipLimits& limites)
        : archive_(std::move(archive)) {
        fil_ = std::thread([this, entree, motDePasse, limites] {
            try {
                archive_->ReadChunks(entree, motDePasse, limites, [this](const char* d, qint64 n) {
                    std::unique_lock<std::mutex> garde(verrou_);
                    place_.wait(garde, [this] { return arret_ || enAttente_ < kAvance; });
                    if (arret_) throw Arret{};
                    morceaux_.emplace_back(d, static_cast<qsizetype>(n));
                    enAttente_ += n;
                    pret_.notify_one();
                });
            } catch (const Arret&) {
            } catch (...) {
                const std::lock_guard<std::mutex> garde(verrou_);
                erreur_ = std::current_exception();
            }
            const std::lock_guard<std::mutex> garde(verrou_);
            fini_ = true;
            pret_.notify_one();
        });
    }
    ~DumpExtrait() {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            arret_ = true;
            place_.notify_one();
        }
        fil_.join();
    }
    DumpExtrait(const DumpExtrait&) = delete;
    DumpExtrait& operator=(const DumpExtrait&) = delete;

    // The dump's first `n` bytes, fewer when it is shorter (nothing is taken from what follows).
    QByteArray Debut(qsizetype n) {
        while (tampon_.size() - pos_ < n && remplir()) {
        }
        return tampon_.mid(pos_, n);
    }
    // The next line with its end of line (the last may have none), false at the dump's end.
    bool Ligne(QByteArray& ligne) {
        for (qsizetype vu = 0;;) {  // the bytes after pos_ already searched
            const qsizetype fin = tampon_.indexOf('\n', pos_ + vu);
            if (fin >= 0) {
                ligne = tampon_.mid(pos_, fin + 1 - pos_);
                pos_ = fin + 1;
                return true;
            }
            vu = tampon_.size() - pos_;
            if (!remplir()) break;
        }
        if (pos_ >= tampon_.size()) return false;
        ligne = tampon_.mid(pos_);
        pos_ = tampon_.size();
        return true;
    }

  private:
    struct Arret {};
    static constexpr qint64 kAvance = qint64(8) << 20;
    // Appends the next chunk to the buffer (dropping what was read), false at the end; raises the
    // extraction's failure.
    bool remplir() {
        QByteArray morceau;
        {
            std::unique_lock<std::mutex> garde(verrou_);
            pret_.wait(garde, [this] { return !morceaux_.empty() || fini_; });
            if (morceaux_.empty()) {
                if (erreur_) std::rethrow_exception(erreur_);
                return false;
            }
            morceau = std::move(morceaux_.front());
            morceaux_.pop_front();
            enAttente_ -= morceau.size();
            place_.notify_one();
        }
        if (pos_ > 0) {
            tampon_.remove(0, pos_);
            pos_ = 0;
        }
        tampon_ += morceau;
        return true;
    }
    std::unique_ptr<zip::ZipArchive> archive_;
    std::mutex verrou_;
    std::condition_variable pret_, place_;
    std::deque<QByteArray> morceaux_;
    qint64 enAttente_ = 0;
    bool fini_ = false, arret_ = false;
    std::exception_ptr erreur_;
    QByteArray tampon_;
    qsizetype pos_ = 0;
    std::thread fil_;
};

// The triggers of the trial base's tables taken off while the dump still loads, so that few are left
// to take off once it has loaded (a table with triggers cannot move to another base, and the server
// makes such changes one at a time). A table is taken on once a table the dump begins after it
// exists: the client runs the dump in order, so every statement before that one, the table's own
// triggers among them, has run. Each trigger's definition is read before it is dropped, and judged
// after the load with the base's other objects; a trigger the dump makes on a table later stays in
// the trial base and is read after the load. Nothing here fails the restore: what this leaves is
// taken off after the load as before.
class DeclencheursOtes {
  public:
    DeclencheursOtes(const db::ConnectionParams& parametres, const QString& essai) {
        fil_ = std::thread([this, parametres, essai] { travailler(parametres, essai); });
    }
    ~DeclencheursOtes() { Arreter(); }
    DeclencheursOtes(const DeclencheursOtes&) = delete;
    DeclencheursOtes& operator=(const DeclencheursOtes&) = delete;

    // A table the dump begins, in the dump's order (a name seen before is not taken again).
    void Table(const QString& table) {
        const std::lock_guard<std::mutex> garde(verrou_);
        if (!vues_.contains(table.toLower())) {
            vues_.insert(table.toLower());
            ordre_ << table;
        }
    }
    // Ends the work once the table in hand is done; Otes() and Tables() are final after it.
    void Arreter() {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            arret_ = true;
            reveil_.notify_one();
        }
        if (fil_.joinable()) fil_.join();
    }
    // The triggers taken off, table by table in the dump's order, each table's in firing order.
    const std::vector<ObjetBase>& Otes() const { return otes_; }
    // The tables that had triggers taken off.
    QStringList Tables() const {
        QStringList r;
        for (const ObjetBase& o : otes_)
            if (!r.contains(o.table, Qt::CaseInsensitive)) r << o.table;
        return r;
    }

  private:
    void travailler(const db::ConnectionParams& parametres, const QString& essai) {
        try {
            db::Connection c;
            c.Open(parametres);
            qsizetype faites = 0;
            for (;;) {
                QStringList ordre;
                {
                    std::unique_lock<std::mutex> garde(verrou_);
                    reveil_.wait_for(garde, std::chrono::milliseconds(100), [this] { return arret_; });
                    if (arret_) return;
                    ordre = ordre_;
                }
                if (ordre.size() <= faites + 1) continue;
                QSet<QString> existantes;
                for (const QString& t : TablesBase(c, essai)) existantes.insert(t.toLower());
                qsizetype jusque = faites;
                for (qsizetype i = ordre.size() - 1; i > faites; --i)
                    if (existantes.contains(ordre[i].toLower())) {
                        jusque = i;
                        break;
                    }
                for (; faites < jusque; ++faites) {
                    {
                        const std::lock_guard<std::mutex> garde(verrou_);
                        if (arret_) return;
                    }
                    OterDeclencheursTable(c, essai, ordre[faites], otes_);
                }
            }
        } catch (const std::exception&) {
            // What is left is taken off after the load.
        }
    }
    std::mutex verrou_;
    std::condition_variable reveil_;
    QStringList ordre_;
    QSet<QString> vues_;
    bool arret_ = false;
    std::vector<ObjetBase> otes_;
    std::thread fil_;
};

// The objects read from the trial base after its load with the triggers taken off during it: for
// each table, those taken off first (the dump made them first), then those it still holds.
std::vector<ObjetBase> avecOtes(const std::vector<ObjetBase>& otes, const std::vector<ObjetBase>& lus) {
    if (otes.empty()) return lus;
    const auto declencheur = [](const ObjetBase& o) { return o.type == ObjetBase::Type::Declencheur; };
    std::vector<ObjetBase> r;
    for (const ObjetBase& o : lus)
        if (o.type == ObjetBase::Type::Procedure || o.type == ObjetBase::Type::Fonction) r.push_back(o);
    QStringList tables;
    for (const auto* liste : {&otes, &lus})
        for (const ObjetBase& o : *liste)
            if (declencheur(o) && !tables.contains(o.table, Qt::CaseInsensitive)) tables << o.table;
    for (const QString& t : tables)
        for (const auto* liste : {&otes, &lus})
            for (const ObjetBase& o : *liste)
                if (declencheur(o) && o.table.compare(t, Qt::CaseInsensitive) == 0) r.push_back(o);
    for (const ObjetBase& o : lus)
        if (o.type == ObjetBase::Type::Vue) r.push_back(o);
    return r;
}

struct ObjetsSuite {
    QString base;  // the base they were read from
    std::vector<ObjetBase> objets;
};

// The routines, triggers and views a year base is made with, read from a base made from db/ for the
// purpose and dropped after. They are the program's own: read once while it runs.
const ObjetsSuite& objetsDeLaSuite(db::Connection& cx, const QString& base) {
    static std::mutex verrou;
    static std::optional<ObjetsSuite> lus;
    const std::lock_guard<std::mutex> garde(verrou);
    if (lus) return *lus;
    ObjetsSuite r;
    r.base = base + QStringLiteral("_ref");
    GardeBaseCourante courante(cx);
    schema::DropDatabase(cx, r.base, true);
    schema::CreateYearDatabase(cx, r.base);
    try {
        r.objets = LireObjets(cx, r.base);
    } catch (...) {
        try {
            schema::DropDatabase(cx, r.base);
        } catch (...) {
        }
        throw;
    }
    schema::DropDatabase(cx, r.base);
    lus = std::move(r);
    return *lus;
}

qint64 compterLignes(db::Connection& cx, const QString& sql, const std::vector<std::pair<QString, QString>>& valeurs) {
    db::Query q(&cx, sql);
    for (const auto& [nom, valeur] : valeurs) q.ParamByName(nom).SetAsString(valeur);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The base's account gets exactly what the creation of a year base grants, by the same call, which
// revokes first what older grants left on this base. An existing account keeps its password; a new
// one gets a random password drawn here, which nobody knows until an administrator sets one.
void donnerDroits(db::Connection& cx, const QString& base, const Compte& compte) {
    const bool existe = compterLignes(cx, QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = :u AND Host = :h"),
                                      {{QStringLiteral("u"), compte.nom}, {QStringLiteral("h"), compte.hote}}) > 0;
    if (existe) {
        schema::GrantApplicationAccount(cx, base, compte.nom, compte.hote);
        return;
    }
    QByteArray hasard(24, '\0');
    for (char& ch : hasard) ch = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"[QRandomGenerator::system()->bounded(57)];
    schema::GrantApplicationAccount(cx, base, compte.nom, compte.hote, QString::fromLatin1(hasard));
}

}  // namespace

TdmSauvRest::TdmSauvRest(TdmMain& dm) : dm_(dm) {}

QString DossierParDefaut(const QString& base) {
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/Zuverov/Svg/") + base);
}

bool EmplacementParDefaut(const QString& dossier, const QString& base, const QString& serveur) {
    return QDir::cleanPath(dossier).toLower() == DossierParDefaut(base).toLower() &&
           serveur.toLower() != QLatin1String("localhost");
}

int AnneeDeLEntree(const TListBase& b) {
    static const QRegularExpression base(QStringLiteral("^qor(\\d{4})$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression section(QStringLiteral("^ANNEE(\\d{4})$"), QRegularExpression::CaseInsensitiveOption);
    for (const auto& [motif, texte] : {std::pair{&base, b.BASE}, {&section, b.section}, {&base, b.PREF}}) {
        const auto m = motif->match(texte.trimmed());
        if (m.hasMatch()) return m.captured(1).toInt();
    }
    return 0;
}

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
    temporaires.racine = dm_.RepTemp();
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
        // Appended to the dump the server's tool wrote, a private work file. Not through WholeFile: it
        // would write the whole dump again (the base's size) for a few lines, and the archive made from
        // it is what is written whole; the dump is checked again whole when it is read back. The flush
        // is checked too: a full disk refuses the buffered bytes only then.
        if (!f.open(QIODevice::Append) || f.write(texteDroits) != texteDroits.size() || !f.flush())
            fail(QStringLiteral("Mirelo : Erreur lors de l'insertion des droits : ") + f.errorString());
    }
    const QDateTime date = QFileInfo(dump).lastModified();
    // The archive goes into the chosen folder as it truly is (its links resolved): the history names
    // that path, and the purge later removes only what lies there.
    const QString dossierNet = QFileInfo(QDir::cleanPath(dossier.trimmed())).canonicalFilePath();
    if (dossierNet.isEmpty()) fail(QStringLiteral("Mirelo : Erreur lors de la création du fichier destination : ") + dossier);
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
        if (const QString sur = CheminSousRacine(archive, dossierNet); !sur.isEmpty()) QFile::remove(sur);
        fail(QStringLiteral("Mirelo : Erreur lors de la création du fichier destination : ") + texte(e));
    }
    try {
        TdmHistoriqueOp h(dm_);
        try {
            h.AjouterOperation(b.BASE, QLatin1Char('B'), taille, description, EmplacementParDefaut(dossierNet, b.BASE, dm_.Serveur()),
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

bool TdmSauvRest::charger(const std::function<TdmMain::Alimentation(QByteArray&)>& source, QString& sortie) {
    const ResultatClient r = dm_.ExecuterAlimente(dm_.TrouverOutil(QStringLiteral("mariadb")),
                                                  {QStringLiteral("--sandbox"), QStringLiteral("--batch")}, source);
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
    // The objects of the base being replaced are read on a connection of their own while the archive
    // is read and judged here (the server is idle meanwhile). Whatever fails before the load waits
    // for the reading to end (the future's end).
    const db::ConnectionParams parametres = dm_.ParametresMaintenance();
    std::future<std::vector<ObjetBase>> actuelsLus = std::async(std::launch::async, [parametres, base = b.BASE]() {
        db::Connection c;
        c.Open(parametres);
        return LireObjets(c, base);
    });
    // The dump is inflated while it loads (DumpExtrait); its header, read first, says which server
    // made it. A dump made by an older server is adapted to this one line by line (no adapted text
    // spans two lines) before the check below: the check judges what will load.
    std::optional<DumpExtrait> extrait;
    QString version;
    try {
        zip::ZipLimits limites;
        limites.maxEntrySize = qint64(64) << 30;
        limites.maxTotalSize = limites.maxEntrySize;
        limites.maxRatio = 1000;
        extrait.emplace(zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read), entree,
                        MotDePasseArchive(entree).toLatin1(), limites);
        version = VersionServeurDebut(extrait->Debut(2501));
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'extraction : ") + texte(e));
    }
    const std::vector<Adaptation> adaptations = AdaptationsDump(version, dm_.Serveur());
    std::deque<QByteArray> adaptees;  // the lines an adapted line became, not yet taken
    // The dump's next line as it loads, false at its end; raises the extraction's failure.
    auto ligneSuivante = [&](QByteArray& ligne) {
        if (adaptees.empty()) {
            if (!extrait->Ligne(ligne)) return false;
            if (adaptations.empty()) return true;
            for (const Adaptation& a : adaptations) ligne.replace(a.cherche, a.remplace);
            for (qsizetype debutLigne = 0; debutLigne < ligne.size();) {
                const qsizetype fin = ligne.indexOf('\n', debutLigne);
                const qsizetype apres = fin < 0 ? ligne.size() : fin + 1;
                adaptees.push_back(ligne.mid(debutLigne, apres - debutLigne));
                debutLigne = apres;
            }
            if (adaptees.empty()) return true;  // a line the adaptations emptied
        }
        ligne = std::move(adaptees.front());
        adaptees.pop_front();
        return true;
    };
    const QString rst = b.BASE + QStringLiteral("_rst");
    // The bases the dump may not name: read before anything is loaded.
    QStringList bases;
    try {
        bases = dm_.Bases();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : ") + texte(e));
    }
    db::Connection& cx = dm_.Connexion();
    QString sortie;
    QStringList tablesDeclencheurs;
    std::optional<DeclencheursOtes> otes;
    auto supprimerEssai = [&] {
        if (otes) {
            otes->Arreter();
            for (const QString& t : otes->Tables())
                if (!tablesDeclencheurs.contains(t, Qt::CaseInsensitive)) tablesDeclencheurs << t;
        }
        try {
            // A load whose client died may still run on the server and write into the trial base while
            // it is dropped: its statements are ended first, and their end awaited (a drop racing it
            // leaves a file behind that no later drop removes). Only the load's own session.
            TerminerSessionsEssai(cx, rst);
            if (!SupprimerEssai(cx, rst, tablesDeclencheurs))
                dm_.Log('E', QStringLiteral("Mirelo : Le serveur n'a pas pu supprimer le dossier vide de ") + rst + QLatin1Char('.'), detail);
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de la suppression de ") + rst + QStringLiteral(" : ") + texte(e), detail);
        }
    };
    // Every failure from here on leaves the base as it was: the trial base goes, then the message.
    auto abandonner = [&](const QString& cause) {
        supprimerEssai();
        fail(cause);
    };
    // A load an earlier restore of this base left running on the server ends first: this one takes
    // its lock, and nothing but this load writes into the trial base.
    int chargementAnterieur = 0;
    try {
        chargementAnterieur = TerminerSessionsEssai(cx, rst);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
    }
    if (chargementAnterieur != 0)
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : le serveur n'a pas arrêté le "
                            "chargement d'une restauration précédente de cette base ; réessayez dans quelques minutes."));
    try {
        if (!schema::DropDatabase(cx, rst)) dm_.Log('I', QStringLiteral("Mirelo : Le dossier vide de ") + rst + QStringLiteral(" est réutilisé."), detail);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
    }
    // The dump is judged while it loads, into the trial base alone: every line is judged before the
    // client gets it, on itself and what came before (VerificationDump), so that no statement the
    // check refuses ever reaches the server; once a line is refused the client is killed at once, the
    // trial base dropped, and the base never touched. What the client gets: the dump without its
    // rights lines and without its own drop of the base (the trial base was dropped just above, by
    // the call that copes with what the server may leave in the folder; the load's CREATE DATABASE IF
    // NOT EXISTS then goes into an emptied folder too), its database lines renamed for the trial base.
    // The base under its own name is only ever replaced whole, by moving the checked content in.
    VerificationDump verification(b.BASE, bases, TablesMemoireSuite());
    bool chargement = false;
    {
        const QByteArray ancien = "`" + b.BASE.toLatin1() + "`", nouveau = "`" + rst.toLatin1() + "`";
        QString erreurExtraction;
        auto lire = [&](QByteArray& ligne) {
            try {
                return ligneSuivante(ligne);
            } catch (const std::exception& e) {
                erreurExtraction = texte(e);
                return false;
            }
        };
        bool premierMorceau = true;
        auto source = [&](QByteArray& morceau) {
            // The load's own lock first (the session that holds it is the load's), then the dump's
            // lines, a few hundred kilobytes at a time.
            if (std::exchange(premierMorceau, false)) morceau = DebutChargement(rst);
            while (morceau.size() < (qsizetype(1) << 18)) {
                QByteArray ligne;
                if (!lire(ligne)) return erreurExtraction.isEmpty() ? TdmMain::Alimentation::Fin : TdmMain::Alimentation::Abandon;
                if (!verification.Ligne(ligne)) return TdmMain::Alimentation::Abandon;
                if (!verification.TableCommencee().isEmpty()) otes->Table(verification.TableCommencee());
                if (verification.Termine()) continue;  // the end line, then the rights lines: checked, never loaded
                if (ligne.startsWith("/*!40000 DROP DATABASE IF EXISTS ")) continue;
                // The check made sure every database line names the base alone.
                if (LigneDeBase(ligne)) ligne.replace(ancien, nouveau);
                morceau += ligne;
            }
            return TdmMain::Alimentation::Suite;
        };
        otes.emplace(parametres, rst);
        try {
            chargement = charger(source, sortie);
        } catch (const std::exception& e) {
            abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
        }
        // The rest of a dump refused or cut short by the client's end is still judged: its verdict
        // comes first; an archive that cannot be read whole is refused before any verdict.
        for (QByteArray ligne; erreurExtraction.isEmpty() && lire(ligne) && verification.Ligne(ligne);) {
        }
        if (!erreurExtraction.isEmpty()) abandonner(QStringLiteral("Mirelo : Erreur lors de l'extraction : ") + erreurExtraction);
        extrait.reset();
    }
    const Verdict v = verification.Fin();
    if (v.moteurRefuse)
        abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : Moteur de stockage incorrect."));
    if (!v.valide) {
        dm_.Log('I', QStringLiteral("Mirelo : ") + v.raison, detail);
        abandonner(kPasValide);
    }
    // The rights lines are checked (an archive naming another account or more rights is refused) but
    // never replayed: older archives carry the grants of their time (ALL PRIVILEGES on the base,
    // PROCESS), known lines that the year's own grant replaces.
    try {
        VerifierDroits(v.lignesDroits, b.BASE, compte, false, 0);
    } catch (const MireloError& e) {
        dm_.Log('I', e.text(), detail);
        abandonner(kPasValide);
    }
    if (!chargement) abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + sortie);
    // What the load stored is judged before anything may call it: routines, triggers and views are
    // the suite's own or can never act with more rights than the base's account. An object the base
    // being replaced holds as it is (the usual restore: the same base, a few days older) passes
    // whatever the suite holds: the suite's own objects are read (from a base made from db/, which
    // costs the server a few seconds) only when some object passes neither that way nor by the
    // account's rules, and the whole judged again with them.
    QString refus;
    std::vector<ObjetBase> charges;
    try {
        const std::vector<ObjetBase> actuels = actuelsLus.get();
        otes->Arreter();
        charges = avecOtes(otes->Otes(), LireObjets(cx, rst));
        refus = ObjetsRefuses(charges, rst, {}, {}, compte, actuels, b.BASE);
        if (!refus.isEmpty()) {
            const ObjetsSuite& suite = objetsDeLaSuite(cx, b.BASE);
            refus = ObjetsRefuses(charges, rst, suite.objets, suite.base, compte, actuels, b.BASE);
        }
    } catch (const std::exception& e) {
        abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
    }
    if (!refus.isEmpty()) {
        dm_.Log('I', QStringLiteral("Mirelo : ") + refus, detail);
        abandonner(kPasValide);
    }
    // The loaded tables' engines as the server holds them, whatever statement made the table (a
    // copy of another, a rename): those the line check allows, MEMORY for the suite's own MEMORY
    // tables under their own names only.
    QString moteurHorsRegle;
    try {
        const QSet<QString> memoire = TablesMemoireSuite();
        db::Query q(&cx, QStringLiteral("SELECT TABLE_NAME, ENGINE FROM information_schema.TABLES "
                                        "WHERE TABLE_SCHEMA = :b AND TABLE_TYPE <> 'VIEW'"));
        q.ParamByName(QStringLiteral("b")).SetAsString(rst);
        q.Open();
        for (q.First(); !q.Eof() && moteurHorsRegle.isEmpty(); q.Next()) {
            const QString table = q.Fields(0).AsString(), moteur = q.Fields(1).AsString().toLower();
            if (moteur != QLatin1String("innodb") && moteur != QLatin1String("aria") &&
                !(moteur == QLatin1String("memory") && memoire.contains(table.toLower())))
                moteurHorsRegle = QStringLiteral("moteur %1 de la table %2").arg(moteur, table);
        }
    } catch (const std::exception& e) {
        abandonner(QStringLiteral("Mirelo : Erreur lors de la détection du moteur de stockage : ") + texte(e));
    }
    if (!moteurHorsRegle.isEmpty()) {
        dm_.Log('I', QStringLiteral("Mirelo : ") + moteurHorsRegle, detail);
        abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : Moteur de stockage incorrect."));
    }
    // An archive goes only into the year it holds: the year its base's constants say, not its file's
    // name (an image without constants, the initialisation of an empty base, goes anywhere).
    if (const int attendue = AnneeDeLEntree(b); attendue > 0) {
        int contenue = 0;
        try {
            if (TablesBase(cx, rst).contains(QStringLiteral("CONSTANTES"), Qt::CaseInsensitive)) {
                db::Query q(&cx, QStringLiteral("SELECT ANNEE_EXERCICE FROM `%1`.CONSTANTES ORDER BY CONSTANTES_ID LIMIT 1").arg(rst));
                q.Open();
                if (!q.IsEmpty()) contenue = q.Fields(0).AsInteger();
            }
        } catch (const std::exception& e) {
            abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
        }
        if (contenue > 0 && contenue != attendue) {
            const QString refusAnnee = QStringLiteral("La sauvegarde est celle de l'exercice %1 : elle ne peut pas être restaurée "
                                                 "dans la base %2 de l'exercice %3.")
                                      .arg(contenue)
                                      .arg(b.BASE)
                                      .arg(attendue);
            supprimerEssai();
            echec(QStringLiteral("Mirelo : ") + refusAnnee, detail, refusAnnee);
        }
    }
    // The old tables go aside in the statement that brings the new ones in; the aside base goes once
    // the new content is whole under the base's name.
    // A holding base that still has tables is what a move cut short left of an old base: it is never
    // dropped here.
    const QString attente = b.BASE + QStringLiteral("_anc");
    auto ancienneConservee = [&] {
        try {
            return !TablesBase(cx, attente).isEmpty();
        } catch (const std::exception&) {
            return true;
        }
    };
    if (ancienneConservee())
        abandonner(QStringLiteral("Mirelo : Une ancienne base est conservée sous le nom ") + attente + QLatin1Char('.'));
    try {
        schema::DropDatabase(cx, attente, true);
        tablesDeclencheurs = RemplacerBase(cx, rst, b.BASE, attente, RoutinesEnLatin1(version), &charges);
    } catch (const std::exception& e) {
        if (ancienneConservee())
            dm_.Log('E', QStringLiteral("Mirelo : Une ancienne base est conservée sous le nom ") + attente + QLatin1Char('.'), detail);
        abandonner(QStringLiteral("Mirelo : Erreur lors de l'execution de la restauration : ") + texte(e));
    }
    try {
        if (!schema::DropDatabase(cx, attente))
            dm_.Log('E', QStringLiteral("Mirelo : Le serveur n'a pas pu supprimer le dossier vide de ") + attente + QLatin1Char('.'), detail);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de la suppression de ") + attente + QStringLiteral(" : ") + texte(e), detail);
    }
    supprimerEssai();
    // The account gets what the creation of a year base grants, never the archive's lines.
    try {
        donnerDroits(cx, b.BASE, compte);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Mirelo : Erreur lors de l'attribution des droits : ") + texte(e));
    }
    if (enregistrer) {
        try {
            TdmHistoriqueOp h(dm_);
            h.AjouterOperation(b.BASE, QLatin1Char('R'), taille, commentaire,
                               EmplacementParDefaut(QFileInfo(archive).absolutePath(), b.BASE, dm_.Serveur()), archive, debut);
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("Mirelo : Erreur lors de l'ajout de la sauvegarde à l'historique : ") + texte(e), detail);
        }
    }
}

bool TdmSauvRest::RestaurerSeul(const QString& archive, const std::function<bool()>& reessayer,
                                const std::function<void()>& debut) {
    if (!dm_.AttendreSeul(reessayer)) return false;
    if (debut) debut();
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
