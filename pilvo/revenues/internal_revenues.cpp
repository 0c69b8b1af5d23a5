/*
 * Lists, prints and edits the revenues of an establishment that are not yet on a revenue order,
 * with the budget lines their amounts are split over. PreparerListe turns a selection and a sort
 * into SQL, fills the list and keeps the clause, its values and the sort, which PreparerEdition
 * then reuses for printing. InfosRecetteCourantInchangees rereads the current revenue and takes
 * the fingerprint that a later change is compared with, so it must come before Enregistrer in
 * modification. Enregistrer and Supprimer run the writes in a retrying save loop, and the
 * exception type thrown below them decides whether an attempt is repeated or refused.
 */
#include "pilvo/revenues/internal_revenues.h"

#include <algorithm>

#include "framework/amount_decimals.h"
#include "framework/column_length.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;

// Cuts blanks at the end and keeps those at the start: "  DUPONT  " becomes "  DUPONT". A text
// made of blanks becomes empty.
QString sansBlancsFinaux(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// The joins from a revenue line to its budget line, service and account.
const char* const kJointures =
    "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
    "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID ";

// Meant for a GROUP BY on revenue, service and account. The MAX calls choose nothing: the value is
// the same on all rows of a group, and the aggregate just lets it stand beside the SUM. MONTANT is
// the group's share and MONTANTRECETTE the whole revenue. A revenue of 100 split 60 and 40 over
// two services gives two rows, each with MONTANTRECETTE 100; split over two domains of one service
// and account, it gives one row with MONTANT 100.
const char* const kColonnesListe =
    "SELECT RS.RECETTE_SAISIE_ID, I.SERVICE_ID, I.COMPTE_ID, MAX(RS.DATE_SAISIE) AS DATE_SAISIE, "
    "CONCAT(MAX(SR.CODE), '-', MAX(CR.NUMERO)) AS CODESERVICE, SUM(RI.MONTANT) AS MONTANT, MAX(RS.DEBITEUR) AS DEBITEUR, "
    "MAX(RS.REFERENCE) AS REFERENCE, MAX(RS.NB_PIECES) AS NB_PIECES, MAX(RS.COMMENTAIRE) AS COMMENTAIRE, "
    "MAX(RS.MONTANT) AS MONTANTRECETTE ";

// Text that isn't a whole number gives -1, the value used here for "no id": " 12 " gives 12, while
// "" and "12a" give -1.
int entier(const QString& v) {
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Needs a row of kColonnesListe. The list and the reread of the current revenue both use it, so
// the two results can be compared field by field.
TRecetteListee lireListee(db::Query& q) {
    TRecetteListee r;
    r.recetteId = q.FieldByName(T("RECETTE_SAISIE_ID")).AsLargeInt();
    r.serviceId = q.FieldByName(T("SERVICE_ID")).AsInteger();
    r.compteId = q.FieldByName(T("COMPTE_ID")).AsInteger();
    r.dateSaisie = q.FieldByName(T("DATE_SAISIE")).AsDate();
    r.codeService = q.FieldByName(T("CODESERVICE")).AsString();
    r.montant = q.FieldByName(T("MONTANT")).AsCurrency();
    r.debiteur = q.FieldByName(T("DEBITEUR")).AsString();
    r.reference = q.FieldByName(T("REFERENCE")).AsString();
    r.nbPieces = q.FieldByName(T("NB_PIECES")).AsInteger();
    r.commentaire = q.FieldByName(T("COMMENTAIRE")).AsString();
    r.montantRecette = q.FieldByName(T("MONTANTRECETTE")).AsCurrency();
    return r;
}

// Gives the sort keys without the words ORDER BY, and callers add their own last keys after them.
// An unknown ordre sorts by entry date. For orCompte the result is "CR.NUMERO, RS.NUMERO", or
// "MAX(CR.NUMERO), MAX(RS.NUMERO)" when grouped.
QString ordreSQL(int ordre, bool groupe) {
    // Inside a grouped query the sort keys are aggregated (one value per group anyway).
    const auto m = [groupe](const char* c) { return groupe ? T("MAX(%1)").arg(T::fromLatin1(c)) : T::fromLatin1(c); };
    switch (ordre) {
        case orServiceCompte:
            return m("SR.TYPE_SERVICE") + T(", ") + m("SR.ORDRE") + T(", ") + m("SR.CODE") + T(", ") + m("CR.NUMERO") +
                   T(", ") + m("RS.NUMERO");
        case orCompte: return m("CR.NUMERO") + T(", ") + m("RS.NUMERO");
        case orDebiteur: return m("RS.DEBITEUR") + T(", ") + m("RS.NUMERO");
        case orMontant: return m("RS.MONTANT") + T(", ") + m("RS.NUMERO");
        default: return m("RS.DATE_SAISIE") + T(", ") + m("RS.NUMERO");
    }
}

// The write of a revenue row or line: the error taken to what the save loop does with it.
template <class F>
void ecrireRecette(TdmMain& dm, F&& f, const QString& dupliqueLog, const QString& dupliqueTexte, const QString& autreLog,
                   bool autreInfo) {
    // The handlers run from the most specific to DbError, and the order matters because the first
    // one that fits wins. A duplicate key and a general error are logged here; a conflict is not,
    // as it may pass on the next attempt.
    try {
        f();
    } catch (const db::DbDuplicateKey& e) {
        dm.ServerLogClient().AddMsgError(dupliqueLog + QString::fromUtf8(e.what()), T());
        throw EDBKeyViolation(dupliqueTexte);
    } catch (const db::DbConflict&) {
        // A lock wait or a deadlock: another user holds the rows; the save tries again.
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbConnectionLost&) {
        // Passed on unchanged: neither a retry on the same terms nor a refusal describes a lost
        // connection.
        throw;
    } catch (const db::DbError& e) {
        // autreInfo changes the log level alone; the exception is the same either way.
        if (autreInfo)
            dm.ServerLogClient().AddMsgInfo(autreLog + QString::fromUtf8(e.what()), T());
        else
            dm.ServerLogClient().AddMsgError(autreLog + QString::fromUtf8(e.what()), T());
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
}

}  // namespace

// The static text lives as long as the program, so returning a reference to it is sound.
const QString& TexteRecetteSurOrdre() {
    static const QString t = QStringLiteral(
        "Cette recette a été incluse sur un bordereau de recettes et ne peut donc plus être modifiée.");
    return t;
}

const QString& TexteRecetteSurOrdreSuppression() {
    static const QString t = QStringLiteral(
        "Cette recette a été incluse sur un bordereau de recettes et ne peut donc pas être supprimée. Pensez à rafraîchir "
        "vos données.");
    return t;
}

TdmRecettes::TdmRecettes(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : tqGrilleVisu(&dm.MyConnection()), tqEdition(&dm.MyConnection()), dm_(dm), session_(session), restrictions_(restrictions) {}

// ---- visibility ----

QString TdmRecettes::visibilite() const {
    // Double negation: a revenue is visible when it has no line outside the user's rights. One
    // forbidden line hides the whole revenue, so with lines on services 4 and 7 and rights on 4
    // alone, neither line is shown. A line without domain or activity passes that part of the
    // test, while the service must be permitted in each case. The text relies on the alias RS in
    // the outer query and ends with a blank for what follows.
    return T("NOT EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS VX JOIN IMPUTATIONS VI ON VI.IMPUTATION_ID = VX.IMPUTATION_ID "
             "WHERE VX.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID AND ("
             "NOT EXISTS (SELECT 1 FROM SERVICE_RESTRICTION VS WHERE VS.SERVICE_ID = VI.SERVICE_ID "
             "AND VS.RESTRICTION_SERVICE_ID = :VIS_S) "
             "OR (VI.DOMAINE_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION VD "
             "WHERE VD.DOMAINE_ID = VI.DOMAINE_ID AND VD.RESTRICTION_DOMAINE_ID = :VIS_D)) "
             "OR (VI.ACTIVITE_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION VA "
             "WHERE VA.ACTIVITE_ID = VI.ACTIVITE_ID AND VA.RESTRICTION_ACTIVITE_ID = :VIS_A)))) ");
}

// Supplies the three values of visibilite plus :ETAB, because the queries that use that condition
// also filter on the establishment. A query that takes these values must contain all four
// placeholders.
db::NamedValues TdmRecettes::valeursVisibilite() const {
    return {{T("VIS_S"), restrictions_.service}, {T("VIS_D"), restrictions_.domaine},
            {T("VIS_A"), restrictions_.activite}, {T("ETAB"), session_.etablissementId}};
}

// ---- the list ----

const CritereList& TdmRecettes::Criteres() {
    // Built once, at the first call, then shared. The expressions name the aliases RS, SR, CR, D
    // and A, so a clause made from these criteria fits only a query that contains kJointures.
    static const CritereList c = [] {
        CritereList l;
        // Text criteria are typed in the dialog's editable value box (no list of values: the lists
        // would have to cross the establishment and the user's restrictions).
        AjouterCritere(l, T("Date de saisie"), T("RS.DATE_SAISIE"), tdDate, T("1,2,5,6,7"), tsDate);
        // Text columns are compared in capitals, so the case in which a row was stored doesn't
        // matter.
        AjouterCritere(l, T("Débiteur"), T("upper(RS.DEBITEUR)"), tdTexte, T("1,2,3,4,10"), tsListe);
        AjouterCritere(l, T("Référence"), T("upper(RS.REFERENCE)"), tdTexte, T("1,2,3,4,10"), tsListe);
        AjouterCritere(l, T("Montant"), T("RS.MONTANT"), tdMontant, T("1,2,5,6,7"), tsMontant);
        AjouterCritere(l, T("Nombre de pièces"), T("RS.NB_PIECES"), tdEntier, T("1,2,5,6,7"), tsEntier);
        AjouterCritere(l, T("Commentaire"), T("upper(RS.COMMENTAIRE)"), tdTexte, T("1,2,3,4,10"), tsListe);
        AjouterCritere(l, T("Service"), T("upper(SR.CODE)"), tdTexte, T("1,2,3,4,10"), tsListe);
        AjouterCritere(l, T("Domaine"), T("upper(D.CODE)"), tdTexte, T("1,2,3,4,10"), tsListe);
        AjouterCritere(l, T("Activite"), T("upper(A.CODE)"), tdTexte, T("1,2,3,4,10"), tsListe);
        AjouterCritere(l, T("Compte"), T("upper(CR.NUMERO)"), tdTexte, T("1,2,3,4,10"), tsListe);
        return l;
    }();
    return c;
}

// Rebuilds the list for a selection. What is kept in the members must describe the same selection
// as the list, since the printing repeats it without being told again.
void TdmRecettes::PreparerListe(int selection, const QString& valeur, const ConditionList& conditions, int ordre) {
    // All three are emptied first: a value or condition left from the previous selection would be
    // bound to a placeholder that the new SQL doesn't have.
    clause_.clear();
    valeurs_.clear();
    conditions_.clear();
    switch (selection) {
        case srService:
            clause_ = T("AND I.SERVICE_ID = :SEL ");
            valeurs_.push_back({T("SEL"), entier(valeur)});
            break;
        case srDomaine:
        case srActivite: {
            const T col = selection == srDomaine ? T("I.DOMAINE_ID") : T("I.ACTIVITE_ID");
            // An empty value asks for the lines without a domain or activity. That needs IS NULL,
            // since "= NULL" matches no row in SQL, and no :SEL is added because the clause has no
            // such placeholder.
            if (valeur.trimmed().isEmpty()) {
                clause_ = T("AND ") + col + T(" IS NULL ");
            } else {
                clause_ = T("AND ") + col + T(" = :SEL ");
                valeurs_.push_back({T("SEL"), entier(valeur)});
            }
            break;
        }
        case srCompte:
            clause_ = T("AND I.COMPTE_ID = :SEL ");
            valeurs_.push_back({T("SEL"), entier(valeur)});
            break;
        case srDebiteur:
            clause_ = T("AND RS.DEBITEUR = :SEL ");
            valeurs_.push_back({T("SEL"), valeur});
            break;
        case srAvancee: {
            // The conditions are checked one by one before SQL is made from them, and kept
            // afterwards because their values are bound later, once the query text is set.
            const OperateurList operateurs = CreerOperateurs();
            for (const auto& c : conditions) VerifierCondition(c, Criteres(), operateurs);
            const QString sql = ClauseSQL(conditions, Criteres(), operateurs);
            if (!sql.isEmpty()) clause_ = T("AND ") + sql + T(" ");
            conditions_ = conditions;
            break;
        }
        // Another selection adds no clause, which lists all the revenues the user may see.
        default: break;
    }
    // Kept as text and turned back into a number by PreparerEdition.
    ordre_ = T::number(ordre);
    // COALESCE is needed because ORIGINE may be NULL: NULL <> 'X' is not true in SQL and would
    // drop those rows. The inner joins leave out a revenue that has no budget line. The
    // establishment and order conditions stand before the selection clause, which begins with AND.
    const QString sql = T::fromLatin1(kColonnesListe) + T("FROM RECETTES_SAISIES RS ") + T::fromLatin1(kJointures) +
                        T("WHERE RS.ETABLISSEMENT_ID = :ETAB AND RS.ORDRE_RECETTES_ID IS NULL "
                          "AND COALESCE(UPPER(RS.ORIGINE), '') <> 'X' AND ") +
                        visibilite() + clause_ +
                        T("GROUP BY RS.RECETTE_SAISIE_ID, I.SERVICE_ID, I.COMPTE_ID ORDER BY ") + ordreSQL(ordre, true) +
                        // Rows that tie (one revenue's services and accounts) keep one order from one read to the next.
                        T(", RS.RECETTE_SAISIE_ID, MAX(SR.CODE), MAX(CR.NUMERO)");
    db::NamedValues v = valeursVisibilite();
    v.insert(v.end(), valeurs_.begin(), valeurs_.end());
    // Taken before the list is cleared, as it is read from there.
    const std::int64_t garde = GetRecetteCourante();
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(sql);
    db::Bind(tqGrilleVisu, v);
    // These values come from the conditions, not from v, so they are bound in a second step, after
    // SetSQL and before Open.
    if (!conditions_.empty()) LierParametresSelection(tqGrilleVisu, conditions_, Criteres(), CreerOperateurs());
    tqGrilleVisu.Open();
    liste_.clear();
    for (tqGrilleVisu.First(); !tqGrilleVisu.Eof(); tqGrilleVisu.Next()) liste_.push_back(lireListee(tqGrilleVisu));
    tqGrilleVisu.First();
    courant = liste_.empty() ? -1 : 0;
    // Restores the revenue, not the exact row: for one spread over several services, its first row
    // becomes current.
    Positionner(garde);
}

// Same filter as the last PreparerListe, but without grouping: one row for each budget line, with
// its domain and activity. A revenue split in three gives three rows here, even if the list shows
// a single one. The line id as last sort key leaves no ties, so two printings of the same data
// come out in the same order.
void TdmRecettes::PreparerEdition() {
    const QString sql =
        T("SELECT RS.RECETTE_SAISIE_ID, RS.DATE_SAISIE, SR.CODE AS CODESERVICE, D.CODE AS CODEDOMAINE, "
          "A.CODE AS CODEACTIVITE, CR.NUMERO AS CODECOMPTE, RI.MONTANT, RS.DEBITEUR, RS.REFERENCE, RS.NB_PIECES, "
          "RS.COMMENTAIRE, RS.MONTANT AS MONTANTRECETTE FROM RECETTES_SAISIES RS ") +
        T::fromLatin1(kJointures) +
        T("WHERE RS.ETABLISSEMENT_ID = :ETAB AND RS.ORDRE_RECETTES_ID IS NULL AND COALESCE(UPPER(RS.ORIGINE), '') <> 'X' "
          "AND ") +
        visibilite() + clause_ + T("ORDER BY ") + ordreSQL(ordre_.toInt(), false) +
        T(", SR.CODE, D.CODE, A.CODE, RI.RECETTE_IMPUTATION_ID");
    db::NamedValues v = valeursVisibilite();
    v.insert(v.end(), valeurs_.begin(), valeurs_.end());
    tqEdition.Close();
    tqEdition.SetSQL(sql);
    db::Bind(tqEdition, v);
    if (!conditions_.empty()) LierParametresSelection(tqEdition, conditions_, Criteres(), CreerOperateurs());
    tqEdition.Open();
}

// Runs the query again at each call, then copies it, so the result stays valid after tqEdition is
// closed or reopened.
std::vector<TdmRecettes::TLigneEdition> TdmRecettes::Edition() {
    PreparerEdition();
    db::Query& q = tqEdition;
    std::vector<TLigneEdition> l;
    for (q.First(); !q.Eof(); q.Next()) {
        TLigneEdition e;
        e.recetteId = q.FieldByName(T("RECETTE_SAISIE_ID")).AsLargeInt();
        e.dateSaisie = q.FieldByName(T("DATE_SAISIE")).AsDate();
        e.codeService = q.FieldByName(T("CODESERVICE")).AsString();
        e.codeDomaine = q.FieldByName(T("CODEDOMAINE")).AsString();
        e.codeActivite = q.FieldByName(T("CODEACTIVITE")).AsString();
        e.codeCompte = q.FieldByName(T("CODECOMPTE")).AsString();
        e.montant = q.FieldByName(T("MONTANT")).AsCurrency();
        e.debiteur = q.FieldByName(T("DEBITEUR")).AsString();
        e.reference = q.FieldByName(T("REFERENCE")).AsString();
        e.nbPieces = q.FieldByName(T("NB_PIECES")).AsInteger();
        e.commentaire = q.FieldByName(T("COMMENTAIRE")).AsString();
        e.montantRecette = q.FieldByName(T("MONTANTRECETTE")).AsCurrency();
        l.push_back(e);
    }
    // Puts the cursor back on the first row for whoever reads tqEdition next.
    q.First();
    return l;
}

// Gives pairs of value and label; the value is what PreparerListe expects back in valeur. For a
// service it is the id as text, which entier turns into a number again.
std::vector<TValeurSelection> TdmRecettes::ValeursSelection(int selection) {
    QString cols, ordre, cond;
    switch (selection) {
        case srService:
            cols = T("I.SERVICE_ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE)");
            ordre = T("SR.CODE");
            break;
        case srDomaine:
            cols = T("I.DOMAINE_ID, CONCAT(D.CODE, ' - ', D.LIBELLE)");
            ordre = T("D.CODE");
            // Without this, lines that have no domain would add a blank entry to the choices.
            cond = T("AND I.DOMAINE_ID IS NOT NULL ");
            break;
        case srActivite:
            cols = T("I.ACTIVITE_ID, CONCAT(A.CODE, ' - ', A.LIBELLE)");
            ordre = T("A.CODE");
            cond = T("AND I.ACTIVITE_ID IS NOT NULL ");
            break;
        case srCompte:
            cols = T("I.COMPTE_ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE)");
            ordre = T("CR.NUMERO");
            break;
        // The debtor has no id: the text serves as both value and label, and PreparerListe
        // compares it with the column directly.
        case srDebiteur: {
            std::vector<TValeurSelection> l;
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       T("SELECT DISTINCT DEBITEUR FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :ETAB "
                                         "AND ORDRE_RECETTES_ID IS NULL AND COALESCE(UPPER(ORIGINE), '') <> 'X' "
                                         "AND DEBITEUR IS NOT NULL ORDER BY DEBITEUR"),
                                       {{T("ETAB"), session_.etablissementId}});
            for (q->First(); !q->Eof(); q->Next()) {
                const QString d = sansBlancsFinaux(q->Fields(0).AsString());
                l.push_back({d, d});
            }
            return l;
        }
        default: return {};
    }
    std::vector<TValeurSelection> l;
    // The sort key is selected as a third column, TRI, because a SELECT DISTINCT should sort on
    // something it selects; the loop doesn't read it.
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            T("SELECT DISTINCT ") + cols + T(", ") + ordre + T(" AS TRI FROM RECETTES_SAISIES RS ") +
                T::fromLatin1(kJointures) +
                T("WHERE RS.ETABLISSEMENT_ID = :ETAB AND RS.ORDRE_RECETTES_ID IS NULL "
                  "AND COALESCE(UPPER(RS.ORIGINE), '') <> 'X' AND ") +
                visibilite() + cond + T("ORDER BY TRI"),
            valeursVisibilite());
        for (q->First(); !q->Eof(); q->Next())
            l.push_back({sansBlancsFinaux(q->Fields(0).AsString()), sansBlancsFinaux(q->Fields(1).AsString())});
    } catch (const db::DbError& e) {
        // A failure here is logged and not passed on: the caller gets whatever was read so far,
        // possibly nothing.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans VisuRecInt"),
                                         QString::fromUtf8(e.what()) + T(" TdmRecettes.RemplirValeursSelection"));
    }
    return l;
}

