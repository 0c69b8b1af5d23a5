/*
 * Builds the set of DBF tables that hands a closed period's receipts or expenses to the accounting
 * programs, zips it and places it in the transfer folder; it also supplies the printed list and
 * the browsing data for those periods. Preparer makes its refusals, reads the documents, fills the
 * tables in a temporary work folder and zips them under a provisional name. Installer then gives
 * the archive its final name and clears out the earlier sets. EffectuerTransfert chains the two
 * and turns a failure of preparation into message_ and a false result. The side, cote, selects
 * tables, queries and file names throughout: cpAvances means expenses and anything else means
 * receipts.
 */
#include "vavuv/closing/transfer_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QUuid>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "vavuv/closing/periodic_statements.h"

namespace qor::vavuv::closing {

namespace {

// For literals with accents, which the source holds as UTF-8; N is for plain ASCII names of
// fields, tables and columns, where Latin-1 gives the same characters.
QString L(const char* t) { return QString::fromUtf8(t); }
QString N(const char* t) { return QString::fromLatin1(t); }
const QString kTag = QStringLiteral("TdmHistoTransfert.EffectuerTransfert");

using F = dbf::DbfField;

// The tables as their receivers check them, field by field: the general-accounting program's
// reception of receipts reads numbers of 5, amounts of 19.3 and the year in 4; the budget program's
// reception of expenses reads the cash office's number and the set's in 4, the expense's in 6, its
// amounts in 20.4 and the régisseur in 40. A different width makes the receiver refuse the set.
const std::vector<F>& champsTrenc() {
    static const std::vector<F> f{{N("ETSNUM"), 'C', 8, 0},  {N("C545"), 'C', 10, 0},  {N("CRNUM"), 'N', 5, 0},
                                  {N("CRTOT"), 'N', 19, 3},  {N("CRCL5"), 'C', 7, 0},  {N("CRRESP"), 'C', 30, 0},
                                  {N("CRBORD"), 'L', 1, 0},  {N("CRADMIS"), 'C', 1, 0}, {N("CRNCHEQ"), 'C', 15, 0}};
    return f;
}
// One row per receipt line. ETSNUM, C545 and CRNUM repeat the values of the receipt's row in
// TRENC, which is what ties the lines to their receipt.
const std::vector<F>& champsTrlenc() {
    static const std::vector<F> f{{N("ETSNUM"), 'C', 8, 0},  {N("C545"), 'C', 10, 0},  {N("CRNUM"), 'N', 5, 0},
                                  {N("CANUM"), 'C', 13, 0},  {N("CATRIM"), 'C', 1, 0}, {N("CRDATE"), 'D', 8, 0},
                                  {N("CRMONT"), 'N', 19, 3}, {N("CRREF"), 'C', 30, 0}, {N("CRCL4"), 'C', 7, 0},
                                  {N("CREXT"), 'C', 1, 0}};
    return f;
}
// A single row describes the whole set of receipts: year, total, period number and whether it is
// sent again.
const std::vector<F>& champsReftre() {
    static const std::vector<F> f{
        {N("XTREANEX"), 'N', 4, 0}, {N("XTRENATP"), 'N', 19, 3}, {N("XTRENTRE"), 'N', 5, 0}, {N("XTREREP"), 'L', 1, 0}};
    return f;
}
// The single row describing a set of expenses. Unlike REFTRE it carries no total, but it names the
// régisseur and gives the bank details of the deposit account.
const std::vector<F>& champsDeptre() {
    static const std::vector<F> f{{N("ANEX"), 'N', 4, 0},   {N("REGREG"), 'C', 40, 0}, {N("RIB"), 'C', 30, 0},
                                  {N("REGNUM"), 'N', 4, 0}, {N("NTRCB"), 'N', 4, 0},   {N("REP"), 'L', 1, 0},
                                  {N("SEPA"), 'C', 1, 0},   {N("BIC"), 'C', 11, 0},    {N("IBAN"), 'C', 34, 0}};
    return f;
}
const std::vector<F>& champsTrdep() {
    static const std::vector<F> f{{N("ETSNUM"), 'C', 8, 0},  {N("C543"), 'C', 10, 0},    {N("DEPNUM"), 'N', 6, 0},
                                  {N("FGRSOC"), 'C', 30, 0}, {N("C5CODE"), 'C', 7, 0},   {N("DEPMONT"), 'N', 20, 4},
                                  {N("DEJA"), 'L', 1, 0}};
    return f;
}
// One row per expense line, tied to its TRDEP row by ETSNUM, C543 and DEPNUM.
const std::vector<F>& champsTrldep() {
    static const std::vector<F> f{{N("ETSNUM"), 'C', 8, 0},   {N("C543"), 'C', 10, 0},   {N("DEPNUM"), 'N', 6, 0},
                                  {N("C4CODE"), 'C', 7, 0},   {N("DEPMNAT"), 'N', 20, 4}, {N("SERVCODE"), 'C', 6, 0},
                                  {N("DEPLIB"), 'C', 30, 0},  {N("C4NCMPTE"), 'C', 10, 0}, {N("DEPDATE"), 'D', 8, 0}};
    return f;
}

// A row of a table being filled, by field name.
class RangDbf {
  public:
    // The record is appended at once, and the chained calls then fill it. If one of them throws,
    // the row stays half filled in memory, which does no harm because the tables are saved only
    // after all their rows are complete.
    explicit RangDbf(dbf::DbfTable& t) : t_(t), r_(t.AppendRecord()) {}
    // Texts longer than their field are cut to it.
    RangDbf& texte(const char* champ, const QString& v) {
        // The limit comes from the table's own definition: a payer's name of 45 characters put in
        // CRRESP, 30 wide, keeps its first 30.
        const int f = index(champ);
        t_.SetString(r_, f, v.left(t_.Field(f).length));
        return *this;
    }
    RangDbf& entier(const char* champ, std::int64_t v) {
        t_.SetInteger(r_, index(champ), v);
        return *this;
    }
    // An amount the field holds exactly, or the set is not written.
    RangDbf& montant(const char* champ, Currency v) {
        // The raw value counts ten-thousandths, so pas is the smallest step the field can show.
        // With 3 decimals pas is 10: 12.345 is raw 123450 and passes, while 12.3456 is raw 123456,
        // leaves 6 and is refused. With 4 decimals pas stays 1 and every amount passes. Refusing
        // rather than rounding keeps the documents, their lines and the total in agreement.
        const int f = index(champ);
        const int d = t_.Field(f).decimals;
        std::int64_t pas = 1;
        for (int i = d; i < 4; ++i) pas *= 10;
        if (v.raw() % pas != 0)
            throw EQorError(QStringLiteral("Le montant %1 n'a pas sa place exacte dans le champ %2.").arg(v.toString(), N(champ)));
        t_.SetCurrency(r_, f, v);
        return *this;
    }
    RangDbf& date(const char* champ, const QDate& v) {
        t_.SetDate(r_, index(champ), v);
        return *this;
    }
    RangDbf& logique(const char* champ, bool v) {
        t_.SetBoolean(r_, index(champ), v);
        return *this;
    }

