/*
 * Shows the payments awaiting validation in a list filtered by kind and establishment, and lets
 * the user open, add, delete, cancel, recall or print them. RefreshData is the centre: it asks dm_
 * for a new query, hands it to the grid, keeps it in liste_ and recomputes which actions are
 * enabled. Handlers that change a payment put the row to select in aMontrer_, which the next
 * RefreshData uses and clears. While chargement_ is set, RefreshData does nothing, so the combo
 * boxes can be refilled quietly. The dialogs and the preview are reached through function members
 * set in the constructor.
 */
#include "ledrin/payments/ui/awaiting_payments_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/user.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/payments/ui/external_payment_window.h"
#include "ledrin/payments/ui/internal_payment_windows.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
constexpr int kHelp = 530;

// The establishment, payment account and reference of the last manual creation, kept from one list
// to the next until the program ends.
TSaisieMemorisee& memoireCreation() {
    // Built on the first call and returned by reference, because ouvrirDetail writes the new
    // values back into it and ouvrir clears its reference.
    static TSaisieMemorisee m;
    return m;
}
// The order matches the lines of cbTri and the origines table in RefreshData: index 2 is Externes
// and filters on "E". A change to one has to be made in all three.
enum Tri { Tous, Internes, Externes, Manuels };

}  // namespace

// ---------------------------------------------------------------- print dialog

TfrmEditionPaiementEnAttente::TfrmEditionPaiementEnAttente(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Impression des paiements en attente"));
    auto* lay = new QVBoxLayout(this);
    rbListe = new QRadioButton(QStringLiteral("Liste"), this);
    rbGlobale = new QRadioButton(QStringLiteral("Globale"), this);
    rbInternes = new QRadioButton(QStringLiteral("Paiements internes"), this);
    rbExternes = new QRadioButton(QStringLiteral("Paiements externes"), this);
    rbManuels = new QRadioButton(QStringLiteral("Paiements manuels"), this);
    rbVentilation = new QRadioButton(QStringLiteral("Ventilation"), this);
    // Two groups are needed because radio buttons under one parent exclude each other by default;
    // without them, choosing "Globale" would uncheck "Liste".
    auto* haut = new QButtonGroup(this);
    haut->addButton(rbListe);
    haut->addButton(rbVentilation);
    auto* liste = new QButtonGroup(this);
    for (QRadioButton* b : {rbGlobale, rbInternes, rbExternes, rbManuels}) liste->addButton(b);
    auto* selection = new QGroupBox(QString::fromUtf8("Sélection"), this);
    auto* ls = new QVBoxLayout(selection);
    ls->addWidget(rbListe);
    auto* groupeListe = new QVBoxLayout;
    groupeListe->setContentsMargins(20, 0, 0, 0);
    for (QRadioButton* b : {rbGlobale, rbInternes, rbExternes, rbManuels}) groupeListe->addWidget(b);
    ls->addLayout(groupeListe);
    ls->addWidget(rbVentilation);
    lay->addWidget(selection);
    rbListe->setChecked(true);
    rbGlobale->setChecked(true);
    connect(rbVentilation, &QRadioButton::toggled, this, [this, liste](bool on) {
        // toggled also fires for the button being switched off; the work is done once, by the
        // button switched on.
        if (!on) return;
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // while the four are cleared and then put back.
        liste->setExclusive(false);
        for (QRadioButton* b : {rbGlobale, rbInternes, rbExternes, rbManuels}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
        liste->setExclusive(true);
    });
    connect(rbListe, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        for (QRadioButton* b : {rbGlobale, rbInternes, rbExternes, rbManuels}) b->setEnabled(true);
        // Choosing "Ventilation" cleared the four kinds, so going back to "Liste" has to check one
        // of them again.
        rbGlobale->setChecked(true);
    });
    auto pied = PiedOKAnnulerAide(this);
    pied.BoutonAide->SetModalResult(0);
    connect(pied.BoutonAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAide); }));
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
    lay->addLayout(pied.ligne);
}

