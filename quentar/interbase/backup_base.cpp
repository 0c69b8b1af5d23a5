#include "quentar/interbase/backup_base.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/file/whole_file.h"
#include "quentar/interbase/ib_manager.h"

namespace qor::quentar::interbase {

namespace {

QString TexteErreur(const ISC_STATUS* statut) {
    QString texte;
    const ISC_STATUS* s = statut;
    char tampon[512];
    while (fb_interpret(tampon, sizeof tampon, &s) > 0) {
        if (!texte.isEmpty()) texte += QStringLiteral("\r\n");
        texte += QString::fromLocal8Bit(tampon);
    }
    return texte;
}

// The patches of the structure, in order; the level after patch n is n on four digits.
const char* const kPatchs[] = {
    "create table INFO_VERSION (INFO VARCHAR(30) not null, VALEUR VARCHAR(30), constraint PK_INFO_VERSION primary key (INFO))",
    "alter table BASES add USE_ZAVORA CHAR",
    "update BASES set USE_ZAVORA = 'O' where upper(CHEMIN) like '%QOR2003\\BDD\\QOR.GDB'",
};

}  // namespace

struct TDMSvg::Connexion {
    isc_db_handle base = 0;
    isc_tr_handle tr = 0;
    ~Connexion() {
        ISC_STATUS_ARRAY s;
        if (tr) isc_rollback_transaction(s, &tr);
        if (base) isc_detach_database(s, &base);
    }
    void commencer() {
        if (tr) return;
        ISC_STATUS_ARRAY s;
        if (isc_start_transaction(s, &tr, 1, &base, 0, nullptr)) throw ErreurSvg(TexteErreur(s));
    }
};

QString CheminUniteSvg(const TParamInstall& param) {
    return param.chemin.left(2) + QStringLiteral("\\ZuvErov\\KLV_Svg\\KLV_Svg.gdb");
}

TDMSvg::TDMSvg(const Installation& installation) : inst_(installation) {}
TDMSvg::~TDMSvg() = default;

void TDMSvg::Initialisation(const TParamInstall& param) {
    trace_.clear();
    tracer(QStringLiteral("Lancement de la procédure Initialisation"));
    tracer(QStringLiteral("Identification de l'unité où est installé la base de données"));
    const QString lecteur = param.chemin.left(2);
    if (!EstLecteur(lecteur)) throw ErreurSvg(QStringLiteral("Unité de la base de données \"KLV_SVG.GDB\" indéterminé"));
    const QString dossierTrace = inst_.Resoudre(lecteur + QStringLiteral("\\ZavOra\\KLV_Svg"));
    fichierTrace_ = !dossierTrace.isEmpty() && QDir().mkpath(dossierTrace)
                        ? dossierTrace + QStringLiteral("/DMSvg") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".log")
                        : QString();
    const TLecteurReseau* unite = nullptr;
    for (const TLecteurReseau& u : param.Unites())
        if (u.lettre.compare(lecteur, Qt::CaseInsensitive) == 0) unite = &u;
    const QString hote = param.serveur.trimmed();
    const QString chemin = hote.isEmpty() ? inst_.Resoudre(CheminUniteSvg(param))
                                          : CheminServeurBase(inst_, hote, param.plateforme, CheminUniteSvg(param),
                                                              unite ? param.CheminLocal(*unite) : QString());
    tracer(QStringLiteral("TmpPathGDB = ") + chemin);
    if (cx_) {
        tracer(QStringLiteral("déjà connecté, on vérifie que c'est à la bonne base de données"));
        if (chemin == chemin_) {
            tracer(QStringLiteral("C'est la même base de données ") + chemin);
            return;
        }
        tracer(QStringLiteral("Base de données différente, FPathGDB=") + chemin_ + QStringLiteral(", déconnexion"));
        cx_.reset();
        tracer(QStringLiteral("déconnecté"));
    }
    tracer(QStringLiteral("Mémorisation du chemin à la base de données courante"));
    chemin_ = chemin;
    tracer(QStringLiteral("FPathGDB=") + chemin_);
    tracer(QStringLiteral("Connexion à la base de données"));
    QString raison;
    const QByteArray mdp = MotDePasseSysdba(inst_, param, &raison).toLatin1();
    std::string dpb(1, char(isc_dpb_version1));
    auto ajouter = [&](char code, const QByteArray& v) {
        dpb += code;
        dpb += char(v.size());
        dpb.append(v.constData(), std::size_t(v.size()));
    };
    ajouter(char(isc_dpb_user_name), "SYSDBA");
    ajouter(char(isc_dpb_password), mdp);
    ajouter(char(isc_dpb_lc_ctype), "ISO8859_1");
    tracer(QStringLiteral("Lancement de la connexion"));
    auto cx = std::make_unique<Connexion>();
    ISC_STATUS_ARRAY s;
    // Another machine's server is reached through its name.
    const QByteArray nom = (hote.isEmpty() || chemin_.startsWith(hote + QLatin1Char(':')) ? chemin_ : hote + QLatin1Char(':') + chemin_).toLocal8Bit();
    if (!raison.isEmpty() || isc_attach_database(s, 0, nom.constData(), &cx->base, short(dpb.size()), dpb.data())) {
        tracer(QStringLiteral("Exception lié à la connexion"));
        chemin_.clear();
        throw ErreurSvg(QStringLiteral("Impossible de se connecter à la base de données\r\n") + chemin);
    }
    cx_ = std::move(cx);
    tracer(QStringLiteral("Connecté"));
    tracer(QStringLiteral("Lancement du CheckVersion"));
    if (!CheckVersion()) {
        tracer(QStringLiteral("Lancement des patchs"));
        try {
            appliquerPatchs();
        } catch (const ErreurSvg& e) {
            tracer(e.texte());
            throw ErreurSvg(QStringLiteral("La mise à niveau de la base de données KLV_SVG.GDB a échoué\r\n\r\n  - niveau actuel :") +
                            niveau_ + QStringLiteral("\r\n  - niveau requis :") + QLatin1String(kNiveauRequis));
        }
    }
    tracer(QStringLiteral("CheckVersion effectué"));
    tracer(QStringLiteral("Lancement du RegisterSourceMDP"));
    RegisterSourceMDP(param.sourceMdp);
}

