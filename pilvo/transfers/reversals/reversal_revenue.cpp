/*
 * Reads and writes the revenue entries that realise revenue orders carried over by a reversal
 * reception, then lists and prints those still pending. The detail module offers the debtors and
 * orders that are free or already held by the entry, splits the amount between the reversal line
 * and an overrun line, checks it, and writes through the shared line writer described by
 * SorteRecette. An entry is pending while its ORDRE_RECETTES_ID is null, the state tested by the
 * selections, the order check and the list. The list module keeps one open query, which
 * ExecReqGrilleVisu must fill before ImprimerListe can use it.
 */
#include "pilvo/transfers/reversals/reversal_revenue.h"
#include "pilvo/transfers/reversals/reversal_lines.h"
#include "pilvo/transfers/reversals/reversal_list_print.h"
#include "pilvo/transfers/reversals/reversal_split.h"

#include <map>

#include "framework/exceptions.h"
#include "framework/report_heading.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/shell/reversal_records.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::reversals {

namespace {

// Stored in RECETTES_SAISIES.ORIGINE by InsererRecette and used as the filter of the list and of
// its printing, so the value must stay the same on both sides. It is distinct from the 'EX' tested
// on RECEPTIONS.ORIGINE, which selects the receptions.
const QString kOrigineExtourne = QStringLiteral("X");

// std::int64_t is plain long on some 64-bit platforms, a different type from long long, so ids go
// through this cast before they are bound as named values.
long long Id(std::int64_t v) { return static_cast<long long>(v); }

// Where a revenue entry keeps its lines on reversal revenue orders.
const TSorteExtourne& SorteRecette() {
    // The values are positional and must follow the order TSorteExtourne expects; nearly all are
    // strings, so two of them swapped would still compile. The query near the end locks the
    // entry's row and reads ORDRE_RECETTES_ID, and the two texts after it are for an entry that
    // has been deleted and for one already on a revenue order.
    static const TSorteExtourne sorte{QStringLiteral("RECETTES_EXTOURNES"),
                                      QStringLiteral("RECETTE_EXTOURNE_ID"),
                                      QStringLiteral("RECETTES_IMPUTATIONS"),
                                      QStringLiteral("RECETTE_IMPUTATION_ID"),
                                      QStringLiteral("RECETTE_SAISIE_ID"),
                                      &TLigneImputation::recetteSaisieId,
                                      QStringLiteral("Recette d'extourne modifiée par un tiers !"),
                                      QStringLiteral("Ligne de recette modifiée par un tiers"),
                                      QStringLiteral(" TdmDetailRecExtourne.ExecuteQuery"),
                                      QStringLiteral("SELECT ORDRE_RECETTES_ID FROM RECETTES_SAISIES WHERE "
                                                     "RECETTE_SAISIE_ID = :L FOR UPDATE"),
                                      QStringLiteral("La recette a été supprimée par un autre utilisateur."),
                                      QStringLiteral("La recette a été éditée.")};
    // Being a function static, the description is built once, at the first call, and the reference
    // stays valid afterwards.
    return sorte;
}

// The order is still to realise and held by no pending entry other than `:L` nor pending invoice.
const char* kLibre =
    "(RE.MONTANT > RE.MONTANT_REALISE AND NOT EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS "
    "ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID WHERE RI.RECETTE_EXTOURNE_ID = RE.RECETTE_EXTOURNE_ID AND "
    "RS.RECETTE_SAISIE_ID <> :L AND RS.ORDRE_RECETTES_ID IS NULL) AND NOT EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS "
    "RI JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID WHERE RI.RECETTE_EXTOURNE_ID = "
    "RE.RECETTE_EXTOURNE_ID AND FE.ORDRE_RECETTES_ID IS NULL))";
// ... or it has a line of the entry `:L`.
const char* kPropre =
    "EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS RI WHERE RI.RECETTE_EXTOURNE_ID = RE.RECETTE_EXTOURNE_ID AND "
    "RI.RECETTE_SAISIE_ID = :L)";

// The aliases RE, R, I, S, SR, D, A, C and CR are relied on by kLibre, kPropre and the restriction
// clauses. All joins are inner, so an order lacking its reception or its budget line drops out of
// the selections. The trailing space matters, because callers append "WHERE" directly.
const char* kJointures =
    " FROM RECETTES_EXTOURNES RE JOIN RECEPTIONS R ON R.RECEPTION_ID = RE.RECEPTION_ID JOIN IMPUTATIONS I ON "
    "I.IMPUTATION_ID = RE.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
    "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN "
    "ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN "
    "COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ";

}  // namespace

