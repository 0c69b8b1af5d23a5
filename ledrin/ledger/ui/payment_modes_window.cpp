/*
 * Lists the payment modes and runs their creation, change, view, deletion and print through one
 * data module. Additions, changes and deletions are made inside EnTransaction, and the grid is
 * then reloaded by Rafraichir, which goes back to the code held in codeARetrouver_. RefreshData
 * does the same for the current row, after calling RafraichirInstantane on the main module. Which
 * commands are available depends on the window's mode and on the current row.
 */
#include "ledrin/ledger/ui/payment_modes_window.h"

#include <QHeaderView>
#include <QLayout>
#include <QShowEvent>
#include <QStyledItemDelegate>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/payment_modes.h"
#include "ledrin/ledger/payment_modes_report.h"
#include "ledrin/ledger/ui/payment_mode_dialog.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

namespace {

// A grid column shown with its own alignment.
class AlignedDelegate : public QStyledItemDelegate {
  public:
    AlignedDelegate(Qt::Alignment alignment, QObject* parent)
        : QStyledItemDelegate(parent), alignment_(alignment) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which may fill this field from the model.
        option->displayAlignment = alignment_ | Qt::AlignVCenter;
    }

  private:
    Qt::Alignment alignment_;
};

// Removes trailing blanks only, so that "CCP  " and "CCP" compare as equal; leading blanks stay.
QString rightTrimmed(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

QString codeEntreGuillemets(int code) {
    return QStringLiteral("\"") + QString::number(code) + QStringLiteral("\"");
}

}  // namespace

TfrmVisuModesPaiement::TfrmVisuModesPaiement(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuModesPaiement"));
    setWindowTitle(QStringLiteral("Modes de paiement"));
    SetHelpContext(AideListeModesPaiement());

    // The template's menu, with its actions, is this list's own: one menu in the main window's bar.
    MenuBar = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly);
    MenuPropre(QStringLiteral("&Modes de paiement"));

    edAtteindre->setMaxLength(4);
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { atteindre(t); }));

    dm_ = std::make_unique<TdmModesPaiement>(*dmMain(), ContexteSession());
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    // A view does not own its delegates, so each one gets the grid as its parent.
    DBGrid_VisuListe->setItemDelegateForColumn(0, new AlignedDelegate(Qt::AlignRight, DBGrid_VisuListe));
    DBGrid_VisuListe->setItemDelegateForColumn(1, new AlignedDelegate(Qt::AlignLeft, DBGrid_VisuListe));
    SetColumnToResize(1);
    if (TdmMain* main = dmMain()) {
        main->RafraichirInstantane();
    }
    Rafraichir();
}

// The model lets go of the dataset before the query closes, and before dm_ is destroyed ahead of
// the base class that holds the grid.
TfrmVisuModesPaiement::~TfrmVisuModesPaiement() {
    dsGrilleVisu->SetDataset(nullptr);
    dm_->qrGrilleVisu.Close();
}

void TfrmVisuModesPaiement::showEvent(QShowEvent* e) {
    TfrmModeleVisu::showEvent(e);
    SetHelpContext(AideListeModesPaiement());
}

void TfrmVisuModesPaiement::presenterColonnes() {
    dsGrilleVisu->SetColumnTitle(0, QStringLiteral("Code"));
    dsGrilleVisu->SetColumnTitle(1, QStringLiteral("Libellé"));
    QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
    // The columns after the first two are only hidden, so their number depends on the model, and
    // this runs again after each Reset.
    for (int c = 2; c < dsGrilleVisu->columnCount(); ++c) header->setSectionHidden(c, true);
}

// The order matters: the query is opened, the model reset, the dataset moved to the wanted code,
// and only then is the grid aligned with the dataset. A negative code skips the move.
void TfrmVisuModesPaiement::Rafraichir() {
    dm_->OuvrirGrille();
    dsGrilleVisu->Reset();
    presenterColonnes();
    if (codeARetrouver_ >= 0) dm_->Positionner(codeARetrouver_);
    syncGridToDataset();
    RedimensionnerColonne();
}

void TfrmVisuModesPaiement::RefreshData() {
    // Read before the reload, while the dataset still stands on the user's row.
    codeARetrouver_ = dm_->CodeCourant();
    if (TdmMain* main = dmMain()) {
        main->RafraichirInstantane();
    }
    Rafraichir();
}

void TfrmVisuModesPaiement::dsGrilleVisuDataChange() {
    if (!dm_) return;
    const bool lectureEcriture = FormMode() == fmReadWrite && dm_->EditionOuverte();
    const bool vide = dm_->GrilleVide();
    ActionAjouter->setEnabled(lectureEcriture);
    // A change or a deletion needs a row whose standard mark is "N" and which no payment uses. The
    // use is tested last, so it is looked up only when the other conditions hold. The dialog tests
    // it again on opening, as a payment may have taken the mode since.
    const bool modifiable = lectureEcriture && !vide && dm_->StandardCourant() == QLatin1String("N") &&
                            !dm_->ModeEstUtilise(dm_->CodeCourant());
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
    ActionVisualiser->setEnabled(!vide);
}

// Runs at each keystroke: typing "12" goes to mode 1, if there is one, then to mode 12. Text that
// is no number, or a code not found, leaves the current row alone.
void TfrmVisuModesPaiement::atteindre(const QString& texte) {
    bool ok = false;
    const int code = texte.toInt(&ok);
    if (!ok || code < 0) return;
    if (dm_->Positionner(code)) syncGridToDataset();
}

