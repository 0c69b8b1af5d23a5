// The régisseur receipts' windows. No SQL here: TdmEncaissementRegisseur reads and saves.
#include "ledrin/receipts/cash_office/ui/regisseur_windows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/ui/receipt_line_widgets.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::cash_office {

using namespace receipts;

namespace {

constexpr int kAideLigne = 10532;

// The message number wins over the free text: with a number the text is ignored, and with 0 and an
// empty text no box appears at all. Callers can therefore pass a result code straight through.
void avertir(int message, const QString& texte = {}) {
    if (message) MessageDlgQOR(dmMain()->GetMessageTexte(message), mtWarning, mbOKOnly, 0);
    else if (!texte.isEmpty()) MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

}  // namespace

// ---- the line window ----

TfrmDetailLigneEncaissementRegisseur::TfrmDetailLigneEncaissementRegisseur(
    TdmEncaissementRegisseur& dm, const QString& etablissementId, EditionEncaissement& edition, int index, bool lecture,
    Currency montantRecu, const QString& comptePaiement, QWidget* parent)
    : QDialog(parent), dm_(dm), etablissementId_(etablissementId), edition_(edition), index_(index), lecture_(lecture),
      montantRecu_(montantRecu) {
    // The constructor builds the widgets, loads the accounts and receivables, connects the signals
    // and only then fills the fields. Any failure or refusal on the way clears pret_ and returns
    // early, so a caller must test Pret() before exec(), as AjouterLigne and OuvrirLigne do. The
    // edition and the data module are held by reference and must outlive the window.
    setObjectName(QStringLiteral("frmDetailLigneEncaissementRegisseur"));
    // A negative index means a new line and takes precedence over lecture for the title.
    const QString mode = index < 0 ? QString::fromUtf8("Création") : lecture ? QStringLiteral("Visualisation")
                                                                            : QStringLiteral("Modification");
    setWindowTitle(mode + QString::fromUtf8(" d'une ligne d'encaissement régisseur"));
    auto* l = new QVBoxLayout(this);
    rbSansCreance = new QRadioButton(QString::fromUtf8("sans créance"), this);
    rbAvecCreance = new QRadioButton(QString::fromUtf8("avec créance"), this);
    auto* choix = new QHBoxLayout;
    choix->addWidget(rbSansCreance);
    choix->addWidget(rbAvecCreance);
    l->addLayout(choix);
    grpCreance = new QGroupBox(QString::fromUtf8("Créance"), this);
    auto* f = new QFormLayout(grpCreance);
    // The widget pointers are handed in to be created and placed in the group's form. They must
    // exist before chargerCreances, basculer or ChoisirCreance run, since all three use them
    // without a test.
    CreerChoixCreance(grpCreance, f, cbCreance, cbReference, nbcResteARealiser, edTrimestre, lbPrelevement);
    l->addWidget(grpCreance);
    // The receivables offered unfold under the choice; a click on one folds them again.
    pnlCreances = new TExpandPanel(this);
    pnlCreances->SetCanClose(false);
    auto* pl = new QVBoxLayout(pnlCreances);
    // The top margin equals the folded height, so the grid begins below the strip that stays
    // visible when the panel is folded.
    pl->setContentsMargins(2, TCustomExpandPanel::kFoldedHeight, 2, 2);
    grdCreances = CreerGrilleCreances(pnlCreances);
    pl->addWidget(grdCreances);
    pnlCreances->setMinimumHeight(TCustomExpandPanel::kFoldedHeight);
    // The height of 160 is set before MemoriserHauteur is called, because that call is what
    // records the size to unfold to. In the reverse order the panel would remember whatever height
    // it had before.
    pnlCreances->resize(pnlCreances->width(), 160);
    pnlCreances->MemoriserHauteur();
    l->addWidget(pnlCreances);
    // The form is kept in a member because basculer later hides and shows two of its rows, the
    // liaison account and the receivable's account.
    auto* g = formeLiaison_ = new QFormLayout;
    edReference = new QLineEdit(this);
    edReference->setMaxLength(30);
    cbCompte = new QComboBox(this);
    edCompteCreance = new QLineEdit(this);
    edCompteCreance->setReadOnly(true);
    nbcMontant = new TNombreCurrency(this);
    chkRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), this);
    edEtat = new QLineEdit(this);
    edEtat->setReadOnly(true);
    g->addRow(QString::fromUtf8("Référence encaissement"), edReference);
    g->addRow(QStringLiteral("Compte liaison"), cbCompte);
    g->addRow(QStringLiteral("Compte"), edCompteCreance);
    g->addRow(QStringLiteral("Montant"), nbcMontant);
    g->addRow(QString(), chkRecetteExterne);
    g->addRow(QStringLiteral("Etat"), edEtat);
    l->addLayout(g);
    auto* b = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    auto* annuler = new QPushButton(lecture ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    btAide = new QPushButton(QStringLiteral("Aide"), this);
    b->addStretch();
    for (QPushButton* p : {btOK, btAppliquer, annuler, btAide}) b->addWidget(p);
    l->addLayout(b);
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideLigne); }));
    // "Appliquer" exists only for a new line: it takes the line and leaves the window open for the
    // next one, while index_ stays negative so that each press adds rather than replaces.
    btAppliquer->setVisible(index < 0);
    btOK->setVisible(!lecture);
    (index < 0 ? btAppliquer : btOK)->setDefault(true);
    // The box is hidden, not removed: ChoisirCreance still sets it and Prendre still stores its
    // value in the line.
    if (CodeMetropole == QLatin1Char('E')) chkRecetteExterne->hide();

    // An index outside the edition gives a null pointer, and the filling below then follows the
    // path of a new line. The pointer aims into edition_.lignes, so it holds only while that
    // vector is not changed, which is the case throughout this constructor.
    const LigneEdition* editee = index >= 0 && static_cast<std::size_t>(index) < edition_.lignes.size()
                                     ? &edition_.lignes[static_cast<std::size_t>(index)]
                                     : nullptr;
    try {
        comptes_ = dm_.RechercherComptesLiaison(etablissementId_, comptePaiement);
        chargerCreances();
    } catch (const std::exception& x) {
        // The return leaves the signals unconnected and the account list empty. pret_ tells the
        // caller not to run the window in that state.
        dmMain()->GererErreur(x, kTexteErreur, MessageJournal(419),
                              QStringLiteral("TfrmDetailLigneEncaissementRegisseur.FormCreate"));
        pret_ = false;
        return;
    }
    // Items are added in the order of comptes_, so the combo's index is also the index into the
    // vector. Prendre relies on this; sorting the combo or inserting a blank entry would store the
    // wrong account.
    for (const auto& c : comptes_) cbCompte->addItem(c.numero + QStringLiteral(" - ") + c.libelle);
    // Adding the first item to an empty combo selects it, so the selection is taken off again: no
    // account may look chosen before the user or the stored line chooses one.
    cbCompte->setCurrentIndex(-1);

    // From here on synchro_ separates what the user does from what the code does. While it is
    // true, the handlers that test it ignore the signals fired by the code's own filling of the
    // widgets.
    connect(rbSansCreance, &QRadioButton::toggled, this, guarded([this](bool) {
                if (!synchro_) basculer();
            }));
    // The item data of both combos is a position in creances_, not a database id, which is why it
    // goes to ChoisirCreance unchanged. The combos may thus be ordered differently from the
    // vector.
    connect(cbCreance, &QComboBox::activated, this, guarded([this](int i) { ChoisirCreance(cbCreance->itemData(i).toInt()); }));
    // A typed number is trimmed and put in upper case before the search, so " ab123 " finds
    // "AB123". A number that is not offered gives -1, which clears the details of the former
    // receivable instead of leaving them beside a number they do not belong to.
    connect(cbCreance->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
                if (synchro_) return;
                const int i = cbCreance->findText(cbCreance->currentText().trimmed().toUpper());
                ChoisirCreance(i < 0 ? -1 : cbCreance->itemData(i).toInt());
            }));
    connect(cbReference, &QComboBox::activated, this, guarded([this](int i) { ChoisirCreance(cbReference->itemData(i).toInt()); }));
    // Moving through the grid with the keyboard chooses the row but leaves the panel unfolded. Row
    // numbers are used directly as positions in creances_.
    connect(grdCreances, &QTableWidget::currentCellChanged, this, guarded([this](int r, int, int, int) {
                if (!synchro_ && r >= 0) ChoisirCreance(r);
            }));
    // A click on the row that is already current fires no currentCellChanged, so the choice is
    // made here as well before the panel folds.
    connect(grdCreances, &QTableWidget::cellClicked, this, guarded([this](int r, int) {
                ChoisirCreance(r);
                pnlCreances->SetState(esCollapse);
            }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Prendre()) accept();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Appliquer(); }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);

    // The filling below is done under synchro_, so that checking a radio button does not run
    // basculer through its signal. basculer is called by hand instead, exactly once, after the
    // button is set.
    synchro_ = true;
    if (editee) {
        // A line changed by another user, or on a cancelled receivable, is not opened.
        bool inchangee = false, creanceOuverte = true;
        try {
            // A line that was never stored has nothing in the database to compare with and counts
            // as unchanged. The receivable is checked only if the line passed the first control
            // and has one.
            inchangee = !editee->Stockee() || dm_.ControlerLigneEncaissement(*editee);
            if (inchangee && editee->creanceId > 0) creanceOuverte = dm_.ControlerCreance(editee->creanceId);
        } catch (const std::exception& x) {
            dmMain()->GererErreur(x, kTexteErreur, MessageJournal(419),
                                  QStringLiteral("TfrmDetailLigneEncaissementRegisseur.FormCreate"));
            pret_ = false;
            synchro_ = false;
            return;
        }
        if (!inchangee) {
            avertir(240);
            pret_ = false;
            synchro_ = false;
            return;
        }
        if (!creanceOuverte) {
            // Viewing and editing are both refused, but each with its own message number.
            avertir(lecture ? 399 : 302);
            pret_ = false;
            synchro_ = false;
            return;
        }
        affecteInitial_ = editee->montantAffecte;
        const bool avec = !editee->numeroCreance.isEmpty();
        (avec ? rbAvecCreance : rbSansCreance)->setChecked(true);
        synchro_ = false;
        // basculer empties the input and resets the current receivable, so it must come before the
        // stored values are put in. Called afterwards, it would wipe them.
        basculer();
        synchro_ = true;
        if (avec) {
            // The receivable is found by its id, since its position in creances_ depends on the
            // search. If it is not in the list, no choice is made and courante_ stays at -1.
            for (std::size_t i = 0; i < creances_.size(); ++i)
                if (creances_[i].creanceId == editee->creanceId) ChoisirCreance(static_cast<int>(i));
        } else {
            for (std::size_t i = 0; i < comptes_.size(); ++i)
                if (comptes_[i].id == editee->compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
            edReference->setText(editee->reference);
        }
        // The stored choice where the user may make one.
        if (!avec || chkRecetteExterne->isEnabled()) chkRecetteExterne->setChecked(editee->recetteExterne);
        // This must follow ChoisirCreance, which writes its own proposal into the amount. The
        // stored amount then replaces it: with 80 proposed and 50 stored, the window shows 50.
        nbcMontant->SetValue(editee->montant);
        edEtat->setText(LibelleEtat(editee->etat));
    } else {
        // A new line starts as the last one taken: same kind, same account, the receivable's prefix.
        const LigneEdition& derniere = dm_.derniereLigne;
        const bool avec = !derniere.numeroCreance.isEmpty();
        (avec ? rbAvecCreance : rbSansCreance)->setChecked(true);
        synchro_ = false;
        basculer();
        synchro_ = true;
        if (avec) {
            // The window opens on the number, its caret after the prefix kept.
            const QString prefixe = derniere.numeroCreance.left(6);
            cbCreance->setEditText(prefixe);
            // The focus is set now and once more from showEvent, because activating the window can
            // select the text again and the next key would then overwrite the prefix.
            placerSurNumero_ = true;
            surNumero();
        } else {
            for (std::size_t i = 0; i < comptes_.size(); ++i)
                if (comptes_[i].id == derniere.compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
            edReference->setText(derniere.reference);
        }
        nbcMontant->SetValue(place());
        edEtat->setText(LibelleEtat(QStringLiteral("M")));
    }
    synchro_ = false;
    // This comes last, after the calls that enable widgets according to the kind of line. The
    // radio buttons and the amount are disabled nowhere else.
    if (lecture) {
        for (QWidget* w : std::initializer_list<QWidget*>{rbSansCreance, rbAvecCreance, cbCreance, cbReference, grdCreances,
                                                          cbCompte, edReference, nbcMontant, chkRecetteExterne})
            w->setEnabled(false);
    }
}

// The focus on "Numéro", its caret after the prefix kept (what the window's activation selected
// is let go).
void TfrmDetailLigneEncaissementRegisseur::surNumero() {
    cbCreance->setFocus();
    cbCreance->lineEdit()->setCursorPosition(static_cast<int>(cbCreance->currentText().size()));
}

// The flag makes this happen on the first showing only. The zero timer puts the caret in place
// once the events already waiting have been handled, and having this as its context drops the call
// if the window is destroyed before then.
void TfrmDetailLigneEncaissementRegisseur::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!placerSurNumero_) return;
    placerSurNumero_ = false;
    QTimer::singleShot(0, this, [this] { surNumero(); });
}

