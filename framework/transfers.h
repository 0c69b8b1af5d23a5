#pragma once
// Transfer sets between the programs: the dBase files of one kind, written into the local work
// folder, zipped under a name that carries the kind, the establishment part, the exercise and the
// number, and left in a transfer folder for the other program. This module holds the sending side:
// names and folders, the previous-set check (each kind tells whether an unzipped set was received),
// the zip of a new set (in place before the older zips of its kind are deleted), the extraction of
// exactly the kind's bare file names, the received flag over a dBase file, and the flagged copy of a
// received zip that takes the zip's place only once the receiver committed.
//
// No widgets: the windows ask the user and show the messages; this module works on files and, for
// the default folder only, reads the current establishment.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {

class TdmMain;

// A set that cannot be taken as a set of its kind (no zip, several zips, an entry that is not one of
// the kind's files, a missing or unreadable file): the text tells the user why; the zip and the
// base are left as they were.
class ETransfertInvalide : public EQorError {
public:
    using EQorError::EQorError;
};

// A zip that lacks a file of its kind ("Transfert incomplet."): a receiver that words it its own way
// catches it before ETransfertInvalide.
class ETransfertIncomplet : public ETransfertInvalide {
public:
    using ETransfertInvalide::ETransfertInvalide;
};

// One kind of set: its word, its dBase files (upper case, ".DBF", the bare names the zip holds) and
// the origin the receiver registers it under in RECEPTIONS (empty for a kind received without one).
struct GenreTransfert {
    QString genre;
    QStringList fichiers;
    QString origine;
};

// The catalogue of the kinds the programs exchange.
const std::vector<GenreTransfert>& CatalogueGenresTransfert();
// The kind of that word (whatever its case); ETransfertInvalide for a word outside the catalogue.
const GenreTransfert& GenreTransfertParNom(const QString& genre);

// ---- names and folders ----
// "yy" of an exercise: the third and fourth characters of its decimal text (2018 gives "18").
QString AnneeCourteTransfert(int exercice);
// The establishment part of a zip name: the code right-trimmed; for a cash office's kinds the code,
// "_R" and the cash-office number.
QString PartieEtablissementTransfert(const QString& etablissement);
QString PartieEtablissementRegie(const QString& etablissement, int regie);
// The zip's file name: kind "_" part "_" yy, then "_" number unless it is 0, then `extension`
// (".ZIP", ".zip"; the running program's when empty).
QString NomZipTransfert(const QString& genre, const QString& partie, int exercice, int numero,
                        const QString& extension = QString());
// True when `fichier` (a bare name) is a zip of the kind, part and exercise: it begins with kind "_"
// part "_" yy and ends with ".zip", letter case ignored.
bool EstZipDuGenre(const QString& fichier, const QString& genre, const QString& partie, int exercice);
// The number of `fichier` (a bare name) when it is exactly a set's name: kind "_" part "_" yy, then
// "_" and the number's digits or nothing (0), then ".zip" in any letter case; the kind and the part
// are compared as they are written, letter case aside ("*" is a character like another); -1 for any
// other name.
int NumeroZipDuGenre(const QString& fichier, const QString& genre, const QString& partie, int exercice);
// The zip extension of the running program (".ZIP" in Pilvo, ".zip" in Ledrin; ".zip" by default).
QString ExtensionZipTransfert();
// The folder a user typed, trimmed and ending with "/"; empty when the text is empty or blank (a
// blank folder is refused, never taken for the root).
QString NormaliserDossierTransfert(const QString& saisie);
// The full path of the file `nom` in the folder `dossier`, for a write, a rename or a removal there:
// the folder resolved to its canonical form (a link on one of its folders is followed once, here), the
// name a bare file name (no folder part, neither "." nor ".."), and the file, when it exists, no link;
// so that nothing the kit writes, renames or removes lies outside the folder it was given.
// ETransfertInvalide naming the folder or the file otherwise (a folder that does not exist too).
QString CheminDansDossier(const QString& dossier, const QString& nom);
// The standard folder of a kind under the transfer root: root "/TRANSF/" establishment "/" kind "/";
// for the cash-office kinds root "/TRANSF/" establishment "/VAVUV" number "/" kind "/".
QString DossierStandardTransfert(const QString& racine, const QString& etablissement, const QString& genre);
QString DossierStandardRegie(const QString& racine, const QString& etablissement, int regie,
                             const QString& genre);