  private:
    // Held by reference: the table must outlive the row, which is why rows are used as temporaries
    // within one statement.
    dbf::DbfTable& t_;
    int r_;
    // A name missing from the table's definition stops the sending here, so a negative index never
    // reaches the setters.
    int index(const char* champ) const {
        const int f = t_.FieldIndex(N(champ));
        if (f < 0) throw EQorError(QStringLiteral("Champ %1 inconnu.").arg(N(champ)));
        return f;
    }
};

QString chemin(const QString& dossier, const QString& fichier) { return QDir(dossier).filePath(fichier); }

// A work folder of the sending's own under the installation's: two sendings never share files.
class DossierEnvoi {
  public:
    // mkpath also creates the missing parents, so the installation's work folder need not exist
    // beforehand.
    explicit DossierEnvoi(const QString& parent) {
        chemin_ = QDir(parent).filePath(QStringLiteral("envoi-") + QUuid::createUuid().toString(QUuid::Id128));
        if (!QDir().mkpath(chemin_))
            throw EQorError(L("Création du dossier de travail impossible : ") + QDir::toNativeSeparators(chemin_));
    }
    // Runs on an exception too, so a failed sending leaves its work files behind no more than a
    // successful one does. Nothing still needed may therefore remain in this folder when the
    // object goes out of scope.
    ~DossierEnvoi() { QDir(chemin_).removeRecursively(); }
    const QString& Chemin() const { return chemin_; }

