#include "torvane/shell/administration.h"

#include "framework/site_password/maintenance_password.h"

#include <QRegularExpression>
#include <algorithm>
#include <thread>

#include "db/year_database.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "framework/transaction_guard.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/log/log_file.h"
#include "torvane/shell/torvane_program.h"

namespace qor::torvane {

namespace {

const QString kErreur = QStringLiteral("ERREUR");

QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

void avertir(const QString& text) { MessageDlgQOR(text, mtWarning, mbOKOnly, 0); }
void informer(const QString& text) { MessageDlgQOR(text, mtInformation, mbOKOnly, 0); }

bool baseIntrouvable(const db::DbError& e) { return e.code() == 1049 || e.code() == 1045 || e.code() == 1044; }

QString prefixe() { return Specificites().ownLogPrefix; }

}  // namespace

// ---- wrong-password delay ----

DelaiEssais::DelaiEssais() : attente_([](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }) {}

void DelaiEssais::AvantEssai() {
    if (delai_.count() > 0 && attente_) attente_(delai_);
}

void DelaiEssais::Echec() { delai_ = delai_.count() == 0 ? kPremier : std::min(delai_ * 2, kMaximum); }

// ---- password-change entry ----

SaisieMotDePasse VerifierSaisieMotDePasse(const QString& ancien, const QString& nouveau, const QString& confirmation,
                                          const QString& motDePasseConnexion) {
    if (ancien.toUpper() != motDePasseConnexion.toUpper()) return SaisieMotDePasse::AncienInvalide;
    if (nouveau != confirmation) return SaisieMotDePasse::ConfirmationDifferente;
    if (MotDePasseTropLong(nouveau)) return SaisieMotDePasse::TropLong;
    return SaisieMotDePasse::Valide;
}

QString MessageSaisieMotDePasse(SaisieMotDePasse saisie) {
    switch (saisie) {
        case SaisieMotDePasse::AncienInvalide: return QStringLiteral("Le mot de passe n'est pas valide pour ce module.");
        case SaisieMotDePasse::ConfirmationDifferente:
            return QStringLiteral("Les deux saisies du nouveau mot de passe sont différentes.");
        case SaisieMotDePasse::TropLong:
            return QStringLiteral("Le nouveau mot de passe ne doit pas dépasser %1 caractères.").arg(kLongueurMaxMotDePasse);
        case SaisieMotDePasse::Valide: break;
    }
    return {};
}

db::ConnectionParams ParametresExerciceAnterieur(const db::ConnectionParams& courant, int annee) {
    db::ConnectionParams p = courant;
    const QString an = QString::number(annee), avant = QString::number(annee - 1);
    p.database.replace(QRegularExpression(QStringLiteral("qor") + an, QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("qor") + avant);
    if (p.user.contains(an)) {
        p.user.replace(an, avant);
    } else {
        p.user = QStringLiteral("QORUSER") + avant;
    }
    return p;
}

// ---- module ----

TdmAdministration::TdmAdministration(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session), compteMaintenance_(Specificites().maintenanceAccount) {
    dm_.SetLogPrefixes(prefixe(), prefixe());
}

void TdmAdministration::log(char level, const QString& text, const QString& tag) { dm_.Log(level, text, tag); }

bool TdmAdministration::existe(const QString& sql) {
    db::Query q(&conn(), sql);
    q.Open();
    return !q.IsEmpty();
}

bool TdmAdministration::Connecter() {
    connecte_ = false;
    dm_.CloseConnection();
    if (dm_.ParamBDD() != 1) {
        dm_.RequestTerminate();
        return false;
    }
    try {
        dm_.OpenConnection(dm_.ConnectionParams());
    } catch (const db::DbError& e) {
        // A missing base or a refused account: the window asks for the base's initialisation.
        if (!baseIntrouvable(e)) avertir(QStringLiteral("Connexion à la BD impossible : ") + e.text());
        return false;
    }
    baseExiste_ = true;
    log('I', prefixe() + QStringLiteral("Base connectée"), QString());
    try {
        dm_.InitFormatDate();
        lireConstantes();
        if (!dm_.TestInnoDB()) avertir(dm_.GetMessageTexte(535));
    } catch (const std::exception& e) {
        avertir(QStringLiteral("Connexion à la BD impossible : ") + texte(e));
        return false;
    }
    connecte_ = true;
    return true;
}

void TdmAdministration::lireConstantes() {
    db::Query q(&conn(), QStringLiteral("SELECT NB_DECIMALES, ANNEE_EXERCICE, EXERCICE FROM CONSTANTES"));
    q.Open();
    if (q.IsEmpty()) return;
    NbDecimales = q.FieldByName(QStringLiteral("NB_DECIMALES")).AsInteger();
    DecimalesMonetaires = NbDecimales;
    MasqueMontant = QStringLiteral("0,.") + QString(NbDecimales, QLatin1Char('0'));
    AnneeExercice = q.FieldByName(QStringLiteral("ANNEE_EXERCICE")).AsInteger();
    // The working date the status bar shows, as every program of the suite computes it: today, or the
    // last day of the year once the year is over.
    ExerciceCourant = q.FieldByName(QStringLiteral("EXERCICE")).AsString().trimmed() != QLatin1String("A");
    DateTravail = TdmMain::DateDeTravail(QDate::currentDate(), AnneeExercice, ExerciceCourant);
}

// ---- the administrator ----

bool TdmAdministration::motDePasseValide(db::Connection& c, const QString& typed) {
    db::Query q(&c, QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 0 AND UPPER(NOM) = :nom"));
    q.ParamByName(QStringLiteral("nom")).SetAsString(QStringLiteral("TORVANE"));
    q.Open();
    return !q.IsEmpty() && CheckPassword(typed, q.Fields(0).AsString());
}

bool TdmAdministration::VerifAdministrateur(const QString& typed) {
    delai_.AvantEssai();
    bool ok = false;
    if (EstBascule()) {
        ok = motDePasseValide(conn(), typed);
    } else {
        // The base waits for its change of year: its users are those of the year before.
        db::Connection anterieure;
        try {
            anterieure.Open(ParametresExerciceAnterieur(conn().Params(), Specificites().annee));
        } catch (const db::DbError& e) {
            if (baseIntrouvable(e)) throw EInitBase();
            throw;
        }
        ok = motDePasseValide(anterieure, typed);
    }
    if (ok) {
        delai_.Succes();
        motDePasse_ = typed;
        return true;
    }
    delai_.Echec();
    log('W',
        prefixe() + QStringLiteral("Mot de passe administrateur refusé, prochain essai dans %1 s.")
                        .arg(delai_.Delai().count() / 1000),
        QStringLiteral("TdmMain.VerifAdministrateur"));
    return false;
}

bool TdmAdministration::ChangePassword(const QString& nouveau) {
    const QString tag = QStringLiteral("TdmMain.ChangePassword");
    try {
        TransactionGuard transaction(dm_);
        if (pendantChangement_) pendantChangement_();
        db::Query q(&conn(), QStringLiteral("UPDATE UTILISATEURS SET MOT_DE_PASSE = :mdp WHERE UTILISATEUR_ID = :id"));
        q.ParamByName(QStringLiteral("mdp")).SetAsString(HashPassword(nouveau));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(0);
        q.ExecSQL();
        transaction.Commit();
    } catch (const std::exception& e) {
        informer(QStringLiteral("Echec du changement de mot de passe administrateur."));
        log('I', prefixe() + QStringLiteral("Echec du changement de mot de passe administrateur : ") + texte(e), tag);
        return false;
    }
    motDePasse_ = nouveau;
    informer(QStringLiteral("Changement du mot de passe administrateur effectué avec succès."));
    log('I', prefixe() + QStringLiteral("Changement du mot de passe administrateur effectué avec succès."), tag);
    return true;
}

SaisieMotDePasse TdmAdministration::ValiderChangement(const QString& ancien, const QString& nouveau,
                                                      const QString& confirmation, bool& change) {
    change = false;
    const SaisieMotDePasse saisie = VerifierSaisieMotDePasse(ancien, nouveau, confirmation, motDePasse_);
    if (saisie != SaisieMotDePasse::Valide) {
        avertir(MessageSaisieMotDePasse(saisie));
        return saisie;
    }
    change = ChangePassword(nouveau);
    return saisie;
}

// ---- other connections ----

bool TdmAdministration::JeSuisSeul(db::Connection& c) {
    // C's own server and account. The application account holds no PROCESS right: the process list
    // shows it the connections of its own account, which are every workstation's (the programs all
    // use the base's one application account); no all-privilege account is needed to count them.
    db::ConnectionParams p = c.Params();
    const QString base = p.database;
    p.database = QStringLiteral("information_schema");
    db::Connection seul;
    seul.Open(p);
    const bool connecte = c.Connected();
    const unsigned long propre = connecte ? c.ConnectionId() : 0;
    try {
        db::Query q(&seul, QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = :db AND ID <> CONNECTION_ID()"));
        q.ParamByName(QStringLiteral("db")).SetAsString(base);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            if (!connecte || static_cast<unsigned long>(q.Fields(0).AsInteger()) != propre) return false;
        return true;
    } catch (const std::exception& e) {
        log('E', prefixe() + QStringLiteral("Erreur lors de la détection des autres connexions : ") + texte(e),
            QStringLiteral("TdmMain.JeSuisSeul"));
        throw;
    }
}

bool TdmAdministration::JeSuisSeulBase() { return JeSuisSeul(conn()); }

// ---- maintenance ----

bool TdmAdministration::LiberationReseau() {
    const QString tag = QStringLiteral("TdmMain.LiberationReseau");
    if (!JeSuisSeulBase()) {
        avertir(QStringLiteral("D'autres utilisateurs travaillent sur la base : personne ne doit utiliser QOR pendant "
                               "la libération réseau."));
        log('I', prefixe() + QStringLiteral("D'autres utilisateurs travaillent sur la base."), tag);
        return false;
    }
    try {
        TransactionGuard transaction(dm_);
        conn().Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET NB_UTIL_VURE = 0, NB_UTIL_LEDRIN = 0, NB_UTIL_PILVO = 0"));
        conn().Execute(QStringLiteral("UPDATE PIECES_VURE SET VERROU_APPLI = 'N'"));
        // The flags' table is not transactional: emptied last, once the other changes went through.
        conn().Execute(QStringLiteral("DELETE FROM W_FLAGS"));
        transaction.Commit();
    } catch (const std::exception& e) {
        informer(QStringLiteral("Echec de la libération réseau. "));
        log('I', prefixe() + QStringLiteral("Echec de la libération réseau : ") + texte(e), tag);
        return false;
    }
    informer(QStringLiteral("Libération réseau réussie."));
    log('I', prefixe() + QStringLiteral("Libération réseau réussie"), tag);
    return true;
}

bool TdmAdministration::Classe4() {
    const QString tag = QStringLiteral("TdmMain.Classe4");
    try {
        TransactionGuard transaction(dm_);
        conn().Execute(QStringLiteral("UPDATE COMPTES_CG SET CLASSE = '4' WHERE NUMERO LIKE '4%'"));
        transaction.Commit();
    } catch (const std::exception& e) {
        informer(QStringLiteral("Echec du rétablissement des comptes de classe 4. "));
        log('I', prefixe() + QStringLiteral("Echec du rétablissement des comptes de classe 4. : ") + texte(e), tag);
        return false;
    }
    informer(QStringLiteral("Le rétablissement des comptes de classe 4 est terminé."));
    log('I', prefixe() + QStringLiteral("Rétablissement comptes classe 4 réussi."), tag);
    return true;
}

QString TdmAdministration::CheminSecretMaintenance() const {
    if (!cheminSecret_.isEmpty()) return cheminSecret_;
    const ProgramDescription& prog = Program();
    config::SettingsStore system(config::SettingsStore::SystemStorePath());
    if (!system.OpenKey(prog.registryRoot, false)) return {};
    const QString ini = system.ReadString(prog.installIniValue);
    if (ini.isEmpty()) return {};
    try {
        return config::IniFile(ini).ReadString(prog.installIniSection, Specificites().maintenanceSecretKey);
    } catch (const std::exception&) {
        return {};
    }
}

bool TdmAdministration::VersionAppliquee(const QString& version) {
    return db::Exists(conn(), QStringLiteral("SELECT VERSION FROM VERSIONS_BASE WHERE ") +
                                  db::LikeCondition(QStringLiteral("VERSION"), QStringLiteral("v")),
                      {{QStringLiteral("v"), db::LikePattern(version, db::LikeMatch::StartsWith)}});
}

void TdmAdministration::majVersion152() {
    const QString version = QStringLiteral("15.2");
    TransactionGuard transaction(dm_);
    if (!VersionAppliquee(version)) {
        conn().Execute(QStringLiteral("DELETE FROM EDITION_DOC_VAVUV WHERE DOCUMENT_VAVUV_ID = 60"));
        conn().Execute(QStringLiteral("DELETE FROM DOCUMENTS_REGIES WHERE DOCUMENT_VAVUV_ID = 60"));
        conn().Execute(QStringLiteral("UPDATE PIECES_VURE SET NB_PJ_DEFAUT = 1 WHERE PIECES_VURE_ID = 22"));
        db::Query q(&conn(), QStringLiteral("INSERT INTO VERSIONS_BASE (VERSION) VALUES (:v)"));
        q.ParamByName(QStringLiteral("v")).SetAsString(version);
        q.ExecSQL();
    }
    transaction.Commit();
}

void TdmAdministration::majLignesMandats() {
    // A liquidation's line names the mandate of its own service and account. A base made before lines
    // carried it gets the column; each plain line of a mandated liquidation goes with its liquidation's
    // mandate, as the mandating of that time put it. DDL commits by itself, so it runs before the
    // transaction that fills the column.
    if (db::Exists(conn(), QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                          "AND TABLE_NAME = 'LIQUIDATIONS_IMPUTATIONS' AND COLUMN_NAME = 'MANDAT_ID'")))
        return;
    conn().Execute(QStringLiteral("ALTER TABLE LIQUIDATIONS_IMPUTATIONS ADD COLUMN IF NOT EXISTS MANDAT_ID BIGINT NULL, "
                                  "ADD KEY IF NOT EXISTS IX_LIQUIDATIONS_IMPUTATIONS_MANDAT (MANDAT_ID)"));
    TransactionGuard transaction(dm_);
    conn().Execute(QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                  "SET LI.MANDAT_ID = L.MANDAT_ID WHERE L.MANDAT_ID IS NOT NULL AND LI.REIMPUTATION_ID IS NULL"));
    transaction.Commit();
}

void TdmAdministration::majRegistresTransferts() {
    // The transfer registers carry each set's number under a unique key, so that two users
    // registering the same set meet it. A base made before gets the columns and keys; the sets Ledrin
    // sent before are numbered in the order they were made, so that the new key holds. DDL commits by
    // itself: every step checks what is there and can run again.
    auto colonne = [this](const char* table, const char* nom) {
        return db::Exists(conn(), QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                                 "AND TABLE_NAME = :t AND COLUMN_NAME = :c"),
                          {{QStringLiteral("t"), QString::fromLatin1(table)}, {QStringLiteral("c"), QString::fromLatin1(nom)}});
    };
    if (!colonne("RECEPTIONS", "ETAB_ORIGINE"))
        conn().Execute(QStringLiteral(
            "ALTER TABLE RECEPTIONS ADD COLUMN IF NOT EXISTS NUMERO INT NULL, "
            "ADD COLUMN IF NOT EXISTS ETAB_ORIGINE VARCHAR(12) NOT NULL DEFAULT '', "
            "ADD COLUMN IF NOT EXISTS TRANSFERT_ECRITURE_ID BIGINT NULL, "
            "ADD UNIQUE KEY IF NOT EXISTS UK_RECEPTIONS_NUMERO (ETABLISSEMENT_ID, ORIGINE, ETAB_ORIGINE, NUMERO), "
            "ADD KEY IF NOT EXISTS IX_RECEPTIONS_TRANSFERT_ECRITURE (TRANSFERT_ECRITURE_ID)"));
    if (!colonne("TRANSFERTS_CG", "NUMERO")) {
        conn().Execute(QStringLiteral("ALTER TABLE TRANSFERTS_CG ADD COLUMN IF NOT EXISTS NUMERO INT NOT NULL DEFAULT 0, "
                                      "ADD COLUMN IF NOT EXISTS DATE_TRANSFERT DATE NULL"));
        TransactionGuard transaction(dm_);
        conn().Execute(QStringLiteral(
            "UPDATE TRANSFERTS_CG T JOIN (SELECT TRANSFERT_CG_ID, ROW_NUMBER() OVER (PARTITION BY ETABLISSEMENT_ID, "
            "ORIGINE ORDER BY TRANSFERT_CG_ID) AS N FROM TRANSFERTS_CG) R ON R.TRANSFERT_CG_ID = T.TRANSFERT_CG_ID "
            "SET T.NUMERO = R.N WHERE T.NUMERO = 0"));
        transaction.Commit();
    }
    conn().Execute(QStringLiteral("ALTER TABLE TRANSFERTS_CG ADD UNIQUE KEY IF NOT EXISTS UK_TRANSFERTS_CG_NUMERO "
                                  "(ETABLISSEMENT_ID, ORIGINE, NUMERO)"));
    const bool nouvelle = !db::Exists(conn(), QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                                             "DATABASE() AND TABLE_NAME = 'TRANSFERTS_ECRITURES'"));
    if (nouvelle)
        conn().Execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS TRANSFERTS_ECRITURES (TRANSFERT_ECRITURE_ID BIGINT NOT NULL, "
            "ETABLISSEMENT_ID VARCHAR(8) NOT NULL, NUMERO INT NOT NULL, DATE_TRANSFERT DATE NULL, "
            "PRIMARY KEY (TRANSFERT_ECRITURE_ID), UNIQUE KEY UK_TRANSFERTS_ECRITURES_NUMERO (ETABLISSEMENT_ID, NUMERO)) "
            "ENGINE=InnoDB"));
    // Both registers join the change journal.
    for (const auto& [table, cle] : {std::pair{"TRANSFERTS_CG", "TRANSFERT_CG_ID"},
                                     std::pair{"TRANSFERTS_ECRITURES", "TRANSFERT_ECRITURE_ID"}}) {
        if (!db::Exists(conn(), QStringLiteral("SELECT 1 FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                               "AND EVENT_OBJECT_TABLE = :t"),
                        {{QStringLiteral("t"), QString::fromLatin1(table)}}))
            schema::JournalTable(conn(), QString::fromLatin1(table), {QString::fromLatin1(cle)});
    }
}

