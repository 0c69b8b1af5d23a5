/*
 * Fills the rows of a combo group (0 service, 1 domain, 2 activity, 3 account) for expense lines,
 * and reacts when a line is entered or chosen. Each fill follows one path: the owner's handler
 * supplies a record, the row is emptied, a query bound to that record or to the controller's own
 * settings fills it, and the record becomes travail_. Choosing a service also stores typeService,
 * which the next account fill reads, so the service has to be selected before the accounts are
 * listed. The liquidation controller keeps this path, picks its queries by typeDocument, and
 * enables the rows one after the other.
 */
#include "pilvo/imputation/expense_controllers.h"

#include "framework/exceptions.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::imputation {

namespace {

// The complete set of references. CheckSelection compares for equality with it, so a line passes
// only when all four rows are chosen.
const TReferenceTypes kQuatre{rtService, rtDomaine, rtActivite, rtCompte};

// The length is measured after trimming, so padding neither helps nor hurts: "0CINT  " counts 5
// characters and matches the prefix "0CINT", while "0CIN" stops at the length test.
bool commencePar(const QString& code, const char* prefixe) {
    const QString t = code.trimmed();
    return t.size() >= 5 && t.startsWith(QLatin1String(prefixe));
}

}  // namespace

// ---- expenses paid before authorisation ----

TReferenceDatas TImputationDAOControler::avantRemplissage(TReferenceType type) {
    // The record comes from the owner's handler, not from the rows. Without a handler it keeps its
    // default values, and the queries that read it are bound to those, whatever is selected in the
    // group. The trace is sent in both cases.
    TReferenceDatas r;
    if (OnTrace) OnTrace(EvenementControleur::BeforeFillCombobox);
    if (OnBeforeFillCombobox) OnBeforeFillCombobox(type, r, recordCount);
    return r;
}

// Ends a fill. The list is already loaded at this point, so what r holds after the handler no
// longer changes the row; it does become the working record that later steps read.
void TImputationDAOControler::apresRemplissage(TReferenceType type, TReferenceDatas& r) {
    if (OnTrace) OnTrace(EvenementControleur::AfterFillCombobox);
    if (OnAfterFillCombobox) OnAfterFillCombobox(type, r, recordCount);
    // The budget line found by GetImputationId belongs to the controller, not to the owner's
    // record. It is set aside before the copy and put back, otherwise each fill would lose it and
    // CheckSelection would read the id of r.
    const int imputation = travail_.ImputationId;
    travail_ = r;
    travail_.ImputationId = imputation;
}

// The join on IMPUTATIONS leaves out services without a budget line, and GROUP BY folds the
// several budget lines of one service into a single entry. Row 0 is not emptied here: the caller
// does that first, or the new lines would follow the old ones.
void TImputationDAOControler::remplirServicesDepense() {
    // The services of an expense paid before authorisation (and of a liquidation without commitment)
    // are those of the general and catering types.
    remplirLigne(0, Forme::Service,
                 QStringLiteral("SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION SE "
                                "JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID WHERE SE.ETABLISSEMENT_ID = "
                                ":ETABLISSEMENT_ID AND SE.UTILISATION = 'D' AND SE.RESTRICTION_SERVICE_ID = "
                                ":RESTRICTION_SERVICE_ID AND SE.TYPE_SERVICE IN ('G', 'S') GROUP BY SE.SERVICE_ID, "
                                "SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE"),
                 {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
                  {QStringLiteral("RESTRICTION_SERVICE_ID"), restrictionServiceId}});
}

