/*
 * Holds one liquidation in memory and writes it to the database with its budget lines, its
 * procurement split and its effect on the commitment it liquidates. The values come from
 * Renseigner, or from Charger, which reads the row selected in the list. Inserer locks the
 * commitment, writes the document, then reduces what the commitment still holds; Modifier locks
 * the existing row, checks it against what RetenirChargement recorded, then replaces lines and
 * split. No transaction is started here, so the locking reads protect the later writes only if the
 * caller has one open around the whole call. Refusals leave as EDBRemonter or EDBRetenter
 * exceptions.
 */
#include "pilvo/expenses/liquidations/liquidation_object.h"

#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "platform/db/db_error.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::market;

namespace qor::pilvo::liquidations {

namespace {

const QString kMiseAJourImpossible = QStringLiteral("Mise à jour impossible");
const QString kBaseImpossible = QStringLiteral("Mise à jour de la base impossible");

// In memory -1 stands for "no commitment" or "no payee"; the column must receive NULL, not -1.
db::Value idOuNul(std::int64_t id) { return id == -1 ? db::Value() : db::Value(static_cast<long long>(id)); }

// Builds the handler given to ExecuteQuery as its last argument. The message it receives is
// ignored in favour of the given text, which is captured by copy because the handler outlives this
// call.
std::function<void(const QString&)> retenter(const QString& texte) {
    return [texte](const QString&) { throw EDBRetenter(texte); };
}
// Same handler with the other exception type, the one also thrown by the refusals below, such as a
// commitment already liquidated or a liquidation already mandated.
std::function<void(const QString&)> remonter(const QString& texte) {
    return [texte](const QString&) { throw EDBRemonter(texte); };
}

// Gives a NULL identifier the -1 that the budget lines use, so that "no domain" in the database
// compares equal to "no domain" in memory.
int entierOuMoinsUn(const db::Field& f) { return f.IsNull() ? -1 : f.AsInteger(); }

// A budget line still counts unless the user took it out of the document.
bool vivante(const TUneLigneImputation& l) { return l.Etat() != isDeleted; }

}  // namespace

// Compared trimmed and in upper case, so " abc " and "ABC" count as one origin; the constants have
// to be in upper case themselves.
bool OrigineModifiable(const QString& origine) {
    const QString o = origine.trimmed().toUpper();
    return o != kOrigineMenuesDepenses && o != kOrigineRegisseur;
}

// Stricter than OrigineModifiable: kOrigineDAOComptable is refused here though it may be modified.
// Modifier then updates only the liquidation's own row.
bool OrigineSupprimable(const QString& origine) {
    return OrigineModifiable(origine) && origine.trimmed().toUpper() != kOrigineDAOComptable;
}

// The text is a local static, so the returned reference stays valid after the call.
const QString& TexteOrigineNonModifiable() {
    static const QString t = QStringLiteral("Une liquidation issue de menues dépenses ou d'une dépense de régisseur ne "
                                            "peut pas être modifiée.");
    return t;
}

const QString& TexteOrigineNonSupprimable() {
    static const QString t = QStringLiteral("Une liquidation issue d'une dépense payée avant ordonnancement ne peut pas "
                                            "être supprimée.");
    return t;
}

// Only a reference is kept: the data module must outlive this object.
TObjLiquidation::TObjLiquidation(TdmLiquidations& dm) : dm_(dm) {}

// Stores the dialog's values without checking them; -1 means none for the commitment and the
// payee. The split and the lines are kept as pointers, not copied, so both objects must still
// exist when Inserer or Modifier runs. codeOrigine_ is not among the values: Charger sets it, and
// Modifier relies on it to decide whether the lines may be replaced.
void TObjLiquidation::Renseigner(std::int64_t liquidationId, int numero, const QString& origine,
                                 std::int64_t engagementId, const QString& partielle, std::int64_t fournisseurId,
                                 std::int64_t tiersId, Currency montant, int nbPieces, const QString& reference,
                                 const QString& commentaire, const QString& eEmission, const QString& eReglement,
                                 const QString& eSaisie, Currency montantSaisie, const QString& eReference,
                                 Currency montantReference, const QString& marche, TAffectationMarche* affectation,
                                 TImputationList* imputations, const QString& noFacture,
                                 const QString& dematerialise) {
    liquidationId_ = liquidationId;
    numero_ = numero;
    origine_ = origine;
    engagementId_ = engagementId;
    partielle_ = partielle;
    fournisseurId_ = fournisseurId;
    tiersId_ = tiersId;
    montant_ = montant;
    nbPieces_ = nbPieces;
    reference_ = reference;
    commentaire_ = commentaire;
    eEmission_ = eEmission;
    eReglement_ = eReglement;
    eSaisie_ = eSaisie;
    montantSaisie_ = montantSaisie;
    eReference_ = eReference;
    montantReference_ = montantReference;
    marche_ = marche;
    affectation_ = affectation;
    imputations_ = imputations;
    noFacture_ = noFacture;
    dematerialise_ = dematerialise;
}

void TObjLiquidation::RelireEngagement() {
    // A locking read: a commitment another user is liquidating at this moment is waited for, then
    // read as that user left it.
    db::Connection& c = dm_.Connexion();
    // The GROUP BY matters: without it the sum would always return one row, NULL when nothing
    // matches, and the emptiness test below would not see a missing commitment. Lines of 300.00
    // and 200.00 give one row of 500.00.
    auto q = db::OpenStatement(
        c,
        QStringLiteral("SELECT SUM(EI.MONTANT_DISPONIBLE) AS MontantEngagement FROM ENGAGEMENTS E "
                       "JOIN ENGAGEMENT_IMPUTE EI ON EI.ENGAGEMENT_ID = E.ENGAGEMENT_ID "
                       "WHERE E.ENGAGEMENT_ID = :engagement_id AND E.LIQUIDATION_TOTALE = 'N' "
                       "GROUP BY E.ENGAGEMENT_ID FOR UPDATE"),
        {{QStringLiteral("engagement_id"), static_cast<long long>(engagementId_)}});
    // No row means that the commitment is gone, is already marked as totally liquidated, or has no
    // line left to join.
    if (q->IsEmpty()) {
        dm_.Journaliser('W',
                        QStringLiteral("PILVO : Tentative de création d'une liquidation sur un engagement supprimé "
                                       "ou totalement liquidé"),
                        QStringLiteral("(TdmLiquidations.RelireEngagement"));
        throw EDBRemonter(QStringLiteral("L'engagement a été supprimé ou totalement liquidé"));
    }
    // Kept for consommerEngagement, which compares the liquidation's amount with it.
    disponibleEngagement_ = q->FieldByName(QStringLiteral("MontantEngagement")).AsCurrency();
    if (disponibleEngagement_ == Currency()) {
        dm_.Journaliser('W', QStringLiteral("PILVO : Tentative de création d'une liquidation sur un engagement nul"),
                        QStringLiteral("(TdmLiquidations.RelireEngagement"));
        throw EDBRemonter(QStringLiteral("Le montant de l'engagement est nul"));
    }
    // Opened once the lock is held; consommerEngagement walks this dataset to find the budget line
    // that each line consumes.
    dm_.OuvrirImputationsEngagement(engagementId_);
}

// The living lines of the document.
int TObjLiquidation::lignesVivantes() const {
    // Without a list the count is 0. Inserer sizes its block of identifiers with this number and
    // InsererImputations takes one identifier per living line, so both must apply the same test.
    int n = 0;
    if (imputations_)
        for (int i = 0; i < imputations_->Count(); ++i) n += vivante(imputations_->GetLigne(i)) ? 1 : 0;
    return n;
}

std::int64_t TObjLiquidation::Inserer() {
    // Comes first, so that a commitment that is closed or empty stops the creation before anything
    // is written, and so that its amount is read under lock.
    if (engagementId_ != -1) RelireEngagement();
    db::Connection& c = dm_.Connexion();
    // The liquidation's, its lines' and its split's identifiers, drawn as one block.
    const int lignes = lignesVivantes();
    // With three living lines the block holds five identifiers: the first for the liquidation, the
    // next three for the lines, the last for the split. With no line it still holds the two that
    // are needed.
    std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_.Main(), lignes + 2);
    liquidationId_ = ids.front();
    const std::int64_t affectationId = ids.back();
    // Numbers run per establishment: COALESCE turns the NULL of an establishment without
    // liquidations into 0, so its first number is 1.
    numero_ = static_cast<int>(
        db::ScalarInteger(c, QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM LIQUIDATIONS "
                                            "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                          {{QStringLiteral("ETABLISSEMENT_ID"), dm_.Etablissement()}}) +
        1);
    // The parent row goes in before the lines and the split that refer to it. The entry date is
    // the session's working date, not the clock of the machine.
    dm_.ExecuteQuery(
        QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, TIERS_ID, REFERENCE, "
                       "COMMENTAIRE, DATE_SAISIE, NB_PIECES, ENGAGEMENT_ID, PARTIELLE, FOURNISSEUR_ID, ORIGINE, "
                       "EURO_ID, NO_FACTURE, DEMATERIALISE) VALUES (:ID, :ETABLISSEMENT_ID, :NUMERO, :TIERS_ID, "
                       ":REFERENCE, :COMMENTAIRE, :DATE_SAISIE, :NB_PIECES, :ENGAGEMENT_ID, :PARTIELLE, "
                       ":FOURNISSEUR_ID, :ORIGINE, NULL, :NO_FACTURE, :DEMATERIALISE)"),
        {{QStringLiteral("ID"), static_cast<long long>(liquidationId_)},
         {QStringLiteral("ETABLISSEMENT_ID"), dm_.Etablissement()},
         {QStringLiteral("NUMERO"), numero_},
         {QStringLiteral("TIERS_ID"), idOuNul(tiersId_)},
         {QStringLiteral("REFERENCE"), reference_},
         {QStringLiteral("COMMENTAIRE"), commentaire_},
         {QStringLiteral("DATE_SAISIE"), dm_.Session().dateTravail},
         {QStringLiteral("NB_PIECES"), nbPieces_},
         {QStringLiteral("ENGAGEMENT_ID"), idOuNul(engagementId_)},
         {QStringLiteral("PARTIELLE"), partielle_},
         {QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId_)},
         {QStringLiteral("ORIGINE"), origine_},
         {QStringLiteral("NO_FACTURE"), noFacture_},
         {QStringLiteral("DEMATERIALISE"), dematerialise_}},
        QStringLiteral("Erreur à la création d'une liquidation"), retenter(kMiseAJourImpossible));

    // The slice leaves out the first and last identifiers, which belong to the liquidation and the
    // split, and so has exactly one for each living line.
    if (imputations_) InsererImputations(std::vector<std::int64_t>(ids.begin() + 1, ids.end() - 1));

    dm_.ExecuteQuery(QStringLiteral("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, "
                                    "LIQUIDATION_ID, MARCHE) VALUES (:ID, :LIQUIDATION_ID, :MARCHE)"),
                     {{QStringLiteral("ID"), static_cast<long long>(affectationId)},
                      {QStringLiteral("LIQUIDATION_ID"), static_cast<long long>(liquidationId_)},
                      {QStringLiteral("MARCHE"), marche_}},
                     QStringLiteral("Erreur à la création d'une liquidation_affectation"),
                     retenter(kMiseAJourImpossible));
    // The row above is written whatever the value of marche_, and Modifier later updates it; the
    // detail of the split is added only when these three conditions hold.
    if (dm_.EtablissementEPCP() && marche_ == QLatin1String("O") && affectation_)
        dm_.InsererLiquidationSurMarche(*affectation_, affectationId, origine_);

    // Without a commitment nothing remains to be reduced.
    if (engagementId_ == -1) return liquidationId_;
    consommerEngagement();
    // The procurement side of the commitment is reduced only for an EPCP establishment.
    if (!dm_.EtablissementEPCP()) return liquidationId_;
    consommerEngagementSurMarche();
    return liquidationId_;
}

