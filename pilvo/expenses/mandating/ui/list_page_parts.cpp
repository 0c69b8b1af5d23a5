// The list pages' shared parts.
#include "pilvo/expenses/mandating/ui/list_page_parts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"

namespace qor::pilvo::mandating {

// The widgets are children of the page or of the dates' panel, and the row's layout is taken over
// by the page's. The returned pointers are therefore borrowed and must not be deleted or used
// after the page is gone.
LigneCriteres CreerLigneCriteres(QWidget* page, QVBoxLayout* l, const QString& libelleSelection,
                                 const QString& libelleTri) {
    auto* criteres = new QHBoxLayout;
    auto* cbSelection = new QComboBox(page);
    auto* cbSearch = new QComboBox(page);
    cbSearch->setMinimumWidth(260);
    auto* edMontant = new TNombreCurrency(page);
    auto* edTexte = new QLineEdit(page);
    auto* pnDates = new QWidget(page);
    auto* dates = new QHBoxLayout(pnDates);
    dates->setContentsMargins(0, 0, 0, 0);
    auto* debut = new QDateEdit(pnDates);
    auto* fin = new QDateEdit(pnDates);
    debut->setCalendarPopup(true);
    fin->setCalendarPopup(true);
    dates->addWidget(new QLabel(QStringLiteral("Du"), pnDates));
    dates->addWidget(debut);
    dates->addWidget(new QLabel(QStringLiteral("Au"), pnDates));
    dates->addWidget(fin);
    auto* cbOrigine = new QComboBox(page);
    auto* cbTri = new QComboBox(page);
    criteres->addWidget(new QLabel(libelleSelection, page));
    // The list's type is spelled out because the boxes are of different classes, from which a bare
    // brace list could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{cbSelection, cbSearch, edMontant, edTexte, pnDates, cbOrigine})
        criteres->addWidget(w);
    criteres->addStretch(1);
    criteres->addWidget(new QLabel(libelleTri, page));
    criteres->addWidget(cbTri);
    l->addLayout(criteres);
    auto* avancee = new QPlainTextEdit(page);
    avancee->setReadOnly(true);
    avancee->setMaximumHeight(60);
    l->addWidget(avancee);
    // The two dates are absent because hiding their panel hides them with it.
    for (QWidget* w : std::initializer_list<QWidget*>{cbSearch, edMontant, edTexte, pnDates, cbOrigine, avancee})
        w->hide();
    // The order must follow the tuple's, which RelierCriteres unpacks by position. The compiler
    // would not notice two combo boxes exchanged.
    return {cbSelection, cbSearch, edMontant, edTexte, pnDates, debut, fin, cbOrigine, cbTri, avancee};
}

// The selection box is not connected here; its changes are left to the caller. The window is the
// context of the connections, so they end with it.
void RelierCriteres(QObject* fenetre, const LigneCriteres& criteres, const bool& remplissage,
                    const std::function<void()>& relire) {
    const auto& [cbSelection, cbSearch, edMontant, edTexte, pnDates, debut, fin, cbOrigine, cbTri, avancee] = criteres;
    // A pointer to the caller's flag, so the handlers read its value at the moment of the signal;
    // a copy would stay as it was on connection. The flag must live as long as the connections.
    const bool* occupe = &remplissage;
    for (QComboBox* c : {cbOrigine, cbSearch, cbTri})
        QObject::connect(c, &QComboBox::currentIndexChanged, fenetre, guarded([occupe, relire] {
                             if (!*occupe) relire();
                         }));
    // These two signals come from the user's typing, and setText does not emit textEdited, so the
    // filling flag need not be tested.
    QObject::connect(edMontant, &QLineEdit::returnPressed, fenetre, guarded([relire] { relire(); }));
    QObject::connect(edTexte, &QLineEdit::textEdited, fenetre, guarded([relire] { relire(); }));
    // The bound is set before the list is read again. A start moved past the end pulls the end up
    // to it, since Qt brings a date back within its range. The explicit fin = fin is needed
    // because C++17 does not let a lambda capture a structured binding directly.
    QObject::connect(debut, &QDateEdit::dateChanged, fenetre, guarded([occupe, relire, fin = fin](const QDate& d) {
                         if (*occupe) return;
                         fin->setMinimumDate(d);
                         relire();
                     }));
    QObject::connect(fin, &QDateEdit::dateChanged, fenetre, guarded([occupe, relire, debut = debut](const QDate& d) {
                         if (*occupe) return;
                         debut->setMaximumDate(d);
                         relire();
                     }));
}

QLineEdit* CreerLigneTotal(QWidget* page, QVBoxLayout* l, const QString& libelle) {
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(new QLabel(libelle, page));
    auto* edTotal = new QLineEdit(page);
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    total->addWidget(edTotal);
    l->addLayout(total);
    return edTotal;
}

// Returns the grid and hands the model back through the reference. Both belong to the parent, as
// setModel does not take ownership.
QTableView* GrilleDataset(QWidget* parent, DatasetTableModel*& modele) {
    auto* g = new QTableView(parent);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    modele = new DatasetTableModel(parent);
    g->setModel(modele);
    return g;
}

QAction* ElementMenu(QMenu* menu, QAction* source) {
    QAction* item = menu->addAction(source->text());
    // The entry tells what its action does, in the status bar as the action itself does.
    item->setStatusTip(source->statusTip());
    // Copies the state but not the text, which the entry takes once at creation.
    const auto suivre = [item, source] {
        item->setEnabled(source->isEnabled());
        item->setVisible(source->isVisible());
    };
    QObject::connect(source, &QAction::changed, item, suivre);
    // Goes through the source's trigger, so its own handlers run and a disabled source does
    // nothing.
    QObject::connect(item, &QAction::triggered, source, &QAction::trigger);
    // The signal reports later changes, so the present state has to be copied once here.
    suivre();
    return item;
}

}  // namespace qor::pilvo::mandating
