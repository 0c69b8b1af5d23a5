// Account cards against the real server: the rows each kind of entry gives, running balances, the
// edition of one card and of a batch by date, re-edition, and the carry-forward chain.
#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "journal_fixtures.h"
#include "print_checks.h"
#include "ledrin/ledger/account_cards.h"
#include "ledrin/ledger/card_carry_forward.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;
using namespace journal_test;
using account_cards::TnoeudCompte;

namespace {

// Registered from a static initialiser so that it is in place before the tests run. GoogleTest
// owns the environment and deletes it; the pointer exists just to give the call somewhere to run.
[[maybe_unused]] auto* const gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

const QChar G = QLatin1Char('G');

// An absent amount gives an empty cell and a zero gives "0.00", so the expected rows can tell the
// two apart.
QString cellule(const std::optional<Currency>& m) {
    return m ? m->toString(2) : QString();
}

// A row as "numero|reference|contrepartie|debit|credit|soldeD|soldeC".
QString rang(const TLigneFiche& l) {
    // The two balances are plain amounts and always print, while debit and credit may be empty: "1
    // - 2|CHQ|4112|100.00||100.00|0.00" has no credit cell.
    return QStringList{l.numero,          l.reference,          l.contrepartie,      cellule(l.debit),
                       cellule(l.credit), l.soldeD.toString(2), l.soldeC.toString(2)}
        .join(QLatin1Char('|'));
}

// Each test gets its own workstation and card module over freshly emptied journals. The members
// are built before SetUp runs, and dm and entete already need the year settings and the agency's
// row, which is why SetUpTestSuite prepares both first. The declaration order matters too: dm and
// entete use poste, and scope uses dialogue.
class Fiches : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PreparerExercice();
        CreerEtablissements();
    }
    void SetUp() override {
        // Repeated for each test because one of them moves the program-wide working date to 20
        // June.
        PreparerExercice();
        ViderJournaux();
        CreerComptes(Agence());
        // Journal 1 has to exist before Journaliser points entries at it.
        Sql("INSERT INTO JOURNAUX_GENERAUX (JOURNAL_GENERAL_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_JOURNAL, "
            "DATE_EDITION, "
            "TOTAL) VALUES (1, '0750001A', 'G', 1, '2018-06-01', 0)");
    }
    // Every validated entry goes into the journal (only those reach the cards).
    static void Journaliser() {
        // Drafts, with number 0, are left out. The update covers just the entries present at the
        // time of the call, so an entry added later waits outside the journal until the next call.
        Sql("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 1 WHERE NUMERO_ECRITURE > 0");
    }
    static TnoeudCompte attente(const QString& numero) {
        // Builds by hand the tree node for an account's lines that are not yet on a card, so a
        // test can ask for them without building the tree.
        return TnoeudCompte{numero, Compte(Agence(), numero), {}, 0, -1};
    }
    static long long fichesDe(const QString& numero) {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM FICHES_DE_COMPTE WHERE COMPTE_CG_ID = %1")
                          .arg(Compte(Agence(), numero)));
    }

    Poste poste;
    TdmVisuFicheCompte dm{*poste.dm, Agence()};
    ScriptedMessageDialog dialogue;
    ScopedMessageDialog scope{dialogue};
    QTemporaryDir dossier;
    TEntetePage entete = TEntetePage::Lire(poste.dm->MyConnection(), Agence().etablissementId);
};

}  // namespace

