/*
 * Reads and updates the histories of four kinds of budget document behind one class. TdmHistorique
 * keeps the member it serves, and its methods turn that into SQL through the constant tables and
 * query builders defined here. It lists documents, offers the services to filter them by, compares
 * a chosen document with its list row, changes its number of supporting documents together with
 * the counters that depend on it, and reads the lines of the printed ledger. Failures are treated
 * differently: the two list readers log and carry on, the document check logs and rethrows, and
 * the update turns database errors into an outcome.
 */
#include "pilvo/corrections/histories/histories.h"

#include <QStringList>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::histories {

using T = QString;

namespace textes {
// The one text for the refusals of MajNbPieces: a stale count, EConcurrence or DbConflict. The
// static lives until the program ends, so the returned reference stays valid.
const QString& ModifieParAutre() {
    static const QString t = T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent "
                               "pas être sauvegardées.Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}
}  // namespace textes

namespace {

// What tells the members apart: the document table and key, the parent counter, the slip origin,
// how to reach the document's slip, and the texts of the log.
struct TDefinition {
    const char* classe;
    const char* table;
    const char* cle;
    // :D is the difference to add, negative when pieces are removed, and :ID the document, not the
    // parent.
    const char* parent;       // "table.column = ... WHERE" for the parent counter; null when none
    // MajNbPieces reads the slip's number by position, so it must stay the second column.
    const char* bordereau;    // SELECT of the document's slip id and number, :ID the document
    // Compared with UPPER(ORIGINE), so it must be written in capitals.
    const char* origine;
    const char* erreurListe;  // the log's text when the list cannot be read
    const char* erreurInfos;
    const char* fenetre;
};

// The enumerator's value is the row index, so the rows must follow the order of TMembre, as must
// the names in NomClasse.
const TDefinition& definition(TMembre m) {
    static const TDefinition d[] = {
        {"TdmHistoMandats", "LIQUIDATIONS", "LIQUIDATION_ID",
         "UPDATE MANDATS SET NB_PIECES = COALESCE(NB_PIECES, 0) + :D WHERE MANDAT_ID = "
         "(SELECT MANDAT_ID FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :ID)",
         "SELECT B.BORDEREAU_ID, B.NUMERO FROM LIQUIDATIONS L JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
         "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID WHERE L.LIQUIDATION_ID = :ID",
         "MD", "PILVO : Erreur lors de la recherche des liquidations mandatées", "PILVO : Erreur à la lecture des infos d'un mandat",
         "VisuHistoMandats"},
        {"TdmHistoRecettes", "ORDRES_RECETTES", "ORDRE_RECETTES_ID", nullptr,
         "SELECT B.BORDEREAU_ID, B.NUMERO FROM ORDRES_RECETTES O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
         "WHERE O.ORDRE_RECETTES_ID = :ID",
         "RC", "PILVO : Erreur lors de la recherche des ordres de recettes", "PILVO : Erreur à la lecture des infos d'un ordre de recette",
         "VisuHistoRecettes"},
        {"TdmHistoReversements", "REVERSEMENTS", "REVERSEMENT_ID",
         "UPDATE ORDRES_REVERSEMENT SET NB_PIECES = COALESCE(NB_PIECES, 0) + :D WHERE ORDRE_REVERSEMENT_ID = "
         "(SELECT ORDRE_REVERSEMENT_ID FROM REVERSEMENTS WHERE REVERSEMENT_ID = :ID)",
         "SELECT B.BORDEREAU_ID, B.NUMERO FROM REVERSEMENTS R JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = "
         "R.ORDRE_REVERSEMENT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE R.REVERSEMENT_ID = :ID",
         "RV", "PILVO : Erreur lors de la recherche des ordres de reversement",
         "PILVO : Erreur à la lecture des infos d'un ordre de reversement", "VisuHistoReversements"},
        {"TdmHistoReductions", "ORDRES_ANNUL_RECETTES", "ORDRE_ANNUL_RECETTE_ID", nullptr,
         "SELECT B.BORDEREAU_ID, B.NUMERO FROM ORDRES_ANNUL_RECETTES O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
         "WHERE O.ORDRE_ANNUL_RECETTE_ID = :ID",
         "AR", "PILVO : Erreur lors de la recherche des ordres de réduction de recettes",
         "PILVO : Erreur à la lecture des infos d'un ordre de réduction de recette", "VisuHistoReductions"},
    };
    return d[static_cast<int>(m)];
}

// A budget line I with its service and account (aliases S, SR, C, CR).
const char* const kLigne =
    " JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
    "S.SERVICE_REFERENCE_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON "
    "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ";

// The revenue orders' four sources (kind, FROM ... up to the order O, the slip B and the budget line
// I, the amount), each on a printed slip of the establishment.
struct TSource {
    // Comes back in the list as SORTE and is handed to InfosCourantInchangees to find the source
    // again, so it must be unique within its table.
    int sorte;
    const char* from;
    const char* montant;
    // True when the amount is a SUM and the query needs a GROUP BY. Otherwise the amount is the
    // order's own, and the list uses DISTINCT so that an order with several budget lines gives one
    // row.
    bool somme;
};
const TSource kSourcesRecettes[] = {
    {1,
     " FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
     "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
     "RI.IMPUTATION_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE RI.REIMPUTATION_ID IS NULL AND ",
     "SUM(RI.MONTANT)", true},
    {2,
     " FROM MEMOIRES ME JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = ME.ORDRE_RECETTES_ID JOIN IMPUTATIONS I ON "
     "I.IMPUTATION_ID = ME.IMPUTATION_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE ",
     "O.MONTANT", false},
    {3,
     " FROM RECTIFS_MEMOIRE RM JOIN MEMOIRES ME ON ME.MEMOIRE_ID = RM.MEMOIRE_ID JOIN ORDRES_RECETTES O ON "
     "O.ORDRE_RECETTES_ID = RM.ORDRE_RECETTES_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ME.IMPUTATION_ID "
     "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE ",
     "O.MONTANT", false},
    {4,
     " FROM RECETTES_IMPUTATIONS RI JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
     "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = F.ORDRE_RECETTES_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
     "RI.IMPUTATION_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE RI.REIMPUTATION_ID IS NULL AND ",
     "SUM(RI.MONTANT)", true},
};
// The reduction orders' three sources.
const TSource kSourcesReductions[] = {
    {1,
     " FROM ANNULS_RECETTES_SAISIES AS0 JOIN ORDRES_ANNUL_RECETTES O ON O.ORDRE_ANNUL_RECETTE_ID = AS0.ORDRE_ANNUL_RECETTE_ID "
     "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AS0.IMPUTATION_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
     "WHERE AS0.ETABLISSEMENT_ID = :ETAB AND ",
     "O.MONTANT", false},
    {2,
     " FROM RECTIFS_MEMOIRE RM JOIN MEMOIRES ME ON ME.MEMOIRE_ID = RM.MEMOIRE_ID JOIN ORDRES_ANNUL_RECETTES O ON "
     "O.ORDRE_ANNUL_RECETTE_ID = RM.ORDRE_ANNUL_RECETTE_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ME.IMPUTATION_ID "
     "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE RM.ETABLISSEMENT_ID = :ETAB AND ",
     "O.MONTANT", false},
    {3,
     " FROM AVOIRS_EXT AV JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
     "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID JOIN ORDRES_ANNUL_RECETTES O ON "
     "O.ORDRE_ANNUL_RECETTE_ID = AV.ORDRE_ANNUL_RECETTE_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID "
     "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE F.ETABLISSEMENT_ID = :ETAB AND ",
     "O.MONTANT", false},
};

// Builds the list's query without its sort, which ordreListe supplies. :CODE appears only when
// unService is true; it is a service code for Mandats and a SERVICE_ID for the three others,
// matching the values that RemplirValeursSelection returns.
QString sqlListe(TMembre m, bool unService) {
    switch (m) {
    case TMembre::Mandats:
        // One row per liquidation, however many budget lines it has. The service filter acts
        // before the grouping, so SOMME then covers that service alone: a liquidation with 300 on
        // one service and 200 on another shows 500 in the full list and 300 when the first is
        // selected. Rows bearing a REIMPUTATION_ID, which come from a certificate, are left out so
        // that a reallocated amount is not added twice.
        return T("SELECT L.LIQUIDATION_ID, B.DATE_MANDATEMENT, B.NUMERO AS BNUMERO, M.NUMERO AS MNUMERO, SUM(LI.MONTANT) AS "
                 "SOMME, L.REFERENCE, L.NB_PIECES_MODIFIE, MIN(SR.CODE) AS CODE FROM LIQUIDATIONS_IMPUTATIONS LI "
                 "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                 "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID") +
               T(kLigne) +
               T("WHERE L.ETABLISSEMENT_ID = :ETAB AND LI.REIMPUTATION_ID IS NULL AND UPPER(M.EDITE) = 'O' "
                 "AND B.DATE_EDITION IS NOT NULL") +
               (unService ? T(" AND SR.CODE = :CODE") : T()) +
               T(" GROUP BY L.LIQUIDATION_ID, B.DATE_MANDATEMENT, B.NUMERO, M.NUMERO, L.REFERENCE, L.NB_PIECES_MODIFIE");
    case TMembre::Recettes: {
        QStringList parts;
        for (const TSource& s : kSourcesRecettes) {
            // Each arg fills the lowest-numbered marker left, so the calls must follow the order
            // %1, %2, %3. The FROM text is appended afterwards and takes no part in the
            // substitution.
            QString p = T("SELECT %1O.ORDRE_RECETTES_ID, %2 AS SORTE, B.DATE_EDITION, B.NUMERO AS BNUMERO, O.NUMERO AS "
                          "ONUMERO, %3 AS SOMME, O.REFERENCE, O.NB_PIECES_MODIFIE")
                            .arg(s.somme ? T() : T("DISTINCT "))
                            .arg(s.sorte)
                            .arg(T(s.montant)) +
                        T(s.from) + T("B.ETABLISSEMENT_ID = :ETAB AND B.DATE_EDITION IS NOT NULL") +
                        (unService ? T(" AND I.SERVICE_ID = :CODE") : T());
            if (s.somme)
                p += T(" GROUP BY O.ORDRE_RECETTES_ID, B.DATE_EDITION, B.NUMERO, O.NUMERO, O.REFERENCE, O.NB_PIECES_MODIFIE");
            parts << p;
        }
        // The parts differ in SORTE, so no row of one can repeat a row of another and UNION ALL
        // spares the search for duplicates. An order fed by two sources appears once for each.
        return parts.join(T(" UNION ALL "));
    }
    case TMembre::Reversements:
        return T("SELECT DISTINCT R.REVERSEMENT_ID, B.DATE_EDITION, B.NUMERO AS NO_BORDEREAU, O.NUMERO AS NO_ORDRE, "
                 "O.MONTANT, R.REFERENCE, R.NB_PIECES_MODIFIE FROM REVERSEMENTS R JOIN ORDRES_REVERSEMENT O ON "
                 "O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                 "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID WHERE R.ETABLISSEMENT_ID = :ETAB AND "
                 "B.DATE_EDITION IS NOT NULL") +
               (unService ? T(" AND I.SERVICE_ID = :CODE") : T());
    case TMembre::Reductions: {
        QStringList parts;
        for (const TSource& s : kSourcesReductions)
            parts << T("SELECT DISTINCT O.ORDRE_ANNUL_RECETTE_ID, %1 AS SORTE, B.DATE_EDITION, B.NUMERO AS NO_BORDEREAU, "
                       "O.NUMERO AS NO_ORDRE, O.MONTANT, O.REFERENCE, O.NB_PIECES_MODIFIE")
                             .arg(s.sorte) +
                         T(s.from) + T("B.DATE_EDITION IS NOT NULL") + (unService ? T(" AND I.SERVICE_ID = :CODE") : T());
        return parts.join(T(" UNION ALL "));
    }
    }
    return {};
}

// The names are column aliases of sqlListe, so a rename there must be repeated here. Each sort
// includes the document's id, and SORTE where one order can come from several sources, so that no
// two rows tie.
std::vector<db::OrderKey> ordreListe(TMembre m) {
    switch (m) {
    case TMembre::Mandats: return {{T("MNUMERO")}, {T("LIQUIDATION_ID")}};
    case TMembre::Recettes: return {{T("BNUMERO")}, {T("ONUMERO")}, {T("ORDRE_RECETTES_ID")}, {T("SORTE")}};
    case TMembre::Reversements: return {{T("NO_BORDEREAU")}, {T("NO_ORDRE")}, {T("REVERSEMENT_ID")}};
    case TMembre::Reductions: return {{T("NO_ORDRE")}, {T("ORDRE_ANNUL_RECETTE_ID")}, {T("SORTE")}};
    }
    return {};
}

}  // namespace

TdmHistorique::TdmHistorique(TdmMain& dm, const SessionContext& session, TMembre membre)
    : dm_(dm), session_(session), membre_(membre) {}

const QString& TdmHistorique::NomClasse() const {
    static const QString noms[] = {T("TdmHistoMandats"), T("TdmHistoRecettes"), T("TdmHistoReversements"),
                                   T("TdmHistoReductions")};
    return noms[static_cast<int>(membre_)];
}

// Selection 1 restricts the list to the service given in code; any other value ignores code. :CODE
// is bound under the same condition that puts it in the text. A failed Open is logged and not
// passed on, so the caller cannot tell it from this method alone.
void TdmHistorique::DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& code) {
    const bool unService = selection == 1;
    q.Close();
    q.SetSQL(sqlListe(membre_, unService), ordreListe(membre_));
    q.ParamByName(T("ETAB")).SetValue(session_.etablissementId);
    if (unService) q.ParamByName(T("CODE")).SetValue(code.trimmed());
    try {
        q.Open();
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T(definition(membre_).erreurListe), NomClasse() + T(".DefinirRequeteGrilleVisu"));
    }
}

