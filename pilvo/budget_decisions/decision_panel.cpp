/*
 * Fills the service, domain, activity and account lists of one line of a budget operation and
 * computes the amount still available on the budget line they designate. Initialiser stores the
 * operation's context first, then picks the service list from the counterpart mode and from the
 * two rule letters of the operation code, regleE for the emitting side and regleR for the
 * receiving side. The lower levels load later, one at a time, once a service is chosen and while
 * their own list is still empty. Each list comes either from existing budget lines or from the
 * nomenclature, and a change of selection recomputes the amount through MajDisponible.
 */
#include "pilvo/budget_decisions/decision_panel.h"

#include <QStringList>

#include "pilvo/budget_decisions/decision_model.h"
#include "platform/db/query.h"

namespace qor::pilvo::budget_decisions {

namespace {

// The cast gives db::Value one fixed integer type, whether the platform defines std::int64_t as
// long or as long long.
db::Value cle(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The services of a list as FIND_IN_SET reads them: "12,13" (bound, never pasted).
QString enSerie(const TListeServices& s) {
    // An empty list gives an empty text, in which FIND_IN_SET finds nothing, so a NOT FIND_IN_SET
    // condition then excludes no service that has an id.
    QStringList l;
    for (std::int64_t id : s) l << QString::number(id);
    return l.join(QLatin1Char(','));
}

// Starts with AND, so it can only follow another condition. Without the COALESCE a service with a
// null type would be lost, because NULL <> 'Z' is not true in SQL.
const QString kStock = QStringLiteral(" AND SR.STOCK = 'O' AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z'");

// %1 receives the expression that gives the row's ID, which differs between the sources. DISTINCT
// is needed where the services are reached through IMPUTATIONS: a service with five budget lines
// must appear once. A service of type Z belongs to section K, any other to section F, and the
// nomenclature queries filter on that letter.
const QString kColonnesService = QStringLiteral(
    "SELECT DISTINCT %1 AS ID, SR.CODE, SR.LIBELLE AS LIB, '' AS RESERVE, SR.SERVICE_REFERENCE_ID AS REF_ID, "
    "CASE WHEN SR.TYPE_SERVICE = 'Z' THEN 'K' ELSE 'F' END AS SECTION, SR.TYPE_SERVICE ");

const QString kFormuleDepense = QStringLiteral(
    "I.BUDGETISE - I.CHARGES_BRUTES - I.ENGAGEMENTS_EN_COURS - I.LIQUIDATIONS_EN_COURS + I.REVERSEMENTS");
const QString kFormuleRecette =
    QStringLiteral("I.BUDGETISE - I.RECETTES_BRUTES - I.RECETTES_EN_COURS + I.ANNULATIONS_RECETTES");

}  // namespace

// The services 12 and 13 give "(12,13)", and no service gives an empty text rather than "()".
// ServicesDuTexte reads this form back.
QString TexteServices(const TListeServices& s) {
    return s.empty() ? QString() : QStringLiteral("(") + enSerie(s) + QStringLiteral(")");
}

// Accepts the list with or without parentheses. A piece that is not a whole number is skipped
// without an error, so "(12,x,13)" gives 12 and 13; order and duplicates are kept.
TListeServices ServicesDuTexte(const QString& texte) {
    TListeServices s;
    QString t = texte.trimmed();
    t.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    for (const QString& p : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const std::int64_t id = p.trimmed().toLongLong(&ok);
        if (ok) s.push_back(id);
    }
    return s;
}

// The handlers capture this, so the panel must stay at the same address for as long as its combo
// boxes can call them.
TDBPanelImputationDBM::TDBPanelImputationDBM() {
    for (TPanelComboBox* c : {&Service, &Domaine, &Activite, &Compte}) c->OnIDChange = [this] { MajDisponible(); };
}

QString TDBPanelImputationDBM::GetUtilisation(const QString& parDefaut) const {
    switch (Side()) {
        case TPanelSide::tdsDepenses: return QStringLiteral("D");
        case TPanelSide::tdsRecettes: return QStringLiteral("R");
        default: return parDefaut;
    }
}

// Without a side, an emitting line takes revenue services and a receiving line expense services,
// each together with the services that have no usage. This agrees with the default letters given
// to GetUtilisation elsewhere. The parentheses keep the OR together when callers append further
// AND conditions.
QString TDBPanelImputationDBM::ConditionUtilisation() const {
    switch (Side()) {
        case TPanelSide::tdsDepenses: return QStringLiteral("(SR.UTILISATION = 'D') ");
        case TPanelSide::tdsRecettes: return QStringLiteral("(SR.UTILISATION = 'R') ");
        default:
            return Emission() ? QStringLiteral("(SR.UTILISATION IS NULL OR SR.UTILISATION = 'R') ")
                              : QStringLiteral("(SR.UTILISATION IS NULL OR SR.UTILISATION = 'D') ");
    }
}

bool TDBPanelImputationDBM::ligneExiste() {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND NUMERO = :NUM"),
                      {{"OP", cle(OperationID)}, {"NUM", NumeroLigne}});
}

// Without a side, the two lines of an operation may use different services of one reference
// service, so the counterpart is translated to the one with the usage this line needs: "R" when
// emitting, "D" when receiving. If there is none, the result is the id of the reference service,
// not of a service, and some of the lists below therefore test :A both ways. ORDER BY with LIMIT 1
// keeps the choice stable when several services match.
std::int64_t TDBPanelImputationDBM::serviceContrepartie(std::int64_t a) {
    if (Side() != TPanelSide::tdsNone || a == -1) return a;
    const std::int64_t meme = db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT S2.SERVICE_ID FROM SERVICES S1 JOIN SERVICES S2 ON S2.SERVICE_REFERENCE_ID = "
                       "S1.SERVICE_REFERENCE_ID WHERE S1.SERVICE_ID = :A AND S2.UTILISATION = :U ORDER BY S2.SERVICE_ID LIMIT 1"),
        {{"A", cle(a)}, {"U", Emission() ? QStringLiteral("R") : QStringLiteral("D")}}, -1);
    if (meme != -1) return meme;
    return db::ScalarInteger(connexion(), QStringLiteral("SELECT SERVICE_REFERENCE_ID FROM SERVICES WHERE SERVICE_ID = :A"),
                             {{"A", cle(a)}}, a);
}

