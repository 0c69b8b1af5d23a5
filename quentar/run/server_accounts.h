#pragma once
// The database server's accounts an installation needs: the maintenance account "KlvInst" that the
// administration program uses, with a random password of this installation kept in an owner-only
// file (the one LireMotDePasseMaintenance reads), and the check that nobody still works on the suite's
// bases before an installation.
//
// Nothing is derived from the site password source, and the administrator's own password is never
// changed: on this machine the administrator logs in through the server's local socket, on another
// server with a password typed for this run only, kept nowhere. The maintenance account is made at the
// host the programs reach the server from (127.0.0.1 on this machine, the workstations' host pattern
// for another server), never at "%".
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace qor::db {
class Connection;
struct ConnectionParams;
}  // namespace qor::db

namespace qor::quentar::run {

// A failure of the account set-up; its text is the message the installation run logs.
class ErreurComptes : public std::runtime_error {
  public:
    explicit ErreurComptes(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString texte() const { return QString::fromUtf8(what()); }
};

struct ServeurMySQL {
    QString hote = QStringLiteral("127.0.0.1");  // as the programs reach it
    unsigned port = 3306;
    // This machine's server: its local socket, through which its administrator logs in. Empty for
    // another machine's server.
    QString socket;
    // Another server: the workstations' host pattern ("192.168.10.%") the account is made at.
    QString hotesPostes;
    bool Local() const { return !socket.isEmpty(); }
};

class TComptesServeur {
  public:
    // `cheminSecret`: the owner-only file of the maintenance password (section MAINTENANCE, key
    // MOT_DE_PASSE). `compte`: "KlvInst"; the tests give one of their own on the shared test server.
    TComptesServeur(ServeurMySQL serveur, QString cheminSecret, QString compte = QStringLiteral("KlvInst"));

    // For another server: the administrator's password, asked for this run only (nullopt: cancelled).
    std::function<std::optional<QString>()> motDePasseAdministrateur;

    // True when the maintenance account logs in with the password of the secret file; false when the
    // file holds none or the server refuses the account (1045); any other failure raises db::DbError.
    bool TesterCompteMaintenance() const;
    // Makes the maintenance account (and the secret file when it holds no password yet), gives it
    // every right and checks that it logs in. Raises ErreurComptes with the message to log.
    void PreparerComptes();
    // The suite's bases ("qor…") someone is connected to, sorted, without duplicates, read through
    // the maintenance account. Raises db::DbError when the server cannot be read.
    QStringList BasesConnectees() const;

    // Where the maintenance account is made: 127.0.0.1 on this machine, else the workstations'
    // pattern. Empty when none may be used (a blank pattern, or "%" and its like).
    QString HoteCompte() const;
    const ServeurMySQL& Serveur() const { return serveur_; }
    const QString& Compte() const { return compte_; }

  private:
    ServeurMySQL serveur_;
    QString cheminSecret_;
    QString compte_;
    db::ConnectionParams parametresMaintenance(const QString& motDePasse) const;
};

// Puts the secret file in place with `motDePasse` unless one is there already: the password in force
// (the other one when another installation was first), or empty with `raison`.
QString SecretEnPlace(const QString& chemin, const QString& motDePasse, QString& raison);

// "Des connexions sont actives au serveur MySQL pour les bases qor2017, qor2018." and the rest of the
// question; empty for no base.
QString QuestionConnexionsActives(const QStringList& bases);

// The check before an installation: true to go on. Asks `question` (Yes/No) when bases are in use;
// a server that cannot be reached through the maintenance account is logged and lets the run go on.
bool VerifierConnexions(const TComptesServeur& comptes, const std::function<bool(const QString&)>& question,
                        const std::function<void(const QString&)>& journal);

}  // namespace qor::quentar::run
