/*
 * Packs sets of dBase files into zips, takes them back out and decides whether a received set is
 * acceptable. A zip's name joins a kind, an establishment part, a short year and an optional
 * number, and the same parts are used to find and order the zips of a folder. For reception,
 * DezipTransfert fills a work folder, ControlerJeu can check the tables there, and MarquerRecu
 * with TCopieMarquee can flag the set and put it back. For sending, ZipTransfert, or TZipEnvoi
 * followed by InstallerZip, has the new zip read back before older ones are deleted.
 * CheminDansDossier guards the places where zips are written or replaced.
 */
#include "framework/transfers.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"
#include "platform/zip/zip_archive.h"

namespace qor {

namespace {

const QString kTagZip = QStringLiteral("TdmTransferts.ZipTransfert");
const QString kTagSuppression = QStringLiteral("TdmTransferts.supprimerTransfertsPrecedents");
const QString kProtege = QStringLiteral("Transfert protégé en écriture (fichier ou disquette). Retirez la protection.");

// Each base name gets the upper-case extension, so "RCMEMO" becomes "RCMEMO.DBF". The received
// files may carry another letter case, since the lookups by name compare without case.
QStringList fichiersDbf(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromLatin1(n) + QStringLiteral(".DBF");
    return out;
}

// An empty folder stays empty: adding the slash to it would turn "no folder" into the root of the
// file system.
QString avecBarre(const QString& dossier) {
    if (dossier.isEmpty() || dossier.endsWith(QLatin1Char('/'))) return dossier;
    return dossier + QLatin1Char('/');
}

// The file of the folder of that name, whatever its letter case (the exact name first); empty when
// there is none.
QString trouverFichier(const QString& dossier, const QString& nom) {
    const QDir d(dossier);
    if (QFileInfo(d.filePath(nom)).exists()) return d.filePath(nom);
    // Hidden and system files are listed too, so a dBase file with such an attribute is not taken
    // for a missing one.
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.compare(nom, Qt::CaseInsensitive) == 0) return d.filePath(f);
    return QString();
}

// A dBase file name or field the code names (never a user's text): letters, digits and "_", the file
// with its extension.
bool identifiantSimple(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z]{3})?$"));
    return re.match(text).hasMatch();
}

// The result goes into the text of a dBase query, hence the refusal of anything but a plain name.
// The extension is cut and put back in lower case: "RCMEMO.DBF" and "RCMEMO" both give
// "rcmemo.dbf".
QString nomTableDbf(const QString& fichier) {
    if (!identifiantSimple(fichier)) throw ETransfertInvalide(QStringLiteral("Nom de fichier refusé : ") + fichier);
    QString base = fichier;
    const int point = base.lastIndexOf(QLatin1Char('.'));
    if (point >= 0) base = base.left(point);
    return base.toLower() + QStringLiteral(".dbf");
}

QString nomZip(const QString& chemin) { return QFileInfo(chemin).fileName(); }

// What a set's entries may expand to. dBase files are padded with blanks and a long file of empty
// fields compresses past any usual ratio, so the ratio bound is set at what deflate can reach at most;
// the bounds on sizes still keep a hostile zip from filling the disk.
zip::ZipLimits limitesJeu() {
    zip::ZipLimits l;
    l.maxRatio = 1100;
    return l;
}

}  // namespace

// ---- catalogue ----

const std::vector<GenreTransfert>& CatalogueGenresTransfert() {
    // Built once, on the first call, and kept until the program ends, so references into it stay
    // valid. When one of these file lists is given to DezipTransfert, it is an exact list: adding
    // a name makes zips without that file incomplete, and removing one makes zips that still hold
    // it refused.
    static const std::vector<GenreTransfert> catalogue = {
        {QStringLiteral("ECRIT"),
         fichiersDbf({"NUMERO", "EXERCICE", "TRECRI", "TRLECRI", "TRGEFO", "TRLGEFO", "RCMEMO", "FRECEXT"}),
         QStringLiteral("OB")},
        {QStringLiteral("BUDGET"), fichiersDbf({"ETABLIS", "EXERCICE", "SERVICES", "SERVICES_REFERENCES"}), QString()},
        {QStringLiteral("MEMOIRE"), fichiersDbf({"RCMEMO", "NORCMEMO", "EXERCICE"}), QString()},
        {QStringLiteral("RECEXT"), fichiersDbf({"TRRECEXT", "FRECEXT", "FECHE"}), QString()},
        {QStringLiteral("APPRO"), fichiersDbf({"FTRAPPRO", "FAPPRO", "FLAPPRO", "FIBAPPRO", "FMARCHES"}), QString()},
        {QStringLiteral("DAOCG"), fichiersDbf({"FDEPAO", "QOR2742"}), QStringLiteral("AO")},
        {QStringLiteral("REJET"), fichiersDbf({"TRREFUS", "NUMERO", "EXERCICE"}), QStringLiteral("RJ")},
        {QStringLiteral("EXTOURNE"), fichiersDbf({"TRPREV", "TREXTOUR"}), QStringLiteral("EX")},
        {QStringLiteral("REGDEP"), fichiersDbf({"DEPTRE", "TRDEP", "TRLDEP"}), QStringLiteral("RG")},
        {QStringLiteral("REGREC"), fichiersDbf({"TRENC", "TRLENC", "REFTRE"}), QString()},
        {QStringLiteral("HABILREG"), fichiersDbf({"QOR2930", "ETSREGIE", "FCL5", "FBQE", "FVBQE", "FCL4REC", "FCL4DEP"}),
         QString()},
        {QStringLiteral("CREANCES"), fichiersDbf({"FCAREG", "FLCAREG", "CADATE"}), QString()},
        {QStringLiteral("DVPSOLDE"), fichiersDbf({"ETABLIS", "DVPSOLDE"}), QString()},
        {QStringLiteral("EPCP"), fichiersDbf({"EPCP", "PREVEPCP"}), QString()},
        {QStringLiteral("BILANSRT"), fichiersDbf({"ETABLIS", "BILANS"}), QString()},
    };
    return catalogue;
}

// The kind is found whatever its letter case, and the returned reference points into the static
// catalogue. An unknown kind throws, so the caller has no null result to test.
const GenreTransfert& GenreTransfertParNom(const QString& genre) {
    for (const GenreTransfert& g : CatalogueGenresTransfert())
        if (g.genre.compare(genre, Qt::CaseInsensitive) == 0) return g;
    throw ETransfertInvalide(QStringLiteral("Type de transfert inconnu : ") + genre);
}

// ---- names and folders ----

QString AnneeCourteTransfert(int exercice) { return QString::number(exercice).mid(2, 2); }

