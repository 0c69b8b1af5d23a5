// The writer of the reversal set: its two files, the register row and the stamps, in the caller's
// transaction (Transfert) or in one of its own (Transferer).
#include "ledrin/budget_exchange/reversal_set.h"

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/budget_exchange/rejections_set.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kPrefixe = QStringLiteral("LEDRIN : ");

QString L(const char* s) {
    return QString::fromLatin1(s);
}

// Where a field of TRPREV takes its value from.
enum class Source {
    Colonne,   // the column named in `colonne`, copied
    Mandat,    // the column, for a mandate only (bank details); empty for a revenue order
    Etab,      // the current establishment's code
    Compte,    // the account to reverse: payment account of a mandate, liaison account otherwise
    Code,      // "MD" for a mandate, "RC" for anything else
    Entier,    // the column read as an integer, written as its decimal text
    Faux,      // logical false
};

// One entry ties a field of the file to the way its value is found. The null default of `colonne`
// marks the sources that read no column named here: Etab, Compte, Code and Faux.
struct ChampSource {
    TChampExtourne champ;
    Source source;
    const char* colonne = nullptr;
};

// The position of an entry matters twice: ChampsPrevisionnels builds the file's fields in this
// order, and Transfert uses the entry's index as the field number. A new field therefore needs one
// line here and, if it copies a column, that column in Selection. The numbers after the type are
// the width and the decimals, so MONTANT is 20 wide with 4 decimals.
const std::vector<ChampSource>& Description() {
    static const std::vector<ChampSource> d = {
        {{"ETSNUM", 'C', 8}, Source::Etab},
        {{"SERVCODE", 'C', 6}, Source::Colonne, "SERVCODE"},
        {{"NCMPTE", 'C', 10}, Source::Colonne, "NCMPTE"},
        {{"EXNCMPTE", 'C', 10}, Source::Compte},
        {{"MONTANT", 'N', 20, 4}, Source::Colonne, "MONTANT"},
        {{"FGRSOC", 'C', 30}, Source::Colonne, "FGRSOC"},
        {{"FGNUM", 'C', 5}, Source::Colonne, "FGNUM"},
        {{"FGADR1", 'C', 40}, Source::Colonne, "ADRESSE1"},
        {{"FGADR2", 'C', 40}, Source::Colonne, "ADRESSE2"},
        {{"FGCDP", 'C', 5}, Source::Colonne, "CODE_POSTAL"},
        {{"FGVIL", 'C', 30}, Source::Colonne, "FGVIL"},
        {{"FGDOMI", 'C', 30}, Source::Colonne, "FGDOMI"},
        {{"FGRIB", 'C', 30}, Source::Mandat, "FGRIB"},
        {{"FGSEPA", 'C', 1}, Source::Mandat, "FGSEPA"},
        {{"FGBIC", 'C', 11}, Source::Mandat, "FGBIC"},
        {{"FGIBAN", 'C', 34}, Source::Mandat, "FGIBAN"},
        {{"MODPAI", 'N', 4}, Source::Colonne, "MODPAI"},
        {{"FGCONT", 'C', 30}, Source::Colonne, "CONTACT"},
        {{"FGTEL", 'C', 20}, Source::Colonne, "TELEPHONE"},
        {{"FGFAX", 'C', 20}, Source::Colonne, "TELECOPIE"},
        {{"FGLIB", 'C', 60}, Source::Colonne, "COMMENTAIRE"},
        {{"ECRCOD", 'C', 2}, Source::Code},
        {{"TRREF", 'C', 40}, Source::Colonne, "TRREF"},
        {{"FANUM", 'C', 5}, Source::Colonne, "FANUM"},
        {{"BORD", 'C', 4}, Source::Entier, "BORD"},
        {{"NORD", 'C', 5}, Source::Entier, "NORD"},
        {{"DEJA", 'L', 1}, Source::Faux},
    };
    return d;
}

