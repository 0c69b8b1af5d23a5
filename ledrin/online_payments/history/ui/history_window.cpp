// The transfer history's window and its detail dialog. No SQL here.
#include "ledrin/online_payments/history/ui/history_window.h"

#include <algorithm>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::transfer_history {

// ---- the detail ----

TfrmDetailCreanceTP::TfrmDetailCreanceTP(TfrmVisuHistoCreancesTP& liste, QWidget* parent) : QDialog(parent), liste_(liste) {
    // The dialog is built empty here; its texts come from Charger, which View calls before showing
    // it, so that a failed read never opens a blank dialog.
    setObjectName(QStringLiteral("frmDetailCreanceTP"));
    setWindowTitle(QStringLiteral("Détail d'une créance "));
    auto* l = new QVBoxLayout(this);
    // The label pointers have no initial value in the class, so they must all be created here,
    // before the form rows below take them.
    for (QLabel** z : {&lbNumero, &lbAnneeScolaire, &lbTrimestre, &lbOrigine, &lbEtablissement, &lbCompte, &lbMontant,
                       &lbReference, &lbDivision, &lbNumeroEleve, &lbNature, &lbConstatation, &lbReste, &lbDateLimite,
                       &lbDebiteur, &lbAdresse1, &lbAdresse2, &lbCodePostal, &lbVille, &lbPrelevement})
        *z = new QLabel(this);
    // Adds a titled box to the main layout and returns its form layout. The boxes appear in the
    // order of the calls.
    auto groupe = [&](const QString& titre) {
        auto* g = new QGroupBox(titre, this);
        l->addWidget(g);
        return new QFormLayout(g);
    };
    QFormLayout* f = groupe(QStringLiteral("Créance"));
    f->addRow(QStringLiteral("Numéro"), lbNumero);
    f->addRow(QStringLiteral("Année scolaire"), lbAnneeScolaire);
    f->addRow(QStringLiteral("Trimestre"), lbTrimestre);
    f->addRow(QStringLiteral("Origine"), lbOrigine);
    f->addRow(QStringLiteral("Etablissement"), lbEtablissement);
    f->addRow(QStringLiteral("Compte "), lbCompte);
    f->addRow(QStringLiteral("Montant"), lbMontant);
    f->addRow(QStringLiteral("Référence"), lbReference);
    f->addRow(QStringLiteral("Division"), lbDivision);
    f->addRow(QStringLiteral("Identifiant de l'élève"), lbNumeroEleve);
    f->addRow(QStringLiteral("Nature de la créance"), lbNature);
    f->addRow(QStringLiteral("N° de constatation"), lbConstatation);
    // Kept before f moves on to the next box: Charger needs the layout that holds lbTrimestre to
    // hide that row.
    formeCreance_ = f;
    f = groupe(QStringLiteral("Reste à réaliser "));
    f->addRow(QStringLiteral("Montant"), lbReste);
    f->addRow(QStringLiteral("Date limite de paiement"), lbDateLimite);
    f = groupe(QStringLiteral("Responsable "));
    f->addRow(QStringLiteral("Nom"), lbDebiteur);
    f->addRow(QStringLiteral("Adresse"), lbAdresse1);
    // The second address line has an empty title, so it reads as the continuation of the row
    // above.
    f->addRow(QString(), lbAdresse2);
    f->addRow(QStringLiteral("Code postal"), lbCodePostal);
    f->addRow(QStringLiteral("Ville"), lbVille);
    f->addRow(QStringLiteral("Prélèvement automatique"), lbPrelevement);
    grTransferts = new QTableWidget(0, 8, this);
    grTransferts->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Date - Heure"), QStringLiteral("Montant"),
                                             QStringLiteral("Reste à réaliser"), QStringLiteral("N° constat."),
                                             QStringLiteral("Date limite"), QStringLiteral("Prélèv."),
                                             QStringLiteral("Nature")});
    grTransferts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's columns at their widths (never narrower than their titles), so that the dialog opens
    // showing every one whole.
    const int largeurs[] = {30, 90, 80, 80, 60, 90, 40, 200};
    // The width starts from what surrounds the columns, the row header and the frame on both
    // sides; the loop then adds each column. The widths listed above sum to 670, which a wider
    // title can only increase.
    int total = grTransferts->verticalHeader()->sizeHint().width() + 2 * grTransferts->frameWidth();
    for (int c = 0; c < 8; ++c) {
        const int largeur = std::max(largeurs[c], grTransferts->horizontalHeader()->sectionSizeHint(c));
        grTransferts->setColumnWidth(c, largeur);
        total += largeur;
    }
    grTransferts->setMinimumWidth(total + 4);
    l->addWidget(grTransferts);
    auto* b = new QHBoxLayout;
    btPrecedent = new QPushButton(QStringLiteral("Précédent"), this);
    btSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    b->addWidget(btPrecedent);
    b->addWidget(btSuivant);
    b->addStretch();
    b->addWidget(fermer);
    l->addLayout(b);
    connect(btPrecedent, &QPushButton::clicked, this, guarded([this] { Precedent(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
}

// Fills the dialog from the row the list's dataset stands on. The dialog keeps no position of its
// own: Suivant and Precedent move that shared dataset and call this again. It returns false,
// before touching any label, on an empty list or when the receivable can't be read.
bool TfrmDetailCreanceTP::Charger() {
    db::Dataset* q = liste_.dsGrilleVisu->Dataset();
    if (!q || q->IsEmpty()) return false;
    const std::int64_t id = q->FieldByName(QStringLiteral("CREANCE_ID")).AsLargeInt();
    const auto d = liste_.DataModule().RechercheCreanceTP(id);
    if (!d) return false;
    lbNumero->setText(d->numero);
    lbAnneeScolaire->setText(d->anneeScolaire);
    lbTrimestre->setText(QString::number(d->trimestre));
    formeCreance_->setRowVisible(lbTrimestre, d->trimestre != 0);  // no quarter: neither field nor label
    lbDivision->setText(d->division);
    lbNumeroEleve->setText(d->numeroEleve);
    lbNature->setText(d->nature);
    // A receivable without a finding number shows none, not 0.
    lbConstatation->setText(d->constatation ? QString::number(d->constatation) : QString());
    // An invalid date gives an empty text, so a receivable without a payment date shows a blank
    // field.
    lbDateLimite->setText(d->datePaiement.isValid() ? d->datePaiement.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
    lbAdresse1->setText(d->adresse1);
    lbAdresse2->setText(d->adresse2);
    lbCodePostal->setText(d->codePostal);
    lbVille->setText(d->ville);
    lbOrigine->setText(d->origine);
    lbEtablissement->setText(d->etablissement);
    lbCompte->setText(d->compte);
    lbMontant->setText(MontantToStr(d->montantTotal));
    lbReference->setText(d->reference);
    lbReste->setText(MontantToStr(d->resteARealiser));
    lbDebiteur->setText(d->debiteur);
    lbPrelevement->setText(d->prelevement ? QStringLiteral("Oui") : QStringLiteral("Non"));
    const auto t = liste_.DataModule().RechercherVersionsCreance(id);
    // The row count follows the receivable now shown, so moving from one with three transfers to
    // one with two drops the third row. The table owns the items and deletes the one setItem
    // replaces.
    grTransferts->setRowCount(static_cast<int>(t.size()));
    for (std::size_t i = 0; i < t.size(); ++i) {
        // The order of these values must match the column titles set in the constructor. A
        // transfer without a payment date needs no test, since toString on an invalid date is
        // already empty.
        const QStringList v{QString::number(t[i].numero), t[i].date.toString(QStringLiteral("dd/MM/yy HH:mm")),
                            MontantToStr(t[i].montant), MontantToStr(t[i].resteARealiser),
                            t[i].constatation ? QString::number(t[i].constatation) : QString(),
                            t[i].datePaiement.toString(QStringLiteral("dd/MM/yyyy")), t[i].prelevement, t[i].nature};
        for (int k = 0; k < v.size(); ++k) grTransferts->setItem(static_cast<int>(i), k, new QTableWidgetItem(v[k]));
    }
    // The row number counts from 1, so "Précédent" is hidden on the first row.
    const int ligne = q->RecNo();
    btPrecedent->setVisible(ligne > 1);
    auto* paged = dynamic_cast<db::PagedQuery*>(q);
    // The last loaded row isn't always the last of the list: on row 50 of 50 loaded, "Suivant"
    // stays visible as long as another page can be fetched, and Suivant then fetches it.
    btSuivant->setVisible(ligne < q->RecordCount() || (paged && paged->CanFetchMore()));
    return true;
}

// Moves the list's own dataset one row on and shows that receivable. Next alone would stop at the
// end of the loaded rows, so on the last of them the following page is fetched first.
void TfrmDetailCreanceTP::Suivant() {
    db::Dataset* q = liste_.dsGrilleVisu->Dataset();
    if (auto* paged = dynamic_cast<db::PagedQuery*>(q); paged && q->RecNo() >= q->RecordCount() && paged->CanFetchMore())
        paged->FetchMore();
    q->Next();
    Charger();
}

// Earlier rows are already loaded, so no page has to be fetched here. Charger hides the button on
// the first row.
void TfrmDetailCreanceTP::Precedent() {
    liste_.dsGrilleVisu->Dataset()->Prior();
    Charger();
}

// ---- the list ----

TfrmVisuHistoCreancesTP::TfrmVisuHistoCreancesTP(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHistoCreancesTP"));
    // Created before anything else that reads: the selection lists, the criteria and the
    // RefreshData call at the end of the constructor all go through it.
    dm_ = std::make_unique<TdmHistoCreancesTP>(*dmMain(), ContexteSession());
    MenuPropre(QStringLiteral("Historique des transferts"));
    ActionAjouter->setEnabled(false);
    RetirerActions({ActionAjouter, ActionModifier, ActionSupprimer});
    edAtteindre->setMaxLength(13);
    cbSearch2 = new QComboBox(pnSelection);
    cbSearch2->setObjectName(QStringLiteral("cbSearch2"));
    cbSearch2->hide();
    // The account or the transfer after the establishment; the conditions in the template's text.
    AjouterValeurSelection(cbSearch2, TPlaceValeur::ApresLaRecherche);
    // No new widget: mmSelection is another name for the template's text, which ChoisirSelection
    // fills, shows and hides.
    mmSelection = mSelAvancee;
    // While chargement_ is true the combo handlers and RefreshData do nothing, so filling a combo
    // in code doesn't start a read for each index change.
    chargement_ = true;
    cbSelection->clear();
    cbSelection->addItems(LibellesSelections());
    cbTri->clear();
    cbTri->addItems(LibellesTris());
    chargement_ = false;
    // Column 8 is "Responsable/débiteur" in the titles set by RefreshData; the two must stay in
    // step.
    SetColumnToResize(8);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (!chargement_) ChoisirSelection(i);
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (chargement_) return;
                // A new establishment makes the accounts or transfers of the former one obsolete,
                // so the second list is refilled before the rows are read. remplirRecherche2 sets
                // chargement_ back to false, without which the RefreshData below would return at
                // once.
                if (cbSelection->currentIndex() == stCompteLiaison || cbSelection->currentIndex() == stTransfert)
                    remplirRecherche2();
                RefreshData();
            }));
    for (QComboBox* c : {cbSearch2, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) RefreshData();
                }));
    // textEdited fires on typing only, not when the text is set by code.
    connect(edAtteindre, &QLineEdit::textEdited, this, guarded([this](const QString& t) {
                db::Dataset* q = dsGrilleVisu->Dataset();
                if (t.isEmpty() || !q) return;
                // Walks from the first row and stops at the first number that begins with the
                // typed text, whatever its case: "s0" stops on "S001". The grid is then brought to
                // the dataset's row.
                for (q->First(); !q->Eof(); q->Next())
                    if (q->FieldByName(QStringLiteral("NUMERO")).AsString().startsWith(t, Qt::CaseInsensitive)) break;
                syncGridToDataset();
            }));
    RefreshData();
}