void TdmAdministration::majEcrituresTransferees() {
    // What the entries set reads and stamps: a base made before it gets the revenue documents' tables
    // from the very files a new base is made from (each file's tables come together), and the columns
    // the reimputation certificates, repayment orders and reversal mandates gained. DDL commits by
    // itself: nothing here runs in a transaction.
    const std::pair<const char*, const char*> fichiers[] = {{"61_revenues.sql", "ORDRES_RECETTES"},
                                                            {"62_invoices_for_services.sql", "MEMOIRES"},
                                                            {"63_external_invoices.sql", "FACTURES_EXT"},
                                                            {"64_reversal_revenues.sql", "RECETTES_EXTOURNES"}};
    for (const auto& [fichier, table] : fichiers)
        if (!db::Exists(conn(), QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                               "AND TABLE_NAME = :t"),
                        {{QStringLiteral("t"), QString::fromLatin1(table)}}))
            conn().ExecuteScript(schema::ReadScript(QStringLiteral(":/db/schema/") + QString::fromLatin1(fichier)));
    conn().Execute(QStringLiteral(
        "ALTER TABLE CERTIFICATS_REIMPUTATION ADD COLUMN IF NOT EXISTS TRANSFERT_ECRITURE_ID BIGINT NULL AFTER DATE_EDITION, "
        "ADD KEY IF NOT EXISTS IX_CERTIFICATS_REIMPUTATION_TRANSFERT (ETABLISSEMENT_ID, TRANSFERT_ECRITURE_ID)"));
    conn().Execute(QStringLiteral(
        "ALTER TABLE ORDRES_REVERSEMENT ADD COLUMN IF NOT EXISTS MONTANT DECIMAL(15,4) NOT NULL DEFAULT 0 AFTER REJET_ID, "
        "ADD KEY IF NOT EXISTS IX_ORDRES_REVERSEMENT_BORDEREAU (BORDEREAU_ID)"));
    conn().Execute(QStringLiteral(
        "ALTER TABLE MANDATS_EXTOURNES ADD COLUMN IF NOT EXISTS RECEPTION_ID INT NULL AFTER REFERENCE, "
        "ADD COLUMN IF NOT EXISTS IMPUTATION_ID INT NULL AFTER RECEPTION_ID, "
        "ADD COLUMN IF NOT EXISTS NO_LIQUIDATION INT NULL AFTER IMPUTATION_ID, "
        "ADD COLUMN IF NOT EXISTS COMPTE_CAP VARCHAR(10) NULL AFTER NO_LIQUIDATION, "
        "ADD KEY IF NOT EXISTS IX_MANDATS_EXTOURNES_RECEPTION (RECEPTION_ID)"));
    // What the revenue slips' generation reads and writes, on a base whose revenue tables came before it.
    conn().Execute(QStringLiteral(
        "ALTER TABLE ORDRES_RECETTES ADD COLUMN IF NOT EXISTS NB_PIECES INT NOT NULL DEFAULT 0 AFTER REJET_ID, "
        "ADD COLUMN IF NOT EXISTS NB_PIECES_MODIFIE INT NOT NULL DEFAULT 0 AFTER NB_PIECES, "
        "ADD COLUMN IF NOT EXISTS COMMENTAIRE VARCHAR(100) NULL AFTER NB_PIECES_MODIFIE"));
    conn().Execute(QStringLiteral(
        "ALTER TABLE RECETTES_SAISIES ADD COLUMN IF NOT EXISTS COMMENTAIRE VARCHAR(100) NULL AFTER ORIGINE"));
    conn().Execute(QStringLiteral(
        "ALTER TABLE RECTIFS_MEMOIRE ADD COLUMN IF NOT EXISTS EDITION CHAR(1) NOT NULL DEFAULT ' ' AFTER ORDRE_ANNUL_RECETTE_ID, "
        "ADD COLUMN IF NOT EXISTS RECETTE_PREALABLE CHAR(1) NOT NULL DEFAULT 'N' AFTER EDITION"));
    conn().Execute(QStringLiteral(
        "ALTER TABLE FACTURES_EXT ADD COLUMN IF NOT EXISTS RECEPTION_ID INT NULL AFTER COMPTE_CL4, "
        "ADD COLUMN IF NOT EXISTS NB_PIECES INT NOT NULL DEFAULT 0 AFTER RECEPTION_ID, "
        "ADD COLUMN IF NOT EXISTS COMMENTAIRE VARCHAR(100) NULL AFTER NB_PIECES"));
    conn().Execute(QStringLiteral(
        "ALTER TABLE IMPUTATIONS ADD COLUMN IF NOT EXISTS RECETTES_EN_COURS_EXTOURNE DECIMAL(15,4) NOT NULL DEFAULT 0 "
        "AFTER RECETTES_BRUTES_EXTOURNE"));
    conn().Execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ORIGINES_RECETTES (ORIGINE_RECETTE_ID CHAR(1) NOT NULL, "
        "LIBELLE VARCHAR(60) NOT NULL DEFAULT '', TRI INT NOT NULL DEFAULT 0, PRIMARY KEY (ORIGINE_RECETTE_ID)) ENGINE=InnoDB"));
    conn().ExecuteScript(schema::ReadScript(QStringLiteral(":/db/data/61_revenues.sql")));
}

