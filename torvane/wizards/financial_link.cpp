/*
 * Hands an establishment's database from one installation to another as a zip of a gbak backup and
 * a small ini naming its owner. The exporting side runs ControlesExport, then ExporterBase; the
 * importing side runs PreparerImport, which leaves the checked files in the work folder, then
 * RestaurerBase, which consumes them. Both sides rely on Etablissement being set beforehand and on
 * the folders held in p_. Refusals the user can act on come back as text, empty meaning accepted,
 * while failures of the export and restore steps are thrown.
 */
#include "torvane/wizards/financial_link.h"

#include <QDir>
#include <QFile>

#include "framework/message_dialog.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"
#include "platform/firebird/tool_run.h"
#include "platform/zip/zip_archive.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/wizards/account_deletion.h"

namespace qor::torvane::wizards {

// Translates the local transfer root into the path the database server must be given. With base
// "srv:D:\zuverov\base" and racine "/mnt/zavora/tmp", the prefix kept is "srv:D:\", the separator
// is the backslash after "zuverov", and the result is "srv:D:\zavora\tmp\vure\". The result must
// designate the same directory as DossierTravailImport, because RestaurerBase restores through one
// path and looks for the file through the other.
QString CheminServeurVure(const QString& base, const QString& racine) {
    const qsizetype z = base.indexOf(QLatin1String("zuverov"), 0, Qt::CaseInsensitive);
    // "zuverov" has seven letters, so z + 7 is the character after it; a setting that ends right
    // there gives no separator and is refused like one without the word.
    if (z < 0 || z + 7 >= base.size()) return {};
    const QChar separateur = base.at(z + 7);
    const qsizetype a = racine.indexOf(QLatin1String("zavora"), 0, Qt::CaseInsensitive);
    // A root without "zavora" is appended whole.
    QString suite = a < 0 ? racine : racine.mid(a);
    // Both kinds of slash are converted, since the local root and the server may use different
    // ones; trailing separators then go so that exactly one precedes "vure".
    suite.replace(QLatin1Char('/'), separateur).replace(QLatin1Char('\\'), separateur);
    while (suite.endsWith(separateur)) suite.chop(1);
    return base.left(z) + suite + separateur + QStringLiteral("vure") + separateur;
}

// The layout is fixed because EtablissementIniVure reads it back by position: the identifier must
// stay on the second line, straight after the equals sign.
QByteArray IniVure(const QString& etablissement) {
    return QByteArray("[ETABLISSEMENT]\r\nETABLISSEMENT_ID=") + etablissement.toUtf8() + "\r\n";
}

QString EtablissementIniVure(const QByteArray& contenu) {
    const QList<QByteArray> lignes = contenu.split('\n');
    if (lignes.size() < 2) return {};
    // "ETABLISSEMENT_ID=" is 17 characters long, so the identifier starts at index 17. At most
    // eight characters are taken, and trimming drops the CR left by the split on LF when the
    // identifier is shorter.
    return QString::fromUtf8(lignes.at(1)).mid(17, 8).trimmed();
}

// Looks at the first two characters after trimming, so " a:\x" counts as a diskette too.
bool EstDisquette(const QString& dossier) { return dossier.trimmed().left(2).compare(QLatin1String("A:"), Qt::CaseInsensitive) == 0; }

// Each early return hands back what is known so far: without the store key or the file it names,
// base and racine stay empty and only the defaults are set. Callers therefore get a usable
// structure, not an error, and a missing setting shows up later, for instance as an empty path
// from CheminServeurVure.
ParametresLiaison LireParametresLiaison() {
    ParametresLiaison p;
    p.dossierGbak = QStringLiteral("/usr/bin");
    const ProgramDescription& prog = Program();
    config::SettingsStore systeme(config::SettingsStore::SystemStorePath());
    if (!systeme.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), false)) return p;
    const QString fichier = systeme.ReadString(prog.installIniValue);
    if (fichier.isEmpty() || !QFile::exists(fichier)) return p;
    const config::IniFile ini(fichier);
    const QString section = prog.installIniSection;
    p.base = ini.ReadString(section, QStringLiteral("BASE_VURE")).trimmed();
    p.racine = ini.ReadString(section, QStringLiteral("TMP")).trimmed();
    const QString gbak = ini.ReadString(section, QStringLiteral("DOSSIER_GBAK")).trimmed();
    if (!gbak.isEmpty()) p.dossierGbak = gbak;
    // SECRET holds the path of a second ini file, not the password itself; when that file is
    // absent motDePasse stays empty.
    const QString secret = ini.ReadString(section, QStringLiteral("SECRET")).trimmed();
    if (!secret.isEmpty() && QFile::exists(secret))
        p.motDePasse = config::IniFile::OpenSecret(secret).ReadString(section, QStringLiteral("MOT_DE_PASSE_INTERBASE"));
    return p;
}

