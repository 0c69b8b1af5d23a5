// The queries of the entries set, one or several selections per family, each naming its columns as
// the fields of the file it fills.
#include "pilvo/transfers/entries_set_sql.h"

#include <map>
#include <tuple>

#include "pilvo/transfers/entries_set.h"

namespace qor::pilvo::transfers {

namespace {

// The columns every TRECRI selection gives, in one order so that a family's selections unite.
const char* const kColonnesEcritures[] = {
    "detenteur", "tri_b",    "tri_o",  "tri_r",  "tri_f",  "servcode",   "ncmpte",        "montant",
    "refecrit",  "fgnum",    "fgdomi", "fgvil",  "fgsepa", "fgbic",      "fgiban",        "fgrib",
    "fgrsoc",    "modpai",   "ecrcod", "typDAO", "trref",  "fanum",      "fghfac",        "ftrsoc",
    "ftsepa",    "ftbic",    "ftiban", "ftrib",  "ftdomi", "bord",       "nord",          "fantnum",
    "frncert",   "ordvarec", "c543",   "chags",  "demat",  "no_facture", "ligne_origine", "numero_origine",
    "recette",   "origine",  "rang"};

using Colonnes = std::map<QString, QString>;

// Builds one SELECT that always has the full column list in the fixed order: a name present in the
// map gives its SQL expression, a name absent from it gives NULL. UNION ALL matches columns by
// position, so this is what lets a family's selections, and whole families in Detail, be stacked.
// With only "montant" mapped to "RV.MONTANT", the text reads "NULL AS detenteur, ... RV.MONTANT AS
// montant, ...". A key that is not in kColonnesEcritures is silently dropped.
QString Selection(const Colonnes& colonnes, const QString& suite) {
    QStringList l;
    for (const char* nom : kColonnesEcritures) {
        const QString n = QString::fromLatin1(nom);
        const auto it = colonnes.find(n);
        // The map's values are SQL text, not data: a constant must bring its own quotes, as in
        // "'MX'", and a number is written bare.
        l << (it == colonnes.end() ? QStringLiteral("NULL") : it->second) + QStringLiteral(" AS ") + n;
    }
    return QStringLiteral("SELECT ") + l.join(QStringLiteral(", ")) + QLatin1Char(' ') + suite;
}

// The union is wrapped in the derived table X so that the ORDER BY sorts the rows of all
// selections together. Each selection must therefore fill the four tri_ columns with values that
// compare sensibly across the union; a lone selection passes through the same wrapper.
QString Unir(const QStringList& selections) {
    return QStringLiteral("SELECT * FROM (") + selections.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") X ORDER BY tri_b, tri_o, tri_r, tri_f");
}

// The service and the budget account of a budget line, under the suffix `s`.
QString Imputation(const QString& ligne, const QString& s = QString()) {
    // The aliases are part of the contract: with the default empty suffix the joins are named I,
    // S, SR, C and CR, and callers read SR.CODE, CR.NUMERO or I.DOMAINE_ID from them. The joins
    // are LEFT, so a row without a budget line stays with a null service and account. The text
    // starts and ends with a space, which is why callers append "WHERE" or another join directly
    // after it.
    return QStringLiteral(
               " LEFT JOIN IMPUTATIONS I%2 ON I%2.IMPUTATION_ID = %1"
               " LEFT JOIN SERVICES S%2 ON S%2.SERVICE_ID = I%2.SERVICE_ID"
               " LEFT JOIN SERVICES_REFERENCES SR%2 ON SR%2.SERVICE_REFERENCE_ID = S%2.SERVICE_REFERENCE_ID"
               " LEFT JOIN COMPTES C%2 ON C%2.COMPTE_ID = I%2.COMPTE_ID"
               " LEFT JOIN COMPTES_REFERENCES CR%2 ON CR%2.COMPTE_REFERENCE_ID = C%2.COMPTE_REFERENCE_ID ")
        .arg(ligne, s);
}

QString RefMandat(const QString& bordereau, const QString& mandat) {
    // The sizes are 4 for the slip and 5 for the mandate, one more each than in RefOrdre, so the
    // two helpers are not interchangeable.
    return QStringLiteral("CONCAT('BORDEREAU ', %1, ' MANDAT ', %2)")
        .arg(CompleterSQL(bordereau, 4), CompleterSQL(mandat, 5));
}

// The sizes here are 3 for the slip and 4 for the order. Recette, the reversal orders, the
// repayments and LignesExtournes all go through this one format.
QString RefOrdre(const QString& bordereau, const QString& ordre) {
    return QStringLiteral("CONCAT('BORDEREAU ', %1, ' ORDRE ', %2)")
        .arg(CompleterSQL(bordereau, 3), CompleterSQL(ordre, 4));
}

// The columns a revenue selection shares: its slip B, its order O, its budget line's service SR and
// account CR.
Colonnes Recette(const QString& ordre, int rang, const QString& montant, const char* code, char origine,
                 int famille) {
    // Mind the names: the argument `rang` fills tri_r, the place of the selection within its
    // family, while `famille` fills the column called rang, which Detail sorts on first. `ordre`
    // is the SQL alias of the order table, "O" for revenue orders and "OA" for reduction orders.
    // The result is a starting map: callers overwrite bord, nord or tri_f afterwards, and refecrit
    // keeps pointing at slip B and the order given here because it was composed beforehand.
    return {
        {QStringLiteral("detenteur"), QStringLiteral("B.BORDEREAU_ID")},
        {QStringLiteral("origine"), QStringLiteral("'%1'").arg(QLatin1Char(origine))},
        {QStringLiteral("rang"), QString::number(famille)},
        {QStringLiteral("tri_b"), QStringLiteral("B.NUMERO")},
        {QStringLiteral("tri_o"), ordre + QStringLiteral(".NUMERO")},
        {QStringLiteral("tri_r"), QString::number(rang)},
        {QStringLiteral("tri_f"), QStringLiteral("0")},
        {QStringLiteral("servcode"), QStringLiteral("SR.CODE")},
        {QStringLiteral("ncmpte"), QStringLiteral("CR.NUMERO")},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("refecrit"), RefOrdre(QStringLiteral("B.NUMERO"), ordre + QStringLiteral(".NUMERO"))},
        {QStringLiteral("trref"), ordre + QStringLiteral(".REFERENCE")},
        {QStringLiteral("fgrsoc"), ordre + QStringLiteral(".DEBITEUR")},
        {QStringLiteral("bord"), QStringLiteral("B.NUMERO")},
        {QStringLiteral("nord"), ordre + QStringLiteral(".NUMERO")},
        {QStringLiteral("ecrcod"), QStringLiteral("'%1'").arg(QLatin1String(code))},
        {QStringLiteral("chags"), QStringLiteral("SR.TYPE_SERVICE")}};
}

}  // namespace

// Gives exactly the parameter that Detenteur writes into the SQL: :ETAB while id_ is -1, :TID
// otherwise. The two methods must change together. Memoires and Rectificatifs also use :ANNEE, and
// FacturesExt and AvoirsExt use :DATE; those are not given here and have to be bound in addition.
db::NamedValues TRequetesEcritures::Parametres(const SessionContext& session) const {
    if (id_ == -1) return {{QStringLiteral("ETAB"), session.etablissementId}};
    return {{QStringLiteral("TID"), id_}};
}

// Writes the condition that decides which records belong to the set. With id_ at -1 these are the
// establishment's records not yet attached to a transfer; otherwise they are the records attached
// to transfer id_, with no test on the establishment. The second alias serves a table whose
// establishment is read from another one: Detenteur("AV", "FE") gives "FE.ETABLISSEMENT_ID = :ETAB
// AND AV.TRANSFERT_ECRITURE_ID IS NULL". The text holds only AND terms, so it can be appended to a
// WHERE without parentheses.
QString TRequetesEcritures::Detenteur(const QString& alias, const QString& etablissement) const {
    if (id_ != -1) return QStringLiteral("%1.TRANSFERT_ECRITURE_ID = :TID").arg(alias);
    return QStringLiteral("%1.ETABLISSEMENT_ID = :ETAB AND %2.TRANSFERT_ECRITURE_ID IS NULL")
        .arg(etablissement.isEmpty() ? alias : etablissement, alias);
}

