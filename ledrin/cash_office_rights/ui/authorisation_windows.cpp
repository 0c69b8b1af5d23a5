/*
 * Gives the application its windows on authorisations: the list, the detail dialog, the change of
 * régisseur and the closing list. The list windows own a data module and reread their query after
 * a dialog, while the dialogs work on a THabilVavuv lent to them by reference. In the detail
 * dialog most fields stay apart from that object until OK: Saisie copies the screen,
 * ControlerSaisie judges the copy, ecranVersHabilitation writes the object and the data module
 * saves it. The dialogs for means and natures are handed the object itself. Refusals come back as
 * message numbers to show, while exceptions go to the log.
 */
#include "ledrin/cash_office_rights/ui/authorisation_windows.h"
#include "ledrin/cash_office_rights/ui/closing_wizard.h"
#include "ledrin/cash_office_rights/ui/documents_window.h"
#include "ledrin/cash_office_rights/ui/means_dialog.h"
#include "ledrin/cash_office_rights/ui/nature_dialog.h"

#include <QMenu>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/cash_office_rights/documents/document_requests.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// The width of a name in the authorisation set (its régisseur, grade and deputy fields).
constexpr int kLongueurNomSet = 30;

// Shown by the type buttons when an authorisation already sent is turned from receipts, or from
// advances for the text below, into a mixed one.
const QString kTransformerRecette = QStringLiteral(
    "Vous voulez transformer une Régie de Recette en une Régie de Recettes et d'Avances pour un régisseur \rgérant une "
    "Régie de recettes. La durée et l'objet seront identiques. Sinon vous devez \rcréer une régie et non pas modifier "
    "celle-ci. \r\r");
const QString kTransformerAvance = QStringLiteral(
    "Vous voulez transformer une Régie d'Avance en une Régie de Recettes et d'Avances pour un régisseur \rgérant une "
    "Régie d'avance. La durée et l'objet seront identiques. Sinon vous devez \rcréer une régie et non pas modifier "
    "celle-ci. \r\r");

void avertir(int message, const QString& texte = {}) {
    // A catalogue number wins over the text. With 0 and an empty text nothing is shown, so a
    // refusal that carries neither would pass in silence.
    if (message) MessageDlgQOR(dmMain()->GetMessageTexte(message), mtWarning, mbOKOnly, 0);
    else if (!texte.isEmpty()) MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

// A save not done: an error of the base is told with the catalogue's kind, a refusal as a warning.
void avertir(const Enregistrement& r) {
    if (r.erreur) dmMain()->GetMessage(r.message);
    else avertir(r.message, r.texte);
}

// The suite's amount field, kept to the year's decimals as it is typed.
TNombreCurrency* montant(QWidget* parent, const char* nom, int decimales) {
    auto* e = new TNombreCurrency(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->SetDecimalCount(decimales);
    e->SetValue(Currency());
    return e;
}

QSpinBox* periode(QWidget* parent, const char* nom) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(nom));
    // Qt keeps a spin box within its range: a stored periodicity of 45 would be shown, and then
    // read back by Saisie, as 31.
    s->setRange(0, 31);
    s->setValue(1);
    return s;
}

// A combo that finds the first line beginning with what is typed, letter case ignored.
QComboBox* comboRecherche(QWidget* parent, const char* nom) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    BrancherRechercheCombo(c);
    return c;
}

// A list and its four actions under it.
TfrmDetailHabilitation::Actions liste(QFormLayout* f, const QString& titre, ListeColonnes*& lv, const char* nom,
                                      const QStringList& colonnes) {
    // The list and its buttons share this box, which becomes one row of the form. The constructor
    // and verrouiller reach the box through the list's parentWidget, so the list must stay its
    // direct child.
    auto* boite = new QWidget;
    auto* v = new QVBoxLayout(boite);
    v->setContentsMargins(0, 0, 0, 0);
    lv = new ListeColonnes(colonnes, boite);
    lv->setObjectName(QString::fromLatin1(nom));
    lv->setMinimumHeight(70);
    v->addWidget(lv);
    auto* h = new QHBoxLayout;
    TfrmDetailHabilitation::Actions a{new QPushButton(QStringLiteral("&Ajouter..."), boite),
                                      new QPushButton(QStringLiteral("&Modifier..."), boite),
                                      new QPushButton(QStringLiteral("&Supprimer"), boite),
                                      new QPushButton(QStringLiteral("Visualiser..."), boite)};
    for (auto* b : {a.ajouter, a.modifier, a.supprimer, a.visualiser}) h->addWidget(b);
    h->addStretch();
    v->addLayout(h);
    f->addRow(titre, boite);
    return a;
}

// Three columns, used for the means and for the receipts natures. The expenses list adds a fourth,
// the authorised amount, which is the column ListeColonnes aligns to the right.
const QStringList kColonnesMoyens{QStringLiteral("Code"), QString::fromUtf8("Libellé"), QStringLiteral("Compte")};

// The establishments the user may reach, agency first, each line "ETABLISSEMENT_ID - PATRONYME" carrying
// its identifier; without the shell's list (a window opened on its own), the session's establishment.
void remplirEtablissements(QComboBox* combo, const SessionContext& ctx) {
    combo->clear();
    if (EtablissementsAccessibles) {
        // The lines and the items are read by the same index, so line i must describe
        // establishment i. The identifier kept as the line's data is what the windows read back,
        // not the text.
        const QStringList lignes = EtablissementsAccessibles->LignesCombo();
        for (int i = 0; i < lignes.size(); ++i)
            combo->addItem(lignes.at(i), EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID);
        return;
    }
    QString ligne = ctx.etablissementId;
    if (EtablissementCourant && EtablissementCourant->ETABLISSEMENT_ID == ctx.etablissementId)
        ligne += QStringLiteral(" - ") + EtablissementCourant->PATRONYME;
    combo->addItem(ligne, ctx.etablissementId);
}

// The amount typed, with a comma or a point; none for a text that is no amount.
std::optional<Currency> montantSaisi(const QLineEdit* e) {
    QString t = e->text().trimmed();
    // Removes the plain space and the two no-break spaces used between thousands, then turns the
    // comma into a point: "1 234,50" is parsed as 1234.50. An empty field is a valid zero, which
    // differs from the empty optional returned for a text such as "12a".
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (t.isEmpty()) return Currency();
    return Currency::parseDecimal(t.replace(QLatin1Char(','), QLatin1Char('.')));
}
// A text that is no amount reads as zero here. Code that must tell the two apart has to ask
// montantSaisi, as btOKClick does before it trusts Saisie.
Currency lire(const QLineEdit* e) { return montantSaisi(e).value_or(Currency()); }

// What a dialog shows and never lets edit: a field disabled and skipped by Tab, wide enough from its
// opening for the whole of its text (a type label, an establishment's name, an object of 60 letters).
QLineEdit* champLecture(QWidget* parent, const char* nom, const QString& texte) {
    auto* e = new QLineEdit(texte, parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setFocusPolicy(Qt::NoFocus);
    // The style is asked how wide a frame this text needs, as the frame differs from one style to
    // another. The larger of that width and the field's own minimum is kept.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    const QMargins marges = e->textMargins() + e->contentsMargins();
    // The line edit keeps two pixels on each side of its text.
    const QSize texteTaille(e->fontMetrics().horizontalAdvance(texte) + 4 + marges.left() + marges.right() + 1,
                            e->sizeHint().height());
    e->setMinimumWidth(
        std::max(e->minimumSizeHint().width(), e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, texteTaille, e).width()));
    return e;
}

}  // namespace

// ---- the detail window ----

ListeColonnes::ListeColonnes(const QStringList& colonnes, QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(static_cast<int>(colonnes.size()));
    setHeaderLabels(colonnes);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The maximum authorised, an amount, is read from the right.
    if (colonnes.size() > 3) headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
}

