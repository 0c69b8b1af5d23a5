/*
 * Stacks captioned editable combos in a group box, keeps a record beside each combo line, and
 * paints the captions and amounts itself. SetLibelles leads to Reconstruire, which matches the
 * number of combos to the captions and hands new ones to ComboCree, where their signals are wired.
 * Typing resets the amounts, picking a line goes through selection to ask a callback for an
 * amount, and leaving a combo goes through sortie, which settles the text and may add a line. The
 * group's amounts and states are indexed like its combos, and a combo's records like its lines, so
 * each pair must change together.
 */
#include "pilvo/budget/ui/combo_group.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::budget {

// ---- combo box ----

TGroupComboBox::TGroupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // A text edited away from the selected line leaves no line selected.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& texte) {
        const int i = currentIndex();
        // Selecting a line also changes the text, but to that line's own text, so the selection
        // survives this test.
        if (i < 0 || itemText(i) == texte) return;
        const int caret = lineEdit()->cursorPosition();
        // Deselecting rewrites the edit and would re-enter this handler, so signals are blocked
        // while the typed text and caret are restored. This slot is connected before those of
        // ComboCree, which therefore already see an index of -1.
        QSignalBlocker bloque(this);
        setCurrentIndex(-1);
        lineEdit()->setText(texte);
        lineEdit()->setCursorPosition(caret);
    });
}

void TGroupComboBox::Ajouter(const QString& texte, const TICRecord& record) {
    records_.push_back(record);
    addItem(texte);
}

void TGroupComboBox::Vider() {
    // Keeps handlers from running while the records are gone but the lines are still there.
    QSignalBlocker bloque(this);
    records_.clear();
    clear();
    lineEdit()->clear();
}

// Gives null for -1, so callers can pass currentIndex() untested. The pointer leads into records_
// and must not be kept across Ajouter or Vider.
const TICRecord* TGroupComboBox::Record(int index) const {
    return index >= 0 && index < static_cast<int>(records_.size()) ? &records_[index] : nullptr;
}

void TGroupComboBox::keyPressEvent(QKeyEvent* event) {
    int cle = event->key();
    // The listener receives cle by reference and swallows the key by setting it to 0. Any other
    // new value has no effect, since the original event is what gets forwarded.
    emit Touche(cle, event->modifiers());
    if (cle == 0) return;
    const QString t = event->text();
    // Only unaccented a to z are raised. With the caret inside "ETU" a "d" arrives as "D"; after
    // "ETU - " it stays as typed.
    if (t.size() == 1 && t.at(0) >= QLatin1Char('a') && t.at(0) <= QLatin1Char('z')) {
        // A letter typed in the code part (before " - ") is a capital.
        const QString avant = lineEdit()->text().left(lineEdit()->cursorPosition());
        if (!avant.contains(QStringLiteral(" - "))) {
            QKeyEvent majuscule(event->type(), event->key(), event->modifiers(), t.toUpper());
            QComboBox::keyPressEvent(&majuscule);
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TGroupComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    emit Entree();
}

void TGroupComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Only a popup is excluded here, so switching to another window does emit Sortie.
    if (event->reason() != Qt::PopupFocusReason) emit Sortie();
}

// ---- generic group ----

TCustomComboGroup::TCustomComboGroup(QWidget* parent) : QGroupBox(parent) {}

void TCustomComboGroup::SetLibelles(const QStringList& libelles) {
    libelles_ = libelles;
    // While lecture_ is set only the captions are stored, so libelles_ and combos_ may differ in
    // size.
    if (!lecture_) Reconstruire();
}

// Adds or removes combos at the end only, so the remaining ones keep their lines, records and
// selection.
void TCustomComboGroup::Reconstruire() {
    while (static_cast<int>(combos_.size()) > libelles_.size()) {
        delete combos_.back();
        combos_.pop_back();
    }
    while (static_cast<int>(combos_.size()) < libelles_.size()) {
        auto* c = new TGroupComboBox(this);
        // Stored before ComboCree runs, so that a handler can find the row of its combo.
        combos_.push_back(c);
        // A child created after its parent became visible stays hidden until shown.
        c->show();
        ComboCree(c);
    }
    placer();
}

void TCustomComboGroup::ComboCree(TGroupComboBox*) {}

void TCustomComboGroup::EffacerLigne(int index) {
    // With signals blocked no edit handler runs, so a subclass must reset its own data for the
    // row.
    QSignalBlocker bloque(combos_.at(index));
    combos_[index]->setCurrentIndex(-1);
    combos_[index]->lineEdit()->clear();
}

void TCustomComboGroup::placer() {
    hide();
    for (int i = 0; i < static_cast<int>(combos_.size()); ++i)
        combos_[i]->setGeometry(80, kMargeHaut + kHauteurLigne * i, std::max(40, width() - 260), 22);
    show();
}

void TCustomComboGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    for (int i = 0; i < static_cast<int>(combos_.size()); ++i)
        combos_[i]->setGeometry(80, kMargeHaut + kHauteurLigne * i, std::max(40, width() - 260), 22);
}

void TCustomComboGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        for (auto* c : combos_) c->setEnabled(isEnabled());
}

// ---- imputation group ----

TQORComboxGroup::TQORComboxGroup(QWidget* parent) : TCustomComboGroup(parent) {
    setTitle(QStringLiteral("Imputations"));
    resize(500, 200);
    // Set in this constructor rather than in the base one, where virtual calls would not yet reach
    // this class's ComboCree and Reconstruire.
    SetLibelles({QStringLiteral("Service"), QStringLiteral("Domaine"), QStringLiteral("Activite")});
}

void TQORComboxGroup::Reconstruire() {
    TCustomComboGroup::Reconstruire();
    // Sized after the base has adjusted combos_. Every amount and state is reset, including those
    // of combos that were kept.
    montants_.assign(combos_.size(), Currency());
    etats_.assign(combos_.size(), osNull);
}

// Handlers look the row up at each signal instead of capturing a number when they are connected.
int TQORComboxGroup::ligneDe(const QObject* combo) const {
    for (int i = 0; i < static_cast<int>(combos_.size()); ++i)
        if (combos_[i] == combo) return i;
    return -1;
}

// A row with no selected line gives an empty code, even when it holds typed text.
TArrayOfRefCodes TQORComboxGroup::codes() const {
    TArrayOfRefCodes r;
    for (int i = 0; i < 4 && i < static_cast<int>(combos_.size()); ++i) {
        const TICRecord* rec = combos_[i]->Record(combos_[i]->currentIndex());
        r[i] = rec ? rec->Code : QString();
    }
    return r;
}

void TQORComboxGroup::ComboCree(TGroupComboBox* combo) {
    connect(combo, &TGroupComboBox::Entree, this, guarded([this, combo] {
                const int l = ligneDe(combo);
                const TICRecord* rec = combo->Record(combo->currentIndex());
                // Empty text is osNull, a selected line osExist, and text without a line
                // osUnknown. A line with code "ETU" and Id 7 passes "ETU" and 7; the other two
                // cases pass an empty code and -1.
                const TOutputState etat = combo->currentText().isEmpty() ? osNull : (rec ? osExist : osUnknown);
                const bool avecCode = combo->count() > 0 && rec && !combo->currentText().isEmpty();
                if (OnComboboxEnter)
                    OnComboboxEnter(ReferenceTypeAt(l), GetRenseignes(), codes(), etat, avecCode ? rec->Code : QString(),
                                    avecCode ? rec->Id : -1);
            }));
    connect(combo, &QComboBox::editTextChanged, this, guarded([this, combo] {
                const int l = ligneDe(combo);
                if (l < 0) return;
                // Any edit outdates this row's amount and the common total. When the user picks a
                // line, the text changes before activated fires, so selection fills the amount in
                // after this reset.
                montants_[l] = Currency();
                total_ = Currency();
                const TOutputState etat =
                    combo->currentText().isEmpty() ? osNull : (combo->currentIndex() >= 0 ? osExist : osUnknown);
                etats_[l] = etat;
                if (OnKeyComboChange) OnKeyComboChange(GetRenseignes(), ReferenceTypeAt(l), QString(), etat);
                update();
            }));
    // activated fires for user choices only, which is why SelectId calls selection itself.
    connect(combo, qOverload<int>(&QComboBox::activated), this, guarded([this, combo] { selection(ligneDe(combo)); }));
    connect(combo, &TGroupComboBox::Sortie, this, guarded([this, combo] { sortie(ligneDe(combo)); }));
    connect(combo, &TGroupComboBox::Touche, this, [this, combo](int& cle, Qt::KeyboardModifiers shift) {
        if (OnComboKeyDown) OnComboKeyDown(combo, ReferenceTypeAt(ligneDe(combo)), cle, shift);
    });
}