// Three cases: a total liquidation closes the commitment and clears its lines; a partial one that
// takes everything clears the lines only; a smaller one reduces the lines it uses. Inserer calls
// it after RelireEngagement, which supplies the amount and the open dataset used here.
void TObjLiquidation::consommerEngagement() {
    const QString logTexte = QStringLiteral("Erreur à la mise à jour d'un engagement");
    const auto surDoublon = remonter(QStringLiteral("Erreur à la mise à jour de l'engagement"));
    const bool totale = partielle_ == kLiquidationTotale;
    const db::NamedValues engagement{{QStringLiteral("ENGAGEMENT_ID"), static_cast<long long>(engagementId_)}};
    if (totale) {
        // Closed, and nothing left committed on its lines, in one statement (the commitment read again
        // under lock has lines: RelireEngagement found their sum).
        dm_.ExecuteQuery(QStringLiteral("UPDATE ENGAGEMENTS E JOIN ENGAGEMENT_IMPUTE EI ON EI.ENGAGEMENT_ID = E.ENGAGEMENT_ID "
                                        "SET E.LIQUIDATION_TOTALE = 'O', EI.MONTANT_DISPONIBLE = 0, EI.MONTANT = 0 "
                                        "WHERE E.ENGAGEMENT_ID = :ENGAGEMENT_ID"),
                         engagement, logTexte, surDoublon);
        return;
    }
    // What remains committed on a line is what is still available on it.
    if (montant_ >= disponibleEngagement_) {
        // With 500.00 available, a partial liquidation of 500.00 or 600.00 comes here.
        // LIQUIDATION_TOTALE is left as it was, so the commitment is not closed: a later attempt
        // still finds it in RelireEngagement and is refused because its amount is nil.
        dm_.ExecuteQuery(QStringLiteral("UPDATE ENGAGEMENT_IMPUTE SET MONTANT_DISPONIBLE = 0, MONTANT = 0 "
                                        "WHERE ENGAGEMENT_ID = :ENGAGEMENT_ID"),
                         engagement, logTexte, surDoublon);
        return;
    }
    if (!imputations_) return;
    db::Query& lignes = dm_.qrImputationsEngagement;
    for (int i = 0; i < imputations_->Count(); ++i) {
        const TUneLigneImputation& l = imputations_->GetLigne(i);
        if (!vivante(l)) continue;
        if (!lignes.Active()) break;
        bool trouvee = false;
        // The match is on service, domain and activity; the account is not compared. The search
        // restarts from the first row for each line, because two lines of the document may fall on
        // the same commitment line.
        for (lignes.First(); !lignes.Eof(); lignes.Next()) {
            if (lignes.FieldByName(QStringLiteral("ServiceId")).AsInteger() == l.ServiceId() &&
                entierOuMoinsUn(lignes.FieldByName(QStringLiteral("DomaineId"))) == l.DomaineId() &&
                entierOuMoinsUn(lignes.FieldByName(QStringLiteral("ActiviteId"))) == l.ActiviteId()) {
                trouvee = true;
                break;
            }
        }
        // A line on a budget line that the commitment does not hold consumes nothing from it.
        if (!trouvee) continue;
        const int imputationId = lignes.FieldByName(QStringLiteral("Imputation_id")).AsInteger();
        // The line as it stands now: an earlier line of this liquidation may have consumed it already,
        // and another user's liquidation committed since this transaction began may have too. A locking
        // read sees the latest committed amount (a plain read would see this transaction's snapshot,
        // and the update below would give back what the other user consumed).
        const Currency disponible = db::ScalarCurrency(
            dm_.Connexion(),
            QStringLiteral("SELECT MONTANT_DISPONIBLE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :ENGAGEMENT_ID "
                           "AND IMPUTATION_ID = :IMPUTATION_ID FOR UPDATE"),
            {{QStringLiteral("ENGAGEMENT_ID"), static_cast<long long>(engagementId_)},
             {QStringLiteral("IMPUTATION_ID"), imputationId}});
        // Never below zero. With 100.00 available, a line of 40.00 leaves 60.00; a second line of
        // 80.00 on the same budget line then reads 60.00 and leaves 0.
        const Currency reste = disponible > l.Montant() ? disponible - l.Montant() : Currency();
        dm_.ExecuteQuery(QStringLiteral("UPDATE ENGAGEMENT_IMPUTE SET MONTANT_DISPONIBLE = :RESTE, MONTANT = :RESTE "
                                        "WHERE ENGAGEMENT_ID = :ENGAGEMENT_ID AND IMPUTATION_ID = :IMPUTATION_ID"),
                         {{QStringLiteral("RESTE"), reste},
                          {QStringLiteral("ENGAGEMENT_ID"), static_cast<long long>(engagementId_)},
                          {QStringLiteral("IMPUTATION_ID"), imputationId}},
                         logTexte, surDoublon);
    }
}

