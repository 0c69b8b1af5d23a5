// The extraction dialog: the format and information choices, the file name rules, its two class
// operations driven through their modal loop, and a calling window writing the chosen file.
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "framework/extraction_writer.h"
#include "framework/message_dialog.h"
#include "framework/ui/extraction_window.h"

using namespace qor;


namespace {

// Dialogs are used in two ways here. Some tests build a form and click on it directly; others call
// a class operation that blocks in its modal loop, and so queue their clicks beforehand with
// whenShown.
class ExtractionDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }

    // The save dialog, scripted: each browse takes the next answer and records its request.
    std::vector<std::optional<QString>> answers;
    // Kept in the order of the browses, so requests[1] is what the second browse asked for.
    std::vector<ExtractionSaveRequest> requests;
    ExtractionFileChooser chooser() {
        // The function refers to the fixture instead of copying it, so a test may set answers
        // after installing the chooser, and reads requests straight from the fixture.
        return [this](QWidget*, const ExtractionSaveRequest& request) -> std::optional<QString> {
            // Recorded before the answer is looked up, so a cancelled browse still leaves its
            // request. With no answer left, the browse counts as cancelled.
            requests.push_back(request);
            if (answers.empty()) return std::nullopt;
            auto answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }

    // Runs `user` on the dialog once its modal loop is running.
    void whenShown(std::function<void(TfrmExtractions&)> user) {
        // A zero timer fires only once an event loop runs. whenShown must therefore be called
        // before the class operation, whose modal loop then runs the clicks while the caller is
        // still waiting.
        QTimer::singleShot(0, [this, user] {
            // The class operations create their dialog themselves, so the only way to reach it is
            // through the application's active modal widget.
            auto* dialog = qobject_cast<TfrmExtractions*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "the extraction dialog is not shown";
                return;
            }
            // Installed before the user's actions, so a browse takes a scripted answer and does
            // not open a real save dialog.
            dialog->SetFileChooser(chooser());
            user(*dialog);
            // A failed expectation must not leave the modal loop running.
            QPointer<TfrmExtractions> open(dialog);
            // Checked one turn later, when an accepted or rejected dialog is already hidden or
            // destroyed; QPointer turns null in the second case. A fatal assertion only leaves the
            // user function early, so the dialog is rejected here and the blocked operation can
            // return.
            QTimer::singleShot(0, [open] {
                if (open && open->isVisible()) {
                    ADD_FAILURE() << "the extraction dialog was left open";
                    open->reject();
                }
            });
        });
    }
    // Near the left edge: a radio button only reacts over its indicator and caption, not over the
    // rest of its stretched column.
    static void click(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    static void showActive(QWidget& w) {
        w.show();
        // The window must be active for hasFocus to be true of one of its buttons.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

}  // namespace

TEST(ExtractionFileNames, TheFormatsExtensionIsAddedUnlessPresentInAnyCase) {
    // chosen is the path typed, xml selects the format, and expected is the path after the rule.
    // Only the ending of the chosen format counts: a .dbf path saved as XML becomes .dbf.xml. The
    // extension is added with its dot, so a name ending in a dot gets two, as in balance..dbf.
    struct Case {
        const char* chosen;
        bool xml;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/balance", true, "/data/balance.xml"},
        {"/data/balance.XML", true, "/data/balance.XML"},
        {"/data/balance.Xml", true, "/data/balance.Xml"},
        {"/data/balance.dbf", true, "/data/balance.dbf.xml"},
        {"/data/balance", false, "/data/balance.dbf"},
        {"/data/balance.DBF", false, "/data/balance.DBF"},
        {"/data/balance.xml", false, "/data/balance.xml.dbf"},
        {"/data/mes extractions/liste des journaux", true, "/data/mes extractions/liste des journaux.xml"},
        {"/data/v1.2/balance", false, "/data/v1.2/balance.dbf"},  // a dot in the folder is no extension
        {"/data/balance.", false, "/data/balance..dbf"},
        {"/data/balance.dbfx", false, "/data/balance.dbfx.dbf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractionFileName(QString::fromUtf8(c.chosen), c.xml), QString::fromUtf8(c.expected))
            << c.chosen;
}

TEST_F(ExtractionDialog, StartsInDbfWithoutFileAndWithoutInformationChoice) {
    TfrmExtractions form;
    EXPECT_EQ(form.FormatIndex(), kFormatDbf);
    EXPECT_TRUE(form.FormatButtons()[kFormatDbf]->isChecked());
    EXPECT_EQ(form.FormatButtons()[kFormatXml]->text(), "XML");
    // The path cannot be typed; it comes from browsing only, and extraction stays disabled until
    // there is one.
    EXPECT_FALSE(form.edSource()->isEnabled());
    EXPECT_FALSE(form.btExtraire()->isEnabled());
    EXPECT_TRUE(form.btExtraire()->isDefault());
    // The form is never shown in this test, so isVisible would be false for everything in it.
    // isHidden tells whether the panel itself was hidden.
    EXPECT_TRUE(form.PnOptions()->isHidden());
    EXPECT_EQ(form.btClose()->text(), "Annuler");
    EXPECT_TRUE(form.FileName().isEmpty());
}

TEST_F(ExtractionDialog, BrowsingAsksForTheFormatsFileAndShowsTheName) {
    TfrmExtractions form;
    form.SetFileChooser(chooser());
    showActive(form);
    // The format is chosen before browsing because it decides the filter, the suffix and the
    // extension added to the answer.
    click(form.FormatButtons()[kFormatXml]);
    // The answer has no extension, so the .xml in the field shows that the form completes the name
    // itself and does not rely on the save dialog's default suffix.
    answers = {QString("/data/extractions/mon fichier")};
    click(form.btParcourir());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "fichier XML (*.xml)");
    EXPECT_EQ(requests[0].defaultSuffix, "xml");
    EXPECT_TRUE(requests[0].title.isEmpty());  // no information group
    EXPECT_TRUE(requests[0].directory.isEmpty());
    EXPECT_EQ(form.edSource()->text(), "/data/extractions/mon fichier.xml");
    EXPECT_TRUE(form.btExtraire()->isEnabled());
    // A successful browse moves the focus to the extract button.
    EXPECT_TRUE(form.btExtraire()->hasFocus());

    // The next browse opens in the folder of the path shown, with its name; cancelling keeps it.
    click(form.btParcourir());
    // The single scripted answer was used by the first browse, so this one returns nothing, which
    // stands for a cancelled save dialog.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].directory, "/data/extractions");
    EXPECT_EQ(requests[1].fileName, "mon fichier.xml");
    EXPECT_EQ(form.edSource()->text(), "/data/extractions/mon fichier.xml");
    EXPECT_TRUE(form.btExtraire()->isEnabled());
}

TEST_F(ExtractionDialog, ChangingTheFormatAsksForTheFileAgain) {
    TfrmExtractions form;
    form.SetFileChooser(chooser());
    showActive(form);
    answers = {QString("/data/balance")};
    click(form.btParcourir());
    EXPECT_EQ(form.edSource()->text(), "/data/balance.dbf");
    EXPECT_EQ(requests[0].filter, "fichier DBASE (*.dbf)");
    EXPECT_EQ(requests[0].defaultSuffix, "dbf");

    click(form.FormatButtons()[kFormatDbf]);  // the format already chosen: no change
    EXPECT_EQ(form.edSource()->text(), "/data/balance.dbf");
    click(form.FormatButtons()[kFormatXml]);
    EXPECT_EQ(form.FormatIndex(), kFormatXml);
    // The old path carries the extension of the other format, so it is dropped and extraction is
    // disabled until the user browses again.
    EXPECT_TRUE(form.edSource()->text().isEmpty());
    EXPECT_FALSE(form.btExtraire()->isEnabled());
}

TEST_F(ExtractionDialog, TheSaveDialogsTitleFollowsTheInformationChosen) {
    TfrmExtractions form;
    form.SetFileChooser(chooser());
    form.SetInformationItems(
        {"Informations générales", "Informations sur les articles", "Informations sur les marchés"}, 0, true);
    showActive(form);
    const char* titles[] = {"Enregistrement du fichier d'extraction avec les informations générales",
                            "Enregistrement du fichier d'extraction avec les informations sur les articles",
                            "Enregistrement du fichier d'extraction avec les informations sur les marchés"};
    // No answers are set, so each browse is cancelled and only its request matters. The title is
    // rebuilt from the item selected at that moment, with its first letter in lower case.
    for (int i = 0; i < 3; ++i) {
        click(form.InformationButtons()[i]);
        click(form.btParcourir());
        EXPECT_EQ(requests.back().title, QString::fromUtf8(titles[i]));
    }
}

TEST_F(ExtractionDialog, ChoixExtractionGivesTheTrimmedNameTheFormatAndTheInformation) {
    // Starting from -1, a value no choice has, shows that the operation fills both results.
    int information = -1, format = -1;
    QString fileName;
    std::vector<int> helpAsked;
    whenShown([this](TfrmExtractions& d) {
        EXPECT_EQ(d.windowTitle(), "Extraction de la liste des journaux généraux");
        EXPECT_EQ(d.HelpContext(), 412);
        // The help button calls the function given to the operation with the context 412 and
        // leaves the dialog open, so the clicks that follow still work.
        click(d.btAide());
        click(d.FormatButtons()[kFormatXml]);
        click(d.InformationButtons()[1]);
        // The trailing space shows the order of the steps. The extension is added when browsing,
        // which puts the space inside the name, so trimming the ends leaves it there: the result
        // is "généraux .xml".
        answers = {QString("/data/journaux généraux ")};
        click(d.btParcourir());
        click(d.btExtraire());
    });
    // Blocks until the dialog closes, so the results can be checked right after it.
    TfrmExtractions::ChoixExtraction("Extraction de la liste des journaux généraux", 412, information, true,
                                     true, format, fileName,
                                     [&](int context) { helpAsked.push_back(context); });
    EXPECT_EQ(fileName, "/data/journaux généraux .xml");
    EXPECT_EQ(format, kFormatXml);
    EXPECT_EQ(information, 1);
    EXPECT_EQ(helpAsked, std::vector<int>{412});
    // No cursor override may remain once the dialog has been used.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExtractionDialog, ChoixExtractionCancelledGivesNoFile) {
    int information = -1, format = -1;
    // Starts with an old name to show that cancelling empties it; a caller can then take an empty
    // name as a cancelled choice.
    QString fileName = "/data/ancien.dbf";
    whenShown([this](TfrmExtractions& d) {
        answers = {QString("/data/balance")};
        click(d.btParcourir());
        click(d.btClose());
    });
    TfrmExtractions::ChoixExtraction("Extraction", 0, information, false, false, format, fileName);
    EXPECT_TRUE(fileName.isEmpty());
    // The format is filled in even when the user cancels.
    EXPECT_EQ(format, kFormatDbf);
}

TEST_F(ExtractionDialog, ChoixExtractionsInformationGroupFollowsWhatIsOffered) {
    struct Case {
        bool general, markets;
        bool shown, enabled;
        int index;
    };
    // The group is shown if at least one kind is offered and enabled only if both are, since a
    // single kind leaves nothing to choose. The index is 0 when the general information is offered
    // and 1 otherwise, even when neither is.
    const Case cases[] = {
        {true, true, true, true, 0},
        {true, false, true, false, 0},
        {false, true, true, false, 1},
        {false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "general " << c.general << " markets " << c.markets);
        int information = -1, format = -1;
        QString fileName;
        whenShown([&c](TfrmExtractions& d) {
            EXPECT_EQ(d.PnOptions()->isVisible(), c.shown);
            EXPECT_EQ(d.rgInfo()->isEnabled(), c.enabled);
            // Both buttons exist in all four cases, even when the group is hidden, so the index
            // keeps the same meaning.
            ASSERT_EQ(d.InformationButtons().size(), 2);
            EXPECT_EQ(d.InformationButtons()[0]->text(), "Informations générales");
            EXPECT_EQ(d.InformationButtons()[1]->text(), "Informations sur les marchés");
            EXPECT_TRUE(d.InformationButtons()[c.index]->isChecked());
            d.reject();
        });
        // The markets flag comes before the general flag in this call, the reverse of their order
        // in Case.
        TfrmExtractions::ChoixExtraction("Extraction", 0, information, c.markets, c.general, format,
                                         fileName);
        // The dialog was rejected, yet the preselected index is still returned.
        EXPECT_EQ(information, c.index);
    }
}

TEST_F(ExtractionDialog, ChoixExtractionExReadsTheChosenItem) {
    TExtractionInfos infos;
    // The flags passed below decide which buttons exist. With articles and markets, the general
    // choice is absent and the first of those offered is preselected.
    whenShown([this](TfrmExtractions& d) {
        ASSERT_EQ(d.InformationButtons().size(), 2);
        EXPECT_EQ(d.InformationButtons()[0]->text(), "Informations sur les articles");
        EXPECT_TRUE(d.InformationButtons()[0]->isChecked());
        EXPECT_TRUE(d.rgInfo()->isEnabled());
        click(d.InformationButtons()[1]);
        click(d.FormatButtons()[kFormatXml]);
        // The extension is already there in capitals, so the name must come back unchanged.
        answers = {QString("/data/prevision.XML")};
        click(d.btParcourir());
        click(d.btExtraire());
    });
    EXPECT_EQ(TfrmExtractions::ChoixExtractionEx("Prévision", 0, eiArticles | eiMarkets, infos), mrOk);
    EXPECT_EQ(infos.fileName, "/data/prevision.XML");
    EXPECT_TRUE(infos.xmlFormat);
    // The second button was clicked, at position 1 in this dialog, but the result is 2. It
    // identifies the kind of information and does not depend on which kinds were offered.
    EXPECT_EQ(infos.information, 2);

    whenShown([](TfrmExtractions& d) {
        ASSERT_EQ(d.InformationButtons().size(), 1);
        EXPECT_EQ(d.InformationButtons()[0]->text(), "Informations générales");
        EXPECT_TRUE(d.PnOptions()->isVisible());
        // A lone choice is displayed for information but cannot be changed.
        EXPECT_FALSE(d.rgInfo()->isEnabled());
        d.reject();
    });
    EXPECT_EQ(TfrmExtractions::ChoixExtractionEx("Prévision", 0, eiGeneral, infos), mrCancel);
    // The same structure is passed again, still holding the first result. Cancelling leaves it
    // alone, whereas ChoixExtraction empties the file name.
    EXPECT_EQ(infos.fileName, "/data/prevision.XML");  // untouched
    EXPECT_TRUE(infos.xmlFormat);
    EXPECT_EQ(infos.information, 2);
}

// A list window's extraction: the dialog's choice decides the writer and the file it writes.
namespace {

// Two rows of an integer and a text column, enough for either writer to produce a real file.
class MemoryDataset : public db::Dataset {
  public:
    void Fill() {
        db::ColumnInfo number, label;
        number.name = "NUMERO";
        number.type = db::FieldType::Integer;
        number.size = 11;
        label.name = "LIBELLE";
        label.size = 20;
        BeginFill({number, label});
        for (const char* row : {"1", "2"}) {
            // The second argument is the length of the text: 1 for the digit and 11 for
            // "Fournitures". It has to change along with the text.
            AddCell(row, 1);
            AddCell("Fournitures", 11);
            AddRow();
        }
        EndFill();
    }
};

// What a calling window does with the choice.
void extract(const QString& fileName, int format, db::Dataset& rows) {
    // An empty name is how ChoixExtraction reports a cancelled dialog, so no writer may run.
    if (fileName.isEmpty()) return;
    if (format == kFormatXml)
        ExportXML(fileName, "ENGAGEMENTS", rows);
    else
        ExportDBF(fileName, rows);
}

}  // namespace

TEST_F(ExtractionDialog, TheChosenFileIsTheOneWrittenAndCancelWritesNothing) {
    QTemporaryDir dir;
    MemoryDataset rows;
    rows.Fill();
    struct Case {
        int format;
        const char* typed;
        const char* written;
        const char* magic;
    };
    // The typed name has no extension, and the written one shows which was added. The XML file
    // starts with the UTF-16 little-endian byte order mark, followed by the opening of its
    // declaration at two bytes a character.
    const Case cases[] = {{kFormatXml, "mes engagements", "mes engagements.xml", "\xFF\xFE<\0?\0x\0m\0l"},
                          {kFormatDbf, "mes engagements", "mes engagements.dbf", "\x03"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        int information = 0, format = -1;
        QString fileName;
        whenShown([&](TfrmExtractions& d) {
            click(d.FormatButtons()[c.format]);
            // The answer lies in a temporary folder, which QTemporaryDir removes along with its
            // files.
            answers = {dir.filePath(c.typed)};
            click(d.btParcourir());
            click(d.btExtraire());
        });
        TfrmExtractions::ChoixExtraction("Extraction des engagements", 0, information, false, false, format,
                                         fileName);
        extract(fileName, format, rows);
        QFile written(dir.filePath(c.written));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The length is given because the expected bytes contain zeros, where a plain C string
        // would end. For XML, 10 covers the 2 bytes of the mark and four characters of 2 bytes
        // each; for dBase only the first byte is compared.
        const QByteArray magic(c.magic, c.format == kFormatXml ? 10 : 1);
        EXPECT_TRUE(written.readAll().startsWith(magic));
    }

    // A fresh folder, so that any file found in it at the end could only come from the cancelled
    // extraction.
    QTemporaryDir empty;
    int information = 0, format = -1;
    QString fileName;
    whenShown([&](TfrmExtractions& d) {
        // A file is chosen before cancelling, which is the harder case: the dialog holds a valid
        // path and must still not hand it over.
        answers = {empty.filePath("annule")};
        click(d.btParcourir());
        click(d.btClose());
    });
    TfrmExtractions::ChoixExtraction("Extraction des engagements", 0, information, false, false, format,
                                     fileName);
    extract(fileName, format, rows);
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty());
}