void TQORComboxGroup::selection(int ligne) {
    if (ligne < 0) return;
    TReferenceDatas ref;
    LireReferences(ref);
    if (OnComboboxSelectItem) {
        Currency total;
        const Currency m = OnComboboxSelectItem(ReferenceTypeAt(ligne), ref, total);
        // The callback's single result is either the amount of this row or the figure for the
        // whole group, depending on the option.
        if (options_.count(loShowAmountPerLine))
            montants_[ligne] = m;
        else
            total_ = m;
    } else {
        montants_[ligne] = Currency();
        total_ = Currency();
    }
    update();
}

void TQORComboxGroup::sortie(int ligne) {
    if (ligne < 0) return;
    TGroupComboBox* c = combos_[ligne];
    const QString texte = c->currentText();
    TOutputState etat = texte.isEmpty() ? osNull : (c->currentIndex() >= 0 ? osExist : osUnknown);
    // Text typed in full without picking a line is tied to the line with that exact text, and etat
    // is corrected to match.
    if (!texte.isEmpty() && c->currentIndex() < 0) {
        const int egal = c->findText(texte, Qt::MatchExactly);
        if (egal >= 0) {
            c->setCurrentIndex(egal);
            etat = osExist;
        }
    }
    QString code;
    if (etat == osUnknown) {
        try {
            if (OnUnKnownCode) {
                const int separe = static_cast<int>(texte.indexOf(QStringLiteral(" - ")));
                QString nouveau = separe >= 0 ? texte.left(separe) : texte;
                QString libelle = separe >= 0 ? texte.mid(separe + 3).left(40).trimmed() : QString();
                // On row 1, "travaux - Voirie" splits at 7 into the code "TRAVAU", cut to 6
                // characters, and the label "Voirie". Other rows allow 9. Without " - " the whole
                // text is the code and the label is empty.
                nouveau = nouveau.left(ligne == 1 ? 6 : 9).trimmed().toUpper();
                int id = -1;
                bool annule = false;
                OnUnKnownCode(ReferenceTypeAt(ligne), nouveau, libelle, id, annule);
                if (annule) {
                    c->setFocus();
                    c->lineEdit()->clear();
                } else {
                    c->Ajouter(nouveau + QStringLiteral(" - ") + libelle, TICRecord::Res(id, nouveau, QStringLiteral("N")));
                    // Selecting from code does not fire activated, so no amount is requested for
                    // the new line.
                    c->setCurrentIndex(c->count() - 1);
                }
            }
        } catch (const std::exception&) {
            // A failed creation leaves the typed text as it is.
        }
        // Read after the callback: the new line's full text, nothing after a cancel, or the typed
        // text if the creation threw. etat remains osUnknown in all three cases, and for other
        // states code stays empty.
        code = c->currentText();
    }
    etats_[ligne] = etat;
    if (OnComboboxChange) OnComboboxChange(GetRenseignes(), ReferenceTypeAt(ligne), code, etat);
}

void TQORComboxGroup::AjouterLigne(int ligne, const QString& texte, const TICRecord& record) {
    combos_.at(ligne)->Ajouter(texte, record);
}

void TQORComboxGroup::ViderLigne(int ligne) { combos_.at(ligne)->Vider(); }

void TQORComboxGroup::ViderTout() {
    for (int i = 0; i < static_cast<int>(combos_.size()); ++i) ViderLigne(i);
}

// Returns -1 when no line is selected, the same value that makes SelectId clear the row.
int TQORComboxGroup::GetId(int ligne) const {
    const TICRecord* r = combos_.at(ligne)->Record(combos_.at(ligne)->currentIndex());
    return r ? r->Id : -1;
}

TReferenceTypes TQORComboxGroup::GetRenseignes() const {
    TReferenceTypes r;
    // Only a selected line counts as filled in; unmatched text does not.
    for (int i = 0; i < static_cast<int>(combos_.size()) && i < 4; ++i)
        if (combos_[i]->currentIndex() >= 0) r.insert(ReferenceTypeAt(i));
    return r;
}

// Fills ref by fixed row order. Each part is reset first, so a row without a selected line, or an
// absent fourth row, leaves no old values behind.
void TQORComboxGroup::LireReferences(TReferenceDatas& ref) const {
    ref.Renseignes = GetRenseignes();
    auto rec = [&](int i) -> const TICRecord* {
        return i < static_cast<int>(combos_.size()) ? combos_[i]->Record(combos_[i]->currentIndex()) : nullptr;
    };
    auto refRef = [&](int i, TRefReference& r, bool reserve) {
        const TICRecord* x = rec(i);
        r = TRefReference{};
        if (!x) return;
        r.Id = x->Id;
        r.RefId = x->RefId;
        r.Code = x->Code;
        if (reserve) r.Reserve = x->Reserve;
        r.Montant = MontantLigne(i);
    };
    auto resRef = [&](int i, TResReference& r) {
        const TICRecord* x = rec(i);
        r = TResReference{};
        if (!x) return;
        r.Id = x->Id;
        r.Reserve = x->Reserve;
        r.Code = x->Code;
        r.Montant = MontantLigne(i);
    };
    refRef(0, ref.Service, false);
    resRef(1, ref.Domaine);
    resRef(2, ref.Activite);
    refRef(3, ref.Compte, true);
}