// The two lists are mirror images on the same two flags, so an establishment cannot appear in
// both. They keep a pointer to the connection of `dm`, which must outlive this object.
TdmAssistLiaisonVureWin::TdmAssistLiaisonVureWin(TdmMain& dm, ParametresLiaison parametres)
    : dm_(dm),
      p_(std::move(parametres)),
      qrExport_(&dm.MyConnection(), QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE COMPTA_BUD = 'O' "
                                                   "AND COMPTA_GENE = 'N' ORDER BY ETABLISSEMENT_ID")),
      qrImport_(&dm.MyConnection(), QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE COMPTA_BUD = 'N' "
                                                   "AND COMPTA_GENE = 'O' ORDER BY ETABLISSEMENT_ID")) {}

// Closing and reopening rereads the table, so a change of flags since the last call is seen. The
// reference is to a member: the next call rewinds the cursor of whoever still holds it.
db::Query& TdmAssistLiaisonVureWin::GetEtablissements() {
    qrExport_.Close();
    qrExport_.Open();
    return qrExport_;
}

db::Query& TdmAssistLiaisonVureWin::GetEtabtsAImporter() {
    qrImport_.Close();
    qrImport_.Open();
    return qrImport_;
}

bool TdmAssistLiaisonVureWin::EstExerciceAnterieur() {
    // True only when CONSTANTES holds exactly one row and that row's EXERCICE is 'A'. Two rows
    // give "2/1" or "2/2" and fail; an empty table makes SUM, and so the whole comparison, NULL.
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT CONCAT(COUNT(*), '/', SUM(EXERCICE = 'A')) = '1/1' FROM CONSTANTES"), {}, 0) == 1;
}

