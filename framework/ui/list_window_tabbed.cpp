#include "framework/ui/list_window_tabbed.h"

#include <QVBoxLayout>

namespace qor {

TfrmModeleVisuAOnglet::TfrmModeleVisuAOnglet(QWidget* parent) : ListWindowBase(parent, false) {
    setObjectName(QStringLiteral("frmModeleVisuAOnglet"));
    pcVisuOnglet = new QTabWidget(this);
    tsPage1 = new QWidget(pcVisuOnglet);
    tsPage1->setProperty("Tag", 1);
    auto* pageLayout = new QVBoxLayout(tsPage1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(listArea());
    pcVisuOnglet->addTab(tsPage1, QStringLiteral("Page 1"));
    connect(pcVisuOnglet, &QTabWidget::currentChanged, this,
            guarded([this](int page) { OngletChange(page); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcVisuOnglet);
}

void TfrmModeleVisuAOnglet::ResizeRule() {
    ListWindowBase::ResizeRule();
    // To the panel's right edge, from where the controls' column begins (after the widest label).
    const int width = std::max(145, pnSelection->width() - edAtteindre->x() - 13);
    edAtteindre->resize(width, edAtteindre->height());
}

}  // namespace qor
