#include "pilvo/external/revenues/revenue_pending.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_lines.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) {
    return QString::fromUtf8(s);
}

// One select of the list's union: `document` the invoice or credit-note part.
QString Select(bool avoirs, const QString& filtre) {
    const QString imputation = T("CONCAT_WS(' - ', SR.CODE, D.CODE, A.CODE, CR.NUMERO)");
    QString s = avoirs ? T("SELECT F.FACTURE_EXT_ID, AV.AVOIR_EXT_ID, F.NUMERO, AV.NUMERO AS NUM_AV, "
                           "RI.RECETTE_EXTOURNE_ID, ") +
                             imputation +
                             T(" AS IMPUTATION, F.DEBITEUR, AV.MONTANT, AV.NB_PIECES, AV.ETAT, CONCAT_WS(' - "
                               "', F.SERVICE, F.COMPTE_CL7), "
                               "-CASE WHEN RI.RECETTE_EXTOURNE_ID IS NULL THEN AV.MONTANT ELSE RI.MONTANT END "
                               "FROM AVOIRS_EXT AV JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID "
                               "= AV.RECETTE_IMPUTATION_ID "
                               "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID ")
                       : T("SELECT F.FACTURE_EXT_ID, 0, F.NUMERO, 0, RI.RECETTE_EXTOURNE_ID, ") + imputation +
                             T(" AS IMPUTATION, F.DEBITEUR, F.MONTANT, F.NB_PIECES, F.ETAT, CONCAT_WS(' - ', "
                               "F.SERVICE, F.COMPTE_CL7), "
                               "CASE WHEN RI.RECETTE_EXTOURNE_ID IS NULL THEN F.MONTANT ELSE RI.MONTANT END "
                               "FROM FACTURES_EXT F LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = "
                               "F.FACTURE_EXT_ID "
                               "AND RI.DEPASSEMENT = 'N' ");
    s +=
        T("LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID LEFT JOIN SERVICES S ON "
          "S.SERVICE_ID = I.SERVICE_ID "
          "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN "
          "DOMAINES D ON "
          "D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN "
          "COMPTES C ON "
          "C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
          "C.COMPTE_REFERENCE_ID ");
    s += avoirs ? T("WHERE F.ETABLISSEMENT_ID = :E AND AV.ETAT <> 'V'")
                : T("WHERE F.ETABLISSEMENT_ID = :E AND F.ETAT <> 'V'");
    return s + filtre;
}
}  // namespace

TdmRecExtEnAttente::TdmRecExtEnAttente(TdmMain& dm, const SessionContext& contexte)
    : dm_(dm), contexte_(contexte) {}

db::Connection& TdmRecExtEnAttente::conn() {
    return dm_.MyConnection();
}

// Every save is tried again when another user changed the same rows meanwhile; a save that cannot be
// made is told whatever stopped it.
void TdmRecExtEnAttente::sauver(const std::function<void()>& ecrire) {
    const ResultatSauvegarde r = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3, ecrire,
        [this](const QString& texte) { dm_.Log('E', texte, QStringLiteral("TdmRecExtEnAttente.Sauver")); });
    if (r.issue != IssueSauvegarde::Sauvee)
        throw EDBMAJImpossible(r.issue == IssueSauvegarde::Arretee && !r.message.isEmpty()
                                   ? r.message
                                   : TexteEchecSauvegarde(r));
}

