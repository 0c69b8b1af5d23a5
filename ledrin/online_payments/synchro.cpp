/*
 * Runs the exchange with the payment service, from its settings to the finished task.
 * `LireParametresSynchro` finds address and proxy, and `TBarvelSynchro` then opens a task, polls
 * it until it ends and, for a reception, fetches the result. Each request goes through `Executer`
 * and `Stocker`, which leave HTTP code, error text and last body in shared members that the next
 * step reads, so calls on one client must follow each other on one thread. `TSynchroAsynch`
 * provides that thread and passes log lines back through a locked queue.
 */
#include "ledrin/online_payments/synchro.h"

#include <pugixml.hpp>

#include <cctype>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include "framework/globals.h"
#include "framework/main_queries.h"
#include "framework/program_description.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/file/whole_file.h"
#include "platform/http/http_client.h"
#include "platform/zip/zip_archive.h"

namespace qor::ledrin::online_payments {

namespace {

const QFileDevice::Permissions kAutresEcrivent = QFileDevice::WriteGroup | QFileDevice::WriteOther;
const QFileDevice::Permissions kAutresLisent = QFileDevice::ReadGroup | QFileDevice::ReadOther;

// `schema` must be given in lower case and with its colon: "http:" then does not match an address
// in https.
bool CommencePar(const QString& url, const char* schema) {
    return url.trimmed().toLower().startsWith(QLatin1String(schema));
}

// Zero, negative, above 65535 or not a number all give the default: "70000" with default 8080
// yields 8080.
int Port(const QString& texte, int parDefaut) {
    bool ok = false;
    const int p = texte.trimmed().toInt(&ok);
    return ok && p > 0 && p < 65536 ? p : parDefaut;
}

// A name no one can guess in the work folder, never derived from what the service sent.
QString NomTemporaire(const QString& dossier, const QString& extension) {
    const QString base = dossier.isEmpty() ? QDir::tempPath() + QStringLiteral("/") : dossier;
    return base + QStringLiteral("qor-tp-") +
           QString::number(QRandomGenerator::system()->generate64(), 36) + extension;
}

}  // namespace

// Looks through the raw bytes before any parsing, ignoring case. A declaration quoted inside a
// comment or a CDATA section counts as well, so the test refuses rather more than a parser would.
bool DeclareTypeDocument(QByteArrayView texte) {
    static constexpr char kMot[] = "DOCTYPE";
    for (qsizetype i = texte.indexOf("<!"); i >= 0; i = texte.indexOf("<!", i + 1)) {
        // Fewer than seven bytes follow this "<!", and a later one would have even fewer, so the
        // search can end.
        if (texte.size() - i - 2 < qsizetype(sizeof kMot) - 1) return false;
        bool egal = true;
        for (qsizetype k = 0; egal && k < qsizetype(sizeof kMot) - 1; ++k)
            egal = std::toupper(static_cast<unsigned char>(texte[i + 2 + k])) == kMot[k];
        if (egal) return true;
    }
    return false;
}

namespace {

// An empty `erreur` is what marks success, so each failure in `Lire` has to set a text.
struct Document {
    pugi::xml_document doc;
    QString erreur;
    bool ok() const { return erreur.isEmpty(); }
};

// The service's documents carry no document type: one that does is refused, and no entity of
// any kind is expanded.
void Lire(Document& d, const QByteArray& corps) {
    if (DeclareTypeDocument(corps)) {
        d.erreur = QStringLiteral("Réponse du téléservice refusée : elle déclare un type de document");
        return;
    }
    const pugi::xml_parse_result r = d.doc.load_buffer(corps.constData(), static_cast<size_t>(corps.size()),
                                                       pugi::parse_default & ~pugi::parse_doctype);
    if (!r) d.erreur = QString::fromUtf8(r.description());
    else if (!d.doc.document_element()) d.erreur = QStringLiteral("Document vide");
}

// A missing child, or a null node, gives an empty string instead of failing, so callers can read
// optional elements without testing for them.
QString Texte(const pugi::xml_node& n, const char* enfant) {
    return QString::fromUtf8(n.child(enfant).child_value());
}

QString TroisParties(const pugi::xml_node& n) {
    return QStringLiteral("erreur/type : ") + Texte(n, "type") + QStringLiteral(" erreur/message : ") +
           Texte(n, "message") + QStringLiteral("\r\n erreur/detail : ") + Texte(n, "detail");
}

// The id is put into the path of later requests, which is why a slash or ".." is refused. It may
// hold 1 + 127 = 128 characters and cannot begin with a dot: "T-12.3" passes, "a/b" and "a..b" do
// not.
bool IdentifiantSain(const QString& id) {
    static const QRegularExpression sain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return id.isEmpty() || (sain.match(id).hasMatch() && !id.contains(QStringLiteral("..")));
}

}  // namespace

// Fills only the proxy server and port of `params`, and leaves them as they were when the
// workstation has no proxy. The result is 0 on every path, so it tells the caller nothing.
int DetecterProxy(TSynchroParams& params, const http::ProxySources& sources) {
    if (params.url.trimmed().isEmpty()) return 0;
    QString proxy = http::WorkstationProxy(params.url, sources).trimmed();
    // An equals sign means a list with one entry per scheme. From
    // "http=relais:3128;https=autre:3129" an https address takes autre and 3129. Without an https
    // entry it falls back to the http one, but an http address never uses the https entry.
    if (proxy.contains(QLatin1Char('='))) {
        QString pourHttp, pourHttps;
        for (const QString& entree : proxy.split(QRegularExpression(QStringLiteral("[; ]+")), Qt::SkipEmptyParts)) {
            const qsizetype egal = entree.indexOf(QLatin1Char('='));
            if (egal <= 0) continue;
            const QString schema = entree.left(egal).trimmed().toLower();
            if (schema == QLatin1String("http")) pourHttp = entree.mid(egal + 1).trimmed();
            else if (schema == QLatin1String("https")) pourHttps = entree.mid(egal + 1).trimmed();
        }
        const bool https = params.url.trimmed().toLower().startsWith(QLatin1String("https"));
        proxy = https && !pourHttps.isEmpty() ? pourHttps : pourHttp;
    }
    if (proxy.isEmpty()) return 0;
    const qsizetype deuxPoints = proxy.indexOf(QLatin1Char(':'));
    // Without a colon only the server is set and the port stays untouched; `Executer` supplies a
    // default if it is empty.
    if (deuxPoints < 0) {
        params.proxyServer = proxy;
        return 0;
    }
    params.proxyServer = proxy.left(deuxPoints);
    bool nombre = false;
    const int port = proxy.mid(deuxPoints + 1).toInt(&nombre);
    // The number is stored as read, without a range check; `Port` replaces one that is out of
    // range when the request is made.
    params.proxyPort = QString::number(nombre ? port : 8080);
    return 0;
}

QString FichierParametresSynchro(const QString& dossierPartage) {
    return QDir(dossierPartage).filePath(QStringLiteral("Telepaiement/config_ws.ini"));
}

// Picks the message by what the user has to correct: the shared folder is not set, the file exists
// but gives no address, or there is no file at all.
QString LieuParametresSynchro(const QString& dossierPartage) {
    if (dossierPartage.trimmed().isEmpty())
        return QStringLiteral("Le dossier partagé de l'installation (clé TMP de son fichier d'initialisation) n'est pas "
                              "renseigné : son fichier Telepaiement/config_ws.ini, qui donne l'adresse du téléservice "
                              "(ligne URL_WS=), ne peut être lu.");
    const QString chemin = QDir::toNativeSeparators(FichierParametresSynchro(dossierPartage));
    if (QFileInfo::exists(chemin))
        return QStringLiteral("Le fichier ") + chemin +
               QStringLiteral(" ne donne pas l'adresse du téléservice : renseignez sa ligne URL_WS=.");
    return QStringLiteral("Aucune adresse du téléservice pour le département de l'établissement, et pas de fichier ") +
           chemin + QStringLiteral(" : créez-le avec la ligne URL_WS= suivie de l'adresse du téléservice.");
}

// Plain HTTP needs three things together: an http address, a host that is this very machine, and
// the value O for TELESERVICE_HTTP in the installation's ini file. A missing key, an empty path or
// an exception while reading all give false.
bool ServiceLocalAutorise(const QString& url) {
    const QUrl u(url.trimmed());
    if (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) return false;
    const QString hote = u.host().toLower();
    if (hote != QLatin1String("127.0.0.1") && hote != QLatin1String("::1") && hote != QLatin1String("localhost"))
        return false;
    try {
        const ProgramDescription& prog = currentProgram();
        config::SettingsStore systeme(config::SettingsStore::SystemStorePath());
        if (!systeme.OpenKey(prog.registryRoot, false)) return false;
        const QString ini = systeme.ReadString(prog.installIniValue);
        if (ini.isEmpty()) return false;
        return config::IniFile(ini).ReadString(prog.installIniSection, QStringLiteral("TELESERVICE_HTTP")).trimmed() ==
               QLatin1String("O");
    } catch (const std::exception&) {
        return false;
    }
}

// The shared file, when it exists, replaces the department's address entirely: neither that
// address nor the workstation's proxy is then consulted, even if the file has no URL_WS line. With
// neither source the returned address is empty, which `TransfertXML` reports before doing
// anything.
TSynchroParams LireParametresSynchro(const QString& dossierPartage, const QString& urlDepartement, QString* erreur,
                                     const http::ProxySources& proxy) {
    TSynchroParams p;
    if (erreur) erreur->clear();
    const QString chemin = FichierParametresSynchro(dossierPartage);
    const QFileInfo info(chemin);
    if (info.exists()) {
        // Gives back blank parameters, so that nothing already read from a refused file is used.
        auto refuser = [&](const QString& texte) {
            if (erreur) *erreur = texte;
            return TSynchroParams{};
        };
        // Checked before the content is read: whoever can write this file chooses where the data
        // and the proxy password go.
        if (info.permissions() & kAutresEcrivent)
            return refuser(QStringLiteral("Le fichier ") + chemin +
                           QStringLiteral(" ne doit être modifiable que par son propriétaire"));
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) return refuser(QStringLiteral("Lecture impossible du fichier ") + chemin);
        const QStringList lignes = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        struct Cle {
            const char* nom;
            QString* champ;
            bool vu = false;
        };
        Cle cles[] = {{"URL_WS", &p.url},          {"PROXY_SERVER", &p.proxyServer}, {"PROXY_PORT", &p.proxyPort},
                      {"PROXY_USER", &p.proxyUser}, {"PROXY_PWD", &p.proxyPassword},  {"PROXY_TYPE", &p.proxyType},
                      {"PROXY_SOCKS", &p.socksVersion}};
        for (const QString& ligne : lignes) {
            const qsizetype egal = ligne.indexOf(QLatin1Char('='));
            // Section headers are skipped and so are lines without a name. Only the first equals
            // sign separates, so a password may itself contain one.
            if (egal <= 0 || ligne.trimmed().startsWith(QLatin1Char('['))) continue;
            const QString nom = ligne.left(egal);
            for (Cle& c : cles) {
                // The first occurrence of a name wins; `vu` makes later duplicates ignored, even
                // when the first one was empty.
                if (!c.vu && nom.compare(QLatin1String(c.nom), Qt::CaseInsensitive) == 0) {
                    *c.champ = ligne.mid(egal + 1).trimmed();
                    c.vu = true;
                }
            }
        }
        // This can be decided only after parsing, since a file without a password may be readable
        // by others.
        if (!p.proxyPassword.isEmpty() && (info.permissions() & kAutresLisent))
            return refuser(QStringLiteral("Le fichier ") + chemin +
                           QStringLiteral(" contient un mot de passe : il ne doit être lisible que par son propriétaire"));
        return p;
    }
    if (!urlDepartement.isEmpty()) {
        p.url = urlDepartement + QStringLiteral("/barvel/api/flux/");
        DetecterProxy(p, proxy);
    }
    return p;
}

