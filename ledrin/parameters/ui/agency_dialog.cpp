/*
 * Builds the accounting agency's settings form, fills it from the store, checks what the user
 * entered and hands one save record back to the store. Construction adds the agency's own groups
 * to the columns laid out by the base class, then loads the data and applies the access mode. The
 * loaded snapshot stays in charge_ until the save, when it goes to the store beside the new
 * values. ValiderSaisie does no checking of its own, so ControlerSaisie has to accept the input
 * first.
 */
#include "ledrin/parameters/ui/agency_dialog.h"

#include <QLabel>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/session.h"

namespace qor::ledrin::parameters {

// The widgets and the ministry connection must exist before ChargerDonnees runs, since it writes
// straight into them. An exception from that load leaves the constructor, so no half-filled dialog
// is ever returned.
TfrmParamAgence::TfrmParamAgence(TdmMain& dm, const SessionContext& contexte, TFormMode mode, QWidget* parent)
    : TfrmParamCommun(dm, contexte, mode, true, parent), store_(dm, contexte) {
    setWindowTitle(QStringLiteral("Paramètres agence comptable"));
    setObjectName(QStringLiteral("frmParamAgence"));

    auto* gm = new QGroupBox(QStringLiteral("Ministère"));
    auto* fm = new QFormLayout(gm);
    cbMinistere = new QComboBox;
    // A plain QComboBox is not editable and its lineEdit() is null, so this call has to precede
    // the next line, which uses the line edit at once.
    BrancherRechercheCombo(cbMinistere);
    cbMinistere->lineEdit()->setMaxLength(30);
    edAbregeMinistere = Champ(30);
    fm->addRow(QStringLiteral("Libellé"), cbMinistere);
    fm->addRow(QStringLiteral("Abrégé"), edAbregeMinistere);
    auto* ga = new QGroupBox(QStringLiteral("Académie"));
    auto* fac = new QFormLayout(ga);
    cbAcademie = new QComboBox;
    fac->addRow(QStringLiteral("Libellé"), cbAcademie);
    colonneInfos_->addWidget(gm);
    colonneInfos_->addWidget(ga);
    edLibelleComptable = Champ(45);
    // Row indexes start at 0, so this becomes the third row of the base class's form.
    responsables_->insertRow(2, QStringLiteral("Libellé agent comptable"), edLibelleComptable);

    // The issuer identifier that opens the message identifiers of the agency's SEPA transfer files.
    auto* gie = new QGroupBox(QStringLiteral("Virements SEPA"));
    auto* fie = new QFormLayout(gie);
    edIdentifiantEmetteur = Champ(8, true);
    fie->addRow(QStringLiteral("Identifiant émetteur"), edIdentifiantEmetteur);
    colonneDepot_->addWidget(gie);

    // The agency's postal account is kept as it is: its group and its slip row stay hidden.
    gbCCP = new QGroupBox(QStringLiteral(" CCP  "));
    auto* fp = new QFormLayout(gbCCP);
    medRibCCP = ChampBancaire();
    cbLibelleCCP = new QComboBox;
    edEmetteurCCP = Champ(6);
    fp->addRow(QStringLiteral("R.I.B."), medRibCCP);
    fp->addRow(QStringLiteral("Libellé CCP"), cbLibelleCCP);
    fp->addRow(QStringLiteral("Numéro émetteur"), edEmetteurCCP);
    colonneDepot_->addWidget(gbCCP);
    colonneDepot_->addStretch();
    // Hiding the group does not take its fields out of use: they are still loaded, and
    // ValiderSaisie still reads them into the save record.
    gbCCP->setVisible(false);

    auto* gtr = new QGroupBox(QStringLiteral("Trimestres Scolaires"));
    auto* ftr = new QFormLayout(gtr);
    dtDateTrim1 = new TDateEdit;
    dtDateTrim2 = new TDateEdit;
    dtDateTrim3 = new TDateEdit;
    // Limits the quarters to the calendar year of the exercise: for 2024, from 1 January 2024 to
    // 31 December 2024.
    for (TDateEdit* d : {dtDateTrim1, dtDateTrim2, dtDateTrim3})
        d->setDateRange(QDate(contexte_.anneeExercice, 1, 1), QDate(contexte_.anneeExercice, 12, 31));
    ftr->addRow(QStringLiteral("Trimestre 1"), dtDateTrim1);
    ftr->addRow(QStringLiteral("Trimestre 2"), dtDateTrim2);
    ftr->addRow(QStringLiteral("Trimestre 3"), dtDateTrim3);
    colonneEncaissements_->addWidget(gtr);
    colonneEncaissements_->addStretch();

    // Keeps the abbreviation in step with the ministry label, whether picked or typed. An unknown
    // label leaves it empty. The lists ministeres and abreges are parallel, so entry i of one must
    // describe entry i of the other; if a label occurs twice, the last match wins.
    connect(cbMinistere, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        edAbregeMinistere->clear();
        for (std::size_t i = 0; i < agence_.ministeres.size(); ++i)
            if (agence_.ministeres[i].libelle == t) edAbregeMinistere->setText(agence_.abreges[i]);
    });
    ChargerDonnees();
    AppliquerAcces(mode_ == fmReadWrite);
}