// Trailing blanks alone are removed, as a fixed-width column would pad them; leading ones are
// kept. The result is used in zip names, in folder names and in the comparison with the
// establishment fields of a received set, so a change here touches all three.
QString PartieEtablissementTransfert(const QString& etablissement) {
    QString s = etablissement;
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// Establishment "001" with number 4 gives "001_R4", which takes the place of the plain
// establishment part in a zip name.
QString PartieEtablissementRegie(const QString& etablissement, int regie) {
    return PartieEtablissementTransfert(etablissement) + QStringLiteral("_R") + QString::number(regie);
}

// The program description may impose its own extension; ".zip" is the default. EstZipDuGenre and
// NumeroZipDuGenre look for ".zip" whatever is set there.
QString ExtensionZipTransfert() {
    const QString e = currentProgram().transferZipExtension;
    return e.isEmpty() ? QStringLiteral(".zip") : e;
}

// Kind "BUDGET", part "001", year 2024 and number 3 give "BUDGET_001_24_3.zip". Number 0 means an
// unnumbered set and leaves the last part out: "BUDGET_001_24.zip". A non-empty extension replaces
// the program's own.
QString NomZipTransfert(const QString& genre, const QString& partie, int exercice, int numero,
                        const QString& extension) {
    QString nom = genre + QLatin1Char('_') + partie + QLatin1Char('_') + AnneeCourteTransfert(exercice);
    if (numero != 0) nom += QLatin1Char('_') + QString::number(numero);
    return nom + (extension.isEmpty() ? ExtensionZipTransfert() : extension);
}

// A loose test: whatever stands between the beginning and the extension is accepted, so
// "BUDGET_001_24_old.zip" matches here while NumeroZipDuGenre gives -1 for it. The "+ 4" keeps the
// beginning and ".zip" from sharing characters.
bool EstZipDuGenre(const QString& fichier, const QString& genre, const QString& partie, int exercice) {
    if (fichier.contains(QLatin1Char('/'))) return false;
    const QString debut = genre + QLatin1Char('_') + partie + QLatin1Char('_') + AnneeCourteTransfert(exercice);
    return fichier.size() >= debut.size() + 4 && fichier.startsWith(debut, Qt::CaseInsensitive) &&
           fichier.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

// The exact counterpart of NomZipTransfert: the set's number, 0 for an unnumbered zip, -1 for a
// name that is not one of this kind, part and year. With the beginning "BUDGET_001_24",
// "BUDGET_001_24_12.zip" leaves "_12" and gives 12. Deletions rely on this strict reading, so
// loosening it would widen what can be deleted.
int NumeroZipDuGenre(const QString& fichier, const QString& genre, const QString& partie, int exercice) {
    const QString debut = genre + QLatin1Char('_') + partie + QLatin1Char('_') + AnneeCourteTransfert(exercice);
    const QString ext = QStringLiteral(".zip");
    if (genre.isEmpty() || partie.isEmpty() || fichier.size() < debut.size() + ext.size()) return -1;
    if (QStringView(fichier).left(debut.size()).compare(debut, Qt::CaseInsensitive) != 0) return -1;
    if (!fichier.endsWith(ext, Qt::CaseInsensitive)) return -1;
    const QStringView milieu = QStringView(fichier).mid(debut.size(), fichier.size() - debut.size() - ext.size());
    if (milieu.isEmpty()) return 0;
    // At least one digit after the underscore and at most nine, so the largest value is 999999999
    // and the sum below cannot overflow an int.
    if (milieu.size() < 2 || milieu.size() > 10 || milieu.front() != QLatin1Char('_')) return -1;
    int numero = 0;
    // Digits are compared one by one with '0' to '9', because QChar's own digit test would also
    // accept the digits of other scripts.
    for (const QChar c : milieu.mid(1)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        numero = numero * 10 + (c.unicode() - '0');
    }
    return numero;
}

// A blank entry means no folder and gives an empty text; anything else is trimmed and ends with a
// slash, ready for a name to be appended.
QString NormaliserDossierTransfert(const QString& saisie) {
    const QString t = saisie.trimmed();
    if (t.isEmpty()) return QString();
    return avecBarre(t);
}

// Root "/srv", establishment "001" and kind "BUDGET" give "/srv/TRANSF/001/BUDGET/". A blank root
// gives an empty text, for otherwise the path would be relative to the current folder.
QString DossierStandardTransfert(const QString& racine, const QString& etablissement, const QString& genre) {
    if (racine.trimmed().isEmpty()) return QString();
    return avecBarre(racine.trimmed()) + QStringLiteral("TRANSF/") + PartieEtablissementTransfert(etablissement) +
           QLatin1Char('/') + genre + QLatin1Char('/');
}

// Same layout as the standard folder with one more level for the number: root "/srv",
// establishment "001", number 4 and kind "REGDEP" give "/srv/TRANSF/001/VAVUV4/REGDEP/".
QString DossierStandardRegie(const QString& racine, const QString& etablissement, int regie,
                             const QString& genre) {
    if (racine.trimmed().isEmpty()) return QString();
    return avecBarre(racine.trimmed()) + QStringLiteral("TRANSF/") + PartieEtablissementTransfert(etablissement) +
           QStringLiteral("/VAVUV") + QString::number(regie) + QLatin1Char('/') + genre + QLatin1Char('/');
}

// Gives the full path of a file directly inside the folder, or throws. The file need not exist
// yet, but the folder must. The folder itself may be reached through a link, as it is resolved
// first; the file may not be one. The answer holds for the moment of the call, so callers ask
// again just before they write, rename or delete.
QString CheminDansDossier(const QString& dossier, const QString& nom) {
    // canonicalFilePath() gives an empty text for a path that does not exist, which the next test
    // turns into the "introuvable" message.
    const QString racine = dossier.isEmpty() ? QString() : QFileInfo(dossier).canonicalFilePath();
    if (racine.isEmpty() || !QFileInfo(racine).isDir())
        throw ETransfertInvalide(
            QStringLiteral("Le dossier de transfert « %1 » est introuvable.").arg(QDir::toNativeSeparators(dossier)));
    if (!zip::IsBareFileName(nom) || nom == QLatin1String(".") || nom == QLatin1String(".."))
        throw ETransfertInvalide(QStringLiteral("Le nom « %1 » n'est pas celui d'un fichier du dossier de transfert « %2 ».")
                                     .arg(nom, QDir::toNativeSeparators(racine)));
    const QString chemin = racine + QLatin1Char('/') + nom;
    // isSymLink() is asked first because exists() follows links and is false for one whose target
    // is gone; such a link would otherwise pass for a free name.
    const QFileInfo info(chemin);
    if (info.isSymLink() || (info.exists() && info.canonicalPath() != racine))
        throw ETransfertInvalide(QStringLiteral("Le fichier %1 du dossier de transfert est un lien : il n'est ni écrit ni "
                                                "supprimé.")
                                     .arg(QDir::toNativeSeparators(chemin)));
    return chemin;
}

// ---- the flagged copy ----

TCopieMarquee::TCopieMarquee(const QString& cheminZip, const QString& dossierTravail, const QStringList& fichiers)
    : zip_(cheminZip) {
    // The zip's name is split so that its folder and its bare name go through CheminDansDossier
    // separately. The hidden copy lies in the same folder, which keeps the later rename within one
    // file system.
    const QFileInfo info(cheminZip);
    // Both in the zip's own folder, resolved: a link does not take the copy or the rename elsewhere.
    zip_ = CheminDansDossier(info.absolutePath(), info.fileName());
    // A hidden name that no search of a kind's zips matches.
    copie_ = CheminDansDossier(info.absolutePath(), QLatin1Char('.') + info.fileName() + QStringLiteral(".marque"));
    // The destructor does not run for an object whose constructor throws, so a half-written copy
    // has to be removed here.
    try {
        zip::ZipFiles(copie_, dossierTravail, fichiers);
    } catch (const zip::ZipError&) {
        QFile::remove(copie_);
        throw ETransfertInvalide(kProtege);
    }
    if (!QFileInfo::exists(copie_)) throw ETransfertInvalide(kProtege);
}

// Until Installer succeeds the copy is temporary and goes with the object, which leaves the
// received zip as it was.
TCopieMarquee::~TCopieMarquee() {
    if (!installee_ && !QFileInfo(copie_).isSymLink()) QFile::remove(copie_);
}

// May be called again after a success and then answers true without a second rename, as the copy
// no longer exists under its hidden name. After a failure the copy is still there, so another try
// is possible until the object goes.
bool TCopieMarquee::Installer() {
    if (installee_) return true;
    // The zip's place checked again: a link put there meanwhile is not replaced.
    if (QFileInfo(zip_).isSymLink()) return false;
    // rename() replaces the zip in one step: a reader sees the received zip or the flagged one.
    installee_ = std::rename(QFile::encodeName(copie_).constData(), QFile::encodeName(zip_).constData()) == 0;
    return installee_;
}

// ---- what a received set must be ----

bool ContientCaractereControle(const QString& texte) {
    for (const QChar c : texte)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

namespace {

// Writes a field's layout for the messages: "N(12,2)" for a number with decimals, "C(10)" when
// there are none.
QString dispositionChamp(char type, int longueur, int decimales) {
    QString t = QChar::fromLatin1(type) + QLatin1Char('(') + QString::number(longueur);
    if (decimales > 0) t += QLatin1Char(',') + QString::number(decimales);
    return t + QLatin1Char(')');
}

// A plain decimal text (sign, digits, a "." or "," and decimals): its number of decimals; -1 for
// anything else ("12A", an exponent, a lone sign).
int decimalesTexteNombre(std::string_view t) {
    // "-12.50" gives 2, "7." gives 0, and "." or an empty text gives -1, since at least one digit
    // is required on either side of the separator. Blanks are not skipped, so the caller passes a
    // text without them.
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool chiffre = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        chiffre = true;
        ++i;
    }
    int decimales = 0;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            chiffre = true;
            ++decimales;
            ++i;
        }
    }
    return chiffre && i == t.size() ? decimales : -1;
}

// Checks the values of one opened table, one cell at a time, and stops at the first bad one by
// throwing. It keeps a reference to the table, which must outlive it.
class ControleFichier {
public:
    ControleFichier(const QString& nom, const dbf::DbfTable& table) : nom_(nom), table_(table) {}

    // Rows are counted from 0 in the code and from 1 in the message, and rows marked deleted count
    // too, so the number is the row's place in the file.
    [[noreturn]] void refuser(int ligne, const QString& champ, const QString& valeur, const QString& raison) const {
        const QString cite = valeur.isEmpty() ? QStringLiteral("« »") : QStringLiteral("« %1 »").arg(valeur);
        // The value read from the file comes in with the last arg() call, whose texts are replaced
        // together; a "%1" inside a received value is therefore printed as it is and not taken for
        // a marker.
        throw ETransfertInvalide(QStringLiteral("Le fichier %1 du transfert, ligne %2, champ %3 : %4 %5")
                                     .arg(nom_)
                                     .arg(ligne + 1)
                                     .arg(champ, cite, raison));
    }

    // The type decides how the cell is read, then controlerUsage judges its meaning. Dates and
    // logical values are only read, which shows whether they are well formed; no usage is applied
    // to them. The type and decimals in `c` must already be those of the file where the
    // declaration left them open, which controlerChamps sees to.
    void controler(int r, int f, const ChampJeu& c, const AttenduJeu& attendu) const {
        switch (c.type) {
            case 'C':
            case 'M': {
                const QString texte = table_.AsString(r, f);
                if (ContientCaractereControle(texte)) {
                    // The control characters are replaced in the quoted copy, so that they do not
                    // reach the message.
                    QString vu = texte;
                    for (QChar& ch : vu)
                        if (ch.category() == QChar::Other_Control) ch = QLatin1Char('?');
                    refuser(r, c.nom, vu.trimmed(), QStringLiteral("contient un caractère de contrôle."));
                }
                controlerUsage(r, c, texte.trimmed(), attendu, positifSurLaLigne(r, c));
                return;
            }
            case 'N':
            case 'F': {
                const std::string_view brut = table_.NumberText(r, f);
                const QString texte = QString::fromLatin1(brut.data(), static_cast<qsizetype>(brut.size()));
                // A blank number is no error of form; whether it may be blank depends on the
                // field's usage.
                if (brut.empty()) {
                    controlerUsage(r, c, QString(), attendu, positifSurLaLigne(r, c));
                    return;
                }
                const int decimales = decimalesTexteNombre(brut);
                if (decimales < 0) refuser(r, c.nom, texte, QStringLiteral("n'est pas un nombre."));
                // The text of a number may hold more decimals than its field declares, so the
                // layout check alone does not settle this: "1.234" in a field of two decimals is
                // refused here.
                if (decimales > c.decimales)
                    refuser(r, c.nom, texte,
                            QStringLiteral("a plus de décimales que le champ n'en admet (%1).").arg(c.decimales));
                controlerUsage(r, c, texte, attendu, positifSurLaLigne(r, c));
                return;
            }
            case 'D':
                try {
                    (void)table_.AsDate(r, f);
                } catch (const dbf::DbfError&) {
                    const std::string_view brut = table_.Raw(r, f);
                    refuser(r, c.nom, QString::fromLatin1(brut.data(), static_cast<qsizetype>(brut.size())).trimmed(),
                            QStringLiteral("n'est pas une date."));
                }
                return;
            case 'L':
                try {
                    (void)table_.AsBoolean(r, f);
                } catch (const dbf::DbfError&) {
                    refuser(r, c.nom, QString::fromLatin1(table_.Raw(r, f).data(), 1),
                            QStringLiteral("n'est pas une valeur logique."));
                }
                return;
            default:
                return;
        }
    }

private:
    QString nom_;
    const dbf::DbfTable& table_;

    // Tells whether the amount must be above zero on this row. Without a condition field it must
    // on each row; with one, only where that field's trimmed value is among the listed ones. A
    // condition field that the table lacks counts as a condition not met.
    bool positifSurLaLigne(int r, const ChampJeu& c) const {
        if (c.usage != UsageChamp::MontantPositif) return false;
        if (c.siChamp.isEmpty()) return true;
        const int f = table_.FieldIndex(c.siChamp);
        return f >= 0 && c.siValeurs.contains(table_.AsString(r, f).trimmed());
    }

    // Judges a text already trimmed and well formed for its type. The establishment and the year
    // are compared only when the caller asks for `appartenance`; numbers and amounts are judged
    // either way.
    void controlerUsage(int r, const ChampJeu& c, const QString& texte, const AttenduJeu& attendu,
                        bool positif) const {
        switch (c.usage) {
            case UsageChamp::Valeur:
                return;
            case UsageChamp::Etablissement:
                if (attendu.appartenance && texte != PartieEtablissementTransfert(attendu.etablissement))
                    refuser(r, c.nom, texte, QStringLiteral("n'est pas l'établissement du transfert."));
                return;
            case UsageChamp::Exercice: {
                bool ok = false;
                // toInt() fails on a blank and on a text with decimals, so "2024.00" is refused as
                // well as another year.
                const int exercice = texte.toInt(&ok);
                if (attendu.appartenance && (!ok || exercice != attendu.exercice))
                    refuser(r, c.nom, texte, QStringLiteral("n'est pas l'exercice du transfert."));
                return;
            }
            case UsageChamp::Numero: {
                bool ok = false;
                const long long numero = texte.toLongLong(&ok);
                if (!ok || numero < 1) refuser(r, c.nom, texte, QStringLiteral("n'est pas un numéro de transfert."));
                return;
            }
            case UsageChamp::Montant:
            case UsageChamp::MontantPositif: {
                // A blank amount is accepted as an absent one, except on a row where it must be
                // positive.
                if (texte.isEmpty()) {
                    if (positif)
                        refuser(r, c.nom, texte, QStringLiteral("n'est pas un montant positif."));
                    return;
                }
                // The zeros that pad an amount to its field's decimals are no decimals of its value.
                QString chiffres = texte;
                // Zeros are dropped only after a separator, so those of "100" stay. With two
                // decimals allowed, "12.5000" becomes "12.5" and passes, "12.3450" becomes
                // "12.345" and is refused, and "100.00" stops at "100." and counts none.
                if (chiffres.contains(QLatin1Char('.')) || chiffres.contains(QLatin1Char(','))) {
                    while (chiffres.endsWith(QLatin1Char('0'))) chiffres.chop(1);
                }
                // A text that is no plain number gives -1 here, never more than the limit, and is
                // left to the parsing below for the fitting message.
                const int decimales = decimalesTexteNombre(chiffres.toStdString());
                if (decimales > attendu.decimalesMontants)
                    refuser(r, c.nom, texte,
                            QStringLiteral("a plus de décimales que l'exercice n'en admet (%1).")
                                .arg(attendu.decimalesMontants));
                // A parse that throws and one that gives no value end in the same refusal: both
                // leave `montant` empty.
                std::optional<Currency> montant;
                try {
                    montant = Currency::parseDecimal(texte);
                } catch (const std::exception&) {
                }
                if (!montant) refuser(r, c.nom, texte, QStringLiteral("n'est pas un montant."));
                // Zero is not positive: "0.00" is refused on such a row.
                if (positif && montant->raw() <= 0)
                    refuser(r, c.nom, texte, QStringLiteral("n'est pas un montant positif."));
                return;
            }
        }
    }
};

}  // namespace

