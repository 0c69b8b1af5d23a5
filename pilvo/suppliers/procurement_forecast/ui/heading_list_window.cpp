/*
 * Shows the market headings in a grid that can be filtered by category, sorted and searched by
 * code. The combos, the dialog and the deletion all leave in aRetrouver_ the row to stand on, then
 * have the grid reloaded; RefreshData uses that value and puts it back to -1. The data module dm_
 * holds the grid's query, which Print copies to get the same rows. The window is counted on
 * opening and released once, either on closing or on destruction.
 */
#include "pilvo/suppliers/procurement_forecast/ui/heading_list_window.h"

#include <QCloseEvent>
#include <QHeaderView>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/references/ui/procurement_heading_dialog.h"
#include "pilvo/suppliers/procurement_forecast/heading_list_report.h"
#include "pilvo/suppliers/procurement_forecast/ui/procurement_windows.h"
#include "pilvo/suppliers/procurement_forecast/ui/statements_dialog.h"

using namespace qor::pilvo::references;

namespace qor::pilvo::procurement_forecast {

TfrmVisuRubriqueMarche::TfrmVisuRubriqueMarche(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuRubriqueMarche"));
    SetHelpContext(150);
    MenuPropre(QStringLiteral("Rubriques de marchés"));
    try {
        dm_ = TdmRubriqueMarche::Acquerir(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuRubriqueMarche ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuRubriqueMarche.Create"));
        throw;
    }
    {
        const QSignalBlocker b1(cbSelection), b2(cbTri), b3(cbSearch);
        cbSelection->clear();
        // The position in this combo is what the code tests: 0 means no category filter, 1 shows
        // cbSearch and filters on its letter. Reordering the entries changes the meaning of those
        // tests.
        cbSelection->addItems({QStringLiteral("Toutes les rubriques"), QStringLiteral("Une catégorie")});
        cbSelection->setCurrentIndex(0);
        cbTri->clear();
        cbTri->addItems({QStringLiteral("Catégorie"), QStringLiteral("Code")});
        cbTri->setCurrentIndex(0);
        cbSearch->setEditable(false);
        cbSearch->clear();
        // The order must agree with LettreCategorie, which receives the index and not the text.
        cbSearch->addItems({QStringLiteral("Fournitures"), QStringLiteral("Services"), QStringLiteral("Travaux")});
        cbSearch->setCurrentIndex(0);
        cbSearch->setVisible(false);
    }
    edAtteindre->setMaxLength(8);
    SetColumnToResize(3);
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { atteindre(t); }));
    // QComboBox::activated is sent for a user's choice and not for setCurrentIndex, so
    // selectionChange can reset cbSearch without setting off a second reload.
    connect(cbSelection, &QComboBox::activated, this, guarded([this] { selectionChange(); }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this] {
                aRetrouver_ = -1;
                Actualiser();
            }));
    connect(cbTri, &QComboBox::activated, this, guarded([this] {
                aRetrouver_ = -1;
                Actualiser();
            }));
    compte_ = true;
    OuvertureFenetreEPCP();
    RefreshData();
}

TfrmVisuRubriqueMarche::~TfrmVisuRubriqueMarche() {
    // The grid's source belongs to the base class and outlives dm_, so it lets go of the query
    // before the module can be released.
    dsGrilleVisu->SetDataset(nullptr);
    if (compte_) FermetureFenetreEPCP();
}

TfrmVisuRubriqueMarche* TfrmVisuRubriqueMarche::ShowCreate(const QString& caption, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuRubriqueMarche>(caption, mode, voSelectionner | voTrier | voAtteindre);
}

void TfrmVisuRubriqueMarche::closeEvent(QCloseEvent* e) {
    TfrmModeleVisu::closeEvent(e);
    // The base class may refuse to close, so the count is released after its answer. Clearing
    // compte_ keeps the destructor from releasing it a second time.
    if (e->isAccepted() && compte_) {
        compte_ = false;
        FermetureFenetreEPCP();
    }
}

QString TfrmVisuRubriqueMarche::Categorie() const {
    return cbSelection->currentIndex() == 1 ? LettreCategorie(cbSearch->currentIndex()) : QString();
}

QString TfrmVisuRubriqueMarche::LigneSelection() const {
    return LigneSelectionRubriques(cbSelection->currentIndex(), cbSearch->currentText(), cbTri->currentIndex());
}

void TfrmVisuRubriqueMarche::RefreshData() {
    // Read before the query is reopened, which loses the current row. With -1 the row now selected
    // is kept; an id from 0 up is looked for after the reload; another negative value, such as the
    // -2 left by Delete, selects nothing in particular.
    const std::int64_t id = aRetrouver_ == -1 ? dm_->GetRubriqueIdCourante() : aRetrouver_;
    dmMain()->RafraichirInstantane();
    dsGrilleVisu->SetDataset(nullptr);
    dm_->OuvrirGrille(cbSelection->currentIndex(), cbTri->currentIndex(), Categorie());
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    dsGrilleVisu->SetColumnTitle(1, QStringLiteral("Catégorie"));
    dsGrilleVisu->SetColumnTitle(2, QStringLiteral("Code"));
    dsGrilleVisu->SetColumnTitle(3, QStringLiteral("Libellé"));
    DBGrid_VisuListe->horizontalHeader()->setSectionHidden(0, true);
    if (id >= 0) dm_->PositionnerRubrique(id);
    aRetrouver_ = -1;
    syncGridToDataset();
    // Called directly so that the actions match the new content, even when the list has come back
    // empty.
    dsGrilleVisuDataChange();
    RedimensionnerColonne();
}

