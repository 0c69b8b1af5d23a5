// Régisseur receipts awaiting posting: their list for one establishment and régisseur, and the
// corrections that remove a line or a receipt: only what a line counted goes back to its
// receivable, the receipt's amount and its journal's total follow, a receipt changed or posted since
// it was read is refused with nothing changed; two workstations correcting one receipt at once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>

#include "ledrin/receipts/cash_office/regisseur_receipts.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "framework/tools.h"
#include "platform/report/report_output.h"

using namespace receipts_test;
using namespace qor::ledrin::cash_office;
using qor::Currency;

namespace {

class Regisseur : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        for (const char* s : {"DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
                              "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000"})
            Sql(QString::fromLatin1(s));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND'), (991002, 'MARTIN')"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE) VALUES (991001, '0750002B', 'RR', 991001, 'O'), "
                           "(991002, '0750002B', 'RR', 991002, 'O')"));
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                           "TOTAL_JOURNAL) VALUES (991001, 991001, 1, 150), (991002, 991002, 1, 5)"));
        Creance(991101, "18CB200000010", 100, 60);  // its 'A' line of 60 counted
        Creance(991102, "18CB200000020", 100, 0);   // its 'R' line of 40 counted nowhere
        Creance(991103, "18CB200000030", 100, 50);  // the second receipt's 'A' line
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, COMPTE_CG_ID, "
                           "NUMERO, MONTANT, TIREUR, ETAT, NUMERO_CHEQUE) VALUES "
                           "(991201, 991001, 2, %1, 1, 100, 'DUPONT', 'R', 'CH1'), "
                           "(991202, 991001, 2, %1, 2, 50, 'ALBERT', 'A', ''), "
                           "(991203, 991002, 2, %1, 1, 5, 'AUTRE', 'A', '')").arg(kCaisse));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, CREANCE_ID, "
                           "MONTANT, ETAT) VALUES (991301, 991201, 991101, 60, 'A'), (991302, 991201, 991102, 40, 'R'), "
                           "(991303, 991202, 991103, 50, 'A')"));
    }
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_VAVUV"));
        Sql(QStringLiteral("DELETE FROM RECEPTIONS_VAVUV"));
    }
    static long long Total() {
        return static_cast<long long>(
            Texte(QStringLiteral("SELECT TOTAL_JOURNAL FROM RECEPTIONS_VAVUV WHERE RECEPTION_VAVUV_ID = 991001")).toDouble());
    }
    static QString Recu(long long id) {
        return Texte(QStringLiteral("SELECT CONCAT(ROUND(MONTANT), ETAT) FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = %1")
                         .arg(id));
    }
    Poste poste;
};

TEST_F(Regisseur, ListOfOneRegisseur) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    const auto liste = dm.DefinirRequeteGrilleVisu(QString::fromLatin1(kCollege), 991001, 1);
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].partieVersante, "ALBERT");  // by payer
    EXPECT_EQ(LibelleEtat(liste[1].etat), "A modifier");
    EXPECT_EQ(dm.DefinirRequeteGrilleVisu(QString::fromLatin1(kCollege), 991001, 0, QStringLiteral("CH1")).size(), 1u);
    EXPECT_EQ(dm.DefinirRequeteGrilleVisu(QStringLiteral("0750001A"), 991001).size(), 0u);
    EXPECT_TRUE(dm.ControlerEncaissement(991201, Currency::fromUnits(100)));
    EXPECT_FALSE(dm.ControlerEncaissement(991201, Currency::fromUnits(99)));
    EXPECT_EQ(dm.RechercherLignesEncaissement(991201).size(), 2u);
}

