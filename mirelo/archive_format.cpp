/*
 * Reads, checks and rewrites the contents of a backup archive: its password, its comment, the
 * account's rights and the SQL dump. Rights are parsed from GRANT lines into values that can be
 * written back as statements or as archive lines. The dump is judged line by line: a small lexer
 * blanks strings and names, carrying its state from one line to the next, and the rules then look
 * at the remaining code, the first refusal being final. The closing functions take the server
 * version from the dump's header, derive from it the text replacements a target server needs, and
 * copy a stream while replacing one text.
 */
#include "mirelo/archive_format.h"

#include <cctype>

#include <QFile>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>

#include "db/year_database.h"
#include "framework/site_password/site_password.h"

namespace qor::mirelo {

namespace {

const QString kDroitsInvalides = QStringLiteral("Mirelo : La sauvegarde des droits n'est pas valide.");

// A backquote inside the name is doubled, so a`b becomes `a``b` and cannot end the identifier
// early.
QString quoteIdent(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + r + QLatin1Char('`');
}

// Backslashes are doubled before quotes are escaped; in the other order, the backslash added in
// front of a quote would itself be doubled and the quote would end the string.
QString quoteTexte(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// Privileges admitted on the archive's own base. They are compared whole and in capitals, and one
// privilege outside this set makes VerifierDroits refuse the whole list.
const QSet<QString>& privilegesBase() {
    static const QSet<QString> s{
        QStringLiteral("ALL PRIVILEGES"), QStringLiteral("SELECT"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("CREATE"), QStringLiteral("DROP"),
        QStringLiteral("REFERENCES"), QStringLiteral("INDEX"), QStringLiteral("ALTER"),
        QStringLiteral("CREATE TEMPORARY TABLES"), QStringLiteral("LOCK TABLES"), QStringLiteral("EXECUTE"),
        QStringLiteral("CREATE VIEW"), QStringLiteral("SHOW VIEW"), QStringLiteral("CREATE ROUTINE"),
        QStringLiteral("ALTER ROUTINE"), QStringLiteral("EVENT"), QStringLiteral("TRIGGER"),
        QStringLiteral("DELETE HISTORY"), QStringLiteral("SHOW CREATE ROUTINE")};
    return s;
}

bool estSchemaSysteme(const QString& nom) {
    const QString n = nom.toLower();
    return n == QLatin1String("mysql") ||
           n == QLatin1String("performance_schema") || n == QLatin1String("sys");
}

}  // namespace

// Drops the last four characters and the underscores, then needs seven leading characters that
// read as a number: "12_34567_x.zip" gives "1234567". The sign test is needed because "-123456" is
// also seven characters long and converts. An empty result means that the name yields no password.
QString MotDePasseArchive(const QString& nomEntree) {
    QString n = nomEntree.left(nomEntree.size() - 4);
    n.remove(QLatin1Char('_'));
    const QString sept = n.left(7);
    bool ok = false;
    const qint64 nombre = sept.toLongLong(&ok);
    if (!ok || sept.size() != 7 || nombre < 0) return {};
    return DeriverMotDePasse(sept + LettreCle(nombre));
}

// Writes a backslash and each byte from 128 up as a backslash with three decimal digits: é (233)
// becomes \233 and the backslash itself \092. The fixed width lets the decoder know where the code
// ends when a digit follows. Text outside Latin-1 does not survive the round trip.
QString EncoderCommentaire(const QString& texte) {
    QString r;
    for (const char c : texte.toLatin1()) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 128 || b == '\\')
            r += QStringLiteral("\\%1").arg(int(b), 3, 10, QLatin1Char('0'));
        else
            r += QLatin1Char(c);
    }
    return r;
}

// Inverse of EncoderCommentaire. A backslash whose next three characters do not give a value from
// 0 to 255 is kept as it stands, so \999 remains four characters.
QString DecoderCommentaire(const QString& texte) {
    QByteArray r;
    const QByteArray s = texte.toLatin1();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            bool ok = false;
            const int code = s.mid(i + 1, 3).toInt(&ok);
            if (ok && code >= 0 && code < 256) {
                r += char(code);
                // Skips the three digits; the loop's own increment passes the backslash.
                i += 3;
                continue;
            }
        }
        r += s[i];
    }
    return QString::fromLatin1(r);
}

bool NomBaseValide(const QString& base) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,57}$"));
    return re.match(base).hasMatch();
}

QString Compte::Quote() const { return quoteTexte(nom) + QLatin1Char('@') + quoteTexte(hote); }