// Wider than the debtor choices of ValeursSelection: revenues already on an order count too,
// whatever their origin.
QStringList TdmRecettes::Debiteurs() {
    QStringList l;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT DISTINCT DEBITEUR FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = :ETAB "
                                 "AND DEBITEUR IS NOT NULL ORDER BY DEBITEUR"),
                               {{T("ETAB"), session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) l << sansBlancsFinaux(q->Fields(0).AsString());
    return l;
}

int TdmRecettes::LongueurColonne(const QString& colonne, int plafond) {
    // The qor:: prefix is required. Without it the name would resolve to this member, which hides
    // the free function.
    return qor::LongueurColonne(dm_.MyConnection(), T("RECETTES_SAISIES"), colonne, plafond);
}

// Gives -1 when no row is current, an id that Positionner then treats as not found.
std::int64_t TdmRecettes::GetRecetteCourante() const {
    if (courant < 0 || courant >= static_cast<int>(liste_.size())) return -1;
    return liste_[static_cast<std::size_t>(courant)].recetteId;
}

// A revenue can have several rows, and the first one is taken. With rows 4, 7, 7, 9, asking for 7
// gives index 1. An absent id gives the first row, and an empty list gives -1.
void TdmRecettes::Positionner(std::int64_t recetteId) {
    const auto it = std::find_if(liste_.begin(), liste_.end(),
                                 [recetteId](const TRecetteListee& r) { return r.recetteId == recetteId; });
    courant = it != liste_.end() ? static_cast<int>(it - liste_.begin()) : (liste_.empty() ? -1 : 0);
}