std::vector<TLigneRecExtAttente> TdmRecExtEnAttente::RemplitGrilleVisu(SelectionRecExt selection,
                                                                       const QString& filtre, int tri,
                                                                       bool& tousAdmis) {
    QString condition;
    switch (selection) {
        case SelectionRecExt::Tout:
            break;
        case SelectionRecExt::Facture:
            condition = T(" AND F.FACTURE_EXT_ID = :FILTRE");
            break;
        case SelectionRecExt::Domaine:
            condition = T(" AND I.DOMAINE_ID = :FILTRE");
            break;
        case SelectionRecExt::Activite:
            condition = T(" AND I.ACTIVITE_ID = :FILTRE");
            break;
        case SelectionRecExt::Compte:
            condition = T(" AND C.COMPTE_REFERENCE_ID = :FILTRE");
            break;
        case SelectionRecExt::SurExtourne:
            condition = filtre == QLatin1String("0") ? T(" AND RI.RECETTE_EXTOURNE_ID IS NOT NULL")
                                                     : T(" AND RI.RECETTE_EXTOURNE_ID IS NULL");
            break;
    }
    const bool parametre = selection != SelectionRecExt::Tout && selection != SelectionRecExt::SurExtourne;
    QString sql =
        Select(false, condition) + T(" UNION ALL ") +
        Select(true, QString(condition).replace(QStringLiteral(":FILTRE"), QStringLiteral(":FILTRE2")))
            .replace(QStringLiteral(":E"), QStringLiteral(":E2"));
    sql += tri == 1 ? T(" ORDER BY 6, 3, 4") : T(" ORDER BY 3, 4, 6");
    db::NamedValues v{{QStringLiteral("E"), contexte_.etablissementId},
                      {QStringLiteral("E2"), contexte_.etablissementId}};
    if (parametre) {
        v.push_back({QStringLiteral("FILTRE"), filtre.toLongLong()});
        v.push_back({QStringLiteral("FILTRE2"), filtre.toLongLong()});
    }
    auto q = db::OpenStatement(conn(), sql, v);
    std::vector<TLigneRecExtAttente> lignes;
    tousAdmis = true;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneRecExtAttente l;
        l.factureId = q->Fields(0).AsLargeInt();
        l.avoirId = q->Fields(1).AsLargeInt();
        l.facture = q->Fields(2).AsString();
        l.avoir = q->Fields(3).AsInteger();
        l.surExtourne = !q->Fields(4).IsNull() && q->Fields(4).AsLargeInt() > 0;
        l.imputation = l.surExtourne ? q->Fields(10).AsString() : q->Fields(5).AsString();
        l.debiteur = q->Fields(6).AsString();
        l.montant = q->Fields(7).AsCurrency();
        l.nbPieces = q->Fields(8).AsInteger();
        l.etat = q->Fields(9).AsString();
        l.montantImpression = q->Fields(11).AsCurrency();
        tousAdmis = tousAdmis && l.etat == QLatin1String("A");
        lignes.push_back(std::move(l));
    }
    tousAdmis = tousAdmis && !lignes.empty();
    return lignes;
}

void TdmRecExtEnAttente::verrouillerFacture(std::int64_t factureId) {
    const QString etat = db::ScalarString(
        conn(),
        T("SELECT ETAT FROM FACTURES_EXT WHERE FACTURE_EXT_ID = :F AND ETABLISSEMENT_ID = :E FOR UPDATE"),
        {{QStringLiteral("F"), factureId}, {QStringLiteral("E"), contexte_.etablissementId}});
    if (etat.isEmpty() || etat == QLatin1String("V"))
        throw EDBMAJImpossible(T("Cette facture a été validée ou supprimée par un autre utilisateur."));
}

// Gives the invoice's share back to the order it was charged to, by difference, then deletes its rows.
void TdmRecExtEnAttente::annulerExtourne(std::int64_t factureId) {
    auto q = db::OpenStatement(
        conn(),
        T("SELECT RECETTE_EXTOURNE_ID, MONTANT FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F AND "
          "DEPASSEMENT = 'N' AND RECETTE_EXTOURNE_ID IS NOT NULL"),
        {{QStringLiteral("F"), factureId}});
    for (q->First(); !q->Eof(); q->Next())
        db::Run(conn(),
                T("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = MONTANT_REALISE - :M WHERE "
                  "RECETTE_EXTOURNE_ID = :O"),
                {{QStringLiteral("M"), q->Fields(1).AsCurrency()},
                 {QStringLiteral("O"), q->Fields(0).AsLargeInt()}});
    db::Run(conn(), T("DELETE FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F"),
            {{QStringLiteral("F"), factureId}});
}

