/*
 * Shows one establishment's parameters in four tabs and saves them when the access level and the
 * budget allow it. ShowEtablissement builds the window; the constructor creates the widgets,
 * connects them, then calls charger to fill them from the data module. Saisie does the reverse,
 * gathering the widgets into one structure that both ControlerEcran and Modifier use. The kind of
 * collectivity is held by two radio buttons and a free edit that exclude one another, and it
 * decides which list the collectivity combo offers. Widget object names matter, because a refused
 * entry is located by name.
 */
#include "pilvo/references/ui/establishment_parameters_window.h"

#include <QFormLayout>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "framework/server_log.h"
#include "framework/ui/session.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::references {

namespace {

// Indexed by tab position: the entries must stay in the order of the addTab calls.
constexpr int kAides[] = {611, 612, 615, 614};

// Creates a named, length-limited edit. The name is what ControlerEcran searches for when a check
// refuses a field, so renaming an edit can lose the focus on it. With majuscules, typed text is
// put in capitals as it is entered.
QLineEdit* edit(QWidget* parent, const char* nom, int longueur, bool majuscules = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(longueur);
    if (majuscules)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // Text already in capitals is left alone. Otherwise setText would send the caret to
            // the end, so typing a letter in the middle of a word needs the position restored.
            // setText does not emit textEdited, so the handler does not call itself.
            if (t == t.toUpper()) return;
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    return e;
}

}  // namespace

