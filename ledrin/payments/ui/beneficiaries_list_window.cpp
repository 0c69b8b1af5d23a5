/*
 * Shows the beneficiaries of the user's establishments in a grid, with filters, sorting, search, a
 * detail window, deletion and printing. The combos are read by etablissementChoisi and
 * selectionChoisie, and RafraichirListe passes their values to the data module, whose query then
 * feeds the grid and is owned by liste_. The constructor loads no rows: ShowCreate does the first
 * load, and later ones follow a combo change or an action. An action that wants a given row
 * selected after the reload leaves its id in aRetrouver_, which the next RafraichirListe consumes.
 * dsGrilleVisuDataChange sets the state of the actions, and some of the methods behind them test
 * that state again before acting.
 */
#include "ledrin/payments/ui/beneficiaries_list_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/payments/beneficiaries_report.h"
#include "ledrin/payments/ui/beneficiary_windows.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::payments {

namespace {

// Takes the literals as UTF-8, which the accented captions need to display correctly.
QString L(const char* s) { return QString::fromUtf8(s); }

// The establishment last given to a creation, proposed to the next one while the program runs.
QString& etablissementCreation() {
    // Being static, the value is shared by every instance of the window and outlives them. It
    // starts empty, so the first creation is proposed no establishment.
    static QString e;
    return e;
}

}  // namespace

TfrmImpressionDestinataires::TfrmImpressionDestinataires(QWidget* parent) : QDialog(parent) {
    setWindowTitle(L("Impression des bénéficiaires"));
    auto* l = new QVBoxLayout(this);
    cbDestinataires = new QCheckBox(QStringLiteral("Destinataires"), this);
    l->addWidget(cbDestinataires);
    auto pied = PiedOKAnnulerAide(this);
    pied.BoutonAide->SetModalResult(0);
    connect(pied.BoutonAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAide); }));
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
    l->addLayout(pied.ligne);
}

// The check box is read whatever the answer, so destinataires is written even on a cancel; the
// caller has to test the returned code before using it.
int TfrmImpressionDestinataires::ShowCreateModal(bool& destinataires, QWidget* parent) {
    TfrmImpressionDestinataires d(parent);
    const int r = ExecuterDialogue(d);
    destinataires = d.cbDestinataires->isChecked();
    return r;
}

