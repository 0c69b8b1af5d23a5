/*
 * Handles definitive liquidations on reversal mandates: it offers the mandates, checks the entry,
 * stores the result, and lists or prints what is still pending. In TdmDetailLiqExtourne a mandate
 * from RemplitComboMandat and a total go through Repartir into the lines of a TLiquidation, which
 * ControlerMontant examines in memory and the Inserer, Modifier and Supprimer methods carry to the
 * base. Those writes share the TLignesSurExtourne helper and count on the caller's transaction,
 * because some refusals come after rows have been written. TdmLiqExtourne keeps one open query,
 * filled by ExecReqGrilleVisu and walked again by ImprimerListe. Pending means that the
 * liquidation has the reversal origin and no MANDAT_ID.
 */
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "pilvo/transfers/reversals/reversal_lines.h"
#include "pilvo/transfers/reversals/reversal_list_print.h"
#include "pilvo/transfers/reversals/reversal_split.h"

#include <map>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/shell/establishment.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::reversals {

namespace {

// Written to LIQUIDATIONS.ORIGINE by InsererLiquidation and used as a filter by the list, its
// selection values and the printout. Changing it would hide the rows already stored. The 'EX'
// tested in RemplitComboMandat is the origin of receptions, another column.
const QString kOrigineExtourne = QStringLiteral("X");

// Gives bound ids the one type `long long`, whatever type std::int64_t stands for on the platform.
long long Id(std::int64_t v) {
    return static_cast<long long>(v);
}

// Where a liquidation keeps its lines on reversal mandates.
const TSorteExtourne& SorteLiquidation() {
    // Static because TLignesSurExtourne keeps only a reference to it. The values are matched to
    // the fields of TSorteExtourne by position, so their order must follow the struct. The locking
    // statement has to name its parameter :L and give MANDAT_ID as its first column, as
    // VerrouillerDocument binds the one and reads the other.
    static const TSorteExtourne sorte{QStringLiteral("MANDATS_EXTOURNES"),
                                      QStringLiteral("MANDAT_EXTOURNE_ID"),
                                      QStringLiteral("LIQUIDATIONS_IMPUTATIONS"),
                                      QStringLiteral("LIQUIDATION_IMPUTATION_ID"),
                                      QStringLiteral("LIQUIDATION_ID"),
                                      &TLigneImputation::liquidationId,
                                      QStringLiteral("Mandat d'extourne modifié par un tiers !"),
                                      QStringLiteral("Ligne de liquidation modifiée par un tiers"),
                                      QStringLiteral("(TdmDetailLiqExtourne.ExecuteQuery"),
                                      QStringLiteral("SELECT MANDAT_ID FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :L FOR UPDATE"),
                                      QStringLiteral("La liquidation a été supprimée par un autre utilisateur."),
                                      QStringLiteral("La liquidation a été mandatée.")};
    return sorte;
}

}  // namespace

// Like the message functions after it, builds its text at the first call and returns a reference
// that stays valid until the program ends.
const QString& TexteMontantNonPositif() {
    static const QString t = QStringLiteral("Le montant de la liquidation doit être strictement positif !");
    return t;
}
// The domain and activity named in this text are the ones GetDomAct looks up; the two must change
// together.
const QString& TexteDepassementExtourne() {
    static const QString t = QStringLiteral(
        "Attention : \r\nLe montant du mandat définitif est supérieur au montant du mandat provisoire. La différence "
        "va être imputée sur le budget courant en charges exceptionnelles. \r\nImputation : Domaine OP-N-1, Activité "
        "0CEXP");
    return t;
}
const QString& TexteCreditDepasse() {
    static const QString t = QStringLiteral("ATTENTION : dépassement du crédit disponible de la ligne budgétaire");
    return t;
}
const QString& TexteDepassementOPC() {
    static const QString t = QStringLiteral(
        "Attention : Dépassement des crédits disponibles du service ou les crédits ouverts au budget pour ce service "
        "peuvent ne pas être dédiés à cette opération (prise en charge de la différence entre le montant provisoire et "
        "le montant définitif). \rDans ce cas, vous devez ouvrir des crédits par DBM.");
    return t;
}
const QString& TexteNoFactureDemat() {
    static const QString t = QStringLiteral(
        "Le fournisseur utilise la dématérialisation des factures. Vous devez renseigner le N° de facture.");
    return t;
}
const QString& TexteNoFactureDejaUtilise() {
    static const QString t =
        QStringLiteral("Ce numéro de facture a déjà été utilisé pour ce fournisseur. Voulez-vous le modifier ?");
    return t;
}

// Keeps the printed column at a constant width for values of up to four characters. "12" and "345"
// give "  12 -  345", 11 characters; with one value blank, its 7 spaces stand for the
// four-character field and the " - " left out, so the result is still 11. Longer values are not
// cut.
QString BordereauEtMandat(const QString& bordereau, const QString& mandat) {
    const auto champ = [](const QString& v) {
        return v.trimmed().isEmpty() ? QString(7, QLatin1Char(' ')) : v.trimmed().rightJustified(4, QLatin1Char(' '));
    };
    const QString m = champ(mandat);
    return champ(bordereau) +
           (!bordereau.trimmed().isEmpty() && !m.trimmed().isEmpty() ? QStringLiteral(" - ") : QString()) + m;
}

// Number 12, service "URG " and account "6021" give "n° 12 : URG - 6021".
QString TComboExtourne1::Texte() const {
    return QStringLiteral("n° ") + QString::number(numero) + QStringLiteral(" : ") + serviceCode.trimmed() +
           QStringLiteral(" - ") + compteNumero.trimmed();
}

TdmDetailLiqExtourne::TdmDetailLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions)
    : dm_(dm), contexte_(contexte), restrictions_(std::move(restrictions)),
      marche_(&market::TdmAffectationMarche::ObtenirInstance(dm, contexte)) {}

// Gives back the instance taken by the constructor; each ObtenirInstance needs its
// LibererInstance.
TdmDetailLiqExtourne::~TdmDetailLiqExtourne() {
    market::TdmAffectationMarche::LibererInstance(marche_);
}

