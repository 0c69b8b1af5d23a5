/*
 * Guides the user through settling the advances of one establishment, in four tabs: advice,
 * choice, confirmation and result. The combo box holds the choice for the whole run: the page
 * changes, the check before leaving and the execution read it again and keep no copy. The settling
 * itself is done by the data module `dm_`; this class passes it the establishment's code and shows
 * the texts it returns.
 */
#include "ledrin/direct_debits/ui/advances_wizard.h"

#include <QFormLayout>
#include <algorithm>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/guarded_handler.h"

namespace qor::ledrin::direct_debits::ui {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Adds a tab and returns its layout for the caller to fill. The title serves both as the bold
// first line and as the tab's text.
QVBoxLayout* page(QTabWidget* pc, const QString& titre) {
    auto* w = new QWidget(pc);
    auto* l = new QVBoxLayout(w);
    auto* t = new QLabel(titre, w);
    t->setWordWrap(true);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    pc->addTab(w, titre);
    return l;
}

}  // namespace

TfrmAssistSoldeAvances::TfrmAssistSoldeAvances(TdmMain& dm, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm, CurrentSessionContext()) {
    setObjectName(QStringLiteral("frmAssistSoldeAvances"));
    setWindowTitle(L("Prélèvements automatiques - Solde des avances"));
    SetHelpContext(10761);
    resize(620, 360);
    // Tab indexes follow the order of the page() calls: advice 0, choice 1, confirmation 2, result
    // 3. The page constants tested in ChangementPage and ControlePage have to agree with it.
    QVBoxLayout* l = page(pcReception, L("Cet assistant va vous guider pour solder les avances du prélèvement."));
    auto* conseil = new QLabel(L("Il est conseillé d'attendre le retour des éventuels rejets de prélèvement avant de procéder "
                                 "au solde des avances."),
                               this);
    conseil->setWordWrap(true);
    l->addWidget(conseil);
    l->addStretch();
    l = page(pcReception, L("Sélectionnez l'établissement pour lequel vous voulez solder les avances."));
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    l->addLayout(f);
    l->addStretch();
    l = page(pcReception, L("Cliquez sur Terminer pour lancer le solde des avances"));
    lbEtablissement = new QLabel(this);
    l->addWidget(lbEtablissement);
    l->addStretch();
    l = page(pcReception, L("Résultat"));
    lbResultat = new QLabel(this);
    lbDetail = new QLabel(this);
    lbDetail->setWordWrap(true);
    lbEtablissementResultat = new QLabel(this);
    l->addWidget(lbResultat);
    l->addWidget(lbDetail);
    l->addWidget(lbEtablissementResultat);
    l->addStretch();

    etablissements_ = dm_.OuvrirEtablissements();
    std::sort(etablissements_.begin(), etablissements_.end(),
              [](const run::EtablissementRun& a, const run::EtablissementRun& b) { return a.patronyme < b.patronyme; });
    for (const auto& e : etablissements_) cbEtablissement->addItem(e.code + QStringLiteral(" - ") + e.patronyme, e.code);
    // A combo box selects its first item when filled, so the selection is removed afterwards to
    // make the user choose. The signal is connected after this, which keeps the handler from
    // running during the filling.
    cbEtablissement->setCurrentIndex(-1);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this] {
                btNext->setEnabled(!choisi().isEmpty());
            }));
    // The first tab is already current, so this call signals no change; the page change is
    // therefore run by hand on the next line.
    pcReception->setCurrentIndex(0);
    pcReceptionChange();
}

// With no selection the item data is an invalid QVariant, which converts to an empty string: empty
// means nothing chosen.
QString TfrmAssistSoldeAvances::choisi() const { return cbEtablissement->currentData().toString(); }

void TfrmAssistSoldeAvances::ChangementPage(int p) {
    switch (p) {
        // Worked out again on entry, so that coming back to this page with a choice made leaves
        // the button enabled.
        case Etablissement: btNext->setEnabled(!choisi().isEmpty()); break;
        case Validation: lbEtablissement->setText(cbEtablissement->currentText()); break;
        case Resultat: lbEtablissementResultat->setText(cbEtablissement->currentText()); break;
        default: break;
    }
}

// Returning false refuses the page. This repeats the test behind the button's state, so an empty
// code is stopped even if the page is left another way.
bool TfrmAssistSoldeAvances::ControlePage(int p) {
    if (p == Etablissement && choisi().isEmpty()) {
        MessageDlgQOR(L("Vous devez sélectionner un établissement."), mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

void TfrmAssistSoldeAvances::Executer() {
    const advances::ResultatSolde r = dm_.Executer(choisi());
    // When nothing was settled the reason is shown as a warning and still written to the result
    // page, so it stays readable after the message is closed.
    if (!r.effectue) MessageDlgQOR(r.resultat, mtWarning, mbOKOnly, 0);
    lbResultat->setText(r.resultat);
    lbDetail->setText(r.detail);
}

}  // namespace qor::ledrin::direct_debits::ui
