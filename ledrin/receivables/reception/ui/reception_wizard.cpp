/*
 * Builds a step-by-step wizard that reads receivables of one of five kinds, lets the user check
 * and print them, then records them. ControlePage validates a page and loads the list held by dm_;
 * ChangementPage prepares the page arrived at and passes over report pages that have nothing to
 * print. The chosen kind, genre_, decides which tabs are visible and which reader of dm_ is used.
 * Grid rows and the list of dm_ share the same indexes, so selection changes are made in the list
 * and then redrawn. Executer records only after these steps have filled the list.
 */
#include "ledrin/receivables/reception/ui/reception_wizard.h"

#include <QAction>

#include <QButtonGroup>
#include <algorithm>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/report_heading.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "framework/ui/folder_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/reception/reception_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::receivables_reception {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Position i matches radio button rbGenres[i] and its caption in the constructor: button 2 is
// "Reversements" and kGenres[2] is Reversements. Reordering one without the others makes the
// wizard receive a different kind from the one displayed.
constexpr int kGenres[5] = {Eleves, Recettes, Reversements, RecettesExternes, Memoires};

}  // namespace

// Creates the pages, wires the buttons and brings the wizard to its first page. The creation order
// of the pages fixes their tab indexes, and the rest of the class compares those indexes with the
// Page constants, so a page added or moved here must be added or moved there too, and in the help
// table of ChangementPage.
TfrmAssistReceptionCreances::TfrmAssistReceptionCreances(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistRecepCreance>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistReceptionCreances"));
    if (EtablissementsAccessibles) {
        std::map<QString, QString> lettres;
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) {
            const TEtablissement& e = EtablissementsAccessibles->Items(i);
            // Letters are kept for every accessible establishment, whereas only those whose
            // ENCAISSEMENTS is 'O' become lines the user can work with. The establishment ID must
            // stay at the start of the line, since ControlePage cuts it back out of the text.
            lettres[e.ETABLISSEMENT_ID] = e.LETTRE_ENCAISSEMENTS;
            if (e.ENCAISSEMENTS == QLatin1Char('O')) lignesEtab_ << e.ETABLISSEMENT_ID + QStringLiteral(" - ") + e.PATRONYME;
        }
        dm_->SetEtablissementsUtilisateur(std::move(lettres));
    }
    // dm_ shows no dialogs through this class directly: it asks through these two callbacks, set
    // before any reading can start. Confirmer answers true on Yes alone; closing the box by
    // another way counts as a refusal.
    dm_->Avertir = [](const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); };
    dm_->Confirmer = [](const QString& t) { return MessageDlgQOR(t, mtConfirmation, mbYesNo, 0) == mrYes; };
    // Each NouvellePageAssistant call points l at the layout of the page it has just made, so the
    // widgets added after a call land on that page.
    QVBoxLayout* l = nullptr;

    QWidget* p0 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cet assistant va vous guider pour réceptionner les créances automatiques."), p0));
    auto* groupe = new QGroupBox(QStringLiteral("Réception des créances"), p0);
    auto* lg = new QVBoxLayout(groupe);
    const char* const libelles[5] = {"Elèves", "Recettes", "Reversements", "Recettes externes", "Recettes mémoires"};
    for (int i = 0; i < 5; ++i) {
        rbGenres[i] = new QRadioButton(L(libelles[i]), groupe);
        lg->addWidget(rbGenres[i]);
    }
    // Checked before the toggled signals are connected below, so this initial choice triggers no
    // handler. It also ensures that ControlePage finds one button checked.
    rbGenres[0]->setChecked(true);
    l->addWidget(groupe);
    l->addStretch();

    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Indiquez l'établissement concerné par la réception"), p1));
    cbEtablissement = new QComboBox(p1);
    l->addWidget(cbEtablissement);
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Veuillez indiquer le dossier de transfert  :"), p2));
    auto* ligne = new QHBoxLayout;
    edDossierTransfert = new QLineEdit(p2);
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), p2);
    ligne->addWidget(edDossierTransfert);
    ligne->addWidget(btParcourir);
    l->addLayout(ligne);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    lbLecture = new QLabel(p3);
    lbLecture->setWordWrap(true);
    l->addWidget(lbLecture);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Imprimer\" pour éditer les créances à réceptionner"), p3));
    btVisualiser = new QPushButton(QStringLiteral("Imprimer"), p3);
    l->addWidget(btVisualiser);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cette visualisation vous permet d'effectuer une sélection des ordres à réceptionner :"), p4));
    grOrdres = new QTableWidget(p4);
    grOrdres->setColumnCount(6);
    grOrdres->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QStringLiteral("Bordereau"), QStringLiteral("Ordre"),
                                         QStringLiteral("Référence"), QStringLiteral("Montant"), QStringLiteral("Sél")});
    grOrdres->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grOrdres->setSelectionBehavior(QAbstractItemView::SelectRows);
    grOrdres->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(grOrdres);

    // One page per report, each shown only when what it prints exists.
    const auto pageRapport = [this, &l](const QString& texte, const QString& bouton, QLabel*& label) {
        // l is captured by reference because the call replaces it, and label is an output
        // parameter that fills the member given by the caller. The button is returned so that its
        // click can be connected further down.
        QWidget* p = NouvellePageAssistant(pcReception, l);
        label = new QLabel(texte, p);
        label->setWordWrap(true);
        // One of the texts carries bold tags, which are rendered only if the label treats its text
        // as rich text.
        label->setTextFormat(Qt::RichText);
        l->addWidget(label);
        auto* b = new QPushButton(bouton, p);
        l->addWidget(b);
        l->addStretch();
        return b;
    };
    btExisteDeja = pageRapport(L(" Cliquez sur Imprimer pour obtenir la liste des créances existant déjà.."),
                               QStringLiteral("Imprimer"), lbExistantes);
    btAutresElements = pageRapport(L(" Cliquez sur Imprimer pour obtenir la liste des créances concernant "
                                     "<b>d'autres éléments financiers</b>"),
                                   QStringLiteral("Imprimer"), lbAutres);
    btEtatCreances = pageRapport(L(" Cliquez sur Editer pour obtenir l'état des créances."), QStringLiteral("Editer"),
                                 lbEtat);
    btTropPercus = pageRapport(L(" Cliquez sur Editer pour obtenir la liste des Trop-Perçus."), QStringLiteral("Editer"),
                               lbTropPercus);

    QWidget* p6 = NouvellePageAssistant(pcReception, l);
    lbTerminer = new QLabel(QStringLiteral(" Cliquez sur Terminer pour effectuer la réception."), p6);
    l->addWidget(lbTerminer);
    l->addStretch();

    QWidget* p7 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée."), p7));
    lbResultat1 = new QLabel(p7);
    lbResultat2 = new QLabel(p7);
    QFont gras = lbResultat1->font();
    gras.setBold(true);
    lbResultat1->setFont(gras);
    lbResultat2->setFont(gras);
    l->addWidget(lbResultat1);
    l->addWidget(lbResultat2);
    l->addStretch();

    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                if (fdRepCG->Execute()) edDossierTransfert->setText(fdRepCG->Directory());
            }));
    // The argument is the mode of ImprimerCreances: 0 prints the list read, 1 the receivables that
    // already exist, 2 those concerning other financial elements. Modes 1 and 2 also count as the
    // printing their page requires.
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { ImprimerCreances(0); }));
    connect(btExisteDeja, &QPushButton::clicked, this, guarded([this] { ImprimerCreances(1); }));
    connect(btAutresElements, &QPushButton::clicked, this, guarded([this] { ImprimerCreances(2); }));
    connect(btTropPercus, &QPushButton::clicked, this, guarded([this] { ImprimerTropPercus(); }));
    connect(btEtatCreances, &QPushButton::clicked, this, guarded([this] { ImprimerEtatCreances(); }));
    connect(grOrdres, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { BasculerOrdre(r); }));
    // With this policy Qt builds the context menu of the grid from the actions added to it, so
    // adding an action below is enough to make it appear, in the order of the calls.
    grOrdres->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto action = [this](const QString& texte, std::function<void()> f) {
        auto* a = new QAction(texte, grOrdres);
        // The callable is moved into the slot because the parameter f is gone once this helper
        // returns, long before the action is triggered.
        connect(a, &QAction::triggered, this, guarded([f = std::move(f)] { f(); }));
        grOrdres->addAction(a);
        actionsSelection_ << a;
    };
    action(L("Sélectionner un ordre"), [this] { BasculerOrdre(grOrdres->currentRow()); });
    action(L("Sélectionner un bordereau"), [this] { SelectionnerBordereau(true); });
    action(L("Désélectionner bordereau"), [this] { SelectionnerBordereau(false); });
    action(L("Sélectionner un établissement"), [this] { SelectionnerEtablissement(true); });
    action(L("Désélectionner un établissement"), [this] { SelectionnerEtablissement(false); });
    action(L("Tout sélectionner"), [this] { SelectionnerTout(true); });
    action(L("Tout désélectionner"), [this] { SelectionnerTout(false); });
    // A folder typed for one kind is not carried over to another. Changing the choice emits
    // toggled twice, for the button released and the one checked; clearing the field a second time
    // changes nothing.
    for (int i = 0; i < 5; ++i)
        connect(rbGenres[i], &QRadioButton::toggled, this, guarded([this](bool) { edDossierTransfert->clear(); }));
    {
        // Signals are held back while the first page is selected, then visibilite and
        // pcReceptionChange are called once by hand, when all the widgets they touch exist.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    visibilite();
    pcReceptionChange();
}

