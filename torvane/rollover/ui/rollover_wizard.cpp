/*
 * Drives the yearly changeover from the previous accounting base as a tabbed assistant. The
 * constructor builds the pages, opens the previous base through annee_ and ledrin_, and shows the
 * optional pages that base calls for. Moving through the tabs goes by two hooks: ControlePage may
 * refuse to leave a page and runs the controls, while ChangementPage sets up the page being
 * entered. Answers typed in the grids are kept in habilB_, habilC_, habilD_ and subdivisions_,
 * which the controls and Executer read later. Executer launches the changeover and leaves its
 * outcome in reussi_ and fin_ for the final page.
 */
#include "torvane/rollover/ui/rollover_wizard.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/ui/preview_dialog.h"
#include "torvane/rollover/controls_report.h"
#include "torvane/rollover/reversal_list.h"
#include "framework/ui/session.h"

namespace qor::torvane::rollover {

namespace {

// Appends a wrapping label under whatever the page already holds, so labels and buttons appear in
// the order of the calls. The page must have its layout before the first call, as page->layout()
// is used without a test. The page owns the label; the pointer returned is for texts that change
// later.
QLabel* texte(QWidget* page, const QString& t) {
    auto* l = new QLabel(t, page);
    l->setWordWrap(true);
    page->layout()->addWidget(l);
    return l;
}

// The hourglass while the previous base is read.
struct Sablier {
    // Qt keeps override cursors on a stack: one push here, one pop in the destructor. The scope of
    // the object sets how long the hourglass lasts, and an exception or early return still takes
    // it away.
    Sablier() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time for a single push, so copying is ruled out.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// The two answers exactly as stored in Etat and Reconduire and as displayed. Both are three
// characters long, and RemplirGrille relies on that length to tell a question put to the user from
// a one-letter state such as "O". Changing these words means changing that test too.
const QString kOui = QStringLiteral("Oui");
const QString kNon = QStringLiteral("Non");

}  // namespace

// Builds the widgets for all the pages first, then opens the previous base, then decides which
// tabs show. That order matters: the later part sets texts and tab visibility on pages that must
// exist by then. When parametres is given, it supplies the connection to the previous base.
TfrmAssistBasculement::TfrmAssistBasculement(QWidget* owner, const std::optional<db::ConnectionParams>& parametres)
    : TfrmModeleAssistant(owner), session_(ContexteSession()) {
    setObjectName(QStringLiteral("frmAssistBasculement"));
    // Tabs are added in index order so that a page constant is also the tab index;
    // pcReception->widget(kExtourne) and the like depend on it. A page added to the constants
    // needs its place in this sequence, and the help table in ChangementPage is keyed by the same
    // numbers.
    for (int i = 0; i < kNombrePages; ++i) {
        auto* page = new QWidget(pcReception);
        page->setLayout(new QVBoxLayout(page));
        pcReception->addTab(page, QString::number(i));
    }
    // Left empty here: ChangementPage writes the text once the state of the previous base is
    // known.
    lbAccueil = texte(pcReception->widget(kAccueil), QString());
    // Put in before the other widgets of the controls page, which are created further down, so it
    // stays at the top of that page.
    texte(pcReception->widget(kControles), QStringLiteral("Les contrôles préalables au basculement sont effectués."));
    texte(pcReception->widget(kExecution), QStringLiteral("Cliquez sur Terminer pour effectuer le basculement. "));
    // The title depends on which reversal lists hold something, so it is filled in after
    // PreparerListesExtourne has run.
    lbTitreExtourne = texte(pcReception->widget(kExtourne), QString());
    texte(pcReception->widget(kExtourne), QStringLiteral("Vous devez les imprimer afin de pouvoir poursuivre le basculement."));
    btEditerExtourne = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kExtourne));
    pcReception->widget(kExtourne)->layout()->addWidget(btEditerExtourne);
    // The handler sits in a lambda that captures the form, and passing the form as the
    // connection's context makes Qt drop the connection when the form is destroyed. The other
    // print buttons are wired the same way.
    connect(btEditerExtourne, &QPushButton::clicked, this, guarded([this] { btEditerExtourneClick(); }));
    const QString nonConserves = QStringLiteral("Si vous ne souhaitez pas les traiter, ils ne seront pas conservés dans le "
                                                "nouvel exercice.");
    texte(pcReception->widget(kPaiementsDifferes),
          QStringLiteral("Des paiements différés sont en attente de traitement. Si vous voulez les traiter avant le "
                         "basculement, vous devez abandonner cette procédure."));
    texte(pcReception->widget(kPaiementsDifferes), nonConserves);
    texte(pcReception->widget(kPaiementsDifferes), QStringLiteral("Vous pouvez les éditer en cliquant sur Imprimer. "));
    btEditerPD = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kPaiementsDifferes));
    pcReception->widget(kPaiementsDifferes)->layout()->addWidget(btEditerPD);
    texte(pcReception->widget(kPaiementsManuels),
          QStringLiteral("Des paiements manuels sont en attente de traitement. Si vous voulez les traiter avant le "
                         "basculement, vous devez abandonner cette procédure."));
    texte(pcReception->widget(kPaiementsManuels), nonConserves);
    texte(pcReception->widget(kPaiementsManuels), QStringLiteral("Vous pouvez les éditer en cliquant sur Imprimer. "));
    BtPMEA = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kPaiementsManuels));
    pcReception->widget(kPaiementsManuels)->layout()->addWidget(BtPMEA);
    texte(pcReception->widget(kCreancesEnAttente),
          QStringLiteral("Des créances ont un compte de liaison sans correspondance dans le nouvel exercice, où elles seront "
                         "considérées comme des « créances en attente » et devront être affectées à un nouveau compte de "
                         "liaison."));
    texte(pcReception->widget(kCreancesEnAttente), QStringLiteral("Cliquez sur \" Imprimer \" pour obtenir la liste correspondante."));
    BtEditerCreancesEnAttente = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kCreancesEnAttente));
    pcReception->widget(kCreancesEnAttente)->layout()->addWidget(BtEditerCreancesEnAttente);
    connect(BtEditerCreancesEnAttente, &QPushButton::clicked, this, guarded([this] { BtEditerCreancesEnAttenteClick(); }));
    // One handler serves both kinds of pending payments; the button passes the kind that selects
    // the list and the name written to the log.
    connect(btEditerPD, &QPushButton::clicked, this, guarded([this] { imprimer(PaiementsEnAttente::Differes); }));
    connect(BtPMEA, &QPushButton::clicked, this, guarded([this] { imprimer(PaiementsEnAttente::Manuels); }));
    // Page 1: the suppliers sharing an account number.
    texte(pcReception->widget(kFournisseurs),
          QStringLiteral("Le basculement vous offre la possibilité d'imprimer la liste des fournisseurs de même numéro de "
                         "compte afin de vous permettre de supprimer les doublons."));
    texte(pcReception->widget(kFournisseurs),
          QStringLiteral("Attention, la suppression de ces doublons ne sera plus possible dès lors que le fournisseur aura "
                         "travaillé avec un établissement !"));
    btEditListeFournisseurs = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kFournisseurs));
    pcReception->widget(kFournisseurs)->layout()->addWidget(btEditListeFournisseurs);
    connect(btEditListeFournisseurs, &QPushButton::clicked, this, guarded([this] { btEditListeFournisseursClick(); }));
    // Page 3: the receivables still owed.
    texte(pcReception->widget(kCreances),
          QStringLiteral("Avant d'effectuer le basculement, vous pouvez éditer l'état des créances que vous pourrez joindre à "
                         "l'état 18 du Compte financier en tant que        \" Etat détaillé joint déjà calculé \""));
    texte(pcReception->widget(kCreances), QStringLiteral("Vous devez quitter le basculement pour effectuer cette édition."));
    // Pages 6 to 9: the cash-office authorisations.
    grHabilA = grille(kCloturesValidees, {QStringLiteral("Etablissement"), QStringLiteral("Régisseur"), QStringLiteral("Clôture validée")},
                      {111, 150, 90}, QStringLiteral("Pour effectuer le basculement, toute clôture de régie doit être validée"));
    grHabilB = grille(kFinPeriode, {QStringLiteral("Etablissement"), QStringLiteral("Régisseur"), QStringLiteral("Fin de période")},
                      {111, 150, 90},
                      QStringLiteral("Par régie, vous devez indiquer si le travail de fin de période est terminé"));
    grHabilC = grille(kCloturesTransferees,
                      {QStringLiteral("Etablissement"), QStringLiteral("Régisseur"), QStringLiteral("Clôture transférée")},
                      {111, 150, 90},
                      QStringLiteral("Par régie clôturée, vous devez indiquer si le transfert de la clôture est effectué."));
    texte(pcReception->widget(kCloturesTransferees),
          QStringLiteral("Il est impératif que les régies concernées aient réceptionné la clôture."));
    // The answer goes in the last column, as in the other grids, because ActionModifierExecute
    // rewrites that column after a change.
    grHabilD = grille(kNaturesRecettes,
                      {QStringLiteral("Etablissement"), QStringLiteral("Régisseur"), QStringLiteral("Compte"),
                       QStringLiteral("A supprimer")},
                      {70, 130, 60, 70},
                      QStringLiteral("Par régie, vous devez indiquer si le compte doit être supprimé des natures de recettes "
                                     "pour permettre sa subdivision dans le nouvel exercice."));
    // Page 10: the controls.
    lbControlesBloquants =
        texte(pcReception->widget(kControles),
              QStringLiteral("Des contrôles bloquants sont détectés, et ne permettent pas de poursuivre le basculement."));
    // Filled by ChangementPage with the blocking lines, one per row, and hidden when there are
    // none to list.
    mmControlesBloquants = new QPlainTextEdit(pcReception->widget(kControles));
    mmControlesBloquants->setObjectName(QStringLiteral("mmControlesBloquants"));
    mmControlesBloquants->setReadOnly(true);
    pcReception->widget(kControles)->layout()->addWidget(mmControlesBloquants);
    lbEditerControles = texte(pcReception->widget(kControles), QStringLiteral("Vous pouvez les éditer en cliquant sur Imprimer. "));
    BtEditControles = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kControles));
    pcReception->widget(kControles)->layout()->addWidget(BtEditControles);
    connect(BtEditControles, &QPushButton::clicked, this, guarded([this] { BtEditControlesClick(); }));
    // Page 12: the subdivisions of the receivables' link accounts.
    grSubdivisions = grille(kSubdivisions,
                            {QStringLiteral("Etablissement"), QStringLiteral("Cpte Ex. en cours"),
                             QStringLiteral("Cpte Ex. Antérieur"), QStringLiteral("Reconduction")},
                            {98, 90, 90, 72},
                            QStringLiteral("Vous pouvez reconduire les subdivisions de comptes de liaison des créances, sur le "
                                           "compte exercice antérieur correspondant."));
    // Page 15: the lists not SEPA (passed over: printed from its button only).
    for (const QString& t :
         {QStringLiteral("Passage en mode SEPA"),
          QStringLiteral("L'initialisation des IBAN et BIC est faite automatiquement depuis un référentiel national des codes "
                         "banque et guichet (codes inclus dans le RIB)."),
          QStringLiteral("Les fournisseurs et bénéficiaires dont les codes banque et guichet ne figurent pas dans ce référentiel "
                         "ne sont pas considérés en SEPA."),
          QStringLiteral("Cliquez sur Imprimer pour obtenir les listes des fournisseurs et bénéficiaires non SEPA.")})
        texte(pcReception->widget(kSepa), t);
    btIBAN = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kSepa));
    pcReception->widget(kSepa)->layout()->addWidget(btIBAN);
    connect(btIBAN, &QPushButton::clicked, this, guarded([this] { btIBANClick(); }));
    // The outcome, the restricted users and the reminders may be longer than the page: they scroll.
    auto* defile = new QScrollArea(pcReception->widget(kFin));
    // Lets the inner widget follow the width of the scroll area, so the wrapped labels break at
    // the page's width and the content scrolls downwards.
    defile->setWidgetResizable(true);
    defile->setFrameShape(QFrame::NoFrame);
    auto* bilan = new QWidget;
    // The layout has to be on bilan before setWidget: Qt does not show the content of a scroll
    // area whose layout is added afterwards. The texte calls below need it as well.
    auto* lignes = new QVBoxLayout(bilan);
    lignes->setContentsMargins(0, 0, 0, 0);
    defile->setWidget(bilan);
    pcReception->widget(kFin)->layout()->addWidget(defile);
    lbFin = texte(bilan, QString());
    lbRestreints = texte(bilan, QString());
    lbMemosFin = texte(bilan, QString());
    // The stretch takes up the space left over and keeps short texts together at the top.
    lignes->addStretch(1);
    // The welcome, controls, execute and final pages always; the others as the previous base asks.
    for (int i = 0; i < kNombrePages; ++i)
        pcReception->setTabVisible(i, i == kAccueil || i == kControles || i == kExecution || i == kFin);

    // annee_ comes first because ledrin_ is built on a reference to it and uses it for as long as
    // it lives.
    annee_ = std::make_unique<TdmAssistBasculement>(*dmMain(), session_);
    ledrin_ = std::make_unique<TdmAssistBasculementLedrin>(*annee_);
    // Has to come before Ouvrir, which opens the previous base with these parameters when they are
    // given.
    if (parametres) annee_->SetParametresAnterieurs(*parametres);
    // The state returned is kept for the life of the form: it governs the messages just below, the
    // preparation of the optional pages and the welcome page's Next button.
    etat_ = annee_->Ouvrir(vuren_);
    if (!etat_.InitTerminee)
        MessageDlgQOR(QStringLiteral("Une erreur est survenue lors de l'initialisation de basculement !"), mtWarning, mbOKOnly, 0);
    else if (!etat_.Connecte)
        MessageDlgQOR(QStringLiteral("Impossible de se connecter à la base de données de l'ancien exercice, le basculement ne "
                                     "peut donc pas avoir lieu."),
                      mtWarning, mbOKOnly, 0);
    // Nothing is prepared without the lock on the previous base and a finished initialisation.
    // When this is skipped, the optional pages stay hidden and the welcome page keeps Next
    // disabled, since it tests the same two flags among its four.
    if (etat_.BaseVerrouillee && etat_.InitTerminee) {
        ledrin_->NomenclatureRef();
        ledrin_->ExistePrelevements();
        recettesExterieures_ = ledrin_->ExisteRecettesExterieures();
        ledrin_->AssistantInitialise = true;
        // The unrealised reversal orders of a budget base must be printed before going on.
        if (annee_->Type() == kComptaBudgetaire || annee_->Type() == kLesDeux) {
            // A base of type kLesDeux passes this test and the next one, so it goes through both
            // blocks. A base of type kAucune passes neither and keeps just the four pages shown by
            // the loop above.
            pcReception->setTabVisible(kFournisseurs, true);
            // The lists must be prepared before MandatsExtourne and RecettesExtourne are read for
            // the title. The result says whether anything is left to print, and so whether the
            // user meets the page that holds back Next until it is printed.
            const bool reste = annee_->PreparerListesExtourne();
            pcReception->setTabVisible(kExtourne, reste);
            lbTitreExtourne->setText(TitreExtourne(annee_->MandatsExtourne(), annee_->RecettesExtourne()));
        }
        // The pending payments of a base with general accounts, each page shown when it has some.
        if (annee_->Type() == kComptaGenerale || annee_->Type() == kLesDeux) {
            pcReception->setTabVisible(
                kPaiementsDifferes, !RequetePaiementsEnAttente(annee_->Ancienne(), PaiementsEnAttente::Differes)->IsEmpty());
            pcReception->setTabVisible(
                kPaiementsManuels, !RequetePaiementsEnAttente(annee_->Ancienne(), PaiementsEnAttente::Manuels)->IsEmpty());
            // Lasts to the end of this block, covering the search for unsettled receivables, the
            // cash-office authorisations and the link accounts.
            const Sablier sablier;
            pcReception->setTabVisible(kCreances, ledrin_->existeCreanceNonSoldee());
            // The cash-office authorisations the user must answer for.
            pcReception->setTabVisible(kCloturesValidees, ledrin_->HabilRegiesA(habilA_));
            pcReception->setTabVisible(kFinPeriode, ledrin_->HabilRegiesB(habilB_));
            pcReception->setTabVisible(kCloturesTransferees, ledrin_->HabilRegiesC(habilC_));
            // Here the page depends on the rows rather than on the call's result: one row with
            // Visible set is enough. RemplirGrille skips the others by the same flag, so a page
            // that is shown has at least one row.
            ledrin_->HabilRegiesD(habilD_);
            pcReception->setTabVisible(kNaturesRecettes,
                                       std::any_of(habilD_.begin(), habilD_.end(), [](const THabilVavuv& h) { return h.Visible; }));
            // With a reference chart: the subdivided link accounts, and the receivables whose link
            // account has no counterpart in the new chart.
            if (ledrin_->NomenclatureReference) {
                pcReception->setTabVisible(kSubdivisions, ledrin_->CreancesCptSubdivise(subdivisions_));
                pcReception->setTabVisible(kCreancesEnAttente, ledrin_->CreancesEnAttente());
            }
        }
    }
    {
        // Signals are held back so that choosing the first tab does not trigger the page change
        // during set-up. The explicit call after this block does that work once, and it is needed
        // in any case because Qt sends no signal when the index is already the current one.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(kAccueil);
    }
    pcReceptionChange();
}