// A mandate of 1000 with 400 realised is offered; with 1000 realised it is offered only if
// `liquidationId` has a line on it, so that an existing liquidation can still show its own
// mandate. In both cases a pending liquidation other than this one hides it, while one that
// already has its MANDAT_ID does not. An id that no row has leaves just the mandates not fully
// realised. A failure is logged, not raised.
std::vector<TComboExtourne1> TdmDetailLiqExtourne::RemplitComboMandat(std::int64_t fournisseurId,
                                                                      std::int64_t liquidationId) {
    std::vector<TComboExtourne1> items;
    try {
        dm_.RafraichirInstantane();
        const QString restrictions = RestrictionsLigne(restrictions_, QStringLiteral("S.SERVICE_REFERENCE_ID"),
                                                       QStringLiteral("I.DOMAINE_ID"), QStringLiteral("I.ACTIVITE_ID"));
        // The mandates this liquidation holds, then those not fully realised; none that another
        // pending liquidation holds.
        auto q = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT ME.NUMERO, ME.IMPUTATION_ID, ME.NO_MANDAT, ME.NO_BORDEREAU, I.SERVICE_ID, SR.CODE AS CODE_SER, "
                "I.DOMAINE_ID, D.CODE AS CODE_DOM, I.ACTIVITE_ID, A.CODE AS CODE_ACT, I.COMPTE_ID, CR.NUMERO AS "
                "CODE_CPT, I.BUDGETISE_EXTOURNE - I.CHARGES_BRUTES_EXTOURNE - I.LIQUIDATIONS_EN_COURS_EXTOURNE AS "
                "ARECOUVRER, ME.MONTANT, ME.MONTANT_REALISE, ME.REFERENCE, ME.MANDAT_EXTOURNE_ID "
                "FROM MANDATS_EXTOURNES ME JOIN RECEPTIONS R ON R.RECEPTION_ID = ME.RECEPTION_ID "
                "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ME.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = "
                "I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN "
                "DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID JOIN "
                "COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                "C.COMPTE_REFERENCE_ID "
                "WHERE R.ORIGINE = 'EX' AND R.ETABLISSEMENT_ID = :E AND ME.FOURNISSEUR_ID = :F "
                "AND (ME.MONTANT <> ME.MONTANT_REALISE OR EXISTS (SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS LI WHERE "
                "LI.MANDAT_EXTOURNE_ID = ME.MANDAT_EXTOURNE_ID AND LI.LIQUIDATION_ID = :L)) "
                "AND NOT EXISTS (SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = "
                "LI.LIQUIDATION_ID WHERE LI.MANDAT_EXTOURNE_ID = ME.MANDAT_EXTOURNE_ID AND L.LIQUIDATION_ID <> :L AND "
                "L.MANDAT_ID IS NULL)") +
                restrictions + QStringLiteral(" ORDER BY ME.IMPUTATION_ID, ME.NUMERO"),
            {{QStringLiteral("E"), contexte_.etablissementId},
             {QStringLiteral("F"), Id(fournisseurId)},
             {QStringLiteral("L"), Id(liquidationId)}});
        // The statement is created closed because the restrictions bring parameters of their own,
        // which must be bound before it is opened.
        LierRestrictions(restrictions_, *q);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            TComboExtourne1 c;
            // Fields are read by position, so the order of the SELECT list and these indexes must
            // change together.
            c.numero = q->Fields(0).AsInteger();
            c.imputationId = q->Fields(1).AsInteger();
            // Either number may be null in the base and is then given as 0.
            c.noMandat = q->Fields(2).IsNull() ? 0 : q->Fields(2).AsInteger();
            c.noBordereau = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsInteger();
            c.serviceId = q->Fields(4).AsInteger();
            c.serviceCode = q->Fields(5).AsString();
            c.domaineId = q->Fields(6).AsInteger();
            c.domaineCode = q->Fields(7).AsString();
            c.activiteId = q->Fields(8).AsInteger();
            c.activiteCode = q->Fields(9).AsString();
            c.compteId = q->Fields(10).AsInteger();
            c.compteNumero = q->Fields(11).AsString();
            // What is left for reversals on the whole budget line, not on this mandate; the
            // mandate's own remainder is `montant` less `montantRealise`.
            c.aRecouvrer = q->Fields(12).AsCurrency();
            c.montant = q->Fields(13).AsCurrency();
            c.montantRealise = q->Fields(14).AsCurrency();
            c.reference = q->Fields(15).AsString();
            c.id = q->Fields(16).AsLargeInt();
            items.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        dm_.Log('E',
                QStringLiteral("PILVO : Impossible de récupérer les mandats d'extourne du fournisseur ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmDetailLiqExtourne.RemplitComboMandat"));
    }
    return items;
}

// One row for each line of the liquidation that is linked to a mandate, the main line before the
// overrun line since "N" sorts before "O". Service, domain, activity and account come from the
// line's own budget line, not the mandate's, so an overrun line shows where it is really charged.
// The caller owns the query; an error is logged and raised.
std::unique_ptr<db::Query> TdmDetailLiqExtourne::GetMELiquide(std::int64_t liquidationId) {
    try {
        dm_.RafraichirInstantane();
        return db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT ME.NUMERO AS COLUMN1, ME.MANDAT_EXTOURNE_ID AS COLUMN2, ME.MONTANT_REALISE AS COLUMN3, "
                "ME.MONTANT AS COLUMN4, ME.REFERENCE AS COLUMN5, I.SERVICE_ID AS COLUMN6, SR.CODE AS COLUMN6A, "
                "I.DOMAINE_ID AS COLUMN7, D.CODE AS COLUMN7A, I.ACTIVITE_ID AS COLUMN8, A.CODE AS COLUMN8A, "
                "I.COMPTE_ID AS COLUMN18, CR.NUMERO AS COLUMN18A, ME.NO_BORDEREAU AS COLUMN9, ME.RECEPTION_ID AS "
                "COLUMN10, R.TRANSFERT_ECRITURE_ID AS COLUMN11, ME.COMPTE_ID AS COLUMN12, ME.IMPUTATION_ID AS "
                "COLUMN13, ME.FOURNISSEUR_ID AS COLUMN14, ME.COMPTE_CAP AS COLUMN15, ME.NO_MANDAT AS COLUMN16, "
                "ME.NO_LIQUIDATION AS COLUMN17, LI.REIMPUTATION_ID AS COLUMN19, LI.MONTANT_REIMPUTE AS COLUMN20, "
                "LI.MANDAT_EXTOURNE_ID AS COLUMN21, LI.MONTANT AS COLUMN22, R.ETABLISSEMENT_ID AS COLUMN24, "
                "LI.LIQUIDATION_IMPUTATION_ID AS COLUMN25, LI.DEPASSEMENT AS COLUMN26 "
                "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = "
                "LI.MANDAT_EXTOURNE_ID JOIN RECEPTIONS R ON R.RECEPTION_ID = ME.RECEPTION_ID "
                "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = "
                "I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN "
                "DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID JOIN "
                "COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                "C.COMPTE_REFERENCE_ID WHERE LI.LIQUIDATION_ID = :L AND R.ETABLISSEMENT_ID = :E "
                "ORDER BY LI.DEPASSEMENT, LI.LIQUIDATION_IMPUTATION_ID"),
            {{QStringLiteral("L"), Id(liquidationId)}, {QStringLiteral("E"), contexte_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la recherche des mandats d'extournes !"),
                QString::fromUtf8(e.what()));
        throw;
    }
}