  private:
    QString chemin_;
};

}  // namespace

// The quarter is the 13th character of the claim number, kept only when it is 1, 2 or 3. For
// example 2024000012342 gives 2, whereas a 13th character of 4, or a number of 12 characters or
// fewer, gives 0. An empty claim gives 0 as well.
QString TrimestreCreance(const QString& creance) {
    if (creance.size() >= 13) {
        const QChar c = creance.at(12);
        if (c == QLatin1Char('1') || c == QLatin1Char('2') || c == QLatin1Char('3')) return QString(c);
    }
    return QStringLiteral("0");
}

QString TexteCote(int cote) { return cote == cpAvances ? QStringLiteral("DEPENSES") : QStringLiteral("RECETTES"); }

TEnvoiTransfert::~TEnvoiTransfert() = default;

TdmHistoTransfert::TdmHistoTransfert(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie)
    : TdmRegiesMod(dm, ctx, regie) {}

TdmHistoTransfert::~TdmHistoTransfert() = default;

// The kind of set, used both to name the archive and to recognise sets of the same kind already in
// the folder. Both uses must go through here, or earlier and later sets would no longer be found.
QString TdmHistoTransfert::Genre(int cote) { return cote == cpAvances ? QStringLiteral("REGDEP") : QStringLiteral("REGREC"); }

// These names must match the ones ecrireRecettes and ecrireDepenses save under: Preparer checks
// that they exist and then zips this same list.
const QStringList& TdmHistoTransfert::Fichiers(int cote) {
    static const QStringList recettes{QStringLiteral("REFTRE.DBF"), QStringLiteral("TRENC.DBF"), QStringLiteral("TRLENC.DBF")};
    static const QStringList depenses{QStringLiteral("DEPTRE.DBF"), QStringLiteral("TRDEP.DBF"), QStringLiteral("TRLDEP.DBF")};
    return cote == cpAvances ? depenses : recettes;
}

// Identifies the cash office within the archive names, from its establishment and number, so that
// the sets of several offices can be told apart in one folder.
QString TdmHistoTransfert::Partie() const { return PartieEtablissementRegie(regie_.ETABLISSEMENT_ID, regie_.NUMERO); }

// A folder set in travail_ takes precedence over the installation's temporary transfer folder.
QString TdmHistoTransfert::dossierTravail() const { return travail_.isEmpty() ? dm_.GetRepTransfertTemp() : travail_; }

// Returns one entry per document line, with the document's own columns repeated on each. Both
// queries put their columns in the same places so that one loop reads them: on the expense side
// the claim column carries the service, and the reference column the line's label. Sorting by
// document number first brings a document's lines together, which the table writers and the
// printed list rely on to detect a new document.
std::vector<TLigneTransfert> TdmHistoTransfert::Selection(std::int64_t periode, int cote) {
    // Inner joins throughout: a document without a line (an expense without supplier) is not sent.
    const QString sql =
        cote == cpAvances
            ? QStringLiteral(
                  "SELECT P.NUMERO_PERIODE, D.DEPENSE_VAVUV_ID, D.NUMERO, D.MONTANT, F.RAISON_SOCIALE, D.DATE_DEPENSE, M.CODE, "
                  "L.SERVICE, N.CODE, L.LIBELLE, L.MONTANT, N.COMPTE_BUDGET FROM DEPENSES_REGIES D JOIN FOURNISSEURS_REGIES F ON "
                  "F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = "
                  "D.MOYEN_REGLEMENT_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID JOIN "
                  "JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID JOIN PERIODES_AVANCES P ON P.PERIODE_AVANCE_ID = J.PERIODE_AVANCE_ID "
                  "JOIN LIGNES_DEPENSES_REGIES L ON L.DEPENSE_VAVUV_ID = D.DEPENSE_VAVUV_ID JOIN NATURES_DEPENSES_REGIES N ON "
                  "N.NATURE_DEPENSE_VAVUV_ID = L.NATURE_DEPENSE_VAVUV_ID WHERE P.PERIODE_AVANCE_ID = :P AND D.VAVUV_ID = :R "
                  "ORDER BY D.NUMERO, L.LIBELLE, L.LIGNE_DEPENSE_VAVUV_ID")
            : QStringLiteral(
                  "SELECT P.NUMERO_PERIODE, R.RECETTE_REGIE_ID, R.NUMERO, R.MONTANT, R.TIREUR, R.DATE_RECETTE, M.CODE, "
                  "COALESCE(L.NUMERO_CREANCE, ''), N.CODE, L.REFERENCE, L.MONTANT, L.RECETTE_EXTERNE, R.BORDEREAU, R.NUMERO_CHEQUE "
                  "FROM RECETTES_REGIES R JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID "
                  "JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = "
                  "O.JOURNEE_ID JOIN PERIODES_RECETTES P ON P.PERIODE_RECETTE_ID = J.PERIODE_RECETTE_ID JOIN "
                  "LIGNES_RECETTES_REGIES L ON L.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID JOIN NATURES_RECETTES_REGIES N ON "
                  "N.NATURE_RECETTE_VAVUV_ID = L.NATURE_RECETTE_VAVUV_ID WHERE P.PERIODE_RECETTE_ID = :P AND R.VAVUV_ID = :R "
                  "ORDER BY R.NUMERO, N.CODE, L.LIGNE_RECETTE_VAVUV_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("P"), periode}, {QStringLiteral("R"), regie_.VAVUV_ID}});
    std::vector<TLigneTransfert> out;
    // Null and blank columns both come out as an empty text, so callers need no separate test for
    // null.
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneTransfert l;
        l.periode = static_cast<int>(q->Fields(0).AsInteger());
        l.documentId = q->Fields(1).AsLargeInt();
        l.numero = static_cast<int>(q->Fields(2).AsInteger());
        l.montant = q->Fields(3).AsCurrency();
        l.tiers = texte(4);
        // A missing date becomes an invalid QDate rather than some default day.
        l.date = q->Fields(5).IsNull() ? QDate() : q->Fields(5).AsDateTime().date();
        l.moyen = texte(6);
        l.creance = texte(7);
        l.nature = texte(8);
        l.reference = texte(9);
        l.montantLigne = q->Fields(10).AsCurrency();
        // The two queries differ from column 11 on: the expenses have only the budget account
        // there, the receipts have three columns. Reading 12 or 13 on the expense side would go
        // past the end of its query.
        if (cote == cpAvances) {
            l.compteBudget = texte(11);
        } else {
            l.externe = texte(11);
            // True only for the letter O; a null or any other value counts as not on a slip.
            l.bordereau = texte(12) == QLatin1String("O");
            l.cheque = texte(13);
        }
        out.push_back(std::move(l));
    }
    return out;
}

// The aggregate yields a row even when nothing matches, and COALESCE then makes it 0. A period
// that does not exist or belongs to another cash office therefore gives 0, which Preparer refuses.
int TdmHistoTransfert::NumeroPeriode(std::int64_t periode, int cote) {
    const NomsCote& n = Noms(cote);
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COALESCE(MAX(NUMERO_PERIODE), 0) FROM %1 WHERE %2 = :P AND VAVUV_ID = :R")
                                                  .arg(N(n.periodes), N(n.clePeriode)),
                                              {{QStringLiteral("P"), periode}, {QStringLiteral("R"), regie_.VAVUV_ID}}));
}

