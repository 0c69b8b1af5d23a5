/*
 * Leads the user through a direct debit run, page by page: choice of the establishment, allocation
 * for an adjustment, lists to review, settlement date, documents, transfer folder, execution and
 * report. Leaving the first page takes the establishment's flag and has preparer build plan_,
 * which the later pages amend in place and Executer hands to sepa::ExecuterPrelevement.
 * ChangementPage readies a page on arrival, ControlePage decides whether it may be left, and both
 * hide or show tabs to shape the route. The grids are redrawn from plan_ after a change and are
 * not read back for amounts. The flag is held until another establishment is chosen or the wizard
 * ends.
 */
#include "ledrin/direct_debits/ui/run_wizard.h"

#include <algorithm>

#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/user.h"
#include "framework/bank_identifiers.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "ledrin/direct_debits/sepa/run_documents.h"
#include "platform/report/ui/preview_dialog.h"
#include "ledrin/direct_debits/sepa/run_letters.h"

namespace qor::ledrin::direct_debits::ui {

using namespace qor::ledrin::direct_debits::run;

namespace {

// Reads the literal as UTF-8, which the accented French texts need.
QString L(const char* s) { return QString::fromUtf8(s); }

// Adds a tab and hands its layout back through l, so that the caller goes on filling that page.
// With entetes, a summary label is placed above the title and recorded, and ChangementPage then
// rewrites it at each page change. The position of a tab follows from the order of the calls.
QWidget* page(QTabWidget* pc, const QString& titre, QVBoxLayout*& l, std::vector<QLabel*>* entetes = nullptr) {
    auto* w = new QWidget(pc);
    l = new QVBoxLayout(w);
    if (entetes) {
        auto* e = new QLabel(w);
        e->setObjectName(QStringLiteral("lbEntete"));
        l->addWidget(e);
        entetes->push_back(e);
    }
    auto* t = new QLabel(titre, w);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    pc->addTab(w, titre);
    return w;
}

// The cells cannot be edited and no sorting is turned on, so a row number is also the index of the
// line in the plan's list. The double-click and menu handlers rely on this.
QTableWidget* grille(QWidget* parent, const QStringList& titres) {
    auto* g = new QTableWidget(parent);
    g->setColumnCount(static_cast<int>(titres.size()));
    g->setHorizontalHeaderLabels(titres);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The debtor takes the free width; the amounts and their titles show whole.
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < g->columnCount(); ++c) g->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    return g;
}

QLabel* indication(QWidget* parent, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

// Amounts are aligned right so that their decimals line up down the column.
QTableWidgetItem* montant(Currency m) {
    auto* i = new QTableWidgetItem(MontantToStr(m));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// ---- the amount dialog ----

TfrmDetailPrelevement::TfrmDetailPrelevement(bool ajustement, TLigneDebiteur& ligne, Currency minimum, QWidget* parent)
    : QDialog(parent), ajustement_(ajustement), ligne_(ligne), minimum_(minimum) {
    // The dialog shows the line and lets one value change, the amount to debit. For an adjustment
    // the computed amount is labelled as what remains due, the figure ControlerMontantAPrelever is
    // also given.
    setWindowTitle(L("Modification d'un prélèvement"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    f->addRow(L("Débiteur"), new QLabel(ligne.numero + QStringLiteral(" - ") + ligne.nom + QLatin1Char(' ') + ligne.prenom, this));
    f->addRow(L("Montant échéancier"), new QLabel(MontantToStr(ligne.echeancier), this));
    f->addRow(ajustement ? L("Reste dû") : L("Montant calculé"), new QLabel(MontantToStr(ligne.calcule), this));
    edMontant = new TNombreCurrency(this);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->SetSigne(false);
    edMontant->SetValue(ligne.aPrelever);
    f->addRow(L("A prélever :"), edMontant);
    f->addRow(QStringLiteral("Titulaire"), new QLabel(ligne.titulaire, this));
    f->addRow(QStringLiteral("IBAN"), new QLabel(FormaterIBAN(ligne.iban), this));
    f->addRow(QStringLiteral("BIC"), new QLabel(ligne.bic, this));
    l->addLayout(f);
    auto pied = PiedOKAnnulerAide(this);
    // With no modal result of its own, the OK button does not close the dialog; the handler below
    // accepts only after Valider has agreed, so a refused amount leaves the dialog open.
    pied.BoutonOK->SetModalResult(0);
    l->addLayout(pied.ligne);
    connect(pied.BoutonOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    edMontant->setFocus();
}

// Returns true once the amount is stored in the line. A missing value, a third decimal, a plain
// refusal or a declined question all return false, with the focus back on the field and the line
// unchanged. For example 12.50 passes the first test, while 12.345 differs from its value rounded
// to two decimals and stops there.
bool TfrmDetailPrelevement::Valider() {
    const std::optional<Currency> m = edMontant->GetValue();
    // A bank collects cents: a third decimal would be rounded in the file and not in the books.
    if (m && m->rounded(2) != *m) {
        MessageDlgQOR(L("Le montant à prélever ne peut avoir plus de deux décimales."), mtWarning, mbOKOnly, 0);
        edMontant->setFocus();
        return false;
    }
    // Tells the two kinds of message apart: false means a refusal, true a question the user may
    // override with OK. It stays false when the field holds no value, which makes that case a
    // plain refusal.
    bool question = false;
    const QString refus = m ? ControlerMontantAPrelever(ajustement_, *m, ligne_.calcule, minimum_, question)
                            : L("Le montant à prélever doit positif ou nul.");
    if (!refus.isEmpty()) {
        // A refusal skips the confirmation and shows its own warning; a question is shown once,
        // and any answer but OK goes back to the field.
        if (!question || MessageDlgQOR(refus, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk) {
            if (!question) MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            edMontant->setFocus();
            return false;
        }
    }
    // m holds a value here: without one, refus is filled and question is false, and the block
    // above has already returned.
    ligne_.aPrelever = *m;
    return true;
}

// ---- the wizard ----

TfrmAssistPrelevement::TfrmAssistPrelevement(TdmMain& dm, QWidget* owner)
    : TfrmModeleAssistant(owner), main_(dm), dm_(dm, CurrentSessionContext()) {
    // The pages are added in the order of the page constants, from Debut to CompteRendu, because
    // those constants serve as tab indexes in GoToPage, setTabVisible and the two page methods.
    // Moving or inserting a page here means changing the constants as well.
    setObjectName(QStringLiteral("frmAssistPrelevement"));
    resize(760, 420);
    QVBoxLayout* l = nullptr;
    QWidget* debut = page(pcReception, L("Cet assistant va vous guider pour effectuer un prélèvement"), l);
    // Taken before any other label joins the page: the first page has no summary label, so the one
    // found is its title, which PreparerReprise rewords.
    lbTitreDebut_ = debut->findChild<QLabel*>();
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    cbEcheance = new QComboBox(this);
    cbEcheance->setEnabled(false);
    lbType = new QLabel(this);
    // A resumed run shows its establishment and due date, read-only, instead of the combos.
    edEtablissementReprise = new QLineEdit(this);
    edEcheanceReprise = new QLineEdit(this);
    auto* ligneEtab = new QHBoxLayout;
    ligneEtab->addWidget(cbEtablissement, 1);
    ligneEtab->addWidget(edEtablissementReprise, 1);
    auto* ligneEch = new QHBoxLayout;
    ligneEch->addWidget(cbEcheance, 1);
    ligneEch->addWidget(edEcheanceReprise, 1);
    for (QLineEdit* e : {edEtablissementReprise, edEcheanceReprise}) {
        e->setReadOnly(true);
        e->setVisible(false);
    }
    f->addRow(QStringLiteral("Etablissement"), ligneEtab);
    f->addRow(L("Echéance"), ligneEch);
    f->addRow(QString(), lbType);
    l->addLayout(f);
    pnCreances = new QFrame(this);
    pnCreances->setFrameShape(QFrame::StyledPanel);
    auto* lc = new QVBoxLayout(pnCreances);
    lc->addWidget(new QLabel(L("Assurez-vous que  vous avez réceptionné toutes les créances "), pnCreances));
    lc->addWidget(new QLabel(L("nécessaires à l'ajustement "), pnCreances));
    pnCreances->setVisible(false);
    l->addWidget(pnCreances);
    l->addStretch();
    page(pcReception, L("Veuillez patienter pendant l'affectation des avances des débiteurs aux créances."), l, &lbEntetes);
    pbAffectation = new QProgressBar(this);
    // A provisional range; ChangementPage sets the real one when it knows the number of debtors.
    pbAffectation->setRange(0, 100);
    l->addWidget(pbAffectation);
    lbAffectation = new QLabel(QStringLiteral("AFFECTATION EN COURS ..."), this);
    l->addWidget(lbAffectation);
    l->addStretch();
    page(pcReception, L("Débiteurs non prélevés"), l, &lbEntetes);
    sgNonPreleves = grille(this, {L("Débiteur"), L("Avance - Reste dû"), QStringLiteral("Rembourser")});
    l->addWidget(sgNonPreleves);
    l->addWidget(indication(this, QStringLiteral("Clic droit pour modifier ou imprimer")));
    page(pcReception, L("Remboursement des débiteurs"), l, &lbEntetes);
    l->addWidget(new QLabel(L("Vous avez demandé le remboursement de certains débiteurs :"), this));
    l->addWidget(new QLabel(L("Un paiement en attente va être automatiquement généré pour chacun de ces débiteurs."), this));
    l->addWidget(new QLabel(L("Cliquez sur Editer pour imprimer les lettres de remboursement"), this));
    btEditerRemboursements = new QPushButton(QStringLiteral("Editer"), this);
    l->addWidget(btEditerRemboursements, 0, Qt::AlignLeft);
    connect(btEditerRemboursements, &QPushButton::clicked, this, guarded([this] { EditerRemboursements(); }));
    l->addStretch();
    page(pcReception, L("Débiteurs à prélever"), l, &lbEntetes);
    sgAPrelever = grille(this, {L("Débiteur"), L("A Prélever"), L("Echéancier")});
    l->addWidget(sgAPrelever);
    l->addWidget(indication(this, QStringLiteral("Clic droit pour modifier ou imprimer.")));
    page(pcReception, L("Saisissez la date de règlement"), l, &lbEntetes);
    dtReglement = new QDateEdit(this);
    dtReglement->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtReglement->setCalendarPopup(true);
    lbPresentation = new QLabel(this);
    auto* fd = new QFormLayout;
    fd->addRow(L("Date de règlement"), dtReglement);
    fd->addRow(L("Date de présentation"), lbPresentation);
    l->addLayout(fd);
    l->addStretch();
    page(pcReception, L("Cliquez sur Editer pour imprimer les documents du prélèvement."), l, &lbEntetes);
    cbBordereau = new QCheckBox(L("Bordereau de prélèvement"), this);
    cbRapport = new QCheckBox(L("Rapport d'accompagnement"), this);
    cbLettres = new QCheckBox(L("Lettres d'information aux débiteurs"), this);
    for (QCheckBox* c : {cbBordereau, cbRapport, cbLettres}) l->addWidget(c);
    btEditer = new QPushButton(QStringLiteral("Editer"), this);
    l->addWidget(btEditer, 0, Qt::AlignLeft);
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { EditerDocuments(); }));
    // Unticking the last document opens "Suivant", as nothing remains to be printed. The test on
    // the current page is needed because ControlePage also sets these boxes while leaving the list
    // of debtors to debit, where the button must not be touched.
    for (QCheckBox* c : {cbBordereau, cbRapport, cbLettres})
        connect(c, &QCheckBox::toggled, this, guarded([this](bool) {
                    if (pcReception->currentIndex() == Editions && !cbBordereau->isChecked() && !cbRapport->isChecked() &&
                        !cbLettres->isChecked())
                        btNext->setEnabled(true);
                }));
    l->addStretch();
    page(pcReception, L("Vous devez renseigner le dossier de transfert."), l, &lbEntetes);
    edDossier = new QLineEdit(this);
    auto* parcourir = new QPushButton(QStringLiteral("Parcourir"), this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), this));
    h->addWidget(edDossier, 1);
    h->addWidget(parcourir);
    l->addLayout(h);
    l->addStretch();
    page(pcReception, L("Cliquez sur Terminer pour valider le prélèvement."), l, &lbEntetes);
    lbValidation = new QLabel(this);
    l->addWidget(lbValidation);
    l->addStretch();
    page(pcReception, L("Compte rendu"), l, &lbEntetes);
    lbResultat = new QLabel(this);
    QFont gras = lbResultat->font();
    gras.setBold(true);
    lbResultat->setFont(gras);
    l->addWidget(lbResultat);
    lbCompteRendu = new QLabel(this);
    l->addWidget(lbCompteRendu);
    l->addStretch();

    // The blank first entry shifts the combo by one against the list: entry 3 is
    // etablissements_[2]. The signal is connected after the filling, since adding the first entry
    // to an empty combo already changes its current index and would call ChoisirEtablissement.
    etablissements_ = dm_.OuvrirEtablissements();
    cbEtablissement->addItem(QString());
    for (const auto& e : etablissements_) cbEtablissement->addItem(e.code + QStringLiteral(" - ") + e.patronyme);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int i) { ChoisirEtablissement(i); }));
    connect(sgNonPreleves, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { BasculerRemboursement(r); }));
    connect(sgAPrelever, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { ModifierMontant(r); }));
    {
        // Adds an entry to a grid's context menu, with an optional shortcut. Both grids use
        // Ctrl+P, so the shortcut is limited to the widget: it acts on the grid that has the
        // focus.
        const auto action = [this](QTableWidget* g, const QString& texte, const QString& raccourci, std::function<void()> faire) {
            auto* a = new QAction(texte, g);
            if (!raccourci.isEmpty()) {
                a->setShortcut(QKeySequence(raccourci));
                a->setShortcutContext(Qt::WidgetShortcut);
            }
            connect(a, &QAction::triggered, this, guarded(std::move(faire)));
            g->setContextMenuPolicy(Qt::ActionsContextMenu);
            g->addAction(a);
            return a;
        };
        // With no current row the number passed is -1, which BasculerRemboursement and
        // ModifierMontant ignore.
        action(sgNonPreleves, QStringLiteral("Modifier"), QString(), [this] { BasculerRemboursement(sgNonPreleves->currentRow()); });
        ActionImprimerNonPreleves = action(sgNonPreleves, QStringLiteral("Imprimer"), QStringLiteral("Ctrl+P"), [this] { ImprimerNonPreleves(); });
        action(sgAPrelever, QStringLiteral("Modifier"), QString(), [this] { ModifierMontant(sgAPrelever->currentRow()); });
        ActionImprimerTout = action(sgAPrelever, QStringLiteral("Imprimer Tout"), QStringLiteral("Ctrl+P"), [this] { ImprimerAPrelever(false); });
        ActionImprimerDifferences =
            action(sgAPrelever, QString::fromUtf8("Imprimer les différences"), QString(), [this] { ImprimerAPrelever(true); });
    }
    // Keeps the presentation date in step with the settlement date, by the same call as the
    // summary in ChangementPage. It is connected before preparer sets a date, so that first change
    // fills the label too. An invalid result leaves the label blank.
    connect(dtReglement, &QDateEdit::dateChanged, this, guarded([this](QDate d) {
                const QDate p = dm_.RetrancherJoursOuvres(3, d);
                lbPresentation->setText(p.isValid() ? p.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            }));
    connect(parcourir, &QPushButton::clicked, this, guarded([this] {
                if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
            }));
    GoToPage(Debut);
}