// When every counterpart is on the opposite side, the card shows one row per counterpart with that
// counterpart's amount. As soon as one shares the side of 5151, or 5151 has several lines, a
// single row carries the sum of the 5151 lines and takes its number, reference and account from
// the last opposite line. With 5151 at 300, 6064 at 50 and 4112 at -350, that row is "1 -
// 3|C|4112|300.00|0.00".
TEST_F(Fiches, EachKindOfEntryGivesItsRowsOnTheCardOf5151) {
    struct Cas {
        const char* nom;
        std::vector<L> lignes;
        QStringList rangs;
    };
    // Amounts are in hundredths, positive for a debit and negative for a credit: 10000 shows as
    // 100.00. The number in a row is the entry's followed by the counterpart line's, and in a
    // two-line entry the reference is that of the 5151 line.
    const std::vector<Cas> cas = {
        {"two lines, own debit",
         {{"5151", 10000, "CHQ"}, {"4112", -10000, "AUTRE"}},
         {"1 - 2|CHQ|4112|100.00||100.00|0.00"}},
        {"two lines, own credit",
         {{"4112", 4000, "X"}, {"5151", -4000, "VIR"}},
         {"1 - 1|VIR|4112||40.00|0.00|40.00"}},
        {"own debit, counterparts all on credit: one row each",
         {{"5151", 30000}, {"4112", -10000, "A"}, {"7061", -20000, "B"}},
         {"1 - 2|A|4112|100.00||100.00|0.00", "1 - 3|B|7061|200.00||300.00|0.00"}},
        {"own credit, counterparts all on debit: amounts on the credit side",
         {{"6064", 1000, "A"}, {"6066", 2000, "B"}, {"5151", -3000}},
         {"1 - 1|A|6064||10.00|0.00|10.00", "1 - 2|B|6066||20.00|0.00|30.00"}},
        {"a counterpart on the own side: one summed row",
         {{"5151", 30000, "OWN"}, {"6064", 5000}, {"4112", -35000, "C"}},
         {"1 - 3|C|4112|300.00|0.00|300.00|0.00"}},
        {"summed row described by the later opposite line",
         {{"5151", 30000, "OWN"}, {"6064", 5000}, {"4112", -15000, "A"}, {"7061", -20000, "B"}},
         {"1 - 4|B|7061|300.00|0.00|300.00|0.00"}},
        {"several own lines summed",
         {{"5151", 10000}, {"5151", 5000}, {"6064", 2000}, {"4112", -17000, "D"}},
         {"1 - 4|D|4112|150.00|0.00|150.00|0.00"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Called again by hand so that each case starts from empty journals and can reuse entry
        // number 1.
        SetUp();
        Ecriture(1, c.lignes);
        Journaliser();
        const TGrilleFiche g = dm.AfficherLignesEnAttente(attente("5151"));
        // One row more than listed, for the carry-forward row at the top. This is an ASSERT
        // because the rows are indexed just below.
        ASSERT_EQ(g.fiche.lignes.size(), static_cast<size_t>(c.rangs.size()) + 1);
        // With no earlier card, the carry-forward is zero on both sides.
        EXPECT_EQ(rang(g.fiche.lignes[0]), "|REPORT||0.00|0.00|0.00|0.00");
        for (int i = 0; i < c.rangs.size(); ++i) EXPECT_EQ(rang(g.fiche.lignes[i + 1]), c.rangs[i]);
        EXPECT_EQ(g.ecritures.size(), 1u);
    }
}

TEST_F(Fiches, BalancesRunFromTheLastCardAndOnlyJournalledValidatedLinesWait) {
    // Card 1 leaves 1000.00 debit and 200.00 credit. These are whole units, unlike the hundredths
    // passed to Ecriture.
    Sql(QStringLiteral("INSERT INTO FICHES_DE_COMPTE VALUES (50, %1, 1, '2018-05-01', 1000, 200)")
            .arg(Compte(Agence(), "5151")));
    Ecriture(1, {{"4112", 30000}, {"5151", -30000}});
    Ecriture(2, {{"5151", -60000}, {"4112", 60000}});
    Journaliser();
    Ecriture(3, {{"5151", 999}, {"4112", -999}});  // validated, not yet in a journal
    // Entry 3 stays out because Journaliser is not called again after it.
    const TGrilleFiche g = dm.AfficherLignesEnAttente(attente("5151"));
    // The waiting lines are shown under the number they would be printed with, the last card's
    // plus one.
    EXPECT_EQ(g.fiche.numero, 2);
    ASSERT_EQ(g.fiche.lignes.size(), 3u);
    // The carry-forward keeps both totals and shows their difference on one side: 1000 - 200 = 800
    // debit.
    EXPECT_EQ(rang(g.fiche.lignes[0]), "|REPORT||1000.00|200.00|800.00|0.00");
    EXPECT_EQ(rang(g.fiche.lignes[1]), "1 - 1|REF|4112||300.00|500.00|0.00");
    // The balance changes side when it crosses zero: 500 debit less 600 credit gives 100 credit.
    EXPECT_EQ(rang(g.fiche.lignes[2]), "2 - 2|REF|4112||600.00|0.00|100.00");
    // The total includes the carry-forward: 200 + 300 + 600 = 1100.
    EXPECT_EQ(g.fiche.totalCredit(), Currency::fromUnits(1100));
    const auto derniere = dm.DerniereFiche(Compte(Agence(), "5151"));
    ASSERT_TRUE(derniere);
    EXPECT_EQ(derniere->numero, 1);
}

TEST_F(Fiches, PrintedCardIsStoredOnceWithItsTotalsAsNumbersAndTheLinesStamped) {
    Ecriture(1, {{"5151", 123456}, {"4112", -123456}});
    Ecriture(2, {{"5151", 100}, {"4112", -100}});
    Journaliser();
    std::vector<QString> pdfs;
    // Printed twice from the same preview: one card.
    auto deuxFois = [&](report::Report& r) {
        Apercu(dossier.path(), true, &pdfs)(r);
        Apercu(dossier.path(), true, &pdfs)(r);
    };
    EXPECT_EQ(dm.EditerFiche(attente("5151"), G, true, entete, deuxFois), TIssueFiche::Imprimee);
    EXPECT_EQ(fichesDe("5151"), 1);
    // Multiplied by 100 so that the integer reader also checks the decimals: 1234.56 + 1.00 =
    // 1235.56, read as 123556.
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT TOTAL_DEBITEUR * 100 FROM FICHES_DE_COMPTE WHERE COMPTE_CG_ID = %1")
                   .arg(Compte(Agence(), "5151"))),
        123556);
    // Two, not four: printing the card of 5151 stamps its own lines and leaves those of 4112
    // waiting for their own card.
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES WHERE FICHE_DE_COMPTE_ID IS NOT NULL")),
        2);
    EXPECT_FALSE(dm.AfficherLignesEnAttente(attente("5151")).AMouvements());
    ASSERT_FALSE(pdfs.empty());
    // The text comes from the first of the two printings, which already bears the number of the
    // card being stored.
    const QString texte = TextePdf(pdfs[0]);
    EXPECT_TRUE(texte.contains("Fiche numéro : 1")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("du compte : 5151")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Nouveau solde 1 235.56 0.00 1 235.56 0.00")) << texte.toStdString();

    // The counterpart's card is its own: number 1 too.
    EXPECT_EQ(dm.EditerFiche(attente("4112"), G, true, entete, Apercu(dossier.path(), true)),
              TIssueFiche::Imprimee);
    EXPECT_EQ(fichesDe("4112"), 1);
    EXPECT_TRUE(dialogue.Messages().empty());
}