bool TDMSvg::CheckVersion() {
    niveau_ = QStringLiteral("0000");
    try {
        const std::optional<QString> v = ActiveSQL(QStringLiteral("select VALEUR from INFO_VERSION where INFO = ?"), {QStringLiteral("VERSION")});
        valider();
        if (v) niveau_ = v->trimmed();
    } catch (const ErreurSvg&) {
        if (cx_ && cx_->tr) {
            ISC_STATUS_ARRAY s;
            isc_rollback_transaction(s, &cx_->tr);
        }
        return false;  // a base without INFO_VERSION
    }
    return niveau_ >= QLatin1String(kNiveauRequis);
}

void TDMSvg::appliquerPatchs() {
    const int depuis = niveau_.toInt();
    for (int n = depuis + 1; n <= int(std::size(kPatchs)); ++n) {
        const QString numero = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        tracer(QStringLiteral("Application du patch ") + numero);
        try {
            ExecuteSQL(QString::fromLatin1(kPatchs[n - 1]), {});
            valider();  // a structure change must be committed before it is used
            if (n == 1)
                ExecuteSQL(QStringLiteral("insert into INFO_VERSION (INFO, VALEUR) values (?, ?)"), {QStringLiteral("VERSION"), numero});
            else
                ExecuteSQL(QStringLiteral("update INFO_VERSION set VALEUR = ? where INFO = ?"), {numero, QStringLiteral("VERSION")});
            valider();
        } catch (const ErreurSvg&) {
            if (cx_->tr) {
                ISC_STATUS_ARRAY s;
                isc_rollback_transaction(s, &cx_->tr);
            }
            throw;
        }
        niveau_ = numero;
        tracer(QStringLiteral("Patch ") + numero + QStringLiteral(" appliqué"));
    }
}

void TDMSvg::RegisterSourceMDP(const QString& source) {
    try {
        const std::optional<QString> v = ActiveSQL(QStringLiteral("select VALEUR from INFO_VERSION where INFO = ?"), {QStringLiteral("SOURCEMDP")});
        if (!v)
            ExecuteSQL(QStringLiteral("insert into INFO_VERSION (INFO, VALEUR) values (?, ?)"), {QStringLiteral("SOURCEMDP"), source});
        else if (v->trimmed() != source)
            ExecuteSQL(QStringLiteral("update INFO_VERSION set VALEUR = ? where INFO = ?"), {source, QStringLiteral("SOURCEMDP")});
        valider();
    } catch (const ErreurSvg& e) {
        tracer(QStringLiteral("Echec procédure RegisterSourceMDP :\r\n") + e.texte());
    }
}

void TDMSvg::valider() {
    if (!cx_ || !cx_->tr) return;
    ISC_STATUS_ARRAY s;
    if (isc_commit_transaction(s, &cx_->tr)) throw ErreurSvg(TexteErreur(s));
}