// The number is cast to TDocumentAttente by Print and then indexes the tables of Imprimer, so the
// order is fixed: 0 for the global list, 1 to 3 for the internal, external and manual lists, 4 for
// the breakdown.
int TfrmEditionPaiementEnAttente::Choix() const {
    if (!rbListe->isChecked()) return 4;
    if (rbInternes->isChecked()) return 1;
    if (rbExternes->isChecked()) return 2;
    if (rbManuels->isChecked()) return 3;
    return 0;
}

// ---------------------------------------------------------------- list window

TfrmVisuPaiementsEnAttente::TfrmVisuPaiementsEnAttente(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuPaiementsEnAttente"));
    SetHelpContext(kHelp);
    // Keeps RefreshData from running a query until the end of the constructor; the first load is
    // left to ShowCreate.
    chargement_ = true;
    QStringList ids;
    if (EtablissementsAccessibles) {
        etablissements_ = EtablissementsAccessibles->LignesCombo();
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    }
    // The identifiers given here are the user's accessible establishments; if that global list is
    // not there, the module gets an empty list and cbSearch stays empty.
    dm_ = std::make_unique<TdmPaiementsEnAttente>(*dmMain(), ContexteSession(), ids);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Tous les paiements"), QStringLiteral("Paiements internes"),
                     QStringLiteral("Paiements externes"), QStringLiteral("Paiements manuels")});
    cbSelection->clear();
    // EtablissementChoisi compares the current line with the text "Un établissement", so the
    // wording must stay the same in both places.
    cbSelection->addItems({QStringLiteral("Tout"), QString::fromUtf8("Un établissement")});
    // A drop-down list: only one of the lines offered can name the establishment listed and printed.
    cbSearch->setEditable(false);
    cbSearch->clear();
    cbSearch->addItems(etablissements_);
    cbSearch->setMinimumWidth(150);
    cbSearch->setVisible(false);
    lbTri->clear();
    lbTri->hide();
    // The list has no "Atteindre": the box and its label stay hidden and disabled.
    for (QWidget* c : std::initializer_list<QWidget*>{lbAtteindre, edAtteindre}) {
        c->setEnabled(false);
        c->hide();
    }
    // The kind of payment first, then the scope and its establishment.
    setTabOrder(cbTri, cbSelection);
    setTabOrder(cbSelection, cbSearch);
    ActionAnnulerRappeler = new QAction(QStringLiteral("Annuler / Rappeler"), this);
    ActionAnnulerRappeler->setObjectName(QStringLiteral("ActionAnnulerRappeler"));
    // The hint's two parts: the short one over the button, the long one in the status bar.
    ActionAnnulerRappeler->setToolTip(QStringLiteral("Annuler/Rappeler"));
    ActionAnnulerRappeler->setStatusTip(QStringLiteral("Annuler ou rappeler un paiement externe"));
    ActionAnnulerRappeler->setVisible(false);
    DBGrid_VisuListe->addAction(ActionAnnulerRappeler);
    MenuPropre(QStringLiteral("Paiements en attente"),
               {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer, ActionActualiser,
                ActionAnnulerRappeler});
    connect(ActionAnnulerRappeler, &QAction::triggered, this, guarded([this] { AnnulerRappeler(); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                // The establishment box is shown only for the second line; with "Tout" it keeps
                // its selection, which EtablissementChoisi then ignores.
                cbSearch->setVisible(i != 0);
                if (!chargement_) RefreshData();
            }));
    for (QComboBox* c : {cbSearch, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) RefreshData();
                }));
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    SetColumnToResize(2);
    // choix is filled in even when the dialog is cancelled; the caller must look at the result
    // first.
    choisirImpression = [this](int& choix) {
        TfrmEditionPaiementEnAttente d(this);
        const int r = d.exec();
        choix = d.Choix();
        return r == QDialog::Accepted ? mrOk : mrCancel;
    };
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    // paiement works both ways: it names the payment to open and, for a manual one, comes back as
    // the last payment the window handled. The result is 0 when Preparer refuses, when the dialog
    // is rejected or when the origin is none of the three.
    ouvrirDetail = [this](int mode, std::int64_t& paiement, const QString& origine) {
        TdmMain& main = *dmMain();
        if (origine == QLatin1String("Manuel")) {
            TfrmDetailPaiementManuel w(main, *dm_, etablissements_, this);
            TSaisieMemorisee& memoire = memoireCreation();
            // A creation (mode 0) starts from everything remembered; the other modes receive the
            // reference alone, with the first two values left empty.
            if (!w.Preparer(mode, paiement, mode == 0 ? memoire : TSaisieMemorisee{QString(), QString(), memoire.reference}))
                return 0;
            // Runs while the detail window is still open, so the list behind it already shows and
            // selects the payment just created.
            w.apresAppliquer = [this](std::int64_t cree) {
                aMontrer_ = cree;
                RefreshData();
            };
            const int r = w.exec();
            if (mode == 0) {
                // A window closed by Cancel may have applied a creation before that;
                // DernierPaiement is then not 0 and the entry is remembered as if it had been
                // accepted.
                if (r == QDialog::Accepted || w.DernierPaiement() != 0) memoire = w.Memoire();
            } else if (r == QDialog::Accepted) {
                // Only the reference is taken over, so that changing an old payment does not
                // replace the establishment and account remembered from the last creation.
                memoire.reference = w.Memoire().reference;
            }
            paiement = w.DernierPaiement();
            return r;
        }
        if (origine == QLatin1String("Interne")) {
            TfrmDetailPaiementInterne w(main, *dm_, this);
            // The state is recognised by its displayed wording, so this literal must equal the
            // text DestinataireTexte gives. It is read from the current row, which must still be
            // the row of the payment being opened.
            const bool aModifier = destinataireCourant() == L("Destinataire à modifier");
            if (!w.Preparer(mode, paiement, aModifier)) return 0;
            return w.exec();
        }
        if (origine == QLatin1String("Externe")) {
            TfrmDetailPaiementExterne w(main, *dm_, this);
            if (!w.Preparer(mode, paiement)) return 0;
            return w.exec();
        }
        return 0;
    };
    chargement_ = false;
}

