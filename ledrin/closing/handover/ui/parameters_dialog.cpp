// The handover parameters dialog over TdmParamPassation.
#include "ledrin/closing/handover/ui/parameters_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"

namespace qor::ledrin::handover {

namespace {

// Edits the parameters of a handover: its type, date and time, the people involved, and on a
// second tab the registration, the years and the last budget entries. initialiser loads the stored
// values into charge_ and copies them to the controls, and the type then decides which of them are
// enabled. On validation Saisie gathers the controls into one record, which is checked on screen
// and again by the data module when it saves. A refusal from either check names a field, and Champ
// turns that name into the control to focus. An access level of 1 or less makes the dialog a view.
QLineEdit* edit(QWidget* parent, int longueur, bool chiffres = false) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(longueur);
    if (chiffres)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

TDateEdit* date(QWidget* parent) {
    auto* d = new TDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Separates "not a number" from a value: "07" gives 7, while an empty text gives no value, which
// the callers treat differently from 0.
std::optional<int> nombre(const QString& texte) {
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

TfrmParamPassation::TfrmParamPassation(QWidget* owner) : TfrmCModeleDetail(owner) {
    setObjectName(QStringLiteral("frmParamPassation"));
    resize(620, 520);
    // Dereferences dmMain(), so the main data module must exist before the dialog is built.
    dm_ = std::make_unique<TdmParamPassation>(*dmMain(), ContexteSession(), ModeSEPA);

    auto* l = new QVBoxLayout(PanelDetail);
    auto* ligneEtab = new QHBoxLayout;
    ligneEtab->addWidget(new QLabel(QStringLiteral("Etablissement"), PanelDetail));
    edEtablissement = new QLineEdit(PanelDetail);
    edEtablissement->setReadOnly(true);
    ligneEtab->addWidget(edEtablissement, 1);
    l->addLayout(ligneEtab);

    rgTypePassation = new QGroupBox(PanelDetail);
    auto* lt = new QHBoxLayout(rgTypePassation);
    rbChangementAgent = new QRadioButton(QStringLiteral("Changement agent comptable"), rgTypePassation);
    rbChangementCarte = new QRadioButton(QStringLiteral("Changement carte comptable"), rgTypePassation);
    rbOuverture = new QRadioButton(QStringLiteral("Ouverture"), rgTypePassation);
    for (QRadioButton* b : {rbChangementAgent, rbChangementCarte, rbOuverture}) {
        lt->addWidget(b);
        // A change of type toggles two buttons, the one released and the one pressed. Testing the
        // flag runs the handler once, for the newly checked one.
        connect(b, &QRadioButton::toggled, this, guarded([this](bool on) {
                    if (on) rgTypePassationClick();
                }));
    }
    l->addWidget(rgTypePassation);

    PageControlPassation = new QTabWidget(PanelDetail);
    tsGeneral = new QWidget(PageControlPassation);
    tsAutres = new QWidget(PageControlPassation);
    PageControlPassation->addTab(tsGeneral, QStringLiteral("Général"));
    PageControlPassation->addTab(tsAutres, QStringLiteral("Autres"));
    l->addWidget(PageControlPassation, 1);

    // "Général": the dates, the accountants, the manager, the representative.
    auto* g = new QGridLayout(tsGeneral);
    dtpDATE_REMISE_SERVICE = date(tsGeneral);
    edHeure = edit(tsGeneral, 2, true);
    edMinute = edit(tsGeneral, 2, true);
    auto* heure = new QHBoxLayout;
    heure->addWidget(dtpDATE_REMISE_SERVICE);
    heure->addWidget(new QLabel(QStringLiteral("heure"), tsGeneral));
    heure->addWidget(edHeure);
    heure->addWidget(new QLabel(QStringLiteral("h"), tsGeneral));
    heure->addWidget(edMinute);
    g->addWidget(new QLabel(QStringLiteral("Remise de service"), tsGeneral), 0, 0);
    g->addLayout(heure, 0, 1);
    dtpDATE_JUSTIF_INVENTAIRE = date(tsGeneral);
    g->addWidget(new QLabel(QStringLiteral("Justification de l'inventaire"), tsGeneral), 1, 0);
    g->addWidget(dtpDATE_JUSTIF_INVENTAIRE, 1, 1);
    dtpDATE_DEV_CPT_TITRES = date(tsGeneral);
    g->addWidget(new QLabel(QStringLiteral("Développement des comptes de valeurs inactives"), tsGeneral), 2, 0);
    g->addWidget(dtpDATE_DEV_CPT_TITRES, 2, 1);
    // Returns the box and its form layout together: the fields take the box as parent and the
    // layout places them.
    auto groupe = [](QWidget* parent, const QString& titre) {
        auto* b = new QGroupBox(titre, parent);
        auto* f = new QFormLayout(b);
        return std::make_pair(b, f);
    };
    auto [gbEntrant, fEntrant] = groupe(tsGeneral, QStringLiteral("Comptable entrant"));
    edCOMPTABLE_ENTRANT = edit(gbEntrant, 30);
    edGRADE_ENTRANT = edit(gbEntrant, 20);
    fEntrant->addRow(QStringLiteral("Nom"), edCOMPTABLE_ENTRANT);
    fEntrant->addRow(QStringLiteral("Grade"), edGRADE_ENTRANT);
    g->addWidget(gbEntrant, 3, 0, 1, 3);
    auto [gbGestionnaire, fGestionnaire] = groupe(tsGeneral, QStringLiteral("Gestionnaire"));
    edGestionnaire = edit(gbGestionnaire, 30);
    fGestionnaire->addRow(QStringLiteral("Nom"), edGestionnaire);
    g->addWidget(gbGestionnaire, 4, 0, 1, 3);
    auto [gbRep, fRep] = groupe(tsGeneral, ModeSEPA ? QStringLiteral("Représentant du DFIP")
                                                    : QStringLiteral("Représentant du TPG"));
    // The structured binding is local to the constructor, so the box is also kept in the member.
    gbRepresentant = gbRep;
    edRepresentant_TPG = edit(gbRep, 30);
    fRep->addRow(QStringLiteral("Nom"), edRepresentant_TPG);
    g->addWidget(gbRep, 5, 0, 1, 3);
    auto [gbSortant, fSortant] = groupe(tsGeneral, QStringLiteral("Comptable sortant"));
    edGrade_Sortant = edit(gbSortant, 20);
    fSortant->addRow(QStringLiteral("Grade"), edGrade_Sortant);
    g->addWidget(gbSortant, 6, 0, 1, 3);

    // "Autres": the A.F.C.M. registration, the years, the asset integration, the budget entries.
    auto* a = new QVBoxLayout(tsAutres);
    auto [gbAfcm, fAfcm] = groupe(tsAutres, QStringLiteral("Inscription à l' A.F.C.M."));
    edNo_AFCM = edit(gbAfcm, 10);
    dtpDate_AFCM = date(gbAfcm);
    edGarantie_AFCM = new TNumberEdit(gbAfcm);
    edGarantie_AFCM->setMaxLength(14);
    edGarantie_AFCM->SetDecimalCount(2);
    fAfcm->addRow(QStringLiteral("N° d'extrait d'inscription"), edNo_AFCM);
    fAfcm->addRow(QStringLiteral("Délivré le "), dtpDate_AFCM);
    fAfcm->addRow(QStringLiteral("Garantie"), edGarantie_AFCM);
    a->addWidget(gbAfcm);
    auto [gbAnnees, fAnnees] = groupe(tsAutres, QStringLiteral("Année de présentation des Comptes financiers"));
    edAnnee_Academie = edit(gbAnnees, 4, true);
    edAnnee_Collectivite = edit(gbAnnees, 4, true);
    edAnnee_Juge = edit(gbAnnees, 4, true);
    fAnnees->addRow(QStringLiteral("à l'autorité académique"), edAnnee_Academie);
    fAnnees->addRow(QStringLiteral("à la collectivité de rattachement"), edAnnee_Collectivite);
    fAnnees->addRow(QStringLiteral("au juge du compte"), edAnnee_Juge);
    a->addWidget(gbAnnees);
    auto [gbAvancement, fAvancement] = groupe(tsAutres, QStringLiteral("Etat d'avancement des opérations "));
    meAvancement = new QPlainTextEdit(gbAvancement);
    meAvancement->setMaximumHeight(50);
    connect(meAvancement, &QPlainTextEdit::textChanged, this, [this] {
        // 150 characters at most, as the column holds.
        const QString t = meAvancement->toPlainText();
        if (t.size() > 150) {
            // setPlainText would emit textChanged again from inside its own handler; the blocker
            // prevents that nested call.
            const QSignalBlocker b(meAvancement);
            meAvancement->setPlainText(t.left(150));
            // Replacing the text sends the cursor back to the start, so it is moved to the end for
            // typing to go on. Pasting 160 characters leaves the first 150.
            meAvancement->moveCursor(QTextCursor::End);
        }
    });
    fAvancement->addRow(QStringLiteral("d'intégration du patrimoine"), meAvancement);
    a->addWidget(gbAvancement);
    gbEcritures = new QGroupBox(QStringLiteral("Ecritures de comptabilité budgétaire arrêtées au"), tsAutres);
    auto* ge = new QGridLayout(gbEcritures);
    ge->addWidget(new QLabel(QStringLiteral("Numéro"), gbEcritures), 0, 1);
    ge->addWidget(new QLabel(QStringLiteral("Bordereau"), gbEcritures), 0, 2);
    // Labels in the order of edDerniers, which Champ, remplir and Saisie also follow. It differs
    // from the order of the rows on screen.
    const char* const rangs[4] = {"Mandat", "Ordre de reversement", "Ordre de recette", "Annulation de recette"};
    // The dialog's rows: mandate, revenue order, cancellation, reversal order (the fields keep the
    // stored order).
    const int ordreLignes[4] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // Two fields per kind of entry: the even index is the number and the odd one the slip, so
        // the reversal order, i = 1, has indexes 2 and 3.
        edDerniers[2 * i] = edit(gbEcritures, 4, true);
        edDerniers[2 * i + 1] = edit(gbEcritures, 4, true);
        // Row 0 holds the column titles, hence the 1. The reversal order, i = 1, goes to row 4,
        // and the revenue order, i = 2, to row 2.
        const int ligne = 1 + ordreLignes[i];
        ge->addWidget(new QLabel(QString::fromUtf8(rangs[i]), gbEcritures), ligne, 0);
        ge->addWidget(edDerniers[2 * i], ligne, 1);
        ge->addWidget(edDerniers[2 * i + 1], ligne, 2);
    }
    a->addWidget(gbEcritures);
    a->addStretch(1);

    connect(PageControlPassation, &QTabWidget::currentChanged, this,
            [this](int i) { SetHelpContext(i == 1 ? 941 : 940); });
    // The first tab is already current when the connection is made, so no signal sets its help
    // topic at opening.
    SetHelpContext(940);
    // editingFinished comes when the field loses the focus or Return is pressed, so a value is
    // judged once typed and not at each digit.
    connect(edHeure, &QLineEdit::editingFinished, this, guarded([this] { edHeureExit(); }));
    connect(edMinute, &QLineEdit::editingFinished, this, guarded([this] { edMinuteExit(); }));
}

TfrmParamPassation::~TfrmParamPassation() = default;

// Gives the control that belongs to a field named by a check. A new value of ChampPassation needs
// a case here, or a refusal about it would focus the type buttons.
QWidget* TfrmParamPassation::Champ(ChampPassation champ) const {
    switch (champ) {
        case ChampPassation::Heure: return edHeure;
        case ChampPassation::Minute: return edMinute;
        case ChampPassation::ComptableEntrant: return edCOMPTABLE_ENTRANT;
        case ChampPassation::GradeSortant: return edGrade_Sortant;
        case ChampPassation::Gestionnaire: return edGestionnaire;
        case ChampPassation::Representant: return edRepresentant_TPG;
        case ChampPassation::NoAfcm: return edNo_AFCM;
        case ChampPassation::DateRemise: return dtpDATE_REMISE_SERVICE;
        case ChampPassation::DateJustifInventaire: return dtpDATE_JUSTIF_INVENTAIRE;
        case ChampPassation::DateDevCptTitres: return dtpDATE_DEV_CPT_TITRES;
        case ChampPassation::DateAfcm: return dtpDate_AFCM;
        case ChampPassation::AnneeAcademie: return edAnnee_Academie;
        case ChampPassation::AnneeCollectivite: return edAnnee_Collectivite;
        case ChampPassation::AnneeJuge: return edAnnee_Juge;
        case ChampPassation::DernierMandat: return edDerniers[0];
        case ChampPassation::DernierBordMandat: return edDerniers[1];
        case ChampPassation::DernierOrdreReversement: return edDerniers[2];
        case ChampPassation::DernierBordReversement: return edDerniers[3];
        case ChampPassation::DernierOrdreRecette: return edDerniers[4];
        case ChampPassation::DernierBordRecette: return edDerniers[5];
        case ChampPassation::DernierOrdreAnnulRec: return edDerniers[6];
        case ChampPassation::DernierBordAnnulRec: return edDerniers[7];
        // The type has no single control, so the first radio button stands for it.
        case ChampPassation::Motif: break;
    }
    return rbChangementAgent;
}

// Runs the dialog from start to end. The access level is set first, because the form access is
// derived from it and initialiser reads it.
void TfrmParamPassation::ShowCreateModal(const QString& caption, int niveauAcces) {
    TfrmParamPassation d(nullptr);
    d.SetNiveauAcces(niveauAcces);
    d.SetFormAcces(niveauAcces <= 1 ? fmVisualisation : fmStandard);
    d.AppliquerFormAcces();
    d.setWindowTitle(caption);
    d.initialiser();
    d.exec();
}

// Copies a loaded record to the controls without running the type's rules; the caller applies them
// once afterwards.
void TfrmParamPassation::remplir(const SaisiePassation& s) {
    // The buttons' toggled signal would otherwise call rgTypePassationClick while the fields are
    // half filled. The blockers last until the end of the method.
    const QSignalBlocker b1(rbChangementAgent), b2(rbChangementCarte), b3(rbOuverture);
    (s.motif == QLatin1Char('O')   ? rbOuverture
     : s.motif == QLatin1Char('A') ? rbChangementCarte
                                   : rbChangementAgent)
        ->setChecked(true);
    dtpDATE_REMISE_SERVICE->setDate(s.dateRemise);
    edHeure->setText(s.heure);
    edMinute->setText(s.minute);
    // A missing date takes the handover date: with a handover on 01/09 and no inventory date, the
    // field shows 01/09. Saisie later reads that proposed date as if it had been typed.
    dtpDATE_JUSTIF_INVENTAIRE->setDate(s.dateJustifInventaire.isValid() ? s.dateJustifInventaire : s.dateRemise);
    dtpDATE_DEV_CPT_TITRES->setDate(s.dateDevCptTitres.isValid() ? s.dateDevCptTitres : s.dateRemise);
    edCOMPTABLE_ENTRANT->setText(s.comptableEntrant);
    edGRADE_ENTRANT->setText(s.gradeEntrant);
    edGestionnaire->setText(s.gestionnaire);
    edRepresentant_TPG->setText(s.representant);
    edGrade_Sortant->setText(s.gradeSortant);
    edNo_AFCM->setText(s.noAfcm);
    // This date falls back to the session's working date, not to the handover date.
    dtpDate_AFCM->setDate(s.dateAfcm.isValid() ? s.dateAfcm : ContexteSession().dateTravail);
    edGarantie_AFCM->SetCurrencyValue(s.garantieAfcm);
    edAnnee_Academie->setText(s.anneeAcademie);
    edAnnee_Collectivite->setText(s.anneeCollectivite);
    edAnnee_Juge->setText(s.anneeJuge);
    meAvancement->setPlainText(s.avancement);
    // The eight texts keep the order of edDerniers: number then slip, for each of the four kinds.
    for (int i = 0; i < 8; ++i) edDerniers[i]->setText(s.derniers[i]);
}

// Loads and shows the parameters. A failed read is reported and logged here and does not leave the
// method, so the dialog still opens.
void TfrmParamPassation::initialiser() {
    try {
        const SessionContext& ctx = ContexteSession();
        if (niveauAcces_ <= 1) {
            // Viewing: the caption stays, both tabs are disabled.
            tsGeneral->setEnabled(false);
            tsAutres->setEnabled(false);
        }
        if (EtablissementCourant)
            edEtablissement->setText(EtablissementCourant->ETABLISSEMENT_ID + QStringLiteral(" - ") +
                                     EtablissementCourant->PATRONYME);
        else
            edEtablissement->setText(ctx.etablissementId);
        // Comes before the two calls below: remplir shows its record, and rgTypePassationClick
        // reads from it whether the budget numbers come from the base. It is also kept for the
        // save, which receives it next to the new entry.
        charge_ = dm_->Charger();
        PageControlPassation->setCurrentWidget(tsGeneral);
        remplir(charge_.saisie);
        // Needed because remplir blocked the signals that would have run it.
        rgTypePassationClick();
        // When the module reports the type as locked, the three buttons are disabled while the
        // other fields keep their own rules.
        rgTypePassation->setEnabled(!charge_.motifVerrouille);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(485), QStringLiteral("TfrmParamPassation.initialiser"));
    }
}

// Applies the type to the controls. An opening has no outgoing accountant, so that rank, the two
// statement dates, the years and the progress text are disabled; their content stays in the
// controls but Saisie leaves it out.
void TfrmParamPassation::rgTypePassationClick() {
    const bool ca = !rbOuverture->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(dtpDATE_JUSTIF_INVENTAIRE), static_cast<QWidget*>(dtpDATE_DEV_CPT_TITRES),
                       static_cast<QWidget*>(edGrade_Sortant), static_cast<QWidget*>(edAnnee_Academie),
                       static_cast<QWidget*>(edAnnee_Collectivite), static_cast<QWidget*>(edAnnee_Juge),
                       static_cast<QWidget*>(meAvancement)})
        w->setEnabled(ca);
    // The budget numbers come from the base when the establishment keeps its budget here.
    for (QLineEdit* e : edDerniers) e->setEnabled(ca && !charge_.numerosDepuisBase);
    // The group depends on the source of the numbers alone. For an opening with numbers typed by
    // hand, the group stays enabled while its eight fields are not.
    gbEcritures->setEnabled(!charge_.numerosDepuisBase);
}

