/*
 * Edits the parameters of an establishment that is either a main budget or an annex tied to one.
 * ChargerDonnees fills the screen from two reads, charge_ and jumele_, and the budget kind drives
 * which tabs, accounts and fields are open. Later changes of the kind, the main budget or the SRH
 * box update that state in their own handlers, while chargement_ keeps the main budget's handler
 * quiet during loading. ControlerSaisie must pass before ValiderSaisie, which gathers the screen
 * into saisie_ and saves it against charge_.
 */
#include "ledrin/parameters/ui/paired_dialog.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/session.h"
#include "framework/ui/search_combo.h"

namespace qor::ledrin::parameters {

TfrmParamEtabJumele::TfrmParamEtabJumele(TdmMain& dm, const SessionContext& contexte, TFormMode mode, QWidget* parent)
    : TfrmParamCommun(dm, contexte, mode, false, parent), store_(dm, contexte) {
    setWindowTitle(QStringLiteral("Paramètres établissement jumelé"));
    setObjectName(QStringLiteral("frmParamEtabJumele"));
    EdGestionnaire = Champ(30);
    responsables_->insertRow(2, QStringLiteral("Gestionnaire"), EdGestionnaire);
    edNomComptable->setReadOnly(true);
    edNomComptable->setEnabled(false);
    // textEdited comes only from the user's typing, so the setText below does not start the
    // handler again. The cursor is put back because setText moves it to the end.
    connect(edCodePostal, &QLineEdit::textEdited, edCodePostal, [this](const QString& t) {
        const int p = edCodePostal->cursorPosition();
        edCodePostal->setText(t.toUpper());
        edCodePostal->setCursorPosition(p);
    });

    auto* nature = new QGroupBox;
    auto* hn = new QHBoxLayout(nature);
    rbBudgetPrincipal = new QRadioButton(QStringLiteral("Budget Principal"));
    rbBudgetAnnexe = new QRadioButton(QStringLiteral("Budget Annexe"));
    rgBP_BA = new QButtonGroup(this);
    rgBP_BA->addButton(rbBudgetPrincipal, 0);
    rgBP_BA->addButton(rbBudgetAnnexe, 1);
    chbSRH = new QCheckBox(QStringLiteral("SRH"));
    hn->addWidget(rbBudgetPrincipal);
    hn->addWidget(rbBudgetAnnexe);
    hn->addWidget(chbSRH);
    colonneInfos_->addWidget(nature);
    gbLiaison = new QGroupBox(QStringLiteral("Liaison avec budget principal"));
    auto* fl = new QFormLayout(gbLiaison);
    cbBudgetPrincipal = new QComboBox;
    BrancherRechercheCombo(cbBudgetPrincipal);
    cbBudgetPrincipal->lineEdit()->setMaxLength(45);
    cbCompteTresorerie = ComboCompte();
    cbCompteSupport = ComboCompte();
    fl->addRow(QStringLiteral("Budget principal"), cbBudgetPrincipal);
    fl->addRow(QStringLiteral("Compte d'opérations de trésorerie"), cbCompteTresorerie);
    fl->addRow(QStringLiteral("Compte de liaison"), cbCompteSupport);
    colonneInfos_->addWidget(gbLiaison);
    colonneDepot_->addStretch();
    colonneEncaissements_->addStretch();

    // clicked is not emitted by setChecked, so ChargerDonnees can set the buttons without running
    // the handler. currentIndexChanged, used for the combo, does fire on changes made in code and
    // needs the chargement_ test.
    connect(rbBudgetPrincipal, &QRadioButton::clicked, this, [this] { rgBP_BAClick(); });
    connect(rbBudgetAnnexe, &QRadioButton::clicked, this, [this] { rgBP_BAClick(); });
    connect(cbBudgetPrincipal, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) cbBudgetPrincipalChange();
    });
    connect(chbSRH, &QCheckBox::clicked, this, [this] { chbSRHClick(); });
    ChargerDonnees();
    AppliquerAcces(mode_ == fmReadWrite);
}