// Returns -1 without a current row, 2 when the revenue can't be read any more, 1 when it changed
// and 0 when it is the same. As a side effect it leaves the fresh row in infos_ and takes the
// fingerprint.
int TdmRecettes::InfosRecetteCourantInchangees() {
    if (courant < 0 || courant >= static_cast<int>(liste_.size())) return -1;
    const TRecetteListee& ligne = liste_[static_cast<std::size_t>(courant)];
    try {
        db::NamedValues v = valeursVisibilite();
        v.push_back({T("ID"), ligne.recetteId});
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   T::fromLatin1(kColonnesListe) + T("FROM RECETTES_SAISIES RS ") +
                                       T::fromLatin1(kJointures) +
                                       T("WHERE RS.RECETTE_SAISIE_ID = :ID AND RS.ETABLISSEMENT_ID = :ETAB "
                                         "AND COALESCE(UPPER(RS.ORIGINE), '') <> 'X' AND ") +
                                       visibilite() + T("GROUP BY RS.RECETTE_SAISIE_ID, I.SERVICE_ID, I.COMPTE_ID"),
                                   v);
        // Also reached when the revenue still exists but a line of it has moved outside the user's
        // rights. Being on an order is not filtered here, so that case doesn't count as gone.
        if (q->IsEmpty()) return 2;
        // The fresh group of the same service and account (a group that vanished is a change).
        bool trouve = false;
        // Until the row's own service and account turn up, each group read replaces infos_; after
        // that nothing does. If they are not found, infos_ holds the last group, so there is still
        // something current to show, and the result is 1.
        for (q->First(); !q->Eof(); q->Next()) {
            const TRecetteListee f = lireListee(*q);
            if (!trouve || (f.serviceId == ligne.serviceId && f.compteId == ligne.compteId)) {
                infos_ = f;
                if (f.serviceId == ligne.serviceId && f.compteId == ligne.compteId) trouve = true;
            }
        }
        // The dialog shows the revenue as it is now: its save compares with this.
        empreinte_.Charger(dm_.MyConnection(),
                           {{T("SELECT * FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :ID"), {{T("ID"), ligne.recetteId}}},
                            {T("SELECT * FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :ID ORDER BY RECETTE_IMPUTATION_ID"),
                             {{T("ID"), ligne.recetteId}}}});
        // Recorded before the comparison, so that a revenue found changed can still be edited from
        // its fresh state. Enregistrer accepts the fingerprint for this id only.
        empreinteId_ = ligne.recetteId;
        if (!trouve) return 1;
        // codeService holds both service and account number. The amount compared is that of the
        // whole revenue; the group's share, the date and the comment take no part in the result.
        const bool egal = infos_.codeService.trimmed() == ligne.codeService.trimmed() &&
                          infos_.montantRecette == ligne.montantRecette &&
                          infos_.debiteur.trimmed() == ligne.debiteur.trimmed() &&
                          infos_.reference.trimmed() == ligne.reference.trimmed() && infos_.nbPieces == ligne.nbPieces;
        return egal ? 0 : 1;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'une recette"),
                                         QString::fromUtf8(e.what()) + T(" TdmRecettes.InfosRecetteCourantInchangees"));
        throw;
    }
}

