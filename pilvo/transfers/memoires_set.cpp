/*
 * Writes the dBASE files of a set of invoices and corrections, and supplies the lists of sets and
 * documents. Transferer drives a sending: it clears the old files, opens the transaction, locks
 * the establishment and calls EcrireTransfert, which reads the documents, writes the files, then
 * registers the set and stamps what it wrote. The ids gathered while writing are the ones stamped,
 * so files and base agree. Two members carry the new set's id and the document count back to
 * Transferer, which copies them into its result before committing. An exception on the way ends in
 * one of its handlers, which fills the result and removes the files.
 */
#include "pilvo/transfers/memoires_set.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::transfers {

namespace {

const QString kPrefixe = QStringLiteral("PILVO : ");
const QString kRcmemo = QStringLiteral("RCMEMO.DBF");
const QString kNorcmemo = QStringLiteral("NORCMEMO.DBF");
const QString kExercice = QStringLiteral("EXERCICE.DBF");
// Upper limit of ids named in one UPDATE, which bounds the statement's length and its bound
// values: 1200 ids go out as 500, 500 and 200.
constexpr int kLot = 500;

QString TexteConcurrence() { return QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert."); }

// A document whose number does not fit its set: the sending is refused, nothing is stamped.
class ENumeroTropLong : public EQorError {
  public:
    using EQorError::EQorError;
};

// The columns of a document as the set writes it.
const QString kColonnes = QStringLiteral(
    "c.NOM AS NOM, c.ADRESSE AS ADRESSE, c.VILLE AS VILLE, c.CODE_POSTAL AS CODE_POSTAL, m.COMMANDE AS COMMANDE, "
    "c.REFERENCE AS REFERENCE ");

// A rewrite selects what already bears the set's id and takes no lock. A new set selects what has
// a revenue order and no set yet, and FOR UPDATE holds those rows until the transaction ends, so
// that what is written can still be stamped. The constant NUM_RECTIF gives this query the same
// columns as the one for corrections; the outer join keeps an invoice whose client is missing.
QString requeteMemoires(bool reprise) {
    return QStringLiteral("SELECT m.MEMOIRE_ID AS ID, m.NUMERO AS NUM_MEMOIRE, 0 AS NUM_RECTIF, m.DATE_SAISIE AS "
                          "DATE_DOC, m.MONTANT AS MONTANT, ") +
           kColonnes +
           QStringLiteral("FROM MEMOIRES m LEFT JOIN CLIENTS_MEMOIRE c ON c.CLIENT_MEMOIRE_ID = m.CLIENT_MEMOIRE_ID "
                          "WHERE m.ETABLISSEMENT_ID = :ETAB AND ") +
           (reprise ? QStringLiteral("m.TRANSFERT_MEMOIRES_ENCTS_ID = :TR ORDER BY m.NUMERO")
                    : QStringLiteral("m.TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND m.ORDRE_RECETTES_ID IS NOT NULL "
                                     "ORDER BY m.NUMERO FOR UPDATE"));
}

// A correction is waiting when either of its two orders, revenue or reduction, is set. Its own row
// decides whether it goes, whatever the state of its invoice, which supplies the number, the order
// reference and the client.
QString requeteRectificatifs(bool reprise) {
    return QStringLiteral("SELECT r.RECTIFS_MEMOIRE_ID AS ID, m.NUMERO AS NUM_MEMOIRE, r.NUMERO AS NUM_RECTIF, "
                          "r.DATE_SAISIE AS DATE_DOC, r.MONTANT AS MONTANT, ") +
           kColonnes +
           QStringLiteral("FROM RECTIFS_MEMOIRE r JOIN MEMOIRES m ON m.MEMOIRE_ID = r.MEMOIRE_ID "
                          "LEFT JOIN CLIENTS_MEMOIRE c ON c.CLIENT_MEMOIRE_ID = m.CLIENT_MEMOIRE_ID "
                          "WHERE r.ETABLISSEMENT_ID = :ETAB AND ") +
           (reprise ? QStringLiteral("r.TRANSFERT_MEMOIRES_ENCTS_ID = :TR ORDER BY m.NUMERO, r.NUMERO")
                    : QStringLiteral("r.TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND (r.ORDRE_RECETTES_ID IS NOT NULL "
                                     "OR r.ORDRE_ANNUL_RECETTE_ID IS NOT NULL) ORDER BY m.NUMERO, r.NUMERO FOR UPDATE"));
}

QString txt(db::Query& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString();
}

// Writes a text cut to its field's width.
void texte(dbf::DbfTable& t, int r, int champ, const QString& valeur) {
    // The width comes from the table's own definition: a name of 45 characters keeps its first 30
    // in a field of 30.
    t.SetString(r, champ, valeur.left(t.Field(champ).length));
}

// Stamps the listed rows of `table` with the set's id, by lots; each must still be waiting.
void marquer(db::Connection& cx, const QString& table, const QString& cle, const std::vector<std::int64_t>& ids,
             std::int64_t transfert, const QString& texteErreur, TdmMain& dm) {
    // Each lot is one UPDATE. The value names restart at I0 in every lot, since they are relative
    // to `debut`, and an empty list runs no statement at all.
    for (std::size_t debut = 0; debut < ids.size(); debut += kLot) {
        const std::size_t fin = std::min(ids.size(), debut + kLot);
        QStringList marques;
        db::NamedValues v{{QStringLiteral("TR"), static_cast<long long>(transfert)}};
        for (std::size_t i = debut; i < fin; ++i) {
            const QString nom = QStringLiteral("I%1").arg(i - debut);
            marques << QLatin1Char(':') + nom;
            v.push_back({nom, static_cast<long long>(ids[i])});
        }
        std::int64_t n = 0;
        try {
            // The IS NULL test is what makes the row count meaningful: a document stamped by
            // someone else since the reading is not overwritten, and is missing from the count.
            n = db::Run(cx,
                        QStringLiteral("UPDATE %1 SET TRANSFERT_MEMOIRES_ENCTS_ID = :TR WHERE %2 IN (%3) AND "
                                       "TRANSFERT_MEMOIRES_ENCTS_ID IS NULL")
                            .arg(table, cle, marques.join(QStringLiteral(", "))),
                        v);
        } catch (const db::DbLockTimeout& e) {
            // The driver's text goes to the log, while the user gets the message about a
            // concurrent sending.
            dm.Log('E', kPrefixe + texteErreur + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertMemoires"));
            throw EDBMAJImpossible(TexteConcurrence());
        } catch (const db::DbError& e) {
            dm.Log('E', kPrefixe + texteErreur + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertMemoires"));
            throw;
        }
        // A lot of 200 ids must change 200 rows. One fewer means that a document already written
        // to the file belongs to another set, so the exception abandons the whole sending, earlier
        // lots included, rather than leave it half stamped.
        if (n != static_cast<std::int64_t>(fin - debut)) throw EDBMAJImpossible(TexteConcurrence());
    }
}

}  // namespace

QString TypeTransfertMemoires() { return QStringLiteral("MEMOIRE"); }

const QStringList& FichiersMemoires() {
    static const QStringList f{kNorcmemo, kExercice, kRcmemo};
    return f;
}

QString NumeroFMNUM(int numeroMemoire, int numeroRectificatif) {
    // Invoice 123 with correction 4 gives "00123" and "04", hence "0012304"; the invoice itself
    // gives "0012300".
    const QString m = QString::number(numeroMemoire).rightJustified(5, QLatin1Char('0'));
    const QString r = QString::number(numeroRectificatif).rightJustified(2, QLatin1Char('0'));
    // Padding never shortens, so 100000 keeps six digits and is refused here. The sign needs its
    // own test, because -1 is padded to "000-1", which has the right width.
    if (m.size() > 5 || r.size() > 2 || numeroMemoire < 0 || numeroRectificatif < 0) return QString();
    return m + r;
}

TdmTransfertMemoires::TdmTransfertMemoires(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}
TdmTransfertMemoires::~TdmTransfertMemoires() = default;

void TdmTransfertMemoires::supprimerFichiers() const {
    // With no folder set, QDir would resolve the names against the current directory and files
    // there would be deleted.
    if (dossier_.isEmpty()) return;
    for (const QString& f : FichiersMemoires()) QFile::remove(QDir(dossier_).filePath(f));
}

bool TdmTransfertMemoires::ExisteDocumentsATransferer() {
    // Locking reads: after waiting for another sender, they see what it stamped.
    const db::NamedValues v{{QStringLiteral("ETAB"), session_.etablissementId}};
    // The corrections are queried only when no invoice is waiting. The conditions must stay those
    // of the two reading queries, otherwise a sending could start and then find nothing to write.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT MEMOIRE_ID FROM MEMOIRES WHERE ETABLISSEMENT_ID = :ETAB AND "
                                     "TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND ORDRE_RECETTES_ID IS NOT NULL LIMIT 1 "
                                     "FOR UPDATE"),
                      v) ||
           db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT RECTIFS_MEMOIRE_ID FROM RECTIFS_MEMOIRE WHERE ETABLISSEMENT_ID = :ETAB AND "
                                     "TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND (ORDRE_RECETTES_ID IS NOT NULL OR "
                                     "ORDRE_ANNUL_RECETTE_ID IS NOT NULL) LIMIT 1 FOR UPDATE"),
                      v);
}

