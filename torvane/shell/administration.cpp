#include "torvane/shell/administration.h"

#include "framework/site_password/maintenance_password.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <thread>
#include <utility>

#include "db/year_database.h"
#include "framework/exceptions.h"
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

// The maintenance settings a new module starts with; empty: the program's account and the
// installation's secret file.
struct MaintenanceParDefaut {
    QString compte, cheminSecret;
};
MaintenanceParDefaut& maintenanceParDefaut() {
    static MaintenanceParDefaut m;
    return m;
}

}  // namespace

void SetMaintenanceParDefaut(const QString& compte, const QString& cheminSecret) {
    maintenanceParDefaut() = {compte, cheminSecret};
}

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
    : dm_(dm),
      session_(session),
      compteMaintenance_(maintenanceParDefaut().compte.isEmpty() ? Specificites().maintenanceAccount
                                                                 : maintenanceParDefaut().compte),
      cheminSecret_(maintenanceParDefaut().cheminSecret) {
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
    } catch (const EQorError& e) {
        avertir(texte(e));
        return false;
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
    // Administered only when the base holds the year its name and this installation say.
    if (const QString refus =
            TdmMain::RefusAnneeDeBase(dm_.ConnectionParams().database, currentProgram().installIniSection, AnneeExercice);
        !refus.isEmpty()) {
        log('E', prefixe() + refus, QStringLiteral("TdmAdministration.Connecter"));
        throw EQorError(refus);
    }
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
    // The process list as the maintenance account sees it, on the main connection's server: every
    // account's sessions, the programs' and Mirelo's alike (the application account would see its
    // own only). A failure to open it passes on to the caller.
    const QString base = c.Params().database;
    db::ConnectionParams p = ParametresMaintenance();
    p.database = QStringLiteral("information_schema");
    db::Connection seul;
    seul.Open(p);
    const bool connecte = c.Connected();
    const unsigned long propre = connecte ? c.ConnectionId() : 0;
    try {
        // The server also lists under a base, for a moment, a session of any base whose query reads
        // information_schema (it examines every base in passing): that session does not work here.
        db::Query q(&seul, QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = :db AND ID <> CONNECTION_ID() "
                                          "AND COALESCE(INFO, '') NOT LIKE '%information\\_schema%'"));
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

// ---- the base's shape ----

namespace {

QString ident(const QString& name) {
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// One table as SHOW CREATE TABLE gives it: one line per column, key and constraint, each line the very
// text that declares it, in the declared order.
struct Declaration {
    QStringList colonnes, index, etrangeres, controles;
    QHash<QString, QString> ligne;  // cle("c:", column), cle("i:", index), "e:" foreign key, "k:" check -> its line
};

// The name in backticks at the start of `text` (after `from`).
QString nomEntre(const QString& text, qsizetype from = 0) {
    const qsizetype a = text.indexOf(QLatin1Char('`'), from);
    const qsizetype b = a < 0 ? -1 : text.indexOf(QLatin1Char('`'), a + 1);
    return b < 0 ? QString() : text.mid(a + 1, b - a - 1);
}

// The key of a declared line: the server compares names of columns, keys and constraints without
// regard to letter case.
QString cle(const char* kind, const QString& name) { return QLatin1String(kind) + name.toLower(); }

Declaration lireDeclaration(const QString& create) {
    Declaration d;
    const QStringList lignes = create.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i + 1 < lignes.size(); ++i) {
        QString l = lignes[i].trimmed();
        if (l.endsWith(QLatin1Char(','))) l.chop(1);
        if (l.startsWith(QLatin1Char('`'))) {
            const QString n = nomEntre(l);
            d.colonnes << n;
            d.ligne.insert(cle("c:", n), l);
        } else if (l.startsWith(QLatin1String("PRIMARY KEY"))) {
            d.index << QStringLiteral("PRIMARY");
            d.ligne.insert(cle("i:", QStringLiteral("PRIMARY")), l);
        } else if (l.startsWith(QLatin1String("UNIQUE KEY")) || l.startsWith(QLatin1String("KEY")) ||
                   l.startsWith(QLatin1String("FULLTEXT KEY")) || l.startsWith(QLatin1String("SPATIAL KEY"))) {
            const QString n = nomEntre(l);
            d.index << n;
            d.ligne.insert(cle("i:", n), l);
        } else if (l.startsWith(QLatin1String("CONSTRAINT"))) {
            const QString n = nomEntre(l);
            const bool etrangere = l.contains(QLatin1String("` FOREIGN KEY"));
            (etrangere ? d.etrangeres : d.controles) << n;
            d.ligne.insert(cle(etrangere ? "e:" : "k:", n), l);
        }
    }
    return d;
}

// Whether a column the base declares `base` may be brought to its declaration `declaree` in place with
// nothing lost: a date column now declared date and time (the sets sent to the online-payment service
// carry their time of day), the rest of its declaration the same. Every date it holds becomes the same
// day at midnight.
bool elargissementSansPerte(const QString& base, const QString& declaree) {
    static const QRegularExpression date(QStringLiteral("^(`(?:[^`]|``)*`) date( |$)"));
    const QRegularExpressionMatch m = date.match(base);
    if (!m.hasMatch()) return false;
    QString elargie = base;
    elargie.replace(0, m.capturedLength(0), m.captured(1) + QStringLiteral(" datetime") + m.captured(2));
    return elargie == declaree;
}

QString sansDefiner(QString text) {
    static const QRegularExpression definer(QStringLiteral("^CREATE\\s+DEFINER\\s*=\\s*(`[^`]*`|[^@\\s]*)@(`[^`]*`|\\S*)\\s+"));
    return text.replace(definer, QStringLiteral("CREATE "));
}

QStringList liste(db::Connection& c, const QString& sql, const QString& base) {
    db::Query q(&c, sql);
    q.ParamByName(QStringLiteral("base")).SetAsString(base);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out;
}

// Tables an older version of the suite named otherwise: the old name, then the one the suite uses.
const std::pair<const char*, const char*> kTablesRenommees[] = {
    {"HABILITATIONS_AVANCES", "HABILITATIONS_REGIES_AVANCES"},
    {"TYPES_HABILITATIONS", "TYPE_HABILITATIONS"},
};

}  // namespace

// Compares the base (the connection's current one) with the model base `modele` built from the
// suite's schema text, and adds to the base what it lacks, step by step as the update needs them.
// Nothing is dropped or narrowed: a column declared otherwise is reported, not changed, save a date
// column now declared date and time, which is widened (its dates kept, at midnight).
class TdmAdministration::Forme {
public:
    Forme(TdmAdministration& owner, const QString& base, const QString& modele)
        : o_(owner), c_(owner.conn()), base_(base), modele_(modele) {
        renommer();
        db::Query q(&c_, QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                        ":base ORDER BY TABLE_NAME"));
        q.ParamByName(QStringLiteral("base")).SetAsString(modele_);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString t = q.Fields(0).AsString(), type = q.Fields(1).AsString();
            if (type == QLatin1String("BASE TABLE") || type == QLatin1String("SEQUENCE")) tablesModele_ << t;
            if (type == QLatin1String("SEQUENCE")) sequences_ << t;
        }
        const QStringList presentes = liste(c_, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                               "TABLE_SCHEMA = :base"), base_);
        for (const QString& t : tablesModele_) {
            if (!schema::IsPlainIdentifier(t)) throw EQorError(QStringLiteral("Nom de table invalide : ") + t);
            if (!presentes.contains(t, Qt::CaseInsensitive)) {
                manquantes_ << t;
                continue;
            }
            if (sequences_.contains(t)) continue;
            modele_decl_.insert(t, lireDeclaration(creation(modele_, t)));
            base_decl_.insert(t, lireDeclaration(creation(base_, t)));
        }
    }

    // The columns the base lacks, each after the column that precedes it in its declaration; a date
    // column now declared date and time is widened; the other columns declared otherwise are reported
    // in the log.
    void colonnes() {
        for (auto it = modele_decl_.cbegin(); it != modele_decl_.cend(); ++it) {
            const QString& t = it.key();
            const Declaration& m = it.value();
            Declaration& b = base_decl_[t];
            QString precedente;
            for (const QString& col : m.colonnes) {
                const QString ligne = m.ligne.value(cle("c:", col));
                if (!b.colonnes.contains(col, Qt::CaseInsensitive)) {
                    executer(t, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                    .arg(ident(t), ligne,
                                         precedente.isEmpty() ? QStringLiteral("FIRST")
                                                              : QStringLiteral("AFTER ") + ident(precedente)));
                    b.colonnes << col;
                    ajoutees_ << (t + QLatin1Char('.') + col).toUpper();
                } else if (elargissementSansPerte(b.ligne.value(cle("c:", col)), ligne)) {
                    executer(t, QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2").arg(ident(t), ligne));
                    b.ligne.insert(cle("c:", col), ligne);
                } else if (b.ligne.value(cle("c:", col)) != ligne) {
                    o_.log('W',
                           prefixe() + QStringLiteral("Mise à jour de la base : la colonne %1.%2 diffère de sa déclaration "
                                                      "(« %3 » dans la base, « %4 » déclarée) ; elle est laissée telle quelle.")
                                           .arg(t.toUpper(), col, b.ligne.value(cle("c:", col)), ligne),
                           kTag);
                }
                precedente = col;
            }
        }
    }

    // The keys and indexes the base lacks. A unique key that rows of the base break is refused with
    // its table and statement: the server adds a key whole or not at all.
    void index() {
        for (auto it = modele_decl_.cbegin(); it != modele_decl_.cend(); ++it) {
            const Declaration& b = base_decl_[it.key()];
            for (const QString& n : it.value().index) {
                const QString ligne = it.value().ligne.value(cle("i:", n));
                if (!b.index.contains(n, Qt::CaseInsensitive))
                    executer(it.key(), QStringLiteral("ALTER TABLE %1 ADD %2").arg(ident(it.key()), ligne));
                else if (b.ligne.value(cle("i:", n)) != ligne)
                    o_.log('W',
                           prefixe() + QStringLiteral("Mise à jour de la base : la clé %1 de la table %2 diffère de sa "
                                                      "déclaration (« %3 » dans la base, « %4 » déclarée) ; elle est "
                                                      "laissée telle quelle.")
                                           .arg(n, it.key().toUpper(), b.ligne.value(cle("i:", n)), ligne),
                           kTag);
            }
        }
    }

    // The tables the base lacks, from their declaration, foreign keys included: they are empty, so
    // no row can break a key; the keys may name each other, so they are made with the checks off.
    void tables() {
        if (manquantes_.isEmpty()) return;
        c_.Execute(QStringLiteral("SET SESSION foreign_key_checks = 0"));
        try {
            for (const QString& t : manquantes_) executer(t, creation(modele_, t));
        } catch (...) {
            c_.Execute(QStringLiteral("SET SESSION foreign_key_checks = 1"));
            throw;
        }
        c_.Execute(QStringLiteral("SET SESSION foreign_key_checks = 1"));
    }

    // The foreign keys and checks the base's existing tables lack, checked against their rows: rows
    // that break one are reported with the key, and that key is not added.
    void contraintes() {
        for (auto it = modele_decl_.cbegin(); it != modele_decl_.cend(); ++it) {
            const Declaration& b = base_decl_[it.key()];
            for (const QString& n : it.value().etrangeres)
                if (!b.etrangeres.contains(n, Qt::CaseInsensitive))
                    executer(it.key(), QStringLiteral("ALTER TABLE %1 ADD %2")
                                           .arg(ident(it.key()), it.value().ligne.value(cle("e:", n))));
            for (const QString& n : it.value().controles)
                if (!b.controles.contains(n, Qt::CaseInsensitive))
                    executer(it.key(), QStringLiteral("ALTER TABLE %1 ADD %2")
                                           .arg(ident(it.key()), it.value().ligne.value(cle("k:", n))));
        }
    }

    // The routines, made again when missing or different from the declared ones; then the triggers:
    // those of one table, moment and event run in the declared order, so when one of them is missing
    // or different the declared ones are made again in that order.
    void routines() {
        for (const QString& type : {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION")}) {
            const QStringList noms = liste(c_, QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                                              "ROUTINE_SCHEMA = :base AND ROUTINE_TYPE = '") + type +
                                                   QStringLiteral("' ORDER BY ROUTINE_NAME"), modele_);
            const QStringList presentes = liste(c_, QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                                                   "ROUTINE_SCHEMA = :base AND ROUTINE_TYPE = '") + type +
                                                        QLatin1Char('\''), base_);
            for (const QString& n : noms) {
                const QString voulue = sansDefiner(montrer(QStringLiteral("SHOW CREATE ") + type, modele_, n));
                if (presentes.contains(n) && sansDefiner(montrer(QStringLiteral("SHOW CREATE ") + type, base_, n)) == voulue)
                    continue;
                executer(n, QStringLiteral("DROP ") + type + QStringLiteral(" IF EXISTS ") + ident(n), false);
                executer(n, voulue, false);
            }
        }
    }

    void declencheurs() {
        const QString sql = QStringLiteral(
            "SELECT CONCAT_WS('|', EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION), TRIGGER_NAME "
            "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = :base ORDER BY 1, ACTION_ORDER");
        auto groupes = [&](const QString& base) {
            QMap<QString, QStringList> out;
            db::Query q(&c_, sql);
            q.ParamByName(QStringLiteral("base")).SetAsString(base);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) out[q.Fields(0).AsString()] << q.Fields(1).AsString();
            return out;
        };
        const QMap<QString, QStringList> voulus = groupes(modele_), presents = groupes(base_);
        for (auto it = voulus.cbegin(); it != voulus.cend(); ++it) {
            QStringList textes;
            for (const QString& n : it.value()) textes << sansDefiner(montrer(QStringLiteral("SHOW CREATE TRIGGER"), modele_, n));
            QStringList actuels;
            for (const QString& n : presents.value(it.key()))
                if (it.value().contains(n)) actuels << sansDefiner(montrer(QStringLiteral("SHOW CREATE TRIGGER"), base_, n));
            if (actuels == textes) continue;
            const QString table = it.key().section(QLatin1Char('|'), 0, 0);
            for (const QString& n : it.value()) executer(table, QStringLiteral("DROP TRIGGER IF EXISTS ") + ident(n));
            for (const QString& t : textes) executer(table, t);
        }
    }

    // Table names as the suite writes them; the server may keep them in lower case.
    bool Existe(const QString& table) const { return !manquantes_.contains(table, Qt::CaseInsensitive); }
    bool Ajoutee(const QString& table, const QString& colonne) const {
        return ajoutees_.contains((table + QLatin1Char('.') + colonne).toUpper());
    }

