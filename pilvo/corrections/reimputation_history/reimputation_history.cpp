/*
 * Builds the queries that list and print closed re-imputations, and reads the list's rows back. A
 * selection index and its text first go through `requete`, which turns them into a kind, an SQL
 * condition and the values to bind; `Parties` then assembles the statement within the history's
 * scope. The grid query is opened at once, while the print query is only prepared and bound, its
 * opening being left to the caller. No selection is kept between calls. A row already read can
 * later be compared with the base to learn whether it still holds.
 */
#include "pilvo/corrections/reimputation_history/reimputation_history.h"

#include <QStringList>

#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "platform/db/statement.h"

namespace qor::pilvo::reimputation_history {

using T = QString;
using TPortee = reimputations::TdmReimputations::TPortee;

namespace {

// The list's columns, with the receiving lines summed into SOMME. LireReimputationHistorique and
// the sort keys use these aliases by name, so a renaming must be made there too. `requete` adds no
// value for :TYPE, which is left to the re-imputations module.
const char* const kColonnes =
    "R.NUMERO AS R_NUMERO, CE.NUMERO AS CER_NUMERO, R.REIMPUTATION_ID, :TYPE AS TYPE, R.BUDGETAIRE AS RBUDGETAIRE, "
    "B.NUMERO AS BNUMERO, M.NUMERO AS NUMERO_PIECE, I.SERVICE_ID, S.SERVICE_REFERENCE_ID, SR.CODE AS SRCODE, I.DOMAINE_ID, "
    "D.CODE AS DCODE, I.ACTIVITE_ID, A.CODE AS ACODE, I.COMPTE_ID, CR.NUMERO AS COREFNUMERO, SUM(X.MONTANT) AS SOMME, "
    "R.REJET_ID AS R_REJET_ID, R.DATE_VALIDATION AS R_DATE_VALIDATION, SR.TYPE_SERVICE AS SERVICE_TYPE_SERVICE, "
    "SR.ORDRE AS SERVICE_ORDRE, SR.CODE AS SERVICE_CODE, CE.DATE_EDITION AS CER_DATE_EDITION";
// Starts with a comma because it extends a grouping list instead of opening one. It names plain
// columns of kColonnes, which have to be grouped since SOMME is an aggregate.
const char* const kGroupe =
    ", R.NUMERO, CE.NUMERO, S.SERVICE_REFERENCE_ID, R.REJET_ID, R.DATE_VALIDATION, SR.TYPE_SERVICE, SR.ORDRE, CE.DATE_EDITION";

// Nothing is summed here: each receiving line keeps its own amount. Several values appear twice,
// under a COLUMN name and under the shared print's name, and both must be kept in step. GROUPE
// joins type and slip, so slip 12 of type 1 gives "1-12" and stays apart from slip 12 of type 2.
// LIGNE serves as the last sort key.
const char* const kColonnesEdition =
    "R.NUMERO AS R_NUMERO, CE.NUMERO AS CER_NUMERO, R.REIMPUTATION_ID AS COLUMN1, :TYPE AS COLUMN2, R.BUDGETAIRE AS RBUDGETAIRE, "
    "B.NUMERO AS COLUMN3, M.NUMERO AS COLUMN4, SR.CODE AS SRCODE, CR.NUMERO AS COREFNUMERO, D.CODE AS DOCODE, A.CODE AS ACCODE, "
    "SR2.CODE AS COLUMN10, CR2.NUMERO AS COLUMN11, D2.CODE AS COLUMN12, A2.CODE AS COLUMN13, X.MONTANT AS COLUMN9, "
    "R.REJET_ID AS R_REJET_ID, SR.TYPE_SERVICE AS SERVICE_TYPE_SERVICE, SR.ORDRE AS SERVICE_ORDRE, SR.CODE AS SERVICE_CODE, "
    // the shared list print's names
    ":TYPE AS TYPE, B.NUMERO AS BNUMERO, M.NUMERO AS PIECE, CR.NUMERO AS CRNUMERO, D.CODE AS DCODE, A.CODE AS ACODE, "
    "SR2.CODE AS SRCODE2, D2.CODE AS DCODE2, A2.CODE AS ACODE2, CR2.NUMERO AS CRNUMERO2, X.MONTANT AS MONTANT, "
    "R.BUDGETAIRE AS BUDGETAIRE, CONCAT(:TYPE, '-', B.NUMERO) AS GROUPE, X.IMPUTATION_ID AS LIGNE";

}  // namespace

// The restrictions are handed to `reimputations_` alone and read back from it by `requete`. `dm`
// is kept by reference and must outlive this object.
TdmReimputationsHistorique::TdmReimputationsHistorique(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : dm_(dm), session_(session), reimputations_(dm, session, restrictions) {}

// The restrictions and the establishment's identifier are put in first, whatever the selection, so
// no choice can drop them. Kind 0 with an empty condition means no narrowing; that is also the
// result for an unknown index.
TdmReimputationsHistorique::TRequete TdmReimputationsHistorique::requete(int selection, const QString& valeur) {
    TRequete r;
    r.valeurs = reimputations_.Restrictions();
    r.valeurs.push_back({T("EID"), reimputations_.EtabId()});
    const QString v = valeur.trimmed();
    switch (selection) {
    // Any text other than "Dépense" counts as revenue. Kind 2 covers revenue as a whole, whereas
    // "Origine" below separates it into 3 and 4.
    case 1: r.kind = v == T("Dépense") ? 1 : 2; break;
    case 2:
        r.filtre = T(" AND R.BUDGETAIRE = :RBUDGETAIRE");
        r.valeurs.push_back({T("RBUDGETAIRE"), v == T("Budgétaire") ? T("O") : T("N")});
        break;
    case 3: {
        // "Bordereau 12 - Mandat 3" or "Bordereau 12 - Ordre 3".
        const int debut = v.indexOf(T("Bordereau ")), tiret = v.indexOf(T(" - "));
        // With "Bordereau 12 - Mandat 3", `debut` is 0 and `tiret` 12, so the two characters from
        // position 10 give "12". The letter at 15 is M, and what follows "Mandat " gives "3".
        const QString bordereau = debut < 0 || tiret < 0 ? QString() : v.mid(debut + 10, tiret - debut - 10).trimmed();
        // The length is tested before at(), which must not be given a position past the end.
        const QChar lettre = tiret < 0 || tiret + 3 >= v.size() ? QChar() : v.at(tiret + 3);
        const QString apres = lettre == QLatin1Char('M') ? T("Mandat ") : T("Ordre ");
        const int p = v.indexOf(apres, tiret < 0 ? 0 : tiret);
        const QString piece = p < 0 ? QString() : v.mid(p + apres.size()).trimmed();
        r.kind = lettre == QLatin1Char('M') ? 1 : 2;
        // The condition is set even when the text could not be split; the numbers bound are then
        // empty, and the selection does not widen to the whole list.
        r.filtre = T(" AND M.NUMERO = :P_NUMERO AND B.NUMERO = :B_NUMERO");
        r.valeurs.push_back({T("P_NUMERO"), piece});
        r.valeurs.push_back({T("B_NUMERO"), bordereau});
        break;
    }
    case 4: r.kind = v == T("Dépense") ? 1 : v == T("Recette Interne") ? 3 : 4; break;
    default: break;
    }
    return r;
}

// Sets and opens the grid's query. Parameters are given after SetSQL, since their names come from
// its text, and before Open.
void TdmReimputationsHistorique::DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& valeur, int tri) {
    const TRequete r = requete(selection, valeur);
    std::vector<db::OrderKey> ordre;
    if (tri == 1)
        for (const char* k : {"SERVICE_TYPE_SERVICE", "SERVICE_ORDRE", "SERVICE_CODE"}) ordre.push_back({T::fromLatin1(k)});
    // Type and identifier end both orders, so rows of one service keep a fixed sequence. Without
    // the service keys, the identifier's order stands for the chronological one within a type.
    ordre.push_back({T("TYPE")});
    ordre.push_back({T("REIMPUTATION_ID")});
    q.Close();
    q.SetSQL(reimputations_.Parties(r.kind, T(kColonnes), false, r.filtre, TPortee::Historique, T(kGroupe)), ordre);
    for (const db::NamedValue& x : r.valeurs) q.ParamByName(x.name).SetValue(x.value);
    q.Open();
}

TReimputationHistorique LireReimputationHistorique(db::Dataset& q) {
    // A null identifier or number becomes -1, which cannot be confused with a real one.
    auto entier = [&](const char* c) { return q.FieldByName(T(c)).IsNull() ? -1 : q.FieldByName(T(c)).AsInteger(); };
    auto texte = [&](const char* c) { return q.FieldByName(T(c)).AsString().trimmed(); };
    TReimputationHistorique h;
    h.ligne.id = q.FieldByName(T("REIMPUTATION_ID")).AsLargeInt();
    h.ligne.type = entier("TYPE");
    h.ligne.budgetaire = texte("RBUDGETAIRE") == T("O");
    h.ligne.bordereau = texte("BNUMERO");
    h.ligne.piece = texte("NUMERO_PIECE");
    h.ligne.serviceId = entier("SERVICE_ID");
    h.ligne.codeService = texte("SRCODE");
    h.ligne.domaineId = entier("DOMAINE_ID");
    h.ligne.codeDomaine = texte("DCODE");
    h.ligne.activiteId = entier("ACTIVITE_ID");
    h.ligne.codeActivite = texte("ACODE");
    h.ligne.compteId = entier("COMPTE_ID");
    h.ligne.numeroCompte = texte("COREFNUMERO");
    h.ligne.somme = q.FieldByName(T("SOMME")).AsCurrency();
    // Brings the -1 of a null back to 0, the structure's own default: a re-imputation without a
    // certificate shows 0, not -1.
    h.numero = std::max(0, entier("R_NUMERO"));
    h.numeroCertificat = std::max(0, entier("CER_NUMERO"));
    h.rejetee = !q.FieldByName(T("R_REJET_ID")).IsNull();
    h.dateValidation = q.FieldByName(T("R_DATE_VALIDATION")).AsDate();
    h.dateCertificat = q.FieldByName(T("CER_DATE_EDITION")).AsDate();
    return h;
}

// Uses the grid's own query, so it gives the same rows in the same order, but FetchAll loads them
// all before the loop.
std::vector<TReimputationHistorique> TdmReimputationsHistorique::Liste(int selection, const QString& valeur, int tri) {
    db::PagedQuery q(&dm_.MyConnection());
    DefinirRequeteGrilleVisu(q, selection, valeur, tri);
    q.FetchAll();
    std::vector<TReimputationHistorique> l;
    for (q.First(); !q.Eof(); q.Next()) l.push_back(LireReimputationHistorique(q));
    return l;
}

// The texts returned here come back as `valeur` to `requete`, which compares them word for word;
// change both together. Only the slips need the base. If that read fails, the error is logged and
// the values read so far are returned.
std::vector<QString> TdmReimputationsHistorique::RemplirValeursSelectionHistorique(int selection) {
    switch (selection) {
    case 0: return {};
    case 1: return {T("Dépense"), T("Recette")};
    case 2: return {T("Budgétaire"), T("Comptable")};
    case 4: return {T("Dépense"), T("Recette Interne"), T("Recette Externe")};
    case 3: break;
    default: return {};
    }
    std::vector<QString> l;
    try {
        // Selection 0 brings only the restrictions and the establishment, so the slips offered are
        // limited to what the user may see.
        const TRequete r = requete(0, QString());
        // The text built must keep the form that case 3 of `requete` takes apart. Type 1 gives
        // "Bordereau 12 - Mandat 3", the other types "Bordereau 12 - Ordre 3". DISTINCT keeps one
        // entry for a document re-imputed several times.
        const QString sql = T("SELECT DISTINCT V FROM (") +
                            reimputations_.Parties(0,
                                                   T("CONCAT('Bordereau ', B.NUMERO, IF(:TYPE = 1, ' - Mandat ', ' - Ordre '), M.NUMERO) AS V"),
                                                   false, QString(), TPortee::Historique) +
                            T(") P");
        auto q = db::OpenStatement(dm_.MyConnection(), sql, r.valeurs);
        for (q->First(); !q->Eof(); q->Next()) l.push_back(q->Fields(0).AsString());
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans historique réimputation"),
                                         T("TdmReimputationsHistorique.RemplirValeursSelectionHistorique"));
    }
    return l;
}

