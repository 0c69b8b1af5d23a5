/*
 * Lets the user choose which debtors and which of five prints, reads the data for that choice and
 * hands the finished report to a preview. The constructor sets the default choices from the list's
 * snapshot in liste_, and OK runs Imprimer(), which reads the radio buttons. The three general
 * prints read the debtors by the list's filter, while the two histories work from debtor ids. Each
 * path ends in montrer() or in a message that there is nothing to print.
 */
#include "ledrin/direct_debits/ui/debtor_prints_window.h"

#include <algorithm>
#include <QGroupBox>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "ledrin/direct_debits/debtors/debtor_list.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/direct_debits/debtors/debtor_prints.h"
#include "ledrin/direct_debits/debtors/mandate_history_report.h"
#include "ledrin/direct_debits/debtors/operations_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The radio buttons sit in two group boxes because Qt makes those with the same parent exclusive:
// the choice of debtors and the choice of print stay independent, with one button checked in each.
TfrmImpDebiteurs::TfrmImpDebiteurs(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, ListeAImprimer liste, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(debiteurs), liste_(std::move(liste)) {
    setWindowTitle(QStringLiteral("Impression des débiteurs"));
    auto* l = new QVBoxLayout(this);
    auto* selection = new QGroupBox(L("Sélection"), this);
    auto* ls = new QVBoxLayout(selection);
    rbSelectionnes = new QRadioButton(L("Uniquement les débiteurs sélectionnés"), selection);
    rbTous = new QRadioButton(L("Tous les débiteurs affichés"), selection);
    ls->addWidget(rbSelectionnes);
    ls->addWidget(rbTous);
    // Nothing selected: every debtor shown, and no choice.
    if (liste_.selectionnes.empty()) {
        rbTous->setChecked(true);
        selection->setEnabled(false);
    } else {
        rbSelectionnes->setChecked(true);
    }
    l->addWidget(selection);
    auto* listes = new QGroupBox(this);
    auto* ll = new QVBoxLayout(listes);
    rbFiches = new QRadioButton(L("Informations générales en fiches"), listes);
    rbLignes = new QRadioButton(L("Informations générales en lignes"), listes);
    rbGlobales = new QRadioButton(L("Opérations globales"), listes);
    rbHistoOperations = new QRadioButton(L("Historiques des opérations"), listes);
    rbHistoMandats = new QRadioButton(L("Historiques des mandats"), listes);
    for (QRadioButton* b : {rbFiches, rbLignes, rbGlobales, rbHistoOperations, rbHistoMandats}) ll->addWidget(b);
    rbFiches->setChecked(true);
    l->addWidget(listes);
    auto pied = PiedOKAnnulerAide(this);
    // The closing is left to the click handler: accept() comes after Imprimer(), so an exception
    // in the print leaves it uncalled.
    pied.BoutonOK->SetModalResult(0);
    l->addLayout(pied.ligne);
    connect(pied.BoutonOK, &QPushButton::clicked, this, guarded([this] {
                Imprimer();
                accept();
            }));
}

// With a hook the dialog is not executed: the hook drives it, and the result is whatever accept()
// or reject() left there.
int TfrmImpDebiteurs::ShowCreateModal(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, ListeAImprimer liste,
                                      const std::function<void(TfrmImpDebiteurs&)>& montrer) {
    TfrmImpDebiteurs f(dm, debiteurs, std::move(liste));
    if (montrer) {
        montrer(f);
        return f.result();
    }
    return f.exec();
}

void TfrmImpDebiteurs::montrer(report::Report& r) {
    if (apercu)
        apercu(r);
    else
        report::ui::preview(r, this);
}

bool TfrmImpDebiteurs::Imprimer() {
    const bool selectionnes = rbSelectionnes->isChecked();
    const TEntetePage entete = TEntetePage::Courant();
    if (rbFiches->isChecked() || rbLignes->isChecked() || rbGlobales->isChecked()) {
        // An empty id list goes with the choice of the debtors shown; the filter and the sort are
        // passed in both cases.
        const auto debiteurs = debtors::LireImpression(dm_, main_, liste_.etablissement, liste_.selection, liste_.valeur, liste_.tri,
                                                       selectionnes ? liste_.selectionnes : std::vector<std::int64_t>{});
        const QString filtre = debtors::LibelleFiltre(liste_.selection, liste_.texte, selectionnes);
        auto r = rbFiches->isChecked()   ? debtors::CreerEtatFiches(entete, debiteurs)
                 : rbLignes->isChecked() ? debtors::CreerEtatLignes(entete, filtre, debiteurs)
                                         : debtors::CreerEtatOperationsGlobales(entete, filtre, debiteurs);
        montrer(*r);
        return true;
    }
    if (rbHistoOperations->isChecked()) {
        const auto ids = selectionnes ? liste_.debiteurs
                                      : debtors::IdsListe(main_, liste_.etablissement, liste_.selection, liste_.valeur, liste_.tri);
        const auto historiques = debtors::LireHistoriques(main_, ids, AnneeExercice);
        if (historiques.empty()) {
            MessageDlgQOR(L("Aucune opération pour les débiteurs !"), mtInformation, mbOKOnly, 0);
            return false;
        }
        // The report is a temporary destroyed at the end of this statement, so the apercu hook
        // must not keep its reference.
        montrer(*debtors::CreerHistoriqueOperations(entete, historiques));
        return true;
    }
    // The mandates' history: of the chosen debtors when there are any to choose, else of the whole
    // establishment. A choice that holds nobody prints nothing (never the whole establishment).
    std::vector<std::int64_t> ids = liste_.debiteurs;
    const bool recherche = !liste_.valeur.isEmpty();
    // For kind 7 the search value is itself a debtor id. With no row selected and the value
    // "1234", ids becomes {1234}; an id already there is not added twice, and a value that is no
    // number adds nothing.
    if (liste_.selection == 7 && recherche) {
        bool ok = false;
        const std::int64_t id = liste_.valeur.toLongLong(&ok);
        if (ok && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    // This tells an empty choice from no choice. Kind 5 with no debtor gives choisis true and ids
    // empty, so nothing is read and the message appears; kind 0 with neither search nor selection
    // gives false, and the empty list passed then stands for the whole establishment.
    const bool choisis = selectionnes || recherche || liste_.selection == 5 || liste_.selection == 6 || liste_.selection == 8 ||
                         liste_.selection == 9;
    std::vector<debtors::LigneHistoMandat> lignes;
    if (!choisis || !ids.empty())
        lignes = debtors::LireHistoMandats(main_, liste_.etablissement, choisis ? ids : std::vector<std::int64_t>{}, liste_.tri);
    if (lignes.empty()) {
        MessageDlgQOR(L("Aucun mandat historisé à éditer"), mtInformation, mbOKOnly, 0);
        return false;
    }
    QString patronyme;
    for (const auto& e : debtors::LireEtablissements(main_, CurrentSessionContext(), liste_.etablissement)) patronyme = e.patronyme;
    montrer(*debtors::CreerHistoMandats(entete, liste_.etablissement, patronyme, lignes));
    return true;
}

}  // namespace qor::ledrin::direct_debits::ui
