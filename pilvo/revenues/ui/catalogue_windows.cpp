/*
 * Runs the screens of the service catalogue: a list window, and one detail dialog that serves both
 * the catalogue and the lines that pick a service with a quantity. The list's Add, Modify and View
 * go through detail() to ShowCreateModal(), which builds the dialog, fills it, runs it and hands
 * back the service id and the quantity. Both windows work on the same TdmPrestations, so the
 * caller must have positioned it on the right row before the dialog opens for a catalogue entry.
 * The dialog writes the service itself in ControlerEcran(), before it closes, while the quantity
 * of a line only goes back to the caller. The id -1 means "no stored service" throughout.
 */
#include "pilvo/revenues/ui/catalogue_windows.h"

#include <QMenu>

#include <QFormLayout>
#include <QHBoxLayout>

#include <algorithm>

#include "framework/data_module.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "framework/report_heading.h"
#include "pilvo/revenues/catalogue_reports.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::revenues {

namespace {

// The literals here hold accented letters, which fromLatin1 would turn into wrong characters when
// they are stored as UTF-8.
QString q(const char* t) { return QString::fromUtf8(t); }

QLineEdit* champ(QWidget* parent, const char* nom, int longueur) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(longueur);
    return e;
}


}  // namespace

// ---- the dialog ----

TfrmDetailPrestation::TfrmDetailPrestation(TdmPrestations& dm, int mode, QString origine, bool ecritureCatalogue,
                                           QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), mode_(mode), origine_(std::move(origine)), ecriture_(ecritureCatalogue) {
    setObjectName(q("frmDetailPrestation"));
    SetHelpContext(423);
    edNom = champ(PanelDetail, "edNom", 60);
    cbPrestation = new QComboBox(PanelDetail);
    cbPrestation->setObjectName(q("cbPrestation"));
    BrancherRechercheCombo(cbPrestation);
    // The cost and the quantity are typed in the suite's number fields: digits and one separator, no
    // sign, at most the year's decimals for the cost and three for the quantity.
    edCout = new TNombreCurrency(PanelDetail);
    edCout->setObjectName(q("edCout"));
    edCout->SetMaxLength(14);
    edCout->SetDecimalCount(NbDecimales);
    edCout->SetSigne(false);
    edConditionnement = champ(PanelDetail, "edConditionnement", 40);
    cbTemporaire = new QCheckBox(q("Temporaire"), PanelDetail);
    cbTemporaire->setObjectName(q("cbTemporaire"));
    edQuantite = new TNumberEdit(PanelDetail);
    edQuantite->setObjectName(q("edQuantite"));
    edQuantite->SetMaxLength(9);
    edQuantite->SetDecimalCount(3);
    edQuantite->SetAllowNegative(false);
    lbMontant = new QLabel(PanelDetail);
    lbMontant->setObjectName(q("lbMontant"));
    lbChiffre = new QLabel(PanelDetail);
    lbChiffre->setObjectName(q("lbChiffre"));
    lbAncienNombre = new QLabel(PanelDetail);
    lbAncienNombre->setObjectName(q("lbAncienNombre"));
    lbAncienMontant = new QLabel(PanelDetail);
    lbAncienMontant->setObjectName(q("lbAncienMontant"));
    auto* f = new QFormLayout(PanelDetail);
    // Both name fields exist in every mode, but only one gets a row: the combo when a line is
    // added, edNom otherwise. The other is hidden rather than left out, since afficher() and
    // choisir() write to edNom in either case.
    f->addRow(q("Prestation"), ligne() && mode_ == 0 ? static_cast<QWidget*>(cbPrestation) : edNom);
    if (ligne() && mode_ == 0) edNom->hide(); else cbPrestation->hide();
    f->addRow(q("Coût unitaire"), edCout);
    f->addRow(q("Conditionnement"), edConditionnement);
    f->addRow(QString(), cbTemporaire);
    if (ligne()) {
        f->addRow(q("Nombre"), edQuantite);
        f->addRow(q("Montant"), lbMontant);
        if (origine_ == QLatin1String("RECTIFICATIF") && mode_ == 1) {
            f->addRow(q("Ancien nombre"), lbAncienNombre);
            f->addRow(q("Ancien Montant"), lbAncienMontant);
        } else {
            lbAncienNombre->hide();
            lbAncienMontant->hide();
        }
    } else {
        lbAncienNombre->hide();
        lbAncienMontant->hide();
        edQuantite->hide();
        lbMontant->hide();
    }
    // Stays hidden unless ShowCreateModal() finds a turnover to show for a catalogue entry.
    f->addRow(QString(), lbChiffre);
    lbChiffre->hide();
    connect(edQuantite, &QLineEdit::textChanged, this, guarded([this](const QString&) { recalculer(); }));
    connect(edCout, &QLineEdit::textChanged, this, guarded([this](const QString&) { recalculer(); }));
    // The signal activated comes only from the user's own choice, so filling the combo in
    // ShowCreateModal() does not run choisir().
    connect(cbPrestation, &QComboBox::activated, this, guarded([this](int) { choisir(); }));
    btAppliquer = BoutonGere<TBoutonAppliquer>(PanelBouton);
    btAppliquer->setObjectName(q("btAppliquer"));
    // The cast holds only as long as the button panel is laid out by a QHBoxLayout; position 1
    // puts the button second in the row.
    static_cast<QHBoxLayout*>(PanelBouton->layout())->insertWidget(1, btAppliquer);
    const bool appliquer = ligne() && mode_ == 0;
    btAppliquer->setVisible(appliquer);
    if (appliquer) {
        btOk->setDefault(false);
        btAppliquer->setDefault(true);
    }
    // Apply accepts the dialog like OK, but leaves autreLigne_ set so that the caller knows
    // another line is to follow. When runStep() fails, the dialog stays open and the flag is not
    // raised.
    connect(btAppliquer, &QPushButton::clicked, this, [this] {
        btAppliquer->setFocus();  // the edited control runs its own exit checks first
        if (!runStep()) return;
        autreLigne_ = true;
        done(mrOk);
    });
}