private:
    static inline const QString kTag = QStringLiteral("TdmMain.MAJBase");
    TdmAdministration& o_;
    db::Connection& c_;
    QString base_, modele_;
    QStringList tablesModele_, manquantes_, sequences_;
    QMap<QString, Declaration> modele_decl_;
    QHash<QString, Declaration> base_decl_;
    QSet<QString> ajoutees_;

    // A table of an older base known by a name the suite no longer uses takes its new name before
    // anything is compared: its rows stay, the server points the other tables' foreign keys at it and
    // moves its triggers with it, and no empty table of the new name is made beside it. Its triggers
    // the model does not declare on it (the change journal's, named after the old table and writing
    // its old name) are dropped: the triggers step makes the declared ones.
    void renommer() {
        const QStringList presentes = liste(c_, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                               "TABLE_SCHEMA = :base"), base_);
        const auto present = [&](const QString& table) {
            for (const QString& t : presentes)
                if (t.compare(table, Qt::CaseInsensitive) == 0) return t;
            return QString();
        };
        for (const auto& [ancien, nouveau] : kTablesRenommees) {
            const QString a = present(QLatin1String(ancien)), n = QLatin1String(nouveau);
            if (a.isEmpty() || !present(n).isEmpty()) continue;
            executer(n, QStringLiteral("RENAME TABLE %1 TO %2").arg(ident(a), ident(n)));
            const QString declencheurs = QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                                        "TRIGGER_SCHEMA = :base AND EVENT_OBJECT_TABLE = '%1'").arg(n);
            const QStringList voulus = liste(c_, declencheurs, modele_);
            for (const QString& d : liste(c_, declencheurs, base_))
                if (!voulus.contains(d, Qt::CaseInsensitive))
                    executer(n, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(ident(d)));
        }
    }

    QString creation(const QString& base, const QString& table) {
        return montrer(QStringLiteral("SHOW CREATE TABLE"), base, table);
    }
    QString montrer(const QString& what, const QString& base, const QString& name) {
        db::Query q(&c_, what + QLatin1Char(' ') + ident(base) + QLatin1Char('.') + ident(name));
        q.Open();
        // SHOW CREATE TABLE gives (name, text); the routines' and triggers' give (name, sql_mode, text, ...).
        return q.Fields(what.endsWith(QLatin1String(" TABLE")) ? 1 : 2).AsString();
    }

    // One statement of the update; a failure names the table (or routine) and the statement, and
    // says in the users' words what stops a key.
    void executer(const QString& objet, const QString& sql, bool estTable = true) {
        try {
            c_.Execute(sql);
        } catch (const db::DbError& e) {
            // The suite's tables are named in capitals (the server may keep them in lower case).
            const QString nom = estTable ? objet.toUpper() : objet;
            QString cause;
            if (e.code() == 1062 || e.code() == 1586)
                cause = QStringLiteral("des lignes de la table %1 ont la même valeur pour les colonnes d'une clé unique ; "
                                       "corrigez ces doublons puis relancez la mise à jour. ").arg(nom);
            else if (e.code() == 1452)
                cause = QStringLiteral("des lignes de la table %1 désignent des lignes absentes de la table que nomme une "
                                       "clé étrangère ; corrigez-les puis relancez la mise à jour. ").arg(nom);
            else if (e.code() == 4025)
                cause = QStringLiteral("des lignes de la table %1 ne respectent pas un contrôle ; corrigez-les puis "
                                       "relancez la mise à jour. ").arg(nom);
            const QString message = QStringLiteral("Mise à jour de la base impossible sur %1 : %2Instruction : %3 (%4)")
                                        .arg(nom, cause, sql, e.text());
            o_.log('E', prefixe() + message, kTag);
            throw EQorError(message);
        }
    }
};

