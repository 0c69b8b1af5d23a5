/*
 * Shows the receivables of the current cash office in a grid and lets the user narrow, sort,
 * search, view, print and extract them. The choices in the combo boxes are gathered into one
 * filter, and the grid, the search, the print and the extraction all ask the data module with that
 * same filter, so they agree on what is selected. A change of choice first refills the quarter and
 * nature boxes, then reads the grid again; a shared flag keeps the refilling from starting another
 * reading. The detail dialog is built from one receivable read again by its identifier, and the
 * window is opened through a registered menu action.
 */
#include "vavuv/receptions/ui/receivables_list_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::receptions {

// The data module is created for the cash office current at this moment and kept for the window's
// lifetime. The signals are connected only once the boxes hold their first choices, and the
// closing RefreshData gives the first display.
TfrmVisuEncCreances::TfrmVisuEncCreances(QWidget* parent)
    : TfrmModeleVisu(parent),
      dm_(std::make_unique<TdmCreancesRegisseurs>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())) {
    setObjectName(QStringLiteral("frmVisuEncCreances"));
    SetHelpContext(40);
    ActionAjouter->setEnabled(false);
    ActionModifier->setEnabled(false);
    ActionSupprimer->setEnabled(false);
    ActionExtraire = new QAction(QStringLiteral("&Extraire"), this);
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    addAction(ActionExtraire);
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { extraire(); }));
    MenuPropre(QStringLiteral("Créances"), {ActionVisualiser, ActionImprimer, ActionExtraire, ActionActualiser});
    // The grid's pop-up offers what the menu does: nothing here adds, modifies or deletes a receivable.
    for (QAction* a : DBGrid_VisuListe->actions()) DBGrid_VisuListe->removeAction(a);
    DBGrid_VisuListe->addActions({ActionVisualiser, ActionImprimer, ActionExtraire, ActionActualiser});
    remplissage_ = true;
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tous"), QStringLiteral("Un trimestre"), QStringLiteral("Une nature de recettes")});
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Nature de recettes"), QStringLiteral("Référence"), QStringLiteral("Numéro de créance")});
    // Both boxes exist from the start but stay hidden until the matching selection is chosen;
    // Filtre reads them even while hidden.
    cbTrimestre = new QComboBox(pnSelection);
    cbTrimestre->setObjectName(QStringLiteral("cbTrimestre"));
    cbNature = new QComboBox(pnSelection);
    cbNature->setObjectName(QStringLiteral("cbNature"));
    AjouterValeurSelection(cbTrimestre);
    AjouterValeurSelection(cbNature);
    cbTrimestre->hide();
    cbNature->hide();
    edAtteindre->setMaxLength(30);
    remplissage_ = false;
    remplirChoix();
    const auto relire = [this] {
        if (remplissage_) return;
        remplirChoix();
        RefreshData();
    };
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { changerSelection(); }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded(relire));
    connect(cbTrimestre, &QComboBox::currentIndexChanged, this, guarded(relire));
    connect(cbNature, &QComboBox::currentIndexChanged, this, guarded(relire));
    // The search opens the list with the filter in force, so the position found refers to the same
    // selection as the grid. The row is then reached by its identifier rather than its index; a
    // negative index means no match and leaves the current row alone.
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this] {
                const auto liste = dm_->OuvrirListe(Filtre());
                const int i = TdmCreancesRegisseurs::Atteindre(liste, edAtteindre->text());
                if (i >= 0) Positionner(liste[static_cast<std::size_t>(i)].id);
            }));
    RefreshData();
}

// The grid's source holds a query obtained from the data module, which is destroyed just after
// this body, before the base class and its widgets. Detaching it here keeps the grid from pointing
// at a query that is gone.
TfrmVisuEncCreances::~TfrmVisuEncCreances() { dsGrilleVisu->SetDataset(nullptr); }

// Gives usable values even when a box has no current item: an index of -1 becomes 0, the first
// choice, and a missing quarter becomes "0". The nature is the code stored with the item, not the
// label on screen, and is empty when there is no item.
FiltreCreances TfrmVisuEncCreances::Filtre() const {
    FiltreCreances f;
    f.selection = cbSelection->currentIndex() < 0 ? 0 : cbSelection->currentIndex();
    f.tri = cbTri->currentIndex() < 0 ? 0 : cbTri->currentIndex();
    f.trimestre = cbTrimestre->currentText().isEmpty() ? QStringLiteral("0") : cbTrimestre->currentText();
    f.nature = cbNature->currentData().toString();
    return f;
}