void TObjLiquidation::consommerEngagementSurMarche() {
    // A total liquidation settles the whole procurement part of the commitment, whatever the split
    // of the document says.
    if (partielle_ == kLiquidationTotale) {
        dm_.SolderEngagementSurMarche(engagementId_);
        return;
    }
    if (marche_ != QLatin1String("O") || !affectation_) return;
    // The rows are copied into a vector first, so the updates below do not depend on the position
    // of a dataset that the data module shares.
    dm_.OuvrirInfosMarcheEng(engagementId_);
    db::Query& q = dm_.qrInfosMarcheEng;
    struct Ligne {
        std::int64_t nomenclature, rubrique, procedure;
        QString epcp;
        Currency montant;
    };
    std::vector<Ligne> lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes.push_back({q.FieldByName(QStringLiteral("Nomenclature_Marche_id")).AsLargeInt(),
                          q.FieldByName(QStringLiteral("Rubrique_marche_id")).AsLargeInt(),
                          q.FieldByName(QStringLiteral("Procedure_achat_id")).AsLargeInt(),
                          q.FieldByName(QStringLiteral("EPCP")).AsString(),
                          q.FieldByName(QStringLiteral("Montant")).AsCurrency()});
    for (const Ligne& e : lignes) {
        // Category, procedure and EPCP together identify a split line. A committed row with no
        // counterpart in this liquidation's split keeps its amount.
        const int i = affectation_->ChercherLigne(e.rubrique, e.procedure, e.epcp);
        if (i < 0) continue;
        const Currency consomme = affectation_->GetLigne(i).Montant();
        // Floored at zero like the budget lines: 100.00 committed and 150.00 liquidated leave 0,
        // not a negative commitment.
        const Currency reste = e.montant > consomme ? e.montant - consomme : Currency();
        db::Run(dm_.Connexion(),
                QStringLiteral("UPDATE ENGAGEMENT_SUR_MARCHE SET MONTANT = :MONTANT WHERE NOMENCLATURE_MARCHE_ID = "
                               ":NOMENCLATURE AND EPCP = :EPCP AND ENGAGEMENT_ID = :ENGAGEMENT_ID"),
                {{QStringLiteral("MONTANT"), reste},
                 {QStringLiteral("NOMENCLATURE"), static_cast<long long>(e.nomenclature)},
                 {QStringLiteral("EPCP"), e.epcp},
                 {QStringLiteral("ENGAGEMENT_ID"), static_cast<long long>(engagementId_)}});
        try {
            // The running total drops by what was really taken off the row, not by the liquidated
            // amount. In the case of 100.00 committed, consuming 150.00 lowers it by 100.00, and
            // consuming 30.00 lowers it by 30.00.
            dm_.AffectationMarche().DecrementerCumul(e.nomenclature, ColonneCumul(CumulMarche::Engage, e.epcp),
                                                     e.montant - reste);
        } catch (const db::DbLockTimeout&) {
            // Only a lock timeout is translated, into the exception type also used when the
            // liquidation's row cannot be created; other errors pass through unchanged.
            throw EDBRetenter(kBaseImpossible);
        }
    }
}

