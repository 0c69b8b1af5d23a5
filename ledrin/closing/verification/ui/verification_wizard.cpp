// The periodic verification wizard over TdmAssistVerifPerio.
#include "ledrin/closing/verification/ui/verification_wizard.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/closing/verification/verification_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::verification {

namespace {

// Runs the periodic verification as a four-page wizard. The constructor builds the pages, grids
// and menus, and ChangementPage then reacts to each move by loading the control list or calling
// RemplirGrille, which either lists the choices or runs the chosen controls. lignes_ is the state
// they share: toggles write the choices into it, a run stores its verdicts there, and visualiser
// turns it, with the results held by dm_, into a report. A preview therefore shows the last run
// and depends on page 3 having been entered first.
const QString kOui = QStringLiteral("Oui");
const QString kNon = QStringLiteral("Non");

// The custom context menu policy makes the grid emit customContextMenuRequested, which the
// constructor connects to the pop-up menus. Cells can't be edited by hand, so the choices change
// only through the actions.
TVeskStringGrid* grille(QWidget* parent, const QStringList& titres) {
    auto* g = new TVeskStringGrid(parent);
    g->SetColCount(static_cast<int>(titres.size()));
    g->setHorizontalHeaderLabels(titres);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

// Column widths: the number hidden, the title 282 wide (268 once the grid needs its scroll bar), the
// verdict or the choice 60, a fourth hidden cell.
void ajusterColonnes(TVeskStringGrid* g) {
    g->setColumnWidth(0, 0);
    // Hidden, not dropped: the handlers read the control number back from cell 0 and the
    // "OUI"/"NON" flag from cell 3.
    g->setColumnHidden(0, true);
    // RowCount() includes the title row, so seven controls give 8 and the wide column, while eight
    // give 9 and the narrow one.
    g->setColumnWidth(1, g->RowCount() < 9 ? 282 : 268);
    g->setColumnWidth(2, 60);
    g->setColumnWidth(3, 0);
    g->setColumnHidden(3, true);
}

}  // namespace

TfrmAssistVerifPerio::TfrmAssistVerifPerio(QWidget* owner) : TfrmModeleAssistant(owner) {
    setObjectName(QStringLiteral("frmAssistVerifPerio"));
    // dmMain() is dereferenced here, so the main data module must be set before the window is
    // created.
    dm_ = std::make_unique<TdmAssistVerifPerio>(*dmMain(), ContexteSession());
    SetHelpContext(8201);
    // Pages are numbered by the order of these calls: the first becomes page 0, and ChangementPage
    // relies on the selection grid being on page 1 and the result grid on page 2.
    auto page = [this](const QString& texte) {
        auto* p = new QWidget(pcReception);
        auto* l = new QVBoxLayout(p);
        auto* lb = new QLabel(texte, p);
        lb->setWordWrap(true);
        l->addWidget(lb);
        pcReception->addTab(p, QString());
        return std::make_pair(p, l);
    };
    page(QStringLiteral("Cet assistant va vous guider pour effectuer un contrôle de cohérence de votre comptabilité."))
        .second->addStretch();
    auto [p2, l2] = page(QStringLiteral("Choisissez les contrôles que vous voulez effectuer"));
    sgControleSelection = grille(p2, {QStringLiteral("Id"), QStringLiteral("Contrôles"), QStringLiteral(" Sélection"),
                                      QStringLiteral("Sélectionnable")});
    l2->addWidget(sgControleSelection);
    auto [p3, l3] = page(QStringLiteral("Vous pouvez imprimer le résultat des contrôles"));
    sgControleResultat = grille(p3, {QStringLiteral("Id"), QStringLiteral("Contrôles"), QStringLiteral("Résultat "),
                                     QString()});
    l3->addWidget(sgControleResultat);
    page(QStringLiteral("La vérification périodique est terminée.")).second->addStretch();
    ajusterColonnes(sgControleSelection);
    ajusterColonnes(sgControleResultat);

    const auto action = [this](const QString& texte, auto handler) {
        auto* a = new QAction(texte, this);
        a->setProperty("category", QStringLiteral("Sélection"));
        connect(a, &QAction::triggered, this, guarded(handler));
        return a;
    };
    ActionSelectionner = action(QStringLiteral("&Sélectionner/Désélectionner"), [this] { ActionDeselectionnerExecute(); });
    ActionSelectionnerTout = action(QStringLiteral("Sélectionner &tout"), [this] { ActionSelectionnerToutExecute(); });
    ActionDeselectionnerTout = action(QStringLiteral("&Désélectionner tout"), [this] { ActionDeselectionnerToutExecute(); });
    ActionVisualiser = action(QStringLiteral("&Visualiser le détail du résultat"), [this] { ActionVisualiserExecute(); });
    ActionImprimer = action(QStringLiteral("&Imprimer la liste des résultats"), [this] { ActionImprimerExecute(); });
    pmControleSelection = new QMenu(this);
    pmControleSelection->addActions({ActionSelectionner, ActionSelectionnerTout, ActionDeselectionnerTout});
    pmControleResultat = new QMenu(this);
    pmControleResultat->addActions({ActionVisualiser, ActionImprimer});
    // For a scroll area such as this table, Qt gives the point in viewport coordinates, hence the
    // mapping through viewport() and not through the grid itself.
    connect(sgControleSelection, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmControleSelection->popup(sgControleSelection->viewport()->mapToGlobal(p)); });
    connect(sgControleResultat, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmControleResultat->popup(sgControleResultat->viewport()->mapToGlobal(p)); });
    connect(sgControleSelection, &QTableWidget::cellDoubleClicked, this,
            guarded([this] { ActionDeselectionnerExecute(); }));

    btNext->setVisible(true);
    btEnd->setVisible(false);
    BoutonAide->setVisible(true);
    GoToPage(0);
}

