/*
 * Builds the data behind a budget view: a tree of sides, services and domains, the rows of a
 * table, the totals of a balance and the queries of the lists. TdmBudget assembles its SQL from
 * shared join, filter and formula fragments, so that the amounts in the tree and in the lists
 * follow one rule for which budget lines count. ConstruireArbre makes the tree, and LignesTableau
 * turns that finished tree into rows without querying again, keeping pointers into it. Equilibre
 * gathers five totals and leaves the arithmetic to CalculerEquilibre, which needs no database.
 */
#include "pilvo/budget_view/budget_data.h"

#include "framework/tools.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/shell/establishment.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::budget_view {

namespace {

const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");

// A budget line takes part in the view and the lists while it is valid or any counter moved.
const QString kEnUsage = QStringLiteral(
    "(I.VALIDE = 'O' OR I.BUDGETISE <> 0 OR I.CHARGES_BRUTES <> 0 OR I.REVERSEMENTS <> 0 "
    "OR I.ENGAGEMENTS_EN_COURS <> 0 OR I.ENGAGEMENTS_EXERCICE <> 0 OR I.LIQUIDATIONS_EN_COURS <> 0 "
    "OR I.RECETTES_BRUTES <> 0 OR I.RECETTES_EN_COURS <> 0 OR I.ANNULATIONS_RECETTES <> 0)");

// Starts and ends with a blank, so callers append a bare WHERE. The joins are outer, but the
// callers' test on SR.ETABLISSEMENT_ID drops lines without a service. kLignes copies this string
// during static initialisation, so it has to stay defined above it.
const QString kServices = QStringLiteral(
    " FROM IMPUTATIONS I LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID ");

// The domain and activity of a line belong to its service's establishment.
const QString kLignes =
    kServices +
    QStringLiteral(
        "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID AND D.ETABLISSEMENT_ID = SR.ETABLISSEMENT_ID "
        "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID AND A.ETABLISSEMENT_ID = SR.ETABLISSEMENT_ID "
        "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
        "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ");

// The formula is asked for the alias I, the one kServices gives to IMPUTATIONS, so the text fits
// queries made on those joins.
QString dispoDep() {
    return SommeDisponibleSQL(FormuleDisponible::Depense, QStringLiteral("I"));
}
QString dispoRec() {
    return SommeDisponibleSQL(FormuleDisponible::RecetteARecouvrer, QStringLiteral("I"));
}
// Any side other than cbDepenses is treated as revenue, here and in utilisation, so cbLesDeux must
// not be passed: it would quietly read the revenue side.
QString dispo(int cote) {
    return cote == cbDepenses ? dispoDep() : dispoRec();
}
// A service's available amount is the picker's service row, figure for figure.
QString dispoService(int cote) {
    // The service is named by a column of the surrounding query, and ConstruireArbre keeps that
    // column in its GROUP BY.
    return DisponibleServiceSQL(cote == cbDepenses ? FormuleDisponible::Depense : FormuleDisponible::RecetteARecouvrer,
                                QStringLiteral("I.SERVICE_ID"));
}
QString utilisation(int cote) {
    return cote == cbDepenses ? QStringLiteral("D") : QStringLiteral("R");
}

QString texte(db::Query& q, const char* colonne) {
    return q.FieldByName(QString::fromLatin1(colonne)).AsString();
}
Currency montant(db::Query& q, const char* colonne) {
    return q.FieldByName(QString::fromLatin1(colonne)).AsCurrency();
}

// Takes blanks off the end only: a code "ALO" followed by two blanks shows as "ALO", while blanks
// before or inside it stay.
QString finSansBlancs(QString t) {
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}

// A clause begins with a blank and AND so that it can follow kEnUsage. slService brings a
// parameter that the caller has to bind; slTout adds nothing.
QString selectionSQL(int selection) {
    if (selection == slDepenses) return QStringLiteral(" AND S.UTILISATION = 'D'");
    if (selection == slRecettes) return QStringLiteral(" AND S.UTILISATION = 'R'");
    if (selection == slService) return QStringLiteral(" AND S.SERVICE_REFERENCE_ID = :SERVICE_REFERENCE_ID");
    return {};
}

}  // namespace

// ---- TInfoNode ----

Currency TInfoNode::SommeBudget(int cote) const {
    // Adds the direct children of one side and goes no deeper, so the result is the sum of the
    // level just below this node.
    Currency s;
    for (const auto& e : Enfants)
        if (e->Utilisation == cote) s += e->Montant;
    return s;
}