// Lists the domains that have a budget line under the service of r. The caller empties row 1
// beforehand. The service is the one in the owner's record, so the handler has to supply it for
// the list to follow the choice.
void TImputationDAOControler::remplirDomainesDepense(const TReferenceDatas& r) {
    remplirLigne(1, Forme::Reserve,
                 QStringLiteral("SELECT DOM.DOMAINE_ID, DOM.CODE, DOM.LIBELLE, DOM.RESERVE FROM DOMAINE_RESTRICTION DOM "
                                "JOIN IMPUTATIONS I ON I.DOMAINE_ID = DOM.DOMAINE_ID WHERE DOM.RESTRICTION_DOMAINE_ID = "
                                ":RESTRICTION_DOMAINE_ID AND I.SERVICE_ID = :SERVICE_ID GROUP BY DOM.DOMAINE_ID, "
                                "DOM.CODE, DOM.LIBELLE, DOM.RESERVE ORDER BY DOM.CODE"),
                 {{QStringLiteral("RESTRICTION_DOMAINE_ID"), restrictionDomaineId},
                  {QStringLiteral("SERVICE_ID"), r.Service.Id}});
}

// Needs the service and the domain in r, and looks at its account as well: with account 65881 the
// first four characters are 6588 and the internal-charges condition is added; with 6011 it stays
// empty. Only budget lines without an account of their own are considered.
void TImputationDAOControler::remplirActivitesDepense(const TReferenceDatas& r, const QString& exclusion) {
    // Internal charges (accounts 6588) go to the internal-charges activities only.
    const QString interne = r.Compte.Code.left(4) == QLatin1String("6588")
                                ? QStringLiteral(" AND AC.CODE LIKE '0CINT%'")
                                : QString();
    // Both interne and exclusion are spliced into the text and not bound, so each must bring its
    // own leading AND, or be empty. The line break keeps the exclusion apart from the condition
    // before it, and ORDER BY has to come last.
    remplirLigne(2, Forme::Reserve,
                 QStringLiteral("SELECT DISTINCT AC.ACTIVITE_ID, AC.CODE, AC.LIBELLE, AC.RESERVE FROM ACTIVITE_RESTRICTION "
                                "AC JOIN IMPUTATIONS I ON I.ACTIVITE_ID = AC.ACTIVITE_ID WHERE AC.RESTRICTION_ACTIVITE_ID = "
                                ":RESTRICTION_ACTIVITE_ID AND I.COMPTE_ID is NULL AND I.SERVICE_ID = :SERVICE_ID AND "
                                "I.DOMAINE_ID = :DOMAINE_ID") +
                     interne + QStringLiteral("\n") + exclusion + QStringLiteral(" ORDER BY AC.CODE"),
                 {{QStringLiteral("RESTRICTION_ACTIVITE_ID"), restrictionActiviteId},
                  {QStringLiteral("SERVICE_ID"), r.Service.Id},
                  {QStringLiteral("DOMAINE_ID"), r.Domaine.Id}});
}

