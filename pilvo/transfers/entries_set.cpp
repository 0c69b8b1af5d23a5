// The writer of the entries set: the eight files, the register row and the stamps, in the caller's
// transaction (EcrireTransfert) or in one of its own (Transferer).
#include "pilvo/transfers/entries_set.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <map>
#include <set>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "pilvo/transfers/entries_set_sql.h"
#include "platform/db/db_error.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::transfers {

namespace {

// Produces a transfer set as dBase files and, for a new set, marks its documents so that they are
// not taken again. Transferer opens the transaction and calls EcrireTransfert, which fixes the
// number, fills one Fichier per file from the queries of TRequetesEcritures and, for a new set,
// ends with CreerTransfert and marquer. The ids met while writing gather in a Detenteurs, and
// marquer stamps from that record rather than from a second search. An id of -1 means the pending
// documents throughout; any other id replays a registered set and skips the last two steps.
// LireTransfertPrecedent goes the other way and reads an earlier set back from the folder.
const QString kPrefixe = QStringLiteral("PILVO : ");

QString TexteConcurrence() {
    return QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur.");
}

// Reads a flag held as text: case and surrounding blanks do not count, so " o " is true, while "N"
// and any other text are false.
bool Vrai(const db::Field& f) {
    const QString t = f.AsString().trimmed().toUpper();
    return t == QLatin1String("O") || t == QLatin1String("1") || t == QLatin1String("T") ||
           t == QLatin1String("Y");
}

// One file of the set being filled: its table, and the fields the queries' columns go to.
class Fichier {
  public:
    // The layout comes from ChampsFichier, so the name must be one it knows. The table is built in
    // memory and the path is only kept for Enregistrer. The positions of etsnum and of the logical
    // fields are looked up once here because Ajouter needs them for each record.
    Fichier(const QString& dossier, const QString& nom, const QString& etablissement)
        : chemin_(QDir(dossier).filePath(nom)), etablissement_(etablissement) {
        std::vector<dbf::DbfField> champs;
        for (const TChampDBF& c : ChampsFichier(nom))
            champs.push_back({QString::fromLatin1(c.nom), c.type, c.longueur, c.decimales});
        table_ = std::make_unique<dbf::DbfTable>(champs, dbf::DbfLevel::DBase4);
        etsnum_ = table_->FieldIndex(QStringLiteral("etsnum"));
        for (int i = 0; i < table_->FieldCount(); ++i)
            if (table_->Field(i).type == 'L') logiques_.push_back(i);
    }

    dbf::DbfTable& Table() { return *table_; }
    int Champ(const char* nom) const { return table_->FieldIndex(QString::fromLatin1(nom)); }

    // A new record: the establishment set, every logical field false, the rest blank.
    int Ajouter() {
        const int r = table_->AppendRecord();
        for (int i : logiques_) table_->SetBoolean(r, i, false);
        // EXERCICE.DBF declares no etsnum, hence the test before writing it.
        if (etsnum_ >= 0) Texte(r, etsnum_, etablissement_);
        return r;
    }

    // A text cut to its field's width.
    void Texte(int r, int champ, const QString& valeur) {
        // The width is the one declared in the layout: in a field of 4, "12345" is stored as
        // "1234", and a shorter text is left as it is.
        table_->SetString(r, champ, valeur.left(table_->Field(champ).length));
    }

    // Copies the columns of the current row of `q` whose names are fields of the file.
    void Copier(int r, db::Dataset& q, const std::vector<std::pair<int, int>>& correspondances) {
        for (const auto& [colonne, champ] : correspondances) {
            db::Field& f = q.Fields(colonne);
            // A null leaves the field as Ajouter made it: blank, or false for a logical field.
            if (f.IsNull()) continue;
            const dbf::DbfField& d = table_->Field(champ);
            switch (d.type) {
                case 'C':
                    Texte(r, champ, f.AsString());
                    break;
                case 'N':
                    // A field with decimals, such as montant (20, 4), goes through the currency
                    // type and keeps its fraction; one without, such as modpai, goes through a
                    // 64-bit integer.
                    if (d.decimals > 0)
                        table_->SetCurrency(r, champ, f.AsCurrency());
                    else
                        table_->SetInteger(r, champ, f.AsLargeInt());
                    break;
                case 'D':
                    table_->SetDate(r, champ, f.AsDate());
                    break;
                case 'L':
                    table_->SetBoolean(r, champ, Vrai(f));
                    break;
                default:
                    break;
            }
        }
    }

