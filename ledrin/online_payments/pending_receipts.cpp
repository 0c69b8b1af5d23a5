#include "ledrin/online_payments/pending_receipts.h"

#include <map>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::online_payments {

namespace {

const QString k240 = QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
                                    "peuvent pas être sauvegardées.");

ResultatCorrection Refus(int numero, const QString& message) {
    ResultatCorrection r;
    r.numeroMessage = numero;
    r.message = message;
    return r;
}

db::Value Id(std::int64_t id) { return id == 0 ? db::Value() : db::Value(id); }

}  // namespace

QString LibelleEtat(const QString& etat) {
    if (etat == QLatin1String("A")) return QStringLiteral("Admis");
    if (etat == QLatin1String("R")) return QStringLiteral("A modifier");
    if (etat == QLatin1String("M")) return QStringLiteral("Modifié");
    return etat;
}

TdmEncaissementTP::TdmEncaissementTP(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

db::PagedQuery& TdmEncaissementTP::OuvrirGrilleVisu(const QString& etablissement, const QDate& debut, const QDate& fin,
                                                    bool parTireur) {
    if (!grille_) grille_ = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    db::PagedQuery& q = *grille_;
    q.Close();
    std::vector<db::OrderKey> ordre;
    if (parTireur) ordre.push_back({QStringLiteral("TIREUR")});
    ordre.push_back({QStringLiteral("NUMERO")});
    ordre.push_back({QStringLiteral("ENCAISSEMENT_TP_ID")});
    q.SetSQL(QStringLiteral("SELECT R.ENCAISSEMENT_TP_ID, R.NUMERO, R.TIREUR, R.MONTANT, G.NUMERO AS COMPTE_PAIEMENT, "
                            "R.DATE_SAISIE, R.ETAT FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID "
                            "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = R.COMPTE_CG_ID WHERE E.ETABLISSEMENT_ID = :E AND "
                            "R.DATE_VALIDATION IS NULL AND R.DATE_SAISIE BETWEEN :D AND :F"),
             std::move(ordre));
    q.ParamByName(QStringLiteral("E")).SetValue(etablissement);
    q.ParamByName(QStringLiteral("D")).SetValue(debut);
    q.ParamByName(QStringLiteral("F")).SetValue(fin);
    q.SetDisplayHandler(QStringLiteral("ETAT"), [](const db::Field& f) { return LibelleEtat(f.AsString()); });
    q.Open();
    return q;
}

std::vector<EncaissementEnAttente> TdmEncaissementTP::EncaissementsEnAttente(const QString& etablissement,
                                                                             const QDate& debut, const QDate& fin,
                                                                             bool parTireur) {
    db::PagedQuery& q = OuvrirGrilleVisu(etablissement, debut, fin, parTireur);
    q.FetchAll();
    std::vector<EncaissementEnAttente> out;
    for (q.First(); !q.Eof(); q.Next()) {
        EncaissementEnAttente e;
        e.id = q.FieldByName(QStringLiteral("ENCAISSEMENT_TP_ID")).AsLargeInt();
        e.numero = q.FieldByName(QStringLiteral("NUMERO")).AsInteger();
        e.tireur = q.FieldByName(QStringLiteral("TIREUR")).AsString();
        e.montant = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        db::Field& compte = q.FieldByName(QStringLiteral("COMPTE_PAIEMENT"));
        e.comptePaiement = compte.IsNull() ? QString() : compte.AsString();
        e.dateSaisie = q.FieldByName(QStringLiteral("DATE_SAISIE")).AsDate();
        e.etat = q.FieldByName(QStringLiteral("ETAT")).AsString();
        out.push_back(e);
    }
    return out;
}

std::vector<LigneEncaissementTP> TdmEncaissementTP::Lignes(std::int64_t encaissementId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT L.LIGNE_ENCAISSEMENT_ID, L.CREANCE_ID, C.NUMERO, L.COMPTE_CG_ID, G.NUMERO, "
                                              "L.REFERENCE, L.ETAT, L.MONTANT, L.RECETTE_EXTERNE FROM LIGNES_ENCAISSEMENTS L "
                                              "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID LEFT JOIN COMPTES_CG G ON "
                                              "G.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE L.ENCAISSEMENT_TP_ID = :R "
                                              "ORDER BY L.LIGNE_ENCAISSEMENT_ID"),
                               {{QStringLiteral("R"), encaissementId}});
    std::vector<LigneEncaissementTP> out;
    for (; !q->Eof(); q->Next()) {
        LigneEncaissementTP l;
        l.id = q->Fields(0).AsLargeInt();
        l.creanceId = l.creanceIdCharge = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
        l.numeroCreance = q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString();
        l.compteId = l.compteIdCharge = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsLargeInt();
        l.numeroCompte = q->Fields(4).IsNull() ? QString() : q->Fields(4).AsString();
        l.reference = q->Fields(5).IsNull() ? QString() : q->Fields(5).AsString();
        l.etat = q->Fields(6).IsNull() ? QString() : q->Fields(6).AsString();
        l.montant = l.montantAffecte = l.montantInitial = q->Fields(7).AsCurrency();
        l.recetteExterne = !q->Fields(8).IsNull() && q->Fields(8).AsString() == QLatin1String("O");
        l.maj = LigneEncaissementTP::Maj::Inchangee;
        out.push_back(l);
    }
    return out;
}