// Goes with the nonPositif flag of ControlerMontant: zero is refused as well as a negative amount.
const QString& TexteMontantRecetteNonPositif() {
    static const QString t = QStringLiteral("Le montant de la recette doit être strictement positif !");
    return t;
}
// Goes with the depassement flag of ControlerMontant. The activity named in the text must stay the
// one GetDomAct asks for, otherwise the user would be told of another budget line than the one
// charged.
const QString& TexteDepassementRecette() {
    static const QString t = QStringLiteral(
        "Attention : \r\nLe montant de la recette définitive est supérieur au montant de la recette provisoire. La "
        "différence va être imputée sur le budget courant en produits exceptionnels. \r\nImputation : Domaine OP-N-1, "
        "Activité 0PEXP");
    return t;
}
// Goes with the previsionsDepassees flag, which is raised only for a line that also raised
// depassement.
const QString& TextePrevisionsDepassees() {
    static const QString t =
        QStringLiteral("ATTENTION : dépassement des prévisions de recettes de la ligne budgétaire");
    return t;
}

// Codes are trimmed here because RemplitComboExtourne keeps them as read. Number 12, service "ADM
// " and account "7588 " give "12 : ADM - 7588".
QString TComboExtourne::Texte() const {
    return QString::number(numero) + QStringLiteral(" : ") + serviceCode.trimmed() + QStringLiteral(" - ") +
           compteNumero.trimmed();
}

TdmDetailRecExtourne::TdmDetailRecExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions)
    : dm_(dm), contexte_(contexte), restrictions_(std::move(restrictions)) {}

// Lists the debtors who have at least one order the entry may use: an order that is free, or one
// on which the entry already has a line. The second case keeps the entry's own debtor in the list
// even when that order no longer counts as free. An id matching no entry excludes nobody in kLibre
// and makes kPropre false, leaving only the free orders.
std::vector<QString> TdmDetailRecExtourne::RemplirDebiteurs(std::int64_t recetteId) {
    std::vector<QString> debiteurs;
    try {
        dm_.RafraichirInstantane();
        auto q = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT DISTINCT RE.DEBITEUR") + QString::fromLatin1(kJointures) +
                QStringLiteral("WHERE R.ORIGINE = 'EX' AND R.ETABLISSEMENT_ID = :E AND RE.DEBITEUR IS NOT NULL AND (") +
                QString::fromLatin1(kLibre) + QStringLiteral(" OR ") + QString::fromLatin1(kPropre) +
                QStringLiteral(")") +
                RestrictionsLigne(restrictions_, QStringLiteral("S.SERVICE_REFERENCE_ID"), QStringLiteral("I.DOMAINE_ID"),
                             QStringLiteral("I.ACTIVITE_ID")) +
                QStringLiteral(" ORDER BY RE.DEBITEUR"),
            {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("L"), Id(recetteId)}});
        // RestrictionsLigne put its conditions in the SQL text and this call supplies their
        // values, so both must receive the same restrictions and this one must come before Open.
        LierRestrictions(restrictions_, *q);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) debiteurs.push_back(q->Fields(0).AsString());
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la recherche des débiteurs !"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmDetailRecExtourne.GetDebiteurs"));
        // The error is logged and passed on, so the caller can tell a failed read from a list with
        // no debtor.
        throw;
    }
    return debiteurs;
}

