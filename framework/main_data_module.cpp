// Start-up of the main data module: installation settings, the connection, the start checks that
// must pass before anyone logs in, and the settings of the financial year.
#include "framework/main_data_module.h"

#include <QRegularExpression>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <sys/stat.h>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/log/log_file.h"
#include "platform/text/formats.h"

namespace qor {

void TdmMain::AvertirUtilisateur(const QString& text) { MessageDlgQOR(text, mtWarning, mbOKOnly, 0); }

namespace {

const QString kTagParam = QStringLiteral("TdmMain.ParamBDD");

// Root of the program's private work folders: "<temporary folder>/qor-<user>/". The temporary
// folder is shared by every user of the machine, so the folder is made 0700 and must be ours.
QString workRoot() {
    // The fallback to "/tmp" covers two cases: a blank temporary path, and a temporary path that
    // is the program's own folder, so that work files never land beside the executable.
    // applicationDirPath needs an application object; without one appDir stays empty and the
    // comparison is skipped. With uid 1000 and "/tmp" the result is "/tmp/qor-1000/". The closing
    // slash matters, because callers append folder names to it directly.
    QString tmp = QDir::tempPath().trimmed();
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty() && QDir(tmp) == QDir(appDir)) tmp.clear();
    if (tmp.isEmpty()) tmp = QStringLiteral("/tmp");
    const QString root = QDir(tmp).filePath(QStringLiteral("qor-%1").arg(::getuid()));
    return root + QLatin1Char('/');
}

// The verdict comes from looking at the path afterwards, not from mkpath's result: it must be a
// directory and belong to the user running the program. Otherwise the answer is false and the mode
// is left as it was.
bool makePrivateFolder(const QString& path) {
    QDir().mkpath(path);
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    ::chmod(p.constData(), 0700);
    return true;
}

// The root is prepared here because the program's own folder lies below it. That last folder is
// only named, not made: dmMainCreate creates it.
QString temporaryFolder() {
    const QString root = workRoot();
    makePrivateFolder(root);
    return root + currentProgram().tempFolderName + QLatin1Char('/');
}

// Builds the path and creates nothing, so the clean-up can ask for it without bringing the folder
// back. GetRepTransfertTemp is the one that creates it.
QString transferWorkFolder() {
    return workRoot() + QStringLiteral("Transf/") + currentProgram().transferFolderName + QLatin1Char('/');
}

bool warning(const QString& text) {
    MessageDlgQOR(text, mtWarning, mbOKOnly, 0);
    return false;
}

}  // namespace

void TdmMain::logRegistryFailure(const QString& keyPath, const QString& tag) {
    Log('E', prefix_ + QStringLiteral("Ouverture impossible de \"") + keyPath, tag);
}