void ListeColonnes::Ajouter(const QStringList& valeurs, int objet) {
    auto* ligne = new QTreeWidgetItem(this, valeurs);
    // The line carries the object's index in its collection, not its row. Lines left out of the
    // display make the two differ: with three means of which the second is unusable, the second
    // row carries index 2.
    ligne->setData(0, Qt::UserRole, objet);
    for (int c = 3; c < valeurs.size(); ++c) ligne->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

int ListeColonnes::ObjetCourant() const {
    const QTreeWidgetItem* ligne = currentItem();
    // -1 means that no line is current; callers must test it before using it as an index.
    return ligne ? ligne->data(0, Qt::UserRole).toInt() : -1;
}

TfrmDetailHabilitation::TfrmDetailHabilitation(TdmVisuHabilitation& dm, THabilVavuv& habilitation, int mode,
                                               const SessionContext& contexte, QWidget* parent)
    : QDialog(parent), dm_(dm), h_(habilitation), mode_(mode), ctx_(contexte) {
    setObjectName(QStringLiteral("frmDetailHabilitation"));
    static const char* const titres[] = {"Saisie d'une habilitation", "Modification d'une habilitation",
                                         "Visualisation d'une habilitation", "Suppression de l'habilitation de régie"};
    // The mode is the index of its title, and the clamp keeps an unexpected value inside the table
    // of four.
    setWindowTitle(QString::fromUtf8(titres[std::clamp(mode, 0, 3)]));
    auto* principal = new QVBoxLayout(this);
    auto* entete = new QFormLayout;
    cbEtab = new QComboBox(this);
    cbEtab->setObjectName(QStringLiteral("cbEtab"));
    remplirEtablissements(cbEtab, ctx_);
    entete->addRow(QStringLiteral("Etablissement"), cbEtab);
    principal->addLayout(entete);
    auto* types = new QHBoxLayout;
    rbRecettes = new QRadioButton(QStringLiteral("Recettes"), this);
    rbAvances = new QRadioButton(QStringLiteral("Avances"), this);
    rbMixte = new QRadioButton(QStringLiteral("Recettes et Avances"), this);
    for (auto* b : {rbRecettes, rbAvances, rbMixte}) types->addWidget(b);
    principal->addLayout(types);
    pcHabilitation = new QTabWidget(this);
    principal->addWidget(pcHabilitation);

    auto* general = new QWidget;
    auto* fg = new QFormLayout(general);
    cbRegisseur = new QComboBox(general);
    cbRegisseur->setObjectName(QStringLiteral("cbRegisseur"));
    BrancherRechercheCombo(cbRegisseur);
    edGrade = new QLineEdit(general);
    edRegSupl = new QLineEdit(general);
    edObjet = new QLineEdit(general);
    // The widths the authorisation set sends them in (the régisseur, his grade and his deputy 30
    // characters each, the purpose 60 in two fields), said at the limit rather than cut in the set.
    TLimiteSaisie::Poser(cbRegisseur->lineEdit(), kLongueurNomSet, QStringLiteral("Le nom du régisseur"));
    TLimiteSaisie::Poser(edGrade, kLongueurNomSet, QStringLiteral("Le grade"));
    TLimiteSaisie::Poser(edRegSupl, kLongueurNomSet, QStringLiteral("Le suppléant"));
    TLimiteSaisie::Poser(edObjet, 2 * kLongueurNomSet, QStringLiteral("L'objet"));
    // A group of its own ties the two duration buttons together, apart from the three type buttons
    // of the window.
    auto* groupeDuree = new QButtonGroup(this);
    rbPermanente = new QRadioButton(QStringLiteral("Régie permanente"), general);
    rbTemporaire = new QRadioButton(QStringLiteral("Régie temporaire"), general);
    groupeDuree->addButton(rbPermanente);
    groupeDuree->addButton(rbTemporaire);
    dtpDateDebut = new QDateEdit(general);
    dtpDateFin = new QDateEdit(general);
    edCauGen = new QLineEdit(general);
    edIndGen = new QLineEdit(general);
    for (auto* e : {edCauGen, edIndGen}) e->setEnabled(false);
    fg->addRow(QStringLiteral("Régisseur"), cbRegisseur);
    fg->addRow(QStringLiteral("Grade Régisseur"), edGrade);
    fg->addRow(QStringLiteral("Suppléant"), edRegSupl);
    fg->addRow(QStringLiteral("Objet"), edObjet);
    fg->addRow(QStringLiteral("Durée"), rbPermanente);
    fg->addRow(QString(), rbTemporaire);
    fg->addRow(QStringLiteral("Période du :"), dtpDateDebut);
    fg->addRow(QStringLiteral("au : "), dtpDateFin);
    fg->addRow(QStringLiteral("Caution"), edCauGen);
    fg->addRow(QStringLiteral("Indemnité"), edIndGen);
    pcHabilitation->addTab(general, QStringLiteral("Général"));

    auto* recettes = new QWidget;
    auto* fr = new QFormLayout(recettes);
    edMontMoyMensRec = montant(recettes, "edMontMoyMensRec", ctx_.nbDecimales);
    edEncaisseMax = montant(recettes, "edEncaisseMax", ctx_.nbDecimales);
    edFondsMax = montant(recettes, "edFondsMax", ctx_.nbDecimales);
    sePerJustifRE = periode(recettes, "sePerJustifRE");
    fr->addRow(QStringLiteral("Montant moyen mensuel des recettes"), edMontMoyMensRec);
    fr->addRow(QStringLiteral("Montant encaisse maximum"), edEncaisseMax);
    fr->addRow(QStringLiteral("Fonds de caisse maximum"), edFondsMax);
    fr->addRow(QStringLiteral("Périodicité des justificatifs"), sePerJustifRE);
    cbCptRecHabil = comboRecherche(recettes, "cbCptRecHabil");
    cbCptRecSuivi = comboRecherche(recettes, "cbCptRecSuivi");
    // The accounts are inserted as rows 0 and 1, so they stand above the amounts added earlier.
    // Their order here also fixes the rows of what follows.
    fr->insertRow(0, QStringLiteral("Compte d'habilitation"), cbCptRecHabil);
    fr->insertRow(1, QStringLiteral("Compte de suivi"), cbCptRecSuivi);
    actMoyRec = liste(fr, QStringLiteral("Moyens de règlement"), lvMoyRegRec, "lvMoyRegRec", kColonnesMoyens);
    actNatRec = liste(fr, QStringLiteral("Natures de recettes"), lvNatRec, "lvNatRec", kColonnesMoyens);
    btAjoutNatRec = actNatRec.ajouter;
    pcHabilitation->addTab(recettes, QStringLiteral("Régie de recettes"));

    auto* avances = new QWidget;
    auto* fa = new QFormLayout(avances);
    edMontMoyMensDep = montant(avances, "edMontMoyMensDep", ctx_.nbDecimales);
    edMontAvance = montant(avances, "edMontAvance", ctx_.nbDecimales);
    sePerJustifAV = periode(avances, "sePerJustifAV");
    fa->addRow(QStringLiteral("Montant moyen mensuel des dépenses"), edMontMoyMensDep);
    fa->addRow(QStringLiteral("Montant de l'avance"), edMontAvance);
    fa->addRow(QStringLiteral("Périodicité des justificatifs"), sePerJustifAV);
    cbCptAvHabil = comboRecherche(avances, "cbCptAvHabil");
    cbCptAvSuivi = comboRecherche(avances, "cbCptAvSuivi");
    cbService = comboRecherche(avances, "cbService");
    fa->insertRow(0, QStringLiteral("Compte d'habilitation"), cbCptAvHabil);
    fa->insertRow(1, QStringLiteral("Compte de suivi"), cbCptAvSuivi);
    fa->addRow(QStringLiteral("Service autorisé"), cbService);
    actMoyAv = liste(fa, QStringLiteral("Moyens de règlement"), lvMoyRegAv, "lvMoyRegAv", kColonnesMoyens);
    actNatDep = liste(fa, QString::fromUtf8("Natures de dépenses"), lvNatDep, "lvNatDep",
                      kColonnesMoyens + QStringList{QString::fromUtf8("Autorisé")});
    btAjoutNatDep = actNatDep.ajouter;
    // Both signals are needed: one comes when the typed text is left, the other when a line is
    // picked in the list.
    connect(cbService->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { cbServiceExit(); }));
    connect(cbService, &QComboBox::activated, this, guarded([this](int) { cbServiceExit(); }));
    for (auto [a, cote] : {std::pair{&actMoyRec, true}, std::pair{&actMoyAv, false}}) {
        // The init-capture copies the loop's value into the handler. C++17 does not let a lambda
        // capture a structured binding by name, and the handler outlives the loop.
        connect(a->ajouter, &QPushButton::clicked, this, guarded([this, r = cote] { ouvrirMoyen(r, mdCreation); }));
        connect(a->modifier, &QPushButton::clicked, this, guarded([this, r = cote] { ouvrirMoyen(r, mdModification); }));
        connect(a->supprimer, &QPushButton::clicked, this, guarded([this, r = cote] { ouvrirMoyen(r, mdSuppression); }));
        connect(a->visualiser, &QPushButton::clicked, this, guarded([this, r = cote] { ouvrirMoyen(r, mdVisualisation); }));
    }
    for (auto [a, genre] : {std::pair{&actNatRec, GenreNature::Recette}, std::pair{&actNatDep, GenreNature::Depense}}) {
        connect(a->ajouter, &QPushButton::clicked, this, guarded([this, g = genre] { ouvrirNature(g, mdCreation); }));
        connect(a->modifier, &QPushButton::clicked, this, guarded([this, g = genre] { ouvrirNature(g, mdModification); }));
        connect(a->supprimer, &QPushButton::clicked, this, guarded([this, g = genre] { ouvrirNature(g, mdSuppression); }));
        connect(a->visualiser, &QPushButton::clicked, this, guarded([this, g = genre] { ouvrirNature(g, mdVisualisation); }));
    }
    // A double click modifies the line (views it in view mode).
    for (auto [lv, ouvrir] : {std::pair<ListeColonnes*, std::function<void(int)>>{lvMoyRegRec, [this](int m) { ouvrirMoyen(true, m); }},
                              {lvMoyRegAv, [this](int m) { ouvrirMoyen(false, m); }},
                              {lvNatRec, [this](int m) { ouvrirNature(GenreNature::Recette, m); }},
                              {lvNatDep, [this](int m) { ouvrirNature(GenreNature::Depense, m); }}}) {
        // The window's mode picks the dialog's mode, and in deletion a double click does nothing.
        // It does not go through the buttons' enabled state, so the check on the lock is made
        // again in ouvrirMoyen and ouvrirNature.
        connect(lv, &QTreeWidget::itemDoubleClicked, this, guarded([this, ouvrir = ouvrir](QTreeWidgetItem*, int) {
                    if (mode_ == mdModification || mode_ == mdCreation) ouvrir(mdModification);
                    else if (mode_ == mdVisualisation) ouvrir(mdVisualisation);
                }));
        // Modify, delete and view depend on a current line, so the buttons are worked out again
        // whenever it changes, also when the list is cleared.
        connect(lv, &QTreeWidget::currentItemChanged, this, guarded([this] { etatActions(); }));
    }
    pcHabilitation->addTab(avances, QStringLiteral("Régie d'avances"));

    auto* boutons = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(mode == mdVisualisation ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    boutons->addStretch();
    boutons->addWidget(btOK);
    boutons->addWidget(btAnnuler);
    principal->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving the monthly expenses proposes an advance of twice that amount.
    connect(edMontMoyMensDep, &QLineEdit::editingFinished, this, guarded([this] {
                // 500 typed here puts 1000 in the advance, over whatever was there. setText does
                // not emit editingFinished, so calculer has to be called directly for the surety
                // to follow the new advance.
                const Currency d = lire(edMontMoyMensDep);
                edMontAvance->setText(MontantToStr(d + d));
                calculer();
            }));
    for (QLineEdit* e : {edMontMoyMensRec, edMontAvance})
        connect(e, &QLineEdit::editingFinished, this, guarded([this, e] {
                    // A negative monthly receipt is told at once, even by the quiet recalculation.
                    if (e == edMontMoyMensRec && e->text().contains(QLatin1Char('-'))) {
                        // Returns before calculer, so the surety and the indemnity on screen stay
                        // those of the last accepted amount.
                        montantIncorrect(e);
                        return;
                    }
                    calculer();
                }));
    for (QRadioButton* b : {rbRecettes, rbAvances, rbMixte})
        connect(b, &QRadioButton::toggled, this, guarded([this](bool coche) {
                    // Changing the type toggles two buttons, one off and one on; the first test
                    // keeps the handler to the one that was checked. In deletion the buttons pick
                    // the side to remove and must not change the object's type.
                    if (!coche || mode_ == mdSuppression || mode_ == mdVisualisation) return;
                    // A cash office already sent to its cashier becomes a mixed one only on purpose.
                    if (mode_ == mdModification && h_.TRANSFERE() == QLatin1Char('O') && !typeCharge_.isEmpty() &&
                        type() != typeCharge_)
                        MessageDlgQOR(typeCharge_ == QLatin1String("RA") ? kTransformerAvance : kTransformerRecette, mtWarning,
                                      mbOKOnly, 0);
                    // The means dialog reads the type; a new authorisation's means follow it.
                    h_.Type().SetID(type());
                    // A single-sided type is applied to the new authorisation's means and their
                    // lists are drawn again. The mixed type leaves the means as they are.
                    if (mode_ == mdCreation && type() != QLatin1String("RRA")) {
                        h_.MoyenReglements().AppliquerTypeHabil(type());
                        AfficherMoyensReglement();
                    }
                }));
    for (QRadioButton* b : {rbRecettes, rbAvances, rbMixte, rbPermanente, rbTemporaire})
        connect(b, &QRadioButton::toggled, this, guarded([this, fg](bool) {
                    // Page 1 holds the receipts and page 2 the advances: RA hides the first, RR
                    // the second, RRA shows both. The page numbers depend on the order of the
                    // addTab calls, and montantIncorrect relies on them too.
                    pcHabilitation->setTabVisible(1, type() != QLatin1String("RA"));
                    pcHabilitation->setTabVisible(2, type() != QLatin1String("RR"));
                    // The period belongs to a temporary cash office only.
                    fg->setRowVisible(dtpDateDebut, rbTemporaire->isChecked());
                    fg->setRowVisible(dtpDateFin, rbTemporaire->isChecked());
                    // Hidden rows are disabled as well. The test on the mode matters because this
                    // handler also runs while a stored authorisation is being put on screen.
                    dtpDateDebut->setEnabled(rbTemporaire->isChecked() && mode_ != mdVisualisation);
                    dtpDateFin->setEnabled(rbTemporaire->isChecked() && mode_ != mdVisualisation);
                    calculer();
                }));

    if (mode == mdCreation) {
        // The lists stay empty until the establishment is chosen.
        cbEtab->setCurrentIndex(-1);
        h_.Etablissement().ETABLISSEMENT_ID.clear();
        h_.Type().SetID(QStringLiteral("RR"));
        // The handlers are already connected, so checking the buttons also applies the type to the
        // means, hides the advances page and hides the period.
        rbRecettes->setChecked(true);
        rbPermanente->setChecked(true);
        dtpDateDebut->setDate(ctx_.dateTravail);
        // The period offered is one day long, from the working date to the next day. It counts
        // only if the cash office is made temporary.
        dtpDateFin->setDate(ctx_.dateTravail.addDays(1));
    } else {
        // A stored authorisation keeps its establishment.
        const QString etab = h_.Etablissement().ETABLISSEMENT_ID;
        // An establishment outside the user's list is added with its bare identifier. Without it
        // the combo would show no line for an authorisation that does have an establishment.
        if (cbEtab->findData(etab) < 0) cbEtab->addItem(etab, etab);
        cbEtab->setCurrentIndex(cbEtab->findData(etab));
        cbEtab->setEnabled(false);
        afficher();
    }
    // chargerListes empties the régisseur combo, so the stored name can be put back only after it,
    // three lines further down.
    chargerListes();
    AfficherNatures();
    AfficherMoyensReglement();
    cbRegisseur->setCurrentText(h_.Regisseur().NOM());
    // Connected only once the combo is filled and placed. Earlier, setting the stored
    // establishment would run etablissementChoisi, which clears the authorisation's means and
    // natures.
    connect(cbEtab, &QComboBox::currentIndexChanged, this, guarded([this](int) { etablissementChoisi(); }));
    if (mode == mdVisualisation) {
        btOK->hide();
        for (QWidget* w : {static_cast<QWidget*>(pcHabilitation), static_cast<QWidget*>(rbRecettes),
                           static_cast<QWidget*>(rbAvances), static_cast<QWidget*>(rbMixte)})
            w->setEnabled(false);
        // The lists stay usable, to view their lines.
        pcHabilitation->setEnabled(true);
        // Disables the direct children of each page, the boxes of the lists among them. Those four
        // boxes are then enabled again as a whole, and etatActions leaves their view button as the
        // only one in use.
        for (int t = 0; t < pcHabilitation->count(); ++t)
            for (QWidget* w : pcHabilitation->widget(t)->findChildren<QWidget*>())
                if (!qobject_cast<QTreeWidget*>(w) && !qobject_cast<QLabel*>(w) && w->parentWidget() == pcHabilitation->widget(t))
                    w->setEnabled(false);
        for (ListeColonnes* lv : {lvMoyRegRec, lvMoyRegAv, lvNatRec, lvNatDep}) lv->parentWidget()->setEnabled(true);
    } else if (mode == mdSuppression) {
        // The pages are closed but the type buttons stay usable: for a mixed authorisation they
        // choose whether one side or the whole is deleted, as btOKClick reads them.
        pcHabilitation->setEnabled(false);
    } else if (h_.TRANSFERE() == QLatin1Char('O')) {
        // What the cash office received keeps its régisseur, object, duration and accounts.
        for (QWidget* w : {static_cast<QWidget*>(cbRegisseur), static_cast<QWidget*>(edObjet),
                           static_cast<QWidget*>(rbPermanente), static_cast<QWidget*>(rbTemporaire),
                           static_cast<QWidget*>(cbCptRecHabil), static_cast<QWidget*>(cbCptRecSuivi),
                           static_cast<QWidget*>(cbCptAvHabil), static_cast<QWidget*>(cbCptAvSuivi)})
            w->setEnabled(false);
    }
    // A temporary authorisation whose end has passed opens locked. With a working date of 10
    // March, an end on 9 March locks it and one on 10 March does not.
    if (mode == mdModification && rbTemporaire->isChecked() && h_.DATE_FIN_HABILITATION().isValid() &&
        h_.DATE_FIN_HABILITATION() < ctx_.dateTravail)
        verrouiller(true);
    connect(dtpDateFin, &QDateEdit::dateChanged, this, guarded([this](QDate fin) {
                // To unlock, the new end must be later than the working date: 11 March for a
                // working date of 10 March. The same day is not enough, and moving the date back
                // afterwards does not lock again.
                if (verrouExpire_ && fin > ctx_.dateTravail) verrouiller(false);
            }));
    etatActions();
    // The earlier calls came from the buttons while the amounts were still empty. This one runs
    // over the filled fields and gives the figures the user sees on opening.
    calculer();
}

void TfrmDetailHabilitation::verrouiller(bool verrou) {
    verrouExpire_ = verrou;
    // Unlocking does not open everything: what an authorisation already sent must keep, its
    // régisseur, purpose, duration and accounts, stays disabled.
    const bool transferee = h_.TRANSFERE() == QLatin1Char('O');
    for (QWidget* w : {static_cast<QWidget*>(cbRegisseur), static_cast<QWidget*>(edObjet),
                       static_cast<QWidget*>(rbPermanente), static_cast<QWidget*>(rbTemporaire),
                       static_cast<QWidget*>(edRegSupl)})
        w->setEnabled(!verrou && !transferee);
    edGrade->setEnabled(!verrou);
    dtpDateDebut->setEnabled(!verrou);
    // The end date stays open even under the lock, because changing it is the way to lift the
    // lock.
    dtpDateFin->setEnabled(true);
    // The side tabs' fields; their lists stay open for viewing.
    for (int t = 1; t < pcHabilitation->count(); ++t)
        for (QWidget* w : pcHabilitation->widget(t)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == lvMoyRegRec->parentWidget() || w == lvMoyRegAv->parentWidget() || w == lvNatRec->parentWidget() ||
                w == lvNatDep->parentWidget() || qobject_cast<QLabel*>(w))
                continue;
            const bool compte = w == cbCptRecHabil || w == cbCptRecSuivi || w == cbCptAvHabil || w == cbCptAvSuivi;
            if (w == edCauGen || w == edIndGen) continue;
            // Amounts, periods and the service follow the lock alone. The four account combos also
            // stay closed once the authorisation has been sent.
            w->setEnabled(!verrou && !(compte && transferee));
        }
    etatActions();
}