int TdmTransfertMemoires::EcrireTransfert(std::int64_t transfertId) {
    db::Connection& cx = dm_.MyConnection();
    const bool reprise = transfertId != -1;
    const QDir dossier(dossier_);
    // Cleared first so that a rewrite, which creates no register row, does not leave the id of an
    // earlier set behind.
    dernierId_ = -1;
    documents_ = 0;

    // EXERCICE.DBF
    {
        dbf::DbfTable t({{QStringLiteral("ZEXERCICE"), 'N', 4, 0}}, dbf::DbfLevel::DBase4);
        t.SetInteger(t.AppendRecord(), 0, session_.anneeExercice);
        t.Save(dossier.filePath(kExercice));
    }
    // The number: the next one of the establishment, or the set's own.
    int numero = 0;
    if (reprise) {
        // The establishment is part of the condition, so the id of another establishment's set is
        // not found either; the default of -1 then raises the exception.
        numero = static_cast<int>(db::ScalarInteger(
            cx,
            QStringLiteral("SELECT NUMERO FROM TRANSFERTS_MEMOIRES_ENCTS WHERE TRANSFERT_MEMOIRES_ENCTS_ID = :TR "
                           "AND ETABLISSEMENT_ID = :ETAB"),
            {{QStringLiteral("TR"), static_cast<long long>(transfertId)}, {QStringLiteral("ETAB"), session_.etablissementId}},
            -1));
        if (numero < 0) throw EQorError(QStringLiteral("Transfert introuvable."));
    } else {
        // The first set of an establishment gets 0 + 1 = 1. The locking read sees the latest
        // committed number, including one registered by a sender this transaction has just waited
        // for.
        numero = static_cast<int>(db::ScalarInteger(
                     cx,
                     QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM TRANSFERTS_MEMOIRES_ENCTS WHERE "
                                    "ETABLISSEMENT_ID = :ETAB FOR UPDATE"),
                     {{QStringLiteral("ETAB"), session_.etablissementId}})) +
                 1;
    }
    {
        dbf::DbfTable t({{QStringLiteral("ZETSTRANS"), 'N', 4, 0}}, dbf::DbfLevel::DBase4);
        t.SetInteger(t.AppendRecord(), 0, numero);
        t.Save(dossier.filePath(kNorcmemo));
    }

    // RCMEMO.DBF: the invoices, then the corrections.
    dbf::DbfTable rc({{QStringLiteral("ETSNUM"), 'C', 8, 0},   {QStringLiteral("FMNUM"), 'C', 7, 0},
                      {QStringLiteral("FMANEX"), 'N', 4, 0},   {QStringLiteral("FMDATE"), 'D', 8, 0},
                      {QStringLiteral("FMMONT"), 'N', 20, 4},  {QStringLiteral("RCCL4"), 'C', 7, 0},
                      {QStringLiteral("FCNOM"), 'C', 30, 0},   {QStringLiteral("FCADR"), 'C', 30, 0},
                      {QStringLiteral("FCVILLE"), 'C', 30, 0}, {QStringLiteral("FCCDP"), 'C', 5, 0},
                      {QStringLiteral("FMCDREF"), 'C', 30, 0}, {QStringLiteral("EDEJA"), 'L', 1, 0},
                      {QStringLiteral("FMNAT"), 'C', 1, 0},    {QStringLiteral("FMORC"), 'L', 1, 0},
                      {QStringLiteral("BORD"), 'C', 4, 0},     {QStringLiteral("NORD"), 'C', 5, 0},
                      {QStringLiteral("FMREFUS"), 'C', 1, 0},  {QStringLiteral("FANTNUM"), 'C', 5, 0}},
                     dbf::DbfLevel::DBase4);
    db::NamedValues v{{QStringLiteral("ETAB"), session_.etablissementId}};
    // Only the rewrite's queries contain :TR, so the value is bound in that case alone.
    if (reprise) v.push_back({QStringLiteral("TR"), static_cast<long long>(transfertId)});
    std::vector<std::int64_t> memoires, rectificatifs;
    // Invoices are written before corrections, and their ids are kept apart because the stamps go
    // to two different tables.
    for (const bool rectif : {false, true}) {
        auto q = db::OpenStatement(cx, rectif ? requeteRectificatifs(reprise) : requeteMemoires(reprise), v);
        for (; !q->Eof(); q->Next()) {
            const int nm = q->FieldByName(QStringLiteral("NUM_MEMOIRE")).AsInteger();
            const int nr = q->FieldByName(QStringLiteral("NUM_RECTIF")).AsInteger();
            const QString fmnum = NumeroFMNUM(nm, rectif ? nr : 0);
            // Raised before RCMEMO.DBF is saved, but the two small files are already on disk;
            // Transferer removes them.
            if (fmnum.isEmpty())
                throw ENumeroTropLong(
                    rectif ? QStringLiteral("Le numéro du rectificatif %1 du mémoire %2 ne tient pas dans le transfert.")
                                 .arg(nr)
                                 .arg(nm)
                           : QStringLiteral("Le numéro du mémoire %1 ne tient pas dans le transfert.").arg(nm));
            const int r = rc.AppendRecord();
            // Fields are addressed by position in the definition above: 0 is ETSNUM, 6 is FCNOM,
            // 12 is FMNAT. Inserting a column there shifts these numbers. Positions 5 and 14 to 17
            // get no value here.
            texte(rc, r, 0, session_.etablissementId);
            texte(rc, r, 1, fmnum);
            rc.SetInteger(r, 2, session_.anneeExercice);
            const db::Field& date = q->FieldByName(QStringLiteral("DATE_DOC"));
            if (!date.IsNull()) rc.SetDate(r, 3, date.AsDate());
            rc.SetCurrency(r, 4, q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            texte(rc, r, 6, txt(*q, "NOM"));
            texte(rc, r, 7, txt(*q, "ADRESSE"));
            texte(rc, r, 8, txt(*q, "VILLE"));
            texte(rc, r, 9, txt(*q, "CODE_POSTAL"));
            // Order "C12" and reference "R7" give "C12 - R7". The separator is written even when
            // both are null, and the whole is cut to 30 characters.
            texte(rc, r, 10, txt(*q, "COMMANDE") + QStringLiteral(" - ") + txt(*q, "REFERENCE"));
            // LireTransfertPrecedent reads this flag back: true there means that the set was
            // received.
            rc.SetBoolean(r, 11, false);
            texte(rc, r, 12, rectif ? QStringLiteral("R") : QStringLiteral("M"));
            rc.SetBoolean(r, 13, false);
            (rectif ? rectificatifs : memoires).push_back(q->FieldByName(QStringLiteral("ID")).AsLargeInt());
        }
    }
    // This step alone turns a write failure into a message naming the file; the technical cause
    // stays in the log.
    try {
        rc.Save(dossier.filePath(kRcmemo));
    } catch (const std::exception& e) {
        dm_.Log('E', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertMemoires.CreerFichier"));
        throw EDBRemonter(QStringLiteral("Création du fichier %1 impossible").arg(kRcmemo));
    }
    documents_ = static_cast<int>(memoires.size() + rectificatifs.size());
    // A rewrite stops here: its documents and its register row exist already, so nothing in the
    // base changes.
    if (reprise) return numero;
    // Another sender took every document meanwhile: no empty set is registered.
    if (documents_ == 0) throw EDBMAJImpossible(TexteConcurrence());

    // The register row, then the stamps of exactly the documents written.
    dernierId_ = dm_.GetNewId();
    try {
        db::Run(cx,
                QStringLiteral("INSERT INTO TRANSFERTS_MEMOIRES_ENCTS (TRANSFERT_MEMOIRES_ENCTS_ID, NUMERO, "
                               "DATE_TRANSFERT, ETABLISSEMENT_ID) VALUES (:ID, :NUMERO, :DATE, :ETAB)"),
                {{QStringLiteral("ID"), static_cast<long long>(dernierId_)},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE"), session_.dateTravail},
                 {QStringLiteral("ETAB"), session_.etablissementId}});
    } catch (const db::DbError& e) {
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur à la création d'un transfert : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmTransfertMemoires.CreerTransfert"));
        // A duplicate key or a conflict on the register row is reported as a concurrent sending;
        // other database errors go up unchanged.
        if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbConflict*>(&e))
            throw EDBMAJImpossible(TexteConcurrence());
        throw;
    }
    // The two calls cover exactly the ids collected in the loop above, and either one can still
    // cancel the sending if a row is no longer waiting.
    marquer(cx, QStringLiteral("MEMOIRES"), QStringLiteral("MEMOIRE_ID"), memoires, dernierId_,
            QStringLiteral("Erreur à la mise à jour d'un mémoire : "), dm_);
    marquer(cx, QStringLiteral("RECTIFS_MEMOIRE"), QStringLiteral("RECTIFS_MEMOIRE_ID"), rectificatifs, dernierId_,
            QStringLiteral("Erreur à la mise à jour d'un rectificatif de mémoire : "), dm_);
    return numero;
}

