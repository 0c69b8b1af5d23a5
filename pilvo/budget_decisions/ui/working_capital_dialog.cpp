/*
 * Shows and edits one establishment's working capital in a modal dialog built on
 * TdmFondsRoulement. The constructor builds the widgets, reads the stored row, has the two
 * withdrawals computed and fills the boxes. From then on the boxes hold the current values, and
 * Valeurs is how the estimate and the printed sheet read them. The estimate is refreshed when an
 * editable box is left, and again before a save or a print. ShowCreateModal decides whether the
 * dialog opens read-only, and RegisterWorkingCapitalWindow ties it to its action.
 */
#include "pilvo/budget_decisions/ui/working_capital_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "framework/user.h"
#include "framework/globals.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_decisions {

TfrmDetailFondsRoulement::TfrmDetailFondsRoulement(TdmMain& dm, const SessionContext& session, bool lectureSeule,
                                                   QWidget* parent)
    : QDialog(parent), fonds_(dm, session), session_(session), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailFondsRoulement"));
    setWindowTitle(QStringLiteral("Montant au dernier compte financier"));
    auto boite = [&](bool editable) {
        auto* e = new TNumberEdit(this);
        e->SetDecimalCount(session.nbDecimales);
        e->SetAllowNegative(true);
        e->setMaxLength(14);
        // Both conditions must hold: the proposed withdrawal and the estimate stay disabled even
        // for a user who may write.
        e->setEnabled(editable && !lectureSeule);
        return e;
    };
    edCompteFinancier = boite(true);
    edPrelevAutorise = boite(true);
    edPrelevPropose = boite(false);
    edEstime = boite(false);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Montant au dernier compte financier"), edCompteFinancier);
    f->addRow(QStringLiteral("Prélèvements déjà autorisés"), edPrelevAutorise);
    f->addRow(QStringLiteral("Prélèvement proposé"), edPrelevPropose);
    f->addRow(QStringLiteral("Fonds de roulement estimé"), edEstime);
    btOK = BoutonGere<TBoutonOK>(this);  // btOKClick closes once the save is done
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setVisible(!lectureSeule);
    btImprimer = new QPushButton(QStringLiteral("&Imprimer"), this);
    auto* annuler = new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btOK);
    boutons->addWidget(btImprimer);
    boutons->addWidget(annuler);
    auto* aide = new TBoutonAide(this);
    aide->setObjectName(QStringLiteral("btHelp"));
    boutons->addWidget(aide);
    connect(aide, &QPushButton::clicked, this, [] { ShowHelpContext(272); });
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(f);
    tout->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(edCompteFinancier, &TNumberEdit::OnExit, this, [this] { Recalculer(); });
    connect(edPrelevAutorise, &TNumberEdit::OnExit, this, [this] { Recalculer(); });
    // Set before any click can arrive, since btEditerClick calls apercu without testing that it
    // holds a function.
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };

    // The result is not tested: with no stored row CompteFinancier gives 0, and the dialog opens
    // on that amount.
    fonds_.Lire();
    edCompteFinancier->SetCurrencyValue(fonds_.CompteFinancier());
    // The saved withdrawals are not shown: the budget's are computed again at each opening.
    edPrelevAutorise->SetCurrencyValue(fonds_.PrelevementsAutorises());
    edPrelevPropose->SetCurrencyValue(fonds_.PrelevementPropose());
    // Needs the three other boxes filled, as the estimate is taken from them: 1000 at the account,
    // 200 authorised and 150 proposed show 650.
    Recalculer();
}

TFondsRoulement TfrmDetailFondsRoulement::Valeurs() const {
    return {edCompteFinancier->CurrencyValue(), edPrelevAutorise->CurrencyValue(), edPrelevPropose->CurrencyValue()};
}

void TfrmDetailFondsRoulement::Recalculer() { edEstime->SetCurrencyValue(Valeurs().estime()); }

void TfrmDetailFondsRoulement::btOKClick() {
    // Refreshes the estimate without relying on OnExit, in case the handler runs while an edited
    // box still has the focus.
    Recalculer();
    // A refused save (told by the module) keeps the dialog open on what was typed.
    if (fonds_.Enregistrer(edCompteFinancier->CurrencyValue(), edPrelevAutorise->CurrencyValue())) accept();
}

void TfrmDetailFondsRoulement::btEditerClick() {
    Recalculer();
    TEntetePage e = TEntetePage::Lire(dm_.MyConnection(), session_.etablissementId);
    // The session's year and working date replace whatever Lire put in the heading.
    e.exercice = session_.anneeExercice;
    e.dateTravail = session_.dateTravail;
    // The sheet is built from the boxes, so it prints amounts typed but not yet saved.
    auto r = TdmFondsRoulement::CreerEtat(Valeurs(), e);
    apercu(*r);
}

int TfrmDetailFondsRoulement::ShowCreateModal() {
    // Relies on the order of the access levels: fmReadOnly and anything below it hide OK and lock
    // the boxes.
    const bool lectureSeule = UtilisateurCourant && UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionFondsSaisie")) <= fmReadOnly;
    TfrmDetailFondsRoulement d(*dmMain(), ContexteSession(), lectureSeule);
    return d.exec();
}

void RegisterWorkingCapitalWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionFondsSaisie"),
                              [](const ActionDef&, TFormMode) { TfrmDetailFondsRoulement::ShowCreateModal(); });
}

}  // namespace qor::pilvo::budget_decisions
