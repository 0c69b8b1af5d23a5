/*
 * Narrows a list of past operations by one criterion at a time: the criterion combo decides
 * whether a value combo or an amount field completes it, and Filtre() turns the three controls
 * into one filter. RafraichirListe reopens the query with that filter, and Print reads its lines
 * with the same one. remplissage_ mutes the combo handlers while code refills the value combo, so
 * that one choice gives one reload. View builds a temporary entry session around the dialog.
 */
#include "pilvo/budget_decisions/ui/history_window.h"

#include <QHeaderView>
#include <QLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/budget_decisions/decision_entry.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_decisions {

namespace {

struct TColonneHisto {
    const char* champ;
    const char* titre;
};
// The columns shown, by field name. Fields missing here are hidden but stay in the dataset, where
// View still reads OPERATION_ID and TYPE_OPERATION2.
const TColonneHisto kColonnes[] = {{"NUMERO_DBM", "Numéro"},
                                   {"NUMERO_OP", "Numéro d'opération"},
                                   {"TYPE_OPERATION", "Type d'opération"},
                                   {"REFERENCE", "Référence"},
                                   {"DATE_VALIDATION", "Date de validation"}};

}  // namespace

TfrmVisuHistoDBM::TfrmVisuHistoDBM(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHistoDBM"));
    histo_ = std::make_unique<TdmHistoDBM>(*dmMain(), ContexteSession());
    liste_.SetConnection(&dmMain()->MyConnection());
    SetHelpContext(2501);
    SetColumnToResize(3);
    edMontant = new TNumberEdit(this);
    edMontant->SetAllowNegative(true);
    edMontant->SetDecimalCount(ContexteSession().nbDecimales);
    edMontant->setVisible(false);
    AjouterValeurSelection(edMontant);
    remplissage_ = true;
    cbSelection->clear();
    cbSelection->addItems(TdmHistoDBM::Selections());
    cbSelection->setCurrentIndex(0);
    cbSearch->clear();
    cbSearch->setVisible(false);
    remplissage_ = false;
    MenuPropre(QStringLiteral("D.B.M. (Historique)"));
    // Connected after the combo is filled, so the initial choice does not run this handler; the
    // first load is the explicit one at the end of the constructor.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (remplissage_) return;
                remplirValeurs();
                RafraichirListe();
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RafraichirListe();
            }));
    // The amount is applied on leaving the field or on Enter, so the query does not run at each
    // digit.
    connect(edMontant, &TNumberEdit::OnExit, this, guarded([this] { RafraichirListe(); }));
    connect(edMontant, &QLineEdit::returnPressed, this, guarded([this] { RafraichirListe(); }));
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    dsGrilleVisu->SetDataset(&liste_);
    RafraichirListe();
}

// liste_ goes before the inherited part of the window, so the data source must let go of it first.
TfrmVisuHistoDBM::~TfrmVisuHistoDBM() {
    dsGrilleVisu->SetDataset(nullptr);
    liste_.Close();
}

TfrmVisuHistoDBM* TfrmVisuHistoDBM::ShowCreate(const QString& titre, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuHistoDBM>(titre, mode, voSelectionner);
}

// The combo's index is cast straight to TSelectionHisto, so the order of Selections() must follow
// the enum; an index of -1 is read as 0. With no item in the value combo, valeur is "-1".
TFiltreHisto TfrmVisuHistoDBM::Filtre() const {
    TFiltreHisto f;
    f.selection = static_cast<TSelectionHisto>(std::max(0, cbSelection->currentIndex()));
    const QVariant v = cbSearch->currentData();
    f.valeur = v.isValid() ? v.toString().trimmed() : QStringLiteral("-1");
    if (f.selection == TSelectionHisto::Montant) f.montant = edMontant->CurrencyValue();
    return f;
}