// A settings key that will not open is logged and the start goes on. The one early exit is a
// per-user ini file that is needed but not chosen: the end of the program is requested and SCREEN
// is not read.
void TdmMain::dmMainCreate(const std::function<bool(QString& path)>& askIniFile) {
    const ProgramDescription& prog = currentProgram();
    RepTemporaire = temporaryFolder();
    makePrivateFolder(RepTemporaire);
    DataModuleCreate();
    const QString defaultIni = QDir(config::userConfigDir()).filePath(prog.userIniDefaultName);
    // ServerLog only borrows the object that serverLog_ owns, so it must not be used once this
    // module is gone; dmMainDestroy resets it.
    serverLog_->SetActive(true);
    ServerLog = serverLog_.get();

    // The per-user settings: which ini file keeps the last user name.
    config::SettingsStore user(config::SettingsStore::UserStorePath());
    const QString programKey = prog.registryProgramKey + QLatin1Char('\\') + prog.title;
    // The tests are chained: the program key is tried only once the root has opened, and the ini
    // path is sought only once both have. After a failure userIniPath_ is not set here, and while
    // it is empty reading the last user name gives an empty string and writing it does nothing.
    if (!user.OpenKey(prog.registryRoot, true)) {
        logRegistryFailure(prog.registryRoot, QStringLiteral("TdmMain.dmMainCreate"));
    } else if (!user.OpenKey(programKey, true)) {
        logRegistryFailure(programKey, QStringLiteral("TdmMain.dmMainCreate"));
    } else if (prog.asksUserIniFile) {
        // The question is put only while no path is stored. `path` goes in holding the default and
        // comes back as edited, and the accepted path is written so that later starts skip this
        // branch. A missing `askIniFile` counts as a cancel, since calling an empty std::function
        // would throw.
        if (!user.ValueExists(QStringLiteral("Fichier ini"))) {
            QString path = defaultIni;
            if (askIniFile && askIniFile(path)) {
                user.WriteString(QStringLiteral("Fichier ini"), path);
            } else {
                RequestTerminate();
                return;
            }
        }
        // Read back from the store, so that a first start and the later ones share the same line.
        // The path must be set before LireDernierUtilisateur, which reads the file it names.
        userIniPath_ = user.ReadString(QStringLiteral("Fichier ini"));
        NomUtilisateur = LireDernierUtilisateur();
    }
    user.CloseKey();
    // Three outcomes: 0 when the key does not open, the stored number when it can be read, -1 when
    // reading it throws. In the last case -1 is also written back, and a failure of that write is
    // ignored because the screen number must not stop the start.
    monitorIndex_ = 0;
    if (user.OpenKey(prog.registryProgramKey, false)) {
        try {
            monitorIndex_ = user.ReadInteger(QStringLiteral("SCREEN"));
        } catch (const std::exception&) {
            monitorIndex_ = -1;
            try {
                user.WriteInteger(QStringLiteral("SCREEN"), -1);
            } catch (const std::exception&) {
            }
        }
    }
}

// No path and an unreadable file both give an empty name, so a damaged per-user ini file does not
// stop dmMainCreate.
QString TdmMain::LireDernierUtilisateur() const {
    if (userIniPath_.isEmpty()) return QString();
    try {
        return config::IniFile(userIniPath_).ReadString(QStringLiteral("QOR\\USER"), QStringLiteral("USER"));
    } catch (const std::exception&) {
        return QString();
    }
}

// Unlike the reading, a failed write is not swallowed here: the exception reaches the caller.
void TdmMain::EcrireDernierUtilisateur(const QString& name) {
    if (userIniPath_.isEmpty()) return;
    config::IniFile(userIniPath_).WriteString(QStringLiteral("QOR\\USER"), QStringLiteral("USER"), name);
}

// The root is prepared before the levels below it are made. The folder is created again when
// missing, so callers may ask for it at any moment.
QString TdmMain::GetRepTransfertTemp() const {
    makePrivateFolder(workRoot());
    const QString folder = transferWorkFolder();
    QDir().mkpath(folder);
    return folder;
}

// The two folders are treated differently. The transfer folder loses all its files, hidden ones
// included, but stays in place. The temporary folder loses only its "*.tmp" files and is then
// removed by rmdir, which succeeds on an empty folder only, so any other file left there keeps it
// alive.
void TdmMain::NettoyerDossiersTravail() {
    const QString transfer = transferWorkFolder();
    QDir t(transfer);
    if (t.exists())
        for (const QString& f : t.entryList(QDir::Files | QDir::Hidden)) t.remove(f);
    // The test is needed because a QDir built on an empty path means the current directory, whose
    // "*.tmp" files would then be deleted.
    if (!RepTemporaire.isEmpty()) {
        QDir tmp(RepTemporaire);
        if (tmp.exists()) {
            for (const QString& f : tmp.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)) tmp.remove(f);
            QDir().rmdir(RepTemporaire);
        }
    }
}

