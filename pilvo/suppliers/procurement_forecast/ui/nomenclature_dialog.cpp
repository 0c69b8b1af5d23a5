/*
 * Edits one forecast line in a modal dialog. ShowCreateModal builds it on the stack, Preparer
 * fills it according to the mode, and the id of the saved line goes back to the caller. While the
 * user types, majOk switches the buttons; when the focus leaves a box, focusChange runs the
 * matching exit method, which may create a missing heading or procedure or propose a procedure.
 * Saving goes through enregistrer, which checks the amount and the couple before ValiderSaisie
 * writes. The initial procedure and amount kept by Preparer tell later whether the line was
 * changed.
 */
#include "pilvo/suppliers/procurement_forecast/ui/nomenclature_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/references/procurement_headings.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/procurement_heading_dialog.h"
#include "pilvo/references/ui/reference_windows.h"

using namespace qor::pilvo::references;

namespace qor::pilvo::procurement_forecast {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
bool demander(const QString& texte) { return MessageDlgQOR(texte, mtConfirmation, mbYesNo, 0) == mrYes; }

QLabel* montantLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(110);
    return l;
}

}  // namespace

TfrmDetailNomenclatureMarche::TfrmDetailNomenclatureMarche(TdmNomenclatureMarche& dm, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailNomenclatureMarche"));
    resize(560, 330);
    gbNomenclature = new QGroupBox(QStringLiteral("Nomenclature "), PanelDetail);
    cbListRubrique = new QComboBox(gbNomenclature);
    cbListRubrique->setObjectName(QStringLiteral("cbListRubrique"));
    cbListRubrique->setEditable(true);
    // Qt must not add an unknown text to the list by itself: SortieRubrique asks the user first,
    // and itemDe relies on the list holding existing headings.
    cbListRubrique->setInsertPolicy(QComboBox::NoInsert);
    cbListRubrique->setCompleter(nullptr);
    edCategorie = new QLineEdit(gbNomenclature);
    edCategorie->setEnabled(false);
    auto* g1 = new QGridLayout(gbNomenclature);
    g1->addWidget(new QLabel(QStringLiteral("Rubrique"), gbNomenclature), 0, 0);
    g1->addWidget(cbListRubrique, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Catégorie"), gbNomenclature), 1, 0);
    g1->addWidget(edCategorie, 1, 1);

    gbPrevision = new QGroupBox(QStringLiteral("Prévision "), PanelDetail);
    edMontant = new TNombreCurrency(gbPrevision);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->SetSigne(true);
    edMontant->setMaxLength(14);
    auto* g2 = new QHBoxLayout(gbPrevision);
    g2->addWidget(new QLabel(QStringLiteral("Montant"), gbPrevision));
    g2->addWidget(edMontant);

    gbProcedure = new QGroupBox(QStringLiteral("Procédure "), PanelDetail);
    cbProcedure = new QComboBox(gbProcedure);
    cbProcedure->setObjectName(QStringLiteral("cbProcedure"));
    // The textEdited connection further down uses this combo's lineEdit(), which Qt returns as
    // null for a combo that is not editable. The combo must therefore be editable by then.
    BrancherRechercheCombo(cbProcedure);
    auto* g3 = new QHBoxLayout(gbProcedure);
    g3->addWidget(new QLabel(QStringLiteral("Procédure"), gbProcedure));
    g3->addWidget(cbProcedure, 1);

    gbUtilisation = new QGroupBox(QStringLiteral("Utilisation "), PanelDetail);
    lbTotalUtilise = montantLabel(gbUtilisation);
    lbEngage = montantLabel(gbUtilisation);
    lbLiquide = montantLabel(gbUtilisation);
    lbMandate = montantLabel(gbUtilisation);
    lbDisponible = montantLabel(gbUtilisation);
    auto* g4 = new QGridLayout(gbUtilisation);
    g4->addWidget(new QLabel(QStringLiteral("Total utilisé"), gbUtilisation), 0, 0);
    g4->addWidget(lbTotalUtilise, 0, 1);
    g4->addWidget(new QLabel(QStringLiteral("Dont"), gbUtilisation), 1, 0);
    g4->addWidget(new QLabel(QStringLiteral("Engagé"), gbUtilisation), 1, 1);
    g4->addWidget(lbEngage, 1, 2);
    g4->addWidget(new QLabel(QStringLiteral("Liquidé"), gbUtilisation), 2, 1);
    g4->addWidget(lbLiquide, 2, 2);
    g4->addWidget(new QLabel(QStringLiteral("Mandaté"), gbUtilisation), 3, 1);
    g4->addWidget(lbMandate, 3, 2);
    g4->addWidget(new QLabel(QStringLiteral("Disponible"), gbUtilisation), 4, 0);
    g4->addWidget(lbDisponible, 4, 1);

    gbTotal = new QGroupBox(QStringLiteral("Total des marchés "), PanelDetail);
    lbTotalMarches = montantLabel(gbTotal);
    lbNonEpa = montantLabel(gbTotal);
    auto* g5 = new QGridLayout(gbTotal);
    g5->addWidget(new QLabel(QStringLiteral("Montant"), gbTotal), 0, 0);
    g5->addWidget(lbTotalMarches, 0, 1);
    g5->addWidget(new QLabel(QStringLiteral("Dont"), gbTotal), 1, 0);
    g5->addWidget(new QLabel(QStringLiteral("Non E.P.A"), gbTotal), 1, 1);
    g5->addWidget(lbNonEpa, 1, 2);

    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(gbNomenclature, 0, 0, 1, 2);
    g->addWidget(gbPrevision, 1, 0);
    g->addWidget(gbProcedure, 1, 1);
    g->addWidget(gbUtilisation, 2, 0);
    g->addWidget(gbTotal, 2, 1);

    btSuivant = new QPushButton(QStringLiteral("Suivant"), PanelBouton);
    btSuivant->setObjectName(QStringLiteral("btSuivant"));
    // The cast is not checked: it relies on the base class giving PanelBouton a horizontal layout.
    static_cast<QHBoxLayout*>(PanelBouton->layout())->insertWidget(1, btSuivant);
    btSuivant->hide();
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { btSuivantClick(); }));

    // textEdited is sent for typing and not for setText, so correcting the text here does not call
    // this handler again.
    connect(cbListRubrique->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        // Codes are typed in capitals, without leading blanks, 8 characters at most.
        QString propre = t;
        while (propre.startsWith(QLatin1Char(' '))) propre.remove(0, 1);
        propre = propre.toUpper();
        // A text that equals a list entry is not cut, because an entry holds the label after the
        // code and can be longer than 8 characters.
        if (cbListRubrique->findText(t) < 0) propre = propre.left(8);
        if (propre != t) cbListRubrique->lineEdit()->setText(propre);
        majOk();
    });
    connect(cbListRubrique, &QComboBox::currentIndexChanged, this, [this] { majOk(); });
    connect(cbProcedure->lineEdit(), &QLineEdit::textEdited, this, [this] { majOk(); });
    connect(edMontant, &QLineEdit::textChanged, this, [this] { majOk(); });
    // This signal covers the whole application, so focusChange has to sort out the moves that
    // concern this dialog.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* ancien, QWidget* nouveau) { RunGuarded([&] { focusChange(ancien, nouveau); }); });
}

