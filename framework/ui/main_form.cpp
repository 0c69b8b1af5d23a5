#include "framework/ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "framework/documentation.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/state_queries.h"
#include "framework/ui/about_box.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/icons.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/user.h"

namespace qor {

namespace {

QPointer<TMainForm>& running() {
    static QPointer<TMainForm> form;
    return form;
}

}  // namespace

QHash<QString, TMainForm::Opener>& TMainForm::openers() {
    static QHash<QString, Opener> map;
    return map;
}

void TMainForm::RegisterOpener(const QString& actionName, Opener opener) { openers().insert(actionName, std::move(opener)); }

bool TMainForm::HasOpener(const QString& actionName) { return openers().contains(actionName); }

TMainForm* TMainForm::Instance() { return running().data(); }

void AppliquerConseil(QAction* action, const QString& hint) {
    if (!action || hint.isEmpty()) return;
    const int bar = static_cast<int>(hint.indexOf(QLatin1Char('|')));
    const QString court = bar < 0 ? hint : hint.left(bar);
    const QString longue = bar < 0 ? hint : hint.mid(bar + 1);
    action->setToolTip(court);
    action->setStatusTip(longue);
}

QString TexteSansMnemonique(const QString& caption) {
    QString texte;
    texte.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 >= caption.size()) break;
            ++i;  // the letter after a single "&", or the second "&" of "&&"
        }
        texte += caption.at(i);
    }
    return texte;
}

void Mosaique(QMdiArea& area, Qt::Orientation orientation) {
    QList<QMdiSubWindow*> fenetres;
    for (QMdiSubWindow* f : area.subWindowList(QMdiArea::StackingOrder))
        if (f->isVisible() && !f->isMinimized()) fenetres.prepend(f);  // the active one first
    if (fenetres.isEmpty()) return;
    const QRect zone = area.viewport()->rect();
    const int n = static_cast<int>(fenetres.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* f = fenetres[i];
        if (f->isMaximized()) f->showNormal();
        if (orientation == Qt::Horizontal) {
            // One below the other, each the width of the area.
            const int haut = zone.top() + zone.height() * i / n;
            const int bas = zone.top() + zone.height() * (i + 1) / n;
            f->setGeometry(zone.left(), haut, zone.width(), bas - haut);
        } else {
            // Side by side, each the height of the area.
            const int gauche = zone.left() + zone.width() * i / n;
            const int droite = zone.left() + zone.width() * (i + 1) / n;
            f->setGeometry(gauche, zone.top(), droite - gauche, zone.height());
        }
    }
}

void RafraichirMenusPrincipaux() {
    if (TMainForm* form = TMainForm::Instance()) form->RafraichirMenus();
}

TMainForm::TMainForm(const ProgramDescription& program, QWidget* parent) : QMainWindow(parent), program_(program) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(program_.mainCaption.arg(program_.version));
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    toolBar_ = addToolBar(QStringLiteral("tbMain_NEW"));
    toolBar_->setObjectName(QStringLiteral("tbMain_NEW"));
    toolBar_->setMovable(false);
    buildActions();
    buildToolBar();
    buildStatusBar();
    // The window menu (the one holding the cascade) lists the open windows, the active one ticked (each
    // window's frame closes it on Ctrl+F4).
    for (const ActionDef& def : program_.actions) {
        if (def.command != FrameCommand::Cascade) continue;
        if (QMenu* menu = menus_.value(def.menu))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                for (QAction* a : menu->actions())
                    if (a->property("qorFenetre").toBool()) {
                        menu->removeAction(a);
                        a->deleteLater();
                    }
                const QList<QMdiSubWindow*> fenetres = mdi_->subWindowList(QMdiArea::CreationOrder);
                if (fenetres.isEmpty()) return;
                menu->addSeparator()->setProperty("qorFenetre", true);
                int n = 0;
                for (QMdiSubWindow* f : fenetres) {
                    ++n;
                    QAction* a = menu->addAction((n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) +
                                                 f->windowTitle());
                    a->setProperty("qorFenetre", true);
                    a->setCheckable(true);
                    a->setChecked(f == mdi_->activeSubWindow());
                    QPointer<QMdiSubWindow> cible(f);
                    connect(a, &QAction::triggered, this, [this, cible] {
                        if (!cible) return;
                        if (cible->isMinimized()) cible->showNormal();
                        mdi_->setActiveSubWindow(cible);
                    });
                }
            });
        break;
    }
    host_ = std::make_unique<MdiChildWindowHost>(mdi_, toolBar_, program_.menuHelpContext,
                                                 actions_.value(program_.converterAction));
    // A child window's own menus go before the frame's menus ("Affichage", "Fenêtre", "Aide").
    QMenu* firstFrameMenu = program_.frameMenus.isEmpty() ? nullptr : menus_.value(program_.frameMenus.first());
    host_->SetMenuBar(menuBar(), firstFrameMenu ? firstFrameMenu->menuAction() : nullptr);
    SetChildWindowHost(host_.get());
    running() = this;
}