// The hour is required: empty, or outside 0 to 23, gives a message and the focus back. "23" passes
// and "24" is refused.
bool TfrmParamPassation::edHeureExit() {
    const QString t = edHeure->text().trimmed();
    const auto h = nombre(t);
    if (t.isEmpty() || (h && (*h < 0 || *h > 23))) {
        MessageDlgQOR(QStringLiteral("L'heure que vous avez saisie n'est pas valide."), mtWarning, mbOKOnly, 0);
        edHeure->setFocus();
        return false;
    }
    // A text that is not a number gets the focus back without a message; the digits-only validator
    // already keeps letters out.
    if (!h) {
        edHeure->setFocus();
        return false;
    }
    return true;
}

// Unlike the hour, the minute may stay empty. "59" passes and "60" is refused with the same
// message as the hour.
bool TfrmParamPassation::edMinuteExit() {
    const QString t = edMinute->text().trimmed();
    const auto m = nombre(t);
    if (!t.isEmpty() && !m) {
        edMinute->setFocus();
        return false;
    }
    if (m && (*m < 0 || *m > 59)) {
        MessageDlgQOR(QStringLiteral("L'heure que vous avez saisie n'est pas valide."), mtWarning, mbOKOnly, 0);
        edMinute->setFocus();
        return false;
    }
    // Pads to two digits, so "5" becomes "05"; an empty field is left empty and not turned into
    // "00".
    if (m && *m < 10) edMinute->setText(QStringLiteral("%1").arg(*m, 2, 10, QLatin1Char('0')));
    return true;
}

