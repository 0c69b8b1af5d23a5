// Plays a user who opens every window of a program once, for the test that reads each window at the
// size it opens with (loaded with LD_PRELOAD into the real executable). It logs in with
// QOR_DRIVER_LOGIN ("name/password"), takes the first establishment or cash office offered, then
// triggers every enabled menu action of the main window in turn. Each window or dialog that shows is
// read before it is closed, and every text that does not fit the widget that shows it is written on
// the standard error, one line each:
//   CUT <window>|<widget>|<text>|need=<pixels>|have=<pixels>
// and every two visible controls of one parent that lie over each other, one line each:
//   OVERLAP <window>|<widget>|<widget>|<first's rectangle>|<second's rectangle>
// Each window read is named first ("READ <window>"), so that the run lists what it opened.
// What is read: labels, fields, combos, buttons, the titles of every grid's columns, the cells of a
// grid's identifier columns (document numbers, which the program sizes itself), and the title of a
// window that shows it in a title bar of its own width (the login, the dialogs). The start's dialogs
// are read too. A child window's column titles are read again once the window is narrowed, as a
// user narrows it: a column the window sizes on its width is never narrower than its title.
// A dialog is closed the way a user who changed his mind would (Escape, or the message box's last,
// negative button); a wizard that asks whether to abandon is answered yes. At the end the driver
// writes "AUDIT <windows read> windows" and ends the program.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace {

void report(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QString plain(const QString& text) {
    QString t = text;
    if (Qt::mightBeRichText(t)) {
        QTextDocument doc;
        doc.setHtml(t);
        t = doc.toPlainText();
    }
    // A mnemonic's ampersand takes no room; a doubled one is one character.
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

// A title's line in a header: its words, and the spaces around them as far as they push the words
// aside (centred, the difference of its leading and trailing spaces).
int headerLine(const QFontMetrics& fm, const QString& line, Qt::Alignment alignment) {
    const QString words = line.trimmed();
    if (words.isEmpty()) return 0;
    const qsizetype start = line.indexOf(words);
    const int before = fm.horizontalAdvance(line.left(start));
    const int after = fm.horizontalAdvance(line.mid(start + words.size()));
    const int shift = alignment.testFlag(Qt::AlignLeft) ? before : alignment.testFlag(Qt::AlignRight) ? after : std::abs(before - after);
    return fm.horizontalAdvance(words) + shift;
}

int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

QString windowName(QWidget* w) {
    const QString title = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
    return title + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
}

QString widgetName(QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
}

// Inside a scrolled area a child may lie beyond the visible part: the user scrolls to it.
bool scrolled(QWidget* w, QWidget* top) {
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p->parentWidget()) || qobject_cast<QAbstractScrollArea*>(p)) return true;
    return false;
}

int cuts = 0;

void cut(QWidget* top, QWidget* w, const QString& text, int need, int have) {
    ++cuts;
    report(QStringLiteral("CUT %1|%2|%3|need=%4|have=%5")
               .arg(windowName(top), widgetName(w), text.simplified())
               .arg(need)
               .arg(have));
}

void readHeader(QWidget* top, QHeaderView* header) {
    QAbstractItemModel* model = header->model();
    if (!model || header->orientation() != Qt::Horizontal || !header->isVisibleTo(top)) return;
    const QFontMetrics fm(header->font());
    for (int s = 0; s < header->count(); ++s) {
        if (header->isSectionHidden(s) || header->sectionSize(s) == 0) continue;
        const QString text = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty()) continue;
        // The header's own margins, as the style draws them; the title drawn as it is given, the
        // spaces around it included (centred with trailing ones only, it is cut on its left).
        int need = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            need = std::max(need, headerLine(fm, line, header->defaultAlignment()));
        need += 8;
        const int have = header->sectionSize(s);
        if (need > have) cut(top, header, text, need, have);
    }
}

// A document's number: letters and digits with at least one digit and no space, nor a date's or an
// amount's marks ("18CB110000051", "2018200000102", "MD-000123").
bool identifier(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^(?=[^ ]*[0-9])[A-Za-z0-9][A-Za-z0-9_-]{3,}$"));
    return number.match(text).hasMatch();
}