namespace {

// Declared ahead because ControlerJeu calls it before its body appears.
void controlerChamps(const QString& dossier, const std::vector<FichierJeu>& fichiers, const AttenduJeu& attendu);

// The set's files as the coherence checks read them, each opened once.
class TablesJeu {
public:
    explicit TablesJeu(const QString& dossier) : dossier_(dossier) {}

    // Opens the table on first use and keeps it under its upper-case name, so "rcmemo.dbf" and
    // "RCMEMO.DBF" share one entry. The returned reference stays valid while other tables are
    // opened, because the map holds pointers; the checks below rely on that when they hold two
    // tables at once.
    const dbf::DbfTable& table(const QString& nom) {
        const QString cle = nom.toUpper();
        if (const auto t = tables_.find(cle); t != tables_.end()) return *t->second;
        const QString chemin = trouverFichier(dossier_, nom);
        if (chemin.isEmpty()) throw ETransfertInvalide(QStringLiteral("Transfert incomplet."));
        try {
            return *tables_.emplace(cle, dbf::DbfTable::Open(chemin)).first->second;
        } catch (const dbf::DbfError& e) {
            throw ETransfertInvalide(
                QStringLiteral("Le fichier %1 du transfert est illisible : %2").arg(nom, QString::fromUtf8(e.what())));
        }
    }