TfrmAssistPrelevement::~TfrmAssistPrelevement() {
    // Covers a wizard destroyed without passing through done, as can happen when ShowCreateModal
    // is given its own montrer. After done this does nothing, the flag name being empty. An
    // exception must not leave a destructor, as it would end the program.
    try {
        liberer();
    } catch (...) {
        // The flag of a lost connection is taken back by the next one who asks.
    }
}

void TfrmAssistPrelevement::done(int r) {
    // The flag is given back before the base class ends the dialog, under a guard of its own so
    // that the release is kept apart from the closing.
    RunGuarded([this] { liberer(); });
    TfrmModeleAssistant::done(r);
}

// Gives back the establishment's flag if this wizard holds it, and may be called any number of
// times. The name is cleared before the call, so a release that throws is not tried again by the
// destructor; hence the copy.
void TfrmAssistPrelevement::liberer() {
    if (flague_.isEmpty()) return;
    const QString e = flague_;
    flague_.clear();
    dm_.LibererFlag(e);
}

// A resumed run reads REPRISE whatever its first kind was. Without a due date the result is
// AVANCE, which is a fallback and not a choice.
QString TfrmAssistPrelevement::genreRun() const {
    if (reprise_) return QStringLiteral("REPRISE");
    return echeance_ && echeance_->Ajustement() ? QStringLiteral("AJUSTEMENT") : QStringLiteral("AVANCE");
}

