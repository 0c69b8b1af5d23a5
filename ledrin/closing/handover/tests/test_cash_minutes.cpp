// The cash minutes against the real server: the denominations of each zone bound by value (a row no
// field takes refused at opening, named), a count saved only when it equals the cash balance (one cent
// short refused and nothing stored), the active values by state, the scope of the agency, and two
// users saving one count (the second refused).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/cash_minutes.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// For literals that parse only: the optional is dereferenced directly.
Currency C(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Each test gets a fresh fixture, so `poste` is connected before SetUp reseeds the base and is
// still open when TearDown runs its check on a separate connection. Documents built on `poste`
// must therefore load their data inside the test body, after the reseeding.
class Caisse : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    void TearDown() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    // 2 notes of 50 euros and 3 coins of 0,20 euro, as the dialog gives them after a load.
    static std::vector<CompteNumeraire> Comptes(const std::vector<Numeraire>& n, int cinquante = 2, int vingtCentimes = 3) {
        // "50" is the 50 euro note, whereas 50 cents would be "050". The defaults make 2 x 50 + 3
        // x 0.20 = 100.60, the cash balance several tests build. The last field tells whether a
        // count was already stored for the denomination when it was loaded.
        std::vector<CompteNumeraire> r;
        for (const Numeraire& x : n)
            r.push_back({x.numeraireId, x.suffixe == QLatin1String("50") ? cinquante : x.suffixe == QLatin1String("020") ? vingtCentimes : 0,
                         x.nombre.has_value()});
        return r;
    }
    // Gives the non-zero counts as id:count pairs in id order, so "4:2,11:3" is two 50 euro notes
    // and three 20 cent coins. GROUP_CONCAT yields NULL over no rows, hence COALESCE to compare
    // with "". Inside the fixture this name hides handover_test::Compte.
    std::string Compte() {
        return Texte("SELECT COALESCE(GROUP_CONCAT(CONCAT(NUMERAIRE_ID, ':', NOMBRE) ORDER BY NUMERAIRE_ID), '') FROM "
                     "PVCAISSE WHERE NOMBRE <> 0")
            .toStdString();
    }
    Poste poste;
};

TEST(Numeraires, FieldsByValue) {
    // Whole euros keep their plain figure and cents take three digits, which keeps 0.50 ("050")
    // apart from 50 ("50"). An empty suffix means no entry field exists for that value, as with
    // 1000 euros or 200 francs.
    EXPECT_EQ(SuffixeEuro(C("500")), "500");
    EXPECT_EQ(SuffixeEuro(C("0.5")), "050");
    EXPECT_EQ(SuffixeEuro(C("0.01")), "001");
    EXPECT_EQ(SuffixeEuro(C("1000")), "");
    EXPECT_EQ(SuffixeFranc(C("10000")), "10000");
    EXPECT_EQ(SuffixeFranc(C("1")), "1");
    EXPECT_EQ(SuffixeFranc(C("200")), "");
    // A label made only of spaces counts as missing (570) and a zero amount is refused (571); one
    // cent is enough to pass (0).
    EXPECT_EQ(ControlerValeurActive(QStringLiteral("  "), C("1")), 570);
    EXPECT_EQ(ControlerValeurActive(QStringLiteral("Timbres"), C("0")), 571);
    EXPECT_EQ(ControlerValeurActive(QStringLiteral("Timbres"), C("0.01")), 0);
}

