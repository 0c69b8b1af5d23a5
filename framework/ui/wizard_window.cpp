/*
 * Runs a modal wizard whose pages sit in a tab widget with a hidden tab bar. The buttons look for
 * the nearest visible page and go through GoToPage, which shows it and lets pcReceptionChange set
 * the buttons and the step label before the heir's ChangementPage runs. "Suivant" asks
 * ControlePage first, while "Terminer" runs Executer and moves on only when nothing was thrown.
 * Roles are counted from the end of the tab widget, hidden pages included: the second-to-last
 * index launches the operation and the last shows its outcome.
 */
#include "framework/ui/wizard_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/icons.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

TfrmModeleAssistant::TfrmModeleAssistant(QWidget* owner) : QDialog(owner) {
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    resize(586, 290);

    pnImage = new QFrame(this);
    pnImage->setObjectName(QStringLiteral("pnImage"));
    pnImage->setFixedWidth(150);
    pnImage->setFrameShape(QFrame::StyledPanel);
    pnImage->setAutoFillBackground(true);
    pnImage->setBackgroundRole(QPalette::Base);
    {
        auto* l = new QVBoxLayout(pnImage);
        lbImage = new QLabel(pnImage);
        lbImage->setObjectName(QStringLiteral("lbImage"));
        lbImage->setAlignment(Qt::AlignHCenter);
        lbImage->setPixmap(IconeSuite().pixmap(96, 96));
        lbTitreAssistant = new QLabel(pnImage);
        lbTitreAssistant->setObjectName(QStringLiteral("lbTitreAssistant"));
        lbTitreAssistant->setWordWrap(true);
        lbTitreAssistant->setAlignment(Qt::AlignHCenter);
        QFont gras = lbTitreAssistant->font();
        gras.setBold(true);
        lbTitreAssistant->setFont(gras);
        lbEtape = new QLabel(pnImage);
        lbEtape->setObjectName(QStringLiteral("lbEtape"));
        lbEtape->setAlignment(Qt::AlignHCenter);
        l->addSpacing(12);
        l->addWidget(lbImage);
        l->addSpacing(8);
        l->addWidget(lbTitreAssistant);
        l->addWidget(lbEtape);
        l->addStretch(1);
    }
    pcReception = new QTabWidget(this);
    pcReception->setObjectName(QStringLiteral("pcReception"));
    pcReception->tabBar()->hide();

    pnToolsBar = new QFrame(this);
    pnToolsBar->setObjectName(QStringLiteral("pnToolsBar"));
    pnToolsBar->setFrameShape(QFrame::NoFrame);
    btPrevious = BoutonGere<TBoutonPrecedent>(pnToolsBar);
    btNext = BoutonGere<TBoutonSuivant>(pnToolsBar);
    btNext->setLayoutDirection(Qt::RightToLeft);  // glyph on the right
    btCancel = BoutonGere<TBoutonFermer>(pnToolsBar);
    BoutonAide = BoutonGere<TBoutonAide>(pnToolsBar);
    btEnd = BoutonGere<TBoutonTerminer>(pnToolsBar);
    btAnnuler = BoutonGere<TBoutonAnnuler>(pnToolsBar);
    btPrevious->setEnabled(false);
    btCancel->hide();
    btEnd->hide();
    // An auto-default button in a QDialog is pressed by Enter; switched off, Enter typed in a
    // page's field does not turn the page or start the operation.
    for (QPushButton* b : {btPrevious, btNext, btCancel, BoutonAide, btEnd, btAnnuler})
        b->setAutoDefault(false);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // "Annuler" stands where "Fermer" stands: the two take turns at one place.
    auto* buttons = new QHBoxLayout(pnToolsBar);
    buttons->addStretch(1);
    for (QPushButton* b : {btPrevious, btNext, btEnd, btCancel, btAnnuler, BoutonAide}) buttons->addWidget(b);

    auto* body = new QHBoxLayout;
    body->addWidget(pnImage);
    body->addWidget(pcReception, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(line);
    layout->addWidget(pnToolsBar);

    fdRepCG = new TFolderDialog(this);
    fdRepCG->SetTitle(QStringLiteral("Parcourir à la recherche d'un dossier"));
    fdRepCG->SetText(QStringLiteral("Sélectionnez le dossier de transfert"));
    fdRepCG->SetOptions({bfFileSysDirsOnly, bfScreenCenter});

    connect(btPrevious, &QPushButton::clicked, this, guarded([this] { btPreviousClick(); }));
    connect(btNext, &QPushButton::clicked, this, guarded([this] { btNextClick(); }));
    // Not wrapped in guarded like the others: btEndClick catches what Executer throws itself,
    // because it must restore the cursor and the bar before showing the failure.
    connect(btEnd, &QPushButton::clicked, this, [this] { btEndClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(btCancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(BoutonAide, &QPushButton::clicked, this, guarded([this] { ShowHelpContext(helpContext_); }));
}

void TfrmModeleAssistant::pcReceptionChange() {
    const int p = pcReception->currentIndex();
    const int n = pcReception->count();
    // With four pages, 0 and 1 show "Suivant", 2 shows "Terminer", and 3 shows "Terminer" greyed
    // with "Fermer" in place of "Annuler". "Précédent" works on 1 and 2 only, so there is no way
    // back from the outcome.
    btPrevious->setEnabled(p != 0 && p != n - 1);
    btNext->setVisible(p < n - 2);
    btEnd->setVisible(p >= n - 2);
    btEnd->setEnabled(p < n - 1);
    btCancel->setVisible(p == n - 1);
    btAnnuler->setVisible(p < n - 1);
    montrerEtape();
    ChangementPage(p);
}

void TfrmModeleAssistant::montrerEtape() {
    int rang = 0, total = 0;
    for (int i = 0; i < pcReception->count(); ++i) {
        // Hidden pages count neither in the rank nor in the total: with page 1 of four hidden,
        // page 2 reads "Etape 2 sur 3". A single visible page leaves the label empty.
        if (!pcReception->isTabVisible(i)) continue;
        ++total;
        if (i <= pcReception->currentIndex()) ++rang;
    }
    lbEtape->setText(total > 1 ? QStringLiteral("Etape %1 sur %2").arg(rang).arg(total) : QString());
}

void TfrmModeleAssistant::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends this event from within setWindowTitle, so an heir must not set the title before
    // this class's constructor has made the label.
    if (event->type() == QEvent::WindowTitleChange) lbTitreAssistant->setText(windowTitle());
}

void TfrmModeleAssistant::GoToPage(int index) {
    {
        // Blocks the tab widget's own signals only; its inner tab bar still switches the page.
        // pcReceptionChange is then called by hand, exactly once, even when index is already the
        // current page.
        const QSignalBlocker blocker(pcReception);
        pcReception->setCurrentIndex(index);
    }
    pcReceptionChange();
}

int TfrmModeleAssistant::visiblePage(int from, int step) const {
    // step must be 1 or -1. From page 1 going forward with page 2 hidden, the result is 3; running
    // off either end gives -1, and the callers then stay where they are.
    for (int i = from + step; i >= 0 && i < pcReception->count(); i += step)
        if (pcReception->isTabVisible(i)) return i;
    return -1;
}

void TfrmModeleAssistant::btPreviousClick() {
    if (const int page = visiblePage(pcReception->currentIndex(), -1); page >= 0) GoToPage(page);
}

void TfrmModeleAssistant::btNextClick() {
    if (!ControlePage(pcReception->currentIndex())) return;
    // The search comes after ControlePage, so pages that the check has just shown or hidden are
    // taken into account.
    if (const int page = visiblePage(pcReception->currentIndex(), 1); page >= 0) GoToPage(page);
}

void TfrmModeleAssistant::btEndClick() {
    // Keeps a second click from starting Executer again if the operation lets events through while
    // it runs.
    pnToolsBar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        Executer();
    } catch (...) {
        failure = ExceptionText(std::current_exception());
    }
    // Cursor and bar are restored on both paths before anything else is shown; otherwise the
    // failure message would appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    pnToolsBar->setEnabled(true);
    if (failure.isNull()) {
        RunGuarded([this] {
            if (const int page = visiblePage(pcReception->currentIndex(), 1); page >= 0) GoToPage(page);
        });
        return;
    }
    // The transaction is dealt with before the message box, which waits for the user. The wizard
    // stays on its page, so "Terminer" can be tried again.
    RunGuarded([&] {
        // Nothing of a failed operation stays half-written, whatever the heir left open.
        CloseFailedTransaction();
        MessageDlgQOR(failure + QStringLiteral("\nTransaction non effectuée"), mtWarning, mbOKOnly, 0);
    });
}

bool TfrmModeleAssistant::ConfirmerAbandon() {
    // The button serves as the state: pcReceptionChange hides it on the last page. isVisibleTo
    // ignores whether the wizard itself is on screen.
    if (!btAnnuler->isVisibleTo(this)) return true;
    const QString question =
        QStringLiteral("Quitter \"") + windowTitle() + QStringLiteral("\" sans terminer l'opération en cours ?");
    return MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) == mrYes;
}

void TfrmModeleAssistant::reject() {
    if (!ConfirmerAbandon()) return;
    done(mrCancel);
}

// The order of calls fixes each page's index, the number that ControlePage and ChangementPage
// receive. The tab's text stays empty because the wizard hides its tab bar.
QWidget* NouvellePageAssistant(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* page = new QWidget(pages);
    layout = new QVBoxLayout(page);
    pages->addTab(page, QString());
    return page;
}

}  // namespace qor