// Works in two passes: one query tells which chosen budget lines still fit their service, domain
// and activity, then the rows are prepared and inserted together. The identifiers are taken by
// value because the list may be replaced here.
void TObjLiquidation::InsererImputations(std::vector<std::int64_t> ids) {
    if (!imputations_) return;
    const int n = lignesVivantes();
    if (n == 0) return;
    // Inserer passes enough identifiers and they are used as they are; Modifier passes none, so a
    // new block is drawn.
    if (static_cast<int>(ids.size()) < n) ids = NouveauxIdentifiants(dm_.Main(), n);
    // Which lines picked on an existing budget line name it still, all read in one statement.
    std::vector<bool> existante(static_cast<std::size_t>(imputations_->Count()), false);
    {
        // Each row carries the index of the line in the list, then the budget line, service,
        // domain and activity, in the order of the JSON paths below. A missing domain or activity
        // goes in as null, as IMPUTATIONS stores it.
        db::JsonRows choisies;
        for (int i = 0; i < imputations_->Count(); ++i) {
            const TUneLigneImputation& l = imputations_->GetLigne(i);
            if (vivante(l) && l.ImputationId() > 0)
                choisies.Add({i, l.ImputationId(), l.ServiceId(),
                              l.DomaineId() == -1 ? db::Value() : db::Value(l.DomaineId()),
                              l.ActiviteId() == -1 ? db::Value() : db::Value(l.ActiviteId())});
        }
        if (!choisies.Empty()) {
            // STRAIGHT_JOIN makes the server read the few JSON rows first and look up the budget
            // lines from them. The <=> operator treats two NULLs as equal; with a plain = a line
            // without domain or activity would never be recognised.
            auto q = db::OpenStatement(dm_.Connexion(), QStringLiteral(
                "SELECT STRAIGHT_JOIN J.K FROM JSON_TABLE(:L, '$[*]' COLUMNS (K INT PATH '$[0]', ID BIGINT PATH '$[1]', "
                "S BIGINT PATH '$[2]', D BIGINT PATH '$[3]', A BIGINT PATH '$[4]')) J JOIN IMPUTATIONS I ON "
                "I.IMPUTATION_ID = J.ID AND I.SERVICE_ID = J.S AND I.DOMAINE_ID <=> J.D AND I.ACTIVITE_ID <=> J.A"),
                {{QStringLiteral("L"), choisies.Text()}});
            // K comes back as the index put in above, so it marks the right entry whatever the
            // order of the result. Lines that do not come back stay false and are resolved again
            // below.
            for (q->First(); !q->Eof(); q->Next()) existante[static_cast<std::size_t>(q->Fields(0).AsInteger())] = true;
        }
    }
    // The four values of a row are read by position in the insert below, so their order and the
    // paths '$[0]' to '$[3]' must change together.
    db::JsonRows rangs;
    // Counts living lines only, unlike i. With a deleted line between two kept ones, i takes 0 and
    // 2 while k takes 0 and 1, so no identifier is skipped.
    std::size_t k = 0;
    for (int i = 0; i < imputations_->Count(); ++i) {
        const TUneLigneImputation& l = imputations_->GetLigne(i);
        if (!vivante(l)) continue;
        // A line picked on an existing budget line names it; otherwise its account (a reference account)
        // is opened and its budget line found or made.
        int imputationId = -1;
        if (existante[static_cast<std::size_t>(i)]) {
            imputationId = l.ImputationId();
        } else {
            // The line holds a reference account; RechercheCompte gives the establishment's own
            // account for it. A line without an account keeps -1.
            const int compteId =
                l.compteId == -1 ? -1 : RechercheCompte(dm_.Main(), dm_.Etablissement(), l.compteId);
            RechercheImputation(dm_.Main(), l.ServiceId(), l.DomaineId(), l.ActiviteId(), compteId, true,
                                imputationId);
        }
        rangs.Add({static_cast<long long>(ids[k++]), static_cast<long long>(liquidationId_), imputationId, l.Montant()});
    }
    // The lines in one statement.
    dm_.ExecuteQuery(QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, "
                                    "IMPUTATION_ID, MONTANT) SELECT ID, LIQUIDATION, IMPUTATION, MONTANT FROM "
                                    "JSON_TABLE(:LIGNES, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', LIQUIDATION BIGINT PATH "
                                    "'$[1]', IMPUTATION BIGINT PATH '$[2]', MONTANT DECIMAL(30,4) PATH '$[3]')) J"),
                     {{QStringLiteral("LIGNES"), rangs.Text()}},
                     QStringLiteral("Erreur à la création d'une imputation de liquidation"),
                     remonter(QStringLiteral("Erreur à la création d'une ligne de liquidation")));
}

