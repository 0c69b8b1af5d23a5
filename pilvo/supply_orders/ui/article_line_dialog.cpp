/*
 * Lets the user enter or change one article line of a supply order, its price, rate, reference and
 * unit being taken from the catalogue or typed freely. The constructor builds the widgets, fills
 * both combos and then loads the line, so the signal handlers already run during that loading. OK
 * and "Appliquer" share one path: the rate is normalised, the fields are checked, the catalogue is
 * written if asked for, and the line is stored last. That order matters, since the line takes its
 * article id from the catalogue as it stands after the write. Combo positions and the loaded
 * catalogue vector share their indexes, and the article lookups depend on it.
 */
#include "pilvo/supply_orders/ui/article_line_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QValidator>

#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "pilvo/supply_orders/order_checks.h"
#include "pilvo/supply_orders/ui/supply_parameter_dialogs.h"

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
// Trims the text and takes a comma for a dot, so "5,5" and "5.5" give the same value. Text that
// cannot be parsed gives a default Currency and no error; cbTVAExit therefore looks at the text
// itself to recognise an empty field.
Currency lireTaux(const QString& texte) {
    return Currency::parseDecimal(QString(texte).trimmed().replace(QLatin1Char(','), QLatin1Char('.')))
        .value_or(Currency());
}

// A catalogue article as the combo shows it: two articles may share a label, never with one reference.
QString texteArticle(const TLigneArticle& a) { return a.libelle + q(" (") + a.reference + q(")"); }

// A typed article holds 30 characters, the catalogue's labels; an item's text, label and reference,
// may be longer, and so may what is typed on the way to it.
class SaisieArticle : public QValidator {
  public:
    explicit SaisieArticle(QComboBox* combo) : QValidator(combo), combo_(combo) {}
    // Short text is Acceptable rather than Intermediate even while unfinished or empty, because
    // QLineEdit emits editingFinished only for acceptable input and cbArticleExit hangs on that
    // signal. Past 30 characters the text must be the beginning of some item, whatever the case of
    // its letters: with an item of 40 characters its first 31 pass, while a 31st character that
    // fits no item is Invalid and the keystroke is refused.
    State validate(QString& texte, int&) const override {
        if (texte.size() <= kLongueurLibelle) return Acceptable;
        for (int i = 0; i < combo_->count(); ++i)
            if (combo_->itemText(i).startsWith(texte, Qt::CaseInsensitive)) return Acceptable;
        return Invalid;
    }

  private:
    static constexpr int kLongueurLibelle = 30;
    QComboBox* combo_;
};
}  // namespace

TDroitsAppro TDroitsAppro::DuUtilisateur(const SessionContext& session) {
    TDroitsAppro d;
    if (session.user) {
        d.articles = session.user->GetNiveauAcces(q("ActionApproArticles"));
        d.parametres = session.user->GetNiveauAcces(q("ActionParamAppro"));
    }
    return d;
}

