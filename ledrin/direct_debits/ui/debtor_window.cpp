/*
 * Runs the form that creates, modifies or shows one debtor, together with the dialogs for his
 * year's operations and his mandates' history. The debtor form loads everything through
 * afficher(), keeps the loaded record, mandate and fingerprint beside the widgets, and writes only
 * when Valider() has passed its checks. Pupils are edited in memory and saved with the debtor. The
 * operations dialog fills its grid from one of four readings and prints those same rows. The
 * history dialog can recall the newest mandate version, after which the debtor form loads itself
 * again.
 */
#include "ledrin/direct_debits/ui/debtor_window.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/direct_debits/debtors/debtor_list.h"
#include "ledrin/direct_debits/ui/pupil_window.h"
#include "ledrin/direct_debits/debtors/mandate_history_report.h"
#include "ledrin/direct_debits/follow_up/schedules.h"
#include "framework/report_heading.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

using debtors::EtatChoisi;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
const QString kDate = QStringLiteral("dd/MM/yyyy");
// In a Qt mask ">" turns what follows to upper case, "n" accepts a letter or digit without
// requiring it, and the character after ";" stands for a blank. The groups add up to 6 x 4 + 3 =
// 27 characters here and 8 x 4 + 2 = 34 in the next mask.
const QString kMasqueIban = QStringLiteral(">nnnn nnnn nnnn nnnn nnnn nnnn nnn; ");
const QString kMasqueIbanEtranger = QStringLiteral(">nnnn nnnn nnnn nnnn nnnn nnnn nnnn nnnn nn; ");