// What the receipt still leaves to distribute, the edited line's counted part included.
Currency TfrmDetailLigneEncaissementRegisseur::place() const {
    Currency reste = montantRecu_ - edition_.Total();
    if (index_ >= 0 && static_cast<std::size_t>(index_) < edition_.lignes.size())
        reste += edition_.lignes[static_cast<std::size_t>(index_)].montant;
    return reste > Currency() ? reste : Currency();
}

// Errors are left to the two callers, which log them under different message numbers. The search
// runs before synchro_ is touched, so a failed search leaves the flag as it was.
void TfrmDetailLigneEncaissementRegisseur::chargerCreances() {
    const LigneEdition* editee = index_ >= 0 && static_cast<std::size_t>(index_) < edition_.lignes.size()
                                     ? &edition_.lignes[static_cast<std::size_t>(index_)]
                                     : nullptr;
    creances_ = dm_.RechercherCreances(etablissementId_, edition_, editee);
    // The former value is restored rather than false, because the constructor and the window's
    // handlers reach this code with different states of the flag. Filling the grid can change its
    // current cell, which would otherwise choose a receivable nobody asked for.
    const bool ancien = synchro_;
    synchro_ = true;
    RemplirCreances(creances_, cbCreance, cbReference, grdCreances, false);
    // The old position referred to the previous list and could now designate another receivable.
    courante_ = -1;
    synchro_ = ancien;
}