// A missing module, or mode 1 without a line, gives mrCancel before any dialog is built, so the
// constructor may read the line in mode 1 without testing it. The result tells how the dialog was
// closed: lines confirmed by "Appliquer" have already gone to the callback when "Annuler" ends it
// with mrCancel.
int TfrmDetailLigneArticleAppro::ShowCreateModal(Tdmapprovisionnement* dm, int mode, TLigneArticle* ligne,
                                                 bool anticipe, const TAjoutLigne& ajouter, const TDroitsAppro& droits,
                                                 QWidget* owner) {
    if (!dm || (mode == 1 && !ligne)) return mrCancel;
    TfrmDetailLigneArticleAppro d(*dm, mode, ligne, anticipe, ajouter, droits, owner);
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

// The line pointer is kept, not copied: in mode 1 validerLigne writes through it, so the caller's
// line must outlive the dialog.
TfrmDetailLigneArticleAppro::TfrmDetailLigneArticleAppro(Tdmapprovisionnement& dm, int mode, TLigneArticle* ligne,
                                                         bool anticipe, TAjoutLigne ajouter,
                                                         const TDroitsAppro& droits, QWidget* owner)
    : TfrmModeleDetail(owner),
      dm_(dm),
      mode_(mode),
      ligne_(ligne),
      anticipe_(anticipe),
      ajouter_(std::move(ajouter)),
      droits_(droits),
      decimales_(dm.Session().nbDecimales) {
    setObjectName(q("frmDetailLigneArticleAppro"));
    construire();
    for (TNombreCurrency* e : {edQuantite, edPrixUnitaire, edTotal}) e->SetDecimalCount(decimales_);
    // A discount is a percentage with two decimals, whatever number of decimals the session uses
    // for the other numbers.
    edRemise->SetDecimalCount(2);
    edRemise->SetValue(Currency());
    remplirArticles();
    remplirTaux();
    cbTVA->setEditText(q("0.00"));
    if (mode_ == 0) {
        setWindowTitle(q("Création d'une nouvelle ligne article-approvisionnement"));
        // In creation the Enter key stores the line and goes on to the next one; in modification
        // OK stays the default button, as set by construire.
        btAppliquer->setDefault(true);
        btOk->setDefault(false);
        // The articles of an anticipated order always go to the catalogue: the next year's base
        // receives them by their catalogue rows.
        chkConserver->setChecked(anticipe_);
        chkConserver->setEnabled(!anticipe_ && droits_.Articles());
        cbArticle->setCurrentIndex(-1);
        cbArticle->setEditText(QString());
    } else {
        setWindowTitle(q("Modification d'une ligne article-approvisionnement"));
        // Finds the line's article by id, not by text. A free article carries the id -1, and the
        // test on >= 0 keeps it from matching a catalogue row; it is then shown by its label
        // alone.
        const int i = [&] {
            for (int k = 0; k < static_cast<int>(catalogue_.size()); ++k)
                if (catalogue_[k].articleId == ligne_->articleId && ligne_->articleId >= 0) return k;
            return -1;
        }();
        if (i >= 0) {
            // Changing the index runs afficherArticle, which fills price, rate, reference and unit
            // from the catalogue. The line's own values must therefore be set after this, as
            // below; set earlier, they would be replaced by the catalogue's.
            cbArticle->setCurrentIndex(i);
        } else {
            cbArticle->setCurrentIndex(-1);
            cbArticle->setEditText(ligne_->libelle);
        }
        cbArticle->setEnabled(false);
        edQuantite->SetValue(ligne_->quantite);
        edPrixUnitaire->SetValue(ligne_->prixUnitaire);
        edRemise->SetValue(ligne_->remise);
        cbTVA->setEditText(ligne_->tauxTva.toString(2));
        edObservation->setText(ligne_->observation);
        edReference->setText(ligne_->reference);
        edUnite->setText(ligne_->unite);
        // The numeric setters above recompute the total while the line's rate is not yet in place;
        // this last call uses all four values.
        CalculerTotal();
        btAppliquer->hide();
        // On an anticipated order the box is shown ticked and locked, so a change of the line also
        // goes through traiterConserverArticle; on any other order it is hidden and unticked, and
        // the catalogue is left alone.
        chkConserver->setVisible(anticipe_);
        chkConserver->setChecked(anticipe_);
        chkConserver->setEnabled(false);
    }
}

// What was read of a chosen article is the order dialog's module's: it goes with this dialog.
TfrmDetailLigneArticleAppro::~TfrmDetailLigneArticleAppro() { dm_.OublierEmpreinteParametre(); }

// Creates the widgets, with Qt parents that own them, and then connects the signals. Nothing is
// filled here, but every later change of a field, the constructor's included, can reach the
// handlers connected at the end.
void TfrmDetailLigneArticleAppro::construire() {
    auto* l = new QVBoxLayout(this);
    auto* gbArticle = new QGroupBox(q("Choix de l'article"), this);
    auto* fa = new QFormLayout(gbArticle);
    cbArticle = new QComboBox(gbArticle);
    cbArticle->setObjectName(q("cbArticle"));
    // The search helper has to come first: QComboBox::lineEdit() is null until a combo is
    // editable, and no line here makes this one editable itself.
    BrancherRechercheCombo(cbArticle);
    cbArticle->lineEdit()->setValidator(new SaisieArticle(cbArticle));
    chkConserver = new QCheckBox(q("A conserver"), gbArticle);
    auto* ligneArticle = new QHBoxLayout;
    ligneArticle->addWidget(cbArticle, 1);
    ligneArticle->addWidget(chkConserver);
    fa->addRow(q("Article"), ligneArticle);
    edReference = new QLineEdit(gbArticle);
    edReference->setMaxLength(15);
    edReference->setToolTip(q("Référence de l'article chez le fournisseur"));
    fa->addRow(q("Référence"), edReference);
    edUnite = new QLineEdit(gbArticle);
    edUnite->setMaxLength(30);
    fa->addRow(q("Unité"), edUnite);
    edPrixUnitaire = new TNombreCurrency(gbArticle);
    edPrixUnitaire->setObjectName(q("edPrixUnitaire"));
    fa->addRow(q("Prix Unitaire"), edPrixUnitaire);
    cbTVA = new QComboBox(gbArticle);
    cbTVA->setObjectName(q("cbTVA"));
    cbTVA->setEditable(true);
    // Enter must not turn typed text into an item: remplirTaux gives each item the id of its rate
    // as data, and tvaId hands that id on.
    cbTVA->setInsertPolicy(QComboBox::NoInsert);
    // Six characters are enough for "100.00".
    cbTVA->lineEdit()->setMaxLength(6);
    FiltrerSaisieTaux(cbTVA->lineEdit());
    fa->addRow(q("TVA (%)"), cbTVA);
    l->addWidget(gbArticle);

    auto* gbLigne = new QGroupBox(q("Ligne de commande"), this);
    auto* fl = new QFormLayout(gbLigne);
    edQuantite = new TNombreCurrency(gbLigne);
    edQuantite->setObjectName(q("edQuantite"));
    fl->addRow(q("Quantité"), edQuantite);
    edRemise = new TNombreCurrency(gbLigne);
    edRemise->setObjectName(q("edRemise"));
    fl->addRow(q("Remise (%)"), edRemise);
    edTotal = new TNombreCurrency(gbLigne);
    edTotal->setObjectName(q("edTotal"));
    edTotal->setReadOnly(true);
    fl->addRow(q("Total TTC"), edTotal);
    l->addWidget(gbLigne);

    auto* gbObservation = new QGroupBox(q("Observation"), this);
    auto* lo = new QVBoxLayout(gbObservation);
    edObservation = new QLineEdit(gbObservation);
    edObservation->setMaxLength(40);
    lo->addWidget(edObservation);
    l->addWidget(gbObservation);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btAppliquer = new QPushButton(q("Appliquer"), this);
    btOk = new QPushButton(q("OK"), this);
    btOk->setDefault(true);
    btAnnuler = new QPushButton(q("Annuler"), this);
    btAide = new QPushButton(q("Aide"), this);
    for (QPushButton* b : {btAppliquer, btOk, btAnnuler, btAide}) boutons->addWidget(b);
    l->addLayout(boutons);

    // The dialog closes only when Valider confirmed the line; after a refusal it stays open with
    // what was typed.
    connect(btOk, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Appliquer(); }));
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(325); }));
    connect(cbArticle, &QComboBox::currentIndexChanged, this, guarded([this] { afficherArticle(); }));
    connect(cbArticle->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { cbArticleExit(); }));
    // The result is dropped here because a refusal has already reset the field; confirmer runs the
    // same method and does use the result.
    connect(cbTVA->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { (void)cbTVAExit(); }));
    for (TNombreCurrency* e : {edQuantite, edPrixUnitaire, edRemise})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { CalculerTotal(); }));
}

