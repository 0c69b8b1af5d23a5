// The receivables list window. No SQL here: TdmCreances reads the list and writes the cancellations.
#include "ledrin/receivables/receivables/ui/receivables_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/report_heading.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/advanced_selection_window.h"
#include "ledrin/receivables/receivables/receivables_report.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::receivables {

namespace {

// Turns UTF-8 char literals into QString, which the plain char* tables and concatenated messages
// below need, since QStringLiteral takes only a literal.
QString L(const char* s) { return QString::fromUtf8(s); }

constexpr int kHelp = 10230;
// These values are positions in cbSelection, so they must follow the order of its addItems call in
// the constructor. Filtre, selectionChangee and Print all compare the combo's index with them.
enum Selection { Tous, UnEtablissement, UnCompte, UnDebiteur, Avancee };
// A dataset column index. It lies past the nine columns titled by the table in presenterColonnes
// (0 to 8), and is the one column from 9 onwards that stays visible.
constexpr int kColonnePrelevement = 10;

}  // namespace

TfrmVisuCreances::TfrmVisuCreances(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuCreances"));
    SetHelpContext(kHelp);
    QMenu* menu = MenuPropre(QStringLiteral("Saisie des créances"));
    // Held true for the whole construction: RefreshData and the combo handlers return at once
    // while it is set, so filling the controls reads nothing. It is cleared just before the single
    // RefreshData at the end.
    chargement_ = true;
    dm_ = std::make_unique<TdmCreances>(*dmMain(), ContexteSession());
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);

    // The template's own choices give way to the receivables' ones: the indexes below are these.
    cbSelection->clear();
    cbTri->clear();
    cbSelection->addItems({QStringLiteral("Tous"), QStringLiteral("Un établissement"), QStringLiteral("Un compte de liaison"),
                           QStringLiteral("Un débiteur"), QStringLiteral(" < sélection avancée > ")});
    CbSelCompteLiaison = new QComboBox(pnSelection);
    cbDeb = new QComboBox(pnSelection);
    // The account stands after the search box, in the template's place for it (the window itself
    // shows and hides the search box by the selection).
    AjouterValeurSelection(CbSelCompteLiaison, TPlaceValeur::ApresLaRecherche);
    CbOrigine = new QComboBox(pnSelection);
    cbSoldees = new QCheckBox(QStringLiteral("Créances soldées"), pnSelection);
    // The position in this combo is also the origin's code: 0 means no filter and 1 to 5 are the
    // codes "1" to "5". Filtre turns the index straight into the code, so neither order nor count
    // can change alone.
    CbOrigine->addItem(QStringLiteral("Tous"));
    for (const char* o : {"1", "2", "3", "4", "5"}) CbOrigine->addItem(TdmCreances::LibelleOrigineCombo(QLatin1String(o)));
    // The index chosen here goes unchanged into FiltreListe::tri. Print also relies on index 1
    // being the account sort, to ask for the report by account.
    cbTri->addItems({QStringLiteral("Numéro de créance"), QStringLiteral("Compte de liaison"), QStringLiteral("Référence"),
                     QStringLiteral("Origine"), QStringLiteral("Débiteur")});
    lbOrigine = new QLabel(QStringLiteral("Origine"), pnSelection);
    CbSelCompteLiaison->hide();
    cbDeb->hide();
    if (EtablissementsAccessibles) etablissements_ = EtablissementsAccessibles->LignesCombo();
    selections_ = std::make_unique<TdmSelectionsAvancees>();
    dm_->DefinirCriteres(etablissementsUtilisateur());
    cbSearch->addItems(etablissements_);
    edAtteindre->setMaxLength(30);
    AfficherTotal(true);
    // The total is what is left to collect (amounts less what was collected), not the amounts'.
    lbTotal->setText(QStringLiteral("Total à Réaliser"));

    // This handler has no test of chargement_, unlike the ones below: selectionChangee must show
    // the right controls even during loading, and decides for itself whether to read the list.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (chargement_) return;
                // The accounts belong to the establishment, so they are reloaded before the list
                // is read. No account is chosen after that, and the list covers the whole
                // establishment until the user picks one.
                if (cbSelection->currentIndex() == UnCompte) chargerComptes();
                Actualiser();
            }));
    for (QComboBox* c : {CbSelCompteLiaison, cbDeb, CbOrigine, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) Actualiser();
                }));
    connect(cbSoldees, &QCheckBox::toggled, this, guarded([this](bool) {
                if (!chargement_) Actualiser();
            }));
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { atteindre(t); }));
    ActionExtraire = new QAction(QStringLiteral("E&xtraire"), this);
    ActionExtraire->setObjectName(QStringLiteral("ActionExtraire"));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    addAction(ActionExtraire);
    DBGrid_VisuListe->addAction(ActionExtraire);
    AddUserToolAction(ActionExtraire);
    if (menu) menu->addAction(ActionExtraire);
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] {
                // An empty path after the dialog means there is nothing to extract. The success
                // message depends on Extraire's result; a false one has either shown its own
                // message or is silent by design.
                int information = 0, format = 1;
                QString chemin;
                TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction des créances"), 10236, information, false,
                                                 false, format, chemin);
                if (!chemin.isEmpty() && Extraire(chemin, format))
                    MessageDlgQOR(QStringLiteral("Les créances ont été extraites avec succès."), mtInformation, mbOKOnly, 0);
            }));
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    SetColumnToResize(8);
    // Called with the flag still set, so it only arranges the controls and puts the flag back to
    // true. The flag has to drop before RefreshData, which would otherwise return without reading.
    selectionChangee();
    chargement_ = false;
    RefreshData();
}

