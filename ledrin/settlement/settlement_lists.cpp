// The other payments of a settlement: what neither the bank file nor the bank slips carry.
#include "framework/main_data_module.h"
#include "ledrin/settlement/settlements.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
QString texte(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }

}  // namespace

std::vector<TAutrePaiement> TdmReglement::SelectAutresPaiements(int compteDepot, std::int64_t reglement, bool fichier) {
    const bool enAttente = reglement < 0;
    const auto condition = [&](const QString& t) {
        return enAttente ? QStringLiteral("e.COMPTE_DEPOT_ID = :cd AND %1.DATE_VALIDATION IS NOT NULL AND %1.REGLEMENT_ID "
                                          "IS NULL AND %1.DIFFERER = 'N' ")
                               .arg(t)
                         : QStringLiteral("%1.REGLEMENT_ID = :r ").arg(t);
    };
    const QString fonction = QStringLiteral(
        "EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = "
        ":f) ");
    const QString source = QStringLiteral(
        "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
        "p.ETABLISSEMENT_ID ");
    const QString payee = QStringLiteral("IF(%1.TYPE_DESTINATAIRE_ID = 'D', d.RAISON_SOCIALE, b.RAISON_SOCIALE)");
    const QString classe2 = QStringLiteral("(mp.CLASSEMENT_SUR_PLACE = 2 OR mp.CLASSEMENT_EXTERNE = 2)");
    const QString reconstitution = QStringLiteral("COALESCE(o.RECONSTITUTION_AVANCE, 'N') = 'O'");
    // Internal lines: of a mode of class 2, or a replenishment without bank account of its own.
    const QString internes =
        QStringLiteral("SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(l.REFERENCE, ''), '', l.MONTANT, ") +
        payee.arg(QStringLiteral("l")) +
        QStringLiteral(", p.ORIGINE_ID, COALESCE(l.BIC, ''), COALESCE(l.IBAN, ''), l.LIGNE_PAIEMENT_ID FROM "
                       "LIGNES_PAIEMENTS l ") +
        source.arg(QStringLiteral("l")) +
        QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
                       "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                       "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID JOIN (SELECT PAIEMENT_ID, "
                       "MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS "
                       "NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o "
                       "ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
                       "l.COMPTE_CG_ID LEFT JOIN MODES_PAIEMENTS mp ON mp.MODE_PAIEMENT_ID = l.MODE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("l")) +
        (enAttente ? QStringLiteral("AND l.REGLEMENT = 'O' ") : QString()) +
        QStringLiteral("AND l.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND ((NOT %1 AND %2) OR (%1 AND %3))")
            .arg(reconstitution, classe2,
                 enAttente ? QStringLiteral("l.TYPE_DESTINATAIRE_ID = 'B' AND COALESCE(l.IBAN, '') = '' AND "
                                            "COALESCE(l.RIB, '') = ''")
                           : QStringLiteral("l.MODE_PAIEMENT_ID IS NULL"));
    const QString manuels =
        QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(m.REFERENCE, ''), '', m.MONTANT, ") +
        payee.arg(QStringLiteral("m")) +
        QStringLiteral(", p.ORIGINE_ID, COALESCE(m.BIC, ''), COALESCE(m.IBAN, ''), m.PAIEMENT_ID FROM PAIEMENTS_MANUELS m ") +
        source.arg(QStringLiteral("m")) +
        QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
                       "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID JOIN "
                       "COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID JOIN MODES_PAIEMENTS mp ON "
                       "mp.MODE_PAIEMENT_ID = m.MODE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("m")) +
        QStringLiteral("AND m.TYPE_DESTINATAIRE_ID IN ('B', 'D') AND ") + classe2;
    const QString externes =
        QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(x.REFERENCE_1, ''), "
                       "COALESCE(x.REFERENCE_2, ''), x.MONTANT, COALESCE(x.DESTINATAIRE, ''), p.ORIGINE_ID, "
                       "COALESCE(x.BIC, ''), COALESCE(x.IBAN, ''), x.PAIEMENT_ID FROM PAIEMENTS_EXTERNES x ") +
        source.arg(QStringLiteral("x")) + QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ") +
        fonction + QStringLiteral("AND ") + condition(QStringLiteral("x")) +
        (enAttente ? QStringLiteral("AND x.ANNULE = 'N' AND x.TYPE_DESTINATAIRE_ID <> 'O' ") : QString()) +
        QStringLiteral("AND COALESCE(x.RIB, '') = '' AND COALESCE(x.IBAN, '') = ''");
    db::NamedValues v{{QStringLiteral("f"), fichier ? QStringLiteral("PMECR") : QStringLiteral("RGLMT")}};
    if (enAttente)
        v.push_back({QStringLiteral("cd"), compteDepot});
    else
        v.push_back({QStringLiteral("r"), static_cast<long long>(reglement)});
    std::vector<TAutrePaiement> r;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), internes + manuels + externes + QStringLiteral(" ORDER BY 3, 5, 10"),
                                   v);
        for (q->First(); !q->Eof(); q->Next()) {
            TAutrePaiement a;
            a.etablissementId = texte(*q, 0);
            a.patronyme = texte(*q, 1);
            a.reference = texte(*q, 2);
            a.reference2 = texte(*q, 3);
            a.montant = q->Fields(4).AsCurrency();
            a.beneficiaire = texte(*q, 5);
            a.origine = texte(*q, 6);
            a.bic = texte(*q, 7);
            a.iban = texte(*q, 8);
            a.cle = q->Fields(9).AsLargeInt();
            r.push_back(a);
        }
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la sélection des paiements disquette : ") + e.text(),
                QStringLiteral("TdmReglement.selectPaiementsDisquette"));
        throw;
    }
    return r;
}

}  // namespace qor::ledrin::settlement