void TdmRecExtEnAttente::MajFacture(std::int64_t factureId, int pieces, const QString& commentaire,
                                    int serviceId, int domaineId, int activiteId, int compteId) {
    sauver([&] {
        verrouillerFacture(factureId);
        int ligne = -1;
        liquidations::RechercheImputation(dm_, serviceId, domaineId > 0 ? domaineId : -1,
                                          activiteId > 0 ? activiteId : -1, compteId, true, ligne);
        const db::NamedValues f{{QStringLiteral("F"), factureId}};
        const bool surExtourne = db::Exists(conn(),
                                            T("SELECT 1 FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F "
                                              "AND RECETTE_EXTOURNE_ID IS NOT NULL FOR UPDATE"),
                                            f);
        if (surExtourne) annulerExtourne(factureId);
        const std::int64_t lignes =
            db::Run(conn(), T("UPDATE RECETTES_IMPUTATIONS SET IMPUTATION_ID = :I WHERE FACTURE_EXT_ID = :F"),
                    {{QStringLiteral("I"), ligne}, {QStringLiteral("F"), factureId}});
        if (lignes == 0)
            db::Run(conn(),
                    T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                      "FACTURE_EXT_ID, MONTANT, MONTANT_REIMPUTE, "
                      "DEPASSEMENT) SELECT :ID, :I, FACTURE_EXT_ID, MONTANT, 0, 'N' FROM FACTURES_EXT WHERE "
                      "FACTURE_EXT_ID = :F"),
                    {{QStringLiteral("ID"), dm_.GetNewId()},
                     {QStringLiteral("I"), ligne},
                     {QStringLiteral("F"), factureId}});
        db::Run(conn(),
                T("UPDATE FACTURES_EXT SET NB_PIECES = :P, ETAT = 'A', COMMENTAIRE = :C WHERE FACTURE_EXT_ID "
                  "= :F"),
                {{QStringLiteral("P"), pieces},
                 {QStringLiteral("C"), commentaire.left(60)},
                 {QStringLiteral("F"), factureId}});
    });
}

void TdmRecExtEnAttente::MajAvoir(std::int64_t avoirId, int pieces, const QString& commentaire) {
    sauver([&] {
        const std::int64_t n = db::Run(conn(),
                                       T("UPDATE AVOIRS_EXT SET NB_PIECES = :P, COMMENTAIRE = :C WHERE "
                                         "AVOIR_EXT_ID = :A AND ETAT <> 'V'"),
                                       {{QStringLiteral("P"), pieces},
                                        {QStringLiteral("C"), commentaire.left(60)},
                                        {QStringLiteral("A"), avoirId}});
        if (n == 0) throw EDBMAJImpossible(T("Cet avoir a été validé ou supprimé par un autre utilisateur."));
    });
}

Currency TdmRecExtEnAttente::ResteAExtourner(std::int64_t ordreId, std::int64_t factureId) {
    return db::ScalarCurrency(conn(),
                              T("SELECT X.MONTANT - X.MONTANT_REALISE + COALESCE((SELECT SUM(RI.MONTANT) "
                                "FROM RECETTES_IMPUTATIONS RI "
                                "WHERE RI.FACTURE_EXT_ID = :F AND RI.RECETTE_EXTOURNE_ID = "
                                "X.RECETTE_EXTOURNE_ID AND RI.DEPASSEMENT = 'N'), 0) "
                                "FROM RECETTES_EXTOURNES X WHERE X.RECETTE_EXTOURNE_ID = :O"),
                              {{QStringLiteral("F"), factureId}, {QStringLiteral("O"), ordreId}});
}