// dsGrilleVisu is inherited and so outlives dm_, which is destroyed with this class's own members.
// The grid is therefore detached from the query first, then the query is closed.
TfrmVisuCreances::~TfrmVisuCreances() {
    dsGrilleVisu->SetDataset(nullptr);
    dm_->qrGrilleVisu.Close();
}

// Returns null when no window was created, or when mode 1 finds no matching account; in that case
// the window is closed again. The lock is applied after the preselection and covers the selection
// kind and the establishment, while origin, sort and settled receivables stay usable.
TfrmVisuCreances* TfrmVisuCreances::ShowCreate(const QString& caption, TFormMode mode, bool verrou,
                                               const QString& ligneCompte, const QString& ligneEtablissement,
                                               int modeOuverture) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuCreances>(caption, mode, voSelectionner | voTrier | voAtteindre);
    if (!w) return nullptr;
    if (modeOuverture == 1 && !w->PreselectionnerCompte(ligneEtablissement, ligneCompte)) {
        w->close();
        return nullptr;
    }
    w->cbSelection->setEnabled(!verrou);
    w->cbSearch->setEnabled(!verrou);
    return w;
}

// Works under chargement_ so that the series of combo changes does not read the list at each step.
// Changing cbSelection still runs selectionChangee, which shows the account's controls and hands
// the flag back as it found it. The flag is cleared on both ways out.
bool TfrmVisuCreances::PreselectionnerCompte(const QString& ligneEtablissement, const QString& ligneCompte) {
    chargement_ = true;
    cbSelection->setCurrentIndex(UnCompte);
    CbOrigine->setCurrentIndex(0);
    cbSoldees->setChecked(false);
    int e = cbSearch->findText(ligneEtablissement);
    if (e < 0) {
        // An establishment line that is not among the user's is added to the combo only.
        // etablissements_ keeps its content, and so does the list of user establishments that
        // Filtre passes on.
        cbSearch->addItem(ligneEtablissement);
        e = cbSearch->count() - 1;
    }
    cbSearch->setCurrentIndex(e);
    // Needed explicitly, because the handler of cbSearch returns early while the flag is set.
    chargerComptes();
    // findText compares the whole text with its case by default, so the caller's line must be
    // spelt exactly as CompteLiaison::Ligne() writes it.
    const int c = CbSelCompteLiaison->findText(ligneCompte);
    chargement_ = false;
    if (c < 0) {
        MessageDlgQOR(QStringLiteral("Pas de créance à afficher pour ") + ligneCompte, mtWarning, mbOKOnly, 0);
        return false;
    }
    CbSelCompteLiaison->setCurrentIndex(c);
    RefreshData();
    return true;
}

