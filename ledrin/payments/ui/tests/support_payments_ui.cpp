// The payments' test base, shared with the data module's tests (the same support, compiled here).
#include "ledrin/payments/tests/support_payments.cpp"  // NOLINT(bugprone-suspicious-include)

#include "ledrin/payments/ui/tests/support_payments_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "platform/report/report.h"

namespace payments_test {

// The header's extern declaration gives this const list external linkage; without it, a
// namespace-scope const would stay private to this source.
const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};

// Takes the first line whose text begins with the prefix, so a code such as "0750002B" is enough
// to pick "0750002B - ...". When nothing matches, the failure is recorded, the box keeps its
// current line and the test goes on.
void Choisir(QComboBox* c, const QString& debut) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).startsWith(debut)) {
            c->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no line " << debut.toStdString();
}

// Goes through a real PDF and the external pdftotext program, which must be on the path: if it
// can't start, the result is an empty string. The -layout option keeps the columns of a row on one
// text line, which callers' patterns across columns need, and the last "-" sends the text to
// standard output.
QString PdfEnTexte(qor::report::Report& r) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etat.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}

// Creates the application once per process and leaves it alive. argc and argv are static because
// QApplication keeps referring to them after its constructor returns.
void FenetrePaiements::SetUpTestSuite() {
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_payments_ui";
        static char* argv[] = {name, nullptr};
        // The platform is read when the application is constructed, so the variable has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Payments let go of their orders before the orders are deleted, so no payment row points at a
// missing order. Slips of an origin other than 'OP' are left alone here.
void FenetrePaiements::ViderBase() {
    Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = NULL");
    Sql("DELETE FROM ORDRES_PAIEMENTS");
    Sql("DELETE FROM BORDEREAUX WHERE ORIGINE = 'OP'");
    PreparerBase();
}

// These are process-wide globals, to be set before a window is built. TearDown clears the module
// pointer but leaves the year and the date as set here.
void FenetrePaiements::OuvrirSession() {
    qor::SetDmMain(poste.dm.get());
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
}

void FenetrePaiements::AjouterPaiements(bool unJourChacun) {
    // INSERT IGNORE lets the role be given again when the account already has it.
    Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' "
        "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE) "
        "VALUES (1, '0750002B', '90001B', 'LIBRAIRIE DUPONT')");
    int id = 0;
    // The position in this list is the payment's id: 1 and 2 go to the college, 3 to the agency.
    for (const char* e : {"0750002B", "0750002B", "0750001A"}) {
        ++id;
        Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (%1, '%2', 'M')")
                .arg(id)
                .arg(QString::fromLatin1(e)));
        // Every %1 takes the same id, so payment 2 has amount 2 and reference 'FACT 2'. With one
        // day each its validation date is 10 + 2, the 12th of June; otherwise it is the 10th.
        Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                           "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_LIAISON_ID, NB_PIECES, "
                           "DATE_VALIDATION) VALUES (%1, %1, %1, 'FACT %1', 1, 'B', %2, 1, '%3')")
                .arg(id)
                .arg(Compte(QString::fromLatin1(e), QStringLiteral("4011")))
                .arg(QDate(2018, 6, unJourChacun ? 10 + id : 10).toString(Qt::ISODate)));
    }
}

// The global pointer is cleared while the workstation member still exists, since members are
// destroyed after TearDown. The role is removed from whichever accounts hold it.
void FenetrePaiements::TearDown() {
    qor::SetDmMain(nullptr);
    Sql("DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID = 'PMLON'");
}

::testing::AssertionResult MontreEntier(const QLineEdit* e) {
    const int cadre = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    // Room left for text once both frame sides, 4 pixels and the margins are taken off: a field
    // 100 wide with a frame of 2 and no margins has 100 - 4 - 4 = 92.
    const int place = e->width() - 2 * cadre - 4 - e->textMargins().left() - e->textMargins().right();
    const int texte = e->fontMetrics().horizontalAdvance(e->displayText());
    // A caret further right can make the field scroll its beginning out of sight, so position 0 is
    // required even when the text would fit.
    if (e->cursorPosition() != 0 && texte > 0)
        return ::testing::AssertionFailure() << "caret at " << e->cursorPosition() << " in \""
                                             << e->displayText().toStdString() << "\"";
    if (texte > place)
        return ::testing::AssertionFailure() << "\"" << e->displayText().toStdString() << "\" needs " << texte
                                             << " px, the field shows " << place;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ColonnesEnVue(const QTableView* t) {
    const QHeaderView* h = t->horizontalHeader();
    // Checked first: a scroll range above zero already means the columns are wider than the
    // viewport.
    if (t->horizontalScrollBar()->maximum() > 0)
        return ::testing::AssertionFailure() << "the grid scrolls sideways by " << t->horizontalScrollBar()->maximum();
    const QFontMetrics fm(t->font());
    const QFontMetrics fmTitre(h->font());
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const QString titre = t->model()->headerData(c, Qt::Horizontal).toString();
        // Right edge in viewport coordinates, so it can be compared directly with the viewport's
        // width.
        const int fin = t->columnViewportPosition(c) + t->columnWidth(c);
        if (fin > t->viewport()->width())
            return ::testing::AssertionFailure() << "\"" << titre.toStdString() << "\" ends at " << fin
                                                 << ", the grid shows " << t->viewport()->width();
        // The title is measured in the header's own font and needs 8 pixels more than its text: a
        // title of 60 needs a column of at least 68. Values use the grid's font and 6 pixels.
        if (fmTitre.horizontalAdvance(titre) + 8 > t->columnWidth(c))
            return ::testing::AssertionFailure() << "title \"" << titre.toStdString() << "\" cut";
        // Reads the values from the model, so rows scrolled out of sight are measured too.
        for (int r = 0; r < t->model()->rowCount(); ++r) {
            const QString v = t->model()->index(r, c).data().toString();
            if (fm.horizontalAdvance(v) + 6 > t->columnWidth(c))
                return ::testing::AssertionFailure() << "\"" << v.toStdString() << "\" cut in \"" << titre.toStdString()
                                                     << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace payments_test
