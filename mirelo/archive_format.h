#pragma once
// What a backup archive (".mbk") holds and how its content is judged before anything reaches the
// server: the archive password, the comment encoding, the rights lines written after the dump and
// the checks that a dump is a dump of the expected base and nothing more. Pure functions, no server.
#include <QByteArray>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "platform/text/versions.h"

namespace qor::mirelo {

// A failure whose text is the log entry; the caller raises its operation's own message after it.
class MireloError : public std::runtime_error {
  public:
    explicit MireloError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The archive password of an entry name such as "1234567_89.tmp": the name without ".tmp" and its
// "_", its first 7 characters and their check letter, derived. Empty when the name cannot give a code.
QString MotDePasseArchive(const QString& nomEntree);

// Bytes of code 128 or more become "\" + three decimal digits, "\" becomes "\092" (latin1 text).
QString EncoderCommentaire(const QString& texte);
QString DecoderCommentaire(const QString& texte);

// A base name that may be quoted and suffixed with "_rst": letters, digits, "_", at most 57.
bool NomBaseValide(const QString& base);

// The base list's account: "name" (any host) or "name@host".
struct Compte {
    QString nom;
    QString hote;
    QString Quote() const;  // 'name'@'host', for statements
};
// Raises MireloError when the text is not an account this tool may name in a statement.
Compte LireCompte(const QString& texte);

// One parsed grant line of SHOW GRANTS.
struct Droit {
    QStringList privileges;  // upper-cased, from a closed list
    QString objet;           // "" for *.*, else the object type word ("PROCEDURE", "FUNCTION") or ""
    QString base;            // empty for *.*
    QString table;           // "*" for the whole base
    bool global = false;
    QString Instruction(const Compte& compte) const;  // GRANT ... TO 'name'@'host'
    QString Ligne(const Compte& compte) const;        // as written in the archive, ending with ";"
};

// The base account's rights accepted by a backup and a restore: USAGE or PROCESS on *.*, rights on
// the base or its objects, SELECT on `mysql`.`proc`; never GRANT OPTION, never another account.
// `lignes` are SHOW GRANTS output (backup: rights on other bases are left out, `ignorerAutresBases`,
// and exactly one line begins with SELECT, two with the one on `mysql`.`proc`) or the archive's rights
// lines (restore: anything unexpected refuses). Raises MireloError.
std::vector<Droit> VerifierDroits(const QStringList& lignes, const QString& base, const Compte& compte,
                                  bool ignorerAutresBases, int minExecute);

// The verdict on a dump extracted from an archive.
struct Verdict {
    bool valide = false;
    QString raison;         // why it was refused (log only)
    QString versionServeur; // "10.11.19-MariaDB" from the header
    bool moteurRefuse = false;
    QStringList lignesDroits;  // after "-- Dump completed on"
};

// Reads the dump file and checks it is a plain dump of `base`: the client tool's header; its
// database lines (Current Database, DROP/CREATE/ALTER DATABASE, USE) naming `base` only; no
// qualifier naming `base`, a base of `basesConnues` or a system schema; no account or privilege
// statement, file access, event, EXECUTE IMMEDIATE or library function anywhere; no prepared
// statement or CALL run by the load itself (outside routine bodies, whose stored objects the restore
// judges once loaded); no client command but DELIMITER; InnoDB or Aria tables only, but for the
// tables of `tablesMemoire` (TablesMemoireSuite), which may be MEMORY in their own CREATE TABLE;
// "-- Dump completed on", then rights lines only.
Verdict VerifierDump(const QString& cheminDump, const QString& base, const QStringList& basesConnues,
                     const QSet<QString>& tablesMemoire);

// The same check fed one line at a time, in order: each line is judged on itself and on the lines
// before it alone, so that a load may take every line once it passed, while the rest is judged.
class VerificationDump {
  public:
    VerificationDump(const QString& base, const QStringList& basesConnues, const QSet<QString>& tablesMemoire);
    // Judges the next line (its end of line or not). False when it is refused, and for every line
    // after a refused one.
    bool Ligne(QByteArray ligne);
    // True once the line "-- Dump completed on" passed: the lines after it are rights lines.
    bool Termine() const { return termine_; }
    // The verdict on the lines given (refused when the dump stopped before its end).
    Verdict Fin();
    // The table whose CREATE TABLE statement the last line judged begins (a line "CREATE TABLE `T` ("
    // outside any string, comment or routine body), empty for any other line.
    const QString& TableCommencee() const { return tableCommencee_; }