namespace {

// One statement with its values bound as text (the server converts them to their columns' types),
// and at most one text column read back.
std::optional<QString> Executer(isc_db_handle* base, isc_tr_handle* tr, const QString& sql, const QStringList& valeurs,
                                bool lire) {
    ISC_STATUS_ARRAY s;
    isc_stmt_handle st = 0;
    if (isc_dsql_allocate_statement(s, base, &st)) throw ErreurSvg(TexteErreur(s));
    struct Liberer {
        isc_stmt_handle* h;
        ~Liberer() {
            ISC_STATUS_ARRAY x;
            isc_dsql_free_statement(x, h, DSQL_drop);
        }
    } liberer{&st};
    std::vector<char> memoireSortie(XSQLDA_LENGTH(1));
    auto* sortie = reinterpret_cast<XSQLDA*>(memoireSortie.data());
    sortie->version = SQLDA_VERSION1;
    sortie->sqln = 1;
    const QByteArray texte = sql.toLatin1();
    if (isc_dsql_prepare(s, tr, &st, 0, texte.constData(), 3, sortie)) throw ErreurSvg(TexteErreur(s));
    const int n = int(valeurs.size());
    std::vector<char> memoireEntree(XSQLDA_LENGTH(std::max(n, 1)));
    auto* entree = reinterpret_cast<XSQLDA*>(memoireEntree.data());
    entree->version = SQLDA_VERSION1;
    entree->sqln = short(std::max(n, 1));
    if (isc_dsql_describe_bind(s, &st, 1, entree)) throw ErreurSvg(TexteErreur(s));
    if (entree->sqld != n) throw ErreurSvg(QStringLiteral("Nombre de paramètres incorrect"));
    std::vector<QByteArray> octets;
    octets.reserve(std::size_t(n));
    std::vector<short> indicateurs(std::size_t(std::max(n, 1)), 0);
    for (int i = 0; i < n; ++i) {
        octets.push_back(valeurs[i].toLatin1());
        XSQLVAR& v = entree->sqlvar[i];
        v.sqltype = SQL_TEXT + 1;
        v.sqlsubtype = 0;
        v.sqlscale = 0;
        v.sqllen = short(octets.back().size());
        v.sqldata = const_cast<char*>(octets.back().constData());
        v.sqlind = &indicateurs[std::size_t(i)];
    }
    if (isc_dsql_execute(s, tr, &st, 1, n > 0 ? entree : nullptr)) throw ErreurSvg(TexteErreur(s));
    if (!lire || sortie->sqld < 1) return std::nullopt;
    std::vector<char> tampon(2 + 1024);
    short ind = 0;
    XSQLVAR& c = sortie->sqlvar[0];
    c.sqltype = SQL_VARYING + 1;
    c.sqllen = 1024;
    c.sqldata = tampon.data();
    c.sqlind = &ind;
    const ISC_STATUS r = isc_dsql_fetch(s, &st, 1, sortie);
    if (r == 100) return std::nullopt;
    if (r) throw ErreurSvg(TexteErreur(s));
    if (ind < 0) return QString();
    const unsigned short longueur = *reinterpret_cast<unsigned short*>(tampon.data());
    return QString::fromLatin1(tampon.data() + 2, longueur);
}

}  // namespace

void TDMSvg::ExecuteSQL(const QString& sql, const QStringList& valeurs, int masque) {
    tracer(QStringLiteral("ExecuteSQL") + sql);
    tracer(QStringLiteral("  Fermeture de la Query"));
    tracer(QStringLiteral("  Affectation de la requête"));
    for (int i = 0; i < valeurs.size(); ++i)
        tracer(QStringLiteral("  Params[%1]=").arg(i) + (i == masque ? QStringLiteral("********") : valeurs[i]));
    if (!cx_) throw ErreurSvg(QStringLiteral("Base de sauvegarde non connectée"));
    cx_->commencer();
    tracer(QStringLiteral(" Execution de la requête"));
    Executer(&cx_->base, &cx_->tr, sql, valeurs, false);
    tracer(QStringLiteral(" Requête exécutée"));
}

std::optional<QString> TDMSvg::ActiveSQL(const QString& sql, const QStringList& valeurs) {
    tracer(QStringLiteral("ActiveSQL") + sql);
    tracer(QStringLiteral("  Fermeture de la Query"));
    tracer(QStringLiteral("  Affectation de la requête"));
    for (int i = 0; i < valeurs.size(); ++i) tracer(QStringLiteral("  Params[%1]=").arg(i) + valeurs[i]);
    if (!cx_) throw ErreurSvg(QStringLiteral("Base de sauvegarde non connectée"));
    cx_->commencer();
    tracer(QStringLiteral(" Activation de la requête"));
    auto r = Executer(&cx_->base, &cx_->tr, sql, valeurs, true);
    tracer(QStringLiteral(" Requête activée"));
    return r;
}