// Switches the window between its two kinds of line. Whatever was entered for the other kind is
// emptied, so that a line never mixes a receivable with a liaison account chosen by hand. It also
// serves Appliquer as a reset between two lines.
void TfrmDetailLigneEncaissementRegisseur::basculer() {
    const bool avec = rbAvecCreance->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbCreance, cbReference, grdCreances}) w->setEnabled(avec && !lecture_);
    grpCreance->setEnabled(avec);
    pnlCreances->setVisible(avec);
    if (avec) pnlCreances->SetState(esCollapse);
    cbCompte->setEnabled(!avec && !lecture_);
    edReference->setEnabled(!avec && !lecture_);
    // The place shows the liaison accounts or the receivable's account, each with its own caption.
    formeLiaison_->setRowVisible(cbCompte, !avec);
    formeLiaison_->setRowVisible(edCompteCreance, avec);
    const bool ancien = synchro_;
    synchro_ = true;
    ViderSaisie();
    chkRecetteExterne->setChecked(false);
    // The box is opened for both kinds here; with a receivable, ChoisirCreance then closes it
    // again unless the user really has the choice.
    chkRecetteExterne->setEnabled(!lecture_);
    courante_ = -1;
    synchro_ = ancien;
    // Without a receivable, the only limit is what the receipt still leaves. With one, the amount
    // waits for ChoisirCreance, which also knows what remains on the receivable.
    if (!avec) nbcMontant->SetValue(place());
}

// All ways of choosing a receivable end here: both combos, the typed number, the grid and the
// proposal made in Prendre. The method brings every other widget into line with the choice. Any
// index outside creances_ means none, and the details are cleared while the text typed in
// cbCreance stays for correction.
void TfrmDetailLigneEncaissementRegisseur::ChoisirCreance(int index) {
    const bool ancien = synchro_;
    synchro_ = true;
    courante_ = index >= 0 && static_cast<std::size_t>(index) < creances_.size() ? index : -1;
    if (courante_ < 0) {
        cbReference->setCurrentIndex(-1);
        nbcResteARealiser->SetValue(Currency());
        edTrimestre->clear();
        edCompteCreance->clear();
        lbPrelevement->hide();
        chkRecetteExterne->setChecked(false);
        synchro_ = ancien;
        return;
    }
    const auto& c = creances_[static_cast<std::size_t>(courante_)];
    nbcResteARealiser->SetValue(c.ResteARealiser());
    // Positions are looked up through the item data, since an entry's place in a combo need not be
    // its place in creances_.
    cbCreance->setCurrentIndex(cbCreance->findData(courante_));
    cbReference->setCurrentIndex(cbReference->findData(courante_));
    // The quarter is shown only for origin "1" and a non-zero id; otherwise the field is emptied,
    // so that the former receivable's quarter does not remain.
    edTrimestre->setText(c.origine == QLatin1String("1") && c.trimestreId ? QString::number(c.trimestreId) : QString());
    lbPrelevement->setVisible(c.SoumisePrelevement());
    edCompteCreance->setText(c.compteNumero);
    // An external revenue, or a revenue order whose recovery order says so; only a revenue order
    // without recovery order leaves the choice to the user.
    const bool ordre = c.origine == QLatin1String("2");
    chkRecetteExterne->setChecked(c.origine == QLatin1String("4") ||
                                  (ordre && c.recetteExterneOrdre == QLatin1String("O")));
    chkRecetteExterne->setEnabled(!lecture_ && ordre && c.ordreRecouvrementId == 0);
    grdCreances->setCurrentCell(courante_, 0);
    // The proposal is limited by both sides. With 80 remaining on the receivable and 50 left on
    // the receipt it is 50; with 30 remaining on the receivable it is 30. Each new choice
    // overwrites an amount typed earlier.
    nbcMontant->SetValue(std::min(c.ResteARealiser(), place()));
    synchro_ = ancien;
}

