/*
 * Writes, changes and removes a document's lines on reversal items, and moves each item's realised
 * amount by the same sums. The tables, keys and messages come from a TSorteExtourne, so one set of
 * statements serves several kinds of document. For a stored document the order is
 * VerrouillerDocument first, then EcrireModification or Supprimer; a new one goes straight to
 * EcrireCreation. Both line writers pass a main line through the verifier, then MajRealise, then
 * the line's own statement. Nothing here commits or rolls back: a thrown exception leaves earlier
 * writes for the caller's transaction to undo.
 */
#include "pilvo/transfers/reversals/reversal_lines.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "pilvo/shell/reversal_records.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace qor::pilvo::reversals {

namespace {

// On some platforms std::int64_t is `long`, a type distinct from `long long`; the cast gives bound
// ids one type everywhere.
long long Id(std::int64_t v) { return static_cast<long long>(v); }

}  // namespace

// The key is kept as text; text that is not a number also converts to 0.
std::int64_t ExtourneDe(const TExtourneLiquidee& lien) {
    return lien.Extourne() ? lien.Extourne()->ID().toLongLong() : 0;
}

// Read from the line's state: stored at 300 and now 450, a modified line gives +150, a deleted one
// -300; a new line of 450 gives +450. The state must therefore be settled before the call.
Currency EcartPrincipal(const TLigneImputation& l) {
    if (l.depassement) return Currency();
    switch (l.Etat()) {
        case isNew: return l.montant;
        case isModified: return l.montant - l.montantInitial;
        case isDeleted: return Currency() - l.montantInitial;
        default: return Currency();
    }
}

TDomActDepassement DomaineActiviteDepassement(TdmMain& dm, const QString& etablissementId, const QString& activite) {
    TDomActDepassement r;
    auto d = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT D.DOMAINE_ID, D.CODE, A.ACTIVITE_ID, A.CODE FROM DOMAINES D JOIN "
                                              "ACTIVITES A ON A.ETABLISSEMENT_ID = D.ETABLISSEMENT_ID WHERE "
                                              "D.ETABLISSEMENT_ID = :E AND D.CODE = 'OP-N-1' AND A.CODE = :A"),
                               {{QStringLiteral("E"), etablissementId}, {QStringLiteral("A"), activite}});
    // Domain and activity come from one join, so if either is missing both stay at their defaults.
    if (d->IsEmpty()) return r;
    r.domaineId = d->Fields(0).AsInteger();
    r.domaineCode = d->Fields(1).AsString();
    r.activiteId = d->Fields(2).AsInteger();
    r.activiteCode = d->Fields(3).AsString();
    return r;
}