Currency TInfoNode::SommeDisponible(int cote) const {
    Currency s;
    for (const auto& e : Enfants)
        if (e->Utilisation == cote) s += e->Disponible;
    return s;
}

// The returned reference stays good when more children are added, as the list holds pointers and
// only the pointers move.
TInfoNode& TInfoNode::Ajouter(std::unique_ptr<TInfoNode> enfant) {
    Enfants.push_back(std::move(enfant));
    return *Enfants.back();
}

// Children have a single owner, so a node that must appear in several branches is copied field by
// field. A field added to TInfoNode has to be added here too, or the copies in the tree lose it.
std::unique_ptr<TInfoNode> TInfoNode::CopieSansEnfants() const {
    auto n = std::make_unique<TInfoNode>();
    n->ImputationId = ImputationId;
    n->ServiceReferenceId = ServiceReferenceId;
    n->ServiceId = ServiceId;
    n->Code = Code;
    n->Libelle = Libelle;
    n->DomaineId = DomaineId;
    n->DomaineCode = DomaineCode;
    n->DomaineLibelle = DomaineLibelle;
    n->ActiviteId = ActiviteId;
    n->ActiviteCode = ActiviteCode;
    n->ActiviteLibelle = ActiviteLibelle;
    n->CompteNumero = CompteNumero;
    n->CompteLibelle = CompteLibelle;
    n->Utilisation = Utilisation;
    n->Montant = Montant;
    n->Depenses = Depenses;
    n->Recettes = Recettes;
    n->Disponible = Disponible;
    return n;
}

// The depth is derived from the parent, so niveau is right only for nodes hung through this
// method.
TNoeudArbre& TNoeudArbre::AjouterFils(const QString& t, int im, std::unique_ptr<TInfoNode> i) {
    auto n = std::make_unique<TNoeudArbre>();
    n->texte = t;
    n->image = im;
    n->niveau = niveau + 1;
    n->info = std::move(i);
    fils.push_back(std::move(n));
    return *fils.back();
}

// Works by position: ConstruireArbre hangs expenses first and revenue second. On a tree without
// its side nodes the result is null, which LignesTableau tests for.
TNoeudArbre* TNoeudArbre::Groupe(int cote) const {
    const size_t i = cote == cbDepenses ? 0 : 1;
    return i < fils.size() ? fils[i].get() : nullptr;
}

// ---- the balance ----

TEquilibre CalculerEquilibre(Currency od, Currency orr, Currency corrections, Currency ei, Currency ri) {
    TEquilibre e;
    e.depensesFonctionnement = od;
    e.recettesFonctionnement = orr;
    e.resultat = orr - od;
    e.corrections = corrections;
    e.caf = corrections + e.resultat;
    e.emploisInvestissement = ei;
    e.ressourcesInvestissement = ri;
    // The local caf is cut to its positive part while e.caf keeps its sign. After the branch at
    // most one of caf and iaf is above zero, so a shortfall is counted as a use and not as a
    // negative resource.
    Currency caf = e.caf, iaf;
    e.estCaf = caf >= Currency();
    if (e.estCaf) {
        e.cafRessource = caf;
    } else {
        iaf = -caf;
        caf = Currency();
        e.iafEmploi = iaf;
    }
    // With od 1000, orr 900, corrections 30, ei 200 and ri 500, the result is -100 and e.caf is
    // -70, so iaf is 70. Then b = 500 - 270 = 230 goes to fdrEmploi, and uses of 200 + 70 + 230
    // match the resources of 500.
    const Currency b = (ri + caf) - (ei + iaf);
    e.augmentationFdr = b >= Currency();
    if (e.augmentationFdr) {
        e.fdrEmploi = b;
        // The gap b fills the smaller side, so both totals equal the larger one.
        e.totalEmplois = e.totalRessources = ri + caf;
    } else {
        e.fdrRessource = -b;
        e.totalEmplois = e.totalRessources = ei + iaf;
    }
    return e;
}

// ---- the "Tableau" tab ----