// The items a set takes, with their supplier and their two accounts (left joins: a missing partner
// leaves its values empty). A new set: the establishment's waiting items, locked so that a second
// sending waits and then finds them taken. A reprise: the items stamped with the set.
QString Selection(bool reprise) {
    // FOR UPDATE holds the waiting rows until the transaction ends, which is why Transfert has to
    // run inside one. A reprise reads without locking, since it changes no row. Both variants sort
    // on the item's key, so a set produced again has its records in the same order.
    return QStringLiteral(
               "SELECT O.OPERATION_BUDGETAIRE_ID, O.SERVCODE, O.NCMPTE, O.MONTANT, O.FGRSOC, O.FGNUM, O.FGVIL, "
               "O.FGDOMI, O.FGRIB, O.FGSEPA, O.FGBIC, O.FGIBAN, O.MODPAI, O.ECRCOD, O.TRREF, O.FANUM, O.BORD, "
               "O.NORD, F.ADRESSE1, F.ADRESSE2, F.CODE_POSTAL, F.CONTACT, F.TELEPHONE, F.TELECOPIE, "
               "F.COMMENTAIRE, CL.NUMERO AS LIAISON, CP.NUMERO AS PAIEMENT "
               "FROM OPERATIONS_BUDGETAIRES O LEFT JOIN FOURNISSEURS F ON F.NUMERO = O.FGNUM "
               "LEFT JOIN COMPTES_CG CL ON CL.COMPTE_CG_ID = O.COMPTE_LIAISON_ID "
               "LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = O.COMPTE_PAIEMENT_ID WHERE ") +
           (reprise ? QStringLiteral("O.TRANSFERT_CG_ID = :ID AND O.TRANSFERT_EXTOURNE = 'T' "
                                     "ORDER BY O.OPERATION_BUDGETAIRE_ID")
                    : QStringLiteral("O.ETSNUM = :ETAB AND O.TRANSFERT_EXTOURNE = 'A' "
                                     "ORDER BY O.OPERATION_BUDGETAIRE_ID FOR UPDATE"));
}

// Removes white space at the end only: "  AB  " gives "  AB". A blank string comes back empty,
// which Transfert takes as nothing to write.
QString SansEspacesFinaux(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// Builds an empty dBase IV table in memory. The order of `champs` gives the field numbers that the
// Set calls use, and the table gets its path only when it is saved.
std::unique_ptr<dbf::DbfTable> Table(const std::vector<TChampExtourne>& champs) {
    std::vector<dbf::DbfField> d;
    for (const TChampExtourne& c : champs) d.push_back({L(c.nom), c.type, c.longueur, c.decimales});
    return std::make_unique<dbf::DbfTable>(d, dbf::DbfLevel::DBase4);
}

}  // namespace

QString TypeTransfertExtourne() {
    return QStringLiteral("EXTOURNE");
}

const QStringList& FichiersExtourne() {
    static const QStringList f = {QStringLiteral("TRPREV.DBF"), QStringLiteral("TREXTOUR.DBF")};
    return f;
}

// Copies the layout out of Description once, on the first call, so the file's structure has a
// single source.
const std::vector<TChampExtourne>& ChampsPrevisionnels() {
    static const std::vector<TChampExtourne> champs = [] {
        std::vector<TChampExtourne> c;
        for (const ChampSource& s : Description()) c.push_back(s.champ);
        return c;
    }();
    return champs;
}

// The folder starts as the program's temporary transfer folder and stays so until FixeCheminDBF
// replaces it.
TdmTransfertExtourne::TdmTransfertExtourne(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session), dossier_(dm.GetRepTransfertTemp()) {}

TdmTransfertExtourne::~TdmTransfertExtourne() = default;

db::Connection& TdmTransfertExtourne::conn() {
    return dm_.MyConnection();
}

void TdmTransfertExtourne::log(char niveau, const QString& texte, const QString& tag) const {
    dm_.Log(niveau, kPrefixe + texte, tag);
}

void TdmTransfertExtourne::FixeCheminDBF(const QString& dossier) {
    dossier_ = dossier;
}

// Removes both files of the set from the current folder. QFile::remove reports a missing file by
// its result, which is not looked at, so calling this on an empty folder does no harm.
void TdmTransfertExtourne::supprimerFichiers() const {
    for (const QString& f : FichiersExtourne()) QFile::remove(QDir(dossier_).filePath(f));
}

