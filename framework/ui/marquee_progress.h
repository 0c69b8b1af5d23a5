#pragma once
// A flat progress bar of fixed height drawn by the suite itself: a normal bar filled in proportion to
// a position, or a marquee block sliding back and forth while an operation of unknown length runs.
// It draws into an off-screen bitmap and copies it to the screen in one operation.
#include <QImage>
#include <QWidget>

class QTimer;

namespace qor {

enum TUbuntuProgressColorSets { csOriginal, csBlue, csRed };
enum TUbuntuProgressMode { pmNormal, pmMarquee };
enum TMarqueeSpeed { msSlow, msMedium, msFast };

class TUbuntuProgress : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMinWidth = 100;

    explicit TUbuntuProgress(QWidget* parent = nullptr);

    TUbuntuProgressColorSets ColorSet() const { return colorSet_; }
    void SetColorSet(TUbuntuProgressColorSets set);
    // Divider lines across the filled part and across the empty bar.
    bool ProgressDividers() const { return progressDividers_; }
    void SetProgressDividers(bool on);
    bool BackgroundDividers() const { return backgroundDividers_; }
    void SetBackgroundDividers(bool on);
    // Width of the marquee block; kept only when above 0 and below the width - 3.
    int MarqueeWidth() const { return marqueeWidth_; }
    void SetMarqueeWidth(int width);
    // Position of a full bar; 0 or less is ignored, the position is cut to it.
    int Max() const { return max_; }
    void SetMax(int max);
    TUbuntuProgressMode Mode() const { return mode_; }
    // The marquee mode starts the block's timer, the normal mode stops it.
    void SetMode(TUbuntuProgressMode mode);
    // 0 to Max; other values are ignored.
    int Position() const { return position_; }
    void SetPosition(int position);
    // A one-pixel shadow under and right of the bar: 19 pixels high with it, 18 without.
    bool Shadow() const { return shadow_; }
    void SetShadow(bool shadow);
    // Marquee timer interval: 50, 20 or 10 ms.
    TMarqueeSpeed Speed() const { return speed_; }
    void SetSpeed(TMarqueeSpeed speed);
    int TimerInterval() const;
    // Stored step, 1 to Max.
    int Step() const { return step_; }
    void SetStep(int step);

    // Marquee block: its left column and its direction.
    int MarqueeOffset() const { return offset_; }
    bool MovingRight() const { return movingRight_; }
    // One tick of the marquee timer: the block moves one pixel (bouncing at the ends) and is redrawn.
    void MarqueeTick();

    // Width of the filled part in normal mode, from column 1.
    int FilledWidth() const;
    // The bar as it is drawn.
    QImage Render() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TUbuntuProgressColorSets colorSet_ = csOriginal;
    bool progressDividers_ = true;
    bool backgroundDividers_ = true;
    int marqueeWidth_ = 30;
    int max_ = 100;
    TUbuntuProgressMode mode_ = pmNormal;
    int position_ = 50;
    bool shadow_ = true;
    TMarqueeSpeed speed_ = msMedium;
    int step_ = 1;
    int offset_ = 0;
    bool movingRight_ = true;
    QTimer* timer_;

    int drawingWidth() const { return width() + (shadow_ ? 0 : 1); }
};

}  // namespace qor
