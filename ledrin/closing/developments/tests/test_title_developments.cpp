// The inactive-value developments against the real server: the ticket checks and amounts, only debit
// balances listed, the save (the development kept when its lines go, refused whole when the total is
// not the balance or another user saved since), and the statement numbered from 1 for each account.
#include "ledrin/closing/developments/tests/support_developments.h"
#include "ledrin/closing/developments/title_developments.h"

using namespace developments_test;
using namespace qor::ledrin::developments;
using qor::Currency;

namespace {

// Montant is derived from the number and the unit value, as when the lines are read from the base,
// so a test cannot build a ticket that contradicts itself.
TOperationDevTitre Ticket(const char* nature, int nombre, const char* vu) {
    TOperationDevTitre t;
    t.Nature = QString::fromLatin1(nature);
    t.Nombre = nombre;
    t.ValeurUnitaire = C(vu);
    t.Montant = MontantTitre(nombre, t.ValeurUnitaire);
    return t;
}

// The pointer leads into the list received, so it is valid only as long as that list. Where a test
// passes a temporary list, the result is used within the same expression.
const CompteDevTitre* Trouver(const std::vector<CompteDevTitre>& l, long long id) {
    for (const CompteDevTitre& c : l)
        if (c.compteId == id) return &c;
    return nullptr;
}

class DevTitres : public BaseDev {};

// Amounts keep four decimals and are not rounded to the cent: 3 x 0.3333 gives 0.9999. A nature
// made only of blanks counts as empty (469), and a nil or negative number gives 518.
TEST(Tickets, AmountAndChecks) {
    EXPECT_EQ(MontantTitre(12, C("3.50")), C("42"));
    EXPECT_EQ(MontantTitre(3, C("0.3333")), C("0.9999"));
    EXPECT_EQ(MontantTitre(0, C("9")), Currency());
    EXPECT_EQ(ControlerTicket(QStringLiteral(" "), 3), 469);
    EXPECT_EQ(ControlerTicket(QStringLiteral("Repas A1-A12"), 0), 518);
    EXPECT_EQ(ControlerTicket(QStringLiteral("Repas A1-A12"), -2), 518);
    EXPECT_EQ(ControlerTicket(QStringLiteral("Repas A1-A12"), 12), 0);
}

// Account 861 passes through the three cases in turn: -10 after the first entry, 0 after the
// second, 42 after the third. Only the last one may list it.
TEST_F(DevTitres, OnlyDebitBalancesAreListed) {
    TdmEtatDevSoldeCompteTitre dm(*poste.dm, College());
    const long long titres = Compte(kCollege, 3);  // 861, TVALP
    Ecriture(kCollege, 8, 3, "10", "CF", QLatin1Char('I'));  // 861 credited: a credit balance
    EXPECT_EQ(Trouver(dm.SelectionnerComptes(OngletDevTitre::Saisie), titres), nullptr);
    Ecriture(kCollege, 3, 8, "10", "CF", QLatin1Char('I'));  // nil
    EXPECT_EQ(Trouver(dm.SelectionnerComptes(OngletDevTitre::Saisie), titres), nullptr);
    Ecriture(kCollege, 3, 8, "42", "CF", QLatin1Char('I'));  // 42,00 debit
    const auto l = dm.SelectionnerComptes(OngletDevTitre::Saisie);
    ASSERT_NE(Trouver(l, titres), nullptr);
    // "Oui" in the entry tab means still to be developed: the tickets total 0 against a balance of
    // 42.
    EXPECT_EQ(Trouver(l, titres)->etat, "Oui");
    EXPECT_EQ(Trouver(l, titres)->Solde(), C("42"));
    // The document tab requires a development, and none has been saved yet.
    EXPECT_EQ(Trouver(dm.SelectionnerComptes(OngletDevTitre::Document), titres), nullptr);
}

TEST_F(DevTitres, SaveEditAndDeleteKeepsTheDevelopment) {
    Ecriture(kCollege, 3, 8, "42", "CF", QLatin1Char('I'));
    TdmEtatDevSoldeCompteTitre dm(*poste.dm, College());
    const long long titres = Compte(kCollege, 3);
    // ChargerOperations and EnregistrerOperations work on CompteCourant, so it is set before
    // either is called.
    dm.CompteCourant = titres;
    std::vector<TOperationDevTitre> l{Ticket("Repas A1-A12", 12, "3.50")};
    ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', NATURE, NOMBRE, VALEUR_UNITAIRE) FROM LIGNES_DEVELOPPEMENTS_TITRES"),
              "Repas A1-A12,12,3.5000");
    const auto doc = dm.SelectionnerComptes(OngletDevTitre::Document);
    ASSERT_NE(Trouver(doc, titres), nullptr);
    // 12 x 3.50 makes 42, the balance, so the account no longer asks for a development.
    EXPECT_EQ(Trouver(dm.SelectionnerComptes(OngletDevTitre::Saisie), titres)->etat, "");