TSynchroParams ParametresSession(TdmMain& dm, QString* erreur) {
    TSynchroParams p = LireParametresSynchro(RepTransfert, MainQueries(dm).GetUrlBarvel(), erreur);
    // Judged on the address finally kept, so it must follow the reading. A refused file leaves an
    // empty address, which gives false.
    p.httpAutorise = ServiceLocalAutorise(p.url);
    return p;
}

// Copies only what lies outside angle brackets. Spaces are merged even across a tag: "a <b> b"
// becomes "a b", because the last copied character is still a space when the second one arrives.
// The closing loop repeats its replacement, as one pass over four line feeds still leaves two.
QString TexteSansBalises(const QString& texte) {
    QString sortie;
    int profondeur = 0;
    bool dernierEspaceCopie = false;
    for (const QChar c : texte) {
        // A stray ">" takes the depth to -1. Bringing it back to 0 at the next character keeps the
        // rest of the text from being dropped.
        if (profondeur < 0) profondeur = 0;
        if (c == QLatin1Char('<')) {
            ++profondeur;
            continue;
        }
        if (c == QLatin1Char('>')) {
            --profondeur;
            continue;
        }
        if (profondeur != 0) continue;
        if (c == QLatin1Char(' ') && dernierEspaceCopie) continue;
        sortie.append(c);
        dernierEspaceCopie = c == QLatin1Char(' ');
    }
    while (sortie.contains(QStringLiteral("\n\n"))) sortie.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return sortie;
}

