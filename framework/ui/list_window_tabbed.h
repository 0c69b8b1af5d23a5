#pragma once
// The tabbed list template: the plain template's grid and selection rows on the first page of a page
// control; the operations receive the active page. No advanced-selection text, no total.
#include <QTabWidget>

#include "framework/ui/list_window.h"

namespace qor {

class TfrmModeleVisuAOnglet : public ListWindowBase {
    Q_OBJECT
  public:
    explicit TfrmModeleVisuAOnglet(QWidget* parent = nullptr);

    // The one window of class T, brought forward, or a new one with this caption, mode and options.
    template <class T>
    static void ShowCreate(const QString& caption, TFormMode mode, TVisuOptions options);

    QTabWidget* pcVisuOnglet;
    QWidget* tsPage1;

  protected:
    virtual void OngletChange(int page) = 0;
    void Add() override = 0;
    void Delete() override = 0;
    void Modify() override = 0;
    void View() override = 0;
    void Print() override = 0;
    void Preview() override = 0;
    virtual void RefreshData(int page) = 0;

    void RefreshAction() override { RefreshData(pcVisuOnglet->currentIndex()); }
    void RefreshMessage() override { RefreshData(pcVisuOnglet->currentIndex()); }
    void ResizeRule() override;
};

template <class T>
void TfrmModeleVisuAOnglet::ShowCreate(const QString& caption, TFormMode mode, TVisuOptions options) {
    openWindow<T>(
        caption,
        [&](T& w) {
            w.SetFormMode(mode);
            if (!w.ClosedAtOnce()) w.SetVisuOptions(options);
        },
        QStringLiteral("Impossible d'ouvrir la fenêtre de visualisation"));
}

}  // namespace qor