// Checks the input and puts it into the edition, in memory only. False keeps the window open,
// either because a check refused the line or because the series could not be read. Both OK and
// Appliquer go through here, so they apply the same rules.
bool TfrmDetailLigneEncaissementRegisseur::Prendre() {
    if (lecture_) return false;
    const bool avec = rbAvecCreance->isChecked();
    // The oldest-receivable rule proposes its receivable whatever message is shown first.
    QString propose;
    if (avec && nbcResteARealiser->Value() != Currency()) {
        const QString numero = cbCreance->currentText().trimmed().toUpper();
        // The search takes the number without its first two characters, for example "12345" from
        // "AB12345". Below five characters it is skipped and nothing is proposed.
        if (numero.size() >= 5) {
            // The rule compares the receivable with the receipt's other lines. The edited line is
            // taken out of a copy, so that it is not counted against itself and the edition stays
            // intact if the input is refused.
            std::vector<LigneEdition> autres = edition_.lignes;
            if (index_ >= 0 && static_cast<std::size_t>(index_) < autres.size())
                autres.erase(autres.begin() + index_);
            std::vector<CreanceSerie> serie;
            try {
                serie = dm_.RechercherCreancesSerie(numero.mid(2));
            } catch (const std::exception& x) {
                dmMain()->GererErreur(x, kTexteErreur, MessageJournal(421),
                                      QStringLiteral("TfrmDetailLigneEncaissementRegisseur.RechercherCreance"));
                return false;
            }
            propose = RegleCreanceAncienne(numero, serie, autres);
            if (!propose.isEmpty()) {
                const int i = cbCreance->findText(propose);
                // Choosing the proposal also changes courante_, the remaining amount and the
                // proposed amount. It must precede the control below, which reads all of these as
                // they then stand.
                if (i >= 0) ChoisirCreance(cbCreance->itemData(i).toInt());
            }
        }
    }
    // The code after this control uses courante_ or the combo's index without testing it. A
    // missing receivable or account must therefore be refused here, or the vectors would be read
    // at position -1.
    if (!ControlerLigneSaisie(avec, courante_ >= 0, cbCreance, cbCompte, edReference, nbcMontant,
                              nbcResteARealiser->Value(), propose))
        return false;
    const Currency montant = nbcMontant->Value();
    LigneEdition saisie;
    if (avec) {
        const auto& c = creances_[static_cast<std::size_t>(courante_)];
        saisie.creanceId = c.creanceId;
        saisie.numeroCreance = c.numero;
        saisie.compteId = c.compteId;
        saisie.numeroCompte = c.compteNumero;
        saisie.reference = c.reference;
    } else {
        const auto& g = comptes_[static_cast<std::size_t>(cbCompte->currentIndex())];
        saisie.compteId = g.id;
        saisie.numeroCompte = g.numero;
        saisie.reference = edReference->text().trimmed();
    }
    saisie.montant = montant;
    saisie.recetteExterne = chkRecetteExterne->isChecked();
    // The edition returns the position where the line now stands, which for a new line is not
    // index_. That position is used to read the line back in the form the edition gave it.
    resultat_ = static_cast<int>(edition_.Prendre(index_, saisie));
    // The last line lives in the data module, not in the window, so it outlasts this one: the next
    // new line starts from its kind, account and reference, or from its number's prefix.
    dm_.derniereLigne = edition_.lignes[static_cast<std::size_t>(resultat_)];
    return true;
}

// Takes the line and prepares the window for the next. With a receivable, the list is read again
// because the line just taken is now part of the edition passed to the search. Without one, the
// account and reference stay and only the amount is renewed.
bool TfrmDetailLigneEncaissementRegisseur::Appliquer() {
    if (!Prendre()) return false;
    const QString prefixe = dm_.derniereLigne.numeroCreance.left(6);
    if (!dm_.derniereLigne.numeroCreance.isEmpty()) {
        try {
            chargerCreances();
        } catch (const std::exception& x) {
            dmMain()->GererErreur(x, kTexteErreur, MessageJournal(420),
                                  QStringLiteral("TfrmDetailLigneEncaissementRegisseur.RemplirInfosCreance"));
            // The line is already in the edition at this point, so the result is true even though
            // the list could not be refreshed.
            return true;
        }
        basculer();
        cbCreance->setEditText(prefixe);
        cbCreance->setFocus();
        cbCreance->lineEdit()->setCursorPosition(static_cast<int>(prefixe.size()));
    }
    // The line just taken now counts in the total: after 60 is applied on a receipt of 100 with no
    // other line, 40 is offered next.
    nbcMontant->SetValue(place());
    return true;
}

// ---- the receipt window ----