void TdmAdministration::majDroitsApplication(const QString& compte) {
    // Run at every update, whatever the base's version: an older base, or a restored one, may have
    // given the account more than the programs use (all rights on the base, PROCESS on the server).
    const qsizetype arobase = compte.lastIndexOf(QLatin1Char('@'));
    if (arobase <= 0) throw EQorError(QStringLiteral("Compte de l'application inconnu : ") + compte);
    schema::GrantApplicationAccount(conn(), conn().Params().database, compte.left(arobase), compte.mid(arobase + 1));
}

TdmAdministration::LecteurSecret TdmAdministration::DefaultLecteurSecret() {
    // The suite's reader of the maintenance secret, shared with Mirelo.
    return [](const QString& chemin) { return LireMotDePasseMaintenance(chemin); };
}

void TdmAdministration::MAJBase() {
    // The secret is read here and nowhere else, and never reaches a log.
    const QString chemin = CheminSecretMaintenance();
    const QString secret = lecteurSecret_ && !chemin.isEmpty() ? lecteurSecret_(chemin) : kErreur;
    if (secret == kErreur || secret.isEmpty())
        throw EQorError(QStringLiteral("Mot de passe du compte de maintenance introuvable : le fichier désigné par la clé "
                                       "%1 est absent, vide ou lisible par d'autres utilisateurs que son propriétaire.")
                            .arg(Specificites().maintenanceSecretKey));
    qor::log::registerSecret(secret);

    const db::ConnectionParams application = conn().Params();
    // The account the server matched for the application's connection ('QORUSER2018'@'%' ...): the
    // one whose rights the update sets.
    const QString compteApplication = db::ScalarString(conn(), QStringLiteral("SELECT CURRENT_USER()"));
    db::ConnectionParams maintenance = application;
    maintenance.user = compteMaintenance_;
    maintenance.password = secret;
    auto retablir = [&] {
        dm_.CloseConnection();
        dm_.OpenConnection(application);
    };
    dm_.CloseConnection();
    try {
        dm_.OpenConnection(maintenance);
        majVersion152();
        majLignesMandats();
        majRegistresTransferts();
        majEcrituresTransferees();
        majDroitsApplication(compteApplication);
    } catch (...) {
        retablir();
        throw;
    }
    retablir();
}

