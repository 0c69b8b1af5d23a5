/*
 * Reads, writes, prints and validates the mémoires of an establishment, driven by their EDITION
 * column: blank while awaiting, 'N' once printed, 'O' once validated. The reads join fixed SQL
 * fragments with a visibility condition and an optional selection, and fill either plain vectors
 * or the open datasets that the grid and the reports walk. The dialog loads a mémoire with a
 * fingerprint, which the save then compares. The low-level writes throw, and the outer operations
 * run them in a retry loop and turn the outcome into a result with a message. Printing numbers the
 * batch first and commits only after the print succeeded.
 */
#include "pilvo/revenues/memoires.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "pilvo/revenues/edition_flag.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;

// The establishment's flag of an edition in progress.
const char* const kFlagEdition = "MEMOIRES";

const char* const kColonnes =
    "SELECT M.MEMOIRE_ID, M.NUMERO, M.EDITION, M.MONTANT, M.IMPUTATION_ID, M.DATE_SAISIE, CL.NOM, "
    "SR.CODE AS SRCODE, CR.NUMERO AS CNUMERO FROM MEMOIRES M "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID ";

// Copies the row the query stands on without moving it, so the caller makes sure there is one.
// Fields are found by name: the column order of kColonnes is free, but its aliases SRCODE and
// CNUMERO are needed here.
TMemoireListe lire(db::Query& q) {
    TMemoireListe m;
    m.id = q.FieldByName(T("MEMOIRE_ID")).AsLargeInt();
    m.numero = q.FieldByName(T("NUMERO")).AsInteger();
    m.edition = q.FieldByName(T("EDITION")).AsString();
    m.montant = q.FieldByName(T("MONTANT")).AsCurrency();
    m.imputationId = q.FieldByName(T("IMPUTATION_ID")).AsInteger();
    m.dateSaisie = q.FieldByName(T("DATE_SAISIE")).AsDate();
    m.client = q.FieldByName(T("NOM")).AsString();
    m.codeService = q.FieldByName(T("SRCODE")).AsString();
    m.codeCompte = q.FieldByName(T("CNUMERO")).AsString();
    return m;
}

// "Edited or validated": EDITION "N" or "O" in any case.
const char* const kEdite = "UPPER(M.EDITION) IN ('N', 'O')";

}  // namespace

// The function-local static is built on the first call and lives until the program ends, so the
// returned reference stays valid. Editer gives this text when the edition flag is not obtained,
// and also when a lock conflict or a duplicate number stops the numbering.
const QString& TexteEditionOccupee() {
    static const QString t = QStringLiteral(
        "Impossible d'imprimer les mémoires car un autre utilisateur est en train de le faire. Pensez à rafraîchir votre "
        "affichage.");
    return t;
}

// Editer puts this sentence first and appends the cause after a carriage return.
const QString& TexteEditionImpossible() {
    static const QString t = QStringLiteral("Impossible d'imprimer les mémoires.");
    return t;
}