TfrmVisuBenef::TfrmVisuBenef(QWidget* parent, QStringList etablissements) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuBenef"));
    // Held true until the end of the constructor, so that the combo handlers do not start a query
    // on a half-built window.
    chargement_ = true;
    // Without an explicit list, the codes come from the session's accessible establishments.
    if (etablissements.isEmpty() && EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i)
            etablissements << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    dm_ = std::make_unique<TdmBeneficiaire>(*dmMain(), ContexteSession());
    // "Tout" is every beneficiary of the user's establishments, never another's.
    dm_->RestreindreEtablissements(etablissements);
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), L("Un établissement")});
    cbEtab = new QComboBox(pnSelection);
    cbEtab->setObjectName(QStringLiteral("cbEtab"));
    // The label is for display, while the bare code goes in the item's data, where
    // etablissementChoisi reads it. A code with no match among the accessible establishments keeps
    // an empty name: "12" gives "12 - ".
    for (const QString& e : etablissements) {
        QString nom;
        if (EtablissementsAccessibles)
            for (int i = 0; i < EtablissementsAccessibles->Count(); ++i)
                if (EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID == e) nom = EtablissementsAccessibles->Items(i).PATRONYME;
        lignesEtabs_ << e + QStringLiteral(" - ") + nom;
        cbEtab->addItem(lignesEtabs_.back(), e);
    }
    // cbEtab takes the place of cbSearch, so this must run before cbSearch is moved. With cbSearch
    // at x = 100, cbEtab covers 100 to 299, right() is 299 and cbSearch goes to 305.
    cbEtab->setGeometry(cbSearch->x(), cbSearch->y(), 200, cbSearch->height());
    cbEtab->hide();
    cbSearch->setEditable(false);
    cbSearch->clear();
    // The order of these entries matters: selectionChoisie turns the index into the selection code
    // sent to the query.
    cbSearch->addItems({L("Tous les bénéficiaires "), QStringLiteral("Avec C.A. Ordonnancement"),
                        QStringLiteral("Avec C.A. sans Ordonnancement")});
    cbSearch->move(cbEtab->geometry().right() + 6, cbSearch->y());
    cbSearch->hide();
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Raison sociale"), L("N° Bénéf.")});
    // id and etablissement are references that Add reads back after the window closes. A creation
    // (mode 0) gets an empty number, the other modes that of the current row.
    ouvrirDetail = [this](int mode, std::int64_t& id, QString& etablissement) {
        return TfrmDetailBeneficiaire::ShowCreateModal(*dmMain(), *dm_, lignesEtabs_, mode, id, QString(), etablissement,
                                                       mode == 0 ? QString() : numeroCourant());
    };
    choixImpression = [this](bool& destinataires) {
        return TfrmImpressionDestinataires::ShowCreateModal(destinataires, this) == QDialog::Accepted;
    };
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    // Back on "Tout", both filter combos are hidden and their values, though kept, no longer count
    // in etablissementChoisi and selectionChoisie.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (chargement_) return;
                cbEtab->setVisible(i == 1);
                cbSearch->setVisible(i == 1);
                RafraichirListe();
            }));
    for (QComboBox* c : {cbEtab, cbSearch, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) RafraichirListe();
                }));
    // "Atteindre": the first name starting with the text, letter case ignored.
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& texte) {
                TMainForm* m = TMainForm::Instance();
                if (texte.isEmpty() || !liste_ || !liste_->Active()) {
                    if (m) m->SetPanelText(2, QString());
                    return;
                }
                // Locate moves the dataset, not the grid, hence the synchronisation that follows.
                // A miss is reported in panel 2 of the main window, which an empty text or a later
                // match clears.
                if (liste_->Locate(QStringLiteral("RAISON_SOCIALE"), texte, db::loCaseInsensitive | db::loPartialKey)) {
                    syncGridToDataset();
                    if (m) m->SetPanelText(2, QString());
                } else if (m) {
                    m->SetPanelText(2, QStringLiteral("Aucune solution pour [%1]").arg(texte));
                }
            }));
    // Column 3 is the name, the one that RedimensionnerColonne stretches at each refresh.
    SetColumnToResize(3);
    chargement_ = false;
}

// The grid holds a raw pointer to the query in liste_, so it is detached here, before the members
// are destroyed.
TfrmVisuBenef::~TfrmVisuBenef() {
    dsGrilleVisu->SetDataset(nullptr);
    if (TMainForm* m = TMainForm::Instance()) m->SetPanelText(2, QString());
}

QString TfrmVisuBenef::etablissementChoisi() const {
    return cbSelection->currentIndex() == 1 && cbEtab->currentIndex() >= 0 ? cbEtab->currentData().toString() : QString();
}

// Gives 0 for "Tout", otherwise the index in cbSearch plus one: "Avec C.A. sans Ordonnancement",
// index 2, gives 3. With nothing selected, index -1 is raised to 0 and the result is 1.
int TfrmVisuBenef::selectionChoisie() const {
    if (cbSelection->currentIndex() != 1) return 0;
    return std::max(0, cbSearch->currentIndex()) + 1;
}

// Empty when there is no open list or no current row, so callers can compare the result without
// testing the list first.
QString TfrmVisuBenef::numeroCourant() const {
    return liste_ && liste_->Active() && !liste_->IsEmpty() && !liste_->Eof()
               ? liste_->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed()
               : QString();
}

