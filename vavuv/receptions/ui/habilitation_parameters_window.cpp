/*
 * Shows the authorisation of the current cash office in tabs that can be read but not changed, and
 * prints it. The constructor builds the frame that lasts as long as the dialog, makes a data
 * module for the cash office and calls Initialiser, which reads the parameters into p_ and builds
 * the tabs from them. Actualiser reloads the cash office, replaces the module and goes through
 * Initialiser again, so dm_ must be set before each such call. Printing uses the p_ of the last
 * reading, so paper and screen agree.
 */
#include "vavuv/receptions/ui/habilitation_parameters_window.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::receptions {

namespace {

// The grid starts with no rows and belongs to its parent, so deleting a page also deletes its
// grid. Widths are given by column position, in the same order as the titles.
QTableWidget* grille(QWidget* parent, const QStringList& colonnes, const QList<int>& largeurs) {
    auto* g = new QTableWidget(0, static_cast<int>(colonnes.size()), parent);
    g->setHorizontalHeaderLabels(colonnes);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    for (int i = 0; i < largeurs.size(); ++i) g->setColumnWidth(i, largeurs[i]);
    return g;
}

// The row count is set first, because setItem stores nothing outside the table's size. The table
// takes ownership of the items, and a row must not hold more strings than there are columns.
void remplir(QTableWidget* g, const std::vector<QStringList>& lignes) {
    g->setRowCount(static_cast<int>(lignes.size()));
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r)
        for (int c = 0; c < lignes[r].size(); ++c) g->setItem(r, c, new QTableWidgetItem(lignes[r][c]));
}

// Installs the layout on w, so it may be called once for each page. The form sits in a vertical
// box and belongs to it; callers only add rows.
QFormLayout* formulaire(QWidget* w) {
    auto* l = new QVBoxLayout(w);
    auto* f = new QFormLayout();
    l->addLayout(f);
    return f;
}

}  // namespace