TfrmAssistBasculement::~TfrmAssistBasculement() {
    // The modules give the previous base back: its open transaction rolled back (the hidden flags
    // with it), its lock released.
    ledrin_.reset();
    // Goes second because ledrin_ holds a reference to this module.
    annee_.reset();
}

// Depends on the order of the page constants: Next shows before kExecution and the finishing
// button from kExecution on, where it is enabled on that page alone. The final page has no way
// back, and swaps btAnnuler for btCancel. ChangementPage calls this first, then narrows btNext
// according to the page.
void TfrmAssistBasculement::reglesBoutons(int p) {
    btPrevious->setEnabled(p != kAccueil && p != kFin);
    btNext->setVisible(p < kExecution);
    btEnd->setVisible(p >= kExecution);
    btEnd->setEnabled(p == kExecution);
    btCancel->setVisible(p == kFin);
    btAnnuler->setVisible(p != kFin);
}

// Called for the page being entered; it refreshes the texts and buttons from the form's current
// state, so coming back to a page shows what has changed since. The tests on particular pages
// stand before the general range test, which would otherwise catch them and simply enable Next.
void TfrmAssistBasculement::ChangementPage(int p) {
    static const std::map<int, int> aides = {{0, 41},  {1, 42},  {2, 55},  {3, 43},  {4, 44},  {5, 45},
                                             {6, 46},  {7, 47},  {8, 48},  {9, 57},  {10, 49}, {11, 50},
                                             {12, 51}, {13, 52}, {14, 53}, {15, 56}, {16, 54}};
    // A page without an entry keeps the help context set before it. Page 10, for example, takes
    // context 49.
    if (const auto a = aides.find(p); a != aides.end()) SetHelpContext(a->second);
    reglesBoutons(p);
    if (p == kAccueil) {
        // All four conditions are needed to go further. If one fails, the user still gets the text
        // from LibelleAccueil(etat_), but Next stays disabled and the advice on what to do
        // beforehand is left out.
        const bool ok = etat_.Connecte && etat_.BaseSeule && etat_.BaseVerrouillee && etat_.InitTerminee;
        QString t = LibelleAccueil(etat_);
        if (ok) {
            t += QStringLiteral("\n\nAvant d'effectuer le basculement, assurez vous que :\n- les données de l'exercice antérieur "
                                "ont été sauvegardées");
            if (recettesExterieures_)
                t += QStringLiteral("\n- la génération des créances issues des recettes externes (Tessaly) et/ou des recettes "
                                    "mémoires, soit bien effectuée (cette génération ne sera plus possible après le "
                                    "changement d'exercice).");
        }
        lbAccueil->setText(t);
        btNext->setEnabled(ok);
    } else if (p == kExtourne) {
        // Remembered across pages: a user who printed the list and later comes back finds Next
        // still enabled.
        btNext->setEnabled(extourneImprimee_);
    } else if (p == kControles) {
        // As the controls last found on the way here: blocked until the previous year is put right.
        btNext->setEnabled(!controlesBloquants_);
        const ResultatsControles& r = annee_->Controles();
        // True as soon as there is something to print, blocking or not. Findings that do not block
        // thus leave both Next and the print button enabled, while a clean result disables
        // printing.
        const bool informe = controlesBloquants_ || r.TrouveDans(SectionControle::ComptaGenerale, false) ||
                             r.TrouveDans(SectionControle::ComptaBudgetaire, false) ||
                             r.TrouveDans(SectionControle::Regies, false);
        lbControlesBloquants->setVisible(controlesBloquants_);
        // Controls can block without a line to show, as when a check threw and ControlesBloquants
        // answered true. The warning label is then visible and the empty text box hidden.
        const QStringList bloquants = controlesBloquants_ ? r.LignesBloquantes() : QStringList();
        mmControlesBloquants->setPlainText(bloquants.join(QLatin1Char('\n')));
        mmControlesBloquants->setVisible(!bloquants.isEmpty());
        lbEditerControles->setVisible(informe);
        BtEditControles->setEnabled(informe);
    } else if (p == kCloturesValidees || p == kFinPeriode || p == kCloturesTransferees || p == kNaturesRecettes ||
               p == kSubdivisions) {
        // Unanswered questions do not hold the user here; the answers are judged by the controls
        // that run before the controls page.
        RemplirGrille(p);
        btNext->setEnabled(true);
    } else if (p == kSepa) {
        // The lists not SEPA are printed from this page's button only: the page is passed over.
        GoToPage(kFin);
    } else if (p > kAccueil && p < kExecution) {
        btNext->setEnabled(true);
    } else if (p == kFin) {
        // reussi_ is set by Executer, which must have run before this page is entered. After a
        // failure the two labels below are hidden and this text stands alone.
        lbFin->setText(reussi_ ? QStringLiteral("Le basculement de la comptabilité a été réalisé avec succès.\n\nPensez à "
                                                "effectuer une sauvegarde avant de commencer tout travail.")
                               : QStringLiteral("ATTENTION : un problème est survenu lors du basculement. Celui-ci n'a donc "
                                                "pas pu être effectué. Consultez le journal de l'application pour plus de "
                                                "détails."));
        lbRestreints->setText(fin_.join(QLatin1Char('\n')));
        lbRestreints->setVisible(reussi_ && !fin_.isEmpty());
        const int type = annee_->Type();
        const bool regies = annee_->RegiesExistent();
        QStringList memos;
        // The two tests sort the reminders by type of base. kLesDeux gets both groups,
        // kComptaGenerale the first, kComptaBudgetaire the second; kAucune gets the second with
        // cash offices and the first without. With the two common reminders added at the end, that
        // makes five for kLesDeux (2 + 1 + 2), four for kComptaGenerale (2 + 0 + 2) and three for
        // kComptaBudgetaire (0 + 1 + 2).
        if (type != kComptaBudgetaire && !(type == kAucune && regies))
            memos << QStringLiteral("Vous devez renseigner les subdivisions du compte de DAO dans les Paramètres de l'Agence ou "
                                    "de l'Etablissement Jumelé en Comptabilité Générale de l'Exercice en Cours pour pouvoir "
                                    "bénéficier à nouveau des automatismes sur les Dépenses Avant Ordonnancement (DAO).")
                  << QStringLiteral("Le module Régie - s'il est installé - ne peut fonctionner qu'après réception de chacune "
                                    "des habilitations transférées par la Comptabilité Générale de l'Exercice en Cours après "
                                    "d'éventuelles modifications.");
        if (!(type == kComptaGenerale || (type == kAucune && !regies)))
            memos << QStringLiteral("Pensez à mettre à jour les profils non prédéfinis dans l'option \"Utilisateurs et "
                                    "profils\" du menu Administration de ce module pour accéder aux nouvelles fonctionnalités.");
        memos << QStringLiteral("Si pour le nouvel exercice vous gérez le SRH dans un budget annexe ou le réintégrez dans le "
                                "budget principal, vous devez transférer les créances et les données relatives au prélèvement "
                                "sur le nouveau budget -Administration-Utilitaires-. Effectuez cette transaction dès le "
                                "basculement terminé et impérativement avant toute saisie d'encaissement.")
              << QStringLiteral("Les informations sur marchés des approvisionnements anticipés n'ont pas été récupérées. Vous "
                                "devrez les compléter après leur réception.");
        lbMemosFin->setText(memos.join(QStringLiteral("\n\n")));
        lbMemosFin->setVisible(reussi_);
    }
}

