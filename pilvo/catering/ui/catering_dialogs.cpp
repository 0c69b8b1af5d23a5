/*
 * Builds the dialogs that add, change and show the revenues, expenses and imputations of the
 * catering service held by a TdmSRH. They share one set of modes: 0 adds, 1 changes, 2 only shows,
 * and 3 adds again after "Appliquer". Values are read from the data module into the fields and go
 * back to it through EcrireLigne or EcrireImputation, once Controler has accepted them; the
 * module's own save is left to the caller. The expense dialog also opens a set of imputation
 * changes, which is kept or dropped as a whole when the dialog closes. A domain or activity typed
 * but unknown can be created on the way, and that creation goes to the base at once.
 */
#include "pilvo/catering/ui/catering_dialogs.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/catering/ui/catering_models.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/reference_windows.h"
#include "platform/db/db_error.h"
#include "platform/text/formats.h"

namespace qor::pilvo::catering {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }
void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
// Anything but the Yes button counts as a refusal, closing the question included.
bool oui(const QString& question) { return MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) == mrYes; }

// Filters the keys of a line edit: the code rule, or a whole number within a range.
class TFiltre : public QObject {
  public:
    // Code filter (activity rule when `activite`).
    TFiltre(QObject* parent, bool activite) : QObject(parent), code_(true), activite_(activite) {}
    // Whole-number filter.
    TFiltre(QObject* parent, int min, int max) : QObject(parent), min_(min), max_(max) {}
    // Digits only, of any value (an account number).
    explicit TFiltre(QObject* parent) : QObject(parent), chiffres_(true) {}

  protected:
    // Returning true swallows the key, returning false lets the edit handle it. The decision is
    // made on the text the field would hold after the key, not on the key alone.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        auto* edit = qobject_cast<QLineEdit*>(o);
        // Backspace, arrows, Enter and shortcuts have no printable text and pass untouched;
        // without this the field could not be corrected or left.
        if (!edit || k->text().isEmpty() || !k->text()[0].isPrint()) return false;
        const QChar c = k->text()[0];
        QString produit = edit->text();
        const int debut = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        // A typed key replaces the selection, so the selected part is taken out before the result
        // is judged. With "365" fully selected, typing 2 is judged as "2" and not as "3652".
        if (edit->hasSelectedText()) produit.remove(debut, edit->selectedText().size());
        if (code_) {
            produit.insert(debut, c);
            // The rule gives back no character (the key is refused), the same one (the edit
            // inserts it as usual) or another one. In the last case the replacement is inserted by
            // hand and the original key is stopped, or both would appear.
            const auto r = FiltrerToucheCode(c, produit, activite_);
            if (!r) return true;
            if (*r != c) {
                edit->insert(QString(*r));
                return true;
            }
            return false;
        }
        if (!c.isDigit()) return true;
        // An account number is never converted to an integer, so its length is not bounded by what
        // an int can hold.
        if (chiffres_) return false;
        produit.insert(debut, c);
        bool ok = false;
        const int v = produit.toInt(&ok);
        // With a range of 1 to 365, "36" followed by 6 gives 366 and is refused, and so is a lone
        // 0. Each intermediate text must be in the range as well, so the filter suits a minimum of
        // 0 or 1: with a minimum of 10, the first digit could not be typed.
        return !(ok && v >= min_ && v <= max_);
    }

  private:
    // The three constructors choose the rule: code_ is looked at first, then chiffres_, and the
    // range applies when neither is set.
    bool code_ = false, activite_ = false, chiffres_ = false;
    int min_ = 0, max_ = 0;
};

void filtrerEntier(QLineEdit* e, int min, int max, int longueur) {
    e->setMaxLength(longueur);
    // The edit is the parent of its filter, so the filter lives exactly as long as the field it
    // watches.
    e->installEventFilter(new TFiltre(e, min, max));
}

// A number edit of the dialogs: never negative, and a key that would take it above `maximum` is
// refused.
TNombreCurrency* nombreEdit(QWidget* parent, int decimales, Currency maximum) {
    auto* e = new TNombreCurrency(parent);
    e->SetSigne(false);
    e->SetDecimalCount(decimales);
    e->SetValue(Currency());
    // Setting `touche` to a null character is how the handler refuses a key. `e` and `maximum` are
    // captured by value because the handler runs long after this function has returned.
    e->OnKeyPress = [e, maximum](QChar& touche) {
        // Only a digit can raise the value above the maximum; the decimal separator and the
        // control keys go through.
        if (touche.isNull() || !touche.isDigit()) return;
        QString t = e->text();
        const int debut = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        if (e->hasSelectedText()) t.remove(debut, e->selectedText().size());
        t.insert(debut, touche);
        // The shown text is cleaned and its comma turned into a point before parsing. With a
        // maximum of 100, "12" followed by 5 reads as 125 and the key is refused. A text that does
        // not parse refuses nothing here.
        const auto v = Currency::parseDecimal(NettoyerMontant(t).replace(QLatin1Char(','), QLatin1Char('.')));
        if (v && *v > maximum) touche = QChar();
    };
    return e;
}

// An amount edit of the dialogs: up to 99 999 999.99.
TNombreCurrency* montantEdit(QWidget* parent, int decimales) {
    // The literal is a valid decimal, so the result can be dereferenced without a test.
    return nombreEdit(parent, decimales, *Currency::parseDecimal(QStringLiteral("99999999.99")));
}

// A whole number typed: its digits, leading zeros removed.
QString chiffres(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c.isDigit()) r.append(c);
    while (r.size() > 1 && r.startsWith(QLatin1Char('0'))) r.remove(0, 1);
    return r;
}

// A code combo on its form line, filled.
TComboCode* comboCode(QWidget* parent, QFormLayout* f, const QString& titre, TGenreCode genre,
                      const std::vector<TCodeLibelle>& liste) {
    auto* c = new TComboCode(genre, parent);
    c->Remplir(liste);
    f->addRow(titre, c);
    return c;
}

// The foot of a detail dialog: "Appliquer", OK, cancel and help; OK and "Appliquer" are the dialog's
// to handle, and cancel too when `annulerGere`.
QHBoxLayout* pied(QDialog* d, QPushButton*& appliquer, QPushButton*& ok, QPushButton*& annuler, bool annulerGere) {
    auto* l = new QHBoxLayout;
    l->addStretch();
    appliquer = BoutonGere<TBoutonAppliquer>(d);
    ok = BoutonGere<TBoutonOK>(d);
    // With `annulerGere` the button does nothing until the dialog connects it, which lets the
    // dialog route it through its own reject(). The cast gives both branches of the choice the
    // same type.
    annuler = annulerGere ? static_cast<QPushButton*>(BoutonGere<TBoutonAnnuler>(d)) : new TBoutonAnnuler(d);
    l->addWidget(appliquer);
    l->addWidget(ok);
    l->addWidget(annuler);
    l->addWidget(new TBoutonAide(d));
    return l;
}