void TfrmVisuBenef::RafraichirListe() {
    // A row requested through aRetrouver_ wins over the current one. The request is cleared at
    // once, even if the query then fails, so it serves a single refresh.
    const std::int64_t garder = aRetrouver_ > 0 ? aRetrouver_ : GetIdCourant();
    aRetrouver_ = -1;
    // Outside a transaction the snapshot is renewed first, so that the query sees what other
    // workstations have committed.
    if (!dmMain()->InTransaction()) dmMain()->RafraichirInstantane();
    try {
        auto q = dm_->ExecReqGrilleVisu(etablissementChoisi(), selectionChoisie(), std::max(0, cbTri->currentIndex()));
        // A SEPA beneficiary shows its BIC and its IBAN in groups of four, any other its bank and RIB.
        db::Query* ds = q.get();
        q->SetDisplayHandler(QStringLiteral("DOMICILIATION"), [ds](const db::Field& f) {
            return ds->Fields(8).AsString() == QLatin1String("O") ? ds->Fields(9).AsString().trimmed() : f.AsString().trimmed();
        });
        q->SetDisplayHandler(QStringLiteral("RIB"), [ds](const db::Field& f) {
            if (ds->Fields(8).AsString() == QLatin1String("O")) return FormaterIBAN(ds->Fields(10).AsString()).trimmed();
            return TdmBeneficiaire::FormaterRibSelonMode(f.AsString().trimmed(), ds->Fields(7).AsInteger(), CodeMetropole);
        });
        // The grid must switch to the new query before liste_ is replaced: the assignment destroys
        // the old query, which the grid would otherwise still point to.
        dsGrilleVisu->SetDataset(q.get());
        liste_ = std::move(q);
    } catch (const std::exception&) {
        // The data module logged it; the list stays as it was.
    }
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"Identifiant du bénéficiaire", "Etablissement", "N° Bénéf.", "Raison sociale",
                                         "Mode de paiement", "Domiciliation", "N° de compte",
                                         "Identifiant du mode de paiement"};
    for (int c = 0; c < 8 && c < dsGrilleVisu->columnCount(); ++c) dsGrilleVisu->SetColumnTitle(c, L(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // The identifier and the columns from 7 on are hidden but must stay in the query: the display
    // handlers read columns 7 to 10.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, c == 0 || c >= 7);
    // The payment mode and the bank read whole, with their captions; the name takes what is left.
    const QFontMetrics fm(h->font());
    const int marge = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    // The caption's width plus two digits, with a floor: a caption of 110 pixels and digits of 7
    // give 124, so 170 is used.
    h->resizeSection(4, std::max(fm.horizontalAdvance(L(titres[4])) + marge, 170));
    h->resizeSection(5, std::max(fm.horizontalAdvance(L(titres[5])) + marge, 220));
    h->resizeSection(6, 270);
    if (garder > 0) Positionner(garder);
    syncGridToDataset();
    RedimensionnerColonne();
    // Called explicitly so that the actions match the new list even when it is empty or the
    // current row has not changed.
    dsGrilleVisuDataChange();
}

// In read-only mode the editing actions are hidden as well as disabled. ouvrir and Delete rely on
// the enabled state set here, so a new condition on modifying or deleting belongs in this method.
void TfrmVisuBenef::dsGrilleVisuDataChange() {
    const bool lignes = liste_ && liste_->Active() && !liste_->IsEmpty();
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    const bool ecriture = FormMode() == fmReadWrite;
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(ecriture);
    // The miscellaneous creditors are only looked at.
    const bool divers = numeroCourant() == QLatin1String("00000A");
    ActionModifier->setEnabled(ecriture && lignes && !divers);
    ActionSupprimer->setEnabled(ecriture && lignes && !divers);
}

void TfrmVisuBenef::Add() {
    if (FormMode() != fmReadWrite) return;
    std::int64_t id = 0;
    QString etab = etablissementCreation();
    // id stays 0 unless the detail window sets it; in that case the refresh keeps the current row.
    // The establishment is remembered whenever it comes back non-empty, even without a new id.
    ouvrirDetail(0, id, etab);
    if (id > 0) aRetrouver_ = id;
    if (!etab.isEmpty()) etablissementCreation() = etab;
    RafraichirListe();
}

// Mode 1 is the modification and needs its action enabled; the other modes need just a current
// row. The list is reloaded whatever the window returns, and comes back to the same beneficiary.
void TfrmVisuBenef::ouvrir(int mode) {
    if (mode == 1 && !ActionModifier->isEnabled()) return;
    std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    aRetrouver_ = id;
    QString etab;
    ouvrirDetail(mode, id, etab);
    RafraichirListe();
}

void TfrmVisuBenef::Delete() {
    if (!ActionSupprimer->isEnabled()) return;
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    if (dmMain()->GetMessage(73) != mrYes) return;
    // The next row and the number are read before the deletion, while the row is still in the
    // list.
    const std::int64_t suivant = GetIdSuivant();
    const QString numero = numeroCourant();
    const TIssueEcriture r = dm_->SupprimerBeneficiaire(id);
    // A failure is thrown, so the list is not reloaded. A refusal shows its message and keeps the
    // row selected; a success moves to the next row.
    if (r.etat == TIssueEcriture::Etat::Echec) throw EQorError(r.texte);
    if (r.etat == TIssueEcriture::Etat::Refuse) {
        if (r.message == 94) AvertirBeneficiaireIntrouvable(*dmMain(), numero);
        dmMain()->GetMessage(r.message);
        aRetrouver_ = id;
    } else {
        aRetrouver_ = suivant;
    }
    RafraichirListe();
}

void TfrmVisuBenef::Print() {
    if (!ActionImprimer->isEnabled()) return;
    // Kept now so that the reload after the preview comes back to this row.
    aRetrouver_ = GetIdCourant();
    bool destinataires = false;
    if (!choixImpression(destinataires)) return;
    // The report gets the same establishment, selection and sort as the grid, so it covers the
    // list on screen.
    TImpressionBeneficiaires choix;
    choix.etablissement = etablissementChoisi();
    choix.ligneEtablissement = cbEtab->currentText();
    choix.selection = selectionChoisie();
    choix.tri = std::max(0, cbTri->currentIndex());
    choix.destinataires = destinataires;
    choix.zone = CodeMetropole;
    std::unique_ptr<report::Report> etat;
    try {
        if (!dmMain()->InTransaction()) dmMain()->RafraichirInstantane();
        etat = CreerListeBeneficiaires(*dm_, TEntetePage::Courant(), choix);
    } catch (const std::exception& e) {
        // The log keeps the server's words; the user reads the program's, and a wait for another
        // workstation's lock is told as such.
        const QString texte = L("LEDR : Echec à l'impression des bénéficiaires.");
        dmMain()->Log('W', L("LEDR : Echec à l'impression des bénéficiaires. [%1].").arg(QString::fromUtf8(e.what())),
                      QStringLiteral("TfrmVisuBenef.Print"));
        if (const auto* verrou = dynamic_cast<const EDBMAJDeadLock*>(&e))
            throw EQorError(texte + QLatin1Char('\r') + verrou->Message());
        throw EQorError(texte);
    }
    // The preview is outside the try, so an error raised there is not reworded as a printing
    // failure. A null report skips the preview, but the list is still reloaded.
    if (etat) apercu(*etat);
    RafraichirListe();
}

// The base class may return null, in which case nothing is loaded and the null is passed on.
TfrmVisuBenef* TfrmVisuBenef::ShowCreate(const QString& caption, TFormMode mode) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuBenef>(caption, mode, voSelectionner | voTrier | voAtteindre);
    if (w) w->RafraichirListe();
    return w;
}

// Must run before the action "ActionBeneficiaires" is triggered; the window's caption comes from
// the action's definition.
void RegisterBeneficiaryListWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBeneficiaires"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuBenef::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::payments