TfrmAssistVerifPerio::~TfrmAssistVerifPerio() = default;

void TfrmAssistVerifPerio::ChangementPage(int page) {
    static const int aides[] = {8201, 8202, 8203, 8204};
    if (page >= 0 && page < 4) SetHelpContext(aides[page]);
    // Going back keeps the list and the choices made: it is built only on the first way forward.
    if (page < pagePrecedente_) reconstruire_ = false;
    // Updated only after the comparison above, which needs the page being left.
    pagePrecedente_ = page;
    if (page == 0) {
        btNext->setEnabled(true);
    } else if (page == 1) {
        if (reconstruire_) {
            try {
                // If this throws, the assignment doesn't take place: lignes_ stays empty on the
                // first entry, the grid is filled with no row and majSuivant disables "Suivant".
                lignes_ = dm_->InitialiserControles();
            } catch (const std::exception& e) {
                dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("TfrmAssistVerifPerio.RemplirGrille"));
            }
            RemplirGrille(sgControleSelection);
        }
        // Needed on a return too: page 0 enables "Suivant" unconditionally, so going from page 1
        // to 0 and back with nothing chosen must disable it again.
        majSuivant();
    } else if (page == 2) {
        RemplirGrille(sgControleResultat);
    }
}

// Serves both grids and tells them apart by comparing the pointer with sgControleResultat. Errors
// derived from std::exception are reported inside, so the caller sees no failure and the grid is
// enabled again.
void TfrmAssistVerifPerio::RemplirGrille(TVeskStringGrid* g) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g->setEnabled(false);
    // Read before the rows are cleared, to restore the position afterwards. rowAt counts from 0
    // and gives -1 on an empty grid, so haut is then 0 and is raised to 1 below.
    const int ligne = g->Row(), haut = g->rowAt(0) + 1;
    g->setRowCount(0);
    const bool resultat = g == sgControleResultat;
    const auto ajouter = [g](const QStringList& cellules) {
        // Two numberings meet here: Qt's rowCount() and item() start at the first data row, while
        // SetCells counts the title as row 0. The first line added has r = 0 and is written at row
        // 1.
        const int r = g->rowCount();
        g->setRowCount(r + 1);
        for (int c = 0; c < cellules.size(); ++c) g->SetCells(c, r + 1, cellules[c]);
        if (g->columnCount() > 2) {
            if (auto* item = g->item(r, 2)) item->setTextAlignment(Qt::AlignCenter);
        }
    };
    try {
        if (resultat) dm_->DebuterVerification();
        for (TLignes& l : lignes_) {
            if (!resultat) {
                // An unavailable control gets no row at all, whereas an available one that may not
                // be chosen is listed with "NON" in the hidden cell.
                if (!l.disponible) continue;
                ajouter({QString::number(l.numero), l.titre, l.selection,
                         l.selectionnable ? QStringLiteral("OUI") : QStringLiteral("NON")});
            } else {
                if (l.selection != kOui) continue;
                // If a control throws, its row isn't added and the loop stops: a failure in
                // control 18 leaves 17 as the last row shown.
                l.verdict = dm_->ExecuterControle(l.numero);
                ajouter({QString::number(l.numero), l.titre, LibelleVerdict(l.verdict), QString::number(l.numeroEtat)});
            }
        }
    } catch (const std::exception& e) {
        // The rows filled before the failure stay.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("TfrmAssistVerifPerio.RemplirGrille"));
    }
    ajusterColonnes(g);
    if (g->rowCount() > 0) {
        // The old row is brought back into range: row 12 in a grid that now has RowCount() 4
        // becomes row 3. The same clamp for haut ends with - 1, because item() counts without the
        // title row.
        g->SetRow(std::min(std::max(ligne, 1), g->RowCount() - 1));
        if (g->RowCount() > 6) g->scrollToItem(g->item(std::min(std::max(haut, 1), g->RowCount() - 1) - 1, 1),
                                               QAbstractItemView::PositionAtTop);
        else
            g->scrollToTop();
    }
    g->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Reads the grid and not lignes_, so the cells must be up to date before majSuivant is called. An
