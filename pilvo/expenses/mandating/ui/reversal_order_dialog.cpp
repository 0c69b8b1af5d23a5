/*
 * Shows one reversal order at a time out of a list of identifiers, in fields that take no input.
 * ShowCreateModal builds the dialog, Preparer stores the list and the starting position, and
 * Charger reads the order and fills the controls. The browse buttons and the keys both go through
 * Naviguer, which moves the position and calls Charger again. Charger also leaves the order's
 * amount and market lines in members, which the market detail uses later. Preparer has to run
 * before the dialog is shown, because the constructor only lays out empty controls.
 */
#include "pilvo/expenses/mandating/ui/reversal_order_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/expenses/mandating/ui/navigation_bar.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::market;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::mandating {

namespace {

// An invalid date shows as two spaces.
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("  "); }

}  // namespace

TfrmDetailOrdreReversement::TfrmDetailOrdreReversement(TdmMain& dm, const SessionContext& session,
                                                       TRequetesReversement& requetes, bool epcp, bool ledrin,
                                                       QWidget* owner)
    : TfrmModeleDetail(owner), dm_(dm), session_(session), requetes_(requetes), epcp_(epcp) {
    setWindowTitle(QStringLiteral("Detail d'un Reversement"));
    // The help topic depends on the program that opens the dialog; the help button reads it
    // through HelpContext() when clicked.
    helpContext_ = ledrin ? 4221 : 3722;
    auto* racine = new QVBoxLayout(this);

    auto* ordre = new QGroupBox(QStringLiteral("Ordre"), this);
    auto* go = new QGridLayout(ordre);
    edNumero = ChampLecture(ordre);
    edBordereau = ChampLecture(ordre);
    edDate = ChampLecture(ordre);
    edRejet = ChampLecture(ordre);
    edDateRejet = ChampLecture(ordre);
    lbRejet = new QLabel(QStringLiteral("Rejet"), ordre);
    lbDateRejet = new QLabel(QStringLiteral("Date de Rejet"), ordre);
    go->addWidget(new QLabel(QStringLiteral("Numéro"), ordre), 0, 0);
    go->addWidget(edNumero, 0, 1);
    go->addWidget(new QLabel(QStringLiteral("Bordereau"), ordre), 0, 2);
    go->addWidget(edBordereau, 0, 3);
    go->addWidget(new QLabel(QStringLiteral("Date"), ordre), 0, 4);
    go->addWidget(edDate, 0, 5);
    go->addWidget(lbRejet, 1, 0);
    go->addWidget(edRejet, 1, 1, 1, 3);
    go->addWidget(lbDateRejet, 1, 4);
    go->addWidget(edDateRejet, 1, 5);
    racine->addWidget(ordre);

    auto* origine = new QGroupBox(this);
    auto* gr = new QGridLayout(origine);
    rbAvecMandat = new QRadioButton(QStringLiteral("Avec mandat préalable"), origine);
    rbSansMandat = new QRadioButton(QStringLiteral("Sans mandat préalable"), origine);
    edOrigBordereau = ChampLecture(origine);
    edOrigLiquidation = ChampLecture(origine);
    edOrigMandat = ChampLecture(origine);
    gr->addWidget(rbAvecMandat, 0, 0);
    gr->addWidget(rbSansMandat, 1, 0);
    gr->addWidget(new QLabel(QStringLiteral("Bordereau"), origine), 0, 1);
    gr->addWidget(edOrigBordereau, 0, 2);
    gr->addWidget(new QLabel(QStringLiteral("Liquidation"), origine), 0, 3);
    gr->addWidget(edOrigLiquidation, 0, 4);
    gr->addWidget(new QLabel(QStringLiteral("Mandat"), origine), 0, 5);
    gr->addWidget(edOrigMandat, 0, 6);
    // Disabling the whole group keeps the user from switching the radio buttons, while Charger can
    // still check them from code.
    origine->setEnabled(false);
    racine->addWidget(origine);

    PanelFournisseur = new TPanelFournisseurDF(this);
    PanelFournisseur->setTitle(QStringLiteral("Fournisseur"));
    PanelFournisseur->SetRIBVisible(true);
    PanelFournisseur->SetAcces(TAcces::AccesVisu);
    // The panel places its own children: the code, the name, "Dématérialise" under it and "Détail"
    // need the panel's whole height, which its layout would not keep.
    PanelFournisseur->setMinimumHeight(PanelFournisseur->height() + 14);
    racine->addWidget(PanelFournisseur);

    auto* imputation = new QGroupBox(QStringLiteral("Imputation"), this);
    auto* gi = new QGridLayout(imputation);
    edService = ChampLecture(imputation);
    edDomaine = ChampLecture(imputation);
    edActivite = ChampLecture(imputation);
    edCompte = ChampLecture(imputation);
    gi->addWidget(new QLabel(QStringLiteral("Service"), imputation), 0, 0);
    gi->addWidget(edService, 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("Domaine"), imputation), 0, 2);
    gi->addWidget(edDomaine, 0, 3);
    gi->addWidget(new QLabel(QStringLiteral("Activité"), imputation), 1, 0);
    gi->addWidget(edActivite, 1, 1);
    gi->addWidget(new QLabel(QStringLiteral("Compte"), imputation), 1, 2);
    gi->addWidget(edCompte, 1, 3);
    imputation->setEnabled(false);
    racine->addWidget(imputation);

    auto* infos = new QGroupBox(this);
    auto* gm = new QGridLayout(infos);
    edMontant = ChampLecture(infos);
    edMontant->setAlignment(Qt::AlignRight);
    edReference = ChampLecture(infos);
    // QLineEdit applies this limit to setText too: a reference of 35 characters would show its
    // first 30. The same holds for the comment (30) and the credit note number (40).
    edReference->setMaxLength(30);
    edPieces = ChampLecture(infos);
    edDateSaisie = ChampLecture(infos);
    edCommentaire = ChampLecture(infos);
    edCommentaire->setMaxLength(30);
    edAvoir = ChampLecture(infos);
    edAvoir->setMaxLength(40);
    gm->addWidget(new QLabel(QStringLiteral("Montant"), infos), 0, 0);
    gm->addWidget(edMontant, 0, 1);
    gm->addWidget(new QLabel(QStringLiteral("Référence"), infos), 0, 2);
    gm->addWidget(edReference, 0, 3);
    gm->addWidget(new QLabel(QStringLiteral("Pièces jointes"), infos), 1, 0);
    gm->addWidget(edPieces, 1, 1);
    gm->addWidget(new QLabel(QStringLiteral("Date Saisie"), infos), 1, 2);
    gm->addWidget(edDateSaisie, 1, 3);
    gm->addWidget(new QLabel(QStringLiteral("Commentaire"), infos), 2, 0);
    gm->addWidget(edCommentaire, 2, 1, 1, 3);
    gm->addWidget(new QLabel(QStringLiteral("N° d'avoir"), infos), 3, 0);
    gm->addWidget(edAvoir, 3, 1, 1, 3);
    PanelMarche = new TPanelMarche(infos);
    PanelMarche->SetAcces(TPanelMarche::AVisu);
    gm->addWidget(PanelMarche, 4, 0, 1, 4);
    racine->addWidget(infos);

    // Added after the group boxes, so that the row comes last in the vertical layout and sits at
    // the bottom of the dialog.
    const TBarreNavigation barre = AjouterBarreNavigation(
        this, racine, [this](int sens) { Naviguer(sens); }, [this] { ShowHelpContext(HelpContext()); });
    btPremier = barre.premier;
    btPrecedent = barre.precedent;
    btSuivant = barre.suivant;
    btDernier = barre.dernier;
    connect(PanelFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { detailFournisseur(); }));
    connect(PanelMarche, &TPanelMarche::OnbtDetailClick, this, guarded([this] { detailMarche(); }));
    // The arrow, Home and End keys reach touche before the focused control, so browsing works
    // wherever the focus is among the dialog's controls.
    ToucheAvantLesControles(this, [this](int t) { return touche(t); });

    // The split and the shared procurement module live as long as the dialog, for a forecast
    // establishment only.
    if (epcp_) marche_ = std::make_unique<TInstanceAffectationMarche>(dm_, session_);
    PanelMarche->setVisible(epcp_);
}

