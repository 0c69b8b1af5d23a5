/*
 * Shows a document's split as a grid and edits it on a working copy, travail_. ShowCreateModal()
 * fills the dialog through Preparer(), runs it and hands the copy back on OK. ajouter(),
 * modifier() and supprimer() follow one path: change travail_, rebuild the grid with
 * remplirGrille(), then pick a row with choisirLigne(). Once rebuilt, grid row i is line i of
 * travail_, so a selected row serves directly as an index. majActions() derives what is allowed
 * from that selection and the mode.
 */
#include "pilvo/market/ui/market_split_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/market/ui/market_line_dialog.h"

namespace qor::pilvo::market {

namespace {

// The amounts stand right-aligned 16 pixels short of the cell's right edge.
class MontantDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QWidget* w = o.widget;
        QStyle* style = w != nullptr ? w->style() : QApplication::style();
        // Kept before it is cleared below: with an empty text the style draws only the cell, and
        // the amount is not painted twice.
        const QString texte = o.text;
        // The cell and its selection first, whole; then the text.
        o.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        // The view uses the same painter for other cells, so the pen must not outlive this one.
        painter->save();
        const bool choisie = (o.state & QStyle::State_Selected) != 0;
        // The style no longer draws the text, so its colour on a selected row has to be chosen
        // here.
        painter->setPen(o.palette.color(choisie ? QPalette::HighlightedText : QPalette::Text));
        // In a cell 111 pixels wide this leaves 93 for the text.
        painter->drawText(o.rect.adjusted(2, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, texte);
        painter->restore();
    }
};

}  // namespace