// Builds the summary shown above the pages, empty while no establishment is chosen. The name comes
// from the plan first, which serves a resumed establishment absent from the list, and the list's
// name replaces it when there is one.
QString TfrmAssistPrelevement::texteResume() const {
    const QString code = codeChoisi();
    if (code.isEmpty()) return QString();
    QString nom = plan_.etab.code == code ? plan_.etab.patronyme : QString();
    for (const auto& e : etablissements_)
        if (e.code == code) nom = e.patronyme;
    const QDate d = reprise_ ? echeanceReprise_ : echeance_ ? echeance_->reglement : QDate();
    return code + QStringLiteral(" - ") + nom + L("    Echéance : ") + d.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("    ") + genreRun();
}

QString TfrmAssistPrelevement::texteDebiteur(const TLigneDebiteur& l) const {
    return l.numero + QStringLiteral(" - ") + l.nom + QLatin1Char(' ') + l.prenom;
}

// Runs the wizard and returns its result; montrer, when given, takes the place of exec. For a
// resumption the establishment text is cut to eight characters and then trimmed by
// PreparerReprise, so "AB12     - Nom" gives "AB12". The due date must read dd/MM/yyyy: any other
// text gives an invalid date, and "Suivant" stays off.
int TfrmAssistPrelevement::ShowCreateModal(TdmMain& dm, const QString& caption, bool reprise, const QString& echeance,
                                           const QString& etablissement, const std::function<int(TfrmAssistPrelevement&)>& montrer) {
    TfrmAssistPrelevement w(dm);
    w.setWindowTitle(caption);
    if (reprise) w.PreparerReprise(etablissement.left(8), QDate::fromString(echeance, QStringLiteral("dd/MM/yyyy")));
    return montrer ? montrer(w) : w.exec();
}