// Defined here because deleting dm_ needs its complete type, which the headers included above
// provide.
TfrmAssistReceptionCreances::~TfrmAssistReceptionCreances() = default;

// Replaces the establishments worked out by the constructor, both the lines and the letters. Lines
// must keep the "ID - name" layout. Call it before the first page is validated, as that step
// extracts the IDs or copies the lines into the combo box.
void TfrmAssistReceptionCreances::ChoisirEtablissements(QStringList lignes, std::map<QString, QString> lettres) {
    lignesEtab_ = std::move(lignes);
    dm_->SetEtablissementsUtilisateur(std::move(lettres));
}

// Shows the tabs that suit genre_. Eleves goes through the folder page, Recettes and Reversements
// through the orders page, RecettesExternes and Memoires through the establishment page. The
// report on the state of receivables is kept for RecettesExternes, and overpayments are hidden for
// the two kinds with orders. Tabs not named here stay as they were, so they are common to all
// kinds.
void TfrmAssistReceptionCreances::visibilite() {
    const bool eleves = genre_ == Eleves, ordres = genre_ == Recettes || genre_ == Reversements,
               etab = genre_ == RecettesExternes || genre_ == Memoires;
    pcReception->setTabVisible(PageEtablissement, etab);
    pcReception->setTabVisible(PageDossier, eleves);
    pcReception->setTabVisible(PageOrdres, ordres);
    pcReception->setTabVisible(PageEtat, genre_ == RecettesExternes);
    pcReception->setTabVisible(PageTropPercus, !ordres);
}