// Says whether page p may be left. The reversal page refuses until its list has been printed,
// which backs up the disabled Next button. The other pages accept, and the controls run as a side
// effect when they come next.
bool TfrmAssistBasculement::ControlePage(int p) {
    if (p == kExtourne && !extourneImprimee_) return false;
    // Moving forward onto the controls page runs the controls again.
    int suivante = p + 1;
    while (suivante < kNombrePages && !pcReception->isTabVisible(suivante)) ++suivante;
    // Hidden tabs are skipped to find the real next page: from page 3 with 4 to 9 hidden, the loop
    // stops at 10 and the controls run. Testing p + 1 alone would miss that case and leave the
    // controls page showing old results.
    if (suivante == kControles) controlerAvantPage();
    return true;
}

// Tells whether the changeover must be held back. The cash-office answers are passed in as they
// stand now, so changing a "Non" to "Oui" and moving forward again can alter the result.
bool TfrmAssistBasculement::ControlesBloquants() {
    try {
        const int type = annee_->Type();
        // The three results go into variables of their own on purpose: a single expression joined
        // by || would stop at the first true and skip the remaining checks, and the user would
        // discover the problems one at a time.
        const bool ledrin = ledrin_->ControlesBloquants(type, habilA_, habilB_, habilC_);
        const bool pilvo = annee_->ControlesBloquantsPilvo(type);
        const bool regies = annee_->ControlesBloquantsRegies();
        return ledrin || pilvo || regies;
    } catch (const std::exception& e) {
        // A check that could not be made holds the change back.
        dmMain()->GererErreur(e, MessageAffiche(758), MessageJournal(758), QStringLiteral("TfrmAssistBasculement.ControlesBloquants"));
        return true;
    }
}

