// The external receipts' transfer. The three kinds of receipts are read by one union whose branches
// join each kind on its own link; every value reaches SQL bound.
#include "ledrin/receipts/external/receipts_transfer.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::external {

using report::Band;
using report::BandKind;

namespace {

// Lists external receipt lines, assigns pending ones to a numbered transfer, exports them as two
// DBF files and lays out the two printed reports. The queries that read lines by kind share
// unionGenres, with conditionNoeud and valeursNoeud choosing between pending lines and those of a
// past transfer. A run calls Preparer first, which opens a transaction and fills the list, then
// Terminer or Abandonner. Terminer writes that same list to temporary files, commits, and only
// then gives the files their final names, so a failed write never leaves a committed transfer.
const QString kOrigine = QStringLiteral("ES");

// The IS NULL tests in the pour ordre join keep out a line that also carries another link, since
// UNION ALL would return such a line once per matching branch.
struct Genre {
    int genre;
    // Has to define the aliases R and ET and end with a space, because unionGenres appends its own
    // LEFT JOIN directly behind it. CH exists in the régisseur text alone, so no other branch may
    // name it.
    const char* jointure;
};
// Each kind's receipt (R) and establishment (ET); the régisseur receipts also their authorisation's
// account (CH).
const Genre kGenres[] = {
    {geComptable,
     "JOIN ENCAISSEMENTS_COMPTABLES R ON R.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID "
     "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = R.ETAB_ID "},
    {gePourOrdre,
     "JOIN TROP_PERCUS R ON R.TROP_PERCU_ID = L.TROP_PERCU_ID AND L.ENCAISSEMENT_COMPTABLE_ID IS NULL "
     "AND L.ENCAISSEMENT_VAVUV_ID IS NULL JOIN ETABLISSEMENTS ET ON ET.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID "},
    {geRegie,
     "JOIN ENCAISSEMENTS_VAVUV R ON R.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID "
     "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = R.ETAB_ID "
     "LEFT JOIN RECEPTIONS_VAVUV RV ON RV.RECEPTION_VAVUV_ID = R.RECEPTION_VAVUV_ID "
     "LEFT JOIN HABILITATIONS_REGIES_RECETTES H ON H.HABILITATION_VAVUV_ID = RV.HABILITATION_VAVUV_ID "
     "LEFT JOIN COMPTES_CG CH ON CH.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID "},
};

// One SELECT per kind joined by UNION ALL. `colonnes` may use %GENRE%, %DATE% (the sheet's edition
// date for an accounting receipt, the entry date otherwise), %FICHE% (the sheet's number; 0 for a
// pour ordre receipt), %FICHEFICHIER% (the set's: the accounting receipts' only) and %REGIE% (the
// authorisation account).
QString unionGenres(const QString& colonnes, const QString& condition) {
    // The condition is pasted into each branch, so a parameter such as :etab occurs three times in
    // the SQL and is supplied once by name. Columns that exist in one kind only need a
    // placeholder, as the branches of a union must have the same columns.
    QStringList parts;
    for (const Genre& g : kGenres) {
        QString c = colonnes;
        c.replace(QLatin1String("%GENRE%"), QString::number(g.genre));
        c.replace(QLatin1String("%DATE%"), g.genre == geComptable ? QStringLiteral("DATE(F.DATE_EDITION)") : QStringLiteral("R.DATE_SAISIE"));
        // This leaves %FICHEFICHIER% untouched, because the closing percent sign is part of the
        // text searched for.
        c.replace(QLatin1String("%FICHE%"), g.genre == gePourOrdre ? QStringLiteral("0") : QStringLiteral("COALESCE(F.NUMERO, 0)"));
        c.replace(QLatin1String("%FICHEFICHIER%"), g.genre == geComptable ? QStringLiteral("COALESCE(F.NUMERO, 0)") : QStringLiteral("0"));
        c.replace(QLatin1String("%REGIE%"), g.genre == geRegie ? QStringLiteral("COALESCE(CH.NUMERO, '')") : QStringLiteral("''"));
        // The outer joins keep lines that have no sheet, version or receivable. The receivable is
        // reached through the line's version first and through the line's own link when there is
        // none.
        parts << QStringLiteral("SELECT ") + c +
                     QStringLiteral(" FROM LIGNES_ENCAISSEMENTS L ") + QLatin1String(g.jointure) +
                     QStringLiteral("LEFT JOIN FICHES_ENCAISSEMENTS F ON F.FICHE_ENCAISSEMENT_ID = L.FICHE_ETAB_ID "
                                    "LEFT JOIN VERSIONS_CREANCES V ON V.VERSION_CREANCE_ID = L.VERSION_CREANCE_ID "
                                    "LEFT JOIN CREANCES C ON C.CREANCE_ID = COALESCE(V.CREANCE_ID, L.CREANCE_ID) "
                                    "LEFT JOIN RECETTES_EXT_RECEPTIONNEES X ON X.RECETTE_EXT_RECEPT_ID = V.RECETTE_EXT_RECEPT_ID "
                                    "WHERE ") +
                     condition;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Pending and posted: the only lines ever sent, of every kind.
const char* const kAttente = "L.RECETTE_EXTERNE = 'O' AND L.TRANSFERT_CG_ID IS NULL AND L.FICHE_ETAB_ID IS NOT NULL";

db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }

// The lines of a node: pending ones of the establishment, or those of the transfer.
QString conditionNoeud(bool attente) {
    return attente ? QLatin1String(kAttente) + QStringLiteral(" AND ET.ETABLISSEMENT_ID = :etab")
                   : QStringLiteral("L.TRANSFERT_CG_ID = :transfert");
}
// Has to receive the same flag as conditionNoeud: each of its two texts names exactly one
// parameter, and this supplies that one.
db::NamedValues valeursNoeud(bool attente, const QString& etablissementId, std::int64_t transfertId) {
    if (attente) return {{QStringLiteral("etab"), etablissementId}};
    return {{QStringLiteral("transfert"), I(transfertId)}};
}

// Field descriptors by dBase type letter, with the width in characters. A date takes 8 in that
// format, so D asks for no width.
dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
dbf::DbfField N(const char* n, int l, int d = 0) { return {QString::fromLatin1(n), 'N', l, d}; }
dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }

}  // namespace

