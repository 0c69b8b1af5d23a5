// The dataset of the printed mandate lists and of their extractions, and the four file writers: the
// mandates and the market assignments, each as XML in the suite's extraction envelope or as a dBase
// table. Rejected rows are marked, the account numbers carry the no-break space the accounting
// officer's tools expect after them.
#include <QFileInfo>

#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/mandating_sql.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::mandating {

namespace {

// Composes the SQL of the mandate or market list into one shared dataset, then lets a writer open
// it, walk it once and save it to a file. DefinirRequeteEdition has to run first with the matching
// list type, since the writers read columns by name and the two lists differ. The dBase writers
// also need the table created beforehand, because they take its path and kind from the data
// module. Failures while writing become a result with a message, whereas those met while defining
// the query or creating the table go to the caller.
const QChar kEspaceInsecable(0x00A0);

// Gives the ORDER BY terms of the mandate list as names the SELECT exposes, so renaming an alias
// there means renaming it here. Choice 2, for instance, gives COMPTE, NO_MANDAT,
// NUMEROLIQUIDATION, REIMP, CODEDOM, CODEACT.
QStringList triMandats(int tri, int critere) {
    // The common tail makes the order steady when the chosen key is equal. REIMP is '0' or '1', so
    // a liquidation's own rows come before its reimputations.
    const QStringList suite{QStringLiteral("NO_MANDAT"), QStringLiteral("NUMEROLIQUIDATION"), QStringLiteral("REIMP"),
                            QStringLiteral("CODEDOM"), QStringLiteral("CODEACT")};
    // Equal initial amounts together, then by mandate.
    if (critere == 10) return {QStringLiteral("vue_montant"), QStringLiteral("NO_MANDAT"), QStringLiteral("NUMEROLIQUIDATION")};
    switch (tri) {
        case 1: return QStringList{QStringLiteral("CODESRV"), QStringLiteral("COMPTE")} + suite;
        case 2: return QStringList{QStringLiteral("COMPTE")} + suite;
        case 3: return QStringList{QStringLiteral("FOURNISSEUR")} + suite;
        case 4: return QStringList{QStringLiteral("MONTANT_EFFECTIF")} + suite;
        case 5: return QStringList{QStringLiteral("NO_ENGAGEMENT")} + suite;
        case 6: return QStringList{QStringLiteral("LIBELLE"), QStringLiteral("ORIGINE")} + suite;
        // An unknown choice falls back to the mandate order, with service and account placed
        // before domain and activity.
        default:
            return QStringList{QStringLiteral("NO_MANDAT"), QStringLiteral("NUMEROLIQUIDATION"), QStringLiteral("REIMP"),
                               QStringLiteral("CODESRV"), QStringLiteral("COMPTE"), QStringLiteral("CODEDOM"),
                               QStringLiteral("CODEACT")};
    }
}

// The market query is a SELECT DISTINCT, for which standard SQL wants the sort keys in the select
// list; any key added here must be selected there as well.
QStringList triMarche(int tri) {
    const QStringList ml{QStringLiteral("NO_MANDAT"), QStringLiteral("NUMEROLIQUIDATION")};
    const QStringList cr{QStringLiteral("CATEGORIE"), QStringLiteral("CodeRubrique")};
    switch (tri) {
        case 1: return QStringList{QStringLiteral("CODESRV"), QStringLiteral("COMPTE")} + ml + cr;
        case 2: return QStringList{QStringLiteral("COMPTE")} + ml + cr;
        case 3: return QStringList{QStringLiteral("FOURNISSEUR")} + ml + cr;
        case 4: return QStringList{QStringLiteral("MontantMarche")} + ml;
        case 5: return QStringList{QStringLiteral("CATEGORIE")} + ml + QStringList{QStringLiteral("CodeRubrique"), QStringLiteral("LibProcedure")};
        case 6: return QStringList{QStringLiteral("CodeRubrique")} + ml + QStringList{QStringLiteral("LibProcedure")};
        case 7: return QStringList{QStringLiteral("LibProcedure")} + ml + QStringList{QStringLiteral("CodeRubrique")};
        default: return ml + QStringList{QStringLiteral("CODESRV"), QStringLiteral("COMPTE")} + cr;
    }
}

// A null field becomes an empty text, so the XML writers still produce the element, only without
// content.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString();
}

// Both null and 0 mean not rejected; any other rejection id marks the row.
bool rejete(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return !f.IsNull() && f.AsInteger() != 0;
}

// An unknown code gives an empty text. The comparison is exact, which is why callers trim the
// field first.
QString categorie(const QString& code) {
    if (code == QLatin1String("F")) return QStringLiteral("Fournitures");
    if (code == QLatin1String("S")) return QStringLiteral("Services");
    if (code == QLatin1String("T")) return QStringLiteral("Travaux");
    return QString();
}

