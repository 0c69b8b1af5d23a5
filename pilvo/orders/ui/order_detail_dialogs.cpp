/*
 * Presents one revenue order or one reduction order in a modal dialog and lets the user step
 * through the rows of the data module's tqGrilleVisu query without closing it. Navigation buttons
 * and keys both end in Naviguer, which moves that query's cursor through deplacer and then calls
 * AfficherCourant to run the detail queries and refill the fields. The cursor is shared state: the
 * dialogs hold a reference to the data module and read whichever row is current, so a move must
 * come before a display. Widgets are built once in the constructor and reused for each record, so
 * a value that does not apply to the new record has to be blanked explicitly.
 */
#include "pilvo/orders/ui/order_detail_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/expenses/mandating/ui/navigation_bar.h"
#include "platform/text/formats.h"

using qor::pilvo::mandating::AjouterBarreNavigation;
using qor::pilvo::mandating::ChampDate;
using qor::pilvo::mandating::ChampLecture;
using qor::pilvo::mandating::ChampTexte;
using qor::pilvo::mandating::MontantGrise;
using qor::pilvo::mandating::TBarreNavigation;
using qor::pilvo::mandating::ToucheAvantLesControles;

namespace qor::pilvo::orders {

namespace {

using T = QString;

// Moves the grid's current row, reading the next page when the move goes past the rows held.
void deplacer(db::PagedQuery& q, int sens) {
    // A closed or empty list has no row to move to, so the call does nothing. Otherwise sens is 0
    // for first, 1 for previous, 2 for next, and any other value means last.
    if (!q.Active() || q.IsEmpty()) return;
    switch (sens) {
        case 0: q.First(); break;
        case 1: q.Prior(); break;
        case 2:
            // The next page must be read before Next, otherwise the move would stop at the end of
            // the rows already held. With 50 rows held and the 50th current, FetchMore runs first
            // so that Next can reach the 51st.
            if (q.RecNo() >= q.RecordCount() && q.CanFetchMore()) q.FetchMore();
            q.Next();
            // When there was no further row, Next raises Eof; Last then settles on the final row,
            // which stays the one displayed.
            if (q.Eof()) q.Last();
            break;
        default:
            // Last only knows the rows held, so the remaining pages are read first; on a long list
            // this is the costly move.
            q.FetchAll();
            q.Last();
    }
}

// Translates a Qt key into the sens codes deplacer expects. The -1 for other keys must be filtered
// out by the caller, because deplacer would take it through its default branch and jump to the
// last row.
int sensTouche(int key) {
    switch (key) {
        case Qt::Key_Home: return 0;
        case Qt::Key_Up: return 1;
        case Qt::Key_Down: return 2;
        case Qt::Key_End: return 3;
        default: return -1;
    }
}

// The text is decoded as UTF-8 because the labels carry accented letters. The parent widget owns
// the label and deletes it.
QLabel* etiquette(const char* texte, QWidget* parent) { return new QLabel(QString::fromUtf8(texte), parent); }

// A date edit wide enough for a whole date, whatever room its column would leave it.
void largeurDate(QLineEdit* e) {
    // The minimum width is worked out in two stages: the room the text needs inside the edit, then
    // the frame the current style adds around it. A date measuring 70 pixels, with no margins set,
    // gives largeur 74 before the frame.
    QStyleOptionFrame option;
    option.initFrom(e);
    // The style takes the frame's thickness from lineWidth, so a frameless edit must pass 0 or it
    // would be given room for a border it does not draw.
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    const QMargins texte = e->textMargins();
    const QMargins contenu = e->contentsMargins();
    // The edit's own margin of 2 pixels each side of its text, as it paints it.
    const int largeur = e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 4 + texte.left() +
                        texte.right() + contenu.left() + contenu.right();
    // sizeFromContents turns the content size into the size of the whole widget; using largeur
    // directly would leave the frame to eat into the text.
    e->setMinimumWidth(
        e->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(largeur, e->fontMetrics().height()), e).width());
}

// The order box's first two rows, the same on both dialogs: number, slip and date, then the rejection's
// reason and date with their labels.
void lignesOrdre(QGridLayout* go, QWidget* ordre, QLineEdit* numero, QLineEdit* bordereau, QLineEdit* dateOrdre,
                 QLineEdit* motif, QLineEdit* dateRejet, QLabel* lbRejet, QLabel* lbDateRejet) {
    // Fields sit in label and edit pairs over six columns. The rejection reason spans columns 1 to
    // 3 so that its date falls under the order's date in columns 4 and 5. The revenue dialog adds
    // its own row 2 to this same grid, so changing the columns here shifts that row too.
    go->addWidget(etiquette("Numéro", ordre), 0, 0);
    go->addWidget(numero, 0, 1);
    go->addWidget(etiquette("Bordereau", ordre), 0, 2);
    go->addWidget(bordereau, 0, 3);
    go->addWidget(etiquette("Date ", ordre), 0, 4);
    go->addWidget(dateOrdre, 0, 5);
    go->addWidget(lbRejet, 1, 0);
    go->addWidget(motif, 1, 1, 1, 3);
    go->addWidget(lbDateRejet, 1, 4);
    go->addWidget(dateRejet, 1, 5);
    // Widening one edit is enough: the minimum applies to the whole of column 5, which also holds
    // the rejection date and, on revenue orders, the certificate's date.
    largeurDate(dateOrdre);
}

// The origin row with the entry's date, then the debtor's row; hands back the date's label.
QLabel* lignesOrigineDebiteur(QWidget* dialogue, QVBoxLayout* racine, QLabel*& stOrigine, QLineEdit*& edDateSaisie,
                              QLineEdit*& edDebiteur) {
    // The three pointers are passed by reference because the widgets are created here and stored
    // straight into the dialog's members; they must not be used before this call. The stretch of 1
    // on the origin text and on the debtor's edit gives them the spare width.
    auto* origine = new QHBoxLayout;
    origine->addWidget(etiquette("Origine : ", dialogue));
    stOrigine = new QLabel(dialogue);
    origine->addWidget(stOrigine, 1);
    QLabel* lbDateSaisie = etiquette("Date Saisie", dialogue);
    origine->addWidget(lbDateSaisie);
    edDateSaisie = ChampLecture(dialogue);
    origine->addWidget(edDateSaisie);
    racine->addLayout(origine);

    auto* debiteur = new QHBoxLayout;
    debiteur->addWidget(etiquette("Débiteur", dialogue));
    edDebiteur = ChampLecture(dialogue);
    debiteur->addWidget(edDebiteur, 1);
    racine->addLayout(debiteur);
    return lbDateSaisie;
}

// Home, Up, Down and End move through the list (`naviguer(sens)`) whatever child has the focus: a
// read-only edit would keep Home and End for its cursor, the grid of lines Up, Down and End for its
// own rows.
template <class D>
void toucheNavigation(D* dialogue) {
    // The handler answers false for keys that are not moves and true once a move has been made. It
    // is a template because Naviguer is called on the concrete dialog type.
    ToucheAvantLesControles(dialogue, [dialogue](int cle) {
        const int sens = sensTouche(cle);
        if (sens < 0) return false;
        RunGuarded([dialogue, sens] { dialogue->Naviguer(sens); });
        return true;
    });
}

// Return and Enter do not close the dialog.
bool toucheValidation(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

// The rejection fields: the reason and the slip of rejections' date, labels enabled only then.
void afficherRejet(db::Dataset& d, QLineEdit* motif, QLineEdit* dateRejet, QLabel* lbMotif, QLabel* lbDate) {
    // A non-empty Column2 is what marks an order as rejected; Column15 is read only in that case.
    // The else values are written rather than skipped, since the edits may still hold the reason
    // and date of the previous order.
    const QString rejet = ChampTexte(d, "Column2");
    const bool rejete = !rejet.isEmpty();
    motif->setText(rejete ? rejet : QStringLiteral(" "));
    dateRejet->setText(rejete ? ChampDate(d, "Column15") : QStringLiteral("  "));
    lbMotif->setEnabled(rejete);
    lbDate->setEnabled(rejete);
}

}  // namespace

// ---------------------------------------------------------------- revenue orders

TfrmDetailOrdreRecette::TfrmDetailOrdreRecette(TdmBordereauxRecette& dm, bool ledrin, QWidget* owner)
    : TfrmModeleDetail(owner), dm_(dm), helpContext_(ledrin ? 4231 : 4422) {
    // The constructor only builds widgets and reads no record; the fields are filled when
    // AfficherCourant is called. The title set here is provisional, as ShowCreateModal and
    // afficherOrdre both replace it.
    setWindowTitle(QStringLiteral("Détail d'une recette"));
    auto* racine = new QVBoxLayout(this);

    auto* ordre = new QGroupBox(QStringLiteral("Ordre"), this);
    auto* go = new QGridLayout(ordre);
    EdNumRecette = ChampLecture(ordre);
    edNumBordereau = ChampLecture(ordre);
    edDateRecette = ChampLecture(ordre);
    EdMotifrejet = ChampLecture(ordre);
    edDateRejRecette = ChampLecture(ordre);
    edNumCertif = ChampLecture(ordre);
    edDateCertif = ChampLecture(ordre);
    lbRejet = etiquette("Rejet", ordre);
    lbDateRejet = etiquette("Date de Rejet", ordre);
    Lbcertif = etiquette("Certif. Réimputation", ordre);
    Lbdatecertif = etiquette("Date du Certif.", ordre);
    lignesOrdre(go, ordre, EdNumRecette, edNumBordereau, edDateRecette, EdMotifrejet, edDateRejRecette, lbRejet,
                lbDateRejet);
    // This row carries either a reimputation certificate or a budgetary reimputation. Its labels
    // are kept as members because afficherOrdre rewrites them for each record.
    go->addWidget(Lbcertif, 2, 0);
    go->addWidget(edNumCertif, 2, 1);
    go->addWidget(Lbdatecertif, 2, 4);
    go->addWidget(edDateCertif, 2, 5);
    racine->addWidget(ordre);

    // The returned label is kept so that afficherOrdre can grey it together with the entry date.
    Label6 = lignesOrigineDebiteur(this, racine, stOrigine, edDateSaisie, EdDebiteur);

    // The imputation's edits are filled for the record; the grid of lines shows it.
    auto* imputation = new QGroupBox(QStringLiteral("Imputation"), this);
    auto* gi = new QGridLayout(imputation);
    EdService = ChampLecture(imputation);
    EdDomaine = ChampLecture(imputation);
    EdActivite = ChampLecture(imputation);
    EdCompte = ChampLecture(imputation);
    gi->addWidget(EdService, 0, 0);
    gi->addWidget(EdDomaine, 0, 1);
    gi->addWidget(EdActivite, 0, 2);
    gi->addWidget(EdCompte, 0, 3);
    // A child hidden explicitly stays hidden when the dialog is shown and takes no room in the
    // layout, yet afficherOrdre can still write to its edits.
    imputation->setVisible(false);
    racine->addWidget(imputation);

    auto* montants = new QGroupBox(QStringLiteral("Montants"), this);
    auto* gm = new QGridLayout(montants);
    edMontantInitial = ChampLecture(montants);
    EdMontantReimp = ChampLecture(montants);
    EdmontantAttenue = ChampLecture(montants);
    for (QLineEdit* e : {edMontantInitial, EdMontantReimp, EdmontantAttenue}) e->setAlignment(Qt::AlignRight);
    Lbmontreimp = etiquette("Réimputé", montants);
    Lbmontatt = etiquette("Atténué", montants);
    gm->addWidget(etiquette("Initial", montants), 0, 0);
    gm->addWidget(edMontantInitial, 0, 1);
    gm->addWidget(Lbmontreimp, 0, 2);
    gm->addWidget(EdMontantReimp, 0, 3);
    gm->addWidget(Lbmontatt, 0, 4);
    gm->addWidget(EdmontantAttenue, 0, 5);
    racine->addWidget(montants);

    auto* infos = new QGridLayout;
    edReferences = ChampLecture(this);
    sePieces = ChampLecture(this);
    edCommentaire = ChampLecture(this);
    infos->addWidget(etiquette("Référence", this), 0, 0);
    infos->addWidget(edReferences, 0, 1);
    infos->addWidget(etiquette("Pièces jointes", this), 0, 2);
    infos->addWidget(sePieces, 0, 3);
    infos->addWidget(etiquette("Commentaire", this), 1, 0);
    infos->addWidget(edCommentaire, 1, 1, 1, 3);
    racine->addLayout(infos);

    auto* lignes = new QGroupBox(QStringLiteral("Imputation budgétaire"), this);
    auto* gl = new QVBoxLayout(lignes);
    DBGrid_VisuListe = new QTreeWidget(lignes);
    DBGrid_VisuListe->setRootIsDecorated(false);
    DBGrid_VisuListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_VisuListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of these headings must match the order of the values in chargerLignes, which also
    // relies on the amounts being columns 4 to 6.
    DBGrid_VisuListe->setHeaderLabels({QStringLiteral("Service"), QStringLiteral("Domaine"), QStringLiteral("Activité"),
                                       QStringLiteral("Compte"), QStringLiteral("Montant"), QStringLiteral("Réimputé"),
                                       QStringLiteral("Atténué")});
    gl->addWidget(DBGrid_VisuListe);
    racine->addWidget(lignes);

    // The bar's sens values go unchanged through Naviguer to deplacer, so they have to follow the
    // same 0 to 3 numbering as the keys. The help number is read when help is requested, from the
    // value chosen by ledrin at construction.
    const TBarreNavigation barre = AjouterBarreNavigation(
        this, racine, [this](int sens) { Naviguer(sens); }, [this] { ShowHelpContext(helpContext_); });
    btPremier = barre.premier;
    btPrecedent = barre.precedent;
    btSuivant = barre.suivant;
    btDernier = barre.dernier;
    EdMotifrejet->setText(QStringLiteral(" "));
    edDateRejRecette->setText(QStringLiteral(" "));
    toucheNavigation(this);
}

// Only mode 2 opens the dialog; any other mode returns mrCancel without creating it. The dialog
// lives on the stack and keeps a reference to dm, so dm must stay alive until exec returns. The
// current record is loaded before exec, so the window opens already filled.
int TfrmDetailOrdreRecette::ShowCreateModal(TdmBordereauxRecette& dm, int mode, bool ledrin, QWidget* owner) {
    if (mode != 2) return mrCancel;
    TfrmDetailOrdreRecette dialogue(dm, ledrin, owner);
    // This title lasts only until a record is displayed, since each branch of afficherOrdre sets
    // its own.
    dialogue.setWindowTitle(QStringLiteral("Visualisation d'un ordre de Recette "));
    dialogue.AfficherCourant();
    return dialogue.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// Both steps read the current row of tqGrilleVisu, so the cursor must not move between them, or
// the lines and the header would belong to different orders.
void TfrmDetailOrdreRecette::AfficherCourant() {
    chargerLignes();
    afficherOrdre();
}

void TfrmDetailOrdreRecette::chargerLignes() {
    db::PagedQuery& g = dm_.tqGrilleVisu;
    // Clearing comes before the test, so an empty list does not leave the lines of a previous
    // order on display.
    DBGrid_VisuListe->clear();
    if (!g.Active() || g.IsEmpty()) return;
    // An order is designated by ID and NUM together; afficherOrdre passes the same pair on as id
    // and genre.
    dm_.ChargerLignesImputationRecette(g.FieldByName(T("ID")).AsLargeInt(), g.FieldByName(T("NUM")).AsInteger());
    db::Query& l = dm_.tqGrilleImput;
    for (l.First(); !l.Eof(); l.Next()) {
        // Building the item with the tree as parent appends it as a top-level row and gives the
        // tree ownership, so nothing has to be deleted here.
        auto* item = new QTreeWidgetItem(
            DBGrid_VisuListe,
            {ChampTexte(l, "Service"), ChampTexte(l, "Domaine"), l.FieldByName(T("Activité")).AsString(), ChampTexte(l, "Compte"),
             MontantToStr(l.FieldByName(T("Montant")).AsCurrency()),
             MontantToStr(l.FieldByName(T("Réimputé")).AsCurrency()),
             MontantToStr(l.FieldByName(T("Atténué")).AsCurrency())});
        // Columns 4, 5 and 6 hold the amounts, aligned right so that their digits line up.
        for (int c = 4; c < 7; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The values have been copied into the items as text, so the query can be closed without
    // affecting the display.
    l.Close();
}

void TfrmDetailOrdreRecette::afficherOrdre() {
    db::PagedQuery& g = dm_.tqGrilleVisu;
    if (!g.Active() || g.IsEmpty()) return;
    dm_.Main().RafraichirInstantane();
    const std::int64_t id = g.FieldByName(T("ID")).AsLargeInt();
    const int genre = g.FieldByName(T("NUM")).AsInteger();
    dm_.DefinirRecettedetail(id, genre, g.FieldByName(T("CodeService")).AsString(), g.FieldByName(T("COMPTE")).AsString());
    db::Query& d = dm_.tqRecettedetail;
    if (!d.Active() || d.IsEmpty()) return;
    EdNumRecette->setText(ChampTexte(d, "Column4"));
    edNumBordereau->setText(ChampTexte(d, "Column3"));
    edDateRecette->setText(ChampDate(d, "Column10"));
    afficherRejet(d, EdMotifrejet, edDateRejRecette, lbRejet, lbDateRejet);

    // Three cases share the same two labels and edits. A certificate date in Column17 wins;
    // failing that, a Column20 that is neither empty nor "0" is a budgetary reimputation;
    // otherwise the row is blank. With Column17 empty and Column20 at "125", the number shown is
    // 125 and the date comes from Column21; with "0" both edits are blanked.
    const QString dateCertif = ChampDate(d, "Column17");
    const QString reimputation = ChampTexte(d, "Column20");
    if (!dateCertif.isEmpty()) {
        Lbcertif->setText(QStringLiteral("Certif. Réimputation"));
        Lbdatecertif->setText(QStringLiteral("Date du Certif."));
        edDateCertif->setText(dateCertif);
        edNumCertif->setText(ChampTexte(d, "Column18"));
        setWindowTitle(QStringLiteral("Visualisation d'une réimputation de recette"));
    } else if (!reimputation.isEmpty() && reimputation != QLatin1String("0")) {
        Lbcertif->setText(QStringLiteral("Réimput. Budg."));
        Lbdatecertif->setText(QStringLiteral("Date de validation"));
        edDateCertif->setText(ChampDate(d, "Column21"));
        edNumCertif->setText(reimputation);
        setWindowTitle(QStringLiteral("Visualisation d'une réimputation de recette"));
    } else {
        // The labels are put back as well as the edits, because the record shown before may have
        // switched them to the budgetary wording.
        Lbcertif->setText(QStringLiteral("Certif. Réimputation"));
        Lbdatecertif->setText(QStringLiteral("Date du Certif."));
        edDateCertif->setText(QStringLiteral("  "));
        edNumCertif->setText(QStringLiteral("  "));
        setWindowTitle(QStringLiteral("Visualisation d'un ordre de recette"));
    }
    // This condition repeats the first two branches above and must change with them, or the labels
    // would be greyed beside a filled number.
    const bool reimpute = !dateCertif.isEmpty() || (!reimputation.isEmpty() && reimputation != QLatin1String("0"));
    Lbcertif->setEnabled(reimpute);
    Lbdatecertif->setEnabled(reimpute);

    const QString origine = ChampTexte(d, "column12");
    stOrigine->setText(origine);
    // The comparison is exact, case included, and decides whether the entry date and its label are
    // enabled.
    const bool externe = origine == QLatin1String("Externes");
    Label6->setEnabled(!externe);
    edDateSaisie->setEnabled(!externe);
    // The entry date is blank in two cases: an external origin, or the presence of a certificate
    // date. In the second case alone the field stays enabled, merely empty.
    edDateSaisie->setText(externe || !dateCertif.isEmpty() ? QString() : ChampDate(d, "column11"));
    EdDebiteur->setText(ChampTexte(d, "Column9"));
    EdService->setText(ChampTexte(d, "Column5"));
    EdCompte->setText(ChampTexte(d, "Column6"));
    EdDomaine->setText(ChampTexte(d, "Column7"));
    EdActivite->setText(ChampTexte(d, "Column8"));
    sePieces->setText(ChampTexte(d, "column14"));
    edReferences->setText(ChampTexte(d, "Column13"));
    edCommentaire->setText(ChampTexte(d, "Column19"));

    // This call must precede the reading of the amounts below, and it takes the same id and genre
    // as the detail so that both describe the same order.
    dm_.Definirdetmontant(id, genre);
    const int decimales = dm_.Session().nbDecimales;
    db::Query& m = dm_.tqDetMontant;
    // An order may have no amounts row; a default Currency is then formatted instead of reading a
    // field from an empty query. The reduced amount has its own query and its own test, so one can
    // be missing without the other.
    const bool montants = m.Active() && !m.IsEmpty();
    edMontantInitial->setText(formatAmount(montants ? m.FieldByName(T("column2")).AsCurrency() : Currency(), decimales));
    MontantGrise(EdMontantReimp, Lbmontreimp, montants ? m.FieldByName(T("column3")).AsCurrency() : Currency(), decimales);
    db::Query& a = dm_.tqDetMontantAttenue;
    MontantGrise(EdmontantAttenue, Lbmontatt,
                 a.Active() && !a.IsEmpty() ? a.FieldByName(T("column2")).AsCurrency() : Currency(), decimales);
}

// The cursor moved is the data module's own and is not put back, so after closing, tqGrilleVisu
// remains on the last order viewed.
void TfrmDetailOrdreRecette::Naviguer(int sens) {
    deplacer(dm_.tqGrilleVisu, sens);
    AfficherCourant();
}

void TfrmDetailOrdreRecette::keyPressEvent(QKeyEvent* event) {
    // The two keys are dropped by not reaching the base class; other keys are forwarded to it as
    // usual.
    if (!toucheValidation(event)) TfrmModeleDetail::keyPressEvent(event);
}

void TfrmDetailOrdreRecette::resizeEvent(QResizeEvent* event) {
    TfrmModeleDetail::resizeEvent(event);
    // Widths are set again on each resize, so a width the user drags lasts only until the window
    // next changes size.
    for (int c = 0; c < DBGrid_VisuListe->columnCount(); ++c) DBGrid_VisuListe->setColumnWidth(c, 140);
}

// ---------------------------------------------------------------- reduction orders

TfrmDetailOrdreReduction::TfrmDetailOrdreReduction(TdmBordereauxReduction& dm, bool ledrin, QWidget* owner)
    : TfrmModeleDetail(owner), dm_(dm), helpContext_(ledrin ? 4241 : 4432) {
    // Unlike the revenue dialog's, this title is final: no display step changes it.
    setWindowTitle(QStringLiteral("Visualisation d'un ordre de Réduction de recette "));
    auto* racine = new QVBoxLayout(this);

    auto* ordre = new QGroupBox(QStringLiteral("Ordre"), this);
    auto* go = new QGridLayout(ordre);
    EdNumReduction = ChampLecture(ordre);
    edNumBordereau = ChampLecture(ordre);
    edDateReduction = ChampLecture(ordre);
    EdMotifrejet = ChampLecture(ordre);
    edDateRejReduction = ChampLecture(ordre);
    lbRejet = etiquette("Rejet", ordre);
    lbDateRejet = etiquette("Date de Rejet", ordre);
    lignesOrdre(go, ordre, EdNumReduction, edNumBordereau, edDateReduction, EdMotifrejet, edDateRejReduction, lbRejet,
                lbDateRejet);
    racine->addWidget(ordre);

    auto* recettes = new QGroupBox(QStringLiteral("Recettes Saisies"), this);
    auto* gr = new QGridLayout(recettes);
    rbAvecRecette = new QRadioButton(QStringLiteral("Avec Recette préalable"), recettes);
    rbSansRecette = new QRadioButton(QStringLiteral("Sans Recette préalable"), recettes);
    // Disabling the group disables its children too, including the edits created after this line.
    // The radio buttons therefore only show a state, which the code can still set.
    recettes->setEnabled(false);
    EdNumBordOrigine = ChampLecture(recettes);
    edNumRecetteOrigine = ChampLecture(recettes);
    gr->addWidget(rbAvecRecette, 0, 0);
    gr->addWidget(rbSansRecette, 0, 1);
    gr->addWidget(etiquette("Bordereau", recettes), 1, 0);
    gr->addWidget(EdNumBordOrigine, 1, 1);
    gr->addWidget(etiquette("Ordre", recettes), 1, 2);
    gr->addWidget(edNumRecetteOrigine, 1, 3);
    racine->addWidget(recettes);

    // The returned label is not kept because this dialog does not grey the entry date.
    lignesOrigineDebiteur(this, racine, stOrigine, edDateSaisie, EdDebiteur);

    // The imputation is shown directly in labelled edits here; this dialog has no grid of lines.
    auto* imputation = new QGroupBox(QStringLiteral("Imputation"), this);
    auto* gi = new QGridLayout(imputation);
    EdService = ChampLecture(imputation);
    EdDomaine = ChampLecture(imputation);
    EdActivite = ChampLecture(imputation);
    EdCompte = ChampLecture(imputation);
    gi->addWidget(etiquette("Service", imputation), 0, 0);
    gi->addWidget(EdService, 0, 1);
    gi->addWidget(etiquette("Domaine", imputation), 0, 2);
    gi->addWidget(EdDomaine, 0, 3);
    gi->addWidget(etiquette("Activité", imputation), 1, 0);
    gi->addWidget(EdActivite, 1, 1);
    gi->addWidget(etiquette("Compte", imputation), 1, 2);
    gi->addWidget(EdCompte, 1, 3);
    racine->addWidget(imputation);

    auto* infos = new QGridLayout;
    edMontant = ChampLecture(this);
    edMontant->setAlignment(Qt::AlignRight);
    edReferences = ChampLecture(this);
    sePieces = ChampLecture(this);
    EdCommentaire = ChampLecture(this);
    infos->addWidget(etiquette("Montant", this), 0, 0);
    infos->addWidget(edMontant, 0, 1);
    infos->addWidget(etiquette("Référence", this), 0, 2);
    infos->addWidget(edReferences, 0, 3);
    infos->addWidget(etiquette("Pièces jointes", this), 1, 0);
    infos->addWidget(sePieces, 1, 1);
    infos->addWidget(etiquette("Commentaire", this), 1, 2);
    infos->addWidget(EdCommentaire, 1, 3);
    racine->addLayout(infos);

    // Same wiring as on the revenue dialog: buttons and keys share Naviguer and its sens codes.
    const TBarreNavigation barre = AjouterBarreNavigation(
        this, racine, [this](int sens) { Naviguer(sens); }, [this] { ShowHelpContext(helpContext_); });
    btPremier = barre.premier;
    btPrecedent = barre.precedent;
    btSuivant = barre.suivant;
    btDernier = barre.dernier;
    EdMotifrejet->setText(QStringLiteral(" "));
    edDateRejReduction->setText(QStringLiteral(" "));
    toucheNavigation(this);
}

// Follows the same contract as the revenue version: mode 2 only, mrCancel otherwise, record loaded
// before exec, and dm outliving the call.
int TfrmDetailOrdreReduction::ShowCreateModal(TdmBordereauxReduction& dm, int mode, bool ledrin, QWidget* owner) {
    if (mode != 2) return mrCancel;
    TfrmDetailOrdreReduction dialogue(dm, ledrin, owner);
    dialogue.AfficherCourant();
    return dialogue.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

// A reduction is identified by ID alone, without the NUM that revenue orders need. With no current
// row, nothing is displayed.
void TfrmDetailOrdreReduction::AfficherCourant() {
    db::PagedQuery& g = dm_.tqGrilleVisu;
    if (g.Active() && !g.IsEmpty()) AfficherOrdre(g.FieldByName(T("ID")).AsLargeInt());
}

// Works from the identifier it is given and does not read the list, so the current row plays no
// part once the call is made.
void TfrmDetailOrdreReduction::AfficherOrdre(std::int64_t id) {
    dm_.Main().RafraichirInstantane();
    dm_.DefinirRecettedetail(id);
    db::Query& d = dm_.tqReductionDetail;
    if (!d.Active() || d.IsEmpty()) return;
    EdNumReduction->setText(ChampTexte(d, "Column4"));
    edNumBordereau->setText(ChampTexte(d, "Column3"));
    edDateReduction->setText(ChampDate(d, "Column10"));
    afficherRejet(d, EdMotifrejet, edDateRejReduction, lbRejet, lbDateRejet);
    stOrigine->setText(ChampTexte(d, "column12"));
    edDateSaisie->setText(ChampDate(d, "column11"));
    // The sign of Column17 drives this whole block. A value of 42 ticks "Avec Recette préalable"
    // and fills the original slip and order numbers; 0 ticks "Sans Recette préalable" and leaves
    // them empty; -1 ticks neither button and also clears the entry date.
    const std::int64_t ligne = d.FieldByName(T("Column17")).AsLargeInt();
    // Qt refuses to uncheck the selected button of an exclusive group, so exclusivity is lifted
    // while both states are set. Without this, a negative value reached after another order would
    // keep that order's button ticked.
    rbAvecRecette->setAutoExclusive(false);
    rbSansRecette->setAutoExclusive(false);
    rbAvecRecette->setChecked(ligne > 0);
    rbSansRecette->setChecked(ligne == 0);
    rbAvecRecette->setAutoExclusive(true);
    rbSansRecette->setAutoExclusive(true);
    EdNumBordOrigine->setText(ligne > 0 ? ChampTexte(d, "Column19") : QString());
    edNumRecetteOrigine->setText(ligne > 0 ? ChampTexte(d, "Column18") : QString());
    // Must stay after the entry date has been filled above, since it undoes that for negative
    // values.
    if (ligne < 0) edDateSaisie->clear();
    EdDebiteur->setText(ChampTexte(d, "Column9"));
    EdService->setText(ChampTexte(d, "Column5"));
    EdCompte->setText(ChampTexte(d, "Column6"));
    EdDomaine->setText(ChampTexte(d, "Column7"));
    EdActivite->setText(ChampTexte(d, "Column8"));
    // The number of decimals comes from the session, as for the totals of revenue orders.
    edMontant->setText(formatAmount(d.FieldByName(T("Column16")).AsCurrency(), dm_.Session().nbDecimales));
    sePieces->setText(ChampTexte(d, "column14"));
    edReferences->setText(ChampTexte(d, "Column13"));
    EdCommentaire->setText(ChampTexte(d, "Column20"));
}

// Moves first and displays second, because AfficherCourant takes the ID from whichever row is then
// current.
void TfrmDetailOrdreReduction::Naviguer(int sens) {
    deplacer(dm_.tqGrilleVisu, sens);
    AfficherCourant();
}

void TfrmDetailOrdreReduction::keyPressEvent(QKeyEvent* event) {
    // Return and Enter stop here, as on the revenue dialog; the base class receives the rest.
    if (!toucheValidation(event)) TfrmModeleDetail::keyPressEvent(event);
}

}  // namespace qor::pilvo::orders
