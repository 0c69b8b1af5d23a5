/*
 * Builds the four pages of the closing wizard, fills them as they are shown and runs the
 * validation at the end. ChangementPage writes the screen from the authorisation and from balances
 * read through the data module, while ControlePage decides whether a page may be left. The second
 * page's check works on the radio buttons that ChangementPage set, so that page must have been
 * filled before it is checked. Executer hands the authorisation to the data module and turns a
 * refusal into an exception after logging it.
 */
#include "ledrin/cash_office_rights/ui/closing_wizard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// Adds an untitled tab and points l at its layout, so the caller's single layout pointer moves on
// to the new page with each call.
QWidget* page(QTabWidget* pages, QVBoxLayout*& l) {
    auto* p = new QWidget(pages);
    l = new QVBoxLayout(p);
    pages->addTab(p, QString());
    return p;
}

QLineEdit* lecture(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The initialiser follows the member order of Groupe: box, account, three options, then credit and
// debit amounts. The options share the group box as parent, which makes them exclusive within one
// side and independent of the other side.
TfrmAssistValidCloture::Groupe groupe(QWidget* parent, const QString& titre) {
    auto* g = new QGroupBox(titre, parent);
    auto* f = new QFormLayout(g);
    TfrmAssistValidCloture::Groupe r{g, lecture(g), new QRadioButton(QString::fromUtf8("Solde créditeur"), g),
                                     new QRadioButton(QString::fromUtf8("Solde débiteur"), g),
                                     new QRadioButton(QString::fromUtf8("Compte soldé"), g), lecture(g), lecture(g)};
    // The options only display the balance; since ControlePage reads them back, the user must not
    // be able to change them.
    for (QRadioButton* b : {r.crediteur, r.debiteur, r.solde}) b->setEnabled(false);
    f->addRow(QString::fromUtf8("Compte régie"), r.compte);
    f->addRow(r.crediteur, r.montantCrediteur);
    f->addRow(r.debiteur, r.montantDebiteur);
    f->addRow(r.solde);
    return r;
}

// Shows the net balance on the side that exceeds the other. With a debit of 120 and a credit of
// 200, the creditor option is checked with 80 and the debtor amount stays at zero; equal amounts
// check the balanced option.
void remplir(TfrmAssistValidCloture::Groupe& g, const SoldeRegie& s) {
    g.compte->setText(s.numero.isEmpty() ? QString() : s.numero + QStringLiteral(" - ") + s.libelle);
    g.montantCrediteur->setText(MontantToStr(Currency()));
    g.montantDebiteur->setText(MontantToStr(Currency()));
    if (s.debit < s.credit) {
        g.crediteur->setChecked(true);
        g.montantCrediteur->setText(MontantToStr(s.credit - s.debit));
    } else if (s.credit < s.debit) {
        g.debiteur->setChecked(true);
        g.montantDebiteur->setText(MontantToStr(s.debit - s.credit));
    } else {
        g.solde->setChecked(true);
    }
}

}  // namespace

// The order in which the pages are created gives them the indexes 0 to 3 that ChangementPage and
// ControlePage test, so a page inserted here shifts both.
TfrmAssistValidCloture::TfrmAssistValidCloture(TdmVisuHabilitation& dm, THabilVavuv& habilitation, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm), h_(habilitation) {
    setObjectName(QStringLiteral("frmAssistValidCloture"));
    setWindowTitle(QString::fromUtf8("Validation de clôture de régie"));
    QVBoxLayout* l = nullptr;
    QWidget* p0 = page(pcReception, l);
    l->addWidget(new QLabel(QString::fromUtf8("Cet assistant va vous guider pour clôturer une régie"), p0));
    stLP0_2 = new QLabel(p0);
    stLP0_3 = new QLabel(p0);
    l->addWidget(stLP0_2);
    l->addWidget(stLP0_3);
    l->addStretch();

    QWidget* p1 = page(pcReception, l);
    auto* f = new QFormLayout;
    edEtablissement = lecture(p1);
    edRegisseur = lecture(p1);
    edType = lecture(p1);
    edDateCloture = lecture(p1);
    f->addRow(QStringLiteral("Etablissement"), edEtablissement);
    f->addRow(QString::fromUtf8("Régisseur"), edRegisseur);
    f->addRow(QString::fromUtf8("Type de régie"), edType);
    f->addRow(QString::fromUtf8("Date de clôture"), edDateCloture);
    l->addLayout(f);
    gbAvance = groupe(p1, QStringLiteral("Avance"));
    gbRecette = groupe(p1, QStringLiteral("Recette"));
    l->addWidget(gbAvance.boite);
    l->addWidget(gbRecette.boite);
    l->addStretch();

    QWidget* p2 = page(pcReception, l);
    l->addWidget(new QLabel(QString::fromUtf8("Vous êtes prêt à valider la clôture."), p2));
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour effectuer la validation."), p2));
    l->addStretch();
    QWidget* p3 = page(pcReception, l);
    l->addWidget(new QLabel(QString::fromUtf8("La validation a été réalisée avec succès. "), p3));
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur Fermer pour quitter cet assistant."), p3));
    l->addStretch();
    GoToPage(0);
}