// Enregistrer refuses an addition with this text as long as the establishment has a mémoire at
// 'N'.
const QString& TexteMemoiresEditesNonValides() {
    static const QString t = QStringLiteral(
        "Certains mémoires ont été édités mais ne sont pas encore validés. Il est donc impossible d'ajouter ce mémoire. "
        "Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}

// Reached in two ways: Enregistrer finds the mémoire already edited, or the conditional UPDATE of
// ModifierMemoire reports no row.
const QString& TexteMemoireEditeEntreTemps() {
    static const QString t = QStringLiteral(
        "Impossible de modifier ce mémoire car il vient d'être édité par un autre utilisateur.\r\nPensez à rafraîchir "
        "votre affichage.");
    return t;
}

// Each line is rounded to `decimales` before it is added, and the sum is then rounded to no
// decimals. With two decimals, 3 at 1.25 and 2 at 0.30 give 3.75 + 0.60 = 4.35, returned as 4.
// Rounding the lines first matters: with one decimal, 0.24 counts as 0.2 in the sum.
Currency TotalMemoire(const std::vector<TLigneMemoire>& lignes, int decimales) {
    Currency total;
    for (const TLigneMemoire& l : lignes) total += l.coutUnitaire.multipliedBy(l.nombre).rounded(decimales);
    return total.rounded(0);
}

// The three datasets use the same connection as the writes and transactions below. This is what
// lets SelectionnerDocuments, when called during a print, read the numbers Editer has written but
// not yet committed.
TdmMemoires::TdmMemoires(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : tqDocMemoires(&dm.MyConnection()), tqGrilleVisu(&dm.MyConnection()), tqListeMemoires(&dm.MyConnection()), dm_(dm), session_(session), restrictions_(restrictions) {}

// A condition to be placed after "AND ", in a query where IMPUTATIONS has the alias I. The service
// must be allowed by the restriction, while the domain and the activity are checked only when the
// budget line has one, so that a line without them is not hidden. Its three parameters come from
// valeursVisibilite(), which has to be bound with it.
QString TdmMemoires::visibilite() const {
    return T("EXISTS (SELECT 1 FROM SERVICE_RESTRICTION VS WHERE VS.SERVICE_ID = I.SERVICE_ID "
             "AND VS.RESTRICTION_SERVICE_ID = :VIS_S) "
             "AND (I.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION VD WHERE VD.DOMAINE_ID = I.DOMAINE_ID "
             "AND VD.RESTRICTION_DOMAINE_ID = :VIS_D)) "
             "AND (I.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION VA WHERE VA.ACTIVITE_ID = I.ACTIVITE_ID "
             "AND VA.RESTRICTION_ACTIVITE_ID = :VIS_A)) ");
}

// Holds ETAB besides the three restriction values, because the queries built on visibilite() also
// filter on the establishment. Callers append their own parameters to this list.
db::NamedValues TdmMemoires::valeursVisibilite() const {
    return {{T("VIS_S"), restrictions_.service}, {T("VIS_D"), restrictions_.domaine},
            {T("VIS_A"), restrictions_.activite}, {T("ETAB"), session_.etablissementId}};
}

// ---- lists ----

std::vector<TMemoireListe> TdmMemoires::Memoires(EtatMemoires etat) {
    // The condition stays empty for Tous, so validated mémoires are included there. AEditer is
    // defined as the negation of kEdite, so the blank EDITION written by AjouterMemoire falls into
    // it.
    QString cond;
    switch (etat) {
        case EtatMemoires::AEditer: cond = T("AND NOT ") + T::fromLatin1(kEdite) + T(" "); break;
        case EtatMemoires::Edites: cond = T("AND UPPER(M.EDITION) = 'N' "); break;
        case EtatMemoires::Valides: cond = T("AND UPPER(M.EDITION) = 'O' "); break;
        case EtatMemoires::Tous: break;
    }
    // The order by number is more than presentation: Editer numbers its batch in the order this
    // list returns, so the mémoires keep their relative order when they get their final numbers.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T::fromLatin1(kColonnes) + T("WHERE M.ETABLISSEMENT_ID = :ETAB AND ") + visibilite() + cond +
                                   T("ORDER BY M.NUMERO"),
                               valeursVisibilite());
    std::vector<TMemoireListe> l;
    for (q->First(); !q->Eof(); q->Next()) l.push_back(lire(*q));
    return l;
}

// Applies the same establishment and visibility filters as the lists. An identifier outside them
// gives the same default-constructed TMemoireListe as one that does not exist, so callers cannot
// tell the two apart.
TMemoireListe TdmMemoires::Lire(std::int64_t memoireId) {
    db::NamedValues v = valeursVisibilite();
    v.push_back({T("ID"), memoireId});
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T::fromLatin1(kColonnes) + T("WHERE M.MEMOIRE_ID = :ID AND M.ETABLISSEMENT_ID = :ETAB AND ") +
                                   visibilite(),
                               v);
    return q->IsEmpty() ? TMemoireListe() : lire(*q);
}

// Builds the part of a WHERE that follows the window's choice and appends the matching parameters
// to `v`, so the text and `v` must go to the same query. The caller supplies what varies:
// `prestation` is the ready condition for a service and must use :SEL, `dates` is the alias of the
// table holding DATE_SAISIE, and `unite` only names the caller in the error. The query must give
// IMPUTATIONS the alias I.
QString ConditionSelectionDocuments(const TSelectionMemoires& s, const QString& prestation, const QString& dates,
                                    const char* unite, db::NamedValues& v) {
    QString c;
    switch (s.selection) {
        case smEnsemble: break;
        case smClient: c = T("AND M.CLIENT_MEMOIRE_ID = :SEL "); break;
        case smPrestation: c = prestation; break;
        case smServiceCompte:
            c = T("AND EXISTS (SELECT 1 FROM IMPUTATIONS SI WHERE SI.IMPUTATION_ID = :SEL AND SI.SERVICE_ID = I.SERVICE_ID "
                  "AND SI.COMPTE_ID <=> I.COMPTE_ID) ");
            break;
        case smDomaine:
            // Plain equality is enough for the domain, and for the activity below:
            // ValeursSelection offers only lines where they are not null.
            c = T("AND EXISTS (SELECT 1 FROM IMPUTATIONS SI WHERE SI.IMPUTATION_ID = :SEL AND SI.DOMAINE_ID = I.DOMAINE_ID) ");
            break;
        case smActivite:
            c = T("AND EXISTS (SELECT 1 FROM IMPUTATIONS SI WHERE SI.IMPUTATION_ID = :SEL AND SI.ACTIVITE_ID = I.ACTIVITE_ID) ");
            break;
        default:
            throw EQorError(T("La valeur de >") + QString::number(s.selection) + T("< n'est pas gérée dans ") +
                            T::fromLatin1(unite) + T("."));
    }
    // :SEL is bound only when a condition uses it. Text that is not a number becomes -1, the value
    // used throughout this code for "no identifier", instead of raising an error.
    if (s.selection != smEnsemble) {
        bool nombre = false;
        const qlonglong id = s.id.trimmed().toLongLong(&nombre);
        v.push_back({T("SEL"), nombre ? id : -1});
    }
    // Both bounds are inclusive and independent. An invalid date means no limit on that side, and
    // then neither the condition nor its parameter is added.
    if (s.du.isValid()) {
        c += T("AND ") + dates + T(".DATE_SAISIE >= :DU ");
        v.push_back({T("DU"), s.du});
    }
    if (s.au.isValid()) {
        c += T("AND ") + dates + T(".DATE_SAISIE <= :AU ");
        v.push_back({T("AU"), s.au});
    }
    return c;
}

// Pads an SQL expression on the right with spaces so that the columns of a list line up. With a
// length of 3, 'AB' gets one space, and 'ABCD' is kept whole because GREATEST stops the count at
// 0. The expression appears twice in the result, and a null one makes the whole CONCAT null, so
// callers wrap nullable columns in COALESCE.
QString CompleterDroiteSQL(const QString& expression, int longueur) {
    return T("CONCAT(%1, REPEAT(' ', GREATEST(0, %2 - CHAR_LENGTH(%1))))").arg(expression).arg(longueur);
}

namespace {

// The service condition depends on what one row is. With `parLigne` the query joins
// MEMOIRES_PRESTATIONS as MP, and the filter keeps only the lines of that service. Otherwise a row
// is a whole mémoire, and EXISTS selects it without repeating it for each of its lines.
QString conditionSelection(const TSelectionMemoires& s, db::NamedValues& v, bool parLigne) {
    return ConditionSelectionDocuments(
        s,
        parLigne ? T("AND MP.PRESTATION_ID = :SEL ")
                 : T("AND EXISTS (SELECT 1 FROM MEMOIRES_PRESTATIONS SP WHERE SP.MEMOIRE_ID = M.MEMOIRE_ID "
                     "AND SP.PRESTATION_ID = :SEL) "),
        T("M"), "udmMemoires", v);
}

// The number and MEMOIRE_ID close every sort, which fixes the order between equal keys and keeps
// the lines of one mémoire next to each other. The service name is added only with `parLigne`,
// since P is joined only in that query.
QString ordreSelection(int tri, bool parLigne) {
    const QString fin = parLigne ? T(", P.NOM") : QString();
    switch (tri) {
        case tmNumero: return T("ORDER BY M.DATE_SAISIE, M.NUMERO, M.MEMOIRE_ID") + fin;
        case tmImputation: return T("ORDER BY SR.CODE, CR.NUMERO, A.CODE, D.CODE, M.NUMERO, M.MEMOIRE_ID") + fin;
        case tmClient: return T("ORDER BY CL.NOM, M.NUMERO, M.MEMOIRE_ID") + fin;
        default: throw EQorError(T("La valeur de >") + QString::number(tri) + T("< n'est pas gérée dans udmMemoires."));
    }
}

// Adds the domain and the activity to the joins of kColonnes, because the sort by budget line and
// the selection lists need their codes. The optional parts are left-joined, so a mémoire without
// one of them is not dropped.
const char* const kJointuresImputation =
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID ";

}  // namespace

// Fills the grid's dataset with the mémoires not yet validated, one row each, and leaves it open.
// InfosMemoireCourantInchangees later compares the row it stands on with the database. Both forms
// of the amount come out under the name MONTANT, so readers of the dataset do not depend on the
// selection.
void TdmMemoires::SelectionnerMemoires(const TSelectionMemoires& selection) {
    db::NamedValues v = valeursVisibilite();
    const QString condition = conditionSelection(selection, v, false);
    // By a service, a mémoire's amount is what that service's line comes to.
    const QString montant =
        selection.selection == smPrestation
            ? T("(SELECT COALESCE(SUM(ROUND(SP.NOMBRE * SPP.COUT_UNITAIRE, :DEC)), 0) FROM MEMOIRES_PRESTATIONS SP "
                "JOIN PRESTATIONS SPP ON SPP.PRESTATION_ID = SP.PRESTATION_ID WHERE SP.MEMOIRE_ID = M.MEMOIRE_ID "
                "AND SP.PRESTATION_ID = :SEL) AS MONTANT")
            : T("M.MONTANT");
    // :DEC exists only in the subquery used for a service, so it is added in that case alone. :SEL
    // then occurs twice in the text, but conditionSelection has already added its single value.
    if (selection.selection == smPrestation) v.push_back({T("DEC"), TdmMain::GetNbDecimales()});
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(T("SELECT M.MEMOIRE_ID, M.NUMERO, M.EDITION, ") + montant +
                        T(", M.IMPUTATION_ID, M.DATE_SAISIE, CL.NOM, SR.CODE AS SRCODE, CR.NUMERO AS CNUMERO "
                          "FROM MEMOIRES M ") +
                        T::fromLatin1(kJointuresImputation) +
                        T("WHERE M.ETABLISSEMENT_ID = :ETAB AND UPPER(M.EDITION) <> 'O' AND ") + visibilite() + condition +
                        ordreSelection(selection.tri, false));
    db::Bind(tqGrilleVisu, v);
    tqGrilleVisu.Open();
}

// Same selection as the grid, but with one row per service line. The joins to the lines are inner
// joins, so a mémoire without any line does not appear. MONTANTMEMOIRE repeats the mémoire's
// stored total on each of its rows and must not be summed row by row.
void TdmMemoires::SelectionnerListeMemoires(const TSelectionMemoires& selection) {
    db::NamedValues v = valeursVisibilite();
    const QString condition = conditionSelection(selection, v, true);
    tqListeMemoires.Close();
    tqListeMemoires.SetSQL(
        T("SELECT M.MEMOIRE_ID, M.DATE_SAISIE, M.NUMERO AS MNUMERO, SR.CODE AS SRCODE, CR.NUMERO AS COMPTE, "
          "D.CODE AS DOCODE, A.CODE AS ACCODE, CL.NOM, M.EDITION, P.NOM AS PRESTATION, P.COUT_UNITAIRE, MP.NOMBRE, "
          "M.COMMANDE, M.SERVICE AS SERVICEMEMOIRE, M.MONTANT AS MONTANTMEMOIRE FROM MEMOIRES M ") +
        T::fromLatin1(kJointuresImputation) +
        T("JOIN MEMOIRES_PRESTATIONS MP ON MP.MEMOIRE_ID = M.MEMOIRE_ID "
          "JOIN PRESTATIONS P ON P.PRESTATION_ID = MP.PRESTATION_ID "
          "WHERE M.ETABLISSEMENT_ID = :ETAB AND UPPER(M.EDITION) <> 'O' AND ") +
        visibilite() + condition + ordreSelection(selection.tri, true));
    db::Bind(tqListeMemoires, v);
    tqListeMemoires.Open();
}

// Lists the choices for one kind of selection as pairs of identifier and text, the identifier
// being what ConditionSelectionDocuments expects back in TSelectionMemoires::id. Except for
// clients, only values carried by a visible mémoire not yet validated are offered. A kind without
// a list, such as smEnsemble, gives an empty vector.
std::vector<TValeurSelection> TdmMemoires::ValeursSelection(int selection) {
    const QString memoires = T("FROM MEMOIRES M ") + T::fromLatin1(kJointuresImputation) +
                             T("WHERE M.ETABLISSEMENT_ID = :ETAB AND UPPER(M.EDITION) <> 'O' AND ") + visibilite();
    const QString recettes = T("AND UPPER(S.UTILISATION) = 'R' ");
    QString sql;
    switch (selection) {
        case smClient:
            sql = T("SELECT CLIENT_MEMOIRE_ID, NOM FROM CLIENTS_MEMOIRE ORDER BY NOM, CLIENT_MEMOIRE_ID");
            break;
        case smPrestation:
            sql = T("SELECT DISTINCT P.PRESTATION_ID, P.NOM FROM MEMOIRES_PRESTATIONS MP JOIN PRESTATIONS P ON "
                    "P.PRESTATION_ID = MP.PRESTATION_ID WHERE MP.MEMOIRE_ID IN (SELECT M.MEMOIRE_ID ") +
                  memoires + T(") ORDER BY P.NOM");
            break;
        case smServiceCompte:
            // One entry per pair of service and account, represented by its smallest budget line
            // identifier. Code, label and account are padded to 3, 30 and 7 characters, so the
            // separators fall in the same place on each row unless a value is longer. COALESCE
            // keeps a missing label or account from turning the whole text into null.
            sql = T("SELECT MIN(M.IMPUTATION_ID), CONCAT(") + CompleterDroiteSQL(T("SR.CODE"), 3) + T(", ' - ', ") +
                  CompleterDroiteSQL(T("COALESCE(SR.LIBELLE, '')"), 30) + T(", ' ¦ ', ") +
                  CompleterDroiteSQL(T("COALESCE(CR.NUMERO, '')"), 7) + T(", ' - ', COALESCE(CR.LIBELLE, '')) ") +
                  memoires + recettes +
                  T("GROUP BY I.SERVICE_ID, I.COMPTE_ID ORDER BY MIN(SR.SERVICE_REFERENCE_ID), MIN(CR.NUMERO)");
            break;
        case smDomaine:
            // MIN around the text satisfies the grouping by domain, as the code and label belong
            // to the domain and are the same for the whole group. Lines without a domain are left
            // out, so no entry with an empty text is offered.
            sql = T("SELECT MIN(M.IMPUTATION_ID), MIN(CONCAT(D.CODE, ' - ', COALESCE(D.LIBELLE, ''))) AS TEXTE ") + memoires +
                  recettes + T("AND I.DOMAINE_ID IS NOT NULL GROUP BY I.DOMAINE_ID ORDER BY TEXTE");
            break;
        case smActivite:
            sql = T("SELECT MIN(M.IMPUTATION_ID), MIN(CONCAT(A.CODE, ' - ', COALESCE(A.LIBELLE, ''))) AS TEXTE ") + memoires +
                  recettes + T("AND I.ACTIVITE_ID IS NOT NULL GROUP BY I.ACTIVITE_ID ORDER BY TEXTE");
            break;
        default: return {};
    }
    // The client query has no parameters, so it gets an empty list instead of values it has no
    // place for.
    auto q = db::OpenStatement(dm_.MyConnection(), sql,
                               selection == smClient ? db::NamedValues{} : valeursVisibilite());
    std::vector<TValeurSelection> l;
    for (q->First(); !q->Eof(); q->Next()) l.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    return l;
}

// An aggregate without GROUP BY returns one row even when nothing matches, so the fields are read
// without testing for emptiness; both are null when there is no mémoire left to validate. The
// range covers the whole establishment, without the visibility filter.
std::pair<QDate, QDate> TdmMemoires::PlageDates() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT MIN(DATE_SAISIE), MAX(DATE_SAISIE) FROM MEMOIRES WHERE ETABLISSEMENT_ID = :ETAB "
                                 "AND UPPER(EDITION) <> 'O'"),
                               {{T("ETAB"), session_.etablissementId}});
    return {q->Fields(0).AsDate(), q->Fields(1).AsDate()};
}

