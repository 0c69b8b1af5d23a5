/*
 * Builds and runs the modal dialogs around a budget decision: two wizards that record how the
 * decision was received, and two views that show figures out of balance. Each wizard turns the
 * checked radio button into a one-letter code, writes it through the decision manager, and only
 * then copies it into the caller's record, which it holds by reference. The letters of the other
 * vote are passed back unchanged in the same call, so the record must be current when a wizard
 * opens. The imbalance views write nothing; their modal result tells the caller whether the user
 * agreed to continue.
 */
#include "pilvo/budget_decisions/ui/result_windows.h"

#include <functional>

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/standard_buttons.h"

namespace qor::pilvo::budget_decisions {

namespace {

// The help button of the results' dialogs, on the context the dialog gives when clicked.
QPushButton* boutonAide(QWidget* parent, std::function<int()> contexte) {
    // The context is a function, not a number, because the board's wizard has a different help
    // page for each step and the value must be read at the click. Making the parent the receiver
    // of the connection drops the handler with the dialog, so a captured dialog pointer is not
    // used after its end.
    auto* aide = new TBoutonAide(parent);
    aide->setObjectName(QStringLiteral("btHelp"));
    QObject::connect(aide, &QPushButton::clicked, parent, [contexte = std::move(contexte)] { ShowHelpContext(contexte()); });
    return aide;
}

}  // namespace


namespace {

// Qt hands out the label's font as a constant, so a copy is made bold and set back. Both imbalance
// views put this label at the top.
QLabel* banniere(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("POUR INFORMATION"), parent);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A failure of the update: the user chooses between closing (the caller rolls back) and staying.
// The server's text is in the log; the user reads the program's words for it.
bool fermerApresErreur(TdmMain& dm, std::exception_ptr erreur) {
    // An empty reason is replaced by a general phrase, so the parentheses in the question are not
    // left blank. Any answer but Yes gives false, which keeps the dialog open with the user's
    // choices intact for another attempt.
    QString raison = RaisonEnClair(dm, erreur);
    if (raison.isEmpty()) raison = QStringLiteral("données non mises à jour");
    return MessageDlgQOR(QStringLiteral("Une erreur est survenue lors de l'enregistrement (") + raison +
                             QStringLiteral("). Voulez-vous toujours fermer cet assistant ?"),
                         mtWarning, mbYesNo, 0) == mrYes;
}

}  // namespace

// ---- board result ----

TfrmResultCA::TfrmResultCA(TDBMInfos& infos, TDBMGestion& gestion, QWidget* parent)
    : QDialog(parent), infos_(infos), gestion_(gestion) {
    setObjectName(QStringLiteral("frmResultCA"));
    setWindowTitle(QStringLiteral("Assistant de saisie du résultat du Conseil d'Administration"));
    pages = new QStackedWidget(this);
    auto* p1 = new QWidget(pages);
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(new QLabel(QStringLiteral("Résultat du vote du Conseil d'Administration :"), p1));
    l1->addWidget(new QLabel(
        QStringLiteral("Vous allez prendre en compte le résultat du vote du CA, cette prise en compte est irréversible..."), p1));
    rbAcceptation = new QRadioButton(QStringLiteral("&Acceptation"), p1);
    rbModification = new QRadioButton(QStringLiteral("&Modification"), p1);
    rbRefus = new QRadioButton(QStringLiteral("&Refus"), p1);
    // Radio buttons under one parent exclude one another, so with one checked from the start there
    // is an answer at any time. Enregistrer relies on this when it takes "A" as the remaining
    // case.
    rbAcceptation->setChecked(true);
    for (QRadioButton* b : {rbAcceptation, rbModification, rbRefus}) l1->addWidget(b);
    auto* p2 = new QWidget(pages);
    auto* l2 = new QFormLayout(p2);
    l2->addRow(new QLabel(QStringLiteral("Résultat du vote du Conseil d'Administration - Information"), p2));
    dtpDate = new QDateEdit(p2);
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDate->setMaximumDate(QDate::currentDate());
    // The proposed date is the session's working date, or today when that date is invalid, and is
    // capped at today like the maximum set above. A working date of 15/03/2024 opened later
    // proposes 15/03/2024; a working date of next week proposes today.
    dtpDate->setDate(std::min(gestion.Session().dateTravail.isValid() ? gestion.Session().dateTravail : QDate::currentDate(),
                              QDate::currentDate()));
    l2->addRow(QStringLiteral("&Date de délibération du C.A."), dtpDate);
    // The order of the pages counts: index 0 is the vote and index 1 the date. The help contexts,
    // the button states and the question asked on leaving all go by this index.
    pages->addWidget(p1);
    pages->addWidget(p2);
    btPrecedent = new TBoutonPrecedent(this);
    btSuivant = new TBoutonSuivant(this);
    btEnregistrer = new QPushButton(QStringLiteral("&Enregistrer et fermer"), this);
    auto* annuler = new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    // The cast gives the braced list a single element type, without which the loop would not
    // compile.
    for (QPushButton* b : {btPrecedent, btSuivant, btEnregistrer, static_cast<QPushButton*>(annuler)}) boutons->addWidget(b);
    boutons->addWidget(boutonAide(this, [this] { return pages->currentIndex() == 0 ? 266 : 267; }));
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(pages);
    tout->addLayout(boutons);
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    connect(btPrecedent, &QPushButton::clicked, this, guarded([this] { Precedent(); }));
    connect(btEnregistrer, &QPushButton::clicked, this, guarded([this] { Enregistrer(); }));
    // reject is virtual, so this connection reaches the override below and its question, although
    // it names the base class.
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after the pages and the three buttons exist, since it reads the first and sets
    // the others.
    activer();
}

// Sets the buttons from the current page, so it must be called after each page change. With two
// pages, index 0 enables only btSuivant, and index 1 enables btPrecedent and btEnregistrer. Saving
// therefore waits until the user has seen the date.
void TfrmResultCA::activer() {
    const bool derniere = pages->currentIndex() == pages->count() - 1;
    btSuivant->setEnabled(!derniere);
    btPrecedent->setEnabled(pages->currentIndex() > 0);
    btEnregistrer->setEnabled(derniere);
}

void TfrmResultCA::Suivant() {
    // The index is held within the pages, so a call on the last page stays there; Precedent does
    // the same at 0.
    pages->setCurrentIndex(std::min(pages->currentIndex() + 1, pages->count() - 1));
    activer();
}

void TfrmResultCA::Precedent() {
    pages->setCurrentIndex(std::max(pages->currentIndex() - 1, 0));
    activer();
}

// Writes the board's letter and date, then updates the record and closes with Accepted. On a
// failure the record keeps its former values, and the dialog closes or stays as the user answers.
void TfrmResultCA::Enregistrer() {
    const QString lettre = rbModification->isChecked() ? QStringLiteral("M") : rbRefus->isChecked() ? QStringLiteral("R")
                                                                                                    : QStringLiteral("A");
    try {
        // The order is the board's edition, the authorities' edition, the board's result, the
        // authorities' result. The two values of the authorities come from the record and go back
        // as they were.
        gestion_.MAJDBM(infos_.DBM_ID, QStringLiteral("A"), infos_.EDITION_AC, lettre, infos_.RESULTAT_AC_GLOBAL,
                        dtpDate->date());
    } catch (const std::exception&) {
        // The base version is called by name to pass over the override's question, as the user has
        // just agreed to close. The exception has to be captured here, inside the handler, while
        // it is still the current one.
        if (fermerApresErreur(gestion_.Main(), std::current_exception())) QDialog::reject();
        return;
    }
    // Reached only after a successful write. In the record each letter is followed by a blank, so
    // a modification is written as "M" but kept as "M ". Code comparing these fields has to allow
    // for the blank.
    infos_.EDITION_CA = QStringLiteral("A ");
    infos_.RESULTAT_CA_GLOBAL = lettre + QLatin1Char(' ');
    accept();
}

// Asks only before the last page; on the date page the wizard closes at once, even though nothing
// has been saved. The Escape key and the window's close button come through here as well, since
// QDialog sends both to reject.
void TfrmResultCA::reject() {
    if (pages->currentIndex() < pages->count() - 1 &&
        MessageDlgQOR(QStringLiteral("Quitter \"%1\" sans achever l'opération en cours ?").arg(windowTitle()), mtConfirmation,
                      mbYesNo, 0) != mrYes)
        return;
    QDialog::reject();
}

int TfrmResultCA::ShowCreateModal(TDBMInfos* infos, TDBMGestion& gestion) {
    // The 0 returned here equals QDialog::Rejected, so the caller cannot tell a refused record
    // from a cancelled wizard.
    if (!infos || infos->type != 2) return 0;
    TfrmResultCA d(*infos, gestion);
    return d.exec();
}

// ---- authorities' result ----

TfrmResultAC::TfrmResultAC(TDBMInfos& infos, TDBMGestion& gestion, QWidget* parent)
    : QDialog(parent), infos_(infos), gestion_(gestion) {
    setObjectName(QStringLiteral("frmResultAC"));
    setWindowTitle(QStringLiteral("Assistant de saisie du résultat des Autorités de Contrôles"));
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(new QLabel(QStringLiteral("Résultat des Autorités de Contrôle :"), this));
    rbAccord = new QRadioButton(QStringLiteral("&Accord"), this);
    rbPartiel = new QRadioButton(QStringLiteral("A&ccord partiel"), this);
    rbRejet = new QRadioButton(QStringLiteral("&Rejet"), this);
    rbAccord->setChecked(true);
    for (QRadioButton* b : {rbAccord, rbPartiel, rbRejet}) tout->addWidget(b);
    btEnregistrer = new QPushButton(QStringLiteral("&Enregistrer et fermer"), this);
    auto* annuler = new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btEnregistrer);
    boutons->addWidget(annuler);
    boutons->addWidget(boutonAide(this, [] { return 268; }));
    tout->addLayout(boutons);
    connect(btEnregistrer, &QPushButton::clicked, this, guarded([this] { Enregistrer(); }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmResultAC::Enregistrer() {
    const QString lettre = rbPartiel->isChecked() ? QStringLiteral("P") : rbRejet->isChecked() ? QStringLiteral("R")
                                                                                              : QStringLiteral("A");
    try {
        // The mirror of the board's call: the board's two values go back from the record and the
        // authorities' are new. This wizard asks for no date, so a null one is passed.
        gestion_.MAJDBM(infos_.DBM_ID, infos_.EDITION_CA, QStringLiteral("A"), infos_.RESULTAT_CA_GLOBAL, lettre, QDate());
    } catch (const std::exception&) {
        // This class does not override reject, so the dialog closes without a second question.
        if (fermerApresErreur(gestion_.Main(), std::current_exception())) reject();
        return;
    }
    infos_.EDITION_AC = QStringLiteral("A ");
    infos_.RESULTAT_AC_GLOBAL = lettre + QLatin1Char(' ');
    accept();
}

int TfrmResultAC::ShowCreateModal(TDBMInfos* infos, TDBMGestion& gestion) {
    // Here 2 is neither Rejected (0) nor Accepted (1), so the caller can tell that the wizard did
    // not open.
    if (!infos || infos->type != 2) return 2;
    TfrmResultAC d(*infos, gestion);
    return d.exec();
}

// ---- imbalance views ----

TfrmVisuDeseqDBM::TfrmVisuDeseqDBM(bool lectureSeule, const TDBMDeltas& deltas, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVisuDeseqDBM"));
    setWindowTitle(QStringLiteral("Déséquilibre constaté dans les services"));
    grille = new QTableWidget(deltas.Count(), 4, this);
    grille->setHorizontalHeaderLabels(
        {QStringLiteral("Services"), QStringLiteral("Recettes"), QStringLiteral("Dépenses"), QStringLiteral("Différence")});
    grille->verticalHeader()->hide();
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < deltas.Count(); ++i) {
        const TDBMDelta& d = deltas.Items(i);
        // The difference keeps its sign: revenue of 30 against expenses of 80 shows -50. The texts
        // follow the order of the column headings.
        const QString textes[] = {d.code, MontantToStr(d.recettes), MontantToStr(d.depenses),
                                  MontantToStr(d.recettes - d.depenses)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(textes[c]);
            item->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // The table takes ownership of the item, so nothing here deletes it.
            grille->setItem(i, c, item);
        }
    }
    btContinuer = new QPushButton(QStringLiteral("Continuer"), this);
    // The button is created in both modes and only hidden in read-only mode, so the public pointer
    // is valid either way. Without it the dialog's buttons can only end in Rejected.
    btContinuer->setVisible(!lectureSeule);
    // The two button classes differ, so one side is cast to their common base to give the
    // conditional expression a type.
    auto* annuler = lectureSeule ? static_cast<QPushButton*>(new TBoutonFermer(this)) : new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btContinuer);
    boutons->addWidget(annuler);
    boutons->addWidget(boutonAide(this, [lectureSeule] { return lectureSeule ? 2651 : 2660; }));
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(banniere(this));
    tout->addWidget(grille);
    tout->addLayout(boutons);
    connect(btContinuer, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmVisuDeseqDBM::ShowCreateModal(bool lectureSeule, const TDBMDeltas& deltas) {
    TfrmVisuDeseqDBM d(lectureSeule, deltas);
    return d.exec();
}

// Shows only the fields that ColonnesContributions names, under its labels, and hides the rest.
// The model belongs to the grid and goes with it, while the query stays the caller's. The amount
// formats are set on the query itself.
QTableView* GrilleContributions(TDBMGestion& gestion, db::Query& contributions, QWidget* parent) {
    auto* grille = new QTableView(parent);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* modele = new DatasetTableModel(grille);
    grille->setModel(modele);
    contributions.SetDisplayHandler(QStringLiteral("ACTIVITE_0CINT"), [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    contributions.SetDisplayHandler(QStringLiteral("COMPTE_7588"), [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    // The dataset is attached before the loop, which addresses the model's columns and the
    // header's sections by the query's field index.
    modele->SetDataset(&contributions);
    const auto colonnes = gestion.ColonnesContributions();
    for (int c = 0; c < contributions.FieldCount(); ++c) {
        bool visible = false;
        for (const auto& col : colonnes)
            if (col.champ == contributions.Fields(c).FieldName()) {
                visible = true;
                modele->SetColumnTitle(c, col.libelle);
            }
        grille->horizontalHeader()->setSectionHidden(c, !visible);
    }
    return grille;
}

TfrmVisuDeseqContribService::TfrmVisuDeseqContribService(bool lectureSeule, TDBMGestion& gestion, db::Query& contributions,
                                                         Currency total0CINT, Currency total7588, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmVisuDeseqContribService"));
    setWindowTitle(QStringLiteral("Déséquilibre des contributions internes"));
    grille = GrilleContributions(gestion, contributions, this);
    lbTotal0CINT = new QLabel(MontantToStr(total0CINT), this);
    lbTotal7588 = new QLabel(MontantToStr(total7588), this);
    // Unlike the view by service, the sign is dropped: totals of 30 and 80 show 50. The two totals
    // on the row above tell which is larger.
    lbDifference = new QLabel(MontantToStr((total0CINT - total7588).abs()), this);
    auto* totaux = new QFormLayout;
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(lbTotal0CINT);
    ligne->addWidget(lbTotal7588);
    totaux->addRow(QStringLiteral("Totaux"), ligne);
    totaux->addRow(QStringLiteral("Différence"), lbDifference);
    btContinuer = new QPushButton(QStringLiteral("Continuer"), this);
    btContinuer->setVisible(!lectureSeule);
    auto* annuler = lectureSeule ? static_cast<QPushButton*>(new TBoutonFermer(this)) : new TBoutonAnnuler(this);
    // In read-only mode the Enter key closes the view.
    if (lectureSeule) annuler->setDefault(true);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btContinuer);
    boutons->addWidget(annuler);
    boutons->addWidget(boutonAide(this, [lectureSeule] { return lectureSeule ? 2652 : 2661; }));
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(banniere(this));
    tout->addWidget(grille);
    tout->addLayout(totaux);
    tout->addLayout(boutons);
    connect(btContinuer, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns 1 when the user chose "Continuer" and 0 when the view was closed or cancelled. The query
// must already be open, because the grid takes its columns from the fields during construction.
int TfrmVisuDeseqContribService::ShowCreateModal(bool lectureSeule, TDBMGestion& gestion, db::Query& contributions,
                                                 Currency total0CINT, Currency total7588) {
    TfrmVisuDeseqContribService d(lectureSeule, gestion, contributions, total0CINT, total7588);
    const int r = d.exec();
    return r;
}

}  // namespace qor::pilvo::budget_decisions