void TdmAdministration::majLignesMandats(bool colonneAjoutee) {
    // A liquidation's line names the mandate of its own service and account. When the shape step has
    // just given an older base's lines that column, each plain line of a mandated liquidation goes
    // with its liquidation's mandate, as the mandating of that time put it.
    if (!colonneAjoutee) return;
    TransactionGuard transaction(dm_);
    conn().Execute(QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                  "SET LI.MANDAT_ID = L.MANDAT_ID WHERE L.MANDAT_ID IS NOT NULL AND LI.REIMPUTATION_ID IS NULL"));
    transaction.Commit();
}

void TdmAdministration::majRegistresTransferts() {
    // The transfer registers carry each set's number under a unique key, so that two users
    // registering the same set meet it. The sets Ledrin sent before the numbers (still 0) are
    // numbered in the order they were made, before the shape step adds that key, so that it holds.
    // Each run numbers only what is still 0: it can run again.
    TransactionGuard transaction(dm_);
    conn().Execute(QStringLiteral(
        "UPDATE TRANSFERTS_CG T JOIN (SELECT TRANSFERT_CG_ID, ROW_NUMBER() OVER (PARTITION BY ETABLISSEMENT_ID, "
        "ORIGINE ORDER BY TRANSFERT_CG_ID) AS N FROM TRANSFERTS_CG WHERE NUMERO = 0) R ON R.TRANSFERT_CG_ID = "
        "T.TRANSFERT_CG_ID JOIN (SELECT ETABLISSEMENT_ID, ORIGINE, MAX(NUMERO) AS M FROM TRANSFERTS_CG "
        "GROUP BY ETABLISSEMENT_ID, ORIGINE) G ON G.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND G.ORIGINE <=> T.ORIGINE "
        "SET T.NUMERO = G.M + R.N WHERE T.NUMERO = 0"));
    transaction.Commit();
}