int TfrmDetailNomenclatureMarche::ShowCreateModal(TdmNomenclatureMarche& dm, int mode, int utilise,
                                                  std::int64_t version, std::int64_t& idCourant, bool saisie,
                                                  const TLigneNomenclature& ligne) {
    if (mode != 0 && mode != 1 && mode != 2 && mode != 4) return mrCancel;
    TfrmDetailNomenclatureMarche d(dm);
    // The caller's id goes in first and comes back unchanged unless ValiderSaisie saves a line, so
    // cancelling does not disturb it.
    d.idCourant_ = idCourant;
    d.Preparer(mode, utilise, version, saisie, ligne);
    const int r = d.exec();
    idCourant = d.idCourant_;
    return r;
}

void TfrmDetailNomenclatureMarche::Preparer(int mode, int utilise, std::int64_t version, bool saisie,
                                            const TLigneNomenclature& ligne) {
    // Set before the boxes are filled: the signals of edMontant are not blocked below, and its
    // textChanged runs majOk, which reads mode_.
    mode_ = mode;
    utilise_ = utilise;
    saisie_ = saisie;
    version_ = version;
    ligne_ = ligne;
    SetHelpContext(saisie ? 2861 : 2881);
    SetFormAcces(mode == 1 ? fmModification : mode == 2 ? fmVisualisation : fmAjout);
    AppliquerFormAcces();
    edMontant->SetDecimalCount(dm_.Session().nbDecimales);
    {
        // Without the blockers, filling the lists would run majOk on a half-filled dialog. Qt
        // selects the first entry added to an empty combo, hence the return to -1, which leaves
        // both boxes blank until a choice is made.
        const QSignalBlocker b1(cbListRubrique), b2(cbProcedure);
        cbListRubrique->clear();
        cbListRubrique->addItems(dm_.ListRubrique());
        cbProcedure->clear();
        cbProcedure->addItems(dm_.ListProcedure());
        cbListRubrique->setCurrentIndex(-1);
        cbProcedure->setCurrentIndex(-1);
    }
    // In creation these totals stay at zero, so majOk then asks for an amount other than zero.
    totalUtilise_ = totalMarches_ = Currency();
    for (QLabel* l : {lbTotalUtilise, lbEngage, lbLiquide, lbMandate, lbDisponible, lbTotalMarches, lbNonEpa})
        l->setText(MontantToStr(Currency()));
    if (mode == 1 || mode == 2) {
        const QSignalBlocker b1(cbListRubrique), b2(cbProcedure);
        cbListRubrique->setCurrentIndex(cbListRubrique->findText(ligne.rubrique));
        // Must be written exactly like the entries of ListProcedure, for instance "AB - Label",
        // since both findText and the later comparisons work on the text. If no entry matches, the
        // combo is left blank.
        procedureInitiale_ = ligne.abrege.trimmed() + QStringLiteral(" - ") + ligne.libelleProcedure.trimmed();
        cbProcedure->setCurrentIndex(cbProcedure->findText(procedureInitiale_));
        edCategorie->setText(LibelleCategorie(ligne.categorie.trimmed()));
        // The heading of an existing line cannot be changed here; modification is limited to the
        // amount and the procedure.
        gbNomenclature->setEnabled(false);
        gbUtilisation->setEnabled(false);
        gbTotal->setEnabled(false);
        // With 100 engaged, 50 liquidated, 25 paid and 40 outside E.P.A., the used total is 175
        // and the total of the markets 215. The first one limits the forecast, the second one lets
        // majOk accept a zero amount.
        totalUtilise_ = ligne.engage + ligne.liquide + ligne.mandate;
        totalMarches_ = totalUtilise_ + ligne.nonEpa;
        montantInitial_ = ligne.prevision;
        edMontant->SetValue(ligne.prevision);
        lbEngage->setText(MontantToStr(ligne.engage));
        lbLiquide->setText(MontantToStr(ligne.liquide));
        lbMandate->setText(MontantToStr(ligne.mandate));
        lbTotalUtilise->setText(MontantToStr(totalUtilise_));
        lbNonEpa->setText(MontantToStr(ligne.nonEpa));
        lbTotalMarches->setText(MontantToStr(totalMarches_));
        // The available amount is never shown below zero: a forecast of 300 against 175 used shows
        // 125, a forecast of 150 shows 0.
        const Currency dispo = ArrondirMontant(4, ligne.prevision - totalUtilise_);
        lbDisponible->setText(MontantToStr(dispo > Currency() ? dispo : Currency()));
        if (mode == 1) {
            setWindowTitle(QStringLiteral("Modification d'une nomenclature de marché"));
            BtAppliquer->hide();
            btSuivant->show();
            btSuivant->setDefault(true);
            // On the last line there is nothing to move on to.
            btSuivant->setEnabled(!ligne.derniere);
            btOk->setEnabled(true);
        } else {
            setWindowTitle(QStringLiteral("Visualisation d'une nomenclature de marché"));
            gbPrevision->setEnabled(false);
            gbProcedure->setEnabled(false);
            BtAppliquer->hide();
            btSuivant->hide();
        }
    } else {
        setWindowTitle(QStringLiteral("Création d'une nomenclature de marché"));
        procedureInitiale_.clear();
        montantInitial_ = Currency();
        edMontant->SetValue(Currency());
        gbUtilisation->setEnabled(false);
        gbTotal->setEnabled(false);
        BtAppliquer->show();
        BtAppliquer->setDefault(true);
        btSuivant->hide();
    }
    // Brings the buttons up to date once, since the combos were filled with their signals blocked.
    majOk();
    // The focus goes to the first box that can be filled in: the heading in creation, the amount
    // in modification, the close button in view.
    if (gbNomenclature->isEnabled())
        cbListRubrique->setFocus();
    else if (mode == 1)
        edMontant->setFocus();
    else
        btFermer->setFocus();
}