// Builds the account query in steps: the base, the heir's conditions, the capital-operation flag,
// then the prefixes allowed by the compatibility table. The named values grow along with the text,
// so a condition that adds a parameter must add its value too.
void TImputationDAOControler::remplirComptes(const TReferenceDatas& r, const QString& conditions,
                                             const db::NamedValues& valeurs) {
    // The establishment is tested in the join and not in WHERE. A reference account that the
    // establishment has not opened therefore stays in the result with a null COMPTE_ID; moved to
    // WHERE, the test would drop it.
    QString sql = QStringLiteral(
        "SELECT CO.COMPTE_ID, COREF.NUMERO, COREF.LIBELLE, COREF.COMPTE_REFERENCE_ID, COREF.RESERVE FROM "
        "COMPTES_REFERENCES COREF LEFT JOIN COMPTES CO ON COREF.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID AND "
        "CO.ETABLISSEMENT_ID = :etablissement WHERE COREF.UTILISATION <> 'R'");
    db::NamedValues v = valeurs;
    v.push_back({QStringLiteral("etablissement"), etablissementId});
    // The conditions follow a complete WHERE test, so they must start with a space and AND. The
    // flag added next depends on typeService as the last service choice left it; any value other
    // than "Z", an empty one included, takes the 'N' branch.
    sql += conditions;
    // Capital-operations services ("Z") take capital-operation accounts only, the others never.
    sql += typeService == QLatin1String("Z") ? QStringLiteral(" AND COREF.OPERATION_EN_CAPITAL = 'O'")
                                             : QStringLiteral(" AND COREF.OPERATION_EN_CAPITAL = 'N'");
    // The search is chosen by the exact set of references the owner's record declares as filled.
    // With service and domain the table is searched by domain; with service, domain and activity,
    // by both. Any other set, for example one that already holds the account, matches no branch
    // and leaves n at 0.
    auto& table = TableCompatibilite::Instance();
    int n = 0;
    if (r.Renseignes == TReferenceTypes{rtService, rtDomaine})
        n = table.ComptesPourDomaine(r.Domaine.Code);
    else if (r.Renseignes == TReferenceTypes{rtService, rtActivite})
        n = table.ComptesPourActivite(r.Activite.Code);
    else if (r.Renseignes == TReferenceTypes{rtService, rtDomaine, rtActivite})
        n = table.ComptesPourDomaineActivite(r.Domaine.Code, r.Activite.Code);
    // No match means no restriction, not an empty list: an unknown domain, or a table not yet
    // loaded, leaves the accounts limited by the earlier conditions alone.
    if (n > 0) {
        QStringList tests;
        for (int i = 0; i < n; ++i) {
            const QString nom = QStringLiteral("PREFIXE%1").arg(i);
            // Each table entry is a prefix, compared over its own length. With the entries 60 and
            // 6251, account 6011 passes on PREFIXE0 and 62512 on PREFIXE1, while 6257 fails both.
            // arg() replaces both occurrences of %1, and the numbered names keep the bound values
            // distinct.
            tests << QStringLiteral("LEFT(COREF.NUMERO, CHAR_LENGTH(:%1)) = :%1").arg(nom);
            v.push_back({nom, table.Resultat().at(i)});
        }
        // The parentheses are needed because AND binds tighter than OR. Without them an account
        // matching the second prefix would escape the use, capital-operation and heir conditions.
        sql += QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    sql += QStringLiteral(" ORDER BY COREF.NUMERO");
    // The account row is emptied here, unlike the other rows, which the Fill methods empty
    // themselves. Callers therefore need not do it.
    groupe().ViderLigne(3);
    remplirLigne(3, Forme::Compte, sql, v);
}

// The handler runs before the row is emptied, so an owner that looks at the group still finds the
// previous selection. The query does not use r, which only travels from one handler to the other
// and into travail_.
void TImputationDAOControler::FillServices() {
    TReferenceDatas r = avantRemplissage(rtService);
    groupe().ViderLigne(0);
    remplirServicesDepense();
    apresRemplissage(rtService, r);
}

void TImputationDAOControler::FillDomaines() {
    TReferenceDatas r = avantRemplissage(rtDomaine);
    groupe().ViderLigne(1);
    remplirDomainesDepense(r);
    apresRemplissage(rtDomaine, r);
}

void TImputationDAOControler::FillActivites() {
    TReferenceDatas r = avantRemplissage(rtActivite);
    // The excluded budget lines are asked for between the two fill handlers, while the activity
    // row still has its old content.
    const QString exclusion = conditionExclusion();
    groupe().ViderLigne(2);
    remplirActivitesDepense(r, exclusion);
    apresRemplissage(rtActivite, r);
}

void TImputationDAOControler::FillComptes() {
    // A group of three rows has no account row. Leaving before avantRemplissage also means that no
    // handler and no trace runs for it.
    if (groupe().NombreLignes() < 4) return;
    TReferenceDatas r = avantRemplissage(rtCompte);
    remplirComptes(r, QString(), {});
    apresRemplissage(rtCompte, r);
}

// Throws for the first empty row, from service down to account. False is returned in one case: the
// four rows are chosen but no budget line is known, ImputationId being -1. Callers must therefore
// handle both an exception and a false result.
bool TImputationDAOControler::CheckSelection() {
    const TReferenceTypes r = groupe().GetRenseignes();
    if (r == kQuatre && travail_.ImputationId != -1) return true;
    if (!r.count(rtService)) throw EQorError(QStringLiteral("Le Service est vide"));
    if (!r.count(rtDomaine)) throw EQorError(QStringLiteral("Le Domaine est vide"));
    if (!r.count(rtActivite)) throw EQorError(QStringLiteral("L'activité est vide"));
    if (!r.count(rtCompte)) throw EQorError(QStringLiteral("Le compte est vide"));
    return false;
}

// The lower lists depend on the choices above them, so they are loaded again at each entry. The
// expense service list depends on no other row, and entering that row does nothing.
void TImputationDAOControler::ComboboxEnter(TReferenceType type) {
    if (type == rtDomaine) FillDomaines();
    if (type == rtActivite) FillActivites();
    if (type == rtCompte) FillComptes();
}

// Returns the amount to show beside the chosen line: the credits of a service, or what is
// available on a domain or activity. An account has no amount of its own and gives zero.
Currency TImputationDAOControler::ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) {
    switch (type) {
        case rtService: {
            QString lu;
            const Currency total = GetCreditsService(lu);
            // Stored even when the service was not found. lu is then still empty, which clears the
            // type of the previously chosen service instead of letting it decide the next account
            // list.
            typeService = lu;
            return total;
        }
        case rtDomaine:
        case rtActivite:
            // Besides computing the amount, GetDisponible makes record the working record, so a
            // choice also moves travail_.
            return GetDisponible(type, record);
        default:
            return Currency();
    }
}