void disposer(QDialog* d, QLayout* haut, QLayout* bas) {
    auto* v = new QVBoxLayout(d);
    v->addLayout(haut);
    v->addLayout(bas);
}

// A domain or activity typed that names no item starts its creation on the fly, and the check stops
// (the user validates again).
bool codesEnAttente(TdmSRH& dm, TComboCode& domaine, TComboCode& activite, const QString& usage) {
    // The domain is dealt with first and the activity waits for the next validation. The result of
    // the creation is not used: even when it succeeds the check stops, so the user sees the chosen
    // code before validating.
    if (domaine.EnAttente()) {
        CreerALaVolee(dm, domaine, true, usage);
        return true;
    }
    if (activite.EnAttente()) {
        CreerALaVolee(dm, activite, false, usage);
        return true;
    }
    return false;
}

// The revenue's domain, activity and account may be used together; otherwise the focus goes to the
// domain when one is chosen, else to the activity.
bool recetteCompatible(TdmSRH& dm, TComboCode& domaine, TComboCode& activite, TComboCode& compte) {
    // The codes are passed even when empty, because a revenue may have no domain or no activity. A
    // code still waiting for its creation would also read as empty, so codesEnAttente must have
    // run before.
    if (dm.TesterCompatibilite(domaine.CodeChoisi(), activite.CodeChoisi(), QStringLiteral("R"), compte.CodeChoisi())) return true;
    (domaine.CodeChoisi().isEmpty() ? static_cast<QWidget*>(&activite) : &domaine)->setFocus();
    return false;
}

}  // namespace

// ---- code combos ----

TComboCode::TComboCode(TGenreCode genre, QWidget* parent) : QComboBox(parent) {
    // The order matters: lineEdit() is null until the combo is editable, and the lines below use
    // it. Being editable lets the user type a code the list does not have.
    setEditable(true);
    // Enter would otherwise add the typed text to the list as an item, and an unknown code would
    // no longer be recognised as unknown.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(60);
    if (genre == TGenreCode::Compte) lineEdit()->installEventFilter(new TFiltre(this));
    else lineEdit()->installEventFilter(new TFiltre(this, genre == TGenreCode::Activite));
}

// Replaces the items while keeping what is typed, with signals blocked so that listeners do not
// see the passing empty state.
void TComboCode::Remplir(const std::vector<TCodeLibelle>& liste) {
    const QString garde = currentText();
    const QSignalBlocker b(this);
    clear();
    for (const TCodeLibelle& e : liste) addItem(e.code + QStringLiteral(" - ") + e.libelle, e.code);
    // Adding to an empty combo selects its first item. The selection is cleared before the text is
    // put back, or a code nobody chose would stay selected.
    setCurrentIndex(-1);
    setEditText(garde);
}

// Finds the item whose whole text is typed, or whose code is typed in any case, and returns the
// code as the list spells it: "resto" gives "RESTO". The result is empty both when nothing is
// typed and when the text is unknown; EnAttente tells the two apart.
QString TComboCode::CodeChoisi() const {
    const QString t = currentText().trimmed();
    if (t.isEmpty()) return {};
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == t || itemData(i).toString().compare(t, Qt::CaseInsensitive) == 0) return itemData(i).toString();
    return {};
}

bool TComboCode::EnAttente() const { return !currentText().trimmed().isEmpty() && CodeChoisi().isEmpty(); }

// A code the list does not offer is shown as plain text with no item selected. A stored line thus
// still displays its code, and EnAttente is then true for it. An empty code leaves the field
// empty.
void TComboCode::ChoisirCode(const QString& code) {
    const int i = findData(code);
    setCurrentIndex(i);
    if (i < 0) setEditText(code);
}

namespace {

// Writes a new domain or activity with this service's own texts: a code another user has just taken
// is told as existing; any other refusal is logged and told as a failed creation.
bool insererCode(TdmSRH& dm, bool domaine, const std::function<void()>& ecrire) {
    // Runs the insertion and returns true only when it went through. The specific handlers stand
    // before the general DbError one, which would otherwise be able to take their exceptions
    // first.
    try {
        ecrire();
        return true;
    } catch (const db::DbDuplicateKey&) {
        MessageDlgQOR(domaine ? q("Ce domaine existe déjà.") : q("Cette activite existe déjà."), mtWarning, mbOKOnly, 0);
    } catch (const db::DbConflict&) {
        // A conflict or a lost connection is not a refusal of this code. It goes on to the caller
        // instead of being logged and told as a failed creation.
        throw;
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm.Main().ServerLogClient().AddMsgInfo(
            (domaine ? q("DRAVO : Impossible d'insérer l'enregistrement dans DOMAINES: ")
                     : q("DRAVO : Impossible d'insérer l'enregistrement dans ACTIVITES: ")) + QString::fromUtf8(e.what()),
            domaine ? q("TdmSelectDomaine ") : q("TdmSelectActivite "));
        MessageDlgQOR(domaine ? q("Erreur de création du nouveau domaine") : q("Erreur de création de la nouvelle activite"), mtError,
                      mbOKOnly, 0);
    }
    return false;
}

}  // namespace

// Returns true only when the code exists and is selected in the combo at the end. On a refusal, a
// cancelled entry or a failure the focus goes back to the combo, with the typed text still in it.
bool CreerALaVolee(TdmSRH& dm, TComboCode& combo, bool domaine, const QString& usage) {
    // "R" asks for the lists of the revenue side, and any other usage ("D" for the imputations)
    // for those of the expense side.
    const bool recettes = usage == QLatin1String("R");
    if (!oui(domaine ? q("Ce domaine n'existe pas, voulez-vous le créer ?")
                     : q("Cette activité n'existe pas, voulez-vous la créer ?"))) {
        combo.setFocus();
        return false;
    }
    references::TdmReferences refs(dm.Main(), dm.Session());
    QString code = NettoyerCode(combo.currentText().trimmed()), libelle;
    std::int64_t id = -1;
    bool cree = false;
    if (domaine) {
        // Upper case comes before the search, so that the code looked for and the code proposed
        // for creation are written the same way.
        code = code.toUpper();
        // A domain of this code the list does not offer (of the other side): told, not created twice.
        if (refs.NbCodeDomaine(code) > 0)
            MessageDlgQOR(q("Ce domaine existe déjà."), mtWarning, mbOKOnly, 0);
        else if (references::SaisirDomaine(refs, references::ModeSaisie::Creation, -1, code, libelle) == mrOk)
            cree = insererCode(dm, true, [&] { id = refs.AjouterDomaine(code, libelle); });
        code = code.toUpper();
    } else {
        // An activity code must begin with 0, 1 or 2; any other gets a leading 0, so that "DENR"
        // becomes "0DENR". This is done before the search, which has to look for the completed
        // code.
        if (!(code.startsWith(QLatin1Char('0')) || code.startsWith(QLatin1Char('1')) || code.startsWith(QLatin1Char('2'))))
            code.prepend(QLatin1Char('0'));
        code = code.toUpper();
        try {
            QString utilisation;
            // Three ways in turn: an existing code is only told; a code under a known root goes
            // through the subdivision of that activity; any other goes through the ordinary entry
            // and insererCode.
            if (refs.NbCodeActivite(code) > 0) {
                MessageDlgQOR(q("Cette activite existe déjà."), mtWarning, mbOKOnly, 0);
            } else if (refs.GetActiviteRacine(code, utilisation)) {
                cree = references::TfrmVisuActivites::SubdiviserActivite(refs, code, libelle, id, utilisation);
            } else if (references::SaisirActivite(refs, references::ModeSaisie::Creation, -1, false, libelle, code) == mrOk) {
                cree = insererCode(dm, false, [&] { id = refs.AjouterActivite(code, libelle, q("N"), QString()); });
            }
            // A new activity counts only if the module then finds it for this usage. The module is
            // not asked when nothing was created.
            cree = cree && dm.SeekActivite(code, usage);
        } catch (const std::exception&) {
            MessageDlgQOR(q("[CreateNewActivite] Erreur de création d'une nouvelle activité. Impossible de lancer la requête."),
                          mtError, mbOKOnly, 0);
            // The flag may already be true when the exception comes, so it is cleared; the
            // function then ends like any failed creation.
            cree = false;
        }
    }
    // The list is read again whatever happened, since another user may have added the code.
    // Remplir keeps the typed text, so a failed attempt loses nothing.
    combo.Remplir(domaine ? dm.RequeteDomaines(recettes) : dm.RequeteActivites(recettes));
    if (!cree) {
        combo.setFocus();
        return false;
    }
    combo.ChoisirCode(code);
    // If the list read again still lacks the code, ChoisirCode has only written it as text and the
    // result is false.
    return !combo.CodeChoisi().isEmpty();
}