// Spells out the origin code for the extractions, on the same terms as the category: trimmed
// input, empty text when the code is unknown.
QString origine(const QString& code) {
    if (code == QLatin1String("I")) return QStringLiteral("Saisie(hors extourne)");
    if (code == QLatin1String("X")) return QStringLiteral("Sur extourne");
    if (code == QLatin1String("M")) return QStringLiteral("Menues dépenses");
    if (code == QLatin1String("D")) return QStringLiteral("Diverses dépenses");
    if (code == QLatin1String("R")) return QStringLiteral("Dépenses régisseur");
    return QString();
}

// A reimputation row names its kind in place of the liquidation's reference.
QString referenceMandat(db::Dataset& q) {
    // A null id marks one of the liquidation's own rows, which keeps its reference.
    if (q.FieldByName(QStringLiteral("REIMPUTATION_ID")).IsNull()) return texte(q, "REFERENCE");
    // Anything but 'O' is called a certificate. The mandate query supports this: it lets a
    // non-budgetary reimputation through only when it has a certificate.
    return texte(q, "REIMPBUD") == QLatin1String("O") ? QStringLiteral("REIMPUT. BUDG.") : QStringLiteral("CERT. REIMPUT.");
}

// A missing amount stays empty instead of showing as zero, so the two can be told apart in the
// file.
QString montant(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsCurrency().toString(2);
}

QString date(db::Dataset& q, const char* champ) { return MainQueries::ChampDateGetText(q.FieldByName(QString::fromLatin1(champ))); }

// The success texts are shared by the XML and dBase writers of the same list.
const QString kSuccesMarche = QStringLiteral("Les affectations de marché des mandats ont été extraites avec succès.");
const QString kSuccesMandats = QStringLiteral("Les mandats ont été extraits avec succès.");
const QString kDisque = QStringLiteral("Espace disque insuffisant");
const QString kImpossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée");

// What a writer that failed answers: a full disk (the writer's own message for it), or any other
// failure, logged under the writer's tag. The list's dataset is closed either way.
TResultatExtraction echecExtraction(TdmMain& dm, db::Query& q, const std::exception& e, const char* disquePlein,
                                    const QString& tag) {
    // Closed first, whatever the failure, so the dataset is free for the next definition. The
    // writers may already have closed it when saving is what failed.
    q.Close();
    const QString t = QString::fromUtf8(e.what()).trimmed();
    // The whole trimmed text is compared, so the caller must pass the writer's wording exactly.
    // This case is not logged; everything else is, and the user then sees only the general
    // message.
    if (t == QString::fromUtf8(disquePlein)) return {false, kDisque};
    dm.Log('W', QStringLiteral("PILVO : ") + t, tag);
    return {false, kImpossible};
}

// The position of each field is its number in extraireDbf, from 0 (ETABLIS) to 18 (COMMENTAIR):
// inserting or moving one shifts all the writes after it. Names keep to the ten characters dBase
// allows, hence the cut ones. The first six fields must match those of the mandate table, because
// the same code fills them.
const std::vector<dbf::DbfField>& champsMarche() {
    static const std::vector<dbf::DbfField> c{
        {QStringLiteral("ETABLIS"), 'C', 8, 0},     {QStringLiteral("EXERCICE"), 'N', 15, 0},
        {QStringLiteral("REJET"), 'C', 1, 0},       {QStringLiteral("BORDEREAU"), 'N', 15, 0},
        {QStringLiteral("MANDAT"), 'N', 15, 0},     {QStringLiteral("SERVICE"), 'C', 6, 0},
        {QStringLiteral("COMPTE"), 'C', 10, 0},     {QStringLiteral("FOURNIS"), 'C', 30, 0},
        {QStringLiteral("LIQUID"), 'N', 15, 0},     {QStringLiteral("DATE"), 'D', 8, 0},
        {QStringLiteral("REFERENCE"), 'C', 40, 0},  {QStringLiteral("REAFFECT"), 'N', 15, 0},
        {QStringLiteral("CATEGORIE"), 'C', 30, 0},  {QStringLiteral("C.RUBRIQUE"), 'C', 8, 0},
        {QStringLiteral("RUBRIQUE"), 'C', 30, 0},   {QStringLiteral("PROCEDURE"), 'C', 60, 0},
        {QStringLiteral("EPA"), 'C', 1, 0},         {QStringLiteral("MTEPA"), 'N', 15, 3},
        {QStringLiteral("COMMENTAIR"), 'C', 60, 0},
    };
    return c;
}