void TDMSvg::Enregistrer(const TParamInstall& param, const QString& appli, const QString& appliNomLong, const QString& groupe,
                         const QString& groupeNomLong, bool useZavora, const QString& motDePasse, const QString& utilisateur,
                         const QString& chemin, const QString& code) {
    struct Ecrire {
        TDMSvg* d;
        ~Ecrire() { d->ecrireTrace(); }
    } ecrire{this};
    Initialisation(param);
    try {
        // A password is kept only in a base nobody but its owner can read.
        if (!motDePasse.isEmpty() && param.serveur.trimmed().isEmpty()) {
            struct stat st {};
            if (::stat(QFile::encodeName(chemin_).constData(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)))
                throw ErreurSvg(QStringLiteral("La base ") + chemin_ +
                                QStringLiteral(" peut être lue par d'autres utilisateurs : le mot de passe n'y est pas enregistré."));
        }
        // The long names are bound as they are: a quote is a quote.
        if (ActiveSQL(QStringLiteral("select 'X' from GROUPES where GROUPE = ?"), {groupe}))
            ExecuteSQL(QStringLiteral("update GROUPES set NOMLONG = ? where GROUPE = ?"), {groupeNomLong, groupe});
        else
            ExecuteSQL(QStringLiteral("insert into GROUPES (GROUPE, NOMLONG) values (?, ?)"), {groupe, groupeNomLong});
        if (ActiveSQL(QStringLiteral("select 'X' from MODULES where APPLI = ? and GROUPE = ?"), {appli, groupe}))
            ExecuteSQL(QStringLiteral("update MODULES set NOMLONG = ? where APPLI = ? and GROUPE = ?"), {appliNomLong, appli, groupe});
        else
            ExecuteSQL(QStringLiteral("insert into MODULES (APPLI, NOMLONG, GROUPE) values (?, ?, ?)"), {appli, appliNomLong, groupe});
        const QString etab = !code.isEmpty() && chemin.contains(code) ? code : QString();
        const QString zavora = useZavora ? QStringLiteral("O") : QString();
        if (ActiveSQL(QStringLiteral("select 'X' from BASES where APPLI = ? and ETAB = ? and upper(CHEMIN) = upper(?)"), {appli, etab, chemin}))
            ExecuteSQL(QStringLiteral("update BASES set ACTIF = null, IB_USER = ?, IB_PASSWORD = ?, USE_ZAVORA = nullif(?, '') "
                                      "where APPLI = ? and ETAB = ? and upper(CHEMIN) = upper(?)"),
                       {utilisateur, motDePasse, zavora, appli, etab, chemin}, 1);
        else
            ExecuteSQL(QStringLiteral("insert into BASES (APPLI, ETAB, CHEMIN, IB_USER, IB_PASSWORD, USE_ZAVORA) "
                                      "values (?, ?, ?, ?, ?, nullif(?, ''))"),
                       {appli, etab, chemin, utilisateur, motDePasse, zavora}, 4);
        valider();
    } catch (const ErreurSvg& e) {
        if (cx_ && cx_->tr) {
            ISC_STATUS_ARRAY s;
            isc_rollback_transaction(s, &cx_->tr);
        }
        tracer(e.texte());
        throw;
    }
}

void TDMSvg::Desactiver(const TParamInstall& param, const QString& chemin) noexcept {
    try {
        Initialisation(param);
        ExecuteSQL(QStringLiteral("update BASES set ACTIF = 'N' where upper(CHEMIN) = upper(?)"), {chemin});
        valider();
    } catch (const std::exception& e) {
        tracer(QString::fromUtf8(e.what()));
        if (cx_ && cx_->tr) {
            ISC_STATUS_ARRAY s;
            isc_rollback_transaction(s, &cx_->tr);
        }
    }
    ecrireTrace();
}

void TDMSvg::ecrireTrace() noexcept {
    if (fichierTrace_.isEmpty()) return;
    try {
        file::WriteWholeFile(fichierTrace_, {(trace_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()});
        const QDir d(QFileInfo(fichierTrace_).path());
        QStringList traces = d.entryList({QStringLiteral("DMSvg*.log")}, QDir::Files, QDir::Name);
        while (traces.size() > 10) QFile::remove(d.filePath(traces.takeFirst()));
    } catch (...) {
        // a trace that cannot be written changes nothing of what was done
    }
}

}  // namespace qor::quentar::interbase
