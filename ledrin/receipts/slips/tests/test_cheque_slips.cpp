// Cheque remittance slips: the numbering of a run by limit, threshold and place, the run held until
// its slips are printed, the receipts a slip cannot print left waiting, and a missing parameter row
// refused before anything is written.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "ledrin/receipts/slips/cheque_slips.h"
#include "ledrin/receipts/tests/support_receipts.h"

using namespace receipts_test;
using namespace qor::ledrin::slips;

namespace {

// Numbers relative to the highest so far (n = 0).
TEST(NumerotationBordereaux, SlipsByLimitAndPlace) {
    EXPECT_EQ(NumeroterCCPCarte(0, 2, 5), (std::vector<int>{1, 1, 2, 2, 3}));
    EXPECT_EQ(NumeroterCCPCarte(4, 3, 0), std::vector<int>{});
    struct Cas {
        int limite;
        std::vector<int> lieux, attendus;
        int dernier;
    };
    const Cas cas[] = {
        {3, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 2}, 2},
        {5, {1, 1, 2, 3}, {1, 1, 2, 2}, 2},  // TOM starts a slip, abroad follows it
        {5, {2, 3, 3}, {1, 1, 1}, 1},        // TOM and abroad share one
        {1, {1, 2}, {1, 2}, 2},
        {4, {}, {}, 0},
    };
    for (const Cas& c : cas) {
        int dernier = -1;
        EXPECT_EQ(NumeroterCheques(0, c.limite, c.lieux, &dernier), c.attendus) << c.limite;
        EXPECT_EQ(dernier, c.dernier);
    }
    EXPECT_EQ(NumeroBordereauImprime(2018, 7), "20180007");
    EXPECT_EQ(NumeroBordereauImprime(2018, 12345), "201812345");
    EXPECT_EQ(SeuilBordereau(QLatin1Char('M')), qor::Currency::fromUnits(5000));
    EXPECT_EQ(SeuilBordereau(QLatin1Char('D')), qor::Currency::fromUnits(5000));
    EXPECT_EQ(SeuilBordereau(QLatin1Char('T')), qor::Currency::fromUnits(50000));
    EXPECT_EQ(SeuilBordereau(QLatin1Char('E')), qor::Currency());
}

class Bordereaux : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, BIC, IBAN) VALUES "
                           "(991, '0750002B', '30004 00001 0000000001 12', 'BNPAFRPP', 'FR7630004000010000000001123')"));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 991 WHERE ETABLISSEMENT_ID = '0750002B'"));
        Sql(QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET NB_CHEQUES_MAX = 3, COMPTE_DEPOT_ID = 991"));
        Sql(QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX, "
                           "COMPTE_DEPOT_ID) VALUES (2, 991002, 'CARTE', 2, 991)"));
        Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) VALUES "
                           "(1, 'BNP', 'BNP PARIBAS', 'M', 1), (2, 'BT', 'BANQUE DE TAHITI', 'T', 2), "
                           "(3, 'UBS', 'UBS ZURICH', 'E', 3)"));
        Sql(QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (1, 'PAR', 'PARIS')"));
        Sql(QStringLiteral("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)"));
        metropole_ = Texte(QStringLiteral("SELECT CODE_METROPOLE FROM CONSTANTES WHERE CONSTANTES_ID = 1"));
        // An earlier run: slip 7.
        Recu(991800, 90, 10, "BANC", 1, 1);
        Sql(QStringLiteral("UPDATE ENCAISSEMENTS_COMPTABLES SET TYPE_BORDEREAU = 'BANC', NUMERO_BORDEREAU = 7, "
                           "DATE_EDITION = '2018-06-01 10:00:00' WHERE ENCAISSEMENT_COMPTABLE_ID = 991800"));
    }
    void TearDown() override {
        Sql(QStringLiteral("UPDATE CONSTANTES SET CODE_METROPOLE = '%1' WHERE CONSTANTES_ID = 1").arg(metropole_));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID = '0750002B'"));
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
        Sql(QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES"));
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 991"));
    }
    // A waiting receipt "A éditer" on the bank (kind) account; branch and town ids, 0 for none.
    static void Recu(long long id, int montant, int numero, const char* type, long long agence, long long ville) {
        const long long compte = QString::fromLatin1(type) == QLatin1String("CARTE") ? kCaisse : kBanque;
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "MONTANT, TIREUR, BORDEREAU, AGENCE_BANCAIRE_ID, VILLE_BANCAIRE_ID) VALUES (%1, %2, 2, %3, %4, "
                           "'TIREUR %2', 'O', %5, %6)")
                .arg(id)
                .arg(numero)
                .arg(compte)
                .arg(montant)
                .arg(agence ? QString::number(agence) : QStringLiteral("NULL"))
                .arg(ville ? QString::number(ville) : QStringLiteral("NULL")));
    }
    // Slip number by receipt number (0: still waiting).
    static std::map<int, int> Numeros() {
        std::map<int, int> r;
        qor::db::Query q(&Connexion(), QStringLiteral("SELECT NUMERO, COALESCE(NUMERO_BORDEREAU, 0) FROM "
                                                      "ENCAISSEMENTS_COMPTABLES WHERE NUMERO < 100 ORDER BY NUMERO"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) r[static_cast<int>(q.Fields(0).AsInteger())] = static_cast<int>(q.Fields(1).AsInteger());
        return r;
    }
    Poste poste;
    QString metropole_;
};

