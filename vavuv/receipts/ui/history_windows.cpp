/*
 * Shows recorded receipts in a filtered, paged list and opens one of them in a read-only detail
 * window. A change in the list's filter boxes ends in RefreshData, which collects the filters
 * through Criteres, reopens the query and brings the grid, total and buttons into line with it.
 * The detail window keeps no record of its own: Charger asks the list for its current line, so the
 * two windows share the query's position. While code refills the search box, remplissage_ mutes
 * the handlers, and lectures_ numbers the reads so that a deferred total can tell whether it is
 * outdated.
 */
#include "vavuv/receipts/ui/history_windows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/grid_columns.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/record_navigator.h"
#include "framework/ui/standard_buttons.h"
#include "framework/user.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::receipts {

namespace {

// Decodes the bytes as UTF-8, so accented captions come out right only if the compiler stores the
// literals in that encoding.
QString L(const char* s) { return QString::fromUtf8(s); }

// Read-only rather than disabled, so the text can still be selected and copied. The parent owns
// the field.
QLineEdit* champ(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// An invalid date gives an empty string, which leaves the field blank.
QString jour(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The grid: the line's id hidden, then the list's columns; the detail's columns stay hidden.
const std::vector<TColonneGrille>& colonnes() {
    // Built on the first call and kept for the life of the program. The order matters, because
    // kColonneReference below is a position in this list.
    static const std::vector<TColonneGrille> c = {
        {QStringLiteral("LIGNE_ID"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("NUMERO"), L("Numéro"), 8, Qt::AlignRight},
        {QStringLiteral("NUMERO_JOURNEE"), L("Journée"), 8, Qt::AlignRight},
        {QStringLiteral("NUMERO_PERIODE"), L("Période"), 8, Qt::AlignRight},
        {QStringLiteral("NUMERO_CREANCE"), L("Créance"), 13, Qt::AlignLeft},
        {QStringLiteral("NATURE"), QStringLiteral("Nature Recette"), 10, Qt::AlignLeft},
        {QStringLiteral("MOYEN_REGLEMENT"), L("Moyen règlement"), 10, Qt::AlignLeft},
        {QStringLiteral("DATE_RECETTE"), QStringLiteral("Date saisie"), 10, Qt::AlignLeft},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 14, Qt::AlignRight},
        {QStringLiteral("REFERENCE"), L("Référence"), 20, Qt::AlignLeft},
        {QStringLiteral("TIREUR"), QStringLiteral("Tireur"), 22, Qt::AlignLeft},
        {QStringLiteral("NUMERO_CHEQUE"), L("N° chèque"), 10, Qt::AlignLeft}};
    return c;
}
// Zero-based position of REFERENCE in colonnes(): LIGNE_ID is 0, NUMERO 1, and so on up to MONTANT
// at 8. Adding or removing a column before it means changing this number too.
constexpr int kColonneReference = 9;

}  // namespace

// ---- the detail ----

TfrmDetailHistoEncaissements::TfrmDetailHistoEncaissements(TfrmVisuHistoEncaissements& liste, QWidget* parent)
    : TDetailLigneNavigable(liste, parent), liste_(liste) {
    setObjectName(QStringLiteral("frmDetailHistoEncaissements"));
    setWindowTitle(L("Visualisation d'un encaissement régisseur"));
    setModal(true);
    // Goes through the addresses of the pointers so that each member receives its own new field.
    // This has to come before the layouts below, which use those pointers.
    for (QLineEdit** e : {&edNumero, &edRegie, &edDate, &edEtablissement, &edCreance, &edReference, &edNature, &edMontant,
                          &edTireur, &edMoyen, &edCheque, &edJournee, &edDateJournee, &edPeriode, &edDatePeriode, &edJournal,
                          &edDateJournal})
        *e = champ(this);
    lbCreance = new QLabel(L("Créance"), this);
    cbRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), this);
    // Clicks pass through the box, so the mouse cannot change it, yet it is not greyed as a
    // disabled box would be.
    cbRecetteExterne->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    f->addRow(L("Numéro"), edNumero);
    f->addRow(L("Régie"), edRegie);
    f->addRow(QStringLiteral("Date de saisie"), edDate);
    f->addRow(QStringLiteral("Etablissement"), edEtablissement);
    f->addRow(lbCreance, edCreance);
    f->addRow(L("Référence"), edReference);
    f->addRow(QStringLiteral("Nature de recette"), edNature);
    f->addRow(cbRecetteExterne);
    f->addRow(QStringLiteral("Montant"), edMontant);
    f->addRow(QStringLiteral("Tireur"), edTireur);
    f->addRow(L("Moyen de règlement"), edMoyen);
    f->addRow(L("Numéro de chèque"), edCheque);
    l->addLayout(f);
    auto* documents = new QGroupBox(QStringLiteral("Documents"), this);
    auto* g = new QFormLayout(documents);
    // Puts a number and its date on one row, "number du date". The fields were created as children
    // of the window; adding the row to the group box's layout moves them under the group box.
    const auto paire = [&](const QString& titre, QLineEdit* numero, QLineEdit* date) {
        auto* h = new QHBoxLayout;
        h->addWidget(numero);
        h->addWidget(new QLabel(QStringLiteral("du"), documents));
        h->addWidget(date);
        g->addRow(titre, h);
    };
    paire(QStringLiteral("Journal Divisionnaire"), edJournee, edDateJournee);
    paire(QStringLiteral("Journal Divisionnaire Récapitualtif"), edPeriode, edDatePeriode);
    paire(L("Journal Général"), edJournal, edDateJournal);
    l->addWidget(documents);
    // The navigation row is returned so that the help button can be added to the same line.
    QHBoxLayout* pied = BarreNavigation(this, navigation());
    auto* aide = BoutonGere<TBoutonAide>(this);
    pied->addWidget(aide);
    connect(aide, &QPushButton::clicked, this, [] { ShowHelpContext(971); });
    l->addLayout(pied);
}