    // Gives the field's index or throws, so the checks never work with a negative index.
    int champ(const QString& fichier, const QString& nom) {
        const int f = table(fichier).FieldIndex(nom);
        if (f < 0)
            throw ETransfertInvalide(QStringLiteral("Le fichier %1 du transfert n'a pas le champ %2.").arg(fichier, nom));
        return f;
    }

private:
    QString dossier_;
    std::map<QString, std::unique_ptr<dbf::DbfTable>> tables_;
};

// A number as a key compares by its value ("7", "7.0000" and " 7" are one document); a text by its
// trimmed text.
QString valeurCle(const dbf::DbfTable& t, int r, int f) {
    const char type = t.Field(f).type;
    if (type == 'N' || type == 'F') {
        const std::string_view brut = t.NumberText(r, f);
        if (brut.empty()) return QString();
        if (const auto v = Currency::parseDecimal(brut.data(), brut.size())) {
            // 7 is written "7.0000", cut to "7." and then to "7". The point stops the loop, which
            // is why 10 stays "10" and does not shrink to "1".
            QString texte = v->toString(4);
            while (texte.endsWith(QLatin1Char('0'))) texte.chop(1);
            if (texte.endsWith(QLatin1Char('.'))) texte.chop(1);
            return texte;
        }
        // What does not parse keeps its own text, so two different unreadable values do not become
        // one key.
        return QString::fromLatin1(brut.data(), static_cast<qsizetype>(brut.size()));
    }
    return t.AsString(r, f).trimmed();
}

struct CleLue {
    QString cle;    // the values joined, for the lookups
    QString texte;  // "DEPNUM 7", for the messages
};

// Reads the key of one row, in the order of the given fields. Two files can be matched although
// their fields have different names, since only the values enter `cle`; their order in both lists
// must correspond. An empty list gives the empty key for each row, which controlerTotal uses to
// compare against a whole file.
CleLue lireCle(TablesJeu& tables, const QString& fichier, const QStringList& champs, int r) {
    const dbf::DbfTable& t = tables.table(fichier);
    CleLue out;
    for (const QString& c : champs) {
        const QString v = valeurCle(t, r, tables.champ(fichier, c));
        // The separator keeps the limits between values: without it "AB" and "C" would make the
        // same key as "A" and "BC".
        out.cle += v + QChar(0x1F);
        if (!out.texte.isEmpty()) out.texte += QStringLiteral(", ");
        out.texte += c + QLatin1Char(' ') + (v.isEmpty() ? QStringLiteral("(vide)") : v);
    }
    return out;
}

// An amount of a row, exactly; blank is zero (the field checks have already refused what is no number).
Currency montantLu(const dbf::DbfTable& t, int r, int f, const QString& fichier, const QString& champ) {
    const std::string_view brut = t.NumberText(r, f);
    if (brut.empty()) return Currency();
    const auto v = Currency::parseDecimal(brut.data(), brut.size());
    if (!v)
        throw ETransfertInvalide(QStringLiteral("Le fichier %1 du transfert, ligne %2, champ %3 : « %4 » n'est pas un "
                                                "montant.")
                                     .arg(fichier)
                                     .arg(r + 1)
                                     .arg(champ, QString::fromLatin1(brut.data(), static_cast<qsizetype>(brut.size()))));
    return *v;
}

void verifierCles(const QStringList& cle, const QStringList& cleLignes) {
    // A declaration of the code, never of the set: two keys of different lengths are a fault here.
    if (cle.size() != cleLignes.size()) throw std::logic_error("keys of different lengths in a set's declaration");
}

// Checks documents against their lines in both directions, each with its own switch:
// `documentRequis` refuses a line whose key no document has, and `lignesRequises` refuses a
// document without a line. Rows marked deleted are ignored on both sides, so a line whose document
// is deleted counts as having none.
void controlerLien(TablesJeu& tables, const LienJeu& lien) {
    verifierCles(lien.cle, lien.cleLignes);
    const dbf::DbfTable& documents = tables.table(lien.fichier);
    const dbf::DbfTable& lignes = tables.table(lien.fichierLignes);
    std::map<QString, QString> docs;  // key -> its text
    for (int r = 0; r < documents.RecordCount(); ++r) {
        if (documents.IsDeleted(r)) continue;
        const CleLue k = lireCle(tables, lien.fichier, lien.cle, r);
        // emplace() keeps the first of two documents with the same key and raises nothing;
        // duplicates are the business of controlerUnicite.
        docs.emplace(k.cle, k.texte);
    }
    QSet<QString> avecLignes;
    for (int r = 0; r < lignes.RecordCount(); ++r) {
        if (lignes.IsDeleted(r)) continue;
        const CleLue k = lireCle(tables, lien.fichierLignes, lien.cleLignes, r);
        if (lien.documentRequis && docs.find(k.cle) == docs.end())
            throw ETransfertInvalide(QStringLiteral("Le transfert est refusé : la ligne %1 du fichier %2 (%3) n'a pas "
                                                    "de document dans le fichier %4.")
                                         .arg(r + 1)
                                         .arg(lien.fichierLignes, k.texte, lien.fichier));
        avecLignes.insert(k.cle);
    }
    if (!lien.lignesRequises) return;
    // The documents are read again in file order, so the one named in the message is the first at
    // fault in the file rather than the first in key order.
    for (int r = 0; r < documents.RecordCount(); ++r) {
        if (documents.IsDeleted(r)) continue;
        const CleLue k = lireCle(tables, lien.fichier, lien.cle, r);
        if (!avecLignes.contains(k.cle))
            throw ETransfertInvalide(QStringLiteral("Le transfert est refusé : le document %1 du fichier %2 n'a aucune "
                                                    "ligne dans le fichier %3.")
                                         .arg(k.texte, lien.fichier, lien.fichierLignes));
    }
}

// Refuses the second row that has a key already seen. With a condition field, only the rows whose
// value is listed take part, so the same key may come back on the others.
void controlerUnicite(TablesJeu& tables, const UniciteJeu& unicite) {
    // A declaration of the code: a key of no field would make every row the same.
    if (unicite.cle.isEmpty()) throw std::logic_error("a unique key of no field in a set's declaration");
    const dbf::DbfTable& t = tables.table(unicite.fichier);
    // -1 stands for no condition. A condition field that is declared but missing from the table
    // throws in champ().
    const int fSi = unicite.siChamp.isEmpty() ? -1 : tables.champ(unicite.fichier, unicite.siChamp);
    std::map<QString, int> vus;  // key -> its first row
    for (int r = 0; r < t.RecordCount(); ++r) {
        if (t.IsDeleted(r)) continue;
        if (fSi >= 0 && !unicite.siValeurs.contains(t.AsString(r, fSi).trimmed())) continue;
        const CleLue k = lireCle(tables, unicite.fichier, unicite.cle, r);
        // Without regard to case, the keys compared are in upper case while the message quotes the
        // text as it was read. On a duplicate, emplace() gives back the earlier entry, which
        // supplies the first row's number.
        const auto [premiere, nouvelle] = vus.emplace(unicite.sansCasse ? k.cle.toUpper() : k.cle, r);
        if (!nouvelle)
            throw ETransfertInvalide(QStringLiteral("Le transfert est refusé : le fichier %1 donne deux fois %2, lignes %3 "
                                                    "et %4.")
                                         .arg(unicite.fichier, k.texte)
                                         .arg(premiere->second + 1)
                                         .arg(r + 1));
    }
}

// Adds up the lines by key, then compares each document's amount with its sum. A document of
// 150.00 with lines of 100.00 and 50.00 passes; with the first line alone it is refused. With an
// empty key, each document row is compared with the sum of the whole line file. Lines whose key
// matches no document play no part here; a link with `documentRequis` is what refuses them.
void controlerTotal(TablesJeu& tables, const TotalJeu& total, int decimales) {
    verifierCles(total.cle, total.cleLignes);
    const dbf::DbfTable& documents = tables.table(total.fichier);
    const dbf::DbfTable& lignes = tables.table(total.fichierLignes);
    const int fTotal = tables.champ(total.fichier, total.champ);
    const int fLigne = tables.champ(total.fichierLignes, total.champLignes);
    std::map<QString, Currency> sommes;
    for (int r = 0; r < lignes.RecordCount(); ++r) {
        if (lignes.IsDeleted(r)) continue;
        sommes[lireCle(tables, total.fichierLignes, total.cleLignes, r).cle] +=
            montantLu(lignes, r, fLigne, total.fichierLignes, total.champLignes);
    }
    for (int r = 0; r < documents.RecordCount(); ++r) {
        if (documents.IsDeleted(r)) continue;
        const CleLue k = lireCle(tables, total.fichier, total.cle, r);
        const Currency porte = montantLu(documents, r, fTotal, total.fichier, total.champ);
        const auto s = sommes.find(k.cle);
        // A document without lines is compared with zero, so it passes if its own amount is zero
        // or blank.
        const Currency somme = s == sommes.end() ? Currency() : s->second;
        ComparerTotalRecu(porte, somme, decimales, [&](const QString& p, const QString& m) {
            // Without a key there is no document to name, so the message speaks of the file's
            // total.
            if (total.cle.isEmpty())
                return QStringLiteral("Le transfert est refusé : le total %1 du fichier %2 est de %3 alors que les %4 du "
                                      "fichier %5 totalisent %6.")
                    .arg(total.champ, total.fichier, p, total.champLignes, total.fichierLignes, m);
            return QStringLiteral("Le transfert est refusé : le document %1 du fichier %2 porte %3 = %4 alors que ses "
                                  "lignes du fichier %5 totalisent %6 (%7).")
                .arg(k.texte, total.fichier, total.champ, p, total.fichierLignes, m, total.champLignes);
        });
    }
}

}  // namespace

