/*
 * Builds one QAction per entry of the action table and sends both menu or tool bar clicks and
 * calls by name through trigger(), which runs a registered opener or, failing that, a command of
 * the frame itself. Construction has an order: actions come first, because the tool bar and the
 * child window host look them up. RafraichirMenus then decides what is visible and enabled from a
 * provider's facts, filling gaps with defaults based on the current user, the registered openers
 * and the files on disk. The window also installs the process-wide child window host and error
 * handler, and withdraws them when destroyed.
 */
#include "ledrin/shell/ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "framework/documentation.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "platform/db/db_error.h"

namespace qor::ledrin {

namespace {

const QString kTag = QStringLiteral("TMainForm.AppException");

// Tool-bar places of the three separators between the buttons' groups.
const QList<int> kSeparators = {5, 10, 12};

}  // namespace

// The map is created on first use, so an opener can be registered from another file's static
// initialisation whatever the order. It is shared by all windows and outlives them.
QHash<QString, TMainForm::Opener>& TMainForm::openers() {
    static QHash<QString, Opener> map;
    return map;
}

// Registering the same action name again replaces the earlier opener.
void TMainForm::RegisterOpener(const QString& actionName, Opener opener) { openers().insert(actionName, std::move(opener)); }

bool TMainForm::HasOpener(const QString& actionName) { return openers().contains(actionName); }

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("QOR - Comptabilité générale - Version %1").arg(QString::fromLatin1(kLedrinVersion)));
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
    host_ = std::make_unique<MdiChildWindowHost>(mdi_, toolBar_, 5, actions_.value(QStringLiteral("ActionConvertisseur")));
    SetChildWindowHost(host_.get());
    SetApplicationErrorHandler(&TMainForm::AppException);
}

TMainForm::~TMainForm() {
    // The host is withdrawn only if it is still the current one, so a host installed later by
    // other code stays. This must happen here, before the member host_ is destroyed and the global
    // pointer dangles.
    if (CurrentChildWindowHost() == host_.get()) SetChildWindowHost(nullptr);
    SetApplicationErrorHandler({});
}

// Returns the menu for a path, creating missing parents by recursion. For "Paramètres > Divers"
// the last separator is at 10: left(10) gives the parent "Paramètres" and mid(13) the title
// "Divers". The full path, ampersands included, is the key in menus_, so lookups must spell it
// exactly the same way.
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
    menus_.insert(path, menu);
    return menu;
}

void TMainForm::buildActions() {
    // Menus in the order of the bar.
    for (const char* top : {"&Comptabilité Générale", "&Encaissements", "Paramètres", "Utilitaires", "Affichage", "&Fenêtre", "Aide"})
        menuFor(QString::fromUtf8(top));
    // The top-level menus already exist at this point, so the order of the table affects only the
    // entries inside them, not the bar.
    for (const ActionDef& def : MainActions()) {
        auto* a = new QAction(def.caption, this);
        a->setObjectName(def.name);
        if (!def.shortcut.isEmpty()) a->setShortcut(QKeySequence(def.shortcut));
        a->setStatusTip(def.caption);
        a->setData(def.helpContext);
        if (def.name == QLatin1String("ActionAfficherBarreOutils") || def.name == QLatin1String("ActionAfficherBarreEtat")) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // The connection keeps this pointer for as long as the action lives, so the table entry
        // must stay at the same address.
        const ActionDef* d = &def;
        connect(a, &QAction::triggered, this, [this, d] { RunGuarded([&] { trigger(*d); }); });
        menuFor(def.menu)->addAction(a);
        actions_.insert(def.name, a);
    }
    // Hidden until the menu computation says otherwise.
    for (const char* hidden : {"ActionConvertisseur", "ActionVisaDFIP", "ActionConfigurerImprimante",
                               "ActionRecouvrementSaisie", "ActionRecouvrementEdition"}) {
        actions_.value(QString::fromLatin1(hidden))->setVisible(false);
        // Hiding alone is not enough: trigger() tests isEnabled() and not visibility, so a call
        // through Executer would still get past it.
        actions_.value(QString::fromLatin1(hidden))->setEnabled(false);
    }
}

void TMainForm::buildToolBar() {
    QMap<int, QAction*> ordered;
    for (const ActionDef& def : MainActions())
        if (def.button > 0) ordered.insert(def.button, actions_.value(def.name));
    // Tags 1 to 4 are buttons, 5 a separator, 6 to 9 buttons, 10 a separator, 11 a button, 12 a
    // separator, 13 to 15 buttons. A tag without an action leaves no gap. A new button needs a tag
    // from 1 to 15 that is not a separator place.
    for (int tag = 1; tag <= 15; ++tag) {
        if (kSeparators.contains(tag)) toolBar_->addSeparator();
        else if (QAction* a = ordered.value(tag)) toolBar_->addAction(a);
    }
}