// ---- read-only tests ----

bool TdmAdministration::EstBascule() {
    // Blanks count as "N", letter case does not count.
    return !existe(QStringLiteral(
        "SELECT 1 FROM CONSTANTES WHERE UPPER(TRIM(TRAILING FROM A_BASCULER)) NOT IN ('N', '') LIMIT 1"));
}

bool TdmAdministration::ExisteEtabCompta(QChar kind) {
    return existe(kind == QLatin1Char('B') ? QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE COMPTA_BUD = 'O' LIMIT 1")
                                           : QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' LIMIT 1"));
}

bool TdmAdministration::ExisteComptesClasse4AReparer() {
    return existe(QStringLiteral(
        "SELECT 1 FROM COMPTES_CG WHERE NUMERO LIKE '4%' AND (CLASSE IS NULL OR CLASSE <> '4') LIMIT 1"));
}

bool TdmAdministration::ExisteSacdCompta() {
    return existe(QStringLiteral(
        "SELECT 1 FROM SACD_SUPPORTS s JOIN ETABLISSEMENTS support ON support.ETABLISSEMENT_ID = s.SUPPORT_ID "
        "JOIN ETABLISSEMENTS sacd ON sacd.ETABLISSEMENT_ID = s.SACD_ID WHERE sacd.COMPTA_GENE = 'O' LIMIT 1"));
}

bool TdmAdministration::ExisteGretaCompta() {
    return existe(QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE TYPE_STRUCTURE = 3 AND TYPE_SRH = 'N' "
                                 "AND COMPTA_GENE = 'O' LIMIT 1"));
}