// Gives the code in play from the resumption or the combo, and an empty text for the blank entry.
// Combo index 1 is the first establishment of the list.
QString TfrmAssistPrelevement::codeChoisi() const {
    if (reprise_) return codeReprise_;
    const int i = cbEtablissement->currentIndex();
    return i > 0 && i <= static_cast<int>(etablissements_.size()) ? etablissements_[static_cast<std::size_t>(i - 1)].code : QString();
}

// Turns the wizard into a resumption. The due date object is dropped and echeanceReprise_ takes
// its place, so code that reads echeance_ has to test it or reprise_ first. The flag is not taken
// here but on leaving the first page.
void TfrmAssistPrelevement::PreparerReprise(const QString& etablissement, const QDate& echeance) {
    liberer();
    reprise_ = true;
    codeReprise_ = etablissement.trimmed();
    echeanceReprise_ = echeance;
    echeance_.reset();
    if (lbTitreDebut_) lbTitreDebut_->setText(L("Cet assistant va vous guider pour effectuer une reprise de prélèvement"));
    cbEtablissement->setVisible(false);
    cbEcheance->setVisible(false);
    edEtablissementReprise->setVisible(true);
    edEcheanceReprise->setVisible(true);
    // The establishment as code and name.
    QString nom;
    for (const auto& e : etablissements_)
        if (e.code == codeReprise_) nom = e.patronyme;
    // An establishment missing from the list has its name read directly.
    if (nom.isEmpty()) nom = dm_.OuvrirEtabAPrelever(codeReprise_).patronyme;
    edEtablissementReprise->setText(codeReprise_ + QStringLiteral(" - ") + nom);
    edEcheanceReprise->setText(echeance.toString(QStringLiteral("dd/MM/yyyy")));
    lbType->setText(QStringLiteral("REPRISE"));
    sgAPrelever->setHorizontalHeaderLabels({L("Débiteur"), L("A prélever"), L("Echéancier")});
    btNext->setEnabled(echeance.isValid() && !codeReprise_.isEmpty());
}

// Everything tied to the previous choice is undone first, including its flag, taken if the first
// page had already been left. An early return therefore leaves no old due date behind and
// "Suivant" off.
void TfrmAssistPrelevement::ChoisirEtablissement(int index) {
    liberer();
    echeance_.reset();
    cbEcheance->clear();
    lbType->clear();
    pnCreances->setVisible(false);
    btNext->setEnabled(false);
    if (index <= 0 || index > static_cast<int>(etablissements_.size())) return;
    const auto echeances = dm_.OuvrirEcheances(etablissements_[static_cast<std::size_t>(index - 1)].code);
    if (echeances.empty()) {
        MessageDlgQOR(L("Il n'y a pas d'échéance à prélever pour cet établissement."), mtWarning, mbOKOnly, 0);
        return;
    }
    // A run always takes the earliest due date not launched.
    echeance_ = echeances.front();
    // The combo is disabled and receives this one entry: it displays the due date and offers no
    // choice.
    cbEcheance->addItem(echeance_->reglement.toString(QStringLiteral("dd/MM/yyyy")));
    lbType->setText(echeance_->Ajustement() ? QStringLiteral("AJUSTEMENT    Trimestre %1 - %2").arg(echeance_->trimestre).arg(echeance_->exercice)
                                            : QStringLiteral("AVANCE"));
    // The reminder about receivables concerns adjustments, the runs that allocate advances to
    // them.
    pnCreances->setVisible(echeance_->Ajustement());
    btNext->setEnabled(true);
}

