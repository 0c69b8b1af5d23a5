// The printed lists of the waiting DAOs over the fixture: within one DAO a value equal to the row
// above is not printed again, the validity prints "OK " for a completed DAO, and the total sums the
// rows; the market list prints one row per split row with the DAO's own values once.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "dao_fixture.h"
#include "db/testing/printers.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/dao/dao_reports.h"
#include "pilvo/market/market_split.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::dao;

using namespace qor;
using namespace qor::pilvo;
using namespace dao_test;

namespace {

int occurrences(const QString& texte, const QString& motif) { return static_cast<int>(texte.count(motif)); }

class ListesDAO : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_dao_reports");  // fonts of the printed lists
    }
    void SetUp() override {
        Semer();
        poste = std::make_unique<Poste>();
        // 53003 on two lines of AP / PEDA, 100 and 150.
        TImputationList l(Base());
        for (auto [activite, montant] : {std::pair{200, "100"}, std::pair{201, "150"}}) {
            TUneLigneImputation& x = l.AddLigne();
            x.SetServiceId(11);
            x.SetDomaineId(100);
            x.SetActiviteId(activite);
            x.compteId = 6064;
            x.SetMontant(E(montant));
        }
        TDAO_Info info;
        info.daoId = 53003;
        info.fournisseurId = 53002;
        info.montantLiquidation = E("250");
        info.reference = QStringLiteral("FACT-12");
        info.lignes = &l;
        poste->dao->OuvrirDAO(53003);  // as its window opens it
        ASSERT_EQ(poste->dao->Enregistrer(info, DaoDiverse).issue, IssueSauvegarde::Sauvee);
    }
    std::unique_ptr<Poste> poste;
    TEntetePage entete() const { return TEntetePage::Lire(Base(), QStringLiteral("0750001A")); }
};

TEST_F(ListesDAO, TheGeneralListPrintsADAOsOwnValuesOnceAndEveryLineAmount) {
    TdmDAO& dm = *poste->dao;
    dm.DefinirRequeteListe(ImpressionGenerale, FiltreOrigine::Comptable);
    dm.OuvrirListeImpression();
    auto etat = CreerListeDAO(dm.qrListe, entete(), ImpressionGenerale, FiltreOrigine::Comptable);
    const QString dump = etat->render()->textDump();
    EXPECT_EQ(occurrences(dump, "DEPENSES AVANT ORDONNANCEMENT EN ATTENTE DE VALIDATION"), 1);
    EXPECT_EQ(occurrences(dump, "Origine Comptable"), 1);
    // The other expense's two lines: its nature, supplier and reference once, both amounts.
    EXPECT_EQ(occurrences(dump, "Papier"), 1);
    EXPECT_EQ(occurrences(dump, "PAPETERIE DUPONT"), 1);
    EXPECT_EQ(occurrences(dump, "FACT-12"), 1);
    EXPECT_EQ(occurrences(dump, "100.00"), 1);
    EXPECT_EQ(occurrences(dump, "150.00"), 1);
    EXPECT_EQ(occurrences(dump, " OK\n"), 2);
    // The two petty expenses each print their own supplier: a new DAO prints every column.
    EXPECT_EQ(occurrences(dump, "CREDITEURS DIVERS"), 2);
    // 40 + 60 + 100 + 150.
    EXPECT_EQ(occurrences(dump, "350.00"), 1);

    // The rejected expenses alone.
    Base().Execute("UPDATE DAO SET VALIDITE = 'R' WHERE DAO_ID = 53005");
    dm.DefinirRequeteListe(ImpressionRejets, FiltreOrigine::Toutes);
    dm.OuvrirListeImpression();
    ASSERT_EQ(dm.qrListe.RecordCount(), 1);
    const QString rejets = CreerListeDAO(dm.qrListe, entete(), ImpressionRejets, FiltreOrigine::Toutes)->render()->textDump();
    EXPECT_EQ(occurrences(rejets, "Dépenses rejetées"), 1);
    EXPECT_EQ(occurrences(rejets, "Lait"), 1);
}

TEST_F(ListesDAO, TheMarketListPrintsOneRowPerSplitRow) {
    SemerMarche();
    Base().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
                   "VALUES (53002, '0750001A', 'AO', 'Appel d''offres', 'O')");
    Base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (53001, '0750001A', 53001, 53001), (53002, '0750001A', 53001, 53002)");
    Base().Execute("INSERT INTO DAO_SUR_MARCHE (DAO_ID, NOMENCLATURE_MARCHE_ID, MONTANT, EPCP) VALUES "
                   "(53003, 53001, 200, 'O'), (53003, 53002, 50, 'N')");
    Base().Execute("UPDATE DAO SET MARCHE = 'O' WHERE DAO_ID = 53003");
    TdmDAO& dm = *poste->dao;
    dm.DefinirRequeteListe(ImpressionMarches, FiltreOrigine::Toutes);
    dm.OuvrirListeImpression();
    ASSERT_EQ(dm.qrListe.RecordCount(), 2);
    const QString dump = CreerListeDAOMarche(dm.qrListe, entete(), FiltreOrigine::Toutes)->render()->textDump();
    EXPECT_EQ(occurrences(dump, "A LA NOMENCLATURE DES MARCHES"), 1);
    EXPECT_EQ(occurrences(dump, "Papier"), 1);
    EXPECT_EQ(occurrences(dump, "FOUR1 - Fournitures de bureau"), 2);
    EXPECT_EQ(occurrences(dump, "MAPA"), 1);
    EXPECT_EQ(occurrences(dump, "200.00"), 1);
    EXPECT_EQ(occurrences(dump, "250.00"), 2);  // the DAO's total once, and the total of the split
}

}  // namespace