const QStringList& FichiersEncaissementsExternes() {
    // The order counts: EcrireTransfert writes the one-record reference file under the first name
    // and the lines under the second, and Terminer pairs temporary and final names by index.
    static const QStringList f{QStringLiteral("QORRCEXT.DBF"), QStringLiteral("FHCREXT.DBF")};
    return f;
}

TdmEncaissementsTransfert::TdmEncaissementsTransfert(TdmMain& dm, const SessionContext& contexte)
    : TdmReceptions(dm, contexte) {}

std::vector<TNoeudTransfert> TdmEncaissementsTransfert::ConstruireArbre() {
    std::vector<TNoeudTransfert> r;
    try {
        Main().LectureCoherente([&] {
            // Pending lines carry the number 0 and the identifier -1, and duplicates collapse, so
            // an establishment with many pending lines gives one such row. Descending numbers put
            // the latest transfer first and the pending row last.
            const QString sql =
                QStringLiteral("SELECT DISTINCT A.* FROM (") +
                unionGenres(QStringLiteral("-1 AS TRANSFERT_CG_ID, 0 AS NUMERO, NULL AS DATE_TRANSFERT, ET.ETABLISSEMENT_ID, "
                                           "ET.PATRONYME"),
                            QLatin1String(kAttente)) +
                QStringLiteral(" UNION SELECT T.TRANSFERT_CG_ID, T.NUMERO, T.DATE_TRANSFERT, T.ETABLISSEMENT_ID, E.PATRONYME "
                               "FROM TRANSFERTS_CG T JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID "
                               "WHERE EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.TRANSFERT_CG_ID = T.TRANSFERT_CG_ID)"
                               ") A ORDER BY A.ETABLISSEMENT_ID, A.NUMERO DESC");
            auto q = db::OpenStatement(Main().MyConnection(), sql);
            QString etab;
            int precedent = -1;
            for (q->First(); !q->Eof(); q->Next()) {
                const QString code = q->Fields(3).AsString().trimmed();
                const QString nom = q->Fields(4).AsString().trimmed();
                // A new establishment gets two nodes at once, numbered -1 for itself and 0 for its
                // pending lines, even when none are pending. Rows (A,5), (A,4), (A,0), (B,2) thus
                // give A/-1, A/0, A/5, A/4, B/-1, B/0, B/2; the row (A,0) adds nothing more.
                if (code != etab) {
                    etab = code;
                    precedent = -1;
                    r.push_back({-1, code, nom, -1, {}});
                    r.push_back({-1, code, nom, 0, {}});
                }
                const int numero = q->Fields(1).AsInteger();
                // The rows are sorted by number, so comparing with the previous one is enough to
                // keep one node per number. The reset to -1 above lets the next establishment
                // start with the same number.
                if (numero > 0 && numero != precedent)
                    r.push_back({q->Fields(0).AsLargeInt(), code, nom, numero, q->Fields(2).AsDate()});
                precedent = numero;
            }
        });
    } catch (const std::exception& e) {
        Main().GetLog(0, QString::fromUtf8("LEDRIN : Erreur lors de la création de l'arbre des transferts : ") +
                             QString::fromUtf8(e.what()),
                      QStringLiteral("E"));
        throw;
    }
    return r;
}