// A length of 0 sets no limit. Fields created with actif false are for display: the code fills
// them and the user cannot type in them. The parent owns the widget.
QLineEdit* champ(QWidget* parent, int longueur = 0, bool actif = true) {
    auto* e = new QLineEdit(parent);
    if (longueur > 0) e->setMaxLength(longueur);
    e->setEnabled(actif);
    return e;
}
// The suite's amount field, kept to the year's decimals as it is typed.
TNombreCurrency* champMontant(QWidget* parent) {
    auto* e = new TNombreCurrency(parent);
    e->SetValue(Currency());
    return e;
}
void majuscules(QLineEdit* e) {
    // textEdited comes from the user's typing and not from setText(), so the handler does not call
    // itself. setText() moves the cursor to the end, hence the position saved and put back:
    // without it, a letter typed in the middle of a name would throw the cursor to its end.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
}
// An amount being typed: what cannot be read yet counts as zero.
Currency montant(const QLineEdit* e) {
    // The totals are recomputed at each change of text, when an entry may be half typed, so a
    // failed reading must not raise an error here. Valider() calls lisible() first, so that this
    // zero is not saved in place of a text that cannot be read.
    try {
        return StrToMontant(e->text());
    } catch (const std::exception&) {
        return Currency();
    }
}
// The strict counterpart of montant(): it tells a real zero from a text that cannot be read.
bool lisible(const QLineEdit* e) {
    try {
        StrToMontant(e->text());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
bool question(const QString& texte) { return MessageDlgQOR(texte, mtConfirmation, mbYesNo, 0) == mrYes; }

std::vector<EtablissementDebiteur> lireEtablissements(TdmMain& dm, const QString& seul) {
    return debtors::LireEtablissements(dm, CurrentSessionContext(), seul);
}
}  // namespace

// The widgets are built first, then the establishments are read, the signals connected and the
// values loaded by afficher(). Outside a creation, a debtor who no longer exists raises EQorError,
// so the caller gets no form at all.
TfrmDetailDebiteur::TfrmDetailDebiteur(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, TFormAcces mode,
                                       std::int64_t debiteurId, const QString& etablissement, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(debiteurs), mode_(mode), id_(debiteurId) {
    setWindowTitle((mode == fmAjout ? L("Création ") : mode == fmModification ? L("Modification ") : L("Visualisation ")) +
                   L("d'un débiteur"));
    auto* l = new QVBoxLayout(this);
    auto* entete = new QGridLayout;
    cbEtablissement = new QComboBox(this);
    edNumero = champ(this, 6, false);
    edMaj = champ(this, 0, false);
    edNom = champ(this, 30);
    majuscules(edNom);
    edPrenom = champ(this, 30);
    entete->addWidget(new QLabel(QStringLiteral("Etablissement"), this), 0, 0);
    entete->addWidget(cbEtablissement, 0, 1, 1, 3);
    entete->addWidget(new QLabel(L("Numéro"), this), 1, 0);
    entete->addWidget(edNumero, 1, 1);
    entete->addWidget(new QLabel(L("Mise à jour"), this), 1, 2);
    entete->addWidget(edMaj, 1, 3);
    entete->addWidget(new QLabel(QStringLiteral("Nom"), this), 2, 0);
    entete->addWidget(edNom, 2, 1);
    entete->addWidget(new QLabel(L("Prénom"), this), 2, 2);
    entete->addWidget(edPrenom, 2, 3);
    l->addLayout(entete);
    onglets = new QTabWidget(this);
    l->addWidget(onglets);

    // "Général"
    auto* g = new QWidget(onglets);
    auto* fg = new QFormLayout(g);
    edAdresse1 = champ(g, 40);
    edAdresse2 = champ(g, 40);
    edCodePostal = champ(g, 5);
    edVille = champ(g, 30);
    majuscules(edVille);
    fg->addRow(QStringLiteral("Adresse"), edAdresse1);
    fg->addRow(QString(), edAdresse2);
    fg->addRow(QStringLiteral("Code postal"), edCodePostal);
    fg->addRow(QStringLiteral("Ville"), edVille);
    auto* banque = new QGroupBox(L("Coordonnées bancaires"), g);
    auto* fb = new QFormLayout(banque);
    edTitulaire = champ(banque, 30);
    edIBAN = champ(banque);
    edBIC = champ(banque, 11);
    majuscules(edBIC);
    fb->addRow(QStringLiteral("Titulaire"), edTitulaire);
    fb->addRow(L("N° de compte"), edIBAN);
    fb->addRow(QStringLiteral("Domiciliation"), edBIC);
    fg->addRow(banque);
    cbOkPrelevement = new QCheckBox(L("Ok pour prélèvement"), g);
    dtDebut = new QDateEdit(g);
    dtDebut->setDisplayFormat(kDate);
    auto* hd = new QHBoxLayout;
    hd->addWidget(cbOkPrelevement);
    hd->addWidget(new QLabel(L("à partir du"), g));
    hd->addWidget(dtDebut);
    fg->addRow(hd);
    auto* echeancier = new QGroupBox(L("Echéancier"), g);
    auto* fe = new QFormLayout(echeancier);
    edDateEdition = champ(echeancier, 0, false);
    edMontantEdite = champ(echeancier, 0, false);
    edMontantActuel = champ(echeancier, 0, false);
    fe->addRow(L("Date édition"), edDateEdition);
    fe->addRow(L("Montant édité"), edMontantEdite);
    fe->addRow(QStringLiteral("Montant actuel"), edMontantActuel);
    fg->addRow(echeancier);
    edCommentaire = champ(g, 150);
    fg->addRow(QStringLiteral("Commentaire"), edCommentaire);
    onglets->addTab(g, L("Général"));

    // "Elèves"
    auto* e = new QWidget(onglets);
    auto* le = new QVBoxLayout(e);
    sgEleves = new QTableWidget(0, 5, e);
    sgEleves->setHorizontalHeaderLabels({L("Numéro"), QStringLiteral("Nom"), L("Qualité"), L("Catégorie de revenus"),
                                         L("Montant Prélevé")});
    sgEleves->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgEleves->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgEleves->setSelectionMode(QAbstractItemView::SingleSelection);
    le->addWidget(sgEleves);
    auto* he = new QHBoxLayout;
    btAjouterEleve = new QPushButton(QStringLiteral("&Ajouter..."), e);
    btModifierEleve = new QPushButton(QStringLiteral("&Modifier..."), e);
    btSupprimerEleve = new QPushButton(QStringLiteral("&Supprimer"), e);
    btVoirEleve = new QPushButton(QStringLiteral("Visualiser..."), e);
    for (QPushButton* b : {btAjouterEleve, btModifierEleve, btSupprimerEleve, btVoirEleve}) he->addWidget(b);
    he->addStretch();
    edTotalPrelevement = champ(e, 0, false);
    he->addWidget(new QLabel(L("Total prélèvement d'avance"), e));
    he->addWidget(edTotalPrelevement);
    le->addLayout(he);
    onglets->addTab(e, L("Elèves"));

    // "Opérations"
    auto* o = new QWidget(onglets);
    auto* fo = new QFormLayout(o);
    edAvancesExAnt = champMontant(o);
    edVerse = champMontant(o);
    edUtilise = champMontant(o);
    edDegage = champMontant(o);
    edTotalAvances = champ(o, 0, false);
    edTotalCreances = champ(o, 0, false);
    edSoldeAvances = champ(o, 0, false);
    fo->addRow(QStringLiteral("Avances Ex. Ant."), edAvancesExAnt);
    fo->addRow(L("Sommes versées"), edVerse);
    fo->addRow(L("Sommes utilisées"), edUtilise);
    fo->addRow(L("Sommes dégagées"), edDegage);
    fo->addRow(QStringLiteral("Total avances"), edTotalAvances);
    fo->addRow(L("Total créances"), edTotalCreances);
    fo->addRow(QStringLiteral("Solde avances"), edSoldeAvances);
    btPrelevements = new QPushButton(L("Voir Prélèvements ..."), o);
    btEncaissements = new QPushButton(QStringLiteral("Voir Encaissements ..."), o);
    btRemboursements = new QPushButton(QStringLiteral("Voir Remboursements ..."), o);
    btCreances = new QPushButton(L("Voir Créances ..."), o);
    // The number follows the order of the buttons and is the kind the operations dialog expects: 0
    // direct debits, 1 receipts, 2 refunds, 3 claims. It also indexes kVide, kTitres and the
    // column sets, so the four orders must change together.
    int genre = 0;
    for (QPushButton* b : {btPrelevements, btEncaissements, btRemboursements, btCreances}) {
        fo->addRow(b);
        // genre is captured by value, since the loop goes on incrementing it; id_ is read at the
        // click, so that after "Suivant" the buttons open the operations of the debtor now shown.
        connect(b, &QPushButton::clicked, this, guarded([this, genre] {
                    TfrmOperationsDebiteur::ShowCreateModal(main_, dm_, id_, genre, operations);
                }));
        ++genre;
    }
    onglets->addTab(o, L("Opérations"));

    // "Mandat"
    auto* m = new QWidget(onglets);
    auto* fm = new QGridLayout(m);
    // The three buttons share the parent m, which makes them exclusive; etat() relies on it to
    // read a single answer.
    rbSigne = new QRadioButton(L("Mandat signé le"), m);
    rbMigre = new QRadioButton(L("Débiteur migré le"), m);
    rbSansMandat = new QRadioButton(L("Pas de mandat actif"), m);
    dtSignature = new QDateEdit(m);
    dtMigration = new QDateEdit(m);
    for (QDateEdit* d : {dtSignature, dtMigration}) {
        d->setDisplayFormat(kDate);
        // Neither a signature nor a migration can be dated in the future. Both date fields start
        // hidden, and the one matching the checked button is shown later.
        d->setMaximumDate(QDate::currentDate());
        d->setDate(QDate::currentDate());
        d->setVisible(false);
    }
    edRUM = champ(m, 0, false);
    edUtilisation = champ(m, 0, false);
    btHistorique = new QPushButton(QStringLiteral("Voir Historique..."), m);
    fm->addWidget(rbSigne, 0, 0);
    fm->addWidget(dtSignature, 0, 1);
    fm->addWidget(rbMigre, 1, 0);
    fm->addWidget(dtMigration, 1, 1);
    fm->addWidget(rbSansMandat, 2, 0);
    fm->addWidget(new QLabel(L("Référence Unique de Mandat"), m), 3, 0);
    fm->addWidget(edRUM, 3, 1);
    fm->addWidget(new QLabel(L("Dernière utilisation le"), m), 4, 0);
    fm->addWidget(edUtilisation, 4, 1);
    fm->addWidget(btHistorique, 5, 0);
    onglets->addTab(m, QStringLiteral("Mandat"));

    auto pied = PiedOKAnnulerAide(this);
    btOK = pied.BoutonOK;
    // The button does not close the form by itself: its handler accepts only when Valider()
    // returns true, so a refused entry stays on screen.
    btOK->SetModalResult(0);
    btOK->setVisible(mode_ != fmVisualisation);
    btSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    btSuivant->setVisible(false);
    pied.ligne->insertWidget(0, btSuivant);
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    l->addLayout(pied.ligne);
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));

    if (mode_ == fmAjout) {
        etablissements_ = debtors::LireEtablissementsAvecPrelevement(main_, CurrentSessionContext());
    } else {
        // This first reading finds the debtor's establishment, needed to fill the combo box.
        // afficher() reads him again with his mandate and fingerprint.
        const auto d = dm_.ChargerDetail(id_);
        if (!d) throw EQorError(L("Ce débiteur n'existe plus."));
        etablissements_ = lireEtablissements(main_, d->ETABLISSEMENT_ID);
    }
    for (const auto& et : etablissements_) cbEtablissement->addItem(et.code + QStringLiteral(" - ") + et.patronyme, et.code);
    if (mode_ == fmAjout) {
        // The choice is made before currentIndexChanged is connected, so it does not start
        // etablissementChoisi(). When the list's establishment is not among those offered, the
        // first one stays current.
        const int i = cbEtablissement->findData(etablissement);
        if (i >= 0) cbEtablissement->setCurrentIndex(i);
    }
    btHistorique->setEnabled(mode_ != fmAjout);

    // textChanged also follows setText(), so loading recalculates several times with values half
    // in place. The last call in afficher() gives the totals that stay.
    for (QLineEdit* a : {edAvancesExAnt, edVerse, edUtilise, edDegage})
        connect(a, &QLineEdit::textChanged, this, [this] { recalculer(); });
    connect(cbOkPrelevement, &QCheckBox::toggled, this, [this] { appliquerOk(); });
    // A change of choice emits toggled twice, once for the button released and once for the button
    // checked; `on` keeps the second. During a load nothing must be done, or the stored RUM would
    // be replaced by a new one.
    for (QRadioButton* r : {rbSigne, rbMigre, rbSansMandat})
        connect(r, &QRadioButton::toggled, this, guarded([this](bool on) {
                    if (on && !chargement_) ChoisirEtat();
                }));
    for (QDateEdit* d : {dtSignature, dtMigration})
        connect(d, &QDateEdit::dateChanged, this, [this](QDate j) {
            if (!chargement_) edUtilisation->setText(j.toString(kDate));
        });
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this] { etablissementChoisi(); }));
    connect(btAjouterEleve, &QPushButton::clicked, this, guarded([this] { AjouterEleve(); }));
    connect(btModifierEleve, &QPushButton::clicked, this, guarded([this] { ModifierEleve(); }));
    connect(btSupprimerEleve, &QPushButton::clicked, this, guarded([this] { SupprimerEleve(); }));
    // A double click follows the state of the "Modifier" button, so it does nothing in a read-only
    // form, where the button is hidden, or without pupils, where it is disabled.
    connect(sgEleves, &QTableWidget::cellDoubleClicked, this, guarded([this] {
                if (btModifierEleve->isEnabled() && btModifierEleve->isVisible()) ModifierEleve();
            }));
    connect(btHistorique, &QPushButton::clicked, this, guarded([this] { VoirHistorique(); }));
    afficher();
}