// The grid model is declared in the base class and outlives dm_, which owns the query it shows.
// Detaching it first keeps the model from pointing to a destroyed query.
TfrmVisuHistoCreancesTP::~TfrmVisuHistoCreancesTP() { dsGrilleVisu->SetDataset(nullptr); }

// Fills the second list with the accounts or transfers of the establishment chosen in the first,
// and selects its first entry. It ends with chargement_ false, so a caller must not count on its
// own true value surviving the call. It doesn't read the rows: the caller does so afterwards.
void TfrmVisuHistoCreancesTP::remplirRecherche2() {
    chargement_ = true;
    cbSearch2->clear();
    const int i = cbSearch->currentIndex();
    const QString etab = i >= 0 && i < static_cast<int>(recherche_.size()) ? recherche_[static_cast<std::size_t>(i)].valeur
                                                                            : QString();
    recherche2_ = cbSelection->currentIndex() == stCompteLiaison ? dm_->RechercherListeCptesLiaisonTP(etab)
                                                                 : dm_->RechercherListeTransfertsTP(etab);
    // Entries are added in the order of recherche2_, so a combo index is also the index of its
    // value there; Criteres relies on this. cbSearch and recherche_ follow the same rule.
    for (const auto& e : recherche2_) cbSearch2->addItem(e.texte);
    cbSearch2->setCurrentIndex(recherche2_.empty() ? -1 : 0);
    cbSearch2->show();
    chargement_ = false;
}