// Selects the rows for the printed documents, one per service line, and leaves the dataset open
// for the report. Sorting by number first keeps the pages in number order with each mémoire's
// lines together. The establishment and visibility filters still apply, so an identifier outside
// them simply yields no row.
void TdmMemoires::SelectionnerDocuments(const std::vector<std::int64_t>& ids) {
    db::NamedValues v = valeursVisibilite();
    QStringList noms;
    // Each identifier gets its own parameter: two of them give "IN (:ID0, :ID1)" with the values
    // ID0 and ID1.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        noms << QStringLiteral(":ID%1").arg(i);
        v.push_back({QStringLiteral("ID%1").arg(i), ids[i]});
    }
    // "IN ()" is not valid SQL. "IN (NULL)" is, and it matches nothing, so an empty list opens an
    // empty dataset.
    if (noms.isEmpty()) noms << T("NULL");
    tqDocMemoires.Close();
    tqDocMemoires.SetSQL(
        T("SELECT M.MEMOIRE_ID, M.DATE_SAISIE, M.NUMERO, CL.NOM, M.EDITION, P.NOM AS PRESTATION, P.COUT_UNITAIRE, MP.NOMBRE, "
          "M.COMMANDE, M.SERVICE AS SERVICEMEMOIRE, M.CODE AS SERVICECODEMEMOIRE, CL.ADRESSE, CL.CODE_POSTAL, CL.VILLE, "
          "CL.REFERENCE, CL.IDENTIFIANT, CL.DEMATERIALISE, M.MONTANT AS MONTANTMEMOIRE FROM MEMOIRES M "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID "
          "JOIN MEMOIRES_PRESTATIONS MP ON MP.MEMOIRE_ID = M.MEMOIRE_ID "
          "JOIN PRESTATIONS P ON P.PRESTATION_ID = MP.PRESTATION_ID "
          "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
          "WHERE M.ETABLISSEMENT_ID = :ETAB AND M.MEMOIRE_ID IN (") +
        noms.join(T(", ")) + T(") AND ") + visibilite() + T("ORDER BY M.NUMERO, P.NOM"));
    db::Bind(tqDocMemoires, v);
    tqDocMemoires.Open();
}