// The selection panel places its controls by rows: the debtor in the search box's place, the origin
// and the settled receivables beside the sort (the account has the template's place after the search).
void TfrmVisuCreances::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // lbOrigine starts null and is created after the other controls placed here, so a non-null
    // label means that they all exist. A resize arriving earlier in the constructor stops here.
    if (!lbOrigine) return;
    const int h = cbSelection->height();
    cbDeb->setGeometry(cbSearch->x(), cbSelection->y(), 260, h);
    const int y2 = cbTri->y();
    lbOrigine->move(cbTri->geometry().right() + 16, y2 + 4);
    lbOrigine->adjustSize();
    CbOrigine->setGeometry(lbOrigine->geometry().right() + 8, y2, 200, h);
    cbSoldees->move(CbOrigine->geometry().right() + 16, y2);
    cbSoldees->adjustSize();
}

// Shows the controls that go with the chosen selection and fills their lists. The previous flag is
// saved and restored rather than simply cleared, so that a caller which is itself loading, such as
// the constructor or PreselectionnerCompte, gets no read from here.
void TfrmVisuCreances::selectionChangee() {
    const int s = cbSelection->currentIndex();
    const bool ancien = chargement_;
    chargement_ = true;
    cbSearch->setVisible(s == UnEtablissement || s == UnCompte);
    CbSelCompteLiaison->setVisible(s == UnCompte);
    cbDeb->setVisible(s == UnDebiteur);
    mSelAvancee->setVisible(false);
    if (s == Avancee) {
        // The dialog edits a copy, so anything but mrOk leaves the former conditions in force. The
        // selection stays on the advanced one even then, and the panel shows the conditions kept.
        ConditionList edite = conditions_;
        const int r = editeur_ ? editeur_(*this, edite)
                               : SelectionAvancee(QStringLiteral("Sélection avancée des créances"), dm_->Operateurs(),
                                                  dm_->Criteres(), edite, *selections_, QStringLiteral("CREANCES"),
                                                  cleSelection_);
        if (r == mrOk) conditions_ = edite;
        mSelAvancee->setPlainText(LibelleConditions(conditions_, dm_->Criteres(), dm_->Operateurs()));
        mSelAvancee->setVisible(true);
    }
    // Filtre takes the establishment from this combo's current text; with no current item the id
    // would be empty.
    if ((s == UnEtablissement || s == UnCompte) && cbSearch->currentIndex() < 0 && cbSearch->count() > 0)
        cbSearch->setCurrentIndex(0);
    if (s == UnCompte) chargerComptes();
    if (s == UnDebiteur) {
        // The debtors are read again each time this selection is chosen. The first is preselected
        // so that the filter has a name; with no debtor the index is -1 and the name stays empty.
        cbDeb->clear();
        cbDeb->addItems(dm_->ListeDebiteurs(etablissementsUtilisateur()));
        cbDeb->setCurrentIndex(cbDeb->count() ? 0 : -1);
    }
    chargement_ = ancien;
    if (!chargement_) Actualiser();
}

QStringList TfrmVisuCreances::etablissementsUtilisateur() const {
    QStringList ids;
    // A line starts with the establishment's id in its first eight characters: "12345678 - Nom"
    // gives "12345678". Trimming drops the padding of a shorter id. Filtre and chargerComptes cut
    // the combo's text in the same way.
    for (const QString& l : etablissements_) ids << l.left(8).trimmed();
    return ids;
}