struct TBarvelSynchro::Reponse {
    http::Response r;
};

// Address and folder both get a closing slash, because paths and file names are simply appended to
// them. An empty folder stays empty, which makes `NomTemporaire` use the system's temporary
// folder.
TBarvelSynchro::TBarvelSynchro(const QString& dossierTravail, const TSynchroParams& params) : params_(params) {
    baseUrl_ = params.url.trimmed();
    if (!baseUrl_.endsWith(QLatin1Char('/'))) baseUrl_ += QLatin1Char('/');
    dossier_ = dossierTravail.trimmed();
    if (!dossier_.isEmpty() && !dossier_.endsWith(QLatin1Char('/'))) dossier_ += QLatin1Char('/');
}

QString TBarvelSynchro::Requete() const {
    return parametres.isEmpty() ? QString() : QStringLiteral("?") + parametres.join(QLatin1Char('&'));
}

// Performs one request and reports failures in the returned response. It touches neither the
// stored code nor the error text; `Stocker` does that.
TBarvelSynchro::Reponse TBarvelSynchro::Executer(const QByteArray& methode, const QString& url, const QByteArray& type,
                                                 const QByteArray& corps, qint64 borne) {
    http::Options o;
    o.trustedCaPem = params_.autorites;
    o.allowPlainHttp = params_.httpAutorise;
    o.totalTimeout = delais.requete;
    // Connecting may take 30 seconds at most, and less when the whole request is allowed less.
    o.connectTimeout = std::min(delais.requete, std::chrono::milliseconds(30000));
    o.maxBodyBytes = borne;
    o.cancel = arret;
    const bool https = CommencePar(baseUrl_, "https:");
    if (!params_.proxyServer.trimmed().isEmpty()) {
        // Any type other than "1" means an HTTP proxy, with 8080 as its default port. Type "1"
        // means SOCKS, used only for an https address and with version 4 or 5, with 1080 as
        // default. Other combinations leave the proxy unset.
        if (params_.proxyType.trimmed() != QLatin1String("1")) {
            o.proxy = {http::ProxyKind::Http, params_.proxyServer.trimmed(), Port(params_.proxyPort, 8080),
                       params_.proxyUser, params_.proxyPassword};
        } else if (https && (params_.socksVersion.trimmed() == QLatin1String("4") ||
                             params_.socksVersion.trimmed() == QLatin1String("5"))) {
            o.proxy = {params_.socksVersion.trimmed() == QLatin1String("4") ? http::ProxyKind::Socks4
                                                                             : http::ProxyKind::Socks5,
                       params_.proxyServer.trimmed(), Port(params_.proxyPort, 1080), params_.proxyUser,
                       params_.proxyPassword};
        }
    }
    Reponse rep;
    // Certificate and key are fetched for https only. If fetching them throws, no request leaves
    // and the message takes the place of an answer.
    if (https) {
        try {
            if (params_.certificat) o.identity.certificatePem = params_.certificat();
            if (params_.cle) o.identity.keyPem = params_.cle();
        } catch (const std::exception& e) {
            rep.r.error = QString::fromUtf8(e.what());
            return rep;
        }
        o.identity.passPhrase = params_.phrase;
    }
    http::Request req;
    req.method = methode;
    req.url = url;
    req.contentType = type;
    req.body = corps;
    QStringList lignesEntete = entetes;
    // Removing the line before adding it back gives exactly one such header, in step with
    // `compression`, whatever the caller put in `entetes`.
    lignesEntete.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Compression-Zip=")); });
    lignesEntete.prepend(QStringLiteral("Compression-Zip=") + (compression ? QStringLiteral("true") : QStringLiteral("false")));
    for (const QString& l : lignesEntete) {
        // Cut at the first equals sign, so a value may contain others. A line without a name is
        // dropped.
        const qsizetype egal = l.indexOf(QLatin1Char('='));
        if (egal > 0) req.headers.emplace_back(l.left(egal).toUtf8(), l.mid(egal + 1).toUtf8());
    }
    rep.r = http::Perform(req, o);
    return rep;
}