// Gives an empty text when the cash office has no authorisation on this side, as MAX over no row
// is null and COALESCE replaces it.
QString TdmHistoTransfert::compteRegie(int cote) {
    // The side's account as the authorisation gave it, read from the base.
    return db::ScalarString(dm_.MyConnection(),
                            cote == cpAvances
                                ? QStringLiteral("SELECT COALESCE(MAX(COMPTE_VAVUV_AVANCE), '') FROM REGIES_AVANCES WHERE VAVUV_ID = :R")
                                : QStringLiteral("SELECT COALESCE(MAX(COMPTE_VAVUV_RECETTE), '') FROM REGIES_RECETTES WHERE VAVUV_ID = :R"),
                            {{QStringLiteral("R"), regie_.VAVUV_ID}})
        .trimmed();
}

// Fills the three tables in memory and saves them only at the end, so an amount refused midway
// writes no file. A period without documents still produces all three files: two empty tables and
// a REFTRE row with a zero total.
void TdmHistoTransfert::ecrireRecettes(const QString& dossier, const std::vector<TLigneTransfert>& lignes, int numero,
                                       bool premier) {
    dbf::DbfTable trenc(champsTrenc()), trlenc(champsTrlenc()), reftre(champsReftre());
    const QString etab = regie_.ETABLISSEMENT_ID.trimmed();
    const QString compte = compteRegie(cpRecettes);
    Currency total;
    // The identifier of the last document written; 0 stands for none yet, so the first line opens
    // a document. The test compares neighbours only and needs the order given by Selection.
    std::int64_t precedent = 0;
    for (const TLigneTransfert& l : lignes) {
        // A receipt of 100 with lines of 60 and 40 gives one TRENC row of 100 and two TRLENC rows,
        // and adds 100 to the total, not 200.
        if (l.documentId != precedent) {
            // One row per receipt; the set's total adds each receipt's amount once.
            RangDbf(trenc)
                .texte("ETSNUM", etab)
                .texte("C545", compte)
                .entier("CRNUM", l.numero)
                .montant("CRTOT", l.montant)
                .texte("CRCL5", l.moyen)
                .texte("CRRESP", l.tiers)
                .logique("CRBORD", l.bordereau)
                .texte("CRADMIS", QStringLiteral(" "))
                .texte("CRNCHEQ", l.cheque);
            total += l.montant;
            precedent = l.documentId;
        }
        RangDbf(trlenc)
            .texte("ETSNUM", etab)
            .texte("C545", compte)
            .entier("CRNUM", l.numero)
            .texte("CANUM", l.creance)
            .texte("CATRIM", TrimestreCreance(l.creance))
            .date("CRDATE", l.date)
            .montant("CRMONT", l.montantLigne)
            .texte("CRREF", l.reference)
            .texte("CRCL4", l.nature)
            .texte("CREXT", l.externe);
    }
    // Written after the loop because it needs the finished total. XTREREP is true when the set is
    // not the first sending of this period.
    RangDbf(reftre)
        .entier("XTREANEX", ctx_.anneeExercice)
        .montant("XTRENATP", total)
        .entier("XTRENTRE", numero)
        .logique("XTREREP", !premier);
    trenc.Save(chemin(dossier, QStringLiteral("TRENC.DBF")));
    trlenc.Save(chemin(dossier, QStringLiteral("TRLENC.DBF")));
    reftre.Save(chemin(dossier, QStringLiteral("REFTRE.DBF")));
}