// Inserts the register row and returns its id. The number was computed from the highest one
// registered, so two sendings can arrive with the same: both read 7 and both insert 8. The second
// then fails on the duplicate key and is reported as a concurrent sending.
std::int64_t TdmTransfertExtourne::CreerTransfert(int numero) {
    const QString tag = QStringLiteral("TdmTransfertExtourne.CreerTransfert");
    const QString erreur = QStringLiteral("Erreur à la création d'un transfert : ");
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, "
                               "DATE_TRANSFERT) VALUES (:ID, :ETAB, 'EX', :NUMERO, :DATE)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("ETAB"), session_.etablissementId},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE"), session_.dateTravail}});
    } catch (const db::DbDuplicateKey& e) {
        log('I', erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const db::DbConflict& e) {
        // A conflict with another transaction gets the same answer as a duplicate number. Other
        // database errors are logged and keep their own type.
        log('I', erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const db::DbError& e) {
        log('I', erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
    return id;
}

// Stamps the items in blocks and compares the number of rows changed with the number of ids. It
// relies on the caller's transaction: when the comparison fails, the blocks already updated are
// undone only by a rollback. An empty list runs no statement and passes, 0 against 0.
void TdmTransfertExtourne::MarquerOperation_budgetaireTransfert(std::int64_t transfertId,
                                                               const std::vector<std::int64_t>& ids) {
    const QString tag = QStringLiteral("TdmTransfertExtourne.MarquerOperation_budgetaireTransfert");
    const QString erreur = QStringLiteral("Erreur à la mise à jour des operations budgetaires : ");
    // Limits the parameters of one statement: 1200 ids go out as 500, 500 and 200.
    constexpr std::size_t kParBloc = 500;
    try {
        std::int64_t faites = 0;
        for (std::size_t debut = 0; debut < ids.size(); debut += kParBloc) {
            db::NamedValues v = {{QStringLiteral("T"), transfertId}};
            QStringList marques;
            for (std::size_t i = debut; i < std::min(ids.size(), debut + kParBloc); ++i) {
                // The names restart at I0 in each block, because each block is a statement with
                // its own parameters.
                const QString nom = QStringLiteral("I%1").arg(i - debut);
                marques << QLatin1Char(':') + nom;
                v.push_back({nom, ids[i]});
            }
            // The test on 'A' is what reveals an item taken in the meantime: it is no longer
            // waiting, is not updated, and is missing from the count.
            faites += db::Run(conn(),
                              QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_CG_ID = :T, "
                                             "TRANSFERT_EXTOURNE = 'T' WHERE TRANSFERT_EXTOURNE = 'A' AND "
                                             "OPERATION_BUDGETAIRE_ID IN (%1)")
                                  .arg(marques.join(QStringLiteral(", "))),
                              v);
        }
        // With 1200 ids and 1199 rows changed, one item was no longer waiting, so the whole
        // sending is refused instead of going out with an item stamped elsewhere.
        if (faites != static_cast<std::int64_t>(ids.size())) {
            log('I', erreur + TexteTransfertConcurrent(), tag);
            throw EDBMAJImpossible(TexteTransfertConcurrent());
        }
    } catch (const db::DbConflict& e) {
        log('I', erreur + QString::fromUtf8(e.what()), tag);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const db::DbError& e) {
        log('I', erreur + QString::fromUtf8(e.what()), tag);
        throw;
    }
}

// The steps build on each other: the reading fixes the items and locks them, the number goes into
// the header file, the writing collects the ids, and the register row gives the id used by the
// stamps. It neither commits nor rolls back, so a caller that gets an exception must undo the
// database work and deal with files already saved.
int TdmTransfertExtourne::Transfert(std::int64_t transfertId) {
    // Reset before anything can fail, so an id left from an earlier call is not taken for this
    // one's.
    dernierId_ = -1;
    const bool reprise = transfertId != -1;
    const QDir dossier(dossier_);

    std::unique_ptr<db::Query> q;
    // Exactly one parameter is bound, the one named by the variant of Selection chosen with the
    // same flag.
    const db::NamedValues v = reprise ? db::NamedValues{{QStringLiteral("ID"), transfertId}}
                                      : db::NamedValues{{QStringLiteral("ETAB"), session_.etablissementId}};
    const QString erreurLecture = QStringLiteral("Erreur à la lecture des écritures à transferer : ");
    const QString tagLecture = QStringLiteral("(TdmTransfertExtourne.RemplirQrEcritures");
    try {
        q = db::OpenStatement(conn(), Selection(reprise), v);
    } catch (const db::DbConflict& e) {
        // A lock conflict means another sending is at work on the items, so it gets the
        // concurrency text; other failures go up unchanged.
        log('I', erreurLecture + QString::fromUtf8(e.what()), tagLecture);
        throw EDBMAJImpossible(TexteTransfertConcurrent());
    } catch (const std::exception& e) {
        log('I', erreurLecture + QString::fromUtf8(e.what()), tagLecture);
        throw;
    }
    // Returns before the number is computed and before a file is written; -1 cannot be confused
    // with a new set's number, which starts at 1.
    if (q->IsEmpty()) {
        log('I', TexteTransfertConcurrent() + QLatin1Char(' '), QStringLiteral("(udmTransfertExtourne.Transfert"));
        return -1;
    }

    int numero = 0;
    if (reprise) {
        // The id alone is not enough: the row must also be of origin EX and belong to the current
        // establishment, otherwise the set is reported as not found.
        auto t = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT NUMERO FROM TRANSFERTS_CG WHERE TRANSFERT_CG_ID = :ID "
                                                  "AND ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'EX'"),
                                   {{QStringLiteral("ID"), transfertId},
                                    {QStringLiteral("ETAB"), session_.etablissementId}});
        if (t->IsEmpty()) throw EDBRemonter(QStringLiteral("Transfert introuvable."));
        numero = t->Fields(0).AsInteger();
    } else {
        // A register row of id 0 is a placeholder, never a set sent.
        numero = static_cast<int>(db::ScalarInteger(conn(),
                                                    QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM "
                                                                   "TRANSFERTS_CG WHERE ORIGINE = 'EX' AND "
                                                                   "TRANSFERT_CG_ID <> 0 AND ETABLISSEMENT_ID = :ETAB"),
                                                    {{QStringLiteral("ETAB"), session_.etablissementId}})) +
                 1;
    }

    // Turns a dBase error into a message naming the file and logs the cause. Only DbfError is
    // translated: a database error raised while the rows are being read passes through as it is.
    const auto creer = [&](const QString& nom, const std::function<void()>& ecrire) {
        try {
            ecrire();
        } catch (const dbf::DbfError& e) {
            log('I', QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertExtourne.CreerFichier"));
            throw EDBRemonter(QStringLiteral("Création du fichier %1 impossible").arg(nom));
        }
    };
    // The header file holds a single record, with the establishment, the exercise and the number.
    // LireTransfertPrecedent reads the last two back by field name.
    creer(QStringLiteral("TREXTOUR.DBF"), [&] {
        auto t = Table({{"ETSNUM", 'C', 8}, {"EXERCICE", 'N', 4}, {"TREXTOUR", 'N', 4}});
        const int r = t->AppendRecord();
        t->SetString(r, 0, session_.etablissementId.left(8));
        t->SetInteger(r, 1, session_.anneeExercice);
        t->SetInteger(r, 2, numero);
        t->Save(dossier.filePath(QStringLiteral("TREXTOUR.DBF")));
    });

    // Declared outside the callback because the stamping needs it after the file is closed.
    std::vector<std::int64_t> ids;
    creer(QStringLiteral("TRPREV.DBF"), [&] {
        auto t = Table(ChampsPrevisionnels());
        const auto& d = Description();
        // Looking the names up once avoids a search per row and field. Entries without a column
        // keep -1, and their branches of the switch never call `colonne`.
        std::vector<int> colonnes(d.size(), -1);
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].colonne) colonnes[i] = q->FieldByName(L(d[i].colonne)).Index();
        db::Field& cle = q->FieldByName(QStringLiteral("OPERATION_BUDGETAIRE_ID"));
        db::Field& ecrcod = q->FieldByName(QStringLiteral("ECRCOD"));
        db::Field& liaison = q->FieldByName(QStringLiteral("LIAISON"));
        db::Field& paiement = q->FieldByName(QStringLiteral("PAIEMENT"));
        // One record per item, in the order of the query; the key is noted in the same pass, so
        // records and ids match one to one.
        for (q->First(); !q->Eof(); q->Next()) {
            const int r = t->AppendRecord();
            ids.push_back(cle.AsLargeInt());
            // Trimming lets a padded "MD " count as a mandate. Null and other codes fall on the
            // revenue order side.
            const bool mandat = !ecrcod.IsNull() && ecrcod.AsString().trimmed() == QLatin1String("MD");
            for (int i = 0; i < static_cast<int>(d.size()); ++i) {
                const ChampSource& s = d[static_cast<std::size_t>(i)];
                const TChampExtourne& c = s.champ;
                // Trailing blanks go before the cut, so they never use up width: "AB    " in the
                // 5-wide FANUM gives "AB". A value that ends up empty is skipped and the field
                // keeps its initial state.
                const auto texte = [&](const QString& x) {
                    const QString coupe = SansEspacesFinaux(x).left(c.longueur);
                    if (!coupe.isEmpty()) t->SetString(r, i, coupe);
                };
                const auto colonne = [&]() -> db::Field& { return q->Fields(colonnes[static_cast<std::size_t>(i)]); };
                switch (s.source) {
                    case Source::Mandat:
                        if (!mandat) break;
                        // Deliberate: once the item is known to be a mandate, its bank details
                        // follow the path of an ordinary column.
                        [[fallthrough]];
                    case Source::Colonne: {
                        db::Field& f = colonne();
                        // Null leaves the field unset instead of writing 0 or an empty text. This
                        // is also what happens to the supplier's fields when the join finds no
                        // supplier.
                        if (f.IsNull()) break;
                        // Three cases, by type and decimals: text is trimmed and cut, MONTANT goes
                        // through currency for its 4 decimals, and MODPAI is written as an
                        // integer.
                        if (c.type == 'C')
                            texte(f.AsString());
                        else if (c.decimales > 0)
                            t->SetCurrency(r, i, f.AsCurrency());
                        else
                            t->SetInteger(r, i, f.AsLargeInt());
                        break;
                    }
                    case Source::Etab:
                        texte(session_.etablissementId);
                        break;
                    case Source::Compte: {
                        // The side depends on the kind of item: the payment account for a mandate,
                        // the liaison account otherwise. Without that account the joined number is
                        // null and EXNCMPTE is left out.
                        db::Field& f = mandat ? paiement : liaison;
                        if (!f.IsNull()) texte(f.AsString());
                        break;
                    }
                    case Source::Code:
                        texte(mandat ? QStringLiteral("MD") : QStringLiteral("RC"));
                        break;
                    case Source::Entier: {
                        db::Field& f = colonne();
                        // The target fields are of type C, so the value is converted to text, then
                        // goes through the same trim and cut as the others.
                        if (!f.IsNull()) texte(NombreEnTexte(f.AsString()));
                        break;
                    }
                    case Source::Faux:
                        // Set explicitly on each record; LireTransfertPrecedent reads a true value
                        // in this field as a set already received.
                        t->SetBoolean(r, i, false);
                        break;
                }
            }
        }
        // Saved once, after the last row, so an error while filling leaves no partial TRPREV.DBF.
        // TREXTOUR.DBF is already on disk by then, and Transferer removes it on failure.
        t->Save(dossier.filePath(QStringLiteral("TRPREV.DBF")));
    });

    // Comes after both files so that a set is registered only once it has been written in full.
    // The register row must come first, since the stamps carry its id. For a reprise dernierId_
    // stays at -1.
    if (!reprise) {
        dernierId_ = CreerTransfert(numero);
        // Exactly the items written: one marked since the reading cannot slip in unsent.
        MarquerOperation_budgetaireTransfert(dernierId_, ids);
    }
    return numero;
}