// ---- one revenue ----

bool TdmRecettes::EstSurOrdre(std::int64_t recetteId) {
    // A locking read: an order committed by another user after this transaction began is seen.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT ORDRE_RECETTES_ID FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :ID FOR UPDATE"),
                               {{T("ID"), recetteId}});
    // A missing row gives false, not "on an order". The writes detect that case themselves, by
    // counting the rows they touched.
    return !q->IsEmpty() && !q->Fields(0).IsNull();
}

// Appends to lignes without emptying it and returns the number of lines added. The order by line
// id gives them back in a stable sequence.
int TdmRecettes::ChargerLignesImputationRecette(std::int64_t recetteId, budget::TImputationList& lignes) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            T("SELECT I.IMPUTATION_ID, I.SERVICE_ID, SR.CODE AS SCODE, C.COMPTE_REFERENCE_ID, CR.NUMERO, I.DOMAINE_ID, "
              "D.CODE AS DCODE, I.ACTIVITE_ID, A.CODE AS ACODE, RI.MONTANT, ") +
                budget::DisponibleSQL(budget::FormuleDisponible::RecetteARecouvrer, T("I"), false) +
                T(" AS DISPONIBLE FROM RECETTES_SAISIES RS ") + T::fromLatin1(kJointures) +
                T("WHERE RS.RECETTE_SAISIE_ID = :ID ORDER BY RI.RECETTE_IMPUTATION_ID"),
            {{T("ID"), recetteId}});
        int n = 0;
        for (q->First(); !q->Eof(); q->Next(), ++n) {
            budget::TUneLigneImputation& l = lignes.AddLigne();
            l.SetImputationId(q->FieldByName(T("IMPUTATION_ID")).AsInteger());
            l.SetServiceId(q->FieldByName(T("SERVICE_ID")).AsInteger());
            l.codeService = q->FieldByName(T("SCODE")).AsString();
            // This is the id of the reference account, not COMPTE_ID. insererLignes counts on it
            // when it asks for the account to write to.
            l.compteId = q->FieldByName(T("COMPTE_REFERENCE_ID")).AsInteger();
            l.codeCompte = q->FieldByName(T("NUMERO")).AsString();
            // The column is optional; -1 stands for "none" in a line, and zero would look like an
            // id.
            l.SetDomaineId(q->FieldByName(T("DOMAINE_ID")).IsNull() ? -1 : q->FieldByName(T("DOMAINE_ID")).AsInteger());
            l.codeDomaine = q->FieldByName(T("DCODE")).AsString();
            l.SetActiviteId(q->FieldByName(T("ACTIVITE_ID")).IsNull() ? -1 : q->FieldByName(T("ACTIVITE_ID")).AsInteger());
            l.codeActivite = q->FieldByName(T("ACODE")).AsString();
            l.SetMontant(q->FieldByName(T("MONTANT")).AsCurrency());
            l.SetMontantDisponible(q->FieldByName(T("DISPONIBLE")).AsCurrency());
        }
        return n;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des lignes d'une recette"),
                                         QString::fromUtf8(e.what()) + T(" TdmRecettes.ChargerLignesImputationRecette"));
        throw;
    }
}