// The liquidation with its lines added up: a main line of 1000 and an overrun of 200 give Montant
// 1200. The sum counts each line once because InsererLiquidation stores a single
// LIQUIDATIONS_AFFECTATIONS row; a second one with the same MARCHE would double it. A liquidation
// without lines gives an empty result because of the inner join. The caller owns the query.
std::unique_ptr<db::Query> TdmDetailLiqExtourne::GetALiquidation(std::int64_t liquidationId) {
    try {
        dm_.RafraichirInstantane();
        return db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT L.LIQUIDATION_ID, L.FOURNISSEUR_ID, L.TIERS_ID, L.MANDAT_ID, L.ENGAGEMENT_ID, "
                "L.ETABLISSEMENT_ID, L.REJET_ID, L.NUMERO, L.REFERENCE, L.COMMENTAIRE, L.DATE_SAISIE, L.NB_PIECES, "
                "L.NB_PIECES_MODIFIE, L.ORIGINE, L.TOTAL_FOURNISSEUR, L.RAISON_FOURNISSEUR_MANDAT, "
                "L.RAISON_TIERS_MANDAT, L.RIB_MANDAT, L.DOMICILIATION_MANDAT, L.PARTIELLE, L.NO_FACTURE, "
                "L.DEMATERIALISE, MIN(I.COMPTE_ID) AS COMPTE_ID, SUM(LI.MONTANT) AS Montant, LA.MARCHE, "
                "MIN(ME.NUMERO) AS NUMMANDAT, MIN(ME.SERVCODE) AS SERVCODE, MIN(ME.COMPTE) AS COMPTE, "
                "MIN(ME.NO_BORDEREAU) AS NO_BORDEREAU, MIN(ME.NO_MANDAT) AS NO_MANDAT "
                "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID LEFT JOIN LIQUIDATIONS_AFFECTATIONS LA ON "
                "LA.LIQUIDATION_ID = L.LIQUIDATION_ID LEFT JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = "
                "LI.MANDAT_EXTOURNE_ID WHERE L.LIQUIDATION_ID = :L GROUP BY L.LIQUIDATION_ID, LA.MARCHE"),
            {{QStringLiteral("L"), Id(liquidationId)}});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la lecture de la liquidation !"),
                QString::fromUtf8(e.what()));
        throw;
    }
}

// Gives the place where the overrun part is charged, in the form Repartir takes as `da`. The ids
// are 0 when the establishment lacks the domain or the activity.
TDomActDepassement TdmDetailLiqExtourne::GetDomAct() {
    return DomaineActiviteDepassement(dm_, contexte_.etablissementId, QStringLiteral("0CEXP"));
}

// "SOCIETE A" in "LYON" without complete bank details gives "SOCIETE A - LYON***Incomplet***".
QString TTiersFournisseur::Texte() const {
    return raisonSociale.trimmed() + QStringLiteral(" - ") + ville.trimmed() +
           (ribOk ? QString() : QStringLiteral("***Incomplet***"));
}

std::vector<TTiersFournisseur> TdmDetailLiqExtourne::TiersDuFournisseur(std::int64_t fournisseurId) {
    std::vector<TTiersFournisseur> tiers;
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT T.TIERS_ID, T.RAISON_SOCIALE, T.VILLE, R.RIB_OK FROM RECOUVRE R JOIN TIERS T ON "
                           "T.TIERS_ID = R.TIERS_ID WHERE R.FOURNISSEUR_ID = :F ORDER BY T.RAISON_SOCIALE, T.TIERS_ID"),
            {{QStringLiteral("F"), Id(fournisseurId)}});
        // Only "N" in RIB_OK marks a third party as incomplete; other values leave it usable.
        for (q->First(); !q->Eof(); q->Next())
            tiers.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString(),
                             q->Fields(3).AsString().trimmed() != QLatin1String("N")});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Impossible de lire les tiers du fournisseur ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmDetailLiqExtourne.TiersDuFournisseur"));
        // Drops what was read before the failure, so the caller gets the full list or none of it.
        tiers.clear();
    }
    return tiers;
}