// The context must be complete before a list is loaded, since code(), regleE(), regleR(), existe()
// and the SQL conditions depend on it. Moving a load above these assignments would build the lists
// from the previous line's operation.
void TDBPanelImputationDBM::Initialiser(const QString& etablissement, const TCodeOperation* code, TPanelLineSide lineSide,
                                        TPanelSide side, std::int64_t operationId, int numeroLigne, int modeContrepartie,
                                        std::int64_t serviceContrepartieId, std::int64_t domaineEmetteur,
                                        std::int64_t activiteEmetteur, const TListeServices& emetteurs,
                                        const TListeServices& recepteurs) {
    SetEtablissement(etablissement);
    CodeOperation = code;
    CodeOperationID = code ? code->CodeOperationID : -1;
    SetLineSide(lineSide);
    SetSide(side);
    OperationID = operationId;
    NumeroLigne = numeroLigne;
    // The parameter named code hides the method, hence this->. ligneExiste needs OperationID and
    // NumeroLigne to be set already. For code 11, a number with no stored line becomes -1, which
    // the exclusion queries bind as null so that no numbered line is taken for the one being
    // edited.
    if (this->code() == 11 && !ligneExiste()) NumeroLigne = -1;
    ModeContrepartie = modeContrepartie;
    ServicesEmetteurs = emetteurs;
    ServicesRecepteurs = recepteurs;
    DomaineEmetteurID = domaineEmetteur;
    ActiviteEmetteurID = activiteEmetteur;
    if (existe()) Compte.SetVisible(side != TPanelSide::tdsDepenses);
    // Emptying the four lists is what allows them to be loaded again: peutCharger refuses a list
    // that still has entries, so the choices of the previous line would otherwise remain.
    for (TPanelComboBox* c : {&Service, &Domaine, &Activite, &Compte}) c->Vider();
    Domaine.SetEnabled(false);
    Activite.SetEnabled(false);
    Compte.SetEnabled(false);
    Service.SetEnabled(Enabled);
    const std::int64_t a = serviceContrepartie(serviceContrepartieId);
    if (Emission())
        ChargerServicesEmission(a);
    else
        ChargerServicesReception(a);
    // A single service leaves the user nothing to choose, so it is selected here and the domains
    // are loaded at once. With several services, the domain stays disabled at this point.
    if (Service.Count() == 1) {
        Service.SetItemIndex(0);
        DoServiceSelect();
        RemplirDomaines();
        Domaine.SetEnabled(true);
    }
    MajDisponible();
}

// ---- service lists ----

QString TDBPanelImputationDBM::sourceServices() const {
    // The profile join is added only when a restriction is set; with 0, no reference service is
    // filtered out. :RS appears in the selected columns in both cases, so the caller has to bind
    // it even without the join.
    const QString profil = Restriction_Service_ID != 0
                               ? QStringLiteral(" JOIN PROFILS_POUR_SERVICES PS ON PS.SERVICE_ID = R.SERVICE_REFERENCE_ID AND "
                                                "PS.RESTRICTION_SERVICE_ID = :RS")
                               : QString();
    // Gives two rows for each reference service kept, one for usage D and one for usage R, whether
    // or not the matching service exists. The usage test sits in the ON clause for that reason: in
    // a WHERE it would remove the reference services without a service row. Both occurrences of %1
    // are replaced by a single arg call.
    const QString une = QStringLiteral(
                            "SELECT S.SERVICE_ID, R.SERVICE_REFERENCE_ID, R.ETABLISSEMENT_ID, R.CODE, R.LIBELLE, '%1' AS "
                            "UTILISATION, S.CREDITS, S.MOUVEMENTS, R.TYPE_SERVICE, :RS AS RESTRICTION_SERVICE_ID, R.STOCK "
                            "FROM SERVICES_REFERENCES R LEFT JOIN SERVICES S ON S.SERVICE_REFERENCE_ID = "
                            "R.SERVICE_REFERENCE_ID AND S.UTILISATION = '%1'") +
                        profil;
    return QStringLiteral("(") + une.arg(QStringLiteral("D")) + QStringLiteral(" UNION ") + une.arg(QStringLiteral("R")) +
           QStringLiteral(")");
}

// The list can offer services that do not exist yet: their null SERVICE_ID becomes -1, REF_ID
// still identifies them, and CalculerDisponible gives them a zero amount. The values are taken by
// copy because the two common bindings are added to them.
void TDBPanelImputationDBM::chargerSource(const QString& condition, db::NamedValues v) {
    v.push_back({"ETAB", Etablissement()});
    v.push_back({"RS", Restriction_Service_ID});
    RemplirCombo(Service,
                 kColonnesService.arg(QStringLiteral("COALESCE(SR.SERVICE_ID, -1)")) + QStringLiteral("FROM ") +
                     sourceServices() + QStringLiteral(" SR WHERE SR.ETABLISSEMENT_ID = :ETAB AND ") + condition +
                     QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE, ID"),
                 v, 10);
}

