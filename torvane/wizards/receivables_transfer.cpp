/*
 * Carries one establishment's unsettled receivables to another through a dBase table inside a zip.
 * On the way out, ExisteCreancesAExporter opens the query kept in qrCreances_ and Exporter writes
 * its rows to the archive. On the way in, OuvrirFichierImport validates the archive and loads
 * tbSource_, ControlerNumerosFacture tests the invoice increment against it, and Importer writes
 * everything in one transaction, then releases the table. Importer must therefore follow a
 * successful OuvrirFichierImport, and it repeats the checks on earlier imports and pending
 * receivables once it holds the receiver's lock.
 */
#include "torvane/wizards/receivables_transfer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/zip/zip_archive.h"
#include "torvane/shell/zip_helpers.h"
#include "torvane/wizards/bulk_rows.h"

namespace qor::torvane::wizards {

namespace {

// Column positions in the exchange table, from EXERCICE at 0 to DATECON at 15. Exporter writes and
// Importer reads by these numbers, so the order must stay that of ChampsCreancesExport; inserting
// a field in one place only would shift every column after it.
enum Champ {
    EXERCICE,
    DATECRE,
    ORIGINE,
    ATTENTE,
    NUMCPTE,
    FACTURE,
    MTOTAL,
    MREALISE,
    REFERENC,
    DEBITEUR,
    ADR1,
    ADR2,
    CPOSTAL,
    VILLE,
    CONTENT,
    DATECON
};

// A text cut to what a character field holds.
QString ajuste(const QString& texte, int longueur) {
    // Trimming comes before cutting, so leading blanks do not use up the width: "  ABCDEF" cut to
    // 5 gives "ABCDE".
    return texte.trimmed().left(longueur);
}

// Stores an absent text as SQL NULL instead of an empty string.
db::Value texteOuNul(const QString& t) {
    return t.isEmpty() ? db::Value() : db::Value(t);
}

}  // namespace

// CodeDuFichier and FichierImportAcceptable take this name apart by position: 9 characters of
// prefix, 8 of identifier and 4 of extension.
QString NomZipCreances(const QString& etablissement) {
    return QStringLiteral("Creances_") + etablissement + QStringLiteral(".zip");
}

// The widths of the character fields are the lengths Exporter passes to ajuste; change both
// together. The names are also what OuvrirFichierImport requires of a received file.
std::vector<dbf::DbfField> ChampsCreancesExport() {
    return {{QStringLiteral("EXERCICE"), 'N', 15, 0}, {QStringLiteral("DATECRE"), 'D', 8, 0},
            {QStringLiteral("ORIGINE"), 'C', 1, 0},   {QStringLiteral("ATTENTE"), 'C', 1, 0},
            {QStringLiteral("NUMCPTE"), 'C', 10, 0},  {QStringLiteral("FACTURE"), 'C', 13, 0},
            {QStringLiteral("MTOTAL"), 'N', 19, 3},   {QStringLiteral("MREALISE"), 'N', 19, 3},
            {QStringLiteral("REFERENC"), 'C', 30, 0}, {QStringLiteral("DEBITEUR"), 'C', 40, 0},
            {QStringLiteral("ADR1"), 'C', 40, 0},     {QStringLiteral("ADR2"), 'C', 40, 0},
            {QStringLiteral("CPOSTAL"), 'C', 5, 0},   {QStringLiteral("VILLE"), 'C', 30, 0},
            {QStringLiteral("CONTENT"), 'N', 15, 0},  {QStringLiteral("DATECON"), 'D', 8, 0}};
}

// "000123" plus 1000 gives "001123". A text that is not a whole number, the empty one included,
// comes back unchanged. Padding never shortens, so 999999 plus 1 gives the seven-digit "1000000",
// which ControlerNumerosFacture relies on to detect an overflow.
QString IncrementerFacture(const QString& facture, std::int64_t increment) {
    bool ok = false;
    const std::int64_t n = facture.trimmed().toLongLong(&ok);
    if (!ok) return facture;
    return QString::number(n + increment).rightJustified(6, QLatin1Char('0'));
}

// An empty entry is accepted as no increment. Signs, blanks and decimals are refused by the digit
// test, and the upper bound of 900000 is itself allowed.
bool IncrementAccepte(const QString& texte) {
    if (texte.isEmpty()) return true;
    for (const QChar c : texte)
        if (!c.isDigit() || c.unicode() > 127) return false;
    bool ok = false;
    const qlonglong n = texte.toLongLong(&ok);
    // `ok` is false when the digits overflow 64 bits.
    return ok && n >= 0 && n <= 900000;
}

// "Creances_12345678.zip" gives "12345678": the prefix takes the first nine characters. The name
// is not validated here, so another file yields whatever stands at that position, or nothing.
QString CodeDuFichier(const QString& chemin) {
    return QFileInfo(chemin.trimmed()).fileName().mid(9, 8);
}

// The prefix and the extension are compared without regard to case, and 21 characters leave
// exactly eight for the identifier. A file whose identifier is the receiver's own is refused,
// since an establishment does not import from itself. Only the name is judged; the content is left
// to OuvrirFichierImport.
bool FichierImportAcceptable(const QString& chemin, const QString& recepteur) {
    if (recepteur.isEmpty()) return false;
    const QFileInfo f(chemin.trimmed());
    const QString nom = f.fileName().toLower();
    return f.isFile() && nom.endsWith(QLatin1String(".zip")) && nom.startsWith(QLatin1String("creances_")) &&
           nom.size() == 21 && CodeDuFichier(chemin) != recepteur;
}

// The two flags of the query are parameters with no value yet, so PreparerEtablissements must run
// before the list is read.
TdmAssistCreancesGRETA::TdmAssistCreancesGRETA(TdmMain& dm)
    : qrEtablissement(
          &dm.MyConnection(),
          QStringLiteral(
              "SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS E WHERE TYPE_STRUCTURE = 3 AND "
              "TYPE_SRH = 'N' AND (COMPTA_GENE = :premier OR (COMPTA_GENE = :second AND EXISTS "
              "(SELECT 1 FROM CREANCES C WHERE C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND "
              "C.ORIGINE <> '1'))) ORDER BY ETABLISSEMENT_ID")),
      dm_(dm) {}

TdmAssistCreancesGRETA::~TdmAssistCreancesGRETA() = default;

void TdmAssistCreancesGRETA::PreparerEtablissements(bool avecCreancesSansCompta) {
    // Closed before its parameters change, so that the rows come from a fresh execution.
    qrEtablissement.Close();
    qrEtablissement.ParamByName(QStringLiteral("premier")).SetAsString(QStringLiteral("O"));
    qrEtablissement.ParamByName(QStringLiteral("second"))
        .SetAsString(avecCreancesSansCompta ? QStringLiteral("O") : QStringLiteral("N"));
    qrEtablissement.Open();
}

// Keeps the result open in qrCreances_ for Exporter as well as answering the question. A
// receivable is taken when its current version, neither cancelled nor archived, is not fully
// settled: 99.99 received out of 100.00 is exported, 100.00 is not. The outer joins keep
// receivables that have no account or no litigation step, and the subquery reduces several steps
// to the highest one before its date is fetched.
bool TdmAssistCreancesGRETA::ExisteCreancesAExporter(const QString& etablissement) {
    qrCreances_ = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT C.EXERCICE, C.DATE_CREANCE, C.ORIGINE, C.EN_ATTENTE, G.NUMERO AS NUMERO_COMPTE, "
            "C.FACTURE, V.MONTANT_TOTAL, "
            "C.MONTANT_REALISE, V.REFERENCE, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, "
            "X.ETAPE AS ETAPE_CONTENTIEUX_ID, EC.DATE_EDITION AS DATE_CONTENTIEUX "
            "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ANNULEE = 'N' AND "
            "V.ARCHIVE = 'N' "
            "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
            "LEFT JOIN (SELECT CREANCE_ID, MAX(ETAPE_CONTENTIEUX_ID) AS ETAPE FROM EDITIONS_CONTENTIEUX "
            "GROUP BY CREANCE_ID) X "
            "ON X.CREANCE_ID = C.CREANCE_ID "
            "LEFT JOIN EDITIONS_CONTENTIEUX EC ON EC.CREANCE_ID = X.CREANCE_ID AND EC.ETAPE_CONTENTIEUX_ID = "
            "X.ETAPE "
            "WHERE C.ETABLISSEMENT_ID = :etab AND C.MONTANT_REALISE < V.MONTANT_TOTAL AND C.ORIGINE <> '1' "
            "ORDER BY C.CREANCE_ID"),
        {{QStringLiteral("etab"), etablissement}});
    return !qrCreances_->IsEmpty();
}