// Works like ecrireRecettes, with no running total since DEPTRE has no field for one. The service
// goes into SERVCODE from l.creance and the label into DEPLIB from l.reference, because Selection
// shares those members between the two sides.
void TdmHistoTransfert::ecrireDepenses(const QString& dossier, const std::vector<TLigneTransfert>& lignes, int numero,
                                       bool premier) {
    dbf::DbfTable deptre(champsDeptre()), trdep(champsTrdep()), trldep(champsTrldep());
    const QString etab = regie_.ETABLISSEMENT_ID.trimmed();
    const QString compte = compteRegie(cpAvances);
    std::int64_t precedent = 0;
    for (const TLigneTransfert& l : lignes) {
        if (l.documentId != precedent) {
            RangDbf(trdep)
                .texte("ETSNUM", etab)
                .texte("C543", compte)
                .entier("DEPNUM", l.numero)
                .texte("FGRSOC", l.tiers)
                .texte("C5CODE", l.moyen)
                .montant("DEPMONT", l.montant)
                .logique("DEJA", false);
            precedent = l.documentId;
        }
        // Written for every line, the first included, so an expense with three lines gives one
        // TRDEP row and three TRLDEP rows with the same DEPNUM.
        RangDbf(trldep)
            .texte("ETSNUM", etab)
            .texte("C543", compte)
            .entier("DEPNUM", l.numero)
            .texte("C4CODE", l.nature)
            .montant("DEPMNAT", l.montantLigne)
            .texte("SERVCODE", l.creance)
            .texte("DEPLIB", l.reference)
            .texte("C4NCMPTE", l.compteBudget)
            .date("DEPDATE", l.date);
    }
    // The deposit account's bank details: the first active deposit means of the advances.
    QString rib, bic, iban;
    // Sorting by identifier makes the choice the same at each sending when several deposit means
    // are active. With none, the three fields are written empty and the sending goes on.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COALESCE(RIB, ''), COALESCE(BIC, ''), COALESCE(IBAN, '') FROM "
                                              "MOYENS_REGLEMENTS_REGIES WHERE VAVUV_AVANCE_ID = :R AND ACTIF = 'O' AND "
                                              "MOYEN_REGLEMENT_REFERENCE_ID IN ('DEPOTT', 'DEPOTC', 'DEPOTE') "
                                              "ORDER BY MOYEN_REGLEMENT_VAVUV_ID LIMIT 1"),
                               {{QStringLiteral("R"), regie_.VAVUV_ID}});
    if (!q->IsEmpty()) {
        rib = q->Fields(0).AsString().trimmed();
        bic = q->Fields(1).AsString().trimmed();
        iban = q->Fields(2).AsString().trimmed();
    }
    // Only a value beginning with O counts as yes; everything else, an empty text included, is
    // written as N.
    const QString sepa = db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")).trimmed();
    RangDbf(deptre)
        .entier("ANEX", ctx_.anneeExercice)
        .texte("REGREG", regie_.REGISSEUR.trimmed())
        .texte("RIB", rib)
        .entier("REGNUM", regie_.NUMERO)
        .entier("NTRCB", numero)
        .logique("REP", !premier)
        .texte("SEPA", sepa.startsWith(QLatin1Char('O')) ? QStringLiteral("O") : QStringLiteral("N"))
        .texte("BIC", bic)
        .texte("IBAN", iban);
    deptre.Save(chemin(dossier, QStringLiteral("DEPTRE.DBF")));
    trdep.Save(chemin(dossier, QStringLiteral("TRDEP.DBF")));
    trldep.Save(chemin(dossier, QStringLiteral("TRLDEP.DBF")));
}

// Refuses with an exception, in an order that matters: every check on the folder, the period
// number and the sets already present comes before the first file is written. What it returns is
// an archive complete in the destination but not yet under its final name, and the earlier sets
// are still there; the caller must pass it to Installer to finish the sending.
std::unique_ptr<TEnvoiTransfert> TdmHistoTransfert::Preparer(std::int64_t periode, int cote, bool premierEnvoi,
                                                             const QString& destination) {
    const QString genre = Genre(cote);
    const QString partie = Partie();
    const QString dossier = NormaliserDossierTransfert(destination);
    if (dossier.isEmpty()) throw EQorError(QStringLiteral("Vous devez renseigner le dossier de transfert"));
    if (!QFileInfo(dossier).isDir())
        throw EQorError(L("Dossier de transfert introuvable : ") + QDir::toNativeSeparators(dossier));
    const int numero = NumeroPeriode(periode, cote);
    // 0 is NumeroPeriode's answer for a period not found for this cash office.
    if (numero < 1) throw EQorError(L("La période à transférer n'existe pas."));
    // A later period's set waiting in the folder is never replaced by an earlier one.
    const QString suivant = TdmTransferts::TransfertSuivant(dossier, genre, partie, ctx_.anneeExercice, numero);
    if (!suivant.isEmpty())
        throw EQorError(L("Le dossier de transfert contient le transfert d'une période suivante, %1, qui n'a peut-être pas "
                          "été réceptionné : il n'est pas remplacé. Le transfert de la période %2 n'est pas effectué.")
                            .arg(suivant)
                            .arg(numero));
    // The earlier sets this one replaces: one its receiver has not recorded is never removed.
    std::vector<TEnvoiTransfert::Retire> retires;
    // Hidden files are listed too, so a set that carries the hidden attribute is checked like the
    // others.
    for (const QString& f : QDir(dossier).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const int n = NumeroZipDuGenre(f, genre, partie, ctx_.anneeExercice);
        // A negative number marks a file that is not a set of this kind, office and year. A set of
        // the same number is passed over as well: sending a period again replaces its own set
        // without asking whether that was received.
        if (n < 0 || n >= numero) continue;
        // Three answers are possible: received, not received, or unknown. Only a definite no stops
        // the sending. When sending period 5, a set of period 4 not yet recorded throws, whereas
        // one whose reception cannot be known goes on the list to be removed. Number 0 is not
        // looked up and counts as unknown.
        const std::optional<bool> recu = n > 0 ? Receptionne(n, cote) : std::nullopt;
        if (recu && !*recu)
            throw EQorError(dm_.GetMessageTexte(37) + QLatin1Char('\r') +
                            L("Le transfert %1 attend encore sa réception dans le dossier de transfert : il n'est pas "
                              "remplacé. Le transfert de la période %2 n'est pas effectué.")
                                .arg(f)
                                .arg(numero));
        // Only noted here for the report; the removal is left to Installer, once the new set is in
        // place.
        retires.push_back({f, recu});
    }
    const std::vector<TLigneTransfert> lignes = Selection(periode, cote);
    auto envoi = std::unique_ptr<TEnvoiTransfert>(new TEnvoiTransfert);
    envoi->retires_ = std::move(retires);
    envoi->genre_ = genre;
    envoi->partie_ = partie;
    envoi->destination_ = dossier;
    envoi->numero_ = numero;
    // May be 0: a period without any line is still sent, and the caller can tell from this count.
    envoi->lignes_ = static_cast<int>(lignes.size());
    envoi->nom_ = NomZipTransfert(genre, partie, ctx_.anneeExercice, numero, QStringLiteral(".zip"));
    {
        // The inner block bounds the work folder's life: it is deleted at the closing brace, after
        // the archive has been written from it.
        DossierEnvoi travail(dossierTravail());
        try {
            if (cote == cpAvances)
                ecrireDepenses(travail.Chemin(), lignes, numero, premierEnvoi);
            else
                ecrireRecettes(travail.Chemin(), lignes, numero, premierEnvoi);
        } catch (const EQorError&) {
            throw;
        } catch (const std::exception& e) {
            throw EQorError(L("Ecriture des fichiers du transfert impossible : ") + QString::fromUtf8(e.what()));
        }
        // Checked on disk before zipping, so that an archive lacking one of the three tables is
        // never produced.
        if (!TdmTransferts::FichiersPresents(travail.Chemin(), Fichiers(cote)))
            throw EQorError(L("Les fichiers du transfert n'ont pas pu être écrits dans le dossier de travail."));
        // A hidden name of this sending's own: two sendings into one folder never share it.
        envoi->zip_ = std::make_unique<TZipEnvoi>(dossier, genre,
                                                  partie + QLatin1Char('_') + QString::number(numero) + QLatin1Char('_') +
                                                      QUuid::createUuid().toString(QUuid::Id128).left(8));
        // The log records the likely causes, while the original exception goes on to the caller
        // with its own message.
        try {
            envoi->zip_->Ecrire(travail.Chemin(), Fichiers(cote));
        } catch (const std::exception&) {
            dm_.Log('W',
                    L("ZID: Création du fichier de transfert impossible.  Vérifier l'espace disponible et "
                      "les droits "
                      "d'écriture du dossier de transfert."),
                    kTag);
            throw;
        }
    }
    // Optional hook, called when the archive is complete and the work folder gone, but before
    // anything in the destination has been replaced.
    if (apresEcriture_) apresEcriture_();
    return envoi;
}

