/*
 * Builds the three tabs of the parameters dialog, fills them through TdmParamAppli and saves them
 * group by group when OK is pressed. ouvrir() keeps the starting values of each group, and
 * Valider() compares the screen with them to decide what to write. The lists must be loaded before
 * ouvrir() runs, since it looks the stored values up in them. The rows of cbAgence and the entries
 * of agences_ go in parallel, so that a row number serves for both. The euro box and the
 * expression list stay hidden, yet they carry values that are compared and saved like the visible
 * ones.
 */
#include "torvane/parameters/ui/parameters_dialog.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "platform/text/formats.h"
#include "torvane/establishments/establishments.h"
#include "torvane/establishments/ui/establishment_windows.h"
#include "framework/ui/dialog_runner.h"

using namespace qor::torvane::establishments;

namespace qor::torvane::parameters {

namespace {

void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
// True for OK alone, any other way of leaving the message counts as a refusal.
bool okAnnuler(const QString& t) { return MessageDlgQOR(t, mtWarning, {mbOK, mbCancel}, 0) == mrOk; }
// Indexed like rbImplantation and the names in the constructor. The three must keep the same
// order, or a base would be saved under another implantation's code.
const char* const kCodes[] = {"M", "D", "T"};

}  // namespace

// The data module belongs to the dialog, but dm is kept by reference and must outlive it. The
// widgets belong to their Qt parents.
TfrmParamAppli::TfrmParamAppli(TdmMain& dm, QWidget* parent)
    : QDialog(parent), dm_(std::make_unique<TdmParamAppli>(dm, ContexteSession())), main_(dm) {
    setObjectName(QStringLiteral("frmParamAppli"));
    setWindowTitle(QStringLiteral("Paramètres QOR"));
    pcParam = new QTabWidget(this);

    auto* general = new QWidget(pcParam);
    auto* gbImplantation = new QGroupBox(QStringLiteral("Implantation géographique"), general);
    auto* li = new QHBoxLayout(gbImplantation);
    const char* const noms[] = {"Métropole", "DOM ", "TOM"};
    for (int i = 0; i < 3; ++i) {
        rbImplantation[i] = new QRadioButton(QString::fromUtf8(noms[i]), gbImplantation);
        li->addWidget(rbImplantation[i]);
        // clicked comes from the user's action and not from setChecked(), so ChoisirImplantation()
        // can check the button itself without being called again.
        connect(rbImplantation[i], &QRadioButton::clicked, this, guarded([this, i] { ChoisirImplantation(i); }));
    }
    seDecimales = new QSpinBox(general);
    seDecimales->setRange(0, 4);
    cbReference = new QCheckBox(QStringLiteral("Utilisation des Nomenclatures de référence"), general);
    seAnnee = new QSpinBox(general);
    // setValue() clamps to this range: a year below 1999 would show as 1999.
    seAnnee->setRange(1999, 2100);
    seAnnee->setReadOnly(true);
    cbZoneEuro = new QCheckBox(QStringLiteral("Zone Euro"), general);
    cbExpression = new QComboBox(general);
    // These two are in no layout and the user does not see them. ChoisirImplantation() and
    // ouvrir() set them, courant() and saisie() read them.
    cbZoneEuro->hide();
    cbExpression->hide();
    auto* fg = new QFormLayout(general);
    fg->addRow(gbImplantation);
    fg->addRow(QStringLiteral("Nombre de décimales "), seDecimales);
    fg->addRow(cbReference);
    fg->addRow(QStringLiteral("Année de l'exercice "), seAnnee);
    pcParam->addTab(general, QStringLiteral("Général"));

    auto* agence = new QWidget(pcParam);
    lbNotice = new QLabel(QStringLiteral("Les paramètres de l'onglet Général doivent être validés\navant la saisie de l'agence comptable"),
                          agence);
    cbAgence = new QComboBox(agence);
    cbAgence->setEditable(true);
    // Pressing Enter on an unknown code must not add a row, which would have no counterpart in
    // agences_.
    cbAgence->setInsertPolicy(QComboBox::NoInsert);
    cbAgence->lineEdit()->setMaxLength(8);
    // Qt's own completion is removed because AgenceSaisie() does the search; the two would compete
    // for the text.
    cbAgence->setCompleter(nullptr);
    BrancherEffacementCombo(cbAgence);
    edPatronyme = new QLineEdit(agence);
    edPatronyme->setReadOnly(true);
    auto* fa = new QFormLayout(agence);
    fa->addRow(lbNotice);
    fa->addRow(QStringLiteral("Numéro"), cbAgence);
    fa->addRow(QStringLiteral("Patronyme"), edPatronyme);
    pcParam->addTab(agence, QStringLiteral("Agence Comptable"));

    auto* options = new QWidget(pcParam);
    cbFormatDate = new QComboBox(options);
    cbFormatDate->addItems(FormatsDates());
    lbMontantMax = new QLabel(QStringLiteral("Montant maximum par nature de dépense"), options);
    seMontantMax = new QSpinBox(options);
    seMontantMax->setRange(0, 999999999);
    // What a new base shows, since ouvrir() loads an amount only when parameters exist.
    seMontantMax->setValue(5000);
    auto* fo = new QFormLayout(options);
    fo->addRow(QStringLiteral("Format des dates"), cbFormatDate);
    fo->addRow(lbMontantMax, seMontantMax);
    lbMontantMax->hide();
    seMontantMax->hide();
    pcParam->addTab(options, QStringLiteral("Options"));

    auto* rangee = new QHBoxLayout;
    rangee->addStretch();
    btOk = BoutonGere<TBoutonOK>(this);
    btOk->setDefault(true);
    auto* annuler = new TBoutonAnnuler(this);
    auto* aide = new TBoutonAide(this);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    // One help page per tab, in tab order: 30 for the first, 31 for the agency, 32 for the
    // options. Moving a tab changes its page.
    connect(aide, &QPushButton::clicked, this, [this] { ShowHelpContext(30 + pcParam->currentIndex()); });
    rangee->addWidget(btOk);
    rangee->addWidget(annuler);
    rangee->addWidget(aide);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pcParam);
    l->addLayout(rangee);