// The dialog lives on the stack for the duration of exec(). A failed load throws out of the
// constructor, so the caller receives the exception and nothing is shown.
void TfrmParamAgence::ShowCreateModal(TFormMode mode, QWidget* parent) {
    TfrmParamAgence d(*dmMain(), ContexteSession(), mode, parent);
    d.exec();
}

void TfrmParamAgence::ChargerDonnees() {
    // A read that fails is logged; the dialog then does not open, for a save must compare what it loaded.
    try {
        charge_ = store_.Charger();
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("LEDRIN : Echec à la lecture des tables Etablissements / Agences [") +
                    QString::fromUtf8(e.what()) + QStringLiteral("]."),
                QStringLiteral("TdmParamAgence.qrEtabAgence"));
        throw;
    }
    try {
        agence_ = store_.LireValeurs();
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("LEDRIN : Echec à la lecture des tables [") + QString::fromUtf8(e.what()) +
                    QStringLiteral("]."),
                QStringLiteral("TdmParamAgence."));
        throw;
    }
    // These inherited fields keep the stored postal settings, and are set before the shared
    // loading starts.
    ccpCoche_ = agence_.ccp.coche;
    nbCcpStocke_ = agence_.ccp.nbMax;
    ccpStocke_ = agence_.ccp.compteCgId;
    ChargerCommun(agence_.communes, charge_.prelevement, charge_.comptesLiaison);

    for (const CodeLibelle& m : agence_.ministeres) cbMinistere->addItem(m.libelle);
    // A line edit cuts text beyond its maximum length. A stored label of 42 characters raises the
    // limit from 30 to 42; otherwise the shortened text would be what the next save reads back.
    if (agence_.ministereLibelle.size() > cbMinistere->lineEdit()->maxLength())
        cbMinistere->lineEdit()->setMaxLength(static_cast<int>(agence_.ministereLibelle.size()));
    cbMinistere->setEditText(agence_.ministereLibelle);
    // Must follow setEditText, whose change signal clears or replaces the abbreviation. In this
    // order the stored abbreviation wins over the one from the list.
    Montrer(edAbregeMinistere, agence_.ministereAbrege);
    for (const CodeLibelle& a : agence_.academies) cbAcademie->addItem(a.libelle, a.id);
    // findText gives -1 when the stored academy is not in the list, which leaves the combo without
    // a selection.
    cbAcademie->setCurrentIndex(cbAcademie->findText(agence_.academieLibelle));
    Montrer(edNomComptable, agence_.communes.comptable);
    Montrer(edLibelleComptable, agence_.libelleComptable);
    // The postal RIB is French wherever the agency is.
    MasquerRib(medRibCCP, false);
    medRibCCP->setText(agence_.ribCcp);
    Montrer(edIdentifiantEmetteur, agence_.identifiantEmetteur);
    cbLibelleCCP->addItem(agence_.libelleCcp.left(30));
    edEmetteurCCP->setText(agence_.emetteurCcp);

    dtDateTrim1->setDate(agence_.debutTrimestre[0]);
    dtDateTrim2->setDate(agence_.debutTrimestre[1]);
    dtDateTrim3->setDate(agence_.debutTrimestre[2]);
    // Once the exercise has receivables of the school's own origin, the quarters are fixed.
    const bool trimestresLibres = store_.VerifCreances();
    // ControlerSaisie later reads this enabled state to decide whether the order of the dates
    // matters.
    for (TDateEdit* d : {dtDateTrim1, dtDateTrim2, dtDateTrim3}) d->setEnabled(trimestresLibres);
    speNBTresor->setMaximum(200);
    if (CodeMetropole == QLatin1Char('E')) {
        MontrerOnglet(tsPrelevement, false);
        pcParam->setTabEnabled(pcParam->indexOf(tsPrelevement), false);
    }
}

