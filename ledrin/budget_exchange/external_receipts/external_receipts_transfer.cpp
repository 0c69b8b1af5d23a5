/*
 * Sends the outcome of external receipts, accepted or refused, to a pair of DBF files, and builds
 * the printed list that goes with them. Viewing a list sets the filter; opening the edition starts
 * a transaction and loads the two receipt lists under that filter; finishing numbers or re-reads
 * the transfer, writes the files from those same lists, commits, and then gives the files their
 * final names. The transaction stays open between edition and finish, so the calls must come in
 * that order. Throughout, a negative transfer id means receipts not yet sent.
 */
#include "ledrin/budget_exchange/external_receipts/external_receipts_transfer.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <cstdio>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file_set.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kFactures = QStringLiteral("FACTURESR.DBF");
const QString kEntete = QStringLiteral("QORR.DBF");

// A stored text wins over the table. An unknown or empty code gives "Autre motif", so a refusal is
// not printed without a reason.
QString libelleMotif(const QString& code, const QString& stocke) {
    if (!stocke.isEmpty()) return stocke;
    static const std::vector<std::pair<const char*, const char*>> motifs{
        {"D", "Dépassement de crédits"}, {"I", "Imputation Incorrecte"}, {"R", "Pièce d'origine Rejetée"},
        {"N", "Compte anormalement négatif"}, {"A", "Autre"}, {"T", "Pièce déjà traitée"},
        {"P", "Pièce d'origine manquante"}, {"M", "Avoir précédent non traité"}};
    for (const auto& [c, l] : motifs)
        if (code == QLatin1String(c)) return QString::fromUtf8(l);
    return QStringLiteral("Autre motif");
}

}  // namespace

// The order matters: the records' file is first and the header second, and Terminer and
// EcrireFichiers rely on those positions.
QStringList FichiersTessaly() { return {kFactures, kEntete}; }

