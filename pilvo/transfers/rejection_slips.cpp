/*
 * Gives each kind of rejection found in a reception its numbered slip, then prints and lists the
 * rejections. CreerBordereaux comes first: it reads the earlier totals, inserts the slips and
 * stamps the rejections with them, and the journal and the common slips find their rows through
 * that stamp. Documents then builds the three reports, each over a query held in a member so that
 * the rows outlive the builder, and leaves out those without rows. One table of kinds ties
 * rejection origins to a letter and a slip origin, and steers the creation. The list and the tree
 * of receptions are separate, read-only paths.
 */
#include "pilvo/transfers/rejection_slips.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "platform/report/dataset_source.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

#include <QRegularExpression>
#include <functional>

namespace qor::pilvo::transfers {

namespace {

const QString kPrefixe = QStringLiteral("PILVO : ");

// The rejections of the establishment's receptions that already have a slip, joined to what they
// rejected.
QString DejaSurBordereau(const char* alias) {
    // The fragment ends inside its WHERE clause, so a caller may add only further AND conditions
    // after it. `alias` must name a table with a REJET_ID column, and :E must be bound to the
    // establishment. It does not test the kind of rejection: the table it is joined to decides
    // that.
    return QStringLiteral("JOIN REJETS R ON R.REJET_ID = %1.REJET_ID JOIN RECEPTIONS RC ON RC.RECEPTION_ID = "
                          "R.RECEPTION_ID WHERE RC.ETABLISSEMENT_ID = :E AND R.BORDEREAU_ID IS NOT NULL")
        .arg(QLatin1String(alias));
}

// The service and account of a budget line, joined from its imputation `ligne`.
QString Imputation(const char* ligne) {
    // These are inner joins, so a row whose budget line, service or account is missing disappears
    // from the result. The aliases I, S, SR, C and CR are taken by this fragment and cannot be
    // reused around it. It begins and ends with a space, which lets callers glue it between two
    // pieces of SQL.
    return QStringLiteral(" JOIN IMPUTATIONS I ON I.IMPUTATION_ID = %1 JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                          "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ")
        .arg(QLatin1String(ligne));
}

// The establishment's heading every reject document carries: ministry, academy, exercise and
// collectivity on the left; the establishment with its address (and its support establishment) in
// the middle; the authorising officer, the accountant and the date on the right. 17 mm high.
void EnteteRejets(report::Band& b, const mandating::TBlocEtablissement& e, int exercice, const QString& date) {
    const auto texte = [&](const QString& t, double x, double y, double l) { b.addText(t, QRectF(x, y, l, 4)); };
    texte(QStringLiteral("MINISTERE : ") + e.ministere, 0, 0, 95);
    texte(QStringLiteral("ACADEMIE : ") + e.academie, 0, 4, 95);
    texte(QStringLiteral("EXERCICE : ") + QString::number(exercice), 0, 8, 95);
    // Without a type, the collectivity is printed alone rather than after a lone " : ".
    texte(e.typeCollectivite.trimmed().isEmpty() ? e.collectivite
                                                 : e.typeCollectivite.trimmed() + QStringLiteral(" : ") + e.collectivite,
          0, 12, 95);
    texte(QStringLiteral("ETABLISSEMENT : ") + e.code + QLatin1Char(' ') + e.nom, 95, 0, 95);
    const QStringList adresse = e.LignesAdresse();
    // The address follows the name at 4, 8, 12 and so on; the band is not enlarged for a longer
    // address.
    for (int i = 0; i < adresse.size(); ++i) texte(adresse.at(i), 95, 4 + 4 * i, 95);
    texte(QStringLiteral("ORDONNATEUR : ") + e.ordonnateur, 190, 0, 94);
    texte(QStringLiteral("COMPTABLE ASSIGNATAIRE : ") + e.comptable, 190, 4, 94);
    texte(QStringLiteral("DATE : ") + date, 190, 8, 50);
    if (!e.supportCode.isEmpty())
        texte(QStringLiteral("Etablissement support : ") + e.supportCode + QLatin1Char(' ') + e.supportNom +
                  QLatin1Char(' ') + e.supportLieu,
              190, 12, 94);
}

// Service, account, domain and activity of the budget line `ligne`, under aliases starting with
// `p` (the line may be missing: every join is an outer one).
QString ImputationComplete(const char* p, const char* ligne) {
    // With `p` = "O" the aliases are OI, OS, OSR, OC, OCR, OD and OA, so the old and the new
    // budget line can be joined in the same query without clashing. A missing line leaves its
    // codes null and keeps the row.
    return QStringLiteral(" LEFT JOIN IMPUTATIONS %1I ON %1I.IMPUTATION_ID = %2 "
                          "LEFT JOIN SERVICES %1S ON %1S.SERVICE_ID = %1I.SERVICE_ID "
                          "LEFT JOIN SERVICES_REFERENCES %1SR ON %1SR.SERVICE_REFERENCE_ID = %1S.SERVICE_REFERENCE_ID "
                          "LEFT JOIN COMPTES %1C ON %1C.COMPTE_ID = %1I.COMPTE_ID "
                          "LEFT JOIN COMPTES_REFERENCES %1CR ON %1CR.COMPTE_REFERENCE_ID = %1C.COMPTE_REFERENCE_ID "
                          "LEFT JOIN DOMAINES %1D ON %1D.DOMAINE_ID = %1I.DOMAINE_ID "
                          "LEFT JOIN ACTIVITES %1A ON %1A.ACTIVITE_ID = %1I.ACTIVITE_ID ")
        .arg(QLatin1String(p), QLatin1String(ligne));
}

// Each :R of `sql` renamed :R0, :R1... (a name binds one place), all bound to the reception.
db::NamedValues LierReception(QString& sql, std::int64_t receptionId) {
    db::NamedValues v;
    // The lookahead refuses a letter, digit or underscore after :R. Names already numbered
    // therefore no longer match, which is what ends the loop below, and a longer name starting
    // with R is left untouched.
    static const QRegularExpression reception(QStringLiteral(":R(?![0-9A-Za-z_])"));
    int n = 0;
    // The search restarts from the beginning after each replacement, since the text has grown. Two
    // occurrences become :R0 and :R1, both with the same value. `sql` is changed in place, so it
    // must be complete before the call and run only after it.
    for (QRegularExpressionMatch m = reception.match(sql); m.hasMatch(); m = reception.match(sql), ++n) {
        const QString nom = QStringLiteral("R%1").arg(n);
        sql.replace(m.capturedStart(), m.capturedLength(), QLatin1Char(':') + nom);
        v.push_back({nom, receptionId});
    }
    return v;
}

// The detail rows of one kind of rejection, in the columns of the list (the reception bound as :R).
QString PartieDetail(const QString& genre) {
    // The columns shared by the kinds, completed by each branch with its own expressions: slip
    // number, document number, reference, supplier number, name, liquidation number and the letter
    // used for sorting. The parts are matched by position in a UNION ALL, so each of them must
    // keep three columns before this piece and the same order within it.
    const QString colonnes = QStringLiteral(
        " R.ORIGINE_ECRITURE AS column4, COALESCE(%1, 0) AS column5, %2 AS column6, R.MOTIF AS column7, "
        "%3 AS column8, %4 AS column9, %5 AS column10, %6 AS column11, '%7' AS column12, R.COMMENTAIRE_REJET AS "
        "column13 ");
    // One row per liquidation, service and account, with the amounts summed. Lines created by a
    // re-imputation are excluded, so the original lines alone carry the amount. The mandate is the
    // line's own when it has one, otherwise the liquidation's; the outer joins keep a rejection
    // that has no mandate, slip or supplier.
    if (genre == QLatin1String("MD"))
        return QStringLiteral("SELECT SR.CODE AS column1, CR.NUMERO AS column2, SUM(LI.MONTANT) AS column3, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("M.NUMERO"), QStringLiteral("L.REFERENCE"),
                            QStringLiteral("F.NUMERO"), QStringLiteral("F.RAISON_SOCIALE"),
                            QStringLiteral("COALESCE(L.NUMERO, 0)"), QStringLiteral("M")) +
               QStringLiteral("FROM REJETS R JOIN LIQUIDATIONS L ON L.REJET_ID = R.REJET_ID "
                              "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND "
                              "LI.REIMPUTATION_ID IS NULL "
                              "LEFT JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                              "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID") +
               Imputation("LI.IMPUTATION_ID") +
               QStringLiteral("WHERE R.RECEPTION_ID = :R GROUP BY SR.CODE, CR.NUMERO, R.ORIGINE_ECRITURE, B.NUMERO, "
                              "M.NUMERO, R.MOTIF, L.REFERENCE, F.NUMERO, F.RAISON_SOCIALE, L.NUMERO, "
                              "R.COMMENTAIRE_REJET, L.LIQUIDATION_ID");
    // A rejected order may cover several reversals, and each gives its own row, unsummed. No
    // liquidation exists here, hence the constant 0.
    if (genre == QLatin1String("RV"))
        return QStringLiteral("SELECT SR.CODE, CR.NUMERO, V.MONTANT, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("V.REFERENCE"),
                            QStringLiteral("F.NUMERO"), QStringLiteral("F.RAISON_SOCIALE"), QStringLiteral("0"),
                            QStringLiteral("V")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_REVERSEMENT O ON O.REJET_ID = R.REJET_ID "
                              "JOIN REVERSEMENTS V ON V.ORDRE_REVERSEMENT_ID = O.ORDRE_REVERSEMENT_ID "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                              "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = V.FOURNISSEUR_ID") +
               Imputation("V.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R");
    // A rejected revenue order can carry four sorts of document, so four SELECTs are joined.
    // Grouping by the entry's or the external invoice's id keeps two documents with the same
    // reference or debtor on separate rows. A correction has no budget line of its own here and
    // uses that of its invoice. Blank literals fill the columns that a sort of document lacks.
    if (genre == QLatin1String("RC"))
        return QStringLiteral("SELECT SR.CODE, CR.NUMERO, SUM(RI.MONTANT), ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("RS.REFERENCE"),
                            QStringLiteral("' '"), QStringLiteral("RS.DEBITEUR"), QStringLiteral("0"),
                            QStringLiteral("R")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                              "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID AND "
                              "RI.REIMPUTATION_ID IS NULL "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("RI.IMPUTATION_ID") +
               QStringLiteral("WHERE R.RECEPTION_ID = :R GROUP BY SR.CODE, CR.NUMERO, R.ORIGINE_ECRITURE, B.NUMERO, "
                              "O.NUMERO, R.MOTIF, RS.REFERENCE, RS.DEBITEUR, R.COMMENTAIRE_REJET, "
                              "RS.RECETTE_SAISIE_ID") +
               // Invoices for services, positive corrections and external invoices of the order.
               QStringLiteral(" UNION ALL SELECT SR.CODE, CR.NUMERO, MM.MONTANT, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("CM.REFERENCE"),
                            QStringLiteral("' '"), QStringLiteral("CM.NOM"), QStringLiteral("0"), QStringLiteral("R")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN MEMOIRES MM ON MM.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                              "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("MM.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R") +
               QStringLiteral(" UNION ALL SELECT SR.CODE, CR.NUMERO, RM.MONTANT, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("CM.REFERENCE"),
                            QStringLiteral("' '"), QStringLiteral("CM.NOM"), QStringLiteral("0"), QStringLiteral("R")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN RECTIFS_MEMOIRE RM ON RM.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID AND RM.MONTANT > 0 "
                              "JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
                              "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("MM.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R") +
               QStringLiteral(" UNION ALL SELECT SR.CODE, CR.NUMERO, SUM(RI.MONTANT), ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("' '"),
                            QStringLiteral("' '"), QStringLiteral("FE.DEBITEUR"), QStringLiteral("0"),
                            QStringLiteral("R")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN FACTURES_EXT FE ON FE.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
                              "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = FE.FACTURE_EXT_ID AND "
                              "RI.REIMPUTATION_ID IS NULL "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("RI.IMPUTATION_ID") +
               QStringLiteral("WHERE R.RECEPTION_ID = :R GROUP BY SR.CODE, CR.NUMERO, R.ORIGINE_ECRITURE, B.NUMERO, "
                              "O.NUMERO, R.MOTIF, FE.DEBITEUR, R.COMMENTAIRE_REJET, FE.FACTURE_EXT_ID");
    // The mirror of the revenue branch for reduction orders. A correction of -50 is listed as 50,
    // so amounts read in the same direction as those of the cancelled entries and credit notes. A
    // credit note reaches its service and account through the revenue line it reduces, and its
    // debtor through that line's invoice.
    if (genre == QLatin1String("AR"))
        return QStringLiteral("SELECT SR.CODE, CR.NUMERO, A.MONTANT, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("A.REFERENCE"),
                            QStringLiteral("' '"), QStringLiteral("A.DEBITEUR"), QStringLiteral("0"),
                            QStringLiteral("A")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN ANNULS_RECETTES_SAISIES A ON A.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("A.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R") +
               // Negative corrections of invoices for services (amount negated) and external credit notes.
               QStringLiteral(" UNION ALL SELECT SR.CODE, CR.NUMERO, -RM.MONTANT, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("CM.REFERENCE"),
                            QStringLiteral("' '"), QStringLiteral("CM.NOM"), QStringLiteral("0"), QStringLiteral("A")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN RECTIFS_MEMOIRE RM ON RM.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID AND "
                              "RM.MONTANT < 0 "
                              "JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
                              "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("MM.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R") +
               QStringLiteral(" UNION ALL SELECT SR.CODE, CR.NUMERO, AV.MONTANT, ") +
               colonnes.arg(QStringLiteral("B.NUMERO"), QStringLiteral("O.NUMERO"), QStringLiteral("' '"),
                            QStringLiteral("' '"), QStringLiteral("FE.DEBITEUR"), QStringLiteral("0"),
                            QStringLiteral("A")) +
               QStringLiteral("FROM REJETS R JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = R.REJET_ID "
                              "JOIN AVOIRS_EXT AV ON AV.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
                              "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
                              "LEFT JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
                              "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
               Imputation("RI.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R");
    // MR: the lines a rejected re-imputation created, expense side then revenue side; the
    // certificate may be missing. A re-imputation flagged with its source document's rejection is
    // listed with that document, not here.
    const QString reimputee = QStringLiteral("R.ORIGINE_ECRITURE IN ('MR', 'RR')");
    // Reached for any code not tested above, so callers must filter unknown codes first, as
    // VoirListeRejets does. The inner join on the lines created separates the two sides: a
    // re-imputation of expenses finds rows in the first SELECT, one of revenues in the second. No
    // slip is read here, hence the 0 in that column.
    return QStringLiteral("SELECT SR.CODE, CR.NUMERO, LI.MONTANT, ") +
           colonnes.arg(QStringLiteral("0"), QStringLiteral("CE.NUMERO"), QStringLiteral("L.REFERENCE"),
                        QStringLiteral("F.NUMERO"), QStringLiteral("F.RAISON_SOCIALE"),
                        QStringLiteral("COALESCE(L.NUMERO, 0)"), QStringLiteral("P")) +
           QStringLiteral("FROM REJETS R JOIN REIMPUTATIONS X ON X.REJET_ID = R.REJET_ID "
                          "LEFT JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = "
                          "X.CERTIFICAT_REIMPUTATION_ID "
                          "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.REIMPUTATION_ID = X.REIMPUTATION_ID "
                          "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                          "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID") +
           Imputation("LI.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R AND ") + reimputee +
           QStringLiteral(" UNION ALL ") +
           QStringLiteral("SELECT SR.CODE, CR.NUMERO, RI.MONTANT, ") +
           colonnes.arg(QStringLiteral("0"), QStringLiteral("CE.NUMERO"), QStringLiteral("RS.REFERENCE"),
                        QStringLiteral("' '"), QStringLiteral("RS.DEBITEUR"), QStringLiteral("0"),
                        QStringLiteral("P")) +
           QStringLiteral("FROM REJETS R JOIN REIMPUTATIONS X ON X.REJET_ID = R.REJET_ID "
                          "LEFT JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = "
                          "X.CERTIFICAT_REIMPUTATION_ID "
                          "JOIN RECETTES_IMPUTATIONS RI ON RI.REIMPUTATION_ID = X.REIMPUTATION_ID "
                          "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID") +
           Imputation("RI.IMPUTATION_ID") + QStringLiteral("WHERE R.RECEPTION_ID = :R AND ") + reimputee;
}

// The codes PartieDetail understands, and also the filter that keeps unknown codes away from it.
// They are kinds, not origins: "AO" or "RM" is not in the list.
const QStringList& GenresDetail() {
    static const QStringList g = {QStringLiteral("MD"), QStringLiteral("RV"), QStringLiteral("RC"),
                                  QStringLiteral("AR"), QStringLiteral("MR")};
    return g;
}

// The landscape document of the rejections' slips over `lignes`.
std::unique_ptr<report::Report> documentRejets(db::Query& lignes) {
    // The report reads its rows from `lignes`, and the callers pass a query held in a member, so
    // it still exists when the report is laid out after they return.
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des documents des rejets"));
    r->setDocumentName(QStringLiteral("Documents des rejets"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    // On a landscape A4 sheet 297 mm wide, these margins leave 284.3 mm; the layouts below end at
    // 284.
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    return r;
}

}  // namespace

QString LibelleOrigineRejet(const QString& origine) {
    static const std::pair<const char*, const char*> libelles[] = {
        {"MD", "Liquidation interne"},    {"AO", "Dépenses avant Ordo."},
        {"RG", "Dépense Régisseur"},      {"RV", "Reversement"},
        {"RC", "Recettes"},               {"AR", "Annulation de Recettes"},
        {"AE", "Annulation de Recettes Externes"}, {"MR", "Réimputation Mandat"},
        {"RR", "Réimputation Recettes"},  {"RM", "Recettes mémoires"},
        {"RE", "Recettes externes"},      {"AM", "Annulation de Recettes mémoires"}};
    // Codes are compared without surrounding blanks and with their case; an unknown one gives an
    // empty text, not an error.
    const QString code = origine.trimmed();
    for (const auto& [c, l] : libelles)
        if (code == QLatin1String(c)) return QString::fromUtf8(l);
    return {};
}

const std::vector<TGenreBordereauRejet>& GenresBordereauxRejets() {
    // Each entry holds the letter, the origin stored on the slip, and the rejection origins it
    // gathers. An origin appears in a single entry; were it in two, CreerBordereaux would stamp
    // the same rejections twice and the second slip would take them from the first. The order here
    // is also the order in which slips are created.
    static const std::vector<TGenreBordereauRejet> g = {
        {QLatin1Char('M'), QStringLiteral("JL"), {QStringLiteral("MD"), QStringLiteral("AO"), QStringLiteral("RG")}},
        {QLatin1Char('V'), QStringLiteral("JV"), {QStringLiteral("RV")}},
        {QLatin1Char('R'), QStringLiteral("JC"), {QStringLiteral("RC"), QStringLiteral("RM"), QStringLiteral("RE")}},
        {QLatin1Char('A'), QStringLiteral("JA"), {QStringLiteral("AR"), QStringLiteral("AM"), QStringLiteral("AE")}},
        {QLatin1Char('P'), QStringLiteral("JR"), {QStringLiteral("MR"), QStringLiteral("RR")}},
    };
    return g;
}

QChar LettreBordereauRejet(const QString& origine) {
    // "RM" gives R and "AO" gives M; an origin found in no entry gives a null character. Unlike
    // the label lookup, this one does not trim, so a padded code is not recognised.
    for (const TGenreBordereauRejet& g : GenresBordereauxRejets())
        if (g.origines.contains(origine)) return g.lettre;
    return {};
}

TdmBordereauxRejets::TdmBordereauxRejets(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

Currency TdmBordereauxRejets::TotalAnterieur(QChar lettre) {
    QString sql;
    // In each case the table joined to the rejections selects the kind: liquidations, reversal
    // orders, revenue orders, reduction orders or re-imputations. An unknown letter returns a zero
    // amount without querying.
    switch (lettre.toLatin1()) {
        case 'M':
            // Net of what was re-imputed since: the journal carries what the mandates still weigh.
            sql = QStringLiteral("SELECT SUM(LI.MONTANT - LI.MONTANT_REIMPUTE) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN "
                                 "LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID ") +
                  DejaSurBordereau("L") + QStringLiteral(" AND LI.REIMPUTATION_ID IS NULL");
            break;
        case 'V':
            // Here and in the next two cases the amount comes from the order itself, so its detail
            // lines are not needed.
            sql = QStringLiteral("SELECT SUM(O.MONTANT) FROM ORDRES_REVERSEMENT O ") + DejaSurBordereau("O");
            break;
        case 'R':
            sql = QStringLiteral("SELECT SUM(O.MONTANT) FROM ORDRES_RECETTES O ") + DejaSurBordereau("O");
            break;
        case 'A':
            sql = QStringLiteral("SELECT SUM(O.MONTANT) FROM ORDRES_ANNUL_RECETTES O ") + DejaSurBordereau("O");
            break;
        case 'P':
            // Expense lines and revenue lines created by re-imputations are summed separately and
            // added. Each sum needs its COALESCE, because SUM over no row is null and null plus an
            // amount would lose the other side. The establishment occurs in both halves and is
            // renamed :E2 in the second, so that each place has its own name.
            sql = QStringLiteral("SELECT COALESCE((SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN "
                                 "REIMPUTATIONS I ON I.REIMPUTATION_ID = LI.REIMPUTATION_ID ") +
                  DejaSurBordereau("I") +
                  QStringLiteral("), 0) + COALESCE((SELECT SUM(RI.MONTANT) FROM RECETTES_IMPUTATIONS RI JOIN "
                                 "REIMPUTATIONS I ON I.REIMPUTATION_ID = RI.REIMPUTATION_ID ") +
                  DejaSurBordereau("I").replace(QLatin1String(":E"), QLatin1String(":E2")) + QStringLiteral("), 0)");
            break;
        default:
            return Currency();
    }
    db::NamedValues v = {{QStringLiteral("E"), contexte_.etablissementId}};
    // Bound only for the letter whose query contains :E2.
    if (lettre == QLatin1Char('P')) v.push_back({QStringLiteral("E2"), contexte_.etablissementId});
    return db::ScalarCurrency(dm_.MyConnection(), sql, v);
}

// Opens no transaction of its own: the number, the slip and the stamps are consistent only within
// the caller's, which must also be the one to restart on EDBRetenter. Call it once per reception,
// because the stamping sets the slip id without testing for an earlier one.
std::vector<TBordereauRejet> TdmBordereauxRejets::CreerBordereaux(std::int64_t receptionId) {
    std::vector<TBordereauRejet> faits;
    QStringList presentes;
    {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT ORIGINE_ECRITURE FROM REJETS WHERE RECEPTION_ID = :R"),
                                   {{QStringLiteral("R"), receptionId}});
        // Trimmed so that the codes compare equal to those of the table of kinds. The block
        // releases the query before the writing starts.
        for (q->First(); !q->Eof(); q->Next()) presentes << q->Fields(0).AsString().trimmed();
    }
    // Every previous total is read before this reception's rejections get their slips.
    std::vector<std::pair<const TGenreBordereauRejet*, Currency>> genres;
    // TotalAnterieur counts rejections that have a slip, whatever their reception. Reading a total
    // after the loop below has begun stamping could therefore count this reception's own
    // rejections as earlier ones. The pointers kept here stay valid because the table is a static
    // that is not modified.
    for (const TGenreBordereauRejet& g : GenresBordereauxRejets()) {
        bool present = false;
        for (const QString& o : g.origines) present = present || presentes.contains(o);
        // One origin is enough to create the slip of its kind: a reception holding only "RG" gets
        // a slip of letter M.
        if (present) genres.emplace_back(&g, TotalAnterieur(g.lettre));
    }
    for (const auto& [g, anterieur] : genres) {
        TBordereauRejet b;
        b.id = dm_.GetNewId();
        b.origine = g->origine;
        b.date = contexte_.dateTravail;
        b.totalAnterieurs = anterieur;
        // Numbers run separately for each slip origin within the establishment, starting at 1. The
        // read takes no lock, so two users can obtain the same number; the insert then fails and
        // is handled below.
        b.numero = static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                      QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM BORDEREAUX "
                                                                     "WHERE ETABLISSEMENT_ID = :E AND ORIGINE = :O"),
                                                      {{QStringLiteral("E"), contexte_.etablissementId},
                                                       {QStringLiteral("O"), g->origine}}));
        try {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, "
                                   "TOTAL_ANTERIEURS) VALUES (:ID, :E, :N, :O, :D, :T)"),
                    {{QStringLiteral("ID"), b.id},
                     {QStringLiteral("E"), contexte_.etablissementId},
                     {QStringLiteral("N"), b.numero},
                     {QStringLiteral("O"), b.origine},
                     {QStringLiteral("D"), b.date},
                     {QStringLiteral("T"), b.totalAnterieurs}});
            // For letter M the list becomes ":O0, :O1, :O2", bound to MD, AO and RG; the values
            // must be added in the same order as the names.
            QStringList marques;
            db::NamedValues v = {{QStringLiteral("B"), b.id}, {QStringLiteral("R"), receptionId}};
            for (int i = 0; i < g->origines.size(); ++i) {
                marques << QStringLiteral(":O%1").arg(i);
                v.push_back({QStringLiteral("O%1").arg(i), g->origines.at(i)});
            }
            // The slip exists before the rejections point to it, and all origins of the kind are
            // stamped in one statement.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE REJETS SET BORDEREAU_ID = :B WHERE RECEPTION_ID = :R AND ORIGINE_ECRITURE IN (%1)")
                        .arg(marques.join(QStringLiteral(", "))),
                    v);
        } catch (const db::DbDuplicateKey& e) {
            // Another user's slip took the number meanwhile: the reception starts again.
            dm_.Log('W', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmBordereauxRejets.CreerBordereaux"));
            throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
        } catch (const db::DbConflict& e) {
            // A conflict gets the same answer as a duplicate number. Both are logged as warnings
            // rather than errors, since the caller is expected to try again.
            dm_.Log('W', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmBordereauxRejets.CreerBordereaux"));
            throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
        }
        // Added once the insert and the stamping have both succeeded; an exception gives the
        // caller no partial list.
        faits.push_back(b);
    }
    return faits;
}

// Builds the journal for slips of origin JL. It gives null when the reception has no such slip,
// which includes the case where CreerBordereaux has not run, or when no rejected liquidation leads
// to a mandate.
std::unique_ptr<report::Report> TdmBordereauxRejets::JournalMandats(std::int64_t receptionId) {
    using report::Band;
    using report::BandKind;
    auto slip = db::OpenStatement(dm_.MyConnection(),
                                  QStringLiteral("SELECT B.NUMERO, B.TOTAL_ANTERIEURS FROM BORDEREAUX B WHERE B.ORIGINE = "
                                                 "'JL' AND B.BORDEREAU_ID IN (SELECT BORDEREAU_ID FROM REJETS WHERE "
                                                 "RECEPTION_ID = :R) LIMIT 1"),
                                  {{QStringLiteral("R"), receptionId}});
    // Checked before the main query, because the heading needs the slip's number and the summary
    // its earlier total.
    if (slip->IsEmpty()) return nullptr;
    const int numero = slip->Fields(0).AsInteger();
    const Currency anterieurs = slip->Fields(1).AsCurrency();
    // One row per liquidation, service, account and mandate. The inner join on MANDATS drops a
    // liquidation that has no mandate. The rows must come out with each service together, since
    // the group below closes when SERVICE changes; the sorting columns also appear in the GROUP BY
    // for that purpose.
    qrMandats_ = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT SR.CODE AS SERVICE, CR.NUMERO AS COMPTE, M.NUMERO AS MANDAT, SUM(LI.MONTANT) AS MONTANT "
                       "FROM REJETS R JOIN LIQUIDATIONS L ON L.REJET_ID = R.REJET_ID "
                       "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID AND "
                       "LI.REIMPUTATION_ID IS NULL "
                       "JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LI.MANDAT_ID, L.MANDAT_ID) "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                       "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                       "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE R.RECEPTION_ID = :R "
                       "GROUP BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO, M.NUMERO, L.DATE_SAISIE, L.LIQUIDATION_ID "
                       "ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, CR.NUMERO, L.DATE_SAISIE, L.LIQUIDATION_ID"),
        {{QStringLiteral("R"), receptionId}});
    if (qrMandats_->IsEmpty()) return nullptr;

    const TEntetePage entete = TEntetePage::Lire(dm_.MyConnection(), contexte_.etablissementId);
    const mandating::TBlocEtablissement bloc = mandating::TBlocEtablissement::Lire(dm_.MyConnection(), contexte_);
    // The establishment's own amount format, used for every amount of this report.
    const QString masque = entete.masqueMontant;
    auto r = documentRejets(*qrMandats_);
    // Never reset, so it runs over the whole journal: it feeds the carry at the top of a page, the
    // running total at its foot and line A at the end.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));

    Band& haut = r->addBand(BandKind::PageHeader);
    const auto ligne = [&](Band& b, const QString& texte, double x, double y, double l, bool gras = false) {
        // Returns the address of the element so that a caller could go on formatting it.
        auto& t = b.addText(texte, QRectF(x, y, l, 5));
        t.setBold(gras);
        return &t;
    };
    EnteteRejets(haut, bloc, contexte_.anneeExercice, entete.Date(contexte_.dateTravail));
    auto& titre = haut.addText(QStringLiteral("BORDEREAU JOURNAL DES MANDATS REJETES"), QRectF(0, 17, 284, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ligne(haut, QStringLiteral("BORDEREAU N° : ") + QString::number(numero), 0, 24, 100, true);
    // From the second page: what the previous pages carried.
    haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return c.pageIndex() > 0 ? QStringLiteral("REPORT") : QString();
    }, QRectF(150, 24, 60, 5)).setBold(true);
    haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        // The first page has nothing carried in and stays blank. On page 2, if page 1 ended at
        // 300, the value shown is 300, matching the total printed at the foot of page 1.
        if (c.pageIndex() == 0) return QString();
        return c.carriedIn(QStringLiteral("total"));
    }, QRectF(210, 24, 40, 5), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    struct Colonne {
        const char* titre;
        const char* numero;
        double x, l;
    };
    // Positions in millimetres. The detail and footer fields below repeat these offsets by hand,
    // so moving a column means changing them too.
    const Colonne colonnes[] = {{"NUMERO MANDAT", "", 0, 40},
                                {"SERVICE", "", 40, 40},
                                {"COMPTE", "", 80, 40},
                                {"MONTANT DES MANDATEMENTS", "1", 150, 60},
                                {"SOUS-TOTAL PAR SERVICE", "2", 210, 40}};
    for (const Colonne& c : colonnes) {
        auto& t = haut.addText(QString::fromUtf8(c.titre), QRectF(c.x, 31, c.l, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // An empty string has a zero first character, so the three columns without a number skip
        // this line; the word IMPUTATION takes that space for two of them.
        if (*c.numero) haut.addText(QString::fromLatin1(c.numero), QRectF(c.x, 36, c.l, 4)).setAlignment(Qt::AlignHCenter);
    }
    haut.addText(QStringLiteral("IMPUTATION"), QRectF(40, 36, 80, 4)).setAlignment(Qt::AlignHCenter);
    haut.addText(QStringLiteral("3"), QRectF(250, 36, 34, 4)).setAlignment(Qt::AlignHCenter);
    haut.setHeight(41);

    report::Group& service = r->addGroup(QStringLiteral("service"), QStringLiteral("SERVICE"));
    // Starts again with each service, unlike "total"; the group must be declared first, as the
    // reset refers to it by name.
    r->addSum(QStringLiteral("sousTotal"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("service"));
    Band& detail = r->addBand(BandKind::Detail);
    detail.addField(QStringLiteral("MANDAT"), QRectF(0, 0, 40, 5)).setAlignment(Qt::AlignHCenter);
    detail.addField(QStringLiteral("SERVICE"), QRectF(40, 0, 40, 5));
    detail.addField(QStringLiteral("COMPTE"), QRectF(80, 0, 40, 5));
    detail.addField(QStringLiteral("MONTANT"), QRectF(150, 0, 58, 5), masque).setAlignment(Qt::AlignRight);
    detail.setHeight(5);
    // The group serves only for its footer: no heading is printed when a service begins.
    service.header().setHeight(0);
    Band& pied = service.footer();
    pied.addField(QStringLiteral("SERVICE"), QRectF(40, 0, 40, 5)).setBold(true);
    // The subtotal is placed under the second amount column, at 210, so that it does not mix with
    // the mandates at 150.
    pied.addVariable(QStringLiteral("sousTotal"), report::VariableView::Current, QRectF(210, 0, 38, 5), masque)
        .setAlignment(Qt::AlignRight);
    pied.setHeight(6);

    // At the foot of every page but the last, the running total.
    Band& basPage = r->addBand(BandKind::PageFooter);
    // Blank on the last page, where the summary already prints the same figure as line A.
    basPage.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return c.isLastPage() ? QString() : QStringLiteral("TOTAL");
    }, QRectF(150, 0, 50, 5)).setBold(true);
    basPage.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        if (c.isLastPage()) return QString();
        return c.variable(QStringLiteral("total"));
    }, QRectF(210, 0, 38, 5), masque).setAlignment(Qt::AlignRight);
    basPage.setHeight(6);

    Band& fin = r->addBand(BandKind::Summary);
    // Lays out one line of the summary: label, letter, amount. `valeur` is captured by value
    // because the computed field is evaluated during layout, when this method and its locals are
    // gone; the earlier total is captured by value for the same reason.
    const auto total = [&](const char* libelle, const char* lettre, double y,
                           std::function<Currency(const report::RenderContext&)> valeur) {
        fin.addText(QString::fromLatin1(libelle), QRectF(60, y, 140, 5)).setAlignment(Qt::AlignRight);
        fin.addText(QString::fromLatin1(lettre), QRectF(200, y, 10, 5)).setAlignment(Qt::AlignHCenter);
        fin.addComputed([valeur](const report::RenderContext& c) -> report::ComputedValue { return valeur(c); },
                        QRectF(210, y, 38, 5), masque)
            .setAlignment(Qt::AlignRight);
    };
    total("TOTAL DU BORDEREAU ", "A", 2, [](const report::RenderContext& c) { return c.variable(QStringLiteral("total")); });
    total("TOTAL DES BORDEREAUX ANTERIEURS ", "B", 7, [anterieurs](const report::RenderContext&) { return anterieurs; });
    // Line C is A plus B: 300 on this slip and 1200 before give 1500. The earlier total is the one
    // frozen on the slip at its creation, so a later reprint shows the same B.
    total("TOTAL DES BORDEREAUX EMIS ", "C", 12, [anterieurs](const report::RenderContext& c) {
        return c.variable(QStringLiteral("total")) + anterieurs;
    });
    fin.addText(QStringLiteral("ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT A LA LIGNE A"), QRectF(0, 20, 180, 5));
    fin.addText(QStringLiteral("L'ORDONNATEUR :"), QRectF(190, 20, 60, 5));
    fin.addText(bloc.ordonnateur, QRectF(190, 25, 90, 5));
    fin.setHeight(30);
    return r;
}

// Prints the slips of reversals, revenues and reductions as one report, one slip after another.
// Run it after CreerBordereaux, since a rejection without a slip is excluded by the inner join on
// BJ.
std::unique_ptr<report::Report> TdmBordereauxRejets::BordereauxCommuns(std::int64_t receptionId) {
    using report::Band;
    using report::BandKind;
    // The common column list relies on aliases that each part must supply: O for the rejected
    // order, BO for the slip on which that order was first sent, and BJ for the rejection slip. BO
    // may be missing, which shows as 0.
    const QString colonnes = QStringLiteral(
        "SR.CODE AS SERVICE, CR.NUMERO AS COMPTE, %1 AS MONTANT, %2 AS DATE_PIECE, %3 AS REFERENCE, "
        "BJ.NUMERO AS BORDEREAU, BJ.DATE_EDITION AS DATE_BORDEREAU, BJ.TOTAL_ANTERIEURS AS ANTERIEURS, "
        "COALESCE(BO.NUMERO, 0) AS BORD_ORIGINE, O.NUMERO AS ORDRE, %4 AS NOM, '%5' AS LETTRE, "
        "SR.TYPE_SERVICE AS TYPE_SERVICE, SR.ORDRE AS RANG ");
    const QString rejet = QStringLiteral(
        "FROM REJETS R JOIN BORDEREAUX BJ ON BJ.BORDEREAU_ID = R.BORDEREAU_ID ");
    // One part of the union: the rows of one kind of rejected document, `jointures` leading from the
    // rejection to them, `ligne` their imputation, the reception bound as `:R<n>`, `suite` their grouping.
    const auto partie = [&](int n, const char* montant, const char* date, const char* reference,
                            const char* nom, const char* lettre, const char* jointures, const char* ligne,
                            const char* suite = "") {
        // The pieces are put together in a fixed order: columns, rejection, the part's own joins,
        // service and account, condition, then grouping. Adding a part needs a fresh `n` and one
        // more value in the binding loop below.
        return QStringLiteral("SELECT ") +
               colonnes.arg(QString::fromUtf8(montant), QString::fromUtf8(date), QString::fromUtf8(reference),
                            QString::fromUtf8(nom), QString::fromUtf8(lettre)) +
               rejet + QString::fromUtf8(jointures) + Imputation(ligne) +
               QStringLiteral("WHERE R.RECEPTION_ID = :R%1").arg(n) + QString::fromUtf8(suite);
    };
    // The eight parts share their columns by position, and the letter given to each decides on
    // which slip its rows are printed. The final ORDER BY keeps the rows of a letter together;
    // without it, a slip would break off and start again each time the letter changed.
    const QString sql =
        // Reversals: each reversal of a rejected order.
        partie(0, "V.MONTANT", "V.DATE_SAISIE", "V.REFERENCE", "F.RAISON_SOCIALE", "V",
               "JOIN ORDRES_REVERSEMENT O ON O.REJET_ID = R.REJET_ID "
               "JOIN REVERSEMENTS V ON V.ORDRE_REVERSEMENT_ID = O.ORDRE_REVERSEMENT_ID "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID "
               "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = V.FOURNISSEUR_ID",
               "V.IMPUTATION_ID") +
        QStringLiteral(" UNION ALL ") +
        // Entered revenues: their lines not made by a re-imputation, summed per entry and line.
        partie(1, "SUM(RI.MONTANT)", "RS.DATE_SAISIE", "RS.REFERENCE", "RS.DEBITEUR", "R",
               "JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
               "JOIN RECETTES_SAISIES RS ON RS.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
               "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID AND "
               "RI.REIMPUTATION_ID IS NULL "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
               "RI.IMPUTATION_ID",
               " GROUP BY SR.CODE, CR.NUMERO, RS.DATE_SAISIE, RS.REFERENCE, "
               "BJ.NUMERO, BJ.DATE_EDITION, BJ.TOTAL_ANTERIEURS, BO.NUMERO, O.NUMERO, RS.DEBITEUR, "
               "SR.TYPE_SERVICE, SR.ORDRE, RS.RECETTE_SAISIE_ID") +
        QStringLiteral(" UNION ALL ") +
        // Cancelled revenue lines of the rejected reduction orders.
        partie(2, "A.MONTANT", "A.DATE_SAISIE", "A.REFERENCE", "A.DEBITEUR", "A",
               "JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = R.REJET_ID "
               "JOIN ANNULS_RECETTES_SAISIES A ON A.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
               "A.IMPUTATION_ID") +
        QStringLiteral(" UNION ALL ") +
        // Invoices for services, summed per client.
        partie(
            3, "SUM(MM.MONTANT)", "MIN(MM.DATE_SAISIE)", "CM.REFERENCE", "CM.NOM", "R",
            "JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
            "JOIN MEMOIRES MM ON MM.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
            "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
            "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
            "MM.IMPUTATION_ID",
            " GROUP BY SR.CODE, CR.NUMERO, CM.REFERENCE, BJ.NUMERO, "
            "BJ.DATE_EDITION, BJ.TOTAL_ANTERIEURS, BO.NUMERO, O.NUMERO, CM.NOM, SR.TYPE_SERVICE, SR.ORDRE, "
            "CM.CLIENT_MEMOIRE_ID") +
        QStringLiteral(" UNION ALL ") +
        // Positive corrections of invoices for services.
        partie(4, "RM.MONTANT", "RM.DATE_SAISIE", "CM.REFERENCE", "CM.NOM", "R",
               "JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
               "JOIN RECTIFS_MEMOIRE RM ON RM.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID AND RM.MONTANT > 0 "
               "JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
               "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
               "MM.IMPUTATION_ID") +
        QStringLiteral(" UNION ALL ") +
        // Negative corrections, amounts negated.
        partie(5, "-RM.MONTANT", "RM.DATE_SAISIE", "CM.REFERENCE", "CM.NOM", "A",
               "JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = R.REJET_ID "
               "JOIN RECTIFS_MEMOIRE RM ON RM.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID AND "
               "RM.MONTANT < 0 "
               "JOIN MEMOIRES MM ON MM.MEMOIRE_ID = RM.MEMOIRE_ID "
               "LEFT JOIN CLIENTS_MEMOIRE CM ON CM.CLIENT_MEMOIRE_ID = MM.CLIENT_MEMOIRE_ID "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
               "MM.IMPUTATION_ID") +
        QStringLiteral(" UNION ALL ") +
        // External invoices: their lines not made by a re-imputation, no reference, the invoice's debtor.
        partie(6, "RI.MONTANT", "FE.DATE_FACTURE", "' '", "FE.DEBITEUR", "R",
               "JOIN ORDRES_RECETTES O ON O.REJET_ID = R.REJET_ID "
               "JOIN FACTURES_EXT FE ON FE.ORDRE_RECETTES_ID = O.ORDRE_RECETTES_ID "
               "JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = FE.FACTURE_EXT_ID AND "
               "RI.REIMPUTATION_ID IS NULL "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
               "RI.IMPUTATION_ID") +
        QStringLiteral(" UNION ALL ") +
        // External credit notes, through their revenue line and invoice.
        partie(7, "AV.MONTANT", "AV.DATE_AVOIR", "' '", "FE.DEBITEUR", "A",
               "JOIN ORDRES_ANNUL_RECETTES O ON O.REJET_ID = R.REJET_ID "
               "JOIN AVOIRS_EXT AV ON AV.ORDRE_ANNUL_RECETTE_ID = O.ORDRE_ANNUL_RECETTE_ID "
               "JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
               "LEFT JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
               "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID",
               "RI.IMPUTATION_ID") +
        QStringLiteral(
            " ORDER BY FIELD(LETTRE, 'V', 'R', 'A'), TYPE_SERVICE, RANG, "
            "SERVICE, COMPTE, DATE_PIECE, ORDRE");
    db::NamedValues v;
    // One value for each number passed to `partie`, from 0 to 7.
    for (int n = 0; n < 8; ++n) v.push_back({QStringLiteral("R%1").arg(n), receptionId});
    qrCommun_ = db::OpenStatement(dm_.MyConnection(), sql, v);
    if (qrCommun_->IsEmpty()) return nullptr;

    const TEntetePage entete = TEntetePage::Lire(dm_.MyConnection(), contexte_.etablissementId);
    const mandating::TBlocEtablissement bloc = mandating::TBlocEtablissement::Lire(dm_.MyConnection(), contexte_);
    const QString masque = entete.masqueMontant;
    auto r = documentRejets(*qrCommun_);

    // One slip per letter, each from a new page with its own heading.
    report::Group& bordereau = r->addGroup(QStringLiteral("bordereau"), QStringLiteral("LETTRE"));
    // A new letter closes the current slip and starts a page; a slip that runs over several pages
    // repeats its heading on each.
    bordereau.setNewPage(true);
    bordereau.setReprintHeader(true);
    // Restarts with each slip, so line A covers one letter only.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("bordereau"));
    // The heading sits in the group's header rather than in a page header because its title and
    // number depend on the slip being printed.
    Band& haut = bordereau.header();
    EnteteRejets(haut, bloc, contexte_.anneeExercice, entete.Date(contexte_.dateTravail));
    auto& titre = haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        // The query yields only V, R and A, so the last text is reached for A.
        const QString l = c.text(QStringLiteral("LETTRE"));
        if (l == QLatin1String("V")) return QStringLiteral("BORDEREAU DES ORDRES DE REVERSEMENTS REJETES");
        if (l == QLatin1String("R")) return QStringLiteral("BORDEREAU DES ORDRES DE RECETTES REJETES");
        return QStringLiteral("BORDEREAU DES ORDRES D'ANNULATION - REDUCTION DE RECETTES REJETES");
    }, QRectF(0, 17, 284, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return QStringLiteral("BORDEREAU N° : ") + c.text(QStringLiteral("BORDEREAU"));
    }, QRectF(0, 24, 100, 5)).setBold(true);
    struct Colonne {
        const char* titre;
        double x, l;
    };
    // The columns touch each other and end exactly at 234 + 50 = 284. The widths are repeated by
    // hand in the detail fields; the amount uses 34 of its 36 mm to stay clear of the frame.
    const Colonne colonnes_[] = {{"DATE", 0, 22},          {"REFERENCES DES DEBITEURS", 22, 60},
                                 {"SOMMES A RECOUVRER", 82, 36}, {"NB P.J.", 118, 14},
                                 {"IMPUTATION", 132, 40},  {"EX. ORIGINE", 172, 22},
                                 {"N° BORD.", 194, 20},    {"N° ORDRE", 214, 20},
                                 {"REFERENCE", 234, 50}};
    for (const Colonne& c : colonnes_) {
        auto& t = haut.addText(QString::fromUtf8(c.titre), QRectF(c.x, 31, c.l, 6));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    haut.setHeight(38);

    Band& detail = r->addBand(BandKind::Detail);
    detail.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        // A document without a date gives an invalid QDate, which is formatted as an empty text.
        return c.value(QStringLiteral("DATE_PIECE")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }, QRectF(0, 0, 22, 5));
    detail.addField(QStringLiteral("NOM"), QRectF(22, 0, 60, 5));
    detail.addField(QStringLiteral("MONTANT"), QRectF(82, 0, 34, 5), masque).setAlignment(Qt::AlignRight);
    // A fixed text, as are the zeros of the footer: no count of attachments is read from the base.
    detail.addText(QStringLiteral("0"), QRectF(118, 0, 14, 5)).setAlignment(Qt::AlignHCenter);
    detail.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return c.text(QStringLiteral("SERVICE")) + QLatin1Char(' ') + c.text(QStringLiteral("COMPTE"));
    }, QRectF(132, 0, 40, 5));
    // Taken from the session's exercise, not from the row, so it is the same on every line.
    detail.addText(QString::number(contexte_.anneeExercice), QRectF(172, 0, 22, 5)).setAlignment(Qt::AlignHCenter);
    detail.addField(QStringLiteral("BORD_ORIGINE"), QRectF(194, 0, 20, 5)).setAlignment(Qt::AlignHCenter);
    detail.addField(QStringLiteral("ORDRE"), QRectF(214, 0, 20, 5)).setAlignment(Qt::AlignHCenter);
    detail.addField(QStringLiteral("REFERENCE"), QRectF(234, 0, 50, 5));
    detail.setHeight(5);

