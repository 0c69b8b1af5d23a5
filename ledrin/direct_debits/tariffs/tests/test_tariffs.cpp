// The tariffs: one per establishment, quality and category (a second refused, also when another
// workstation made it after the dialog's check), the qualities offered, an amount still to enter
// cleared by a change, a used tariff kept, and the list moving to its neighbour after a deletion.
#include <gtest/gtest.h>

#include "ledrin/direct_debits/tariffs/tariffs.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::tariffs;
using qor::Currency;

namespace {

// The parse result is dereferenced unchecked, so the literal must be a valid amount, written with
// a dot.
Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

class Tarifs : public ::testing::Test {
  protected:
    // GoogleTest builds the fixture's members before calling SetUp, so the workstation and the
    // data module already exist when the rows are emptied. The module is declared after `poste`
    // because its initialiser takes `*poste.dm`.
    void SetUp() override { PreparerBase(); }
    Poste poste;
    TdmVisuTarifsPrelvts dm{*poste.dm, College()};
};

TEST_F(Tarifs, OnePerEstablishmentQualityAndCategory) {
    // An empty string is the success answer, while a refusal returns the message to show. Stopping
    // here on failure keeps the duplicate check below from running without its first tariff.
    ASSERT_EQ(dm.InsertTarifPrelevt(QStringLiteral("0750002B"), QStringLiteral("2"), eur("150.5"), 1), QString());
    EXPECT_TRUE(dm.ExisteTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1));
    // The dialog checked before another workstation made the same tariff: the key refuses it.
    Poste autre;
    TdmVisuTarifsPrelvts dm2(*autre.dm, College());
    // The second module skips ExisteTarif and goes straight to the insertion, with another amount.
    // The next check shows that 150.5 was kept and that 99 neither replaced it nor added a row.
    EXPECT_EQ(dm2.InsertTarifPrelevt(QStringLiteral("0750002B"), QStringLiteral("2"), eur("99"), 1),
              QString::fromUtf8("Ce tarif existe déjà dans l'établissement. Veuillez corriger votre saisie."));
    EXPECT_EQ(Lignes("SELECT MONTANT, AUTO FROM TARIFS_PRELEVEMENTS"), QStringLiteral("150.5000|N"));
    // The same quality in another establishment or category is another tariff.
    EXPECT_EQ(dm.InsertTarifPrelevt(QStringLiteral("0750001A"), QStringLiteral("2"), eur("10"), 1), QString());
}

TEST_F(Tarifs, QualitiesOffered) {
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("100"));
    const auto codes = [](const std::vector<ElementTarif>& v) {
        QStringList c;
        for (const auto& e : v) c << e.code;
        return c.join(QLatin1Char(','));
    };
    EXPECT_EQ(codes(dm.SelectQualiteSansTarif(QString(), false)), QStringLiteral("2,3"));  // never "9"
    // Quality 2 drops out because the college has a tariff for it. The same call with true, next,
    // offers it again.
    EXPECT_EQ(codes(dm.SelectQualiteSansTarif(QStringLiteral("0750002B"), false)), QStringLiteral("3"));
    EXPECT_EQ(codes(dm.SelectQualiteSansTarif(QStringLiteral("0750002B"), true)), QStringLiteral("2,3"));
    EXPECT_EQ(codes(dm.SelectQualiteSansTarifUpdate(QStringLiteral("0750002B"), QStringLiteral("2"))), QStringLiteral("2"));
    EXPECT_EQ(codes(dm.SelectEtabs()), QStringLiteral("0750001A,0750002B"));  // the agency first
    Sql("INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, ETABLISSEMENT_ID, DEFAUT, CODE, LIBELLE) VALUES "
        "(7, '0750002B', 'N', 'B', 'BOURSIER'), (8, '0750002B', 'N', 'A', 'AUTRE'), (9, '0750001A', 'N', 'C', 'X')");
    // B was inserted before A, so the expected "D,A,B" proves an order: the default first, then
    // the others by code. The agency's C must stay out, and with no establishment only the default
    // is left.
    EXPECT_EQ(codes(dm.SelectCategorie(QStringLiteral("0750002B"))), QStringLiteral("D,A,B"));
    EXPECT_EQ(codes(dm.SelectCategorie(QString())), QStringLiteral("D"));
}