// The same rule for keys that the caller has already built, one per row in row order. Empty keys
// are skipped but keep their place in the count: "A", "", "A" calls `refus` with "A", 1 and 3.
void ControlerClesUniques(const QStringList& cles,
                          const std::function<QString(const QString& cle, int premiere, int seconde)>& refus) {
    std::map<QString, int> vus;
    for (int r = 0; r < cles.size(); ++r) {
        if (cles[r].isEmpty()) continue;
        const auto [premiere, nouvelle] = vus.emplace(cles[r], r);
        if (!nouvelle) throw ETransfertInvalide(refus(cles[r], premiere->second + 1, r + 1));
    }
}

// The comparison is exact; `decimales` only shapes the figures of the message. With two decimals,
// 10 against 10.001 is shown as 10.00 against 10.001 carried to four decimals, so the two figures
// do not look equal.
void ComparerTotalRecu(Currency porte, Currency somme, int decimales,
                       const std::function<QString(const QString& porte, const QString& somme)>& refus) {
    if (porte == somme) return;
    // clamp() keeps the number of decimals between 2 and 4, whatever the year's setting says.
    const int d = std::clamp(decimales, 2, 4);
    const auto figure = [d](Currency v) {
        // The figures as the year writes them, unless a difference hides below its decimals.
        return formatAmount(v, v.rounded(d) == v ? d : 4);
    };
    throw ETransfertInvalide(refus(figure(porte), figure(somme)));
}

// Checks a set already unpacked in the folder and returns only if all of it is accepted; the first
// fault throws. The field checks come first because the keys and sums read afterwards assume
// declared fields with readable values. An empty `coherence` leaves just those field checks.
void ControlerJeu(const QString& dossier, const std::vector<FichierJeu>& fichiers, const AttenduJeu& attendu,
                  const CoherenceJeu& coherence) {
    controlerChamps(dossier, fichiers, attendu);
    TablesJeu tables(dossier);
    for (const UniciteJeu& u : coherence.uniques) controlerUnicite(tables, u);
    for (const LienJeu& l : coherence.liens) controlerLien(tables, l);
    for (const TotalJeu& t : coherence.totaux) controlerTotal(tables, t, attendu.decimalesMontants);
}