// Each removal: what the receivable keeps, the receipt left (amount and state), the journal total.
TEST_F(Regisseur, LineRemovedGivesBackOnlyWhatItCounted) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    struct Cas {
        long long ligne;
        int montantLu, message;
        long long creance, realise;
        const char* recu;
        long long total;
    };
    const Cas cas[] = {
        {991302, 39, 229, 991102, 0, "100R", 150},  // changed since read: nothing moves
        {991302, 40, 0, 991102, 0, "60A", 110},     // to correct: counted nowhere, nothing goes back
        {991301, 60, 0, 991101, 0, "0M", 50},       // admitted: its 60 go back
        {991301, 60, 219, 991101, 0, "0M", 50},     // gone
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ligne);
        EXPECT_EQ(dm.SupprimerLigneEncaissement(c.ligne, Currency::fromUnits(c.montantLu)), c.message);
        EXPECT_EQ(Realise(c.creance), c.realise);
        EXPECT_EQ(Recu(991201), QString::fromLatin1(c.recu));
        EXPECT_EQ(Total(), c.total);
    }
    EXPECT_EQ(Realise(991103), 50);  // the other receipt untouched
}

TEST_F(Regisseur, ReceiptDeletedOrPosted) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET DATE_VALIDATION = '2018-06-20' WHERE ENCAISSEMENT_VAVUV_ID = 991202"));
    EXPECT_EQ(dm.SupprimerEncaissement(991202, Currency::fromUnits(50)), 276);
    EXPECT_EQ(dm.SupprimerLigneEncaissement(991303, Currency::fromUnits(50)), 276);
    EXPECT_EQ(Realise(991103), 50);
    EXPECT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(90)), 229);
    EXPECT_EQ(Total(), 150);
    ASSERT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(100)), 0);
    EXPECT_EQ(Realise(991101), 0);   // its admitted line given back
    EXPECT_EQ(Realise(991102), 0);   // its line to correct had counted nothing
    EXPECT_EQ(Total(), 50);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = 991201")), 0);
    EXPECT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(100)), 219);
}

// A line on a receivable cancelled since gives nothing back, whether the line alone or its whole
// receipt goes: the same rule as the receipt window's save of a removed line.
TEST_F(Regisseur, DeletionGivesNothingBackToACancelledReceivable) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID IN (991101, 991103)"));
    ASSERT_EQ(dm.SupprimerLigneEncaissement(991303, Currency::fromUnits(50)), 0);
    EXPECT_EQ(Realise(991103), 50);
    ASSERT_EQ(dm.SupprimerEncaissement(991201, Currency::fromUnits(100)), 0);
    EXPECT_EQ(Realise(991101), 60);
    EXPECT_EQ(Total(), 0);
}

}  // namespace

// The receipt window's editing and save: the lines as read, changed in memory, saved at once.
namespace {

class Correction : public Regisseur {
  protected:
    EditionEncaissement Lire(long long id) {
        TdmEncaissementRegisseur dm(*poste.dm, College());
        return EditionDe(dm.RechercherLignesEncaissement(id));
    }
    static LigneEdition SurCreance(long long creance, const char* numero, int montant) {
        LigneEdition l;
        l.creanceId = creance;
        l.numeroCreance = QString::fromLatin1(numero);
        l.compteId = kCreances;
        l.montant = Currency::fromUnits(montant);
        return l;
    }
};

// Correcting the line to correct (40 'R' on 991102) and the admitted one: what each receivable counts
// afterwards, the receipt's state and amount, the journal's total.
TEST_F(Correction, SaveCountsWhatEachLineNowCounts) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    EditionEncaissement e = Lire(991201);
    ASSERT_EQ(e.lignes.size(), 2u);
    // The 'R' line is taken on its receivable for 45: it counts 45 from nothing.
    e.Prendre(1, SurCreance(991102, "18CB200000020", 45));
    // The admitted line goes down from 60 to 55.
    e.Prendre(0, SurCreance(991101, "18CB200000010", 55));
    EXPECT_EQ(e.Total(), Currency::fromUnits(100));
    ASSERT_TRUE(dm.EnregistrerEncaissement(991201, Currency::fromUnits(100), Currency::fromUnits(100), QStringLiteral("CH9"), e).Ok());
    EXPECT_EQ(Realise(991101), 55);
    EXPECT_EQ(Realise(991102), 45);
    EXPECT_EQ(Recu(991201), "100M");
    EXPECT_EQ(Total(), 150);
    EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO_CHEQUE FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = 991201")), "CH9");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = 991201 AND ETAT = 'M'")), 2);
}

