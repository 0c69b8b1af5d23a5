// Plays the user of a program's start for the tests that run the real executable (loaded with
// LD_PRELOAD): it logs in with QOR_DRIVER_LOGIN ("name/password"), accepts the establishment choice,
// answers every message box with its first button, and writes on the standard error what it saw:
// "DIALOG <name> splash=<0|1>" when a dialog shows (was the splash still visible above it?) and
// "MESSAGE <text>" for each message box.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <cstdio>

namespace {

void report(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

bool splashVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmIntro") && w->isVisible()) return true;
    return false;
}

void play() {
    static QSet<QDialog*> seen;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible() || seen.contains(dialog)) continue;
        seen.insert(dialog);
        QObject::connect(dialog, &QObject::destroyed, [dialog] { seen.remove(dialog); });
        report(QStringLiteral("DIALOG %1 splash=%2").arg(dialog->objectName()).arg(splashVisible() ? 1 : 0));
        QPointer<QDialog> d(dialog);
        // Answered on the next turn: the dialog is in its own loop by then.
        QTimer::singleShot(50, [d] {
            if (!d) return;
            if (d->objectName() == QLatin1String("frmConnexion")) {
                const QStringList login = qEnvironmentVariable("QOR_DRIVER_LOGIN").split(QLatin1Char('/'));
                d->findChild<QLineEdit*>(QStringLiteral("edUserName"))->setText(login.value(0));
                d->findChild<QLineEdit*>(QStringLiteral("edPassword"))->setText(login.value(1));
                d->findChild<QAbstractButton*>(QStringLiteral("btOK"))->click();
            } else if (d->objectName() == QLatin1String("frmSelectEtab")) {
                if (auto* combo = d->findChild<QComboBox*>()) combo->setCurrentIndex(0);
                d->findChild<QAbstractButton*>(QStringLiteral("btOK"))->click();
            } else if (auto* message = d->findChild<QLabel*>(QStringLiteral("message"))) {
                report(QStringLiteral("MESSAGE ") + message->text());
                const QList<QPushButton*> buttons = d->findChildren<QPushButton*>();
                for (QPushButton* b : buttons)
                    if (b->objectName().startsWith(QLatin1String("button"))) {
                        b->click();
                        return;
                    }
                d->reject();
            } else {
                d->reject();
            }
        });
    }
}

void start() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, play);
    timer->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