// Switches the window to one kind of selection: resets the search fields, loads the list that kind
// needs, then reads the rows once at the end. It can be called from the combo's handler or
// directly, in which case it also moves the combo.
void TfrmVisuHistoCreancesTP::ChoisirSelection(int kind) {
    chargement_ = true;
    // With chargement_ already true, the signal this raises is ignored; otherwise the handler
    // would call this method a second time.
    if (cbSelection->currentIndex() != kind) cbSelection->setCurrentIndex(kind);
    mmSelection->hide();
    cbSearch2->hide();
    cbSearch->clear();
    recherche_.clear();
    switch (kind) {
    case stEtablissement:
    case stCompteLiaison: recherche_ = dm_->RechercherListeEtabsTP(); break;
    case stTransfert: recherche_ = dm_->RechercherListeEtabsTPTransfert(); break;
    case stReference:
    case stResponsable:
    case stEleve:
        // References, debtors and pupils are searched by their text, so the value and the text
        // shown are the same.
        for (const QString& v : dm_->RechercherListeReferences(kind)) recherche_.push_back({v, v});
        break;
    case stSoldees: recherche_ = {{QStringLiteral("Oui"), QStringLiteral("Oui")}, {QStringLiteral("Non"), QStringLiteral("Non")}}; break;
    default: break;
    }
    for (const auto& e : recherche_) cbSearch->addItem(e.texte);
    cbSearch->setCurrentIndex(recherche_.empty() ? -1 : 0);
    cbSearch->setVisible(kind != stTout && kind != stAvancee);
    chargement_ = false;
    // Must come after the first list has its current entry, which gives the establishment, and
    // after chargement_ is released, since remplirRecherche2 sets and clears it itself.
    if (kind == stCompteLiaison || kind == stTransfert) remplirRecherche2();
    if (kind == stAvancee) {
        // The editing works on a copy, so cancelling leaves the previous conditions in force; they
        // are then shown and applied again.
        ConditionList conditions = conditions_;
        bool ok = false;
        if (avancee) {
            ok = avancee(conditions);
        } else {
            TdmSelectionsAvancees module;
            QString nom;
            ok = SelectionAvancee(QStringLiteral("Sélection avancée des transferts créances TP"), dm_->Operateurs(),
                                  dm_->Criteres(), conditions, module, QStringLiteral("HISTOENC"), nom) == QDialog::Accepted;
        }
        if (ok) conditions_ = conditions;
        mmSelection->setPlainText(dm_->LibelleSelection(conditions_));
        mmSelection->show();
    }
    RefreshData();
}