// Unlike chargerSource, reads SERVICE_RESTRICTION and uses its SERVICE_ID directly, without adding
// -1 rows for reference services that have no service.
void TDBPanelImputationDBM::chargerAutresServices(const QString& condition, db::NamedValues v) {
    v.push_back({"ETAB", Etablissement()});
    v.push_back({"RS", Restriction_Service_ID});
    RemplirCombo(Service,
                 kColonnesService.arg(QStringLiteral("SR.SERVICE_ID")) +
                     QStringLiteral("FROM SERVICE_RESTRICTION SR WHERE SR.ETABLISSEMENT_ID = :ETAB AND "
                                    "SR.RESTRICTION_SERVICE_ID = :RS AND ") +
                     condition + QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE, ID"),
                 v, 10);
}

// Offers only services that already have a budget line. The exclusion wins over serviceId: when
// exclure is true, serviceId is not used. With exclure false and serviceId -1, the list is limited
// only by the usage and the service restriction.
void TDBPanelImputationDBM::chargerServicesImputations(std::int64_t serviceId, bool actif, const TListeServices& exclus,
                                                       bool exclure) {
    QString s = kColonnesService.arg(QStringLiteral("SR.SERVICE_ID")) +
                QStringLiteral("FROM IMPUTATIONS I JOIN SERVICE_RESTRICTION SR ON SR.SERVICE_ID = I.SERVICE_ID WHERE "
                               "SR.ETABLISSEMENT_ID = :ETAB AND SR.RESTRICTION_SERVICE_ID = :RS AND ") +
                ConditionUtilisation();
    db::NamedValues v{{"ETAB", Etablissement()}, {"RS", Restriction_Service_ID}};
    if (exclure) {
        s += QStringLiteral(" AND NOT FIND_IN_SET(SR.SERVICE_ID, :EXCLUS)");
        v.push_back({"EXCLUS", enSerie(exclus)});
    } else if (serviceId != -1) {
        s += QStringLiteral(" AND SR.SERVICE_ID = :A");
        v.push_back({"A", cle(serviceId)});
    }
    RemplirCombo(Service, s + QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.CODE, ID"), v, 10);
    Service.SetEnabled(actif);
    DoServiceSelect();
    if (!actif && Service.Count() > 0) Service.SetItemIndex(0);
}

// For the rules that leave no free choice: the list is locked, a selection already made is kept,
// and otherwise the first entry is taken. DoServiceSelect runs even when the list is empty.
void TDBPanelImputationDBM::desactiverEtChoisir() {
    Service.SetEnabled(false);
    if (Service.Count() > 0 && Service.ItemIndex < 0) Service.SetItemIndex(0);
    DoServiceSelect();
}

// With existing budget lines the emitting rule letter is not consulted, and the receiving services
// are excluded only when the receiving rule is D. Otherwise T gives the services of the usage, S
// those that hold stock, R the service of code SRH, locked, and another letter leaves the list
// empty.
void TDBPanelImputationDBM::chargerServicesParDefautEmission() {
    if (existe()) {
        chargerServicesImputations(-1, true, ServicesRecepteurs, regleR() == QLatin1Char('D') && !ServicesRecepteurs.empty());
        return;
    }
    const QChar e = regleE();
    if (e == QLatin1Char('T')) {
        chargerSource(ConditionUtilisation(), {});
    } else if (e == QLatin1Char('S')) {
        chargerSource(ConditionUtilisation() + kStock, {});
    } else if (e == QLatin1Char('R')) {
        chargerSource(ConditionUtilisation() + QStringLiteral(" AND SR.CODE = 'SRH'"), {});
        desactiverEtChoisir();
    } else {
        Service.Vider();
    }
}

// The receiving rule decides how the emitting service relates to its counterpart once a
// counterpart mode is set: M limits the list to the counterpart's service, and D, in mode 1,
// leaves out the services in ServicesRecepteurs. Other combinations, mode 0 included, fall back to
// the default list.
void TDBPanelImputationDBM::ChargerServicesEmission(std::int64_t a) {
    if (!CodeOperation) return;
    const QChar r = regleR();
    const bool x = existe();
    if (ModeContrepartie == 1 && r == QLatin1Char('M')) {
        if (x) {
            chargerServicesImputations(a, false, {}, false);
        } else {
            // :A is tested as a service id and as a reference service id because
            // serviceContrepartie can return either. The usage test then keeps one of the two rows
            // that sourceServices builds for a reference service.
            chargerSource(QStringLiteral("(SR.SERVICE_REFERENCE_ID = (SELECT S0.SERVICE_REFERENCE_ID FROM SERVICES S0 "
                                         "WHERE S0.SERVICE_ID = :A) OR SR.SERVICE_REFERENCE_ID = :A) AND SR.UTILISATION = :U"),
                          {{"A", cle(a)}, {"U", Side() == TPanelSide::tdsDepenses ? QStringLiteral("D") : QStringLiteral("R")}});
            desactiverEtChoisir();
        }
    } else if (ModeContrepartie == 1 && r == QLatin1Char('D')) {
        if (x) {
            chargerServicesImputations(-1, true, ServicesRecepteurs, true);
        } else {
            // The null test limits the list to services that exist, so no entry with ID -1 is
            // offered here.
            chargerSource(QStringLiteral("SR.SERVICE_ID IS NOT NULL AND NOT FIND_IN_SET(SR.SERVICE_ID, :EXCLUS)") +
                              (regleE() == QLatin1Char('S') ? kStock : QString()),
                          {{"EXCLUS", enSerie(ServicesRecepteurs)}});
        }
    } else if (ModeContrepartie == 2 && r == QLatin1Char('M')) {
        if (x)
            chargerServicesImputations(a, false, {}, false);
        else
            chargerSource(QStringLiteral("SR.SERVICE_ID = :A"), {{"A", cle(a)}});
        desactiverEtChoisir();
    } else {
        chargerServicesParDefautEmission();
    }
}

// The order of the tests matters. With existing lines, M comes first and takes any service that
// has a budget line; otherwise M follows the emitting rule, so an M receiver with an S emitter
// gets the stock services. D gives a list here only when the emitting rule is T: with D and S the
// list ends up empty.
void TDBPanelImputationDBM::chargerServicesParDefautReception() {
    const QChar r = regleR(), e = regleE();
    const QString u = ConditionUtilisation();
    if (existe() && r == QLatin1Char('M')) {
        chargerAutresServices(u + QStringLiteral(" AND EXISTS (SELECT 1 FROM IMPUTATIONS I WHERE I.SERVICE_ID = SR.SERVICE_ID)"),
                              {});
    } else if (r == QLatin1Char('S') || (e == QLatin1Char('S') && r == QLatin1Char('M'))) {
        chargerSource(u + kStock, {});
    } else if (r == QLatin1Char('R') || (e == QLatin1Char('R') && r == QLatin1Char('M'))) {
        chargerSource(u + QStringLiteral(" AND SR.CODE = 'SRH'"), {});
        desactiverEtChoisir();
    } else if (r == QLatin1Char('F')) {
        chargerSource(u + QStringLiteral(" AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z'"), {});
    } else if (r == QLatin1Char('Z')) {
        chargerSource(u + QStringLiteral(" AND SR.TYPE_SERVICE = 'Z'"), {});
    } else if (r == QLatin1Char('T') || (e == QLatin1Char('T') && (r == QLatin1Char('D') || r == QLatin1Char('M')))) {
        chargerSource(u, {});
    } else {
        Service.Vider();
    }
}

void TDBPanelImputationDBM::ChargerServicesReception(std::int64_t a) {
    if (!CodeOperation) return;
    const QChar r = regleR();
    if (ModeContrepartie == 1 && r == QLatin1Char('M')) {
        if (existe()) {
            chargerServicesImputations(a, false, {}, false);
        } else {
            chargerAutresServices(QStringLiteral("SR.SERVICE_ID = :A"), {{"A", cle(a)}});
            desactiverEtChoisir();
        }
    } else if (ModeContrepartie == 2 && r == QLatin1Char('M')) {
        if (Side() == TPanelSide::tdsNone) {
            // The expense service of the counterpart's reference service; else that reference service
            // itself, which the establishment does not have for expenses yet (ID -1).
            chargerAutresServices(QStringLiteral("SR.UTILISATION = 'D' AND SR.SERVICE_REFERENCE_ID = (SELECT "
                                                 "S0.SERVICE_REFERENCE_ID FROM SERVICES S0 WHERE S0.SERVICE_ID = :A)"),
                                  {{"A", cle(a)}});
            // Runs only when the query above found no service. The first reference reads :A as a
            // service id, the second as a reference service id, and the loop stops as soon as one
            // of them fills the list.
            for (const QString& reference :
                 {QStringLiteral("(SELECT S0.SERVICE_REFERENCE_ID FROM SERVICES S0 WHERE S0.SERVICE_ID = :A)"),
                  QStringLiteral(":A")}) {
                if (Service.Count() > 0) break;
                RemplirCombo(Service,
                             kColonnesService.arg(QStringLiteral("-1")) +
                                 QStringLiteral("FROM SERVICES_REFERENCES SR WHERE SR.ETABLISSEMENT_ID = :ETAB AND "
                                                "SR.SERVICE_REFERENCE_ID = ") +
                                 reference,
                             {{"A", cle(a)}, {"ETAB", Etablissement()}}, 10);
            }
        } else {
            chargerSource(QStringLiteral("SR.SERVICE_REFERENCE_ID = (SELECT S0.SERVICE_REFERENCE_ID FROM SERVICES S0 WHERE "
                                         "S0.SERVICE_ID = :A) AND SR.UTILISATION = :U"),
                          {{"A", cle(a)}, {"U", GetUtilisation(QStringLiteral("D"))}});
        }
        desactiverEtChoisir();
    } else if (ModeContrepartie == 2 && r == QLatin1Char('D')) {
        // A reference service without a service row has a null SERVICE_ID, for which NOT
        // FIND_IN_SET is null and would drop the row. The IS NULL test keeps it, since a service
        // that does not exist cannot be among the emitting ones.
        chargerSource(QStringLiteral("SR.UTILISATION = :U AND (SR.SERVICE_ID IS NULL OR NOT FIND_IN_SET(SR.SERVICE_ID, "
                                     ":EXCLUS))"),
                      {{"U", GetUtilisation(QStringLiteral("D"))}, {"EXCLUS", enSerie(ServicesEmetteurs)}});
    } else {
        chargerServicesParDefautReception();
    }
}

// ---- domains, activities, accounts ----

bool TDBPanelImputationDBM::peutCharger(const TPanelComboBox& combo) const {
    // Each level is loaded once and kept until its list is emptied; after a change that makes the
    // content wrong, the list has to be emptied before loading again. An account list that is not
    // visible is not loaded.
    if (!CodeOperation || combo.Count() > 0 || Service.ItemIndex < 0) return false;
    if (&combo == &Compte && !Compte.Visible) return false;
    return true;
}

// Which list a level takes: the existing budget lines (`true` in `budget`), the nomenclature, or none.
static bool nomenclatureOuBudget(bool emission, int mode, bool x, QChar e, QChar r, bool& budget) {
    // The return value says whether to load at all, and budget only counts when it is true.
    // Emitting in mode 0 without existing lines and with rule S gives true with budget false, so
    // the nomenclature is loaded. On the receiving side budget stays false, which is why those
    // callers do not test it. A mode other than 0, 1 or 2 loads nothing.
    budget = false;
    auto in = [](QChar c, const char* lettres) { return QString::fromLatin1(lettres).contains(c); };
    if (emission) {
        if (mode == 0) {
            if (x) {
                budget = true;
                return true;
            }
            return in(e, "TSR");
        }
        if (mode == 1 || mode == 2) {
            budget = x;
            return true;
        }
        return false;
    }
    if (mode == 0)
        return (x && r == QLatin1Char('M')) || in(r, "SRFZT") || (in(e, "SRT") && r == QLatin1Char('M')) ||
               (e == QLatin1Char('T') && r == QLatin1Char('D'));
    return mode == 1 || mode == 2;
}

void TDBPanelImputationDBM::ChargerDomainesEmission() {
    if (!peutCharger(Domaine)) return;
    bool budget = false;
    if (!nomenclatureOuBudget(true, ModeContrepartie, existe(), regleE(), regleR(), budget)) return;
    if (budget)
        ChargerDomainesBudget();
    else
        chargerDomainesNomenclature();
}

void TDBPanelImputationDBM::ChargerDomainesReception() {
    if (!peutCharger(Domaine)) return;
    bool budget = false;
    if (!nomenclatureOuBudget(false, ModeContrepartie, existe(), regleE(), regleR(), budget)) return;
    chargerDomainesNomenclature();
    // For codes 21 and 33 the receiving line starts from the emitter's domain. The activities are
    // loaded straight after, because their query depends on the selected domain.
    if ((code() == 21 || code() == 33) && DomaineEmetteurID != -1) {
        Domaine.SetID(QString::number(DomaineEmetteurID));
        ChargerActivitesReception();
    }
}

void TDBPanelImputationDBM::ChargerActivitesEmission() {
    if (!peutCharger(Activite)) return;
    bool budget = false;
    if (!nomenclatureOuBudget(true, ModeContrepartie, existe(), regleE(), regleR(), budget)) return;
    if (budget)
        ChargerActivitesBudget();
    else
        chargerActivitesNomenclature();
}

void TDBPanelImputationDBM::ChargerActivitesReception() {
    if (!peutCharger(Activite)) return;
    // An expense line needs a domain before its activity. The state is set before the rule test,
    // so it is updated even when the rule then loads no list.
    if (Side() == TPanelSide::tdsDepenses) Activite.SetEnabled(Domaine.ItemIndex >= 0);
    bool budget = false;
    if (!nomenclatureOuBudget(false, ModeContrepartie, existe(), regleE(), regleR(), budget)) return;
    chargerActivitesNomenclature();
    if ((code() == 21 || code() == 33) && ActiviteEmetteurID != -1) Activite.SetID(QString::number(ActiviteEmetteurID));
}

void TDBPanelImputationDBM::ChargerComptesEmission() {
    if (!peutCharger(Compte)) return;
    bool budget = false;
    if (!nomenclatureOuBudget(true, ModeContrepartie, existe(), regleE(), regleR(), budget)) return;
    if (budget)
        ChargerComptesBudget();
    else
        chargerComptesNomenclature();
}

void TDBPanelImputationDBM::ChargerComptesReception() {
    if (!peutCharger(Compte)) return;
    bool budget = false;
    if (!nomenclatureOuBudget(false, ModeContrepartie, existe(), regleE(), regleR(), budget)) return;
    chargerComptesNomenclature();
}

void TDBPanelImputationDBM::chargerDomainesNomenclature() {
    const QString u = GetUtilisation(Emission() ? QStringLiteral("R") : QStringLiteral("D"));
    const QString section = GetSectionService().isEmpty() ? QStringLiteral("F") : GetSectionService();
    // The NOT IN removes a domain that the compatibility table lists for this usage only under
    // other sections. A domain listed for K alone disappears for a service of section F, one
    // listed for both stays, and one absent from the table is not restricted.
    QString s = QStringLiteral(
        "SELECT DR.DOMAINE_ID AS ID, DR.CODE, DR.LIBELLE AS LIB, COALESCE(DR.RESERVE, 'N') AS RESERVE "
        "FROM DOMAINE_RESTRICTION DR WHERE DR.ETABLISSEMENT_ID = :ETAB AND COALESCE(DR.UTILISATION, '') IN (:U, '') "
        "AND DR.RESTRICTION_DOMAINE_ID = :RD AND DR.CODE NOT IN (SELECT DAC.DOMAINE FROM DOMAINES_ACTIVITES_COMPTES DAC "
        "WHERE DAC.UTILISATION = :U AND DAC.SECTION <> :SEC AND NOT EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC2 "
        "WHERE DAC2.UTILISATION = :U AND DAC2.SECTION = :SEC AND DAC2.DOMAINE = DAC.DOMAINE))");
    db::NamedValues v{{"ETAB", Etablissement()}, {"U", u}, {"RD", Restriction_Domaine_ID}, {"SEC", section}};
    const QString impose = Emission() ? CodeOperation->DomaineEmetteur : CodeOperation->DomaineRecepteur;
    if (!impose.isEmpty()) {
        s += QStringLiteral(" AND DR.CODE = :IMPOSE");
        v.push_back({"IMPOSE", impose});
    }
    s += QStringLiteral(" ORDER BY DR.CODE");
    if (Emission())
        RemplirCombo(Domaine, s, v, 10, QStringLiteral("SD|") + (code() == 11 ? QStringLiteral("SBN") : GetServiceCode()));
    else
        RemplirCombo(Domaine, s, v, 10, QStringLiteral("SD|") + GetServiceCode(),
                     code() == 32 ? QStringLiteral("D1|1") : QStringLiteral("D1|0"));
}

void TDBPanelImputationDBM::chargerActivitesNomenclature() {
    const QString u = GetUtilisation(Emission() ? QStringLiteral("R") : QStringLiteral("D"));
    const QString section = GetSectionService().isEmpty() ? QStringLiteral("F") : GetSectionService();
    QString s = QStringLiteral(
        "SELECT AR.ACTIVITE_ID AS ID, AR.CODE, AR.LIBELLE AS LIB, COALESCE(AR.RESERVE, 'N') AS RESERVE "
        "FROM ACTIVITE_RESTRICTION AR WHERE AR.ETABLISSEMENT_ID = :ETAB AND COALESCE(AR.UTILISATION, '') IN (:U, '', 'A') "
        "AND AR.RESTRICTION_ACTIVITE_ID = :RA");
    db::NamedValues v{{"ETAB", Etablissement()}, {"U", u}, {"RA", Restriction_Activite_ID}};
    const QString impose = Emission() ? CodeOperation->ActiviteEmetteur : CodeOperation->ActiviteRecepteur;
    // The activity imposed by the operation code is a prefix, whereas the imposed domain must
    // match exactly.
    if (!impose.isEmpty()) {
        s += QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("AR.CODE"), QStringLiteral("IMPOSE"));
        v.push_back({"IMPOSE", db::LikePattern(impose, db::LikeMatch::StartsWith)});
    }
    if (Domaine.ItemIndex >= 0) {
        // A domain whose reserve is not N goes through the compatibility table: with no row for it
        // the activities stay open, otherwise the activity must begin with a listed code. A row
        // "02" admits "0213" but not "0313". A domain with reserve N admits only activities with
        // reserve N.
        if (Domaine.Reserve().trimmed() != QLatin1String("N")) {
            v.push_back({"DCODE", GetDomaineCode()});
            v.push_back({"SEC", section});
            s += QStringLiteral(
                " AND (NOT EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.UTILISATION = :U AND "
                "DAC.SECTION = :SEC AND DAC.DOMAINE = :DCODE) OR EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC "
                "WHERE DAC.UTILISATION = :U AND DAC.SECTION = :SEC AND DAC.DOMAINE = :DCODE AND "
                "AR.CODE LIKE CONCAT(DAC.ACTIVITE, '%')))");
        } else {
            s += QStringLiteral(" AND COALESCE(AR.RESERVE, 'N') = 'N'");
        }
    }
    // Hides the activities already used by another line of the operation on the same service and
    // domain, so that two lines do not name the same budget line. For code 11 both directions are
    // compared, for other codes only receiving lines.
    if (!Emission() && Side() == TPanelSide::tdsDepenses) {
        s += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LIGNES_OPERATIONS LX JOIN IMPUTATIONS IX ON IX.IMPUTATION_ID = "
                            "LX.IMPUTATION_ID WHERE LX.OPERATION_ID = :OP AND NOT (LX.NUMERO <=> :NUM)") +
             (code() == 11 ? QString() : QStringLiteral(" AND LX.SENS = 'R'")) +
             QStringLiteral(" AND IX.SERVICE_ID = :S AND ") + conditionDomaine(QStringLiteral("IX"), v) +
             QStringLiteral(" AND IX.ACTIVITE_ID = AR.ACTIVITE_ID)");
        v.push_back({"OP", cle(OperationID)});
        v.push_back({"NUM", NumeroLigne < 0 ? db::Value() : db::Value(NumeroLigne)});
        v.push_back({"S", cle(GetServiceID())});
    }
    s += QStringLiteral(" ORDER BY AR.CODE");
    if (Emission())
        RemplirCombo(Activite, s, v, 5, QStringLiteral("SA|") + (code() == 11 ? QStringLiteral("SBN") : GetServiceCode()),
                     QStringLiteral("DA|") + (code() == 11 ? GetDomaineCode() : QStringLiteral("XXX")));
    else
        RemplirCombo(Activite, s, v, 5, QStringLiteral("SA|") + GetServiceCode(), QStringLiteral("DA|") + GetDomaineCode());
}