// Replaces the base version without calling it, so nothing is refilled and the compatibility table
// is not reloaded, even in creation. In Insert and Edit the lists come back with the LoadCombos
// that Read calls. The ids and codes of travail_ are reset; its ImputationId is left as it was.
void TImputationDAOControler::Clear() {
    groupe().ViderTout();
    travail_.Service.Id = travail_.Domaine.Id = travail_.Activite.Id = travail_.Compte.Id = -1;
    travail_.Compte.RefId = -1;
    travail_.Service.Code.clear();
    travail_.Domaine.Code.clear();
    travail_.Activite.Code.clear();
    travail_.Compte.Code.clear();
}

void TImputationDAOControler::LoadCombos() {
    // Works on a copy of the external record, because the fills below replace travail_ and run the
    // owner's handlers. The ids to select stay those present at the start.
    const TReferenceDatas e = externe_;
    travail_ = e;
    // Loads one line in each row below the service and selects from the top down. Row 0 must
    // already be filled. The order matters because each selection computes its amount from the
    // rows chosen so far: a domain's amount needs the service to be selected.
    const auto comme_visualisation = [&] {
        FillDomaine(e.Domaine.Id);
        FillActivite(e.Activite.Id);
        FillCompteReference(e.Compte.Id);
        SelectById(0, e.Service.Id);
        SelectById(1, e.Domaine.Id);
        SelectById(2, e.Activite.Id);
        SelectCompte(e.Compte.Id);
    };
    if (source == srcGrille) {
        // With 0 or 1 line the service may still be changed and the whole list is offered; from 2
        // lines on, the row holds nothing but the current service.
        if (recordCount < 2)
            FillServices();
        else
            FillService(e.Service.Id);
        FillDomaines();
        FillActivite(e.Activite.Id);
        SelectById(0, e.Service.Id);
        SelectById(1, e.Domaine.Id);
        SelectById(2, e.Activite.Id);
        // Comes after the three selections because choosing the service sets typeService, which
        // decides between ordinary and capital-operation accounts. Filled earlier, the list would
        // follow the previous service.
        FillComptes();
        SelectCompte(e.Compte.Id);
        return;
    }
    switch (mode) {
        case mdCreation:
            if (grille_) grille_->Montrer(true);
            if (recordCount == 1) {
                FillServices();
                if (e.Service.Id != -1) SelectById(0, e.Service.Id);
                // Without an account the full compatible list is offered. With one, the row holds
                // that single account, so the user cannot pick another.
                if (e.Compte.Id == -1) {
                    FillComptes();
                } else {
                    FillCompteReference(e.Compte.Id);
                    SelectCompte(e.Compte.Id);
                }
            } else {
                // Several lines are created together on one service and one account; both rows are
                // reduced to that single entry and selected.
                FillService(e.Service.Id);
                SelectById(0, e.Service.Id);
                FillCompteReference(e.Compte.Id);
                SelectCompte(e.Compte.Id);
            }
            // -1 clears the choice without running the selection hook. The domain and activity
            // lists are not loaded here: they are filled when the user enters their row.
            SelectById(1, -1);
            SelectById(2, -1);
            return;
        case mdVisualisation:
            if (grille_) grille_->Montrer(false);
            // Viewing needs no choice, so the service row holds a single line whatever recordCount
            // is. Modification differs on this point only: a single line gets the whole service
            // list.
            FillService(e.Service.Id);
            comme_visualisation();
            return;
        case mdModification:
            if (grille_) grille_->Montrer(false);
            if (recordCount == 1)
                FillServices();
            else
                FillService(e.Service.Id);
            comme_visualisation();
            return;
    }
}