// Returns pairs of a label to show and the value to hand back as code. Only selection 1 has
// values; any other gives an empty list. If the reading fails, the failure is logged and the pairs
// read up to then are returned.
std::vector<std::pair<QString, QString>> TdmHistorique::RemplirValeursSelection(int selection) {
    std::vector<std::pair<QString, QString>> r;
    if (selection != 1) return r;
    QString sql;
    switch (membre_) {
    case TMembre::Mandats:
        // Grouping by label gives one entry per label, bearing the smallest code when several
        // share it.
        sql = T("SELECT CONCAT(MIN(SR.CODE), ' - ', SR.LIBELLE), MIN(SR.CODE) FROM LIQUIDATIONS_IMPUTATIONS LI "
                "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID") +
              T(kLigne) +
              T("WHERE L.ETABLISSEMENT_ID = :ETAB AND LI.REIMPUTATION_ID IS NULL AND UPPER(M.EDITE) = 'O' AND "
                "B.DATE_EDITION IS NOT NULL GROUP BY SR.LIBELLE ORDER BY SR.LIBELLE");
        break;
    case TMembre::Recettes:
        // Read from the services rather than from the orders: a service marked 'R' is offered as
        // soon as it has a budget line, even with no order on it. SR.CODE is selected although it
        // is not read afterwards, because a DISTINCT query should sort on columns it selects.
        sql = T("SELECT DISTINCT CONCAT(SR.CODE, ' - ', SR.LIBELLE), S.SERVICE_ID, SR.CODE FROM SERVICES S JOIN "
                "SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE UPPER(S.UTILISATION) = 'R' "
                "AND SR.ETABLISSEMENT_ID = :ETAB AND EXISTS (SELECT 1 FROM IMPUTATIONS I WHERE I.SERVICE_ID = S.SERVICE_ID) "
                "ORDER BY SR.CODE");
        break;
    case TMembre::Reversements:
        sql = T("SELECT DISTINCT CONCAT(SR.CODE, ' - ', RTRIM(SR.LIBELLE)), S.SERVICE_ID, SR.CODE FROM REVERSEMENTS R "
                "JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID JOIN BORDEREAUX B ON "
                "B.BORDEREAU_ID = O.BORDEREAU_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID") +
              T(kLigne) + T("WHERE R.ETABLISSEMENT_ID = :ETAB AND B.DATE_EDITION IS NOT NULL ORDER BY SR.CODE");
        break;
    case TMembre::Reductions: {
        QStringList parts;
        for (int k = 0; k < 2; ++k)
            parts << T("SELECT CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS L, S.SERVICE_ID") + T(kSourcesReductions[k].from) +
                         T("B.DATE_EDITION IS NOT NULL");
        // the budget line's service and account joins sit after the FROM of each part
        for (QString& p : parts) p.replace(T(" JOIN BORDEREAUX B"), T(kLigne) + T(" JOIN BORDEREAUX B"));
        // UNION drops duplicates, so a service found in both parts is offered once.
        sql = parts.join(T(" UNION "));
        break;
    }
    }
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{T("ETAB"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.emplace_back(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed());
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans ") +
                                             T(definition(membre_).fenetre),
                                         NomClasse() + T(".RemplirValeursSelection"));
    }
    return r;
}