// The cells of a grid's identifier columns, in the rows it holds (the first ones are enough: a
// column sized for its numbers is sized for all of them).
void readCells(QWidget* top, QTableView* grid) {
    QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    if (!model || !header || !grid->isVisibleTo(top)) return;
    const int rows = std::min(model->rowCount(), 60);
    const QFontMetrics fm(grid->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
        // A last column stretched to the grid's edge is as wide as the window makes it.
        if (header->stretchLastSection() && header->visualIndex(c) == header->count() - 1) continue;
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c).data(Qt::DisplayRole).toString().trimmed();
            if (!identifier(text)) continue;
            // The cell's margins, as the style draws them.
            const int need = fm.horizontalAdvance(text) + 6;
            const int have = header->sectionSize(c);
            if (need > have) {
                cut(top, grid, text, need, have);
                break;
            }
        }
    }
}

// A window that shows its title in a title bar as wide as itself: the title, in bold as title bars
// commonly draw it, beside the window manager's icon and three buttons.
void readTitle(QWidget* top) {
    if (!top->isWindow() || top->windowTitle().isEmpty() || qobject_cast<QMainWindow*>(top)) return;
    QFont bold = top->font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(top->windowTitle()) + 100;
    if (need > top->width() + 1) cut(top, top, top->windowTitle(), need, top->width());
}

void readHeaders(QWidget* top) {
    for (QHeaderView* header : top->findChildren<QHeaderView*>())
        if (header->isVisibleTo(top) && header->width() > 0) readHeader(top, header);
}

QString rectangle(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Children that Qt itself stacks or lays over one another: the pages of a stack (one shows at a
// time), the inside of a scrolled area (viewport, bars, headers, corner), a tab widget's bar over
// its page's frame, the sub-windows of a workspace (the user moves them over each other), a
// splitter's handles, and the pieces a combo, a spin box or a status bar make of themselves.
bool stacksItsChildren(QWidget* parent) {
    return qobject_cast<QStackedWidget*>(parent) || qobject_cast<QAbstractScrollArea*>(parent) ||
           qobject_cast<QTabWidget*>(parent) || qobject_cast<QComboBox*>(parent) ||
           qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QStatusBar*>(parent) ||
           qobject_cast<QSplitter*>(parent);
}

bool shownControl(QWidget* w) {
    return !w->isWindow() && w->isVisible() && w->width() > 0 && w->height() > 0 &&
           !w->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QMenu*>(w);
}

// A control by its class, its name and the words it shows, which find it in its window.
QString shownName(QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = plain(label->text());
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = plain(button->text());
    else if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
    text = text.simplified().left(40);
    return widgetName(w) + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

// Two visible controls of one parent that share pixels hide part of each other: the user sees one
// over the other (a combo over a title, a tree over a label).
void readOverlaps(QWidget* top, const QString& state = QString()) {
    QList<QWidget*> parents{top};
    for (QWidget* w : top->findChildren<QWidget*>())
        if (shownControl(w)) parents.append(w);
    for (QWidget* parent : parents) {
        if (stacksItsChildren(parent)) continue;
        QList<QWidget*> children;
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && shownControl(w)) children.append(w);
        for (qsizetype i = 0; i < children.size(); ++i)
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRect a = children[i]->geometry();
                const QRect b = children[j]->geometry();
                if (!a.intersects(b)) continue;
                report(QStringLiteral("OVERLAP %1|%2|%3|%4|%5")
                           .arg(windowName(top) + state, shownName(children[i]), shownName(children[j]), rectangle(a), rectangle(b)));
            }
    }
}

// With QOR_AUDIT_SHOTS naming a folder, each window read is kept there as an image, for a person to
// look at.
void shoot(QWidget* top, const QString& state = QString()) {
    static int shots = 0;
    const QString folder = qEnvironmentVariable("QOR_AUDIT_SHOTS");
    if (folder.isEmpty()) return;
    top->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png")
                                                .arg(++shots, 3, 10, QLatin1Char('0'))
                                                .arg(QString::fromLatin1(top->metaObject()->className()) + state)));
}

