#pragma once
// The screen preview of a report: page navigation, zoom, printing through the system print dialog
// and saving as PDF. The report's printingCompleted() fires each time the whole document went to a
// printer or into a PDF file from here, never when the preview is only closed.
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace qor::report {
class Document;
class Report;
}  // namespace qor::report

namespace qor::report::ui {

class PageView;

class PreviewDialog : public QDialog {
    Q_OBJECT
  public:
    PreviewDialog(Report& report, std::shared_ptr<const Document> document, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    int pageCount() const;
    int currentPage() const;  // 0-based
    void showPage(int index);
    PageView* pageView() const { return view_; }

    enum class Zoom { WholePage, PageWidth, Fixed };
    void setZoom(Zoom mode, double factor = 1.0);

    // The commands behind the tool bar, without their dialogs. They return whether the whole
    // document went out; errors are shown to the user.
    bool printTo(QPrinter& printer);
    // The printer as the print dialog opens on it: the document's name, its pages, the report's copies.
    void preparePrinter(QPrinter& printer) const;
    bool saveAsPdf(const QString& path);
    // True once the whole document was printed or saved from this preview.
    bool printed() const { return printed_; }
    // A document that goes with this one (a recapitulation after its detail) follows it wherever the
    // whole of this one went: on the same printer set-up, without dialog, or into a PDF file beside
    // the saved one, under the follower's own document name. Both are laid out already, so a failure
    // of the follower's computation could not leave the first printed alone.
    void setFollower(Report& next, std::shared_ptr<const Document> nextDocument);

    // How errors are shown: a message box unless the program routes them to its own dialog; an empty
    // handler brings the message box back.
    static void setErrorHandler(std::function<void(QWidget* parent, const QString& message)> handler);

    QAction* printAction() const { return printAction_; }
    QAction* pdfAction() const { return pdfAction_; }
    QAction* nextAction() const { return nextAction_; }
    QAction* previousAction() const { return previousAction_; }
    QAction* firstAction() const { return firstAction_; }
    QAction* lastAction() const { return lastAction_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void print();
    void saveAs();
    void updateNavigation();
    void applyZoom();
    void showError(const QString& message);

    Report& report_;
    std::shared_ptr<const Document> doc_;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* pdfAction_ = nullptr;
    QAction* firstAction_ = nullptr;
    QAction* previousAction_ = nullptr;
    QAction* nextAction_ = nullptr;
    QAction* lastAction_ = nullptr;
    Zoom zoomMode_ = Zoom::PageWidth;
    double zoomFactor_ = 1.0;
    bool printed_ = false;
    Report* next_ = nullptr;
    std::shared_ptr<const Document> nextDoc_;
};

// Renders the report and shows it in a maximised modal preview titled after the report; returns
// whether it was printed (or saved as PDF) from there. In headless mode (report_output.h) no window
// opens: the document goes straight to the headless folder. Throws ReportError when the report
// cannot be rendered.
bool preview(Report& report, QWidget* parent = nullptr);

// The same for a report laid out already, with its follower when `next` is given
// (PreviewDialog::setFollower): in headless mode the follower goes to the headless folder after the
// first, as printed from the preview.
bool previewWithFollower(Report& report, const std::shared_ptr<const Document>& document, Report* next,
                         const std::shared_ptr<const Document>& nextDocument, QWidget* parent = nullptr);

}  // namespace qor::report::ui