namespace {
// Shared by both classes. An establishment that is not found and a read that fails both count as
// not EPCP, and the failure is not logged, so this never stops the caller.
bool EPCP(TdmMain& dm, const QString& etablissement) {
    try {
        const auto e = ChargerEtablissement(dm.MyConnection(), etablissement);
        return e && e->epcp;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

bool TdmDetailLiqExtourne::EtablissementEPCP() { return EPCP(dm_, contexte_.etablissementId); }
bool TdmLiqExtourne::EtablissementEPCP() { return EPCP(dm_, contexte_.etablissementId); }

// For the current budget: 5000 voted, 3200 charged and 800 in pending liquidations leave 1000. The
// result may be negative, and is zero when the four ids have no budget line.
Currency TdmDetailLiqExtourne::GetDisponibleBudget(int serviceId, int domaineId, int compteId, int activiteId) {
    return DisponibleLigne(dm_, serviceId, domaineId, compteId, activiteId,
                      QStringLiteral("BUDGETISE - CHARGES_BRUTES - LIQUIDATIONS_EN_COURS"));
}

// The same lookup as GetDisponibleBudget on the reversal columns of the same budget line; the two
// amounts are kept apart and must not be mixed.
Currency TdmDetailLiqExtourne::GetDisponibleExtourne(int serviceId, int domaineId, int compteId, int activiteId) {
    return DisponibleLigne(dm_, serviceId, domaineId, compteId, activiteId,
                      QStringLiteral("BUDGETISE_EXTOURNE - CHARGES_BRUTES_EXTOURNE - LIQUIDATIONS_EN_COURS_EXTOURNE"));
}

// Changes `liq` in memory only; InsererLiquidation or ModifierLiquidation later stores the lines
// it leaves. The liquidation's amount is the whole total, overrun part included, and not just what
// the mandate covers.
void TdmDetailLiqExtourne::Repartir(TLiquidation& liq, const TComboExtourne1& m, Currency total,
                                    const TDomActDepassement& da) {
    RepartirSurExtourne<TMandatExtourne>(liq.Extournes(), m, total, da);
    liq.SetMontant(total);
}

// Reports what it finds as flags and refuses nothing itself; the caller decides which findings
// stop the entry. It reads the budget but writes nothing, so it can be called again after each
// change of the amount.
TControleMontant TdmDetailLiqExtourne::ControlerMontant(const TLiquidation& liq, Currency total) {
    TControleMontant c;
    if (total <= Currency()) {
        // With no positive total the lines are not examined, so the other flags stay at their
        // defaults.
        c.nonPositif = true;
        return c;
    }
    for (int i = 0; i < liq.Extournes().Count(); ++i) {
        const TLigneImputation* l = liq.Extournes().Lien(i).Ligne();
        // Lines the user removed no longer count, neither for the OPC flag nor for the credit.
        if (!l || l->Etat() == isDeleted) continue;
        if (l->serviceCode.trimmed() == QLatin1String("OPC")) c.serviceOPC = true;
        // Only an overrun line with an amount draws on the current budget; main lines draw on
        // reversal credits and are not tested here.
        if (!l->depassement || l->montant <= Currency()) continue;
        c.depassement = true;
        // A stored line's former amount is already taken off the available credit, so it is added
        // back before the new one is deducted. With 100 available, a line going from 300 to 350
        // leaves 100 + 300 - 350 = 50 and passes; a new line of 350 leaves -250 and raises the
        // flag.
        const Currency ancien = l->Etat() == isNew ? Currency() : l->montantInitial;
        const Currency marge =
            GetDisponibleBudget(l->serviceId, l->domaineId, l->compteId, l->activiteId) + ancien - l->montant;
        if (marge < Currency()) c.creditDepasse = true;
    }
    return c;
}

// The number is required and checked for reuse only for a supplier on electronic invoices;
// otherwise even a blank one is accepted. The blank test comes first, so the search for an earlier
// use is made only with a real number.
TControleNoFacture TdmDetailLiqExtourne::ControlerNoFacture(const QString& numero, bool dematerialise,
                                                            std::int64_t liquidationId, std::int64_t fournisseurId) {
    if (!dematerialise) return TControleNoFacture::Accepte;
    if (numero.trimmed().isEmpty()) return TControleNoFacture::Manquant;
    suppliers::TdmFournisseurs fournisseurs(dm_, contexte_);
    return fournisseurs.NoFactureUnique(numero, liquidationId, fournisseurId) ? TControleNoFacture::Accepte
                                                                                : TControleNoFacture::DejaUtilise;
}

// ---- writes ----

TLignesSurExtourne TdmDetailLiqExtourne::lignes() {
    // A new helper for each call costs little, as it holds only references and the verifier and
    // remembers nothing between calls. The lambda keeps `this`, so the helper must not outlive
    // this object.
    return TLignesSurExtourne(dm_, SorteLiquidation(),
                              [this](std::int64_t liquidation, std::int64_t mandat) { verifierMandat(liquidation, mandat); });
}

std::int64_t TdmDetailLiqExtourne::executer(const QString& sql, const db::NamedValues& valeurs,
                                            const QString& doublon) {
    // Goes through the line helper so that statements on the liquidation's other tables turn a
    // duplicate key or a conflict into the same request for another attempt.
    return lignes().Executer(sql, valeurs, doublon);
}

// The mandate's row is locked first, so that two users realising it are put in line; then, read on
// what is committed, no other pending liquidation may hold it.
void TdmDetailLiqExtourne::verifierMandat(std::int64_t liquidationId, std::int64_t mandatId) {
    try {
        // Only the lock matters, so the row read is dropped; the lock lasts until the caller's
        // transaction ends.
        db::OpenStatement(dm_.MyConnection(),
                          QStringLiteral("SELECT MONTANT FROM MANDATS_EXTOURNES WHERE MANDAT_EXTOURNE_ID = :M FOR UPDATE"),
                          {{QStringLiteral("M"), Id(mandatId)}});
        // A locking read, because in MySQL a plain SELECT inside a transaction may answer from an
        // older snapshot and miss a liquidation committed meanwhile. The current liquidation is
        // left out by its id, so its own lines never count against it, and liquidations already
        // mandated do not count either.
        const std::int64_t autres = db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = "
                           "LI.LIQUIDATION_ID WHERE LI.MANDAT_EXTOURNE_ID = :M AND L.LIQUIDATION_ID <> :L AND "
                           "L.MANDAT_ID IS NULL LOCK IN SHARE MODE"),
            {{QStringLiteral("M"), Id(mandatId)}, {QStringLiteral("L"), Id(liquidationId)}});
        // Asks for another attempt, not a final refusal: the other liquidation may be mandated or
        // deleted by then.
        if (autres > 0) throw EDBMAJDeadLock(QStringLiteral("Ligne de liquidation modifiée par un tiers"));
    } catch (const db::DbConflict&) {
        // A lock that cannot be obtained has the same outcome as a mandate found to be held.
        throw EDBMAJDeadLock(QStringLiteral("Ligne de liquidation modifiée par un tiers"));
    }
}

// Takes the liquidation off its markets. Both statements find the rows through
// LIQUIDATIONS_AFFECTATIONS, so this has to run before that table's row is deleted. Without market
// rows it changes nothing.
void TdmDetailLiqExtourne::supprimerMarche(std::int64_t liquidationId) {
    auto lignes = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP, LSM.MONTANT FROM LIQUIDATION_SUR_MARCHE LSM JOIN "
                       "LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID "
                       "WHERE LA.LIQUIDATION_ID = :L"),
        {{QStringLiteral("L"), Id(liquidationId)}});
    // The amounts are taken off the market totals while the rows can still be read; deleting first
    // would lose them. The EPCP value of each row chooses which total is lowered.
    for (lignes->First(); !lignes->Eof(); lignes->Next())
        marche_->DecrementerCumul(lignes->Fields(0).AsLargeInt(),
                                  market::ColonneCumul(market::CumulMarche::Liquide, lignes->Fields(1).AsString()),
                                  lignes->Fields(2).AsCurrency());
    executer(QStringLiteral("DELETE LSM FROM LIQUIDATION_SUR_MARCHE LSM JOIN LIQUIDATIONS_AFFECTATIONS LA ON "
                            "LA.LIQUIDATION_AFFECTATION_ID = LSM.LIQUIDATION_AFFECTATION_ID WHERE LA.LIQUIDATION_ID = :L"),
             {{QStringLiteral("L"), Id(liquidationId)}},
             QStringLiteral("Erreur à la suppression d'une liquidation sur marché"));
}