// ---- charge panel ----

TChgPanel::TChgPanel(const TChargeRepartie& charge, int decimales, QWidget* parent)
    : QGroupBox(charge.libelle, parent), libelle_(charge.libelle), decimales_(decimales) {
    setMinimumHeight(50);
    auto* l = new QHBoxLayout(this);
    l->addWidget(new QLabel(q("Taux"), this));
    // The rate is a number field from 0 to 100.
    edTaux = nombreEdit(this, decimales, TauxMaximum());
    edTaux->setObjectName(QStringLiteral("T") + charge.Colonne());
    // Six characters are enough for the largest rate with two decimals, "100.00".
    edTaux->SetMaxLength(6);
    edTaux->setFixedWidth(55);
    l->addWidget(edTaux);
    l->addWidget(new QLabel(q("%"), this));
    l->addStretch();
    l->addWidget(new QLabel(q("OU Montant"), this));
    edMontant = montantEdit(this, decimales);
    edMontant->setObjectName(QStringLiteral("M") + charge.Colonne());
    edMontant->setFixedWidth(85);
    l->addWidget(edMontant);
    // A share is a rate or an amount per unit, never both.
    connect(edTaux, &QLineEdit::textEdited, this, [this] {
        // Typing in one field empties the other. The flag stops this while SetValeur fills both
        // fields, so that writing one does not wipe the other.
        if (!ecriture_) edMontant->SetValue(Currency());
    });
    connect(edMontant, &QLineEdit::textEdited, this, [this] {
        if (!ecriture_) edTaux->SetValue(Currency());
    });
}

// The rate has priority when it is not zero. An empty panel therefore gives an amount of zero, not
// a rate of zero, and the checks treat it as no charge.
TPart TChgPanel::Valeur() const {
    const Currency taux = edTaux->GetValue();
    if (!taux.isZero()) return TPart::Taux(taux);
    return TPart::Montant(edMontant->GetValue());
}

// Writes the value into the field of its type and zero into the other: a rate of 12.5 fills the
// rate and clears the amount. A default TPart clears both, which is how InitDetail empties the
// panels.
void TChgPanel::SetValeur(const TPart& part) {
    ecriture_ = true;
    edTaux->SetValue(part.type == TypePart::Taux ? part.valeur : Currency());
    edMontant->SetValue(part.type == TypePart::Montant ? part.valeur : Currency());
    ecriture_ = false;
}

// ---- rationnaire revenue ----

TfrmDetailRecRat::TfrmDetailRecRat(TdmSRH& dm, int mode, int ligne, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), ligne_(ligne) {
    setObjectName(QStringLiteral("frmDetailRecRat"));
    auto* haut = new QHBoxLayout;
    auto* f = new QFormLayout;
    cbType = new QComboBox(this);
    for (const TCodeLibelle& t : TdmSRH::RequeteTypes()) cbType->addItem(t.libelle, t.code);
    f->addRow(q("Type"), cbType);
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(25);
    f->addRow(q("Libellé"), edLibelle);
    edNbRepasJour = new QLineEdit(this);
    filtrerEntier(edNbRepasJour, 1, 3, 4);
    f->addRow(q("Nombre de repas / jour"), edNbRepasJour);
    edNbJours = new QLineEdit(this);
    filtrerEntier(edNbJours, 1, 365, 4);
    f->addRow(q("Nbr jours fonctionnement"), edNbJours);
    edNombre = new QLineEdit(this);
    filtrerEntier(edNombre, 0, 999999, 10);
    f->addRow(q("Effectifs ou Nbr repas"), edNombre);
    edPrixUnit = montantEdit(this, dm.Decimales());
    f->addRow(q("Prix unitaire"), edPrixUnit);
    edMontant = montantEdit(this, dm.Decimales());
    // The amount is never typed: Recalculer derives it from the price and the number.
    edMontant->setEnabled(false);
    f->addRow(q("Montant"), edMontant);
    cbDomaine = comboCode(this, f, q("Domaine"), TGenreCode::Domaine, dm.RequeteDomaines(true));
    cbActivite = comboCode(this, f, q("Activité"), TGenreCode::Activite, dm.RequeteActivites(true));
    cbCompte = comboCode(this, f, q("N° de compte"), TGenreCode::Compte, dm.RequeteComptes(true));
    edNbRepas = new QLineEdit(this);
    edNbRepas->setEnabled(false);
    QFont gras = edNbRepas->font();
    gras.setBold(true);
    auto* lbRepas = new QLabel(q("Nombre de repas"), this);
    lbRepas->setFont(gras);
    f->addRow(lbRepas, edNbRepas);
    haut->addLayout(f, 2);
    auto* droite = new QVBoxLayout;
    for (const TChargeRepartie& c : dm.ListeCharges()) {
        // The panels follow the order of ListeCharges(), and the shares of a line are stored in
        // that same order. Enregistrer and InitDetail match them by position alone, so a sorting
        // or a filter added here would give shares to the wrong charge.
        panneaux.push_back(new TChgPanel(c, dm.Decimales(), this));
        droite->addWidget(panneaux.back());
    }
    droite->addStretch();
    if (!panneaux.empty()) haut->addLayout(droite, 1);
    // The cancel button is handled here, so that its click goes through the guarded call to
    // reject() and its question.
    disposer(this, haut, pied(this, btAppliquer, btOK, btAnnuler, true));
    btOK->setText(q("Enregistrer et Fermer"));
    setWindowTitle(q("Recettes rationnaires"));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, guarded([this] { reject(); }));
    // The three inputs and the price feed both the amount and the number of meals. textChanged
    // also fires when InitDetail fills the fields, not only when the user types.
    for (QLineEdit* e : {edNombre, edNbRepasJour, edNbJours, static_cast<QLineEdit*>(edPrixUnit)})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { Recalculer(); }));
    connect(edNbJours, &QLineEdit::editingFinished, this, [this] { edNbJours->setText(chiffres(edNbJours->text())); });
    connect(edNbRepasJour, &QLineEdit::editingFinished, this, [this] {
        const QString t = chiffres(edNbRepasJour->text());
        // An empty number of meals per day becomes 1, the least the field accepts, while an empty
        // number of days stays empty and means that no days are given.
        edNbRepasJour->setText(t.isEmpty() ? QStringLiteral("1") : t);
    });
    connect(edNombre, &QLineEdit::editingFinished, this, [this] {
        if (edNombre->text().trimmed().isEmpty()) edNombre->setText(QStringLiteral("0"));
    });
    // Comes last, because it fills and hides widgets, panels and buttons created above.
    InitDetail(mode);
}

