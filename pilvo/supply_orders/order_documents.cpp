#include "pilvo/supply_orders/order_documents.h"

#include <vector>

#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }

struct TApproEdite {
    long long id = 0;
    QString numero, codeSerie, reference, marche, anticipe;
    bool engagement = false;
    db::Value fournisseur;
    QDate dateEdition;
};
}  // namespace

TdmDocAppros::TdmDocAppros(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

TResultatValidation TdmDocAppros::ValiderApprosEdites() {
    TResultatValidation r;
    db::Connection& c = dm_.MyConnection();
    const QString tag = q("TdmDocAppros.CreerEngagements");
    try {
        TransactionGuard transaction(dm_);
        // The edited orders, locked until the commit: a second validation waits here, then reads none.
        std::vector<TApproEdite> appros;
        bool incomplete = false;
        {
            auto e = db::OpenStatement(
                c,
                q("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, S.CODE, UPPER(S.ENGAGEMENT), A.REFERENCE, A.FOURNISSEUR_ID, "
                  "UPPER(A.MARCHE), UPPER(A.ANTICIPE), A.DATE_EDITION, "
                  "EXISTS (SELECT 1 FROM APPROV_SUR_MARCHE M WHERE M.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) "
                  "FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                  "WHERE S.ETABLISSEMENT_ID = :E AND A.CONFIRME = 'N' AND A.DATE_EDITION IS NOT NULL "
                  "ORDER BY S.CODE, A.NUMERO, A.APPROVISIONNEMENT_ID FOR UPDATE"),
                {{q("E"), session_.etablissementId}});
            for (e->First(); !e->Eof(); e->Next()) {
                TApproEdite a;
                a.id = e->Fields(0).AsLargeInt();
                a.numero = e->Fields(1).AsString().trimmed();
                a.codeSerie = e->Fields(2).AsString().trimmed();
                a.engagement = e->Fields(3).AsString() == QLatin1String("O");
                a.reference = e->Fields(4).AsString();
                a.fournisseur = e->Fields(5).IsNull() ? db::Value() : db::Value(e->Fields(5).AsLargeInt());
                a.marche = e->Fields(6).AsString() == QLatin1String("O") ? q("O") : q("N");
                a.anticipe = e->Fields(7).AsString().trimmed();
                a.dateEdition = e->Fields(8).AsDate();
                if (a.anticipe != QLatin1String("N") && a.marche == QLatin1String("O") && e->Fields(9).AsInteger() == 0)
                    incomplete = true;
                appros.push_back(a);
            }
        }
        if (incomplete) {
            r.issue = TResultatValidation::Issue::Incomplete;
            r.message = TexteIncomplet();
            return r;
        }
        QStringList exclus;
        db::NamedValues valeursExclus;
        for (const TApproEdite& a : appros) {
            if (!a.engagement || (a.anticipe != QLatin1String("N") && a.anticipe != QLatin1String("R"))) continue;
            const long long id = dm_.GetNewId();
            const QString numero = a.codeSerie + QLatin1Char('-') + a.numero;
            try {
                db::Run(c,
                        q("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, MARCHE, "
                          "ETABLISSEMENT_ID, APPROVISIONNEMENT_ID, LIQUIDATION_TOTALE) "
                          "VALUES (:ID, :NUMERO, :DATE, :REFERENCE, :FOURNISSEUR, :MARCHE, :E, :APPRO, 'N')"),
                        {{q("ID"), id},
                         {q("NUMERO"), numero},
                         {q("DATE"), a.dateEdition.isValid() ? db::Value(a.dateEdition) : db::Value()},
                         {q("REFERENCE"), a.reference},
                         {q("FOURNISSEUR"), a.fournisseur},
                         {q("MARCHE"), a.marche},
                         {q("E"), session_.etablissementId},
                         {q("APPRO"), a.id}});
            } catch (const db::DbDuplicateKey&) {
                dm_.Log('I', q("PILVO : Numéro d'engagement déjà utilisé : ") + a.codeSerie + a.numero, tag);
                r.echecs << numero;
                const QString marque = QStringLiteral("X%1").arg(exclus.size());
                exclus << QLatin1Char(':') + marque;
                valeursExclus.push_back({marque, a.id});
                continue;
            }
            const db::NamedValues v{{q("ID"), id}, {q("APPRO"), a.id}, {q("DEC"), session_.nbDecimales}};
            if (a.marche == QLatin1String("O"))
                db::Run(c,
                        q("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                          "SELECT :ID, NOMENCLATURE_MARCHE_ID, EPCP, ROUND(MONTANT, :DEC) FROM APPROV_SUR_MARCHE "
                          "WHERE APPROVISIONNEMENT_ID = :APPRO"),
                        v);
            // The commitment's triggers move the budget line's and the supplier's counters.
            db::Run(c,
                    q("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                      "SELECT :ID, IMPUTATION_ID, ROUND(MONTANT, :DEC), ROUND(MONTANT, :DEC) FROM APPROV_IMPUTATIONS "
                      "WHERE APPROVISIONNEMENT_ID = :APPRO ORDER BY APPRO_IMPUTATION_ID"),
                    v);
            ++r.engagements;
        }
        db::NamedValues v{{q("D"), session_.dateTravail}, {q("E"), session_.etablissementId}};
        for (const auto& x : valeursExclus) v.push_back(x);
        r.validees = static_cast<int>(db::Run(
            c,
            q("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'O', DATE_EDITION = :D WHERE CONFIRME = 'N' "
              "AND DATE_EDITION IS NOT NULL AND UPPER(ANTICIPE) IN ('N', 'R') "
              "AND SERIE_ID IN (SELECT SERIE_ID FROM SERIES WHERE ETABLISSEMENT_ID = :E)") +
                (exclus.isEmpty() ? QString() : q(" AND APPROVISIONNEMENT_ID NOT IN (") + exclus.join(q(", ")) + q(")")),
            v));
        transaction.Commit();
        r.issue = TResultatValidation::Issue::Validee;
        if (!r.echecs.isEmpty()) r.message = TexteDoublons();
    } catch (const db::DbConflict&) {
        r = {};
        r.issue = TResultatValidation::Issue::Occupee;
        r.message = q("Impossible de valider les approvisionnements édités car un autre utilisateur est en train de le "
                      "faire. Pensez à rafraîchir votre affichage.");
    } catch (const std::exception& e) {
        dm_.Log('I', q("PILVO : Erreur lors de la validation des documents approvisionnements. ") + QString::fromUtf8(e.what()),
                q("TfrmVisuDocAppros.ActionVAlidationApprosExecute"));
        r = {};
        r.issue = TResultatValidation::Issue::Erreur;
        r.message = q("Impossible de valider les approvisionnements édités.");
    }
    return r;
}

}  // namespace qor::pilvo::supply_orders
