/*
 * Builds two modal dialogs for the current cash office and registers the openers that run them and
 * two other windows. Each dialog creates its widgets, then its data module, then calls
 * Initialiser(), which needs both. The general table keeps its last reading in t_, which feeds the
 * pages as well as the printed document; the sheets dialog keeps its choices in its widgets and
 * reads them when printing. A side page's pointer left null means that side is not shown, and the
 * help lookup allows for it.
 */
#include "vavuv/shell/ui/general_table_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"
#include "vavuv/shell/ui/help_button.h"
#include "vavuv/shell/ui/availabilities_window.h"
#include "vavuv/shell/ui/cash_count_window.h"

namespace qor::vavuv {

namespace {

// Right-aligned so that the amounts of a page line up. The label is returned for callers that keep
// it; the form layout gives it its parent.
QLabel* montant(QFormLayout* f, const QString& libelle, Currency c) {
    auto* l = new QLabel(MontantToStr(c));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->addRow(libelle, l);
    return l;
}

// An unset date leaves its field blank; 15 June 2018 reads "15/06/2018".
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

}  // namespace

// pcTableau and dm_ must both exist before the closing call to Initialiser(), which reads through
// one and fills the other. The establishment and régisseur rows stand outside the tabs, so a
// refresh leaves them untouched.
TfrmTableauGeneral::TfrmTableauGeneral(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTableauGeneral"));
    resize(520, 420);
    auto* l = new QVBoxLayout(this);
    const TVavuv& regie = RegieCourante();
    auto* haut = new QFormLayout();
    haut->addRow(QStringLiteral("Etablissement"), new QLabel(regie.ETABLISSEMENT_ID + QStringLiteral(" - ") + regie.PATRONYME));
    haut->addRow(QStringLiteral("Régisseur"), new QLabel(regie.REGISSEUR));
    l->addLayout(haut);
    pcTableau = new QTabWidget(this);
    l->addWidget(pcTableau);
    auto* boutons = new QDialogButtonBox(this);
    // A button with ActionRole triggers neither accepted nor rejected, so printing has its own
    // connection below and leaves the dialog open.
    auto* imprimer = boutons->addButton(QStringLiteral("Imprimer"), QDialogButtonBox::ActionRole);
    boutons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    // The context is asked for at the click, since the page shown can change and no page exists
    // yet here.
    AjouterAide(boutons, [this] { return HelpContext(); });
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(imprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    dm_ = std::make_unique<expenses::TdmTableauGeneral>(*dmMain(), ContexteVavuv(regie), regie);
    Initialiser();
}

TfrmTableauGeneral::~TfrmTableauGeneral() = default;

int TfrmTableauGeneral::HelpContext() const {
    const QWidget* page = pcTableau->currentWidget();
    // Pages are compared by pointer, not by index: an advances-only office has "Régie d'Avances"
    // at index 1, which must give 813 and not 812. The test on `page` keeps a missing current page
    // from matching the null pointer of a side not shown; both cases then fall to 811.
    if (page && page == tsRecettes) return 812;
    if (page && page == tsAvances) return 813;
    return 811;
}

int TfrmTableauGeneral::Executer(const QString& caption, QWidget* parent) {
    TfrmTableauGeneral d(parent);
    d.setWindowTitle(caption);
    return d.exec();
}

// Reads the figures and rebuilds the pages from them, on opening and again before each print. The
// public widget pointers are set anew each time, so one copied before the call no longer points
// into the displayed pages.
void TfrmTableauGeneral::Initialiser() {
    t_ = dm_->Lire();
    pcTableau->clear();
    auto* general = new QWidget(pcTableau);
    auto* g = new QFormLayout(general);
    montant(g, QStringLiteral("Cautionnement"), t_.cautionnement);
    auto* dispo = new QGroupBox(QStringLiteral("Disponibilités"), general);
    auto* d = new QFormLayout(dispo);
    lbCaisse = montant(d, QStringLiteral("Caisse"), t_.caisse);
    montant(d, QStringLiteral("Compte courant"), t_.compteCourant);
    montant(d, QStringLiteral("Avis attendus"), t_.avisAttendus);
    g->addRow(dispo);
    auto* controle = new QGroupBox(QStringLiteral("Contrôle"), general);
    auto* c = new QVBoxLayout(controle);
    rbOK = new QRadioButton(QStringLiteral("OK"), controle);
    rbRegularisation = new QRadioButton(QStringLiteral("OK avec régularisation"), controle);
    lbRegularisation = new QLabel(MontantToStr(t_.Regularisation()), controle);
    // The list type is spelled out because radio buttons and a label have no common type to
    // deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{rbOK, rbRegularisation, lbRegularisation}) c->addWidget(w);
    // Both buttons follow the same test, so exactly one is checked. With 100 in the till against
    // 100 of advance received, "OK" is; with 20 more in the till, the other is and the label shows
    // 20,00.
    rbOK->setChecked(t_.Equilibre());
    rbRegularisation->setChecked(!t_.Equilibre());
    // The control is a result to read, not a choice: the buttons are disabled so that a click
    // cannot change it.
    rbOK->setEnabled(false);
    rbRegularisation->setEnabled(false);
    g->addRow(controle);
    pcTableau->addTab(general, QStringLiteral("Général"));
    // Builds one side's page for either side: `recettes` chooses only the captions, the amounts
    // come from `s`. The page is added to the tabs here, so the order of the calls is the order of
    // the tabs.
    const auto cote = [&](const expenses::CoteTableau& s, bool recettes) {
        auto* w = new QWidget(pcTableau);
        auto* f = new QFormLayout(w);
        f->addRow(QStringLiteral("Dernière régularisation"), new QLabel(date(s.derniere)));
        f->addRow(QStringLiteral("Prochaine régularisation avant le"), new QLabel(date(s.prochaine)));
        montant(f, recettes ? QStringLiteral("Fonds de caisse prévu") : QStringLiteral("Avance prévue"), s.prevu);
        montant(f, recettes ? QStringLiteral("Fonds de caisse reçu") : QStringLiteral("Avance reçue"), s.recu);
        montant(f, recettes ? QStringLiteral("Recettes non régularisées") : QStringLiteral("Dépenses non régularisées"),
                s.nonRegularise);
        pcTableau->addTab(w, recettes ? QStringLiteral("Régie de Recettes") : QStringLiteral("Régie d'Avances"));
        return w;
    };
    // Null must be assigned when a side is not shown, or the pointer would keep the page of an
    // earlier reading.
    tsRecettes = t_.recettes.montre ? cote(t_.recettes, true) : nullptr;
    tsAvances = t_.avances.montre ? cote(t_.avances, false) : nullptr;
}

void TfrmTableauGeneral::Imprimer() {
    // The figures are read again: the print and the page it replaces show the same.
    Initialiser();
    auto document = dm_->Document(t_);
    report::ui::preview(*document, this);
}

TfrmDocumentsdeSaisie::TfrmDocumentsdeSaisie(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDocumentsdeSaisie"));
    auto* l = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Documents de saisie"), this);
    auto* f = new QFormLayout(groupe);
    seExemplaires = new QSpinBox(groupe);
    // The range must precede any value: a spin box stops at 99 by default.
    seExemplaires->setRange(1, 999);
    f->addRow(QStringLiteral("Nombre exemplaires"), seExemplaires);
    rbRecettes = new QRadioButton(QStringLiteral("Recettes"), groupe);
    rbDepenses = new QRadioButton(QStringLiteral("Dépenses"), groupe);
    f->addRow(rbRecettes);
    f->addRow(rbDepenses);
    l->addWidget(groupe);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    AjouterAide(boutons, [] { return 900; });
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accept() comes last, so an exception thrown by the printing skips it and the dialog is not
    // accepted.
    connect(boutons, &QDialogButtonBox::accepted, this, guarded([this] {
                Imprimer();
                accept();
            }));
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<expenses::TdmDocumentsdeSaisie>(*dmMain(), ContexteVavuv(regie), regie);
    Initialiser();
}

TfrmDocumentsdeSaisie::~TfrmDocumentsdeSaisie() = default;

int TfrmDocumentsdeSaisie::Executer(const QString& caption, QWidget* parent) {
    TfrmDocumentsdeSaisie d(parent);
    d.setWindowTitle(caption);
    return d.exec();
}

// Expects the spin box, the radio buttons and dm_ to be in place. The copies go back to 1, and the
// office's authorisation type decides which sides can be chosen.
void TfrmDocumentsdeSaisie::Initialiser() {
    seExemplaires->setValue(1);
    const int type = dm_->Regie().typeHabilitation;
    rbRecettes->setEnabled(expenses::TdmDocumentsdeSaisie::RecettesPermises(type));
    rbDepenses->setEnabled(expenses::TdmDocumentsdeSaisie::DepensesPermises(type));
    // The side checked at first must be one the user could choose: type 1 is an advances-only
    // office, whose receipts button is disabled, so it starts on expenses. Other types start on
    // receipts.
    if (type == 1)
        rbDepenses->setChecked(true);
    else
        rbRecettes->setChecked(true);
}

void TfrmDocumentsdeSaisie::Imprimer() {
    // Initialiser() checked one button and the two exclude each other under the same parent, so
    // exactly one of the two flags passed is true.
    auto document = dm_->Document(rbRecettes->isChecked(), rbDepenses->isChecked(), seExemplaires->value());
    report::ui::preview(*document, this);
}

// Links action names to openers; no dialog or data module is built until an action runs. The cash
// office is looked up at that moment too, so an opener follows a change of office made after
// registration.
void RegisterSituationWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionTableauGeneral"), [](const ActionDef& action, TFormMode) {
        TfrmTableauGeneral::Executer(action.windowCaption, TMainForm::Instance());
    });
    // The mode is Vavuv's rule (the program's access level): an action the rights do not name opens read-only.
    TMainForm::RegisterOpener(QStringLiteral("ActionSituationDispo"), [](const ActionDef& action, TFormMode mode) {
        const TVavuv& regie = RegieCourante();
        // The accounts are loaded once beforehand through a temporary module: with none to list,
        // message 585 takes the place of an empty window.
        if (expenses::TdmSituationDispo(*dmMain(), ContexteVavuv(regie), regie).ChargerComptes().empty()) {
            dmMain()->GetMessage(585);
            return;
        }
        TfrmModeleVisu::ShowCreate<TfrmVisuSituationDispo>(action.windowCaption, mode, 0);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionSituationCaisse"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuSituationCaisse::ShowCreateModal(action.windowCaption, mode, TMainForm::Instance());
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDocumentSaisie"), [](const ActionDef& action, TFormMode) {
        TfrmDocumentsdeSaisie::Executer(action.windowCaption, TMainForm::Instance());
    });
}

}  // namespace qor::vavuv