// The parameters are gathered in a local `p` and copied to params_ at the very end, so results 0
// and 2 leave the earlier connection parameters untouched. RepTransfert and the previous year's
// roots are set on the way and may already have changed when the result is not 1.
int TdmMain::ParamBDD() {
    const ProgramDescription& prog = currentProgram();
    const QString valueName = prog.installIniValue;
    config::SettingsStore system(config::SettingsStore::SystemStorePath());
    // A key that cannot be opened is logged only if it does not exist either. In both cases the
    // reading goes on, and the test of the value below decides.
    if (!system.OpenKey(prog.registryRoot, true) && !system.KeyExists(prog.registryRoot))
        Log('E', prefix_ + QStringLiteral("Ouverture impossible de \"") + prog.registryRoot, kTagParam);
    // The one way out for result 0: the log receives the precise cause, while the user sees the
    // same general sentence whatever is missing.
    auto incomplete = [&](const QString& logText) {
        Log('I', logText, kTagParam);
        warning(prog.incompleteInstallationWarning.isEmpty()
                    ? QStringLiteral("L'installation de l'application \"%1\" est incomplète. Impossible de lancer "
                                     "cette application.")
                          .arg(prog.title)
                    : prog.incompleteInstallationWarning);
        return 0;
    };
    if (!system.ValueExists(valueName))
        return incomplete(prefix_ + QStringLiteral("Installation incomplète : absence de la clef \"%1\" dans la base de registres.")
                                        .arg(valueName));
    try {
        // The system settings hold only the path of an ini file; the server, the base and the
        // account are read from that file.
        const config::IniFile ini(system.ReadString(valueName));
        const QString section = prog.installIniSection;
        // The previous year's transfer roots, whatever the rest of the file says.
        previousYearRoots_.clear();
        // The map is emptied first so that a second call keeps no root from an earlier file.
        for (const QString& previous : prog.previousYearSections)
            previousYearRoots_[previous] = ini.ReadString(previous, prog.previousYearKey);
        // An absent SRV and a blank one are told apart in the log: the first is taken as the wrong
        // file, the second as a file naming no server. "SRV=" followed by spaces passes this test
        // and is stopped after the trim.
        if (!ini.ValueExists(section, QStringLiteral("SRV")))
            return incomplete(prefix_ + QStringLiteral("Installation incomplète : le fichier d'initialisation désigné par la clef "
                                                       "de registre \"%1\" est incorrect.")
                                            .arg(valueName));
        const QString server = ini.ReadString(section, QStringLiteral("SRV")).trimmed();
        RepTransfert = ini.ReadString(section, QStringLiteral("TMP"));
        if (server.isEmpty())
            return incomplete(prefix_ + QStringLiteral("Installation incomplète : aucun serveur spécifié dans le fichier "
                                                       "d'initialisation désigné par la clef de registre \"%1\".")
                                            .arg(valueName));
        db::ConnectionParams p;
        p.host = server;
        // Only SRV is compulsory. A section holding nothing else connects to port 3306, base
        // "qor2018", with the account "QORUSER2018".
        p.port = static_cast<unsigned>(ini.ReadInteger(section, QStringLiteral("PORT"), 3306));
        p.database = ini.ReadString(section, QStringLiteral("BASE"), QStringLiteral("qor2018"));
        p.user = ini.ReadString(section, QStringLiteral("COMPTE"), QStringLiteral("QORUSER2018"));
        // The account's password lives in a file of its own that only its owner may read.
        const QString secretPath = ini.ReadString(section, QStringLiteral("SECRET"));
        // SECRET is optional: without it the password stays empty. The secret file is read under
        // the same section name as the installation file.
        if (!secretPath.isEmpty())
            p.password = config::IniFile::OpenSecret(secretPath).ReadString(section, QStringLiteral("MOT_DE_PASSE"));
        // The password is handed to the log module before params_ is set, hence before Connecter
        // can use it for a connection.
        if (!p.password.isEmpty()) log::registerSecret(p.password);
        params_ = p;
        return 1;
    } catch (const std::exception& e) {
        Log('E', prefix_ + QStringLiteral("Erreur à l'initialisation des paramètres de connexion : ") +
                     QString::fromUtf8(e.what()), kTagParam);
        MessageDlgQOR(prog.connectionSettingsError.isEmpty()
                          ? QStringLiteral("Erreur à l'initialisation des paramètres de connexion !")
                          : prog.connectionSettingsError,
                      mtError, mbOKOnly, 0);
        return 2;
    }
}