bool TdmAssistCreancesGRETA::Exporter(const QString& etablissement, const QString& dossier) {
    // A query already open is used as it stands, whatever establishment it was opened for, so the
    // last call to ExisteCreancesAExporter must have been for this same one.
    if (!qrCreances_) ExisteCreancesAExporter(etablissement);
    const QString travail = dm_.GetRepTransfertTemp();
    dbf::DbfTable table(ChampsCreancesExport(), dbf::DbfLevel::DBase4);
    db::Query& q = *qrCreances_;
    // The query may have been read already, so it is rewound first.
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = table.AppendRecord();
        const auto texte = [&](const char* champ) {
            return q.FieldByName(QString::fromLatin1(champ)).AsString();
        };
        const auto date = [&](int champ, const char* colonne) {
            const db::Field& f = q.FieldByName(QString::fromLatin1(colonne));
            // A NULL date leaves the cell unset, which Importer reads back as NULL.
            if (!f.IsNull()) table.SetDate(r, champ, f.AsDate());
        };
        table.SetInteger(r, EXERCICE, q.FieldByName(QStringLiteral("EXERCICE")).AsLargeInt());
        date(DATECRE, "DATE_CREANCE");
        table.SetString(r, ORIGINE, ajuste(texte("ORIGINE"), 1));
        table.SetString(r, ATTENTE, ajuste(texte("EN_ATTENTE"), 1));
        table.SetString(r, NUMCPTE, ajuste(texte("NUMERO_COMPTE"), 10));
        table.SetString(r, FACTURE, ajuste(texte("FACTURE"), 13));
        table.SetCurrency(r, MTOTAL, q.FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency());
        table.SetCurrency(r, MREALISE, q.FieldByName(QStringLiteral("MONTANT_REALISE")).AsCurrency());
        table.SetString(r, REFERENC, ajuste(texte("REFERENCE"), 30));
        table.SetString(r, DEBITEUR, ajuste(texte("DEBITEUR"), 40));
        table.SetString(r, ADR1, ajuste(texte("ADRESSE_1"), 40));
        table.SetString(r, ADR2, ajuste(texte("ADRESSE_2"), 40));
        table.SetString(r, CPOSTAL, ajuste(texte("CODE_POSTAL"), 5));
        table.SetString(r, VILLE, ajuste(texte("VILLE"), 30));
        const std::int64_t etape = q.FieldByName(QStringLiteral("ETAPE_CONTENTIEUX_ID")).AsLargeInt();
        table.SetInteger(r, CONTENT, etape);
        // The date means something only with a step, so it is written only then.
        if (etape > 0) date(DATECON, "DATE_CONTENTIEUX");
    }
    // The table is first saved in the temporary transfer folder; only the zip goes to the chosen
    // one. With no rows the archive is still produced, but OuvrirFichierImport refuses its empty
    // table.
    table.Save(QDir(travail).filePath(kFichierCreances));
    Zipper(travail, dossier, {kFichierCreances}, NomZipCreances(etablissement));
    return true;
}