    Band& pied = bordereau.footer();
    // Lays out one line of the slip's footer, amounts aligned with the MONTANT column. As in the
    // journal, the function is captured by value because it runs during layout.
    const auto total = [&](const char* libelle, const char* lettre, double y,
                           std::function<Currency(const report::RenderContext&)> valeur) {
        pied.addText(QString::fromLatin1(libelle), QRectF(0, y, 76, 5)).setAlignment(Qt::AlignRight);
        pied.addText(QString::fromLatin1(lettre), QRectF(76, y, 6, 5)).setAlignment(Qt::AlignHCenter);
        pied.addComputed([valeur](const report::RenderContext& c) -> report::ComputedValue { return valeur(c); },
                         QRectF(82, y, 34, 5), masque)
            .setAlignment(Qt::AlignRight);
        pied.addText(QStringLiteral("0"), QRectF(118, y, 14, 5)).setAlignment(Qt::AlignHCenter);
    };
    total("TOTAL DU PRESENT BORDEREAU ", "A", 2,
          [](const report::RenderContext& c) { return c.variable(QStringLiteral("total")); });
    // Read from the row, not from a variable: the rows of one slip carry the same earlier total,
    // so whichever of them the footer sees gives the right figure.
    total("TOTAL DES BORDEREAUX ANTERIEURS ", "B", 7,
          [](const report::RenderContext& c) { return c.currency(QStringLiteral("ANTERIEURS")); });
    total("TOTAL GENERAL BORDEREAUX EMIS ", "C", 12, [](const report::RenderContext& c) {
        // For each slip separately: 80 rejected now and 420 before give 500.
        return c.variable(QStringLiteral("total")) + c.currency(QStringLiteral("ANTERIEURS"));
    });
    pied.addText(QStringLiteral("ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT LIGNE A"), QRectF(0, 20, 180, 5));
    pied.addText(QStringLiteral("L'ORDONNATEUR :"), QRectF(190, 20, 60, 5));
    pied.addText(bloc.ordonnateur, QRectF(190, 25, 90, 5));
    pied.setHeight(30);
    return r;
}

// Prints one certificate per page group for the rejected re-imputations, expenses and revenues
// alike. Unlike the two other reports it does not go through the rejection slip, so it depends
// only on the reception's rejections.
std::unique_ptr<report::Report> TdmBordereauxRejets::CertificatsRejetes(std::int64_t receptionId) {
    using report::Band;
    using report::BandKind;
    // CLE separates certificates by kind and number: expense certificate 12 is "1-12" and revenue
    // certificate 12 is "2-12". The COALESCE matters because CONCAT with a null is null; without a
    // certificate the key is "1-" or "2-". TOTAL adds up the lines created by the same
    // re-imputation, from the table given as %7, while MONTANT is the amount of the current one.
    const QString colonnes = QStringLiteral(
        "CONCAT(%1, '-', COALESCE(CE.NUMERO, '')) AS CLE, CE.NUMERO AS CERTIFICAT, %1 AS GENRE, B.NUMERO AS BORD, "
        "%2 AS PIECE, B.DATE_EDITION AS DATE_PIECE, %3 AS REFERENCE, OSR.CODE AS ANC_SERVICE, OCR.NUMERO AS "
        "ANC_COMPTE, OD.CODE AS ANC_DOMAINE, OA.CODE AS ANC_ACTIVITE, NSR.CODE AS SERVICE, NCR.NUMERO AS COMPTE, "
        "ND.CODE AS DOMAINE, NA.CODE AS ACTIVITE, %4.MONTANT AS MONTANT, %5 AS NOM, %6 AS TIERS, "
        "(SELECT SUM(T.MONTANT) FROM %7 T WHERE T.REIMPUTATION_ID = X.REIMPUTATION_ID) AS TOTAL ");
    const QString rejet = QStringLiteral(
        "FROM REJETS R JOIN REIMPUTATIONS X ON X.REJET_ID = R.REJET_ID "
        "LEFT JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = X.CERTIFICAT_REIMPUTATION_ID ");
    // In the first half, LN is a line the re-imputation created and LS the line it came from,
    // giving the new and the old budget codes. LS may be missing: the liquidation is then found
    // through LN, and the mandate through the liquidation. The second half does the same for
    // revenues with RN and RSI. Sorting by certificate then kind keeps the rows of a key together.
    const QString sql =
        QStringLiteral("SELECT ") +
        colonnes.arg(QStringLiteral("1"), QStringLiteral("M.NUMERO"), QStringLiteral("L.REFERENCE"),
                     QStringLiteral("LN"), QStringLiteral("F.RAISON_SOCIALE"), QStringLiteral("L.RAISON_TIERS_MANDAT"),
                     QStringLiteral("LIQUIDATIONS_IMPUTATIONS")) +
        rejet +
        QStringLiteral("JOIN LIQUIDATIONS_IMPUTATIONS LN ON LN.REIMPUTATION_ID = X.REIMPUTATION_ID "
                       "LEFT JOIN LIQUIDATIONS_IMPUTATIONS LS ON LS.LIQUIDATION_IMPUTATION_ID = "
                       "X.LIQUIDATION_IMPUTATION_ID "
                       "LEFT JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = COALESCE(LS.LIQUIDATION_ID, LN.LIQUIDATION_ID) "
                       "LEFT JOIN MANDATS M ON M.MANDAT_ID = COALESCE(LS.MANDAT_ID, L.MANDAT_ID) "
                       "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                       "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID") +
        ImputationComplete("O", "LS.IMPUTATION_ID") + ImputationComplete("N", "LN.IMPUTATION_ID") +
        QStringLiteral("WHERE R.RECEPTION_ID = :R0 AND R.ORIGINE_ECRITURE IN ('MR', 'RR') UNION ALL SELECT ") +
        colonnes.arg(QStringLiteral("2"), QStringLiteral("O.NUMERO"), QStringLiteral("RS.REFERENCE"),
                     QStringLiteral("RN"), QStringLiteral("RS.DEBITEUR"), QStringLiteral("RS.REFERENCE"),
                     QStringLiteral("RECETTES_IMPUTATIONS")) +
        rejet +
        QStringLiteral("JOIN RECETTES_IMPUTATIONS RN ON RN.REIMPUTATION_ID = X.REIMPUTATION_ID "
                       "LEFT JOIN RECETTES_IMPUTATIONS RSI ON RSI.RECETTE_IMPUTATION_ID = X.RECETTE_IMPUTATION_ID "
                       "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = COALESCE(RSI.RECETTE_SAISIE_ID, "
                       "RN.RECETTE_SAISIE_ID) "
                       "LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID "
                       "LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
        ImputationComplete("O", "RSI.IMPUTATION_ID") + ImputationComplete("N", "RN.IMPUTATION_ID") +
        QStringLiteral("WHERE R.RECEPTION_ID = :R1 AND R.ORIGINE_ECRITURE IN ('MR', 'RR') ORDER BY CERTIFICAT, GENRE");
    // The same reception is bound twice, as each half of the union has its own name for it.
    qrReimputations_ = db::OpenStatement(dm_.MyConnection(), sql,
                                         {{QStringLiteral("R0"), receptionId}, {QStringLiteral("R1"), receptionId}});
    if (qrReimputations_->IsEmpty()) return nullptr;

    const TEntetePage entete = TEntetePage::Lire(dm_.MyConnection(), contexte_.etablissementId);
    const mandating::TBlocEtablissement bloc = mandating::TBlocEtablissement::Lire(dm_.MyConnection(), contexte_);
    const QString masque = entete.masqueMontant;
    auto r = documentRejets(*qrReimputations_);

    // Grouping on the key instead of the number prevents an expense and a revenue certificate with
    // the same number from merging.
    report::Group& certificat = r->addGroup(QStringLiteral("certificat"), QStringLiteral("CLE"));
    certificat.setNewPage(true);
    // Repeats the title and column heads when the lines of a certificate spill onto another page.
    certificat.setReprintHeader(true);
    Band& haut = certificat.header();
    EnteteRejets(haut, bloc, contexte_.anneeExercice, entete.Date(contexte_.dateTravail));
    haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return QStringLiteral("PAGE : ") + QString::number(c.pageNumber());
    }, QRectF(240, 5, 44, 5));
    // GENRE is the constant set by each half of the query, 2 for revenues. A certificate without a
    // number leaves a blank where the number would be.
    auto& titre = haut.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return QStringLiteral("CERTIFICAT DE REIMPUTATION DE ") +
               (c.value(QStringLiteral("GENRE")).toInt() == 2 ? QStringLiteral("RECETTES N° ")
                                                               : QStringLiteral("DEPENSES N° ")) +
               c.text(QStringLiteral("CERTIFICAT")) + QStringLiteral(" REJETE");
    }, QRectF(0, 17, 284, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    struct Colonne {
        const char* titre;
        double x, l;
    };
    // The columns adjoin and end at 224 + 60 = 284. Old and new budget codes have a column each,
    // filled on different lines of the detail.
    const Colonne entetes[] = {{"NUMERO BORD.", 0, 24},  {"NUMERO PIECE", 24, 24}, {"DATE", 48, 22},
                               {"REFERENCE DE L'OPERATION", 70, 60}, {"MONTANT", 130, 34},
                               {"ANCIENNE IMPUTATION", 164, 60},    {"NOUVELLE IMPUTATION", 224, 60}};
    for (const Colonne& c : entetes) {
        auto& t = haut.addText(QString::fromUtf8(c.titre), QRectF(c.x, 26, c.l, 6));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    haut.setHeight(33);

    // Returns a function that builds the budget codes of the current row. The prefix chooses the
    // set: "ANC_" reads ANC_SERVICE and its companions, an empty one reads SERVICE and so on. The
    // returned function keeps its own copy of the prefix, as it runs during layout.
    const auto imputation = [](const char* prefixe) {
        const QString p = QString::fromLatin1(prefixe);
        return [p](const report::RenderContext& c) -> report::ComputedValue {
            QStringList t;
            for (const char* col : {"SERVICE", "DOMAINE", "ACTIVITE", "COMPTE"})
                t << c.text(p + QString::fromLatin1(col)).trimmed();
            // A missing code leaves its place empty between two spaces, so the order of the four
            // remains service, domain, activity, account.
            return t.join(QLatin1Char(' '));
        };
    };
    Band& detail = r->addBand(BandKind::Detail);
    detail.addField(QStringLiteral("BORD"), QRectF(0, 0, 24, 5)).setAlignment(Qt::AlignHCenter);
    detail.addField(QStringLiteral("PIECE"), QRectF(24, 0, 24, 5)).setAlignment(Qt::AlignHCenter);
    detail.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return c.value(QStringLiteral("DATE_PIECE")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }, QRectF(48, 0, 22, 5));
    detail.addField(QStringLiteral("REFERENCE"), QRectF(70, 0, 60, 5));
    // Each row prints two lines: the total with the old budget codes at the top, then this line's
    // amount with the new codes 5 mm lower. A re-imputation of 100 split into 60 and 40 thus gives
    // two rows, both showing 100 above and one part below.
    detail.addField(QStringLiteral("TOTAL"), QRectF(130, 0, 32, 5), masque).setAlignment(Qt::AlignRight);
    detail.addComputed(imputation("ANC_"), QRectF(164, 0, 60, 5));
    detail.addField(QStringLiteral("MONTANT"), QRectF(130, 5, 32, 5), masque).setAlignment(Qt::AlignRight);
    detail.addComputed(imputation(""), QRectF(224, 5, 60, 5));
    // Two lines of 5 mm and 1 mm to separate one row from the next.
    detail.setHeight(11);

    Band& pied = certificat.footer();
    pied.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        // The footer is filled from the certificate's rows: the debtor for revenues, the supplier
        // followed by the third party for expenses.
        if (c.value(QStringLiteral("GENRE")).toInt() == 2)
            return QStringLiteral("NOM DU DEBITEUR : ") + c.text(QStringLiteral("NOM")).trimmed();
        return QStringLiteral("NOM DU FOURNISSEUR : ") + c.text(QStringLiteral("NOM")).trimmed() + QLatin1Char(' ') +
               c.text(QStringLiteral("TIERS")).trimmed();
    }, QRectF(0, 3, 180, 5));
    pied.addText(QStringLiteral("OBSERVATION :"), QRectF(0, 10, 180, 5));
    pied.addText(QStringLiteral("L'ORDONNATEUR,"), QRectF(190, 10, 60, 5));
    pied.addText(bloc.ordonnateur, QRectF(190, 15, 90, 5));
    pied.setHeight(20);
    return r;
}