TMainForm::~TMainForm() {
    if (CurrentChildWindowHost() == host_.get()) SetChildWindowHost(nullptr);
    if (running() == this) running() = nullptr;
}

QMenu* TMainForm::menuFor(const QString& path) {
    if (QMenu* m = menus_.value(path)) return m;
    const int cut = static_cast<int>(path.lastIndexOf(QStringLiteral(" > ")));
    QMenu* menu = nullptr;
    if (cut < 0) {
        menu = menuBar()->addMenu(path);
    } else {
        QMenu* parentMenu = menuFor(path.left(cut));
        menu = parentMenu->addMenu(path.mid(cut + 3));
    }
    menu->setObjectName(path);
    // An item's hint shows over it, so a greyed item can say why it is greyed.
    menu->setToolTipsVisible(true);
    menus_.insert(path, menu);
    return menu;
}

// The initials of the tool-bar buttons, told apart (two buttons never show the same tile).
static QHash<QString, QString> initialesBarre(const std::vector<ActionDef>& actions) {
    QList<TuileBouton> boutons;
    for (const ActionDef& d : actions)
        if (d.button > 0 && d.icon.isEmpty()) boutons << TuileBouton{d.name, d.caption, d.menu};
    return InitialesDistinctes(boutons);
}

void TMainForm::buildActions() {
    const QHash<QString, QString> initiales = initialesBarre(program_.actions);
    // Menus in the order of the bar.
    for (const QString& top : program_.topMenus) menuFor(top);
    for (const ActionDef& def : program_.actions) {
        auto* a = new QAction(def.caption, this);
        a->setObjectName(def.name);
        if (!def.shortcut.isEmpty()) a->setShortcut(QKeySequence(def.shortcut));
        a->setStatusTip(TexteSansMnemonique(def.caption));
        AppliquerConseil(a, def.hint);
        a->setIcon(IconeAction(def.name, def.caption, def.icon, initiales.value(def.name)));
        if (initiales.contains(def.name)) a->setProperty(kProprieteTuile, initiales.value(def.name));
        a->setData(def.helpContext);
        if (def.command == FrameCommand::ToggleToolBar || def.command == FrameCommand::ToggleStatusBar) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Hidden until the menu computation says otherwise.
        if (def.hiddenAtStart) {
            a->setVisible(false);
            a->setEnabled(false);
        }
        const QString name = def.name;
        connect(a, &QAction::triggered, this, [this, name] {
            RunGuarded([&] {
                if (const ActionDef* d = FindActionIn(program_.actions, name)) trigger(*d);
            });
        });
        menuFor(def.menu)->addAction(a);
        actions_.insert(def.name, a);
    }
    for (auto it = program_.menuOpenHooks.cbegin(); it != program_.menuOpenHooks.cend(); ++it) {
        QMenu* menu = menus_.value(it->first);
        if (!menu) continue;
        const QString path = it->first;
        connect(menu, &QMenu::aboutToShow, this, [this, path] {
            RunGuarded([&] {
                const auto hook = program_.menuOpenHooks.find(path);
                if (hook == program_.menuOpenHooks.end() || !hook->second) return;
                const MenuState state = hook->second(FullMenuContext());
                applyStates(state);
                postWarnings(state);
            });
        });
    }
}

void TMainForm::buildToolBar() {
    QMap<int, QAction*> ordered;
    for (const ActionDef& def : program_.actions)
        if (def.button > 0) ordered.insert(def.button, actions_.value(def.name));
    // Images only: two buttons are told apart by their image and their tool tip.
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int place = 1; place <= program_.toolBarSlots; ++place) {
        if (program_.toolBarSeparators.contains(place)) {
            QAction* separator = toolBar_->addSeparator();
            separator->setProperty("Tag", place);
            barActions_ << separator;
        } else if (QAction* a = ordered.value(place)) {
            toolBar_->addAction(a);
            a->setProperty("Tag", place);
            barActions_ << a;
        }
    }
}

void TMainForm::OrdonnerBoutons() {
    // The suite's rule of the bar: buttons by their place, a separator only between two visible
    // buttons, and one at most between them (leading, trailing and repeated separators take no room).
    QAction* pending = nullptr;
    bool visibleBefore = false;
    for (QAction* a : barActions_) {
        if (a->isSeparator()) {
            a->setVisible(false);
            if (visibleBefore && !pending) pending = a;
        } else if (a->isVisible()) {
            if (pending) pending->setVisible(true);
            pending = nullptr;
            visibleBefore = true;
        }
    }
}

