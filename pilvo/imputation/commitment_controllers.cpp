/*
 * Drives the choice of a budget line through three dependent rows, 0 for the service, 1 for the
 * domain and 2 for the activity, and works out the credit left at each level. LoadCombos sets the
 * working record travail_ and fills the rows; afterwards ComboboxEnter refreshes the list about to
 * be opened and ComboboxSelectItem returns the amount for the choice. The list queries take their
 * ids from travail_, so it must be brought up to date before a row is filled. Sums, credits and
 * line activities are read on first need and shared by later calls until OublierLectures drops
 * them. The supply-order controller changes only the service query and what follows a choice.
 */
#include "pilvo/imputation/commitment_controllers.h"

#include <algorithm>

#include "framework/exceptions.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::imputation {

namespace {

// Compared as a whole set in CheckSelection, so an additional level filled in fails the match just
// as a missing one does.
const TReferenceTypes kServiceDomaineActivite{rtService, rtDomaine, rtActivite};

}  // namespace

TImputationEngagControler::TImputationEngagControler(db::Connection& connexion) : TCustomRecetteControler(connexion) {
    memoriserListes_ = true;
}

// The activities and the set of services already read must be dropped together: a service still
// marked as read would no longer be loaded in one query, and its lines would have to be looked up
// by id.
void TImputationEngagControler::OublierLectures() {
    TCustomRecetteControler::OublierLectures();
    sommes_.clear();
    credits_.clear();
    activiteDeLigne_.clear();
    servicesLus_.clear();
}

// Returns a reference into the cache. Adding other services to the map leaves it valid, but
// OublierLectures does not, so it should not be kept across that call. A service without budget
// lines is remembered too, as an empty list.
const std::vector<TImputationEngagControler::SommesLignes>& TImputationEngagControler::sommesService(int serviceId) {
    const auto it = sommes_.find(serviceId);
    if (it != sommes_.end()) return it->second;
    auto q = db::OpenStatement(
        connexion_,
        QStringLiteral("SELECT DOMAINE_ID, ACTIVITE_ID, SUM(BUDGETISE), SUM(CHARGES_BRUTES), SUM(ENGAGEMENTS_EN_COURS), "
                       "SUM(LIQUIDATIONS_EN_COURS), SUM(REVERSEMENTS) FROM IMPUTATIONS WHERE SERVICE_ID = :SERVICE_ID "
                       "GROUP BY DOMAINE_ID, ACTIVITE_ID"),
        {{QStringLiteral("SERVICE_ID"), serviceId}});
    std::vector<SommesLignes> sommes;
    for (q->First(); !q->Eof(); q->Next()) {
        SommesLignes s;
        // A null domain or activity forms a group of its own and stays an empty optional, so it
        // counts at service level but never matches a chosen id.
        if (!q->Fields(0).IsNull()) s.domaine = q->Fields(0).AsInteger();
        if (!q->Fields(1).IsNull()) s.activite = q->Fields(1).AsInteger();
        // SUM is null only when every amount in the group is null; the flag keeps that apart from
        // a budget that really adds up to zero.
        s.budgetiseNul = q->Fields(2).IsNull();
        s.compteurs.budgetise = q->Fields(2).AsCurrency();
        s.compteurs.chargesBrutes = q->Fields(3).AsCurrency();
        s.compteurs.engagementsEnCours = q->Fields(4).AsCurrency();
        s.compteurs.liquidationsEnCours = q->Fields(5).AsCurrency();
        s.compteurs.reversements = q->Fields(6).AsCurrency();
        sommes.push_back(s);
    }
    return sommes_[serviceId] = std::move(sommes);
}