// The order matters: the signals are connected before charger runs, since filling the ministry
// combo relies on them, and the access mode is applied once the values are in place.
TfrmEtablissement::TfrmEtablissement(int niveau, QWidget* owner) : TfrmCModeleDetail(owner) {
    setObjectName(QStringLiteral("frmEtablissement"));
    resize(640, 520);
    dm_ = std::make_unique<TdmEtablissement>(*dmMain(), ContexteSession());

    edNumero = edit(PanelDetail, "edNumero", 8);
    edNumero->setReadOnly(true);
    edPatronyme = edit(PanelDetail, "edPatronyme", 100, true);
    pcEtablissement = new QTabWidget(PanelDetail);

    auto* general = new QWidget;
    auto* fg = new QFormLayout(general);
    edAdresse1 = edit(general, "edAdresse1", 60);
    edAdresse2 = edit(general, "edAdresse2", 60);
    edCodePostal = edit(general, "edCodePostal", 10);
    edVille = edit(general, "edVille", 60, true);
    edTelephone = edit(general, "edTelephone", 20);
    edTelecopie = edit(general, "edTelecopie", 20);
    edEmail = edit(general, "edEmail", 100);
    edChef = edit(general, "edChef", 60);
    edComptable = edit(general, "edComptable", 60);
    edLibelleComptable = edit(general, "edLibelleComptable", 60);
    edGestionnaire = edit(general, "edGestionnaire", 60);
    fg->addRow(QStringLiteral("Adresse"), edAdresse1);
    fg->addRow(QString(), edAdresse2);
    fg->addRow(QStringLiteral("C&ode postal"), edCodePostal);
    fg->addRow(QStringLiteral("&Ville"), edVille);
    fg->addRow(QStringLiteral("&Téléphone"), edTelephone);
    fg->addRow(QStringLiteral("Télé&copie"), edTelecopie);
    fg->addRow(QStringLiteral("&E-Mail"), edEmail);
    fg->addRow(QStringLiteral("Chef d'éta&blissement"), edChef);
    fg->addRow(QStringLiteral("&Nom agent comptable"), edComptable);
    fg->addRow(QStringLiteral("L&ibellé agent comptable"), edLibelleComptable);
    fg->addRow(QStringLiteral("&Gestionnaire"), edGestionnaire);
    pcEtablissement->addTab(general, QStringLiteral("Informations générales"));

    auto* rattachement = new QWidget;
    auto* vr = new QVBoxLayout(rattachement);
    auto* gbColl = new QGroupBox(QStringLiteral("Collectivité de rattachement"), rattachement);
    auto* gc = new QGridLayout(gbColl);
    // A blank code counts as Métropole here, along with M and D; other codes show the TOM label.
    lbZone = new QLabel(CodeMetropole == QLatin1Char('M') || CodeMetropole == QLatin1Char('D') || CodeMetropole == QLatin1Char(' ')
                            ? QStringLiteral("Métropole ou DOM")
                            : QStringLiteral("TOM (Territoire d'Outre Mer)"),
                        gbColl);
    rbDepartement = new QRadioButton(QStringLiteral("&Département"), gbColl);
    rbRegion = new QRadioButton(QStringLiteral("&Région"), gbColl);
    // Both buttons must be able to be off at once, when the kind is typed in edAutre. Automatic
    // exclusion would keep one of them checked, so the handlers below do the excluding themselves.
    rbDepartement->setAutoExclusive(false);
    rbRegion->setAutoExclusive(false);
    edAutre = edit(gbColl, "edAutre", 15, true);
    cbCollectivite = new QComboBox(gbColl);
    cbCollectivite->setObjectName(QStringLiteral("cbCollectivite"));
    // Typed in capitals.
    BrancherRechercheCombo(cbCollectivite, CasseRecherche::Capitales);
    // This is the limit for typing; charger raises it when the stored label is longer. lineEdit()
    // is null on a combo that is not editable, so the search hookup has to come first.
    cbCollectivite->lineEdit()->setMaxLength(30);
    gc->addWidget(lbZone, 0, 0, 1, 3);
    gc->addWidget(rbDepartement, 1, 0);
    gc->addWidget(rbRegion, 1, 1);
    auto* lbAutre = new QLabel(QStringLiteral("&Autre"), gbColl);
    lbAutre->setBuddy(edAutre);
    gc->addWidget(lbAutre, 1, 2);
    gc->addWidget(edAutre, 1, 3);
    auto* lbCollectivite = new QLabel(QStringLiteral("&Libellé"), gbColl);
    lbCollectivite->setBuddy(cbCollectivite);
    gc->addWidget(lbCollectivite, 2, 0);
    gc->addWidget(cbCollectivite, 2, 1, 1, 3);
    vr->addWidget(gbColl);
    auto* gbAca = new QGroupBox(QStringLiteral("Académie"), rattachement);
    auto* va = new QVBoxLayout(gbAca);
    cbAcademie = new QComboBox(gbAca);
    cbAcademie->setObjectName(QStringLiteral("cbAcademie"));
    cbAcademie->setMaxVisibleItems(8);
    va->addWidget(cbAcademie);
    vr->addWidget(gbAca);
    auto* gbMin = new QGroupBox(QStringLiteral("Ministère"), rattachement);
    auto* fm = new QFormLayout(gbMin);
    cbMinistere = new QComboBox(gbMin);
    cbMinistere->setObjectName(QStringLiteral("cbMinistere"));
    BrancherRechercheCombo(cbMinistere);
    cbMinistere->lineEdit()->setMaxLength(30);
    edMinistereAbrege = edit(gbMin, "edMinistereAbrege", 7);
    fm->addRow(QStringLiteral("L&ibellé"), cbMinistere);
    fm->addRow(QStringLiteral("Abré&gé"), edMinistereAbrege);
    vr->addWidget(gbMin);
    pcEtablissement->addTab(rattachement, QStringLiteral("Rattachement"));

    auto* structure = new QWidget;
    auto* vs = new QVBoxLayout(structure);
    lbStructure = new QLabel(structure);
    gbAnnexes = new QGroupBox(QStringLiteral("Budgets annexes associés"), structure);
    auto* van = new QVBoxLayout(gbAnnexes);
    grAnnexes = new QTableWidget(0, 2, gbAnnexes);
    grAnnexes->setObjectName(QStringLiteral("grAnnexes"));
    grAnnexes->setHorizontalHeaderLabels({QStringLiteral("Numéro"), QStringLiteral("Service général")});
    grAnnexes->horizontalHeader()->setStretchLastSection(true);
    grAnnexes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    van->addWidget(grAnnexes);
    gbPrincipal = new QGroupBox(QStringLiteral("Budget principal"), structure);
    auto* fp = new QFormLayout(gbPrincipal);
    edPrincipalNumero = edit(gbPrincipal, "edPrincipalNumero", 8);
    edPrincipalNumero->setReadOnly(true);
    edPrincipalNom = edit(gbPrincipal, "edPrincipalNom", 100);
    edPrincipalNom->setReadOnly(true);
    fp->addRow(QStringLiteral("Numéro"), edPrincipalNumero);
    fp->addRow(QStringLiteral("Patronyme"), edPrincipalNom);
    vs->addWidget(lbStructure);
    vs->addWidget(gbAnnexes);
    vs->addWidget(gbPrincipal);
    vs->addStretch(1);
    pcEtablissement->addTab(structure, QStringLiteral("Structure"));

    auto* autres = new QWidget;
    auto* fa = new QFormLayout(autres);
    edDomiciliation = edit(autres, "edDomiciliation", 60);
    edIBAN = edit(autres, "edIBAN", 42, true);
    // The length limits count the separators of the masks. Here 8 groups of 4 plus 2 characters
    // make 34, and 8 spaces bring it to 42. The R.I.B. has 5 + 5 + 11 + 2 = 23 characters and 3
    // spaces, so 26; the Siret has 14 digits and 3 spaces, so 17.
    edIBAN->setInputMask(QStringLiteral("nnnn nnnn nnnn nnnn nnnn nnnn nnnn nnnn nn;_"));
    edBIC = edit(autres, "edBIC", 11, true);
    edRIB = edit(autres, "edRIB", 26, true);
    edRIB->setInputMask(QStringLiteral("99999 99999 nnnnnnnnnnn 99;_"));
    edSiret = edit(autres, "edSiret", 17);
    edSiret->setInputMask(QStringLiteral("999 999 999 99999;_"));
    cbMethodeExtourne = new QCheckBox(QStringLiteral("Méthode de l'extourne"), autres);
    cbEPCP = new QCheckBox(QStringLiteral("Suivi de la Commande Publique"), autres);
    fa->addRow(QStringLiteral("&Libellé"), edDomiciliation);
    fa->addRow(QStringLiteral("&I.B.A.N."), edIBAN);
    fa->addRow(QStringLiteral("&B.I.C."), edBIC);
    fa->addRow(QStringLiteral("&R.I.B."), edRIB);
    fa->addRow(cbMethodeExtourne);
    fa->addRow(cbEPCP);
    fa->addRow(QStringLiteral("Siret N&uméro"), edSiret);
    pcEtablissement->addTab(autres, QStringLiteral("Autres"));

    auto* grid = new QGridLayout(PanelDetail);
    grid->addWidget(new QLabel(QStringLiteral("Numéro"), PanelDetail), 0, 0);
    grid->addWidget(edNumero, 0, 1);
    auto* lbPatronyme = new QLabel(QStringLiteral("&Patronyme"), PanelDetail);
    lbPatronyme->setBuddy(edPatronyme);
    grid->addWidget(lbPatronyme, 0, 2);
    grid->addWidget(edPatronyme, 0, 3);
    grid->addWidget(pcEtablissement, 1, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    connect(pcEtablissement, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < 4) SetHelpContext(kAides[i]);
    });
    // textEdited comes from the user's typing and not from setText or clear, so neither charger
    // nor the two button handlers below set this off.
    connect(edAutre, &QLineEdit::textEdited, this, guarded([this](const QString&) {
                rbDepartement->setChecked(false);
                rbRegion->setChecked(false);
                remplirCollectivites(2);
            }));
    connect(rbDepartement, &QRadioButton::clicked, this, guarded([this] {
                // With automatic exclusion off, clicking a checked button unchecks it; checking it
                // again here means a second click leaves the choice in place.
                rbDepartement->setChecked(true);
                rbRegion->setChecked(false);
                edAutre->clear();
                remplirCollectivites(0);
            }));
    connect(rbRegion, &QRadioButton::clicked, this, guarded([this] {
                rbRegion->setChecked(true);
                rbDepartement->setChecked(false);
                edAutre->clear();
                remplirCollectivites(1);
            }));
    // The abbreviation follows the ministry label. A label matching no known ministry empties it,
    // leaving the user to type one; if two entries share a label, the last one wins.
    connect(cbMinistere, &QComboBox::currentTextChanged, this, guarded([this](const QString& t) {
                QString abrege;
                for (const auto& [libelle, court] : ministeres_)
                    if (libelle == t) abrege = court;
                edMinistereAbrege->setText(abrege);
            }));

    // Clicking into an empty bank or SIRET edit puts the caret at its start, where typing fills the mask.
    for (QLineEdit* e : {edIBAN, edBIC, edRIB, edSiret}) e->installEventFilter(this);

    charger();
    SetHelpContext(kAides[0]);
    // Changes need level 3 and an existing initial budget. At a lower level the budget is not even
    // queried, and the window opens for viewing.
    const bool edition = niveau == 3 && dm_->BudgetInitialExiste();
    SetFormAcces(edition ? fmModification : fmVisualisation);
    AppliquerFormAcces();
    setWindowTitle(QStringLiteral("Paramètres établissement"));
    if (edition && dm_->BudgetExecutoire()) {
        // Once the budget is executory the collectivity no longer changes.
        rbDepartement->setEnabled(false);
        rbRegion->setEnabled(false);
        edAutre->setEnabled(false);
        cbCollectivite->setEnabled(false);
    }
}