// The debtor applies to free orders only. An order already on the entry is returned whatever its
// debtor, so that an existing entry can always show the order it realises. The user's restrictions
// apply to both cases because they stand outside the parentheses.
std::vector<TComboExtourne> TdmDetailRecExtourne::RemplitComboExtourne(std::int64_t recetteId,
                                                                       const QString& debiteur) {
    std::vector<TComboExtourne> items;
    try {
        dm_.RafraichirInstantane();
        auto q = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT RE.RECETTE_EXTOURNE_ID, RE.NUMERO, RE.MONTANT, RE.MONTANT_REALISE, RE.REFERENCE, "
                           "RE.IMPUTATION_ID, RE.NO_ORDRE, RE.NO_BORDEREAU, I.SERVICE_ID, SR.CODE, I.DOMAINE_ID, D.CODE, "
                           "I.ACTIVITE_ID, A.CODE, I.COMPTE_ID, CR.NUMERO") +
                QString::fromLatin1(kJointures) +
                QStringLiteral("WHERE R.ORIGINE = 'EX' AND R.ETABLISSEMENT_ID = :E AND ((RE.DEBITEUR = :D AND ") +
                QString::fromLatin1(kLibre) + QStringLiteral(") OR ") + QString::fromLatin1(kPropre) +
                QStringLiteral(")") +
                RestrictionsLigne(restrictions_, QStringLiteral("S.SERVICE_REFERENCE_ID"), QStringLiteral("I.DOMAINE_ID"),
                             QStringLiteral("I.ACTIVITE_ID")) +
                QStringLiteral(" ORDER BY RE.NUMERO"),
            {{QStringLiteral("E"), contexte_.etablissementId},
             {QStringLiteral("D"), debiteur},
             {QStringLiteral("L"), Id(recetteId)}});
        LierRestrictions(restrictions_, *q);
        q->Open();
        // Integer columns that are null, such as a missing order or slip number, become 0 in the
        // combo item.
        const auto entier = [&](int i) { return q->Fields(i).IsNull() ? 0 : q->Fields(i).AsInteger(); };
        for (q->First(); !q->Eof(); q->Next()) {
            TComboExtourne c;
            // Fields are read by position, so a column added or moved in the SELECT shifts every
            // index below. Reading by name would not do, since three columns are called CODE and
            // two NUMERO.
            c.id = q->Fields(0).AsLargeInt();
            c.numero = entier(1);
            c.montant = q->Fields(2).AsCurrency();
            c.montantRealise = q->Fields(3).AsCurrency();
            c.reference = q->Fields(4).AsString().trimmed();
            c.imputationId = entier(5);
            c.noOrdre = entier(6);
            c.noBordereau = entier(7);
            c.serviceId = entier(8);
            c.serviceCode = q->Fields(9).AsString();
            c.domaineId = entier(10);
            c.domaineCode = q->Fields(11).AsString();
            c.activiteId = entier(12);
            c.activiteCode = q->Fields(13).AsString();
            c.compteId = entier(14);
            c.compteNumero = q->Fields(15).AsString();
            items.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        // Unlike in RemplirDebiteurs, a failure here is only logged: the caller gets the orders
        // read before it, possibly none.
        dm_.Log('E',
                QStringLiteral("PILVO : Impossible de récupérer les recettes d'extourne du débiteur ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral(" TdmDetailRecExtourne.RemplitComboExtourne"));
    }
    return items;
}

// Returns an open query owned by the caller, with no row when the id is unknown. ORDRE_RECETTES_ID
// is included so that the caller can see whether the entry is still pending.
std::unique_ptr<db::Query> TdmDetailRecExtourne::GetARecette(std::int64_t recetteId) {
    try {
        dm_.RafraichirInstantane();
        return db::OpenStatement(dm_.MyConnection(),
                                 QStringLiteral("SELECT RECETTE_SAISIE_ID, ORDRE_RECETTES_ID, DEBITEUR, ETABLISSEMENT_ID, "
                                                "NUMERO, REFERENCE, DATE_SAISIE, NB_PIECES, ORIGINE, MONTANT FROM "
                                                "RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :L"),
                                 {{QStringLiteral("L"), Id(recetteId)}});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la lecture de la recette !"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmDetailRecExtourne.GetARecette"));
        throw;
    }
}

// Returns one row per line of the entry, with the order it draws on. The service, domain, activity
// and account come from the line's own budget line and not from the order's, since an overrun line
// is charged elsewhere; the two ids are kept apart as IMPUTATION_ID_RI and IMPUTATION_ID_RE.
// Sorting on DEPASSEMENT first puts the 'N' lines, those within the order, ahead of the overrun.
std::unique_ptr<db::Query> TdmDetailRecExtourne::GetRELiquide(std::int64_t recetteId) {
    try {
        dm_.RafraichirInstantane();
        return db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT RE.NUMERO, RE.RECETTE_EXTOURNE_ID, RE.MONTANT_REALISE, RE.MONTANT AS MONTANT_RE, RE.REFERENCE, "
                "RE.COMPTE AS COMPTE_IMPUTATION, RE.NO_BORDEREAU, RE.RECEPTION_ID, R.TRANSFERT_ECRITURE_ID, "
                "RE.COMPTE_PAR, RE.COMPTE_ID AS COMPTE_ID_RE, RE.IMPUTATION_ID AS IMPUTATION_ID_RE, RE.DEBITEUR, "
                "RE.NO_ORDRE, RI.REIMPUTATION_ID, RI.MONTANT_REIMPUTE, RI.DEPASSEMENT, RI.MONTANT AS MONTANT_RI, "
                "RI.RECETTE_IMPUTATION_ID, RI.IMPUTATION_ID AS IMPUTATION_ID_RI, R.ETABLISSEMENT_ID, I.SERVICE_ID, "
                "SR.CODE AS CODE_SER, I.DOMAINE_ID, D.CODE AS CODE_DOM, I.ACTIVITE_ID, A.CODE AS CODE_ACT, "
                "I.COMPTE_ID, CR.NUMERO AS CODE_CPT FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_EXTOURNES RE ON "
                "RE.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID JOIN RECEPTIONS R ON R.RECEPTION_ID = "
                "RE.RECEPTION_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID JOIN SERVICES S ON "
                "S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
                "S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON "
                "A.ACTIVITE_ID = I.ACTIVITE_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR "
                "ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE RI.RECETTE_SAISIE_ID = :L AND "
                "R.ETABLISSEMENT_ID = :E ORDER BY RI.DEPASSEMENT, RI.RECETTE_IMPUTATION_ID"),
            {{QStringLiteral("L"), Id(recetteId)}, {QStringLiteral("E"), contexte_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la recherche des recettes d'extournes de la recette"),
                QString::fromUtf8(e.what()));
        throw;
    }
}

// Finds, for the establishment, the domain and activity that receive the part of an entry
// exceeding its order. Repartir takes this result as its `da` argument.
TDomActDepassement TdmDetailRecExtourne::GetDomAct() {
    return DomaineActiviteDepassement(dm_, contexte_.etablissementId, QStringLiteral("0PEXP"));
}

