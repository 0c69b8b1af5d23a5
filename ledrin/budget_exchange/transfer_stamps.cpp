/*
 * Frames the sending of one general accounting set so that its database rows and its dBase files
 * succeed or fail together. Transferer clears the work folder, opens the transaction and runs the
 * caller's callback, which does the writing. Numero, Enregistrer, Tamponner, CreerFichier and Lire
 * are the steps offered to that callback: they share the connection, origin and session of the
 * object, and report trouble by throwing. Transferer catches what they throw and turns it into a
 * result, so a step need not clean up after itself. The last two methods only read a set already
 * in the folder.
 */
#include "ledrin/budget_exchange/transfer_stamps.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

// Returns how many rows the updates really changed, without judging it; Tamponner compares that
// count with the number of ids. A row that no longer meets `enAttente` is passed over silently,
// and an id given twice counts once under the default condition. An empty list runs no statement
// and returns 0.
std::int64_t TamponnerTransfert(db::Connection& connexion, const QString& table, const QString& colonneId,
                                std::int64_t transfertId, const std::vector<std::int64_t>& ids,
                                const QString& enPlus, const QString& enAttente) {
    constexpr std::size_t kParBloc = 500;
    std::int64_t faites = 0;
    const QString affectations =
        QStringLiteral("TRANSFERT_CG_ID = :T") + (enPlus.isEmpty() ? QString() : QStringLiteral(", ") + enPlus);
    for (std::size_t debut = 0; debut < ids.size(); debut += kParBloc) {
        // Values and markers start afresh in each block because the names restart at I0. With 1200
        // ids the blocks hold 500, 500 and 200, the last one running from index 1000 with names I0
        // to I199.
        db::NamedValues v = {{QStringLiteral("T"), transfertId}};
        QStringList marques;
        for (std::size_t i = debut; i < std::min(ids.size(), debut + kParBloc); ++i) {
            const QString nom = QStringLiteral("I%1").arg(i - debut);
            marques << QLatin1Char(':') + nom;
            v.push_back({nom, ids[i]});
        }
        // The single arg() call with several strings replaces all the markers in one pass, so a
        // percent sign inside an inserted text is not taken for another marker.
        faites += db::Run(connexion,
                          QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 IN (%5)")
                              .arg(table, affectations, enAttente, colonneId, marques.join(QStringLiteral(", "))),
                          v);
    }
    return faites;
}

std::unique_ptr<dbf::DbfTable> TableJeu(const std::vector<TChampJeu>& champs) {
    std::vector<dbf::DbfField> d;
    d.reserve(champs.size());
    for (const TChampJeu& c : champs) d.push_back({QString::fromLatin1(c.nom), c.type, c.longueur, c.decimales});
    return std::make_unique<dbf::DbfTable>(d, dbf::DbfLevel::DBase4);
}

// isSpace also covers tabs, line ends and non-breaking spaces. Leading blanks stay, and a text
// made only of blanks becomes empty.
QString SansEspacesFinaux(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

QString TexteTransfertConcurrent() {
    return QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert.");
}

// `dm` is kept by reference and must outlive this object, while the session is copied. The work
// folder is read once here; later only FixerDossier changes it.
TJeuTransfertCG::TJeuTransfertCG(TdmMain& dm, const SessionContext& session, QString origine, QStringList fichiers,
                                 QString principal, char niveau)
    : dm_(dm),
      session_(session),
      origine_(std::move(origine)),
      fichiers_(std::move(fichiers)),
      principal_(std::move(principal)),
      niveau_(niveau),
      dossier_(dm.GetRepTransfertTemp()) {}

db::Connection& TJeuTransfertCG::Connexion() {
    return dm_.MyConnection();
}

void TJeuTransfertCG::Log(const QString& texte, const QString& tag) const {
    dm_.Log(niveau_, QStringLiteral("LEDRIN : ") + texte, tag);
}

// A file that does not exist is simply passed over, so this can run before anything is written.
void TJeuTransfertCG::SupprimerFichiers() const {
    for (const QString& f : fichiers_) QFile::remove(QDir(dossier_).filePath(f));
}

// -1 asks for a new number; any other id must match the establishment and the origin as well.
// Numbers run separately for each pair of the two: with no earlier set COALESCE gives 0 and the
// result is 1, with 41 as the highest it is 42. Nothing is reserved here, so two users may compute
// the same number; Enregistrer is where the second one is refused.
int TJeuTransfertCG::Numero(std::int64_t transfertId) {
    if (transfertId != -1) {
        auto t = db::OpenStatement(Connexion(),
                                   QStringLiteral("SELECT NUMERO FROM TRANSFERTS_CG WHERE TRANSFERT_CG_ID = :ID "
                                                  "AND ETABLISSEMENT_ID = :ETAB AND ORIGINE = :ORIGINE"),
                                   {{QStringLiteral("ID"), transfertId},
                                    {QStringLiteral("ETAB"), session_.etablissementId},
                                    {QStringLiteral("ORIGINE"), origine_}});
        if (t->IsEmpty()) throw EDBRemonter(QStringLiteral("Transfert introuvable."));
        return t->Fields(0).AsInteger();
    }
    return static_cast<int>(db::ScalarInteger(Connexion(),
                                              QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM TRANSFERTS_CG "
                                                             "WHERE ORIGINE = :ORIGINE AND TRANSFERT_CG_ID <> 0 "
                                                             "AND ETABLISSEMENT_ID = :ETAB"),
                                              {{QStringLiteral("ORIGINE"), origine_},
                                               {QStringLiteral("ETAB"), session_.etablissementId}})) +
           1;
}