// Removes the stored lines in one go. Modifier calls it just before InsererImputations, so a
// modified liquidation gets new line identifiers even for lines the user did not touch.
void TObjLiquidation::SupprimerImputations() {
    dm_.ExecuteQuery(QStringLiteral("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :LIQUIDATION_ID"),
                     {{QStringLiteral("LIQUIDATION_ID"), static_cast<long long>(liquidationId_)}},
                     QStringLiteral("Erreur à la suppression de liquidations imputations"),
                     remonter(QStringLiteral("Erreur à la suppression des imputations de la liquidation")));
}

// The order is: lock, refusals, then writing. The refusals read the locked row and not the values
// held in memory, which may date from before another user's change.
void TObjLiquidation::Modifier() {
    dm_.OuvrirLiquidation(liquidationId_);
    // The row itself, read with a lock: mandated or deleted by someone else meanwhile stops here.
    auto etat = db::OpenStatement(dm_.Connexion(),
                                  QStringLiteral("SELECT MANDAT_ID, ORIGINE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :ID "
                                                 "FOR UPDATE"),
                                  {{QStringLiteral("ID"), static_cast<long long>(liquidationId_)}});
    // Both reads must find the liquidation: the locking one for its current state, the data
    // module's for the detail.
    if (etat->IsEmpty() || dm_.qrLiquidation.IsEmpty())
        throw EDBRemonter(QStringLiteral("La liquidation a été supprimée"));
    if (!etat->FieldByName(QStringLiteral("MANDAT_ID")).IsNull())
        throw EDBRemonter(QStringLiteral("La liquidation a été mandatée"));
    // Petty expenses and cash-office expenses are liquidated as they were paid: never modified.
    if (!OrigineModifiable(etat->FieldByName(QStringLiteral("ORIGINE")).AsString()))
        throw EDBRemonter(TexteOrigineNonModifiable());
    // Checked after the lock and before the first write. RetenirChargement must have run for this
    // liquidation, since it gives empreinte_ the queries to compare.
    empreinte_.Verifier(dm_.Connexion(), TexteSauvegardeImpossible());

    // NUMERO, ENGAGEMENT_ID, PARTIELLE and ORIGINE are not in the list: they keep what Inserer
    // wrote. The entry date moves to the session's working date.
    dm_.ExecuteQuery(
        QStringLiteral("UPDATE LIQUIDATIONS SET REFERENCE = :REFERENCE, COMMENTAIRE = :COMMENTAIRE, "
                       "NB_PIECES = :NB_PIECES, DATE_SAISIE = :DATE_SAISIE, FOURNISSEUR_ID = :FOURNISSEUR_ID, "
                       "TIERS_ID = :TIERS_ID, NO_FACTURE = :NO_FACTURE, DEMATERIALISE = :DEMATERIALISE "
                       "WHERE LIQUIDATION_ID = :ID"),
        {{QStringLiteral("REFERENCE"), reference_},
         {QStringLiteral("COMMENTAIRE"), commentaire_},
         {QStringLiteral("NB_PIECES"), nbPieces_},
         {QStringLiteral("DATE_SAISIE"), dm_.Session().dateTravail},
         {QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId_)},
         {QStringLiteral("TIERS_ID"), idOuNul(tiersId_)},
         {QStringLiteral("NO_FACTURE"), noFacture_},
         {QStringLiteral("DEMATERIALISE"), dematerialise_},
         {QStringLiteral("ID"), static_cast<long long>(liquidationId_)}},
        QStringLiteral("Erreur à la modification d'une liquidation"),
        remonter(QStringLiteral("Erreur à la modification de la liquidation")));
    // A liquidation made from an expense paid before authorisation keeps its lines and split.
    if (codeOrigine_ == kOrigineDAOComptable) {
        // Taken on this early exit too, so that apres_ reflects the state just written whichever
        // way the method ends.
        apres_ = empreinte_.Relire(dm_.Connexion());
        return;
    }
    // The old lines go first; inserting before deleting would let the deletion, which selects by
    // liquidation, remove the new lines as well.
    SupprimerImputations();
    InsererImputations();
    dm_.ExecuteQuery(QStringLiteral("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = :MARCHE "
                                    "WHERE LIQUIDATION_ID = :LIQUIDATION_ID"),
                     {{QStringLiteral("MARCHE"), marche_},
                      {QStringLiteral("LIQUIDATION_ID"), static_cast<long long>(liquidationId_)}},
                     QStringLiteral("Erreur à la modification d'une liquidation_affectation"),
                     remonter(QStringLiteral("Erreur à la modification de la liquidation_affectation")));
    // The LIQUIDATIONS_AFFECTATIONS row is kept and only its detail is replaced, so the new detail
    // has to be attached to the existing identifier.
    const std::int64_t affectationId = dm_.GetLiquidationAffectationId(liquidationId_);
    // Done whatever marche_ says: when the user has taken the split away, the old detail must go
    // and nothing is put back.
    dm_.SupprimerLiquidationSurMarche(liquidationId_);
    if (marche_ == QLatin1String("O") && affectation_)
        dm_.InsererLiquidationSurMarche(*affectation_, affectationId, origine_);
    apres_ = empreinte_.Relire(dm_.Connexion());
}