std::vector<TLigneService> LignesServices(const std::vector<TServiceListe>& services, int selection) {
    std::vector<TLigneService> lignes;
    for (const TServiceListe& s : services) {
        if (selection == slDepenses && s.utilisation != QLatin1String("D")) continue;
        if (selection == slRecettes && s.utilisation != QLatin1String("R")) continue;
        const QString t = s.code + QStringLiteral(" - ") +
                          (s.libelle.isEmpty() ? QStringLiteral("(Sans libellé)") : s.libelle);
        // A service with both sides arrives as two entries that give the same text; the first is
        // kept with its reference id, so the service is offered once.
        bool present = false;
        for (const TLigneService& l : lignes) present = present || l.texte == t;
        if (!present) lignes.push_back({t, s.serviceReferenceId});
    }
    return lignes;
}

namespace {

// A table holding both sides says which one each line is on: a service of both shows twice.
bool deuxCotes(int selection) { return selection == slTout || selection == slService; }

}  // namespace

QString TexteCote(int cote) {
    return MainServices::UtilisationTexte(cote == cbRecettes ? QStringLiteral("R") : QStringLiteral("D"));
}

// The headings and the cells of LignesTableau must agree in number and order. With slTout and
// detail there are eight: service, side, domain, activity, account and the three amounts.
QStringList ColonnesTableau(int selection, bool detail) {
    QStringList c{QStringLiteral("Service")};
    if (deuxCotes(selection)) c << QStringLiteral("Utilisation");
    if (detail) {
        c << QStringLiteral("Domaines") << QStringLiteral("Activités");
        if (selection != slDepenses) c << QStringLiteral("Comptes");
    }
    c << QStringLiteral("Ouvertures de crédits") << QStringLiteral("Prévisions de recettes")
      << QStringLiteral("Disponible");
    return c;
}

std::vector<TLigneTableau> LignesTableau(const TNoeudArbre& racine, int selection,
                                         const QString& serviceReferenceId, bool detail, bool comptes) {
    std::vector<TLigneTableau> lignes;
    // A service selection without an id gives an empty table, before the tree is looked at.
    if (selection == slService && serviceReferenceId.isEmpty()) return lignes;
    const auto prendre = [&](int cote) {
        const TNoeudArbre* groupe = racine.Groupe(cote);
        if (!groupe) return;
        for (const auto& service : groupe->fils) {
            const TInfoNode& s = *service->info;
            if (selection == slService && s.ServiceReferenceId != serviceReferenceId) continue;
            const auto ligne = [&](const TInfoNode& n, bool estLigne) {
                TLigneTableau l;
                // Points into the tree, so the rows must not outlive racine.
                l.info = &n;
                l.cellules << s.Code;
                if (deuxCotes(selection)) l.cellules << TexteCote(cote);
                if (detail) {
                    l.cellules << (estLigne ? n.DomaineCode : QString())
                               << (estLigne ? n.ActiviteCode : QString());
                    // The flag comes from the caller and has to match the account heading, which
                    // ColonnesTableau adds in detail for every selection but slDepenses.
                    if (comptes) l.cellules << (estLigne ? n.CompteNumero : QString());
                }
                const QString m = MontantToStr(n.Montant);
                // The budget goes into the column of its own side; the other one stays blank
                // instead of showing 0.
                l.cellules << (cote == cbDepenses ? m : QString()) << (cote == cbRecettes ? m : QString())
                           << MontantToStr(n.Disponible);
                lignes.push_back(std::move(l));
            };
            if (!detail) {
                ligne(s, false);
            } else {
                // The detail rows are the lines held by the service's own info, not those of the
                // domain nodes below it, which hold lines of the same service again.
                for (const auto& e : s.Enfants) ligne(*e, true);
            }
        }
    };
    if (selection == slTout || selection == slDepenses || selection == slService) prendre(cbDepenses);
    if (selection == slTout || selection == slRecettes || selection == slService) prendre(cbRecettes);
    return lignes;
}

// ---- TdmBudget ----