// The mandated lines of the held slips with their mandate: a line's own mandate, or its liquidation's
// for a line without one (each way read from its index).
QString TRequetesEcritures::lignesMandatees() const {
    const QString b = Detenteur(QStringLiteral("B"));
    // The two halves cannot return the same line: the first needs a mandate on the line itself,
    // the second requires that it has none. That is what makes UNION ALL correct here; a line
    // found twice would be counted twice in the SUM of the mandates family. The single argument
    // fills both places marked %1, and the outer parentheses let the caller use the text as a
    // derived table.
    return QStringLiteral(
               "(SELECT LI.LIQUIDATION_IMPUTATION_ID AS LIGNE_ID, M.MANDAT_ID, B.BORDEREAU_ID FROM "
               "BORDEREAUX B "
               "JOIN MANDATS M ON M.BORDEREAU_ID = B.BORDEREAU_ID "
               "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.MANDAT_ID = M.MANDAT_ID "
               "WHERE B.ORIGINE = 'MD' AND %1 "
               "UNION ALL "
               "SELECT LI.LIQUIDATION_IMPUTATION_ID, M.MANDAT_ID, B.BORDEREAU_ID FROM BORDEREAUX B "
               "JOIN MANDATS M ON M.BORDEREAU_ID = B.BORDEREAU_ID "
               "JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID "
               "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND LI.MANDAT_ID IS "
               "NULL "
               "WHERE B.ORIGINE = 'MD' AND %1)")
        .arg(b);
}

// The suppliers of the liquidations of the held mandate slips (a liquidation's own mandate is the
// first of its lines' mandates, on the same slip).
QString TRequetesEcritures::fournisseursMandates() const {
    // DISTINCT gives one row per supplier however many liquidations it has, so the joins in
    // Fournisseurs and Tiers do not multiply their rows. Only slips of origin 'MD' count: a
    // supplier that appears solely on a repayment or a reversal mandate is not in this list.
    return QStringLiteral(
               "SELECT DISTINCT L.FOURNISSEUR_ID FROM BORDEREAUX B JOIN MANDATS M ON M.BORDEREAU_ID = "
               "B.BORDEREAU_ID "
               "JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID WHERE B.ORIGINE = 'MD' AND %1 AND "
               "L.FOURNISSEUR_ID IS NOT NULL")
        .arg(Detenteur(QStringLiteral("B")));
}

