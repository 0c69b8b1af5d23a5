// The pages the cash-office wizards build alike.
#include "ledrin/receipts/cash_office/ui/wizard_pages.h"

#include <QHBoxLayout>
#include <QLabel>

#include "framework/ui/guarded_handler.h"
#include "framework/ui/folder_dialog.h"
#include "framework/ui/wizard_window.h"

namespace qor::ledrin::cash_office {

QWidget* NouvellePageAssistant(QTabWidget* pages, QVBoxLayout*& layout, const QString& texte) {
    QWidget* page = qor::NouvellePageAssistant(pages, layout);
    auto* t = new QLabel(texte, page);
    t->setWordWrap(true);
    layout->addWidget(t);
    return page;
}

LigneDossierTransfert AjouterDossierTransfert(QWidget* page, QVBoxLayout* layout, TFolderDialog* dialogue) {
    layout->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), page));
    auto* ligne = new QHBoxLayout;
    LigneDossierTransfert r;
    r.edDossier = new QLineEdit(page);
    r.btParcourir = new QPushButton(QStringLiteral("Parcourir"), page);
    ligne->addWidget(r.edDossier);
    ligne->addWidget(r.btParcourir);
    layout->addLayout(ligne);
    QObject::connect(r.btParcourir, &QPushButton::clicked, page, guarded([dialogue, box = r.edDossier] {
                         if (dialogue && dialogue->Execute()) box->setText(dialogue->Directory());
                     }));
    return r;
}

}  // namespace qor::ledrin::cash_office