// Reads the controls into a new record without checking or changing anything, so it can be called
// for the check and again for the save.
SaisiePassation TfrmParamPassation::Saisie() const {
    SaisiePassation s;
    // The letters mirror remplir: O for an opening, A for a change of accounting map, and C for a
    // change of accountant, also the fallback when neither other button is checked.
    s.motif = rbOuverture->isChecked() ? QLatin1Char('O') : rbChangementCarte->isChecked() ? QLatin1Char('A') : QLatin1Char('C');
    s.dateRemise = dtpDATE_REMISE_SERVICE->date();
    s.heure = edHeure->text();
    s.minute = edMinute->text();
    // For an opening these fields keep their defaults, whatever the disabled controls still show
    // from an earlier choice of type.
    if (s.motif != QLatin1Char('O')) {
        s.dateJustifInventaire = dtpDATE_JUSTIF_INVENTAIRE->date();
        s.dateDevCptTitres = dtpDATE_DEV_CPT_TITRES->date();
        s.gradeSortant = edGrade_Sortant->text();
        s.anneeAcademie = edAnnee_Academie->text();
        s.anneeCollectivite = edAnnee_Collectivite->text();
        s.anneeJuge = edAnnee_Juge->text();
        s.avancement = meAvancement->toPlainText();
    }
    s.comptableEntrant = edCOMPTABLE_ENTRANT->text();
    s.gradeEntrant = edGRADE_ENTRANT->text();
    s.gestionnaire = edGestionnaire->text();
    s.representant = edRepresentant_TPG->text();
    s.noAfcm = edNo_AFCM->text();
    s.dateAfcm = dtpDate_AFCM->date();
    s.garantieAfcm = edGarantie_AFCM->CurrencyValue();
    // Read for every type, in the index order that Champ and remplir use.
    for (int i = 0; i < 8; ++i) s.derniers[i] = edDerniers[i]->text();
    return s;
}