// Returns a pointer into etablissements_, valid while that vector is unchanged, or null when the
// combo box has no current item. Callers test it before use.
const EtablissementDebiteur* TfrmDetailDebiteur::etablissement() const {
    const QString code = cbEtablissement->currentData().toString();
    for (const auto& e : etablissements_)
        if (e.code == code) return &e;
    return nullptr;
}

// Neither of the first two buttons checked means no active mandate, so the third needs no test.
EtatChoisi TfrmDetailDebiteur::etat() const {
    return rbSigne->isChecked() ? EtatChoisi::Signe : rbMigre->isChecked() ? EtatChoisi::Migre : EtatChoisi::SansMandat;
}

// Loads or reloads the whole form: at construction, after the history dialog and for each debtor
// reached by "Suivant". It must therefore undo what the previous debtor left, such as a disabled
// radio button or a visible date. chargement_ keeps the signals raised by these assignments from
// being taken for the user's choices.
void TfrmDetailDebiteur::afficher() {
    chargement_ = true;
    for (QRadioButton* r : {rbSigne, rbMigre, rbSansMandat}) r->setEnabled(true);
    dtSignature->setVisible(false);
    dtMigration->setVisible(false);
    // In groups of four as on the bank's papers; the overseas and foreign accounts run to 34 characters.
    edIBAN->setInputMask(CodeMetropole == QLatin1Char('E') ? kMasqueIbanEtranger : kMasqueIban);
    const EtablissementDebiteur* et = etablissement();
    if (mode_ == fmAjout) {
        // The id and number are reserved as soon as the form opens, not at the save: the RUM is
        // built from the number while the user is still typing, and the schedule offered after the
        // save needs the id.
        id_ = main_.GetNewId();
        numero_ = debtors::NumeroDebiteur(dm_.GetNouveauNumero());
        edNumero->setText(numero_);
        edMaj->clear();
        // A blank record takes the place of a loaded one, so that appliquerOk() finds no schedule
        // date and shows a zero edited amount.
        charge_ = debtors::FicheDebiteur(id_, numero_, Currency(), QString(), QString());
        mandat_ = debtors::TMandatSEPA();
        empreinte_.Oublier();
        // -1 stands for a debtor not stored yet; the qualities, categories and tariffs are those
        // of the chosen establishment.
        dm_.ChargerReferentiels(-1, et ? et->code : QString(), qualites_, categories_, tarifs_, eleves_);
        dtDebut->setDate(DateTravail);
        rbSansMandat->setChecked(true);
        for (QLineEdit* a : {edAvancesExAnt, edVerse, edUtilise, edDegage}) a->setText(MontantToStr(Currency()));
        totalCreances_ = Currency();
        cbOkPrelevement->setEnabled(et && et->prelevement);
    } else {
        // The mandate and the fingerprint are read along with the debtor. Enregistrer() receives
        // them back to detect a change made by someone else in the meantime, so they must come
        // from the same load as the values shown.
        const auto d = dm_.ChargerDetail(id_, &mandat_, &empreinte_);
        if (!d) throw EQorError(L("Ce débiteur n'existe plus."));
        // Assigned before the box is checked further down: that check runs appliquerOk() at once,
        // which reads the schedule from charge_.
        charge_ = *d;
        numero_ = d->NUMERO();
        edNumero->setText(numero_);
        edMaj->setText(d->DATE_MAJ.toString(kDate));
        edNom->setText(d->NOM());
        edPrenom->setText(d->PRENOM());
        edAdresse1->setText(d->ADRESSE_1);
        edAdresse2->setText(d->ADRESSE_2);
        edCodePostal->setText(d->CODE_POSTAL);
        edVille->setText(d->VILLE);
        // A debtor linked to a mandate shows the holder named in it; without one (id 0) the holder
        // kept on his own record is used.
        edTitulaire->setText(d->MANDAT_SEPA_ID != 0 ? mandat_.TITULAIRE_COMPTE : d->TITULAIRE_COMPTE);
        edIBAN->setText(mandat_.IBAN);
        edBIC->setText(mandat_.BIC);
        edCommentaire->setText(d->COMMENTAIRE);
        cbOkPrelevement->setChecked(d->OK_POUR_PRELEVER);
        cbOkPrelevement->setEnabled(et && et->prelevement);
        // The maximum is set before the date because QDateEdit does not go beyond its range. With
        // a working date of 10 March and a stored start of 1 September, the maximum becomes 1
        // September and the stored date can be shown; with a stored start of 15 January it stays
        // 10 March.
        if (!d->DEBUT_PRELEV.isValid()) {
            dtDebut->setMaximumDate(DateTravail);
            dtDebut->setDate(DateTravail);
        } else {
            dtDebut->setMaximumDate(std::max(DateTravail, d->DEBUT_PRELEV));
            dtDebut->setDate(d->DEBUT_PRELEV);
        }
        edAvancesExAnt->setText(MontantToStr(d->AVANCES_EX_ANT()));
        edVerse->setText(MontantToStr(d->VERSE));
        edUtilise->setText(MontantToStr(d->UTILISE));
        edDegage->setText(MontantToStr(d->DEGAGE));
        // Kept in a member because the claims do not depend on the typed amounts: recalculer()
        // reuses the figure without going back to the database.
        totalCreances_ = dm_.ResteARealiserDebiteur(id_, d->ETABLISSEMENT_ID);
        cbEtablissement->setEnabled(false);
        edNom->setEnabled(false);
        edPrenom->setEnabled(false);
        dm_.ChargerReferentiels(id_, d->ETABLISSEMENT_ID, qualites_, categories_, tarifs_, eleves_);
        if (!mandat_.ORIGINE.isEmpty()) edTitulaire->setEnabled(false);
        edRUM->setText(mandat_.RUM);
        edUtilisation->setText((mandat_.DATE_UTILISATION.isValid() ? mandat_.DATE_UTILISATION : QDate::currentDate())
                                   .toString(kDate));
        // A mandate counts as active when it has an origin and its state is none of R, C and N.
        // The history grid shows R as revoked and C as lapsed. Otherwise the form goes to "Pas de
        // mandat actif" and clears the RUM and the last use just filled in.
        const bool actif = !mandat_.ORIGINE.isEmpty() && mandat_.ETAT != QLatin1String("R") &&
                           mandat_.ETAT != QLatin1String("C") && mandat_.ETAT != QLatin1String("N");
        if (actif && mandat_.ORIGINE == QLatin1String("S")) {
            rbSigne->setChecked(true);
            // A signed mandate cannot be turned into a migrated one, nor the reverse in the next
            // branch. The third button stays enabled, as it is the way to revoke.
            rbMigre->setEnabled(false);
            dtSignature->setVisible(true);
            if (mandat_.SIGNATURE.isValid()) dtSignature->setDate(mandat_.SIGNATURE);
        } else if (actif && mandat_.ORIGINE == QLatin1String("M")) {
            rbMigre->setChecked(true);
            rbSigne->setEnabled(false);
            dtMigration->setVisible(true);
            if (mandat_.SIGNATURE.isValid()) dtMigration->setDate(mandat_.SIGNATURE);
        } else {
            rbSansMandat->setChecked(true);
            edRUM->clear();
            edUtilisation->clear();
        }
    }
    const bool categories = et && et->categories;
    sgEleves->setColumnHidden(3, !categories);
    // The order matters: remplirEleves() works out the total of the pupils' amounts, and
    // appliquerOk() then copies it into the current schedule amount. The call made when the box
    // was checked earlier could still see the previous total.
    remplirEleves();
    recalculer();
    appliquerOk();
    // Done last, because the steps above enable some of these fields again.
    if (mode_ == fmVisualisation) {
        for (QWidget* w : std::initializer_list<QWidget*>{edAdresse1, edAdresse2, edCodePostal, edVille, edTitulaire, edIBAN,
                                                          edBIC, edCommentaire, cbOkPrelevement, dtDebut, edAvancesExAnt,
                                                          edVerse, edUtilise, edDegage, rbSigne, rbMigre, rbSansMandat,
                                                          dtSignature, dtMigration, edRUM, edUtilisation})
            w->setEnabled(false);
    }
    // From here on, changes of state or date count as the user's.
    chargement_ = false;
}

