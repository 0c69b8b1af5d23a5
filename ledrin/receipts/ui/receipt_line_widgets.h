#pragma once
// The parts of a receipt line's dialog that the régisseur receipts and the online receipts share:
// the receivable's choice (number, reference, remaining amount, quarter, direct-debit notice and the
// grid of the receivables offered), the checks of a typed line before it is taken, and the grid of
// a receipt's lines. Each dialog keeps its own data module, line type and saving. No SQL.
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "framework/tools.h"
#include "ledrin/receipts/receipt_lines.h"
#include "platform/text/currency.h"

namespace qor {
class TNombreCurrency;
}

namespace qor::ledrin::receipts {

// The fields every receipt line dialog shows, which tests fill as its user would.
struct ChampsLigneEncaissement {
    QRadioButton *rbSansCreance = nullptr, *rbAvecCreance = nullptr;
    QComboBox *cbCreance = nullptr, *cbReference = nullptr, *cbCompte = nullptr;
    TNombreCurrency *nbcResteARealiser = nullptr, *nbcMontant = nullptr;
    QLineEdit *edTrimestre = nullptr, *edCompteCreance = nullptr, *edReference = nullptr, *edEtat = nullptr;
    QLabel* lbPrelevement = nullptr;
    QTableWidget* grdCreances = nullptr;
    QPushButton *btAppliquer = nullptr, *btOK = nullptr;

    // Every field of the line emptied, as when its kind changes: no receivable, account or reference.
    void ViderSaisie();
};

// The texts both line dialogs show.
extern const QString kCreancePlusRecente;   // a later receivable of the series is used
extern const QString kCreancePlusAncienne;  // the line must be on the oldest receivable not paid

// The receivable's choice, its widgets made on `parent` and set out on `f`.
void CreerChoixCreance(QWidget* parent, QFormLayout* f, QComboBox*& cbCreance, QComboBox*& cbReference,
                       TNombreCurrency*& nbcResteARealiser, QLineEdit*& edTrimestre, QLabel*& lbPrelevement);
// The grid of the receivables offered.
QTableWidget* CreerGrilleCreances(QWidget* parent);

// The receivables offered, in the number list (sorted by number), the reference list and the grid;
// every entry's data is the receivable's index in `creances`. `trimestreSelonOrigine`: the grid shows
// a quarter only for a school-fee receivable (origin "1").
void RemplirCreances(const std::vector<CreanceOfferte>& creances, QComboBox* cbCreance, QComboBox* cbReference,
                     QTableWidget* grdCreances, bool trimestreSelonOrigine);

// The checks of a typed line, in the order the user meets them (a message shown and the focus put on
// the field at the first that fails). `avec`: a line on a receivable, `creanceChoisie` one chosen;
// `propose`: the oldest receivable the rule proposes instead, empty when none.
bool ControlerLigneSaisie(bool avec, bool creanceChoisie, QComboBox* cbCreance, QComboBox* cbCompte,
                          QLineEdit* edReference, TNombreCurrency* nbcMontant, Currency resteARealiser,
                          const QString& propose);

// The grid of a receipt's lines: a hidden id column, then the receivable, account, reference, amount
// and state under `titres`.
QTableWidget* CreerGrilleLignes(QWidget* parent, const QStringList& titres);

// The line chosen in a receipt's grid of `lignes` lines, -1 when none.
int LigneCourante(const QTableWidget* grille, std::size_t lignes);

// What a receipt dialog's line buttons do.
struct ActionsLignes {
    std::function<int()> courante;
    std::function<void()> ajouter;
    std::function<void(int, bool)> ouvrir;  // the line, view only
    std::function<bool(int)> supprimer;
    std::function<bool()> enregistrer;      // OK closes the dialog when it returns true
};
// The receipt dialog's buttons and double click on a line, each through the program's error handler.
void RelierBoutonsLignes(QDialog* dialogue, QTableWidget* grille, bool lecture, QPushButton* btAjouter,
                         QPushButton* btModifier, QPushButton* btVisualiser, QPushButton* btSupprimer,
                         QPushButton* btOK, QPushButton* btAnnuler, const ActionsLignes& actions);

// The grid's popup menu, one entry a button under the button's caption, Insert and Delete working while the grid holds the focus; each entry follows its
// button's enabled state and does what a click does.
void MenuLignes(QTableWidget* grille, QPushButton* btAjouter, QPushButton* btModifier, QPushButton* btSupprimer,
                QPushButton* btVisualiser);

// The lines of a receipt in their grid; `montantADroite`: the amount right-aligned.
template <class Ligne, class Libelle>
void AfficherLignesEncaissement(QTableWidget* grille, const std::vector<Ligne>& lignes, Libelle libelleEtat,
                                bool montantADroite) {
    grille->setRowCount(static_cast<int>(lignes.size()));
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const auto& l = lignes[i];
        const QStringList valeurs{QString::number(l.id), l.numeroCreance, l.numeroCompte, l.reference,
                                  MontantToStr(l.montant), libelleEtat(l.etat)};
        for (int k = 0; k < valeurs.size(); ++k) {
            auto* item = new QTableWidgetItem(valeurs[k]);
            if (montantADroite && k == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grille->setItem(static_cast<int>(i), k, item);
        }
    }
}

}  // namespace qor::ledrin::receipts
