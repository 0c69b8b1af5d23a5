// "Réception du budget" as a user drives it: the empty folder refused, the check page's print of the
// services with credits grouped by use, Terminer storing the credits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/budget_reception_wizard.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report_output.h"
#include "platform/zip/zip_archive.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmAssistRecepBudget;

namespace {

// Called first in the test, because Qt aborts when a widget is built before a QApplication exists.
void app() { qor::testing::EnsureApplication("test"); }

}  // namespace

TEST(AssistantBudget, PrintThenReceive) {
    app();
    PreparerBase();
    // The closing query reads every service of 0750002B, so a reference left from the base would
    // lengthen its expected string. After this only the AP and VE rows inserted below remain.
    Sql("DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750002B'");
    Sql("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'O', TYPE_STRUCTURE = 1 WHERE ETABLISSEMENT_ID = '0750002B'");
    Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
        "(9201, '0750002B', 'AP', 'AP'), (9202, '0750002B', 'VE', 'VE')");
    Poste poste;
    qor::TEtablissement etablissement;
    // Both globals point at locals of this test: they are set before the wizard, which is built
    // without arguments, and put back to null at the end.
    qor::SetDmMain(poste.dm.get());
    etablissement.Load(QStringLiteral("0750002B"));
    qor::EtablissementCourant = &etablissement;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};

    QTemporaryDir source, transfert, impressions;
    qor::dbf::DbfTable e({{"CODETABLIS", 'C', 9, 0}, {"TYPESTRUC", 'N', 11, 0}, {"ETSVER", 'N', 11, 0}});
    int r = e.AppendRecord();
    e.SetString(r, 0, "0750002B");
    e.SetInteger(r, 1, 1);
    e.Save(source.filePath("ETABLIS.DBF"));
    qor::dbf::DbfTable x({{"ZEXERCICE", 'N', 11, 0}});
    x.SetInteger(x.AppendRecord(), 0, 2018);
    x.Save(source.filePath("EXERCICE.DBF"));
    qor::dbf::DbfTable s({{"SERNUM", 'C', 11, 0}, {"SERDR", 'C', 2, 0}, {"SERLIB", 'C', 101, 0}, {"CREDISP", 'N', 20, 4}});
    // AP has credits in both uses, D and R, so the print must show two groups. VE has zero
    // credits, which separates what is printed from what is stored.
    const struct {
        const char *code, *use;
        int credits;
    } lignes[] = {{"AP", "D", 1500}, {"VE", "D", 0}, {"AP", "R", 700}};
    for (const auto& l : lignes) {
        r = s.AppendRecord();
        s.SetString(r, 0, l.code);
        s.SetString(r, 1, l.use);
        s.SetCurrency(r, 3, qor::Currency::fromUnits(l.credits));
    }
    s.Save(source.filePath("SERVICES.DBF"));
    // The name carries the establishment and 18, in agreement with CODETABLIS in ETABLIS.DBF and
    // the exercise 2018 in EXERCICE.DBF.
    qor::zip::ZipFiles(QDir(transfert.path()).filePath("BUDGET_0750002B_18.zip"), source.path(),
                       {"ETABLIS.DBF", "EXERCICE.DBF", "SERVICES.DBF"});
    {
        TfrmAssistRecepBudget w;
        // Two spaces rather than an empty text: a folder made of blanks must be refused as well,
        // and the wizard stays on page 0.
        w.edDossier->setText("  ");
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 0);
        EXPECT_EQ(box.Last().text, QStringLiteral("Veuillez renseigner le dossier de transfert."));
        w.edDossier->setText(transfert.path());
        w.btNextClick();
        // The print and Terminer below need the check page, so the test stops here if it was not
        // reached and shows the last message as the reason.
        ASSERT_EQ(w.pcReception->currentIndex(), 1) << (box.Messages().empty() ? "" : qPrintable(box.Last().text));
        // Sends the print to a PDF in the temporary folder; the setting is global, so it is
        // cleared right after the print.
        qor::report::setHeadless(qor::report::HeadlessSettings{impressions.path(), true});
        w.btImprimerClick();
        qor::report::setHeadless(std::nullopt);
        const QStringList pdfs = QDir(impressions.path()).entryList({"*.pdf"});
        ASSERT_EQ(pdfs.size(), 1);
        QProcess p;
        p.start("pdftotext", {"-layout", QDir(impressions.path()).filePath(pdfs[0]), "-"});
        // False when pdftotext could not start or took more than 20 seconds, so a missing tool
        // fails here and not as a missing text.
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString texte = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* attendu : {"BUDGET A RECEPTIONNER", "Dépenses", "Recettes", "1 500.00", "700.00"})
            EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
        // The service without credits is not printed.
        EXPECT_FALSE(texte.contains("VE"));
        w.btEndClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 2) << (box.Messages().empty() ? "" : qPrintable(box.Last().text));
    }
    // The ordering fixes the string: AP in D (1500), AP in R (700), then VE in D. VE is stored
    // with 0.00 although the check page left it out.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(r.CODE, s.UTILISATION, ' ', CAST(s.CREDITS_COMPTABLE AS DECIMAL(15,2))) "
                    "ORDER BY r.CODE, s.UTILISATION) FROM SERVICES s JOIN SERVICES_REFERENCES r ON "
                    "r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID WHERE r.ETABLISSEMENT_ID = '0750002B'")
                  .toStdString(),
              "APD 1500.00,APR 700.00,VED 0.00");
    qor::EtablissementCourant = nullptr;
    qor::SetDmMain(nullptr);
}