// Rebuilds the grid from eleves_, in the same order, so a grid row is also the index in the
// vector. The edit and delete methods depend on this, and call it again after changing the vector.
void TfrmDetailDebiteur::remplirEleves() {
    // Read before the rows are removed, as emptying the grid loses the current row.
    const int courant = sgEleves->currentRow();
    sgEleves->setRowCount(0);
    Currency total;
    for (const auto& e : eleves_) {
        const int r = sgEleves->rowCount();
        sgEleves->insertRow(r);
        QString qualite, categorie;
        // The pupil carries codes, and the labels come from the lists loaded for the
        // establishment. A code found in none leaves the cell empty.
        for (int i = 0; i < qualites_.Count(); ++i)
            if (qualites_.Items(i).QUALITE_ELEVE_ID == e.QUALITE_ELEVE_ID)
                qualite = e.QUALITE_ELEVE_ID + QStringLiteral(" - ") + qualites_.Items(i).LIBELLE_LONG;
        for (int i = 0; i < categories_.Count(); ++i)
            if (categories_.Items(i).CATEGORIE_REVENU_ID == e.CATEGORIE_REVENU_ID)
                categorie = categories_.Items(i).CODE + QStringLiteral(" - ") + categories_.Items(i).LIBELLE;
        // The amount is not stored with the pupil: it is looked up from his quality and income
        // category each time. Two pupils at 45.00 and 30.50 give a total of 75.50.
        const Currency m = tarifs_.GetMontant(e.QUALITE_ELEVE_ID, e.CATEGORIE_REVENU_ID);
        total += m;
        const QStringList cellules{e.NUMERO, (e.NOM + QLatin1Char(' ') + e.PRENOM).trimmed(), qualite, categorie,
                                   MontantToStr(m)};
        for (int c = 0; c < cellules.size(); ++c) sgEleves->setItem(r, c, new QTableWidgetItem(cellules[c]));
    }
    // The clamp keeps the selection near where it was. Deleting the last of three rows leaves
    // courant at 2 with two rows, so row 1 becomes current; with no previous row, -1 becomes 0.
    if (sgEleves->rowCount() > 0) sgEleves->setCurrentCell(std::clamp(courant, 0, sgEleves->rowCount() - 1), 0);
    edTotalPrelevement->setText(MontantToStr(total));
    if (cbOkPrelevement->isChecked()) edMontantActuel->setText(MontantToStr(total));
    const bool eleves = !eleves_.empty();
    // In a creation the establishment is locked once a pupil is entered, since changing it reloads
    // the pupils, qualities and tariffs. Deleting the last pupil unlocks it.
    if (mode_ == fmAjout) cbEtablissement->setEnabled(!eleves);
    btVoirEleve->setVisible(eleves);
    const bool edition = mode_ != fmVisualisation;
    for (QPushButton* b : {btAjouterEleve, btModifierEleve, btSupprimerEleve}) b->setVisible(edition);
    btAjouterEleve->setEnabled(edition);
    btModifierEleve->setEnabled(edition && eleves);
    btSupprimerEleve->setEnabled(edition && eleves);
}

// Total advances = earlier years + paid in - used - released, and the balance takes off the
// claims. With 100, 250, 120 and 30 the total is 200; claims of 150 leave a balance of 50. The
// balance may be negative: Valider() checks the total of the advances.
void TfrmDetailDebiteur::recalculer() {
    const Currency total = montant(edAvancesExAnt) + montant(edVerse) - montant(edUtilise) - montant(edDegage);
    edTotalAvances->setText(MontantToStr(total));
    edTotalCreances->setText(MontantToStr(totalCreances_));
    edSoldeAvances->setText(MontantToStr(total - totalCreances_));
}

// Unticking the box empties the schedule fields on screen, not charge_, so ticking it again brings
// back the date and amount last edited.
void TfrmDetailDebiteur::appliquerOk() {
    if (!cbOkPrelevement->isChecked()) {
        edMontantEdite->clear();
        edDateEdition->clear();
        edMontantActuel->clear();
        dtDebut->setVisible(false);
        return;
    }
    // The date decides whether a schedule was ever edited; without it the amount shown is zero,
    // whatever the record holds.
    const bool edite = charge_.DATE_ECHEANCIER.isValid();
    edMontantEdite->setText(MontantToStr(edite ? charge_.MONTANT_ECHEANCIER : Currency()));
    edDateEdition->setText(edite ? charge_.DATE_ECHEANCIER.toString(kDate) : QString());
    edMontantActuel->setText(edTotalPrelevement->text());
    dtDebut->setVisible(true);
}

// Reacts to a mandate state picked by the user: shows the matching date field and prepares the RUM
// and the last use. A load does not come here, so a stored RUM stays until the choice changes.
void TfrmDetailDebiteur::ChoisirEtat() {
    if (mode_ == fmVisualisation) return;
    const EtablissementDebiteur* et = etablissement();
    const QString ics = dm_.OuvrirICS(et ? et->code : QString());
    const EtatChoisi e = etat();
    dtSignature->setVisible(e == EtatChoisi::Signe);
    dtMigration->setVisible(e == EtatChoisi::Migre);
    if (e == EtatChoisi::SansMandat) {
        edRUM->clear();
        edUtilisation->clear();
        return;
    }
    // The reference is built from the establishment's ICS, today's date and the debtor's number,
    // and the last argument marks a migrated debtor. It is only displayed here; Valider() takes it
    // from the field.
    edRUM->setText(debtors::ConstruireRUM(ics, QDate::currentDate(), numero_, e == EtatChoisi::Migre));
    if (mode_ == fmAjout) {
        const QDate d = (e == EtatChoisi::Signe ? dtSignature : dtMigration)->date();
        edUtilisation->setText(d.isValid() ? d.toString(kDate) : QString());
    } else {
        edUtilisation->setText((mandat_.DATE_UTILISATION.isValid() ? mandat_.DATE_UTILISATION : QDate::currentDate())
                                   .toString(kDate));
    }
}

// Applies to a creation, since an existing debtor keeps his establishment. The pupils are reloaded
// too, which loses nothing because the combo box is locked as soon as there is one.
void TfrmDetailDebiteur::etablissementChoisi() {
    if (chargement_ || mode_ != fmAjout) return;
    const EtablissementDebiteur* et = etablissement();
    dm_.ChargerReferentiels(-1, et ? et->code : QString(), qualites_, categories_, tarifs_, eleves_);
    sgEleves->setColumnHidden(3, !(et && et->categories));
    cbOkPrelevement->setEnabled(et && et->prelevement);
    remplirEleves();
    // The RUM contains the ICS of the establishment, so one already built for the previous choice
    // has to be made again.
    ChoisirEtat();
}

// The hook replaces the modal loop and must return a QDialog result: anything but Accepted leaves
// the pupils as they were.
int TfrmDetailDebiteur::ouvrirEleve(TfrmDetailEleve& f) { return executeur ? executeur(f) : f.exec(); }

