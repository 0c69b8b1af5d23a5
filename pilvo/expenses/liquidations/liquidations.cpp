/*
 * Builds the SQL that lists, shows and selects liquidations not yet mandated, and runs the
 * statements that save or delete them. DefinirRequeteGrilleVisu stores the selection in members
 * (kind, value, conditions, split, order); SelectGrille, Valeurs and DefinirRequeteListe read that
 * state back, so it has to run first. The SQL pieces share fixed aliases (L, LI, I, SR, F, RC, E),
 * which lets one filter fit several queries. Enregistrer and SupprimerAvecReprises pass the writes
 * to SauverAvecReprises, where a lock timeout arrives as EDBRetenter and a business refusal as
 * EDBRemonter. Market split rows are written and removed together with the running totals held by
 * TdmAffectationMarche.
 */
#include "pilvo/expenses/liquidations/liquidations.h"


#include "framework/amount_decimals.h"
#include "framework/exceptions.h"
#include "framework/user.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "platform/db/db_error.h"
#include "platform/dbf/dbf_table.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::market;

namespace qor::pilvo::liquidations {

namespace {

// Carried by the EDBRetenter raised when a lock wait times out or when a market total meets a
// duplicate key.
const QString kBaseImpossible = QStringLiteral("Mise à jour de la base impossible");
// The one split table of the connection, refilled at each build of a list that joins it.
const QString kTableMarche = QStringLiteral("TEMPO_LIQUIDATIONS_MARCHE");

// The vector owns each query through a unique_ptr, so the reference returned stays valid when the
// vector grows: growth moves the pointers, not the queries. The constructor binds its reference
// members to these objects, and the destructor closes them by walking the same vector.
db::Query& nouvelleRequete(std::vector<std::unique_ptr<db::Query>>& requetes, db::Connection& c) {
    requetes.push_back(std::make_unique<db::Query>(&c));
    return *requetes.back();
}

void fermer(db::Dataset& q) {
    if (q.Active()) q.Close();
}

// Binds by name and skips a value whose parameter is absent from the text. Callers can therefore
// pass the whole of ValeursCommunes to a statement that holds part of it: with a domain
// restriction alone, :RESTRICTION_SERVICE is not in the SQL and its value is ignored. The reverse
// is silent too: a parameter with no value in the list stays unbound.
void lier(db::Query& q, const db::NamedValues& valeurs) {
    for (const db::NamedValue& v : valeurs)
        if (db::Param* p = q.FindParam(v.name)) p->SetValue(v.value);
}
// Same binding for the paged grid query, which is a separate type from db::Query.
void lier(db::PagedQuery& q, const db::NamedValues& valeurs) {
    for (const db::NamedValue& v : valeurs)
        if (db::Param* p = q.FindParam(v.name)) p->SetValue(v.value);
}

// The budget line of a liquidation line (LI) with its service, domain, activity and account.
const QString kJointuresLigne = QStringLiteral(
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
    "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN COMPTES CO ON CO.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID ");

// The liquidation's supplier, payee and its link, commitment and origin label.
const QString kJointuresLiquidation = QStringLiteral(
    "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
    "LEFT JOIN ORIGINES_LIQUIDATIONS OL ON OL.ORIGINE_LIQUIDATION_ID = L.ORIGINE "
    "LEFT JOIN TIERS T ON T.TIERS_ID = L.TIERS_ID "
    "LEFT JOIN RECOUVRE RC ON RC.FOURNISSEUR_ID = L.FOURNISSEUR_ID AND RC.TIERS_ID = L.TIERS_ID "
    "LEFT JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID ");

// CONCAT gives NULL as soon as one argument is NULL, and the account comes from a LEFT JOIN. With
// the COALESCE, a line of service "S1" without an account reads "S1 - " instead of vanishing from
// the column and from the MIN() taken over it.
const QString kImputationTexte = QStringLiteral("CONCAT(SR.CODE, ' - ', COALESCE(CR.NUMERO, ''))");

// The liquidation's total, whatever the selection.
const QString kTotalLiquidation = QStringLiteral(
    "(SELECT SUM(LT.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LT WHERE LT.LIQUIDATION_ID = L.LIQUIDATION_ID)");

}  // namespace

// The query references are initialised by appending to queries_, so queries_ must be declared
// before them in the class: members are built in declaration order, whatever the order written
// here. Reordering the declarations would append to a vector that is not yet constructed.
TdmLiquidations::TdmLiquidations(TdmMain& dm, const SessionContext& session)
    : qrGrilleVisu(&dm.MyConnection()),
      qrListeLiquidations(nouvelleRequete(queries_, dm.MyConnection())),
      qrLiquidation(nouvelleRequete(queries_, dm.MyConnection())),
      qrTiersduFournisseur(nouvelleRequete(queries_, dm.MyConnection())),
      qrEngagements(nouvelleRequete(queries_, dm.MyConnection())),
      qrEngLiquid(nouvelleRequete(queries_, dm.MyConnection())),
      qrImputationsEngagement(nouvelleRequete(queries_, dm.MyConnection())),
      qrInfosMarche(nouvelleRequete(queries_, dm.MyConnection())),
      qrInfosMarcheEng(nouvelleRequete(queries_, dm.MyConnection())),
      qrAdage(nouvelleRequete(queries_, dm.MyConnection())),
      main_(dm),
      session_(session) {
    // A session without a user gets no restriction at all, which is marked by a flag because
    // restrictions_ then holds nothing loaded. SetRestrictions clears that flag.
    if (session_.user)
        restrictions_ = TRestrictions::Charger(dm.MyConnection(), session_.user->UtilisateurId(),
                                               session_.etablissementId);
    else
        sansRestriction_ = true;
    // Read once, at construction: a later change of the establishment's flag is not seen by this
    // object. It decides whether DefinirCriteres offers the market heading and the purchase
    // procedure.
    epcp_ = db::ScalarString(dm.MyConnection(),
                             QStringLiteral("SELECT TRIM(EPCP) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                             {{QStringLiteral("E"), session_.etablissementId}}) == QLatin1String("O");
    // Obtained here and handed back by LibererInstance in the destructor; the two calls must stay
    // paired.
    affectationMarche_ = &TdmAffectationMarche::ObtenirInstance(dm, session_);
    // The handler ignores the field it is given and reads the grid's current row, because the text
    // shown depends on two columns, the payee's flag and the supplier's. It captures this, so it
    // must not outlive the object; the query that holds it is a member.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("RibOkFournisseur"),
                                   [this](const db::Field&) { return IncompleteGetText(qrGrilleVisu); });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("Dematerialise"),
                                   [this](const db::Field&) { return DematerialiseGetText(qrGrilleVisu); });
}

// The queries are closed before the market module is released. An exception leaving a destructor
// would end the program, hence the catch around the closings; LibererInstance stands outside it
// and so runs even after a failed close.
TdmLiquidations::~TdmLiquidations() {
    try {
        fermer(qrGrilleVisu);
        for (auto& q : queries_) fermer(*q);
    } catch (...) {
        // Closing in-memory results does not fail; nothing more to do on the way out.
    }
    TdmAffectationMarche::LibererInstance(affectationMarche_);
}

// Takes effect for a session without a user as well, since the flag is cleared. Queries already
// defined keep the text and the values they were built with until they are defined again.
void TdmLiquidations::SetRestrictions(const TRestrictions& r) {
    restrictions_ = r;
    sansRestriction_ = false;
}

void TdmLiquidations::Journaliser(char niveau, const QString& texte, const QString& detail) const {
    main_.Log(niveau, texte, detail);
}

// Zero means "no restriction" for the three kinds. FragmentRestrictions tests for it to leave a
// condition out, and RemplirValeursSelection to choose the supplier list.
int TdmLiquidations::RestrictionService() const { return sansRestriction_ ? 0 : restrictions_.RestrictionServiceId(); }
int TdmLiquidations::RestrictionDomaine() const { return sansRestriction_ ? 0 : restrictions_.RestrictionDomaineId(); }
int TdmLiquidations::RestrictionActivite() const {
    return sansRestriction_ ? 0 : restrictions_.RestrictionActiviteId();
}

// Returns a clause to append after an existing WHERE condition, or an empty string when nothing is
// restricted. The caller names the table of lines, its link column and the outer document's id, so
// liquidations and commitments share the rule. Example: with services 3 and 4 in the user's list,
// a document charged to services 3 and 8 is hidden because of the line on 8, even though the line
// on 3 is allowed.
QString TdmLiquidations::FragmentRestrictions(const QString& lignes, const QString& colonneLien,
                                              const QString& document) const {
    QStringList parts;
    if (RestrictionService() != 0)
        parts << QStringLiteral("IX.SERVICE_ID NOT IN (SELECT SERVICE_ID FROM SERVICE_RESTRICTION "
                                "WHERE RESTRICTION_SERVICE_ID = :RESTRICTION_SERVICE)");
    // A line without a domain gives NULL NOT IN (list), which is not true, so it does not hide the
    // document as long as the user's list has rows. The activity test below behaves the same way.
    if (RestrictionDomaine() != 0)
        parts << QStringLiteral("IX.DOMAINE_ID NOT IN (SELECT DOMAINE_ID FROM DOMAINE_RESTRICTION "
                                "WHERE RESTRICTION_DOMAINE_ID = :RESTRICTION_DOMAINE)");
    if (RestrictionActivite() != 0)
        parts << QStringLiteral("IX.ACTIVITE_ID NOT IN (SELECT ACTIVITE_ID FROM ACTIVITE_RESTRICTION "
                                "WHERE RESTRICTION_ACTIVITE_ID = :RESTRICTION_ACTIVITE)");
    // Without this exit the clause would end in "AND ()", which is not valid SQL.
    if (parts.isEmpty()) return QString();
    // A document is hidden as soon as one of its lines lies outside one of the user's lists.
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + lignes +
           QStringLiteral(" RX JOIN IMPUTATIONS IX ON IX.IMPUTATION_ID = RX.IMPUTATION_ID WHERE RX.") + colonneLien +
           QStringLiteral(" = ") + document + QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) +
           QStringLiteral("))");
}

