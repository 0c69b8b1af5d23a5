/*
 * Supplies the parts a browsing detail dialog puts together: fields that only display, row values
 * turned into text, a bottom row of buttons and a watch on the keys. Buttons and keys both end in
 * callbacks given by the dialog, so no position in a list is kept here. The widgets and the key
 * filter have the dialog or the given widget as parent and are destroyed with it.
 */
#include "pilvo/expenses/mandating/ui/navigation_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "platform/text/formats.h"

namespace qor::pilvo::mandating {

QLineEdit* ChampLecture(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

QString ChampTexte(db::Dataset& d, const char* nom) {
    // A column the row does not have is tested before a null one, since IsNull needs a field to be
    // called on.
    const db::Field* f = d.FindField(QString::fromLatin1(nom));
    if (!f || f->IsNull()) return {};
    return f->AsString().trimmed();
}

QString ChampDate(db::Dataset& d, const char* nom) {
    const db::Field* f = d.FindField(QString::fromLatin1(nom));
    if (!f || f->IsNull()) return {};
    return f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

void MontantGrise(QLineEdit* e, QLabel* l, Currency montant, int decimales) {
    e->setText(formatAmount(montant, decimales));
    // A zero amount still has its text set, but text and background then share one palette colour.
    // The empty style sheet restores a field that an earlier zero had greyed.
    const bool lisible = !montant.isZero();
    l->setEnabled(lisible);
    e->setStyleSheet(lisible ? QString() : QStringLiteral("QLineEdit { background: palette(mid); color: palette(mid); }"));
}

namespace {

// Watches the application's key presses for the widgets of one dialog's window: the focused control
// receives a key first, so only a watch above it lets the dialog have the key before it.
class TFiltreTouches : public QObject {
  public:
    TFiltreTouches(QDialog* dialogue, std::function<bool(int)> touche)
        : QObject(dialogue), dialogue_(dialogue), touche_(std::move(touche)) {
        // QObject's destructor takes this filter off the application when the dialog, its parent,
        // is destroyed.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* cible, QEvent* e) override {
        // Key presses also pass through Qt's window objects, which are not widgets; leaving them
        // out keeps the cast below valid.
        if (e->type() != QEvent::KeyPress || !cible->isWidgetType()) return false;
        // Another window (the supplier's record opened from the dialog) keeps its own keys.
        if (!dialogue_->isAncestorOf(static_cast<QWidget*>(cible))) return false;
        // True stops the event here, so the focused control does not see a key the dialog took.
        return touche_(static_cast<QKeyEvent*>(e)->key());
    }

  private:
    QDialog* dialogue_;
    std::function<bool(int)> touche_;
};

}  // namespace

void ToucheAvantLesControles(QDialog* dialogue, std::function<bool(int cle)> touche) {
    new TFiltreTouches(dialogue, std::move(touche));
}

TBarreNavigation AjouterBarreNavigation(QDialog* dialogue, QBoxLayout* racine, std::function<void(int)> naviguer,
                                        std::function<void()> aide) {
    auto* boutons = new QHBoxLayout;
    const char* const textes[] = {"|<", "<", ">", ">|"};
    QToolButton* b[4];
    for (int sens = 0; sens < 4; ++sens) {
        b[sens] = new QToolButton(dialogue);
        b[sens]->setText(QString::fromLatin1(textes[sens]));
        b[sens]->setFocusPolicy(Qt::NoFocus);
        boutons->addWidget(b[sens]);
        // Each lambda holds its own copy of naviguer and its own sens, 0 to 3 from left to right.
        QObject::connect(b[sens], &QToolButton::clicked, dialogue, guarded([naviguer, sens] { naviguer(sens); }));
    }
    boutons->addStretch();
    auto* fermer = new TBoutonFermer(dialogue);
    auto* boutonAide = new TBoutonAide(dialogue);
    boutons->addWidget(fermer);
    boutons->addWidget(boutonAide);
    racine->addLayout(boutons);
    QObject::connect(fermer, &QPushButton::clicked, dialogue, &QDialog::reject);
    QObject::connect(boutonAide, &QPushButton::clicked, dialogue, guarded(std::move(aide)));
    return {b[0], b[1], b[2], b[3]};
}

}  // namespace qor::pilvo::mandating
