// The layouts' data module on the test base: what a save stores for each kind of class, what it
// refuses (and writes nothing), the accounts it offers, a save racing another workstation's, and the
// balance print reading the stored layout.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "framework/report_heading.h"
#include "ledrin/closing/balance_layouts/tests/support_balance_layouts.h"
#include "ledrin/ledger/balance_report.h"
#include "ledrin/ledger/balances.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

using namespace balance_layouts_test;
using namespace qor::ledrin::balance_layouts;

namespace {

class Layouts : public BaseLayouts {};

QStringList Textes(const std::vector<TObjComptes>& l) {
    QStringList r;
    for (const auto& c : l) r << c.Texte;
    return r;
}

// Each case saves a new layout, then reads it twice: from the tables, for what was stored, and
// through Lister, for the words the user sees.
TEST_F(Layouts, WhatASaveStoresForEachKindOfClass) {
    struct Cas {
        const char* nom;
        ModesClasses modes;
        int classe;  // the class given accounts (0: none)
        std::vector<long long> comptes;
        const char* stockee;  // "code:modes:accounts"
        QStringList liste;    // the list's words
    };
    const std::vector<Cas> cas = {
        {"class level, a selection of two, the rest not printed", {2, 3, 3, 4, 3, 3, 3, 3}, 4,
         {Compte(kCollege, 4), Compte(kCollege, 5)}, "A:2,3,3,4,3,3,3,3:2",
         {"Classe", "-", "-", "Sélection", "-", "-", "-", "-"}},
        {"a selection without accounts prints every account", {1, 1, 1, 4, 1, 1, 1, 1}, 0, {}, "A:1,1,1,1,1,1,1,1:0",
         {"Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "Comptes"}},
        {"accounts of a class not printed are not kept", {1, 1, 1, 1, 1, 3, 1, 1}, 6, {Compte6(1), Compte6(3)},
         "A:1,1,1,1,1,3,1,1:0", {"Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "-", "Comptes", "Comptes"}},
        {"nor those of a class at class level", {1, 1, 1, 1, 2, 1, 1, 1}, 5, {Compte(kCollege, 1)},
         "A:1,1,1,1,2,1,1,1:0", {"Comptes", "Comptes", "Comptes", "Comptes", "Classe", "Comptes", "Comptes", "Comptes"}},
        {"an unknown mode is stored as every account", {9, 1, 1, 1, 1, 1, 1, 1}, 0, {}, "A:1,1,1,1,1,1,1,1:0",
         {"Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "Comptes", "Comptes"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Emptying the tables for each case lets the code be used again and makes the case's
        // layout the only one.
        PreparerLayouts();
        TdmBalancesPersos dm(*poste.dm, College());
        // The code goes in as " a " and is expected as "A" in each case, so trimming and upper
        // case are checked along the way.
        const auto r = dm.Enregistrer(-1, QStringLiteral(" a "), c.modes, c.classe ? Selection(c.classe, c.comptes)
                                                                                   : ListesComptes{});
        ASSERT_TRUE(r.enregistre) << r.message.toStdString();
        EXPECT_EQ(Stockees(), QStringList{QString::fromUtf8(c.stockee)});
        const auto liste = dm.Lister();
        ASSERT_EQ(liste.size(), 1u);
        EXPECT_EQ(liste[0].BalanceId, r.id);
        QStringList mots;
        // The words come from the modes read back, not from those given: the unknown mode 9 was
        // stored as 1 and so reads "Comptes".
        for (int m : liste[0].Modes) mots << TdmBalancesPersos::TexteMode(m);
        EXPECT_EQ(mots, c.liste);
    }
}

TEST_F(Layouts, RefusedSavesWriteNothing) {
    TdmBalancesPersos dm(*poste.dm, College());
    // This layout serves twice: it holds the code that the duplicate case asks for, and it is the
    // one row that must come through each refusal unchanged.
    ASSERT_TRUE(dm.Enregistrer(-1, QStringLiteral("EXISTE"), {1, 1, 1, 1, 1, 1, 1, 1}, {}).enregistre);
    const QStringList avant = Stockees();
    struct Cas {
        const char* nom;
        const char* code;
        ModesClasses modes;
        int classe;
        long long compte;
        QString message;
    };
    // The four account cases share one message: the user is told the same thing whether the
    // account is gone, inactive, of another class or of another establishment.
    const QString compteRefuse = QStringLiteral(
        "Un compte sélectionné n'existe plus ou ne peut figurer dans cette balance. Veuillez re-essayer.");
    // Each case breaks a single rule, so the message tells which check refused it. "ABCDEFGHIJK"
    // has 11 characters, one over the limit, and "existe" is answered with the stored spelling,
    // "EXISTE".
    const std::vector<Cas> cas = {
        {"blank code", "   ", {1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, "Vous devez renseigner le code de la balance."},
        {"eight classes not printed", "X", {3, 3, 3, 3, 3, 3, 3, 3}, 0, 0, "Au moins une classe doit être éditée."},
        {"a code in use, any case", "existe", {1, 1, 1, 1, 1, 1, 1, 1}, 0, 0,
         "Le code de balance personnalisée : EXISTE est déjà utilisé. Utilisez un autre code ou annulez la saisie."},
        {"an inactive-value account", "X", {1, 1, 1, 1, 1, 1, 1, 4}, 8, Compte(kCollege, 3), compteRefuse},
        {"another establishment's account", "X", {1, 1, 1, 4, 1, 1, 1, 1}, 4, Compte(kAgence, 4), compteRefuse},
        {"an account of another class", "X", {1, 1, 1, 4, 1, 1, 1, 1}, 4, Compte(kCollege, 1), compteRefuse},
        {"an account that no longer exists", "X", {1, 1, 1, 4, 1, 1, 1, 1}, 4, 12345678, compteRefuse},
        {"a code too long", "ABCDEFGHIJK", {1, 1, 1, 1, 1, 1, 1, 1}, 0, 0,
         "Le code de la balance ne doit pas dépasser 10 caractères."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto r = dm.Enregistrer(-1, QString::fromLatin1(c.code), c.modes,
                                      c.classe ? Selection(c.classe, {c.compte}) : ListesComptes{});
        EXPECT_FALSE(r.enregistre);
        EXPECT_EQ(r.message, c.message);
        // Compared after each case, so a refusal that left a row behind is caught under the name
        // of its own case.
        EXPECT_EQ(Stockees(), avant);
    }
    // The same code in another establishment is its own.
    TdmBalancesPersos agence(*poste.dm, Agence());
    EXPECT_TRUE(agence.Enregistrer(-1, QStringLiteral("EXISTE"), {1, 1, 1, 1, 1, 1, 1, 1}, {}).enregistre);
}

TEST_F(Layouts, AccountsOfferedLeaveOutTheInactiveValues) {
    TdmBalancesPersos dm(*poste.dm, College());
    EXPECT_EQ(dm.RacineValeursInactives(), "86");
    const ListesComptes tous = dm.ChargerComptes(-1, false);
    // The index is the class less one: tous[0] is class 1, where the base has no account to offer,
    // and tous[4] is class 5.
    EXPECT_TRUE(tous[0].empty());
    EXPECT_EQ(Textes(tous[1]), QStringList{"2184 - Compte 2184"});
    EXPECT_EQ(Textes(tous[3]), (QStringList{"4011 - Compte 4011", "4671 - Compte 4671"}));
    EXPECT_EQ(Textes(tous[4]), (QStringList{"5151 - Compte 5151", "5311 - Compte 5311"}));
    EXPECT_EQ(Textes(tous[5]), (QStringList{"6061 - Fournitures", "6063 - Entretien"}));
    EXPECT_TRUE(tous[7].empty());  // 861 and 863 lie under the inactive-value root
    // Without a stored layout nothing can be selected, whatever the class.
    for (const auto& l : dm.ChargerComptes(-1, true)) EXPECT_TRUE(l.empty());

    // Choosing 5311 in class 5 splits that class between the two lists: 5311 is then found among
    // the selected accounts and 5151 alone stays available.
    const auto r = dm.Enregistrer(-1, QStringLiteral("B"), {1, 1, 1, 1, 4, 1, 1, 1}, Selection(5, {Compte(kCollege, 1)}));
    ASSERT_TRUE(r.enregistre);
    EXPECT_EQ(Textes(dm.ChargerComptes(r.id, true)[4]), QStringList{"5311 - Compte 5311"});
    EXPECT_EQ(Textes(dm.ChargerComptes(r.id, false)[4]), QStringList{"5151 - Compte 5151"});
    // Class 4 is not in selection, so both its accounts are still offered.
    EXPECT_EQ(dm.ChargerComptes(r.id, false)[3].size(), 2u);
}

TEST_F(Layouts, ModifyReplacesTheSelectionAndDeleteRemovesAll) {
    TdmBalancesPersos dm(*poste.dm, College());
    const auto r = dm.Enregistrer(-1, QStringLiteral("M"), {1, 1, 1, 4, 1, 1, 1, 1}, Selection(4, {Compte(kCollege, 4)}));
    ASSERT_TRUE(r.enregistre);
    // The layout and its accounts as a dialog would have read them before the change. The same
    // reading goes into the later saves, where it is out of date.
    const TBalancePerso lu = dm.Lire(r.id);
    const ListesComptes luSel = dm.ChargerComptes(r.id, true);
    // Class 4 goes back to every account while class 6 takes the selection, so the account stored
    // for class 4 has to disappear with its mode.
    const auto m = dm.Enregistrer(r.id, QStringLiteral("M"), {1, 1, 1, 1, 1, 4, 1, 1}, Selection(6, {Compte6(3)}), lu, luSel);
    ASSERT_TRUE(m.enregistre) << m.message.toStdString();
    EXPECT_EQ(Stockees(), QStringList{"M:1,1,1,1,1,4,1,1:1"});
    // With the count of 1 above, this shows that 6063 took the place of the class 4 account and
    // was not added beside it.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM BALANCES_COMPTES")), Compte6(3));
    // A second save from the same reading finds the layout changed since: refused, nothing written.
    const auto encore = dm.Enregistrer(r.id, QStringLiteral("M"), {2, 1, 1, 1, 1, 1, 1, 1}, {}, lu, luSel);
    EXPECT_FALSE(encore.enregistre);
    EXPECT_EQ(encore.message, qor::EConcurrence::Texte());
    EXPECT_EQ(Stockees(), QStringList{"M:1,1,1,1,1,4,1,1:1"});
    EXPECT_TRUE(dm.SupprimerBalance(r.id));
    EXPECT_TRUE(Stockees().isEmpty());
    // Stockees counts accounts through their layout and would not show rows left without one, so
    // the table is counted directly.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM BALANCES_COMPTES")), 0);
    // The second call finds nothing to delete and says so without an error.
    EXPECT_FALSE(dm.SupprimerBalance(r.id));
    // Modifying a layout deleted meanwhile is refused.
    EXPECT_FALSE(dm.Enregistrer(r.id, QStringLiteral("M"), {1, 1, 1, 1, 1, 1, 1, 1}, {}, lu, luSel).enregistre);
    EXPECT_TRUE(Stockees().isEmpty());
}

// B has saved the code and not yet committed when A's save checks it: A waits for B, then is refused.
TEST_F(Layouts, ADuplicateCodeSavedMeanwhileByAnotherWorkstationIsRefused) {
    // A second workstation with its own connection: the wait under test needs two separate
    // transactions.
    Poste autre;
    TdmBalancesPersos a(*poste.dm, College()), b(*autre.dm, College());
    const ListesComptes comptesA = a.ChargerComptes(-1, false);  // A's dialog is open
    bool sondee = false;
    // The probe runs once the checks have passed. The refusal must come from the checks, so it has
    // to stay false to the end.
    a.SetSondeAvantEcriture([&] { sondee = true; });
    autre.dm->StartTrans(true);
    // The row names no mode, so the eight 1s expected at the end are the columns' defaults. It
    // also tells B's row from A's, which asked for a selection in class 4.
    qor::db::Run(autre.dm->MyConnection(),
                 QStringLiteral("INSERT INTO BALANCES (BALANCE_ID, ETABLISSEMENT_ID, CODE) VALUES (77, '%1', 'DOUBLE')")
                     .arg(QString::fromLatin1(kCollege)));
    ResultatBalance r;
    std::thread t([&] {
        // A types the code in lower case: it is compared in upper case, and the message names
        // "DOUBLE".
        r = a.Enregistrer(-1, QStringLiteral("double"), {1, 1, 1, 4, 1, 1, 1, 1}, Selection(4, {comptesA[3][0].CompteId}));
    });
    // Leaves A's thread time to reach its check while B's row is still uncommitted.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    autre.dm->CommitTrans();
    // The thread writes r, which may be read only after the join.
    t.join();
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, TdmBalancesPersos::TexteCodeDuplique(QStringLiteral("DOUBLE")));
    EXPECT_EQ(Stockees(), QStringList{"DOUBLE:1,1,1,1,1,1,1,1:0"});
    EXPECT_FALSE(sondee);
}

// The other way round: A has passed its checks (the probe) when B saves the same code; B waits for
// A's commit and is refused.
TEST_F(Layouts, TheSecondOfTwoSavesOfOneCodeWaitsAndIsTold) {
    Poste autre;
    TdmBalancesPersos a(*poste.dm, College()), b(*autre.dm, College());
    ResultatBalance rb;
    // Declared outside the probe because the thread outlives it: B waits for A's commit, which
    // comes after the probe returns. Joining inside the probe would block both saves for good.
    std::thread t;
    a.SetSondeAvantEcriture([&] {
        t = std::thread([&] { rb = b.Enregistrer(-1, QStringLiteral("MEME"), {2, 1, 1, 1, 1, 1, 1, 1}, {}); });
        // Holds A between its checks and its writes while B starts its own save of the same code.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    const auto ra = a.Enregistrer(-1, QStringLiteral("MEME"), {1, 1, 1, 1, 1, 1, 1, 1}, {});
    t.join();
    EXPECT_TRUE(ra.enregistre);
    EXPECT_FALSE(rb.enregistre);
    EXPECT_EQ(rb.message, TdmBalancesPersos::TexteCodeDuplique(QStringLiteral("MEME")));
    // Class 1 in mode 1 is A's value. B asked for 2, so the row left is the first save's and was
    // not overwritten.
    EXPECT_EQ(Stockees(), QStringList{"MEME:1,1,1,1,1,1,1,1:0"});
}

// The final "-" sends the text to standard output, where it is read back; -layout keeps the
// columns in place. If the tool cannot start, the result is an empty text.
QString TextePdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(Layouts, TheBalancePrintReadsTheStoredLayout) {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    // Printing to PDF needs a Qt GUI application, and a process may hold only one, so an existing
    // one is used. It keeps references to argc and argv, hence the statics.
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    // Both entries touch classes 4 and 5, so the four accounts have movements. One missing from
    // the print was left out by the layout, not for want of an amount.
    Ecriture(kCollege, 5, 2, "100");  // 4671 / 5151
    Ecriture(kCollege, 4, 1, "40");   // 4011 / 5311
    TdmBalancesPersos dm(*poste.dm, College());
    // Class 4: 4671 alone; class 5 left out.
    ASSERT_TRUE(dm.Enregistrer(-1, QStringLiteral("CLOTURE"), {1, 1, 1, 4, 3, 1, 1, 1}, Selection(4, {Compte(kCollege, 5)}))
                    .enregistre);
    qor::ledrin::ledger::TdmBalances balances(*poste.dm, College());
    const auto offertes = balances.BalancesPersos();
    ASSERT_EQ(offertes.size(), 1u);
    qor::ledrin::ledger::TChoixImpression choix;
    // The print takes the layout as the balance module offers it, not as this test saved it, so
    // the stored rows are what is tested.
    choix.balanceId = offertes[0].balanceId;
    choix.code = offertes[0].code;
    choix.classes = offertes[0].classes;
    // The layout's id gives the chosen accounts and its modes tell how each class is printed; both
    // are needed to narrow class 4 to 4671.
    const auto lignes = balances.SelectionImpression(-1, choix.balanceId, QLatin1Char('G'), QLatin1Char('G'), choix.classes);
    qor::TEntetePage entete;
    entete.etablissementId = QString::fromLatin1(kCollege);
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = qor::ledrin::ledger::CreerEtatBalance(lignes, QLatin1Char('G'), QLatin1Char('G'), choix, entete);
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("balance.pdf"));
    etat->printToPdf(pdf);
    const QString t = TextePdf(pdf);
    // The expected texts are checked before the absent ones: an empty PDF text would satisfy the
    // latter but fails here.
    EXPECT_TRUE(t.contains(QStringLiteral("Balance personnalisée : CLOTURE"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("4671")));
    // 4011 is missing because class 4 lists its chosen account alone, 5151 and 5311 because class
    // 5 is in mode 3.
    for (const char* absent : {"4011", "5151", "5311"}) EXPECT_FALSE(t.contains(QString::fromLatin1(absent))) << absent;
}

}  // namespace