// Removing lines: an 'R' line leaves its receivable, an 'A' line gives its amount back; a new line
// on the receivable of a removed line takes the stored row over; a changed amount moves the total.
TEST_F(Correction, RemovedLinesAndNewLines) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    EditionEncaissement e = Lire(991201);
    e.Retirer(1);  // the 'R' line of 40
    e.Retirer(0);  // the 'A' line of 60
    EXPECT_EQ(e.Total(), Currency());
    EXPECT_EQ(e.retirees.size(), 2u);
    // The removed admitted receivable is offered again with its 60 given back.
    const auto offertes = dm.RechercherCreances(QString::fromLatin1(kCollege), e, nullptr);
    const auto it = std::find_if(offertes.begin(), offertes.end(), [](const auto& c) { return c.creanceId == 991101; });
    ASSERT_NE(it, offertes.end());
    EXPECT_EQ(it->ResteARealiser(), Currency::fromUnits(100));
    e.Prendre(-1, SurCreance(991101, "18CB200000010", 110));  // more than what remains
    EXPECT_EQ(dm.EnregistrerEncaissement(991201, Currency::fromUnits(100), Currency::fromUnits(110), {}, e).texte,
              QStringLiteral("Dépassement du reste à réaliser de la créance 18CB200000010"));
    e.lignes.back().montant = Currency::fromUnits(90);
    e.ReprendreRetirees();
    ASSERT_EQ(e.lignes.size(), 1u);
    EXPECT_EQ(e.lignes[0].id, 991301);  // the stored row is updated, not deleted and inserted again
    EXPECT_EQ(e.retirees.size(), 1u);
    EXPECT_EQ(Realise(991101), 60);  // nothing written by the refused save
    ASSERT_TRUE(dm.EnregistrerEncaissement(991201, Currency::fromUnits(100), Currency::fromUnits(90), {}, e).Ok());
    EXPECT_EQ(Realise(991101), 90);
    EXPECT_EQ(Realise(991102), 0);  // the 'R' line had counted nothing
    EXPECT_EQ(Total(), 140);
    EXPECT_EQ(Recu(991201), "90M");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = 991201")), 1);
}

// Each refusal of the save, in its order, writes nothing.
TEST_F(Correction, RefusalsWriteNothing) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    struct Cas {
        int montant, montantLu;
        int message;
    };
    const Cas cas[] = {
        {0, 100, 161},   // not strictly positive
        {90, 100, 313},  // lines do not add up to the amount
        {100, 99, 240},  // amount changed since read
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        EditionEncaissement e = Lire(991201);
        if (c.montant == 0) {
            e.Retirer(1);
            e.Retirer(0);
        }
        const auto r = dm.EnregistrerEncaissement(991201, Currency::fromUnits(c.montantLu), Currency::fromUnits(c.montant), {}, e);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(Recu(991201), "100R");
        EXPECT_EQ(Total(), 150);
    }
    // A line changed by another user since it was read.
    EditionEncaissement e = Lire(991201);
    e.Prendre(1, SurCreance(991102, "18CB200000020", 40));
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 41 WHERE LIGNE_ENCAISSEMENT_ID = 991302"));
    EXPECT_EQ(dm.EnregistrerEncaissement(991201, Currency::fromUnits(100), Currency::fromUnits(100), {}, e).message, 240);
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 40 WHERE LIGNE_ENCAISSEMENT_ID = 991302"));
    // Its receivable cancelled meanwhile.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991102"));
    EXPECT_EQ(dm.EnregistrerEncaissement(991201, Currency::fromUnits(100), Currency::fromUnits(100), {}, e).texte,
              QStringLiteral("La créance 18CB200000020 a été annulée."));
    EXPECT_EQ(Realise(991102), 0);
    EXPECT_EQ(Recu(991201), "100R");
}