// What the ordinary budget line can still take: with 1000 budgeted, 600 of gross revenue and 150
// in progress, 250 is left. The account comes before the activity in the arguments, and as all
// four are plain integers a swap would go unnoticed by the compiler.
Currency TdmDetailRecExtourne::GetDisponibleBudget(int serviceId, int domaineId, int compteId, int activiteId) {
    return DisponibleLigne(dm_, serviceId, domaineId, compteId, activiteId,
                      QStringLiteral("BUDGETISE - RECETTES_BRUTES - RECETTES_EN_COURS"));
}

// The same computation on the line's _EXTOURNE columns, which are kept apart from the ordinary
// ones. ControlerMontant does not use it, because overruns are charged to the ordinary budget.
Currency TdmDetailRecExtourne::GetDisponibleExtourne(int serviceId, int domaineId, int compteId, int activiteId) {
    return DisponibleLigne(dm_, serviceId, domaineId, compteId, activiteId,
                      QStringLiteral("BUDGETISE_EXTOURNE - RECETTES_BRUTES_EXTOURNE - RECETTES_EN_COURS_EXTOURNE"));
}

// Spreads the total over the entry's lines in memory, sets the entry's amount and tells whether
// the total goes beyond the order. Nothing is written to the base. With 100.00 left on the order,
// a total of 120.00 returns true and a total of 100.00 returns false.
bool TdmDetailRecExtourne::Repartir(TRecetteSaisie& rec, const TComboExtourne& o, Currency total,
                                    const TDomActDepassement& da, int decimales) {
    const Currency reste = RepartirSurExtourne<TRecetteExtourne>(rec.Extournes(), o, total, da);
    rec.SetMontant(total);
    // The remainder is rounded to the currency's decimals before the comparison, so that a
    // fraction of a cent does not count as an overrun: 99.996 left becomes 100.00 with two
    // decimals, and a total of 100.00 is then within the order.
    return total > reste.rounded(decimales);
}

// Only fills flags; the caller chooses which text to show and whether to go on. A zero or negative
// total stops at once with nonPositif, and without `avertir` that is the only check made, which
// spares the budget queries.
TControleMontantRecette TdmDetailRecExtourne::ControlerMontant(const TRecetteSaisie& rec, Currency total,
                                                               bool avertir) {
    TControleMontantRecette c;
    if (total <= Currency()) {
        c.nonPositif = true;
        return c;
    }
    if (!avertir) return c;
    for (int i = 0; i < rec.Extournes().Count(); ++i) {
        const TLigneImputation* l = rec.Extournes().Lien(i).Ligne();
        // Skips links without a line, lines about to be deleted, lines within the order and
        // overrun lines with no positive amount, as none of them charges the current budget.
        if (!l || l->Etat() == isDeleted || !l->depassement || l->montant <= Currency()) continue;
        c.depassement = true;
        // The amount already stored is given back before the new one is taken off, so that an
        // entry being changed is not counted twice. With 50 available, 30 stored and 90 asked, 50
        // + 30 - 90 = -10 raises the flag; with 80 asked the result is 0 and it does not. A new
        // line has nothing stored, hence zero.
        const Currency ancien = l->Etat() == isNew ? Currency() : l->montantInitial;
        if (GetDisponibleBudget(l->serviceId, l->domaineId, l->compteId, l->activiteId) + ancien - l->montant <
            Currency())
            c.previsionsDepassees = true;
    }
    return c;
}

// ---- writes ----

TLignesSurExtourne TdmDetailRecExtourne::lignes() {
    // A writer is built for each call and calls back verifierOrdre with the entry's id and the
    // order's id. The callback captures `this`, so the writer must not outlive the module.
    return TLignesSurExtourne(dm_, SorteRecette(),
                              [this](std::int64_t recette, std::int64_t ordre) { verifierOrdre(recette, ordre); });
}

// Runs one statement through the shared writer, `doublon` being the message passed for a clash.
// The result is the number of rows touched, which SupprimerRecette relies on.
std::int64_t TdmDetailRecExtourne::executer(const QString& sql, const db::NamedValues& valeurs,
                                            const QString& doublon) {
    return lignes().Executer(sql, valeurs, doublon);
}