// Turns a response into the state the other methods test. A transport failure becomes code -1, and
// 200 or 202 clears the previous error. For a 500 the text comes from the body, and reading that
// body can itself change the code to -1. Other codes keep the status line.
void TBarvelSynchro::Stocker(const Reponse& rep) {
    const http::Response& r = rep.r;
    codeHttp_ = r.error.isEmpty() ? r.code : -1;
    dernierCorps_ = r.body;
    if (codeHttp_ == -1) erreur_ = r.error;
    else if (codeHttp_ == 200 || codeHttp_ == 202) erreur_.clear();
    else if (codeHttp_ == 500) TraiterErreur500(r.body);
    else erreur_ = r.statusLine;
}

// `borne` limits the body received and, for a zipped answer, the unpacked entry too, so a small
// archive cannot grow past it. An archive that fails gives code -1 and an empty text even though
// the request itself answered 200.
QByteArray TBarvelSynchro::Get(const QString& url, bool compresse, qint64 borne) {
    const QString complete = parametres.isEmpty() ? url : url + QStringLiteral("/") + Requete();
    Reponse rep = Executer("GET", complete, {}, {}, borne);
    Stocker(rep);
    // Unpacks only when compression was asked for and the service labels the body as a zip;
    // otherwise the body is returned as it came.
    if (codeHttp_ != 200 || !compresse || rep.r.contentType.trimmed() != "application/zip") return rep.r.body;
    // A zipped answer holds exactly one regular entry of a bare name, read within the size bound.
    const QString archive = NomTemporaire(dossier_, QStringLiteral(".tmp"));
    QByteArray texte;
    try {
        file::WriteWholeFile(archive, {rep.r.body});
        auto zip = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Read);
        const auto entrees = zip->Entries();
        if (entrees.size() != 1 || entrees[0].notRegularFile || entrees[0].name.contains(QLatin1Char('/')) ||
            entrees[0].name.contains(QLatin1Char('\\')) || entrees[0].name.contains(QStringLiteral(".."))) {
            codeHttp_ = -1;
            erreur_ = QStringLiteral("L'archive est vide ou contient plus d'un élément");
        } else {
            zip::ZipLimits limites;
            limites.maxEntrySize = borne;
            texte = zip->Read(entrees[0].name, {}, limites);
        }
    } catch (const std::exception& e) {
        codeHttp_ = -1;
        erreur_ = QString::fromUtf8(e.what());
    }
    // The archive object ended with the block above, so the file is closed by now. The removal
    // runs on success and on failure alike.
    QFile::remove(archive);
    // Replaces the zipped bytes that `Stocker` had kept, so later reads of the last body see the
    // unpacked text.
    dernierCorps_ = texte;
    return texte;
}