void TfrmParamEtabJumele::ShowCreateModal(TFormMode mode, QWidget* parent) {
    TfrmParamEtabJumele d(*dmMain(), ContexteSession(), mode, parent);
    d.exec();
}

// The id of the main budget, empty when none is given. With no item selected, the first eight
// characters typed are taken: "0750001A-Nom" gives "0750001A".
QString TfrmParamEtabJumele::Principal() const {
    if (cbBudgetPrincipal->currentIndex() >= 0) return cbBudgetPrincipal->currentData().toString();
    return cbBudgetPrincipal->currentText().left(8).trimmed();
}

// An annex with a main budget chosen takes its direct debit accounts from that budget; otherwise
// the session's establishment is used.
QString TfrmParamEtabJumele::EtabComptesPrelevement() const {
    // While the budget kind is being built the radio buttons may not exist yet.
    if (rgBP_BA && rbBudgetAnnexe->isChecked() && !Principal().isEmpty()) return Principal();
    return contexte_.etablissementId;
}

// With no main budget typed the store is not asked and the answer is yes; otherwise the box is
// offered only while the store finds no SRH annex for that budget.
bool TfrmParamEtabJumele::SRHPossible() {
    const QString p = cbBudgetPrincipal->currentText().trimmed();
    return p.isEmpty() || !store_.ExisteBudAnnexeSRH(Principal());
}

// Offers the treasury and liaison accounts of the main budget. premierChoisi selects the first of
// each list, for a budget or kind just changed; otherwise the stored accounts are selected. An
// empty list asks for id -1.
void TfrmParamEtabJumele::remplirComptesLien(bool premierChoisi) {
    const QString p = Principal();
    const auto tresorerie = p.isEmpty() ? std::vector<TObjCbComptes>{} : ComptesFonction(dm_, p, QStringLiteral("TRSRV"));
    const auto liaison = p.isEmpty() ? std::vector<TObjCbComptes>{} : ComptesFonction(dm_, p, QStringLiteral("LIAET"));
    const auto premier = [](const std::vector<TObjCbComptes>& l) { return l.empty() ? std::int64_t(-1) : l.front().compteCgId; };
    RemplirComptes(cbCompteTresorerie, tresorerie, premierChoisi ? premier(tresorerie) : jumele_.compteTresorerie);
    RemplirComptes(cbCompteSupport, liaison, premierChoisi ? premier(liaison) : jumele_.compteLiaison);
}

// The tab's visibility decides what is shown, so montrerOngletsBudget must run first. A hidden tab
// gets its account numbers blanked; a shown one gets the loaded values back, with a default holder
// built from the establishment's id when none is stored.
void TfrmParamEtabJumele::chargerCompteDepot() {
    const CompteTresor& t = valeurs_.saisie.tresor;
    if (!Ongletvisible(tsCompteDepot)) {
        medIban->clear();
        edBic->clear();
        medRibTresor->clear();
        return;
    }
    if (ModeSEPA) {
        medIban->setText(t.iban);
        edBic->setText(t.bic);
    }
    Montrer(medRibTresor, t.rib);
    Montrer(edTitulaire, t.titulaire.isEmpty() ? QStringLiteral("Agent comptable de ") + contexte_.etablissementId
                                               : t.titulaire);
    Montrer(edCompensation, t.compensation);
    Montrer(edGuichetBdF, t.guichet);
    Montrer(edCodeRemettant, t.remettant);
    Montrer(medICS, t.ics);
}