TfrmDetailEncaissementRegisseur::TfrmDetailEncaissementRegisseur(TdmEncaissementRegisseur& dm, const QString& etablissementId,
                                                                 const QString& etablissementTexte, std::int64_t id,
                                                                 Currency montantLu, const QString& regisseur, bool lecture,
                                                                 QWidget* parent)
    : QDialog(parent), dm_(dm), etablissementId_(etablissementId), id_(id), montantLu_(montantLu), lecture_(lecture) {
    // The window works on a copy of the receipt's lines, edition_, and writes nothing before
    // Enregistrer. As with the line window, a failed or refused reading clears pret_ and returns
    // before the buttons are connected, so the caller has to test Pret() first.
    setObjectName(QStringLiteral("frmDetailEncaissementRegisseur"));
    setWindowTitle((lecture ? QStringLiteral("Visualisation") : QStringLiteral("Modification")) +
                   QString::fromUtf8(" d'un encaissement régisseur"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto* lbEtab = new QLabel(etablissementTexte, this);
    auto* lbRegisseur = new QLabel(regisseur, this);
    auto* lbNumero = new QLabel(this);
    lbEtat = new QLabel(this);
    nbcMontant = new TNombreCurrency(this);
    auto* lbPartie = new QLabel(this);
    auto* lbCompte = new QLabel(this);
    edCheque = new QLineEdit(this);
    edCheque->setMaxLength(15);
    f->addRow(QStringLiteral("Etablissement"), lbEtab);
    f->addRow(QString::fromUtf8("Régisseur"), lbRegisseur);
    f->addRow(QString::fromUtf8("Numéro"), lbNumero);
    f->addRow(QStringLiteral("Etat"), lbEtat);
    lbMotif = new QLabel(this);
    lbMotif->setWordWrap(true);
    f->addRow(QStringLiteral("Motif"), lbMotif);
    f->addRow(QStringLiteral("Montant"), nbcMontant);
    f->addRow(QStringLiteral("Partie versante"), lbPartie);
    f->addRow(QStringLiteral("Compte paiement"), lbCompte);
    f->addRow(QString::fromUtf8("N° chèque"), edCheque);
    l->addLayout(f);
    lvLignesEncaissement = CreerGrilleLignes(this, {QStringLiteral("N° créance"), QStringLiteral("Compte liaison"),
                                                    QStringLiteral("Référence"), QStringLiteral("Montant"),
                                                    QStringLiteral("Etat")});
    l->addWidget(lvLignesEncaissement);
    auto* t = new QFormLayout;
    nbcTotal = new TNombreCurrency(this);
    nbcTotal->setReadOnly(true);
    t->addRow(QStringLiteral("Total"), nbcTotal);
    l->addLayout(t);
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("&Ajouter..."), this);
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer"), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(lecture ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    for (QPushButton* p : {btAjouter, btModifier, btSupprimer, btVisualiser}) b->addWidget(p);
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(annuler);
    l->addLayout(b);
    btOK->setVisible(!lecture);
    btAjouter->setEnabled(!lecture);
    nbcMontant->setReadOnly(lecture);
    edCheque->setReadOnly(lecture);

    std::optional<EncaissementRegisseur> e;
    std::vector<LigneRegisseur> lues;
    try {
        // montantLu is the amount the list showed for this receipt. Passing it along with the id
        // lets a receipt that no longer matches come back empty, which ends in message 275 below.
        e = dm_.ControlerEncaissement(id, montantLu);
        if (e) {
            // The inner block exists so that a failure on the lines is logged under its own number
            // and place, distinct from a failure on the receipt itself.
            try {
                lues = dm_.RechercherLignesEncaissement(id);
            } catch (const std::exception& x) {
                dmMain()->GererErreur(x, kTexteErreur, MessageJournal(420),
                                      QStringLiteral("TfrmDetailEncaissementRegisseur.RemplirListeLignes"));
                pret_ = false;
                return;
            }
        }
    } catch (const std::exception& x) {
        dmMain()->GererErreur(x, kTexteErreur, MessageJournal(419), QStringLiteral("TfrmDetailEncaissementRegisseur.Executer"));
        pret_ = false;
        return;
    }
    if (!e) {
        avertir(275);
        pret_ = false;
        return;
    }
    // Kept for the line windows, whose search for liaison accounts depends on the payment account.
    comptePaiement_ = e->comptePaiement;
    lbNumero->setText(QString::number(e->numero));
    lbEtat->setText(LibelleEtat(e->etat));
    nbcMontant->SetValue(e->montant);
    lbPartie->setText(e->partieVersante);
    lbCompte->setText(e->comptePaiement + QStringLiteral(" - ") + e->compteLibelle);
    edCheque->setText(e->numeroCheque.left(15));
    // Reasons are kept twice: by line id for the tooltips in AfficherLignes, and once per distinct
    // text for the header. Three lines with the reasons A, A and B give two lines of text, and
    // with no reason the whole row is hidden.
    QStringList motifs;
    for (const auto& x : lues)
        if (!x.motif.isEmpty()) {
            motifs_[x.id] = x.motif;
            if (!motifs.contains(x.motif)) motifs << x.motif;
        }
    lbEtat->setToolTip(motifs.join(QLatin1Char('\n')));
    lbMotif->setText(motifs.join(QLatin1Char('\n')));
    f->setRowVisible(lbMotif, !motifs.isEmpty());
    edition_ = EditionDe(lues);
    AfficherLignes();

    // Viewing needs only a selected line; changing and removing also need the window to be open
    // for editing. The function is run once by hand below, since no selection signal has arrived
    // yet to set the initial state.
    auto selection = [this] {
        const bool choisie = ligneCourante() >= 0;
        btVisualiser->setEnabled(choisie);
        btModifier->setEnabled(choisie && !lecture_);
        btSupprimer->setEnabled(choisie && !lecture_);
    };
    connect(lvLignesEncaissement, &QTableWidget::itemSelectionChanged, this, guarded(selection));
    selection();
    // The shared helper receives the window's actions as callbacks, so the rules on read-only mode
    // and newer receivables stay in the methods below, whichever button leads to them.
    RelierBoutonsLignes(this, lvLignesEncaissement, lecture_, btAjouter, btModifier, btVisualiser, btSupprimer, btOK,
                        annuler,
                        {[this] { return ligneCourante(); }, [this] { AjouterLigne(); },
                         [this](int index, bool vue) { OuvrirLigne(index, vue); },
                         [this](int index) { return SupprimerLigne(index); }, [this] { return Enregistrer(); }});
    MenuLignes(lvLignesEncaissement, btAjouter, btModifier, btSupprimer, btVisualiser);
}

int TfrmDetailEncaissementRegisseur::ligneCourante() const { return LigneCourante(lvLignesEncaissement, edition_.lignes.size()); }

void TfrmDetailEncaissementRegisseur::AfficherLignes() {
    AfficherLignesEncaissement(lvLignesEncaissement, edition_.lignes, LibelleEtat, false);
    // A line still "A modifier" says why on its state.
    for (std::size_t i = 0; i < edition_.lignes.size(); ++i) {
        const LigneEdition& x = edition_.lignes[i];
        const auto m = motifs_.find(x.id);
        if (x.etat != QLatin1String("R") || m == motifs_.end()) continue;
        // The cell may not exist, in which case item() returns null and the tooltip is simply left
        // out.
        if (QTableWidgetItem* etat = lvLignesEncaissement->item(static_cast<int>(i), 5)) etat->setToolTip(m->second);
    }
    nbcTotal->SetValue(edition_.Total());
}

// Shows the message itself and returns true when the action must stop, so callers only have to
// leave. A negative index is never blocked here; the callers deal with it.
bool TfrmDetailEncaissementRegisseur::plusRecente(int index) {
    if (index < 0 || !CreancePlusRecenteUtilisee(edition_.lignes, static_cast<std::size_t>(index))) return false;
    MessageDlgQOR(kCreancePlusRecente, mtWarning, mbOKOnly, 0);
    return true;
}

void TfrmDetailEncaissementRegisseur::AjouterLigne() {
    if (lecture_) return;
    // The amount passed is the one now typed in the receipt window, not the one stored, so the
    // line window distributes what the user is about to save.
    TfrmDetailLigneEncaissementRegisseur d(dm_, etablissementId_, edition_, -1, false, nbcMontant->Value(), comptePaiement_, this);
    if (d.Pret()) d.exec();
    // A new line on the receivable of a removed line updates the stored row.
    edition_.ReprendreRetirees();
    // The result of exec() is not consulted: "Appliquer" may have added several lines before the
    // window was cancelled, and these must be shown too.
    AfficherLignes();
}

void TfrmDetailEncaissementRegisseur::OuvrirLigne(int index, bool lecture) {
    if (index < 0) return;
    // The rule on newer receivables applies to changes only; any line can be viewed, even in a
    // read-only receipt.
    if (!lecture && (lecture_ || plusRecente(index))) return;
    TfrmDetailLigneEncaissementRegisseur d(dm_, etablissementId_, edition_, index, lecture, nbcMontant->Value(), comptePaiement_,
                                           this);
    if (d.Pret()) d.exec();
    AfficherLignes();
}

// The tests that need no database come first, then the question, and only for a stored line the
// check that nobody else has changed it. With demander false the question is skipped but the other
// checks remain.
bool TfrmDetailEncaissementRegisseur::SupprimerLigne(int index, bool demander) {
    if (lecture_ || index < 0 || plusRecente(index)) return false;
    if (demander && MessageDlgQOR(dmMain()->GetMessageTexte(257), mtConfirmation, mbYesNo, 0) != mrYes) return false;
    const LigneEdition& l = edition_.lignes[static_cast<std::size_t>(index)];
    if (l.Stockee() && !dm_.ControlerLigneEncaissement(l)) {
        avertir(240);
        return false;
    }
    // The line leaves the edition only; the database follows when the receipt is saved. The
    // reference l must not be used after this call, because the vector it points into has changed.
    edition_.Retirer(static_cast<std::size_t>(index));
    AfficherLignes();
    return true;
}

// The result tells whether the window may close. In read-only mode there is nothing to save and it
// is true at once.
bool TfrmDetailEncaissementRegisseur::Enregistrer() {
    if (lecture_) return true;
    ResultatEnregistrement r;
    try {
        // Both amounts are sent: montantLu_, as it was read, and the one now typed. The former
        // lets the data module compare with the stored receipt, so it must not be replaced by the
        // new value.
        r = dm_.EnregistrerEncaissement(id_, montantLu_, nbcMontant->Value(), edCheque->text(), edition_);
    } catch (const std::exception& e) {
        // Nothing was written; the window keeps what was typed.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(394), QStringLiteral("TfrmDetailEncaissementRegisseur.Enregistrer"));
        return false;
    }
    if (r.Ok()) return true;
    // Refused: nothing was written, and the window keeps what was typed for a correction.
    if (r.texte.isEmpty()) avertir(r.message);
    else MessageDlgQOR(r.texte, mtCustom, mbOKOnly, 0);
    nbcMontant->setFocus();
    return false;
}

// ---- the list ----

TfrmVisuEncaissementRegisseur::TfrmVisuEncaissementRegisseur(QWidget* parent) : TfrmModeleVisu(parent) {
    // The combos depend on one another: the establishment decides the régisseurs, the régisseur
    // decides the cheque numbers, and each change ends in a new reading of the list. chargement_
    // holds back the handlers while code fills a combo, so that one change does not read the list
    // several times.
    setObjectName(QStringLiteral("frmVisuEncaissementRegisseur"));
    MenuPropre(QString::fromUtf8("Encaissements régisseur"));
    // Receipts come from the cash office: none is added here.
    RetirerActions({ActionAjouter});
    chargement_ = true;
    dm_ = std::make_unique<TdmEncaissementRegisseur>(*dmMain(), ContexteSession());
    // The grid's source now points into dm_, which the destructor has to undo before dm_ goes
    // away.
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    lbSelection->setText(QStringLiteral("Etablissement"));
    lbAtteindre->setText(QString::fromUtf8("N° chèque"));
    cbRegisseur = new QComboBox(pnSelection);
    cbRegisseur->setObjectName(QStringLiteral("cbRegisseur"));
    cbRegisseur->setGeometry(cbSearch->geometry());
    lbRegisseur = new QLabel(QString::fromUtf8("&Régisseur"), pnSelection);
    lbRegisseur->setObjectName(QStringLiteral("lbRegisseur"));
    lbRegisseur->setBuddy(cbRegisseur);
    lbRegisseur->adjustSize();
    lbRegisseur->hide();
    cbNumCheque = new QComboBox(pnSelection);
    cbNumCheque->setObjectName(QStringLiteral("cbNumCheque"));
    cbNumCheque->setGeometry(edAtteindre->geometry());
    // The cheque number is chosen from its list, never typed: the template's box stays away.
    edAtteindre->setEnabled(false);
    edAtteindre->hide();
    cbTri->clear();
    cbTri->addItems({QString::fromUtf8("Numéro d'encaissement"), QStringLiteral("Partie versante")});
    cbSelection->clear();
    etablissements_ = dm_->RechercherEtablissements();
    for (const auto& e : etablissements_) cbSelection->addItem(e.id + QStringLiteral(" - ") + e.patronyme);
    // The first establishment is the fallback, set before the search for one with receipts
    // waiting. If that search fails, the window still opens on a valid choice.
    int premier = etablissements_.empty() ? -1 : 0;
    try {
        if (!etablissements_.empty()) premier = dm_->PremierEnAttente(etablissements_);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("TfrmVisuEncaissementRegisseur.FormCreate"));
    }
    cbSelection->setCurrentIndex(premier);
    // cbRegisseur occupies the place of the template's search box, which is therefore hidden again
    // at every change of establishment.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                cbSearch->hide();
                if (!chargement_) etablissementChange();
            }));
    connect(cbRegisseur, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) regisseurChange();
            }));
    for (QComboBox* c : {cbNumCheque, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) Actualiser();
                }));
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    // Column 2 is "Partie versante", the one that RedimensionnerColonne stretches in RefreshData.
    SetColumnToResize(2);
    chargement_ = false;
    // The index was set before the signal was connected, so the first filling has to be started by
    // hand.
    etablissementChange();
}

