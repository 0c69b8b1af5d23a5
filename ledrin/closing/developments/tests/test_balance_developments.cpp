// The balance developments against the real server: the line and total checks, the list's states on
// both tabs, the save by line state (an empty development for a nil balance, the development removed
// with its last line), a save refused whole (lines kept) when the balance is not made or another user
// saved since, and the statement read back with pdftotext (page numbers, "SOLDE NUL", the flag set
// only once printing completed and only for what is still true).
#include <thread>

#include "ledrin/closing/developments/balance_developments.h"
#include "ledrin/closing/developments/tests/support_developments.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

using namespace developments_test;
using namespace qor::ledrin::developments;
using qor::Currency;

namespace {

// A numero of -1 means no number and is stored as NULL. The line's key and Etat keep their
// defaults, -1 and 0, which is how the save recognises a line to insert. The text is read as
// Latin-1, so keep it to ASCII here.
TOperationDev Ligne(int annee, const char* texte, const char* debit, const char* credit, int numero = -1) {
    TOperationDev o;
    o.AnneeExercice = annee;
    o.Libelle = QString::fromLatin1(texte);
    o.Debit = C(debit);
    o.Credit = C(credit);
    o.Numero = numero;
    return o;
}

// The result points into the vector passed in. Called on a temporary list, it may only be compared
// with nullptr within the same expression; to read the account's fields, keep the list in a
// variable as `liste` does.
const CompteDev* Trouver(const std::vector<CompteDev>& l, long long id) {
    for (const CompteDev& c : l)
        if (c.compteId == id) return &c;
    return nullptr;
}

class DevSolde : public BaseDev {};

TEST(ControleLigneDev, ChecksInTheirOrder) {
    // The exercise is 2018 and each refused row has one thing wrong. A year of three or five
    // digits gives 492, an empty year or 2019 gives 493, a detail of spaces gives 494, and two
    // zero amounts give 890. 2018 itself passes, so the upper bound on the year is inclusive, and
    // either side alone may carry the amount.
    struct Cas {
        const char *annee, *detail, *debit, *credit;
        int message;
    } cas[] = {
        {"201", "Facture", "10", "0", 492},  {"20171", "Facture", "10", "0", 492}, {"", "Facture", "10", "0", 493},
        {"2019", "Facture", "10", "0", 493}, {"2017", "  ", "10", "0", 494},       {"2017", "Facture", "0", "0", 890},
        {"2018", "Facture", "0", "3", 0},    {"2016", "Facture", "10", "0", 0},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ControlerLigneDev(QString::fromLatin1(c.annee), QString::fromLatin1(c.detail), C(c.debit), C(c.credit), 2018),
                  c.message)
            << c.annee << " " << c.detail;
}

TEST(ControleSoldeDev, DetailNetsTheBalanceExactly) {
    // The lines net to 150 - 50 = 100, which equals 100 debit less 0 credit. One cent more on the
    // balance is enough for 510, so there is no tolerance.
    std::vector<TOperationDev> l{Ligne(2017, "a", "150", "0"), Ligne(2017, "b", "0", "50")};
    EXPECT_EQ(ControlerSoldeDev(l, C("100"), C("0")), 0);
    EXPECT_EQ(ControlerSoldeDev(l, C("100.01"), C("0")), 510);
    // Now 150 - 50 + 7 = 107, refused until Etat 1 takes the line out of the sum although it stays
    // in the vector.
    l.push_back(Ligne(2017, "c", "7", "0"));
    EXPECT_EQ(ControlerSoldeDev(l, C("100"), C("0")), 510);
    l.back().Etat = 1;  // deleted in the dialog
    EXPECT_EQ(ControlerSoldeDev(l, C("100"), C("0")), 0);
    // Both sides are compared as nets: no lines make 0, and so does 5 debit against 5 credit.
    EXPECT_EQ(ControlerSoldeDev({}, C("5"), C("5")), 0);
}

// Follows one account through insertion, change and deletion. On saving, a line at Etat 0 is
// inserted, at 2 updated and at 1 deleted; an inserted line comes back at 3.
TEST_F(DevSolde, ListStatesAndSaveByLineState) {
    Ecriture(kCollege, 5, 2, "100");  // 4671 (ZJUST) 100,00 debit
    TdmEtatDevSoldeCompte dm(*poste.dm, College());
    const long long zjust = Compte(kCollege, 5);
    auto liste = dm.SelectionnerComptes(OngletDev::Saisie);
    ASSERT_NE(Trouver(liste, zjust), nullptr);
    // "Oui" marks a balance that still has no detail. The state becomes empty once the saved lines
    // net it, as checked further down.
    EXPECT_EQ(Trouver(liste, zjust)->etat, "Oui");
    EXPECT_EQ(Trouver(liste, zjust)->SoldeDebiteur(), C("100"));
    EXPECT_TRUE(dm.AucunDeveloppement());

    dm.CompteCourant = zjust;
    // The lines as read go back to the save along with the edited ones, which lets it detect that
    // somebody else saved in between. Read them again before each new save, since the previous
    // ones no longer match what is stored.
    auto lues = dm.ChargerOperations();
    std::vector<TOperationDev> l{Ligne(2017, "Facture 12", "150", "0", 12), Ligne(2016, "Avoir", "0", "50")};
    const auto r = dm.EnregistrerOperations(l, lues);
    ASSERT_TRUE(r.enregistre) << r.texte.toStdString();
    // Ordering by key shows that the lines are inserted in the order of the vector. COALESCE makes
    // the missing number of the second line visible, because CONCAT_WS would otherwise skip a
    // NULL.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS(',', ANNEE_EXERCICE, COALESCE(NUMERO, 'null'), LIBELLE, DEBIT, CREDIT) "
                    "ORDER BY LIGNE_DEVELOPPEMENT_ID SEPARATOR '|') FROM LIGNES_DEVELOPPEMENTS"),
              "2017,12,Facture 12,150.0000,0.0000|2016,null,Avoir,0.0000,50.0000");
    // A new development starts with the printed flag at N and carries the account's reference and
    // establishment.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS(',', EDITE, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) FROM DEVELOPPEMENTS")),
              "N,990005,0750002B");
    // The save writes into the caller's vector: each inserted line receives its key and state 3.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_GT(l[0].LigneDeveloppementId, 0);
    EXPECT_EQ(l[1].Etat, 3);
    EXPECT_FALSE(dm.AucunDeveloppement());
    liste = dm.SelectionnerComptes(OngletDev::Saisie);
    EXPECT_EQ(Trouver(liste, zjust)->etat, "");
    ASSERT_NE(Trouver(dm.SelectionnerComptes(OngletDev::Document), zjust), nullptr);

    // Modified then every line deleted: the development goes with its last line.
    lues = dm.ChargerOperations();
    l = lues;
    // 170 - 70 is still 100, so the two changes pass the check together. Either one alone would
    // give 120 or 80 and be refused.
    l[0].Debit = C("170");
    l[0].Etat = 2;
    l[1].Credit = C("70");
    l[1].Etat = 2;
    ASSERT_TRUE(dm.EnregistrerOperations(l, lues).enregistre);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(DEBIT - CREDIT ORDER BY LIGNE_DEVELOPPEMENT_ID) FROM LIGNES_DEVELOPPEMENTS"),
              "170.0000,-70.0000");
    // The opposite entry has to come first: with every line deleted the detail nets to 0, which a
    // balance of 100 would not accept.
    Ecriture(kCollege, 2, 5, "100");  // the account now nil
    lues = dm.ChargerOperations();
    l = lues;
    for (TOperationDev& o : l) o.Etat = 1;
    ASSERT_TRUE(dm.EnregistrerOperations(l, lues).enregistre);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);
    // Deleted lines are also taken out of the caller's vector once the save succeeds.
    EXPECT_TRUE(l.empty());
}