// Refreshes all the findings in one go, blocking ones first. controlesBloquants_ keeps the verdict
// for ChangementPage, which reads it without running the checks again. The checks that do not
// block leave the verdict alone and give no result here.
void TfrmAssistBasculement::controlerAvantPage() {
    const Sablier sablier;
    controlesBloquants_ = ControlesBloquants();
    ledrin_->ControlesNonBloquants(habilD_);
    annee_->ControlesNonBloquantsPilvo(annee_->Type());
    annee_->ControlesNonBloquantsRegies();
}

// Adds a sentence and an empty grid to a page, with editing by double click or from the context
// menu. largeurs needs at least one width per title, as at() throws if one is lacking. The rows
// come later, from RemplirGrille.
QTableWidget* TfrmAssistBasculement::grille(int page, const QStringList& titres, const std::vector<int>& largeurs,
                                            const QString& t) {
    QWidget* w = pcReception->widget(page);
    texte(w, t);
    auto* g = new QTableWidget(0, static_cast<int>(titres.size()), w);
    g->setHorizontalHeaderLabels(titres);
    for (int i = 0; i < titres.size(); ++i) g->setColumnWidth(i, largeurs.at(static_cast<std::size_t>(i)));
    // Cells cannot be typed into: an answer changes through ActionModifierExecute alone, which
    // keeps the list behind the grid and the cell in step.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    w->layout()->addWidget(g);
    connect(g, &QTableWidget::cellDoubleClicked, this, guarded([this](int ligne, int) { ActionModifierExecute(ligne); }));
    // "Modifier" of the grid's pop-up menu: the same as a double click on the current row.
    auto* modifier = new QAction(QStringLiteral("Modifier"), g);
    g->addAction(modifier);
    g->setContextMenuPolicy(Qt::ActionsContextMenu);
    // An empty grid has no current row to pass on, hence the test on rowCount.
    connect(modifier, &QAction::triggered, this, guarded([this, g] {
                if (g->rowCount() > 0) ActionModifierExecute(g->currentRow());
            }));
    return g;
}