    // Connected once the tabs are in place, because adding the first tab to an empty QTabWidget
    // already emits currentChanged.
    connect(pcParam, &QTabWidget::currentChanged, this, guarded([this] { ChangementOnglet(); }));
    // textEdited reports typing only, so the text that the search puts in the field does not start
    // another search.
    connect(cbAgence->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) { AgenceSaisie(t); }));
    connect(cbAgence, &QComboBox::activated, this, guarded([this](int i) {
                edPatronyme->setText(i >= 0 && i < static_cast<int>(agences_.size()) ? agences_[static_cast<std::size_t>(i)].patronyme
                                                                                     : QString());
            }));
    connect(cbAgence->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { AgenceQuittee(); }));
    connect(btOk, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));

    // The lists come first: ouvrir() finds the expression by its id and the agency by its code,
    // and enables the agency tab according to agences_.
    for (const TExpression& e : dm_->LireExpressions()) cbExpression->addItem(e.libelle, e.id);
    remplirAgences();
    ouvrir();
}

TfrmParamAppli::~TfrmParamAppli() = default;

QString TfrmParamAppli::Implantation() const {
    for (int i = 0; i < 3; ++i)
        if (rbImplantation[i]->isChecked()) return QString::fromLatin1(kCodes[i]);
    return {};
}

// Also called after an establishment has been created from this dialog, so the typed text is saved
// and put back. Adding to an empty combo selects its first row, hence the index set to -1. The
// text must come after it, as a change of index replaces the text.
void TfrmParamAppli::remplirAgences() {
    agences_ = dm_->RemplirComboAgenceID();
    const QString texte = cbAgence->currentText();
    cbAgence->clear();
    for (const TAgenceLigne& a : agences_) cbAgence->addItem(a.code);
    cbAgence->setCurrentIndex(-1);
    cbAgence->setEditText(texte);
}