TfrmEtablissement::~TfrmEtablissement() = default;

// Refills the collectivity list for a kind: 0 for departments, 1 for regions, any other value for
// the remaining collectivities. The text shown is kept, even if the new list does not contain it.
void TfrmEtablissement::remplirCollectivites(int genre) {
    // Saved first because clear() empties the edit and adding items to an empty combo selects the
    // first one. Without the restore below, changing the kind would silently replace the
    // collectivity by the first of the new list.
    const QString texte = cbCollectivite->currentText();
    cbCollectivite->clear();
    cbCollectivite->addItems(genre == 0 ? dm_->Departements() : genre == 1 ? dm_->Regions() : dm_->Collectivites());
    cbCollectivite->setEditText(texte);
    // charger disables the combo while no kind is known; choosing one opens it again.
    cbCollectivite->setEnabled(true);
}

// Copies the stored parameters into the widgets. An exception from the main reads leaves the
// constructor and reaches ShowEtablissement; only the lookups of related budgets are caught here.
void TfrmEtablissement::charger() {
    const TParametresEtablissement p = dm_->Charger();
    edNumero->setText(p.etablissementId);
    edPatronyme->setText(p.patronyme);
    edAdresse1->setText(p.adresse1);
    edAdresse2->setText(p.adresse2);
    edCodePostal->setText(p.codePostal);
    edVille->setText(p.ville);
    edTelephone->setText(p.telephone);
    edTelecopie->setText(p.telecopie);
    edEmail->setText(p.email);
    edChef->setText(p.chef);
    edComptable->setText(p.comptable);
    edLibelleComptable->setText(p.libelleComptable);
    edGestionnaire->setText(p.gestionnaire);
    // Kinds other than the two known words fall under 2. For example COMMUNE gives 2: both buttons
    // stay off and the word goes into edAutre as it is. An empty kind also gives 2.
    const int genre = p.genreCollectivite == QLatin1String("DEPARTEMENT") ? 0 : p.genreCollectivite == QLatin1String("REGION") ? 1 : 2;
    rbDepartement->setChecked(genre == 0);
    rbRegion->setChecked(genre == 1);
    if (genre == 2) edAutre->setText(p.genreCollectivite);
    remplirCollectivites(genre);
    // A stored label longer than what may be typed is shown whole, never cut (cutting it would save
    // another collectivity).
    cbCollectivite->lineEdit()->setMaxLength(std::max(30, static_cast<int>(p.collectivite.size())));
    cbCollectivite->setEditText(p.collectivite);
    // Has to follow remplirCollectivites, which enables the combo.
    if (genre == 2 && p.genreCollectivite.isEmpty()) cbCollectivite->setEnabled(false);
    for (const auto& [id, libelle] : dm_->Academies()) cbAcademie->addItem(libelle, id);
    // An unknown academy gives index -1, so nothing is selected, and Saisie then returns an empty
    // academieId.
    cbAcademie->setCurrentIndex(cbAcademie->findData(p.academieId));
    // Stored before the combo is filled, because adding the first item already changes the current
    // text and makes the handler search this list.
    ministeres_ = dm_->Ministeres();
    for (const auto& m : ministeres_) cbMinistere->addItem(m.first);
    // Set before the text, which would otherwise be cut: a label of 45 characters raises the limit
    // to 45, one of 18 leaves it at 30.
    cbMinistere->lineEdit()->setMaxLength(std::max(30, static_cast<int>(p.ministere.size())));
    cbMinistere->setEditText(p.ministere);
    // Must come after the ministry text: setting that text fills in the abbreviation from the
    // list, and the stored one, which may differ, has to replace it.
    edMinistereAbrege->setText(p.ministereAbrege);
    // Types run from 1 to 3, with an unused entry at 0 so that the type is the index. Outside that
    // range the label shows no structure and both group boxes stay hidden.
    static const char* const structures[] = {"", "Budget principal", "Budget principal et annexes", "Budget annexe"};
    lbStructure->setText(QStringLiteral("Structure : ") +
                         QString::fromUtf8(p.typeStructure >= 1 && p.typeStructure <= 3 ? structures[p.typeStructure] : ""));
    gbAnnexes->setVisible(p.typeStructure == 2);
    gbPrincipal->setVisible(p.typeStructure == 3);
    // The other budgets of the structure are shown for information: a missing or unreadable one is
    // told, and the window still opens.
    if (p.typeStructure == 2) {
        try {
            const auto annexes = dm_->BudgetsAnnexes();
            grAnnexes->setRowCount(static_cast<int>(annexes.size()));
            for (int i = 0; i < static_cast<int>(annexes.size()); ++i) {
                grAnnexes->setItem(i, 0, new QTableWidgetItem(annexes[static_cast<size_t>(i)].first));
                grAnnexes->setItem(i, 1, new QTableWidgetItem(annexes[static_cast<size_t>(i)].second));
            }
            if (annexes.empty())
                MessageDlgQOR(QStringLiteral("Les budgets annexes associés sont introuvables"), mtWarning, mbOKOnly, 0);
        } catch (const std::exception&) {
            MessageDlgQOR(QStringLiteral("Impossible de récupérer les budgets annexes associés au budget ") +
                              p.etablissementId,
                          mtWarning, mbOKOnly, 0);
        }
    }
    // An empty number means that no principal budget was found, which is told apart from a failed
    // query by a different message.
    if (p.typeStructure == 3) {
        try {
            const auto principal = dm_->BudgetPrincipal();
            edPrincipalNumero->setText(principal.first);
            edPrincipalNom->setText(principal.second);
            if (principal.first.isEmpty())
                MessageDlgQOR(QStringLiteral("Code et libellé du budget principal introuvable"), mtWarning, mbOKOnly, 0);
        } catch (const std::exception&) {
            MessageDlgQOR(QStringLiteral("Impossible de récupérer le code et libellé du budget principal"), mtWarning,
                          mbOKOnly, 0);
        }
    }
    edDomiciliation->setText(p.domiciliation);
    edIBAN->setText(p.iban);
    edBIC->setText(p.bic);
    edRIB->setText(p.rib);
    edSiret->setText(p.siret);
    // Either the I.B.A.N. and B.I.C. or the R.I.B. is offered. Hiding the form row takes its label
    // away too. The hidden edits are still filled, and Saisie reads them back along with the
    // others.
    const bool sepa = dm_->SepaActif();
    edIBAN->setVisible(sepa);
    edBIC->setVisible(sepa);
    edRIB->setVisible(!sepa);
    if (auto* f = qobject_cast<QFormLayout*>(edIBAN->parentWidget()->layout())) {
        f->setRowVisible(edIBAN, sepa);
        f->setRowVisible(edBIC, sepa);
        f->setRowVisible(edRIB, !sepa);
    }
    // This box is fixed and has no counterpart in Saisie. The next one is locked as well, but its
    // value is read back, so it returns as it was loaded.
    cbMethodeExtourne->setChecked(true);
    cbMethodeExtourne->setEnabled(false);
    cbEPCP->setChecked(p.epcp);
    cbEPCP->setEnabled(false);
}