// Runs Transfert in a transaction of its own and turns what happens into a result. Exceptions
// raised inside the try block do not leave this method: the caller has to look at the issue and
// the message.
TResultatTransfertExtourne TdmTransfertExtourne::Transferer(std::int64_t transfertId) {
    const QString tag = QStringLiteral("(TfrmTransfertExtourne.EffectuerTRansfert");
    TResultatTransfertExtourne r;
    // Clears the previous set first, so that after an empty or failed sending the folder does not
    // hold old files that could pass for the new ones.
    supprimerFichiers();
    try {
        TransactionGuard garde(dm_);
        const int numero = Transfert(transfertId);
        if (numero == -1) {
            // Nothing was written in this case; the commit simply ends the transaction and
            // releases it without an error. The folder stays empty of both files, already removed
            // above.
            garde.Commit();
            r.issue = TIssueTransfertExtourne::RienATransferer;
            r.message = TexteTransfertConcurrent();
            return r;
        }
        r.numero = numero;
        // A reprise keeps the id it was asked for, because Transfert leaves dernierId_ at -1 for
        // it.
        r.transfertId = transfertId == -1 ? dernierId_ : transfertId;
        // Runs while the transaction is still open, so an exception raised here cancels the
        // register row and the stamps.
        if (avantValidation_) avantValidation_();
        garde.Commit();
        r.issue = TIssueTransfertExtourne::Effectue;
        auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("TRPREV.DBF")));
        r.elements = t->RecordCount();
    } catch (const std::exception& e) {
        // Starts again from a blank result, because the number and the id may already have been
        // filled in when the error came.
        r = TResultatTransfertExtourne{};
        r.message = QString::fromUtf8(e.what());
        log('I', r.message, tag);
        // By now the guard declared in the try block is gone, its work ended before the files are
        // removed.
        supprimerFichiers();
    }
    FermeTableDBF();
    return r;
}