std::vector<LigneDetail> TdmEncaissementsTransfert::RechercherDetail(int niveau, const TNoeudTransfert& noeud,
                                                                   Currency& total) {
    std::vector<LigneDetail> r;
    // Cleared before the reading, so the total covers the rows returned by this call and is zero
    // when there are none.
    total = Currency();
    Main().LectureCoherente([&] {
        std::unique_ptr<db::Query> q;
        // Levels 0 and 1 list transfers, one row each with the sum of its lines, level 1 only
        // those of the node's establishment. From level 2 on, the rows are the single lines of the
        // node, and the sheet number and reference are filled in as well.
        if (niveau < 2) {
            db::NamedValues v{{QStringLiteral("origine"), kOrigine}};
            QString filtre;
            if (niveau == 1) {
                filtre = QStringLiteral(" AND T.ETABLISSEMENT_ID = :etab");
                v.push_back({QStringLiteral("etab"), noeud.etablissementId});
            }
            // The inner join leaves out a transfer that no line points to, and the origin keeps
            // the list to the transfers numbered with kOrigine.
            q = db::OpenStatement(Main().MyConnection(),
                                  QStringLiteral("SELECT T.TRANSFERT_CG_ID, T.ETABLISSEMENT_ID, T.NUMERO, T.DATE_TRANSFERT, "
                                                 "SUM(L.MONTANT) FROM TRANSFERTS_CG T JOIN LIGNES_ENCAISSEMENTS L ON "
                                                 "L.TRANSFERT_CG_ID = T.TRANSFERT_CG_ID WHERE T.ORIGINE = :origine") +
                                      filtre +
                                      QStringLiteral(" GROUP BY T.TRANSFERT_CG_ID, T.ETABLISSEMENT_ID, T.NUMERO, T.DATE_TRANSFERT "
                                                     "ORDER BY T.DATE_TRANSFERT DESC, T.NUMERO DESC"),
                                  v);
            for (q->First(); !q->Eof(); q->Next()) {
                LigneDetail l;
                l.id = q->Fields(0).AsLargeInt();
                l.etablissementId = q->Fields(1).AsString().trimmed();
                l.numero = q->Fields(2).AsInteger();
                l.date = q->Fields(3).AsDate();
                l.montant = q->Fields(4).AsCurrency();
                total += l.montant;
                r.push_back(l);
            }
            return;
        }
        // Number 0 is the pending node made by ConstruireArbre. Its transfer identifier is -1 and
        // stays unused, since the lines are then found by establishment.
        const bool attente = noeud.numero == 0;
        // The CASE tests the link to the version, not its reference, so a version with an empty
        // reference shows as empty instead of falling back to the line's. The line identifier
        // comes last in the sort to give equal dates and numbers a stable order.
        const QString sql =
            QStringLiteral("SELECT * FROM (") +
            unionGenres(QStringLiteral("L.LIGNE_ENCAISSEMENT_ID, COALESCE(C.NUMERO, '') AS CREANCE, R.NUMERO, "
                                       "R.DATE_SAISIE, L.MONTANT, %FICHE% AS FICHE, "
                                       "CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN V.REFERENCE ELSE L.REFERENCE END AS REF"),
                        conditionNoeud(attente)) +
            QStringLiteral(") D ORDER BY D.DATE_SAISIE, D.NUMERO, D.LIGNE_ENCAISSEMENT_ID");
        q = db::OpenStatement(Main().MyConnection(), sql, valeursNoeud(attente, noeud.etablissementId, noeud.transfertId));
        for (q->First(); !q->Eof(); q->Next()) {
            LigneDetail l;
            l.id = q->Fields(0).AsLargeInt();
            l.numeroCreance = q->Fields(1).AsString().trimmed();
            l.numero = q->Fields(2).AsInteger();
            l.date = q->Fields(3).AsDate();
            l.montant = q->Fields(4).AsCurrency();
            l.numeroFiche = q->Fields(5).AsInteger();
            l.reference = q->Fields(6).AsString();
            total += l.montant;
            r.push_back(l);
        }
    });
    return r;
}