void TMainForm::buildStatusBar() {
    // Minimum widths in pixels; 0 sets none, and that last panel takes the remaining room through
    // its stretch factor of 1.
    const int widths[] = {90, 90, 350, 130, 0};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        l->setIndent(20);
        if (widths[i] > 0) l->setMinimumWidth(widths[i]);
        if (i == 4) statusBar()->addWidget(l, 1);
        else statusBar()->addWidget(l);
        panels_ << l;
    }
}

void TMainForm::SetPanelText(int panel, const QString& text) {
    // An index outside 0 to 4 is ignored, and PanelText answers it with an empty string.
    if (panel >= 0 && panel < panels_.size()) panels_[panel]->setText(text);
}

QString TMainForm::PanelText(int panel) const {
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void TMainForm::SetCaptionEtablissement(const QString& patronyme) {
    // The name is appended after arg() has run, so a percent sign in it is never taken for a
    // placeholder.
    setWindowTitle(QStringLiteral("QOR - Comptabilité Générale - version %1   ").arg(QString::fromLatin1(kLedrinVersion)) + patronyme);
}

// Runs an action as a click would, with the same guard and the same enabled test; an unknown name
// does nothing.
void TMainForm::Executer(const QString& actionName) {
    if (const ActionDef* d = FindAction(actionName)) RunGuarded([&] { trigger(*d); });
}

void TMainForm::trigger(const ActionDef& def) {
    QAction* a = actions_.value(def.name);
    if (a && !a->isEnabled()) return;
    if (openers().contains(def.name)) {
        // Without a logged-in user the opener gets full access; otherwise the user's level for the
        // action's rights decides.
        TFormMode mode = fmReadWrite;
        if (UtilisateurCourant) mode = UtilisateurCourant->GetNiveauAcces(def.Rights());
        openers().value(def.name)(def, mode);
        return;
    }
    frameCommand(def.name);
}

void TMainForm::frameCommand(const QString& name) {
    if (name == QLatin1String("ActionQuitter")) close();
    else if (name == QLatin1String("ActionActualiserMenus")) {
        // The menus are recomputed only when all child windows have closed; one refusal leaves
        // them as they were.
        if (FermerFenetres()) RafraichirMenus();
    } else if (name == QLatin1String("ActionAfficherBarreOutils")) toolBar_->setVisible(actions_.value(name)->isChecked());
    else if (name == QLatin1String("ActionAfficherBarreEtat")) statusBar()->setVisible(actions_.value(name)->isChecked());
    else if (name == QLatin1String("ActionCascade")) mdi_->cascadeSubWindows();
    else if (name == QLatin1String("ActionMosaiqueHorizontale") || name == QLatin1String("ActionMosaiqueVerticale")) mdi_->tileSubWindows();
    else if (name == QLatin1String("ActionToutReduire")) {
        for (QMdiSubWindow* w : mdi_->subWindowList()) w->showMinimized();
    } else if (name == QLatin1String("ActionAidePDF")) {
        OuvrirDocument(DossierAide() + QStringLiteral("ledrin.pdf"));
    } else if (name == QLatin1String("ActionManuelPDF")) {
        OuvrirDocument(DossierAide() + QStringLiteral("manuelcg.pdf"));
    } else if (name == QLatin1String("ActionAPropos")) {
        MessageDlgQOR(QStringLiteral("%1\nOrvia\nVersion 16.0.2 du 29 septembre 2017").arg(currentProgram().title), mtInformation,
                      mbOKOnly, 0);
    }
}

// Closes from the newest window to the oldest and stops at the first refusal, bringing that window
// forward; those already closed stay closed. The list is a copy, so closing does not disturb the
// loop.
bool TMainForm::FermerFenetres(const QString& className) {
    const QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        QMdiSubWindow* frame = *it;
        QWidget* w = frame->widget();
        // Qt's class name carries its namespace, hence the comparison by ending: "TFoo" also
        // spares "qor::ledrin::TFoo".
        if (!className.isEmpty() && w && QString::fromLatin1(w->metaObject()->className()).endsWith(className)) continue;
        if (!frame->close()) {
            if (frame->isMinimized()) frame->showNormal();
            mdi_->setActiveSubWindow(frame);
            return false;
        }
    }
    return true;
}

