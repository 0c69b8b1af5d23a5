#include "pilvo/transfers/reversals/ui/tests/support_reception.h"

#include "framework/globals.h"
#include "pilvo/transfers/reversals/reversal_reception.h"

namespace reversals_test {

QApplication& AppliHorsEcran() {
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
    Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID) VALUES ('0750047X')");
    Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID) VALUES (947)");
    Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (947, 'LIQUIDATEUR 947')");
    Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (947, '0750047X', 947) ON DUPLICATE "
        "KEY UPDATE RESTRICTION_SERVICE_ID = NULL, RESTRICTION_DOMAINE_ID = NULL, RESTRICTION_ACTIVITE_ID = NULL");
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