// Prepares the page just reached: help topic, title, texts and state of the Next button. The
// direction of travel comes from comparing it with pagePrecedente_; the same page counts as
// forward.
void TfrmAssistReceptionCreances::ChangementPage(int page) {
    // Indexed by page, so there must be one entry for each index from 0 to PageFin; the range
    // check below protects the access for other values.
    static const int aides[] = {10201, 10204, 10202, 10205, 10203, 10206, 10211, 10207, 10208, 10209, 10210};
    const bool enAvant = page >= pagePrecedente_;
    const int precedente = pagePrecedente_;
    // Stored before any GoToPage below, so that a page change started from within this one sees
    // the current page as its origin and does not run verifier again.
    pagePrecedente_ = page;
    if (page >= 0 && page <= PageFin) SetHelpContext(aides[page]);
    const QString titre = QStringLiteral("Réception des créances ") + LibelleGenre(genre_);
    setWindowTitle(page == 0 ? QStringLiteral("Réception des créances") : titre);
    if (page == PageLecture) {
        QString t = QStringLiteral("%1 créance(s) à réceptionner.").arg(dm_->Liste().size());
        if (dm_->VersAnnexeSRH())
            t += QLatin1Char('\n') + L("Les créances vont êtres transférées dans le BA SRH de l'établissement indiqué");
        lbLecture->setText(t);
    }
    // Next is reopened first, since an earlier page may have left it disabled. The orders page
    // sets it through afficherSelection and the report pages through majSuivantControles.
    if (page != PageOrdres) btNext->setEnabled(true);
    if (page == PageOrdres) afficherSelection();
    // Coming from the orders (or what precedes them): what the recording will meet is read again.
    if (enAvant && page >= PageExistantes && precedente < PageExistantes) verifier();
    if (page >= PageExistantes && page <= PageTropPercus) {
        // For example, with Recettes and nothing to print, going forward from PageExistantes leads
        // to PageAutres, then past the hidden PageEtat and PageTropPercus to the next visible tab.
        // Going back, the same search runs downwards. The return matters: what follows is meant
        // for a page that stays displayed.
        if (!besoin(page)) {
            // Nothing to print here: on to the next page shown, in the direction of travel.
            const int pas = enAvant ? 1 : -1;
            for (int i = page + pas; i >= 0 && i < pcReception->count(); i += pas)
                if (pcReception->isTabVisible(i)) {
                    GoToPage(i);
                    return;
                }
            return;
        }
        majSuivantControles();
    }
}

