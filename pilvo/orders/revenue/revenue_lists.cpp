// The lists of the revenue-slip window: the slips, the orders of one slip, the items awaiting a
// slip, and the issued orders as seven blocks (four kinds of order, three kinds of reimputation
// line) behind one grid, its printed list and its extraction. The list is built from the grid's
// block definitions, but keeps an invoice order's validated reimputation lines in the order's own
// block and finds its lines by their net amount (see BlocsListe).
#include <QRegularExpression>

#include "framework/main_data_module.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "pilvo/orders/slip_rows.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

namespace qor::pilvo::orders {

namespace {

using T = QString;

// Closes the dataset only when it is open. The loading methods call it before they replace a
// query's text, and most call it again in their catch block, so a failed load leaves a closed list
// instead of the rows of an earlier one.
void fermer(db::Dataset& q) {
    if (q.Active()) q.Close();
}

// The budget line of x, with its service, domain, activity and account, under the aliases the
// advanced criteria name.
QString imputation(const char* x) {
    // x is the column that holds the budget line's id, so its table must already be joined when
    // this text is appended. The alias O must exist too, because the last join reads O.ORIGINE.
    // The inner joins drop a row without budget line or service, while the left joins keep a line
    // that has no domain, activity or account.
    return T(" JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ") + T::fromLatin1(x) +
           T(" JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
             "JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
             "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
             "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
             "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
             "LEFT JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
             "LEFT JOIN ORIGINES_RECETTES ORI ON ORI.ORIGINE_RECETTE_ID = O.ORIGINE");
}

// Reads O.BORDEREAU_ID, so it can only follow a text that has already joined ORDRES_RECETTES as O.
// Like the other fragments it begins with a space, which lets them be put end to end.
const QString kSlip = QStringLiteral(" JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID");
// Opens the WHERE clause of every block, so whatever is appended has to begin with AND. The test
// on the edition date keeps out orders whose slip is numbered but not yet printed.
const QString kIssued = QStringLiteral(
    " WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'RC' AND B.DATE_EDITION IS NOT NULL");
// What is left on a line after reimputation: a line of 100.00 with 30.00 reimputed counts for
// 70.00. The parentheses matter, because the text is pasted as it stands into comparisons and in
// place of a column name in the criteria.
const QString kNet = QStringLiteral("(RI.MONTANT - RI.MONTANT_REIMPUTE)");

// One block of issued orders: where its rows come from and which of its columns the selection tests.
struct Bloc {
    // Tells the blocks apart where the kind cannot, since blocks 5, 6 and 7 share kind 6. The list
    // tests it for 1 and 4, and the detail of a row for 1, 2, 3 and 5.
    int numero;         // 1 to 7
    int genre;          // the grid's kind: 1 to 4, 6 for a reimputation line
    // The aliases defined here are relied on elsewhere: O, B, I, SREF, D, A, COREF and ORI in
    // every block, RI where there are revenue lines, and RE in the reimputation blocks.
    QString from;       // FROM ... with every join; the WHERE follows
    // May differ from the amount the row shows, which comes from `somme`.
    QString montant;    // the amount a selection by amount (and an advanced "O.MONTANT") tests
    QString date;       // the block's date
    QString rejet;      // the block's reject
    // For a reimputation block this is the plain net expression, not an aggregate, so the total
    // has to wrap it in SUM itself.
    QString somme;      // the row amount of an order block (an aggregate)
    // Decides three things: whether the SELECT is grouped, whether the total adds its own SUM, and
    // whether criteria on the slip's date and the order's reject are redirected to the
    // reimputation's.
    bool ligne = false; // one row per reimputation line
};

// Built once on first use. The order of the entries is part of the contract: BlocsListe keeps the
// first six and alters index 3, and ChargerLignesImputationRecette reads indexes 0 to 3 directly.
// A new block must therefore not be inserted before these.
const std::vector<Bloc>& Blocs() {
    static const std::vector<Bloc> b = {
        {1, 1,
         T(" FROM ORDRES_RECETTES O") + kSlip +
             T(" JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
               "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID AND RI.REIMPUTATION_ID IS NULL") +
             imputation("RI.IMPUTATION_ID"),
         kNet, T("B.DATE_EDITION"), T("O.REJET_ID"), T("SUM(RI.MONTANT - RI.MONTANT_REIMPUTE)")},
        {2, 2,
         T(" FROM ORDRES_RECETTES O") + kSlip + T(" JOIN MEMOIRES M ON M.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID") +
             imputation("M.IMPUTATION_ID"),
         T("O.MONTANT"), T("B.DATE_EDITION"), T("O.REJET_ID"), T("SUM(M.MONTANT)")},
        {3, 3,
         T(" FROM ORDRES_RECETTES O") + kSlip +
             T(" JOIN RECTIFS_MEMOIRE R ON R.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
               "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID") +
             imputation("M.IMPUTATION_ID"),
         T("O.MONTANT"), T("B.DATE_EDITION"), T("O.REJET_ID"), T("SUM(R.MONTANT)")},
        // In the grid, an invoice order shows its lines' net amount, but a selection by amount finds it by the
        // order's own amount: an order of several invoices is looked for by the total its slip printed.
        {4, 4,
         T(" FROM ORDRES_RECETTES O") + kSlip +
             T(" JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
               "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID AND RI.REIMPUTATION_ID IS NULL") +
             imputation("RI.IMPUTATION_ID"),
         T("O.MONTANT"), T("B.DATE_EDITION"), T("O.REJET_ID"), T("SUM(RI.MONTANT - RI.MONTANT_REIMPUTE)")},
        {5, 6,
         T(" FROM RECETTES_IMPUTATIONS RI JOIN REIMPUTATIONS RE ON RE.REIMPUTATION_ID = RI.REIMPUTATION_ID "
           "JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = RE.CERTIFICAT_REIMPUTATION_ID "
           "AND CE.DATE_EDITION IS NOT NULL "
           "JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
           "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID") +
             kSlip + imputation("RI.IMPUTATION_ID"),
         kNet, T("CE.DATE_EDITION"), T("RE.REJET_ID"), kNet, true},
        {6, 6,
         T(" FROM RECETTES_IMPUTATIONS RI JOIN REIMPUTATIONS RE ON RE.REIMPUTATION_ID = RI.REIMPUTATION_ID "
           "AND RE.NUMERO IS NOT NULL "
           "JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
           "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID") +
             kSlip + imputation("RI.IMPUTATION_ID"),
         kNet, T("RE.DATE_VALIDATION"), T("RE.REJET_ID"), kNet, true},
        {7, 6,
         T(" FROM RECETTES_IMPUTATIONS RI JOIN REIMPUTATIONS RE ON RE.REIMPUTATION_ID = RI.REIMPUTATION_ID "
           "AND RE.NUMERO IS NOT NULL "
           "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
           "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = F.ORDRE_RECETTES_ID") +
             kSlip + imputation("RI.IMPUTATION_ID"),
         kNet, T("RE.DATE_VALIDATION"), T("RE.REJET_ID"), kNet, true},
    };
    // Returned by reference to a static vector, so blocsDuGenre can hand out pointers to its
    // elements.
    return b;
}

// The printed list and the extraction: the grid's blocks, except that an invoice order keeps in its
// own block the lines reimputed once their reimputation is validated (with the order's amount and
// the slip's date, like its other lines), and that its lines are found by their net amount, as the
// list prints them line by line. So the invoice reimputation lines have no block of their own there.
const std::vector<Bloc>& BlocsListe() {
    // Works on a copy, so the changes below never reach the grid, the total or the detail queries,
    // which all read Blocs().
    static const std::vector<Bloc> b = [] {
        // Keeps blocks 1 to 6 and leaves out block 7, the invoice reimputation lines. Keeping it
        // would print a validated line twice, once there and once in the widened invoice block.
        std::vector<Bloc> r(Blocs().begin(), Blocs().begin() + 6);
        Bloc& factures = r[3];
        // The whole FROM is rebuilt because the change lies inside a join condition: a line is
        // accepted when it was never reimputed, or when its reimputation has a validation date. A
        // line whose reimputation is still to be validated stays out.
        factures.from =
            T(" FROM ORDRES_RECETTES O") + kSlip +
            T(" JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID AND (RI.REIMPUTATION_ID IS NULL "
              "OR EXISTS (SELECT 1 FROM REIMPUTATIONS RV WHERE RV.REIMPUTATION_ID = RI.REIMPUTATION_ID "
              "AND RV.DATE_VALIDATION IS NOT NULL))") +
            imputation("RI.IMPUTATION_ID");
        // As this is no longer O.MONTANT, criteresDuBloc also rewrites the criteria that name the
        // order's amount. For an invoice order of 500.00 with lines of 300.00 and 200.00, a
        // selection on 300.00 finds the first line in the list, while the grid finds the order
        // only with 500.00.
        factures.montant = kNet;
        return r;
    }();
    // The lambda above runs once, and later calls return the same adjusted vector.
    return b;
}

// A column name of the criteria's own text, as a whole word whatever its case.
QRegularExpression mot(const char* nom) {
    // The dot in the lookbehind stops a match inside a longer qualified name, and the lookahead
    // stops one inside a longer column name: O.MONTANT is found in "O.MONTANT > 5" but not in
    // "RIO.MONTANT" or "O.MONTANT_X". Escaping the name makes its own dot literal.
    return QRegularExpression(T("(?<![A-Za-z0-9_.])") + QRegularExpression::escape(T::fromLatin1(nom)) +
                                  T("(?![A-Za-z0-9_])"),
                              QRegularExpression::CaseInsensitiveOption);
}

// The criteria of one block: the amount, date and reject a criterion names (by placeholder, or by the
// order's own column) become the block's. Only the program's criteria text is touched; the values
// stay parameters.
CritereList criteresDuBloc(const CritereList& criteres, const Bloc& b) {
    // The three patterns are static, so they are compiled once and not for every block of every
    // query.
    static const QRegularExpression montant = mot("O.MONTANT");
    static const QRegularExpression date = mot("B.DATE_EDITION");
    static const QRegularExpression rejet = mot("O.REJET_ID");
    // Each block needs its own rewriting, so the work is done on a copy. Changing the caller's
    // list would leave the first block's columns in the text given to the next ones.
    CritereList r = criteres;
    // Both texts of a criterion are treated, since a yes/no criterion carries its test in
    // conditionOuiNon and the others in expression.
    for (objCritereSelection& c : r)
        for (QString* texte : {&c.expression, &c.conditionOuiNon}) {
            // The placeholders are replaced in every block, unlike the plain column names below,
            // which are touched only where the block's own column is different.
            texte->replace(T("<$$MONTANT$$>"), b.montant);
            texte->replace(T("<$$DATE$$>"), b.date);
            texte->replace(T("<$$REJET$$>"), b.rejet);
            // Blocks 2 and 3, and block 4 in the grid, already test O.MONTANT and need no change.
            // In block 1, "O.MONTANT" becomes the net amount of the line.
            if (b.montant != T("O.MONTANT")) texte->replace(montant, b.montant);
            // The order blocks already use B.DATE_EDITION and O.REJET_ID. In block 6, a criterion
            // "O.REJET_ID IS NOT NULL" becomes "RE.REJET_ID IS NOT NULL", so the line is judged by
            // its reimputation's reject and not by that of the order it came from.
            if (b.ligne) {
                texte->replace(date, b.date);
                texte->replace(rejet, b.rejet);
            }
        }
    // The number and order of the criteria are unchanged, so conditions that refer to them still
    // fit the rewritten list.
    return r;
}

// Gives the letter compared with O.ORIGINE: 2 gives "M" and 4 gives "T". An index outside 0 to 4
// falls back to "I", so the :ORIGINE parameter always has a value.
const char* lettreOrigine(int origine) {
    static const char* const lettres[] = {"I", "X", "M", "E", "T"};
    return origine >= 0 && origine < 5 ? lettres[origine] : "I";
}

// The condition the selection adds to a block.
QString conditionBloc(const TSelectionOrdres& s, const Bloc& b) {
    // Each result is either empty or begins with " AND ", so it can be added directly after
    // kIssued. The parameter names used here must match those filled by valeursSelection, which
    // switches on the same types.
    switch (s.type) {
        case slService: return T(" AND I.SERVICE_ID = :SELECTION");
        case slDomaine: return T(" AND I.DOMAINE_ID = :SELECTION");
        case slActivite: return T(" AND I.ACTIVITE_ID = :SELECTION");
        case slCompte: return T(" AND I.COMPTE_ID = :SELECTION");
        // The bounds are strict and valeursSelection sets them one cent either side of the
        // requested amount. The tested column is the block's own, so one selection can compare an
        // order total in one block and a line's net in another.
        case slMontant: return T(" AND ") + b.montant + T(" > :MONTANT_MIN AND ") + b.montant + T(" < :MONTANT_MAX");
        // Both ends are included. The date is the slip's for an order, the certificate's edition
        // date in block 5 and the validation date in blocks 6 and 7.
        case slDate: return T(" AND ") + b.date + T(" BETWEEN :DATE_DEBUT AND :DATE_FIN");
        case slOrigine: return T(" AND O.ORIGINE = :ORIGINE");
        // The criteria are adapted to the block before the text is assembled, so the same user
        // conditions give a different SQL text in each block but keep the same values.
        case slAvancee: {
            const QString c = TdmBordereauxRecette::ConditionSelectionAvancee(s.conditions, criteresDuBloc(s.criteres, b),
                                                                              s.operateurs);
            // With no condition nothing is added, since a lone AND would make the query invalid.
            return c.isEmpty() ? QString() : T(" AND ") + c;
        }
        // Any other type means no filter, and every issued order of the establishment is listed.
        default: return QString();
    }
}

// The grid: thirteen columns per block, then the amount the total counts (0 when rejected).
QString requeteGrille(const TSelectionOrdres& s) {
    // UNION ALL matches columns by position and takes their names from the first block, so the two
    // SELECT lists below must keep the same columns in the same order.
    QStringList blocs;
    for (const Bloc& b : Blocs()) {
        // The condition is computed for each block, because its amount, date and reject columns
        // vary.
        const QString where = kIssued + conditionBloc(s, b);
        // An order gives one row per pair of service code and account number. Two lines of 60.00
        // and 40.00 on the same pair show as one row of 100.00, and a third line on another
        // account adds a second row with the same ID. The reversal id can only be read where the
        // block has RI lines; the mémoire blocks give 0.
        if (!b.ligne)
            blocs << T("SELECT O.ORDRE_RECETTES_ID AS ID, %1 AS NUM, O.REJET_ID AS REJET, B.NUMERO AS NO_BORDEREAU, "
                       "O.NUMERO AS NO_ORDRE, SREF.CODE AS CodeService, COREF.NUMERO AS COMPTE, O.DEBITEUR AS DEBITEUR, "
                       "%2 AS MONTANT, B.DATE_EDITION AS DATE_EDITION, ORI.LIBELLE AS ORIGINE, O.REFERENCE AS REFERENCE, "
                       "%3 AS EXTOURNE")
                             .arg(b.genre)
                             .arg(b.somme, b.somme.contains(T("RI.")) ? T("COALESCE(MIN(RI.RECETTE_EXTOURNE_ID), 0)") : T("0")) +
                         b.from + where + T(" GROUP BY O.ORDRE_RECETTES_ID, SREF.CODE, COREF.NUMERO");
        else
            blocs << T("SELECT RI.RECETTE_IMPUTATION_ID AS ID, 6 AS NUM, %1 AS REJET, B.NUMERO AS NO_BORDEREAU, "
                       "O.NUMERO AS NO_ORDRE, SREF.CODE AS CodeService, COREF.NUMERO AS COMPTE, O.DEBITEUR AS DEBITEUR, "
                       "%2 AS MONTANT, %3 AS DATE_EDITION, ORI.LIBELLE AS ORIGINE, O.REFERENCE AS REFERENCE, "
                       "COALESCE(RI.RECETTE_EXTOURNE_ID, 0) AS EXTOURNE")
                             .arg(b.rejet, kNet, b.date) +
                         b.from + where;
    }
    // The blocks never give one row twice (each is grouped by its own key, or reads each line once).
    return blocs.join(T(" UNION ALL "));
}

// The grid's total of the amounts not rejected, asked of the server block by block without the
// grid's grouping and order.
QString requeteTotal(const TSelectionOrdres& s) {
    // Must use the same blocks and conditions as requeteGrille, or the total would no longer agree
    // with the rows shown.
    QStringList sommes;
    // Each block becomes a one-value subquery. An aggregate over no rows is NULL, and NULL added
    // to a number is NULL, so without the COALESCE a single empty block would wipe out the total.
    // A missing reject id is read as 0, which keeps the orders that were not rejected.
    for (const Bloc& b : Blocs())
        sommes << T("(SELECT COALESCE(") + (b.ligne ? T("SUM(") + kNet + T(")") : b.somme) + T(", 0)") + b.from + kIssued +
                      conditionBloc(s, b) + T(" AND COALESCE(") + b.rejet + T(", 0) = 0)");
    // With blocks worth 100.00, 0, 0, 50.00, 0, 0 and 20.00, the single row returned holds 170.00.
    return T("SELECT ") + sommes.join(T(" + ")) + T(" AS TOTAL");
}

// The keys are result column names, not table columns, because the order applies to the whole
// union. Sorting by account gives COMPTE, NO_BORDEREAU, NO_ORDRE, NUM, then ID, CodeService and
// DATE_EDITION, which are added because they were not there yet.
std::vector<db::OrderKey> ordreGrille(int tri) {
    QStringList c;
    // Put after the main key in most sorts, so that equal values follow the slip number, then the
    // order number, then the kind.
    const QStringList suite{T("NO_BORDEREAU"), T("NO_ORDRE"), T("NUM")};
    switch (tri) {
        case trServiceCompte: c = QStringList{T("CodeService"), T("COMPTE")} + suite; break;
        case trCompte: c = QStringList{T("COMPTE")} + suite; break;
        case trDate: c = QStringList{T("DATE_EDITION")} + suite; break;
        case trDebiteur: c = QStringList{T("DEBITEUR")} + suite; break;
        case trMontant: c = QStringList{T("MONTANT")} + suite; break;
        // The grid has neither a domain nor an activity column, so these two sorts come down to
        // slip and order number. The printed list does carry both codes and sorts on them.
        case trDomaine:
        case trActivite: c = suite; break;
        // The default sort puts service and account before the kind, which keeps the rows of one
        // order on the same budget line next to each other.
        default: c = QStringList{T("NO_BORDEREAU"), T("NO_ORDRE"), T("CodeService"), T("COMPTE"), T("NUM")};
    }
    // The rest of a row's key, so that pages follow one another.
    for (const QString& k : {T("ID"), T("CodeService"), T("COMPTE"), T("DATE_EDITION")})
        if (!c.contains(k)) c << k;
    std::vector<db::OrderKey> r;
    for (const QString& k : c) r.push_back({k, false});
    return r;
}

// The printed list and the extraction: one row per order and budget line, or per reimputation line.
QString requeteListe(const TSelectionOrdres& s) {
    // Uses BlocsListe and not Blocs, which is why its rows can differ from the grid's for invoice
    // orders under the same selection.
    QStringList blocs;
    for (const Bloc& b : BlocsListe()) {
        const QString where = kIssued + conditionBloc(s, b);
        // Shared by both forms of SELECT so that the first columns stay aligned across the union.
        // It needs no aggregate, since these values depend on the order and the budget line that
        // the order blocks are grouped by.
        const QString commun = T("B.NUMERO AS COLUMN3, O.NUMERO AS COLUMN4, SREF.CODE AS COLUMN5, D.CODE AS COLUMN6, "
                                 "A.CODE AS COLUMN7, COREF.NUMERO AS COLUMN8, O.DEBITEUR AS COLUMN9, ");
        if (!b.ligne) {
            // Recognises the blocks that read revenue lines, 1 and 4, by their sum. The mémoire
            // blocks have no RI alias, and naming one there would make the query fail.
            const bool lignes = b.somme.contains(T("RI."));
            const QString brut = lignes ? T("SUM(RI.MONTANT)") : b.somme;
            // Shown as a negative figure so that the columns add up across the row: 100.00 gross,
            // -30.00 reimputed, 70.00 net. Mémoires and their corrections have no reimputed part
            // and give 0.
            const QString reimpute = lignes ? T("-SUM(RI.MONTANT_REIMPUTE)") : T("0");
            // MONTANT is the amount of the whole order, repeated on each of its rows, so adding it
            // up over the rows counts it several times; MONTANT_REIMPUT is the figure of the row
            // itself. Block 4 is also grouped by reimputation, which keeps its reimputed lines
            // apart from the ordinary ones on the same budget line. A missing reject is given as
            // -1.
            blocs << T("SELECT O.ORDRE_RECETTES_ID AS ID, %1 AS num, ").arg(b.genre) + commun + brut + T(" AS COLUMN10, ") +
                         reimpute + T(" AS COLUMN11, ") + b.somme +
                         T(" AS MONTANT_REIMPUT, O.MONTANT AS MONTANT, ") +
                         (b.numero == 4 ? T("COALESCE(MAX(RI.REIMPUTATION_ID), 0)") : T("0")) +
                         T(" AS COLUMN13, B.DATE_EDITION AS COLUMN14, O.REFERENCE AS COLUMN15, "
                           "O.NB_PIECES_MODIFIE AS PIECES, ") +
                         (b.numero == 1 ? T("COALESCE(MIN(RI.RECETTE_EXTOURNE_ID), 0)") : T("0")) +
                         T(" AS COLUMN17, COALESCE(O.REJET_ID, -1) AS COLUMN18, O.ORIGINE AS COLUMN19, ") +
                         (b.numero == 4 ? T("'O'") : T("'N'")) + T(" AS COLUMN20, O.ORDRE_RECETTES_ID AS ORDRE_ID") +
                         b.from + where + T(" GROUP BY O.ORDRE_RECETTES_ID, I.IMPUTATION_ID") +
                         (b.numero == 4 ? T(", RI.REIMPUTATION_ID") : QString());
        } else {
            // ID is the reimputation here, so ORDRE_ID carries the revenue line's own id, where
            // the order blocks put the order's id. MONTANT is 0 because the order's amount already
            // stands on the rows of its own block.
            blocs << T("SELECT RI.REIMPUTATION_ID AS ID, 6 AS num, ") + commun +
                         T("RI.MONTANT AS COLUMN10, -RI.MONTANT_REIMPUTE AS COLUMN11, ") + kNet +
                         T(" AS MONTANT_REIMPUT, 0 AS MONTANT, RI.REIMPUTATION_ID AS COLUMN13, ") + b.date +
                         T(" AS COLUMN14, O.REFERENCE AS COLUMN15, O.NB_PIECES_MODIFIE AS PIECES, 0 AS COLUMN17, "
                           "COALESCE(RE.REJET_ID, -1) AS COLUMN18, O.ORIGINE AS COLUMN19, ") +
                         T("RE.BUDGETAIRE") +
                         T(" AS COLUMN20, RI.RECETTE_IMPUTATION_ID AS ORDRE_ID") + b.from + where;
        }
    }
    QString ordre;
    // COLUMN13 is 0 for lines that were not reimputed, so inside an order they come first,
    // followed by the reimputed ones grouped by reimputation.
    const QString suite = T("COLUMN3, COLUMN4, COLUMN13, num");
    switch (s.tri) {
        case trServiceCompte: ordre = T("COLUMN5, COLUMN8, ") + suite; break;
        case trDomaine: ordre = T("COLUMN6, ") + suite; break;
        case trActivite: ordre = T("COLUMN7, ") + suite; break;
        case trCompte: ordre = T("COLUMN8, ") + suite; break;
        case trDate: ordre = T("COLUMN14, ") + suite; break;
        case trDebiteur: ordre = T("COLUMN9, ") + suite; break;
        case trMontant:
            // For a domain or activity selection the rows are sorted by their own net amount.
            // Otherwise the order's amount is used, which keeps the rows of one order together;
            // reimputation lines, with 0 there, sort apart from them.
            ordre = (s.type == slDomaine || s.type == slActivite ? T("MONTANT_REIMPUT, ") : T("MONTANT, ")) + suite;
            break;
        // The default follows slips and orders, then places reimputed lines after the others
        // before looking at service and domain.
        default: ordre = T("COLUMN3, COLUMN4, COLUMN13, COLUMN5, COLUMN6, num");
    }
    // Every row, a reimputation line too, carries its order's pieces.
    return T("SELECT U.*, U.PIECES AS COLUMN16 FROM (") +
           blocs.join(T(" UNION ALL ")) + T(") U ORDER BY ") + ordre + T(", COLUMN5, COLUMN6, COLUMN7, COLUMN8, ID");
}

}  // namespace

// ---------------------------------------------------------------- selection values

db::NamedValues TdmBordereauxRecette::valeursSelection(const TSelectionOrdres& s, const QString& sql) const {
    // The establishment is bound whatever the selection, since kIssued names :ETAB in every block.
    db::NamedValues v{{T("ETAB"), session_.etablissementId}};
    switch (s.type) {
        case slService:
        case slDomaine:
        case slActivite:
        // The chosen value is an id in text form. Text that is not a whole number converts to 0.
        case slCompte: v.push_back({T("SELECTION"), static_cast<long long>(s.valeur.trimmed().toLongLong())}); break;
        case slMontant: {
            // Equal to the cent: strictly between a cent below and a cent above.
            const QString texte = s.valeur.trimmed();
            // An empty or unreadable amount counts as zero, so the search then runs between -0.01
            // and 0.01.
            const Currency m = texte.isEmpty() ? Currency() : readNumber(texte).value_or(Currency());
            // A raw value of 100 is one cent. A search for 125.50 gives the bounds 125.49 and
            // 125.51, both excluded by the strict comparisons in conditionBloc.
            const Currency centime = Currency::fromRaw(100);
            v.push_back({T("MONTANT_MIN"), m - centime});
            v.push_back({T("MONTANT_MAX"), m + centime});
            break;
        }
        case slDate:
            v.push_back({T("DATE_DEBUT"), s.debut});
            v.push_back({T("DATE_FIN"), s.fin});
            break;
        case slOrigine: v.push_back({T("ORIGINE"), T::fromLatin1(lettreOrigine(s.origine))}); break;
        case slAvancee:
            // The query has no connection and is never opened. It only reads the parameter names
            // out of the SQL and holds the values until they are copied. The sql argument must
            // therefore be the very text that will be run.
            if (!s.conditions.empty()) {
                // The values, typed by their criteria, as the framework binds them on the same text.
                db::Query porteur(nullptr, sql);
                LierParametresSelection(porteur, s.conditions, s.criteres, s.operateurs);
                for (int i = 0; i < porteur.ParamCount(); ++i) {
                    const db::Param& p = porteur.Params(i);
                    // Only the advanced selection's parameters are copied. The others found in the
                    // text, such as :ETAB, were never given a value in this holder, and copying
                    // them would add a second, empty entry.
                    if (p.Name().startsWith(QLatin1String("SELAV"))) v.push_back({p.Name(), p.GetValue()});
                }
            }
            break;
        default: break;
    }
    return v;
}

// To be called after SetSQL, since it looks the parameters up in the query. A value whose name the
// query does not have is skipped without error.
void TdmBordereauxRecette::lierSelection(db::Query& q, const TSelectionOrdres& s, const QString& sql) const {
    for (const db::NamedValue& v : valeursSelection(s, sql))
        if (db::Param* p = q.FindParam(v.name)) p->SetValue(v.value);
}

// The same binding for the paged grid query, which is a separate type. Both overloads take their
// values from valeursSelection, so the grid and its total cannot receive different ones.
void TdmBordereauxRecette::lierSelection(db::PagedQuery& q, const TSelectionOrdres& s, const QString& sql) const {
    for (const db::NamedValue& v : valeursSelection(s, sql))
        if (db::Param* p = q.FindParam(v.name)) p->SetValue(v.value);
}

// Each condition is turned into SQL through its position in the list, and the parts are joined
// with "and". No condition gives an empty string, which conditionBloc tests for.
QString TdmBordereauxRecette::ConditionSelectionAvancee(const ConditionList& conditions, const CritereList& criteres,
                                                        const OperateurList& operateurs) {
    QStringList c;
    for (int i = 0; i < static_cast<int>(conditions.size()); ++i) c << ConditionSQL(conditions, criteres, operateurs, i);
    return c.join(T(" and "));
}

CritereList TdmBordereauxRecette::CriteresSelection(const QString& etablissement) {
    // The establishment reaches every value list as a bound parameter.
    const QString etab = T(":ETAB");
    const db::NamedValues valeurs{{T("ETAB"), etablissement}};
    // Shared by the five criteria that offer a list of text values: service, domain, activity,
    // account and debtor.
    const QString texte = T("1,2,3,4,5,6,7,10");
    // The budget lines of the establishment's revenue services that carry gross revenues.
    const QString lignes = T(" JOIN IMPUTATIONS I ON I.%1 JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                             "AND UPPER(S.UTILISATION) = 'R' AND I.RECETTES_BRUTES <> 0");
    // The columns named below use the aliases set by imputation(), kSlip and the block's FROM.
    // Renaming an alias there breaks the criterion here.
    CritereList c;
    AjouterCritere(c, T("Numéro d'ordre"), T("O.NUMERO"), tdEntier, T("1,2,5,6,7"), tsEntier);
    // DISTINCT is needed because several services can point to the same reference and would repeat
    // its code. The template "#0 - #1" shows the first column, then the second.
    AjouterCritere(c, T("Service"), T("SREF.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT SR.CODE, SR.LIBELLE FROM SERVICES_REFERENCES SR JOIN SERVICES S "
                     "ON S.SERVICE_REFERENCE_ID = SR.SERVICE_REFERENCE_ID AND UPPER(S.UTILISATION) = 'R' "
                     "WHERE SR.ETABLISSEMENT_ID = ") +
                       etab + T(" ORDER BY SR.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    // The argument completes the join "I.%1": here it becomes "I.DOMAINE_ID = DO.DOMAINE_ID". A
    // domain without a budget line on a revenue service is thus not offered.
    AjouterCritere(c, T("Domaine"), T("D.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT DO.CODE, DO.LIBELLE FROM DOMAINES DO") +
                       lignes.arg(T("DOMAINE_ID = DO.DOMAINE_ID")) + T(" WHERE DO.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY DO.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Activite"), T("A.CODE"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT AC.CODE, AC.LIBELLE FROM ACTIVITES AC") +
                       lignes.arg(T("ACTIVITE_ID = AC.ACTIVITE_ID")) + T(" WHERE AC.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY AC.CODE"),
                   T("#0 - #1"), QString(), valeurs);
    AjouterCritere(c, T("Compte"), T("COREF.NUMERO"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT CR.NUMERO, CR.LIBELLE FROM COMPTES CO JOIN COMPTES_REFERENCES CR "
                     "ON CR.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID") +
                       lignes.arg(T("COMPTE_ID = CO.COMPTE_ID")) + T(" WHERE CO.ETABLISSEMENT_ID = ") + etab +
                       T(" ORDER BY CR.NUMERO"),
                   T("#0 - #1"), QString(), valeurs);
    // This exact column name is what criteresDuBloc looks for. Written another way, the criterion
    // would test the slip's date on reimputation lines too.
    AjouterCritere(c, T("Date d'édition"), T("B.DATE_EDITION"), tdDate, T("1,2,5,6,7"), tsDate);
    // Every debtor of an order of an edited slip: input revenues, mémoires, invoices and the revenues
    // reimputed since all reach the slip through their order.
    AjouterCritere(c, T("Débiteur"), T("O.DEBITEUR"), tdTexte, texte, tsListe,
                   T("SELECT DISTINCT O.DEBITEUR FROM ORDRES_RECETTES O JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                     "O.BORDEREAU_ID AND UPPER(B.ORIGINE) = 'RC' AND B.DATE_EDITION IS NOT NULL "
                     "WHERE B.ETABLISSEMENT_ID = ") +
                       etab + T(" ORDER BY O.DEBITEUR"),
                   T("#0"), QString(), valeurs);
    // Named by the order's column and replaced by the line's net amount in the blocks that are
    // searched by it.
    AjouterCritere(c, T("Montant"), T("O.MONTANT"), tdMontant, T("1,2,5,6,7"), tsMontant);
    // The list shows the label, while the id in the first column is what O.ORIGINE refers to. The
    // origins are common to all establishments, so no parameter is passed.
    AjouterCritere(c, T("Origine"), T("O.ORIGINE"), tdTexte, T("1,2"), tsListe,
                   T("SELECT ORIGINE_RECETTE_ID, LIBELLE FROM ORIGINES_RECETTES ORDER BY TRI"), T("#1"));
    // The last argument is the yes/no test. It is rewritten to the reimputation's reject in the
    // line blocks, so both texts given here must name O.REJET_ID in full.
    AjouterCritere(c, T("Ordre rejeté"), T("O.REJET_ID"), tdOuiNon, T("8,9"), tsAucune, QString(), QString(),
                   T("O.REJET_ID IS NOT NULL"));
    return c;
}

// ---------------------------------------------------------------- detail lists

void TdmBordereauxRecette::VoirListeBordereaux() {
    // Every detail list shares tqDetail, so loading one replaces whichever was shown before.
    fermer(tqDetail);
    try {
        // The inner join leaves out a slip that has no order. Slips not yet printed are included,
        // with an empty edition date, unlike in the grid.
        tqDetail.SetSQL(T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT, SUM(O.MONTANT) AS MONTANT, B.DATE_EDITION "
                          "FROM BORDEREAUX B JOIN ORDRES_RECETTES O ON O.BORDEREAU_ID = B.BORDEREAU_ID "
                          "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = 'RC' "
                          "GROUP BY B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT, B.DATE_EDITION ORDER BY B.NUMERO DESC"));
        db::Bind(tqDetail, {{T("ETAB"), session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des bordereaux de l'établissement ") + session_.etablissementId,
                T("TdmBordereauxRecette.VoirListeBordereaux"));
    }
}

// An order over several budget lines is listed once per line, each with the order's amount.
void TdmBordereauxRecette::VoirListeOrdres(std::int64_t bordereauId) {
    // The orders are reached along four paths, by input revenue, mémoire, correction and invoice,
    // because an order does not say directly which budget lines it covers.
    fermer(tqDetail);
    // All four branches begin with this same column list, as the UNION requires.
    const QString tete = T("SELECT O.NUMERO AS NUMERO, CONCAT(SREF.CODE, ' - ', COREF.NUMERO) AS IMPUTATION, "
                           "O.DEBITEUR AS DEBITEUR, O.MONTANT AS MONTANT FROM ORDRES_RECETTES O ");
    const QString fin = T(" WHERE O.BORDEREAU_ID = :B");
    try {
        // UNION without ALL also removes identical rows, so an order with two lines on the same
        // service and account shows that pair once. The final sort is by position: order number,
        // then budget line.
        tqDetail.SetSQL(
            tete + T("JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                     "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID AND RI.REIMPUTATION_ID IS NULL") +
            imputation("RI.IMPUTATION_ID") + fin + T(" UNION ") + tete +
            T("JOIN MEMOIRES M ON M.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID") + imputation("M.IMPUTATION_ID") + fin +
            T(" UNION ") + tete +
            T("JOIN RECTIFS_MEMOIRE R ON R.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID") +
            imputation("M.IMPUTATION_ID") + fin + T(" UNION ") + tete +
            T("JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID") +
            imputation("RI.IMPUTATION_ID") + fin + T(" ORDER BY 1, 2"));
        db::Bind(tqDetail, {{T("B"), bordereauId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I',
                T("PILVO : Erreur lors de la recherche des ordres de recettes d'un bordereau de l'établissement ") +
                    session_.etablissementId,
                T("TdmBordereauxRecette.VoirListeOrdres"));
    }
}

// Turns the ORIGINE number selected by VoirListeRecettesEnAttente into its label, so the constants
// in that query and these cases must change together. An unknown code gives an empty string.
QString TdmBordereauxRecette::OrigineAttenteGetText(int code) {
    switch (code) {
        case 1: return T("Recette Saisie");
        case 2: return T("Facture");
        case 3: return T("Avoir");
        case 4: return T("Mémoire");
        case 5: return T("Rectif. Mémoire");
        default: return QString();
    }
}

// The items the next generation takes, chosen by the generation's own rules (an input revenue and a
// correction by their own establishment), one row per budget line.
void TdmBordereauxRecette::VoirListeRecettesEnAttente() {
    fermer(tqDetail);
    // Uses its own aliases, SR and CR, joined by the fragment below, and not those of
    // imputation().
    const QString imp = T("CONCAT(SR.CODE, ' - ', CR.NUMERO)");
    // Left joins throughout, so an item whose budget line is missing or incomplete still shows up
    // as awaiting a slip.
    const QString lignes = T(" LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                             "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                             "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                             "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID");
    try {
        // An input revenue gives one row per line, each with the revenue's full amount, and CLE
        // keeps those rows together. An invoice is shown once, with its total, under its line with
        // the lowest id. Only positive corrections are taken, as negative ones become reduction
        // orders. An invoice also needs a confirmed reception, and a mémoire or correction must be
        // edited and have no prior revenue. The first branch names the columns that the final
        // ORDER BY uses.
        tqDetail.SetSQL(
            T("SELECT 1 AS ORIGINE, CAST('      ' AS CHAR) AS NUMERO, ") + imp +
            T(" AS IMPUTATION, RS.MONTANT AS MONTANT, RS.DEBITEUR AS DEBITEUR, RS.DATE_SAISIE AS DATE_SAISIE, "
              "RS.RECETTE_SAISIE_ID AS CLE, RI.RECETTE_IMPUTATION_ID AS LIGNE FROM RECETTES_SAISIES RS "
              "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID") +
            lignes +
            T(" WHERE RS.ETABLISSEMENT_ID = :E1 AND RS.ORDRE_RECETTES_ID IS NULL "
              "UNION ALL SELECT 4, CAST(M.NUMERO AS CHAR), ") +
            imp +
            T(", M.MONTANT, CL.NOM, M.DATE_SAISIE, 1, M.MEMOIRE_ID FROM MEMOIRES M "
              "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID") +
            lignes +
            T(" WHERE M.ETABLISSEMENT_ID = :E2 AND M.ORDRE_RECETTES_ID IS NULL AND UPPER(M.EDITION) = 'O' "
              "AND UPPER(M.RECETTE_PREALABLE) = 'N' "
              "UNION ALL SELECT 5, CAST(R.NUMERO AS CHAR), ") +
            imp +
            T(", R.MONTANT, CL.NOM, R.DATE_SAISIE, 1, R.RECTIFS_MEMOIRE_ID FROM RECTIFS_MEMOIRE R "
              "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
              "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = M.IMPUTATION_ID") +
            lignes +
            T(" WHERE R.ETABLISSEMENT_ID = :E3 AND R.ORDRE_RECETTES_ID IS NULL AND R.ORDRE_ANNUL_RECETTE_ID IS NULL "
              "AND UPPER(R.EDITION) = 'O' AND UPPER(R.RECETTE_PREALABLE) = 'N' AND R.MONTANT > 0 "
              "UNION ALL SELECT 2, CAST(F.NUMERO AS CHAR), ") +
            imp +
            T(", F.MONTANT, F.DEBITEUR, RC.DATE_RECEPTION, 1, F.FACTURE_EXT_ID FROM FACTURES_EXT F "
              "JOIN RECEPTIONS RC ON RC.RECEPTION_ID = F.RECEPTION_ID AND UPPER(RC.CONFIRME) = 'O' "
              "LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = (SELECT MIN(Y.RECETTE_IMPUTATION_ID) "
              "FROM RECETTES_IMPUTATIONS Y WHERE Y.FACTURE_EXT_ID = F.FACTURE_EXT_ID) "
              "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID") +
            lignes +
            T(" WHERE F.ETABLISSEMENT_ID = :E4 AND F.ORDRE_RECETTES_ID IS NULL "
              "ORDER BY DATE_SAISIE, ORIGINE, CLE, NUMERO, LIGNE"));
        // Each branch has its own parameter name, and all four receive the same establishment.
        db::Bind(tqDetail, {{T("E1"), session_.etablissementId},
                            {T("E2"), session_.etablissementId},
                            {T("E3"), session_.etablissementId},
                            {T("E4"), session_.etablissementId}});
        tqDetail.Open();
    } catch (const std::exception&) {
        fermer(tqDetail);
        dm_.Log('I',
                T("PILVO : Erreur lors de la recherche des recettes en attente de l'établissement ") +
                    session_.etablissementId,
                T("TdmBordereauxRecette.VoirListeRecettesEnAttente"));
    }
}

// ---------------------------------------------------------------- the grid

void TdmBordereauxRecette::DefinirRequeteGrilleVisu(const TSelectionOrdres& s) {
    // The grid is closed before its text changes. The order then matters: set the SQL, bind, open,
    // and only then ask for the total.
    fermer(tqGrilleVisu);
    try {
        const QString sql = requeteGrille(s);
        // The sort keys are passed apart from the SQL, because the paged query needs them to cut
        // the result into pages.
        tqGrilleVisu.SetSQL(sql, ordreGrille(s.tri));
        lierSelection(tqGrilleVisu, s, sql);
        tqGrilleVisu.Open();
        // The total is a different text from the grid's, so the values are bound again from this
        // text and not reused.
        const QString total = requeteTotal(s);
        db::Query somme(&connexion(), total);
        lierSelection(somme, s, total);
        somme.Open();
        // The sum is added to what TotalGrille already holds, so a caller that wants this
        // selection alone has to start from zero.
        TotalGrille = TotalGrille + somme.Fields(0).AsCurrency();
    } catch (const std::exception& e) {
        // An empty grid and nothing added: the window shows a 0 total, never a stale one.
        fermer(tqGrilleVisu);
        // A failure of the total query ends up here too. A grid that had opened correctly is then
        // closed again, so rows never appear without their total.
        TotalGrille = Currency();
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des ordres de recettes"),
                T("TdmBordereauxRecettes.DefinirRequeteGrilleVisu"));
        (void)e;
    }
}

// Only prepares the query: the text is set and the values bound, but it is left closed for the
// caller to open. Nothing is caught here, so an error reaches the caller.
void TdmBordereauxRecette::DefinirRequeteEditionListe(const TSelectionOrdres& s) {
    fermer(tqEditionListe);
    const QString sql = requeteListe(s);
    tqEditionListe.SetSQL(sql);
    lierSelection(tqEditionListe, s, sql);
}

// ---------------------------------------------------------------- date bounds and selection values

TBornesDates TdmBordereauxRecette::LireBornesDates(int type) {
    TBornesDates r;
    // Bounds only make sense for a date selection. For the other types the default result is
    // returned and no query is sent.
    if (type != slDate) return r;
    fermer(tqDate);
    try {
        // Without GROUP BY the aggregates always give one row. When no slip has been printed, both
        // dates in that row are NULL.
        tqDate.SetSQL(T("SELECT MIN(DATE_EDITION) AS DATE_MIN, MAX(DATE_EDITION) AS DATE_MAX FROM BORDEREAUX "
                        "WHERE ETABLISSEMENT_ID = :ETAB AND UPPER(ORIGINE) = 'RC' AND DATE_EDITION IS NOT NULL"));
        db::Bind(tqDate, {{T("ETAB"), session_.etablissementId}});
        tqDate.Open();
        // Says that the query ran, not that a printed slip exists.
        r.lues = true;
        r.min = tqDate.FieldByName(T("DATE_MIN")).AsDate();
        r.max = tqDate.FieldByName(T("DATE_MAX")).AsDate();
    } catch (const std::exception&) {
        fermer(tqDate);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des dates min et max des recettes"),
                T("TdmVisuBordereauRecette.tqdate"));
    }
    return r;
}

// Fills the choices for the four selections made by id; the id returned as text is what
// valeursSelection later converts back to a number.
std::vector<TValeurSelection> TdmBordereauxRecette::RemplirValeursSelection(int type) {
    std::vector<TValeurSelection> r;
    QString sql;
    switch (type) {
        case slService:
            // Joining the budget lines leaves out services that have none and would also repeat a
            // service once per line, hence DISTINCT. The sort column has to be selected, since a
            // DISTINCT query can only be ordered by what it returns.
            sql = T("SELECT DISTINCT S.SERVICE_ID AS ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS TEXTE, SR.CODE AS TRI "
                    "FROM SERVICES S JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                    "JOIN IMPUTATIONS I ON I.SERVICE_ID = S.SERVICE_ID "
                    "WHERE SR.ETABLISSEMENT_ID = :ETAB AND S.UTILISATION = 'R' ORDER BY TRI");
            break;
        case slDomaine:
            // A domain whose use is blank or NULL is accepted as well as one marked for revenue.
            // The activities follow the same rule.
            sql = T("SELECT DISTINCT D.DOMAINE_ID AS ID, CONCAT(D.CODE, ' - ', D.LIBELLE) AS TEXTE, D.CODE AS TRI "
                    "FROM DOMAINES D JOIN IMPUTATIONS I ON I.DOMAINE_ID = D.DOMAINE_ID WHERE D.ETABLISSEMENT_ID = :ETAB "
                    "AND COALESCE(TRIM(D.UTILISATION), '') IN ('R', '') ORDER BY TRI");
            break;
        case slActivite:
            sql = T("SELECT DISTINCT A.ACTIVITE_ID AS ID, CONCAT(A.CODE, ' - ', A.LIBELLE) AS TEXTE, A.CODE AS TRI "
                    "FROM ACTIVITES A JOIN IMPUTATIONS I ON I.ACTIVITE_ID = A.ACTIVITE_ID WHERE A.ETABLISSEMENT_ID = :ETAB "
                    "AND COALESCE(TRIM(A.UTILISATION), '') IN ('R', '') ORDER BY TRI");
            break;
        case slCompte:
            // An account has no use of its own tested here; it qualifies through a budget line
            // that belongs to a revenue service.
            sql = T("SELECT DISTINCT C.COMPTE_ID AS ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) AS TEXTE, CR.NUMERO AS TRI "
                    "FROM COMPTES C JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                    "JOIN IMPUTATIONS I ON I.COMPTE_ID = C.COMPTE_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                    "WHERE C.ETABLISSEMENT_ID = :ETAB AND S.UTILISATION = 'R' ORDER BY TRI");
            break;
        // Dates, amounts, origins and advanced selections have no list of ids, so the result is
        // empty and the database is not asked.
        default: return r;
    }
    try {
        auto q = db::OpenStatement(connexion(), sql, {{T("ETAB"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->FieldByName(T("ID")).AsString(), q->FieldByName(T("TEXTE")).AsString()});
    } catch (const std::exception&) {
        // Drops what was read before the error, so a partial list is not offered as if it were
        // complete.
        r.clear();
        dm_.Log('I', T("PILVO : Impossible de remplir la Combo de sélection dans VisuBordereauxrecette"),
                T("TdmBordereauxrecette.RemplirValeursSelection"));
    }
    return r;
}

// ---------------------------------------------------------------- one row in detail

namespace {

// The blocks a grid row of that kind comes from.
std::vector<const Bloc*> blocsDuGenre(int genre) {
    // Kind 6 gives blocks 5, 6 and 7, kinds 1 to 4 give one block each, and any other value gives
    // an empty list. The pointers stay valid because the vector behind them is static.
    std::vector<const Bloc*> r;
    for (const Bloc& b : Blocs())
        if (b.genre == genre) r.push_back(&b);
    return r;
}

// A reduction entry or credit note counts unless its reduction order was rejected.
const QString kReductionComptee = QStringLiteral(
    "(X.ORDRE_ANNUL_RECETTE_ID IS NULL OR EXISTS (SELECT 1 FROM ORDRES_ANNUL_RECETTES XA WHERE "
    "XA.ORDRE_ANNUL_RECETTE_ID = X.ORDRE_ANNUL_RECETTE_ID AND XA.REJET_ID IS NULL))");

// What the reductions took off one revenue line RI.
QString reduitLigne() {
    // To be placed in a query that has the line under the alias RI. Reductions still without an
    // order count at once: an entry of 20.00 awaiting its slip and a credit note of 5.00 whose
    // order was rejected give 20.00. The COALESCE in each half keeps one missing kind from turning
    // the sum into NULL.
    return T("(SELECT COALESCE(SUM(X.MONTANT), 0) FROM ANNULS_RECETTES_SAISIES X WHERE X.RECETTE_IMPUTATION_ID = "
             "RI.RECETTE_IMPUTATION_ID AND ") +
           kReductionComptee +
           T(") + (SELECT COALESCE(SUM(X.MONTANT), 0) FROM AVOIRS_EXT X WHERE X.RECETTE_IMPUTATION_ID = "
             "RI.RECETTE_IMPUTATION_ID AND ") +
           kReductionComptee + T(")");
}

// What the negative corrections of the order's mémoires took off.
QString reduitMemoires(const char* memoire) {
    // The argument is the column holding the mémoire's id in the surrounding query. The sign is
    // reversed, so a correction of -15.00 counts as 15.00 taken off, on the same footing as the
    // amounts of reduitLigne.
    return T("(SELECT COALESCE(SUM(-X.MONTANT), 0) FROM RECTIFS_MEMOIRE X WHERE X.MEMOIRE_ID = ") +
           T::fromLatin1(memoire) + T(" AND X.MONTANT < 0 AND X.ORDRE_RECETTES_ID IS NULL AND ") + kReductionComptee +
           T(")");
}

}  // namespace

void TdmBordereauxRecette::DefinirRecettedetail(std::int64_t id, int genre, const QString& service,
                                                const QString& compte) {
    // Closed before anything else, so an unknown kind leaves the detail empty and not on the
    // previous row.
    fermer(tqRecettedetail);
    try {
        QStringList blocs;
        // A reimputation row does not say which of its three blocks it came from, so all the
        // blocks of the kind are queried and those that do not hold the id return nothing.
        for (const Bloc* b : blocsDuGenre(genre)) {
            // The input date comes from a different table in each block. Invoices and reimputation
            // lines have none here and give NULL.
            const QString saisie = b->numero == 1   ? T("MIN(RS.DATE_SAISIE)")
                                   : b->numero == 2 ? T("MIN(M.DATE_SAISIE)")
                                   : b->numero == 3 ? T("MIN(R.DATE_SAISIE)")
                                                    : T("NULL");
            // The id alone is not enough, since an order over several budget lines has several
            // grid rows with the same ID. The service code and account number pick out the one
            // that was chosen. The certificate columns are filled only for block 5, the one block
            // that joins CE.
            blocs << T("SELECT ") + (b->ligne ? T("RI.RECETTE_IMPUTATION_ID") : T("O.ORDRE_RECETTES_ID")) +
                         T(" AS column1, MIN(MR.LIBELLE) AS Column2, B.NUMERO AS Column3, O.NUMERO AS Column4, "
                           "CONCAT(SREF.CODE, ' - ', SREF.LIBELLE) AS Column5, CONCAT(COREF.NUMERO, ' - ', COREF.LIBELLE) "
                           "AS Column6, CASE WHEN D.DOMAINE_ID IS NULL THEN NULL ELSE CONCAT(D.CODE, ' - ', D.LIBELLE) END "
                           "AS Column7, CASE WHEN A.ACTIVITE_ID IS NULL THEN NULL ELSE CONCAT(A.CODE, ' - ', A.LIBELLE) "
                           "END AS Column8, O.DEBITEUR AS Column9, B.DATE_EDITION AS Column10, ") +
                         saisie +
                         T(" AS column11, ORI.LIBELLE AS column12, O.REFERENCE AS Column13, O.NB_PIECES_MODIFIE AS "
                           "column14, MIN(BR.DATE_EDITION) AS Column15, ") +
                         (b->numero == 1 ? T("COALESCE(MIN(RI.RECETTE_EXTOURNE_ID), 0)") : T("0")) + T(" AS Column16, ") +
                         (b->numero == 5 ? T("CE.DATE_EDITION") : T("NULL")) + T(" AS Column17, ") +
                         (b->numero == 5 ? T("COALESCE(CE.NUMERO, 0)") : T("0")) +
                         T(" AS Column18, O.COMMENTAIRE AS Column19, ") +
                         (b->ligne ? T("COALESCE(RE.NUMERO, 0)") : T("0")) + T(" AS Column20, ") +
                         (b->ligne ? T("RE.DATE_VALIDATION") : T("NULL")) + T(" AS Column21") + b->from +
                         T(" LEFT JOIN REJETS RJ ON RJ.REJET_ID = ") + b->rejet +
                         T(" LEFT JOIN MOTIFS_REJETS MR ON MR.MOTIF_REJET_ID = RJ.MOTIF_REJET_ID "
                           "LEFT JOIN BORDEREAUX BR ON BR.BORDEREAU_ID = RJ.BORDEREAU_ID WHERE ") +
                         (b->ligne ? T("RI.RECETTE_IMPUTATION_ID") : T("O.ORDRE_RECETTES_ID")) +
                         T(" = :RECETTE_ID AND SREF.CODE = :SERVICE_CODE AND COREF.NUMERO = :NUMEROI "
                           "GROUP BY column1, SREF.CODE, COREF.NUMERO, I.IMPUTATION_ID");
        }
        // No block for this kind: the method ends without running an empty query.
        if (blocs.isEmpty()) return;
        tqRecettedetail.SetSQL(blocs.join(T(" UNION ")));
        // The same three names are used in every block of the union, so one set of values serves
        // them all.
        db::Bind(tqRecettedetail, {{T("RECETTE_ID"), id}, {T("SERVICE_CODE"), service}, {T("NUMEROI"), compte}});
        tqRecettedetail.Open();
    } catch (const std::exception&) {
        fermer(tqRecettedetail);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche des du détail un ordre de recettes"),
                T("TdmBordereauxRecettes.DefinirRecettedetail"));
    }
}

// The order's amounts over all its budget lines (or the reimputation line's own), then what the
// reductions took off them.
void TdmBordereauxRecette::Definirdetmontant(std::int64_t id, int genre) {
    // Both results are closed first, since either of the two queries below may fail on its own.
    fermer(tqDetMontant);
    fermer(tqDetMontantAttenue);
    // An input order sums its lines. An invoice order takes its own amount, through MIN because
    // the join repeats it once per line: with 500.00 on two lines, SUM would give 1000.00.
    // Mémoires and corrections have nothing reimputed, so the third column is 0.
    const QString montants =
        genre == 1 ? T("SELECT O.ORDRE_RECETTES_ID AS column1, SUM(RI.MONTANT) AS column2, SUM(RI.MONTANT_REIMPUTE) AS "
                       "column3 FROM ORDRES_RECETTES O JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = "
                       "O.ORDRE_RECETTES_ID JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID "
                       "AND RI.REIMPUTATION_ID IS NULL WHERE O.ORDRE_RECETTES_ID = :ID GROUP BY O.ORDRE_RECETTES_ID")
        : genre == 4 ? T("SELECT O.ORDRE_RECETTES_ID AS column1, MIN(O.MONTANT) AS column2, SUM(RI.MONTANT_REIMPUTE) AS "
                         "column3 FROM ORDRES_RECETTES O JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                         "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID AND RI.REIMPUTATION_ID IS "
                         "NULL WHERE O.ORDRE_RECETTES_ID = :ID GROUP BY O.ORDRE_RECETTES_ID")
        : genre == 6 ? T("SELECT RI.RECETTE_IMPUTATION_ID AS column1, RI.MONTANT AS column2, RI.MONTANT_REIMPUTE AS "
                         "column3 FROM RECETTES_IMPUTATIONS RI WHERE RI.RECETTE_IMPUTATION_ID = :ID")
                     : T("SELECT O.ORDRE_RECETTES_ID AS column1, O.MONTANT AS column2, 0 AS column3 "
                         "FROM ORDRES_RECETTES O WHERE O.ORDRE_RECETTES_ID = :ID");
    try {
        // The cast gives both amounts one fixed type whatever the branch, where the third column
        // may be a sum or a plain 0.
        tqDetMontant.SetSQL(T("SELECT column1, CAST(column2 AS DECIMAL(15,3)) AS column2, CAST(column3 AS DECIMAL(15,3)) "
                              "AS column3 FROM (") +
                            montants + T(") M"));
        db::Bind(tqDetMontant, {{T("ID"), id}});
        tqDetMontant.Open();
    } catch (const std::exception&) {
        fermer(tqDetMontant);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche du détail des montants d'une recette"),
                T("TdmBordereauxRecette.Definirdetmontant"));
    }
    // Corrections, the remaining case, get a constant 0. The other kinds add up the reductions
    // line by line or mémoire by mémoire.
    const QString reduit =
        genre == 1 ? T("SELECT O.ORDRE_RECETTES_ID AS column1, SUM(") + reduitLigne() +
                         T(") AS column2 FROM ORDRES_RECETTES O JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = "
                           "O.ORDRE_RECETTES_ID JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = "
                           "RS.RECETTE_SAISIE_ID AND RI.REIMPUTATION_ID IS NULL WHERE O.ORDRE_RECETTES_ID = :ID "
                           "GROUP BY O.ORDRE_RECETTES_ID")
        : genre == 2 ? T("SELECT O.ORDRE_RECETTES_ID AS column1, SUM(") + reduitMemoires("M.MEMOIRE_ID") +
                           T(") AS column2 FROM ORDRES_RECETTES O JOIN MEMOIRES M ON M.ORDRE_RECETTES_ID = "
                             "O.ORDRE_RECETTES_ID WHERE O.ORDRE_RECETTES_ID = :ID GROUP BY O.ORDRE_RECETTES_ID")
        : genre == 4 ? T("SELECT O.ORDRE_RECETTES_ID AS column1, SUM(") + reduitLigne() +
                           T(") AS column2 FROM ORDRES_RECETTES O JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = "
                             "O.ORDRE_RECETTES_ID JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID "
                             "AND RI.REIMPUTATION_ID IS NULL WHERE O.ORDRE_RECETTES_ID = :ID GROUP BY O.ORDRE_RECETTES_ID")
        : genre == 6 ? T("SELECT RI.RECETTE_IMPUTATION_ID AS column1, ") + reduitLigne() +
                           T(" AS column2 FROM RECETTES_IMPUTATIONS RI WHERE RI.RECETTE_IMPUTATION_ID = :ID")
                     : T("SELECT O.ORDRE_RECETTES_ID AS column1, 0 AS column2 FROM ORDRES_RECETTES O "
                         "WHERE O.ORDRE_RECETTES_ID = :ID");
    // A separate try block: the amounts taken off are still read when the first query failed, and
    // a failure here leaves the first result open.
    try {
        tqDetMontantAttenue.SetSQL(reduit);
        db::Bind(tqDetMontantAttenue, {{T("ID"), id}});
        tqDetMontantAttenue.Open();
    } catch (const std::exception&) {
        fermer(tqDetMontantAttenue);
        dm_.Log('I', T("PILVO : Erreur lors de la recherche du détail des montants attenue d'une recette"),
                T("TdmBordereauxRecette.Definirdetmontant"));
    }
}

void TdmBordereauxRecette::ChargerLignesImputationRecette(std::int64_t id, int genre) {
    fermer(tqGrilleImput);
    // The accented column names are quoted with backticks, here and in the branches below, and
    // must be kept exactly as written by whatever reads the columns by name.
    const QString codes = T("SELECT SREF.CODE AS Service, D.CODE AS Domaine, A.CODE AS `Activité`, COREF.NUMERO AS Compte, ");
    QString sql;
    switch (genre) {
        case 1:
        case 4:
            // Reuses the FROM of block 1 or 4, so lines created by a reimputation are not listed
            // with the order. They are sorted by id, one row per line, without grouping.
            sql = codes + T("RI.MONTANT AS Montant, RI.MONTANT_REIMPUTE AS `Réimputé`, ") + reduitLigne() +
                  T(" AS `Atténué`") + Blocs()[genre == 1 ? 0 : 3].from +
                  T(" WHERE O.ORDRE_RECETTES_ID = :ID ORDER BY RI.RECETTE_IMPUTATION_ID");
            break;
        case 2:
            // An order may gather several mémoires on the same budget line. They are added up
            // there, together with what their negative corrections took off.
            sql = codes + T("SUM(M.MONTANT) AS Montant, 0 AS `Réimputé`, SUM(") + reduitMemoires("M.MEMOIRE_ID") +
                  T(") AS `Atténué`") + Blocs()[1].from + T(" WHERE O.ORDRE_RECETTES_ID = :ID GROUP BY I.IMPUTATION_ID");
            break;
        case 3:
            sql = codes + T("SUM(R.MONTANT) AS Montant, 0 AS `Réimputé`, 0 AS `Atténué`") + Blocs()[2].from +
                  T(" WHERE O.ORDRE_RECETTES_ID = :ID GROUP BY I.IMPUTATION_ID");
            break;
        default:
            // The join on 1 = 0 never finds an order. It is there only to define the alias O,
            // which imputation() reads in its last join and without which the query would be
            // refused. The origin is not selected, so its NULL has no effect.
            sql = codes + T("RI.MONTANT AS Montant, RI.MONTANT_REIMPUTE AS `Réimputé`, ") + reduitLigne() +
                  T(" AS `Atténué` FROM RECETTES_IMPUTATIONS RI LEFT JOIN ORDRES_RECETTES O ON 1 = 0") +
                  imputation("RI.IMPUTATION_ID") + T(" WHERE RI.RECETTE_IMPUTATION_ID = :ID");
    }
    try {
        tqGrilleImput.SetSQL(sql);
        db::Bind(tqGrilleImput, {{T("ID"), id}});
        tqGrilleImput.Open();
    } catch (const std::exception&) {
        fermer(tqGrilleImput);
        dm_.Log('I', T("PILVO : Erreur à la lecture des lignes d'une recette"),
                T("TdmRecettes.ChargerLignesImputationRecette"));
        // Unlike the other loading methods, this one passes the error on after logging it, so the
        // caller must be ready to catch it.
        throw;
    }
}

}  // namespace qor::pilvo::orders