// Adds up the cached groups that match the level, then applies the expense formula once to the
// totals. With budgets of 100 for domain 1 activity 1, 50 for domain 1 activity 2 and 30 for
// domain 2, the budget total is 180 for the service, 150 for domain 1 and 100 for its activity 1.
// The record is also copied into travail_, so a later FillDomaines uses its service.
Currency TImputationEngagControler::GetDisponible(TReferenceType niveau, const TReferenceDatas& record) {
    travail_ = record;
    // The level's budget lines: the service's, of its domain, of its domain and activity.
    const bool parDomaine = niveau == rtDomaine || niveau == rtActivite, parActivite = niveau == rtActivite;
    bool trouve = false;
    CompteursLigne c;
    for (const SommesLignes& s : sommesService(record.Service.Id)) {
        if (parDomaine && s.domaine != std::optional<int>(record.Domaine.Id)) continue;
        if (parActivite && s.activite != std::optional<int>(record.Activite.Id)) continue;
        // (A level whose budgeted amounts are all null has nothing available, as the server's SUM says.)
        trouve = trouve || !s.budgetiseNul;
        // A group without a budget still contributes its charges and commitments: one group with a
        // null budget and 20 of charges beside another with 100 and none gives 100 against 20.
        c.budgetise += s.compteurs.budgetise;
        c.chargesBrutes += s.compteurs.chargesBrutes;
        c.engagementsEnCours += s.compteurs.engagementsEnCours;
        c.liquidationsEnCours += s.compteurs.liquidationsEnCours;
        c.reversements += s.compteurs.reversements;
    }
    // Leaves before the formula, which would otherwise turn the charges of unbudgeted lines into
    // an amount.
    if (!trouve) return Currency();
    return Disponible(FormuleDisponible::Depense, c);
}

// The service is the one selected in row 0, not one passed in, so that row must be set first. When
// the service has no row, the caller's type is left untouched, on cached calls as on the first.
Currency TImputationEngagControler::GetCreditsService(QString& typeServiceLu) {
    const int serviceId = GetSelectedId(0);
    auto it = credits_.find(serviceId);
    if (it == credits_.end()) {
        // The type is told only when the service has a row: a mark no type can be tells whether it was.
        const QString nonLu = QStringLiteral("\x01");
        CreditsLus lus;
        QString type = nonLu;
        lus.credits = creditsDuService(serviceId, type);
        lus.trouve = type != nonLu;
        lus.typeService = type;
        it = credits_.emplace(serviceId, lus).first;
    }
    if (it->second.trouve) typeServiceLu = it->second.typeService;
    return it->second.credits;
}

std::optional<std::vector<std::optional<int>>> TImputationEngagControler::activitesDesLignes(const QStringList& ids,
                                                                                             int serviceId) {
    std::vector<int> lignes;
    lignes.reserve(static_cast<size_t>(ids.size()));
    for (const QString& i : ids) {
        // Anything but plain digits goes the server's way, which refuses what is not an integer.
        if (i.contains(QLatin1Char('+'))) return std::nullopt;
        bool ok = false;
        const int id = i.toInt(&ok);  // (the ids come as QString::number writes them)
        if (ok) {
            lignes.push_back(id);
            continue;
        }
        const QString t = i.trimmed();
        if (t.isEmpty()) continue;
        const int id2 = t.toInt(&ok);
        if (!ok) return std::nullopt;
        lignes.push_back(id2);
    }
    // A list of nothing but blanks is refused by the exclusion clause: the server path says so.
    if (lignes.empty()) return std::nullopt;
    // The service's budget lines once, then any other line named, once.
    if (servicesLus_.insert(serviceId).second) {
        auto q = db::OpenStatement(connexion_,
                                   QStringLiteral("SELECT IMPUTATION_ID, ACTIVITE_ID FROM IMPUTATIONS WHERE SERVICE_ID = :S"),
                                   {{QStringLiteral("S"), serviceId}});
        for (q->First(); !q->Eof(); q->Next())
            activiteDeLigne_[q->Fields(0).AsInteger()] =
                q->Fields(1).IsNull() ? std::optional<int>() : std::optional<int>(q->Fields(1).AsInteger());
    }
    // Lines of other services and ids that do not exist end up here. Both are recorded, the latter
    // as absent, so neither is asked for again.
    std::vector<int> inconnues;
    for (int id : lignes)
        if (activiteDeLigne_.find(id) == activiteDeLigne_.end()) inconnues.push_back(id);
    if (!inconnues.empty()) {
        for (int id : inconnues) activiteDeLigne_[id] = std::nullopt;  // absent unless read below
        auto q = db::OpenStatement(connexion_, QStringLiteral("SELECT IMPUTATION_ID, ACTIVITE_ID FROM IMPUTATIONS "
                                                              "WHERE IMPUTATION_ID IN ") +
                                                   ListeEntreParentheses(inconnues));
        for (q->First(); !q->Eof(); q->Next())
            activiteDeLigne_[q->Fields(0).AsInteger()] =
                q->Fields(1).IsNull() ? std::optional<int>() : std::optional<int>(q->Fields(1).AsInteger());
    }
    std::vector<std::optional<int>> activites;
    activites.reserve(lignes.size());
    for (int id : lignes) {
        // Every id has an entry by now, even an absent one, so find cannot miss.
        const auto& a = activiteDeLigne_.find(id)->second;
        if (a) activites.push_back(*a);
    }
    return activites;
}