// The order's row is locked first, so that two users realising it are put in line; then no other
// pending entry may hold it, nor a pending external invoice.
void TdmDetailRecExtourne::verifierOrdre(std::int64_t recetteId, std::int64_t ordreId) {
    try {
        // The amount read is not used: the statement is there for its FOR UPDATE lock, held until
        // the transaction ends. Counting before locking would let two users both find the order
        // free.
        db::OpenStatement(dm_.MyConnection(),
                          QStringLiteral("SELECT MONTANT FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID = :O FOR UPDATE"),
                          {{QStringLiteral("O"), Id(ordreId)}});
        // Adds the other pending entries and the pending external invoices that hold the order; a
        // single one of either kind is enough to refuse. The entry's own lines are left out
        // through `:L`, so an entry does not block itself when it is modified. These are the same
        // conditions as in kLibre and should change together with them.
        const std::int64_t autres = db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT (SELECT COUNT(*) FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON "
                           "RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID WHERE RI.RECETTE_EXTOURNE_ID = :O AND "
                           "RS.RECETTE_SAISIE_ID <> :L AND RS.ORDRE_RECETTES_ID IS NULL) + (SELECT COUNT(*) FROM "
                           "RECETTES_IMPUTATIONS RI JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID WHERE "
                           "RI.RECETTE_EXTOURNE_ID = :O AND FE.ORDRE_RECETTES_ID IS NULL)"),
            {{QStringLiteral("O"), Id(ordreId)}, {QStringLiteral("L"), Id(recetteId)}});
        if (autres > 0) throw EDBMAJDeadLock(QStringLiteral("Ligne de recette modifiée par un tiers"));
    } catch (const db::DbConflict&) {
        // A lock conflict in the database and an order already taken reach the caller as the same
        // exception and text, since the user's situation is the same: someone else has the order.
        throw EDBMAJDeadLock(QStringLiteral("Ligne de recette modifiée par un tiers"));
    } catch (const EDBMAJDeadLock&) {
        // Rethrown as it is, ahead of the general handler, which would otherwise log the refusal
        // as an error and turn it into EDBMAJImpossible.
        throw;
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la vérification du restant à extourner !"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmDetailRecExtourne.VerifSiREAttenteMandat"));
        throw EDBMAJImpossible(QStringLiteral("Erreur lors de la vérification du mandatement !"));
    }
}

// Writes the entry, then its lines, and only then updates the object in memory. After a failure
// the object therefore still has its former id and number. The method opens no transaction itself.
void TdmDetailRecExtourne::InsererRecette(TRecetteSaisie& rec) {
    // The key and the visible number are two separate ids, so NUMERO differs from
    // RECETTE_SAISIE_ID and the numbers need not follow one another.
    const std::int64_t id = dm_.GetNewId();
    const std::int64_t numero = dm_.GetNewId();
    executer(QStringLiteral("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, "
                            "MONTANT, DATE_SAISIE, REFERENCE, DEBITEUR, NB_PIECES, ORIGINE) VALUES (:ID, NULL, :E, :N, :M, "
                            ":D, :REF, :DEB, :NB, :O)"),
             {{QStringLiteral("ID"), Id(id)},
              {QStringLiteral("E"), contexte_.etablissementId},
              {QStringLiteral("N"), Id(numero)},
              {QStringLiteral("M"), rec.montant},
              {QStringLiteral("D"), contexte_.dateTravail},
              {QStringLiteral("REF"), rec.reference},
              {QStringLiteral("DEB"), rec.debiteur},
              {QStringLiteral("NB"), rec.nbPieces},
              {QStringLiteral("O"), kOrigineExtourne}},
             QStringLiteral("Recette dupliquée !"));
    // The entry's row must exist first, because the lines carry its id. False means that no line
    // was written; an entry without a line would never show in the list, which joins on the lines,
    // so it is refused.
    const bool ligne = lignes().EcrireCreation(id, rec.Extournes());
    if (!ligne) throw EDBMAJImpossible(QStringLiteral("La recette n'a aucune ligne."));
    rec.SetID(QString::number(id));
    rec.numero = static_cast<int>(numero);
    rec.origine = kOrigineExtourne;
    rec.etablissementId = contexte_.etablissementId;
}

// Changes the reference, the number of documents, the amount and the lines; the debtor, number,
// date and origin stay as they were at creation.
void TdmDetailRecExtourne::ModifierRecette(TRecetteSaisie& rec) {
    const std::int64_t id = rec.ID().toLongLong();
    // Taken before any write, so that the entry cannot be deleted or put on a revenue order by
    // another user while it is being changed.
    lignes().VerrouillerDocument(id);
    executer(QStringLiteral("UPDATE RECETTES_SAISIES SET REFERENCE = :REF, NB_PIECES = :NB, MONTANT = :M WHERE "
                            "RECETTE_SAISIE_ID = :L"),
             {{QStringLiteral("REF"), rec.reference},
              {QStringLiteral("NB"), rec.nbPieces},
              {QStringLiteral("M"), rec.montant},
              {QStringLiteral("L"), Id(id)}},
             QStringLiteral("Recette modifiée par un tiers"));
    // The count is that of the lines left after the additions, changes and deletions. Zero raises,
    // as at creation: emptying an entry has to go through SupprimerRecette.
    const int restantes = lignes().EcrireModification(id, rec.Extournes());
    if (restantes == 0) throw EDBMAJImpossible(QStringLiteral("La recette n'a aucune ligne."));
}

