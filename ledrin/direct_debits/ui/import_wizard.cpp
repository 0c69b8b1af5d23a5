/*
 * Wizard that receives the payers and their pupils from a file, in three pages: choice of the
 * establishment and folder, reading of the file with its printed lists, and closing notices.
 * ControlePage tests what a page requires, ChangementPage does the work of the page shown, and
 * Executer carries out the reception. They share a few flags: `lu_` says that a reading has been
 * accepted, `categories_` that the establishment manages income categories, and `miseAJour_` that
 * only an update of an earlier reception is under way. A reading must succeed on the second page
 * before anything can be printed.
 */
#include "ledrin/direct_debits/ui/import_wizard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/guarded_handler.h"
#include "framework/report_heading.h"
#include "ledrin/direct_debits/import/pupils_import_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TfrmAssistRecepResponsables::TfrmAssistRecepResponsables(TdmMain& dm, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm, CurrentSessionContext()) {
    setObjectName(QStringLiteral("frmAssistRecepResponsables"));
    auto* p1 = new QWidget(pcReception);
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(new QLabel(L("Cet assistant va vous guider pour réceptionner "), p1));
    l1->addWidget(new QLabel(L("les responsables et leurs élèves"), p1));
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(p1);
    // The first entry is blank with an empty code, so no establishment is chosen for the user;
    // ControlePage refuses it.
    cbEtablissement->addItem(QString(), QString());
    // The name is displayed and the code is kept as the item's data.
    for (const auto& [code, nom] : dm_.Etablissements()) cbEtablissement->addItem(nom, code);
    edDossierReception = new QLineEdit(p1);
    auto* parcourir = new QPushButton(QStringLiteral("Parcourir"), p1);
    auto* h = new QHBoxLayout;
    h->addWidget(edDossierReception, 1);
    h->addWidget(parcourir);
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(QStringLiteral("Dossier"), h);
    l1->addLayout(f);
    l1->addStretch();
    pcReception->addTab(p1, QString());
    auto* p2 = new QWidget(pcReception);
    auto* l2 = new QVBoxLayout(p2);
    LabelCliqImprimer = new QLabel(p2);
    l2->addWidget(LabelCliqImprimer);
    btEdition = new QPushButton(QStringLiteral("Imprimer"), p2);
    btEdition->setEnabled(false);
    btEdition2 = new QPushButton(QStringLiteral("Imprimer"), p2);
    btEdition2->setVisible(false);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(btEdition);
    boutons->addWidget(btEdition2);
    boutons->addStretch();
    l2->addLayout(boutons);
    LblMessageTerminer = new QLabel(L("Cliquez sur Terminer pour effectuer la réception."), p2);
    l2->addWidget(LblMessageTerminer);
    l2->addStretch();
    pcReception->addTab(p2, QString());
    auto* p3 = new QWidget(pcReception);
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(new QLabel(L("Réception correctement terminée."), p3));
    StSansQualite = new QLabel(L("Certains élèves ont été réceptionnés sans qualité, vous devez saisir leur qualité en gestion "
                                 "des débiteurs."), p3);
    PanelMsg = new QLabel(L("La réception a pu créer des doublons au niveau des débiteurs.\n(création d'un débiteur qui existait "
                            "déjà)\nVous devez vérifier si des doublons ont été créés.\nSi des doublons ont été créés, vous "
                            "devez :\n- supprimer les élèves du débiteur créé par la réception,\n- recréer les élèves pour le "
                            "débiteur déjà existant\n- mettre à jour, si besoin, l'adresse du débiteur déjà existant,\n- "
                            "supprimer le débiteur créé par la réception."),
                          p3);
    l3->addWidget(StSansQualite);
    l3->addWidget(PanelMsg);
    l3->addStretch();
    pcReception->addTab(p3, QString());
    // An agreement to update holds for one establishment only, so another choice forgets it along
    // with the warning already given. Connected after the list is filled, so that filling it does
    // not run this.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                questionPosee_ = false;
                categories_ = false;
                miseAJour_ = false;
            }));
    connect(btEdition, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(btEdition2, &QPushButton::clicked, this, guarded([this] { ImprimerChangementsBancaires(); }));
    // Cancelling the choice of folder leaves the typed one in place; the focus returns to the
    // field in both cases.
    connect(parcourir, &QPushButton::clicked, this, guarded([this] {
                if (fdRepCG->Execute()) edDossierReception->setText(fdRepCG->Directory());
                edDossierReception->setFocus();
            }));
    GoToPage(0);
}

