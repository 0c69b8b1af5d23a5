// The writer of the DAO set: its two files, the register row and the stamps, in the caller's
// transaction (Transfert) or in one of its own (Transferer); and the queries of the transfers window.
#include "ledrin/budget_exchange/dao/dao_set.h"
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

// The DAO lines of the establishment: a DAO joined to each of its entry lines with a positive credit,
// with its service code, its account by nature and the payment account. A new set reads the waiting
// DAO and locks them, so that a second sending waits and then finds them taken; a reprise reads the
// DAO stamped with the set.
QString Lignes(const QString& filtre, bool verrouiller) {
    // The filter is pasted into the statement, so it must be fixed SQL whose values are bound by
    // the caller. The inner join gives one row per positive credit line: an entry with two of them
    // comes out twice, one with none not at all. The outer joins keep a line whose service or
    // account is not found, with those columns null. Sorting on the entry before its line number
    // keeps the rows of one DAO together, which Transfert relies on.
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

// Positions of the first ten columns of ChampsFdepao, used both to write a record and to look up a
// width. The order of the two must stay the same.
enum ChampFdepao { ETSNUM, TYPDAO, SERVCODE, NCMPTE, C15, DEPMONT, DEPNAT, DEPMEMO, DEPDATE, DEJA };

}  // namespace

QString TypeTransfertDAO() {
    return QStringLiteral("DAOCG");
}

const QStringList& FichiersDAO() {
    static const QStringList f = {QStringLiteral("QOR2742.DBF"), QStringLiteral("FDEPAO.DBF")};
    return f;
}

// The widths are also the limits to which Transfert cuts its texts, so changing one here changes
// what is written.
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

QString TexteTransfertDAOConcurrent() {
    return TexteTransfertConcurrent();
}

// The id decides, not the number: a node with id -1 is the waiting one and has no caption.
QString TNoeudTransfertDAO::Texte() const {
    if (transfertId == -1) return {};
    return QStringLiteral("n° %1 du %2").arg(numero).arg(date.toString(QStringLiteral("dd/MM/yyyy")));
}

// The origin "AO" given here is the one VoirListeTransferts filters on; the two have to change
// together.
TdmTransfertDAO::TdmTransfertDAO(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session), jeu_(dm, session, QStringLiteral("AO"), FichiersDAO(), QStringLiteral("FDEPAO.DBF"), 'E') {}

TdmTransfertDAO::~TdmTransfertDAO() = default;

db::Connection& TdmTransfertDAO::conn() {
    return dm_.MyConnection();
}

void TdmTransfertDAO::log(char niveau, const QString& texte, const QString& tag) const {
    dm_.Log(niveau, QStringLiteral("LEDRIN : ") + texte, tag);
}

void TdmTransfertDAO::FixerDossier(const QString& dossier) {
    jeu_.FixerDossier(dossier);
}

// Works in the order read, write, register, stamp, without opening or committing a transaction.
// For a new set the locks taken by the first query must last until the stamps are committed, so
// the caller's transaction has to cover the whole call.
int TdmTransfertDAO::Transfert(std::int64_t transfertId) {
    // Cleared before anything can fail, so the id of an earlier sending is never taken for this
    // one. It stays at -1 when a set is produced again, since nothing is registered then.
    dernierId_ = -1;
    const bool reprise = transfertId != -1;
    const QDir dossier(jeu_.Dossier());
    const QString tag = QStringLiteral("TdmTransfertDAO.Transfert");

    std::unique_ptr<db::Query> q;
    db::NamedValues v = {{QStringLiteral("ETAB"), session_.etablissementId}};
    if (reprise) v.push_back({QStringLiteral("ID"), transfertId});
    // The query is held outside the callback because its rows are read later, while FDEPAO is
    // being filled. Only a new set asks for the lock; a set already stamped is just read.
    jeu_.Lire(QStringLiteral("erreur lors de la mise à jour d'une DAO : "), tag, [&] {
        q = db::OpenStatement(conn(),
                              Lignes(reprise ? QStringLiteral("D.TRANSFERT_CG_ID = :ID")
                                             : QStringLiteral("D.TRANSFERT_CG_ID IS NULL"),
                                     !reprise),
                              v);
    });
    // Leaves before a number is asked for or a file created. For a new set this is also where a
    // second sending ends up when the first one has taken all the waiting DAO.
    if (q->IsEmpty()) {
        log('W', TexteTransfertDAOConcurrent() + QLatin1Char(' '), tag);
        return -1;
    }
    const int numero = jeu_.Numero(transfertId);
    const auto creer = [&](const QString& nom, const std::function<void()>& ecrire) { jeu_.CreerFichier(nom, tag, ecrire); };

    std::vector<std::int64_t> ids;
    // Filling this file also collects the ids to stamp, so it has to come before the call to
    // Tamponner.
    creer(QStringLiteral("FDEPAO.DBF"), [&] {
        auto t = TableJeu(ChampsFdepao());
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
            // Comparing with the last id alone is enough because the rows of one DAO follow each
            // other: rows 12, 12, 15 give the ids 12 and 15, so each DAO is stamped once though it
            // has several records.
            if (ids.empty() || ids.back() != id) ids.push_back(id);
            // A null or blank value leaves the field unset. Trailing spaces go first, then the
            // text is cut to the column width: a nature of 45 characters keeps its first 30.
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
            // No null test is needed here, as the join only lets through credits above zero.
            t->SetCurrency(r, DEPMONT, credit.AsCurrency());
            texte(DEPNAT, nature);
            texte(DEPMEMO, commentaire);
            if (!date.IsNull()) t->SetDate(r, DEPDATE, date.AsDate());
            t->SetBoolean(r, DEJA, false);
        }
        // Saving inside the callback puts a failed write under the same handling by CreerFichier
        // as a failure while filling.
        t->Save(dossier.filePath(QStringLiteral("FDEPAO.DBF")));
    });
    creer(QStringLiteral("QOR2742.DBF"), [&] {
        // A single record holding the set number; LirePrecedent reads it back by this file and
        // column name.
        auto t = TableJeu({{"ZETSTRDAO", 'N', 4}});
        t->SetInteger(t->AppendRecord(), 0, numero);
        t->Save(dossier.filePath(QStringLiteral("QOR2742.DBF")));
    });

    // The register row comes first because its id is the value stamped on the DAO. A set produced
    // again skips both steps: its row and its stamps already exist.
    if (!reprise) {
        dernierId_ = jeu_.Enregistrer(numero, QStringLiteral("erreur à la création d'un transfert : "), tag);
        // Only the DAO the set carries: one without a positive credit line was not written and waits.
        jeu_.Tamponner(QStringLiteral("ECRITURES_DAO"), QStringLiteral("ECRITURE_ID"), dernierId_, ids,
                       QStringLiteral("erreur lors de la mise à jour d'une DAO : "), tag);
    }
    return numero;
}