ResultatCorrection TdmEncaissementTP::Corriger(std::int64_t encaissementId, Currency montant,
                                               const std::vector<LigneEncaissementTP>& lignes,
                                               const std::vector<LigneEncaissementTP>& supprimees) {
    using Maj = LigneEncaissementTP::Maj;
    db::Connection& c = dm_.MyConnection();
    if (montant <= Currency()) return Refus(161, QStringLiteral("Le montant doit être strictement positif !"));
    Currency total;
    for (const auto& l : lignes) total += l.montant;
    if (total != montant)
        return Refus(313, QStringLiteral("La somme des montants des lignes d'encaissement doit être égale au montant total "
                                         "de l'encaissement !"));
    TransactionGuard tg(dm_);
    // The receipt is locked first: a second user correcting it waits here, then reads what the
    // first one committed.
    if (!db::Exists(c, QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP WHERE ENCAISSEMENT_TP_ID = :R AND DATE_VALIDATION "
                                      "IS NULL AND MONTANT = :M FOR UPDATE"),
                    {{QStringLiteral("R"), encaissementId}, {QStringLiteral("M"), total}}))
        return Refus(240, k240);
    const auto inchangee = [&](const LigneEncaissementTP& l) {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CREANCE_ID, COMPTE_CG_ID FROM LIGNES_ENCAISSEMENTS WHERE "
                                                     "LIGNE_ENCAISSEMENT_ID = :L AND ENCAISSEMENT_TP_ID = :R AND MONTANT = :M "
                                                     "FOR UPDATE"),
                                   {{QStringLiteral("L"), l.id}, {QStringLiteral("R"), encaissementId},
                                    {QStringLiteral("M"), l.montantInitial}});
        if (q->IsEmpty()) return false;
        const std::int64_t creance = q->Fields(0).IsNull() ? 0 : q->Fields(0).AsLargeInt();
        const std::int64_t compte = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
        return l.creanceIdCharge == 0 ? creance == 0 && compte == l.compteIdCharge : creance == l.creanceIdCharge;
    };
    // What each receivable may take: its remainder read now with a lock, plus what this receipt's
    // stored lines gave it and give back by this save.
    std::map<std::int64_t, Currency> delta;  // realised amount's move per receivable
    for (const auto& l : lignes) {
        const bool ecrite = l.maj == Maj::Nouvelle || l.maj == Maj::Modifiee;
        if (!ecrite) continue;
        if (l.id != -1 && l.creanceIdCharge != 0) delta[l.creanceIdCharge] -= l.montantAffecte;
        if (l.creanceId != 0) delta[l.creanceId] += l.montant;
    }
    for (const auto& l : supprimees)
        if (l.id != -1 && l.creanceIdCharge != 0) delta[l.creanceIdCharge] -= l.montantAffecte;

    QString etat = QStringLiteral("A");
    for (const auto& l : lignes) {
        if (l.id != -1 && !inchangee(l)) return Refus(240, k240);
        const QString etatLigne = (l.maj == Maj::Nouvelle || l.maj == Maj::Modifiee) ? QStringLiteral("M") : l.etat;
        if (etat == QLatin1String("R")) continue;
        if (l.creanceId == 0) {
            if (etatLigne == QLatin1String("R") || etatLigne == QLatin1String("M")) etat = etatLigne;
        } else if (etatLigne != QLatin1String("M")) {
            if (etatLigne == QLatin1String("R")) etat = etatLigne;
        } else {
            etat = QStringLiteral("M");
        }
    }
    for (const auto& l : lignes) {
        if (l.creanceId == 0 || !(l.maj == Maj::Nouvelle || l.maj == Maj::Modifiee)) continue;
        auto v = db::OpenStatement(c, QStringLiteral("SELECT V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C JOIN "
                                                     "VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID WHERE C.CREANCE_ID = :C "
                                                     "AND V.ANNULEE = 'N' AND V.ARCHIVE = 'N' FOR UPDATE"),
                                   {{QStringLiteral("C"), l.creanceId}});
        if (v->IsEmpty()) return Refus(0, QStringLiteral("La créance ") + l.numeroCreance + QStringLiteral(" a été annulée."));
        // Decided: every line bearing a receivable, new or stored, is bounded at the save by what the
        // receivable can take once this receipt's former lines are given back.
        const Currency reste = v->Fields(0).AsCurrency() - v->Fields(1).AsCurrency();
        if (delta[l.creanceId] > reste) return Refus(240, k240);
    }
    for (const auto& l : supprimees)
        if (l.id != -1 && !inchangee(l)) return Refus(240, k240);
    if (sonde) sonde();

    db::Run(c, QStringLiteral("UPDATE ENCAISSEMENTS_TP SET ETAT = :E, MONTANT = :M WHERE ENCAISSEMENT_TP_ID = :R"),
            {{QStringLiteral("E"), etat}, {QStringLiteral("M"), total}, {QStringLiteral("R"), encaissementId}});
    for (const auto& l : lignes) {
        const db::NamedValues valeurs{{QStringLiteral("G"), Id(l.compteId)},
                                      {QStringLiteral("C"), Id(l.numeroCreance.isEmpty() ? 0 : l.creanceId)},
                                      {QStringLiteral("R"), encaissementId},
                                      {QStringLiteral("M"), l.montant},
                                      {QStringLiteral("X"), l.recetteExterne ? QStringLiteral("O") : QStringLiteral("N")},
                                      {QStringLiteral("REF"), l.reference},
                                      {QStringLiteral("ID"), l.id == -1 ? dm_.GetNewId() : l.id}};
        if (l.maj == Maj::Nouvelle || (l.maj == Maj::Modifiee && l.id == -1))
            db::Run(c, QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, COMPTE_CG_ID, CREANCE_ID, "
                                      "ENCAISSEMENT_TP_ID, ETAT, MONTANT, RECETTE_EXTERNE, REFERENCE) VALUES (:ID, :G, :C, :R, "
                                      "'M', :M, :X, :REF)"),
                    valeurs);
        else if (l.maj == Maj::Modifiee)
            db::Run(c, QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET COMPTE_CG_ID = :G, CREANCE_ID = :C, "
                                      "ENCAISSEMENT_TP_ID = :R, ETAT = 'M', MONTANT = :M, RECETTE_EXTERNE = :X, REFERENCE = :REF "
                                      "WHERE LIGNE_ENCAISSEMENT_ID = :ID"),
                    valeurs);
    }
    for (const auto& l : supprimees)
        if (l.id != -1)
            db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :L"),
                    {{QStringLiteral("L"), l.id}});
    for (const auto& [creance, d] : delta)
        if (!d.isZero())
            db::Run(c, QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = MONTANT_REALISE + :D WHERE CREANCE_ID = :C"),
                    {{QStringLiteral("D"), d}, {QStringLiteral("C"), creance}});
    tg.Commit();
    ResultatCorrection r;
    r.enregistre = true;
    r.etat = etat;
    return r;
}

}  // namespace qor::ledrin::online_payments