// The text has to be an entry of the list, with the same case. A typed text that is not there does
// not count until the exit method has added it.
bool TfrmDetailNomenclatureMarche::itemDe(const QComboBox* combo) const {
    return !combo->currentText().isEmpty() && combo->findText(combo->currentText()) >= 0;
}

bool TfrmDetailNomenclatureMarche::SaisieValide() {
    return itemDe(cbListRubrique) && itemDe(cbProcedure) &&
           (edMontant->GetValue() > Currency() || totalMarches_ != Currency());
}

// Runs at each change in a box. A zero amount is accepted when the line already has expenses, for
// example 40 outside E.P.A. and nothing else. View mode leaves the buttons alone.
void TfrmDetailNomenclatureMarche::majOk() {
    if (mode_ == 2) return;
    const bool ok = itemDe(cbListRubrique) && itemDe(cbProcedure) &&
                    (edMontant->GetValue() != Currency() || totalMarches_ != Currency());
    btOk->setEnabled(ok);
    BtAppliquer->setEnabled(ok);
}

void TfrmDetailNomenclatureMarche::focusChange(QWidget* ancien, QWidget* nouveau) {
    // enSortie_ stops re-entry: the exit methods open message boxes and move the focus, which
    // sends this signal again. A null widget, or one in another window, means that the user has
    // not moved to another box of this dialog.
    if (enSortie_ || ancien == nullptr || nouveau == nullptr || nouveau->window() != this || !isVisible()) return;
    if (ancien == cbListRubrique || cbListRubrique->isAncestorOf(ancien)) {
        // Moving between the combo and its own children is not an exit. Going to btAnnuler skips
        // the check, so the user can give up without being asked to create the heading.
        if (!cbListRubrique->isAncestorOf(nouveau) && nouveau != cbListRubrique && nouveau != btAnnuler) SortieRubrique();
    } else if (ancien == cbProcedure || cbProcedure->isAncestorOf(ancien)) {
        if (!cbProcedure->isAncestorOf(nouveau) && nouveau != cbProcedure) SortieProcedure();
    } else if (ancien == edMontant && nouveau != btAnnuler) {
        SortieMontant();
    }
}