// The grid lets go of the query before it is closed. dm_ is destroyed after this body and the base
// class later still, so without the detachment the base would be left pointing at a query that no
// longer exists.
TfrmVisuEncaissementRegisseur::~TfrmVisuEncaissementRegisseur() {
    dsGrilleVisu->SetDataset(nullptr);
    dm_->qrGrilleVisu.Close();
}

TfrmVisuEncaissementRegisseur* TfrmVisuEncaissementRegisseur::ShowCreate(const QString& caption, TFormMode mode) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuEncaissementRegisseur>(caption, mode, voSelectionner | voTrier | voAtteindre);
    if (w) {
        w->cbSearch->hide();
        // The label is centred on the height of the selection box: with the box at 10, 24 high,
        // and a label 14 high, it goes to 10 + (24 - 14) / 2 = 15. The hidden search box still
        // supplies the horizontal position.
        w->lbRegisseur->move(w->cbSearch->x(), w->cbSelection->y() + (w->cbSelection->height() - w->lbRegisseur->height()) / 2);
        // Placed from the label's right edge, so the label has to be moved first.
        w->cbRegisseur->move(w->lbRegisseur->geometry().right() + 6, w->cbSelection->y());
        w->lbRegisseur->show();
        w->cbNumCheque->move(w->edAtteindre->pos());
        w->cbRegisseur->show();
        w->cbNumCheque->show();
    }
    return w;
}

