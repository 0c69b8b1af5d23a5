// The reception wizard of a cash office's receipts. No SQL here: the data modules read and write.
#include "ledrin/receipts/cash_office/ui/regrec_wizard.h"

#include <QDir>
#include <QFile>

#include <QDir>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/receptions.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/cash_office/ui/wizard_pages.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::cash_office {

namespace {

// Turns a message number into its text and shows it with OK alone, as a warning unless the caller
// says otherwise.
void avertir(int message, TMsgDlgType type = mtWarning) {
    MessageDlgQOR(dmMain()->GetMessageTexte(message), type, mbOKOnly, 0);
}

}  // namespace

// The three data modules are built on *dmMain(), so the main module must be set before the wizard
// is created. listes_ only feeds the establishment and régisseur choices, dm_ holds the loaded set
// from its checks to its reception, and receptions_ unzips it.
TfrmAssistRecepRecetteRegisseur::TfrmAssistRecepRecetteRegisseur(QWidget* owner)
    : TfrmAssistRegie(owner),
      listes_(std::make_unique<TdmEncaissementRegisseur>(*dmMain(), ContexteSession())),
      dm_(std::make_unique<TdmAssistRecepRecettesRegiss>(*dmMain(), ContexteSession())),
      receptions_(std::make_unique<TdmReceptions>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepRecetteRegisseur"));
    SetHelpContext(10521);
    QVBoxLayout* l = nullptr;
    // ChangementPage and ControlePage know the pages by their position in this sequence: 0
    // welcome, 1 régie, 2 folder, 3 print, 4 finish, 5 result. A page inserted or moved here
    // shifts the numbers tested there.
    NouvellePageAssistant(pcReception, l, QStringLiteral("Cet assistant va vous guider pour réceptionner des recettes de régisseur."));
    l->addStretch();

    AjouterPageRegie(QStringLiteral("Indiquez l'établissement et le régisseur de la régie de recettes"));
    AjouterPageDossier(QStringLiteral("Renseignez le dossier de transfert."));

    QWidget* p4 = NouvellePageAssistant(pcReception, l,
                               QStringLiteral("Cliquez sur \"Imprimer\" pour éditer les encaissements à réceptionner"));
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p4);
    l->addWidget(btImprimer);
    l->addStretch();

    NouvellePageAssistant(pcReception, l, QStringLiteral("Cliquez sur Terminer pour effectuer la réception"));
    l->addStretch();

    QWidget* p6 = NouvellePageAssistant(pcReception, l, QString());
    lbResultat1 = new QLabel(p6);
    lbResultat2 = new QLabel(p6);
    for (QLabel* r : {lbResultat1, lbResultat2}) {
        r->setWordWrap(true);
        l->addWidget(r);
    }
    l->addStretch();

    std::vector<std::pair<QString, QString>> etablissements;
    for (const Etablissement& e : listes_->RechercherEtablissements()) etablissements.emplace_back(e.id, e.patronyme);
    ProposerEtablissements(etablissements);
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    GoToPage(0);
}

TfrmAssistRecepRecetteRegisseur::~TfrmAssistRecepRecetteRegisseur() {
    // The set's files were unzipped into the program's work folder, which every transfer shares:
    // they go with the wizard, received or not, so that no other reception finds them there.
    if (travail_.isEmpty()) return;
    // Only the files named by FichiersRegrec go, the folder itself stays. A file that was not
    // unzipped makes remove return false, which is ignored.
    for (const QString& f : FichiersRegrec()) QFile::remove(QDir(travail_).filePath(f));
}

std::vector<std::pair<std::int64_t, QString>> TfrmAssistRecepRecetteRegisseur::Regisseurs(const QString& etablissement) {
    std::vector<std::pair<std::int64_t, QString>> r;
    for (const Regisseur& x : listes_->RechercherRegisseurs(etablissement)) r.emplace_back(x.id, x.nom);
    return r;
}

// Opening page 2 works out the folder anew from the régisseur chosen, replacing whatever edDossier
// held.
void TfrmAssistRecepRecetteRegisseur::ChangementPage(int page) {
    if (page == 2) {
        // The cash office installed here has its standard folder; one installed elsewhere leaves the
        // user to choose.
        regie_ = dm_->NumVavuvSurPlace(etablissement(), cbRegisseur->currentText());
        if (regie_ >= 0) {
            edDossier->setText(DossierStandardRegie(RepTransfert, etablissement(), regie_, QStringLiteral("REGREC")));
        } else {
            edDossier->clear();
            // The number is still needed when the folder is left to the user: controlerR6 builds
            // from it the part name given to DezipTransfert. Hence the second search, with its
            // last argument true.
            regie_ = dm_->NumVavuvSurPlace(etablissement(), cbRegisseur->currentText(), true);
        }
    }
    // Page 5 only shows the result; with btEnd disabled the reception cannot be launged again from
    // it.
    if (page == 5) btEnd->setEnabled(false);
    suivantPossible();
}

