// Layouts pinned by reference text dumps kept in tests/data: a change of layout shows as a diff.
// QOR_UPDATE_REFERENCES=1 rewrites the references after an intended change.
#include <gtest/gtest.h>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/tests/support_report.h"

using namespace qor;
using namespace qor::report;
using namespace qor::report::testing;

// Runs the shared journal builder over 45 generated lines and compares the text dump of the
// rendered pages with the printed_journal reference. An empty diff passes; otherwise the diff
// itself becomes the failure message.
TEST(ReferenceDumps, PrintedJournal) {
    Report report;
    buildJournal(report, Currency::fromUnits(2500));
    report.setDataSource(journalSource(journalLines(45)));
    const QString diff = compareWithReference(QStringLiteral("printed_journal"), report.render()->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

// Account cards: one group per card on its own pages numbered from 1, the header reprinted on each of
// its pages, a carry-forward row first, a memo, and the new balance in the group footer.
TEST(ReferenceDumps, AccountCards) {
    // The names fix the order of the values in addRow below. The group, the sums and the fields
    // name their columns by the same strings, so a column renamed here must be renamed there too.
    auto src = std::make_unique<TableDataSource>(QStringList{"CompteFiche", "compte", "Fiche", "dateEcriture",
                                                             "numero", "reference", "debit", "credit"});
    const struct {
        const char* account;
        int rows;
    } cards[] = {{"401100", 4}, {"512000", 75}, {"606300", 2}};
    for (const auto& c : cards) {
        // The bound is inclusive because row 0 is the carry-forward: a card of 4 gives 5 records
        // and the card of 75 gives 76. All records of a card are added in a row with the same
        // CompteFiche value, such as "401100 1", which is the column the group is built on.
        for (int i = 0; i <= c.rows; ++i) {
            const bool carry = i == 0;
            // The carry-forward row has a null date and an empty number. The long reference comes
            // at i = 1, 10, 19 and so on. The credit is filled when i is a multiple of 4 and is
            // otherwise null, not zero: row 4 has a raw debit of 63300 and a raw credit of 28000,
            // row 5 has no credit.
            src->addRow({QStringLiteral("%1 1").arg(QLatin1String(c.account)), QLatin1String(c.account), 1,
                         carry ? QVariant() : QVariant(QDate(2024, 2, 1).addDays(i)),
                         carry ? QString() : QStringLiteral("%1 - %2").arg(i).arg(2),
                         carry
                             ? QStringLiteral("REPORT")
                             : (i % 9 == 1 ? QStringLiteral("Mandat de paiement des fournitures scolaires du "
                                                            "premier trimestre, lycée et collège")
                                           : QStringLiteral("Réf. %1").arg(i)),
                         QVariant::fromValue(Currency::fromRaw(i * 15000 + 3300)),
                         i % 4 == 0 ? QVariant::fromValue(Currency::fromRaw(i * 7000)) : QVariant()});
        }
    }
    Report r;
    r.setDocumentName(QStringLiteral("Fiches de compte valeurs generales (par date)"));
    // The page header prints this date, so it is fixed: with the current day the dump would differ
    // from the reference every day.
    r.setPrintDate(QDate(2024, 3, 15));
    r.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    r.setDataSource(std::move(src));
    const QString mask = QStringLiteral("0.00");
    // Both sums start again with each card, so a footer shows that card's balance alone. For
    // 401100 the raw debits 3300, 18300, 33300, 48300 and 63300 give 166500, and the credits give
    // 28000.
    r.addSum(QStringLiteral("debit"), QStringLiteral("debit")).resetOnGroup(QStringLiteral("card"));
    r.addSum(QStringLiteral("credit"), QStringLiteral("credit")).resetOnGroup(QStringLiteral("card"));
    Group& card = r.addGroup(QStringLiteral("card"), QStringLiteral("CompteFiche"));
    card.setNewPage(true);
    card.setResetPageNumbers(true);
    card.setReprintHeader(true);
    Band& h = card.header();
    h.setHeight(22);
    h.addText(QStringLiteral("ACADEMIE :"), {0, 0, 25, 4});
    h.addText(QStringLiteral("EXERCICE :"), {120, 0, 25, 4});
    h.addText(QStringLiteral("2024"), {145, 0, 20, 4});
    h.addField(QStringLiteral("Fiche"), {30, 6, 20, 4}).setPrefix(QStringLiteral("Fiche numéro : "));
    h.addField(QStringLiteral("compte"), {70, 6, 40, 4}).setPrefix(QStringLiteral("du compte : "));
    h.addSystem(SystemValue::PageNumber, {150, 6, 30, 4}).setPrefix(QStringLiteral("PAGE : "));
    h.addSystem(SystemValue::PrintDate, {150, 11, 30, 4}).setPrefix(QStringLiteral("DATE : "));
    const char* heads[] = {"Date", "Numéro", "Référence", "Montant débit", "Montant crédit"};
    const double x[] = {0, 22, 40, 120, 155};
    // The first three headings are 18 wide and the two amounts 35, matching the amount fields of
    // the detail band. They end at 17 + 4 = 21, inside the header height of 22.
    for (int i = 0; i < 5; ++i) {
        auto& t = h.addText(QString::fromUtf8(heads[i]), {x[i], 17, i < 3 ? 18.0 : 35.0, 4});
        t.setBold(true);
        t.setFrame(Frame{false, false, false, true, 0.2, Qt::black});
    }
    Band& d = r.addBand(BandKind::Detail);
    d.setHeight(4.5);
    d.addField(QStringLiteral("dateEcriture"), {0, 0, 22, 4}, QStringLiteral("dd/mm/yyyy"));
    d.addField(QStringLiteral("numero"), {22, 0, 18, 4});
    auto& ref = d.addField(QStringLiteral("reference"), {40, 0, 78, 4});
    // Wrapping and stretching go together: the long references need more than one line in a width
    // of 78, and the row has to grow to hold them.
    ref.setWordWrap(true);
    ref.setStretch(true);
    d.addField(QStringLiteral("debit"), {120, 0, 35, 4}, mask).setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("credit"), {155, 0, 35, 4}, mask).setAlignment(Qt::AlignRight);
    // The rule stands at 40 + 78 = 118, where the reference column ends and just before the debit
    // at 120. It follows the height of the band so that it stays unbroken beside a reference of
    // several lines.
    d.addLine({118, 0, 118, 4.5}).setStretchWithBand(true);
    Band& f = card.footer();
    f.setHeight(6);
    f.addText(QStringLiteral("Nouveau solde"), {40, 1, 40, 4}).setBold(true);
    f.addVariable(QStringLiteral("debit"), VariableView::Current, {120, 1, 35, 4}, mask)
        .setAlignment(Qt::AlignRight);
    f.addVariable(QStringLiteral("credit"), VariableView::Current, {155, 1, 35, 4}, mask)
        .setAlignment(Qt::AlignRight);

    const QString diff = compareWithReference(QStringLiteral("account_cards"), r.render()->textDump());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}