void TfrmParamEtabJumele::montrerOngletsBudget() {
    const bool principal = !annexe();
    MontrerOnglet(tsCompteDepot, principal);
    MontrerOnglet(tsEncaissements, principal);
    // For an annex the direct debit tab needs the SRH box shown and ticked, and a main budget that
    // has an ICS. isHidden follows setVisible even before the dialog is on screen, when isVisible
    // would still be false.
    if (principal) MajOngletPrelevement();
    else MontrerOnglet(tsPrelevement, !chbSRH->isHidden() && chbSRH->isChecked() && store_.ExistICSEtabPrincip(Principal()));
    // Comes last because it overrides the choice just made for either kind.
    if (CodeMetropole == QLatin1Char('E')) MontrerOnglet(tsPrelevement, false);
}

void TfrmParamEtabJumele::ChargerDonnees() {
    // A read that fails is logged; the dialog then does not open, for a save must compare what it loaded.
    try {
        charge_ = store_.Charger();
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("LEDRIN : Echec à la lecture de l'établissement [") +
                    QString::fromUtf8(e.what()) + QStringLiteral("]."),
                QStringLiteral("TdmParamEtabJumele.qrEtablissement"));
        throw;
    }
    try {
        jumele_ = store_.LireValeurs();
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("LEDRIN : Echec à la lecture des tables [") + QString::fromUtf8(e.what()) +
                    QStringLiteral("]."),
                QStringLiteral("TdmParamEtabJumele."));
        throw;
    }
    // Raised, with the combo's signals blocked as well, so that selecting the stored main budget
    // does not replace the stored link accounts by the first ones offered.
    chargement_ = true;
    {
        const QSignalBlocker b(cbBudgetPrincipal);
        cbBudgetPrincipal->clear();
        for (const CodeLibelle& e : jumele_.principaux) cbBudgetPrincipal->addItem(e.id + QStringLiteral("-") + e.libelle, e.id);
        cbBudgetPrincipal->setCurrentIndex(charge_.etabPrincipal.isEmpty() ? -1 : ChercherDansCombo(cbBudgetPrincipal, charge_.etabPrincipal));
    }
    const bool estAnnexe = charge_.typeStructure == 3;
    (estAnnexe ? rbBudgetAnnexe : rbBudgetPrincipal)->setChecked(true);
    chargement_ = false;
    ChargerCommun(jumele_.communes, charge_.prelevement, charge_.comptesLiaison);
    chargement_ = true;
    Montrer(EdGestionnaire, jumele_.communes.gestionnaire);
    Montrer(edNomComptable, jumele_.comptableAgence);

    gbLiaison->setVisible(estAnnexe);
    if (estAnnexe) {
        chbSRH->setChecked(jumele_.srh);
        // An annex loaded with SRH keeps its box whatever SRHPossible answers.
        chbSRH->setVisible(jumele_.srh || SRHPossible());
        // A catering annex stays one while it has receivables open.
        chbSRH->setEnabled(!(jumele_.srh && jumele_.creancesEnCours));
        remplirComptesLien(false);
        cbCompteTresorerie->setEnabled(cbCompteTresorerie->currentIndex() >= 0);
        cbCompteSupport->setEnabled(cbCompteSupport->currentIndex() >= 0);
    } else {
        chbSRH->setVisible(false);
    }

    // The link with the main budget is fixed once it carries entries.
    const bool sacdMouvemente = jumele_.communes.compteSacd > 0 && store_.ExistEcritures(jumele_.communes.compteSacd);
    const bool liaisonMouvementee =
        jumele_.communes.compteLiaisonEtjum > 0 && store_.ExistEcritures(jumele_.communes.compteLiaisonEtjum);
    // The kind can change only for an establishment flagged vierge whose two link accounts have no
    // entries; ValiderSaisie passes this flag on to the store.
    natureEditable_ = jumele_.vierge && !sacdMouvemente && !liaisonMouvementee;
    rbBudgetPrincipal->setEnabled(natureEditable_);
    rbBudgetAnnexe->setEnabled(natureEditable_);
    if (estAnnexe) {
        // Entries on either account lock the main budget, but each account is locked only by its
        // own: with entries on the compteSacd account alone, the treasury combo closes and the
        // liaison combo keeps its state.
        cbBudgetPrincipal->setEnabled(!sacdMouvemente && !liaisonMouvementee);
        if (sacdMouvemente) cbCompteTresorerie->setEnabled(false);
        if (liaisonMouvementee) cbCompteSupport->setEnabled(false);
        // With movements and a complete link, the whole group is closed; peutFocus reads this
        // state, so the confirmations that depend on it are skipped.
        if (jumele_.mouvements && cbBudgetPrincipal->currentIndex() >= 0 && cbCompteTresorerie->currentIndex() >= 0 &&
            cbCompteSupport->currentIndex() >= 0)
            gbLiaison->setEnabled(false);
    }
    montrerOngletsBudget();
    if (estAnnexe && jumele_.communes.compteSacd != 0) {
        edTitulaire->setText(QStringLiteral("Agent comptable de ") + contexte_.etablissementId);
        medRibTresor->clear();
    } else {
        chargerCompteDepot();
    }
    chargement_ = false;
}

