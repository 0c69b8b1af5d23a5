#include "torvane/rollover/ui/rollover_wizard.h"

#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/ui/preview_dialog.h"
#include "torvane/rollover/reversal_list.h"
#include "framework/ui/session.h"

namespace qor::torvane::rollover {

namespace {

QLabel* texte(QWidget* page, const QString& t) {
    auto* l = new QLabel(t, page);
    l->setWordWrap(true);
    page->layout()->addWidget(l);
    return l;
}

}  // namespace

TfrmAssistBasculement::TfrmAssistBasculement(QWidget* owner, const std::optional<db::ConnectionParams>& parametres)
    : TfrmModeleAssistant(owner), session_(ContexteSession()) {
    setObjectName(QStringLiteral("frmAssistBasculement"));
    for (int i = 0; i < kNombrePages; ++i) {
        auto* page = new QWidget(pcReception);
        page->setLayout(new QVBoxLayout(page));
        pcReception->addTab(page, QString::number(i));
    }
    lbAccueil = texte(pcReception->widget(kAccueil), QString());
    texte(pcReception->widget(kControles), QStringLiteral("Les contrôles préalables au basculement sont effectués."));
    texte(pcReception->widget(kExecution), QStringLiteral("Cliquez sur Terminer pour effectuer le basculement. "));
    lbTitreExtourne = texte(pcReception->widget(kExtourne), QString());
    texte(pcReception->widget(kExtourne), QStringLiteral("Vous devez les imprimer afin de pouvoir poursuivre le basculement."));
    btEditerExtourne = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kExtourne));
    pcReception->widget(kExtourne)->layout()->addWidget(btEditerExtourne);
    connect(btEditerExtourne, &QPushButton::clicked, this, guarded([this] { btEditerExtourneClick(); }));
    const QString nonConserves = QStringLiteral("Si vous ne souhaitez pas les traiter, ils ne seront pas conservés dans le "
                                                "nouvel exercice.");
    texte(pcReception->widget(kPaiementsDifferes),
          QStringLiteral("Des paiements différés sont en attente de traitement. Si vous voulez les traiter avant le "
                         "basculement, vous devez abandonner cette procédure."));
    texte(pcReception->widget(kPaiementsDifferes), nonConserves);
    texte(pcReception->widget(kPaiementsDifferes), QStringLiteral("Vous pouvez les éditer en cliquant sur Imprimer. "));
    btEditerPD = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kPaiementsDifferes));
    pcReception->widget(kPaiementsDifferes)->layout()->addWidget(btEditerPD);
    texte(pcReception->widget(kPaiementsManuels),
          QStringLiteral("Des paiements manuels sont en attente de traitement. Si vous voulez les traiter avant le "
                         "basculement, vous devez abandonner cette procédure."));
    texte(pcReception->widget(kPaiementsManuels), nonConserves);
    texte(pcReception->widget(kPaiementsManuels), QStringLiteral("Vous pouvez les éditer en cliquant sur Imprimer. "));
    BtPMEA = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kPaiementsManuels));
    pcReception->widget(kPaiementsManuels)->layout()->addWidget(BtPMEA);
    texte(pcReception->widget(kCreancesEnAttente),
          QStringLiteral("Des créances ont un compte de liaison sans correspondance dans le nouvel exercice, où elles seront "
                         "considérées comme des « créances en attente » et devront être affectées à un nouveau compte de "
                         "liaison."));
    texte(pcReception->widget(kCreancesEnAttente), QStringLiteral("Cliquez sur \" Imprimer \" pour obtenir la liste correspondante."));
    BtEditerCreancesEnAttente = new QPushButton(QStringLiteral("Imprimer"), pcReception->widget(kCreancesEnAttente));
    pcReception->widget(kCreancesEnAttente)->layout()->addWidget(BtEditerCreancesEnAttente);
    connect(BtEditerCreancesEnAttente, &QPushButton::clicked, this, guarded([this] { BtEditerCreancesEnAttenteClick(); }));
    connect(btEditerPD, &QPushButton::clicked, this, guarded([this] { imprimer(PaiementsEnAttente::Differes); }));
    connect(BtPMEA, &QPushButton::clicked, this, guarded([this] { imprimer(PaiementsEnAttente::Manuels); }));
    lbFin = texte(pcReception->widget(kFin), QString());
    lbRestreints = texte(pcReception->widget(kFin), QString());
    // The pages of the cash-office answers, subdivisions and lists come with the controls; until then
    // the welcome, controls, execute and final pages are shown, and the pending payments' pages when
    // the previous base holds some.
    for (int i = 0; i < kNombrePages; ++i)
        pcReception->setTabVisible(i, i == kAccueil || i == kControles || i == kExecution || i == kFin);

    annee_ = std::make_unique<TdmAssistBasculement>(*dmMain(), session_);
    ledrin_ = std::make_unique<TdmAssistBasculementLedrin>(*annee_);
    if (parametres) annee_->SetParametresAnterieurs(*parametres);
    etat_ = annee_->Ouvrir(vuren_);
    if (!etat_.InitTerminee)
        MessageDlgQOR(QStringLiteral("Une erreur est survenue lors de l'initialisation de basculement !"), mtWarning, mbOKOnly, 0);
    else if (!etat_.Connecte)
        MessageDlgQOR(QStringLiteral("Impossible de se connecter à la base de données de l'ancien exercice, le basculement ne "
                                     "peut donc pas avoir lieu."),
                      mtWarning, mbOKOnly, 0);
    if (etat_.BaseVerrouillee && etat_.InitTerminee) {
        ledrin_->NomenclatureRef();
        ledrin_->ExistePrelevements();
        ledrin_->AssistantInitialise = true;
        // The unrealised reversal orders of a budget base must be printed before going on.
        if (annee_->Type() == kComptaBudgetaire || annee_->Type() == kLesDeux) {
            const bool reste = annee_->PreparerListesExtourne();
            pcReception->setTabVisible(kExtourne, reste);
            lbTitreExtourne->setText(TitreExtourne(annee_->MandatsExtourne(), annee_->RecettesExtourne()));
        }
        // The pending payments of a base with general accounts, each page shown when it has some.
        if (annee_->Type() == kComptaGenerale || annee_->Type() == kLesDeux) {
            pcReception->setTabVisible(
                kPaiementsDifferes, !RequetePaiementsEnAttente(annee_->Ancienne(), PaiementsEnAttente::Differes)->IsEmpty());
            pcReception->setTabVisible(
                kPaiementsManuels, !RequetePaiementsEnAttente(annee_->Ancienne(), PaiementsEnAttente::Manuels)->IsEmpty());
            // Receivables whose link account has no counterpart in the new chart (a reference chart only).
            ledrin_->existeCreanceNonSoldee();
            pcReception->setTabVisible(kCreancesEnAttente, ledrin_->NomenclatureReference && ledrin_->CreancesEnAttente());
        }
    }
    {
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(kAccueil);
    }
    pcReceptionChange();
}