// Saving no lines on a nil balance creates a development without lines, and that is what brings
// the account onto the Document tab. This differs from the previous test, where stored lines were
// deleted and the development went with them.
TEST_F(DevSolde, NilBalanceValidatedEmptyPrintsSoldeNul) {
    Ecriture(kCollege, 5, 2, "40");
    Ecriture(kCollege, 2, 5, "40");  // moved, nil
    TdmEtatDevSoldeCompte dm(*poste.dm, College());
    const long long zjust = Compte(kCollege, 5);
    auto liste = dm.SelectionnerComptes(OngletDev::Saisie);
    ASSERT_NE(Trouver(liste, zjust), nullptr);
    EXPECT_EQ(Trouver(liste, zjust)->etat, "");  // nil, no line: nothing to do
    EXPECT_EQ(Trouver(dm.SelectionnerComptes(OngletDev::Document), zjust), nullptr);
    dm.CompteCourant = zjust;
    std::vector<TOperationDev> vide;
    ASSERT_TRUE(dm.EnregistrerOperations(vide, dm.ChargerOperations()).enregistre);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_DEVELOPPEMENTS"), 0);
    ASSERT_NE(Trouver(dm.SelectionnerComptes(OngletDev::Document), zjust), nullptr);
    // Starts at false so that the true checked below can only come from Editer.
    bool imprime = false;
    ASSERT_EQ(dm.Editer(true, entete, Apercu(true), &imprime), 0);
    EXPECT_TRUE(imprime);
    const QString t = TextePdf(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("SOLDE NUL"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("DEVELOPPEMENT DU SOLDE DU COMPTE")));
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS"), "O");
}