// Refills every field from the list's current line, so it can be called again after the list has
// moved. With no current line it returns false and leaves the fields untouched.
bool TfrmDetailHistoEncaissements::Charger() {
    const std::optional<LigneHistoRegie> ligne = liste_.LigneCouranteLue();
    if (!ligne) return false;
    const TVavuv& regie = liste_.Module().Regie();
    // Only the outer blanks are trimmed, so the dash stays when one part is empty: "12" with ""
    // gives "12 -".
    const auto joint = [](const QString& a, const QString& b) { return (a + QStringLiteral(" - ") + b).trimmed(); };
    edNumero->setText(QString::number(ligne->numero));
    edRegie->setText(regie.REGISSEUR.trimmed());
    edDate->setText(jour(ligne->dateRecette));
    edEtablissement->setText(joint(regie.ETABLISSEMENT_ID.trimmed(), regie.PATRONYME.trimmed()));
    // A receipt without this number greys both the label and the field, rather than showing an
    // ordinary blank one.
    const bool avecCreance = !ligne->numeroCreance.isEmpty();
    lbCreance->setEnabled(avecCreance);
    edCreance->setEnabled(avecCreance);
    edCreance->setText(ligne->numeroCreance);
    edReference->setText(ligne->reference.trimmed());
    edNature->setText(joint(ligne->nature, ligne->libelleNature));
    cbRecetteExterne->setChecked(ligne->recetteExterne == QLatin1String("O"));
    edMontant->setText(MontantToStr(ligne->montant));
    edTireur->setText(ligne->tireur.trimmed());
    edMoyen->setText(joint(ligne->moyen, ligne->libelleMoyen));
    edCheque->setText(ligne->numeroCheque.trimmed());
    edJournee->setText(QString::number(ligne->numeroJournee));
    edDateJournee->setText(jour(ligne->dateJournee));
    // The period and journal numbers are optional. Each date is tied to its number, so a date is
    // not shown beside an empty number.
    edPeriode->setText(ligne->numeroPeriode ? QString::number(*ligne->numeroPeriode) : QString());
    edDatePeriode->setText(ligne->numeroPeriode ? jour(ligne->datePeriode) : QString());
    edJournal->setText(ligne->numeroJournal ? QString::number(*ligne->numeroJournal) : QString());
    edDateJournal->setText(ligne->numeroJournal ? jour(ligne->dateEdition) : QString());
    return true;
}


