// The validated supply orders: their list, the rows of their prints and extractions, and the extraction
// files. The establishment, the selection value and each advanced condition's values are bound; the
// statements' text comes only from here and from the criteria below.
#include "pilvo/supply_orders/validated_orders.h"


#include "framework/extraction_writer.h"
#include "framework/globals.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/text/formats.h"

namespace qor::pilvo::supply_orders {

namespace {

// Decodes the literals as UTF-8, so the accented French labels and messages below come out right
// whatever the system code page. The SQL fragments go through it as well.
QString T(const char* t) { return QString::fromUtf8(t); }

// Placeholders that open a criterion whose test lives in a subquery. They must not reach the
// database: filtre replaces each one, with the parenthesis before it, by an EXISTS. estMarche
// reads the last two to detect a market condition, so a new market marker has to be added in both
// places.
const QString kArticle = T("<$$ARTICLE$$>");
const QString kRubrique = T("<$$RUBRIQUE$$>");
const QString kProcedure = T("<$$PROCEDURE$$>");

// The correlations of the marked criteria: each tests the lines of the order A; the article and market
// rows of the prints narrow them to the row's own line.
const QString kCorrelArticle = T("AAA.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID");
// The text of both correlations is searched for literally by filtre. A criterion has to embed the
// constant itself, because a rewritten equivalent (other spacing, sides swapped) would not be
// found and would stay at the level of the whole order.
const QString kCorrelMarche = T("AAM.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID");

// The budget lines of an order with their codes, under the criteria's aliases (IM the budget line,
// SR its service reference, DM its domain, AC its activity).
const QString kLignesBudgetaires = T(
    " LEFT JOIN APPROV_IMPUTATIONS AI ON AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID"
    " LEFT JOIN IMPUTATIONS IM ON IM.IMPUTATION_ID = AI.IMPUTATION_ID"
    " LEFT JOIN SERVICES SV ON SV.SERVICE_ID = IM.SERVICE_ID"
    " LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID"
    " LEFT JOIN DOMAINES DM ON DM.DOMAINE_ID = IM.DOMAINE_ID"
    " LEFT JOIN ACTIVITES AC ON AC.ACTIVITE_ID = IM.ACTIVITE_ID");

// Scalar subqueries correlated on A rather than sums over a join: the statements that use them
// also join the budget lines, and a plain SUM there would count each amount once per joined line.
// For an order without lines they give NULL.
const QString kTotalArticles =
    T("(SELECT SUM(X.MONTANT) FROM APPROVISIONNEMENTS_ARTICLES X WHERE X.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)");
const QString kTotalImputations =
    T("(SELECT SUM(X.MONTANT) FROM APPROV_IMPUTATIONS X WHERE X.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)");

// Works on the raw clause of ClauseSQL. Once filtre has replaced the markers there is nothing left
// to recognise.
bool estMarche(const QString& clause) { return clause.contains(kRubrique) || clause.contains(kProcedure); }

// True as soon as one condition uses one of the listed criteria, so an empty condition list gives
// false.
bool porteSur(const ConditionList& conditions, std::initializer_list<int> criteres) {
    for (const objConditionSelection& c : conditions)
        for (int n : criteres)
            if (c.critere == n) return true;
    return false;
}

// Turns the chosen value of a simple selection into a key: " 12 " gives 12, while an empty or
// non-numeric value gives -1. The statement then stays valid and is run with -1 as the key.
std::int64_t identifiant(const QString& valeur) {
    bool ok = false;
    const std::int64_t v = valeur.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

// These three texts are the whole range of answers Extraire gives its caller; the technical
// message of a failure goes to the log.
const QString kSucces = T("Les approvisionnements ont été extraits avec succès.");
const QString kDisque = T("Espace disque insuffisant");
const QString kImpossible = T("Création de fichier impossible.Extraction non effectuée");

QString texte(db::Dataset& q, const char* nom) { return q.FieldByName(QString::fromLatin1(nom)).AsString(); }
Currency montant(db::Dataset& q, const char* nom) { return q.FieldByName(QString::fromLatin1(nom)).AsCurrency(); }
// An "o" in either case, with or without blanks around it, gives OUI; everything else, an empty
// field included, gives NON.
QString ouiNon(const QString& epcp) { return epcp.trimmed().toUpper() == QLatin1String("O") ? T("OUI") : T("NON"); }

// An invalid date, such as one read from an empty field, gives an empty text. The global short
// format applies when it is set, and day/month/year otherwise.
QString dateCourte(const QDate& d) {
    if (!d.isValid()) return QString();
    return formatDate(d, FormatDateCourt.isEmpty() ? T("dd/mm/yyyy") : FormatDateCourt);
}

}  // namespace

// With the series code "AB" and the number " 12 " the result is "AB-12"; without a code it is just
// "12". The dash has no spaces here, unlike the ' - ' of the "Numéro" criterion, so the two forms
// can't be compared as text.
QString NumeroExtraction(const QString& codeSerie, const QString& numero) {
    const QString code = codeSerie.trimmed();
    return code.isEmpty() ? numero.trimmed() : code + QLatin1Char('-') + numero.trimmed();
}

// Builds the criteria that ClauseSQL and LierParametresSelection later work from. The expressions
// use the aliases A, S, F, SR, DM and AC, so a statement that receives such a clause must define
// them. The two market criteria are appended last, which leaves the positions of the others the
// same with or without epcp.
CritereList CreerCriteresAppros(const QString& etablissement, bool epcp) {
    CritereList c;
    // Without an establishment the criteria offer no value lists (values are typed then); with one,
    // their queries take it as a bound parameter.
    const bool sur = !etablissement.isEmpty();
    // The placeholder and the key in the named values below must keep the same name, since the
    // value lists find their establishment through it.
    const QString e = T(":ETABLISSEMENT_ID");
    const db::NamedValues p{{T("ETABLISSEMENT_ID"), etablissement}};
    // Common part of most value lists: validated orders of the establishment. The lambda for the
    // budget codes cuts this text at " WHERE " to insert its joins, so that word must appear here
    // once, with a space on each side.
    const QString valides = T(" FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID WHERE A.CONFIRME = 'O' "
                              "AND S.ETABLISSEMENT_ID = ") + e;
    const auto liste = [&](const QString& s) { return sur ? s : QString(); };
    const QString texteOps = T("1,2,3,4,5,6,7,10");
    // Numbers are stored as text, hence the cast: 9 sorts before 10, where a text sort would put
    // "10" first. The two sort expressions are also selected because a SELECT DISTINCT should sort
    // on what it selects.
    AjouterCritere(c, T("Numéro"), T("(CONCAT(S.CODE, ' - ', A.NUMERO))"), tdTexte, texteOps, tsListe,
                   liste(T("SELECT DISTINCT CONCAT(S.CODE, ' - ', A.NUMERO), S.CODE, CAST(A.NUMERO AS SIGNED)") + valides +
                         T(" ORDER BY S.CODE, CAST(A.NUMERO AS SIGNED)")),
                   T("#0"), QString(), p);
    AjouterCritere(c, T("Série"), T("S.CODE"), tdTexte, texteOps, tsListe,
                   liste(T("SELECT DISTINCT S.CODE, S.LIBELLE") + valides + T(" ORDER BY S.CODE")), T("#0 - #1"), QString(), p);
    AjouterCritere(c, T("Date d'édition"), T("A.DATE_EDITION"), tdDate, T("1,2,5,6,7"), tsDate);
    // Builds the value list for a code carried by the budget lines. A domain or an activity is one
    // join away from the budget line, on a key of the same name in both tables; a service
    // reference is reached through SERVICES, so for "SR" the table and key arguments are ignored.
    const auto code = [&](const char* alias, const char* table, const char* cle) {
        // The joins have to stand between the FROM part and the WHERE part. left() keeps
        // everything before " WHERE ", the joins follow, and mid() puts the condition back with
        // its leading space.
        return liste(T("SELECT DISTINCT X.CODE, X.LIBELLE") + valides.left(valides.indexOf(T(" WHERE "))) +
                     T(" JOIN APPROV_IMPUTATIONS AI ON AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID JOIN IMPUTATIONS IM "
                       "ON IM.IMPUTATION_ID = AI.IMPUTATION_ID ") +
                     (QString::fromLatin1(alias) == QLatin1String("SR")
                          ? T("JOIN SERVICES SV ON SV.SERVICE_ID = IM.SERVICE_ID JOIN SERVICES_REFERENCES X ON "
                              "X.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID")
                          : T("JOIN ") + QString::fromLatin1(table) + T(" X ON X.") + QString::fromLatin1(cle) +
                                T(" = IM.") + QString::fromLatin1(cle)) +
                     valides.mid(valides.indexOf(T(" WHERE "))) + T(" ORDER BY X.CODE"));
    };
    // Tests SR.CODE, an alias that exists only where kLignesBudgetaires is joined; the same holds
    // for the domain and the activity below.
    AjouterCritere(c, T("Service"), T("SR.CODE"), tdTexte, texteOps, tsListe, code("SR", "", ""), T("#0 - #1"), QString(), p);
    AjouterCritere(c, T("Domaine"), T("DM.CODE"), tdTexte, texteOps, tsListe, code("DM", "DOMAINES", "DOMAINE_ID"),
                   T("#0 - #1"), QString(), p);
    AjouterCritere(c, T("Activité"), T("AC.CODE"), tdTexte, texteOps, tsListe, code("AC", "ACTIVITES", "ACTIVITE_ID"),
                   T("#0 - #1"), QString(), p);
    AjouterCritere(c, T("Montant"),
                   T("(SELECT SUM(AAA.MONTANT) FROM APPROVISIONNEMENTS_ARTICLES AAA WHERE AAA.APPROVISIONNEMENT_ID = "
                     "A.APPROVISIONNEMENT_ID)"),
                   tdMontant, T("1,2,5,6,7"), tsMontant);
    // Has a query of its own because the supplier hangs directly on the order and is chosen by
    // name, with no code or budget line involved.
    AjouterCritere(c, T("Fournisseur"), T("F.RAISON_SOCIALE"), tdTexte, texteOps, tsListe,
                   liste(T("SELECT DISTINCT F.RAISON_SOCIALE FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = "
                           "A.SERIE_ID JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID WHERE A.CONFIRME = 'O' "
                           "AND S.ETABLISSEMENT_ID = ") +
                         e + T(" ORDER BY F.RAISON_SOCIALE")),
                   T("#0"), QString(), p);
    // The marked criteria: the marker, then the lines of the order that meet the condition.
    AjouterCritere(c, T("Article"),
                   kArticle + T(" FROM ARTICLES ART JOIN APPROVISIONNEMENTS_ARTICLES AAA ON AAA.ARTICLE_ID = "
                                "ART.ARTICLE_ID WHERE ") +
                       kCorrelArticle + T(" AND (CONCAT(ART.LIBELLE, ' - ', ART.REFERENCE))"),
                   tdTexte, texteOps, tsListe,
                   liste(T("SELECT DISTINCT CONCAT(ART.LIBELLE, ' - ', ART.REFERENCE) FROM ARTICLES ART JOIN "
                           "APPROVISIONNEMENTS_ARTICLES AA ON AA.ARTICLE_ID = ART.ARTICLE_ID JOIN APPROVISIONNEMENTS A ON "
                           "A.APPROVISIONNEMENT_ID = AA.APPROVISIONNEMENT_ID JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                           "WHERE A.CONFIRME = 'O' AND S.ETABLISSEMENT_ID = ") +
                         e + T(" ORDER BY 1")),
                   T("#0"), QString(), p);
    // An establishment without the EPCP flag gets no market criteria, in line with KindsPossibles,
    // which then leaves out the market print.
    if (epcp) {
        const QString utilises = T(" FROM APPROV_SUR_MARCHE AM JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = "
                                   "AM.NOMENCLATURE_MARCHE_ID JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = "
                                   "AM.APPROVISIONNEMENT_ID JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID ");
        // The text stops right after RMM.CODE, so that the operator and value of the condition
        // complete the comparison inside the subquery. The path runs from the order's market split
        // through the nomenclature to its heading.
        AjouterCritere(c, T("Rubriques marché"),
                       kRubrique + T(" FROM APPROV_SUR_MARCHE AAM JOIN NOMENCLATURES_MARCHES NMM ON "
                                     "NMM.NOMENCLATURE_MARCHE_ID = AAM.NOMENCLATURE_MARCHE_ID JOIN RUBRIQUES_MARCHES RMM "
                                     "ON RMM.RUBRIQUE_MARCHE_ID = NMM.RUBRIQUE_MARCHE_ID WHERE ") +
                           kCorrelMarche + T(" AND RMM.CODE"),
                       tdTexte, texteOps, tsListe,
                       liste(T("SELECT DISTINCT R.CODE, R.LIBELLE") + utilises +
                             T("JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID WHERE "
                               "S.ETABLISSEMENT_ID = ") +
                             e + T(" ORDER BY R.CODE")),
                       T("#0 - #1"), QString(), p);
        // Compares the short label, the first column of the list, while the display pattern is
        // "#1" where the other criteria use "#0". It also accepts just two operators, where the
        // other text criteria take the full set.
        AjouterCritere(c, T("Procédure d'achat"),
                       kProcedure + T(" FROM APPROV_SUR_MARCHE AAM JOIN NOMENCLATURES_MARCHES NMM ON "
                                      "NMM.NOMENCLATURE_MARCHE_ID = AAM.NOMENCLATURE_MARCHE_ID JOIN PROCEDURES_ACHATS PA "
                                      "ON NMM.PROCEDURE_ACHAT_ID = PA.PROCEDURE_ACHAT_ID WHERE ") +
                           kCorrelMarche + T(" AND PA.LIBELLE_ABREGE"),
                       tdTexte, T("1,2"), tsListe,
                       liste(T("SELECT DISTINCT P.LIBELLE_ABREGE, P.LIBELLE") + utilises +
                             T("JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID WHERE "
                               "S.ETABLISSEMENT_ID = ") +
                             e + T(" ORDER BY P.LIBELLE")),
                       T("#1"), QString(), p);
    }
    return c;
}

// The order of the steps matters: the queries get their connection first, then the EPCP flag is
// read, and the criteria come last because their number depends on that flag.
TdmapprosListe::TdmapprosListe(TdmMain& dm, const SessionContext& session)
    : tqGrilleVisuAppros(NewQuery()),
      tqListeApprovisionnements(NewQuery()),
      tqInfos(NewQuery()),
      tqTravail(NewQuery()),
      qrInfosMarche(NewQuery()),
      dm_(dm),
      session_(session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
    try {
        // MAX over no row still returns one row, holding NULL, which COALESCE turns into 'N'. An
        // unknown establishment therefore reads as "no EPCP" instead of giving an empty result.
        epcp_ = db::ScalarString(connexion(), T("SELECT COALESCE(MAX(EPCP), 'N') FROM ETABLISSEMENTS WHERE "
                                                "ETABLISSEMENT_ID = :E"),
                                 {{T("E"), session_.etablissementId}})
                    .trimmed()
                    .toUpper() == QLatin1String("O");
    } catch (const std::exception&) {
        // A failed read doesn't stop the module from opening: it goes on without the market
        // criteria and the market print.
        epcp_ = false;
    }
    // The same criteria and operators must serve both to write a clause and to bind its values,
    // which is why they are kept as members and not rebuilt for each call.
    criteres_ = CreerCriteresAppros(session_.etablissementId, epcp_);
    operateurs_ = CreerOperateurs();
}

// Clears the shared pointer only when the shared instance itself dies. An instance built directly
// can be destroyed without disturbing the users of the shared one, and after a shared one is gone
// the next ObtenirInstance builds a new one.
TdmapprosListe::~TdmapprosListe() {
    if (instance_ == this) {
        instance_ = nullptr;
        utilisateurs_ = 0;
    }
}

// The first call builds the shared instance and the later ones return it as it is: their dm and
// session arguments are then not looked at, so a change of session takes effect once the instance
// has been released and built again. Each call needs its own LibererInstance.
TdmapprosListe* TdmapprosListe::ObtenirInstance(TdmMain& dm, const SessionContext& session) {
    if (!instance_) {
        // If the constructor throws, instance_ stays null and nothing is counted, so a later call
        // can try again.
        instance_ = new TdmapprosListe(dm, session);
        utilisateurs_ = 0;
    }
    ++utilisateurs_;
    return instance_;
}

// Counterpart of ObtenirInstance. With two users, the first release takes the count from 2 to 1
// and keeps the object; the second takes it to 0 and deletes it. Null is ignored.
void TdmapprosListe::LibererInstance(TdmapprosListe* instance) {
    if (!instance) return;
    // An instance that isn't the shared one was never counted, so it is deleted at once and the
    // count stays as it is.
    if (instance != instance_) {
        delete instance;
        return;
    }
    // The destructor resets the pointer and the count, so nothing may touch the members after this
    // delete.
    if (--utilisateurs_ <= 0) delete instance;
}

// ---- selection ----

QString TdmapprosListe::filtre(const TSelectionAppros& selection, Niveau niveau) const {
    // Each fragment begins with " AND", so the caller must append it after a WHERE that already
    // holds a condition. The numbers are those of RemplirValeursSelectionAppros, and the value
    // itself is left as :VALEUR for lier to bind. Any other index gives an empty text, hence no
    // restriction.
    switch (selection.index) {
        case 1: return T(" AND A.FOURNISSEUR_ID = :VALEUR");
        case 2:
            // On article rows the filter keeps the chosen article's own lines. At the other levels
            // it asks whether the order contains the article, without a join that would repeat the
            // order for each matching line.
            return niveau == Niveau::LigneArticle
                       ? T(" AND AA.ARTICLE_ID = :VALEUR")
                       : T(" AND EXISTS (SELECT 1 FROM APPROVISIONNEMENTS_ARTICLES XA WHERE XA.APPROVISIONNEMENT_ID = "
                           "A.APPROVISIONNEMENT_ID AND XA.ARTICLE_ID = :VALEUR)");
        // This filter and the three after it rely on the aliases of kLignesBudgetaires, so the
        // statement must join the budget lines, directly or inside a subquery as the market print
        // does.
        case 3: return T(" AND SV.SERVICE_REFERENCE_ID = :VALEUR");
        case 4: return T(" AND DM.DOMAINE_ID = :VALEUR");
        case 5: return T(" AND AC.ACTIVITE_ID = :VALEUR");
        case 6: return T(" AND IM.IMPUTATION_ID = :VALEUR");
        case 7: return T(" AND A.OPERATION_ID = :VALEUR");
        case 8: return T(" AND A.SERIE_ID = :VALEUR");
        case kSelectionAvancee: {
            QString clause = ClauseSQL(selection.conditions, criteres_, operateurs_);
            if (clause.trimmed().isEmpty()) return {};
            // A marked criterion tests the order's lines; on an article or market row, the row's line.
            if (niveau == Niveau::LigneArticle)
                clause.replace(kCorrelArticle, T("AAA.APPROVISIONNEMENT_ARTICLE_ID = AA.APPROVISIONNEMENT_ARTICLE_ID"));
            // At this level AA is the row's entry of APPROV_SUR_MARCHE, which has no line id in
            // use here; the order and the nomenclature together designate the row.
            if (niveau == Niveau::LigneMarche)
                clause.replace(kCorrelMarche, T("AAM.APPROVISIONNEMENT_ID = AA.APPROVISIONNEMENT_ID AND "
                                                "AAM.NOMENCLATURE_MARCHE_ID = AA.NOMENCLATURE_MARCHE_ID"));
            // The parenthesis in front of the marker is replaced along with it. "(<$$ARTICLE$$>
            // FROM ARTICLES ART ..." becomes "EXISTS (SELECT 1 FROM ARTICLES ART ...", and the
            // closing parenthesis already in the clause ends the subquery. This comes after the
            // correlations are narrowed, but the two replacements touch different text.
            for (const QString& m : {kArticle, kRubrique, kProcedure})
                clause.replace(QLatin1Char('(') + m, T("EXISTS (SELECT 1"));
            // The outer parentheses keep the clause whole: AND binds tighter than OR, so an OR
            // inside it would otherwise escape the conditions on validation and establishment.
            return T(" AND (") + clause + T(")");
        }
        default: return {};
    }
}

// Binds what the statement text announces, so it must run after SetSQL and before Open. Parameters
// are looked up with FindParam and skipped when absent, which lets one method serve the list and
// the three prints.
void TdmapprosListe::lier(db::Query& q, const TSelectionAppros& selection) const {
    if (db::Param* p = q.FindParam(T("E"))) p->SetValue(session_.etablissementId);
    // The range mirrors the simple cases of filtre. An advanced selection has no :VALEUR; its
    // values are bound by the call below, from the same conditions, criteria and operators that
    // wrote the clause.
    if (selection.index >= 1 && selection.index <= 8)
        if (db::Param* p = q.FindParam(T("VALEUR"))) p->SetValue(static_cast<long long>(identifiant(selection.valeur)));
    if (selection.index == kSelectionAvancee) LierParametresSelection(q, selection.conditions, criteres_, operateurs_);
}

// Tells which prints make sense for a selection, as a sum of flags: 1 for the general one, 2 for
// the articles, 4 for the markets. A supplier (index 1) gives 7 = 1 + 2 + 4 with EPCP and 3 = 1 +
// 2 without; an article (index 2) gives 2; a domain (index 4) gives 1.
int TdmapprosListe::KindsPossibles(const TSelectionAppros& s) const {
    const bool avancee = s.index == kSelectionAvancee;
    // Conditions count only for an advanced selection. Those left over in the structure while a
    // simple index is chosen have no influence.
    const auto sur = [&](std::initializer_list<int> c) { return avancee && porteSur(s.conditions, c); };
    // The general print has one row per budget line, so a selection made on article or market
    // lines rules it out.
    const bool general = s.index != 2 && !sur({caArticle, caRubrique, caProcedure});
    // An article row can't be tied to one domain, activity or budget line of its order, so
    // selections on these exclude the article print. A selection by service (index 3) stays
    // possible, because the article rows carry the service.
    const bool articles = s.index != 4 && s.index != 5 && s.index != 6 && !sur({caDomaine, caActivite, caRubrique, caProcedure});
    // With EPCP, an advanced selection on a heading alone leaves this flag alone, and the result
    // is 4.
    const bool marches = s.index != 2 && s.index != 4 && s.index != 5 && s.index != 6 && !sur({caDomaine, caActivite, caArticle});
    if (epcp_) {
        if (general && articles && marches) return 7;
        if (general && articles) return 3;
        if (general && marches) return 5;
        if (articles && marches) return 6;
        if (general) return 1;
        if (articles) return 2;
        return 4;
    }
    // Without EPCP the market flag is ignored, so a supplier gives 3 here.
    if (general && articles) return 3;
    if (general) return 1;
    return 2;
}

// ---- the list ----

void TdmapprosListe::OuvrirListe(const TSelectionAppros& selection, int tri) {
    // The clause is built here just to look for the market markers. filtre builds it again for the
    // statement and replaces those markers, so its result couldn't answer the question.
    const QString clause = selection.index == kSelectionAvancee
                               ? ClauseSQL(selection.conditions, criteres_, operateurs_)
                               : QString();
    // An order is listed through its article lines, or its market split when a condition names it.
    const QString lignes = estMarche(clause) ? T("APPROV_SUR_MARCHE") : T("APPROVISIONNEMENTS_ARTICLES");
    // The budget lines are joined so that filters and sorts can use them, and GROUP BY brings the
    // result back to one row per order, with MIN choosing one code among several. The totals are
    // subqueries, so an order with budget lines of 10, 20 and 30 shows 60 and not 180. A filter on
    // a budget line acts before the grouping: the codes shown then come from the matching lines,
    // while the totals still cover the whole order.
    QString s =
        T("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, MIN(SR.CODE) AS SERVICE, MIN(DM.CODE) AS DOMAINE, "
          "MIN(AC.CODE) AS ACTIVITE, ") +
        kTotalArticles + T(" AS MONTANT_ART, ") + kTotalImputations + T(" AS MONTANT_IMP, ") + kTotalImputations +
        T(" AS MONTANT_IMPSEL, F.RAISON_SOCIALE, A.REFERENCE, OP.LIBELLE, S.CODE AS CODESERIE, A.DATE_EDITION, "
          "A.ANTICIPE, A.CONFIRME, A.MARCHE FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
          "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID "
          "LEFT JOIN OPERATIONS_PARTICULIERES OP ON OP.OPERATION_ID = A.OPERATION_ID") +
        kLignesBudgetaires +
        T(" WHERE A.CONFIRME = 'O' AND S.ETABLISSEMENT_ID = :E AND EXISTS (SELECT 1 FROM ") + lignes +
        T(" AA WHERE AA.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)") + filtre(selection, Niveau::Ordre) +
        T(" GROUP BY A.APPROVISIONNEMENT_ID, A.NUMERO, F.RAISON_SOCIALE, A.REFERENCE, OP.LIBELLE, S.CODE, "
          "A.DATE_EDITION, A.ANTICIPE, A.CONFIRME, A.MARCHE");
    // The position in the table is the value of tri. Every sort ends with the order's id, which is
    // unique, so rows with equal leading keys keep the same sequence from one opening to the next.
    static const char* const ordres[] = {
        " ORDER BY A.APPROVISIONNEMENT_ID",
        " ORDER BY SERVICE, A.APPROVISIONNEMENT_ID",
        " ORDER BY F.RAISON_SOCIALE, S.CODE, CAST(A.NUMERO AS SIGNED), A.APPROVISIONNEMENT_ID",
        " ORDER BY S.CODE, A.APPROVISIONNEMENT_ID",
        " ORDER BY S.CODE, CAST(A.NUMERO AS SIGNED), A.APPROVISIONNEMENT_ID",
        " ORDER BY A.DATE_EDITION DESC, A.APPROVISIONNEMENT_ID DESC"};
    // A tri outside 0 to 5, for instance -1 or 6, falls back to the sort by id instead of reading
    // past the table.
    s += QString::fromLatin1(ordres[tri >= 0 && tri <= 5 ? tri : 0]);
    // The sequence is fixed: close, set the text, bind, open. The parameters belong to the new
    // text, so binding before SetSQL would be lost on the old statement.
    tqGrilleVisuAppros.Close();
    tqGrilleVisuAppros.SetSQL(s);
    lier(tqGrilleVisuAppros, selection);
    tqGrilleVisuAppros.Open();
}

// Returns -1 when the list is closed or empty; LireInfos relies on that value to know there is no
// current order.
std::int64_t TdmapprosListe::GetIdCourant() {
    if (!tqGrilleVisuAppros.Active() || tqGrilleVisuAppros.IsEmpty()) return -1;
    return tqGrilleVisuAppros.FieldByName(T("APPROVISIONNEMENT_ID")).AsLargeInt();
}

// Typically useful after the list has been reopened, which loses the cursor's place. If the order
// is no longer in the list, the cursor goes to the first row.
void TdmapprosListe::Positionner(std::int64_t id) {
    if (!tqGrilleVisuAppros.Active()) return;
    if (!tqGrilleVisuAppros.Locate(T("APPROVISIONNEMENT_ID"), static_cast<long long>(id))) tqGrilleVisuAppros.First();
}

// Returns key and label pairs for a simple selection, limited to values that validated orders of
// the establishment use. The key goes back as the selection's value, which identifiant parses and
// lier binds, so column 0 must be the id that filtre compares for the same number.
std::vector<std::pair<QString, QString>> TdmapprosListe::RemplirValeursSelectionAppros(int selection) {
    const QString ordres = T(" FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID ");
    const QString valides = T(" WHERE A.CONFIRME = 'O' AND S.ETABLISSEMENT_ID = :E");
    const QString lignes =
        T("JOIN APPROV_IMPUTATIONS AI ON AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID JOIN IMPUTATIONS IM ON "
          "IM.IMPUTATION_ID = AI.IMPUTATION_ID ");
    QString s;
    // Two columns are read, the key and the label; the further ones are selected because the
    // DISTINCT queries sort on them. ORDER BY 2 sorts on the label.
    switch (selection) {
        case 1:
            s = T("SELECT DISTINCT F.FOURNISSEUR_ID, F.RAISON_SOCIALE") + ordres +
                T("JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID") + valides + T(" ORDER BY 2");
            break;
        case 2:
            s = T("SELECT DISTINCT AR.ARTICLE_ID, AR.LIBELLE") + ordres +
                T("JOIN APPROVISIONNEMENTS_ARTICLES AA ON AA.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID JOIN ARTICLES "
                  "AR ON AR.ARTICLE_ID = AA.ARTICLE_ID") +
                valides + T(" ORDER BY 2");
            break;
        case 3:
            s = T("SELECT DISTINCT SR.SERVICE_REFERENCE_ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE), SR.TYPE_SERVICE, SR.CODE") +
                ordres + lignes +
                T("JOIN SERVICES SV ON SV.SERVICE_ID = IM.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                  "SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID") +
                valides + T(" ORDER BY SR.TYPE_SERVICE, SR.CODE");
            break;
        case 4:
        // Domains and activities differ by table and key name alone, and that key has the same
        // name in IMPUTATIONS, so one query text serves both.
        case 5: {
            const QString table = selection == 4 ? T("DOMAINES") : T("ACTIVITES");
            const QString cle = selection == 4 ? T("DOMAINE_ID") : T("ACTIVITE_ID");
            s = T("SELECT DISTINCT X.") + cle + T(", CONCAT(X.CODE, ' - ', X.LIBELLE), X.CODE") + ordres + lignes +
                T("JOIN ") + table + T(" X ON X.") + cle + T(" = IM.") + cle + valides + T(" ORDER BY X.CODE");
            break;
        }
        case 6:
            // A budget line has no label of its own here: its three codes make one, such as "S1 -
            // D2 - A3". The sort goes by service type first and then code by code, which sorting
            // the joined text wouldn't give.
            s = T("SELECT DISTINCT IM.IMPUTATION_ID, CONCAT(SR.CODE, ' - ', DM.CODE, ' - ', AC.CODE), SR.TYPE_SERVICE, "
                  "SR.CODE, DM.CODE, AC.CODE") +
                ordres + lignes +
                T("JOIN SERVICES SV ON SV.SERVICE_ID = IM.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                  "SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID JOIN DOMAINES DM ON DM.DOMAINE_ID = IM.DOMAINE_ID "
                  "JOIN ACTIVITES AC ON AC.ACTIVITE_ID = IM.ACTIVITE_ID") +
                valides + T(" ORDER BY SR.TYPE_SERVICE, SR.CODE, DM.CODE, AC.CODE");
            break;
        case 7:
            // The inner join leaves out the orders that have no operation, so no empty entry
            // appears in the list.
            s = T("SELECT DISTINCT OP.OPERATION_ID, CONCAT(OP.CODE, ' - ', OP.LIBELLE), OP.CODE") + ordres +
                T("JOIN OPERATIONS_PARTICULIERES OP ON OP.OPERATION_ID = A.OPERATION_ID") + valides +
                T(" ORDER BY OP.CODE");
            break;
        case 8:
            s = T("SELECT DISTINCT S.SERIE_ID, CONCAT(S.CODE, ' - ', S.LIBELLE), S.CODE") + ordres + valides +
                T(" ORDER BY S.CODE");
            break;
        // Index 0, the advanced selection and unknown numbers have no values to offer, and no
        // query is run for them.
        default: return {};
    }
    std::vector<std::pair<QString, QString>> valeurs;
    try {
        auto q = db::OpenStatement(connexion(), s, {{T("E"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) valeurs.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    } catch (const std::exception&) {
        // A failure is logged and not passed on, so the caller gets an empty list, or the values
        // read before the error.
        dm_.Log('I', T("PILVO : Impossible de remplir la Combo de sélection dans VisuAppros"),
                T("TdmapprosListe.RemplirValeursSelectionAppros"));
    }
    return valeurs;
}

// ---- prints and extractions ----

void TdmapprosListe::PreparerEdition(const TSelectionAppros& selection, InformationAppro kind, int tri) {
    // The trailing space is needed: the article and market statements continue directly with "LEFT
    // JOIN" or "JOIN". It also supplies S and F, which the filters, the sorts and the validity
    // condition refer to.
    const QString base = T(" JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = "
                           "A.FOURNISSEUR_ID ");
    const QString valides = T(" WHERE A.CONFIRME = 'O' AND S.ETABLISSEMENT_ID = :E");
    QString s;
    if (kind == iaGenerales) {
        // The "total" of an order, narrowed to the chosen service, domain, activity or budget line.
        QString totalSel = kTotalImputations;
        // Indexes 3 to 6 map to positions 0 to 3, so a domain (4) takes position 1, XI.DOMAINE_ID.
        // If an order has 100 on the chosen domain and 50 on another, its total shows 100 and not
        // 150. The inner aliases start with X to stay apart from those of the outer joins. The
        // table's order must follow the selection numbers.
        if (selection.index >= 3 && selection.index <= 6) {
            static const char* const colonnes[] = {"XV.SERVICE_REFERENCE_ID", "XI.DOMAINE_ID", "XI.ACTIVITE_ID",
                                                   "XI.IMPUTATION_ID"};
            totalSel = T("(SELECT SUM(X.MONTANT) FROM APPROV_IMPUTATIONS X JOIN IMPUTATIONS XI ON XI.IMPUTATION_ID = "
                         "X.IMPUTATION_ID JOIN SERVICES XV ON XV.SERVICE_ID = XI.SERVICE_ID WHERE X.APPROVISIONNEMENT_ID = "
                         "A.APPROVISIONNEMENT_ID AND ") +
                       QString::fromLatin1(colonnes[selection.index - 3]) + T(" = :VALEUR)");
        }
        // One row per budget line, with its own amount in MONTANT and the order's total repeated
        // in MONTANT_IMPSEL. Adding up that second column over the rows would count an order
        // several times. Without a filter on them, an order that has no budget lines still gives
        // one row, with empty codes, because the joins are outer ones.
        s = T("SELECT A.APPROVISIONNEMENT_ID, UPPER(A.ANTICIPE) AS ANTICIPE, SR.CODE AS SERVICE, DM.CODE AS DOMAINE, "
              "AC.CODE AS ACTIVITE, F.RAISON_SOCIALE, S.CODE AS CODESERIE, A.NUMERO, AI.MONTANT, ") +
            totalSel + T(" AS MONTANT_IMPSEL, A.DATE_EDITION FROM APPROVISIONNEMENTS A") + base + kLignesBudgetaires +
            valides + T(" AND EXISTS (SELECT 1 FROM APPROVISIONNEMENTS_ARTICLES XL WHERE XL.APPROVISIONNEMENT_ID = "
                        "A.APPROVISIONNEMENT_ID)") +
            filtre(selection, Niveau::Ordre);
        // The order's id comes before the codes in most sorts, which keeps the rows of one order
        // together. The sort by service puts the service first, so there an order with several
        // services is spread over the groups.
        static const char* const ordres[] = {
            " ORDER BY A.APPROVISIONNEMENT_ID, SR.CODE, DM.CODE, AC.CODE",
            " ORDER BY SR.CODE, A.APPROVISIONNEMENT_ID, DM.CODE, AC.CODE",
            " ORDER BY F.RAISON_SOCIALE, A.APPROVISIONNEMENT_ID, SR.CODE, DM.CODE, AC.CODE",
            " ORDER BY S.CODE, A.APPROVISIONNEMENT_ID, SR.CODE, DM.CODE, AC.CODE",
            " ORDER BY S.CODE, CAST(A.NUMERO AS SIGNED), SR.CODE, DM.CODE, AC.CODE",
            " ORDER BY A.DATE_EDITION DESC, A.APPROVISIONNEMENT_ID DESC, SR.CODE, DM.CODE, AC.CODE"};
        s += QString::fromLatin1(ordres[tri >= 0 && tri <= 5 ? tri : 0]);
    } else if (kind == iaArticles) {
        // One row per article line and per distinct service of the order's budget lines.
        s = T("SELECT DISTINCT A.APPROVISIONNEMENT_ID, A.NUMERO, SR.CODE AS SERVICE, F.RAISON_SOCIALE, DE.LIBELLE AS "
              "DESTINATAIRE, PL.LIBELLE AS POINT, UPPER(S.DATE_LIVRAISON) AS DATE_LIVRAISON, S.CODE AS CODESERIE, A.BON, "
              "A.ESTIME, A.EMPORTE, A.PAYE, UPPER(A.ANTICIPE) AS ANTICIPE, OP.LIBELLE AS OPERATION, AA.LIBELLE AS "
              "ARTICLE, AA.APPROVISIONNEMENT_ARTICLE_ID, AA.REMISE, AA.PRIX_UNITAIRE_TTC AS PRIXUNITAIRETTC, "
              "AA.QUANTITE, AA.MONTANT, A.DATE_EDITION, A.REFERENCE, ") +
            kTotalArticles +
            T(" AS MTTOTAL FROM APPROVISIONNEMENTS_ARTICLES AA JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = "
              "AA.APPROVISIONNEMENT_ID") +
            base +
            T("LEFT JOIN DESTINATAIRES DE ON DE.DESTINATAIRE_ID = A.DESTINATAIRE_ID LEFT JOIN POINTS_LIVRAISON PL ON "
              "PL.POINT_LIVRAISON_ID = A.POINT_LIVRAISON_ID LEFT JOIN OPERATIONS_PARTICULIERES OP ON OP.OPERATION_ID = "
              "A.OPERATION_ID") +
            kLignesBudgetaires + valides + filtre(selection, Niveau::LigneArticle);
        // The id of the article line is part of the selected columns. DISTINCT removes the repeats
        // caused by budget lines of the same service, and this id keeps two article lines with
        // identical content from being merged into one.
        static const char* const ordres[] = {
            " ORDER BY A.APPROVISIONNEMENT_ID, AA.APPROVISIONNEMENT_ARTICLE_ID, SERVICE",
            " ORDER BY SERVICE, A.APPROVISIONNEMENT_ID, AA.APPROVISIONNEMENT_ARTICLE_ID",
            " ORDER BY F.RAISON_SOCIALE, AA.APPROVISIONNEMENT_ARTICLE_ID, SERVICE",
            " ORDER BY S.CODE, A.APPROVISIONNEMENT_ID, AA.APPROVISIONNEMENT_ARTICLE_ID, SERVICE",
            " ORDER BY S.CODE, CAST(A.NUMERO AS SIGNED), AA.APPROVISIONNEMENT_ARTICLE_ID, SERVICE",
            " ORDER BY A.DATE_EDITION DESC, A.APPROVISIONNEMENT_ID DESC, AA.APPROVISIONNEMENT_ARTICLE_ID DESC, SERVICE"};
        s += QString::fromLatin1(ordres[tri >= 0 && tri <= 5 ? tri : 0]);
    } else {
        // One row per order, heading and procedure; a condition on the budget lines is tested on the
        // order's budget lines (an order without any has one empty line to test).
        s = T("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, UPPER(A.ANTICIPE) AS ANTICIPE, (SELECT MIN(XR.CODE) FROM "
              "APPROV_IMPUTATIONS X JOIN IMPUTATIONS XI ON XI.IMPUTATION_ID = X.IMPUTATION_ID JOIN SERVICES XS ON "
              "XS.SERVICE_ID = XI.SERVICE_ID JOIN SERVICES_REFERENCES XR ON XR.SERVICE_REFERENCE_ID = "
              "XS.SERVICE_REFERENCE_ID WHERE X.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS SERVICE, "
              "CAST((SELECT SUM(T.MONTANT) FROM APPROV_SUR_MARCHE T WHERE T.APPROVISIONNEMENT_ID = "
              "A.APPROVISIONNEMENT_ID) AS DECIMAL(15,3)) AS Column6, F.RAISON_SOCIALE, S.CODE AS CODESERIE, AA.EPCP, "
              "RM.CODE AS CODERUB, RM.LIBELLE AS LIBELLERUB, PA.LIBELLE_ABREGE AS LIBELLEPROC, SUM(AA.MONTANT) AS "
              "MONTANTAPPRO FROM APPROV_SUR_MARCHE AA JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = "
              "AA.APPROVISIONNEMENT_ID") +
            base +
            T("JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = AA.NOMENCLATURE_MARCHE_ID JOIN "
              "RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID JOIN PROCEDURES_ACHATS PA ON "
              "PA.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID") +
            valides;
        // The filter may name budget aliases that this statement doesn't join. Joining them in the
        // main query would multiply SUM(AA.MONTANT): with two budget lines, a heading of 100 would
        // show 200.
        const QString f = filtre(selection, Niveau::LigneMarche);
        // The one-row table Z gives the outer joins something to attach to inside the EXISTS,
        // while their condition still refers to the outer A. WHERE 1 = 1 is there because the
        // filter text starts with " AND". With no filter, the whole test is left out.
        if (!f.isEmpty())
            s += T(" AND EXISTS (SELECT 1 FROM (SELECT 1 AS UN) Z") + kLignesBudgetaires + T(" WHERE 1 = 1") + f +
                 T(")");
        // Several nomenclatures of one order can share a heading and a procedure; grouping merges
        // them and adds up their amounts. EPCP is part of the key, so rows that differ on it stay
        // separate.
        s += T(" GROUP BY A.APPROVISIONNEMENT_ID, A.NUMERO, A.ANTICIPE, F.RAISON_SOCIALE, S.CODE, AA.EPCP, RM.CODE, "
               "RM.LIBELLE, PA.LIBELLE_ABREGE");
        // The edition date isn't a grouping column, so the last sort has to aggregate it. A group
        // belongs to a single order, which makes MAX simply that order's date.
        static const char* const ordres[] = {" ORDER BY A.APPROVISIONNEMENT_ID, RM.CODE",
                                             " ORDER BY SERVICE, A.APPROVISIONNEMENT_ID, RM.CODE",
                                             " ORDER BY F.RAISON_SOCIALE, A.APPROVISIONNEMENT_ID, RM.CODE",
                                             " ORDER BY S.CODE, A.APPROVISIONNEMENT_ID, RM.CODE",
                                             " ORDER BY S.CODE, CAST(A.NUMERO AS SIGNED), RM.CODE",
                                             " ORDER BY MAX(A.DATE_EDITION) DESC, A.APPROVISIONNEMENT_ID DESC, RM.CODE"};
        s += QString::fromLatin1(ordres[tri >= 0 && tri <= 5 ? tri : 0]);
    }
    // The dataset is left open for the prints and for Extraire, which walks it without running the
    // query again. Extraire must therefore be given the same kind as this call, since the columns
    // differ from one kind to another.
    tqListeApprovisionnements.Close();
    tqListeApprovisionnements.SetSQL(s);
    lier(tqListeApprovisionnements, selection);
    tqListeApprovisionnements.Open();
}

// The sequence of the fields is a contract with ecrireDbf, which fills them by position: 9 fields
// for the general kind, 21 for the articles and 11 for the markets. Adding, removing or moving one
// here requires the same change there. The names stay within the ten characters that the DBF
// format allows.
std::vector<dbf::DbfField> TdmapprosListe::ChampsDbf(InformationAppro kind) {
    std::vector<dbf::DbfField> c{{T("ETABLIS"), 'C', 8, 0}, {T("EXERCICE"), 'N', 15, 0}, {T("NUMERO"), 'C', 9, 0},
                                 {T("SERVICE"), 'C', 6, 0}};
    const auto plus = [&](std::initializer_list<dbf::DbfField> l) { c.insert(c.end(), l); };
    if (kind == iaGenerales) {
        // The width of an 'F' field includes the point and the decimals: 15 with 3 decimals leaves
        // 11 places before the point, a minus sign included.
        plus({{T("DOMAINE"), 'C', 6, 0}, {T("ACTIVITE"), 'C', 10, 0}, {T("FOURNIS"), 'C', 40, 0},
              {T("MTLIGNEBUD"), 'F', 15, 3}, {T("MTTOTAL"), 'F', 15, 3}});
    } else if (kind == iaArticles) {
        // A quantity keeps the four decimals it is stored with (and room for every stored value), a
        // unit price the width of the amounts.
        plus({{T("FOURNIS"), 'C', 40, 0},    {T("MONTANT"), 'F', 15, 3},    {T("DATE"), 'D', 8, 0},
              {T("REFERENCE"), 'C', 60, 0},  {T("DESTINAT"), 'C', 30, 0},   {T("LIVRAISON"), 'C', 30, 0},
              {T("DATELIVR"), 'C', 1, 0},    {T("OP.PARTI"), 'C', 30, 0},   {T("B.ORIGINAL"), 'C', 1, 0},
              {T("B.CHIFFRE"), 'C', 1, 0},   {T("C.EMPORTEE"), 'C', 1, 0},  {T("C.PAYEE"), 'C', 1, 0},
              {T("ARTICLE"), 'C', 30, 0},    {T("QUANTITE"), 'F', 16, 4},   {T("P.UNITAIRE"), 'F', 15, 3},
              {T("REMISE"), 'F', 8, 2},      {T("MTARTICLE"), 'F', 15, 3}});
    } else {
        // MONTANT is the order's total over its market split and MONTANTEPA the amount of the row
        // itself. EPA receives OUI or NON.
        plus({{T("FOURNIS"), 'C', 40, 0}, {T("MONTANT"), 'F', 15, 3}, {T("C.RUBRIQUE"), 'C', 8, 0},
              {T("RUBRIQUE"), 'C', 30, 0}, {T("PROCEDURE"), 'C', 60, 0}, {T("EPA"), 'C', 10, 0},
              {T("MONTANTEPA"), 'F', 15, 3}});
    }
    return c;
}

// Writes one element per row of the open dataset, so an order that spans several rows appears
// several times with the same NUMERO. PreparerEdition must have been called with the same kind,
// because the columns are read by name.
void TdmapprosListe::ecrireXml(InformationAppro kind, const QString& fileName) {
    db::Query& q = tqListeApprovisionnements;
    ExtractionDocument document(ExtractionEnvelope::ForModule(T("PILVO"), session_.etablissementId, session_.anneeExercice),
                                T("APPROVISIONNEMENTS"), T("APPROVISIONNEMENTS"));
    for (q.First(); !q.Eof(); q.Next()) {
        ExtractionElement e = document.List().Add(T("APPROVISIONNEMENT"));
        e.SetAttribute(T("NUMERO"), NumeroExtraction(texte(q, "CODESERIE"), texte(q, "NUMERO")));
        e.AddText(T("SERVICE"), texte(q, "SERVICE"));
        if (kind == iaGenerales) {
            e.AddText(T("DOMAINE"), texte(q, "DOMAINE"));
            e.AddText(T("ACTIVITE"), texte(q, "ACTIVITE"));
            e.AddText(T("FOURNISSEUR"), texte(q, "RAISON_SOCIALE"));
            // MTLIGNEBUD is the amount of this budget line. MTTOTAL is the order's total, already
            // narrowed by PreparerEdition when the selection is a service, domain, activity or
            // budget line.
            e.AddText(T("MTLIGNEBUD"), MontantToStr(montant(q, "MONTANT")));
            e.AddText(T("MTTOTAL"), MontantToStr(montant(q, "MONTANT_IMPSEL")));
        } else if (kind == iaArticles) {
            e.AddText(T("FOURNISSEUR"), texte(q, "RAISON_SOCIALE"));
            e.AddText(T("DATE"), dateCourte(q.FieldByName(T("DATE_EDITION")).AsDate()));
            e.AddText(T("REFERENCE"), texte(q, "REFERENCE"));
            e.AddText(T("DESTINATAIRE"), texte(q, "DESTINATAIRE"));
            e.AddText(T("LIVRAISON"), texte(q, "POINT"));
            e.AddText(T("DATE_LIVRAISON"), texte(q, "DATE_LIVRAISON"));
            e.AddText(T("OPERATIONS_PARTICULIERES"), texte(q, "OPERATION"));
            e.AddText(T("BON_ORIGINAL"), texte(q, "BON"));
            e.AddText(T("BON_CHIFFRE"), texte(q, "ESTIME"));
            e.AddText(T("COMMANDE_EMPORTEE"), texte(q, "EMPORTE"));
            e.AddText(T("COMMANDE_PAYEE"), texte(q, "PAYE"));
            e.AddText(T("ARTICLE"), texte(q, "ARTICLE"));
            // Quantities are written with four decimals and discounts with two, as in the DBF
            // fields, while the amounts go through the common amount format.
            e.AddText(T("QUANTITE"), montant(q, "QUANTITE").toString(4));
            e.AddText(T("P.UNITAIRE"), MontantToStr(montant(q, "PRIXUNITAIRETTC")));
            e.AddText(T("REMISE"), montant(q, "REMISE").toString(2));
            e.AddText(T("MTARTICLE"), MontantToStr(montant(q, "MONTANT")));
            // The order's total comes last here, after the line's own amount in MTARTICLE, whereas
            // the DBF layout places it right after the supplier.
            e.AddText(T("MONTANT"), MontantToStr(montant(q, "MTTOTAL")));
        } else {
            e.AddText(T("FOURNISSEUR"), texte(q, "RAISON_SOCIALE"));
            e.AddText(T("MONTANT"), MontantToStr(montant(q, "Column6")));
            e.AddText(T("CODE_RUBRIQUE"), texte(q, "CODERUB"));
            e.AddText(T("RUBRIQUE"), texte(q, "LIBELLERUB"));
            e.AddText(T("PROCEDURE"), texte(q, "LIBELLEPROC"));
            e.AddText(T("EPA"), ouiNon(texte(q, "EPCP")));
            e.AddText(T("MONTANTEPA"), MontantToStr(montant(q, "MONTANTAPPRO")));
        }
    }
    // The file name is used here for the first time, so an error while reading the rows ends the
    // method before anything is saved under it.
    document.Save(fileName);
}

// Same rows and same precondition as ecrireXml, but the values go into fields by position. The
// kind passed to ChampsDbf and the branch taken below must agree, or values would land in fields
// of another type.
void TdmapprosListe::ecrireDbf(InformationAppro kind, const QString& fileName) {
    dbf::DbfTable t(ChampsDbf(kind), dbf::DbfLevel::DBase4);
    db::Query& q = tqListeApprovisionnements;
    // Cuts a text to its field's width as declared in ChampsDbf; a width changed there has to be
    // changed here too. A number "AB-12345678" loses its last two characters in the 9 wide NUMERO
    // field and becomes "AB-123456".
    const auto texteCoupe = [](const QString& v, int largeur) { return v.left(largeur); };
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = t.AppendRecord();
        // Counts the fields of the record. Each value advances it by one, so the sequence of the
        // calls is the layout itself.
        int f = 0;
        t.SetString(r, f++, texteCoupe(session_.etablissementId, 8));
        t.SetInteger(r, f++, session_.anneeExercice);
        t.SetString(r, f++, texteCoupe(NumeroExtraction(texte(q, "CODESERIE"), texte(q, "NUMERO")), 9));
        t.SetString(r, f++, texteCoupe(texte(q, "SERVICE"), 6));
        if (kind == iaGenerales) {
            t.SetString(r, f++, texteCoupe(texte(q, "DOMAINE"), 6));
            t.SetString(r, f++, texteCoupe(texte(q, "ACTIVITE"), 10));
            t.SetString(r, f++, texteCoupe(texte(q, "RAISON_SOCIALE"), 40));
            t.SetCurrency(r, f++, montant(q, "MONTANT"));
            t.SetCurrency(r, f++, montant(q, "MONTANT_IMPSEL"));
        } else if (kind == iaArticles) {
            t.SetString(r, f++, texteCoupe(texte(q, "RAISON_SOCIALE"), 40));
            t.SetCurrency(r, f++, montant(q, "MTTOTAL"));
            const QDate d = q.FieldByName(T("DATE_EDITION")).AsDate();
            // An order without an edition date leaves the field as AppendRecord made it. The
            // position is advanced outside the condition; otherwise the reference would be written
            // into the date field and everything after it would be shifted by one.
            if (d.isValid()) t.SetDate(r, f, d);
            ++f;
            t.SetString(r, f++, texteCoupe(texte(q, "REFERENCE"), 60));
            t.SetString(r, f++, texteCoupe(texte(q, "DESTINATAIRE"), 30));
            t.SetString(r, f++, texteCoupe(texte(q, "POINT"), 30));
            t.SetString(r, f++, texteCoupe(texte(q, "DATE_LIVRAISON"), 1));
            t.SetString(r, f++, texteCoupe(texte(q, "OPERATION"), 30));
            t.SetString(r, f++, texteCoupe(texte(q, "BON"), 1));
            t.SetString(r, f++, texteCoupe(texte(q, "ESTIME"), 1));
            t.SetString(r, f++, texteCoupe(texte(q, "EMPORTE"), 1));
            t.SetString(r, f++, texteCoupe(texte(q, "PAYE"), 1));
            t.SetString(r, f++, texteCoupe(texte(q, "ARTICLE"), 30));
            t.SetCurrency(r, f++, montant(q, "QUANTITE"));
            t.SetCurrency(r, f++, montant(q, "PRIXUNITAIRETTC"));
            t.SetCurrency(r, f++, montant(q, "REMISE"));
            t.SetCurrency(r, f++, montant(q, "MONTANT"));
        } else {
            t.SetString(r, f++, texteCoupe(texte(q, "RAISON_SOCIALE"), 40));
            // Column6 is the alias PreparerEdition gives to the order's total over its market
            // split; renaming it there would break this read and the one in ecrireXml.
            t.SetCurrency(r, f++, montant(q, "Column6"));
            t.SetString(r, f++, texteCoupe(texte(q, "CODERUB"), 8));
            t.SetString(r, f++, texteCoupe(texte(q, "LIBELLERUB"), 30));
            t.SetString(r, f++, texteCoupe(texte(q, "LIBELLEPROC"), 60));
            t.SetString(r, f++, ouiNon(texte(q, "EPCP")));
            t.SetCurrency(r, f++, montant(q, "MONTANTAPPRO"));
        }
    }
    // The path passes through CheminTableDbf first, unlike the XML extraction, which saves under
    // the name exactly as given.
    t.Save(CheminTableDbf(fileName));
}

// Writes the rows prepared by PreparerEdition and reports the outcome as a flag and a message for
// the user. Errors derived from std::exception don't leave this method, so the caller has to test
// the result.
TResultatExtractionAppros TdmapprosListe::Extraire(InformationAppro kind, bool xml, const QString& fileName) {
    static const char* const tags[2][3] = {
        {"TdmapprosListe.ExtractionGeneralesDbfExecute", "TdmapprosListe.ExtractionArticleDbfExecute",
         "TdmapprosListe.ExtractionMarcheDbfExecute"},
        {"TdmapprosListe.ExtractionGeneralesExecute", "TdmapprosListe.ExtractionArticleExecute",
         "TdmapprosListe.ExtractionMarcheExecute"}};
    // The kind serves directly as an index, which requires its values to be 0, 1 and 2 in the
    // order general, articles, markets. The tag tells the log which of the six extractions failed.
    const QString tag = QString::fromLatin1(tags[xml ? 1 : 0][kind]);
    // Sorts the failures in two. A message equal to the text given in plein is answered with
    // kDisque and isn't logged; any other is logged with its detail, and the user sees the general
    // failure message.
    const auto echec = [&](const QString& message, const QString& plein) {
        if (message.trimmed() == plein) return TResultatExtractionAppros{false, kDisque};
        dm_.Log('W', T("PILVO : ") + message, tag);
        return TResultatExtractionAppros{false, kImpossible};
    };
    try {
        if (xml)
            ecrireXml(kind, fileName);
        else
            ecrireDbf(kind, fileName);
    } catch (const ExtractionError& e) {
        // The comparison is on the exact wording of the message, so changing that text where the
        // exception is thrown would turn the disk answer into the general one. The same goes for
        // the DBF text below.
        return echec(e.text(), T("Erreur d'écriture dans le flux"));
    } catch (const dbf::DbfError& e) {
        return echec(QString::fromUtf8(e.what()), T("Fichier DBF invalide."));
    } catch (const std::exception& e) {
        return echec(QString::fromUtf8(e.what()), QString());
    }
    return {true, kSucces};
}

// ---- the order dialog's reads ----

int TdmapprosListe::LireInfos(std::int64_t id) {
    // An id of -1 stands for the current row of the list. If there is none, the method returns
    // before touching tqInfos, which keeps whatever it held.
    if (id == -1) {
        id = GetIdCourant();
        if (id == -1) return -1;
    }
    tqInfos.Close();
    // Validation and establishment are tested again although the id is the key, so an id from
    // another establishment, or of an order no longer validated, finds no row.
    tqInfos.SetSQL(T("SELECT A.REFERENCE, UPPER(A.CONFIRME) AS CONFIRME, ") + kTotalArticles +
                   T(" AS MONTANT_ART, UPPER(A.BON) AS BON, UPPER(A.ESTIME) AS ESTIME, UPPER(A.EMPORTE) AS EMPORTE, "
                     "UPPER(A.PAYE) AS PAYE, A.FOURNISSEUR_ID, A.SERIE_ID, A.DESTINATAIRE_ID, A.CODESERVICE_ID, "
                     "A.POINT_LIVRAISON_ID, A.OPERATION_ID, A.MESSAGE_ID, A.ANTICIPE, A.NUMERO, S.CODE, A.DATE_EDITION, "
                     "A.MARCHE FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID WHERE "
                     "A.APPROVISIONNEMENT_ID = :ID AND A.CONFIRME = 'O' AND S.ETABLISSEMENT_ID = :E"));
    tqInfos.ParamByName(T("ID")).SetValue(static_cast<long long>(id));
    tqInfos.ParamByName(T("E")).SetValue(session_.etablissementId);
    tqInfos.Open();
    // Returns 0 when the order was found and -1 otherwise. tqInfos stays open in both cases, and
    // its fields are meaningful only after a 0.
    return tqInfos.IsEmpty() ? -1 : 0;
}

}  // namespace qor::pilvo::supply_orders
