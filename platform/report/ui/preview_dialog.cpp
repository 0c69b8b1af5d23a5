/*
 * Puts a laid-out document in a modal window with page navigation and zoom, and sends it to a
 * printer or a PDF file. Tool bar commands and public methods meet in the same few functions:
 * showPage() for navigation, setZoom() and applyZoom() for scale, printTo() and saveAsPdf() for
 * output. The page view holds the current page, and the buttons and page box are refreshed from
 * it. Output records success in a flag that the caller reads after the window closes. A second
 * document can be attached and goes out after the first, and in headless mode the window is
 * skipped altogether.
 */
#include "platform/report/ui/preview_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/file/start_folder.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "platform/report/ui/page_view.h"
#include "platform/report/ui/printer_output.h"

namespace qor::report::ui {

namespace {

void defaultErrorHandler(QWidget* parent, const QString& message) {
    QMessageBox::warning(parent, QStringLiteral("Impression"), message);
}

// The handler is shared by all previews of the program. A local static is built on first use, so
// it can be set during start-up whatever the order in which other statics are initialised.
std::function<void(QWidget*, const QString&)>& errorHandler() {
    static std::function<void(QWidget*, const QString&)> handler = defaultErrorHandler;
    return handler;
}

const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};

}  // namespace

void PreviewDialog::setErrorHandler(std::function<void(QWidget*, const QString&)> handler) {
    // An empty function is replaced by the default here, so showError() has a handler to call.
    errorHandler() = handler ? std::move(handler) : defaultErrorHandler;
}

PreviewDialog::PreviewDialog(Report& report, std::shared_ptr<const Document> document, QWidget* parent)
    : QDialog(parent), report_(report), doc_(std::move(document)) {
    setWindowTitle(doc_->title.isEmpty() ? doc_->documentName : doc_->title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    auto* bar = new QToolBar(this);
    printAction_ = bar->addAction(QStringLiteral("Imprimer..."), this, &PreviewDialog::print);
    printAction_->setShortcut(QKeySequence::Print);
    pdfAction_ = bar->addAction(QStringLiteral("Enregistrer en PDF..."), this, &PreviewDialog::saveAs);
    pdfAction_->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    firstAction_ = bar->addAction(QStringLiteral("Première page"), this, [this] { showPage(0); });
    firstAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    previousAction_ =
        bar->addAction(QStringLiteral("Page précédente"), this, [this] { showPage(currentPage() - 1); });
    previousAction_->setShortcut(QKeySequence(Qt::Key_PageUp));
    pageBox_ = new QSpinBox(bar);
    // The box counts from 1 while page indexes count from 0. An empty document still gets the
    // range 1 to 1.
    pageBox_->setRange(1, std::max(1, pageCount()));
    pageBox_->setToolTip(QStringLiteral("Page affichée"));
    bar->addWidget(pageBox_);
    pageTotal_ = new QLabel(QStringLiteral(" / %1 ").arg(pageCount()), bar);
    bar->addWidget(pageTotal_);
    nextAction_ =
        bar->addAction(QStringLiteral("Page suivante"), this, [this] { showPage(currentPage() + 1); });
    nextAction_->setShortcut(QKeySequence(Qt::Key_PageDown));
    lastAction_ =
        bar->addAction(QStringLiteral("Dernière page"), this, [this] { showPage(pageCount() - 1); });
    lastAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    zoomBox_ = new QComboBox(bar);
    zoomBox_->addItem(QStringLiteral("Page entière"));
    zoomBox_->addItem(QStringLiteral("Largeur de page"));
    // Each fixed step carries its factor as item data. The two fitting entries before them have
    // none, and the handler below recognises them by their indexes 0 and 1, so they must stay
    // first.
    for (double z : kZoomSteps) zoomBox_->addItem(QStringLiteral("%1 %").arg(qRound(z * 100)), z);
    // Must match the initial value of zoomMode_, which is PageWidth.
    zoomBox_->setCurrentIndex(1);
    bar->addWidget(zoomBox_);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Fermer"), this, &QDialog::reject);

    view_ = new PageView(doc_);
    scroll_ = new QScrollArea(this);
    // The scroll area takes ownership of the view, which is created without a parent.
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The fitting zoom is applied from eventFilter() when the viewport gets its size, so the
    // constructor does not compute one on a size that is not final.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    // The activated signal comes only from a choice by the user, also when the same entry is
    // chosen again; changing the index in code does not trigger it.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoom(Zoom::WholePage);
        else if (index == 1)
            setZoom(Zoom::PageWidth);
        else
            setZoom(Zoom::Fixed, zoomBox_->itemData(index).toDouble());
    });
    resize(900, 700);
    updateNavigation();
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::pageCount() const {
    return doc_->pageCount();
}
int PreviewDialog::currentPage() const {
    return view_->page();
}

void PreviewDialog::showPage(int index) {
    // The view clamps the index, so the callers can pass currentPage() - 1 or + 1 without a check.
    // The refresh afterwards reads the page really shown.
    view_->setPage(index);
    scroll_->verticalScrollBar()->setValue(0);
    updateNavigation();
}

void PreviewDialog::updateNavigation() {
    const int page = currentPage();
    firstAction_->setEnabled(page > 0);
    previousAction_->setEnabled(page > 0);
    nextAction_->setEnabled(page + 1 < pageCount());
    lastAction_->setEnabled(page + 1 < pageCount());
    // Without the blocker, setting the value would emit valueChanged and call showPage() again
    // from inside its own update.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page + 1);
}

