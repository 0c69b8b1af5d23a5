#include "pilvo/external/payroll/pay_validation.h"

#include <set>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) {
    return QString::fromUtf8(s);
}
const int kTentatives = 3;
const QString kAutre = QStringLiteral("Validation effectuée par un autre utilisateur");
}  // namespace

TdmLiqExt::TdmLiqExt(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

bool TdmLiqExt::ToutesCompletes() {
    return !db::Exists(dm_.MyConnection(),
                       T("SELECT 1 FROM PAYES P JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID JOIN "
                         "PAYES_IMPUTATIONS PI ON "
                         "PI.PAYE_ID = P.PAYE_ID WHERE R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'PY' AND "
                         "R.CONFIRME = 'N' AND "
                         "P.REJET = 'N' AND PI.COMPTE_ID IS NULL LIMIT 1"),
                       {{QStringLiteral("E"), contexte_.etablissementId}});
}

bool TdmLiqExt::LiqExtEnAttente() {
    return db::Exists(dm_.MyConnection(),
                      T("SELECT 1 FROM RECEPTIONS R JOIN PAYES P ON P.RECEPTION_ID = R.RECEPTION_ID WHERE "
                        "R.ETABLISSEMENT_ID = :E "
                        "AND R.CONFIRME = 'N' LIMIT 1"),
                      {{QStringLiteral("E"), contexte_.etablissementId}});
}

int TdmLiqExt::validerLiquidations(const std::vector<std::int64_t>& receptions) {
    db::NamedValues v;
    const QString dans = db::BoundList(QStringLiteral("R"), receptions, v);
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        T("SELECT P.PAYE_ID, P.FOURNISSEUR_ID, COALESCE(P.REFERENCE, ''), COALESCE(P.COMPTE_REGLEMENT, ''), "
          "COALESCE(P.COMPTE_LIAISON, ''), P.NB_PIECES, PI.IMPUTATION_ID, PI.MONTANT, I.CHAPITRE_ID, "
          "I.COMPTE_ID, PI.COMPTE_ID, "
          "I.CODE_GESTION_ID, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID FROM PAYES P JOIN PAYES_IMPUTATIONS "
          "PI ON PI.PAYE_ID = P.PAYE_ID "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = PI.IMPUTATION_ID JOIN COMPTES N ON N.COMPTE_ID = "
          "PI.COMPTE_ID "
          "WHERE P.REJET = 'N' AND P.RECEPTION_ID IN (") +
            dans +
            T(") ORDER BY I.CHAPITRE_ID, I.COMPTE_ID, PI.COMPTE_ID, P.FOURNISSEUR_ID, "
              "LEFT(COALESCE(P.REFERENCE, ''), 30), "
              "P.COMPTE_LIAISON, P.COMPTE_REGLEMENT, I.CODE_GESTION_ID, P.PAYE_ID, PI.PAYE_IMPUTATION_ID"),
        v);
    liquidations::TdmLiquidations liq(dm_, contexte_);
    liquidations::TObjLiquidation objet(liq);
    budget::TImputationList lignes(dm_.MyConnection());
    auto cle = [&](db::Query& r) {
        return QStringList{r.Fields(8).AsString(),
                           r.Fields(9).AsString(),
                           r.Fields(10).AsString(),
                           r.Fields(2).AsString().left(30),
                           r.Fields(4).AsString(),
                           r.Fields(3).AsString(),
                           r.Fields(1).IsNull() ? QString() : r.Fields(1).AsString()}
            .join(QChar(0x1f));
    };
    int n = 0;
    q->First();
    while (!q->Eof()) {
        const QString groupe = cle(*q);
        const std::int64_t fournisseur = q->Fields(1).IsNull() ? -1 : q->Fields(1).AsLargeInt();
        const QString reference = q->Fields(2).AsString().left(30);
        lignes.Clear();
        Currency total;
        int pieces = 0;
        std::set<std::int64_t> comptes;
        // One liquidation line per budget line met in the group (one per management code, or the
        // group's one line when it has none), in order.
        while (!q->Eof() && cle(*q) == groupe) {
            const std::int64_t paye = q->Fields(0).AsLargeInt();
            if (comptes.insert(paye).second) pieces += q->Fields(5).AsInteger();
            const int imputation = q->Fields(6).AsInteger();
            const Currency montant = q->Fields(7).AsCurrency();
            total += montant;
            budget::TUneLigneImputation* ligne = nullptr;
            for (int i = 0; i < lignes.Count(); ++i)
                if (lignes.GetLigne(i).ImputationId() == imputation) ligne = &lignes.GetLigne(i);
            if (!ligne) {
                ligne = &lignes.AddLigne();
                ligne->SetImputationId(imputation);
                ligne->SetServiceId(q->Fields(12).AsInteger());
                ligne->SetDomaineId(q->Fields(13).IsNull() ? -1 : q->Fields(13).AsInteger());
                ligne->SetActiviteId(q->Fields(14).IsNull() ? -1 : q->Fields(14).AsInteger());
            }
            ligne->SetMontant(ligne->Montant() + montant);
            q->Next();
        }
        objet.Renseigner(-1, -1, QStringLiteral("P"), -1, liquidations::kLiquidationTotale, fournisseur, -1,
                         total, pieces, reference, QString(), QString(), QString(), QString(), Currency(),
                         QString(), Currency(), QStringLiteral("N"), nullptr, &lignes, QString(), QString());
        objet.Inserer();
        ++n;
    }
    return n;
}