namespace {
// The status panels' usual widths; the last one takes what is left.
constexpr int kLargeursPanneaux[] = {90, 90, 350, 130, 0};

// A status panel: its text 20 pixels from its left edge and, at 2 pixels, the picture of what it
// shows, drawn greyed while the panel is empty.
class PanneauEtat : public QLabel {
public:
    PanneauEtat(QIcon icone, QWidget* parent) : QLabel(parent), icone_(std::move(icone)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (icone_.isNull()) return;
        constexpr int cote = 16;
        QPainter p(this);
        icone_.paint(&p, QRect(2, (height() - cote) / 2, cote, cote), Qt::AlignCenter,
                     text().isEmpty() ? QIcon::Disabled : QIcon::Normal);
    }

private:
    QIcon icone_;
};

// The pictures of the panels: the establishment, the working date, none for the free panel, the user
// and the exercise.
QIcon iconePanneau(int i) {
    switch (i) {
        case 0: return IconeAction(QStringLiteral("sbEtablissement"), QStringLiteral("Etablissement"), QStringLiteral("go-home"));
        case 1: return IconeAction(QStringLiteral("sbDateTravail"), QStringLiteral("Date"), QStringLiteral("x-office-calendar"));
        case 3: return IconeAction(QStringLiteral("sbUtilisateur"), QStringLiteral("Utilisateur"), QStringLiteral("avatar-default"));
        case 4: return IconeAction(QStringLiteral("sbExercice"), QStringLiteral("Exercice"), QStringLiteral("x-office-address-book"));
        default: return QIcon();
    }
}
}  // namespace

void TMainForm::buildStatusBar() {
    const auto& widths = kLargeursPanneaux;
    for (int i = 0; i < 5; ++i) {
        auto* l = new PanneauEtat(iconePanneau(i), this);
        l->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        l->setIndent(20);
        if (widths[i] > 0) l->setMinimumWidth(widths[i]);
        if (i == 4) statusBar()->addWidget(l, 1);
        else statusBar()->addWidget(l);
        panels_ << l;
    }
}

void TMainForm::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= panels_.size()) return;
    QLabel* l = panels_[panel];
    l->setText(text);
    // A panel is never narrower than what it shows (an establishment and a cash office's régisseur are
    // longer than the panel's usual width); the last one takes what is left.
    if (kLargeursPanneaux[panel] > 0) {
        const int besoin = l->fontMetrics().horizontalAdvance(text) + l->indent() + 2 * l->margin() + 8;
        l->setMinimumWidth(std::max(kLargeursPanneaux[panel], besoin));
    }
}

QString TMainForm::PanelText(int panel) const {
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void TMainForm::SetCaptionEtablissement(const QString& patronyme) {
    setWindowTitle(program_.establishmentCaption.arg(program_.version) + patronyme);
}

void TMainForm::Executer(const QString& actionName) {
    if (const ActionDef* d = FindActionIn(program_.actions, actionName)) RunGuarded([&] { trigger(*d); });
}

void TMainForm::trigger(const ActionDef& def) {
    QAction* a = actions_.value(def.name);
    if (a && !a->isEnabled()) return;
    if (def.command == FrameCommand::None) {
        const auto it = openers().constFind(def.name);
        if (it == openers().constEnd()) return;
        TFormMode mode = fmReadWrite;
        if (program_.accessLevel) mode = program_.accessLevel(def.Rights());
        else if (UtilisateurCourant) mode = UtilisateurCourant->GetNiveauAcces(def.Rights());
        const Opener opener = *it;  // the opener may register others while it runs
        opener(def, mode);
        return;
    }
    frameCommand(def);
}

void TMainForm::frameCommand(const ActionDef& def) {
    switch (def.command) {
    case FrameCommand::None:
        break;
    case FrameCommand::Quit:
        close();
        break;
    case FrameCommand::RefreshMenus:
        if (FermerFenetres()) RafraichirMenus();
        break;
    case FrameCommand::ToggleToolBar:
        toolBar_->setVisible(actions_.value(def.name)->isChecked());
        break;
    case FrameCommand::ToggleStatusBar:
        statusBar()->setVisible(actions_.value(def.name)->isChecked());
        break;
    case FrameCommand::Cascade:
        mdi_->cascadeSubWindows();
        break;
    case FrameCommand::TileHorizontal:
        Mosaique(*mdi_, Qt::Horizontal);
        break;
    case FrameCommand::TileVertical:
        Mosaique(*mdi_, Qt::Vertical);
        break;
    case FrameCommand::Arrange:
        mdi_->tileSubWindows();
        break;
    case FrameCommand::MinimizeAll:
        for (QMdiSubWindow* w : mdi_->subWindowList()) w->showMinimized();
        break;
    case FrameCommand::OpenDocument:
        OuvrirDocument(DossierAide() + def.document);
        break;
    case FrameCommand::About:
        TfrmAboutBox::Afficher(program_, this);
        break;
    case FrameCommand::Help:
        if (mdi_->subWindowList().isEmpty()) ShowHelpContext(program_.menuHelpContext);
        break;
    }
}

bool TMainForm::FermerFenetres(const QString& className) {
    const QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        QMdiSubWindow* frame = *it;
        QWidget* w = frame->widget();
        if (!className.isEmpty() && w && QString::fromLatin1(w->metaObject()->className()).endsWith(className)) continue;
        if (!frame->close()) {
            if (frame->isMinimized()) frame->showNormal();
            mdi_->setActiveSubWindow(frame);
            return false;
        }
    }
    return true;
}