TfrmAssistBasculement::~TfrmAssistBasculement() {
    // The modules give the previous base back: its open transaction rolled back (the hidden flags
    // with it), its lock released.
    ledrin_.reset();
    annee_.reset();
}

void TfrmAssistBasculement::reglesBoutons(int p) {
    btPrevious->setEnabled(p != kAccueil && p != kFin);
    btNext->setVisible(p < kExecution);
    btEnd->setVisible(p >= kExecution);
    btEnd->setEnabled(p == kExecution);
    btCancel->setVisible(p == kFin);
    btAnnuler->setVisible(p != kFin);
}

void TfrmAssistBasculement::ChangementPage(int p) {
    static const std::map<int, int> aides = {{0, 41}, {2, 55}, {4, 44}, {5, 45}, {10, 49}, {13, 52}, {14, 53}, {16, 54}};
    if (const auto a = aides.find(p); a != aides.end()) SetHelpContext(a->second);
    reglesBoutons(p);
    if (p == kAccueil) {
        const bool ok = etat_.Connecte && etat_.BaseSeule && etat_.BaseVerrouillee && etat_.InitTerminee;
        QString t = LibelleAccueil(etat_);
        if (ok)
            t += QStringLiteral("\n\nAvant d'effectuer le basculement, assurez vous que :\n- les données de l'exercice antérieur "
                                "ont été sauvegardées");
        lbAccueil->setText(t);
        btNext->setEnabled(ok);
    } else if (p == kExtourne) {
        btNext->setEnabled(extourneImprimee_);
    } else if (p == kPaiementsDifferes || p == kPaiementsManuels || p == kCreancesEnAttente) {
        btNext->setEnabled(true);
    } else if (p == kControles) {
        btNext->setEnabled(true);
    } else if (p == kFin) {
        lbFin->setText(reussi_ ? QStringLiteral("Le basculement de la comptabilité a été réalisé avec succès.\n\nPensez à "
                                                "effectuer une sauvegarde avant de commencer tout travail.")
                               : QStringLiteral("ATTENTION : un problème est survenu lors du basculement. Celui-ci n'a donc "
                                                "pas pu être effectué. Consultez le journal de l'application pour plus de "
                                                "détails."));
        lbRestreints->setText(fin_.join(QLatin1Char('\n')));
        lbRestreints->setVisible(reussi_ && !fin_.isEmpty());
    }
}