// Same exclusion for the activities read from the budget lines, here for both directions. The text
// uses :S and the alias AR without supplying them, so the statement it is added to must. The <=>
// on the domain makes an unselected domain match the lines whose domain is null.
QString TDBPanelImputationDBM::RestrictionActivite(db::NamedValues& v) {
    if (Side() != TPanelSide::tdsDepenses) return TDBPanelImputationBudget::RestrictionActivite(v);
    QString s = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LIGNES_OPERATIONS LX JOIN IMPUTATIONS IX ON "
                               "IX.IMPUTATION_ID = LX.IMPUTATION_ID WHERE LX.OPERATION_ID = :OP AND NOT (LX.NUMERO <=> :NUM)");
    if (code() != 11) s += Emission() ? QStringLiteral(" AND LX.SENS = 'E'") : QStringLiteral(" AND LX.SENS = 'R'");
    s += QStringLiteral(" AND IX.SERVICE_ID = :S AND IX.DOMAINE_ID <=> :XDOM AND IX.ACTIVITE_ID = AR.ACTIVITE_ID)");
    v.push_back({"OP", cle(OperationID)});
    v.push_back({"NUM", NumeroLigne < 0 ? db::Value() : db::Value(NumeroLigne)});
    v.push_back({"XDOM", GetDomaineID() < 0 ? db::Value() : cle(GetDomaineID())});
    return s;
}