// Modes 0 and 3 prepare an empty entry, modes 1 and 2 load the line at `ligne_`. Mode 3 keeps the
// type, domain and activity of the line just applied, so that a series of similar revenues needs
// less typing.
void TfrmDetailRecRat::InitDetail(int mode) {
    mode_ = mode;
    const bool vue = mode == 2;
    if (mode == 0 || mode == 3) {
        if (mode == 0) {
            cbType->setCurrentIndex(cbType->findData(QStringLiteral("E")));
            cbDomaine->setEditText(QString());
            cbActivite->setEditText(QString());
        }
        edLibelle->clear();
        edNbJours->clear();
        edNbRepasJour->setText(QStringLiteral("1"));
        edNombre->setText(QStringLiteral("0"));
        edPrixUnit->SetValue(Currency());
        cbCompte->setEditText(QString());
        for (TChgPanel* p : panneaux) p->SetValeur({});
        setWindowTitle(q("Ajout d'une recette"));
        btAppliquer->setDefault(true);
    } else {
        // at() throws when the position is not in the list, so a stale position cannot show the
        // values of some other memory.
        const TLigneRecRat& l = dm_.RecettesRationnaires().at(static_cast<std::size_t>(ligne_));
        cbType->setCurrentIndex(cbType->findData(l.v.typeRecette));
        edLibelle->setText(l.v.libelle);
        edNbRepasJour->setText(QString::number(l.v.nbRepasJour));
        // Zero days is shown as an empty field, which Enregistrer reads back as 0.
        edNbJours->setText(l.v.nbJours == 0 ? QString() : QString::number(l.v.nbJours));
        edNombre->setText(QString::number(l.v.nombre));
        edPrixUnit->SetValue(l.v.prixUnit);
        cbDomaine->ChoisirCode(l.v.domaine);
        cbActivite->ChoisirCode(l.v.activite);
        cbCompte->ChoisirCode(l.v.compte);
        // Stops at the shorter of the two lists: a line may hold fewer shares than there are
        // charges, and the panels left over stay empty.
        for (std::size_t k = 0; k < panneaux.size() && k < l.v.parts.size(); ++k) panneaux[k]->SetValeur(l.v.parts[k]);
        btAppliquer->setVisible(false);
        setWindowTitle(vue ? q("Visualisation d'une recette") : q("Modification d'une recette"));
        // A stored line keeps what its budget-preparation copy fixed.
        if (mode == 1 && l.id > 0 && l.b) {
            // A field is open only where the copy left it empty. With a copy whose domain is
            // "RESTO" and whose account is empty, the domain is locked and the account can still
            // be chosen.
            cbType->setEnabled(l.b->typeRecette.isEmpty());
            cbDomaine->setEnabled(l.b->domaine.isEmpty());
            cbActivite->setEnabled(l.b->activite.isEmpty());
            cbCompte->setEnabled(l.b->compte.isEmpty());
        }
    }
    if (vue) {
        btOK->setVisible(false);
        btAnnuler->setText(q("Fermer"));
        for (QWidget* w : std::initializer_list<QWidget*>{cbType, edLibelle, edNbRepasJour, edNbJours, edNombre, edPrixUnit, cbDomaine,
                                                          cbActivite, cbCompte})
            w->setEnabled(false);
        for (TChgPanel* p : panneaux) p->setEnabled(false);
    }
    // Called once more at the end, because textChanged does not fire for a field that is given the
    // text it already had.
    Recalculer();
}

// The amount is the price times the number, whatever the days. The meals are days x meals per day
// x number: 5 days, 2 meals and 10 people give 100. Without days the number itself is the count of
// meals, and a number of zero leaves the field empty.
void TfrmDetailRecRat::Recalculer() {
    const int nombre = edNombre->text().trimmed().toInt();
    edMontant->SetValue(edPrixUnit->GetValue() * nombre);
    const QString jours = edNbJours->text().trimmed();
    // An empty or zero field counts as one meal per day, as it does in Enregistrer, so the figure
    // shown agrees with the line written.
    const int parJour = std::max(1, edNbRepasJour->text().trimmed().toInt());
    if (edNombre->text().trimmed().isEmpty() || nombre == 0) edNbRepas->clear();
    else
        edNbRepas->setText(QString::number(jours.isEmpty() || jours.toInt() == 0
                                               ? static_cast<std::int64_t>(nombre)
                                               : static_cast<std::int64_t>(jours.toInt()) * parJour * nombre));
}