// To be called when the document is loaded for editing, before Modifier. The four queries cover
// what Modifier rewrites: the liquidation, its lines, its split row and the detail of the split.
// The ORDER BY clauses keep the same rows in the same order from one reading to the next.
void TObjLiquidation::RetenirChargement(std::int64_t liquidationId) {
    const db::NamedValues cle{{QStringLiteral("ID"), static_cast<long long>(liquidationId)}};
    empreinte_.Charger(
        dm_.Connexion(),
        {{QStringLiteral("SELECT * FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :ID"), cle},
         {QStringLiteral("SELECT * FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :ID "
                         "ORDER BY LIQUIDATION_IMPUTATION_ID"),
          cle},
         {QStringLiteral("SELECT * FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID = :ID "
                         "ORDER BY LIQUIDATION_AFFECTATION_ID"),
          cle},
         {QStringLiteral("SELECT LSM.* FROM LIQUIDATION_SUR_MARCHE LSM JOIN LIQUIDATIONS_AFFECTATIONS LA ON "
                         "LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID WHERE LA.LIQUIDATION_ID = :ID "
                         "ORDER BY LSM.LIQUIDATION_AFFECTATION_ID, LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP"),
          cle}});
    // The state after saving belongs to an earlier edit and no longer applies.
    apres_.clear();
}

