// The writer of the DAO set: its two files, the register row and the stamps, in the caller's
// transaction (Transfert) or in one of its own (Transferer); and the queries of the transfers window.
#include "ledrin/budget_exchange/dao_set.h"
#include "ledrin/budget_exchange/transfer_stamps.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kPrefixe = QStringLiteral("LEDRIN : ");

// Cuts whitespace from the end only, so leading spaces stay: "AB  " has size 4, n falls to 2 and
// "AB" remains. A string of blanks gives an empty one.
QString SansEspacesFinaux(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// The DAO lines of the establishment: a DAO joined to each of its entry lines with a positive credit,
// with its service code, its account by nature and the payment account. A new set reads the waiting
// DAO and locks them, so that a second sending waits and then finds them taken; a reprise reads the
// DAO stamped with the set.
QString Lignes(const QString& filtre, bool verrouiller) {
    // The join on CREDIT > 0 is an inner one: an entry with two such lines comes out twice, one
    // with none not at all. The account and service joins are outer ones, so a DAO still lacking a
    // service or an account by nature is kept with null columns. `filtre` is pasted in as SQL, so
    // callers pass fixed conditions and bind the values. The sort keeps the rows of one entry next
    // to each other, which the collecting of ids in Transfert relies on.
    return QStringLiteral(
               "SELECT D.ECRITURE_ID, D.MENUE_DIVERSE, D.NATURE, D.COMMENTAIRE, E.DATE_VALIDATION, L.CREDIT, "
               "SR.CODE AS SERVICE_CODE, CN.NUMERO AS NUM_COMPTE_NATURE, CP.NUMERO AS NUM_COMPTE_PAIEMENT "
               "FROM ECRITURES_DAO D "
               "JOIN ECRITURES E ON E.ECRITURE_ID = D.ECRITURE_ID "
               "JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = D.ECRITURE_ID AND L.CREDIT > 0 "
               "LEFT JOIN COMPTES_CG CN ON CN.COMPTE_CG_ID = D.COMPTE_CG_ID AND D.COMPTE_CG_ID > 0 "
               "LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = L.COMPTE_CG_ID "
               "LEFT JOIN SERVICES S ON S.SERVICE_ID = D.SERVICE "
               "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
               "WHERE E.ETABLISSEMENT_ID = :ETAB AND ") +
           filtre +
           QStringLiteral(" ORDER BY D.MENUE_DIVERSE, E.DATE_VALIDATION, D.ECRITURE_ID, L.NUMERO_LIGNE, "
                          "L.LIGNE_ECRITURE_ID") +
           (verrouiller ? QStringLiteral(" FOR UPDATE") : QString());
}

// The order of `champs` becomes the order of the columns, and the records are then filled by
// column position. The table starts without records; the caller appends them and saves.
std::unique_ptr<dbf::DbfTable> Table(const std::vector<TChampDAO>& champs) {
    std::vector<dbf::DbfField> d;
    for (const TChampDAO& c : champs) d.push_back({QString::fromLatin1(c.nom), c.type, c.longueur, c.decimales});
    return std::make_unique<dbf::DbfTable>(d, dbf::DbfLevel::DBase4);
}

// Positions of the columns in ChampsFdepao, from ETSNUM = 0 to DEJA = 9. The two lists must keep
// the same order: a column inserted in one alone would send values to the wrong field and cut
// texts to the wrong length. The five columns after DEJA have no position here because nothing is
// written to them.
enum ChampFdepao { ETSNUM, TYPDAO, SERVCODE, NCMPTE, C15, DEPMONT, DEPNAT, DEPMEMO, DEPDATE, DEJA };

}  // namespace

// Not to be confused with the ORIGINE column of TRANSFERTS_CG, where the sets of this class are
// registered and searched under 'AO'.
QString TypeTransfertDAO() {
    return QStringLiteral("DAOCG");
}

// supprimerFichiers deletes by this list, while the writing and reading code spells the same names
// out itself; a renamed file has to be changed in both places, or its old copy would no longer be
// cleared.
const QStringList& FichiersDAO() {
    static const QStringList f = {QStringLiteral("QOR2742.DBF"), QStringLiteral("FDEPAO.DBF")};
    return f;
}