void TQORComboxGroup::SelectId(int ligne, int id) {
    TGroupComboBox* c = combos_.at(ligne);
    // Clearing goes through EffacerLigne and asks for no amount.
    if (id == -1) {
        EffacerLigne(ligne);
        return;
    }
    for (int i = 0; i < c->count(); ++i)
        if (c->Record(i)->Id == id) {
            {
                // Hides the move from the edit handlers; the inner braces lift the block before
                // selection runs.
                QSignalBlocker bloque(c);
                c->setCurrentIndex(i);
            }
            selection(ligne);
            return;
        }
}

void TQORComboxGroup::EffacerLigne(int index) {
    TCustomComboGroup::EffacerLigne(index);
    // The base clears the row with signals blocked, so the edit handler cannot reset the amount.
    // The test covers a row that has no amount slot yet.
    if (index < static_cast<int>(montants_.size())) montants_[index] = Currency();
    update();
}

void TQORComboxGroup::AppliquerActivation() {
    if (lecture_) return;
    for (int i = 0; i < static_cast<int>(combos_.size()); ++i) {
        EffacerLigne(i);
        // Every row is emptied and only the first stays open for input.
        combos_[i]->setEnabled(i == 0);
    }
}

void TQORComboxGroup::SetOptions(const TGroupComboboxListOptions& options) {
    options_ = options;
    // Keeping the first three captions drops an earlier "Compte", so repeated calls never add it
    // twice. Unless lecture_ is set, the rebuild and AppliquerActivation then also empty the rows
    // and their amounts.
    QStringList l = libelles_.mid(0, 3);
    if (options_.count(loShowCompte)) l << QStringLiteral("Compte");
    SetLibelles(l);
    AppliquerActivation();
    update();
}

void TQORComboxGroup::SetSide(TSide side) {
    side_ = side;
    update();
}

void TQORComboxGroup::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    QPainter p(this);
    const QPalette pal = palette();
    for (int i = 0; i < libelles_.size(); ++i)
        p.drawText(QRect(20, kMargeHaut + kHauteurLigne * i, 60, 22), Qt::AlignVCenter | Qt::AlignLeft, libelles_[i]);
    // A dark line beside a light one draws an etched separator for the amount column.
    const int x = width() - 150;
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x, 6, x, height() - 2);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(x + 1, 6, x + 1, height() - 2);
    p.setPen(pal.color(QPalette::WindowText));
    if (options_.count(loShowAmountPerLine)) {
        p.drawText(width() - 120, 10 + p.fontMetrics().ascent(), Titre());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(width() - 148, 30, width() - 2, 30);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(width() - 148, 31, width() - 2, 31);
        p.setPen(pal.color(QPalette::WindowText));
        // With the account row shown on the sDepense side, only the first three rows get an
        // amount. The loop's second bound covers having fewer combos than that.
        const int lignes = options_.count(loShowCompte) && side_ == sDepense ? 3 : static_cast<int>(combos_.size());
        for (int i = 0; i < lignes && i < static_cast<int>(combos_.size()); ++i) {
            // A row without a selected line shows no amount, not even a zero.
            if (combos_[i]->currentIndex() < 0) continue;
            p.drawText(QRect(width() - 145, kMargeHaut + kHauteurLigne * i, 85, 22), Qt::AlignRight | Qt::AlignVCenter,
                       MontantToStr(montants_[i]));
        }
    } else {
        // Without per-line amounts, one box shows the title above the total. At a width of 500 it
        // spans 370 to 480, split at y = 70.
        p.drawRect(QRect(QPoint(width() - 130, 45), QPoint(width() - 20, 100)));
        p.drawLine(width() - 130, 70, width() - 20, 70);
        p.drawText(width() - 120, 50 + p.fontMetrics().ascent(), Titre());
        p.drawText(width() - 120, 75 + p.fontMetrics().ascent(), total_.toString(2));
    }
}

}  // namespace qor::pilvo::budget