TRepartitionExtourne TdmRecExtEnAttente::EnregistrerExtourne(std::int64_t factureId, std::int64_t ordreId,
                                                             int pieces, const QString& commentaire) {
    TRepartitionExtourne r;
    sauver([&] {
        if (avantVerrou_) avantVerrou_();
        // The orders are locked first, lowest id first: the new one and any the invoice was charged to.
        const db::NamedValues f{{QStringLiteral("F"), factureId}};
        const std::int64_t ancien = db::ScalarInteger(
            conn(), T("SELECT MAX(RECETTE_EXTOURNE_ID) FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F"),
            f, -1);
        for (std::int64_t o : {std::min(ancien, ordreId), std::max(ancien, ordreId)})
            if (o > 0)
                db::ScalarString(
                    conn(),
                    T("SELECT MONTANT FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID = :O FOR UPDATE"),
                    {{QStringLiteral("O"), o}});
        verrouillerFacture(factureId);
        auto ordre = db::OpenStatement(
            conn(),
            T("SELECT X.MONTANT, X.MONTANT_REALISE, X.IMPUTATION_ID, I.SERVICE_ID, I.COMPTE_ID FROM "
              "RECETTES_EXTOURNES X JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID WHERE "
              "X.RECETTE_EXTOURNE_ID = :O AND X.ETABLISSEMENT_ID = :E"),
            {{QStringLiteral("O"), ordreId}, {QStringLiteral("E"), contexte_.etablissementId}});
        if (ordre->IsEmpty()) throw EDBMAJImpossible(T("Cette recette d'extourne n'existe plus."));
        const Currency total =
            db::ScalarCurrency(conn(), T("SELECT MONTANT FROM FACTURES_EXT WHERE FACTURE_EXT_ID = :F"), f);
        // What the invoice held is given back first, so that what remains is read after it.
        annulerExtourne(factureId);
        ordre = db::OpenStatement(
            conn(),
            T("SELECT X.MONTANT, X.MONTANT_REALISE, X.IMPUTATION_ID, I.SERVICE_ID, I.COMPTE_ID FROM "
              "RECETTES_EXTOURNES X JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID WHERE "
              "X.RECETTE_EXTOURNE_ID = :O"),
            {{QStringLiteral("O"), ordreId}});
        const Currency reste = ordre->Fields(0).AsCurrency() - ordre->Fields(1).AsCurrency();
        const Currency zero;
        r.surOrdre = total < zero ? zero : (total < reste ? total : (reste < zero ? zero : reste));
        r.depassement = total - r.surOrdre;
        auto inserer = [&](int imputation, Currency montant, bool depassement) {
            db::Run(conn(),
                    T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                      "FACTURE_EXT_ID, MONTANT, MONTANT_REIMPUTE, "
                      "RECETTE_EXTOURNE_ID, DEPASSEMENT) VALUES (:ID, :I, :F, :M, 0, :O, :D)"),
                    {{QStringLiteral("ID"), dm_.GetNewId()},
                     {QStringLiteral("I"), imputation},
                     {QStringLiteral("F"), factureId},
                     {QStringLiteral("M"), montant},
                     {QStringLiteral("O"), ordreId},
                     {QStringLiteral("D"), depassement ? QStringLiteral("O") : QStringLiteral("N")}});
        };
        inserer(ordre->Fields(2).AsInteger(), r.surOrdre, false);
        db::Run(conn(),
                T("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = MONTANT_REALISE + :M WHERE "
                  "RECETTE_EXTOURNE_ID = :O"),
                {{QStringLiteral("M"), r.surOrdre}, {QStringLiteral("O"), ordreId}});
        if (r.depassement > zero) {
            const reversals::TDomActDepassement da = reversals::DomaineActiviteDepassement(
                dm_, contexte_.etablissementId, QStringLiteral("0PEXP"));
            if (da.domaineId <= 0 || da.activiteId <= 0)
                throw EDBMAJImpossible(
                    T("Le domaine OP-N-1 ou l'activité 0PEXP n'existe pas : le dépassement ne peut être "
                      "imputé."));
            int ligne = -1;
            liquidations::RechercheImputation(dm_, ordre->Fields(3).AsInteger(), da.domaineId, da.activiteId,
                                              ordre->Fields(4).AsInteger(), true, ligne);
            inserer(ligne, r.depassement, true);
        }
        db::Run(conn(),
                T("UPDATE FACTURES_EXT SET NB_PIECES = :P, ETAT = 'A', COMMENTAIRE = :C WHERE FACTURE_EXT_ID "
                  "= :F"),
                {{QStringLiteral("P"), pieces},
                 {QStringLiteral("C"), commentaire.left(60)},
                 {QStringLiteral("F"), factureId}});
    });
    return r;
}

}  // namespace qor::pilvo::external