// Stops at the first obstacle, so the user sees one warning at a time and the order of the checks
// decides which. The budget comes first, as its state needs a value read and not just the
// existence of a row.
QString TdmAssistLiaisonVureWin::ControlesExport(const QString& e) {
    db::Connection& c = dm_.MyConnection();
    const db::NamedValues v{{QStringLiteral("e"), e}};
    auto budget = db::OpenStatement(c,
                                    QStringLiteral("SELECT B.PROVISOIRE_EXECUTOIRE FROM OPERATIONS O JOIN OPERATIONS_BI B ON "
                                                   "B.OPERATION_ID = O.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :e AND O.ORIGINE = "
                                                   "'I' ORDER BY O.OPERATION_ID"),
                                    v);
    // Only the initial budget operation with the lowest identifier is examined; having none means
    // that no budget was entered.
    if (budget->IsEmpty()) return QStringLiteral("Budget non saisi, transfert impossible. ");
    // The state is judged on its first letter, whatever the case or surrounding blanks.
    if (!budget->Fields(0).AsString().trimmed().toUpper().startsWith(QLatin1Char('E')))
        return QStringLiteral("Budget non exécutoire, transfert impossible. ");
    struct Controle {
        const char* sql;
        const char* avertissement;
    };
    // Each query looks for one leftover that blocks the transfer, so a returned row means refusal.
    // Amounts are split by sign between the revenue orders (above zero) and the reduction orders
    // (below zero); a zero amount blocks neither. The <=> comparisons treat NULL as an ordinary
    // value: a DBM operation whose IO is NULL counts as not being 'O', where a plain <> would drop
    // the row and let the transfer through.
    static const Controle controles[] = {
        {"SELECT 1 FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = :e AND MANDAT_ID IS NULL",
         "Il reste des liquidations en attente de mandatement, transfert impossible. "},
        {"SELECT 1 FROM REVERSEMENTS WHERE ETABLISSEMENT_ID = :e AND ORDRE_REVERSEMENT_ID IS NULL",
         "Il reste des ordres de reversements non édités, transfert impossible. "},
        {"SELECT 1 FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :e AND ORDRE_RECETTES_ID IS NULL UNION ALL "
         "SELECT 1 FROM MEMOIRES WHERE ETABLISSEMENT_ID = :e AND ORDRE_RECETTES_ID IS NULL UNION ALL "
         "SELECT 1 FROM CONVENTIONS WHERE ETABLISSEMENT_ID = :e AND ORDRE_RECETTES_ID IS NULL UNION ALL "
         "SELECT 1 FROM RECTIFS_MEMOIRE WHERE ETABLISSEMENT_ID = :e AND ORDRE_RECETTES_ID IS NULL AND MONTANT > 0 UNION ALL "
         "SELECT 1 FROM AVENANTS A JOIN CONVENTIONS C ON C.CONVENTION_ID = A.CONVENTION_ID WHERE C.ETABLISSEMENT_ID = :e AND "
         "A.ORDRE_RECETTES_ID IS NULL AND A.MONTANT > 0",
         "Il reste des ordres de recettes non édités, transfert impossible. "},
        {"SELECT 1 FROM ANNULS_RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :e AND ORDRE_ANNUL_RECETTE_ID IS NULL UNION ALL "
         "SELECT 1 FROM RECTIFS_MEMOIRE WHERE ETABLISSEMENT_ID = :e AND ORDRE_ANNUL_RECETTE_ID IS NULL AND MONTANT < 0 UNION ALL "
         "SELECT 1 FROM AVENANTS A JOIN CONVENTIONS C ON C.CONVENTION_ID = A.CONVENTION_ID WHERE C.ETABLISSEMENT_ID = :e AND "
         "A.ORDRE_ANNUL_RECETTE_ID IS NULL AND A.MONTANT < 0",
         "Il reste des ordres de réduction de recettes non édités, transfert impossible. "},
        {"SELECT 1 FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID WHERE R.ETABLISSEMENT_ID = :e AND "
         "R.CONFIRME = 'N'",
         "Il reste des DAO non validées, transfert impossible. "},
        {"SELECT 1 FROM REIMPUTATIONS M JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_IMPUTATION_ID = "
         "M.LIQUIDATION_IMPUTATION_ID JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE L.ETABLISSEMENT_ID = :e "
         "AND M.CERTIFICAT_REIMPUTATION_ID IS NULL UNION ALL "
         "SELECT 1 FROM REIMPUTATIONS M JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = M.RECETTE_IMPUTATION_ID "
         "JOIN RECETTES_SAISIES S ON S.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID WHERE S.ETABLISSEMENT_ID = :e AND "
         "M.CERTIFICAT_REIMPUTATION_ID IS NULL",
         "Il reste des réimputations non éditées, transfert impossible. "},
        {"SELECT 1 FROM REJETS J JOIN LIQUIDATIONS L ON L.REJET_ID = J.REJET_ID WHERE L.ETABLISSEMENT_ID = :e AND "
         "J.BORDEREAU_ID IS NULL UNION ALL "
         "SELECT 1 FROM REJETS J JOIN ORDRES_RECETTES O ON O.REJET_ID = J.REJET_ID JOIN RECETTES_SAISIES S ON "
         "S.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID WHERE S.ETABLISSEMENT_ID = :e AND J.BORDEREAU_ID IS NULL UNION ALL "
         "SELECT 1 FROM REJETS J JOIN ORDRES_REVERSEMENT O ON O.REJET_ID = J.REJET_ID JOIN REVERSEMENTS R ON "
         "R.ORDRE_REVERSEMENT_ID = O.ORDRE_REVERSEMENT_ID WHERE R.ETABLISSEMENT_ID = :e AND J.BORDEREAU_ID IS NULL UNION ALL "
         "SELECT 1 FROM REJETS J JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = J.REJET_ID JOIN ANNULS_RECETTES_SAISIES A ON "
         "A.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID WHERE A.ETABLISSEMENT_ID = :e AND J.BORDEREAU_ID IS NULL UNION ALL "
         "SELECT 1 FROM REJETS J JOIN REIMPUTATIONS M ON M.REJET_ID = J.REJET_ID JOIN LIQUIDATIONS_IMPUTATIONS LI ON "
         "LI.LIQUIDATION_IMPUTATION_ID = M.LIQUIDATION_IMPUTATION_ID JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = "
         "LI.LIQUIDATION_ID WHERE L.ETABLISSEMENT_ID = :e AND J.BORDEREAU_ID IS NULL UNION ALL "
         "SELECT 1 FROM REJETS J JOIN REIMPUTATIONS M ON M.REJET_ID = J.REJET_ID JOIN RECETTES_IMPUTATIONS RI ON "
         "RI.RECETTE_IMPUTATION_ID = M.RECETTE_IMPUTATION_ID JOIN RECETTES_SAISIES S ON S.RECETTE_SAISIE_ID = "
         "RI.RECETTE_SAISIE_ID WHERE S.ETABLISSEMENT_ID = :e AND J.BORDEREAU_ID IS NULL",
         "Il reste des rejets non édités, transfert impossible. "},
        // An inscription d'office is a decision operation marked IO, pending until its DBM is given:
        // told apart from the other pending operations.
        {"SELECT 1 FROM OPERATIONS_DBM D JOIN OPERATIONS O ON O.OPERATION_ID = D.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :e "
         "AND D.DBM_ID IS NULL AND NOT (D.IO <=> 'O')",
         "Il reste des DBM non validées, transfert impossible. "},
        {"SELECT 1 FROM OPERATIONS_DBM D JOIN OPERATIONS O ON O.OPERATION_ID = D.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :e "
         "AND D.DBM_ID IS NULL AND D.IO = 'O'",
         "Il reste des inscriptions d'office non validées, transfert impossible. "},
        {"SELECT 1 FROM DBM WHERE ETABLISSEMENT_ID = :e AND DATE_VALIDATION IS NULL AND NOT (RESULTAT_CA_GLOBAL <=> 'R') AND "
         "NOT (RESULTAT_AC_GLOBAL <=> 'R')",
         "Il reste des DBM (pour vote) non validées, transfert impossible. "},
    };
    // The SQL is plain ASCII, but the warnings carry accents and must be decoded as UTF-8.
    for (const Controle& k : controles)
        if (db::Exists(c, QString::fromLatin1(k.sql), v)) return QString::fromUtf8(k.avertissement);
    return {};
}