// The new id is passed as a function because dernierId_ only gets its value while the first
// callback runs; read at the time of this call it would still be the one of the previous sending.
TResultatTransfertDAO TdmTransfertDAO::Transferer(std::int64_t transfertId) {
    return jeu_.Transferer(
        transfertId, [&] { return Transfert(transfertId); }, [&] { return dernierId_; }, avantValidation_,
        QStringLiteral("TfrmTransfertDAO.EffectuerTransfert"));
}

// Looks for a single faulty waiting DAO and answers the opposite, so an establishment with nothing
// waiting gives true. A miscellaneous DAO may lack its nature; a petty one may not, and a nature
// made of spaces counts as missing. A failed query is logged and raised again, never turned into
// an answer.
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

// The establishment is filled by the first call. When that call says the set was received, the
// method returns at once and leaves the number as the caller had it.
bool TdmTransfertDAO::LirePrecedent(TDAOPrecedent& precedent) {
    try {
        if (jeu_.PrecedentRecu(precedent.etablissement)) return true;
        precedent.numero = jeu_.PremierEntier(QStringLiteral("QOR2742.DBF"), QStringLiteral("ZETSTRDAO"));
        return false;
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmTransfertDAO.LirePrecedent"));
        throw;
    }
}

// Reads the register alone, so the two kind flags of each node stay false until
// ConstruireArbreTransferts fills them.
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

// Runs one query for the waiting node, one for the register and one more for each set, so the cost
// grows with the number of sets.
std::vector<TNoeudTransfertDAO> TdmTransfertDAO::ConstruireArbreTransferts() {
    std::vector<TNoeudTransfertDAO> r;
    const QString tag = QStringLiteral("TdmTransfertDAO.ConstruireArbreTransferts");
    try {
        TNoeudTransfertDAO attente;
        // Only raises the flags of the node it is given, and ignores a kind other than D or M. The
        // filter must use just the parameters passed with it.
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
        // The waiting node is added even when it holds nothing, with both flags false. It keeps
        // the default id -1, the value VoirListeDAO takes to mean the waiting DAO.
        r.push_back(attente);
        std::vector<TNoeudTransfertDAO> jeux = VoirListeTransferts();
        // The register comes in ascending number: sets 1, 2, 3 are turned into 3, 2, 1 behind the
        // waiting node.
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

// Uses the same statement as the sending, so the list shows the lines a set carries, but without
// the lock: looking at the list must not hold up a transfer.
std::vector<TLigneDAO> TdmTransfertDAO::VoirListeDAO(std::int64_t transfertId, QChar type) {
    db::NamedValues v = {{QStringLiteral("ETAB"), session_.etablissementId}};
    QString filtre = transfertId == -1 ? QStringLiteral("D.TRANSFERT_CG_ID IS NULL")
                                       : QStringLiteral("D.TRANSFERT_CG_ID = :ID");
    if (transfertId != -1) v.push_back({QStringLiteral("ID"), transfertId});
    // Another letter adds no condition, which is how 'T' gives both kinds. Each value is bound
    // only when its placeholder is in the text: set 7 with 'M' binds ETAB, ID and TYPE, the
    // waiting DAO with 'T' only ETAB.
    if (type == QLatin1Char('D') || type == QLatin1Char('M')) {
        filtre += QStringLiteral(" AND D.MENUE_DIVERSE = :TYPE");
        v.push_back({QStringLiteral("TYPE"), QString(type)});
    }
    auto q = db::OpenStatement(conn(), Lignes(filtre, false), v);
    std::vector<TLigneDAO> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneDAO l;
        l.ecritureId = q->FieldByName(QStringLiteral("ECRITURE_ID")).AsLargeInt();
        l.type = q->FieldByName(QStringLiteral("MENUE_DIVERSE")).AsString().trimmed();
        // A missing date becomes an invalid QDate instead of being read from a null field.
        db::Field& d = q->FieldByName(QStringLiteral("DATE_VALIDATION"));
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
