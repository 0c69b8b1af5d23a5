/*
 * Sets up the MySQL account an installation works through, and finds out who is still connected
 * before a run. PreparerComptes settles the account's name and host, logs in as the administrator,
 * takes the password from the secret file or has one made, creates or updates the account, then
 * logs in with it as a proof. The secret file is the shared state: TesterCompteMaintenance and
 * BasesConnectees read the password from it at each call, and the object keeps just the path.
 * VerifierConnexions chains those two and turns their outcome into a go or stop answer.
 */
#include "quentar/run/server_accounts.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <memory>
#include <set>
#include <unistd.h>

#include "framework/site_password/maintenance_password.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/file/whole_file.h"
#include "quentar/base/tools.h"

namespace qor::quentar::run {

namespace {

constexpr unsigned kAccesRefuse = 1045;

// Draws 24 signs out of 57 from the system's generator. Look-alikes (I, O, l, 0, 1) are left out,
// and with no quote, space or line break the value stays whole on its line of the secret file.
QString MotDePasseAleatoire() {
    static const char kSignes[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString mdp;
    auto* alea = QRandomGenerator::system();
    // bounded() excludes its upper limit and sizeof counts the closing zero, so the index runs
    // from 0 to 56.
    for (int i = 0; i < 24; ++i) mdp += QLatin1Char(kSignes[alea->bounded(int(sizeof(kSignes) - 1))]);
    return mdp;
}

// A host pattern that names some machines: "%" alone, or made of wildcards and dots only, opens the
// account to every machine that reaches the server.
bool HoteAdmis(const QString& hote) {
    // No quote sign passes, which matters because PreparerComptes puts the host between quotes in
    // its SQL without escaping it.
    static const QRegularExpression forme(QStringLiteral("^[A-Za-z0-9_.%:-]+$"));
    if (!forme.match(hote).hasMatch()) return false;
    // Something must remain once wildcards and dots are gone: "192.168.10.%" leaves "19216810" and
    // is accepted, "%.%" leaves nothing and is refused.
    QString reste = hote;
    reste.remove(QLatin1Char('%')).remove(QLatin1Char('_')).remove(QLatin1Char('.'));
    return !reste.isEmpty();
}

// The name enters the SQL text between quotes as well, hence this narrow set of signs; 32 is the
// longest user name MySQL takes.
bool CompteAdmis(const QString& compte) {
    static const QRegularExpression forme(QStringLiteral("^[A-Za-z0-9_]{1,32}$"));
    return forme.match(compte).hasMatch();
}

}  // namespace

// The result is read back from the file at the end and is not simply the parameter: when the file
// exists already, `motDePasse` is dropped and the caller must go on with the returned value.
QString SecretEnPlace(const QString& chemin, const QString& motDePasse, QString& raison) {
    raison.clear();
    const QFileInfo cible(chemin);
    if (chemin.isEmpty() || !QDir().mkpath(cible.absolutePath())) {
        raison = QStringLiteral("le dossier du fichier ") + chemin + QStringLiteral(" ne peut pas être créé.");
        return {};
    }
    // Written whole in a folder of its own that only this user may enter, made owner-only, then given
    // the final name by a link, which the system refuses when the name exists: of two installations
    // at once, one file is kept, and both use it.
    const QString prive = CreerDossierTemporaire(cible.absolutePath(), QStringLiteral(".secret."));
    if (prive.isEmpty()) {
        raison = QStringLiteral("le fichier ") + chemin + QStringLiteral(" ne peut pas être créé.");
        return {};
    }
    const QString essai = prive + QStringLiteral("/secret");
    bool pose = false;
    int erreur = 0;
    try {
        file::WriteWholeFile(essai, {QByteArrayLiteral("[MAINTENANCE]\nMOT_DE_PASSE="), motDePasse.toUtf8(), "\n"});
        // The rights go on before the link: both names share one file, so the final name appears
        // with owner-only rights from its first moment.
        if (!QFile::setPermissions(essai, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw file::FileWriteError(file::FileWriteError::Kind::CannotWrite, chemin, QStringLiteral("droits"));
        pose = ::link(QFile::encodeName(essai).constData(), QFile::encodeName(chemin).constData()) == 0;
        // Copied at once, because the folder's removal below makes system calls of its own that
        // may change errno. It has a meaning only when the link failed.
        erreur = errno;
    } catch (const file::FileWriteError& e) {
        SupprimerDossier(prive);
        raison = e.text();
        return {};
    }
    // This removes one of the file's two names; once linked, the content lives on under the final
    // one.
    SupprimerDossier(prive);
    // EEXIST is not a failure here: another installation's file is in place, and the read below
    // returns its password.
    if (!pose && erreur != EEXIST) {
        raison = QStringLiteral("le fichier ") + chemin + QStringLiteral(" ne peut pas être créé.");
        return {};
    }
    const QString enPlace = LireMotDePasseMaintenance(chemin, raison);
    return enPlace == kErreur ? QString() : enPlace;
}

TComptesServeur::TComptesServeur(ServeurMySQL serveur, QString cheminSecret, QString compte)
    : serveur_(std::move(serveur)), cheminSecret_(std::move(cheminSecret)), compte_(std::move(compte)) {}

// Both cases pass through the same filter, so a blank pattern gives an empty string, which
// PreparerComptes reports as workstations that are not named.
QString TComptesServeur::HoteCompte() const {
    const QString hote = serveur_.Local() ? QStringLiteral("127.0.0.1") : serveur_.hotesPostes.trimmed();
    return HoteAdmis(hote) ? hote : QString();
}

// Leaves the socket out even for this machine's server: the maintenance login goes by host and
// port, in line with the account being made at 127.0.0.1. The socket serves the administrator's
// login.
db::ConnectionParams TComptesServeur::parametresMaintenance(const QString& motDePasse) const {
    db::ConnectionParams p;
    p.host = serveur_.hote;
    p.port = serveur_.port;
    p.user = compte_;
    p.password = motDePasse;
    return p;
}

bool TComptesServeur::TesterCompteMaintenance() const {
    const QString mdp = LireMotDePasseMaintenance(cheminSecret_);
    if (mdp == kErreur) return false;
    try {
        db::Connection c;
        c.Open(parametresMaintenance(mdp));
        return true;
    } catch (const db::DbError& e) {
        // A refusal proves that the server answered, so it is a plain "no"; other errors go up to
        // the caller, who can tell a server out of reach from an account to be made.
        if (e.code() == kAccesRefuse) return false;
        throw;
    }
}

// Can be run again: a password on file is reused, an existing account is kept and given that
// password. Name and host are checked first, so a bad setting is reported before the administrator
// is asked for anything.
void TComptesServeur::PreparerComptes() {
    const QString nomCompte = compte_;
    if (!CompteAdmis(nomCompte)) throw ErreurComptes(QStringLiteral("Nom de compte invalide : ") + nomCompte);
    const QString hote = HoteCompte();
    if (hote.isEmpty())
        throw ErreurComptes(QStringLiteral("Création du compte ") + nomCompte +
                            QStringLiteral(" impossible : les postes de travail qui joignent le serveur ne sont pas "
                                           "désignés (valeur HotesPostes de la clé Software\\Kelvane\\KLV_Inst ; « % » "
                                           "n'est pas admis)."));

    // The administrator: through the local socket on this machine, else with a password typed now.
    db::ConnectionParams admin;
    admin.user = QStringLiteral("root");
    if (serveur_.Local()) {
        admin.unixSocket = serveur_.socket;
    } else {
        // With no callback set, the case is handled like a cancelled prompt; a password typed as
        // empty has its own message.
        const std::optional<QString> saisi = motDePasseAdministrateur ? motDePasseAdministrateur() : std::nullopt;
        if (saisi && saisi->isEmpty())
            throw ErreurComptes(QStringLiteral("Le mot de passe de l'administrateur du serveur ne peut pas être vide."));
        if (!saisi)
            throw ErreurComptes(QStringLiteral("Création du compte ") + nomCompte +
                                QStringLiteral(" impossible (connexion avec le compte root impossible)."));
        admin.host = serveur_.hote;
        admin.port = serveur_.port;
        admin.password = *saisi;
    }
    db::Connection cx;
    try {
        // Opened before the secret is touched, so a refused administrator leaves no new secret
        // file behind.
        cx.Open(admin);
    } catch (const db::DbError&) {
        throw ErreurComptes(QStringLiteral("Création du compte ") + nomCompte +
                            QStringLiteral(" impossible (connexion avec le compte root impossible)."));
    }

    // The secret first: an account made with a password nobody kept would lock everyone out.
    QString mdp = LireMotDePasseMaintenance(cheminSecret_);
    if (mdp == kErreur) {
        QString raison;
        // Keep the returned value, not the one just drawn: they differ when another installation
        // put its file in place first.
        mdp = SecretEnPlace(cheminSecret_, MotDePasseAleatoire(), raison);
        if (mdp.isEmpty())
            throw ErreurComptes(QStringLiteral("Création du compte ") + nomCompte + QStringLiteral(" impossible : ") + raison);
    }

    // Both parts are filled in by a single call, so a "%" in the host pattern is not taken for a
    // place marker.
    const QString compte = QStringLiteral("'%1'@'%2'").arg(nomCompte, hote);
    try {
        const QString litteral = cx.QuoteString(mdp);
        cx.Execute(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(compte, litteral));
        // An account left by an earlier installation takes this installation's password.
        cx.Execute(QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(compte, litteral));
        cx.Execute(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION").arg(compte));
        cx.Close();
    } catch (const db::DbError&) {
        throw ErreurComptes(QStringLiteral("Creation du compte ") + nomCompte + QStringLiteral(" impossible."));
    }

    // Creation can succeed and this still fail, for example when the host pattern does not cover
    // the address this machine reaches the server from.
    try {
        db::Connection essai;
        essai.Open(parametresMaintenance(mdp));
    } catch (const db::DbError&) {
        throw ErreurComptes(QStringLiteral("Connexion avec le compte ") + nomCompte + QStringLiteral(" impossible."));
    }
}

QStringList TComptesServeur::BasesConnectees() const {
    const QString mdp = LireMotDePasseMaintenance(cheminSecret_);
    db::Connection c;
    c.Open(parametresMaintenance(mdp));
    // The set does the sorting and drops duplicates, as several sessions may use one base.
    std::set<QString> bases;
    db::Query q(&c, QStringLiteral("SHOW PROCESSLIST"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const db::Field& f = q.FieldByName(QStringLiteral("db"));
        // A session that has chosen no base has a null here.
        if (f.IsNull()) continue;
        const QString base = f.AsString();
        // The prefix is compared without regard to case but the name is kept as the server gives
        // it: "qor2017" is listed as such, "mysql" is left out.
        if (base.left(3).toUpper() == QStringLiteral("QOR")) bases.insert(base);
    }
    return QStringList(bases.begin(), bases.end());
}

QString QuestionConnexionsActives(const QStringList& bases) {
    if (bases.isEmpty()) return {};
    return QStringLiteral("Des connexions sont actives au serveur MySQL pour ") +
           (bases.size() >= 2 ? QStringLiteral("les bases ") : QStringLiteral("la base ")) +
           bases.join(QStringLiteral(", ")) + QStringLiteral(".") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Avant de procéder à l'installation, il est nécessaire que tous les utilisateurs aient quitté "
                          "les différents modules de QOR.") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Voulez-vous, malgré tout, continuer ?");
}

// False comes solely from the answer to `question`; a failed login, a failed read and an empty
// list let the run go on.
bool VerifierConnexions(const TComptesServeur& comptes, const std::function<bool(const QString&)>& question,
                        const std::function<void(const QString&)>& journal) {
    bool connecte = false;
    try {
        connecte = comptes.TesterCompteMaintenance();
    } catch (const db::DbError&) {
        connecte = false;
    }
    if (!connecte) {
        journal(QStringLiteral("Pas de connexion au serveur MySQL avec ") + comptes.Compte());
        return true;
    }
    QStringList bases;
    try {
        // A second login, which can fail even after the test above succeeded, so it has its own
        // handler and message.
        bases = comptes.BasesConnectees();
    } catch (const db::DbError&) {
        journal(QStringLiteral("Erreur de connexion au serveur MySQL"));
        return true;
    }
    if (bases.isEmpty()) return true;
    return question(QuestionConnexionsActives(bases));
}

}  // namespace qor::quentar::run