// Adds the pupil in memory; the database is written when the debtor is saved, so cancelling the
// form drops him as well.
void TfrmDetailDebiteur::AjouterEleve() {
    const EtablissementDebiteur* et = etablissement();
    if (!et) return;
    TfrmDetailEleve f(TfrmDetailEleve::Creation, this);
    f.Preparer(et->code, et->patronyme, et->categories, (edNom->text() + QLatin1Char(' ') + edPrenom->text()).trimmed(),
               nullptr, qualites_, categories_, tarifs_);
    if (ouvrirEleve(f) != QDialog::Accepted) return;
    // The id -1 marks a pupil not stored yet.
    eleves_.push_back({-1, f.GetNom(), f.GetPrenom(), f.GetNumero(), f.GetQualite(), f.GetCategorie()});
    remplirEleves();
}

void TfrmDetailDebiteur::ModifierEleve() {
    const EtablissementDebiteur* et = etablissement();
    const int r = sgEleves->currentRow();
    if (!et || r < 0 || r >= static_cast<int>(eleves_.size())) return;
    TfrmDetailEleve f(TfrmDetailEleve::Modification, this);
    // The pupil form gets a pointer to the vector's element, so eleves_ must not grow or shrink
    // while that form is open.
    f.Preparer(et->code, et->patronyme, et->categories, (edNom->text() + QLatin1Char(' ') + edPrenom->text()).trimmed(),
               &eleves_[r], qualites_, categories_, tarifs_);
    if (ouvrirEleve(f) != QDialog::Accepted) return;
    // Only the quality and the category are taken back: a modification does not change the pupil's
    // name or number.
    eleves_[r].QUALITE_ELEVE_ID = f.GetQualite();
    eleves_[r].CATEGORIE_REVENU_ID = f.GetCategorie();
    remplirEleves();
}

void TfrmDetailDebiteur::SupprimerEleve() {
    const int r = sgEleves->currentRow();
    if (r < 0 || r >= static_cast<int>(eleves_.size())) return;
    // This reference is valid until the erase below, so the question is built from it beforehand.
    const auto& e = eleves_[r];
    if (!question(L("Supprimer l'élève ") + e.NUMERO + QStringLiteral(" - ") + (e.NOM + QLatin1Char(' ') + e.PRENOM).trimmed() +
                  QStringLiteral(" ?")))
        return;
    eleves_.erase(eleves_.begin() + r);
    remplirEleves();
}

void TfrmDetailDebiteur::VoirHistorique() {
    // The result is true when the history was shown, whether or not a version was recalled. The
    // form is then loaded again, as a recall changes the mandate and a fingerprint read earlier
    // would no longer match it.
    if (TfrmMandatsDebiteur::ShowCreateModal(dm_, id_, mode_ == fmVisualisation, historique)) afficher();
}

// Returns false in every case, so that a check can refuse in a single return statement. An empty
// text shows no message, for refusals that follow a question already answered, and a tab of -1
// leaves the current one. The tab is changed before the focus is set, because a field on a hidden
// tab cannot take it.
bool TfrmDetailDebiteur::refuser(const QString& texte, int onglet, QWidget* focus) {
    if (!texte.isEmpty()) MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
    if (onglet >= 0) onglets->setCurrentIndex(onglet);
    if (focus) focus->setFocus();
    return false;
}

// Runs the checks in order, the first failure stopping there with the faulty tab or field in
// front, then saves. True means the debtor is written; the caller closes the form or goes on to
// the next one.
bool TfrmDetailDebiteur::Valider() {
    const EtablissementDebiteur* et = etablissement();
    if (!et) return refuser(QStringLiteral("Etablissement inexistant !"), -1, cbEtablissement);
    if (edNom->text().trimmed().isEmpty()) return refuser(L("La saisie du nom est obligatoire."), -1, edNom);
    if (edPrenom->text().trimmed().isEmpty()) return refuser(L("La saisie du prénom est obligatoire."), -1, edPrenom);
    // The mask's separating spaces are part of edIBAN's text, so even an empty account must be
    // normalised before isEmpty() can be trusted to tell.
    const QString bic = edBIC->text().trimmed(), iban = NormaliserIdentifiantBancaire(edIBAN->text()),
                  titulaire = edTitulaire->text().trimmed();
    // An empty BIC or IBAN passes here: a debtor without a mandate may have no bank details. The
    // test below requires them once a mandate is chosen.
    if (!bic.isEmpty() && !ControleBIC(bic)) return refuser(QString(), General, edBIC);
    if (!iban.isEmpty() && !ControleIBAN(iban, false)) return refuser(QString(), General, edIBAN);
    const EtatChoisi e = etat();
    if (e != EtatChoisi::SansMandat && (bic.isEmpty() || iban.isEmpty() || titulaire.isEmpty()))
        return refuser(L("Vous devez renseigner les coordonnées bancaires."), General,
                       bic.isEmpty() ? edBIC : iban.isEmpty() ? static_cast<QWidget*>(edIBAN) : edTitulaire);
    if (cbOkPrelevement->isChecked() && e == EtatChoisi::SansMandat)
        return refuser(L("Un débiteur ne peut être \" OK pour prélèvement \" sans mandat actif. "), -1, nullptr);
    if (mode_ == fmModification) {
        const bool origine = mandat_.ORIGINE == QLatin1String("S") || mandat_.ORIGINE == QLatin1String("M");
        if (origine && e == EtatChoisi::SansMandat) {
            if (!question(L("Confirmez-vous la révocation du mandat de prélèvement ?"))) return refuser(QString(), Mandat, nullptr);
        } else if (e != EtatChoisi::SansMandat) {
            // The IBAN is compared in normalised form on both sides, so "FR76 1234" and "FR761234"
            // are no change and raise no question. The date compared is the one belonging to the
            // chosen state; the hidden one is ignored.
            const bool change = titulaire != charge_.TITULAIRE_COMPTE.trimmed() || iban != NormaliserIdentifiantBancaire(mandat_.IBAN) ||
                                bic != mandat_.BIC.trimmed() ||
                                (e == EtatChoisi::Signe && dtSignature->date() != mandat_.SIGNATURE) ||
                                (e == EtatChoisi::Migre && dtMigration->date() != mandat_.SIGNATURE);
            // The wording depends on whether a mandate with an origin was loaded: modification if
            // so, creation otherwise. Answering no returns to the mandate tab with nothing saved.
            if (change && !question(!mandat_.ORIGINE.isEmpty() ? L("Confirmez-vous la modification du mandat de prélèvement ? ")
                                                               : L("Confirmez-vous la création d'un mandat de prélèvement ? ")))
                return refuser(QString(), Mandat, nullptr);
        }
    }
    // Asked when the debtor becomes subject to direct debit, not at each later save. The
    // conditions are ordered so that the database is read only when the box is newly ticked and
    // there are pupils. Yes goes back to the start date without saving; no carries on.
    if (cbOkPrelevement->isChecked() && (mode_ == fmAjout || !charge_.OK_POUR_PRELEVER) && !eleves_.empty() &&
        dm_.IsCreanceAnterieure(et->code, eleves_, dtDebut->date()) &&
        question(L("Il existe, pour ce débiteur, des créances antérieures à la date de début de prélèvement choisie. Si "
                   "ces créances doivent être concernées par le prélèvement, vous devez changer la date de début de "
                   "prélèvement\rVoulez-vous modifier cette date ?")))
        return refuser(QString(), General, dtDebut);
    for (const auto& el : eleves_)
        if (el.QUALITE_ELEVE_ID.isEmpty()) return refuser(L("La saisie de la qualité élève est obligatoire."), Eleves, nullptr);
    // These readings must come before the comparisons below, where montant() would turn a text it
    // cannot read into zero and let it through.
    for (QLineEdit* a : {edAvancesExAnt, edVerse, edUtilise, edDegage})
        if (!lisible(a)) return refuser(QStringLiteral("Montant incorrect."), Operations, a);
    if (montant(edAvancesExAnt) < Currency())
        return refuser(L("Le montant des avances des exercices antérieurs doit être positif ou nul."), Operations, edAvancesExAnt);
    // The same sum as in recalculer(): 0 + 100 - 80 - 30 gives -10 and is refused.
    if (montant(edAvancesExAnt) + montant(edVerse) - montant(edUtilise) - montant(edDegage) < Currency())
        return refuser(L("Le total des avances doit être positif ou nul."), Operations, edAvancesExAnt);
    // A missing tariff, shown by a negative id, is a warning and does not stop the save. The loop
    // ends at the first such pupil, so the message appears once however many there are.
    for (const auto& el : eleves_)
        if (tarifs_.GetTarifID(el.QUALITE_ELEVE_ID, el.CATEGORIE_REVENU_ID) < 0) {
            MessageDlgQOR(!et->categories
                              ? L("Attention : La qualité d'au moins un des élèves n'est liée à aucun tarif.")
                              : L("Attention : La catégorie d'au moins un des élèves n'est liée à aucun tarif en rapport "
                                  "avec la qualité de cet élève (ou de ces élèves)."),
                          mtWarning, mbOKOnly, 0);
            break;
        }

    debtors::SaisieDebiteur s;
    s.nouveau = mode_ == fmAjout;
    s.debiteur = debtors::FicheDebiteur(id_, numero_, montant(edAvancesExAnt), edPrenom->text().trimmed(),
                                        edNom->text().trimmed());
    s.debiteur.ETABLISSEMENT_ID = et->code;
    s.debiteur.ADRESSE_1 = edAdresse1->text().trimmed();
    s.debiteur.ADRESSE_2 = edAdresse2->text().trimmed();
    s.debiteur.CODE_POSTAL = edCodePostal->text().trimmed();
    s.debiteur.VILLE = edVille->text().trimmed();
    s.debiteur.TITULAIRE_COMPTE = titulaire;
    s.debiteur.COMMENTAIRE = edCommentaire->text().trimmed();
    s.debiteur.OK_POUR_PRELEVER = cbOkPrelevement->isChecked();
    s.debiteur.DEBUT_PRELEV = dtDebut->date();
    s.debiteur.VERSE = montant(edVerse);
    s.debiteur.UTILISE = montant(edUtilise);
    s.debiteur.DEGAGE = montant(edDegage);
    // Carried over from the loaded record and not from the screen, whose schedule fields are empty
    // when the box is unticked; reading them there would erase the schedule last edited.
    s.debiteur.MONTANT_ECHEANCIER = charge_.MONTANT_ECHEANCIER;
    s.debiteur.DATE_ECHEANCIER = charge_.DATE_ECHEANCIER;
    s.debiteur.MANDAT_SEPA_ID = charge_.MANDAT_SEPA_ID;
    s.eleves = eleves_;
    s.etat = e;
    // Both dates are passed on, and etat tells which of them applies.
    s.signature = dtSignature->date();
    s.migration = dtMigration->date();
    s.rum = edRUM->text();
    s.titulaire = titulaire;
    s.iban = iban;
    s.bic = bic;
    // Taken before the save, these are the amounts the user saw: the pupils' current total and the
    // amount of the last schedule.
    const Currency actuel = montant(edMontantActuel), edite = montant(edMontantEdite);
    try {
        // For a new debtor there is no earlier record or mandate to compare with, hence the null
        // pointers. The question function is handed over so that the save can ask for a
        // confirmation of its own.
        dm_.Enregistrer(s, s.nouveau ? nullptr : &charge_, s.nouveau ? nullptr : &mandat_, &question, &empreinte_);
    } catch (const EEnregistrementModifie& ex) {
        // Another user (or a run) changed the debtor, his pupils or his mandates since this form loaded
        // him: nothing was written, and the form closes so that he is loaded again.
        MessageDlgQOR(ex.Message(), mtWarning, mbOKOnly, 0);
        reject();
        return false;
    } catch (const EQorError& ex) {
        // Other refusals of the save keep the form open with what was typed, on the pupils' tab.
        return refuser(ex.Message(), Eleves, nullptr);
    }
    // Offered after the save, because the schedules are read back from the database by debtor id.
    if (s.debiteur.OK_POUR_PRELEVER) proposerEcheancier(s.nouveau, actuel, edite);
    return true;
}

