/*
 * Draws the bar pixel by pixel: Render paints frame, shadow, empty bands, dividers and filled part
 * into an image, later layers covering earlier ones, and paintEvent copies the result to the
 * widget. The setters store state that the next Render reads. In marquee mode the timer's ticks
 * move offset_, and the block it places replaces the part computed from the position.
 */
#include "framework/ui/marquee_progress.h"

#include <QPainter>
#include <QTimer>
#include <array>
#include <cmath>

namespace qor {

namespace {

constexpr int kBarHeight = 18;

// Colours of a set: rows 1 to 8 of the filled part, rows 9 to 11, rows 12 to 16, then the two pixel
// columns of a divider for rows 1 to 16.
struct ColourSet {
    std::array<QColor, 8> top;
    QColor middle;
    std::array<QColor, 5> bottom;
    std::array<QColor, 16> dividerDark;
    std::array<QColor, 16> dividerLight;

    // Row 8 is top[7], rows 9 to 11 share the middle colour, row 12 is bottom[0] and row 16
    // bottom[4]; a row outside 1 to 16 would index past an array.
    QColor row(int r) const {  // r from 1 to 16
        if (r <= 8) return top[static_cast<std::size_t>(r - 1)];
        if (r <= 11) return middle;
        return bottom[static_cast<std::size_t>(r - 12)];
    }
};

// A vertical gradient of the set's hue: lighter rows above the middle band, darker then lighter below.
ColourSet makeSet(QRgb middle) {
    ColourSet set;
    set.middle = QColor(middle);
    // The factor falls from 175 in row 1 to 112 in row 8, so the rows approach the middle colour.
    for (std::size_t i = 0; i < 8; ++i) set.top[i] = set.middle.lighter(175 - static_cast<int>(i) * 9);
    const int below[5] = {-115, -125, -112, 105, 115};  // negative: darker by that factor
    for (std::size_t i = 0; i < 5; ++i)
        set.bottom[i] = below[i] < 0 ? set.middle.darker(-below[i]) : set.middle.lighter(below[i]);
    // Must follow the three fills above, since row() reads them to derive the divider shades.
    for (int r = 1; r <= 16; ++r) {
        set.dividerDark[static_cast<std::size_t>(r - 1)] = set.row(r).darker(130);
        set.dividerLight[static_cast<std::size_t>(r - 1)] = set.row(r).lighter(125);
    }
    return set;
}

// The sets are built on the first call and live until the program ends, so the returned reference
// stays valid.
const ColourSet& colourSet(TUbuntuProgressColorSets set) {
    static const ColourSet original = makeSet(0xFF7110);
    static const ColourSet blue = makeSet(0x2E47A0);
    static const ColourSet red = makeSet(0x9A332E);
    switch (set) {
        case csBlue:
            return blue;
        case csRed:
            return red;
        case csOriginal:
            break;
    }
    return original;
}

// Light grey bands of the empty bar, rows 1-2, 3-4, 5-7, 8, 9-11, 12, 13, 14-15, 16.
QColor backgroundRow(int r) {
    // Entry 0 is a filler that lets the row number, from 1, serve directly as index.
    static const int bands[17] = {0,    0xF6, 0xF6, 0xF1, 0xF1, 0xEC, 0xEC, 0xEC, 0xE6,
                                  0xE1, 0xE1, 0xE1, 0xE6, 0xEB, 0xF0, 0xF0, 0xF5};
    const int g = bands[r];
    return QColor(g, g, g);
}

const QColor kFrame(0x73, 0x69, 0x63);

QColor blend(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

}  // namespace

// The timer is created stopped, and SetMode starts it. TimerInterval() can be called here because
// speed_ already has its default, which gives 20 ms.
TUbuntuProgress::TUbuntuProgress(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setMinimumWidth(kMinWidth);
    setFixedHeight(19);
    resize(150, 19);
    timer_->setInterval(TimerInterval());
    connect(timer_, &QTimer::timeout, this, &TUbuntuProgress::MarqueeTick);
}

void TUbuntuProgress::SetColorSet(TUbuntuProgressColorSets set) {
    colorSet_ = set;
    update();
}

void TUbuntuProgress::SetProgressDividers(bool on) {
    progressDividers_ = on;
    update();
}

void TUbuntuProgress::SetBackgroundDividers(bool on) {
    backgroundDividers_ = on;
    update();
}

void TUbuntuProgress::SetMarqueeWidth(int width) {
    if (width <= 0 || width >= this->width() - 3) return;
    // A block at offset 10 and 30 wide covers columns 10 to 39; narrowed to 20 it moves to offset
    // 20 and still ends at 39. Moving left, the offset is kept, so the left end stays instead.
    if (movingRight_) offset_ += marqueeWidth_ - width;  // the block's right end stays in place
    marqueeWidth_ = width;
}

void TUbuntuProgress::SetMax(int max) {
    // Keeps max_ above zero, as FilledWidth divides by it.
    if (max <= 0) return;
    max_ = max;
    if (position_ > max_) position_ = max_;
    update();
}

void TUbuntuProgress::SetMode(TUbuntuProgressMode mode) {
    // The block's offset and direction are not reset, so a marquee started again resumes where it
    // stopped.
    mode_ = mode;
    if (mode == pmMarquee)
        timer_->start();
    else
        timer_->stop();
    update();
}

void TUbuntuProgress::SetPosition(int position) {
    if (position < 0 || position > max_) return;
    position_ = position;
    update();
}

void TUbuntuProgress::SetShadow(bool shadow) {
    shadow_ = shadow;
    setFixedHeight(shadow ? 19 : 18);
    update();
}

int TUbuntuProgress::TimerInterval() const {
    switch (speed_) {
        case msSlow:
            return 50;
        case msFast:
            return 10;
        case msMedium:
            break;
    }
    return 20;
}

void TUbuntuProgress::SetSpeed(TMarqueeSpeed speed) {
    speed_ = speed;
    timer_->setInterval(TimerInterval());
}

void TUbuntuProgress::SetStep(int step) {
    if (step >= 1 && step <= max_) step_ = step;
}

// With a width of 150 and a block of 30, the direction turns at offset 118, where the block covers
// columns 118 to 147 and touches the right border drawn at 148 when the shadow is on. On the way
// back it turns at column 1, beside the left border.
void TUbuntuProgress::MarqueeTick() {
    if (movingRight_) {
        ++offset_;
        if (offset_ >= width() - marqueeWidth_ - 2) movingRight_ = false;
    } else {
        --offset_;
        if (offset_ <= 1) movingRight_ = true;
    }
    update();
}

int TUbuntuProgress::FilledWidth() const {
    // Multiplying before dividing keeps the proportion, and the wider type keeps the product from
    // overflowing. At width 150 with shadow, position 50 of 100 gives 147 * 50 / 100 = 73 columns,
    // and a full bar gives 147, the last column before the border.
    return static_cast<int>(static_cast<long long>(drawingWidth() - 3) * position_ / max_);
}

QImage TUbuntuProgress::Render() const {
    const int w = width();
    const int wd = drawingWidth();
    // The image is 19 rows high even without shadow; the widget is then 18 high and cuts off the
    // last row.
    QImage image(w, 19, QImage::Format_RGB32);
    const QColor background = palette().color(QPalette::Window);
    image.fill(background);
    const auto set = [&image](int x, int y, const QColor& c) {
        if (x >= 0 && x < image.width() && y >= 0 && y < image.height()) image.setPixelColor(x, y, c);
    };
    // At width 150 this is column 148 with the shadow, which takes column 149; without it
    // drawingWidth() is one more and the border itself moves to 149.
    const int right = wd - 2;  // the bar's right border column
    // Frame, with softer corners.
    for (int x = 1; x < right; ++x) {
        set(x, 0, kFrame);
        set(x, kBarHeight - 1, kFrame);
    }
    for (int y = 1; y < kBarHeight - 1; ++y) {
        set(0, y, kFrame);
        set(right, y, kFrame);
    }
    const QColor soft = blend(kFrame, background);
    for (int x : {0, right})
        for (int y : {0, kBarHeight - 1}) set(x, y, soft);
    if (shadow_) {
        const QColor light = background.darker(112);
        for (int x = 1; x <= right; ++x) set(x, kBarHeight, light);
        for (int y = 1; y < kBarHeight; ++y) set(right + 1, y, light);
    }
    // Empty bar.
    for (int y = 1; y <= 16; ++y)
        for (int x = 1; x < right; ++x) set(x, y, backgroundRow(y));
    // Segments are about 16 pixels wide and stretched to share the width evenly: at 150, 147 / 16
    // gives 9 segments of 16.33, with dividers at 16, 33, 49 and so on up to 131. Starting at 1
    // leaves out both ends of the bar.
    const int segments = (w - 3) / 16;
    std::vector<int> dividers;
    for (int k = 1; k < segments; ++k)
        dividers.push_back(static_cast<int>(std::lround(static_cast<double>(w - 3) / segments * k)));
    if (backgroundDividers_) {
        for (int x : dividers) {
            for (int y = 1; y <= 16; ++y) {
                const QColor row = backgroundRow(y);
                set(x, y, y >= 8 && y <= 12 ? row.darker(125) : row.darker(110));
                set(x + 1, y, row.lighter(104));
            }
        }
    }
    // Filled part: the bar from column 1, or the marquee block.
    const ColourSet& colours = colourSet(colorSet_);
    // Both bounds are inclusive; at position 0 the range is 1 to 0 and nothing is filled.
    int from = 1;
    int to = FilledWidth();
    if (mode_ == pmMarquee) {
        from = offset_;
        to = offset_ + marqueeWidth_ - 1;
    }
    // The lower bound of 1 protects the left border, since the marquee's offset starts at 0.
    for (int y = 1; y <= 16; ++y)
        for (int x = std::max(1, from); x <= to && x < right; ++x) set(x, y, colours.row(y));
    if (progressDividers_) {
        // The two columns of a divider are tested separately, so one at the edge of the filled
        // part may show only its dark or its light half.
        for (int x : dividers) {
            for (int y = 1; y <= 16; ++y) {
                if (x >= from && x <= to) set(x, y, colours.dividerDark[static_cast<std::size_t>(y - 1)]);
                if (x + 1 >= from && x + 1 <= to)
                    set(x + 1, y, colours.dividerLight[static_cast<std::size_t>(y - 1)]);
            }
        }
    }
    return image;
}

void TUbuntuProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

}  // namespace qor