// Fills a page's grid on the first visit and returns at once on later ones. Answers changed in
// between are not lost, because ActionModifierExecute updates both the list and the cell.
void TfrmAssistBasculement::RemplirGrille(int page) {
    if (grilleRemplie_[page]) return;
    grilleRemplie_[page] = true;
    try {
        QTableWidget* g = nullptr;
        std::vector<QStringList> lignes;
        // Maps each grid row to its place in the source list, since some entries are not
        // displayed. With states "O", "Non" and "Oui", the grid has two rows and the map holds 1
        // and 2, so row 0 stands for entry 1. Sorting the grid or reordering a list would break
        // this link.
        std::vector<std::size_t>& index = lignes_[page];
        index.clear();
        if (page == kSubdivisions) {
            g = grSubdivisions;
            for (std::size_t i = 0; i < subdivisions_.size(); ++i) {
                const TCptesSubdivises& s = subdivisions_[i];
                lignes.push_back({s.Etablissement, s.CompteExEnCours, s.CompteExAnt, s.Reconduire});
                index.push_back(i);
            }
        } else if (page == kNaturesRecettes) {
            g = grHabilD;
            for (std::size_t i = 0; i < habilD_.size(); ++i) {
                const THabilVavuv& h = habilD_[i];
                if (!h.Visible) continue;
                lignes.push_back({h.Etablissement, h.Regisseur, h.Compte, h.Etat});
                index.push_back(i);
            }
        } else {
            // The rows this base answers itself ("O", "N") are not asked.
            const std::vector<THabilVavuv>& liste = page == kCloturesValidees ? habilA_ : page == kFinPeriode ? habilB_ : habilC_;
            g = page == kCloturesValidees ? grHabilA : page == kFinPeriode ? grHabilB : grHabilC;
            for (std::size_t i = 0; i < liste.size(); ++i) {
                const THabilVavuv& h = liste[i];
                // A three-character state is "Oui" or "Non", a question for the user; a one-letter
                // state is passed over.
                if (h.Etat.size() != 3) continue;
                lignes.push_back({h.Etablissement, h.Regisseur, h.Etat});
                index.push_back(i);
            }
        }
        g->setRowCount(static_cast<int>(lignes.size()));
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < g->columnCount(); ++c) {
                // at(c) expects each line to have as many texts as the grid has columns: three for
                // the closing and period grids, four for the two others.
                auto* item = new QTableWidgetItem(lignes[static_cast<std::size_t>(r)].at(c));
                if (page == kNaturesRecettes && c == 3) item->setTextAlignment(Qt::AlignCenter);
                g->setItem(r, c, item);
            }
        if (g->rowCount() > 0) g->setCurrentCell(0, 0);
        // Turns off the menu entry when there is no row to modify.
        for (QAction* a : g->actions()) a->setEnabled(g->rowCount() > 0);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(757), MessageJournal(757), QStringLiteral("TfrmAssistBasculement.RemplirGrille"));
    }
}