void TfrmParamAppli::ouvrir() {
    const TParametres p = dm_->ChargerParam();
    nouvelleBase_ = !p.existe;
    // Without an establishment to choose from, the agency tab cannot be opened.
    pcParam->setTabEnabled(1, !agences_.empty());
    if (nouvelleBase_) {
        seAnnee->setValue(TdmParamAppli::kAnneeProgramme);
        cbReference->setChecked(true);
    } else {
        // An unknown code gives -1 and leaves all the buttons unchecked; Valider() then asks for
        // an implantation.
        const int implantation = p.codeMetropole == QLatin1String("M") ? 0
                                 : p.codeMetropole == QLatin1String("D") ? 1
                                 : p.codeMetropole == QLatin1String("T") ? 2
                                                                         : -1;
        if (implantation >= 0) {
            rbImplantation[implantation]->setChecked(true);
            // This puts in the usual values of the implantation, so the stored ones must be loaded
            // after it. A "M" base kept with 3 decimals is first set to 2, then to 3 a few lines
            // below.
            ChoisirImplantation(implantation);
        }
        cbZoneEuro->setChecked(!p.expressionId.isEmpty());
        seDecimales->setValue(p.decimales);
        if (!p.expressionId.isEmpty()) cbExpression->setCurrentIndex(cbExpression->findData(p.expressionId));
        seAnnee->setValue(p.annee);
        const bool tables = dm_->TablesReferenceChargees();
        cbReference->setEnabled(tables);
        // Without the reference tables the box is off whatever the base says. As initial_ is taken
        // later, that difference does not count as a change by the user.
        cbReference->setChecked(tables && p.reference);
        // The field holds whole units, so a stored 1500.75 shows as 1500.
        seMontantMax->setValue(static_cast<int>(p.maxNatureDepense.toDouble()));
    }
    // Taken once the fields are filled, so that opening the dialog and pressing OK finds no change
    // in the General group.
    initial_ = courant();
    // The agency.
    const QString agence = dm_->AgenceComptable();
    pasAgence_ = agence.isEmpty();
    cbAgence->setCurrentIndex(cbAgence->findText(agence));
    // A stored agency missing from the list still appears as text.
    if (cbAgence->currentIndex() < 0) cbAgence->setEditText(agence);
    AgenceSaisie(cbAgence->currentText());
    // Read back after the search, which may have altered the text. Comparing with the raw stored
    // code could report a change nobody made.
    agenceInitiale_ = cbAgence->currentText();
    // A new base has to have its General tab saved before an agency can be entered.
    lbNotice->setVisible(nouvelleBase_);
    cbAgence->setEnabled(!nouvelleBase_);
    edPatronyme->setEnabled(!nouvelleBase_);
    // The date format.
    const int format = cbFormatDate->findText(ConvertirFormatDate(p.formatDate.trimmed()), Qt::MatchFixedString);
    cbFormatDate->setCurrentIndex(format >= 0 ? format : 0);
    // Taken after the fallback, so that the fallback alone does not trigger a write.
    formatRetenu_ = cbFormatDate->currentIndex();
    pcParam->setCurrentIndex(0);
}

// Photographs the fields that step 2 and step 4 of Valider() compare. The agency and the date
// format are followed apart, in agenceInitiale_ and formatRetenu_. With no expression selected,
// currentData() is invalid and gives an empty string.
TfrmParamAppli::Initial TfrmParamAppli::courant() const {
    Initial i;
    i.implantation = Implantation();
    i.euro = cbZoneEuro->isChecked();
    i.expression = cbExpression->currentData().toString();
    i.decimales = seDecimales->value();
    i.reference = cbReference->isChecked();
    i.annee = seAnnee->value();
    i.montant = seMontantMax->value();
    return i;
}

// Sets everything that follows from the implantation. Indexes 0 and 1 give the euro, two decimals
// and the national expression; index 2 gives no euro, no expression and no decimals. The date
// format returns to the first row, and both it and the decimals are locked.
void TfrmParamAppli::ChoisirImplantation(int index) {
    rbImplantation[index]->setChecked(true);
    cbFormatDate->setCurrentIndex(0);
    cbFormatDate->setEnabled(false);
    if (index < 2) {
        cbZoneEuro->setChecked(true);
        seDecimales->setValue(2);
        cbExpression->setCurrentIndex(cbExpression->findData(TdmParamAppli::kExpressionNationale));
    } else {
        cbZoneEuro->setChecked(false);
        cbExpression->setCurrentIndex(-1);
        seDecimales->setValue(0);
    }
    seDecimales->setEnabled(false);
}

void TfrmParamAppli::ChangementOnglet() {
    const bool visible = Implantation() == QLatin1String("T") && !cbZoneEuro->isChecked();
    lbMontantMax->setVisible(visible);
    seMontantMax->setVisible(visible);
    if (visible) {
        // Asked only while the amount is showing. A false answer leaves it visible but greyed.
        const bool libre = dm_->VerifHabilitations();
        seMontantMax->setEnabled(libre);
        lbMontantMax->setEnabled(libre);
    }
}