TEST_F(Fiches, PreviewClosedOrReadOnlyStoresNoCardAndReEditionWritesNothing) {
    Ecriture(1, {{"5151", 5000}, {"4112", -5000}});
    Journaliser();
    // The last argument of Apercu says whether the preview ends in a print; closed without one, it
    // must leave no card.
    EXPECT_EQ(dm.EditerFiche(attente("5151"), G, true, entete, Apercu(dossier.path(), false)),
              TIssueFiche::NonImprimee);
    // The third argument is the right to write. Without it a new card is refused with a message,
    // even though the preview would have printed.
    EXPECT_EQ(dm.EditerFiche(attente("5151"), G, false, entete, Apercu(dossier.path(), true)),
              TIssueFiche::Refusee);
    EXPECT_EQ(dialogue.Last().text,
              QStringLiteral("Votre profil ne vous permet pas d'éditer une nouvelle fiche de compte."));
    EXPECT_EQ(fichesDe("5151"), 0);
    // Neither the closed preview nor the refusal may leave a transaction open on the workstation.
    EXPECT_FALSE(poste.dm->InTransaction());

    ASSERT_EQ(dm.EditerFiche(attente("5151"), G, true, entete, Apercu(dossier.path(), true)),
              TIssueFiche::Imprimee);
    // Printed on card 2, because the first entry's line is already stamped with card 1.
    Ecriture(2, {{"4112", 2000}, {"5151", -2000}});
    Journaliser();
    ASSERT_EQ(dm.EditerFiche(attente("5151"), G, true, entete, Apercu(dossier.path(), true)),
              TIssueFiche::Imprimee);

    // Card 2 again: carry-forward of card 1, final totals after card 2; a read-only user may re-edit.
    const auto arbre = dm.ConstruireArbreParCompte(G, 0);
    const auto compte =
        std::find_if(arbre.begin(), arbre.end(), [](const TNoeudFiches& n) { return n.texte == "5151"; });
    // An ASSERT, since the iterator is dereferenced on the next line.
    ASSERT_NE(compte, arbre.end());
    ASSERT_EQ(compte->enfants.size(), 3u);  // waiting, card 2, card 1
    // The date is the working date of the context dm was built with, 15 June.
    EXPECT_EQ(compte->enfants[1].texte, "2 - 15/06/2018");
    const TGrilleFiche deux = dm.AfficherLignesFiche(compte->enfants[1].noeud);
    // Card 2 opens with the totals of card 1, 50.00 debit, and its credit of 20.00 brings the
    // balance to 30.00. Printing it has not altered what it was built from.
    EXPECT_EQ(rang(deux.fiche.lignes.front()), "|REPORT||50.00|0.00|50.00|0.00");
    EXPECT_EQ(rang(deux.fiche.lignes.back()), "2 - 1|REF|4112||20.00|30.00|0.00");
    const auto avant = Entier("SELECT COUNT(*) FROM FICHES_DE_COMPTE");
    // The same missing right to write that refused a new card does not prevent printing a stored
    // one again.
    EXPECT_EQ(dm.EditerFiche(compte->enfants[1].noeud, G, false, entete, Apercu(dossier.path(), true)),
              TIssueFiche::Reeditee);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_DE_COMPTE"), avant);
}

