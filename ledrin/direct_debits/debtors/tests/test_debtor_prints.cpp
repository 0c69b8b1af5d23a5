// The debtor list's prints: the rows of a selection (7: one debtor; an id list: only those), the
// cards and lines with their bank details and pupils, and the overall operations with blank cells
// for a debtor at zero and totals summed exactly (the same however often laid out); read back by
// pdftotext.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "framework/globals.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/debtors/debtor_prints.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "platform/report/document.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::debtors;

namespace {

// Prints two contrasting debtors, one with an advance, a pupil and a receivable, the other at zero
// and not cleared for direct debit. The rows read by LireImpression feed the three reports, whose
// PDF text is then searched for the expected figures. GoogleTest builds the fixture's members
// before it calls SetUp, and dm is built on poste's data module, so poste must stay declared ahead
// of dm. SetUp also sets globals that outlive the test.
class Impressions : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        qor::DecimalesMonetaires = 2;
        qor::AnneeExercice = 2018;
        entete.academie = QStringLiteral("PARIS");
        entete.exercice = 2018;
        entete.dateTravail = QDate(2018, 6, 15);
    }
    Poste poste;
    TdmDebiteurs dm{*poste.dm, College()};
    qor::TEntetePage entete;
};

TEST_F(Impressions, TheSelectionsCardsLinesAndOverallOperations) {
    Debiteur arnaud(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    arnaud.verse = QStringLiteral("120");
    const long long a = AjouterDebiteur(arnaud);
    Debiteur bernard(QStringLiteral("BERNARD"), QStringLiteral("RUMB"));
    bernard.ok = QStringLiteral("N");
    const long long b = AjouterDebiteur(bernard);
    AjouterEleve(a, QStringLiteral("00042"), QStringLiteral("2"));
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("65.5"));
    // Of the 100 due, 60 are already collected, so 40 remain. Set against the advance of 120, this
    // gives the balance of 80 expected in the overall operations.
    AjouterCreance(QStringLiteral("00042"), QDate(2018, 1, 10), QStringLiteral("100"), QStringLiteral("60"));

    const struct {
        int selection;
        const char* valeur;
        std::vector<std::int64_t> ids;
        const char* attendu;
    } cas[] = {{0, "", {}, "ARNAUD BERNARD"},
               {1, "", {}, "ARNAUD"},
               {2, "", {}, "BERNARD"},
               {7, nullptr, {}, "BERNARD"},  // one debtor: his id
               {0, "", {a}, "ARNAUD"},       // only the selected ones
               {8, "RUMA", {}, "ARNAUD"}};
    for (const auto& c : cas) {
        // BERNARD's id is known only once he is inserted, so a null value in the table stands for
        // it.
        const QString valeur = c.valeur ? QString::fromUtf8(c.valeur) : QString::number(b);
        QStringList noms;
        for (const auto& d : LireImpression(dm, *poste.dm, QStringLiteral("0750002B"), c.selection, valeur, 0, c.ids)) noms << d.nom;
        EXPECT_EQ(noms.join(QLatin1Char(' ')).toStdString(), c.attendu) << c.selection;
    }
    EXPECT_EQ(LibelleFiltre(6, QStringLiteral("DUPONT Eve"), false), QString::fromUtf8("Pour l'élève DUPONT Eve"));
    // A selection by ids takes precedence over the filter's own label, even when a pupil's name is
    // passed.
    EXPECT_EQ(LibelleFiltre(6, QStringLiteral("DUPONT Eve"), true), QString::fromUtf8("Débiteurs sélectionnés"));

    const auto tous = LireImpression(dm, *poste.dm, QStringLiteral("0750002B"), 0, {}, 0, {});
    ASSERT_EQ(tous.size(), 2u);
    EXPECT_EQ(tous[0].totalCreances, qor::Currency::fromUnits(40));
    ASSERT_EQ(tous[0].eleves.size(), 1u);

    auto etatFiches = CreerEtatFiches(entete, tous);
    // The pages are joined by form feeds, so one search covers the whole print wherever the page
    // breaks fall.
    const QString fiches = PagesPdf(*etatFiches).join(QLatin1Char('\f'));
    // Joining the cut texts makes a failure name the titles that did not fit.
    EXPECT_EQ(etatFiches->render()->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    // The test sets neither this IBAN nor the start date below: both come from the shared debtor
    // helpers.
    EXPECT_TRUE(fiches.contains(QStringLiteral("FR76 3000 1007 9412 3456 7890 185"))) << fiches.toStdString();
    EXPECT_TRUE(fiches.contains(QString::fromUtf8("OK pour prélèvement : OUI à partir du : 01/09/2017")));
    EXPECT_TRUE(fiches.contains(QString::fromUtf8("OK pour prélèvement : NON")));
    // The amount goes through the same formatter as the print and is escaped, because a decimal
    // point would otherwise match any character.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("00042\\s+ELEVE 00042\\s+DP\\s+") +
                                   QRegularExpression::escape(qor::MontantToStr(*qor::Currency::parse(QStringLiteral("65.5")))))
                    .match(fiches).hasMatch())
        << fiches.toStdString();
    EXPECT_FALSE(fiches.contains(QString::fromUtf8("Catégorie de revenus")));  // the college uses none

    const QString lignes = PagesPdf(*CreerEtatLignes(entete, LibelleFiltre(0, {}, false), tous)).join(QLatin1Char('\f'));
    EXPECT_TRUE(lignes.contains(QString::fromUtf8("Liste des débiteurs"))) << lignes.toStdString();
    EXPECT_TRUE(lignes.contains(QString::fromUtf8("Elève : 00042")));

    auto globales = CreerEtatOperationsGlobales(entete, LibelleFiltre(0, {}, false), tous);
    const QString texte = PagesPdf(*globales).join(QLatin1Char('\f'));
    // Formats and escapes an amount for the patterns below, where a repeated place marker receives
    // the same amount at each of its places.
    const auto m = [](const char* v) { return QRegularExpression::escape(qor::MontantToStr(*qor::Currency::parse(QString::fromLatin1(v)))); };
    // ARNAUD: 0, 120, 0, 0, total 120, receivables 40, balance 80; BERNARD all zero: three blank cells.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("ARNAUD Jean\\s+%1\\s+%2\\s+%1\\s+%1\\s+%2\\s+%3\\s+%4").arg(m("0"), m("120"), m("40"), m("80")))
                    .match(texte).hasMatch())
        << texte.toStdString();
    // Only white space may follow the fourth zero before the line ends, so a zero printed in one
    // of the last three columns fails the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("BERNARD Jean\\s+%1\\s+%1\\s+%1\\s+%1\\s*\\n").arg(m("0"))).match(texte).hasMatch())
        << texte.toStdString();
    // BERNARD adds nothing, so the totals equal ARNAUD's row.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Totaux\\s+%1\\s+%2\\s+%1\\s+%1\\s+%2\\s+%3\\s+%4").arg(m("0"), m("120"), m("40"), m("80")))
                    .match(texte).hasMatch());
    // The same report object is laid out again: a sum accumulated while printing would show 240
    // here instead of 120.
    EXPECT_EQ(PagesPdf(*globales).join(QLatin1Char('\f')), texte);  // preview then print: the same totals
}

}  // namespace