void TDBPanelImputationDBM::chargerComptesNomenclature() {
    const QString u = GetUtilisation(Emission() ? QStringLiteral("R") : QStringLiteral("D"));
    const QString section = GetSectionService().isEmpty() ? QStringLiteral("F") : GetSectionService();
    // The LEFT JOIN keeps reference accounts the establishment has not opened; their ID is an
    // empty text and REF_ID identifies them.
    QString s = QStringLiteral(
        "SELECT CR.COMPTE_REFERENCE_ID AS REF_ID, CR.NUMERO AS CODE, CR.LIBELLE AS LIB, CR.RESERVE, "
        "COALESCE(CAST(C.COMPTE_ID AS CHAR), '') AS ID FROM COMPTES_REFERENCES CR LEFT JOIN COMPTES C ON "
        "C.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID AND C.ETABLISSEMENT_ID = :ETAB "
        "WHERE COALESCE(CR.UTILISATION, '') <> 'D'");
    db::NamedValues v{{"ETAB", Etablissement()}};
    if (Emission()) {
        const QString t = db::ScalarString(connexion(),
                                           QStringLiteral("SELECT TYPE_SERVICE FROM SERVICES_REFERENCES WHERE "
                                                          "SERVICE_REFERENCE_ID = :REF"),
                                           {{"REF", Service.REF_ID()}})
                              .trimmed();
        // COMPTES_EMETTEURS restricts the accounts only when it has a row for this operation code
        // and service type. A root "70" then admits 7061 and refuses 7411. CODE and T are bound
        // only here, together with the condition that uses them.
        if (!t.isEmpty()) {
            s += QStringLiteral(
                " AND (NOT EXISTS (SELECT 1 FROM COMPTES_EMETTEURS CE WHERE CE.CODE_OPERATION_ID = :CODE AND "
                "LOCATE(:T, CE.TYPE_SERVICE) > 0) OR EXISTS (SELECT 1 FROM COMPTES_EMETTEURS CE WHERE "
                "CE.CODE_OPERATION_ID = :CODE AND LOCATE(:T, CE.TYPE_SERVICE) > 0 AND CR.NUMERO LIKE CONCAT(CE.RACINE_EMET, '%')))");
            v.push_back({"CODE", code()});
            v.push_back({"T", t});
        }
    }
    // The accounts the compatibility table allows for the chosen domain and activity.
    const bool dom = Domaine.ItemIndex >= 0, act = Activite.ItemIndex >= 0;
    // The reserve of the domain decides when one is chosen, otherwise that of the activity.
    // Outside reserve N, the account must begin with one listed for the chosen levels, unless the
    // table lists none for them. Activities are compared on five characters, so "0213456" is
    // looked up as "02134".
    if (dom || act) {
        const QString reserve = dom ? Domaine.Reserve().trimmed() : Activite.Reserve().trimmed();
        QString dac = QStringLiteral("DAC.UTILISATION = :U AND DAC.SECTION = :SEC");
        if (dom) dac += QStringLiteral(" AND DAC.DOMAINE = :DCODE");
        if (act) dac += QStringLiteral(" AND DAC.ACTIVITE = LEFT(:ACODE, 5)");
        if (reserve != QLatin1String("N")) {
            if (dom) v.push_back({"DCODE", GetDomaineCode()});
            if (act) v.push_back({"ACODE", Activite.Code()});
        }
        if (reserve != QLatin1String("N")) {
            v.push_back({"U", u});
            v.push_back({"SEC", section});
            s += QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE ") + dac +
                 QStringLiteral(") OR EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE ") + dac +
                 QStringLiteral(" AND CR.NUMERO LIKE CONCAT(DAC.COMPTE, '%')))");
        } else {
            s += QStringLiteral(" AND CR.RESERVE = 'N'");
        }
    }
    // In the usual case section K refuses the accounts starting with 7 and other sections require
    // them. Code 31 on the revenue side, when EstBase2013 is false, is stricter for K and requires
    // accounts starting with 1.
    if (!EstBase2013() && Side() == TPanelSide::tdsRecettes && code() == 31)
        s += section == QLatin1String("K") ? QStringLiteral(" AND CR.NUMERO LIKE '1%'") : QStringLiteral(" AND CR.NUMERO LIKE '7%'");
    else
        s += section == QLatin1String("K") ? QStringLiteral(" AND CR.NUMERO NOT LIKE '7%'")
                                           : QStringLiteral(" AND CR.NUMERO LIKE '7%'");
    // Hides the accounts already used by another line of the same direction with the same domain
    // and activity. The receiving side compares reference accounts, through the extra join on
    // COMPTES; the emitting side compares the establishment's account, so an account not yet
    // opened has a null id and is not treated as used.
    if (Side() == TPanelSide::tdsRecettes) {
        QString autres = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LIGNES_OPERATIONS LX JOIN IMPUTATIONS IX ON "
                                        "IX.IMPUTATION_ID = LX.IMPUTATION_ID ");
        if (!Emission()) autres += QStringLiteral("JOIN COMPTES CX ON CX.COMPTE_ID = IX.COMPTE_ID ");
        autres += QStringLiteral("WHERE LX.OPERATION_ID = :OP AND NOT (LX.NUMERO <=> :NUM) AND ") +
                  conditionDomaine(QStringLiteral("IX"), v) + QStringLiteral(" AND ") +
                  conditionActivite(QStringLiteral("IX"), v);
        autres += Emission() ? QStringLiteral(" AND LX.SENS = 'E' AND IX.COMPTE_ID = C.COMPTE_ID)")
                             : QStringLiteral(" AND LX.SENS = 'R' AND IX.SERVICE_ID = :S AND CX.COMPTE_REFERENCE_ID = "
                                              "CR.COMPTE_REFERENCE_ID)");
        s += autres;
        v.push_back({"OP", cle(OperationID)});
        v.push_back({"NUM", NumeroLigne < 0 ? db::Value() : db::Value(NumeroLigne)});
        if (!Emission()) v.push_back({"S", cle(GetServiceID())});
    }
    RemplirCombo(Compte, s + QStringLiteral(" ORDER BY CR.NUMERO"), v, 10);
}