TfrmDetailOrdreReversement::~TfrmDetailOrdreReversement() = default;

// A mode other than 2 returns mrCancel before anything is built or read. The dialog lives on the
// stack for the length of exec, and since "Fermer" rejects it, closing it that way also gives
// mrCancel.
int TfrmDetailOrdreReversement::ShowCreateModal(TdmMain& dm, const SessionContext& session,
                                                TRequetesReversement& requetes, bool epcp, bool ledrin, int mode,
                                                const std::vector<std::int64_t>& liste, int index) {
    if (mode != 2) return mrCancel;
    TfrmDetailOrdreReversement dialogue(dm, session, requetes, epcp, ledrin);
    dialogue.Preparer(liste, index);
    return dialogue.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TfrmDetailOrdreReversement::Preparer(const std::vector<std::int64_t>& liste, int index) {
    setWindowTitle(QStringLiteral("Visualisation d'un ordre de Reversement "));
    liste_ = liste;
    // The position is brought into the list: with 5 orders, an index of 7 becomes 4 and -2 becomes
    // 0. The empty list is handled apart because std::clamp needs its upper bound not to be below
    // the lower one, and here it would be -1.
    index_ = liste_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(liste_.size()) - 1);
    edRejet->setText(QStringLiteral(" "));
    edDateRejet->setText(QStringLiteral(" "));
    // With an empty list nothing is read and the fields stay as they were built, apart from the
    // two rejection fields blanked above.
    if (!liste_.empty()) Charger(liste_.at(static_cast<size_t>(index_)));
}