bool TfrmDetailRecRat::Controler() {
    // Must come first: a code waiting for its creation reads as empty in CodeChoisi, and the
    // compatibility test at the end would take it for no code at all. "R" asks for the codes of
    // revenues.
    if (codesEnAttente(dm_, *cbDomaine, *cbActivite, QStringLiteral("R"))) return false;
    if (cbCompte->currentText().trimmed().isEmpty()) {
        avertir(q("Vous devez saisir un compte."));
        cbCompte->setFocus();
        return false;
    }
    // Text is present but matches no account of the list, hence a message different from the one
    // for an empty field.
    if (cbCompte->CodeChoisi().isEmpty()) {
        avertir(q("Vous devez saisir un compte autorisé."));
        cbCompte->setFocus();
        return false;
    }
    if (edLibelle->text().trimmed().isEmpty()) {
        avertir(q("Vous devez saisir un libellé."));
        edLibelle->setFocus();
        return false;
    }
    // Brings the amount up to date with the fields before the shares are compared with it.
    Recalculer();
    const Currency total = edMontant->GetValue();
    const int nombre = edNombre->text().trimmed().toInt();
    // An amount per unit weighs by the number of units before it is compared with the revenue.
    Currency montants, taux;
    for (TChgPanel* p : panneaux) {
        const TPart v = p->Valeur();
        // For 10 units at 20 the revenue is 200: a share of 21 per unit weighs 210 and is refused,
        // one of 20 weighs exactly 200 and passes. The panel at fault takes the focus.
        if (v.type == TypePart::Montant && v.valeur * nombre > total) {
            avertir(q("Le montant de la charge de fonctionnement \"") + p->Libelle() +
                    q("\" doit être inférieur au montant total de la recette rationnaire."));
            p->edMontant->setFocus();
            return false;
        }
        if (v.type == TypePart::Montant) montants += v.valeur * nombre;
        if (v.type == TypePart::Taux) taux += v.valeur;
    }
    // Each share may fit alone and the sum still exceed the revenue: two of 12 per unit on 10
    // units make 240 against 200.
    if (montants > total) {
        avertir(q("Le montant total des charges de fonctionnement doit être inférieur au montant total de la recette "
                  "rationnaire."));
        return false;
    }
    std::vector<TPart> parts;
    for (TChgPanel* p : panneaux) parts.push_back(p->Valeur());
    // RefusParts applies the rules on the shares themselves and returns the text to show, empty
    // when they are accepted.
    if (const QString refus = RefusParts(parts); !refus.isEmpty()) {
        avertir(refus);
        return false;
    }
    // The rates are added up before the single rounding. On 10.01 at 50 % and 50 % this gives
    // 10.01, which fits; rounding each half to 5.01 first would make 10.02 and refuse a valid
    // entry. With amounts besides, 50 % of 200 plus 110 makes 210 and is refused.
    if (ArrondirMontant(dm_.Decimales(), total.multipliedBy(taux).dividedBy(100)) + montants > total) {
        avertir(q("Le montant total des charges de fonctionnement (Taux et montant) doit être inférieur au montant total de "
                  "la recette rationnaire."));
        return false;
    }
    // A line being changed is left out of the search by its position, or it would clash with its
    // own label. A new line has no position and passes -1.
    if (dm_.LibelleExiste(TTable::RecRat, edLibelle->text(), mode_ == 0 || mode_ == 3 ? -1 : ligne_)) {
        avertir(q("Une recette existe déjà avec ce libellé."));
        edLibelle->setFocus();
        return false;
    }
    return recetteCompatible(dm_, *cbDomaine, *cbActivite, *cbCompte);
}

// Expects a successful Controler, which has made sure of the account and the shares. It writes
// into the data module and not into the base.
void TfrmDetailRecRat::Enregistrer() {
    TValeursRecRat v;
    v.typeRecette = cbType->currentData().toString();
    v.libelle = edLibelle->text().trimmed();
    v.nbRepasJour = std::max(1, edNbRepasJour->text().trimmed().toInt());
    v.nbJours = edNbJours->text().trimmed().toInt();
    v.prixUnit = edPrixUnit->GetValue();
    v.nombre = edNombre->text().trimmed().toInt();
    // Computed again from the price and the number instead of read from the field, so the stored
    // amount always agrees with the two values stored beside it.
    v.montant = v.prixUnit * v.nombre;
    v.domaine = cbDomaine->CodeChoisi();
    v.activite = cbActivite->CodeChoisi();
    v.compte = cbCompte->CodeChoisi();
    for (TChgPanel* p : panneaux) v.parts.push_back(p->Valeur());
    // The position returned is kept, because the written line may not stand where it stood before.
    ligne_ = dm_.EcrireLigne(mode_ == 0 || mode_ == 3 ? -1 : ligne_, v);
}

void TfrmDetailRecRat::btOKClick() {
    if (!Controler()) return;
    Enregistrer();
    accept();
}

void TfrmDetailRecRat::btAppliClick() {
    if (!Controler()) return;
    Enregistrer();
    // Switches to mode 3, so the next validation adds another line although `ligne_` still points
    // to the one just written.
    InitDetail(3);
    edLibelle->setFocus();
}

// Qt also calls reject() for Escape and for the closing of the window, so the question covers
// those ways out too. accept() does not pass here, and a dialog that only shows a line has nothing
// to lose and does not ask.
void TfrmDetailRecRat::reject() {
    if (mode_ != 2 && !oui(q("Attention : votre saisie sera perdue. Voulez-vous continuer ?"))) return;
    QDialog::reject();
}

// ---- other revenue ----

TfrmDetailRecAut::TfrmDetailRecAut(TdmSRH& dm, int mode, int ligne, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), ligne_(ligne) {
    setObjectName(QStringLiteral("frmDetailRecAut"));
    auto* f = new QFormLayout;
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(25);
    f->addRow(q("Libellé"), edLibelle);
    auto* cn = new QGroupBox(q("Crédit Nourriture"), this);
    auto* cnl = new QHBoxLayout(cn);
    // Both buttons have the same parent, which makes them exclusive: checking one unchecks the
    // other, so the code below sets only one.
    rbOui = new QRadioButton(q("Oui"), cn);
    rbNon = new QRadioButton(q("Non"), cn);
    cnl->addWidget(rbOui);
    cnl->addWidget(rbNon);
    f->addRow(cn);
    edMontant = montantEdit(this, dm.Decimales());
    f->addRow(q("Montant"), edMontant);
    cbDomaine = comboCode(this, f, q("Domaine"), TGenreCode::Domaine, dm.RequeteDomaines(true));
    cbActivite = comboCode(this, f, q("Activité"), TGenreCode::Activite, dm.RequeteActivites(true));
    cbCompte = comboCode(this, f, q("N° de compte"), TGenreCode::Compte, dm.RequeteComptes(false));
    disposer(this, f, pied(this, btAppliquer, btOK, btAnnuler, false));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliClick(); }));
    // An account number that names no item is cleared when the field is left.
    connect(cbCompte->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Without this the field could keep a number that looks chosen while CodeChoisi returns
        // nothing.
        if (cbCompte->CodeChoisi().isEmpty()) cbCompte->setEditText(QString());
    });
    InitDetail(mode);
}

