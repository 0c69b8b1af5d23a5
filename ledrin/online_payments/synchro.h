// The client of the ministry's online-payment exchange service: where its settings come from, the
// REST dialogue of one flow (open a task, poll it until it ends, fetch its result) and the worker
// threads that run one exchange off the window's thread and hand back its log lines.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/http/system_proxy.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::online_payments {

// The connection record each exchange data module keeps and copies into its worker.
struct TSynchroParams {
    QString url;
    QString proxyServer;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;  // never logged, never shown
    QString proxyType;      // "1": SOCKS; anything else: HTTP proxy
    QString socksVersion;   // "4" or "5"
    std::function<QByteArray()> certificat;  // PEM client certificate
    std::function<QByteArray()> cle;         // PEM encrypted private key
    std::function<QByteArray()> phrase;      // the key's pass phrase, asked when the TLS layer needs it
    // Trusted authorities (PEM) beside the workstation's; tests give their own.
    QByteArray autorites;
    // Only the system-wide settings may allow a plain "http:" service (a test service).
    bool httpAutorise = false;
};

// Reads `dossierPartage`/Telepaiement/config_ws.ini, else builds the URL from the département's
// and asks the workstation's settings (`proxy`) for its proxy. A settings file that others may
// write, or that others may read while it holds a proxy password, is refused: the record stays
// empty and `erreur` says why.
TSynchroParams LireParametresSynchro(const QString& dossierPartage, const QString& urlDepartement,
                                     QString* erreur = nullptr,
                                     const http::ProxySources& proxy = http::ProxySources::Workstation());

// Fills the proxy server and port of a record whose URL is set from the workstation's settings:
// a per-scheme list gives its "https" entry for an "https:" URL when that entry is set, else its
// "http" entry; "host:port" is split at the first colon, a port that is not a number giving 8080.
// Returns 0; a record without URL or a direct connection is left without proxy.
int DetecterProxy(TSynchroParams& params, const http::ProxySources& sources);

// Waits of the dialogue; the defaults are the service's, tests shorten them.
struct TSynchroDelais {
    std::chrono::milliseconds sondage{2000};   // between two polls of a task
    std::chrono::milliseconds pause{3000};     // after the exchange, before the worker ends
    std::chrono::milliseconds attenteTotale{std::chrono::minutes(20)};  // bound on one task's follow-up
    std::chrono::milliseconds requete{std::chrono::minutes(2)};         // bound on one request
    // Bounds on one answer, each fitting what the request can bring: a task's opening, status or
    // error is a few hundred bytes (its bound leaves room for a proxy's error page); the payments
    // document, zipped or not, holds at most the payments of one establishment since the last ones
    // received.
    qint64 tailleTache = 16 * 1024;
    qint64 tailleMax = 64LL * 1024 * 1024;  // the payments document
};

// Whether a received text declares a document type ("<!DOCTYPE", any case), read in place.
bool DeclareTypeDocument(QByteArrayView texte);

// Visible text of an HTML page: tags dropped, runs of spaces and blank lines collapsed.
QString TexteSansBalises(const QString& texte);

class TBarvelSynchro {
public:
    TBarvelSynchro(const QString& dossierTravail, const TSynchroParams& params);

    bool Envoyer(const QString& flux);
    bool Recuperer(const QString& flux);

    QStringList entetes;     // name=value lines sent as request headers
    QStringList parametres;  // name=value query parameters
    QStringList lignes;      // the document posted
    QByteArray document;     // the document received, as it came (never copied into lines)
    bool compression = false;
    std::function<void(const QString&)> journal;
    TSynchroDelais delais;
    const std::atomic<bool>* arret = nullptr;  // set when the window that waits is closed

    int CodeHttp() const { return codeHttp_; }
    const QString& MessageErreur() const { return erreur_; }
    const QString& TacheId() const { return tacheId_; }
    const QString& Statut() const { return statut_; }
    const QString& BaseUrl() const { return baseUrl_; }