// Offers to print a schedule when the saved debtor needs one. With 60.00 now and 45.00 last
// edited, it asks if an instalment not yet debited remains; with nothing edited before, it asks
// without that condition; with equal amounts it stays silent, as it does when the current amount
// is zero.
void TfrmDetailDebiteur::proposerEcheancier(bool nouveau, Currency actuel, Currency edite) {
    if (actuel.isZero()) return;
    const QString e = cbEtablissement->currentData().toString();
    // This local name hides the question() function of the same file, which is why the dialog is
    // called directly below.
    QString question;
    if (nouveau) {
        if (dm_.ExisteEcheanceNonPrelevee(e)) question = L("Voulez-vous éditer un échéancier pour ce nouveau débiteur ?");
    } else if (actuel != edite && (edite.isZero() || (edite > Currency() && dm_.ExisteEcheanceNonPrelevee(e)))) {
        question = L("Le montant de prélèvement du débiteur a changé. Voulez-vous éditer le nouvel échéancier ?");
    }
    if (question.isEmpty() || MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) != mrYes) return;
    EditerEcheanciersDebiteurs(main_, e, {id_}, apercuEcheancier, this);
}

// Called by an opener that can walk a list: `suivant` gives the id after a given one, and
// `localiser` moves the list to a debtor. Without this call "Suivant" stays hidden. Both functions
// are kept, so what they capture must outlive their use by the form.
void TfrmDetailDebiteur::ActiverSuivant(std::function<std::int64_t(std::int64_t)> suivant,
                                        std::function<void(std::int64_t)> localiser) {
    suivant_ = std::move(suivant);
    localiser_ = std::move(localiser);
    majSuivant();
}

void TfrmDetailDebiteur::majSuivant() {
    // An id of 0 or less means there is no next debtor: on the last one the button disappears.
    const bool visible = mode_ == fmModification && suivant_ && suivant_(id_) > 0;
    btSuivant->setVisible(visible);
    // In a modification through the list, "Suivant" is the default button.
    btSuivant->setDefault(visible);
    // OK becomes the default again when "Suivant" is hidden, so that Enter still validates on the
    // last debtor.
    btOK->setDefault(!visible);
}

// Saves the current debtor and loads the next in the same window. A refused save leaves id_
// unchanged.
void TfrmDetailDebiteur::Suivant() {
    if (!suivant_) return;
    // Looked up before the save, so that the next debtor is the one that followed when the user
    // clicked, even if saving changes the list.
    const std::int64_t suivant = suivant_(id_);
    if (!Valider()) return;
    if (suivant <= 0) {
        accept();
        return;
    }
    // This debtor saved (his own transaction): the next one of the list, the list on him.
    id_ = suivant;
    if (localiser_) localiser_(id_);
    // Replaces the record, mandate and fingerprint along with the fields: the next save must be
    // compared with this debtor and not with the previous one.
    afficher();
    majSuivant();
    if (onglets->currentIndex() == General) cbOkPrelevement->setFocus();
}