// Takes the module as its one argument, as the startWarnings hook called by Connecter does. That
// hook runs before InitConstantes, so nothing here may rely on the year's constants.
void AvertissementsComptabiliteGenerale(TdmMain& dm) {
    const QString support = currentProgram().supportCentre;
    // A duplicate is two or more rows, credit notes left out (avoir = 0), that agree on invoice,
    // budget operation, establishment and exercise. The same invoice on two budget operations is
    // not reported.
    if (dm.ExisteSQL(QStringLiteral(
            "SELECT facture FROM RECETTES_EXT_RECEPTIONNEES WHERE avoir = 0 "
            "GROUP BY facture, operation_budgetaire_id, etablissement_id, exercice HAVING COUNT(*) > 1")))
        warning(QStringLiteral("Des recettes externes, ayant fait l'objet d'une réimputation en PILVO, ont été réceptionnées "
                               "en double.\r\n\r\nVeuillez contacter votre ") + support + QStringLiteral("."));
    // The fault sought is a line whose account 890 or 863 belongs to one establishment while its
    // entry belongs to another. One such line is enough, hence LIMIT 1.
    if (dm.ExisteSQL(QStringLiteral(
            "SELECT l.LIGNE_ECRITURE_ID FROM LIGNES_ECRITURES l "
            "JOIN ECRITURES e ON e.ECRITURE_ID = l.ECRITURE_ID "
            "JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID "
            "WHERE c.NUMERO IN ('890', '863') AND c.ETABLISSEMENT_ID <> e.ETABLISSEMENT_ID LIMIT 1")))
        warning(QStringLiteral("Un problème a été détecté suite à la\r\nréception automatique des bilans d'entrée\r\neffectuée "
                               "à partir de Vure 2013.\r\n\r\nVeuillez contacter votre ") + support + QStringLiteral(". "));
}

QString TdmMain::RepTmpPrecedent(const QString& section) const {
    const auto it = previousYearRoots_.find(section);
    return it == previousYearRoots_.end() ? QString() : it->second;
}