void TdmAdministration::majCumulsServices() {
    // The services' credits and movements follow their budget lines by the base's triggers. A base
    // that had not those triggers gets them computed once from its lines, as the triggers keep them.
    TransactionGuard transaction(dm_);
    conn().Execute(QStringLiteral(
        "UPDATE SERVICES S LEFT JOIN (SELECT SERVICE_ID, SUM(BUDGETISE) AS CREDITS, "
        "SUM(CHARGES_BRUTES + ENGAGEMENTS_EN_COURS + LIQUIDATIONS_EN_COURS - REVERSEMENTS) AS DEPENSES, "
        "SUM(RECETTES_BRUTES - ANNULATIONS_RECETTES) AS RECETTES FROM IMPUTATIONS GROUP BY SERVICE_ID) X "
        "ON X.SERVICE_ID = S.SERVICE_ID SET S.CREDITS = COALESCE(X.CREDITS, 0), "
        "S.MOUVEMENTS = COALESCE(IF(UPPER(S.UTILISATION) = 'R', X.RECETTES, X.DEPENSES), 0)"));
    transaction.Commit();
}

void TdmAdministration::majMomentsValidation(const std::function<bool(const QString&)>& existe) {
    // Each validated payment row names its validation run by the run's moment. A base whose rows kept
    // only the day had the moment on the payment, that of its last run: a row validated that day takes
    // it, a row of an earlier day (a line a later run did not validate) the start of its day. Each run
    // fills only the rows still without moment: it can run again.
    TransactionGuard transaction(dm_);
    for (const char* table : {"LIGNES_PAIEMENTS", "PAIEMENTS_MANUELS", "PAIEMENTS_EXTERNES"}) {
        if (!existe(QLatin1String(table))) continue;
        conn().Execute(
            QStringLiteral("UPDATE %1 r JOIN PAIEMENTS p ON p.PAIEMENT_ID = r.PAIEMENT_ID SET "
                           "r.DATE_HEURE_VALIDATION = IF(DATE(p.DATE_VALIDATION) = r.DATE_VALIDATION, "
                           "p.DATE_VALIDATION, TIMESTAMP(r.DATE_VALIDATION)) WHERE r.DATE_VALIDATION IS NOT "
                           "NULL AND r.DATE_HEURE_VALIDATION IS NULL")
                .arg(QLatin1String(table)));
    }
    transaction.Commit();
}

