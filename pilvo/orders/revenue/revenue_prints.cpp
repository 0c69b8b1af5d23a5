// The queries of a revenue slip's document (its orders, the two recapitulative statements, the
// definitive revenues on reversal orders and what each reversal order has realised) and the
// extraction "LISTE DES ORDRES DE RECETTES" of the list query, as XML or as a dBase table.
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::orders {

namespace {

using T = QString;

// Tests the state first because callers can't know it: echec may be reached before the query was
// opened, in the middle of a loop, or after it was closed.
void fermer(db::Dataset& q) {
    if (q.Active()) q.Close();
}

// The service joins are inner, so an imputation without a service reference drops its row. The
// account joins are outer, so an imputation without an account stays, with a null account number.
// The aliases I, S, SREF, C and COREF are therefore taken in every query that appends this text.
const QString kLignesImputation = QStringLiteral(
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = %1"
    " JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID"
    " JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID"
    " LEFT JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID");

// Puts the given column in place of %1, for instance "M.IMPUTATION_ID" for a mémoire. The text
// starts with a space, so it can follow another join directly.
QString imputation(const char* x) { return kLignesImputation.arg(T::fromLatin1(x)); }

// Compared with UPPER(O.REFERENCE), so it has to stay in capitals: with one small letter both
// recapitulative statements would come out empty.
const QString kRecap = QStringLiteral("CF. ETAT RECAPITULATIF");

// One block of the slip's orders, one row per order, service and account, with the block's own
// amount of that budget line.
QString blocOrdre(const QString& jointures, const QString& montant, const QString& devise, const QString& origine) {
    // The blocks are joined by UNION ALL, so each must give the same columns in the same order.
    // The devise argument has to supply two of them, COLUMN8 and COLUMN9, with their aliases, and
    // montant has to be an aggregate because of the GROUP BY. Two lines of 100 and 50 on the same
    // service and account of an order come out as one row of 150.
    return T("SELECT O.ORDRE_RECETTES_ID AS ORDRE_ID, O.DEBITEUR AS COLUMN1, B.DATE_EDITION AS COLUMN2, "
             "B.NUMERO AS COLUMN3, O.NUMERO AS COLUMN4, SREF.CODE AS COLUMN5, COREF.NUMERO AS COLUMN6, ") +
           montant + T(" AS COLUMN7, ") + devise +
           T(", O.REFERENCE AS COLUMN10, O.NB_PIECES_MODIFIE AS PIECES, B.DATE_EDITION AS COLUMN12, "
             "B.TOTAL_REJETS AS COLUMN13, B.TOTAL_NB_PIECES_REJETS AS COLUMN14, B.TOTAL_ANTERIEURS AS COLUMN15, "
             "B.TOTAL_NB_PIECES_ANTERIEURS AS COLUMN16, ") +
           origine +
           T(" AS COLUMN17, O.COMMENTAIRE AS COLUMN18 FROM ORDRES_RECETTES O "
             "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
           jointures + T(" WHERE O.BORDEREAU_ID = :B GROUP BY O.ORDRE_RECETTES_ID, SREF.CODE, COREF.NUMERO");
}

// A null field gives an empty text, so callers need no null test of their own.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString();
}

// A null amount stays an empty text, which keeps it distinct from a real zero.
QString montant(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsCurrency().toString(2);
}

// COLUMN18 is read as a number: null, 0 and negative values mean not rejected, 1 or more means
// rejected.
bool rejete(db::Dataset& q) {
    const db::Field& f = q.FieldByName(T("COLUMN18"));
    return !f.IsNull() && f.AsLargeInt() >= 1;
}

// A non-zero COLUMN13 replaces the row's own reference by a fixed label, and COLUMN20 chooses
// which one. With COLUMN13 = 12 and COLUMN20 = "o " the result is "REIMPUT. BUDG."; with COLUMN20
// null it is "CERT. REIMPUT."; with COLUMN13 null or 0 it is the text of COLUMN15.
QString references(db::Dataset& q) {
    const db::Field& r = q.FieldByName(T("COLUMN13"));
    if (!r.IsNull() && r.AsLargeInt() != 0)
        return texte(q, "COLUMN20").trimmed().toUpper() == T("O") ? T("REIMPUT. BUDG.") : T("CERT. REIMPUT.");
    return texte(q, "COLUMN15");
}

// The code is trimmed and put in capitals before the comparison, so "x " gives "Saisie (sur
// Extourne)". A null or unknown code gives an empty text, which the XML extraction uses to leave
// the element out.
QString origine(db::Dataset& q) {
    const QString o = texte(q, "COLUMN19").trimmed().toUpper();
    if (o == T("I")) return T("Saisie (hors Extourne)");
    if (o == T("X")) return T("Saisie (sur Extourne)");
    if (o == T("M")) return T("Mémoires");
    if (o == T("E")) return T("Externe (hors Extourne)");
    if (o == T("T")) return T("Externe (sur Extourne)");
    return QString();
}

// Added after the account number in both extractions, so a row without an account still carries
// one character there.
const QChar kEspaceInsecable(0x00A0);
const QString kSucces = QStringLiteral("Les ordres de recettes ont été extraits avec succès.");
const QString kDisque = QStringLiteral("Espace disque insuffisant");
const QString kImpossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée");

// Each entry is name, type, length and decimals. ExtractionOrdreRecetteDbfExecute addresses the
// fields by their position here, from 0 (ETABLIS) to 15 (ORIGINE), so inserting or moving an entry
// means renumbering its calls. Names must stay within the 10 characters that dBase allows.
const std::vector<dbf::DbfField>& champs() {
    static const std::vector<dbf::DbfField> c{
        {T("ETABLIS"), 'C', 8, 0},   {T("EXERCICE"), 'N', 15, 0}, {T("REJET"), 'C', 1, 0},
        {T("BORDEREAU"), 'N', 15, 0}, {T("ORDRE"), 'N', 15, 0},   {T("SERVICE"), 'C', 6, 0},
        {T("DOMAINE"), 'C', 6, 0},   {T("ACTIVITE"), 'C', 9, 0},  {T("COMPTE"), 'C', 10, 0},
        {T("DEBITEUR"), 'C', 40, 0}, {T("MONTANT"), 'N', 15, 3},  {T("MTREIMPUT"), 'N', 15, 3},
        {T("DATE"), 'D', 8, 0},      {T("REFERENCE"), 'C', 30, 0}, {T("PJ"), 'N', 15, 0},
        {T("ORIGINE"), 'C', 30, 0},
    };
    return c;
}

}  // namespace

// Sets the SQL and the slip's parameter of the five queries without opening them. They are closed
// first because a previous slip may have left them open. It has to run before ResteExtourne, which
// relies on the SQL and the :B value set here.
void TdmBordereauxRecette::PreparerEditionBordereau(std::int64_t bordereauId) {
    for (db::Query* q : {&tqEditionOrdre, &tqEditionEtatRecap, &tqEditionEtatRecapConv, &tqEditionRecDef,
                         &tqResteExtourne})
        fermer(*q);
    // Fills the places of COLUMN8 and COLUMN9 in the blocks that have no euro record to read, so
    // that the union's columns stay aligned.
    const QString sansDevise = T("NULL AS COLUMN8, NULL AS COLUMN9");
    // A split input revenue gives each budget line its own amount. Every row carries its order's
    // pieces, for its page; the slip counts them on the order's first row only, so that its rows add up
    // to the orders and to the next slip's earlier totals.
    tqEditionOrdre.SetSQL(
        T("SELECT U.*, U.PIECES AS COLUMN11, CASE WHEN ROW_NUMBER() OVER (PARTITION BY U.ORDRE_ID ORDER BY U.COLUMN5, "
          "U.COLUMN6) = 1 THEN U.PIECES ELSE 0 END AS PIECES_BORDEREAU FROM (") +
        blocOrdre(T(" JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                    "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID "
                    "AND RI.REIMPUTATION_ID IS NULL LEFT JOIN EUROS EU ON EU.EURO_ID = RS.EURO_ID") +
                      imputation("RI.IMPUTATION_ID"),
                  T("SUM(RI.MONTANT)"), T("MIN(EU.E_EMISSION) AS COLUMN8, MIN(EU.MONTANT_SAISIE) AS COLUMN9"),
                  T("COALESCE(LEFT(MIN(RS.ORIGINE), 1), ' ')")) +
        T(" UNION ALL ") +
        blocOrdre(T(" JOIN MEMOIRES M ON M.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID") + imputation("M.IMPUTATION_ID"),
                  T("SUM(M.MONTANT)"), sansDevise, T("' '")) +
        T(" UNION ALL ") +
        blocOrdre(T(" JOIN RECTIFS_MEMOIRE R ON R.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                    "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID") +
                      imputation("M.IMPUTATION_ID"),
                  T("SUM(R.MONTANT)"), sansDevise, T("' '")) +
        T(" UNION ALL ") +
        blocOrdre(T(" JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                    "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID AND RI.REIMPUTATION_ID IS NULL") +
                      imputation("RI.IMPUTATION_ID"),
                  T("SUM(RI.MONTANT)"), sansDevise, T("O.ORIGINE")) +
        T(") U ORDER BY COLUMN4, COLUMN5, COLUMN6"));
    // The name :B occurs in each of the four blocks and is given once. The row numbering runs over
    // the whole union: an order with 4 pieces and three budget lines has COLUMN11 = 4, 4, 4 but
    // PIECES_BORDEREAU = 4, 0, 0. Summing COLUMN11 over the slip would count 12 pieces.
    db::Bind(tqEditionOrdre, {{T("B"), bordereauId}});

    // The mémoires and corrections of the orders that gather several, one row per service line of the
    // mémoire: its service, unit cost, quantity and their product. A mémoire without service line
    // keeps one row, with no service, so that the statement still adds up to its order.
    const QString prestations = T(
        " LEFT JOIN MEMOIRES_PRESTATIONS MP ON MP.MEMOIRE_ID = M.MEMOIRE_ID"
        " LEFT JOIN PRESTATIONS P ON P.PRESTATION_ID = MP.PRESTATION_ID");
    // COLUMN3 is the correction's number, with -1 for the mémoire itself so that it sorts ahead of
    // its corrections. COLUMN7 is the amount of the whole mémoire or correction and is repeated on
    // each service line: a mémoire of 300 made of 2 x 50 and 4 x 50 gives COLUMN7 = 300, 300 and
    // COLUMN13 = 100, 200. A total of COLUMN7 must therefore take each mémoire once.
    tqEditionEtatRecap.SetSQL(
        T("SELECT O.NUMERO AS COLUMN1, M.NUMERO AS COLUMN2, -1 AS COLUMN3, SREF.CODE AS COLUMN4, "
          "COREF.NUMERO AS COLUMN5, M.MONTANT AS COLUMN7, CL.NOM AS COLUMN8, M.COMMANDE AS COLUMN9, "
          "P.NOM AS COLUMN10, P.COUT_UNITAIRE AS COLUMN11, MP.NOMBRE AS COLUMN12, "
          "MP.NOMBRE * P.COUT_UNITAIRE AS COLUMN13 "
          "FROM ORDRES_RECETTES O JOIN MEMOIRES M ON M.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
          "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID") +
        imputation("M.IMPUTATION_ID") + prestations +
        T(" WHERE O.BORDEREAU_ID = :B1 AND UPPER(O.REFERENCE) = :RECAP1 "
          "UNION ALL SELECT O.NUMERO, M.NUMERO, R.NUMERO, SREF.CODE, COREF.NUMERO, R.MONTANT, CL.NOM, M.COMMANDE, "
          "P.NOM, P.COUT_UNITAIRE, MP.NOMBRE, MP.NOMBRE * P.COUT_UNITAIRE "
          "FROM ORDRES_RECETTES O JOIN RECTIFS_MEMOIRE R ON R.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
          "JOIN MEMOIRES M ON M.MEMOIRE_ID = R.MEMOIRE_ID "
          "LEFT JOIN CLIENTS_MEMOIRE CL ON CL.CLIENT_MEMOIRE_ID = M.CLIENT_MEMOIRE_ID") +
        imputation("M.IMPUTATION_ID") + prestations +
        T(" WHERE O.BORDEREAU_ID = :B2 AND UPPER(O.REFERENCE) = :RECAP2 "
          "ORDER BY COLUMN1, COLUMN2, COLUMN3, COLUMN10"));
    // The two halves of the union have their own parameter names, so each value is given twice and
    // the pairs must stay equal.
    db::Bind(tqEditionEtatRecap,
             {{T("B1"), bordereauId}, {T("B2"), bordereauId}, {T("RECAP1"), kRecap}, {T("RECAP2"), kRecap}});

    // The counterpart of the previous statement for external invoices, with the same column
    // numbers for the same data. COLUMN3 is fixed at -1 since there are no corrections here. The
    // sort goes by position, order number then invoice number, and the imputation's id keeps the
    // lines in a stable order.
    tqEditionEtatRecapConv.SetSQL(
        T("SELECT O.NUMERO AS COLUMN1, F.NUMERO AS COLUMN2, -1 AS COLUMN3, SREF.CODE AS COLUMN4, "
          "COREF.NUMERO AS COLUMN5, F.MONTANT AS COLUMN7, F.DEBITEUR AS COLUMN8, F.COMMENTAIRE AS COLUMN9 "
          "FROM ORDRES_RECETTES O JOIN FACTURES_EXT F ON F.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
          // The invoice's own imputations: a reimputation's lines carry its id too, and would list it
          // again for the amount moved.
          "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID AND RI.REIMPUTATION_ID IS NULL") +
        imputation("RI.IMPUTATION_ID") +
        T(" WHERE O.BORDEREAU_ID = :B AND UPPER(O.REFERENCE) = :RECAP ORDER BY 1, 2, RI.RECETTE_IMPUTATION_ID"));
    db::Bind(tqEditionEtatRecapConv, {{T("B"), bordereauId}, {T("RECAP"), kRecap}});

    // RUPTURE joins debtor, service reference and account into one key and leads the sort, so the
    // rows of a group are adjacent; COALESCE keeps a missing debtor or account from making the key
    // null. MONTANT_REC_DEF is the line's share, while MONTANT_TOT_DEF is the whole revenue,
    // repeated on its lines. MONTANT_RESTANT uses the stored realised amount: 1000 with 400
    // realised leaves 600, whichever slip is printed.
    tqEditionRecDef.SetSQL(
        T("SELECT O.DEBITEUR AS DEBITEUR, SREF.CODE AS CHAPITRE, SREF.LIBELLE AS INTITULE_CHAPITRE, "
          "COREF.NUMERO AS COMPTE, COREF.LIBELLE AS INTITULE_COMPTE, RX.NUMERO AS NO_ORDRE_EXT, "
          "RX.MONTANT AS MONTANT_REC_EXT, RX.REFERENCE AS REF_EXT, RX.NO_ORDRE AS NO_ORDRE, "
          "RX.NO_BORDEREAU AS NO_BORDEREAU, RI.MONTANT AS MONTANT_REC_DEF, "
          "RX.MONTANT - RX.MONTANT_REALISE AS MONTANT_RESTANT, RS.ORIGINE AS ORIGINE, "
          "CONCAT(COALESCE(O.DEBITEUR, ''), SREF.SERVICE_REFERENCE_ID, COALESCE(COREF.NUMERO, '')) AS RUPTURE, "
          "RS.MONTANT AS MONTANT_TOT_DEF FROM ORDRES_RECETTES O "
          "JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
          "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID "
          "JOIN RECETTES_EXTOURNES RX ON RX.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID") +
        imputation("RI.IMPUTATION_ID") +
        T(" WHERE O.BORDEREAU_ID = :B AND UPPER(RS.ORIGINE) = 'X' AND UPPER(RI.DEPASSEMENT) = 'N' "
          "ORDER BY RUPTURE, RX.NUMERO, RI.RECETTE_IMPUTATION_ID"));
    db::Bind(tqEditionRecDef, {{T("B"), bordereauId}});

    // Up to the printed slip, by its number among the establishment's revenue slips: a re-print
    // later gives the figure of its own day.
    tqResteExtourne.SetSQL(
        T("SELECT SUM(RI.MONTANT) AS TOTMONTANT FROM RECETTES_IMPUTATIONS RI "
          "JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
          "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID "
          "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
          "JOIN RECETTES_EXTOURNES RX ON RX.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID "
          "WHERE RX.NUMERO = :NUMERO AND B.ETABLISSEMENT_ID = :ETAB_ID AND UPPER(B.ORIGINE) = 'RC' "
          "AND UPPER(RS.ORIGINE) = 'X' AND UPPER(RI.DEPASSEMENT) = 'N' "
          "AND B.NUMERO <= (SELECT P.NUMERO FROM BORDEREAUX P WHERE P.BORDEREAU_ID = :B)"));
    // :B holds for the whole slip, while the other two are placeholders that ResteExtourne
    // replaces before it opens the query. When slip 12 is printed again after slip 15 exists, the
    // sum still stops at number 12.
    db::Bind(tqResteExtourne, {{T("B"), bordereauId}, {T("NUMERO"), 0}, {T("ETAB_ID"), QString()}});
}

// Returns the sum realised on the reversal order with this number, not what is left of it. It can
// be called once per reversal order after PreparerEditionBordereau, as it changes just the number
// and the establishment and closes the query again.
Currency TdmBordereauxRecette::ResteExtourne(int numero) {
    fermer(tqResteExtourne);
    tqResteExtourne.ParamByName(T("NUMERO")).SetAsInteger(numero);
    tqResteExtourne.ParamByName(T("ETAB_ID")).SetAsString(session_.etablissementId);
    tqResteExtourne.Open();
    Currency total;
    // SUM without a matching line still returns one row, holding null, so the null test is what
    // catches a reversal order with nothing realised. The total then keeps its initial value.
    if (!tqResteExtourne.IsEmpty() && !tqResteExtourne.FieldByName(T("TOTMONTANT")).IsNull())
        total = tqResteExtourne.FieldByName(T("TOTMONTANT")).AsCurrency();
    tqResteExtourne.Close();
    return total;
}

// ---------------------------------------------------------------- extraction

namespace {

// Turns an exception into the user's message. The caller passes the exact text that its writer's
// failure is recognised by; that case returns kDisque without a log entry, and any other text is
// logged and returns kImpossible.
TResultatExtraction echec(TdmMain& dm, db::Query& q, const std::exception& e, const char* disquePlein,
                          const QString& tag) {
    fermer(q);
    const QString t = QString::fromUtf8(e.what()).trimmed();
    // Both sides are decoded as UTF-8 and compared whole, accents included, so a reworded
    // exception text would fall through to the general message.
    if (t == QString::fromUtf8(disquePlein)) return {false, kDisque};
    dm.Log('W', T("PILVO : ") + t, tag);
    return {false, kImpossible};
}

}  // namespace

// Runs tqEditionListe as it stands: its SQL and parameters must have been set beforehand.
TResultatExtraction TdmBordereauxRecette::ExtractionOrdreRecetteExecute(const QString& fichier) {
    db::Query& q = tqEditionListe;
    try {
        ExtractionDocument document(
            ExtractionEnvelope::ForModule(T("PILVO"), session_.etablissementId, session_.anneeExercice),
            T("LISTE DES ORDRES DE RECETTES"), T("ORDRES_DE_RECETTES"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement r = document.List().Add(T("RECETTE"));
            r.AddText(T("REJET"), rejete(q) ? T("O") : QString());
            r.AddText(T("NO_BORDEREAU"), texte(q, "COLUMN3"));
            r.AddText(T("ORDRE"), texte(q, "COLUMN4"));
            r.AddText(T("SERVICE"), texte(q, "COLUMN5"));
            r.AddText(T("DOMAINE"), texte(q, "COLUMN6"));
            r.AddText(T("ACTIVITE"), texte(q, "COLUMN7"));
            // The space is added even when the account is null, so this text is never empty.
            r.AddText(T("COMPTE"), texte(q, "COLUMN8") + kEspaceInsecable);
            r.AddText(T("DEBITEUR"), texte(q, "COLUMN9"));
            r.AddText(T("MONTANT"), montant(q, "COLUMN10"));
            r.AddText(T("MONTANT_REIMPUTE"), montant(q, "COLUMN11"));
            r.AddText(T("DATE"), MainQueries::ChampDateGetText(q.FieldByName(T("COLUMN14"))));
            r.AddText(T("REFERENCES"), references(q));
            r.AddText(T("PIECES_JOINTES"), texte(q, "COLUMN16"));
            const QString o = origine(q);
            if (!o.isEmpty()) r.AddText(T("ORIGINE"), o);
        }
        q.Close();
        // Reached only when every row has been read, so an error in the loop goes to the handler
        // without a save.
        document.Save(fichier);
    } catch (const std::exception& e) {
        return echec(dm_, q, e, "Erreur d'écriture dans le flux", T("TdmBordereauxRecette.ExtractionOrdreRecetteExecute"));
    }
    return {true, kSucces};
}

// Keeps just the path; the table itself is made by ExtractionOrdreRecetteDbfExecute, which must be
// called afterwards. The path stays set, so a second extraction without a new call goes to the
// same place.
void TdmBordereauxRecette::CreerTableDBF(const QString& fichier) { cheminDbf_ = CheminTableDbf(fichier); }

// The table is built in memory and written once complete: a failure leaves the folder as it was.
TResultatExtraction TdmBordereauxRecette::ExtractionOrdreRecetteDbfExecute() {
    db::Query& q = tqEditionListe;
    try {
        // Caught below like any other error, so a missing path is logged and the user gets
        // kImpossible. The query has not been opened yet at this point.
        if (cheminDbf_.isEmpty()) throw std::runtime_error("Table DBF non créée");
        dbf::DbfTable t(champs(), dbf::DbfLevel::DBase4);
        // Cuts each text to its field's length: a debtor of 55 characters keeps the first 40. An
        // account of 10 characters fills its field, so the no-break space added after it is cut
        // off.
        const auto ecrire = [&t](int r, int champ, const QString& v) { t.SetString(r, champ, v.left(t.Field(champ).length)); };
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = t.AppendRecord();
            // Establishment and year are repeated on every record, since the table has no envelope
            // to hold them as the XML document does.
            ecrire(r, 0, session_.etablissementId);
            t.SetInteger(r, 1, session_.anneeExercice);
            ecrire(r, 2, rejete(q) ? T("O") : QString());
            t.SetInteger(r, 3, q.FieldByName(T("COLUMN3")).AsLargeInt());
            t.SetInteger(r, 4, q.FieldByName(T("COLUMN4")).AsLargeInt());
            ecrire(r, 5, texte(q, "COLUMN5"));
            ecrire(r, 6, texte(q, "COLUMN6"));
            ecrire(r, 7, texte(q, "COLUMN7"));
            ecrire(r, 8, texte(q, "COLUMN8") + kEspaceInsecable);
            ecrire(r, 9, texte(q, "COLUMN9"));
            // These two fields have three decimals, whereas the XML extraction writes its amounts
            // through toString(2).
            t.SetCurrency(r, 10, q.FieldByName(T("COLUMN10")).AsCurrency());
            t.SetCurrency(r, 11, q.FieldByName(T("COLUMN11")).AsCurrency());
            // A missing date is tested before AsDate is called, and leaves the field null in the
            // table.
            if (q.FieldByName(T("COLUMN14")).IsNull()) t.SetNull(r, 12);
            else t.SetDate(r, 12, q.FieldByName(T("COLUMN14")).AsDate());
            ecrire(r, 13, references(q));
            t.SetInteger(r, 14, q.FieldByName(T("COLUMN16")).AsLargeInt());
            // Every record has all 16 fields, so an unknown origin is written here as an empty
            // text instead of being left out.
            ecrire(r, 15, origine(q));
        }
        q.Close();
        t.Save(cheminDbf_);
    } catch (const std::exception& e) {
        return echec(dm_, q, e, "Fichier DBF invalide.", T("TdmBordereauxRecette.ExtractionOrdreRecetteDbfExecute"));
    }
    return {true, kSucces};
}

}  // namespace qor::pilvo::orders