// ---- available amount ----

Currency TDBPanelImputationDBM::CalculerDisponible() {
    // Without a service that exists there is no budget line to sum, so the amount is zero and no
    // query runs. The same holds below for a visible account the establishment has not opened.
    if (Service.ItemIndex < 0 || Service.ID() == QLatin1String("-1") || Service.ID().isEmpty() || !Connection())
        return Currency();
    const bool dom = Domaine.ItemIndex >= 0, act = Activite.ItemIndex >= 0, cpt = Compte.Visible && Compte.ItemIndex >= 0;
    if (cpt && Compte.ID().isEmpty()) return Currency();
    QString filtre = QStringLiteral("I.SERVICE_ID = :S");
    db::NamedValues v{{"S", cle(GetServiceID())}};
    // A level left empty above a chosen one must be null on the budget line, while levels below
    // the last choice are not filtered. A service alone sums its whole budget, a domain adds up
    // its activities, and an account alone matches only lines without domain or activity.
    if (dom || act || cpt) {
        filtre += dom ? QStringLiteral(" AND I.DOMAINE_ID = :D") : QStringLiteral(" AND I.DOMAINE_ID IS NULL");
        if (dom) v.push_back({"D", cle(GetDomaineID())});
        if (act || cpt) {
            filtre += act ? QStringLiteral(" AND I.ACTIVITE_ID = :A") : QStringLiteral(" AND I.ACTIVITE_ID IS NULL");
            if (act) v.push_back({"A", cle(GetActiviteID())});
        }
        if (cpt) {
            filtre += QStringLiteral(" AND I.COMPTE_ID = :C");
            v.push_back({"C", cle(GetCompteID())});
        }
    }
    // Without a side, a receiving line counts as an expense and an emitting one as a revenue, as
    // in ConditionUtilisation.
    const bool depense = (Emission() && Side() == TPanelSide::tdsDepenses) ||
                         (!Emission() && Side() != TPanelSide::tdsRecettes);
    // Summed apart from the operation lines: joined to them, a budget line used by three operation
    // lines would have its credit counted three times.
    const Currency budget = db::ScalarCurrency(
        connexion(),
        QStringLiteral("SELECT SUM(") + (depense ? kFormuleDepense : kFormuleRecette) +
            QStringLiteral(") FROM IMPUTATIONS I WHERE ") + filtre,
        v);
    // Every line not yet applied counts once, by its own row (two equal lines of one operation are two).
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT SUM(CASE WHEN L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'M' THEN L.MONTANT ELSE 0 END), "
                       "SUM(CASE WHEN L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'P' THEN L.MONTANT ELSE 0 END), "
                       "SUM(CASE WHEN L.SENS = 'R' THEN L.MONTANT ELSE 0 END) FROM LIGNES_OPERATIONS L "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                       "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                       "JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                       "LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID WHERE ") +
            filtre + QStringLiteral(" AND ") + LigneNonAppliquee(QStringLiteral("OD"), QStringLiteral("DB")),
        v);
    // Emitting lines lower or raise the credit according to their code, and receiving lines raise
    // it. With 450 left, 100 given up and 30 received, the result is 450 - 100 + 0 + 30 = 380. The
    // line being edited is not left out: once stored and not yet applied, it is part of these
    // sums.
    return budget - q->Fields(0).AsCurrency() + q->Fields(1).AsCurrency() + q->Fields(2).AsCurrency();
}

// Runs on each change of ID in one of the four lists and costs two queries once an existing
// service is selected.
void TDBPanelImputationDBM::MajDisponible() { SetMontant(CalculerDisponible()); }

}  // namespace qor::pilvo::budget_decisions