    // Pairs columns and fields by name, so the SQL aliases must match the layout. A column with no
    // such field is passed over, which lets a query carry working columns like detenteur or
    // ligne_origine without their reaching the file. etsnum is left out so that a query cannot
    // replace the establishment set by Ajouter.
    std::vector<std::pair<int, int>> Correspondances(db::Dataset& q) const {
        std::vector<std::pair<int, int>> c;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const int champ = table_->FieldIndex(q.Fields(i).FieldName());
            if (champ >= 0 && champ != etsnum_) c.emplace_back(i, champ);
        }
        return c;
    }

    // Appends one record per row of `q`; `complement` may finish each record from its row.
    void Remplir(db::Dataset& q, const std::function<void(db::Dataset&, int)>& complement = {}) {
        const auto c = Correspondances(q);
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = Ajouter();
            Copier(r, q, c);
            if (complement) complement(q, r);
        }
    }

    // Nothing is written to disk before this call, so an exception while the records are being
    // filled leaves this file unwritten.
    void Enregistrer() { table_->Save(chemin_); }

  private:
    QString chemin_;
    QString etablissement_;
    std::unique_ptr<dbf::DbfTable> table_;
    int etsnum_ = -1;
    std::vector<int> logiques_;
};

}  // namespace

// The documents written, by the table that holds their stamp.
struct TdmTransfertEcritures::Detenteurs {
    // Sets, because one document can come back on several rows: three rows with the same detenteur
    // count as one id, and marquer compares this count with the number of rows updated. The kinds
    // stay apart because each has its own table, and the same id may occur in two of them.
    std::set<std::int64_t> bordereaux, certificats, receptions, memoires, rectificatifs, factures, avoirs;
};

// The session is copied but dm is held by reference, so the data module must outlive this object.
// The folder is the module's temporary one until FixerCheminDBF changes it.
TdmTransfertEcritures::TdmTransfertEcritures(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session), dossier_(dm.GetRepTransfertTemp()) {}

TdmTransfertEcritures::~TdmTransfertEcritures() = default;

db::Connection& TdmTransfertEcritures::conn() {
    return dm_.MyConnection();
}

void TdmTransfertEcritures::log(const QString& texte, const QString& tag) const {
    dm_.Log('E', kPrefixe + texte, tag);
}

void TdmTransfertEcritures::FixerCheminDBF(const QString& dossier) {
    dossier_ = dossier;
}

void TdmTransfertEcritures::FermerTablesDBF() {
    // Each file is written whole and closed as soon as it is filled: nothing stays open.
}

// The result of each removal is ignored, so a file that does not exist is no error.
void TdmTransfertEcritures::supprimerFichiers() const {
    for (const QString& f : FichiersEcritures()) QFile::remove(QDir(dossier_).filePath(f));
}

// Tells whether a new set has a reason to exist; the tests stop at the first one that finds a row.
// Invoices, their corrections and credit notes are not looked at, so they do not start a set by
// themselves. Transferer asks this for a new set only, as a replay concerns documents already
// stamped.
bool TdmTransfertEcritures::ExisteEcrituresATransferer() {
    const db::NamedValues v = {{QStringLiteral("ETAB"), session_.etablissementId}};
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB AND "
                                     "TRANSFERT_ECRITURE_ID IS NULL "
                                     "AND ORIGINE IN ('MD', 'RV', 'RC', 'AR') LIMIT 1"),
                      v) ||
           db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = :ETAB "
                                     "AND TRANSFERT_ECRITURE_ID IS NULL LIMIT 1"),
                      v) ||
           db::Exists(
               conn(),
               QStringLiteral("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'EX' "
                              "AND TRANSFERT_ECRITURE_ID IS NULL LIMIT 1"),
               v);
}

// Inserts the register row and returns its new id, which marquer then writes on the documents. It
// must run in the transaction that stamps them, or a failure could leave a registered set without
// documents.
std::int64_t TdmTransfertEcritures::CreerTransfert(int numero) {
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO TRANSFERTS_ECRITURES (TRANSFERT_ECRITURE_ID, NUMERO, "
                               "DATE_TRANSFERT, ETABLISSEMENT_ID) "
                               "VALUES (:ID, :NUMERO, :DATE, :ETAB)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE"), session_.dateTravail},
                 {QStringLiteral("ETAB"), session_.etablissementId}});
    } catch (const db::DbDuplicateKey& e) {
        log(QStringLiteral("Erreur à la création d'un transfert : ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmTransfertEcriture.CreerTransfert"));
        throw EDBMAJImpossible(TexteConcurrence());
    } catch (const db::DbError& e) {
        log(QStringLiteral("Erreur à la création d'un transfert : ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmTransfertEcriture.CreerTransfert"));
        throw;
    }
    return id;
}