TdmTessalyTransfert::TdmTessalyTransfert(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

TdmTessalyTransfert::~TdmTessalyTransfert() = default;

// Loads either the accepted or the refused receipts, for one transfer or for those not yet sent.
// The joins to the account and the transfer are outer ones, so a receipt lacking either is still
// returned. The :t parameter is bound only when the statement contains it. CURDATE() makes the
// record date the database's current day at the time of selection. The two pieces cut from the
// reference, 4 characters from position 10 and 5 from position 20, match the widths of BORD and
// ORDRE in the file.
std::vector<RecetteTessaly> TdmTessalyTransfert::selectionner(bool acceptees, std::int64_t transfertId) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT x.RECETTE_EXT_RECEPT_ID, x.OPERATION_BUDGETAIRE_ID, x.ETABLISSEMENT_ID, x.FACTURE, x.AVOIR, "
            "CURDATE(), x.SERVICE, x.DOMAINE, x.ACTIVITE, x.COMPTE_CL7, c.NUMERO, TRIM(SUBSTRING(o.REFECRIT, 10, 4)), "
            "TRIM(SUBSTRING(o.REFECRIT, 20, 5)), o.ETAT_ECRITURE, o.REJET, o.COMMENTAIRE_REJET, x.MONTANT, x.DEBITEUR, "
            "t.NUMERO, t.DATE_TRANSFERT, x.EXTOURNE FROM RECETTES_EXT_RECEPTIONNEES x "
            "JOIN OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = x.OPERATION_BUDGETAIRE_ID "
            "LEFT JOIN COMPTES_CG c ON c.COMPTE_CG_ID = o.COMPTE_LIAISON_ID "
            "LEFT JOIN TRANSFERTS_REC_EXT t ON t.TRANSFERT_REC_EXT_ID = x.TRANSFERT_REC_EXT_ID "
            "WHERE x.ETABLISSEMENT_ID = :e AND COALESCE(o.ETAT_ECRITURE, '') <> '' AND o.DATE_VALIDATION IS NOT NULL AND ") +
            (acceptees ? QStringLiteral("o.ETAT_ECRITURE = 'OK'") : QStringLiteral("o.ETAT_ECRITURE IN ('RC', 'RA')")) +
            (transfertId < 0 ? QStringLiteral(" AND x.TRANSFERT_REC_EXT_ID IS NULL")
                             : QStringLiteral(" AND x.TRANSFERT_REC_EXT_ID = :t")) +
            QStringLiteral(" ORDER BY x.FACTURE, x.AVOIR, x.RECETTE_EXT_RECEPT_ID"),
        transfertId < 0 ? db::NamedValues{{QStringLiteral("e"), ctx_.etablissementId}}
                        : db::NamedValues{{QStringLiteral("e"), ctx_.etablissementId},
                                          {QStringLiteral("t"), static_cast<long long>(transfertId)}});
    std::vector<RecetteTessaly> r;
    // Fields are read by their position in the SELECT list, so a column added there shifts the
    // numbers below. NULL becomes an empty string and texts lose their surrounding spaces.
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    for (q->First(); !q->Eof(); q->Next()) {
        RecetteTessaly x;
        x.id = q->Fields(0).AsLargeInt();
        x.operationId = q->Fields(1).AsLargeInt();
        x.etsnum = texte(2);
        x.factn = texte(3);
        x.avoir = q->Fields(4).AsLargeInt();
        x.redate = q->Fields(5).AsDate();
        x.service = texte(6);
        x.domaine = texte(7);
        x.activite = texte(8);
        x.compte7 = texte(9);
        x.compte4 = texte(10);
        x.bord = texte(11);
        x.ordre = texte(12);
        x.etat = texte(13);
        x.mrefus = texte(14);
        // Read without the helper, so the refusal comment keeps its spaces as stored.
        x.crefus = q->Fields(15).IsNull() ? QString() : q->Fields(15).AsString();
        x.montant = q->Fields(16).AsCurrency();
        // A non-zero credit note number turns the amount negative, so that totals come out net: an
        // invoice of 100.00 and a credit note stored as 30.00 add up to 70.00. The printed list
        // removes the sign again for the single lines.
        if (x.avoir != 0) x.montant = -x.montant;
        x.debiteur = texte(17);
        // 0 stands for a receipt that belongs to no transfer yet, the same convention as the
        // number given to CreerEtatTessaly.
        x.numeroTransfert = q->Fields(18).IsNull() ? 0 : q->Fields(18).AsInteger();
        if (!q->Fields(19).IsNull()) x.dateTransfert = q->Fields(19).AsDate();
        x.extourne = texte(20) == QLatin1String("O");
        if (!acceptees) x.libelleRefus = libelleMotif(x.mrefus, QString());
        r.push_back(x);
    }
    return r;
}

// Both lists are emptied first, so a kind excluded by the filter stays empty instead of keeping
// rows from an earlier selection. The filter is the one left by the last
// VoirListeRecettesExternes: 'A' skips the refused, 'R' skips the accepted, another value loads
// both.
void TdmTessalyTransfert::SelectionnerRecettes(std::int64_t transfertId) {
    acceptees_.clear();
    refusees_.clear();
    if (filtre_ != QLatin1Char('R')) acceptees_ = selectionner(true, transfertId);
    if (filtre_ != QLatin1Char('A')) refusees_ = selectionner(false, transfertId);
}

// On true the transaction is left open and the lists are ready for printing and for Terminer; the
// caller ends it with Terminer or AbandonnerEdition. On false nothing matched and no transaction
// remains.
bool TdmTessalyTransfert::OuvrirEdition(std::int64_t transfertId) {
    // The old guard is destroyed before the new one is built. With the assignment alone, the new
    // guard would be constructed while the previous one was still alive.
    transaction_.reset();
    transaction_ = std::make_unique<TransactionGuard>(dm_);
    SelectionnerRecettes(transfertId);
    if (acceptees_.empty() && refusees_.empty()) {
        transaction_.reset();
        return false;
    }
    return true;
}

// Drops the guard without a commit. The lists stay filled, but Terminer then refuses to run until
// OuvrirEdition is called again.
void TdmTessalyTransfert::AbandonnerEdition() { transaction_.reset(); }