TResultatTransfertMemoires TdmTransfertMemoires::Transferer(std::int64_t transfertId) {
    const QString tag = QStringLiteral("TfrmTransfertMemoires.EffectuerTransfert");
    TResultatTransfertMemoires r;
    // Files of an earlier set go first, even if this attempt then finds nothing to send, so they
    // cannot be taken for its result.
    supprimerFichiers();
    try {
        TransactionGuard garde(dm_);
        if (transfertId == -1) {
            // The sendings of one establishment, one at a time: a second sender waits here, then
            // finds only what the first did not send.
            db::ScalarString(dm_.MyConnection(),
                             QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB "
                                            "FOR UPDATE"),
                             {{QStringLiteral("ETAB"), session_.etablissementId}});
            if (!ExisteDocumentsATransferer()) {
                // Nothing has been written at this point; the commit just ends the transaction and
                // with it the lock on the establishment's row.
                garde.Commit();
                r.issue = TIssueTransfertMemoires::RienATransferer;
                r.message = TexteConcurrence();
                dm_.Log('I', kPrefixe + r.message, tag);
                return r;
            }
        }
        r.numero = EcrireTransfert(transfertId);
        // EcrireTransfert leaves the member at -1 for a rewrite, so the id then comes from the
        // caller.
        r.transfertId = transfertId == -1 ? dernierId_ : transfertId;
        r.documents = documents_;
        // Still inside the transaction: an exception from this hook takes the same path as a
        // failed write.
        if (avantValidation_) avantValidation_();
        garde.Commit();
        r.issue = TIssueTransfertMemoires::Effectue;
    } catch (const ENumeroTropLong& e) {
        // The result is rebuilt because its number, id and count may already be filled when a
        // later step fails. The guard belongs to the try block, so it is destroyed before a
        // handler runs.
        r = TResultatTransfertMemoires{};
        r.issue = TIssueTransfertMemoires::Refuse;
        r.message = e.Message();
        dm_.Log('W', kPrefixe + r.message, tag);
        supprimerFichiers();
    } catch (const db::DbLockTimeout& e) {
        // The default issue is Echec, which is why this handler and the next set only the message.
        r = TResultatTransfertMemoires{};
        r.message = TexteConcurrence();
        dm_.Log('E', kPrefixe + QString::fromUtf8(e.what()), tag);
        supprimerFichiers();
    } catch (const std::exception& e) {
        r = TResultatTransfertMemoires{};
        r.message = QString::fromUtf8(e.what());
        dm_.Log('E', kPrefixe + r.message, tag);
        supprimerFichiers();
    }
    return r;
}

