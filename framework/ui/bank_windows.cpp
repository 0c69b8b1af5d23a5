// The bank branch and town windows. No SQL here: the data modules read, check and write.
#include "framework/ui/bank_windows.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QShortcut>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor {

namespace {

// Place codes in the order of the radio buttons: position i here, in rgLieu and in the captions of
// the detail dialog must mean the same place, since both loading and saving go through the
// position. The third button, "TOM", is thus read and written as "T".
const char* const kLieux[] = {"M", "D", "T", "E"};

// The single profile shared by these windows, created empty on the first call and replaced by
// RegisterBankListWindows. The dialogs take their help context from it while they are constructed,
// so a later change does not reach a window already open.
ProfilFenetresBanques& profilCourant() {
    static ProfilFenetresBanques profil;
    return profil;
}

// 0 means there is nothing to say, so the result of a data module call can be passed straight in
// without a test.
void avertir(TdmMain& dm, int message) {
    if (message) MessageDlgQOR(dm.GetMessageTexte(message), mtWarning, mbOKOnly, 0);
}

// Keeps a field in capitals while the user types. setText sends the cursor to the end, hence the
// position saved and put back: "b" typed inside "AC" gives "AbC" with the cursor at 2, then "ABC"
// still at 2. textEdited fires on user input and not on setText, so the handler does not call
// itself, but text set by code is not converted either.
void majuscules(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
}

// OK, Annuler, Aide; in view OK hidden and Annuler becomes "Fermer".
void boutons(QDialog* d, QVBoxLayout* l, QPushButton*& ok, QPushButton*& annuler, QPushButton*& aide, int mode) {
    // The pointers come in by reference so that the dialog's own members receive the new buttons.
    // Annuler is connected here; the click on OK is left to the caller, which decides when the
    // entry is accepted.
    ok = new QPushButton(QStringLiteral("OK"), d);
    annuler = new QPushButton(mode == 2 ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), d);
    ok->setVisible(mode != 2);
    ok->setDefault(true);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    aide = new QPushButton(QStringLiteral("Aide"), d);
    // Without this, Aide would become the default button on taking the focus, and Enter would open
    // the help instead of acting on OK.
    aide->setAutoDefault(false);
    b->addWidget(aide);
    l->addLayout(b);
    QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

const ProfilFenetresBanques& ProfilBanques() { return profilCourant(); }

// ---- branch and town dialog ----

TfrmDetailBanque::TfrmDetailBanque(DescriptionFicheBanque description, int mode, const QString& libelle,
                                   std::int64_t id, QWidget* parent)
    : QDialog(parent), description_(std::move(description)), mode_(mode),
      aide_(description_.lieu ? ProfilBanques().aideFicheAgences : ProfilBanques().aideFicheVilles) {
    // One dialog serves branches and towns: the description supplies the object name, says whether
    // there is a place, and carries the functions that check, read and save. Mode 0 creates, 1
    // modifies, 2 views.
    setObjectName(description_.nomObjet);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edCode = new QLineEdit(this);
    edCode->setMaxLength(5);
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(30);
    majuscules(edCode);
    majuscules(edLibelle);
    f->addRow(QStringLiteral("Code"), edCode);
    f->addRow(QString::fromUtf8("Libellé"), edLibelle);
    l->addLayout(f);
    // Both stay null when the record has no place; the code below tests lieu before touching the
    // group or the radio buttons.
    QGroupBox* lieu = nullptr;
    QButtonGroup* groupe = nullptr;
    if (description_.lieu) {
        lieu = new QGroupBox(QStringLiteral("Lieu"), this);
        auto* ll = new QHBoxLayout(lieu);
        groupe = new QButtonGroup(this);
        const char* const libelles[] = {"Metropole", "DOM", "TOM", "Etranger"};
        for (std::size_t i = 0; i < rgLieu.size(); ++i) {
            rgLieu[i] = new QRadioButton(QString::fromLatin1(libelles[i]), lieu);
            groupe->addButton(rgLieu[i]);
            ll->addWidget(rgLieu[i]);
        }
        l->addWidget(lieu);
    }
    boutons(this, l, btOK, btAnnuler, btAide, mode);
    connect(btAide, &QPushButton::clicked, this, guarded([this] { ShowHelpContext(aide_); }));
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([this] { ShowHelpContext(aide_); }));
    if (mode == 0) {
        // Converted by hand because majuscules does not react to setText.
        edLibelle->setText(libelle.trimmed().toUpper());
        if (lieu) rgLieu[0]->setChecked(true);
    } else {
        // controlerOuverture answers 0 or the number of the message that explains the refusal. The
        // record is read only after a 0, and a record that cannot be read then gives message 219.
        // The read also receives empreinte_, which Valider hands back when it saves a
        // modification.
        const int refus = description_.controlerOuverture(id, mode == 1);
        auto fiche = refus ? std::nullopt : description_.lire(id, &empreinte_);
        if (!fiche) {
            avertir(*dmMain(), refus ? refus : 219);
            // The user has already seen the message. Leaving here skips the connection of OK, and
            // Executer gives up on Pret() before showing the dialog.
            pret_ = false;
            return;
        }
        fiche_ = *fiche;
        edCode->setText(fiche->code);
        edLibelle->setText(fiche->libelle);
        if (lieu) {
            // With exclusivity lifted, each button takes exactly the state its comparison gives:
            // "D" checks the second one alone, and a value outside the four codes leaves them all
            // unchecked. It is restored at once so that a click by the user again selects a single
            // place.
            groupe->setExclusive(false);
            for (std::size_t i = 0; i < rgLieu.size(); ++i) rgLieu[i]->setChecked(fiche->lieu == QLatin1String(kLieux[i]));
            groupe->setExclusive(true);
        }
        // The code of an existing record cannot be retyped, even in modification; viewing goes
        // further and disables every field.
        edCode->setReadOnly(true);
        if (mode == 2) {
            edCode->setEnabled(false);
            edLibelle->setEnabled(false);
            if (lieu) lieu->setEnabled(false);
        }
    }
    // The dialog closes on a successful save alone; after a refusal it stays open with what was
    // typed.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
}