// Stores the liquidation, its assignment row and its lines, in that order. A `tiersId` of -1 is
// stored as NULL, and any `demat` other than 'O' as 'N'. The caller must roll back when this
// throws, since the refusal for want of lines comes after two inserts.
void TdmDetailLiqExtourne::InsererLiquidation(TLiquidation& liq) {
    const std::int64_t id = dm_.GetNewId();
    // The next number within the establishment: 42 after 41, and 1 when there is none yet. As the
    // maximum is taken over existing rows, the number of a deleted last liquidation is used again.
    const int numero =
        static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                           QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM LIQUIDATIONS WHERE "
                                                          "ETABLISSEMENT_ID = :E"),
                                           {{QStringLiteral("E"), contexte_.etablissementId}}) +
                         1);
    // Two users taking the same number meet the unique key: the second attempts again.
    executer(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, FOURNISSEUR_ID, TIERS_ID, MANDAT_ID, ENGAGEMENT_ID, "
                            "ETABLISSEMENT_ID, REJET_ID, NUMERO, REFERENCE, COMMENTAIRE, DATE_SAISIE, ORIGINE, PARTIELLE, "
                            "NB_PIECES, NB_PIECES_MODIFIE, NO_FACTURE, DEMATERIALISE) VALUES (:ID, :F, :T, NULL, NULL, :E, "
                            "NULL, :N, :REF, NULL, :D, :O, 'T', :NB, 0, :FAC, :DEM)"),
             {{QStringLiteral("ID"), Id(id)},
              {QStringLiteral("F"), liq.fournisseurId},
              {QStringLiteral("T"), liq.tiersId == -1 ? db::Value() : db::Value(liq.tiersId)},
              {QStringLiteral("E"), contexte_.etablissementId},
              {QStringLiteral("N"), numero},
              {QStringLiteral("REF"), liq.Reference()},
              {QStringLiteral("D"), contexte_.dateTravail},
              {QStringLiteral("O"), kOrigineExtourne},
              {QStringLiteral("NB"), liq.nbPieces},
              {QStringLiteral("FAC"), liq.noFacture},
              {QStringLiteral("DEM"), QString(liq.demat == QLatin1Char('O') ? QLatin1Char('O') : QLatin1Char('N'))}},
             QStringLiteral("Liquidation dupliquée !"));
    // Every liquidation stored here gets this row, marked as not on a market; supprimerMarche and
    // GetALiquidation join through it.
    executer(QStringLiteral("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
                            "VALUES (:ID, :L, 'N')"),
             {{QStringLiteral("ID"), Id(dm_.GetNewId())}, {QStringLiteral("L"), Id(id)}},
             QStringLiteral("Liquidation dupliquée !"));
    // The new id is already in LIQUIDATIONS at this point, and verifierMandat leaves that id out
    // when it looks for another holder of the mandate.
    const bool ligne = lignes().EcrireCreation(id, liq.Extournes());
    // A liquidation without any line is not one: nothing is stored.
    if (!ligne) throw EDBMAJImpossible(QStringLiteral("La liquidation n'a aucune ligne."));
    // `liq` takes its identity only after all the writes have gone through, so an attempt that
    // throws does not leave it with the id of a row that is rolled back.
    liq.SetID(QString::number(id));
    liq.numero = numero;
    liq.origine = kOrigineExtourne;
    liq.etablissementId = contexte_.etablissementId;
}

// Updates the stored liquidation and brings its lines in step with `liq`. Number, supplier, date
// of entry and origin are not rewritten. As with an insertion, the caller must roll back when this
// throws.
void TdmDetailLiqExtourne::ModifierLiquidation(TLiquidation& liq) {
    const std::int64_t id = liq.ID().toLongLong();
    // The liquidation still there and not mandated meanwhile, locked for the time of the save.
    lignes().VerrouillerDocument(id);
    // The row count is not tested: VerrouillerDocument has just found the row and holds its lock,
    // so it cannot have gone.
    executer(QStringLiteral("UPDATE LIQUIDATIONS SET REFERENCE = :REF, NB_PIECES = :NB, TIERS_ID = :T, NO_FACTURE = :FAC, "
                            "DEMATERIALISE = :DEM WHERE LIQUIDATION_ID = :L"),
             {{QStringLiteral("REF"), liq.Reference()},
              {QStringLiteral("NB"), liq.nbPieces},
              {QStringLiteral("T"), liq.tiersId == -1 ? db::Value() : db::Value(liq.tiersId)},
              {QStringLiteral("FAC"), liq.noFacture},
              {QStringLiteral("DEM"), QString(liq.demat == QLatin1Char('O') ? QLatin1Char('O') : QLatin1Char('N'))},
              {QStringLiteral("L"), Id(id)}},
             QStringLiteral("Liquidation modifiée par un tiers"));
    // A save always leaves the liquidation off the markets: the mark is reset here, then
    // supprimerMarche gives back the market totals and deletes the detail rows.
    executer(QStringLiteral("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = 'N' WHERE LIQUIDATION_ID = :L"),
             {{QStringLiteral("L"), Id(id)}}, QStringLiteral("Liquidation modifiée par un tiers"));
    supprimerMarche(id);
    const int restantes = lignes().EcrireModification(id, liq.Extournes());
    // If the only line was brought to 0, EcrireModification has deleted it and returns 0. The
    // refusal then relies on the rollback to bring back that line and the item's realised amount.
    if (restantes == 0) throw EDBMAJImpossible(QStringLiteral("La liquidation n'a aucune ligne."));
}