// Reads one document again and compares its piece count with nbListe, the count shown in the list.
// Returns 0 when they agree, 1 when they differ and 2 when no row is found: 3 in the list against
// 5 stored gives 1, with 5 in doc.nbPieces. doc is filled for 0 and 1 and left untouched for 2.
// The four queries must give the same seven columns in the same order, as they are read by
// position.
int TdmHistorique::InfosCourantInchangees(std::int64_t id, int sorte, int nbListe, TDocumentHistorique& doc) {
    QString sql;
    const QString codes = T(", CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS SERVICE, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) AS COMPTE");
    switch (membre_) {
    case TMembre::Mandats:
        sql = T("SELECT B.NUMERO, M.NUMERO") + codes +
              T(", L.REFERENCE, COALESCE(L.NB_PIECES_MODIFIE, 0), SUM(LI.MONTANT) AS MONTANTLIQUIDATION "
                "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID") +
              T(kLigne) +
              T("WHERE L.LIQUIDATION_ID = :ID AND LI.REIMPUTATION_ID IS NULL GROUP BY B.NUMERO, M.NUMERO, SR.CODE, "
                "SR.LIBELLE, CR.NUMERO, CR.LIBELLE, L.REFERENCE, L.NB_PIECES_MODIFIE");
        break;
    case TMembre::Recettes: {
        const TSource* s = nullptr;
        for (const TSource& x : kSourcesRecettes)
            if (x.sorte == sorte) s = &x;
        // A kind that is not in the table falls back to the first source.
        if (!s) s = &kSourcesRecettes[0];
        QString from = T(s->from);
        from.replace(T(" JOIN BORDEREAUX B"), T(kLigne) + T(" JOIN BORDEREAUX B"));
        // The GROUP BY has to name the plain columns selected, so O.MONTANT is added to it when
        // the amount is not a SUM.
        sql = T("SELECT B.NUMERO, O.NUMERO") + codes + T(", O.REFERENCE, O.NB_PIECES_MODIFIE, ") + T(s->montant) + from +
              T("O.ORDRE_RECETTES_ID = :ID GROUP BY B.NUMERO, O.NUMERO, SR.CODE, SR.LIBELLE, CR.NUMERO, CR.LIBELLE, "
                "O.REFERENCE, O.NB_PIECES_MODIFIE") +
              (s->somme ? T() : T(", O.MONTANT"));
        break;
    }
    case TMembre::Reversements:
        sql = T("SELECT B.NUMERO, O.NUMERO") + codes +
              T(", R.REFERENCE, R.NB_PIECES_MODIFIE, R.MONTANT FROM REVERSEMENTS R JOIN ORDRES_REVERSEMENT O ON "
                "O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID") +
              T(kLigne) + T(" JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE R.REVERSEMENT_ID = :ID");
        break;
    case TMembre::Reductions: {
        const TSource* s = nullptr;
        for (const TSource& x : kSourcesReductions)
            if (x.sorte == sorte) s = &x;
        if (!s) s = &kSourcesReductions[0];
        QString from = T(s->from);
        from.replace(T(" JOIN BORDEREAUX B"), T(kLigne) + T(" JOIN BORDEREAUX B"));
        // DISTINCT folds the rows of an order that has several entries on one service and account,
        // the amount being the order's own.
        sql = T("SELECT DISTINCT B.NUMERO, O.NUMERO") + codes + T(", O.REFERENCE, O.NB_PIECES_MODIFIE, O.MONTANT") + from +
              T("O.ORDRE_ANNUL_RECETTE_ID = :ID");
        break;
    }
    }
    try {
        db::NamedValues v{{T("ID"), static_cast<long long>(id)}};
        // Among these queries only the reductions' contain :ETAB; the others find the document by
        // its id alone. The value is therefore bound only when the text asks for it.
        if (sql.contains(T(":ETAB"))) v.push_back({T("ETAB"), session_.etablissementId});
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        if (q->Eof()) return 2;
        doc.id = id;
        doc.sorte = sorte;
        doc.bordereau = q->Fields(0).AsString();
        doc.numero = q->Fields(1).AsString();
        doc.service = q->Fields(2).AsString().trimmed();
        doc.compte = q->Fields(3).AsString().trimmed();
        doc.reference = q->Fields(4).AsString().trimmed();
        // A null count reads as 0, as it does in MajNbPieces, so both methods compare nbListe with
        // the same value.
        doc.nbPieces = q->Fields(5).IsNull() ? 0 : q->Fields(5).AsInteger();
        doc.montant = q->Fields(6).AsCurrency();
        return doc.nbPieces != nbListe ? 1 : 0;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T(definition(membre_).erreurInfos), NomClasse() + T(".InfosCourantInchangees"));
        // Rethrown because a return code would be taken for an answer about the document.
        throw;
    }
}

