#include "ledrin/direct_debits/ui/debtor_list_window.h"

#include <QHBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/main_form.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/ui/debtor_window.h"

namespace qor::ledrin::direct_debits::ui {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
constexpr int kHelp = 1081;
}  // namespace

TfrmVisuDebiteurs::TfrmVisuDebiteurs(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuDebiteurs"));
    SetHelpContext(kHelp);
    MenuPropre(QStringLiteral("Suivi des débiteurs"));
    dm_ = std::make_unique<debtors::TdmDebiteurs>(*dmMain(), CurrentSessionContext());
    qrListe.SetConnection(&dmMain()->MyConnection());
    dsGrilleVisu->SetDataset(&qrListe);
    cbEtablissement = new QComboBox(pnSelection);
    cbEtablissement->setObjectName(QStringLiteral("cbEtablissement"));
    etablissements_ = debtors::LireEtablissements(*dmMain(), CurrentSessionContext());
    for (const auto& e : etablissements_) cbEtablissement->addItem(e.code + QStringLiteral(" - ") + e.patronyme, e.code);
    if (auto* l = pnSelection->layout()) l->addWidget(cbEtablissement);
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), L("OK pour prélèvement"), L("Pas OK pour prélèvement"),
                           L("Prélèvements effectués"), QStringLiteral("Total avances positif"), QStringLiteral("Un titulaire"),
                           L("Un élève"), L("Un numéro de débiteur"), L("Une Référence Unique du Mandat"),
                           QStringLiteral("Un IBAN")});
    cbTri->clear();
    cbTri->addItems({QStringLiteral("par nom"), L("par numéro"), QStringLiteral("par Total des avances")});
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) RefreshdataAndLocate(-1);
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) RefreshdataAndLocate(-1);
            }));
    SetColumnToResize(2);
    chargement_ = false;
    selectionChangee();
}

TfrmVisuDebiteurs::~TfrmVisuDebiteurs() {
    dsGrilleVisu->SetDataset(nullptr);
    qrListe.Close();
}

TfrmVisuDebiteurs* TfrmVisuDebiteurs::ShowCreate(const QString& caption, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuDebiteurs>(caption, mode, voSelectionner | voTrier | voAtteindre);
}

QString TfrmVisuDebiteurs::etablissement() const { return cbEtablissement->currentData().toString(); }

void TfrmVisuDebiteurs::selectionChangee() {
    if (chargement_) return;
    chargement_ = true;
    const int s = cbSelection->currentIndex();
    cbSearch->clear();
    for (const auto& v : debtors::ValeursSelection(*dmMain(), s, etablissement())) cbSearch->addItem(v.texte, v.valeur);
    cbSearch->setVisible(s >= 5);
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    chargement_ = false;
    RefreshdataAndLocate(-1);
}

void TfrmVisuDebiteurs::RefreshdataAndLocate(std::int64_t id) {
    if (chargement_) return;
    const QString e = etablissement();
    // The lapse writes: never for a user who may only read.
    if (FormMode() == fmReadWrite || FormMode() == fmModifyOnly) {
        run::TdmAssistPrelevement run(*dmMain(), CurrentSessionContext());
        try {
            run.ControleCaduciteMandat(e, DateTravail);
        } catch (const std::exception& ex) {
            LogWindowError(L("LEDRIN : Erreur lors de la mise à jour de la caducité des mandats : ") +
                               QString::fromUtf8(ex.what()),
                           QStringLiteral("TfrmVisuDebiteurs.RefreshdataAndLocate"));
            throw;
        }
    }
    const int s = cbSelection->currentIndex();
    const QString valeur = s >= 5 ? cbSearch->currentData().toString() : QString();
    RelireListe([&] { debtors::OuvrirListePaginee(qrListe, e, s, valeur, std::max(0, cbTri->currentIndex())); });
    if (id > 0) Positionner(id);
}

int TfrmVisuDebiteurs::ouvrir(TfrmDetailDebiteur& f) { return executeur ? executeur(f) : f.exec(); }

void TfrmVisuDebiteurs::Add() {
    TfrmDetailDebiteur f(*dmMain(), *dm_, fmAjout, -1, etablissement(), this);
    if (ouvrir(f) == QDialog::Accepted) RefreshdataAndLocate(f.DebiteurId());
}

void TfrmVisuDebiteurs::Modify() {
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    TfrmDetailDebiteur f(*dmMain(), *dm_, fmModification, id, QString(), this);
    ouvrir(f);
    RefreshdataAndLocate(f.DebiteurId());
}

void TfrmVisuDebiteurs::View() {
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    TfrmDetailDebiteur f(*dmMain(), *dm_, fmVisualisation, id, QString(), this);
    ouvrir(f);
}

void TfrmVisuDebiteurs::Delete() {
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    if (MessageDlgQOR(L("Confirmez-vous la suppression de ce débiteur ?"), mtConfirmation, mbYesNo, 0) != mrYes) return;
    QString refus;
    const bool supprime = dm_->SuppDebiteur(
        id, [](const QString& t) { return MessageDlgQOR(t, mtConfirmation, mbYesNo, 0) == mrYes; }, refus);
    if (!refus.isEmpty()) MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
    if (supprime) RefreshdataAndLocate(GetIdSuivant());
}

void RegisterDebtorWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionPASuiviDebiteurs"), [](const ActionDef& action, TFormMode mode) {
        if (!dmMain() || mode == fmNone) return;
        TfrmVisuDebiteurs::ShowCreate(action.windowCaption.isEmpty() ? L("Débiteurs du prélèvement automatique")
                                                                     : action.windowCaption,
                                      mode);
    });
}

}  // namespace qor::ledrin::direct_debits::ui