// After "Appliquer" (mode 3) the domain and activity stay for the next line, while the label,
// amount and account are cleared and the food credit goes back to yes.
void TfrmDetailRecAut::InitDetail(int mode) {
    mode_ = mode;
    const bool vue = mode == 2;
    if (mode == 0 || mode == 3) {
        edLibelle->clear();
        edMontant->SetValue(Currency());
        rbOui->setChecked(true);
        if (mode == 0) {
            cbDomaine->setEditText(QString());
            cbActivite->setEditText(QString());
        }
        cbCompte->setEditText(QString());
        setWindowTitle(q("Ajout d'une recette"));
        btAppliquer->setDefault(true);
    } else {
        const TLigneRecAut& l = dm_.AutresRecettes().at(static_cast<std::size_t>(ligne_));
        // Just below, only "N" selects the no button; any other stored value, an empty one
        // included, is shown as yes.
        edLibelle->setText(l.v.libelle);
        (l.v.credNou == QLatin1String("N") ? rbNon : rbOui)->setChecked(true);
        edMontant->SetValue(l.v.montant);
        cbDomaine->ChoisirCode(l.v.domaine);
        cbActivite->ChoisirCode(l.v.activite);
        cbCompte->ChoisirCode(l.v.compte);
        btAppliquer->setVisible(false);
        setWindowTitle(vue ? q("Visualisation d'une recette") : q("Modification d'une recette"));
        // Applies to stored lines that have a copy: the codes the copy already fixes are locked,
        // those it left empty stay open. The label, the amount and the food credit choice are not
        // locked.
        if (mode == 1 && l.id > 0 && l.b) {
            cbDomaine->setEnabled(l.b->domaine.isEmpty());
            cbActivite->setEnabled(l.b->activite.isEmpty());
            cbCompte->setEnabled(l.b->compte.isEmpty());
        }
    }
    if (vue) {
        btOK->setVisible(false);
        btAnnuler->setText(q("Fermer"));
        for (QWidget* w : std::initializer_list<QWidget*>{edLibelle, rbOui, rbNon, edMontant, cbDomaine, cbActivite, cbCompte})
            w->setEnabled(false);
    }
}

bool TfrmDetailRecAut::Controler() {
    if (codesEnAttente(dm_, *cbDomaine, *cbActivite, QStringLiteral("R"))) return false;
    if (edLibelle->text().trimmed().isEmpty()) {
        avertir(q("Vous devez saisir un libellé."));
        edLibelle->setFocus();
        return false;
    }
    // The search is made among the other revenues only, so a rationnaire revenue of the same label
    // is not looked at here.
    if (dm_.LibelleExiste(TTable::RecAut, edLibelle->text(), mode_ == 0 || mode_ == 3 ? -1 : ligne_)) {
        avertir(q("Une recette existe déjà avec ce libellé."));
        edLibelle->setFocus();
        return false;
    }
    // The amount is typed in this dialog, and zero is refused. The rationnaire dialog makes no
    // such test on its computed amount.
    if (edMontant->GetValue() <= Currency()) {
        avertir(q("Vous devez saisir un montant strictement positif."));
        edMontant->setFocus();
        return false;
    }
    if (cbCompte->CodeChoisi().isEmpty()) {
        avertir(q("Vous devez sélectionner un compte."));
        cbCompte->setFocus();
        return false;
    }
    return recetteCompatible(dm_, *cbDomaine, *cbActivite, *cbCompte);
}

void TfrmDetailRecAut::Enregistrer() {
    TValeursRecAut v;
    v.libelle = edLibelle->text().trimmed();
    v.credNou = rbNon->isChecked() ? QStringLiteral("N") : QStringLiteral("O");
    v.montant = edMontant->GetValue();
    v.domaine = cbDomaine->CodeChoisi();
    v.activite = cbActivite->CodeChoisi();
    v.compte = cbCompte->CodeChoisi();
    ligne_ = dm_.EcrireLigne(mode_ == 0 || mode_ == 3 ? -1 : ligne_, v);
}

void TfrmDetailRecAut::btOKClick() {
    if (!Controler()) return;
    Enregistrer();
    accept();
}

void TfrmDetailRecAut::btAppliClick() {
    if (!Controler()) return;
    Enregistrer();
    // `mode_` becomes 3 here, and that is what makes the next Enregistrer pass -1 and add a line
    // instead of overwriting the last one.
    InitDetail(3);
    edLibelle->setFocus();
}

// ---- imputation ----

TfrmDetailImp::TfrmDetailImp(TdmSRH& dm, int mode, std::int64_t idDep, int ligne, Currency propose, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), idDep_(idDep), ligne_(ligne) {
    setObjectName(QStringLiteral("frmDetailImp"));
    auto* f = new QFormLayout;
    edMontant = montantEdit(this, dm.Decimales());
    f->addRow(q("Montant"), edMontant);
    cbDomaine = comboCode(this, f, q("Domaine"), TGenreCode::Domaine, dm.RequeteDomaines(false));
    cbActivite = comboCode(this, f, q("Activité"), TGenreCode::Activite, dm.RequeteActivites(false));
    disposer(this, f, pied(this, btAppliquer, btOK, btAnnuler, false));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliClick(); }));
    if (mode == 0 || mode == 3) {
        // The caller proposes the part of the expense not yet distributed, so one imputation often
        // needs only its two codes.
        edMontant->SetValue(propose);
        setWindowTitle(q("Ajout d'une imputation"));
        btAppliquer->setDefault(true);
    } else {
        const TLigneImp& l = dm.Imputations().at(static_cast<std::size_t>(ligne));
        edMontant->SetValue(l.v.montant);
        cbDomaine->ChoisirCode(l.v.domaine);
        cbActivite->ChoisirCode(l.v.activite);
        // The codes as loaded are remembered, so that Controler can tell a change of amount from a
        // change of codes.
        domaineInitial_ = l.v.domaine;
        activiteInitial_ = l.v.activite;
        btAppliquer->setVisible(false);
        setWindowTitle(mode == 2 ? q("Visualisation d'une imputation") : q("Modification d'une imputation"));
        if (mode == 1 && l.id > 0 && l.b) {
            cbDomaine->setEnabled(l.b->domaine.isEmpty());
            cbActivite->setEnabled(l.b->activite.isEmpty());
        }
        if (mode == 2) {
            btOK->setVisible(false);
            btAnnuler->setText(q("Fermer"));
            for (QWidget* w : std::initializer_list<QWidget*>{edMontant, cbDomaine, cbActivite}) w->setEnabled(false);
        }
    }
}

bool TfrmDetailImp::Controler() {
    // The field takes no sign, so a value other than zero is positive and the test for zero is
    // enough.
    if (edMontant->GetValue().isZero()) {
        avertir(q("Le montant doit être strictement positif."));
        edMontant->setFocus();
        return false;
    }
    // "D" selects the codes of the expense side, for the creation as well as for the list read
    // again after it.
    if (codesEnAttente(dm_, *cbDomaine, *cbActivite, QStringLiteral("D"))) return false;
    if (cbDomaine->CodeChoisi().isEmpty()) {
        avertir(q("Le domaine est obligatoire."));
        cbDomaine->setFocus();
        return false;
    }
    if (cbActivite->CodeChoisi().isEmpty()) {
        avertir(q("L'activité est obligatoire."));
        cbActivite->setFocus();
        return false;
    }
    // An imputation has no account field, so "_" is passed in the account's place.
    if (!dm_.TesterCompatibilite(cbDomaine->CodeChoisi(), cbActivite->CodeChoisi(), QStringLiteral("D"), QStringLiteral("_"))) {
        cbDomaine->setFocus();
        return false;
    }
    // A line that keeps its domain and activity skips the search for duplicates, so its amount can
    // be changed even if another imputation already has the same pair. The search applies once one
    // of the two codes changes, and to new lines.
    const bool inchangee = (mode_ == 1 || mode_ == 2) && cbDomaine->CodeChoisi() == domaineInitial_ &&
                           cbActivite->CodeChoisi() == activiteInitial_;
    if (!inchangee && dm_.ImputationExiste(idDep_, cbDomaine->CodeChoisi(), cbActivite->CodeChoisi(),
                                           mode_ == 0 || mode_ == 3 ? -1 : ligne_)) {
        avertir(q("Une imputation identique a déjà été saisie."));
        cbDomaine->setFocus();
        return false;
    }
    return true;
}