// Returns null both when no part applies and when the query fails, so the caller must test the
// result; the failure itself shows only in the log.
std::unique_ptr<db::Query> TdmBordereauxRejets::VoirListeRejets(std::int64_t receptionId, const QString& genre) {
    // "TT" expands to the whole list of kinds; any other value stands for itself and is checked
    // just below.
    const QStringList genres = genre == QLatin1String("TT") ? GenresDetail() : QStringList{genre};
    QStringList parties;
    for (const QString& g : genres)
        if (GenresDetail().contains(g)) parties << PartieDetail(g);
    // An unknown code leaves no part, and an empty union would not be valid SQL.
    if (parties.isEmpty()) return nullptr;
    // The reception is bound once per occurrence, each under a name of its own.
    QString sql = QStringLiteral("SELECT * FROM (") + parties.join(QStringLiteral(" UNION ALL ")) +
                  QStringLiteral(") D ORDER BY FIELD(column12, 'M', 'V', 'R', 'A', 'P'), column5, column6, column3 DESC");
    // For "TT" the parts hold 1, 1, 4, 3 and 2 occurrences of :R, so eleven values are bound, R0
    // to R10. This has to follow the assembly, as the numbering runs over the complete text.
    const db::NamedValues v = LierReception(sql, receptionId);
    try {
        return db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception&) {
        dm_.Log('E',
                kPrefixe + QStringLiteral("Erreur lors de la recherche des rejets de l'établissement ") +
                    contexte_.etablissementId,
                QStringLiteral("TdmBordereauxRejets.VoirListeRejets"));
        return nullptr;
    }
}