bool TdmAdministration::ExisteConstantes() { return existe(QStringLiteral("SELECT 1 FROM CONSTANTES LIMIT 1")); }

bool TdmAdministration::ExisteEtablissements() {
    return existe(QStringLiteral("SELECT 1 FROM ETABLISSEMENTS LIMIT 1"));
}

bool TdmAdministration::IsCodeMetropoleE() {
    db::Query q(&conn(), QStringLiteral("SELECT CODE_METROPOLE FROM CONSTANTES"));
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsString() == QLatin1String("E");
}

bool TdmAdministration::LireAgenceComptable(QString& agenceId) {
    try {
        db::Query q(&conn(), QStringLiteral("SELECT a.AGENCE_ID FROM AGENCES a WHERE a.AGENCE_ID IN "
                                            "(SELECT e.AGENCE_ID FROM ETABLISSEMENTS e) ORDER BY a.AGENCE_ID"));
        q.Open();
        if (q.IsEmpty()) {
            agenceId.clear();
            return true;
        }
        QString id = q.Fields(0).AsString();
        while (id.endsWith(QLatin1Char(' '))) id.chop(1);
        agenceId = id;
        return false;
    } catch (const std::exception&) {
        log('I', prefixe() + QStringLiteral("Impossible de lire les infos relatives à l'agence comptable"),
            QStringLiteral("TdmMain.LireAgenceComptable"));
        return false;
    }
}

}  // namespace qor::torvane