// The join drops services that have no budget line, and the grouping folds the repeats it creates
// when a service has several.
QString TImputationEngagControler::requeteServices(db::NamedValues& valeurs) const {
    valeurs = {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
               {QStringLiteral("RESTRICTION_SERVICE_ID"), restrictionServiceId}};
    return QStringLiteral(
        "SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION SE "
        "JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID WHERE SE.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
        "AND SE.UTILISATION = 'D' AND SE.RESTRICTION_SERVICE_ID = :RESTRICTION_SERVICE_ID "
        "GROUP BY SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE");
}

void TImputationEngagControler::FillServices() {
    groupe().ViderLigne(0);
    db::NamedValues v;
    // Goes through the virtual query, so the supply-order controller gets its narrower list
    // without a FillServices of its own.
    const QString sql = requeteServices(v);
    remplirLigne(0, Forme::Service, sql, v);
}

// Depends on travail_.Service.Id, which LoadCombos, ComboboxEnter and GetDisponible each set
// beforehand.
void TImputationEngagControler::FillDomaines() {
    groupe().ViderLigne(1);
    remplirLigne(1, Forme::Reserve,
                 QStringLiteral("SELECT DOM.DOMAINE_ID, DOM.CODE, DOM.LIBELLE, DOM.RESERVE FROM DOMAINE_RESTRICTION DOM "
                                "JOIN IMPUTATIONS I ON I.DOMAINE_ID = DOM.DOMAINE_ID WHERE DOM.RESTRICTION_DOMAINE_ID = "
                                ":RESTRICTION_DOMAINE_ID AND I.SERVICE_ID = :SERVICE_ID GROUP BY DOM.DOMAINE_ID, "
                                "DOM.CODE, DOM.LIBELLE, DOM.RESERVE ORDER BY DOM.CODE"),
                 {{QStringLiteral("RESTRICTION_DOMAINE_ID"), restrictionDomaineId},
                  {QStringLiteral("SERVICE_ID"), travail_.Service.Id}});
}