void TfrmDetailHabilitation::etablissementChoisi() {
    // The new establishment must be loaded before chargerListes, which reads the identifier from
    // the object. With no line chosen, an empty identifier is loaded and the lists stay empty.
    h_.Etablissement().Load(cbEtab->currentIndex() >= 0 ? cbEtab->currentData().toString() : QString());
    // The means and natures were those of the other establishment's accounts.
    h_.MoyenReglements().Clear();
    h_.NaturesRecettes().Clear();
    h_.NaturesDepenses().Clear();
    chargerListes();
    // The combo can hold typed text with no line selected, so its index and its text are both
    // reset.
    cbRegisseur->setCurrentIndex(-1);
    cbRegisseur->setEditText(QString());
    edGrade->clear();
    edRegSupl->clear();
    AfficherMoyensReglement();
    AfficherNatures();
}

void TfrmDetailHabilitation::chargerListes() {
    cbRegisseur->clear();
    for (QComboBox* c : {cbCptRecHabil, cbCptRecSuivi, cbCptAvHabil, cbCptAvSuivi, cbService}) c->clear();
    comptes_.clear();
    services_.Clear();
    // The combos, the accounts and the services are emptied before this return, so nothing of a
    // former establishment remains when none is chosen.
    if (h_.Etablissement().ETABLISSEMENT_ID.isEmpty()) return;
    TRegisseurs regisseurs;
    // A failed reading is told but does not stop the loading: the accounts and the services are
    // still offered, and a name can still be typed.
    if (!dm_.GetRegisseurs(h_, regisseurs)) dmMain()->GetMessage(3);
    for (int i = 0; i < regisseurs.Count(); ++i) cbRegisseur->addItem(regisseurs.Regisseur(i).NOM());
    cbRegisseur->setCurrentIndex(-1);
    // Kept for the life of the choice of establishment: the combos are built from it, Saisie
    // passes it to the controls, and ecranVersHabilitation searches it for a number typed by hand.
    comptes_ = dm_.GetCptCG(h_);
    // Each combo takes the accounts that carry its function. The current account is held by
    // reference, so it is the one the authorisation has when the list is built.
    const struct {
        QComboBox* combo;
        const char* fonction;
        const TCompteCG& actuel;
    } roles[] = {{cbCptRecHabil, "RGREC", h_.Recette().CompteHabilitation()},
                 {cbCptRecSuivi, "RECRG", h_.Recette().CompteSuivi()},
                 {cbCptAvHabil, "RGAVA", h_.Avance().CompteHabilitation()},
                 {cbCptAvSuivi, "DEPRG", h_.Avance().CompteSuivi()}};
    for (const auto& r : roles) {
        r.combo->clear();
        // Free accounts of the role, and the one the part holds.
        for (const CompteRegie& c : comptes_)
            if (c.fonctions.contains(QLatin1String(r.fonction)) && (!c.utilise || c.id == r.actuel.ID()))
                r.combo->addItem(c.numero + QStringLiteral(" - ") + c.libelle, c.id);
        choisirCompte(r.combo, r.actuel.ID());
    }
    services_.Clear();
    dm_.GetServices(h_.Etablissement().ETABLISSEMENT_ID, services_);
    cbService->clear();
    // The first line stands for all services, with three spaces as its identifier. The comparison
    // in ecranVersHabilitation trims, so this line equals an empty stored service and does not
    // count as a change.
    cbService->addItem(QStringLiteral(" - Tous les services"), QStringLiteral("   "));
    for (int i = 0; i < services_.Count(); ++i)
        cbService->addItem(services_.Service(i).CODE() + QStringLiteral(" - ") + services_.Service(i).LIBELLE().trimmed(),
                           services_.Service(i).ID());
    const QString service = h_.Avance().Service().ID().trimmed();
    // No service, or one no longer in the list, falls back on the first line, all services.
    const int i = service.isEmpty() ? 0 : cbService->findData(service);
    cbService->setCurrentIndex(std::max(i, 0));
}

