/*
 * Provides the list of recovery orders and the dialog that creates, changes, deletes or shows one
 * of them. The list reads its rows through the data module into liste_, kept for printing, and
 * copies them as text into lignes_, which feeds the grid. Each operation goes through ouvrir,
 * which runs the dialog on the same data module, and is followed by RefreshData. The dialog loads
 * the order with a fingerprint and hands it back on saving, so a change made elsewhere in between
 * is detected. Enregistrer returns true only after a successful write, and only then does the OK
 * button accept.
 */
#include "ledrin/receivables/recovery/ui/recovery_windows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/grid_columns.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/main_form.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/report_heading.h"
#include "ledrin/receivables/recovery/slip_report.h"
#include "platform/db/db_error.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::recovery {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The limit also cuts a text set by the program, so it applies to values loaded from an order as
// well as to typing.
QLineEdit* edit(QWidget* parent, int longueur) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(longueur);
    return e;
}

}  // namespace

// Builds the fields for every mode, connects them, then loads the order unless it is a creation.
// The connections must come before the loading, because choosing the establishment is what fills
// the accounts.
TfrmDetailRecouvrement::TfrmDetailRecouvrement(TdmVisuRecouvrement& dm, Mode mode, std::int64_t ordreId,
                                               QStringList etablissements, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), ordreId_(ordreId) {
    setObjectName(QStringLiteral("frmDetailRecouvrement"));
    auto* l = new QVBoxLayout(this);
    auto* forme = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    BrancherRechercheCombo(cbEtablissement);
    cbEtablissement->addItems(etablissements);
    // No establishment is preselected, so one has to be chosen before the accounts appear. The
    // change signal is not connected yet, and nothing is read from the database here.
    cbEtablissement->setCurrentIndex(-1);
    cbCompte = new QComboBox(this);
    BrancherRechercheCombo(cbCompte);
    edMontant = new TNombreCurrency(this);
    edReference = edit(this, 30);
    seNbPieces = new QSpinBox(this);
    seNbPieces->setRange(0, 999);
    forme->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    forme->addRow(QStringLiteral("Compte de liaison"), cbCompte);
    forme->addRow(QStringLiteral("Montant"), edMontant);
    forme->addRow(L("Référence"), edReference);
    forme->addRow(L("Nombre de pièces"), seNbPieces);
    l->addLayout(forme);
    auto* origine = new QGroupBox(L("Pièce d'origine"), this);
    auto* fo = new QFormLayout(origine);
    edTitre = new QLineEdit(origine);
    edBordereau = new QLineEdit(origine);
    // Empty text is not refused while typing; Saisie turns it into 0.
    for (QLineEdit* e : {edTitre, edBordereau}) e->setValidator(new QIntValidator(0, 999999999, e));
    cbRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), origine);
    fo->addRow(QStringLiteral("Titre"), edTitre);
    fo->addRow(QStringLiteral("Bordereau"), edBordereau);
    fo->addRow(cbRecetteExterne);
    l->addWidget(origine);
    auto* debiteur = new QGroupBox(L("Débiteur"), this);
    auto* fd = new QFormLayout(debiteur);
    edNom = edit(debiteur, 40);
    edAdresse1 = edit(debiteur, 40);
    edAdresse2 = edit(debiteur, 40);
    edCodePostal = edit(debiteur, 5);
    edVille = edit(debiteur, 30);
    fd->addRow(QStringLiteral("Nom"), edNom);
    fd->addRow(QStringLiteral("Adresse"), edAdresse1);
    fd->addRow(QString(), edAdresse2);
    fd->addRow(QStringLiteral("Code postal"), edCodePostal);
    fd->addRow(QStringLiteral("Ville"), edVille);
    l->addWidget(debiteur);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    btAide = BoutonGere<TBoutonAide>(this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    b->addWidget(btAide);
    l->addLayout(b);
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(10241); }));
    // Enregistrer may already have called reject() when it returns false, or may leave the dialog
    // open for a correction; accept() must follow true only.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbEtablissement, &QComboBox::currentTextChanged, this,
            guarded([this](const QString&) { chargerComptes(etablissementChoisi()); }));
    // Stays disabled until chargerComptes runs for a recognised establishment.
    cbCompte->setEnabled(false);

    if (mode_ == Creation) return;
    // The fingerprint taken at this reading is the one Enregistrer passes back, so it must not be
    // refreshed while the dialog is open.
    const auto o = dm_.GetAOrdreRecouvrement(ordreId_, &empreinte_);
    if (!o) {
        // A constructor cannot refuse politely, so the dialog is marked as not loaded and ouvrir
        // returns without showing it.
        charge_ = false;
        MessageDlgQOR(dm_.Main().GetMessageTexte(219), mtWarning, mbOKOnly, 0);
        return;
    }
    // The first 8 characters of a line hold the id, padded with spaces: "E12     Name" gives
    // "E12". Selecting the line emits the text change, which loads comptes_ for the loop further
    // down.
    for (int i = 0; i < cbEtablissement->count(); ++i)
        if (cbEtablissement->itemText(i).left(8).trimmed() == o->etablissementId) cbEtablissement->setCurrentIndex(i);
    // The order may belong to an establishment that is not among the lines offered; its bare id is
    // then added, so that the order can still be shown with its accounts.
    if (cbEtablissement->currentIndex() < 0) {
        cbEtablissement->addItem(o->etablissementId);
        cbEtablissement->setCurrentIndex(cbEtablissement->count() - 1);
    }
    // A position in comptes_ is also a position in the combo box, as chargerComptes fills both in
    // the same order. An account no longer offered leaves the box without a selection.
    for (std::size_t i = 0; i < comptes_.size(); ++i)
        if (comptes_[i].id == o->compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
    edMontant->SetValue(o->montant);
    edReference->setText(o->reference);
    seNbPieces->setValue(o->nbPieces);
    edTitre->setText(QString::number(o->noTitreOrigine));
    edBordereau->setText(QString::number(o->noBordOrigine));
    cbRecetteExterne->setChecked(o->recetteExterne);
    edNom->setText(o->debiteur);
    edAdresse1->setText(o->adresse1);
    edAdresse2->setText(o->adresse2);
    edCodePostal->setText(o->codePostal);
    edVille->setText(o->ville);
    // An existing order keeps its establishment, even in modification; this comes after the
    // selection above, which had to fill the accounts first.
    cbEtablissement->setEnabled(false);
    // For a deletion or a display the fields are only there to be read. findChildren also goes
    // down into the group boxes, so their fields are disabled one by one while the boxes
    // themselves stay enabled. OK remains usable for a deletion.
    if (mode_ != Modification)
        for (QWidget* w : findChildren<QWidget*>())
            if (w != btOK && w != btAnnuler && w != btAide && !qobject_cast<QGroupBox*>(w)) w->setEnabled(false);
    if (mode_ == Visualisation) {
        btOK->setVisible(false);
        btAnnuler->setText(QStringLiteral("&Fermer"));
    }
}