// Serves twice: it gives the structure of FDEPAO.DBF, and its lengths are the limits to which
// Transfert cuts the texts. The number after a type 'N' length is the count of decimals, so 20, 4
// is an amount with four decimals.
const std::vector<TChampDAO>& ChampsFdepao() {
    // The five amounts of the dual-currency mode stay blank: the euro settings never run in it.
    static const std::vector<TChampDAO> c = {
        {"ETSNUM", 'C', 8},      {"TYPDAO", 'C', 1},     {"SERVCODE", 'C', 6},    {"NCMPTE", 'C', 10},
        {"C15", 'C', 10},        {"DEPMONT", 'N', 20, 4}, {"DEPNAT", 'C', 30},     {"DEPMEMO", 'C', 40},
        {"DEPDATE", 'D', 8},     {"DEJA", 'L', 1},       {"LIQMONT", 'N', 20, 4}, {"EE_LIQMONT", 'C', 1},
        {"ER_LIQMONT", 'C', 1},  {"MS_LIQMONT", 'N', 20, 4}, {"ES_LIQMONT", 'C', 1},
    };
    return c;
}

// One message for several cases: a lock conflict, a duplicate key in the register, a stamp count
// that falls short, and a selection that turns out empty.
QString TexteTransfertDAOConcurrent() {
    return QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert.");
}

// An id of -1 marks the node of the waiting DAO, which has no number or date and so gets an empty
// text. Number 12 dated 5 March 2024 gives "n° 12 du 05/03/2024".
QString TNoeudTransfertDAO::Texte() const {
    if (transfertId == -1) return {};
    return QStringLiteral("n° %1 du %2").arg(numero).arg(date.toString(QStringLiteral("dd/MM/yyyy")));
}

// The folder starts as the temporary transfer folder of the data module and stays so until
// FixerDossier replaces it.
TdmTransfertDAO::TdmTransfertDAO(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session), dossier_(dm.GetRepTransfertTemp()) {}

TdmTransfertDAO::~TdmTransfertDAO() = default;

db::Connection& TdmTransfertDAO::conn() {
    return dm_.MyConnection();
}

void TdmTransfertDAO::log(char niveau, const QString& texte, const QString& tag) const {
    dm_.Log(niveau, kPrefixe + texte, tag);
}

// Applies to the writing, reading and deleting of the files from the next call on, so it has to be
// set before Transferer or LirePrecedent. Files already in the former folder are left there.
void TdmTransfertDAO::FixerDossier(const QString& dossier) {
    dossier_ = dossier;
}

// A file that does not exist is no error: QFile::remove just returns false and the result is not
// examined. Transferer can therefore call this before the first set was ever written.
void TdmTransfertDAO::supprimerFichiers() const {
    for (const QString& f : FichiersDAO()) QFile::remove(QDir(dossier_).filePath(f));
}