bool TdmTransfertMemoires::LireTransfertPrecedent(TMemoiresPrecedent& precedent) {
    const QDir dossier(dossier_);
    try {
        auto rc = dbf::DbfTable::Open(dossier.filePath(kRcmemo));
        int premier = -1;
        // Looks for the first record not marked as deleted; that one record speaks for the whole
        // set.
        for (int i = 0; i < rc->RecordCount() && premier < 0; ++i)
            if (!rc->IsDeleted(i)) premier = i;
        if (premier < 0) return true;
        const int deja = rc->FieldIndex(QStringLiteral("EDEJA"));
        // A missing EDEJA column or a null flag counts as not received, and reading goes on.
        if (deja >= 0 && !rc->IsNull(premier, deja) && rc->AsBoolean(premier, deja)) return true;
        precedent.etablissement = rc->AsString(premier, rc->FieldIndex(QStringLiteral("ETSNUM"))).trimmed();
        auto ex = dbf::DbfTable::Open(dossier.filePath(kExercice));
        precedent.exercice =
            ex->RecordCount() > 0 ? static_cast<int>(ex->AsInteger(0, ex->FieldIndex(QStringLiteral("ZEXERCICE")))) : 0;
        auto no = dbf::DbfTable::Open(dossier.filePath(kNorcmemo));
        precedent.numero =
            no->RecordCount() > 0 ? static_cast<int>(no->AsInteger(0, no->FieldIndex(QStringLiteral("ZETSTRANS")))) : 0;
        return false;
    } catch (const std::exception& e) {
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmTransfertMemoires.LireTransfertPrecedent"));
        // The caller must treat `precedent` as undefined after an exception, since its
        // establishment may be set while the other two fields are not.
        throw;
    }
}