// Fills and selects one row before going to the next, so the owner's handler can read the choice
// just made when it prepares the record for the following list. record must not refer to travail_,
// which every fill overwrites.
void TImputationDAOControler::Reposition(const TReferenceDatas& record) {
    travail_ = record;
    FillServices();
    SelectById(0, record.Service.Id);
    FillDomaines();
    SelectById(1, record.Domaine.Id);
    FillActivites();
    SelectById(2, record.Activite.Id);
    FillComptes();
    SelectCompte(record.Compte.Id);
}

// ---- liquidations ----

void TImputationLiquidControler::FillServices() {
    // Kind 8 takes its services from the commitment's budget lines, kind 6 uses the same list as
    // expenses paid before authorisation. For any other kind the row stays empty, yet both
    // handlers still run.
    TReferenceDatas r = avantRemplissage(rtService);
    groupe().ViderLigne(0);
    if (typeDocument == 8)
        remplirLigne(0, Forme::Service,
                     QStringLiteral("SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM "
                                    "SERVICE_RESTRICTION SE JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID JOIN "
                                    "ENGAGEMENT_IMPUTE EI ON EI.IMPUTATION_ID = I.IMPUTATION_ID WHERE EI.ENGAGEMENT_ID = "
                                    ":ENGAGEMENT_ID AND SE.RESTRICTION_SERVICE_ID = 0 GROUP BY SE.SERVICE_ID, SE.CODE, "
                                    "SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE"),
                     {{QStringLiteral("ENGAGEMENT_ID"), engagementId}});
    else if (typeDocument == 6)
        remplirServicesDepense();
    apresRemplissage(rtService, r);
}

void TImputationLiquidControler::FillDomaines() {
    TReferenceDatas r = avantRemplissage(rtDomaine);
    groupe().ViderLigne(1);
    // For kind 8 the commitment alone limits the list: the chosen service is not part of the
    // query, and all the domains of the commitment appear. For kind 6 the service in r does narrow
    // it.
    if (typeDocument == 8)
        remplirLigne(1, Forme::Reserve,
                     QStringLiteral("SELECT DISTINCT DOM.DOMAINE_ID, DOM.CODE, DOM.LIBELLE, DOM.RESERVE FROM DOMAINES DOM "
                                    "JOIN IMPUTATIONS I ON I.DOMAINE_ID = DOM.DOMAINE_ID JOIN ENGAGEMENT_IMPUTE EI ON "
                                    "EI.IMPUTATION_ID = I.IMPUTATION_ID WHERE EI.ENGAGEMENT_ID = :ENGAGEMENT_ID ORDER BY "
                                    "DOM.CODE"),
                     {{QStringLiteral("ENGAGEMENT_ID"), engagementId}});
    else if (typeDocument == 6)
        remplirDomainesDepense(r);
    apresRemplissage(rtDomaine, r);
}