// Turns the state of the combos into the criteria shared by the list and the print, so both select
// the same rows. Combo indexes are used as they stand: the entries of cbSelection must keep the
// order of SelectionTP.
CriteresHistoTP TfrmVisuHistoCreancesTP::Criteres() const {
    CriteresHistoTP c;
    // A combo without a current entry has index -1, which becomes 0: "Tout" for the selection, the
    // first sort for the other.
    c.selection = std::max(0, cbSelection->currentIndex());
    c.tri = std::max(0, cbTri->currentIndex());
    const int i = cbSearch->currentIndex();
    const QString valeur = i >= 0 && i < static_cast<int>(recherche_.size()) ? recherche_[static_cast<std::size_t>(i)].valeur
                                                                              : QString();
    if (c.selection == stCompteLiaison || c.selection == stTransfert) {
        // With two lists, the first gives the establishment and the second the value searched. If
        // the establishment has no transfer, recherche2_ is empty, the index is -1 and the value
        // sent is "-1" instead of an empty text.
        c.etablissement = valeur;
        const int j = cbSearch2->currentIndex();
        c.valeur = j >= 0 && j < static_cast<int>(recherche2_.size()) ? recherche2_[static_cast<std::size_t>(j)].valeur
                                                                       : QStringLiteral("-1");
    } else if (c.selection == stEtablissement) {
        c.valeur = valeur.isEmpty() ? QStringLiteral(" ") : valeur;
    } else {
        c.valeur = valeur;
    }
    c.conditions = conditions_;
    return c;
}