// Deletes the liquidation and everything attached to it. The lock is taken first, so that nobody
// can mandate it between the test and the deletion.
void TdmDetailLiqExtourne::SupprimerLiquidation(TLiquidation& liq) {
    const std::int64_t id = liq.ID().toLongLong();
    lignes().VerrouillerDocument(id);
    // The helper gives the realised amounts back to the mandates before it runs the function
    // below, because it reads them from the lines which that function deletes.
    lignes().Supprimer(
        id,
        [&] {
            executer(QStringLiteral("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :L"),
                     {{QStringLiteral("L"), Id(id)}}, QStringLiteral("Ligne d'imputation utilisée par un tiers !"));
            // Placed before the deletion of LIQUIDATIONS_AFFECTATIONS, since it finds the market
            // rows through that table.
            supprimerMarche(id);
            executer(QStringLiteral("DELETE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID = :L"),
                     {{QStringLiteral("L"), Id(id)}},
                     QStringLiteral("Impossible de supprimer la liquidation_affectation !"));
            // The liquidation itself goes last, after the rows that refer to it. Any count but 1
            // asks for another attempt, and the helper lets that exception through without turning
            // it into its general refusal.
            if (executer(QStringLiteral("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :L"),
                         {{QStringLiteral("L"), Id(id)}}, QStringLiteral("Impossible de supprimer la liquidation !")) != 1)
                throw EDBMAJDeadLock(QStringLiteral("Liquidation modifiée par un tiers"));
        },
        QStringLiteral("PILVO : Impossible de supprimer la liquidation ! "),
        QStringLiteral("TdmDetailLiqExtourne.DeleteALiquidation"),
        QStringLiteral("Erreur lors de la suppression de la liquidation !"));
}

// ---- the list ----

TdmLiqExtourne::TdmLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions)
    : dm_(dm), contexte_(contexte), restrictions_(std::move(restrictions)) {}

TdmLiqExtourne::~TdmLiqExtourne() = default;

// True for a line of the liquidation outside one of the user's restrictions.
QString TdmLiqExtourne::horsRestrictions() const {
    // Collects one " OR NOT (...)" for each restriction the user has. With a service restriction
    // alone the text ends in "(FALSE OR NOT (condition))"; the leading FALSE lets each part start
    // with OR without changing the result.
    QString conditions;
    const auto ajouter = [&](auto methode, const QString& colonne) {
        // The `false` asks for the bare condition, without the AND that RestrictionsLigne needs,
        // because it goes inside NOT (...).
        QString c;
        (restrictions_.*methode)(colonne, false, c);
        conditions += QStringLiteral(" OR NOT (") + c + QLatin1Char(')');
    };
    if (restrictions_.HasRestrictionService()) ajouter(&TRestrictions::RestrictionServiceSQL, QStringLiteral("SX.SERVICE_REFERENCE_ID"));
    if (restrictions_.HasRestrictionDomaine()) ajouter(&TRestrictions::RestrictionDomaineSQL, QStringLiteral("IX.DOMAINE_ID"));
    if (restrictions_.HasRestrictionActivite()) ajouter(&TRestrictions::RestrictionActiviteSQL, QStringLiteral("IX.ACTIVITE_ID"));
    // An unrestricted user gets no condition at all, and then LierRestrictions binds nothing.
    if (conditions.isEmpty()) return QString();
    // A single line outside the restrictions removes the whole liquidation, overrun lines
    // included, so its total is never shown in part. The surrounding statement must call its
    // LIQUIDATIONS table L, and must have its restriction values bound through `lier`.
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS LX JOIN IMPUTATIONS IX ON "
                          "IX.IMPUTATION_ID = LX.IMPUTATION_ID JOIN SERVICES SX ON SX.SERVICE_ID = IX.SERVICE_ID JOIN "
                          "ACTIVITES A ON A.ACTIVITE_ID = IX.ACTIVITE_ID WHERE LX.LIQUIDATION_ID = L.LIQUIDATION_ID AND "
                          "(FALSE") +
           conditions + QStringLiteral("))");
}

void TdmLiqExtourne::lier(db::Query& q) const { LierRestrictions(restrictions_, q); }

db::Query& TdmLiqExtourne::ExecReqGrilleVisu(TSelectionLiqExtourne selection, const QString& valeur,
                                             TTriLiqExtourne tri) {
    // The previous list is closed before anything can fail; after an error there is no list, and
    // ImprimerListe returns null instead of printing old rows.
    liste_.reset();
    try {
        db::NamedValues v{{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("O"), kOrigineExtourne}};
        QString filtre;
        // "-1" stands for no value chosen and lists everything, whatever the selection.
        if (valeur != QLatin1String("-1") && selection != slTout) {
            switch (selection) {
                // Filters through a subquery instead of on the joined line, so the total still
                // adds up all the lines of a liquidation when only one of them is on the chosen
                // imputation.
                case slImputation:
                    filtre = QStringLiteral(" AND L.LIQUIDATION_ID IN (SELECT LIQUIDATION_ID FROM "
                                            "LIQUIDATIONS_IMPUTATIONS WHERE IMPUTATION_ID = :V)");
                    v.push_back({QStringLiteral("V"), valeur.toLongLong()});
                    break;
                case slFournisseur:
                    filtre = QStringLiteral(" AND L.FOURNISSEUR_ID = :V");
                    v.push_back({QStringLiteral("V"), valeur.toLongLong()});
                    break;
                // Upper and lower case are treated alike: "f12" finds "2019-F123".
                case slFacture:
                    // As typed: the text is searched for, never read as a pattern.
                    filtre = QStringLiteral(" AND LOCATE(UPPER(:V), UPPER(COALESCE(L.NO_FACTURE, ''))) > 0");
                    v.push_back({QStringLiteral("V"), valeur});
                    break;
                default: break;
            }
        }
        // The liquidation number settles ties between equal imputations or suppliers, and is the
        // order used for any other value of `tri`.
        const QString ordre = tri == trImputation    ? QStringLiteral("COLUMN3, COLUMN2")
                              : tri == trFournisseur ? QStringLiteral("COLUMN5, COLUMN2")
                                                     : QStringLiteral("COLUMN2");
        // The main line gives the imputation and the mandate shown.
        auto q = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT L.LIQUIDATION_ID AS COLUMN1, MIN(L.NUMERO) AS COLUMN2, MIN(CASE WHEN LI.DEPASSEMENT = 'N' THEN "
                "CONCAT(SR.CODE, ' - ', CR.NUMERO) END) AS COLUMN3, SUM(LI.MONTANT) AS COLUMN4, MIN(F.RAISON_SOCIALE) "
                "AS COLUMN5, MIN(L.REFERENCE) AS COLUMN6, MIN(L.NB_PIECES) AS COLUMN7, MIN(CASE WHEN LI.DEPASSEMENT = "
                "'N' THEN SR.CODE END) AS COLUMN8, MIN(CASE WHEN LI.DEPASSEMENT = 'N' THEN CR.NUMERO END) AS COLUMN9, "
                "MIN(ME.NUMERO) AS COLUMN10, MIN(ME.NO_MANDAT) AS COLUMN11, MIN(ME.NO_BORDEREAU) AS COLUMN12, "
                "MIN(L.DEMATERIALISE) AS COLUMN13, MIN(L.NO_FACTURE) AS COLUMN14 "
                "FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                "LEFT JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = LI.MANDAT_EXTOURNE_ID "
                "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = "
                "I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN "
                "COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                "C.COMPTE_REFERENCE_ID LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
                "WHERE L.MANDAT_ID IS NULL AND L.ORIGINE = :O AND L.ETABLISSEMENT_ID = :E") +
                filtre + horsRestrictions() + QStringLiteral(" GROUP BY L.LIQUIDATION_ID ORDER BY ") + ordre,
            v);
        // The restriction values are bound between creation and opening; `v` holds only the
        // establishment, the origin and the chosen value.
        lier(*q);
        q->Open();
        // Kept only once it has opened. The reference returned belongs to this object and is good
        // until the next call, which closes the query.
        liste_ = std::move(q);
        return *liste_;
    } catch (const std::exception& e) {
        const QString texte = QStringLiteral("PILVO : Echec à la lecture des liquidations sur mandat d'extourne. [") +
                              QString::fromUtf8(e.what()) + QStringLiteral("].");
        dm_.Log('E', texte, QStringLiteral("TdmLiqExtourne.ExecReqGrilleVisu"));
        // Whatever the cause, the caller receives an EQorError with the same text as the log.
        throw EQorError(texte);
    }
}

