/*
 * Guides the user through the yearly advance figures of one establishment and prints the list
 * behind the figure of the current page. Choosing an establishment computes the figures once into
 * figures_; the later pages and the print button read that copy and query nothing for them again.
 * choisi_ links the combo to etablissements_, so both must keep the same order. One label and one
 * print button serve the pages after the first and move from page to page as the user advances.
 */
#include "ledrin/direct_debits/ui/justification_wizard.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/direct_debits/advances/justification_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// One title per value of Page, in the same order: the constructor makes a tab from each, so
// kTitres[Prelevements] (index 2) heads the tab that ChangementPage and Imprimer treat as
// Prelevements. Adding or moving a title means changing the enum as well.
const char* const kTitres[] = {
    "Cet assistant va vous guider dans la justification du compte d'avance",
    "Cliquez sur Imprimer pour éditer la liste des soldes des avances des exercices antérieurs",
    "Cliquez sur Imprimer pour éditer la liste des prélèvements d'avance",
    "Cliquez sur Imprimer pour éditer la liste des encaissements sur avance",
    "Cliquez sur Imprimer pour éditer la liste des remboursements d'avance",
    "Cliquez sur Imprimer pour éditer le récapitulatif de l'aide à la justification  du compte d'avance",
    "Aide à la justification du compte d'avance terminée",
};

}  // namespace

TfrmAssistJustification::TfrmAssistJustification(TdmMain& dm, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm, CurrentSessionContext()) {
    setObjectName(QStringLiteral("frmAssistJustification"));
    setWindowTitle(L("Justification du compte d'avance"));
    SetHelpContext(10931);
    resize(640, 380);
    for (const char* t : kTitres) {
        auto* w = new QWidget(pcReception);
        auto* l = new QVBoxLayout(w);
        auto* titre = new QLabel(L(t), w);
        titre->setWordWrap(true);
        l->addWidget(titre);
        l->addStretch();
        pcReception->addTab(w, L(t));
    }
    // The cast holds because the loop above gives each tab a QVBoxLayout. The form goes in at
    // index 1, between the title and the stretch.
    auto* premiere = static_cast<QVBoxLayout*>(pcReception->widget(Choix)->layout());
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    edCompte = new QLineEdit(this);
    edCompte->setReadOnly(true);
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(L("Compte d'avance"), edCompte);
    premiere->insertLayout(1, f);
    // The totals and the print button follow the pages after the first.
    lbTotaux = new QLabel(this);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    // Out of sight on the first page: they would stand over the wizard's image.
    lbTotaux->hide();
    btImprimer->hide();
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    // A failed read leaves etablissements_ empty and the constructor goes on, so the window still
    // opens.
    try {
        etablissements_ = dm_.SelectEtablissement();
    } catch (const std::exception& e) {
        // An empty choice: "Suivant" stays disabled.
        dm.GererErreur(e, MessageAffiche(757), kJournalErreur, QStringLiteral(" TfrmAssistJustification.PreparePage0"));
    }
    // Filled before the signal is connected: adding the first item selects it, which would
    // otherwise already run ChoisirEtablissement during the filling.
    for (const auto& e : etablissements_) cbEtablissement->addItem(e.code + QStringLiteral(" - ") + e.patronyme);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int i) { ChoisirEtablissement(i); }));
    pcReception->setCurrentIndex(0);
    pcReceptionChange();
    // Called by hand for the item selected during the filling, and last, because choisi_ is still
    // -1 until then and ChangementPage disables btNext for that value.
    ChoisirEtablissement(cbEtablissement->currentIndex());
}

// Stores the index even when it is -1, since Imprimer and ChangementPage test choisi_ for "no
// choice". An index outside the list stops here, before the account and the figures are read.
void TfrmAssistJustification::ChoisirEtablissement(int index) {
    choisi_ = index;
    btNext->setEnabled(index >= 0 && index < static_cast<int>(etablissements_.size()));
    if (!btNext->isEnabled()) return;
    const auto& e = etablissements_[static_cast<std::size_t>(index)];
    edCompte->setText(e.compteNumero + QStringLiteral(" - ") + e.compteLibelle);
    figures_ = dm_.Calculer(e.code);
}

void TfrmAssistJustification::ChangementPage(int p) {
    // Help numbers: Choix gives 10931 and ExAnt 10937, while the others follow the page, from
    // 10932 for Prelevements (2) to 10936 for Fin (6).
    SetHelpContext(p == Choix ? 10931 : p == ExAnt ? 10937 : 10931 + p - 1);
    if (p == Choix) {
        btNext->setEnabled(choisi_ >= 0);
        return;
    }
    // Inserting the shared label and button into this page's layout takes them out of the page
    // that held them. Indexes 1 and 2 keep them under the title and above the stretch.
    auto* l = static_cast<QVBoxLayout*>(pcReception->widget(p)->layout());
    l->insertWidget(1, lbTotaux);
    l->insertWidget(2, btImprimer);
    lbTotaux->show();
    const auto& j = figures_;
    // The lines add up as the pages advance: Encaissements (3) shows the first three figures, and
    // Fin (6) shows the five figures but not the mention of the list, which is tested with ==
    // Recapitulatif.
    QStringList t{L("Avances ex. antérieurs : ") + MontantToStr(j.soldeExAnt)};
    if (p >= Prelevements) t << L("Prélèvements d'avance : ") + MontantToStr(j.prelevement);
    if (p >= Encaissements) t << L("Encaissements sur avance : ") + MontantToStr(j.encaissement);
    if (p >= Remboursements) t << L("Remboursements d'avance : ") + MontantToStr(j.remboursement);
    if (p >= Recapitulatif) t << L("Solde des avances : ") + MontantToStr(j.Solde());
    if (p == Recapitulatif && !j.listeAvance.empty()) t << L("et la liste des avances.");
    lbTotaux->setText(t.join(QLatin1Char('\n')));
    btImprimer->setVisible(p != Fin);
    // A zero figure has no list to print, so its button is greyed. The recapitulation can be
    // printed whatever the amounts.
    btImprimer->setEnabled(p == ExAnt          ? j.soldeExAnt != Currency()
                           : p == Prelevements  ? j.prelevement != Currency()
                           : p == Encaissements ? j.encaissement != Currency()
                           : p == Remboursements ? j.remboursement != Currency()
                                                 : p == Recapitulatif);
}

void TfrmAssistJustification::montrer(report::Report& r) {
    if (apercu)
        apercu(r);
    else
        report::ui::preview(r, this);
}

void TfrmAssistJustification::Imprimer() {
    if (choisi_ < 0) return;
    const auto& e = etablissements_[static_cast<std::size_t>(choisi_)];
    const TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), CurrentSessionContext().etablissementId);
    const int p = pcReception->currentIndex();
    if (p == Recapitulatif) {
        montrer(*advances::CreerRecapitulatif(entete, e, figures_));
        if (!figures_.listeAvance.empty()) montrer(*advances::CreerListeAvances(entete, e, figures_, DecimalesMonetaires));
    } else if (p >= ExAnt && p <= Remboursements) {
        // The list number counts from ExAnt: 0 for the advances brought forward, 1 for
        // Prelevements, 2 for Encaissements, 3 for Remboursements. Choix and Fin fall through and
        // print nothing.
        montrer(*advances::CreerListeFigure(entete, e, figures_, p - ExAnt));
    }
}

}  // namespace qor::ledrin::direct_debits::ui
