/*
 * Enters, changes or shows one line of an operation, in modes 0, 1 and 2. The panel model holds
 * the imputation, while the line entry, saisie_, supplies the number and title, decides when OK is
 * active and does the save; the dialog relays between them and its fields. The constructor gives
 * saisie_ its creation hooks, builds the controls, calls Preparer and only then reads the prepared
 * state. After a change made to the panel outside the widget, widget_->Afficher must run, as the
 * widget follows only the amount by itself.
 */
#include "pilvo/budget_decisions/ui/line_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget/ui/budget_line_grid.h"
#include "pilvo/budget_decisions/ui/imputation_panel_widget.h"
#include "pilvo/references/ui/reference_windows.h"

namespace qor::pilvo::budget_decisions {

TfrmDetailLigneDBM::TfrmDetailLigneDBM(TdmSaisieDBM& session, const TCodeOperation& code, int mode, TDBMLigne& ligne,
                                       bool zeroAccepte, bool historique, QWidget* parent)
    : QDialog(parent), mode_(mode) {
    setObjectName(QStringLiteral("frmDetailLigneDBM"));
    setWindowTitle(QStringLiteral("Ligne d'une opération de DBM"));
    // Domain and activity codes are typed here (an unknown one may be created): their keys are filtered.
    panel_.FiltrerSaisie = true;
    panel_.SetConnection(&session.Main().MyConnection());
    // Built before the controls, because the amount field's handler calls it as soon as a value is
    // set.
    saisie_ = std::make_unique<TSaisieLigneDBM>(session, panel_, code, mode, ligne, zeroAccepte);
    // A typed domain or activity is created through its creation dialog, which gives it its label.
    references::TdmReferences& refs = session.References();
    // The hooks keep a reference to the session's reference module, so the session must outlive
    // the dialog. Code, label and id travel by reference, which lets the creation dialog hand back
    // what it made.
    saisie_->CreerDomaine = [&refs](QString& c, QString& l, std::int64_t& id) {
        return references::TfrmVisuDomaines::CreerDomaine(refs, c, l, id);
    };
    saisie_->CreerActivite = [&refs](QString& c, QString& l, std::int64_t& id) {
        return references::TfrmVisuActivites::CreerActivite(refs, c, l, id);
    };
    saisie_->SubdiviserActivite = [&refs](QString& c, QString& l, std::int64_t& id, const QString& utilisation) {
        return references::TfrmVisuActivites::SubdiviserActivite(refs, c, l, id, utilisation);
    };
    auto* haut = new QFormLayout;
    edNumero = new QLineEdit(this);
    edNumero->setReadOnly(true);
    edMontant = new TNombreCurrency(this);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->setMaxLength(14);
    haut->addRow(QStringLiteral("Numéro :"), edNumero);
    haut->addRow(QStringLiteral("&Montant :"), edMontant);
    widget_ = new TPanelImputationWidget(panel_, this);
    btnSuivant = new TBoutonSuivant(this);
    btnSuivant->setObjectName(QStringLiteral("btnSuivant"));
    btnSuivant->setVisible(mode == 2 && historique);
    btOK = BoutonGere<TBoutonOK>(this);  // btOKClick closes once the line is checked and saved
    btOK->setObjectName(QStringLiteral("btOK"));
    // Close in view mode, Cancel otherwise; both end in reject, so exec returns 1 only through
    // accept. The cast gives the two branches one pointer type.
    auto* annuler = mode == 2 ? static_cast<QPushButton*>(new TBoutonFermer(this)) : new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(btnSuivant);
    boutons->addStretch();
    boutons->addWidget(btOK);
    boutons->addWidget(annuler);
    auto* aide = new TBoutonAide(this);
    aide->setObjectName(QStringLiteral("btHelp"));
    boutons->addWidget(aide);
    connect(aide, &QPushButton::clicked, this, [historique] { ShowHelpContext(historique ? 2512 : 252); });
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addWidget(widget_);
    spGrilleImputation = new budget::TGrilleImputationRCBC(this);
    tout->addWidget(spGrilleImputation);
    tout->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSuivant, &QPushButton::clicked, this, guarded([this] { btnSuivantClick(); }));
    connect(edMontant, &QLineEdit::textChanged, this, guarded([this] { edMontantChange(); }));