// Works out which report pages have something to print, and so which ones ChangementPage stops on
// and ControlePage requires to be printed. All four flags are cleared first, so no result of an
// earlier list or kind survives. Each check has its own try: a failure is logged and shown, its
// flag stays false, and the following checks still run.
void TfrmAssistReceptionCreances::verifier() {
    besoinExistantes_ = besoinAutres_ = besoinTropPercus_ = besoinEtat_ = false;
    const auto echec = [](const char* texte, const std::exception& e, const char* methode) {
        dmMain()->Log('E', L(texte) + QString::fromUtf8(e.what()), QString::fromLatin1(methode));
        MessageDlgQOR(dmMain()->GetMessageTexte(334), mtError, mbOKOnly, 0);
    };
    try {
        besoinExistantes_ = dm_->VerifierCreancesExistantes(genre_);
    } catch (const std::exception& e) {
        echec("LEDRIN : Erreur lors de la vérification des créances existantes : ", e,
              "TfrmAssistReceptionCreances.PreparePage5");
    }
    try {
        besoinAutres_ = dm_->ExisteAutresElementsFinanciers(genre_);
    } catch (const std::exception& e) {
        echec("LEDRIN : Erreur lors de la vérification des créances autres éléments financiers : ", e,
              "TfrmAssistReceptionCreances.PreparePage6");
    }
    try {
        besoinTropPercus_ = dm_->CalculerTropPercus(genre_);
    } catch (const std::exception& e) {
        echec("LEDRIN : Erreur lors du calcul des trop perçus : ", e, "TfrmAssistReceptionCreances.PreparePage8");
    }
    // Read before anything changes them: the external revenues already in litigation.
    if (genre_ == RecettesExternes) {
        try {
            // The same preparation feeds the printed report in ImprimerEtatCreances, so the page
            // is offered exactly when that preparation yields at least one row here.
            besoinEtat_ = PreparerEtatCreances(*dm_)->rowCount() > 0;
        } catch (const std::exception& e) {
            echec("LEDRIN : Erreur lors de la vérification de l'état des créances : ", e,
                  "TfrmAssistReceptionCreances.PreparePage7");
        }
    }
}

