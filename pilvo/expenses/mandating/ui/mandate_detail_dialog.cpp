/*
 * Shows one mandated liquidation read-only and lets the user move through the list it was opened
 * from. The dialog has no copy of that list: buttons and keys move the cursor of the data module's
 * own dataset, then chargerCourant reads the id on the current row and Charger refills the boxes.
 * Charger also takes the service and account from that row, so the cursor must stand on the right
 * row before it runs. The initial amount and the market assignment it leaves in the members are
 * what the market detail opens with later.
 */
#include "pilvo/expenses/mandating/ui/mandate_detail_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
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

// Builds the boxes, then the navigation and the key handling; the data comes with Charger. The
// data module is kept by reference and must outlive the dialog. liste selects the dataset to move
// through, and ledrin changes nothing here but the help page.
TfrmDetailMandatement::TfrmDetailMandatement(TdmMandatement& dm, int liste, bool ledrin, QWidget* owner)
    : TfrmModeleDetail(owner), dm_(dm), liste_(liste), helpContext_(ledrin ? 4211 : 3841) {
    setWindowTitle(QStringLiteral("Visualisation d'un Mandat "));
    auto* racine = new QVBoxLayout(this);

    auto* mandat = new QGroupBox(this);
    auto* gm = new QGridLayout(mandat);
    edMandat = ChampLecture(mandat);
    edBordereau = ChampLecture(mandat);
    edDateMandatement = ChampLecture(mandat);
    edRejet = ChampLecture(mandat);
    edDateRejet = ChampLecture(mandat);
    edCertificat = ChampLecture(mandat);
    edDateCertificat = ChampLecture(mandat);
    lbRejet = new QLabel(QStringLiteral("Rejet"), mandat);
    lbDateRejet = new QLabel(QStringLiteral("Date de Rejet"), mandat);
    lbCertificat = new QLabel(QStringLiteral("Certif. Réimputation"), mandat);
    lbDateCertificat = new QLabel(QStringLiteral("Date du Certif."), mandat);
    // A date reads whole in the narrow last column of the group.
    for (QLineEdit* e : {edDateMandatement, edDateRejet, edDateCertificat})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) +
                           2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) + 12);
    gm->addWidget(new QLabel(QStringLiteral("Mandat"), mandat), 0, 0);
    gm->addWidget(edMandat, 0, 1);
    gm->addWidget(new QLabel(QStringLiteral("Bordereau"), mandat), 0, 2);
    gm->addWidget(edBordereau, 0, 3);
    gm->addWidget(new QLabel(QStringLiteral("Date de Mandatement"), mandat), 0, 4);
    gm->addWidget(edDateMandatement, 0, 5);
    gm->addWidget(lbRejet, 1, 0);
    gm->addWidget(edRejet, 1, 1, 1, 3);
    gm->addWidget(lbDateRejet, 1, 4);
    gm->addWidget(edDateRejet, 1, 5);
    gm->addWidget(lbCertificat, 2, 0);
    gm->addWidget(edCertificat, 2, 1);
    gm->addWidget(lbDateCertificat, 2, 4);
    gm->addWidget(edDateCertificat, 2, 5);
    racine->addWidget(mandat);

    auto* liquidation = new QGroupBox(QStringLiteral("Liquidation"), this);
    auto* gl = new QGridLayout(liquidation);
    edLiquidation = ChampLecture(liquidation);
    edOrigine = ChampLecture(liquidation);
    edDateLiquidation = ChampLecture(liquidation);
    edEngagement = ChampLecture(liquidation);
    gl->addWidget(new QLabel(QStringLiteral("Numéro"), liquidation), 0, 0);
    gl->addWidget(edLiquidation, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Origine : "), liquidation), 0, 2);
    gl->addWidget(edOrigine, 0, 3);
    gl->addWidget(new QLabel(QStringLiteral("Date de Liquidation"), liquidation), 1, 0);
    gl->addWidget(edDateLiquidation, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("Engagement "), liquidation), 1, 2);
    gl->addWidget(edEngagement, 1, 3);
    racine->addWidget(liquidation);

    PanelFournisseur = new TPanelFournisseurDF(this);
    PanelFournisseur->setTitle(QStringLiteral("Fournisseur"));
    PanelFournisseur->SetRIBVisible(true);
    PanelFournisseur->SetAcces(TAcces::AccesVisu);
    // The panel places its own children: the code, the name, "Dématérialise" under it and "Détail"
    // need the panel's whole height, which its layout would not keep.
    PanelFournisseur->setMinimumHeight(PanelFournisseur->height() + 14);
    racine->addWidget(PanelFournisseur);

    auto* imputation = new QGroupBox(QStringLiteral("Imputation budgétaire"), this);
    auto* gi = new QVBoxLayout(imputation);
    lvImputations = new QTreeWidget(imputation);
    lvImputations->setRootIsDecorated(false);
    lvImputations->setHeaderLabels({QStringLiteral("Service"), QStringLiteral("Domaine"), QStringLiteral("Activité"),
                                    QStringLiteral("Compte"), QStringLiteral("Montant"), QStringLiteral("Réimputé"),
                                    QStringLiteral("Reversé")});
    for (int c = 0; c < 4; ++c) lvImputations->setColumnWidth(c, 115);
    lvImputations->setColumnWidth(4, 100);
    lvImputations->setColumnWidth(5, 90);
    lvImputations->setColumnWidth(6, 90);
    for (int c = 4; c < 7; ++c) lvImputations->headerItem()->setTextAlignment(c, Qt::AlignRight);
    // Every column in view as the dialog opens, the amounts included, with room for a vertical scroll bar.
    int largeur = 2 * lvImputations->frameWidth() + lvImputations->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Sums the widths set just above, so it has to come after them: 4 × 115 + 100 + 2 × 90 = 740
    // pixels, plus the frame and the scroll bar. A new column means changing the bounds of these
    // loops too.
    for (int c = 0; c < 7; ++c) largeur += lvImputations->columnWidth(c);
    lvImputations->setMinimumWidth(largeur);
    lbTotalImputations = new QLabel(imputation);
    lbTotalImputations->setAlignment(Qt::AlignRight);
    gi->addWidget(lvImputations);
    gi->addWidget(lbTotalImputations);
    racine->addWidget(imputation);

    auto* montants = new QGroupBox(QStringLiteral("Montants"), this);
    auto* gmo = new QHBoxLayout(montants);
    edInitial = ChampLecture(montants);
    edReimpute = ChampLecture(montants);
    edReverse = ChampLecture(montants);
    lbReimpute = new QLabel(QStringLiteral("Réimputé"), montants);
    lbReverse = new QLabel(QStringLiteral("Reversé"), montants);
    for (QLineEdit* e : {edInitial, edReimpute, edReverse}) e->setAlignment(Qt::AlignRight);
    gmo->addWidget(new QLabel(QStringLiteral("Initial"), montants));
    gmo->addWidget(edInitial);
    gmo->addWidget(lbReimpute);
    gmo->addWidget(edReimpute);
    gmo->addWidget(lbReverse);
    gmo->addWidget(edReverse);
    racine->addWidget(montants);

    auto* infos = new QGroupBox(this);
    auto* gf = new QGridLayout(infos);
    edPieces = ChampLecture(infos);
    edReference = ChampLecture(infos);
    edReference->setMaxLength(30);
    edCommentaire = ChampLecture(infos);
    edCommentaire->setMaxLength(60);
    edTiers = ChampLecture(infos);
    edFacture = ChampLecture(infos);
    edFacture->setMaxLength(40);
    gf->addWidget(new QLabel(QStringLiteral("Pièces jointes"), infos), 0, 0);
    gf->addWidget(edPieces, 0, 1);
    gf->addWidget(new QLabel(QStringLiteral("Référence"), infos), 0, 2);
    gf->addWidget(edReference, 0, 3);
    gf->addWidget(new QLabel(QStringLiteral("Commentaire"), infos), 1, 0);
    gf->addWidget(edCommentaire, 1, 1, 1, 3);
    gf->addWidget(new QLabel(QStringLiteral("Tiers"), infos), 2, 0);
    gf->addWidget(edTiers, 2, 1, 1, 3);
    gf->addWidget(new QLabel(QStringLiteral("N° de facture"), infos), 3, 0);
    gf->addWidget(edFacture, 3, 1, 1, 3);
    PanelMarche = new TPanelMarche(infos);
    PanelMarche->SetAcces(TPanelMarche::AVisu);
    gf->addWidget(PanelMarche, 4, 0, 1, 4);
    racine->addWidget(infos);

    // The bar reports a direction number that Naviguer interprets, so the two must agree on its
    // meaning.
    const TBarreNavigation barre = AjouterBarreNavigation(
        this, racine, [this](int sens) { Naviguer(sens); }, [this] { ShowHelpContext(helpContext_); });
    btPremier = barre.premier;
    btPrecedent = barre.precedent;
    btSuivant = barre.suivant;
    btDernier = barre.dernier;
    connect(PanelFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { detailFournisseur(); }));
    connect(PanelMarche, &TPanelMarche::OnbtDetailClick, this, guarded([this] { detailMarche(); }));
    ToucheAvantLesControles(this, [this](int t) { return touche(t); });

    // Created only when the SuiviEPCP option is on, so marche_ is null otherwise. The market panel
    // is shown or hidden by the same test.
    if (dm_.SuiviEPCP()) marche_ = std::make_unique<TInstanceAffectationMarche>(dm_.Main(), dm_.Session());
    PanelMarche->setVisible(dm_.SuiviEPCP());
    edRejet->setText(QStringLiteral(" "));
    edDateRejet->setText(QStringLiteral(" "));
}