    // Title, number, grid visibility and the next line are read from the entry after this call,
    // not before.
    saisie_->Preparer();
    setWindowTitle(saisie_->Titre());
    edNumero->setText(QString::number(saisie_->Numero()));
    // A new line starts without an amount, the other modes with the line's own.
    if (mode != 0) edMontant->SetValue(ligne.montant);
    if (mode == 2) {
        // Disables the model, not the combos: they follow at the Afficher call that ends the
        // setup.
        panel_.Enabled = false;
        edMontant->setEnabled(false);
        btOK->hide();
    }
    spGrilleImputation->setVisible(saisie_->GrilleVisible());
    spGrilleImputation->setEnabled(mode != 2);
    if (saisie_->GrilleVisible() && mode != 2) {
        budget::TGrilleImputationRCBC& g = *spGrilleImputation;
        g.SetConnection(&session.Main().MyConnection());
        // With 'D' the receiving services are excluded by list, and while there are none no
        // service restriction applies. With another code the grid is held to the counterpart's
        // service, -1 meaning that there is none.
        if (code.ServiceRecepteur == QLatin1Char('D')) {
            if (!saisie_->ServicesRecepteurs().empty()) {
                g.SetRestriction(budget::rgServiceDiff, true);
                g.SetServicesExclus(TexteServices(saisie_->ServicesRecepteurs()));
            }
        } else if (saisie_->ServiceContrepartie() != -1) {
            g.SetRestriction(budget::rgService, true);
            g.ServiceId() = static_cast<int>(saisie_->ServiceContrepartie());
        }
        // Without a side an emitting line takes from the revenues.
        g.SetSide(ligne.recetteDepense == 1 ? budget::sDepense : budget::sRecette);
        g.EtabId() = session.Session().etablissementId;
        g.RestrictionServiceId() = session.RestrictionServiceId;
        g.RestrictionDomaineId() = session.RestrictionDomaineId;
        g.RestrictionActiviteId() = session.RestrictionActiviteId;
        g.OnSelectChanged = [this] { RunGuarded([this] { spGrilleImputationSelectChanged(); }); };
        // Activated last, once the connection, side, restrictions and handler are in place.
        g.SetActive(true);
    }
    btnSuivant->setEnabled(saisie_->ASuivante());
    widget_->Afficher();
    // Called directly because a new line sets no amount, so no signal would give OK its first
    // state.
    edMontantChange();
}

void TfrmDetailLigneDBM::spGrilleImputationSelectChanged() {
    budget::TGrilleImputationRCBC& g = *spGrilleImputation;
    // -1 in the first column means that no budget line is selected; the imputation already entered
    // then stays as it is.
    if (g.GetIdColonne(0) == -1) return;
    saisie_->ChoisirLigneBudget(g.GetIdColonne(0), g.GetIdColonne(1), g.GetIdColonne(2), g.GetIdColonne(3));
    widget_->Afficher();
}

void TfrmDetailLigneDBM::btnSuivantClick() {
    // The button goes grey on the last line rather than after a click that finds nothing more.
    const bool bouge = saisie_->Suivante();
    // On the second of three lines a click moves to the third, ASuivante turns false and the
    // button goes grey.
    btnSuivant->setEnabled(bouge && saisie_->ASuivante());
    if (!bouge) return;
    edNumero->setText(QString::number(saisie_->Numero()));
    edMontant->SetValue(saisie_->Ligne().montant);
    widget_->Afficher();
}

TfrmDetailLigneDBM::~TfrmDetailLigneDBM() = default;

// The amount alone drives the button here; the remaining checks wait for Valider.
void TfrmDetailLigneDBM::edMontantChange() { btOK->setEnabled(saisie_->OKActif(edMontant->GetValue())); }

void TfrmDetailLigneDBM::btOKClick() {
    const bool ferme = saisie_->Valider(edMontant->GetValue());
    // Redrawn on refusal too, so the widget shows the panel as Valider left it. The dialog stays
    // open then, and the focus returns to the amount only if that was what was refused.
    widget_->Afficher();
    if (ferme)
        accept();
    else if (saisie_->MontantRefuse())
        edMontant->setFocus(Qt::OtherFocusReason);
}

int TfrmDetailLigneDBM::ShowCreateModal(TdmSaisieDBM& session, int mode, const TCodeOperation& code, bool zeroAccepte,
                                        bool historique, TDBMLigne& ligne) {
    // Another mode opens nothing and gives the same result as a cancel.
    if (mode < 0 || mode > 2) return QDialog::Rejected;
    TfrmDetailLigneDBM d(session, code, mode, ligne, zeroAccepte, historique);
    return d.exec();
}

}  // namespace qor::pilvo::budget_decisions