namespace {
// Inside the import's transaction the reads see what was committed last, under a shared lock.
QString verrouille(const QString& sql, bool dansTransaction) {
    // Under MySQL's repeatable read, a plain SELECT would go on using the transaction's earlier
    // snapshot. The clause is appended at the end, so `sql` must be a complete SELECT.
    return dansTransaction ? sql + QStringLiteral(" LOCK IN SHARE MODE") : sql;
}
}  // namespace

// Looks for the mark Importer leaves, a reception of origin 'FG' naming the exporter. It thus
// detects any earlier import of the pair, even if its receivables have since changed.
bool TdmAssistCreancesGRETA::ImportDejaEffectue(const QString& recepteur, const QString& exportateur) {
    return db::Exists(
        dm_.MyConnection(),
        verrouille(
            QStringLiteral("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :r AND ETAB_ORIGINE = :e "
                           "AND ORIGINE = 'FG'"),
            dm_.InTransaction()),
        {{QStringLiteral("r"), recepteur}, {QStringLiteral("e"), exportateur}});
}

// Only receivables with a version neither cancelled nor archived count, and those of origin '1'
// are ignored, as they are in the export.
bool TdmAssistCreancesGRETA::ExisteCreancesEnAttente(const QString& etablissement) {
    return db::Exists(
        dm_.MyConnection(),
        verrouille(QStringLiteral("SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = "
                                  "C.CREANCE_ID WHERE C.ETABLISSEMENT_ID = :e AND C.EN_ATTENTE = 'O' AND "
                                  "V.ANNULEE = 'N' AND V.ARCHIVE = 'N' AND C.ORIGINE <> '1'"),
                   dm_.InTransaction()),
        {{QStringLiteral("e"), etablissement}});
}