void TfrmDetailNomenclatureMarche::SortieRubrique() {
    enSortie_ = true;
    // Puts the flag back on each return path and also when an exception passes through; left at
    // true, it would silence the exit checks for good.
    struct Fin {
        bool& d;
        ~Fin() { d = false; }
    } fin{enSortie_};
    const QString texte = cbListRubrique->currentText();
    if (!texte.isEmpty() && cbListRubrique->findText(texte) < 0) {
        if (!demander(QStringLiteral("Cette rubrique n'existe pas, voulez-vous la créer ?"))) {
            cbListRubrique->setFocus();
            return;
        }
        // Held until the end of the block so that the shared module stays alive while the entry
        // dialog runs.
        const std::shared_ptr<TdmRubriqueMarche> rubriques = TdmRubriqueMarche::Acquerir(dm_.Main(), dm_.Session());
        QString code = texte.left(8), libelle, categorie;
        if (SaisirRubriqueMarche(ModeSaisie::Creation, code, libelle, categorie) != mrOk) {
            cbListRubrique->setFocus();
            return;
        }
        // The new entry is added to the list and selected, so that itemDe finds it and the lookups
        // by text below have a full line to work on.
        const QString ligne = TdmNomenclatureMarche::LigneRubrique(code, libelle);
        cbListRubrique->addItem(ligne);
        cbListRubrique->setCurrentIndex(cbListRubrique->count() - 1);
        cbProcedure->setFocus();
    }
    // Reached for a known heading as well as for one just created. When no category is found, the
    // one displayed stays.
    const QString nom = LibelleCategorie(dm_.GetCategorieRubrique(cbListRubrique->currentText()));
    if (!nom.isEmpty()) edCategorie->setText(nom);
    majOk();
}