// A read that fails leaves its own text, a line break and the cause in the log, at its level and under
// its tag; the error goes on, except for the RIB, which is then reported missing.
TEST_F(Bordereaux, FailedReadsAreLoggedWithTheirText) {
    struct Ligne {
        char niveau;
        QString texte, tag;
    };
    std::vector<Ligne> journal;
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) { journal.push_back({niveau, texte, tag}); });
    TdmBordereaux dm(*poste.dm, College());
    const auto edition = QDateTime(QDate(2018, 6, 1), QTime(10, 0));
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE BORDEREAUX_CHEQUES TO BORDEREAUX_CHEQUES_ABSENTS");
    struct Remise {
        qor::db::Connection* admin;
        bool faite = false;
        void operator()() {
            if (!faite) admin->Execute("RENAME TABLE BORDEREAUX_CHEQUES_ABSENTS TO BORDEREAUX_CHEQUES");
            faite = true;
        }
        ~Remise() { (*this)(); }
    } remise{admin.get()};
    struct Cas {
        const char* quoi;
        std::function<void()> lire;
        char niveau;
        const char* texte;
        const char* tag;
    };
    const Cas cas[] = {
        {"tree", [&] { EXPECT_ANY_THROW(dm.ConstruireArbre(QStringLiteral("BANC"))); }, 'E',
         "LEDRIN : Erreur lors de la création de l'arbre des bordereaux chèques.\n", "TdmBordereaux.ConstruireArbre"},
        {"parameters", [&] { EXPECT_ANY_THROW(dm.ChargerParametres()); }, 'W',
         "LEDR : Echec à la lecture des paramètres de l'agence comptable.\n", "TdmBordereaux.IsSupportFarpi"},
        {"highest number", [&] { EXPECT_ANY_THROW(dm.NumeroBordMax(QStringLiteral("BANC"), QString::fromLatin1(kCollege))); },
         'E', "LEDR : erreur à la lecture du numéro maximum du bordereau. \n", "TdmBordereaux.NumeroBordMax"},
        {"RIB", [&] { EXPECT_FALSE(dm.RIBBordereau(QStringLiteral("BANC"), QString::fromLatin1(kCollege), edition)); }, 'E',
         "LEDR : erreur à la lecture des paramètres de l'agence. \n", "TdmBordereaux.RIBBordereau"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        journal.clear();
        c.lire();
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().niveau, c.niveau);
        EXPECT_TRUE(journal.back().texte.startsWith(QString::fromUtf8(c.texte))) << journal.back().texte.toStdString();
        EXPECT_GT(journal.back().texte.size(), QString::fromUtf8(c.texte).size());  // the cause follows
        EXPECT_EQ(journal.back().tag, QString::fromLatin1(c.tag));
    }
    remise();
    journal.clear();
    EXPECT_EQ(dm.ConstruireArbre(QStringLiteral("BANC")).size(), 1u);
    EXPECT_TRUE(journal.empty());
    poste.dm->SetLog(nullptr);
}