std::vector<LigneListe> TdmEncaissementsTransfert::LignesListe(bool attente, const QString& etablissementId,
                                                             std::int64_t transfertId) {
    std::vector<LigneListe> r;
    Main().LectureCoherente([&] {
        // The account is an empty string outside the régisseur kind, so accounting and pour ordre
        // receipts are sorted by receipt number within their kind, and régisseur receipts by
        // account first.
        const QString sql =
            QStringLiteral("SELECT * FROM (") +
            unionGenres(QStringLiteral("%GENRE% AS GENRE, %FICHE% AS FICHE, %REGIE% AS REGIE, COALESCE(C.NUMERO, '') AS CREANCE, "
                                       "COALESCE(C.ORIGINE, '') AS ORIGINE, R.TIREUR, R.NUMERO, R.DATE_SAISIE, L.MONTANT, "
                                       "CASE WHEN L.VERSION_CREANCE_ID IS NOT NULL THEN V.REFERENCE ELSE L.REFERENCE END AS REF, "
                                       "L.LIGNE_ENCAISSEMENT_ID"),
                        conditionNoeud(attente)) +
            QStringLiteral(") D ORDER BY D.GENRE, D.REGIE, D.NUMERO, D.LIGNE_ENCAISSEMENT_ID");
        auto q = db::OpenStatement(Main().MyConnection(), sql, valeursNoeud(attente, etablissementId, transfertId));
        for (q->First(); !q->Eof(); q->Next()) {
            LigneListe l;
            l.genre = q->Fields(0).AsInteger();
            // Sheet 12 gives "FQE n° 12". An accounting line without a sheet gives "FQE n° 0", as
            // the query turns the missing number into 0.
            l.origine = l.genre == geComptable ? QString::fromUtf8("FQE n° ") + QString::number(q->Fields(1).AsInteger())
                        : l.genre == gePourOrdre ? QStringLiteral("Pour Ordre")
                                                 : QString::fromUtf8("Régie ") + q->Fields(2).AsString().trimmed();
            // The receivable's number only for an external revenue's receivable.
            if (q->Fields(4).AsString().trimmed() == QLatin1String("4")) l.numeroCreance = q->Fields(3).AsString().trimmed();
            l.tireur = q->Fields(5).AsString().trimmed();
            l.numeroEncaissement = q->Fields(6).AsInteger();
            l.date = q->Fields(7).AsDate();
            l.montant = q->Fields(8).AsCurrency();
            l.reference = q->Fields(9).AsString();
            r.push_back(l);
        }
    });
    return r;
}

// Opens no transaction of its own: the assignment lasts only if the caller's transaction is
// committed.
void TdmEncaissementsTransfert::MajLigneEnc(std::int64_t transfertId, std::int64_t ligneId) {
    try {
        db::Run(Main().MyConnection(),
                QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET TRANSFERT_CG_ID = :transfert WHERE LIGNE_ENCAISSEMENT_ID = :ligne"),
                {{QStringLiteral("transfert"), I(transfertId)}, {QStringLiteral("ligne"), I(ligneId)}});
    } catch (const db::DbLockTimeout&) {
        // A lock timeout and a duplicate key both become EDBMAJDeadLock, so a caller has one
        // exception to handle for a conflict on a line.
        throw EDBMAJDeadLock(QString::fromUtf8("Ligne d'encaissement modifiée par un autre utilisateur. [MajLigneEnc]"));
    } catch (const db::DbDuplicateKey&) {
        throw EDBMAJDeadLock(QString::fromUtf8("Ligne d'encaissement modifiée par un autre utilisateur. [MajLigneEnc]"));
    }
}