void TfrmDetailHabilitation::choisirCompte(QComboBox* combo, const QString& id) {
    const int i = id.isEmpty() ? -1 : combo->findData(id);
    // An editable combo may hold typed text while its index is already -1, and setting -1 again
    // changes nothing. The text is therefore emptied on its own.
    combo->setCurrentIndex(i);
    if (i < 0) combo->setEditText(QString());
}

QString TfrmDetailHabilitation::idCompte(const QComboBox* combo) const {
    // Goes by the text shown and not by currentIndex, because typing in an editable combo does not
    // move the index. A bare number matches no whole line and gives an empty identifier.
    const int i = combo->findText(combo->currentText());
    return i >= 0 ? combo->itemData(i).toString() : QString();
}

QString TfrmDetailHabilitation::serviceId() const {
    // As for the accounts, the text must be that of a whole line. Anything else gives an empty
    // identifier, which is stored like the line for all services.
    const int i = cbService->findText(cbService->currentText());
    return i >= 0 ? cbService->itemData(i).toString() : QString();
}

void TfrmDetailHabilitation::cbServiceExit() {
    // The line for all services gives "-" here, and an empty field gives an empty code; neither
    // begins with 6, so both leave at once.
    const QString code = cbService->currentText().left(3).trimmed();
    if (ctx_.codeMetropole != QLatin1Char('E') || !code.startsWith(QLatin1Char('6'))) return;
    const TNaturesDepenses& natures = h_.NaturesDepenses();
    for (int i = 0; i < natures.Count(); ++i) {
        const TNatureDepense& n = natures.Nature(i);
        // The account of an expense nature must begin with the service's code: for service 611,
        // account 6112 passes and 6132 stops the change. Natures already deleted and those without
        // an account are not looked at.
        if (n.Etat() != isDeleted && n.Compte() && !n.Compte()->NUMERO().startsWith(code)) {
            avertir(0, QString::fromUtf8("Des comptes de natures de dépenses ne correspondent pas au service autorisé, "
                                         "vous devez les supprimer."));
            // Goes back to the service held by the object, the one loaded or last written, and not
            // to the line shown just before this choice.
            const QString saved = h_.Avance().Service().ID().trimmed();
            const int k = saved.isEmpty() ? 0 : cbService->findData(saved);
            cbService->setCurrentIndex(std::max(k, 0));
            return;
        }
    }
}

void TfrmDetailHabilitation::AfficherMoyensReglement() {
    // The lists are rebuilt whole, since the lines carry indexes into the collection and a change
    // there could make the old ones point to another means.
    lvMoyRegRec->clear();
    lvMoyRegAv->clear();
    const TMoyenReglements& moyens = h_.MoyenReglements();
    for (int i = 0; i < moyens.Count(); ++i) {
        const TMoyenReglement& m = moyens.Moyen(i);
        if (!m.IsUtilisable()) continue;
        // A mixed means appears in both lists, and its two lines carry the same index: changed
        // from one side, it is changed on the other.
        const QStringList ligne{m.CODE(), m.LIBELLE(), m.Compte() ? m.Compte()->NUMERO() : QString()};
        for (auto [lv, cote] : {std::pair{lvMoyRegRec, m.IsRecette()}, std::pair{lvMoyRegAv, m.IsAvance()}})
            if (cote || m.IsMixte()) lv->Ajouter(ligne, i);
    }
    etatActions();
}

void TfrmDetailHabilitation::etatActions() {
    const bool saisie = mode_ == mdCreation || mode_ == mdModification;
    for (auto [lv, a] : {std::pair{lvMoyRegRec, &actMoyRec}, std::pair{lvMoyRegAv, &actMoyAv},
                         std::pair{lvNatRec, &actNatRec}, std::pair{lvNatDep, &actNatDep}}) {
        const bool ligne = lv->currentItem() != nullptr;
        const bool ecriture = saisie && !verrouExpire_;
        // Adding needs no current line; changing and deleting need one. Viewing needs a line but
        // no right to write, so it stays possible in view mode and under the expiry lock.
        a->ajouter->setEnabled(ecriture);
        a->modifier->setEnabled(ecriture && ligne);
        a->supprimer->setEnabled(ecriture && ligne);
        a->visualiser->setEnabled(ligne);
    }
}

void TfrmDetailHabilitation::ouvrirMoyen(bool recettes, int mode) {
    const bool saisie = mode_ == mdCreation || mode_ == mdModification;
    // Repeated here because a double click calls this method without passing through the buttons,
    // which may be disabled.
    if (mode != mdVisualisation && (!saisie || verrouExpire_)) return;
    ListeColonnes* lv = recettes ? lvMoyRegRec : lvMoyRegAv;
    TMoyenReglement* m = nullptr;
    // For a creation m stays null, as there is no line to read. In the other modes it points into
    // the authorisation's own collection, so the dialog is given the object itself and not a copy.
    if (mode != mdCreation) {
        const int i = lv->ObjetCourant();
        if (i < 0) return;
        m = &h_.MoyenReglements().Moyen(i);
    }
    // The dialog reads the type from the object, so the one on screen is written there first.
    if (saisie) h_.Type().SetID(type());
    TfrmDetailMoyensReglement d(dm_.Main(), h_, m, mode, recettes ? QStringLiteral("MRRRC") : QStringLiteral("MRRAV"),
                                ModeSEPA, QString(ctx_.codeMetropole), this);
    // Redraws the lists while the dialog is still open. They are drawn once more after it closes,
    // whichever way it was closed.
    d.apresAppliquer = [this] { AfficherMoyensReglement(); };
    ExecuterDialogue(d);
    AfficherMoyensReglement();
    // Rebuilding the lists lost the current line; without a new one, the modify, delete and view
    // buttons would be left disabled.
    if (lv->count() > 0) lv->setCurrentRow(0);
}

void TfrmDetailHabilitation::ouvrirNature(GenreNature genre, int mode) {
    const bool saisie = mode_ == mdCreation || mode_ == mdModification;
    // The same double check as in ouvrirMoyen: outside entry, or under the expiry lock, viewing is
    // the one thing left.
    if (mode != mdVisualisation && (!saisie || verrouExpire_)) return;
    const bool depense = genre == GenreNature::Depense;
    ListeColonnes* lv = depense ? lvNatDep : lvNatRec;
    TNatureRegie* n = nullptr;
    if (mode != mdCreation) {
        const int i = lv->ObjetCourant();
        if (i < 0) return;
        n = depense ? static_cast<TNatureRegie*>(&h_.NaturesDepenses().Nature(i))
                    : static_cast<TNatureRegie*>(&h_.NaturesRecettes().Nature(i));
    }
    // The first three characters of the service on screen are passed, not the stored service, so
    // the dialog works with the choice not yet saved.
    TfrmDetailNature d(dm_.Main(), h_, genre, mode, n, cbService->currentText().left(3), this);
    d.apresAppliquer = [this] { AfficherNatures(); };
    ExecuterDialogue(d);
    AfficherNatures();
    // After a creation the last line is selected, since the lists follow the order of the
    // collection; otherwise the first one is.
    if (lv->count() > 0) lv->setCurrentRow(mode == mdCreation ? lv->count() - 1 : 0);
}

int TfrmDetailHabilitation::ShowCreateModal(TdmVisuHabilitation& dm, THabilVavuv& habilitation, int mode,
                                            const SessionContext& contexte, QWidget* parent) {
    // For the modes other than creation, the caller must have set the identifier: the
    // authorisation is read again here, so the window opens on its present state. A failed reading
    // counts as a cancelled dialog.
    if (mode != mdCreation && !dm.Charger(habilitation.ID().toLongLong(), habilitation)) {
        dmMain()->GetMessage(2);  // "Erreur lors de la lecture d'une habilitation de régie.", an error of the base
        return QDialog::Rejected;
    }
    TfrmDetailHabilitation w(dm, habilitation, mode, contexte, parent);
    return ExecuterDialogue(w);
}

QString TfrmDetailHabilitation::type() const {
    // With no button checked the answer is RR, which is the state of the window while it is being
    // built.
    return rbMixte->isChecked() ? QStringLiteral("RRA") : rbAvances->isChecked() ? QStringLiteral("RA") : QStringLiteral("RR");
}