TEST_F(Caisse, TheZonesDenominations) {
    TdmPVCaisse euro(*poste.dm, College());
    const auto e = euro.OuvrirNumeraires();
    // The size is asserted, not just expected, because front() and back() on an empty list would
    // be undefined.
    ASSERT_EQ(e.size(), 15u);
    EXPECT_EQ(e.front().suffixe, "500");
    EXPECT_EQ(e.back().suffixe, "001");
    // PVCAISSE was emptied by the fixture, so a denomination never counted has no value at all,
    // which differs from a stored zero.
    EXPECT_FALSE(e.front().nombre);
    qor::SessionContext t = College();
    // This code alone switches the same college from euro to franc denominations.
    t.codeMetropole = QLatin1Char('T');
    TdmPVCaisse franc(*poste.dm, t);
    const auto f = franc.OuvrirNumeraires();
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f.front().suffixe, "10000");
    EXPECT_EQ(f[4].suffixe, "100");
    EXPECT_EQ(f[4].billetPiece, QLatin1Char('P'));
    // A Pacific-franc row of 200 francs no field takes: the dialog does not open, and says which.
    Sql("INSERT INTO NUMERAIRES (NUMERAIRE_ID, BILLET_PIECE, VALEUR_UNITAIRE, EXPRESSION) VALUES (99, 'P', 200, 'TOM')");
    QString refus;
    // A non-fatal check on purpose of the cleanup that follows: PreparerBase does not touch
    // NUMERAIRES, so row 99 has to be deleted here even when the check fails, or later franc tests
    // could not open their denominations.
    EXPECT_TRUE(franc.OuvrirNumeraires(&refus).empty());
    Sql("DELETE FROM NUMERAIRES WHERE NUMERAIRE_ID = 99");
    EXPECT_EQ(refus, "Les numéraires suivants n'ont pas de zone de saisie : 99 (200.00).");
}

TEST_F(Caisse, ACountIsSavedOnlyWhenItEqualsTheCash) {
    // Account 1 is the 5311 cash account. The default count is 100.60, so this balance of 100.59
    // is one cent away from it.
    Ecriture(kCollege, 1, 2, "100.59");
    TdmPVCaisse dm(*poste.dm, College());
    std::vector<TValeurActive> valeurs;
    dm.MemoriserChargement();  // as its dialog opens
    const auto n = dm.OuvrirNumeraires();
    // Scope 2 is what Portee(0) returns for the college. The refusal reports the ledger balance,
    // not the counted total.
    ResultatPVCaisse r = dm.Enregistrer(2, Comptes(n), valeurs);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, 483);
    EXPECT_EQ(r.solde, C("100.59"));
    EXPECT_EQ(Compte(), "");
    Ecriture(kCollege, 1, 2, "0.01");
    // The refused save stored nothing, so the state memorised before it still holds and the same
    // document can save again without reloading.
    r = dm.Enregistrer(2, Comptes(n), valeurs);
    EXPECT_TRUE(r.enregistre) << r.texte.toStdString();
    EXPECT_EQ(Compte(), "4:2,11:3");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PVCAISSE"), 15);  // zero counts stored too
    EXPECT_EQ(dm.MontantPVCaisse(), C("100.60"));
    // The next save updates them.
    Ecriture(kCollege, 1, 2, "50");
    // The rows have changed since the first load through this document's own save, so the state is
    // memorised again before the list is reopened.
    dm.MemoriserChargement();  // as its dialog opens
    const auto relu = dm.OuvrirNumeraires();
    // Index 3 is the 50 euro note, after 500, 200 and 100. Its count goes from 2 to 3: 150 + 0.60
    // = 150.60, which matches the cash once the extra 50 is entered.
    EXPECT_EQ(*relu[3].nombre, 2);
    EXPECT_TRUE(dm.Enregistrer(2, Comptes(relu, 3), valeurs).enregistre);
    EXPECT_EQ(Compte(), "4:3,11:3");
}