// Reads "name" or "name@host"; without a host the account gets "%", which MySQL takes as any host.
// So "compta" becomes compta at %, and a text that does not fit the pattern throws, quoting at
// most its first 100 characters.
Compte LireCompte(const QString& texte) {
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9_]{1,80})(?:@([A-Za-z0-9_.%:-]{1,255}))?$"));
    const auto m = re.match(texte.trimmed());
    if (!m.hasMatch()) throw MireloError(QStringLiteral("Mirelo : Compte invalide : ") + texte.left(100));
    Compte c;
    c.nom = m.captured(1);
    c.hote = m.captured(2).isEmpty() ? QStringLiteral("%") : m.captured(2);
    return c;
}

// Builds the executable GRANT. The table "*" is left without backquotes, since quoted it would
// name a table called "*"; an object kind such as PROCEDURE goes before the base's name.
QString Droit::Instruction(const Compte& compte) const {
    QString cible;
    if (global)
        cible = QStringLiteral("*.*");
    else
        cible = (objet.isEmpty() ? QString() : objet + QLatin1Char(' ')) + quoteIdent(base) + QLatin1Char('.') +
                (table == QLatin1String("*") ? QStringLiteral("*") : quoteIdent(table));
    return QStringLiteral("GRANT ") + privileges.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + cible +
           QStringLiteral(" TO ") + compte.Quote();
}

QString Droit::Ligne(const Compte& compte) const {
    QString l = Instruction(compte);
    // The archive shows the account as SHOW GRANTS does.
    const QString q = compte.Quote();
    // Relies on Instruction ending with the quoted account: cutting that length leaves the text up
    // to "TO ". The ending 'u'@'%' thus becomes `u`@`%`; in the archive's line.
    l.chop(q.size());
    return l + quoteIdent(compte.nom) + QLatin1Char('@') + quoteIdent(compte.hote) + QLatin1Char(';');
}

// Returns the accepted rights in their order, and throws on the first line that is not an expected
// grant for exactly this account. The list must hold exactly one global line and at least
// minExecute lines on the base that carry EXECUTE or ALL PRIVILEGES. With ignorerAutresBases,
// grants on other ordinary bases are left out; without it, they refuse the list.
std::vector<Droit> VerifierDroits(const QStringList& lignes, const QString& base, const Compte& compte,
                                  bool ignorerAutresBases, int minExecute) {
    // The groups are, in order: privileges, target, object kind, base, table or "*", table name,
    // account name, host and grant option. The privileges admit no parentheses, so a grant limited
    // to columns does not match. A password clause may be present but is not captured, so it never
    // enters a Droit.
    static const QRegularExpression re(QStringLiteral(
        "^GRANT ([A-Z ,]+) ON (\\*\\.\\*|(?:(PROCEDURE|FUNCTION) )?`([^`]+)`\\.(\\*|`([^`]+)`)) "
        "TO `([^`]+)`@`([^`]+)`(?: IDENTIFIED BY PASSWORD '[^'\\\\]*')?( WITH GRANT OPTION)?;?$"));
    std::vector<Droit> droits;
    int globaux = 0, execute = 0, select = 0;
    bool selectProc = false;
    for (const QString& brute : lignes) {
        const QString ligne = brute.trimmed();
        if (ligne.isEmpty() || ligne.contains(QLatin1String("[WARNING]"), Qt::CaseInsensitive)) continue;
        if (ligne.startsWith(QLatin1String("-- Grants for ")) || ligne.startsWith(QLatin1String("Grants for ")))
            continue;
        const auto m = re.match(ligne);
        if (!m.hasMatch()) throw MireloError(kDroitsInvalides);
        Droit d;
        d.global = m.captured(2) == QLatin1String("*.*");
        d.objet = m.captured(3);
        d.base = m.captured(4);
        d.table = m.captured(5) == QLatin1String("*") ? QStringLiteral("*") : m.captured(6);
        for (const QString& p : m.captured(1).split(QLatin1Char(','))) d.privileges << p.trimmed();
        // The name and host must match to the letter, and a line WITH GRANT OPTION is refused
        // whatever its privileges.
        if (m.captured(7) != compte.nom || m.captured(8) != compte.hote || !m.captured(9).isEmpty())
            throw MireloError(kDroitsInvalides);
        bool permis = true;
        if (d.global) {
            // On "*.*" nothing beyond USAGE and PROCESS is admitted, since a global privilege
            // would reach the other bases as well.
            for (const QString& p : d.privileges)
                permis = permis && (p == QLatin1String("USAGE") || p == QLatin1String("PROCESS"));
            ++globaux;
        } else if (d.base == QLatin1String("mysql") && d.table == QLatin1String("proc") && d.objet.isEmpty()) {
            permis = d.privileges == QStringList{QStringLiteral("SELECT")};
        } else if (d.base == base) {
            for (const QString& p : d.privileges) permis = permis && privilegesBase().contains(p);
            if (d.privileges.contains(QLatin1String("EXECUTE")) ||
                d.privileges.contains(QLatin1String("ALL PRIVILEGES")))
                ++execute;
        } else if (ignorerAutresBases && !estSchemaSysteme(d.base)) {
            // Leaves before the counting below, so a skipped line weighs neither on the SELECT
            // count nor on the result.
            continue;
        } else {
            permis = false;
        }
        if (!permis) throw MireloError(kDroitsInvalides);
        // Looks at the first privilege alone, so "GRANT SELECT, INSERT ON ..." counts as one
        // SELECT line. The base's line plus the `mysql`.`proc` line give 2 with selectProc true,
        // which passes; the base's line plus one table's own line give 2 with selectProc false,
        // which the last test refuses when it applies.
        if (d.privileges.front() == QLatin1String("SELECT")) {
            ++select;
            selectProc = selectProc || (d.base == QLatin1String("mysql") && d.table == QLatin1String("proc"));
        }
        droits.push_back(d);
    }
    if (globaux != 1 || execute < minExecute) throw MireloError(kDroitsInvalides);
    // A backup saves the account as the base's creation leaves it: one line of rights on the base,
    // and beside it the read of `mysql`.`proc` when the account has one; any other SELECT line (a
    // table's own right) is an account changed by hand.
    if (ignorerAutresBases && select != (selectProc ? 2 : 1)) throw MireloError(kDroitsInvalides);
    return droits;
}

