// The receipts list. No SQL here: TdmEncaissements reads the list and deletes.
#include "ledrin/receipts/ui/receipts_window.h"

#include <QHeaderView>
#include <algorithm>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/receipts_report.h"
#include "ledrin/receipts/ui/receipt_detail_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::receipts {

namespace {

// The values are the positions of the entries in cbSelection, and Filtre passes that index on as
// the selection. Reorder one and the other must follow: UnMontant is 3 because "Un montant" is the
// fourth entry.
enum Selection { Tout, UnCompte, UnTireur, UnMontant, UnEtablissement, UnCheque };

}  // namespace

TfrmVisuEncaissementsSaisie::TfrmVisuEncaissementsSaisie(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEncaissementsSaisie"));
    MenuPropre(QStringLiteral("Saisie des encaissements"));
    // While this is set, RefreshData returns at once and the search, sort and amount handlers skip
    // their reload, so the fields can be filled without running the query on a half-made
    // selection.
    chargement_ = true;
    dm_ = std::make_unique<TdmEncaissements>(*dmMain(), ContexteSession());
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un compte de paiement"), QStringLiteral("Un tireur"),
                           QStringLiteral("Un montant"), QString::fromUtf8("Un établissement"),
                           QString::fromUtf8("Un numéro de chèque")});
    cbTri->clear();
    cbTri->addItems({QString::fromUtf8("Numéro d'encaissement"), QStringLiteral("Compte de paiement"), QStringLiteral("Tireur")});
    edMontant = new QLineEdit(pnSelection);
    edMontant->hide();
    // Without the global list this stays empty, and so does the establishment list that Filtre
    // builds from it.
    if (EtablissementsAccessibles) etablissements_ = EtablissementsAccessibles->LignesCombo();
    AfficherTotal(true);
    lbTotal->setText(QStringLiteral("Total"));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { selectionChangee(); }));
    for (QComboBox* c : {cbSearch, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) Actualiser();
                }));
    connect(edMontant, &QLineEdit::textChanged, this, guarded([this](const QString&) {
                if (!chargement_) Actualiser();
            }));
    // Moves to the first row whose drawer starts with the typed text, whatever its case: "du"
    // stops on DUPONT. All rows are fetched first so that the scan also sees those not loaded yet;
    // without a match it runs to the end of the set.
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) {
                auto& q = dm_->qrGrilleVisu;
                if (t.isEmpty() || !q.Active()) return;
                q.FetchAll();
                for (q.First(); !q.Eof(); q.Next())
                    if (q.FieldByName(QStringLiteral("TIREUR")).AsString().startsWith(t, Qt::CaseInsensitive)) break;
                syncGridToDataset();
            }));
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    SetColumnToResize(3);
    // Called by hand, as no index change has reached the handler yet. chargement_ is still true,
    // so this only sets up the search field, and the RefreshData below reads the list once.
    selectionChangee();
    chargement_ = false;
    RefreshData();
}

TfrmVisuEncaissementsSaisie::~TfrmVisuEncaissementsSaisie() {
    // The inherited grid source outlives dm_, a member of this class, so it must let go of the
    // query before that is closed and destroyed.
    dsGrilleVisu->SetDataset(nullptr);
    dm_->qrGrilleVisu.Close();
}

TfrmVisuEncaissementsSaisie* TfrmVisuEncaissementsSaisie::ShowCreate(const QString& caption, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuEncaissementsSaisie>(caption, mode, voSelectionner | voTrier | voAtteindre);
}

