/*
 * Shows the clients in a list window and edits one at a time in a modal dialog. The list window
 * owns the data module and lends it to the dialog, so both work on the same current client. An
 * action goes through detail(), which sets that current client and calls ShowCreateModal; the
 * dialog is filled from the module, ControlerEcran checks and saves the entry, and the list is
 * then read again and placed on the client's id. An id of -1 stands for no client.
 */
#include "pilvo/revenues/ui/client_windows.h"

#include <QMenu>

#include <QFormLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/report_heading.h"
#include "pilvo/revenues/catalogue_reports.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::revenues {

namespace {

// The literals hold accented letters in UTF-8; reading them as Latin-1 would garble the titles and
// messages.
QString q(const char* t) { return QString::fromUtf8(t); }

// The edit belongs to its parent widget, which deletes it. Upper case is forced on textEdited,
// which Qt emits for the user's edits only: a text put in by setText keeps its case, and the
// setText below does not call the handler again.
QLineEdit* champ(QWidget* parent, const char* nom, int longueur, bool majuscules = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(longueur);
    if (majuscules)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                // setText sends the cursor to the end, so its place is put back: typing b between
                // A and C gives "AbC" with the cursor at 2, and it stays at 2 in "ABC".
                const int p = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(p);
            }
        });
    return e;
}

}  // namespace

TfrmDetailClient::TfrmDetailClient(TdmClients& dm, int mode, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), mode_(mode) {
    setObjectName(q("frmDetailClient"));
    SetHelpContext(422);
    edNom = champ(PanelDetail, "edNom", 40, true);
    edAdresse = champ(PanelDetail, "edAdresse", 40);
    edCodePostal = champ(PanelDetail, "edCodePostal", 5);
    edVille = champ(PanelDetail, "edVille", 30, true);
    edTelephone = champ(PanelDetail, "edTelephone", 20);
    edFax = champ(PanelDetail, "edFax", 20);
    edCorrespondant = champ(PanelDetail, "edCorrespondant", 30);
    edReference = champ(PanelDetail, "edReference", 30);
    edIdentifiant = champ(PanelDetail, "edIdentifiant", 20);
    cbTemporaire = new QCheckBox(q("Client temporaire"), PanelDetail);
    cbTemporaire->setObjectName(q("cbTemporaire"));
    cbDematerialise = new QCheckBox(q("Dématérialisation"), PanelDetail);
    cbDematerialise->setObjectName(q("cbDematerialise"));
    lbChiffre = new QLabel(PanelDetail);
    lbChiffre->setObjectName(q("lbChiffre"));
    auto* f = new QFormLayout(PanelDetail);
    f->addRow(q("Nom"), edNom);
    f->addRow(q("Adresse"), edAdresse);
    f->addRow(q("Code postal"), edCodePostal);
    f->addRow(q("Ville"), edVille);
    f->addRow(q("Téléphone"), edTelephone);
    f->addRow(q("Fax"), edFax);
    f->addRow(q("Correspondant"), edCorrespondant);
    f->addRow(q("Référence"), edReference);
    f->addRow(QString(), cbTemporaire);
    f->addRow(QString(), cbDematerialise);
    f->addRow(q("Identifiant client"), edIdentifiant);
    f->addRow(q("Chiffre d'affaires"), lbChiffre);
    // Stays hidden in creation; ShowCreateModal shows it only for an existing client whose amount
    // is not zero.
    lbChiffre->hide();
}

void TfrmDetailClient::afficher(const TClient& c) {
    edNom->setText(c.nom);
    edAdresse->setText(c.adresse);
    edCodePostal->setText(c.codePostal);
    edVille->setText(c.ville);
    edTelephone->setText(c.telephone);
    edFax->setText(c.telecopie);
    edCorrespondant->setText(c.correspondant);
    edReference->setText(c.reference);
    edIdentifiant->setText(c.identifiant);
    cbTemporaire->setChecked(c.temporaire);
    cbDematerialise->setChecked(c.dematerialise);
    // The name as it was read, which ControlerEcran passes to NomEnDouble beside the entry. It
    // stays empty in creation, where afficher is not called.
    nomLu_ = c.nom;
}

// Texts are taken as typed, without trimming. The id is still -1 for a client being created and
// the stored one in modification.
TClient TfrmDetailClient::saisie() const {
    TClient c;
    c.id = id_;
    c.nom = edNom->text();
    c.adresse = edAdresse->text();
    c.codePostal = edCodePostal->text();
    c.ville = edVille->text();
    c.telephone = edTelephone->text();
    c.telecopie = edFax->text();
    c.correspondant = edCorrespondant->text();
    c.reference = edReference->text();
    c.identifiant = edIdentifiant->text();
    c.temporaire = cbTemporaire->isChecked();
    c.dematerialise = cbDematerialise->isChecked();
    return c;
}