void TfrmVisuRubriqueMarche::selectionChange() {
    cbSearch->setVisible(cbSelection->currentIndex() == 1);
    if (cbSelection->currentIndex() == 1) cbSearch->setCurrentIndex(0);
    aRetrouver_ = -1;
    Actualiser();
}

void TfrmVisuRubriqueMarche::atteindre(const QString& texte) {
    if (texte.isEmpty()) return;
    // A partial key is enough and case does not count: "ab" reaches a code starting with "AB".
    // Without a match the grid is not moved.
    if (dm_->tqGrilleVisu.Locate(QStringLiteral("CODE"), db::Value(texte), db::loCaseInsensitive | db::loPartialKey))
        syncGridToDataset();
}

void TfrmVisuRubriqueMarche::dsGrilleVisuDataChange() {
    // Deleting needs fmReadWrite, while modifying is open in every mode except fmReadOnly. Viewing
    // and printing just need a row.
    const bool nonVide = dm_ && dm_->tqGrilleVisu.Active() && !dm_->tqGrilleVisu.IsEmpty();
    ActionModifier->setEnabled(nonVide && FormMode() != fmReadOnly);
    ActionSupprimer->setEnabled(nonVide && FormMode() == fmReadWrite);
    ActionVisualiser->setEnabled(nonVide);
    ActionImprimer->setEnabled(nonVide);
}

void TfrmVisuRubriqueMarche::VisuModif(int mode) {
    QString code = mode == 0 ? QString() : dm_->tqGrilleVisu.FieldByName(QStringLiteral("CODE")).AsString();
    QString libelle, categorie;
    const ModeSaisie m = mode == 0 ? ModeSaisie::Creation : mode == 1 ? ModeSaisie::Modification : ModeSaisie::Visualisation;
    try {
        if (SaisirRubriqueMarche(m, code, libelle, categorie) != mrOk || mode == 2) return;
        // The code is read again after the dialog, since in creation it starts empty. Its id makes
        // RefreshData stand on the row just entered.
        aRetrouver_ = dm_->GetRubriqueId(code.trimmed());
        RefreshData();
    } catch (const std::exception& e) {
        dmMain()->Log('I', QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'une Rubrique de Marche ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuRubriqueMarche.VisuModif"));
        CloseFailedTransaction();
        throw;
    }
}

void TfrmVisuRubriqueMarche::Delete() {
    if (FormMode() != fmReadWrite) return;
    if (dm_->tqGrilleVisu.IsEmpty()) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette rubrique de marché ?"), mtWarning,
                      mbYesNo, 0) != mrYes)
        return;
    db::Query& q = dm_->tqGrilleVisu;
    const std::int64_t id = q.FieldByName(QStringLiteral("RUBRIQUE_MARCHE_ID")).AsLargeInt();
    // Finds the row to stand on afterwards, while the deleted one is still there. With ids 10, 20,
    // 30 and the cursor on 20, Prior gives 10 and Next comes back to 20. On the first row avant
    // stays equal to id.
    std::int64_t avant = id;
    if (q.RecNo() > 1) {
        q.Prior();
        avant = q.FieldByName(QStringLiteral("RUBRIQUE_MARCHE_ID")).AsLargeInt();
        q.Next();
    }
    // The test for use and the deletion share one transaction. A false result means nothing was
    // deleted, so the list is left as it is.
    const bool supprimee = dm_->EnTransaction([&] {
        if (dm_->rechercheNomenclature(id)) {
            MessageDlgQOR(QStringLiteral("Suppression de la rubrique impossible, la rubrique est utilisée ..."), mtWarning,
                          mbOKOnly, 0);
            return false;
        }
        dm_->SupprimerRubriqueMarche(id);
        return true;
    });
    if (!supprimee) return;
    // -1 would not do for the first row: RefreshData would then take the id of the current row,
    // which is the one just deleted.
    aRetrouver_ = avant == id ? -2 : avant;
    RefreshData();
}

void TfrmVisuRubriqueMarche::Print() {
    dmMain()->RafraichirInstantane();
    // A separate query with the same SQL and parameter values prints the filter and order on
    // screen without moving the grid's cursor. The values must be set before Open.
    db::Query edition(&dmMain()->MyConnection());
    edition.SetSQL(dm_->tqGrilleVisu.SQL());
    for (int i = 0; i < dm_->tqGrilleVisu.ParamCount(); ++i)
        edition.ParamByName(dm_->tqGrilleVisu.Params(i).Name()).SetValue(dm_->tqGrilleVisu.Params(i).GetValue());
    edition.Open();
    if (edition.IsEmpty()) {
        MessageDlgQOR(QStringLiteral("Aucune rubrique de marché en attente..."), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatRubriquesMarche(edition, TEntetePage::Courant(), LigneSelection());
    ApercuEtat(*etat, nullptr, this);
}

}  // namespace qor::pilvo::procurement_forecast
