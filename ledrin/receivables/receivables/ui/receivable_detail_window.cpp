// The receivable detail window. No SQL here: the module reads, checks and writes.
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/amount_decimals.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receivables/receivables/reminders_history.h"
#include "ledrin/receivables/receivables/ui/reminders_history_window.h"
#include "platform/db/db_error.h"

namespace qor::ledrin::receivables {

namespace {

// Drives the dialog that creates, modifies or views one receivable. The constructor builds and
// connects the widgets; outside creation it then loads the receivable into creance_ and lets
// afficher fill the window. Changes of origin, establishment or account lead to reglesPrelevement,
// which recomputes whether direct debit is possible from those three values. On OK or "Suivant",
// Enregistrer gathers the widgets through saisie, has dm_ check the result, then writes it. The
// lines of cbCompte and the entries of comptes_ share their positions, so both have to be refilled
// together, comptes_ first.
QString L(const char* s) { return QString::fromUtf8(s); }

// An edit of at most `longueur` characters, saying so when the limit is met (`nom` names the field).
QLineEdit* edit(QWidget* parent, int longueur, const QString& nom) {
    auto* e = new QLineEdit(parent);
    TLimiteSaisie::Poser(e, longueur, nom);
    return e;
}

}  // namespace

TfrmDetailCreance::TfrmDetailCreance(TdmCreances& dm, Mode mode, int typeAppelant, std::int64_t creanceId,
                                     bool inclureSoldees, QStringList etablissements, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), typeAppelant_(typeAppelant), creanceId_(creanceId),
      inclureSoldees_(inclureSoldees) {
    setObjectName(QStringLiteral("frmDetailCreance"));
    auto* forme = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    cbOrigine = new QComboBox(this);
    cbCompte = new QComboBox(this);
    BrancherRechercheCombo(cbCompte);
    edMontant = new TNombreCurrency(this);
    edReste = new QLineEdit(this);
    edReste->setReadOnly(true);
    edReference = edit(this, 30, L("La référence"));
    edDebiteur = edit(this, 40, L("Le nom"));
    edAdresse1 = edit(this, 40, L("La première ligne d'adresse"));
    edAdresse2 = edit(this, 40, L("La seconde ligne d'adresse"));
    edCodePostal = edit(this, 5, L("Le code postal"));
    edVille = edit(this, 30, L("La ville"));
    edDivision = edit(this, 5, L("La classe"));
    chkDelai = new QCheckBox(QStringLiteral("Délai de  paiement"), this);
    dtDelai = new QDateEdit(this);
    dtDelai->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtDelai->setVisible(false);
    edCommentaire = edit(this, 30, L("Le commentaire"));
    // The position in the combo is the origin less one: "1" sits at index 0, "5" at index 4.
    // OrigineChoisie and afficher convert on that basis, so the order must not change. The filling
    // happens before the handlers are connected and triggers none of them.
    for (const char* o : {"1", "2", "3", "4", "5"}) cbOrigine->addItem(TdmCreances::LibelleOrigineCombo(QLatin1String(o)));
    forme->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    forme->addRow(QStringLiteral("Origine"), cbOrigine);
    forme->addRow(QStringLiteral("Compte de liaison"), cbCompte);
    forme->addRow(QStringLiteral("Montant"), edMontant);
    forme->addRow(QStringLiteral("Reste à réaliser"), edReste);
    forme->addRow(QStringLiteral("Référence"), edReference);
    forme->addRow(QStringLiteral("Classe"), edDivision);
    forme->addRow(chkDelai, dtDelai);
    forme->addRow(QStringLiteral("Nom"), edDebiteur);
    forme->addRow(QStringLiteral("Adresse"), edAdresse1);
    forme->addRow(QString(), edAdresse2);
    forme->addRow(QStringLiteral("Code postal"), edCodePostal);
    forme->addRow(QStringLiteral("Ville"), edVille);
    forme->addRow(QStringLiteral("Commentaire"), edCommentaire);
    gbPrelevement = new QGroupBox(QStringLiteral("Prélèvement automatique"), this);
    cbPrelevement = new QCheckBox(QStringLiteral("Créance soumise à prélèvement"), gbPrelevement);
    cbNumEleve = new QComboBox(gbPrelevement);
    edNumEleve = new QLineEdit(gbPrelevement);
    edNumEleve->setReadOnly(true);
    edNumEleve->setVisible(false);
    edDebiteurEleve = new QLineEdit(gbPrelevement);
    edDebiteurEleve->setReadOnly(true);
    {
        auto* l = new QFormLayout(gbPrelevement);
        l->addRow(cbPrelevement);
        auto* ligne = new QHBoxLayout;
        ligne->addWidget(cbNumEleve);
        ligne->addWidget(edNumEleve);
        l->addRow(L("N° élève"), ligne);
        l->addRow(L("Débiteur"), edDebiteurEleve);
    }
    forme->addRow(gbPrelevement);
    btRelances = new QPushButton(QStringLiteral("Relances et Contentieux"), this);
    btRelances->setVisible(false);
    dbNavigator = new QWidget(this);
    auto* navigation = new QHBoxLayout(dbNavigator);
    navigation->setContentsMargins(0, 0, 0, 0);
    btPremier = new QPushButton(QStringLiteral("|<"), dbNavigator);
    btPrecedent = new QPushButton(QStringLiteral("<"), dbNavigator);
    btSuivantNav = new QPushButton(QStringLiteral(">"), dbNavigator);
    btDernier = new QPushButton(QStringLiteral(">|"), dbNavigator);
    // The numbers follow the order of the buttons and are those a Parcours expects: 0 first, 1
    // prior, 2 next, 3 last. The lambda captures `sens` by value, so each button keeps its own
    // number while the counter goes on.
    int sens = 0;
    for (QPushButton* b : {btPremier, btPrecedent, btSuivantNav, btDernier}) {
        // Push buttons in a dialog are auto-default, so without this Enter could move the list
        // when one of them has the focus.
        b->setAutoDefault(false);
        navigation->addWidget(b);
        connect(b, &QPushButton::clicked, this, guarded([this, sens] { Naviguer(sens); }));
        ++sens;
    }
    dbNavigator->setVisible(false);
    btSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    auto* boutons = new QDialogButtonBox(this);
    boutons->addButton(btSuivant, QDialogButtonBox::ActionRole);
    boutons->addButton(btRelances, QDialogButtonBox::ActionRole);
    // Hidden once in the box (which shows what it is given): only SetSuivante shows it.
    btSuivant->setVisible(false);
    btRelances->setVisible(false);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    btAide = BoutonGere<TBoutonAide>(this);
    boutons->addButton(btAide, QDialogButtonBox::HelpRole);
    connect(btAide, &QPushButton::clicked, this, guarded([this] { ShowHelpContext(Aide()); }));
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(forme);
    principal->addWidget(dbNavigator);
    principal->addWidget(boutons);

    // Ticking the box resets the date to the session's working date. Code that ticks it for a
    // stored delay must therefore set the stored date afterwards, as afficher does.
    connect(chkDelai, &QCheckBox::toggled, this, guarded([this](bool coche) {
                dtDelai->setVisible(coche);
                if (coche) dtDelai->setDate(dm_.Session().dateTravail);
            }));
    // In view there is nothing to save and the dialog simply closes. Otherwise a refused or failed
    // save returns false and leaves the window open with what was typed.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (mode_ == Visualisation || Enregistrer()) accept();
            }));
    // The slot is virtual, so the click reaches this class's reject and its question about unsaved
    // entries.
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btRelances, &QPushButton::clicked, this, guarded([this] {
                TfrmRelanceContentieuxCreance::ShowCreateModal(dm_.Main(), QStringLiteral("Relances - Contentieux"), creanceId_, this);
            }));
    connect(cbOrigine, &QComboBox::currentIndexChanged, this, guarded([this](int) { appliquerOrigine(); }));
    connect(cbCompte, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                reglesPrelevement();
                // Back on a school-fee account, a received pupil's direct debit is read again.
                if (recuEleve() && mode_ == Modification) etatPrelevement(*creance_);
            }));
    // Ticking the box on a hand entry loads the pupils to choose from; clearing it drops the
    // chosen pupil and the debtor name that came from him. On a received pupil's receivable the
    // debtor name is kept. The rules run last because the pupil combo is enabled according to the
    // state of the box.
    connect(cbPrelevement, &QCheckBox::toggled, this, guarded([this](bool coche) {
                if (coche) {
                    if (!recuEleve()) chargerEleves();
                } else {
                    cbNumEleve->setCurrentIndex(-1);
                    edDebiteurEleve->clear();
                    if (!recuEleve()) edDebiteur->clear();
                }
                reglesPrelevement();
            }));
    connect(cbNumEleve, &QComboBox::currentIndexChanged, this, guarded([this](int) { eleveChoisi(); }));
    if (mode_ != Visualisation) abandon_ = new TAbandonSaisie(this);

    if (mode_ == Creation) {
        if (etablissements.isEmpty() && EtablissementsAccessibles) etablissements = EtablissementsAccessibles->LignesCombo();
        cbEtablissement->addItems(etablissements);
        // Adding lines to an empty combo selects the first one, so the selection is removed to
        // make the user choose. The handler is connected only after this, so the filling loads no
        // accounts.
        cbEtablissement->setCurrentIndex(-1);
        // Only the origins typed by hand.
        while (cbOrigine->count() > 3) cbOrigine->removeItem(3);
        connect(cbEtablissement, &QComboBox::currentIndexChanged, this,
                guarded([this](int) {
                    chargerComptes(EtablissementChoisi());
                    reglesPrelevement();
                    if (cbPrelevement->isChecked()) chargerEleves();
                }));
        btAnnuler->setText(QStringLiteral("Annuler"));
        // Creation stops here without loading anything: creance_ stays empty, and the other
        // methods test it to tell a new entry from a stored receivable.
        appliquerOrigine();
        return;
    }
    // A failure does not leave the constructor as an exception: charge_ becomes false and a
    // message is shown, 219 for a receivable not found, 316 for an error. The caller has to test
    // Charge() before running the dialog. journalise rethrows after logging, which is how a failed
    // read or display gets here.
    try {
        creance_ = journalise("LEDR : Echec à l'ouverture de la fenêtre détail de la créance.", "FormCreate",
                              [&] { return dm_.RechercheCreance(creanceId, typeAppelant, inclureSoldees); });
        if (!creance_) {
            charge_ = false;
            MessageDlgQOR(dm_.Main().GetMessageTexte(219), mtWarning, mbOKOnly, 0);
            return;
        }
        journalise("LEDR : Echec pendant le renseignement de la créance.", "RenseignerCreance", [&] { afficher(*creance_); });
        // Shown outside the pending list; usable when the receivable has letters edited.
        btRelances->setVisible(typeAppelant != 0);
        btSuivant->setVisible(false);  // until SetSuivante
        btRelances->setEnabled(!TdmRelancesContentieux(dm_.Main()).RelanceContentieux(creanceId_).empty());
    } catch (const std::exception&) {
        // Logged where it failed; the window is not shown.
        charge_ = false;
        MessageDlgQOR(dm_.Main().GetMessageTexte(316), mtWarning, mbOKOnly, 0);
    }
}