std::unique_ptr<db::Query> TdmBordereauxRejets::VoirListeReceptions() {
    try {
        // The inner join leaves out a reception without rejections. The state comes from a sum of
        // slip ids: null ids are ignored by SUM, so one rejection with a slip is enough to show
        // the reception as edited. ConstruireArbre reads these columns by position and compares
        // the state text, so neither can change alone.
        return db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT RC.RECEPTION_ID, RC.DATE_RECEPTION AS `          Date    `, COUNT(*) AS `Nb. Rejets`, "
                           "CASE WHEN COALESCE(SUM(R.BORDEREAU_ID), 0) <> 0 THEN 'Edité' ELSE 'A Editer' END AS Etat "
                           "FROM RECEPTIONS RC JOIN REJETS R ON R.RECEPTION_ID = RC.RECEPTION_ID "
                           "WHERE RC.ETABLISSEMENT_ID = :E AND RC.ORIGINE = 'RJ' "
                           "GROUP BY RC.RECEPTION_ID, RC.DATE_RECEPTION ORDER BY RC.RECEPTION_ID DESC"),
            {{QStringLiteral("E"), contexte_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.Log('E',
                kPrefixe + QStringLiteral("Erreur lors de la recherche des rejets de ") + contexte_.etablissementId +
                    QStringLiteral(" : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmBordereauxRejets.VoirListeReceptions"));
        // Logged and raised again, unlike the list of rejections, so the caller cannot mistake a
        // failure for an empty list.
        throw;
    }
}

std::vector<TNoeudReception> TdmBordereauxRejets::ConstruireArbre() {
    std::vector<TNoeudReception> arbre;
    try {
        // The receptions and the queries made for each of them run inside one coherent read, so
        // that the tree does not mix states from before and after another user's change.
        dm_.LectureCoherente([&] {
            auto q = VoirListeReceptions();
            for (q->First(); !q->Eof(); q->Next()) {
                TNoeudReception n;
                n.id = q->Fields(0).AsInteger();
                n.date = q->Fields(1).AsDate();
                // Must match the text produced by the CASE of VoirListeReceptions, accent
                // included.
                n.edite = q->Fields(3).AsString() == QStringLiteral("Edité");
                n.texte = QStringLiteral("du ") + n.date.toString(QStringLiteral("dd/MM/yyyy")) +
                          (n.edite ? QStringLiteral(" (Edité) ") : QStringLiteral(" (A Editer)"));
                arbre.push_back(n);
            }
            // Per kind present, the slip number of its first rejection when it has one.
            static const std::pair<const char*, const char*> genres[] = {{"MD", "Mandats"},
                                                                         {"RC", "Recettes"},
                                                                         {"RV", "Reversements"},
                                                                         {"AR", "Annulations de Recettes"},
                                                                         {"MR", "Réimputations"}};
            // The tree's first level is complete before this loop starts, so the per-kind queries
            // run once the list of receptions has been read through.
            for (TNoeudReception& n : arbre) {
                for (const auto& [code, texte] : genres) {
                    const QString c = QString::fromLatin1(code);
                    // Each kind is named after its first origin and brings in the others, with the
                    // same groups as GenresBordereauxRejets. The two must be kept in step, or a
                    // rejection could have a slip and yet no node. RV stands alone.
                    const QStringList origines =
                        c == QLatin1String("MD")   ? QStringList{QStringLiteral("MD"), QStringLiteral("AO"), QStringLiteral("RG")}
                        : c == QLatin1String("RC") ? QStringList{QStringLiteral("RC"), QStringLiteral("RM"), QStringLiteral("RE")}
                        : c == QLatin1String("AR") ? QStringList{QStringLiteral("AR"), QStringLiteral("AM"), QStringLiteral("AE")}
                        : c == QLatin1String("MR") ? QStringList{QStringLiteral("MR"), QStringLiteral("RR")}
                                                   : QStringList{c};
                    QStringList marques;
                    db::NamedValues v = {{QStringLiteral("R"), n.id}};
                    for (int i = 0; i < origines.size(); ++i) {
                        marques << QStringLiteral(":O%1").arg(i);
                        v.push_back({QStringLiteral("O%1").arg(i), origines.at(i)});
                    }
                    // The outer join separates two cases: no row means no rejection of this kind,
                    // while a row with a null number means a rejection that has no slip yet.
                    auto premier = db::OpenStatement(
                        dm_.MyConnection(),
                        QStringLiteral("SELECT B.NUMERO FROM REJETS R LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                                       "R.BORDEREAU_ID WHERE R.RECEPTION_ID = :R AND R.ORIGINE_ECRITURE IN (%1) "
                                       "ORDER BY R.REJET_ID LIMIT 1")
                            .arg(marques.join(QStringLiteral(", "))),
                        v);
                    // A kind absent from the reception gets no node.
                    if (premier->IsEmpty()) continue;
                    TNoeudOrigine o;
                    o.code = c;
                    o.texte = QString::fromUtf8(texte);
                    // A kind with slip 12 reads "Mandats n°12"; before the slip exists the text
                    // stays "Mandats". Re-imputations are left without a number in either case.
                    if (c != QLatin1String("MR") && !premier->Fields(0).IsNull())
                        o.texte += QStringLiteral(" n°") + QString::number(premier->Fields(0).AsInteger());
                    n.origines.push_back(o);
                }
            }
        });
    } catch (const std::exception& e) {
        dm_.Log('E',
                kPrefixe + QStringLiteral("Erreur lors de la création de l'arbre des REjets : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmBordereauxRejets.ConstruireArbre"));
        // The partly built tree is discarded with the exception, so the caller receives a whole
        // tree or none.
        throw;
    }
    return arbre;
}

std::vector<report::Report*> TdmBordereauxRejets::Documents(std::int64_t receptionId) {
    // The reports are kept in members and the pointers returned are merely borrowed: a new call
    // replaces the reports, so pointers from the previous one must no longer be used.
    journal_ = JournalMandats(receptionId);
    commun_ = BordereauxCommuns(receptionId);
    certificats_ = CertificatsRejetes(receptionId);
    std::vector<report::Report*> v;
    // The order is fixed: journal, common slips, certificates. A builder that found no row gave
    // null and is skipped, so the result may be empty but holds no null pointer.
    for (report::Report* r : {journal_.get(), commun_.get(), certificats_.get()})
        if (r) v.push_back(r);
    return v;
}

}  // namespace qor::pilvo::transfers