void TfrmDetailHabilitation::AfficherNatures() {
    lvNatRec->clear();
    lvNatDep->clear();
    const auto ligne = [](const TNatureRegie& n) {
        return QStringList{n.CODE(), n.LIBELLE(), n.Compte() ? n.Compte()->NUMERO() : QString()};
    };
    for (int i = 0; i < h_.NaturesRecettes().Count(); ++i) {
        const auto& n = h_.NaturesRecettes().Nature(i);
        // A nature deleted during this entry stays in the collection with its state, so it has to
        // be left out here. The index passed is that of the whole collection and counts the hidden
        // ones.
        if (n.Etat() != isDeleted && n.UTILISABLE() == QLatin1Char('O')) lvNatRec->Ajouter(ligne(n), i);
    }
    for (int i = 0; i < h_.NaturesDepenses().Count(); ++i) {
        const auto& n = h_.NaturesDepenses().Nature(i);
        if (n.Etat() != isDeleted && n.UTILISABLE() == QLatin1Char('O'))
            lvNatDep->Ajouter(ligne(n) << MontantToStr(n.MONTANT_MAX()), i);
    }
    etatActions();
}

void TfrmDetailHabilitation::afficher() {
    const QString t = h_.Type().ID();
    // Set before the button is checked: the type handler then finds type and typeCharge_ equal and
    // gives no warning for a type that was merely loaded.
    typeCharge_ = t;
    (t == QLatin1String("RRA") ? rbMixte : t == QLatin1String("RA") ? rbAvances : rbRecettes)->setChecked(true);
    // A loaded authorisation changes type only toward both sides (or, deleted, by the side chosen).
    if (mode_ == mdModification) {
        // Receipts can stay receipts or become mixed, and advances likewise. A mixed authorisation
        // has both single buttons disabled, so it can only stay mixed.
        rbRecettes->setEnabled(t == QLatin1String("RR"));
        rbAvances->setEnabled(t == QLatin1String("RA"));
    }
    edGrade->setText(h_.Regisseur().GRADE());
    edRegSupl->setText(h_.Suppleant().NOM());
    edObjet->setText(h_.OBJET());
    // A duration other than kPermanent means temporary. A permanent authorisation gets the working
    // date and the next day as its period, which then serve as a starting point if it is made
    // temporary.
    const bool temporaire = h_.GetDuree() != THabilVavuv::kPermanent;
    (temporaire ? rbTemporaire : rbPermanente)->setChecked(true);
    dtpDateDebut->setDate(temporaire ? h_.DATE_DEB_HABILITATION() : ctx_.dateTravail);
    dtpDateFin->setDate(temporaire ? h_.DATE_FIN_HABILITATION() : ctx_.dateTravail.addDays(1));
    edMontMoyMensRec->setText(MontantToStr(h_.Recette().RECETTES_MENSUELLES()));
    edEncaisseMax->setText(MontantToStr(h_.Recette().ENCAISSE_MAX()));
    edFondsMax->setText(MontantToStr(h_.Recette().FONDS_CAISSE_MAX()));
    sePerJustifRE->setValue(h_.Recette().PERIODICITE_JUSTIF());
    edMontMoyMensDep->setText(MontantToStr(h_.Avance().DEPENSES_MENSUELLES()));
    edMontAvance->setText(MontantToStr(h_.Avance().AVANCE()));
    sePerJustifAV->setValue(h_.Avance().PERIODICITE_JUSTIFS());
}

SaisieHabilitation TfrmDetailHabilitation::Saisie() const {
    // Takes a copy of the screen and changes nothing in the authorisation. The controls and the
    // writing at OK both start from it, so they see the same values.
    SaisieHabilitation s;
    s.mode = mode_;
    s.transferee = h_.TRANSFERE() == QLatin1Char('O');
    s.etablissementId = h_.Etablissement().ETABLISSEMENT_ID;
    s.objet = edObjet->text();
    s.regisseur = cbRegisseur->currentText().toUpper();
    s.grade = edGrade->text();
    s.type = type();
    s.temporaire = rbTemporaire->isChecked();
    s.debut = dtpDateDebut->date();
    s.fin = dtpDateFin->date();
    s.dateTravail = ctx_.dateTravail;
    // Amounts that cannot be read arrive here as zero, hence the tests btOKClick makes on the raw
    // texts before it calls this.
    s.recettesMensuelles = lire(edMontMoyMensRec);
    s.encaisseMax = lire(edEncaisseMax);
    s.fondsCaisse = lire(edFondsMax);
    s.periodiciteRecettes = sePerJustifRE->value();
    s.depensesMensuelles = lire(edMontMoyMensDep);
    s.avance = lire(edMontAvance);
    s.periodiciteAvances = sePerJustifAV->value();
    s.texteService = cbService->currentText();
    for (int i = 0; i < services_.Count(); ++i) s.codesServices << services_.Service(i).CODE();
    s.verifierComptes = true;
    s.comptes = comptes_;
    // A line chosen gives its number; otherwise the text typed is the number.
    const auto numero = [](const QComboBox* c) { return c->currentText().section(QStringLiteral(" - "), 0, 0).trimmed(); };
    s.compteRecHabil = numero(cbCptRecHabil);
    s.compteRecSuivi = numero(cbCptRecSuivi);
    s.compteAvHabil = numero(cbCptAvHabil);
    s.compteAvSuivi = numero(cbCptAvSuivi);
    // The accounts the parts hold now, in a fixed order: receipts authorisation, receipts
    // follow-up, advances authorisation, advances follow-up.
    s.comptesActuels << h_.Recette().CompteHabilitation().ID() << h_.Recette().CompteSuivi().ID()
                     << h_.Avance().CompteHabilitation().ID() << h_.Avance().CompteSuivi().ID();
    return s;
}

void TfrmDetailHabilitation::ecranVersHabilitation() {
    // Called once the controls have passed; from here on the object holds the entry, even if the
    // save is then refused.
    const SaisieHabilitation s = Saisie();
    h_.Type().SetID(s.type);
    const QString nom = s.regisseur.trimmed();
    // A changed name must not keep the identifier of the former régisseur, so it is replaced by
    // -1. An unchanged name keeps its identifier, and the grade is written in both cases.
    if (nom != h_.Regisseur().NOM()) {
        h_.Regisseur().SetNOM(nom);
        h_.Regisseur().SetID(QStringLiteral("-1"));
    }
    h_.SetNouveauRegisseur(!dm_.IsRegExistant(nom));
    h_.Regisseur().SetGRADE(s.grade);
    h_.Suppleant().SetNOM(edRegSupl->text().trimmed().toUpper());
    h_.SetOBJET(s.objet);
    if (s.temporaire) {
        // The duration is the difference between the two dates: from 1 to 31 March it is 30.
        h_.SetDuree(static_cast<int>(s.debut.daysTo(s.fin)));
        h_.SetPeriode(s.debut, s.fin);
    } else {
        h_.SetDuree(THabilVavuv::kPermanent);
    }
    // The accounts: the chosen lines' (a number typed names the first account of that number).
    const auto compte = [&](const QComboBox* combo, const QString& numero) {
        QString id = idCompte(combo);
        // Needed for a number typed by hand, which matches no whole line. The test on id stops the
        // search at the first match; a number that matches nothing leaves it empty.
        for (const CompteRegie& c : comptes_)
            if (id.isEmpty() && c.numero == numero) id = c.id;
        return id;
    };
    // A part whose account or service changed is written again.
    const auto poser = [](TItemUpdatable& partie, TItemUpdatable& cible, const QString& id) {
        // Identifiers are compared without their spaces, so padding alone does not mark a part as
        // modified. A part still isNew keeps that state, so its account can change without it
        // passing for one already stored.
        if (cible.ID().trimmed() == id.trimmed()) return;
        cible.SetID(id);
        if (partie.Etat() != isNew) partie.SetEtat(isModified);
    };
    // A side the type does not have is left as it was, accounts and amounts alike, whatever its
    // hidden page still shows.
    if (s.type != QLatin1String("RA")) {
        poser(h_.Recette(), h_.Recette().CompteHabilitation(), compte(cbCptRecHabil, s.compteRecHabil));
        poser(h_.Recette(), h_.Recette().CompteSuivi(), compte(cbCptRecSuivi, s.compteRecSuivi));
    }
    if (s.type != QLatin1String("RR")) {
        poser(h_.Avance(), h_.Avance().CompteHabilitation(), compte(cbCptAvHabil, s.compteAvHabil));
        poser(h_.Avance(), h_.Avance().CompteSuivi(), compte(cbCptAvSuivi, s.compteAvSuivi));
        poser(h_.Avance(), h_.Avance().Service(), serviceId());
    }
    if (s.type != QLatin1String("RA")) {
        h_.Recette().SetRECETTES_MENSUELLES(s.recettesMensuelles);
        h_.Recette().SetENCAISSE_MAX(s.encaisseMax);
        h_.Recette().SetFONDS_CAISSE_MAX(s.fondsCaisse);
        h_.Recette().SetPERIODICITE_JUSTIF(s.periodiciteRecettes);
    }
    if (s.type != QLatin1String("RR")) {
        h_.Avance().SetDEPENSES_MENSUELLES(s.depensesMensuelles);
        h_.Avance().SetAVANCE(s.avance);
        h_.Avance().SetPERIODICITE_JUSTIFS(s.periodiciteAvances);
    }
}

void TfrmDetailHabilitation::montantIncorrect(QLineEdit* e) {
    // Any field other than the monthly receipts is taken for the advance, so this must be called
    // with one of those two. The page is brought to the front first, so that the field can be seen
    // when it takes the focus.
    const bool recettes = e == edMontMoyMensRec;
    pcHabilitation->setCurrentIndex(recettes ? 1 : 2);
    e->setFocus();
    MessageDlgQOR(recettes ? QStringLiteral("Montant moyen mensuel des recettes incorrect ")
                           : QStringLiteral("Montant de l'avance incorrect !"),
                  mtCustom, mbOKOnly, 0);
}

