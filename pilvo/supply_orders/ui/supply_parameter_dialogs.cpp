/*
 * Runs the small dialogs that create, modify or view one supply parameter or one article. Executer
 * of the base class drives them all: it sets the access and title, prefills a creation or loads
 * the current row, runs the dialog and gives back the new id. ControlerEcran checks the input,
 * saves it and turns the expected failures into messages that keep the dialog open. Each derived
 * dialog adds its fields and its own chargerChamps, controler and enregistrer. They share the data
 * module's tqInfos row and its fingerprint, which is loaded before the fields and dropped when the
 * dialog closes. The series and article dialogs can also create a missing signatory or VAT rate on
 * the way.
 */
#include "pilvo/supply_orders/ui/supply_parameter_dialogs.h"

#include <QFormLayout>
#include <QRegularExpressionValidator>
#include <initializer_list>
#include <utility>
#include <QVBoxLayout>

#include "framework/amount_decimals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::supply_orders {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

// The captions and messages of a parameter's dialog, told by the parameter's name: "d'un signataire" in the
// captions, "Le signataire" (feminine or not) in the messages of a row changed or deleted by another user.
TTextesDetail textes(const char* objet, const char* sujet, bool feminin, const char* existe) {
    // The feminine adds an "e" to the participles: "La série" gives "La série a été modifiée", "Le
    // message" gives "Le message a été modifié".
    const QString accord = feminin ? q("e") : QString();
    // The texts are matched to the fields of TTextesDetail by position, so their order must follow
    // that of the structure.
    return {q("Création ") + q(objet),
            q("Modification ") + q(objet),
            q("Visualisation ") + q(objet),
            q(sujet) + q(" a été modifié") + accord + q(" !\rVoulez-vous éditer ses nouvelles valeurs ?"),
            q(sujet) + q(" a été supprimé") + accord + q(" par un autre utilisateur !\rPensez à rafraîchir votre affichage."),
            q(existe)};
}

// The limit also cuts a text put in by setText, not only what is typed, so it must not be shorter
// than the values the column can hold.
QLineEdit* champ(QWidget* parent, const char* nom, int longueur) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(longueur);
    return e;
}

// The suite's amount field, kept to the year's decimals as it is typed.
TNombreCurrency* montantSaisi(QWidget* parent, const char* nom) {
    auto* e = new TNombreCurrency(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->SetValue(Currency());
    return e;
}

// The dialog's fields in a form, each with its caption (empty for a check box that carries its own).
void formulaire(QWidget* panel, std::initializer_list<std::pair<const char*, QWidget*>> lignes) {
    // The layout is installed on the panel, which owns it from then on. A null caption must be
    // replaced by an empty string, because q cannot convert it into a label.
    auto* f = new QFormLayout(panel);
    for (const auto& [legende, widget] : lignes) f->addRow(legende ? q(legende) : QString(), widget);
}

// Reads the row held by tqInfos, so it belongs in chargerChamps, which chargerValeurs calls after
// the state check and the fingerprint.
QString info(Tdmapprovisionnement& dm, const char* colonne) {
    return dm.tqInfos.FieldByName(QString::fromLatin1(colonne)).AsString();
}

template <class T, class... A>
int executer(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id, A... a) {
    // The dialog lives for this call only. Whatever the caller needs comes back through the result
    // and id, and id changes only after a creation that was saved.
    T d(dm, a...);
    return d.Executer(mode, texte, id);
}

}  // namespace

// Lets through at most three digits, then a point or a comma with up to two decimals: "19,6",
// "100.00" and an empty field pass, "1000" and "5,555" do not. This limits the typing only; the
// value itself is checked when it is saved or added. The validator belongs to the field and goes
// with it.
void FiltrerSaisieTaux(QLineEdit* taux) {
    taux->setValidator(new QRegularExpressionValidator(QRegularExpression(q("^\\d{0,3}([.,]\\d{0,2})?$")), taux));
}

TfrmDetailParamAppro::TfrmDetailParamAppro(Tdmapprovisionnement& dm, TParametre p, TTextesDetail t, int aide,
                                           QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), p_(p), textes_(std::move(t)) {
    SetHelpContext(aide);
}

// The article dialog overrides this method and the next, because its row is an article and not one
// of the TParametre tables.
int TfrmDetailParamAppro::etatCourant() { return dm_.InfosParametreCourantInchange(p_); }
void TfrmDetailParamAppro::chargerEmpreinte() { dm_.ChargerEmpreinteParametre(p_); }