MenuContext TMainForm::BuildMenuContext() const {
    MenuContext c;
    if (session_) c = session_->MenuContextFor();
    return c;
}

MenuContext TMainForm::FullMenuContext() const {
    MenuContext in = contextProvider_ ? contextProvider_() : BuildMenuContext();
    if (!in.accessMode && program_.accessLevel) in.accessMode = program_.accessLevel;
    if (!in.accessMode)
        in.accessMode = [](const QString& a) { return UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(a) : fmNone; };
    if (!in.granted) in.granted = [mode = in.accessMode](const QString& a) { return mode(a) != fmNone; };
    if (!in.available) in.available = [](const QString& a) { return HasOpener(a); };
    if (!in.state)
        in.state = [session = in.session](const QString& query) {
            TdmMain* dm = dmMain();
            return dm ? AskStateQuery(query, *dm, session) : QVariant();
        };
    if (!in.documentExists)
        in.documentExists = [](const QString& f) {
            return QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doc/") + f));
        };
    return in;
}

void TMainForm::applyStates(const MenuState& r) {
    for (auto it = r.actions.cbegin(); it != r.actions.cend(); ++it) {
        if (QAction* a = actions_.value(it->first)) {
            a->setVisible(it->second.visible);
            const bool enabled = it->second.visible && it->second.enabled;
            a->setEnabled(enabled);
            if (const ActionDef* def = FindActionIn(program_.actions, it->first)) {
                // A disabled action says why when its rules know; otherwise its own hint comes back.
                if (!enabled && !it->second.raison.isEmpty()) {
                    AppliquerConseil(a, it->second.raison);
                } else {
                    a->setToolTip(QString());
                    a->setStatusTip(TexteSansMnemonique(def->caption));
                    AppliquerConseil(a, def->hint);
                }
            }
        }
    }
    for (auto it = r.menus.cbegin(); it != r.menus.cend(); ++it) {
        if (QMenu* m = menus_.value(it->first)) {
            m->menuAction()->setVisible(it->second.visible);
            m->setEnabled(it->second.enabled);
        }
    }
}

void TMainForm::postWarnings(const MenuState& r) {
    // Posted: the menus are in place before the user reads them.
    for (const QString& warning : r.warnings)
        QTimer::singleShot(0, this, [warning] { RunGuarded([&] { MessageDlgQOR(warning, mtWarning, mbOKOnly, 0); }); });
    for (int n : r.messages)
        QTimer::singleShot(0, this, [n] {
            RunGuarded([&] {
                if (TdmMain* dm = dmMain()) dm->GetMessage(n);
            });
        });
}

void TMainForm::RafraichirMenus() {
    const MenuContext in = FullMenuContext();
    MenuState r;
    if (program_.menuRules) {
        r = program_.menuRules(in);
    } else {
        for (const ActionDef& d : program_.actions)
            r.actions[d.name] = ActionState{true, d.command != FrameCommand::None || in.available(d.name)};
        ComputeMenuPaths(program_.actions, r);
    }
    applyStates(r);
    // Menus of the frame itself are always there.
    for (const QString& top : program_.frameMenus) {
        if (QMenu* m = menus_.value(top)) {
            m->menuAction()->setVisible(true);
            m->setEnabled(true);
        }
    }
    OrdonnerBoutons();
    postWarnings(r);
    emit menusRecomputed();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool accept = false;
    RunGuarded([&] {
        accept = MessageDlgQOR(program_.quitQuestion, mtConfirmation, {mbOK, mbCancel}, 0) == mrOk;
        // A child window that refuses to close keeps the program running, and the user still counted.
        accept = accept && FermerFenetres();
        if (accept && onQuit_) onQuit_();
    });
    if (accept) event->accept();
    else event->ignore();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (monitor_ >= 0 && monitor_ < screens.size()) setGeometry(screens[monitor_]->availableGeometry());
    showMaximized();
}

}  // namespace qor
