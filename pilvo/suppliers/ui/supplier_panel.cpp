/*
 * Fills two editable combos, supplier code and supplier name, from the database and keeps both on
 * the same supplier. Each item carries as its data an index into objets_, which holds the id and
 * flags read with the row; the combos are sorted separately, so that index, not the row number,
 * links them. Typing, picking an item and leaving a field lead to Synchroniser(), which moves the
 * other combo, updates the bank-details warning and announces the change. The selected supplier is
 * read from the code combo. A derived panel adds a paperless flag, which must be set before the
 * list is loaded.
 */
#include "pilvo/suppliers/ui/supplier_panel.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>

#include "framework/data_module.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/suppliers/supplier_rules.h"
#include "platform/db/statement.h"

namespace qor::pilvo::suppliers {

namespace {

// Only the letters a-z become capitals (accented letters stay as typed).
QString capitales(const QString& t) {
    // Letters are replaced one for one, so the length stays the same and a cursor position taken
    // before the call still fits.
    QString u = t;
    for (QChar& c : u)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
    return u;
}

// A name is typed up to 30 characters; a chosen item may show more (a long name, the bank details
// after it), and shortening it is always allowed. A maximum length on the edit would cut the items'
// texts as well. The validator sees the text once changed: the text before is the last one shown.
constexpr int kLongueurNom = 30;
class LongueurSaisie : public QValidator {
  public:
    LongueurSaisie(QLineEdit* edit, int longueur) : QValidator(edit), longueur_(longueur) {
        // textChanged comes after validation, so during validate() this still holds the length of
        // the text before the edit.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { precedente_ = static_cast<int>(t.size()); });
    }
    State validate(QString& texte, int&) const override {
        // With a 45-character item shown, deleting one gives 44, over 30 but not over 45, so it
        // passes; typing a 46th is refused, as is going from 30 to 31.
        return texte.size() > longueur_ && texte.size() > precedente_ ? Invalid : Acceptable;
    }

  private:
    int longueur_;
    int precedente_ = 0;
};

// Returns the first item, in list order, that starts with the text, ignoring case, or -1. Empty
// text is turned away first because every item starts with it and the first supplier would be
// chosen.
int prefixe(const QComboBox* combo, const QString& texte) {
    if (texte.isEmpty()) return -1;
    const QString t = texte.toUpper();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).toUpper().startsWith(t)) return i;
    return -1;
}

}  // namespace

TPanelFournisseur::TPanelFournisseur(QWidget* parent) : QGroupBox(parent) {
    // The child widgets do not exist yet. Qt holds the resize event back until the panel is shown,
    // so resizeEvent() finds them created.
    resize(688, 61);
    setMinimumWidth(400);
    stCode = new QLabel(QStringLiteral("Code"), this);
    stCode->setGeometry(10, 12, 60, 16);
    Code = new QComboBox(this);
    Code->setObjectName(QStringLiteral("cbCode"));
    Code->setEditable(true);
    // Enter must not add the typed text as an item: it would carry no index, and its missing data
    // would read as 0, the first supplier loaded.
    Code->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer would complete the text alongside the search done by this panel.
    Code->setCompleter(nullptr);
    // Same length as the zero-padded code built in CodeExit().
    Code->lineEdit()->setMaxLength(6);
    BrancherEffacementCombo(Code);
    Code->setGeometry(10, 28, 83, 24);
    stRaisonSociale = new QLabel(QStringLiteral("Raison sociale"), this);
    stRaisonSociale->setGeometry(103, 12, 120, 16);
    RaisonSociale = new QComboBox(this);
    RaisonSociale->setObjectName(QStringLiteral("cbRaisonSociale"));
    RaisonSociale->setEditable(true);
    RaisonSociale->setInsertPolicy(QComboBox::NoInsert);
    RaisonSociale->setCompleter(nullptr);
    RaisonSociale->lineEdit()->setValidator(new LongueurSaisie(RaisonSociale->lineEdit(), kLongueurNom));
    // Its own search (an unknown name empties the code), with the typed combos' Backspace.
    BrancherEffacementCombo(RaisonSociale);
    RaisonSociale->setGeometry(103, 28, 450, 24);
    RIBOK = new QLabel(this);
    RIBOK->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    RIBOK->setToolTip(QStringLiteral("Informations bancaires incomplètes"));
    RIBOK->resize(32, 32);
    RIBOK->hide();
    Detail = new QPushButton(QStringLiteral("Détail"), this);
    Detail->resize(75, 25);

    // textEdited fires for the user's edits but not for setText(), so texts written by the panel
    // do not start a new search.
    connect(Code->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) {
        const QString u = capitales(t);
        codeChange(u);
    }));
    connect(RaisonSociale->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) {
        const QString u = capitales(t);
        if (u != t) {
            // setText() sends the cursor to the end; without restoring it, a letter typed in the
            // middle of a name would make the next one land at the end.
            const int pos = RaisonSociale->lineEdit()->cursorPosition();
            RaisonSociale->lineEdit()->setText(u);
            RaisonSociale->lineEdit()->setCursorPosition(pos);
        }
        RaisonSocialeChange();
    }));
    // activated is sent for a choice by the user, not for setCurrentIndex(), so moving one combo
    // from the other does not loop back.
    connect(Code, qOverload<int>(&QComboBox::activated), this, guarded([this] { Synchroniser(QStringLiteral("cbCode")); }));
    connect(RaisonSociale, qOverload<int>(&QComboBox::activated), this,
            guarded([this] { Synchroniser(QStringLiteral("cbRaisonSociale")); }));
    connect(Detail, &QPushButton::clicked, this, guarded([this] { detailClick(); }));
    Code->lineEdit()->installEventFilter(this);
    RaisonSociale->lineEdit()->installEventFilter(this);
}