// The counterpart of the ZJUST case above. Lines of 12 and -12 net the nil balance and are saved,
// yet an SJUST account at zero needs no statement: it stays off the Document tab and Editer
// returns 509.
TEST_F(DevSolde, SjustNettingZeroLeavesTheDocumentTab) {
    Ecriture(kCollege, 4, 2, "30");
    Ecriture(kCollege, 2, 4, "30");  // 4011 (SJUST) moved, nil
    TdmEtatDevSoldeCompte dm(*poste.dm, College());
    const long long sjust = Compte(kCollege, 4);
    dm.CompteCourant = sjust;
    std::vector<TOperationDev> l{Ligne(2017, "Aller", "12", "0"), Ligne(2017, "Retour", "0", "12")};
    ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
    const auto saisie = dm.SelectionnerComptes(OngletDev::Saisie);
    ASSERT_NE(Trouver(saisie, sjust), nullptr);
    EXPECT_EQ(Trouver(saisie, sjust)->etat, "");
    EXPECT_EQ(Trouver(dm.SelectionnerComptes(OngletDev::Document), sjust), nullptr);
    EXPECT_EQ(dm.Editer(false, entete, Apercu(true)), 509);  // no statement to print
}

TEST_F(DevSolde, RefusedSaveKeepsTheLines) {
    Ecriture(kCollege, 5, 2, "100");
    TdmEtatDevSoldeCompte dm(*poste.dm, College());
    dm.CompteCourant = Compte(kCollege, 5);
    // One cent short of 100. The refusal must leave the vector as it was, with key -1 and Etat 0:
    // a line already marked as saved would not be inserted when the corrected detail is saved
    // again.
    std::vector<TOperationDev> l{Ligne(2017, "Facture", "99.99", "0")};
    const auto r = dm.EnregistrerOperations(l, dm.ChargerOperations());
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, 510);
    EXPECT_EQ(r.texte, "Le solde des opérations saisies ne correspond pas au solde à justifier");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].LigneDeveloppementId, -1);
    EXPECT_EQ(l[0].Etat, 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);
}

TEST_F(DevSolde, TwoUsersDevelopOneAccount) {
    Ecriture(kCollege, 5, 2, "100");
    Poste autre;
    TdmEtatDevSoldeCompte a(*poste.dm, College()), b(*autre.dm, College());
    a.CompteCourant = b.CompteCourant = Compte(kCollege, 5);
    // Both users read an empty detail before either saves.
    const auto luesA = a.ChargerOperations();
    const auto luesB = b.ChargerOperations();
    std::vector<TOperationDev> la{Ligne(2017, "Premier", "100", "0")};
    // 60 + 40 nets the balance just as the first user's 100 does, so the refusal cannot come from
    // the amounts. It comes from B's empty reading no longer matching the stored line, and gives
    // 240 instead of 510.
    std::vector<TOperationDev> lb{Ligne(2017, "Second", "60", "0"), Ligne(2017, "Second bis", "40", "0")};
    ASSERT_TRUE(a.EnregistrerOperations(la, luesA).enregistre);
    const auto r = b.EnregistrerOperations(lb, luesB);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, 240);
    EXPECT_EQ(lb.size(), 2u);
    EXPECT_EQ(lb[0].Etat, 0);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(LIBELLE) FROM LIGNES_DEVELOPPEMENTS"), "Premier");
}