void TMainForm::RafraichirMenus() {
    MenuInputs in = inputs_ ? inputs_() : MenuInputs{};
    if (!in.accessMode)
        in.accessMode = [](const QString& a) { return UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(a) : fmNone; };
    // The lambda copies the whole structure, so accessMode must be filled in before this line;
    // otherwise the copy would call an empty function.
    if (!in.granted) in.granted = [in](const QString& a) { return in.accessMode(a) != fmNone; };
    if (!in.available) in.available = [](const QString& a) { return HasOpener(a); };
    if (!in.documentExists)
        in.documentExists = [](const QString& f) {
            return QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doc/") + f));
        };
    const MenuResult r = ComputeMenus(in);
    for (auto it = r.actions.cbegin(); it != r.actions.cend(); ++it) {
        if (QAction* a = actions_.value(it->first)) {
            a->setVisible(it->second.visible);
            // A hidden action is disabled as well, even if the computation calls it enabled, so
            // that trigger() refuses it.
            a->setEnabled(it->second.visible && it->second.enabled);
        }
    }
    for (auto it = r.menus.cbegin(); it != r.menus.cend(); ++it) {
        if (QMenu* m = menus_.value(it->first)) {
            m->menuAction()->setVisible(it->second.visible);
            m->setEnabled(it->second.enabled);
        }
    }
    // Menus of the frame itself are always there.
    for (const char* top : {"Affichage", "&Fenêtre", "Aide"}) {
        if (QMenu* m = menus_.value(QString::fromUtf8(top))) {
            m->menuAction()->setVisible(true);
            m->setEnabled(true);
        }
    }
    if (r.message1027 > 0) {
        const int n = r.message1027;
        // Posted to the event loop, so menusRecomputed is emitted and the caller returns before
        // the dialog opens. With this as context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this, n] { AvertirAnnexeSRH(n); });
    }
    emit menusRecomputed();
}

void TMainForm::AvertirAnnexeSRH(int n) { MessageDlgQOR(TexteMessage1027(n), mtWarning, mbOKOnly, 0); }

void TMainForm::AppException(std::exception_ptr error) {
    try {
        TdmMain* dm = dmMain();
        try {
            // The rollback comes before any message, so locks are not held while the user reads
            // it. Its own failure is swallowed to keep the original error as the one reported.
            if (dm && dm->InTransaction()) dm->Rollback();
        } catch (...) {
        }
        const QString text = ExceptionText(error);
        bool concurrent = text.contains(QLatin1String("40001")) || text.contains(QLatin1String("Lock wait timeout"));
        try {
            // Rethrowing is the way to recover the type from the exception_ptr. The type can only
            // add to the verdict drawn from the text: a DbError with code 1205, MySQL's lock wait
            // timeout, counts as concurrent even if its text has neither marker, and other types
            // leave the verdict as it was.
            std::rethrow_exception(error);
        } catch (const EConcurrence&) {
            concurrent = true;
        } catch (const db::DbError& e) {
            concurrent = concurrent || e.code() == 1205 || e.sqlState() == "40001";
        } catch (...) {
        }
        if (concurrent) {
            MessageDlgQOR(EConcurrence::Texte(), mtWarning, mbOKOnly, 0);
            if (dm) dm->Log('W', QStringLiteral("LEDRIN : accès concurrentiel : ") + text, kTag);
        } else {
            MessageDlgQOR(QStringLiteral("Une erreur imprévue est survenue. Consultez le journal de l'application et relevez le "
                                         "message d'erreur correspondant pour le transmettre au ") +
                              currentProgram().supportCentre + QStringLiteral("."),
                          mtError, mbOKOnly, 0);
            if (dm) dm->Log('E', QStringLiteral("LEDRIN : Erreur imprévue : ") + text, kTag);
        }
    } catch (...) {
        // The handler of last resort must never throw back into the event loop.
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool accept = false;
    RunGuarded([&] {
        accept = MessageDlgQOR(QStringLiteral("Quitter la Comptabilité Générale ?"), mtConfirmation, {mbOK, mbCancel}, 0) == mrOk;
        // The answer is already stored when onQuit_ runs, so a failure there that RunGuarded
        // absorbs does not cancel the quit.
        if (accept && onQuit_) onQuit_();
    });
    if (accept) {
        FermerFenetres();
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    // Set before showMaximized(), because show events come again after the window is hidden or
    // restored, and a later one must not undo the user's placement.
    shownOnce_ = true;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The geometry is set first so that maximising happens on the chosen screen. An index of -1,
    // or 1 when there is a single screen, keeps the default placement.
    if (monitor_ >= 0 && monitor_ < screens.size()) setGeometry(screens[monitor_]->availableGeometry());
    showMaximized();
}

}  // namespace qor::ledrin