TEST_F(Caisse, ActiveValuesByState) {
    TdmPVCaisse dm(*poste.dm, College());
    dm.MemoriserChargement();  // as its dialog opens
    const auto n = dm.OuvrirNumeraires();
    std::vector<TValeurActive> v(3);
    v[0].libelle = QStringLiteral("Timbres");
    v[0].montant = C("12.5");
    v[1].libelle = QStringLiteral("Tickets");
    v[1].montant = C("30");
    v[2].libelle = QStringLiteral("Jamais");
    v[2].montant = C("1");
    v[2].etat = 1;  // added then removed
    // With no ledger entry the cash is zero, so an all-zero count is accepted and the test bears
    // on the active values alone.
    ASSERT_TRUE(dm.Enregistrer(2, Comptes(n, 0, 0), v).enregistre);
    // The save also tidies the caller's list: the line added then removed is dropped from it and
    // never reaches the table.
    ASSERT_EQ(v.size(), 2u);
    std::vector<TValeurActive> relu = dm.ChargerValeursActives();
    ASSERT_EQ(relu.size(), 2u);
    // Going through SetMontant is what marks a loaded line as modified (2); removal is marked by
    // setting the state to 1 directly. The save then updates the first line and deletes the
    // second.
    relu[0].SetMontant(C("13"));
    EXPECT_EQ(relu[0].etat, 2);
    relu[1].etat = 1;
    dm.MemoriserChargement();  // as its dialog opens
    ASSERT_TRUE(dm.Enregistrer(2, Comptes(dm.OuvrirNumeraires(), 0, 0), relu).enregistre);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(LIBELLE, ':', MONTANT)) FROM VALEURS_ACTIVES"), "Timbres:13.0000");
}

TEST_F(Caisse, TheAgencysScopeAndPrint) {
    Ecriture(kAgence, 1, 2, "60");
    Ecriture(kCollege, 1, 2, "40.60");
    // Agency and college together make 60 + 40.60 = 100.60, the default count. The annex's 1000
    // must stay out of the agency's scope, or the save below would be refused.
    Ecriture(kAnnexe, 1, 2, "1000");
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, PV_CAISSE) VALUES (1, '0750001A', 'C', 'N')");
    TdmPVCaisse dm(*poste.dm, Agence());
    EXPECT_EQ(dm.Portee(0), 0);
    EXPECT_EQ(dm.Portee(1), 0);
    TdmPVCaisse college(*poste.dm, College());
    EXPECT_EQ(college.Portee(0), 2);
    std::vector<TValeurActive> v;
    // Printing is possible only once a count is stored; the same call succeeds after the save.
    EXPECT_FALSE(dm.PeutImprimer(0));
    dm.MemoriserChargement();  // as its dialog opens
    ASSERT_TRUE(dm.Enregistrer(0, Comptes(dm.OuvrirNumeraires()), v).enregistre);  // 100,60 over both
    EXPECT_TRUE(dm.PeutImprimer(0));
    // An uncompleted print leaves the handover's flag at N, and only a completed one turns it to
    // O.
    dm.ApresImpression(false);
    EXPECT_EQ(Texte("SELECT PV_CAISSE FROM PASSATIONS"), "N");
    dm.ApresImpression(true);
    EXPECT_EQ(Texte("SELECT PV_CAISSE FROM PASSATIONS"), "O");
    EXPECT_EQ(dm.NomComptableAgence(QString::fromLatin1(kAgence)), "M. SORTANT");
}

TEST_F(Caisse, TwoUsersSaveOneCount) {
    Ecriture(kCollege, 1, 2, "100.60");
    Poste autre;
    TdmPVCaisse a(*poste.dm, College());
    TdmPVCaisse b(*autre.dm, College());
    // Both documents load before either saves, so b's picture of the count is out of date as soon
    // as a commits.
    a.MemoriserChargement();  // as its dialog opens
    const auto na = a.OuvrirNumeraires();
    b.MemoriserChargement();  // as its dialog opens
    const auto nb = b.OuvrirNumeraires();
    std::vector<TValeurActive> va, vb;
    ResultatPVCaisse rb;
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    std::thread t;
    // The probe is called in the course of a's save. It starts b's save on another thread and
    // returns only when the server shows b's connection waiting for the ETABLISSEMENTS row lock,
    // so the overlap does not depend on timing.
    a.sonde = [&] {
        t = std::thread([&] { rb = b.Enregistrer(2, Comptes(nb, 2, 3), vb); });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("%ETABLISSEMENTS%FOR UPDATE")));
    };
    const ResultatPVCaisse ra = a.Enregistrer(2, Comptes(na, 2, 3), va);
    // The join comes before rb is read, since the other thread writes it. b's count equals the
    // cash, so the refusal is 240 for changed data, not 483 for a wrong total.
    t.join();
    EXPECT_TRUE(ra.enregistre);
    EXPECT_FALSE(rb.enregistre);
    EXPECT_EQ(rb.message, 240);
    EXPECT_EQ(Compte(), "4:2,11:3");
}