// The four values are supplied whether or not the text uses them, as lier skips the missing ones.
// The names must match those written in FragmentRestrictions and FiltreAttente.
db::NamedValues TdmLiquidations::ValeursCommunes() const {
    return {{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId},
            {QStringLiteral("RESTRICTION_SERVICE"), RestrictionService()},
            {QStringLiteral("RESTRICTION_DOMAINE"), RestrictionDomaine()},
            {QStringLiteral("RESTRICTION_ACTIVITE"), RestrictionActivite()}};
}

// The common filter of the grid, the value lists and the criteria: the establishment's
// liquidations with no mandate, origin 'X' excluded, within the user's restrictions. COALESCE
// keeps rows whose origin is NULL, since NULL <> 'X' is not true and would drop them. The text
// expects the alias L and is placed right after WHERE.
QString TdmLiquidations::FiltreAttente() const {
    return QStringLiteral("L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND L.MANDAT_ID IS NULL AND "
                          "COALESCE(L.ORIGINE, '') <> 'X'") +
           FragmentRestrictions(QStringLiteral("LIQUIDATIONS_IMPUTATIONS"), QStringLiteral("LIQUIDATION_ID"),
                                QStringLiteral("L.LIQUIDATION_ID"));
}

// ---------------------------------------------------------------------------------------------
// The advanced selection's criteria
// ---------------------------------------------------------------------------------------------

