// The operations on one account: a pending expense on the cash account and on 600, a pending other
// operation, the entries of a validated day (an entry of three lines: two rows on the account alone on
// its side, one on the account that shares its side) and of a journal, the running balances computed
// from the amounts, the dates whole, and the print (pdftotext).
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/account_operations.h"
#include "vavuv/expenses/tests/pdf_texte.h"

using namespace journees_test;
using qor::vavuv::expenses::TdmVisuOperationsCompte;
using qor::vavuv::expenses::TLigneOperationCompte;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

class OperationsCompte : public Validation {
  protected:
    // Each row as "date|numero|ligne|reference|contrepartie|debit|credit|solde D|solde C|etat".
    QStringList rangs(int numero) {
        TdmVisuOperationsCompte dm(*poste.dm, Contexte(), regie());
        QStringList v;
        for (const TLigneOperationCompte& l : dm.ChargerOperations(Compte(numero)))
            v << QStringList{l.date.isValid() ? l.date.toString(QStringLiteral("dd/MM/yyyy")) : QString(), l.numero, l.ligne,
                             l.reference, l.contrepartie, l.debit.toString(2), l.credit.toString(2), l.soldeDebiteur.toString(2),
                             l.soldeCrediteur.toString(2), l.etat}
                     .join(QLatin1Char('|'));
        return v;
    }
};

}  // namespace

TEST_F(OperationsCompte, PendingDocumentsShowTheirCounterpartAndTheBalancesRunFromTheAmounts) {
    Sql(QStringLiteral("UPDATE REGIES_COMPTES SET DEBIT_EX_ANT = 15 WHERE VAVUV_COMPTE_ID = %1").arg(Compte(531)));
    autre(12, {{qor::vavuv::operations::kCaisse, "100"}});
    depense({{kFourn, "80"}});
    EXPECT_EQ(rangs(531), (QStringList{"|||REPORT ex. ant.||15.00|0.00|15.00|0.00|",
                                       "15/06/2018|1||PAPETERIE MARTIN|600|0.00|80.00|0.00|65.00|Dépense saisie",
                                       "|||Versement de l'avance|543|100.00|0.00|35.00|0.00|Op. diverses",
                                       "|||SOLDE||115.00|80.00|35.00|0.00|"}))
        << rangs(531).join(QLatin1Char('\n')).toStdString();
    const QStringList sur600 = rangs(600);
    ASSERT_EQ(sur600.size(), 3);
    EXPECT_TRUE(sur600[1].contains(QStringLiteral("|PAPETERIE MARTIN|531|80.00|0.00|80.00|0.00|Dépense saisie"))) << sur600[1].toStdString();
}

TEST_F(OperationsCompte, TheEntriesOfValidatedDaysAndJournalsShowOnceWithTheirLines) {
    autre(12, {{qor::vavuv::operations::kCaisse, "30"}, {qor::vavuv::operations::kDepot, "70"}});
    valider();
    // Entry 1: 531 D30, 5151 D70, 543 C100. On 543, alone on its side: a row per other line.
    EXPECT_EQ(rangs(543).mid(1, 2), QStringList({"15/06/2018|1|1|Op. diverses|531|0.00|30.00|0.00|30.00|Validée",
                                                 "15/06/2018|1|2|Op. diverses|5151|0.00|70.00|0.00|100.00|Validée"}))
        << rangs(543).join(QLatin1Char('\n')).toStdString();
    // On 531, sharing its side with 5151: one row, against the credit line.
    EXPECT_EQ(rangs(531).mid(1, 1), QStringList({"15/06/2018|1|3|Op. diverses|543|30.00|0.00|30.00|0.00|Validée"}))
        << rangs(531).join(QLatin1Char('\n')).toStdString();
    {
        TdmJournal j(*poste.dm, Contexte(), regie());
        ASSERT_EQ(j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); }).issue, TIssueEdition::Imprime);
    }
    const QStringList journal = rangs(543);
    ASSERT_EQ(journal.size(), 4);
    EXPECT_TRUE(journal[1].endsWith(QStringLiteral("|Journal général"))) << journal[1].toStdString();
    EXPECT_EQ(journal[3], QStringLiteral("|||SOLDE||0.00|100.00|0.00|100.00|"));

    TdmVisuOperationsCompte dm(*poste.dm, Contexte(), regie());
    const auto comptes = dm.ChargerComptes();
    const auto c543 = std::find_if(comptes.begin(), comptes.end(), [](const auto& c) { return c.NUMERO == QLatin1String("543"); });
    ASSERT_NE(c543, comptes.end());
    EXPECT_EQ(c543->Texte(), QStringLiteral("543 Avance"));
    auto doc = dm.Document(*c543, dm.ChargerOperations(c543->VAVUV_COMPTE_ID));
    const QString texte = depenses_test::TexteDuPdf(*doc).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("Opérations détaillées du compte 543 Avance"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Ecritures des journaux")));
    EXPECT_TRUE(texte.contains(QStringLiteral("15/06/2018 1-1")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Nouveau solde 100.00 100.00"))) << texte.toStdString();
    qor::testing::ExpectBooksBalanced(Base());
}