// The flagged copy of a received zip: the zip rewritten from the work files (their flag set), under a
// hidden temporary name in the zip's folder, so that the flag reaches the folder only when the
// receiver's transaction is committed. Installer() renames it over the zip; a copy never installed
// is removed when the object goes (a rolled-back reception leaves the zip as it was).
class TCopieMarquee {
public:
    // Writes the copy; ETransfertInvalide "Transfert protégé en écriture (fichier ou disquette).
    // Retirez la protection." when the folder takes no file.
    TCopieMarquee(const QString& cheminZip, const QString& dossierTravail, const QStringList& fichiers);
    ~TCopieMarquee();
    TCopieMarquee(const TCopieMarquee&) = delete;
    TCopieMarquee& operator=(const TCopieMarquee&) = delete;

    // Puts the copy in place of the zip (one rename in the same folder); false when it could not, the
    // zip then staying as received.
    bool Installer();
    bool Installee() const { return installee_; }
    const QString& CheminZip() const { return zip_; }
    const QString& CheminCopie() const { return copie_; }

private:
    QString zip_;
    QString copie_;
    bool installee_ = false;
};

// The zip of a set being sent, written before the sending's transaction commits: the work files
// zipped whole under a hidden name in the destination and read back, so that a set is marked sent
// only when its zip is on the disk. Installer() gives it the set's name once the sending committed;
// a zip never installed is removed when the object goes.
class TZipEnvoi {
public:
    TZipEnvoi(const QString& destination, const QString& genre, const QString& partie);
    ~TZipEnvoi();
    TZipEnvoi(const TZipEnvoi&) = delete;
    TZipEnvoi& operator=(const TZipEnvoi&) = delete;

    // Zips the work files under the hidden name and reads the zip back; EQorError naming the folder
    // when it could not be written ("Espace disque insuffisant : ..." for a full disk), nothing left.
    void Ecrire(const QString& dossierTravail, const QStringList& fichiers);
    bool Ecrit() const { return ecrit_; }
    // Renames the written zip to `nom` in the destination; false when it could not.
    bool Installer(const QString& nom);
    const QString& CheminCache() const { return cache_; }

private:
    QString destination_;
    QString nomCache_;
    QString cache_;
    bool ecrit_ = false;
    bool installe_ = false;
};

// ---- what a received set must be ----
// How a receiver reads one field of a set's file, and what each row must then hold there.
enum class UsageChamp {
    Valeur,          // read as it is (a text without control character, a readable number, date or flag)
    Etablissement,   // every row names the set's establishment
    Exercice,        // every row names the set's exercise
    Numero,          // the set's number: 1 or more
    Montant,         // an amount: no more decimals than the field and the year allow
    MontantPositif,  // an amount that means a positive one: more than zero
};

// One field of a set's file as its sender lays it out: name, dBase type, width and decimals (a width
// of 0 for a field the sender sizes after its own column: only its type is then checked; a type '?'
// for one the sender types after its column too: its values are checked as its own type says).
struct ChampJeu {
    QString nom;
    char type = 'C';
    int longueur = 0;
    int decimales = 0;
    UsageChamp usage = UsageChamp::Valeur;
    // A positive amount only on the rows whose field `siChamp` holds one of `siValeurs` (trimmed); an
    // amount of any sign on the others. Empty: on every row.
    QString siChamp;
    QStringList siValeurs;
};

// One file of a set and the fields its receiver reads in it.
struct FichierJeu {
    QString nom;  // "TRECRI.DBF"
    std::vector<ChampJeu> champs;
    // True: every other field of the file (memos and binaries aside) is checked too, as its own type
    // says: readable numbers, dates and flags, texts without control characters.
    bool tousLesChamps = false;
};

// What every row of a set must belong to.
struct AttenduJeu {
    QString etablissement;      // the receiving establishment
    int exercice = 0;           // the receiving exercise
    int decimalesMontants = 4;  // the decimals the year allows in an amount
    // False: the rows' establishment and exercise are left to a later pass (a reception that reads
    // its set's identity first checks its layout and values, then tells whose set it is).
    bool appartenance = true;

    // The establishment, exercise and decimals of the session.
    static AttenduJeu DuContexte(const SessionContext& contexte) {
        return {contexte.etablissementId, contexte.anneeExercice, contexte.nbDecimales, true};
    }
};