// The grid source points at the query owned by liste_, so it has to let go before the members are
// destroyed.
TfrmVisuPaiementsEnAttente::~TfrmVisuPaiementsEnAttente() { dsGrilleVisu->SetDataset(nullptr); }

TfrmVisuPaiementsEnAttente* TfrmVisuPaiementsEnAttente::ShowCreate(const QString& caption, TFormMode mode) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuPaiementsEnAttente>(caption, mode, voSelectionner | voTrier | voAtteindre);
    // The base may give no window; there is then nothing to load.
    if (!w) return nullptr;
    w->ActionAnnulerRappeler->setVisible(mode == fmReadWrite);
    w->RefreshData();
    return w;
}

// Replaces the establishments the window works on. It does not reload: the grid is left without
// data until the caller runs RefreshData.
void TfrmVisuPaiementsEnAttente::SetEtablissements(const QStringList& lignes) {
    QStringList ids;
    // Each line starts with the identifier followed by " - ", so "0750002B - X" gives "0750002B".
    for (const QString& l : lignes) ids << l.section(QStringLiteral(" - "), 0, 0).trimmed();
    // The order matters: the grid drops the query, the query is destroyed, and only then is the
    // module that produced it replaced.
    dsGrilleVisu->SetDataset(nullptr);
    liste_.reset();
    etablissements_ = lignes;
    dm_ = std::make_unique<TdmPaiementsEnAttente>(*dmMain(), ContexteSession(), ids);
    // Clearing and refilling the box changes its index, which would otherwise start a query for
    // each change.
    chargement_ = true;
    cbSearch->clear();
    cbSearch->addItems(lignes);
    chargement_ = false;
}

