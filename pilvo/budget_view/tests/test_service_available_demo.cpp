// On the demonstration base, LYCEE CONDORCET's expense service AP shows one available amount in the
// budget-line picker's service row and in the budget view: the sum of its budget lines, which a new
// commitment on one of them moves by its amount.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/budget/picker_model.h"
#include "pilvo/budget_view/budget_data.h"
#include "pilvo/testing/demo_base.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::budget_view;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

const QString kEtab = QStringLiteral("0750001A");

class DemoServiceAvailable : public qor::pilvo::pilvo_test::TestBaseDemo {
  protected:

    static void SetUpTestSuite() { CreerBase("demo_dispo"); }
    db::Connection& c() { return TdmModeleModule::RequiredConnection(); }

    // The amount the picker's service row shows for AP, on the expense side.
    Currency picker() {
        TChoixImputations m(c());
        m.utilisation = sDepense;
        m.etabId = kEtab;
        m.Charger(true);
        for (const auto& l : m.Offerts(nvService, true))
            if (m.Element(nvService, l.index).Code == QLatin1String("AP")) return l.item.Dispo;
        ADD_FAILURE() << "AP not offered";
        return {};
    }
    // The budget view's service AP under "Dépenses".
    std::unique_ptr<TNoeudArbre> arbre() {
        SessionContext s = SessionContext::ForEstablishment(kEtab, kEtab, 1);
        s.nbDecimales = 2;
        TdmBudget budget(*dm, s);
        return budget.ConstruireArbre();
    }
    static const TInfoNode& ap(const TNoeudArbre& arbre) {
        for (const auto& f : arbre.Groupe(cbDepenses)->fils)
            if (f->texte == QLatin1String("AP")) return *f->info;
        throw std::runtime_error("AP not in the budget view");
    }
};

TEST_F(DemoServiceAvailable, PickerAndBudgetViewShowTheSumOfTheLinesAndACommitmentMovesBoth) {
    auto avant = arbre();
    const TInfoNode& vue = ap(*avant);
    EXPECT_EQ(vue.Disponible, *Currency::parseDecimal(QStringLiteral("30559.60")));  // with line 4202's pending reversements
    EXPECT_EQ(vue.SommeDisponible(cbDepenses), vue.Disponible);
    EXPECT_EQ(picker(), vue.Disponible);

    // A commitment of 150.00 on AP / EPS / 13EPS (its line on account 6063).
    const std::int64_t ligne = db::ScalarInteger(c(),
                                   QStringLiteral("SELECT I.IMPUTATION_ID FROM IMPUTATIONS I "
                                                  "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                                  "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                                  "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                                                  "JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                                                  "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                                  "WHERE SR.ETABLISSEMENT_ID = :e AND SR.CODE = 'AP' AND S.UTILISATION = 'D' "
                                                  "AND D.CODE = 'EPS' AND A.CODE = '13EPS' AND C.COMPTE_REFERENCE_ID = 6063"),
                                   {{QStringLiteral("e"), kEtab}});
    db::Run(c(), QStringLiteral("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, "
                                "FOURNISSEUR_ID, LIQUIDATION_TOTALE, MARCHE) "
                                "VALUES (59001, :e, 'E18090', '2018-05-02', 'Plots de départ', 45009, 'N', 'N')"),
            {{QStringLiteral("e"), kEtab}});
    db::Run(c(), QStringLiteral("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                                "VALUES (59001, :i, 150, 150)"),
            {{QStringLiteral("i"), ligne}});

    auto apres = arbre();
    const TInfoNode& vueApres = ap(*apres);
    EXPECT_EQ(vueApres.Disponible, *Currency::parseDecimal(QStringLiteral("30409.60")));
    EXPECT_EQ(vueApres.SommeDisponible(cbDepenses), vueApres.Disponible);
    EXPECT_EQ(picker(), vueApres.Disponible);
}

}  // namespace