// Same contract with extraireDbf, here from 0 to 20. ENGAG is a character field and is written as
// text, while the liquidation and mandate numbers are numeric.
const std::vector<dbf::DbfField>& champsMandats() {
    static const std::vector<dbf::DbfField> c{
        {QStringLiteral("ETABLIS"), 'C', 8, 0},    {QStringLiteral("EXERCICE"), 'N', 15, 0},
        {QStringLiteral("REJET"), 'C', 1, 0},      {QStringLiteral("BORDEREAU"), 'N', 15, 0},
        {QStringLiteral("MANDAT"), 'N', 15, 0},    {QStringLiteral("SERVICE"), 'C', 6, 0},
        {QStringLiteral("DOMAINE"), 'C', 6, 0},    {QStringLiteral("ACTIVITE"), 'C', 9, 0},
        {QStringLiteral("COMPTE"), 'C', 10, 0},    {QStringLiteral("FOURNIS"), 'C', 30, 0},
        {QStringLiteral("TIERS"), 'C', 30, 0},     {QStringLiteral("MONTANT"), 'N', 15, 3},
        {QStringLiteral("MTREIMPUT"), 'N', 15, 3}, {QStringLiteral("DATE"), 'D', 8, 0},
        {QStringLiteral("REFERENCE"), 'C', 40, 0}, {QStringLiteral("PJ"), 'N', 15, 0},
        {QStringLiteral("ENGAG"), 'C', 7, 0},      {QStringLiteral("ORIGINE"), 'C', 30, 0},
        {QStringLiteral("LIQUID"), 'N', 15, 0},    {QStringLiteral("COMMENTAIR"), 'C', 60, 0},
        {QStringLiteral("NO_FACTURE"), 'C', 40, 0},
    };
    return c;
}

// A text cut to its field's width.
void ecrireTexte(dbf::DbfTable& t, int r, int champ, const QString& valeur) {
    // SERVICE, for example, is 6 wide, so an 8-character code keeps its first 6. The width is read
    // from the table itself and follows any change in the field lists.
    t.SetString(r, champ, valeur.left(t.Field(champ).length));
}

void ecrireEntier(dbf::DbfTable& t, int r, int champ, db::Dataset& q, const char* nom) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    // A null number is stored as null, not as 0, which would read as a real number.
    if (f.IsNull()) t.SetNull(r, champ);
    else t.SetInteger(r, champ, f.AsInteger());
}

void ecrireMontant(dbf::DbfTable& t, int r, int champ, db::Dataset& q, const char* nom) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    // Same rule for amounts: a null is kept apart from a zero amount.
    if (f.IsNull()) t.SetNull(r, champ);
    else t.SetCurrency(r, champ, f.AsCurrency());
}

void ecrireDate(dbf::DbfTable& t, int r, int champ, db::Dataset& q, const char* nom) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    // A null date leaves the field null; AsDate is called only on a real value.
    if (f.IsNull()) t.SetNull(r, champ);
    else t.SetDate(r, champ, f.AsDate());
}

}  // namespace