// Judges the set by the first record of TRPREV.DBF that is not deleted; the others are not looked
// at. `precedent` is filled only when the answer is false.
bool TdmTransfertExtourne::LireTransfertPrecedent(TExtournePrecedent& precedent) {
    const QDir dossier(dossier_);
    try {
        auto prev = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("TRPREV.DBF")));
        int premier = -1;
        // Stops at the first live record. If the file is empty or holds only deleted records,
        // `premier` stays at -1 and the set counts as received, since nothing in it is pending.
        for (int i = 0; i < prev->RecordCount() && premier < 0; ++i)
            if (!prev->IsDeleted(i)) premier = i;
        if (premier < 0) return true;
        const int deja = prev->FieldIndex(QStringLiteral("DEJA"));
        // A missing field or a null value counts as not received; only an explicit true ends here.
        // TREXTOUR.DBF is not opened in that case, so it may be absent for a received set.
        if (deja >= 0 && !prev->IsNull(premier, deja) && prev->AsBoolean(premier, deja)) return true;
        const int etsnum = prev->FieldIndex(QStringLiteral("ETSNUM"));
        precedent.etablissement = etsnum >= 0 ? prev->AsString(premier, etsnum).trimmed() : QString();
        auto entete = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("TREXTOUR.DBF")));
        // Gives 0 when the header file has no record, lacks the field or holds null, so an
        // incomplete header still yields an answer instead of an error.
        const auto entier = [&](const char* champ) {
            const int c = entete->FieldIndex(L(champ));
            return entete->RecordCount() > 0 && c >= 0 && !entete->IsNull(0, c)
                       ? static_cast<int>(entete->AsInteger(0, c))
                       : 0;
        };
        precedent.exercice = entier("EXERCICE");
        precedent.numero = entier("TREXTOUR");
        return false;
    } catch (const std::exception& e) {
        log('I', QStringLiteral("Erreur lors de la lecture du transfert précédent ") + QString::fromUtf8(e.what()),
            QStringLiteral("(TfrmTransfertExtourne.EffectuerTRansfert"));
        // Goes up after logging: returning true would hide a set that could not be read, and
        // returning false would describe one with empty details.
        throw;
    }
}

}  // namespace qor::ledrin::budget_exchange