// Locks the entry, then hands the shared writer the two deletions to run as one step, with the
// texts to log and to show on failure.
void TdmDetailRecExtourne::SupprimerRecette(TRecetteSaisie& rec) {
    const std::int64_t id = rec.ID().toLongLong();
    lignes().VerrouillerDocument(id);
    lignes().Supprimer(
        id,
        [&] {
            // The lines go first because they refer to the entry's row.
            executer(QStringLiteral("DELETE FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :L"),
                     {{QStringLiteral("L"), Id(id)}}, QStringLiteral("Ligne d'imputation utilisée par un tiers !"));
            // Exactly one row must go. Any other count means that the entry is no longer there as
            // expected, and is reported as a change made by another user.
            if (executer(QStringLiteral("DELETE FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :L"),
                         {{QStringLiteral("L"), Id(id)}}, QStringLiteral("Impossible de supprimer la recette !")) != 1)
                throw EDBMAJDeadLock(QStringLiteral("Recette modifiée par un tiers"));
        },
        QStringLiteral("PILVO : Impossible de supprimer la recette ! "),
        QStringLiteral("TdmDetailRecExtourne.DeleteARecette"),
        QStringLiteral("Erreur lors de la suppression de la recette !"));
}

}  // namespace qor::pilvo::reversals

// ---- the list ----

namespace qor::pilvo::reversals {

namespace {

// The entries listed: not on a revenue order, origin "X", of the establishment, their line on the
// reversal order with its budget line.
const char* kListees =
    " FROM RECETTES_SAISIES RS JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_SAISIE_ID = RS.RECETTE_SAISIE_ID AND "
    "RI.DEPASSEMENT = 'N' JOIN RECETTES_EXTOURNES RE ON RE.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID JOIN "
    "IMPUTATIONS I ON I.IMPUTATION_ID = RE.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN "
    "SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID JOIN COMPTES C ON C.COMPTE_ID = "
    "I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE "
    "RS.ORDRE_RECETTES_ID IS NULL AND RS.ORIGINE = :O AND RS.ETABLISSEMENT_ID = :E";

}  // namespace

TdmRecExtourne::TdmRecExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions)
    : dm_(dm), contexte_(contexte), restrictions_(std::move(restrictions)) {}

TdmRecExtourne::~TdmRecExtourne() = default;

// Gives the conditions only; lier must then bind their values on the same query before it is
// opened. Both list queries follow this pair of calls.
QString TdmRecExtourne::restrictions() const {
    return RestrictionsLigne(restrictions_, QStringLiteral("S.SERVICE_REFERENCE_ID"), QStringLiteral("I.DOMAINE_ID"),
                             QStringLiteral("I.ACTIVITE_ID"));
}

void TdmRecExtourne::lier(db::Query& q) const { LierRestrictions(restrictions_, q); }

// Opens the list of pending entries and keeps it as the module's current list. The returned
// reference belongs to the module and is valid until the next call, which destroys the query.
db::Query& TdmRecExtourne::ExecReqGrilleVisu(TSelectionRecExtourne selection, const QString& valeur,
                                             TTriRecExtourne tri) {
    // Dropped before the new query is tried, so after a failure there is no current list and
    // ImprimerListe returns null instead of printing an earlier selection.
    liste_.reset();
    try {
        db::NamedValues v{{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("O"), kOrigineExtourne}};
        QString filtre;
        // "-1" stands for no filter. Otherwise the value is a budget line id in text form or a
        // debtor's name, the same keys that RemplirValeursSelection returns. `:V` is added to the
        // values only along with the condition that uses it.
        if (valeur != QLatin1String("-1")) {
            if (selection == srImputation) {
                filtre = QStringLiteral(" AND I.IMPUTATION_ID = :V");
                v.push_back({QStringLiteral("V"), valeur.toLongLong()});
            } else if (selection == srDebiteur) {
                filtre = QStringLiteral(" AND RS.DEBITEUR = :V");
                v.push_back({QStringLiteral("V"), valeur});
            }
        }
        // The entry's number completes the two other sorts, which keeps the order of entries
        // stable within one budget line or one debtor.
        const QString ordre = tri == trRecImputation  ? QStringLiteral("IMPUTATION, RS.NUMERO")
                              : tri == trRecDebiteur ? QStringLiteral("RS.DEBITEUR, RS.NUMERO")
                                                     : QStringLiteral("RS.NUMERO");
        auto q = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT RS.RECETTE_SAISIE_ID, RS.NUMERO, CONCAT(SR.CODE, ' - ', CR.NUMERO) AS IMPUTATION, "
                           "RS.MONTANT, RS.DEBITEUR, RS.REFERENCE, RS.NB_PIECES, RE.NUMERO AS NUM_ORDRE, SR.CODE AS "
                           "CODE_SERVICE, CR.NUMERO AS CODE_COMPTE, CONCAT_WS(' - ', RE.NO_ORDRE, RE.NO_BORDEREAU) AS "
                           "BORDEREAU_ORDRE, RE.MONTANT - RE.MONTANT_REALISE AS RESTE_EXT") +
                QString::fromLatin1(kListees) + filtre + restrictions() + QStringLiteral(" ORDER BY ") + ordre,
            v);
        lier(*q);
        q->Open();
        liste_ = std::move(q);
        return *liste_;
    } catch (const std::exception& e) {
        const QString texte =
            QStringLiteral("PILVO : Echec à la lecture des recettes définitives sur ordre de recette d'extourne. [") +
            QString::fromUtf8(e.what()) + QStringLiteral("].");
        dm_.Log('E', texte, QStringLiteral("TdmRecExtourne.ExecReqGrilleVisu"));
        // The database error is turned into an EQorError with the same text as the log, so callers
        // have a single type to handle.
        throw EQorError(texte);
    }
}