namespace {

// The connection's writes are journalled as relative moves of a running total while it lives, and
// no longer once it is gone, whichever way the scope is left: a mark left behind by a failed update
// would let the connection's later writes of a slip's total pass for moves no change conflicts with.
class MouvementDeCumul {
  public:
    // If this statement fails the constructor throws, no object exists and the destructor does not
    // run.
    explicit MouvementDeCumul(db::Connection& c) : c_(c) { db::Run(c_, T("SET @qor_journal_cumul = 1")); }
    // May run while another exception is unwinding the stack, where a second one escaping would
    // end the program; hence the catch of everything.
    ~MouvementDeCumul() {
        try {
            db::Run(c_, T("SET @qor_journal_cumul = NULL"));
        } catch (...) {
            // A connection that cannot take the statement ends its session, and the mark with it.
        }
    }
    // A copy would clear the mark when destroyed, while the first object still counts on it.
    MouvementDeCumul(const MouvementDeCumul&) = delete;
    MouvementDeCumul& operator=(const MouvementDeCumul&) = delete;

  private:
    db::Connection& c_;
};

}  // namespace

// Stores n as the document's count and moves the parent counter and the later slips' running
// totals by the same difference. The order matters: lock the document, compare its count with
// nbListe, find its slip, write, commit. There is a single Commit, at the end, so the earlier
// exits leave without it. The result is Sauvee, Refusee when the data changed in the meantime, or
// Impossible with the reason.
TResultatMaj TdmHistorique::MajNbPieces(std::int64_t id, int nbListe, int n) {
    const TDefinition& d = definition(membre_);
    const db::Value cle(static_cast<long long>(id));
    const QString detail = NomClasse() + T(".MajNbPieces");
    // Logs the cause and gives the same cause to the user in the returned outcome.
    auto impossible = [&](const QString& quoi) {
        dm_.ServerLogClient().AddMsgError(T("PILVO : Mise à jour de la BD impossible : ") + quoi, detail);
        return TResultatMaj{IssueMaj::Impossible, T("Mise à jour de la BD impossible : ") + quoi};
    };
    // Tested before the transaction opens, so an out-of-range value takes no lock and leaves no
    // log entry. Both 0 and 9999 are accepted.
    if (n < 0 || n > 9999) return {IssueMaj::Impossible, T("Le nombre de pièces justificatives va de 0 à 9999.")};
    try {
        TransactionGuard tx(dm_);
        auto c = [&]() -> db::Connection& { return dm_.MyConnection(); };
        // The document locked first: a second user on it waits here, then reads what the first stored.
        auto doc = db::OpenStatement(c(), T("SELECT COALESCE(NB_PIECES_MODIFIE, 0) FROM %1 WHERE %2 = :ID FOR UPDATE").arg(T(d.table), T(d.cle)),
                                     {{T("ID"), cle}});
        if (doc->Eof()) return impossible(T("le document n'existe plus."));
        const int ancien = doc->Fields(0).AsInteger();
        // Two users both see 3 and the first stores 5: the second then reads 5 against the 3 of
        // its list and is refused instead of overwriting it.
        if (ancien != nbListe) return {IssueMaj::Refusee, textes::ModifieParAutre()};
        auto bordereau = db::OpenStatement(c(), T(d.bordereau), {{T("ID"), cle}});
        if (bordereau->Eof()) return impossible(T("le bordereau du document n'existe plus."));
        const long long numero = bordereau->Fields(1).AsLargeInt();
        // Optional callback, run when the document is locked and compared but nothing is written
        // yet.
        if (sonde_) sonde_();
        // Negative when pieces are removed: going from 5 to 2 gives -3. With an unchanged count it
        // is 0 and the updates still run, moving nothing.
        const int delta = n - ancien;
        // The document's count is set outright, being locked and just compared. The counters after
        // it are shared with other documents, so they are moved by the difference and never set.
        db::Run(c(), T("UPDATE %1 SET NB_PIECES_MODIFIE = :N WHERE %2 = :ID").arg(T(d.table), T(d.cle)), {{T("N"), n}, {T("ID"), cle}});
        if (d.parent) db::Run(c(), T(d.parent), {{T("D"), delta}, {T("ID"), cle}});
        {
            // A relative move of a running total: two users changing two documents of one origin both
            // move the later slips, and the change journal must not take that for a conflict.
            const MouvementDeCumul cumul(c());
            // The comparison is strict, so the document's own slip keeps its total: going from 3
            // to 5 on slip 12 adds 2 to slips 13 and after. Only slips of the same establishment
            // and origin move, and a null total counts as 0.
            db::Run(c(),
                    T("UPDATE BORDEREAUX SET TOTAL_NB_PIECES_ANTERIEURS = COALESCE(TOTAL_NB_PIECES_ANTERIEURS, 0) + :D "
                      "WHERE ETABLISSEMENT_ID = :ETAB AND UPPER(ORIGINE) = :O AND NUMERO > :NUM"),
                    {{T("D"), delta}, {T("ETAB"), session_.etablissementId}, {T("O"), T(d.origine)}, {T("NUM"), numero}});
        }
        // The block above has ended, so the journal mark is already cleared when the commit runs.
        tx.Commit();
        return {IssueMaj::Sauvee, QString()};
    } catch (const EConcurrence&) {
        return {IssueMaj::Refusee, textes::ModifieParAutre()};
    } catch (const db::DbConflict&) {
        // Handlers are tried in order, so the conflict stays ahead of the general database error
        // in order to be reported as a refusal.
        return {IssueMaj::Refusee, textes::ModifieParAutre()};
    } catch (const db::DbError& e) {
        return impossible(e.text());
    }
}