// Builds the widgets empty; Preparer() must run before the dialog is shown. dm is kept by
// reference and must outlive the dialog.
TfrmVisuAffectationMarche::TfrmVisuAffectationMarche(TdmAffectationMarche& dm, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmVisuAffectationMarche"));
    resize(610, 330);

    stReaffectation = new QLabel(PanelDetail);
    stReaffectation->setObjectName(QStringLiteral("stReaffectation"));
    // The column order is shared by the headings, the widths, the amount delegate on column 3 and
    // the texts in remplirGrille(); change them together.
    stAffectations = new QTableWidget(0, 4, PanelDetail);
    stAffectations->setObjectName(QStringLiteral("stAffectations"));
    stAffectations->setHorizontalHeaderLabels(
        {QStringLiteral("Rubrique"), QStringLiteral("Procédure"), QStringLiteral("E.P.A."), QStringLiteral("Montant")});
    const int largeurs[] = {186, 112, 47, 111};
    for (int c = 0; c < 4; ++c) stAffectations->setColumnWidth(c, largeurs[c]);
    // A heading's code and label are long: the heading column takes what the others leave.
    stAffectations->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    stAffectations->verticalHeader()->hide();
    stAffectations->setWordWrap(false);
    stAffectations->setSelectionBehavior(QAbstractItemView::SelectRows);
    stAffectations->setSelectionMode(QAbstractItemView::SingleSelection);
    stAffectations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table does not take ownership of a delegate, so the parent given here is what frees it.
    stAffectations->setItemDelegateForColumn(3, new MontantDelegate(stAffectations));
    // The right-click menu is made of the table's own actions, which the loop below adds.
    stAffectations->setContextMenuPolicy(Qt::ActionsContextMenu);

    stLabelAAffecter = new QLabel(QStringLiteral("Montant à affecter"), PanelDetail);
    ncAAffecter = new TNombreCurrency(PanelDetail);
    ncAAffecter->setObjectName(QStringLiteral("ncAAffecter"));
    ncAAffecter->setReadOnly(true);
    ncTotal = new TNombreCurrency(PanelDetail);
    ncTotal->setObjectName(QStringLiteral("ncTotal"));
    ncTotal->setReadOnly(true);

    ActionAjouter = new QAction(QStringLiteral("Ajouter"), this);
    ActionAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifier = new QAction(QStringLiteral("Modifier"), this);
    ActionSupprimer = new QAction(QStringLiteral("Supprimer"), this);
    ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) {
        // Insert and Delete act wherever the focus is in the dialog, as its action list did.
        a->setShortcutContext(Qt::WindowShortcut);
        stAffectations->addAction(a);
    }
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { ajouter(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { modifier(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { supprimer(); }));
    // A double click does not pass through ActionModifier, which is why modifier() itself checks
    // that the action is enabled.
    connect(stAffectations, &QTableWidget::cellDoubleClicked, this, guarded([this] { modifier(); }));
    connect(stAffectations, &QTableWidget::itemSelectionChanged, this, guarded([this] { majActions(); }));

    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(stReaffectation, 0, 0, 1, 4);
    g->addWidget(stAffectations, 1, 0, 1, 3);
    auto* boutons = new QVBoxLayout;
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) {
        auto* b = new QToolButton(PanelDetail);
        // The button takes its text and enabled state from the action, so disabling the action is
        // enough for button, menu and shortcut.
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
        boutons->addWidget(b);
    }
    boutons->addStretch(1);
    g->addLayout(boutons, 1, 3);
    g->addWidget(stLabelAAffecter, 2, 0);
    g->addWidget(ncAAffecter, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Total affecté"), PanelDetail), 3, 0);
    g->addWidget(ncTotal, 3, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(1, 1);
}

int TfrmVisuAffectationMarche::ShowCreateModal(int top, int left, const QString& reaffectation,
                                               TAffectationMarche& affectation, std::int64_t documentId,
                                               const QString& type, bool controleSeuil, Currency montant, int mode,
                                               int helpLigne, int helpContext) {
    // Declared before the dialog, and so destroyed after it, because the dialog holds a reference
    // to it.
    TInstanceAffectationMarche dm(*dmMain(), ContexteSession());
    TfrmVisuAffectationMarche d(*dm);
    d.move(left, top);
    d.SetHelpContext(helpContext);
    d.Preparer(reaffectation, affectation, documentId, type, controleSeuil, montant, mode, helpLigne);
    const int r = d.exec();
    if (r == mrOk) {
        // The caller's lines are dropped first so that they do not remain beside the edited ones;
        // the dialog's copy is a separate object and loses nothing.
        affectation.Clear();
        affectation.AjouterCopie(d.Travail());
    }
    return r;
}

// Can be called again on the same dialog to load another split. affectation must not be the
// dialog's own Travail(), which would be emptied before being copied.
void TfrmVisuAffectationMarche::Preparer(const QString& reaffectation, const TAffectationMarche& affectation,
                                         std::int64_t documentId, const QString& type, bool controleSeuil,
                                         Currency montant, int mode, int helpLigne) {
    mode_ = mode;
    documentId_ = documentId;
    type_ = type;
    controle_ = controleSeuil;
    helpLigne_ = helpLigne;
    montant_ = montant;
    // Applied before the mode is looked at, so that what the mode hides, shows or disables below
    // has the last word.
    SetFormAcces(fmStandard);
    AppliquerFormAcces();
    setWindowTitle(QStringLiteral("Affectation à la nomenclature des marchés"));
    if (mode_ == kModeVisu) {
        stLabelAAffecter->hide();
        ncAAffecter->hide();
        btOk->hide();
        btAnnuler->hide();
        btFermer->show();
        btFermer->setDefault(true);
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(false);
    } else if (mode_ == kModeMontants) {
        // ActionModifier is left to majActions(), which also looks at the selected row.
        ActionAjouter->setEnabled(false);
        ActionSupprimer->setEnabled(false);
    }
    travail_.Clear();
    travail_.AjouterCopie(affectation);
    ncAAffecter->SetValue(montant_);
    remplirGrille();
    // With an empty split this selects nothing and leaves Modifier and Supprimer disabled.
    choisirLigne(0);
    stReaffectation->setText(reaffectation);
    stAffectations->setFocus();
}

// Rebuilds every row and the total from travail_. It does not choose a row: each caller does so
// afterwards with choisirLigne().
void TfrmVisuAffectationMarche::remplirGrille() {
    stAffectations->setRowCount(travail_.Count());
    for (int i = 0; i < travail_.Count(); ++i) {
        const TLigneAffectationMarche& l = travail_.GetLigne(i);
        const QString textes[] = {dm_.GetLibelleRubrique(l.RubriqueMarcheId()),
                                  dm_.GetLibelleProcedure(l.ProcedureAchatId()), l.EPCP(),
                                  CompleterGauche(MontantToStr(l.Montant()), QStringLiteral(" "), 12)};
        // The table owns its items and deletes the one it replaces.
        for (int c = 0; c < 4; ++c) stAffectations->setItem(i, c, new QTableWidgetItem(textes[c]));
    }
    ncTotal->SetValue(travail_.GetTotal());
    majActions();
}

// Returns the index in travail_ of the selected line, or -1 without one.
int TfrmVisuAffectationMarche::ligneChoisie() const {
    const QList<QTableWidgetSelectionRange> choix = stAffectations->selectedRanges();
    if (choix.isEmpty()) return -1;
    const int ligne = choix.first().topRow();
    // The grid can briefly have more rows than the split: when the last of 3 lines is deleted, row
    // 2 may still be selected while the count is 2, and the answer is -1 until the rebuild.
    return ligne < travail_.Count() ? ligne : -1;
}

// An index out of range only clears the selection, so callers may pass Count() - 1 even when no
// line is left.
void TfrmVisuAffectationMarche::choisirLigne(int index) {
    stAffectations->clearSelection();
    if (index >= 0 && index < travail_.Count()) {
        stAffectations->selectRow(index);
        stAffectations->setCurrentCell(index, 0);
    }
    // The selection signal comes only when the selection changes, so the actions are also
    // refreshed here.
    majActions();
}

// ActionAjouter does not depend on the selection; Preparer() sets it according to the mode.
void TfrmVisuAffectationMarche::majActions() {
    const bool ligne = ligneChoisie() >= 0;
    ActionModifier->setEnabled(ligne && mode_ != kModeVisu);
    ActionSupprimer->setEnabled(ligne && mode_ != kModeVisu && mode_ != kModeMontants);
}

// Opens the line dialog until it is closed by something other than mrYes. Both mrOk and mrYes add
// the line; any other result adds nothing and ends the loop.
void TfrmVisuAffectationMarche::ajouter() {
    if (!ActionAjouter->isEnabled()) return;
    int r = mrNone;
    do {
        // Recomputed at each pass: for 200 with 100.50 assigned, 99.50 is proposed. When the total
        // reaches or exceeds the amount, the proposal is 0, never negative.
        const Currency reste = montant_ - travail_.GetTotal();
        const Currency propose = reste > Currency() ? reste : Currency();
        TLigneAffectationMarche ligne;
        r = TfrmDetailAffectationMarche::ShowCreateModal(0, helpLigne_, ligne, documentId_, type_, controle_, propose);
        if (r != mrOk && r != mrYes) break;
        // The reference amount is not carried over: this dialog reads it only in the amounts mode,
        // where adding is disabled.
        TLigneAffectationMarche& nouvelle = travail_.Ajouter();
        nouvelle.SetNomenclatureMarcheId(ligne.NomenclatureMarcheId());
        nouvelle.SetRubriqueMarcheId(ligne.RubriqueMarcheId());
        nouvelle.SetProcedureAchatId(ligne.ProcedureAchatId());
        nouvelle.SetEPCP(ligne.EPCP());
        nouvelle.SetMontant(ligne.Montant());
        nouvelle.SetDepassementAccepte(ligne.DepassementAccepte());
        remplirGrille();
        choisirLigne(travail_.Count() - 1);
    } while (r == mrYes);
}

void TfrmVisuAffectationMarche::modifier() {
    if (!ActionModifier->isEnabled()) return;
    const int index = ligneChoisie();
    if (index < 0) return;
    TLigneAffectationMarche& ligne = travail_.GetLigne(index);
    // In the amounts mode a line with a reference of 300 is bounded by 300, whatever its present
    // amount; the other modes pass a negative value instead.
    const Currency borne = mode_ == kModeMontants ? ligne.MontantReference() : Currency::fromUnits(-1);
    // The line dialog edits a copy, so cancelling it leaves the line as it was.
    const std::unique_ptr<TLigneAffectationMarche> copie = ligne.Copier();
    if (TfrmDetailAffectationMarche::ShowCreateModal(1, helpLigne_, *copie, documentId_, type_, controle_, borne) !=
        mrOk)
        return;
    // Only these three values come back; heading, nomenclature and E.P.A. flag stay those of the
    // line. The reference is held while the line dialog runs, so travail_ must not change
    // meanwhile.
    ligne.SetProcedureAchatId(copie->ProcedureAchatId());
    ligne.SetMontant(copie->Montant());
    ligne.SetDepassementAccepte(copie->DepassementAccepte());
    remplirGrille();
    choisirLigne(index);
}

void TfrmVisuAffectationMarche::supprimer() {
    if (!ActionSupprimer->isEnabled()) return;
    const int index = ligneChoisie();
    if (index < 0) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne d'affectation ?"), mtWarning,
                      mbYesNo, 0) != mrYes)
        return;
    travail_.Delete(index);
    remplirGrille();
    // Selects the last remaining line, not the neighbour of the deleted one: after deleting row 0
    // of 3, row 1 is selected.
    choisirLigne(travail_.Count() - 1);
}

// Refuses at the first failed check, with one message. The total must match exactly: 150 assigned
// of 200 is refused, and so is any excess.
bool TfrmVisuAffectationMarche::ControlerEcran() {
    if (travail_.GetTotal() != montant_) {
        MessageDlgQOR(QStringLiteral("Le total affecté doit être égal au montant à affecter."), mtWarning, mbOKOnly, 0);
        return false;
    }
    for (int i = 0; i < travail_.Count(); ++i) {
        const TLigneAffectationMarche& l = travail_.GetLigne(i);
        if (travail_.ChercherLigne(l.RubriqueMarcheId(), l.ProcedureAchatId(), l.EPCP()) != i) {
            MessageDlgQOR(QStringLiteral("Vous ne devez pas saisir deux fois la même affectation (même rubrique, même "
                                         "procédure, même appartenance EPA)"),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
    }
    return true;
}

}  // namespace qor::pilvo::market
