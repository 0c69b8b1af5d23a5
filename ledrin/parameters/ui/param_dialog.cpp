/*
 * Builds the tabbed form shared by the establishment parameter dialogs, fills it from stored
 * values and turns what was typed back into one record to save. The constructor creates the
 * widgets, then ChargerCommun must run before the checks, because handlers and checks read the
 * stored values it keeps. OK runs ControlerSaisie, then ValiderSaisie, both overridden by the
 * derived dialog. The check methods also resolve account ids into members, and
 * RemplirSaisieCommune copies those members rather than the combos, so the checks have to come
 * first. ApresEnregistrement then takes the saved lists back or shows the refusal.
 */
#include "ledrin/parameters/ui/param_dialog.h"

#include <QKeyEvent>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/parameters/ui/due_date_dialog.h"
#include "ledrin/parameters/ui/liaison_dialog.h"
#include "framework/ui/search_combo.h"

namespace qor::ledrin::parameters {

namespace {

// Text of item 0 in the keeper combo, stored there with id -1. ControleCompteDepot refuses it as a
// title, so a new keeper must be given a real one.
const QString kNouvelIntitule = QStringLiteral("Nouvel intitulé");

// The edit is returned without a parent; the layout it is added to gives it one. The upper-casing
// listens to textEdited, which QLineEdit emits for the user's typing but not for setText, so the
// handler's own setText does not call it again.
QLineEdit* champ(int longueur, bool majuscules = false) {
    auto* e = new QLineEdit;
    e->setMaxLength(longueur);
    if (majuscules)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the caret to the end, so its position is saved and put back; otherwise
            // a letter typed in the middle of a word would throw the caret to its end.
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    return e;
}

// The bank fields' edit masks: digits ("0") and letters or digits ("n") that may be left blank, so
// that a value typed in part stays in the field for its check to name; the blank is a space, as the
// identifiers are printed. The literals the RIB and the ICS keep are part of their text.
const QString kMasqueRib = QStringLiteral("00000 00000 nnnnnnnnnnn 00; ");
const QString kMasqueRibEtranger = QStringLiteral("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn; ");
// 27 positions, the length of a French IBAN; the foreign mask below allows 34, the longest an IBAN
// can be. The ">" turns the letters that follow it into capitals.
const QString kMasqueIban = QStringLiteral(">nnnn nnnn nnnn nnnn nnnn nnnn nnn; ");
const QString kMasqueIbanEtranger = QStringLiteral(">nnnn nnnn nnnn nnnn nnnn nnnn nnnn nnnn nn; ");
// Thirteen columns: "FR", two digits, "ESD", then six letters or digits. The backslashes keep the
// letters literal; without one, "D" would be read as a mask character for a digit. medICSChange
// counts on these columns when it cuts the text at 2 and 7.
const QString kMasqueIcs = QStringLiteral("\\F\\R00\\E\\S\\D>nnnnnn; ");

// Clicking into an empty bank field puts the caret at its start (after the fixed "FR" of the ICS).
class CaretSaisie : public QObject {
  public:
    // The filter is a child of the edit it watches and is destroyed with it, so callers can create
    // one with a bare new and keep no pointer.
    CaretSaisie(QLineEdit* e, int position) : QObject(e), edit_(e), position_(position) { e->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* ev) override {
        // The filter sees the click before the edit has handled it, so moving the caret at once
        // would be undone. The zero timer moves it on the next turn of the event loop, and using
        // the edit as context drops the call if the edit is gone by then.
        if (o == edit_ && ev->type() == QEvent::MouseButtonRelease && vide())
            QTimer::singleShot(0, edit_, [e = edit_, p = position_] { e->setCursorPosition(p); });
        // False lets the edit handle the event as usual; true would swallow the click.
        return false;
    }

