#include "framework/ui/child_window_host.h"

#include "framework/ui/main_form.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLayout>
#include <QMenuBar>
#include <QToolBar>

#include "framework/ui/icons.h"

namespace qor {

namespace {
ChildWindowHost* currentHost = nullptr;
}

ChildWindowHost* CurrentChildWindowHost() {
    return currentHost;
}

ChildWindowHost* SetChildWindowHost(ChildWindowHost* host) {
    ChildWindowHost* previous = currentHost;
    currentHost = host;
    return previous;
}

QAction* NewWindowAction(QWidget* owner, QList<QAction*>& actions, const QString& name, const QString& caption,
                         const QString& hint) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    AppliquerConseil(a, hint);
    actions << a;
    return a;
}

QAction* FindWindowAction(const QList<QAction*>& actions, const QString& name) {
    for (QAction* a : actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void ShowHelpContext(int context) {
    if (ChildWindowHost* host = CurrentChildWindowHost()) host->ShowHelp(context);
}

// ---- MergingChildWindow ----

MergingChildWindow::MergingChildWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

MergingChildWindow::~MergingChildWindow() {
    UnmergeToolBar();
    UnmergeMenus();
}

QList<QMenu*> MergingChildWindow::OwnMenus() const {
    QList<QMenu*> menus;
    for (QMenuBar* bar : findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        for (QAction* a : bar->actions())
            if (a->menu()) menus.append(a->menu());
    return menus;
}

void MergingChildWindow::MergeMenus(QMenuBar* mainBar, QAction* before) {
    if (!mainBar || menusInto_ == mainBar) return;
    UnmergeMenus();
    const QList<QMenu*> menus = OwnMenus();
    if (menus.isEmpty()) return;
    // The window's menus live in the main window's bar from now on, never inside the window.
    for (QMenuBar* own : findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) own->hide();
    menusInto_ = mainBar;
    for (QMenu* menu : menus) {
        mainBar->insertAction(before && mainBar->actions().contains(before) ? before : nullptr, menu->menuAction());
        mergedMenus_.append(menu->menuAction());
    }
}

void MergingChildWindow::UnmergeMenus() {
    if (menusInto_) {
        for (const QPointer<QAction>& action : mergedMenus_)
            if (action) menusInto_->removeAction(action);
    }
    mergedMenus_.clear();
    menusInto_.clear();
}

void MergingChildWindow::MergeToolBar(QToolBar* mainToolBar) {
    if (!mainToolBar || mergedInto_ == mainToolBar) return;
    UnmergeToolBar();
    mergedInto_ = mainToolBar;
    // The main bar shows images only: a button of the window's own without one gets its tile, told
    // apart from the window's other tiles.
    const QList<QAction*> actions = ToolBarActions();
    const auto nom = [](const QAction* a) { return a->objectName().isEmpty() ? a->text() : a->objectName(); };
    QList<TuileBouton> sansImage;
    for (QAction* action : actions)
        if (!action->isSeparator() && action->icon().isNull()) sansImage << TuileBouton{nom(action), action->text(), {}};
    QStringList voisines;
    for (const QAction* a : mainToolBar->actions())
        if (const QString t = a->property(kProprieteTuile).toString(); !t.isEmpty()) voisines << t;
    const QHash<QString, QString> initiales = InitialesDistinctes(sansImage, voisines);
    for (QAction* action : actions) {
        if (!action->isSeparator() && action->icon().isNull()) {
            action->setIcon(IconeAction(nom(action), action->text(), QString(), initiales.value(nom(action))));
            action->setProperty(kProprieteTuile, initiales.value(nom(action)));
        }
        mainToolBar->addAction(action);
        merged_.append(action);
    }
}

void MergingChildWindow::UnmergeToolBar() {
    if (mergedInto_) {
        for (const QPointer<QAction>& action : merged_)
            if (action) mergedInto_->removeAction(action);
    }
    merged_.clear();
    mergedInto_.clear();
}

void MergingChildWindow::CloseWindow() {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (host && host->ChildWindows().contains(this))
        host->CloseChild(this);
    else
        close();
}

void ActiveChildChanged(ChildWindowHost& host, QWidget* previous, QWidget* current) {
    if (!current || current == previous) return;
    if (auto* old = dynamic_cast<MergingChildWindow*>(previous)) {
        old->UnmergeToolBar();
        old->UnmergeMenus();
    }
    if (auto* now = dynamic_cast<MergingChildWindow*>(current)) {
        now->MergeToolBar(host.MainToolBar());
        now->MergeMenus(host.MainMenuBar(), host.MenuMergePoint());
    }
}

// ---- MdiChildWindowHost ----

MdiChildWindowHost::MdiChildWindowHost(QMdiArea* area, QToolBar* mainToolBar, int menuHelpContext,
                                       QAction* converter)
    : QObject(area),
      area_(area),
      toolBar_(mainToolBar),
      menuHelpContext_(menuHelpContext),
      converter_(converter) {
    connect(area_, &QMdiArea::subWindowActivated, this, &MdiChildWindowHost::onActivated);
}

QMdiSubWindow* MdiChildWindowHost::frameOf(QWidget* window) {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

QList<QWidget*> MdiChildWindowHost::ChildWindows() const {
    QList<QWidget*> windows;
    for (QMdiSubWindow* frame : area_->subWindowList(QMdiArea::CreationOrder))
        if (frame->widget()) windows.append(frame->widget());
    return windows;
}

void MdiChildWindowHost::AddChild(QWidget* window) {
    QMdiSubWindow* frame = area_->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The frame's own menu gives its commands the desktop's keys (Close is Ctrl+W here): a key the
    // program's main window uses for one of its actions stays the program's, rather than meeting the
    // frame's as an ambiguous shortcut that runs neither.
    if (QMenu* menu = frame->systemMenu())
        if (QWidget* main = area_->window()) {
            QList<QKeySequence> prises;
            for (const QAction* programme : main->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
                prises += programme->shortcuts();
            for (QAction* propre : menu->actions()) {
                QList<QKeySequence> touches = propre->shortcuts();
                if (touches.removeIf([&](const QKeySequence& k) { return prises.contains(k); }) > 0)
                    propre->setShortcuts(touches);
            }
        }
    frame->installEventFilter(this);
    PlaceChild(window);
    frame->show();
    area_->setActiveSubWindow(frame);
    onActivated(frame);
    // What the child has just lent may take room from the area (a tool item taller than the bar's
    // buttons): once the main window has laid itself out again, the child is placed again so that it
    // opens wholly inside the area.
    if (QWidget* main = area_->window(); main && main->layout()) main->layout()->activate();
    PlaceChild(window);
}

void MdiChildWindowHost::ShowChild(QWidget* window) {
    QMdiSubWindow* frame = frameOf(window);
    if (!frame) {
        window->show();
        window->raise();
        return;
    }
    if (frame->isMinimized()) frame->showNormal();
    frame->show();
    area_->setActiveSubWindow(frame);
    onActivated(frame);
}

void MdiChildWindowHost::CloseChild(QWidget* window) {
    if (QMdiSubWindow* frame = frameOf(window))
        frame->close();
    else
        window->close();
}

void MdiChildWindowHost::PlaceChild(QWidget* window) {
    QWidget* target = frameOf(window) ? static_cast<QWidget*>(frameOf(window)) : window;
    const QSize client = area_->viewport()->size();
    target->setGeometry(0, 0, std::max(0, client.width() - 4), std::max(0, client.height() - 8));
}

bool MdiChildWindowHost::eventFilter(QObject* watched, QEvent* event) {
    // A closed child is freed later (after any dialog opened meanwhile): its buttons and menus leave
    // the main window as soon as its frame is closed. A frame hidden with the main window (minimised)
    // is not closed and keeps them.
    if (event->type() == QEvent::Hide) {
        auto* frame = qobject_cast<QMdiSubWindow*>(watched);
        if (frame && frame->isHidden()) {
            if (auto* child = dynamic_cast<MergingChildWindow*>(frame->widget())) {
                child->UnmergeToolBar();
                child->UnmergeMenus();
            }
            if (active_ && active_ == frame->widget()) active_.clear();
        }
    }
    return QObject::eventFilter(watched, event);
}

void MdiChildWindowHost::ShowHelp(int context) {
    if (help_) help_(context);
}

void MdiChildWindowHost::onActivated(QMdiSubWindow* frame) {
    QWidget* current = frame ? frame->widget() : nullptr;
    if (!current) return;
    ActiveChildChanged(*this, active_.data(), current);
    active_ = current;
}

}  // namespace qor