// Sends `lignes` as one UTF-8 text. With compression the text becomes the single entry of a zip,
// named after the flow and the current time, and the content type changes with it. If the archive
// cannot be built, nothing is sent and the code is -1.
void TBarvelSynchro::Post(const QString& url, bool compresse, qint64 borne) {
    const QString complete = url + QStringLiteral("/") + Requete();
    QByteArray corps = lignes.join(QLatin1Char('\n')).toUtf8();
    QByteArray type = "application/xml";
    if (compresse) {
        const QString archive = NomTemporaire(dossier_, QStringLiteral(".zip"));
        try {
            auto zip = zip::ZipArchive::Open(archive, zip::ZipArchive::Mode::Create);
            zip->AddData(flux_ + QStringLiteral("_") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) +
                             QStringLiteral(".xml"),
                         corps);
            zip->Commit();
            QFile f(archive);
            if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("archive illisible");
            corps = f.readAll();
            type = "application/zip";
        } catch (const std::exception& e) {
            QFile::remove(archive);
            codeHttp_ = -1;
            erreur_ = QString::fromUtf8(e.what());
            return;
        }
        QFile::remove(archive);
    }
    Stocker(Executer("POST", complete, type, corps, borne));
}

// Does nothing without a receiver. A line shows either the error with its code, or the code with
// the task's time stamp and status, so the members must be up to date before the call.
void TBarvelSynchro::Journaliser(const QString& etape, const QString& detail) {
    if (!journal) return;
    QString ligne = etape + QStringLiteral(" : ");
    if (!erreur_.isEmpty())
        ligne += QStringLiteral("erreur >> ") + erreur_ + QStringLiteral(" http >> ") + QString::number(codeHttp_);
    else
        ligne += QStringLiteral("http >> ") + QString::number(codeHttp_) + QStringLiteral(" time >> ") + horodatage_ +
                 QStringLiteral(" statut >> ") + statut_;
    journal(ligne + QStringLiteral(" \"") + detail + QStringLiteral("\""));
}