// Adds the register row inside the caller's transaction and returns its new id, which marquer then
// stamps on the DAO. The date is the working date of the session, not the system clock.
std::int64_t TdmTransfertDAO::creerTransfert(int numero) {
    const QString tag = QStringLiteral("TdmTransfertDAO.Transfert");
    const QString erreur = QStringLiteral("erreur à la création d'un transfert : ");
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, "
                               "DATE_TRANSFERT) VALUES (:ID, :ETAB, 'AO', :NUMERO, :DATE)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("ETAB"), session_.etablissementId},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE"), session_.dateTravail}});
    } catch (const db::DbDuplicateKey& e) {
        // A duplicate key is told to the user as a sending by someone else, while the log keeps
        // the database's own text. This handler and the next stand before the general DbError one
        // because handlers are tried in order.
        log('E', erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertDAOConcurrent());
    } catch (const db::DbConflict& e) {
        log('E', erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertDAOConcurrent());
    } catch (const db::DbError& e) {
        log('E', erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
    return id;
}

// Stamps the given entries with the set in the caller's transaction. It raises rather than
// returning a status, so that a set whose DAO were not all stamped does not reach the commit.
void TdmTransfertDAO::marquer(std::int64_t transfertId, const std::vector<std::int64_t>& ids) {
    const QString tag = QStringLiteral("TdmTransfertDAO.Transfert");
    const QString erreur = QStringLiteral("erreur lors de la mise à jour d'une DAO : ");
    try {
        const std::int64_t faites =
            TamponnerTransfert(conn(), QStringLiteral("ECRITURES_DAO"), QStringLiteral("ECRITURE_ID"),
                               transfertId, ids);
        // The count must match exactly. With three ids and two rows stamped, the files already
        // hold a DAO that this set did not obtain, so the whole sending is given up.
        if (faites != static_cast<std::int64_t>(ids.size())) {
            log('E', erreur + TexteTransfertDAOConcurrent(), tag);
            throw EDBMAJImpossible(TexteTransfertDAOConcurrent());
        }
    } catch (const db::DbConflict& e) {
        log('E', erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertDAOConcurrent());
    } catch (const db::DbError& e) {
        log('E', erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
}

// Runs in a transaction opened by the caller, since the locks of a new set must last until its
// stamps are committed. It selects the lines, finds the number, writes both files and, for a new
// set, registers and stamps it. It returns the number of the set, or -1 when there is no line to
// write. The files are outside the transaction: after an exception the caller has to delete them,
// as Transferer does.
int TdmTransfertDAO::Transfert(std::int64_t transfertId) {
    // Reset first, so that a call that fails or finds nothing does not leave the id of an earlier
    // set behind.
    dernierId_ = -1;
    const bool reprise = transfertId != -1;
    const QDir dossier(dossier_);

    std::unique_ptr<db::Query> q;
    db::NamedValues v = {{QStringLiteral("ETAB"), session_.etablissementId}};
    // Bound only for a reprise, because the condition for a new set, TRANSFERT_CG_ID IS NULL, has
    // no :ID in it.
    if (reprise) v.push_back({QStringLiteral("ID"), transfertId});
    try {
        q = db::OpenStatement(conn(),
                              Lignes(reprise ? QStringLiteral("D.TRANSFERT_CG_ID = :ID")
                                             : QStringLiteral("D.TRANSFERT_CG_ID IS NULL"),
                                     !reprise),
                              v);
    } catch (const db::DbConflict& e) {
        // A new set asks for row locks when the query opens, so a conflict with another sending
        // can show here, before any file is written. Errors of other kinds go up to the caller as
        // they are.
        log('E', QStringLiteral("erreur lors de la mise à jour d'une DAO : ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmTransfertDAO.Transfert"));
        throw EDBMAJImpossible(TexteTransfertDAOConcurrent());
    }
    if (q->IsEmpty()) {
        // Reached when no selected DAO has a line with a positive credit, for instance when
        // another sending took them first. Nothing has been written by then.
        log('W', TexteTransfertDAOConcurrent() + QLatin1Char(' '), QStringLiteral("TdmTransfertDAO.Transfert"));
        return -1;
    }

    int numero = 0;
    if (reprise) {
        // A reprise keeps the number the set was given. The search is limited to the establishment
        // and to origin 'AO', so an id belonging to another register or establishment raises
        // instead of supplying a number.
        auto t = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT NUMERO FROM TRANSFERTS_CG WHERE TRANSFERT_CG_ID = :ID "
                                                  "AND ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'AO'"),
                                   {{QStringLiteral("ID"), transfertId},
                                    {QStringLiteral("ETAB"), session_.etablissementId}});
        if (t->IsEmpty()) throw EDBRemonter(QStringLiteral("Transfert introuvable."));
        numero = t->Fields(0).AsInteger();
    } else {
        // Numbers run per establishment within origin 'AO'. With no set yet COALESCE gives 0 and
        // the first number is 1; after a highest number of 7 the next is 8.
        numero = static_cast<int>(db::ScalarInteger(conn(),
                                                    QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM "
                                                                   "TRANSFERTS_CG WHERE ORIGINE = 'AO' AND "
                                                                   "ETABLISSEMENT_ID = :ETAB"),
                                                    {{QStringLiteral("ETAB"), session_.etablissementId}})) +
                 1;
    }

    // Turns a failure of the DBF layer into a message naming the file, the technical text going to
    // the log. Other exceptions, such as a database error while the rows are read, pass through
    // unchanged.
    const auto creer = [&](const QString& nom, const std::function<void()>& ecrire) {
        try {
            ecrire();
        } catch (const dbf::DbfError& e) {
            log('E', QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertDAO.Transfert"));
            throw EDBMAJImpossible(QStringLiteral("Création du fichier %1 impossible").arg(nom));
        }
    };

    std::vector<std::int64_t> ids;
    creer(QStringLiteral("FDEPAO.DBF"), [&] {
        auto t = Table(ChampsFdepao());
        // The fields are looked up by name once, before the loop; the references then give the
        // values of whichever row the cursor is on.
        db::Field& cle = q->FieldByName(QStringLiteral("ECRITURE_ID"));
        db::Field& type = q->FieldByName(QStringLiteral("MENUE_DIVERSE"));
        db::Field& nature = q->FieldByName(QStringLiteral("NATURE"));
        db::Field& commentaire = q->FieldByName(QStringLiteral("COMMENTAIRE"));
        db::Field& date = q->FieldByName(QStringLiteral("DATE_VALIDATION"));
        db::Field& credit = q->FieldByName(QStringLiteral("CREDIT"));
        db::Field& service = q->FieldByName(QStringLiteral("SERVICE_CODE"));
        db::Field& compte = q->FieldByName(QStringLiteral("NUM_COMPTE_NATURE"));
        db::Field& paiement = q->FieldByName(QStringLiteral("NUM_COMPTE_PAIEMENT"));
        const auto& champs = ChampsFdepao();
        for (q->First(); !q->Eof(); q->Next()) {
            const int r = t->AppendRecord();
            const std::int64_t id = cle.AsLargeInt();
            // One record is written per credit line, but a DAO must be listed once for the
            // stamping. Rows of entries 15, 15 and 18 give three records and the ids 15 and 18.
            // Comparing with the last id is enough because the query sorts the rows of an entry
            // together; a repeated id would upset the count checked by marquer.
            if (ids.empty() || ids.back() != id) ids.push_back(id);
            // Leaves the field unset when the value is null or blank, and otherwise cuts it to the
            // column's length: a comment of 52 characters keeps its first 40 in DEPMEMO.
            const auto texte = [&](int champ, db::Field& f) {
                if (f.IsNull()) return;
                const QString s = SansEspacesFinaux(f.AsString()).left(champs[static_cast<std::size_t>(champ)].longueur);
                if (!s.isEmpty()) t->SetString(r, champ, s);
            };
            t->SetString(r, ETSNUM, session_.etablissementId.left(8));
            texte(TYPDAO, type);
            texte(SERVCODE, service);
            texte(NCMPTE, compte);
            texte(C15, paiement);
            // The amount is that of the credit line, not a total of the entry: credits of 30 and
            // 20 on one entry give two records of 30 and 20.
            t->SetCurrency(r, DEPMONT, credit.AsCurrency());
            texte(DEPNAT, nature);
            texte(DEPMEMO, commentaire);
            if (!date.IsNull()) t->SetDate(r, DEPDATE, date.AsDate());
            // LirePrecedent reads this flag back: while it is false in the first record, the set
            // counts as still pending in the folder.
            t->SetBoolean(r, DEJA, false);
        }
        t->Save(dossier.filePath(QStringLiteral("FDEPAO.DBF")));
    });
    creer(QStringLiteral("QOR2742.DBF"), [&] {
        auto t = Table({{"ZETSTRDAO", 'N', 4}});
        // The file holds a single record with the number of the set, which LirePrecedent reads
        // from record 0. The column is four digits wide, so it has room for numbers up to 9999.
        t->SetInteger(t->AppendRecord(), 0, numero);
        t->Save(dossier.filePath(QStringLiteral("QOR2742.DBF")));
    });

    // A reprise only rebuilds the files: its register row and stamps exist already. For a new set
    // the database is changed after both files are saved, so a file that cannot be created stops
    // the sending before anything is registered.
    if (!reprise) {
        dernierId_ = creerTransfert(numero);
        // Only the DAO the set carries: one without a positive credit line was not written and waits.
        marquer(dernierId_, ids);
    }
    return numero;
}

// Wraps Transfert in its own transaction and reports through the result: standard exceptions
// raised in the block below end up as a message and a log line instead of reaching the window. An
// id of -1 asks for a new set, another one for a reprise of that set.
TResultatTransfertDAO TdmTransfertDAO::Transferer(std::int64_t transfertId) {
    const QString tag = QStringLiteral("TfrmTransfertDAO.EffectuerTransfert");
    TResultatTransfertDAO r;
    // Old files go first, so that files found in the folder afterwards come from this call and not
    // from an earlier set.
    supprimerFichiers();
    try {
        TransactionGuard garde(dm_);
        const int numero = Transfert(transfertId);
        if (numero == -1) {
            // Nothing was changed, but the transaction is still ended here before the result is
            // returned with its own outcome, distinct from an error.
            garde.Commit();
            r.issue = TIssueTransfertDAO::RienATransferer;
            r.message = TexteTransfertDAOConcurrent();
            supprimerFichiers();
            return r;
        }
        r.numero = numero;
        // dernierId_ is filled only for a new set; for a reprise it is still -1, hence the id
        // received.
        r.transfertId = transfertId == -1 ? dernierId_ : transfertId;
        // This optional callback runs when the files are written and the stamps made but not yet
        // committed. An exception from it skips the commit and goes to the handler below.
        if (avantValidation_) avantValidation_();
        garde.Commit();
        r.issue = TIssueTransfertDAO::Effectue;
        auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("FDEPAO.DBF")));
        r.lignes = t->RecordCount();
    } catch (const std::exception& e) {
        // Starts from a fresh result so that a number or an id filled in before the error is not
        // returned with the message.
        r = TResultatTransfertDAO{};
        r.message = QString::fromUtf8(e.what());
        log('E', r.message, tag);
        supprimerFichiers();
    }
    FermerFichiers();
    return r;
}