    // What the lexer carries from line to line: a string or identifier may span lines in routine
    // bodies, a plain "/* ... */" comment too.
    struct Etat {
        char quote = 0;
        bool commentaire = false;  // inside a plain "/* ... */" comment (not an executable "/*!...*/" one)
    };

  private:
    QString base_;
    QSet<QString> tablesMemoire_, interdites_;
    Verdict v_;
    Etat etat_;
    int numero_ = 0;
    bool entete_ = false, termine_ = false, courante_ = false, corpsRoutine_ = false, refuse_ = false;
    QString tableEnCours_;  // the table whose CREATE TABLE statement the line belongs to
    QString tableCommencee_;
    QByteArray derniere_;
    bool refuser(const QString& raison, const QByteArray& ligne);
};

// The tables the suite's own schema text (the files of db/ a year base is made from) declares
// ENGINE=MEMORY: work tables of live connections only, which a restart may empty. Names in lower
// case: the server may keep table names so (lower_case_table_names), and a name differing in case
// alone names the same table there.
QSet<QString> TablesMemoireSuite();

// True for a database line of a valid dump (the lines a restore renames).
bool LigneDeBase(const QByteArray& ligne);

// Versions are compared by ComparerVersions of platform/text/versions.h.

// ---- a dump of an older server, adapted to this one ----

// The version of the server that made the dump, as its header says after "-- Server version" and a
// tab, read from the dump's first 2,501 bytes ("5.0.51a-community-nt", "10.11.6-MariaDB"); empty
// when the header does not say. Raises MireloError when the file cannot be read.
QString VersionServeurDump(const QString& cheminDump);
// The same from the dump's first bytes (the first 2,501 are read, fewer when the dump is shorter).
QString VersionServeurDebut(const QByteArray& debut);
// The version's family, major and minor numbers: "5.0" for "5.0.51a", "10.11" for "10.11.6-MariaDB".
QString FamilleVersion(const QString& version);

// One text replaced in the whole dump before it is judged and loaded, and the log text of its failure.
struct Adaptation {
    QByteArray cherche, remplace;
    QString echec;
};
// What the dump of a server of `version` needs to load on this server, named `serveur` in the
// settings, in the order applied: on any server but "localhost" (the exact name), the engine
// substitution is refused (a table whose engine is missing fails instead of silently becoming another
// engine); after a 5.0 server, on "localhost", the " USING BTREE," index clauses go; before 5.7, the
// zero default of `DATE_FIN` goes. Versions compare by family, as numbers ("10.11" is after "5.7").
std::vector<Adaptation> AdaptationsDump(const QString& version, const QString& serveur);
// A 5.0 server's dump holds no character set for its routines: they are made in latin1, collation
// latin1_general_ci, as the programs of that time called them.
bool RoutinesEnLatin1(const QString& version);

// Copies `source` into `cible` with every occurrence of `cherche` replaced by `remplace`, reading by
// blocks of at most 256 bytes and keeping a block's last bytes for the next, so that an occurrence
// across two blocks is found. `cherche` is shorter than a block. Raises MireloError on a read or
// write failure.
void RemplacerDansFichier(QIODevice& source, QIODevice& cible, const QByteArray& cherche, const QByteArray& remplace);

}  // namespace qor::mirelo
