// "Pour ordre" receipts. Every value is bound; the save and the deletion each run under the guard,
// the lines through the same writing as a receipt's, so the realised amounts follow them alike.
#include "ledrin/receipts/pour_ordre.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::receipts {

namespace {

// Serves the grid, the detail and the writes of the TROP_PERCUS rows. A receipt is loaded with its
// lines and a fingerprint of both; the save compares that fingerprint under lock, updates the row,
// and hands the lines to EcrireLignesDocument, the writing shared with ordinary receipts. Nothing
// here creates a receipt: the save updates an existing row. Outside a transaction, the reads for
// display refresh the connection's snapshot first. The window's lines are replaced only after a
// commit, so a refused or failed save leaves them as typed.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }
// Attempts in all, not retries: with 3, a conflict on attempts 0 and 1 starts again and one on
// attempt 2 gives 240.
constexpr int kEssais = 3;

}  // namespace

TdmEncaissementsPourOrdre::TdmEncaissementsPourOrdre(TdmMain& dm, const SessionContext& ctx)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), ctx_(ctx) {
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
}

bool TdmEncaissementsPourOrdre::droitEcriture() const {
    // Without a user in the session the test stops at its first half and grants the right; the
    // pointer is read only when it is set.
    return !ctx_.user || ctx_.user->GetNiveauAcces(QStringLiteral("ActionEncaissementsPourOrdre")) == fmReadWrite;
}

void TdmEncaissementsPourOrdre::DefinirRequeteGrilleVisu(int selection, const QString& etablissementId,
                                                         const QStringList& etablissementsUtilisateur) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // A_LIGNES comes from a subquery rather than a join, so a receipt with several lines stays one
    // row and one without lines gets null. The join on ETABLISSEMENTS filters on COMPTA_GENE,
    // while the left join keeps receipts that have no origin account yet.
    QString sql = QStringLiteral(
        "SELECT T.TROP_PERCU_ID, T.ETABLISSEMENT_ID, T.NUMERO, T.TIREUR, T.MONTANT, T.COMPTE_CG_ID, "
        "G.NUMERO AS NUMERO_COMPTE, (SELECT MIN(L.LIGNE_ENCAISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS L "
        "WHERE L.TROP_PERCU_ID = T.TROP_PERCU_ID) AS A_LIGNES FROM TROP_PERCUS T "
        "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = T.COMPTE_CG_ID WHERE T.DATE_VALIDATION IS NULL");
    db::NamedValues v;
    if (selection == 1) {
        sql += QStringLiteral(" AND T.ETABLISSEMENT_ID = :e");
        v.push_back({QStringLiteral("e"), etablissementId});
    } else if (!etablissementsUtilisateur.isEmpty()) {
        // One name per establishment: three of them give "IN (:u0,:u1,:u2)". An empty list adds no
        // condition, which leaves all the establishments kept by the join.
        QStringList noms;
        for (int i = 0; i < etablissementsUtilisateur.size(); ++i) {
            noms << QStringLiteral(":u%1").arg(i);
            v.push_back({QStringLiteral("u%1").arg(i), etablissementsUtilisateur[i]});
        }
        sql += QStringLiteral(" AND T.ETABLISSEMENT_ID IN (") + noms.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    qrGrilleVisu.Close();
    qrGrilleVisu.SetSQL(sql, {{QStringLiteral("TROP_PERCU_ID")}});
    // The values can be set only after SetSQL, since the parameter names come from the new text,
    // and before Open, which runs it.
    for (const auto& [nom, valeur] : v) qrGrilleVisu.ParamByName(nom).SetValue(valeur);
    qrGrilleVisu.Open();
}