// Returns the reason for refusal, or an empty text once tbSource_ is loaded. The table is dropped
// on entry and on every refusal, so Importer cannot work on a file that was rejected or on the
// previous one.
QString TdmAssistCreancesGRETA::OuvrirFichierImport(const QString& zip) {
    const QString refus = QStringLiteral("Le fichier ne contient pas de créances à réceptionner.");
    tbSource_.reset();
    const QString travail = dm_.GetRepTransfertTemp();
    // Exporter saves its own table under the same name in the same folder, so a leftover must go
    // before the extraction.
    SupprimerFichiers(travail, {kFichierCreances});
    try {
        // The export file alone, under its bare name: any other entry (a path, a link, a second file)
        // refuses the archive before anything is written.
        {
            auto archive = zip::ZipArchive::Open(zip, zip::ZipArchive::Mode::Read);
            const std::vector<zip::ZipEntryInfo> entrees = archive->Entries();
            // The size is tested first, which makes the accesses to the first entry valid.
            if (entrees.size() != 1 || entrees[0].name.compare(kFichierCreances, Qt::CaseInsensitive) != 0 ||
                !zip::IsBareFileName(entrees[0].name) || entrees[0].notRegularFile ||
                entrees[0].encryption != zip::ZipEncryption::None)
                return QStringLiteral(
                           "Le fichier de créances n'est pas valide : il ne doit contenir que le fichier ") +
                       kFichierCreances + QLatin1Char('.');
        }
        zip::ExtractFiles(zip, travail, QByteArray(), {kFichierCreances});
        tbSource_ = dbf::DbfTable::Open(QDir(travail).filePath(kFichierCreances));
    } catch (const zip::ZipError& e) {
        return QStringLiteral("Le fichier de créances n'a pas pu être lu : ") + e.text();
    } catch (const dbf::DbfError& e) {
        // By now the table has been extracted but proved unreadable, so it is deleted.
        SupprimerFichiers(travail, {kFichierCreances});
        return QStringLiteral("Le fichier de créances n'a pas pu être lu : ") + QString::fromUtf8(e.what());
    }
    // A missing column is reported by name here, instead of surfacing halfway through the import.
    for (const dbf::DbfField& f : ChampsCreancesExport()) {
        if (tbSource_->FieldIndex(f.name) < 0) {
            tbSource_.reset();
            return QStringLiteral("Le fichier de créances n'est pas valide : le champ ") + f.name +
                   QStringLiteral(" manque.");
        }
    }
    if (tbSource_->RecordCount() == 0) {
        tbSource_.reset();
        return refus;
    }
    return {};
}

// Applies to each invoice number the transformation Importer will apply, without writing anything.
// With an increment of 600, "999500" becomes "1000100", seven characters, and is refused; "000123"
// becomes "000723" and is looked up among the receiver's receivables of origin '4'. With no table
// open there is nothing to check and the answer is empty.
QString TdmAssistCreancesGRETA::ControlerNumerosFacture(const QString& recepteur, std::int64_t increment) {
    if (!tbSource_) return {};
    const dbf::DbfTable& t = *tbSource_;
    const int facture = t.FieldIndex(QStringLiteral("FACTURE")),
              exercice = t.FieldIndex(QStringLiteral("EXERCICE"));
    for (int r = 0; r < t.RecordCount(); ++r) {
        if (t.IsDeleted(r)) continue;
        const QString f = t.AsString(r, facture).trimmed();
        // Numbers from before 2014 and empty ones are skipped because Importer carries them over
        // without the increment; both tests must use the same year.
        if (f.isEmpty() || t.AsInteger(r, exercice) < 2014) continue;
        const QString nouveau = IncrementerFacture(f, increment);
        if (nouveau.size() >= 7)
            return QStringLiteral(
                "L'importation va générer des n° de facture > 999 999. Veuillez vérifier le montant de "
                "l'incrément à appliquer.");
        if (db::Exists(
                dm_.MyConnection(),
                QStringLiteral(
                    "SELECT 1 FROM CREANCES WHERE ETABLISSEMENT_ID = :e AND ORIGINE = '4' AND FACTURE = :f"),
                {{QStringLiteral("e"), recepteur}, {QStringLiteral("f"), nouveau}}))
            return QStringLiteral(
                "L'importation va générer des doublons dans les n° de facture. Veuillez vérifier le "
                "montant de l'incrément à appliquer.");
    }
    return {};
}