// Runs at each change of a button or an amount, so it stays quiet: a text that is no amount counts
// as zero and no message is shown.
void TfrmDetailHabilitation::calculer() {
    const QString ancien = h_.Type().ID();
    h_.Type().SetID(type());
    const Currency rec = h_.Recette().RECETTES_MENSUELLES(), av = h_.Avance().AVANCE();
    h_.Recette().SetRECETTES_MENSUELLES(lire(edMontMoyMensRec));
    h_.Avance().SetAVANCE(lire(edMontAvance));
    const int duree = rbTemporaire->isChecked() ? static_cast<int>(dtpDateDebut->date().daysTo(dtpDateFin->date()))
                                                : THabilVavuv::kPermanent;
    // The figures are worked out on a separate authorisation that borrows the scale and takes just
    // the type, the two amounts and the duration from the screen.
    THabilVavuv essai;
    essai.SetBareme(h_.Bareme());
    essai.Type().SetID(type());
    essai.Recette().SetRECETTES_MENSUELLES(lire(edMontMoyMensRec));
    essai.Avance().SetAVANCE(lire(edMontAvance));
    essai.SetDuree(duree);
    // The returned value is not used: the call is there because it recomputes the surety and the
    // indemnity, so it must stay after the setters and before the two readings below.
    essai.GetDuree();
    edCauGen->setText(MontantToStr(essai.GetCaution()));
    edIndGen->setText(MontantToStr(essai.GetIndemnite()));
    // The object changes only at OK.
    h_.Type().SetID(ancien);
    h_.Recette().SetRECETTES_MENSUELLES(rec);
    h_.Avance().SetAVANCE(av);
}

bool TfrmDetailHabilitation::btOKClick() {
    // Enter can trigger OK while a field still has the focus. Moving the focus makes that field
    // emit editingFinished, so the proposed advance and the recalculation are done before the
    // values are read.
    btOK->setFocus();
    if (mode_ == mdVisualisation) return false;
    if (mode_ != mdSuppression) {
        // The monthly receipts and the advance of the sides the type has are told by their own words.
        if (type() != QLatin1String("RA") &&
            (!montantSaisi(edMontMoyMensRec) || edMontMoyMensRec->text().contains(QLatin1Char('-')))) {
            montantIncorrect(edMontMoyMensRec);
            return false;
        }
        if (type() != QLatin1String("RR") && (!montantSaisi(edMontAvance) || lire(edMontAvance) < Currency())) {
            montantIncorrect(edMontAvance);
            return false;
        }
        // These five are checked whatever the type, the hidden page included, since Saisie would
        // otherwise read a faulty text as zero without a word.
        for (QLineEdit* e : {edMontMoyMensRec, edEncaisseMax, edFondsMax, edMontMoyMensDep, edMontAvance})
            if (!montantSaisi(e)) {
                e->setFocus();
                avertir(0, QStringLiteral("Montant incorrect : ") + e->text());
                return false;
            }
        if (const Refus r = ControlerSaisie(Saisie(), h_); !r.Ok()) {
            // The refusal names its field by object name, so the names given in the constructor
            // must match those the controls use. An unknown name moves no focus, and the message
            // is still shown.
            if (QWidget* champ = findChild<QWidget*>(r.champ)) champ->setFocus();
            avertir(r.message, r.texte);
            return false;
        }
        // For comfort: the save checks the régisseur again under the establishment's lock.
        const QString nom = cbRegisseur->currentText().trimmed().toUpper();
        // The check is skipped when a stored authorisation keeps its régisseur, who is of course
        // in use by that authorisation itself.
        if (mode_ == mdCreation || nom != h_.RegisseurInitial().NOM()) {
            const QString pris = dm_.TypeRegisseurUtilise(h_, nom);
            if (!pris.isEmpty()) {
                cbRegisseur->setFocus();
                avertir(MessageRegisseurUtilise(type(), pris));
                return false;
            }
        }
        ecranVersHabilitation();
    } else if (h_.TRANSFERE() == QLatin1Char('N') &&
               MessageDlgQOR(QStringLiteral("Confimez-vous la suppression ?"), mtWarning, mbYesNo, 0) != mrYes) {
        // On a no the window closes without deleting. The result is false for the caller of this
        // method, but the dialog still ends as accepted, so the list behind it is read again.
        accept();
        return false;
    }
    // The scope matters for deletion alone. A mixed authorisation loses the side whose button is
    // checked, or the whole with the mixed button; a single-sided one is always deleted whole.
    int portee = psTout;
    if (mode_ == mdSuppression && h_.TypeInitial().ID() == QLatin1String("RRA"))
        portee = rbRecettes->isChecked() ? psRecettes : rbAvances->isChecked() ? psAvances : psTout;
    Enregistrement r;
    try {
        r = dm_.Enregistrer(h_, mode_, portee);
    } catch (const std::exception& e) {
        // The save was rolled back whole; what the server said goes to the log only.
        dm_.Main().Log('I', QString::fromUtf8("LEDR : Impossible de valider la saisie de l'habilitation de régie -> ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmDetailHabilitation.ValiderSaisie"));
        avertir(0, QString::fromUtf8("Impossible de valider l'habilitation de régie. Consultez le journal de "
                                     "l'application pour en savoir plus."));
        return false;
    }
    // The message ouvrir also shows when the deletion of a sent authorisation is asked for. It is
    // told as information and the window closes.
    if (r.message == 72) {
        MessageDlgQOR(dmMain()->GetMessageTexte(72), mtInformation, mbOKOnly, 0);
        accept();
        return false;
    }
    if (!r.Ok()) {
        avertir(r);
        // Changed meanwhile by another workstation: this copy can only be given up.
        if (r.message == 229) btOK->setEnabled(false);
        // Other refusals leave the window open with the entry in place, so it can be corrected and
        // sent again.
        return false;
    }
    // Saved; a régisseur row the server kept is told, it does not undo the save.
    for (const int m : r.avis) dmMain()->GetMessage(m);
    if (mode_ == mdModification)
        MessageDlgQOR(dmMain()->GetMessageTexte(879), mtWarning, mbOKOnly, 0);
    accept();
    return true;
}

// ---- the list ----

TfrmVisuHabilitation::TfrmVisuHabilitation(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHabilitation"));
    // While this is set, the combos' handler and RefreshData return at once, so filling the combos
    // does not start a query for each step.
    chargement_ = true;
    dm_ = std::make_unique<TdmVisuHabilitation>(*dmMain(), ContexteSession());
    try {
        dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8("LEDRIN : erreur à la création du DataModule associé à VisuHabilitation"),
                      QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuHabilitation.Create"));
    }
    // "&Sélectionner" chooses the establishment, the unlabelled box below the type.
    remplirEtablissements(cbSelection, ContexteSession());
    cbSelection->setCurrentIndex(cbSelection->count() > 0 ? 0 : -1);
    cbTri->clear();
    // The first line means no filter on the type: RefreshData passes an empty text for it. For the
    // others the label itself is the filter, so the labels must be those the query expects.
    cbTri->addItem(QStringLiteral("L'ensemble"));
    cbTri->addItems(dm_->LibellesTypes());
    cbTri->setCurrentIndex(0);
    lbTri->setText(QString());
    for (QComboBox* c : {cbSelection, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (chargement_) return;
                    Actualiser();
                    cbSearch->setEnabled(false);
                    cbSearch->hide();
                }));
    ActionMuter = new QAction(QStringLiteral("Muter..."), this);
    AddUserToolAction(ActionMuter);
    connect(ActionMuter, &QAction::triggered, this, guarded([this] { ActionMuterExecute(); }));
    // The window's menu: the template's actions, then the transfer of a cashier.
    if (QMenu* menu = MenuPropre(QStringLiteral("Habilitation de régie"))) {
        menu->addSeparator();
        menu->addAction(ActionMuter);
    }
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    SetColumnToResize(2);
    // Without the scale the list still opens: the user is told, the sureties stay unknown.
    if (!dm_->GetRegCompt(bareme_)) dmMain()->GetMessage(1);
    // Must be cleared before the call below, which would otherwise return without reading
    // anything.
    chargement_ = false;
    RefreshData();
}

TfrmVisuHabilitation::~TfrmVisuHabilitation() {
    // The grid's source is detached before the query is closed, so it does not stay tied to a data
    // set that goes away with dm_.
    dsGrilleVisu->SetDataset(nullptr);
    dm_->qrGrilleVisu.Close();
}

TfrmVisuHabilitation* TfrmVisuHabilitation::ShowCreate(const QString& caption, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuHabilitation>(caption, mode, voSelectionner | voTrier);
}

QString TfrmVisuHabilitation::Etablissement() const { return cbSelection->currentData().toString(); }

void TfrmVisuHabilitation::RefreshData() {
    if (chargement_) return;
    const QString type = cbTri->currentIndex() > 0 ? cbTri->currentText() : QString();
    try {
        // A failed query is logged and the method goes on, so the titles, the hidden columns and
        // the state of the actions are set in every case.
        RelireListe([&] { dm_->InitialiserGrilleVisu(Etablissement(), type); });
    } catch (const std::exception& e) {
        // The columns are set up all the same, over what the failed query left.
        dmMain()->Log('I', QString::fromUtf8("LEDRIN : Erreur lors du rafraîchissement des données des habilitations de régie"),
                      QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuHabilitation.RefreshData"));
    }
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"Id", "Régisseur", "Objet", "Type", "Durée", "TRANSFERE", "Indication de transfert"};
    // Titles go by position: the query must keep returning its seven columns in this order.
    // Columns 0 and 5 are hidden but still read by other methods, the flag through its field name.
    for (int c = 0; c < 7; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    DBGrid_VisuListe->horizontalHeader()->setSectionHidden(0, true);
    // The flag reads "Oui" / "Non".
    DBGrid_VisuListe->horizontalHeader()->setSectionHidden(5, true);
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuHabilitation::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite;
    const bool lignes = dm_->qrGrilleVisu.Active() && !dm_->qrGrilleVisu.IsEmpty();
    ActionAjouter->setEnabled(rw);
    ActionModifier->setEnabled(rw && lignes);
    ActionSupprimer->setEnabled(rw && lignes);
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    // A change of régisseur is offered for a sent authorisation only. The test on lignes comes
    // first, so the field is not read when the list has no row.
    ActionMuter->setEnabled(rw && lignes &&
                            dm_->qrGrilleVisu.FieldByName(QStringLiteral("TRANSFERE")).AsString().trimmed() == QLatin1String("O"));
}

void TfrmVisuHabilitation::Print() {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    try {
        TdmDocumentsVavuv documents(*dmMain(), ContexteSession());
        const auto fiche = documents.Fiche(id);
        // No sheet means that the authorisation could not be read, perhaps because it has gone
        // since the list was loaded.
        if (!fiche) {
            dmMain()->GetMessage(2);
            return;
        }
        auto rapport = RapportFiche(*fiche, ModeSEPA, ContexteSession().codeMetropole);
        // When this function is set it receives the report in place of the preview dialog.
        if (apercuFiche) {
            apercuFiche(*rapport);
            return;
        }
        report::ui::PreviewDialog apercu(*rapport, rapport->render(), this);
        apercu.setWindowTitle(rapport->title());
        apercu.showMaximized();
        apercu.exec();
    } catch (const std::exception& e) {
        dmMain()->Log('I', QString::fromUtf8("LEDRIN : Erreur lors de l'édition de l'habilitation: ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuHabilitation.Print"));
        // Logged, then thrown again, so the caller still learns that the printing failed.
        throw;
    }
}

void TfrmVisuHabilitation::ActionMuterExecute() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    THabilVavuv h;
    h.SetBareme(&bareme_);
    // The record is read afresh and not taken from the list, whose row may be older than what
    // another workstation has saved.
    if (!dm_->Charger(id, h)) {
        dmMain()->GetMessage(2);  // an error of the base
        return;
    }
    TfrmDetailMutation d(*dm_, h, ContexteSession(), this);
    if (ExecuterDialogue(d) != QDialog::Accepted) return;
    RefreshData();
    // Reading the list again loses the current row, so it is found again by its identifier.
    Positionner(id);
}