// The combo was filled in the order of etablissements_, so its index designates the entry. Without
// a choice the id is empty, which etablissementChange takes as a reason not to search for
// régisseurs.
QString TfrmVisuEncaissementRegisseur::EtablissementChoisi() const {
    const int i = cbSelection->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < etablissements_.size() ? etablissements_[static_cast<std::size_t>(i)].id
                                                                           : QString();
}

// Without a choice the result is -1, and regisseurChange looks for cheque numbers only for an id
// above zero.
std::int64_t TfrmVisuEncaissementRegisseur::RegisseurChoisi() const {
    const int i = cbRegisseur->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < regisseurs_.size() ? regisseurs_[static_cast<std::size_t>(i)].id : -1;
}

void TfrmVisuEncaissementRegisseur::etablissementChange() {
    chargement_ = true;
    cbRegisseur->clear();
    regisseurs_.clear();
    int premier = -1;
    try {
        if (!EtablissementChoisi().isEmpty()) regisseurs_ = dm_->RechercherRegisseurs(EtablissementChoisi());
        // The fallback is set before the second search. If that one fails, the régisseurs already
        // read are still offered with the first chosen; if the first search fails, the list is
        // empty and the index is -1.
        premier = regisseurs_.empty() ? -1 : 0;
        if (!regisseurs_.empty()) premier = dm_->PremierEnAttente(EtablissementChoisi(), regisseurs_);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(417), QStringLiteral("TfrmVisuEncaissementRegisseur.RemplirRegisseurs"));
    }
    for (const auto& r : regisseurs_) cbRegisseur->addItem(r.nom);
    cbRegisseur->setCurrentIndex(premier);
    chargement_ = false;
    // The combo's signal was ignored while chargement_ was set, so the next step of the chain is
    // called directly, even when there is no régisseur.
    regisseurChange();
}

void TfrmVisuEncaissementRegisseur::regisseurChange() {
    chargement_ = true;
    cbNumCheque->clear();
    // The empty first entry means that no cheque number is chosen. It is added before the search,
    // so it is there even if the search fails and index 0 is always valid.
    cbNumCheque->addItem(QString());
    try {
        if (RegisseurChoisi() > 0) cbNumCheque->addItems(dm_->RechercherNumCheques(EtablissementChoisi(), RegisseurChoisi()));
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(419), QStringLiteral("TfrmVisuEncaissementRegisseur.RemplirNumCheques"));
    }
    cbNumCheque->setCurrentIndex(0);
    chargement_ = false;
    Actualiser();
}

