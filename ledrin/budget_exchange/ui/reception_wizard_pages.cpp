/*
 * Builds the three pages shared by the reception wizards and checks the folder given on the first.
 * A derived wizard calls ConstruirePages before the other helpers, because the labels that
 * AfficherDossier fills are null until then. The check of the set itself is left to the function
 * passed to ControlerDossier.
 */
#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"

#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"

namespace qor::ledrin::budget_exchange {

TfrmAssistRecepPages::TfrmAssistRecepPages(QWidget* owner)
    : TfrmAssistantDossier(owner), receptions_(std::make_unique<TdmReceptions>(*dmMain(), ContexteSession())) {}

TfrmAssistRecepPages::~TfrmAssistRecepPages() = default;

void TfrmAssistRecepPages::ConstruirePages(const QString& bienvenue, const QString& objet,
                                           const std::function<void(QWidget*, QVBoxLayout*)>& controle) {
    QTabWidget* pages = pcReception;
    QVBoxLayout* l = nullptr;
    // Each call puts the new page's layout in l, so the widgets added afterwards land on the
    // latest page and the order of the calls is the order of the pages.
    QWidget* p1 = NouvellePageAssistant(pages, l);
    auto* accueil = new QLabel(bienvenue, p1);
    accueil->setWordWrap(true);
    l->addWidget(accueil);
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p1));
    AjouterLigneDossier(p1, l, QStringLiteral("Parcourir"));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pages, l);
    lbDossierControle = new QLabel(p2);
    l->addWidget(lbDossierControle);
    // The default is an empty function, which would throw if called.
    if (controle) controle(p2, l);
    l->addWidget(
        new QLabel(QStringLiteral("Cliquez sur \"Imprimer\" pour éditer ") + objet + QStringLiteral(" à réceptionner"), p2));
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p2);
    l->addWidget(btImprimer);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner ") + objet, p2));
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pages, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée."), p3));
    lbDossierFin = new QLabel(p3);
    l->addWidget(lbDossierFin);
    l->addStretch();
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
}

// Pages count from 0: the check page is 1 and the end page 2. The first page holds the field
// itself and needs no copy.
void TfrmAssistRecepPages::AfficherDossier(int page) {
    if (page == 1) lbDossierControle->setText(edDossier->text());
    else if (page == 2) lbDossierFin->setText(edDossier->text());
}

bool TfrmAssistRecepPages::ControlerDossier(
    const QString& prefixe, const std::function<QString(const QString& dossier, const QString& travail)>& controler) {
    const QString dossier = DossierRenseigne(QStringLiteral("Veuillez renseigner le dossier de transfert."));
    // Leaves before a work folder is requested.
    if (dossier.isEmpty()) return false;
    // AvertirRefus answers true for a refusal, hence the negation: true here lets the wizard go
    // on.
    return !AvertirRefus(controler(dossier, NouveauDossierTravail(prefixe)));
}

}  // namespace qor::ledrin::budget_exchange