// Rebuilds the screen for the kind just clicked, with nothing saved yet. The SRH box is shown or
// hidden before montrerOngletsBudget reads it, and the deposit account is refilled only after the
// tabs are settled.
void TfrmParamEtabJumele::rgBP_BAClick() {
    const bool ba = annexe();
    if (ba) {
        chbSRH->setVisible(SRHPossible());
        gbLiaison->setVisible(true);
        MontrerOnglet(tsTelepaiement, false);
    } else {
        chbSRH->setVisible(false);
        gbLiaison->setVisible(false);
        if (charge_.annexe) RemplirTeneurs(-1);
        MontrerOnglet(tsTelepaiement, CodeMetropole != QLatin1Char('T'));
    }
    // For a main budget, the loop further down clears these choices again, so no link account
    // stays selected.
    remplirComptesLien(true);
    if (ba) {
        cbBudgetPrincipal->setEnabled(true);
        const bool choisi = !Principal().isEmpty();
        cbCompteTresorerie->setEnabled(choisi);
        cbCompteSupport->setEnabled(choisi);
    } else {
        for (QComboBox* c : {cbCompteTresorerie, cbCompteSupport}) {
            c->setCurrentIndex(-1);
            c->setEnabled(false);
        }
        cbBudgetPrincipal->setEnabled(false);
    }
    if (ba) {
        RemplirComptesPrelevement(false);
        // The schedule is emptied for an annex and read again for a main budget with direct debit
        // ticked, so edits not yet saved do not survive the switch.
        echeances_ = TListeEcheances{};
    } else {
        RemplirComptesPrelevement(chbPrelevement->isChecked());
        if (chbPrelevement->isChecked())
            echeances_ = ChargerEcheances(dm_, contexte_.etablissementId, contexte_.anneeExercice);
    }
    AfficherEcheances();
    montrerOngletsBudget();
    if (!ba) {
        if (charge_.annexe) {
            // An annex made a main budget starts with an empty deposit account of its own.
            for (QLineEdit* e : {medIban, edBic, medRibTresor, edCompensation, edGuichetBdF, edCodeRemettant, medICS}) e->clear();
            edTitulaire->setText(QStringLiteral("Agent comptable de ") + contexte_.etablissementId);
        } else {
            chargerCompteDepot();
        }
    }
}

// The link accounts are those of the main budget, so a new one means new lists, with the first
// account of each selected. The direct debit accounts follow too, since EtabComptesPrelevement
// answers with the main budget for an annex.
void TfrmParamEtabJumele::cbBudgetPrincipalChange() {
    remplirComptesLien(true);
    cbCompteTresorerie->setEnabled(true);
    cbCompteSupport->setEnabled(true);
    chbSRH->setVisible(SRHPossible());
    RemplirComptesPrelevement(chbPrelevement->isChecked());
}