// Builds the SQL piece by piece and collects the value of each named parameter beside the text
// that uses it. The two must stay paired: a condition added without its value, or the reverse,
// breaks the binding at the end. The dataset is left closed, and database errors are not caught
// here.
void TdmMandatement::DefinirRequeteEdition(const TSelectionMandats& s, std::int64_t bordereauId, TTypeListe liste) {
    TClause clause;
    clause.valeurs.push_back({QStringLiteral("ETAB"), session_.etablissementId});
    QString sql;
    // Criterion 13 means the advanced selection only in the mandate list.
    const bool avancee = liste == TTypeListe::Mandats && s.critere == 13;
    if (liste == TTypeListe::Mandats) {
        // One row stands for a liquidation, service, account, domain, activity and reimputation,
        // with its lines summed. The reimputed amount is shown with its sign turned: lines
        // totalling 100 with 30 reimputed give 100, -30 and 70 as MONTANT, MONTANT_REIMPUTE and
        // MONTANT_EFFECTIF.
        sql = QStringLiteral(
                  "SELECT B.NUMERO AS NO_BORDEREAU, M.NUMERO AS NO_MANDAT, SR.CODE AS CODESRV, COREF.NUMERO AS COMPTE, "
                  "L.RAISON_FOURNISSEUR_MANDAT AS FOURNISSEUR, L.NUMERO AS NUMEROLIQUIDATION, L.RAISON_TIERS_MANDAT AS TIERS, "
                  "CASE WHEN LI.REIMPUTATION_ID IS NULL THEN '0' ELSE '1' END AS REIMP, SUM(LI.MONTANT) AS MONTANT, "
                  "-SUM(LI.MONTANT_REIMPUTE) AS MONTANT_REIMPUTE, SUM(LI.MONTANT - LI.MONTANT_REIMPUTE) AS MONTANT_EFFECTIF, "
                  "LI.REIMPUTATION_ID, REIMP.BUDGETAIRE AS REIMPBUD, ") +
              DateLigneEdition() +
              QStringLiteral(" AS DATE_MANDATEMENT, L.REFERENCE, L.COMMENTAIRE, L.NB_PIECES_MODIFIE AS NB_PIECES, "
                             "E.NUMERO AS NO_ENGAGEMENT, OL.LIBELLE, L.REJET_ID AS Rejet, L.ORIGINE, REIMP.REJET_ID AS RejetReimp, "
                             "L.LIQUIDATION_ID, 0 AS ZERO, L.DATE_SAISIE, F.CODE_POSTAL, F.VILLE, D.CODE AS CODEDOM, "
                             "A.CODE AS CODEACT, L.NO_FACTURE, L.DEMATERIALISE");
        // This alias is the first sort key triMandats returns for criterion 10, so the two
        // conditions go together.
        if (s.critere == 10) sql += QStringLiteral(", LMI.MONTANT AS vue_montant");
        // MAX avoids adding this amount to the GROUP BY, and does not inflate it as a sum would:
        // an amount of 80 joined to two budget lines stays 80 instead of 160.
        if (s.critere == 6 || avancee) sql += QStringLiteral(", MAX(LIU.montant) AS MONTANT_SERVICE_COMPTE");
        sql += QString::fromLatin1(kJointures) +
               QStringLiteral(" LEFT JOIN REIMPUTATIONS REIMP ON REIMP.REIMPUTATION_ID = LI.REIMPUTATION_ID"
                              " LEFT JOIN CERTIFICATS_REIMPUTATION CERT ON CERT.CERTIFICAT_REIMPUTATION_ID = REIMP.CERTIFICAT_REIMPUTATION_ID");
        // The left join keeps rows without a match for the advanced selection. Under criterion 6
        // the range test further down drops them, a null amount passing no comparison.
        if (s.critere == 6 || avancee)
            sql += QStringLiteral(" LEFT JOIN liquid_imput_unique LIU ON LIU.liquidation_id = L.LIQUIDATION_ID AND LIU.code = SR.CODE"
                                  " AND LIU.compte_id = I.COMPTE_ID");
        if (s.critere == 10) sql += QStringLiteral(" JOIN LIQUID_MONTANT_INITIAL LMI ON LMI.LIQUIDATION_ID = L.LIQUIDATION_ID");
        // An inner join, so only liquidations whose current assignment is flagged as outside a
        // market remain.
        if (s.critere == 12)
            sql += QStringLiteral(" JOIN LIQUIDATIONS_AFFECTATIONS LAH ON LAH.LIQUIDATION_ID = L.LIQUIDATION_ID AND LAH.MARCHE = 'N'"
                                  " AND LAH.DONNE_A_REAFFECTATION_ID IS NULL");
        // Reimputed lines appear only once they have a certificate or when they are budgetary;
        // lines without a reimputation always pass this test.
        sql += QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :ETAB AND (LI.REIMPUTATION_ID IS NULL"
                              " OR CERT.CERTIFICAT_REIMPUTATION_ID IS NOT NULL OR REIMP.BUDGETAIRE = 'O')");
        // Limits the list to one slip; zero or a negative id leaves all slips in.
        if (bordereauId > 0) {
            sql += QStringLiteral(" AND B.BORDEREAU_ID = :BORDEREAU");
            clause.valeurs.push_back({QStringLiteral("BORDEREAU"), bordereauId});
        }
        // The call receives the clause and its text is appended just after, so this order matters.
        // The criteria that need more than that are completed below.
        AjouterCritereSelection(clause, s.critere, TTypeListe::Mandats, s.valeur);
        sql += clause.where;
        if (s.critere == 8) sql += ConditionOrigine(s.origine);
        // The filter uses the same date expression as the displayed column, so what is kept agrees
        // with what is shown. Both end dates are included.
        if (s.critere == 7) {
            sql += QStringLiteral(" AND ") + DateLigneEdition() + QStringLiteral(" BETWEEN :DEBUT AND :FIN");
            clause.valeurs.push_back({QStringLiteral("DEBUT"), s.debut});
            clause.valeurs.push_back({QStringLiteral("FIN"), s.fin});
        }
        // The comparisons are strict: an amount equal to one of the bound values is left out.
        if (s.critere == 6) {
            sql += QStringLiteral(" AND LIU.montant > :MONTANT_MIN AND LIU.montant < :MONTANT_MAX");
            AjouterFourchette(clause, s.valeur);
        }
        // Keeps liquidations that share their initial amount with another mandated one of the
        // establishment. With amounts 50, 50 and 70 the first two stay. Excluding the row's own id
        // stops it from matching itself, and zero amounts are left out. The partner is searched in
        // all slips, so with a slip given it may not be in the list.
        if (s.critere == 10)
            sql += QStringLiteral(" AND LI.REIMPUTATION_ID IS NULL AND LMI.MONTANT <> 0 AND EXISTS (SELECT 1 FROM LIQUIDATIONS L2 "
                                  "JOIN LIQUID_MONTANT_INITIAL LMI2 ON LMI2.LIQUIDATION_ID = L2.LIQUIDATION_ID "
                                  "WHERE L2.ETABLISSEMENT_ID = :ETAB AND L2.MANDAT_ID IS NOT NULL "
                                  "AND L2.LIQUIDATION_ID <> L.LIQUIDATION_ID AND LMI2.MONTANT = LMI.MONTANT)");
        // The advanced conditions are split in two, since a test on a sum can only follow the
        // grouping. The parentheses keep an OR inside them from escaping the conditions already
        // set.
        const QString where = avancee ? ClauseSelectionAvancee(s.conditions, PartieListe::Edition, false) : QString();
        if (!where.isEmpty()) sql += QStringLiteral(" AND (") + where + QStringLiteral(")");
        // The selected columns that are missing here belong to the liquidation or the
        // reimputation, whose ids are both in the key, so they have a single value per group.
        sql += QStringLiteral(" GROUP BY L.LIQUIDATION_ID, B.NUMERO, M.NUMERO, SR.CODE, COREF.NUMERO, D.CODE, A.CODE, "
                              "L.RAISON_FOURNISSEUR_MANDAT, L.RAISON_TIERS_MANDAT, L.NUMERO, LI.REIMPUTATION_ID, DATE_MANDATEMENT, "
                              "L.REFERENCE, E.NUMERO, OL.LIBELLE, L.REJET_ID, REIMP.REJET_ID, L.ORIGINE, L.DATE_SAISIE, "
                              "F.CODE_POSTAL, F.VILLE");
        // Selected without an aggregate for this criterion, so it has to join the key.
        if (s.critere == 10) sql += QStringLiteral(", LMI.MONTANT");
        const QString having = avancee ? ClauseSelectionAvancee(s.conditions, PartieListe::Edition, true) : QString();
        if (!having.isEmpty()) sql += QStringLiteral(" HAVING ") + having;
        sql += QStringLiteral(" ORDER BY ") + triMandats(s.tri, s.critere).join(QStringLiteral(", "));
    } else {
        // The joins go through the budget lines, so one market line would repeat for each line of
        // the same service and account; DISTINCT folds these. Having the nomenclature id in the
        // list keeps apart market lines that look alike otherwise.
        sql = QStringLiteral(
                  "SELECT DISTINCT B.NUMERO AS NO_BORDEREAU, M.NUMERO AS NO_MANDAT, SR.CODE AS CODESRV, COREF.NUMERO AS COMPTE, "
                  "L.RAISON_FOURNISSEUR_MANDAT AS FOURNISSEUR, L.NUMERO AS NUMEROLIQUIDATION, LI.REIMPUTATION_ID, "
                  "B.DATE_MANDATEMENT, L.REFERENCE, L.COMMENTAIRE, RM.CATEGORIE, RM.CODE AS CodeRubrique, "
                  "RM.LIBELLE AS LibRubrique, PA.LIBELLE_ABREGE AS LibProcedure, LSM.EPCP, LSM.MONTANT AS MontantMarche, "
                  "OL.LIBELLE, L.REJET_ID AS Rejet, L.ORIGINE, RF.NUMERO, L.DATE_SAISIE, LSM.REVERSE, F.CODE_POSTAL, F.VILLE, "
                  "L.NO_FACTURE, L.DEMATERIALISE, LSM.NOMENCLATURE_MARCHE_ID") +
              QString::fromLatin1(kJointures) +
              QStringLiteral(" JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID"
                             " JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID"
                             " JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID"
                             " JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID"
                             " JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID"
                             " LEFT JOIN REAFFECTATIONS RF ON RF.REAFFECTATION_ID = LA.RECOIT_DE_REAFFECTATION_ID"
                             " WHERE L.ETABLISSEMENT_ID = :ETAB AND LI.REIMPUTATION_ID IS NULL");
        // For a slip the list shows the original assignment, the one not received from a
        // reassignment; without a slip it shows the current one, not handed on. If assignment A
        // was moved to B, the slip lists A and the general list B. Dropping either test would show
        // the same expense twice.
        if (bordereauId > 0) {
            sql += QStringLiteral(" AND B.BORDEREAU_ID = :BORDEREAU AND LA.RECOIT_DE_REAFFECTATION_ID IS NULL");
            clause.valeurs.push_back({QStringLiteral("BORDEREAU"), bordereauId});
        } else {
            sql += QStringLiteral(" AND LA.DONNE_A_REAFFECTATION_ID IS NULL");
        }
        // The value is the category's displayed text here, so it is converted back to the stored
        // code before binding.
        if (s.critere == 3) {
            sql += QStringLiteral(" AND RM.CATEGORIE = :CATEGORIE");
            clause.valeurs.push_back({QStringLiteral("CATEGORIE"), CategorieDeTexte(s.valeur)});
        } else if (s.critere == 7) {
            sql += QStringLiteral(" AND LSM.MONTANT > :MONTANT_MIN AND LSM.MONTANT < :MONTANT_MAX");
            AjouterFourchette(clause, s.valeur);
        } else if (s.critere == 8) {
            // The slip's own date is enough, because reimputed lines are excluded from this list.
            sql += QStringLiteral(" AND B.DATE_MANDATEMENT BETWEEN :DEBUT AND :FIN");
            clause.valeurs.push_back({QStringLiteral("DEBUT"), s.debut});
            clause.valeurs.push_back({QStringLiteral("FIN"), s.fin});
        } else {
            // Unlike in the mandate branch, the shared helper is called only for criteria not
            // handled above, so the clause text stays empty for those.
            AjouterCritereSelection(clause, s.critere, TTypeListe::Marche, s.valeur);
            sql += clause.where;
        }
        sql += QStringLiteral(" ORDER BY ") + triMarche(s.tri).join(QStringLiteral(", "));
    }
    db::Query& q = *tqEditionListe_;
    q.Close();
    q.SetSQL(sql);
    // Parameters belong to the SQL just set, so binding comes after SetSQL. The advanced
    // selection's values are bound last, from the same conditions that produced its clauses.
    db::Bind(q, clause.valeurs);
    if (avancee) LierSelectionAvancee(q, s.conditions, PartieListe::Edition);
}

