/*
 * Builds the wizards' pages from Qt widgets: Page gives each new page the vertical layout that
 * Texte and Placer then add to, so both need a page that already has a layout.
 */
#include "torvane/wizards/ui/wizard_pages.h"

#include <QVBoxLayout>

namespace qor::torvane::wizards::pages {

QWidget* Page(QTabWidget* pc) {
    auto* p = new QWidget(pc);
    p->setLayout(new QVBoxLayout(p));
    // The count is taken before the tab is added, so the first page is titled 0.
    pc->addTab(p, QString::number(pc->count()));
    return p;
}

QLabel* Texte(QWidget* p, const QString& t) {
    auto* l = new QLabel(t, p);
    l->setWordWrap(true);
    p->layout()->addWidget(l);
    return l;
}

TCComboBox* ListeEtablissements(QWidget* parent) {
    auto* cb = new TCComboBox(parent);
    cb->setObjectName(QStringLiteral("cbEtablissement"));
    cb->SetListID(QStringLiteral("ETABLISSEMENT_ID"));
    cb->SetListNumero(QStringLiteral("ETABLISSEMENT_ID"));
    cb->SetListField(QStringLiteral("PATRONYME"));
    cb->SetIgnoreCase(true);
    return cb;
}

void Placer(QWidget* panneau, QWidget* p, bool actif) {
    p->layout()->addWidget(panneau);
    panneau->setEnabled(actif);
    panneau->show();
}

// Tries the items by making each one current in turn, so the combo's selection moves during the
// search; the first match wins, and after a false result the last item stays current.
bool Choisir(TCComboBox* cb, const QString& id) {
    for (int i = 0; i < cb->count(); ++i) {
        cb->setCurrentIndex(i);
        if (cb->GetSelectedID() == id) return true;
    }
    return false;
}

}  // namespace qor::torvane::wizards::pages