TfrmParamHabilitation::TfrmParamHabilitation(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmParamHabilitation"));
    resize(760, 480);
    auto* l = new QVBoxLayout(this);
    pcParam = new QTabWidget(this);
    l->addWidget(pcParam);
    auto* boutons = new QDialogButtonBox(this);
    // ActionRole leaves the dialog open after a print, while the button with RejectRole closes it
    // through the rejected signal.
    auto* imprimer = boutons->addButton(QStringLiteral("Imprimer"), QDialogButtonBox::ActionRole);
    boutons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(imprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    // The two actions, with their keys, in the dialog's pop-up menu.
    ActionImprimer = new QAction(QStringLiteral("Im&primer..."), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionActualiser = new QAction(QStringLiteral("A&ctualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // addAction does two jobs: it makes the shortcuts active wherever the focus is in the window,
    // and it fills the pop-up menu, which ActionsContextMenu builds from the widget's own actions.
    for (QAction* a : {ActionImprimer, ActionActualiser}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    // Each tab has its help topic, the active one's is the dialog's.
    connect(pcParam, &QTabWidget::currentChanged, this, [this](int i) {
        // Pages are told apart by pointer and not by index, because the indexes shift: the
        // advances tab is at 2 for a mixed authorisation and at 1 when there is no receipts tab.
        // General information falls to the default, 921.
        const QWidget* page = pcParam->widget(i);
        setProperty("helpContext", page == recettes_ ? 922 : page == avances_ ? 923 : page == moyens_ ? 924 : 921);
    });
    setProperty("helpContext", 921);
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<TdmParamHabilitation>(*dmMain(), ContexteVavuv(regie), regie);
    Initialiser();
}

// Defined here because the unique_ptr needs the complete data module type at the point where it
// destroys it.
TfrmParamHabilitation::~TfrmParamHabilitation() = default;

int TfrmParamHabilitation::ShowCreateModal(const QString& caption, QWidget* parent) {
    TfrmParamHabilitation d(parent);
    d.setWindowTitle(caption);
    return d.exec();
}

// Works on a reference to the current cash office and not on a copy, so the refreshed values also
// hold for whatever else uses RegieCourante().
void TfrmParamHabilitation::Actualiser() {
    TVavuv& regie = RegieCourante();
    TdmRegies regies(*dmMain(), ContexteVavuv(regie));
    const TypeHabilitation t = regies.selectTypeHabilVavuv(regie.VAVUV_ID);
    // With no authorisation received the type becomes 3 and both accounts are emptied. Initialiser
    // then builds neither the receipts tab nor the advances tab, and only the general and means
    // tabs remain.
    regie.typeHabilitation = t.recue ? t.type : 3;
    regie.compteAvance = t.recue ? t.compteAvance : QString();
    regie.compteRecette = t.recue ? t.compteRecette : QString();
    regies.Charger(regie.VAVUV_ID, regie);
    // The former module was built from the cash office as it was before the reload, so a new one
    // is made before reading again.
    dm_ = std::make_unique<TdmParamHabilitation>(*dmMain(), ContexteVavuv(regie), regie);
    Initialiser();
}

void TfrmParamHabilitation::Initialiser() {
    p_ = dm_->Lire();
    const TVavuv& r = dm_->Regie();
    // A refresh builds the tabs anew: the former pages go.
    while (pcParam->count() > 0) {
        // The first tab is taken each time, since the others move down as it goes. removeTab only
        // detaches the page; the delete is what frees it, with its labels and grids.
        QWidget* page = pcParam->widget(0);
        pcParam->removeTab(0);
        delete page;
    }
    // The grids died with their pages, and the receipts and advances tabs may not be built again
    // if the type has changed, so these pointers must not keep their old values.
    sgNaturesRecettes = sgNaturesDepenses = sgMoyens = nullptr;
    recettes_ = avances_ = nullptr;
    general_ = new QWidget(pcParam);
    QFormLayout* g = formulaire(general_);
    g->addRow(QStringLiteral("Etablissement"), new QLabel(r.ETABLISSEMENT_ID + QStringLiteral(" - ") + r.PATRONYME));
    g->addRow(QStringLiteral("Régisseur"), new QLabel(r.REGISSEUR));
    g->addRow(QStringLiteral("Objet"), new QLabel(r.OBJET));
    g->addRow(QStringLiteral("Suppléant"), new QLabel(r.SUPPLEANT));
    g->addRow(QStringLiteral("Date habilitation"),
              new QLabel(r.DATE_HABILITATION.isValid() ? r.DATE_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
    {
        // Shown, not chosen: the buttons take no click, the dates no typing.
        auto* duree = new QWidget(general_);
        auto* h = new QHBoxLayout(duree);
        h->setContentsMargins(0, 0, 0, 0);
        rbPermanente = new QRadioButton(QStringLiteral("Permanente"), duree);
        rbTemporaire = new QRadioButton(QStringLiteral("Temporaire"), duree);
        lbDu = new QLabel(QStringLiteral("du"), duree);
        edDu = new QLineEdit(duree);
        lbAu = new QLabel(QStringLiteral("au"), duree);
        edAu = new QLineEdit(duree);
        for (QRadioButton* b : {rbPermanente, rbTemporaire}) {
            // Ignoring the mouse and refusing the focus keeps the buttons from being changed while
            // they look normal; disabling them would grey the text.
            b->setAttribute(Qt::WA_TransparentForMouseEvents);
            b->setFocusPolicy(Qt::NoFocus);
        }
        for (QLineEdit* e : {edDu, edAu}) e->setReadOnly(true);
        // A duration of 365 stands for a permanent authorisation. Any other value, 90 for
        // instance, is shown as temporary with its two dates; for a permanent one the dates stay
        // blank and greyed.
        const bool permanente = r.DUREE == 365;
        rbPermanente->setChecked(permanente);
        rbTemporaire->setChecked(!permanente);
        if (!permanente) {
            edDu->setText(r.DATE_DEB_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")));
            edAu->setText(r.DATE_FIN_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")));
        }
        for (QWidget* w : {static_cast<QWidget*>(lbDu), static_cast<QWidget*>(edDu), static_cast<QWidget*>(lbAu),
                           static_cast<QWidget*>(edAu)})
            w->setEnabled(!permanente);
        // The order of this list is the order on screen, from left to right. The casts give the
        // list a single element type, which its deduction needs.
        for (QWidget* w : {static_cast<QWidget*>(rbPermanente), static_cast<QWidget*>(rbTemporaire), static_cast<QWidget*>(lbDu),
                           static_cast<QWidget*>(edDu), static_cast<QWidget*>(lbAu), static_cast<QWidget*>(edAu)})
            h->addWidget(w);
        h->addStretch();
        g->addRow(QStringLiteral("Durée"), duree);
    }
    g->addRow(QStringLiteral("Caution"), new QLabel(MontantToStr(r.CAUTION)));
    g->addRow(QStringLiteral("Indemnité"), new QLabel(MontantToStr(r.INDEMNITE)));
    pcParam->addTab(general_, QStringLiteral("Général"));
    const int type = r.typeHabilitation;
    // Type 0 is receipts only, 1 advances only and 2 both, so a mixed authorisation passes this
    // test and the one for advances below.
    if (type == 0 || type == 2) {
        recettes_ = new QWidget(pcParam);
        QFormLayout* f = formulaire(recettes_);
        f->addRow(QStringLiteral("Périodicité des justificatifs"),
                  new QLabel(QString::number(p_.periodiciteRecettes) + QStringLiteral(" jours")));
        f->addRow(QStringLiteral("Montant moyen mensuel des recettes"), new QLabel(MontantToStr(p_.recettesMois)));
        f->addRow(QStringLiteral("Montant encaisse maximum"), new QLabel(MontantToStr(p_.encaisseMax)));
        f->addRow(QStringLiteral("Fonds de caisse"), new QLabel(MontantToStr(p_.fondsCaisse)));
        sgNaturesRecettes = grille(recettes_, {QStringLiteral("Code"), QStringLiteral("Libellé")}, {100, 500});
        std::vector<QStringList> lignes;
        for (const auto& n : p_.naturesRecettes) lignes.push_back({n.code, n.libelle});
        remplir(sgNaturesRecettes, lignes);
        f->addRow(new QLabel(QStringLiteral("Natures de Recettes")));
        f->addRow(sgNaturesRecettes);
        pcParam->addTab(recettes_, QStringLiteral("Régie de Recettes"));
    }
    if (type == 1 || type == 2) {
        avances_ = new QWidget(pcParam);
        QFormLayout* f = formulaire(avances_);
        f->addRow(QStringLiteral("Périodicité des justificatifs"),
                  new QLabel(QString::number(p_.periodiciteAvance) + QStringLiteral(" jours")));
        f->addRow(QStringLiteral("Montant moyen mensuel des dépenses"), new QLabel(MontantToStr(p_.depensesMois)));
        f->addRow(QStringLiteral("Montant de l'avance"), new QLabel(MontantToStr(p_.avance)));
        f->addRow(QStringLiteral("Service autorisé"), new QLabel(p_.serviceUnique));
        sgNaturesDepenses = grille(avances_, {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Montant maximum")},
                                   {100, 350, 150});
        std::vector<QStringList> lignes;
        for (const auto& n : p_.naturesDepenses) lignes.push_back({n.code, n.libelle, MontantToStr(n.maximum)});
        remplir(sgNaturesDepenses, lignes);
        // The amounts are aligned after the filling, since the items do not exist before it. Each
        // row was given three strings, so column 2 has an item on every row.
        for (int i = 0; i < sgNaturesDepenses->rowCount(); ++i)
            sgNaturesDepenses->item(i, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f->addRow(new QLabel(QStringLiteral("Natures de Dépenses")));
        f->addRow(sgNaturesDepenses);
        pcParam->addTab(avances_, QStringLiteral("Régie d'Avances"));
    }
    // This tab is built whatever the type, and after the others, so it stands last.
    moyens_ = new QWidget(pcParam);
    QFormLayout* f = formulaire(moyens_);
    if (p_.depot) {
        f->addRow(new QLabel(QStringLiteral("Compte de dépôt TRESOR ")));
        // The same setting is passed to the printed document, so the screen and the print show the
        // account in the same form: IBAN and BIC, or the older account number.
        if (ModeSEPA) {
            f->addRow(QStringLiteral("N° de compte"), new QLabel(FormaterIBAN(p_.depotIban)));
            f->addRow(QStringLiteral("BIC"), new QLabel(p_.depotBic));
        } else {
            f->addRow(QStringLiteral("N° de compte"), new QLabel(p_.depotRib));
        }
        f->addRow(QStringLiteral("Maximum autorisé"), new QLabel(MontantToStr(p_.depotMaximum)));
    }
    sgMoyens = grille(moyens_, {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Habilité"),
                                QStringLiteral("Nbre Chèques/Bord.")},
                      {105, 275, 120, 105});
    std::vector<QStringList> lignes;
    for (const auto& m : p_.moyens) lignes.push_back({m.code, m.libelle, HabiliteGrille(m), m.nbCheques});
    remplir(sgMoyens, lignes);
    f->addRow(sgMoyens);
    pcParam->addTab(moyens_, QStringLiteral("Moyens de règlement"));
}

// Nothing is read again here: a change made in the base since the last reading is printed only
// after Actualiser. The document is local and lives until the preview returns.
void TfrmParamHabilitation::Imprimer() {
    auto document = dm_->Document(p_, ModeSEPA);
    report::ui::preview(*document, this);
}

}  // namespace qor::vavuv::receptions