// Maps a report page to the flag computed by verifier; any other page has no report and answers
// false.
bool TfrmAssistReceptionCreances::besoin(int page) const {
    switch (page) {
        case PageExistantes: return besoinExistantes_;
        case PageAutres: return besoinAutres_;
        case PageEtat: return besoinEtat_;
        case PageTropPercus: return besoinTropPercus_;
        default: return false;
    }
}

// Opens Next on a report page once its report is printed. The range test is essential: on other
// pages ControlePage does real work, such as reading the list again or clearing the printed flags,
// and must not be called just to refresh a button.
void TfrmAssistReceptionCreances::majSuivantControles() {
    const int p = pcReception->currentIndex();
    if (p >= PageExistantes && p <= PageTropPercus) btNext->setEnabled(ControlePage(p));
}

// Shows the report and tells whether it counts as printed. When apercu_ is set it replaces the
// preview dialog, and its result is used in the same way.
bool TfrmAssistReceptionCreances::apercu(report::Report& etat) {
    return apercu_ ? apercu_(etat) : report::ui::preview(etat, this);
}

// Decides whether the given page may be left, and does the work that leaving it implies: choosing
// the kind, reading the list, checking the folder. A false result means staying on the page. The
// report pages only consult flags, which is why majSuivantControles can call this freely for them.
bool TfrmAssistReceptionCreances::ControlePage(int page) {
    // Another list or another choice of orders: its reports are to be printed again.
    if (page == PageGenre || page == PageEtablissement || page == PageDossier || page == PageOrdres)
        existantesImprimees_ = autresImprimees_ = tropPercusImprimes_ = etatImprime_ = false;
    switch (page) {
        case PageGenre: {
            for (int i = 0; i < 5; ++i)
                if (rbGenres[i]->isChecked()) genre_ = kGenres[i];
            // The tabs must follow the new genre_ before the wizard looks for its next visible
            // page, otherwise it would take the path of the previous kind.
            visibilite();
            if (genre_ == Recettes || genre_ == Reversements) {
                QStringList ids;
                // The ID is taken as the first eight characters of the line, without padding:
                // "12345678 - Name" gives "12345678". An ID shorter than eight must therefore be
                // padded in the line, or part of the separator would come along.
                for (const QString& l : lignesEtab_) ids << l.left(8).trimmed();
                if (!dm_->lectureCreancesRecRev(genre_ == Recettes ? QStringLiteral("RC") : QStringLiteral("RV"), ids))
                    return false;
                remplirGrille();
                return true;
            }
            cbEtablissement->clear();
            cbEtablissement->addItems(lignesEtab_);
            return true;
        }
        case PageEtablissement: {
            const QString etab = etablissementChoisi();
            if (etab.isEmpty()) return false;
            // The origin code passed to the search for pending receivables is "4" for external
            // revenues and "5" for Memoires, the other kind that reaches this page. Any pending
            // receivable found for that establishment and origin stops the reading until it has
            // been dealt with.
            const QString origine = genre_ == RecettesExternes ? QStringLiteral("4") : QStringLiteral("5");
            if (dm_->ExisteCreancesEnAttente(etab, origine)) {
                MessageDlgQOR(QStringLiteral("Vous n'avez pas traité les créances en attente."), mtWarning, mbOKOnly, 0);
                return false;
            }
            return genre_ == RecettesExternes ? dm_->lectureCreancesRecettesExternesLEDRIN(etab, dm_->LettreEncaissementsEtab(etab))
                                              : dm_->lectureCreancesMemoiresLEDRIN(etab, dm_->LettreEncaissementsEtab(etab));
        }
        case PageDossier: {
            QString dossier = edDossierTransfert->text().trimmed();
            // Adds a closing separator when there is none: "/data/in" becomes "/data/in/", while a
            // path ending in either slash is unchanged. An empty entry stays empty instead of
            // turning into the root folder, and is left for ControlerDossier to judge. The
            // completed path is written back so the user sees what is read.
            if (!dossier.isEmpty() && !dossier.endsWith(QLatin1Char('/')) && !dossier.endsWith(QLatin1Char('\\')))
                dossier += QLatin1Char('/');
            edDossierTransfert->setText(dossier);
            // An empty answer means the folder is accepted; otherwise the text is the reason,
            // shown as it is.
            const QString refus = dm_->ControlerDossier(dossier);
            if (!refus.isEmpty()) {
                MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
                return false;
            }
            try {
                const LectureEleves lu = dm_->lectureCreancesEleves(dossier, lignesEtab_);
                if (!lu.ok) return false;
                numeroLot_ = lu.numero;
                // A non-negative index is a position in lignesEtab_, so the combo box is refilled
                // with the same lines in the same order before it is selected.
                if (lu.index >= 0) {
                    cbEtablissement->clear();
                    cbEtablissement->addItems(lignesEtab_);
                    cbEtablissement->setCurrentIndex(lu.index);
                }
                return true;
            } catch (const ETransfertInvalide& e) {
                // A file that is not what its layout says: the fault named, on the page.
                MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
                return false;
            } catch (const std::exception& e) {
                dmMain()->Log('E', L("LEDRIN : Erreur lors de la lecture des créances à réceptionner : ") + QString::fromUtf8(e.what()),
                              QStringLiteral("TfrmAssistReceptionCreances.ControlePage3"));
                MessageDlgQOR(dmMain()->GetMessageTexte(334), mtError, mbOKOnly, 0);
                return false;
            }
        }
        case PageExistantes: return !besoinExistantes_ || existantesImprimees_;
        case PageAutres: return !besoinAutres_ || autresImprimees_;
        case PageEtat: return !besoinEtat_ || etatImprime_;
        case PageTropPercus: return !besoinTropPercus_ || tropPercusImprimes_;
        case PageOrdres: {
            // One selected order is enough. An empty list fails too, so the page cannot be passed
            // with nothing to receive.
            for (const auto& e : dm_->Liste())
                if (e.AReceptionner) return true;
            return false;
        }
        default: return true;
    }
}