// Prints the schedule letters of the given debtors, for the form after a save and for other
// callers. Three cases end without printing: no id, silently, then an establishment without
// instalments and a selection with no printable schedule, each with a message.
void EditerEcheanciersDebiteurs(TdmMain& dm, const QString& etablissement, const std::vector<std::int64_t>& ids,
                                const std::function<bool(report::Report&)>& apercu, QWidget* parent) {
    if (ids.empty()) return;
    follow_up::TdmAssistEcheanciers echeanciers(dm, CurrentSessionContext());
    if (echeanciers.NombreEcheances(etablissement) < 1) {
        MessageDlgQOR(L("L'échéancier de l'établissement doit contenir au moins une échéance."), mtWarning, mbOKOnly, 0);
        return;
    }
    const auto debiteurs = echeanciers.Echeanciers(etablissement, false, ids);
    if (debiteurs.empty()) {
        MessageDlgQOR(L("La sélection ne comprend pas de débiteurs dont l'échéancier puisse être édité."), mtWarning, mbOKOnly, 0);
        return;
    }
    // The callback's result is returned to ImprimerEcheanciers(), so a hook must return true only
    // if the letters were printed. It captures by reference and is meant to run during this call.
    echeanciers.ImprimerEcheanciers(etablissement, debiteurs,
                                    [&](report::Report& r) { return apercu ? apercu(r) : report::ui::preview(r, parent); });
}

// ---- the year's direct debits and refunds ----

namespace {
// Indexed by the kind 0 to 3, like kTitres below; nothing checks the range.
const char* const kVide[] = {"Il n'y a pas de prélèvement pour ce débiteur.",
                             "Il n'y a pas d'encaissement issu de prélèvement pour ce débiteur.",
                             "Il n'y a pas de remboursement pour ce débiteur.",
                             "Il n'y a pas de créance soumise à prélèvement pour ce débiteur."};
const char* const kTitres[] = {"Prélèvements d'un débiteur", "Encaissements issus de prélèvement pour un débiteur",
                               "Remboursements d'un débiteur", "Créances soumises à prélèvement pour un débiteur"};
}  // namespace

bool TfrmOperationsDebiteur::ShowCreateModal(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, std::int64_t debiteurId,
                                             int genre, const std::function<void(TfrmOperationsDebiteur&)>& montrer) {
    // The constructor already fills the grid, so emptiness is known before anything is shown: the
    // user gets a message in place of an empty window.
    auto f = std::make_unique<TfrmOperationsDebiteur>(dm, debiteurs, debiteurId, genre);
    if (f->Vide()) {
        MessageDlgQOR(L(kVide[genre]), mtInformation, mbOKOnly, 0);
        return false;
    }
    if (montrer)
        montrer(*f);
    else
        f->exec();
    return true;
}

TfrmOperationsDebiteur::TfrmOperationsDebiteur(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, std::int64_t debiteurId, int genre,
                                               QWidget* parent)
    : QDialog(parent), main_(dm), id_(debiteurId), genre_(genre) {
    setWindowTitle(L(kTitres[genre]));
    // If the debtor is no longer found, debiteur_ keeps its default values and the window is still
    // built.
    if (const auto d = debiteurs.ChargerDetail(debiteurId)) debiteur_ = *d;
    for (const auto& e : lireEtablissements(dm, debiteur_.ETABLISSEMENT_ID))
        if (e.code == debiteur_.ETABLISSEMENT_ID) patronyme_ = e.patronyme;
    auto* l = new QVBoxLayout(this);
    auto* entete = champ(this, 0, false);
    entete->setText(debiteur_.ETABLISSEMENT_ID + QStringLiteral(" - ") + patronyme_ + QStringLiteral("   ") + debiteur_.NUMERO() +
                    QStringLiteral("   ") + debiteur_.NOM() + QLatin1Char(' ') + debiteur_.PRENOM());
    l->addWidget(entete);
    cbOkPrelevement = new QCheckBox(L("Ok pour prélèvement"), this);
    cbOkPrelevement->setChecked(debiteur_.OK_POUR_PRELEVER);
    cbOkPrelevement->setEnabled(false);
    cbSoldees = new QCheckBox(L("Créances soldées"), this);
    // The two boxes concern claims, so they appear for kind 3 alone. The first repeats the
    // debtor's setting and cannot be changed here.
    cbOkPrelevement->setVisible(genre == 3);
    cbSoldees->setVisible(genre == 3);
    auto* cases = new QHBoxLayout;
    cases->addWidget(cbOkPrelevement);
    cases->addWidget(cbSoldees);
    cases->addStretch();
    l->addLayout(cases);
    // One set of columns per kind, in the order of the cells Remplir() writes: adding a column
    // means changing both places. The array is static, so it is built once for all the windows.
    static const QStringList colonnes[] = {
        {L("Echéance"), QStringLiteral("Montant "), QStringLiteral("Rejet")},
        {QStringLiteral("Date"), QStringLiteral("Type "), L("Numéro"), L("Créance"), L("Référence"), QStringLiteral("Cpt. Liaison"),
         QStringLiteral("Montant")},
        {L("Echéance"), QStringLiteral("Montant ")},
        {QStringLiteral("Cpt. liaison"), L("Numéro"), L("Référence"), QStringLiteral("Montant"), L("Reste à réaliser")}};
    grille = new QTableWidget(0, static_cast<int>(colonnes[genre].size()), this);
    grille->setHorizontalHeaderLabels(colonnes[genre]);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionImprimer = new QAction(QStringLiteral("Imprimer"), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    grille->addAction(ActionImprimer);
    addAction(ActionImprimer);
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    l->addWidget(grille);
    edTotal = champ(this, 0, false);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Total"), this));
    h->addWidget(edTotal);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    h->addWidget(fermer);
    l->addLayout(h);
    connect(cbSoldees, &QCheckBox::toggled, this, guarded([this](bool) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                // The destructor restores the cursor when the handler ends, even if Remplir()
                // throws; otherwise the wait cursor would stay on the whole application.
                struct Retour {
                    ~Retour() { QApplication::restoreOverrideCursor(); }
                } retour;
                Remplir();
            }));
    Remplir();
}

// Reads the rows of the window's kind again and refills the grid. The rows are also kept in
// members, from which Imprimer() works, so the print shows what the grid shows without a new
// reading.
void TfrmOperationsDebiteur::Remplir() {
    grille->setRowCount(0);
    const auto ligne = [this](const QStringList& cellules) {
        const int r = grille->rowCount();
        grille->insertRow(r);
        for (int i = 0; i < cellules.size(); ++i) grille->setItem(r, i, new QTableWidgetItem(cellules[i]));
    };
    Currency total;
    switch (genre_) {
    case 0:
    case 2:
        operations_ = genre_ == 0 ? debtors::LirePrelevements(main_, id_, AnneeExercice) : debtors::LireRemboursements(main_, id_, AnneeExercice);
        for (const auto& o : operations_) {
            QString echeance = o.echeance.toString(kDate);
            // A direct debit marked AJ is an adjustment, and says so after its due date.
            if (genre_ == 0 && o.avanceAjust == QLatin1String("AJ")) echeance += QStringLiteral("   Ajust.");
            if (genre_ == 0)
                ligne({echeance, debtors::MontantAffiche(o), o.rejet.isEmpty() ? QString() : QStringLiteral("Oui")});
            else
                ligne({echeance, MontantToStr(o.montant)});
            total += o.montant;
        }
        // For direct debits the plain sum of the loop is replaced by TotalPrelevements(); it
        // stands as it is for refunds.
        if (genre_ == 0) total = debtors::TotalPrelevements(operations_);
        break;
    case 1:
        encaissements_ = debtors::LireEncaissements(main_, id_);
        for (const auto& e : encaissements_)
            ligne({e.echeance.toString(kDate), debtors::LibelleTypeEncaissement(e.type, false), e.numero, e.numCreance, e.reference,
                   e.compte, MontantToStr(e.montant)});
        total = debtors::TotalEncaissements(encaissements_);
        break;
    default:
        // The box of settled claims is a parameter of the reading, hence the refill each time it
        // is toggled.
        creances_ = debtors::LireCreances(main_, id_, debiteur_.ETABLISSEMENT_ID, cbSoldees->isChecked());
        for (const auto& c : creances_)
            ligne({c.compte, c.numCreance, c.reference, MontantToStr(c.montant), MontantToStr(c.Reste())});
        // The total is that of the amounts remaining, the last column, and not of the claims'
        // initial amounts.
        total = debtors::TotalRestes(creances_);
        break;
    }
    edTotal->setText(MontantToStr(total));
}