TPanelFournisseur::~TPanelFournisseur() = default;

// The items hold indexes into objets_, so the combos and the objects have to be emptied together.
void TPanelFournisseur::vider() {
    Code->clear();
    RaisonSociale->clear();
    objets_.clear();
}

// The aliases are the names charger() reads, so change both together. SEPA_BASE is the setting
// from CONSTANTES, SEPA the supplier's own. DEMATERIALISE is selected under the same flag that
// makes charger() read it.
QString TPanelFournisseur::colonnes() const {
    return QStringLiteral("F.FOURNISSEUR_ID AS fournisseur_id, F.NUMERO AS numero, F.RAISON_SOCIALE AS "
                          "raison_sociale, upper(F.RIB_OK) AS RIB_OK, F.RIB AS rib, F.MODE_PAIEMENT_ID AS mode_paiement_id, "
                          "C.CODE_METROPOLE AS Code_Metropole, C.SEPA AS SEPA_BASE, F.SEPA, F.IBAN") +
           (dematerialise_ ? QStringLiteral(", F.DEMATERIALISE") : QString());
}

void TPanelFournisseur::Recharger() {
    if (liquidationExtourne_) {
        ChargerFournisseursExtourne(*liquidationExtourne_);
    } else {
        ChargerFournisseurs();
    }
}

void TPanelFournisseur::ChargerFournisseurs() {
    // Forgets the liquidation so that a later Recharger() repeats this full list.
    liquidationExtourne_.reset();
    // The join on 1 = 1 puts the constants beside each supplier and keeps the suppliers when
    // CONSTANTES is empty. A second row there would list every supplier twice.
    charger(QStringLiteral("Select ") + colonnes() +
                QStringLiteral(" from FOURNISSEURS F LEFT JOIN CONSTANTES C ON 1 = 1 order by F.NUMERO"),
            {});
}