std::vector<TransfertTessaly> TdmTessalyTransfert::VoirListeTransferts() {
    try {
        auto t = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT TRANSFERT_REC_EXT_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_REC_EXT "
                                                  "WHERE ETABLISSEMENT_ID = :e AND GENRE = 'T' ORDER BY NUMERO DESC"),
                                   {{QStringLiteral("e"), ctx_.etablissementId}});
        std::vector<TransfertTessaly> r;
        // The two flags stay false because this list does not work out which kinds a transfer
        // holds; ArbreTransferts does. A missing date becomes an invalid QDate.
        for (t->First(); !t->Eof(); t->Next())
            r.push_back({t->Fields(0).AsLargeInt(), t->Fields(1).AsInteger(),
                         t->Fields(2).IsNull() ? QDate() : t->Fields(2).AsDate(), false, false});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('E',
                QStringLiteral("LEDRIN : erreur lors de la recherche des transferts vers Tessaly de l'établissement ") +
                    ctx_.etablissementId + QStringLiteral(" : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmTessalyTransfert.VoirListeTransferts"));
        throw;
    }
}

// Wraps arbreTransferts so that a database error is logged with its context and still reaches the
// caller.
std::vector<TransfertTessaly> TdmTessalyTransfert::ArbreTransferts() {
    try {
        return arbreTransferts();
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("LEDRIN : erreur lors de la création de l'arbre des transferts : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmTessalyTransfert.ArbreTransferts"));
        throw;
    }
}

std::vector<TransfertTessaly> TdmTessalyTransfert::arbreTransferts() {
    // The list starts with one default node, placed ahead of the transfers, for the receipts not
    // yet sent.
    std::vector<TransfertTessaly> r(1);
    auto t = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT TRANSFERT_REC_EXT_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_REC_EXT "
                                              "WHERE ETABLISSEMENT_ID = :e AND GENRE = 'T' ORDER BY NUMERO"),
                               {{QStringLiteral("e"), ctx_.etablissementId}});
    for (t->First(); !t->Eof(); t->Next())
        r.push_back({t->Fields(0).AsLargeInt(), t->Fields(1).AsInteger(),
                     t->Fields(2).IsNull() ? QDate() : t->Fields(2).AsDate(), false, false});
    // The kinds each node holds, in one statement.
    auto k = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(x.TRANSFERT_REC_EXT_ID, -1), MAX(o.ETAT_ECRITURE = 'OK'), "
                       "MAX(o.ETAT_ECRITURE IN ('RC', 'RA')) FROM RECETTES_EXT_RECEPTIONNEES x JOIN OPERATIONS_BUDGETAIRES o "
                       "ON o.OPERATION_BUDGETAIRE_ID = x.OPERATION_BUDGETAIRE_ID WHERE x.ETABLISSEMENT_ID = :e AND "
                       "COALESCE(o.ETAT_ECRITURE, '') <> '' AND o.DATE_VALIDATION IS NOT NULL "
                       "GROUP BY COALESCE(x.TRANSFERT_REC_EXT_ID, -1)"),
        {{QStringLiteral("e"), ctx_.etablissementId}});
    // Receipts without a transfer are grouped under -1, the id a node must have to receive their
    // flags. MAX over a comparison gives 1 as soon as one row satisfies it: a transfer with states
    // OK, OK and RA gets both flags. A node without matching receipts keeps both at false, and a
    // group without a node is ignored.
    for (k->First(); !k->Eof(); k->Next())
        for (TransfertTessaly& n : r)
            if (n.id == k->Fields(0).AsLargeInt()) {
                n.acceptees = k->Fields(1).AsInteger() != 0;
                n.refusees = k->Fields(2).AsInteger() != 0;
            }
    return r;
}