void TfrmDetailNomenclatureMarche::SortieProcedure() {
    enSortie_ = true;
    struct Fin {
        bool& d;
        ~Fin() { d = false; }
    } fin{enSortie_};
    const QString texte = cbProcedure->currentText();
    if (!texte.isEmpty() && cbProcedure->findText(texte) < 0) {
        // With 6 procedures in the list a seventh can be created; with 7 the typed text is erased
        // and the user is sent back to the list.
        if (cbProcedure->count() >= kMaxProcedures) {
            avertir(QStringLiteral("Le nombre de procédures est limité à 7.\r\nCréation impossible."));
            cbProcedure->clearEditText();
            cbProcedure->setFocus();
            return;
        }
        if (!demander(QStringLiteral("Cette procédure n'existe pas, voulez-vous la créer ?"))) {
            cbProcedure->setFocus();
            return;
        }
        const std::shared_ptr<TdmReferences> references = TdmReferences::Acquerir(dm_.Main(), dm_.Session());
        // The typed text, cut to 15 characters, serves as the proposed code. The entry added below
        // uses the code and label held after the creation.
        QString code = texte.left(15), libelle;
        std::int64_t id = -1;
        if (!TfrmVisuProcAchat::CreerProcAchat(*references, code, libelle, id)) {
            cbProcedure->setFocus();
            return;
        }
        cbProcedure->addItem(TdmNomenclatureMarche::LigneProcedure(code, libelle));
        cbProcedure->setCurrentIndex(cbProcedure->count() - 1);
        cbProcedure->setFocus();
    }
    majOk();
}

// Proposes the procedure for the amount and the category. The letter is the first one of the
// displayed label, "Travaux" giving "T", so those labels must start with their category letter. As
// long as no heading has given a category, nothing is proposed.
void TfrmDetailNomenclatureMarche::SortieMontant() {
    const QString categorie = edCategorie->text();
    if (!edMontant->text().trimmed().isEmpty() && !categorie.isEmpty()) {
        const QString ligne = dm_.GetProcedureSeuil(categorie.left(1), edMontant->GetValue());
        const int i = cbProcedure->findText(ligne);
        if (i >= 0) {
            // The buttons are worked out at the end of the method, so the change need not run
            // majOk here.
            const QSignalBlocker b(cbProcedure);
            cbProcedure->setCurrentIndex(i);
        }
        // Sends the user to the procedure when it is no longer the initial one, to confirm or
        // correct it. In creation the initial one is empty, so a filled procedure is enough.
        if (cbProcedure->currentText() != procedureInitiale_) cbProcedure->setFocus();
    }
    if (mode_ == 1) {
        const bool positif = edMontant->GetValue() > Currency();
        btOk->setEnabled(positif);
        // "Suivant" also needs a following line and an unchanged procedure; a changed procedure is
        // saved with OK.
        btSuivant->setEnabled(positif && !ligne_.derniere && cbProcedure->currentText() == procedureInitiale_);
    } else {
        majOk();
    }
}