namespace {

// For each declared file, finds and opens the table, compares its layout with the declaration,
// then checks the cells of the rows not marked deleted. Layout comes first, so a table of the
// wrong shape is refused even when it has no row.
void controlerChamps(const QString& dossier, const std::vector<FichierJeu>& fichiers, const AttenduJeu& attendu) {
    for (const FichierJeu& fichier : fichiers) {
        const QString chemin = trouverFichier(dossier, fichier.nom);
        if (chemin.isEmpty()) throw ETransfertInvalide(QStringLiteral("Transfert incomplet."));
        std::unique_ptr<dbf::DbfTable> table;
        try {
            table = dbf::DbfTable::Open(chemin);
        } catch (const dbf::DbfError& e) {
            throw ETransfertInvalide(QStringLiteral("Le fichier %1 du transfert est illisible : %2")
                                         .arg(fichier.nom, QString::fromUtf8(e.what())));
        }
        // The two vectors run in parallel: `champs[i]` describes the column at `index[i]`. Each
        // addition to one needs the same addition to the other.
        std::vector<int> index;
        std::vector<ChampJeu> champs;
        for (const ChampJeu& c : fichier.champs) {
            const int f = table->FieldIndex(c.nom);
            if (f < 0)
                throw ETransfertInvalide(
                    QStringLiteral("Le fichier %1 du transfert n'a pas le champ %2.").arg(fichier.nom, c.nom));
            const dbf::DbfField& def = table->Field(f);
            const bool decimalesVues = c.type == 'N' || c.type == 'F';
            // A width of 0: the sender sizes the field after its own column; its type is still checked.
            const bool largeurVue = c.longueur > 0;
            // A type "?": the sender types the field after its own column; it is read as its type says.
            const bool typeVu = c.type != '?';
            // Decimals are compared only for a declared number type with a declared width. A
            // declared N(12,2) refuses N(12,3), while a width of 0 accepts both.
            if ((typeVu && def.type != c.type) || (largeurVue && def.length != c.longueur) ||
                (largeurVue && decimalesVues && def.decimals != c.decimales))
                throw ETransfertInvalide(
                    QStringLiteral("Le champ %1 du fichier %2 du transfert n'a pas la disposition attendue : %3 au "
                                   "lieu de %4.")
                        .arg(c.nom, fichier.nom, dispositionChamp(def.type, def.length, def.decimals),
                             dispositionChamp(c.type, c.longueur, c.decimales)));
            index.push_back(f);
            champs.push_back(c);
            // What the declaration left open is filled in from the file, because the cell checks
            // choose their reading by type and take their limit of decimals from here.
            if (!typeVu) champs.back().type = def.type;
            if (!largeurVue) {
                champs.back().longueur = def.length;
                champs.back().decimales = def.decimals;
            }
        }
        // Adds the columns that were not declared, with no meaning attached: their values must be
        // well formed for their type, nothing more. Types outside the five listed are passed over,
        // and the limit of decimals is the column's own.
        if (fichier.tousLesChamps) {
            for (int f = 0; f < table->FieldCount(); ++f) {
                const dbf::DbfField& def = table->Field(f);
                if (std::find(index.begin(), index.end(), f) != index.end()) continue;
                if (def.type != 'C' && def.type != 'N' && def.type != 'F' && def.type != 'D' && def.type != 'L') continue;
                index.push_back(f);
                champs.push_back({def.name, def.type, def.length, def.decimals, UsageChamp::Valeur, {}, {}});
            }
        }
        const ControleFichier controle(fichier.nom, *table);
        for (int r = 0; r < table->RecordCount(); ++r) {
            if (table->IsDeleted(r)) continue;
            for (size_t i = 0; i < index.size(); ++i) {
                // Reading a cell can fail in the dBase layer itself; that error is turned into a
                // refusal that names the row and the field.
                try {
                    controle.controler(r, index[i], champs[i], attendu);
                } catch (const dbf::DbfError& e) {
                    controle.refuser(r, champs[i].nom, QString(), QString::fromUtf8(e.what()));
                }
            }
        }
    }
}

}  // namespace

// ---- the module ----

TdmTransferts::TdmTransferts(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

TdmTransferts::~TdmTransferts() = default;

void TdmTransferts::journal(char niveau, const QString& texte, const QString& detail) const {
    dm_.Log(niveau, texte, detail);
}

// True when each name is there as a file, whatever its letter case; a folder of that name does not
// count. An empty list gives true.
bool TdmTransferts::FichiersPresents(const QString& dossier, const QStringList& fichiers) {
    for (const QString& f : fichiers) {
        const QString chemin = trouverFichier(dossier, f);
        if (chemin.isEmpty() || !QFileInfo(chemin).isFile()) return false;
    }
    return true;
}

// Clears the named files from a work folder. It is called before and after the work, so a missing
// folder or file is no error, and a removal that fails is not reported.
void TdmTransferts::SupprimeFichiers(const QString& dossier, const QStringList& fichiers) {
    const QDir d(dossier);
    if (!d.exists()) return;
    const QStringList presents = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : fichiers) {
        // A name with a folder part is skipped, so the removal stays inside this folder.
        if (!zip::IsBareFileName(f)) continue;
        for (const QString& p : presents) {
            // The loop goes on after a match, because on a case-sensitive file system "rcmemo.dbf"
            // and "RCMEMO.DBF" can lie side by side and both have to go.
            if (p.compare(f, Qt::CaseInsensitive) != 0) continue;
            try {
                QFile::remove(CheminDansDossier(dossier, p));
            } catch (const ETransfertInvalide&) {
                // A link stays as it is: what it leads to is no file of the work folder.
            }
        }
    }
}

// Lists names, not paths, in alphabetical order: "_10" comes before "_2". Hidden files are not
// asked for, which keeps the temporary ".envoi" and ".marque" files out.
QStringList TdmTransferts::ZipsDuGenre(const QString& dossier, const QString& genre, const QString& partie,
                                       int exercice) {
    QStringList out;
    const QDir d(dossier);
    if (dossier.isEmpty() || !d.exists()) return out;
    for (const QString& f : d.entryList(QDir::Files | QDir::System, QDir::Name))
        if (EstZipDuGenre(f, genre, partie, exercice)) out << f;
    return out;
}

// Gives an empty text when there is no default folder to propose: the program names no such
// column, or the establishment's value does not begin with "O".
QString TdmTransferts::DossierParDefaut(const QString& racine, const QString& genre) const {
    const QString colonne = currentProgram().transferOtherAccountingColumn;
    // The column name is pasted into the SQL text, as a bound parameter cannot stand for a column.
    // It is therefore limited to these two names, while the establishment goes in as a parameter.
    if (colonne != QLatin1String("COMPTA_GENE") && colonne != QLatin1String("COMPTA_BUD")) return QString();
    const QString valeur = db::ScalarString(
        dm_.MyConnection(),
        QStringLiteral("SELECT %1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB").arg(colonne),
        {{QStringLiteral("ETAB"), contexte_.etablissementId}});
    if (!valeur.startsWith(QLatin1Char('O'))) return QString();
    return DossierStandardTransfert(racine, contexte_.etablissementId, genre);
}