// A duplicate key and a lock conflict both reach the user as the concurrency message, with the
// technical text going to the log. Any other database error is logged and rethrown unchanged.
std::int64_t TJeuTransfertCG::Enregistrer(int numero, const QString& erreur, const QString& tag) {
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(Connexion(),
                QStringLiteral("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, "
                               "DATE_TRANSFERT) VALUES (:ID, :ETAB, :ORIGINE, :NUMERO, :DATE)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("ETAB"), session_.etablissementId},
                 {QStringLiteral("ORIGINE"), origine_},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE"), session_.dateTravail}});
    } catch (const db::DbDuplicateKey& e) {
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const db::DbConflict& e) {
        // The other user's row holds the number's key past the lock wait.
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const db::DbError& e) {
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
    return id;
}

void TJeuTransfertCG::Tamponner(const QString& table, const QString& colonneId, std::int64_t transfertId,
                                const std::vector<std::int64_t>& ids, const QString& erreur, const QString& tag,
                                const QString& enPlus, const QString& enAttente) {
    try {
        const std::int64_t faites = TamponnerTransfert(Connexion(), table, colonneId, transfertId, ids, enPlus, enAttente);
        // Three ids with two rows updated means one was no longer waiting. The rows already
        // stamped are not undone here: the exception must leave the caller's transaction so that
        // its rollback releases them.
        if (faites != static_cast<std::int64_t>(ids.size())) {
            Log(erreur + TexteTransfertConcurrent(), tag);
            throw EDBMAJImpossible(TexteTransfertConcurrent());
        }
    } catch (const db::DbConflict& e) {
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const db::DbError& e) {
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
}

// The log receives the technical cause, the exception only the file's name. Errors other than
// DbfError pass through unlogged, to be logged by Transferer when running under it.
void TJeuTransfertCG::CreerFichier(const QString& nom, const QString& tag, const std::function<void()>& ecrire,
                                   bool remonter) {
    try {
        ecrire();
    } catch (const dbf::DbfError& e) {
        Log(QString::fromUtf8(e.what()), tag);
        const QString texte = QStringLiteral("Création du fichier %1 impossible").arg(nom);
        if (remonter) throw EDBRemonter(texte);
        throw EDBMAJImpossible(texte);
    }
}

// Unlike the writing steps, this logs every standard exception, not just database ones, before
// rethrowing it.
void TJeuTransfertCG::Lire(const QString& erreur, const QString& tag, const std::function<void()>& lire) {
    try {
        lire();
    } catch (const db::DbConflict& e) {
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const std::exception& e) {
        Log(erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
}

TResultatJeuTransfert TJeuTransfertCG::Transferer(std::int64_t transfertId, const std::function<int()>& transfert,
                                                  const std::function<std::int64_t()>& dernierId,
                                                  const std::function<void()>& avantValidation, const QString& tag) {
    TResultatJeuTransfert r;
    // Files left by an earlier sending go first, so they cannot mix with the new set.
    SupprimerFichiers();
    try {
        TransactionGuard garde(dm_);
        const int numero = transfert();
        // Nothing was waiting, yet the transaction ends with a commit: any row the callback
        // changed before returning -1 is kept.
        if (numero == -1) {
            garde.Commit();
            r.issue = TIssueJeuTransfert::RienATransferer;
            r.message = TexteTransfertConcurrent();
            SupprimerFichiers();
            return r;
        }
        r.numero = numero;
        // `dernierId` is called only for a new set and only after `transfert` has returned, so the
        // callback can store the id it got from Enregistrer. A set written again keeps the id
        // passed in.
        r.transfertId = transfertId == -1 ? dernierId() : transfertId;
        if (avantValidation) avantValidation();
        garde.Commit();
        r.issue = TIssueJeuTransfert::Effectue;
        r.lignes = dbf::DbfTable::Open(QDir(dossier_).filePath(principal_))->RecordCount();
    } catch (const std::exception& e) {
        // The guard belongs to the try block and is already destroyed here. The reset drops a
        // number or id filled in before the error, leaving the default Echec with -1 in both.
        r = TResultatJeuTransfert{};
        r.message = QString::fromUtf8(e.what());
        Log(r.message, tag);
        SupprimerFichiers();
    }
    return r;
}

// Deleted records are skipped: with records 0 and 1 deleted, record 2 decides. A DEJA field that
// is absent or null counts as not received. `etablissement` is set only when the result is false,
// and is empty if ETSNUM is missing.
bool TJeuTransfertCG::PrecedentRecu(QString& etablissement) const {
    auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(principal_));
    int premier = -1;
    for (int i = 0; i < t->RecordCount() && premier < 0; ++i)
        if (!t->IsDeleted(i)) premier = i;
    if (premier < 0) return true;
    const int deja = t->FieldIndex(QStringLiteral("DEJA"));
    if (deja >= 0 && !t->IsNull(premier, deja) && t->AsBoolean(premier, deja)) return true;
    const int etsnum = t->FieldIndex(QStringLiteral("ETSNUM"));
    etablissement = etsnum >= 0 ? t->AsString(premier, etsnum).trimmed() : QString();
    return false;
}

int TJeuTransfertCG::PremierEntier(const QString& fichier, const QString& champ) const {
    auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(fichier));
    const int c = t->FieldIndex(champ);
    // The order of the tests matters: the record and the field must exist before IsNull may look
    // at them. A result of 0 can also be a stored 0.
    return t->RecordCount() > 0 && c >= 0 && !t->IsNull(0, c) ? static_cast<int>(t->AsInteger(0, c)) : 0;
}

}  // namespace qor::ledrin::budget_exchange