// Looks for one waiting DAO that is incomplete and answers the opposite, so an establishment with
// no waiting DAO gives true. A missing account is either null or 0. The nature counts for type 'M'
// alone, where null and blanks are treated alike through COALESCE and TRIM. An error is logged and
// raised again, never turned into an answer.
bool TdmTransfertDAO::DAOToutesOK() {
    try {
        return !db::Exists(conn(),
                           QStringLiteral("SELECT 1 FROM ECRITURES_DAO D JOIN ECRITURES E ON E.ECRITURE_ID = "
                                          "D.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = :ETAB AND D.TRANSFERT_CG_ID IS "
                                          "NULL AND (D.COMPTE_CG_ID IS NULL OR D.COMPTE_CG_ID = 0 OR "
                                          "(D.MENUE_DIVERSE = 'M' AND TRIM(COALESCE(D.NATURE, '')) = '')) LIMIT 1"),
                           {{QStringLiteral("ETAB"), session_.etablissementId}});
    } catch (const std::exception& e) {
        log('E',
            QStringLiteral("erreur lors de la recherche des transferts de DAO de l'établissement %1 : %2")
                .arg(session_.etablissementId, QString::fromUtf8(e.what())),
            QStringLiteral("TdmTransfertDAO.DAOToutesOK"));
        throw;
    }
}