TdmBudget::TdmBudget(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {
    DataModuleCreate();
}

TdmBudget::~TdmBudget() = default;

bool TdmBudget::BudgetProvisoire() {
    // Asked again at each call; an establishment that is not found counts as not provisional.
    const auto e = ChargerEtablissement(c(), session_.etablissementId);
    return e && e->budgetProvisoire;
}

// Groups the budget lines of one service and side by domain and activity, and on the revenue side
// by account as well. Two expense lines of 100 and 50 on different accounts but the same domain
// and activity thus make one node of 150. The condition is pasted right after kEnUsage, so when
// not empty it must begin with a blank and AND.
std::vector<std::unique_ptr<TInfoNode>> TdmBudget::lignes(int cote, const QString& serviceId,
                                                          const QString& condition,
                                                          const QString& domaineId) {
    const bool recette = cote == cbRecettes;
    const QString compte = recette ? QStringLiteral("CR.NUMERO") : QStringLiteral("NULL");
    const QString sql =
        QStringLiteral(
            "SELECT MIN(I.IMPUTATION_ID) AS IMPUTATION_ID, SR.SERVICE_REFERENCE_ID, I.SERVICE_ID, SR.CODE, "
            "SR.LIBELLE, SR.TYPE_SERVICE, D.DOMAINE_ID, D.CODE AS DCODE, D.LIBELLE AS DLIB, A.ACTIVITE_ID, "
            "A.CODE AS ACODE, MIN(A.LIBELLE) AS ALIB, ") +
        compte + QStringLiteral(" AS NUMERO, ") +
        (recette ? QStringLiteral("MIN(CR.LIBELLE)") : QStringLiteral("NULL")) +
        QStringLiteral(" AS CLIB, SUM(I.BUDGETISE) AS MONTANT, ") + dispo(cote) +
        QStringLiteral(" AS DISPONIBLE, S.UTILISATION") + kLignes +
        QStringLiteral(
            "WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND S.UTILISATION = :UTILISATION "
            "AND S.SERVICE_ID = :SERVICE_ID AND ") +
        kEnUsage + condition +
        QStringLiteral(
            " GROUP BY SR.SERVICE_REFERENCE_ID, I.SERVICE_ID, SR.CODE, SR.LIBELLE, SR.TYPE_SERVICE, "
            "S.UTILISATION, D.DOMAINE_ID, D.CODE, D.LIBELLE, A.ACTIVITE_ID, A.CODE") +
        (recette ? QStringLiteral(", CR.NUMERO") : QString()) + QStringLiteral(" ORDER BY D.CODE, A.CODE") +
        (recette ? QStringLiteral(", CR.NUMERO") : QString());
    db::NamedValues valeurs{{kEtab, session_.etablissementId},
                            {QStringLiteral("UTILISATION"), utilisation(cote)},
                            {QStringLiteral("SERVICE_ID"), serviceId}};
    // Bound only when given, in step with the caller's condition, which names :DOMAINE_ID in just
    // that case.
    if (!domaineId.isEmpty()) valeurs.push_back({QStringLiteral("DOMAINE_ID"), domaineId});
    auto q = db::OpenStatement(c(), sql, valeurs);
    std::vector<std::unique_ptr<TInfoNode>> out;
    for (q->First(); !q->Eof(); q->Next()) {
        auto n = std::make_unique<TInfoNode>();
        n->ImputationId = static_cast<int>(q->FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger());
        n->ServiceReferenceId = texte(*q, "SERVICE_REFERENCE_ID");
        n->ServiceId = texte(*q, "SERVICE_ID");
        n->Code = texte(*q, "CODE");
        n->Libelle = texte(*q, "LIBELLE");
        n->DomaineId = texte(*q, "DOMAINE_ID");
        n->DomaineCode = texte(*q, "DCODE");
        n->DomaineLibelle = texte(*q, "DLIB");
        n->ActiviteId = texte(*q, "ACTIVITE_ID");
        n->ActiviteCode = texte(*q, "ACODE");
        n->ActiviteLibelle = texte(*q, "ALIB");
        n->CompteNumero = texte(*q, "NUMERO");
        n->CompteLibelle = texte(*q, "CLIB");
        n->Utilisation = texte(*q, "UTILISATION") == QLatin1String("D") ? cbDepenses : cbRecettes;
        n->Montant = montant(*q, "MONTANT");
        n->Disponible = montant(*q, "DISPONIBLE");
        out.push_back(std::move(n));
    }
    return out;
}

// Hangs one service under its side, then one node per domain below it. The service's info receives
// all its lines and each domain's info receives its own share through a further call of lignes, so
// a line found in both places is two separate objects.
void TdmBudget::chargerService(TNoeudArbre& groupe, const TInfoNode& service, int cote) {
    auto infoService = service.CopieSansEnfants();
    for (auto& l : lignes(cote, service.ServiceId, {}, {})) infoService->Ajouter(std::move(l));
    TNoeudArbre& noeud =
        groupe.AjouterFils(finSansBlancs(service.Code),
                           cote == cbDepenses ? TNoeudArbre::imServiceDepense : TNoeudArbre::imServiceRecette,
                           std::move(infoService));
    // Every domain of the service's lines of that side, even one whose lines are all out of use.
    auto d = db::OpenStatement(
        c(),
        QStringLiteral("SELECT DISTINCT D.DOMAINE_ID, D.CODE, D.LIBELLE") + kLignes +
            QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND S.UTILISATION = "
                           ":UTILISATION AND S.SERVICE_ID = :SERVICE_ID ORDER BY D.CODE"),
        {{kEtab, session_.etablissementId},
         {QStringLiteral("UTILISATION"), utilisation(cote)},
         {QStringLiteral("SERVICE_ID"), service.ServiceId}});
    for (d->First(); !d->Eof(); d->Next()) {
        // The copy brings along the service's own Montant and Disponible; what belongs to the
        // domain is in the lines added below.
        auto info = service.CopieSansEnfants();
        info->Utilisation = cote;
        info->DomaineId = texte(*d, "DOMAINE_ID");
        info->DomaineCode = texte(*d, "CODE");
        info->DomaineLibelle = texte(*d, "LIBELLE");
        // Lines without a domain come back as one row with a NULL id. Comparing with = would match
        // none of them, so that row gets an IS NULL test and no bound value.
        const bool sansDomaine = d->FieldByName(QStringLiteral("DOMAINE_ID")).IsNull();
        for (auto& l : lignes(cote, service.ServiceId,
                              sansDomaine ? QStringLiteral(" AND D.DOMAINE_ID IS NULL")
                                          : QStringLiteral(" AND D.DOMAINE_ID = :DOMAINE_ID"),
                              sansDomaine ? QString() : info->DomaineId))
            info->Ajouter(std::move(l));
        const QString t = finSansBlancs(info->DomaineCode);
        noeud.AjouterFils(t, TNoeudArbre::imDomaine, std::move(info));
    }
}