void TfrmAssistPrelevement::ChangementPage(int p) {
    // The summaries are rewritten at each change, because the establishment, the due date or the
    // kind of run may have changed since the page was last shown.
    for (QLabel* e : lbEntetes) e->setText(texteResume());
    if (p == Debut) btNext->setEnabled(reprise_ ? echeanceReprise_.isValid() : echeance_.has_value());
    // Once allocated, going back from the lists leads to the first page, never through the allocation.
    if (p > Affectation && p <= Dossier && plan_.type == TypeRun::Ajustement) pcReception->setTabVisible(Affectation, false);
    // Reached for an adjustment, as preparer hides this page for the other kinds of run. It needs
    // the plan that preparer has just built, and fills its lists. Going back to the first page and
    // forward again rebuilds the plan and allocates afresh.
    if (p == Affectation && echeance_) {
        lbAffectation->setText(QStringLiteral("AFFECTATION EN COURS ..."));
        pbAffectation->setRange(0, 100);
        pbAffectation->setValue(0);
        btNext->setEnabled(false);
        std::vector<DebiteurAjustement> debiteurs;
        std::vector<CreanceAjustement> creances;
        dm_.DonneesAjustement(plan_.etab.code, echeance_->trimestre, echeance_->exercice, debiteurs, creances);
        // 10 once read, 20 with the receivables, then a step per debtor up to the full gauge.
        pbAffectation->setRange(0, 20 + static_cast<int>(debiteurs.size()));
        // With 35 debtors the gauge runs from 0 to 55: 10 here, 20 before the allocation, then 35
        // steps of one.
        pbAffectation->setValue(10);
        // "Suivant" stays off, so the only ways out are going back or closing.
        if (debiteurs.empty()) {
            MessageDlgQOR(L("Aucun débiteur concerné : prélèvement impossible."), mtWarning, mbOKOnly, 0);
            btNext->setEnabled(false);
            return;
        }
        pbAffectation->setValue(20);
        auto r = AffecterAvances(debiteurs, creances, plan_.etab.minimum,
                                 [this] { pbAffectation->setValue(pbAffectation->value() + 1); });
        // Fills the gauge whatever number of steps was reported.
        pbAffectation->setValue(pbAffectation->maximum());
        lbAffectation->setText(QStringLiteral("AFFECTATION TERMINEE"));
        // The results replace the plan's empty lists. The vectors are moved out of r, which must
        // not be used for them afterwards.
        plan_.aPrelever = std::move(r.aPrelever);
        plan_.nonPreleves = std::move(r.nonPreleves);
        plan_.affectations = std::move(r.affectations);
        plan_.utilise = std::move(r.utilise);
        plan_.creancesAPrelever = std::move(r.creancesAPrelever);
        plan_.totalAffecte = r.totalAffecte;
        // Pages with nothing to show are skipped. The refunds page stays hidden until ControlePage
        // finds a line marked for refund, and without any debtor to debit the route goes straight
        // on to the validation page.
        pcReception->setTabVisible(NonPreleves, !plan_.nonPreleves.empty());
        pcReception->setTabVisible(Remboursements, false);
        for (int i = APrelever; i <= Dossier; ++i) pcReception->setTabVisible(i, !plan_.aPrelever.empty());
        remplirGrilles();
        btNext->setEnabled(true);
    }
    if (p == NonPreleves && !reprise_ && !plan_.nonPreleves.empty()) {
        MessageDlgQOR(L("Certains débiteurs ont des trop-perçus. Si vous voulez les rembourser, vous devez les sélectionner "
                        "en mettant la colonne Rembourser à Oui. "),
                      mtInformation, mbOKOnly, 0);
        // Selects the first line, so that the menu and the shortcut have a row to work on.
        sgNonPreleves->setCurrentCell(0, 0);
    }
    if (p == APrelever && !plan_.aPrelever.empty()) sgAPrelever->setCurrentCell(0, 0);
    // Proposes a folder only while the field is blank, which preserves one already entered. mkpath
    // also succeeds on an existing folder; if it fails the field stays blank and ControlePage asks
    // for a folder.
    if (p == Dossier && edDossier->text().trimmed().isEmpty()) {
        // The standard folder of the establishment's direct debits, as the other transfers propose theirs.
        const QString standard = DossierStandardTransfert(RepTransfert, plan_.etab.code, QStringLiteral("PRELEVEMENTS"));
        if (!standard.isEmpty() && QDir().mkpath(standard)) edDossier->setText(QDir::toNativeSeparators(standard));
    }
    if (p == Editions) {
        // A resumed run's documents may be left out; a new run's must be printed first.
        cbBordereau->setEnabled(reprise_);
        cbRapport->setEnabled(reprise_);
        // For a new run these boxes were ticked on leaving the list of debtors and are now locked,
        // so "Suivant" waits for EditerDocuments to see the documents printed.
        btNext->setEnabled(reprise_ || (!cbBordereau->isChecked() && !cbRapport->isChecked() && !cbLettres->isChecked()));
    }
    if (p == Validation || p == CompteRendu) {
        Currency total;
        // Each line is rounded to cents before it is added, as it is debited line by line: two
        // amounts of 10.004 make 20.00, whereas rounding their sum would give 20.01.
        for (const auto& l : plan_.aPrelever) total += l.aPrelever.rounded(2);
        const QString champs =
            total != Currency()
                ? L("Date de présentation : ") + dm_.RetrancherJoursOuvres(3, dtReglement->date()).toString(QStringLiteral("dd/MM/yyyy")) +
                      L("\nDate de règlement : ") + dtReglement->date().toString(QStringLiteral("dd/MM/yyyy")) +
                      L("\nDossier de transfert : ") + QDir::toNativeSeparators(edDossier->text().trimmed())
                : L("AUCUN PRELEVEMENT A EFFECTUER : PAS DE FICHIER CONSTITUE");
        (p == Validation ? lbValidation : lbCompteRendu)->setText(champs);
        // reussi_ is set by Executer, which has to run before this page is shown.
        if (p == CompteRendu)
            lbResultat->setText(reussi_ ? L("Prélèvement correctement effectué") : L("Prélèvement non effectué"));
    }
}