// Besides returning the rows, this stores the kind as the filter for the next edition, so what is
// printed and sent follows the list last viewed. The filter is set before the query runs and
// therefore changes even if the query fails.
std::vector<LigneRecetteTessaly> TdmTessalyTransfert::VoirListeRecettesExternes(std::int64_t transfertId, QChar genre) {
    filtre_ = genre;
    // A kind other than 'A' or 'R' means both, that is, receipts whose entry has some state; NULL
    // and empty states are left out.
    const QString etat = genre == QLatin1Char('A')   ? QStringLiteral(" AND o.ETAT_ECRITURE = 'OK'")
                         : genre == QLatin1Char('R') ? QStringLiteral(" AND o.ETAT_ECRITURE IN ('RC', 'RA')")
                                                     : QStringLiteral(" AND COALESCE(o.ETAT_ECRITURE, '') <> ''");
    // The named values mirror the condition built below: :t exists in the statement only for a
    // real transfer.
    const db::NamedValues v = transfertId < 0 ? db::NamedValues{{QStringLiteral("e"), ctx_.etablissementId}}
                                              : db::NamedValues{{QStringLiteral("e"), ctx_.etablissementId},
                                                                {QStringLiteral("t"), static_cast<long long>(transfertId)}};
    // The validation date is tested for receipts not yet sent; for an existing transfer, belonging
    // to it is enough.
    const QString transfert = transfertId < 0
                                  ? QStringLiteral(" AND x.TRANSFERT_REC_EXT_ID IS NULL AND o.DATE_VALIDATION IS NOT NULL")
                                  : QStringLiteral(" AND x.TRANSFERT_REC_EXT_ID = :t");
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT x.FACTURE, x.AVOIR, TRIM(SUBSTRING(o.REFECRIT, 10, 4)), TRIM(SUBSTRING(o.REFECRIT, 20, 5)), "
                           "CONCAT_WS(' - ', x.SERVICE, x.DOMAINE, x.ACTIVITE, x.COMPTE_CL7), c.NUMERO, x.MONTANT, x.DEBITEUR, "
                           "o.ETAT_ECRITURE FROM RECETTES_EXT_RECEPTIONNEES x JOIN OPERATIONS_BUDGETAIRES o ON "
                           "o.OPERATION_BUDGETAIRE_ID = x.OPERATION_BUDGETAIRE_ID LEFT JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
                           "o.COMPTE_LIAISON_ID WHERE x.ETABLISSEMENT_ID = :e") +
                transfert + etat + QStringLiteral(" ORDER BY x.FACTURE, x.AVOIR"),
            v);
        std::vector<LigneRecetteTessaly> r;
        const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
        // A credit note number of 0 is shown as blank. The amount, field 6, goes last in the row
        // and keeps its stored sign here, unlike in selectionner.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({texte(0), q->Fields(1).AsLargeInt() ? texte(1) : QString(), texte(2), texte(3), texte(4),
                         texte(5), texte(7), texte(8), q->Fields(6).AsCurrency()});
        return r;
    } catch (const std::exception&) {
        dm_.Log('E', QStringLiteral("LEDRIN : erreur lors de la sélection des recettes externes de l'établissement ") +
                         ctx_.etablissementId,
                QStringLiteral("TdmTessalyTransfert.VoirListeRecettesExternes"));
        throw;
    }
}

// Finds the number and date of a transfer that is being done again. The establishment is part of
// the condition, so an id from another establishment is reported as missing, just like a deleted
// one.
std::pair<int, QDate> TdmTessalyTransfert::LireTransfert(std::int64_t transfertId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUMERO, DATE_TRANSFERT FROM TRANSFERTS_REC_EXT WHERE "
                                              "TRANSFERT_REC_EXT_ID = :t AND ETABLISSEMENT_ID = :e AND GENRE = 'T'"),
                               {{QStringLiteral("t"), static_cast<long long>(transfertId)},
                                {QStringLiteral("e"), ctx_.etablissementId}});
    if (q->IsEmpty()) throw EQorError(QStringLiteral("Le transfert à reprendre n'existe plus."));
    return {q->Fields(0).AsInteger(), q->Fields(1).IsNull() ? QDate() : q->Fields(1).AsDate()};
}

