// The pending online receipt's dialogs. No SQL here: TdmEncaissementTP reads and saves.
#include "ledrin/online_payments/ui/receipt_dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receipts/ui/receipt_line_widgets.h"

namespace qor::ledrin::online_payments {

using namespace receipts;

namespace {

// Shows the stored message of that number with an OK button only.
void avertir(int message) { MessageDlgQOR(dmMain()->GetMessageTexte(message), mtWarning, mbOKOnly, 0); }


}  // namespace

// ---- the line dialog ----

TfrmDetailLigneEncaissementTP::TfrmDetailLigneEncaissementTP(TdmEncaissementTP& dm, const QString& etablissementId,
                                                             std::int64_t encaissementId, EditionEncaissementTP& edition,
                                                             int index, bool lecture, Currency montantRecu,
                                                             const QString& comptePaiement, const QString& nomEleve,
                                                             QWidget* parent)
    : QDialog(parent), dm_(dm), etablissementId_(etablissementId), encaissementId_(encaissementId), edition_(edition),
      index_(index >= 0 && static_cast<std::size_t>(index) < edition.lignes.size() ? index : -1), lecture_(lecture),
      montantRecu_(montantRecu), nomEleve_(nomEleve) {
    // An index outside the lines has already become -1, which means a new line throughout this
    // class: with 3 lines, 0 to 2 edit a line and 3 creates one.
    setObjectName(QStringLiteral("frmDetailLigneEncaissementTP"));
    const QString mode = index_ < 0 ? QStringLiteral("Création") : lecture ? QStringLiteral("Visualisation")
                                                                          : QStringLiteral("Modification");
    setWindowTitle(mode + QStringLiteral(" d'une ligne d'encaissement TP"));
    auto* l = new QVBoxLayout(this);
    rbSansCreance = new QRadioButton(QStringLiteral("sans créance"), this);
    rbAvecCreance = new QRadioButton(QStringLiteral("avec créance"), this);
    auto* choix = new QHBoxLayout;
    choix->addWidget(rbSansCreance);
    choix->addWidget(rbAvecCreance);
    l->addLayout(choix);
    auto* groupe = new QGroupBox(QStringLiteral("Créance"), this);
    auto* f = new QFormLayout(groupe);
    // Creates the receivable's widgets in the members passed here; ChoisirCreance fills them
    // later.
    CreerChoixCreance(groupe, f, cbCreance, cbReference, nbcResteARealiser, edTrimestre, lbPrelevement);
    l->addWidget(groupe);
    grdCreances = CreerGrilleCreances(this);
    l->addWidget(grdCreances);
    auto* g = new QFormLayout;
    edReference = new QLineEdit(this);
    edReference->setMaxLength(30);
    cbCompte = new QComboBox(this);
    edCompteCreance = new QLineEdit(this);
    edCompteCreance->setReadOnly(true);
    nbcMontant = new TNombreCurrency(this);
    edEtat = new QLineEdit(this);
    edEtat->setReadOnly(true);
    g->addRow(QStringLiteral("Référence encaissement"), edReference);
    g->addRow(QStringLiteral("Compte liaison"), cbCompte);
    g->addRow(QStringLiteral("Compte"), edCompteCreance);
    g->addRow(QStringLiteral("Montant"), nbcMontant);
    g->addRow(QStringLiteral("Etat"), edEtat);
    l->addLayout(g);
    auto* b = new QHBoxLayout;
    btAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(lecture ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    b->addStretch();
    for (QPushButton* p : {btAppliquer, btOK, annuler}) b->addWidget(p);
    l->addLayout(b);
    // "Appliquer" takes the line and keeps the dialog open for the next one, so it exists only for
    // a new line, where it is also the default button.
    btAppliquer->setVisible(index_ < 0 && !lecture);
    btOK->setVisible(!lecture);
    (index_ < 0 ? btAppliquer : btOK)->setDefault(true);

    // cbCompte is filled in the order of comptes_, and Valider uses the combo's index to read
    // comptes_ directly. Sorting or filtering one without the other would store the wrong account.
    comptes_ = dm_.ChargerComptesLiaison(etablissementId_, comptePaiement);
    for (const auto& c : comptes_) cbCompte->addItem(c.numero + QStringLiteral(" - ") + c.libelle);
    cbCompte->setCurrentIndex(-1);
    chargerCreances();

    // One connection is enough: the two buttons exclude each other, so this one toggles whichever
    // is clicked. Connecting both would run basculer twice.
    connect(rbSansCreance, &QRadioButton::toggled, this, guarded([this](bool) {
                if (!synchro_) basculer();
            }));
    // The item data holds the receivable's index in creances_, so the position in the combo does
    // not matter.
    connect(cbCreance, &QComboBox::activated, this,
            guarded([this](int i) { ChoisirCreance(cbCreance->itemData(i).toInt()); }));
    // A typed number is looked up when the field is left; an unknown one gives -1, which clears
    // the current choice.
    connect(cbCreance->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
                if (!synchro_) ChoisirCreance(IndexCreance(cbCreance->currentText()));
            }));
    connect(cbReference, &QComboBox::activated, this,
            guarded([this](int i) { ChoisirCreance(cbReference->itemData(i).toInt()); }));
    // Grid rows follow the order of creances_, so the row is the index. A negative row means the
    // grid has no current cell.
    connect(grdCreances, &QTableWidget::currentCellChanged, this, guarded([this](int r, int, int, int) {
                if (!synchro_ && r >= 0) ChoisirCreance(r);
            }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Appliquer(); }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);