void TfrmVisuEncaissementRegisseur::RefreshData() {
    // While the combos are being filled their choices do not yet belong together, so a reading
    // asked for in the meantime is dropped.
    if (chargement_) return;
    try {
        RelireListe([&] {
            // A combo without a selection gives -1, which is brought to 0, the first sort order.
            dm_->OuvrirGrilleVisu(EtablissementChoisi(), RegisseurChoisi(), std::max(0, cbTri->currentIndex()),
                                  cbNumCheque->currentText());
        });
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("TfrmVisuEncaissementRegisseur.RefreshData"));
    }
    // This and the settings below also run after a failed reading, so that the grid and the
    // actions reflect the state the query is really in.
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"Id", "Numéro", "Partie versante", "Montant", "Compte de paiement", "Date",
                                         "N° chèque", "Etat", "", "Motif"};
    for (int c = 0; c < 10; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    for (int c : {0, 8}) h->setSectionHidden(c, true);
    syncGridToDataset();
    // Why a receipt waits is read whole, within reason; "Partie versante" takes what is left.
    DBGrid_VisuListe->resizeColumnToContents(9);
    // The width follows the content up to 380: a reason needing 520 is cut to 380, while one
    // needing 200 keeps 200. The remaining width is shared out afterwards, so this must come
    // before RedimensionnerColonne.
    h->resizeSection(9, std::min(h->sectionSize(9), 380));
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Runs at each change of row and after each reading. Viewing and printing need only a row;
// changing and deleting also need the window in read-write mode.
void TfrmVisuEncaissementRegisseur::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite;
    const bool lignes = dm_->qrGrilleVisu.Active() && !dm_->qrGrilleVisu.IsEmpty();
    ActionAjouter->setEnabled(false);
    ActionModifier->setEnabled(rw && lignes);
    ActionSupprimer->setEnabled(rw && lignes);
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
}

Currency TfrmVisuEncaissementRegisseur::montantCourant() {
    auto& q = dm_->qrGrilleVisu;
    // Minus one unit stands for "no row", so it cannot be confused with a receipt whose amount is
    // zero.
    if (!q.Active() || q.IsEmpty()) return Currency::fromUnits(-1);
    return q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
}

void TfrmVisuEncaissementRegisseur::ouvrir(bool lecture) {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    // Read before the window opens, because it is compared afterwards with the number in the
    // window to decide whether the cheque list must be rebuilt.
    const QString cheque = dm_->qrGrilleVisu.FieldByName(QStringLiteral("NUMERO_CHEQUE")).AsString().trimmed();
    TfrmDetailEncaissementRegisseur d(*dm_, EtablissementChoisi(), cbSelection->currentText(), id, montantCourant(),
                                      cbRegisseur->currentText(), lecture, this);
    if (!d.Pret()) return;
    d.exec();
    if (lecture) return;
    if (d.NumeroCheque().trimmed() != cheque) {
        const QString choisi = cbNumCheque->currentText();
        chargement_ = true;
        cbNumCheque->clear();
        cbNumCheque->addItem(QString());
        cbNumCheque->addItems(dm_->RechercherNumCheques(EtablissementChoisi(), RegisseurChoisi()));
        // The former filter is chosen again if its number still exists. Otherwise findText gives
        // -1, and the maximum with 0 falls back on the empty entry.
        cbNumCheque->setCurrentIndex(std::max(0, cbNumCheque->findText(choisi)));
        chargement_ = false;
    }
    RefreshData();
    // Reading the list again loses the current row, so the receipt just handled is looked up by
    // its id.
    Positionner(id);
}

void TfrmVisuEncaissementRegisseur::Modify() {
    if (FormMode() == fmReadWrite) ouvrir(false);
}

void TfrmVisuEncaissementRegisseur::View() { ouvrir(true); }

void TfrmVisuEncaissementRegisseur::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    if (MessageDlgQOR(dmMain()->GetMessageTexte(254), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The neighbour's id has to be taken while the row is still there; after the deletion the
    // cursor could no longer tell which one followed.
    const std::int64_t suivant = GetIdSuivant();
    int r = 0;
    try {
        // The displayed amount goes with the id, so that the data module can compare it with the
        // stored receipt. Zero means deleted, and any other result is a message number.
        r = dm_->SupprimerEncaissement(id, montantCourant());
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(394), QStringLiteral("TfrmVisuEncaissementRegisseur.Delete"));
        RefreshData();
        return;
    }
    // Three of the refusals are shown under the common message 240; another code, 300 for
    // instance, is shown as it is.
    if (r != 0) avertir(r == 229 || r == 219 || r == 276 ? 240 : r);
    RefreshData();
    // After a refusal the list is read again but the cursor is not sent to the next receipt, since
    // the one chosen was not deleted.
    if (r == 0) Positionner(suivant);
}

void TfrmVisuEncaissementRegisseur::Print() {
    const auto regie = dm_->RechercherEnTeteListe(EtablissementChoisi(), RegisseurChoisi());
    Currency total;
    // total is filled by this call through its reference, so it must come before the report is
    // created. The report is given the data by reference; q is declared first and is therefore
    // destroyed after it.
    auto q = dm_->RechercherDonneesReport(EtablissementChoisi(), cbNumCheque->currentText(), std::max(0, cbTri->currentIndex()),
                                          RegisseurChoisi(), total);
    // Without a heading for the régisseur, an empty one is used and the list can still be printed.
    auto etat = CreerListeEncaissementsRegisseur(*q, TEntetePage::Courant(), regie.value_or(EnTeteListe{}), total);
    report::ui::preview(*etat, this);
    RefreshData();
}

// Ties the menu action to the list window. Until this has been called, the main form has no opener
// from here for that action, so it belongs to the start-up of the application.
void RegisterRegisseurReceiptWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEncRegisseurAttente"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuEncaissementRegisseur::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::cash_office