// ---------------------------------------------------------------- XML

TResultatExtraction TdmMandatement::ExtractionMarcheExecute(const QString& fichier) {
    db::Query& q = *tqEditionListe_;
    try {
        // The path is used only at Save, so an error while reading rows stops before this method
        // writes the file.
        ExtractionDocument document(ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), session_.etablissementId,
                                                                  session_.anneeExercice),
                                    QStringLiteral("AFFECTATIONS DE MARCHES"), QStringLiteral("AFFECTATIONS"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement a = document.List().Add(QStringLiteral("AFFECTATION"));
            const bool rejet = rejete(q, "Rejet");
            a.AddText(QStringLiteral("REJET"), rejet ? QStringLiteral("O") : QStringLiteral("N"));
            a.AddText(QStringLiteral("NO_BORDEREAU"), texte(q, "NO_BORDEREAU"));
            a.AddText(QStringLiteral("MANDAT"), texte(q, "NO_MANDAT"));
            a.AddText(QStringLiteral("SERVICE"), texte(q, "CODESRV"));
            // The no-break space is added to an empty account too, so this element always has
            // content.
            a.AddText(QStringLiteral("COMPTE"), texte(q, "COMPTE") + kEspaceInsecable);
            a.AddText(QStringLiteral("FOURNISSEUR"), texte(q, "FOURNISSEUR"));
            a.AddText(QStringLiteral("CODE_POSTAL_FOURNISSEUR"), texte(q, "CODE_POSTAL"));
            a.AddText(QStringLiteral("VILLE_FOURNISSEUR"), texte(q, "VILLE"));
            a.AddText(QStringLiteral("LIQUIDATION"), texte(q, "NUMEROLIQUIDATION"));
            a.AddText(QStringLiteral("DATE_MANDATEMENT"), date(q, "DATE_MANDATEMENT"));
            a.AddText(QStringLiteral("DATE_SAISIE"), date(q, "DATE_SAISIE"));
            a.AddText(QStringLiteral("REFERENCES"), texte(q, "REFERENCE"));
            a.AddText(QStringLiteral("REAFFECTATION"), texte(q, "NUMERO"));
            // An unknown category leaves the element out altogether, whereas the other fields are
            // written even when empty.
            const QString cat = categorie(texte(q, "CATEGORIE").trimmed());
            if (!cat.isEmpty()) a.AddText(QStringLiteral("CATEGORIE"), cat);
            a.AddText(QStringLiteral("CODE_RUBRIQUE"), texte(q, "CodeRubrique"));
            a.AddText(QStringLiteral("RUBRIQUE"), texte(q, "LibRubrique"));
            a.AddText(QStringLiteral("PROCEDURE"), texte(q, "LibProcedure"));
            a.AddText(QStringLiteral("EPA"), texte(q, "EPCP"));
            const QString m = montant(q, "MontantMarche");
            // A rejected assignment shows its amount in parentheses: 120.50 becomes (120.50). The
            // REVERSE amount is not marked this way.
            a.AddText(QStringLiteral("MONTANT"), rejet ? QStringLiteral("(") + m + QStringLiteral(")") : m);
            a.AddText(QStringLiteral("REVERSE"), montant(q, "REVERSE"));
            a.AddText(QStringLiteral("COMMENTAIRE"), texte(q, "COMMENTAIRE"));
        }
        // Closed before saving, since the rows are no longer needed and the document holds
        // everything.
        q.Close();
        document.Save(fichier);
    } catch (const std::exception& e) {
        return echecExtraction(dm_, q, e, "Erreur d'écriture dans le flux", QStringLiteral("TdmMandatement.ExtractionMarcheExecute"));
    }
    return {true, kSuccesMarche};
}