// Limit 3 with 100, 200, 6000, 7000, 50 and 5000: under 'M' the receipts below 5000 make slip n+1 and
// the others n+2; under 'D' there is no threshold and the slips follow the receipt numbers.
TEST_F(Bordereaux, RunByThreshold) {
    struct Cas {
        const char* metropole;
        std::map<int, int> attendus;
    };
    const Cas cas[] = {{"M", {{1, 8}, {2, 8}, {3, 9}, {4, 9}, {5, 8}, {6, 9}, {10, 7}}},
                       {"D", {{1, 8}, {2, 8}, {3, 8}, {4, 9}, {5, 9}, {6, 9}, {10, 7}}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.metropole);
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES WHERE NUMERO < 10"));
        const int montants[] = {100, 200, 6000, 7000, 50, 5000};
        for (int i = 0; i < 6; ++i) Recu(991801 + i, montants[i], i + 1, "BANC", 1, 1);
        Sql(QStringLiteral("UPDATE CONSTANTES SET CODE_METROPOLE = '%1' WHERE CONSTANTES_ID = 1").arg(QString::fromLatin1(c.metropole)));
        TdmBordereaux dm(*poste.dm, College());
        EditionBordereaux run(dm, QStringLiteral("BANC"), QString::fromLatin1(kCollege));
        EXPECT_EQ(run.Premier(), 8);
        EXPECT_EQ(run.Dernier(), 9);
        EXPECT_EQ(run.Nombre(), 6);
        run.Terminer();
        EXPECT_EQ(Numeros(), c.attendus);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE TYPE_BORDEREAU = 'BANC' "
                                        "AND COMPTE_DEPOT_ID = 991 AND DATE_EDITION = '%1'")
                             .arg(run.DateEdition().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))),
                  6);
    }
    // The tree: the college with both runs, the newest first.
    TdmBordereaux dm(*poste.dm, College());
    const auto arbre = dm.ConstruireArbre(QStringLiteral("BANC"));
    ASSERT_EQ(arbre.size(), 1u);
    EXPECT_EQ(arbre[0].etablissementId, kCollege);
    ASSERT_EQ(arbre[0].editions.size(), 2u);  // the last run and the earlier one
    EXPECT_EQ(arbre[0].editions.back(), QDateTime(QDate(2018, 6, 1), QTime(10, 0)));
    EXPECT_GT(arbre[0].editions[0], arbre[0].editions[1]);
    qor::Currency total;
    EXPECT_EQ(dm.ChargerGrilleDetail(QStringLiteral("BANC"), QString::fromLatin1(kCollege), arbre[0].editions[0], &total).size(), 6u);
    EXPECT_EQ(total, qor::Currency::fromUnits(18350));
    // The slip names the deposit account the run gave its receipts.
    const auto rib = dm.RIBBordereau(QStringLiteral("BANC"), QString::fromLatin1(kCollege), arbre[0].editions[0]);
    ASSERT_TRUE(rib);
    EXPECT_EQ(rib->id, 991);
    EXPECT_EQ(rib->bic, "BNPAFRPP");
    // Another user's establishments only: nothing of the college.
    TdmBordereaux autre(*poste.dm, College(), {QStringLiteral("0750001A")});
    EXPECT_TRUE(autre.ConstruireArbre(QStringLiteral("BANC")).empty());
}