// Rebuilds the plan from nothing each time the first page is left, so amounts edited and refunds
// marked before are lost. Outside a resumption echeance_ must be set, which ControlePage tests
// before calling. An adjustment leaves here with empty lists, filled later by the allocation page.
void TfrmAssistPrelevement::preparer() {
    const QString code = codeChoisi();
    plan_ = sepa::PlanPrelevement();
    plan_.etab = dm_.OuvrirEtabAPrelever(code);
    plan_.sepa = dm_.ModeSepa();
    const QDate travail = dm_.Session().dateTravail;
    if (reprise_) {
        plan_.type = TypeRun::Reprise;
        plan_.echeance = echeanceReprise_;
        plan_.echeanceId = dm_.GetEcheanceId(code, echeanceReprise_);
        plan_.aPrelever = dm_.LignesReprise(code, echeanceReprise_);
    } else {
        plan_.type = echeance_->Ajustement() ? TypeRun::Ajustement : TypeRun::Avance;
        plan_.echeanceId = echeance_->id;
        plan_.echeance = echeance_->reglement;
        if (plan_.type == TypeRun::Avance) plan_.aPrelever = dm_.LignesAvance(code);
    }
    // Shows every tab again before hiding any, since an earlier passage with another choice may
    // have hidden pages this run needs.
    for (int i = 0; i < pcReception->count(); ++i) pcReception->setTabVisible(i, true);
    if (plan_.type != TypeRun::Ajustement)
        for (int i : {Affectation, NonPreleves, Remboursements}) pcReception->setTabVisible(i, false);
    // The minimum goes first, because a date editor raises a date below its minimum. Being the
    // earlier of the work date and the due date, it admits either as the date proposed next: for a
    // work date on the 10th and a due date on the 5th, it is the 5th.
    dtReglement->setMinimumDate(std::min(travail, plan_.echeance));
    dtReglement->setDate(reprise_ ? travail : plan_.echeance);
    remplirGrilles();
}

// Redraws both grids whole from the plan, row i showing line i. The table owns its items and
// deletes those replaced.
void TfrmAssistPrelevement::remplirGrilles() {
    sgNonPreleves->setRowCount(static_cast<int>(plan_.nonPreleves.size()));
    for (std::size_t i = 0; i < plan_.nonPreleves.size(); ++i) {
        const auto& l = plan_.nonPreleves[i];
        const int r = static_cast<int>(i);
        sgNonPreleves->setItem(r, 0, new QTableWidgetItem(texteDebiteur(l)));
        sgNonPreleves->setItem(r, 1, montant(l.calcule));
        // "Oui" or "Non" appears where the debtor is in credit; the dash marks a line with nothing
        // to refund, which BasculerRemboursement leaves alone.
        auto* c = new QTableWidgetItem(l.calcule > Currency() ? (l.aRembourser > Currency() ? QStringLiteral("Oui") : QStringLiteral("Non"))
                                                             : QStringLiteral(" - "));
        c->setTextAlignment(Qt::AlignCenter);
        sgNonPreleves->setItem(r, 2, c);
    }
    sgAPrelever->setRowCount(static_cast<int>(plan_.aPrelever.size()));
    for (std::size_t i = 0; i < plan_.aPrelever.size(); ++i) {
        const auto& l = plan_.aPrelever[i];
        const int r = static_cast<int>(i);
        sgAPrelever->setItem(r, 0, new QTableWidgetItem(texteDebiteur(l)));
        sgAPrelever->setItem(r, 1, montant(l.aPrelever));
        // The scheduled amount shows only when it differs in cents from the amount to debit: 50.00
        // appears beside 55.00, but the cell is blank beside 50.00 or 50.001.
        sgAPrelever->setItem(r, 2, l.echeancier.rounded(2) != l.aPrelever.rounded(2) ? montant(l.echeancier) : new QTableWidgetItem());
    }
}

// Switches a line between no refund and a refund of its whole credit; there is no partial refund.
// With a credit of 35.20, aRembourser goes from 0 to 35.20 and back. The amount itself serves as
// the mark that the grid and ControlePage read.
void TfrmAssistPrelevement::BasculerRemboursement(int ligne) {
    if (ligne < 0 || ligne >= static_cast<int>(plan_.nonPreleves.size())) return;
    auto& l = plan_.nonPreleves[static_cast<std::size_t>(ligne)];
    if (l.calcule <= Currency()) return;
    l.aRembourser = l.aRembourser > Currency() ? Currency() : l.calcule;
    remplirGrilles();
}

// Does nothing, without a message, for a resumed run, for a user who is not Special(), or for a
// row outside the list.
void TfrmAssistPrelevement::ModifierMontant(int ligne) {
    const TUser* u = dm_.Session().user;
    if (reprise_ || !u || !u->Special() || ligne < 0 || ligne >= static_cast<int>(plan_.aPrelever.size())) return;
    auto& l = plan_.aPrelever[static_cast<std::size_t>(ligne)];
    TfrmDetailPrelevement d(plan_.type == TypeRun::Ajustement, l, plan_.etab.minimum, this);
    // executeur, when set, runs the dialog in place of exec. The grids are redrawn whatever the
    // outcome, which changes nothing after a cancel.
    executeur ? executeur(d) : d.exec();
    remplirGrilles();
}

