/*
 * Builds the base in the order its steps depend on: old documents go first, the test's own rows
 * are in place before the set is received, and the main module is set last and cleared first.
 */
#include "pilvo/transfers/reversals/ui/tests/support_reception.h"

#include "framework/globals.h"
#include "pilvo/transfers/reversals/reversal_reception.h"

namespace reversals_test {

QApplication& AppliHorsEcran() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

void ExtourneRecue::SetUp() {
    AppliHorsEcran();
    Nettoyer();
    PreparerBase();
    PreparerUtilisateur();
    Completer();
    auto depot = Deposer(poste, JeuRecu());
    qor::pilvo::reversals::TdmAssistRecepExtourne r(*poste.dm, Etablissement());
    r.FixeCheminDBF(depot->travail.path());
    ASSERT_EQ(r.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(r.ChargerExtourne());
    r.Enregistrer();
    r.Terminer();
    restrictions = qor::pilvo::TRestrictions::Charger(poste.dm->MyConnection(), 947, QStringLiteral("0750047X"));
    qor::SetDmMain(poste.dm.get());
}

void ExtourneRecue::TearDown() {
    qor::SetDmMain(nullptr);
    Nettoyer();
}

}  // namespace reversals_test