// The unit cost comes from PRESTATIONS, since a line stores only its service and its quantity. It
// is the cost insererLignes will compare again when these lines are saved.
std::vector<TLigneMemoire> TdmMemoires::ChargerLignes(std::int64_t memoireId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT MP.PRESTATION_ID, MP.NOMBRE, P.COUT_UNITAIRE, P.NOM FROM MEMOIRES_PRESTATIONS MP "
                                 "JOIN PRESTATIONS P ON P.PRESTATION_ID = MP.PRESTATION_ID WHERE MP.MEMOIRE_ID = :ID "
                                 "ORDER BY P.NOM"),
                               {{T("ID"), memoireId}});
    std::vector<TLigneMemoire> l;
    for (q->First(); !q->Eof(); q->Next())
        l.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency(), q->Fields(3).AsString()});
    return l;
}

// ---- writes ----

void TdmMemoires::insererLignes(std::int64_t memoireId, const std::vector<TLigneMemoire>& lignes, const char* tag) {
    const QString detail = T::fromLatin1(tag);
    // Runs inside the caller's transaction and stops at the first line that fails, leaving the
    // earlier ones to be rolled back there. `tag` is only the origin written to the log. Conflicts
    // leave as EDBMAJCumul, the type the callers' loop is given to retry on; a lost connection
    // passes unchanged; other database errors are logged and become EDBMAJImpossible.
    for (const TLigneMemoire& l : lignes) {
        std::unique_ptr<db::Query> q;
        try {
            // A shared lock: the cost cannot change under this mémoire until it is committed.
            q = db::OpenStatement(dm_.MyConnection(),
                                  T("SELECT COUT_UNITAIRE FROM PRESTATIONS WHERE PRESTATION_ID = :P LOCK IN SHARE MODE"),
                                  {{T("P"), l.prestationId}});
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
        } catch (const db::DbConnectionLost&) {
            throw;
        } catch (const db::DbError& e) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la vérification d'une prestation d'un mémoire - ") + QString::fromUtf8(e.what()), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
        if (q->IsEmpty()) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la vérification d'une prestation d'un mémoire - Prestation supprimée"), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
        // The cost is not stored with the line, so a mémoire entered at 12.50 would be printed at
        // 13.00 if the service had changed meanwhile, while MONTANT kept the old total. Any
        // difference therefore refuses the save.
        if (q->Fields(0).AsCurrency() != l.coutUnitaire) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la vérification d'une prestation d'un mémoire - Coût unitaire modifié"), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
        try {
            db::Run(dm_.MyConnection(),
                    T("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (:M, :P, :N)"),
                    {{T("M"), memoireId}, {T("P"), l.prestationId}, {T("N"), l.nombre}});
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
        } catch (const db::DbConnectionLost&) {
            throw;
        } catch (const db::DbError& e) {
            dm_.ServerLogClient().AddMsgInfo(
                T("PILVO : Erreur à la création d'une prestation d'un mémoire - ") + QString::fromUtf8(e.what()), detail);
            throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
        }
    }
}