// Works in three passes: read the services of both sides, hang copies of them on the root and on
// the two side nodes, then load lines and domains service by service. The nodes in services only
// serve as a source for copying and are freed when the callback ends.
std::unique_ptr<TNoeudArbre> TdmBudget::ConstruireArbre() {
    auto racine = std::make_unique<TNoeudArbre>();
    dm_.LectureCoherente([&] {
        // The services of each side with their budget and available amount.
        std::vector<std::unique_ptr<TInfoNode>> services;
        for (int cote : {cbDepenses, cbRecettes}) {
            auto q = db::OpenStatement(
                c(),
                QStringLiteral(
                    "SELECT SR.SERVICE_REFERENCE_ID, I.SERVICE_ID, SR.CODE, SR.LIBELLE, SR.TYPE_SERVICE, "
                    "SUM(I.BUDGETISE) AS MONTANT, ") +
                    dispoService(cote) + QStringLiteral(" AS DISPONIBLE") + kServices +
                    QStringLiteral(
                        "WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND S.UTILISATION = :UTILISATION "
                        "AND ") +
                    kEnUsage +
                    QStringLiteral(" GROUP BY I.SERVICE_ID, SR.SERVICE_REFERENCE_ID, SR.CODE, SR.LIBELLE, "
                                   "SR.TYPE_SERVICE ORDER BY SR.CODE"),
                {{kEtab, session_.etablissementId}, {QStringLiteral("UTILISATION"), utilisation(cote)}});
            for (q->First(); !q->Eof(); q->Next()) {
                auto n = std::make_unique<TInfoNode>();
                n->ServiceReferenceId = texte(*q, "SERVICE_REFERENCE_ID");
                n->ServiceId = texte(*q, "SERVICE_ID");
                n->Code = texte(*q, "CODE");
                n->Libelle = texte(*q, "LIBELLE");
                n->Utilisation = cote;
                n->Montant = montant(*q, "MONTANT");
                n->Disponible = montant(*q, "DISPONIBLE");
                (cote == cbDepenses ? n->Depenses : n->Recettes) = n->Montant;
                services.push_back(std::move(n));
            }
        }
        racine->texte = QStringLiteral("Budget");
        racine->info = std::make_unique<TInfoNode>();
        racine->info->Utilisation = cbLesDeux;
        // The children come first, since SommeBudget below adds them up. The root is given no
        // Disponible, as the two sides use different formulas.
        for (const auto& s : services) racine->info->Ajouter(s->CopieSansEnfants());
        racine->info->Depenses = racine->info->SommeBudget(cbDepenses);
        racine->info->Recettes = racine->info->SommeBudget(cbRecettes);
        for (int cote : {cbDepenses, cbRecettes}) {
            auto info = std::make_unique<TInfoNode>();
            info->Utilisation = cote;
            for (const auto& s : services)
                if (s->Utilisation == cote) info->Ajouter(s->CopieSansEnfants());
            info->Depenses = info->SommeBudget(cbDepenses);
            info->Recettes = info->SommeBudget(cbRecettes);
            info->Disponible = info->SommeDisponible(cote);
            racine->AjouterFils(cote == cbDepenses ? QStringLiteral("Dépenses") : QStringLiteral("Recettes"),
                                cote == cbDepenses ? TNoeudArbre::imDepenses : TNoeudArbre::imRecettes,
                                std::move(info));
        }
        // Both side nodes exist by now, so Groupe does not give null here.
        for (const auto& s : services) chargerService(*racine->Groupe(s->Utilisation), *s, s->Utilisation);
    });
    return racine;
}