// The first page is checked in full here; the later ones depend only on the reading made by
// ChangementPage.
bool TfrmAssistRecepResponsables::ControlePage(int page) {
    if (page != 0) return lu_;
    const QString e = etablissement();
    if (e.isEmpty()) return false;
    categories_ = dm_.CategoriesGerees(e);
    // A false answer means that the establishment has already had its reception. With categories
    // managed, it can go on as an update once the user agrees; without them, it is refused.
    if (!dm_.TestReceptDeb(e)) {
        if (categories_) {
            // Asked again until accepted; accepted, it holds while the establishment stays chosen.
            if (!miseAJour_) {
                if (MessageDlgQOR(L("La réception des responsables a déjà été effectuée pour cet établissement.\rCette nouvelle "
                                    "réception ne prendra en compte que les modifications de catégorie.\rSouhaitez-vous continuer ?"),
                                  mtConfirmation, mbYesNo, 0) != mrYes)
                    return false;
                miseAJour_ = true;
                questionPosee_ = true;
                LblMessageTerminer->setText(L("Cliquez sur terminer pour effectuer la mise à jour."));
            }
        } else {
            // The warning is shown once per choice of establishment; further attempts are still
            // refused, but without a message.
            if (!questionPosee_)
                MessageDlgQOR(L("La réception des responsables a déjà été effectuée pour cet établissement."), mtWarning, mbOKOnly, 0);
            questionPosee_ = true;
            return false;
        }
    }
    try {
        // Called only for the exception it throws when the path will not do; its result is
        // dropped, and ChangementPage asks for the path again when it reads the file.
        dm_.CheminZip(edDossierReception->text(), dm_.CodeFichier(e));
    } catch (const EQorError& x) {
        MessageDlgQOR(x.Message(), mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

void TfrmAssistRecepResponsables::ChangementPage(int page) {
    // One help topic per page, in sequence: 10721 for page 0, 10722 for page 1 and 10723 for page
    // 2.
    SetHelpContext(10721 + page);
    if (page == 1) {
        // Everything is switched off before the reading, so that each early return below leaves
        // nothing to print or to finish. Coming back to this page reads the file again.
        lu_ = false;
        btEnd->setEnabled(false);
        btEdition->setEnabled(false);
        btEdition2->setEnabled(false);
        LblMessageTerminer->setVisible(true);
        LabelCliqImprimer->setText(L("Cliquez sur Imprimer pour éditer la liste des responsables à réceptionner."));
        const QString e = etablissement();
        try {
            const QString code = dm_.CodeFichier(e);
            // `lecture_` keeps what the reading found: whether the file has categories, compared
            // just below, and whether pupils lack their `qualite`, used on the last page.
            lecture_ = dm_.ReceptionXML(dm_.CheminZip(edDossierReception->text(), code), e, categories_, code, miseAJour_);
        } catch (const EQorError& x) {
            MessageDlgQOR(x.Message(), mtWarning, mbOKOnly, 0);
            // Back to the choices, and out at once: `lecture_` was not assigned and must not be
            // used by the tests that follow.
            GoToPage(0);
            return;
        }
        btEdition->setVisible(true);
        btEdition2->setVisible(false);
        // The file and the establishment's parameters disagree on the income categories: the user
        // decides; No leaves nothing to print nor to receive.
        if (categories_ && !lecture_.categories &&
            MessageDlgQOR(L("La gestion des catégories de revenus (paramètres de l'établissement) est activée mais le fichier "
                            "ne contient pas de catégories de revenus associées aux élèves.\rSouhaitez-vous tout de même "
                            "continuer ?"),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // The opposite mismatch: the file has categories that the establishment does not manage.
        // On Yes, `categories_` stays false, and it is with that value that the reception runs.
        // When both sides agree, neither question is asked.
        if (!categories_ && lecture_.categories &&
            MessageDlgQOR(L("La gestion des catégories de revenus (paramètres de l'établissement) n'est pas active.\rSi vous "
                            "ne l'activez pas, les catégories de revenus associées aux élèves de ce fichier seront "
                            "ignorées.\rSouhaitez-vous continuer ?"),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        if (miseAJour_) {
            // One button per kind of change there is; the bank one takes the first's place alone.
            btEdition->setText(QString::fromUtf8("Changements catégories"));
            btEdition2->setText(QStringLiteral("Changements bancaires"));
            const bool categories = dm_.ExisteChangementsCategorie(), banques = dm_.ExisteChangementsBancaires();
            btEdition->setVisible(categories);
            btEdition2->setVisible(banques);
            // With no change of either kind, the page ends before `lu_` is set: the finish button
            // stays disabled and both print buttons are hidden.
            if (!categories && !banques) {
                LabelCliqImprimer->setText(L("Aucun responsable à mettre à jour."));
                LblMessageTerminer->setVisible(false);
                return;
            }
            LabelCliqImprimer->setText(L("Cliquez sur le bouton correspondant pour obtenir la liste des modifications."));
        }
        // The only place where the reading is accepted; Imprimer() and
        // ImprimerChangementsBancaires() do nothing until then. Enabling the second button has no
        // visible effect outside an update, where it is hidden.
        lu_ = true;
        btEnd->setEnabled(true);
        btEdition->setEnabled(true);
        btEdition2->setEnabled(true);
    }
    if (page == 2) StSansQualite->setVisible(lecture_.sansQualite);
}

void TfrmAssistRecepResponsables::Executer() {
    try {
        // The order of the operands matters: the reception is the left one, so it always runs.
        // With `!miseAJour_` first, an update would be skipped altogether. The notice on
        // duplicates shows only after a first reception that returned true.
        PanelMsg->setVisible(dm_.Executer(etablissement(), categories_, miseAJour_) && !miseAJour_);
    } catch (const std::exception&) {
        // Whatever the cause, the caller gets this one general message as an EQorError.
        throw EQorError(L("Erreur lors de la réception des responsables."));
    }
}

void TfrmAssistRecepResponsables::reject() {
    // Worked out before the base class closes the wizard. The last tab is index 2 of 3, so the
    // reminder concerns only an update that reached the final page.
    const bool rappel = miseAJour_ && pcReception->currentIndex() == pcReception->count() - 1;
    TfrmModeleAssistant::reject();
    // The base class may leave the wizard open; the reminder appears only once it is really gone
    // from the screen.
    if (rappel && !isVisible())
        MessageDlgQOR(L("Suite à la modification des catégories de revenus de certains élèves, vous devez relancer l'édition des "
                        "échéanciers."),
                      mtInformation, mbOKOnly, 0);
}

void TfrmAssistRecepResponsables::Imprimer() {
    if (!lu_) return;
    const TEntetePage entete = TEntetePage::Courant();
    const QString nom = cbEtablissement->currentText();
    // An update prints the pupils to be updated, a first reception the full list of payers, where
    // `categories_` is passed to the report as well. Both take their lines from the data module,
    // not from the file again.
    auto r = miseAJour_ ? import::CreerEtatElevesAMettreAJour(entete, nom, dm_.LignesEdition(true))
                        : import::CreerEtatResponsables(entete, nom, dm_.LignesEdition(false), categories_);
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

void TfrmAssistRecepResponsables::ImprimerChangementsBancaires() {
    // The bank changes exist only in an update, so this needs both an accepted reading and
    // `miseAJour_`.
    if (!lu_ || !miseAJour_) return;
    auto r = import::CreerEtatChangementsBancaires(TEntetePage::Courant(), cbEtablissement->currentText(),
                                                   dm_.LignesChangementsBancaires());
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

}  // namespace qor::ledrin::direct_debits::ui