    // Turns an HTTP 500 body, or the body of a task that did not succeed, into the error text.
    void TraiterErreur500(const QByteArray& corps);
    void TraiterErreurTache(const QByteArray& corps);

private:
    struct Reponse;
    Reponse Executer(const QByteArray& methode, const QString& url, const QByteArray& type, const QByteArray& corps,
                     qint64 borne);
    QByteArray Get(const QString& url, bool compresse, qint64 borne);
    void Post(const QString& url, bool compresse, qint64 borne);
    void Stocker(const Reponse& r);
    bool OuvrirTache(bool envoi, const QString& flux);
    bool SuivreTache();
    bool RecupGet(const QString& flux);
    void Journaliser(const QString& etape, const QString& detail);
    QString Requete() const;

    TSynchroParams params_;
    QString baseUrl_;
    QString dossier_;
    QString sens_;
    QString flux_;
    QString tacheId_, statut_, horodatage_;
    int codeHttp_ = 0;
    QString erreur_;
    QByteArray dernierCorps_;
};

// One exchange on a thread of its own. The window's thread drains `LireLigneLog` while `Termine()`
// is false, then reads the result; closing the window calls `Arreter` and the destructor waits.
class TSynchroAsynch {
public:
    virtual ~TSynchroAsynch();
    TSynchroAsynch(const TSynchroAsynch&) = delete;
    TSynchroAsynch& operator=(const TSynchroAsynch&) = delete;

    bool Termine() const { return termine_.load(); }
    bool Resultat() const { return resultat_; }
    int CodeHttp() const { return code_; }
    const QString& MessageErreur() const { return erreur_; }
    QString LireLigneLog();
    void AjouterLigneLog(const QString& ligne);
    void Arreter() { arret_.store(true); }
    // Waits for the end, passing each log line to `journal` on the calling thread.
    void Attendre(const std::function<void(const QString&)>& journal, const std::function<void()>& pendant = {});

protected:
    TSynchroAsynch(const TSynchroParams& params, const QString& etablissement, const TSynchroDelais& delais);
    void Demarrer(std::function<bool(TBarvelSynchro&)> travail);
    // Stops and waits for the thread: an heir whose members the thread writes calls it first.
    void Joindre();
    TBarvelSynchro client_;

private:
    std::mutex verrou_;
    std::deque<QString> file_;
    std::atomic<bool> termine_{false};
    std::atomic<bool> arret_{false};
    bool resultat_ = false;
    int code_ = 0;
    QString erreur_;
    std::thread fil_;
};

class TEnvoiAsynch : public TSynchroAsynch {
public:
    TEnvoiAsynch(const TSynchroParams& params, const QStringList& document, const QString& etablissement,
                 const TSynchroDelais& delais = {});
};

class TRecupAsynch : public TSynchroAsynch {
public:
    TRecupAsynch(const TSynchroParams& params, const QString& dernierPaiement, const QString& etablissement,
                 const TSynchroDelais& delais = {});
    ~TRecupAsynch() override;
    // Read once Termine() is true: the document as it came.
    const QByteArray& DocumentRecu() const { return recu_; }

private:
    QByteArray recu_;
};

// The settings of the session's establishment: the settings file under the installation's shared
// folder (`RepTransfert`), else the URL of the establishment's département. A plain "http:" address
// is allowed only when it names this workstation and the installation allows it
// (`ServiceLocalAutorise`).
TSynchroParams ParametresSession(TdmMain& dm, QString* erreur = nullptr);

// The settings file under `dossierPartage`.
QString FichierParametresSynchro(const QString& dossierPartage);

// Where the service's address is set, for a session that found none under `dossierPartage`: the
// line of the settings file to fill, or the installation key that names the shared folder.
QString LieuParametresSynchro(const QString& dossierPartage);

// Whether the installation's settings (key "TELESERVICE_HTTP" set to "O" in the program's section
// of its installation ini) allow a plain "http:" service, and `url` names this workstation
// (127.0.0.1, ::1 or localhost): a local test service, never one across the network.
bool ServiceLocalAutorise(const QString& url);

inline const QString kFluxCreances = QStringLiteral("ts-tpa-creances");
inline const QString kFluxTransactions = QStringLiteral("ts-tpa-transactions");

}  // namespace qor::ledrin::online_payments