// A total a set's layout carries: on every row of `fichier`, the amount `champ` equals the sum of
// `champLignes` over the rows of `fichierLignes` whose fields `cleLignes` hold the row's values of
// `cle` (the same number of fields, in order). With no key, every row of `fichier` (a one-row control
// file) holds the sum over all the rows of `fichierLignes`.
struct TotalJeu {
    QString fichier;        // "TRDEP.DBF"
    QString champ;          // "DEPMONT"
    QStringList cle;        // {"DEPNUM"}
    QString fichierLignes;  // "TRLDEP.DBF"
    QString champLignes;    // "DEPMNAT"
    QStringList cleLignes;  // {"DEPNUM"}
};

// A link between a set's documents and their lines: the rows of `fichierLignes` belong to the row of
// `fichier` whose fields `cle` hold their values of `cleLignes`. With `documentRequis`, every line has
// its document; with `lignesRequises`, every document has one line at least.
struct LienJeu {
    QString fichier;
    QStringList cle;
    QString fichierLignes;
    QStringList cleLignes;
    bool documentRequis = true;
    bool lignesRequises = true;
};

// A key that names one row only of `fichier`: a document's number, a line's number under its
// document (the fields `cle`, in order). Two rows holding the same values there would be taken for
// one document by the links and totals, and written as two.
struct UniciteJeu {
    QString fichier;  // "TRENC.DBF"
    QStringList cle;  // {"CRNUM"}
    // The key holds only over the rows whose field `siChamp` holds one of `siValeurs` (trimmed); the
    // other rows are not compared. Empty: over every row.
    QString siChamp = {};
    QStringList siValeurs = {};
    // True for a key the base compares letter case aside ("abc" and "ABC" are one code there).
    bool sansCasse = false;
};

// What a set's figures must say of each other, as its layout gives it.
struct CoherenceJeu {
    std::vector<TotalJeu> totaux;
    std::vector<LienJeu> liens;
    std::vector<UniciteJeu> uniques = {};
};

// The check a reception makes of its whole set before it writes anything: each listed field is there
// with its layout's type and width, and every row of every file holds in it what its use requires (the
// set's establishment and exercise, a number of 1 or more, readable numbers, dates and flags, exact
// amounts within the field's and the year's decimals, positive where an amount must be, texts without
// control characters). The first fault found raises ETransfertInvalide naming the file, the row (from
// 1), the field and the value; nothing is read through a floating-point number.
// Then the set against itself (`coherence`): the unique keys first (a key held by two rows raises
// ETransfertInvalide naming the file, the key and both rows), then the links (a line without its
// document, a document without lines), then every total against the rows it sums, in exact decimals.
// A difference raises ETransfertInvalide naming the files, the document and both figures.
void ControlerJeu(const QString& dossier, const std::vector<FichierJeu>& fichiers, const AttenduJeu& attendu,
                  const CoherenceJeu& coherence = {});

// The unique-key rule over the rows of a file another reader splits (an outside payment file is no
// dBase table): `cles[i]` is the key of the i-th row as a message names it; an empty key (a row that
// carries none) is not compared. The first key held twice raises ETransfertInvalide with the text
// `refus` makes of the key and both rows' numbers (from 1), in the reader's words.
void ControlerClesUniques(const QStringList& cles,
                          const std::function<QString(const QString& cle, int premiere, int seconde)>& refus);

// A total a received file carries against the exact sum of the rows it covers: nothing when they are
// equal; otherwise ETransfertInvalide with the text `refus` makes of both figures, written with the
// year's decimals (2 to 4; four when a difference hides below them). The sets' totals above and the
// outside payment files' totals are compared by it.
void ComparerTotalRecu(Currency porte, Currency somme, int decimales,
                       const std::function<QString(const QString& porte, const QString& somme)>& refus);

// True when the text holds a control character (the C0 and C1 ranges, DEL).
bool ContientCaractereControle(const QString& texte);

// The sending side of the transfer sets. A window owns its module.
class TdmTransferts {
public:
    // The kind's test of an unzipped previous set: true when it was received (or the user agreed to
    // send again without it). The set's files are in `dossierTravail`; `zip` is its full path.
    using TestReception = std::function<bool(const QString& dossierTravail, const QString& zip)>;