// Pairs of an id as text and its caption; the id is in the form ExecReqGrilleVisu takes as
// `valeur`.
std::vector<std::pair<QString, QString>> TdmLiqExtourne::RemplirValeursSelection(TSelectionLiqExtourne selection) {
    std::vector<std::pair<QString, QString>> valeurs;
    // The other selections have no fixed set of values, so they get an empty list without any
    // query.
    if (selection != slImputation && selection != slFournisseur) return valeurs;
    try {
        // The same conditions as the grid, restrictions included, so that only imputations and
        // suppliers of liquidations this user may list are offered. Imputations come from main
        // lines alone, like the one shown in the grid.
        const QString listees = QStringLiteral(
            "SELECT L.LIQUIDATION_ID FROM LIQUIDATIONS L WHERE L.MANDAT_ID IS NULL AND L.ORIGINE = :O AND "
            "L.ETABLISSEMENT_ID = :E") + horsRestrictions();
        const QString sql =
            selection == slImputation
                ? QStringLiteral("SELECT DISTINCT LI.IMPUTATION_ID, CONCAT(SR.CODE, ' - ', CR.NUMERO) AS TEXTE FROM "
                                 "LIQUIDATIONS_IMPUTATIONS LI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                                 "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                                 "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN COMPTES C ON C.COMPTE_ID = "
                                 "I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                 "WHERE LI.DEPASSEMENT = 'N' AND LI.LIQUIDATION_ID IN (") +
                      listees + QStringLiteral(") ORDER BY TEXTE")
                : QStringLiteral("SELECT DISTINCT F.FOURNISSEUR_ID, F.RAISON_SOCIALE FROM FOURNISSEURS F JOIN "
                                 "LIQUIDATIONS L0 ON L0.FOURNISSEUR_ID = F.FOURNISSEUR_ID WHERE L0.LIQUIDATION_ID IN (") +
                      listees + QStringLiteral(") ORDER BY F.RAISON_SOCIALE");
        auto q = db::NewStatement(dm_.MyConnection(), sql,
                                  {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("O"), kOrigineExtourne}});
        lier(*q);
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            valeurs.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString().trimmed());
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Impossible de remplir la Combo de sélection ") + QString::fromUtf8(e.what()),
                QStringLiteral(" TdmLiqExtourne.RemplirValeursSelection"));
        // A partly filled choice would look complete, so a failure leaves none.
        valeurs.clear();
    }
    return valeurs;
}

