// The progress window of long exports: its opening, steps and closing, the layout of the parts
// shown, and the dBase writer reporting through it.
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "framework/ui/extraction_progress_window.h"

using namespace qor;


namespace {

class ProgressWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
};

// A data set held in memory with one integer column, whose rows count from 1 up to the number
// asked for.
class MemoryDataset : public db::Dataset {
  public:
    void Fill(int rows) {
        db::ColumnInfo number;
        number.name = "NUMERO";
        number.type = db::FieldType::Integer;
        number.size = 11;
        // The columns are declared before any cell. Each row is then its cells followed by AddRow,
        // and EndFill ends the filling.
        BeginFill({number});
        for (int i = 1; i <= rows; ++i) {
            // Cells are given as text with a length, even for an integer column.
            const std::string cell = std::to_string(i);
            AddCell(cell.data(), cell.size());
            AddRow();
        }
        EndFill();
    }
};

// Records what the window showed at each step of a writer.
class RecordingProgress : public ExtractionProgressWindow {
  public:
    struct Seen {
        int value, maximum;
        bool visible;
    };
    std::vector<Seen> steps;
    // Stays empty until Open is called, so a writer that never opened the window is told apart
    // from one that gave an empty title.
    std::optional<QString> caption;

    void Open(int maximum, const QString& text) override {
        // The base class goes first because it creates the window whose title is read next.
        ExtractionProgressWindow::Open(maximum, text);
        caption = Window()->windowTitle();
    }
    void Step(const QString& text) override {
        // The bar is read after the base class has advanced it. The values have to be copied at
        // this point, as the window no longer exists once the export has returned.
        ExtractionProgressWindow::Step(text);
        steps.push_back(
            {Window()->pbBarre()->value(), Window()->pbBarre()->maximum(), Window()->isVisible()});
    }
};

}  // namespace

TEST_F(ProgressWindow, OpensStepsAndClosesAsTheWriterAsks) {
    ExtractionProgressWindow progress;
    EXPECT_EQ(progress.Window(), nullptr);
    progress.Step("rien");  // no window: nothing happens
    progress.Close();

    // A negative count is taken by its size: -3 gives a bar that runs from 0 to 3.
    progress.Open(-3, "Export des engagements");
    TfrmProgress* w = progress.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), "Export des engagements");
    EXPECT_EQ(w->pbBarre()->minimum(), 0);
    EXPECT_EQ(w->pbBarre()->maximum(), 3);
    EXPECT_EQ(w->pbBarre()->value(), 0);
    // The writer's window: the bar only.
    EXPECT_FALSE(w->lblInfo()->isVisible());
    EXPECT_FALSE(w->btn_Fermer()->isVisible());
    // The full window is 115 high. Leaving out the label saves 24 and leaving out the button saves
    // 33, which gives 58.
    EXPECT_EQ(w->size(), QSize(405, 115 - 24 - 33));

    progress.Step("ligne 1");
    progress.Step("ligne 2");
    EXPECT_EQ(w->pbBarre()->value(), 2);
    // The label receives the text of each step even while it is hidden.
    EXPECT_EQ(w->lblInfo()->text(), "ligne 2");
    progress.Step("");
    progress.Step("");  // one more than announced: the bar stays full
    EXPECT_EQ(w->pbBarre()->value(), 3);

    progress.Close();
    EXPECT_EQ(progress.Window(), nullptr);
    // No cursor override may outlive the window, or the whole application would keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressWindow, TheLayoutFollowsThePartsShown) {
    struct Case {
        bool label, bar, cancel;
        int height, labelTop, buttonTop;
    };
    // Each missing part shortens the window: 24 for the label, 24 for the bar, 33 for the button.
    // With only the button, 115 - 24 - 24 = 67. The label's top is 32 below a bar and 8 without
    // one, and it is checked even when the label is hidden.
    const Case cases[] = {
        {true, true, true, 115, 32, 64}, {false, true, true, 91, 32, 42}, {true, false, true, 91, 8, 40},
        {false, false, true, 67, 8, 16}, {true, true, false, 82, 32, 64}, {false, true, false, 58, 32, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "label " << c.label << " bar " << c.bar << " cancel " << c.cancel);
        auto w = OuvrirAvancement(10, c.label, "Avancement", c.bar, c.cancel);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->size(), QSize(405, c.height));
        EXPECT_EQ(w->pbBarre()->isVisible(), c.bar);
        EXPECT_EQ(w->lblInfo()->isVisible(), c.label);
        EXPECT_EQ(w->btn_Fermer()->isVisible(), c.cancel);
        EXPECT_EQ(w->lblInfo()->y(), c.labelTop);
        EXPECT_EQ(w->btn_Fermer()->y(), c.buttonTop);
        if (c.cancel) {
            EXPECT_LE(w->btn_Fermer()->geometry().bottom(), c.height);
        }
        EXPECT_EQ(w->btn_Fermer()->text(), "&Annuler");
        EXPECT_EQ(w->btn_Fermer()->toolTip(), "Annuler");
        // Closing also empties the pointer passed in, so the caller is not left with a window that
        // is gone.
        FermerAvancement(w);
        EXPECT_EQ(w, nullptr);
    }
    std::unique_ptr<TfrmProgress> none;
    Avancer(none.get(), "x");
    FermerAvancement(none);  // no window: nothing happens
}

TEST_F(ProgressWindow, TheDbfWriterAdvancesTheBarOnceARow) {
    QTemporaryDir dir;
    MemoryDataset rows;
    rows.Fill(4);
    // Handed to the writer by address, so it must outlive the export; its records are read
    // afterwards.
    RecordingProgress progress;
    const QString path = dir.filePath("engagements.dbf");
    ASSERT_TRUE(ExportDBF(path, rows, {}, {}, "Extraction des engagements", &progress));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(progress.caption, "Extraction des engagements");
    // One step for each of the 4 rows. The size is asserted first because the loop below indexes
    // the list.
    ASSERT_EQ(progress.steps.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The values 1, 2, 3, 4 show that the bar moves by one for each row, against a maximum
        // equal to the row count.
        EXPECT_EQ(progress.steps[static_cast<size_t>(i)].value, i + 1);
        EXPECT_EQ(progress.steps[static_cast<size_t>(i)].maximum, 4);
        EXPECT_TRUE(progress.steps[static_cast<size_t>(i)].visible);
    }
    // The writer closes the window itself; the test never calls Close.
    EXPECT_EQ(progress.Window(), nullptr);
}