std::optional<EncaissementPourOrdre> TdmEncaissementsPourOrdre::RechercherDonneesDetail(std::int64_t id) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // The establishment is left joined with its COMPTA_GENE test inside the join condition, so a
    // receipt is still found when that test fails; only the name is then missing.
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT T.ETABLISSEMENT_ID, E.PATRONYME, T.NUMERO, T.MONTANT, T.TIREUR, T.COMPTE_CG_ID, G.NUMERO, G.LIBELLE, "
        "T.DATE_VALIDATION FROM TROP_PERCUS T LEFT JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = T.COMPTE_CG_ID WHERE T.TROP_PERCU_ID = :id"),
        {{QStringLiteral("id"), I(id)}});
    if (q->IsEmpty()) return std::nullopt;
    EncaissementPourOrdre e;
    e.id = id;
    e.etablissementId = q->Fields(0).AsString();
    e.patronyme = q->Fields(1).AsString().trimmed();
    e.numero = q->Fields(2).AsInteger();
    e.montant = q->Fields(3).AsCurrency();
    e.tireur = q->Fields(4).AsString().trimmed();
    // A null account becomes 0, the value Enregistrer refuses as a missing origin account.
    e.compteId = q->Fields(5).IsNull() ? 0 : q->Fields(5).AsLargeInt();
    e.numeroCompte = q->Fields(6).AsString().trimmed();
    e.libelleCompte = q->Fields(7).AsString().trimmed();
    e.valide = !q->Fields(8).IsNull();
    for (const auto& l : ListeLignesEncaissement(id))
        e.lignes.push_back({l.LIGNE_ENCAISSEMENT_ID(), l.CREANCE_ID(), l.COMPTE_CG_ID(), l.MONTANT()});
    // Taken over the row and its lines, by the same readings the save runs again to see whether
    // anything moved.
    e.empreinte.Charger(dm_.MyConnection(), LecturesDocument(true, id));
    return e;
}

std::vector<ElementListe> TdmEncaissementsPourOrdre::RechercherComptesDetail(const QString& etablissementId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const bool agence = etablissementId == ctx_.agence;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G JOIN AUTORISE_COMPTE A "
        "ON A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = :a WHERE G.ETABLISSEMENT_ID = :e "
        "ORDER BY G.NUMERO"),
        {{QStringLiteral("a"), agence ? QStringLiteral("TPAG") : QStringLiteral("TPET")}, {QStringLiteral("e"), etablissementId}});
    std::vector<ElementListe> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
    return r;
}

std::vector<LigneEncaissement> TdmEncaissementsPourOrdre::ListeLignesEncaissement(std::int64_t id) {
    return LireLignesDocument(dm_, true, id);
}