// Creates the mémoire and returns its identifier; it has to run in the caller's transaction.
// `lignes` may be null, in which case only the MEMOIRES row is written. The blank EDITION makes it
// one of those awaiting, and its number is provisional until Editer assigns the final one.
std::int64_t TdmMemoires::AjouterMemoire(const TImputationMemoire& imputation, const TSaisieMemoire& saisie,
                                         const std::vector<TLigneMemoire>* lignes) {
    int ligne = imputation.imputationId;
    // Three cases for the budget line. With `ouvrir`, the service and the account are taken as
    // given, or obtained from their reference when negative, and the line is then requested from
    // TOuvertureLigne. Without it, a known identifier is used directly, and a negative one is
    // searched for and refused if nothing is found.
    if (imputation.ouvrir) {
        TOuvertureLigne ouverture(dm_, session_);
        const int service = imputation.serviceId >= 0 ? imputation.serviceId
                                                      : ouverture.ServiceRecette(imputation.serviceReferenceId);
        const int compte = imputation.compteId >= 0 ? imputation.compteId
                                                    : ouverture.CompteDeReference(imputation.compteReferenceId);
        ligne = ouverture.ImputationId(service, imputation.domaineId, imputation.activiteId, compte);
    } else if (ligne < 0) {
        ligne = GetImputationId(imputation.serviceId, imputation.domaineId, imputation.activiteId, imputation.compteId);
        if (ligne < 0) throw EDBMAJImpossible(T("Détermination de ImputationId impossible"));
    }
    const std::int64_t id = dm_.GetNewId();
    try {
        // Two workstations can compute the same next number. The second insert then fails on the
        // duplicate key, which becomes EDBMAJCumul, so that the caller's next attempt reads the
        // maximum again.
        const std::int64_t numero =
            db::ScalarInteger(dm_.MyConnection(), T("SELECT MAX(NUMERO) FROM MEMOIRES WHERE ETABLISSEMENT_ID = :E"),
                              {{T("E"), session_.etablissementId}}) +
            1;
        db::Run(dm_.MyConnection(),
                T("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, CODE, SERVICE, COMMANDE, MONTANT, DATE_SAISIE, "
                  "CLIENT_MEMOIRE_ID, IMPUTATION_ID, EDITION, RECETTE_PREALABLE) "
                  "VALUES (:ID, :E, :N, :CODE, :SERV, :CMD, :M, :D, :CL, :I, ' ', 'N')"),
                {{T("ID"), id},
                 {T("E"), session_.etablissementId},
                 {T("N"), numero},
                 {T("CODE"), saisie.code.trimmed()},
                 {T("SERV"), saisie.service.trimmed()},
                 {T("CMD"), saisie.commande.trimmed()},
                 {T("M"), saisie.total},
                 {T("D"), session_.dateTravail},
                 {T("CL"), saisie.clientId},
                 {T("I"), ligne}});
    } catch (const db::DbDuplicateKey&) {
        throw EDBMAJCumul(T("Numéro de mémoire dupliqué."));
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Erreur à la création d'un mémoire."));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la création d'un mémoire - ") + QString::fromUtf8(e.what()),
                                         T("TdmMemoires.AjouterMemoire"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible."));
    }
    // The lines come after the mémoire they refer to. If one is refused, the exception leaves the
    // row above to be undone by the caller's rollback.
    if (lignes) insererLignes(id, *lignes, "TdmMemoires.AjouterMemoire");
    return id;
}

// Replaces the client, the texts, the total and all the lines; the number, the entry date and the
// budget line are left as they are. The UPDATE gives the table the alias M because kEdite is
// written with it. The state is tested in the statement itself, in addition to the check
// Enregistrer makes beforehand.
void TdmMemoires::ModifierMemoire(std::int64_t memoireId, const TSaisieMemoire& saisie,
                                  const std::vector<TLigneMemoire>& lignes) {
    std::int64_t n = 0;
    try {
        // Only while it awaits its edition and no order carries it.
        n = db::Run(dm_.MyConnection(),
                    T("UPDATE MEMOIRES M SET M.CLIENT_MEMOIRE_ID = :CL, M.SERVICE = :SERV, M.CODE = :CODE, M.COMMANDE = :CMD, "
                      "M.MONTANT = :MT WHERE M.MEMOIRE_ID = :ID AND M.ORDRE_RECETTES_ID IS NULL AND NOT ") +
                        T::fromLatin1(kEdite),
                    {{T("CL"), saisie.clientId},
                     {T("SERV"), saisie.service.trimmed()},
                     {T("CODE"), saisie.code.trimmed()},
                     {T("CMD"), saisie.commande.trimmed()},
                     {T("MT"), saisie.total},
                     {T("ID"), memoireId}});
        // The old lines go before `n` is examined, whether or not the UPDATE applied. The method
        // therefore needs a transaction that its caller rolls back when the exception below is
        // thrown.
        db::Run(dm_.MyConnection(), T("DELETE FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :ID"), {{T("ID"), memoireId}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Erreur à la modification d'un mémoire"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la modification d'un mémoire - ") + QString::fromUtf8(e.what()),
                                         T("TdmMemoires.ModifierMemoire"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    if (n == 0) throw EDBMAJImpossible(TexteMemoireEditeEntreTemps());
    insererLignes(memoireId, lignes, "TdmMemoires.ModifierMemoire");
}

// Deletes a mémoire only while it is neither edited nor validated and no order carries it. The
// condition repeats kEdite without its alias, because this DELETE names the table directly.
void TdmMemoires::SupprimerMemoire(std::int64_t memoireId) {
    std::int64_t n = 0;
    try {
        n = db::Run(dm_.MyConnection(),
                    T("DELETE FROM MEMOIRES WHERE MEMOIRE_ID = :ID AND ORDRE_RECETTES_ID IS NULL "
                      "AND NOT UPPER(EDITION) IN ('N', 'O')"),
                    {{T("ID"), memoireId}});
        // The lines are deleted only once the mémoire itself has gone, so one protected by the
        // condition above keeps its lines.
        if (n > 0)
            db::Run(dm_.MyConnection(), T("DELETE FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :ID"), {{T("ID"), memoireId}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la suppression d'un mémoire - ") + QString::fromUtf8(e.what()),
                                         T("TdmMemoires.SupprimerMemoire"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    if (n == 0) throw EDBMAJImpossible(T("Mémoire supprimé ou édité par un autre utilisateur"));
}

// ---- the dialog's reads ----

int TdmMemoires::InfosMemoireCourantInchangees(std::int64_t memoireId, int selection) {
    // Loads the mémoire for the dialog into infos_ and returns its state: 0 when nothing differs
    // from the grid or there is nothing to compare, 1 when the client, the budget line or the
    // amount differs, 2 when it is not found or not visible, 3 when it is already edited or
    // validated. Database errors are logged and thrown again.
    try {
        // What the dialog's save compares with, read first: a change made while loading is refused, never lost.
        empreinte_.Charger(dm_.MyConnection(),
                           {{T("SELECT * FROM MEMOIRES WHERE MEMOIRE_ID = :ID"), {{T("ID"), memoireId}}},
                            {T("SELECT * FROM MEMOIRES_PRESTATIONS WHERE MEMOIRE_ID = :ID ORDER BY PRESTATION_ID"),
                             {{T("ID"), memoireId}}}});
        // Ties the fingerprint to this mémoire. Enregistrer passes it on only when the identifiers
        // match, so the fingerprint of one mémoire cannot approve the saving of another.
        empreinteId_ = memoireId;
        db::NamedValues v = valeursVisibilite();
        v.push_back({T("ID"), memoireId});
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   T("SELECT M.MEMOIRE_ID, M.CLIENT_MEMOIRE_ID, M.IMPUTATION_ID, M.MONTANT, CL.NOM, M.COMMANDE, "
                                     "M.SERVICE, M.CODE, UPPER(M.EDITION) FROM MEMOIRES M ") +
                                       T::fromLatin1(kJointuresImputation) +
                                       T("WHERE M.MEMOIRE_ID = :ID AND M.ETABLISSEMENT_ID = :ETAB AND ") + visibilite(),
                                   v);
        // Cleared before the test for emptiness, so a result of 2 does not leave the previous
        // mémoire's data behind.
        infos_ = TInfosMemoire();
        if (q->IsEmpty()) return 2;
        infos_.id = q->Fields(0).AsLargeInt();
        infos_.clientId = q->Fields(1).IsNull() ? -1 : q->Fields(1).AsLargeInt();
        infos_.imputationId = q->Fields(2).AsInteger();
        infos_.montant = q->Fields(3).AsCurrency();
        infos_.client = q->Fields(4).AsString();
        infos_.commande = q->Fields(5).AsString();
        infos_.service = q->Fields(6).AsString();
        infos_.code = q->Fields(7).AsString();
        infos_.edition = q->Fields(8).AsString().trimmed();
        // infos_ is already filled at this point, so the caller can still show a mémoire it may no
        // longer change.
        if (infos_.edition == T("O") || infos_.edition == T("N")) return 3;
        // Compared with what the list showed, when it stands on this mémoire.
        if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty() || tqGrilleVisu.Eof() ||
            tqGrilleVisu.FieldByName(T("MEMOIRE_ID")).AsLargeInt() != memoireId)
            return 0;
        // Texts are trimmed on both sides so that trailing spaces do not count as a change. With a
        // selection by service, the grid's amount is that service's part and not the stored total,
        // so comparing it would report changes that never happened.
        const bool change = tqGrilleVisu.FieldByName(T("NOM")).AsString().trimmed() != infos_.client.trimmed() ||
                            tqGrilleVisu.FieldByName(T("IMPUTATION_ID")).AsInteger() != infos_.imputationId ||
                            (selection != smPrestation && tqGrilleVisu.FieldByName(T("MONTANT")).AsCurrency() != infos_.montant);
        return change ? 1 : 0;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'un mémoire"),
                                         QString::fromUtf8(e.what()) + T(" TdmMemoires.InfosMemoireCourantInchangees"));
        throw;
    }
}

// The town is returned with the name, and also sorted on, to tell clients of the same name apart.
std::vector<TClientCombo> TdmMemoires::Clients() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT CLIENT_MEMOIRE_ID, NOM, VILLE FROM CLIENTS_MEMOIRE ORDER BY NOM, VILLE, CLIENT_MEMOIRE_ID"));
    std::vector<TClientCombo> l;
    for (q->First(); !q->Eof(); q->Next()) l.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
    return l;
}

// Lists the visible revenue lines with a text made of service, domain, activity and account.
// Missing parts become empty text between their separators, because a null would blank the whole
// CONCAT. Lines without an account are excluded by the inner join. The third member of each
// element stays empty.
std::vector<TElementLigne> TdmMemoires::LignesBudget() {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        T("SELECT I.IMPUTATION_ID, CONCAT(SR.CODE, ' - ', COALESCE(D.CODE, ''), ' - ', COALESCE(A.CODE, ''), ' - ', CR.NUMERO) "
          "FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
          "WHERE S.UTILISATION = 'R' AND SR.ETABLISSEMENT_ID = :ETAB AND ") +
            visibilite() + T("ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO, D.CODE, A.CODE"),
        valeursVisibilite());
    std::vector<TElementLigne> l;
    for (q->First(); !q->Eof(); q->Next()) l.push_back({static_cast<int>(q->Fields(0).AsLargeInt()), q->Fields(1).AsString(), {}});
    return l;
}

// ---- reads ----

bool TdmMemoires::EstEdite(std::int64_t memoireId) {
    // FOR UPDATE also keeps the row locked until the transaction ends, so the answer still holds
    // when the caller writes. It therefore has to be called inside the transaction of the write. A
    // mémoire that no longer exists counts as not edited, and the statement that follows then
    // finds no row.
    try {
        // A locking read: an edition committed after this transaction began is seen.
        auto q = db::OpenStatement(dm_.MyConnection(), T("SELECT UPPER(EDITION) FROM MEMOIRES WHERE MEMOIRE_ID = :ID FOR UPDATE"),
                                   {{T("ID"), memoireId}});
        if (q->IsEmpty()) return false;
        const QString e = q->Fields(0).AsString().trimmed();
        return e == T("O") || e == T("N");
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors du test de l'impression d'un mémoire"),
                                         QString::fromUtf8(e.what()) + T(" TdmMemoires.EstEdite"));
        // After a logged error the answer is "not edited"; ModifierMemoire and SupprimerMemoire
        // still carry the same test in their own statements.
        return false;
    }
}

// Looks at the whole establishment without the visibility filter, since a printed batch blocks
// additions for everyone.
bool TdmMemoires::ExisteMemoireEditeNonValide() {
    try {
        return db::Exists(dm_.MyConnection(),
                          T("SELECT 1 FROM MEMOIRES WHERE ETABLISSEMENT_ID = :E AND UPPER(EDITION) = 'N'"),
                          {{T("E"), session_.etablissementId}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors du test de l'existence de mémoire édité non validé"),
                                         QString::fromUtf8(e.what()) + T(" TdmMemoires.ExisteMemoireEditeNonValide"));
        // When the state cannot be read, the answer is the one that makes Enregistrer refuse the
        // addition.
        return true;
    }
}

bool TdmMemoires::IsClientDematerialise(std::int64_t clientId) {
    try {
        return db::Exists(dm_.MyConnection(),
                          T("SELECT 1 FROM CLIENTS_MEMOIRE WHERE CLIENT_MEMOIRE_ID = :C AND UPPER(DEMATERIALISE) = 'O'"),
                          {{T("C"), clientId}});
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors du contrôle dématérialisation du client"),
                                         QString::fromUtf8(e.what()) + T(" TdmMemoires.IsClientDematerialise"));
        // A failed read is answered like a client marked 'O', after being logged.
        return true;
    }
}

// Only searches and opens nothing; a negative result means no such line, which AjouterMemoire and
// ResoudreImputation both rely on.
int TdmMemoires::GetImputationId(int serviceId, int domaineId, int activiteId, int compteId) {
    return TOuvertureLigne(dm_, session_).ChercherImputation(serviceId, domaineId, activiteId, compteId);
}

// ---- the budget line of a new mémoire ----

namespace {
// The query must return three columns in this order: identifier, code, label. They are read by
// position, so their names do not matter.
std::vector<TElementLigne> elements(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    auto q = db::OpenStatement(c, sql, v);
    std::vector<TElementLigne> l;
    for (q->First(); !q->Eof(); q->Next())
        l.push_back({static_cast<int>(q->Fields(0).AsLargeInt()), q->Fields(1).AsString(), q->Fields(2).AsString()});
    return l;
}
}  // namespace

std::vector<TElementLigne> TdmMemoires::ServicesPossibles() {
    // Restrictions name reference services: restriction 0 sees them all.
    return elements(dm_.MyConnection(),
                    T("SELECT SR.SERVICE_REFERENCE_ID, SR.CODE, SR.LIBELLE FROM SERVICES_REFERENCES SR "
                      "WHERE SR.ETABLISSEMENT_ID = :ETAB AND (:VIS_S = 0 OR EXISTS (SELECT 1 FROM PROFILS_POUR_SERVICES P "
                      "WHERE P.RESTRICTION_SERVICE_ID = :VIS_P AND P.SERVICE_ID = SR.SERVICE_REFERENCE_ID)) "
                      "ORDER BY SR.CODE, SR.SERVICE_REFERENCE_ID"),
                    {{T("ETAB"), session_.etablissementId}, {T("VIS_S"), restrictions_.service}, {T("VIS_P"), restrictions_.service}});
}

// SERVICES_DOMAINES works as a list of exclusions: a domain is dropped when its code is paired
// there with the code of the chosen service. COALESCE keeps the domains without a UTILISATION,
// since comparing a null with 'D' would drop them.
std::vector<TElementLigne> TdmMemoires::DomainesPossibles(int serviceReferenceId) {
    return elements(dm_.MyConnection(),
                    T("SELECT D.DOMAINE_ID, D.CODE, D.LIBELLE FROM DOMAINE_RESTRICTION D WHERE D.ETABLISSEMENT_ID = :ETAB "
                      "AND D.RESTRICTION_DOMAINE_ID = :VIS_D AND COALESCE(UPPER(D.UTILISATION), '') <> 'D' "
                      "AND NOT EXISTS (SELECT 1 FROM SERVICES_DOMAINES SD JOIN SERVICES_REFERENCES SR ON SR.CODE = "
                      "SD.SERVICE_CODE AND SR.SERVICE_REFERENCE_ID = :SREF WHERE SD.DOMAINE_CODE = D.CODE) "
                      "ORDER BY D.CODE, D.DOMAINE_ID"),
                    {{T("ETAB"), session_.etablissementId}, {T("VIS_D"), restrictions_.domaine}, {T("SREF"), serviceReferenceId}});
}

// Follows the same exclusion principle through SERVICES_ACTIVITES. The usage is tested the other
// way round, against the accepted values 'R', 'A' and blank, and a null is counted as blank.
std::vector<TElementLigne> TdmMemoires::ActivitesPossibles(int serviceReferenceId) {
    return elements(dm_.MyConnection(),
                    T("SELECT A.ACTIVITE_ID, A.CODE, A.LIBELLE FROM ACTIVITE_RESTRICTION A WHERE A.ETABLISSEMENT_ID = :ETAB "
                      "AND A.RESTRICTION_ACTIVITE_ID = :VIS_A AND COALESCE(UPPER(A.UTILISATION), ' ') IN ('R', 'A', ' ') "
                      "AND NOT EXISTS (SELECT 1 FROM SERVICES_ACTIVITES SA JOIN SERVICES_REFERENCES SR ON SR.CODE = "
                      "SA.SERVICE_CODE AND SR.SERVICE_REFERENCE_ID = :SREF WHERE SA.ACTIVITE_CODE = A.CODE) "
                      "ORDER BY A.CODE, A.ACTIVITE_ID"),
                    {{T("ETAB"), session_.etablissementId}, {T("VIS_A"), restrictions_.activite}, {T("SREF"), serviceReferenceId}});
}

// Reference accounts carry neither an establishment nor a restriction filter here.
// ResoudreImputation looks up the establishment's own account afterwards.
std::vector<TElementLigne> TdmMemoires::ComptesPossibles() {
    return elements(dm_.MyConnection(),
                    T("SELECT CR.COMPTE_REFERENCE_ID, CR.NUMERO, CR.LIBELLE FROM COMPTES_REFERENCES CR "
                      "WHERE UPPER(CR.UTILISATION) = 'R' ORDER BY CR.NUMERO, CR.COMPTE_REFERENCE_ID"),
                    {});
}

// Translates the reference service and account chosen in the window into the actual ones, then
// looks for the budget line joining them. Nothing is created: what is missing stays at -1 and
// `ouvrir` tells AjouterMemoire to open it during the save, so abandoning the entry leaves no
// trace.
TImputationMemoire TdmMemoires::ResoudreImputation(int serviceReferenceId, int domaineId, int activiteId,
                                                   int compteReferenceId) {
    db::Connection& c = dm_.MyConnection();
    TImputationMemoire i;
    i.serviceReferenceId = serviceReferenceId;
    i.compteReferenceId = compteReferenceId;
    i.domaineId = domaineId;
    i.activiteId = activiteId;
    auto s = db::OpenStatement(c, T("SELECT MIN(SERVICE_ID) FROM SERVICES WHERE SERVICE_REFERENCE_ID = :R AND UPPER(UTILISATION) = 'R'"),
                               {{T("R"), serviceReferenceId}});
    // MIN always gives one row, null when there is no revenue service for this reference, hence
    // the test on the field and not on the query.
    i.serviceId = s->Fields(0).IsNull() ? -1 : static_cast<int>(s->Fields(0).AsLargeInt());
    auto k = db::OpenStatement(c, T("SELECT MIN(COMPTE_ID) FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :ETAB"),
                               {{T("R"), compteReferenceId}, {T("ETAB"), session_.etablissementId}});
    i.compteId = k->Fields(0).IsNull() ? -1 : static_cast<int>(k->Fields(0).AsLargeInt());
    // The line is searched for only when both ends exist, as a service or an account still to be
    // opened cannot have one.
    if (i.serviceId != -1 && i.compteId != -1) i.imputationId = GetImputationId(i.serviceId, domaineId, activiteId, i.compteId);
    i.ouvrir = i.imputationId == -1;
    return i;
}

// The reverse of ResoudreImputation: from a budget line back to its references. An unknown line,
// or one without an account because of the inner join, gives a default TImputationMemoire.
TImputationMemoire TdmMemoires::LireImputation(int imputationId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT S.SERVICE_REFERENCE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID, I.SERVICE_ID, "
                                 "I.COMPTE_ID FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                 "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID WHERE I.IMPUTATION_ID = :I"),
                               {{T("I"), imputationId}});
    TImputationMemoire i;
    if (q->IsEmpty()) return i;
    // An optional column that is null becomes -1, the same convention as in ResoudreImputation.
    const auto entier = [&](int n) { return q->Fields(n).IsNull() ? -1 : static_cast<int>(q->Fields(n).AsLargeInt()); };
    i.imputationId = imputationId;
    i.serviceReferenceId = entier(0);
    i.domaineId = entier(1);
    i.activiteId = entier(2);
    i.compteReferenceId = entier(3);
    i.serviceId = entier(4);
    i.compteId = entier(5);
    return i;
}

// ---- frames ----

const QString& TexteNombrePrestation() {
    static const QString t = T("Le nombre de prestation doit être positif ou nul");
    return t;
}

// Returns an empty text when the quantity is accepted: 0 passes, -1 is refused.
QString RefusNombrePrestation(Currency nombre) { return nombre < Currency() ? TexteNombrePrestation() : QString(); }

// Mode 0 adds a mémoire and any other mode modifies `memoireId`; `imputation` is used only when
// adding. Refusals expected in normal use come back as Refuse with their own text, and other
// failures as Echoue with the text drawn from the loop's outcome.
TResultatMemoire TdmMemoires::Enregistrer(int mode, std::int64_t memoireId, const TImputationMemoire& imputation,
                                          const TSaisieMemoire& saisie, const std::vector<TLigneMemoire>& lignes) {
    TResultatMemoire r;
    // Each line's quantity is bounded before anything is written, whatever the window let through.
    for (const TLigneMemoire& l : lignes) {
        r.message = RefusNombrePrestation(l.nombre);
        if (!r.message.isEmpty()) {
            r.issue = IssueMemoire::Refuse;
            return r;
        }
    }
    // Filled just before throwing, so that after the loop a refusal can be told apart from a
    // technical failure, both of which leave as EDBMAJImpossible.
    QString refus;
    std::int64_t id = memoireId;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (mode == 0) {
                if (ExisteMemoireEditeNonValide()) {
                    refus = TexteMemoiresEditesNonValides();
                    throw EDBMAJImpossible(refus);
                }
                id = AjouterMemoire(imputation, saisie, &lignes);
            } else {
                // This check comes first because it locks the row: the fingerprint is then
                // compared with data that another workstation can no longer change before the
                // write.
                if (EstEdite(memoireId)) {
                    refus = TexteMemoireEditeEntreTemps();
                    throw EDBMAJImpossible(refus);
                }
                // Another workstation's change since the dialog loaded the mémoire is never overwritten.
                // One it did not load has nothing to compare: refused the same way.
                EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(),
                                                              empreinteId_ == memoireId ? &empreinte_ : nullptr);
                ModifierMemoire(memoireId, saisie, lignes);
            }
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailMemoire.ValiderSaisie")); });
    // `id` is the new identifier after an addition, and the one received after a modification.
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueMemoire::Sauve;
        r.id = id;
    } else if (!refus.isEmpty()) {
        r.issue = IssueMemoire::Refuse;
        r.message = refus;
    } else {
        r.issue = IssueMemoire::Echoue;
        r.message = TexteEchecSauvegarde(s);
    }
    return r;
}