// Records the list and writes the outcome in the two labels of the last page. No standard
// exception leaves this method: each failure ends as a message and a text in lbResultat2.
// numeroLot_ is assigned in this class only when a folder of Eleves is read, yet it is passed for
// all kinds.
void TfrmAssistReceptionCreances::Executer() {
    lbResultat1->clear();
    lbResultat2->clear();
    try {
        lbResultat1->setText(dm_->MessageTelepaiement(genre_));
        dm_->Enregistrer(genre_, numeroLot_);
        for (int i = 0; i < 5; ++i)
            if (kGenres[i] == genre_)
                dmMain()->Log('I', QStringLiteral("Réception des créances ") + rbGenres[i]->text() + L(" correctement effectuée."),
                              QStringLiteral("TfrmAssistReceptionCreances.Executer"));
        if (dm_->ContientCreanceEnAttente()) lbResultat2->setText(QStringLiteral("Traitez les créances en attente."));
    } catch (const EDBMAJDeadLock&) {
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        lbResultat2->setText(QStringLiteral("Réception abandonnée. Un autre utilisateur manipule les mêmes données."));
    } catch (const EConcurrence&) {
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        lbResultat2->setText(QStringLiteral("Réception abandonnée. Un autre utilisateur manipule les mêmes données."));
    } catch (const std::exception& e) {
        dmMain()->Log('W', L("LEDR : Impossible de réceptionner les créances : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistReceptionCreances.Executer"));
        MessageDlgQOR(QStringLiteral("Réception des créances impossible. Consultez le journal de l'application."), mtWarning,
                      mbOKOnly, 0);
        lbResultat2->setText(QStringLiteral("La réception a échoué."));
    }
}