namespace {

// The columns every feuillet part gives, in this order: id, date, slip, number, service code and
// label, account number and label, amount, reference, pieces, rejection id, kind, document flag,
// certificate flag, service type and rank.
const char* const kServiceCompte = "SR.CODE, SR.LIBELLE, CR.NUMERO, CR.LIBELLE";

// Joins three parts: the liquidations (kind 1), the issuing side of the certificates (kind 2) and
// their receiving side (kind 3). A UNION matches columns by position, so a column added to one
// part must be added to the others at the same place, and Edition's indexes adjusted.
QString partiesEditionMandats(bool unService) {
    const QString service = unService ? T(" AND SR.CODE = :CODE") : T();
    const QString commun = T(" JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID ");
    // The service filter bears on SR, which each part reaches from its own budget line. With a
    // service chosen, the two sides of a certificate are thus kept or dropped independently.
    const QString ou = T(" WHERE L.ETABLISSEMENT_ID = :ETAB AND UPPER(M.EDITE) = 'O' AND B.DATE_EDITION IS NOT NULL") + service;
    // Leaves out the rows that certificates created, because the two other parts bring them in as
    // movements.
    const QString liquidations =
        T("SELECT L.LIQUIDATION_ID, B.DATE_MANDATEMENT, B.NUMERO AS BNUM, M.NUMERO AS MNUM, %1, SUM(LI.MONTANT), L.REFERENCE, "
          "COALESCE(L.NB_PIECES_MODIFIE, 0), L.REJET_ID, 1 AS SORTE, 1, 0, SR.TYPE_SERVICE AS TS, SR.ORDRE AS OS "
          "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID")
            .arg(T(kServiceCompte)) +
        commun + T("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID") + T(kLigne) + ou +
        T(" AND LI.REIMPUTATION_ID IS NULL GROUP BY L.LIQUIDATION_ID, B.DATE_MANDATEMENT, B.NUMERO, M.NUMERO, SR.CODE, SR.LIBELLE, "
          "CR.NUMERO, CR.LIBELLE, L.REFERENCE, L.NB_PIECES_MODIFIE, L.REJET_ID, SR.TYPE_SERVICE, SR.ORDRE");
    // Shared by both sides of a certificate: S0 is the row the reallocation starts from and X the
    // rows that carry its id. The issuing side takes its service and account from S0, the
    // receiving side from X, and both read the amount on X.
    const QString certificat =
        T(" FROM REIMPUTATIONS R JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = R.CERTIFICAT_REIMPUTATION_ID "
          "JOIN LIQUIDATIONS_IMPUTATIONS S0 ON S0.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID "
          "JOIN LIQUIDATIONS_IMPUTATIONS X ON X.REIMPUTATION_ID = R.REIMPUTATION_ID "
          "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = S0.LIQUIDATION_ID") +
        commun;
    // The amount is negated: moving 50 between two accounts prints -50 here and 50 on the
    // receiving side. Both flags are 0, so the line counts neither as a document nor as a
    // certificate. A rejected reallocation gives no line on this side.
    const QString emission =
        T("SELECT S0.LIQUIDATION_IMPUTATION_ID, CE.DATE_EDITION, B.NUMERO, M.NUMERO, %1, -SUM(X.MONTANT), "
          "CONCAT('CERT. REIMPUTATION N°', CE.NUMERO), 0, R.REJET_ID, 2, 0, 0, SR.TYPE_SERVICE, SR.ORDRE")
            .arg(T(kServiceCompte)) +
        certificat + T("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = S0.IMPUTATION_ID") + T(kLigne) + ou +
        T(" AND R.REJET_ID IS NULL GROUP BY S0.LIQUIDATION_IMPUTATION_ID, CE.CERTIFICAT_REIMPUTATION_ID, CE.DATE_EDITION, CE.NUMERO, "
          "B.NUMERO, M.NUMERO, SR.CODE, SR.LIBELLE, CR.NUMERO, CR.LIBELLE, R.REJET_ID, SR.TYPE_SERVICE, SR.ORDRE");
    // Carries the certificate flag, so a certificate is counted on the receiving account only. A
    // rejected one still gives this line, but LignesFeuillet adds it as zero; as its issuing line
    // is absent, neither account's total moves.
    const QString reception =
        T("SELECT MIN(X.LIQUIDATION_IMPUTATION_ID) - 1, CE.DATE_EDITION, B.NUMERO, M.NUMERO, %1, SUM(X.MONTANT), "
          "CONCAT('CERT. REIMPUTATION N°', CE.NUMERO), 0, R.REJET_ID, 3, 0, 1, SR.TYPE_SERVICE, SR.ORDRE")
            .arg(T(kServiceCompte)) +
        certificat + T("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID") + T(kLigne) + ou +
        T(" GROUP BY CE.CERTIFICAT_REIMPUTATION_ID, CE.DATE_EDITION, CE.NUMERO, B.NUMERO, M.NUMERO, SR.CODE, SR.LIBELLE, CR.NUMERO, "
          "CR.LIBELLE, R.REJET_ID, SR.TYPE_SERVICE, SR.ORDRE");
    // TS, OS and MNUM are aliases of the first part, 5 and 7 the positions of the service code and
    // the account number. Sorting by mandate number within an account keeps a mandate's
    // liquidations together, which Edition needs to count it once.
    return liquidations + T(" UNION ") + emission + T(" UNION ") + reception + T(" ORDER BY TS, OS, 5, 7, MNUM, 1");
}

// Joins the four revenue sources with the two sides of the certificates. A reallocated row comes
// from either an entered receipt or an external invoice, so both are joined with LEFT JOIN and
// COALESCE takes the order from whichever is present.
QString partiesEditionRecettes(bool unService) {
    const QString service = unService ? T(" AND I.SERVICE_ID = :CODE") : T();
    QStringList parts;
    // The orders' own documents: kinds 1 (entered), 4 (invoices for services), 5 (their corrections), 6 (external invoices).
    const int sortes[] = {1, 4, 5, 6};
    for (int k = 0; k < 4; ++k) {
        const TSource& src = kSourcesRecettes[k];
        QString from = T(src.from);
        from.replace(T(" JOIN BORDEREAUX B"), T(kLigne) + T(" JOIN BORDEREAUX B"));
        // The first source is identified by its entry and not by its order, so an order with two
        // entries gives two lines. The strings fill %1 to %3 in one call; the number then takes
        // %4, the only marker left.
        QString p = T("SELECT %1, B.DATE_EDITION, B.NUMERO AS BNUM, O.NUMERO AS ONUM, %2, %3, O.REFERENCE, O.NB_PIECES_MODIFIE, "
                      "O.REJET_ID, %4 AS SORTE, 1, 0, SR.TYPE_SERVICE, SR.ORDRE")
                        .arg(k == 0 ? T("RS.RECETTE_SAISIE_ID") : T("O.ORDRE_RECETTES_ID"), T(kServiceCompte), T(src.montant))
                        .arg(sortes[k]) +
                    from + T("B.ETABLISSEMENT_ID = :ETAB AND B.DATE_EDITION IS NOT NULL") + service;
        if (src.somme)
            p += T(" GROUP BY %1, B.DATE_EDITION, B.NUMERO, O.NUMERO, SR.CODE, SR.LIBELLE, CR.NUMERO, CR.LIBELLE, O.REFERENCE, "
                   "O.NB_PIECES_MODIFIE, O.REJET_ID, SR.TYPE_SERVICE, SR.ORDRE")
                     .arg(k == 0 ? T("RS.RECETTE_SAISIE_ID") : T("O.ORDRE_RECETTES_ID"));
        parts << p;
    }
    // The two sides of a certificate.
    const QString certificat =
        T(" FROM REIMPUTATIONS R JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = R.CERTIFICAT_REIMPUTATION_ID "
          "JOIN RECETTES_IMPUTATIONS S0 ON S0.RECETTE_IMPUTATION_ID = R.RECETTE_IMPUTATION_ID "
          "JOIN RECETTES_IMPUTATIONS X ON X.REIMPUTATION_ID = R.REIMPUTATION_ID "
          "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = S0.RECETTE_SAISIE_ID "
          "LEFT JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = S0.FACTURE_EXT_ID "
          "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = COALESCE(RS.ORDRE_RECETTES_ID, F.ORDRE_RECETTES_ID) "
          "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID ");
    const QString ou = T(" WHERE B.ETABLISSEMENT_ID = :ETAB AND B.DATE_EDITION IS NOT NULL") + service;
    // The issuing line bears the slip's date when the source row is an original one or its
    // MONTANT_REIMPUTE is 0. When that row itself came from an earlier reallocation, it bears the
    // certificate's date.
    parts << T("SELECT S0.RECETTE_IMPUTATION_ID, CASE WHEN S0.REIMPUTATION_ID IS NULL OR S0.MONTANT_REIMPUTE = 0 THEN B.DATE_EDITION "
               "ELSE CE.DATE_EDITION END, B.NUMERO, O.NUMERO, %1, -SUM(X.MONTANT), CONCAT('CERT. REIMPUTATION N°', CE.NUMERO), 0, "
               "R.REJET_ID, 2, 0, 0, SR.TYPE_SERVICE, SR.ORDRE")
                     .arg(T(kServiceCompte)) +
                 certificat + T("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = S0.IMPUTATION_ID") + T(kLigne) + ou +
                 T(" AND R.REJET_ID IS NULL GROUP BY S0.RECETTE_IMPUTATION_ID, S0.REIMPUTATION_ID, S0.MONTANT_REIMPUTE, "
                   "CE.CERTIFICAT_REIMPUTATION_ID, CE.DATE_EDITION, CE.NUMERO, B.DATE_EDITION, B.NUMERO, O.NUMERO, SR.CODE, "
                   "SR.LIBELLE, CR.NUMERO, CR.LIBELLE, R.REJET_ID, SR.TYPE_SERVICE, SR.ORDRE");
    // The receiving side, with a positive amount, the certificate's date and the certificate flag.
    // Unlike the issuing side it keeps rejected reallocations, which are printed but not totalled.
    parts << T("SELECT MIN(X.RECETTE_IMPUTATION_ID) - 1, CE.DATE_EDITION, B.NUMERO, O.NUMERO, %1, SUM(X.MONTANT), "
               "CONCAT('CERT. REIMPUTATION N°', CE.NUMERO), 0, R.REJET_ID, 3, 0, 1, SR.TYPE_SERVICE, SR.ORDRE")
                     .arg(T(kServiceCompte)) +
                 certificat + T("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID") + T(kLigne) + ou +
                 T(" GROUP BY CE.CERTIFICAT_REIMPUTATION_ID, CE.DATE_EDITION, CE.NUMERO, B.NUMERO, O.NUMERO, SR.CODE, SR.LIBELLE, "
                   "CR.NUMERO, CR.LIBELLE, R.REJET_ID, SR.TYPE_SERVICE, SR.ORDRE");
    // Service code and account number come first, as LignesFeuillet requires. Within an account
    // the lines follow their date, then slip, order, kind and reference.
    return parts.join(T(" UNION ")) + T(" ORDER BY 5, 7, 2, BNUM, ONUM, SORTE, 10");
}

// Needs no UNION, as a reversement has one source and no certificate line. The entry date is
// selected last, for the sort alone, so the positions read by Edition do not shift.
QString partiesEditionReversements(bool unService) {
    return T("SELECT R.REVERSEMENT_ID, B.DATE_EDITION, B.NUMERO AS BNUM, O.NUMERO AS ONUM, %1, R.MONTANT, R.REFERENCE, "
             "R.NB_PIECES_MODIFIE, O.REJET_ID, 1, 1, 0, SR.TYPE_SERVICE, SR.ORDRE, R.DATE_SAISIE AS DS FROM REVERSEMENTS R "
             "JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID JOIN BORDEREAUX B ON "
             "B.BORDEREAU_ID = O.BORDEREAU_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID")
               .arg(T(kServiceCompte)) +
           T(kLigne) + T("WHERE R.ETABLISSEMENT_ID = :ETAB AND B.DATE_EDITION IS NOT NULL") +
           (unService ? T(" AND I.SERVICE_ID = :CODE") : T()) + T(" ORDER BY 5, 7, DS, BNUM, ONUM");
}

// The three sources all give kind 1, so the report prints each line as a numbered document.
QString partiesEditionReductions(bool unService) {
    QStringList parts;
    for (const TSource& src : kSourcesReductions) {
        QString from = T(src.from);
        from.replace(T(" JOIN BORDEREAUX B"), T(kLigne) + T(" JOIN BORDEREAUX B"));
        // The first source takes the entry's own amount: an order of 80 split into 50 and 30 over
        // two accounts prints 50 under one and 30 under the other. The two others print the
        // order's amount.
        parts << T("SELECT DISTINCT O.ORDRE_ANNUL_RECETTE_ID, B.DATE_EDITION, B.NUMERO AS BNUM, O.NUMERO AS ONUM, %1, %2, O.REFERENCE, "
                   "O.NB_PIECES_MODIFIE, O.REJET_ID, 1, 1, 0, SR.TYPE_SERVICE, SR.ORDRE")
                         .arg(T(kServiceCompte), src.sorte == 1 ? T("AS0.MONTANT") : T("O.MONTANT")) +
                     from + T("B.DATE_EDITION IS NOT NULL AND SR.ETABLISSEMENT_ID = :ETAB") +
                     (unService ? T(" AND I.SERVICE_ID = :CODE") : T());
    }
    return parts.join(T(" UNION ")) + T(" ORDER BY 5, 7, BNUM, ONUM");
}

}  // namespace