void readWindow(QWidget* top) {
    report(QStringLiteral("READ ") + windowName(top));
    shoot(top);
    readTitle(top);
    readOverlaps(top);
    const QRect inside = top->rect();
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->width() <= 0) continue;
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            readHeader(top, header);
            continue;
        }
        if (auto* grid = qobject_cast<QTableView*>(w)) readCells(top, grid);
        const bool inScroll = scrolled(w, top);
        if (!inScroll && !qobject_cast<QMdiSubWindow*>(top)) {
            const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
            if (!inside.contains(at) && (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
                                          qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w))) {
                cut(top, w, QStringLiteral("(hors de la fenêtre)"), at.right(), inside.right());
                continue;
            }
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QString text = plain(label->text());
            const int need = widest(label->fontMetrics(), text);
            const int have = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            if (need > have + 1) cut(top, label, text, need, have);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) continue;
            // A folder or a file scrolls in its field: its length is the machine's, not the window's.
            if (edit->text().contains(QLatin1Char('/'))) continue;
            if (qobject_cast<QComboBox*>(edit->parentWidget())) continue;
            const int need = edit->fontMetrics().horizontalAdvance(edit->displayText()) + 6;
            const int have = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
            if (need > have + 1) cut(top, edit, edit->displayText(), need, have);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->currentText().isEmpty()) continue;
            // The arrow and the frame take about one sizeHint of an empty combo.
            const int need = combo->fontMetrics().horizontalAdvance(combo->currentText()) + 28;
            if (need > combo->width() + 1) cut(top, combo, combo->currentText(), need, combo->width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            int need = 0;
            if (qobject_cast<QPushButton*>(button)) {
                // The style's least width of a button is not its text's: only the text and its margins.
                need = button->fontMetrics().horizontalAdvance(plain(button->text())) + 8 +
                       (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            } else if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
                need = button->sizeHint().width();
            } else {
                continue;
            }
            if (need > button->width() + 1) cut(top, button, plain(button->text()), need, button->width());
        }
    }
}

// A list's selection choices, each chosen as a user chooses it, the window read again for overlaps
// under each: a choice shows its own search box, amount or text box. A choice that opens a dialog
// (the advanced selection) finds it closed.
bool choosing = false;  // a selection choice is being made: a dialog it opens is closed

void readSelections(QWidget* window) {
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("cbSelection"));
    if (!combo || !combo->isVisible() || !combo->isEnabled() || combo->count() < 2) return;
    const int before = combo->currentIndex();
    QPointer<QWidget> w(window);
    for (int i = 0; i < combo->count() && w; ++i) {
        const QString text = plain(combo->itemText(i));
        QTimer::singleShot(300, qApp, [] {
            if (!choosing) return;
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        choosing = true;
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        choosing = false;
        if (!w) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (int turn = 0; turn < 2; ++turn) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!w) return;
        readOverlaps(w, QStringLiteral(" [Sélectionner : %1]").arg(text));
        shoot(w, QStringLiteral("-sel%1").arg(i));
    }
    if (!w) return;
    choosing = true;
    combo->setCurrentIndex(before);
    emit combo->activated(before);
    choosing = false;
}

QPointer<QMainWindow> mainWindow;
QList<QPointer<QAction>> pending;
QSet<QWidget*> readOnes;
int windows = 0;
bool running = false;      // an action's trigger has not returned yet
bool closing = false;      // the driver is closing what the action opened
QElapsedTimer sinceAction;

bool isMessageBox(QWidget* d) { return d->findChild<QLabel*>(QStringLiteral("message")) != nullptr; }

void answerMessage(QDialog* d, bool positive) {
    QList<QPushButton*> buttons;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->objectName().startsWith(QLatin1String("button"))) buttons.append(b);
    if (buttons.isEmpty()) {
        d->reject();
        return;
    }
    (positive ? buttons.first() : buttons.last())->click();
}

