#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"

#include <QHBoxLayout>

namespace qor::ledrin::budget_exchange {

namespace {

QWidget* page(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* p = new QWidget(pages);
    layout = new QVBoxLayout(p);
    pages->addTab(p, QString());
    return p;
}

}  // namespace

TPagesReception ConstruirePagesReception(QTabWidget* pages, const QString& bienvenue, const QString& objet,
                                         const std::function<void(QWidget*, QVBoxLayout*)>& controle) {
    TPagesReception r;
    QVBoxLayout* l = nullptr;
    QWidget* p1 = page(pages, l);
    auto* accueil = new QLabel(bienvenue, p1);
    accueil->setWordWrap(true);
    l->addWidget(accueil);
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p1));
    auto* ligne = new QHBoxLayout;
    r.edDossier = new QLineEdit(p1);
    r.edDossier->setObjectName(QStringLiteral("edDossier"));
    r.parcourir = new QPushButton(QStringLiteral("Parcourir"), p1);
    ligne->addWidget(r.edDossier);
    ligne->addWidget(r.parcourir);
    l->addLayout(ligne);
    l->addStretch();

    QWidget* p2 = page(pages, l);
    r.lbDossierControle = new QLabel(p2);
    l->addWidget(r.lbDossierControle);
    if (controle) controle(p2, l);
    l->addWidget(
        new QLabel(QStringLiteral("Cliquez sur \"Imprimer\" pour éditer ") + objet + QStringLiteral(" à réceptionner"), p2));
    r.btImprimer = new QPushButton(QStringLiteral("Imprimer"), p2);
    l->addWidget(r.btImprimer);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner ") + objet, p2));
    l->addStretch();

    QWidget* p3 = page(pages, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée."), p3));
    r.lbDossierFin = new QLabel(p3);
    l->addWidget(r.lbDossierFin);
    l->addStretch();
    return r;
}

}  // namespace qor::ledrin::budget_exchange
