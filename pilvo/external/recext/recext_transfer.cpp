/*
 * Turns the conventions and amendments of one establishment into three DBF files and records in
 * the database that they were sent. A single reader, lire, serves the screen, the print and the
 * transfer; its arguments choose the awaiting set or a former one, and whether rows are locked.
 * The transfer runs in one transaction: lock, read, check the keys, draw or find the number, fill
 * the tables in memory, mark the rows, save the files, commit. The commit comes last, so a failure
 * on the way leaves no row marked, and files already saved are removed again.
 */
#include "pilvo/external/recext/recext_transfer.h"

#include <QDir>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) {
    return QString::fromUtf8(s);
}

// Shared by three refusals of a transfer: an empty set, a number already taken in the register,
// and a row that could no longer be marked.
const QString kAutreUtilisateur =
    QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert.");

// The columns of one row of a set; `source` the convention or amendment part.
const char* const kColonnes =
    "CONCAT_WS(' - ', CHR.CODE, CR.NUMERO, NULLIF(CG.CODE_GESTION, '')) AS IMPUTATION, C.COMPTE_CL4, "
    "C.DEBITEUR, C.ADRESSE, "
    "C.CODE_POSTAL, C.VILLE";
// Left joins keep a convention whose imputation or management code is missing; an inner join would
// drop it from the transfer without a word. CONCAT_WS skips NULL parts, and NULLIF makes an empty
// management code NULL, so the label gets no dangling " - ". Both queries of lire must alias
// CONVENTIONS as C for this text to fit.
const char* const kJointures =
    " LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = C.IMPUTATION_ID LEFT JOIN COMPTES CP ON CP.COMPTE_ID = "
    "I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = CP.COMPTE_REFERENCE_ID LEFT JOIN CHAPITRES "
    "CH ON "
    "CH.CHAPITRE_ID = I.CHAPITRE_ID LEFT JOIN CHAPITRES_REFERENCES CHR ON CHR.CHAPITRE_REFERENCE_ID = "
    "CH.CHAPITRE_REFERENCE_ID "
    "LEFT JOIN CODES_GESTIONS CG ON CG.CODE_GESTION_ID = I.CODE_GESTION_ID";

// Shortens silently to n characters, the width of the target DBF field; a shorter text comes back
// unchanged.
QString Cut(const QString& s, int n) {
    return s.left(n);
}
}  // namespace

// A transfer reads like "1 du 15/03/2018"; with a null date nothing follows "du ".
QString TNoeudTRF::Titre() const {
    if (genre == 0) return T("Transfert des recettes externes");
    if (genre == 1) return T("En attente");
    return QString::number(numero) + T(" du ") + date.toString(QStringLiteral("dd/MM/yyyy"));
}

TdmVisuTransfertRecExt::TdmVisuTransfertRecExt(TdmMain& dm, const SessionContext& contexte)
    : dm_(dm), contexte_(contexte) {}

db::Connection& TdmVisuTransfertRecExt::conn() {
    return dm_.MyConnection();
}

// The same list drives the clean-up of the work folder and the zipping, so a file added to the set
// must be named here as well as saved in EffectuerTransfert.
const QStringList& TdmVisuTransfertRecExt::Fichiers() {
    static const QStringList f = {QStringLiteral("TRRECEXT.DBF"), QStringLiteral("FRECEXT.DBF"),
                                  QStringLiteral("FECHE.DBF")};
    return f;
}

// "A12" with amendment 3 becomes "A12   " and then "A12   03". EffectuerTransfert writes this key
// in both FRECEXT and FECHE, where it ties instalments to their convention or amendment, so any
// change here affects both files.
QString TdmVisuTransfertRecExt::NumeroConvention(const QString& numero, int avenant) {
    QString n = numero;
    while (n.endsWith(QLatin1Char(' '))) n.chop(1);
    // Padding comes before the amendment digits so that these start at the seventh character for
    // every number of up to six.
    if (n.size() < 6) n = n.leftJustified(6, QLatin1Char(' '));
    // Two digits is a minimum width: amendment 100 adds three, which makes at least 9 characters
    // and so an empty result.
    if (avenant != 0) n += QStringLiteral("%1").arg(avenant, 2, 10, QLatin1Char('0'));
    // A number of 7 or 8 characters without amendment gets no "00": "ABCDEFG" stays as it is,
    // since the suffix would take it to 9.
    if (n.size() == 6) n += QStringLiteral("00");
    // A key cut to the field's 8 characters would merge two conventions or lose the amendment.
    return n.size() > 8 ? QString() : n;
}