// ---- the dump ----

namespace {

struct Lexeme {
    QByteArray code;            // the line outside strings and identifiers (placeholders in their place)
    QList<QByteArray> idents;   // identifiers in order
    QList<QByteArray> qualifs;  // names used as a qualifier (before a ".")
    // Set by a backslash outside strings and backquoted names, comments included; Ligne refuses
    // the line for it.
    bool barreHorsTexte = false;
};

using Etat = VerificationDump::Etat;

// Reads one line byte by byte, starting in the state the previous line left in `e` and leaving
// there the state for the next. For INSERT INTO `t` VALUES ('a;b',1); the code is INSERT INTO `I`
// VALUES ('',1); and the identifiers hold t, so the rules never take a word or a semicolon from
// the data for SQL.
Lexeme analyser(const QByteArray& ligne, Etat& e) {
    Lexeme lx;
    QByteArray ident;
    bool dansIdent = e.quote == '`';
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        const char c = ligne[i];
        if (e.quote == '`') {
            if (c == '`') {
                // A doubled backquote is one backquote of the name, not its end: `a``b` yields
                // a`b.
                if (i + 1 < ligne.size() && ligne[i + 1] == '`') {
                    ident += '`';
                    ++i;
                    continue;
                }
                e.quote = 0;
                dansIdent = false;
                lx.idents << ident;
                lx.code += "`I`";
                // A qualifier: an identifier directly followed by ".".
                qsizetype j = i + 1;
                while (j < ligne.size() && ligne[j] == ' ') ++j;
                // The spaces skipped just before keep "`mysql` .user" recognised as a qualified
                // name.
                if (j < ligne.size() && ligne[j] == '.') lx.qualifs << ident;
                ident.clear();
            } else {
                ident += c;
            }
            continue;
        }
        if (e.commentaire) {
            // The client's own commands ("\!") are not trusted to rest inside a comment either.
            if (c == '\\') lx.barreHorsTexte = true;
            if (c == '*' && i + 1 < ligne.size() && ligne[i + 1] == '/') {
                e.commentaire = false;
                ++i;
            }
            continue;
        }
        if (e.quote != 0) {
            if (c == '\\') {
                // Passes over the escaped character, so \' does not end the string. When the
                // backslash ends the line, what it escapes is the line break, which Ligne has
                // already removed.
                ++i;
            } else if (c == e.quote) {
                // A doubled quote inside a string closes it here and the next character opens it
                // again: the code gains one more pair of quotes and the state stays right.
                e.quote = 0;
                lx.code += "''";
            }
            continue;
        }
        // Comments run nothing: a quote inside one ("the journal's rows") opens no string. "-- " (or
        // "--" at the end of the line) and "#" end the line; "/* */" may span lines. The dump's
        // executable comments ("/*!40101 ... */", "/*M!... */") are code and read as such.
        if (c == '#' || (c == '-' && i + 1 < ligne.size() && ligne[i + 1] == '-' &&
                         (i + 2 >= ligne.size() || ligne[i + 2] == ' ' || ligne[i + 2] == '\t'))) {
            if (ligne.indexOf('\\', i) >= 0) lx.barreHorsTexte = true;
            break;
        }
        if (c == '/' && i + 1 < ligne.size() && ligne[i + 1] == '*' &&
            !(i + 2 < ligne.size() && (ligne[i + 2] == '!' || ligne[i + 2] == 'M'))) {
            e.commentaire = true;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            e.quote = c;
            continue;
        }
        if (c == '\\') lx.barreHorsTexte = true;
        lx.code += c;
    }
    if (dansIdent) lx.idents << ident;
    // Bare qualifiers (mysql.user, other_base.t). A line where no "." is followed by a name (a dump's
    // row of numbers) has none: the expression is spared its bytes.
    bool point = false;
    // In "(1,2.5000)" a digit follows the dot and nothing is noted, whereas "mysql.user" sets the
    // flag and lets the expression run.
    for (qsizetype i = lx.code.indexOf('.'); i >= 0 && !point; i = lx.code.indexOf('.', i + 1)) {
        qsizetype j = i + 1;
        while (j < lx.code.size() && std::isspace(static_cast<unsigned char>(lx.code[j]))) ++j;
        point = j < lx.code.size() && (std::isalpha(static_cast<unsigned char>(lx.code[j])) || lx.code[j] == '_' ||
                                       lx.code[j] == '`' || lx.code[j] == '*');
    }
    if (!point) return lx;
    // The lookbehind keeps a match from starting in the middle of a word or right after a quote or
    // backquote. Backquoted qualifiers were collected during the scan.
    static const QRegularExpression nu(QStringLiteral("(?<![A-Za-z0-9_$`'])([A-Za-z_$][A-Za-z0-9_$]*)\\s*\\.\\s*[A-Za-z_`*]"));
    const QString code = QString::fromLatin1(lx.code);
    for (auto it = nu.globalMatch(code); it.hasNext();) lx.qualifs << it.next().captured(1).toLatin1();
    return lx;
}