bool TdmEncaissementsTransfert::PreparerTransfert(bool attente, const QString& etablissementId,
                                                  std::vector<TEncTransfert>& liste, int& numero,
                                                  std::int64_t& transfertId) {
    // Runs inside the transaction opened by Preparer. For a past transfer, numero and transfertId
    // are inputs and nothing is written; for pending lines the new transfer's identifier is
    // returned through transfertId.
    liste.clear();
    // Pending lines another user's open transfer holds are waited for, as the line update would.
    const QString sql =
        QStringLiteral("SELECT * FROM (") +
        unionGenres(QStringLiteral("%GENRE% AS GENRE, L.LIGNE_ENCAISSEMENT_ID, COALESCE(C.FACTURE, '') AS FACTURE, R.TIREUR, "
                                   "R.NUMERO, %DATE% AS DATE_ENC, L.MONTANT, %FICHEFICHIER% AS FICHE, COALESCE(X.AVOIR, 0) AS AVOIR, "
                                   "COALESCE(C.EXERCICE, 0) AS EXERCICE"),
                    conditionNoeud(attente)) +
        QStringLiteral(") D ORDER BY D.DATE_ENC, D.GENRE, D.NUMERO, D.LIGNE_ENCAISSEMENT_ID");
    auto q = db::OpenStatement(Main().MyConnection(), sql, valeursNoeud(attente, etablissementId, transfertId));
    // Tested before a transfer is inserted, so that an establishment with nothing to send uses up
    // no number.
    if (q->IsEmpty()) return false;
    if (attente) {
        // A copy of the context carries the establishment of the lines into a second data module,
        // while the session's own context stays unchanged. The date is still the session's working
        // date.
        SessionContext c = Contexte();
        c.etablissementId = etablissementId;
        TdmReceptions numerotation(Main(), c);
        try {
            transfertId = numerotation.InsereTransfert(kOrigine, numero, Contexte().dateTravail);
        } catch (const EDBMAJDeadLock& e) {
            // A conflict on the transfer number gets its own exception type, to set it apart from
            // the conflict on a line that MajLigneEnc reports.
            throw ENumeroTransfertPris(QString::fromUtf8(e.what()));
        }
    }
    for (q->First(); !q->Eof(); q->Next()) {
        TEncTransfert e;
        e.numeroTransfert = numero;
        e.genre = q->Fields(0).AsInteger();
        e.ligneId = q->Fields(1).AsLargeInt();
        e.facture = q->Fields(2).AsString().trimmed();
        e.tireur = q->Fields(3).AsString().trimmed();
        e.numeroEncaissement = q->Fields(4).AsInteger();
        e.date = q->Fields(5).AsDate();
        e.montant = q->Fields(6).AsCurrency();
        e.numeroFiche = q->Fields(7).AsInteger();
        e.avoir = q->Fields(8).AsLargeInt();
        e.exercice = q->Fields(9).AsInteger();
        liste.push_back(e);
        // Assigning line by line, by identifier, ties the transfer to exactly the lines put in the
        // list; one that becomes pending after the SELECT waits for a later transfer. An exception
        // here leaves the list partly filled, and Preparer then never keeps its guard.
        if (attente) MajLigneEnc(transfertId, e.ligneId);
    }
    return true;
}

// The file names are a parameter so that Terminer can have both files written under temporary
// names first.
void TdmEncaissementsTransfert::EcrireTransfert(const QString& dossier, const QString& etablissementId, int exercice,
                                                const std::vector<TEncTransfert>& liste, const QStringList& noms) {
    const QDir d(dossier);
    dbf::DbfTable ref({C("XETSNUM", 8), N("XEANEX", 4), N("XENDK", 4)});
    const int i = ref.AppendRecord();
    ref.SetString(i, 0, etablissementId);
    ref.SetInteger(i, 1, exercice);
    // All entries share one transfer number, so the first one stands for the list; an empty list
    // gives 0.
    ref.SetInteger(i, 2, liste.empty() ? 0 : liste.front().numeroTransfert);
    ref.Save(d.filePath(noms.value(0)));
    // The Set calls below address the fields by position in this list, so inserting or moving a
    // field means renumbering them.
    dbf::DbfTable lignes({C("ETSNUM", 8), D("CRDATE"), C("CFACTN", 13), N("CEXERCICE", 4), N("CAVOIR", 15), N("CRMONT", 19, 3),
                          C("CRRESP", 30), N("CRNUM", 5), N("HEDFQE", 4)});
    for (const TEncTransfert& e : liste) {
        const int r = lignes.AppendRecord();
        lignes.SetString(r, 0, etablissementId);
        lignes.SetDate(r, 1, e.date);
        lignes.SetString(r, 2, e.facture);
        lignes.SetInteger(r, 3, e.exercice);
        lignes.SetInteger(r, 4, e.avoir);
        lignes.SetCurrency(r, 5, e.montant);
        // Cut to the 30 characters declared for CRRESP above; the two have to change together.
        lignes.SetString(r, 6, e.tireur.left(30));
        lignes.SetInteger(r, 7, e.numeroEncaissement);
        lignes.SetInteger(r, 8, e.numeroFiche);
    }
    lignes.Save(d.filePath(noms.value(1)));
}