// Returns the first failure, so the order decides which message the user sees. It needs no base
// access, which leaves the number of decimals and the state of the revenue to Enregistrer.
QString TdmRecettes::ControlerSaisie(const TSaisieRecette& saisie, const budget::TImputationList& lignes) {
    if (saisie.debiteur.trimmed().isEmpty()) return T("La saisie du débiteur est obligatoire.");
    if (saisie.montant <= Currency()) return T("Le montant de la recette doit être strictement positif.");
    // Must match exactly, with no tolerance: 60 + 30 for a revenue of 100 is refused, and so is 60
    // + 50.
    if (lignes.GetTotal() != saisie.montant) return T("Le total des imputations est différent du montant de la recette.");
    if (saisie.reference.trimmed().isEmpty()) return T("Vous devez préciser une référence.");
    for (int i = 0; i < lignes.Count(); ++i) {
        const budget::TUneLigneImputation& l = lignes.GetLigne(i);
        // Refuses negative amounts as well as zero. Otherwise 150 and -50 would pass the test on
        // the total for a revenue of 100.
        if (l.Montant() <= Currency())
            return T("Le montant de la ligne d'imputation ") + l.codeService + T(" - ") + l.codeDomaine + T(" - ") +
                   l.codeActivite + T(" - ") + l.codeCompte + T(" est nulle.");
    }
    // Each pair is compared once: with three lines, 0-1, 0-2 and 1-2. The codes are compared
    // rather than the ids, since a line may still have a negative service id at this point.
    for (int i = 0; i < lignes.Count(); ++i)
        for (int j = i + 1; j < lignes.Count(); ++j) {
            const auto& a = lignes.GetLigne(i);
            const auto& b = lignes.GetLigne(j);
            if (a.codeService == b.codeService && a.codeDomaine == b.codeDomaine && a.codeActivite == b.codeActivite &&
                a.codeCompte == b.codeCompte)
                return T("Cette ligne d'imputation existe déjà");
        }
    // Comparing with the first line is enough, because equality with it makes the others equal
    // among themselves. The loop doesn't run for zero or one line.
    for (int i = 1; i < lignes.Count(); ++i)
        if (lignes.GetLigne(i).codeCompte != lignes.GetLigne(0).codeCompte)
            return T("Les lignes d'imputation doivent être sur le même compte.");
    return {};
}