// Records a new transfer and attaches the loaded receipts to it; the id is returned and the number
// comes back through the parameter. It has to run inside the open transaction, because a failure
// halfway through the receipts relies on the caller dropping the insert and the earlier updates
// together.
std::int64_t TdmTessalyTransfert::CreerTransfert(int& numero) {
    db::Connection& cx = dm_.MyConnection();
    // Numbers run separately for each establishment: a highest number of 7 gives 8, and an
    // establishment without transfers starts at 1 because MAX over no rows is NULL.
    numero = static_cast<int>(db::ScalarInteger(
        cx, QStringLiteral("SELECT COALESCE(MAX(NUMERO) + 1, 1) FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = :e AND "
                           "GENRE = 'T'"),
        {{QStringLiteral("e"), ctx_.etablissementId}}, 1));
    const std::int64_t id = dm_.GetNewId();
    db::Run(cx,
            QStringLiteral("INSERT INTO TRANSFERTS_REC_EXT (TRANSFERT_REC_EXT_ID, ETABLISSEMENT_ID, NUMERO, DATE_TRANSFERT) "
                           "VALUES (:id, :e, :n, :d)"),
            {{QStringLiteral("id"), static_cast<long long>(id)},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("n"), numero},
             {QStringLiteral("d"), ctx_.dateTravail}});
    // Prepared once and bound again for each receipt. The IS NULL condition is what detects a
    // competing transfer: a receipt already attached is not updated, the count is 0 instead of 1,
    // and the exception stops the whole operation.
    auto marquer = db::NewStatement(cx, QStringLiteral("UPDATE RECETTES_EXT_RECEPTIONNEES SET TRANSFERT_REC_EXT_ID = :t "
                                                       "WHERE RECETTE_EXT_RECEPT_ID = :r AND ETABLISSEMENT_ID = :e AND "
                                                       "TRANSFERT_REC_EXT_ID IS NULL"));
    for (const auto* liste : {&acceptees_, &refusees_})
        for (const RecetteTessaly& x : *liste) {
            db::Bind(*marquer, {{QStringLiteral("t"), static_cast<long long>(id)},
                                {QStringLiteral("r"), static_cast<long long>(x.id)},
                                {QStringLiteral("e"), ctx_.etablissementId}});
            // A receipt another user sent meanwhile is not sent twice.
            if (marquer->ExecSQL() != 1)
                throw EQorError(QStringLiteral("La facture %1 a été transférée par un autre utilisateur.").arg(x.factn));
        }
    return id;
}

// Writes to the names it is given, which are temporary ones when called from Terminer, in the
// order of FichiersTessaly: records at 0, header at 1. It reads the lists loaded by OuvrirEdition
// and does not query the database again, so the files hold the same receipts as the printed list.
void TdmTessalyTransfert::EcrireFichiers(const QStringList& noms, int numero) const {
    // The header file has a single record: establishment, financial year and transfer number, the
    // last in a field four digits wide.
    dbf::DbfTable entete({{QStringLiteral("XETSNUM"), 'C', 8, 0},
                          {QStringLiteral("XEANEX"), 'N', 4, 0},
                          {QStringLiteral("XENDK"), 'N', 4, 0}});
    const int e = entete.AppendRecord();
    entete.SetString(e, 0, ctx_.etablissementId.trimmed().left(8));
    entete.SetInteger(e, 1, ctx_.anneeExercice);
    entete.SetInteger(e, 2, numero);
    entete.Save(noms.at(1));

    // The setters below address these fields by position, so inserting one means renumbering the
    // calls. The left(n) lengths repeat the widths declared here and must change with them.
    dbf::DbfTable t({{QStringLiteral("ETSNUM"), 'C', 8, 0},  {QStringLiteral("FACTN"), 'C', 13, 0},
                     {QStringLiteral("AVOIR"), 'N', 5, 0},   {QStringLiteral("REDATE"), 'D', 8, 0},
                     {QStringLiteral("SERVICE"), 'C', 6, 0}, {QStringLiteral("DOMAINE"), 'C', 6, 0},
                     {QStringLiteral("ACTIVITE"), 'C', 9, 0}, {QStringLiteral("COMPTE7"), 'C', 10, 0},
                     {QStringLiteral("COMPTE4"), 'C', 10, 0}, {QStringLiteral("BORD"), 'C', 4, 0},
                     {QStringLiteral("ORDRE"), 'C', 5, 0},   {QStringLiteral("ADMIS"), 'C', 1, 0},
                     {QStringLiteral("MREFUS"), 'C', 1, 0},  {QStringLiteral("CREFUS"), 'C', 30, 0}});
    // Accepted receipts are written first, then the refused ones; a list emptied by the filter
    // adds no record.
    for (const auto* liste : {&acceptees_, &refusees_})
        for (const RecetteTessaly& x : *liste) {
            const int r = t.AppendRecord();
            const QString textes[] = {x.etsnum, x.factn};
            t.SetString(r, 0, textes[0].left(8));
            t.SetString(r, 1, textes[1].left(13));
            t.SetInteger(r, 2, x.avoir);
            // An invalid date leaves the field as AppendRecord created it.
            if (x.redate.isValid()) t.SetDate(r, 3, x.redate);
            t.SetString(r, 4, x.service.left(6));
            t.SetString(r, 5, x.domaine.left(6));
            t.SetString(r, 6, x.activite.left(9));
            t.SetString(r, 7, x.compte7.left(10));
            t.SetString(r, 8, x.compte4.left(10));
            t.SetString(r, 9, x.bord.left(4));
            t.SetString(r, 10, x.ordre.left(5));
            // ADMIS is one character: "A" for an accepted receipt, else the first letter of the
            // state, so both RC and RA give "R".
            t.SetString(r, 11, x.acceptee() ? QStringLiteral("A") : x.etat.left(1));
            t.SetString(r, 12, x.mrefus.left(1));
            // The free comment goes into the file for accepted receipts and for refusal code "A"
            // (Autre). With the other codes CREFUS is left empty, although the printed list still
            // shows the comment beside the reason.
            const bool commentaire = x.acceptee() || x.mrefus == QLatin1String("A");
            t.SetString(r, 13, commentaire ? x.crefus.left(30) : QString());
        }
    t.Save(noms.at(0));
}