void TfrmVisuHabilitation::ouvrir(int mode) {
    // The handlers check the access again: an action may have stayed enabled.
    if (mode != mdVisualisation && FormMode() != fmReadWrite) return;
    THabilVavuv h;
    h.SetBareme(&bareme_);
    if (mode != mdCreation) {
        const std::int64_t id = GetIdCourant();
        if (id <= 0) return;
        // Only the identifier is set; ShowCreateModal does the reading.
        h.SetID(QString::number(id));
    }
    // Tells the refusal before a window is opened. It relies on the list's row, which may be out
    // of date; btOKClick handles the same message if it comes from the save.
    if (mode == mdSuppression &&
        dm_->qrGrilleVisu.FieldByName(QStringLiteral("TRANSFERE")).AsString().trimmed() == QLatin1String("O")) {
        // What the cash office received is ended by its closing, never deleted.
        MessageDlgQOR(dmMain()->GetMessageTexte(72), mtInformation, mbOKOnly, 0);
        return;
    }
    const auto montrer = [&] { return TfrmDetailHabilitation::ShowCreateModal(*dm_, h, mode, ContexteSession(), this); };
    int r = QDialog::Rejected;
    if (mode == mdCreation) {
        // An error during a creation is left to the caller, while in the other modes it is logged
        // here and goes no further.
        r = montrer();
    } else {
        try {
            r = montrer();
        } catch (const std::exception& e) {
            // Logged only: the detail window has told the user what it could.
            CloseFailedTransaction();
            dmMain()->Log('I',
                          QString::fromUtf8("LEDRIN : Erreur lors de l'affichage de la fiche détail d'une habilitation de régie"),
                          QString::fromUtf8(e.what()) + (mode == mdSuppression ? QStringLiteral(" TfrmVisuHabilitation.Delete")
                                                                               : QStringLiteral(" TfrmVisuHabilitation.Modify")));
            return;
        }
    }
    if (r != QDialog::Accepted || mode == mdVisualisation) return;
    RefreshData();
    // After a creation the identifier is the one the object has received meanwhile; without one
    // there is no row to go to.
    if (!h.ID().isEmpty()) Positionner(h.ID().toLongLong());
}

void TfrmVisuHabilitation::Add() { ouvrir(mdCreation); }
void TfrmVisuHabilitation::Modify() { ouvrir(mdModification); }
void TfrmVisuHabilitation::View() { ouvrir(mdVisualisation); }
void TfrmVisuHabilitation::Delete() { ouvrir(mdSuppression); }

// ---- the change of régisseur ----

TfrmDetailMutation::TfrmDetailMutation(TdmVisuHabilitation& dm, THabilVavuv& habilitation, const SessionContext& contexte,
                                       QWidget* parent)
    : QDialog(parent), dm_(dm), h_(habilitation) {
    setObjectName(QStringLiteral("frmDetailMutation"));
    setWindowTitle(QStringLiteral("Saisie d'une mutation"));
    auto* l = new QVBoxLayout(this);
    // What changes hands, shown and never edited.
    const auto lecture = [this](const char* nom, const QString& texte) { return champLecture(this, nom, texte); };
    edEtablissement = lecture("edEtablissement", h_.Etablissement().PATRONYME);
    edObjet = lecture("edObjet", h_.OBJET());
    edType = lecture("edType", h_.Type().LIBELLE());
    auto* haut = new QFormLayout;
    haut->addRow(QStringLiteral("Etablissement"), edEtablissement);
    haut->addRow(QStringLiteral("Objet"), edObjet);
    haut->addRow(QStringLiteral("Type"), edType);
    l->addLayout(haut);
    // A change already recorded is shown as it was recorded: the previous régisseur hands over to the
    // current one on the change's date.
    const bool enregistree = h_.DATE_MUTATION().isValid();
    edOldNom = lecture("edOldNom", enregistree ? h_.RegisseurPrecedent().NOM() : h_.Regisseur().NOM());
    dtpDateMutation = new QDateEdit(enregistree ? h_.DATE_MUTATION() : contexte.dateTravail, this);
    cbNewNom = new QComboBox(this);
    // A name is kept in capitals, as it is typed.
    BrancherRechercheCombo(cbNewNom, CasseRecherche::Capitales);
    edNewGrade = new QLineEdit(this);
    TLimiteSaisie::Poser(cbNewNom->lineEdit(), kLongueurNomSet, QStringLiteral("Le nom du régisseur"));
    TLimiteSaisie::Poser(edNewGrade, kLongueurNomSet, QStringLiteral("Le grade"));
    if (!dm_.GetRegisseurs(h_, candidats_)) dmMain()->GetMessage(3);
    // The lines and candidats_ share their indexes, which the grade handler and btOKClick rely on.
    // Sorting the combo or adding a line to it would pair a name with another régisseur's grade
    // and identifier.
    for (int i = 0; i < candidats_.Count(); ++i) cbNewNom->addItem(candidats_.Regisseur(i).NOM());
    // The first line added to an empty combo becomes the current one. It is cleared so that no
    // successor is proposed by default, and the handler that fills the grade is connected only
    // afterwards.
    cbNewNom->setCurrentIndex(-1);
    cbNewNom->setCurrentText(QString());
    connect(cbNewNom, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                edNewGrade->setText(i >= 0 && i < candidats_.Count() ? candidats_.Regisseur(i).GRADE() : QString());
            }));
    if (enregistree) {
        cbNewNom->setCurrentIndex(cbNewNom->findText(h_.Regisseur().NOM(), Qt::MatchFixedString));
        if (cbNewNom->currentIndex() < 0) cbNewNom->setCurrentText(h_.Regisseur().NOM());
        // Written after the line is chosen, because choosing it puts in the candidate's grade. The
        // grade recorded with the authorisation has the last word.
        edNewGrade->setText(h_.Regisseur().GRADE());
    }
    auto* remise = new QGroupBox(QStringLiteral("Remise de service"), this);
    auto* fr = new QFormLayout(remise);
    fr->addRow(QStringLiteral("Ancien régisseur"), edOldNom);
    fr->addRow(QStringLiteral("Date"), dtpDateMutation);
    l->addWidget(remise);
    auto* nouveau = new QGroupBox(QString::fromUtf8("Nouveau régisseur"), this);
    auto* fn = new QFormLayout(nouveau);
    fn->addRow(QStringLiteral("Nom"), cbNewNom);
    fn->addRow(QStringLiteral("Grade"), edNewGrade);
    l->addWidget(nouveau);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    btAide = new QPushButton(QStringLiteral("Aide"), this);
    // Otherwise Qt could make this the button that Enter presses.
    btAide->setAutoDefault(false);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    b->addWidget(btAide);
    l->addLayout(b);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(715); }));
}

bool TfrmDetailMutation::btOKClick() {
    const QString tag = QStringLiteral("TfrmDetailMutation.ValiderSaisie");
    Enregistrement r;
    try {
        // A line of the list is its régisseur; a name that matches no line is a new one.
        const int ligne = cbNewNom->findText(cbNewNom->currentText().trimmed(), Qt::MatchFixedString);
        const QString choisi = ligne >= 0 && ligne < candidats_.Count() ? candidats_.Regisseur(ligne).ID() : QString();
        r = dm_.Muter(h_, cbNewNom->currentText(), edNewGrade->text(), dtpDateMutation->date(), choisi);
    } catch (const std::exception& e) {
        // The save rolled back; its cause goes to the log, the user gets the program's words.
        dm_.Main().Log('I', QString::fromUtf8("LEDR : Impossible de valider la mutation de de régisseur -> ") +
                                QString::fromUtf8(e.what()), tag);
        avertir(230);
        return false;
    }
    // Caught before the general refusal: the cause goes to the log and the user gets message 231
    // in its place. The window stays open.
    if (r.message == 384) {
        dm_.Main().Log('I', QString::fromUtf8("LEDR : Tentative de duplication d'identifiant régisseur -> ") +
                                dm_.Main().GetMessageTexte(384), tag);
        avertir(231);
        return false;
    }
    if (!r.Ok()) {
        avertir(r);
        // The field to correct, its text selected.
        if (r.message == 225) {
            dtpDateMutation->setFocus();
        } else if (r.message == 226 || r.message == 241) {
            cbNewNom->setFocus();
            cbNewNom->lineEdit()->selectAll();
        }
        // As in the detail window, 229 means the authorisation was changed elsewhere, so this copy
        // can no longer be saved.
        if (r.message == 229) btOK->setEnabled(false);
        return false;
    }
    accept();
    return true;
}

// ---- the closing list ----

