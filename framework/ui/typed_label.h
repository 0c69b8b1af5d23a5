#pragma once
// Label and panel of the "C" family, whose `Css` state sets enabled state and bevel in one assignment.
#include <QFrame>
#include <QLabel>

#include "framework/ui/typed_edit.h"

namespace qor {

class TCLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TCLabel(QWidget* parent = nullptr);
    explicit TCLabel(const QString& caption, QWidget* parent = nullptr);

    TProperty Css() const { return css_; }
    // tpEnabled or tpDisabled; makes the label visible.
    void SetCss(TProperty css);

  private:
    TProperty css_ = tpEnabled;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TCPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TCPanel(QWidget* parent = nullptr);

    TProperty Css() const { return css_; }
    // tpRaiseEnabled / tpRaiseDisabled: outer bevel raised; tpNormalEnabled / tpNormalDisabled: no bevel;
    // the inner bevel none and the width 1 in every case. Makes the panel visible.
    void SetCss(TProperty css);

    // Text drawn in the middle of the panel (one blank when created).
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TProperty css_ = tpRaiseEnabled;
    QString caption_ = QStringLiteral(" ");
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int bevelWidth_ = 1;

    void applyBevels();
};

}  // namespace qor