// Keeps comptes_ and the combo parallel: item n of the one is item n of the other, and Filtre uses
// the index to find the account's id. Any other way of filling or sorting the combo would break
// that link. It ends with no account selected.
void TfrmVisuCreances::chargerComptes() {
    const bool ancien = chargement_;
    chargement_ = true;
    comptes_ = dm_->ListeComptesVisu(cbSearch->currentText().left(8).trimmed());
    CbSelCompteLiaison->clear();
    for (const auto& c : comptes_) CbSelCompteLiaison->addItem(c.Ligne());
    CbSelCompteLiaison->setCurrentIndex(-1);
    chargement_ = ancien;
}

// Builds the list's criteria from the controls as they stand. Only the fields of the current
// selection are set; text left in a hidden combo is ignored. The list, the print and the
// extraction all start from this.
FiltreListe TfrmVisuCreances::Filtre() const {
    FiltreListe f;
    const int s = cbSelection->currentIndex();
    f.soldees = cbSoldees->isChecked();
    // Index 3 gives the code "3"; index 0, "Tous", leaves the origin empty.
    if (CbOrigine->currentIndex() > 0) f.origine = QString::number(CbOrigine->currentIndex());
    if (s == UnEtablissement || s == UnCompte) f.etablissementId = cbSearch->currentText().left(8).trimmed();
    if (s == UnCompte) {
        const int c = CbSelCompteLiaison->currentIndex();
        // With no account chosen the index is -1 and compteId is left alone, so the filter is that
        // of the establishment.
        if (c >= 0 && c < static_cast<int>(comptes_.size())) f.compteId = comptes_[static_cast<std::size_t>(c)].id;
    }
    if (s == UnDebiteur) f.debiteur = cbDeb->currentText();
    if (s == Avancee) f.conditions = conditions_;
    // A combo without a current item returns -1, which is brought back to the first sort.
    f.tri = std::max(0, cbTri->currentIndex());
    f.etablissementsUtilisateur = etablissementsUtilisateur();
    return f;
}

// Reads the list with the current filter, then brings columns, total and actions into line with
// it. On failure it returns before those steps, after a log entry and a warning, and no exception
// reaches the caller.
void TfrmVisuCreances::RefreshData() {
    if (chargement_) return;
    const FiltreListe f = Filtre();
    try {
        RelireListe([&] { dm_->CreancesGrilleVisu(f); });
    } catch (const std::exception& e) {
        // The reason goes to the log; the user is told in the program's words.
        dmMain()->Log('W', L("LEDR : Echec pendant le rafraîchissement des créances.\r") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuCreances.RefreshData"));
        MessageDlgQOR(dmMain()->GetMessageTexte(315), mtWarning, mbOKOnly, 0);
        return;
    }
    dsGrilleVisu->Reset();
    presenterColonnes();
    nbcTotal->SetValue(dm_->TotalAResteRealiser());
    syncGridToDataset();
    RedimensionnerColonne();
    // Called directly so that the actions are also right when the read leaves no row.
    dsGrilleVisuDataChange();
}

void TfrmVisuCreances::presenterColonnes() {
    static const char* const titres[] = {"Identifiant de la créance", "N° Créance          ", "Etablissement", " Origine ",
                                         "Cpte liaison", "Référence", "Montant", "Reste à réaliser",
                                         "Responsable/débiteur"};
    for (int c = 0; c < 9; ++c) dsGrilleVisu->SetColumnTitle(c, L(titres[c]));
    dsGrilleVisu->SetColumnTitle(kColonnePrelevement, L("Prélèv."));
    dsGrilleVisu->SetColumnAlignment(kColonnePrelevement, Qt::AlignCenter);
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // A whole row is selected: a header that highlights the selection would draw every title in bold,
    // wider than the width each column is given for its title.
    h->setHighlightSections(false);
    h->setSectionHidden(0, true);
    // From column 9 on, everything is hidden except column 10. Column 0, the internal id, is
    // hidden just above.
    for (int c = 9; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, c != kColonnePrelevement);
    // A receivable number is read whole ("18CB110000051"), and so is the longest one read.
    const QFontMetrics fm = DBGrid_VisuListe->fontMetrics();
    // Thirteen is the length of the sample number above. The width starts from that and from the
    // title, then grows to the widest number among the rows the model holds, plus 12 pixels of
    // margin.
    int numero = LargeurColonne(fm, 13, dsGrilleVisu->headerData(1, Qt::Horizontal).toString());
    for (int r = 0; r < dsGrilleVisu->rowCount(); ++r)
        numero = std::max(numero, fm.horizontalAdvance(dsGrilleVisu->index(r, 1).data().toString()) + 12);
    h->resizeSection(1, numero);
    h->resizeSection(6, 127);
    h->resizeSection(7, 127);
    h->resizeSection(kColonnePrelevement, 50);
}

// Runs at each keystroke and moves to the first row whose reference begins with the text, whatever
// its case: "ab" stops at "AB-12". All pages are fetched first, so that the search covers the
// whole list. Clearing the text leaves the row where it is.
void TfrmVisuCreances::atteindre(const QString& texte) {
    if (texte.isEmpty() || !dm_->qrGrilleVisu.Active()) return;
    auto& q = dm_->qrGrilleVisu;
    q.FetchAll();
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(QStringLiteral("REFERENCE")).AsString().startsWith(texte, Qt::CaseInsensitive)) break;
    // Eof here means that the loop found no match; the list then goes back to its first row.
    if (q.Eof()) q.First();
    syncGridToDataset();
}

