#pragma once
// The small progress window of long exports: a bar, an optional label under it and an optional
// cancel button, on top of the other windows and centred on its owner, shown (not modal) while the
// work goes on. ExtractionProgressWindow is what the extraction writer is given to report through.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "framework/extraction_writer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qor {

class TfrmProgress : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 405;
    static constexpr int kHeight = 115;

    TfrmProgress();

    // One step of the bar; the label shows `text`. Pending window events are processed so that the
    // window repaints during the work.
    void Avancer(const QString& text);

    QProgressBar* pbBarre() const { return bar_; }
    QLabel* lblInfo() const { return label_; }
    QPushButton* btn_Fermer() const { return cancel_; }

    // The geometry the shown parts call for (the layout is fixed, not computed by Qt).
    void Arrange(bool showLabel, bool showBar, bool showCancel);

  private:
    QProgressBar* bar_;
    QLabel* label_;
    QPushButton* cancel_;
};

// Builds and shows the window: bar at 0 of |maximum|, `caption` as its title, the parts asked for.
// `owner` is the window it is centred on (the active window when null). The caller owns the result
// and gives it back to FermerAvancement.
std::unique_ptr<TfrmProgress> OuvrirAvancement(int maximum, bool showLabel, const QString& caption,
                                               bool showBar, bool showCancel, QWidget* owner = nullptr);
// Both do nothing without a window.
void Avancer(TfrmProgress* window, const QString& text);
// Closes and frees the window; `window` is null afterwards.
void FermerAvancement(std::unique_ptr<TfrmProgress>& window);

// The writer's progress shown in a TfrmProgress: bar only, no label, no cancel button.
class ExtractionProgressWindow : public ExtractionProgress {
  public:
    explicit ExtractionProgressWindow(QWidget* owner = nullptr) : owner_(owner) {}
    ~ExtractionProgressWindow() override;
    ExtractionProgressWindow(const ExtractionProgressWindow&) = delete;
    ExtractionProgressWindow& operator=(const ExtractionProgressWindow&) = delete;

    void Open(int maximum, const QString& caption) override;
    void Step(const QString& text) override;
    void Close() override;

    // The window while one is open, null otherwise.
    TfrmProgress* Window() const { return window_.get(); }

  private:
    QPointer<QWidget> owner_;
    std::unique_ptr<TfrmProgress> window_;
};

}  // namespace qor