QString TEnvoiTransfert::CompteRendu() const {
    QStringList r;
    // The test is whether an answer exists, not what it is. That is enough because Preparer throws
    // on a negative answer, so a value present here is always true; an absent one gives the
    // wording that says nothing about reception.
    for (const Retire& x : retires_)
        r << (x.recu ? L("Le transfert précédent %1, réceptionné, est retiré du dossier de transfert.").arg(x.nom)
                     : L("Le transfert précédent %1 est retiré du dossier de transfert.").arg(x.nom));
    return r.join(QLatin1Char('\r'));
}

// Gives no answer when the cash office's flag for the receiving accounting program is off, since
// the lookup is then skipped. For expenses the number looked up combines office and period: period
// 7 of office 12 is 12007. For receipts it is the period number alone.
std::optional<bool> TdmHistoTransfert::Receptionne(int numero, int cote) {
    if (cote == cpAvances ? !regie_.comptaBudgetaire : !regie_.comptaGenerale) return std::nullopt;
    return TransfertRecu(cote == cpAvances ? numero + 1000 * regie_.NUMERO : numero, cote);
}

// Expects the number as the receiver records it, already combined with the office's on the expense
// side. The expense lookup filters on the establishment and that number only, so the combination
// is what separates two offices; the receipts lookup separates them by account.
bool TdmHistoTransfert::TransfertRecu(int transfert, int cote) {
    if (cote == cpAvances)
        return db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N"),
                          {{QStringLiteral("E"), regie_.ETABLISSEMENT_ID.trimmed()}, {QStringLiteral("N"), transfert}});
    // The account the set names (C545); accounts are per establishment: another establishment's
    // account of the same number is not this cash office's.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM RECEPTIONS_VAVUV R JOIN HABILITATIONS_REGIES_RECETTES H ON "
                                     "H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID JOIN COMPTES_CG C ON "
                                     "C.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID WHERE R.NUMERO_JOURNAL = :N AND "
                                     "C.ETABLISSEMENT_ID = :E AND C.NUMERO = (SELECT TRIM(COMPTE_VAVUV_RECETTE) FROM REGIES_RECETTES "
                                     "WHERE VAVUV_ID = :R)"),
                      {{QStringLiteral("N"), transfert},
                       {QStringLiteral("R"), regie_.VAVUV_ID},
                       {QStringLiteral("E"), regie_.ETABLISSEMENT_ID.trimmed()}});
}