// Reads the widgets without checking anything; ControlerEcran and Modifier each call it, so both
// see the state of the screen at that moment. A field added to the window must be set in charger
// and read here, or saving would pass it on with its default value.
TParametresEtablissement TfrmEtablissement::Saisie() const {
    TParametresEtablissement p;
    p.etablissementId = edNumero->text();
    p.patronyme = edPatronyme->text();
    p.adresse1 = edAdresse1->text();
    p.adresse2 = edAdresse2->text();
    p.codePostal = edCodePostal->text();
    p.ville = edVille->text();
    p.telephone = edTelephone->text();
    p.telecopie = edTelecopie->text();
    p.email = edEmail->text();
    p.chef = edChef->text();
    p.comptable = edComptable->text();
    p.libelleComptable = edLibelleComptable->text();
    p.gestionnaire = edGestionnaire->text();
    p.academieId = cbAcademie->currentData().toString();
    // The buttons take precedence over the edit, which is trimmed so that spaces alone count as no
    // kind.
    p.genreCollectivite = rbDepartement->isChecked() ? QStringLiteral("DEPARTEMENT")
                          : rbRegion->isChecked()    ? QStringLiteral("REGION")
                                                     : edAutre->text().trimmed();
    p.collectivite = cbCollectivite->currentText();
    p.ministere = cbMinistere->currentText();
    p.ministereAbrege = edMinistereAbrege->text();
    p.domiciliation = edDomiciliation->text();
    // Only the mask's blank character is removed: the spaces between the groups remain in the
    // value handed to the data module.
    p.iban = edIBAN->text().remove(QLatin1Char('_'));
    p.bic = edBIC->text();
    p.rib = edRIB->text().remove(QLatin1Char('_'));
    p.siret = edSiret->text().remove(QLatin1Char('_'));
    p.epcp = cbEPCP->isChecked();
    return p;
}