// Forgets the previous task first, so a failed opening cannot leave an old id behind. Only a 202
// answer carries a task; an unreadable document or a refused id sets code -1. Each way out is
// logged.
bool TBarvelSynchro::OuvrirTache(bool envoi, const QString& flux) {
    tacheId_.clear();
    statut_.clear();
    horodatage_.clear();
    const QString etape = envoi ? QStringLiteral("ENVOI INIT") : QStringLiteral("RECUP INIT");
    // `Post` returns nothing. The comma runs it first and then reads the body it has just stored.
    const QByteArray corps = envoi ? (Post(baseUrl_ + QStringLiteral("envoi/async/") + flux, compression, delais.tailleTache),
                                      dernierCorps_)
                                   : Get(baseUrl_ + QStringLiteral("recup/async/") + flux, false, delais.tailleTache);
    if (codeHttp_ != 202) {
        Journaliser(etape, QString());
        return false;
    }
    Document d;
    Lire(d, corps);
    if (!d.ok()) {
        codeHttp_ = -1;
        erreur_ = d.erreur;
        Journaliser(etape, QString());
        return false;
    }
    const pugi::xml_node racine = d.doc.document_element();
    const QString id = QString::fromUtf8(racine.attribute("id").value());
    statut_ = Texte(racine, "statut");
    horodatage_ = Texte(racine, "timeStamp");
    // Tested before the id is kept, so a refused one never reaches the address built in
    // `SuivreTache`.
    if (!IdentifiantSain(id)) {
        codeHttp_ = -1;
        erreur_ = QStringLiteral("Identifiant de tâche refusé : ") + id;
        Journaliser(etape, QString());
        return false;
    }
    tacheId_ = id;
    Journaliser(etape, QStringLiteral("tache_id >> ") + tacheId_);
    return true;
}

// Polls until the status is neither EN_ATTENTE nor EN_COURS, the code is not 200, a stop is asked
// for or the total time is spent. Only REUSSI with code 200 counts as success. The time limit is
// looked at between requests, so a slow last request can run past it by as much as its own
// timeout.
bool TBarvelSynchro::SuivreTache() {
    const QString url = baseUrl_ + QStringLiteral("tache/") + tacheId_;
    const QString etape = sens_.toUpper() + QStringLiteral(" POOLING");
    const auto limite = std::chrono::steady_clock::now() + delais.attenteTotale;
    for (;;) {
        Get(url, false, delais.tailleTache);
        if (codeHttp_ == 200) {
            Document d;
            Lire(d, dernierCorps_);
            if (!d.ok()) {
                // Code -1 ends the loop below; without it a status left from the previous poll
                // would be taken for the current one.
                codeHttp_ = -1;
                erreur_ = d.erreur;
            } else {
                statut_ = Texte(d.doc.document_element(), "statut");
                horodatage_ = Texte(d.doc.document_element(), "timeStamp");
            }
        }
        Journaliser(etape, QString());
        if (codeHttp_ != 200 || (statut_ != QLatin1String("EN_ATTENTE") && statut_ != QLatin1String("EN_COURS"))) break;
        // Waits in short steps so that a closed window or the bound on the whole wait ends it soon.
        const auto reveil = std::chrono::steady_clock::now() + delais.sondage;
        while (std::chrono::steady_clock::now() < reveil && !(arret && arret->load()))
            std::this_thread::sleep_for(std::min(delais.sondage, std::chrono::milliseconds(50)));
        if (arret && arret->load()) {
            codeHttp_ = -1;
            erreur_ = QStringLiteral("Échange interrompu");
            Journaliser(etape, QString());
            return false;
        }
        if (std::chrono::steady_clock::now() >= limite) {
            codeHttp_ = -1;
            // The minutes are rounded down and shown as at least 1: 90 seconds gives 1, and so
            // does 30 seconds.
            erreur_ = QStringLiteral("Le téléservice n'a pas terminé la tâche dans le délai de %1 minute(s)")
                          .arg(std::max<long long>(1, std::chrono::duration_cast<std::chrono::minutes>(delais.attenteTotale).count()));
            Journaliser(etape, QString());
            return false;
        }
    }
    // The task ended normally for HTTP but not for the service, so the reason is taken from the
    // last body and logged in a second line.
    if (codeHttp_ == 200 && statut_ != QLatin1String("REUSSI")) {
        TraiterErreurTache(dernierCorps_);
        Journaliser(etape, QString());
    }
    return codeHttp_ == 200 && statut_ == QLatin1String("REUSSI");
}

