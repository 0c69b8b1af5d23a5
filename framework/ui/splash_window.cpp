/*
 * Builds a frameless window of fixed size, centred on the primary screen, and ties the
 * application's wait cursor to its visibility: showing pushes the cursor, hiding takes it back.
 */
#include "framework/ui/splash_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace qor {

TfrmIntro::TfrmIntro(const QString& firstWord, const QString& secondWord, const QString& version, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), versionText_(version) {
    setObjectName(QStringLiteral("frmIntro"));
    setFixedSize(467, 261);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* band = new QLabel(QStringLiteral(" Orvia "), this);
    band->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold; padding: 4px;"));
    layout->addWidget(band);
    QFont big = font();
    big.setPointSize(26);
    big.setBold(true);
    for (const QString& word : {firstWord, secondWord}) {
        auto* l = new QLabel(word, this);
        l->setFont(big);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    layout->addStretch();
    auto* loading = new QLabel(QStringLiteral(" Chargement en cours... "), this);
    loading->setAlignment(Qt::AlignCenter);
    layout->addWidget(loading);
    auto* wait = new QLabel(QStringLiteral("Veuillez patienter..."), this);
    wait->setAlignment(Qt::AlignCenter);
    layout->addWidget(wait);
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("lVersion"));
    version_->setAlignment(Qt::AlignRight);
    layout->addWidget(version_);
    // With an available area of 1920 by 1040 at the origin, the centres are (959, 519) and (233,
    // 130), so the window goes to (726, 389).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmIntro::showEvent(QShowEvent* event) {
    // The label stays empty until the first show, and each show overwrites any text set through
    // lVersion().
    version_->setText(versionText_);
    // Override cursors stack, so each push needs exactly one restore; the flag keeps a second show
    // event without a hide between from pushing twice.
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    QWidget::showEvent(event);
}

void TfrmIntro::hideEvent(QHideEvent* event) {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    QWidget::hideEvent(event);
}

}  // namespace qor
