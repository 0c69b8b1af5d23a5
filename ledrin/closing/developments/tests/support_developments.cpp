/*
 * Gives each development test a prepared base and a way to search a printed report as text. SetUp
 * resets the tables and fills the heading, a test passes Apercu to the code that prints, and the
 * callback leaves the PDF's path in `pdf` for TextePdf. TearDown then checks the books.
 */
#include "ledrin/closing/developments/tests/support_developments.h"

#include <QGuiApplication>
#include <QProcess>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

namespace developments_test {

qor::Currency C(const char* texte) { return *qor::Currency::parse(QString::fromLatin1(texte)); }

void ApplicationGui() {
    // Qt refers to argc and argv for the application's whole life, hence the statics.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

QString TextePdf(const QString& pdf) {
    QProcess p;
    // If pdftotext cannot run, the text is empty and a check for absent text proves nothing.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void BaseDev::SetUp() {
    ApplicationGui();
    PreparerBase();
    Sql(QStringLiteral("DELETE FROM DEVELOPPEMENTS_CCP_TRESOR"));
    entete.etablissementId = QString::fromLatin1(kCollege);
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    entete.masqueMontant = QStringLiteral("0,.00");
}

void BaseDev::TearDown() {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::testing::ExpectBooksBalanced(*c);
}

qor::ledrin::ledger::TApercu BaseDev::Apercu(bool imprimer) {
    // Captures `this`: the callback must not outlive the fixture.
    return [this, imprimer](qor::report::Report& r) {
        const auto doc = r.render();
        pdf = qor::report::runHeadless(r, *doc, {dossier.path(), imprimer});
    };
}

}  // namespace developments_test
