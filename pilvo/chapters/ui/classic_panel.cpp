/*
 * Drives three linked editable combos: a change at one level clears the levels below it, shows
 * that level's amount and loads the next list. User input goes through changement, while the
 * Select methods move a combo with its signals blocked and call the level's handler themselves.
 * Item i of a combo and entry i of its list in listes_ are the same element, so the current index
 * gives the id and amount. Expense lists carry usable ids and amounts; revenue lists carry
 * reference ids, which queries turn into the establishment's own. Connecter must come before
 * Recharger, since loading goes through the query object.
 */
#include "pilvo/chapters/ui/classic_panel.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>

#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::chapters {

namespace {

constexpr int kLargeurColonne = 115;
constexpr int kHauteurCombo = 21;
constexpr int kHautLignes[3] = {22, 48, 74};

}  // namespace

// ---- the combo ----

TComboPanel::TComboPanel(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Pressing Enter on unknown text must not add an item, since that item would have no entry in
    // the panel's list.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // the panel completes with its own rule
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit TexteTape(); });
}

// Applies the length limit and the capitals before the base class sees the key. Keys without a
// single printable character, such as Backspace or the arrows, pass through unchanged.
void TComboPanel::keyPressEvent(QKeyEvent* event) {
    const QString texte = event->text();
    if (texte.size() == 1 && texte.at(0).isPrint()) {
        const QLineEdit* e = lineEdit();
        // The selected part does not count, because the key will replace it. With "LABO -
        // Laboratoires" completed after a typed L, 19 - 18 + 1 = 2 passes a limit of 5; with ABCDE
        // and no selection, 5 - 0 + 1 = 6 is refused.
        const int apres = static_cast<int>(e->text().size() - e->selectedText().size()) + 1;
        if (maxSaisie > 0 && apres > maxSaisie) {
            event->accept();
            return;
        }
        const QChar ch = texte.at(0);
        if (majuscules && ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) {
            QKeyEvent capitale(QEvent::KeyPress, event->key(), event->modifiers(), QString(ch.toUpper()));
            QComboBox::keyPressEvent(&capitale);
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TComboPanel::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening its own list or switching windows is not leaving the combo.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    emit Sortie();
}

// ---- the panel ----

TPanelImputation::TPanelImputation(QWidget* parent) : QGroupBox(parent) {
    const char* textes[3] = {"Chapitre", "Compte", "Code de Gestion"};
    for (int i = 0; i < 3; ++i) {
        libelles_[i] = new QLabel(QString::fromUtf8(textes[i]), this);
        combos_[i] = new TComboPanel(this);
        dispos_[i] = new QLabel(this);
        dispos_[i]->setAlignment(Qt::AlignCenter);
        // A failing query reaches the application-wide handler, never Qt.
        connect(combos_[i], &TComboPanel::TexteTape, this, guarded([this, i] { texteTape(i + 1); }));
        connect(combos_[i], &TComboPanel::Sortie, this, guarded([this, i] { sortie(i + 1); }));
        // activated is raised when the user picks an item, not when code calls setCurrentIndex, so
        // positionner and remplir do not start the cascade.
        connect(combos_[i], qOverload<int>(&QComboBox::activated), this, guarded([this, i] {
                    changement(i + 1);
                    DoImputationChange();
                }));
    }
    combos_[2]->maxSaisie = 5;
    combos_[2]->majuscules = true;
    setTabOrder(combos_[0], combos_[1]);
    setTabOrder(combos_[1], combos_[2]);
    titre_ = new QLabel(this);
    QFont gras = titre_->font();
    gras.setBold(true);
    titre_->setFont(gras);
    titre_->setAlignment(Qt::AlignCenter);
    ligneVerticale_ = new QFrame(this);
    ligneVerticale_->setFrameShape(QFrame::VLine);
    ligneVerticale_->setFrameShadow(QFrame::Sunken);
    ligneHorizontale_ = new QFrame(this);
    ligneHorizontale_->setFrameShape(QFrame::HLine);
    ligneHorizontale_->setFrameShadow(QFrame::Sunken);
    // All children exist by now, which matters because placer, reached from the next call and from
    // any resize event, uses every one of them.
    resize(550, 107);
    SetDepenseRecette(Depense);
}

TPanelImputation::~TPanelImputation() = default;

void TPanelImputation::Connecter(db::Connection& connexion) {
    requetes_ = std::make_unique<TRequetesPanelImputation>(connexion);
}

void TPanelImputation::Deconnecter() {
    requetes_.reset();
}

TRequetesPanelImputation& TPanelImputation::requetes() const {
    if (!requetes_) throw std::logic_error("classic imputation panel used before Connecter");
    return *requetes_;
}

void TPanelImputation::SetUtilisateurRestreint(int utilisateurId) {
    filtres_.utilisateurRestreint = utilisateurId;
}

// Besides hiding the row, the flag stops compteChange from picking a single code by itself. The
// height becomes 74 + 21 + 12 = 107 with the row and 48 + 21 + 12 = 81 without it.
void TPanelImputation::SetCodeGestion(bool visible) {
    codeGestion_ = visible;
    libelles_[2]->setVisible(visible);
    combos_[2]->setVisible(visible);
    dispos_[2]->setVisible(visible);
    resize(width(), kHautLignes[visible ? 2 : 1] + kHauteurCombo + 12);
}

void TPanelImputation::SetEtablissementId(const QString& etablissementId) {
    filtres_.etablissementId = etablissementId;
}

void TPanelImputation::SetTypeEtablissement(QChar type) {
    lettreType_ = LettreTypeEtablissement(type);
}

// Switches the side without touching the lists, so the constructor can call it before any
// connection exists. Recharger has to follow, because the ids kept in the lists mean different
// things on the two sides.
void TPanelImputation::SetDepenseRecette(TDepenseRecette cote) {
    cote_ = cote;
    titre_->setText(cote == Recette ? QStringLiteral("A recouvrer") : QStringLiteral("Disponible"));
    combos_[0]->setEnabled(enabled_);
    combos_[1]->setEnabled(false);
    combos_[2]->setEnabled(false);
    placer();
}

// Empties all levels before querying, so a failing read leaves blank combos rather than old lines.
// Raises no ImputationChange, although the selection is lost.
void TPanelImputation::Recharger() {
    for (int n = 1; n <= 3; ++n) vider(n);
    listeComptes_.clear();
    if (cote_ == Depense) {
        remplir(nvChapitre, requetes().ChapitresDepense(filtres_));
    } else {
        remplir(nvChapitre, requetes().ChapitresRecette(filtres_));
        RemplirCodesGestion();
    }
    positionner(nvChapitre, -1);
    combos_[0]->setEnabled(enabled_);
    combos_[1]->setEnabled(false);
    combos_[2]->setEnabled(false);
}

// Rebuilds the combos' states from the selections: a lower level is active only when the one above
// has an item. enabled_ is kept because the cascade consults it when it activates a combo later.
void TPanelImputation::SetEnabled(bool enabled) {
    enabled_ = enabled;
    QGroupBox::setEnabled(enabled);
    combos_[0]->setEnabled(enabled);
    combos_[1]->setEnabled(enabled && combos_[0]->currentIndex() >= 0);
    combos_[2]->setEnabled(enabled && combos_[1]->currentIndex() >= 0);
}

void TPanelImputation::SetSerieID(int serieId) {
    filtres_.serieId = serieId;
    Recharger();
}

void TPanelImputation::SetRestrictionAttenuation(bool on) {
    filtres_.attenuation = on;
    Recharger();
}

void TPanelImputation::SetRestrictionOpCapital(bool on) {
    filtres_.opCapital = on;
    Recharger();
}

// ---- lists and combos ----

const TElementPanel* TPanelImputation::element(int niveau) const {
    // Null when nothing is selected. The pointer aims into the level's list and dies when remplir
    // replaces that list.
    const int i = combos_[niveau - 1]->currentIndex();
    const TListePanel& l = listes_[niveau - 1];
    return (i >= 0 && i < static_cast<int>(l.size())) ? &l[static_cast<size_t>(i)] : nullptr;
}

// Items are added in list order, which keeps the index shared by combo and list. Signals are
// blocked, so callers run the cascade and notify the owner themselves.
void TPanelImputation::remplir(int niveau, TListePanel liste) {
    TComboPanel* c = combos_[niveau - 1];
    const QSignalBlocker bloque(c);
    c->clear();
    listes_[niveau - 1] = std::move(liste);
    for (const TElementPanel& e : listes_[niveau - 1]) c->addItem(e.texte);
    // Qt selects the first item added to an empty combo; without this reset a load would look like
    // a choice.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

void TPanelImputation::vider(int niveau) {
    remplir(niveau, {});
    dispos_[niveau - 1]->clear();
}

// Moves the selection only: amounts and lower levels stay stale until the caller runs the level's
// handler.
void TPanelImputation::positionner(int niveau, int index) {
    TComboPanel* c = combos_[niveau - 1];
    const QSignalBlocker bloque(c);
    c->setCurrentIndex(index);
    if (index < 0) c->setEditText(QString());
}

int TPanelImputation::chercher(int niveau, const std::function<bool(const TElementPanel&)>& egal) const {
    const TListePanel& l = listes_[niveau - 1];
    const auto it = std::find_if(l.begin(), l.end(), egal);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TPanelImputation::afficher(int niveau, const std::optional<Currency>& montant) {
    dispos_[niveau - 1]->setText(montant ? MontantToStr(*montant) : QString());
}

// ---- typing and leaving ----

void TPanelImputation::texteTape(int niveau) {
    // Selects the first item that starts with the typed text, ignoring case, and writes it whole
    // with the untyped end selected so that the next key replaces it.
    TComboPanel* c = combos_[niveau - 1];
    QLineEdit* e = c->lineEdit();
    const QString tape = e->text();
    const QString cherche = tape.toUpper();
    int trouve = -1;
    if (!tape.isEmpty())
        for (int i = 0; i < c->count() && trouve < 0; ++i)
            if (c->itemText(i).toUpper().startsWith(cherche)) trouve = i;
    {
        const QSignalBlocker bloque(c);
        if (trouve < 0) {
            c->setCurrentIndex(-1);
            e->setText(tape);
            e->setCursorPosition(static_cast<int>(tape.size()));
        } else {
            const QString complet = c->itemText(trouve);
            c->setCurrentIndex(trouve);
            e->setText(complet);
            // For a typed 6 completed to "6011 - Denrées", the selection starts at 1 and covers 14
            // - 1 = 13 characters.
            e->setSelection(static_cast<int>(tape.size()), static_cast<int>(complet.size() - tape.size()));
        }
    }
    changement(niveau);
    DoImputationChange();
}

// Catches text that differs from the selection when the combo loses focus. When both agree nothing
// is reloaded, so leaving an untouched combo costs no query.
void TPanelImputation::sortie(int niveau) {
    TComboPanel* c = combos_[niveau - 1];
    const QString texte = c->currentText();
    const int exact = c->findText(texte, Qt::MatchExactly);
    if (exact != c->currentIndex()) {
        // The text no longer names the selected item: the lower levels follow what the text names.
        {
            const QSignalBlocker bloque(c);
            c->setCurrentIndex(exact);
            // Puts back the text that setCurrentIndex replaced, so the owner can still read an
            // unknown code through GetCodeGestionTexte.
            c->setEditText(texte);
        }
        changement(niveau);
        DoImputationChange();
    }
    // An empty code designates the lines without one: only a typed code can be unknown.
    if (niveau == nvCodeGestion && exact < 0 && !texte.isEmpty()) DoUnknownCodeGestion();
}

void TPanelImputation::changement(int niveau) {
    switch (niveau) {
        case nvChapitre:
            chapitreChange();
            break;
        case nvCompte:
            compteChange();
            break;
        default:
            codeGestionChange();
            break;
    }
}

// ---- the cascade ----

void TPanelImputation::chapitreChange() {
    vider(nvCompte);
    combos_[2]->setEnabled(false);
    dispos_[2]->clear();
    if (cote_ == Depense) {
        vider(nvCodeGestion);
    } else {
        positionner(nvCodeGestion, -1);  // the establishment's codes stay listed
    }
    const TElementPanel* ch = element(nvChapitre);
    if (!ch) {
        dispos_[0]->clear();
        combos_[1]->setEnabled(false);
        return;
    }
    if (cote_ == Depense) {
        afficher(nvChapitre, ch->montant);
        remplir(nvCompte, requetes().ComptesDepense(ch->id, filtres_));
    } else {
        afficher(nvChapitre, requetes().ARecouvrerChapitre(filtres_.etablissementId, ch->id));
        remplir(nvCompte, requetes().ComptesRecette(*ch, lettreType_, filtres_));
    }
    combos_[1]->setEnabled(enabled_);
}

void TPanelImputation::compteChange() {
    if (cote_ == Depense) {
        vider(nvCodeGestion);
        combos_[2]->setEnabled(false);
        const int chapitre = GetChapitreId(), compte = GetCompteId();
        if (chapitre == -1 || compte == -1) {
            dispos_[1]->clear();
            return;
        }
        // element cannot be null here: on the expense side GetCompteId gives -1 when no account is
        // selected.
        afficher(nvCompte, element(nvCompte)->montant);
        remplir(nvCodeGestion, requetes().CodesGestionDepense(chapitre, compte));
        const size_t n = listes_[2].size();
        combos_[2]->setEnabled(n > 0 && enabled_);
        // A single code is chosen at once if its row is visible. When the row is hidden the choice
        // stays on the line without code, since the user could not see or undo the pick.
        if (n == 1 && codeGestion_) {
            positionner(nvCodeGestion, 0);
            codeGestionChange();
        }
        return;
    }
    positionner(nvCodeGestion, -1);
    dispos_[2]->clear();
    // Stands as long as no amount is found, for instance for a reference chapter the establishment
    // lacks. Once an amount exists, the last line narrows it to accounts that have coded lines.
    combos_[2]->setEnabled(enabled_ && element(nvCompte) != nullptr);
    const int chapitre = GetChapitreId(), compte = GetCompteId();
    if (chapitre == -1 || compte == -1) {
        dispos_[1]->clear();
        return;
    }
    const std::optional<Currency> montant = requetes().ARecouvrerCompte(chapitre, compte);
    afficher(nvCompte, montant);
    if (montant) combos_[2]->setEnabled(enabled_ && requetes().CompteAvecCodesGestion(chapitre, compte));
}

void TPanelImputation::codeGestionChange() {
    const TElementPanel* code = element(nvCodeGestion);
    if (!code) {
        dispos_[2]->clear();
        return;
    }
    if (cote_ == Depense) {
        afficher(nvCodeGestion, code->montant);
        return;
    }
    const int chapitre = GetChapitreId(), compte = GetCompteId();
    if (chapitre == -1 || compte == -1) {
        dispos_[2]->clear();
        return;
    }
    afficher(nvCodeGestion, requetes().ARecouvrerLigne(chapitre, compte, code->id));
}

// ---- selection ----

bool TPanelImputation::SelectImputation(int imputationId) {
    const std::optional<TLigneChapitre> ligne = requetes().LireImputation(imputationId);
    if (!ligne) {
        SelectChapitre(-1);
        return false;
    }
    // The order is fixed, because each call loads or keeps the list the next one searches. The
    // owner gets three ImputationChange signals, and only the last sees the full line.
    SelectChapitre(ligne->chapitreId);
    SelectCompte(ligne->compteId);
    // Needed even for -1: compteChange may have picked a single code by itself, and this call
    // removes it.
    SelectCodeGestion(ligne->codeGestionId);
    // Says that the line was read, not that it is shown; a chapter missing from the filtered list
    // leaves the combos empty.
    return true;
}

// Takes the establishment's own chapter id. Revenue lists hold reference ids, so the id is
// converted before the search, the reverse of GetChapitreId.
void TPanelImputation::SelectChapitre(int chapitreId) {
    positionner(nvChapitre, -1);
    combos_[1]->setEnabled(false);
    combos_[2]->setEnabled(false);
    if (chapitreId != -1) {
        const int cherche = cote_ == Depense ? chapitreId : requetes().ChapitreReferenceId(chapitreId);
        positionner(nvChapitre,
                    chercher(nvChapitre, [cherche](const TElementPanel& e) { return e.id == cherche; }));
    }
    chapitreChange();
    DoImputationChange();
}

void TPanelImputation::SelectCompte(int compteId) {
    positionner(nvCompte, -1);
    combos_[2]->setEnabled(false);
    if (element(nvChapitre) && compteId != -1) {
        const int cherche = cote_ == Depense ? compteId : requetes().CompteReferenceId(compteId);
        positionner(nvCompte,
                    chercher(nvCompte, [cherche](const TElementPanel& e) { return e.id == cherche; }));
    }
    compteChange();
    DoImputationChange();
}

void TPanelImputation::SelectCodeGestion(int codeGestionId) {
    positionner(nvCodeGestion, -1);
    if (codeGestionId != -1 && element(nvChapitre) && element(nvCompte))
        positionner(nvCodeGestion, chercher(nvCodeGestion, [codeGestionId](const TElementPanel& e) {
                        return e.id == codeGestionId;
                    }));
    codeGestionChange();
    DoImputationChange();
}

void TPanelImputation::SelectChapitreRef(const QString& code) {
    if (cote_ == Depense) return;
    positionner(nvChapitre, chercher(nvChapitre, [&code](const TElementPanel& e) { return e.code == code; }));
    chapitreChange();
    DoImputationChange();
}

void TPanelImputation::SelectCompteRef(int compteReferenceId) {
    if (cote_ == Depense) return;
    positionner(nvCompte, chercher(nvCompte, [compteReferenceId](const TElementPanel& e) {
                    return e.id == compteReferenceId;
                }));
    compteChange();
    DoImputationChange();
}

// ---- the chosen line ----

int TPanelImputation::GetChapitreId() const {
    // On the revenue side a selected chapter is looked up again at each call, and -1 may also mean
    // a listed reference chapter the establishment does not have.
    const TElementPanel* ch = element(nvChapitre);
    if (!ch) return -1;
    if (cote_ == Depense) return ch->id;
    return requetes().ChapitreRecetteId(filtres_.etablissementId, ch->id);
}

int TPanelImputation::GetCompteId() const {
    const TElementPanel* co = element(nvCompte);
    if (!co) return -1;
    if (cote_ == Depense) return co->id;
    return requetes().CompteId(filtres_.etablissementId, co->id);
}

int TPanelImputation::GetCodeGestionId() const {
    const TElementPanel* code = element(nvCodeGestion);
    return code ? code->id : -1;
}

QString TPanelImputation::GetChapitreRefCode() const {
    const TElementPanel* ch = element(nvChapitre);
    return (cote_ == Recette && ch) ? ch->code : QString();
}

int TPanelImputation::GetCompteRefId() const {
    const TElementPanel* co = element(nvCompte);
    return (cote_ == Recette && co) ? co->id : -1;
}

int TPanelImputation::GetImputationId() const {
    return LigneChoisie().imputationId;
}

// A code of -1 is passed on as the line without code, so chapter and account alone are enough to
// look up a line.
TLigneChapitre TPanelImputation::LigneChoisie() const {
    TLigneChapitre l;
    l.chapitreId = GetChapitreId();
    l.compteId = GetCompteId();
    l.codeGestionId = GetCodeGestionId();
    if (l.chapitreId != -1 && l.compteId != -1)
        l.imputationId = requetes().ImputationId(l.chapitreId, l.compteId, l.codeGestionId);
    return l;
}

QString TPanelImputation::GetDisponibleTexte(int niveau) const {
    if (niveau < nvChapitre || niveau > nvCodeGestion) return {};
    return dispos_[niveau - 1]->text();
}

QString TPanelImputation::GetCodeGestionTexte() const {
    return combos_[2]->currentText();
}

bool TPanelImputation::GetCodeGestionEnabled() const {
    return combos_[2]->isEnabled();
}

bool TPanelImputation::IsCompteGlobal() const {
    return element(nvCompte) && EstClasseGlobale(combos_[1]->currentText());
}

const TListePanel& TPanelImputation::GetListeComptes() {
    listeComptes_.clear();
    if (cote_ == Recette) {
        for (const TElementPanel& e : listes_[1])
            if (!EstClasseGlobale(e.texte)) listeComptes_.push_back(e);
        return listeComptes_;
    }
    const TElementPanel* ch = element(nvChapitre);
    if (ch) listeComptes_ = requetes().ComptesPossiblesDepense(ch->id, lettreType_, filtres_);
    return listeComptes_;
}

// Leaves the code unselected with blank text and raises no signal, so an owner that refills the
// list must select the code again.
void TPanelImputation::RemplirCodesGestion() {
    if (cote_ == Depense) return;
    remplir(nvCodeGestion, requetes().CodesGestionEtablissement(filtres_.etablissementId));
}

// ---- layout ----

void TPanelImputation::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placer();
}

void TPanelImputation::placer() {
    const int w = width();
    const int xColonne = w - kLargeurColonne;
    ligneVerticale_->setGeometry(xColonne - 2, 6, 2, std::max(2, height() - 10));
    titre_->setGeometry(xColonne, 4, kLargeurColonne, 16);
    ligneHorizontale_->setGeometry(xColonne, 19, kLargeurColonne - 6, 2);
    // All three labels are measured, even a hidden one, so the combos do not shift when the code
    // row is toggled.
    int largeurLibelle = 0;
    for (QLabel* l : libelles_)
        largeurLibelle = std::max(largeurLibelle, fontMetrics().horizontalAdvance(l->text()));
    const int xCombo = 8 + largeurLibelle + 8;
    // The combos stretch up to 8 pixels short of the column's line.
    const int largeurCombo = std::max(40, xColonne - 2 - 8 - xCombo);
    for (int i = 0; i < 3; ++i) {
        const int y = kHautLignes[i];
        libelles_[i]->setGeometry(8, y, largeurLibelle + 4, kHauteurCombo);
        combos_[i]->setGeometry(xCombo, y, largeurCombo, kHauteurCombo);
        dispos_[i]->setGeometry(xColonne, y, kLargeurColonne - 6, kHauteurCombo);
    }
}

}  // namespace qor::pilvo::chapters