// Writes the lines of a revenue whose row already exists. In modification the old lines must have
// been deleted before, as nothing here looks for them.
void TdmRecettes::insererLignes(std::int64_t recetteId, const budget::TImputationList& lignes) {
    TOuvertureLigne ouverture(dm_, session_);
    for (int i = 0; i < lignes.Count(); ++i) {
        const budget::TUneLigneImputation& l = lignes.GetLigne(i);
        // Goes from the reference account kept in the line to the account id that a budget line
        // needs.
        const int compte = ouverture.CompteId(l.compteId);
        int service = l.ServiceId();
        // A negative id means the line has no service yet. It is then found in two steps, from the
        // code to the reference and from the reference to the service.
        if (service < 0) {
            const int reference = ouverture.ServiceReferenceDuCode(l.codeService);
            // An unknown code would be just as unknown on the next attempt, hence the exception
            // that refuses instead of the one that retries.
            if (reference < 0) throw EDBMAJImpossible(T("Détermination de ServiceId impossible"));
            service = ouverture.ServiceRecette(reference);
        }
        const int imputation = ouverture.ImputationId(service, l.DomaineId(), l.ActiviteId(), compte);
        const std::int64_t id = dm_.GetNewId();
        ecrireRecette(
            dm_,
            [&] {
                db::Run(dm_.MyConnection(),
                        T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, RECETTE_SAISIE_ID, MONTANT) "
                          "VALUES (:ID, :I, :R, :M)"),
                        {{T("ID"), id}, {T("I"), imputation}, {T("R"), recetteId}, {T("M"), l.Montant()}});
            },
            T("PILVO : Dupliqué, erreur à la création d'une recettes imputations : RECETTE_IMPUTATION_ID : %1 ").arg(id),
            T("Article dupliqué"), T("PILVO : Erreur à la création d'un article : "), true);
    }
}