void PreviewDialog::setZoom(Zoom mode, double factor) {
    // The mode is kept, not just the resulting factor, so that a fitting zoom can be computed
    // again when the window changes size. The factor counts only in Fixed mode.
    zoomMode_ = mode;
    zoomFactor_ = factor;
    applyZoom();
}

void PreviewDialog::applyZoom() {
    const QSize area = scroll_->viewport()->size();
    switch (zoomMode_) {
        case Zoom::WholePage:
            view_->setZoom(view_->zoomForPage(area));
            break;
        case Zoom::PageWidth:
            // Room for the vertical scroll bar is set aside, so that its appearance beside a tall
            // page does not hide the page's edge.
            view_->setZoom(
                view_->zoomForWidth(area.width() - scroll_->verticalScrollBar()->sizeHint().width()));
            break;
        case Zoom::Fixed:
            view_->setZoom(zoomFactor_);
            break;
    }
}

// The fitting zooms follow the room the page has, once the layout has sized it.
bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoomMode_ != Zoom::Fixed) {
        applyZoom();
    }
    // The resize is only observed, not consumed: the scroll area still needs it to place the page.
    return QDialog::eventFilter(watched, event);
}

void PreviewDialog::showError(const QString& message) {
    if (errorHandler()) errorHandler()(this, message);
}

// The result is true only when the first document went out whole, and the follower is printed only
// in that case. Errors are shown here, so callers need not report them.
bool PreviewDialog::printTo(QPrinter& printer) {
    try {
        const bool whole = printDocument(report_, *doc_, printer);
        // Once set, the flag stays set: a later print of a few pages does not undo an earlier
        // complete one. It is set before the follower starts, so a failure there still leaves the
        // first document counted as printed.
        printed_ = printed_ || whole;
        if (whole && next_) {
            printer.setDocName(nextDoc_->documentName);
            // The printer still holds the page range chosen for the first document. It is cleared,
            // 0 to 0 meaning no range, or the follower would be cut to page numbers that belong to
            // another document.
            printer.setPrintRange(QPrinter::AllPages);
            printer.setFromTo(0, 0);
            printDocument(*next_, *nextDoc_, printer);
        }
        return whole;
    } catch (const ReportError& e) {
        showError(e.message());
        return false;
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool PreviewDialog::saveAsPdf(const QString& path) {
    try {
        report_.printToPdf(*doc_, path);
        printed_ = true;
        if (next_) {
            const QFileInfo first(path);
            // The follower takes its own document name in the folder of the chosen file: saving
            // Detail.pdf with a follower named Recap also writes Recap.pdf there. If the user
            // chose Recap.pdf for the first document, the follower becomes "Recap (2).pdf" so as
            // not to overwrite it.
            QString beside = first.dir().filePath(nextDoc_->documentName + QStringLiteral(".pdf"));
            if (QFileInfo(beside) == first)
                beside = first.dir().filePath(nextDoc_->documentName + QStringLiteral(" (2).pdf"));
            next_->printToPdf(*nextDoc_, beside);
        }
        return true;
    } catch (const ReportError& e) {
        showError(e.message());
        return false;
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Called before the print dialog is built, so that the dialog opens on these values and the user
// can still change them.
void PreviewDialog::preparePrinter(QPrinter& printer) const {
    printer.setDocName(doc_->documentName);
    printer.setFromTo(1, pageCount());
    printer.setCopyCount(report_.copies());
}

void PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    // Selection and current page are switched off, which leaves the choice between all pages and a
    // page range.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) return;
    // The result can be dropped: printTo() has already shown any error and recorded a complete
    // print.
    printTo(printer);
}

void PreviewDialog::saveAs() {
    const QString name = (doc_->documentName.isEmpty() ? QStringLiteral("rapport") : doc_->documentName) +
                         QStringLiteral(".pdf");
    // Proposed in the folder the user chose last, else in their documents folder.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer en PDF"),
                                                      file::CheminPropose(name), QStringLiteral("Documents PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // The folder is remembered as soon as the user has chosen it, even if the save then fails; a
    // cancelled dialog leaves it unchanged.
    file::RetenirDossier(path);
    saveAsPdf(path);
}

void PreviewDialog::setFollower(Report& next, std::shared_ptr<const Document> nextDocument) {
    // Only the address of the report is kept, so it must outlive the dialog, like the main report
    // held by reference. The document is shared and stays alive by itself.
    next_ = &next;
    nextDoc_ = std::move(nextDocument);
}

bool previewWithFollower(Report& report, const std::shared_ptr<const Document>& document, Report* next,
                         const std::shared_ptr<const Document>& nextDocument, QWidget* parent) {
    // No widget is created on this path. An empty result from runHeadless() counts as not printed
    // and holds the follower back; the follower's own result does not change the answer.
    if (const auto settings = headless()) {
        const bool printed = !runHeadless(report, *document, *settings).isEmpty();
        if (printed && next) runHeadless(*next, *nextDocument, *settings);
        return printed;
    }
    PreviewDialog dialog(report, document, parent);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The follower is attached before exec(), which blocks until the window closes; the user can
    // print as soon as it opens.
    if (next) dialog.setFollower(*next, nextDocument);
    dialog.exec();
    return dialog.printed();
}

bool preview(Report& report, QWidget* parent) {
    // Rendering comes before any window, so a report that cannot be laid out throws to the caller
    // and no empty preview appears.
    return previewWithFollower(report, report.render(), nullptr, {}, parent);
}

}  // namespace qor::report::ui