// Writes a single record. LireTransfertPrecedent reads the number back from zetstrans.
void TdmTransfertEcritures::ecrireNumero(int numero, const QDate& date) {
    Fichier f(dossier_, QStringLiteral("NUMERO.DBF"), session_.etablissementId);
    const int r = f.Ajouter();
    f.Table().SetInteger(r, f.Champ("zetstrans"), numero);
    f.Table().SetDate(r, f.Champ("zdate"), date);
    f.Enregistrer();
}

// Writes a single record with the year of the session's exercise, for a replay as well as for a
// new set.
void TdmTransfertEcritures::ecrireExercice() {
    Fichier f(dossier_, QStringLiteral("EXERCICE.DBF"), session_.etablissementId);
    const int r = f.Ajouter();
    f.Table().SetInteger(r, f.Champ("zexercice"), session_.anneeExercice);
    f.Enregistrer();
}

namespace {

// Runs a document query, its read errors logged with the family's text and raised again.
std::unique_ptr<db::Query> Lire(TdmMain& dm, const QString& sql, const db::NamedValues& v, bool lignes) {
    try {
        return db::OpenStatement(dm.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        dm.Log('E',
               kPrefixe +
                   (lignes ? QStringLiteral("Erreur à la lecture des lignes d'écritures à transferer : ")
                           : QStringLiteral("Erreur à la lecture des écritures à transferer : ")) +
                   QString::fromUtf8(e.what()),
               QStringLiteral("TdmTransfertEcritures.EcrireTransfert"));
        throw;
    }
}

// Adds the ids of one column to a set, rewinding first because Remplir has left the cursor at the
// end. The field is fetched once and read again on each row as the cursor moves. Rows with a null
// id are skipped, so their document is never stamped.
void Retenir(db::Dataset& q, const char* colonne, std::set<std::int64_t>& ids) {
    db::Field& f = q.FieldByName(QString::fromLatin1(colonne));
    for (q.First(); !q.Eof(); q.Next())
        if (!f.IsNull()) ids.insert(f.AsLargeInt());
}

}  // namespace

// Puts the families one after the other into a single TRECRI.DBF, saved once after the last. The
// family's detenteur kind selects the set that receives its ids, and so the table marquer will
// update. A replay fills the sets too, but EcrireTransfert returns before using them.
void TdmTransfertEcritures::ecrireEcritures(std::int64_t id, Detenteurs& d) {
    const TRequetesEcritures sql(id, session_.exerciceCourant);
    const db::NamedValues v = sql.Parametres(session_);
    Fichier f(dossier_, QStringLiteral("TRECRI.DBF"), session_.etablissementId);
    const int fantnum = f.Champ("fantnum");
    for (const TFamille& famille : sql.Familles()) {
        auto q = Lire(dm_, famille.sql, v, false);
        if (famille.detenteur == TDetenteur::Certificat) {
            // The reference of the document of origin follows the chain of reimputations.
            f.Remplir(*q, [&](db::Dataset& r, int rec) {
                const std::int64_t ref =
                    ReferenceOrigine(conn(), r.FieldByName(QStringLiteral("ligne_origine")),
                                     r.FieldByName(QStringLiteral("numero_origine")),
                                     r.FieldByName(QStringLiteral("recette")).AsInteger() != 0);
                // A negative reference means none was found: fantnum then keeps what the copy put
                // there.
                if (ref >= 0) f.Table().SetInteger(rec, fantnum, ref);
            });
        } else {
            f.Remplir(*q);
        }
        switch (famille.detenteur) {
            case TDetenteur::Bordereau:
                Retenir(*q, "detenteur", d.bordereaux);
                break;
            case TDetenteur::Reception:
                Retenir(*q, "detenteur", d.receptions);
                break;
            case TDetenteur::Certificat:
                Retenir(*q, "detenteur", d.certificats);
                break;
        }
    }
    f.Enregistrer();
}

// Same pattern as ecrireEcritures, but no id is retained, so these rows cause no stamping.
void TdmTransfertEcritures::ecrireLignesExtournes(std::int64_t id) {
    const TRequetesEcritures sql(id, session_.exerciceCourant);
    const db::NamedValues v = sql.Parametres(session_);
    Fichier f(dossier_, QStringLiteral("TRLECRI.DBF"), session_.etablissementId);
    for (const QString& s : sql.LignesExtournes()) {
        auto q = Lire(dm_, s, v, true);
        f.Remplir(*q);
    }
    f.Enregistrer();
}

void TdmTransfertEcritures::ecrireFournisseurs(std::int64_t id) {
    const TRequetesEcritures sql(id, session_.exerciceCourant);
    Fichier f(dossier_, QStringLiteral("TRGEFO.DBF"), session_.etablissementId);
    auto q = Lire(dm_, sql.Fournisseurs(), sql.Parametres(session_), false);
    f.Remplir(*q);
    f.Enregistrer();
}

void TdmTransfertEcritures::ecrireTiers(std::int64_t id) {
    const TRequetesEcritures sql(id, session_.exerciceCourant);
    Fichier f(dossier_, QStringLiteral("TRLGEFO.DBF"), session_.etablissementId);
    auto q = Lire(dm_, sql.Tiers(), sql.Parametres(session_), false);
    f.Remplir(*q);
    f.Enregistrer();
}

// Both queries share one file, the invoices first and their corrections after them, but their ids
// go to separate sets because they are stamped in different tables. ANNEE is bound in addition to
// the usual parameters.
void TdmTransfertEcritures::ecrireMemoires(std::int64_t id, Detenteurs& d) {
    const TRequetesEcritures sql(id, session_.exerciceCourant);
    db::NamedValues v = sql.Parametres(session_);
    v.push_back({QStringLiteral("ANNEE"), session_.anneeExercice});
    Fichier f(dossier_, QStringLiteral("RCMEMO.DBF"), session_.etablissementId);
    auto memoires = Lire(dm_, sql.Memoires(), v, false);
    f.Remplir(*memoires);
    Retenir(*memoires, "detenteur", d.memoires);
    auto rectificatifs = Lire(dm_, sql.Rectificatifs(), v, false);
    f.Remplir(*rectificatifs);
    Retenir(*rectificatifs, "detenteur", d.rectificatifs);
    f.Enregistrer();
}

// The invoice queries all feed one set of ids, so an invoice returned by two of them is stamped
// once. The credit notes follow in the same file with a set of their own. DATE, the working date,
// is bound for both kinds.
void TdmTransfertEcritures::ecrireFacturesExt(std::int64_t id, Detenteurs& d) {
    const TRequetesEcritures sql(id, session_.exerciceCourant);
    db::NamedValues v = sql.Parametres(session_);
    v.push_back({QStringLiteral("DATE"), session_.dateTravail});
    Fichier f(dossier_, QStringLiteral("FRECEXT.DBF"), session_.etablissementId);
    for (const QString& s : sql.FacturesExt()) {
        auto q = Lire(dm_, s, v, false);
        f.Remplir(*q);
        Retenir(*q, "detenteur", d.factures);
    }
    auto avoirs = Lire(dm_, sql.AvoirsExt(), v, false);
    f.Remplir(*avoirs);
    Retenir(*avoirs, "detenteur", d.avoirs);
    f.Enregistrer();
}

// Stamps each kind of document with the new set's id and checks that none slipped away since it
// was read. It throws after some updates may already have run, so the caller must roll the
// transaction back.
void TdmTransfertEcritures::marquer(std::int64_t id, const Detenteurs& d) {
    struct Marque {
        const std::set<std::int64_t>& ids;
        const char* table;
        const char* cle;
        const char* quoi;
    };
    // Table and key names are fixed literals, which is why they can be placed directly in the SQL
    // text; `quoi` only completes the error message.
    const Marque marques[] = {
        {d.bordereaux, "BORDEREAUX", "BORDEREAU_ID", "d'un bordereau"},
        {d.certificats, "CERTIFICATS_REIMPUTATION", "CERTIFICAT_REIMPUTATION_ID",
         "d'un certificat de Réimputation"},
        {d.receptions, "RECEPTIONS", "RECEPTION_ID", "d'une écriture d'extourne"},
        {d.memoires, "MEMOIRES", "MEMOIRE_ID", "d'un mémoire"},
        {d.rectificatifs, "RECTIFS_MEMOIRE", "RECTIFS_MEMOIRE_ID", "d'un rectificatif de mémoire"},
        {d.factures, "FACTURES_EXT", "FACTURE_EXT_ID", "d'une facture externe"},
        {d.avoirs, "AVOIRS_EXT", "AVOIR_EXT_ID", "d'un avoir externe"},
    };
    for (const Marque& m : marques) {
        // A kind with no document is skipped, since an empty IN list has nothing to update.
        if (m.ids.empty()) continue;
        const QString erreur = QStringLiteral("Erreur à la mise à jour %1 : ").arg(QString::fromUtf8(m.quoi));
        try {
            // Exactly the documents written: each must still be pending, or another sending took it.
            std::int64_t faites = 0;
            for (const QString& liste : ListesIdentifiants(m.ids))
                faites += db::Run(
                    conn(),
                    QStringLiteral(
                        "UPDATE %1 SET TRANSFERT_ECRITURE_ID = :T WHERE TRANSFERT_ECRITURE_ID IS NULL "
                        "AND %2 IN (%3)")
                        .arg(QLatin1String(m.table), QLatin1String(m.cle), liste),
                    {{QStringLiteral("T"), id}});
            // With 5 ids written and one stamped meanwhile by another session, the update reaches
            // 4 rows; 4 is not 5, so the whole sending is refused. The counts are summed over the
            // lists before comparing, as the ids may be split among several statements.
            if (faites != static_cast<std::int64_t>(m.ids.size())) {
                log(erreur + TexteConcurrence(), QStringLiteral("TdmTransfertEcritures.Marquer"));
                throw EDBMAJImpossible(TexteConcurrence());
            }
        } catch (const db::DbConflict& e) {
            log(erreur + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertEcritures.Marquer"));
            throw EDBMAJImpossible(TexteConcurrence());
        } catch (const db::DbError& e) {
            log(erreur + QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertEcritures.Marquer"));
            throw;
        }
    }
}

// Reading and writing come first and the stamps last, because the documents of a new set are found
// as pending under id -1 and the id to stamp exists only once CreerTransfert has run. An exception
// can leave some files in the folder; Transferer removes them.
int TdmTransfertEcritures::EcrireTransfert(std::int64_t transfertId) {
    // Reset at once, so that neither a replay nor a failed attempt shows the id of an earlier set.
    dernierId_ = -1;
    const bool reprise = transfertId != -1;
    int numero = 0;
    QDate date = session_.dateTravail;
    // Runs one writing step and handles DbfError alone; database errors pass straight through.
    // With `composant` true the file error is raised as it is, otherwise it is logged and replaced
    // by a message naming the file.
    const auto creer = [&](const QString& nom, const std::function<void()>& ecrire, bool composant) {
        try {
            ecrire();
        } catch (const dbf::DbfError& e) {
            if (composant) throw;
            log(QString::fromUtf8(e.what()), QStringLiteral("TdmTransfertEcritures.CreerFichier"));
            throw EDBRemonter(QStringLiteral("Création du fichier %1 impossible").arg(nom));
        }
    };
    creer(
        QStringLiteral("EXERCICE.DBF"), [&] { ecrireExercice(); }, false);
    if (reprise) {
        auto q = db::OpenStatement(
            conn(),
            QStringLiteral("SELECT NUMERO, DATE_TRANSFERT FROM TRANSFERTS_ECRITURES "
                           "WHERE TRANSFERT_ECRITURE_ID = :ID AND ETABLISSEMENT_ID = :ETAB"),
            {{QStringLiteral("ID"), transfertId}, {QStringLiteral("ETAB"), session_.etablissementId}});
        // The query also filters on the establishment, so the id of another establishment's set
        // counts as not found.
        if (q->IsEmpty()) throw EDBRemonter(QStringLiteral("Transfert introuvable."));
        numero = q->FieldByName(QStringLiteral("NUMERO")).AsInteger();
        date = q->FieldByName(QStringLiteral("DATE_TRANSFERT")).AsDate();
    } else {
        // The highest number of this establishment plus one: 41 gives 42, and an establishment
        // with no set yet starts at 0 + 1 = 1.
        numero = static_cast<int>(db::ScalarInteger(
                     conn(),
                     QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM TRANSFERTS_ECRITURES "
                                    "WHERE ETABLISSEMENT_ID = :ETAB"),
                     {{QStringLiteral("ETAB"), session_.etablissementId}})) +
                 1;
    }
    creer(
        QStringLiteral("NUMERO.DBF"), [&] { ecrireNumero(numero, date); }, false);
    Detenteurs d;
    creer(
        QStringLiteral("TRECRI.DBF"), [&] { ecrireEcritures(transfertId, d); }, false);
    creer(
        QStringLiteral("TRLECRI.DBF"), [&] { ecrireLignesExtournes(transfertId); }, false);
    creer(
        QStringLiteral("TRGEFO.DBF"), [&] { ecrireFournisseurs(transfertId); }, true);
    creer(
        QStringLiteral("TRLGEFO.DBF"), [&] { ecrireTiers(transfertId); }, true);
    creer(
        QStringLiteral("RCMEMO.DBF"), [&] { ecrireMemoires(transfertId, d); }, false);
    creer(
        QStringLiteral("FRECEXT.DBF"), [&] { ecrireFacturesExt(transfertId, d); }, false);
    // A replay stops here: its row and stamps already exist, and dernierId_ stays at -1.
    if (reprise) return numero;
    dernierId_ = CreerTransfert(numero);
    marquer(dernierId_, d);
    return numero;
}

// Turns the outcome of EcrireTransfert into a result instead of letting standard exceptions reach
// the caller.
TResultatTransfert TdmTransfertEcritures::Transferer(std::int64_t transfertId) {
    const QString tag = QStringLiteral("(TfrmTransfertEcritures.EffectuerTRansfert");
    TResultatTransfert r;
    // Done before anything else so that files of an earlier set cannot mix with the new ones. They
    // are gone even if there turns out to be nothing to send.
    supprimerFichiers();
    try {
        // Declared inside the try, so the guard is destroyed before the handler below runs: the
        // error is logged and the files removed once the transaction is over.
        TransactionGuard garde(dm_);
        if (transfertId == -1 && !ExisteEcrituresATransferer()) {
            garde.Commit();
            r.issue = TIssueTransfert::RienATransferer;
            r.message = TexteConcurrence();
            dm_.Log('W', kPrefixe + r.message, tag);
            return r;
        }
        r.numero = EcrireTransfert(transfertId);
        r.transfertId = transfertId == -1 ? dernierId_ : transfertId;
        if (avantValidation_) avantValidation_();
        garde.Commit();
        // Set only after the commit, so that a commit that throws is never reported as done.
        r.issue = TIssueTransfert::Effectue;
    } catch (const std::exception& e) {
        // The number and id may already be filled when a later step fails; the fresh value brings
        // back Echec and -1. An error that a step has logged is logged again here under this tag.
        r = TResultatTransfert{};
        r.message = QString::fromUtf8(e.what());
        dm_.Log('E', kPrefixe + r.message, tag);
        supprimerFichiers();
    }
    FermerTablesDBF();
    return r;
}

// Returning true leaves `precedent` untouched. A folder that cannot be read is not treated as an
// absent set: the error is logged and raised, and `precedent` may then be partly filled.
bool TdmTransfertEcritures::LireTransfertPrecedent(TTransfertPrecedent& precedent) {
    const QDir dossier(dossier_);
    try {
        auto trecri = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("TRECRI.DBF")));
        // Records flagged as deleted stay in a dBase file, so the first live one has to be looked
        // for; -1 means there is none.
        int premier = -1;
        for (int i = 0; i < trecri->RecordCount() && premier < 0; ++i)
            if (!trecri->IsDeleted(i)) premier = i;
        if (premier < 0) return true;
        const int deja = trecri->FieldIndex(QStringLiteral("deja"));
        // Only the first live record is consulted. A missing or null deja counts as not received.
        if (deja >= 0 && !trecri->IsNull(premier, deja) && trecri->AsBoolean(premier, deja)) return true;
        precedent.etablissement =
            trecri->AsString(premier, trecri->FieldIndex(QStringLiteral("etsnum"))).trimmed();
        auto exercice = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("EXERCICE.DBF")));
        // An EXERCICE.DBF without records gives 0 rather than an error, and NUMERO.DBF is treated
        // alike below.
        precedent.exercice =
            exercice->RecordCount() > 0
                ? static_cast<int>(exercice->AsInteger(0, exercice->FieldIndex(QStringLiteral("zexercice"))))
                : 0;
        auto numero = dbf::DbfTable::Open(dossier.filePath(QStringLiteral("NUMERO.DBF")));
        precedent.numero =
            numero->RecordCount() > 0
                ? static_cast<int>(numero->AsInteger(0, numero->FieldIndex(QStringLiteral("zetstrans"))))
                : 0;
        return false;
    } catch (const std::exception& e) {
        dm_.Log('E',
                kPrefixe + QStringLiteral("Erreur lors de la lecture du transfert précédent ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmTransfertEcritures.LireTransfertPrecedent"));
        throw;
    }
}

}  // namespace qor::pilvo::transfers
