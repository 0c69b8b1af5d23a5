/*
 * Reads how to reach the database server from the settings store, lists the configured bases with
 * their state on the server, and runs external client programs with the maintenance account.
 * ParamBDD has to succeed first: it fills the server, port, password and list path that the later
 * steps read. The connection is opened on first use by Connexion and kept until Fermer, while each
 * client program gets the same account through a short-lived option file. Those option files live
 * in one work folder, created on demand and removed with the object. A password that could not be
 * read does not stop ParamBDD; it makes Ouvrir and executer throw later.
 */
#include "mirelo/mirelo_main.h"

#include <QRegularExpression>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "framework/site_password/maintenance_password.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/query.h"

namespace qor::mirelo {

namespace {

const QString kCle = QStringLiteral("\\SOFTWARE\\Kelvane\\Mirelo");

QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Removes a file of the work folder when it goes out of scope, whatever happened in between.
struct FichierTemporaire {
    // The path goes through CheminSousRacine again at removal, so a file that has become a
    // symbolic link, or now resolves outside `racine`, is left alone.
    QString chemin, racine;
    ~FichierTemporaire() {
        if (const QString sur = CheminSousRacine(chemin, racine); !sur.isEmpty()) QFile::remove(sur);
    }
};

}  // namespace

// Returns the resolved path when it is `racine` or lies below it, otherwise an empty string. Only
// the parent folder has to exist, so a file about to be created can be checked too. With racine
// /tmp/w, the path /tmp/w/../x is cleaned to /tmp/x and refused.
QString CheminSousRacine(const QString& chemin, const QString& racine) {
    const QString r = QFileInfo(racine).canonicalFilePath();
    if (r.isEmpty() || chemin.trimmed().isEmpty()) return {};
    const QFileInfo fi(QDir::cleanPath(QFileInfo(chemin).absoluteFilePath()));
    // The link test covers the last component, which the canonical path of the parent below does
    // not resolve.
    if (fi.isSymLink()) return {};
    const QString dossier = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (dossier.isEmpty()) return {};
    const QString c = QDir(dossier).filePath(fi.fileName());
    // The slash is part of the comparison so that /tmp/wx/a does not pass as being under /tmp/w; a
    // root of "/" already ends with one.
    if (c != r && !c.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'))) return {};
    return c;
}

bool SurMontageReseau(const QString& chemin) {
    struct statfs s {};
    // A path that statfs cannot examine counts as local.
    if (::statfs(QFile::encodeName(chemin).constData(), &s) != 0) return false;
    const auto type = static_cast<unsigned long>(s.f_type);
    return type == 0x6969UL /* NFS */ || type == 0xFF534D42UL /* CIFS */ || type == 0xFE534D42UL /* SMB2 */ ||
           type == 0x517BUL /* SMB */;
}

VersionBase RegleVersion(const QString& ver) {
    // Exactly "digit.digit", compared as numbers with this program's version.
    static const QRegularExpression forme(QStringLiteral("^[0-9]\\.[0-9]$"));
    // The form is tested before any comparison, so "2.10" is Incorrecte, not a newer version, and
    // so is the "?" that ChargerBases puts in when VER is absent.
    if (!forme.match(ver).hasMatch()) return VersionBase::Incorrecte;
    return ComparerVersions(ver, QString::fromLatin1(kVersionMirelo)) > 0 ? VersionBase::TropRecente : VersionBase::Admise;
}

// Initialisation and suppression exclude each other: the first needs a base that is absent from
// the server and has an INIT file, the second a base that is there. ChargerBases empties INIT when
// its file is missing, which also turns initialisation off.
EtatBoutons ActiverBoutons(bool actifs, bool baseChoisie, const TListBase& base) {
    const bool c = actifs && baseChoisie;
    EtatBoutons e;
    e.sauvegarde = c && base.Existe;
    e.restauration = c;
    e.historique = c;
    e.initialisation = c && !base.INIT.isEmpty() && !base.Existe;
    e.suppression = c && base.Existe;
    return e;
}

TdmMain::TdmMain(QStringList arguments, QString dossierProgramme)
    : arguments_(std::move(arguments)), dossier_(std::move(dossierProgramme)),
      reglages_(config::SettingsStore::SystemStorePath()) {
    // This choice decides which set of settings ParamBDD reads, the ones ending in _RES or the
    // ones ending in _LOC.
    reseau_ = (!arguments_.isEmpty() && arguments_.first().toUpper() == QLatin1String("-SRV")) ||
              SurMontageReseau(dossier_);
}

TdmMain::~TdmMain() { SupprimerRepTemp(); }

void TdmMain::Log(char niveau, const QString& t, const QString& detail) const {
    if (journal_) journal_(niveau, t, detail);
}

// Returns 1 when the settings are usable, 0 when the installation lacks something, and 2 when
// reading them threw. Each failure is logged here, so the caller only has to act on the code.
int TdmMain::ParamBDD() {
    const QString detail = QStringLiteral("TdmMain.ParamBDD");
    try {
        config::SettingsStore store(reglages_);
        if (!store.OpenKey(kCle, false)) {
            Log('E', QStringLiteral("Mirelo : Ouverture impossible de \"") + kCle, detail);
            return 0;
        }
        const QString suffixe = reseau_ ? QStringLiteral("_RES") : QStringLiteral("_LOC");
        if (!store.ValueExists(QStringLiteral("INI") + suffixe) || !store.ValueExists(QStringLiteral("SRV") + suffixe)) {
            Log('W', QStringLiteral("Mirelo : Installation incomplète : absence des clés de registre"), detail);
            return 0;
        }
        serveur_ = store.ReadString(QStringLiteral("SRV") + suffixe).trimmed();
        if (serveur_.isEmpty()) serveur_ = QStringLiteral("-");
        cheminListe_ = store.ReadString(QStringLiteral("INI") + suffixe);
        // Without a PORT setting, port_ keeps the value it already had.
        if (store.ValueExists(QStringLiteral("PORT") + suffixe)) port_ = static_cast<unsigned>(store.ReadInteger(QStringLiteral("PORT") + suffixe));
        if (!QFileInfo(cheminListe_).isFile()) {
            Log('W', QStringLiteral("Mirelo : Installation incomplète : absence du fichier INI"), detail);
            return 0;
        }
        QString raison;
        motDePasse_ = LireMotDePasseMaintenance(store.ReadString(QStringLiteral("SECRET") + suffixe), raison);
        // Still goes on to return 1: kErreur stays in motDePasse_ and is turned into an exception
        // where the password is needed.
        if (motDePasse_ == kErreur) Log('W', QStringLiteral("Mirelo : ") + raison, detail);
        const QString outil = store.ReadString(QStringLiteral("OUTIL_REPONSE")).trimmed();
        // Kept only as an absolute path to an executable regular file; anything else leaves the
        // tool empty rather than letting a relative name be searched for.
        outilReponse_ = QFileInfo(outil).isAbsolute() && QFileInfo(outil).isExecutable() && QFileInfo(outil).isFile() ? outil : QString();
        return 1;
    } catch (const std::exception& e) {
        Log('W', QStringLiteral("Paramètrage de la connexion : ") + texte(e), detail);
        return 2;
    }
}

db::ConnectionParams TdmMain::ParametresMaintenance() const {
    db::ConnectionParams p;
    p.host = serveur_;
    p.port = port_;
    p.user = compte_;
    p.password = motDePasse_;
    // The unqualified SCHEMATA and PROCESSLIST in the queries of this class resolve because this
    // is the session's current database.
    p.database = QStringLiteral("information_schema");
    return p;
}

// The reference is valid until the next Fermer or reopening, so callers ask for it again instead
// of storing it.
db::Connection& TdmMain::Connexion() {
    if (!conn_ || !conn_->Connected()) Ouvrir();
    return *conn_;
}

void TdmMain::Ouvrir() {
    if (motDePasse_ == kErreur) throw MireloError(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe."));
    auto c = std::make_unique<db::Connection>();
    c->Open(ParametresMaintenance());
    // Stored only once Open has succeeded; if it throws, conn_ is left as it was.
    conn_ = std::move(c);
}

void TdmMain::Fermer() { conn_.reset(); }

std::vector<TListBase> TdmMain::ChargerBases() {
    config::IniFile ini(cheminListe_);
    std::vector<TListBase> bases;
    for (const QString& s : ini.Sections()) {
        TListBase b;
        b.section = s;
        b.BASE = ini.ReadString(s, QStringLiteral("BASE"));
        b.USER = ini.ReadString(s, QStringLiteral("USER"));
        b.PREF = ini.ReadString(s, QStringLiteral("PREF"));
        b.DESC = ini.ReadString(s, QStringLiteral("DESC"));
        b.INIT = ini.ReadString(s, QStringLiteral("INIT"));
        if (!b.INIT.isEmpty() && !QFileInfo(b.INIT).isFile()) b.INIT.clear();
        // The name is checked first, so an invalid one is marked absent without querying the
        // server. For a valid one this may open the connection, and a failure there ends the whole
        // listing.
        b.Existe = NomBaseValide(b.BASE) && BaseExiste(b.BASE);
        bool ok = false;
        b.PROC = ini.ReadString(s, QStringLiteral("PROC")).trimmed().toInt(&ok);
        // One section whose PROC is missing or not a whole number makes the whole list fail, not
        // just that entry.
        if (!ok) throw MireloError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(ini.ReadString(s, QStringLiteral("PROC"))));
        b.VER = ini.ValueExists(s, QStringLiteral("VER")) ? ini.ReadString(s, QStringLiteral("VER")).trimmed() : QStringLiteral("?");
        b.TRI = ini.ReadString(s, QStringLiteral("TRI")).trimmed();
        QStringList progs;
        const QString app = ini.ReadString(s, QStringLiteral("APP")).trimmed();
        if (!app.isEmpty() && QFileInfo(app).isDir())
            for (const char* p : {"ledrin", "pilvo", "vavuv"})
                if (QFileInfo::exists(QDir(app).filePath(QString::fromLatin1(p)))) progs << QString::fromLatin1(p);
        // With DESC "Compta" and ledrin and pilvo found in the APP folder, the label is "Compta
        // <ledrin pilvo>". Without DESC it is the bare section name, whatever programs were found.
        b.libelle = b.DESC.isEmpty() ? s : (progs.isEmpty() ? b.DESC : b.DESC + QStringLiteral(" <") + progs.join(QLatin1Char(' ')) + QLatin1Char('>'));
        bases.push_back(b);
    }
    // Decreasing TRI, byte by byte: each position in turn takes the greatest of the entries from it
    // on (the first of equal ones), swapped with the entry that stood there.
    for (std::size_t i = 0; i < bases.size(); ++i) {
        // The swap makes the order of equal entries depend on the moves: A(1), B(1), C(2) becomes
        // C, B, A. The comparison is on text, so "9" comes before "10".
        std::size_t plusGrand = i;
        for (std::size_t j = i + 1; j < bases.size(); ++j)
            if (bases[j].TRI.toUtf8() > bases[plusGrand].TRI.toUtf8()) plusGrand = j;
        if (plusGrand != i) std::swap(bases[i], bases[plusGrand]);
    }
    return bases;
}

bool TdmMain::BaseExiste(const QString& nom) {
    db::Query q(&Connexion(), QStringLiteral("SELECT SCHEMA_NAME FROM SCHEMATA WHERE SCHEMA_NAME = :base"));
    q.ParamByName(QStringLiteral("base")).SetAsString(nom);
    q.Open();
    return !q.IsEmpty();
}

QStringList TdmMain::Bases() {
    db::Query q(&Connexion(), QStringLiteral("SELECT SCHEMA_NAME FROM SCHEMATA"));
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString();
    return l;
}

// Tells whether no other session is listed under the selected base at this instant; the connection
// asking is left out by its own id.
bool TdmMain::JeSuisSeul() {
    try {
        db::Query q(&Connexion(), QStringLiteral("SELECT ID FROM PROCESSLIST WHERE DB = :db AND ID <> CONNECTION_ID()"));
        q.ParamByName(QStringLiteral("db")).SetAsString(courante_.BASE);
        q.Open();
        return q.IsEmpty();
    } catch (const std::exception& e) {
        Log('E', QStringLiteral("Mirelo : Erreur lors de la détection des autres connexions : ") + texte(e),
            QStringLiteral("TdmMain.JeSuisSeul"));
        // Thrown again so that a failed query is never taken for an answer in either direction.
        throw;
    }
}

// The callback is called each time other sessions are found, and its false gives up. There is no
// pause here, so any delay between two checks has to come from the callback.
bool TdmMain::AttendreSeul(const std::function<bool()>& reessayer) {
    while (!JeSuisSeul())
        if (!reessayer()) return false;
    return true;
}

// Does nothing when the folder already exists, so each caller can ask for it freely.
void TdmMain::CreerRepTemp() {
    if (!repTemp_.isEmpty()) return;
    // mkdtemp replaces the six X in this buffer with the name it chose, hence the writable copy.
    QByteArray modele = QFile::encodeName(QDir::tempPath() + QStringLiteral("/mirelo~XXXXXX"));
    if (::mkdtemp(modele.data()) == nullptr) throw MireloError(QStringLiteral("Erreur à la création du dossier de travail."));
    repTemp_ = QFile::decodeName(modele);  // mkdtemp makes it owner-only
}

void TdmMain::SupprimerRepTemp() {
    if (repTemp_.isEmpty()) return;
    QDir(repTemp_).removeRecursively();
    // Clearing the name lets a later CreerRepTemp make a new folder.
    repTemp_.clear();
}

// Returns a free name without creating the file, so the caller must create it exclusively, as
// executer does with O_EXCL. After ten names already taken it throws.
QString TdmMain::NomFichierTemp(const QString& extension) {
    CreerRepTemp();
    for (int i = 0; i < 10; ++i) {
        const QString nom = QStringLiteral("%1_%2%3")
                                .arg(QRandomGenerator::global()->bounded(1000000, 2147483647))
                                .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                                .arg(extension);
        const QString chemin = QDir(repTemp_).filePath(nom);
        if (!QFileInfo::exists(chemin)) return chemin;
    }
    throw MireloError(QStringLiteral("Erreur à la création du fichier temporaire."));
}

// A copy beside the program wins over one found in PATH; the result is empty when neither exists.
QString TdmMain::TrouverOutil(const QString& nom) const {
    const QFileInfo local(QDir(dossier_).filePath(nom));
    if (local.isFile() && local.isExecutable()) return local.absoluteFilePath();
    return QStandardPaths::findExecutable(nom);
}

ResultatClient TdmMain::Executer(const QString& programme, const QStringList& arguments, const QString& entree,
                                 int delaiMs) {
    return executer(programme, arguments, entree, {}, delaiMs);
}

ResultatClient TdmMain::ExecuterAlimente(const QString& programme, const QStringList& arguments,
                                         const std::function<Alimentation(QByteArray&)>& source, int delaiMs) {
    return executer(programme, arguments, {}, source, delaiMs);
}

// Common path of Executer and ExecuterAlimente: input comes from a file, from a source, or from
// neither. A negative `delaiMs` means no time limit.
ResultatClient TdmMain::executer(const QString& programme, const QStringList& arguments, const QString& entree,
                                 const std::function<Alimentation(QByteArray&)>& source, int delaiMs) {
    ResultatClient r;
    if (motDePasse_ == kErreur) throw MireloError(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe."));
    // The password goes between double quotes on one line of the option file; a quote or a line
    // break in it would end the value early, so it is refused before anything is written.
    for (const QChar c : motDePasse_)
        if (c.unicode() < 0x20 || c == QLatin1Char('"'))
            throw MireloError(QStringLiteral("Mirelo : Erreur lors du calcul du mot de passe."));
    // Declared before the QProcess, so it is destroyed after it: the program is ended before its
    // option file is removed, including when an exception leaves the function.
    FichierTemporaire options{NomFichierTemp(QStringLiteral(".cnf")), repTemp_};
    {
        const int fd = ::open(QFile::encodeName(options.chemin).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw MireloError(QStringLiteral("Mirelo : Erreur à la création du fichier temporaire."));
        QString pass = motDePasse_;
        // The option file reads a backslash as an escape, so a\b is written a\\b.
        pass.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        const QByteArray contenu = "[client]\nuser=" + compte_.toUtf8() + "\npassword=\"" + pass.toUtf8() + "\"\n";
        bool ecrit = ::write(fd, contenu.constData(), static_cast<size_t>(contenu.size())) == contenu.size();
        ecrit = ::close(fd) == 0 && ecrit;
        if (!ecrit) throw MireloError(QStringLiteral("Mirelo : Erreur à la création du fichier temporaire."));
    }
    QProcess p;
    p.setProgram(programme);
    // The client programs accept this option only as the first argument. Passing the account by
    // file keeps the password off the command line, which other users can list.
    QStringList args{QStringLiteral("--defaults-extra-file=") + options.chemin};
    if (serveur_ != QLatin1String("localhost"))
        args << QStringLiteral("--protocol=TCP") << QStringLiteral("--host=") + serveur_
             << QStringLiteral("--port=%1").arg(port_);
    args << arguments;
    p.setArguments(args);
    p.setWorkingDirectory(repTemp_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!entree.isEmpty()) p.setStandardInputFile(entree);
    // A source writes into a pipe of its own, of a megabyte where the system allows it: the program
    // has that much ahead of it whenever the source is slow for a moment.
    int tube[2] = {-1, -1};
    if (source) {
        // Close-on-exec keeps the program from inheriting the write end; holding it, the program
        // would never see the end of its input.
        if (::pipe2(tube, O_CLOEXEC) != 0) throw MireloError(QStringLiteral("Mirelo : Erreur à la création du processus."));
        ::fcntl(tube[1], F_SETPIPE_SZ, 1 << 20);
        p.setStandardInputFile(QStringLiteral("/proc/self/fd/%1").arg(tube[0]));
    }
    p.start();
    // With our read end closed, the program holds the only one, and its death makes our writes
    // fail instead of filling the pipe.
    if (tube[0] >= 0) ::close(tube[0]);
    if (!p.waitForStarted()) {
        if (tube[1] >= 0) ::close(tube[1]);
        return r;
    }
    r.demarre = true;
    if (apresDemarrage_) apresDemarrage_(p.processId());
    QElapsedTimer duree;
    duree.start();
    // At least 1, because a negative wait means forever: with a limit of 5000 and 5200 elapsed,
    // the difference of -200 becomes 1.
    const auto reste = [&] { return delaiMs < 0 ? -1 : static_cast<int>(std::max<qint64>(1, delaiMs - duree.elapsed())); };
    bool abandon = false, enVie = true;
    if (source) {
        // Written without blocking: while the pipe is full the program's output is read (a program
        // whose output pipe is full stops reading its input). A program that ended makes the write
        // fail (EPIPE, its signal held back here and taken away after).
        sigset_t tubeCasse, ancien;
        sigemptyset(&tubeCasse);
        sigaddset(&tubeCasse, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &tubeCasse, &ancien);
        ::fcntl(tube[1], F_SETFL, ::fcntl(tube[1], F_GETFL) | O_NONBLOCK);
        // The order matters: closing the pipe gives the program its end of input, then a pending
        // SIGPIPE is consumed, and only then is the mask restored. Restored earlier, the signal
        // would be delivered and by default end this process.
        const auto rendre = [&] {
            ::close(tube[1]);
            timespec zero{0, 0};
            while (sigtimedwait(&tubeCasse, nullptr, &zero) == SIGPIPE) {
            }
            pthread_sigmask(SIG_SETMASK, &ancien, nullptr);
        };
        QByteArray morceau;
        for (;;) {
            morceau.clear();
            Alimentation a = Alimentation::Abandon;
            try {
                a = source(morceau);
            } catch (...) {
                // The program is killed (QProcess ends it) once the pipe and the signal are given back.
                rendre();
                throw;
            }
            // Abandon drops the chunk just filled, whereas Fin still has its chunk written before
            // the loop ends.
            if (a == Alimentation::Abandon) {
                abandon = true;
                break;
            }
            // A write may take only part of the chunk, so `fait` advances by what was accepted and
            // the rest is tried again.
            for (qsizetype fait = 0; enVie && fait < morceau.size();) {
                const ssize_t n = ::write(tube[1], morceau.constData() + fait, static_cast<size_t>(morceau.size() - fait));
                if (n > 0) {
                    fait += n;
                } else if (n < 0 && errno == EAGAIN) {
                    pollfd attente{tube[1], POLLOUT, 0};
                    ::poll(&attente, 1, 50);
                    p.waitForReadyRead(0);
                    // enVie also goes false on the deadline, to leave both loops; the test after
                    // rendre() tells this case from a program that ended by itself.
                    if (delaiMs >= 0 && duree.elapsed() > delaiMs) enVie = false;
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    enVie = false;
                }
            }
            if (!enVie || a == Alimentation::Fin) break;
        }
        rendre();
        if (!enVie && !abandon && delaiMs >= 0 && duree.elapsed() > delaiMs) abandon = true;
    }
    // A program that ended while its input was written has finished too (the wait would say no).
    const bool aTemps = delaiMs < 0 || duree.elapsed() <= delaiMs;
    r.fini = !abandon && aTemps && (p.state() == QProcess::NotRunning || p.waitForFinished(reste()));
    // Both an abandoned feed and an exceeded delay end here. The program is killed and waited for
    // before its exit status and output are read.
    if (!r.fini) {
        p.kill();
        p.waitForFinished();
    }
    if (apresFin_) apresFin_();
    // A killed or crashed program gives -1, so the code must be read together with `fini`.
    // `sortie` mixes standard output and errors, as the channels are merged.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.sortie = p.readAll();
    return r;
}

QString TdmMain::NomMachine() { return QSysInfo::machineHostName().left(25); }

QString TdmMain::NomUtilisateur() {
    QString u = qEnvironmentVariable("USER");
    // A session without USER (a service, su, a bare X server) still has its account's name.
    if (u.isEmpty())
        if (const passwd* p = ::getpwuid(::getuid())) u = QString::fromLocal8Bit(p->pw_name);
    // A name over 50 characters is dropped entirely, unlike the machine name, which is cut to 25.
    return u.size() > 50 ? QString() : u;
}

}  // namespace qor::mirelo