// Reads the identity from the current row of the list, then the rest from the detail query. With
// the list closed or empty it returns at once and the fields keep their previous values.
void TObjLiquidation::Charger() {
    db::PagedQuery& liste = dm_.qrGrilleVisu;
    if (!liste.Active() || liste.IsEmpty()) return;
    liquidationId_ = liste.FieldByName(QStringLiteral("Liquidation_id")).AsLargeInt();
    numero_ = liste.FieldByName(QStringLiteral("Numero")).AsInteger();
    origine_ = liste.FieldByName(QStringLiteral("Origine")).AsString();
    codeOrigine_ = liste.FieldByName(QStringLiteral("CodeOrigine")).AsString();
    db::Query& d = dm_.qrLiquidation;
    // The detail query is reused when it already stands on this liquidation; otherwise it is
    // opened again, so that the fields of another document are not picked up.
    if (!d.Active() || d.IsEmpty() || d.FieldByName(QStringLiteral("Liquidation_id")).AsLargeInt() != liquidationId_)
        dm_.OuvrirLiquidation(liquidationId_);
    // The liquidation may have disappeared since the list was read; only the identifier, number
    // and origin taken from the list are then set.
    if (d.IsEmpty()) return;
    const db::Field& engagement = d.FieldByName(QStringLiteral("engagement_id"));
    engagementId_ = engagement.IsNull() ? -1 : engagement.AsLargeInt();
    fournisseurId_ = d.FieldByName(QStringLiteral("Fournisseur_id")).AsLargeInt();
    montant_ = d.FieldByName(QStringLiteral("MONTANT_LIQUIDATION")).AsCurrency();
    nbPieces_ = d.FieldByName(QStringLiteral("nb_pieces")).AsInteger();
    reference_ = d.FieldByName(QStringLiteral("reference")).AsString();
    commentaire_ = d.FieldByName(QStringLiteral("commentaire")).AsString();
    const db::Field& tiers = d.FieldByName(QStringLiteral("tiers_id"));
    tiersId_ = tiers.IsNull() ? -1 : tiers.AsLargeInt();
    partielle_ = d.FieldByName(QStringLiteral("partielle")).AsString();
    marche_ = d.FieldByName(QStringLiteral("marche")).AsString();
    noFacture_ = d.FieldByName(QStringLiteral("NO_FACTURE")).AsString();
    ChargerImputations();
}