// Prepares the rows for the mode, builds the report and previews it. A preview closed without
// printing does not cancel an earlier printing, because the flags are only ever raised here;
// ControlePage lowers them.
void TfrmAssistReceptionCreances::ImprimerCreances(int mode) {
    try {
        auto lignes = PreparerVisuCreances(*dm_, mode, genre_);
        auto etat = EditerVisuCreances(*lignes, mode, genre_, TEntetePage::Courant());
        const bool imprime = apercu(*etat);
        if (mode == 1) existantesImprimees_ = existantesImprimees_ || imprime;
        if (mode == 2) autresImprimees_ = autresImprimees_ || imprime;
        majSuivantControles();
    } catch (const std::exception& e) {
        dmMain()->Log('E',
                      (mode == 0 ? L("LEDRIN : Erreur lors de la visualisation des créances : ")
                                 : L("LEDRIN : Erreur lors de la visualisation des créances existantes : ")) +
                          QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistReceptionCreances.btVisualiserClick"));
        MessageDlgQOR(dmMain()->GetMessageTexte(334), mtError, mbOKOnly, 0);
        // After a failure Next is closed on the report pages, where printing is a condition for
        // going on. In mode 0, on the reading page, the error does not block the wizard.
        if (pcReception->currentIndex() >= PageExistantes && pcReception->currentIndex() <= PageTropPercus)
            btNext->setEnabled(false);
    }
}

void TfrmAssistReceptionCreances::ImprimerTropPercus() {
    try {
        auto lignes = PreparerTropPercus(*dm_, genre_);
        auto etat = EditerTropPercus(*lignes, genre_, TEntetePage::Courant());
        // The call to apercu comes first on purpose: with the operands swapped, the short circuit
        // would skip the preview once the report had been printed, and a second copy could not be
        // obtained.
        tropPercusImprimes_ = apercu(*etat) || tropPercusImprimes_;
        majSuivantControles();
    } catch (const std::exception& e) {
        dmMain()->Log('E', L("LEDRIN : Erreur lors de la visualisation des trop perçus : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistReceptionCreances.btTropPercusClick"));
        MessageDlgQOR(dmMain()->GetMessageTexte(334), mtError, mbOKOnly, 0);
        if (pcReception->currentIndex() >= PageExistantes && pcReception->currentIndex() <= PageTropPercus)
            btNext->setEnabled(false);
    }
}

// Follows the same path as ImprimerTropPercus, but takes no kind, since its page is shown for
// RecettesExternes alone. The rows are prepared again at each click instead of being kept from
// verifier.
void TfrmAssistReceptionCreances::ImprimerEtatCreances() {
    try {
        auto lignes = PreparerEtatCreances(*dm_);
        auto etat = EditerEtatCreances(*lignes, TEntetePage::Courant());
        etatImprime_ = apercu(*etat) || etatImprime_;
        majSuivantControles();
    } catch (const std::exception& e) {
        dmMain()->Log('E', L("LEDRIN : Erreur lors de la visualisation de l'état des créances : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistReceptionCreances.btEtatCreancesClick"));
        MessageDlgQOR(dmMain()->GetMessageTexte(334), mtError, mbOKOnly, 0);
        if (pcReception->currentIndex() >= PageExistantes && pcReception->currentIndex() <= PageTropPercus)
            btNext->setEnabled(false);
    }
}

// Rebuilds the grid from the list just read, row i showing element i. The other methods rely on
// that match, so the grid must not be sorted on its own.
void TfrmAssistReceptionCreances::remplirGrille() {
    auto& liste = dm_->Liste();
    grOrdres->setRowCount(static_cast<int>(liste.size()));
    bool aucune = true;
    // Settled before the loop below, which changes the flags it looks at. With three orders and
    // none marked, all three become selected; with one already marked, that choice is kept and the
    // other two stay out.
    for (const auto& e : liste)
        if (e.AReceptionner) aucune = false;
    for (std::size_t i = 0; i < liste.size(); ++i) {
        auto& e = liste[i];
        if (aucune) e.AReceptionner = true;  // nothing picked: everything is received
        const int r = static_cast<int>(i);
        grOrdres->setItem(r, 0, new QTableWidgetItem(e.Creance.EtablissementID));
        grOrdres->setItem(r, 1, new QTableWidgetItem(QString::number(e.Creance.Bordereau)));
        grOrdres->setItem(r, 2, new QTableWidgetItem(QString::number(e.Creance.Ordre)));
        grOrdres->setItem(r, 3, new QTableWidgetItem(e.Version.REFERENCE()));
        grOrdres->setItem(r, 4, new QTableWidgetItem(MontantToStr(e.Version.MONTANT_TOTAL())));
        grOrdres->setItem(r, 5, new QTableWidgetItem);
    }
    afficherSelection();
}

// Redraws the selection from the list: "O" on a grey background for a selected order, "N" on the
// normal background otherwise. The loop stops at the shorter of the grid and the list, which may
// differ when a kind without orders has been read since the grid was filled.
void TfrmAssistReceptionCreances::afficherSelection() {
    bool une = false;
    const auto& liste = dm_->Liste();
    for (int r = 0; r < grOrdres->rowCount() && r < static_cast<int>(liste.size()); ++r) {
        const bool sel = liste[static_cast<std::size_t>(r)].AReceptionner;
        une = une || sel;
        if (auto* it = grOrdres->item(r, 5)) it->setText(sel ? QStringLiteral("O") : QStringLiteral("N"));
        for (int c = 0; c < grOrdres->columnCount(); ++c)
            if (auto* it = grOrdres->item(r, c)) it->setBackground(sel ? QColor(128, 128, 128) : palette().base().color());
    }
    // Limited to the orders page because this method also runs from remplirGrille, while another
    // page is displayed whose Next button follows its own rule.
    if (pcReception->currentIndex() == PageOrdres) btNext->setEnabled(une);
}

// Inverts one order. The bounds check also covers the menu action used with no current row, where
// currentRow gives -1.
void TfrmAssistReceptionCreances::BasculerOrdre(int ligne) {
    auto& liste = dm_->Liste();
    if (ligne < 0 || ligne >= static_cast<int>(liste.size())) return;
    liste[static_cast<std::size_t>(ligne)].AReceptionner = !liste[static_cast<std::size_t>(ligne)].AReceptionner;
    afficherSelection();
}

void TfrmAssistReceptionCreances::SelectionnerTout(bool selection) {
    for (auto& e : dm_->Liste()) e.AReceptionner = selection;
    afficherSelection();
}

void TfrmAssistReceptionCreances::SelectionnerBordereau(bool selection) {
    auto& liste = dm_->Liste();
    const int r = grOrdres->currentRow();
    if (r < 0 || r >= static_cast<int>(liste.size())) return;
    // A slip is recognised by its number together with its establishment, since the test requires
    // both: slip 12 of another establishment is left alone. The reference receivable is copied
    // before the loop goes through the list.
    const auto courant = liste[static_cast<std::size_t>(r)].Creance;
    for (auto& e : liste)
        if (e.Creance.Bordereau == courant.Bordereau && e.Creance.EtablissementID == courant.EtablissementID)
            e.AReceptionner = selection;
    afficherSelection();
}

// Applies the choice to all orders of the current row's establishment, whatever their slip.
// Without a current row nothing changes.
void TfrmAssistReceptionCreances::SelectionnerEtablissement(bool selection) {
    auto& liste = dm_->Liste();
    const int r = grOrdres->currentRow();
    if (r < 0 || r >= static_cast<int>(liste.size())) return;
    const QString etab = liste[static_cast<std::size_t>(r)].Creance.EtablissementID;
    for (auto& e : liste)
        if (e.Creance.EtablissementID == etab) e.AReceptionner = selection;
    afficherSelection();
}

// Links the menu action to the wizard. The main menus are refreshed after the modal call returns,
// so they are rebuilt from the state the wizard leaves behind.
void RegisterReceptionWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionCreancesReception"), [](const ActionDef& action, TFormMode mode) {
        // The menu's rights decide; a read-only access never receives.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistReceptionCreances>(action.windowCaption);
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::receivables_reception