namespace {

// Shared by the screen check and the save, so a refusal looks the same from both.
void montrerRefus(TfrmParamPassation& d, const RefusPassation& r) {
    MessageDlgQOR(r.texte, mtWarning, mbOKOnly, 0);
    // The tab comes first, so that the field is on the visible page when it receives the focus.
    d.PageControlPassation->setCurrentWidget(OngletDuChamp(r.champ) == OngletPassation::Autres ? d.tsAutres : d.tsGeneral);
    d.Champ(r.champ)->setFocus();
}

}  // namespace

// Checks the entry on screen and shows the refusal it gets, if there is one. A viewing access
// level is refused at once, without a message, so no save can follow.
bool TfrmParamPassation::ControlerEcran() {
    if (niveauAcces_ <= 1) return false;
    const SessionContext& ctx = ContexteSession();
    const SaisiePassation s = Saisie();
    // The && order matters: the query on pending entries runs for type A alone, and the other
    // types pass false without reading the base.
    const ContexteControlePassation cc{ctx.dateTravail, ctx.anneeExercice, ModeSEPA, ctx.EstAgence(),
                                       s.motif == QLatin1Char('A') && dm_->Existe_EncTP_enAttente()};
    if (const auto refus = ControlerSaisiePassation(s, cc)) {
        montrerRefus(*this, *refus);
        return false;
    }
    return true;
}

// Checks, saves, then reloads the current establishment. Every refusal or error sets mrNone, which
// keeps the dialog open with what was typed.
void TfrmParamPassation::Valider() {
    if (!ControlerEcran()) {
        SetModalResult(mrNone);
        return;
    }
    try {
        // The save checks again under the establishment's lock: what the screen showed may be stale.
        const ResultatPassation r = dm_->Enregistrer(charge_, Saisie(), niveauAcces_ <= 1);
        // The module can refuse what the screen accepted, since it reads the base again; the
        // refusal is shown on the field it names.
        if (r.refus) {
            montrerRefus(*this, *r.refus);
            SetModalResult(mrNone);
            return;
        }
        // The new manager is known to the rest of the program.
        if (EtablissementCourant && !EtablissementCourant->ETABLISSEMENT_ID.isEmpty())
            EtablissementCourant->Load(EtablissementCourant->ETABLISSEMENT_ID);
    } catch (const std::exception& e) {
        SetModalResult(mrNone);
        // The error is reported and logged here rather than passed to the caller.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(486), QStringLiteral("TfrmParamPassation.Valider"));
    }
}

}  // namespace qor::ledrin::handover