void TfrmVisuCreances::dsGrilleVisuDataChange() {
    // The signal may come before the module or the template's actions exist.
    if (!dm_ || !ActionAjouter) return;
    auto& q = dm_->qrGrilleVisu;
    const bool vide = !q.Active() || q.IsEmpty();
    const bool rw = FormMode() == fmReadWrite;
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
    if (ActionExtraire) ActionExtraire->setEnabled(!vide);
    ActionAjouter->setVisible(rw);
    ActionModifier->setVisible(rw);
    ActionSupprimer->setVisible(rw);
    ActionAjouter->setEnabled(rw);
    // Starts as settled, so an empty list leaves modification and cancellation disabled.
    bool soldee = true;
    QString origine;
    if (!vide) {
        // A row with 100.00 collected out of 100.00 is settled, unless
        // ExisteEncaissementNonComptabilise answers true for it; it then stays open to changes.
        // The call is made only when the two amounts are equal, as it comes second in the
        // condition.
        soldee = q.FieldByName(QStringLiteral("MONTANT_REALISE")).AsCurrency() ==
                     q.FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency() &&
                 !dm_->ExisteEncaissementNonComptabilise(GetIdCourant());
        origine = q.FieldByName(QStringLiteral("ORIGINE")).AsString();
    }
    ActionModifier->setEnabled(rw && !vide && !soldee);
    // Origins "4" and "5" can be modified while unsettled, but not cancelled from here.
    ActionSupprimer->setEnabled(rw && !vide && !soldee && origine != QLatin1String("4") && origine != QLatin1String("5"));
}