void TfrmVisuEncaissementsSaisie::selectionChangee() {
    const int s = cbSelection->currentIndex();
    // Clearing and refilling cbSearch fires its index signal, which the flag mutes so that the
    // list is read once, at the end. The former value is put back, not false, because the
    // constructor calls this during its own loading.
    const bool ancien = chargement_;
    chargement_ = true;
    cbSearch->clear();
    comptes_.clear();
    cbSearch->setVisible(s != Tout && s != UnMontant);
    edMontant->setVisible(s == UnMontant);
    edMontant->setGeometry(cbSearch->geometry());
    if (s == UnCompte) {
        comptes_ = dm_->RechercherComptes();
        for (const auto& c : comptes_) cbSearch->addItem(c.numero + QStringLiteral(" - ") + c.libelle);
    } else if (s == UnTireur) {
        cbSearch->addItems(dm_->RechercherTireur());
    } else if (s == UnEtablissement) {
        cbSearch->addItems(etablissements_);
    } else if (s == UnCheque) {
        cbSearch->addItems(dm_->RechercherCheque());
    }
    cbSearch->setCurrentIndex(cbSearch->count() ? 0 : -1);
    chargement_ = ancien;
    if (!chargement_) Actualiser();
}

FiltreEncaissements TfrmVisuEncaissementsSaisie::Filtre() const {
    FiltreEncaissements f;
    f.selection = std::max(0, cbSelection->currentIndex());
    f.tri = std::max(0, cbTri->currentIndex());
    const int i = cbSearch->currentIndex();
    // comptes_ runs parallel to the entries of cbSearch, so the index leads to the account's id;
    // with no account to choose, the index is -1 and so is the id.
    if (f.selection == UnCompte) f.compteId = i >= 0 && i < static_cast<int>(comptes_.size()) ? comptes_[static_cast<std::size_t>(i)].id : -1;
    if (f.selection == UnTireur || f.selection == UnCheque) f.texte = cbSearch->currentText();
    // The code is the first 8 characters of the entry: "0750002B - COLLEGE VOLTAIRE" gives
    // "0750002B". Trimming serves a shorter code.
    if (f.selection == UnEtablissement) f.texte = cbSearch->currentText().left(8).trimmed();
    if (f.selection == UnMontant) f.texte = edMontant->text();
    for (const QString& l : etablissements_) f.etablissementsUtilisateur << l.left(8).trimmed();
    return f;
}

void TfrmVisuEncaissementsSaisie::RefreshData() {
    if (chargement_) return;
    const FiltreEncaissements f = Filtre();
    RelireListe([&] { dm_->DefinirRequeteGrilleVisu(f); });
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"Encaissement_Id", "Etablissement", "Numéro", "Tireur", "Montant",
                                         "Compte paiement Id", "Compte paiement", "Date", "", "N° chèque"};
    // Titles go by position, so their order must stay that of the query's columns, and the bound
    // 10 is the length of the array.
    for (int c = 0; c < 10; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // Hidden rather than removed, these columns keep their index, so the amount is still column 4
    // for the width and the total below.
    for (int c : {0, 5, 8}) h->setSectionHidden(c, true);
    // Never narrower than their titles in the grid's font.
    h->resizeSection(4, std::max(127, LargeurColonne(h->fontMetrics(), 0, dsGrilleVisu->headerData(4, Qt::Horizontal).toString())));
    h->resizeSection(6, std::max(100, LargeurColonne(h->fontMetrics(), 0, dsGrilleVisu->headerData(6, Qt::Horizontal).toString())));
    nbcTotal->SetValue(TotalColonne(4));
    syncGridToDataset();
    RedimensionnerColonne();
    // Called directly so that the buttons follow the new data even when the reread signals no
    // change of row, as with an empty list.
    dsGrilleVisuDataChange();
}

void TfrmVisuEncaissementsSaisie::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite;
    const bool lignes = dm_->qrGrilleVisu.Active() && !dm_->qrGrilleVisu.IsEmpty();
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(rw);
    ActionAjouter->setEnabled(rw);
    // A receipt on a printed slip can only be viewed.
    const std::int64_t id = rw && lignes ? GetIdCourant() : 0;
    // Only code 277 greys the two buttons; another refusal leaves them enabled and is reported by
    // Modify or Delete, which check again. Id 0, in read-only mode or on an empty list, skips the
    // check.
    const bool surBordereau = id > 0 && dm_->ControlerSuppression(id) == 277;
    ActionModifier->setEnabled(rw && lignes && !surBordereau);
    ActionSupprimer->setEnabled(rw && lignes && !surBordereau);
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
}