// An empty result means no restriction to one establishment. It is returned for "Tout" and also
// when "Un établissement" is chosen but the box has no current line.
QString TfrmVisuPaiementsEnAttente::EtablissementChoisi() const {
    if (cbSelection->currentText() != QString::fromUtf8("Un établissement") || cbSearch->currentIndex() < 0) return QString();
    return cbSearch->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

// Text of a column in the current row. No list, no row, a NULL and a blank value all give an empty
// string, so callers can compare without checking first.
QString TfrmVisuPaiementsEnAttente::colonne(int c) const {
    if (!liste_ || !liste_->Active() || liste_->IsEmpty() || liste_->Eof()) return QString();
    return liste_->Fields(c).IsNull() ? QString() : liste_->Fields(c).AsString().trimmed();
}

// Column 5 holds the origin in words ("Interne", "Externe", "Manuel"), not the letters I, E and M
// that filter the query.
QString TfrmVisuPaiementsEnAttente::origineCourante() const { return colonne(5); }

QString TfrmVisuPaiementsEnAttente::destinataireTexte(std::int64_t paiement, const QString& origine,
                                                      const QString& ecrcod, const QString& aModifier) {
    // The grid asks for cell texts again and again, so each payment's wording is fetched once and
    // then kept by its identifier. RefreshData empties this store; without that, a changed
    // recipient would go on showing its old wording.
    const auto trouve = destinataires_.find(paiement);
    if (trouve != destinataires_.end()) return trouve->second;
    const QString texte = dm_->DestinataireTexte(paiement, origine, ecrcod, aModifier);
    destinataires_.emplace(paiement, texte);
    return texte;
}

QString TfrmVisuPaiementsEnAttente::destinataireCourant() {
    if (!liste_ || !liste_->Active() || liste_->IsEmpty() || liste_->Eof()) return QString();
    // Passes the same columns as the display handler in RefreshData, so the text compared by
    // ouvrirDetail is the one shown on screen.
    return destinataireTexte(liste_->Fields(0).AsLargeInt(), colonne(5), colonne(7), colonne(6));
}

void TfrmVisuPaiementsEnAttente::RefreshData() {
    if (chargement_) return;
    static const char* const origines[] = {"", "I", "E", "M"};
    // A combo box without a current line reports -1, which is read here as "all payments" and
    // keeps the index inside origines.
    const int tri = std::max(0, cbTri->currentIndex());
    const QString etab = EtablissementChoisi();
    try {
        RelireListe([&] {
            auto q = dm_->QueryPaiementsEnAttente(etab, QString::fromLatin1(origines[tri]));
            // The amount, the recipient state and the deferred or cancelled state in their words; the
            // handlers read the other columns of the row shown.
            db::PagedQuery* lue = q.get();
            // Emptied only once the new query has been obtained: if that call throws, the old list
            // stays on screen with its texts.
            destinataires_.clear();
            // Reads through lue and not through colonne, because liste_ still holds the previous
            // query when the grid is attached to the new one.
            const auto texte = [lue](int c) { return lue->Fields(c).IsNull() ? QString() : lue->Fields(c).AsString().trimmed(); };
            q->SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
            q->SetDisplayHandler(QStringLiteral("DEST_A_MODIFIER"), [this, lue, texte](const db::Field&) {
                return destinataireTexte(lue->Fields(0).AsLargeInt(), texte(5), texte(7), texte(6));
            });
            q->SetDisplayHandler(QStringLiteral("DIFFERE"), [texte](const db::Field&) {
                return TdmPaiementsEnAttente::EtatTexte(texte(5), texte(9), texte(10));
            });
            // The grid is switched to the new query before liste_ takes it over, since that
            // assignment destroys the old one. The handlers' lue stays valid, as the move changes
            // the owner and not the object.
            dsGrilleVisu->SetDataset(q.get());
            liste_ = std::move(q);
        });
    } catch (const std::exception&) {
        // The module logged it; the list keeps what it showed.
    }
    // Reached after a failed read as well, so the titles, widths and action states are set again
    // on whatever the grid still shows.
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"Identifiant du paiement", "Etablissement", "Référence", "Bénéficiaire",
                                         "Montant", "Origine", "Destinataire", "ECRCOD", "Reconstitution_avance",
                                         "Etat", "Annule"};
    for (int c = 0; c < 11 && c < dsGrilleVisu->columnCount(); ++c) dsGrilleVisu->SetColumnTitle(c, L(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // The identifier, ECRCOD, Reconstitution_avance and Annule columns are hidden but must remain
    // in the query: the handlers and colonne read them by position.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, c == 0 || c == 7 || c == 8 || c >= 10);
    h->resizeSection(2, 195);
    h->resizeSection(4, 127);
    h->resizeSection(5, 50);
    // The payee's and the state's words whole: wider than their set widths where the font needs it.
    const QFontMetrics fm(DBGrid_VisuListe->font());
    const int marge = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    const auto largeur = [&](int c, int fixe, std::initializer_list<const char*> mots) {
        // The widest need wins: the set width, the title, or the longest word plus the room of two
        // digits. With digits 7 pixels wide, a text of 130 pixels asks for 144 and so replaces a
        // set width of 110.
        int l = std::max(fixe, LargeurColonne(h->fontMetrics(), 0, L(titres[c])));
        for (const char* m : mots) l = std::max(l, fm.horizontalAdvance(L(m)) + marge);
        h->resizeSection(c, l);
    };
    largeur(6, 110, {"Destinataire à modifier", "Destinataire modifié"});
    largeur(9, 40, {"Différé", "Annulé"});
    // -1 means there is no row to go back to. It is restored after use so that a later refresh
    // does not jump to an old payment.
    if (aMontrer_ != -1) {
        Positionner(aMontrer_);
        aMontrer_ = -1;
    }
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuPaiementsEnAttente::dsGrilleVisuDataChange() {
    const bool lignes = liste_ && liste_->Active() && !liste_->IsEmpty();
    ActionVisualiser->setEnabled(lignes);
    const bool ecriture = FormMode() == fmReadWrite;
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionAnnulerRappeler}) a->setVisible(ecriture);
    // In a read-only window the four writing actions have just been hidden, so their enabled state
    // no longer matters.
    if (!ecriture) return;
    const int tri = std::max(0, cbTri->currentIndex());
    const QString origine = lignes ? origineCourante() : QString();
    const bool special = UtilisateurCourant && UtilisateurCourant->Special();
    // An internal payment can be changed only by a special user, and not even then when its ECRCOD
    // is "RG" and its replenishment column is "O".
    const bool interneModifiable = origine == QLatin1String("Interne") && special &&
                                   !(colonne(7) == QLatin1String("RG") && colonne(8) == QLatin1String("O"));
    // What is added here is a manual payment, which would not appear in a list limited to internal
    // or external ones.
    ActionAjouter->setEnabled(tri == Tous || tri == Manuels);
    ActionModifier->setEnabled(lignes && (origine == QLatin1String("Manuel") || origine == QLatin1String("Externe") ||
                                          interneModifiable));
    ActionSupprimer->setEnabled(lignes && origine == QLatin1String("Manuel"));
    ActionAnnulerRappeler->setEnabled(lignes && origine == QLatin1String("Externe"));
}

void TfrmVisuPaiementsEnAttente::Add() {
    const int tri = std::max(0, cbTri->currentIndex());
    if (tri == Tous || tri == Manuels) {
        std::int64_t id = 0;
        // Both tests are needed: the dialog must have been accepted and must have given back an
        // identifier.
        if (ouvrirDetail(0, id, QStringLiteral("Manuel")) != 0 && id != 0) aMontrer_ = id;
    }
    RefreshData();
}

void TfrmVisuPaiementsEnAttente::ouvrir(int mode) {
    // The remembered reference is dropped before a payment is opened, so a manual one receives an
    // empty reference; it is set again only if that window is accepted.
    memoireCreation().reference.clear();
    std::int64_t id = GetIdCourant();
    if (id < 0) return;
    // Noted before the call, because ouvrirDetail overwrites id for a manual payment.
    aMontrer_ = id;
    ouvrirDetail(mode, id, origineCourante());
    RefreshData();
}

void TfrmVisuPaiementsEnAttente::Modify() { ouvrir(1); }
void TfrmVisuPaiementsEnAttente::View() { ouvrir(2); }

void TfrmVisuPaiementsEnAttente::Delete() {
    TdmMain& main = *dmMain();
    if (main.GetMessage(126) != mrYes) {
        RefreshData();
        return;
    }
    const std::int64_t id = GetIdCourant();
    // The neighbour has to be read while the row still exists; after the deletion the selection
    // moves to it. If the deletion is refused, the module's message is shown instead.
    const std::int64_t suivant = GetIdSuivant();
    const TIssueEcriture r = dm_->SupprimerPaiementManuel(id);
    if (r.Ecrit())
        aMontrer_ = suivant;
    else
        main.GetMessage(r.message);
    RefreshData();
}

void TfrmVisuPaiementsEnAttente::AnnulerRappeler() {
    TdmMain& main = *dmMain();
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    aMontrer_ = id;
    // Column 10 tells whether the payment is cancelled now, and the new state is its opposite:
    // with "O", question 124 is asked and false is passed on to recall it.
    const bool annule = colonne(10) == QLatin1String("O");
    if (main.GetMessage(annule ? 124 : 125) != mrYes) return;
    dm_->AnnulerRappelerPaiementExt(id, !annule);
    RefreshData();
}

// Gives false only when there is nothing to print; a failure while reading, building or previewing
// leaves as an exception instead.
bool TfrmVisuPaiementsEnAttente::Imprimer(TDocumentAttente document) {
    // This table and routines are indexed by the document number, so both follow the order of
    // TfrmEditionPaiementEnAttente::Choix.
    static const char* const echecs[] = {
        "LEDR : Echec à l'impression de la liste globale des paiements en attente.",
        "LEDR : Echec à l'impression de la liste des paiements internes.",
        "LEDR : Echec à l'impression de la liste des paiements externes.",
        "LEDR : Echec à l'impression de la liste des paiements manuels.",
        "LEDR : Echec à l'impression de la ventilation des paiements en attente de validation."};
    static const char* const routines[] = {"EtatListeGlobale", "EtatListePaiementsInternes", "EtatListePaiementsExternes",
                                           "EtatListePaiementsManuels", "EtatVentilation"};
    TdmMain& main = *dmMain();
    const int n = static_cast<int>(document);
    try {
        std::unique_ptr<report::TableDataSource> lignes;
        // One snapshot for every query of the document.
        main.LectureCoherente([&] { lignes = LignesDocument(*dm_, document, EtablissementChoisi(), ModeSEPA); });
        // An empty selection is not a failure: the user gets a message and no blank document is
        // previewed.
        if (lignes->rowCount() == 0) {
            main.GetMessage(194);
            return false;
        }
        // lignes is declared outside the snapshot's lambda so that the rows outlive the reading
        // and are still there during the preview.
        auto etat = CreerDocument(document, *lignes, TEntetePage::Courant());
        apercu(*etat);
    } catch (const std::exception& e) {
        const QString texte = L(echecs[n]);
        // The cause goes to the log with the name of the routine, while the user sees only the
        // general sentence carried by the new exception.
        main.Log('W', texte + QLatin1Char('\r') + QString::fromUtf8(e.what()),
                 QStringLiteral("TfrmVisuPaiementsEnAttente.") + QLatin1String(routines[n]));
        throw EQorError(texte);
    }
    RefreshData();
    return true;
}

void TfrmVisuPaiementsEnAttente::Print() {
    int choix = 0;
    // On a cancel, choix may already hold a number, so the result decides whether anything is
    // printed.
    if (choisirImpression(choix) != mrOk) return;
    Imprimer(static_cast<TDocumentAttente>(choix));
}

// Links the menu action to this window by its name; the title comes from the action's definition
// and the mode from the main form.
void RegisterPaymentWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionPaiementsEnAttente"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuPaiementsEnAttente::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::payments
