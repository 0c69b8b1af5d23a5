// The annex statements' dialogs: fields, checks and messages; the data module does the rest.
#include "ledrin/receipts/annex/ui/annex_dialogs.h"

#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/search_combo.h"
#include "framework/ui/date_edit.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::annex {

namespace {

// Joins a code and its label, as "4632" and "Liaison" into "4632 - Liaison". Only the label may be
// missing: an empty code would leave a leading dash.
QString joint(const QString& a, const QString& b) { return b.isEmpty() ? a : a + QStringLiteral(" - ") + b; }

// Returns a field without a parent; the form layout it is added to hands it over to the dialog or
// group box, which then deletes it.
QLineEdit* lecture(const QString& texte) {
    auto* e = new QLineEdit(texte);
    e->setReadOnly(true);
    return e;
}

}  // namespace

// ---- a line awaiting a statement ----

TfrmDetailEtatsAnnexesAttente::TfrmDetailEtatsAnnexesAttente(TdmEtatsAnnexesAttente& dm, int mode, std::int64_t ligneId,
                                                             QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), ligneId_(ligneId) {
    // The load also fills empreinte_, the state of the line as shown here. accept() hands it to
    // the store, which refuses if the row has changed since.
    const auto d = dm_.RechercherDonneesDetail(ligneId_, &empreinte_);
    trouve_ = d.has_value();
    auto* racine = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    racine->addLayout(f);
    // The field and the buttons are created before the early return, so both members are valid
    // even when the line was not found.
    edZoneLibre = new QLineEdit;
    edZoneLibre->setMaxLength(30);
    boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // QDialog::accept is virtual, so this connection ends up in the override below, which stores
    // the text before closing.
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (!d) {
        racine->addWidget(boutons);
        return;
    }
    f->addRow(QStringLiteral("Etablissement"), lecture(joint(d->etablissementId, d->patronyme)));
    if (d->creance()) {
        auto* g = new QGroupBox(QString::fromUtf8("Créance"));
        auto* gf = new QFormLayout(g);
        gf->addRow(QString::fromUtf8("Numéro"), lecture(d->numeroCreance));
        auto* ext = new QCheckBox(QStringLiteral("Recette externe"));
        // Only the exact code "O" ticks the box; an empty or different code shows as unticked. It
        // is disabled because it only displays.
        ext->setChecked(d->recetteExterne == QLatin1String("O"));
        ext->setEnabled(false);
        gf->addRow(ext);
        f->addRow(g);
    }
    auto* enc = new QGroupBox(QStringLiteral("Encaissement"));
    auto* ef = new QFormLayout(enc);
    ef->addRow(QString::fromUtf8("Numéro"), lecture(QString::number(d->numeroEncaissement)));
    ef->addRow(QStringLiteral("Date"), lecture(d->dateSaisie.toString(QStringLiteral("dd/MM/yy"))));
    f->addRow(enc);
    f->addRow(QStringLiteral("Compte liaison"), lecture(joint(d->compteLiaison, d->libelleLiaison)));
    f->addRow(QStringLiteral("Compte paiement"), lecture(joint(d->comptePaiement, d->libellePaiement)));
    f->addRow(QString::fromUtf8("Référence"), lecture(d->reference));
    f->addRow(QStringLiteral("Montant"), lecture(MontantToStr(d->montant)));
    if (d->regie) {
        auto* g = new QGroupBox(QString::fromUtf8("Régie"));
        auto* gf = new QFormLayout(g);
        gf->addRow(QStringLiteral("Compte habilitation"), lecture(joint(d->compteHabilitation, d->libelleHabilitation)));
        gf->addRow(QStringLiteral("Journal divisionnaire"), lecture(QString::number(d->numeroJournal)));
        f->addRow(g);
    }
    edZoneLibre->setText(d->zoneLibre);
    f->addRow(QStringLiteral("Zone libre"), edZoneLibre);
    // Mode 1 is the one that edits. In the others the text is read-only and the remaining button,
    // still the Cancel role, closes through reject().
    if (mode_ != 1) {
        edZoneLibre->setReadOnly(true);
        boutons->button(QDialogButtonBox::Ok)->hide();
        boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Fermer"));
    }
    racine->addWidget(boutons);
}

int TfrmDetailEtatsAnnexesAttente::ShowCreateModal(TdmEtatsAnnexesAttente& dm, const QString& caption, int mode,
                                                   std::int64_t ligneId, QWidget* parent) {
    TfrmDetailEtatsAnnexesAttente f(dm, mode, ligneId, parent);
    // The constructor cannot report a missing line, for instance one printed meanwhile, so the
    // check is made here before showing anything. The caller gets Rejected, as for a cancel.
    if (!f.Trouve()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(219), mtWarning, mbOKOnly, 0);
        return QDialog::Rejected;
    }
    f.setWindowTitle(caption);
    return f.exec();
}