// Reads characters 6 to 12 of the number, where Importer puts the seven-digit sequence:
// "24CX200001230" gives 123. The pattern test keeps numbers of another shape out of the maximum.
// The year is not filtered, so one sequence runs across years for each origin, and 0 means none
// has been used.
std::int64_t TdmAssistCreancesGRETA::DernierNumeroSaisie(const QString& etablissement, int origine) {
    return db::ScalarInteger(
        dm_.MyConnection(),
        verrouille(
            QStringLiteral(
                "SELECT COALESCE(MAX(CAST(SUBSTRING(NUMERO, 6, 7) AS UNSIGNED)), 0) FROM CREANCES WHERE "
                "ORIGINE = :o AND ETABLISSEMENT_ID = :e AND SUBSTRING(NUMERO, 6, 7) REGEXP '^[0-9]{7}$'"),
            dm_.InTransaction()),
        {{QStringLiteral("o"), QString::number(origine)}, {QStringLiteral("e"), etablissement}}, 0);
}

QString TdmAssistCreancesGRETA::LettreEncaissements(const QString& etablissement) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), etablissement}});
    // An unknown establishment gives a blank, which Importer refuses like a letter that was never
    // set.
    return q->IsEmpty() ? QStringLiteral(" ") : q->Fields(0).AsString();
}

// Gives 0 when the establishment has no non-subdivided account of that number; Importer then makes
// the receivable pending.
std::int64_t TdmAssistCreancesGRETA::CompteCGID(const QString& etablissement, const QString& numero) {
    return db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n "
                       "AND SUBDIVISION = 'N'"),
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}}, 0);
}