// A dump's data as it writes it: "INSERT INTO `I` VALUES", then one line per row, "(1,'',NULL,2.5000),"
// (the strings blank here), the last ending in ";". No line rule of VerifierDump can match a line of
// such bytes alone (each word they look for has a letter other than e, n, u and l, none of them looks
// at digits, signs or commas alone, and no client command is spelt with them), so the lexer's own
// checks judge it whole: most of a dump's lines, read once instead of by every rule.
bool ligneDeDonnees(const QByteArray& code) {
    static const QByteArray debut("INSERT INTO `I` VALUES");
    // The prefix is skipped because its own letters are outside the accepted set. A false result
    // refuses nothing: a row holding TRUE, for instance, stops at the T and goes through the full
    // rules.
    const qsizetype depuis = code.startsWith(debut) ? debut.size() : 0;
    for (qsizetype i = depuis; i < code.size(); ++i) {
        const char c = code[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '(' || c == ')' || c == '-' || c == '+' ||
            c == '\'' || c == ' ' || c == ';' || c == 'e' || c == 'E' || c == 'N' || c == 'U' || c == 'L' ||
            c == 'n' || c == 'u' || c == 'l')
            continue;
        return false;
    }
    return !code.isEmpty();
}

// Words that the command-line client can carry out itself instead of sending to the server. They
// are in lower case, because Ligne lowers a line's first word before looking it up.
const QStringList& commandesClient() {
    static const QStringList l{QStringLiteral("source"), QStringLiteral("system"), QStringLiteral("connect"),
                               QStringLiteral("tee"), QStringLiteral("notee"), QStringLiteral("pager"),
                               QStringLiteral("nopager"), QStringLiteral("charset"), QStringLiteral("warnings"),
                               QStringLiteral("nowarning"), QStringLiteral("rehash"), QStringLiteral("status"),
                               QStringLiteral("exit"), QStringLiteral("quit"), QStringLiteral("edit"),
                               QStringLiteral("print"), QStringLiteral("prompt"), QStringLiteral("go"),
                               QStringLiteral("ego"), QStringLiteral("help"), QStringLiteral("clear"),
                               QStringLiteral("?")};
    return l;
}

}  // namespace