// Prints the liquidations of the list opened last, in its order and with its filter; null when no
// list is open, which the caller must expect. An error here is not caught.
std::unique_ptr<report::Report> TdmLiqExtourne::ImprimerListe() {
    if (!liste_) return nullptr;
    using report::Band;
    using report::BandKind;
    auto& c = dm_.MyConnection();
    // Every line of the pending liquidations with its mandate, read once.
    auto lignes = db::OpenStatement(
        c,
        QStringLiteral("SELECT LI.LIQUIDATION_ID, ME.MONTANT, ME.MONTANT_REALISE, LI.MONTANT, SR.CODE, D.CODE, A.CODE, "
                       "CR.NUMERO, LI.DEPASSEMENT FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON "
                       "L.LIQUIDATION_ID = LI.LIQUIDATION_ID LEFT JOIN MANDATS_EXTOURNES ME ON ME.MANDAT_EXTOURNE_ID = "
                       "LI.MANDAT_EXTOURNE_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID JOIN SERVICES S "
                       "ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
                       "S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON "
                       "A.ACTIVITE_ID = I.ACTIVITE_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN "
                       "COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE L.MANDAT_ID IS "
                       "NULL AND L.ORIGINE = :O AND L.ETABLISSEMENT_ID = :E ORDER BY LI.LIQUIDATION_ID, "
                       "LI.DEPASSEMENT, LI.LIQUIDATION_IMPUTATION_ID"),
        {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("O"), kOrigineExtourne}});
    struct Ligne {
        Currency montantExtourne, realise, montant;
        QString service, domaine, activite, compte;
    };
    // Holds the lines of all the establishment's pending liquidations, even those the list leaves
    // out; only the ids met while walking the list are printed. Within an id the main line stays
    // first, as the query sorts on DEPASSEMENT.
    std::map<long long, std::vector<Ligne>> parLiquidation;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        // The mandate is joined with a LEFT JOIN, so its amounts are null for a line without one
        // and count as zero.
        const auto m = [&](int i) { return lignes->Fields(i).IsNull() ? Currency() : lignes->Fields(i).AsCurrency(); };
        parLiquidation[lignes->Fields(0).AsLargeInt()].push_back(
            {m(1), m(2), m(3), lignes->Fields(4).AsString().trimmed(), lignes->Fields(5).AsString().trimmed(),
             lignes->Fields(6).AsString().trimmed(), lignes->Fields(7).AsString().trimmed()});
    }
    // The first eleven columns describe the liquidation and are repeated on each of its rows; the
    // five starting with L_ describe one line. Rows are filled by position, so this order must
    // match `tete` followed by the values added to it.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{"LIQ", "NUMERO", "FOURNISSEUR", "MANDAT", "SERVICE", "COMPTE", "BORDEREAU_MANDAT", "RESTE", "MONTANT",
                    "REFERENCE", "FACTURE", "L_SERVICE", "L_DOMAINE", "L_ACTIVITE", "L_COMPTE", "L_MONTANT"});
    db::Query& q = *liste_;
    const auto texte = [&](int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); };
    // Walks the very query the list was opened with, from its first row, and leaves it past the
    // last one. The indexes follow the column order in ExecReqGrilleVisu.
    for (q.First(); !q.Eof(); q.Next()) {
        const long long id = q.Fields(0).AsLargeInt();
        // For an id without lines, operator[] adds an empty vector, which the code below handles.
        // This can happen when the liquidation was mandated or deleted after the list was opened.
        const std::vector<Ligne>& ls = parLiquidation[id];
        // The mandate's remainder as it now stands: 1000 with 700 realised gives 300. The first
        // line is used because it is the main one.
        const Currency reste = ls.empty() ? Currency() : ls.front().montantExtourne - ls.front().realise;
        const std::vector<QVariant> tete{id, texte(1), texte(4), texte(9), texte(7), texte(8), BordereauEtMandat(texte(11), texte(10)),
                                QVariant::fromValue(reste), QVariant::fromValue(q.Fields(3).AsCurrency()), texte(5),
                                texte(13)};
        // One row with blank line columns and a zero amount keeps the liquidation in the printout.
        if (ls.empty()) {
            std::vector<QVariant> r = tete;
            r.insert(r.end(), {QString(), QString(), QString(), QString(), QVariant::fromValue(Currency())});
            source->addRow(r);
        }
        // A main line of 1000 and an overrun of 200 give two rows, both with MONTANT 1200 but with
        // L_MONTANT 1000 and 200. Adding up rows is therefore right only on L_MONTANT, the column
        // passed to NouvelleListeExtourne below; MONTANT would come to 2400. The rows of one
        // liquidation follow each other, as its group needs.
        for (const Ligne& l : ls) {
            std::vector<QVariant> r = tete;
            r.insert(r.end(), {l.service, l.domaine, l.activite, l.compte, QVariant::fromValue(l.montant)});
            source->addRow(r);
        }
    }
    // `source` is moved into the list here, so all its rows must have been added before.
    TListeExtourne liste = NouvelleListeExtourne(c, contexte_, std::move(source),
                                                 QStringLiteral("Liquidations definitives sur extourne"),
                                                 QStringLiteral("L_MONTANT"),
                                                 QStringLiteral("LISTE DES LIQUIDATIONS DEFINITIVES SUR MANDAT D'EXTOURNE"),
                                                 QStringLiteral("liquidation"), QStringLiteral("LIQ"));
    const TEntetePage& entete = liste.entete;
    Band& h = liste.groupe->header();
    // A bold caption at a position and width, with the height of 5 shared by the captions and
    // fields of this header.
    const auto gras = [&](const QString& t, double x, double y, double l) { h.addText(t, QRectF(x, y, l, 5)).setBold(true); };
    gras(QStringLiteral("Liquidation définitive N° :"), 0, 2, 50);
    h.addField(QStringLiteral("NUMERO"), QRectF(50, 2, 30, 5));
    gras(QStringLiteral("MANDAT D'EXTOURNE : "), 0, 8, 45);
    gras(QStringLiteral("FOURNISSEUR :"), 80, 8, 28);
    h.addField(QStringLiteral("FOURNISSEUR"), QRectF(108, 8, 88, 5));
    // Each column starts where the one before ends: 0 + 32 = 32, 32 + 24 = 56, 56 + 24 = 80, 80 +
    // 66 = 146. Widening one means shifting those after it.
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
        bool montant;
    } cases[] = {{"Numéro du mandat", "MANDAT", 0, 32, false},
                 {"Service", "SERVICE", 32, 24, false},
                 {"Compte", "COMPTE", 56, 24, false},
                 {"Bordereau et mandat prévisionnel", "BORDEREAU_MANDAT", 80, 66, false},
                 {"Reste à extourner", "RESTE", 146, 40, true}};
    for (const auto& k : cases) {
        // The captions hold accented letters and are read as UTF-8; the field names are plain
        // ASCII and must match the column names of `source`.
        h.addText(QString::fromUtf8(k.titre), QRectF(k.x, 14, k.l, 5)).setBold(true);
        // The value sits just under its caption and is 1 narrower, which keeps a gap before the
        // next column. Only an amount gets the number mask.
        auto& f = h.addField(QString::fromLatin1(k.champ), QRectF(k.x, 19, k.l - 1, 5), k.montant ? entete.masqueMontant : QString());
        if (k.montant) f.setAlignment(Qt::AlignRight);
    }
    gras(QStringLiteral("MONTANT DE LA LIQUIDATION DEFINITIVE :"), 0, 26, 80);
    h.addField(QStringLiteral("MONTANT"), QRectF(80, 26, 40, 5), entete.masqueMontant).setAlignment(Qt::AlignRight);
    gras(QStringLiteral("REFERENCE     :"), 0, 32, 40);
    h.addField(QStringLiteral("REFERENCE"), QRectF(40, 32, 150, 5));
    gras(QStringLiteral("N° de facture       :"), 0, 38, 40);
    h.addField(QStringLiteral("FACTURE"), QRectF(40, 38, 150, 5));
    // Called once the group header is complete; the caption given is the one for the lines'
    // imputation.
    TerminerListeExtourne(liste, QStringLiteral("IMPUTATION     :"));
    // The move is needed: a member of a local object is not moved by a plain return, and a
    // unique_ptr cannot be copied.
    return std::move(liste.report);
}

}  // namespace qor::pilvo::reversals