// Reads the ledger's lines in the order LignesFeuillet expects, service then account. Selection 1
// limits them to the service in code, as in the list. Nothing is caught here, so a database error
// reaches the caller; a query without rows gives an empty vector.
std::vector<TLigneFeuillet> TdmHistorique::Edition(int selection, const QString& code) {
    const bool unService = selection == 1;
    QString sql;
    switch (membre_) {
    case TMembre::Mandats: sql = partiesEditionMandats(unService); break;
    case TMembre::Recettes: sql = partiesEditionRecettes(unService); break;
    case TMembre::Reversements: sql = partiesEditionReversements(unService); break;
    case TMembre::Reductions: sql = partiesEditionReductions(unService); break;
    }
    db::NamedValues v{{T("ETAB"), session_.etablissementId}};
    if (unService) v.push_back({T("CODE"), code.trimmed()});
    std::vector<TLigneFeuillet> lignes;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    QString compte, service, dernierMandat;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneFeuillet l;
        l.date = q->Fields(1).AsDate();
        l.bordereau = q->Fields(2).AsString();
        l.numero = q->Fields(3).AsString();
        l.codeService = q->Fields(4).AsString().trimmed();
        l.libelleService = q->Fields(5).AsString().trimmed();
        l.compte = q->Fields(6).AsString().trimmed();
        l.libelleCompte = q->Fields(7).AsString().trimmed();
        l.montant = q->Fields(8).AsCurrency();
        l.reference = q->Fields(9).AsString().trimmed();
        l.pieces = q->Fields(10).IsNull() ? 0 : q->Fields(10).AsInteger();
        // Any rejection id marks the line as rejected; the id itself is not kept.
        l.rejet = !q->Fields(11).IsNull();
        l.sorte = q->Fields(12).AsInteger();
        // A rejected reversement prints its own (positive) amount under "REJET", the others minus theirs.
        l.montantRejet = membre_ == TMembre::Reversements ? l.montant : -l.montant;
        l.nbCertificats = q->Fields(14).AsInteger();
        // The last mandate is forgotten at each new service or account, so a mandate charged to
        // two accounts counts once in each.
        if (l.codeService != service || l.compte != compte) {
            service = l.codeService;
            compte = l.compte;
            dernierMandat.clear();
        }
        // Mandates ignore the query's document flag, which is 1 for each liquidation. Two
        // successive liquidations of mandate 12 on one account therefore give 1 for the first and
        // no count for the second. Certificate lines in between leave dernierMandat as it is.
        if (membre_ == TMembre::Mandats) {
            // Two liquidations of one mandate count one mandate of the account.
            if (l.sorte == 1 && l.numero != dernierMandat) {
                l.nbDocuments = 1;
                dernierMandat = l.numero;
            }
        } else {
            l.nbDocuments = q->Fields(13).AsInteger();
        }
        lignes.push_back(l);
    }
    return lignes;
}

}  // namespace qor::pilvo::histories