// The common path of Add, Modify and View, where id 0 means a new receipt. The list is reread
// however the dialog ends, since "Appliquer" may have saved receipts before it was cancelled.
void TfrmVisuEncaissementsSaisie::ouvrir(std::int64_t id, bool lecture, const QString& titre) {
    TfrmDetailEncaissement d(*dm_, id, lecture, etablissements_, this);
    // A dialog that is not ready is dropped without being run, and the list is reread because its
    // row may be out of date.
    if (!d.Pret()) {
        RefreshData();
        return;
    }
    d.setWindowTitle(titre);
    ExecuterDialogue(d);
    RefreshData();
    // After a creation the list shows the receipt saved last.
    Positionner(id ? id : d.DernierEnregistre());
}

void TfrmVisuEncaissementsSaisie::Add() {
    if (FormMode() == fmReadWrite) ouvrir(0, false, QStringLiteral("Saisie d'un encaissement"));
}

void TfrmVisuEncaissementsSaisie::Modify() {
    const std::int64_t id = GetIdCourant();
    if (FormMode() != fmReadWrite || id <= 0) return;
    // A receipt printed on a slip or validated meanwhile is not opened for a change.
    if (const int refus = dm_->ControlerSuppression(id)) {
        MessageDlgQOR(dmMain()->GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    ouvrir(id, false, QStringLiteral("Modification d'un encaissement"));
}

void TfrmVisuEncaissementsSaisie::View() {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    // Gone or validated since the list was read: nothing to view here; a printed slip is still viewed.
    if (const int refus = dm_->ControlerSuppression(id); refus == 219 || refus == 276) {
        MessageDlgQOR(dmMain()->GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    ouvrir(id, true, QStringLiteral("Visualisation d'un encaissement"));
}

void TfrmVisuEncaissementsSaisie::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    TdmMain& main = *dmMain();
    if (const int refus = dm_->ControlerSuppression(id)) {
        MessageDlgQOR(main.GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    // The receipt can change while this question is on screen, so the check above is not enough
    // and the result of Supprimer is tested as well.
    if (MessageDlgQOR(main.GetMessageTexte(254), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // Taken before the deletion, while the current row still has its place in the list; after the
    // reread it could no longer lead to its neighbour.
    const std::int64_t suivant = GetIdSuivant();
    const Resultat r = dm_->Supprimer(id);
    // A non-zero message is a number to look up among the program's texts; with zero, the result
    // carries its own text.
    if (!r.Ok()) MessageDlgQOR(r.message ? main.GetMessageTexte(r.message) : r.texte, mtWarning, mbOKOnly, 0);
    RefreshData();
    if (r.Ok()) Positionner(suivant);
}

void TfrmVisuEncaissementsSaisie::Print() {
    const FiltreEncaissements f = Filtre();
    // The report runs its own query on the current filter instead of printing the grid's rows, so
    // it may differ from the list on screen until the final RefreshData. An empty result ends
    // here, without a preview.
    auto q = RechercherDonneesReport(*dmMain(), f);
    if (q->IsEmpty()) return;
    // With "Tout" the combo was left empty by selectionChangee, so there is no searched text to
    // show.
    const QString recherche = f.selection == UnMontant ? edMontant->text() : cbSearch->currentText();
    // Sort 1 is "Compte de paiement", the second entry of cbTri.
    auto etat = CreerEtatEncaissements(*q, TEntetePage::Courant(), f.tri == 1, SousTitreEncaissements(f, recherche));
    report::ui::preview(*etat, this);
    RefreshData();
}

}  // namespace qor::ledrin::receipts