// Flips the answer on one row. The page comes from the current tab, which is the one whose grid
// the user can reach, and pages that take no answer are turned away.
void TfrmAssistBasculement::ActionModifierExecute(int ligne) {
    const int page = pcReception->currentIndex();
    if (page != kFinPeriode && page != kCloturesTransferees && page != kNaturesRecettes && page != kSubdivisions) return;
    const std::vector<std::size_t>& index = lignes_[page];
    // Covers a row of -1, which Qt gives when no cell is current, and a page whose map is still
    // empty.
    if (ligne < 0 || ligne >= static_cast<int>(index.size())) return;
    const std::size_t i = index[static_cast<std::size_t>(ligne)];
    // Points straight into the form's own list, so the change is what the controls and Executer
    // will read. The chain of cases must match the one that picks the grid below, or the cell and
    // the list would part ways.
    QString* reponse = page == kSubdivisions        ? &subdivisions_[i].Reconduire
                       : page == kNaturesRecettes   ? &habilD_[i].Etat
                       : page == kFinPeriode        ? &habilB_[i].Etat
                                                    : &habilC_[i].Etat;
    *reponse = *reponse == kOui ? kNon : kOui;
    QTableWidget* g = page == kSubdivisions ? grSubdivisions : page == kNaturesRecettes ? grHabilD
                      : page == kFinPeriode ? grHabilB : grHabilC;
    g->item(ligne, g->columnCount() - 1)->setText(*reponse);
}