// Reads the catalogue again and keeps the typed text, leaving no item selected. Items are added in
// the vector's order, so item 4 of the combo is catalogue_[4]; sorting or filtering one without
// the other would attach a line to the wrong article. Signals are blocked because clearing and
// refilling move the index, and afficherArticle would then wipe the fields.
void TfrmDetailLigneArticleAppro::remplirArticles() {
    const QSignalBlocker b(cbArticle);
    const QString texte = cbArticle->currentText();
    catalogue_ = dm_.RemplirComboArticles();
    cbArticle->clear();
    for (const TLigneArticle& a : catalogue_) cbArticle->addItem(texteArticle(a));
    cbArticle->setCurrentIndex(-1);
    cbArticle->setEditText(texte);
}

// Items are written with the same two-decimal format that cbTVAExit and tvaId search for, as both
// use findText on exact text. A stored "5,5" thus becomes an item that a typed "5.5" finds.
void TfrmDetailLigneArticleAppro::remplirTaux() {
    const QString texte = cbTVA->currentText();
    taux_ = dm_.RemplirComboTVA();
    cbTVA->clear();
    for (const TLigneComboAppro& t : taux_) cbTVA->addItem(lireTaux(t.texte).toString(2), t.id);
    cbTVA->setCurrentIndex(-1);
    cbTVA->setEditText(texte);
}