TResultatExtraction TdmMandatement::ExtractionMandatsExecute(const QString& fichier) {
    db::Query& q = *tqEditionListe_;
    try {
        ExtractionDocument document(ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), session_.etablissementId,
                                                                  session_.anneeExercice),
                                    QStringLiteral("LISTE DES MANDATS"), QStringLiteral("MANDATS"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement a = document.List().Add(QStringLiteral("MANDAT"));
            // The mark is empty for a row that is not rejected, where the market extraction writes
            // "N".
            a.AddText(QStringLiteral("REJET"), rejete(q, "Rejet") ? QStringLiteral("O") : QString());
            a.AddText(QStringLiteral("NO_BORDEREAU"), texte(q, "NO_BORDEREAU"));
            a.AddText(QStringLiteral("MANDAT"), texte(q, "NO_MANDAT"));
            a.AddText(QStringLiteral("SERVICE"), texte(q, "CODESRV"));
            a.AddText(QStringLiteral("DOMAINE"), texte(q, "CODEDOM"));
            a.AddText(QStringLiteral("ACTIVITE"), texte(q, "CODEACT"));
            a.AddText(QStringLiteral("COMPTE"), texte(q, "COMPTE") + kEspaceInsecable);
            a.AddText(QStringLiteral("FOURNISSEUR"), texte(q, "FOURNISSEUR"));
            a.AddText(QStringLiteral("TIERS"), texte(q, "TIERS"));
            a.AddText(QStringLiteral("MONTANT"), montant(q, "MONTANT"));
            // The sign was already turned by the query, so the amount is written as read.
            a.AddText(QStringLiteral("MONTANT_REIMPUTE"), montant(q, "MONTANT_REIMPUTE"));
            a.AddText(QStringLiteral("DATE_MANDATEMENT"), date(q, "DATE_MANDATEMENT"));
            a.AddText(QStringLiteral("REFERENCES"), referenceMandat(q));
            a.AddText(QStringLiteral("PIECES_JOINTES"), texte(q, "NB_PIECES"));
            a.AddText(QStringLiteral("ENGAGEMENT"), texte(q, "NO_ENGAGEMENT"));
            const QString o = origine(texte(q, "ORIGINE").trimmed());
            // Written even when the code is unknown, then with an empty text.
            a.AddText(QStringLiteral("ORIGINE"), o);
            a.AddText(QStringLiteral("LIQUIDATION"), texte(q, "NUMEROLIQUIDATION"));
            a.AddText(QStringLiteral("COMMENTAIRE"), texte(q, "COMMENTAIRE"));
            a.AddText(QStringLiteral("NO_FACTURE"), texte(q, "NO_FACTURE"));
        }
        q.Close();
        document.Save(fichier);
    } catch (const std::exception& e) {
        return echecExtraction(dm_, q, e, "Erreur d'écriture dans le flux", QStringLiteral("TdmMandatement.ExtractionMandatsExecute"));
    }
    return {true, kSuccesMandats};
}