// Completes the edition and returns the transfer's number. The files are written in full before
// the commit, so a write error still cancels the database work, and they take their final names
// after it, so a failed commit leaves existing files in the folder untouched.
int TdmTessalyTransfert::Terminer(const QString& dossier, std::int64_t transfertId) {
    if (!transaction_) throw EQorError(QStringLiteral("Vous devez éditer les listes avant de valider le transfert."));
    const QDir d(dossier);
    const QStringList finals{d.filePath(kFactures), d.filePath(kEntete)};
    // The two files answer each other (the header numbers the records): they take their names
    // together once committed, or neither does.
    file::WholeFileSet fichiers;
    // add() gives the path to write to for each final name. The same order as in FichiersTessaly
    // is kept, since EcrireFichiers picks the files by position.
    const QStringList temps{fichiers.add(finals[0]), fichiers.add(finals[1])};
    int numero = 0;
    try {
        // The number must be known before the files are written, as the header carries it. Redoing
        // an existing transfer keeps its number and does not attach the receipts again.
        if (transfertId < 0)
            CreerTransfert(numero);
        else
            numero = LireTransfert(transfertId).first;
        EcrireFichiers(temps, numero);
        transaction_->Commit();
    } catch (...) {
        // The guard is dropped without a commit before the error goes on, so a new attempt has to
        // start again from OuvrirEdition.
        transaction_.reset();
        throw;
    }
    // From here the transfer is recorded and can no longer be cancelled. A failure to name the
    // files is therefore reported as such, and the user is asked to redo the transfer, which finds
    // it again under the same number.
    transaction_.reset();
    try {
        fichiers.commit();
    } catch (const file::FileWriteError& e) {
        // indexOf returns -1 when the reported path is not one of the two final names; the message
        // then names the records' file.
        const int i = finals.indexOf(e.path());
        throw EQorError(QStringLiteral("Le transfert n° %1 est enregistré mais le fichier %2 n'a pu être écrit dans "
                                       "%3 : refaites ce transfert.")
                            .arg(numero)
                            .arg(FichiersTessaly().at(i < 0 ? 0 : i), dossier));
    }
    return numero;
}

// ---- the accompanying list ----