// Only message 64 is shown as information; the other numbers, such as 65 from the first page's
// check, appear as warnings.
void TfrmAssistValidCloture::avertir(int message) {
    MessageDlgQOR(dm_.Main().GetMessageTexte(message), message == 64 ? mtInformation : mtWarning, mbOKOnly, 0);
}

bool TfrmAssistValidCloture::ControlePage0() {
    if (dm_.DocumentsClotureImprimes(h_) >= TdmVisuHabilitation::DocumentsClotureAttendus(h_)) return true;
    avertir(65);
    return false;
}

void TfrmAssistValidCloture::ChangementPage(int page) {
    // Each page has its own help topic, counted from the first one: page 1 asks for 7322.
    SetHelpContext(7321 + page);
    const QString libelle = h_.Type().LIBELLE();
    if (page == 0) {
        stLP0_2->setText((h_.IsVavuvAvances() ? QStringLiteral(" Attention, après la validation, cette régie d' ")
                                              : QStringLiteral(" Attention, après la validation, cette régie de ")) +
                         libelle + QStringLiteral(" ne pourra plus fonctionner."));
        stLP0_3->setText(h_.CompteDepot().ID().isEmpty() ? QString()
                                                         : QString::fromUtf8("La clôture de cette régie va libérer le compte de dépôt."));
    } else if (page == 1) {
        edEtablissement->setText(h_.Etablissement().ETABLISSEMENT_ID + QStringLiteral(" - ") + h_.Etablissement().PATRONYME);
        edRegisseur->setText(h_.Regisseur().NOM());
        edType->setText(libelle);
        edDateCloture->setText(h_.DATE_CLOTURE().toString(QStringLiteral("dd/MM/yyyy")));
        const SoldesCloture s = dm_.GetSoldesCloture(h_);
        // A side is hidden only when the type is purely the other one, so a mixed type shows both.
        // A type that is none of the three also shows both, and message 64 follows once the groups
        // are filled.
        gbAvance.boite->setVisible(!h_.IsVavuvRecettes());
        gbRecette.boite->setVisible(!h_.IsVavuvAvances());
        // Both groups are filled even when one is hidden, because ControlePage reads the balanced
        // option of each.
        remplir(gbAvance, s.avances);
        remplir(gbRecette, s.recettes);
        if (!h_.IsVavuvRecettes() && !h_.IsVavuvAvances() && !h_.IsVavuvMixte()) avertir(64);
    }
}

bool TfrmAssistValidCloture::ControlePage(int page) {
    if (page == 0) return ControlePage0();
    if (page != 1) return true;
    SoldesCloture s;
    // The check needs only balanced or not, so the real amounts are not carried over: a side whose
    // balanced option is off is given a debit of one unit. ControlerSoldes then weighs the two
    // sides against the type and returns a message number, or 0 to let the wizard go on.
    s.avances.debit = gbAvance.solde->isChecked() ? Currency() : Currency::fromUnits(1);
    s.recettes.debit = gbRecette.solde->isChecked() ? Currency() : Currency::fromUnits(1);
    if (const int m = ControlerSoldes(h_.Type().ID(), s)) {
        avertir(m);
        return false;
    }
    return true;
}

// Failure takes two routes out: an exception from the data module is logged and rethrown
// unchanged, while a refusal returned in the result is logged and thrown as EQorError. A normal
// return therefore means that the result was Ok.
void TfrmAssistValidCloture::Executer() {
    const QString journal = QString::fromUtf8("LEDRIN : Impossible de valider la clôture de régie !");
    Enregistrement r;
    try {
        r = dm_.ValiderCloture(h_);
    } catch (const std::exception& e) {
        // An unexpected failure is told by the application's handler; the log keeps what it was.
        dm_.Main().Log('W', journal, QString::fromUtf8(e.what()) + QStringLiteral(" TfrmAssistValidCloture.Executer"));
        throw;
    }
    if (r.Ok()) return;
    // A non-zero message number takes its wording from the main data module; with 0 the result's
    // own text is used.
    const QString texte = r.message ? dm_.Main().GetMessageTexte(r.message) : r.texte;
    dm_.Main().Log('W', journal, texte + QStringLiteral(" TfrmAssistValidCloture.Executer"));
    throw EQorError(texte);
}

}  // namespace qor::ledrin::cash_office_rights