// Returns pairs of filter key and text to show for the chosen criterion. A selection other than
// budget line or debtor has no values, so it returns empty without a query. The choices come from
// the same joins and restrictions as the list itself, so each one matches at least one entry when
// it is read.
std::vector<std::pair<QString, QString>> TdmRecExtourne::RemplirValeursSelection(TSelectionRecExtourne selection) {
    std::vector<std::pair<QString, QString>> valeurs;
    if (selection != srImputation && selection != srDebiteur) return valeurs;
    try {
        const QString sql =
            (selection == srImputation
                 ? QStringLiteral("SELECT DISTINCT I.IMPUTATION_ID, CONCAT(SR.CODE, ' - ', CR.NUMERO) AS TEXTE")
                 : QStringLiteral("SELECT DISTINCT RS.DEBITEUR, RS.DEBITEUR AS TEXTE")) +
            QString::fromLatin1(kListees) + restrictions() + QStringLiteral(" ORDER BY TEXTE");
        auto q = db::NewStatement(dm_.MyConnection(), sql,
                                  {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("O"), kOrigineExtourne}});
        lier(*q);
        q->Open();
        // Only trailing spaces are removed. A leading space must remain, since the debtor's text
        // is sent back as the value compared with RS.DEBITEUR.
        const auto rtrim = [](QString t) {
            while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
            return t;
        };
        // A null key, for instance an entry without a debtor, is left out because an equality
        // filter could never find it.
        for (q->First(); !q->Eof(); q->Next())
            if (!q->Fields(0).IsNull()) valeurs.emplace_back(rtrim(q->Fields(0).AsString()), rtrim(q->Fields(1).AsString()));
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Impossible de remplir la Combo de sélection ") + QString::fromUtf8(e.what()),
                QStringLiteral(" TdmRecExtourne.RemplirValeursSelection"));
        // Clears what was read before the failure, so that the caller gets an empty choice and not
        // a truncated one.
        valeurs.clear();
    }
    return valeurs;
}