TfrmDetailMandatement::~TfrmDetailMandatement() = default;

// A mode other than 2 returns mrCancel without building the dialog. Otherwise the record is loaded
// before exec, so the window opens already filled, and the call returns once the user closes it.
int TfrmDetailMandatement::ShowCreateModal(TdmMandatement& dm, int mode, std::int64_t id, int liste, bool ledrin,
                                           QWidget* owner) {
    if (mode != 2) return mrCancel;
    TfrmDetailMandatement dialogue(dm, liste, ledrin, owner);
    dialogue.Charger(id);
    return dialogue.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

db::Dataset& TfrmDetailMandatement::liste() {
    // The value 1 selects the first list and any other value the second. Casting both branches to
    // the base reference makes the expression yield the dataset itself, so that cursor moves act
    // on the real list.
    return liste_ == 1 ? static_cast<db::Dataset&>(dm_.tqGrilleVisu()) : static_cast<db::Dataset&>(dm_.tqGrilleVisuAffect());
}

// Fills the whole dialog for id, in the order detail, market, budget lines, amounts. It runs again
// at each move, so whatever one record may change, such as labels, greyed states or the title, has
// to be set back for the next.
void TfrmDetailMandatement::Charger(std::int64_t id) {
    dm_.Main().RafraichirInstantane();
    db::Dataset& l = liste();
    // The row's service code and account number: columns 4 and 5 of both lists.
    const QString service = l.Active() && !l.IsEmpty() ? l.Fields(4).AsString().trimmed() : QString();
    // The id does not suffice, since a liquidation can be mandated on two pairs such as AP 6063
    // and VE 6068. The pair is passed to the three detail queries below; it is empty when the list
    // is closed or has no row.
    const QString compte = l.Active() && !l.IsEmpty() ? l.Fields(5).AsString().trimmed() : QString();
    dm_.Mandatdetail(id, service, compte);
    db::Dataset& d = dm_.tqMandatdetail();
    const int decimales = dm_.Session().nbDecimales;
    if (d.Active() && !d.IsEmpty()) {
        edMandat->setText(ChampTexte(d, "Column4"));
        edBordereau->setText(ChampTexte(d, "Column3"));
        edDateMandatement->setText(ChampDate(d, "column9"));
        // The rejection text decides alone: when it is empty, the date is left out whatever the
        // record holds, and both labels are greyed.
        const QString rejet = ChampTexte(d, "Column2");
        const bool rejete = !rejet.isEmpty();
        edRejet->setText(rejete ? rejet : QStringLiteral(" "));
        edDateRejet->setText(rejete ? ChampDate(d, "Column21") : QStringLiteral("  "));
        lbRejet->setEnabled(rejete);
        lbDateRejet->setEnabled(rejete);
        const QString dateCertificat = ChampDate(d, "Column19");
        const bool budgetaire = ChampTexte(d, "Column23").toUpper() == QLatin1String("O");
        // The labels return to their usual wording first, because the budget case below renames
        // them and the previous record may have been one.
        lbCertificat->setText(QStringLiteral("Certif. Réimputation"));
        lbDateCertificat->setText(QStringLiteral("Date du Certif."));
        // Three cases, in order of precedence: a certificate date makes it a mandate reimputation
        // even if the budget flag is "O"; without a date, the flag makes it a budget reimputation
        // with its own columns; with neither, the boxes are blanked.
        if (!dateCertificat.isEmpty()) {
            edDateCertificat->setText(dateCertificat);
            edCertificat->setText(ChampTexte(d, "Column20"));
            setWindowTitle(QStringLiteral("Visualisation d'une réimputation de mandat"));
        } else if (!budgetaire) {
            edDateCertificat->setText(QStringLiteral("  "));
            edCertificat->setText(QStringLiteral("  "));
            setWindowTitle(QStringLiteral("Visualisation d'un mandat"));
        } else {
            lbCertificat->setText(QStringLiteral("Reimput.Budg."));
            lbDateCertificat->setText(QStringLiteral("Date validation"));
            edDateCertificat->setText(ChampDate(d, "Column25"));
            edCertificat->setText(ChampTexte(d, "Column24"));
            setWindowTitle(QStringLiteral("Visualisation d'une réimputation budgétaire"));
        }
        // True for both kinds of reimputation. It enables the labels here and decides further down
        // whether the market panel is shown.
        const bool certificat = !dateCertificat.isEmpty() || budgetaire;
        lbCertificat->setEnabled(certificat);
        lbDateCertificat->setEnabled(certificat);
        edLiquidation->setText(ChampTexte(d, "column13"));
        edOrigine->setText(ChampTexte(d, "column11"));
        edEngagement->setText(ChampTexte(d, "column12"));
        edDateLiquidation->setText(ChampDate(d, "column10"));
        // The supplier list is loaded before one is selected by id; a null supplier becomes -1.
        PanelFournisseur->ChargerFournisseurs();
        PanelFournisseur->SetFournisseurId(d.FieldByName(QStringLiteral("Column8")).IsNull()
                                               ? -1
                                               : d.FieldByName(QStringLiteral("Column8")).AsInteger());
        edPieces->setText(ChampTexte(d, "column14"));
        edReference->setText(ChampTexte(d, "column15"));
        edCommentaire->setText(ChampTexte(d, "column16"));
        edFacture->setText(ChampTexte(d, "column26"));
        const QString tiers = ChampTexte(d, "column17");
        // The name is added only behind a code, so a record without third party leaves the box
        // empty instead of showing a lone dash.
        edTiers->setText(tiers.isEmpty() ? QString() : tiers + QStringLiteral(" - ") + ChampTexte(d, "column18"));

        const QString marcheFlag = ChampTexte(d, "Column22").toUpper();
        // Emptied before the cases below, because just one of them loads it again and the previous
        // record's assignment must not be left behind.
        affectation_.Clear();
        if (dm_.SuiviEPCP()) {
            // Without the "O" flag the panel is shown as not being a market; with it, a reimputed
            // mandate hides the panel, and any other mandate loads its assignment.
            if (marcheFlag != QLatin1String("O")) {
                PanelMarche->setVisible(true);
                PanelMarche->SetIsMarche(false);
            } else if (certificat) {
                PanelMarche->setVisible(false);
            } else {
                dm_.LireInfosMarche(id);
                db::Dataset& m = dm_.tqInfosMarche();
                m.First();
                // The reassignment is read by position, as the last column of the market query, so
                // a column added at the end of that query would take its place. No row or a null
                // gives an empty string, which detailMarche treats as no reassignment.
                reaffectation_ = m.IsEmpty() || m.Fields(m.FieldCount() - 1).IsNull()
                                     ? QString()
                                     : m.Fields(m.FieldCount() - 1).AsString();
                affectation_.ChargerDepuis(m);
                PanelMarche->setVisible(true);
                PanelMarche->SetIsMarche(true);
            }
        }
    }
    // From here on the queries run even if no detail row was found. The old budget lines are then
    // cleared and the amounts set again, and nothing of the previous record stays in them.
    dm_.DefinirImputation(id, service, compte);
    Currency total;
    lvImputations->clear();
    // RemplirListeImputations reads the query that DefinirImputation has just set and returns the
    // total through its argument, so the label must be written after this loop's call.
    for (const TLigneDetailImputation& li : dm_.RemplirListeImputations(total)) {
        auto* item = new QTreeWidgetItem(lvImputations, {li.service, li.domaine, li.activite, li.compte,
                                                         MontantToStr(li.montant), MontantToStr(li.montantReimpute),
                                                         MontantToStr(li.montantReverse)});
        for (int c = 4; c < 7; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    lbTotalImputations->setText(QStringLiteral("Total ") + formatAmount(total, decimales));
    dm_.Definirdetcodegest(id, service, compte);
    db::Dataset& mt = dm_.tqDetMontant();
    // Kept in a member because the market detail needs the number and not its formatted text.
    // Columns 1, 2 and 3 hold the initial, reimputed and repaid amounts; without a row all three
    // are zero.
    initial_ = mt.Active() && !mt.IsEmpty() ? mt.Fields(1).AsCurrency() : Currency();
    edInitial->setText(formatAmount(initial_, decimales));
    MontantGrise(edReimpute, lbReimpute, mt.Active() && !mt.IsEmpty() ? mt.Fields(2).AsCurrency() : Currency(), decimales);
    MontantGrise(edReverse, lbReverse, mt.Active() && !mt.IsEmpty() ? mt.Fields(3).AsCurrency() : Currency(), decimales);
}

// Called after each cursor move. Column 0 of both lists holds the id, and a closed or empty list
// leaves the display as it is.
void TfrmDetailMandatement::chargerCourant() {
    db::Dataset& l = liste();
    if (!l.Active() || l.IsEmpty()) return;
    Charger(l.Fields(0).AsInteger());
}

// Direction 0 is the first row, 1 the previous, 2 the next, and any other value the last.
void TfrmDetailMandatement::Naviguer(int sens) {
    db::Dataset& l = liste();
    if (!l.Active() || l.IsEmpty()) return;
    switch (sens) {
        case 0: l.First(); break;
        case 1: l.Prior(); break;
        case 2:
            l.Next();
            // Next can run past the last row; going back to Last keeps a row under the cursor for
            // chargerCourant to read.
            if (l.Eof()) l.Last();
            break;
        default: l.Last(); break;
    }
    chargerCourant();
}

// Returns true for a key it has dealt with and false to leave it to the controls. Home and End
// move by rows, while Up and Down use the module's liquidation steps, unlike the bar's buttons.
// RunGuarded wraps the moves because these calls do not pass through a guarded signal handler.
bool TfrmDetailMandatement::touche(int cle) {
    db::Dataset& l = liste();
    switch (cle) {
        case Qt::Key_End: RunGuarded([&] { l.Last(); chargerCourant(); }); return true;
        case Qt::Key_Home: RunGuarded([&] { l.First(); chargerCourant(); }); return true;
        case Qt::Key_Up: RunGuarded([&] { TdmMandatement::AllerLiquidationPrecedente(l); chargerCourant(); }); return true;
        case Qt::Key_Down: RunGuarded([&] { TdmMandatement::AllerLiquidationSuivante(l); chargerCourant(); }); return true;
        // Enter does nothing here, not even click the focused button.
        case Qt::Key_Return:
        case Qt::Key_Enter: return true;
        default: return false;
    }
}

void TfrmDetailMandatement::detailFournisseur() {
    // The supplier module lives for this call and shares the dialog's connection and session.
    TdmFournisseurs fournisseurs(dm_.Main(), dm_.Session());
    OuvrirFicheFournisseur(fournisseurs, *PanelFournisseur, 2, this);
}

// Opens the market assignment of the record last loaded, with a note on its reassignment: "0"
// means it still awaits its document, and a positive number such as "12" is quoted as the market's
// number. An empty text or one that is not a number gives no note.
void TfrmDetailMandatement::detailMarche() {
    QString note;
    if (reaffectation_ == QLatin1String("0")) {
        note = QStringLiteral("(suite à la réaffectation de marché en attente de document )");
    } else if (!reaffectation_.isEmpty() && reaffectation_.toInt() > 0) {
        note = QStringLiteral("(suite à la réaffectation de marché n° ") + reaffectation_ + QStringLiteral(" )");
    }
    // The window is placed from this dialog's lower right corner, vertical position first: with
    // the bottom edge at 800 and the right edge at 1000, it receives 590 and 519.
    const QRect g = geometry();
    TfrmVisuAffectationMarche::ShowCreateModal(g.bottom() - 210, g.right() - 481, note, affectation_, -1, QString(),
                                               false, initial_, 1, 0, 3851);
}

}  // namespace qor::pilvo::mandating