// The minutes printed headless: the PDF's text (empty when not printed).
QString Imprimer(TdmPVCaisse& dm, int origine, int portee, bool* imprime, bool* accord) {
    // Qt keeps references to argc and argv for as long as the application object lives, so they
    // are static like the object, which is created once and only if none exists.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    // The directory and its PDF vanish when this function returns, so the text must be extracted
    // before that.
    QTemporaryDir dossier;
    QString pdf;
    qor::TEntetePage entete;
    entete.etablissementId = dm.Contexte().etablissementId;
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    // The callback runs only when the document agrees to print. Otherwise `pdf` stays empty, and
    // so does the returned text.
    entete.masqueMontant = QStringLiteral("0,.00");
    *accord = dm.Imprimer(origine, portee, entete, [&](qor::report::Report& r) {
        const auto doc = r.render();
        pdf = qor::report::runHeadless(r, *doc, {dossier.path(), true});
    }, imprime);
    if (pdf.isEmpty()) return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Layout mode keeps a row's columns on one line, and simplified() reduces each run of spaces
    // or line breaks to one space. A printed row can then be searched as "2 de 50.00 Euros
    // 100.00".
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

TEST_F(Caisse, TheMinutesPrinted) {
    Ecriture(kAgence, 1, 2, "60");
    Ecriture(kCollege, 1, 2, "40.60");
    // An entry with values I, debiting 861 and crediting 863 with 25: it feeds the portfolio part
    // of the minutes and leaves the cash total alone.
    Ecriture(kAgence, 3, 8, "25", "CF", QLatin1Char('I'));
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, PV_CAISSE) VALUES "
        "(1, '0750001A', 'C', '2018-06-20 10:00:00', 'N')");
    TdmPVCaisse dm(*poste.dm, Agence());
    // `accord` starts true so that the refusal has to change it.
    bool imprime = false, accord = true;
    EXPECT_TRUE(Imprimer(dm, 0, 0, &imprime, &accord).isEmpty());
    EXPECT_FALSE(accord);  // nothing counted yet: message 511
    std::vector<TValeurActive> v(1);
    v[0].libelle = QStringLiteral("Timbres");
    v[0].montant = C("12.5");
    dm.MemoriserChargement();  // as its dialog opens
    ASSERT_TRUE(dm.Enregistrer(0, Comptes(dm.OuvrirNumeraires()), v).enregistre);
    const QString t = Imprimer(dm, 0, 0, &imprime, &accord);
    EXPECT_TRUE(accord);
    EXPECT_TRUE(imprime);
    // The title carries the handover date of 20/06, not the working date of 15/06.
    EXPECT_TRUE(t.contains(QStringLiteral("PROCES-VERBAL DE CAISSE ET DE PORTEFEUILLE A LA DATE DU 20/06/2018"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("BILLETS :"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("2 de 50.00 Euros 100.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("3 de 0.20 Euro 0.60"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL 100.60"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("0750001A - LYCEE AGENCE Solde 531 = 60.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("0750002B - COLLEGE VOLTAIRE Solde 531 = 40.60"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Solde des comptes 531"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("SRH VOLTAIRE"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("- Timbres 12.50"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("- 861 Compte 861 25.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Solde créditeur des comptes 863 = 25.00"))) << t.toStdString();
    EXPECT_EQ(Texte("SELECT PV_CAISSE FROM PASSATIONS"), "O");
}

TEST_F(Caisse, AnAttachedEstablishmentsMinutesAndPacificFrancs) {
    Ecriture(kCollege, 1, 2, "40");
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE) VALUES "
        "(1, '0750002B', 'C', '2018-06-20 10:00:00')");
    TdmPVCaisse dm(*poste.dm, College());
    std::vector<TValeurActive> v;
    dm.MemoriserChargement();  // as its dialog opens
    // 200 coins of 0.20 make the 40.00 in the cash. The unusual quantity makes it easy to see
    // below that the attached establishment's minutes print amounts without counts.
    ASSERT_TRUE(dm.Enregistrer(2, Comptes(dm.OuvrirNumeraires(), 0, 200), v).enregistre);
    bool imprime = false, accord = false;
    const QString t = Imprimer(dm, 0, 2, &imprime, &accord);
    EXPECT_TRUE(t.contains(QStringLiteral("PROCES VERBAL DE CAISSE ET DE PORTEFEUILLE A LA DATE DU 20/06/2018"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Numéraire détaillé dans la caisse"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("de l'agence comptable"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("200 de 0.20"))) << t.toStdString();  // no quantities
    EXPECT_TRUE(t.contains(QStringLiteral("de 0.20 Euro 40.00"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Solde des comptes 531"))) << t.toStdString();
    // Under a change of accounting map the attached establishment counts its own cash: neither the
    // agency's phrase nor the agency's 531 caption.
    Sql("UPDATE PASSATIONS SET MOTIF = 'A'");
    const QString carte = Imprimer(dm, 0, 2, &imprime, &accord);
    EXPECT_FALSE(carte.contains(QStringLiteral("Numéraire détaillé dans la caisse"))) << carte.toStdString();
    EXPECT_FALSE(carte.contains(QStringLiteral("Solde des comptes 531"))) << carte.toStdString();
    Sql("UPDATE PASSATIONS SET MOTIF = 'C'");
    qor::SessionContext s = College();
    s.codeMetropole = QLatin1Char('T');
    // The euro counts and ledger lines are cleared so the franc part starts from nothing: one
    // 10000 and one 5000 note then equal the 15000 entered. With PVCAISSE empty, each count is
    // passed as not yet stored.
    Sql("DELETE FROM PVCAISSE");
    Sql("DELETE FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID >= 990000");
    Ecriture(kCollege, 1, 2, "15000");
    TdmPVCaisse franc(*poste.dm, s);
    std::vector<CompteNumeraire> comptes;
    franc.MemoriserChargement();  // as its dialog opens
    for (const Numeraire& n : franc.OuvrirNumeraires())
        comptes.push_back({n.numeraireId, n.suffixe == QLatin1String("10000") || n.suffixe == QLatin1String("5000") ? 1 : 0, false});
    ASSERT_TRUE(franc.Enregistrer(2, comptes, v).enregistre);
    // Origin 1 prints the ordinary document, which is dated from the session's working date and
    // not from the handover.
    const QString f = Imprimer(franc, 1, 0, &imprime, &accord);
    EXPECT_TRUE(f.contains(QStringLiteral("1 de 10 000.00 Francs 10 000.00"))) << f.toStdString();
    // Denominations counted as zero are printed too, and the currency name follows the face value:
    // "1.00 Franc" but "10 000.00 Francs".
    EXPECT_TRUE(f.contains(QStringLiteral("de 1.00 Franc 0.00"))) << f.toStdString();
    EXPECT_TRUE(f.contains(QStringLiteral("TOTAL 15 000.00"))) << f.toStdString();
    EXPECT_TRUE(f.contains(QStringLiteral("L'Ordonnateur"))) << f.toStdString();
    // The place and the date are two lines of the signature block.
    EXPECT_FALSE(f.contains(QStringLiteral(", le "))) << f.toStdString();
    EXPECT_TRUE(f.contains(QStringLiteral("le ") + s.dateTravail.toString(QStringLiteral("dd/MM/yyyy")))) << f.toStdString();
}

}  // namespace