// The order matters: parameters, connection, warnings, constants, year check, identifiers, lock,
// table engines. The caller must act on the false result itself, since the refusals that go
// through an exception do not call RequestTerminate.
bool TdmMain::Connecter() {
    if (ParamBDD() != 1) {
        RequestTerminate();
        return false;
    }
    try {
        // The inner try turns three server error codes into EInitBase, so that the user is told to
        // initialise the base. Any other database error goes on unchanged to the general handler
        // at the end.
        try {
            OpenConnection(params_);
        } catch (const db::DbError& e) {
            if (e.code() == 1049 || e.code() == 1045 || e.code() == 1044) throw EInitBase();
            throw;
        }
        const ProgramDescription& prog = currentProgram();
        if (prog.startWarnings) prog.startWarnings(*this);
        // With autocommit on, a statement sent outside an explicit transaction is committed by
        // itself.
        connection_->Execute(QStringLiteral("SET SESSION autocommit=1"));
        Log('I', prefix_ + QStringLiteral("Base connectée"), QString());
        InitConstantes();
        // Must come after InitConstantes, which loads the AnneeExercice compared here.
        if (const QString refus = RefusAnneeDeBase(params_.database, prog.installIniSection, AnneeExercice);
            !refus.isEmpty()) {
            Log('E', prefix_ + refus, QStringLiteral("TdmMain.Connecter"));
            warning(refus);
            RequestTerminate();
            return false;
        }
        PreparerGenId();
        // The lock is tested on the bases the program names (every base of the current exercise when
        // it names none).
        const bool testVerrou = prog.lockTestExercise.isEmpty() ? ExerciceCourant : exercice_ == prog.lockTestExercise;
        // If the program names no exercise, a base whose EXERCICE is "A" is not tested; if it
        // names "A", that base is the one tested. PIECES_VURE is queried only when the test
        // applies, and only the value "O" blocks the start.
        if (testVerrou &&
            GetSQLString(QStringLiteral("SELECT VERROU_APPLI FROM PIECES_VURE")).trimmed() == QLatin1String("O"))
            throw EBaseVerrouillee();
        // False means forbidden tables were found and brings message 535. A failure of the check
        // itself is thrown and ends in the general handler below.
        if (!TestInnoDB()) {
            warning(GetMessageTexte(535));
            RequestTerminate();
            return false;
        }
        return true;
    } catch (const EInitBase&) {
        warning(QStringLiteral("Veuillez procéder à l'initialisation de la base via l'utilitaire Mirelo."));
    } catch (const EInit&) {
        warning(QStringLiteral("Vous devez initialiser les paramètres de l'application dans le module Administration de QOR."));
    } catch (const ENonBasculee&) {
        warning(QStringLiteral("Vous devez effectuer le basculement de la comptabilité dans le module Administration de QOR."));
    } catch (const EBaseVerrouillee&) {
        const QString& texte = currentProgram().lockedBaseMessage;
        warning(texte.isEmpty() ? QStringLiteral("Impossible de lancer l'application. Le Compte Financier ou le Basculement "
                                                 "est en cours d'utilisation.")
                                : texte);
    } catch (const std::exception& e) {
        // Handlers are tried in order, so this general one has to stay last. It also receives
        // failures of the later checks, such as an error while reading the constants.
        MessageDlgQOR(QStringLiteral("Connexion à la BD impossible : ") + QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
    }
    return false;
}

// Two independent tests, the name first. "qor2018" holding 2017 is refused at once. "qor2017"
// holding 2017 passes, and section "LEDRIN2018" then accepts it as the year before, while a base
// without a year in its name holding 2016 or 2019 is refused by that section. A name or section
// that does not end in four digits as the patterns ask is not checked.
QString TdmMain::RefusAnneeDeBase(const QString& base, const QString& section, int annee) {
    static const QRegularExpression nomDAnnee(QStringLiteral("^qor(\\d{4})$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sectionDAnnee(QStringLiteral("^[A-Z_]+(\\d{4})$"));
    const auto m = nomDAnnee.match(base.trimmed());
    if (m.hasMatch() && m.captured(1).toInt() != annee)
        return QStringLiteral("La base de données %1 contient l'exercice %2 et non l'exercice %3 que son nom indique. "
                              "Impossible de lancer l'application.")
            .arg(base.trimmed(), QString::number(annee), m.captured(1));
    const auto s = sectionDAnnee.match(section.trimmed());
    // An installation of a year also opens the base of the year before (until its change of year).
    if (s.hasMatch() && annee != s.captured(1).toInt() && annee != s.captured(1).toInt() - 1)
        return QStringLiteral("La base de données %1 contient l'exercice %2 alors que l'installation (section %3) est celle "
                              "de l'exercice %4. Impossible de lancer l'application.")
            .arg(base.trimmed(), QString::number(annee), section.trimmed(), s.captured(1));
    return {};
}

// Both refusals are thrown before any global is assigned, so a base that is not ready leaves the
// earlier constants in place. Connecter turns each exception into its own message.
void TdmMain::InitConstantes() {
    auto q = OpenSQL(QStringLiteral(
        "SELECT EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, CODE_METROPOLE, ANNEE_EXERCICE, NB_DECIMALES, EXERCICE, "
        "seuil_marches, MAX_NATURE_DEPENSE, A_BASCULER, SEPA FROM CONSTANTES"));
    if (!q || q->IsEmpty()) throw EInit();
    if (q->FieldByName(QStringLiteral("A_BASCULER")).AsString().trimmed().toUpper() == QLatin1String("O"))
        throw ENonBasculee();
    // Only trailing spaces are dropped, then three characters are kept: "EUR  " gives "EUR".
    ExpressionEuro = q->FieldByName(QStringLiteral("EXPRESSION_EURO_ID")).AsString();
    while (ExpressionEuro.endsWith(QLatin1Char(' '))) ExpressionEuro.chop(1);
    ExpressionEuro = ExpressionEuro.left(3);
    NomenclatureReference =
        q->FieldByName(QStringLiteral("NOMENCLATURE_REFERENCE")).AsString().trimmed().toUpper() == QLatin1String("O");
    const QString metropole = q->FieldByName(QStringLiteral("CODE_METROPOLE")).AsString();
    // An empty code becomes a space, because at(0) on an empty string is not allowed.
    CodeMetropole = metropole.isEmpty() ? QLatin1Char(' ') : metropole.at(0);
    AnneeExercice = q->FieldByName(QStringLiteral("ANNEE_EXERCICE")).AsInteger();
    NbDecimales = q->FieldByName(QStringLiteral("NB_DECIMALES")).AsInteger();
    DecimalesMonetaires = NbDecimales;
    MaxNatureDepense = q->FieldByName(QStringLiteral("MAX_NATURE_DEPENSE")).AsCurrency();
    ModeSEPA = q->FieldByName(QStringLiteral("SEPA")).AsString().trimmed().toUpper() == QLatin1String("O");
    // Two decimals give "0,.00"; none gives "0,.".
    MasqueMontant = QStringLiteral("0,.") + QString(NbDecimales, QLatin1Char('0'));
    exercice_ = q->FieldByName(QStringLiteral("EXERCICE")).AsString().trimmed();
    // Any value other than "A", an empty one included, counts as the current exercise.
    ExerciceCourant = exercice_ != QLatin1String("A");
    SeuilMarches = q->FieldByName(QStringLiteral("seuil_marches")).AsCurrency();
    DateTravail = DateDeTravail(QDate::currentDate(), AnneeExercice, ExerciceCourant);
    // mid(1) drops the program's name, so the first element passed on is the first real argument.
    if (currentProgram().workingDateArgument && QCoreApplication::instance()) {
        const DateDeTravailForcee forcee =
            DateDeTravailArguments(QCoreApplication::arguments().mid(1), DateTravail, AnneeExercice, prefix_);
        // Assigned without a test, because the date returned is the calculated one when there was
        // no argument or when it was refused.
        DateTravail = forcee.date;
        if (!forcee.journal.isEmpty()) Log(forcee.refusee ? 'W' : 'I', forcee.journal, QStringLiteral("TdmMain.InitConstantes"));
    }
}

DateDeTravailForcee TdmMain::DateDeTravailArguments(const QStringList& arguments, const QDate& calculee,
                                                    int anneeExercice, const QString& prefix) {
    DateDeTravailForcee r{calculee, QString(), false};
    if (arguments.isEmpty() || !arguments.first().startsWith(QLatin1String("/DATE="))) return r;
    // A date of another year would date every document of the session outside the books it belongs
    // to: only a date of the exercise is taken.
    const QString texte = arguments.first().mid(6, 10);
    // "/DATE=" is six characters long, so "/DATE=15/03/2018" leaves "15/03/2018", accepted when
    // the exercise is 2018 and refused when it is 2017. "/DATE=" alone leaves an empty text, which
    // is no valid date and is refused too.
    const QDate d = QDate::fromString(texte, QStringLiteral("dd/MM/yyyy"));
    if (d.isValid() && d.year() == anneeExercice) {
        r.date = d;
        r.journal = prefix + QStringLiteral("Date de travail forcée au ") + texte;
    } else {
        r.refusee = true;
        r.journal = prefix + QStringLiteral("Date de travail \"") + texte +
                    QStringLiteral("\" refusée : hors de l'exercice ") + QString::number(anneeExercice);
    }
    return r;
}

// For 2018 as the current exercise, 10 June 2018 is kept and 1 February 2019 becomes 31 December
// 2018. On the base of a previous exercise the limit is 31 December 2019, so 1 February 2019 is
// kept. A day before the year starts is not moved.
QDate TdmMain::DateDeTravail(const QDate& today, int annee, bool exerciceCourant) {
    const QDate end(exerciceCourant ? annee : annee + 1, 12, 31);
    return today >= end ? end : today;
}

void TdmMain::InitFormatDate() {
    try {
        const QString format = GetSQLString(QStringLiteral("SELECT FORMAT_DATE FROM CONSTANTES")).trimmed();
        // An empty format leaves both the current format and the separator as they were.
        if (format.isEmpty()) return;
        FormatDateCourt = format;
        // The separator is the third character, "/" in "dd/mm/yyyy", which supposes that the
        // format starts with a two-character field.
        if (format.size() >= 3) SeparateurDate = format.at(2);
    } catch (const std::exception& e) {
        Log('E', prefix_ + QStringLiteral("Erreur à la lecture du format des dates"),
            QString::fromUtf8(e.what()) + QStringLiteral(" TdmMain.InitFormatDate"));
        throw;
    }
}

QStringList TdmMain::TablesMyISAMInterdites() {
    const ProgramDescription& prog = currentProgram();
    // A program that sets either the prefix or the list replaces both defaults. With a prefix
    // alone no table is allowed by name; with a list alone no prefix is allowed.
    const bool propres = !prog.myisamWorkTablePrefix.isEmpty() || !prog.myisamAllowedTables.isEmpty();
    const QString prefixe = (propres ? prog.myisamWorkTablePrefix : QStringLiteral("W_")).toUpper();
    const QStringList admises = propres ? prog.myisamAllowedTables
                                        : QStringList{QStringLiteral("CREANCES_REC_EXT"), QStringLiteral("DAO_IMPUT_UNIQUE"),
                                                      QStringLiteral("HISTO_DBM"), QStringLiteral("LIQUID_IMPUT_UNIQUE"),
                                                      QStringLiteral("LIQUID_MONTANT_INITIAL")};
    // The names are compared here, not in a LIKE pattern, so that no character of them is a wildcard.
    db::Query q(connection_.get(), QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES "
                                                  "WHERE TABLE_SCHEMA = DATABASE() AND ENGINE = 'MyISAM' ORDER BY TABLE_NAME"));
    q.Open();
    QStringList interdites;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString table = q.Fields(0).AsString();
        const QString t = table.toUpper();
        // Every string starts with the empty string, so without the first test an empty prefix
        // would let every table through. Both sides are in upper case because startsWith compares
        // case.
        if (!prefixe.isEmpty() && t.startsWith(prefixe)) continue;
        if (admises.contains(t, Qt::CaseInsensitive)) continue;
        interdites << table;
    }
    return interdites;
}

bool TdmMain::TestInnoDB() {
    try {
        const QStringList interdites = TablesMyISAMInterdites();
        if (!interdites.isEmpty())
            Log('E', prefix_ + QStringLiteral("Tables en MyISAM : ") + interdites.join(QStringLiteral(", ")),
                QStringLiteral("TdmMain.TestInnoDB"));
        // An empty list is the only success. A failed query is logged and thrown again, so it is
        // never mistaken for a base with forbidden tables.
        return interdites.isEmpty();
    } catch (const std::exception& e) {
        Log('E', QStringLiteral("TORVANE : Erreur lors de la détection InnoDB : ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmMain.TestInnoDB"));
        throw;
    }
}

// The purge of the identifiers and the emptying of the journal come first, while the connection is
// still open; closing it comes last.
void TdmMain::dmMainDestroy() {
    PurgerIdentifiants();
    ViderJournal();
    serverLog_->SetActive(false);
    // Cleared only if it still points to this module's log, so that a log put there by someone
    // else is kept.
    if (ServerLog == serverLog_.get()) ServerLog = nullptr;
    DataModuleDestroy();
    CloseConnection();
}

}  // namespace qor