// Logs a failure and lets it go on. The bare throw matters: it keeps the original exception type,
// by which the save loop tells a retry from a refusal.
std::int64_t TdmRecettes::AjouterRecInt(const TSaisieRecette& saisie, const budget::TImputationList& lignes) {
    try {
        return ajouterRecInt(saisie, lignes);
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur à l'ajout d'une recette ") + QString::fromUtf8(e.what()),
                                          T("TdmRecettes.AjouterRecInt"));
        throw;
    }
}

// The revenue row goes in before its lines, which carry its id.
std::int64_t TdmRecettes::ajouterRecInt(const TSaisieRecette& saisie, const budget::TImputationList& lignes) {
    const std::int64_t id = dm_.GetNewId();
    // The revenue's number is drawn separately from its id, so the two differ. The lists use it to
    // order revenues that tie on their main key.
    const std::int64_t numero = dm_.GetNewId();
    ecrireRecette(
        dm_,
        [&] {
            // The date is the session's working date, which need not be today's. The debtor is
            // stored in capitals and loses its trailing blanks only, whereas reference and comment
            // are trimmed at both ends.
            db::Run(dm_.MyConnection(),
                    T("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_SAISIE, "
                      "REFERENCE, DEBITEUR, NB_PIECES, COMMENTAIRE) VALUES (:ID, :ETAB, :N, :M, :D, :R, :DEB, :P, :C)"),
                    {{T("ID"), id},
                     {T("ETAB"), session_.etablissementId},
                     {T("N"), numero},
                     {T("M"), saisie.montant},
                     {T("D"), session_.dateTravail},
                     {T("R"), saisie.reference.trimmed()},
                     {T("DEB"), sansBlancsFinaux(saisie.debiteur).toUpper()},
                     {T("P"), saisie.nbPieces},
                     {T("C"), saisie.commentaire.trimmed()}});
        },
        T("PILVO : Dupliqué, erreur à la création d'une recettes_saisies : RECETTE_SAISIE_ID : %1 ").arg(id),
        T("recettes_saisies dupliqué"), T("PILVO : Erreur à la création d'une recettes_saisies : "), false);
    insererLignes(id, lignes);
    return id;
}

// Same wrapper as AjouterRecInt: log, then rethrow with the type intact.
void TdmRecettes::ModifierRecInt(std::int64_t recetteId, const TSaisieRecette& saisie,
                                 const budget::TImputationList& lignes) {
    try {
        modifierRecInt(recetteId, saisie, lignes);
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur à la modification d'une recette ") + QString::fromUtf8(e.what()),
                                          T("TdmRecettes.ModifierRecInt"));
        throw;
    }
}

// The revenue row is updated first and its lines are replaced after that, so a revenue that can't
// be changed is refused before its lines are touched.
void TdmRecettes::modifierRecInt(std::int64_t recetteId, const TSaisieRecette& saisie,
                                 const budget::TImputationList& lignes) {
    std::int64_t n = 0;
    ecrireRecette(
        dm_,
        [&] {
            // The test on ORDRE_RECETTES_ID repeats in the write itself what EstSurOrdre checks,
            // so a revenue on an order stays as it is even when this is called directly. The entry
            // date moves to the session's working date at each change; the number is left alone.
            n = db::Run(dm_.MyConnection(),
                        T("UPDATE RECETTES_SAISIES SET REFERENCE = :R, MONTANT = :M, DEBITEUR = :DEB, NB_PIECES = :P, "
                          "DATE_SAISIE = :D, COMMENTAIRE = :C WHERE RECETTE_SAISIE_ID = :ID AND ORDRE_RECETTES_ID IS NULL"),
                        {{T("R"), saisie.reference.trimmed()},
                         {T("M"), saisie.montant},
                         {T("DEB"), sansBlancsFinaux(saisie.debiteur).toUpper()},
                         {T("P"), saisie.nbPieces},
                         {T("D"), session_.dateTravail},
                         {T("C"), saisie.commentaire.trimmed()},
                         {T("ID"), recetteId}});
        },
        T("PILVO : Erreur à la MAJ d'une recette - "), T("Mise à jour de la BD impossible"),
        T("PILVO : Erreur à la MAJ d'une recette - "), true);
    if (n == 0) throw EDBMAJImpossible(T("Recette supprimée par un autre utilisateur"));
    // The lines are not matched one by one: all are deleted, then written again under new ids.
    // Keeping a line id across a change is therefore not possible.
    try {
        db::Run(dm_.MyConnection(), T("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :ID"),
                {{T("ID"), recetteId}});
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        // The old lines could not go: the save starts again from a fresh read.
        dm_.ServerLogClient().AddMsgInfo(
            T("PILVO : Erreur à la modification des imputations d'une recette - ") + QString::fromUtf8(e.what()),
            T("UpdateRECETTES_IMPUTATIONS"));
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    }
    insererLignes(recetteId, lignes);
}