void TfrmDetailEtatsAnnexesAttente::accept() {
    // Second guard beside the hidden OK button: outside mode 1 nothing is stored, however accept()
    // is reached.
    if (mode_ != 1) return;
    try {
        // Closes only once the store reports success; on false the dialog stays open with the
        // typed text.
        if (dm_.MettreAJourZoneLibre(ligneId_, edZoneLibre->text(), empreinte_)) QDialog::accept();
    } catch (const EEnregistrementModifie& e) {
        // Nothing written; the dialog stays open on what was typed, for Cancel.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    }
}

// ---- the print dialog ----

TfrmDetailImpressEtatsAnnexes::TfrmDetailImpressEtatsAnnexes(TdmEtatsAnnexesDocs& dm, const SessionContext& contexte,
                                                             QString etablissementId, bool attente, QWidget* parent)
    : QDialog(parent), dm_(dm), contexte_(contexte), etablissementId_(std::move(etablissementId)), attente_(attente) {
    auto* racine = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    racine->addLayout(f);
    cbCompteLiaison = new QComboBox;
    BrancherRechercheCombo(cbCompteLiaison);
    // The accounts offered depend on attente_: those with waiting lines for a first print, those
    // with printed lines for a reprint.
    comptes_ = dm_.RechercherCompteLiaison(etablissementId_, attente_);
    for (const Choix& c : comptes_) cbCompteLiaison->addItem(joint(c.code, c.texte), QVariant::fromValue(static_cast<qlonglong>(c.id)));
    // Adding the first item to an empty combo selects it. Resetting the index after the fill makes
    // the user choose an account; otherwise a statement could be printed on one nobody picked.
    cbCompteLiaison->setCurrentIndex(-1);
    f->addRow(QStringLiteral("Compte de liaison"), cbCompteLiaison);
    edTitreColonne = new QLineEdit;
    edTitreColonne->setMaxLength(30);
    f->addRow(QStringLiteral("Titre de la colonne observation"), edTitreColonne);
    auto* debut = new TDateEdit;
    auto* fin = new TDateEdit;
    // The defaults are the widest period the checks accept: from the first day of the exercise to
    // the working date.
    debut->setDate(QDate(contexte_.anneeExercice, 1, 1));
    fin->setDate(contexte_.dateTravail);
    for (TDateEdit* d : {debut, fin}) d->SetFormatAffiche(QStringLiteral("dddd d MMMM yyyy"));
    dtDebut = debut;
    dtFin = fin;
    f->addRow(QStringLiteral("Du"), dtDebut);
    f->addRow(QStringLiteral("Au"), dtFin);
    boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    racine->addWidget(boutons);
}

int TfrmDetailImpressEtatsAnnexes::ShowCreateModal(TdmEtatsAnnexesDocs& dm, const SessionContext& contexte,
                                                   const QString& caption, const QString& etablissementId, bool attente,
                                                   QWidget* parent) {
    TfrmDetailImpressEtatsAnnexes f(dm, contexte, etablissementId, attente, parent);
    f.setWindowTitle(caption);
    return f.exec();
}

DemandeEtatAnnexe TfrmDetailImpressEtatsAnnexes::Demande() const {
    DemandeEtatAnnexe d;
    d.attente = attente_;
    d.etablissementId = etablissementId_;
    d.titreColonne = edTitreColonne->text();
    d.debut = dtDebut->date();
    d.fin = dtFin->date();
    // Leaving the list chooses the entry equal to its text, or none.
    const int i = cbCompteLiaison->findText(cbCompteLiaison->currentText(), Qt::MatchExactly);
    if (i >= 0) d.compteId = cbCompteLiaison->itemData(i).toLongLong();
    d.compteTexte = cbCompteLiaison->currentText();
    return d;
}

void TfrmDetailImpressEtatsAnnexes::accept() {
    const DemandeEtatAnnexe d = Demande();
    // The checks run before any access to the data module, so a refused request touches no line.
    const int refus = ControlerDemande(d, contexte_.anneeExercice, contexte_.dateTravail);
    if (refus != 0) {
        MessageDlgQOR(dmMain()->GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        // Puts the cursor on the field at fault: 158 is the account, 348 the start date, and the
        // others (210, 349) go to the end date.
        QWidget* champ = refus == 158 ? static_cast<QWidget*>(cbCompteLiaison)
                         : refus == 348 ? static_cast<QWidget*>(dtDebut)
                                        : static_cast<QWidget*>(dtFin);
        champ->setFocus();
        return;
    }
    ResultatEdition r = ResultatEdition::NonImprime;
    try {
        // The preview runs inside EditerEtatAnnexe, which decides from it whether the lines get
        // marked. The call therefore returns only once the preview is closed.
        r = dm_.EditerEtatAnnexe(d, [this](report::Report& etat) { report::ui::preview(etat, this); });
    } catch (const EQorError& e) {
        // The request stays in the fields after an error, so the user can try again without
        // retyping it.
        MessageDlgQOR(QString::fromUtf8(e.what()), mtWarning, mbOKOnly, 0);
        return;
    }
    if (r == ResultatEdition::Vide) {
        // An empty result has two messages: 390 when nothing waits in the period, 391 when there
        // is nothing to reprint. The dialog stays open for another period.
        MessageDlgQOR(dmMain()->GetMessageTexte(attente_ ? 390 : 391), mtWarning, mbOKOnly, 0);
        return;
    }
    // A preview closed without printing falls through here: no message, and the dialog remains
    // open. ShowCreateModal thus returns Accepted only after a real print.
    if (r == ResultatEdition::Imprime) QDialog::accept();
}

}  // namespace qor::ledrin::annex