TEST_F(DevSolde, TwoUsersSaveAtOnceOneWaitsAndIsTold) {
    Ecriture(kCollege, 5, 2, "100");
    Poste autre;
    TdmEtatDevSoldeCompte a(*poste.dm, College()), b(*autre.dm, College());
    a.CompteCourant = b.CompteCourant = Compte(kCollege, 5);
    // B must read before the rows below are committed; otherwise its reading would already contain
    // A's line and there would be no conflict to report.
    const auto luesB = b.ChargerOperations();
    // A holds the account's lock while B's save starts; B waits for it, then finds A's lines.
    poste.dm->StartTrans(true);
    // The row lock lasts until CommitTrans. The two inserts that follow play the part of A's save
    // inside the same transaction, so B cannot see them before the commit.
    qor::db::Run(poste.dm->MyConnection(), QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE COMPTE_CG_ID = %1 FOR UPDATE")
                                               .arg(Compte(kCollege, 5)));
    qor::db::Run(poste.dm->MyConnection(),
                 QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE) VALUES (7, %1, 'N')")
                     .arg(Compte(kCollege, 5)));
    qor::db::Run(poste.dm->MyConnection(),
                 QStringLiteral("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, ANNEE_EXERCICE, "
                                "LIBELLE, DEBIT, CREDIT) VALUES (8, 7, 2017, 'Du premier', 100, 0)"));
    // Declared outside the thread and read only after join, so the two threads never touch it at
    // once. While the thread runs it uses B's connection and the main thread uses A's.
    ResultatDev r;
    std::thread t([&] {
        std::vector<TOperationDev> lb{Ligne(2017, "Du second", "100", "0")};
        r = b.EnregistrerOperations(lb, luesB);
    });
    // Gives B time to reach the lock. Should B start later than this, it finds the committed line
    // straight away and still returns 240, so a slow machine does not make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    poste.dm->CommitTrans();
    t.join();
    EXPECT_EQ(r.message, 240);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(LIBELLE) FROM LIGNES_DEVELOPPEMENTS"), "Du premier");
}