std::vector<TServiceListe> TdmBudget::ServicesListes() {
    // A service used on both sides gives two entries, as UTILISATION is part of the DISTINCT.
    auto q = db::OpenStatement(
        c(),
        QStringLiteral("SELECT DISTINCT S.SERVICE_REFERENCE_ID, SR.LIBELLE, S.UTILISATION, SR.CODE") +
            kServices + QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") + kEnUsage +
            QStringLiteral(" ORDER BY S.SERVICE_REFERENCE_ID, S.UTILISATION"),
        {{kEtab, session_.etablissementId}});
    std::vector<TServiceListe> out;
    for (q->First(); !q->Eof(); q->Next())
        out.push_back({texte(*q, "SERVICE_REFERENCE_ID"), texte(*q, "CODE"), texte(*q, "LIBELLE"),
                       texte(*q, "UTILISATION")});
    return out;
}

QString TdmBudget::TitreListe(int selection) {
    const QString etat = BudgetProvisoire() ? QStringLiteral("PROVISOIRE") : QStringLiteral("EXECUTOIRE");
    if (selection == slDepenses) return QStringLiteral("LISTE DES DEPENSES DU BUDGET %1 EN COURS").arg(etat);
    if (selection == slRecettes) return QStringLiteral("LISTE DES RECETTES DU BUDGET %1 EN COURS").arg(etat);
    // A single service falls here too and gets the title of the whole budget.
    return QStringLiteral("LISTE DU BUDGET %1 EN COURS").arg(etat);
}

std::unique_ptr<db::Query> TdmBudget::OuvrirGlobal(int selection) {
    // A service selection is widened to everything: this list has no service id to bind, and
    // selectionSQL would otherwise leave its parameter without a value.
    const int s = selection == slService ? slTout : selection;
    // Each row carries both available amounts whatever its side, so the reader has to pick the
    // column by UTILISATION.
    return db::OpenStatement(
        c(),
        QStringLiteral("SELECT S.UTILISATION, SR.CODE, SR.TYPE_SERVICE, SUM(I.BUDGETISE) AS BUDGET, ") +
            dispoDep() + QStringLiteral(" AS DISPO_DEP, ") + dispoRec() + QStringLiteral(" AS DISPO_REC") +
            kServices + QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") + kEnUsage +
            selectionSQL(s) +
            QStringLiteral(" GROUP BY S.UTILISATION, SR.TYPE_SERVICE, SR.CODE "
                           "ORDER BY S.UTILISATION, SR.TYPE_SERVICE, SR.CODE"),
        {{kEtab, session_.etablissementId}});
}