    // A number changed: the amount follows, and a total that no longer makes the balance is refused.
    auto lues = dm.ChargerOperations();
    l = lues;
    // 11 x 3.50 makes 38.50 against a balance of 42, hence 510. Montant is deliberately left at
    // its old value, since the save must count from the number and the unit value.
    l[0].Nombre = 11;
    l[0].Etat = 2;
    const auto r = dm.EnregistrerOperations(l, lues);
    EXPECT_EQ(r.message, 510);
    // After the refusal the line is still marked as changed, so the same list can be completed and
    // sent again. The added 3.50 brings the total back to 42.
    EXPECT_EQ(l[0].Etat, 2);
    l.push_back(Ticket("Repas B1", 1, "3.50"));
    ASSERT_TRUE(dm.EnregistrerOperations(l, lues).enregistre);
    EXPECT_EQ(l[0].Montant, C("38.50"));
    EXPECT_EQ(Entier("SELECT SUM(NOMBRE * VALEUR_UNITAIRE) FROM LIGNES_DEVELOPPEMENTS_TITRES"), 42);

    Ecriture(kCollege, 8, 3, "42", "CF", QLatin1Char('I'));  // nothing left to justify
    lues = dm.ChargerOperations();
    l = lues;
    // With a nil balance, deleting every line makes a total of 0, which agrees, so the save is
    // accepted. The row of DEVELOPPEMENTS_TITRES must outlive its lines.
    for (auto& t : l) t.Etat = 1;
    ASSERT_TRUE(dm.EnregistrerOperations(l, lues).enregistre);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS_TITRES"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_DEVELOPPEMENTS_TITRES"), 0);
}

TEST_F(DevTitres, AnotherUsersSaveSinceTheReadRefuses) {
    Ecriture(kCollege, 3, 8, "42", "CF", QLatin1Char('I'));
    Poste autre;
    TdmEtatDevSoldeCompteTitre a(*poste.dm, College()), b(*autre.dm, College());
    a.CompteCourant = b.CompteCourant = Compte(kCollege, 3);
    const auto luesA = a.ChargerOperations();
    const auto luesB = b.ChargerOperations();
    // Both lists total 42, so each would pass the check on the balance; the second can only be
    // refused because of the first save.
    std::vector<TOperationDevTitre> la{Ticket("Repas", 12, "3.50")}, lb{Ticket("Autre", 42, "1")};
    ASSERT_TRUE(a.EnregistrerOperations(la, luesA).enregistre);
    const auto r = b.EnregistrerOperations(lb, luesB);
    EXPECT_EQ(r.message, 240);
    EXPECT_EQ(lb[0].Etat, 0);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NATURE) FROM LIGNES_DEVELOPPEMENTS_TITRES"), "Repas");
}

TEST_F(DevTitres, StatementPagesRestartForEachAccount) {
    // Two accounts: 861 (TVALP) with two pages of tickets, 863 given TVALC with one line.
    Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990008, 'TVALC')"));
    Ecriture(kCollege, 3, 1, "40", "CF", QLatin1Char('I'));
    Ecriture(kCollege, 8, 1, "7", "CF", QLatin1Char('I'));
    TdmEtatDevSoldeCompteTitre dm(*poste.dm, College());
    dm.CompteCourant = Compte(kCollege, 3);
    std::vector<TOperationDevTitre> l;
    // Forty tickets of 1 make the balance of 40 and are enough lines to run over onto a second
    // page.
    for (int i = 0; i < 40; ++i) l.push_back(Ticket("Série", 1, "1"));
    ASSERT_TRUE(dm.EnregistrerOperations(l, dm.ChargerOperations()).enregistre);
    dm.CompteCourant = Compte(kCollege, 8);
    std::vector<TOperationDevTitre> l2{Ticket("Carnet", 2, "3.50")};
    ASSERT_TRUE(dm.EnregistrerOperations(l2, dm.ChargerOperations()).enregistre);
    bool imprime = false;
    QString titre;
    const auto apercu = Apercu(true);
    // With false every developed account is printed. The callback notes the title, then hands the
    // report to the usual preview, which produces the PDF.
    ASSERT_EQ(dm.Editer(false, entete,
                        [&](qor::report::Report& r) {
                            titre = r.title();
                            apercu(r);
                        },
                        &imprime),
              0);
    ASSERT_TRUE(imprime);
    EXPECT_EQ(titre, QStringLiteral("Aperçu avant impression du développement des comptes titres."));
    const QString t = TextePdf(pdf);
    const QStringList pages = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    // Returns the first word after the label "Page n°", which is 7 characters long, or an empty
    // text if the label is not on the page.
    const auto numero = [](const QString& p) {
        const int i = p.indexOf(QStringLiteral("Page n°"));
        return i < 0 ? QString() : p.mid(i + 7).simplified().section(QLatin1Char(' '), 0, 0);
    };
    // Pages 1 and 2 belong to account 861, and the numbering starts again at 1 for 863.
    EXPECT_EQ(numero(pages[0]), "1");
    EXPECT_EQ(numero(pages[1]), "2");
    EXPECT_EQ(numero(pages[2]), "1");
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL EGAL AU SOLDE DEBITEUR DU COMPTE")));
    EXPECT_TRUE(pages[2].simplified().contains(QStringLiteral("7.00"))) << pages[2].toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Vu et Vérifié")));
    // A completed print marks both developments, since neither changed while it was being printed.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(EDITE) FROM DEVELOPPEMENTS_TITRES"), "O,O");
}

}  // namespace