std::vector<TTransfertMemoiresListe> TdmTransfertMemoires::ListeTransferts() {
    std::vector<TTransfertMemoiresListe> l;
    const db::NamedValues v{{QStringLiteral("ETAB"), session_.etablissementId}};
    auto compter = [&](const QString& sql) {
        return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), sql, v));
    };
    // This row is listed even when both counts are zero; its id keeps the default of -1, the value
    // Documents takes for the waiting ones.
    TTransfertMemoiresListe attente;
    attente.memoires = compter(QStringLiteral("SELECT COUNT(*) FROM MEMOIRES WHERE ETABLISSEMENT_ID = :ETAB AND "
                                              "TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND ORDRE_RECETTES_ID IS NOT NULL"));
    attente.rectificatifs = compter(
        QStringLiteral("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE ETABLISSEMENT_ID = :ETAB AND "
                       "TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND (ORDRE_RECETTES_ID IS NOT NULL OR "
                       "ORDRE_ANNUL_RECETTE_ID IS NOT NULL)"));
    l.push_back(attente);
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT t.TRANSFERT_MEMOIRES_ENCTS_ID, t.NUMERO, t.DATE_TRANSFERT, "
                       "(SELECT COUNT(*) FROM MEMOIRES m WHERE m.TRANSFERT_MEMOIRES_ENCTS_ID = "
                       "t.TRANSFERT_MEMOIRES_ENCTS_ID), (SELECT COUNT(*) FROM RECTIFS_MEMOIRE r WHERE "
                       "r.TRANSFERT_MEMOIRES_ENCTS_ID = t.TRANSFERT_MEMOIRES_ENCTS_ID) "
                       "FROM TRANSFERTS_MEMOIRES_ENCTS t WHERE t.ETABLISSEMENT_ID = :ETAB ORDER BY t.NUMERO DESC"),
        v);
    for (; !q->Eof(); q->Next()) {
        TTransfertMemoiresListe t;
        t.id = q->Fields(0).AsLargeInt();
        t.numero = q->Fields(1).AsInteger();
        if (!q->Fields(2).IsNull()) t.date = q->Fields(2).AsDate();
        t.memoires = q->Fields(3).AsInteger();
        t.rectificatifs = q->Fields(4).AsInteger();
        l.push_back(t);
    }
    return l;
}