// The oldest year of an external-revenue series is settled first; every line of the receipt counts.
TEST(RegleAncienne, OldestOpenReceivableFirst) {
    const std::vector<CreanceSerie> serie = {
        {1, QStringLiteral("16CB400000011"), Currency::fromUnits(100), Currency::fromUnits(40)},
        {2, QStringLiteral("17CB400000011"), Currency::fromUnits(100), Currency()},
        {3, QStringLiteral("18CB400000011"), Currency::fromUnits(100), Currency()},
    };
    auto ligne = [](const char* n, int m) {
        LigneEdition l;
        l.numeroCreance = QString::fromLatin1(n);
        l.montant = Currency::fromUnits(m);
        return l;
    };
    struct Cas {
        const char* numero;
        std::vector<LigneEdition> lignes;
        const char* propose;
    };
    const Cas cas[] = {
        {"16CB400000011", {}, ""},                                          // the oldest: accepted
        {"18CB400000011", {}, "16CB400000011"},                             // a later year: the oldest proposed
        {"17CB400000011", {ligne("16CB400000011", 60)}, ""},                // the receipt settles the oldest
        {"17CB400000011", {ligne("16CB400000011", 30)}, "16CB400000011"},   // leaves it open
        // Two lines together settle the oldest, whichever comes last.
        {"17CB400000011", {ligne("16CB400000011", 30), ligne("16CB400000011", 30)}, ""},
        {"17CB400000011", {ligne("16CB400000011", 60), ligne("18CB400000011", 10)}, ""},
        {"18CB400000011", {ligne("16CB400000011", 60)}, "17CB400000011"},
        {"18CB200000011", {}, ""},  // not an external revenue
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(RegleCreanceAncienne(QString::fromLatin1(c.numero), serie, c.lignes), QString::fromLatin1(c.propose));
    }
    EXPECT_EQ(RegleCreanceAncienne(QStringLiteral("18CB400000011"), {}, {}), QString());
    const std::vector<LigneEdition> deux = {ligne("17CB400000011", 10), ligne("18CB400000011", 10), ligne("18CB200000011", 5)};
    EXPECT_TRUE(CreancePlusRecenteUtilisee(deux, 0));
    EXPECT_FALSE(CreancePlusRecenteUtilisee(deux, 1));
    EXPECT_FALSE(CreancePlusRecenteUtilisee(deux, 2));
}

TEST_F(Correction, SeriesAndLookups) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    Creance(991110, "17CB400000099", 100, 0, kCreances, "4");
    Creance(991111, "18CB400000099", 100, 0, kCreances, "4");
    Creance(991112, "16CB400000099", 100, 100, kCreances, "4");  // settled: no longer a candidate
    const auto serie = dm.RechercherCreancesSerie(QStringLiteral("CB400000099"));
    ASSERT_EQ(serie.size(), 2u);
    EXPECT_EQ(serie[0].numero, "17CB400000099");
    EXPECT_EQ(dm.RechercherRegisseurs(QString::fromLatin1(kCollege)).size(), 2u);
    EXPECT_EQ(dm.RechercherNumCheques(QString::fromLatin1(kCollege), 991001), QStringList{QStringLiteral("CH1")});
    // A moved line fails its check; the line as read passes.
    EditionEncaissement e = Lire(991201);
    EXPECT_TRUE(dm.ControlerLigneEncaissement(e.lignes[0]));
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET CREANCE_ID = 991103 WHERE LIGNE_ENCAISSEMENT_ID = 991301"));
    EXPECT_FALSE(dm.ControlerLigneEncaissement(e.lignes[0]));
}