std::unique_ptr<report::Report> CreerEtatTessaly(const std::vector<RecetteTessaly>& acceptees,
                                                 const std::vector<RecetteTessaly>& refusees, QChar filtre,
                                                 int numero, const QDate& date, const TEntetePage& entete) {
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    // Builds the list purely from its arguments, without touching the database. A numero of 0
    // means the receipts are still waiting to be sent; otherwise numero and date identify the
    // transfer in the title.
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    const QString jour = entete.Date(entete.dateTravail);
    r->setTitle(QStringLiteral("Aperçu/Impression de la liste des recettes externes acceptées et refusées"));
    r->setDocumentName(filtre == QLatin1Char('A')   ? QStringLiteral("Recettes externes acceptées au ") + jour
                       : filtre == QLatin1Char('R') ? QStringLiteral("Recettes externes refusées au ") + jour
                                                    : QStringLiteral("Recettes externes acceptées et refusées au ") + jour);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // One row per receipt with its cells as printed, its part ("A", "R") and the part's title, heads
    // and total; a refused part without receipts prints one line saying so.
    const QStringList colonnes{"partie", "titre", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
                               "c0",     "c1",    "c2", "c3", "c4", "c5", "c6", "c7", "total", "note"};
    // A row has 20 cells, pushed in the order of the names above: part, title, 8 headings, 8
    // values, total and note. Leaving one out would shift everything after it.
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    // The waiting title ends with the working date, the other with the transfer's own date, so
    // date is used only when numero is not 0.
    const auto titre = [&](const char* etat) {
        return numero == 0 ? QStringLiteral("LISTE DES RECETTES EXTERNES %1 EN ATTENTE DE TRANSFERT AU ").arg(QString::fromUtf8(etat)) + jour
                           : QStringLiteral("LISTE DES RECETTES EXTERNES %1 DU TRANSFERT N° %2 DU %3")
                                 .arg(QString::fromUtf8(etat))
                                 .arg(numero)
                                 .arg(entete.Date(date));
    };
    // The "(*)" mark is explained by the note in the part's footer, which is filled as soon as one
    // accepted receipt carries it.
    const auto facture = [](const RecetteTessaly& x) { return x.factn + (x.extourne ? QStringLiteral(" (*)") : QString()); };
    const auto avoir = [](const RecetteTessaly& x) { return x.avoir ? QString::number(x.avoir) : QString(); };
    // With no accepted receipt this part adds no row, so neither its title nor its total is
    // printed; the refused part below behaves differently.
    if (filtre != QLatin1Char('R')) {
        Currency total;
        bool extourne = false;
        // A first pass works out the total and the mark, because each row built in the second pass
        // carries them for the footer to read.
        for (const auto& x : acceptees) {
            total += x.montant;
            extourne = extourne || x.extourne;
        }
        const QStringList tetes{"N° facture", "N° Avoir", "Imputation", "Montant", "Débiteur", "Bordereau", "Ordre",
                                "Compte classe 4 "};
        for (const auto& x : acceptees) {
            std::vector<QVariant> l{QStringLiteral("A"), titre("ACCEPTEES")};
            for (const QString& t : tetes) l.push_back(t);
            // Lines show the amount without its sign, a credit note being recognised by its
            // number, while the total stays net: lines of 100.00 and 30.00 with the second a
            // credit note give a total of 70.00.
            const Currency m = x.montant < Currency() ? -x.montant : x.montant;
            for (const QString& c : {facture(x), avoir(x),
                                     QStringList{x.service, x.domaine, x.activite, x.compte7}.join(QStringLiteral(" ")),
                                     MontantToStr(m), x.debiteur, x.bord, x.ordre, x.compte4})
                l.push_back(c);
            l.push_back(MontantToStr(total));
            l.push_back(extourne ? QStringLiteral("(*) : Indique qu'il s'agit d'une facture sur recette d'extourne")
                                 : QString());
            source->addRow(l);
        }
    }
    if (filtre != QLatin1Char('A')) {
        Currency total;
        for (const auto& x : refusees) total += x.montant;
        // Five headings are used here, and three blanks bring the row to the common eight. The
        // amount stays fourth, as in the accepted part, so the footer's total lines up with it in
        // both.
        const QStringList tetes{"Débiteur", "N° facture", "N° Avoir", "Montant", "Motif du refus ", "", "", ""};
        for (const auto& x : refusees) {
            std::vector<QVariant> l{QStringLiteral("R"), titre("REFUSEES")};
            for (const QString& t : tetes) l.push_back(t);
            const Currency m = x.montant < Currency() ? -x.montant : x.montant;
            // The comment follows the reason after a space: "Autre" with the comment "doublon"
            // prints "Autre doublon".
            const QString motif = x.libelleRefus + (x.crefus.isEmpty() ? QString() : QStringLiteral(" ") + x.crefus);
            for (const QString& c : {x.debiteur, facture(x), avoir(x), MontantToStr(m), motif, QString(), QString(), QString()})
                l.push_back(c);
            l.push_back(MontantToStr(total));
            l.push_back(QString());
            source->addRow(l);
        }
        // The placeholder row must have 20 cells as well: part and title, 17 blanks for the
        // headings, values and total, then the note. The blank total also makes the footer leave
        // out its "Total général" label.
        if (refusees.empty()) {
            std::vector<QVariant> l{QStringLiteral("R"), titre("REFUSEES")};
            for (int i = 0; i < 17; ++i) l.push_back(QString());
            l.push_back(QStringLiteral("Pas de recette externe refusée"));
            source->addRow(l);
        }
    }
    r->setDataSource(std::move(source));

    report::Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("Académie de : ") + entete.academie, QRectF(0, 0, 150, 4));
    auto& page = tete.addSystem(report::SystemValue::PageNumber, QRectF(227, 0, 50, 4));
    page.setPrefix(QStringLiteral("Page n° "));
    page.setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("Exercice : ") + QString::number(entete.exercice), QRectF(227, 5, 50, 4))
        .setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.etablissementId + QLatin1Char(' ') + entete.patronyme,
                 QRectF(0, 5, 200, 4));
    // simplified() reduces runs of spaces to one, so an empty address line leaves no gap.
    tete.addText(QStringList{entete.adresse1, entete.adresse2, entete.codePostal, entete.ville}.join(QLatin1Char(' ')).simplified(),
                 QRectF(0, 10, 200, 4));
    tete.setHeight(16);

    // Nine edges for eight columns: column i runs from x[i] to x[i + 1]. Column 4, the debtor or
    // the refusal reason, goes from 140 to 190 and is 50 wide.
    const double x[] = {0, 30, 50, 110, 140, 190, 210, 230, 277};
    report::Group& partie = r->addGroup(QStringLiteral("partie"), QStringLiteral("partie"));
    // Accepted and refused receipts start on separate pages, and the title and headings come back
    // on the pages that follow, since the two parts have different headings.
    partie.setNewPage(true);
    partie.setReprintHeader(true);
    report::Band& haut = partie.header();
    haut.addField(QStringLiteral("titre"), QRectF(0, 1, 277, 5)).setBold(true);
    for (int i = 0; i < 8; ++i)
        haut.addField(QStringLiteral("t%1").arg(i), QRectF(x[i], 8, x[i + 1] - x[i], 4)).setBold(true);
    haut.addLine(QLineF(0, 13, 277, 13));
    haut.setHeight(14);

    report::Band& ligne = r->addBand(BandKind::Detail);
    // Names and refusal reasons can be longer than their column, so cells wrap and grow in height
    // instead of being cut.
    for (int i = 0; i < 8; ++i) {
        auto& f = ligne.addField(QStringLiteral("c%1").arg(i), QRectF(x[i], 0, x[i + 1] - x[i], 4));
        f.setWordWrap(true);
        f.setStretch(true);
    }
    ligne.setHeight(4.5);

    report::Band& bas = partie.footer();
    bas.addLine(QLineF(0, 0.5, 277, 0.5));
    // The label depends on the row's total: it disappears for the placeholder row of an empty
    // refused part.
    bas.addComputed(
        [](const RenderContext& c) {
            return ComputedValue{c.text("total").isEmpty() ? QString() : QStringLiteral("Total général")};
        },
        QRectF(x[2], 1.5, 30, 4));
    // Placed on the edges of column 3, from 110 to 140, directly below the amounts of either part.
    bas.addField(QStringLiteral("total"), QRectF(x[3], 1.5, x[4] - x[3], 4)).setBold(true);
    bas.addField(QStringLiteral("note"), QRectF(0, 7, 200, 4));
    bas.setHeight(12);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