// Returns true when page p may be left. Besides checking, it prepares what follows: the first page
// takes the flag and builds the plan, and the two lists decide which later pages are shown. Pages
// without a case are left freely.
bool TfrmAssistPrelevement::ControlePage(int p) {
    switch (p) {
    case Debut: {
        if (reprise_) {
            // Nothing to check: the run is recorded. Its establishment is held while it is resumed.
            if (flague_.isEmpty()) {
                if (!dm_.PoserFlag(codeReprise_)) {
                    MessageDlgQOR(L("Un traitement est en cours de réalisation pour l'établissement et ne vous permet pas "
                                    "d'exécuter cette transaction. Veuillez ré-essayer."),
                                  mtWarning, mbOKOnly, 0);
                    return false;
                }
                // Recorded only once PoserFlag has succeeded, so that liberer gives back only a
                // flag this wizard took.
                flague_ = codeReprise_;
            }
            preparer();
            if (plan_.aPrelever.empty()) {
                MessageDlgQOR(L("Il n'y a pas de débiteur à prélever pour cet établissement."), mtWarning, mbOKOnly, 0);
                return false;
            }
            return true;
        }
        if (!echeance_) {
            MessageDlgQOR(L("La date d'échéance doit être renseignée."), mtWarning, mbOKOnly, 0);
            return false;
        }
        // The index is at least 1 here: echeance_ is set only by ChoisirEtablissement for a real
        // entry, and is reset as soon as the choice changes.
        const QString code = etablissements_[static_cast<std::size_t>(cbEtablissement->currentIndex() - 1)].code;
        const QDate d = echeance_->reglement;
        // Looks for unknown calendar days from six days before the due date to three days after.
        // OK follows the advice and stays on the page; Cancel goes on without completing the
        // calendar.
        if (dm_.ExisteJoursInconnus(d.addDays(-6), d.addDays(3)) &&
            MessageDlgQOR(L("Calendrier Banque de France inconnu autour de la date d'échéance. Il est conseillé de le compléter "
                            "avant de lancer le prélèvement."),
                          mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel)
            return false;
        // Only an advance run depends on the tariffs here. "XX" means that none is missing; any
        // other answer is the line quoted in the message.
        if (!echeance_->Ajustement()) {
            const QString manque = dm_.GetTarifManquant(code);
            if (manque != QLatin1String("XX")) {
                MessageDlgQOR(L("Complétez la saisie de la tarification (ligne ") + manque + QLatin1Char(')'), mtWarning, mbOKOnly, 0);
                return false;
            }
        }
        if (!dm_.ComptesPrelevementRenseignes(code)) {
            MessageDlgQOR(L("Traitement impossible. Vous devez renseigner les zones 'Prélèvements', 'Rejets' et 'Remboursements'\r"
                            "dans l'onglet prélèvement des paramètres de l'établissement."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
        // Taken after the checks that can refuse, so those leave no flag behind, and before the
        // plan is read. When the user comes back to this page with the same establishment, the
        // flag is still held and is not asked for again.
        if (flague_.isEmpty()) {
            if (!dm_.PoserFlag(code)) {
                MessageDlgQOR(L("Un traitement est en cours de réalisation pour l'établissement et ne vous permet pas d'exécuter "
                                "cette transaction. Veuillez ré-essayer."),
                              mtWarning, mbOKOnly, 0);
                return false;
            }
            flague_ = code;
        }
        dm_.ControleCaduciteMandat(code, d);
        // A reminder only: the run goes on after it.
        if (dm_.IsPrelevementPrecedent(code))
            MessageDlgQOR(L("Rappel : \rIl est nécessaire d'avoir enregistré les rejets du prélèvement précédent avant de lancer "
                            "celui-ci."),
                          mtInformation, mbOKOnly, 0);
        preparer();
        // An adjustment is not tested, its list being still empty until the allocation. A refusal
        // here keeps the flag, which goes when the choice changes or the wizard ends.
        if (plan_.type == TypeRun::Avance && plan_.aPrelever.empty()) {
            MessageDlgQOR(L("Il n'y a pas de débiteur à prélever pour cet établissement."), mtWarning, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    case NonPreleves: {
        // Worked out again at each passage, so that cancelling the last refund hides the refunds
        // page again.
        bool rembourse = false;
        for (const auto& l : plan_.nonPreleves) rembourse = rembourse || l.aRembourser > Currency();
        pcReception->setTabVisible(Remboursements, rembourse);
        return true;
    }
    case APrelever: {
        Currency total;
        int nombre = 0;
        bool lettres = false;
        // Amounts are compared in cents: 0.004 counts as nothing to debit. A single line that
        // differs from its schedule is enough to offer the information letters.
        for (const auto& l : plan_.aPrelever) {
            if (l.aPrelever.rounded(2) != Currency()) ++nombre;
            total += l.aPrelever.rounded(2);
            lettres = lettres || l.aPrelever.rounded(2) != l.echeancier.rounded(2);
        }
        cbLettres->setEnabled(lettres);
        cbLettres->setChecked(lettres);
        // Setting the boxes here and not on the documents page means that coming back through this
        // list restores the full set.
        cbBordereau->setChecked(true);
        cbRapport->setChecked(true);
        // A run with nothing to debit is allowed once confirmed. The date, document and folder
        // pages are then hidden and the validation page comes next.
        if (nombre == 0 && MessageDlgQOR(L("Il n'y a aucun prélèvement à effectuer."), mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
            return false;
        for (int i : {Dates, Editions, Dossier}) pcReception->setTabVisible(i, nombre > 0);
        return true;
    }
    case Dates: {
        const auto c = dm_.ControlerDateReglement(dtReglement->date(), plan_.echeance);
        if (c.genre == ControleDateReglement::Refusee) {
            MessageDlgQOR(c.message, mtWarning, mbOKOnly, 0);
            return false;
        }
        // The warning is shown even for an accepted date and does not hold the page.
        if (!c.avertissement.isEmpty()) MessageDlgQOR(c.avertissement, mtWarning, mbOKOnly, 0);
        // Yes keeps the user on the page to change the date; any other answer accepts it.
        if (c.genre == ControleDateReglement::Question && MessageDlgQOR(c.message, mtConfirmation, mbYesNo, 0) == mrYes)
            return false;
        plan_.reglement = dtReglement->date();
        return true;
    }
    case Dossier: {
        QString dossier = edDossier->text().trimmed();
        if (dossier.isEmpty()) {
            MessageDlgQOR(L("Vous devez renseigner le dossier de transfert."), mtWarning, mbOKOnly, 0);
            return false;
        }
        // The folder must already exist: only the standard one proposed by ChangementPage is
        // created.
        if (!QDir(dossier).exists()) {
            MessageDlgQOR(L("Dossier de transfert introuvable."), mtWarning, mbOKOnly, 0);
            return false;
        }
        plan_.dossier = dossier;
        return true;
    }
    default: return true;
    }
}

void TfrmAssistPrelevement::Executer() {
    // The date is still null when the settlement date page was skipped, as for a run with nothing
    // to debit; the due date then stands in.
    if (plan_.reglement.isNull()) plan_.reglement = plan_.echeance;
    const auto r = sepa::ExecuterPrelevement(dm_, plan_);
    reussi_ = r.ok;
    // A message can come with a success too, and is then shown as a warning and not as an error.
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, r.ok ? mtWarning : mtError, mbOKOnly, 0);
}

void TfrmAssistPrelevement::EditerDocuments() {
    // Turned off first, so that "Suivant" stays off if building or showing a document fails; the
    // last line alone turns it on again.
    btNext->setEnabled(false);
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), dm_.Session().etablissementId);
    std::vector<std::unique_ptr<report::Report>> documents;
    Sequences sequences;
    sequences.MajLignes(plan_.aPrelever);
    sequences.Nettoyer();
    // Each sequence with a positive total and a code gives up to two documents, and the letters
    // add one for the whole run: two sequences with the three boxes ticked give five documents.
    // The letters are left out when nothing is returned for them.
    for (const auto& [code, s] : sequences.Toutes()) {
        if (s.Total() <= Currency() || code.isNull()) continue;
        if (cbBordereau->isChecked()) documents.push_back(sepa::CreerBordereauTransmission(entete, plan_, s, QDate::currentDate()));
        if (cbRapport->isChecked()) documents.push_back(sepa::CreerBordereauPrelevements(plan_, s, dm_.Session().dateTravail));
    }
    if (cbLettres->isChecked())
        if (auto r = sepa::CreerLettresInformation(sepa::LireExpediteurLettres(main_.MyConnection(), dm_.Session().etablissementId),
                                                   plan_, dm_.Session().dateTravail,
                                                   [this](std::int64_t d) { return dm_.GetElevesDebiteur(d); }))
            documents.push_back(std::move(r));
    // Each document counts once it went out whole; a preview closed unprinted keeps "Suivant" off.
    auto imprimes = std::make_shared<std::vector<bool>>(documents.size(), false);
    // Each report marks its own place, i being captured by value. The marks are shared with the
    // slots because the documents, declared earlier, are destroyed after the local variable.
    // apercu, when set, replaces the preview window.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        report::Report& doc = *documents[i];
        connect(&doc, &report::Report::printingCompleted, this, [imprimes, i] { (*imprimes)[i] = true; });
        if (apercu)
            apercu(doc);
        else
            report::ui::preview(doc, this);
    }
    // Every document must have been printed during this call: the marks start at false each time,
    // so printing four of five and then the fifth alone in a second call is not enough. With no
    // document at all the test is true and the page opens.
    btNext->setEnabled(std::all_of(imprimes->begin(), imprimes->end(), [](bool b) { return b; }));
}

// Shows the refund letters drawn from the plan, or nothing if there are none to make. It leaves
// "Suivant" alone, so the page can be passed without printing.
void TfrmAssistPrelevement::EditerRemboursements() {
    auto r = sepa::CreerLettresRemboursement(sepa::LireExpediteurLettres(main_.MyConnection(), dm_.Session().etablissementId), plan_,
                                             dm_.Session().dateTravail, [this](std::int64_t d) { return dm_.GetElevesDebiteur(d); });
    if (!r) return;
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

void TfrmAssistPrelevement::ImprimerNonPreleves() {
    // The list names the quarter and exercise of the due date, which a resumed run does not have.
    // The lines themselves come from the allocation, so the other kinds of run stop here as well.
    if (!echeance_ || plan_.nonPreleves.empty()) return;
    auto r = sepa::CreerListeNonPreleves(TEntetePage::Lire(main_.MyConnection(), dm_.Session().etablissementId), plan_,
                                         echeance_->trimestre, echeance_->exercice);
    if (!r) return;
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

// Prints the whole list or, with differences, what CreerListeAPrelever retains for that choice. A
// resumed run has no due date object and passes 0 for the quarter and the exercise.
void TfrmAssistPrelevement::ImprimerAPrelever(bool differences) {
    if (plan_.aPrelever.empty()) return;
    // An adjustment run names its quarter and exercise, as the list of debtors not collected does.
    auto r = sepa::CreerListeAPrelever(TEntetePage::Lire(main_.MyConnection(), dm_.Session().etablissementId), plan_,
                                       echeance_ ? echeance_->trimestre : 0, echeance_ ? echeance_->exercice : 0, differences);
    // An empty result is explained to the user only for the differences, where it is an ordinary
    // outcome; otherwise the method ends silently.
    if (!r) {
        if (differences)
            MessageDlgQOR(L("Il n'y a pas de différence entre les montants à prélever et les montants des échéanciers."), mtWarning,
                          mbOKOnly, 0);
        return;
    }
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

}  // namespace qor::ledrin::direct_debits::ui