// True means that the files in the folder hold no pending set: there is no live record, or the
// first one has DEJA true. False means that a set is still pending, and only then is `precedent`
// filled with its establishment and number.
bool TdmTransfertDAO::LirePrecedent(TDAOPrecedent& precedent) {
    const QDir dossier(dossier_);
    try {
        auto fdepao = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("FDEPAO.DBF")));
        // Records marked as deleted are passed over: with records 0 and 1 deleted, record 2 is the
        // one examined. It stands for the whole set.
        int premier = -1;
        for (int i = 0; i < fdepao->RecordCount() && premier < 0; ++i)
            if (!fdepao->IsDeleted(i)) premier = i;
        if (premier < 0) return true;
        const int deja = fdepao->FieldIndex(QStringLiteral("DEJA"));
        // A missing column or a null value does not count as taken, so in doubt the set is
        // reported as pending.
        if (deja >= 0 && !fdepao->IsNull(premier, deja) && fdepao->AsBoolean(premier, deja)) return true;
        const int etsnum = fdepao->FieldIndex(QStringLiteral("ETSNUM"));
        precedent.etablissement = etsnum >= 0 ? fdepao->AsString(premier, etsnum).trimmed() : QString();
        auto numero = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("QOR2742.DBF")));
        const int c = numero->FieldIndex(QStringLiteral("ZETSTRDAO"));
        // The number is 0 when the file has no record or lacks the column; since numbering starts
        // at 1, 0 cannot be mistaken for a set numbered here.
        precedent.numero = numero->RecordCount() > 0 && c >= 0 ? static_cast<int>(numero->AsInteger(0, c)) : 0;
        return false;
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmTransfertDAO.LirePrecedent"));
        throw;
    }
}