// The lines go before the revenue they refer to. Call it inside a transaction: if the second
// DELETE finds nothing, the lines have already been deleted and only a rollback brings them back.
void TdmRecettes::SupprimerRecInt(std::int64_t recetteId) {
    std::int64_t n = 0;
    try {
        db::Run(dm_.MyConnection(), T("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :ID"),
                {{T("ID"), recetteId}});
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        // The lines are what the budget counters follow: another attempt may find them free.
        dm_.ServerLogClient().AddMsgInfo(
            T("PILVO : Erreur à la suppression du montant d'une recette - ") + QString::fromUtf8(e.what()),
            T("TdmRecettes.SupprimerRecInt"));
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    }
    try {
        n = db::Run(dm_.MyConnection(),
                    T("DELETE FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :ID AND ORDRE_RECETTES_ID IS NULL"),
                    {{T("ID"), recetteId}});
    } catch (const db::DbConflict&) {
        // Conflict on the revenue row: worth another attempt, unlike the general error below,
        // which refuses.
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur à la suppression d'une recette - ") + QString::fromUtf8(e.what()),
                                          T("TdmRecettes.SupprimerRecInt"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    // Zero rows means that the revenue has gone or is on an order, as the DELETE excludes both.
    if (n == 0) throw EDBMAJImpossible(T("Recette supprimée par un autre utilisateur"));
    // The list (not yet refreshed) moves to the next revenue, or back to the previous one.
    const auto estSupprimee = [recetteId](const TRecetteListee& r) { return r.recetteId == recetteId; };
    const auto it = std::find_if(liste_.begin(), liste_.end(), estSupprimee);
    if (it != liste_.end()) {
        // Looks past the first deleted row for one of another revenue. With rows 4, 7, 7, 9,
        // deleting 7 selects 9; with 4, 7, 7 it falls back to 4. The row before it can't belong to
        // the deleted revenue, since it is that revenue's first row.
        auto suivant = std::find_if_not(it, liste_.end(), estSupprimee);
        std::int64_t nouveau = -1;
        if (suivant != liste_.end()) {
            nouveau = suivant->recetteId;
        } else if (it != liste_.begin()) {
            nouveau = std::prev(it)->recetteId;
        }
        // Removes all rows of the revenue, including those that the sort placed apart. The new
        // current id has to be read before this, because the erase invalidates the iterators.
        liste_.erase(std::remove_if(liste_.begin(), liste_.end(), estSupprimee), liste_.end());
        Positionner(nouveau);
    }
}

// Mode 0 adds a revenue; another value changes recetteId. The two locals surOrdre and invalide
// carry the reason for a refusal out of the loop, as the loop's own result doesn't distinguish
// them.
TResultatEnregistrement TdmRecettes::Enregistrer(int mode, std::int64_t recetteId, const TSaisieRecette& saisie,
                                                 const budget::TImputationList& lignes) {
    TResultatEnregistrement r;
    bool surOrdre = false;
    QString invalide;
    std::int64_t id = recetteId;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Too many decimals for the session is an input error that no new attempt can cure, so
            // it is changed into the refusing exception and its text is kept for the user.
            try {
                ControlerDecimales(saisie.montant, session_, T("Montant"));
                for (int i = 0; i < lignes.Count(); ++i)
                    ControlerDecimales(lignes.GetLigne(i).Montant(), session_, T("Montant de la ligne"));
            } catch (const EMontantDecimales& e) {
                invalide = e.Message();
                throw EDBMAJImpossible(invalide);
            }
            if (mode == 0) {
                id = AjouterRecInt(saisie, lignes);
            } else {
                // Must come before the fingerprint check. Being put on an order alters the
                // revenue's row, which the fingerprint covers, so the other way round the user
                // would be told of a change by someone else instead of the real reason.
                if (EstSurOrdre(recetteId)) {
                    surOrdre = true;
                    throw EDBMAJImpossible(TexteRecetteSurOrdre());
                }
                // Another workstation's change since the dialog loaded the revenue is never overwritten.
                // One it did not load has nothing to compare: refused the same way.
                EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(),
                                                              empreinteId_ == recetteId ? &empreinte_ : nullptr);
                ModifierRecInt(recetteId, saisie, lignes);
            }
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailRecInt.ValiderSaisie")); });
    // Success is tested first; then the two known reasons, each with its own text, and last the
    // general refusal.
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueEnregistrement::Sauvee;
        r.recetteId = id;
        Positionner(id);
    } else if (surOrdre) {
        r.issue = IssueEnregistrement::SurOrdre;
        r.message = TexteRecetteSurOrdre();
    } else if (!invalide.isEmpty()) {
        r.issue = IssueEnregistrement::Invalide;
        r.message = invalide;
    } else {
        r.issue = IssueEnregistrement::Refusee;
        // When the attempts ran out, the loop's message is used as it stands; other failures get
        // their text from TexteEchecSauvegarde.
        r.message = s.issue == IssueSauvegarde::Epuisee ? s.message : TexteEchecSauvegarde(s);
    }
    return r;
}

// Unlike a change, a deletion is not compared with a fingerprint: being on an order is what blocks
// it, along with the revenue having gone.
TResultatEnregistrement TdmRecettes::Supprimer(std::int64_t recetteId) {
    TResultatEnregistrement r;
    bool surOrdre = false;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Checked under lock before the lines are deleted, so the user gets the precise reason
            // and the row can't be put on an order in the meantime.
            if (EstSurOrdre(recetteId)) {
                surOrdre = true;
                throw EDBMAJImpossible(TexteRecetteSurOrdreSuppression());
            }
            SupprimerRecInt(recetteId);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmVisuRecint.Delete")); });
    // Deleted or not, the revenue budget lines left without amounts go.
    MainServices(dm_, session_).NettoyerImputationsRecettes();
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueEnregistrement::Sauvee;
    } else if (surOrdre) {
        r.issue = IssueEnregistrement::SurOrdre;
        r.message = TexteRecetteSurOrdreSuppression();
    } else {
        r.issue = IssueEnregistrement::Refusee;
        // A fixed text whatever the cause; the details go to the log.
        r.message = T("Impossible de supprimer cette recette. Veuillez rafraîchir votre affichage");
    }
    return r;
}

}  // namespace qor::pilvo::revenues
