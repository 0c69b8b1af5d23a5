/*
 * Builds a three-page wizard that prints pending accounting entries, lets the user choose which
 * advances to reconstitute, then validates the entries and reports the outcome. Database work goes
 * through dm_, while the rows on screen mirror avances_ index for index. Entering the second page
 * fills avances_, toggling a row changes its flag, and Executer hands the list back to dm_ before
 * running the validation. Executer leaves its outcome in fait_ and succes_, which the last page
 * reads together with the reminders from dm_ to decide which messages appear.
 */
#include "ledrin/budget_exchange/ui/validation_wizard.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/waiting_entries_print.h"

namespace qor::ledrin::budget_exchange {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Every memo starts hidden; ChangementPage reveals it when its reminder applies. The pieces are
// joined with newlines, so three pieces give three lines with no trailing break.
QPlainTextEdit* memo(QWidget* parent, std::initializer_list<const char*> lignes) {
    auto* m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    QStringList texte;
    for (const char* l : lignes) texte << L(l);
    m->setPlainText(texte.join(QLatin1Char('\n')));
    m->setVisible(false);
    return m;
}

// Executer compares this text with the start of the reason returned by dm_, so the two wordings
// must stay identical up to the end of this constant. Extra text after it still matches.
const QString kDejaEnCours = L("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer");

}  // namespace

TfrmAssistValidationEcritureAuto::TfrmAssistValidationEcritureAuto(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmValidationEcritureAuto>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistValidationEcritureAuto"));
    QVBoxLayout* l = nullptr;
    // l is reassigned by each NouvellePageAssistant call, so a page's widgets must be added before
    // the next page is created. Creation order must also agree with the page numbers 0, 1 and 2
    // tested in ChangementPage.
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(L("Cet assistant va vous guider pour valider les écritures en attente."), p1));
    l->addWidget(new QLabel(L("Cliquez sur Imprimer pour éditer les écritures en attente de validation."), p1));
    btImprimer = new QPushButton(L("Imprimer"), p1);
    l->addWidget(btImprimer);
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    lbTitreAvances = new QLabel(L("Reconstitution de l'avance des régisseurs"), p2);
    l->addWidget(lbTitreAvances);
    l->addWidget(new QLabel(L("Cliquez sur le bouton Terminer, pour valider les écritures automatiques."), p2));
    grAvances = new QTableWidget(p2);
    grAvances->setColumnCount(5);
    // Column order must follow the cellules list in chargerAvances, and BasculerReconstitution
    // rewrites column 4 by number.
    grAvances->setHorizontalHeaderLabels({L("Régisseur"), L("Compte Régie"), L("Bordereau"), L("Montant"),
                                          L("Reconstitution")});
    grAvances->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In-place editing is off so that the Oui/Non text changes only along with the flag in
    // avances_.
    grAvances->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grAvances->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionModifier = new QAction(L("Modifier"), grAvances);
    grAvances->addAction(ActionModifier);
    l->addWidget(grAvances);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    lbResultat = new QLabel(p3);
    lbResultat->setVisible(false);
    l->addWidget(lbResultat);
    MemoRecepEnc = memo(p3, {"Si vous avez validé des opérations budgétaires de type recettes mémoires et /ou ",
                             "recettes externes (Tessaly). Ces opérations génèrent des créances.",
                             "Pensez à les réceptionner dans le menu  Encaissement."});
    MemoTransfertTessaly = memo(p3, {"Si vous avez validé des opérations budgétaires de recettes externes, ou ",
                                     "d'annulations de recettes externes.",
                                     "Pensez à transférer le résultat de cette validation à Tessaly"});
    MemoExtourne = memo(p3, {"Attention : vous avez des mouvements affectés à un compte de charges à payer ",
                             "et/ou de produits à recevoir, selon la méthode de l’extourne.",
                             "Vous devez transférer la contre passation de ces mouvements à destination de la",
                             "comptabilité budgétaire de l’exercice en cours."});
    for (QWidget* w : {static_cast<QWidget*>(MemoRecepEnc), static_cast<QWidget*>(MemoTransfertTessaly),
                       static_cast<QWidget*>(MemoExtourne)})
        l->addWidget(w);
    l->addStretch();

    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { BasculerReconstitution(); }));
    connect(grAvances, &QTableWidget::cellDoubleClicked, this, guarded([this] { BasculerReconstitution(); }));
    // Comes last because showing a page can touch the widgets created above.
    GoToPage(0);
}

