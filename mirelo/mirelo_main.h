#pragma once
// Mirelo's main data module: the installation settings, the maintenance connection, the base list
// and the current base, the tests on the server (a base exists, nobody else works on the current
// base), the work folder and the running of the MariaDB client programs.
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "mirelo/archive_format.h"
#include "platform/db/connection.h"

namespace qor::mirelo {

inline constexpr char kVersionMirelo[] = "1.6.0";

// One base of the base list.
struct TListBase {
    QString section, BASE, USER, PREF, DESC, INIT;
    int PROC = 0;
    bool Existe = false;
    QString VER = QStringLiteral("?");
    QString TRI;
    QString libelle;  // the combo's text
};

// How a client program ended.
struct ResultatClient {
    bool demarre = false;
    bool fini = false;  // false when killed at the time limit
    int code = -1;
    QByteArray sortie;  // standard output and error
};

class TdmMain {
  public:
    using Journal = std::function<void(char niveau, const QString& texte, const QString& detail)>;

    // `arguments`: the program's command-line parameters (without the program itself).
    TdmMain(QStringList arguments, QString dossierProgramme);
    ~TdmMain();

    // ---- settings ----
    // The store holding the key "\SOFTWARE\Kelvane\Mirelo" (the installation's store by default).
    void SetFichierReglages(const QString& chemin) { reglages_ = chemin; }
    bool ModeReseau() const { return reseau_; }
    // 1 ready, 0 settings missing, 2 error (each with its log entry).
    int ParamBDD();
    const QString& Serveur() const { return serveur_; }
    const QString& CheminListe() const { return cheminListe_; }
    db::ConnectionParams ParametresMaintenance() const;
    // The maintenance password, "ERREUR" when the secret file is missing, empty or open to others.
    const QString& MotDePasse() const { return motDePasse_; }
    // The support centre's answer tool for the access lock, named only by the installation's store
    // ("OUTIL_REPONSE"); empty when none is installed or the file is not an executable.
    const QString& OutilReponse() const { return outilReponse_; }
    // The maintenance account; tests name their own.
    void SetCompteMaintenance(const QString& c) { compte_ = c; }
    const QString& CompteMaintenance() const { return compte_; }

    // ---- connection and base list ----
    db::Connection& Connexion();
    void Ouvrir();
    void Fermer();
    std::vector<TListBase> ChargerBases();
    void SetBaseCourante(const TListBase& b) { courante_ = b; }
    TListBase& BaseCourante() { return courante_; }
    bool BaseExiste(const QString& nom);
    bool JeSuisSeul();
    // Waits until no other connection works on the current base: while one does, `reessayer` (the
    // Retry/Cancel question) is asked; false once it answers Cancel.
    bool AttendreSeul(const std::function<bool()>& reessayer);
    QStringList Bases();

    // ---- work folder and client programs ----
    void CreerRepTemp();
    void SupprimerRepTemp();
    const QString& RepTemp() const { return repTemp_; }
    QString NomFichierTemp(const QString& extension = QStringLiteral(".tmp"));
    QString TrouverOutil(const QString& nom) const;
    // Runs a client program with its arguments (no shell): the maintenance account's password goes
    // in an owner-only option file named first, removed after the run. `entree`: a file given as
    // standard input. A run past `delaiMs` is killed.
    ResultatClient Executer(const QString& programme, const QStringList& arguments,
                            const QString& entree = {}, int delaiMs = -1);
    // What a source of standard input answers: bytes to send and more to come, the end of the input,
    // or the run given up (the program is killed at once: nothing more reaches it, not even what it
    // holds of a statement unfinished).
    enum class Alimentation { Suite, Fin, Abandon };
    // The same, the standard input given by `source` while the program runs, a few megabytes ahead
    // of what it read: called again and again, it sets the next bytes into its argument.
    ResultatClient ExecuterAlimente(const QString& programme, const QStringList& arguments,
                                    const std::function<Alimentation(QByteArray&)>& source, int delaiMs = -1);
    // Test seam: called with the child's process id once it started.
    void SetApresDemarrage(std::function<void(qint64)> f) { apresDemarrage_ = std::move(f); }
    // Test seam: called once the child ended (or was killed).
    void SetApresFin(std::function<void()> f) { apresFin_ = std::move(f); }

    // ---- log ----
    void SetJournal(Journal j) { journal_ = std::move(j); }
    void Log(char niveau, const QString& texte, const QString& detail) const;

    static QString NomMachine();
    static QString NomUtilisateur();

  private:
    QStringList arguments_;
    QString dossier_;
    QString reglages_;
    bool reseau_ = false;
    QString serveur_, cheminListe_, motDePasse_, outilReponse_, compte_ = QStringLiteral("KlvInst");
    unsigned port_ = 3306;
    std::unique_ptr<db::Connection> conn_;
    TListBase courante_;
    QString repTemp_;
    Journal journal_;
    ResultatClient executer(const QString& programme, const QStringList& arguments, const QString& entree,
                            const std::function<Alimentation(QByteArray&)>& source, int delaiMs);
    std::function<void(qint64)> apresDemarrage_;
    std::function<void()> apresFin_;
};

// Whether a base's minimal version allows this program to administer it.
enum class VersionBase { Admise, TropRecente, Incorrecte };
VersionBase RegleVersion(const QString& ver);

// The five operation buttons of the main window.
struct EtatBoutons {
    bool sauvegarde = false, restauration = false, historique = false, initialisation = false, suppression = false;
    bool operator==(const EtatBoutons&) const = default;
};
EtatBoutons ActiverBoutons(bool actifs, bool baseChoisie, const TListBase& base);

// True when the file lies on an NFS or CIFS/SMB mount.
bool SurMontageReseau(const QString& chemin);
// A path Mirelo removes or writes, in its canonical form when it lies inside the canonical `racine`
// (its folders resolved, so that a link on one of them does not lead out; the file itself no link);
// empty otherwise, or when its folder does not exist.
QString CheminSousRacine(const QString& chemin, const QString& racine);

}  // namespace qor::mirelo