void TfrmVisuHistoDBM::remplirValeurs() {
    const auto s = static_cast<TSelectionHisto>(std::max(0, cbSelection->currentIndex()));
    remplissage_ = true;
    cbSearch->clear();
    try {
        for (const auto& [valeur, texte] : histo_->ValeursSelection(s)) cbSearch->addItem(texte, valeur);
    } catch (const std::exception&) {
        // A failed read is logged and goes no further, so the visibility below is still set and
        // remplissage_ still comes down; left up, it would silence both combos.
        dmMain()->Log('I', QStringLiteral("PILVO : Impossible de remplir la Combo de sélection dans VisuHistoDbm"),
                      QStringLiteral("TfrmVisuHistoDBM.RemplirValeursSelection"));
    }
    const bool combo = s == TSelectionHisto::TypeDBM || s == TSelectionHisto::TypeOperation ||
                       s == TSelectionHisto::NumeroDBM || s == TSelectionHisto::NumeroDO;
    cbSearch->setVisible(combo);
    if (combo && cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    edMontant->setVisible(s == TSelectionHisto::Montant);
    // Leaving the amount criterion clears the field, so an old amount does not come back with it.
    if (s != TSelectionHisto::Montant) edMontant->SetCurrencyValue(Currency());
    remplissage_ = false;
}

void TfrmVisuHistoDBM::RafraichirListe() {
    histo_->OuvrirListe(liste_, Filtre());
    // Titles and hidden sections are set again after the reset, at each reopening.
    dsGrilleVisu->Reset();
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    for (int c = 0; c < liste_.FieldCount(); ++c) {
        bool visible = false;
        for (const TColonneHisto& col : kColonnes)
            if (liste_.Fields(c).FieldName() == QLatin1String(col.champ)) {
                visible = true;
                dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(col.titre));
            }
        h->setSectionHidden(c, !visible);
    }
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuHistoDBM::RefreshData() {
    dmMain()->RafraichirInstantane();
    RafraichirListe();
}

void TfrmVisuHistoDBM::dsGrilleVisuDataChange() {
    const bool lignes = liste_.Active() && !liste_.IsEmpty();
    // The actions are recognised by the start of their captions, accelerator included
    // ("Im&primer"); a changed caption would no longer be greyed on an empty list.
    for (QAction* a : ToolBarActions()) {
        const QString nom = a->text();
        if (nom.startsWith(QStringLiteral("Visualiser")) || nom.startsWith(QStringLiteral("Im&primer"))) a->setEnabled(lignes);
    }
}

void TfrmVisuHistoDBM::View() {
    if (!liste_.Active() || liste_.IsEmpty()) return;
    const std::int64_t id = liste_.FieldByName("OPERATION_ID").AsLargeInt();
    // TYPE_OPERATION2 equal to 11 opens a session of kind 0, other values one of kind 1.
    const int nature = liste_.FieldByName("TYPE_OPERATION2").AsInteger() == 11 ? 0 : 1;
    TdmSaisieDBM session(*dmMain(), ContexteSession(), nature);
    session.Modele().OuvrirOperations(0, 0, true);
    session.Modele().LocaliserOperation(id);
    TfrmDetailDBM::ShowCreateModal(session, 2, id, false, true);
}

void TfrmVisuHistoDBM::Print() {
    const TFiltreHisto f = Filtre();
    // The lines are read from the database, not taken from the grid; with none, no header is read
    // and no preview opens.
    auto lignes = histo_->LireImpression(f);
    if (lignes->rowCount() == 0) return;
    TEntetePage e = TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId);
    e.exercice = ContexteSession().anneeExercice;
    e.dateTravail = ContexteSession().dateTravail;
    auto r = TdmHistoDBM::CreerEtat(std::move(lignes), f, e);
    apercu_(*r);
}

void RegisterHistoryWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDBMHisto"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuHistoDBM::ShowCreate(QStringLiteral("Historique des modifications du budget"), mode);
    });
}

}  // namespace qor::pilvo::budget_decisions