// A TOM branch starts a slip before the limit; a cheque without branch or town stays waiting; a
// run never printed leaves every receipt waiting.
TEST_F(Bordereaux, PlacesMissingBankDataAndAbandonedRun) {
    Sql(QStringLiteral("UPDATE CONSTANTES SET CODE_METROPOLE = 'M' WHERE CONSTANTES_ID = 1"));
    Recu(991811, 10, 1, "BANC", 1, 1);
    Recu(991812, 20, 2, "BANC", 2, 1);  // TOM
    Recu(991813, 30, 3, "BANC", 3, 1);  // abroad, with the TOM one
    Recu(991814, 40, 4, "BANC", 1, 0);  // no town: not printable
    Recu(991815, 50, 5, "BANC", 0, 1);  // no branch
    TdmBordereaux dm(*poste.dm, College());
    {
        EditionBordereaux abandon(dm, QStringLiteral("BANC"), QString::fromLatin1(kCollege));
        EXPECT_EQ(abandon.Nombre(), 3);
    }
    EXPECT_EQ(Numeros(), (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {10, 7}}));
    EditionBordereaux run(dm, QStringLiteral("BANC"), QString::fromLatin1(kCollege));
    run.Terminer();
    EXPECT_EQ(Numeros(), (std::map<int, int>{{1, 8}, {2, 9}, {3, 9}, {4, 0}, {5, 0}, {10, 7}}));
    EXPECT_EQ(dm.ChargerGrilleDetail(QStringLiteral("BANC"), QString::fromLatin1(kCollege), std::nullopt).size(), 2u);
}

// "CARTE" with a limit of 2 over five receipts; without a parameter row of the kind for the
// establishment the run is refused, naming it, and nothing is written.
TEST_F(Bordereaux, CardsAndMissingParameters) {
    for (int i = 0; i < 5; ++i) Recu(991821 + i, 10 * (i + 1), i + 1, "CARTE", 0, 0);
    TdmBordereaux dm(*poste.dm, College());
    Sql(QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET COMPTE_DEPOT_ID = NULL WHERE TYPE_BORDEREAU = 'CARTE'"));
    try {
        EditionBordereaux run(dm, QStringLiteral("CARTE"), QString::fromLatin1(kCollege));
        ADD_FAILURE() << "run accepted";
    } catch (const EBordereau& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromLatin1(kCollege))) << e.Message().toStdString();
    }
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_EDITION IS NOT NULL")), 1);
    Sql(QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET COMPTE_DEPOT_ID = 991 WHERE TYPE_BORDEREAU = 'CARTE'"));
    EditionBordereaux run(dm, QStringLiteral("CARTE"), QString::fromLatin1(kCollege));
    run.Terminer();
    EXPECT_EQ(Numeros(), (std::map<int, int>{{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {10, 7}}));
}

// Two users run the slips of one kind at once: the second waits for the first, which commits,
// then reads the number it left, so no slip number is given twice.
TEST_F(Bordereaux, TwoRunsOfOneKind) {
    Sql(QStringLiteral("UPDATE CONSTANTES SET CODE_METROPOLE = 'M' WHERE CONSTANTES_ID = 1"));
    for (int i = 0; i < 3; ++i) Recu(991831 + i, 10, i + 1, "BANC", 1, 1);
    TdmBordereaux dm(*poste.dm, College());
    auto premier = std::make_unique<EditionBordereaux>(dm, QStringLiteral("BANC"), QString::fromLatin1(kCollege));
    EXPECT_EQ(premier->Premier(), 8);
    int secondPremier = 0, secondNombre = -1;
    std::string erreur;
    std::thread autre([&] {
        try {
            Poste b;
            TdmBordereaux dmB(*b.dm, College());
            EditionBordereaux run(dmB, QStringLiteral("BANC"), QString::fromLatin1(kCollege));
            secondPremier = run.Premier();
            secondNombre = run.Nombre();
            run.Terminer();
        } catch (const std::exception& e) {
            erreur = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    premier->Terminer();
    premier.reset();
    autre.join();
    EXPECT_EQ(erreur, "");
    EXPECT_EQ(secondNombre, 0);
    EXPECT_EQ(secondPremier, 9);  // after the committed slip 8
    EXPECT_EQ(Numeros(), (std::map<int, int>{{1, 8}, {2, 8}, {3, 8}, {10, 7}}));
}

}  // namespace