// Lists the suppliers having at least one usable reversal mandate; DISTINCT shows a supplier once
// however many mandates match. A mandate of 100 with 40 realised qualifies; with 100 realised it
// does so only if this liquidation already uses it. Either is dropped when another liquidation
// without a MANDAT_ID uses it.
void TPanelFournisseur::ChargerFournisseursExtourne(std::int64_t liquidationId) {
    // Kept so that Recharger() can run the same restricted query again.
    liquidationExtourne_ = liquidationId;
    // A reversal mandate the liquidation may take: one of the establishment's, already taken by
    // this liquidation or not fully realised, and taken by no other liquidation still waiting.
    charger(QStringLiteral("SELECT DISTINCT ") + colonnes() +
                QStringLiteral(
                    " FROM MANDATS_EXTOURNES ME JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = ME.FOURNISSEUR_ID "
                    "LEFT JOIN CONSTANTES C ON 1 = 1 WHERE ME.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                    "AND (ME.MANDAT_EXTOURNE_ID IN (SELECT LI.MANDAT_EXTOURNE_ID FROM LIQUIDATIONS_IMPUTATIONS LI "
                    "WHERE LI.LIQUIDATION_ID = :LIQUIDATION_ID AND LI.MANDAT_EXTOURNE_ID IS NOT NULL) "
                    "OR ME.MONTANT <> ME.MONTANT_REALISE) "
                    "AND NOT EXISTS (SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS LI2 JOIN LIQUIDATIONS L2 "
                    "ON L2.LIQUIDATION_ID = LI2.LIQUIDATION_ID WHERE LI2.MANDAT_EXTOURNE_ID = ME.MANDAT_EXTOURNE_ID "
                    "AND LI2.LIQUIDATION_ID <> :LIQUIDATION_ID2 AND L2.MANDAT_ID IS NULL) ORDER BY F.NUMERO"),
            {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId_},
             {QStringLiteral("LIQUIDATION_ID"), static_cast<long long>(liquidationId)},
             {QStringLiteral("LIQUIDATION_ID2"), static_cast<long long>(liquidationId)}});
}

void TPanelFournisseur::charger(const QString& sql, const db::NamedValues& valeurs) {
    vider();
    try {
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), sql, valeurs);
        for (q->First(); !q->Eof(); q->Next()) {
            auto o = std::make_unique<TObjInt>();
            o->Id = q->FieldByName(QStringLiteral("fournisseur_id")).AsLargeInt();
            // Anything but N counts as complete, so a supplier with an empty flag shows no
            // warning.
            o->RibOK = q->FieldByName(QStringLiteral("RIB_OK")).AsString() != QLatin1String("N");
            if (dematerialise_) o->Dematerialise = q->FieldByName(QStringLiteral("DEMATERIALISE")).AsString() != QLatin1String("N");
            // Taken before the push_back, so it is the position the object is about to get. Both
            // combos store it, and sorting moves the items but not objets_.
            const int index = static_cast<int>(objets_.size());
            objets_.push_back(std::move(o));
            QString nom = q->FieldByName(QStringLiteral("raison_sociale")).AsString();
            if (ribVisible_) {
                const QString metropole = q->FieldByName(QStringLiteral("Code_Metropole")).AsString();
                // An empty setting is passed as a space, since at(0) needs at least one character.
                nom = NomAvecCoordonnees(nom, metropole.isEmpty() ? QLatin1Char(' ') : metropole.at(0),
                                         q->FieldByName(QStringLiteral("SEPA_BASE")).AsString() == QLatin1String("O"),
                                         q->FieldByName(QStringLiteral("SEPA")).AsString(),
                                         q->FieldByName(QStringLiteral("rib")).AsString(),
                                         q->FieldByName(QStringLiteral("IBAN")).AsString(),
                                         q->FieldByName(QStringLiteral("mode_paiement_id")).AsInteger());
            }
            Code->addItem(q->FieldByName(QStringLiteral("numero")).AsString(), index);
            RaisonSociale->addItem(nom, index);
        }
    } catch (const std::exception&) {
        // A list that cannot be read stays as far as it was loaded.
    }
    // Each combo is sorted by its own text, so the same row generally means different suppliers in
    // the two. This runs after a failed read too, on whatever was loaded.
    Code->model()->sort(0);
    RaisonSociale->model()->sort(0);
    // Qt selects the first item added to an empty combo; without this reset a supplier would
    // appear chosen after each load.
    Code->setCurrentIndex(-1);
    RaisonSociale->setCurrentIndex(-1);
}