// Reads the register alone, by ascending number. The flags for the kinds of DAO are left at their
// defaults; ConstruireArbreTransferts fills them in.
std::vector<TNoeudTransfertDAO> TdmTransfertDAO::VoirListeTransferts() {
    std::vector<TNoeudTransfertDAO> r;
    auto q = db::OpenStatement(conn(),
                               QStringLiteral("SELECT TRANSFERT_CG_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_CG "
                                              "WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'AO' ORDER BY NUMERO"),
                               {{QStringLiteral("ETAB"), session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) {
        TNoeudTransfertDAO n;
        n.transfertId = q->Fields(0).AsLargeInt();
        n.numero = q->Fields(1).AsInteger();
        n.date = q->Fields(2).IsNull() ? QDate() : q->Fields(2).AsDate();
        r.push_back(n);
    }
    return r;
}

// The node of the waiting DAO comes first, even when nothing is waiting, followed by the sets from
// the highest number down. The kinds are searched with one query per node, so the cost grows with
// the number of sets.
std::vector<TNoeudTransfertDAO> TdmTransfertDAO::ConstruireArbreTransferts() {
    std::vector<TNoeudTransfertDAO> r;
    const QString tag = QStringLiteral("TdmTransfertDAO.ConstruireArbreTransferts");
    try {
        TNoeudTransfertDAO attente;
        // Sets the flags of the node for the kinds found under the condition. The credit lines are
        // not joined here, so a DAO without a positive credit sets its flag although VoirListeDAO
        // shows no line for it.
        const auto genres = [&](const QString& filtre, const db::NamedValues& v, TNoeudTransfertDAO& n) {
            auto q = db::OpenStatement(
                conn(),
                QStringLiteral("SELECT DISTINCT D.MENUE_DIVERSE FROM ECRITURES_DAO D JOIN ECRITURES E ON "
                               "E.ECRITURE_ID = D.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = :ETAB AND ") +
                    filtre,
                v);
            for (q->First(); !q->Eof(); q->Next()) {
                const QString t = q->Fields(0).AsString().trimmed();
                if (t == QLatin1String("D")) n.diverses = true;
                if (t == QLatin1String("M")) n.menues = true;
            }
        };
        genres(QStringLiteral("D.TRANSFERT_CG_ID IS NULL"), {{QStringLiteral("ETAB"), session_.etablissementId}},
               attente);
        r.push_back(attente);
        std::vector<TNoeudTransfertDAO> jeux = VoirListeTransferts();
        // The register list is ascending; sets 1, 2 and 3 become 3, 2, 1 under the waiting node.
        std::reverse(jeux.begin(), jeux.end());
        for (TNoeudTransfertDAO& n : jeux) {
            genres(QStringLiteral("D.TRANSFERT_CG_ID = :ID"),
                   {{QStringLiteral("ETAB"), session_.etablissementId}, {QStringLiteral("ID"), n.transfertId}}, n);
            r.push_back(n);
        }
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur lors de la création de l'arbre des transferts : ") + QString::fromUtf8(e.what()),
            tag);
        throw;
    }
    return r;
}

// Lists the credit lines of a set, or the waiting ones for -1. A type other than 'D' or 'M' adds
// no condition and so gives both kinds. Being the query that Transfert uses, it shows the same
// lines in the same order as the file, but with texts at full length.
std::vector<TLigneDAO> TdmTransfertDAO::VoirListeDAO(std::int64_t transfertId, QChar type) {
    db::NamedValues v = {{QStringLiteral("ETAB"), session_.etablissementId}};
    QString filtre = transfertId == -1 ? QStringLiteral("D.TRANSFERT_CG_ID IS NULL")
                                       : QStringLiteral("D.TRANSFERT_CG_ID = :ID");
    if (transfertId != -1) v.push_back({QStringLiteral("ID"), transfertId});
    if (type == QLatin1Char('D') || type == QLatin1Char('M')) {
        filtre += QStringLiteral(" AND D.MENUE_DIVERSE = :TYPE");
        v.push_back({QStringLiteral("TYPE"), QString(type)});
    }
    // No locks for a mere display, which would otherwise hold up a sending.
    auto q = db::OpenStatement(conn(), Lignes(filtre, false), v);
    std::vector<TLigneDAO> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneDAO l;
        l.ecritureId = q->FieldByName(QStringLiteral("ECRITURE_ID")).AsLargeInt();
        l.type = q->FieldByName(QStringLiteral("MENUE_DIVERSE")).AsString().trimmed();
        db::Field& d = q->FieldByName(QStringLiteral("DATE_VALIDATION"));
        // A null date becomes an invalid QDate, which the caller can tell from a real one with
        // isValid().
        l.dateValidation = d.IsNull() ? QDate() : d.AsDate();
        l.compteNature = q->FieldByName(QStringLiteral("NUM_COMPTE_NATURE")).AsString();
        l.nature = q->FieldByName(QStringLiteral("NATURE")).AsString();
        l.service = q->FieldByName(QStringLiteral("SERVICE_CODE")).AsString();
        l.commentaire = q->FieldByName(QStringLiteral("COMMENTAIRE")).AsString();
        l.comptePaiement = q->FieldByName(QStringLiteral("NUM_COMPTE_PAIEMENT")).AsString();
        l.montant = q->FieldByName(QStringLiteral("CREDIT")).AsCurrency();
        r.push_back(l);
    }
    return r;
}

}  // namespace qor::ledrin::budget_exchange