// Fills the fields only: id_ and the quantity are untouched, so the caller sets id_ itself.
void TfrmDetailPrestation::afficher(const TPrestation& p) {
    edNom->setText(p.nom);
    edCout->SetValue(p.coutUnitaire);
    edConditionnement->setText(p.conditionnement);
    cbTemporaire->setChecked(p.temporaire);
}

// Returns mrYes when the service is on screen and the dialog may open, and mrCancel when it is
// gone or the user declines the new values. A catalogue entry is compared with the list's row,
// whereas a line has no such row and is simply read by its id.
int TfrmDetailPrestation::charger(std::int64_t id) {
    // What the save compares with: read first, so that a change made while loading is never lost.
    dm_.ChargerEmpreinte(id);
    if (!ligne()) {
        dm_.PositionnerPrestation(id);
        // States 2 and -1 both end as "deleted". State 1 asks before going on, and any other state
        // displays the values without a question.
        const int etat = dm_.InfosPrestationCourantInchangees();
        if (etat == 2 || etat == -1) {
            MessageDlgQOR(q("La prestation a été supprimée par un autre utilisateur !\rPensez à rafraîchir votre affichage"),
                          mtWarning, mbOKOnly, 0);
            return mrCancel;
        }
        if (etat == 1 && MessageDlgQOR(q("La prestation a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                                       mtWarning, mbYesNo, 0) != mrYes)
            return mrCancel;
        afficher(dm_.Infos());
        return mrYes;
    }
    const TPrestation p = dm_.RechercheMemoirePrestation(id);
    if (p.id == -1) {
        MessageDlgQOR(q("La prestation a été supprimée par un autre utilisateur !\rPensez à rafraîchir votre affichage"),
                      mtWarning, mbOKOnly, 0);
        return mrCancel;
    }
    afficher(p);
    return mrYes;
}

// Ends in one of three ways: a known name loads the stored service and moves on to the quantity,
// an empty text just forgets the earlier choice, and an unknown name is either refused or offered
// for creation, depending on the write access.
void TfrmDetailPrestation::choisir() {
    const int i = cbPrestation->currentIndex();
    const QString texte = cbPrestation->currentText().trimmed();
    // Typed text counts as a choice whatever its case and outer spaces: " repas " finds "Repas"
    // and does not lead to the creation question.
    const auto it = std::find_if(choix_.begin(), choix_.end(),
                                 [&](const TPrestation& p) { return p.nom.compare(texte, Qt::CaseInsensitive) == 0; });
    if (it != choix_.end() || (i >= 0 && i < static_cast<int>(choix_.size()) && choix_[static_cast<std::size_t>(i)].nom == texte)) {
        const TPrestation& offerte = it != choix_.end() ? *it : choix_[static_cast<std::size_t>(i)];
        // The OK rewrites the chosen service: what its save compares with, read first, then the
        // service as stored now.
        dm_.ChargerEmpreinte(offerte.id);
        const TPrestation stockee = dm_.RechercheMemoirePrestation(offerte.id);
        // Without a stored row the copy offered in the combo is displayed. Both operands are named
        // objects, so the reference stays valid to the end of the block.
        const TPrestation& p = stockee.id == -1 ? offerte : stockee;
        id_ = p.id;
        afficher(p);
        // A used service keeps its name and cost; a user without the catalogue's write access only chooses.
        const bool libre = ecriture_ && !dm_.PrestationADesMemoiresOuDesRectificatifs(p.id);
        edCout->setEnabled(libre);
        edConditionnement->setEnabled(ecriture_);
        cbTemporaire->setEnabled(ecriture_);
        edQuantite->setFocus();
        return;
    }
    // Must come before the returns below: otherwise the id of a service chosen earlier would stay
    // attached to a text that no longer names it.
    id_ = -1;
    if (texte.isEmpty()) return;
    if (!ecriture_) {
        MessageDlgQOR(q("Cette prestation n'existe pas. Choisissez une prestation du catalogue."), mtWarning, mbOKOnly, 0);
        cbPrestation->setCurrentText(QString());
        return;
    }
    if (MessageDlgQOR(q("Cette Prestation n'existe pas, voulez-vous la créer ?"), mtWarning, mbYesNo, 0) == mrYes) {
        edNom->setText(texte);
        // A used service chosen just before may have left the cost disabled; a new one needs all
        // its fields open.
        edCout->setEnabled(true);
        edConditionnement->setEnabled(true);
        cbTemporaire->setEnabled(true);
    } else {
        cbPrestation->setCurrentText(QString());
        edNom->clear();
    }
}

// The explicit ligne() test is needed because the cost field is also connected here when a
// catalogue entry is edited, where no amount is shown.
void TfrmDetailPrestation::recalculer() {
    if (!ligne()) return;
    lbMontant->setText(MontantToStr(MontantLigne(edCout->GetValue(), edQuantite->CurrencyValue(), NbDecimales)));
}

TPrestation TfrmDetailPrestation::saisie() const {
    TPrestation p;
    p.id = id_;
    // The combo's text is the name only while no stored service is chosen. Once id_ is set, the
    // name comes from edNom, which afficher() filled with the stored spelling.
    p.nom = ligne() && mode_ == 0 && id_ == -1 ? cbPrestation->currentText() : edNom->text();
    p.coutUnitaire = edCout->GetValue();
    p.conditionnement = edConditionnement->text();
    p.temporaire = cbTemporaire->isChecked();
    return p;
}

// Returns true only when the dialog may close as accepted. The input is checked first, then the
// service is saved, so a refusal at either step leaves the user's entries on screen. In view mode
// it is false from the start and nothing can be written.
bool TfrmDetailPrestation::ControlerEcran() {
    if (mode_ == 2) return false;
    const TPrestation p = saisie();
    const QString refus = TdmPrestations::ControlerSaisie(p, ligne(), edQuantite->CurrencyValue());
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    // A line of a user without the catalogue's write access only chooses a stored service.
    if (ligne() && !ecriture_) {
        if (id_ == -1) {
            MessageDlgQOR(q("Cette prestation n'existe pas. Choisissez une prestation du catalogue."), mtWarning, mbOKOnly, 0);
            return false;
        }
        // Accepted without touching the catalogue: the caller gets only the chosen id and the
        // quantity.
        return true;
    }
    const TResultatPrestation r = dm_.Enregistrer(p);
    if (!r.sauvee) {
        MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        // The refusal is then final for this dialog: with both buttons off, the same save cannot
        // be tried again.
        if (r.desactiver) {
            btOk->setEnabled(false);
            btAppliquer->setEnabled(false);
        }
        return false;
    }
    // For a service just created this is its first real id, and executerPrestation() passes it on
    // to the caller.
    id_ = r.id;
    return true;
}

// The two output values are written only on acceptance, so a cancelled dialog leaves the caller's
// quantity and id as they were. Every other result is reduced to mrCancel.
int executerPrestation(TfrmDetailPrestation& d, Currency& quantite, std::int64_t& prestationId) {
    d.autreLigne_ = false;
    const int r = ExecuterDialogue(d);
    if (r != QDialog::Accepted) return mrCancel;
    quantite = d.edQuantite->CurrencyValue();
    prestationId = d.id_;
    return mrOk;
}

// The quantity and the id are both input and output: they carry the line's present values in and
// the accepted ones out. For a catalogue entry in mode 1 or 2 the id passed in is ignored in
// favour of the data module's current row.
int TfrmDetailPrestation::ShowCreateModal(TdmPrestations& dm, int mode, const QString& origine, bool ecritureCatalogue,
                                          Currency& quantite, std::int64_t& prestationId,
                                          const std::vector<std::int64_t>& lignesExistantes, QWidget* owner,
                                          Currency quantitePrecedente, bool* autreLigne) {
    // Cleared before the early returns, so the caller never reads a stale answer.
    if (autreLigne) *autreLigne = false;
    if (mode < 0 || mode > 2) return mrCancel;
    TfrmDetailPrestation d(dm, mode, origine, ecritureCatalogue, owner);
    d.SetFormAcces(mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation);
    d.AppliquerFormAcces();
    const bool ligne = d.ligne();
    if (mode == 0) {
        d.setWindowTitle(ligne ? q("Choix d'une prestation") : q("Création d'une prestation"));
        if (ligne) {
            // The combo is filled in the order of choix_, which lets choisir() use a combo index
            // as an index into choix_.
            d.choix_ = dm.PrestationsAuChoix(lignesExistantes);
            for (const TPrestation& p : d.choix_) d.cbPrestation->addItem(p.nom);
            // Qt selects the first item added to an empty combo; -1 undoes this so that no service
            // is chosen by default.
            d.cbPrestation->setCurrentIndex(-1);
            d.edQuantite->SetCurrencyValue(quantite);
        }
    } else {
        d.setWindowTitle(mode == 1 ? q("Modification d'une prestation") : q("Visualisation d'une prestation"));
        const std::int64_t id = ligne ? prestationId : dm.IdPrestationCourante();
        if (d.charger(id) != mrYes) return mrCancel;
        d.id_ = id;
        // A used service keeps its name and cost, while its packaging and temporary flag can still
        // change. On a line modified without write access to the catalogue, only the quantity
        // stays open.
        const bool utilisee = dm.PrestationADesMemoiresOuDesRectificatifs(id);
        d.edNom->setEnabled(mode == 1 && !utilisee && (!ligne || ecritureCatalogue));
        d.edCout->setEnabled(mode == 1 && !utilisee && (!ligne || ecritureCatalogue));
        d.edConditionnement->setEnabled(mode == 1 && (!ligne || ecritureCatalogue));
        d.cbTemporaire->setEnabled(mode == 1 && (!ligne || ecritureCatalogue));
        d.edQuantite->setEnabled(mode == 1);
        if (ligne) d.edQuantite->SetCurrencyValue(quantite);
        if (origine == QLatin1String("RECTIFICATIF") && mode == 1) {
            // Three decimals, like the quantity field. The old amount below is the old quantity at
            // the unit cost now displayed, not an amount stored earlier.
            d.lbAncienNombre->setText(quantitePrecedente.toString(3));
            d.lbAncienMontant->setText(
                MontantToStr(MontantLigne(d.edCout->GetValue(), quantitePrecedente, NbDecimales)));
        }
        if (!ligne) {
            // Relies on charger() having run, since it leaves the service in Infos(). The turnover
            // is a quantity times the current unit cost: 3 at 10.25 gives 30.75.
            const Currency ca = dm.ChiffreAffairePrestation(id).multipliedBy(dm.Infos().coutUnitaire).rounded(NbDecimales);
            d.lbChiffre->setText(q("Chiffre d'affaires ") + MontantToStr(ca));
            // A zero turnover is not shown; when modifying, neither is that of a service not yet
            // used.
            d.lbChiffre->setVisible(!ca.isZero() && (mode == 2 || utilisee));
        }
    }
    // Called once more here because no textChanged comes when the fields keep their initial text,
    // and the amount would then stay blank.
    d.recalculer();
    const int r = executerPrestation(d, quantite, prestationId);
    if (autreLigne) *autreLigne = r == mrOk && d.autreLigne_;
    return r;
}

// ---- the list ----

TfrmVisuPrestations::TfrmVisuPrestations(QWidget* parent) : TfrmModeleVisu(parent) {
    SetHelpContext(423);
    setObjectName(q("frmVisuPrestations"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    dm_ = std::make_unique<TdmPrestations>(*dm, ContexteSession());
    cbSelection->clear();
    cbSelection->addItems({q("L'ensemble des prestations"), q("Les prestations permanentes"), q("Les prestations temporaires")});
    cbSelection->setCurrentIndex(0);
    edAtteindre->setMaxLength(30);
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { Atteindre(t); }));
    if (QMenu* m = MenuPropre(q("&Prestation"))) m->setToolTip(q("Saisie des prestations"));
    SetVisuOptions(voSelectionner | voAtteindre);
    SetColumnToResize(1);
    dm_->SelectionnerPrestations(0);
    dm_->tqGrilleVisu.SetDisplayHandler(q("COUT_UNITAIRE"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
    // The value is trimmed before the comparison, as a fixed-width column may come padded. "N" and
    // null show as blank, anything else as "Oui".
    dm_->tqGrilleVisu.SetDisplayHandler(q("TEMPORAIRE"), [](const db::Field& f) {
        return f.IsNull() || f.AsString().trimmed() == QLatin1String("N") ? QString() : q("Oui");
    });
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    // Titles follow the column order of the dataset; a null title hides its column, here the
    // first. A change in the selected columns must be matched here and in the loop's bound.
    const char* const titres[] = {nullptr, "Prestation", "Coût unitaire", "Conditionnement", "Temporaire"};
    for (int c = 0; c < 5; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

// The grid's source belongs to the base window and outlives dm_, which is destroyed right after
// this body; detached here, it is not left pointing at a destroyed dataset.
TfrmVisuPrestations::~TfrmVisuPrestations() { dsGrilleVisu->SetDataset(nullptr); }

// Rereading loses the current row, so its id is noted first and looked up again afterwards. The
// closing call brings the actions in line with the row reached.
void TfrmVisuPrestations::RefreshData() {
    const std::int64_t courant = dm_->IdPrestationCourante();
    RelireListe([this] {
        // An editable or empty combo can report -1, which is taken as 0, the whole list.
        dm_->SelectionnerPrestations(std::max(0, cbSelection->currentIndex()));
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    });
    if (courant != -1) Positionner(courant);
    dsGrilleVisuDataChange();
}

// Goes to the first service in list order whose name begins with the text, in any case: "re"
// reaches "Repas". Without a match the current row stays.
void TfrmVisuPrestations::Atteindre(const QString& texte) {
    if (texte.isEmpty()) return;
    for (const TPrestation& p : dm_->Liste())
        if (p.nom.startsWith(texte, Qt::CaseInsensitive)) {
            Positionner(p.id);
            return;
        }
}

// Mode 0 adds, 1 modifies and 2 views. Only viewing is open to a read-only window, and only adding
// works without a current row.
void TfrmVisuPrestations::detail(int mode) {
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (mode != 0 && id == -1) return;
    // ShowCreateModal() takes the service from this position, not from the id it is given.
    dm_->PositionnerPrestation(id);
    Currency quantite;
    std::int64_t prestation = id;
    if (TfrmDetailPrestation::ShowCreateModal(*dm_, mode, q("PRESTATION"), true, quantite, prestation, {}, this) == mrOk) {
        Actualiser();
        // Comes after the refresh, since a service just created is not in the list before it.
        Positionner(prestation);
    }
}

// Print and Preview both show the list as selected in the preview, from where it prints.
void TfrmVisuPrestations::Print() { Preview(); }

void TfrmVisuPrestations::Preview() {
    // Fills tqListePrestations for the selection shown; the report reads that dataset, so this
    // must come before it is built.
    dm_->PreparerEdition(std::max(0, cbSelection->currentIndex()));
    auto r = CreerListePrestations(dm_->tqListePrestations, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                cbSelection->currentText(), NbDecimales);
    report::ui::preview(*r, this);
}

void TfrmVisuPrestations::Add() { detail(0); }
void TfrmVisuPrestations::Modify() { detail(1); }
void TfrmVisuPrestations::View() { detail(2); }

void TfrmVisuPrestations::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    // Checked again here although the action is disabled for a used service: it may have been used
    // since the row was reached.
    if (id == -1 || dm_->PrestationADesMemoiresOuDesRectificatifs(id)) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette prestation?"), mtWarning, mbYesNo, 0) != mrYes) return;
    dm_->SelectionnerPrestations(std::max(0, cbSelection->currentIndex()));
    const TResultatPrestation r = dm_->Supprimer(id);
    // A refused deletion leaves the list as it is.
    if (!r.sauvee) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    else Actualiser();
}

void TfrmVisuPrestations::dsGrilleVisuDataChange() {
    // The base window can signal a change before the constructor has created dm_. The id is then
    // -1, and the tests on it below stop before dm_ is used.
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && id != -1);
    ActionVisualiser->setEnabled(id != -1);
    ActionImprimer->setEnabled(id != -1);
    ActionSupprimer->setEnabled(ecriture && id != -1 && !dm_->PrestationADesMemoiresOuDesRectificatifs(id));
}

}  // namespace qor::pilvo::revenues
