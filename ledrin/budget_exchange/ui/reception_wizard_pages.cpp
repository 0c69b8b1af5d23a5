#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"

namespace qor::ledrin::budget_exchange {

TPagesReception ConstruirePagesReception(TfrmAssistantDossier& assistant, const QString& bienvenue, const QString& objet,
                                         const std::function<void(QWidget*, QVBoxLayout*)>& controle) {
    QTabWidget* pages = assistant.pcReception;
    TPagesReception r;
    QVBoxLayout* l = nullptr;
    QWidget* p1 = NouvellePageAssistant(pages, l);
    auto* accueil = new QLabel(bienvenue, p1);
    accueil->setWordWrap(true);
    l->addWidget(accueil);
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p1));
    assistant.AjouterLigneDossier(p1, l, QStringLiteral("Parcourir"));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pages, l);
    r.lbDossierControle = new QLabel(p2);
    l->addWidget(r.lbDossierControle);
    if (controle) controle(p2, l);
    l->addWidget(
        new QLabel(QStringLiteral("Cliquez sur \"Imprimer\" pour éditer ") + objet + QStringLiteral(" à réceptionner"), p2));
    r.btImprimer = new QPushButton(QStringLiteral("Imprimer"), p2);
    l->addWidget(r.btImprimer);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner ") + objet, p2));
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pages, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée."), p3));
    r.lbDossierFin = new QLabel(p3);
    l->addWidget(r.lbDossierFin);
    l->addStretch();
    return r;
}

}  // namespace qor::ledrin::budget_exchange