// The tests run from the strongest to the weakest: a row that is gone answers 2, a certified one 3
// even if its total also differs, and only then are amounts compared. A listed 150 against 120 in
// the base gives 1. A negative identifier answers -1 without any query.
int TdmReimputationsHistorique::InfosReimputationCouranteInchangees(const TReimputationHistorique& h) {
    if (h.ligne.id < 0) return -1;
    try {
        // The receiving lines are in a different table for mandates than for the other types. A
        // table name cannot be a bound parameter, so it is put into the text from these two
        // constants.
        const QString recues = h.ligne.type == reimputations::trMandat ? T("LIQUIDATIONS_IMPUTATIONS") : T("RECETTES_IMPUTATIONS");
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   T("SELECT R.CERTIFICAT_REIMPUTATION_ID, (SELECT SUM(X.MONTANT) FROM %1 X WHERE X.REIMPUTATION_ID = "
                                     "R.REIMPUTATION_ID) AS SOMME FROM REIMPUTATIONS R WHERE R.REIMPUTATION_ID = :R")
                                       .arg(recues),
                                   {{T("R"), static_cast<long long>(h.ligne.id)}});
        if (q->Eof()) return 2;
        if (!q->Fields(0).IsNull()) return 3;
        return q->Fields(1).AsCurrency() != h.ligne.somme ? 1 : 0;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'une réimputation"),
                                         T("TdmReimputations.InfosReimputationCouranteInchangees"));
        // Thrown again after logging, because none of the return codes means that the read failed.
        throw;
    }
}