// Puts the new set in place first and removes the earlier ones afterwards, so a failed
// installation leaves the folder's previous set untouched. A false result always comes with the
// reason in message_, which is also logged.
bool TdmHistoTransfert::Installer(TEnvoiTransfert& envoi) {
    message_.clear();
    TdmTransferts kit(dm_, ctx_);
    const QString dossier = QDir::toNativeSeparators(envoi.destination_);
    // The last test looks at the disk itself instead of relying on the return value alone. The
    // order matters: zip_ must be known to exist before it is used.
    if (!envoi.zip_ || !envoi.zip_->Installer(envoi.nom_) || !QFileInfo(QDir(envoi.destination_).filePath(envoi.nom_)).isFile()) {
        message_ = L("Le transfert %1 n'a pas pu être placé dans le dossier %2.").arg(envoi.nom_, dossier);
        dm_.Log('W', message_, kTag);
        return false;
    }
    // Filled by the removal when a later period's set is what stopped it. Left empty, it means an
    // earlier file could not be deleted, and in that case the new set stays in the folder although
    // the result is false.
    QString suivant;
    if (!kit.supprimerTransfertsPrecedents(envoi.destination_, envoi.genre_, envoi.partie_, envoi.nom_, &suivant)) {
        if (suivant.isEmpty()) {
            message_ = L("Le transfert %1 est dans le dossier %2, mais un transfert précédent n'a pas pu être supprimé.")
                           .arg(envoi.nom_, dossier);
        } else {
            // A later period's set came in meanwhile (another workstation's closing): it stays the only
            // one its receiver finds; the earlier set just put in place is taken back.
            QFile::remove(QDir(envoi.destination_).filePath(envoi.nom_));
            message_ = L("Le dossier %1 contient le transfert d'une période suivante, %2, qui est gardé : le transfert %3 "
                         "n'est pas effectué.")
                           .arg(dossier, suivant, envoi.nom_);
        }
        dm_.Log('W', message_, kTag);
        return false;
    }
    return true;
}

// The whole sending in one call. A refusal thrown by Preparer ends here as message_, a log entry
// and false, so the caller has a single way to learn of it whichever step refused.
bool TdmHistoTransfert::EffectuerTransfert(std::int64_t periode, int cote, bool premierEnvoi, const QString& destination) {
    message_.clear();
    std::unique_ptr<TEnvoiTransfert> envoi;
    try {
        envoi = Preparer(periode, cote, premierEnvoi, destination);
    } catch (const std::exception& e) {
        message_ = QString::fromUtf8(e.what());
        dm_.Log('W', message_, kTag);
        return false;
    }
    return Installer(*envoi);
}