// Gives 0 for an empty list. Otherwise index_ is in range, as Preparer clamps it and Naviguer
// keeps it between the first and last positions.
std::int64_t TfrmDetailOrdreReversement::Courant() const {
    return liste_.empty() ? 0 : liste_.at(static_cast<size_t>(index_));
}

void TfrmDetailOrdreReversement::Charger(std::int64_t reversementId) {
    // Fresh reads: what other users committed meanwhile.
    dm_.RafraichirInstantane();
    // Read after the snapshot is refreshed, otherwise the order could come from the older view of
    // the data.
    const auto d = requetes_.Reversedetail(reversementId);
    if (!d) return;
    edNumero->setText(d->numeroOrdre);
    edBordereau->setText(d->numeroBord);
    edDate->setText(date(d->dateMandatement));
    // The rejection label alone decides whether the order counts as rejected; one made of spaces
    // counts as none. A rejected order without a valid edition date shows an empty date, and an
    // order not rejected shows blanks with both captions greyed.
    const bool rejet = !d->libelleRejet.trimmed().isEmpty();
    edRejet->setText(rejet ? d->libelleRejet : QStringLiteral(" "));
    edDateRejet->setText(rejet ? (d->dateEditionRejet.isValid() ? date(d->dateEditionRejet) : QString())
                               : QStringLiteral("  "));
    lbRejet->setEnabled(rejet);
    lbDateRejet->setEnabled(rejet);

    const bool avecMandat = d->AvecMandatPrealable();
    // Both buttons are set from the same test, so moving from an order with a prior mandate to one
    // without leaves no stale choice.
    rbAvecMandat->setChecked(avecMandat);
    rbSansMandat->setChecked(!avecMandat);
    edOrigBordereau->setText(d->numeroOrigBord);
    edOrigLiquidation->setText(d->numeroOrigLiq);
    edOrigMandat->setText(d->numeroOrigMandat);

    PanelFournisseur->ChargerFournisseurs();
    PanelFournisseur->SetFournisseurId(d->fournisseurId);

    edService->setText(d->codeService);
    edDomaine->setText(d->codeDomaine);
    edActivite->setText(d->codeActivite);
    edCompte->setText(d->compte);
    // Kept as a number beside the formatted text, because detailMarche passes the amount on and
    // should not have to parse it back from the field.
    montant_ = d->montant;
    edMontant->setText(formatAmount(d->montant, session_.nbDecimales));
    edPieces->setText(QString::number(d->nbPiecesModifie));
    edReference->setText(d->reference);
    edCommentaire->setText(d->commentaire);
    edDateSaisie->setText(date(d->dateSaisie));
    edAvoir->setText(d->noFacture);

    // Emptied at each load, before the establishment is tested: the object is reused from one
    // order to the next, and the lines of the previous order would otherwise pile up with the new
    // ones.
    affectation_.Clear();
    if (epcp_) {
        // Case and surrounding spaces do not matter: " o " counts as a market, while an empty
        // value or "N" does not. In that case the panel stays visible but is told there is no
        // market, and no line is read.
        const bool marche = d->marche.trimmed().toUpper() == QLatin1String("O");
        PanelMarche->setVisible(true);
        if (marche) {
            for (const TLigneMarcheReversement& l : requetes_.LireInfosMarche(reversementId)) {
                // Ajouter returns a reference to the line just added, so the setters below write
                // straight into affectation_.
                TLigneAffectationMarche& ligne = affectation_.Ajouter();
                ligne.SetNomenclatureMarcheId(l.nomenclatureId);
                ligne.SetRubriqueMarcheId(l.rubriqueId);
                ligne.SetProcedureAchatId(l.procedureId);
                ligne.SetEPCP(l.epcp);
                ligne.SetMontant(l.montant);
            }
        }
        PanelMarche->SetIsMarche(marche);
    } else {
        PanelMarche->setVisible(false);
    }
}