// ---- the list ----

TfrmVisuHistoEncaissements::TfrmVisuHistoEncaissements(QWidget* parent)
    : TfrmModeleVisu(parent),
      dm_(std::make_unique<TdmHistoEncaissements>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())) {
    setObjectName(QStringLiteral("frmVisuHistoEncaissements"));
    setWindowTitle(L("Historique des encaissements régisseurs"));
    SetHelpContext(97);
    remplissage_ = true;
    cbSelection->clear();
    cbSelection->addItems(LibellesSelectionsHisto());
    cbSearch->setEditable(false);
    cbSearch->hide();
    cbTri->clear();
    cbTri->addItems(LibellesTrisHisto());
    cbOrigine = new QComboBox(pnSelection);
    cbOrigine->setObjectName(QStringLiteral("cbOrigine"));
    cbOrigine->addItems(LibellesOriginesHisto());
    AjouterControle(QStringLiteral("Origine"), cbOrigine);
    lbAtteindre->hide();
    edAtteindre->hide();
    mSelAvancee->hide();
    remplissage_ = false;
    RetirerActions({ActionAjouter, ActionModifier, ActionSupprimer});
    MenuPropre(L("Historique des encaissements régisseurs"),
               {ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionSeparateur3, ActionActualiser});
    SetColumnToResize(kColonneReference);
    AfficherTotal(true);
    // Connected after the boxes have been filled, so none of these handlers runs during the
    // filling above. This box goes through ChoisirSelection because its value also decides which
    // other controls are visible.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (!remplissage_) ChoisirSelection(i);
            }));
    // These three change only the filter or the order, so a plain reread is enough.
    for (QComboBox* c : {cbSearch, cbOrigine, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!remplissage_) RefreshData();
                }));
    // Stays off until a read has succeeded: dsGrilleVisuDataChange turns it on when there are
    // lines, and a failed read returns before reaching that call.
    ActionImprimer->setEnabled(false);
    // RefreshData handles a failure to open the query itself. This outer block catches what its
    // later steps may throw, which would otherwise abort the construction of the window.
    try {
        RefreshData();
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("frmVisuHistoEncaissements.Create"));
    }
}

// The grid's source holds a bare pointer to the query owned by liste_. It is detached here because
// the members are destroyed just after this body, and the pointer would then dangle.
TfrmVisuHistoEncaissements::~TfrmVisuHistoEncaissements() { dsGrilleVisu->SetDataset(nullptr); }

// Refills the search box with the values for this kind of selection, keeping the user's choice if
// it still exists. The flag is needed because clearing and filling a combo box changes its index,
// and each change would otherwise start a read.
void TfrmVisuHistoEncaissements::preparerRecherche(int kind) {
    remplissage_ = true;
    // The index refers to the old valeurs_, so the chosen value has to be taken out before the
    // list is replaced.
    const int avant = cbSearch->currentIndex();
    const QString choisie = avant >= 0 && avant < static_cast<int>(valeurs_.size())
                                ? valeurs_[static_cast<std::size_t>(avant)].valeur
                                : QString();
    cbSearch->clear();
    valeurs_ = dm_->Valeurs(kind);
    // The match is by value, not by position: a choice that was at 2 and is now at 5 gives 5. If
    // it is gone the first entry is taken, and an empty list gives -1.
    int i = valeurs_.empty() ? -1 : 0;
    for (int k = 0; k < static_cast<int>(valeurs_.size()); ++k) {
        cbSearch->addItem(valeurs_[static_cast<std::size_t>(k)].texte);
        if (!choisie.isEmpty() && valeurs_[static_cast<std::size_t>(k)].valeur == choisie) i = k;
    }
    cbSearch->setCurrentIndex(i);
    cbSearch->setVisible(kind >= shrCreance && kind <= shrCheque);
    remplissage_ = false;
}