// Returns true once the line is written. On a refusal the user is warned and the focus goes to the
// box to correct.
bool TfrmDetailNomenclatureMarche::enregistrer() {
    const std::int64_t procedure = dm_.GetIdProcedure(cbProcedure->currentText());
    const std::int64_t rubrique = dm_.GetIdRubrique(cbListRubrique->currentText());
    // Rounded to the session's decimals before the comparison. With 175 used, 150 gives -25 and is
    // refused, while 175 gives 0 and passes. In creation the used total is zero, so this stops
    // negative amounts.
    if (ArrondirMontant(dm_.Session().nbDecimales, edMontant->GetValue() - totalUtilise_) < Currency()) {
        avertir(QStringLiteral("Attention, le cumul des dépenses déjà effectuées sur E.P.A. est supérieur au montant "
                               "prévisionnel saisi."));
        edMontant->setFocus();
        return false;
    }
    // The mode and the line's own id are passed along, since in modification the couple being
    // edited is already recorded.
    if (dm_.CoupleExiste(procedure, rubrique, mode_ == 1, version_, ligne_.id)) {
        avertir(QStringLiteral("Le couple rubrique / procédure de marché existe déjà."));
        cbProcedure->setFocus();
        return false;
    }
    return ValiderSaisie();
}

bool TfrmDetailNomenclatureMarche::ValiderSaisie() {
    // -1 stands for a line not yet recorded. After a successful save the id is kept for
    // ShowCreateModal to hand back.
    std::int64_t id = mode_ == 1 ? ligne_.id : -1;
    const ResultatSauvegarde r =
        dm_.EnregistrerLigne(id, version_, dm_.GetIdRubrique(cbListRubrique->currentText()), ligne_.procedureId,
                             dm_.GetIdProcedure(cbProcedure->currentText()),
                             ArrondirMontant(4, edMontant->GetValue()),
                             mode_ == 1 ? std::optional<Currency>(montantInitial_) : std::nullopt);
    if (r.issue == IssueSauvegarde::Sauvee) {
        idCourant_ = id;
        return true;
    }
    avertir(r.message);
    // After this outcome btOk and BtAppliquer are switched off, while another failure leaves them
    // as they were so that the user can try again.
    if (r.issue == IssueSauvegarde::Epuisee) {
        btOk->setEnabled(false);
        BtAppliquer->setEnabled(false);
    }
    return false;
}

// This check also writes the line: calling it just to test the input would save it.
bool TfrmDetailNomenclatureMarche::ControlerEcran() { return enregistrer(); }

bool TfrmDetailNomenclatureMarche::Appliquer() {
    const bool fait = TfrmCModeleDetailAppliquer::Appliquer();
    // A successful save closes the dialog with a result of its own, so the caller can tell it from
    // OK and Cancel.
    if (fait) done(mrSuivant);
    return fait;
}

void TfrmDetailNomenclatureMarche::btSuivantClick() {
    // Pressing Enter triggers the default button without moving the focus. Taking it here makes
    // the box being edited run its exit check before anything is saved.
    btSuivant->setFocus();
    SortieMontant();
    // SortieMontant may have just put another procedure in place. The dialog then stays open for
    // the user to look at it.
    if (cbProcedure->currentText() != procedureInitiale_) return;
    // A changed amount is saved before moving on; an unchanged line moves on as it is.
    if (edMontant->GetValue() != montantInitial_ && !enregistrer()) return;
    done(mrSuivant);
}

}  // namespace qor::pilvo::procurement_forecast