// Works on a copy of fiche_, so a refused save leaves the loaded record as it was. Starting from
// the copy also keeps the fields that are not on screen, such as the id. On success fiche_ takes
// the copy, including what enregistrer wrote back into it.
bool TfrmDetailBanque::Valider() {
    FicheBanque f = fiche_;
    f.code = edCode->text();
    f.libelle = edLibelle->text();
    if (description_.lieu) {
        // Emptied first so that no checked button means an empty place rather than the one loaded
        // before.
        f.lieu.clear();
        for (std::size_t i = 0; i < rgLieu.size(); ++i)
            if (rgLieu[i]->isChecked()) f.lieu = QString::fromLatin1(kLieux[i]);
    }
    // The empreinte_ filled when the record was read goes along for a modification; a creation has
    // read nothing and passes null.
    const int r = description_.enregistrer(f, mode_ == 1 ? &empreinte_ : nullptr);
    if (r) {
        // The result is a message number. 134 puts the focus on the label, any other refusal on
        // the code.
        avertir(*dmMain(), r);
        (r == 134 ? edLibelle : edCode)->setFocus();
        return false;
    }
    fiche_ = f;
    return true;
}

// Gives -1 when the record could not be opened or a creation was cancelled, and the id received
// when a modification or a view is closed without OK. After OK the result is the id of the
// dialog's record.
std::int64_t TfrmDetailBanque::Executer(const QString& caption, int mode, std::int64_t id) {
    if (!Pret()) return -1;
    setWindowTitle(caption);
    if (exec() != QDialog::Accepted) return mode == 0 ? -1 : id;
    return Id();
}

namespace {

// Adapts the branch module to the common dialog. The functions hold the module by reference, so it
// must live longer than the description and the dialog that keeps it.
DescriptionFicheBanque DescriptionAgences(TdmAgencesBancaires& dm) {
    DescriptionFicheBanque d;
    d.nomObjet = QStringLiteral("frmDetailAgencesBancaires");
    d.lieu = true;
    d.controlerOuverture = [&dm](std::int64_t id, bool modification) { return dm.ControlerOuverture(id, modification); };
    d.lire = [&dm](std::int64_t id, EmpreinteEnregistrement* e) -> std::optional<FicheBanque> {
        const auto a = dm.RechercherDonneesDetail(id, e);
        if (!a) return std::nullopt;
        return FicheBanque{a->id, a->code, a->libelle, a->lieu};
    };
    d.enregistrer = [&dm](FicheBanque& f, EmpreinteEnregistrement* e) {
        AgenceBancaire a{f.id, f.code, f.libelle, f.lieu};
        const int r = dm.Enregistrer(a, e);
        // Copied back whatever the result, so that values set by the module during the save reach
        // the dialog; Valider drops the copy when the save is refused.
        f = {a.id, a.code, a.libelle, a.lieu};
        return r;
    };
    return d;
}

// Same adaptation for towns. They have no place: lieu is not switched on here, the field is filled
// with an empty string on reading and is not passed on when saving.
DescriptionFicheBanque DescriptionVilles(TdmVillesBancaires& dm) {
    DescriptionFicheBanque d;
    d.nomObjet = QStringLiteral("frmDetailVillesBancaires");
    d.controlerOuverture = [&dm](std::int64_t id, bool modification) { return dm.ControlerOuverture(id, modification); };
    d.lire = [&dm](std::int64_t id, EmpreinteEnregistrement* e) -> std::optional<FicheBanque> {
        const auto v = dm.RechercherDonneesDetail(id, e);
        if (!v) return std::nullopt;
        return FicheBanque{v->id, v->code, v->libelle, QString()};
    };
    d.enregistrer = [&dm](FicheBanque& f, EmpreinteEnregistrement* e) {
        VilleBancaire v{f.id, f.code, f.libelle};
        const int r = dm.Enregistrer(v, e);
        f = {v.id, v.code, v.libelle, QString()};
        return r;
    };
    return d;
}

}  // namespace