const QString& TexteMemoireEditeNonSupprimable() {
    static const QString t = QString::fromUtf8(
        "Ce mémoire a été édité et/ou validé et ne peut donc pas être supprimé. Pensez à rafraîchir vos données.");
    return t;
}

// Deletes through the same retry loop as the save. `edite` records why the loop failed, so that
// the message can name the edition instead of giving the general text.
TResultatMemoire TdmMemoires::Supprimer(std::int64_t memoireId) {
    TResultatMemoire r;
    bool edite = false;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Under lock: an edition another user committed since the list was read refuses it.
            if (EstEdite(memoireId)) {
                edite = true;
                // Thrown to leave the transaction without deleting; EDBMAJImpossible is not the
                // type the loop is told to retry on.
                throw EDBMAJImpossible(TexteMemoireEditeNonSupprimable());
            }
            SupprimerMemoire(memoireId);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmMemoires.Delete")); });
    // Deleted or not, the revenue budget lines left with no movement go (one opened for this mémoire).
    MainServices(dm_, session_).NettoyerImputationsRecettes();
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueMemoire::Sauve;
    } else if (edite) {
        r.issue = IssueMemoire::Echoue;
        r.message = TexteMemoireEditeNonSupprimable();
    } else {
        r.issue = IssueMemoire::Echoue;
        r.message = T("Impossible de supprimer ce mémoire. Veuillez rafraîchir votre affichage");
    }
    return r;
}

