#pragma once
// The three pages of general accounting's reception wizards for the budget program's versioned and
// unnumbered sets (the budget, the procurement forecast): the welcome text over the transfer folder
// and its "Parcourir"; the check page with the folder, what the set adds, and "Imprimer" between its
// two instructions; the end page with the folder.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "framework/ui/folder_wizard.h"

namespace qor::ledrin::budget_exchange {

struct TPagesReception {
    QLabel* lbDossierControle = nullptr;
    QPushButton* btImprimer = nullptr;
    QLabel* lbDossierFin = nullptr;
};

// `objet` names what is received in the instructions ("le budget"); `controle` adds, under the
// folder on the check page, what the set shows of its own. The folder box is the wizard's.
TPagesReception ConstruirePagesReception(TfrmAssistantDossier& assistant, const QString& bienvenue, const QString& objet,
                                         const std::function<void(QWidget*, QVBoxLayout*)>& controle = {});

}  // namespace qor::ledrin::budget_exchange