void TImputationLiquidControler::FillActivites() {
    TReferenceDatas r = avantRemplissage(rtActivite);
    // Fetched before the test on the kind because both queries append it, and so that the
    // exclusion handler runs for every kind.
    const QString exclusion = conditionExclusion();
    groupe().ViderLigne(2);
    if (typeDocument == 8)
        remplirLigne(2, Forme::Reserve,
                     QStringLiteral("SELECT DISTINCT AC.ACTIVITE_ID, AC.CODE, AC.LIBELLE, AC.RESERVE FROM "
                                    "ACTIVITE_RESTRICTION AC JOIN IMPUTATIONS I ON I.ACTIVITE_ID = AC.ACTIVITE_ID JOIN "
                                    "ENGAGEMENT_IMPUTE EI ON EI.IMPUTATION_ID = I.IMPUTATION_ID WHERE EI.ENGAGEMENT_ID = "
                                    ":ENGAGEMENT_ID AND AC.RESTRICTION_ACTIVITE_ID = 0\n") +
                         exclusion + QStringLiteral(" ORDER BY AC.CODE"),
                     {{QStringLiteral("ENGAGEMENT_ID"), engagementId}});
    else if (typeDocument == 6)
        remplirActivitesDepense(r, exclusion);
    apresRemplissage(rtActivite, r);
}

void TImputationLiquidControler::FillComptes() {
    if (groupe().NombreLignes() < 4) return;
    TReferenceDatas r = avantRemplissage(rtCompte);
    // Contributions between services are charged to 6588 and only to it; the catering service's
    // foodstuffs to 6011.
    QString conditions = commencePar(r.Activite.Code, "0CINT") ? QStringLiteral(" AND LEFT(COREF.NUMERO,4) = '6588'")
                                                               : QStringLiteral(" AND LEFT(COREF.NUMERO,4) <> '6588'");
    // Added to the condition above, not put in its place. Service SRH with activity 0DENR1 gives
    // "<> '6588'" and "= '6011'", which leaves the 6011 accounts; another service with the same
    // activity keeps everything but 6588.
    if (r.Service.Code.trimmed() == QLatin1String("SRH") && commencePar(r.Activite.Code, "0DENR"))
        conditions += QStringLiteral(" AND LEFT(COREF.NUMERO,4) = '6011'");
    // The conditions hold constants only, so there is no value to bind with them.
    remplirComptes(r, conditions, {});
    apresRemplissage(rtCompte, r);
}

void TImputationLiquidControler::LoadCombos() {
    // The base has to run first: its selections pass through ComboboxSelectItem, which enables
    // rows. Disabling them afterwards leaves the service as the one open row, even when it was
    // preselected.
    TImputationDAOControler::LoadCombos();
    if (source != srcGrille && mode == mdCreation && recordCount == 1) {
        // The first line of a liquidation starts from the service.
        for (int i = 1; i < groupe().NombreLignes(); ++i) groupe().ActiverLigne(i, false);
    }
}

// A choice makes the rows below it out of date, so their selections are dropped and the next row
// is opened. With one line and four rows, choosing the service opens row 1 and closes 2 and 3, the
// domain opens row 2, and the activity opens row 3.
Currency TImputationLiquidControler::ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) {
    // Computed before any row is cleared, since the service credits are read from the current
    // selection. This call also updates typeService and travail_.
    const Currency total = TImputationDAOControler::ComboboxSelectItem(type, record);
    TGroupeCombos& g = groupe();
    const bool compte = g.NombreLignes() > 3;
    // When several lines are handled together their account is common and already set. It then
    // keeps its selection, and its row stays disabled whichever row is chosen.
    const bool uneLigne = recordCount == 1;
    switch (type) {
        case rtService:
            g.EffacerLigne(1);
            g.ActiverLigne(1, true);
            g.EffacerLigne(2);
            g.ActiverLigne(2, false);
            if (compte) {
                if (uneLigne) g.EffacerLigne(3);
                g.ActiverLigne(3, false);
            }
            break;
        case rtDomaine:
            g.EffacerLigne(2);
            g.ActiverLigne(2, true);
            if (compte) {
                if (uneLigne) g.EffacerLigne(3);
                g.ActiverLigne(3, false);
            }
            break;
        case rtActivite:
            if (compte) {
                if (uneLigne) g.EffacerLigne(3);
                // The account opens for a single line only. With recordCount at 3, for instance,
                // the row is neither cleared nor enabled.
                g.ActiverLigne(3, uneLigne);
            }
            break;
        default:
            break;
    }
    return total;
}

}  // namespace qor::pilvo::imputation
