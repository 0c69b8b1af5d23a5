/*
 * Builds the group box for a chosen reversal item, shows or empties the imputation lines with
 * editing switched off, and turns save and concurrency outcomes into messages. The line functions
 * work on the frame's own lists, and emptying them ends in the same display step as filling them.
 * The two outcome functions return true when the caller may go on and false when it must stop.
 */
#include "pilvo/transfers/reversals/ui/reversal_entry_frame.h"

#include <QAction>
#include <QGridLayout>
#include <QToolButton>

#include "framework/message_dialog.h"

namespace qor::pilvo::reversals {

// The combo must exist already, while the two value labels are created here as children of the
// group and handed back through the reference parameters, so Qt deletes them with the group.
void ConstruireGroupeExtourne(QGroupBox* groupe, QComboBox* combo, const QString& libelleCombo,
                              const QString& libelleBordereau, QLabel*& bordereau, QLabel*& reste) {
    auto* g = new QGridLayout(groupe);
    auto* l = new QLabel(libelleCombo, groupe);
    l->setBuddy(combo);
    g->addWidget(l, 0, 0);
    g->addWidget(combo, 0, 1, 1, 3);
    g->addWidget(new QLabel(libelleBordereau, groupe), 1, 0);
    bordereau = new QLabel(groupe);
    g->addWidget(bordereau, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Reste à extourner :"), groupe), 1, 2);
    reste = new QLabel(groupe);
    QFont gras = reste->font();
    gras.setBold(true);
    reste->setFont(gras);
    g->addWidget(reste, 1, 3);
}

// The lines are built by the dialog only: the frame's own actions stay off.
void MontrerLignesExtourne(budget::TCadreImputation& cadre) {
    cadre.AfficherLignes();
    for (QAction* a : {cadre.ActionAjouterImputation(), cadre.ActionModifierImputation(),
                       cadre.ActionSupprimerImputation(), cadre.ActionVisualiserImputation()})
        a->setEnabled(false);
    for (QToolButton* b : cadre.BoutonsLignes()) b->setVisible(false);
}

// Both lists go together: filling copies the current lines into the previous ones, so clearing one
// alone would leave old lines in the other.
void ViderLignesExtourne(budget::TCadreImputation& cadre) {
    cadre.Lignes().Clear();
    cadre.LignesPrecedentes().Clear();
    MontrerLignesExtourne(cadre);
}

bool SuiteConcurrence(int verification, const QString& document, const QString& fait) {
    switch (verification) {
        // Only a changed document leaves the choice to the user; answering No stops the caller
        // just as a deletion does.
        case 1:
            return MessageDlgQOR(document + QStringLiteral(" a été modifiée ! Voulez-vous éditer ses nouvelles valeurs ?"),
                                 mtConfirmation, mbYesNo, 0) == mrYes;
        case 2:
            MessageDlgQOR(document + QStringLiteral(" a été supprimée ! Pensez à rafraîchir votre affichage"), mtWarning,
                          mbOKOnly, 0);
            return false;
        case 3:
            MessageDlgQOR(document + QStringLiteral(" a été ") + fait + QStringLiteral(" ! Pensez à rafraîchir votre affichage"),
                          mtWarning, mbOKOnly, 0);
            return false;
        default: return true;
    }
}

bool SauvegardeFaite(const ResultatSauvegarde& r) {
    switch (r.issue) {
        case IssueSauvegarde::Sauvee: return true;
        case IssueSauvegarde::Arretee:
            MessageDlgQOR(QStringLiteral("Mise à jour impossible\r") + r.message, mtWarning, mbOKOnly, 0);
            break;
        default: MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0); break;
    }
    return false;
}

}  // namespace qor::pilvo::reversals
