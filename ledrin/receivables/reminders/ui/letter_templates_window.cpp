/*
 * Lists the reminder-letter templates in a grid and opens them one at a time in a modal dialog to
 * create, change or view them. The list window's handlers check the access mode and the current id
 * again, pass the id to the dialog through ouvrir, then call RefreshData so that the grid shows a
 * new read. The dialog keeps the fingerprint obtained at loading, hands it back when a change is
 * saved, and offers to print after a save. Deletion and printing from the list go to the data
 * module without the dialog.
 */
#include "ledrin/receivables/reminders/ui/letter_templates_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/grid_columns.h"
#include "framework/ui/dataset_model.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/typed_memo.h"
#include "ledrin/receivables/reminders/reminder_prints.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::reminders {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Builds the widgets in every mode, then loads the template unless the mode is Creation. If the
// template is not found the object is still complete but charge_ is false, so a caller must test
// Charge() before running the dialog, as ouvrir does.
TfrmDetailRelanceAmiable::TfrmDetailRelanceAmiable(TdmDetailRelanceAmiable& dm, Mode mode, std::int64_t id, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), id_(id) {
    setObjectName(QStringLiteral("frmDetailRelanceAmiable"));
    setWindowTitle((mode == Creation ? L("Création") : mode == Modification ? QStringLiteral("Modification")
                                                                             : QStringLiteral("Visualisation")) +
                   L(" d'une relance"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(30);
    connect(edLibelle, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText sends the cursor to the end, so its position is kept and put back; otherwise a
        // letter typed in the middle of the label would throw the cursor to the end. textEdited
        // fires for the user's typing only, so this setText does not call the slot again.
        const int p = edLibelle->cursorPosition();
        edLibelle->setText(t.toUpper());
        edLibelle->setCursorPosition(p);
    });
    f->addRow(QStringLiteral("Relance"), edLibelle);
    l->addLayout(f);
    edTexte = new TCMemo(this);
    edTexte->SetMaxRows(kLignesLettre);
    QFont police(QStringLiteral("Times New Roman"));
    police.setPixelSize(16);
    edTexte->setFont(police);
    l->addWidget(edTexte);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* aide = BoutonGere<TBoutonAide>(this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    b->addWidget(aide);
    l->addLayout(b);
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(10351); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // A creation starts with empty fields and no fingerprint; Enregistrer passes nullptr for it in
    // that mode.
    if (mode_ == Creation) return;
    const auto lettre = dm_.ExisteRelance(id_, &empreinte_);
    if (!lettre) {
        charge_ = false;
        MessageDlgQOR(dmMain()->GetMessageTexte(360), mtWarning, mbOKOnly, 0);
        return;
    }
    edLibelle->setText(lettre->libelle);
    edTexte->setPlainText(lettre->texte);
    if (mode_ == Visualisation) {
        edLibelle->setEnabled(false);
        edTexte->setReadOnly(true);
        btOK->setVisible(false);
        btAnnuler->setText(QStringLiteral("Fermer"));
    }
}

// Sorts the outcome of the save in order: exception, refusal for the standard template, other
// refusal, success. refus is an out parameter that doubles as a message number, except for
// kRefusStandard, which has its own text.
bool TfrmDetailRelanceAmiable::Enregistrer() {
    if (mode_ == Visualisation) return false;
    int refus = 0;
    std::int64_t r = -1;
    try {
        r = dm_.EnregistrerRelance(edLibelle->text(), edTexte->toPlainText(), id_,
                                   mode_ == Creation ? TdmDetailRelanceAmiable::Ajout : TdmDetailRelanceAmiable::Modification,
                                   refus, mode_ == Modification ? &empreinte_ : nullptr);
    } catch (const std::exception& e) {
        // Rolled back: the dialog stays open on what was typed.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(401), QStringLiteral("frmDetailRelanceAmiable.btOkClick"));
        return false;
    }
    // Must come before the general test below, which would look this code up as an ordinary
    // message number.
    if (refus == TdmDetailRelanceAmiable::kRefusStandard && r == -1) {
        MessageDlgQOR(TdmDetailRelanceAmiable::TexteRefusStandard(), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (refus) {
        if (refus == 358) edLibelle->setFocus();
        MessageDlgQOR(dmMain()->GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        // Gone meanwhile: nothing to keep the dialog open for.
        return refus == 373;
    }
    // From here Id() gives the new template's number instead of the one passed to the constructor.
    if (mode_ == Creation) id_ = r;
    proposerImpression();
    return true;
}

// Prints the text still in the memo, cut by LimiterLignes, without reading the template again. The
// try block keeps a print failure away from Enregistrer, which still returns true and lets the
// dialog close.
void TfrmDetailRelanceAmiable::proposerImpression() {
    if (dmMain()->GetMessage(357) != mrYes) return;
    try {
        auto etat = CreerModeleRelance(TdmDetailRelanceAmiable::LimiterLignes(edTexte->toPlainText()));
        if (apercu_)
            apercu_(*etat);
        else
            report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        // The template is saved: only its print failed.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(402), QStringLiteral("frmDetailRelanceAmiable.btOkClick"));
    }
}

// dmMain() is dereferenced here, so the main data module must exist before this constructor runs;
// the opener tests it first.
TfrmVisuRelanceAmiable::TfrmVisuRelanceAmiable(QWidget* parent)
    : TfrmVisuRelanceAmiable(*dmMain(), fmReadWrite, parent) {}

TfrmVisuRelanceAmiable::TfrmVisuRelanceAmiable(TdmMain& dm, TFormMode mode, QWidget* parent)
    : TfrmModeleVisu(parent), main_(dm), dm_(dm) {
    setObjectName(QStringLiteral("frmVisuRelanceAmiable"));
    setWindowTitle(QStringLiteral("Relances amiables"));
    SetHelpContext(10350);
    MenuPropre(QStringLiteral("Relances amiables"));
    dsGrilleVisu->SetDataset(&lignes_);
    // The label takes the free width.
    SetColumnToResize(1);
    // The mode is set before the first RefreshData, because that ends in dsGrilleVisuDataChange,
    // which reads FormMode() to enable the actions.
    SetFormMode(mode);
    SetVisuOptions(TVisuOptions());
    try {
        RefreshData();
    } catch (const std::exception& e) {
        // A failed first read is reported here, so the constructor completes and the window still
        // exists.
        main_.GererErreur(e, kTexteErreur, MessageJournal(403), QStringLiteral("TfrmVisuRelanceAmiable.FormCreate"));
    }
}

// lignes_ is destroyed right after this body, before the base class, so the grid's source must let
// go of it first.
TfrmVisuRelanceAmiable::~TfrmVisuRelanceAmiable() { dsGrilleVisu->SetDataset(nullptr); }

QString TfrmVisuRelanceAmiable::Libelle(int ligne) const {
    if (ligne < 0 || ligne >= NombreLignes()) return {};
    return lignes_.CellText(ligne, 1);
}

void TfrmVisuRelanceAmiable::RefreshData() {
    // A fresh read that comes back on the template shown.
    RelireListe([this] {
        // liste_ and lignes_ are filled from the same read in the same order, so row n of the grid
        // is liste_[n].
        liste_ = dm_.OuvrirListe();
        std::vector<QStringList> lignes;
        for (const LettreRelance& l : liste_) lignes.push_back({QString::number(l.id), l.libelle});
        lignes_.Remplir({QStringLiteral("LETTRE_RELANCE_ID"), QStringLiteral("LIBELLE")}, lignes);
    });
    dsGrilleVisu->Reset();
    static const std::vector<TColonneGrille> colonnes = {
        {QStringLiteral("LETTRE_RELANCE_ID"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("LIBELLE"), QStringLiteral("Type de relance"), 0, Qt::AlignLeft}};
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnes);
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// An empty list has no current row and gives false, so the callers also test for an empty list or
// a missing id.
bool TfrmVisuRelanceAmiable::standardCourant() const {
    const int r = LigneCourante();
    return r >= 0 && TdmDetailRelanceAmiable::EstStandard(Libelle(r));
}

// In read-write mode on the standard template, Ajouter, Visualiser and Imprimer stay enabled while
// Modifier and Supprimer do not. In any other mode, a filled list leaves just Visualiser and
// Imprimer.
void TfrmVisuRelanceAmiable::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite, rien = NombreLignes() == 0;
    ActionAjouter->setEnabled(rw);
    ActionModifier->setEnabled(rw && !rien && !standardCourant());
    ActionSupprimer->setEnabled(rw && !rien && !standardCourant());
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
}

int TfrmVisuRelanceAmiable::ouvrir(TfrmDetailRelanceAmiable::Mode mode, std::int64_t id) {
    TfrmDetailRelanceAmiable f(dm_, mode, id, this);
    // The constructor has already shown the message, so the dialog is dropped without being run.
    if (!f.Charge()) return QDialog::Rejected;
    f.SetApercu(apercu_);
    return executeur_ ? executeur_(f) : f.exec();
}

void TfrmVisuRelanceAmiable::Ajouter() {
    // Reached from an action: the access is checked again.
    if (FormMode() != fmReadWrite) return;
    ouvrir(TfrmDetailRelanceAmiable::Creation, 0);
    // The result of ouvrir is not looked at: the list is read again and its last row becomes
    // current in either case.
    RefreshData();
    if (!liste_.empty()) {
        Positionner(liste_.back().id);
        syncGridToDataset();
        dsGrilleVisuDataChange();
    }
}

void TfrmVisuRelanceAmiable::Modifier() {
    const std::int64_t id = GetIdCourant();
    // An id of zero or less stands for no current template.
    if (FormMode() != fmReadWrite || id <= 0 || standardCourant()) return;
    ouvrir(TfrmDetailRelanceAmiable::Modification, id);
    RefreshData();
}

void TfrmVisuRelanceAmiable::Visualiser() {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    ouvrir(TfrmDetailRelanceAmiable::Visualisation, id);
    RefreshData();
}

void TfrmVisuRelanceAmiable::Supprimer() {
    const std::int64_t id = GetIdCourant();
    if (FormMode() != fmReadWrite || id <= 0 || standardCourant()) return;
    if (MessageDlgQOR(main_.GetMessageTexte(73), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The next row (the previous one when the last goes) becomes current.
    const std::int64_t apres = GetIdSuivant();
    int refus = 0;
    // A deletion uses the same entry point as a save, with empty label and text and no
    // fingerprint. apres was asked for beforehand, while the row was still in the list.
    dm_.EnregistrerRelance(QString(), QString(), id, TdmDetailRelanceAmiable::Suppression, refus);
    if (refus == TdmDetailRelanceAmiable::kRefusStandard)
        MessageDlgQOR(TdmDetailRelanceAmiable::TexteRefusStandard(), mtWarning, mbOKOnly, 0);
    else if (refus)
        MessageDlgQOR(main_.GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
    RefreshData();
    // Positioning comes after the reload because it works on the new rows. A refusal goes back to
    // the same template, a deletion to the neighbour noted above.
    Positionner(refus ? id : apres);
    syncGridToDataset();
    dsGrilleVisuDataChange();
}

void TfrmVisuRelanceAmiable::Imprimer() {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    main_.RafraichirInstantane();
    // The list may be older than the database, so the letter is built from this read and not from
    // liste_.
    const auto lettre = dm_.ExisteRelance(id);
    if (!lettre) {
        MessageDlgQOR(main_.GetMessageTexte(360), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    auto etat = CreerModeleRelance(lettre->texte);
    if (apercu_)
        apercu_(*etat);
    else
        report::ui::preview(*etat, this);
    RefreshData();
}

void RegisterLetterTemplateWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRelancesAmiables"), [](const ActionDef& action, TFormMode mode) {
        // Without a data module, or with no access, the action opens nothing.
        if (!dmMain() || mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuRelanceAmiable>(
            action.windowCaption.isEmpty() ? QStringLiteral("Relances amiables") : action.windowCaption, mode, TVisuOptions());
    });
}

}  // namespace qor::ledrin::reminders