// Moves without wrapping round. With 5 orders and index_ at 4, "next" gives min(4, 5) = 4, and at
// 0 "previous" gives max(0, -1) = 0. The order is loaded again even when the position did not
// change, which rereads it from the database. An empty list returns first, so Charger is not
// called with the 0 that Courant would give.
void TfrmDetailOrdreReversement::Naviguer(int sens) {
    if (liste_.empty()) return;
    const int dernier = static_cast<int>(liste_.size()) - 1;
    switch (sens) {
        case 0: index_ = 0; break;
        case 1: index_ = std::max(0, index_ - 1); break;
        case 2: index_ = std::min(dernier, index_ + 1); break;
        default: index_ = dernier; break;
    }
    Charger(Courant());
}

// The four browse keys use the same codes as the buttons and are reported as taken even at an end
// of the list, so a focused control does not react to them as well. Other keys are left alone,
// which keeps Escape closing the dialog as QDialog does by default.
bool TfrmDetailOrdreReversement::touche(int cle) {
    switch (cle) {
        case Qt::Key_End: RunGuarded([this] { Naviguer(3); }); return true;
        case Qt::Key_Home: RunGuarded([this] { Naviguer(0); }); return true;
        case Qt::Key_Up: RunGuarded([this] { Naviguer(1); }); return true;
        case Qt::Key_Down: RunGuarded([this] { Naviguer(2); }); return true;
        default: return false;
    }
}

void TfrmDetailOrdreReversement::detailFournisseur() {
    // This supplier module is local to the call and is destroyed when the function returns.
    TdmFournisseurs fournisseurs(dm_, session_);
    OuvrirFicheFournisseur(fournisseurs, *PanelFournisseur, 2, this);
}

void TfrmDetailOrdreReversement::detailMarche() {
    const QRect g = geometry();
    // The first two arguments are offsets from the dialog's bottom and right edges. For a dialog
    // at (100, 100) measuring 800 by 600, QRect gives bottom 699 and right 899, hence 489 and 418.
    // The lines, the identifier and the amount are those of the order on display, so they follow
    // the browsing.
    TfrmVisuAffectationMarche::ShowCreateModal(g.bottom() - 210, g.right() - 481, QString(), affectation_, Courant(),
                                               QString(), false, montant_, 1, 0, 3411);
}

}  // namespace qor::pilvo::mandating