// Checks the entry and also saves it, so true means the client is already stored. View mode
// returns false before anything is read or written. A blank name skips the duplicate question, and
// answering anything but Yes to it keeps the dialog's entry unsaved.
bool TfrmDetailClient::ControlerEcran() {
    if (mode_ == 2) return false;
    const TClient c = saisie();
    QString refus = TdmClients::ControlerSaisie(c);
    if (!c.nom.trimmed().isEmpty() && dm_.NomEnDouble(c, nomLu_) &&
        MessageDlgQOR(q("Ce client existe déjà, voulez-vous poursuivre"), mtWarning, mbYesNo, 0) != mrYes)
        return false;
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    const TResultatClient r = dm_.Enregistrer(c);
    if (!r.sauve) {
        MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        // After a failed save OK is disabled, so the same entry is not simply sent again.
        btOk->setEnabled(false);
        return false;
    }
    // In creation this is where the new id arrives; ShowCreateModal hands it to its caller.
    id_ = r.id;
    return true;
}

// `nom` is the proposed name in creation and, on OK, the name left in the field in every mode. On
// cancel neither `nom` nor `clientId` is changed. `nomModifiable` and `chiffre` count only in the
// "MEMOIRE" context.
int TfrmDetailClient::ShowCreateModal(TdmClients& dm, int mode, QString& nom, const QString& contexte, bool nomModifiable,
                                      Currency chiffre, std::int64_t& clientId, QWidget* owner) {
    if (mode < 0 || mode > 2) return mrCancel;
    TfrmDetailClient d(dm, mode, owner);
    d.SetFormAcces(mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation);
    d.AppliquerFormAcces();
    const bool memoire = contexte == QLatin1String("MEMOIRE");
    if (mode == 0) {
        d.setWindowTitle(q("Création d'un client"));
        // setText does not trigger the upper-casing of champ, so the proposed name is converted
        // here.
        d.edNom->setText(nom.toUpper());
    } else {
        d.setWindowTitle(mode == 1 ? q("Modification d'un client") : q("Visualisation d'un client"));
        // Outside a mémoire the client is the module's current one, whatever `clientId` holds: the
        // caller must have positioned the module first.
        const std::int64_t id = memoire ? clientId : dm.GetIdCourant();
        if (!memoire) {
            // The list may be older than the database. States 2 and -1 end with the deletion
            // message, 1 lets the user go on with the new values or give up, and other states go
            // on silently.
            const int etat = dm.InfosClientCourantInchangees();
            if (etat == 2 || etat == -1) {
                MessageDlgQOR(q("Le client a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage"),
                              mtWarning, mbOKOnly, 0);
                return mrCancel;
            }
            if (etat == 1 && MessageDlgQOR(q("Le client a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                                           mtWarning, mbYesNo, 0) != mrYes)
                return mrCancel;
        }
        dm.ChargerEmpreinte(id);
        const TClient c = dm.Lire(id);
        // Still needed after the state check: the client can disappear between the two, and the
        // "MEMOIRE" context has not been checked at all.
        if (c.id == -1) {
            MessageDlgQOR(q("Le client a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage"),
                          mtWarning, mbOKOnly, 0);
            return mrCancel;
        }
        d.id_ = id;
        d.afficher(c);
        // Only a modification from a mémoire shows the caller's amount; the other cases ask the
        // module for the client's total.
        const Currency ca = memoire && mode == 1 ? chiffre : dm.ChiffreAffaireClient(id);
        d.lbChiffre->setText(ca.toString(NbDecimales));
        d.lbChiffre->setVisible(!ca.isZero());
        const bool editable = mode == 1;
        for (QWidget* w : std::initializer_list<QWidget*>{d.edAdresse, d.edCodePostal, d.edVille, d.edTelephone, d.edFax,
                                                          d.edCorrespondant, d.edReference, d.edIdentifiant,
                                                          d.cbTemporaire, d.cbDematerialise})
            w->setEnabled(editable);
        // From a mémoire the caller decides whether the name can change. From the list, a client
        // that already has mémoires keeps its name while its other fields remain editable.
        d.edNom->setEnabled(editable && (memoire ? nomModifiable : !dm.ClientADesMemoires(id)));
    }
    if (ExecuterDialogue(d) != QDialog::Accepted) return mrCancel;
    if (mode == 0) clientId = d.id_;
    nom = d.edNom->text();
    return mrOk;
}

// ---- the list ----

TfrmVisuClients::TfrmVisuClients(QWidget* parent) : TfrmModeleVisu(parent) {
    SetHelpContext(421);
    setObjectName(q("frmVisuClients"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    dm_ = std::make_unique<TdmClients>(*dm, ContexteSession());
    cbSelection->clear();
    cbSelection->addItems({q("L'ensemble des clients"), q("Les clients permanents"), q("Les clients temporaires")});
    cbSelection->setCurrentIndex(0);
    edAtteindre->setMaxLength(40);
    // activated comes from the user's choice only, so setting the index in code does not read the
    // list again.
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { Atteindre(t); }));
    if (QMenu* m = MenuPropre(q("&Clients"))) m->setToolTip(q("Saisie des clients"));
    SetVisuOptions(voSelectionner | voAtteindre);
    SetColumnToResize(2);
    dm_->DefinirRequeteGrilleVisu(0);
    // Null and "N", even padded with spaces, show an empty cell; other values show "Oui".
    dm_->tqGrilleVisu.SetDisplayHandler(q("TEMPORAIRE"), [](const db::Field& f) {
        return f.IsNull() || f.AsString().trimmed() == QLatin1String("N") ? QString() : q("Oui");
    });
    // The column shows mémoires and rectificatifs together: 1000 with -150 gives 850.
    // caRectificatif must therefore stay in the query although its own column is hidden.
    dm_->tqGrilleVisu.SetDisplayHandler(q("caMemoire"), [this](const db::Field& f) {
        if (f.IsNull()) return QString();
        return MontantToStr(f.AsCurrency() + dm_->tqGrilleVisu.FieldByName(q("caRectificatif")).AsCurrency());
    });
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    // CLIENT_MEMOIRE_ID NOM ADRESSE CODE_POSTAL VILLE TEMPORAIRE TELEPHONE TELECOPIE CORRESPONDANT
    // REFERENCE DEMATERIALISE IDENTIFIANT UTILISATION caMemoire caRectificatif
    const char* const titres[] = {nullptr, "Nom", "Adresse", "Code postal", "Ville", "Temporaire", nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, "    Chiffre d'affaires    ", nullptr};
    // The titles follow the query's column order, and a null title hides its column. A column
    // added to or moved in the query needs the same change in the array and in this count.
    for (int c = 0; c < 15; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

// The grid's data source is a base class member and outlives dm_, so it is detached before the
// dataset is destroyed.
TfrmVisuClients::~TfrmVisuClients() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuClients::RefreshData() {
    // Taken before the reading, which replaces the rows, so that the same client can be selected
    // again afterwards.
    const std::int64_t courant = dm_->GetIdCourant();
    RelireListe([this] {
        // The combo's index is the query's selection number, so the order of its items matters.
        // With no choice Qt gives -1, which becomes 0, the selection used at opening.
        dm_->DefinirRequeteGrilleVisu(std::max(0, cbSelection->currentIndex()));
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    });
    if (courant != -1) Positionner(courant);
    dsGrilleVisuDataChange();
}

void TfrmVisuClients::Atteindre(const QString& texte) {
    // Every name starts with an empty text, so clearing the field would otherwise jump to the
    // first client.
    if (texte.isEmpty()) return;
    // The first match in list order wins, whatever the case: "du" reaches "DUPONT". Without a
    // match the selection does not move.
    for (const TClient& c : dm_->Liste())
        if (c.nom.startsWith(texte, Qt::CaseInsensitive)) {
            Positionner(c.id);
            return;
        }
}

void TfrmVisuClients::detail(int mode) {
    // Viewing is allowed without write access; creating and modifying are not.
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (mode != 0 && id == -1) return;
    dm_->Positionner(id);
    QString nom;
    std::int64_t client = id;
    if (TfrmDetailClient::ShowCreateModal(*dm_, mode, nom, q("CLIENT"), true, Currency(), client, this) == mrOk) {
        // The list is read before positioning, as a client just created has no row until then.
        // `client` holds its new id in creation and the selected id otherwise.
        Actualiser();
        Positionner(client);
    }
}

// Print and Preview both show the list as selected in the preview, from where it prints.
void TfrmVisuClients::Print() { Preview(); }

void TfrmVisuClients::Preview() {
    dm_->PreparerEdition(std::max(0, cbSelection->currentIndex()));
    auto r = CreerListeClients(dm_->tqListeClients, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                cbSelection->currentText(), NbDecimales);
    report::ui::preview(*r, this);
}

void TfrmVisuClients::Add() { detail(0); }
void TfrmVisuClients::Modify() { detail(1); }
void TfrmVisuClients::View() { detail(2); }

void TfrmVisuClients::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    // A client with mémoires is not deleted. The test repeats the one that enables the action, as
    // the state may have changed since.
    if (id == -1 || dm_->ClientADesMemoires(id)) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer ce client?"), mtWarning, mbYesNo, 0) != mrYes) return;
    // The list then shows the client that followed (the one before when it was the last).
    const std::int64_t voisin = GetIdSuivant();
    const TResultatClient r = dm_->Supprimer(id);
    if (!r.sauve) {
        MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        return;
    }
    // RefreshData selects the module's current client again, so the module must leave the deleted
    // id before the list is read.
    dm_->Positionner(voisin);
    Actualiser();
    Positionner(voisin);
    dsGrilleVisuDataChange();
}

void TfrmVisuClients::dsGrilleVisuDataChange() {
    // Without a module the id is -1, which also stops the last condition below before it uses dm_.
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && id != -1);
    ActionVisualiser->setEnabled(id != -1);
    ActionImprimer->setEnabled(id != -1);
    ActionSupprimer->setEnabled(ecriture && id != -1 && !dm_->ClientADesMemoires(id));
}

}  // namespace qor::pilvo::revenues
