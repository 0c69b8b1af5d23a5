// The read side of the supply orders: the order list (one row per order, read a page at a time), its
// selection values, the three prints of the list and the combos of the order dialogs.
#include "framework/tools.h"
#include "pilvo/supply_orders/supply_orders.h"

namespace qor::pilvo::supply_orders {

namespace {

// Decodes as UTF-8, which the accented log messages passed through it need as much as the SQL
// does.
QString sql(const char* t) { return QString::fromUtf8(t); }

// The budget-line columns a selection kind filters on, in normal and received mode, for the order's
// budget line `ai`, its IMPUTATIONS row `i` and its SERVICES row `s`.
QString colonneFiltre(int selection, bool recu, const QString& ai = sql("AI"), const QString& i = sql("I"),
                      const QString& s = sql("S")) {
    switch (selection) {
        case 3: return recu ? ai + sql(".SERVICE") : s + sql(".SERVICE_REFERENCE_ID");
        case 4: return recu ? ai + sql(".DOMAINE") : i + sql(".DOMAINE_ID");
        case 5: return recu ? ai + sql(".ACTIVITE") : i + sql(".ACTIVITE_ID");
        case 6: return ai + sql(".IMPUTATION_ID");
        default: return {};
    }
}

// Gives the value the type of the column chosen by colonneFiltre: trimmed text for the codes of
// received mode, a number for ids.
db::Value valeurFiltre(int selection, bool recu, const QString& valeur) {
    if (recu && selection >= 3 && selection <= 5) return valeur.trimmed();
    bool ok = false;
    const long long v = valeur.trimmed().toLongLong(&ok);
    // " 42 " gives 42, while "abc" or an empty text gives -1. The parameter is thus bound in all
    // cases, and an unusable value selects by an id that no order is expected to carry instead of
    // failing the statement.
    return ok ? db::Value(v) : db::Value(-1LL);
}

}  // namespace

// An SQL fragment that keeps an order only when none of its budget lines falls outside the user's
// services, domains or activities. With service 1 allowed, an order split between services 1 and 2
// is left out whole. Lines without an IMPUTATIONS row are dropped by the inner join, so they do
// not hide the order, and an order without budget lines passes.
QString Tdmapprovisionnement::conditionRestrictions(const QString& alias) const {
    if (restrictionService_ == 0 && restrictionDomaine_ == 0 && restrictionActivite_ == 0) return {};
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + tImputations_ +
           QStringLiteral(" RAI JOIN IMPUTATIONS RI ON RI.IMPUTATION_ID = RAI.IMPUTATION_ID WHERE RAI.APPROVISIONNEMENT_ID = ") +
           alias +
           QStringLiteral(".APPROVISIONNEMENT_ID AND (RI.SERVICE_ID NOT IN (SELECT SERVICE_ID FROM SERVICE_RESTRICTION "
                          "WHERE RESTRICTION_SERVICE_ID = :RS) OR RI.DOMAINE_ID NOT IN (SELECT DOMAINE_ID FROM "
                          "DOMAINE_RESTRICTION WHERE RESTRICTION_DOMAINE_ID = :RD) OR RI.ACTIVITE_ID NOT IN (SELECT "
                          "ACTIVITE_ID FROM ACTIVITE_RESTRICTION WHERE RESTRICTION_ACTIVITE_ID = :RA))) ");
}

// Tests the same three fields as conditionRestrictions, so the values are supplied exactly when
// :RS, :RD and :RA are in the text. The two functions have to change together.
void Tdmapprovisionnement::lierRestrictions(db::NamedValues& v) const {
    if (restrictionService_ == 0 && restrictionDomaine_ == 0 && restrictionActivite_ == 0) return;
    v.push_back({QStringLiteral("RS"), restrictionService_});
    v.push_back({QStringLiteral("RD"), restrictionDomaine_});
    v.push_back({QStringLiteral("RA"), restrictionActivite_});
}

// The condition of a selection kind on the order A, its value bound as :VALEUR.
QString Tdmapprovisionnement::conditionFiltre(int selection) const {
    switch (selection) {
        case 1: return sql(" AND A.FOURNISSEUR_ID = :VALEUR ");
        case 2:
            // EXISTS, not a join: an order with two lines of the chosen article would otherwise
            // come out twice.
            return QStringLiteral(" AND EXISTS (SELECT 1 FROM ") + tArticles_ +
                   QStringLiteral(" FL WHERE FL.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID AND FL.ARTICLE_ID = :VALEUR) ");
        case 3:
        case 4:
        case 5:
        case 6:
            // One matching budget line is enough to select the order. The left joins keep lines
            // that have no IMPUTATIONS row, which the received-mode tests on AI's own codes can
            // still match.
            return QStringLiteral(" AND EXISTS (SELECT 1 FROM ") + tImputations_ +
                   QStringLiteral(" AI LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                                  "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                  "WHERE AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID AND ") +
                   colonneFiltre(selection, recu_) + QStringLiteral(" = :VALEUR) ");
        case 7: return sql(" AND A.OPERATION_ID = :VALEUR ");
        case 8: return sql(" AND A.SERIE_ID = :VALEUR ");
        // Kind 0 and unknown kinds add no condition. The callers supply :VALEUR for kinds 1 to 8
        // only, which are the ones handled above.
        default: return {};
    }
}

// Prepares the list without opening it: the query is closed, then given its statement, values and
// display texts. `valeur` selects the orders, while `filtreId` limits the amount shown for each of
// them under a budget-line kind in normal mode.
void Tdmapprovisionnement::PreparerListe(int selection, const QString& valeur, int tri, const QString& filtreId) {
    const bool filtreLigne = selection >= 3 && selection <= 6;
    // The budget line a code column is read from: one of the matching lines under a budget-line
    // kind, one of the order's lines otherwise.
    const QString lignes = QStringLiteral(" FROM ") + tImputations_ +
                           QStringLiteral(" AI LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                                          "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                          "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                                          "LEFT JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID "
                                          "WHERE AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID") +
                           (filtreLigne ? QStringLiteral(" AND ") + colonneFiltre(selection, recu_) + QStringLiteral(" = :VALEUR")
                                        : QString());
    // MIN brings an order's several budget lines down to one value, as a subquery in the select
    // list may return only one row. An order with lines in services "B1" and "A2" shows "A2".
    // Under a budget-line kind the choice is made among the matching lines only.
    auto code = [&](const char* normal, const char* recu) {
        return QStringLiteral("(SELECT MIN(") + QString::fromLatin1(recu_ ? recu : normal) + QStringLiteral(")") + lignes +
               QStringLiteral(")");
    };
    // By default the displayed amount is the sum of all the order's budget lines, the same as
    // MONTANT_IMP. It is NULL for an order that has none.
    QString selSel = QStringLiteral("(SELECT SUM(AI.MONTANT) FROM ") + tImputations_ +
                     QStringLiteral(" AI WHERE AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)");
    // In normal mode a budget-line kind counts the matching lines only: with lines of 100 and 40
    // and a filter that matches the second, MONTANT_IMP is 140 and MONTANT_IMPSEL 40. Received
    // mode keeps the full sum.
    if (filtreLigne && !recu_) {
        selSel = QStringLiteral("(SELECT SUM(AI.MONTANT) FROM ") + tImputations_ +
                 QStringLiteral(" AI LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                                "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                "WHERE AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID AND ") +
                 colonneFiltre(selection, false) + QStringLiteral(" = :FILTRE_ID)");
    }
    // Sums and codes are subqueries so that joins cannot multiply the rows: one order stays one
    // row. CONFIRME is tested for NULL as well, because "<> 'O'" alone drops the orders where it
    // was never set. VALIDE is selected as NULL in normal mode so that both modes give the same
    // columns. NUMERO_TRI turns the number into an integer, which sorts 9 before 10. Orders
    // without an article line are not listed.
    QString s = QStringLiteral("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, ") + code("SR.CODE", "AI.SERVICE") +
                QStringLiteral(" AS SERVICE, ") + code("D.CODE", "AI.DOMAINE") + QStringLiteral(" AS DOMAINE, ") +
                code("AC.CODE", "AI.ACTIVITE") + QStringLiteral(" AS ACTIVITE, (SELECT SUM(L.MONTANT) FROM ") + tArticles_ +
                QStringLiteral(" L WHERE L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS MONTANT_ART, "
                               "(SELECT SUM(AI.MONTANT) FROM ") +
                tImputations_ +
                QStringLiteral(" AI WHERE AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS MONTANT_IMP, ") + selSel +
                QStringLiteral(" AS MONTANT_IMPSEL, F.RAISON_SOCIALE, A.REFERENCE, OP.LIBELLE, SE.CODE AS CODESERIE, "
                               "A.DATE_EDITION, A.ANTICIPE, A.CONFIRME, A.MARCHE, ") +
                (recu_ ? QStringLiteral("A.VALIDE") : QStringLiteral("NULL AS VALIDE")) +
                QStringLiteral(", CAST(A.NUMERO AS SIGNED) AS NUMERO_TRI FROM ") + tAppro_ +
                // In chronological order the orders are read from their primary key, which gives the
                // first page at once and stops there; left to itself the server reads every order of
                // the establishment through its series and sorts them all (named as the statements
                // over a bulk of rows do, since the server's statistics may not see them yet).
                (tri == 0 && !recu_ ? QStringLiteral(" A FORCE INDEX (PRIMARY) ") : QStringLiteral(" A ")) +
                jointureSerie_ + QStringLiteral(" SE ON SE.SERIE_ID = A.SERIE_ID ") +
                (recu_ ? QString() : QStringLiteral("AND SE.ETABLISSEMENT_ID = :E ")) +
                QStringLiteral("LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID "
                               "LEFT JOIN OPERATIONS_PARTICULIERES OP ON OP.OPERATION_ID = A.OPERATION_ID "
                               "WHERE (A.CONFIRME IS NULL OR A.CONFIRME <> 'O') AND EXISTS (SELECT 1 FROM ") +
                tArticles_ + QStringLiteral(" L1 WHERE L1.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) ") +
                (recu_ ? QStringLiteral(" AND A.ETABLISSEMENT_ID = :E ") : QString()) + conditionRestrictions(QStringLiteral("A")) +
                conditionFiltre(selection);
    // :E appears once in either mode, on the series in normal mode and on the order in received
    // mode.
    db::NamedValues v{{QStringLiteral("E"), session_.etablissementId}};
    lierRestrictions(v);
    // The same range of kinds as conditionFiltre, so that no placeholder is left without a value.
    if (selection >= 1 && selection <= 8) v.push_back({QStringLiteral("VALEUR"), valeurFiltre(selection, recu_, valeur)});
    // Goes with the restricted sum above: same condition, same placeholder.
    if (filtreLigne && !recu_) v.push_back({QStringLiteral("FILTRE_ID"), valeurFiltre(selection, false, filtreId)});
    // Each sort ends with the order's id. Rows that tie on supplier or series thus keep a fixed
    // order, without which a list read page by page could repeat or skip some of them.
    std::vector<db::OrderKey> ordre;
    switch (tri) {
        case 1: ordre = {{QStringLiteral("SERVICE")}, {QStringLiteral("APPROVISIONNEMENT_ID")}}; break;
        case 2:
            // The number is compared through NUMERO_TRI, so within a supplier and series the
            // orders follow their numeric value and not their text.
            ordre = {{QStringLiteral("RAISON_SOCIALE")}, {QStringLiteral("CODESERIE")}, {QStringLiteral("NUMERO_TRI")},
                     {QStringLiteral("APPROVISIONNEMENT_ID")}};
            break;
        case 3: ordre = {{QStringLiteral("CODESERIE")}, {QStringLiteral("APPROVISIONNEMENT_ID")}}; break;
        default: ordre = {{QStringLiteral("APPROVISIONNEMENT_ID")}}; break;
    }
    // The old result is closed before its statement is replaced.
    tqGrilleVisuAppros.Close();
    tqGrilleVisuAppros.SetSQL(s, ordre);
    // A value whose name is not found in the statement is passed over, so the list of values may
    // hold more than the text uses.
    for (const db::NamedValue& x : v)
        if (db::Param* p = tqGrilleVisuAppros.FindParam(x.name)) p->SetValue(x.value);
    // Changes the displayed text only. It reads CODESERIE and ANTICIPE from the query's current
    // row, so both must stay in the select list even though the grid gives them no heading.
    // Capturing `this` means the handler must not outlive the module.
    tqGrilleVisuAppros.SetDisplayHandler(QStringLiteral("NUMERO"), [this](const db::Field& f) {
        return NumeroTexte(tqGrilleVisuAppros.FieldByName(QStringLiteral("CODESERIE")).AsString(), f.AsString(),
                           tqGrilleVisuAppros.FieldByName(QStringLiteral("ANTICIPE")).AsString());
    });
    // The column tells whether the order has an edition date, not which date it is.
    tqGrilleVisuAppros.SetDisplayHandler(QStringLiteral("DATE_EDITION"),
                                         [](const db::Field& f) { return EditionTexte(!f.IsNull()); });
    // A sum over no budget line is NULL and shows as blank, which sets it apart from a real amount
    // of zero.
    tqGrilleVisuAppros.SetDisplayHandler(QStringLiteral("MONTANT_IMPSEL"),
                                         [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
}

// One entry for each column of PreparerListe's select list, in the same order; a column added to
// one has to be added to the other. Entries without a title are those the list needs for sorting,
// display or lookup.
std::vector<TColonneGrille> Tdmapprovisionnement::ColonnesListe(bool recu) {
    std::vector<TColonneGrille> c{
        {QStringLiteral("APPROVISIONNEMENT_ID"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("NUMERO"), QStringLiteral("    Numéro    "), 0, Qt::AlignLeft},
        {QStringLiteral("SERVICE"), QStringLiteral("     Service     "), 0, Qt::AlignLeft},
        {QStringLiteral("DOMAINE"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("ACTIVITE"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("MONTANT_ART"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("MONTANT_IMP"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("MONTANT_IMPSEL"), QStringLiteral("Montant"), 15, Qt::AlignRight},
        {QStringLiteral("RAISON_SOCIALE"), QStringLiteral("Fournisseur"), 40, Qt::AlignLeft},
        {QStringLiteral("REFERENCE"), QStringLiteral("  Référence  "), 0, Qt::AlignLeft},
        {QStringLiteral("LIBELLE"), QStringLiteral("Op. particulière"), 16, Qt::AlignLeft},
        {QStringLiteral("CODESERIE"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("DATE_EDITION"), QStringLiteral("Edition"), 7, Qt::AlignHCenter},
        {QStringLiteral("ANTICIPE"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("CONFIRME"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("MARCHE"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("VALIDE"), !recu ? QString() : QStringLiteral("Valide"), 7, Qt::AlignHCenter},
        {QStringLiteral("NUMERO_TRI"), {}, 0, Qt::AlignLeft},
    };
    return c;
}

// "AB", "12" and "o" give "AB - 12 (ant.)". A blank series code gives an empty text whatever the
// number. The code is trimmed for that test only and is shown as it was received.
QString Tdmapprovisionnement::NumeroTexte(const QString& codeSerie, const QString& numero, const QString& anticipe) {
    if (codeSerie.trimmed().isEmpty()) return {};
    QString t = codeSerie + QStringLiteral(" - ") + numero;
    const QString a = anticipe.toUpper();
    if (a == QLatin1String("O") || a == QLatin1String("T")) t += QStringLiteral(" (ant.)");
    return t;
}

// Returns -1 when the list is closed or has no row, so callers have to test for it before using
// the result as an id.
std::int64_t Tdmapprovisionnement::GetApproCourant() {
    if (!tqGrilleVisuAppros.Active() || tqGrilleVisuAppros.IsEmpty()) return -1;
    return tqGrilleVisuAppros.FieldByName(QStringLiteral("APPROVISIONNEMENT_ID")).AsLargeInt();
}

// Falls back to the first row when the id is not found, as happens for -1 or for an order the
// current selection no longer shows. A closed list is left alone.
void Tdmapprovisionnement::PositionnerAppro(std::int64_t id) {
    if (!tqGrilleVisuAppros.Active()) return;
    if (!tqGrilleVisuAppros.LocateRow(QStringLiteral("APPROVISIONNEMENT_ID"), static_cast<long long>(id)))
        tqGrilleVisuAppros.First();
}

// Leaves the current row for its neighbour: the next one if there is one, else the one before. The
// target is worked out from the current row's number, so that row must still be in the set; had it
// already gone, rang + 1 would skip an order.
void Tdmapprovisionnement::PositionnerApresSuppression() {
    if (!tqGrilleVisuAppros.Active() || tqGrilleVisuAppros.IsEmpty()) return;
    const int rang = tqGrilleVisuAppros.RecNo();
    // CanFetchMore counts as having a next row: on row 50 of 50 loaded rows, the following order
    // may simply not have been read yet.
    if (rang < tqGrilleVisuAppros.RecordCount() || tqGrilleVisuAppros.CanFetchMore()) {
        // The next page has to be loaded before the move, as rang + 1 does not exist in the loaded
        // rows until then.
        if (rang == tqGrilleVisuAppros.RecordCount()) tqGrilleVisuAppros.FetchMore();
        tqGrilleVisuAppros.SetRecNo(rang + 1);
    } else if (rang > 1) {
        // On the last row of the whole list the cursor goes up by one. A single row meets neither
        // case and stays current.
        tqGrilleVisuAppros.SetRecNo(rang - 1);
    }
}

// Runs a combo's statement and keeps its first two columns, the key and the label, as text. Any
// further columns are there for sorting and are ignored.
TLignesComboAppro Tdmapprovisionnement::combo(const QString& texteSql, const QString& texte, const QString& tag,
                                              db::NamedValues v) {
    // Declared outside the try block, so a failure part way returns the rows already read. The
    // caller gets no error, only a shorter or empty list and an entry in the log.
    TLignesComboAppro lignes;
    try {
        auto q = db::OpenStatement(connexion(), texteSql, v);
        for (q->First(); !q->Eof(); q->Next()) lignes.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    } catch (const std::exception&) {
        log(texte, tag);
    }
    return lignes;
}

// Lists the values a selection kind can take, limited to those that occur in the orders the user
// may see. The first column is what later comes back as `valeur`, so its nature must agree with
// valeurFiltre: an id, or a code for kinds 3 to 5 in received mode.
TLignesComboAppro Tdmapprovisionnement::RemplirValeursSelectionAppros(int selection) {
    if (selection < 1 || selection > 8) return {};
    // The not validated orders of the establishment, under the user's restrictions.
    QString ordres = QStringLiteral(" FROM ") + tAppro_ + QStringLiteral(" A ") + jointureSerie_ +
                     QStringLiteral(" SE ON SE.SERIE_ID = A.SERIE_ID WHERE (A.CONFIRME IS NULL OR A.CONFIRME <> 'O') AND ") +
                     (recu_ ? QStringLiteral("A.ETABLISSEMENT_ID = :E") : QStringLiteral("SE.ETABLISSEMENT_ID = :E")) +
                     conditionRestrictions(QStringLiteral("A"));
    // An inner join, so an order without budget lines offers no value under the kinds that use it.
    const QString lignes = QStringLiteral(" JOIN ") + tImputations_ + QStringLiteral(" AI ON AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID ");
    const QString jointureImp = recu_ ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" JOIN ");
    QString s;
    switch (selection) {
        case 1:
            // replace() changes `ordres` itself and returns it. That does no harm because a single
            // case runs for each call.
            s = QStringLiteral("SELECT DISTINCT F.FOURNISSEUR_ID, F.RAISON_SOCIALE") + ordres.replace(
                    QStringLiteral(" A ") + jointureSerie_, QStringLiteral(" A JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID ") + jointureSerie_) +
                QStringLiteral(" ORDER BY F.RAISON_SOCIALE");
            break;
        case 2:
            // DISTINCT brings an article ordered many times down to one entry.
            s = QStringLiteral("SELECT DISTINCT AR.ARTICLE_ID, AR.LIBELLE") +
                ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                               QStringLiteral(" A JOIN ") + tArticles_ +
                                   QStringLiteral(" L ON L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID JOIN ARTICLES AR ON "
                                                  "AR.ARTICLE_ID = L.ARTICLE_ID ") +
                                   jointureSerie_) +
                QStringLiteral(" ORDER BY AR.LIBELLE");
            break;
        case 3:
            // The type and code are selected beside the key and label because DISTINCT statements
            // sort on selected columns. In received mode the key is the code written on the line,
            // and the reference row, looked up by that code within the establishment, supplies
            // label and type. COALESCE is needed since CONCAT gives NULL as soon as one part is
            // NULL.
            s = recu_ ? QStringLiteral("SELECT DISTINCT AI.SERVICE, CONCAT(AI.SERVICE, ' - ', COALESCE(SR.LIBELLE, ' ')), SR.TYPE_SERVICE") +
                            ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                                           QStringLiteral(" A") + lignes +
                                               QStringLiteral(" JOIN SERVICES_REFERENCES SR ON SR.CODE = AI.SERVICE AND "
                                                              "SR.ETABLISSEMENT_ID = :E ") +
                                               jointureSerie_) +
                            QStringLiteral(" ORDER BY SR.TYPE_SERVICE, AI.SERVICE")
                      : QStringLiteral("SELECT DISTINCT SR.SERVICE_REFERENCE_ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE), "
                                       "SR.TYPE_SERVICE, SR.CODE") +
                            ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                                           QStringLiteral(" A") + lignes +
                                               QStringLiteral("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                                                              "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                                              "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
                                                              "S.SERVICE_REFERENCE_ID ") +
                                               jointureSerie_) +
                            QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE");
            break;
        case 4:
        case 5: {
            // Domains and activities have tables of the same shape, so one statement serves both,
            // with table, key and code column filled in.
            const bool dom = selection == 4;
            const QString table = dom ? QStringLiteral("DOMAINES") : QStringLiteral("ACTIVITES");
            const QString cle = dom ? QStringLiteral("DOMAINE_ID") : QStringLiteral("ACTIVITE_ID");
            const QString code = dom ? QStringLiteral("AI.DOMAINE") : QStringLiteral("AI.ACTIVITE");
            // The received form uses a left join: a code with no row in the establishment's table
            // is still offered, as the code, " - " and a blank. The normal form starts from ids
            // and needs the row to exist.
            s = recu_ ? QStringLiteral("SELECT DISTINCT ") + code + QStringLiteral(", CONCAT(") + code +
                            QStringLiteral(", ' - ', COALESCE(X.LIBELLE, ' '))") +
                            ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                                           QStringLiteral(" A") + lignes + QStringLiteral(" LEFT JOIN ") + table +
                                               QStringLiteral(" X ON X.CODE = ") + code +
                                               QStringLiteral(" AND X.ETABLISSEMENT_ID = :E ") + jointureSerie_) +
                            QStringLiteral(" ORDER BY 1")
                      : QStringLiteral("SELECT DISTINCT X.") + cle + QStringLiteral(", CONCAT(X.CODE, ' - ', X.LIBELLE), X.CODE") +
                            ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                                           QStringLiteral(" A") + lignes + jointureImp +
                                               QStringLiteral(" IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID JOIN ") +
                                               table + QStringLiteral(" X ON X.") + cle + QStringLiteral(" = I.") + cle +
                                               QStringLiteral(" ") + jointureSerie_) +
                            QStringLiteral(" ORDER BY X.CODE");
            break;
        }
        case 6:
            // The label joins the three codes, as in "S1 - D1 - A1", and the key is the budget
            // line's IMPUTATION_ID in both modes, which agrees with colonneFiltre for kind 6.
            s = QStringLiteral("SELECT DISTINCT I.IMPUTATION_ID, CONCAT(SR.CODE, ' - ', D.CODE, ' - ', AC.CODE), "
                               "SR.TYPE_SERVICE, SR.CODE, D.CODE, AC.CODE") +
                ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                               QStringLiteral(" A") + lignes +
                                   QStringLiteral("JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                                                  "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                                  "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                                  "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                                                  "JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID ") +
                                   jointureSerie_) +
                QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE, D.CODE, AC.CODE");
            break;
        case 7:
            // The inner join leaves out orders that have no operation.
            s = QStringLiteral("SELECT DISTINCT OP.OPERATION_ID, CONCAT(OP.CODE, ' - ', OP.LIBELLE), OP.CODE") +
                ordres.replace(QStringLiteral(" A ") + jointureSerie_,
                               QStringLiteral(" A JOIN OPERATIONS_PARTICULIERES OP ON OP.OPERATION_ID = A.OPERATION_ID ") +
                                   jointureSerie_) +
                QStringLiteral(" ORDER BY OP.CODE");
            break;
        case 8:
            // SE is already part of `ordres`, so no join is added. The NULL test leaves out orders
            // for which the join found no series.
            s = QStringLiteral("SELECT DISTINCT SE.SERIE_ID, CONCAT(SE.CODE, ' - ', SE.LIBELLE), SE.CODE") + ordres +
                QStringLiteral(" AND SE.SERIE_ID IS NOT NULL ORDER BY SE.CODE");
            break;
        default: return {};
    }
    // The establishment's value is supplied once even where :E is written twice, as in the
    // received statements that look up a label.
    db::NamedValues v{{QStringLiteral("E"), session_.etablissementId}};
    lierRestrictions(v);
    return combo(s, QStringLiteral("PILVO : Impossible de remplir la Combo de sélection dans VisuAppros"),
                 QStringLiteral("TdmApprovisionnement.RemplirValeursSelectionAppros"), v);
}

// Builds the statement behind a print. `forme` matches the `kind` of CreerEtatListeAppros: 0
// general, 1 articles, anything else markets. The reports find their columns by name and print a
// missing one as blank, so a renamed alias here shows up as an empty column and not as an error.
// The query is left closed.
void Tdmapprovisionnement::PreparerEditionListe(int selection, const QString& valeur, int forme, int tri) {
    const QString base = QStringLiteral(" FROM ") + tAppro_ + QStringLiteral(" A ") + jointureSerie_ +
                         QStringLiteral(" SE ON SE.SERIE_ID = A.SERIE_ID ") +
                         (recu_ ? QString() : QStringLiteral("AND SE.ETABLISSEMENT_ID = :E ")) +
                         QStringLiteral("LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID ");
    // The same tests as in PreparerListe, so the print starts from the orders the list shows; a
    // change to one belongs in the other.
    const QString conditions = QStringLiteral(" WHERE (A.CONFIRME IS NULL OR A.CONFIRME <> 'O') AND EXISTS (SELECT 1 FROM ") +
                               tArticles_ + QStringLiteral(" L1 WHERE L1.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) ") +
                               (recu_ ? QStringLiteral(" AND A.ETABLISSEMENT_ID = :E ") : QString()) +
                               conditionRestrictions(QStringLiteral("A")) + conditionFiltre(selection);
    // One service for an order, the smallest of its lines' codes, for the article and market
    // prints. The X aliases avoid those of the outer statement. Each mode reads its own table by
    // its fixed name.
    const QString service = recu_ ? QStringLiteral("(SELECT MIN(X.SERVICE) FROM APPROV_IMPUT_RECEPT X WHERE "
                                                   "X.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)")
                                  : QStringLiteral("(SELECT MIN(XR.CODE) FROM APPROV_IMPUTATIONS X JOIN IMPUTATIONS XI ON "
                                                   "XI.IMPUTATION_ID = X.IMPUTATION_ID JOIN SERVICES XS ON XS.SERVICE_ID = "
                                                   "XI.SERVICE_ID JOIN SERVICES_REFERENCES XR ON XR.SERVICE_REFERENCE_ID = "
                                                   "XS.SERVICE_REFERENCE_ID WHERE X.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)");
    QString s;
    if (forme == 0) {
        // Under a budget-line kind the print shows the selected budget lines of each order, and in
        // normal mode the order's total of those lines, as the list's amount does.
        const bool filtreLigne = selection >= 3 && selection <= 6;
        // Repeated on every budget line of the order; the general report then blanks it while it
        // stays the same.
        QString total = QStringLiteral("(SELECT SUM(T.MONTANT) FROM ") + tImputations_ +
                        QStringLiteral(" T WHERE T.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)");
        if (filtreLigne && !recu_)
            total = QStringLiteral("(SELECT SUM(T.MONTANT) FROM ") + tImputations_ +
                    QStringLiteral(" T LEFT JOIN IMPUTATIONS TI ON TI.IMPUTATION_ID = T.IMPUTATION_ID "
                                   "LEFT JOIN SERVICES TS ON TS.SERVICE_ID = TI.SERVICE_ID "
                                   "WHERE T.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID AND ") +
                    colonneFiltre(selection, false, sql("T"), sql("TI"), sql("TS")) + QStringLiteral(" = :VALEUR)");
        // The mode decides where the codes come from. A.VALIDE is selected in received mode only,
        // and in the other mode the report finds no such column.
        const QString codes = recu_ ? QStringLiteral("AI.SERVICE, AI.DOMAINE, AI.ACTIVITE, A.VALIDE, ")
                                    : QStringLiteral("SR.CODE AS SERVICE, D.CODE AS DOMAINE, AC.CODE AS ACTIVITE, ");
        // The join to the budget lines gives one row for each of them. The selection therefore
        // applies twice: `conditions` picks the orders, and the last test keeps only their
        // matching lines. Without it, an order chosen for one line would print all of them.
        s = QStringLiteral("SELECT A.APPROVISIONNEMENT_ID, UPPER(A.ANTICIPE) AS ANTICIPE, ") + codes +
            QStringLiteral("F.RAISON_SOCIALE, A.NUMERO, SE.CODE AS CODESERIE, AI.MONTANT, ") + total +
            QStringLiteral(" AS MONTANT_SEL") + base +
            QStringLiteral(" JOIN ") + tImputations_ +
            QStringLiteral(" AI ON AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID "
                           "LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                           "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                           "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                           "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                           "LEFT JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID") +
            conditions +
            (filtreLigne ? QStringLiteral(" AND ") + colonneFiltre(selection, recu_) + QStringLiteral(" = :VALEUR ")
                         : QString());
        // "1" stands for the first selected column, the order's id, which must stay first in the
        // select list. SERVICE is the line's own code here, so under sort 1 an order with lines in
        // two services can come up in two places, and the report prints its number again at each.
        const char* const ordres[] = {" ORDER BY 1, SERVICE, DOMAINE, ACTIVITE", " ORDER BY SERVICE, 1, DOMAINE, ACTIVITE",
                                      " ORDER BY F.RAISON_SOCIALE, 1, SERVICE, DOMAINE, ACTIVITE",
                                      " ORDER BY CODESERIE, 1, SERVICE, DOMAINE, ACTIVITE"};
        // A sort outside 0 to 3 is read as 0, the order of the ids, which is also PreparerListe's
        // default.
        s += QString::fromLatin1(ordres[tri >= 0 && tri <= 3 ? tri : 0]);
    } else if (forme == 1) {
        // One row for each article line. The labels of the recipient, delivery point and operation
        // are renamed, which leaves LIBELLE for the article, the name under which the report looks
        // for it.
        s = QStringLiteral("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, ") + service +
            QStringLiteral(" AS SERVICE, F.RAISON_SOCIALE, DE.LIBELLE AS DESTINATAIRE, PL.LIBELLE AS POINT_LIVRAISON, "
                           "UPPER(SE.DATE_LIVRAISON) AS DATE_LIVRAISON, SE.CODE AS CODESERIE, A.BON, A.ESTIME, A.EMPORTE, "
                           "A.PAYE, UPPER(A.ANTICIPE) AS ANTICIPE, OP.LIBELLE AS OPERATION, L.LIBELLE, "
                           "L.APPROVISIONNEMENT_ARTICLE_ID, L.REMISE, L.PRIX_UNITAIRE_TTC AS PRIXUNITAIRETTC, L.QUANTITE, "
                           "L.MONTANT") +
            base +
            QStringLiteral(" JOIN DESTINATAIRES DE ON DE.DESTINATAIRE_ID = A.DESTINATAIRE_ID "
                           "LEFT JOIN POINTS_LIVRAISON PL ON PL.POINT_LIVRAISON_ID = A.POINT_LIVRAISON_ID "
                           "LEFT JOIN OPERATIONS_PARTICULIERES OP ON OP.OPERATION_ID = A.OPERATION_ID JOIN ") +
            tArticles_ + QStringLiteral(" L ON L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID") + conditions;
        const char* const ordres[] = {" ORDER BY 1, L.APPROVISIONNEMENT_ARTICLE_ID",
                                      " ORDER BY SERVICE, 1, L.APPROVISIONNEMENT_ARTICLE_ID",
                                      " ORDER BY F.RAISON_SOCIALE, L.APPROVISIONNEMENT_ARTICLE_ID",
                                      " ORDER BY CODESERIE, 1, L.APPROVISIONNEMENT_ARTICLE_ID"};
        s += QString::fromLatin1(ordres[tri >= 0 && tri <= 3 ? tri : 0]);
    } else {
        // A received line holds its own heading and procedure ids; in normal mode they are reached
        // through NOMENCLATURES_MARCHES. The alias N is joined in normal mode only, so the two
        // choices have to go together.
        const QString rub = recu_ ? QStringLiteral("M.RUBRIQUE_ID") : QStringLiteral("N.RUBRIQUE_MARCHE_ID");
        const QString proc = recu_ ? QStringLiteral("M.PROC_ID") : QStringLiteral("N.PROCEDURE_ACHAT_ID");
        // Lines of an order with the same heading, procedure and EPCP are added into one row: 30
        // and 20 print as 50. TOTAL_MARCHE is a separate subquery, so it gives the order's whole
        // split on each of these rows. SERVICE is absent from the GROUP BY because it depends on
        // the order's id alone.
        s = QStringLiteral("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, UPPER(A.ANTICIPE) AS ANTICIPE, ") + service +
            QStringLiteral(" AS SERVICE, CAST((SELECT SUM(T.MONTANT) FROM ") + tMarche_ +
            QStringLiteral(" T WHERE T.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS DECIMAL(15,3)) AS TOTAL_MARCHE, "
                           "F.RAISON_SOCIALE, SE.CODE AS CODESERIE, M.EPCP, RM.CODE AS CODERUB, RM.LIBELLE AS LIBELLERUB, "
                           "PA.LIBELLE_ABREGE AS LIBELLEPROC, SUM(M.MONTANT) AS MONTANTAPPRO") +
            base + QStringLiteral(" JOIN ") + tMarche_ +
            QStringLiteral(" M ON M.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID ") +
            (recu_ ? QString() : QStringLiteral("JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = M.NOMENCLATURE_MARCHE_ID ")) +
            QStringLiteral("JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = ") + rub +
            QStringLiteral(" JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = ") + proc + conditions +
            QStringLiteral(" GROUP BY A.APPROVISIONNEMENT_ID, A.NUMERO, A.ANTICIPE, F.RAISON_SOCIALE, SE.CODE, M.EPCP, "
                           "RM.CODE, RM.LIBELLE, PA.LIBELLE_ABREGE");
        const char* const ordres[] = {" ORDER BY 1", " ORDER BY SERVICE, 1", " ORDER BY F.RAISON_SOCIALE",
                                      " ORDER BY CODESERIE, 1"};
        s += QString::fromLatin1(ordres[tri >= 0 && tri <= 3 ? tri : 0]);
    }
    db::NamedValues v{{QStringLiteral("E"), session_.etablissementId}};
    lierRestrictions(v);
    // The one :VALEUR serves the choice of orders, the choice of lines and the restricted total,
    // so no second filter value is needed as in PreparerListe.
    if (selection >= 1 && selection <= 8) v.push_back({QStringLiteral("VALEUR"), valeurFiltre(selection, recu_, valeur)});
    tqListeApprovisionnements.Close();
    tqListeApprovisionnements.SetSQL(s);
    // Values are bound after SetSQL, since the parameters come from the new statement.
    db::Bind(tqListeApprovisionnements, v);
}

// Both anticipated states count, 'O' and 'T'. The table is named directly instead of through
// tAppro_, so the answer does not change with the mode the module is in.
bool Tdmapprovisionnement::ExisteApprosATransferer() {
    return db::ScalarInteger(connexion(),
                             sql("SELECT COUNT(*) FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                                 "WHERE S.ETABLISSEMENT_ID = :E AND A.ANTICIPE IN ('O', 'T')"),
                             {{QStringLiteral("E"), session_.etablissementId}}) > 0;
}

// Only an explicit 'N' counts as undecided; a NULL does not match the test. Like the check above,
// it is independent of the current mode.
bool Tdmapprovisionnement::ExisteRecusIndecis() {
    return db::ScalarInteger(connexion(),
                             sql("SELECT COUNT(*) FROM APPROV_RECEPT WHERE ETABLISSEMENT_ID = :E AND VALIDE = 'N'"),
                             {{QStringLiteral("E"), session_.etablissementId}}) > 0;
}

// ---- combos ----

TLignesComboAppro Tdmapprovisionnement::RemplirComboDestinataires() {
    // This list is not limited to an establishment, so no value is bound; the same goes for the
    // messages, delivery points, service codes, VAT rates and signatories.
    return combo(sql("SELECT DESTINATAIRE_ID, LIBELLE FROM DESTINATAIRES ORDER BY LIBELLE"),
                 sql("PILVO : Impossible de remplir la Combo des Destinataires"),
                 sql("Tdmapprovisionnement.RemplirComboDestinataires"));
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboMessages() {
    return combo(sql("SELECT MESSAGE_ID, LIBELLE FROM MESSAGES ORDER BY LIBELLE"),
                 sql("PILVO : Impossible de remplir la Combo des messages"), sql("Tdmapprovisionnement.RemplirComboMessages"));
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboOpParticulieres() {
    // Limited to the session's establishment, unlike the recipients and messages, and sorted by
    // code because the label begins with it.
    return combo(sql("SELECT OPERATION_ID, CONCAT(CODE, ' - ', LIBELLE) FROM OPERATIONS_PARTICULIERES "
                     "WHERE ETABLISSEMENT_ID = :E ORDER BY CODE"),
                 sql("PILVO : Impossible de remplir la Combo des opérations particulières"),
                 sql("Tdmapprovisionnement.RemplirComboOpParticulieres"), {{QStringLiteral("E"), session_.etablissementId}});
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboPointsLivraison() {
    return combo(sql("SELECT POINT_LIVRAISON_ID, LIBELLE FROM POINTS_LIVRAISON ORDER BY LIBELLE"),
                 sql("PILVO : Impossible de remplir la Combo des points de livraison"),
                 sql("Tdmapprovisionnement.RemplirComboPointsLivraison"));
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboSeries() {
    return combo(sql("SELECT SERIE_ID, CONCAT(CODE, ' - ', LIBELLE) FROM SERIES WHERE ETABLISSEMENT_ID = :E ORDER BY CODE"),
                 sql("PILVO : Impossible de remplir la Combo des séries"), sql("Tdmapprovisionnement.RemplirComboSeries"),
                 {{QStringLiteral("E"), session_.etablissementId}});
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboModeles() {
    // Orders marked as models, labelled like "F / AB - 12". The establishment is checked through
    // the series, and the inner joins leave out a model without a series or supplier. The number
    // is sorted as an integer, so 9 comes before 10.
    return combo(QStringLiteral("SELECT A.APPROVISIONNEMENT_ID, CONCAT(F.RAISON_SOCIALE, ' / ', S.CODE, ' - ', A.NUMERO) FROM ") +
                     tAppro_ + QStringLiteral(" A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID JOIN FOURNISSEURS F ON "
                                              "F.FOURNISSEUR_ID = A.FOURNISSEUR_ID WHERE A.MODELE = 'O' AND "
                                              "S.ETABLISSEMENT_ID = :E ORDER BY F.RAISON_SOCIALE, S.CODE, CAST(A.NUMERO AS SIGNED)"),
                 sql("PILVO : Impossible de remplir la Combo des modèles"), sql("Tdmapprovisionnement.RemplirComboModeles"),
                 {{QStringLiteral("E"), session_.etablissementId}});
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboCodeService() {
    return combo(sql("SELECT CODE_SERVICE_ID, CONCAT(CODE_SERVICE, ' - ', LIBELLE_SERVICE) FROM CODES_SERVICES ORDER BY CODE_SERVICE"),
                 sql("PILVO : Impossible de remplir la Combo des codes services"),
                 sql("Tdmapprovisionnement.RemplirComboCodeService"));
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboTVA() {
    // DISTINCT applies to the id and rate together, so two ids with the same rate are both listed,
    // in id order.
    return combo(sql("SELECT DISTINCT TVA_ID, TAUX FROM TVA ORDER BY TAUX, TVA_ID"),
                 sql("PILVO : Impossible de remplir la Combo des taux de TVA"), sql("Tdmapprovisionnement.RemplirComboTVA"));
}
TLignesComboAppro Tdmapprovisionnement::RemplirComboSignataire() {
    return combo(sql("SELECT SIGNATAIRE_ID, NOM FROM SIGNATAIRES ORDER BY NOM"),
                 sql("PILVO : Impossible de remplir la Combo des signataires"),
                 sql("Tdmapprovisionnement.RemplirComboSignataire"));
}

// Has its own loop because an article needs six fields where combo() returns two. Failure is
// handled in the same way: it is logged, and whatever was read is returned.
std::vector<TLigneArticle> Tdmapprovisionnement::RemplirComboArticles() {
    std::vector<TLigneArticle> lignes;
    try {
        // The left join keeps articles that have no VAT row. The id closes the sort, so articles
        // with the same label always come in the same order.
        auto q = db::OpenStatement(connexion(), sql("SELECT A.ARTICLE_ID, A.LIBELLE, A.PRIX_UNITAIRE, T.TAUX, A.REFERENCE, "
                                                    "A.UNITE FROM ARTICLES A LEFT JOIN TVA T ON T.TVA_ID = A.TVA_ID "
                                                    "ORDER BY A.LIBELLE, A.ARTICLE_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            // The fields are read by position, so these lines must follow the order of the select
            // list. A new object for each row keeps values from passing from one article to the
            // next.
            TLigneArticle l;
            l.articleId = q->Fields(0).AsInteger();
            l.libelle = q->Fields(1).AsString();
            l.prixUnitaire = q->Fields(2).AsCurrency();
            l.tauxTva = q->Fields(3).AsCurrency();
            l.reference = q->Fields(4).AsString();
            l.unite = q->Fields(5).AsString();
            lignes.push_back(l);
        }
    } catch (const std::exception&) {
        log(sql("PILVO : Impossible de remplir la Combo des articles"), sql("Tdmapprovisionnement.RemplirComboArticles"));
    }
    return lignes;
}

}  // namespace qor::pilvo::supply_orders