void TdmAdministration::majIdentifiantsBancaires(const std::function<bool(const QString&)>& existe) {
    // RIBs and IBANs are stored and compared in one form (NormaliserIdentifiantBancaire: no blank,
    // tab, non-breaking space, "-" or ".", capital letters). A base whose windows stored them as typed
    // gets them rewritten once in that form, so that an account typed once with blanks and once
    // without is one account. Each run rewrites only what is not yet in that form: it can run again.
    static const std::pair<const char*, const char*> colonnes[] = {
        {"COMPTES_DEPOTS", "RIB"},          {"COMPTES_DEPOTS", "IBAN"},          {"TENEURS_COMPTES", "IBAN"},
        {"ETABLISSEMENTS", "RIB"},          {"ETABLISSEMENTS", "IBAN"},          {"BENEFICIAIRES_PAIEMENTS", "RIB"},
        {"BENEFICIAIRES_PAIEMENTS", "IBAN"}, {"DESTINATAIRES_PAIEMENTS", "RIB"}, {"DESTINATAIRES_PAIEMENTS", "IBAN"},
        {"DEBITEURS", "RIB"},               {"MANDATS_SEPA", "IBAN"}};
    TransactionGuard transaction(dm_);
    for (const auto& [table, colonne] : colonnes) {
        if (!existe(QLatin1String(table))) continue;
        const QString c = QLatin1String(colonne);
        const QString forme = QStringLiteral("UPPER(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(%1, ' ', ''), "
                                             "CHAR(9), ''), CHAR(10), ''), CHAR(13), ''), _utf8mb4 X'C2A0', ''), '-', ''), "
                                             "'.', ''))")
                                  .arg(c);
        conn().Execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NOT NULL AND BINARY %2 <> BINARY %3")
                           .arg(QLatin1String(table), c, forme));
    }
    transaction.Commit();
}