void readOnce(QWidget* w) {
    if (readOnes.contains(w)) return;
    readOnes.insert(w);
    QObject::connect(w, &QObject::destroyed, [w] { readOnes.remove(w); });
    ++windows;
    readWindow(w);
}

QList<QAction*> menuActions(QMainWindow* main) {
    QList<QAction*> out;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            if (a->isSeparator() || a->text().isEmpty()) continue;
            const QString name = a->objectName() + QLatin1Char(' ') + a->text();
            // Leaving the program or the session is not a window.
            if (name.contains(QLatin1String("Quitter"), Qt::CaseInsensitive) ||
                name.contains(QLatin1String("Fermer"), Qt::CaseInsensitive) ||
                name.contains(QLatin1String("Deconnex"), Qt::CaseInsensitive) ||
                name.contains(QLatin1String("Déconnex"), Qt::CaseInsensitive))
                continue;
            if (!out.contains(a)) out.append(a);
        }
    };
    for (QAction* a : main->menuBar()->actions())
        if (a->menu()) walk(a->menu());
    return out;
}

void finish() {
    // The main window last: it has taken its place on the screen and its panels their texts by then.
    if (mainWindow) readOnce(mainWindow);
    report(QStringLiteral("AUDIT %1 windows").arg(windows));
    std::fflush(stderr);
    std::_Exit(0);
}

qint64 lastState = 0;

void next() {
    lastState = 0;
    while (!pending.isEmpty()) {
        QPointer<QAction> a = pending.takeFirst();
        if (!a || !a->isEnabled() || !a->isVisible()) continue;
        running = true;
        closing = false;
        sinceAction.restart();
        report(QStringLiteral("ACTION ") + a->objectName() + QLatin1Char(' ') + plain(a->text()));
        QTimer::singleShot(0, a, [a] {
            if (a) a->trigger();
            running = false;
        });
        return;
    }
    finish();
}