// ---- one run ----

TransfertEncaissements::TransfertEncaissements(TdmEncaissementsTransfert& dm, bool attente, QString etablissementId,
                                               std::int64_t transfertId, int numero)
    : dm_(dm), attente_(attente), etablissementId_(std::move(etablissementId)), transfertId_(transfertId), numero_(numero) {}

// A run destroyed before Terminer lets go of its transaction without a Commit.
TransfertEncaissements::~TransfertEncaissements() = default;

bool TransfertEncaissements::Preparer() {
    // The old transaction has to end before the next one begins: lines it has already assigned no
    // longer match the pending condition and would be missing from the new list.
    transaction_.reset();  // a second "Imprimer" starts over
    liste_.clear();
    // Held locally until all has succeeded. When there are no lines, or on an exception, the guard
    // goes without a Commit and transaction_ stays empty, so Terminer refuses to run.
    auto t = std::make_unique<TransactionGuard>(dm_.Main());
    // Working on copies keeps the members at their previous values if the preparation fails.
    std::int64_t id = transfertId_;
    int numero = numero_;
    if (!dm_.PreparerTransfert(attente_, etablissementId_, liste_, numero, id)) return false;
    transfertId_ = id;
    numero_ = numero;
    transaction_ = std::move(t);
    return true;
}

// May be called with no run open, as resetting an empty pointer does nothing.
void TransfertEncaissements::Abandonner() {
    transaction_.reset();
    liste_.clear();
}

void TransfertEncaissements::Terminer(const QString& dossier) {
    if (!transaction_) throw EQorError(QStringLiteral("Aucun transfert en cours."));
    const QDir d(dossier);
    const QStringList noms = FichiersEncaissementsExternes();
    QStringList temporaires;
    // QORRCEXT.DBF is first written as QORRCEXT.DBF.tmp in the same folder, so the later renaming
    // never has to move data between drives.
    for (const QString& n : noms) temporaires << n + QStringLiteral(".tmp");
    // Removing a file that does not exist merely returns false, so this can run whichever step
    // failed.
    auto nettoyer = [&] {
        for (const QString& t : temporaires) QFile::remove(d.filePath(t));
    };
    try {
        // Writing comes before the commit: a full disk or a missing folder then ends the run while
        // the assignments are still uncommitted. If the commit itself fails, the temporary files
        // are removed and an older set keeps its names.
        dm_.EcrireTransfert(dossier, etablissementId_, dm_.Contexte().anneeExercice, liste_, temporaires);
        transaction_->Commit();
    } catch (...) {
        nettoyer();
        transaction_.reset();
        throw;
    }
    // Once emptied, a second Terminer without a new Preparer is refused by the test at the top.
    transaction_.reset();
    // The base holds the transfer: the files now take their names, an older set of the same names
    // giving way.
    for (int i = 0; i < noms.size(); ++i) {
        // QFile::rename does not replace an existing file, so the older one has to go first.
        QFile::remove(d.filePath(noms[i]));
        if (!QFile::rename(d.filePath(temporaires[i]), d.filePath(noms[i]))) {
            // The commit stands when this is thrown, and the first file may already be in place.
            // The lines remain assigned to the transfer, so a run with attente false can read them
            // again and rebuild both files.
            nettoyer();
            throw EQorError(QStringLiteral("Impossible d'écrire le fichier %1.").arg(d.filePath(noms[i])));
        }
    }
}

