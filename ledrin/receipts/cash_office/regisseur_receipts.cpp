// Régisseur receipts awaiting posting. Every value is bound; each write under the guard.
#include "ledrin/receipts/cash_office/regisseur_receipts.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::cash_office {

namespace {

db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// Takes an amount off the receipt and its journal, and gives the receipt the state of its lines.
void retirerMontant(db::Connection& c, std::int64_t encaissementId, std::int64_t receptionId, Currency montant) {
    db::Run(c, QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET MONTANT = MONTANT - :m WHERE ENCAISSEMENT_VAVUV_ID = :e"),
            {{QStringLiteral("m"), montant}, {QStringLiteral("e"), I(encaissementId)}});
    db::Run(c, QStringLiteral("UPDATE RECEPTIONS_VAVUV SET TOTAL_JOURNAL = TOTAL_JOURNAL - :m WHERE RECEPTION_VAVUV_ID = :r"),
            {{QStringLiteral("m"), montant}, {QStringLiteral("r"), I(receptionId)}});
}

}  // namespace

QString LibelleEtat(const QString& etat) {
    if (etat == QLatin1String("A")) return QStringLiteral("Admis");
    if (etat == QLatin1String("R")) return QStringLiteral("A modifier");
    if (etat == QLatin1String("M")) return QString::fromUtf8("Modifié");
    return etat;
}

TdmEncaissementRegisseur::TdmEncaissementRegisseur(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

bool TdmEncaissementRegisseur::droitEcriture() const {
    return !ctx_.user || ctx_.user->GetNiveauAcces(QStringLiteral("ActionEncaissementsRegisseur")) == fmReadWrite;
}

std::vector<EncaissementRegisseur> TdmEncaissementRegisseur::DefinirRequeteGrilleVisu(const QString& etablissementId,
                                                                                      std::int64_t regisseurId, int tri,
                                                                                      const QString& numeroCheque) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    QString sql = QStringLiteral(
        "SELECT E.ENCAISSEMENT_VAVUV_ID, E.RECEPTION_VAVUV_ID, E.NUMERO, E.MONTANT, E.TIREUR, E.DATE_SAISIE, G.NUMERO, "
        "E.ETAT, E.NUMERO_CHEQUE FROM ENCAISSEMENTS_VAVUV E "
        "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
        "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = E.COMPTE_CG_ID "
        "WHERE E.DATE_VALIDATION IS NULL AND H.ETABLISSEMENT_ID = :e AND ET.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r");
    db::NamedValues v{{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}};
    if (!numeroCheque.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND E.NUMERO_CHEQUE = :ch");
        v.push_back({QStringLiteral("ch"), numeroCheque.trimmed()});
    }
    sql += tri == 1 ? QStringLiteral(" ORDER BY E.TIREUR, E.NUMERO, E.ENCAISSEMENT_VAVUV_ID")
                    : QStringLiteral(" ORDER BY E.NUMERO, E.TIREUR, E.ENCAISSEMENT_VAVUV_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<EncaissementRegisseur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        EncaissementRegisseur e;
        e.id = q->Fields(0).AsLargeInt();
        e.receptionId = q->Fields(1).AsLargeInt();
        e.numero = static_cast<int>(q->Fields(2).AsInteger());
        e.montant = q->Fields(3).AsCurrency();
        e.partieVersante = q->Fields(4).AsString().trimmed();
        if (!q->Fields(5).IsNull()) e.dateSaisie = q->Fields(5).AsDate();
        e.comptePaiement = q->Fields(6).AsString().trimmed();
        e.etat = q->Fields(7).AsString().trimmed();
        e.numeroCheque = q->Fields(8).AsString().trimmed();
        r.push_back(std::move(e));
    }
    return r;
}

std::optional<EncaissementRegisseur> TdmEncaissementRegisseur::ControlerEncaissement(std::int64_t id, Currency montant) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT E.RECEPTION_VAVUV_ID, E.NUMERO, E.MONTANT, E.TIREUR, E.ETAT, E.NUMERO_CHEQUE FROM ENCAISSEMENTS_VAVUV E "
        "WHERE E.ENCAISSEMENT_VAVUV_ID = :id AND E.DATE_VALIDATION IS NULL AND E.MONTANT = :m"),
        {{QStringLiteral("id"), I(id)}, {QStringLiteral("m"), montant}});
    if (q->IsEmpty()) return std::nullopt;
    EncaissementRegisseur e;
    e.id = id;
    e.receptionId = q->Fields(0).AsLargeInt();
    e.numero = static_cast<int>(q->Fields(1).AsInteger());
    e.montant = q->Fields(2).AsCurrency();
    e.partieVersante = q->Fields(3).AsString().trimmed();
    e.etat = q->Fields(4).AsString().trimmed();
    e.numeroCheque = q->Fields(5).AsString().trimmed();
    return e;
}