// The code combo alone decides which supplier is current. The result points into objets_ and is no
// longer valid once the list is reloaded.
const TObjInt* TPanelFournisseur::courant() const {
    const int i = Code->currentIndex();
    if (i < 0) return nullptr;
    const int o = Code->itemData(i).toInt();
    return o >= 0 && o < static_cast<int>(objets_.size()) ? objets_[static_cast<size_t>(o)].get() : nullptr;
}

// Returns -1 when no supplier is selected.
std::int64_t TPanelFournisseur::GetFournisseurId() const {
    const TObjInt* o = courant();
    return o ? o->Id : -1;
}

// Selects by id without going through Synchroniser(), so fournisseurChange is not emitted. An id
// absent from the list clears both combos and hides the warning.
void TPanelFournisseur::SetFournisseurId(std::int64_t id) {
    for (int i = 0; i < Code->count(); ++i) {
        const int o = Code->itemData(i).toInt();
        if (objets_[static_cast<size_t>(o)]->Id == id) {
            Code->setCurrentIndex(i);
            RaisonSociale->setCurrentIndex(RaisonSociale->findData(o));
            RIBOK->setVisible(!objets_[static_cast<size_t>(o)]->RibOK);
            return;
        }
    }
    Code->setCurrentIndex(-1);
    RaisonSociale->setCurrentIndex(-1);
    RIBOK->hide();
}

// Needs the code exactly as listed: unlike CodeExit(), it does not pad 12 to 000012.
void TPanelFournisseur::SetCode(const QString& code) {
    Code->setCurrentIndex(Code->findText(code, Qt::MatchExactly));
    Synchroniser(QStringLiteral("cbCode"));
}

void TPanelFournisseur::codeChange(const QString& texte) {
    // The search must come first, because Synchroniser() works from the index it leaves selected.
    AppliquerRechercheCombo(Code, texte);
    Synchroniser(QStringLiteral("cbCode"));
}

void TPanelFournisseur::CodeExit() {
    const QString t = Code->currentText().trimmed();
    // Typing can change the text while the combo keeps its old index, so the index alone does not
    // prove that the text is a listed code.
    if (Code->currentIndex() < 0 || Code->itemText(Code->currentIndex()) != Code->currentText()) {
        if (!t.isEmpty()) {
            // Pads on the left to six characters: 12 gives four zeros and becomes 000012. The
            // lower bound of 0 avoids a negative count for a longer text.
            const QString code = QString(std::max<qsizetype>(0, 6 - t.size()), QLatin1Char('0')) + t;
            const int i = prefixe(Code, code);
            Code->setCurrentIndex(i);
            if (i < 0) Code->setEditText(QString());
        }
    }
    Synchroniser(QStringLiteral("cbCode"));
}

// Handles a typed name in three ways: a full match is selected, a beginning is completed with the
// first matching item, and anything else, empty text included, is reported as unknown.
void TPanelFournisseur::RaisonSocialeChange() {
    if (dansChangement_) return;
    const QString t = RaisonSociale->currentText();
    const int exact = RaisonSociale->findText(t, Qt::MatchExactly);
    if (exact >= 0 && !t.isEmpty()) {
        RaisonSociale->setCurrentIndex(exact);
        Synchroniser(QStringLiteral("cbRaisonSociale"));
        return;
    }
    const int i = prefixe(RaisonSociale, t);
    if (i < 0) {
        // Clearing the code leaves courant() without a supplier, while the typed name stays in its
        // field.
        Code->setCurrentIndex(-1);
        Code->setEditText(QString());
        RIBOK->hide();
        emit unknownRaisonSociale();
        return;
    }
    dansChangement_ = true;
    RaisonSociale->setCurrentIndex(i);
    RaisonSociale->lineEdit()->setText(RaisonSociale->itemText(i));
    // Selects just the added part, so the next letter typed replaces it. Typing DUP with DUPONT SA
    // listed writes all nine characters and selects six, from position 3.
    RaisonSociale->lineEdit()->setSelection(static_cast<int>(t.size()),
                                            static_cast<int>(RaisonSociale->itemText(i).size() - t.size()));
    dansChangement_ = false;
    Synchroniser(QStringLiteral("cbRaisonSociale"));
}