void TfrmDetailImp::Enregistrer() {
    dm_.EcrireImputation(mode_ == 0 || mode_ == 3 ? -1 : ligne_, idDep_,
                         {cbDomaine->CodeChoisi(), cbActivite->CodeChoisi(), edMontant->GetValue()});
}

void TfrmDetailImp::btOKClick() {
    if (!Controler()) return;
    Enregistrer();
    accept();
}

void TfrmDetailImp::btAppliClick() {
    if (!Controler()) return;
    Enregistrer();
    // Unlike the other dialogs, this one closes on "Appliquer" and leaves a flag. The expense
    // dialog reads it and opens a new entry, because only the expense dialog can work out the next
    // amount to propose.
    appliquer_ = true;
    accept();
}

// ---- expense ----

TfrmDetailDep::TfrmDetailDep(TdmSRH& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    // Builds the widgets without loading anything. Afficher must be called to choose the table,
    // the mode and the line, and the same object can be shown again.
    setObjectName(QStringLiteral("frmDetailDep"));
    auto* f = new QFormLayout;
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(25);
    f->addRow(q("Libellé"), edLibelle);
    edMontant = montantEdit(this, dm.Decimales());
    lbMontant = new QLabel(this);
    auto* ml = new QHBoxLayout;
    ml->addWidget(edMontant);
    ml->addWidget(lbMontant);
    f->addRow(q("Montant"), ml);
    modele_ = new TModeleImputations(dm, this);
    gridImp = new QTableView(this);
    gridImp->setModel(modele_);
    gridImp->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridImp->setSelectionMode(QAbstractItemView::SingleSelection);
    gridImp->setColumnWidth(0, 60);
    gridImp->setColumnWidth(1, 85);
    gridImp->setColumnWidth(2, 120);
    // Qt builds the context menu from the actions added to the grid, so enabling or hiding an
    // action acts on its menu entry and its shortcut together.
    gridImp->setContextMenuPolicy(Qt::ActionsContextMenu);
    mAjouter = new QAction(q("&Ajouter"), gridImp);
    mAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    mModifier = new QAction(q("&Modifier"), gridImp);
    mSupp = new QAction(q("&Supprimer"), gridImp);
    mSupp->setShortcut(QKeySequence(Qt::Key_Delete));
    mVisualiser = new QAction(q("Visualiser"), gridImp);
    gridImp->addActions({mAjouter, mModifier, mSupp, mVisualiser});
    f->addRow(q("Imputation"), gridImp);
    edTotal = new QLineEdit(this);
    edTotal->setEnabled(false);
    f->addRow(q("Total"), edTotal);
    disposer(this, f, pied(this, btAppliquer, btOK, btAnnuler, false));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliClick(); }));
    connect(mAjouter, &QAction::triggered, this, guarded([this] { mAjouterClick(); }));
    connect(mModifier, &QAction::triggered, this, guarded([this] { mModifierClick(false); }));
    connect(mVisualiser, &QAction::triggered, this, guarded([this] { mModifierClick(true); }));
    connect(mSupp, &QAction::triggered, this, guarded([this] { mSuppClick(); }));
    connect(gridImp, &QTableView::doubleClicked, this, guarded([this] {
                // A double click does not go through the action, so its enabled state is tested by
                // hand; in view mode it then opens nothing.
                if (mModifier->isEnabled()) mModifierClick(false);
            }));
}

// The amount of a shared charge is calculated from the revenues, so it is read from its line. For
// the other expenses the field is the reference, even before the line is written.
Currency TfrmDetailDep::montant() const {
    return chargeRepartie_ ? dm_.Depenses(table_).at(static_cast<std::size_t>(ligne_)).v.montant : edMontant->GetValue();
}

void TfrmDetailDep::rafraichirTotal() {
    // The model is filtered first, because MajMenu counts its rows to decide which actions are
    // open.
    modele_->Filtrer(idDep_);
    edTotal->setText(formatAmount(dm_.TotalImputations(idDep_), dm_.Decimales()));
    MajMenu();
}

void TfrmDetailDep::Initialiser(TTable table, int mode, int ligne) {
    table_ = table;
    mode_ = mode;
    ligne_ = ligne;
    // The state of the previous display is put back to its defaults first: the dialog is reused
    // after "Appliquer", and a hidden button or a lock would otherwise carry over to the next
    // expense.
    verrouille_ = false;
    chargeRepartie_ = false;
    btOK->setVisible(true);
    btAppliquer->setVisible(true);
    btAnnuler->setText(q("Annuler"));
    edMontant->setVisible(true);
    lbMontant->setVisible(false);
    mSupp->setVisible(true);
    if (mode == 0 || mode == 3) {
        // A new expense gets its identifier before it is written, so that imputations can be
        // attached to it while it is still being entered.
        idDep_ = dm_.NouvelIdDepense();
        edLibelle->clear();
        edMontant->SetValue(Currency());
        setWindowTitle(q("Ajout d'une dépense"));
        btAppliquer->setDefault(true);
    } else {
        const TLigneDep& l = dm_.Depenses(table).at(static_cast<std::size_t>(ligne));
        idDep_ = l.idDep;
        edLibelle->setText(l.v.libelle);
        edMontant->SetValue(l.v.montant);
        btAppliquer->setVisible(false);
        setWindowTitle(mode == 2 ? q("Visualisation d'une dépense") : q("Modification d'une dépense"));
        if (mode == 2) {
            btOK->setVisible(false);
            btAnnuler->setText(q("Fermer"));
            btAnnuler->setDefault(true);
        } else {
            btOK->setDefault(true);
        }
        // The lock applies to a stored line whose copy has a label. It forbids adding and deleting
        // imputations, while changing an existing one stays possible.
        verrouille_ = mode == 1 && l.id > 0 && l.b && !l.b->libelle.isEmpty();
        // In this dialog a charge is identified by the negative of its identifier, so the sign is
        // turned back before the module is asked. A shared charge shows its amount as a label, and
        // its imputations cannot be deleted.
        if (table == TTable::DepChg && dm_.EstChargeRepartie(-idDep_)) {
            chargeRepartie_ = true;
            edMontant->setVisible(false);
            lbMontant->setVisible(true);
            lbMontant->setText(formatAmount(l.v.montant, dm_.Decimales()));
            mSupp->setVisible(false);
            // A calculated amount of zero leaves nothing to distribute, and Controler would refuse
            // it, so only closing is offered.
            if (l.v.montant.isZero()) {
                btOK->setVisible(false);
                btAnnuler->setText(q("Fermer"));
            }
        }
    }
    // Charges have negative identifiers and keep their label here; only an expense, with a
    // positive one, can be renamed.
    edLibelle->setEnabled(idDep_ > 0 && mode != 2);
    edMontant->setEnabled(mode != 2);
    rafraichirTotal();
}