CritereList TdmLiquidations::DefinirCriteres() const {
    // The value lists take the establishment as a bound parameter; the restriction ids are integers.
    const db::NamedValues etab{{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}};
    // Tail shared by the value lists below. It stops inside the WHERE clause, so each list can add
    // its own " AND ..." and then its ORDER BY.
    QString attente = QStringLiteral("FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                                     "L.LIQUIDATION_ID ") +
                      kJointuresLigne + kJointuresLiquidation + QStringLiteral("WHERE ") + FiltreAttente();
    // Criteria carry just the establishment as a bound value, so the restriction ids are written
    // into the text. They are integers turned into digits, so no quoting arises. When an id is 0
    // its placeholder was not generated and the replacement finds nothing.
    attente.replace(QStringLiteral(":RESTRICTION_SERVICE"), QString::number(RestrictionService()));
    attente.replace(QStringLiteral(":RESTRICTION_DOMAINE"), QString::number(RestrictionDomaine()));
    attente.replace(QStringLiteral(":RESTRICTION_ACTIVITE"), QString::number(RestrictionActivite()));
    const QString texte = QStringLiteral("1,2,3,4,5,6,7,10");
    // A condition designates its criterion by position in this list (see AvecCritereMarche).
    // Inserting, removing or reordering an entry shifts the positions after it, and the two market
    // criteria already do so for the invoice number. Conditions must therefore be used with the
    // list they were made from.
    CritereList c;
    AjouterCritere(c, QStringLiteral("Numéro"), QStringLiteral("L.NUMERO"), tdEntier, QStringLiteral("1,2,5,6,7"),
                   tsEntier);
    AjouterCritere(c, QStringLiteral("Service"), QStringLiteral("SR.CODE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT SR.CODE, SR.LIBELLE ") + attente + QStringLiteral(" ORDER BY SR.CODE"),
                   QStringLiteral("#0 - #1"), QString(), etab);
    // Domain, activity, account and commitment come from LEFT JOINs, so their lists exclude NULL;
    // otherwise the lines without one would add an empty choice.
    AjouterCritere(c, QStringLiteral("Domaine"), QStringLiteral("D.CODE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT D.CODE, D.LIBELLE ") + attente +
                       QStringLiteral(" AND D.CODE IS NOT NULL ORDER BY D.CODE"),
                   QStringLiteral("#0 - #1"), QString(), etab);
    AjouterCritere(c, QStringLiteral("Activite"), QStringLiteral("A.CODE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT A.CODE, A.LIBELLE ") + attente +
                       QStringLiteral(" AND A.CODE IS NOT NULL ORDER BY A.CODE"),
                   QStringLiteral("#0 - #1"), QString(), etab);
    AjouterCritere(c, QStringLiteral("Compte"), QStringLiteral("CR.NUMERO"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT CR.NUMERO, CR.LIBELLE ") + attente +
                       QStringLiteral(" AND CR.NUMERO IS NOT NULL ORDER BY CR.NUMERO"),
                   QStringLiteral("#0 - #1"), QString(), etab);
    AjouterCritere(c, QStringLiteral("Date de saisie"), QStringLiteral("L.DATE_SAISIE"), tdDate,
                   QStringLiteral("1,2,5,6,7"), tsDate);
    AjouterCritere(c, QStringLiteral("Fournisseur"), QStringLiteral("F.RAISON_SOCIALE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT F.RAISON_SOCIALE ") + attente +
                       QStringLiteral(" ORDER BY F.RAISON_SOCIALE"),
                   QStringLiteral("#0"), QString(), etab);
    // The liquidation's total, not a line's: the same condition in the list and in its prints.
    AjouterCritere(c, QStringLiteral("Montant"), kTotalLiquidation, tdMontant, QStringLiteral("1,2,5,6,7"),
                   tsMontant);
    AjouterCritere(c, QStringLiteral("Engagement"), QStringLiteral("E.NUMERO"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT E.NUMERO, F.RAISON_SOCIALE, E.REFERENCE ") + attente +
                       QStringLiteral(" AND E.NUMERO IS NOT NULL ORDER BY E.NUMERO"),
                   QStringLiteral("#0 - #1 - #2"), QString(), etab);
    // This list reads the origins table directly, without the pending filter, and so passes no
    // establishment value. It offers an origin even when no pending liquidation has it.
    AjouterCritere(c, QStringLiteral("Origine"), QStringLiteral("OL.LIBELLE"), tdTexte, QStringLiteral("1,2"),
                   tsListe,
                   QStringLiteral("SELECT LIBELLE FROM ORIGINES_LIQUIDATIONS WHERE ORIGINE_LIQUIDATION_ID NOT IN "
                                  "('X', 'P') ORDER BY TRI"),
                   QStringLiteral("#0"));
    if (epcp_) {
        // The expression is a marker and not a column. FragmentSelection replaces it with the
        // split table's heading code, and its presence in a condition makes AvecCritereMarche
        // demand the join that provides that column.
        AjouterCritere(c, QStringLiteral("Rubrique de marché"), QStringLiteral("<$$RUBRIQUE$$>"), tdTexte, texte,
                       tsListe,
                       QStringLiteral("SELECT DISTINCT RM.CODE, RM.LIBELLE ") + attente +
                           QStringLiteral(" AND EXISTS (SELECT 1 FROM LIQUIDATIONS_AFFECTATIONS LA JOIN "
                                          "LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = "
                                          "LA.LIQUIDATION_AFFECTATION_ID WHERE LA.LIQUIDATION_ID = L.LIQUIDATION_ID) ")
                               .replace(QStringLiteral("FROM LIQUIDATIONS L"),
                                        QStringLiteral("FROM LIQUIDATIONS L JOIN LIQUIDATIONS_AFFECTATIONS LA0 ON "
                                                       "LA0.LIQUIDATION_ID = L.LIQUIDATION_ID JOIN "
                                                       "LIQUIDATION_SUR_MARCHE LSM0 ON "
                                                       "LSM0.LIQUIDATION_AFFECTATION_ID = "
                                                       "LA0.LIQUIDATION_AFFECTATION_ID JOIN NOMENCLATURES_MARCHES "
                                                       "NM0 ON NM0.NOMENCLATURE_MARCHE_ID = "
                                                       "LSM0.NOMENCLATURE_MARCHE_ID JOIN RUBRIQUES_MARCHES RM ON "
                                                       "RM.RUBRIQUE_MARCHE_ID = NM0.RUBRIQUE_MARCHE_ID")) +
                           QStringLiteral(" ORDER BY RM.CODE"),
                       QStringLiteral("#0 - #1"), QString(), etab);
        // Also a marker, replaced by the split table's procedure label. The choices are the
        // establishment's procedures, used by a liquidation or not.
        AjouterCritere(c, QStringLiteral("Procédure d'achat"), QStringLiteral("<$$PROCEDURE$$>"), tdTexte,
                       QStringLiteral("1,2"), tsListe,
                       QStringLiteral("SELECT DISTINCT PA.LIBELLE FROM PROCEDURES_ACHATS PA WHERE "
                                      "PA.ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY PA.LIBELLE"),
                       QStringLiteral("#0"), QString(), etab);
    }
    AjouterCritere(c, QStringLiteral("N° de facture"), QStringLiteral("L.NO_FACTURE"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT DISTINCT L.NO_FACTURE ") + attente +
                       QStringLiteral(" AND COALESCE(L.NO_FACTURE, '') <> '' ORDER BY L.NO_FACTURE"),
                   QStringLiteral("#0"), QString(), etab);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Selection values
// ---------------------------------------------------------------------------------------------

std::vector<ValeurSelection> TdmLiquidations::RemplirValeursSelection(int kind) {
    std::vector<ValeurSelection> valeurs;
    const QString base = QStringLiteral("FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                                        "L.LIQUIDATION_ID ") +
                         kJointuresLigne + kJointuresLiquidation + QStringLiteral("WHERE ") + FiltreAttente();
    QString sql;
    switch (kind) {
        // The value is the service reference's id, which is also what FragmentSelection and
        // SelectGrille compare. Several services attached to one reference thus appear as a single
        // choice.
        case slService:
            sql = QStringLiteral("SELECT DISTINCT SR.SERVICE_REFERENCE_ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE), "
                                 "SR.TYPE_SERVICE, SR.CODE ") +
                  base + QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE");
            break;
        case slDomaine:
            sql = QStringLiteral("SELECT DISTINCT D.DOMAINE_ID, CONCAT(D.CODE, ' - ', D.LIBELLE), D.CODE ") + base +
                  QStringLiteral(" AND D.DOMAINE_ID IS NOT NULL ORDER BY D.CODE");
            break;
        case slActivite:
            sql = QStringLiteral("SELECT DISTINCT A.ACTIVITE_ID, CONCAT(A.CODE, ' - ', A.LIBELLE), A.CODE ") + base +
                  QStringLiteral(" AND A.ACTIVITE_ID IS NOT NULL ORDER BY A.CODE");
            break;
        case slCompte:
            sql = QStringLiteral("SELECT DISTINCT CO.COMPTE_ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE), CR.NUMERO ") +
                  base + QStringLiteral(" AND CO.COMPTE_ID IS NOT NULL ORDER BY CR.NUMERO");
            break;
        // An unrestricted user gets the suppliers working with the establishment, including those
        // with no pending liquidation, from a query without the large join. That table knows
        // nothing of the restrictions, hence the other branch.
        case slFournisseur:
            // A restricted user: the suppliers of the liquidations he sees.
            if (RestrictionService() != 0 || RestrictionDomaine() != 0 || RestrictionActivite() != 0)
                sql = QStringLiteral("SELECT DISTINCT F.FOURNISSEUR_ID, F.RAISON_SOCIALE ") + base +
                      QStringLiteral(" ORDER BY F.RAISON_SOCIALE");
            else
                sql = QStringLiteral("SELECT F.FOURNISSEUR_ID, F.RAISON_SOCIALE FROM FOURNISSEUR_TRAVAILLE_AVEC FT JOIN "
                                     "FOURNISSEURS F ON F.FOURNISSEUR_ID = FT.FOURNISSEUR_ID WHERE FT.ETABLISSEMENT_ID = "
                                     ":ETABLISSEMENT_ID ORDER BY F.RAISON_SOCIALE");
            break;
        case slEngagement:
            sql = QStringLiteral("SELECT DISTINCT E.ENGAGEMENT_ID, CONCAT(E.NUMERO, ' - ', F.RAISON_SOCIALE), "
                                 "E.NUMERO ") +
                  base + QStringLiteral(" AND E.ENGAGEMENT_ID IS NOT NULL ORDER BY E.NUMERO");
            break;
        case slNoFacture:
            // The number is selected twice because it is both the value and the label: this
            // selection compares text, not an id.
            sql = QStringLiteral("SELECT DISTINCT L.NO_FACTURE, L.NO_FACTURE ") + base +
                  QStringLiteral(" AND COALESCE(L.NO_FACTURE, '') <> '' ORDER BY L.NO_FACTURE");
            break;
        default:
            return valeurs;
    }
    try {
        auto q = db::NewStatement(Connexion(), sql);
        lier(*q, ValeursCommunes());
        q->Open();
        // Rows are appended while reading, so if an error comes part way the caller receives the
        // rows already read and the log gets the warning. No exception of the standard hierarchy
        // leaves this method.
        for (q->First(); !q->Eof(); q->Next()) valeurs.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    } catch (const std::exception& e) {
        Journaliser('W', QStringLiteral("PILVO : Impossible de remplir la Combo de sélection"),
                    QString::fromUtf8(e.what()) + QStringLiteral(" TdmLiquidations.RemplirValeursSelection"));
    }
    return valeurs;
}

// ---------------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------------

void TdmLiquidations::CreerTableTemporaireMarche() {
    // The table lives as long as the connection, so it is created once and then emptied and
    // refilled. It covers the establishment's unmandated liquidations without the restrictions or
    // the selection; those apply where the table is joined to L. Each query that joins it needs a
    // refill first, or it reads the state of an earlier build.
    db::Connection& c = Connexion();
    // Not transactional: the list's reads start and roll back a transaction around it.
    db::Run(c, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + kTableMarche +
                   QStringLiteral(" (LIQUIDATION_ID INT NOT NULL, LIQUIDATION_AFFECTATION_ID INT NOT NULL, "
                                  "NOMENCLATURE_MARCHE_ID INT NOT NULL, LMEPCP VARCHAR(1) NOT NULL, "
                                  "LMMONTANT DECIMAL(18,4), RMCODE VARCHAR(8), RMLIBELLE VARCHAR(30), "
                                  "PALIBABREG VARCHAR(15), PALIBELLE VARCHAR(60), PRIMARY KEY (LIQUIDATION_ID, "
                                  "LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, LMEPCP)) ENGINE=MEMORY"));
    // DELETE and not TRUNCATE: in MySQL a TRUNCATE commits the current transaction implicitly.
    db::Run(c, QStringLiteral("DELETE FROM ") + kTableMarche);
    // LEFT() cuts the texts to the widths of the columns created above, since an over-long value
    // would be refused in strict SQL mode. The widths appear in both statements and must change
    // together. Heading and procedure are LEFT JOINs, so a split row lacking either is kept with
    // NULLs.
    db::Run(c,
            QStringLiteral("INSERT INTO ") + kTableMarche +
                QStringLiteral(" SELECT LA.LIQUIDATION_ID, LA.LIQUIDATION_AFFECTATION_ID, LSM.NOMENCLATURE_MARCHE_ID, "
                               "LSM.EPCP, LSM.MONTANT, LEFT(RM.CODE, 8), LEFT(RM.LIBELLE, 30), "
                               "LEFT(PA.LIBELLE_ABREGE, 15), LEFT(PA.LIBELLE, 60) FROM LIQUIDATIONS L "
                               "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID "
                               "JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = "
                               "LA.LIQUIDATION_AFFECTATION_ID "
                               "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
                               "LEFT JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
                               "LEFT JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID "
                               "WHERE L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND L.MANDAT_ID IS NULL"),
            {{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}});
}

// Returns the selection's condition, starting with " AND ", to append to FiltreAttente. The simple
// kinds use :SELECTION, which Valeurs binds: an integer id for those up to the commitment, a text
// for the invoice number. An unknown kind adds no condition and leaves the pending list whole.
QString TdmLiquidations::FragmentSelection(int kind, const ConditionList& conditions, const CritereList& criteres,
                                           const OperateurList& operateurs) const {
    switch (kind) {
        case slService:
            return QStringLiteral(" AND SR.SERVICE_REFERENCE_ID = :SELECTION");
        case slDomaine:
            return QStringLiteral(" AND I.DOMAINE_ID = :SELECTION");
        case slActivite:
            return QStringLiteral(" AND I.ACTIVITE_ID = :SELECTION");
        case slCompte:
            return QStringLiteral(" AND I.COMPTE_ID = :SELECTION");
        case slFournisseur:
            return QStringLiteral(" AND L.FOURNISSEUR_ID = :SELECTION");
        case slEngagement:
            return QStringLiteral(" AND L.ENGAGEMENT_ID = :SELECTION");
        // INSTR looks for the text at any position: typing "f12" finds "2024-F123". COALESCE turns
        // a missing number into an empty text.
        case slNoFacture:
            // Contains the typed text, letter case ignored; the text's own "%" or "_" are plain characters.
            return QStringLiteral(" AND INSTR(UPPER(COALESCE(L.NO_FACTURE, '')), UPPER(:SELECTION)) > 0");
        case slIncompletes:
            // A payee whose link to the supplier is gone has no bank data at all: incomplete, as the
            // mandating leaves him waiting.
            return QStringLiteral(" AND ((L.TIERS_ID IS NOT NULL AND (RC.FOURNISSEUR_ID IS NULL OR RC.RIB_OK = 'N')) "
                                  "OR (L.TIERS_ID IS NULL AND F.RIB_OK = 'N'))");
        case slAvancee: {
            // An advanced selection without conditions means the whole pending list; going on
            // would leave " AND " with nothing behind it.
            if (conditions.empty()) return QString();
            QString clause = ClauseSQL(conditions, criteres, operateurs);
            // The markers can only be resolved against the alias TT. DefinirRequeteGrilleVisu
            // guarantees the join by setting split_ when a condition uses a marked criterion;
            // without it the query would name an unknown table.
            clause.replace(QStringLiteral("<$$RUBRIQUE$$>"), QStringLiteral("TT.RMCODE"));
            clause.replace(QStringLiteral("<$$PROCEDURE$$>"), QStringLiteral("TT.PALIBELLE"));
            return QStringLiteral(" AND ") + clause;
        }
        default:
            return QString();
    }
}

// Several stored codes can answer to one choice: olDAOComptable covers 'M' and 'D'. Any other
// value adds no filter, which is how the origins are shown together.
QString TdmLiquidations::FiltreOrigine(int originKind) {
    switch (originKind) {
        case olInterne:
            return QStringLiteral(" AND L.ORIGINE = 'I'");
        case olDAOComptable:
            return QStringLiteral(" AND L.ORIGINE IN ('M', 'D')");
        case olRegisseur:
            return QStringLiteral(" AND L.ORIGINE = 'R'");
        case olExtourne:
            return QStringLiteral(" AND L.ORIGINE = 'P'");
        default:
            return QString();
    }
}

// Tells whether the grid must join the split table although the user did not ask for the split. A
// position outside the list, negative or too high, is passed over, so the access by index stays
// within bounds.
bool TdmLiquidations::AvecCritereMarche(const ConditionList& conditions, const CritereList& criteres) {
    for (const objConditionSelection& c : conditions)
        if (c.critere >= 0 && c.critere < static_cast<int>(criteres.size()) &&
            criteres[static_cast<std::size_t>(c.critere)].EstPlaceholder())
            return true;
    return false;
}

QString TdmLiquidations::SelectGrille() const {
    // The amount column: for a selection by service, domain, activity or account, only the part of the
    // liquidation charged to it.
    QString montant;
    // The amount is computed in a subquery because the outer joins repeat rows. A liquidation with
    // lines of 60 and 40 and two split rows gives four joined rows: a SUM over them would show
    // 200, the subquery shows 100. For a selection on the service of the first line, it shows 60.
    switch (kind_) {
        case slService:
            montant = QStringLiteral("(SELECT SUM(LM.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LM JOIN IMPUTATIONS IM "
                                     "ON IM.IMPUTATION_ID = LM.IMPUTATION_ID JOIN SERVICES SM ON SM.SERVICE_ID = "
                                     "IM.SERVICE_ID WHERE LM.LIQUIDATION_ID = L.LIQUIDATION_ID AND "
                                     "SM.SERVICE_REFERENCE_ID = :SELECTION)");
            break;
        case slDomaine:
        case slActivite:
        case slCompte: {
            // The column name is one of three constants chosen here and the value stays a bound
            // parameter, so no user text enters the SQL.
            const QString colonne = kind_ == slDomaine     ? QStringLiteral("DOMAINE_ID")
                                    : kind_ == slActivite ? QStringLiteral("ACTIVITE_ID")
                                                          : QStringLiteral("COMPTE_ID");
            montant = QStringLiteral("(SELECT SUM(LM.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LM JOIN IMPUTATIONS IM "
                                     "ON IM.IMPUTATION_ID = LM.IMPUTATION_ID WHERE LM.LIQUIDATION_ID = "
                                     "L.LIQUIDATION_ID AND IM.") +
                      colonne + QStringLiteral(" = :SELECTION)");
            break;
        }
        default:
            montant = kTotalLiquidation;
    }
    // One row per liquidation, whatever the number of lines or split rows joined. MIN() picks one
    // value for the columns that can differ between lines: with "S1 - 606" and "S2 - 615" the grid
    // shows "S1 - 606". The Tri... columns exist for sorting, and the aliases are a contract with
    // OrdreGrille, the display handlers and the comparison with the opened liquidation.
    return QStringLiteral("SELECT L.LIQUIDATION_ID AS Liquidation_id, L.NUMERO AS Numero, MIN(") + kImputationTexte +
           QStringLiteral(") AS Imputation, ") + montant +
           QStringLiteral(" AS MontantLiquidation, MIN(F.RAISON_SOCIALE) AS Fournisseur, MIN(OL.LIBELLE) AS Origine, "
                          "MIN(F.RIB_OK) AS RibOkFournisseur, MIN(RC.RIB_OK) AS RibOkTiers, MIN(E.NUMERO) AS "
                          "Engagement, MIN(L.DATE_SAISIE) AS DateSaisie, MIN(L.ORIGINE) AS CodeOrigine, "
                          "MIN(L.DEMATERIALISE) AS Dematerialise, MIN(SR.TYPE_SERVICE) AS TriTypeService, "
                          "MIN(SR.ORDRE) AS TriOrdreService, MIN(SR.CODE) AS TriService, MIN(CR.NUMERO) AS TriCompte "
                          "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                          "L.LIQUIDATION_ID ") +
           kJointuresLigne + kJointuresLiquidation +
           (split_ ? QStringLiteral("JOIN ") + kTableMarche + QStringLiteral(" TT ON TT.LIQUIDATION_ID = L.LIQUIDATION_ID ")
                   : QString()) +
           QStringLiteral("WHERE ") + FiltreAttente() + fragment_ + QStringLiteral(" GROUP BY L.LIQUIDATION_ID");
}

// Gives the aliases of SelectGrille to sort by. Any sort ends with the number and then the id; the
// id is unique per row, so the order is total. A paged read needs that: with ties left open, a row
// could appear on two pages or on none. Sorting by number takes the default branch, where these
// two keys suffice.
std::vector<db::OrderKey> TdmLiquidations::OrdreGrille(int order) {
    std::vector<QString> colonnes;
    switch (order) {
        case tlServiceCompte:
            colonnes = {QStringLiteral("TriTypeService"), QStringLiteral("TriOrdreService"),
                        QStringLiteral("TriService"), QStringLiteral("TriCompte")};
            break;
        case tlCompte:
            colonnes = {QStringLiteral("TriCompte")};
            break;
        case tlFournisseur:
            colonnes = {QStringLiteral("Fournisseur")};
            break;
        case tlMontant:
            colonnes = {QStringLiteral("MontantLiquidation")};
            break;
        case tlEngagement:
            colonnes = {QStringLiteral("Engagement")};
            break;
        case tlOrigine:
            colonnes = {QStringLiteral("Origine"), QStringLiteral("CodeOrigine")};
            break;
        default:
            break;
    }
    colonnes.push_back(QStringLiteral("Numero"));
    colonnes.push_back(QStringLiteral("Liquidation_id"));
    std::vector<db::OrderKey> cles;
    for (const QString& c : colonnes) cles.push_back({c, false});
    return cles;
}

// Fixes the selection and redefines the grid query, which is left closed for the caller to open.
// The members are set before any SQL is built because SelectGrille and Valeurs read them instead
// of taking arguments.
void TdmLiquidations::DefinirRequeteGrilleVisu(int kind, const QString& value, bool splitFlag,
                                               const ConditionList& conditions, const CritereList& criteria,
                                               const OperateurList& operators, int originKind, int order) {
    kind_ = kind;
    value_ = value;
    // Conditions sent along with a simple selection are dropped, so that they cannot influence the
    // split test or the bound values.
    conditions_ = kind == slAvancee ? conditions : ConditionList();
    criteres_ = criteria;
    operateurs_ = operators;
    // Relies on conditions_ and criteres_ having been set just above. A criterion on the market
    // heading or procedure forces the join even when splitFlag is false.
    split_ = splitFlag || (kind == slAvancee && AvecCritereMarche(conditions_, criteres_));
    if (split_) CreerTableTemporaireMarche();
    fragment_ = FragmentSelection(kind, conditions_, criteres_, operateurs_) + FiltreOrigine(originKind);
    // An order outside the known range keeps the previous one. The test assumes that the tl
    // constants are contiguous from tlNumero to tlOrigine.
    if (order >= tlNumero && order <= tlOrigine) order_ = order;
    fermer(qrGrilleVisu);
    // The text is set before the binding, because lier looks the parameters up in the query
    // itself. SelectGrille depends on members alone, so the second call returns the same text as
    // the first.
    qrGrilleVisu.SetSQL(SelectGrille(), OrdreGrille(order_));
    lier(qrGrilleVisu, Valeurs(SelectGrille()));
}

// Assembles the values for a statement built from the current selection. The sql argument matters
// to the advanced selection, whose parameters are discovered in the text.
db::NamedValues TdmLiquidations::Valeurs(const QString& sql) const {
    db::NamedValues v = ValeursCommunes();
    // Relies on the sl constants running without a gap from slService to slEngagement, the kinds
    // whose value is an id. " 12 " gives 12; a text that is not a number gives 0.
    if (kind_ >= slService && kind_ <= slEngagement) {
        v.push_back({QStringLiteral("SELECTION"), static_cast<long long>(value_.trimmed().toLongLong())});
    } else if (kind_ == slNoFacture) {
        v.push_back({QStringLiteral("SELECTION"), value_.trimmed()});
    } else if (kind_ == slAvancee && !conditions_.empty()) {
        // The advanced selection's values, typed by their criteria, read off a statement of the same text.
        db::Query porteur(nullptr, sql);
        // This query has no connection and is not opened: it serves to parse the text and to
        // receive the typed values. The parameters whose names start with SELAV are then copied
        // out, so the same values can be bound to the grid query, which is of another type, and to
        // the list query.
        LierParametresSelection(porteur, conditions_, criteres_, operateurs_);
        for (int i = 0; i < porteur.ParamCount(); ++i) {
            const db::Param& p = porteur.Params(i);
            if (p.Name().startsWith(QLatin1String("SELAV"))) v.push_back({p.Name(), p.GetValue()});
        }
    }
    return v;
}

// Defines the detailed list on top of the current grid selection. It wraps the grid's SQL as the
// derived table G, so the filter fragment is the one DefinirRequeteGrilleVisu stored, and that
// method must have run before. The query is set and bound but not opened.
void TdmLiquidations::DefinirRequeteListe(int kind, const QString& value, bool splitFlag, int originKind, int order) {
    (void)originKind;  // the kept fragment already holds the origin filter
    if (kind != kind_ || value != value_) {
        kind_ = kind;
        value_ = value;
    }
    if (order >= tlNumero && order <= tlOrigine) order_ = order;
    // The table may be needed twice over: by the split columns of this list (splitFlag) or by the
    // grid query inside it (split_). Either one is enough to require a refill.
    if (splitFlag || split_) CreerTableTemporaireMarche();
    // The liquidations of the list, in the list's order: the list's own query is the first table.
    const QString grille = SelectGrille();
    QString ordre;
    // Each key leaves a trailing comma, as both forms of the list add further sort columns after
    // it.
    for (const db::OrderKey& k : OrdreGrille(order_)) ordre += QStringLiteral("G.") + k.column + QStringLiteral(", ");
    QString sql;
    const QString jointureGrille = QStringLiteral("FROM (") + grille +
                                   QStringLiteral(") G JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = G.Liquidation_id "
                                                  "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                                                  "L.LIQUIDATION_ID ") +
                                   kJointuresLigne + kJointuresLiquidation;
    // The lines a selection by service, domain, activity or account shows are those of that element;
    // the other selections keep every line of the listed liquidations.
    QString lignes;
    // The derived table already limits which liquidations appear, but the join to LI brings back
    // their lines in full. For a selection on one domain, a liquidation with a line of 60 in it
    // and one of 40 elsewhere lists just the 60. Only the kind is needed here, hence the empty
    // arguments.
    if (kind_ >= slService && kind_ <= slCompte) lignes = FragmentSelection(kind_, {}, {}, {});
    if (!splitFlag) {
        // One row per liquidation line: montant is the line's amount, while MontantLiquidation
        // repeats the total on each row of the same liquidation. Lines of 60 and 40 give two rows
        // that both carry 100, so the total must not be added up over rows. "WHERE 1 = 1" lets the
        // optional fragment start with " AND ".
        sql = QStringLiteral(
                  "SELECT L.NUMERO AS NumeroLiquidation, ") +
              kImputationTexte +
              QStringLiteral(
                  " AS Imputation, SR.CODE AS Service, D.CODE AS Domaine, A.CODE AS Activite, L.NB_PIECES AS "
                  "NbPieces, LI.MONTANT AS montant, L.REFERENCE AS Reference, L.NO_FACTURE AS noFacture, L.PARTIELLE "
                  "AS Partielle, L.ORIGINE AS Origine, L.LIQUIDATION_ID AS Liquidation_id, L.DATE_SAISIE AS "
                  "DateLiquidation, ") +
              kTotalLiquidation +
              QStringLiteral(
                  " AS MontantLiquidation, CO.COMPTE_ID AS Compte_id, L.FOURNISSEUR_ID, F.RAISON_SOCIALE AS "
                  "RaisonSocialeFour, F.RIB_OK AS RibFOk, F.RIB AS RibFour, RC.RIB_OK AS RibTOk, RC.RIB AS RibTiers, "
                  "CR.NUMERO AS compte, T.RAISON_SOCIALE AS RaisonSocialeTiers, F.MODE_PAIEMENT_ID AS "
                  "ModePaiementFournisseur, RC.MODE_PAIEMENT_ID AS ModePaiementTiers, E.NUMERO AS NumEngagement, "
                  "L.EURO_ID AS euro_id, EU.MONTANT_SAISIE AS MontantEuro, EU.E_EMISSION AS EmissionEuro, "
                  "EU.E_REGLEMENT AS ReglementEuro, OL.LIBELLE AS OrigineLib, F.IBAN AS IBANFour, F.BIC AS BICFour, "
                  "F.SEPA AS SEPAFour, RC.SEPA AS SEPATiers, RC.IBAN AS IBANTiers, RC.BIC AS BICTiers, "
                  "L.DEMATERIALISE AS dematerialise, T.VILLE AS VilleTiers ") +
              jointureGrille + QStringLiteral("LEFT JOIN EUROS EU ON EU.EURO_ID = L.EURO_ID WHERE 1 = 1") + lignes +
              QStringLiteral(" ORDER BY ") + ordre +
              QStringLiteral("SR.CODE, D.CODE, A.CODE, LI.LIQUIDATION_IMPUTATION_ID");
    } else {
        // One row per split entry: the GROUP BY folds the budget lines joined by LI, which would
        // otherwise repeat each entry. Two lines and three entries join into six rows and come out
        // as three. Column5 is the liquidation's total, repeated on these rows; MontantMarche is
        // the entry's own amount.
        sql = QStringLiteral("SELECT L.NUMERO AS NumeroLiquidation, MIN(") + kImputationTexte +
              QStringLiteral(") AS Imputation, MIN(SR.CODE) AS Service, MIN(CR.NUMERO) AS Compte, ") +
              kTotalLiquidation +
              QStringLiteral(
                  " AS Column5, L.REFERENCE AS Reference, L.NO_FACTURE AS noFacture, L.PARTIELLE AS Partielle, "
                  "L.LIQUIDATION_ID AS Liquidation_id, L.DATE_SAISIE AS DateLiquidation, F.RAISON_SOCIALE AS "
                  "RaisonSocialeFour, MIN(E.NUMERO) AS NumEngagement, TT.RMCODE AS CodeRubrique, TT.RMLIBELLE AS "
                  "LibRubrique, TT.PALIBABREG AS LibProcedure, TT.LMEPCP AS EPCP, TT.LMMONTANT AS MontantMarche, "
                  "OL.LIBELLE AS OrigineLib, L.DEMATERIALISE AS dematerialise ") +
              jointureGrille + QStringLiteral("JOIN ") + kTableMarche +
              QStringLiteral(" TT ON TT.LIQUIDATION_ID = L.LIQUIDATION_ID WHERE 1 = 1") + lignes +
              QStringLiteral(" GROUP BY L.LIQUIDATION_ID, TT.LIQUIDATION_AFFECTATION_ID, TT.NOMENCLATURE_MARCHE_ID, "
                             "TT.LMEPCP ORDER BY ") +
              (order_ == tlMontant ? QStringLiteral("TT.LMMONTANT, L.NUMERO, ") : ordre) +
              QStringLiteral("TT.RMCODE, TT.NOMENCLATURE_MARCHE_ID, TT.LMEPCP");
    }
    fermer(qrListeLiquidations);
    qrListeLiquidations.SetSQL(sql);
    lier(qrListeLiquidations, Valeurs(sql));
}

// Gives -1 when the grid is closed or empty. RelireLiquidation, OuvrirInfosMarche and the
// deletions without argument pass this value on as an id without testing it.
std::int64_t TdmLiquidations::GetCurrentLiquidation() {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return -1;
    return qrGrilleVisu.FieldByName(QStringLiteral("Liquidation_id")).AsLargeInt();
}

// Does nothing on a closed grid, and the outcome of the search is not reported to the caller.
void TdmLiquidations::SetCurrentLiquidation(std::int64_t id) {
    if (!qrGrilleVisu.Active()) return;
    qrGrilleVisu.LocateRow(QStringLiteral("Liquidation_id"), db::Value(static_cast<long long>(id)));
}

// Moves to the neighbour of the current row: the next one, or the previous one at the end of the
// list. It works on the rows still loaded, so it has to run before the grid is read again.
void TdmLiquidations::PositionnerApresSuppression() {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return;
    // On the last loaded row, Next would report the end although the server has more. With 50 rows
    // loaded and the cursor on the 50th, fetching first lets it go to the 51st; without that it
    // would fall back to the 49th.
    if (qrGrilleVisu.RecNo() >= qrGrilleVisu.RecordCount() && qrGrilleVisu.CanFetchMore()) qrGrilleVisu.FetchMore();
    qrGrilleVisu.Next();
    if (qrGrilleVisu.Eof()) qrGrilleVisu.Prior();
}

// Adds up the grid's own amount column, so after a selection by service, domain, activity or
// account the total covers the selected element's share. A closed grid gives zero.
Currency TdmLiquidations::TotalListe() {
    if (!qrGrilleVisu.Active()) return Currency();
    return qrGrilleVisu.Sum(QStringLiteral("MontantLiquidation"));
}

// Compares the liquidation opened in qrLiquidation with the grid's current row, to tell what has
// changed since the grid was read. OuvrirLiquidation or RelireLiquidation must have run before.
// The tests go from the strongest finding to the weakest: a mandated liquidation is reported as
// such even if its amount has changed too.
int TdmLiquidations::ComparerLiquidationCourante(int selectionKind) {
    db::Query& d = qrLiquidation;
    // An empty result also arises when the liquidation now falls outside the user's restrictions,
    // as OuvrirLiquidation filters on them.
    if (!d.Active() || d.IsEmpty()) return clSupprimee;
    if (!d.FieldByName(QStringLiteral("mandat_id")).IsNull()) return clMandatee;
    // With no row to compare against, no difference is reported.
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return clIdentique;
    db::Dataset& l = qrGrilleVisu;
    if (l.FieldByName(QStringLiteral("Imputation")).AsString().trimmed() !=
        d.FieldByName(QStringLiteral("Imputation")).AsString().trimmed())
        return clModifiee;
    // A selection by element shows only the element's part of the amount, and the incomplete
    // bank-data selection does not compare it either.
    const bool montantPartiel = selectionKind >= slService && selectionKind <= slCompte;
    if (selectionKind != slIncompletes && !montantPartiel &&
        l.FieldByName(QStringLiteral("MontantLiquidation")).AsCurrency() !=
            d.FieldByName(QStringLiteral("MONTANT_LIQUIDATION")).AsCurrency())
        return clModifiee;
    if (l.FieldByName(QStringLiteral("Fournisseur")).AsString().trimmed() !=
        d.FieldByName(QStringLiteral("RaisonSocialeFour")).AsString().trimmed())
        return clModifiee;
    return clIdentique;
}

// ---------------------------------------------------------------------------------------------
// One liquidation
// ---------------------------------------------------------------------------------------------

void TdmLiquidations::OuvrirLiquidation(std::int64_t id) {
    fermer(qrLiquidation);
    qrLiquidation.SetSQL(
        QStringLiteral(
            "SELECT L.LIQUIDATION_ID AS Liquidation_id, L.ENGAGEMENT_ID AS engagement_id, L.NB_PIECES AS nb_pieces, "
            "L.REFERENCE AS reference, L.TIERS_ID AS tiers_id, L.COMMENTAIRE AS commentaire, L.PARTIELLE AS "
            "partielle, L.MANDAT_ID AS mandat_id, L.FOURNISSEUR_ID AS Fournisseur_id, L.NUMERO AS Numero, "
            "F.RAISON_SOCIALE AS RaisonSocialeFour, MIN(") +
        kImputationTexte +
        QStringLiteral(") AS Imputation, T.RAISON_SOCIALE AS RaisonSocialeTiers, T.VILLE AS ville, RC.RIB_OK AS "
                       "RIB_OK, E.NUMERO AS NumEngagement, E.REFERENCE AS RefEngagement, SUM(LI.MONTANT) AS "
                       "MONTANT_LIQUIDATION, L.EURO_ID AS euro_id, EU.MONTANT_SAISIE AS montant_saisie, "
                       "EU.E_EMISSION AS e_emission, EU.E_REGLEMENT AS e_reglement, MIN(LA.MARCHE) AS marche, "
                       "L.NO_FACTURE AS NO_FACTURE, L.ORIGINE AS CodeOrigine, L.DEMATERIALISE AS DEMATERIALISE, "
                       "L.DATE_SAISIE AS DATE_SAISIE, OL.LIBELLE AS Origine "
                       "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID ") +
        kJointuresLigne + kJointuresLiquidation +
        QStringLiteral("LEFT JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID "
                       "LEFT JOIN EUROS EU ON EU.EURO_ID = L.EURO_ID WHERE L.LIQUIDATION_ID = :LIQUIDATION_ID AND "
                       "L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID") +
        FragmentRestrictions(QStringLiteral("LIQUIDATIONS_IMPUTATIONS"), QStringLiteral("LIQUIDATION_ID"),
                             QStringLiteral("L.LIQUIDATION_ID")) +
        QStringLiteral(" GROUP BY L.LIQUIDATION_ID ORDER BY L.LIQUIDATION_ID"));
    db::NamedValues v = ValeursCommunes();
    v.push_back({QStringLiteral("LIQUIDATION_ID"), static_cast<long long>(id)});
    lier(qrLiquidation, v);
    qrLiquidation.Open();
}

void TdmLiquidations::RelireLiquidation() { OuvrirLiquidation(GetCurrentLiquidation()); }

void TdmLiquidations::OuvrirInfosMarche() { OuvrirInfosMarche(GetCurrentLiquidation()); }

// Reads the split recorded for a liquidation. Rows come sorted by nomenclature and EPCP, and
// SupprimerLiquidationSurMarche lowers the totals in that order, so two such runs touch common
// totals in the same sequence.
void TdmLiquidations::OuvrirInfosMarche(std::int64_t liquidationId) {
    fermer(qrInfosMarche);
    qrInfosMarche.SetSQL(QStringLiteral(
        "SELECT LSM.NOMENCLATURE_MARCHE_ID AS Nomenclature_Marche_id, LSM.EPCP AS EPCP, LSM.MONTANT AS Montant, "
        "NM.RUBRIQUE_MARCHE_ID AS Rubrique_marche_id, NM.PROCEDURE_ACHAT_ID AS Procedure_achat_id "
        "FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = "
        "LA.LIQUIDATION_AFFECTATION_ID JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = "
        "LSM.NOMENCLATURE_MARCHE_ID WHERE LA.LIQUIDATION_ID = :Liquidation_id "
        "ORDER BY LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP"));
    lier(qrInfosMarche, {{QStringLiteral("Liquidation_id"), static_cast<long long>(liquidationId)}});
    qrInfosMarche.Open();
}

// Read to consume or close the commitment's split: locked, so that what another user's liquidation
// consumed meanwhile is read as he left it.
void TdmLiquidations::OuvrirInfosMarcheEng(std::int64_t engagementId) {
    fermer(qrInfosMarcheEng);
    // The FOR UPDATE locks last until the transaction ends, so this must be called inside the
    // transaction that then changes the split; outside one they would be released at once.
    qrInfosMarcheEng.SetSQL(QStringLiteral(
        "SELECT ESM.NOMENCLATURE_MARCHE_ID AS Nomenclature_Marche_id, ESM.EPCP AS EPCP, ESM.MONTANT AS Montant, "
        "NM.RUBRIQUE_MARCHE_ID AS Rubrique_marche_id, NM.PROCEDURE_ACHAT_ID AS Procedure_achat_id "
        "FROM ENGAGEMENT_SUR_MARCHE ESM JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = "
        "ESM.NOMENCLATURE_MARCHE_ID WHERE ESM.ENGAGEMENT_ID = :engagement_id "
        "ORDER BY ESM.NOMENCLATURE_MARCHE_ID, ESM.EPCP FOR UPDATE"));
    lier(qrInfosMarcheEng, {{QStringLiteral("engagement_id"), static_cast<long long>(engagementId)}});
    qrInfosMarcheEng.Open();
}

// Lists the payees linked to a supplier. RIB_OK is taken from the link and not from the payee,
// since one payee can be tied to several suppliers with different bank data.
void TdmLiquidations::OuvrirTiers(std::int64_t fournisseurId) {
    fermer(qrTiersduFournisseur);
    qrTiersduFournisseur.SetSQL(QStringLiteral(
        "SELECT T.TIERS_ID, T.RAISON_SOCIALE, T.VILLE, R.RIB_OK FROM RECOUVRE R JOIN TIERS T ON T.TIERS_ID = "
        "R.TIERS_ID WHERE R.FOURNISSEUR_ID = :FOURNISSEUR_ID ORDER BY T.RAISON_SOCIALE, T.TIERS_ID"));
    lier(qrTiersduFournisseur, {{QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId)}});
    qrTiersduFournisseur.Open();
}

// Offers the commitments still open to liquidation: not marked as totally liquidated and with
// something left. The remainder is judged on the sum of the lines, so a commitment with 30 left on
// one line and 0 on the other is kept, and one with 0 on both is left out.
void TdmLiquidations::OuvrirEngagements() {
    fermer(qrEngagements);
    qrEngagements.SetSQL(
        QStringLiteral("SELECT E.ENGAGEMENT_ID AS engagement_id, E.NUMERO AS numero, E.REFERENCE AS reference, "
                       "E.LIQUIDATION_TOTALE AS liquidation_totale, E.MARCHE AS marche, E.FOURNISSEUR_ID AS "
                       "fournisseur_id, F.RAISON_SOCIALE AS raison_sociale, SUM(EI.MONTANT_DISPONIBLE) AS "
                       "MontantEngagement FROM ENGAGEMENTS E JOIN ENGAGEMENT_IMPUTE EI ON EI.ENGAGEMENT_ID = "
                       "E.ENGAGEMENT_ID LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID "
                       "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.LIQUIDATION_TOTALE = 'N'") +
        FragmentRestrictions(QStringLiteral("ENGAGEMENT_IMPUTE"), QStringLiteral("ENGAGEMENT_ID"),
                             QStringLiteral("E.ENGAGEMENT_ID")) +
        QStringLiteral(" GROUP BY E.ENGAGEMENT_ID HAVING SUM(EI.MONTANT_DISPONIBLE) > 0 ORDER BY E.NUMERO, "
                       "E.ENGAGEMENT_ID"));
    lier(qrEngagements, ValeursCommunes());
    qrEngagements.Open();
}

// One row per budget line of the commitment with what it has available. TotalEngagement is the
// same sum on each row, which spares a second query for the commitment's remainder.
void TdmLiquidations::OuvrirImputationsEngagement(std::int64_t engagementId) {
    fermer(qrImputationsEngagement);
    qrImputationsEngagement.SetSQL(QStringLiteral(
        "SELECT EI.IMPUTATION_ID AS Imputation_id, I.SERVICE_ID AS ServiceId, SR.CODE AS ServiceCode, I.DOMAINE_ID "
        "AS DomaineId, D.CODE AS DomaineCode, I.ACTIVITE_ID AS ActiviteId, A.CODE AS ActiviteCode, "
        "EI.MONTANT_DISPONIBLE AS MontantEngagement, (SELECT SUM(X.MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE X "
        "WHERE X.ENGAGEMENT_ID = EI.ENGAGEMENT_ID) AS TotalEngagement, CO.COMPTE_REFERENCE_ID AS CompteReferenceId, "
        "CR.NUMERO AS CompteNumero FROM ENGAGEMENT_IMPUTE EI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = EI.IMPUTATION_ID "
        "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
        "S.SERVICE_REFERENCE_ID LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON "
        "A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES CO ON CO.COMPTE_ID = I.COMPTE_ID LEFT JOIN "
        "COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID WHERE EI.ENGAGEMENT_ID = "
        ":ENGAGEMENT_ID ORDER BY SR.CODE, D.CODE, A.CODE, EI.IMPUTATION_ID"));
    lier(qrImputationsEngagement, {{QStringLiteral("ENGAGEMENT_ID"), static_cast<long long>(engagementId)}});
    qrImputationsEngagement.Open();
}

// A domain or activity of -1 stands for "none" and is bound as NULL. The comparison uses <=>,
// MySQL's null-safe equality, because "= NULL" matches nothing: (12, -1, 5) finds the line of
// service 12 and activity 5 that has no domain.
Currency TdmLiquidations::DisponibleImputation(int serviceId, int domaineId, int activiteId) {
    return db::ScalarCurrency(
        Connexion(),
        QStringLiteral("SELECT ") + DisponibleSQL(FormuleDisponible::Depense, QStringLiteral("I"), true) +
            QStringLiteral(" FROM IMPUTATIONS I WHERE I.SERVICE_ID = :S AND I.DOMAINE_ID <=> :D AND "
                           "I.ACTIVITE_ID <=> :A"),
        {{QStringLiteral("S"), serviceId},
         {QStringLiteral("D"), domaineId == -1 ? db::Value() : db::Value(domaineId)},
         {QStringLiteral("A"), activiteId == -1 ? db::Value() : db::Value(activiteId)}});
}

// The meaning is inverted between data and display: a flag 'N' (bank data not in order) shows
// "Oui" in the incomplete column, and anything else shows blank. The payee's flag takes
// precedence; the supplier's is used when the payee's is NULL.
QString TdmLiquidations::IncompleteGetText(db::Dataset& liste) {
    if (!liste.Active() || liste.IsEmpty()) return QString();
    const db::Field& tiers = liste.FieldByName(QStringLiteral("RibOkTiers"));
    const QString drapeau = tiers.IsNull() ? liste.FieldByName(QStringLiteral("RibOkFournisseur")).AsString()
                                           : tiers.AsString();
    return drapeau.trimmed() == QLatin1String("N") ? QStringLiteral("Oui") : QString();
}

// Shows "Oui" for 'O' and blank for any other value, NULL included.
QString TdmLiquidations::DematerialiseGetText(db::Dataset& liste) {
    if (!liste.Active() || liste.IsEmpty()) return QString();
    const db::Field& f = liste.FieldByName(QStringLiteral("Dematerialise"));
    return !f.IsNull() && f.AsString() == QLatin1String("O") ? QStringLiteral("Oui") : QString();
}

// ---------------------------------------------------------------------------------------------
// Writes
// ---------------------------------------------------------------------------------------------

std::int64_t TdmLiquidations::ExecuteQuery(const QString& sql, const db::NamedValues& values, const QString& logText,
                                           const std::function<void(const QString&)>& surDoublon) {
    try {
        return db::Run(Connexion(), sql, values);
    } catch (const db::DbDuplicateKey& e) {
        Journaliser('W', QStringLiteral("PILVO : ") + logText,
                    QString::fromUtf8(e.what()) + QStringLiteral("(TdmLiquidations.ExecuteQuery"));
        // If the callback throws, that exception leaves the method and the rethrow below is not
        // reached. If it returns, or if none was given, the original duplicate-key error goes up.
        if (surDoublon) surDoublon(QString::fromUtf8(e.what()));
        throw;
    } catch (const db::DbLockTimeout&) {
        throw EDBRetenter(kBaseImpossible);
    } catch (const db::DbError& e) {
        Journaliser('W', QStringLiteral("PILVO : ") + logText,
                    QString::fromUtf8(e.what()) + QStringLiteral("(TdmLiquidations.ExecuteQuery"));
        throw;
    }
}

void TdmLiquidations::SupprimerLiquidationCourante() { SupprimerLiquidation(GetCurrentLiquidation()); }

// Deletes a liquidation and what hangs from it, and gives its amounts back to the market totals.
// It neither starts nor commits a transaction, so the caller must supply one: the checks, the
// totals and the four deletions have to stand or fall together. SupprimerAvecReprises is the entry
// with retries.
void TdmLiquidations::SupprimerLiquidation(std::int64_t id) {
    OuvrirLiquidation(id);
    // Locking read of the row: a mandate another user is writing on it is waited for.
    auto etat = db::OpenStatement(Connexion(),
                                  QStringLiteral("SELECT MANDAT_ID, ORIGINE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :ID "
                                                 "FOR UPDATE"),
                                  {{QStringLiteral("ID"), static_cast<long long>(id)}});
    // The checks use the row read under lock and not qrLiquidation, which was read without one.
    // They come before the first deletion, and EDBRemonter sends their text to the user. If the
    // row no longer exists they are skipped and the deletions find nothing.
    if (!etat->IsEmpty() && !etat->FieldByName(QStringLiteral("MANDAT_ID")).IsNull())
        throw EDBRemonter(QStringLiteral("La liquidation a été mandatée"));
    // A liquidation made from an expense paid before authorisation stays with its DAO.
    if (!etat->IsEmpty() && !OrigineSupprimable(etat->FieldByName(QStringLiteral("ORIGINE")).AsString()))
        throw EDBRemonter(TexteOrigineNonSupprimable());
    const db::NamedValues cle{{QStringLiteral("ID"), static_cast<long long>(id)}};
    // Builds a duplicate-key callback for each deletion. The text is captured by value because the
    // inner function outlives the call that creates it.
    auto remonter = [](const QString& texte) {
        return [texte](const QString&) { throw EDBRemonter(texte); };
    };
    ExecuteQuery(QStringLiteral("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :ID"), cle,
                 QStringLiteral("Erreur à la suppression d'une ligne de liquidation"),
                 remonter(QStringLiteral("Erreur à la suppression d'une ligne de liquidation")));
    // Must come before the next deletion: the split rows are found through
    // LIQUIDATIONS_AFFECTATIONS, so once those are gone neither the totals nor the rows could be
    // reached. The liquidation itself goes last, after the rows that refer to it.
    SupprimerLiquidationSurMarche(id);
    ExecuteQuery(QStringLiteral("DELETE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID = :ID"), cle,
                 QStringLiteral("Erreur à la suppression d'une ligne de liquidation_affectation"),
                 remonter(QStringLiteral("Erreur à la suppression d'une ligne de liquidation_affectation")));
    ExecuteQuery(QStringLiteral("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :ID"), cle,
                 QStringLiteral("Erreur à la suppression de la liquidation"),
                 remonter(QStringLiteral("Erreur à la suppression de la liquidation")));
}

// Writes one split row per line of the affectation, under an affectation id that must already
// exist. For an internal liquidation each amount is also added to the liquidated total, in the
// column chosen by the line's EPCP flag; other origins write their rows and leave the totals
// alone.
void TdmLiquidations::InsererLiquidationSurMarche(const TAffectationMarche& affectation, std::int64_t affectationId,
                                                  const QString& origine) {
    for (int i = 0; i < affectation.Count(); ++i) {
        const TLigneAffectationMarche& l = affectation.GetLigne(i);
        std::int64_t nomenclature = l.NomenclatureMarcheId();
        if (origine == kOrigineInterne) {
            try {
                // IncrementerCumul is called with heading and procedure and returns the
                // nomenclature id to store, which replaces the one held by the line. If it answers
                // 42 for a line of 150, the row inserted below refers to 42 with 150. A duplicate
                // key at this step leads to a retry, like a lock timeout, whereas one on the
                // insert is a refusal.
                nomenclature = affectationMarche_->IncrementerCumul(l.RubriqueMarcheId(), l.ProcedureAchatId(),
                                                                    ColonneCumul(CumulMarche::Liquide, l.EPCP()),
                                                                    l.Montant());
            } catch (const db::DbDuplicateKey&) {
                throw EDBRetenter(kBaseImpossible);
            } catch (const db::DbLockTimeout&) {
                throw EDBRetenter(kBaseImpossible);
            }
        }
        // Covers both ways to -1: a total that could not be updated, and a line of another origin
        // that carries no nomenclature.
        if (nomenclature == -1) throw EDBRemonter(QStringLiteral("Mise à jour des cumuls EPCP impossible"));
        ExecuteQuery(QStringLiteral("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, "
                                    "NOMENCLATURE_MARCHE_ID, MONTANT, EPCP) VALUES (:A, :N, :M, :E)"),
                     {{QStringLiteral("A"), static_cast<long long>(affectationId)},
                      {QStringLiteral("N"), static_cast<long long>(nomenclature)},
                      {QStringLiteral("M"), l.Montant()},
                      {QStringLiteral("E"), l.EPCP()}},
                     QStringLiteral("Erreur à la création d'une liquidation sur marché"), [](const QString&) {
                         throw EDBRemonter(QStringLiteral("Erreur à la création d'une liquidation sur marché"));
                     });
    }
}

void TdmLiquidations::SupprimerLiquidationSurMarche() { SupprimerLiquidationSurMarche(GetCurrentLiquidation()); }

// Undoes a split: each recorded amount is taken off the liquidated total, then the rows are
// deleted. The reading has to come first, as the rows are the source of the amounts to take off.
// Run it in the same transaction as what follows, or a failure in between would leave totals
// lowered for rows that still exist.
void TdmLiquidations::SupprimerLiquidationSurMarche(std::int64_t liquidationId) {
    OuvrirInfosMarche(liquidationId);
    try {
        for (qrInfosMarche.First(); !qrInfosMarche.Eof(); qrInfosMarche.Next()) {
            const QString epcp = qrInfosMarche.FieldByName(QStringLiteral("EPCP")).AsString();
            affectationMarche_->DecrementerCumul(qrInfosMarche.FieldByName(QStringLiteral("Nomenclature_Marche_id")).AsLargeInt(),
                                                 ColonneCumul(CumulMarche::Liquide, epcp),
                                                 qrInfosMarche.FieldByName(QStringLiteral("Montant")).AsCurrency());
        }
    } catch (const db::DbLockTimeout&) {
        throw EDBRetenter(kBaseImpossible);
    }
    ExecuteQuery(QStringLiteral("DELETE LSM FROM LIQUIDATION_SUR_MARCHE LSM JOIN LIQUIDATIONS_AFFECTATIONS LA ON "
                                "LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID WHERE "
                                "LA.LIQUIDATION_ID = :ID"),
                 {{QStringLiteral("ID"), static_cast<long long>(liquidationId)}},
                 QStringLiteral("Erreur à la suppression d'une liquidation sur marché"), [](const QString&) {
                     throw EDBRemonter(QStringLiteral("Erreur à la suppression d'une liquidation sur marché"));
                 });
}

// Closes what remains of a commitment's split: the amounts left are taken off the committed totals
// and the rows are deleted. This is the Engage column, whereas deleting a liquidation touches
// Liquide. The rows are read under lock, so the amounts subtracted are those the DELETE then
// removes.
void TdmLiquidations::SolderEngagementSurMarche(std::int64_t engagementId) {
    OuvrirInfosMarcheEng(engagementId);
    try {
        for (qrInfosMarcheEng.First(); !qrInfosMarcheEng.Eof(); qrInfosMarcheEng.Next()) {
            const QString epcp = qrInfosMarcheEng.FieldByName(QStringLiteral("EPCP")).AsString();
            affectationMarche_->DecrementerCumul(
                qrInfosMarcheEng.FieldByName(QStringLiteral("Nomenclature_Marche_id")).AsLargeInt(),
                ColonneCumul(CumulMarche::Engage, epcp),
                qrInfosMarcheEng.FieldByName(QStringLiteral("Montant")).AsCurrency());
        }
        // None read under lock: none to delete, and none can come meanwhile.
        if (!qrInfosMarcheEng.IsEmpty())
            db::Run(Connexion(), QStringLiteral("DELETE FROM ENGAGEMENT_SUR_MARCHE WHERE ENGAGEMENT_ID = :ID"),
                    {{QStringLiteral("ID"), static_cast<long long>(engagementId)}});
    } catch (const db::DbLockTimeout&) {
        throw EDBRetenter(kBaseImpossible);
    }
}

// Returns the lowest affectation id of the liquidation, which makes the answer stable if there are
// several, or -1 when there is none. Callers must test for -1 before using it as a key.
std::int64_t TdmLiquidations::GetLiquidationAffectationId(std::int64_t liquidationId) {
    return db::ScalarInteger(Connexion(),
                             QStringLiteral("SELECT LIQUIDATION_AFFECTATION_ID FROM LIQUIDATIONS_AFFECTATIONS WHERE "
                                            "LIQUIDATION_ID = :ID ORDER BY LIQUIDATION_AFFECTATION_ID LIMIT 1"),
                             {{QStringLiteral("ID"), static_cast<long long>(liquidationId)}}, -1);
}

// ---------------------------------------------------------------------------------------------
// Save loops
// ---------------------------------------------------------------------------------------------

namespace {
// A refusal of the check run at each attempt: it has shown its own message.
class ERefusControle : public EDBMAJImpossible {
  public:
    // The message is left empty so that nothing is shown a second time. The separate type lets the
    // refusal leave the attempt as an EDBMAJImpossible, without matching EDBRetenter, the type
    // that asks for a retry.
    ERefusControle() : EDBMAJImpossible(QString()) {}
};
}  // namespace

// Saves a new or modified liquidation through SauverAvecReprises. The lambda is the whole of one
// attempt, so the amount checks and the caller's check run again each time, against data that may
// have changed since. creeId is set on a creation once Inserer has returned; if it throws, the
// caller's value is untouched.
ResultatSauvegarde TdmLiquidations::Enregistrer(TObjLiquidation& liquidation, bool creation, std::int64_t& creeId,
                                                const std::function<bool()>& controle, int nbTentatives) {
    ResultatSauvegarde r = SauverAvecReprises<EDBRetenter>(
        main_, nbTentatives,
        [&]() {
            try {
                ControlerDecimales(liquidation.Montant(), session_, QStringLiteral("Montant"));
                if (const budget::TImputationList* lignes = liquidation.Imputations())
                    for (int i = 0; i < lignes->Count(); ++i)
                        if (lignes->GetLigne(i).Etat() != isDeleted)
                            ControlerDecimales(lignes->GetLigne(i).Montant(), session_, QStringLiteral("Montant de la ligne"));
            } catch (const EMontantDecimales& e) {
                // Converted so that the refusal comes out as an update failure with its own text,
                // instead of an exception type specific to the decimals check.
                throw EDBMAJImpossible(e.Message());
            }
            // An empty function means no check. Since it runs before the write, a refusal leaves
            // the database unchanged by this attempt.
            if (controle && !controle()) throw ERefusControle();
            if (creation)
                creeId = liquidation.Inserer();
            else
                liquidation.Modifier();
        },
        [this](const QString& texte) { Journaliser('E', texte, QStringLiteral("TfrmDetailLiquidation.Enregistrer")); });
    // Done after the loop and for a successful modification only, so a failed attempt does not
    // make the object take its unsaved values as the recorded ones.
    if (!creation && r.issue == IssueSauvegarde::Sauvee) liquidation.AdopterEnregistrement();
    return r;
}

// Runs the deletion with the same retries as a save. The issue and message come back in the
// result, and the text for the log goes through Journaliser.
ResultatSauvegarde TdmLiquidations::SupprimerAvecReprises(std::int64_t id, int nbTentatives) {
    ResultatSauvegarde r = SauverAvecReprises<EDBRetenter>(
        main_, nbTentatives, [&]() { SupprimerLiquidation(id); },
        [this](const QString& texte) {
            Journaliser('E', texte, QStringLiteral("TfrmVisuLiquidations.Delete"));
        });
    // The heading is replaced by position: the first 23 characters are overwritten without a look
    // at what they are. This holds as long as the message of a Remontee result begins with "Mise à
    // jour impossible\r". "Mise à jour impossible\rLa liquidation a été mandatée" then becomes
    // "Suppression impossible\rLa liquidation a été mandatée". A change of that heading in the
    // save loop must be made here too.
    if (r.issue == IssueSauvegarde::Remontee)
        r.message.replace(0, QStringLiteral("Mise à jour impossible\r").size(), QStringLiteral("Suppression impossible\r"));
    return r;
}

}  // namespace qor::pilvo::liquidations