TEST_F(Tarifs, AnAmountToEnterIsClearedByAChange) {
    // The last argument sets AUTO to "O", which the list gives back in field 9 and which makes the
    // amount read "A saisir" whatever its value.
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("3"), 1, QStringLiteral("0"), QStringLiteral("O"));
    auto& l = dm.OuvrirListe(QStringLiteral("0750002B"));
    ASSERT_EQ(l.RecordCount(), 1);
    EXPECT_EQ(TdmVisuTarifsPrelvts::TexteMontant(l.Fields(4).IsNull(), l.Fields(9).AsString(), l.Fields(4).AsCurrency()),
              QStringLiteral("A saisir"));
    EXPECT_EQ(l.Fields(2).AsString(), QStringLiteral("3 - INTERNE"));
    EXPECT_EQ(l.Fields(3).AsString(), QStringLiteral("D - DEFAUT"));
    // Both amounts passed are zero, like the stored one, so the figure does not move. What the
    // test sees change is the flag: the text goes from "A saisir" to "0.00".
    EXPECT_EQ(dm.UpdateTarifPrelevt(QStringLiteral("0750002B"), QStringLiteral("3"), Currency(), 1, Currency()), QString());
    auto& m = dm.OuvrirListe(QStringLiteral("0750002B"));
    EXPECT_EQ(TdmVisuTarifsPrelvts::TexteMontant(m.Fields(4).IsNull(), m.Fields(9).AsString(), m.Fields(4).AsCurrency()),
              QStringLiteral("0.00"));
    // A null amount without the flag gives an empty text, even though the Currency passed with it
    // is zero.
    EXPECT_TRUE(TdmVisuTarifsPrelvts::TexteMontant(true, QStringLiteral("N"), Currency()).isEmpty());
}

TEST_F(Tarifs, AUsedTariffStaysAndTheListMovesToItsNeighbour) {
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("100"));
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("3"), 1, QStringLiteral("200"));
    const long long debiteur = AjouterDebiteur(Debiteur(QStringLiteral("MARTIN")));
    // This pupil has quality 2 and, by the default argument, category 1 in the college: the same
    // three keys as the first tariff, which thereby becomes a used one. Nobody has quality 3, so
    // the second tariff can be deleted.
    AjouterEleve(debiteur, QStringLiteral("00001"), QStringLiteral("2"));
    auto& l = dm.OuvrirListe();
    ASSERT_EQ(l.RecordCount(), 2);
    // AjouterTarif returns no id, so the ids are read from field 8 of the list. This counts on the
    // list putting quality 2 before quality 3.
    const long long premier = l.Fields(8).AsLargeInt();
    l.Next();
    const long long dernier = l.Fields(8).AsLargeInt();

    TCurrentIDs t{premier, QStringLiteral("0750002B"), QStringLiteral("2"), 1, false, {}, {}};
    EXPECT_TRUE(dm.IsTarifUtilise(t));
    // The refusal has to leave the table untouched, hence the count of 2 right after it.
    EXPECT_EQ(dm.DeleteTarifPrelevt(t), QString::fromUtf8("Tarification utilisée pour un élève, elle ne peut pas être supprimée !"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TARIFS_PRELEVEMENTS"), 2);

    // The last row deleted: the list stands on the one before it.
    TCurrentIDs u{dernier, QStringLiteral("0750002B"), QStringLiteral("3"), 1, false, {}, {}};
    EXPECT_EQ(dm.DeleteTarifPrelevt(u), QString());
    // The deletion writes into its argument: `u` went in with the id of the deleted row and comes
    // out with that of the neighbour the list now stands on.
    EXPECT_EQ(u.TARIF_PRELEVEMENT_ID, premier);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TARIFS_PRELEVEMENTS"), 1);
}

}  // namespace