// The pending list is tested first, so its topic 10221 holds even in view. For other callers view
// gives 10235, and creation or modification gives 10231.
int TfrmDetailCreance::Aide() const { return typeAppelant_ == 0 ? 10221 : mode_ == Visualisation ? 10235 : 10231; }

void TfrmDetailCreance::journaliserEchec(const char* texte, const char* operation, const std::exception& e) {
    dm_.Main().Log('W', QString::fromUtf8(texte) + QLatin1Char('\r') + QString::fromUtf8(e.what()),
                   QStringLiteral("TfrmDetailCreance.") + QLatin1String(operation));
}

void TfrmDetailCreance::SetParcours(Parcours parcours) {
    parcours_ = std::move(parcours);
    dbNavigator->setVisible(mode_ == Visualisation && parcours_ != nullptr);
}

void TfrmDetailCreance::SetSuivante(Suivante suivante) {
    suivante_ = std::move(suivante);
    btSuivant->setVisible(mode_ == Modification && suivante_ != nullptr);
    btSuivant->setDefault(btSuivant->isVisible());
}

// Replaces the receivable shown without reopening the window. An id of 0, which the list callbacks
// give when there is no row, is refused at once. The members change only after the lookup has
// succeeded, so a receivable not found leaves the window as it was.
bool TfrmDetailCreance::Charger(std::int64_t creanceId) {
    if (mode_ == Creation || creanceId <= 0) return false;
    auto c = dm_.RechercheCreance(creanceId, typeAppelant_ == 0 ? 0 : 1, inclureSoldees_);
    if (!c) return false;
    creanceId_ = creanceId;
    // Set before afficher, because filling the combos fires handlers that read creance_ for the
    // establishment, the origin and the received-pupil test. With the old value they would apply
    // the previous receivable's rules.
    creance_ = std::move(c);
    afficher(*creance_);
    btRelances->setEnabled(!TdmRelancesContentieux(dm_.Main()).RelanceContentieux(creanceId_).empty());
    return true;
}

