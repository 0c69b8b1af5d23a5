/*
 * Resets and inspects the stored layouts with direct SQL, so that a test judges a save by the rows
 * it left and not by what the data module answers. The fixture calls PreparerLayouts before each
 * test, and its tear-down runs the selection rule over all the rows the test leaves.
 */
#include "ledrin/closing/balance_layouts/tests/support_balance_layouts.h"

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"

namespace balance_layouts_test {

void PreparerLayouts() {
    // The account rows refer to the layouts, so they go first.
    Sql(QStringLiteral("DELETE FROM BALANCES_COMPTES"));
    Sql(QStringLiteral("DELETE FROM BALANCES"));
    PreparerBase();
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                       "(%1, '%3', '6061', 'Fournitures', '6'), (%2, '%3', '6063', 'Entretien', '6')")
            .arg(Compte6(1))
            .arg(Compte6(3))
            .arg(QString::fromLatin1(kCollege)));
}

long long ComptesHorsSelection() {
    // ELT picks the mode of the account's own class: class 4 reads CLASSE_4. It gives NULL for a
    // class outside 1 to 8, which the comparison with 4 alone would let through.
    return Entier(QStringLiteral(
        "SELECT COUNT(*) FROM BALANCES_COMPTES S JOIN BALANCES B ON B.BALANCE_ID = S.BALANCE_ID LEFT JOIN COMPTES_CG C "
        "ON C.COMPTE_CG_ID = S.COMPTE_CG_ID WHERE C.COMPTE_CG_ID IS NULL OR C.ETABLISSEMENT_ID <> B.ETABLISSEMENT_ID OR "
        "ELT(C.CLASSE, B.CLASSE_1, B.CLASSE_2, B.CLASSE_3, B.CLASSE_4, B.CLASSE_5, B.CLASSE_6, B.CLASSE_7, B.CLASSE_8) "
        "IS NULL OR ELT(C.CLASSE, B.CLASSE_1, B.CLASSE_2, B.CLASSE_3, B.CLASSE_4, B.CLASSE_5, B.CLASSE_6, B.CLASSE_7, "
        "B.CLASSE_8) <> 4"));
}

QStringList Stockees() {
    const QString t = Texte(QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(B.CODE, ':', CONCAT_WS(',', CLASSE_1, CLASSE_2, CLASSE_3, CLASSE_4, CLASSE_5, CLASSE_6, "
        "CLASSE_7, CLASSE_8), ':', (SELECT COUNT(*) FROM BALANCES_COMPTES S WHERE S.BALANCE_ID = B.BALANCE_ID)) "
        "ORDER BY B.CODE SEPARATOR '|') FROM BALANCES B"));
    // Splitting an empty text would give one empty entry, not an empty list.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('|'));
}

qor::ledrin::balance_layouts::ListesComptes Selection(int classe, std::vector<long long> ids) {
    qor::ledrin::balance_layouts::ListesComptes l;
    for (long long id : ids) l[static_cast<std::size_t>(classe - 1)].push_back({id, QString(), 0});
    return l;
}

void BaseLayouts::TearDown() {
    EXPECT_EQ(ComptesHorsSelection(), 0);
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::testing::ExpectBooksBalanced(*c);
}

}  // namespace balance_layouts_test