TEST_F(Fiches, BatchByDateStoresTheNextCardOfEveryWaitingAccountAndReEditsADate) {
    // Each account starts with a card 1 of 70 on one side, so that the batch has a carry-forward
    // to add and a number to follow.
    Sql(QStringLiteral("INSERT INTO FICHES_DE_COMPTE VALUES (60, %1, 1, '2018-05-01', 70, 0)")
            .arg(Compte(Agence(), "5151")));
    Sql(QStringLiteral("INSERT INTO FICHES_DE_COMPTE VALUES (61, %1, 1, '2018-05-01', 0, 70)")
            .arg(Compte(Agence(), "4112")));
    // This entry provides the lines behind the two cards above: 7000 hundredths, that is 70 on
    // each side.
    const long long avant = Ecriture(9, {{"5151", 7000}, {"4112", -7000}});
    Journaliser();
    // The lines are stamped as already printed, 5151 on card 60 and 4112 on card 61. Otherwise
    // they would wait for the batch and be counted twice, once in the carry-forward and once as
    // lines.
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET FICHE_DE_COMPTE_ID = IF(COMPTE_CG_ID = %1, 60, 61) WHERE "
                       "ECRITURE_ID = %2")
            .arg(Compte(Agence(), "5151"))
            .arg(avant));
    Ecriture(1, {{"5151", 1000}, {"4112", -1000}});
    Ecriture(2, {{"6064", 2500}, {"5151", -2500}});
    Journaliser();
    // The date changes both in the program-wide variable and in a new context. The fixture's dm
    // was built with 15 June, hence a second module for the 20th.
    DateTravail = QDate(2018, 6, 20);
    SessionContext auVingt = Agence();
    auVingt.dateTravail = QDate(2018, 6, 20);
    TdmVisuFicheCompte vingt{*poste.dm, auVingt};

    auto arbre = vingt.ConstruireArbreParDate(G, 0);
    ASSERT_EQ(arbre.front().texte, "En attente d'édition");
    ASSERT_EQ(arbre.front().enfants.size(), 3u);  // 4112, 5151, 6064
    EXPECT_EQ(vingt.EditerTout(arbre.front(), true, G, entete, Apercu(dossier.path(), false)),
              TIssueFiche::NonImprimee);
    // Still the two cards inserted above: a batch whose preview is closed stores none of its
    // cards.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_DE_COMPTE"), 2);

    std::vector<QString> pdfs;
    EXPECT_EQ(vingt.EditerTout(arbre.front(), true, G, entete, Apercu(dossier.path(), true, &pdfs)),
              TIssueFiche::Imprimee);
    // 6064 had no card, so its first is number 1, while 4112 and 5151 go on to number 2.
    EXPECT_EQ(Entier(QStringLiteral(
                         "SELECT NUMERO_FICHE FROM FICHES_DE_COMPTE WHERE DATE_EDITION = '2018-06-20' AND "
                         "COMPTE_CG_ID = %1")
                         .arg(Compte(Agence(), "6064"))),
              1);
    // Card 2 of 5151 adds the carried 70 to the new debit of 10, giving 80.00. The credit of 25
    // goes into the other total.
    EXPECT_EQ(
        Entier(QStringLiteral("SELECT TOTAL_DEBITEUR * 100 FROM FICHES_DE_COMPTE WHERE NUMERO_FICHE = 2 AND "
                              "COMPTE_CG_ID = %1")
                   .arg(Compte(Agence(), "5151"))),
        8000);
    // Covers the stamps set by hand on entry 9 as well as those the batch has just written.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES WHERE FICHE_DE_COMPTE_ID IS NULL"), 0);
    const QString texte = TextePdf(pdfs.at(0));
    // The batch is one document of three cards: each has its closing line and starts its pages at
    // 1 again.
    EXPECT_EQ(texte.count("Nouveau solde"), 3) << texte.toStdString();
    EXPECT_EQ(texte.count("PAGE : 1"), 3) << texte.toStdString();

    // The date node prints the same cards again and stores nothing.
    arbre = vingt.ConstruireArbreParDate(G, 0);
    ASSERT_EQ(arbre.size(), 3u);  // waiting, 20/06, 01/05
    // The waiting node stays at the head of the tree even when nothing waits.
    EXPECT_TRUE(arbre[0].enfants.empty());
    ASSERT_EQ(arbre[1].enfants.size(), 3u);
    // The accounts come in number order, 4112, 5151, 6064, so 5151 is the second.
    EXPECT_EQ(arbre[1].enfants[1].texte, "5151 fiche 2");
    EXPECT_EQ(vingt.EditerTout(arbre[1], false, G, entete, Apercu(dossier.path(), true, &pdfs)),
              TIssueFiche::Reeditee);
    // The two cards inserted at the start plus the three of the batch.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_DE_COMPTE"), 5);
    const QString encore = TextePdf(pdfs.at(1));
    EXPECT_TRUE(encore.contains("Fiche numéro : 2")) << encore.toStdString();
    // A node without children gives its own outcome, not a refusal or an empty print.
    EXPECT_EQ(vingt.EditerTout(arbre[0], true, G, entete, Apercu(dossier.path(), true)),
              TIssueFiche::AucuneLigne);
}