// Answers mrYes when the fields are filled and the dialog can be shown, mrCancel otherwise. States
// 2 and -1 are both reported as a deleted row, and state 1 asks whether to go on with the new
// values.
int TfrmDetailParamAppro::chargerValeurs() {
    const int etat = etatCourant();
    if (etat == 2 || etat == -1) {
        MessageDlgQOR(textes_.supprimee, mtWarning, mbOKOnly, 0);
        return mrCancel;
    }
    if (etat == 1 && MessageDlgQOR(textes_.modifiee, mtWarning, mbYesNo, 0) != mrYes) return mrCancel;
    // The fingerprint is taken only once the user has agreed to go on, and just before the fields
    // are filled, so that both describe the same row.
    chargerEmpreinte();
    chargerChamps();
    return mrYes;
}

// Runs the dialog in mode 0 (creation), 1 (modification) or 2 (view) and answers mrOk or mrCancel,
// nothing else. The caller's id is written only when a creation was saved; in the other cases it
// keeps its value.
int TfrmDetailParamAppro::Executer(int mode, const QString& texte, std::int64_t& id) {
    if (mode < 0 || mode > 2) return mrCancel;
    mode_ = mode;
    SetFormAcces(mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation);
    // Applied before the values are loaded, so that a chargerChamps can still disable a field
    // afterwards, as the service code dialog does with its code. In the other order the access
    // could enable that field again.
    AppliquerFormAcces();
    setWindowTitle(mode == 0 ? textes_.creation : mode == 1 ? textes_.modification : textes_.visualisation);
    if (mode == 0) {
        preRemplir(texte);
    } else if (chargerValeurs() != mrYes) {
        // The user has already had the message about the deleted or changed row, so the dialog is
        // not shown at all.
        return mrCancel;
    }
    const int r = ExecuterDialogue(*this);
    // The data module outlives the dialog, so the fingerprint is dropped after OK and after cancel
    // alike and cannot be compared with another row later.
    dm_.OublierEmpreinteParametre();
    // id_ was set by ControlerEcran when the save went through.
    if (r == mrOk && mode == 0) id = id_;
    return r == mrOk ? mrOk : mrCancel;
}