void TdmAdministration::majForme() {
    // The model: the suite's own schema text loaded, without its rows, into a scratch base of the same
    // server, compared with the base and removed in every case. DDL commits by itself: every step
    // adds only what is missing, so a stopped update can run again.
    const QString base = conn().Params().database;
    if (!schema::IsPlainIdentifier(base)) throw EQorError(QStringLiteral("Nom de base invalide : ") + base);
    const QString modele = base.left(57) + QStringLiteral("_modele");
    db::Connection scratch;
    scratch.Open(conn().Params());
    auto retirer = [&] {
        try {
            schema::DropDatabase(scratch, modele);
        } catch (const std::exception& e) {
            log('W', prefixe() + QStringLiteral("Mise à jour de la base : la base modèle %1 n'a pu être supprimée : ").arg(modele) +
                         texte(e), QStringLiteral("TdmMain.MAJBase"));
        }
    };
    try {
        schema::DropDatabase(scratch, modele);
        schema::CreateOptions options;
        options.data = false;
        schema::CreateYearDatabase(scratch, modele, options);
        Forme forme(*this, base, modele);
        forme.colonnes();
        // The data steps that are more than shape: between the columns they fill and the keys that
        // need those rows right.
        majLignesMandats(forme.Ajoutee(QStringLiteral("LIQUIDATIONS_IMPUTATIONS"), QStringLiteral("MANDAT_ID")));
        if (forme.Existe(QStringLiteral("TRANSFERTS_CG"))) majRegistresTransferts();
        majIdentifiantsBancaires([&forme](const QString& table) { return forme.Existe(table); });
        majMomentsValidation([&forme](const QString& table) { return forme.Existe(table); });
        forme.index();
        // A reference table the update creates gets its rows, as a new base does.
        const bool sansOrigines = !forme.Existe(QStringLiteral("ORIGINES_RECETTES"));
        const bool sansCodes = !forme.Existe(QStringLiteral("CODES_OPERATIONS"));
        forme.tables();
        // The foreign keys last: old rows that break one are reported, nothing half applied.
        forme.contraintes();
        forme.routines();
        const bool sansCumulsServices =
            !db::Exists(conn(), QStringLiteral("SELECT 1 FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                               "AND TRIGGER_NAME = 'IMPUTATIONS_SERVICE_AU'"));
        forme.declencheurs();
        if (sansCumulsServices) majCumulsServices();
        if (sansOrigines) conn().ExecuteScript(schema::ReadScript(QStringLiteral(":/db/data/61_revenues.sql")));
        if (sansCodes) conn().ExecuteScript(schema::ReadScript(QStringLiteral(":/db/data/65_operation_codes.sql")));
        // The liquidations' origins are written whole at every update, not only when their table is
        // new: an older base gets their labels and order as a new base has them.
        conn().ExecuteScript(schema::ReadScript(QStringLiteral(":/db/data/52_liquidations.sql")));
    } catch (...) {
        retirer();
        throw;
    }
    retirer();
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

db::ConnectionParams TdmAdministration::ParametresMaintenance() {
    // The secret is read here and nowhere else, and never reaches a log.
    const QString chemin = CheminSecretMaintenance();
    const QString secret = lecteurSecret_ && !chemin.isEmpty() ? lecteurSecret_(chemin) : kErreur;
    if (secret == kErreur || secret.isEmpty())
        throw EQorError(QStringLiteral("Mot de passe du compte de maintenance introuvable : le fichier désigné par la clé "
                                       "%1 est absent, vide ou lisible par d'autres utilisateurs que son propriétaire.")
                            .arg(Specificites().maintenanceSecretKey));
    qor::log::registerSecret(secret);
    db::ConnectionParams maintenance = conn().Params();
    maintenance.user = compteMaintenance_;
    maintenance.password = secret;
    return maintenance;
}

void TdmAdministration::MAJBase() {
    const db::ConnectionParams maintenance = ParametresMaintenance();
    const db::ConnectionParams application = conn().Params();
    // The account the server matched for the application's connection ('QORUSER2018'@'%' ...): the
    // one whose rights the update sets.
    const QString compteApplication = db::ScalarString(conn(), QStringLiteral("SELECT CURRENT_USER()"));
    auto retablir = [&] {
        dm_.CloseConnection();
        dm_.OpenConnection(application);
    };
    dm_.CloseConnection();
    try {
        dm_.OpenConnection(maintenance);
        majVersion152();
        majForme();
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