// Refused outside view, so moving through the list cannot replace fields the user is editing.
void TfrmDetailCreance::Naviguer(int sens) {
    if (mode_ != Visualisation || !parcours_) return;
    Charger(parcours_(sens));
}

// Returning without calling the base class keeps the dialog open. A successful save closes through
// accept, which does not pass here, so no question is asked after it.
void TfrmDetailCreance::reject() {
    if (abandon_ && !abandon_->Confirmer()) return;
    QDialog::reject();
}

// The save comes first: if it is refused or fails, the list does not move and the same receivable
// stays for correction. At the end of the list, or when the next receivable is no longer found,
// the dialog closes with OK, since the current one has been saved.
void TfrmDetailCreance::Suivant() {
    if (mode_ != Modification || !suivante_ || !Enregistrer()) return;
    if (abandon_) abandon_->Oublier();  // saved: the next receivable starts untouched
    // The call itself moves the list, so its result is kept; calling it a second time would skip a
    // row.
    const std::int64_t suivante = suivante_();
    if (suivante <= 0 || !Charger(suivante)) {
        accept();
        return;
    }
    cbCompte->setFocus();
}

void TfrmDetailCreance::keyPressEvent(QKeyEvent* e) {
    if (mode_ == Visualisation && parcours_) {
        // The keys map to the same numbers as the navigation buttons, for example Down to 2. Any
        // other key gives -1 and goes on to QDialog, which handles Escape and Enter.
        const int sens = e->key() == Qt::Key_Home ? 0 : e->key() == Qt::Key_Up ? 1 : e->key() == Qt::Key_Down ? 2
                       : e->key() == Qt::Key_End  ? 3 : -1;
        if (sens >= 0) {
            RunGuarded([&] { Naviguer(sens); });
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

// Called by the constructor and by Charger, once creance_ holds the same receivable. The order
// counts: origin and accounts first, then the rules that depend on them, then the enabled state of
// the fields, and last the direct debit, which needs the account already selected.
void TfrmDetailCreance::afficher(const Creance& c) {
    cbEtablissement->clear();
    cbEtablissement->addItem(c.etablissementId);
    cbEtablissement->setEnabled(false);
    cbOrigine->setCurrentIndex(c.origine.toInt() - 1);
    cbOrigine->setEnabled(false);
    if (c.ordreRecouvrementId > 0)
        comptes_ = dm_.ListeComptesFonction(c.etablissementId, QStringLiteral("PAR"), c.compteId);
    else if (c.origine == QLatin1String("4"))
        comptes_ = dm_.ListeComptesFonction(c.etablissementId, QStringLiteral("CRCON"), c.compteId);
    else {
        // A pupil receivable gets the accounts of ListeComptesHorsFS when its quarter is outside 1
        // to 3 or when EstSupportSRH holds for the establishment. Quarter 0 takes that list;
        // quarter 2 takes the ListeComptesAutorisation one unless EstSupportSRH is true.
        const bool eleve = c.origine == QLatin1String("1");
        if (eleve && ((c.trimestreId < 1 || c.trimestreId > 3) || dm_.EstSupportSRH(c.etablissementId)))
            comptes_ = dm_.ListeComptesHorsFS(c.etablissementId);
        else
            comptes_ = dm_.ListeComptesAutorisation(c.etablissementId);
        // The account the receivable carries stays offered.
        if (c.compteId > 0 && std::none_of(comptes_.begin(), comptes_.end(), [&](const CompteLiaison& x) { return x.id == c.compteId; })) {
            // Appended before the combo is filled, so positions still match. Without the carried
            // account in the list nothing would be selected and CompteChoisi would give 0. The
            // test above avoids offering it twice.
            for (const auto& x : dm_.ListeComptesFonction(c.etablissementId, QStringLiteral("-"), c.compteId)) comptes_.push_back(x);
        }
    }
    cbCompte->clear();
    // Stays -1 when the receivable's account is not among the lines. It has to be applied after
    // the loop, because the first line added to the empty combo becomes current by itself.
    int courant = -1;
    for (std::size_t i = 0; i < comptes_.size(); ++i) {
        cbCompte->addItem(comptes_[i].Ligne());
        if (comptes_[i].id == c.compteId) courant = static_cast<int>(i);
    }
    cbCompte->setCurrentIndex(courant);
    edMontant->SetValue(c.montantTotal);
    edReste->setText(MontantToStr(c.Reste()));
    edReference->setText(c.reference.trimmed());
    edDebiteur->setText(c.debiteur.trimmed());
    edAdresse1->setText(c.adresse1.trimmed());
    edAdresse2->setText(c.adresse2.trimmed());
    edCodePostal->setText(c.codePostal.trimmed());
    edVille->setText(c.ville.trimmed());
    edDivision->setText(c.divisionEleve.trimmed());
    edCommentaire->setText(c.commentaire.trimmed());
    chkDelai->setChecked(c.delai.isValid());
    // Must follow the tick above, whose handler puts the working date in the field; in the other
    // order the stored delay would be lost.
    if (c.delai.isValid()) dtDelai->setDate(c.delai.date());
    appliquerOrigine();
    // From the pending list the fields below are locked even in modification; the account, enabled
    // further down without this test, is what remains open.
    const bool attente = typeAppelant_ == 0;
    const bool externe = c.origine == QLatin1String("4");
    for (QWidget* w : std::initializer_list<QWidget*>{edMontant, edReference, edDebiteur, edAdresse1, edAdresse2, edCodePostal,
                                                      edVille, edDivision, chkDelai, dtDelai, edCommentaire})
        w->setEnabled(mode_ == Modification && !attente);
    // An external revenue keeps its reference and name; its amount may only be lowered.
    if (externe) {
        edReference->setEnabled(false);
        edDebiteur->setEnabled(false);
        // An external revenue whose `extourne` is "N" has its amount locked as well. Any other
        // value leaves the amount open in modification, except from the pending list.
        edMontant->setEnabled(mode_ == Modification && !attente && c.extourne != QLatin1String("N"));
    }
    cbCompte->setEnabled(mode_ == Modification);
    etatPrelevement(c);
    if (mode_ == Visualisation) {
        btOK->setVisible(false);
        btAnnuler->setText(QStringLiteral("&Fermer"));
    }
}

// Origin "1" shows the class, the delay and the direct debit group; "1" and "5" show the address.
// The delay date also needs its box ticked. Fields are hidden, not emptied, so going back to an
// origin brings back what was typed.
void TfrmDetailCreance::appliquerOrigine() {
    const bool eleve = OrigineChoisie() == QLatin1String("1");
    const bool adresse = eleve || OrigineChoisie() == QLatin1String("5");
    edDivision->setVisible(eleve);
    chkDelai->setVisible(eleve);
    dtDelai->setVisible(eleve && chkDelai->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{edAdresse1, edAdresse2, edCodePostal, edVille}) w->setVisible(adresse);
    gbPrelevement->setVisible(eleve);
    reglesPrelevement();
}

// A pupil receivable that carries no entry number, as opposed to one typed by hand: origin "1"
// with numeroSaisie 0 is received, with 12 it is not. In creation creance_ is empty and the answer
// is false, so callers may use creance_ after a true result.
bool TfrmDetailCreance::recuEleve() const {
    return creance_ && creance_->origine == QLatin1String("1") && creance_->numeroSaisie <= 0;
}

void TfrmDetailCreance::reglesPrelevement() {
    const QString etab = EtablissementChoisi();
    const std::int64_t compte = CompteChoisi();
    // Evaluated from left to right: the two lookups in dm_ are made only for a pupil receivable
    // with an establishment and an account.
    prelevementPossible_ = OrigineChoisie() == QLatin1String("1") && !etab.isEmpty() && compte > 0 &&
                           dm_.EtabPrelevement(etab) && dm_.CompteAFonction(QStringLiteral("FRSCO"), compte);
    if (!prelevementPossible_) {
        if (cbPrelevement->isChecked()) {
            // Without the blocker, clearing the box would run its handler, which calls this method
            // again. What that handler would have emptied is therefore emptied here.
            const QSignalBlocker b(cbPrelevement);
            cbPrelevement->setChecked(false);
            if (!recuEleve()) edDebiteur->clear();
        }
        cbNumEleve->setCurrentIndex(-1);
        edNumEleve->clear();
        edDebiteurEleve->clear();
    }
    // The box can be changed only for a hand entry, outside view and outside the pending list. The
    // pupil combo also needs the box ticked, so this method must run again after each change of
    // the box, including changes made with signals blocked.
    const bool modifiable = prelevementPossible_ && mode_ != Visualisation && !recuEleve() && typeAppelant_ != 0;
    gbPrelevement->setEnabled(prelevementPossible_ && mode_ != Visualisation && !recuEleve());
    cbPrelevement->setEnabled(modifiable);
    cbNumEleve->setEnabled(modifiable && cbPrelevement->isChecked());
}

void TfrmDetailCreance::chargerEleves() {
    // Eligibility is asked at the receivable's own date when it has a valid one, otherwise at the
    // session's working date, as for a new entry.
    const QDate date = creance_ && creance_->dateCreance.isValid() ? creance_->dateCreance : dm_.Session().dateTravail;
    // Adding the first pupil would select him and run eleveChoisi, which would overwrite the
    // debtor name with his debtor.
    const QSignalBlocker b(cbNumEleve);
    eleves_ = EtablissementChoisi().isEmpty() ? std::vector<EleveLigne>{}
                                              : dm_.ListeElevesPrelevables(EtablissementChoisi(), date);
    cbNumEleve->clear();
    for (const EleveLigne& e : eleves_) cbNumEleve->addItem(e.Ligne());
    cbNumEleve->setCurrentIndex(-1);
}

void TfrmDetailCreance::eleveChoisi() {
    if (cbNumEleve->currentIndex() < 0) {
        edDebiteurEleve->clear();
        return;
    }
    // The first five characters of a line are the pupil's number; saisie cuts the line the same
    // way. The debtor goes into two fields: edDebiteur, which is saved, and edDebiteurEleve, which
    // only displays it.
    const QString debiteur = dm_.DebiteurEleve(cbNumEleve->currentText().left(5), EtablissementChoisi());
    edDebiteur->setText(debiteur);
    edDebiteurEleve->setText(debiteur);
}

// Restores the box and the pupil from a stored receivable, and does nothing when it is not a
// pupil's or names no pupil. It relies on prelevementPossible_, so reglesPrelevement must have run
// for the current account. Signals of the box are blocked, hence the explicit calls to
// reglesPrelevement.
void TfrmDetailCreance::etatPrelevement(const Creance& c) {
    if (c.origine != QLatin1String("1") || c.numeroEleve.trimmed().isEmpty()) return;
    const QSignalBlocker b(cbPrelevement);
    if (!prelevementPossible_ || !dm_.ElevePrelevable(c.numeroEleve, c.etablissementId, c.dateCreance)) {
        cbPrelevement->setChecked(false);
        reglesPrelevement();
        return;
    }
    cbPrelevement->setChecked(true);
    if (recuEleve()) {
        // A received pupil is shown, never chosen: his number and name, and his debtor.
        cbNumEleve->setVisible(false);
        edNumEleve->setVisible(true);
        const QString eleve = dm_.LigneEleveRecu(c.numeroEleve, c.etablissementId);
        edNumEleve->setText(eleve.isEmpty() ? c.numeroEleve.trimmed() : eleve);
        edDebiteurEleve->setText(dm_.DebiteurEleveRecu(c.numeroEleve, c.etablissementId));
    } else {
        chargerEleves();
        for (int i = 0; i < cbNumEleve->count(); ++i)
            if (cbNumEleve->itemText(i).startsWith(c.numeroEleve.trimmed())) {
                // Selecting the stored pupil must not run eleveChoisi, which would replace the
                // debtor name saved with the receivable.
                const QSignalBlocker bn(cbNumEleve);
                cbNumEleve->setCurrentIndex(i);
                edDebiteurEleve->setText(dm_.DebiteurEleve(c.numeroEleve, c.etablissementId));
            }
    }
    reglesPrelevement();
}

// Used in creation when the establishment changes. An empty code gives an empty list. comptes_ is
// replaced before the combo because refilling the combo fires a handler that looks accounts up in
// it. The account is then left unselected for the user to choose.
void TfrmDetailCreance::chargerComptes(const QString& etablissementId) {
    comptes_ = etablissementId.isEmpty() ? std::vector<CompteLiaison>{} : dm_.ListeComptesAutorisation(etablissementId);
    cbCompte->clear();
    for (const auto& c : comptes_) cbCompte->addItem(c.Ligne());
    cbCompte->setCurrentIndex(-1);
}

// The establishment goes first: selecting it runs the handler that loads comptes_, where the
// account is then looked up. If no establishment is selected the list is empty and the account
// preset has no effect. Origins outside "1" to "3" are ignored, "2" selecting index 1.
void TfrmDetailCreance::Preparer(const QString& etablissementId, const QString& origine, std::int64_t compteId) {
    if (mode_ != Creation) return;
    journalise("LEDR : Echec à l'initialisation des données.", "InitialiserDonnees", [&] {
        for (int i = 0; i < cbEtablissement->count(); ++i)
            if (!etablissementId.isEmpty() && cbEtablissement->itemText(i).left(8) == etablissementId)
                cbEtablissement->setCurrentIndex(i);
        if (origine.toInt() >= 1 && origine.toInt() <= 3) cbOrigine->setCurrentIndex(origine.toInt() - 1);
        for (std::size_t i = 0; i < comptes_.size(); ++i)
            if (comptes_[i].id == compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
    });
}

QString TfrmDetailCreance::EtablissementChoisi() const {
    // Outside creation the establishment is fixed, so the stored code is used rather than the
    // combo.
    if (mode_ != Creation) return creance_ ? creance_->etablissementId : QString();
    // A typed text that is not one of the lines is no establishment.
    const int i = cbEtablissement->findText(cbEtablissement->currentText());
    // The code is the first eight characters of the line: "ABCD1234 - Nom" gives "ABCD1234".
    // Padding of a shorter code is trimmed.
    return i < 0 ? QString() : cbEtablissement->itemText(i).left(8).trimmed();
}

std::int64_t TfrmDetailCreance::CompteChoisi() const {
    const int i = cbCompte->findText(cbCompte->currentText());
    // 0 means no account. The upper bound protects the read from comptes_ if a handler runs while
    // the combo and the list differ in length.
    return i < 0 || i >= static_cast<int>(comptes_.size()) ? 0 : comptes_[static_cast<std::size_t>(i)].id;
}

// Collects the widgets into the structure that is checked and written. Outside creation creance_
// must be loaded, because the origin is read from it and not from the combo.
SaisieCreance TfrmDetailCreance::saisie() const {
    SaisieCreance s;
    s.etablissementId = EtablissementChoisi();
    s.origine = mode_ == Creation ? OrigineChoisie() : creance_->origine;
    s.compteId = CompteChoisi();
    s.montant = edMontant->GetValue();
    // isHidden tells whether the box itself was hidden for the origin; isVisible would also be
    // false whenever the window is not on screen.
    if (!chkDelai->isHidden() && chkDelai->isChecked()) s.delai = dtDelai->date().startOfDay();
    s.reference = edReference->text();
    s.debiteur = edDebiteur->text();
    s.adresse1 = edAdresse1->text();
    s.adresse2 = edAdresse2->text();
    s.codePostal = edCodePostal->text();
    s.ville = edVille->text();
    s.divisionEleve = edDivision->text();
    s.commentaire = edCommentaire->text();
    // Kept for a received receivable, whose pupil cannot be chosen here; for a hand entry the line
    // further down replaces it.
    if (creance_) s.numeroEleve = creance_->numeroEleve;
    s.prelevement = !gbPrelevement->isHidden() && cbPrelevement->isChecked();
    // A hand entry takes the pupil chosen in the combo, none when the box is clear.
    if (!recuEleve()) s.numeroEleve = s.prelevement && cbNumEleve->currentIndex() >= 0 ? cbNumEleve->currentText().left(5) : QString();
    return s;
}

// Returns true only once the write has gone through. A refused check, a "no" to the question or a
// failed write returns false, so callers neither close the window nor move to the next receivable.
bool TfrmDetailCreance::Enregistrer() {
    // The handler is reached from a button any user of the window can press: the access is the
    // window's mode, checked again here.
    if (mode_ == Visualisation) return false;
    const SaisieCreance s = saisie();
    std::vector<QString> etabs;
    for (int i = 0; i < cbEtablissement->count(); ++i) etabs.push_back(cbEtablissement->itemText(i).left(8).trimmed());
    std::vector<std::int64_t> offerts;
    for (const auto& c : comptes_) offerts.push_back(c.id);
    // Creation is tested first, so a new entry stays a creation even with typeAppelant_ 0. That
    // value otherwise means the pending list, where only the account is written.
    const TdmCreances::Mode m = mode_ == Creation ? TdmCreances::Mode::Creation
                                : typeAppelant_ == 0 ? TdmCreances::Mode::Attente
                                                     : TdmCreances::Mode::Modification;
    const QString refus = dm_.Controler(m, s, etabs, offerts, creance_ ? &*creance_ : nullptr);
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    // A second receivable to debit for the pupil in the quarter is the user's call.
    if (m != TdmCreances::Mode::Attente && s.prelevement && !recuEleve()) {
        // The question is not repeated when a modification keeps both the account and the pupil.
        // Changing either one, or creating an entry, triggers the lookup.
        const bool inchange = m == TdmCreances::Mode::Modification && creance_ && creance_->compteId == s.compteId &&
                              creance_->numeroEleve.trimmed() == s.numeroEleve.trimmed();
        if (!inchange) {
            // The quarter and year are the stored receivable's own; a new entry takes them from
            // the session's working date and year.
            const int trimestre = creance_ ? creance_->trimestreId : dm_.TrimestreDe(dm_.Session().dateTravail);
            const int exercice = creance_ ? creance_->exercice : dm_.Session().anneeExercice;
            if (dm_.ExisteCreanceAPrelever(s.etablissementId, s.numeroEleve, s.compteId, trimestre, exercice,
                                           creance_ ? creance_->creanceId : 0) &&
                MessageDlgQOR(L("Il existe déjà une créance à prélever pour cet élève et ce trimestre. Confirmez-vous ? "),
                              mtConfirmation, mbYesNo, 0) != mrYes)
                return false;
        }
    }
    try {
        if (m == TdmCreances::Mode::Creation)
            creanceId_ = dm_.CreerCreance(s);
        else if (m == TdmCreances::Mode::Attente)
            dm_.ChangerCompteEnAttente(*creance_, s.compteId);
        else {
            // A receivable moved to litigation whose versions went to the online-payment service:
            // the service is to be told again.
            if (creance_->compteId != s.compteId && dm_.CompteAFonction(QStringLiteral("CRCON"), s.compteId) &&
                dm_.CreanceTransfereeTP(creance_->creanceId) && MainQueries(dm_.Main()).ExisteTelepaiement(s.etablissementId))
                MessageDlgQOR(L("Veuillez effectuer un nouveau transfert des créances vers le téléservice de paiement."), mtWarning,
                              mbOKOnly, 0);
            // Runs whether or not the transfer message was shown: that message informs and does
            // not stop the save.
            dm_.ModifierCreance(*creance_, s);
        }
        return true;
    } catch (const EVersionPerimee& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const EMontantDecimales& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const EConcurrence&) {
        MessageDlgQOR(dm_.Main().GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        // Reached by failures without a handler of their own above. These are logged with a text
        // that depends on the operation, while the user sees message 249; the handlers above show
        // a message without logging.
        const QString texte = m == TdmCreances::Mode::Creation  ? L("LEDR : Echec à l'insertion de la créances.")
                              : m == TdmCreances::Mode::Attente ? L("LEDR : Echec lors de la mise à jour de la créances en attente.")
                                                                : L("LEDR : Echec lors de la mise à jour de la créances.");
        dm_.Main().Log('W', texte + QLatin1Char('\r') + QString::fromUtf8(e.what()), QStringLiteral("TfrmDetailCreance.btOKClick"));
        MessageDlgQOR(dm_.Main().GetMessageTexte(249), mtWarning, mbOKOnly, 0);
    }
    return false;
}

// Gives 0 when the receivable could not be loaded, in which case the constructor has already shown
// the message; otherwise mrOk or mrCancel.
int TfrmDetailCreance::ShowCreateModal(TdmCreances& dm, const QString& caption, Mode mode, int typeAppelant,
                                       std::int64_t& creanceId, bool inclureSoldees, QWidget* parent) {
    TfrmDetailCreance f(dm, mode, typeAppelant, creanceId, inclureSoldees, {}, parent);
    if (!f.Charge()) return 0;
    f.setWindowTitle(caption);
    const int r = f.exec() == QDialog::Accepted ? mrOk : mrCancel;
    // Read back after the dialog closes: a creation returns the new id, and moving through a list
    // returns the id of the last receivable loaded.
    creanceId = f.CreanceId();
    return r;
}

}  // namespace qor::ledrin::receivables