// ---- the printed documents ----

namespace {

std::unique_ptr<report::Report> nouvelEtat(const QString& apercu, const QString& document, bool paysage) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = paysage ? report::Orientation::Landscape : report::Orientation::Portrait;
    // On A4 these margins leave 297 - 16 = 281 mm by 210 - 16 = 194 mm, the figures on which the
    // widths and row counts below rest.
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    return r;
}

struct Colonne {
    const char* titre;
    double x, w;
};

void titres(Band& b, const Colonne* cols, std::size_t n, double y) {
    for (std::size_t i = 0; i < n; ++i) {
        auto& t = b.addText(QString::fromUtf8(cols[i].titre), QRectF(cols[i].x, y, cols[i].w, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
}

QString date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// A page holds `parPage` rows of `hauteur` under its heading; the last of them closes the page's
// table with a rule (the summary's rule closes the last page's).
void reglerPages(Band& ligne, double x1, double x2, double hauteur, int parPage) {
    auto& regle = ligne.addLine(QLineF(x1, hauteur, x2, hauteur));
    regle.setVisible(false);
    struct Compte {
        int page = -1, lignes = 0;
    };
    // Shared with the handler, which runs during printing, long after this function has returned.
    auto compte = std::make_shared<Compte>();
    ligne.setBeforePrint([compte, &regle, parPage](report::BandEvent& e) {
        // The page starts at -1, so the first row printed always begins a new count.
        if (e.pageIndex() != compte->page) {
            compte->page = e.pageIndex();
            compte->lignes = 0;
        }
        // Set for each row, not just the last, because the same line object serves them all. With
        // 23 rows a page it is hidden for rows 1 to 22 and shown at 23; a page with 10 rows never
        // shows it.
        regle.setVisible(++compte->lignes == parPage);
    });
}

}  // namespace

std::unique_ptr<report::Report> CreerListeEncaissements(const std::vector<LigneListe>& lignes, bool attente,
                                                        const QString& etablissementId, const QString& patronyme) {
    const QString titre = attente ? QStringLiteral("ENCAISSEMENTS RECETTES EXTERNES EN ATTENTE DE TRANSFERT")
                                  : QString::fromUtf8("ENCAISSEMENTS RECETTES EXTERNES TRANSFERES");
    auto r = nouvelEtat(QString::fromUtf8("Aperçu avant impression des encaissements - recettes externes"),
                        QStringLiteral("Encaissements recettes externes"), true);
    // The names must match those in champs below, and the values of addRow must follow this order.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ORIGINE"), QStringLiteral("NUMERO"), QStringLiteral("MONTANT"), QStringLiteral("TIREUR"),
        QStringLiteral("CREANCE"), QStringLiteral("DATE"), QStringLiteral("REFERENCE")});
    Currency total;
    for (const LigneListe& l : lignes) {
        source->addRow({l.origine, l.numeroEncaissement, MontantToStr(l.montant), l.tireur, l.numeroCreance, date(l.date),
                        l.reference});
        // Summed from the amounts themselves, as the rows hold only formatted text.
        total += l.montant;
    }
    r->setDataSource(std::move(source));
    const TEntetePage entete = TEntetePage::Courant();
    Band& tete = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    tete.addText(QStringLiteral("Etablissement : ") + etablissementId + QStringLiteral(" - ") + patronyme, QRectF(0, 22, 281, 5))
        .setAlignment(Qt::AlignHCenter);
    // Each column starts where the one before ends (0 + 40 = 40, 40 + 18 = 58), so the framed
    // titles touch, and the last ends at 200 + 81 = 281, the page width.
    const Colonne cols[] = {{"Origine", 0, 40},  {"Numéro", 40, 18},    {"Montant", 58, 28},   {"Tireur", 86, 60},
                            {"Créance", 146, 32}, {"Date", 178, 22},    {"Référence", 200, 81}};
    titres(tete, cols, std::size(cols), 29);
    tete.setHeight(36);
    Band& ligne = r->addBand(BandKind::Detail);
    const char* champs[] = {"ORIGINE", "NUMERO", "MONTANT", "TIREUR", "CREANCE", "DATE", "REFERENCE"};
    for (std::size_t i = 0; i < std::size(cols); ++i) {
        // Inset by 1 mm on either side: the Numéro column, 40 to 58, prints its text between 41
        // and 57.
        auto& f = ligne.addField(QString::fromLatin1(champs[i]), QRectF(cols[i].x + 1, 1, cols[i].w - 2, 4.5));
        if (i == 1 || i == 2) f.setAlignment(Qt::AlignRight);
    }
    // 23 rows a page: 23 x 6.8 mm under the 36 mm heading fill the 194 mm of a landscape page.
    constexpr double hLigne = 6.8;
    ligne.setHeight(hLigne);
    // 23 rows take 156.4 mm, 192.4 with the heading, and the 1.6 mm left cannot hold another. The
    // 7 mm summary does not fit there either, so a full last page needs this rule too.
    reglerPages(ligne, 0, 281, hLigne, 23);
    Band& fin = r->addBand(BandKind::Summary);
    fin.addLine(QLineF(0, 0.5, 281, 0.5));
    fin.addText(QStringLiteral("Total"), QRectF(0, 1.5, 40, 4.5)).setBold(true);
    // Ends at 58 + 27 = 85 mm, the right edge of the Montant fields (59 + 26), so the total lines
    // up with the amounts.
    fin.addText(MontantToStr(total), QRectF(58, 1.5, 27, 4.5)).setAlignment(Qt::AlignRight);
    fin.setHeight(7);
    return r;
}