TfrmVisuCloture::TfrmVisuCloture(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuCloture"));
    dm_ = std::make_unique<TdmVisuHabilitation>(*dmMain(), ContexteSession());
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    ActionValiderCloture = new QAction(QStringLiteral("&Valider..."), this);
    AppliquerConseil(ActionValiderCloture, QString::fromUtf8("Valider|Valider la clôture"));
    AddUserToolAction(ActionValiderCloture);
    // The closings of one of the user's establishments, the first chosen; the search box is not offered.
    chargement_ = true;
    remplirEtablissements(cbSelection, ContexteSession());
    // The current line also decides what RefreshData reads. An empty combo gives an empty
    // identifier.
    cbSelection->setCurrentIndex(cbSelection->count() > 0 ? 0 : -1);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (chargement_) return;
                Actualiser();
                cbSearch->setEnabled(false);
                cbSearch->hide();
            }));
    chargement_ = false;
    // A closing is only modified and validated here: the template's other document actions are not offered.
    MenuPropre(QStringLiteral("Clôture de régie"),
               {ActionModifier, ActionValiderCloture, ActionSeparateur3, ActionActualiser});
    // The grid's pop-up menu offers the same actions as the window's menu.
    for (QAction* a : DBGrid_VisuListe->actions()) DBGrid_VisuListe->removeAction(a);
    DBGrid_VisuListe->addActions({ActionModifier, ActionValiderCloture, ActionSeparateur3, ActionActualiser});
    SetHelpContext(730);
    connect(ActionValiderCloture, &QAction::triggered, this, guarded([this] {
                if (FormMode() != fmReadWrite) return;
                THabilVavuv h;
                // The authorisation is read again before it is judged, as the list may show an
                // older state.
                if (!charger(h)) return;
                if (!h.DATE_CLOTURE().isValid()) {
                    avertir(62);
                } else {
                    TfrmAssistValidCloture w(*dm_, h, this);
                    // The wizard opens only if its first control passes. The list is read again
                    // afterwards in each of these cases, also when only message 62 was shown.
                    if (w.ControlePage0()) ExecuterDialogue(w);
                }
                RefreshData();
            }));
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    SetColumnToResize(2);
    RefreshData();
}

TfrmVisuCloture::~TfrmVisuCloture() {
    // Same order as in the other list: detach the grid's source, then close the query.
    dsGrilleVisu->SetDataset(nullptr);
    dm_->qrGrilleVisu.Close();
}

TfrmVisuCloture* TfrmVisuCloture::ShowCreate(const QString& caption, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuCloture>(caption, mode, voSelectionner);
}

void TfrmVisuCloture::RefreshData() {
    if (chargement_) return;
    try {
        RelireListe([&] { dm_->InitialiserGrilleCloture(cbSelection->currentData().toString()); });
    } catch (const std::exception& e) {
        dmMain()->Log('I', QString::fromUtf8("LEDRIN : Erreur lors du rafraîchissement des clôtures de régie"),
                      QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuCloture.RefreshData"));
    }
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"Habilitation_id", "Régisseur", "Objet", "Type", "Date de clôture", "Transfere", "Valide"};
    // Positions again: the query for the closings must return its seven columns in this order, the
    // identifier first and the two flags last.
    for (int c = 0; c < 7; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    // The two flags only decide what the actions allow.
    for (int c : {0, 5, 6}) DBGrid_VisuListe->horizontalHeader()->setSectionHidden(c, true);
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuCloture::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite;
    const bool lignes = dm_->qrGrilleVisu.Active() && !dm_->qrGrilleVisu.IsEmpty();
    ActionAjouter->setVisible(false);
    ActionAjouter->setEnabled(false);
    ActionSupprimer->setVisible(false);
    ActionSupprimer->setEnabled(false);
    // A closing date is entered only on a sent authorisation whose closing is not validated yet.
    const bool modifiable = lignes && dm_->qrGrilleVisu.FieldByName(QStringLiteral("TRANSFERE")).AsString() == QLatin1String("O") &&
                            dm_->qrGrilleVisu.FieldByName(QStringLiteral("VALIDATION_CLOTURE")).AsString() != QLatin1String("O");
    // Nothing is viewed or printed from this list; outside read-write access a closing is neither
    // dated nor validated, so those actions are not shown at all.
    for (QAction* a : {ActionVisualiser, ActionImprimer, ActionSeparateur2}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    ActionModifier->setVisible(rw);
    ActionValiderCloture->setVisible(rw);
    ActionModifier->setEnabled(rw && modifiable);
    // Enabled on any row, even one without a closing date; the handler then answers with message
    // 62.
    ActionValiderCloture->setEnabled(rw && lignes);
}

bool TfrmVisuCloture::charger(THabilVavuv& h) {
    const std::int64_t id = GetIdCourant();
    // False both when no row is current and when the reading fails, so the callers cannot tell one
    // from the other.
    return id > 0 && dm_->Charger(id, h);
}

Enregistrement TfrmVisuCloture::Cloturer(QDate date) {
    // This method and the next do the work without a dialog: they return message numbers, 249
    // without write access and 2 when the authorisation cannot be read, and leave the showing to
    // the caller.
    if (FormMode() != fmReadWrite) return {249, {}};
    THabilVavuv h;
    if (!charger(h)) return {2, {}};
    return dm_->Cloturer(h, date);
}

Enregistrement TfrmVisuCloture::Valider() {
    if (FormMode() != fmReadWrite) return {249, {}};
    THabilVavuv h;
    if (!charger(h)) return {2, {}};
    return dm_->ValiderCloture(h);
}

void TfrmVisuCloture::Modify() {
    if (FormMode() != fmReadWrite) return;
    THabilVavuv h;
    if (!charger(h)) return;
    // Judged on the record just read, not on the row. If another workstation has validated the
    // closing meanwhile, the list is out of date, hence the new reading.
    if (h.TRANSFERE() != QLatin1Char('O') || h.VALIDATION_CLOTURE() == QLatin1Char('O')) {
        avertir(63);
        RefreshData();
        return;
    }
    QDialog d(this);
    d.setObjectName(QStringLiteral("frmDetailVisaDFIP"));
    d.setWindowTitle(QStringLiteral("Saisie d'une clôture de régie"));
    auto* f = new QFormLayout(&d);
    // What is being closed, shown and never edited.
    const auto lecture = [&](const char* nom, const QString& texte) { return champLecture(&d, nom, texte); };
    f->addRow(QStringLiteral("Etablissement"),
              lecture("edtEtablissement", h.Etablissement().ETABLISSEMENT_ID + QStringLiteral(" - ") + h.Etablissement().PATRONYME));
    f->addRow(QString::fromUtf8("Régisseur"), lecture("edtRegisseur", h.Regisseur().NOM()));
    f->addRow(QStringLiteral("Objet"), lecture("edtObjet", h.OBJET()));
    f->addRow(QStringLiteral("Type"), lecture("edtType", h.Type().LIBELLE()));
    auto* dtpDate = new QDateEdit(h.DATE_CLOTURE().isValid() ? h.DATE_CLOTURE() : ContexteSession().dateTravail, &d);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    // The last day that can be chosen is 31 December of the exercise; Qt brings a later date
    // already in the field back to it.
    dtpDate->setMaximumDate(QDate(ContexteSession().anneeExercice, 12, 31));
    auto* ok = new QPushButton(QStringLiteral("OK"), &d);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), &d);
    auto* aide = new QPushButton(QStringLiteral("Aide"), &d);
    aide->setObjectName(QStringLiteral("btAide"));
    aide->setAutoDefault(false);
    f->addRow(QString::fromUtf8("Date de clôture de la régie"), dtpDate);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {ok, annuler, aide}) boutons->addWidget(b);
    f->addRow(boutons);
    connect(aide, &QPushButton::clicked, &d, guarded([] { ShowHelpContext(731); }));
    connect(annuler, &QPushButton::clicked, &d, &QDialog::reject);
    // The handler captures the local variables by reference. That holds because ExecuterDialogue
    // runs the dialog to its end within this method.
    connect(ok, &QPushButton::clicked, &d, guarded([&] {
                // The date is checked before the confirmation is asked; the save checks it again.
                if (dtpDate->date() < ContexteSession().dateTravail) {
                    avertir(58);
                    dtpDate->setFocus();
                    return;
                }
                if (dtpDate->date() > QDate(ContexteSession().anneeExercice, 12, 31)) {
                    avertir(0, QString::fromUtf8("La date de clôture de régie doit appartenir à l'exercice"));
                    dtpDate->setFocus();
                    return;
                }
                // The question asked depends on the side being closed: 59 for receipts, 60 for
                // advances, 61 for the rest.
                const int question = h.IsVavuvRecettes() ? 59 : h.IsVavuvAvances() ? 60 : 61;
                if (MessageDlgQOR(dmMain()->GetMessageTexte(question), mtConfirmation, mbYesNo, 0) != mrYes) {
                    // A no gives up the whole entry, not just the confirmation: the dialog closes
                    // and nothing is saved.
                    d.reject();
                    return;
                }
                Enregistrement r;
                try {
                    r = dm_->Cloturer(h, dtpDate->date());
                } catch (const std::exception& e) {
                    // Told by the application's handler; the log keeps what failed.
                    dmMain()->Log('E', QString::fromUtf8("LEDRIN : Erreur lors de la mise à jour des documents des clôtures de régie."),
                                  QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuCloture.Modify"));
                    throw;
                }
                if (!r.Ok()) {
                    avertir(r);
                    // The copy is out of date, so OK is disabled; for the other refusals the date
                    // can be corrected and sent again.
                    if (r.message == 229) ok->setEnabled(false);
                    return;
                }
                d.accept();
            }));
    ExecuterDialogue(d);
    // Done on a cancel too, so the list shows what has been saved meanwhile.
    RefreshData();
}

void RegisterAuthorisationWindows() {
    // The names must be those of the application's actions. The mode passed on becomes the
    // window's access, which decides whether its entry actions are enabled.
    TMainForm::RegisterOpener(QStringLiteral("ActionHabilitation"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuHabilitation::ShowCreate(action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionCloture"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuCloture::ShowCreate(action.windowCaption, mode);
    });
    RegisterDocumentsWindow();
}

}  // namespace qor::ledrin::cash_office_rights