void TfrmParamAppli::AgenceSaisie(const QString& texte) {
    // Codes in capitals, searched as every typed combo does; the agency found names itself.
    AppliquerRechercheCombo(cbAgence, texte.toUpper());
    const int ligne = cbAgence->currentIndex();
    // The index is -1 when the search found nothing, and the name is then cleared rather than left
    // from the previous agency.
    edPatronyme->setText(ligne >= 0 && ligne < static_cast<int>(agences_.size())
                             ? agences_[static_cast<std::size_t>(ligne)].patronyme
                             : QString());
}

// Runs when the field is left or Enter is pressed. A known code is selected with its name, an
// empty field is accepted, and an unknown code leads to the offer to create the establishment.
void TfrmParamAppli::AgenceQuittee() {
    const QString texte = cbAgence->currentText().trimmed();
    const int ligne = cbAgence->findText(texte);
    if (ligne >= 0) {
        cbAgence->setCurrentIndex(ligne);
        edPatronyme->setText(agences_[static_cast<std::size_t>(ligne)].patronyme);
        return;
    }
    if (texte.isEmpty()) return;
    if (MessageDlgQOR(QStringLiteral("Cet établissement n'existe pas, voulez-vous le créer ?"), mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    TdmEtablissements etablissements(main_, ContexteSession());
    QString code = texte;
    if (TfrmDetailEtablissement::ShowCreateModal(etablissements, TfrmDetailEtablissement::Creation, code, this) == mrOk) {
        // The list is read again before the search, as the new establishment is not in the one
        // loaded when the dialog opened.
        remplirAgences();
        cbAgence->setCurrentIndex(cbAgence->findText(code));
        AgenceSaisie(cbAgence->currentText());
    }
}

// Carries the date format and the maximum amount along with the General tab. That is why Valider()
// skips their own steps once EcrireGeneral() has succeeded.
TSaisieGeneral TfrmParamAppli::saisie() const {
    TSaisieGeneral s;
    s.code = Implantation();
    s.euro = cbZoneEuro->isChecked();
    s.expressionId = cbExpression->currentData().toString();
    s.formatDate = cbFormatDate->currentText();
    s.maxNatureDepense = Currency::fromUnits(seMontantMax->value());
    s.annee = seAnnee->value();
    s.reference = cbReference->isChecked();
    s.decimales = seDecimales->value();
    return s;
}

void TfrmParamAppli::appliquerFormatDate() {
    // Marks the format as saved, so that step 7 does not write it a second time.
    formatRetenu_ = cbFormatDate->currentIndex();
    main_.InitFormatDate();
    // The main window may be absent, as when the dialog is opened on its own.
    if (TMainForm* f = TMainForm::Instance()) f->SetPanelText(1, formatDate(QDate::currentDate(), FormatDateCourt));
}

// Checks the screen first, then saves the groups one after the other. A failed group is reported
// and the next ones are still tried, so part of the input may be saved even when the result is
// false.
bool TfrmParamAppli::Valider() {
    // 1. The screen.
    if (Implantation().isEmpty()) {
        avertir(QStringLiteral("Vous devez saisir l'implantation géographique"));
        return false;
    }
    if (cbZoneEuro->isChecked() && cbExpression->currentIndex() < 0) {
        avertir(QStringLiteral("Vous devez saisir l'expression nationale"));
        return false;
    }
    const QString agence = cbAgence->currentText().trimmed();
    // An empty agency passes. An unknown one stops here, before anything has been written.
    if (!agence.isEmpty() && cbAgence->findText(agence) < 0) {
        avertir(QStringLiteral("L'agence comptable saisie doit faire partie des établissements installés en comptabilité "
                               "générale windows."));
        return false;
    }
    // 2-3. The General tab.
    const Initial maintenant = courant();
    // The amount is left out on purpose of this comparison: it has its own step and stays
    // changeable when establishments lock the General tab.
    const bool generalChange = maintenant.implantation != initial_.implantation || maintenant.euro != initial_.euro ||
                               maintenant.expression != initial_.expression || maintenant.decimales != initial_.decimales ||
                               maintenant.reference != initial_.reference || maintenant.annee != initial_.annee;
    bool generalEcrit = false, fermer = true;
    // A group another workstation changed since the dialog opened is refused and the dialog stays
    // open with what was typed; the other groups are saved as usual.
    bool refuse = false;
    if (nouvelleBase_ || generalChange) {
        // A new base is written without a question. An existing one needs both the absence of
        // establishments and the user's OK.
        bool ecrire = nouvelleBase_;
        if (!nouvelleBase_) {
            if (dm_->ExisteEtablissements()) {
                avertir(QStringLiteral("ATTENTION : il n'est pas possible de modifier les paramètres de l'onglet \"Général\" dès "
                                       "lors que des établissements ont été créés."));
            } else {
                ecrire = okAnnuler(QStringLiteral("ATTENTION : vous avez modifié des paramètres de l'onglet \"Général\",\rVous "
                                                  "devez être sûr qu'ils n'ont pas déjà été utilisés."));
            }
        }
        if (ecrire) {
            try {
                dm_->EcrireGeneral(nouvelleBase_, saisie());
                generalEcrit = true;
                appliquerFormatDate();
            } catch (const std::exception& e) {
                // The cast gives null for other kinds of error, so refuse records only a change
                // made by another workstation. Once set it stays set through the later steps.
                refuse = refuse || dynamic_cast<const EEnregistrementModifie*>(&e);
                avertir(QStringLiteral("Mise à jour non effectuée\r") + QString::fromUtf8(e.what()));
            }
        }
        // If the General tab was to be written and was not, whether locked, cancelled or failed,
        // the dialog stays open.
        fermer = generalEcrit;
    }
    // 4. The maximum amount.
    if (!nouvelleBase_ && !generalEcrit && maintenant.montant != initial_.montant) {
        try {
            dm_->EcrireMaxDepense(Currency::fromUnits(seMontantMax->value()));
        } catch (const std::exception& e) {
            refuse = refuse || dynamic_cast<const EEnregistrementModifie*>(&e);
            avertir(QStringLiteral("Mise à jour non effectuée\r") + QString::fromUtf8(e.what()));
        }
    }
    // 5-6. The agency.
    bool agenceTraitee = true;
    // On a new base the agency waits for the parameters to be written, which may have happened
    // just above.
    if (!nouvelleBase_ || generalEcrit) {
        // With no agency yet there is nothing to replace, so no confirmation is asked.
        bool lancer = pasAgence_;
        if (!pasAgence_ && agence != agenceInitiale_.trimmed()) {
            lancer = okAnnuler(QStringLiteral("ATTENTION : vous avez modifié des paramètres de l'agence comptable,\rVous devez "
                                              "être sûr qu'ils n'ont pas déjà été utilisés."));
            // Cancelling the confirmation keeps the dialog open, so the user can restore the
            // former agency.
            agenceTraitee = lancer;
        }
        if (lancer) {
            // True means that no receivables exist. Otherwise a warning is given, and this alone
            // does not prevent the dialog from closing.
            if (!dm_->VerifCreances()) {
                avertir(QStringLiteral("Mise à jour non effectuée car il existe encore des créances "));
            } else {
                try {
                    // The flag tells a first agency from a change of agency.
                    dm_->EcrireAgence(pasAgence_, agence);
                } catch (const std::exception& e) {
                    refuse = refuse || dynamic_cast<const EEnregistrementModifie*>(&e);
                    avertir(QStringLiteral("Mise à jour non effectuée\r") + QString::fromUtf8(e.what()));
                }
            }
        }
    }
    // 7. The date format alone.
    if (cbFormatDate->currentIndex() != formatRetenu_ && !generalEcrit) {
        try {
            dm_->EcrireFormatDates(cbFormatDate->currentText());
            appliquerFormatDate();
        } catch (const std::exception& e) {
            refuse = refuse || dynamic_cast<const EEnregistrementModifie*>(&e);
            avertir(QStringLiteral("Mise à jour non effectuée\r") + QString::fromUtf8(e.what()));
        }
    }
    // Three separate reasons to stay open: the General tab not saved, the change of agency
    // cancelled, or a group changed elsewhere.
    return fermer && agenceTraitee && !refuse;
}

int TfrmParamAppli::Executer(QWidget* parent) {
    // dmMain() is dereferenced at once, so the main module must be set before this call. The
    // dialog lives on the stack and is destroyed on return, and the result of OK or Cancel is not
    // passed on.
    TfrmParamAppli d(*dmMain(), parent);
    ExecuterDialogue(d);
    return 2;
}

}  // namespace qor::torvane::parameters