// Leaves in the work folder exactly the files asked for, each one openable, or throws. The zip's
// list of entries is judged whole before anything is extracted, so a refused list leaves no file
// behind.
void TdmTransferts::DezipTransfert(const QString& dossierTravail, const QString& zip, const QStringList& fichiers) {
    const QString nom = nomZip(zip);
    // Files left by an earlier set must go first, or they could pass for files of this one.
    SupprimeFichiers(dossierTravail, fichiers);
    const QFileInfo info(zip);
    if (info.isSymLink())
        throw ETransfertInvalide(QStringLiteral("Le fichier de transfert %1 est un lien : il n'est pas lu.").arg(nom));
    std::unique_ptr<zip::ZipArchive> archive;
    try {
        archive = zip::ZipArchive::Open(zip, zip::ZipArchive::Mode::Read);
    } catch (const zip::ZipError& e) {
        throw ETransfertInvalide(QStringLiteral("Le fichier de transfert %1 est illisible : %2").arg(nom, e.text()));
    }
    // Only the kind's bare names, once each, as regular files: anything else refuses the whole set.
    QSet<QString> vus;
    for (const zip::ZipEntryInfo& e : archive->Entries()) {
        // Names are compared in upper case, so "rcmemo.dbf" beside "RCMEMO.DBF" is a duplicate: on
        // a file system without case the second would overwrite the first.
        const QString cle = e.name.toUpper();
        if (e.notRegularFile || !zip::IsBareFileName(e.name))
            throw ETransfertInvalide(
                QStringLiteral("Le fichier de transfert %1 contient « %2 », qui n'est pas un fichier du transfert.")
                    .arg(nom, e.name));
        bool attendu = false;
        for (const QString& f : fichiers) attendu = attendu || f.compare(e.name, Qt::CaseInsensitive) == 0;
        if (!attendu)
            throw ETransfertInvalide(
                QStringLiteral("Le fichier de transfert %1 contient « %2 », qui n'est pas un fichier du transfert.")
                    .arg(nom, e.name));
        if (vus.contains(cle))
            throw ETransfertInvalide(QStringLiteral("Le fichier de transfert %1 contient deux fois « %2 ».").arg(nom, e.name));
        vus.insert(cle);
    }
    // An entry too few has its own exception type, distinct from the one thrown for a foreign or
    // repeated entry.
    for (const QString& f : fichiers)
        if (!vus.contains(f.toUpper())) throw ETransfertIncomplet(QStringLiteral("Transfert incomplet."));
    // The archive is closed before ExtractFiles opens the same path by itself.
    archive.reset();
    try {
        zip::ExtractFiles(zip, dossierTravail, QByteArray(), fichiers, limitesJeu());
    } catch (const zip::ZipError& e) {
        // An extraction can fail after some files are written; they are removed so that no partial
        // set stays.
        SupprimeFichiers(dossierTravail, fichiers);
        throw ETransfertInvalide(QStringLiteral("Le fichier de transfert %1 est illisible : %2").arg(nom, e.text()));
    }
    // Opening each table at once shows a damaged one here, with its name and that of the zip,
    // rather than in the middle of later work.
    for (const QString& f : fichiers) {
        try {
            dbf::DbfTable::Open(trouverFichier(dossierTravail, f));
        } catch (const std::exception& e) {
            SupprimeFichiers(dossierTravail, fichiers);
            throw ETransfertInvalide(QStringLiteral("Le fichier %1 du transfert %2 est illisible : %3")
                                         .arg(f, nom, QString::fromUtf8(e.what())));
        }
    }
}

// Unpacks each earlier zip of the destination in turn and asks `test` whether it was received; the
// answer is false at the first that was not. The work folder serves for the unpacking and is
// cleared of the listed names each time, so this has to run before a new set is written there.
bool TdmTransferts::ControlerTransfertsPrecedents(const QString& dossierTravail, const QString& destination,
                                                  const QString& genre, const QString& partie,
                                                  const QStringList& fichiers, const TestReception& test,
                                                  const std::function<void(const QString&)>& invalide) {
    if (!test) return true;
    for (const QString& z : ZipsDuGenre(destination, genre, partie, contexte_.anneeExercice)) {
        const QString chemin = QDir(destination).filePath(z);
        bool recu = false;
        try {
            DezipTransfert(dossierTravail, chemin, fichiers);
            recu = test(dossierTravail, chemin);
        } catch (const ETransfertInvalide& e) {
            // A zip that cannot be used is reported to the caller and then counts as not received,
            // which stops the search.
            if (invalide) invalide(e.Message());
            recu = false;
        } catch (...) {
            // Any other error goes on to the caller, once the work files are removed.
            SupprimeFichiers(dossierTravail, fichiers);
            throw;
        }
        SupprimeFichiers(dossierTravail, fichiers);
        if (!recu) return false;
    }
    return true;
}

namespace {

// The program description can supply the whole message; otherwise its prefix goes before the
// standard text.
QString texteEchecZip() {
    const ProgramDescription& prog = currentProgram();
    return prog.transferZipFailureLog.isEmpty()
               ? prog.longLogPrefix +
                     QStringLiteral("Création du fichier de transfert impossible. Vérifier l'espace "
                                    "disponible et les droits d'écriture du dossier de transfert.")
               : prog.transferZipFailureLog;
}

// Zips the work files into `chemin` and reads every entry back; throws when either fails, leaving
// no file at `chemin`.
void zipperEtRelire(const QString& chemin, const QString& dossierTravail, const QStringList& fichiers) {
    try {
        zip::ZipFiles(chemin, dossierTravail, fichiers);
        auto archive = zip::ZipArchive::Open(chemin, zip::ZipArchive::Mode::Read);
        int entrees = 0;
        for (const zip::ZipEntryInfo& e : archive->Entries()) {
            // The data is thrown away: reading each entry to its end is what shows one that cannot
            // be expanded. The limits are those of DezipTransfert, so a set that exceeds them is
            // stopped on the sending side too.
            archive->ReadChunks(e.name, QByteArray(), limitesJeu(), [](const char*, qint64) {});
            ++entrees;
        }
        if (entrees != fichiers.size())
            throw zip::ZipError(QStringLiteral("L'archive %1 ne contient pas tous les fichiers du transfert.")
                                    .arg(QDir::toNativeSeparators(chemin)));
    } catch (...) {
        QFile::remove(chemin);
        throw;
    }
}

}  // namespace

// Nothing is written yet. The name is made of the kind and the part, such as ".BUDGET_001.envoi",
// so two sendings of the same kind and part to one folder would use the same hidden file.
TZipEnvoi::TZipEnvoi(const QString& destination, const QString& genre, const QString& partie)
    : destination_(destination) {
    // A hidden name that no search of a kind's zips matches.
    nomCache_ = QStringLiteral(".%1_%2.envoi").arg(genre, partie);
    cache_ = QDir(destination).filePath(nomCache_);
}

// A zip written but never installed is removed with the object. When Ecrire fails there is nothing
// to do here, as zipperEtRelire has already removed its file.
TZipEnvoi::~TZipEnvoi() {
    if (ecrit_ && !installe_) QFile::remove(cache_);
}

// First of two steps: the set is written and read back under the hidden name, while the zips
// already in the folder stay untouched. Unlike Installer, it reports a failure by throwing, with a
// message of its own for a full disk.
void TZipEnvoi::Ecrire(const QString& dossierTravail, const QStringList& fichiers) {
    // Cleared before the attempt, so that after a failed second call Installer does not go by the
    // success of the first.
    ecrit_ = false;
    cache_ = CheminDansDossier(destination_, nomCache_);
    try {
        zipperEtRelire(cache_, dossierTravail, fichiers);
    } catch (const zip::ZipError& e) {
        const QString dossier = QDir::toNativeSeparators(QDir::cleanPath(destination_));
        if (e.diskFull())
            throw EQorError(QStringLiteral("Espace disque insuffisant : le transfert n'a pas pu être écrit dans le "
                                           "dossier « %1 ».")
                                .arg(dossier));
        throw EQorError(QStringLiteral("Écriture du transfert dans le dossier %1 impossible : %2").arg(dossier, e.text()));
    }
    ecrit_ = true;
}