Resultat TdmEncaissementsPourOrdre::Enregistrer(const EncaissementPourOrdre& s, EditionLignes& edition,
                                               EncaissementPourOrdre& charge, bool inferieurAccepte) {
    if (!droitEcriture()) return {249, {}};
    // Gone or validated since the window opened: told before anything typed is judged.
    if (const int refus = ControlerSuppression(s.id)) return {refus == 219 ? 281 : refus, {}};
    if (edition.lignes.empty()) return {332, {}};
    if (s.montant <= Currency()) return {161, {}};
    // With an amount of 100.00, lines of 90.00 give 259 until the user accepts the shortfall,
    // while lines of 110.00 give 260 whatever was accepted.
    const Currency total = edition.Total();
    if (total < s.montant && !inferieurAccepte) return {259, {}};
    if (total > s.montant) return {260, {}};
    if (s.tireur.trimmed().isEmpty()) return {337, {}};
    // This refusal has no number: its text travels with code 0.
    if (s.compteId == 0) return {0, QString::fromUtf8("Le compte d'origine doit être renseigné.")};
    for (int essai = 0;; ++essai) {
        // Each attempt works on a fresh copy, because the writing puts identifiers on new lines.
        // If they survived a rollback, the next attempt would take those lines for stored ones.
        EditionLignes travail = edition;
        Resultat r;
        try {
            TransactionGuard trans(dm_);
            // The lock holds the row until the transaction ends, so no validation can slip in
            // between these tests and the update. The earlier ControlerSuppression took no lock.
            auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
                "SELECT DATE_VALIDATION FROM TROP_PERCUS WHERE TROP_PERCU_ID = :id FOR UPDATE"),
                {{QStringLiteral("id"), I(s.id)}});
            if (q->IsEmpty()) return {281, {}};
            if (!q->Fields(0).IsNull()) return {276, {}};
            // The receipt and its lines as the window loaded them, whatever another user changed.
            try {
                // Compared before the update below, which changes the very row the fingerprint
                // covers.
                charge.empreinte.Verifier(dm_.MyConnection());
            } catch (const EEnregistrementModifie&) {
                return {229, {}};
            }
            // Of the receipt itself only the account and the entry date are written; the amount
            // and the drawer in `s` serve the checks alone.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE TROP_PERCUS SET COMPTE_CG_ID = :c, DATE_SAISIE = :d WHERE TROP_PERCU_ID = :id"),
                    {{QStringLiteral("c"), I(s.compteId)}, {QStringLiteral("d"), ctx_.dateTravail}, {QStringLiteral("id"), I(s.id)}});
            r = EcrireLignesDocument(dm_, true, s.id, s.compteId, travail);
            if (!r.Ok()) return r;
            // Read again before the commit, while the row is still locked: read afterwards, it
            // could take in another user's change as if this window had seen it. It is adopted
            // only once the commit succeeded.
            const QByteArray apres = charge.empreinte.Relire(dm_.MyConnection());
            trans.Commit();
            charge.empreinte.Adopter(apres);
            r.id = s.id;
        } catch (const EConcurrence&) {
            // The guard left scope with the exception, so the next attempt opens a new transaction
            // and repeats the locked checks.
            if (essai + 1 >= kEssais) return {240, {}};
            continue;
        } catch (const db::DbConflict&) {
            if (essai + 1 >= kEssais) return {240, {}};
            continue;
        }
        AdopterLignesEnregistrees(edition, std::move(travail));
        return r;
    }
}

// A check without a lock, good for telling the user early. Enregistrer calls it too and turns its
// 219 into 281; both writes test the row again under lock.
int TdmEncaissementsPourOrdre::ControlerSuppression(std::int64_t id) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DATE_VALIDATION FROM TROP_PERCUS WHERE TROP_PERCU_ID = :id"),
                               {{QStringLiteral("id"), I(id)}});
    if (q->IsEmpty()) return 219;
    return q->Fields(0).IsNull() ? 0 : 276;
}

bool TdmEncaissementsPourOrdre::ControlerAnnulationCreance(const LigneEncaissement& ligne) {
    return LigneSurCreanceNonAnnulee(dm_, ligne);
}

// Unlike the save, a conflict is not tried again here: it gives 240 at once and the user may ask
// anew.
Resultat TdmEncaissementsPourOrdre::Supprimer(std::int64_t id) {
    if (!droitEcriture()) return {249, {}};
    try {
        TransactionGuard trans(dm_);
        auto t = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DATE_VALIDATION FROM TROP_PERCUS WHERE TROP_PERCU_ID = :id FOR UPDATE"),
                                   {{QStringLiteral("id"), I(id)}});
        if (t->IsEmpty()) return {219, {}};
        if (!t->Fields(0).IsNull()) return {276, {}};
        // Tested before anything is written; one line on a cancelled receivable blocks the whole
        // deletion.
        if (LigneDocumentSurCreanceAnnulee(dm_, true, id)) return {273, {}};
        // The lines go before their receipt, and their amounts are given back from the rows while
        // these still exist.
        SupprimerLignesDocument(dm_, true, id);
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM TROP_PERCUS WHERE TROP_PERCU_ID = :id"),
                {{QStringLiteral("id"), I(id)}});
        trans.Commit();
    } catch (const EConcurrence&) {
        return {240, {}};
    } catch (const db::DbConflict&) {
        return {240, {}};
    }
    return {};
}

}  // namespace qor::ledrin::receipts