void TfrmVisuEncCreances::remplirChoix() {
    // The choices are read again; the chosen one stays when it is still offered.
    remplissage_ = true;
    // Both current values must be taken before the boxes are cleared, since clearing loses them.
    const QString trimestre = cbTrimestre->currentText();
    const QString nature = cbNature->currentData().toString();
    cbTrimestre->clear();
    cbTrimestre->addItems(dm_->Trimestres());
    // A value no longer offered gives -1, which max turns into the first item: with "2" chosen and
    // only "1" and "3" left, "1" becomes current. On an empty box, index 0 does not exist and
    // nothing is selected.
    cbTrimestre->setCurrentIndex(std::max(0, cbTrimestre->findText(trimestre)));
    cbNature->clear();
    for (const auto& [code, libelle] : dm_->Natures()) cbNature->addItem(libelle, code);
    cbNature->setCurrentIndex(std::max(0, cbNature->findData(nature)));
    remplissage_ = false;
}

// Changing the kind of selection starts again from the first quarter and the first nature. The
// flag is raised around these two changes, otherwise each would trigger its own refill and
// reading; a single one follows at the end.
void TfrmVisuEncCreances::changerSelection() {
    if (remplissage_) return;
    remplissage_ = true;
    cbTrimestre->setCurrentIndex(cbTrimestre->count() > 0 ? 0 : -1);
    cbNature->setCurrentIndex(cbNature->count() > 0 ? 0 : -1);
    remplissage_ = false;
    // The indexes follow the order in which the constructor added the entries: 1 is "Un
    // trimestre", 2 is "Une nature de recettes". With 0, "Tous", both boxes are hidden.
    cbTrimestre->setVisible(cbSelection->currentIndex() == 1);
    cbNature->setVisible(cbSelection->currentIndex() == 2);
    remplirChoix();
    RefreshData();
}

// The grid is disabled while its query is replaced, and both ways out enable it again. On failure
// the error is handled, the actions are set according to the current row and the column layout is
// skipped.
void TfrmVisuEncCreances::RefreshData() {
    DBGrid_VisuListe->setEnabled(false);
    try {
        RelireListe([this] {
            db::Query& q = dm_->OuvrirGrille(Filtre());
            // Amounts as the program shows them everywhere, not as the base stores them.
            for (const char* champ : {"MONTANT", "RESTE"})
                q.FieldByName(QString::fromLatin1(champ)).SetOnGetText([](const db::Field& f) {
                    // A null amount is shown as an empty cell, which keeps it distinct from an
                    // amount of zero.
                    return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
                });
            dsGrilleVisu->SetDataset(&q);
        });
    } catch (const std::exception& e) {
        DBGrid_VisuListe->setEnabled(true);
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(381), QStringLiteral("TfrmVisuEncCreances.RefreshData"));
        dsGrilleVisuDataChange();
        return;
    }
    static const char* titres[] = {"", "N° de créance     ", "Origine", "Nature de recettes", "Référence", "Montant",
                                   "Reste à réaliser", "Responsable ou débiteur"};
    for (int c = 0; c < 8; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    dsGrilleVisu->SetColumnAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    dsGrilleVisu->SetColumnAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
    // Column 0 has no title and stays hidden, as does anything the query returns beyond the eight
    // titled columns; columns 1 to 7 are seen.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) DBGrid_VisuListe->setColumnHidden(c, c == 0 || c > 7);
    DBGrid_VisuListe->setColumnWidth(2, 100);
    DBGrid_VisuListe->setColumnWidth(3, 110);
    SetColumnToResize(7);
    RedimensionnerColonne();
    DBGrid_VisuListe->setEnabled(true);
    dsGrilleVisuDataChange();
}

// A negative identifier means that no row is current, so there is nothing to view or print. The
// extraction is not tied to the current row and keeps its state.
void TfrmVisuEncCreances::dsGrilleVisuDataChange() {
    const bool lignes = GetIdCourant() >= 0;
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    ActionAjouter->setEnabled(false);
    ActionModifier->setEnabled(false);
    ActionSupprimer->setEnabled(false);
}

// The receivable is read again instead of being taken from the grid, so it may no longer be found;
// the user is then told. The list is refreshed in every case, even after an error.
void TfrmVisuEncCreances::View() {
    try {
        const auto creance = dm_->Rechercher(GetIdCourant());
        if (!creance) {
            MessageDlgQOR(dmMain()->GetMessageTexte(361), mtWarning, mbOKOnly, 0);
        } else {
            TfrmDetailCreancesRegisseurs detail(*dm_, *creance, this);
            detail.setWindowTitle(QStringLiteral("Visualisation d'une créance"));
            detail.exec();
        }
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(488), QStringLiteral("TfrmVisuEncCreances.View"));
    }
    RefreshData();
}