// What the running action opened: modal dialogs first (read, then closed), then the child windows.
void tick() {
    if (!mainWindow) {
        // The start: the login, the establishment or cash-office choice, the first-run questions.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible() && !QApplication::activeModalWidget()) {
                mainWindow = main;
                const QList<QAction*> actions = menuActions(main);
                for (QAction* a : actions) pending.append(a);
                sinceAction.restart();
                return;
            }
        }
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (d->property("auditStarted").toBool()) return;
            d->setProperty("auditStarted", true);
            QPointer<QDialog> p(d);
            QTimer::singleShot(50, [p] {
                if (!p) return;
                // The login and the start's choices are windows of their own: read as they show.
                if (!isMessageBox(p)) readOnce(p);
                const QStringList login = qEnvironmentVariable("QOR_DRIVER_LOGIN").split(QLatin1Char('/'));
                QLineEdit* password = nullptr;
                for (QLineEdit* e : p->findChildren<QLineEdit*>())
                    if (e->echoMode() == QLineEdit::Password) password = e;
                if (isMessageBox(p)) {
                    answerMessage(p, true);
                    return;
                }
                if (password) {
                    // A login: the name where it may be typed, the password, then its OK.
                    for (QLineEdit* e : p->findChildren<QLineEdit*>())
                        if (e != password && e->isEnabled() && !e->isReadOnly() && e->echoMode() == QLineEdit::Normal) {
                            e->setText(login.value(0));
                            break;
                        }
                    password->setText(login.value(1));
                } else if (auto* combo = p->findChild<QComboBox*>()) {
                    combo->setCurrentIndex(0);
                }
                QAbstractButton* ok = p->findChild<QAbstractButton*>(QStringLiteral("btOK"));
                for (QPushButton* b : p->findChildren<QPushButton*>())
                    if (!ok && (b->isDefault() || plain(b->text()) == QLatin1String("OK"))) ok = b;
                if (ok) ok->click();
                else p->accept();
            });
        }
        return;
    }
    if (sinceAction.elapsed() - lastState > 3000 && qEnvironmentVariableIsSet("QOR_AUDIT_TRACE")) {
        lastState = sinceAction.elapsed();
        QWidget* m = QApplication::activeModalWidget();
        report(QStringLiteral("STATE running=%1 closing=%2 modal=%3").arg(running).arg(closing).arg(m ? windowName(m) : QStringLiteral("-")));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) report(QStringLiteral("  TOP ") + windowName(w));
    }
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (!readOnes.contains(d)) {
            // Read on the next turn: the dialog has its size and its first values by then.
            if (!d->property("auditSeen").toBool()) {
                d->setProperty("auditSeen", true);
                return;
            }
            if (!isMessageBox(d)) readOnce(d);
            else readOnes.insert(d);
        }
        // Closing may open a question in a loop of its own: done from a call of its own, so that this
        // timer goes on meanwhile (a timer never runs again while its own handler runs).
        if (d->property("auditAnswered").toBool() && sinceAction.elapsed() < 15000) return;
        d->setProperty("auditAnswered", true);
        QPointer<QDialog> p(d);
        const bool stuck = sinceAction.elapsed() > 15000;
        if (stuck) report(QStringLiteral("STUCK ") + windowName(d));
        const bool positive = closing;
        if (!isMessageBox(d)) closing = true;
        QTimer::singleShot(0, qApp, [p, positive, stuck] {
            if (!p) return;
            if (stuck) p->done(QDialog::Rejected);
            // A question met while closing is the abandon confirmation: yes. Otherwise the negative answer.
            else if (isMessageBox(p)) answerMessage(p, positive);
            else p->reject();
            // Still there: asked again on a later turn.
            if (p) QTimer::singleShot(500, qApp, [p] { if (p) p->setProperty("auditAnswered", false); });
        });
        return;
    }
    if (running) return;
    auto* mdi = mainWindow->findChild<QMdiArea*>();
    const QList<QMdiSubWindow*> children = mdi ? mdi->subWindowList() : QList<QMdiSubWindow*>();
    if (!children.isEmpty()) {
        if (sinceAction.elapsed() < 300) return;
        for (QPointer<QMdiSubWindow> sub : children) {
            if (!sub || !sub->widget() || readOnes.contains(sub->widget())) continue;
            readOnce(sub->widget());
            if (sub && sub->widget()) readSelections(sub->widget());
            if (!sub || !sub->widget()) continue;
            // Narrowed as a user narrows it: the columns a window sizes on its width keep their titles.
            if (!sub->isMaximized() && !sub->isMinimized()) {
                const QSize opened = sub->size();
                sub->resize(std::max(sub->minimumWidth(), opened.width() * 3 / 5), opened.height());
                // The layouts, and the headers' stretched sections laid out again on their next turn.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                if (!sub || !sub->widget()) continue;
                readHeaders(sub->widget());
                sub->resize(opened);
            }
        }
        closing = true;
        if (sinceAction.elapsed() > 15000) {
            for (QMdiSubWindow* sub : children) report(QStringLiteral("STUCK ") + windowName(sub->widget() ? sub->widget() : sub));
            for (QMdiSubWindow* sub : children) sub->deleteLater();
            return;
        }
        for (QMdiSubWindow* sub : children) {
            if (sub->property("auditClosing").toBool()) continue;
            sub->setProperty("auditClosing", true);
            QPointer<QMdiSubWindow> p(sub);
            QTimer::singleShot(0, qApp, [p] {
                if (p) p->close();
                if (p) QTimer::singleShot(500, qApp, [p] { if (p) p->setProperty("auditClosing", false); });
            });
        }
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == mainWindow || !w->isVisible() || qobject_cast<QMenu*>(w) || w->isWindowType() == false) continue;
        if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
        if (sinceAction.elapsed() < 300) return;
        readOnce(w);
        closing = true;
        QPointer<QWidget> p(w);
        QTimer::singleShot(0, qApp, [p] { if (p) p->close(); });
        return;
    }
    if (sinceAction.elapsed() > 200) next();
}

void start() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, tick);
    timer->start(60);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