void TfrmVisuCreances::Print() {
    // Noted before anything is read again, so that the same receivable can be found after the
    // final RefreshData.
    const std::int64_t courant = GetIdCourant();
    FiltreListe f = Filtre();
    // The quarters are offered for the pupils' receivables only.
    const bool trimestreAutorise = CbOrigine->currentIndex() == 1;
    QString etablissement = f.etablissementId;
    int trimestre = 0;
    const int r = TfrmEditionCreances::ShowCreateModal(etablissement, trimestreAutorise, trimestre, etablissements_,
                                                       trimestreAutorise ? dm_->ListeTrimestres() : std::vector<int>{},
                                                       this, executeurEdition_);
    if (r == TfrmEditionCreances::kSansTrimestre) {
        MessageDlgQOR(dmMain()->GetMessageTexte(321), mtInformation, mbOKOnly, 0);
        return;
    }
    if (r != mrOk) return;
    // The dialog's establishment replaces the list's for this print only: f is a copy and the
    // controls do not change.
    f.etablissementId = etablissement;
    try {
        dmMain()->RafraichirInstantane();
        if (!dm_->ImpressionCreances(f, trimestre)) {
            MessageDlgQOR(dmMain()->GetMessageTexte(169), mtInformation, mbOKOnly, 0);
        } else {
            const bool avancee = cbSelection->currentIndex() == Avancee;
            FiltresEtatCreances filtres;
            filtres.debiteur = f.debiteur;
            if (f.compteId != 0) filtres.compte = CbSelCompteLiaison->currentText();
            if (!f.origine.isEmpty()) filtres.origine = CbOrigine->currentText();
            if (f.origine == QLatin1String("1") && trimestre > 0) filtres.trimestre = QString::number(trimestre);
            // Index 1 of the sort combo is "Compte de liaison".
            filtres.parCompte = f.tri == 1;
            // The report works on qrImpression, the query run by ImpressionCreances just above, so
            // the preview has to finish before that query is run again.
            auto etat = CreerEtatCreances(*dm_->qrImpression, TEntetePage::Courant(), f.soldees,
                                          avancee ? mSelAvancee->toPlainText() : QString(), filtres);
            if (apercu_)
                apercu_(*etat);
            else
                report::ui::preview(*etat, this);
        }
    } catch (const std::exception& e) {
        dmMain()->Log('E', L("LEDR : Echec à l'impression des créances.") + QLatin1Char('\r') + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuCreances.EtatCreances"));
        MessageDlgQOR(dmMain()->GetMessageTexte(297), mtWarning, mbOKOnly, 0);
    }
    // Reached after a preview, an empty result or a failure alike; only the early returns after
    // the dialog skip it.
    RefreshData();
    Positionner(courant);
}

bool TfrmVisuCreances::Extraire(const QString& fichier, int format) {
    try {
        const bool lignes = dm_->ImpressionCreances(Filtre());
        // An empty selection writes no XML file, and says nothing; the dBase table is written empty.
        if (format == 1) {
            if (!lignes) return false;
            dm_->ExtractionExecute(fichier);
        } else
            dm_->ExtractionDbfExecute(fichier);
        return true;
    } catch (const std::exception& e) {
        // Each writer says its own words when the disk is full: the user is told so, nothing logged.
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // The disk-full case is recognised by the writer's exact text. If a writer's wording
        // changes, the error falls through to the logged message below.
        if (texte == (format == 1 ? L("Erreur d'écriture dans le flux") : L("Fichier DBF invalide."))) {
            MessageDlgQOR(QStringLiteral("Espace disque insuffisant"), mtWarning, mbOKOnly, 0);
            return false;
        }
        dmMain()->Log('E', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuCreances.Extraire"));
        MessageDlgQOR(L("Création du fichier impossible. Extraction non effectuée."), mtWarning, mbOKOnly, 0);
        return false;
    }
}

void TfrmVisuCreances::Add() {
    if (FormMode() != fmReadWrite) return;
    TfrmDetailCreance f(*dm_, TfrmDetailCreance::Creation, 1, 0, cbSoldees->isChecked(), etablissements_, this);
    f.setWindowTitle(QStringLiteral("Création d'une créance"));
    // Offers the establishment, origin and account of the last accepted creation, which makes
    // entering a series quicker. A cancelled one does not replace them.
    f.Preparer(etabCreation_, origineCreation_, compteCreation_);
    if (f.exec() == QDialog::Accepted) {
        etabCreation_ = f.EtablissementChoisi();
        origineCreation_ = f.OrigineChoisie();
        compteCreation_ = f.CompteChoisi();
        RefreshData();
        Positionner(f.CreanceId());
    } else {
        RefreshData();
        Parcourir(0);  // a cancelled creation goes back to the list's first row
    }
}

void TfrmVisuCreances::Modify() {
    // A negative id stands for no current row; View and Delete test it in the same way.
    if (FormMode() != fmReadWrite || GetIdCourant() < 0) return;
    std::int64_t id = GetIdCourant();
    TfrmDetailCreance::ShowCreateModal(*dm_, QStringLiteral("Modification d'une créance"), TfrmDetailCreance::Modification,
                                       1, id, false, this);
    RefreshData();
}

void TfrmVisuCreances::View() {
    if (GetIdCourant() < 0) return;
    TfrmDetailCreance f(*dm_, TfrmDetailCreance::Visualisation, 1, GetIdCourant(), cbSoldees->isChecked(), {}, this);
    // When the receivable could not be loaded, the window is not run and the list is simply read
    // again.
    if (!f.Charge()) {
        RefreshData();
        return;
    }
    f.setWindowTitle(QStringLiteral("Visualisation d'une créance"));
    // The user moves through the list from the window; the list's row stays where he left it.
    f.SetParcours([this](int sens) { return Parcourir(sens); });
    if (visualiseur_)
        visualiseur_(f);
    else
        f.exec();
    // Read after the window closes, not before: Parcourir may have moved the row meanwhile, and
    // the list must come back to the last one viewed.
    const std::int64_t courant = GetIdCourant();
    RefreshData();
    Positionner(courant);
}

// Returns 0 without moving when the list is closed or empty. Any value of sens other than 0, 1 and
// 2 goes to the last row.
std::int64_t TfrmVisuCreances::Parcourir(int sens) {
    auto& q = dm_->qrGrilleVisu;
    if (!q.Active() || q.IsEmpty()) return 0;
    switch (sens) {
        case 0: q.First(); break;
        case 1: q.Prior(); break;
        case 2:
            q.Next();
            // Next on the last row runs past the end; Last steps back onto it, so the id returned
            // is that of a real row.
            if (q.Eof()) q.Last();
            break;
        default:
            // Rows arrive page by page, so the rest are fetched before going to the end.
            q.FetchAll();
            q.Last();
    }
    syncGridToDataset();
    return GetIdCourant();
}

void TfrmVisuCreances::Delete() {
    if (FormMode() != fmReadWrite || GetIdCourant() < 0) return;
    if (MessageDlgQOR(dmMain()->GetMessageTexte(524), mtConfirmation, mbYesNo, 0) != mrYes) return;
    const std::int64_t id = GetIdCourant();
    // The version shown in the list goes with the id, so that AnnulerCreance can tell when the row
    // on screen is out of date. Id, version and next row are all taken before the call, since
    // every outcome reads the list again.
    const std::int64_t version = dm_->qrGrilleVisu.FieldByName(QStringLiteral("VERSION_CREANCE_ID")).AsLargeInt();
    const std::int64_t suivant = GetIdSuivant();
    try {
        if (!dm_->AnnulerCreance(id, version)) {
            MessageDlgQOR(dmMain()->GetMessageTexte(219), mtWarning, mbOKOnly, 0);
            RefreshData();
            return;
        }
    } catch (const EVersionPerimee& e) {
        // Handlers are tried in order, so the std::exception one must stay last or it would take
        // over the cases that have their own message.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    } catch (const EConcurrence&) {
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    } catch (const db::DbConflict& e) {
        // Another workstation holds the receivable: nothing was written.
        dmMain()->Log('E',
                      L("LEDR : Erreur à la suppression de la créance : \nun utilisateur est en train de la modifier.") +
                          QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuCreances.Delete"));
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    } catch (const std::exception& e) {
        // Nothing was written; the user is told in the program's words, the server's are logged.
        dmMain()->Log('E', L("LEDR : Erreur à la suppression de la créance.") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuCreances.Delete"));
        MessageDlgQOR(dmMain()->GetMessageTexte(249), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    RefreshData();
    // The cancelled row may no longer be listed, so the cursor goes to the neighbour noted
    // beforehand.
    Positionner(suivant);
}

}  // namespace qor::ledrin::receivables