TfrmDetailAgencesBancaires::TfrmDetailAgencesBancaires(TdmAgencesBancaires& dm, int mode, const QString& libelle,
                                                       std::int64_t id, QWidget* parent)
    : TfrmDetailBanque(DescriptionAgences(dm), mode, libelle, id, parent) {}

std::int64_t TfrmDetailAgencesBancaires::ShowCreateModal(TdmAgencesBancaires& dm, const QString& caption, int mode,
                                                         const QString& libelle, std::int64_t id, QWidget* parent) {
    // The dialog lives for this call alone, so the module it refers to is needed no longer than
    // the modal run.
    TfrmDetailAgencesBancaires d(dm, mode, libelle, id, parent);
    return d.Executer(caption, mode, id);
}

TfrmDetailVillesBancaires::TfrmDetailVillesBancaires(TdmVillesBancaires& dm, int mode, const QString& libelle,
                                                     std::int64_t id, QWidget* parent)
    : TfrmDetailBanque(DescriptionVilles(dm), mode, libelle, id, parent) {}

std::int64_t TfrmDetailVillesBancaires::ShowCreateModal(TdmVillesBancaires& dm, const QString& caption, int mode,
                                                        const QString& libelle, std::int64_t id, QWidget* parent) {
    TfrmDetailVillesBancaires d(dm, mode, libelle, id, parent);
    return d.Executer(caption, mode, id);
}

// ---- lists ----