TResultatValidationPaye TdmLiqExt::Valider() {
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        TransactionGuard t(dm_);
        try {
            std::vector<std::int64_t> receptions;
            auto r = db::OpenStatement(
                dm_.MyConnection(),
                T("SELECT RECEPTION_ID FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND ORIGINE = 'PY' AND "
                  "CONFIRME = 'N' ORDER BY RECEPTION_ID FOR UPDATE"),
                {{QStringLiteral("E"), contexte_.etablissementId}});
            for (r->First(); !r->Eof(); r->Next()) receptions.push_back(r->Fields(0).AsLargeInt());
            if (apresVerrou_) apresVerrou_();
            if (receptions.empty()) return {false, kAutre, 0};
            if (!ToutesCompletes())
                return {false,
                        T("Il reste des liquidations incomplètes : la Validation n'est pas autorisée."), 0};
            const int n = validerLiquidations(receptions);
            db::NamedValues v{{QStringLiteral("D"), contexte_.dateTravail}};
            const QString dans = db::BoundList(QStringLiteral("R"), receptions, v);
            // Exactly the receptions read and locked above: one received meanwhile waits for its own
            // validation.
            db::Run(
                dm_.MyConnection(),
                T("UPDATE RECEPTIONS SET CONFIRME = 'O', DATE_CONFIRMATION = :D WHERE RECEPTION_ID IN (") +
                    dans + T(")"),
                v);
            dm_.CommitTransEx(EDBRetenter(EConcurrence::Texte()));
            return {true, QString(), n};
        } catch (const EDBRetenter&) {
            // rolled back by the guard; next attempt
        } catch (const db::DbConflict&) {
            // a lock wait or a deadlock: the same as a retry
        } catch (const EDBRemonter& e) {
            return {false, T("Validation impossible\r") + e.Message(), 0};
        }
    }
    return {false,
            T("La validation ne peut pas être éffectuée pour l'instant \r(autres utilisateurs en "
              "liquidation)\rVeuillez re-essayer "
              "ultèrieurement."),
            0};
}

void TdmLiqExt::AffecterCompteNature(std::int64_t payeId, int compteReferenceId) {
    db::Connection& c = dm_.MyConnection();
    const ResultatSauvegarde r = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // The record's reception, locked: a validation running now finishes before this reads it.
            const QString confirme = db::ScalarString(
                c,
                T("SELECT R.CONFIRME FROM RECEPTIONS R JOIN PAYES P ON P.RECEPTION_ID = R.RECEPTION_ID WHERE "
                  "P.PAYE_ID = :P AND "
                  "R.ETABLISSEMENT_ID = :E FOR UPDATE"),
                {{QStringLiteral("P"), payeId}, {QStringLiteral("E"), contexte_.etablissementId}});
            if (confirme != QLatin1String("N"))
                throw EDBMAJImpossible(
                    T("La liquidation a été validée par un autre utilisateur. \rPensez à actualiser vos "
                      "données. "));
            // The establishment's account of that reference; its unique key settles two users opening it at
            // once.
            db::Run(c,
                    T("INSERT IGNORE INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
                      "(:ID, :R, :E)"),
                    {{QStringLiteral("ID"), dm_.GetNewId()},
                     {QStringLiteral("R"), compteReferenceId},
                     {QStringLiteral("E"), contexte_.etablissementId}});
            const std::int64_t compte = db::ScalarInteger(
                c,
                T("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("R"), compteReferenceId}, {QStringLiteral("E"), contexte_.etablissementId}},
                -1);
            db::Run(c, T("UPDATE PAYES_IMPUTATIONS SET COMPTE_ID = :C WHERE PAYE_ID = :P"),
                    {{QStringLiteral("C"), compte}, {QStringLiteral("P"), payeId}});
        },
        [this](const QString& texte) {
            dm_.Log('E', texte, QStringLiteral("TdmLiqExt.AffecterCompteNature"));
        });
    if (r.issue != IssueSauvegarde::Sauvee)
        throw EDBMAJImpossible(r.issue == IssueSauvegarde::Arretee && !r.message.isEmpty()
                                   ? r.message
                                   : TexteEchecSauvegarde(r));
}

}  // namespace qor::pilvo::external