std::unique_ptr<report::Report> CreerRapportTransfert(const std::vector<TEncTransfert>& liste, const QString& etablissementId,
                                                      const QString& patronyme, const QDate& dateTravail) {
    const QString titre = QStringLiteral("LISTE DES ENCAISSEMENTS REALISES AU ") + date(dateTravail);
    auto r = nouvelEtat(QString::fromUtf8("Aperçu avant impression du rapport d'accompagnement du transfert"),
                        QStringLiteral("Rapport d'accompagnement du transfert des encaissements recettes externes"), false);
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("FACTURE"), QStringLiteral("AVOIR"), QStringLiteral("MONTANT"), QStringLiteral("DATE")});
    Currency total;
    for (const TEncTransfert& e : liste) {
        // A 0 means that no AVOIR was found, and prints as blank.
        source->addRow({e.facture, e.avoir == 0 ? QString() : QString::number(e.avoir), MontantToStr(e.montant), date(e.date)});
        total += e.montant;
    }
    r->setDataSource(std::move(source));
    TEntetePage entete = TEntetePage::Courant();
    // The heading takes the date given by the caller, so that it agrees with the one in the title.
    entete.dateTravail = dateTravail;
    Band& tete = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    tete.addText(QStringLiteral("Etablissement : ") + etablissementId + QStringLiteral(" - ") + patronyme, QRectF(0, 22, 194, 5))
        .setAlignment(Qt::AlignHCenter);
    const Colonne cols[] = {{"Facture", 20, 45}, {"Avoir", 65, 40}, {"Montant", 105, 40}, {"Date", 145, 30}};
    titres(tete, cols, std::size(cols), 29);
    tete.setHeight(36);
    Band& ligne = r->addBand(BandKind::Detail);
    const char* champs[] = {"FACTURE", "AVOIR", "MONTANT", "DATE"};
    for (std::size_t i = 0; i < std::size(cols); ++i) {
        auto& f = ligne.addField(QString::fromLatin1(champs[i]), QRectF(cols[i].x + 1, 1, cols[i].w - 2, 4.5));
        if (i == 1 || i == 2) f.setAlignment(Qt::AlignRight);
    }
    // 38 rows a page: 38 x 6.4 mm under the 36 mm heading fill the 281 mm of a portrait page.
    constexpr double hLigne = 6.4;
    ligne.setHeight(hLigne);
    // The rule spans the table, from 20 to 145 + 30 = 175. 38 rows take 243.2 mm, 279.2 with the
    // heading, which leaves 1.8 mm of the page.
    reglerPages(ligne, 20, 175, hLigne, 38);
    Band& fin = r->addBand(BandKind::Summary);
    fin.addLine(QLineF(20, 0.5, 175, 0.5));
    fin.addText(QStringLiteral("TOTAL"), QRectF(20, 1.5, 40, 4.5)).setBold(true);
    fin.addText(MontantToStr(total), QRectF(105, 1.5, 39, 4.5)).setAlignment(Qt::AlignRight);
    fin.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::external
