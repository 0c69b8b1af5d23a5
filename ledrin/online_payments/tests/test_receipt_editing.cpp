// The correction of a pending online receipt as its dialogs edit it: the receivables a line may
// bear and what each can still take, the oldest-first candidates of a pupil's series (in the
// receipt's establishment, the series' text matched as written), the rule itself, the lines that
// may no longer change, a stored line moved and taken back, and the establishments listed.
#include <gtest/gtest.h>

#include <map>

#include "db/testing/books_balanced.h"
#include "framework/user.h"
#include "ledrin/online_payments/receipt_editing.h"
#include "ledrin/online_payments/tests/support_receipt_editing.h"

using namespace qor;
using namespace qor::ledrin::online_payments;
using namespace online_test;
namespace receipts = qor::ledrin::receipts;

namespace {

class Edition : public ::testing::Test {
  protected:
    void SetUp() override { PreparerEncaissements(); }
    Poste poste;
    TdmEncaissementTP dm{*poste.dm, College()};
};

LigneEncaissementTP Saisie(std::int64_t creance, const char* numero, int montant) {
    LigneEncaissementTP l;
    l.creanceId = creance;
    l.numeroCreance = QString::fromLatin1(numero);
    l.compteId = 990001;
    l.montant = Currency::fromUnits(montant);
    return l;
}

std::map<QString, Currency> Offertes(const std::vector<receipts::CreanceOfferte>& creances) {
    std::map<QString, Currency> r;
    for (const auto& c : creances) r[c.numero] = c.ResteARealiser();
    return r;
}

TEST_F(Edition, TheReceivablesALineMayBear) {
    EditionEncaissementTP e = EditionDe(dm.Lignes(1));
    // A new line: neither the receivable another line bears, nor one fully realised, nor one of
    // another establishment.
    EXPECT_EQ(Offertes(dm.ChargerCreances(kCollege, e, -1)),
              (std::map<QString, Currency>{{"02AB1_0001", Currency::fromUnits(80)},
                                           {"00AB1X0001", Currency::fromUnits(50)},
                                           {"E004", Currency::fromUnits(30)},
                                           {"E005", Currency::fromUnits(30)}}));
    // The edited line's own receivable, with what the line put in it given back.
    auto propre = Offertes(dm.ChargerCreances(kCollege, e, 0));
    EXPECT_EQ(propre.at("01AB1_0001"), Currency::fromUnits(100));
    // A fully realised receivable whose line is taken out is offered with what it gets back.
    EditionEncaissementTP deux = EditionDe(dm.Lignes(2));
    deux.Supprimer(0);
    EXPECT_EQ(Offertes(dm.ChargerCreances(kCollege, deux, -1)).at("E007"), Currency::fromUnits(40));
    // The direct-debit label is read for a pupil's receivable only.
    for (const auto& c : dm.ChargerCreances(kCollege, e, -1)) {
        if (c.numero == QLatin1String("E005")) {
            EXPECT_EQ(c.okPourPrelever, "O-FRSCO");
        }
        if (c.numero == QLatin1String("E004")) {
            EXPECT_EQ(c.okPourPrelever, "");
        }
    }
}

TEST_F(Edition, OldestFirstCandidatesKeepToTheReceiptsEstablishmentAndTheSeriesAsWritten) {
    EditionEncaissementTP e = EditionDe(dm.Lignes(1));
    const auto candidats = dm.ChercherCreancesAnterieures(kCollege, QStringLiteral("AB1_0001"), e);
    ASSERT_EQ(candidats.size(), 2u);
    EXPECT_EQ(candidats[0].numero, "01AB1_0001");
    EXPECT_EQ(candidats[0].montantRealise, Currency());  // the receipt's own line counted back
    EXPECT_EQ(candidats[1].numero, "02AB1_0001");
    EXPECT_TRUE(dm.ChercherCreancesAnterieures(kCollege, QStringLiteral("%"), e).empty());
}

TEST(RegleAncienne, TheOldestOpenReceivableOfTheSeriesIsPaidFirst) {
    const auto creance = [](const char* numero, int total) {
        receipts::CreanceOfferte c;
        c.numero = QString::fromLatin1(numero);
        c.montantTotal = Currency::fromUnits(total);
        return c;
    };
    const std::vector<receipts::CreanceOfferte> serie{creance("01AB1_0001", 100), creance("02AB1_0001", 80),
                                                      creance("03AB1_0001", 50)};
    struct Cas {
        const char* numero;
        std::vector<LigneEncaissementTP> lignes;
        const char* propose;
    };
    const Cas cas[] = {
        {"02AB1_0001", {}, "01AB1_0001"},
        {"02AB1_0001", {Saisie(1, "01AB1_0001", 100)}, ""},
        {"02AB1_0001", {Saisie(1, "01AB1_0001", 60)}, "01AB1_0001"},
        // Two lines on the older one settle it together.
        {"02AB1_0001", {Saisie(1, "01AB1_0001", 60), Saisie(1, "01AB1_0001", 40)}, ""},
        {"03AB1_0001", {Saisie(1, "01AB1_0001", 100)}, "02AB1_0001"},
        {"01AB1_0001", {}, ""},
        {"E004", {}, ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(PlusAncienneCreanceProposee(QString::fromLatin1(c.numero), serie, c.lignes), c.propose) << c.numero;
    EXPECT_EQ(PlusAncienneCreanceProposee("02AB1_0001", {}, {}), "");
}

TEST(EditionLignes, AnOlderLineOfASeriesStaysWhileALaterOneIsUsed) {
    EditionEncaissementTP e;
    e.lignes = {Saisie(1, "01AB1_0001", 10), Saisie(2, "02AB1_0001", 10), Saisie(4, "E004", 10),
                Saisie(8, "01AB2_0001", 10), Saisie(9, "02AB2_0001", 10)};
    const bool attendu[] = {true, false, false, false, false};
    for (std::size_t i = 0; i < e.lignes.size(); ++i) EXPECT_EQ(e.CreancePlusRecenteUtilisee(i), attendu[i]) << i;
    // A new line is offered what the receipt leaves, never less than nothing.
    EXPECT_EQ(e.MontantRestant(Currency::fromUnits(60)), Currency::fromUnits(10));
    EXPECT_EQ(e.MontantRestant(Currency::fromUnits(60), 0), Currency::fromUnits(20));
    EXPECT_EQ(e.MontantRestant(Currency::fromUnits(40)), Currency());
}

TEST_F(Edition, LinesShortOfTheReceiptAreRefusedUntilTheMissingAmountIsAdded) {
    EditionEncaissementTP e = EditionDe(dm.Lignes(1));
    e.Supprimer(1);
    EXPECT_EQ(e.Total(), Currency::fromUnits(60));
    ResultatCorrection r = dm.Corriger(1, Currency::fromUnits(100), e.lignes, e.supprimees);
    EXPECT_EQ(r.numeroMessage, 313);
    e.Reprendre(e.Prendre(-1, Saisie(2, "02AB1_0001", 40)));
    r = dm.Corriger(1, Currency::fromUnits(100), e.lignes, e.supprimees);
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    EXPECT_EQ(LignesDe(1), "L1:1:A:60,N:2:M:40");
    EXPECT_EQ(Realises(), "1:60,2:40,4:0,7:40");
    qor::testing::ExpectBooksBalanced(Connexion());
}

// Moving a stored line from X to Y and adding a line on X again updates the stored X row.
TEST_F(Edition, AStoredLineMovedAwayAndBackIsUpdatedNotReinserted) {
    EditionEncaissementTP e = EditionDe(dm.Lignes(1));
    ASSERT_EQ(e.Prendre(0, Saisie(2, "02AB1_0001", 30)), 0u);
    ASSERT_EQ(e.supprimees.size(), 1u);
    EXPECT_EQ(e.lignes[0].id, -1);
    const std::size_t x = e.Prendre(-1, Saisie(1, "01AB1_0001", 30));
    e.Reprendre(x);
    EXPECT_TRUE(e.supprimees.empty());
    EXPECT_EQ(e.lignes[x].id, 1);
    const ResultatCorrection r = dm.Corriger(1, Currency::fromUnits(100), e.lignes, e.supprimees);
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    EXPECT_EQ(LignesDe(1), "L1:1:M:30,N:2:M:30,L2:-:R:40");
    EXPECT_EQ(Realises(), "1:30,2:30,4:0,7:40");
    EXPECT_EQ(r.etat, "R");
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Edition, TheEstablishmentsListedAreTheUsersWithPendingReceipts) {
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE, "
        "DATE_VALIDATION) VALUES (3, 3, 1, 'A', 5, 'SRH', '2018-06-01', NULL), (4, 1, 1, 'A', 5, 'AGENCE', '2018-06-01', "
        "'2018-06-02')");
    const auto ids = [](const std::vector<EtablissementEnAttente>& v) {
        QStringList r;
        for (const auto& e : v) r << e.id;
        return r.join(QLatin1Char(','));
    };
    // Without a user (tools, tests): every establishment with a pending receipt, never a posted one.
    EXPECT_EQ(ids(dm.EtablissementsEnAttente()), "0750002B,0750003S");
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 4711");
    Sql("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (4711, 'gestion')");
    Sql("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (4711, 'gestion')");
    Sql("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (4711, '0750002B', 4711), "
        "(4711, '0750001A', 4711)");
    TUser user(4711, QStringLiteral("gestion"));
    SessionContext ctx = College();
    ctx.user = &user;
    TdmEncaissementTP restreint(*poste.dm, ctx);
    EXPECT_EQ(ids(restreint.EtablissementsEnAttente()), "0750002B");
    Sql("DELETE FROM ACCEDE WHERE UTILISATEUR_ID = 4711");
    EXPECT_EQ(dm.DebutPeriode(kCollege), QDate(2018, 6, 10));
    const auto d = dm.RechercherDonneesDetail(1);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->numeroEleve, "01234");  // characters 8 to 12 of the payment's number
    EXPECT_EQ(d->comptePaiement.left(8), "41193 - ");
    EXPECT_FALSE(dm.RechercherDonneesDetail(4).has_value());  // posted
}

}  // namespace