// ---------------------------------------------------------------- dBase

void TdmMandatement::CreerStructureMarcheDbf(const QString& fichier) {
    // The path and kind are kept because the matching Execute method takes no argument. There is
    // one pair of members for both lists, so the last table created is the only one that can be
    // filled.
    cheminDbf_ = CheminTableDbf(fichier);
    dbfMarche_ = true;
    // Saving a table without records writes just its structure, in the dBase IV format.
    dbf::DbfTable(champsMarche(), dbf::DbfLevel::DBase4).Save(cheminDbf_);
}

void TdmMandatement::CreerStructureMandatsDbf(const QString& fichier) {
    cheminDbf_ = CheminTableDbf(fichier);
    // Marks the table as a mandate one, so the market writer will refuse it.
    dbfMarche_ = false;
    dbf::DbfTable(champsMandats(), dbf::DbfLevel::DBase4).Save(cheminDbf_);
}

// Both dBase writers share one body; the flag picks the field layout, the log tag and the success
// text.
TResultatExtraction TdmMandatement::ExtractionMarcheDbfExecute() { return extraireDbf(true); }
TResultatExtraction TdmMandatement::ExtractionMandatsDbfExecute() { return extraireDbf(false); }

TResultatExtraction TdmMandatement::extraireDbf(bool marche) {
    db::Query& q = *tqEditionListe_;
    try {
        // The field numbers below make sense only for the layout that was created, so a missing
        // table or one of the other kind stops the run. Thrown inside the try, it ends as a logged
        // failure with a message, not as an exception for the caller.
        if (cheminDbf_.isEmpty() || dbfMarche_ != marche) throw std::runtime_error("Structure de la table non créée");
        // Rows are appended to what the table already holds, so the structure has to be created
        // again before each new extraction.
        std::unique_ptr<dbf::DbfTable> t = dbf::DbfTable::Open(cheminDbf_);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = t->AppendRecord();
            // Fields 0 to 5 are the same in both layouts and are filled once here; from 6 on the
            // numbers differ.
            ecrireTexte(*t, r, 0, session_.etablissementId);
            t->SetInteger(r, 1, session_.anneeExercice);
            const bool rejet = rejete(q, "Rejet");
            ecrireTexte(*t, r, 2, rejet ? QStringLiteral("O") : QStringLiteral("N"));
            ecrireEntier(*t, r, 3, q, "NO_BORDEREAU");
            ecrireEntier(*t, r, 4, q, "NO_MANDAT");
            ecrireTexte(*t, r, 5, texte(q, "CODESRV"));
            if (marche) {
                // The no-break space counts in the width of 10, so it is kept for accounts of up
                // to 9 characters.
                ecrireTexte(*t, r, 6, texte(q, "COMPTE") + kEspaceInsecable);
                ecrireTexte(*t, r, 7, texte(q, "FOURNISSEUR"));
                ecrireEntier(*t, r, 8, q, "NUMEROLIQUIDATION");
                ecrireDate(*t, r, 9, q, "DATE_MANDATEMENT");
                ecrireTexte(*t, r, 10, texte(q, "REFERENCE"));
                // Null when the assignment did not come from a reassignment, and the field then
                // stays null.
                ecrireEntier(*t, r, 11, q, "NUMERO");
                ecrireTexte(*t, r, 12, categorie(texte(q, "CATEGORIE").trimmed()));
                ecrireTexte(*t, r, 13, texte(q, "CodeRubrique"));
                ecrireTexte(*t, r, 14, texte(q, "LibRubrique"));
                ecrireTexte(*t, r, 15, texte(q, "LibProcedure"));
                ecrireTexte(*t, r, 16, texte(q, "EPCP"));
                // The amount is numeric and carries no parentheses: a rejected row is known only
                // by field 2.
                ecrireMontant(*t, r, 17, q, "MontantMarche");
                ecrireTexte(*t, r, 18, texte(q, "COMMENTAIRE"));
            } else {
                ecrireTexte(*t, r, 6, texte(q, "CODEDOM"));
                ecrireTexte(*t, r, 7, texte(q, "CODEACT"));
                ecrireTexte(*t, r, 8, texte(q, "COMPTE") + kEspaceInsecable);
                ecrireTexte(*t, r, 9, texte(q, "FOURNISSEUR"));
                ecrireTexte(*t, r, 10, texte(q, "TIERS"));
                ecrireMontant(*t, r, 11, q, "MONTANT");
                // Already negative in the dataset for a reimputed amount, as in the XML file.
                ecrireMontant(*t, r, 12, q, "MONTANT_REIMPUTE");
                ecrireDate(*t, r, 13, q, "DATE_MANDATEMENT");
                // A reimputation row gets its kind here too, through the same helper as the XML
                // writer.
                ecrireTexte(*t, r, 14, referenceMandat(q));
                ecrireEntier(*t, r, 15, q, "NB_PIECES");
                ecrireTexte(*t, r, 16, texte(q, "NO_ENGAGEMENT"));
                ecrireTexte(*t, r, 17, origine(texte(q, "ORIGINE").trimmed()));
                ecrireEntier(*t, r, 18, q, "NUMEROLIQUIDATION");
                ecrireTexte(*t, r, 19, texte(q, "COMMENTAIRE"));
                ecrireTexte(*t, r, 20, texte(q, "NO_FACTURE"));
            }
        }
        q.Close();
        // Saved once, after the last row, to the path the table was opened from.
        t->Save();
    } catch (const std::exception& e) {
        return echecExtraction(dm_, q, e, "Fichier DBF invalide.",
                               marche ? QStringLiteral("TdmMandatement.ExtractionMarcheDbfExecute")
                                      : QStringLiteral("TdmMandatement.ExtractionMandatsDbfExecute"));
    }
    return {true, marche ? kSuccesMarche : kSuccesMandats};
}

}  // namespace qor::pilvo::mandating
