/*
 * Holds the installer's small helpers for texts, sizes, expressions in braces, relative paths,
 * program starts, folder removal and password masking. They keep no state between calls apart from
 * constant tables and patterns, so they can be called in any order. The functions that start
 * programs all go through executer, which takes a full path and an argument list and not a command
 * line. SupprimerDossier hands its work to supprimerArbre, and Remplacer uses MajSansAccent when
 * case is to be ignored.
 */
#include "quentar/base/tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::quentar {

// One character in gives one character out, so a position in the result is valid in the original
// too; Remplacer relies on this. A character that is neither listed nor between a and z stays as
// it is.
QString MajSansAccent(const QString& texte) {
    QString r = texte;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'à': case u'â': case u'ä': c = QLatin1Char('A'); break;
            case u'ç': c = QLatin1Char('C'); break;
            case u'è': case u'é': case u'ê': case u'ë': c = QLatin1Char('E'); break;
            case u'î': case u'ï': c = QLatin1Char('I'); break;
            case u'ô': case u'ö': c = QLatin1Char('O'); break;
            case u'ù': case u'û': case u'ü': c = QLatin1Char('U'); break;
            default:
                if (u >= u'a' && u <= u'z') c = QChar(char16_t(u - 32));
        }
    }
    return r;
}

// True for an empty text and for one made of spaces alone.
bool EstVide(const QString& texte) {
    for (QChar c : texte)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

// Only the digits 0 to 9 pass, so a sign, a space or a decimal point gives false. An empty text
// gives true.
bool EstNumerique(const QString& texte) {
    for (QChar c : texte)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString Remplacer(const QString& texte, const QString& cherche, const QString& remplacement, bool casse) {
    // An empty search text would be found at once without moving debut on, and the loop would not
    // end.
    if (cherche.isEmpty()) return texte;
    // The search runs on folded copies while the pieces are cut from the original. In "{rep}\Bin
    // {REP}", "{Rep}" is found at 0 and 10, and the "\Bin " between them keeps its form.
    const QString dans = casse ? texte : MajSansAccent(texte);
    const QString quoi = casse ? cherche : MajSansAccent(cherche);
    QString r;
    qsizetype debut = 0;
    for (;;) {
        const qsizetype p = dans.indexOf(quoi, debut);
        if (p < 0) break;
        r += texte.mid(debut, p - debut) + remplacement;
        // Goes past the match in the source text, so the replacement is never searched itself.
        debut = p + quoi.size();
    }
    return r + texte.mid(debut);
}

// Cuts texte at the first separator and returns the trimmed part before it. Without a separator
// the whole text is returned and texte becomes empty, so repeated calls walk through a list to its
// end.
QString Extraire(QString& texte, QChar separateur) {
    const qsizetype p = texte.indexOf(separateur);
    if (p < 0) {
        const QString tout = texte.trimmed();
        texte.clear();
        return tout;
    }
    const QString avant = texte.left(p).trimmed();
    texte = texte.mid(p + 1).trimmed();
    return avant;
}

QString Pluriel(qint64 n, const QString& texte) {
    QString t = texte;
    // 0 and 1 take the singular, as French does; each "@" becomes "s" from 2 on.
    t.replace(QLatin1Char('@'), n >= 2 ? QStringLiteral("s") : QString());
    return QString::number(n) + QLatin1Char(' ') + t;
}

QString ReelEnTexte(double x, int decimales) { return QString::number(x, 'f', decimales); }

QString TailleEnClair(qint64 octets) {
    // The unit changes at 900, not at 1024: 1048576000 bytes are 1024000 Ko, then 1000 Mo, which
    // is not below 900, so the result is 0.98 Go. From 900 To on, the text is empty.
    double v = double(octets) / 1024.0;
    if (v < 10) return ReelEnTexte(v, 1) + QStringLiteral(" Ko");
    if (v < 900) return ReelEnTexte(v, 0) + QStringLiteral(" Ko");
    v /= 1024.0;
    if (v < 900) return ReelEnTexte(v, 1) + QStringLiteral(" Mo");
    v /= 1024.0;
    if (v < 900) return ReelEnTexte(v, 2) + QStringLiteral(" Go");
    v /= 1024.0;
    if (v < 900) return ReelEnTexte(v, 3) + QStringLiteral(" To");
    return {};
}

QString AjouterSeparateur(const QString& chemin) {
    // A unit alone gets no "\", so "C:" stays "C:" while "C:\A" becomes "C:\A\".
    if (chemin.isEmpty() || chemin.endsWith(QLatin1Char('\\')) || chemin.endsWith(QLatin1Char(':')))
        return chemin;
    return chemin + QLatin1Char('\\');
}

QString DevelopperRegistre(const QString& texte, const LecteurRegistre& registre) {
    static const QStringList racines = {QStringLiteral("HKCR"), QStringLiteral("HKCU"), QStringLiteral("HKLM"),
                                        QStringLiteral("HKU"), QStringLiteral("HKCC")};
    QString t = texte;
    // Each expansion removes one expression; a value holding expressions of its own is expanded in
    // turn, but never more often than could be meant (a value naming itself stops here).
    for (int tour = 0; tour < 64; ++tour) {
        const qsizetype debut = t.indexOf(QStringLiteral("{reg:"));
        const qsizetype fin = t.indexOf(QLatin1Char('}'));
        // fin is the first "}" of the whole text, so one that stands before "{reg:" ends the
        // expansion.
        if (debut < 0 || fin < debut) break;
        QString corps = t.mid(debut + 5, fin - debut - 5);
        // The last comma sets off the value name, so the key may hold commas itself.
        const qsizetype virgule = corps.lastIndexOf(QLatin1Char(','));
        if (virgule < 0) break;
        const QString nomValeur = corps.mid(virgule + 1).trimmed();
        QString chemin = corps.left(virgule).trimmed();
        const QString racine = Extraire(chemin, QLatin1Char('\\'));
        if (!racines.contains(racine.toUpper())) break;
        QString valeur;
        // A value that cannot be read ends the loop: this expression and those after it stay as
        // text, and the expansions already made are kept.
        if (!registre || !registre(racine.toUpper(), chemin, nomValeur, valeur)) break;
        const QChar suivant = fin + 1 < t.size() ? t[fin + 1] : QChar();
        // The value and the text after it may both bring the separator: "C:\Prog\" followed by
        // "\a.exe" loses one and gives C:\Prog\a.exe.
        if (!valeur.isEmpty() && (suivant == QLatin1Char('\\') || suivant == QLatin1Char('/')) &&
            valeur.endsWith(suivant))
            valeur.chop(1);
        t = t.left(debut) + valeur + t.mid(fin + 1);
    }
    return t;
}

QString DevelopperEnvironnement(const QString& texte) {
    QString t = texte;
    for (;;) {
        const qsizetype debut = t.indexOf(QStringLiteral("{%"));
        if (debut < 0) break;
        const qsizetype fin = t.indexOf(QStringLiteral("%}"), debut + 2);
        if (fin < 0) break;
        const QString nom = t.mid(debut + 2, fin - debut - 2);
        // A variable that is not set gives an empty text, so its expression disappears.
        t = t.left(debut) + qEnvironmentVariable(nom.toLocal8Bit().constData()) + t.mid(fin + 2);
    }
    return t;
}

// resultat is written only when the path is accepted. Empty parts are dropped, so "a//b" gives
// "a/b".
bool CheminRelatifSur(const QString& chemin, QString& resultat) {
    QString c = chemin.trimmed();
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The colon has to be tested on its own, because "C:x" does not begin with a separator.
    if (c.isEmpty() || c.startsWith(QLatin1Char('/')) || c.contains(QLatin1Char(':'))) return false;
    const QStringList parties = c.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole parts are compared: "a/../x" is refused, but a name such as "a..b" is not.
    for (const QString& p : parties)
        if (p == QStringLiteral("..") || p == QStringLiteral(".")) return false;
    if (parties.isEmpty()) return false;
    resultat = parties.join(QLatin1Char('/'));
    return true;
}

// Returns false when the program did not start, and leaves code untouched in that case. The
// waiting callers therefore preset their code to -1.
static bool executer(const QString& programme, const QStringList& arguments, const QStringList* environnement,
                     bool attendre, bool sansMessages, int* code, const QString& dossier = {}) {
    const QFileInfo info(programme.trimmed());
    // A bare name such as "sh" is not absolute and stops here, so the PATH is not searched.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) return false;
    // A detached program gets its arguments alone; environnement, dossier and code apply to runs
    // that are waited for.
    if (!attendre) return QProcess::startDetached(info.absoluteFilePath(), arguments);
    QProcess p;
    p.setProgram(info.absoluteFilePath());
    p.setArguments(arguments);
    if (environnement) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : *environnement) {
            const qsizetype egal = v.indexOf(QLatin1Char('='));
            // The name must not be empty and ends at the first "=": "A=b=c" sets A to "b=c", while
            // "=x" and "A" are passed over. A name already in the system environment gets the new
            // value.
            if (egal > 0) env.insert(v.left(egal), v.mid(egal + 1));
        }
        p.setProcessEnvironment(env);
    }
    if (!dossier.isEmpty()) p.setWorkingDirectory(dossier);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    p.start();
    if (!p.waitForStarted()) return false;
    // Waiting in slices of 50 ms lets the application handle its events in between. With
    // sansMessages the wait is a single one without a time limit.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(sansMessages ? -1 : 50))
        QCoreApplication::processEvents();
    // A program that crashed has no exit code to report and gives -1.
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

bool Executer(const QString& programme, const QStringList& arguments, bool attendre, bool sansMessages, int* code) {
    return executer(programme, arguments, nullptr, attendre, sansMessages, code);
}

int ExecuterEtAttendre(const QString& programme, const QStringList& arguments, bool sansMessages) {
    int code = -1;
    return executer(programme, arguments, nullptr, true, sansMessages, &code) ? code : -1;
}

int ExecuterEtAttendre(const QString& programme, const QStringList& arguments, const QStringList& environnement,
                       bool sansMessages) {
    int code = -1;
    return executer(programme, arguments, &environnement, true, sansMessages, &code) ? code : -1;
}

int ExecuterDansDossier(const QString& programme, const QStringList& arguments, const QString& dossier) {
    int code = -1;
    return executer(programme, arguments, nullptr, true, false, &code, dossier) ? code : -1;
}

void SupprimerDossiersVides(const QString& dossier, const QString& jusqua) {
    const QString fin = QDir::cleanPath(jusqua);
    QString d = QDir::cleanPath(dossier);
    // Climbs from dossier up to the folder just below jusqua, which itself stays: with /r/a/b and
    // /r, it removes /r/a/b and then /r/a. The "/" added to fin keeps /r2 from passing as a part
    // of /r.
    while (!d.isEmpty() && d != fin && d.startsWith(fin + QLatin1Char('/'))) {
        if (!QDir().rmdir(d)) return;  // not empty, or not ours to remove
        d = QFileInfo(d).path();
    }
}

static void supprimerArbre(const QString& chemin) {
    struct stat st {};
    const QByteArray c = QFile::encodeName(chemin);
    // lstat describes a link itself, where stat would describe its target. A link to a folder is
    // thus no directory here and goes to unlink.
    if (lstat(c.constData(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        const QDir d(chemin);
        // Hidden and System bring in dot files and links whose target is gone. An entry left out
        // here would stay, and rmdir fails on a folder that is not empty.
        const QStringList noms = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& n : noms) supprimerArbre(chemin + QLatin1Char('/') + n);
        ::rmdir(c.constData());
    } else {
        ::unlink(c.constData());  // a link is removed itself, its target is never reached
    }
}

bool SupprimerDossier(const QString& dossier) {
    if (!dossier.isEmpty()) supprimerArbre(dossier);
    return true;
}

QString CreerDossierTemporaire(const QString& parent, const QString& prefixe) {
    QDir().mkpath(parent);
    // mkdtemp writes the chosen name over the six X, so it needs a writable buffer, and the result
    // is read back from it. An empty result means failure; a folder that was made is left for the
    // caller to remove.
    QByteArray modele = QFile::encodeName(parent + QLatin1Char('/') + prefixe + QStringLiteral("XXXXXX"));
    if (::mkdtemp(modele.data()) == nullptr) return {};  // mkdtemp makes it 0700
    return QFile::decodeName(modele);
}

QString MasquerMotDePasse(const QString& ligne) {
    // Group 1 is the option with its spaces, which \1 puts back; group 2, a quoted text or a
    // single word, is what the stars replace. So -Pw "deux mots" /S becomes -Pw ******** /S.
    static const QRegularExpression option(QStringLiteral("((?:^|\\s)-p[wa]\\s+)(\"[^\"]*\"|\\S+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The word after CREERUTIL is kept in group 1 and the next one is masked. A line that ends
    // after the first word has no match and stays whole.
    static const QRegularExpression utilisateur(QStringLiteral("(\\bCREERUTIL\\s+\\S+\\s+)(\"[^\"]*\"|\\S+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString r = ligne;
    r.replace(option, QStringLiteral("\\1********"));
    r.replace(utilisateur, QStringLiteral("\\1********"));
    return r;
}

}  // namespace qor::quentar