QString TfrmDetailRecouvrement::etablissementChoisi() const {
    // A typed text that is not one of the lines is no establishment.
    const int i = cbEtablissement->findText(cbEtablissement->currentText());
    // Same 8-character rule as at loading. The id is taken from the matching line, not from the
    // typed text.
    return i < 0 ? QString() : cbEtablissement->itemText(i).left(8).trimmed();
}

// Runs at each change of the establishment's text, so a partly typed line empties and disables the
// accounts until it matches. List and box are cleared together to keep their positions aligned.
void TfrmDetailRecouvrement::chargerComptes(const QString& etablissementId) {
    comptes_.clear();
    cbCompte->clear();
    if (!etablissementId.isEmpty()) {
        try {
            comptes_ = dm_.RempirComboCptLiaisons(etablissementId);
        } catch (const std::exception&) {
            // comptes_ is still empty at this point, so no account of the former establishment can
            // be saved by mistake with the new one.
            cbEtablissement->setFocus();
            cbCompte->setEnabled(false);
            MessageDlgQOR(dm_.Main().GetMessageTexte(314), mtError, mbOKOnly, 0);
            return;
        }
    }
    for (const auto& c : comptes_) cbCompte->addItem(c.Ligne());
    // Qt selects the first line added to an empty combo box; this undoes it, so that the account
    // is a choice and not a default.
    cbCompte->setCurrentIndex(-1);
    // The comparison relies on the order of the Mode enumeration: the modes where the account can
    // be changed must not come after Modification.
    cbCompte->setEnabled(!etablissementId.isEmpty() && mode_ <= Modification);
}