std::unique_ptr<db::Query> TdmTransfertMemoires::Documents(std::int64_t transfertId, const QString& origine) {
    const bool attente = transfertId == -1;
    const QString condM = attente ? QStringLiteral("m.TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND m.ORDRE_RECETTES_ID IS NOT NULL")
                                  : QStringLiteral("m.TRANSFERT_MEMOIRES_ENCTS_ID = :TR");
    const QString condR = attente ? QStringLiteral("r.TRANSFERT_MEMOIRES_ENCTS_ID IS NULL AND (r.ORDRE_RECETTES_ID IS NOT "
                                                   "NULL OR r.ORDRE_ANNUL_RECETTE_ID IS NOT NULL)")
                                  : QStringLiteral("r.TRANSFERT_MEMOIRES_ENCTS_ID = :TR");
    db::NamedValues v{{QStringLiteral("ETAB"), session_.etablissementId}};
    if (!attente) v.push_back({QStringLiteral("TR"), static_cast<long long>(transfertId)});
    // The displayed number is cast to text because corrections show "123 - 4" in the same column.
    // The two TRI columns keep the numbers themselves for sorting.
    const QString memoires = QStringLiteral(
        "SELECT CAST(m.NUMERO AS CHAR) AS `Numéro`, m.MONTANT AS `Montant`, m.DATE_SAISIE AS `Date`, c.NOM AS "
        "`Nom du client`, c.REFERENCE AS `Référence client`, m.NUMERO AS TRI_MEMOIRE, 0 AS TRI_RECTIF "
        "FROM MEMOIRES m LEFT JOIN CLIENTS_MEMOIRE c ON c.CLIENT_MEMOIRE_ID = m.CLIENT_MEMOIRE_ID "
        "WHERE m.ETABLISSEMENT_ID = :ETAB AND ") + condM;
    QString rectificatifs = QStringLiteral(
        "SELECT CONCAT(m.NUMERO, ' - ', r.NUMERO), r.MONTANT, r.DATE_SAISIE, c.NOM, c.REFERENCE, m.NUMERO, r.NUMERO "
        "FROM RECTIFS_MEMOIRE r JOIN MEMOIRES m ON m.MEMOIRE_ID = r.MEMOIRE_ID LEFT JOIN CLIENTS_MEMOIRE c "
        "ON c.CLIENT_MEMOIRE_ID = m.CLIENT_MEMOIRE_ID WHERE r.ETABLISSEMENT_ID = :ETAB AND ") + condR;
    QString union_;
    // A UNION takes its column names from the first SELECT, so corrections listed alone need the
    // aliases added. The replacement looks for the exact start of the query above: change one
    // without the other and nothing is replaced, leaving the outer ORDER BY without its columns.
    if (origine == QLatin1String("ME"))
        union_ = memoires;
    else if (origine == QLatin1String("RM"))
        union_ = rectificatifs.replace(QStringLiteral("SELECT CONCAT(m.NUMERO, ' - ', r.NUMERO), r.MONTANT, "
                                                      "r.DATE_SAISIE, c.NOM, c.REFERENCE, m.NUMERO, r.NUMERO"),
                                       QStringLiteral("SELECT CONCAT(m.NUMERO, ' - ', r.NUMERO) AS `Numéro`, r.MONTANT "
                                                      "AS `Montant`, r.DATE_SAISIE AS `Date`, c.NOM AS `Nom du client`, "
                                                      "c.REFERENCE AS `Référence client`, m.NUMERO AS TRI_MEMOIRE, "
                                                      "r.NUMERO AS TRI_RECTIF"));
    else
        union_ = memoires + QStringLiteral(" UNION ALL ") + rectificatifs;
    // Sorting on numbers puts invoice 9 before 10, which text order would not. An invoice has 0 as
    // its correction number and so comes before its own corrections.
    return db::OpenStatement(dm_.MyConnection(),
                             QStringLiteral("SELECT * FROM (") + union_ + QStringLiteral(") d ORDER BY TRI_MEMOIRE, TRI_RECTIF"),
                             v);
}

}  // namespace qor::pilvo::transfers