// Tells whether a line names or changes a base. DATABASE or SCHEMA followed by a parenthesis is
// the function call and does not count: "SELECT DATABASE()" gives false, "DROP DATABASE x" gives
// true.
bool LigneDeBase(const QByteArray& ligne) {
    static const QRegularExpression re(QStringLiteral("\\b(DATABASE|SCHEMA)\\b(?!\\s*\\()|^USE\\b|^-- Current Database: "),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(QString::fromLatin1(ligne)).hasMatch();
}

// Gathers, in lower case, the tables that the suite's own scripts declare with ENGINE=MEMORY, in
// the form VerificationDump compares with. The scripts are read again at each call.
QSet<QString> TablesMemoireSuite() {
    // Comments go first: a declaration's comment may hold any word, a semicolon too.
    static const QRegularExpression commentaire(QStringLiteral("--[^\n]*"));
    // The part between the parentheses excludes semicolons, which holds the match inside one
    // statement: an InnoDB table cannot be joined to the MEMORY clause of a later one.
    static const QRegularExpression declaration(
        QStringLiteral("\\bCREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?([A-Za-z0-9_]+)`?\\s*\\(([^;]*)\\)\\s*ENGINE\\s*=\\s*MEMORY\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> noms;
    for (const QString& dossier : {QStringLiteral("schema"), QStringLiteral("routines")})
        for (const QString& fichier : schema::ScriptFiles(dossier)) {
            QString texte = schema::ReadScript(fichier);
            texte.remove(commentaire);
            for (auto it = declaration.globalMatch(texte); it.hasNext();) noms.insert(it.next().captured(1).toLower());
        }
    return noms;
}

namespace {

// Searched in the lexer's code, where names read `I` and strings are blank, so a column called
// `grant` or a text holding REVOKE does not match. EVENT counts only before a name or IF, which
// lets the word through in other places.
const QRegularExpression& motsInterdits() {
    static const QRegularExpression re(
        QStringLiteral("\\b(GRANT|REVOKE|(CREATE|DROP|ALTER|RENAME)\\s+(USER|ROLE|SERVER)|SET\\s+(PASSWORD|ROLE|DEFAULT\\s+ROLE)|"
                       "OUTFILE|DUMPFILE|LOAD\\s+(DATA|XML)|LOAD_FILE|INSTALL|UNINSTALL|"
                       "SHUTDOWN|CHANGE\\s+MASTER|BINLOG|SET\\s+GLOBAL|DEFINER\\s*=\\s*CURRENT_USER|SONAME|"
                       "EXECUTE\\s+IMMEDIATE|ON\\s+SCHEDULE|EVENT(?=\\s+(`I`|IF\\b)))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Dynamic SQL could run what the checks above never saw, and a routine called by the load would run
// with the load's account: both refused where the load runs them. In the body of a stored routine
// (between "DELIMITER ;;" and "DELIMITER ;"), which the load only stores, dynamic SQL passes this
// line check (the suite's journal purge prepares its deletes): the routines the load stored are
// judged against the suite's own before anything takes them (ObjetsRefuses).
const QRegularExpression& motsDynamiques() {
    static const QRegularExpression re(QStringLiteral("\\b(PREPARE|EXECUTE|DEALLOCATE|CALL)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

// Lists in lower case the names a dump may not use as a qualifier: the known bases, the dump's own
// base and that name with "_rst". For Demo these include demo and demo_rst, so even a reference to
// its own base must be written without a qualifier.
VerificationDump::VerificationDump(const QString& base, const QStringList& basesConnues, const QSet<QString>& tablesMemoire)
    : base_(base), tablesMemoire_(tablesMemoire) {
    for (const QString& b : basesConnues) interdites_.insert(b.toLower());
    interdites_.insert(base.toLower());
    interdites_.insert(base.toLower() + QStringLiteral("_rst"));
}

// Records the reason with the line's number and at most its first 100 bytes. It returns false so
// that a rule can refuse and leave Ligne in one statement.
bool VerificationDump::refuser(const QString& r, const QByteArray& ligne) {
    v_.raison = QStringLiteral("ligne %1 : %2 : %3").arg(numero_).arg(r, QString::fromUtf8(ligne.left(100)));
    refuse_ = true;
    return false;
}

// Takes the dump's lines in order, since its state runs from the header through the body to the
// completion marker. False means refused, and every later call then returns false without reading
// further.
bool VerificationDump::Ligne(QByteArray ligne) {
    static const QRegularExpression moteur(QStringLiteral("\\bENGINE\\s*=\\s*([A-Za-z0-9_]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The complete forms admitted for a line about the base: drop, create, alter and USE, with the
    // name already replaced by `I`. The name itself is compared separately.
    static const QRegularExpression ligneBase(
        QStringLiteral("^(/\\*!40000 DROP DATABASE IF EXISTS `I`\\*/;|CREATE DATABASE /\\*!32312 IF NOT EXISTS\\*/ `I`"
                       "( /\\*!40100 DEFAULT CHARACTER SET [a-z0-9_]+( COLLATE [a-z0-9_]+)? \\*/)?;|"
                       "/\\*!50003 ALTER DATABASE `I` CHARACTER SET [a-z0-9_]+ COLLATE [a-z0-9_]+ \\*/ ;|USE `I`;)$"));
    static const QRegularExpression debutTable(QStringLiteral("^CREATE TABLE `I` \\($"));
    // Cleared at every call, so it holds a name only just after the line that opens a table.
    tableCommencee_.clear();
    if (refuse_) return false;
    ++numero_;
    while (ligne.endsWith('\n') || ligne.endsWith('\r')) ligne.chop(1);
    derniere_ = ligne;
    // After the completion marker come the account's rights, not SQL; they are set aside as
    // written, one entry per line.
    if (termine_) {
        v_.lignesDroits << QString::fromUtf8(ligne);
        return true;
    }
    // The backslash in this line would have it refused as a client command, so it is admitted by
    // its exact text and as the first line only. The header is still expected next.
    if (numero_ == 1 && ligne.trimmed() == "/*M!999999\\- enable the sandbox mode */") return true;
    if (!entete_) {
        if (!ligne.startsWith("-- MariaDB dump") && !ligne.startsWith("-- MySQL dump"))
            return refuser(QStringLiteral("en-tête absent"), ligne);
        entete_ = true;
        return true;
    }
    // Inside a string that spans lines, "-- " is data; without the quote test such text could pass
    // for the completion marker or the base's heading.
    if (etat_.quote == 0 && ligne.startsWith("-- ")) {
        // The offsets 18 and 21 used here are the lengths of the two prefixes. The first version
        // found is kept.
        if (ligne.startsWith("-- Server version\t") && v_.versionServeur.isEmpty())
            v_.versionServeur = QString::fromLatin1(ligne.mid(18)).trimmed();
        if (ligne.startsWith("-- Current Database: ")) {
            if (ligne.mid(21) != "`" + base_.toLatin1() + "`") return refuser(QStringLiteral("autre base"), ligne);
            courante_ = true;
        }
        if (ligne.startsWith("-- Dump completed on")) termine_ = true;
        return true;
    }
    // Must be noted before the lexer runs, because analyser moves the state on to the end of the
    // line.
    const bool debutHorsTexte = etat_.quote == 0;
    const Lexeme lx = analyser(ligne, etat_);
    if (lx.barreHorsTexte) return refuser(QStringLiteral("commande du client"), ligne);
    // A line of data: every rule below would pass it.
    if (debutHorsTexte && !corpsRoutine_ && lx.qualifs.isEmpty() && ligneDeDonnees(lx.code)) {
        if (lx.code.trimmed().endsWith(';')) tableEnCours_.clear();
        return true;
    }
    const QString code = QString::fromLatin1(lx.code).trimmed();
    if (debutHorsTexte) {
        const QString premier = code.section(QLatin1Char(' '), 0, 0).toLower();
        if (commandesClient().contains(premier)) return refuser(QStringLiteral("commande du client"), ligne);
    }
    for (const QByteArray& q : lx.qualifs)
        // The year's routines read the server's views (the process list): read-only, allowed.
        if (q.toLower() != "information_schema" &&
            (estSchemaSysteme(QString::fromUtf8(q)) || interdites_.contains(QString::fromUtf8(q).toLower())))
            return refuser(QStringLiteral("qualificatif ") + QString::fromUtf8(q), ligne);
    // A DELIMITER line switches the flag only when it begins outside a string, so text within a
    // long string neither opens nor closes a routine's body.
    if (debutHorsTexte && code.compare(QLatin1String("DELIMITER ;;"), Qt::CaseInsensitive) == 0) corpsRoutine_ = true;
    if (debutHorsTexte && code.compare(QLatin1String("DELIMITER ;"), Qt::CaseInsensitive) == 0) corpsRoutine_ = false;
    if (motsInterdits().match(code).hasMatch()) return refuser(QStringLiteral("instruction interdite"), ligne);
    if (!corpsRoutine_ && motsDynamiques().match(code).hasMatch()) return refuser(QStringLiteral("instruction interdite"), ligne);
    // The trimmed text is tested too because USE is anchored to the start of the line: behind
    // leading spaces, only the trimmed form shows it.
    if (LigneDeBase(lx.code) || LigneDeBase(code.toLatin1())) {
        if (!ligneBase.match(code).hasMatch() || lx.idents.size() != 1 || lx.idents[0] != base_.toLatin1())
            return refuser(QStringLiteral("ligne de base"), ligne);
    }
    if (debutHorsTexte && !corpsRoutine_ && debutTable.match(code).hasMatch() && lx.idents.size() == 1) {
        tableEnCours_ = QString::fromUtf8(lx.idents[0]);
        tableCommencee_ = tableEnCours_;
    }
    // MEMORY only for a table the suite itself declares so, on the line that closes that table's
    // own CREATE TABLE: the archive cannot make another table, nor one of another name, MEMORY.
    const bool finTable = !tableEnCours_.isEmpty() && code.startsWith(QLatin1Char(')')) && code.endsWith(QLatin1Char(';'));
    // An InnoDB or Aria clause passes wherever it stands. MEMORY must be the first engine named on
    // the closing line, so a second clause on that line is refused even for a listed table.
    int moteurs = 0;
    for (auto it = moteur.globalMatch(code); it.hasNext();) {
        const QString m = it.next().captured(1).toLower();
        ++moteurs;
        const bool memoireAdmise = m == QLatin1String("memory") && finTable && moteurs == 1 &&
                                   tablesMemoire_.contains(tableEnCours_.toLower());
        if (m != QLatin1String("innodb") && m != QLatin1String("aria") && !memoireAdmise) {
            // Lets the caller tell a refused engine from the other refusals without reading the
            // reason's text.
            v_.moteurRefuse = true;
            return refuser(QStringLiteral("moteur ") + m, ligne);
        }
    }
    // Done after the engine test, which still needs the table's name on the line that ends its
    // declaration.
    if (code.endsWith(QLatin1Char(';'))) tableEnCours_.clear();
    return true;
}

// Gives a valid verdict only when no line was refused, the completion marker was reached and the
// base's heading was seen. A file cut short is therefore refused even though each of its lines
// passed; the reason quotes the last line read.
Verdict VerificationDump::Fin() {
    if (refuse_) return v_;
    if (!termine_) {
        refuser(QStringLiteral("sauvegarde incomplète"), derniere_);
        return v_;
    }
    if (!courante_) {
        refuser(QStringLiteral("base courante absente"), derniere_);
        return v_;
    }
    v_.valide = true;
    return v_;
}

Verdict VerifierDump(const QString& cheminDump, const QString& base, const QStringList& basesConnues,
                     const QSet<QString>& tablesMemoire) {
    QFile f(cheminDump);
    // An unreadable file comes back as a verdict with its reason, whereas VersionServeurDump
    // throws.
    if (!f.open(QIODevice::ReadOnly)) {
        Verdict v;
        v.raison = QStringLiteral("fichier illisible");
        return v;
    }
    VerificationDump verification(base, basesConnues, tablesMemoire);
    // The body is empty because Ligne does the work in the condition; a refusal ends the reading
    // at once.
    while (!f.atEnd() && verification.Ligne(f.readLine())) {
    }
    return verification.Fin();
}

QString VersionServeurDump(const QString& cheminDump) {
    QFile f(cheminDump);
    if (!f.open(QIODevice::ReadOnly)) throw MireloError(f.errorString());
    const QByteArray debut = f.read(2501);
    // An empty file without a read error is not a failure: it leads to an empty version.
    if (debut.isEmpty() && f.error() != QFileDevice::NoError) throw MireloError(f.errorString());
    return VersionServeurDebut(debut);
}

QString VersionServeurDebut(const QByteArray& debutDump) {
    // Applies the same limit as VersionServeurDump, so a caller holding more of the dump gets the
    // same answer.
    const QByteArray debut = debutDump.left(2501);
    const QByteArray marque = "-- Server version\t";
    const qsizetype i = debut.indexOf(marque);
    if (i < 0) return {};
    qsizetype fin = debut.indexOf('\n', i);
    // Without a line end after the marker, the version runs to the end of the bytes at hand.
    if (fin < 0) fin = debut.size();
    return QString::fromLatin1(debut.mid(i + marque.size(), fin - i - marque.size())).trimmed();
}

// Keeps the first two numbers: "5.7-log" gives "5.7". A text that does not begin so gives an empty
// string, which the functions below treat as an unknown version.
QString FamilleVersion(const QString& version) {
    static const QRegularExpression famille(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const auto m = famille.match(version);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : QString();
}

bool RoutinesEnLatin1(const QString& version) {
    const QString f = FamilleVersion(version);
    // Comparing the family rather than the full version makes every 5.0 release equal to "5.0". An
    // unknown version gives false.
    return !f.isEmpty() && ComparerVersions(f, QStringLiteral("5.0")) == 0;
}

std::vector<Adaptation> AdaptationsDump(const QString& version, const QString& serveur) {
    std::vector<Adaptation> r;
    const QString f = FamilleVersion(version);
    const bool local = serveur == QLatin1String("localhost");
    if (!local) {
        // The dump's header has switched the session to NO_AUTO_VALUE_ON_ZERO for its rows (a row
        // numbered 0 stays 0): the engine rule is added to that mode, never put in its place.
        const QByteArray drop = "/*!40000 DROP DATABASE IF EXISTS";
        // The replacement ends with the text it replaces, so the DROP statement stays in place
        // after the two SET lines. The saved mode is changed as well as the session's, so
        // restoring it keeps the rule.
        r.push_back({drop,
                     "/*!50003 SET @OLD_SQL_MODE=CONCAT(@OLD_SQL_MODE, \",NO_ENGINE_SUBSTITUTION\") */;\n"
                     "/*!50003 SET SESSION SQL_MODE=CONCAT(@@SQL_MODE, \",NO_ENGINE_SUBSTITUTION\") */;\n\n" + drop,
                     QStringLiteral("Mirelo : Erreur lors du changement de la variable SQL_MODE : ")});
    }
    if (!f.isEmpty() && local && ComparerVersions(f, QStringLiteral("5.0")) > 0)
        r.push_back({" USING BTREE,", ",", QStringLiteral("Mirelo : Erreur lors du changement de la variable USING BTREE : ")});
    if (!f.isEmpty() && ComparerVersions(f, QStringLiteral("5.7")) < 0)
        r.push_back({"`DATE_FIN` datetime default '0000-00-00 00:00:00',", "`DATE_FIN` datetime,",
                     QStringLiteral("Mirelo : Erreur lors de la suppression de la date à 0 : ")});
    return r;
}

// Copies source to cible through a window of at most 256 bytes, replacing every occurrence, so
// memory use does not grow with the dump. Both devices must already be open.
void RemplacerDansFichier(QIODevice& source, QIODevice& cible, const QByteArray& cherche, const QByteArray& remplace) {
    constexpr qsizetype kBloc = 256;
    // An empty text would be found at once without ever advancing. A text shorter than the block
    // guarantees that the bytes kept from one turn to the next leave room to read more.
    if (cherche.isEmpty() || cherche.size() >= kBloc) throw MireloError(QStringLiteral("texte cherché invalide"));
    auto ecrire = [&](const QByteArray& d) {
        if (!d.isEmpty() && cible.write(d) != d.size()) throw MireloError(cible.errorString());
    };
    QByteArray bloc;
    for (;;) {
        const QByteArray lu = source.read(kBloc - bloc.size());
        // Reading nothing before the end of the source is an error, not the end of the copy.
        if (lu.isEmpty() && !source.atEnd()) throw MireloError(source.errorString());
        bloc += lu;
        if (bloc.isEmpty()) return;
        const qsizetype i = bloc.indexOf(cherche);
        if (i >= 0) {
            ecrire(bloc.left(i));
            ecrire(remplace);
            // The search resumes after the occurrence, and the replacement is already written, so
            // one that contains the sought text, as the SQL_MODE one does, is not found again.
            bloc = bloc.mid(i + cherche.size());
            continue;
        }
        if (source.atEnd()) {
            ecrire(bloc);
            return;
        }
        // The last bytes may begin an occurrence that the next block ends.
        const qsizetype garde = std::min(cherche.size() - 1, bloc.size());
        // For " USING BTREE,", 13 bytes long, a full block without a match writes 244 bytes and
        // keeps 12, and the next read asks for 244 more.
        ecrire(bloc.left(bloc.size() - garde));
        bloc = bloc.right(garde);
    }
}

}  // namespace qor::mirelo