TfrmAssistValidationEcritureAuto::~TfrmAssistValidationEcritureAuto() = default;

void TfrmAssistValidationEcritureAuto::btImprimerClick() {
    ImprimerEcrituresAttente(*dmMain(), ContexteSession(), this);
}

// Replaces the whole list, so toggles not yet written by Executer are lost when the page is
// entered again. With an empty list the grid and its title are hidden, and Executer has no choices
// to save.
void TfrmAssistValidationEcritureAuto::chargerAvances() {
    avances_.clear();
    // Abroad, no cash office's advance is reconstituted this way.
    if (CodeMetropole != QLatin1Char('E')) avances_ = dm_->ChargerAvancesRegisseurs();
    grAvances->setRowCount(static_cast<int>(avances_.size()));
    for (int c = 0; c < 5; ++c) grAvances->setColumnWidth(c, 90);
    for (int i = 0; i < static_cast<int>(avances_.size()); ++i) {
        const auto& a = avances_[static_cast<std::size_t>(i)];
        // The last cell starts as Oui without consulting the flag, so the display relies on rows
        // being loaded with reconstitution set.
        const QStringList cellules{a.regisseur, a.compte, a.bordereau, MontantToStr(a.montant), L("Oui")};
        for (int c = 0; c < 5; ++c) grAvances->setItem(i, c, new QTableWidgetItem(cellules[c]));
    }
    const bool visible = !avances_.empty();
    grAvances->setVisible(visible);
    lbTitreAvances->setVisible(visible);
    // Selecting the first row gives the Modifier action a target before the user clicks anything.
    if (visible) grAvances->setCurrentCell(0, 0);
}

void TfrmAssistValidationEcritureAuto::BasculerReconstitution() {
    const int r = grAvances->currentRow();
    // currentRow is -1 when no cell is current. The row number indexes avances_ directly, so
    // sorting the grid alone would make the toggle hit the wrong advance.
    if (r < 0 || r >= static_cast<int>(avances_.size())) return;
    auto& a = avances_[static_cast<std::size_t>(r)];
    a.reconstitution = !a.reconstitution;
    grAvances->item(r, 4)->setText(a.reconstitution ? L("Oui") : L("Non"));
}

void TfrmAssistValidationEcritureAuto::ChangementPage(int page) {
    static const int aides[] = {341, 342, 343};
    if (page >= 0 && page < 3) SetHelpContext(aides[page]);
    if (page == 0) btImprimer->setFocus();
    if (page == 1) chargerAvances();
    if (page == 2) {
        const auto& r = dm_->DerniersRappels();
        // After an exception in Executer, fait_ is false, so the result label and all three memos
        // stay hidden. After a run refused as already in progress, the label shows the failure
        // text and the memos stay hidden.
        lbResultat->setVisible(fait_);
        lbResultat->setText(succes_ ? L("La validation des écritures automatiques est correctement effectuée")
                                    : L("La validation des écritures automatiques ne s'est pas effectuée"));
        MemoTransfertTessaly->setVisible(fait_ && succes_ && r.externes);
        MemoRecepEnc->setVisible(fait_ && succes_ && r.creances && ContexteSession().exerciceCourant);
        MemoExtourne->setVisible(fait_ && succes_ && r.extourne);
    }
}

void TfrmAssistValidationEcritureAuto::Executer() {
    // The choices are written first and stay whatever becomes of the run.
    if (!avances_.empty()) dm_->EnregistrerReconstitutions(avances_);
    // An empty reason means success; any other text explains why the validation did not go
    // through.
    const QString raison = dm_->Executer();
    fait_ = true;
    succes_ = raison.isEmpty();
    if (succes_) return;
    if (raison.startsWith(kDejaEnCours)) {
        MessageDlgQOR(raison, mtWarning, mbOKOnly, 0);
        return;
    }
    // Nothing was stored: the template tells the reason with "Transaction non effectuée".
    fait_ = false;
    succes_ = true;
    throw EQorError(raison);
}

}  // namespace qor::ledrin::budget_exchange