// Second step: gives the hidden zip its final name. It answers false when Ecrire has not
// succeeded, when the place is refused or when the rename fails, and true without further work
// once installed.
bool TZipEnvoi::Installer(const QString& nom) {
    if (!ecrit_) return false;
    if (installe_) return true;
    QString cible;
    try {
        cible = CheminDansDossier(destination_, nom);
    } catch (const ETransfertInvalide&) {
        return false;
    }
    // rename() replaces in one step whatever file had the set's name.
    installe_ = std::rename(QFile::encodeName(cache_).constData(), QFile::encodeName(cible).constData()) == 0;
    return installe_;
}

// Writes the set, removes the work files whether it worked or not, then deletes the older zips of
// the same kind, part and year. False can also mean that the new zip is in place but an older one
// could not be deleted. Errors while writing are logged, not thrown.
bool TdmTransferts::ZipTransfert(const QString& dossierTravail, const QString& destination,
                                 const QStringList& fichiers, int numero, const QString& partie,
                                 const QString& genre) {
    const QString echec = texteEchecZip();
    const QString nom = NomZipTransfert(genre, partie, contexte_.anneeExercice, numero);
    QString chemin = QDir(destination).filePath(nom);
    bool fait = false;
    try {
        chemin = CheminDansDossier(destination, nom);
        // The new set must read back whole before anything older goes.
        zipperEtRelire(chemin, dossierTravail, fichiers);
        fait = true;
    } catch (const std::exception& e) {
        journal('W', echec + QLatin1Char(' ') + QString::fromUtf8(e.what()), kTagZip);
        fait = false;
    }
    SupprimeFichiers(dossierTravail, fichiers);
    if (!fait) {
        journal('W', echec, kTagZip);
        return false;
    }
    // Older zips go only after the new one has been read back, so a failed sending does not cost
    // the previous set.
    if (!supprimerTransfertsPrecedents(destination, genre, partie, nom)) return false;
    if (!QFileInfo::exists(chemin)) {
        journal('W', echec, kTagZip);
        return false;
    }
    return true;
}

// Ends a sending begun with TZipEnvoi. Ecrire must have succeeded before this call, because the
// work files are deleted first and the set could not be zipped again from them.
bool TdmTransferts::InstallerZip(TZipEnvoi& envoi, const QString& dossierTravail, const QString& destination,
                                 const QStringList& fichiers, int numero, const QString& partie,
                                 const QString& genre) {
    const QString nom = NomZipTransfert(genre, partie, contexte_.anneeExercice, numero);
    SupprimeFichiers(dossierTravail, fichiers);
    // The file is looked for under its final name even after a successful rename, before the older
    // zips are deleted.
    if (!envoi.Installer(nom) || !QFileInfo(QDir(destination).filePath(nom)).isFile()) {
        journal('W', texteEchecZip(), kTagZip);
        return false;
    }
    return supprimerTransfertsPrecedents(destination, genre, partie, nom);
}

// Deletes the zips of this kind, part and current year except `garder`; with an empty `garder` all
// of them go. When `suivant` is given, a zip numbered above `garder` stops everything before the
// first deletion. Returns true when none is left to delete.
bool TdmTransferts::supprimerTransfertsPrecedents(const QString& destination, const QString& genre,
                                                  const QString& partie, const QString& garder, QString* suivant) {
    const int exercice = contexte_.anneeExercice;
    // -1 when there is no set to keep or its name carries no number of this kind; the search for a
    // later period is then skipped.
    const int limite = garder.isEmpty() ? -1 : NumeroZipDuGenre(garder, genre, partie, exercice);
    const QDir d(destination);
    if (destination.isEmpty() || !d.exists()) return true;
    // Only plain files of exactly a set's name: a folder, a link or any other file stays as it is.
    const auto anciens = [&] {
        std::vector<std::pair<QString, int>> out;
        for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name)) {
            if (f.fileName() == garder || f.isSymLink() || !f.isFile()) continue;
            const int numero = NumeroZipDuGenre(f.fileName(), genre, partie, exercice);
            if (numero >= 0) out.emplace_back(f.fileName(), numero);
        }
        return out;
    };
    // With "BUDGET_001_24_3.zip" to keep, the limit is 3: finding "BUDGET_001_24_5.zip" gives its
    // name in `suivant` and returns false. A caller that passes no `suivant` has such later zips
    // deleted with the others.
    if (suivant) {
        suivant->clear();
        for (const auto& [nom, numero] : anciens())
            if (limite >= 0 && numero > limite) {
                *suivant = nom;
                journal('W', QStringLiteral("Le transfert %1 d'une période suivante est dans le dossier : il est gardé.").arg(nom),
                        kTagSuppression);
                return false;
            }
    }
    for (const auto& [nom, numero] : anciens()) {
        try {
            QFile::remove(CheminDansDossier(destination, nom));
        } catch (const ETransfertInvalide& e) {
            journal('W', e.Message(), kTagSuppression);
        }
    }
    // The folder is listed again instead of trusting each removal's result: what counts is whether
    // an older zip is still there.
    if (anciens().empty()) return true;
    const ProgramDescription& prog = currentProgram();
    journal('W',
            prog.transferDeleteFailureLog.isEmpty() ? QStringLiteral("Suppression du transfert précédent impossible.")
                                                    : prog.transferDeleteFailureLog,
            kTagSuppression);
    return false;
}

// Names a zip of a later number than the given one, without deleting anything. The first in
// alphabetical order is returned, not the nearest number: after 8, "_10" is found before "_9". The
// year comes from the caller, not from the session.
QString TdmTransferts::TransfertSuivant(const QString& destination, const QString& genre, const QString& partie,
                                        int exercice, int numero) {
    const QDir d(destination);
    if (destination.isEmpty() || !d.exists()) return QString();
    for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name)) {
        if (f.isSymLink() || !f.isFile()) continue;
        // A name that is no set of this kind gives -1 and so does not exceed a number of 0 or
        // more. An unnumbered zip counts as 0.
        if (NumeroZipDuGenre(f.fileName(), genre, partie, exercice) > numero) return f.fileName();
    }
    return QString();
}

// Sets the logical field to true on all rows of the table, as the update has no condition. It
// changes the unpacked file in the folder; the zip changes only when it is packed again.
void TdmTransferts::MarquerRecu(const QString& dossier, const QString& fichier, const QString& champ) {
    // The field name becomes part of the query text, so it is held to a plain name; the value
    // itself goes in as a parameter.
    if (!identifiantSimple(champ)) throw ETransfertInvalide(QStringLiteral("Nom de champ refusé : ") + champ);
    dbf::TQueryDBF q;
    q.SetTablePath(dossier);
    q.SetSQL(QStringLiteral("update %1 set %2 = :MARQUE").arg(nomTableDbf(fichier), champ.toLower()));
    q.ParamByName(QStringLiteral("MARQUE")).SetAsBoolean(true);
    q.Actualiser();
}

// Three answers: no value when the table has no row and so cannot say, false when at least one row
// is unmarked, true when all are marked.
std::optional<bool> TdmTransferts::EstRecu(const QString& dossier, const QString& fichier, const QString& champ) {
    if (!identifiantSimple(champ)) throw ETransfertInvalide(QStringLiteral("Nom de champ refusé : ") + champ);
    dbf::TQueryDBF q;
    q.SetTablePath(dossier);
    q.SetSQL(QStringLiteral("select %2 from %1").arg(nomTableDbf(fichier), champ.toLower()));
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    // A blank flag counts as not received, and the first such row settles the answer.
    for (q.First(); !q.Eof(); q.Next())
        if (q.Fields(0).IsNull() || !q.Fields(0).AsBoolean()) return false;
    return true;
}

}  // namespace qor