// Prints the current list with its filter and sort, and returns null when no list is open. It
// walks the list's own query, which is left at its end afterwards.
std::unique_ptr<report::Report> TdmRecExtourne::ImprimerListe() {
    if (!liste_) return nullptr;
    using report::Band;
    using report::BandKind;
    auto& c = dm_.MyConnection();
    // Every line of the listed entries, read once, the reversal line before the overrun line.
    auto lignes = db::OpenStatement(
        c,
        QStringLiteral("SELECT RI.RECETTE_SAISIE_ID, SR.CODE, D.CODE, A.CODE, CR.NUMERO, RI.MONTANT FROM "
                       "RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = "
                       "I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                       "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON "
                       "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE RS.ORDRE_RECETTES_ID IS NULL AND "
                       "RS.ORIGINE = :O AND RS.ETABLISSEMENT_ID = :E ORDER BY RI.RECETTE_SAISIE_ID, RI.DEPASSEMENT, "
                       "RI.RECETTE_IMPUTATION_ID"),
        {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("O"), kOrigineExtourne}});
    struct Ligne {
        QString service, domaine, activite, compte;
        Currency montant;
    };
    // The lines are grouped by entry id beforehand, which avoids one query per printed entry. The
    // query covers all pending entries of the establishment, so the map may hold some that the
    // current filter leaves out; they are never looked up.
    std::map<long long, std::vector<Ligne>> parRecette;
    for (lignes->First(); !lignes->Eof(); lignes->Next())
        parRecette[lignes->Fields(0).AsLargeInt()].push_back(
            {lignes->Fields(1).AsString().trimmed(), lignes->Fields(2).AsString().trimmed(),
             lignes->Fields(3).AsString().trimmed(), lignes->Fields(4).AsString().trimmed(),
             lignes->Fields(5).AsCurrency()});
    // The order of these names is that of the values in each row: nine from the entry, five from
    // the line, then the total. Adding a column means changing `tete` or `ajouter` at the same
    // place.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{"RECETTE", "DEBITEUR", "MONTANT", "REFERENCE", "NUM_ORDRE", "CODE_SERVICE", "CODE_COMPTE",
                    "BORDEREAU_ORDRE", "RESTE_EXT", "L_SERVICE", "L_DOMAINE", "L_ACTIVITE", "L_COMPTE", "L_MONTANT",
                    "TOTAL"});
    db::Query& q = *liste_;
    const auto texte = [&](const char* n) {
        const db::Field& f = q.FieldByName(QString::fromLatin1(n));
        return f.IsNull() ? QString() : f.AsString().trimmed();
    };
    for (q.First(); !q.Eof(); q.Next()) {
        const long long id = q.FieldByName(QStringLiteral("RECETTE_SAISIE_ID")).AsLargeInt();
        const Currency montant = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        const std::vector<QVariant> tete{id,
                                         texte("DEBITEUR"),
                                         QVariant::fromValue(montant),
                                         texte("REFERENCE"),
                                         texte("NUM_ORDRE"),
                                         texte("CODE_SERVICE"),
                                         texte("CODE_COMPTE"),
                                         texte("BORDEREAU_ORDRE"),
                                         QVariant::fromValue(q.FieldByName(QStringLiteral("RESTE_EXT")).AsCurrency())};
        // An id absent from the map gets an empty vector here, which leads to the single blank row
        // below.
        const std::vector<Ligne>& ls = parRecette[id];
        // The entry's amount counts once in the total, on its first printed row.
        bool premiere = true;
        // For an entry of 120 with lines of 100 and 20, two rows are added: L_MONTANT holds 100
        // then 20, and TOTAL holds 120 then 0. Summing TOTAL thus gives 120, where repeating the
        // amount on both rows would give 240.
        const auto ajouter = [&](const Ligne* l) {
            std::vector<QVariant> r = tete;
            if (l)
                r.insert(r.end(), {l->service, l->domaine, l->activite, l->compte, QVariant::fromValue(l->montant)});
            else
                r.insert(r.end(), {QString(), QString(), QString(), QString(), QVariant::fromValue(Currency())});
            r.push_back(QVariant::fromValue(premiere ? montant : Currency()));
            premiere = false;
            source->addRow(r);
        };
        // An entry without lines still gets one row with blank codes and a zero amount, so that it
        // is printed and its amount enters the total.
        if (ls.empty()) ajouter(nullptr);
        for (const Ligne& l : ls) ajouter(&l);
    }
    // "RECETTE", the entry's id in the source, is passed as the grouping column. The rows of one
    // entry are added one after the other, so they share one group header.
    TListeExtourne liste = NouvelleListeExtourne(c, contexte_, std::move(source),
                                                 QStringLiteral("Recettes definitives sur extourne"),
                                                 QStringLiteral("TOTAL"),
                                                 QStringLiteral("LISTE DES RECETTES DEFINITIVES SUR ORDRE DE RECETTES D'EXTOURNE"),
                                                 QStringLiteral("recette"), QStringLiteral("RECETTE"));
    const TEntetePage& entete = liste.entete;
    Band& h = liste.groupe->header();
    const auto gras = [&](const QString& t, double x, double y, double l) { h.addText(t, QRectF(x, y, l, 5)).setBold(true); };
    gras(QStringLiteral("Recette définitive"), 0, 2, 50);
    gras(QStringLiteral("DEBITEUR         :"), 0, 8, 40);
    h.addField(QStringLiteral("DEBITEUR"), QRectF(40, 8, 150, 5));
    gras(QStringLiteral("MONTANT DE LA RECETTE DEFINITIVE :"), 0, 14, 80);
    h.addField(QStringLiteral("MONTANT"), QRectF(80, 14, 40, 5), entete.masqueMontant).setAlignment(Qt::AlignRight);
    gras(QStringLiteral("REFERENCE     :"), 0, 20, 40);
    h.addField(QStringLiteral("REFERENCE"), QRectF(40, 20, 150, 5));
    gras(QStringLiteral("RECETTE D'EXTOURNE"), 0, 26, 60);
    // The columns touch each other: each x is the previous x plus its width (0 + 30 = 30, 30 + 24
    // = 54, up to 144 + 42 = 186). Changing a width means moving the columns to its right.
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
        bool montant;
    } cases[] = {{"Numéro d'ordre", "NUM_ORDRE", 0, 30, false},
                 {"Service", "CODE_SERVICE", 30, 24, false},
                 {"Compte", "CODE_COMPTE", 54, 24, false},
                 {"Bordereau et ordre prévisionnel", "BORDEREAU_ORDRE", 78, 66, false},
                 {"Reste à extourner", "RESTE_EXT", 144, 42, true}};
    for (const auto& k : cases) {
        // Titles are decoded as UTF-8 because of their accents, while the field names are plain
        // ASCII. The value is one unit narrower than its column, which keeps a gap before the next
        // one.
        h.addText(QString::fromUtf8(k.titre), QRectF(k.x, 32, k.l, 5)).setBold(true);
        auto& f = h.addField(QString::fromLatin1(k.champ), QRectF(k.x, 37, k.l - 1, 5),
                             k.montant ? entete.masqueMontant : QString());
        if (k.montant) f.setAlignment(Qt::AlignRight);
    }
    TerminerListeExtourne(liste, QStringLiteral("IMPUTATION"));
    // The explicit move is needed because the report is a member of a local object, which a return
    // statement does not move by itself.
    return std::move(liste.report);
}

}  // namespace qor::pilvo::reversals