    // Held while the initial values are loaded, so that the handlers connected above do not react
    // to them. basculer is therefore called by hand below.
    synchro_ = true;
    if (index_ >= 0) {
        // A line with id -1 has no stored row to compare with, so the check for another user's
        // change is skipped for it.
        const LigneEncaissementTP editee = edition_.lignes[static_cast<std::size_t>(index_)];
        // A line another user changed, or one on a cancelled receivable, is not opened.
        if (editee.id != -1 && !dm_.LigneInchangee(encaissementId_, editee)) {
            avertir(240);
            pret_ = false;
            return;
        }
        if (editee.creanceId != 0 && !dm_.CreanceValide(editee.creanceId)) {
            avertir(lecture ? 399 : 302);
            pret_ = false;
            return;
        }
        // The receivable's number, not its id, decides which of the two kinds the line is.
        const bool avec = !editee.numeroCreance.isEmpty();
        (avec ? rbAvecCreance : rbSansCreance)->setChecked(true);
        // Has to come before the values are loaded, because it empties the entry fields.
        basculer();
        if (avec) {
            ChoisirCreance(IndexCreance(editee.numeroCreance));
        } else {
            for (std::size_t i = 0; i < comptes_.size(); ++i)
                if (comptes_[i].id == editee.compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
            edReference->setText(editee.reference);
        }
        // Set after ChoisirCreance, which proposes an amount of its own; the line's own amount
        // must replace it.
        nbcMontant->SetValue(editee.montant);
        edEtat->setText(LibelleEtat(editee.etat));
    } else {
        // A new line starts as the last one taken: same kind, same account, the receivable's prefix.
        const LigneEncaissementTP& derniere = dm_.derniereLigne;
        const bool avec = !derniere.numeroCreance.isEmpty();
        (avec ? rbAvecCreance : rbSansCreance)->setChecked(true);
        basculer();
        if (avec) {
            // Only the text is set, so no receivable is chosen yet: the user completes the number
            // or picks from a list.
            cbCreance->setEditText(derniere.numeroCreance.left(6));
            for (int i = 0; i < cbReference->count(); ++i)
                if (!nomEleve_.isEmpty() && cbReference->itemText(i).startsWith(nomEleve_, Qt::CaseInsensitive)) {
                    // Shows the first reference that starts with the pupil's name. Setting the
                    // index from code does not emit activated, so courante_ stays -1 until the
                    // user makes a choice.
                    cbReference->setCurrentIndex(i);
                    break;
                }
        } else {
            for (std::size_t i = 0; i < comptes_.size(); ++i)
                if (comptes_[i].id == derniere.compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
            edReference->setText(derniere.reference);
        }
        // Proposes all that the receipt still has to spread.
        nbcMontant->SetValue(place());
        edEtat->setText(LibelleEtat(QStringLiteral("M")));
    }
    synchro_ = false;
    if (lecture) {
        for (QWidget* w : std::initializer_list<QWidget*>{rbSansCreance, rbAvecCreance, cbCreance, cbReference, grdCreances,
                                                          cbCompte, edReference, nbcMontant})
            w->setEnabled(false);
    }
}

// What the receipt still leaves to spread, the edited line's own amount counted back.
Currency TfrmDetailLigneEncaissementTP::place() const { return edition_.MontantRestant(montantRecu_, index_); }

// Ignores case and surrounding spaces. The -1 for an unknown number can go straight to
// ChoisirCreance, which takes it as no choice.
int TfrmDetailLigneEncaissementTP::IndexCreance(const QString& numero) const {
    const QString n = numero.trimmed();
    for (std::size_t i = 0; i < creances_.size(); ++i)
        if (creances_[i].numero.compare(n, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// The lines in progress and the edited index go with the request, so the list has to be loaded
// again once a line is taken. courante_ is reset because it pointed into the list just replaced.
// The flag is restored, not cleared, since a caller may already hold it.
void TfrmDetailLigneEncaissementTP::chargerCreances() {
    creances_ = dm_.ChargerCreances(etablissementId_, edition_, index_);
    const bool ancien = synchro_;
    synchro_ = true;
    RemplirCreances(creances_, cbCreance, cbReference, grdCreances, true);
    courante_ = -1;
    synchro_ = ancien;
}

// Switches the form between its two kinds. With a receivable, the account and the reference come
// from it and cannot be typed; without one, the user picks the account and types the reference.
// Whatever was entered for the other kind is dropped.
void TfrmDetailLigneEncaissementTP::basculer() {
    const bool avec = rbAvecCreance->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbCreance, cbReference, grdCreances}) w->setEnabled(avec && !lecture_);
    grdCreances->setVisible(avec);
    cbCompte->setEnabled(!avec && !lecture_);
    edReference->setReadOnly(avec);
    cbCompte->setVisible(!avec);
    edCompteCreance->setVisible(avec);
    const bool ancien = synchro_;
    synchro_ = true;
    ViderSaisie();
    courante_ = -1;
    synchro_ = ancien;
    // With a receivable the amount waits for the choice, as it also depends on what that
    // receivable has left.
    if (!avec) nbcMontant->SetValue(place());
}

// The combos, the grid and Valider all choose through here, so the widgets agree with courante_.
// The flag is needed because setCurrentCell below fires the grid's handler, which would call this
// method again.
void TfrmDetailLigneEncaissementTP::ChoisirCreance(int index) {
    const bool ancien = synchro_;
    synchro_ = true;
    courante_ = index >= 0 && static_cast<std::size_t>(index) < creances_.size() ? index : -1;
    // No choice: the details are emptied, but the text typed in cbCreance and the amount are left
    // alone, so a half-typed number is not lost.
    if (courante_ < 0) {
        cbReference->setCurrentIndex(-1);
        nbcResteARealiser->SetValue(Currency());
        edTrimestre->clear();
        edCompteCreance->clear();
        edReference->clear();
        lbPrelevement->hide();
        synchro_ = ancien;
        return;
    }
    const auto& c = creances_[static_cast<std::size_t>(courante_)];
    nbcResteARealiser->SetValue(c.ResteARealiser());
    cbCreance->setCurrentIndex(cbCreance->findData(courante_));
    cbReference->setCurrentIndex(cbReference->findData(courante_));
    // Stays empty for the other origins and for a zero trimestreId.
    edTrimestre->setText(c.origine == QLatin1String("1") && c.trimestreId ? QString::number(c.trimestreId) : QString());
    lbPrelevement->setVisible(c.SoumisePrelevement());
    edCompteCreance->setText(c.compteNumero);
    edReference->setText(c.reference);
    grdCreances->setCurrentCell(courante_, 0);
    // The smaller of the two limits: with 120.00 left on the receivable and 80.00 left on the
    // receipt it proposes 80.00; with 50.00 left on the receivable, 50.00.
    nbcMontant->SetValue(std::min(c.ResteARealiser(), place()));
    synchro_ = ancien;
}

// Checks the entry and puts it into the edition in memory; the database is written only when the
// receipt dialog saves. On false the edition is unchanged and the dialog stays open.
bool TfrmDetailLigneEncaissementTP::Valider() {
    if (lecture_) return false;
    const bool avec = rbAvecCreance->isChecked();
    // The oldest-first rule proposes its receivable whatever message is shown first.
    QString propose;
    // What is left reads zero when ChoisirCreance found no receivable, so the rule is not applied
    // then.
    if (avec && !nbcResteARealiser->Value().isZero()) {
        const QString numero = cbCreance->currentText().trimmed().toUpper();
        if (SerieAncienneDAbord(numero)) {
            // The edited line is taken out of the copy, so that its own use of a receivable does
            // not count against it.
            std::vector<LigneEncaissementTP> autres = edition_.lignes;
            if (index_ >= 0) autres.erase(autres.begin() + index_);
            // The search takes the number without its first two characters: "AB123456" is searched
            // as "123456".
            propose = PlusAncienneCreanceProposee(
                numero, dm_.ChercherCreancesAnterieures(etablissementId_, numero.mid(2), edition_), autres);
            // Choosing the proposed receivable changes courante_, the amount and what is left, and
            // the check below reads those new values. One that is not in the list leaves the form
            // as it was, but its number still goes to the check.
            if (!propose.isEmpty() && IndexCreance(propose) >= 0) ChoisirCreance(IndexCreance(propose));
        }
    }
    // The lines below index creances_ and comptes_ directly, so they depend on this check refusing
    // an entry without a chosen receivable or account.
    if (!ControlerLigneSaisie(avec, courante_ >= 0, cbCreance, cbCompte, edReference, nbcMontant,
                              nbcResteARealiser->Value(), propose))
        return false;
    const Currency montant = nbcMontant->Value();
    LigneEncaissementTP saisie;
    if (avec) {
        const auto& c = creances_[static_cast<std::size_t>(courante_)];
        saisie.creanceId = c.creanceId;
        saisie.numeroCreance = c.numero;
        saisie.compteId = c.compteId;
        saisie.numeroCompte = c.compteNumero;
        saisie.reference = c.reference;
        saisie.recetteExterne = c.origine == QLatin1String("4");
    } else {
        const auto& g = comptes_[static_cast<std::size_t>(cbCompte->currentIndex())];
        saisie.compteId = g.id;
        saisie.numeroCompte = g.numero;
        saisie.reference = edReference->text().trimmed();
    }
    saisie.montant = montant;
    // From here on the returned position is used, not index_, which is -1 for a new line.
    const std::size_t pris = edition_.Prendre(index_, saisie);
    // A new line on the receivable of a stored line taken out takes that row over.
    if (index_ < 0) edition_.Reprendre(pris);
    resultat_ = static_cast<int>(pris);
    // Copied once the line has its final content. It lives in the data module, so the next new
    // line starts from it, even in a dialog opened later for another receipt.
    dm_.derniereLigne = edition_.lignes[pris];
    return true;
}

// index_ stays -1 after a success, so each further call takes another new line.
bool TfrmDetailLigneEncaissementTP::Appliquer() {
    if (!Valider()) return false;
    const QString prefixe = dm_.derniereLigne.numeroCreance.left(6);
    if (!dm_.derniereLigne.numeroCreance.isEmpty()) {
        // The line just taken changes what the receivables have left. The order counts: reload,
        // empty the form, then put the prefix back, since basculer would erase it.
        chargerCreances();
        basculer();
        cbCreance->setEditText(prefixe);
        cbCreance->setFocus();
        // The cursor goes after the prefix, ready for the rest of the number.
        cbCreance->lineEdit()->setCursorPosition(static_cast<int>(prefixe.size()));
        nbcMontant->SetValue(Currency());
    } else {
        // Without a receivable the account and the reference stay, and only the amount moves on:
        // after 30.00 taken out of 100.00, it proposes 70.00.
        nbcMontant->SetValue(place());
    }
    return true;
}

// ---- the receipt dialog ----

TfrmDetailEncaissementTP::TfrmDetailEncaissementTP(TdmEncaissementTP& dm, const QString& etablissementId,
                                                   std::int64_t encaissementId, bool lecture, QWidget* parent)
    : QDialog(parent), dm_(dm), etablissementId_(etablissementId), id_(encaissementId), lecture_(lecture) {
    setObjectName(QStringLiteral("frmDetailEncaissementTP"));
    setWindowTitle(lecture ? QStringLiteral("Visualisation d'un encaissement") : QStringLiteral("Modification d'un encaissement"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    for (QLabel** z : {&lbMontant, &lbNumero, &lbTireur, &lbEtablissement, &lbComptePaiement, &lbEtat, &lbNumeroCreance,
                       &lbObjet, &lbNumeroEleve, &lbNomEleve})
        *z = new QLabel(this);
    f->addRow(QStringLiteral("Montant"), lbMontant);
    f->addRow(QStringLiteral("Numéro"), lbNumero);
    f->addRow(QStringLiteral("Partie versante"), lbTireur);
    f->addRow(QStringLiteral("Etablissement"), lbEtablissement);
    f->addRow(QStringLiteral("Compte paiement"), lbComptePaiement);
    f->addRow(QStringLiteral("Etat"), lbEtat);
    l->addLayout(f);
    auto* origine = new QGroupBox(QStringLiteral("Télépaiement d'origine"), this);
    auto* o = new QFormLayout(origine);
    o->addRow(QStringLiteral("N° créance"), lbNumeroCreance);
    o->addRow(QStringLiteral("Objet"), lbObjet);
    o->addRow(QStringLiteral("N° élève"), lbNumeroEleve);
    o->addRow(QStringLiteral("Nom élève"), lbNomEleve);
    l->addWidget(origine);
    auto* lignes = new QGroupBox(QStringLiteral("Lignes d'encaissement"), this);
    auto* gl = new QVBoxLayout(lignes);
    lvLignesEncaissement = CreerGrilleLignes(lignes, {QStringLiteral("Créance"), QStringLiteral("Compte"),
                                                      QStringLiteral("Référence"), QStringLiteral("Montant"),
                                                      QStringLiteral("Etat")});
    gl->addWidget(lvLignesEncaissement);
    auto* t = new QFormLayout;
    nbcTotal = new TNombreCurrency(lignes);
    nbcTotal->setReadOnly(true);
    t->addRow(QStringLiteral("Total"), nbcTotal);
    gl->addLayout(t);
    l->addWidget(lignes);
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("&Ajouter..."), this);
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer..."), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(lecture ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    for (QPushButton* p : {btAjouter, btModifier, btSupprimer, btVisualiser}) b->addWidget(p);
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    l->addLayout(b);
    btOK->setVisible(!lecture);
    btOK->setDefault(!lecture);

    // Without details the dialog is left half built, with no line and no button connected, so
    // callers must test Pret() before running it.
    const auto d = dm_.RechercherDonneesDetail(id_);
    if (!d) {
        // Posted or changed by another user since it was listed.
        avertir(240);
        pret_ = false;
        return;
    }
    detail_ = *d;
    lbMontant->setText(MontantToStr(detail_.montant));
    lbNumero->setText(QString::number(detail_.numero));
    lbTireur->setText(detail_.tireur);
    lbEtablissement->setText(detail_.etablissement);
    lbComptePaiement->setText(detail_.comptePaiement);
    lbEtat->setText(LibelleEtat(detail_.etat));
    lbNumeroCreance->setText(detail_.numeroCreance);
    lbObjet->setText(detail_.objet);
    lbNumeroEleve->setText(detail_.numeroEleve);
    lbNomEleve->setText(detail_.eleve);
    // The lines are worked on in memory: adding, changing and deleting touch edition_ alone until
    // Enregistrer.
    edition_ = EditionDe(dm_.Lignes(id_));
    AfficherLignes();

    // Keeps the buttons in step with the selected row. Viewing needs a row only, changing and
    // deleting also need write access, and adding needs an establishment.
    auto selection = [this] {
        const bool choisie = ligneCourante() >= 0;
        btVisualiser->setEnabled(choisie);
        btModifier->setEnabled(choisie && !lecture_);
        btSupprimer->setEnabled(choisie && !lecture_);
        btAjouter->setEnabled(!lecture_ && !etablissementId_.isEmpty());
    };
    connect(lvLignesEncaissement, &QTableWidget::itemSelectionChanged, this, guarded(selection));
    // Called once by hand, as no selection signal has been received yet to set the buttons' first
    // state.
    selection();
    btModifier->setVisible(!lecture_);
    btAjouter->setVisible(!lecture_);
    btSupprimer->setVisible(!lecture_);
    // The shared wiring gets the operations as callbacks, so the refusals stay in the methods
    // below and hold however they are called.
    RelierBoutonsLignes(this, lvLignesEncaissement, lecture_, btAjouter, btModifier, btVisualiser, btSupprimer, btOK,
                        btAnnuler,
                        {[this] { return ligneCourante(); }, [this] { AjouterLigne(); },
                         [this](int index, bool vue) { OuvrirLigne(index, vue); },
                         [this](int index) { return SupprimerLigne(index); }, [this] { return Enregistrer(); }});
}

int TfrmDetailEncaissementTP::ligneCourante() const { return LigneCourante(lvLignesEncaissement, edition_.lignes.size()); }

// Draws the rows and the total from edition_; to be called after every change to the lines, or the
// total no longer matches them.
void TfrmDetailEncaissementTP::AfficherLignes() {
    AfficherLignesEncaissement(lvLignesEncaissement, edition_.lignes, LibelleEtat, true);
    nbcTotal->SetValue(edition_.Total());
}

// True means refused, with the user already told, so callers return without another message. A
// negative index gives false, which is why they test the index themselves.
bool TfrmDetailEncaissementTP::plusRecente(int index) {
    if (index < 0 || !edition_.CreancePlusRecenteUtilisee(static_cast<std::size_t>(index))) return false;
    MessageDlgQOR(kCreancePlusRecente, mtWarning, mbOKOnly, 0);
    return true;
}

// No result is read from the dialog: an accepted line is already in edition_. One that is not
// ready has shown its own message.
void TfrmDetailEncaissementTP::executer(TfrmDetailLigneEncaissementTP& d) {
    if (!d.Pret()) return;
    if (executerLigne) executerLigne(d);
    else d.exec();
}

void TfrmDetailEncaissementTP::AjouterLigne() {
    if (lecture_ || etablissementId_.isEmpty()) return;
    TfrmDetailLigneEncaissementTP d(dm_, etablissementId_, id_, edition_, -1, false, detail_.montant,
                                    detail_.numeroComptePaiement, detail_.eleve, this);
    executer(d);
    // Needed after a cancel too, since "Appliquer" may have taken lines before it.
    AfficherLignes();
}

void TfrmDetailEncaissementTP::OuvrirLigne(int index, bool lecture) {
    if (index < 0) return;
    // Viewing is still allowed where changing is refused: on a read-only receipt, or when a more
    // recent receivable is used.
    if (!lecture && (lecture_ || plusRecente(index))) return;
    // Falls back on the receipt's own establishment when the window gave none; AjouterLigne
    // refuses in that case.
    TfrmDetailLigneEncaissementTP d(dm_, etablissementId_.isEmpty() ? detail_.etablissementId : etablissementId_, id_,
                                    edition_, index, lecture, detail_.montant, detail_.numeroComptePaiement, detail_.eleve,
                                    this);
    executer(d);
    AfficherLignes();
}

// The refusals come before the question, so the user is not asked to confirm a deletion that
// cannot happen. With `demander` false the question is skipped.
bool TfrmDetailEncaissementTP::SupprimerLigne(int index, bool demander) {
    if (lecture_ || index < 0 || plusRecente(index)) return false;
    if (demander && MessageDlgQOR(dmMain()->GetMessageTexte(257), mtConfirmation, mbYesNo, 0) != mrYes) return false;
    const LigneEncaissementTP& l = edition_.lignes[static_cast<std::size_t>(index)];
    // Compares with the stored row at the last moment, after the confirmation; a line not yet
    // stored has nothing to compare.
    if (l.id != -1 && !dm_.LigneInchangee(id_, l)) {
        avertir(240);
        return false;
    }
    // `l` refers into the list changed here and must not be used after this call.
    edition_.Supprimer(static_cast<std::size_t>(index));
    AfficherLignes();
    return true;
}

bool TfrmDetailEncaissementTP::Enregistrer() {
    // Nothing to write counts as success.
    if (lecture_) return true;
    ResultatCorrection r;
    try {
        // The lines kept and those taken out go in one call with the receipt's amount, so the
        // correction is saved or refused as a whole.
        r = dm_.Corriger(id_, detail_.montant, edition_.lignes, edition_.supprimees);
    } catch (const std::exception& e) {
        // Rolled back: the dialog keeps the corrections for another try.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(394), QStringLiteral("frmDetailEncaissementTP.modify"));
        return false;
    }
    if (r.enregistre) return true;
    // Refused: nothing was written, and the dialog keeps its lines for a correction.
    if (r.numeroMessage != 0) avertir(r.numeroMessage);
    else MessageDlgQOR(r.message, mtCustom, mbOKOnly, 0);
    return false;
}

}  // namespace qor::ledrin::online_payments