  private:
    // A caret position above 0 marks the ICS, whose mask keeps its fixed letters in the text even
    // when nothing was typed. A plain test for an empty text would fail there, so IcsVide judges
    // the displayed text instead.
    bool vide() const {
        return position_ > 0 ? IcsVide(edit_->displayText()) : NormaliserIdentifiantBancaire(edit_->text()).isEmpty();
    }
    QLineEdit* edit_;
    int position_;
};

QComboBox* comboCompte() {
    auto* c = new QComboBox;
    BrancherRechercheCombo(c);
    c->setMinimumWidth(300);
    return c;
}

// Judges the text, not the index: an account typed by hand may have no selected item and still not
// be blank.
bool vide(const QComboBox* c) { return c->currentText().trimmed().isEmpty(); }

// The id of the account a combo names at validation: -1 when empty.
std::int64_t idCompte(QComboBox* c) {
    if (vide(c)) return -1;
    // Text typed without picking from the list can leave the index at -1, so the item is then
    // looked up by its text. No match gives -1, the same result as a blank combo, which is why
    // callers run ControleCompteCombo first.
    const int i = c->currentIndex() >= 0 ? c->currentIndex() : ChercherDansCombo(c, c->currentText().trimmed());
    return i < 0 ? -1 : c->itemData(i).toLongLong();
}

void messageAvertissement(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
// Any answer other than Yes counts as a refusal, including a closed message box.
bool confirmation(const QString& texte) { return MessageDlgQOR(texte, mtConfirmation, mbYesNo, 0) == mrYes; }

// The catalogue's wording wins; the text given in the code serves when the catalogue returns an
// empty one for that number.
QString libelleCatalogue(const TdmMain& dm, int numero, const QString& defaut) {
    const QString t = dm.GetMessageTexte(numero);
    return t.isEmpty() ? defaut : t;
}

}  // namespace

QLineEdit* TfrmParamCommun::Champ(int longueur, bool majuscules) { return champ(longueur, majuscules); }

// Sets no mask: AppliquerMasques does that at loading, once the country mode is to be read.
// `caret` is 0 for a field with no fixed prefix and 2 for the ICS, and a value above 0 also
// selects the ICS test for emptiness.
QLineEdit* TfrmParamCommun::ChampBancaire(int caret) {
    auto* e = new QLineEdit;
    new CaretSaisie(e, caret);
    return e;
}

void TfrmParamCommun::MasquerRib(QLineEdit* e, bool etranger) { e->setInputMask(etranger ? kMasqueRibEtranger : kMasqueRib); }

// Must run before the bank fields are filled, since QLineEdit fits the text it is given to the
// mask in force. The mode 'E' selects the longer foreign masks for the RIB and both IBANs; the ICS
// has one mask in both cases.
void TfrmParamCommun::AppliquerMasques() {
    const bool etranger = CodeMetropole == QLatin1Char('E');
    MasquerRib(medRibTresor, etranger);
    medIban->setInputMask(etranger ? kMasqueIbanEtranger : kMasqueIban);
    medIbanTeneurCompte->setInputMask(etranger ? kMasqueIbanEtranger : kMasqueIban);
    medICS->setInputMask(kMasqueIcs);
}

// displayText keeps unfilled positions as spaces, while text() drops them. Each part of the ICS
// therefore stays in its column: with one digit missing after "FR", "ESD" still starts at column
// 4.
QString TfrmParamCommun::IcsSaisi() const { return medICS->displayText(); }
QComboBox* TfrmParamCommun::ComboCompte() { return comboCompte(); }
void TfrmParamCommun::Avertir(const QString& texte) { messageAvertissement(texte); }
bool TfrmParamCommun::Confirmer(const QString& texte) { return confirmation(texte); }
QString TfrmParamCommun::TexteCatalogue(int numero, const QString& defaut) const {
    return libelleCatalogue(dm_, numero, defaut);
}
const QString& TfrmParamCommun::NouvelIntitule() { return kNouvelIntitule; }

// QLineEdit cuts a text longer than its limit, so the limit is raised before the text is set. A
// stored name of 35 characters in a field of 30 raises the limit to 35, and it stays there for
// later typing.
void TfrmParamCommun::Montrer(QLineEdit* e, const QString& texte) {
    // A stored value longer than the field allows is shown whole: saving it back never cuts it.
    if (texte.size() > e->maxLength()) e->setMaxLength(static_cast<int>(texte.size()));
    e->setText(texte);
}

TfrmParamCommun::TfrmParamCommun(TdmMain& dm, const SessionContext& contexte, TFormMode mode, bool agence,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), contexte_(contexte), mode_(mode), agence_(agence) {
    // A partial record: just the two ids are filled here. MainQueries receives its address in the
    // later calls, so it has to live as long as the dialog.
    etablissement_.ETABLISSEMENT_ID = contexte_.etablissementId;
    etablissement_.AGENCE_ID = contexte_.agence;
    // One help context per tab, in tab order, because pcParamChange indexes this array with the
    // tab number. Moving or inserting a tab means changing both lists.
    aides_ = agence ? std::array<int, 6>{{921, 922, 923, 925, 926, 924}} : std::array<int, 6>{{931, 933, 934, 935, 936, 932}};
    contexteAide_ = aides_[0];
    construire(agence);
}

// Runs inside the constructor, when the derived part of the dialog does not exist yet, so it must
// not call a virtual method and expect the derived answer. The handlers that do so are merely
// connected here and run later.
void TfrmParamCommun::construire(bool agence) {
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QFormLayout;
    edNumAgence = champ(8);
    edNumAgence->setReadOnly(true);
    edNumAgence->setEnabled(false);
    edPatronyme = champ(30);
    haut->addRow(QStringLiteral("Numéro"), edNumAgence);
    haut->addRow(QStringLiteral("Patronyme"), edPatronyme);
    racine->addLayout(haut);
    pcParam = new QTabWidget(this);
    racine->addWidget(pcParam);

    // Informations générales
    tsInfoGenerales = new QWidget;
    auto* ig = new QGridLayout(tsInfoGenerales);
    auto* fa = new QFormLayout;
    edAdresse1 = champ(40);
    edAdresse2 = champ(40);
    edCodePostal = champ(5);
    edVille = champ(30);
    edTelephone = champ(20);
    edTelecopie = champ(20);
    edEmail = champ(60);
    fa->addRow(QStringLiteral("Adresse"), edAdresse1);
    fa->addRow(QString(), edAdresse2);
    fa->addRow(QStringLiteral("Code postal"), edCodePostal);
    fa->addRow(QStringLiteral("Ville"), edVille);
    fa->addRow(QStringLiteral("Téléphone"), edTelephone);
    fa->addRow(QStringLiteral("Télécopie"), edTelecopie);
    fa->addRow(QStringLiteral("E-Mail"), edEmail);
    ig->addLayout(fa, 0, 0);
    // Added empty beside the address. Like the other layouts kept in members, it gives code
    // outside this method a place to add widgets without rebuilding the tab.
    colonneInfos_ = new QVBoxLayout;
    ig->addLayout(colonneInfos_, 0, 1);
    responsables_ = new QFormLayout;
    edChefEtab = champ(30);
    edNomComptable = champ(30);
    edPatronymeAbrege = champ(13, true);
    responsables_->addRow(QStringLiteral("Chef d'établissement"), edChefEtab);
    responsables_->addRow(agence ? QStringLiteral("Nom agent comptable") : QStringLiteral("Nom agent  comptable"),
                          edNomComptable);
    responsables_->addRow(QStringLiteral("Patronyme abrégé"), edPatronymeAbrege);
    ig->addLayout(responsables_, 1, 0);
    gbCollectivite = new QGroupBox(QStringLiteral("Collectivité de rattachement"));
    auto* fc = new QGridLayout(gbCollectivite);
    rbDepartement = new QRadioButton(QStringLiteral("Département"));
    rbRegion = new QRadioButton(QStringLiteral("Région"));
    rbAutreCollectivite = new QRadioButton(QStringLiteral("Autre"));
    edCollectivite = champ(15);
    cbLibelle = new QComboBox;
    cbLibelle->setMinimumWidth(220);
    fc->addWidget(rbDepartement, 0, 0);
    fc->addWidget(rbRegion, 0, 1);
    fc->addWidget(rbAutreCollectivite, 0, 2);
    fc->addWidget(edCollectivite, 0, 3);
    fc->addWidget(new QLabel(QStringLiteral("Libellé")), 1, 0);
    fc->addWidget(cbLibelle, 1, 1, 1, 3);
    ig->addWidget(gbCollectivite, 1, 1);
    pcParam->addTab(tsInfoGenerales, QStringLiteral("Informations générales"));

    // Compte dépôt
    tsCompteDepot = new QWidget;
    auto* cd = new QVBoxLayout(tsCompteDepot);
    colonneDepot_ = cd;
    auto* gt = new QGroupBox(QStringLiteral(" Trésor "));
    auto* ft = new QFormLayout(gt);
    medIban = ChampBancaire();
    edBic = champ(11, true);
    new CaretSaisie(edBic, 0);
    medRibTresor = ChampBancaire();
    edTitulaire = champ(30);
    edCompensation = champ(13);
    edGuichetBdF = champ(5);
    edCodeRemettant = champ(4);
    medICS = ChampBancaire(2);
    ft->addRow(QStringLiteral("I.B.A.N."), medIban);
    ft->addRow(QStringLiteral("B.I.C."), edBic);
    ft->addRow(QStringLiteral("R.I.B."), medRibTresor);
    ft->addRow(QStringLiteral("Titulaire"), edTitulaire);
    ft->addRow(QStringLiteral("Lieu de compensation"), edCompensation);
    ft->addRow(QStringLiteral("Guichet Banque de France"), edGuichetBdF);
    ft->addRow(QStringLiteral("Code remettant"), edCodeRemettant);
    ft->addRow(QStringLiteral("ICS"), medICS);
    cd->addWidget(gt);
    auto* gk = new QGroupBox(QStringLiteral("Teneur de compte"));
    auto* fk = new QFormLayout(gk);
    cbIntitule = new QComboBox;
    BrancherRechercheCombo(cbIntitule);
    // QComboBox has no line edit until it is editable, so this has to follow the call that sets up
    // the search; before it, lineEdit() would be null.
    cbIntitule->lineEdit()->setMaxLength(45);
    medIbanTeneurCompte = ChampBancaire();
    edCodique = champ(7);
    fk->addRow(QStringLiteral("Intitulé"), cbIntitule);
    fk->addRow(QStringLiteral("I.B.A.N"), medIbanTeneurCompte);
    fk->addRow(QStringLiteral("Codique"), edCodique);
    cd->addWidget(gk);
    pcParam->addTab(tsCompteDepot, QStringLiteral("Compte dépôt"));

    // Encaissements
    tsEncaissements = new QWidget;
    auto* en = new QVBoxLayout(tsEncaissements);
    auto* gb = new QGroupBox(QStringLiteral("Bordereaux chèques"));
    auto* gg = new QGridLayout(gb);
    gg->addWidget(new QLabel(QStringLiteral("Compte")), 0, 1);
    gg->addWidget(new QLabel(QStringLiteral("Nb Max")), 0, 2);
    chbTresor = new QCheckBox(QStringLiteral("Trésor"));
    chbCarte = new QCheckBox(QStringLiteral("Carte bancaire"));
    chbCCP = new QCheckBox(QStringLiteral("CCP"));
    cbCompteTresor = comboCompte();
    cbCompteCarte = comboCompte();
    cbCompteCCP = comboCompte();
    speNBTresor = new QSpinBox;
    speNBTresor->setRange(0, 200);
    speNBCarte = new QSpinBox;
    speNBCarte->setRange(0, 10000);
    speNBCCP = new QSpinBox;
    speNBCCP->setRange(0, 10000);
    // The order of the rows is a contract: the index captured below is the number
    // chbBordereauClick turns back into the same box, combo and counter, with 0 for Trésor, 1 for
    // card and 2 for CCP.
    const std::array<std::tuple<QCheckBox*, QComboBox*, QSpinBox*>, 3> lignes{
        {{chbTresor, cbCompteTresor, speNBTresor}, {chbCarte, cbCompteCarte, speNBCarte}, {chbCCP, cbCompteCCP, speNBCCP}}};
    for (int i = 0; i < 3; ++i) {
        auto [b, c, n] = lignes[static_cast<std::size_t>(i)];
        gg->addWidget(b, i + 1, 0);
        gg->addWidget(c, i + 1, 1);
        gg->addWidget(n, i + 1, 2);
        // `toggled` fires for the user and for setChecked alike, so a box ticked at loading fills
        // its combo too. `i` is captured by value because the loop variable is gone when the
        // signal comes.
        connect(b, &QCheckBox::toggled, this, [this, i] { chbBordereauClick(i); });
    }
    // The CCP row is hidden but its widgets exist, so the code that goes through the three rows
    // needs no test for it.
    for (QWidget* w : std::initializer_list<QWidget*>{chbCCP, cbCompteCCP, speNBCCP}) w->setVisible(false);
    en->addWidget(gb);
    colonneEncaissements_ = en;
    pcParam->addTab(tsEncaissements, QStringLiteral("Encaissements"));

    // Prélèvement
    tsPrelevement = new QWidget;
    auto* pr = new QVBoxLayout(tsPrelevement);
    chbGestion_Globalisee = new QCheckBox(QStringLiteral("Ensemble immobilier en gestion globalisée"));
    ChbCategorie_Revenu = new QCheckBox(QStringLiteral("Gestion de la catégorie de revenus"));
    chbPrelevement = new QCheckBox(QStringLiteral("Prélèvement automatique"));
    chbAlerte = new QCheckBox(QStringLiteral("Affichage des alertes prélèvements"));
    for (QCheckBox* b : {chbGestion_Globalisee, ChbCategorie_Revenu, chbPrelevement, chbAlerte}) pr->addWidget(b);
    gbComptesPrelevement = new QGroupBox(QStringLiteral("Comptes du prélèvement"));
    auto* fpr = new QFormLayout(gbComptesPrelevement);
    cbComptePRLAV = comboCompte();
    cbCompteREMB = comboCompte();
    cbComptePRLV = comboCompte();
    cbCompteREJET = comboCompte();
    fpr->addRow(QStringLiteral("Avances"), cbComptePRLAV);
    fpr->addRow(QStringLiteral("Remboursements"), cbCompteREMB);
    fpr->addRow(QStringLiteral("Prélèvements"), cbComptePRLV);
    fpr->addRow(QStringLiteral("Rejets"), cbCompteREJET);
    edMinPrelevement = new TNumberEdit;
    edMinPrelevement->setMaxLength(14);
    edMinPrelevement->SetDecimalCount(contexte_.nbDecimales);
    fpr->addRow(QStringLiteral("Montant minimum pour un prélèvement"), edMinPrelevement);
    pr->addWidget(gbComptesPrelevement);
    gbEcheancier = new QGroupBox(QStringLiteral("Echéancier"));
    auto* ge = new QVBoxLayout(gbEcheancier);
    GrillVisuEcheancier = new QTableWidget(0, 3);
    GrillVisuEcheancier->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Ajustement"), QStringLiteral("Trimestre")});
    GrillVisuEcheancier->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrillVisuEcheancier->setSelectionMode(QAbstractItemView::SingleSelection);
    GrillVisuEcheancier->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrillVisuEcheancier->horizontalHeader()->setStretchLastSection(true);
    ge->addWidget(GrillVisuEcheancier);
    auto* be = new QHBoxLayout;
    btAjouterEcheance = new QPushButton(QStringLiteral("&Ajouter..."));
    btModifierEcheance = new QPushButton(QStringLiteral("&Modifier..."));
    btSupprimerEcheance = new QPushButton(QStringLiteral("&Supprimer..."));
    for (QPushButton* b : {btAjouterEcheance, btModifierEcheance, btSupprimerEcheance}) {
        // In a QDialog, an auto-default button is pressed by Enter. That is switched off here and
        // on the other buttons because keyPressEvent decides what Enter does.
        b->setAutoDefault(false);
        be->addWidget(b);
    }
    ge->addLayout(be);
    pr->addWidget(gbEcheancier);
    gbComptePaiement = new QGroupBox(QStringLiteral("Compte de paiement"));
    auto* fpa = new QFormLayout(gbComptePaiement);
    cbComptePAIEMENT = comboCompte();
    fpa->addRow(QStringLiteral("Remboursements"), cbComptePAIEMENT);
    pr->addWidget(gbComptePaiement);
    pcParam->addTab(tsPrelevement, agence ? QStringLiteral("Prélèvement") : QStringLiteral("Prélèvements"));

    // Télépaiement
    tsTelepaiement = new QWidget;
    auto* tp = new QVBoxLayout(tsTelepaiement);
    chbTelepaiement = new QCheckBox(QStringLiteral("Utilise le télépaiement"));
    tp->addWidget(chbTelepaiement);
    gbComptesTelepaiement = new QGroupBox(QStringLiteral("Comptes du télépaiement"));
    auto* ftp = new QFormLayout(gbComptesTelepaiement);
    cbCompteTelepaiement = comboCompte();
    ftp->addRow(QStringLiteral("Paiement"), cbCompteTelepaiement);
    GrillVisuCptesLiaison = new QTableWidget(0, 3);
    GrillVisuCptesLiaison->setHorizontalHeaderLabels(
        {QStringLiteral("Etablissement"), QStringLiteral("Compte"), QStringLiteral("Libellé")});
    GrillVisuCptesLiaison->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrillVisuCptesLiaison->setSelectionMode(QAbstractItemView::SingleSelection);
    GrillVisuCptesLiaison->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrillVisuCptesLiaison->horizontalHeader()->setStretchLastSection(true);
    ftp->addRow(QStringLiteral("Comptes de liaison"), GrillVisuCptesLiaison);
    auto* bl = new QHBoxLayout;
    btAjoutCpte = new QPushButton(QStringLiteral("&Ajouter..."));
    btSuppCpte = new QPushButton(QStringLiteral("&Supprimer..."));
    for (QPushButton* b : {btAjoutCpte, btSuppCpte}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    ftp->addRow(QString(), bl);
    tp->addWidget(gbComptesTelepaiement);
    tp->addStretch();
    pcParam->addTab(tsTelepaiement, QStringLiteral("Télépaiement"));

    // Autres
    tsAutres = new QWidget;
    auto* au = new QVBoxLayout(tsAutres);
    auto* gd = new QGroupBox(QStringLiteral("Dépenses avant ordonnancement"));
    auto* fd = new QFormLayout(gd);
    cbDiversesDep = comboCompte();
    cbMenuesDep = comboCompte();
    fd->addRow(QStringLiteral("Compte diverses dépenses"), cbDiversesDep);
    fd->addRow(QStringLiteral("Compte menues dépenses"), cbMenuesDep);
    au->addWidget(gd);
    auto* gx = new QGroupBox(QStringLiteral("Paiements de l'exercice antérieur"));
    auto* fx = new QVBoxLayout(gx);
    RdbMethode = new QCheckBox(QStringLiteral("Méthode de l'extourne"));
    RdbMethode->setChecked(true);
    fx->addWidget(RdbMethode);
    // The user cannot reach a box in a disabled group, so it stays ticked as set above;
    // RemplirSaisieCommune still copies its state.
    gx->setEnabled(false);
    au->addWidget(gx);
    au->addStretch();
    pcParam->addTab(tsAutres, QStringLiteral("Autres"));

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btOK = new QPushButton(QStringLiteral("OK"));
    btAnnuler = new QPushButton(QStringLiteral("Annuler"));
    btFermer = new QPushButton(QStringLiteral("Fermer"));
    btAide = new QPushButton(QStringLiteral("Aide"));
    for (QPushButton* b : {btOK, btAnnuler, btFermer, btAide}) {
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    racine->addLayout(boutons);

    // The handlers below are connected once the widgets exist and the tabs are added. Adding the
    // first tab already emits currentChanged, and pcParamChange uses buttons from several tabs.
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(pcParam, &QTabWidget::currentChanged, this, [this](int i) { pcParamChange(i); });
    connect(rbDepartement, &QRadioButton::clicked, this, [this] { choisirCollectivite(SaisieCommune::Collectivite::Departement); });
    connect(rbRegion, &QRadioButton::clicked, this, [this] { choisirCollectivite(SaisieCommune::Collectivite::Region); });
    connect(rbAutreCollectivite, &QRadioButton::clicked, this, [this] { choisirCollectivite(SaisieCommune::Collectivite::Autre); });
    connect(medIban, &QLineEdit::textChanged, this, [this] { medIbanChange(); });
    connect(edTitulaire, &QLineEdit::editingFinished, this, [this] { edTitulaireExit(); });
    // Pads the short codes with zeros when the field is left: a counter typed as 123 becomes
    // 00123, a remitter typed as 7 becomes 0007. A blank field stays blank, so that it does not
    // turn into a row of zeros.
    for (auto [e, n] : {std::pair{edGuichetBdF, 5}, std::pair{edCodeRemettant, 4}})
        connect(e, &QLineEdit::editingFinished, this, [e, n] {
            if (!e->text().trimmed().isEmpty()) e->setText(CompleterGauche(e->text().trimmed(), QStringLiteral("0"), n));
        });
    connect(medICS, &QLineEdit::textChanged, this, [this] { medICSChange(); });
    connect(medICS, &QLineEdit::editingFinished, this, [this] { medICSExit(); });
    connect(cbIntitule, &QComboBox::activated, this, [this] { cbIntituleClick(); });
    connect(chbPrelevement, &QCheckBox::toggled, this, [this] { chbPrelevementClick(); });
    connect(chbGestion_Globalisee, &QCheckBox::toggled, this, [this] { chbGestionGlobaliseeClick(); });
    // `clicked`, unlike `toggled`, is not emitted by setChecked. The handler can thus tick the box
    // again after a refusal without running twice, and loading asks the user nothing, but
    // ChargerCommun must set up the group itself.
    connect(chbTelepaiement, &QCheckBox::clicked, this, [this] { chbTelepaiementClick(); });
    connect(btAjouterEcheance, &QPushButton::clicked, this, [this] { ActionAjouterExecute(); });
    connect(btModifierEcheance, &QPushButton::clicked, this, [this] { ActionModifierExecute(); });
    connect(btSupprimerEcheance, &QPushButton::clicked, this, [this] { ActionSupprimerExecute(); });
    connect(GrillVisuEcheancier, &QTableWidget::cellDoubleClicked, this, [this] { ActionModifierExecute(); });
    connect(btAjoutCpte, &QPushButton::clicked, this, [this] { ActionAjoutCpteExecute(); });
    connect(btSuppCpte, &QPushButton::clicked, this, [this] { ActionSuppCpteExecute(); });
}

// Refills a combo with "number - label" items carrying the account id, and selects `choisi`. An id
// of 0 or less, or one that is not in the list, leaves nothing selected. Signals are blocked so
// that emptying and refilling do not look like a choice by the user.
void TfrmParamCommun::RemplirComptes(QComboBox* combo, const std::vector<TObjCbComptes>& comptes, std::int64_t choisi) {
    const QSignalBlocker b(combo);
    combo->clear();
    for (const TObjCbComptes& c : comptes)
        combo->addItem(c.numero + QStringLiteral(" - ") + c.libelle, QVariant::fromValue<qlonglong>(c.compteCgId));
    int index = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (choisi > 0 && combo->itemData(i).toLongLong() == choisi) index = i;
    combo->setCurrentIndex(index);
    // Without a selected item the edit is blanked as well, so that no leftover text names an
    // account at validation.
    if (index < 0) combo->setEditText(QString());
}

// Item 0 stands for a new keeper, so the known ones start at 1 and the search does too. With no
// stored keeper, or one that is no longer listed, item 0 stays selected.
void TfrmParamCommun::RemplirTeneurs(std::int64_t teneur) {
    teneurs_ = TeneursComptes(dm_);
    const QSignalBlocker b(cbIntitule);
    cbIntitule->clear();
    cbIntitule->addItem(kNouvelIntitule, QVariant::fromValue<qlonglong>(-1));
    for (const TeneurCompte& t : teneurs_) cbIntitule->addItem(t.libelle, QVariant::fromValue<qlonglong>(t.id));
    cbIntitule->setCurrentIndex(0);
    for (int i = 1; i < cbIntitule->count(); ++i)
        if (teneur > 0 && cbIntitule->itemData(i).toLongLong() == teneur) cbIntitule->setCurrentIndex(i);
    // Selecting an item in code does not emit `activated`, so the rule that fills the IBAN and the
    // codique is called by hand.
    cbIntituleClick();
}

void TfrmParamCommun::cbIntituleClick() {
    const std::int64_t id = cbIntitule->currentIndex() < 0 ? -1 : cbIntitule->currentData().toLongLong();
    // Both fields are emptied first: when the item stands for a new keeper, no entry has its id
    // and they stay blank, ready to be typed.
    medIbanTeneurCompte->clear();
    edCodique->clear();
    bool predefini = false;
    for (const TeneurCompte& t : teneurs_)
        if (t.id == id) {
            medIbanTeneurCompte->setText(t.iban);
            edCodique->setText(t.codique);
            predefini = t.predefini && cbIntitule->currentIndex() > 0;
        }
    // A keeper the suite delivers keeps its title: while one is chosen the box takes no typing.
    cbIntitule->lineEdit()->setReadOnly(predefini);
}

void TfrmParamCommun::ChargerCommun(const ValeursCommunes& vc, bool prelevementStocke,
                                    const TListeComptesLiaison& liaisons) {
    // Tells chbPrelevementClick that the box is being set by the loading and not by the user;
    // otherwise opening a file without direct debits would count as giving up its advance account.
    chargement_ = true;
    AppliquerMasques();
    // Stored before the widgets are set, because ticking a box below runs handlers that read
    // valeurs_ to choose the accounts and counts.
    valeurs_ = vc;
    prelevementStocke_ = prelevementStocke;
    const SaisieCommune& s = vc.saisie;
    const QString etab = contexte_.etablissementId;

    Montrer(edNumAgence, vc.numero);
    Montrer(edPatronyme, s.patronyme);
    Montrer(edAdresse1, s.adresse1);
    Montrer(edAdresse2, s.adresse2);
    Montrer(edCodePostal, s.codePostal);
    Montrer(edVille, s.ville);
    Montrer(edTelephone, s.telephone);
    Montrer(edTelecopie, s.telecopie);
    Montrer(edEmail, s.email);
    Montrer(edChefEtab, s.chefEtablissement);
    Montrer(edPatronymeAbrege, s.patronymeAbrege);

    // The collectivity is fixed once a budget kept in the suite is executory.
    collectiviteEditable_ = !MainQueries(dm_, &etablissement_).IsBudgetExecutoire();
    afficherCollectivite();
    gbCollectivite->setEnabled(collectiviteEditable_);

    // Compte dépôt
    const CompteTresor& t = s.tresor;
    if (ModeSEPA) {
        medIban->setText(t.iban);
        edBic->setText(t.bic);
    }
    // Set after the IBAN on purpose: filling the IBAN runs medIbanChange, which writes a RIB
    // derived from it. The stored RIB then takes its place and is what the dialog opens with.
    medRibTresor->setText(t.rib);
    Montrer(edTitulaire, t.titulaire);
    Montrer(edCompensation, t.compensation);
    Montrer(edGuichetBdF, t.guichet);
    Montrer(edCodeRemettant, t.remettant);
    medICS->setText(t.ics);
    medIban->setEnabled(ModeSEPA);
    edBic->setEnabled(ModeSEPA);
    // In SEPA mode the RIB row is hidden but the field goes on holding the RIB derived from the
    // IBAN, and ControleCompteDepot checks it there. Hiding the form row, not just the widget,
    // takes its label away too.
    for (QWidget* w : std::initializer_list<QWidget*>{medRibTresor, edCompensation, edGuichetBdF, edCodeRemettant}) {
        auto* f = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
        if (f) f->setRowVisible(w, !ModeSEPA);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{medICS, medIbanTeneurCompte, edCodique}) {
        auto* f = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
        if (f) f->setRowVisible(w, ModeSEPA);
    }
    medICS->setEnabled(!vc.icsUtilise);
    RemplirTeneurs(t.teneurId);

    // Encaissements: a box ticked fills its combo (its click rule).
    chbTresor->setChecked(s.banc.coche);
    chbCarte->setChecked(s.carte.coche);
    chbCCP->setChecked(ccpCoche_);
    // setChecked emits nothing when the state does not change, so a box that was unticked and
    // stays so would leave its combo and counter enabled. The explicit call puts the three rows in
    // a known state either way.
    for (int i = 0; i < 3; ++i) chbBordereauClick(i);

    // Prélèvement
    ChbCategorie_Revenu->setChecked(s.categorieRevenu);
    // Keeps the state at opening, so that ControlePrelevementComplet asks for confirmation just
    // when a stored option is being switched off.
    categorieAOuverture_ = s.categorieRevenu;
    chbGestion_Globalisee->setChecked(s.gestionGlobalisee);
    chbPrelevement->setChecked(s.prelevement);
    // Called by hand because a box left unticked emits no signal, and its groups must still be
    // disabled and its grid emptied.
    chbPrelevementClick();
    chbAlerte->setChecked(s.alertePrelevement);
    // Has to come after the ICS is set: filling it can hide the tab through medICSChange, and this
    // call decides its final state.
    MajOngletPrelevement();

    // Télépaiement: none in the overseas territories.
    MontrerOnglet(tsTelepaiement, CodeMetropole != QLatin1Char('T'));
    chbTelepaiement->setChecked(s.telepaiement);
    // Done here what chbTelepaiementClick does for the user, since setChecked does not reach that
    // handler. The liaison list passed in is used, instead of the handler's reload from the
    // database.
    gbComptesTelepaiement->setEnabled(s.telepaiement);
    if (s.telepaiement) {
        RemplirComptes(cbCompteTelepaiement, ComptesFonction(dm_, etab, QStringLiteral("CBR")), s.compteTp);
        liaisons_ = liaisons;
    }
    AfficherComptesLiaison();

    // Autres
    const auto dao = ComptesFonction(dm_, etab, QStringLiteral("DAO"));
    RemplirComptes(cbDiversesDep, dao, s.compteDiverses);
    RemplirComptes(cbMenuesDep, dao, s.compteMenues);
    // An expense account can be changed if it is not already in use and the current financial year
    // is open on screen; otherwise the combo shows it locked.
    cbDiversesDep->setEnabled(!vc.daoDiverses && ExerciceCourant);
    cbMenuesDep->setEnabled(!vc.daoMenues && ExerciceCourant);

    pcParam->setCurrentWidget(tsInfoGenerales);
    // The dialog opens on the first tab, so the buttons of the two grids start disabled;
    // pcParamChange enables them when their own tab is shown.
    for (QPushButton* b : {btAjouterEcheance, btModifierEcheance, btSupprimerEcheance, btAjoutCpte, btSuppCpte})
        b->setEnabled(false);
    chargement_ = false;
}

// The region is looked at first, then the department, and a free label when a row was read with
// neither. With nothing read, no choice is ticked and ControleIdentite asks for one.
// choisirCollectivite is called directly because setChecked does not emit `clicked`.
void TfrmParamCommun::afficherCollectivite() {
    const CollectiviteLue& c = valeurs_.collectivite;
    if (!c.regionId.isEmpty()) {
        rbRegion->setChecked(true);
        choisirCollectivite(SaisieCommune::Collectivite::Region);
    } else if (!c.departementId.isEmpty()) {
        rbDepartement->setChecked(true);
        choisirCollectivite(SaisieCommune::Collectivite::Departement);
    } else if (c.lue) {
        rbAutreCollectivite->setChecked(true);
        choisirCollectivite(SaisieCommune::Collectivite::Autre);
        // Set after choisirCollectivite, which would otherwise replace the stored label with
        // whatever text the combo held before.
        cbLibelle->setEditText(c.libelle);
        edCollectivite->setText(c.type);
    }
}

void TfrmParamCommun::choisirCollectivite(SaisieCommune::Collectivite k) {
    using K = SaisieCommune::Collectivite;
    // Saved before clear() loses it: going from a region or department to a free label starts from
    // the name that was shown.
    const QString tape = cbLibelle->currentText();
    cbLibelle->clear();
    if (k == K::Autre) {
        cbLibelle->setEditable(true);
        cbLibelle->setEditText(tape);
        edCollectivite->setEnabled(true);
        return;
    }
    cbLibelle->setEditable(false);
    const auto liste = k == K::Region ? Regions(dm_) : Departements(dm_);
    for (const CodeLibelle& l : liste) cbLibelle->addItem(l.libelle, l.id);
    // The search uses the stored label, not the one last chosen on screen, so going to "Autre" and
    // back returns to the stored region or department, if the list has it.
    const QString cherche = valeurs_.collectivite.libelle;
    int trouve = cherche.isEmpty() ? -1 : ChercherDansCombo(cbLibelle, cherche);
    // A stored label that names the region or department with a word before it ("Région
    // Ile-de-France") finds its item all the same: the label shown is never left empty for it.
    for (int i = 0; trouve < 0 && !cherche.isEmpty() && i < cbLibelle->count(); ++i)
        if (cherche.contains(cbLibelle->itemText(i), Qt::CaseInsensitive)) trouve = i;
    cbLibelle->setCurrentIndex(trouve);
    edCollectivite->clear();
    edCollectivite->setEnabled(false);
}

void TfrmParamCommun::chbBordereauClick(int ligne) {
    QCheckBox* b = ligne == 0 ? chbTresor : ligne == 1 ? chbCarte : chbCCP;
    QComboBox* c = ligne == 0 ? cbCompteTresor : ligne == 1 ? cbCompteCarte : cbCompteCCP;
    QSpinBox* n = ligne == 0 ? speNBTresor : ligne == 1 ? speNBCarte : speNBCCP;
    const SaisieCommune& s = valeurs_.saisie;
    // The CCP setting does not come from the shared record but from three members of the dialog,
    // so it is packed into the same type and treated like the other two rows.
    const ReglageBordereau r = ligne == 0   ? s.banc
                               : ligne == 1 ? s.carte
                                            : ReglageBordereau{ccpCoche_, nbCcpStocke_, ccpStocke_};
    if (b->isChecked()) {
        RemplirComptes(c, ComptesClasse5(dm_, contexte_.etablissementId), -1);
        // A count is taken over if the box was ticked in the stored data. Ticking it for the first
        // time gives 0, which ControleBordereaux refuses for the Trésor and card rows, so the user
        // has to enter one.
        n->setValue(r.coche ? r.nbMax : 0);
        std::int64_t compte = r.coche ? r.compteCgId : -1;
        // With no stored account, the first one of the matching function is proposed. It is
        // selected if it is also in the class 5 list just loaded; if not, the combo stays without
        // a choice.
        if (compte <= 0) {
            const auto defaut = ComptesFonction(dm_, contexte_.etablissementId,
                                                ligne == 0   ? QStringLiteral("CHEQB")
                                                : ligne == 1 ? QStringLiteral("CBR")
                                                             : QStringLiteral("CCPEN"));
            if (!defaut.empty()) compte = defaut.front().compteCgId;
        }
        for (int i = 0; i < c->count(); ++i)
            if (c->itemData(i).toLongLong() == compte) c->setCurrentIndex(i);
    } else {
        // Emptying the row matters for the check that the accounts differ: ControleBordereaux
        // compares the texts, and an unticked row must not keep an old one.
        ViderCombo(c);
        c->setEditText(QString());
        n->setValue(0);
    }
    c->setEnabled(b->isChecked());
    n->setEnabled(b->isChecked());
}

// Cuts a compact IBAN into the layout of the RIB mask. For FR7630006000011234567890189, positions
// 4, 9, 14 and 25 give "30006 00001 12345678901 89". In mode 'E' whatever follows the first four
// characters is kept, up to 30. An IBAN typed in part gives a RIB in part, since mid() accepts
// positions past the end.
QString TfrmParamCommun::RibDepuisIban(const QString& iban, QChar codeMetropole) {
    if (codeMetropole == QLatin1Char('E')) return iban.mid(4, 30);
    return iban.mid(4, 5) + QLatin1Char(' ') + iban.mid(9, 5) + QLatin1Char(' ') + iban.mid(14, 11) + QLatin1Char(' ') +
           iban.mid(25, 2);
}

// Runs at each change of the text, so the RIB follows the IBAN as it is typed. Outside SEPA mode
// the RIB is entered by hand and must not be overwritten.
void TfrmParamCommun::medIbanChange() {
    if (!ModeSEPA) return;
    medRibTresor->setText(RibDepuisIban(NormaliserIdentifiantBancaire(medIban->text()), CodeMetropole));
}

void TfrmParamCommun::edTitulaireExit() {
    const QString stocke = valeurs_.saisie.tresor.titulaire;
    // The query about current mandates runs when the name differs from the stored one. A refusal
    // puts the stored name back; after an acceptance, leaving the field again with a changed name
    // asks once more.
    if (edTitulaire->text() == stocke || !MainQueries(dm_, &etablissement_).ExisteDebiteurMandatEnCours()) return;
    if (!confirmation(QStringLiteral("Attention : Toute modification de la zone Titulaire du compte trésor entraînera des "
                                     "modifications des mandats de prélèvement en cours de validité. Confirmez-vous la "
                                     "modification ?")))
        edTitulaire->setText(stocke);
}

// The tab needs four things at once: SEPA mode, a mode other than 'E', a valid ICS and no attached
// catering annex. EtabComptesPrelevement plays no part in this; it just decides whose accounts
// fill the combos.
void TfrmParamCommun::MajOngletPrelevement() {
    MontrerOnglet(tsPrelevement,
                  ModeSEPA && CodeMetropole != QLatin1Char('E') && ControleICS(IcsSaisi(), true) && !AnnexeSrhRattachee());
}

// Hides the tab as soon as the ICS becomes incomplete, but does not show it again: that waits for
// medICSExit, where the whole value is checked. "FR12ESD123" gives "12" and "123", 5 characters
// out of the 8 needed, so the tab goes.
void TfrmParamCommun::medICSChange() {
    const QString ics = IcsSaisi();
    const QString variable = ics.mid(2, 2).trimmed() + ics.mid(7, 6).trimmed();
    if (IcsVide(ics) || variable.size() < 8) pcParam->setTabVisible(pcParam->indexOf(tsPrelevement), false);
}

void TfrmParamCommun::medICSExit() {
    if (!ModeSEPA) return;
    MajOngletPrelevement();
    // Uniqueness is asked for a well-formed ICS alone. A duplicate is erased, the focus returns to
    // the field and the tab, which the call above may just have shown, is hidden again.
    if (ControleICS(IcsSaisi(), true) && !MainQueries(dm_, &etablissement_).IsICSUnique(IcsSaisi().trimmed())) {
        messageAvertissement(QStringLiteral("Cet ICS est déjà existant dans la base, veuillez le modifier."));
        medICS->clear();
        medICS->setFocus();
        pcParam->setTabVisible(pcParam->indexOf(tsPrelevement), false);
    }
}

void TfrmParamCommun::RemplirComptesPrelevement(bool choisirStockes) {
    const SaisieCommune& s = valeurs_.saisie;
    // Advances and refunds belong to this establishment, whereas debits, rejections and payments
    // are read from the one EtabComptesPrelevement names, which a derived dialog may set to
    // another.
    const QString propre = contexte_.etablissementId, autre = EtabComptesPrelevement();
    struct Ligne {
        QComboBox* combo;
        const char* fonction;
        const QString& etab;
        std::int64_t stocke;
    };
    // The order of these five rows is shared with controlerPrelevement, which fills
    // comptesPrelevement_ by the same index, and with RemplirSaisieCommune, which reads it back.
    // An advance account that was given up is not proposed from the stored data again.
    const Ligne lignes[5] = {{cbComptePRLAV, "PRLAV", propre, avanceRetiree_ ? -1 : s.compteAvance},
                             {cbCompteREMB, "REMB", propre, s.compteRemboursement},
                             {cbComptePRLV, "PRELV", autre, s.comptePrelevement},
                             {cbCompteREJET, "REJET", autre, s.compteRejet},
                             {cbComptePAIEMENT, "PMECR", autre, s.comptePaiement}};
    for (int i = 0; i < 5; ++i) {
        const Ligne& l = lignes[i];
        const auto comptes = ComptesFonction(dm_, l.etab, QString::fromLatin1(l.fonction));
        std::int64_t choisi = choisirStockes ? l.stocke : -1;
        // A single account of its function is chosen when none is stored.
        if (choisirStockes && choisi < 1 && comptes.size() == 1) choisi = comptes.front().compteCgId;
        RemplirComptes(l.combo, comptes, choisi);
        // With direct debits off, the ids kept from an earlier check are dropped, while the combos
        // still list the accounts without choosing one.
        if (!choisirStockes) comptesPrelevement_[i] = -1;
    }
}

void TfrmParamCommun::chbPrelevementClick() {
    const bool on = chbPrelevement->isChecked();
    for (QGroupBox* g : {gbComptesPrelevement, gbEcheancier, gbComptePaiement}) g->setEnabled(on);
    if (on) {
        // Global management and direct debits exclude each other, so an unticked global box is
        // locked. A ticked one stays available, so that the user can resolve the conflict by
        // unticking it.
        if (!chbGestion_Globalisee->isChecked()) chbGestion_Globalisee->setEnabled(false);
        RemplirComptesPrelevement(true);
        edMinPrelevement->SetCurrencyValue(valeurs_.saisie.prelevementMin);
        // The due dates are read from the database again, so changes made in the grid and not yet
        // saved are lost when the box is unticked and ticked again.
        echeances_ = ChargerEcheances(dm_, contexte_.etablissementId, contexte_.anneeExercice);
    } else {
        chbGestion_Globalisee->setEnabled(true);
        RemplirComptesPrelevement(false);
        // Once the user has unticked the box, the stored advance account is given up for the life
        // of the dialog: ticking it again does not bring it back, and RemplirSaisieCommune saves
        // -1 if the box stays unticked.
        if (!chargement_) avanceRetiree_ = true;
        edMinPrelevement->SetCurrencyValue(Currency());
        echeances_ = TListeEcheances{};
    }
    AfficherEcheances();
}

void TfrmParamCommun::chbGestionGlobaliseeClick() {
    // The mirror of the rule in chbPrelevementClick: with global management ticked, a ticked
    // direct debit box stays enabled so that it can be unticked, and an unticked one is locked.
    if (chbGestion_Globalisee->isChecked()) chbPrelevement->setEnabled(chbPrelevement->isChecked());
    else chbPrelevement->setEnabled(true);
}

// Ticking loads the accounts; unticking passes two gates. Receipts still waiting forbid it
// outright, and past transfers ask for confirmation. In both refusals the box is ticked again and
// the liaison list is left as it was, with its unsaved changes.
void TfrmParamCommun::chbTelepaiementClick() {
    const QString etab = contexte_.etablissementId;
    if (chbTelepaiement->isChecked()) {
        gbComptesTelepaiement->setEnabled(true);
        RemplirComptes(cbCompteTelepaiement, ComptesFonction(dm_, etab, QStringLiteral("CBR")),
                       valeurs_.saisie.compteTp);
        liaisons_ = ChargerComptesTelepaiement(dm_, etab);
    } else if (EncaissementsEnAttente()) {
        messageAvertissement(libelleCatalogue(dm_, 882, kEncaissementsTPEnAttente));
        chbTelepaiement->setChecked(true);
    } else if (TransfertsTelepaiement() &&
               !confirmation(libelleCatalogue(dm_, 883,
                                              QStringLiteral("Il ne sera plus possible, ni d'envoyer les créances vers le "
                                                             "TP, ni de recevoir des encaissements en provenance du TP. "
                                                             "Confirmez-vous ?")))) {
        chbTelepaiement->setChecked(true);
    } else {
        gbComptesTelepaiement->setEnabled(false);
        ViderCombo(cbCompteTelepaiement);
        cbCompteTelepaiement->setEditText(QString());
        liaisons_ = TListeComptesLiaison{};
    }
    AfficherComptesLiaison();
}

void TfrmParamCommun::AfficherEcheances() {
    GrillVisuEcheancier->setRowCount(0);
    // Sorted before the rows are made, because each row keeps its position in this list. The
    // stable sort leaves due dates of the same day in their existing order.
    std::stable_sort(echeances_.echeances.begin(), echeances_.echeances.end(),
                     [](const TLignesEcheance& a, const TLignesEcheance& b) { return a.dateReglement < b.dateReglement; });
    for (std::size_t i = 0; i < echeances_.echeances.size(); ++i) {
        const TLignesEcheance& e = echeances_.echeances[i];
        // Deleted due dates stay in the list, so row numbers and list positions differ. If the
        // first of three entries is deleted, row 0 carries index 1; edits and deletions must use
        // the stored index, not the row.
        if (e.etat == TLignesEcheance::Etat::Supprime) continue;
        const int r = GrillVisuEcheancier->rowCount();
        GrillVisuEcheancier->insertRow(r);
        auto* date = new QTableWidgetItem(e.dateReglement.toString(QStringLiteral("dd/MM/yyyy")));
        date->setData(Qt::UserRole, static_cast<int>(i));
        GrillVisuEcheancier->setItem(r, 0, date);
        GrillVisuEcheancier->setItem(r, 1, new QTableWidgetItem(e.Ajustement() ? QStringLiteral("Oui") : QStringLiteral("Non")));
        // controlerPrelevement reads this text back: the quarter is its first character and the
        // year starts at column 13, as in "3 - Exercice 2024". Changing the wording or the spacing
        // breaks that check.
        GrillVisuEcheancier->setItem(
            r, 2,
            new QTableWidgetItem(e.Ajustement() ? QStringLiteral("%1 - Exercice %2").arg(e.trimestre).arg(e.exercice) : QString()));
        for (int c = 0; c < 3; ++c) GrillVisuEcheancier->item(r, c)->setTextAlignment(Qt::AlignCenter);
    }
    const bool rempli = GrillVisuEcheancier->rowCount() > 0;
    // The state of the add button tells whether the grid may be edited at all, so the other two
    // follow it and are also disabled on an empty grid. pcParamChange relies on this by setting
    // the three first and redrawing after.
    btModifierEcheance->setEnabled(rempli && btAjouterEcheance->isEnabled());
    btSupprimerEcheance->setEnabled(rempli && btAjouterEcheance->isEnabled());
}

void TfrmParamCommun::ActionAjouterExecute() {
    // The index -1 asks for a new due date; ActionModifierExecute passes a position in the list
    // instead.
    TfrmDetailEcheance::ShowCreateModal(dm_, echeances_, -1, agence_, this);
    AfficherEcheances();
    if (GrillVisuEcheancier->rowCount() > 0) GrillVisuEcheancier->selectRow(GrillVisuEcheancier->rowCount() - 1);
}

void TfrmParamCommun::ActionModifierExecute() {
    const int r = GrillVisuEcheancier->currentRow();
    if (r < 0) return;
    const int index = GrillVisuEcheancier->item(r, 0)->data(Qt::UserRole).toInt();
    // A due date already launched is refused here before its dialog opens; ActionSupprimerExecute
    // gets the same refusal from the list itself.
    if (echeances_.echeances[static_cast<std::size_t>(index)].lancee) {
        messageAvertissement(kEcheanceLancee);
        return;
    }
    TfrmDetailEcheance::ShowCreateModal(dm_, echeances_, index, agence_, this);
    AfficherEcheances();
    // The redraw clears the selection, so the same row is selected again, limited to the last one
    // in case the grid became shorter.
    if (GrillVisuEcheancier->rowCount() > 0) GrillVisuEcheancier->selectRow(std::min(r, GrillVisuEcheancier->rowCount() - 1));
}

void TfrmParamCommun::ActionSupprimerExecute() {
    const int r = GrillVisuEcheancier->currentRow();
    if (r < 0 || GrillVisuEcheancier->rowCount() == 0) return;
    if (!confirmation(libelleCatalogue(dm_, 873, QStringLiteral("Etes-vous sûr de vouloir supprimer cette échéance ?")))) return;
    const int index = GrillVisuEcheancier->item(r, 0)->data(Qt::UserRole).toInt();
    if (!echeances_.Supprimer(static_cast<std::size_t>(index))) {
        messageAvertissement(kEcheanceLancee);
        return;
    }
    AfficherEcheances();
    if (GrillVisuEcheancier->rowCount() > 0) GrillVisuEcheancier->selectRow(std::min(r, GrillVisuEcheancier->rowCount() - 1));
}

void TfrmParamCommun::AfficherComptesLiaison() {
    GrillVisuCptesLiaison->setRowCount(0);
    for (const TEtabCpte& e : liaisons_.Visibles()) {
        const int r = GrillVisuCptesLiaison->rowCount();
        GrillVisuCptesLiaison->insertRow(r);
        auto* etab = new QTableWidgetItem(e.etablissementId);
        // The account id travels with the row because the establishment and this id together tell
        // ActionSuppCpteExecute which entry to remove; the displayed number and label are not used
        // for it.
        etab->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(e.compteCgId));
        GrillVisuCptesLiaison->setItem(r, 0, etab);
        GrillVisuCptesLiaison->setItem(r, 1, new QTableWidgetItem(e.numero));
        GrillVisuCptesLiaison->setItem(r, 2, new QTableWidgetItem(e.libelle));
    }
    btSuppCpte->setEnabled(GrillVisuCptesLiaison->rowCount() > 0 && btAjoutCpte->isEnabled());
}

void TfrmParamCommun::ActionAjoutCpteExecute() {
    TfrmDetailCpteLiaison d(dm_, contexte_.etablissementId, liaisons_, agence_, this);
    // Lets the modal dialog redraw this grid while it is still open; the second redraw covers
    // whatever was changed when it closed.
    d.rafraichirGrille = [this] { AfficherComptesLiaison(); };
    d.exec();
    AfficherComptesLiaison();
    if (GrillVisuCptesLiaison->rowCount() > 0) GrillVisuCptesLiaison->selectRow(GrillVisuCptesLiaison->rowCount() - 1);
}

void TfrmParamCommun::ActionSuppCpteExecute() {
    const int r = GrillVisuCptesLiaison->currentRow();
    if (r < 0) return;
    if (!confirmation(libelleCatalogue(dm_, 880, QStringLiteral("Etes-vous sûr de vouloir supprimer ce compte de liaison ?"))))
        return;
    liaisons_.Retirer(GrillVisuCptesLiaison->item(r, 0)->text(), GrillVisuCptesLiaison->item(r, 0)->data(Qt::UserRole).toLongLong());
    AfficherComptesLiaison();
    if (GrillVisuCptesLiaison->rowCount() > 0) GrillVisuCptesLiaison->selectRow(std::min(r, GrillVisuCptesLiaison->rowCount() - 1));
}

void TfrmParamCommun::pcParamChange(int index) {
    // Hiding a tab does not renumber the others, so the array stays in step with them. The test on
    // the range also covers -1, which Qt sends when no tab is current.
    if (index >= 0 && index < 6) contexteAide_ = aides_[static_cast<std::size_t>(index)];
    const bool prelevement = pcParam->widget(index) == tsPrelevement;
    for (QPushButton* b : {btAjouterEcheance, btModifierEcheance, btSupprimerEcheance})
        b->setEnabled(prelevement && mode_ == fmReadWrite);
    // The redraw has to follow the loop above, because it takes the edit and delete buttons away
    // again when no due date is shown.
    if (prelevement) AfficherEcheances();
    const bool tp = pcParam->widget(index) == tsTelepaiement;
    btAjoutCpte->setEnabled(tp && chbTelepaiement->isChecked());
    btSuppCpte->setEnabled(tp && chbTelepaiement->isChecked() && GrillVisuCptesLiaison->rowCount() > 0);
}

void TfrmParamCommun::AppliquerAcces(bool editable) {
    btOK->setVisible(editable);
    btOK->setEnabled(editable);
    btAnnuler->setVisible(editable);
    btAnnuler->setEnabled(editable);
    btFermer->setVisible(!editable);
    btFermer->setEnabled(!editable);
    // In edit mode the fields keep the states set at loading, such as a used ICS or a fixed
    // collectivity; enabling the tabs field by field here would undo those locks.
    if (editable) return;
    edPatronyme->setEnabled(false);
    for (QWidget* t : {tsInfoGenerales, tsCompteDepot, tsEncaissements, tsPrelevement, tsAutres}) t->setEnabled(false);
}

// Returns false in every case, so that a check can refuse with a single return. The tab is brought
// forward before the focus is set, as a widget on a hidden page cannot take it. An empty message
// shows nothing, and a disabled widget is not given the focus.
bool TfrmParamCommun::Refus(QWidget* onglet, QWidget* focus, const QString& message) {
    pcParam->setCurrentWidget(onglet);
    if (!message.isEmpty()) messageAvertissement(message);
    if (focus && focus->isEnabled()) focus->setFocus();
    return false;
}

// A combo that must name an account: blank refused with `siVide`, then one of its items.
bool TfrmParamCommun::CompteCombo(QWidget* onglet, QComboBox* combo, const QString& siVide, std::int64_t& id) {
    // An empty `siVide` skips the test for a blank, for callers that have made it themselves. `id`
    // is written once the combo has passed, so a refusal leaves the previous value in it.
    if (!siVide.isEmpty() && vide(combo)) return Refus(onglet, combo, siVide);
    if (!ControleCompteCombo(combo)) return Refus(onglet, combo, QString());
    id = idCompte(combo);
    return true;
}

bool TfrmParamCommun::controlerPrelevement() {
    const auto vide = [](const QComboBox* c) { return c->currentText().trimmed().isEmpty(); };
    struct Ligne {
        QComboBox* combo;
        const char* message;
    };
    const std::array<Ligne, 4> lignes{{{cbComptePRLAV, "Vous devez renseigner le compte d'avances."},
                                       {cbCompteREMB, "Vous devez renseigner le compte de remboursements."},
                                       {cbComptePRLV, "Vous devez renseigner le compte de prélèvements."},
                                       {cbCompteREJET, "Vous devez renseigner le compte de rejets."}}};
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        // The messages are kept as char pointers with accented letters, hence fromUtf8; a Latin-1
        // conversion would garble them.
        if (vide(lignes[i].combo)) return Refus(tsPrelevement, lignes[i].combo, QString::fromUtf8(lignes[i].message));
        if (!CompteCombo(tsPrelevement, lignes[i].combo, QString(), comptesPrelevement_[i])) return false;
    }
    // The minimum must be above zero, and a field left at its default of zero is refused as well.
    if (edMinPrelevement->CurrencyValue() <= Currency())
        return Refus(tsPrelevement, edMinPrelevement,
                     QStringLiteral("Le montant minimum pour le prélèvement doit être positif."));
    const int n = GrillVisuEcheancier->rowCount();
    // An empty schedule is accepted. Otherwise the last row, which is the latest date since the
    // grid is sorted, must be an adjustment for quarter 3.
    if (n > 0) {
        const QString ajust = GrillVisuEcheancier->item(n - 1, 1)->text();
        const QString trim = GrillVisuEcheancier->item(n - 1, 2)->text();
        if (ajust != QLatin1String("Oui") || !trim.startsWith(QLatin1Char('3')))
            return Refus(tsPrelevement, GrillVisuEcheancier,
                         QStringLiteral("La dernière échéance doit être une échéance d'ajustement sur le trimestre 3."));
        // Columns 13 to 16 of "3 - Exercice 2025" give 2025. When the open year is 2024, both 2024
        // and 2025 pass and 2026 is refused.
        const int annee = trim.mid(13, 4).toInt();
        if (annee != contexte_.anneeExercice && annee != contexte_.anneeExercice + 1)
            return Refus(tsPrelevement, GrillVisuEcheancier,
                         QStringLiteral("La dernière échéance doit être une échéance d'ajustement sur le trimestre 3 de "
                                        "l'exercice en cours ou de l'exercice suivant."));
    }
    if (vide(cbComptePAIEMENT))
        return Refus(tsPrelevement, cbComptePAIEMENT, QStringLiteral("Vous devez renseigner le compte de paiement."));
    return CompteCombo(tsPrelevement, cbComptePAIEMENT, QString(), comptesPrelevement_[4]);
}

bool TfrmParamCommun::ControleTelepaiement() {
    if (vide(cbCompteTelepaiement))
        return Refus(tsTelepaiement, cbCompteTelepaiement, QStringLiteral("Vous devez renseigner le compte de telepaiement."));
    if (!ControleCompteCombo(cbCompteTelepaiement)) return Refus(tsTelepaiement, cbCompteTelepaiement, QString());
    if (GrillVisuCptesLiaison->rowCount() == 0)
        return Refus(tsTelepaiement, GrillVisuCptesLiaison, QStringLiteral("Vous devez renseigner au moins un compte de liaison."));
    // The id is kept once the other checks have passed; RemplirSaisieCommune saves this member,
    // not the combo's selection.
    compteTp_ = idCompte(cbCompteTelepaiement);
    return true;
}

bool TfrmParamCommun::ControleIdentite() {
    QWidget* ig = tsInfoGenerales;
    if (edChefEtab->text().trimmed().isEmpty())
        return Refus(ig, edChefEtab, QStringLiteral("Vous devez renseigner le chef d'établissement."));
    if (edPatronymeAbrege->text().trimmed().isEmpty())
        return Refus(ig, edPatronymeAbrege, QStringLiteral("Vous devez renseigner le patronyme abrégé."));
    // The choice is required just when it can be saved. If the collectivity is fixed, a file
    // without one can still be validated for its other fields.
    if (collectiviteEditable_ && !rbDepartement->isChecked() && !rbRegion->isChecked() && !rbAutreCollectivite->isChecked())
        return Refus(ig, rbDepartement, QStringLiteral("Vous devez renseigner la collectivité de rattachement."));
    if (rbAutreCollectivite->isChecked() && edCollectivite->text().trimmed().isEmpty())
        return Refus(ig, edCollectivite, QStringLiteral("Vous devez renseigner la collectivité de rattachement."));
    // A collectivity that can no longer change is not written: its label is not asked for.
    if (collectiviteEditable_ && cbLibelle->currentText().trimmed().isEmpty())
        return Refus(ig, cbLibelle,
                     libelleCatalogue(dm_, 460, QStringLiteral("Vous devez renseigner le libellé de la collectivité.")));
    return true;
}

bool TfrmParamCommun::ControleCompteDepot() {
    QWidget* cd = tsCompteDepot;
    const bool sepa = ModeSEPA;
    const bool etranger = CodeMetropole == QLatin1Char('E');
    // In SEPA mode the RIB field is hidden, so a refusal about the RIB sends the user to the IBAN
    // it is derived from.
    QWidget* focusRib = sepa ? static_cast<QWidget*>(medIban) : medRibTresor;
    // The mask's separators are spaces, so trimming turns an untouched field into an empty text,
    // which the test for a missing RIB needs.
    const QString rib = medRibTresor->text().trimmed();
    if (sepa && !ControleIBAN(NormaliserIdentifiantBancaire(medIban->text()), false)) return Refus(cd, medIban, QString());
    if (sepa && !ControleBIC(edBic->text().trimmed())) return Refus(cd, edBic, QString());
    if (rib.isEmpty()) return Refus(cd, focusRib, QStringLiteral("Vous devez renseigner le RIB Trésor."));
    // The key and the uniqueness of the RIB are checked outside mode 'E'; a foreign identifier
    // does not have the French layout and is just required to be present.
    if (!etranger && !ControleCleRIB(rib)) return Refus(cd, focusRib, QStringLiteral("Le RIB Trésor est incorrect."));
    if (!etranger && !RibUnique(rib)) return Refus(cd, focusRib, kRibUtilise);
    if (edTitulaire->text().trimmed().isEmpty())
        return Refus(cd, edTitulaire, QStringLiteral("Vous devez renseigner le Titulaire."));
    // The ICS may be left blank, but once started it has to be valid. Its absence is dealt with
    // later by ConfirmerSansIcs when direct debits are used.
    if (sepa && !IcsVide(IcsSaisi()) && !ControleICS(IcsSaisi().trimmed(), true))
        return Refus(cd, medICS, QStringLiteral("ICS Incorrect."));
    const QString intitule = cbIntitule->currentText().trimmed();
    if (intitule.isEmpty() || intitule == kNouvelIntitule)
        return Refus(cd, cbIntitule, QStringLiteral("Vous devez renseigner l'intitulé du teneur de compte."));
    // The keeper's IBAN and codique are demanded in SEPA mode alone, because their rows are hidden
    // in the other one and the user could not fill them.
    if (sepa) {
        if (NormaliserIdentifiantBancaire(medIbanTeneurCompte->text()).isEmpty())
            return Refus(cd, medIbanTeneurCompte, QStringLiteral("Vous devez renseigner l'I.B.A.N. du teneur de compte."));
        if (edCodique->text().trimmed().isEmpty())
            return Refus(cd, edCodique, QStringLiteral("Vous devez renseigner le codique du teneur de compte."));
        if (!ControleIBAN(NormaliserIdentifiantBancaire(medIbanTeneurCompte->text()), false))
            return Refus(cd, medIbanTeneurCompte, QString());
        // The field already limits the codique to 7 characters, so this catches the ones that are
        // too short.
        if (edCodique->text().trimmed().size() != 7)
            return Refus(cd, edCodique, QStringLiteral("Le codique doit être composé de 7 caractères."));
    }
    return true;
}

bool TfrmParamCommun::ControleComptesDao() {
    if (!ControleCompteCombo(cbDiversesDep)) return Refus(tsAutres, cbDiversesDep, QString());
    if (!ControleCompteCombo(cbMenuesDep)) return Refus(tsAutres, cbMenuesDep, QString());
    // A combo left blank gives -1, meaning no account. ControleDaoCouple compares these two
    // members, so it must be called after this method.
    compteDiverses_ = idCompte(cbDiversesDep);
    compteMenues_ = idCompte(cbMenuesDep);
    return true;
}

bool TfrmParamCommun::ControleBordereaux(bool avecCcp) {
    QWidget* en = tsEncaissements;
    if (chbTresor->isChecked()) {
        if (!CompteCombo(en, cbCompteTresor, QStringLiteral("Vous devez renseigner le compte Trésor correspondant. "),
                         compteTresor_))
            return false;
        if (speNBTresor->value() == 0)
            return Refus(en, speNBTresor, QStringLiteral("Le nombre maximum de chèques par bordereau Trésor doit être saisi"));
    }
    if (chbCarte->isChecked()) {
        if (!CompteCombo(en, cbCompteCarte, QStringLiteral("Vous devez renseigner le compte Carte correspondant. "),
                         compteCarte_))
            return false;
        if (speNBCarte->value() == 0)
            return Refus(en, speNBCarte, QStringLiteral("Le nombre maximum par bordereau Carte Bancaire doit être saisi"));
    }
    // The texts are compared, not the ids, and blank ones are skipped, so two unused rows do not
    // count as equal. The CCP takes part when `avecCcp` is true; otherwise its text is replaced by
    // an empty one.
    const QString carte = cbCompteCarte->currentText(), tresor = cbCompteTresor->currentText();
    const QString ccp = avecCcp ? cbCompteCCP->currentText() : QString();
    const QString differents = QStringLiteral("Vous devez saisir des comptes de bordereaux chèques différents");
    if (!carte.trimmed().isEmpty() && ((avecCcp && carte == ccp) || carte == tresor)) return Refus(en, cbCompteCarte, differents);
    if (avecCcp && !ccp.trimmed().isEmpty() && ccp == tresor) return Refus(en, cbCompteCCP, differents);
    return true;
}

bool TfrmParamCommun::ControlePrelevementComplet() {
    // Refused with global management (always asked), then its own checks, the switch-off and the
    // revenue categories given up.
    if (chbGestion_Globalisee->isChecked() && chbPrelevement->isChecked())
        return Refus(tsPrelevement, chbGestion_Globalisee,
                     QStringLiteral("Vous ne pouvez pas utiliser le prélèvement en gestion globaliséee. Vous devez tout "
                                    "d'abord décocher le prélèvement."));
    bool ok = true;
    if (chbPrelevement->isChecked()) ok = controlerPrelevement();
    // Applies to a file whose direct debits were on in the stored data and have been switched off.
    // The question is put together from what has already happened: debits made, then debtors who
    // will lose their authorisation.
    if (!chbPrelevement->isChecked() && prelevementStocke_) {
        QString q = PrelevementsEffectues()
                        ? QStringLiteral("Vous ne voulez plus utiliser le prélèvement automatique, des prélèvements ont "
                                         "déjà eu lieu")
                        : QStringLiteral("Vous ne voulez plus utiliser le prélèvement automatique");
        if (DebiteursAutorises()) q += QStringLiteral(", vos débiteurs déjà autorisés en prélèvement ne le seront plus");
        q += QStringLiteral(". Voulez-vous continuer ?");
        if (!confirmation(q)) ok = Refus(tsPrelevement, chbPrelevement, QString());
    }
    // Asked last, and skipped after a refusal, so that the user does not confirm a loss for a save
    // that will not take place.
    if (ok && categorieAOuverture_ && !ChbCategorie_Revenu->isChecked() &&
        !confirmation(QStringLiteral(
            "Attention : \r\nl'arrêt de la gestion de la catégorie de revenus entraine la suppression des tarifs des "
            "prélèvements. \r\nVous serez donc obligés de les définir à nouveau avant d'éditer de nouveaux "
            "échéanciers et de procéder à de nouveaux prélèvements d'avance.\r\nConfirmez-vous l'arrêt de la "
            "gestion de la catégorie de revenus ?")))
        ok = Refus(tsPrelevement, ChbCategorie_Revenu, QString());
    return ok;
}

bool TfrmParamCommun::ControleDaoCouple() {
    // The first account may stand alone and both may be blank, but the second needs the first.
    if (compteMenues_ > 0 && compteDiverses_ <= 0)
        return Refus(tsAutres, cbDiversesDep,
                     QStringLiteral("Si vous ne saisissez qu'un seul compte, ce doit être celui de diverses dépenses.\r\n"
                                    "Le compte de menues dépenses ne peut être saisi seul."));
    if (compteMenues_ > 0 && compteDiverses_ == compteMenues_)
        return Refus(tsAutres, cbDiversesDep->isEnabled() ? cbDiversesDep : cbMenuesDep,
                     QStringLiteral("Les deux comptes de DAO ne peuvent être identiques"));
    return true;
}

bool TfrmParamCommun::ConfirmerSansIcs(bool icsVide) {
    // Reset at each attempt: a confirmation given before an earlier refusal must not count once
    // the ICS or the box has been changed.
    sansIcsConfirme_ = false;
    if (!chbPrelevement->isChecked() || !icsVide) return true;
    if (!confirmation(QStringLiteral("L'ICS n'est pas renseigné : le prélèvement automatique ne sera pas conservé. "
                                     "Confirmez-vous ?")))
        return Refus(tsCompteDepot, medICS, QString());
    sansIcsConfirme_ = true;
    return true;
}

// Call it after the check methods: the account ids come from members they fill. Identity fields
// are copied as typed, while the bank identifiers are normalised and the codes trimmed and padded.
void TfrmParamCommun::RemplirSaisieCommune(SaisieCommune& s) {
    s.patronyme = edPatronyme->text();
    s.adresse1 = edAdresse1->text();
    s.adresse2 = edAdresse2->text();
    s.codePostal = edCodePostal->text();
    s.ville = edVille->text();
    s.telephone = edTelephone->text();
    s.telecopie = edTelecopie->text();
    s.email = edEmail->text();
    s.patronymeAbrege = edPatronymeAbrege->text();
    s.chefEtablissement = edChefEtab->text();
    s.methodeExtourne = RdbMethode->isChecked();
    s.compteDiverses = compteDiverses_;
    s.compteMenues = compteMenues_;

    CompteTresor& t = s.tresor;
    t.rib = NormaliserIdentifiantBancaire(medRibTresor->text());
    t.titulaire = edTitulaire->text();
    t.compensation = edCompensation->text();
    // Repeats the padding done when the field is left, because a code loaded from the database and
    // not edited has not been through that handler. A blank stays blank.
    const auto complete = [](const QString& v, int n) {
        return v.trimmed().isEmpty() ? v.trimmed() : CompleterGauche(v.trimmed(), QStringLiteral("0"), n);
    };
    t.guichet = complete(edGuichetBdF->text(), 5);
    t.remettant = complete(edCodeRemettant->text(), 4);
    // The mask leaves its fixed letters in the text of an empty field, so they must be turned into
    // an empty string or they would be saved as an ICS.
    t.ics = IcsVide(IcsSaisi()) ? QString() : IcsSaisi().trimmed();
    t.iban = NormaliserIdentifiantBancaire(medIban->text());
    t.bic = edBic->text().trimmed();
    t.teneurId = cbIntitule->currentIndex() < 0 ? -1 : cbIntitule->currentData().toLongLong();
    // A title typed over a keeper that is not the selected item's makes a new keeper.
    if (cbIntitule->currentIndex() >= 0 && cbIntitule->currentText() != cbIntitule->itemText(cbIntitule->currentIndex()) &&
        t.teneurId > 0)
        t.teneurId = -1;
    t.teneurLibelle = cbIntitule->currentText().trimmed();
    t.teneurCodique = edCodique->text().trimmed();
    t.teneurIban = NormaliserIdentifiantBancaire(medIbanTeneurCompte->text());

    // An unticked row saves -1 even if an earlier check left an id in the member. The CCP setting
    // is not filled here.
    s.banc = {chbTresor->isChecked(), speNBTresor->value(), chbTresor->isChecked() ? compteTresor_ : -1};
    s.carte = {chbCarte->isChecked(), speNBCarte->value(), chbCarte->isChecked() ? compteCarte_ : -1};

    s.prelevement = chbPrelevement->isChecked();
    s.sansIcsConfirme = sansIcsConfirme_;
    if (s.prelevement) {
        s.compteAvance = comptesPrelevement_[0];
        s.compteRemboursement = comptesPrelevement_[1];
        s.comptePrelevement = comptesPrelevement_[2];
        s.compteRejet = comptesPrelevement_[3];
        s.comptePaiement = comptesPrelevement_[4];
        s.prelevementMin = edMinPrelevement->CurrencyValue();
    } else {
        // The stored advance account survives if the box was already unticked at opening, and is
        // dropped if the user unticked it. The other accounts and the minimum are not written in
        // this branch: they keep what `s` held on entry.
        s.compteAvance = avanceRetiree_ ? -1 : valeurs_.saisie.compteAvance;
    }
    s.echeances = echeances_;
    s.telepaiement = chbTelepaiement->isChecked();
    s.compteTp = s.telepaiement ? compteTp_ : -1;
    s.comptesLiaison = liaisons_;
    s.gestionGlobalisee = chbGestion_Globalisee->isChecked();
    s.alertePrelevement = chbAlerte->isChecked();
    s.categorieRevenu = ChbCategorie_Revenu->isChecked();

    using K = SaisieCommune::Collectivite;
    s.collectiviteEditable = collectiviteEditable_;
    s.collectivite = rbRegion->isChecked() ? K::Region : rbDepartement->isChecked() ? K::Departement : K::Autre;
    // A free label has no id; for a region or a department it is the data of the selected item.
    s.collectiviteId = s.collectivite == K::Autre ? QString() : cbLibelle->currentData().toString();
    s.collectiviteLibelle = cbLibelle->currentText();
    s.collectiviteType = edCollectivite->text();
}

bool TfrmParamCommun::ApresEnregistrement(const ResultatParam& r, SaisieCommune& s) {
    // Returning false reports the failure to the caller, which can keep the dialog open with what
    // was typed. A numbered message takes the catalogue's wording if there is one.
    if (!r.enregistre) {
        if (!r.message.isEmpty())
            messageAvertissement(r.numeroMessage ? libelleCatalogue(dm_, r.numeroMessage, r.message) : r.message);
        return false;
    }
    // The lists are taken back from the record that went through the save, so the dialog goes on
    // from the same entries as the store.
    liaisons_ = s.comptesLiaison;
    echeances_ = s.echeances;
    // The establishment open in the session holds its own copy of these values; it is reloaded if
    // it is the one just saved. The pointer is null when none is open.
    if (EtablissementCourant && EtablissementCourant->ETABLISSEMENT_ID == contexte_.etablissementId)
        EtablissementCourant->Reload();
    if (r.comptesLiaisonModifies)
        MessageDlgQOR(libelleCatalogue(dm_, 881,
                                       QStringLiteral("Vous avez modifié les comptes de liaison, vous devez transférer "
                                                      "les créances vers le télépaiement.")),
                      mtInformation, mbOKOnly, 0);
    return true;
}

void TfrmParamCommun::btOKClick() {
    if (mode_ != fmReadWrite) return;
    if (!ControlerSaisie()) return;
    // The dialog closes on a successful save alone; after a refusal it stays open with its
    // content.
    if (ValiderSaisie()) accept();
}

void TfrmParamCommun::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter validates like OK; in the fields whose leaving rule matters it first moves on, and
    // validates only when the focus actually moved.
    if (mode_ != fmReadWrite) return;
    QWidget* f = focusWidget();
    // In a combo or a spin box the focus may sit on an inner edit, hence the test on the ancestor
    // as well as on the widget itself.
    for (QWidget* w : std::initializer_list<QWidget*>{edTitulaire, medICS, cbComptePAIEMENT, speNBTresor}) {
        if (f && (f == w || w->isAncestorOf(f))) {
            focusNextChild();
            // Moving on makes the field run its leaving rule, and medICSExit may take the focus
            // back after a duplicate ICS. The focus is then where it was and nothing is validated.
            if (focusWidget() == f) return;
            break;
        }
    }
    btOKClick();
}

}  // namespace qor::ledrin::parameters