// Each card's totals are recomputed from the lines stamped with it, added to those of the card
// numbered just before. The wrong totals inserted here (1, 2 and 4) must all disappear.
TEST_F(Fiches, CarryForwardUpdateRebuildsTheChainFromTheLines) {
    const long long c = Compte(Agence(), "5151");
    // Cards 1, 2 and 4 (3 missing), all with wrong totals.
    Sql(QStringLiteral("INSERT INTO FICHES_DE_COMPTE VALUES (71, %1, 1, '2018-05-01', 1, 1), (72, %1, 2, "
                       "'2018-05-02', 2, 2), "
                       "(74, %1, 4, '2018-05-04', 4, 4)")
            .arg(c));
    const long long e1 = Ecriture(1, {{"5151", 1000}, {"4112", -1000}});
    const long long e2 = Ecriture(2, {{"4112", 300}, {"5151", -300}});
    Ecriture(3, {{"5151", 50}, {"4112", -50}});
    Journaliser();
    // Each entry's 5151 line goes to one card: entry 1 to card 1, entry 2 to card 2, entry 3 to
    // card 4.
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET FICHE_DE_COMPTE_ID = CASE ECRITURE_ID WHEN %1 THEN 71 "
                       "WHEN %2 THEN 72 "
                       "ELSE 74 END WHERE COMPTE_CG_ID = %3")
            .arg(e1)
            .arg(e2)
            .arg(c));
    TdmMAJFichesDeComptes maj(*poste.dm, Agence());
    ASSERT_TRUE(maj.MettreAJourReports(c));
    // Gives a card's totals as "debit/credit" in hundredths. A missing card would read "0/0",
    // since Entier gives 0 when there is no row.
    auto carte = [c](int n) {
        return QStringLiteral("%1/%2")
            .arg(Entier(QStringLiteral("SELECT TOTAL_DEBITEUR * 100 FROM FICHES_DE_COMPTE WHERE COMPTE_CG_ID "
                                       "= %1 AND NUMERO_FICHE = %2")
                            .arg(c)
                            .arg(n)))
            .arg(Entier(QStringLiteral("SELECT TOTAL_CREDITEUR * 100 FROM FICHES_DE_COMPTE WHERE "
                                       "COMPTE_CG_ID = %1 AND NUMERO_FICHE = %2")
                            .arg(c)
                            .arg(n)));
    };
    // Card 1 holds the debit of 10.00; card 2 adds a credit of 3.00 to it, hence 1000/300.
    EXPECT_EQ(carte(1), "1000/0");
    EXPECT_EQ(carte(2), "1000/300");  // the correction of card 1 carried into card 2
    EXPECT_EQ(carte(4), "50/0");      // card 3 missing: its own lines only
    // A second run finds nothing to change.
    poste.log.clear();
    ASSERT_TRUE(maj.MettreAJourReports(c));
    EXPECT_EQ(carte(2), "1000/300");
    EXPECT_TRUE(dialogue.Messages().empty());
}