// The current index is not enough in an editable combo: it can still point to the last chosen item
// after the user has typed something else. The text must match too. If item 3 is chosen and its
// text then shortened to a label no item has, the first test fails, findText finds nothing, and -1
// marks a free article.
int TfrmDetailLigneArticleAppro::articleChoisi() const {
    const int i = cbArticle->currentIndex();
    if (i >= 0 && i < static_cast<int>(catalogue_.size()) && cbArticle->currentText() == cbArticle->itemText(i))
        return i;
    const int j = cbArticle->findText(cbArticle->currentText(), Qt::MatchExactly);
    return j >= 0 && j < static_cast<int>(catalogue_.size()) ? j : -1;
}

// Runs when the combo's index changes, by the user or by setCurrentIndex. It overwrites price,
// rate, reference and unit, so code that selects an item but must keep typed values blocks the
// combo's signals first, as traiterConserverArticle does.
void TfrmDetailLigneArticleAppro::afficherArticle() {
    const int i = cbArticle->currentIndex();
    if (i < 0 || i >= static_cast<int>(catalogue_.size())) {
        // With no catalogue article chosen there is nothing left to compare at a save, so what was
        // read of the former one is dropped.
        dm_.OublierEmpreinteParametre();
        edPrixUnitaire->SetValue(Currency());
        cbTVA->setEditText(q("0.00"));
        edReference->clear();
        edUnite->clear();
    } else {
        const TLigneArticle& a = catalogue_[static_cast<std::size_t>(i)];
        // "A conserver" updates this article: its save compares what is read of it now.
        dm_.ChargerEmpreinteArticle(a.articleId);
        edPrixUnitaire->SetValue(a.prixUnitaire);
        cbTVA->setEditText(a.tauxTva.toString(2));
        edReference->setText(a.reference);
        edUnite->setText(a.unite);
    }
    CalculerTotal();
}

Currency TfrmDetailLigneArticleAppro::taux() const { return lireTaux(cbTVA->currentText()); }

// The id comes from the item whose text equals the normalised rate. A rate without an item, such
// as "0.00" when the list has none, gives the word NULL, which goes to the catalogue write as the
// rate's id.
QString TfrmDetailLigneArticleAppro::tvaId() const {
    const int i = cbTVA->findText(taux().toString(2), Qt::MatchExactly);
    return i >= 0 ? cbTVA->itemData(i).toString() : q("NULL");
}

// The total is for display: validerLigne stores the values it is computed from, not the total
// itself.
void TfrmDetailLigneArticleAppro::CalculerTotal() {
    edTotal->SetValue(TotalTTCLigne(edQuantite->GetValue(), edPrixUnitaire->GetValue(), edRemise->GetValue(), taux(),
                                    decimales_));
}