// Applies a selection kind, whether it comes from the box or from code, then rereads the list.
void TfrmVisuHistoEncaissements::ChoisirSelection(int kind) {
    if (cbSelection->currentIndex() != kind) {
        // When the call comes from code, the box is moved with its signals blocked; otherwise its
        // handler would call this method again and read the list twice.
        const QSignalBlocker b(cbSelection);
        cbSelection->setCurrentIndex(kind);
    }
    mSelAvancee->hide();
    if (kind >= shrCreance && kind <= shrCheque) {
        preparerRecherche(kind);
    } else {
        cbSearch->hide();
    }
    if (kind == shrAvancee) {
        // Edited on a copy, so cancelling leaves the earlier conditions in force. The text and the
        // reread below still follow, since the box already stands on the advanced selection.
        ConditionList conditions = conditions_;
        bool ok = false;
        // When this callback is set it replaces the dialog: it fills the conditions and returns
        // whether they were accepted.
        if (selectionAvancee) {
            ok = selectionAvancee(conditions);
        } else {
            TdmSelectionsAvancees module;
            QString nom;
            ok = SelectionAvancee(L("Sélection avancée des encaissements"), dm_->Operateurs(), dm_->Criteres(), conditions,
                                  module, TdmHistoEncaissements::kGestion, nom) == QDialog::Accepted;
        }
        if (ok) conditions_ = conditions;
        mSelAvancee->setPlainText(LibelleConditions(conditions_, dm_->Criteres(), dm_->Operateurs()));
        mSelAvancee->show();
    }
    RefreshData();
}

// Takes a snapshot of the boxes. The search value and the conditions are filled in only for the
// kinds that use them, so leftovers from an earlier selection do not reach the query.
CriteresHistoRegie TfrmVisuHistoEncaissements::Criteres() const {
    CriteresHistoRegie c;
    c.selection = cbSelection->currentIndex();
    c.origine = cbOrigine->currentIndex();
    c.tri = cbTri->currentIndex();
    const int i = cbSearch->currentIndex();
    if (c.selection >= shrCreance && c.selection <= shrCheque)
        c.valeur = i >= 0 && i < static_cast<int>(valeurs_.size()) ? valeurs_[static_cast<std::size_t>(i)].valeur : QString();
    if (c.selection == shrAvancee) c.conditions = conditions_;
    return c;
}

void TfrmVisuHistoEncaissements::RefreshData() {
    // The query object is created once and reused by later reads, so its display handlers are
    // installed a single time. They change only the text shown for a date or an amount.
    if (!liste_) {
        liste_ = std::make_unique<db::PagedQuery>(&dmMain()->MyConnection());
        liste_->SetDisplayHandler(QStringLiteral("DATE_RECETTE"), [](const db::Field& f) {
            return f.IsNull() ? QString() : f.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        });
        liste_->SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    }
    try {
        RelireListe([this] {
            dm_->OuvrirHistorique(*liste_, Criteres());
            if (dsGrilleVisu->Dataset() != liste_.get()) dsGrilleVisu->SetDataset(liste_.get());
        });
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("frmVisuHistoEncaissements.RefreshData"));
        // After a failure none of the steps below run, so the total is not cleared and no new one
        // is requested.
        return;
    }
    dsGrilleVisu->Reset();
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnes());
    // The total of the whole selection, asked of the server once the first page is shown.
    nbcTotal->SetValue(Currency());
    // The zero-delay timer fires once control is back in the event loop. If reads 4 and 5 follow
    // each other quickly, the first timer finds 4 against a counter of 5 and does nothing, so only
    // the latest read asks for a total.
    const int lecture = ++lectures_;
    QTimer::singleShot(0, this, guarded([this, lecture] {
                           if (lecture == lectures_ && liste_->Active()) nbcTotal->SetValue(dm_->Total(Criteres()));
                       }));
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// An empty list leaves only the refresh action enabled, as there is nothing to view or print.
void TfrmVisuHistoEncaissements::dsGrilleVisuDataChange() {
    const bool rien = NombreLignes() == 0;
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
    ActionActualiser->setEnabled(true);
}