// `colonnes` becomes part of the SQL text, since an expression cannot be bound as a value; callers
// pass fixed literals, never typed text.
Currency DisponibleLigne(TdmMain& dm, int serviceId, int domaineId, int compteId, int activiteId,
                         const QString& colonnes) {
    int imputation = -1;
    liquidations::RechercheImputation(dm, serviceId, domaineId, activiteId, compteId, false, imputation);
    if (imputation <= 0) return Currency();
    return db::ScalarCurrency(dm.MyConnection(),
                              QStringLiteral("SELECT ") + colonnes +
                                  QStringLiteral(" FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
                              {{QStringLiteral("I"), imputation}});
}

// The column names must use the aliases of the statement that receives this text.
QString RestrictionsLigne(const TRestrictions& r, const QString& service, const QString& domaine,
                          const QString& activite) {
    QString texte;
    if (r.HasRestrictionService()) r.RestrictionServiceSQL(service, true, texte);
    if (r.HasRestrictionDomaine()) r.RestrictionDomaineSQL(domaine, true, texte);
    if (r.HasRestrictionActivite()) r.RestrictionActiviteSQL(activite, true, texte);
    return texte;
}

// Tests the same three restrictions as RestrictionsLigne, so values are bound only when conditions
// were asked for; a new kind of restriction has to be added to both.
void LierRestrictions(const TRestrictions& r, db::Query& q) {
    if (r.HasRestrictionService() || r.HasRestrictionDomaine() || r.HasRestrictionActivite()) r.Lier(q);
}

// `sorte` is kept by reference and must outlive this object.
TLignesSurExtourne::TLignesSurExtourne(TdmMain& dm, const TSorteExtourne& sorte, Verification verifier)
    : dm_(dm), sorte_(sorte), verifier_(std::move(verifier)) {}

// Returns the number of rows touched, which callers compare with 1 where a missing row means a
// conflict. Other database errors pass through unchanged.
std::int64_t TLignesSurExtourne::Executer(const QString& sql, const db::NamedValues& valeurs, const QString& doublon) {
    try {
        return db::Run(dm_.MyConnection(), sql, valeurs);
    } catch (const db::DbDuplicateKey& e) {
        dm_.Log('W', QStringLiteral("PILVO : ") + doublon, QString::fromUtf8(e.what()) + sorte_.origineDoublon);
        throw EDBMAJDeadLock(doublon);
    } catch (const db::DbConflict&) {
        throw EDBMAJDeadLock(QStringLiteral("Mise à jour de la base impossible"));
    }
}

// An item realised meanwhile by someone else meets the conflict: the update finds no row.
void TLignesSurExtourne::MajRealise(std::int64_t item, Currency ecart) {
    // An overrun line or an unchanged amount has nothing to move, so the item's row is left alone.
    if (ecart == Currency()) return;
    // The limits are tested in the UPDATE itself, on the current row. With an amount of 1000 and
    // 600 realised, adding 400 passes; adding 500 would reach 1100, matches no row and ends in
    // another attempt.
    const std::int64_t n =
        Executer(QStringLiteral("UPDATE ") + sorte_.tableItems +
                     QStringLiteral(" SET MONTANT_REALISE = MONTANT_REALISE + :X WHERE ") + sorte_.cleItem +
                     QStringLiteral(" = :O AND MONTANT_REALISE + :X <= MONTANT AND MONTANT_REALISE + :X >= 0"),
                 {{QStringLiteral("X"), ecart}, {QStringLiteral("O"), Id(item)}}, sorte_.itemModifie);
    if (n != 1) throw EDBMAJDeadLock(sorte_.itemModifie);
}

void TLignesSurExtourne::InsererLigne(std::int64_t document, TLigneImputation& l, std::int64_t item) {
    int imputation = -1;
    liquidations::RechercheImputation(dm_, l.serviceId, l.domaineId, l.activiteId, l.compteId, true, imputation);
    // A missing budget line would still be missing at the next attempt, so the save stops instead
    // of being retried.
    if (imputation <= 0) throw EDBMAJImpossible(QStringLiteral("Ligne d'imputation introuvable"));
    const std::int64_t id = dm_.GetNewId();
    Executer(QStringLiteral("INSERT INTO ") + sorte_.tableLignes + QStringLiteral(" (") + sorte_.cleLigne +
                 QStringLiteral(", ") + sorte_.cleDocument +
                 QStringLiteral(", IMPUTATION_ID, REIMPUTATION_ID, MONTANT, MONTANT_REIMPUTE, ") + sorte_.cleItem +
                 QStringLiteral(", DEPASSEMENT) VALUES (:ID, :L, :I, NULL, :M, 0, :O, :D)"),
             {{QStringLiteral("ID"), Id(id)},
              {QStringLiteral("L"), Id(document)},
              {QStringLiteral("I"), imputation},
              {QStringLiteral("M"), l.montant},
              {QStringLiteral("O"), Id(item)},
              {QStringLiteral("D"), l.depassement ? QStringLiteral("O") : QStringLiteral("N")}},
             QStringLiteral("Ligne d'imputation dupliquée !"));
    // The line receives its id here but its state is not changed; this is why EcrireModification
    // looks at the state as well as the id to know whether a line is stored.
    l.SetID(QString::number(id));
    l.imputationId = imputation;
    l.*sorte_.documentDeLigne = static_cast<int>(document);
}

bool TLignesSurExtourne::EcrireCreation(std::int64_t document, TExtournesLiquidees& liens) {
    bool ligne = false;
    for (int i = 0; i < liens.Count(); ++i) {
        TExtourneLiquidee& lien = liens.Lien(i);
        TLigneImputation* l = lien.Ligne();
        const std::int64_t item = ExtourneDe(lien);
        // Removed lines and lines without a positive amount are passed over before any lock or
        // write.
        if (!l || l->Etat() == isDeleted || l->montant <= Currency()) continue;
        l->SetEtat(isNew);
        if (!l->depassement) {
            // The verifier locks the item before its realised amount moves. An overrun line skips
            // both steps and is only inserted.
            verifier_(document, item);
            MajRealise(item, l->montant);
        }
        InsererLigne(document, *l, item);
        ligne = true;
    }
    return ligne;
}

// Works out what to do with each line from its state and its amount. For example an unchanged
// line, a line modified to 0 and a new line of 200 give no write, a deletion and an insertion, and
// the result is 2.
int TLignesSurExtourne::EcrireModification(std::int64_t document, TExtournesLiquidees& liens) {
    int restantes = 0;
    for (int i = 0; i < liens.Count(); ++i) {
        TExtourneLiquidee& lien = liens.Lien(i);
        TLigneImputation* l = lien.Ligne();
        if (!l) continue;
        const std::int64_t item = ExtourneDe(lien);
        // A line typed and removed before the save was never stored.
        const bool stockee = !l->ID().isEmpty() && l->ID() != QLatin1String("-1") && l->Etat() != isNew;
        TItemState e = l->Etat();
        // A stored line brought down to zero is treated as a deletion, so no empty line stays
        // behind; a new line at zero is simply ignored.
        if (e == isModified && l->montant <= Currency()) e = isDeleted;
        if (e == isNew && l->montant <= Currency()) continue;
        if (e == isUnchanged) {
            ++restantes;
            continue;
        }
        // A modification meets the same conflict as a creation.
        if (!l->depassement) {
            verifier_(document, item);
            // EcartPrincipal reads the state from the line, so a modification turned into a
            // deletion must be recorded first.
            l->SetEtat(e);
            MajRealise(item, EcartPrincipal(*l));
        }
        if (e == isNew) {
            InsererLigne(document, *l, item);
            ++restantes;
        } else if (e == isModified) {
            // The document's key is in the condition too, so a line can be changed only through
            // its own document.
            const std::int64_t n =
                Executer(QStringLiteral("UPDATE ") + sorte_.tableLignes + QStringLiteral(" SET MONTANT = :M WHERE ") +
                             sorte_.cleLigne + QStringLiteral(" = :ID AND ") + sorte_.cleDocument + QStringLiteral(" = :L"),
                         {{QStringLiteral("M"), l->montant},
                          {QStringLiteral("ID"), l->ID().toLongLong()},
                          {QStringLiteral("L"), Id(document)}},
                         sorte_.ligneModifiee);
            if (n != 1) throw EDBMAJDeadLock(sorte_.ligneModifiee);
            ++restantes;
        } else if (stockee) {
            const std::int64_t n =
                Executer(QStringLiteral("DELETE FROM ") + sorte_.tableLignes + QStringLiteral(" WHERE ") +
                             sorte_.cleLigne + QStringLiteral(" = :ID AND ") + sorte_.cleDocument + QStringLiteral(" = :L"),
                         {{QStringLiteral("ID"), l->ID().toLongLong()}, {QStringLiteral("L"), Id(document)}},
                         QStringLiteral("Ligne d'imputation utilisée par un tiers !"));
            if (n != 1) throw EDBMAJDeadLock(QStringLiteral("Ligne d'imputation utilisée par un tiers !"));
        }
    }
    return restantes;
}

// Uses the stored amounts, not those in memory, which may hold unsaved changes. It must run while
// the lines still exist.
void TLignesSurExtourne::RendreRealise(std::int64_t document) {
    auto lignes = db::OpenStatement(dm_.MyConnection(),
                                    QStringLiteral("SELECT ") + sorte_.cleItem + QStringLiteral(", SUM(MONTANT) FROM ") +
                                        sorte_.tableLignes + QStringLiteral(" WHERE ") + sorte_.cleDocument +
                                        QStringLiteral(" = :L AND DEPASSEMENT = 'N' AND ") + sorte_.cleItem +
                                        QStringLiteral(" IS NOT NULL GROUP BY ") + sorte_.cleItem +
                                        QStringLiteral(" FOR UPDATE"),
                                    {{QStringLiteral("L"), Id(document)}});
    // The sum is given back once per item: two main lines of 100 and 50 on one item make a single
    // move of -150.
    for (lignes->First(); !lignes->Eof(); lignes->Next())
        MajRealise(lignes->Fields(0).AsLargeInt(), Currency() - lignes->Fields(1).AsCurrency());
}

// Must run inside the save's transaction, since the row lock ends with it. A null order column
// means the document can still be changed.
void TLignesSurExtourne::VerrouillerDocument(std::int64_t document) {
    auto etat = db::OpenStatement(dm_.MyConnection(), sorte_.verrouDocument,
                                  {{QStringLiteral("L"), static_cast<long long>(document)}});
    if (etat->IsEmpty()) throw EDBMAJImpossible(sorte_.documentSupprime);
    if (!etat->Fields(0).IsNull()) throw EDBMAJImpossible(sorte_.documentEmis);
}

void TLignesSurExtourne::Supprimer(std::int64_t document, const std::function<void()>& effacer,
                                   const QString& texteLog, const QString& lieuLog, const QString& refus) {
    // Comes before `effacer`, which deletes the very lines this reads. It is outside the try
    // block, so its own exceptions reach the caller unchanged.
    RendreRealise(document);
    try {
        effacer();
    } catch (const EDBMAJDeadLock&) {
        // Passed on as it is; the handler below would turn a request for another attempt into a
        // final refusal.
        throw;
    } catch (const std::exception& e) {
        dm_.Log('E', texteLog + QString::fromUtf8(e.what()), lieuLog);
        throw EDBMAJImpossible(refus);
    }
}

}  // namespace qor::pilvo::reversals