void TfrmParamEtabJumele::chbSRHClick() {
    const bool coche = chbSRH->isChecked();
    if (coche && cbBudgetPrincipal->currentText().trimmed().isEmpty()) {
        Avertir(QStringLiteral("Vous devez au préalable choisir un budget principal."));
        // setChecked does not emit clicked, so undoing the tick does not come back into this
        // method.
        chbSRH->setChecked(false);
        return;
    }
    // Without that ICS the SRH box stays ticked, but direct debit is unticked and the tab is left
    // as it was.
    if (coche && !store_.ExistICSEtabPrincip(Principal())) {
        Avertir(QStringLiteral("L'ICS du budget principal n'a pas été renseigné. Vous devez le faire si vous désirez "
                               "effectuer des prélèvements."));
        chbPrelevement->setChecked(false);
        return;
    }
    MontrerOnglet(tsPrelevement, coche);
    if (!chbPrelevement->isChecked())
        for (QGroupBox* g : {gbComptesPrelevement, gbEcheancier, gbComptePaiement}) g->setEnabled(false);
}

// Says whether a link field can still be corrected on the spot: the field and its group are
// enabled, the field is not hidden and the general tab is in front.
bool TfrmParamEtabJumele::peutFocus(QWidget* w) const {
    return w->isEnabled() && !w->isHidden() && gbLiaison->isEnabled() && pcParam->currentWidget() == tsInfoGenerales;
}

// The checks stop at the first refusal, and those tied to a tab are skipped while that tab is
// hidden.
bool TfrmParamEtabJumele::ControlerSaisie() {
    QWidget* ig = tsInfoGenerales;
    if (!ControleIdentite()) return false;
    if (!annexe()) {
        // The first seven characters must form an integer: "0750001A" passes with 0750001, while
        // "075000BA" gives "075000B" and is refused as an annex's number.
        bool entier = false;
        edNumAgence->text().left(7).toInt(&entier);
        if (!entier)
            return Refus(ig, rbBudgetPrincipal, QStringLiteral("Le numéro d'établissement correspond à un budget annexe."));
    } else {
        if (cbBudgetPrincipal->currentText().trimmed().isEmpty())
            return Refus(ig, cbBudgetPrincipal, QStringLiteral("Vous devez saisir un budget principal."));
        struct Lien {
            QComboBox* combo;
            const char* siVide;
            bool tresorerie;
        };
        const Lien liens[] = {{cbCompteTresorerie, "Vous devez saisir un compte d'opération de trésorerie.", true},
                              {cbCompteSupport, "Vous devez saisir un compte de liaison avec l'établissement support.", false}};
        for (const Lien& l : liens) {
            if (l.combo->currentText().trimmed().isEmpty()) return Refus(ig, l.combo, QString::fromUtf8(l.siVide));
            const int i = ChercherDansCombo(l.combo, l.combo->currentText().trimmed());
            if (i < 0) return Refus(ig, l.combo, QStringLiteral("Vous devez choisir un compte parmi ceux proposés."));
            // Selecting the item found brings the combo's current index in line with the typed
            // text, so later reads of the selection get the account checked here.
            l.combo->setCurrentIndex(i);
            const std::int64_t id = l.combo->itemData(i).toLongLong();
            const bool pris = l.tresorerie ? store_.ExistCompteSacd(id) : store_.ExisteCompteLiaison(id, Principal());
            if (pris) return Refus(ig, l.combo, QStringLiteral("Vous devez choisir un compte non utilisé."));
        }
    }
    if (Ongletvisible(tsCompteDepot) && !ControleCompteDepot()) return false;
    if (Ongletvisible(tsPrelevement) && !ControlePrelevementComplet()) return false;
    if (!ControleComptesDao() || !ControleDaoCouple()) return false;
    if (Ongletvisible(tsEncaissements) && !ControleBordereaux(false)) return false;
    if (annexe()) {
        // At most one of the confirmations; Yes goes back to correct the link.
        const auto corriger = [&](const QString& texte, QWidget* focus) {
            // A No lets the checks go on; a Yes ends them through Refus, called with an empty
            // message because the question has already been put.
            if (!Confirmer(texte)) return true;
            return Refus(ig, focus, QString());
        };
        // Entries on the treasury account are asked about first, then those on the liaison
        // account; the more general warning is left for a link still open to change when neither
        // test found entries.
        if (cbCompteTresorerie->isEnabled() && store_.ExistEcritures(IdSelectionneCombo(cbCompteTresorerie))) {
            if (!corriger(QStringLiteral("ATTENTION\rLes informations de trésorerie que vous avez saisies ne pourront plus "
                                         "être modifiées.\rVoulez-vous corriger votre saisie?"),
                          cbCompteTresorerie))
                return false;
        } else if (peutFocus(cbCompteSupport) && store_.ExistEcritures(IdSelectionneCombo(cbCompteSupport))) {
            if (!corriger(QStringLiteral("ATTENTION\rLes informations de liaisons que vous avez saisies ne pourront plus "
                                         "être modifiées.\rVoulez-vous corriger votre saisie?"),
                          cbCompteSupport))
                return false;
        } else if (peutFocus(cbCompteTresorerie) || peutFocus(cbCompteSupport)) {
            QWidget* focus = peutFocus(cbBudgetPrincipal)    ? static_cast<QWidget*>(cbBudgetPrincipal)
                             : peutFocus(cbCompteTresorerie) ? static_cast<QWidget*>(cbCompteTresorerie)
                                                             : static_cast<QWidget*>(cbCompteSupport);
            if (!corriger(QStringLiteral("ATTENTION\rLes informations de liaisons avec le budget principal que vous avez "
                                         "saisies ne pourront plus être modifiées si les comptes concernés sont "
                                         "mouvementés.\rVoulez-vous modifier votre saisie?"),
                          focus))
                return false;
        }
    }
    if (Ongletvisible(tsTelepaiement) && chbTelepaiement->isChecked() && !ControleTelepaiement()) return false;
    // A main budget's ICS of a hidden deposit tab counts as blank.
    if (!charge_.annexe && !ConfirmerSansIcs(!Ongletvisible(tsCompteDepot) || IcsVide(IcsSaisi()))) return false;
    return true;
}