// Direction and flow are set first because the log labels and the name of the zipped entry are
// built from them.
bool TBarvelSynchro::Envoyer(const QString& flux) {
    sens_ = QStringLiteral("envoi");
    flux_ = flux;
    return OuvrirTache(true, flux) && SuivreTache();
}

// Uses the larger bound `tailleMax`, as this answer holds the data and not just a task's state.
// The parse here is a check only: `document` receives the bytes once they are known to be readable
// XML.
bool TBarvelSynchro::RecupGet(const QString& flux) {
    const QByteArray corps =
        Get(baseUrl_ + QStringLiteral("recup/async/") + flux + QStringLiteral("/") + tacheId_, compression, delais.tailleMax);
    if (codeHttp_ == 200) {
        Document d;
        Lire(d, corps);
        if (!d.ok()) {
            codeHttp_ = -1;
            erreur_ = QStringLiteral("Document reçu illisible : ") + d.erreur;
        } else {
            document = corps;  // shared, not copied
        }
    }
    Journaliser(QStringLiteral("RECUP GET"), QString());
    return codeHttp_ == 200;
}

bool TBarvelSynchro::Recuperer(const QString& flux) {
    sens_ = QStringLiteral("recup");
    flux_ = flux;
    // Cleared at the start, so that after a failure the caller finds an empty document and not
    // that of an earlier exchange.
    document.clear();
    // The fetch needs both the id from `OuvrirTache` and the finished task from `SuivreTache`; a
    // failure of either skips what follows.
    if (!OuvrirTache(false, flux) || !SuivreTache()) return false;
    return RecupGet(flux);
}

// Without an XML declaration the body is taken as text, with tags removed when it looks like an
// HTML page. With one, the type, message and detail under the root form the error. XML that cannot
// be read changes the code from 500 to -1.
void TBarvelSynchro::TraiterErreur500(const QByteArray& corps) {
    if (!corps.contains("<?xml")) {
        const QString texte = QString::fromUtf8(corps);
        erreur_ = texte.contains(QStringLiteral("<html"), Qt::CaseInsensitive) ? TexteSansBalises(texte) : texte;
        return;
    }
    Document d;
    Lire(d, corps);
    if (!d.ok()) {
        codeHttp_ = -1;
        erreur_ = QStringLiteral("Traitement de l'erreur 500 : ") + d.erreur;
        return;
    }
    erreur_ = TroisParties(d.doc.document_element());
}

// The error block is looked for inside the root's first child. Failing that, a TIMEOUT status has
// its own text, and any other document is shown whole so that nothing the service said is lost.
void TBarvelSynchro::TraiterErreurTache(const QByteArray& corps) {
    if (!corps.contains("<?xml")) {
        erreur_ = QString::fromUtf8(corps);
        return;
    }
    Document d;
    Lire(d, corps);
    if (!d.ok()) {
        codeHttp_ = -1;
        erreur_ = QStringLiteral("Traitement de l'erreur d'acquittement : ") + d.erreur;
        return;
    }
    const pugi::xml_node racine = d.doc.document_element();
    const pugi::xml_node premier = racine.first_child();
    if (premier.child("erreur")) erreur_ = TroisParties(premier.child("erreur"));
    else if (racine.child("statut") && Texte(racine, "statut") == QLatin1String("TIMEOUT"))
        erreur_ = QStringLiteral("erreur/type : TIMEOUT");
    else erreur_ = QString::fromUtf8(corps);
}

// ---- workers ----

