#pragma once
// A container that folds up to an 11-pixel strip and unfolds to its previous height when the user clicks
// its small arrow, and that a small cross can hide. List windows put their selection criteria in one,
// at the top of the window.
//   TExpandPanel   the panel (with its arrow and its cross)
//   TExpandButton  the arrow, which can also fold any other panel it is linked to
//   TCloseButton   the cross
#include <QPointer>
#include <QWidget>

namespace qor {

enum TExpandState { esExpand, esCollapse };
// Where the panel keeps itself in its parent (when no layout places it).
enum TPanelAlign { alNone, alTop, alBottom };

class TCustomExpandPanel;

class TCustomExpandButton : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSize = 9;

    explicit TCustomExpandButton(QWidget* parent = nullptr);

    TExpandState State() const { return state_; }
    // Folds or unfolds the linked panel.
    void SetState(TExpandState state);
    // Hover look.
    bool Effect() const { return effect_; }
    void SetEffect(bool effect);
    // The panel the arrow folds; linking puts the arrow at (1, 1) of its parent and records the panel's
    // height.
    QWidget* Panel() const { return panel_; }
    void SetPanel(QWidget* panel);
    // Dragging the arrow drags the linked panel.
    bool CanMove() const { return canMove_; }
    void SetCanMove(bool canMove) { canMove_ = canMove; }
    // The panel follows the mouse while dragged.
    bool ViewMoving() const { return viewMoving_; }
    void SetViewMoving(bool viewMoving) { viewMoving_ = viewMoving; }

  signals:
    void OnExpand(QObject* Sender);
    void OnCollapse(QObject* Sender);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class TCustomExpandPanel;
    TExpandState state_ = esExpand;
    bool effect_ = false;
    QPointer<QWidget> panel_;
    int panelHeight_ = 0;  // unfolded height of a linked panel that is not a TCustomExpandPanel
    bool canMove_ = true;
    bool viewMoving_ = true;
    bool hover_ = false;
    bool pressed_ = false;
    bool moved_ = false;
    int grabY_ = 0;

    void toggle();
};

class TExpandButton : public TCustomExpandButton {
    Q_OBJECT
  public:
    using TCustomExpandButton::TCustomExpandButton;
};

class TCloseButton : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSize = 10;

    explicit TCloseButton(QWidget* parent = nullptr);
    // A disabled cross is drawn in the desktop colour and ignores clicks.
    bool Active() const { return active_; }
    void SetActive(bool active);

  signals:
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool active_ = true;
    bool hover_ = false;
    bool pressed_ = false;
};

class TCustomExpandPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFoldedHeight = 11;

    explicit TCustomExpandPanel(QWidget* parent = nullptr);

    TExpandState State() const { return state_; }
    // Folding keeps the current height and sets 11 pixels; unfolding restores the kept height.
    void SetState(TExpandState state);
    // Grip bars along the top strip; the whole panel starts a drag.
    bool ShowBars() const { return showBars_; }
    void SetShowBars(bool showBars);
    // An etched frame while unfolded.
    bool Frame() const { return frame_; }
    void SetFrame(bool frame);
    bool CanClose() const { return canClose_; }
    void SetCanClose(bool canClose);
    // Kept for the windows; no behaviour.
    bool CanExitAndClose() const { return canExitAndClose_; }
    void SetCanExitAndClose(bool value) { canExitAndClose_ = value; }
    // The user may drag the panel vertically.
    bool CanMove() const { return canMove_; }
    void SetCanMove(bool canMove);
    TPanelAlign Align() const { return align_; }
    void SetAlign(TPanelAlign align);

    // Records the current height as the unfolded height (for a window that sizes a folded panel itself).
    void MemoriserHauteur() { expandedHeight_ = height(); }
    int ExpandedHeight() const { return expandedHeight_; }

    TCustomExpandButton* ArrowButton() const { return arrow_; }
    TCloseButton* CloseButton() const { return close_; }

    QSize sizeHint() const override;
    // The folded strip: a layout placing the panel lets it fold below its content's height.
    QSize minimumSizeHint() const override;

  signals:
    void OnClose(QObject* Sender);
    void OnExpand(QObject* Sender);
    void OnCollapse(QObject* Sender);
    void OnMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnResize();
    // The focus left the panel; Sender is the panel's parent.
    void OnExit(QObject* Sender);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class TCustomExpandButton;
    TExpandState state_ = esExpand;
    bool showBars_ = true;
    bool frame_ = false;
    bool canClose_ = true;
    bool canExitAndClose_ = false;
    bool canMove_ = false;
    TPanelAlign align_ = alNone;
    int expandedHeight_ = 40;
    TCustomExpandButton* arrow_;
    TCloseButton* close_;
    bool dragging_ = false;
    int grabY_ = 0;

    // Folding or unfolding by the arrow (Sender) or by State (the panel).
    void fold(TExpandState state, QObject* sender);
    void setPanelHeight(int height);
    void placeInParent();
    bool managedByLayout() const;
    // Drag support shared with the arrow: moves the top under the mouse, then docks at the top or bottom.
    void dragTo(int parentY);
    void endDrag();
    void closeClicked();
    void focusMoved(QWidget* old, QWidget* now);
};

class TExpandPanel : public TCustomExpandPanel {
    Q_OBJECT
  public:
    using TCustomExpandPanel::TCustomExpandPanel;
};

}  // namespace qor