void TImputationEngagControler::FillActivites() {
    // LireReferences receives the whole record, so the budget line id is set aside and put back;
    // CheckSelection later relies on it.
    const int imputation = travail_.ImputationId;
    groupe().LireReferences(travail_);
    travail_.ImputationId = imputation;
    const QStringList exclues = imputationsExclues();
    groupe().ViderLigne(2);
    const QString sql = QStringLiteral(
        "SELECT DISTINCT AC.ACTIVITE_ID, AC.CODE, AC.LIBELLE, AC.RESERVE FROM ACTIVITE_RESTRICTION AC "
        "JOIN IMPUTATIONS I ON I.ACTIVITE_ID = AC.ACTIVITE_ID WHERE AC.RESTRICTION_ACTIVITE_ID = "
        ":RESTRICTION_ACTIVITE_ID AND I.SERVICE_ID = :SERVICE_ID AND I.DOMAINE_ID = :DOMAINE_ID\n");
    const db::NamedValues valeurs{{QStringLiteral("RESTRICTION_ACTIVITE_ID"), restrictionActiviteId},
                                  {QStringLiteral("SERVICE_ID"), travail_.Service.Id},
                                  {QStringLiteral("DOMAINE_ID"), travail_.Domaine.Id}};
    const QString ordre = QStringLiteral(" ORDER BY AC.CODE");
    if (exclues.isEmpty()) {
        remplirLigne(2, Forme::Reserve, sql + ordre, valeurs);
        return;
    }
    // The activities of the document's other lines are left out of the list read once: the list of
    // the service and domain is not read again for each line.
    const auto activites = activitesDesLignes(exclues, travail_.Service.Id);
    // The ids could not be interpreted here, so the exclusion is written into the SQL and the
    // server judges them.
    if (!activites) {
        remplirLigne(2, Forme::Reserve, sql + ClauseExclusionImputations(exclues) + ordre, valeurs);
        return;
    }
    // A listed line without activity leaves none (the server's NOT IN over a null says the same).
    const bool sansActivite = std::any_of(activites->begin(), activites->end(), [](const auto& a) { return !a; });
    std::set<int> exclus;
    for (const auto& a : *activites)
        if (a) exclus.insert(*a);
    // Filters by activity, not by budget line: with activities 4, 5 and 7 in the list and 4 used
    // on another line, 5 and 7 remain. If one of the other lines has no activity, the row ends up
    // empty.
    remplirDepuis(2, Forme::Reserve, lireListe(Forme::Reserve, sql + ordre, valeurs), false,
                  [&](const LigneListe& l) { return !sansActivite && !exclus.count(l.id); });
}

// Takes the current choices from the rows before refilling, so the list opened matches the service
// and domain now selected. Entering the service row refills nothing.
void TImputationEngagControler::ComboboxEnter(TReferenceType type) {
    const int imputation = travail_.ImputationId;
    groupe().LireReferences(travail_);
    travail_.ImputationId = imputation;
    if (type == rtDomaine) FillDomaines();
    if (type == rtActivite) FillActivites();
}

Currency TImputationEngagControler::ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) {
    switch (type) {
        case rtService: {
            const Currency total = GetCreditsService(typeService);
            if (grille_) {
                grille_->Restrictions().clear();
                // Without a chosen service the restrictions stay empty, and the grid keeps the
                // service id it had.
                if (record.Renseignes.count(rtService)) {
                    grille_->Restrictions() = {rgService};
                    grille_->ServiceId() = record.Service.Id;
                }
            }
            // A new service makes the domain and activity below it meaningless, so both rows are
            // emptied. While Read is running they are kept, since they hold the values being
            // loaded.
            if (!lecture_) {
                groupe().ViderLigne(1);
                groupe().ViderLigne(2);
            }
            return total;
        }
        case rtDomaine:
            if (!lecture_) groupe().ViderLigne(2);
            return GetDisponible(rtDomaine, record);
        case rtActivite:
            return GetDisponible(rtActivite, record);
        default:
            return Currency();
    }
}

// Returns true only when exactly the three levels are filled and a budget line id is known. A
// missing level throws, the highest first: a service and an activity without a domain report the
// domain. With all three filled but the id at -1, the result is false and nothing is thrown.
bool TImputationEngagControler::CheckSelection() {
    const TReferenceTypes r = groupe().GetRenseignes();
    if (r == kServiceDomaineActivite && travail_.ImputationId != -1) return true;
    if (!r.count(rtService)) throw EQorError(QStringLiteral("Le Service est vide"));
    if (!r.count(rtDomaine)) throw EQorError(QStringLiteral("Le Domaine est vide"));
    if (!r.count(rtActivite)) throw EQorError(QStringLiteral("L'activité est vide"));
    return false;
}

// The working record is reset along with the rows because the list queries read their ids from it;
// -1 stands for no choice.
void TImputationEngagControler::Clear() {
    groupe().ViderTout();
    travail_.Service.Id = travail_.Domaine.Id = travail_.Activite.Id = -1;
    travail_.Service.Code.clear();
    travail_.Domaine.Code.clear();
    travail_.Activite.Code.clear();
}