TfrmVisuBanques::TfrmVisuBanques(TdmMain& dm, const SessionContext& ctx, TFormMode mode, bool agences, QWidget* parent)
    : QDialog(parent), main_(dm), ctx_(ctx), mode_(mode), agences_(agences),
      aide_(agences ? ProfilBanques().aideListeAgences : ProfilBanques().aideListeVilles) {
    // Just one of the two modules exists, according to agences_; the other pointer stays null, so
    // every use must test agences_ first.
    if (agences) dmAgences_ = std::make_unique<TdmAgencesBancaires>(dm, ctx);
    else dmVilles_ = std::make_unique<TdmVillesBancaires>(dm, ctx);
    auto* l = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    cbSelection = new QComboBox(this);
    // The position in this list is what the list query and the report receive as filter, so the
    // order of the entries matters. It is filled before the signal is connected: adding the first
    // entry changes the current index and would otherwise load the list during construction.
    if (agences)
        cbSelection->addItems({QStringLiteral("Tout"), QString::fromUtf8("Métropole"), QStringLiteral("DOM"),
                               QStringLiteral("TOM"), QStringLiteral("Etranger")});
    cbSelection->setVisible(agences);
    edAtteindre = new QLineEdit(this);
    edAtteindre->setMaxLength(30);
    edAtteindre->installEventFilter(this);
    haut->addWidget(cbSelection);
    haut->addStretch();
    haut->addWidget(new QLabel(QStringLiteral("Atteindre"), this));
    haut->addWidget(edAtteindre);
    l->addLayout(haut);
    grille = new QTableWidget(this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    grille->installEventFilter(this);
    l->addWidget(grille);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([this] { ShowHelpContext(aide_); }));
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("&Ajouter..."), this);
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer"), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), this);
    btImprimer = new QPushButton(QStringLiteral("Im&primer..."), this);
    btActualiser = new QPushButton(QStringLiteral("A&ctualiser"), this);
    for (QPushButton* p : {btAjouter, btModifier, btSupprimer, btVisualiser, btImprimer, btActualiser}) b->addWidget(p);
    l->addLayout(b);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) {
                // Goes to the first row whose label begins with the text, in either case. Row i of
                // the grid is lignes_[i]. An empty text matches the first row, and a text that
                // matches nothing leaves the selection where it is.
                for (std::size_t i = 0; i < lignes_.size(); ++i)
                    if (lignes_[i].libelle.startsWith(t, Qt::CaseInsensitive)) {
                        grille->selectRow(static_cast<int>(i));
                        break;
                    }
                // Must come after the search: selecting another row runs actions(), which enables
                // Supprimer again.
                btSupprimer->setEnabled(false);
            }));
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { ouvrir(0); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ouvrir(1); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { ouvrir(2); }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) {
                ouvrir(mode_ == fmReadWrite ? 1 : 2);
            }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { Supprimer(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { imprimer(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { RefreshData(); }));
    connect(grille, &QTableWidget::currentCellChanged, this, guarded([this](int, int, int, int) { actions(); }));
}

// Enter on the list opens the current row as a double click does; entering "Atteindre" disables
// Supprimer.
bool TfrmVisuBanques::eventFilter(QObject* objet, QEvent* evenement) {
    // Supprimer comes back the next time actions() runs, on a change of row or a reload.
    if (objet == edAtteindre && evenement->type() == QEvent::FocusIn) btSupprimer->setEnabled(false);
    if (objet == grille && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            guarded([this] { ouvrir(mode_ == fmReadWrite ? 1 : 2); })();
            // The key stops here; passed on, it could reach the dialog and press its default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// 0 stands for no current row, and callers treat it as nothing to act on. The row is checked
// against lignes_ because the grid may still hold its old rows while the list is being reloaded.
std::int64_t TfrmVisuBanques::Courant() const {
    const int r = grille->currentRow();
    return r >= 0 && r < static_cast<int>(lignes_.size()) ? lignes_[static_cast<std::size_t>(r)].id : 0;
}

// Falls back on the first row when the id is not found: with ids 4, 7 and 9, 7 selects row 1 and 8
// selects row 0. An empty list selects nothing.
void TfrmVisuBanques::positionner(std::int64_t id) {
    int r = lignes_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < lignes_.size(); ++i)
        if (lignes_[i].id == id) r = static_cast<int>(i);
    if (r >= 0) grille->selectRow(r);
}

void TfrmVisuBanques::RefreshData() {
    // The id is noted before the list is emptied, since the same record may come back on another
    // row.
    const std::int64_t courant = Courant();
    lignes_.clear();
    if (agences_)
        for (const auto& a : dmAgences_->DefinirRequeteGrilleVisu(cbSelection->currentIndex()))
            lignes_.push_back({a.id, a.code, a.libelle, a.lieu});
    else
        for (const auto& v : dmVilles_->DefinirRequeteGrilleVisu()) lignes_.push_back({v.id, v.code, v.libelle, QString()});
    // clear() removes the headers along with the cells, which is why the titles are set again on
    // each reload.
    grille->clear();
    grille->setColumnCount(agences_ ? 3 : 2);
    QStringList titres{QStringLiteral("Code"), QString::fromUtf8("Libellé")};
    if (agences_) titres << QStringLiteral("Lieu");
    grille->setHorizontalHeaderLabels(titres);
    grille->setRowCount(static_cast<int>(lignes_.size()));
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
        const int r = static_cast<int>(i);
        grille->setItem(r, 0, new QTableWidgetItem(lignes_[i].code));
        grille->setItem(r, 1, new QTableWidgetItem(lignes_[i].libelle));
        if (agences_) grille->setItem(r, 2, new QTableWidgetItem(LibelleLieu(lignes_[i].lieu)));
    }
    grille->setColumnWidth(0, 60);
    if (agences_) grille->setColumnWidth(2, 100);
    grille->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    {
        // A reloaded list starts a new search: the box is emptied without moving off the row kept.
        const QSignalBlocker bloque(edAtteindre);
        edAtteindre->clear();
    }
    positionner(courant);
    // Called explicitly because selecting a row that is already current, or loading an empty list,
    // sends no change of cell.
    actions();
}

// Outside fmReadWrite the three editing buttons are hidden as well as disabled. Visualiser and
// Imprimer depend only on there being rows.
void TfrmVisuBanques::actions() {
    const bool rw = mode_ == fmReadWrite;
    const bool lignes = !lignes_.empty();
    for (QPushButton* p : {btAjouter, btModifier, btSupprimer}) p->setVisible(rw);
    btAjouter->setEnabled(rw);
    btModifier->setEnabled(rw && lignes);
    btSupprimer->setEnabled(rw && lignes);
    btVisualiser->setEnabled(lignes);
    btImprimer->setEnabled(lignes);
}

void TfrmVisuBanques::ouvrir(int mode) {
    // Modifying and viewing need a current row; creating does not. The next test keeps creation
    // and modification out of a list that is not in fmReadWrite, whatever the path that led here.
    if (mode != 0 && Courant() == 0) return;
    if (mode != 2 && mode_ != fmReadWrite) return;
    const char* const titres[2][3] = {{"Création d'une ville bancaire", "Modification d'une ville bancaire",
                                       "Visualisation d'une ville bancaire"},
                                      {"Création d'une agence bancaire", "Modification d'une agence bancaire",
                                       "Visualisation d'une agence bancaire"}};
    // The first index chooses town or branch, the second is the mode itself: a branch in mode 1
    // gives "Modification d'une agence bancaire". The mode must therefore stay between 0 and 2.
    const QString titre = QString::fromUtf8(titres[agences_ ? 1 : 0][mode]);
    const std::int64_t id = agences_ ? TfrmDetailAgencesBancaires::ShowCreateModal(*dmAgences_, titre, mode, QString(),
                                                                                    mode ? Courant() : 0, this)
                                     : TfrmDetailVillesBancaires::ShowCreateModal(*dmVilles_, titre, mode, QString(),
                                                                                  mode ? Courant() : 0, this);
    // Reloaded even after a cancel, keeping the current record selected where it still exists.
    RefreshData();
    // After a creation the list goes to the record created (the first row when none was), except the
    // towns of a program that keeps them on the row that was current.
    if (mode == 0 && (agences_ || ProfilBanques().villesSurCreee)) positionner(id);
}

void TfrmVisuBanques::Supprimer() {
    const std::int64_t id = Courant();
    if (id == 0 || mode_ != fmReadWrite) return;
    // A branch or town in use is refused with its own message before any confirmation is asked.
    const bool utilisee = agences_ ? dmAgences_->RechercherUtilisationAgence(id) : dmVilles_->RechercherUtilisationVille(id);
    if (utilisee) {
        avertir(main_, agences_ ? 220 : 222);
        return;
    }
    if (MessageDlgQOR(main_.GetMessageTexte(73), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The row number is kept because the id will be gone. Deleting row 2 of 5 leaves 4 rows and
    // selects min(2, 3) = 2, the one that followed; deleting row 4 selects min(4, 3) = 3, the new
    // last one.
    const int suivant = grille->currentRow();
    avertir(main_, agences_ ? dmAgences_->Supprimer(id) : dmVilles_->Supprimer(id));
    RefreshData();
    if (!lignes_.empty()) grille->selectRow(std::min(suivant, static_cast<int>(lignes_.size()) - 1));
}

void TfrmVisuBanques::imprimer() {
    if (lignes_.empty()) return;
    // Branches are printed with the filter chosen on screen. The data stays in q until the
    // function ends, so it outlasts the report built on it.
    auto q = agences_ ? RechercherDonneesReportAgences(main_, cbSelection->currentIndex()) : RechercherDonneesReportVilles(main_);
    auto etat = agences_ ? CreerEtatAgences(*q, TEntetePage::Courant()) : CreerEtatVilles(*q, TEntetePage::Courant());
    report::ui::preview(*etat, this);
    // What others changed while the report was read shows once it is closed.
    RefreshData();
}

TfrmVisuAgencesBancaires::TfrmVisuAgencesBancaires(TdmMain& dm, const SessionContext& ctx, TFormMode mode, QWidget* parent)
    : TfrmVisuBanques(dm, ctx, mode, true, parent) {
    setObjectName(QStringLiteral("frmVisuAgencesBancaires"));
    // Loaded here, once the base has built the grid and its module, so the window opens with its
    // rows and the first one selected.
    RefreshData();
}

TfrmVisuVillesBancaires::TfrmVisuVillesBancaires(TdmMain& dm, const SessionContext& ctx, TFormMode mode, QWidget* parent)
    : TfrmVisuBanques(dm, ctx, mode, false, parent) {
    setObjectName(QStringLiteral("frmVisuVillesBancaires"));
    RefreshData();
}

void RegisterBankListWindows(const ProfilFenetresBanques& profil) {
    // Stored before the openers are registered, so any window they create finds the program's own
    // profile.
    profilCourant() = profil;
    TMainForm::RegisterOpener(QStringLiteral("ActionAgencesBancaires"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        // Nothing opens without a main data module or when the mode is fmNone. Otherwise the
        // window is modal and is destroyed when the opener returns.
        if (!dm || mode == fmNone) return;
        TfrmVisuAgencesBancaires w(*dm, ContexteSession(), mode);
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionVillesBancaires"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        TfrmVisuVillesBancaires w(*dm, ContexteSession(), mode);
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
}

}  // namespace qor