SaisieOrdre TfrmDetailRecouvrement::Saisie() const {
    SaisieOrdre s;
    s.etablissementId = etablissementChoisi();
    const int c = cbCompte->findText(cbCompte->currentText());
    // A typed text that matches no line gives account 0, and so does an empty box. With several
    // identical lines the first one counts.
    s.compteId = c < 0 || c >= static_cast<int>(comptes_.size()) ? 0 : comptes_[static_cast<std::size_t>(c)].id;
    s.montant = edMontant->GetValue();
    s.reference = edReference->text().trimmed();
    s.nbPieces = seNbPieces->value();
    // toInt() gives 0 for an empty field, so a missing number and a typed 0 are the same thing
    // from here on.
    s.noTitreOrigine = edTitre->text().toInt();
    s.noBordOrigine = edBordereau->text().toInt();
    s.recetteExterne = cbRecetteExterne->isChecked();
    s.debiteur = edNom->text().trimmed();
    s.adresse1 = edAdresse1->text().trimmed();
    s.adresse2 = edAdresse2->text().trimmed();
    s.codePostal = edCodePostal->text().trimmed();
    // The town is stored in capitals whatever was typed; the other texts are only trimmed.
    s.ville = edVille->text().trimmed().toUpper();
    return s;
}

// False has two meanings: after a refusal the user can correct, the dialog stays open; after a
// reading error, a declined deletion or a failed write, reject() has already closed it.
bool TfrmDetailRecouvrement::Enregistrer() {
    if (mode_ == Visualisation) return false;
    SaisieOrdre s;
    try {
        s = Saisie();
    } catch (const std::exception& e) {
        // Nothing written: the dialog closes on the message.
        dm_.Main().Log('E', L("LEDRIN : Erreur lors du chargement les information de l'ordre de recouvrement ! : ") +
                                QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmDetailRecouvrement.ChargerOR"));
        MessageDlgQOR(dm_.Main().GetMessageTexte(309), mtWarning, mbOKOnly, 0);
        reject();
        return false;
    }
    // The check receives the accounts offered for the establishment, so it can compare the chosen
    // one with what the box really contained.
    std::vector<std::int64_t> offerts;
    for (const auto& c : comptes_) offerts.push_back(c.id);
    // A deletion skips the check: its fields are disabled, and an old order that no longer meets
    // the rules must still be removable.
    const int refus = mode_ == Suppression ? 0 : dm_.Controler(s, offerts);
    if (refus) {
        // Each refusal number points to the field to correct, for example 161 to the amount and
        // 158 to the account. Any number not listed ends on the town, so a new one in Controler
        // needs its own branch here.
        QWidget* champ = refus == 45 ? static_cast<QWidget*>(cbEtablissement) : refus == 158 ? cbCompte
                       : refus == 161 ? static_cast<QWidget*>(edMontant) : refus == 300 ? edReference
                       : refus == 290 ? static_cast<QWidget*>(seNbPieces) : refus == 284 ? edTitre
                       : refus == 285 ? edBordereau : refus == 286 ? edNom : refus == 287 ? edAdresse1
                       : refus == 288 ? edCodePostal : edVille;
        // Focus is given before the message, so the cursor is already in the right field when the
        // box closes.
        champ->setFocus();
        MessageDlgQOR(dm_.Main().GetMessageTexte(refus), refus == 45 ? mtInformation : mtWarning, mbOKOnly, 0);
        return false;
    }
    // Any answer other than Yes closes the dialog as rejected, and the list keeps the row.
    if (mode_ == Suppression && MessageDlgQOR(dm_.Main().GetMessageTexte(73), mtConfirmation, mbYesNo, 0) != mrYes) {
        reject();
        return false;
    }
    // The dialog and the data module have separate enumerations. Visualisation returned at the
    // top, so the last branch can only be a deletion.
    const auto m = mode_ == Creation ? TdmVisuRecouvrement::Mode::Creation
                 : mode_ == Modification ? TdmVisuRecouvrement::Mode::Modification
                                         : TdmVisuRecouvrement::Mode::Suppression;
    try {
        // The returned id replaces ordreId_, which is how ouvrir learns the id of a created order.
        // If the call throws, the assignment does not happen and a creation keeps the id it was
        // opened with.
        ordreId_ = dm_.Enregistrer(m, ordreId_, s, &empreinte_);
        return true;
    } catch (const EOrdreEdite& e) {
        // Correcting a field would not help here, so the focus goes to Cancel while the dialog
        // stays open.
        btAnnuler->setFocus();
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EEnregistrementModifie& e) {
        // Changed on another workstation since the dialog opened: nothing written, Cancel to reload.
        btAnnuler->setFocus();
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EMontantDecimales& e) {
        // This one can be corrected: the dialog stays open on the amount with everything else
        // still typed in.
        edMontant->setFocus();
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EDBMAJDeadLock&) {
        // Unlike the three refusals above, this handler and the next two do not return: they fall
        // through to reject() after their message.
        MessageDlgQOR(dm_.Main().GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const EDBKeyViolation&) {
        MessageDlgQOR(dm_.Main().GetMessageTexte(307), mtError, mbOKOnly, 0);
    } catch (const std::exception& e) {
        dm_.Main().Log('W', L("LEDRIN : Erreur lors de l'enregistrement de l'ordre de recouvrement ! ") + QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmDetailRecouvrement.EnregistrerOR"));
        MessageDlgQOR(dm_.Main().GetMessageTexte(308), mtWarning, mbOKOnly, 0);
    }
    // A failed save closes the dialog, nothing written.
    reject();
    return false;
}

// ---- the list ----

namespace {

QStringList etablissementsUtilisateur() {
    QStringList ids;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    return ids;
}

// The list's data module; its failure is logged under the window's creation and raised again.
TdmVisuRecouvrement creerModule(TdmMain& dm, const SessionContext& ctx, QStringList etablissements) {
    // Called from the constructor's initialiser list, where a try block around one member is not
    // possible; the function gives the failure a log line before the window's creation is
    // abandoned.
    try {
        return TdmVisuRecouvrement(dm, ctx, std::move(etablissements));
    } catch (const std::exception&) {
        dm.Log('E', L("LEDRIN : Erreur à la création du DataModule associé à VisuRecouvrement"),
               QStringLiteral("TfrmVisuRecouvrement.Create"));
        // A bare throw keeps the original exception and its type for the caller.
        throw;
    }
}

// Full lines for the combo boxes, where etablissementsUtilisateur gives bare ids; both come from
// the same global list and are empty without it.
QStringList lignesUtilisateur() { return EtablissementsAccessibles ? EtablissementsAccessibles->LignesCombo() : QStringList(); }

// The order is a contract: remplir writes its values in this order, and the window uses positions
// 3 (reference), 4 (amount) and 5 (debtor) for the widths. Position 0 is the id and has no title.
const std::vector<TColonneGrille>& colonnesGrille() {
    static const std::vector<TColonneGrille> c = {
        {QStringLiteral("ORDRE_RECOUVREMENT_ID"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("Etablissement"), 8, Qt::AlignLeft},
        {QStringLiteral("COMPTE"), QStringLiteral("Compte de liaison"), 10, Qt::AlignLeft},
        {QStringLiteral("REFERENCE"), L("Référence"), 0, Qt::AlignLeft},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 0, Qt::AlignRight},
        {QStringLiteral("DEBITEUR"), L("Débiteur"), 0, Qt::AlignLeft}};
    return c;
}

}  // namespace

TfrmVisuRecouvrement::TfrmVisuRecouvrement(QWidget* parent)
    : TfrmVisuRecouvrement(*dmMain(), ContexteSession(), etablissementsUtilisateur(), lignesUtilisateur(), fmReadWrite,
                           parent) {}

// The ids limit what the data module reads, while the lines feed the establishment box and the
// dialogs, so the two lists must describe the same establishments.
TfrmVisuRecouvrement::TfrmVisuRecouvrement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                           QStringList lignesEtablissements, TFormMode mode, QWidget* parent)
    : TfrmModeleVisu(parent), main_(dm), dm_(creerModule(dm, ctx, std::move(etablissements))),
      lignesEtab_(std::move(lignesEtablissements)) {
    setObjectName(QStringLiteral("frmVisuRecouvrement"));
    setWindowTitle(QStringLiteral("Saisie des Recouvrements"));
    SetHelpContext(10240);
    {
        // Filling the boxes changes their current index; the blockers keep that from triggering
        // anything before the dataset and the mode are in place.
        const QSignalBlocker b1(cbSelection), b2(cbSearch), b3(cbTri);
        cbSelection->clear();
        // Positions count, not texts: the index goes to the data module as it is, and Imprimer
        // takes 0 to mean all establishments.
        cbSelection->addItems({QStringLiteral("Tous"), QStringLiteral("Un établissement")});
        // The establishment box, shown while the selection is not "Tous" (the template's rule).
        cbEtablissement = cbSearch;
        cbEtablissement->setEditable(false);
        cbEtablissement->clear();
        cbEtablissement->addItems(lignesEtab_);
        cbTri->clear();
        // Here too the index is what is used: 0 is chronological, 1 sorts by account, and Imprimer
        // tests for 1.
        cbTri->addItems({QStringLiteral("Ordre Chronologique"), QStringLiteral("Compte de liaison ")});
    }
    MenuPropre(QStringLiteral("Recouvrements"));
    // The source keeps a pointer to a member of this window, which the destructor has to take
    // back.
    dsGrilleVisu->SetDataset(&lignes_);
    // The debtor takes the free width.
    SetColumnToResize(5);
    for (QComboBox* c : {cbSelection, cbEtablissement, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    SetFormMode(mode);
    SetVisuOptions(voSelectionner | voTrier);
    try {
        RefreshData();
    } catch (const std::exception& e) {
        main_.Log('E', L("LEDRIN : Erreur lors de la sélection des ordres de recouvrements !") + QLatin1Char('\r') +
                           QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuRecouvrement.Create"));
        // Raised again after the log, so no window opens on a list that could not be read.
        throw;
    }
}

// lignes_ is destroyed before the template part that holds the source, so the source is detached
// first and cannot reach a dataset that is gone.
TfrmVisuRecouvrement::~TfrmVisuRecouvrement() { dsGrilleVisu->SetDataset(nullptr); }

// A row or column outside the list gives an empty text instead of an error.
QString TfrmVisuRecouvrement::Cellule(int ligne, int colonne) const {
    if (ligne < 0 || ligne >= NombreLignes() || colonne < 0 || colonne >= lignes_.FieldCount()) return {};
    return lignes_.CellText(ligne, colonne);
}

void TfrmVisuRecouvrement::remplir() {
    // The establishment is passed even when the selection is "Tous"; the first index tells the
    // data module which choice applies.
    liste_ = dm_.RemplitGrilleVisu(cbSelection->currentIndex(), cbEtablissement->currentText().left(8).trimmed(),
                                   cbTri->currentIndex());
    QStringList champs;
    for (const TColonneGrille& c : colonnesGrille()) champs << c.champ;
    std::vector<QStringList> lignes;
    // Amounts become text for the grid only; liste_ keeps the typed rows, in the same order, for
    // the printed list.
    for (const LigneOrdre& o : liste_)
        lignes.push_back({QString::number(o.id), o.etablissementId, o.compte, o.reference, MontantToStr(o.montant), o.debiteur});
    lignes_.Remplir(champs, lignes);
}

// The steps depend on each other: the rows are replaced, the source is reset, the columns are
// applied to it, and only then are widths set and the current row restored. The actions come last
// because they depend on the number of rows.
void TfrmVisuRecouvrement::RefreshData() {
    // The re-read sees what the others committed and comes back on the order it showed.
    RelireListe([this] { remplir(); });
    dsGrilleVisu->Reset();
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnesGrille());
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // Set after AppliquerColonnes so that these widths are the ones that stand; the debtor then
    // takes what is left.
    h->resizeSection(3, 290);
    h->resizeSection(4, 120);
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Adding needs only the write access, showing and printing only a row, changing and deleting both.
// An empty list opened read-only therefore leaves all five disabled.
void TfrmVisuRecouvrement::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite, rien = NombreLignes() == 0;
    ActionAjouter->setEnabled(rw);
    ActionModifier->setEnabled(rw && !rien);
    ActionSupprimer->setEnabled(rw && !rien);
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
}

void TfrmVisuRecouvrement::Imprimer() {
    try {
        // Re-read first, so the paper shows the current orders with the selection and sort on
        // screen; liste_ is tested only after this, as the last row may have gone meanwhile.
        RefreshData();
        if (liste_.empty()) return;
        const TEntetePage courant = TEntetePage::Courant();
        const EnteteListe e{courant.academie, courant.Etablissement(), courant.exercice, courant.dateTravail};
        // The report is a local that lives until the preview returns. The two flags tell it
        // whether all establishments are listed and whether the rows are sorted by account.
        auto etat = CreerListeOrdres(liste_, cbSelection->currentIndex() == 0, cbTri->currentIndex() == 1, e);
        if (apercu_)
            apercu_(*etat);
        else
            report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        main_.Log('W', L("LEDR : Echec à l'impression de la liste des ordres de recouvrement.") + QLatin1Char('\r') +
                           QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuRecouvrement.EtatOrdreRecouv"));
        throw;
    }
    RefreshData();
}

// Runs the dialog for all four operations and answers as QDialog does. An order that could not be
// loaded and an exception both give Rejected, so callers have a single failure to handle.
int TfrmVisuRecouvrement::ouvrir(TfrmDetailRecouvrement::Mode mode, std::int64_t id, const QString& titre,
                                 std::int64_t* cree) {
    try {
        TfrmDetailRecouvrement f(dm_, mode, id, lignesEtab_, this);
        if (!f.Charge()) return QDialog::Rejected;
        f.setWindowTitle(titre);
        const int r = executeur_ ? executeur_(f) : f.exec();
        // Written whatever the answer, so a caller must look at the result as well: after a
        // cancelled creation the id is still the 0 it was opened with.
        if (cree) *cree = f.OrdreId();
        return r;
    } catch (const std::exception&) {
        // The list goes on; a transaction the dialog left open is given up.
        CloseFailedTransaction();
        // Only names the operation in the log's origin, for example "TfrmVisuRecouvrement.Modify".
        const char* operation = mode == TfrmDetailRecouvrement::Creation       ? "Add"
                                : mode == TfrmDetailRecouvrement::Modification ? "Modify"
                                : mode == TfrmDetailRecouvrement::Suppression  ? "Delete"
                                                                               : "View";
        main_.Log('I', L("LEDRIN : Erreur lors de l'affichage de la fiche détail d'un recouvrement"),
                  QStringLiteral("TfrmVisuRecouvrement.") + QLatin1String(operation));
        return QDialog::Rejected;
    }
}

void TfrmVisuRecouvrement::Ajouter() {
    // Reached from an action: the access is checked again.
    if (FormMode() != fmReadWrite) return;
    std::int64_t cree = 0;
    const bool ok = ouvrir(TfrmDetailRecouvrement::Creation, 0, L("Création d'un recouvrement"), &cree) == QDialog::Accepted;
    // The list is read again before looking for the new order, which is not in the former rows.
    // Without an accepted creation, RefreshData alone decides the current row.
    RefreshData();
    if (ok && cree) {
        Positionner(cree);
        syncGridToDataset();
        dsGrilleVisuDataChange();
    }
}

void TfrmVisuRecouvrement::Modifier() {
    const std::int64_t id = GetIdCourant();
    // An id of 0 or less means that no row is current.
    if (FormMode() != fmReadWrite || id <= 0) return;
    ouvrir(TfrmDetailRecouvrement::Modification, id, L("Modification d'un recouvrement"));
    // Done even after a cancel, since the dialog may have closed on an order changed or removed
    // elsewhere.
    RefreshData();
}

// The only dialog operation open without write access: it tests for a current row and nothing
// else.
void TfrmVisuRecouvrement::Visualiser() {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    ouvrir(TfrmDetailRecouvrement::Visualisation, id, L("Visualisation d'un recouvrement"));
    RefreshData();
}

void TfrmVisuRecouvrement::Supprimer() {
    const std::int64_t id = GetIdCourant();
    if (FormMode() != fmReadWrite || id <= 0) return;
    // The row after the deleted one (before it when it was the last) becomes current.
    const std::int64_t apres = GetIdSuivant();
    const bool supprime = ouvrir(TfrmDetailRecouvrement::Suppression, id, L("Suppression d'un recouvrement")) == QDialog::Accepted;
    RefreshData();
    Positionner(supprime ? apres : id);
    syncGridToDataset();
    dsGrilleVisuDataChange();
}

void RegisterRecoveryWindows() {
    // Nothing opens without the main data module, which the window's default constructor
    // dereferences, nor for a user whose mode is fmNone. The options repeat those set by the
    // constructor, so both places must change together.
    TMainForm::RegisterOpener(QStringLiteral("ActionRecouvrementSaisie"), [](const ActionDef& action, TFormMode mode) {
        if (!dmMain() || mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuRecouvrement>(
            action.windowCaption.isEmpty() ? QStringLiteral("Saisie des Recouvrements") : action.windowCaption, mode,
            voSelectionner | voTrier);
    });
}

}  // namespace qor::ledrin::recovery