QString TdmAssistLiaisonVureWin::DossierTravailImport() const {
    // cleanPath removes doubled and trailing slashes before the single final one is added:
    // "/srv/zavora/" gives "/srv/zavora/vure/".
    return QDir::cleanPath(p_.racine + QStringLiteral("/vure")) + QLatin1Char('/');
}

// Runs the tool and records the outcome in derniere_ before deciding whether to throw, so
// DerniereExecution can still be consulted after a failure. When the program is not installed it
// shows a dialog and returns normally, which is why both callers go on to check that the file they
// expect exists.
void TdmAssistLiaisonVureWin::gbak(const QStringList& arguments, int attenteMs, int messageEchec) {
    const QString programme = QDir(p_.dossierGbak).filePath(QStringLiteral("gbak"));
    // Cleared first so that a run that never starts is not mistaken for the previous one; -1
    // stands for no valid exit code.
    derniere_ = {arguments, -1, {}};
    if (!QFile::exists(programme)) {
        MessageDlgQOR(QStringLiteral("L'installation de InterBase sur ce poste est incomplète : impossible de trouver le "
                                     "programme \"gbak\"."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    // The account reaches gbak through its own environment only, never its arguments or the log.
    firebird::LancementOutil l;
    l.programme = programme;
    l.arguments = arguments;
    l.utilisateur = p_.utilisateur;
    l.motDePasse = p_.motDePasse;
    l.attenteMs = attenteMs;
    const firebird::FinOutil f = firebird::LancerOutil(l);
    // An abnormal end counts as a failure even if the code reported with it is 0.
    derniere_.code = f.normale ? f.code : -1;
    derniere_.sortie = f.sortie;
    dm_.Log('I', QStringLiteral("gbak ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" : ") + QString::number(derniere_.code),
            QStringLiteral("TdmAssistLiaisonVureWin.gbak"));
    if (derniere_.code != 0) throw EGbakLiaison(dm_.GetMessageTexte(messageEchec).toStdString());
}

// Etablissement must be set, since it is written into the ini and is what the importing side
// compares with its own choice.
void TdmAssistLiaisonVureWin::ExporterBase(const QString& dossierTransfert) {
    if (EstDisquette(dossierTransfert))
        throw EControleLiaison("Les disquettes ne sont pas prises en charge : choisissez un dossier de transfert sur le disque.");
    const QDir d(dossierTransfert);
    // An older backup is removed before the run; otherwise the existence test after gbak could be
    // satisfied by a stale file.
    QFile::remove(d.filePath(kGbkVure));
    gbak({QStringLiteral("-backup"), p_.base, d.filePath(kGbkVure)}, p_.attenteSauvegardeMs, 703);
    if (!QFile::exists(d.filePath(kGbkVure))) throw EControleLiaison(dm_.GetMessageTexte(707).toStdString());
    file::WriteWholeFile(d.filePath(kIniVure), {IniVure(Etablissement)});
    zip::ZipWriteOptions options;
    options.compressionLevel = 9;
    // The entries are stored under these two names without a folder, the only form PreparerImport
    // accepts.
    zip::ZipFiles(d.filePath(kZipVure), d.path(), {kIniVure, kGbkVure}, options);
    QFile::remove(d.filePath(kGbkVure));
    QFile::remove(d.filePath(kIniVure));
}

// Clears the import work folder, not the folder the export writes to. The restored database is
// left alone, so RestaurerBase can call this before it has copied that file. Files already absent
// are ignored.
void TdmAssistLiaisonVureWin::NettoyerTransfert() {
    const QDir d(DossierTravailImport());
    for (const QString& f : {kGbkVure, kZipVure, kIniVure}) QFile::remove(d.filePath(f));
}

// On success the ini and the backup stay in the work folder, where RestaurerBase expects the
// backup. Nothing is restored here, so a refusal leaves the establishment's existing database
// untouched.
QString TdmAssistLiaisonVureWin::PreparerImport(const QString& dossierTransfert) {
    if (EstDisquette(dossierTransfert))
        return QStringLiteral("Les disquettes ne sont pas prises en charge : choisissez un dossier de transfert sur le disque.");
    const QString travail = DossierTravailImport();
    QDir().mkpath(travail);
    const QString zip = QDir(dossierTransfert).filePath(kZipVure);
    if (!QFile::exists(zip)) return dm_.GetMessageTexte(706);
    // Runs only once the new zip is known to exist, and before the copy, so that remnants of an
    // earlier import cannot pass for files of this one.
    NettoyerTransfert();
    try {
        // The checks and the extraction both read this private copy, so a change in the transfer
        // folder meanwhile cannot make them see different archives.
        file::CopyWholeFile(zip, QDir(travail).filePath(kZipVure));
        // The two expected files under their bare names, nothing else.
        {
            auto archive = zip::ZipArchive::Open(QDir(travail).filePath(kZipVure), zip::ZipArchive::Mode::Read);
            QStringList vus;
            for (const zip::ZipEntryInfo& e : archive->Entries()) {
                const bool attendu = e.name == kIniVure || e.name == kGbkVure;
                // Names are compared with their case, and a name seen twice is refused because the
                // second entry could replace the one checked. An archive with just one of the two
                // names passes this loop; the existence tests after extraction catch it.
                if (!attendu || vus.contains(e.name) || e.notRegularFile || e.encryption != zip::ZipEncryption::None) {
                    NettoyerTransfert();
                    return QStringLiteral("Le fichier de liaison n'est pas valide : il ne doit contenir que %1 et %2.")
                        .arg(kIniVure, kGbkVure);
                }
                vus << e.name;
            }
        }
        zip::ExtractFiles(QDir(travail).filePath(kZipVure), travail, QByteArray(), {kIniVure, kGbkVure});
    } catch (const std::exception& e) {
        NettoyerTransfert();
        return QStringLiteral("Le fichier de liaison n'a pas pu être lu : ") + QString::fromUtf8(e.what());
    }
    if (!QFile::exists(QDir(travail).filePath(kIniVure))) return dm_.GetMessageTexte(868);
    if (!QFile::exists(QDir(travail).filePath(kGbkVure))) return dm_.GetMessageTexte(707);
    QFile ini(QDir(travail).filePath(kIniVure));
    QByteArray contenu;
    // The two lines sought fit easily in 4096 bytes, so an oversized ini is not loaded whole. If
    // the file cannot be opened, the content stays empty and the identifier read is empty too.
    if (ini.open(QIODevice::ReadOnly)) contenu = ini.read(4096);
    if (EtablissementIniVure(contenu) != Etablissement) {
        NettoyerTransfert();
        return dm_.GetMessageTexte(705);
    }
    return {};
}

// Requires an accepted PreparerImport for the same Etablissement. gbak reads the backup by its
// local path but writes the database by the server's path; the result is then picked up locally
// and copied into the establishment's folder.
void TdmAssistLiaisonVureWin::RestaurerBase() {
    const QString travail = DossierTravailImport();
    const QString serveur = CheminServeurVure(p_.base, p_.racine);
    if (serveur.isEmpty()) throw EGbakLiaison(dm_.GetMessageTexte(704).toStdString());
    // A server path this workstation reaches (no host before it) is made when missing.
    if (!serveur.contains(QLatin1Char(':')) || serveur.indexOf(QLatin1Char(':')) == 1) QDir().mkpath(serveur);
    // The target is replaced if it already exists, so a database left there by an interrupted
    // import does not block this one.
    gbak({QStringLiteral("-replace_database"), QStringLiteral("-v"), QDir(travail).filePath(kGbkVure), serveur + kGdbVure}, -1, 704);
    // Reached only when gbak did not throw; after an error the extracted files remain in the work
    // folder.
    NettoyerTransfert();
    const QString etablissement = DossierVureEtablissement(p_.racine, Etablissement);
    QDir().mkpath(etablissement);
    const QString restauree = QDir(travail).filePath(kGdbVure);
    // This also stops the import when gbak was not found, or when the server's path and the local
    // one do not lead to the same folder.
    if (!QFile::exists(restauree)) throw EControleLiaison(dm_.GetMessageTexte(708).toStdString());
    file::CopyWholeFile(restauree, QDir(etablissement).filePath(kGdbVure));
    QFile::remove(restauree);
}

}  // namespace qor::torvane::wizards
