#include "framework/login.h"

#include <QAction>
#include <QObject>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/program_description.h"
#include "framework/data_module.h"
#include "framework/program_log.h"
#include "platform/db/statement.h"
#include "framework/user.h"

namespace qor {

namespace {

// Users of that name who reach, through a profile of theirs, at least one menu line of the module.
const QString kCandidatsSql = QStringLiteral(
    "SELECT U.UTILISATEUR_ID, U.MOT_DE_PASSE FROM UTILISATEURS U "
    "WHERE UPPER(U.NOM) = :nom AND EXISTS ("
    "  SELECT 1 FROM ACCEDE A "
    "  JOIN PROFILS P ON P.PROFIL_ID = A.PROFIL_ID "
    "  JOIN DONNE_ACCES D ON D.PROFIL_ID = P.PROFIL_ID "
    "  JOIN LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID "
    "  JOIN MODULES M ON M.MODULE_ID = L.MODULE_ID "
    "  WHERE A.UTILISATEUR_ID = U.UTILISATEUR_ID AND M.MODULE_ID = :module) "
    "ORDER BY U.UTILISATEUR_ID");

// Every user of that name, whatever his rights: only to tell a user whose password is right why the
// module refuses him.
const QString kHomonymesSql = QStringLiteral(
    "SELECT U.MOT_DE_PASSE FROM UTILISATEURS U WHERE UPPER(U.NOM) = :nom ORDER BY U.UTILISATEUR_ID");

const QString kNonAccordeesSql = QStringLiteral(
    "SELECT L.NAME FROM LIGNES_MENUS L "
    "WHERE L.MODULE_ID = :module "
    "AND NOT EXISTS (SELECT 1 FROM DONNE_ACCES D WHERE D.PROFIL_ID = :profil AND D.LIGNE_MENU_ID = "
    "L.LIGNE_MENU_ID) "
    "AND UPPER(L.TOUJOURS_ACCES) <> 'O' "
    "ORDER BY L.LIGNE_MENU_ID");

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

bool isBudgetProgram() {
    return currentProgram().moduleNumber == 1;
}

QString rightTrimmed(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// A user of that name, whatever his rights, has that password.
bool motDePasseJuste(const QString& nom, const QString& motDePasse) {
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kHomonymesSql,
                               {{QStringLiteral("nom"), nom.trimmed().toUpper()}});
    for (q->First(); !q->Eof(); q->Next())
        if (CheckPassword(motDePasse, q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString())) return true;
    return false;
}

}  // namespace

bool ExisteUtilisateurs() {
    try {
        return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM UTILISATEURS LIMIT 1"));
    } catch (const std::exception& e) {
        ProgramLog('E',
                   LogPrefix() +
                       QStringLiteral("Erreur à la vérification de l'existence d'utilisateurs  - ") +
                       errorText(e),
                   QStringLiteral("TdmMain.ExisteUtilisateurs"));
        return false;
    }
}

bool ExisteAgence() {
    try {
        return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM AGENCES LIMIT 1"));
    } catch (const std::exception& e) {
        ProgramLog('E',
                   LogPrefix() + QStringLiteral("Erreur à la vérification de l'existence d'une agence  - ") +
                       errorText(e),
                   QStringLiteral("TfrmConnexion.btOKClick"));
        return false;
    }
}

bool VerifUtilisateur(const QString& nom, const QString& motDePasse) {
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kCandidatsSql, {{QStringLiteral("nom"), nom.trimmed().toUpper()},
                                       {QStringLiteral("module"), currentProgram().moduleNumber}});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString stored = q->Fields(1).IsNull() ? QString() : q->Fields(1).AsString();
        if (!CheckPassword(motDePasse, stored)) continue;
        InstallerUtilisateurCourant(std::make_unique<TUser>(q->Fields(0).AsInteger(), nom));
        return true;
    }
    return false;
}