bool TfrmAssistRecepRecetteRegisseur::controlerR4() {
    if (etablissement().isEmpty() || regisseur() <= 0) return false;
    // A count that fails holds the page as a count that finds receipts does.
    int enAttente = 1;
    try {
        enAttente = dm_->CompterEncaissementsNonValides(regisseur(), etablissement());
    } catch (const std::exception& e) {
        MessageDlgQOR(QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
        return false;
    }
    if (enAttente > 0) {
        avertir(372);
        return false;
    }
    return true;
}

// Unzips, loads, then checks the set, in that order since each step works on what the one before
// produced. The user stays on the folder page when it returns false.
bool TfrmAssistRecepRecetteRegisseur::controlerR6() {
    // Cleared first, so that a set accepted earlier does not stay valid when another folder is
    // then refused. Every early exit, an exception not caught here included, leaves it false, and
    // both printing and reception then do nothing.
    charge_ = false;
    const QString dossier = NormaliserDossierTransfert(edDossier->text());
    // Set before unzipping, so that the destructor also removes what a failed attempt left behind.
    travail_ = dmMain()->GetRepTransfertTemp();
    const int exercice = ContexteSession().anneeExercice;
    try {
        zip_ = receptions_->DezipTransfert(travail_, dossier, QStringLiteral("REGREC"),
                                           PartieEtablissementRegie(etablissement(), regie_), exercice, FichiersRegrec());
        dm_->ChargerTransfert(travail_);
        bool precedentManquant = false;
        QString texte;
        const int r = dm_->ControlerTransfert(etablissement(), regisseur(), exercice, precedentManquant, texte);
        // A negative result comes with its own wording in texte, a positive one is a message
        // number, and 0 accepts the set.
        if (r < 0) {
            MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
            return false;
        }
        if (r > 0) {
            avertir(r);
            return false;
        }
        // A missing previous transfer is only announced; the page is still passed.
        if (precedentManquant) avertir(367, mtInformation);
    } catch (const ETransfertInvalide& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    }
    charge_ = true;
    return true;
}

bool TfrmAssistRecepRecetteRegisseur::ControlePage(int page) {
    if (page == 1) return controlerR4();
    if (page == 2) return controlerR6();
    return true;
}

// Payment methods and natures are checked before anything is recorded. A refusal is written across
// the two labels: for code CHQ, the first ends with "le moyen de règlement CHQ" and the second
// goes on with " n'est pas habilité pour cette régie".
void TfrmAssistRecepRecetteRegisseur::Executer() {
    lbResultat1->clear();
    lbResultat2->clear();
    if (!charge_) return;
    QString code;
    if (!dm_->ControlerMoyensReglement(code)) {
        lbResultat1->setText(QStringLiteral("Réception non effectuée : le moyen de règlement ") + code);
        lbResultat2->setText(QStringLiteral(" n'est pas habilité pour cette régie"));
        return;
    }
    if (!dm_->ControlerNatures(code)) {
        lbResultat1->setText(QStringLiteral("Réception non effectuée : la nature de recette ") + code);
        lbResultat2->setText(QStringLiteral(" n'est pas habilitée pour cette régie"));
        return;
    }
    // Must come before EnregistrerReception, which records the receipts, so that they are matched
    // to their receivables first.
    dm_->RapprocherCreances(etablissement());
    int r = 0;
    try {
        r = dm_->EnregistrerReception(etablissement(), travail_, zip_);
    } catch (const std::exception& e) {
        dmMain()->GetLog(404, QString::fromUtf8(e.what()), QStringLiteral("TfrmAssistRecepRecetteRegisseur.executer"));
        MessageDlgQOR(QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
        // Gives the exception the same path as a refusal by number, down to the failure label.
        r = 404;
    }
    if (r == 0) {
        lbResultat1->setText(QStringLiteral("La réception des recettes régisseur est correctement effectuée."));
        const QString inconnues = dm_->AvisCreancesInconnues();
        lbResultat2->setText(QStringLiteral("Traitez les encaissements en attente") +
                             (inconnues.isEmpty() ? QString() : QStringLiteral("\n") + inconnues));
        dmMain()->GetLog(409, QString(), QStringLiteral("TfrmAssistRecepRecetteRegisseur.executer"));
        return;
    }
    // 404 has already been shown with the exception's own text, so a second box is avoided.
    if (r != 404) avertir(r);
    lbResultat1->setText(QStringLiteral("La réception des encaissements a échoué."));
}

void TfrmAssistRecepRecetteRegisseur::btImprimerClick() {
    // The set as loaded, before anything is received.
    if (!charge_) return;
    auto etat = CreerListeReception(dm_->Recus(), dm_->Reference(), TEntetePage::Courant(), cbEtablissement->currentText(),
                                    cbRegisseur->currentText());
    report::ui::preview(*etat, this);
}

void RegisterRegrecWizard() {
    // The opener ignores the form mode: the wizard opens modal in the same way for each.
    TMainForm::RegisterOpener(QStringLiteral("ActionAssistRecRegReception"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepRecetteRegisseur>(action.windowCaption);
    });
}

}  // namespace qor::ledrin::cash_office