std::vector<LigneRegisseur> TdmEncaissementRegisseur::RechercherLignesEncaissement(std::int64_t id) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT L.LIGNE_ENCAISSEMENT_ID, COALESCE(L.CREANCE_ID, 0), C.NUMERO, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.COMPTE_CG_ID ELSE V.COMPTE_CG_ID END, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN G.NUMERO ELSE GV.NUMERO END, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END, L.MONTANT, L.ETAT, L.RECETTE_EXTERNE "
        "FROM LIGNES_ENCAISSEMENTS L LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID LEFT JOIN COMPTES_CG GV ON GV.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "WHERE L.ENCAISSEMENT_VAVUV_ID = :id ORDER BY L.LIGNE_ENCAISSEMENT_ID"),
        {{QStringLiteral("id"), I(id)}});
    std::vector<LigneRegisseur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneRegisseur l;
        l.id = q->Fields(0).AsLargeInt();
        l.creanceId = q->Fields(1).AsLargeInt();
        l.numeroCreance = q->Fields(2).AsString().trimmed();
        l.compteId = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsLargeInt();
        l.numeroCompte = q->Fields(4).AsString().trimmed();
        l.reference = q->Fields(5).AsString().trimmed();
        l.montant = q->Fields(6).AsCurrency();
        l.etat = q->Fields(7).AsString().trimmed();
        l.recetteExterne = q->Fields(8).AsString() == QLatin1String("O");
        r.push_back(std::move(l));
    }
    return r;
}

int TdmEncaissementRegisseur::SupprimerLigneEncaissement(std::int64_t ligneId, Currency montantLu) {
    if (!droitEcriture()) return 249;
    try {
        TransactionGuard trans(dm_);
        auto& c = dm_.MyConnection();
        auto l = db::OpenStatement(c, QStringLiteral(
            "SELECT L.ENCAISSEMENT_VAVUV_ID, COALESCE(L.CREANCE_ID, 0), L.MONTANT, L.ETAT, E.RECEPTION_VAVUV_ID, "
            "E.DATE_VALIDATION FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E "
            "ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID WHERE L.LIGNE_ENCAISSEMENT_ID = :l FOR UPDATE"),
            {{QStringLiteral("l"), I(ligneId)}});
        if (l->IsEmpty()) return 219;
        if (!l->Fields(5).IsNull()) return 276;
        const std::int64_t encaissement = l->Fields(0).AsLargeInt(), creance = l->Fields(1).AsLargeInt(),
                           reception = l->Fields(4).AsLargeInt();
        const Currency montant = l->Fields(2).AsCurrency();
        if (montant != montantLu) return 229;
        // Only what the line counted goes back: a line to correct counted nothing. A receipt left
        // without lines was changed by the accounting officer.
        if (creance != 0 && l->Fields(3).AsString().trimmed() != QLatin1String("R"))
            if (const auto realise = receipts::LireMontantRealise(dm_, creance, false))
                receipts::EcrireMontantRealise(dm_, creance, *realise - montant);
        db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :l"),
                {{QStringLiteral("l"), I(ligneId)}});
        retirerMontant(c, encaissement, reception, montant);
        db::Run(c, QStringLiteral(
            "UPDATE ENCAISSEMENTS_VAVUV E SET ETAT = (SELECT CASE WHEN COUNT(*) = 0 THEN 'M' "
            "WHEN SUM(L.ETAT = 'R') > 0 THEN 'R' WHEN SUM(L.ETAT = 'M') > 0 THEN 'M' ELSE 'A' END "
            "FROM LIGNES_ENCAISSEMENTS L WHERE L.ENCAISSEMENT_VAVUV_ID = E.ENCAISSEMENT_VAVUV_ID) "
            "WHERE E.ENCAISSEMENT_VAVUV_ID = :e"),
            {{QStringLiteral("e"), I(encaissement)}});
        trans.Commit();
    } catch (const EConcurrence&) {
        return 240;
    } catch (const db::DbConflict&) {
        return 240;
    }
    return 0;
}

int TdmEncaissementRegisseur::SupprimerEncaissement(std::int64_t id, Currency montantLu) {
    if (!droitEcriture()) return 249;
    try {
        TransactionGuard trans(dm_);
        auto& c = dm_.MyConnection();
        auto e = db::OpenStatement(c, QStringLiteral(
            "SELECT RECEPTION_VAVUV_ID, MONTANT, DATE_VALIDATION FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = :e "
            "FOR UPDATE"), {{QStringLiteral("e"), I(id)}});
        if (e->IsEmpty()) return 219;
        if (!e->Fields(2).IsNull()) return 276;
        if (e->Fields(1).AsCurrency() != montantLu) return 229;
        const std::int64_t reception = e->Fields(0).AsLargeInt();
        auto s = db::OpenStatement(c, QStringLiteral(
            "SELECT CREANCE_ID, SUM(MONTANT) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = :e "
            "AND CREANCE_ID IS NOT NULL AND ETAT <> 'R' GROUP BY CREANCE_ID ORDER BY CREANCE_ID FOR UPDATE"),
            {{QStringLiteral("e"), I(id)}});
        std::vector<std::pair<std::int64_t, Currency>> sommes;
        for (s->First(); !s->Eof(); s->Next()) sommes.emplace_back(s->Fields(0).AsLargeInt(), s->Fields(1).AsCurrency());
        for (const auto& [creance, somme] : sommes)
            if (const auto realise = receipts::LireMontantRealise(dm_, creance, false))
                receipts::EcrireMontantRealise(dm_, creance, *realise - somme);
        db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = :e"), {{QStringLiteral("e"), I(id)}});
        db::Run(c, QStringLiteral("UPDATE RECEPTIONS_VAVUV SET TOTAL_JOURNAL = TOTAL_JOURNAL - :m WHERE RECEPTION_VAVUV_ID = :r"),
                {{QStringLiteral("m"), montantLu}, {QStringLiteral("r"), I(reception)}});
        db::Run(c, QStringLiteral("DELETE FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = :e"), {{QStringLiteral("e"), I(id)}});
        trans.Commit();
    } catch (const EConcurrence&) {
        return 240;
    } catch (const db::DbConflict&) {
        return 240;
    }
    return 0;
}

}  // namespace qor::ledrin::cash_office
