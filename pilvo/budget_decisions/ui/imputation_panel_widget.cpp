/*
 * Puts four editable combos in front of a panel model: a choice or typed text goes to the model
 * first, then Afficher redraws the four levels from it. The level number, 0 to 3, indexes the
 * combos, labels and length limits alike, and modele() maps it to the model's own box. Levels 1 to
 * 3 get their lists on first focus, through the event filter. affichage_ is up during a redraw, so
 * that the handlers ignore what it sets off. The model is held by reference and must outlive the
 * widget's use of it.
 */
#include "pilvo/budget_decisions/ui/imputation_panel_widget.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::budget_decisions {

namespace {
const char* const kLibelles[] = {"&Service", "&Domaine", "&Activité", "&Compte"};
// The longest typed code for each level, in the order of the labels.
const int kLongueurs[] = {6, 6, 9, 10};
}  // namespace

TPanelImputationWidget::TPanelImputationWidget(TDBPanelImputationDBM& panel, QWidget* parent)
    : QGroupBox(QStringLiteral("Imputations"), parent), panel_(panel) {
    setObjectName(QStringLiteral("DBPanelImputation"));
    setMinimumHeight(137);
    auto* grille = new QGridLayout(this);
    for (int k = 0; k < 4; ++k) {
        combos_[k] = new QComboBox(this);
        combos_[k]->setEditable(true);
        // Typed text must not become an item: Choisir receives the combo's index, which has to
        // match the model's list.
        combos_[k]->setInsertPolicy(QComboBox::NoInsert);
        // The 60 extra characters leave room for an item shown whole; borner cuts a typed code to
        // the shorter limit.
        combos_[k]->lineEdit()->setMaxLength(kLongueurs[k] + 60);
        combos_[k]->installEventFilter(this);
        combos_[k]->lineEdit()->installEventFilter(this);
        labels_[k] = new QLabel(QString::fromUtf8(kLibelles[k]), this);
        labels_[k]->setBuddy(combos_[k]);
        grille->addWidget(labels_[k], k, 0);
        grille->addWidget(combos_[k], k, 1);
        // activated and, below, textEdited come from the user, not from setCurrentIndex or
        // setText, so the redraw does not call the handlers again.
        connect(combos_[k], &QComboBox::activated, this, guarded([this, k](int index) {
                    if (affichage_) return;
                    panel_.Choisir(modele(k), index);
                    Afficher();
                }));
        connect(combos_[k]->lineEdit(), &QLineEdit::textEdited, this, guarded([this, k](const QString& texte) {
                    if (affichage_) return;
                    panel_.Taper(modele(k), borner(k, texte));
                    Afficher();
                }));
    }
    auto* legende = new QLabel(panel_.InfoCaption, this);
    legende->setAlignment(Qt::AlignCenter);
    montant_ = new QLabel(QStringLiteral("0.00"), this);
    montant_->setAlignment(Qt::AlignCenter);
    montant_->setObjectName(QStringLiteral("lbMontant"));
    grille->addWidget(legende, 1, 2);
    grille->addWidget(montant_, 2, 2);
    grille->setColumnStretch(1, 1);
    // The model keeps this callback, which points to the widget; its amount must not change after
    // the widget is gone.
    panel_.OnMontantChange = [this] { montant_->setText(MontantToStr(panel_.Montant())); };
    Afficher();
}

QString TPanelImputationWidget::borner(int niveau, const QString& texte) {
    // A typed code holds no more characters than the nomenclature's codes; an item shown whole (a
    // code and its label) is longer, and what is typed after it is dropped.
    QComboBox* combo = combos_[niveau];
    const int longueur = kLongueurs[niveau];
    // Text within the limit or equal to an item passes untouched. At level 0 the limit is 6:
    // "ABCDEFGH", if it starts with no longer item, becomes "ABCDEF" in both the field and the
    // result.
    if (texte.size() <= longueur || combo->findText(texte, Qt::MatchExactly) >= 0) return texte;
    QString borne = texte.left(longueur);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).size() > longueur && texte.startsWith(combo->itemText(i))) borne = combo->itemText(i);
    combo->lineEdit()->setText(borne);
    return borne;
}

TPanelComboBox& TPanelImputationWidget::modele(int niveau) {
    switch (niveau) {
        case 0: return panel_.Service;
        case 1: return panel_.Domaine;
        case 2: return panel_.Activite;
        default: return panel_.Compte;
    }
}

bool TPanelImputationWidget::eventFilter(QObject* objet, QEvent* evenement) {
    for (int k = 1; k < 4; ++k) {
        if (objet != combos_[k] && objet != combos_[k]->lineEdit()) continue;
        // An empty list is requested on entry; once filled, later focus changes leave it alone.
        if (evenement->type() == QEvent::FocusIn && !affichage_ && modele(k).Count() == 0) {
            RunGuarded([&] {
                if (k == 1) panel_.DoDomaineEnter();
                if (k == 2) panel_.DoActiviteEnter();
                if (k == 3) panel_.DoCompteEnter();
                Afficher();
            });
        }
        // The key filter of the domain and activity codes.
        if (evenement->type() == QEvent::KeyPress && k <= 2 && panel_.FiltrerSaisie) {
            auto* touche = static_cast<QKeyEvent*>(evenement);
            // A backspace counts as a character put in the selection's place, as a typed one does.
            const QString t = touche->key() == Qt::Key_Backspace ? QStringLiteral("\b") : touche->text();
            // Arrows, Tab and shortcuts without one printable character go on to the combo
            // unfiltered.
            if (t.size() == 1 && (t.at(0).isPrint() || t.at(0) == QLatin1Char('\b'))) {
                QLineEdit* e = combos_[k]->lineEdit();
                // The filter gets the text on both sides of what the key replaces: in "AB12" with
                // "12" selected, that is "AB" and an empty string.
                const int debut = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
                const int fin = e->hasSelectedText() ? debut + static_cast<int>(e->selectedText().size()) : debut;
                const QChar c = panel_.FiltrerCaractere(k == 2, t.at(0), e->text().left(debut), e->text().mid(fin));
                // A null character refuses the key. A different one is inserted instead, over the
                // selection, and the original key is swallowed.
                if (c.isNull()) return true;
                if (c != t.at(0)) {
                    e->insert(QString(c));
                    return true;
                }
            }
        }
    }
    return QGroupBox::eventFilter(objet, evenement);
}

void TPanelImputationWidget::afficher(int niveau) {
    TPanelComboBox& m = modele(niveau);
    QComboBox* c = combos_[niveau];
    // Afficher runs after each keystroke, so the items are rebuilt when their count or first text
    // differs from the model's, not each time.
    if (c->count() != m.Count() || (m.Count() > 0 && c->itemText(0) != m.Items.at(0))) {
        c->clear();
        c->addItems(m.Items);
    }
    c->setCurrentIndex(m.ItemIndex);
    // Set after the index, because moving to index -1 clears the edit field and would lose the
    // typed text.
    if (m.ItemIndex < 0) c->setEditText(m.Text);
    c->setEnabled(m.Enabled && panel_.Enabled);
    labels_[niveau]->setEnabled(m.Enabled && panel_.Enabled);
    c->setVisible(m.Visible);
    labels_[niveau]->setVisible(m.Visible);
}

void TPanelImputationWidget::Afficher() {
    affichage_ = true;
    for (int k = 0; k < 4; ++k) afficher(k);
    montant_->setText(MontantToStr(panel_.Montant()));
    affichage_ = false;
}

}  // namespace qor::pilvo::budget_decisions