void TfrmVisuEncCreances::Preview() {
    try {
        auto etat = dm_->Imprimer(Filtre(), cbNature->currentText());
        // A handler set in apercu takes the place of the preview dialog. Print comes through here
        // too, so it is diverted in the same way.
        if (apercu)
            apercu(*etat);
        else
            report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(416), QStringLiteral("TfrmVisuEncCreances.Preview"));
    }
}

void TfrmVisuEncCreances::extraire() {
    int information = 0, format = 0;
    QString chemin;
    TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction des créances"), 43, information, false, false, format, chemin);
    // An empty path means no file was chosen: leave before the wait cursor is set.
    if (chemin.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dm_->Extraire(chemin, format, Filtre());
    } catch (const EQorError& e) {
        // Override cursors are stacked, so each way out must remove the one set above. It is
        // removed before the message, so that the box opens with the normal pointer.
        QApplication::restoreOverrideCursor();
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // Errors of other kinds go on to the guarded handler connected to the action.
        throw;
    }
    QApplication::restoreOverrideCursor();
    MessageDlgQOR(TdmCreancesRegisseurs::kExtractionFaite, mtInformation, mbOKOnly, 0);
}

TfrmDetailCreancesRegisseurs::TfrmDetailCreancesRegisseurs(TdmCreancesRegisseurs& dm, const CreanceRegie& c, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmDetailCreancesRegisseurs"));
    setProperty("helpContext", 41);
    auto* l = new QVBoxLayout(this);
    auto* haut = new QFormLayout();
    const auto champ = [this](QFormLayout* f, const QString& libelle, const QString& valeur) {
        auto* e = new QLineEdit(valeur, this);
        e->setReadOnly(true);
        // The object name is "ed" plus the label without its spaces: "Code postal" gives
        // "edCodepostal". Changing a label therefore changes the name by which its field can be
        // found.
        e->setObjectName(QStringLiteral("ed") + QString(libelle).remove(QLatin1Char(' ')));
        f->addRow(libelle, e);
        return e;
    };
    const TVavuv& r = dm.Regie();
    champ(haut, QStringLiteral("Numéro"), c.numero);
    champ(haut, QStringLiteral("Origine"), c.origineLibelle);
    champ(haut, QStringLiteral("Etablissement"), r.ETABLISSEMENT_ID + QStringLiteral(" - ") + r.PATRONYME);
    champ(haut, QStringLiteral("Nature de recette"), c.nature);
    champ(haut, QStringLiteral("Montant"), MontantToStr(c.montant));
    champ(haut, QStringLiteral("Référence"), c.reference);
    champ(haut, QStringLiteral("Reste à réaliser"), MontantToStr(c.Reste()));
    // External receipts have several due dates: none is shown.
    if (c.numero.mid(4, 1) != QLatin1String("4")) {
        QDate d;
        try {
            d = dm.PremiereEcheance(c.id);
        } catch (const std::exception& e) {
            // The detail still shows what the list gave; the date stays empty.
            dmMain()->GererErreur(e, kTexteErreur, MessageJournal(488), QStringLiteral("TfrmDetailCreancesRegisseurs.Create"));
        }
        champ(haut, QStringLiteral("Date"), d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    }
    l->addLayout(haut);
    // A "1" in that same place changes the group's title to "Responsable" and allows the quarter
    // row, which is still left out when the quarter is "0".
    const bool eleve = c.numero.mid(4, 1) == QLatin1String("1");
    auto* groupe = new QGroupBox(eleve ? QStringLiteral("Responsable") : QStringLiteral("Débiteur"), this);
    auto* bas = new QFormLayout(groupe);
    if (eleve && c.trimestre != QLatin1String("0")) champ(bas, QStringLiteral("Trimestre"), c.trimestre);
    champ(bas, QStringLiteral("Nom"), c.debiteur);
    champ(bas, QStringLiteral("Adresse"), c.adresse1);
    champ(bas, QStringLiteral("Adresse"), c.adresse2);
    champ(bas, QStringLiteral("Code postal"), c.codePostal);
    champ(bas, QStringLiteral("Ville"), c.ville);
    l->addWidget(groupe);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(boutons);
}

void RegisterReceivablesList() {
    TMainForm::RegisterOpener(QStringLiteral("ActionVisuCreances"), [](const ActionDef& action, TFormMode) {
        // The mode handed to the opener is ignored: the access level is asked of the current user,
        // and without a user the window does not open.
        const TFormMode mode =
            UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionVisuCreances")) : fmNone;
        if (mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuEncCreances>(action.windowCaption, mode, voSelectionner | voTrier | voAtteindre);
    });
}

}  // namespace qor::vavuv::receptions