// The root and the awaiting node come first, both with id -1, which the readers take as the
// awaiting set. Former transfers follow from index 2, newest number first; register rows of
// another GENRE are left out.
std::vector<TNoeudTRF> TdmVisuTransfertRecExt::RemplirArbre() {
    std::vector<TNoeudTRF> r = {TNoeudTRF{0, {}, 0, -1}, TNoeudTRF{1, {}, 0, -1}};
    auto q = db::OpenStatement(
        conn(),
        T("SELECT TRANSFERT_REC_EXT_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_REC_EXT WHERE "
          "ETABLISSEMENT_ID = :E AND GENRE = 'R' ORDER BY NUMERO DESC"),
        {{QStringLiteral("E"), contexte_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({2, q->Fields(2).IsNull() ? QDate() : q->Fields(2).AsDate(), q->Fields(1).AsInteger(),
                     q->Fields(0).AsLargeInt()});
    return r;
}

// The amendment number decides which owner is searched, 0 meaning the convention itself.
// AVENANT_ID IS NULL keeps amendment instalments out of the convention's own list, and the id in
// the sort gives instalments of the same day a fixed order.
std::unique_ptr<db::Query> TdmVisuTransfertRecExt::echeances(const TLigneRecExt& l) {
    const bool avenant = l.avenant != 0;
    return db::OpenStatement(conn(),
                             avenant ? T("SELECT DATE_ECHEANCE, MONTANT FROM ECHEANCES WHERE "
                                         "AVENANT_ID = :X ORDER BY DATE_ECHEANCE, ECHEANCE_ID")
                                     : T("SELECT DATE_ECHEANCE, MONTANT FROM ECHEANCES WHERE "
                                         "CONVENTION_ID = :X AND AVENANT_ID IS NULL "
                                         "ORDER BY DATE_ECHEANCE, ECHEANCE_ID"),
                             {{QStringLiteral("X"), avenant ? l.avenantId : l.conventionId}});
}

// A missing due date becomes a null QDate, so the row and its amount still appear.
std::vector<TEcheanceRecExt> TdmVisuTransfertRecExt::Echeances(const TLigneRecExt& ligne) {
    std::vector<TEcheanceRecExt> v;
    auto e = echeances(ligne);
    for (e->First(); !e->Eof(); e->Next())
        v.push_back({e->Fields(0).IsNull() ? QDate() : e->Fields(0).AsDate(), e->Fields(1).AsCurrency()});
    return v;
}

// Reads without locking, so the set may have changed by the time a transfer reads it again under
// lock.
std::vector<TLigneRecExt> TdmVisuTransfertRecExt::Ensemble(std::int64_t transfertId) {
    return lire(transfertId, false);
}

// The third argument acts on the awaiting set alone; for a former transfer the result equals that
// of Ensemble.
std::vector<TLigneRecExt> TdmVisuTransfertRecExt::EnsembleEdition(std::int64_t transfertId) {
    return lire(transfertId, false, true);
}

// Runs one query for conventions and one for amendments, then merges them. Both must list their
// columns in the same order, because a single loop reads them by position.
std::vector<TLigneRecExt> TdmVisuTransfertRecExt::lire(std::int64_t transfertId, bool verrou, bool edition) {
    const bool attente = transfertId < 0;
    // The constants 0, 0 and 'N' fill the places of the amendment's id, number and end flag,
    // keeping positions equal to those of the other query.
    const QString conv = T("SELECT C.CONVENTION_ID, 0 AS AVENANT_ID, C.NUMERO, 0 AS NUM_AV, C.MONTANT, "
                           "C.REFERENCE, 'N' AS FIN, ") +
                         T(kColonnes) + T(" FROM CONVENTIONS C") + T(kJointures) +
                         T(" WHERE C.ETABLISSEMENT_ID = :E") +
                         (attente ? T(" AND C.EN_ATTENTE = 'N' AND C.TRANSFERT_REC_EXT_ID IS NULL AND "
                                      "C.ORDRE_RECETTES_ID IS NOT NULL")
                                  : T(" AND C.TRANSFERT_REC_EXT_ID = :T"));
    // An awaiting amendment with an amount needs a revenue order or a cancellation order. One of 0
    // has no such order to wait for, so it must end the convention, belong to a reception, and
    // wait until that reception holds no convention without a revenue order and no non-ending
    // amendment with an amount but without either order.
    const QString aven =
        T("SELECT C.CONVENTION_ID, A.AVENANT_ID, C.NUMERO, A.NUMERO, A.MONTANT, A.REFERENCE, "
          "A.FIN_CONVENTION, ") +
        T(kColonnes) + T(" FROM AVENANTS A JOIN CONVENTIONS C ON C.CONVENTION_ID = A.CONVENTION_ID") +
        T(kJointures) + T(" WHERE C.ETABLISSEMENT_ID = :E") +
        (attente ? T(" AND A.EN_ATTENTE = 'N' AND A.TRANSFERT_REC_EXT_ID IS NULL AND ("
                     "(A.MONTANT <> 0 AND (A.ORDRE_RECETTES_ID IS NOT NULL OR A.ORDRE_ANNUL_RECETTE_ID IS "
                     "NOT NULL)) OR "
                     "(A.MONTANT = 0 AND A.FIN_CONVENTION = 'O' AND A.RECEPTION_ID IS NOT NULL ") +
                 (edition ? T("AND A.ORDRE_RECETTES_ID IS NOT NULL ") : QString()) +
                 T("AND NOT EXISTS (SELECT 1 FROM AVENANTS B WHERE B.RECEPTION_ID = A.RECEPTION_ID AND "
                     "B.MONTANT <> 0 AND "
                     "B.FIN_CONVENTION <> 'O' AND B.ORDRE_RECETTES_ID IS NULL AND B.ORDRE_ANNUL_RECETTE_ID "
                     "IS NULL) "
                     "AND NOT EXISTS (SELECT 1 FROM CONVENTIONS D WHERE D.RECEPTION_ID = A.RECEPTION_ID AND "
                     "D.ORDRE_RECETTES_ID IS NULL)))")
                 : T(" AND A.TRANSFERT_REC_EXT_ID = :T"));
    // :T is bound just for a former transfer, as the awaiting text contains no such parameter.
    db::NamedValues v{{QStringLiteral("E"), contexte_.etablissementId}};
    if (!attente) v.push_back({QStringLiteral("T"), transfertId});
    std::vector<TLigneRecExt> r;
    // Read, and locked, one part at a time: a UNION takes no lock.
    for (int p = 0; p < 2; ++p) {
        const bool estAvenant = p == 1;
        const QString& partie = estAvenant ? aven : conv;
        const db::NamedValues& w = v;
        auto q = db::OpenStatement(conn(), partie + (verrou ? T(" FOR UPDATE") : QString()), w);
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneRecExt l;
            // Nullable columns go through this helper, which turns NULL into an empty string.
            auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
            l.conventionId = q->Fields(0).AsLargeInt();
            l.avenantId = estAvenant ? q->Fields(1).AsLargeInt() : 0;
            l.convention = texte(2);
            l.avenant = q->Fields(3).AsInteger();
            l.montant = q->Fields(4).AsCurrency();
            l.reference = texte(5);
            l.fin = texte(6) == QLatin1String("O");
            l.imputation = texte(7);
            l.compte4 = texte(8);
            l.debiteur = texte(9);
            l.adresse = texte(10);
            l.codePostal = texte(11);
            l.ville = texte(12);
            r.push_back(std::move(l));
        }
    }
    // Each convention, with amendment 0, comes before its amendments. Numbers compare as text, so
    // "A10" sorts before "A2".
    std::stable_sort(r.begin(), r.end(), [](const TLigneRecExt& a, const TLigneRecExt& b) {
        return a.convention != b.convention ? a.convention < b.convention : a.avenant < b.avenant;
    });
    return r;
}

// transfertId < 0 creates a transfer; any other value rewrites the files of that one without
// touching its register row or marks. The returned value is the transfer number, not the register
// id.
int TdmVisuTransfertRecExt::EffectuerTransfert(const QString& dossier, std::int64_t transfertId) {
    TransactionGuard transaction(dm_);
    if (avantLecture_) avantLecture_();
    // One transfer of the establishment at a time: its conventions are locked first, in one
    // statement, before the set's joins lock anything else; a second user waits here, then reads
    // what the first left.
    db::Run(conn(), T("SELECT CONVENTION_ID FROM CONVENTIONS WHERE ETABLISSEMENT_ID = :E FOR UPDATE"),
            {{QStringLiteral("E"), contexte_.etablissementId}});
    const std::vector<TLigneRecExt> lignes = lire(transfertId, true);
    // A redo whose transfer no longer marks any row ends here too, with the same message.
    if (lignes.empty()) {
        dm_.Log('I', currentProgram().longLogPrefix + kAutreUtilisateur,
                QStringLiteral("(dmVisuTransfertRecExt.EffectuerTRansfert"));
        throw EDBMAJImpossible(kAutreUtilisateur);
    }
    // Collects every unusable key before refusing, so the user can correct them all at once. Since
    // this precedes the insert, the marks and the files, there is nothing to undo.
    QStringList trop;
    for (const TLigneRecExt& l : lignes)
        if (NumeroConvention(l.convention, l.avenant).isEmpty())
            trop << (l.avenant ? QStringLiteral("%1 avenant %2").arg(l.convention).arg(l.avenant)
                               : l.convention);
    if (!trop.isEmpty())
        throw EDBMAJImpossible(
            T("Le numéro de ces conventions ne tient pas en 8 caractères avec celui de l'avenant : ") +
            trop.join(QStringLiteral(", ")) + T(". Transfert non effectué."));

    std::int64_t id = transfertId;
    int numero = 0;
    if (transfertId < 0) {
        // The number is drawn here, under the register's unique key: a second user drawing the same
        // one meets it.
        numero = static_cast<int>(
            db::ScalarInteger(conn(),
                              T("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM TRANSFERTS_REC_EXT WHERE "
                                "ETABLISSEMENT_ID = :E AND GENRE = 'R' FOR UPDATE"),
                              {{QStringLiteral("E"), contexte_.etablissementId}}, 1));
        id = dm_.GetNewId();
        try {
            db::Run(conn(),
                    T("INSERT INTO TRANSFERTS_REC_EXT (TRANSFERT_REC_EXT_ID, ETABLISSEMENT_ID, NUMERO, "
                      "DATE_TRANSFERT, GENRE) "
                      "VALUES (:ID, :E, :N, :D, 'R')"),
                    {{QStringLiteral("ID"), id},
                     {QStringLiteral("E"), contexte_.etablissementId},
                     {QStringLiteral("N"), numero},
                     {QStringLiteral("D"), contexte_.dateTravail}});
        } catch (const db::DbDuplicateKey&) {
            // Losing the race for a number is reported like finding the set already sent, instead
            // of as a database error.
            throw EDBMAJImpossible(kAutreUtilisateur);
        }
    } else {
        // The establishment and GENRE in the condition stop an id that belongs to another
        // establishment or another kind of transfer.
        numero = static_cast<int>(db::ScalarInteger(
            conn(),
            T("SELECT NUMERO FROM TRANSFERTS_REC_EXT WHERE TRANSFERT_REC_EXT_ID = :T AND ETABLISSEMENT_ID = "
              ":E AND GENRE = 'R'"),
            {{QStringLiteral("T"), transfertId}, {QStringLiteral("E"), contexte_.etablissementId}}, 0));
        if (numero <= 0) throw EDBMAJImpossible(T("Le transfert à reprendre n'existe plus."));
    }

    const QString etab = contexte_.etablissementId;
    // The filling loop below addresses fields by index, and the Cut lengths repeat the widths
    // given here; a field moved or resized must be changed in both places.
    dbf::DbfTable frecext({{QStringLiteral("ETSNUM"), 'C', 8, 0},
                           {QStringLiteral("REDATE"), 'D', 8, 0},
                           {QStringLiteral("REMONT"), 'N', 19, 3},
                           {QStringLiteral("RECL4"), 'C', 7, 0},
                           {QStringLiteral("REDEB"), 'C', 40, 0},
                           {QStringLiteral("READR"), 'C', 30, 0},
                           {QStringLiteral("RECDP"), 'C', 5, 0},
                           {QStringLiteral("REVIL"), 'C', 32, 0},
                           {QStringLiteral("REREF"), 'C', 30, 0},
                           {QStringLiteral("RENCONV"), 'C', 8, 0},
                           {QStringLiteral("REANEX"), 'N', 4, 0},
                           {QStringLiteral("REFIN"), 'L', 1, 0}},
                          dbf::DbfLevel::DBase4);
    dbf::DbfTable feche({{QStringLiteral("ETSNUM"), 'C', 8, 0},
                         {QStringLiteral("CVNCONV"), 'C', 8, 0},
                         {QStringLiteral("ECANEX"), 'N', 4, 0},
                         {QStringLiteral("ECMONT"), 'N', 19, 3},
                         {QStringLiteral("ECDATE"), 'D', 8, 0}},
                        dbf::DbfLevel::DBase4);
    dbf::DbfTable trrecext({{QStringLiteral("ETSNUM"), 'C', 8, 0},
                            {QStringLiteral("EXERCICE"), 'N', 6, 0},
                            {QStringLiteral("TRRECEXT"), 'N', 4, 0}},
                           dbf::DbfLevel::DBase4);
    for (const TLigneRecExt& l : lignes) {
        // Not empty at this point, since the check above has already refused such keys.
        const QString cle = NumeroConvention(l.convention, l.avenant);
        const int r = frecext.AppendRecord();
        frecext.SetString(r, 0, etab);
        // The session's working date and financial year are written even for a redo; just the
        // number comes from the register.
        frecext.SetDate(r, 1, contexte_.dateTravail);
        frecext.SetCurrency(r, 2, l.montant);
        frecext.SetString(r, 3, Cut(l.compte4, 7));
        frecext.SetString(r, 4, Cut(l.debiteur, 40));
        frecext.SetString(r, 5, Cut(l.adresse, 30));
        frecext.SetString(r, 6, Cut(l.codePostal, 5));
        frecext.SetString(r, 7, Cut(l.ville, 32));
        frecext.SetString(r, 8, Cut(l.reference, 30));
        frecext.SetString(r, 9, cle);
        frecext.SetInteger(r, 10, contexte_.anneeExercice);
        frecext.SetBoolean(r, 11, l.fin);
        const bool avenant = l.avenant != 0;
        const db::NamedValues cible{{QStringLiteral("X"), avenant ? l.avenantId : l.conventionId}};
        auto e = echeances(l);
        for (e->First(); !e->Eof(); e->Next()) {
            const int k = feche.AppendRecord();
            feche.SetString(k, 0, etab);
            feche.SetString(k, 1, cle);
            feche.SetInteger(k, 2, contexte_.anneeExercice);
            feche.SetCurrency(k, 3, e->Fields(1).AsCurrency());
            // Without a due date the field is left unset and the instalment is still written.
            if (!e->Fields(0).IsNull()) feche.SetDate(k, 4, e->Fields(0).AsDate());
        }
        // A redo skips the marking because its rows were selected by the mark they already carry.
        if (transfertId < 0) {
            const std::int64_t n =
                db::Run(conn(),
                        avenant ? T("UPDATE AVENANTS SET TRANSFERT_REC_EXT_ID = :T WHERE AVENANT_ID = :X AND "
                                    "TRANSFERT_REC_EXT_ID IS NULL")
                                : T("UPDATE CONVENTIONS SET TRANSFERT_REC_EXT_ID = :T WHERE CONVENTION_ID = "
                                    ":X AND TRANSFERT_REC_EXT_ID IS NULL"),
                        {{QStringLiteral("T"), id}, cible.front()});
            // Exactly one row must change. Zero means it already carries a transfer, and throwing
            // here leaves the whole transaction uncommitted.
            if (n != 1) throw EDBMAJImpossible(kAutreUtilisateur);
        }
    }
    const int r = trrecext.AppendRecord();
    trrecext.SetString(r, 0, etab);
    trrecext.SetInteger(r, 1, contexte_.anneeExercice);
    trrecext.SetInteger(r, 2, numero);
    // Files left from an earlier transfer go first, so that a failed save cannot leave an old file
    // to be taken for part of this set.
    TdmTransferts::SupprimeFichiers(dossier, Fichiers());
    const QDir d(dossier);
    try {
        frecext.Save(d.filePath(QStringLiteral("FRECEXT.DBF")));
        feche.Save(d.filePath(QStringLiteral("FECHE.DBF")));
        trrecext.Save(d.filePath(QStringLiteral("TRRECEXT.DBF")));
    } catch (...) {
        // Removes whatever was saved before the failure, so no partial set stays behind; the
        // rethrow then skips the commit.
        TdmTransferts::SupprimeFichiers(dossier, Fichiers());
        throw;
    }
    // Files precede the commit so that rows are not recorded as sent without their files. If the
    // commit fails, the files go as well, because their number was not kept.
    try {
        transaction.Commit();
    } catch (...) {
        TdmTransferts::SupprimeFichiers(dossier, Fichiers());
        throw;
    }
    return numero;
}

}  // namespace qor::pilvo::external