bool TfrmParamEtabJumele::ValiderSaisie() {
    // The member is reset first so that nothing from an earlier attempt is carried into this one.
    SaisieParamEtabJumele& s = saisie_;
    s = SaisieParamEtabJumele{};
    RemplirSaisieCommune(s);
    s.gestionnaire = EdGestionnaire->text();
    s.natureEditable = natureEditable_;
    s.annexe = annexe();
    // A hidden box counts as unticked, as in montrerOngletsBudget.
    s.srh = s.annexe && !chbSRH->isHidden() && chbSRH->isChecked();
    s.etabPrincipal = s.annexe ? Principal() : QString();
    // A main budget has no link, so the accounts go as 0 and the main budget's id as empty,
    // whatever the combos still hold.
    s.compteTresorerie = s.annexe ? IdSelectionneCombo(cbCompteTresorerie) : 0;
    s.compteLiaison = s.annexe ? IdSelectionneCombo(cbCompteSupport) : 0;
    s.pageDepot = Ongletvisible(tsCompteDepot);
    if (!s.pageDepot) s.tresor.ics.clear();
    // An annex collects direct debits only as a catering annex.
    if (s.annexe) s.prelevement = s.srh && chbPrelevement->isChecked();
    try {
        // charge_ goes along as the state first loaded, for the save to compare with; the answer
        // returned is then the one ApresEnregistrement gives.
        const ResultatParam r = store_.Enregistrer(charge_, s);
        return ApresEnregistrement(r, s);
    } catch (const std::exception& e) {
        // The store's transaction guard has rolled the save back already.
        dm_.Log('I', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TfrmParamEtabJumele.ValiderSaisie"));
        Avertir(QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace qor::ledrin::parameters