int TfrmDetailDep::Afficher(TTable table, int mode, int ligne) {
    // Must come before Initialiser and any entry, so that the changes made to the imputations
    // while the dialog is open can be dropped together.
    dm_.DebuterImputations();
    Initialiser(table, mode, ligne);
    const int r = ExecuterDialogue(*this);
    // Any end but OK drops the imputations changed since the last start of the set. After an
    // "Appliquer" a new set has begun, so cancelling the next entry does not undo the expense
    // already applied.
    if (r != QDialog::Accepted) dm_.AnnulerImputations();
    else dm_.ValiderImputations();
    return r;
}

void TfrmDetailDep::MajMenu() {
    const bool vide = modele_->rowCount() == 0;
    // isHidden() tells whether the field was hidden on purpose, whereas isVisible() would be false
    // for every child until the dialog is on screen, and this runs before that. With a typed
    // amount the action stays open even at zero, and mAjouterClick then asks for the amount; a
    // shared charge must already be above zero.
    mAjouter->setEnabled((!edMontant->isHidden() || montant() > Currency()) && !verrouille_ && mode_ != 2);
    mModifier->setEnabled(!vide && mode_ != 2);
    mSupp->setEnabled(!vide && !verrouille_ && mode_ != 2);
    mVisualiser->setEnabled(!vide);
}

bool TfrmDetailDep::Controler() {
    if (edLibelle->text().trimmed().isEmpty()) {
        avertir(q("Vous devez saisir un libellé."));
        edLibelle->setFocus();
        return false;
    }
    if (dm_.LibelleExiste(table_, edLibelle->text(), mode_ == 0 || mode_ == 3 ? -1 : ligne_)) {
        avertir(q("Une dépense existe déjà avec ce libellé."));
        edLibelle->setFocus();
        return false;
    }
    // For a shared charge the amount field is hidden, so the message comes without moving the
    // focus.
    if (montant() <= Currency()) {
        avertir(q("Vous devez saisir un montant strictement positif."));
        if (!edMontant->isHidden()) edMontant->setFocus();
        return false;
    }
    // The distribution must be exact: for an expense of 100, imputations of 60 and 30 are refused,
    // and so are 60 and 50.
    if (dm_.TotalImputations(idDep_) != montant()) {
        avertir(q("Le total des imputations est différent du montant de la dépense."));
        return false;
    }
    return true;
}

void TfrmDetailDep::Enregistrer() {
    // Writes the line under the identifier its imputations already carry, then confirms them, so
    // that both reach the module together. Both calls come after Controler has found their totals
    // equal.
    ligne_ = dm_.EcrireLigne(table_, mode_ == 0 || mode_ == 3 ? -1 : ligne_, idDep_, {edLibelle->text().trimmed(), montant()});
    dm_.ValiderImputations();
}

void TfrmDetailDep::btOKClick() {
    if (!Controler()) return;
    Enregistrer();
    accept();
}

void TfrmDetailDep::btAppliClick() {
    if (!Controler()) return;
    Enregistrer();
    // Enregistrer has just closed the set of changes. A new one has to be open before the next
    // expense takes its first imputation, or a later cancel would have nothing to go back to.
    dm_.DebuterImputations();
    Initialiser(table_, 3, -1);
    edLibelle->setFocus();
}

void TfrmDetailDep::mAjouterClick() {
    // The menu was last updated before the latest typing, so its state is worked out again before
    // it is relied upon.
    MajMenu();
    if (!mAjouter->isEnabled()) return;
    if (montant().isZero()) {
        MessageDlgQOR(q("Veuillez saisir un montant"), mtInformation, mbOKOnly, 0);
        edMontant->setFocus();
        return;
    }
    int mode = 0;
    bool encore = true;
    // Goes on as long as the imputation is closed by "Appliquer"; OK or a cancel ends it. For an
    // expense of 100, a first imputation of 60 makes the next entry propose 40.
    while (encore) {
        Currency propose = montant() - dm_.TotalImputations(idDep_);
        // When more than the expense is already distributed, the remainder is negative and zero is
        // proposed, since the field takes no sign.
        if (propose < Currency()) propose = Currency();
        bool appliquer = false;
        SaisirImputation(dm_, mode, idDep_, -1, propose, appliquer, this);
        rafraichirTotal();
        encore = appliquer;
        mode = 3;
    }
}

void TfrmDetailDep::mModifierClick(bool visualiser) {
    const QModelIndex i = gridImp->currentIndex();
    // The action that matches the request is tested: a viewing stays possible where changes are
    // closed. Nothing happens when no row is selected.
    if (!i.isValid() || (visualiser ? !mVisualiser->isEnabled() : !mModifier->isEnabled())) return;
    bool appliquer = false;
    // The grid shows the imputations of this expense alone, so its row is turned into the position
    // in the module's full list. The proposed amount is unused when an existing line is opened.
    SaisirImputation(dm_, visualiser ? 2 : 1, idDep_, modele_->Imputation(i.row()), Currency(), appliquer, this);
    rafraichirTotal();
}

void TfrmDetailDep::mSuppClick() {
    const QModelIndex i = gridImp->currentIndex();
    if (!i.isValid() || !mSupp->isEnabled() || !mSupp->isVisible()) return;
    if (!oui(q("Voulez-vous supprimer cette imputation ?"))) return;
    // The removal belongs to the open set of changes, so cancelling the dialog brings the
    // imputation back. Refreshing afterwards also rebuilds the rows, whose positions may have
    // moved.
    dm_.SupprimerImputation(modele_->Imputation(i.row()));
    rafraichirTotal();
}

// ---- openers ----

int OuvrirRecetteRationnaire(TdmSRH& dm, int mode, int ligne, QWidget* parent) {
    // The dialog lives only for this call. Its result tells how it was closed, but lines added by
    // "Appliquer" are in the module even if the last entry was cancelled, so the caller should
    // refresh in both cases.
    TfrmDetailRecRat d(dm, mode, ligne, parent);
    return ExecuterDialogue(d);
}

int OuvrirAutreRecette(TdmSRH& dm, int mode, int ligne, QWidget* parent) {
    TfrmDetailRecAut d(dm, mode, ligne, parent);
    return ExecuterDialogue(d);
}

int SaisirImputation(TdmSRH& dm, int mode, std::int64_t idDep, int ligne, Currency propose, bool& appliquer,
                     QWidget* parent) {
    TfrmDetailImp d(dm, mode, idDep, ligne, propose, parent);
    const int r = ExecuterDialogue(d);
    // The flag is read before the dialog is destroyed. It tells "Appliquer" from OK, which both
    // end in accept() and give the same result code.
    appliquer = d.Appliquer();
    return r;
}

}  // namespace qor::pilvo::catering