TSynchroAsynch::TSynchroAsynch(const TSynchroParams& params, const QString& etablissement, const TSynchroDelais& delais)
    : client_(QString(), params) {
    client_.delais = delais;
    client_.entetes << QStringLiteral("Code-Rne=") + etablissement;
    if (CommencePar(params.url, "http:")) client_.parametres << QStringLiteral("noCert=true");
    // The client calls this on the worker thread, so the line is only queued. The captured `this`
    // stays valid because the thread is joined before the object goes away.
    client_.journal = [this](const QString& l) { AjouterLigneLog(l); };
    // The client looks at this flag while waiting and hands it to each request, so one store
    // interrupts both.
    client_.arret = &arret_;
}

TSynchroAsynch::~TSynchroAsynch() { Joindre(); }

// Asks for the stop before joining, otherwise the caller would wait for the whole exchange. A
// second call is harmless: a joined thread is no longer joinable.
void TSynchroAsynch::Joindre() {
    arret_.store(true);
    if (fil_.joinable()) fil_.join();
}

// The thread writes `recu_`, which belongs to this class and is destroyed before the base
// destructor runs. Joining only there would come too late.
TRecupAsynch::~TRecupAsynch() { Joindre(); }

// Starts the thread at once, so the client has to be fully set up before the call.
void TSynchroAsynch::Demarrer(std::function<bool(TBarvelSynchro&)> travail) {
    fil_ = std::thread([this, travail = std::move(travail)] {
        try {
            resultat_ = travail(client_);
            code_ = client_.CodeHttp();
            erreur_ = client_.MessageErreur();
        } catch (const std::exception& e) {
            resultat_ = false;
            code_ = -1;
            erreur_ = QString::fromUtf8(e.what());
        }
        // Holds back the end of the work for `pause`, in steps of 20 ms so that a stop cuts it
        // short.
        const auto fin = std::chrono::steady_clock::now() + client_.delais.pause;
        while (std::chrono::steady_clock::now() < fin && !arret_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Stored last: whoever sees this flag true can read the result, code and error without the
        // lock.
        termine_.store(true);
    });
}

void TSynchroAsynch::AjouterLigneLog(const QString& ligne) {
    std::lock_guard<std::mutex> g(verrou_);
    file_.push_back(ligne);
}

QString TSynchroAsynch::LireLigneLog() {
    std::lock_guard<std::mutex> g(verrou_);
    // An empty string means that the queue is empty. It cannot be confused with a real line, since
    // `Journaliser` always writes at least its step label.
    if (file_.empty()) return QString();
    QString l = file_.front();
    file_.pop_front();
    return l;
}

// Runs on the caller's thread and calls `pendant` on each turn, which keeps a window alive. It
// takes one line per turn and sleeps 10 ms only when there is none.
void TSynchroAsynch::Attendre(const std::function<void(const QString&)>& journal, const std::function<void()>& pendant) {
    while (!Termine()) {
        if (pendant) pendant();
        const QString l = LireLigneLog();
        if (!l.isEmpty()) {
            if (journal) journal(l);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Lines queued between the last read and the end of the work are still waiting here; without
    // this loop the final messages would be lost.
    for (QString l = LireLigneLog(); !l.isEmpty(); l = LireLigneLog())
        if (journal) journal(l);
}

TEnvoiAsynch::TEnvoiAsynch(const TSynchroParams& params, const QStringList& document, const QString& etablissement,
                           const TSynchroDelais& delais)
    : TSynchroAsynch(params, etablissement, delais) {
    // Set before `Demarrer`, because the thread may read the lines as soon as it exists.
    client_.lignes = document;
    Demarrer([](TBarvelSynchro& c) { return c.Envoyer(kFluxCreances); });
}

TRecupAsynch::TRecupAsynch(const TSynchroParams& params, const QString& dernierPaiement, const QString& etablissement,
                           const TSynchroDelais& delais)
    : TSynchroAsynch(params, etablissement, delais) {
    // Tells the service the last payment already known; like the other headers it must be in place
    // before the thread starts.
    client_.entetes << QStringLiteral("From-Transaction-Id=") + dernierPaiement;
    Demarrer([this](TBarvelSynchro& c) {
        const bool ok = c.Recuperer(kFluxTransactions);
        // Copied on failure too, in which case it is empty because `Recuperer` clears the document
        // first.
        recu_ = c.document;
        return ok;
    });
}

}  // namespace qor::ledrin::online_payments