// Renders the report and shows it maximised in a preview dialog. The report is taken by reference,
// so the caller must keep it alive until this returns.
void TfrmAssistBasculement::apercu(report::Report& etat, const QString& titre) {
    report::ui::PreviewDialog fenetre(etat, etat.render(), this);
    fenetre.setWindowTitle(titre);
    fenetre.setWindowState(fenetre.windowState() | Qt::WindowMaximized);
    ExecuterDialogue(fenetre);
}

void TfrmAssistBasculement::btEditListeFournisseursClick() {
    try {
        // False means there is nothing to print: the user is told so and no empty preview opens.
        if (!annee_->PreparerListeFournisseursMemeCompte()) {
            MessageDlgQOR(QStringLiteral("Il n'y a aucun fournisseur de même numéro de compte à imprimer !"), mtWarning, mbOKOnly,
                          0);
            return;
        }
        report::Report& liste = annee_->EditionFournisseursMemeCompte();
        apercu(liste, liste.title());
    } catch (const std::exception& e) {
        dmMain()->Log('I', QStringLiteral("TORVANE : Erreur lors de l'édition de la liste des fournisseurs de même numéro de "
                                          "compte : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistBasculement.btEditListeFournisseursClick"));
        MessageDlgQOR(QStringLiteral("Impossible d'éditer la liste des fournisseurs de même numéro de compte."), mtWarning,
                      mbOKOnly, 0);
    }
}

void TfrmAssistBasculement::BtEditControlesClick() {
    try {
        // With general accounts the report is headed with the agency, as the general accounts know it.
        const int type = annee_->Type();
        const TEntetePage entete = type == kComptaGenerale || type == kLesDeux
                                       ? TdmAssistBasculementLedrin::EnteteAgence(annee_->Ancienne(), QDate::currentDate())
                                       : annee_->EnteteAnterieure();
        // Built afresh at each click from the latest findings. etat owns the report and lives to
        // the end of the block, past the closing of the preview.
        auto etat = CreerEtatControles(annee_->Controles(), annee_->Type(), annee_->RegiesExistent(), entete);
        apercu(*etat, QStringLiteral("Aperçu/Impression de l'état"));
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(297), MessageJournal(297), QStringLiteral("TfrmAssistBasculement.BtEditControlesClick"));
    }
}