// Takes the receiver's lock, repeats the checks, draws the identifiers, prepares all rows in
// memory and only then writes them, so most of the work is done before the bulk inserts. An
// exception at any point leaves before Commit, with tbSource_ still loaded.
void TdmAssistCreancesGRETA::Importer(const QString& recepteur, const QString& exportateur,
                                      std::int64_t increment, bool conversion) {
    if (!tbSource_)
        throw EDBRemonter(QStringLiteral("Le fichier ne contient pas de créances à réceptionner."));
    db::Connection& c = dm_.MyConnection();
    TransactionGuard transaction(dm_, true);
    // The receiver's numbers are drawn under its lock: two imports into one receiver take turns.
    db::OpenStatement(
        c,
        QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
        {{QStringLiteral("e"), recepteur}});
    const QString lettre = LettreEncaissements(recepteur);
    // The letter is the fourth character of every number built below. Any other length would shift
    // the sequence away from the place where DernierNumeroSaisie reads it.
    if (lettre.size() != 1 || lettre == QLatin1String(" "))
        throw EDBRemonter(
            QStringLiteral("L'établissement récepteur n'a pas de lettre d'encaissement d'un caractère : ses "
                           "créances ne peuvent pas être numérotées."));
    // The answer given before the transaction may be out of date; under the lock this reading also
    // sees an import committed meanwhile.
    if (ImportDejaEffectue(recepteur, exportateur))
        throw EDBRemonter(QStringLiteral("Une importation des créances de l'établissement ") + exportateur +
                          QStringLiteral(" a déjà été effectuée."));
    if (ExisteCreancesEnAttente(recepteur))
        throw EDBRemonter(
            QStringLiteral("Vous devez traiter les créances en attente de l'établissement récepteur dans le "
                           "module Comptabilité Générale, menu \"Créances en attente\"."));
    // An optional hook, called with the receiver's row locked and the checks passed, but nothing
    // written yet.
    if (avantEcriture) avantEcriture();
    const QDate aujourdhui = QDate::currentDate();
    // Every identifier the import needs, drawn at once: the reception, two per receivable and one per
    // litigation step.
    const dbf::DbfTable& t = *tbSource_;
    // Ten live records, three of them with a litigation step, need 1 + 7 x 2 + 3 x 3 = 24
    // identifiers. The count must follow the same conditions as the main loop; at() in nouvelId
    // throws if the loop asks for more than were drawn.
    int besoin = 1;
    for (int r = 0; r < t.RecordCount(); ++r)
        if (!t.IsDeleted(r)) besoin += t.AsInteger(r, CONTENT) > 0 ? 3 : 2;
    const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, besoin);
    std::size_t prochain = 0;
    const auto nouvelId = [&] { return ids.at(prochain++); };
    const std::int64_t reception = nouvelId();
    // The unique key of (receiver, origin, exporter, number) refuses a second reception of the pair.
    try {
        db::Run(c,
                QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, "
                               "ETAB_ORIGINE, DATE_RECEPTION) "
                               "VALUES (:id, :r, 'FG', 1, :e, :d)"),
                {{QStringLiteral("id"), static_cast<long long>(reception)},
                 {QStringLiteral("r"), recepteur},
                 {QStringLiteral("e"), exportateur},
                 {QStringLiteral("d"), aujourdhui}});
    } catch (const db::DbDuplicateKey&) {
        throw EDBRemonter(QStringLiteral("Une importation des créances de l'établissement ") + exportateur +
                          QStringLiteral(" a déjà été effectuée."));
    }
    // The last number per origin is read once, then counted in memory: the new rows are not in the
    // table until the end, so another query would return the same number. Accounts are remembered
    // in the same way, including those not found, as 0.
    std::map<int, std::int64_t> derniers;
    std::map<QString, std::int64_t> comptes;
    // The litigation steps carried take the base's first reminder letter.
    const std::int64_t premiereLettre =
        db::ScalarInteger(c, QStringLiteral("SELECT COALESCE(MIN(LETTRE_RELANCE_ID), -1) FROM LETTRES_RELANCES"), {}, -1);
    // With no reminder letter in the base, the steps are stored with a NULL letter.
    const db::Value lettreRelance = premiereLettre < 0 ? db::Value() : db::Value(static_cast<long long>(premiereLettre));
    std::vector<std::vector<db::Value>> lignesCreances, lignesVersions, lignesEditions;
    for (int r = 0; r < t.RecordCount(); ++r) {
        if (t.IsDeleted(r)) continue;
        const auto texte = [&](Champ f) { return t.AsString(r, f).trimmed(); };
        int origine = texte(ORIGINE).toInt();
        // Converted before the number is drawn, so the receivable joins the sequence of origin 2;
        // it also loses its invoice number and address, which depend on the origin further down.
        if (origine == 4 && conversion) origine = 2;
        if (!derniers.count(origine)) derniers[origine] = DernierNumeroSaisie(recepteur, origine);
        const std::int64_t sequence = ++derniers[origine];
        const std::int64_t exercice = t.AsInteger(r, EXERCICE);
        // Two digits of the year, "C", the letter, the origin, seven digits of sequence and a
        // final "0". For 2024, letter X, origin 2 and sequence 42 this gives "24CX200000420".
        const QString numero =
            QString::number(exercice).mid(2, 2) + QLatin1Char('C') + lettre + QString::number(origine) +
            QString::number(sequence).rightJustified(7, QLatin1Char('0')) + QLatin1Char('0');
        QString attente = texte(ATTENTE);
        std::int64_t compte = 0;
        // Only a receivable that was not pending at the exporter's has its account looked up. If
        // the receiver has no such account it becomes pending, and its number is still kept in
        // COMPTE_RECEPTIONNE.
        if (attente == QLatin1String("N")) {
            const auto connu = comptes.find(texte(NUMCPTE));
            // On a first meeting the last operand both looks the account up and stores it in the
            // map.
            compte = connu != comptes.end() ? connu->second : comptes[texte(NUMCPTE)] = CompteCGID(recepteur, texte(NUMCPTE));
            if (compte == 0) attente = QStringLiteral("O");
        }
        QString facture;
        if (origine == 4) {
            facture = texte(FACTURE);
            // The same year limit as in ControlerNumerosFacture, so that what was checked is what
            // gets written.
            if (exercice >= 2014 && !facture.isEmpty()) facture = IncrementerFacture(facture, increment);
        }
        const std::int64_t creance = nouvelId();
        // Values go by position and must follow the column list given to InsererParLots below; the
        // same holds for the other two lists.
        lignesCreances.push_back({static_cast<long long>(creance), recepteur, numero, attente,
                                  t.IsNull(r, DATECRE) ? db::Value() : db::Value(t.AsDate(r, DATECRE)), QString::number(origine),
                                  static_cast<long long>(exercice), texteOuNul(texte(NUMCPTE)), texteOuNul(facture),
                                  t.AsCurrency(r, MREALISE)});
        // Tested on the origin after conversion; for origins other than 4 and 5 the address
        // columns receive empty texts even when the file has an address.
        const bool adresse = origine == 4 || origine == 5;
        // The version is dated today and tied to this reception, while the receivable keeps its
        // original date.
        lignesVersions.push_back({static_cast<long long>(nouvelId()),
                                  compte > 0 ? db::Value(static_cast<long long>(compte)) : db::Value(),
                                  static_cast<long long>(creance), static_cast<long long>(reception), aujourdhui,
                                  t.AsCurrency(r, MTOTAL), texte(REFERENC), texte(DEBITEUR), adresse ? texte(ADR1) : QString(),
                                  adresse ? texte(ADR2) : QString(), adresse ? texte(CPOSTAL) : QString(),
                                  adresse ? texte(VILLE) : QString()});
        const std::int64_t etape = t.AsInteger(r, CONTENT);
        // This is the third identifier allowed for in `besoin`.
        if (etape > 0)
            lignesEditions.push_back({static_cast<long long>(nouvelId()), static_cast<long long>(creance),
                                      static_cast<long long>(etape), lettreRelance,
                                      t.IsNull(r, DATECON) ? db::Value() : db::Value(t.AsDate(r, DATECON))});
    }
    // Written a few dozen rows a statement.
    InsererParLots(c, QStringLiteral("CREANCES"),
                   {QStringLiteral("CREANCE_ID"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("NUMERO"),
                    QStringLiteral("EN_ATTENTE"), QStringLiteral("DATE_CREANCE"), QStringLiteral("ORIGINE"),
                    QStringLiteral("EXERCICE"), QStringLiteral("COMPTE_RECEPTIONNE"), QStringLiteral("FACTURE"),
                    QStringLiteral("MONTANT_REALISE")},
                   lignesCreances);
    // Versions, then litigation steps, are written after the receivables whose identifiers they
    // carry.
    InsererParLots(c, QStringLiteral("VERSIONS_CREANCES"),
                   {QStringLiteral("VERSION_CREANCE_ID"), QStringLiteral("COMPTE_CG_ID"), QStringLiteral("CREANCE_ID"),
                    QStringLiteral("RECEPTION_ID"), QStringLiteral("DATE_VERSION"), QStringLiteral("MONTANT_TOTAL"),
                    QStringLiteral("REFERENCE"), QStringLiteral("DEBITEUR"), QStringLiteral("ADRESSE_1"),
                    QStringLiteral("ADRESSE_2"), QStringLiteral("CODE_POSTAL"), QStringLiteral("VILLE")},
                   lignesVersions);
    // When no record carries a step the list is empty and no statement is sent.
    InsererParLots(c, QStringLiteral("EDITIONS_CONTENTIEUX"),
                   {QStringLiteral("EDITION_CONTENTIEUX_ID"), QStringLiteral("CREANCE_ID"), QStringLiteral("ETAPE_CONTENTIEUX_ID"),
                    QStringLiteral("LETTRE_RELANCE_ID"), QStringLiteral("DATE_EDITION")},
                   lignesEditions);
    transaction.Commit();
    // Released only after the commit: a failed import can be tried again on the same table, while
    // a second call after success is refused at the top.
    tbSource_.reset();
    SupprimerFichiers(dm_.GetRepTransfertTemp(), {kFichierCreances});
}

}  // namespace qor::torvane::wizards