void TfrmVisuModesPaiement::Add() {
    int code = 0, externe = 0, surPlace = 0;
    QString libelle;
    // No save function is given here, so the dialog only checks the input and the mode is written
    // after it has closed.
    if (TfrmDetailModesPaiement::ShowCreateModal(*dm_, TfrmDetailModesPaiement::Creation, code, libelle, externe,
                                                 surPlace) != mrOk)
        return;
    try {
        dm_->EnTransaction([&] {
            // The arguments are in another order than in the dialog: "dans la place" comes before
            // the label and "hors la place" after it. Both are integers, so the compiler would not
            // notice a swap.
            dm_->AjouterModePaiement(code, surPlace, libelle, externe);
            return true;
        });
    } catch (const db::DbError&) {
        MessageDlgQOR(QStringLiteral("Le mode de paiement ") + codeEntreGuillemets(code) +
                          QStringLiteral(" existe déjà"),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    // The reloaded grid will stand on the new mode.
    codeARetrouver_ = code;
    Rafraichir();
}

void TfrmVisuModesPaiement::Delete() {
    const int code = dm_->CodeCourant();
    if (MessageDlgQOR(QStringLiteral("Voulez-vous supprimer le mode de paiement ") +
                          codeEntreGuillemets(code) + QStringLiteral(" ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    // The neighbour is asked for before the deletion, while the row is still in the grid. With a
    // single row there is none, and -1 makes the reload skip the repositioning.
    const int suivant = dm_->qrGrilleVisu.RecordCount() <= 1 ? -1 : static_cast<int>(GetIdSuivant());
    bool libelleCCP = false;
    try {
        dm_->EnTransaction([&] {
            // The label as stored now: another user may have renamed the mode since the list was read.
            const TModePaiementStocke stocke = dm_->ChargerModePaiement(code);
            // If the mode is no longer stored, the label shown in the list is tested instead.
            libelleCCP =
                dm_->LibelleEstCompteCCP(rightTrimmed(stocke.existe ? stocke.libelle : dm_->LibelleCourant()));
            // Returning false leaves the mode undeleted; the reason is kept in libelleCCP for
            // after the transaction.
            if (libelleCCP) return false;
            dm_->SupprimerModePaiement(code);
            return true;
        });
    } catch (const db::DbError&) {
        MessageDlgQOR(QStringLiteral("Le mode de paiement ne peut être supprimé car il est utilisé"),
                      mtWarning, mbOKOnly, 0);
        return;
    } catch (const EModePaiementUtilise&) {
        MessageDlgQOR(QStringLiteral("Le mode de paiement ne peut être supprimé car il est utilisé"),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    // Told once the transaction is over, so that it does not stay open while the message waits for
    // an answer.
    if (libelleCCP) {
        MessageDlgQOR(
            QStringLiteral("Le mode de paiement ne peut être supprimé car son libellé CCP est référencé dans "
                           "les paramètres de l'agence"),
            mtWarning, mbOKOnly, 0);
        return;
    }
    codeARetrouver_ = suivant;
    Rafraichir();
}

// Serves both modification and view; only a modification gives the dialog a save function.
void TfrmVisuModesPaiement::VisuModif(int mode) {
    const bool modification = mode == TfrmDetailModesPaiement::Modification;
    const int code = dm_->CodeCourant();
    // What the dialog shows is the mode as stored now, and what its save compares.
    EmpreinteEnregistrement empreinte;
    const TModePaiementStocke stocke = dm_->ChargerModePaiement(code, empreinte);
    // Compares the row as listed with the mode as stored, ignoring blanks at the end of the label.
    const bool identique = rightTrimmed(dm_->LibelleCourant()) == rightTrimmed(stocke.libelle) &&
                           dm_->ExterneCourant() == stocke.externe && dm_->SurPlaceCourant() == stocke.surPlace;
    if (!identique && MessageDlgQOR(QStringLiteral("Le mode de paiement a été modifié !\rVoulez-vous éditer sa "
                                                   "nouvelle valeur ?"),
                                    mtWarning, mbYesNo, 0) != mrYes) {
        // Declining the new value still reloads the list, which then shows it.
        RefreshData();
        return;
    }
    // Copies, because the dialog writes its final values back into its arguments.
    int codeDialogue = code, externe = stocke.externe, surPlace = stocke.surPlace;
    QString libelle = stocke.libelle;
    TfrmDetailModesPaiement::Enregistrement enregistrer;
    if (modification)
        enregistrer = [&](int, const QString& l, int e, int s) {
            // The mode is saved under the code read at the start, not the one the dialog passes.
            // An exception from here reaches ControlerEcran, which keeps the dialog open. The
            // captured locals stay valid because ShowCreateModal returns only when the dialog is
            // closed.
            dm_->EnTransaction([&] {
                dm_->ModifierModePaiement(code, s, l, e, &empreinte);
                return true;
            });
        };
    TfrmDetailModesPaiement::ShowCreateModal(*dm_, mode, codeDialogue, libelle, externe, surPlace, enregistrer);
    // Reloads whatever the dialog's result, which is not used here: a modification was already
    // saved from inside it.
    RefreshData();
}

void TfrmVisuModesPaiement::Print() {
    // Closes the print query on every way out, an exception included. Being declared before the
    // report, it is destroyed after it, so the query stays open for as long as the report exists.
    struct Fermeture {
        TdmModesPaiement& dm;
        ~Fermeture() { dm.FermerImpression(); }
    } fermeture{*dm_};
    dm_->OuvrirImpression();
    auto etat = CreerEtatModesPaiement(dm_->qrPrint, TEntetePage::Courant());
    report::ui::preview(*etat, this);
    RefreshData();
}

}  // namespace qor::ledrin::ledger