// Gives the awaiting mémoires their final numbers, marks them 'N' and prints them, in one
// transaction. `imprimer` receives the identifiers in print order and returns whether they were
// printed; it has to read through this object's connection to see the new numbers. If it returns
// false, the result is NonImprimee, with no message and an empty list.
TResultatEdition TdmMemoires::Editer(const std::function<bool(const std::vector<std::int64_t>&)>& imprimer) {
    TResultatEdition r;
    const QString etab = session_.etablissementId;
    // Declared outside the try block, so it outlives the transaction guard: the rollback or commit
    // is finished before the flag object is destroyed.
    const revenues::TFlagEdition flag(dm_, etab, T::fromLatin1(kFlagEdition));
    if (!flag.Pose()) {
        r.issue = IssueEdition::Occupee;
        r.message = TexteEditionOccupee();
        return r;
    }
    // Whatever fails below, the guard rolls the numbering back: nothing unprinted is kept.
    const auto echec = [&](const QString& cause) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de l'édition des documents mémoires - ") + cause,
                                         T("TfrmMemoires.ActionEditionMemoiresExecute"));
        return TResultatEdition{IssueEdition::Echouee, TexteEditionImpossible() + T("\r") + cause, {}};
    };
    try {
        TransactionGuard transaction(dm_);
        auto& c = dm_.MyConnection();
        // Every mémoire of the establishment is locked: numbers move under this edition only.
        db::Run(c, T("SELECT COUNT(*) FROM (SELECT MEMOIRE_ID FROM MEMOIRES WHERE ETABLISSEMENT_ID = :E FOR UPDATE) X"),
                {{T("E"), etab}});
        std::vector<std::int64_t> lot;
        // The batch holds only what the current user may see, while the lock above covers the
        // whole establishment. The mémoires left out are the ones that may have to give up their
        // numbers below.
        for (const TMemoireListe& m : Memoires(EtatMemoires::AEditer)) lot.push_back(m.id);
        if (lot.empty()) {
            r.issue = IssueEdition::Aucun;
            r.message = T("Il n'y a aucun mémoire en attente d'édition.");
            return r;
        }
        // The highest number already given by an edition. Awaiting mémoires are ignored because
        // their numbers are provisional, so the final numbers follow each other without a gap.
        const std::int64_t base = db::ScalarInteger(
            c, T("SELECT MAX(M.NUMERO) FROM MEMOIRES M WHERE M.ETABLISSEMENT_ID = :E AND ") + T::fromLatin1(kEdite),
            {{T("E"), etab}});
        // Take a base of 10, a batch numbered 12 and 14, and mémoires 11 and 13 outside it. The
        // last number is 12 and the batch becomes -12 and -14. Only 11 stands in the range 11 to
        // 12; the highest number left is 13, so 11 moves to 14. The batch then takes 11 and 12,
        // and 13 does not move.
        const std::int64_t dernier = base + static_cast<std::int64_t>(lot.size());
        // The batch steps aside (numbers stay unique at every statement), the others awaiting in the
        // batch's range move above every number, then the batch takes its numbers.
        for (const std::int64_t id : lot)
            db::Run(c, T("UPDATE MEMOIRES SET NUMERO = -NUMERO WHERE MEMOIRE_ID = :ID"), {{T("ID"), id}});
        // Read after the batch went negative, so its old numbers no longer count. Taking the
        // larger of the two values keeps the moved mémoires above the range the batch is about to
        // fill.
        std::int64_t libre = std::max(dernier, db::ScalarInteger(c, T("SELECT MAX(NUMERO) FROM MEMOIRES WHERE ETABLISSEMENT_ID = :E"),
                                                                 {{T("E"), etab}}));
        auto gene = db::OpenStatement(c,
                                      T("SELECT MEMOIRE_ID FROM MEMOIRES WHERE ETABLISSEMENT_ID = :E AND NUMERO > :B "
                                        "AND NUMERO <= :D ORDER BY NUMERO"),
                                      {{T("E"), etab}, {T("B"), base}, {T("D"), dernier}});
        // The identifiers are copied out first, because the updates change NUMERO, the very column
        // this query filters and sorts on.
        std::vector<std::int64_t> deplaces;
        for (gene->First(); !gene->Eof(); gene->Next()) deplaces.push_back(gene->Fields(0).AsLargeInt());
        for (const std::int64_t id : deplaces)
            db::Run(c, T("UPDATE MEMOIRES SET NUMERO = :N WHERE MEMOIRE_ID = :ID"), {{T("N"), ++libre}, {T("ID"), id}});
        // Starts at the base and is incremented before use, so the first mémoire gets base + 1 and
        // the last one `dernier`.
        std::int64_t numero = base;
        for (const std::int64_t id : lot)
            db::Run(c, T("UPDATE MEMOIRES SET NUMERO = :N, EDITION = 'N' WHERE MEMOIRE_ID = :ID"),
                    {{T("N"), ++numero}, {T("ID"), id}});
        r.memoires = lot;
        // The print happens before the commit: a failed or abandoned one leaves without
        // committing, and the old numbers and blank states come back with the rollback.
        if (!imprimer(lot)) {
            r.issue = IssueEdition::NonImprimee;
            r.memoires.clear();
            return r;
        }
        transaction.Commit();
        r.issue = IssueEdition::Editee;
        return r;
    } catch (const db::DbConflict&) {
        // A lock wait or a deadlock: another user is numbering or printing the same mémoires.
        return TResultatEdition{IssueEdition::Occupee, TexteEditionOccupee(), {}};
    } catch (const db::DbDuplicateKey&) {
        // A duplicate number means another user inserted or numbered a mémoire at the same time,
        // so it is reported as a conflict and not as a failure.
        return TResultatEdition{IssueEdition::Occupee, TexteEditionOccupee(), {}};
    } catch (const EQorError& e) {
        return echec(e.Message());
    } catch (const std::exception& e) {
        return echec(QString::fromUtf8(e.what()));
    }
}