// The two lists are independent: either can be empty, in which case its preview is skipped.
// Suppliers come first, then beneficiaries. Errors are not caught here and go to the wrapper
// around the click handler.
void TfrmAssistBasculement::btIBANClick() {
    if (annee_->GetFournisseursSansIban()) {
        report::Report& liste = annee_->EditionFournisseursNonSepa();
        apercu(liste, liste.title());
    }
    if (annee_->GetBeneficiairesSansIban()) {
        report::Report& liste = annee_->EditionBeneficiairesNonSepa();
        apercu(liste, liste.title());
    }
}

void TfrmAssistBasculement::btEditerExtourneClick() {
    // Each opening asks for the printing again: looking at the list and closing the preview
    // without printing leaves Next disabled, even if it had been printed earlier.
    extourneImprimee_ = false;
    try {
        report::Report& liste = annee_->EditionExtourne();
        // Printed means printed: the list on paper (or in its PDF) lets the change of year go on.
        connect(&liste, &report::Report::printingCompleted, this, [this] { extourneImprimee_ = true; });
        apercu(liste, liste.title());
    } catch (const std::exception& e) {
        dmMain()->Log('I', QStringLiteral("TORVANE : Erreur lors de l'édition de l'extourne non réalisée : ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistBasculement.btEditerExtourneClick"));
        MessageDlgQOR(QStringLiteral("Impossible d'éditer la liste des extournes non réalisées."), mtWarning, mbOKOnly, 0);
    }
    // Reached after a failure as well, where the flag is still false, so an error while producing
    // the list does not open the way forward.
    btNext->setEnabled(extourneImprimee_);
}

// Previews one kind of pending payment. Both kinds share the same messages; they differ in the
// name given to the log and in what happens to the exception afterwards.
void TfrmAssistBasculement::imprimer(PaiementsEnAttente genre) {
    const bool differes = genre == PaiementsEnAttente::Differes;
    try {
        apercu(ledrin_->EditionPaiements(genre, QDate::currentDate()), QStringLiteral("Aperçu/Impression de l'état"));
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(297), MessageJournal(416),
                              differes ? QStringLiteral("TdmAssistBasculementLedrin.EditionPaiementsDiff")
                                       : QStringLiteral("TdmAssistBasculementLedrin.EditionPaiementsManuelsEnAttente"));
        // The deferred payments' failure also reaches the program's own handler.
        if (differes) throw;
    }
}

void TfrmAssistBasculement::BtEditerCreancesEnAttenteClick() {
    try {
        report::Report& etat = ledrin_->EditionCreancesEnAttente(QDate::currentDate());
        apercu(etat, etat.title());
    } catch (const std::exception& e) {
        // "Erreur lors de l'impression ! ..." for the user, the report's failure in the log.
        dmMain()->GererErreur(e, MessageAffiche(297), MessageJournal(416), QStringLiteral("TdmAssistBasculementLedrin.EditionCreancesEnAttente"));
    }
}

// Carries out the changeover with the answers as they stand and records the outcome for the final
// page. The lists must be handed to ledrin_ before the call, which receives the modules and not
// the form.
void TfrmAssistBasculement::Executer() {
    // The user's answers: the subdivisions to carry, the receipt natures to leave behind.
    ledrin_->ListeSubdivisions = subdivisions_;
    ledrin_->ListeNaturesRecettes = habilD_;
    // The namespace is spelled out because a plain Executer would find this method itself and not
    // the free function.
    const ResultatBasculement r = rollover::Executer(*dmMain(), *annee_, *ledrin_, vuren_, points_);
    vuren_.clear();
    reussi_ = r.reussi;
    // Emptied before the failure return, so lines from one run cannot appear under the result of
    // another.
    fin_.clear();
    if (!reussi_) {
        // The reason for the refusal is added on a second line when there is one; otherwise the
        // general sentence stands by itself.
        MessageDlgQOR(r.refus.isEmpty() ? QStringLiteral("Impossible de faire le basculement.")
                                        : QStringLiteral("Impossible de faire le basculement.\n") + r.refus,
                      mtWarning, mbOKOnly, 0);
        return;
    }
    if (!annee_->AccesRestreints().isEmpty())
        fin_ << QStringLiteral("Les accès restreints de ces utilisateurs ont été reconduits vides, à compléter dans "
                               "\"Utilisateurs et profils\" :")
             << annee_->AccesRestreints();
    // The changeover counts as successful even so: this adds a line for the user to the final page
    // and leaves reussi_ true.
    if (!r.anterieureMarquee)
        fin_ << QStringLiteral("La base de l'exercice antérieur sera marquée comme exercice antérieur au prochain démarrage.");
}

// Ties the wizard to the "ActionBasculement" action of the main form and must be called before
// that action is used. The wizard runs modally, and the menus are refreshed once it closes,
// whatever its outcome.
void RegisterRolloverWizard() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBasculement"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistBasculement>(action.windowCaption);
        // Once the change of year is done the other administration actions open.
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::torvane::rollover