// empty grid gives false.
bool TfrmAssistVerifPerio::AuMoinsUnControle() const {
    for (int r = 1; r < sgControleSelection->RowCount(); ++r)
        if (sgControleSelection->Cells(2, r) == kOui) return true;
    return false;
}

void TfrmAssistVerifPerio::majSuivant() { btNext->setEnabled(AuMoinsUnControle()); }

// Writes the choice in both places, since "Suivant" depends on the grid and the run on lignes_. It
// doesn't check that the row may be chosen: the callers do.
void TfrmAssistVerifPerio::basculer(int row, const QString& selection) {
    sgControleSelection->SetCells(2, row, selection);
    // The line is found by number because rows and indexes drift apart when a control isn't
    // offered: without control 10, control 9 is on row 9 at index 8, but control 11 is on row 10
    // at index 10.
    const int numero = sgControleSelection->Cells(0, row).toInt();
    for (TLignes& l : lignes_)
        if (l.numero == numero) l.selection = sgControleSelection->Cells(2, row);
}

// Flips the current row in either direction, whatever the name suggests; a double click comes here
// as well.
void TfrmAssistVerifPerio::ActionDeselectionnerExecute() {
    const int row = sgControleSelection->Row();
    if (row < 1 || row >= sgControleSelection->RowCount()) return;
    if (sgControleSelection->Cells(3, row) != QLatin1String("OUI")) return;
    basculer(row, sgControleSelection->Cells(2, row) == kOui ? kNon : kOui);
    majSuivant();
}

void TfrmAssistVerifPerio::ActionSelectionnerToutExecute() {
    // A row marked "NON" is given back its own value, so it stays as it was.
    for (int r = 1; r < sgControleSelection->RowCount(); ++r)
        basculer(r, sgControleSelection->Cells(3, r) == QLatin1String("OUI") ? kOui : sgControleSelection->Cells(2, r));
    majSuivant();
}

void TfrmAssistVerifPerio::ActionDeselectionnerToutExecute() {
    for (int r = 1; r < sgControleSelection->RowCount(); ++r)
        basculer(r, sgControleSelection->Cells(3, r) == QLatin1String("OUI") ? kNon : sgControleSelection->Cells(2, r));
    majSuivant();
}

// seul is the number of one control, or 0 for all those selected. No control is run again.
void TfrmAssistVerifPerio::visualiser(int seul) {
    TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), dm_->Session().etablissementId);
    // The session's date and year only fill in what the heading read from the base leaves empty.
    if (!entete.dateTravail.isValid()) entete.dateTravail = dm_->Session().dateTravail;
    if (!entete.exercice) entete.exercice = dm_->Session().anneeExercice;
    auto etat = CreerEtatVerification(entete, LignesRapport(*dm_, lignes_, seul));
    // The report belongs to this method, so a replacement must not keep the reference after it
    // returns.
    if (apercu) {
        apercu(*etat);
        return;
    }
    report::ui::preview(*etat, this);
}

void TfrmAssistVerifPerio::ActionVisualiserExecute() {
    const int row = sgControleResultat->Row();
    // An empty number must stop here: toInt() would make it 0, which visualiser takes as the whole
    // report.
    if (row < 1 || row >= sgControleResultat->RowCount() || sgControleResultat->Cells(0, row).isEmpty()) return;
    visualiser(sgControleResultat->Cells(0, row).toInt());
}

void TfrmAssistVerifPerio::ActionImprimerExecute() { visualiser(0); }

void RegisterVerificationWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionVerificationPeriodique"), [](const ActionDef& action, TFormMode mode) {
        if (mode == fmNone) return;
        // Reading only: every access level may run the verification.
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistVerifPerio>(
            action.windowCaption.isEmpty() ? QStringLiteral("Vérification périodique") : action.windowCaption);
    });
}

}  // namespace qor::ledrin::verification