// Two workstations read one receipt, each corrects its two lines its own way, and both save in the
// same moment: one save stands whole, the other gets 240 and nothing of it is kept (no amount, cheque
// number or line of its own, no receivable counting its lines).
TEST_F(Correction, TwoWorkstationsCorrectOneReceiptAtOnce) {
    Poste autre;
    TdmEncaissementRegisseur un(*poste.dm, College()), deux(*autre.dm, College());
    struct Saisie {
        int admise, corrigee;  // the new amounts of the 'A' line on 991101 and the 'R' line on 991102
        const char* cheque;
    };
    const Saisie saisies[] = {{55, 45, "CHUN"}, {70, 30, "CHDEUX"}};
    EditionEncaissement e1 = EditionDe(un.RechercherLignesEncaissement(991201));
    EditionEncaissement e2 = EditionDe(deux.RechercherLignesEncaissement(991201));
    for (auto [e, s] : {std::pair{&e1, saisies[0]}, std::pair{&e2, saisies[1]}}) {
        e->Prendre(0, SurCreance(991101, "18CB200000010", s.admise));
        e->Prendre(1, SurCreance(991102, "18CB200000020", s.corrigee));
    }
    std::atomic<bool> depart{false};
    ResultatEnregistrement r1, r2;
    const Currency cent = Currency::fromUnits(100);
    std::thread t1([&] {
        while (!depart) std::this_thread::yield();
        r1 = un.EnregistrerEncaissement(991201, cent, cent, QString::fromLatin1(saisies[0].cheque), e1);
    });
    std::thread t2([&] {
        while (!depart) std::this_thread::yield();
        r2 = deux.EnregistrerEncaissement(991201, cent, cent, QString::fromLatin1(saisies[1].cheque), e2);
    });
    depart = true;
    t1.join();
    t2.join();
    ASSERT_NE(r1.Ok(), r2.Ok()) << r1.message << " " << r2.message;
    EXPECT_EQ((r1.Ok() ? r2 : r1).message, 240);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_FALSE(autre.dm->InTransaction());
    const Saisie& gagnante = saisies[r1.Ok() ? 0 : 1];
    EXPECT_EQ(Realise(991101), gagnante.admise);
    EXPECT_EQ(Realise(991102), gagnante.corrigee);
    EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO_CHEQUE FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = 991201")),
              QString::fromLatin1(gagnante.cheque));
    EXPECT_EQ(Recu(991201), "100M");
    EXPECT_EQ(Total(), 150);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = 991201")), 2);
    EXPECT_EQ(Entier(QStringLiteral("SELECT ROUND(SUM(MONTANT)) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = 991201 "
                                    "AND CREANCE_ID = 991101")),
              gagnante.admise);
    // The refused workstation, reading the receipt again, corrects it from what now stands.
    EditionEncaissement relue = EditionDe((r1.Ok() ? deux : un).RechercherLignesEncaissement(991201));
    ASSERT_EQ(relue.lignes.size(), 2u);
    EXPECT_EQ(relue.Total(), cent);
}

}  // namespace

namespace {

// The printed list read back by pdftotext: each receipt's columns on its first line only, the
// states as texts, the general total counting each receipt once.
TEST_F(Regisseur, PrintedListCountsEachReceiptOnce) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_regisseur_receipts";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) "
                       "VALUES (991001, %1)").arg(kLiaison));
    TdmEncaissementRegisseur dm(*poste.dm, College());
    const auto regie = dm.RechercherEnTeteListe(QString::fromLatin1(kCollege), 991001);
    Sql(QStringLiteral("DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID = 991001"));
    ASSERT_TRUE(regie);
    EXPECT_EQ(regie->regisseur, "DURAND");
    EXPECT_EQ(regie->compteHabilitation, "4632");
    qor::Currency total;
    auto q = dm.RechercherDonneesReport(QString::fromLatin1(kCollege), {}, 0, 991001, total);
    EXPECT_EQ(total, Currency::fromUnits(150));  // 100 on two lines, 50 on one
    qor::TEntetePage entete;
    entete.etablissementId = QString::fromLatin1(kCollege);
    entete.exercice = 2018;
    auto etat = CreerListeEncaissementsRegisseur(*q, entete, *regie, total);
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/liste.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    // Compatibility form: the PDF fonts write "fi" as one ligature.
    const QString texte = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(texte.contains(QStringLiteral("LISTES DES ENCAISSEMENTS REGISSEURS EN ATTENTE")));
    EXPECT_EQ(texte.count(QStringLiteral("DUPONT")), 1);  // the receipt's payer on its first line only
    EXPECT_EQ(texte.count(QStringLiteral("A modifier")), 2);
    EXPECT_TRUE(texte.contains(QStringLiteral("Admis")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Total général")));
    EXPECT_TRUE(texte.simplified().contains(qor::MontantToStr(Currency::fromUnits(150))));
    // Another cheque number: nothing.
    EXPECT_FALSE(dm.RechercherDonneesReport(QString::fromLatin1(kCollege), QStringLiteral("AUTRE"), 0, 991001, total)->RecordCount());
    EXPECT_EQ(total, Currency());
}

}  // namespace