// Returns null when the period has no line, so the caller must test the result before printing. It
// reads through Selection, as the sending does, and so lists the same documents.
std::unique_ptr<report::Report> TdmHistoTransfert::EditerTransfert(std::int64_t periode, int cote, bool reprise) {
    using namespace qor::report;
    const bool recettes = cote != cpAvances;
    // Refreshed only outside a transaction; within one, the reading stays in the view that
    // transaction already has.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const std::vector<TLigneTransfert> lignes = Selection(periode, cote);
    if (lignes.empty()) return nullptr;
    // The values given to addRow below follow this order, so a column added here must be added
    // there at the same place. DOCUMENT is carried in the data but no printed column shows it.
    auto source = std::make_unique<TableDataSource>(QStringList{N("DOCUMENT"), N("NUM"), N("DATE"), N("TOTAL"), N("MOYEN"),
                                                                N("TIERS"), N("CHEQUE"), N("CREANCE"), N("TRIM"), N("NATURE"),
                                                                N("MONTANT"), N("REFERENCE")});
    Currency total;
    std::int64_t precedent = 0;
    for (const TLigneTransfert& l : lignes) {
        // The document's own columns once, on its first line.
        const bool premiere = l.documentId != precedent;
        // The document's amount is repeated on each of its lines, so it is added only on the
        // first, as in the sent set's total.
        if (premiere) total += l.montant;
        precedent = l.documentId;
        // The quarter has a meaning for receipts only, since for expenses creance holds a service
        // code; the row below leaves it blank there and also where it is 0.
        const QString trim = TrimestreCreance(l.creance);
        source->addRow({QString::number(l.documentId), premiere ? QString::number(l.numero) : QString(),
                        premiere ? l.date.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                        premiere ? MontantToStr(l.montant) : QString(), premiere ? l.moyen : QString(),
                        premiere ? l.tiers : QString(), premiere ? l.cheque : QString(), l.creance,
                        recettes && trim != QLatin1String("0") ? trim : QString(), l.nature, MontantToStr(l.montantLigne),
                        l.reference});
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(recettes ? L("Aperçu/Impression des encaissements de la période")
                           : L("Aperçu/Impression des décaissements de la période"));
    rep->setDocumentName(QStringLiteral("Transfert fin de periode"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    // The period number can be taken from the first line because an empty selection has already
    // returned. The date is the session's working date, not the period's.
    const QString titre = QStringLiteral("LISTE DES %1 DE LA PERIODE %2 AU %3")
                              .arg(recettes ? QStringLiteral("ENCAISSEMENTS") : QStringLiteral("DECAISSEMENTS"))
                              .arg(lignes.front().periode)
                              .arg(ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")));
    PreparerDocument(*rep, titre);
    // Height of one line of print, from which the heights of all the bands below are worked out.
    constexpr double h = 4.5;
    if (reprise) {
        Band& t = rep->addBand(BandKind::Title);
        t.addText(QStringLiteral("REPRISE DE TRANSFERT"), QRectF(0, h, 274, h)).setAlignment(Qt::AlignHCenter);
        t.setHeight(2 * h + 1);
    }
    // One printed column: title, source field, left edge, width and whether its values are aligned
    // right. The header and detail bands are both drawn from the same list, which keeps them in
    // line.
    struct Colonne {
        QString titre;
        const char* champ;
        double x, w;
        bool droite;
    };
    // Each left edge is the previous one plus its width: 0, 14, 32, 56, 73.5, then 116. A changed
    // width means moving every column after it.
    std::vector<Colonne> cols{{QStringLiteral("Num."), "NUM", 0, 14, true},
                              {QStringLiteral("Date"), "DATE", 14, 18, false},
                              {QStringLiteral("Montant Total"), "TOTAL", 32, 24, true},
                              {L("Moyen de\nrèglement"), "MOYEN", 56, 17.5, false},
                              {recettes ? QStringLiteral("Partie versante") : QStringLiteral("Fournisseur"), "TIERS", 73.5, 42.5, false}};
    // Both branches fill the space from 116 to 176: 26, 24 and 10 for receipts, a single 60 for
    // expenses. The columns added after them can thus keep fixed places, ending at 274.
    if (recettes) {
        cols.push_back({L("Numéro de chèque"), "CHEQUE", 116, 26, false});
        cols.push_back({L("Créance"), "CREANCE", 142, 24, false});
        cols.push_back({QStringLiteral("Trim."), "TRIM", 166, 10, false});
    } else {
        cols.push_back({QStringLiteral("Service"), "CREANCE", 116, 60, false});
    }
    cols.push_back({recettes ? QStringLiteral("Nature de recettes") : L("Nature de dépenses"), "NATURE", 176, 24, false});
    cols.push_back({QStringLiteral("Montant"), "MONTANT", 200, 24, true});
    cols.push_back({L("Référence"), "REFERENCE", 224, 50, false});
    Band& tete = rep->addBand(BandKind::PageHeader);
    for (const Colonne& c : cols) {
        auto& t = tete.addText(c.titre, QRectF(c.x, 0, c.w, 2 * h));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
        t.setWordWrap(true);  // a title too long for its column takes the frame's second line
    }
    tete.setHeight(2 * h + 1);
    Band& d = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // Values are set in by 0.5 on each side so that they do not touch the edges of the framed
        // titles.
        auto& t = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, h));
        if (c.droite) t.setAlignment(Qt::AlignRight);
    }
    d.setHeight(h);
    Band& totaux = rep->addBand(BandKind::Summary);
    totaux.addText(L("Total général"), QRectF(0, 1, 30, h)).setBold(true);
    // The width of 23.5 ends the total at 55.5, the same right edge as the amounts above it: their
    // column starts at 32, is 24 wide and is set in by 0.5.
    totaux.addText(MontantToStr(total), QRectF(32, 1, 23.5, h)).setAlignment(Qt::AlignRight);
    totaux.setHeight(h + 2);
    return rep;
}

// Lists the side's periods from the latest number to the earliest. The table and column names come
// from Noms, so one query serves both sides; only those fixed names are put into the text, and the
// cash office goes in as a parameter.
std::vector<TNoeudTransfert> TdmHistoTransfert::ConstruireArbre(int cote) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const NomsCote& n = Noms(cote);
    // Each period with the sum of its documents' lines; one whose days hold no line is not listed.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT P.%1, P.NUMERO_PERIODE, P.DATE_PERIODE, SUM(L.MONTANT) FROM %2 P JOIN JOURNEES J ON J.%1 = P.%1 "
                       "JOIN OPERATIONS_REGIES O ON O.JOURNEE_ID = J.JOURNEE_ID JOIN %3 D ON D.OPERATION_VAVUV_ID = "
                       "O.OPERATION_VAVUV_ID JOIN %4 L ON L.%5 = D.%6 WHERE P.VAVUV_ID = :R GROUP BY P.%1, P.NUMERO_PERIODE, "
                       "P.DATE_PERIODE ORDER BY P.NUMERO_PERIODE DESC")
            .arg(N(n.clePeriode), N(n.periodes), N(n.documents), N(n.lignes), N(n.lienLigne), N(n.cleDocument)),
        {{QStringLiteral("R"), regie_.VAVUV_ID}});
    std::vector<TNoeudTransfert> r;
    // The query gives the period's identifier first and its number second, while the node wants
    // the number first, hence the order of the field indexes.
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({static_cast<int>(q->Fields(1).AsInteger()), 2, q->Fields(0).AsLargeInt(), q->Fields(2).AsDateTime(),
                     q->Fields(3).AsCurrency()});
    return r;
}

// Lists the documents from the latest date to the earliest, then by descending number within a
// date. The lines are not joined, so a document without any line appears here although Selection
// leaves it out of the sending.
std::vector<TDocumentTransfert> TdmHistoTransfert::Documents(std::int64_t periode, int cote) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const NomsCote& n = Noms(cote);
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT D.NUMERO, D.%1, D.MONTANT FROM %2 D JOIN OPERATIONS_REGIES O ON "
                                              "O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = "
                                              "O.JOURNEE_ID WHERE J.%3 = :P AND D.VAVUV_ID = :R ORDER BY D.%1 DESC, D.NUMERO DESC")
                                   .arg(N(n.dateDocument), N(n.documents), N(n.clePeriode)),
                               {{QStringLiteral("P"), periode}, {QStringLiteral("R"), regie_.VAVUV_ID}});
    std::vector<TDocumentTransfert> r;
    // A document without a date gets an invalid QDateTime and is still listed.
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({static_cast<int>(q->Fields(0).AsInteger()), q->Fields(1).IsNull() ? QDateTime() : q->Fields(1).AsDateTime(),
                     q->Fields(2).AsCurrency()});
    return r;
}

}  // namespace qor::vavuv::closing