// Builds the seven families in a fixed order, each with its code, its complete sorted query and
// the kind of record its detenteur column identifies: a slip, a reception or a certificate. That
// kind must agree with the expression mapped to "detenteur". Each query carries the placeholders
// of Detenteur, so it is run with the values of Parametres. Detail reuses the same queries, so a
// change here also changes the detailed list.
std::vector<TFamille> TRequetesEcritures::Familles() const {
    std::vector<TFamille> familles;
    const QString b = Detenteur(QStringLiteral("B"));
    const QString re = Detenteur(QStringLiteral("RE"));

    // Mandates: one row per liquidation and budget line's service and account, lines made by a
    // reimputation left out; the bank data of the party paid as the mandating kept it.
    {
        // Despite its name, this condition is true when the liquidation has no third party. The
        // L.*_MANDAT bank columns then describe the supplier and fill the fg columns, while the ft
        // columns are NULL. With a third party the same L.*_MANDAT columns fill the ft columns,
        // and the supplier's fg bank columns come from its current record F instead.
        const QString tiers = QStringLiteral("L.TIERS_ID IS NULL");
        // The liquidation's origin drives three columns: 'D' gives ecrcod 'AO' and typDAO 'D'; 'X'
        // gives ecrcod 'MD' and ordvarec 'O'; a null origin falls through to 'XX'. The amount is a
        // sum over the group, but fghfac is the total of the whole liquidation, so it repeats on
        // every row of a liquidation spread over several accounts and must not be added up.
        Colonnes c = {
            {"detenteur", "B.BORDEREAU_ID"},
            {"tri_b", "B.NUMERO"},
            {"tri_o", "M.NUMERO"},
            {"tri_r", "0"},
            {"tri_f", "L.NUMERO"},
            {"servcode", "SR.CODE"},
            {"ncmpte", "CR.NUMERO"},
            {"montant", "SUM(LI.MONTANT)"},
            {"refecrit", RefMandat(QStringLiteral("B.NUMERO"), QStringLiteral("M.NUMERO"))},
            {"fgnum", "LEFT(F.NUMERO, 6)"},
            {"fgvil", "F.VILLE"},
            {"modpai", "F.MODE_PAIEMENT_ID"},
            {"fghfac", "L.TOTAL_FOURNISSEUR"},
            {"c543", "F.VAVUV_AVANCE"},
            {"fgrsoc", "L.RAISON_FOURNISSEUR_MANDAT"},
            {"fgdomi", QStringLiteral("IF(%1, L.DOMICILIATION_MANDAT, F.DOMICILIATION)").arg(tiers)},
            {"fgsepa", QStringLiteral("IF(%1, L.SEPA_MANDAT, F.SEPA)").arg(tiers)},
            {"fgiban", QStringLiteral("IF(%1, L.IBAN_MANDAT, F.IBAN)").arg(tiers)},
            {"fgbic", QStringLiteral("IF(%1, L.BIC_MANDAT, F.BIC)").arg(tiers)},
            {"fgrib", QStringLiteral("IF(%1, L.RIB_MANDAT, F.RIB)").arg(tiers)},
            {"ftrsoc", QStringLiteral("IF(%1, NULL, L.RAISON_TIERS_MANDAT)").arg(tiers)},
            {"ftdomi", QStringLiteral("IF(%1, NULL, L.DOMICILIATION_MANDAT)").arg(tiers)},
            {"ftsepa", QStringLiteral("IF(%1, NULL, L.SEPA_MANDAT)").arg(tiers)},
            {"ftiban", QStringLiteral("IF(%1, NULL, L.IBAN_MANDAT)").arg(tiers)},
            {"ftbic", QStringLiteral("IF(%1, NULL, L.BIC_MANDAT)").arg(tiers)},
            {"ftrib", QStringLiteral("IF(%1, NULL, L.RIB_MANDAT)").arg(tiers)},
            {"ecrcod",
             "CASE WHEN L.ORIGINE IN ('I', 'P', 'X') THEN 'MD' WHEN L.ORIGINE IN ('M', 'D') THEN 'AO' "
             "WHEN L.ORIGINE = 'R' THEN 'RG' ELSE 'XX' END"},
            {"typDAO", "CASE WHEN L.ORIGINE IN ('M', 'D', 'R') THEN L.ORIGINE END"},
            {"trref", "L.REFERENCE"},
            {"fanum", "L.NUMERO"},
            {"bord", "B.NUMERO"},
            {"nord", "M.NUMERO"},
            {"ordvarec", "CASE WHEN L.ORIGINE = 'X' THEN 'O' END"},
            {"chags", "SR.TYPE_SERVICE"},
            {"origine", "L.ORIGINE"},
            {"rang", "1"},
        };
        // Without courant_ the two keys are simply not set and Selection gives them as NULL, so
        // the query keeps the same columns in both cases and L.NO_FACTURE and L.DEMATERIALISE are
        // not mentioned in it.
        if (courant_) {
            c["no_facture"] = QStringLiteral("L.NO_FACTURE");
            c["demat"] = QStringLiteral("L.DEMATERIALISE");
        }
        // The mandate and slip are joined from X, not from the line, because the line's own
        // MANDAT_ID may be null. Two lines of 100 and 50 on the same service and account give one
        // row of 150; on different accounts they give two rows. The mandate is in the GROUP BY as
        // well, so a liquidation whose lines sit on two mandates is split between them. Lines with
        // a REIMPUTATION_ID are left to the "RP" family, which reports them under their
        // certificate.
        const QString suite =
            QStringLiteral("FROM ") + lignesMandatees() +
            QStringLiteral(
                " X JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_IMPUTATION_ID = X.LIGNE_ID "
                "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                "JOIN MANDATS M ON M.MANDAT_ID = X.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                "X.BORDEREAU_ID "
                "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID") +
            Imputation(QStringLiteral("LI.IMPUTATION_ID")) +
            QStringLiteral(
                "WHERE LI.REIMPUTATION_ID IS NULL "
                "GROUP BY B.BORDEREAU_ID, M.MANDAT_ID, L.LIQUIDATION_ID, SR.CODE, CR.NUMERO");
        familles.push_back({QStringLiteral("MD"), Unir({Selection(c, suite)}), TDetenteur::Bordereau});
    }

    // Reversal mandates, held by their reversal reception.
    {
        // The slip, mandate and liquidation numbers are those stored on the reversal row itself,
        // with no join to a mandate. The supplier's details are its current ones, and its SEPA,
        // IBAN and BIC columns are not mapped, hence NULL. The rang of 1 is shared with the
        // mandates family, so Detail interleaves the two by slip number.
        const Colonnes c = {
            {"detenteur", "RE.RECEPTION_ID"},
            {"tri_b", "ME.NO_BORDEREAU"},
            {"tri_o", "ME.NO_MANDAT"},
            {"tri_r", "0"},
            {"tri_f", "ME.MANDAT_EXTOURNE_ID"},
            {"servcode", "SR.CODE"},
            {"ncmpte", "CR.NUMERO"},
            {"montant", "ME.MONTANT"},
            {"refecrit", RefMandat(QStringLiteral("ME.NO_BORDEREAU"), QStringLiteral("ME.NO_MANDAT"))},
            {"trref", "ME.REFERENCE"},
            {"fanum", "ME.NO_LIQUIDATION"},
            {"bord", "ME.NO_BORDEREAU"},
            {"nord", "ME.NO_MANDAT"},
            {"fgnum", "LEFT(F.NUMERO, 6)"},
            {"fgvil", "F.VILLE"},
            {"modpai", "F.MODE_PAIEMENT_ID"},
            {"fgrsoc", "F.RAISON_SOCIALE"},
            {"fgdomi", "F.DOMICILIATION"},
            {"fgrib", "F.RIB"},
            {"c543", "ME.COMPTE_CAP"},
            {"ecrcod", "'MX'"},
            {"origine", "'C'"},
            {"rang", "1"},
        };
        // The condition on the transfer bears on the reception RE, so all the reversal mandates of
        // one reception enter or leave the set together.
        const QString suite =
            QStringLiteral(
                "FROM MANDATS_EXTOURNES ME JOIN RECEPTIONS RE ON RE.RECEPTION_ID = ME.RECEPTION_ID "
                "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = ME.FOURNISSEUR_ID") +
            Imputation(QStringLiteral("ME.IMPUTATION_ID")) + QStringLiteral("WHERE RE.ORIGINE = 'EX' AND ") +
            re;
        familles.push_back({QStringLiteral("MX"), Unir({Selection(c, suite)}), TDetenteur::Reception});
    }

    // Revenue orders: entered revenues, definitive revenues of a reversal, invoices for services,
    // external invoices (plain or on a reversal line) and corrections of invoices for services. An
    // entered revenue is ordinary unless it realises a reversal order ("X"), whatever else its
    // origin holds, as the slip's generation counts it: none is left out of the set.
    {
        // Both helpers below are fragments for an order aliased O: this one has a space at each
        // end, and `rc` starts with one because it follows a bare "WHERE". The join is an inner
        // one, so an order not yet on a slip gives no row.
        const QString slip = QStringLiteral(" JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID ");
        const QString rc = QStringLiteral(" B.ORIGINE = 'RC' AND ") + b;
        // Gathers six selections, numbered 1 to 6 in tri_r, which is the order their rows take
        // within one and the same order of a slip.
        QStringList s;
        // The two conditions are exact complements, so a revenue falls in one pass and only one.
        // The COALESCE matters: in SQL NULL <> 'X' is not true, so without it a revenue with no
        // origin would match neither side. UPPER sends 'x' to the second pass along with 'X'.
        for (const auto& [origine, rang, code, ordvarec, lettre] :
             {std::tuple{"COALESCE(UPPER(RS.ORIGINE), '') <> 'X'", 1, "RC", "NULL", 'T'},
              std::tuple{"UPPER(RS.ORIGINE) = 'X'", 2, "RC", "'O'", 'B'}}) {
            Colonnes c =
                Recette(QStringLiteral("O"), rang, QStringLiteral("SUM(RI.MONTANT)"), code, lettre, 2);
            // The tuple holds SQL text: "NULL" is the keyword and "'O'" a quoted constant, so
            // neither is quoted again.
            c["ordvarec"] = QLatin1String(ordvarec);
            // Grouping is by order, not by entered revenue: two revenues of 30 and 20 on the same
            // order, service and account give one row of 50. An order holding both an ordinary
            // revenue and an "X" one gives a row in each pass, told apart by tri_r and origine.
            s << Selection(
                c, QStringLiteral("FROM ORDRES_RECETTES O") + slip +
                       QStringLiteral(
                           "JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                           "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID") +
                       Imputation(QStringLiteral("RI.IMPUTATION_ID")) + QStringLiteral("WHERE") + rc +
                       QStringLiteral(" AND RI.REIMPUTATION_ID IS NULL AND ") + QLatin1String(origine) +
                       QStringLiteral(" GROUP BY O.ORDRE_RECETTES_ID, SR.CODE, CR.NUMERO"));
        }
        // One row per invoice with its own amount and its own budget line, so there is no SUM and
        // no GROUP BY, unlike the selections built on RECETTES_IMPUTATIONS.
        s << Selection(
            Recette(QStringLiteral("O"), 3, QStringLiteral("MM.MONTANT"), "RM", 'U', 2),
            QStringLiteral(
                "FROM MEMOIRES MM JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = MM.ORDRE_RECETTES_ID") +
                slip + Imputation(QStringLiteral("MM.IMPUTATION_ID")) + QStringLiteral("WHERE") + rc);
        {
            // First half of the external invoices, restricted to lines with no
            // RECETTE_EXTOURNE_ID. Grouping is by invoice here, so two invoices on the same order
            // stay two rows even with the same service and account.
            Colonnes c = Recette(QStringLiteral("O"), 4, QStringLiteral("SUM(RI.MONTANT)"), "RE", 'E', 2);
            c["c543"] = QStringLiteral("FE.COMPTE_CL4");
            s << Selection(
                c, QStringLiteral("FROM FACTURES_EXT FE JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = "
                                  "FE.ORDRE_RECETTES_ID") +
                       slip +
                       QStringLiteral("JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = FE.FACTURE_EXT_ID "
                                      "AND RI.RECETTE_EXTOURNE_ID IS NULL AND RI.REIMPUTATION_ID IS NULL") +
                       Imputation(QStringLiteral("RI.IMPUTATION_ID")) + QStringLiteral("WHERE") + rc +
                       QStringLiteral(" GROUP BY FE.FACTURE_EXT_ID, SR.CODE, CR.NUMERO"));
            // The map is rebuilt from Recette so that nothing set for the previous selection leaks
            // into this one; c543 has to be set again for that reason.
            c = Recette(QStringLiteral("O"), 5, QStringLiteral("SUM(RI.MONTANT)"), "RE", 'O', 2);
            c["c543"] = QStringLiteral("FE.COMPTE_CL4");
            c["ordvarec"] = QStringLiteral("'O'");
            // The budget line is read from the reversal order RX, not from the invoice line RI, so
            // the service and account are those of the reversal. An invoice with both kinds of
            // lines appears here and in the preceding selection, each time with the sum of the
            // matching lines only.
            s << Selection(
                c, QStringLiteral("FROM FACTURES_EXT FE JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = "
                                  "FE.ORDRE_RECETTES_ID") +
                       slip +
                       QStringLiteral(
                           "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = FE.FACTURE_EXT_ID "
                           "AND RI.RECETTE_EXTOURNE_ID IS NOT NULL AND RI.REIMPUTATION_ID IS NULL "
                           "JOIN RECETTES_EXTOURNES RX ON RX.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID") +
                       Imputation(QStringLiteral("RX.IMPUTATION_ID")) + QStringLiteral("WHERE") + rc +
                       QStringLiteral(" GROUP BY FE.FACTURE_EXT_ID, SR.CODE, CR.NUMERO"));
        }
        {
            // bord and nord are redirected to the slip and order of the corrected invoice, while
            // refecrit, tri_b and tri_o stay on the correction's own slip and order. For a
            // correction on slip 9 of an invoice issued on slip 4, the row sorts under 9 and bord
            // is 4. The correction's identifier in tri_f gives several corrections on one order a
            // stable sequence.
            Colonnes c = Recette(QStringLiteral("O"), 6, QStringLiteral("RM.MONTANT"), "RM", 'F', 2);
            c["bord"] = QStringLiteral("BM.NUMERO");
            c["nord"] = QStringLiteral("OM.NUMERO");
            c["tri_f"] = QStringLiteral("RM.RECTIFS_MEMOIRE_ID");
            // OM and BM are LEFT joins, so a correction is kept with null bord and nord when its
            // invoice has no order. The budget line is the invoice's, read through MM.
            s << Selection(
                c, QStringLiteral("FROM RECTIFS_MEMOIRE RM JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = "
                                  "RM.ORDRE_RECETTES_ID") +
                       slip +
                       QStringLiteral(
                           "JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
                           "LEFT JOIN ORDRES_RECETTES OM ON OM.ORDRE_RECETTES_ID = MM.ORDRE_RECETTES_ID "
                           "LEFT JOIN BORDEREAUX BM ON BM.BORDEREAU_ID = OM.BORDEREAU_ID") +
                       Imputation(QStringLiteral("MM.IMPUTATION_ID")) + QStringLiteral("WHERE") + rc);
        }
        familles.push_back({QStringLiteral("RC"), Unir(s), TDetenteur::Bordereau});
    }

    // Reversal revenue orders, held by their reversal reception.
    {
        // Counterpart of the reversal mandates for revenue: slip and order numbers come from the
        // RX row itself. The rang of 2 is the one used by the revenue orders, so Detail sorts both
        // together.
        const Colonnes c = {
            {"detenteur", "RE.RECEPTION_ID"},
            {"tri_b", "RX.NO_BORDEREAU"},
            {"tri_o", "RX.NO_ORDRE"},
            {"tri_r", "0"},
            {"tri_f", "RX.RECETTE_EXTOURNE_ID"},
            {"servcode", "SR.CODE"},
            {"ncmpte", "CR.NUMERO"},
            {"montant", "RX.MONTANT"},
            {"refecrit", RefOrdre(QStringLiteral("RX.NO_BORDEREAU"), QStringLiteral("RX.NO_ORDRE"))},
            {"trref", "RX.REFERENCE"},
            {"bord", "RX.NO_BORDEREAU"},
            {"nord", "RX.NO_ORDRE"},
            {"fgrsoc", "RX.DEBITEUR"},
            {"c543", "RX.COMPTE_PAR"},
            {"ecrcod", "'RX'"},
            {"origine", "'A'"},
            {"rang", "2"},
        };
        // As for reversal mandates, the reception carries the transfer, and only receptions of
        // origin 'EX' are taken.
        const QString suite =
            QStringLiteral(
                "FROM RECETTES_EXTOURNES RX JOIN RECEPTIONS RE ON RE.RECEPTION_ID = RX.RECEPTION_ID") +
            Imputation(QStringLiteral("RX.IMPUTATION_ID")) + QStringLiteral("WHERE RE.ORIGINE = 'EX' AND ") +
            re;
        familles.push_back({QStringLiteral("RX"), Unir({Selection(c, suite)}), TDetenteur::Reception});
    }

    // Reimputations: one row per destination line of each reimputation of the held certificates,
    // mandate lines then revenue lines.
    {
        // The certificate itself carries the establishment and the transfer, so no slip takes part
        // in deciding what is held; the slips joined below only describe the origin line.
        const QString ce = Detenteur(QStringLiteral("CE"));
        // The amount, service and account are those of the destination line LD, while bord, nord,
        // ligne_origine and numero_origine describe the line it came from. The last two, with
        // recette as the 0 or 1 switch, match the arguments ReferenceOrigine takes. fanum is the
        // identifier of the destination line, not a liquidation number; the repayments family uses
        // the same identifier in fantnum for a line made by a reimputation.
        Colonnes c = {
            {"detenteur", "CE.CERTIFICAT_REIMPUTATION_ID"},
            {"tri_b", "CE.NUMERO"},
            {"tri_o", "0"},
            {"tri_r", "1"},
            {"tri_f", "LD.LIQUIDATION_IMPUTATION_ID"},
            {"servcode", "SR.CODE"},
            {"ncmpte", "CR.NUMERO"},
            {"montant", "LD.MONTANT"},
            {"refecrit", "CONCAT('CERT. REIMPUTATION N0 : ', CE.NUMERO)"},
            {"frncert", CompleterSQL(QStringLiteral("CE.NUMERO"), 5)},
            {"fanum", "LD.LIQUIDATION_IMPUTATION_ID"},
            {"bord", "BO.NUMERO"},
            {"nord", "MO.NUMERO"},
            {"ecrcod", "'MR'"},
            {"ligne_origine", "LO.LIQUIDATION_IMPUTATION_ID"},
            {"numero_origine", "LOL.NUMERO"},
            {"recette", "0"},
            {"origine", "'Z'"},
            {"rang", "3"},
        };
        QStringList s;
        // The origin's mandate follows the rule of lignesMandatees: the line's own first,
        // otherwise its liquidation's. The WHERE keeps reimputations that start from a mandate
        // line; those that start from a revenue line are taken by the next selection.
        s << Selection(
            c, QStringLiteral(
                   "FROM CERTIFICATS_REIMPUTATION CE "
                   "JOIN REIMPUTATIONS R ON R.CERTIFICAT_REIMPUTATION_ID = CE.CERTIFICAT_REIMPUTATION_ID "
                   "JOIN LIQUIDATIONS_IMPUTATIONS LD ON LD.REIMPUTATION_ID = R.REIMPUTATION_ID "
                   "LEFT JOIN LIQUIDATIONS_IMPUTATIONS LO ON LO.LIQUIDATION_IMPUTATION_ID = "
                   "R.LIQUIDATION_IMPUTATION_ID "
                   "LEFT JOIN LIQUIDATIONS LOL ON LOL.LIQUIDATION_ID = LO.LIQUIDATION_ID "
                   "LEFT JOIN MANDATS MO ON MO.MANDAT_ID = COALESCE(LO.MANDAT_ID, LOL.MANDAT_ID) "
                   "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = MO.BORDEREAU_ID") +
                   Imputation(QStringLiteral("LD.IMPUTATION_ID")) +
                   QStringLiteral("WHERE R.LIQUIDATION_IMPUTATION_ID IS NOT NULL AND ") + ce);
        // The same map is reused and only the entries that differ are replaced. The others, such
        // as detenteur, tri_b, refecrit and frncert, stay valid because both selections use the
        // aliases CE, SR, CR and BO. In particular bord still reads BO.NUMERO, which below is the
        // slip of the revenue order, so renaming an alias in one selection alone would break the
        // pair.
        c["tri_r"] = QStringLiteral("2");
        c["tri_f"] = QStringLiteral("RD.RECETTE_IMPUTATION_ID");
        c["montant"] = QStringLiteral("RD.MONTANT");
        c["fanum"] = QStringLiteral("RD.RECETTE_IMPUTATION_ID");
        c["nord"] = QStringLiteral("OO.NUMERO");
        c["ecrcod"] = QStringLiteral("'RR'");
        c["ligne_origine"] = QStringLiteral("RO.RECETTE_IMPUTATION_ID");
        c["numero_origine"] = QStringLiteral("OO.NUMERO");
        c["recette"] = QStringLiteral("1");
        c["origine"] = QStringLiteral("'['");
        c["rang"] = QStringLiteral("4");
        // The origin line reaches its order through its entered revenue or through its external
        // invoice, whichever exists, hence the COALESCE. These joins are LEFT, so a reimputation
        // whose order cannot be found is still reported, with bord, nord and numero_origine null.
        s << Selection(
            c, QStringLiteral(
                   "FROM CERTIFICATS_REIMPUTATION CE "
                   "JOIN REIMPUTATIONS R ON R.CERTIFICAT_REIMPUTATION_ID = CE.CERTIFICAT_REIMPUTATION_ID "
                   "JOIN RECETTES_IMPUTATIONS RD ON RD.REIMPUTATION_ID = R.REIMPUTATION_ID "
                   "LEFT JOIN RECETTES_IMPUTATIONS RO ON RO.RECETTE_IMPUTATION_ID = R.RECETTE_IMPUTATION_ID "
                   "LEFT JOIN RECETTES_SAISIES RSO ON RSO.RECETTE_SAISIE_ID = RO.RECETTE_SAISIE_ID "
                   "LEFT JOIN FACTURES_EXT FEO ON FEO.FACTURE_EXT_ID = RO.FACTURE_EXT_ID "
                   "LEFT JOIN ORDRES_RECETTES OO ON OO.ORDRE_RECETTES_ID = COALESCE(RSO.ORDRE_RECETTES_ID, "
                   "FEO.ORDRE_RECETTES_ID) "
                   "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = OO.BORDEREAU_ID") +
                   Imputation(QStringLiteral("RD.IMPUTATION_ID")) +
                   QStringLiteral("WHERE R.RECETTE_IMPUTATION_ID IS NOT NULL AND ") + ce);
        familles.push_back({QStringLiteral("RP"), Unir(s), TDetenteur::Certificat});
    }

    // Repayment orders: one row per repayment, with the mandate of the repaid line when it is known.
    {
        Colonnes c = {
            {"detenteur", "B.BORDEREAU_ID"},
            {"tri_b", "B.NUMERO"},
            {"tri_o", "O.NUMERO"},
            {"tri_r", "0"},
            {"tri_f", "RV.REVERSEMENT_ID"},
            {"servcode", "SR.CODE"},
            {"ncmpte", "CR.NUMERO"},
            {"montant", "RV.MONTANT"},
            {"refecrit", RefOrdre(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"))},
            {"trref", "RV.REFERENCE"},
            {"fgnum", "LEFT(F.NUMERO, 6)"},
            {"fgdomi", "F.DOMICILIATION"},
            {"fgvil", "F.VILLE"},
            {"fgrib", "F.RIB"},
            {"fgrsoc", "F.RAISON_SOCIALE"},
            {"modpai", "F.MODE_PAIEMENT_ID"},
            {"ecrcod", "'RV'"},
            {"bord", "BL.NUMERO"},
            {"nord", "ML.NUMERO"},
            {"fantnum",
             "CASE WHEN LI.LIQUIDATION_IMPUTATION_ID IS NULL THEN NULL WHEN LI.REIMPUTATION_ID IS NOT NULL "
             "THEN LI.LIQUIDATION_IMPUTATION_ID ELSE L.NUMERO END"},
            {"ordvarec", "'O'"},
            {"origine", "'S'"},
            {"rang", "5"},
        };
        // Same switch as for mandates; here both columns are also null when the repayment names no
        // liquidation line.
        if (courant_) {
            c["no_facture"] = QStringLiteral("L.NO_FACTURE");
            c["demat"] = QStringLiteral("L.DEMATERIALISE");
        }
        // Only the order and its slip are required. The supplier and the whole path to the repaid
        // mandate are LEFT joins, so a repayment with no known line still gives its row.
        const QString suite =
            QStringLiteral(
                "FROM REVERSEMENTS RV JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = "
                "RV.ORDRE_REVERSEMENT_ID "
                "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = RV.FOURNISSEUR_ID "
                "LEFT JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_IMPUTATION_ID = "
                "RV.LIQUIDATION_IMPUTATION_ID "
                "LEFT JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                "LEFT JOIN MANDATS ML ON ML.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
                "LEFT JOIN BORDEREAUX BL ON BL.BORDEREAU_ID = ML.BORDEREAU_ID") +
            Imputation(QStringLiteral("RV.IMPUTATION_ID")) + QStringLiteral("WHERE B.ORIGINE = 'RV' AND ") +
            b;
        familles.push_back({QStringLiteral("RV"), Unir({Selection(c, suite)}), TDetenteur::Bordereau});
    }

    // Reduction orders: of entered revenues (one row per cancelled line), of corrections of invoices
    // for services and credit notes on external invoices (one row per order).
    {
        // `ar` and `ou` are shared by the three selections, which must all call the reduction
        // order OA and its slip B. `ou` needs no leading space because it follows Imputation,
        // whose text ends with one.
        const QString ar = QStringLiteral(" JOIN BORDEREAUX B ON B.BORDEREAU_ID = OA.BORDEREAU_ID ");
        const QString ou = QStringLiteral("WHERE B.ORIGINE = 'AR' AND ") + b;
        QStringList s;
        // In all three selections bord and nord are moved to the slip BC and order OC of the
        // original revenue, while refecrit and the sort keys remain those of the reduction order.
        // The rang of 6 puts the family last in Detail.
        Colonnes c = Recette(QStringLiteral("OA"), 1, QStringLiteral("AN.MONTANT"), "AR", 'W', 6);
        c["tri_f"] = QStringLiteral("AN.ANNUL_RECETTE_SAISIE_ID");
        c["bord"] = QStringLiteral("BC.NUMERO");
        c["nord"] = QStringLiteral("OC.NUMERO");
        // The value is set only when the cancelled line was made by a reimputation; it then equals
        // the fanum of that line in the "RP" family. For an ordinary line it stays NULL.
        c["fantnum"] =
            QStringLiteral("CASE WHEN RI.REIMPUTATION_ID IS NOT NULL THEN RI.RECETTE_IMPUTATION_ID END");
        c["ordvarec"] = QStringLiteral("'O'");
        // The amount and budget line come from the cancellation itself, so the row remains
        // complete even when the LEFT joins find no original revenue.
        s << Selection(
            c,
            QStringLiteral(
                "FROM ANNULS_RECETTES_SAISIES AN "
                "JOIN ORDRES_ANNUL_RECETTES OA ON OA.ORDRE_ANNUL_RECETTE_ID = AN.ORDRE_ANNUL_RECETTE_ID") +
                ar +
                QStringLiteral("LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = "
                               "AN.RECETTE_IMPUTATION_ID "
                               "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                               "LEFT JOIN ORDRES_RECETTES OC ON OC.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID "
                               "LEFT JOIN BORDEREAUX BC ON BC.BORDEREAU_ID = OC.BORDEREAU_ID") +
                Imputation(QStringLiteral("AN.IMPUTATION_ID")) + ou);
        // The amount belongs to the order, not to each correction, which is why the selection
        // groups by order instead of summing. An order of 100 covering three corrections gives one
        // row of 100; without the GROUP BY it would give three rows of 100.
        c = Recette(QStringLiteral("OA"), 2, QStringLiteral("OA.MONTANT"), "AM", ']', 6);
        c["bord"] = QStringLiteral("BC.NUMERO");
        c["nord"] = QStringLiteral("OC.NUMERO");
        c["ordvarec"] = QStringLiteral("'O'");
        s << Selection(
            c,
            QStringLiteral(
                "FROM RECTIFS_MEMOIRE RM "
                "JOIN ORDRES_ANNUL_RECETTES OA ON OA.ORDRE_ANNUL_RECETTE_ID = RM.ORDRE_ANNUL_RECETTE_ID") +
                ar +
                QStringLiteral("JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
                               "LEFT JOIN ORDRES_RECETTES OC ON OC.ORDRE_RECETTES_ID = MM.ORDRE_RECETTES_ID "
                               "LEFT JOIN BORDEREAUX BC ON BC.BORDEREAU_ID = OC.BORDEREAU_ID") +
                Imputation(QStringLiteral("MM.IMPUTATION_ID")) + ou +
                QStringLiteral(" GROUP BY OA.ORDRE_ANNUL_RECETTE_ID"));
        // Same principle for credit notes: one row per order with the order's amount, even if
        // several notes share it. The service and account come from the invoice line each note
        // refers to, as no budget line is read from AVOIRS_EXT.
        c = Recette(QStringLiteral("OA"), 3, QStringLiteral("OA.MONTANT"), "AE", 'Y', 6);
        c["bord"] = QStringLiteral("BC.NUMERO");
        c["nord"] = QStringLiteral("OC.NUMERO");
        c["ordvarec"] = QStringLiteral("'O'");
        c["c543"] = QStringLiteral("FE.COMPTE_CL4");
        s << Selection(
            c,
            QStringLiteral(
                "FROM AVOIRS_EXT AV "
                "JOIN ORDRES_ANNUL_RECETTES OA ON OA.ORDRE_ANNUL_RECETTE_ID = AV.ORDRE_ANNUL_RECETTE_ID") +
                ar +
                QStringLiteral("LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = "
                               "AV.RECETTE_IMPUTATION_ID "
                               "LEFT JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
                               "LEFT JOIN ORDRES_RECETTES OC ON OC.ORDRE_RECETTES_ID = FE.ORDRE_RECETTES_ID "
                               "LEFT JOIN BORDEREAUX BC ON BC.BORDEREAU_ID = OC.BORDEREAU_ID") +
                Imputation(QStringLiteral("RI.IMPUTATION_ID")) + ou +
                QStringLiteral(" GROUP BY OA.ORDRE_ANNUL_RECETTE_ID"));
        familles.push_back({QStringLiteral("AR"), Unir(s), TDetenteur::Bordereau});
    }
    return familles;
}

// Returns two separate queries, mandates first and revenue second. They are not united because
// their columns differ: only the first gives fanum and fantnum. Each row is one budget line that
// draws on a reversal, with no grouping. refecrit names the current slip and its mandate or order,
// while bord and nord name those of the reversal being used.
QStringList TRequetesEcritures::LignesExtournes() const {
    const QString b = Detenteur(QStringLiteral("B"));
    // A mandate line finds its mandate by itself or through its liquidation, and a revenue line
    // its order through the entered revenue or the external invoice. The final joins to M, O and B
    // are inner ones, so a line not yet on a slip is left out.
    return {
        QStringLiteral(
            "SELECT LI.MONTANT AS montant, %1 AS refecrit, 'MD' AS ecrcod, L.NUMERO AS fanum, "
            "ME.NO_BORDEREAU AS bord, ME.NO_MANDAT AS nord, ME.NO_LIQUIDATION AS fantnum, LI.DEPASSEMENT AS "
            "depasse "
            "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
            "JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = LI.MANDAT_EXTOURNE_ID "
            "JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
            "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
            "WHERE LI.MANDAT_EXTOURNE_ID IS NOT NULL AND B.ORIGINE = 'MD' AND %2 "
            "ORDER BY B.NUMERO, M.NUMERO, L.NUMERO, LI.LIQUIDATION_IMPUTATION_ID")
            .arg(RefMandat(QStringLiteral("B.NUMERO"), QStringLiteral("M.NUMERO")), b),
        QStringLiteral("SELECT RI.MONTANT AS montant, %1 AS refecrit, 'RC' AS ecrcod, "
                       "RX.NO_BORDEREAU AS bord, RX.NO_ORDRE AS nord, RI.DEPASSEMENT AS depasse "
                       "FROM RECETTES_IMPUTATIONS RI "
                       "JOIN RECETTES_EXTOURNES RX ON RX.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID "
                       "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                       "LEFT JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
                       "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = COALESCE(RS.ORDRE_RECETTES_ID, "
                       "FE.ORDRE_RECETTES_ID) "
                       "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                       "WHERE RI.RECETTE_EXTOURNE_ID IS NOT NULL AND B.ORIGINE = 'RC' AND %2 "
                       "ORDER BY B.NUMERO, O.NUMERO, RI.RECETTE_IMPUTATION_ID")
            .arg(RefOrdre(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO")), b)};
}

QString TRequetesEcritures::Fournisseurs() const {
    // One row per supplier, with the details of its current record, unlike the mandates family,
    // which mostly uses what was kept at mandating. The two can differ for the same supplier if
    // its record changed in between.
    return QStringLiteral(
               "SELECT LEFT(F.NUMERO, 6) AS fgnum, F.RAISON_SOCIALE AS fgrsoc, F.ADRESSE1 AS fgadr1, "
               "F.ADRESSE2 AS fgadr2, "
               "F.CODE_POSTAL AS fgcdp, F.VILLE AS fgvil, F.CONTACT AS fgcont, F.TELEPHONE AS fgtel, "
               "F.TELECOPIE AS fgfax, "
               "F.MODE_PAIEMENT_ID AS modpai, F.DOMICILIATION AS fgdomi, F.SEPA AS fgsepa, F.IBAN AS fgiban, "
               "F.BIC AS fgbic, "
               "F.RIB AS fgrib, F.RIB_OK AS fgcle, F.DATE_MAJ AS fgdate, F.COMMENTAIRE AS fglib "
               "FROM FOURNISSEURS F JOIN (%1) P ON P.FOURNISSEUR_ID = F.FOURNISSEUR_ID ORDER BY F.NUMERO")
        .arg(fournisseursMandates());
}

QString TRequetesEcritures::Tiers() const {
    // Lists every third party linked to a selected supplier through RECOUVRE, whether or not a
    // liquidation of the set pays it. A null RIB_OK is accepted: the COALESCE is needed because
    // NULL <> 'N' is not true in SQL and would drop the row. Only an explicit 'N' excludes a link.
    return QStringLiteral(
               "SELECT LEFT(F.NUMERO, 6) AS fgnum, T.RAISON_SOCIALE AS ftrsoc, T.VILLE AS ftvil, "
               "R.MODE_PAIEMENT_ID AS modpai, "
               "R.DOMICILIATION AS ftdomi, R.SEPA AS ftsepa, R.IBAN AS ftiban, R.BIC AS ftbic, R.RIB AS "
               "ftrib, R.RIB_OK AS ftcle "
               "FROM (%1) P JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = P.FOURNISSEUR_ID "
               "JOIN RECOUVRE R ON R.FOURNISSEUR_ID = F.FOURNISSEUR_ID JOIN TIERS T ON T.TIERS_ID = "
               "R.TIERS_ID "
               "WHERE COALESCE(R.RIB_OK, '') <> 'N' ORDER BY F.NUMERO, T.RAISON_SOCIALE, T.TIERS_ID")
        .arg(fournisseursMandates());
}

QString TRequetesEcritures::Memoires() const {
    // fmnum is the invoice number followed by '00'; Rectificatifs puts the correction's number in
    // that last place, so an invoice and its corrections share the same beginning. The COALESCE
    // calls in fmcdref keep the order reference or the client reference when the other one is
    // null. The transfer is tested on the invoice itself, and an invoice without a revenue order
    // is left out.
    return QStringLiteral(
               "SELECT MM.MEMOIRE_ID AS detenteur, CONCAT(%1, '00') AS fmnum, :ANNEE AS fmanex, "
               "MM.DATE_SAISIE AS fmdate, "
               "MM.MONTANT AS fmmont, CM.NOM AS fcnom, CM.ADRESSE AS fcadr, CM.VILLE AS fcville, "
               "CM.CODE_POSTAL AS fccdp, "
               "CONCAT(COALESCE(MM.COMMANDE, ''), ' - ', COALESCE(CM.REFERENCE, '')) AS fmcdref, 'M' AS "
               "fmnat, "
               "B.NUMERO AS bord, O.NUMERO AS nord "
               "FROM MEMOIRES MM LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
               "LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = MM.ORDRE_RECETTES_ID "
               "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
               "WHERE MM.ORDRE_RECETTES_ID IS NOT NULL AND %2 ORDER BY MM.NUMERO")
        .arg(CompleterSQL(QStringLiteral("MM.NUMERO"), 5, '0'), Detenteur(QStringLiteral("MM")));
}

QString TRequetesEcritures::Rectificatifs() const {
    // A correction counts once it is on either a revenue order or a reduction order; the
    // parentheses around that OR are needed so that the holder condition applies to both cases.
    // bord and nord are those of the corrected invoice's order, not of the correction's own.
    // Client details are also read through the invoice, while the date and amount are the
    // correction's.
    return QStringLiteral(
               "SELECT RM.RECTIFS_MEMOIRE_ID AS detenteur, CONCAT(%1, %2) AS fmnum, :ANNEE AS fmanex, "
               "RM.DATE_SAISIE AS fmdate, "
               "RM.MONTANT AS fmmont, CM.NOM AS fcnom, CM.ADRESSE AS fcadr, CM.VILLE AS fcville, "
               "CM.CODE_POSTAL AS fccdp, "
               "CONCAT(COALESCE(MM.COMMANDE, ''), ' - ', COALESCE(CM.REFERENCE, '')) AS fmcdref, 'R' AS "
               "fmnat, "
               "B.NUMERO AS bord, O.NUMERO AS nord "
               "FROM RECTIFS_MEMOIRE RM JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
               "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
               "LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = MM.ORDRE_RECETTES_ID "
               "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
               "WHERE (RM.ORDRE_RECETTES_ID IS NOT NULL OR RM.ORDRE_ANNUL_RECETTE_ID IS NOT NULL) AND %3 "
               "ORDER BY MM.NUMERO, RM.NUMERO")
        .arg(CompleterSQL(QStringLiteral("MM.NUMERO"), 5, '0'),
             CompleterSQL(QStringLiteral("RM.NUMERO"), 2, '0'), Detenteur(QStringLiteral("RM")));
}

QStringList TRequetesEcritures::FacturesExt() const {
    const QString facture = QStringLiteral(
        "SELECT FE.FACTURE_EXT_ID AS detenteur, :DATE AS REDATE, FE.NUMERO AS REFACTN, 0 AS REAVOIR, SR.CODE "
        "AS RESERV, "
        "%1 AS REDOM, %2 AS REACT, CR.NUMERO AS RECL7, FE.COMPTE_CL4 AS RECL4, B.NUMERO AS REBORD, O.NUMERO "
        "AS REORDRE, "
        "FE.MONTANT AS REMONT, FE.DEBITEUR AS REDEB, FE.ADRESSE AS READR, FE.CODE_POSTAL AS RECDP, FE.VILLE "
        "AS REVIL, "
        "'%3' AS REEXT, IF(O.ORIGINE = 'T', 'O', '') AS EXT_ORDRE "
        "FROM FACTURES_EXT FE LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = FE.ORDRE_RECETTES_ID "
        "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
        "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = (SELECT MIN(R2.RECETTE_IMPUTATION_ID) "
        "FROM RECETTES_IMPUTATIONS R2 WHERE R2.FACTURE_EXT_ID = FE.FACTURE_EXT_ID AND R2.RECETTE_EXTOURNE_ID "
        "IS %4) %5 "
        "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = "
        "I.ACTIVITE_ID "
        "WHERE FE.ORDRE_RECETTES_ID IS NOT NULL AND %6 ORDER BY FE.NUMERO, FE.FACTURE_EXT_ID");
    const QString fe = Detenteur(QStringLiteral("FE"));
    // The first query takes plain lines with their domain and activity. The second takes lines on
    // a reversal, reads the budget line from the reversal order RX and gives NULL for domain and
    // activity. All six texts go into one arg call, which replaces the markers in a single pass,
    // so the inserted SQL is not searched for markers again.
    return {
        facture.arg(QStringLiteral("D.CODE"), QStringLiteral("A.CODE"), QStringLiteral("N"),
                    QStringLiteral("NULL"), Imputation(QStringLiteral("RI.IMPUTATION_ID")), fe),
        facture.arg(
            QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("O"), QStringLiteral("NOT NULL"),
            QStringLiteral("JOIN RECETTES_EXTOURNES RX ON RX.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID") +
                Imputation(QStringLiteral("RX.IMPUTATION_ID")),
            fe)};
}

QString TRequetesEcritures::AvoirsExt() const {
    // Gives the same columns in the same order as FacturesExt, with REAVOIR holding the credit
    // note's number where an invoice has 0. REFACTN, REBORD and REORDRE refer to the invoice and
    // its revenue order, not to the reduction order. The transfer is read on the note AV but the
    // establishment on the invoice FE, hence the two aliases passed to Detenteur.
    return QStringLiteral(
               "SELECT AV.AVOIR_EXT_ID AS detenteur, :DATE AS REDATE, FE.NUMERO AS REFACTN, AV.NUMERO AS "
               "REAVOIR, "
               "SR.CODE AS RESERV, D.CODE AS REDOM, A.CODE AS REACT, CR.NUMERO AS RECL7, FE.COMPTE_CL4 AS "
               "RECL4, "
               "B.NUMERO AS REBORD, O.NUMERO AS REORDRE, AV.MONTANT AS REMONT, FE.DEBITEUR AS REDEB, "
               "FE.ADRESSE AS READR, "
               "FE.CODE_POSTAL AS RECDP, FE.VILLE AS REVIL, 'N' AS REEXT, IF(O.ORIGINE = 'T', 'O', '') AS "
               "EXT_ORDRE "
               "FROM AVOIRS_EXT AV JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = "
               "AV.RECETTE_IMPUTATION_ID "
               "JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
               "LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = FE.ORDRE_RECETTES_ID "
               "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID %1 "
               "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = "
               "I.ACTIVITE_ID "
               "WHERE AV.ORDRE_ANNUL_RECETTE_ID IS NOT NULL AND %2 ORDER BY AV.AVOIR_EXT_ID, FE.NUMERO")
        .arg(Imputation(QStringLiteral("RI.IMPUTATION_ID")),
             Detenteur(QStringLiteral("AV"), QStringLiteral("FE")));
}

namespace {

// The print's group of each origin letter, as an SQL expression over Y.origine (constant texts).
QString groupes() {
    // The letters must cover every origine value that Familles can give: the six tested in the
    // mandates family's CASE plus the constants of the other selections. The CASE has no ELSE, so
    // a letter added there and not here gets a NULL group.
    QStringList cas;
    for (const char* lettre : {"I", "P", "M", "D", "R", "X", "C", "S", "T", "B",
                               "U", "F", "E", "O", "A", "W", "]", "Y", "Z", "["}) {
        QString g = GroupeImpression(QString::fromLatin1(lettre));
        // The group's text is placed between single quotes in the SQL, so an apostrophe in it has
        // to be doubled or it would end the string early.
        g.replace(QLatin1Char('\''), QStringLiteral("''"));
        cas << QStringLiteral("WHEN '%1' THEN '%2'").arg(QLatin1String(lettre), g);
    }
    return QStringLiteral("CASE Y.origine ") + cas.join(QLatin1Char(' ')) + QStringLiteral(" END");
}

}  // namespace

// Stacks the queries of one family, or of all of them for "TT", and renames their columns for
// display. The sort inside each family's query does not carry through the outer UNION ALL, so the
// rows are ordered again here, by rang first. `famille` must be "TT" or a code from Familles,
// since with another value there is no query to put in the derived table.
QString TRequetesEcritures::Detail(const QString& famille) const {
    QStringList parties;
    for (const TFamille& f : Familles())
        if (famille == QLatin1String("TT") || famille == f.code)
            parties << QLatin1Char('(') + f.sql + QLatin1Char(')');
    // Reimputations, rang 3 and 4, have a certificate number in tri_b and no slip. Certificate 12
    // therefore shows a null Bordereau and 12 under `Ordre/Certif.`, whereas mandate 31 of slip 7
    // shows 7 and 31. A tri_b of 0 is also shown as a null slip.
    return QStringLiteral(
               "SELECT Y.servcode AS Service, Y.ncmpte AS Compte, Y.montant AS Montant, "
               "CASE WHEN Y.rang IN (3, 4) OR Y.tri_b = 0 THEN NULL ELSE Y.tri_b END AS Bordereau, "
               "CASE WHEN Y.rang IN (3, 4) THEN Y.tri_b ELSE Y.tri_o END AS `Ordre/Certif.`, "
               "Y.origine AS Origine, Y.rang AS TRI_FAMILLE, Y.tri_f AS TRI_PIECE, %2 AS GROUPE "
               "FROM (%1) Y ORDER BY Y.rang, Y.tri_b, Y.tri_o, Y.tri_f")
        .arg(parties.join(QStringLiteral(" UNION ALL ")), groupes());
}

// What is counted depends on the code: slips for MD, RC, RV and AR, individual reversal rows for
// MX and RX, certificates for RP. The grouped part gives no row for an origin without slips, while
// the three others return a row even when the count is 0, so the result can have from three to
// seven rows and must be read by CODE, not by position.
QString TRequetesEcritures::ComptesFamilles() const {
    const QString b = Detenteur(QStringLiteral("B"));
    const QString re = Detenteur(QStringLiteral("RE"));
    return QStringLiteral(
               "SELECT B.ORIGINE AS CODE, COUNT(*) AS NOMBRE FROM BORDEREAUX B WHERE B.ORIGINE IN ('MD', "
               "'RC', 'RV', 'AR') AND %1 "
               "GROUP BY B.ORIGINE "
               "UNION ALL SELECT 'MX', COUNT(*) FROM MANDATS_EXTOURNES ME JOIN RECEPTIONS RE ON "
               "RE.RECEPTION_ID = ME.RECEPTION_ID "
               "WHERE RE.ORIGINE = 'EX' AND %2 "
               "UNION ALL SELECT 'RX', COUNT(*) FROM RECETTES_EXTOURNES RX JOIN RECEPTIONS RE ON "
               "RE.RECEPTION_ID = RX.RECEPTION_ID "
               "WHERE RE.ORIGINE = 'EX' AND %2 "
               "UNION ALL SELECT 'RP', COUNT(*) FROM CERTIFICATS_REIMPUTATION CE WHERE %3")
        .arg(b, re, Detenteur(QStringLiteral("CE")));
}

std::int64_t ReferenceOrigine(db::Connection& c, const db::Field& ligneOrigine,
                              const db::Field& numeroOrigine, bool recette) {
    // This is the fallback of every exit that does not return a line; -1 stands for an origin with
    // no known number.
    const std::int64_t numero = numeroOrigine.IsNull() ? -1 : numeroOrigine.AsLargeInt();
    if (ligneOrigine.IsNull()) return numero;
    // Both variants take :L and return the same three column names, so the loop below does not
    // need to know which table it walks. PRECEDENTE is the line the reimputation started from. A
    // line identifier has meaning only within its own table, so `recette` must match the kind of
    // ligneOrigine.
    const QString sql =
        recette ? QStringLiteral(
                      "SELECT L.REIMPUTATION_ID, R.BUDGETAIRE, R.RECETTE_IMPUTATION_ID AS PRECEDENTE "
                      "FROM RECETTES_IMPUTATIONS L LEFT JOIN REIMPUTATIONS R ON R.REIMPUTATION_ID = "
                      "L.REIMPUTATION_ID "
                      "WHERE L.RECETTE_IMPUTATION_ID = :L")
                : QStringLiteral(
                      "SELECT L.REIMPUTATION_ID, R.BUDGETAIRE, R.LIQUIDATION_IMPUTATION_ID AS PRECEDENTE "
                      "FROM LIQUIDATIONS_IMPUTATIONS L LEFT JOIN REIMPUTATIONS R ON R.REIMPUTATION_ID = "
                      "L.REIMPUTATION_ID "
                      "WHERE L.LIQUIDATION_IMPUTATION_ID = :L");
    std::int64_t ligne = ligneOrigine.AsLargeInt();
    // A chain is a few links long; the bound keeps a damaged one that loops from running forever.
    for (int pas = 0; pas < 100; ++pas) {
        auto q = db::OpenStatement(c, sql, {{QStringLiteral("L"), ligne}});
        // Ends the walk at a line that no reimputation made, which is the normal end of a chain,
        // and also when the line does not exist.
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("REIMPUTATION_ID")).IsNull()) return numero;
        const bool budgetaire = q->FieldByName(QStringLiteral("BUDGETAIRE")).AsString() == QLatin1String("O");
        db::Field& precedente = q->FieldByName(QStringLiteral("PRECEDENTE"));
        // The identifier returned is that of the line being examined, the one the non-budgetary
        // reimputation produced, not the one it started from. It is the same identifier the "RP"
        // family gives in fanum for that line. With no starting line recorded, the number is used
        // instead.
        if (!budgetaire) return precedente.IsNull() ? numero : ligne;
        if (precedente.IsNull()) return numero;
        // Moves one link back; the statement is opened again with this identifier on the next
        // turn, so each link costs one query.
        ligne = precedente.AsLargeInt();
    }
    // Reached only after 100 links without a decision, in which case the number received is
    // returned instead of an error.
    return numero;
}

// Cuts the identifiers into comma-separated lists of at most 500, in ascending order and without
// duplicates since they come from a set. 1200 identifiers give lists of 500, 500 and 200.
QStringList ListesIdentifiants(const std::set<std::int64_t>& ids) {
    QStringList listes;
    QStringList courante;
    for (std::int64_t id : ids) {
        courante << QString::number(id);
        if (courante.size() == 500) {
            listes << courante.join(QLatin1Char(','));
            courante.clear();
        }
    }
    // Adds the last, partial list. With exactly 1000 identifiers nothing is left over and two
    // lists are returned; with none the result is empty, so no list is ever an empty text.
    if (!courante.isEmpty()) listes << courante.join(QLatin1Char(','));
    return listes;
}

}  // namespace qor::pilvo::transfers