// Moves every mémoire of the establishment from 'N' to 'O', without the visibility filter, after
// which additions are possible again. The number of rows is not examined, so having nothing to
// validate also counts as success. A lost connection is thrown on to the caller, unlike the other
// errors.
TResultatMemoire TdmMemoires::Valider() {
    TResultatMemoire r;
    // Shared by the loop, which is handed it as its logger, and by the failure branch below, so
    // both write under the same heading.
    const auto journal = [this](const QString& cause) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de la validation des documents mémoires - ") + cause,
                                         T("TfrmMemoires.ActionVAlidationMemoiresExecute"));
    };
    try {
        const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
            dm_, 3,
            [&] {
                db::Run(dm_.MyConnection(),
                        T("UPDATE MEMOIRES SET EDITION = 'O' WHERE ETABLISSEMENT_ID = :E AND UPPER(EDITION) = 'N'"),
                        {{T("E"), session_.etablissementId}});
            },
            journal);
        if (s.issue == IssueSauvegarde::Sauvee) {
            r.issue = IssueMemoire::Sauve;
            return r;
        }
        r.issue = IssueMemoire::Echoue;
        // Attempts used up by another user's concurrent edition or validation.
        if (s.issue == IssueSauvegarde::Epuisee) {
            r.message = T("Impossible de valider les mémoires édités car un autre utilisateur est en train de le faire. "
                          "Pensez à rafraîchir votre affichage.");
        } else {
            journal(s.message);
            r.message = T("Impossible de valider les mémoires édités.");
        }
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const std::exception&) {
        // Logged by the loop; the transaction is rolled back.
        r.issue = IssueMemoire::Echoue;
        r.message = T("Impossible de valider les mémoires édités.");
    }
    return r;
}

}  // namespace qor::pilvo::revenues