TEST_F(DevSolde, PageNumbersFromTheFirstPage) {
    TdmEtatDevSoldeCompte dm(*poste.dm, College());
    // Two accounts: 4671 with enough lines for two pages, 4011 with one line.
    Ecriture(kCollege, 5, 2, "35");
    // The entries of 35 and 5 are the totals of the lines saved below: 35 lines of 1, then one
    // line of 5.
    Ecriture(kCollege, 4, 2, "5");
    dm.CompteCourant = Compte(kCollege, 5);
    std::vector<TOperationDev> l;
    for (int i = 0; i < 35; ++i) l.push_back(Ligne(2017, "Facture", "1", "0", i + 1));
    ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
    dm.CompteCourant = Compte(kCollege, 4);
    std::vector<TOperationDev> l2{Ligne(2016, "Reste", "5", "0")};
    ASSERT_TRUE(dm.EnregistrerOperations(l2, dm.ChargerOperations()).enregistre);

    // A first page of 0 prints no page numbers at all.
    dm.PremierePage = 0;
    // With false as first argument the print covers both accounts, although CompteCourant is now
    // 4011.
    ASSERT_EQ(dm.Editer(false, entete, Apercu(true)), 0);
    EXPECT_FALSE(TextePdf(pdf).contains(QStringLiteral("Page :")));
    // Numbering starts at the given page: 4671's 35 lines take pages 5 and 6, and 4011 takes 7.
    // The checks for 4 and 8 pin down both ends.
    dm.PremierePage = 5;
    ASSERT_EQ(dm.Editer(false, entete, Apercu(true)), 0);
    const QString t = TextePdf(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Page : 5")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page : 6")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page : 7")));  // the second account runs on
    EXPECT_FALSE(t.contains(QStringLiteral("Page : 8")));
    EXPECT_FALSE(t.contains(QStringLiteral("Page : 4")));
    // This line belongs to the current exercise's statement; the test on the previous exercise
    // checks that it is absent.
    EXPECT_TRUE(t.contains(QStringLiteral("L'Agent comptable,")));
    // The handover documents' common header.
    EXPECT_TRUE(t.contains(QStringLiteral("Ministère : "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Académie :"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Edité le : "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Exercice : "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("DEVELOPPEMENT DU SOLDE DU COMPTE"))) << t.toStdString();
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(EDITE) FROM DEVELOPPEMENTS"), "O,O");
}

TEST_F(DevSolde, FlagOnlyForAPrintThatIsStillTrue) {
    Ecriture(kCollege, 5, 2, "100");
    TdmEtatDevSoldeCompte dm(*poste.dm, College());
    dm.CompteCourant = Compte(kCollege, 5);
    std::vector<TOperationDev> l{Ligne(2017, "Facture", "100", "0")};
    ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
    // Starts at true so that the false checked below must have been written by Editer.
    bool imprime = true;
    ASSERT_EQ(dm.Editer(true, entete, Apercu(false), &imprime), 0);  // shown, not printed
    EXPECT_FALSE(imprime);
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS"), "N");

    // Another user saves other lines while the preview is open: the print is no longer the truth.
    Poste autre;
    TdmEtatDevSoldeCompte b(*autre.dm, College());
    b.CompteCourant = dm.CompteCourant;
    // Built beforehand so that the wrappers below can change the data first and then print
    // normally.
    const auto apercu = Apercu(true);
    // The callback runs inside Editer, so B's save lands after the print was started and before
    // the flag can be set.
    ASSERT_EQ(dm.Editer(true, entete,
                        [&](qor::report::Report& r) {
                            auto lues = b.ChargerOperations();
                            auto lb = lues;
                            // Only the wording changes and the amount still nets the balance.
                            // Comparing totals would miss it, so the flag has to depend on the
                            // content of the lines.
                            lb[0].Libelle = QStringLiteral("Facture corrigée");
                            lb[0].Etat = 2;
                            // A failed ASSERT leaves only this lambda, so nothing would be printed
                            // and the checks after Editer would fail in turn.
                            ASSERT_TRUE(b.EnregistrerOperations(lb, lues).enregistre);
                            apercu(r);
                        },
                        &imprime),
              0);
    // Printing did complete: `imprime` reports that, while EDITE also requires the printed
    // statement to be still true.
    EXPECT_TRUE(imprime);
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS"), "N");
    // An entry validated on the account while the preview is open: the print no longer nets it.
    ASSERT_EQ(dm.Editer(true, entete,
                        [&](qor::report::Report& r) {
                            // The balance becomes 100.01 against lines of 100.
                            Ecriture(kCollege, 5, 2, "0.01");
                            apercu(r);
                        },
                        &imprime),
              0);
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS"), "N");
    // The opposite entry brings the balance back to 100, so the same lines are true again and the
    // next print sets the flag.
    Ecriture(kCollege, 2, 5, "0.01");
    ASSERT_EQ(dm.Editer(true, entete, Apercu(true), &imprime), 0);
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS"), "O");
    // A new entry on the account: the check of the next list puts the flag back.
    Ecriture(kCollege, 5, 2, "1");
    // Called for its side effect: building the list compares the balance, now 101, with the lines
    // and resets EDITE. The returned list is not needed.
    dm.SelectionnerComptes(OngletDev::Saisie);
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS"), "N");
}

TEST_F(DevSolde, PreviousExerciseNamesTheAccountTakingOver) {
    Sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (990060, '99468', 'Nouveau')");
    // 990005 is the reference of account 4671. Its COMPTE_EX_ANT leads to the reference numbered
    // 99468, the account that takes over.
    Sql("UPDATE COMPTES_REFERENCES_PLAN SET COMPTE_EX_ANT = 990060 WHERE COMPTE_REFERENCE_ID = 990005");
    Ecriture(kCollege, 5, 2, "10");
    Ecriture(kCollege, 4, 2, "10");
    qor::SessionContext ctx = College();
    ctx.exerciceCourant = false;
    TdmEtatDevSoldeCompte dm(*poste.dm, ctx, 0);
    // For an account that is not renumbered, the second argument chooses the answer: true gives an
    // empty string, so no mention need be printed, and false gives the account's own number.
    EXPECT_EQ(dm.CompteReprise(Compte(kCollege, 5), true), "99468");
    EXPECT_EQ(dm.CompteReprise(Compte(kCollege, 4), true), "");
    EXPECT_EQ(dm.CompteReprise(Compte(kCollege, 4), false), "4011");
    dm.CompteCourant = Compte(kCollege, 5);
    std::vector<TOperationDev> l{Ligne(2017, "Facture", "10", "0")};
    ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
    ASSERT_EQ(dm.Editer(true, entete, Apercu(true)), 0);
    // pdftotext -layout pads and breaks lines; simplified() folds that into single spaces so that
    // a whole sentence can be searched.
    const QString t = TextePdf(pdf).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("(Repris sur l'exercice suivant au compte 99468)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("documents d'accord pour opérations totalement exécutées")));
    // The previous exercise's statement carries the mention above and leaves out the accountant's
    // line.
    EXPECT_FALSE(t.contains(QStringLiteral("L'Agent comptable,")));
}

}  // namespace