int TfrmVisuHistoEncaissements::LigneCourante() const { return LigneCourantePaginee(liste_.get()); }

// The grid is realigned only when the query really moved to the requested line.
void TfrmVisuHistoEncaissements::SetLigneCourante(int ligne) {
    if (PlacerLignePaginee(liste_.get(), ligne)) syncGridToDataset();
}

// Reads the record on which the query stands. A negative position means there is no current line
// and gives nullopt, which makes Charger return false.
std::optional<LigneHistoRegie> TfrmVisuHistoEncaissements::LigneCouranteLue() const {
    if (LigneCourante() < 0) return std::nullopt;
    return TdmHistoEncaissements::LireLigneHisto(*liste_);
}

int TfrmVisuHistoEncaissements::LireTout() { return LireToutPagine(liste_.get()); }

void TfrmVisuHistoEncaissements::Visualiser() {
    if (LigneCourante() < 0) return;
    try {
        // The window lives on the stack and is loaded before it is shown, so it never appears
        // empty. A callback in executerDetail, when set, takes the place of the modal loop.
        TfrmDetailHistoEncaissements f(*this, this);
        if (!f.Charger()) return;
        executerDetail ? executerDetail(f) : f.exec();
    } catch (const std::exception& e) {
        dmMain()->Log('W',
                      L("VAVUV : Echec à l'ouverture de la fenêtre détail de l'historique des encaissements.") +
                          QLatin1Char('\n') + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmDetailHistoEncaissements.ShowCreateModal"));
        MessageDlgQOR(dmMain()->GetMessageTexte(316), mtError, mbOKOnly, 0);
    }
}

void TfrmVisuHistoEncaissements::Imprimer() {
    // The title's working date is today's, even when it was changed since the list opened.
    dm_->SetDateTravail(DateTravail);
    // One snapshot serves both the conditions text and the report, so the two agree.
    const CriteresHistoRegie c = Criteres();
    try {
        const QString conditions = LibelleConditions(c.conditions, dm_->Criteres(), dm_->Operateurs());
        auto etat = dm_->ImprimerHistorique(c, cbSearch->currentText(), cbOrigine->currentText(), conditions);
        if (apercu)
            apercu(*etat);
        else
            report::ui::preview(*etat, this);
    } catch (const EQorError& e) {
        // An empty report arrives as an exception recognised by its message, and is shown as plain
        // information. Other EQorError exceptions leave the method from here: the handler below
        // belongs to the same try block and does not see them.
        if (e.Message() != TdmHistoEncaissements::kRienAImprimer) throw;
        MessageDlgQOR(e.Message(), mtInformation, mbOKOnly, 0);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(569), MessageJournal(569), QStringLiteral("frmVisuHistoEncaissements.Print"));
    }
}

// Links the list to its action name, so that the main form can open it without depending on this
// class.
void RegisterHistoryWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionVoirHistoEncaissements"), [](const ActionDef& action, TFormMode mode) {
        // fmNone opens nothing. Otherwise the action's own caption is used, with the default title
        // when it is empty.
        if (mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoEncaissements>(
            action.windowCaption.isEmpty() ? L("Historique des encaissements régisseurs") : action.windowCaption, mode,
            voSelectionner | voTrier);
    });
}

}  // namespace qor::vavuv::receipts