// Opens the list again with the current criteria, then restores what a new dataset loses: titles,
// hidden columns, total, current row and available actions.
void TfrmVisuHistoCreancesTP::RefreshData() {
    if (chargement_) return;
    RelireListe([&] { dsGrilleVisu->SetDataset(&dm_->OuvrirListe(Criteres())); });
    static const char* const titres[] = {"",          "N° Créance",       "Etablissement",        "Origine",
                                         "Cpte liaison", "Référence",     "Montant",              "Reste à réaliser",
                                         "Responsable/débiteur", "Transfert"};
    for (int c = 0; c < 10; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // Column 0 and those from 10 on carry fields that the code reads but the user doesn't see.
    // They are hidden again at each read because the columns come from the dataset.
    h->setSectionHidden(0, true);
    for (int c = 10; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, true);
    if (auto* q = dynamic_cast<db::PagedQuery*>(dsGrilleVisu->Dataset()); q && q->Active()) {
        lbTotal->setText(MontantToStr(q->Sum(QStringLiteral("MONTANT_TOTAL"))));
        // After a detail has been viewed, returns to the last receivable shown there. dernier_ is
        // 0 until then, and the dataset's position is left alone. The grid is synchronised
        // afterwards, so that it follows this move.
        if (dernier_ > 0) q->LocateRow(QStringLiteral("CREANCE_ID"), db::Value(static_cast<long long>(dernier_)));
    }
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Printing and viewing need at least one row; refreshing stays possible on an empty list, whose
// next read may bring some.
void TfrmVisuHistoCreancesTP::dsGrilleVisuDataChange() {
    db::Dataset* q = dsGrilleVisu->Dataset();
    const bool lignes = q && q->Active() && !q->IsEmpty();
    ActionImprimer->setEnabled(lignes);
    ActionVisualiser->setEnabled(lignes);
    ActionActualiser->setEnabled(true);
}

// Opens the detail on the current row. The receivable is read before the dialog is shown, and if
// it can't be, a message replaces it and the list stays as it was.
void TfrmVisuHistoCreancesTP::View() {
    db::Dataset* q = dsGrilleVisu->Dataset();
    if (!q || q->IsEmpty()) return;
    TfrmDetailCreanceTP d(*this, this);
    if (!d.Charger()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(316), mtWarning, mbOKOnly, 0);
        return;
    }
    if (executerDetail) executerDetail(d);
    else d.exec();
    // Read after the dialog closes, because "Précédent" and "Suivant" have moved this same
    // dataset: opened on one receivable and closed on the next, the list comes back on the next.
    // It must also precede RefreshData, which gives the grid a newly opened list.
    dernier_ = q->FieldByName(QStringLiteral("CREANCE_ID")).AsLargeInt();
    RefreshData();
}

// Describes the selection for the print from the texts on screen, for example "Etablissement :
// 0750002B - COLLEGE VOLTAIRE / Transfert : 2 - 01/04/2018 14:05". "Tout" has no subtitle.
QString TfrmVisuHistoCreancesTP::sousTitre() const {
    const int s = cbSelection->currentIndex();
    const QString choix = cbSearch->currentText();
    switch (s) {
    case stEtablissement: return QStringLiteral("Etablissement : ") + choix;
    case stCompteLiaison: return QStringLiteral("Etablissement : ") + choix + QStringLiteral(" / Compte de liaison : ") + cbSearch2->currentText();
    case stTransfert: return QStringLiteral("Etablissement : ") + choix + QStringLiteral(" / Transfert : ") + cbSearch2->currentText();
    case stReference: return QStringLiteral("Référence : ") + choix;
    case stResponsable: return QStringLiteral("Responsable : ") + choix;
    case stEleve: return QStringLiteral("Elève : ") + choix;
    case stSoldees: return QStringLiteral("Soldé (O/N) : ") + choix;
    case stAvancee: return dm_->LibelleSelection(conditions_);
    default: return {};
    }
}

// Reads the rows again through Lignes instead of taking them from the grid, which may hold only
// the first pages. The criteria are taken once, so the rows and the report's layout rest on the
// same selection. With no row, nothing is printed.
void TfrmVisuHistoCreancesTP::Print() {
    Currency total;
    const CriteresHistoTP c = Criteres();
    const auto lignes = dm_->Lignes(c, &total);
    if (lignes.empty()) return;
    auto etat = CreerEtatHistoCreancesTP(TEntetePage::Courant(), lignes, sousTitre(), c.selection == stAvancee, total);
    if (apercu) apercu(*etat);
    else report::ui::preview(*etat, this);
    RefreshData();
}

// Ties the menu action to this window; it must run before the action is used. Without access
// (fmNone) nothing opens, and an action without a caption of its own gets the default title.
void RegisterTransferHistoryWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionHistoTransfertCreanceTP"), [](const ActionDef& action, TFormMode mode) {
        if (mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoCreancesTP>(
            action.windowCaption.isEmpty() ? QStringLiteral("Historiques des créances transférées") : action.windowCaption,
            mode, voSelectionner | voTrier | voAtteindre);
    });
}

}  // namespace qor::ledrin::transfer_history