// Returns the ranks of quarters 1, 2 and 3, in that order. The third date is placed against the
// later (a) and the earlier (b) of the first two. With 1 September, 5 January and 10 April, a is
// September and b is January; April lies between them, giving {3, 1, 2}.
std::array<int, 3> TfrmParamAgence::CalculerRangsTrimestres(const std::array<QDate, 3>& d) {
    const QDate a = d[1] >= d[0] ? d[1] : d[0];
    const QDate b = d[1] >= d[0] ? d[0] : d[1];
    if (d[2] > a) return {1, 2, 3};
    // The comparisons are strict, so a third date equal to a is handled here, and one equal to b
    // falls through to the last case.
    if (d[2] > b) return {3, 1, 2};
    return {3, 2, 1};
}

// Stops at the first check that fails. For codes M and D with editable quarters, the dates must
// run 2, 3, 1 within the year: 5 January, 10 April, 1 September pass, while two equal dates are
// refused.
bool TfrmParamAgence::ControlerSaisie() {
    if (!ControleIdentite() || !ControleCompteDepot() || !ControleComptesDao()) return false;
    if (chbCCP->isChecked()) {
        if (NormaliserIdentifiantBancaire(medRibCCP->text()).isEmpty())
            return Refus(tsCompteDepot, medRibCCP, QStringLiteral("Vous devez renseigner le RIB du compte dépôt CCP. "));
        if (!CompteCombo(tsEncaissements, cbCompteCCP, QStringLiteral("Vous devez renseigner le compte CCP correspondant. "),
                         compteCcp_))
            return false;
        if (speNBCCP->value() == 0)
            return Refus(tsEncaissements, speNBCCP,
                         QStringLiteral("Le nombre maximum de chèques par bordereau CCP doit être saisi"));
    }
    // Checked in the trimmed, upper-case form that ValiderSaisie stores, so " ab12 " is judged as
    // "AB12". Both places must apply the same conversion.
    if (!IdentifiantEmetteurValide(edIdentifiantEmetteur->text().trimmed().toUpper()))
        return Refus(tsCompteDepot, edIdentifiantEmetteur, kIdentifiantEmetteurIncorrect);
    if (!ControleBordereaux(true)) return false;
    // Quarters fixed by the exercise's receivables cannot be put in order here: their order is not
    // asked for then, or the agency could never be saved.
    if ((CodeMetropole == QLatin1Char('M') || CodeMetropole == QLatin1Char('D')) && dtDateTrim2->isEnabled() &&
        !(dtDateTrim2->date() < dtDateTrim3->date() && dtDateTrim3->date() < dtDateTrim1->date()))
        return Refus(tsEncaissements, dtDateTrim2, QStringLiteral("Les dates ne sont pas classées de façon chronologique."));
    if (!ControlePrelevementComplet() || !ControleDaoCouple()) return false;
    if (Ongletvisible(tsTelepaiement) && chbTelepaiement->isChecked() && !ControleTelepaiement()) return false;
    // Comes last, once no other check has refused, and its answer is the result of the whole
    // control.
    return ConfirmerSansIcs(IcsVide(IcsSaisi()));
}

bool TfrmParamAgence::ValiderSaisie() {
    SaisieParamAgence& s = saisie_;
    // Starting from an empty record keeps values of an earlier attempt out of this one. As s
    // refers to the member, DerniereSaisie shows this record even when the save fails.
    s = SaisieParamAgence{};
    RemplirSaisieCommune(s);
    s.comptable = edNomComptable->text();
    s.libelleComptable = edLibelleComptable->text();
    s.ministereLibelle = cbMinistere->currentText();
    s.ministereAbrege = edAbregeMinistere->text().trimmed();
    s.academieLibelle = cbAcademie->currentText();
    // With the box unticked the account is sent as -1, while the maximum number of cheques is
    // still taken from its field.
    s.ccp = {chbCCP->isChecked(), speNBCCP->value(), chbCCP->isChecked() ? compteCcp_ : -1};
    s.ribCcp = NormaliserIdentifiantBancaire(medRibCCP->text());
    s.libelleCcp = cbLibelleCCP->currentText();
    s.emetteurCcp = edEmetteurCCP->text();
    s.debutTrimestre = {dtDateTrim1->date(), dtDateTrim2->date(), dtDateTrim3->date()};
    s.rangTrimestre = CalculerRangsTrimestres(s.debutTrimestre);
    s.identifiantEmetteur = edIdentifiantEmetteur->text().trimmed().toUpper();
    try {
        const ResultatParam r = store_.Enregistrer(charge_, s);
        return ApresEnregistrement(r, s);
    } catch (const std::exception& e) {
        // The store's transaction guard has rolled the save back already.
        dm_.Log('I', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TfrmParamAgence.ValiderSaisie"));
        // Unlike a failed load, a failed save is not rethrown: the user sees the message and the
        // caller gets false.
        Avertir(QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace qor::ledrin::parameters