// Several refusals may come back, but only the first is handled, so the user corrects one field at
// a time. A refusal may have no message; the window then just moves to the field.
bool TfrmEtablissement::ControlerEcran() {
    const auto refus = dm_->Controler(Saisie());
    if (refus.empty()) return true;
    const RefusEtablissement& r = refus.front();
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    // The tab is brought forward before the focus is given, as the field may be on a page that is
    // not showing. onglet is a tab position and champ an object name, so both depend on how the
    // constructor builds the window.
    pcEtablissement->setCurrentIndex(r.onglet);
    if (auto* champ = findChild<QWidget*>(r.champ)) champ->setFocus();
    return false;
}

// Saves the screen. Failures are handled here and do not reach the caller: the technical cause
// goes to the server log, and the user gets a short message.
void TfrmEtablissement::Modifier() {
    const QString code = edNumero->text();
    try {
        dm_->Enregistrer(Saisie());
        // ShowEtablissement reports a change only if this flag is set, so it must follow the save.
        enregistre_ = true;
        // The main window shows the establishment as saved (caption, status bar) and its menus follow
        // the saved parameters.
        RechargerEtablissementCourant();
    } catch (const std::exception& e) {
        // Nothing was written: the window stays open with what was typed, and the next OK writes
        // afresh in a new transaction.
        const QString texte = QStringLiteral("Erreur de mise à jour de l'établissement %1 ").arg(code);
        dmMain()->ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : ") + texte,
                                                  QString::fromUtf8(e.what()) + QStringLiteral(" TfrmEtablissement.btOKClick"));
        // This exception type carries its own wording for the user; every other one gets the
        // general text.
        const auto* modifie = dynamic_cast<const EEtablissementModifie*>(&e);
        MessageDlgQOR(modifie ? modifie->Message() : texte, mtWarning, mbOKOnly, 0);
        // Cancels the closing of the dialog, which is what keeps the typed values on screen.
        SetModalResult(mrNone);
    }
}