// Follows the same selection and order as the grid, with LIGNE added so that the receiving lines
// of one re-imputation stay together in a fixed order. The query is left closed, with its values
// bound.
void TdmReimputationsHistorique::DefinirRequeteEdition(db::Query& q, int selection, const QString& valeur, int tri) {
    const TRequete r = requete(selection, valeur);
    q.Close();
    q.SetSQL(reimputations_.Parties(r.kind, T(kColonnesEdition), true, r.filtre, TPortee::Historique) +
             (tri == 1 ? T(" ORDER BY SERVICE_TYPE_SERVICE, SERVICE_ORDRE, SERVICE_CODE, COLUMN2, COLUMN1, LIGNE")
                       : T(" ORDER BY COLUMN2, COLUMN1, LIGNE")));
    db::Bind(q, r.valeurs);
}

QString TitreSelectionHistorique(int selection, const QString& valeur, int tri) {
    static const char* const selections[] = {"Tous", "Type de réimputation : ", "Nature : ", "Bordereau : ", "Origine : "};
    // An index outside the table falls back to "Tous" before it is used, and the value is then
    // left out. Selection 2 with "Budgétaire" and order 1 gives "Nature : Budgétaire - Par ordre
    // de service".
    if (selection < 0 || selection > 4) selection = 0;
    return QString::fromUtf8(selections[selection]) + (selection > 0 ? valeur : QString()) +
           (tri == 1 ? T(" - Par ordre de service") : T(" - Par ordre chronologique"));
}

}  // namespace qor::pilvo::reimputation_history