void TImputationEngagControler::Read() {
    lecture_ = true;
    try {
        TCustomRecetteControler::Read();
    } catch (...) {
        // The flag must fall on failure too: left at true, it would stop later choices from
        // emptying the rows that depend on them.
        lecture_ = false;
        throw;
    }
    lecture_ = false;
}

void TImputationEngagControler::LoadCombos() {
    // Works from a copy, so the ids selected at the end are those present at the start, whatever
    // the filling steps do to the shared records.
    const TReferenceDatas e = externe_;
    travail_ = e;
    // Selects from the top down, because outside a read a choice of service or domain empties the
    // rows under it.
    const auto finir = [&] {
        FillActivite(e.Activite.Id);
        SelectById(0, e.Service.Id);
        SelectById(1, e.Domaine.Id);
        SelectById(2, e.Activite.Id);
    };
    // A line coming from the grid ignores the mode. The domain list is always filled in full; the
    // service list only when recordCount is below 2.
    if (source == srcGrille) {
        if (recordCount < 2)
            FillServices();
        else
            FillService(e.Service.Id);
        FillDomaines();
        finir();
        return;
    }
    switch (mode) {
        case mdCreation:
            if (grille_) grille_->Montrer(true);
            // With a single record only the service is preselected. Otherwise the service is
            // loaded by its id and the domain is selected as well; the activity is left for the
            // user in both cases.
            if (recordCount == 1) {
                FillServices();
                FillDomaine(-1);
                FillActivite(-1);
                SelectById(0, e.Service.Id);
                groupe().EffacerLigne(1);
            } else {
                FillService(e.Service.Id);
                FillDomaines();
                SelectById(0, e.Service.Id);
                SelectById(1, e.Domaine.Id);
            }
            groupe().EffacerLigne(2);
            return;
        case mdVisualisation:
            if (grille_) grille_->Montrer(false);
            FillService(e.Service.Id);
            FillDomaine(e.Domaine.Id);
            finir();
            return;
        case mdModification:
            if (grille_) grille_->Montrer(false);
            if (recordCount == 1)
                FillServices();
            else
                FillService(e.Service.Id);
            // Domain and activity are loaded by id only; ComboboxEnter fetches their full lists
            // once the user enters the row.
            FillDomaine(e.Domaine.Id);
            finir();
            return;
    }
}

// ---- supply orders ----

QString TImputationApproControler::requeteServices(db::NamedValues& valeurs) const {
    // Only document type 3 is limited by series; other types use the inherited query and never
    // look at serieId.
    if (typeDocument != 3) return TImputationEngagControler::requeteServices(valeurs);
    valeurs = {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
               {QStringLiteral("RESTRICTION_SERVICE_ID"), restrictionServiceId},
               {QStringLiteral("serie"), serieId}};
    // The inner join makes the series decisive: one that authorises no service gives an empty
    // list. serieId must therefore be set before the services are filled.
    return QStringLiteral(
        "SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION SE "
        "JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID "
        "INNER JOIN AUTORISE_LES_SERVICES ASER ON ASER.SERIE_ID = :serie AND ASER.SERVICE_ID = SE.SERVICE_ID "
        "WHERE SE.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND SE.UTILISATION = 'D' AND SE.RESTRICTION_SERVICE_ID = "
        ":RESTRICTION_SERVICE_ID GROUP BY SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE");
}

// Empties no row whatever is chosen, so it has no need of the reading flag. Domain and activity
// lists are renewed for the new service when ComboboxEnter is called on their rows.
Currency TImputationApproControler::ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) {
    switch (type) {
        case rtService: {
            const Currency total = GetCreditsService(typeService);
            if (grille_) {
                grille_->Restrictions().clear();
                if (record.Renseignes.count(rtService)) {
                    grille_->Restrictions() = {rgService};
                    grille_->ServiceId() = record.Service.Id;
                }
            }
            return total;
        }
        case rtDomaine:
        case rtActivite:
            return GetDisponible(type, record);
        default:
            return Currency();
    }
}

}  // namespace qor::pilvo::imputation