bool TfrmEtablissement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) {
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (e && (e == edIBAN || e == edBIC || e == edRIB || e == edSiret)) {
            // text() keeps the mask's separators: an empty Siret reads as three spaces. They are
            // removed before deciding that nothing has been typed.
            QString reste = e->text();
            reste.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
            // The edit places its own caret while it handles this event, after the filter returns.
            // The zero delay moves it to the start once that is done, and passing the edit as
            // context drops the call if it is destroyed first.
            if (reste.isEmpty()) QTimer::singleShot(0, e, [e] { e->setCursorPosition(0); });
        }
    }
    return TfrmCModeleDetail::eventFilter(watched, event);
}

// Returns true when the dialog was accepted and the save went through, so that closing it without
// saving reads as no change.
bool TfrmEtablissement::ShowEtablissement(int niveau) {
    try {
        TfrmEtablissement w(niveau);
        return w.exec() == mrOk && w.enregistre_;
    } catch (const std::exception& e) {
        if (TdmMain* dm = dmMain()) {
            // An exception here may come from a query in the constructor, so the transaction is
            // closed before the failure is logged. The exception then goes on to the caller, which
            // has to handle it.
            CloseFailedTransaction();
            dm->ServerLogClient().AddMsgWarning(
                QStringLiteral("PILVO : Affichage des paramètres de l'établissement %1 impossible")
                    .arg(ContexteSession().etablissementId),
                QString::fromUtf8(e.what()) + QStringLiteral(" ShowEtablissement"));
        }
        throw;
    }
}

}  // namespace qor::pilvo::references
