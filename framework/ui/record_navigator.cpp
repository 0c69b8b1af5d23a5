#include "framework/ui/record_navigator.h"

#include <QPushButton>

#include "framework/ui/guarded_handler.h"

namespace qor {

QHBoxLayout* BarreNavigation(QDialog* dialogue, const ActionsNavigation& actions) {
    auto* b = new QHBoxLayout;
    const struct {
        const char* texte;
        const std::function<void()>* action;
    } boutons[] = {{"|<", &actions.premier}, {"<", &actions.precedent}, {">", &actions.suivant}, {">|", &actions.dernier}};
    for (const auto& n : boutons) {
        auto* bt = new QPushButton(QString::fromLatin1(n.texte), dialogue);
        bt->setAutoDefault(false);
        QObject::connect(bt, &QPushButton::clicked, dialogue, guarded([a = *n.action] { a(); }));
        b->addWidget(bt);
    }
    b->addStretch();
    auto* fermer = new QPushButton(QStringLiteral("&Fermer"), dialogue);
    QObject::connect(fermer, &QPushButton::clicked, dialogue, &QDialog::accept);
    b->addWidget(fermer);
    return b;
}

bool ToucheNavigation(const QKeyEvent* e, const ActionsNavigation& actions) {
    switch (e->key()) {
    case Qt::Key_Down: actions.suivant(); return true;
    case Qt::Key_Up: actions.precedent(); return true;
    case Qt::Key_Home: actions.premier(); return true;
    case Qt::Key_End: actions.dernier(); return true;
    default: return false;
    }
}

int LigneCourantePaginee(const db::PagedQuery* liste) {
    return liste && liste->Active() && liste->RecordCount() > 0 ? liste->RecNo() - 1 : -1;
}

bool PlacerLignePaginee(db::PagedQuery* liste, int ligne) {
    if (ligne < 0 || !liste || !liste->Active()) return false;
    while (ligne >= liste->RecordCount() && liste->CanFetchMore()) liste->FetchMore();
    if (ligne >= liste->RecordCount()) return false;
    liste->SetRecNo(ligne + 1);
    return true;
}

int LireToutPagine(db::PagedQuery* liste) {
    if (!liste || !liste->Active()) return 0;
    const int courante = LigneCourantePaginee(liste);
    liste->FetchAll();
    if (courante >= 0) liste->SetRecNo(courante + 1);
    return liste->RecordCount();
}

}  // namespace qor