LoginOutcome ValiderConnexion(const QString& nom, const QString& motDePasse, bool keepUser,
                              const std::function<void(const QString&)>& saveLastUser) {
    try {
        if (!isBudgetProgram() && !ExisteAgence()) {
            MessageDlgQOR(
                QStringLiteral("Aucune agence comptable. Utilisez l'administrateur QOR pour la définir."),
                mtWarning, mbOKOnly, 0);
            return LoginOutcome::NoAgency;
        }
        if (VerifUtilisateur(nom, motDePasse)) {
            if (keepUser) {
                if (saveLastUser)
                    saveLastUser(nom);
                else if (TdmMain* dm = dmMain())
                    dm->EcrireDernierUtilisateur(nom);
            }
            NomUtilisateur = nom;
            return LoginOutcome::Accepted;
        }
        // A right password earns the real reason (typically a new year whose accesses were not carried
        // over); a wrong one, or an unknown name, learns nothing more than before.
        if (motDePasseJuste(nom, motDePasse)) {
            MessageDlgQOR(QStringLiteral("Vous n'avez accès à ce module dans aucun établissement pour cet exercice. "
                                         "L'administrateur vous le donne dans Torvane, menu « Administration », "
                                         "« Utilisateurs et Profils »."),
                          mtWarning, mbOKOnly, 0);
            return LoginOutcome::Refused;
        }
    } catch (const std::exception& e) {
        ProgramLog('I',
                   LogPrefix() + QStringLiteral("Erreur lors du renseignement du login utilisateur : ") +
                       errorText(e),
                   QStringLiteral("TfrmConnexion.btOKClick"));
        MessageDlgQOR(
            QStringLiteral("Une erreur est survenue à la validation de la connexion. Si elle persiste, "
                           "veuillez annuler la connexion."),
            mtWarning, mbOKOnly, 0);
        return LoginOutcome::Error;
    }
    MessageDlgQOR(
        isBudgetProgram()
            ? QStringLiteral("Le nom d'utilisateur ou le mot de passe n'est pas valide pour ce module. "
                             "Vérifiez votre saisie ou annulez.")
            : QStringLiteral("Le nom d'utilisateur ou le mot de passe n'est pas valide pour ce Module. "
                             "Vérifiez votre saisie ou annulez."),
        mtWarning, mbOKOnly, 0);
    return LoginOutcome::Refused;
}

QString AvertissementSansUtilisateur() {
    if (ExisteUtilisateurs()) return QString();
    return QStringLiteral("Aucun utilisateur n'est défini. Utilisez l'administrateur QOR pour en créer.");
}

QStringList LignesMenuNonAccordees(int profilId) {
    QStringList names;
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kNonAccordeesSql, {{QStringLiteral("module"), currentProgram().moduleNumber},
                                          {QStringLiteral("profil"), profilId}});
    for (q->First(); !q->Eof(); q->Next()) names << rightTrimmed(q->Fields(0).AsString());
    return names;
}

QStringList ConstruireMenuProfil() {
    try {
        return LignesMenuNonAccordees(UtilisateurCourant != nullptr ? UtilisateurCourant->ProfilId() : -1);
    } catch (const std::exception& e) {
        ProgramLog('W',
                   LogPrefix() + QStringLiteral("Erreur à la construction du menu en fonction du profil : ") +
                       errorText(e),
                   QStringLiteral("TdmMain.ConstruireMenuProfil"));
        throw;
    }
}

void ConstruireMenuProfil(QObject& form) {
    const QStringList names = ConstruireMenuProfil();
    const QList<QObject*> children = form.findChildren<QObject*>();
    for (const QString& name : names) {
        try {
            for (QObject* child : children) {
                if (child->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
                if (auto* action = qobject_cast<QAction*>(child)) action->setVisible(false);
                break;
            }
        } catch (...) {
            // One component that cannot be hidden does not stop the others.
        }
    }
}

}  // namespace qor