bool TfrmAssistBasculement::ControlePage(int p) { return p != kExtourne || extourneImprimee_; }

void TfrmAssistBasculement::btEditerExtourneClick() {
    extourneImprimee_ = false;
    try {
        report::Report& liste = annee_->EditionExtourne();
        // Printed means printed: the list on paper (or in its PDF) lets the change of year go on.
        connect(&liste, &report::Report::printingCompleted, this, [this] { extourneImprimee_ = true; });
        report::ui::PreviewDialog apercu(liste, liste.render(), this);
        apercu.setWindowTitle(liste.title());
        apercu.setWindowState(apercu.windowState() | Qt::WindowMaximized);
        ExecuterDialogue(apercu);
    } catch (const std::exception& e) {
        dmMain()->Log('I', QStringLiteral("TORVANE : Erreur lors de l'édition de l'extourne non réalisée : ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistBasculement.btEditerExtourneClick"));
        MessageDlgQOR(QStringLiteral("Impossible d'éditer la liste des extournes non réalisées."), mtWarning, mbOKOnly, 0);
    }
    btNext->setEnabled(extourneImprimee_);
}

void TfrmAssistBasculement::imprimer(PaiementsEnAttente genre) {
    report::Report& etat = ledrin_->EditionPaiements(genre, QDate::currentDate());
    report::ui::PreviewDialog apercu(etat, etat.render(), this);
    apercu.setWindowTitle(QStringLiteral("Aperçu/Impression de l'état"));
    apercu.setWindowState(apercu.windowState() | Qt::WindowMaximized);
    ExecuterDialogue(apercu);
}

void TfrmAssistBasculement::BtEditerCreancesEnAttenteClick() {
    try {
        report::Report& etat = ledrin_->EditionCreancesEnAttente(QDate::currentDate());
        report::ui::PreviewDialog apercu(etat, etat.render(), this);
        apercu.setWindowTitle(etat.title());
        apercu.setWindowState(apercu.windowState() | Qt::WindowMaximized);
        ExecuterDialogue(apercu);
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("Erreur lors de la génération du report. ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TdmAssistBasculementLedrin.EditionCreancesEnAttente"));
        MessageDlgQOR(QStringLiteral("Erreur lors de l'impression ! Consulter le journal de l'application pour en savoir plus."),
                      mtWarning, mbOKOnly, 0);
    }
}

void TfrmAssistBasculement::Executer() {
    const ResultatBasculement r = rollover::Executer(*dmMain(), *annee_, *ledrin_, vuren_, points_);
    vuren_.clear();
    reussi_ = r.reussi;
    fin_.clear();
    if (!reussi_) {
        MessageDlgQOR(QStringLiteral("Impossible de faire le basculement."), mtWarning, mbOKOnly, 0);
        return;
    }
    if (!annee_->AccesRestreints().isEmpty())
        fin_ << QStringLiteral("Les accès restreints de ces utilisateurs ont été reconduits vides, à compléter dans "
                               "\"Utilisateurs et profils\" :")
             << annee_->AccesRestreints();
    if (!r.anterieureMarquee)
        fin_ << QStringLiteral("La base de l'exercice antérieur sera marquée comme exercice antérieur au prochain démarrage.");
}

void RegisterRolloverWizard() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBasculement"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistBasculement>(action.windowCaption);
        // Once the change of year is done the other administration actions open.
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::torvane::rollover