// Answers true only when the input was accepted and saved. On false the dialog stays open with the
// user's input, so that it can be corrected.
bool TfrmDetailParamAppro::ControlerEcran() {
    const QString refus = controler();
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    try {
        // The duplicate is recognised here, from the key violation the save raises, and not by a
        // search beforehand. This also covers a row added by another user while the dialog was
        // open.
        id_ = enregistrer(mode_ == 0);
    } catch (const EDBKeyViolation&) {
        MessageDlgQOR(textes_.existe, mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EMontantDecimales& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EDBMAJImpossible&) {
        MessageDlgQOR(concurrence_, mtWarning, mbOKOnly, 0);
        // The row has changed under the dialog, so saving again from the same fields is closed
        // off; the user can only leave and reopen it.
        btOk->setEnabled(false);
        return false;
    } catch (const std::exception&) {
        // Anything else (a failed commit, a lost connection) is logged under the dialog's name and goes
        // on to the program's error handler, which rolls back and tells the user.
        QString classe = QString::fromLatin1(metaObject()->className());
        // className gives the qualified name, and the log keeps what follows the last colon:
        // "qor::pilvo::supply_orders::TfrmDetailSerie" becomes "TfrmDetailSerie". Without a colon,
        // lastIndexOf gives -1 and the whole name is kept.
        classe = classe.mid(classe.lastIndexOf(QLatin1Char(':')) + 1);
        dm_.Main().Log('I', debutJournalEchec() + ExceptionText(std::current_exception()),
                       classe + QStringLiteral(".ValiderSaisie"));
        // The exception goes on after being logged, so the caller does not get a plain refusal for
        // a failure the user cannot correct.
        throw;
    }
    return true;
}

// ---- one label ----

TfrmDetailLibelle::TfrmDetailLibelle(Tdmapprovisionnement& dm, TParametre p, TTextesDetail t, int aide, int longueur,
                                     QWidget* owner)
    : TfrmDetailParamAppro(dm, p, std::move(t), aide, owner), p_(p) {
    edLibelle = champ(PanelDetail, "edLibelle", longueur);
    formulaire(PanelDetail, {{"Libellé", edLibelle}});
}

void TfrmDetailLibelle::chargerChamps() { edLibelle->setText(info(dm_, "LIBELLE")); }

// One dialog class serves three tables, told apart by p_. A creation returns the new id, a
// modification the id of the current parameter. The default branch is the recipient, so another
// parameter given to this class needs its own case or it would be saved as a recipient.
std::int64_t TfrmDetailLibelle::enregistrer(bool creation) {
    const QString l = edLibelle->text();
    switch (p_) {
        case TParametre::PointLivraison:
            if (creation) return dm_.AjouterPointLivraison(l);
            dm_.ModifierPointLivraison(l);
            break;
        case TParametre::Message:
            if (creation) return dm_.AjouterMessage(l);
            dm_.ModifierMessage(l);
            break;
        default:
            if (creation) return dm_.AjouterDestinataire(l);
            dm_.ModifierDestinataire(l);
            break;
    }
    return dm_.GetParamCourant();
}

// The two numbers handed to the base are the help context and the longest label accepted: 30
// characters here and for a recipient, 60 for a message.
TfrmDetailLivraison::TfrmDetailLivraison(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailLibelle(dm, TParametre::PointLivraison,
                        textes("d'un point de livraison", "Le point de livraison", false,
                               "Ce point de livraison existe déjà. Précisez un autre point de livraison ou annulez la saisie."),
                        622, 30, owner) {
    setObjectName(q("frmDetailLivraison"));
}
int TfrmDetailLivraison::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id) {
    return executer<TfrmDetailLivraison>(dm, mode, texte, id);
}

TfrmDetailMessage::TfrmDetailMessage(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailLibelle(dm, TParametre::Message,
                        textes("d'un message temporel", "Le message", false,
                               "Ce message existe déjà. Précisez un autre message ou annulez la saisie."),
                        624, 60, owner) {
    setObjectName(q("frmDetailMessage"));
}
int TfrmDetailMessage::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id) {
    return executer<TfrmDetailMessage>(dm, mode, texte, id);
}

TfrmDetailDestinataire::TfrmDetailDestinataire(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailLibelle(dm, TParametre::Destinataire,
                        textes("d'un destinataire", "Le destinataire", false,
                               "Ce destinataire existe déjà. Précisez un autre destinataire ou annulez la saisie."),
                        628, 30, owner) {
    setObjectName(q("frmDetailDestinataire"));
}
int TfrmDetailDestinataire::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id) {
    return executer<TfrmDetailDestinataire>(dm, mode, texte, id);
}

// ---- signatory ----

TfrmDetailSignataire::TfrmDetailSignataire(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailParamAppro(dm, TParametre::Signataire,
                           textes("d'un signataire", "Le signataire", false,
                                  "Ce signataire existe déjà. Précisez un autre nom ou annulez la saisie."),
                           626, owner) {
    setObjectName(q("frmDetailSignataire"));
    // The name has the same limit of 30 as the signatory combos of the series dialog, so a name
    // typed there fits here when it is handed over for creation.
    edNom = champ(PanelDetail, "edNom", 30);
    edGrade = champ(PanelDetail, "edGrade", 20);
    formulaire(PanelDetail, {{"Nom", edNom}, {"Grade", edGrade}});
}
void TfrmDetailSignataire::chargerChamps() {
    edNom->setText(info(dm_, "NOM"));
    edGrade->setText(info(dm_, "GRADE"));
}
std::int64_t TfrmDetailSignataire::enregistrer(bool creation) {
    if (creation) return dm_.AjouterSignataire(edNom->text(), edGrade->text());
    dm_.ModifierSignataire(edNom->text(), edGrade->text());
    return dm_.GetParamCourant();
}
int TfrmDetailSignataire::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id) {
    return executer<TfrmDetailSignataire>(dm, mode, texte, id);
}

// ---- service code ----

TfrmDetailCodeService::TfrmDetailCodeService(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailParamAppro(dm, TParametre::CodeService,
                           textes("d'un code service", "Le code service", false,
                                  "Ce code service existe déjà. Précisez un autre code service ou annulez la saisie."),
                           637, owner) {
    setObjectName(q("frmDetailCodeService"));
    edCode = champ(PanelDetail, "edCode", 10);
    edLibelle = champ(PanelDetail, "edLibelle", 30);
    formulaire(PanelDetail, {{"Code", edCode}, {"Libellé", edLibelle}});
}
void TfrmDetailCodeService::chargerChamps() {
    edCode->setText(info(dm_, "CODE_SERVICE"));
    edLibelle->setText(info(dm_, "LIBELLE_SERVICE"));
    // The code is fixed once the row exists and only the label can be changed. The disabled field
    // still gives its text to ModifierCodeService.
    edCode->setEnabled(false);
}
QString TfrmDetailCodeService::controler() {
    // The search runs only for a creation with a code that is not blank, and 0 means that the code
    // was found. A modification must skip it, since it would find its own row.
    const bool existe = mode_ == 0 && !edCode->text().trimmed().isEmpty() && dm_.InfosCodeServiceRecherche(edCode->text()) == 0;
    return ControlerCodeService(edCode->text(), edLibelle->text(), existe);
}
std::int64_t TfrmDetailCodeService::enregistrer(bool creation) {
    if (creation) return dm_.AjouterCodeService(edCode->text(), edLibelle->text());
    dm_.ModifierCodeService(edCode->text(), edLibelle->text());
    return dm_.GetParamCourant();
}
int TfrmDetailCodeService::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id) {
    return executer<TfrmDetailCodeService>(dm, mode, texte, id);
}

// ---- VAT rate ----

TfrmDetailTVA::TfrmDetailTVA(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailParamAppro(dm, TParametre::TauxTVA,
                           textes("d'un taux de TVA", "Le taux de TVA", false,
                                  "Ce taux existe déjà. Précisez un autre taux ou annulez la saisie."),
                           630, owner) {
    setObjectName(q("frmDetailTVA"));
    // Six characters are just enough for the longest rate the filter accepts, such as "100.00".
    edTaux = champ(PanelDetail, "edTaux", 6);
    FiltrerSaisieTaux(edTaux);
    formulaire(PanelDetail, {{"Taux (%) de TVA", edTaux}});
}
void TfrmDetailTVA::chargerChamps() {
    // Shown with two decimals whatever the stored precision: a rate of 20 appears as "20.00".
    edTaux->setText(dm_.tqInfos.FieldByName(q("TAUX")).AsCurrency().toString(2));
}
std::int64_t TfrmDetailTVA::enregistrer(bool creation) {
    // The rate goes to the data module as typed, with a comma or a point.
    if (creation) return dm_.AjouterTauxTVA(edTaux->text());
    dm_.ModifierTauxTVA(edTaux->text());
    return dm_.GetParamCourant();
}
int TfrmDetailTVA::ShowCreateModal(Tdmapprovisionnement& dm, int mode, std::int64_t& id) {
    return executer<TfrmDetailTVA>(dm, mode, QString(), id);
}

// ---- special operation ----

TfrmDetailOperation::TfrmDetailOperation(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailParamAppro(dm, TParametre::Operation,
                           textes("d'une opération particulière", "L'opération", true,
                                  "Ce code d'opération existe déjà. Précisez un autre code ou annulez la saisie."),
                           632, owner) {
    setObjectName(q("frmDetailOperation"));
    setWindowTitle(q("Fiche détail des opérations particulières"));
    edCode = champ(PanelDetail, "edCode", 5);
    edLibelle = champ(PanelDetail, "edLibelle", 30);
    edCommentaire = champ(PanelDetail, "edCommentaire", 60);
    edMontant = montantSaisi(PanelDetail, "edMontant");
    formulaire(PanelDetail, {{"Code opération", edCode},
                             {"Libellé", edLibelle},
                             {"Commentaire", edCommentaire},
                             {"Montant", edMontant}});
}
// The check and the save both read the amount through this method, so what is saved is the value
// that was checked.
Currency TfrmDetailOperation::montant() const {
    return edMontant->GetValue();
}
void TfrmDetailOperation::chargerChamps() {
    edCode->setText(info(dm_, "CODE"));
    edLibelle->setText(info(dm_, "LIBELLE"));
    edCommentaire->setText(info(dm_, "COMMENTAIRE"));
    // Read as a Currency rather than through info, so the amount does not pass through a text form
    // on its way to the field.
    edMontant->SetValue(dm_.tqInfos.FieldByName(q("MONTANT")).AsCurrency());
}
QString TfrmDetailOperation::controler() { return ControlerOperation(edCode->text(), edLibelle->text(), montant()); }
std::int64_t TfrmDetailOperation::enregistrer(bool creation) {
    if (creation) return dm_.AjouterOperation(edCode->text(), edLibelle->text(), edCommentaire->text(), montant());
    dm_.ModifierOperation(edCode->text(), edLibelle->text(), edCommentaire->text(), montant());
    return dm_.GetParamCourant();
}
int TfrmDetailOperation::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id) {
    return executer<TfrmDetailOperation>(dm, mode, texte, id);
}

// ---- series ----

TfrmDetailSerie::TfrmDetailSerie(Tdmapprovisionnement& dm, QWidget* owner)
    : TfrmDetailParamAppro(dm, TParametre::Serie,
                           textes("d'une série", "La série", true,
                                  "Cette série existe déjà. Précisez un autre code ou annulez la saisie."),
                           634, owner) {
    setObjectName(q("frmDetailSerie"));
    edCode = champ(PanelDetail, "edCode", 3);
    edLibelle = champ(PanelDetail, "edLibelle", 30);
    seNbExemplaires = new QSpinBox(PanelDetail);
    seNbExemplaires->setObjectName(q("seNbExemplaires"));
    // At least one copy is required, so the spin box cannot hand a zero to the save.
    seNbExemplaires->setRange(1, 99999);
    seNbExemplaires->setValue(1);
    cbEngagement = new QCheckBox(q("Avec engagement"), PanelDetail);
    cbEngagement->setObjectName(q("cbEngagement"));
    cbDateLivraison = new QCheckBox(q("Date de livraison"), PanelDetail);
    cbDateLivraison->setObjectName(q("cbDateLivraison"));
    cbSignataire1 = new QComboBox(PanelDetail);
    cbSignataire1->setObjectName(q("cbSignataire1"));
    cbSignataire2 = new QComboBox(PanelDetail);
    cbSignataire2->setObjectName(q("cbSignataire2"));
    for (QComboBox* c : {cbSignataire1, cbSignataire2}) {
        // The combo completes the typed text itself, so that the entry selected is always the one
        // whose name is shown.
        BrancherRechercheCombo(c);
        c->lineEdit()->setMaxLength(30);
        // Leaving the text selects the signatory shown, or offers to create it.
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guarded([this, c] { quitterSignataire(c); }));
    }
    lbServices = new QListWidget(PanelDetail);
    lbServices->setObjectName(q("lbServices"));
    formulaire(PanelDetail, {{"Code", edCode},
                             {"Libellé", edLibelle},
                             {"Nb ex. internes", seNbExemplaires},
                             {nullptr, cbEngagement},
                             {nullptr, cbDateLivraison},
                             {"Signataire 1", cbSignataire1},
                             {"Signataire 2", cbSignataire2},
                             {"Services autorisés", lbServices}});
    // Both lists must be filled before Executer loads the row, because chargerChamps selects the
    // signatories and ticks the services among the entries already there.
    remplirSignataires();
    services_ = dm_.RemplirListBoxServices();
    for (const TLigneComboAppro& s : services_) {
        auto* it = new QListWidgetItem(s.texte, lbServices);
        // The service id travels with the item: chargerChamps compares it with the services of the
        // series, and coches returns it for the save.
        it->setData(Qt::UserRole, s.id);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
}

// Fills both combos and leaves them without a selection, so a caller that refills them during
// input must put back what they showed.
void TfrmDetailSerie::remplirSignataires() {
    for (QComboBox* c : {cbSignataire1, cbSignataire2}) {
        c->clear();
        for (const TLigneComboAppro& s : dm_.RemplirComboSignataire()) c->addItem(s.texte, s.id);
        c->setCurrentIndex(-1);
    }
}

// An empty id, or one that is no longer in the list, leaves the combo without a selection.
void TfrmDetailSerie::selectionnerSignataire(QComboBox* combo, const QString& id) {
    combo->setCurrentIndex(id.isEmpty() ? -1 : combo->findData(id));
}

// Finds the entry from the text shown, not from the current index, which may still belong to an
// earlier choice. The whole name must match, but not its case: "le directeur" finds "Le
// Directeur". Answers -1 for a blank text or an unknown name.
int TfrmDetailSerie::signataireAffiche(const QComboBox* combo) {
    const QString t = combo->currentText().trimmed();
    return t.isEmpty() ? -1 : combo->findText(t, Qt::MatchFixedString);
}


// Called when a signatory's text is left. A known name is selected; an unknown one can be created
// on the spot, after which both combos are refilled and the other one gets back what it showed.
void TfrmDetailSerie::quitterSignataire(QComboBox* combo) {
    if (quitteSignataire_) return;  // the question below takes the focus: leaving once is enough
    const QString t = combo->currentText().trimmed();
    const int i = signataireAffiche(combo);
    {
        const QSignalBlocker b(combo);
        combo->setCurrentIndex(i);
        // Selecting index -1 empties the text of an editable combo, so the typed name is put back
        // for the question and for the user to correct.
        if (i < 0) combo->lineEdit()->setText(t);
    }
    // There is nothing to ask for a known name or an empty field, and a view must not create
    // anything.
    if (i >= 0 || t.isEmpty() || mode_ == 2) return;
    quitteSignataire_ = true;
    // Clears the flag on every way out, including the early returns below and an exception from
    // the signatory dialog. Left set, it would turn off this handler for the rest of the dialog.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{quitteSignataire_};
    if (MessageDlgQOR(q("Ce signataire n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    std::int64_t id = -1;
    if (TfrmDetailSignataire::ShowCreateModal(dm_, 0, t, id) != mrOk || id < 0) return;
    QComboBox* autre = combo == cbSignataire1 ? cbSignataire2 : cbSignataire1;
    // The other combo is noted before the refill, which clears both: its id when its text is a
    // known signatory, otherwise the bare text, so that an unfinished name is not lost.
    const int a = signataireAffiche(autre);
    const QString autreId = a >= 0 ? autre->itemData(a).toString() : QString();
    const QString autreTexte = autre->currentText();
    remplirSignataires();
    // Selected by the new id rather than by name, since the user may have changed the name in the
    // signatory dialog.
    selectionnerSignataire(combo, QString::number(id));
    if (!autreId.isEmpty())
        selectionnerSignataire(autre, autreId);
    else
        autre->lineEdit()->setText(autreTexte);
}

// A new series starts with the commitment box ticked, and engagementCharge_ takes the same value,
// so the starting state does not count as a change. The text received is not used.
void TfrmDetailSerie::preRemplir(const QString&) {
    cbEngagement->setChecked(true);
    engagementCharge_ = true;
}

void TfrmDetailSerie::chargerChamps() {
    edCode->setText(info(dm_, "CODE").trimmed());
    edLibelle->setText(info(dm_, "LIBELLE"));
    // Keeps the stored value apart from the check box, so that controler can pass both and a
    // change of the box can be seen. Only "O" counts as yes.
    engagementCharge_ = info(dm_, "ENGAGEMENT") == QLatin1String("O");
    cbEngagement->setChecked(engagementCharge_);
    seNbExemplaires->setValue(dm_.tqInfos.FieldByName(q("NB_EXEMPLAIRES")).AsInteger());
    cbDateLivraison->setChecked(info(dm_, "DATE_LIVRAISON") == QLatin1String("O"));
    selectionnerSignataire(cbSignataire1, info(dm_, "SIGNATAIRE1_ID"));
    selectionnerSignataire(cbSignataire2, info(dm_, "SIGNATAIRE2_ID"));
    // Emptied before each load, so nothing from an earlier row is left when the list is handed to
    // ModifierSerie.
    caches_.clear();
    const QStringList cochees = dm_.CocherListBoxServicesSerieCourante(services_, caches_);
    for (int i = 0; i < lbServices->count(); ++i) {
        QListWidgetItem* it = lbServices->item(i);
        // Each item is set one way or the other, so the result does not depend on the boxes'
        // previous state.
        it->setCheckState(cochees.contains(it->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Gives the ids of the ticked services in the order of the list; controler needs only their
// number, the save the ids themselves.
QStringList TfrmDetailSerie::coches() const {
    QStringList l;
    for (int i = 0; i < lbServices->count(); ++i)
        if (lbServices->item(i)->checkState() == Qt::Checked) l << lbServices->item(i)->data(Qt::UserRole).toString();
    return l;
}

QString TfrmDetailSerie::controler() {
    // Each signatory is the entry whose name is shown, whatever was selected before the text changed.
    const int s1 = signataireAffiche(cbSignataire1);
    const int s2 = signataireAffiche(cbSignataire2);
    // Waiting orders are searched only for an existing series; a creation has no current row to
    // ask about.
    const bool enAttente = mode_ == 1 && dm_.ExisteApprosEnAttente(dm_.GetParamCourant());
    const QString refus = ControlerSerie(edCode->text(), edLibelle->text(), s1, s2, cbEngagement->isChecked(),
                                         static_cast<int>(coches().size()), mode_ == 1, engagementCharge_, enAttente);
    // The general checks speak first, so the message about the second signatory appears only when
    // nothing else is wrong.
    if (!refus.isEmpty()) return refus;
    // A second name that is no signatory is not dropped silently.
    if (s2 < 0 && !cbSignataire2->currentText().trimmed().isEmpty())
        return q("Vous devez sélectionner une valeur pour le champ \"Signataire 2\".");
    return {};
}

std::int64_t TfrmDetailSerie::enregistrer(bool creation) {
    // Looked up by the shown names again, as in controler, so the signatories saved are the ones
    // that were checked.
    const int i1 = signataireAffiche(cbSignataire1);
    const int i2 = signataireAffiche(cbSignataire2);
    // A missing signatory is passed as the word NULL, not as an empty string; tauxChoisi follows
    // the same convention for the rate.
    const QString s1 = i1 >= 0 ? cbSignataire1->itemData(i1).toString() : q("NULL");
    const QString s2 = i2 >= 0 ? cbSignataire2->itemData(i2).toString() : q("NULL");
    if (creation)
        return dm_.AjouterSerie(edCode->text(), edLibelle->text(), cbEngagement->isChecked(), seNbExemplaires->value(),
                                cbDateLivraison->isChecked(), s1, s2, coches());
    // Unlike a creation, a modification also hands over caches_, as it was left by the loading of
    // the row.
    dm_.ModifierSerie(edCode->text(), edLibelle->text(), cbEngagement->isChecked(), seNbExemplaires->value(),
                      cbDateLivraison->isChecked(), s1, s2, coches(), caches_);
    return dm_.GetParamCourant();
}

int TfrmDetailSerie::ShowCreateModal(Tdmapprovisionnement& dm, int mode, std::int64_t& id) {
    return executer<TfrmDetailSerie>(dm, mode, QString(), id);
}

// ---- article ----

TfrmDetailArticle::TfrmDetailArticle(Tdmapprovisionnement& dm, int niveauParam, QWidget* owner)
    : TfrmDetailParamAppro(dm, TParametre::TauxTVA,
                           textes("d'un article", "L'article", false,
                                  "Cet article existe déjà (Libellé + Référence). Précisez un autre article ou annulez la saisie."),
                           322, owner),
      niveauParam_(niveauParam) {
    setObjectName(q("frmDetailArticle"));
    concurrence_ += QLatin1Char('.');
    edLibelle = champ(PanelDetail, "edLibelle", 30);
    edReference = champ(PanelDetail, "edReference", 15);
    edReference->setToolTip(q("Référence de l'article chez le fournisseur"));
    edUnite = champ(PanelDetail, "edUnite", 30);
    edPrix = montantSaisi(PanelDetail, "edPrix");
    cbTaux = new QComboBox(PanelDetail);
    cbTaux->setObjectName(q("cbTaux"));
    // Editable so that a rate not yet in the list can be typed; quitterTaux then decides what
    // becomes of it.
    cbTaux->setEditable(true);
    cbTaux->lineEdit()->setMaxLength(6);
    FiltrerSaisieTaux(cbTaux->lineEdit());
    formulaire(PanelDetail, {{"Article", edLibelle},
                             {"Référence", edReference},
                             {"Unité", edUnite},
                             {"Prix Unitaire", edPrix},
                             {"Taux (%) de TVA", cbTaux}});
    remplirTaux();
    connect(cbTaux->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { quitterTaux(); }));
}

// Each rate is written with two decimals, so "5.5" is listed as "5.50". quitterTaux uses the same
// form to find a rate it has just added, so the two must stay alike. The combo is left without a
// selection.
void TfrmDetailArticle::remplirTaux() {
    taux_ = dm_.RemplirComboTVA();
    cbTaux->clear();
    for (const TLigneComboAppro& t : taux_)
        cbTaux->addItem(Currency::parseDecimal(t.texte).value_or(Currency()).toString(2), t.id);
    cbTaux->setCurrentIndex(-1);
}

// Called when the rate's text is left. An empty text is accepted as no rate, and a text found in
// the list selects its entry. Anything else is either created, after a question, or erased, so no
// unknown rate stays in the field.
void TfrmDetailArticle::quitterTaux() {
    const QString t = cbTaux->currentText().trimmed();
    if (t.isEmpty()) return;
    const int i = cbTaux->findText(t, Qt::MatchFixedString);
    if (i >= 0) {
        cbTaux->setCurrentIndex(i);
        return;
    }
    // A rate that does not exist yet is a supply parameter: only a user who may change those creates it.
    if (niveauParam_ != fmReadWrite) {
        cbTaux->setEditText(QString());
        return;
    }
    if (MessageDlgQOR(q("Ce taux n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) != mrYes) {
        cbTaux->setEditText(QString());
        return;
    }
    // Checked before the data module is called. The user gets the same general message whether the
    // check or the insertion refuses the rate.
    if (!ControlerTauxTVA(t).isEmpty()) {
        MessageDlgQOR(q("Impossible d'ajouter ce taux de TVA."), mtWarning, mbOKOnly, 0);
        cbTaux->setEditText(QString());
        return;
    }
    try {
        dm_.AjouterTauxTVA(t);
    } catch (const EQorError&) {
        MessageDlgQOR(q("Impossible d'ajouter ce taux de TVA."), mtWarning, mbOKOnly, 0);
    }
    // The list is read again even when the insertion failed, so a rate that is in the base after
    // all can still be selected.
    remplirTaux();
    // The typed text is brought to the form of the list: "5,5" becomes "5.5", is read as a number
    // and written "5.50", then searched for. If it cannot be read or is not found, no rate is
    // selected.
    const auto lu = Currency::parseDecimal(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
    cbTaux->setCurrentIndex(lu ? cbTaux->findText(lu->toString(2)) : -1);
}

// The index counts only if the text still matches its entry, because editing the text of a combo
// does not move its index. With "20.00" selected and the text then erased, the index is unchanged
// but the result is "NULL".
QString TfrmDetailArticle::tauxChoisi() const {
    const int i = cbTaux->currentIndex();
    return i >= 0 && cbTaux->currentText().trimmed() == cbTaux->itemText(i) ? cbTaux->itemData(i).toString() : q("NULL");
}

// These two take the place of the parameter versions, so the TauxTVA given to the base constructor
// plays no part in loading an article.
int TfrmDetailArticle::etatCourant() { return dm_.InfosArticleCourantInchangees(); }
void TfrmDetailArticle::chargerEmpreinte() { dm_.ChargerEmpreinteArticle(); }

void TfrmDetailArticle::chargerChamps() {
    edLibelle->setText(info(dm_, "LIBELLE"));
    edReference->setText(info(dm_, "REFERENCE"));
    edUnite->setText(info(dm_, "UNITE"));
    edPrix->SetValue(dm_.tqInfos.FieldByName(q("PRIX_UNITAIRE")).AsCurrency());
    // An article whose TVA_ID matches no entry is shown without a rate.
    cbTaux->setCurrentIndex(cbTaux->findData(info(dm_, "TVA_ID")));
    // The article's id is kept from the row itself, because enregistrer needs it for the update;
    // the parameter dialogs ask GetParamCourant instead.
    id_ = dm_.tqInfos.FieldByName(q("ARTICLE_ID")).AsLargeInt();
}

QString TfrmDetailArticle::controler() {
    const Currency prix = edPrix->GetValue();
    // Stays empty when the text matches no listed rate, which lets ControlerArticle tell a missing
    // rate from a rate of zero.
    std::optional<Currency> taux;
    const int i = cbTaux->findText(cbTaux->currentText().trimmed(), Qt::MatchFixedString);
    if (i >= 0) taux = Currency::parseDecimal(cbTaux->itemText(i));
    return ControlerArticle(edLibelle->text(), edReference->text(), prix, taux);
}

std::int64_t TfrmDetailArticle::enregistrer(bool creation) {
    const Currency prix = edPrix->GetValue();
    if (creation) return dm_.AjouterArticle(edLibelle->text(), edReference->text(), edUnite->text(), prix, tauxChoisi());
    dm_.ModifierArticle(id_, edLibelle->text(), edReference->text(), edUnite->text(), prix, tauxChoisi(), true);
    // ControlerEcran stores this result back into id_, so a modification must return the same id.
    return id_;
}

int TfrmDetailArticle::ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id,
                                       int niveauParam) {
    // niveauParam is the user's level on the supply parameters, not on articles. It matters only
    // in quitterTaux, where a level below fmReadWrite erases an unknown rate instead of offering
    // to create it.
    TfrmDetailArticle d(dm, niveauParam);
    return d.Executer(mode, texte, id);
}

}  // namespace qor::pilvo::supply_orders