void TPanelFournisseur::RaisonSocialeExit() {
    const QString t = RaisonSociale->currentText();
    const int i = RaisonSociale->findText(t, Qt::MatchExactly);
    RaisonSociale->setCurrentIndex(i);
    if (i < 0 && !t.trimmed().isEmpty()) {
        // setCurrentIndex(-1) has emptied the field, so the typed name is put back before the
        // signal, and listeners can still read it.
        RaisonSociale->setEditText(t);
        emit unknownRaisonSociale();
        return;
    }
    Synchroniser(QStringLiteral("cbRaisonSociale"));
}

// nom tells which combo leads; the other follows through the shared index. If the leading combo
// has no selection, the other one is not moved.
void TPanelFournisseur::Synchroniser(const QString& nom) {
    if (nom == QLatin1String("cbCode")) {
        if (Code->currentIndex() >= 0)
            RaisonSociale->setCurrentIndex(RaisonSociale->findData(Code->itemData(Code->currentIndex())));
    } else if (RaisonSociale->currentIndex() >= 0) {
        Code->setCurrentIndex(Code->findData(RaisonSociale->itemData(RaisonSociale->currentIndex())));
    }
    if (const TObjInt* o = courant()) {
        RIBOK->setVisible(!o->RibOK);
        // A panel with the paperless flag emits the signal itself, after updating its check box,
        // so listeners are not told twice.
        if (!dematerialise_) emit fournisseurChange();
    }
}

// The combos need update access, while the detail button stays usable at every level except
// AccesInterdit.
void TPanelFournisseur::SetAcces(TAcces acces) {
    acces_ = acces;
    Code->setEnabled(acces == TAcces::AccesMAJ);
    RaisonSociale->setEnabled(acces == TAcces::AccesMAJ);
    Detail->setEnabled(acces != TAcces::AccesInterdit);
}

void TPanelFournisseur::detailClick() {
    // This code is reserved for the miscellaneous creditors entry, which is refused before the
    // detail signal can be sent.
    if (Code->currentText().toUpper() == QLatin1String("00000A")) {
        MessageDlgQOR(QStringLiteral("Le fournisseur DIVERS CREANCIERS ne peut pas faire\nl'objet d'une modification "
                                     "ou d'une suppression..."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    if (courant()) emit btDetailClick();
}

void TPanelFournisseur::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    const int gauche = RaisonSociale->x();
    // Keeps the button to the right of the name combo's left edge, however narrow the panel. At a
    // width of 688 the button goes to 603, the name combo is 463 wide and the warning icon covers
    // 568 to 600.
    const int bouton = std::max(gauche + 10, width() - 85);
    Detail->move(bouton, 28);
    RaisonSociale->resize(std::max(10, bouton - gauche - RIBOK->width() - 5), RaisonSociale->height());
    RIBOK->move(gauche + RaisonSociale->width() + 2, 24);
}

bool TPanelFournisseur::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        RunGuarded([&] {
            if (watched == Code->lineEdit()) CodeExit();
            if (watched == RaisonSociale->lineEdit()) RaisonSocialeExit();
        });
    }
    // The event is passed on rather than consumed, so the field still handles its own loss of
    // focus.
    return QGroupBox::eventFilter(watched, event);
}

TPanelFournisseurDF::TPanelFournisseurDF(QWidget* parent) : TPanelFournisseur(parent) {
    // Set after the base constructor, which loads nothing, and before any load, because the query
    // and the reading of its rows both depend on it.
    dematerialise_ = true;
    resize(width(), 82);
    chkBDematerialisation = new QCheckBox(QStringLiteral("Dématérialise"), this);
    // Display only: the box follows the selected supplier and cannot be ticked by the user.
    chkBDematerialisation->setEnabled(false);
    chkBDematerialisation->setGeometry(103, 56, 150, 20);
}

void TPanelFournisseurDF::Synchroniser(const QString& nom) {
    TPanelFournisseur::Synchroniser(nom);
    if (const TObjInt* o = courant()) chkBDematerialisation->setChecked(o->Dematerialise);
    // Sent after the check box is up to date, and also when no supplier is selected, unlike in the
    // base panel.
    emit fournisseurChange();
}

}  // namespace qor::pilvo::suppliers