// The grid has one row per record read, so its row count answers for the four kinds.
bool TfrmOperationsDebiteur::Vide() const { return grille->rowCount() == 0; }

void TfrmOperationsDebiteur::Imprimer() {
    const TEntetePage entete = TEntetePage::Courant();
    std::unique_ptr<report::Report> r;
    switch (genre_) {
    case 0:
    case 2: r = debtors::CreerEtatOperations(entete, debiteur_, patronyme_, genre_, operations_); break;
    case 1: r = debtors::CreerEtatEncaissements(entete, debiteur_, patronyme_, encaissements_); break;
    default: r = debtors::CreerEtatCreances(entete, debiteur_, patronyme_, creances_); break;
    }
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

// ---- the mandates' history ----

bool TfrmMandatsDebiteur::ShowCreateModal(debtors::TdmDebiteurs& dm, std::int64_t debiteurId, bool lectureSeule,
                                          const std::function<void(TfrmMandatsDebiteur&)>& montrer) {
    // This reading only decides whether there is something to show; Remplir() reads the history
    // again for the grid.
    if (dm.OuvrirHistoriqueMandats(debiteurId).empty()) {
        MessageDlgQOR(L("Il n'y a pas de mandat historisé pour ce débiteur."), mtInformation, mbOKOnly, 0);
        return false;
    }
    TfrmMandatsDebiteur f(dm, debiteurId, lectureSeule);
    if (montrer)
        montrer(f);
    else
        f.exec();
    return true;
}

// lectureSeule hides the recall action and leaves the rest, printing included, available.
TfrmMandatsDebiteur::TfrmMandatsDebiteur(debtors::TdmDebiteurs& dm, std::int64_t debiteurId, bool lectureSeule,
                                         QWidget* parent)
    : QDialog(parent), dm_(dm), id_(debiteurId), lectureSeule_(lectureSeule) {
    setWindowTitle(L("Historiques de mandat d'un débiteur"));
    auto* l = new QVBoxLayout(this);
    edDebiteur = champ(this, 0, false);
    l->addWidget(edDebiteur);
    grille = new QTableWidget(0, 7, this);
    grille->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Motif"), QStringLiteral("RUM"),
                                       QStringLiteral("Titulaire"), L("N° Compte"), QStringLiteral("Domiciliation"),
                                       QStringLiteral("Signature")});
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    l->addWidget(grille);
    auto* rappel = new QAction(QStringLiteral("Rappeler"), grille);
    grille->addAction(rappel);
    connect(rappel, &QAction::triggered, this, guarded([this] { Rappeler(grille->currentRow()); }));
    ActionImprimer = new QAction(QStringLiteral("Imprimer"), grille);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    grille->insertAction(rappel, ActionImprimer);
    addAction(ActionImprimer);
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    // The menu follows the current row: the recall is shown for the newest version, greyed when it
    // cannot be recalled, and the print needs a row.
    connect(grille, &QTableWidget::currentCellChanged, this, [this, rappel](int r) {
        rappel->setVisible(RappelVisible(r));
        rappel->setEnabled(RappelPossible(r));
        ActionImprimer->setVisible(r >= 0);
    });
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(fermer, 0, Qt::AlignRight);
    if (const auto d = dm_.ChargerDetail(id_))
        edDebiteur->setText(d->ETABLISSEMENT_ID + QStringLiteral("   ") + d->NUMERO() + QStringLiteral("   ") + d->NOM() +
                            QLatin1Char(' ') + d->PRENOM());
    Remplir();
    // Set once by hand, because an empty grid has no current cell to signal and the actions would
    // keep their default state.
    rappel->setVisible(RappelVisible(grille->currentRow()));
    rappel->setEnabled(RappelPossible(grille->currentRow()));
    ActionImprimer->setVisible(grille->currentRow() >= 0);
}

// Reads the history again for this one debtor through the query the list's print uses, with sort
// 0, in place of the versions in the grid. A debtor who no longer exists prints nothing.
void TfrmMandatsDebiteur::Imprimer() {
    const auto d = dm_.ChargerDetail(id_);
    if (!d) return;
    QString patronyme;
    for (const auto& e : lireEtablissements(dm_.Main(), d->ETABLISSEMENT_ID))
        if (e.code == d->ETABLISSEMENT_ID) patronyme = e.patronyme;
    const auto lignes = debtors::LireHistoMandats(dm_.Main(), d->ETABLISSEMENT_ID, {id_}, 0);
    if (lignes.empty()) {
        MessageDlgQOR(L("Aucun mandat historisé à éditer"), mtInformation, mbOKOnly, 0);
        return;
    }
    auto r = debtors::CreerHistoMandats(TEntetePage::Courant(), d->ETABLISSEMENT_ID, patronyme, lignes);
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

void TfrmMandatsDebiteur::Remplir() {
    // The versions and the used flag must be in place before the grid changes: setCurrentCell()
    // below runs the handler that decides on the recall from both.
    versions_ = dm_.OuvrirHistoriqueMandats(id_);
    actifUtilise_ = dm_.IsMandatActifUtilise(id_);
    grille->setRowCount(0);
    for (const auto& m : versions_) {
        const int r = grille->rowCount();
        grille->insertRow(r);
        // A state other than R and C is shown as a modification.
        const QString motif = m.ETAT == QLatin1String("R")   ? QStringLiteral("Revoc")
                              : m.ETAT == QLatin1String("C") ? QStringLiteral("Caduc")
                                                             : QStringLiteral("Modif");
        const QStringList c{m.DATE_MAJ.toString(kDate), motif, m.RUM, m.TITULAIRE_COMPTE, m.IBAN, m.BIC,
                            m.SIGNATURE.toString(kDate)};
        for (int i = 0; i < c.size(); ++i) grille->setItem(r, i, new QTableWidgetItem(c[i]));
    }
    if (grille->rowCount() > 0) grille->setCurrentCell(0, 0);
}

// Only the newest version is offered, and never in a read-only history.
bool TfrmMandatsDebiteur::RappelVisible(int ligne) const { return !lectureSeule_ && ligne == 0 && !versions_.empty(); }

// A lapsed version cannot come back, nor any while the mandate in force has been used by a direct debit.
bool TfrmMandatsDebiteur::RappelPossible(int ligne) const {
    // front() needs a non-empty history, which RappelVisible() has checked first. On row 0 with
    // state C the action is visible but disabled; on row 1 it is not shown at all.
    return RappelVisible(ligne) && versions_.front().ETAT != QLatin1String("C") && !actifUtilise_;
}

void TfrmMandatsDebiteur::Rappeler(int ligne) {
    // Checked again here, as the method takes a row number and does not rely on the state of the
    // menu.
    if (!RappelPossible(ligne)) return;
    if (!question(L("Confirmez-vous le rappel de cette version de mandat ?"))) return;
    try {
        dm_.RappelerMandat(versions_[ligne].MANDAT_SEPA_ID, id_);
    } catch (const EEnregistrementModifie& ex) {
        // A run used the mandate in force, or the history changed, since the grid was read: shown
        // again as it now is.
        MessageDlgQOR(ex.Message(), mtWarning, mbOKOnly, 0);
    }
    // Runs after a success as well as after the conflict above: in both cases the history and the
    // used flag may differ from what the grid shows.
    Remplir();
}

}  // namespace qor::ledrin::direct_debits::ui