std::unique_ptr<db::Query> TdmBudget::OuvrirDetail(int selection, const QString& serviceReferenceId) {
    // Expense lines add up per domain and activity whatever their accounts: the account is kept on
    // the revenue side only.
    const QString compteId = QStringLiteral("CASE WHEN S.UTILISATION = 'D' THEN NULL ELSE C.COMPTE_ID END");
    const QString numero = QStringLiteral("CASE WHEN S.UTILISATION = 'D' THEN NULL ELSE CR.NUMERO END");
    db::NamedValues valeurs{{kEtab, session_.etablissementId}};
    if (selection == slService)
        valeurs.push_back({QStringLiteral("SERVICE_REFERENCE_ID"), serviceReferenceId});
    return db::OpenStatement(
        c(),
        QStringLiteral("SELECT S.UTILISATION, SR.CODE AS SCODE, SR.SERVICE_REFERENCE_ID, SR.TYPE_SERVICE, "
                       "D.CODE AS DCODE, A.CODE AS ACODE, ") +
            compteId + QStringLiteral(" AS COMPTE_ID, ") + numero +
            QStringLiteral(" AS NUMERO, SUM(I.BUDGETISE) AS BUDGET, ") + dispoDep() +
            QStringLiteral(" AS DISPO_DEP, ") + dispoRec() + QStringLiteral(" AS DISPO_REC") + kLignes +
            QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") + kEnUsage +
            selectionSQL(selection) +
            QStringLiteral(" GROUP BY S.UTILISATION, SR.SERVICE_REFERENCE_ID, SR.CODE, SR.TYPE_SERVICE, "
                           "D.CODE, A.CODE, ") +
            compteId + QStringLiteral(", ") + numero +
            QStringLiteral(" ORDER BY S.UTILISATION, SR.TYPE_SERVICE, SR.CODE, D.CODE, A.CODE, ") + numero,
        valeurs);
}

TEquilibre TdmBudget::Equilibre() {
    Currency od, orr, ajustements, ei, ri;
    const db::NamedValues etab{{kEtab, session_.etablissementId}};
    // Both sides' budget of the services meeting a condition on their type; none reads as 0.
    const auto section = [&](const QString& condition, Currency& depenses, Currency& recettes) {
        // The kEnUsage filter is not needed here: a line with a budget other than 0 passes it
        // anyway, and one at 0 adds nothing to a sum.
        auto q = db::OpenStatement(
            c(),
            QStringLiteral(
                "SELECT COALESCE(SUM(CASE WHEN S.UTILISATION = 'D' THEN I.BUDGETISE ELSE 0 END), 0) AS "
                "DEPENSES, COALESCE(SUM(CASE WHEN S.UTILISATION = 'R' THEN I.BUDGETISE ELSE 0 END), 0) AS "
                "RECETTES") +
                kServices + QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") + condition,
            etab);
        depenses = montant(*q, "DEPENSES");
        recettes = montant(*q, "RECETTES");
    };
    // Goes through kLignes, as its conditions name domains, activities and accounts that kServices
    // does not join.
    const auto somme = [&](const QString& condition) {
        return db::ScalarCurrency(c(),
                                  QStringLiteral("SELECT COALESCE(SUM(I.BUDGETISE), 0)") + kLignes +
                                      QStringLiteral("WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") +
                                      condition,
                                  etab);
    };
    dm_.LectureCoherente([&] {
        section(QStringLiteral("SR.TYPE_SERVICE <> 'Z'"), od, orr);
        // Filled because section gives both sides, then left aside: the balance counts only the
        // capital revenue on the accounts picked for ri.
        Currency recettesCapital;
        section(QStringLiteral("SR.TYPE_SERVICE = 'Z'"), ei, recettesCapital);
        // Expense that moves no cash is added back and revenue that brings none is taken off: 30
        // of the first and 10 of the second give 20.
        ajustements =
            somme(QStringLiteral(
                "S.UTILISATION = 'D' AND D.CODE = 'OP-SPE' AND SR.TYPE_SERVICE IN ('G', 'S') "
                "AND (A.CODE LIKE '0AMOR%' OR A.CODE LIKE '0PROV%' OR A.CODE LIKE '0SINV%')")) -
            somme(QStringLiteral("S.UTILISATION = 'R' AND (CR.NUMERO LIKE '775%' OR CR.NUMERO LIKE '776%' "
                                 "OR CR.NUMERO LIKE '777%' OR CR.NUMERO LIKE '78%')"));
        // Capital resources: accounts 102 and 103 and every account of 131 to 138, sub-accounts
        // included (a plain text range would keep 1318 and leave 1381 out).
        ri = somme(
            QStringLiteral("S.UTILISATION = 'R' AND SR.TYPE_SERVICE = 'Z' AND (CR.NUMERO LIKE '102%' OR "
                           "CR.NUMERO LIKE '103%' OR LEFT(CR.NUMERO, 3) BETWEEN '131' AND '138')"));
    });
    return CalculerEquilibre(od, orr, ajustements, ei, ri);
}

}  // namespace qor::pilvo::budget_view