// Both card prints name the agency's académie for an attached establishment, show dates in the
// year's format, and print every head, reference and the closing line whole and apart; the
// presentation by date names its balance columns "Solde débit" / "Solde crédit".
TEST_F(Fiches, PrintedCardsNameTheAgencysAcademieAndPrintEveryHeadWholeAndApart) {
    AcademiesDistinctes academies;
    FormatDateExercice format(QStringLiteral("dd.mm.yyyy"));
    // The college is attached to 0750001A, so the heading must show the agency's académie and not
    // its own.
    const TEntetePage college = TEntetePage::Lire(poste.dm->MyConnection(), College().etablissementId);
    TFicheImprimee fiche;
    fiche.compte = QStringLiteral("5151");
    fiche.libelle = QStringLiteral("Compte au Trésor");
    fiche.numero = 3;
    // A large amount and a long run of wide letters fill the columns, so that a cell too narrow
    // for its text shows up.
    const Currency gros = Currency::fromUnits(98765432);
    TLigneFiche report;
    report.reference = QStringLiteral("REPORT");
    report.debit = gros;
    report.credit = Currency();
    report.soldeD = gros;
    report.cumulD = gros;
    TLigneFiche ligne;
    ligne.date = QDate(2018, 3, 1);
    ligne.numero = QStringLiteral("1234 - 12");
    ligne.reference = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    ligne.contrepartie = QStringLiteral("4011");
    ligne.credit = gros;
    ligne.soldeC = Currency();
    ligne.cumulD = gros;
    ligne.cumulC = gros;
    fiche.lignes = {report, ligne};

    // The same card goes through both presentations, which differ here in the heads of their
    // balance columns.
    for (const bool parDate : {false, true}) {
        SCOPED_TRACE(parDate ? "by date" : "by account");
        const auto document = CreerEtatFiches({fiche}, G, parDate, college)->render();
        const QStringList textes = Textes(*document);
        const QString tout = textes.join(QLatin1Char('|'));
        EXPECT_TRUE(textes.contains(QStringLiteral("ACADEMIE : ACADEMIE DE L AGENCE"))) << tout.toStdString();
        // The working date set by SetUp, in the dotted format installed above.
        EXPECT_TRUE(textes.contains(QStringLiteral("DATE : 15.06.2018"))) << tout.toStdString();
        EXPECT_TRUE(textes.contains(QStringLiteral("01.03.2018"))) << tout.toStdString();
        for (const char* tete : {"Montant débit", "Montant crédit", "Nouveau solde"})
            EXPECT_TRUE(textes.contains(QString::fromUtf8(tete))) << tete << " " << tout.toStdString();
        const QStringList soldes = parDate ? QStringList{"Solde débit", "Solde crédit"}
                                           : QStringList{"Solde débiteur", "Solde créditeur"};
        for (const QString& tete : soldes) EXPECT_TRUE(textes.contains(tete)) << tete.toStdString();
        EXPECT_TRUE(TextesCoupes(*document).isEmpty()) << TextesCoupes(*document).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(TextesAccoles(*document).isEmpty()) << TextesAccoles(*document).join(QLatin1Char('\n')).toStdString();
    }
}