void TfrmDetailLigneArticleAppro::cbArticleExit() {
    const QString texte = cbArticle->currentText();
    const int i = articleChoisi();
    if (i >= 0) {
        // Selecting the item fills the fields through afficherArticle. When it is already the
        // current one nothing is done, so leaving the field again does not overwrite a price the
        // user has changed since.
        if (cbArticle->currentIndex() != i) cbArticle->setCurrentIndex(i);
        return;
    }
    // A blank text, or a user without the right to the catalogue, gets no question: the text
    // simply stands as a free article. Answering no to the question below has the same effect.
    if (texte.trimmed().isEmpty() || !droits_.Articles()) return;
    if (MessageDlgQOR(q("Cet article n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    std::int64_t id = -1;
    if (TfrmDetailArticle::ShowCreateModal(dm_, 0, texte, id, droits_.parametres) != mrOk) return;
    // The new article has no item until the catalogue is read again. The reload leaves the index
    // at -1, so selecting the row found by id is a real change and afficherArticle fills the
    // fields from it.
    remplirArticles();
    for (int k = 0; k < static_cast<int>(catalogue_.size()); ++k)
        if (catalogue_[static_cast<std::size_t>(k)].articleId == id) cbArticle->setCurrentIndex(k);
}

// Leaves the field on a normalised rate and tells whether the user's own entry was kept. The steps
// go from refusal to empty text, known rate, zero and new rate; false means the field was put back
// to "0.00", so confirmer must stop and let the user see it.
bool TfrmDetailLigneArticleAppro::cbTVAExit() {
    const QString texte = cbTVA->currentText().trimmed();
    const QString refus = ControlerTauxLigne(taux());
    if (!refus.isEmpty()) {
        avertir(refus);
        cbTVA->setEditText(q("0.00"));
        cbTVA->setFocus();
        return false;
    }
    if (texte.isEmpty()) {
        cbTVA->setEditText(q("0.00"));
        return true;
    }
    const QString normalise = taux().toString(2);
    const int i = cbTVA->findText(normalise, Qt::MatchExactly);
    if (i >= 0) {
        // The chosen item's text replaces the typed form, "5,5" becoming "5.50".
        cbTVA->setCurrentIndex(i);
        return true;
    }
    // A line without VAT needs no rate row: the dialog opens on "0.00".
    if (taux().isZero()) {
        cbTVA->setEditText(q("0.00"));
        return true;
    }
    // A new rate is a supply parameter: only a user who may change those creates it.
    if (!droits_.Parametres() ||
        MessageDlgQOR(q("Ce taux n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) != mrYes) {
        // The rate shown changed: a line is not confirmed on a rate the user did not see.
        cbTVA->setEditText(q("0.00"));
        return false;
    }
    try {
        dm_.AjouterTauxTVA(normalise);
    } catch (const EQorError&) {
        avertir(q("Impossible d'ajouter ce taux de TVA."));
        remplirTaux();
        cbTVA->setEditText(q("0.00"));
        return false;
    }
    // The new rate gets its item and its id from this reload; the search below and tvaId depend on
    // it.
    remplirTaux();
    cbTVA->setCurrentIndex(cbTVA->findText(normalise, Qt::MatchExactly));
    return true;
}

bool TfrmDetailLigneArticleAppro::controler() {
    // The values are matched by position: price, quantity and discount come from the same kind of
    // field, so the compiler would not notice two of them swapped.
    SaisieLigneArticle s{cbArticle->currentText(), edPrixUnitaire->GetValue(), edQuantite->GetValue(),
                         edRemise->GetValue(), chkConserver->isChecked(), edReference->text()};
    ControleAppro k = ControlerLigneArticle(s);
    // The rate is looked at once the other fields have passed, so the user gets one message at a
    // time and the focus goes to one field.
    if (k.Accepte()) k.message = ControlerTauxLigne(taux());
    if (k.Accepte()) return true;
    avertir(k.message);
    switch (k.focus) {
    case ChampAppro::Article:
        cbArticle->setFocus();
        break;
    case ChampAppro::PrixUnitaire:
        edPrixUnitaire->setFocus();
        break;
    case ChampAppro::Quantite:
        edQuantite->setFocus();
        break;
    case ChampAppro::Reference:
        edReference->setFocus();
        break;
    case ChampAppro::Remise:
        edRemise->setFocus();
        break;
    default:
        cbTVA->setFocus();
        break;
    }
    return false;
}

// Creates or updates the catalogue article when "A conserver" is ticked. Confirmee also means that
// there was nothing to write; Doublon lets the user correct the entry, and Erreur makes
// validerLigne lock the confirming buttons.
TfrmDetailLigneArticleAppro::Issue TfrmDetailLigneArticleAppro::traiterConserverArticle() {
    // Without the right to change the catalogue nothing is written: an anticipated order's free article
    // is then refused by the order's own check.
    if (!chkConserver->isChecked() || !droits_.Articles()) return Issue::Confirmee;
    const int i = articleChoisi();
    const QString id = tvaId();
    try {
        if (i < 0) {
            const std::int64_t nouveau = dm_.AjouterArticle(cbArticle->currentText(), edReference->text(),
                                                            edUnite->text(), edPrixUnitaire->GetValue(), id);
            const Currency prix = edPrixUnitaire->GetValue();
            const QString t = cbTVA->currentText();
            remplirArticles();
            for (int k = 0; k < static_cast<int>(catalogue_.size()); ++k)
                if (catalogue_[static_cast<std::size_t>(k)].articleId == nouveau) {
                    // Selecting the new row lets articleChoisi give its id to the line. The signal
                    // is blocked because afficherArticle would reload the fields the user has just
                    // filled.
                    const QSignalBlocker b(cbArticle);
                    cbArticle->setCurrentIndex(k);
                }
            edPrixUnitaire->SetValue(prix);
            cbTVA->setEditText(t);
        } else {
            TLigneArticle& a = catalogue_[static_cast<std::size_t>(i)];
            dm_.ModifierArticle(a.articleId, a.libelle, edReference->text(), edUnite->text(),
                                edPrixUnitaire->GetValue(), id, false);
            // The copy in memory follows what was stored, so choosing this article again for
            // another line shows the new values without reading the whole catalogue.
            a.reference = edReference->text();
            a.unite = edUnite->text();
            a.prixUnitaire = edPrixUnitaire->GetValue();
            a.tauxTva = taux();
            {
                const QSignalBlocker b(cbArticle);
                // The reference is part of the item's text: changing it from R1 to R2 turns "label
                // (R1)" into "label (R2)". Blocked, so that the change does not run
                // afficherArticle.
                cbArticle->setItemText(i, texteArticle(a));
            }
            // The next line kept on this article compares what this one stored.
            dm_.ChargerEmpreinteArticle(a.articleId);
        }
    } catch (const EDBKeyViolation&) {
        avertir(q("Cet article existe déjà (Libellé + Référence). Précisez un autre article ou annulez la saisie."));
        return Issue::Doublon;
    } catch (const std::exception& e) {
        dm_.Main().Log('I', q("PILVO : Erreur à l'ajout ou à la modification d'un article : ") + QString::fromUtf8(e.what()),
                       q("TfrmDetailLigneArticleAppro.TraiterConserverArticle"));
        return Issue::Erreur;
    }
    return Issue::Confirmee;
}

// Writes the line only after the catalogue step has succeeded, so a duplicate or an error leaves
// the caller's line as it was. In mode 1 the reference aliases that line; in mode 0 it is a local
// one, handed to the callback once complete.
TfrmDetailLigneArticleAppro::Issue TfrmDetailLigneArticleAppro::validerLigne() {
    Issue issue = traiterConserverArticle();
    if (issue == Issue::Confirmee) {
        TLigneArticle nouvelle;
        TLigneArticle& l = mode_ == 0 ? nouvelle : *ligne_;
        const int i = articleChoisi();
        if (i >= 0) {
            l.articleId = catalogue_[static_cast<std::size_t>(i)].articleId;
            l.libelle = catalogue_[static_cast<std::size_t>(i)].libelle;
        } else {
            // The id -1 marks a free article, and the constructor tests for it when the line is
            // opened again.
            l.articleId = -1;
            l.libelle = cbArticle->currentText();
        }
        l.quantite = edQuantite->GetValue();
        l.prixUnitaire = edPrixUnitaire->GetValue();
        l.remise = edRemise->GetValue();
        l.tauxTva = taux();
        l.observation = edObservation->text();
        l.reference = edReference->text();
        l.unite = edUnite->text();
        // An empty std::function would throw when called, hence the test.
        if (mode_ == 0 && ajouter_) ajouter_(nouvelle);
    }
    if (issue == Issue::Erreur) {
        // Nothing in this class enables the two buttons again: after such an error the user can
        // only leave the dialog.
        btOk->setEnabled(false);
        btAppliquer->setEnabled(false);
        avertir(q("Erreur à l'ajout d'une ligne d'article. "));
    }
    return issue;
}

// The rate comes first because it may be rewritten or created there, and both the checks and the
// article's rate id read the field afterwards. A refused rate skips the checks, so no second
// message follows.
bool TfrmDetailLigneArticleAppro::confirmer() {
    if (!cbTVAExit() || !controler()) return false;
    return validerLigne() == Issue::Confirmee;
}

bool TfrmDetailLigneArticleAppro::Valider() { return confirmer(); }

bool TfrmDetailLigneArticleAppro::Appliquer() {
    // A refused line keeps its fields for correction; they are cleared after a confirmation only.
    if (!confirmer()) return false;
    viderPourSuivante();
    return true;
}

// Puts the fields back to their opening state for creation. The combo's signals are blocked, so
// the other fields are cleared one by one here instead of through afficherArticle.
void TfrmDetailLigneArticleAppro::viderPourSuivante() {
    {
        const QSignalBlocker b(cbArticle);
        cbArticle->setCurrentIndex(-1);
        cbArticle->setEditText(QString());
    }
    edReference->clear();
    edUnite->clear();
    edPrixUnitaire->SetValue(Currency());
    cbTVA->setEditText(q("0.00"));
    edQuantite->SetValue(Currency());
    edRemise->SetValue(Currency());
    edTotal->SetValue(Currency());
    edObservation->clear();
    chkConserver->setChecked(anticipe_);
    cbArticle->setFocus();
}

}  // namespace qor::pilvo::supply_orders
