// The reading side of the commitments: the list with its selections, the values of the selection
// combo, the advanced-selection criteria and the query of the printed lists and extractions. Every
// statement is built from the code's own text; the establishment, the restriction ids, the selection
// value and each advanced condition's values are bound parameters.

#include "pilvo/expenses/commitments/commitments.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::commitments {

namespace {

// Markers put at the head of the two market criteria's expressions in CriteresEngagements. They
// are not SQL: remplacerMarche has to swap them for a real column before the text reaches the
// server.
const QString kRubrique = QStringLiteral("<$$RUBRIQUE$$>");
const QString kProcedure = QStringLiteral("<$$PROCEDURE$$>");

// The total of a commitment, by sub-select, so that no join can count one of its lines twice.
const QString kTotalEngagement = QStringLiteral(
    "(SELECT SUM(TX.MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE TX WHERE TX.ENGAGEMENT_ID = E.ENGAGEMENT_ID)");

bool estMarche(int critere) { return critere == ceRubriqueMarche || critere == ceProcedureAchat; }

// A condition of the market criteria turned into a test on the split rows of alias `alias`.
QString remplacerMarche(QString clause, const QString& alias) {
    // The opening parenthesis is replaced together with the marker and given back by IN (, so the
    // closing one still matches. With alias EM, "(<$$RUBRIQUE$$>SELECT ...)" becomes
    // "EM.NOMENCLATURE_MARCHE_ID IN (SELECT ...)". A marker without a parenthesis right before it
    // would stay in the text.
    clause.replace(QStringLiteral("(") + kRubrique, alias + QStringLiteral(".NOMENCLATURE_MARCHE_ID IN ("));
    clause.replace(QStringLiteral("(") + kProcedure, alias + QStringLiteral(".NOMENCLATURE_MARCHE_ID IN ( "));
    return clause;
}

// The advanced conditions split in two: those on the commitment and its lines, and those on its split
// rows. Each keeps the parameter names of its position in the whole list.
struct Clauses {
    QString generale;
    QString marche;
};

// ConditionSQL gets the whole list and the position p, not a filtered list, because the values are
// bound later from that same whole list. With a market condition at 0 and a service condition at
// 1, the service text goes to `generale` but keeps the names of position 1. A side without
// conditions is an empty string, which callers test before adding AND.
Clauses clausesAvancees(const ConditionList& conditions, const CritereList& criteres,
                        const OperateurList& operateurs) {
    QStringList generale, marche;
    for (int p = 0; p < static_cast<int>(conditions.size()); ++p) {
        const QString texte = ConditionSQL(conditions, criteres, operateurs, p);
        if (estMarche(conditions[static_cast<std::size_t>(p)].critere))
            marche << texte;
        else
            generale << texte;
    }
    return {generale.join(QStringLiteral(" AND ")), marche.join(QStringLiteral(" AND "))};
}

// Decides both whether a statement contains :VALEUR and whether that parameter is bound. The text
// builders and the binding methods must go on sharing this test, or a parameter would be left
// unbound or looked up in vain.
bool selectionParValeur(int type) {
    return type == seService || type == seDomaine || type == seActivite || type == seFournisseur;
}

QString colonneSelection(int type) {
    switch (type) {
    case seService:
        return QStringLiteral("I.SERVICE_ID");
    case seDomaine:
        return QStringLiteral("I.DOMAINE_ID");
    case seActivite:
        return QStringLiteral("I.ACTIVITE_ID");
    default:
        return QStringLiteral("F.FOURNISSEUR_ID");
    }
}

// The value of a combo item, an id: anything that is not a whole number selects nothing.
std::int64_t valeurSelection(const QString& valeur) {
    bool ok = false;
    // " 42 " gives 42; "42a" or an empty text fails the conversion and gives -1.
    const std::int64_t v = valeur.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

// Follows "FROM ENGAGEMENT_IMPUTE EI" and supplies the aliases that the conditions, criteria and
// selections refer to. Domain and activity are optional on a line, hence their LEFT JOIN: an inner
// join would drop the lines that have none and lower the sums. The leading space keeps the pieces
// apart when they are concatenated.
const QString kJointuresLignes = QStringLiteral(
    " JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = EI.ENGAGEMENT_ID"
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = EI.IMPUTATION_ID"
    " JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID"
    " JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " LEFT JOIN DOMAINES DOM ON DOM.DOMAINE_ID = I.DOMAINE_ID"
    " LEFT JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID");

// Keeps commitments not fully settled, on valid budget lines. It starts with AND, so it has to
// come after a first WHERE condition, and it needs the aliases E and I. In SQL a NULL in either
// column makes the test unknown and leaves the row out.
const QString kOuvertValide = QStringLiteral(
    " AND UPPER(E.LIQUIDATION_TOTALE) <> 'O' AND UPPER(I.VALIDE) = 'O'");

// Binds on any query kind the advanced conditions' values, through a statement of the same text.
template <class Q>
void lierConditions(Q& q, const QString& texte, const ConditionList& conditions, const CritereList& criteres,
                    const OperateurList& operateurs) {
    // LierParametresSelection is given a plain query, which the paged list is not, so a query
    // without a connection serves as a carrier: it receives the values, is never opened, and its
    // parameters are copied by name.
    db::Query modele(nullptr, texte);
    LierParametresSelection(modele, conditions, criteres, operateurs);
    for (int i = 0; i < modele.ParamCount(); ++i) {
        db::Param& p = modele.Params(i);
        // The carrier also holds the statement's other parameters, such as the establishment,
        // without a value. Copying those would overwrite what the caller has already bound.
        if (!p.Name().startsWith(QLatin1String("SELAV"), Qt::CaseInsensitive)) continue;
        q.ParamByName(p.Name()).SetValue(p.GetValue());
    }
}

}  // namespace

// ---- visibility ----

QString TdmEngagements::clauseVisibilite(const QString& colonne) const {
    // Restriction 0 lets every row through: nothing to test then.
    if (restrictionService_ == 0 && restrictionDomaine_ == 0 && restrictionActivite_ == 0) return QString();
    // Hides a whole commitment as soon as one of its lines falls outside the user's restrictions.
    // With one line on a listed service and another on an unlisted one, the sub-select returns the
    // commitment and NOT IN removes it, rather than showing part of its amount. A line without
    // domain or activity passes that test, whereas the service must be matched. The inner join on
    // VE also keeps NULL ids out of the sub-select; a single NULL there would make NOT IN reject
    // all rows.
    return QStringLiteral(
               " AND %1 NOT IN (SELECT VX.ENGAGEMENT_ID FROM ENGAGEMENT_IMPUTE VX"
               " JOIN ENGAGEMENTS VE ON VE.ENGAGEMENT_ID = VX.ENGAGEMENT_ID"
               " JOIN IMPUTATIONS VI ON VI.IMPUTATION_ID = VX.IMPUTATION_ID"
               " LEFT JOIN (SELECT SERVICE_ID FROM SERVICE_RESTRICTION WHERE RESTRICTION_SERVICE_ID = "
               ":RESTRICTION_SERVICE_ID) VS ON VS.SERVICE_ID = VI.SERVICE_ID"
               " LEFT JOIN (SELECT DOMAINE_ID FROM DOMAINE_RESTRICTION WHERE RESTRICTION_DOMAINE_ID = "
               ":RESTRICTION_DOMAINE_ID) VD ON VD.DOMAINE_ID = VI.DOMAINE_ID"
               " LEFT JOIN (SELECT ACTIVITE_ID FROM ACTIVITE_RESTRICTION WHERE RESTRICTION_ACTIVITE_ID = "
               ":RESTRICTION_ACTIVITE_ID) VA ON VA.ACTIVITE_ID = VI.ACTIVITE_ID"
               " WHERE VE.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND (VS.SERVICE_ID IS NULL"
               " OR (VI.DOMAINE_ID IS NOT NULL AND VD.DOMAINE_ID IS NULL)"
               " OR (VI.ACTIVITE_ID IS NOT NULL AND VA.ACTIVITE_ID IS NULL)))")
        .arg(colonne);
}

namespace {
// Parameters are looked up with FindParam because the three restriction names exist only when
// clauseVisibilite returned some text; an unrestricted user's statement does not contain them. The
// template serves the plain and the paged query alike.
template <class Q>
void lierVisibilite(Q& q, const QString& etablissement, int service, int domaine, int activite) {
    if (db::Param* p = q.FindParam(QStringLiteral("ETABLISSEMENT_ID"))) p->SetAsString(etablissement);
    if (db::Param* p = q.FindParam(QStringLiteral("RESTRICTION_SERVICE_ID"))) p->SetAsInteger(service);
    if (db::Param* p = q.FindParam(QStringLiteral("RESTRICTION_DOMAINE_ID"))) p->SetAsInteger(domaine);
    if (db::Param* p = q.FindParam(QStringLiteral("RESTRICTION_ACTIVITE_ID"))) p->SetAsInteger(activite);
}
}  // namespace

// To be called after the statement text is set, since the parameters are found in that text.
void TdmEngagements::lierCommun(db::Query& q) const {
    lierVisibilite(q, session_.etablissementId, restrictionService_, restrictionDomaine_, restrictionActivite_);
}

void TdmEngagements::lierCommun(db::PagedQuery& q) const {
    lierVisibilite(q, session_.etablissementId, restrictionService_, restrictionDomaine_, restrictionActivite_);
}

// ---- criteria ----

CritereList TdmEngagements::CriteresEngagements() const {
    // The entries' order counts: conditions refer to a criterion by number, as estMarche shows.
    // The two market criteria are appended last, so leaving them out moves none of the others.
    CritereList c;
    const QString etab = session_.etablissementId;
    // Without an establishment the criteria are still offered, but their value lists get an empty
    // statement.
    const bool sur = !etab.isEmpty();
    // The value lists take the establishment as a bound parameter and name the restriction ids as
    // numbers.
    const QString e = QStringLiteral(":ETABLISSEMENT_ID");
    const db::NamedValues p{{QStringLiteral("ETABLISSEMENT_ID"), etab}};
    // Every list drawn from the commitments offers only what the list itself lets the user see: the
    // same visibility clause, on the commitment the value comes from.
    const auto visiblesPour = [&](const QString& colonne) {
        // The values handed over with these lists hold the establishment alone, so the restriction
        // parameters are written out as integers. The colon in the searched text protects the
        // column of the same name: with restriction 3, "RESTRICTION_SERVICE_ID =
        // :RESTRICTION_SERVICE_ID" becomes "RESTRICTION_SERVICE_ID = 3". For an unrestricted user
        // the clause is empty and the replacements do nothing.
        QString v = clauseVisibilite(colonne);
        v.replace(QStringLiteral(":RESTRICTION_SERVICE_ID"), QString::number(restrictionService_));
        v.replace(QStringLiteral(":RESTRICTION_DOMAINE_ID"), QString::number(restrictionDomaine_));
        v.replace(QStringLiteral(":RESTRICTION_ACTIVITE_ID"), QString::number(restrictionActivite_));
        return v;
    };
    const QString visibles = visiblesPour(QStringLiteral("E.ENGAGEMENT_ID"));
    // Builds a value list from the open commitments' lines. Several lines can share a code, hence
    // DISTINCT, and the sort column is therefore among the selected ones. `condition` must begin
    // with " AND".
    const auto lignes = [&](const QString& colonnes, const QString& condition, const QString& ordre) {
        if (!sur) return QString();
        return QStringLiteral("SELECT DISTINCT ") + colonnes + QStringLiteral(" FROM ENGAGEMENT_IMPUTE EI") +
               kJointuresLignes + QStringLiteral(" WHERE E.ETABLISSEMENT_ID = ") + e + kOuvertValide + condition +
               visibles + QStringLiteral(" ORDER BY ") + ordre;
    };
    AjouterCritere(c, QStringLiteral("Numéro"), QStringLiteral("E.NUMERO"), tdTexte, QStringLiteral("1,2,3,4,5,6,7,10"),
                   tsListe,
                   sur ? QStringLiteral("SELECT DISTINCT E.NUMERO FROM ENGAGEMENTS E WHERE E.ETABLISSEMENT_ID = ") + e +
                             QStringLiteral(" AND UPPER(E.LIQUIDATION_TOTALE) <> 'O'") + visibles +
                             QStringLiteral(" ORDER BY E.NUMERO")
                       : QString(),
                   QStringLiteral("#0"), QString(), p);
    AjouterCritere(c, QStringLiteral("Service"), QStringLiteral("SREF.CODE"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   lignes(QStringLiteral("SREF.CODE, SREF.LIBELLE"), QStringLiteral(" AND S.UTILISATION = 'D'"),
                          QStringLiteral("SREF.CODE")),
                   QStringLiteral("#0 - #1"), QString(), p);
    // IFNULL keeps the domains whose UTILISATION is NULL; compared directly with 'R', they would
    // yield unknown and vanish from the list. The activities below follow the same rule.
    AjouterCritere(c, QStringLiteral("Domaine"), QStringLiteral("DOM.CODE"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   lignes(QStringLiteral("DOM.CODE, DOM.LIBELLE"),
                          QStringLiteral(" AND IFNULL(DOM.UTILISATION, '') <> 'R'"), QStringLiteral("DOM.CODE")),
                   QStringLiteral("#0 - #1"), QString(), p);
    AjouterCritere(c, QStringLiteral("Activité"), QStringLiteral("AC.CODE"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   lignes(QStringLiteral("AC.CODE, AC.LIBELLE"),
                          QStringLiteral(" AND IFNULL(AC.UTILISATION, '') <> 'R'"), QStringLiteral("AC.CODE")),
                   QStringLiteral("#0 - #1"), QString(), p);
    // The compared value is the commitment's total, not the amount of one line. For lines of 60
    // and 40, a condition on 100 matches both lines, and one on 60 matches neither.
    AjouterCritere(c, QStringLiteral("Montant"), kTotalEngagement, tdMontant, QStringLiteral("1,2,5,6,7"), tsMontant);
    // A restricted user is offered the suppliers of the commitments he sees; anyone else every
    // supplier working with the establishment.
    AjouterCritere(c, QStringLiteral("Fournisseur"), QStringLiteral("F.RAISON_SOCIALE"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   !sur ? QString()
                   : visibles.isEmpty()
                       ? QStringLiteral("SELECT DISTINCT F.RAISON_SOCIALE FROM FOURNISSEURS F JOIN "
                                        "FOURNISSEUR_TRAVAILLE_AVEC T ON T.FOURNISSEUR_ID = F.FOURNISSEUR_ID "
                                        "WHERE T.ETABLISSEMENT_ID = ") +
                             e + QStringLiteral(" ORDER BY F.RAISON_SOCIALE")
                       : QStringLiteral("SELECT DISTINCT F.RAISON_SOCIALE FROM FOURNISSEURS F JOIN ENGAGEMENTS E "
                                        "ON E.FOURNISSEUR_ID = F.FOURNISSEUR_ID WHERE E.ETABLISSEMENT_ID = ") +
                             e + QStringLiteral(" AND UPPER(E.LIQUIDATION_TOTALE) <> 'O'") + visibles +
                             QStringLiteral(" ORDER BY F.RAISON_SOCIALE"),
                   QStringLiteral("#0"), QString(), p);
    // Has no column to compare and no value list: the complete test is given as the last argument.
    AjouterCritere(c, QStringLiteral("Origine appro."), QString(), tdOuiNon, QStringLiteral("8,9"), tsAucune, QString(),
                   QString(), QStringLiteral("E.APPROVISIONNEMENT_ID IS NOT NULL"));
    AjouterCritere(c, QStringLiteral("Date de saisie"), QStringLiteral("E.DATE_SAISIE"), tdDate,
                   QStringLiteral("1,2,5,6,7"), tsDate);
    if (epcp_) {
        // The commitment is aliased EE here, so the visibility clause has to be requested again
        // for EE.ENGAGEMENT_ID instead of reusing `visibles`, which names E.
        const QString utilises = sur ? QStringLiteral(" FROM ENGAGEMENT_SUR_MARCHE ESM JOIN NOMENCLATURES_MARCHES N "
                                                      "ON N.NOMENCLATURE_MARCHE_ID = ESM.NOMENCLATURE_MARCHE_ID "
                                                      "JOIN ENGAGEMENTS EE ON EE.ENGAGEMENT_ID = ESM.ENGAGEMENT_ID ")
                                     : QString();
        // The expression is a sub-select left open after "WHERE RMR.CODE", for the condition's
        // operator and value to complete. Once remplacerMarche has handled the marker, it returns
        // the nomenclature ids to look for among the split rows. Its aliases NMR and RMR differ
        // from those of the outer statements, so the names cannot clash.
        AjouterCritere(c, QStringLiteral("Rubriques marché"),
                       kRubrique + QStringLiteral("SELECT NMR.NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES NMR "
                                                  "JOIN RUBRIQUES_MARCHES RMR ON RMR.RUBRIQUE_MARCHE_ID = "
                                                  "NMR.RUBRIQUE_MARCHE_ID WHERE RMR.CODE"),
                       tdTexte, QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                       sur ? QStringLiteral("SELECT DISTINCT R.CODE, R.LIBELLE") + utilises +
                                 QStringLiteral("JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
                                                "WHERE EE.ETABLISSEMENT_ID = ") +
                                 e + visiblesPour(QStringLiteral("EE.ENGAGEMENT_ID")) + QStringLiteral(" ORDER BY R.CODE")
                           : QString(),
                       QStringLiteral("#0 - #1"), QString(), p);
        // Built like the previous criterion, but through the purchase procedure: the test is on
        // the short label, while the list is sorted by the full one.
        AjouterCritere(c, QStringLiteral("Procédure d'achat"),
                       kProcedure + QStringLiteral("SELECT NMP.NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES NMP "
                                                   "JOIN PROCEDURES_ACHATS PAP ON PAP.PROCEDURE_ACHAT_ID = "
                                                   "NMP.PROCEDURE_ACHAT_ID WHERE PAP.LIBELLE_ABREGE"),
                       tdTexte, QStringLiteral("1,2"), tsListe,
                       sur ? QStringLiteral("SELECT DISTINCT P.LIBELLE_ABREGE, P.LIBELLE") + utilises +
                                 QStringLiteral("JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID "
                                                "WHERE EE.ETABLISSEMENT_ID = ") +
                                 e + visiblesPour(QStringLiteral("EE.ENGAGEMENT_ID")) + QStringLiteral(" ORDER BY P.LIBELLE")
                           : QString(),
                       QStringLiteral("#1"), QString(), p);
    }
    return c;
}

// ---- the list ----

QString TdmEngagements::TexteRequeteGrilleVisu(const TSelectionEngagements& sel) const {
    // Returns the text without ORDER BY, because DefinirRequeteGrilleVisu passes the sort keys to
    // the paged query separately. The result has one row per commitment and service: lines of 60
    // on one service and 40 on another give two rows with those amounts.
    const CritereList criteres = CriteresEngagements();
    Clauses clauses;
    if (sel.type == seAvancee) clauses = clausesAvancees(sel.conditions, criteres, operateurs_);
    const bool avecMarche = !clauses.marche.isEmpty();

    QString sql = QStringLiteral(
        "SELECT E.ENGAGEMENT_ID, E.NUMERO AS NUM_ENGAGEMENT, I.SERVICE_ID, SREF.CODE, F.RAISON_SOCIALE, "
        "E.APPROVISIONNEMENT_ID, SUM(EI.MONTANT_DISPONIBLE) AS MONTANT, E.DATE_SAISIE, F.NUMERO AS NUM_FOURNISSEUR, ");
    // Adds up the split rows that meet the market conditions. The sub-select depends on the
    // commitment alone, so a commitment shown on two services carries the same market amount on
    // both rows. Without market conditions a typed NULL takes its place, which keeps the column
    // present in both cases.
    if (avecMarche)
        sql += QStringLiteral("(SELECT SUM(EM2.MONTANT) FROM ENGAGEMENT_SUR_MARCHE EM2 WHERE EM2.ENGAGEMENT_ID = "
                              "E.ENGAGEMENT_ID AND ") +
               remplacerMarche(clauses.marche, QStringLiteral("EM2")) + QStringLiteral(") AS MONTANTMARCHE");
    else
        sql += QStringLiteral("CAST(NULL AS DECIMAL(15,4)) AS MONTANTMARCHE");
    sql += QStringLiteral(" FROM ENGAGEMENT_IMPUTE EI") + kJointuresLignes;
    // For supply orders the inner join does the filtering. When the origin does not matter, the
    // LEFT JOIN keeps commitments without a supply order too. Manual entry needs no join and is
    // filtered by the IS NULL test further down.
    if (sel.origine == oeApprovisionnement)
        sql += QStringLiteral(" JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = E.APPROVISIONNEMENT_ID");
    else if (sel.origine == oeIndifferente)
        sql += QStringLiteral(" LEFT JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = E.APPROVISIONNEMENT_ID");
    sql += QStringLiteral(" JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID");
    sql += QStringLiteral(" WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
    if (sel.origine == oeSaisieManuelle) sql += QStringLiteral(" AND E.APPROVISIONNEMENT_ID IS NULL");
    sql += kOuvertValide;
    sql += clauseVisibilite(QStringLiteral("E.ENGAGEMENT_ID"));
    // This filters lines, not commitments, so MONTANT then sums the matching lines alone. With 60
    // on the chosen domain and 40 on another, both on the same service, the row shows 60.
    if (selectionParValeur(sel.type)) sql += QStringLiteral(" AND ") + colonneSelection(sel.type) + QStringLiteral(" = :VALEUR");
    if (sel.type == seAvancee) {
        if (!clauses.generale.isEmpty()) sql += QStringLiteral(" AND ") + clauses.generale;
        // A commitment is kept when one of its split rows meets every market condition; its lines are
        // not multiplied by its split rows, so its amount counts each line once.
        if (avecMarche)
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM ENGAGEMENT_SUR_MARCHE EM WHERE EM.ENGAGEMENT_ID = "
                                  "E.ENGAGEMENT_ID AND ") +
                   remplacerMarche(clauses.marche, QStringLiteral("EM")) + QStringLiteral(")");
    }
    // Lists the selected columns that are neither aggregated nor computed by sub-select. Adding
    // such a column to the SELECT means adding it here too; one that varies within a commitment
    // and service would split the rows.
    sql += QStringLiteral(
        " GROUP BY E.ENGAGEMENT_ID, E.DATE_SAISIE, E.NUMERO, I.SERVICE_ID, SREF.CODE, F.RAISON_SOCIALE, "
        "E.APPROVISIONNEMENT_ID, F.NUMERO");
    return sql;
}

void TdmEngagements::DefinirRequeteGrilleVisu(const TSelectionEngagements& sel) {
    const QString sql = TexteRequeteGrilleVisu(sel);
    std::vector<db::OrderKey> ordre;
    // The keys are the result's column aliases, not table columns, so renaming an alias in
    // TexteRequeteGrilleVisu breaks the sort. A sort without a case here adds no key and leaves
    // the rows in commitment id order through the two keys appended below.
    switch (sel.tri) {
    case teFournisseur:
        ordre = {{QStringLiteral("RAISON_SOCIALE")}, {QStringLiteral("NUM_ENGAGEMENT")}};
        break;
    case teService:
        ordre = {{QStringLiteral("CODE")}, {QStringLiteral("NUM_ENGAGEMENT")}};
        break;
    case teMontant:
        ordre = {{QStringLiteral("MONTANT")}, {QStringLiteral("NUM_ENGAGEMENT")}};
        break;
    case teNumero:
        ordre = {{QStringLiteral("NUM_ENGAGEMENT")}};
        break;
    default:
        break;
    }
    // The commitment and its service make a row unique: the pages follow them after the sort.
    ordre.push_back({QStringLiteral("ENGAGEMENT_ID")});
    ordre.push_back({QStringLiteral("SERVICE_ID")});
    // The old result is closed and the new text set before binding, because the parameters belong
    // to the new text.
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(sql, ordre);
    lierCommun(tqGrilleVisu);
    if (selectionParValeur(sel.type))
        tqGrilleVisu.ParamByName(QStringLiteral("VALEUR")).SetAsInteger(valeurSelection(sel.valeur));
    // The criteria are built a second time and must equal those used for the text, so the session,
    // the restrictions and epcp_ may not change between the two calls.
    if (sel.type == seAvancee)
        lierConditions(tqGrilleVisu, sql, sel.conditions, CriteresEngagements(), operateurs_);
    // Changes what is displayed, not the value: the field still holds the supply order's id, shown
    // as a short mark when there is one.
    tqGrilleVisu.SetDisplayHandler(QStringLiteral("APPROVISIONNEMENT_ID"), [](const db::Field& f) {
        return f.IsNull() ? QString() : QStringLiteral("Appro.");
    });
    tqGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
    });
}

// Returns id and label pairs for the combo. The id travels as text and comes back through
// valeurSelection when the list is queried.
std::vector<TValeurSelectionEngagement> TdmEngagements::RemplirValeursSelection(int type) {
    std::vector<TValeurSelectionEngagement> valeurs;
    QString sql;
    // Shared by the service, domain and activity lists, so they offer values found on open, valid
    // and visible lines. The suppliers are read by statements of their own.
    const QString lignes = QStringLiteral(" FROM ENGAGEMENT_IMPUTE EI") + kJointuresLignes +
                           QStringLiteral(" WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID") + kOuvertValide +
                           clauseVisibilite(QStringLiteral("E.ENGAGEMENT_ID"));
    switch (type) {
    case seService:
        // The code is selected a third time on its own because the rows are DISTINCT and sorted by
        // it; the reading loop uses the first two columns.
        sql = QStringLiteral("SELECT DISTINCT S.SERVICE_ID, CONCAT(SREF.CODE, ' - ', SREF.LIBELLE), SREF.CODE") + lignes +
              QStringLiteral(" AND S.UTILISATION = 'D' AND SREF.ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY SREF.CODE");
        break;
    case seDomaine:
        sql = QStringLiteral("SELECT DISTINCT DOM.DOMAINE_ID, CONCAT(DOM.CODE, ' - ', DOM.LIBELLE), DOM.CODE") + lignes +
              QStringLiteral(" AND IFNULL(DOM.UTILISATION, '') <> 'R' AND DOM.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                             "ORDER BY DOM.CODE");
        break;
    case seActivite:
        sql = QStringLiteral("SELECT DISTINCT AC.ACTIVITE_ID, CONCAT(AC.CODE, ' - ', AC.LIBELLE), AC.CODE") + lignes +
              QStringLiteral(" AND AC.ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY AC.CODE");
        break;
    case seFournisseur:
        // A restricted user: the suppliers of the commitments he sees.
        if (const QString visibles = clauseVisibilite(QStringLiteral("E.ENGAGEMENT_ID")); !visibles.isEmpty())
            sql = QStringLiteral("SELECT DISTINCT F.FOURNISSEUR_ID, F.RAISON_SOCIALE FROM FOURNISSEURS F JOIN ENGAGEMENTS E "
                                 "ON E.FOURNISSEUR_ID = F.FOURNISSEUR_ID WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                                 "AND UPPER(E.LIQUIDATION_TOTALE) <> 'O'") +
                  visibles + QStringLiteral(" ORDER BY F.RAISON_SOCIALE");
        else
            sql = QStringLiteral("SELECT DISTINCT F.FOURNISSEUR_ID, F.RAISON_SOCIALE FROM FOURNISSEURS F JOIN "
                                 "FOURNISSEUR_TRAVAILLE_AVEC T ON T.FOURNISSEUR_ID = F.FOURNISSEUR_ID WHERE "
                                 "T.ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY F.RAISON_SOCIALE");
        break;
    // A type without a value list returns empty before a connection is used.
    default:
        return valeurs;
    }
    try {
        db::Query q(&main_.MyConnection(), sql);
        lierCommun(q);
        q.Open();
        // The fields are read by position, as the concatenated label has no alias: id first, label
        // second. If an error interrupts the loop, it is logged and the pairs read so far are
        // returned, so an empty result can also mean a failure.
        for (q.First(); !q.Eof(); q.Next())
            valeurs.push_back({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed()});
    } catch (const std::exception& e) {
        logInfo(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmEngagements.RemplirValeursSelection"));
    }
    return valeurs;
}

// Gives -1 when the list is closed or empty, the same value valeurSelection uses for no match.
std::int64_t TdmEngagements::GetIdCourant() const {
    if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty()) return -1;
    return tqGrilleVisu.FieldByName(QStringLiteral("ENGAGEMENT_ID")).AsInteger();
}

// Gives the text ERREUR, not an empty string, when there is no current row; callers must not take
// it for a number.
QString TdmEngagements::GetNumeroCourant() const {
    if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty()) return QStringLiteral("ERREUR");
    return tqGrilleVisu.FieldByName(QStringLiteral("NUM_ENGAGEMENT")).AsString();
}

// When the commitment is not found, for instance because the new selection excludes it, the cursor
// goes to the first row.
void TdmEngagements::Positionner(std::int64_t engagementId) {
    if (!tqGrilleVisu.Active()) return;
    if (!tqGrilleVisu.LocateRow(QStringLiteral("ENGAGEMENT_ID"), db::Value(static_cast<long long>(engagementId))))
        tqGrilleVisu.First();
}

void TdmEngagements::PositionnerSuivant() {
    if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty()) return;
    // Loads the next page before moving when the cursor is at the end of the loaded rows. With 50
    // rows loaded, a RecNo() of 49 gives 50 >= 50 and fetches, while 48 gives 49 and does not.
    // Fetching after Next would be too late, as the end would already have been reached.
    if (tqGrilleVisu.RecNo() + 1 >= tqGrilleVisu.RecordCount() && tqGrilleVisu.CanFetchMore())
        tqGrilleVisu.FetchMore();
    tqGrilleVisu.Next();
    // Next went past the last row, so step back to keep a current row.
    if (tqGrilleVisu.Eof()) tqGrilleVisu.Prior();
}

// ---- printed lists and extractions ----

QString TdmEngagements::TexteRequeteEdition(const TSelectionEngagements& sel, int info) const {
    // The general list has one row per commitment line; the market list has one per split row and
    // service. The column aliases are the names on the left of the mappings in
    // CorrespondanceEngagements, so a renamed alias must be changed there as well.
    const CritereList criteres = CriteresEngagements();
    Clauses clauses;
    if (sel.type == seAvancee) clauses = clausesAvancees(sel.conditions, criteres, operateurs_);
    const bool marche = info == ieMarche;

    // MTTOTAL is the whole commitment's total, repeated on each of its rows and not to be summed
    // over them. The year is a bound parameter used as a constant column, which is why
    // PreparerEdition binds EXERCICE for both lists.
    QString sql = QStringLiteral(
                      "SELECT E.NUMERO AS NUMEROENGAGEMENT, F.RAISON_SOCIALE, F.NUMERO AS NUMEROFOURNISSEUR, ") +
                  kTotalEngagement +
                  QStringLiteral(" AS MTTOTAL, :EXERCICE AS EXERCICE, E.ETABLISSEMENT_ID, SREF.CODE AS CODE_SERVICE");
    // A NULL EPCP falls into the ELSE branch and prints NON.
    if (marche)
        sql += QStringLiteral(", RM.CODE AS CodeRubrique, RM.LIBELLE AS LibRubrique, PA.LIBELLE_ABREGE AS LibProcedure, "
                              "CASE WHEN EM.EPCP = 'O' THEN 'OUI' ELSE 'NON' END AS EPCP, EM.MONTANT AS MONTANTMARCHE, "
                              "E.DATE_SAISIE");
    else
        sql += QStringLiteral(", E.DATE_SAISIE, DOM.CODE AS CODE_DOMAINE, AC.CODE AS CODE_ACTIVITE, E.REFERENCE, "
                              "EI.MONTANT_DISPONIBLE AS MONTANT, CASE WHEN E.APPROVISIONNEMENT_ID IS NOT NULL THEN "
                              "'Approv.' ELSE '' END AS ORIGINE");
    sql += QStringLiteral(" FROM ENGAGEMENT_IMPUTE EI") + kJointuresLignes +
           QStringLiteral(" JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID");
    // The inner join leaves out commitments without a split. The LEFT JOINs keep a split row whose
    // nomenclature, heading or procedure is not found, with those columns NULL.
    if (marche)
        sql += QStringLiteral(
            " JOIN ENGAGEMENT_SUR_MARCHE EM ON EM.ENGAGEMENT_ID = E.ENGAGEMENT_ID"
            " LEFT JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = EM.NOMENCLATURE_MARCHE_ID"
            " LEFT JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID"
            " LEFT JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID");
    sql += QStringLiteral(" WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID") + kOuvertValide +
           clauseVisibilite(QStringLiteral("E.ENGAGEMENT_ID"));
    // The origin is tested on the commitment's own column, so this statement needs no join to the
    // supply orders.
    if (sel.origine == oeApprovisionnement) sql += QStringLiteral(" AND E.APPROVISIONNEMENT_ID IS NOT NULL");
    if (sel.origine == oeSaisieManuelle) sql += QStringLiteral(" AND E.APPROVISIONNEMENT_ID IS NULL");
    if (selectionParValeur(sel.type)) sql += QStringLiteral(" AND ") + colonneSelection(sel.type) + QStringLiteral(" = :VALEUR");
    if (sel.type == seAvancee) {
        if (!clauses.generale.isEmpty()) sql += QStringLiteral(" AND ") + clauses.generale;
        if (!clauses.marche.isEmpty()) {
            // The market list prints the split rows that meet the conditions; the general list keeps
            // the commitments having such a row.
            if (marche)
                sql += QStringLiteral(" AND ") + remplacerMarche(clauses.marche, QStringLiteral("EM"));
            else
                sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM ENGAGEMENT_SUR_MARCHE EM WHERE EM.ENGAGEMENT_ID = "
                                      "E.ENGAGEMENT_ID AND ") +
                       remplacerMarche(clauses.marche, QStringLiteral("EM")) + QStringLiteral(")");
        }
    }
    // Joining lines and split rows pairs each with each: three lines on one service and two
    // different split rows give six rows, which the grouping brings back to two. The same columns
    // then sort the result, starting with the number, and the return comes before the switch, so
    // the selection's sort does not apply to the market list.
    if (marche) {
        const QString groupe = QStringLiteral(
            "E.NUMERO, F.NUMERO, E.ETABLISSEMENT_ID, E.DATE_SAISIE, F.RAISON_SOCIALE, SREF.CODE, RM.CODE, "
            "RM.LIBELLE, EM.MONTANT, PA.LIBELLE_ABREGE, EM.EPCP, E.ENGAGEMENT_ID");
        sql += QStringLiteral(" GROUP BY ") + groupe + QStringLiteral(" ORDER BY ") + groupe;
        return sql;
    }
    // Appended to the sort keys so that the lines of one commitment come in a settled order.
    const QString codes = QStringLiteral("SREF.CODE, DOM.CODE, AC.CODE");
    switch (sel.tri) {
    case teFournisseur:
        sql += QStringLiteral(" ORDER BY F.RAISON_SOCIALE, E.NUMERO, ") + codes;
        break;
    case teChronologique:
        sql += QStringLiteral(" ORDER BY E.ENGAGEMENT_ID, ") + codes;
        break;
    case teService:
        sql += QStringLiteral(" ORDER BY SREF.CODE, E.NUMERO, DOM.CODE, AC.CODE");
        break;
    // Sorts by the commitment's total rather than the line's amount, which keeps a commitment's
    // lines together; the number separates commitments of equal total.
    case teMontant:
        sql += QStringLiteral(" ORDER BY MTTOTAL, E.NUMERO, ") + codes;
        break;
    case teNumero:
        sql += QStringLiteral(" ORDER BY E.NUMERO, ") + codes;
        break;
    // A sort without a case here adds no ORDER BY, leaving the row order to the server.
    default:
        break;
    }
    return sql;
}

// Sets the text and its parameters but does not open the query. That is left to the caller, and
// ExtraireEngagements returns false on a query that is still closed.
void TdmEngagements::PreparerEdition(const TSelectionEngagements& sel, int info) {
    const QString sql = TexteRequeteEdition(sel, info);
    tqEditionEng.Close();
    tqEditionEng.SetSQL(sql);
    lierCommun(tqEditionEng);
    tqEditionEng.ParamByName(QStringLiteral("EXERCICE")).SetAsInteger(session_.anneeExercice);
    if (selectionParValeur(sel.type))
        tqEditionEng.ParamByName(QStringLiteral("VALEUR")).SetAsInteger(valeurSelection(sel.valeur));
    // This query can be passed to LierParametresSelection directly, so the carrier used for the
    // paged list is not needed. The conditions must be the ones the text was built from.
    if (sel.type == seAvancee) LierParametresSelection(tqEditionEng, sel.conditions, CriteresEngagements(), operateurs_);
}

}  // namespace qor::pilvo::commitments