    TdmTransferts(TdmMain& dm, const SessionContext& contexte);
    ~TdmTransferts();
    TdmTransferts(const TdmTransferts&) = delete;
    TdmTransferts& operator=(const TdmTransferts&) = delete;

    // True when every file exists in the folder (stops at the first missing).
    static bool FichiersPresents(const QString& dossier, const QStringList& fichiers);
    // Deletes each listed file of the folder (whatever its letter case).
    static void SupprimeFichiers(const QString& dossier, const QStringList& fichiers);
    // The zips of the kind, part and exercise in the folder (bare names, sorted).
    static QStringList ZipsDuGenre(const QString& dossier, const QString& genre, const QString& partie,
                                   int exercice);

    // The folder a window proposes: the standard folder of the kind when the current establishment
    // keeps the other program's accounting in this installation (the running program's column of
    // ETABLISSEMENTS is "O"), else empty. `racine` is the transfer root of the installation.
    QString DossierParDefaut(const QString& racine, const QString& genre) const;

    // Deletes the kind's files from the work folder and extracts exactly them from `zip` into it.
    // ETransfertInvalide when the zip holds anything else (another name, a folder, a link, a name
    // twice), misses one of them, or holds a file that is no readable dBase table; nothing of the zip
    // is then left in the work folder.
    static void DezipTransfert(const QString& dossierTravail, const QString& zip, const QStringList& fichiers);

    // The previous-set check of a sending: every zip of the kind, part and current exercise in the
    // destination, in order, is unzipped into the work folder and tested; the kind's files are deleted
    // again after each test; the scan stops at the first false. No zip, or no test, answers true. A
    // zip that cannot be read as a set of the kind answers through `invalide` (the window tells the
    // user) and counts as false.
    bool ControlerTransfertsPrecedents(const QString& dossierTravail, const QString& destination,
                                       const QString& genre, const QString& partie,
                                       const QStringList& fichiers, const TestReception& test,
                                       const std::function<void(const QString& message)>& invalide = {});

    // Zips the listed work files (compression level 9) under the set's name in the destination, checks
    // the new zip reads back whole, and only then deletes the older zips of the kind, part and exercise;
    // the work files are deleted. False (logged as a warning) when the zip could not be made or an
    // older zip stays.
    bool ZipTransfert(const QString& dossierTravail, const QString& destination, const QStringList& fichiers,
                      int numero, const QString& partie, const QString& genre);
    // The end of a sending whose zip was written before its commit (TZipEnvoi): the zip takes the
    // set's name, the work files are deleted, then the older zips of the kind, part and exercise.
    // False (logged as a warning) when the zip could not take its name or an older zip stays.
    bool InstallerZip(TZipEnvoi& envoi, const QString& dossierTravail, const QString& destination,
                      const QStringList& fichiers, int numero, const QString& partie, const QString& genre);
    // Deletes the older sets of the kind, part and current exercise in the destination but `garder` (a
    // bare name, none when empty): only files of exactly a set's name (NumeroZipDuGenre), never a
    // folder or a link, whatever the folder is (a diskette drive's letter is a folder like any other);
    // true when none of them remains. With `suivant`, a set numbered above `garder`'s is another
    // period's set still waiting for its receiver: nothing is deleted, its name is given there and the
    // answer is false.
    bool supprimerTransfertsPrecedents(const QString& destination, const QString& genre, const QString& partie,
                                       const QString& garder = QString(), QString* suivant = nullptr);
    // The first set of the kind, part and exercise in the folder numbered above `numero` (a bare name;
    // empty when there is none).
    static QString TransfertSuivant(const QString& destination, const QString& genre, const QString& partie,
                                    int exercice, int numero);

    // ---- the received flag of a set ----
    // Sets the logical field `champ` true in every row of the dBase file `fichier` of the folder
    // ("update <file> set <field> = true" over the file).
    static void MarquerRecu(const QString& dossier, const QString& fichier, const QString& champ);
    // The flag of the set: true when every row holds it true, false when one does not; no value when
    // the file has no row.
    static std::optional<bool> EstRecu(const QString& dossier, const QString& fichier, const QString& champ);

    const SessionContext& Contexte() const { return contexte_; }
    TdmMain& Main() const { return dm_; }

private:
    TdmMain& dm_;
    SessionContext contexte_;

    void journal(char niveau, const QString& texte, const QString& detail) const;
};

}  // namespace qor