void TObjLiquidation::ChargerImputations() {
    // The list is supplied from outside. Lines are added to what it already contains, since it is
    // not emptied here.
    if (!imputations_) return;
    try {
        // Domain, activity and account are outer joins because a budget line may lack them; an
        // inner join would drop such a line from the document.
        auto q = db::OpenStatement(
            dm_.Connexion(),
            QStringLiteral("SELECT LI.LIQUIDATION_IMPUTATION_ID, LI.IMPUTATION_ID, LI.MONTANT, I.SERVICE_ID, "
                           "I.DOMAINE_ID, I.ACTIVITE_ID, SR.CODE AS SCODE, D.CODE AS DCODE, A.CODE AS ACODE, "
                           "CO.COMPTE_REFERENCE_ID, CR.NUMERO FROM LIQUIDATIONS_IMPUTATIONS LI "
                           "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                           "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                           "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                           "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                           "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                           "LEFT JOIN COMPTES CO ON CO.COMPTE_ID = I.COMPTE_ID "
                           "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID "
                           "WHERE LI.LIQUIDATION_ID = :ID ORDER BY SR.CODE, D.CODE, A.CODE, LI.LIQUIDATION_IMPUTATION_ID"),
            {{QStringLiteral("ID"), static_cast<long long>(liquidationId_)}});
        for (q->First(); !q->Eof(); q->Next()) {
            TUneLigneImputation& l = imputations_->AddLigne();
            l.documentId = q->FieldByName(QStringLiteral("LIQUIDATION_IMPUTATION_ID")).AsInteger();
            l.SetImputationId(q->FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger());
            l.SetServiceId(q->FieldByName(QStringLiteral("SERVICE_ID")).AsInteger());
            l.SetDomaineId(entierOuMoinsUn(q->FieldByName(QStringLiteral("DOMAINE_ID"))));
            l.SetActiviteId(entierOuMoinsUn(q->FieldByName(QStringLiteral("ACTIVITE_ID"))));
            // The reference account, not the establishment's own: InsererImputations expects this
            // one when it has to find the budget line again.
            l.compteId = entierOuMoinsUn(q->FieldByName(QStringLiteral("COMPTE_REFERENCE_ID")));
            l.codeService = q->FieldByName(QStringLiteral("SCODE")).AsString();
            l.codeDomaine = q->FieldByName(QStringLiteral("DCODE")).AsString();
            l.codeActivite = q->FieldByName(QStringLiteral("ACODE")).AsString();
            l.codeCompte = q->FieldByName(QStringLiteral("NUMERO")).AsString();
            l.SetMontant(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            // Uses the service, domain and activity set just above, so it has to come after them.
            l.SetDisponible(dm_.DisponibleImputation(l.ServiceId(), l.DomaineId(), l.ActiviteId()));
            // Set last, so the line ends as unchanged whatever the setters above do to its state.
            l.SetEtat(isUnchanged);
        }
    } catch (const std::exception& e) {
        // A failure is logged and goes no further: the caller is not told, and lines added before
        // it remain in the list.
        dm_.Journaliser('I', QStringLiteral("PILVO : Impossible de remplir la ListView des imputations d'une liquidation"),
                        QStringLiteral("TdmLiquidations.ChargerImputations"));
        (void)e;
    }
}

}  // namespace qor::pilvo::liquidations
