/*
 * Shows one row per note or coin with a quantity to enter, and compares the total with the balance
 * of the cash account. The rows, quantities and amounts share the same index, so the three lists
 * must stay in step. Each change recalculates the totals and blocks printing until the count is
 * stored; Valider stores it, then Initialiser reads everything back and decides whether printing
 * is possible. Without a write access the dialog only displays.
 */
#include "vavuv/shell/ui/cash_count_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "platform/db/db_error.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/posting/cash_office_posting.h"
#include "vavuv/shell/start_checks.h"
#include "vavuv/shell/ui/help_button.h"

namespace qor::vavuv {

// The label depends on the currency zone. A 500 franc note gives "  500 Francs", padded to five
// places, and a 1 franc coin gives "  1 Franc", padded to three; elsewhere the amount is followed
// by its kind.
QString LibelleNumeraire(const expenses::Numeraire& n) {
    const bool billet = n.billetPiece == QLatin1String("B");
    if (n.expression.trimmed() == QLatin1String("TOM")) {
        // Whole Pacific francs, notes over five places and coins over three, as the till's drawers read.
        const qint64 francs = n.valeur.raw() / Currency::kScale;
        return QStringLiteral("%1 %2").arg(francs, billet ? 5 : 3).arg(francs > 1 ? QStringLiteral("Francs") : QStringLiteral("Franc"));
    }
    return MontantToStr(n.valeur) + QLatin1Char(' ') + (billet ? QStringLiteral("(billet)") : QStringLiteral("(pièce)"));
}

TfrmVisuSituationCaisse::TfrmVisuSituationCaisse(TFormMode acces, QWidget* parent) : QDialog(parent), acces_(acces) {
    setObjectName(QStringLiteral("frmVisuSituationCaisse"));
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<expenses::TdmSituationCaisse>(*dmMain(), ContexteVavuv(regie), regie);
    // This first reading only tells how many rows to build; Initialiser reads the list again and
    // fills in the quantities.
    numeraires_ = dm_->OuvrirNumeraires();
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout();
    int ligne = 0;
    for (const expenses::Numeraire& n : numeraires_) {
        auto* q = new QSpinBox(this);
        q->setRange(0, 9999);
        auto* m = new QLabel(this);
        m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(new QLabel(LibelleNumeraire(n), this), ligne, 0);
        g->addWidget(q, ligne, 1);
        g->addWidget(m, ligne, 2);
        // Printing is switched off only for a change made by the user: initialisation_ is true
        // while Initialiser fills the fields. The handler uses the buttons and total labels
        // created further down, so no quantity may change before the constructor reaches its last
        // step.
        connect(q, &QSpinBox::valueChanged, this, guarded([this] {
                    if (!initialisation_) btEditer->setEnabled(false);
                    CalculTotaux();
                }));
        quantites.push_back(q);
        montants.push_back(m);
        ++ligne;
    }
    // Each call takes the next grid row, since ligne is captured by reference and goes on from the
    // last note or coin. The amount goes to column 2, under the row amounts.
    const auto total = [&](const QString& libelle) {
        auto* v = new QLabel(this);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(new QLabel(libelle, this), ligne, 0);
        g->addWidget(v, ligne++, 2);
        return v;
    };
    lbTotalBillets = total(QStringLiteral("Total billets"));
    lbTotalPieces = total(QStringLiteral("Total pièces"));
    lbTotalSaisi = total(QStringLiteral("Total saisi"));
    lbSolde = total(QStringLiteral("Solde du compte"));
    l->addLayout(g);
    auto* boutons = new QDialogButtonBox(this);
    const bool ecriture = acces_ == fmReadWrite || acces_ == fmModifyOnly;
    // OK stores the count and closes; "Enregistrer" stores it and stays, so that it can be printed.
    btOk = new QPushButton(QStringLiteral("OK"), this);
    // Without write access the button is hidden and not left out, so btOk is still a valid object
    // for the connection made below.
    if (ecriture)
        boutons->addButton(btOk, QDialogButtonBox::AcceptRole);
    else
        btOk->hide();
    btEnregistrer = boutons->addButton(QStringLiteral("Enregistrer"), QDialogButtonBox::ActionRole);
    btEditer = boutons->addButton(QStringLiteral("Editer"), QDialogButtonBox::ActionRole);
    boutons->addButton(ecriture ? QStringLiteral("Annuler") : QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    AjouterAide(boutons, [] { return 832; });
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btOk, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    connect(btEnregistrer, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    // Must stay last: it sets values, which runs the handlers, and these need every widget above.
    Initialiser();
}

TfrmVisuSituationCaisse::~TfrmVisuSituationCaisse() = default;

int TfrmVisuSituationCaisse::ShowCreateModal(const QString& caption, TFormMode acces, QWidget* parent) {
    TfrmVisuSituationCaisse d(acces, parent);
    d.setWindowTitle(caption);
    return d.exec();
}

// Brings the screen back to what is stored, at opening and after each successful save.
void TfrmVisuSituationCaisse::Initialiser() {
    initialisation_ = true;
    numeraires_ = dm_->OuvrirNumeraires();
    bool compte = false;
    const bool ecriture = acces_ == fmReadWrite || acces_ == fmModifyOnly;
    // Bounded by both sizes, because the list has been read again while the fields were built from
    // the first reading.
    for (std::size_t i = 0; i < numeraires_.size() && i < quantites.size(); ++i) {
        // A negative stored number means that this row was not counted and is shown as 0. A stored
        // 0 is a real count and is enough to set compte.
        quantites[i]->setValue(std::max(0, numeraires_[i].nombre));
        quantites[i]->setEnabled(ecriture);
        compte = compte || numeraires_[i].nombre >= 0;
    }
    btEnregistrer->setEnabled(ecriture);
    lbSolde->setText(MontantToStr(dm_->GetSoldeCompteCaisse()));
    // Called explicitly because a field whose value does not change sends no signal; if all
    // quantities were already right, the totals would not be computed.
    CalculTotaux();
    initialisation_ = false;
    // Printing needs write access, a stored count and a total equal to the balance. If every
    // stored number is negative, the fields show 0 and printing stays off even when the balance is
    // also 0.
    btEditer->setEnabled(compte && ecriture && totalSaisi_ == dm_->GetSoldeCompteCaisse());
}

void TfrmVisuSituationCaisse::CalculTotaux() {
    Currency billets, pieces;
    for (std::size_t i = 0; i < numeraires_.size() && i < quantites.size(); ++i) {
        // Each row is rounded before it is added, so the totals match the sum of the amounts
        // displayed. Three notes of 20 and four coins of 0.50 give 60 and 2, hence 62 in all.
        // Whatever is not marked B counts as coins.
        const Currency m = ArrondirMontant(dm_->Contexte().nbDecimales, numeraires_[i].valeur * quantites[i]->value());
        montants[i]->setText(MontantToStr(m));
        (numeraires_[i].billetPiece == QLatin1String("B") ? billets : pieces) += m;
    }
    totalSaisi_ = billets + pieces;
    lbTotalBillets->setText(MontantToStr(billets));
    lbTotalPieces->setText(MontantToStr(pieces));
    lbTotalSaisi->setText(MontantToStr(totalSaisi_));
}

bool TfrmVisuSituationCaisse::Valider() {
    std::map<int, int> nombres;
    // Every row is sent, keyed by its identifier and not by its position, including those left at
    // 0.
    for (std::size_t i = 0; i < numeraires_.size() && i < quantites.size(); ++i) nombres[numeraires_[i].id] = quantites[i]->value();
    try {
        dm_->Enregistrer(nombres);
    } catch (const posting::ECompteVavuv& e) {
        // The balance is read again on this refusal, so that the user compares his count with the
        // present figure. His quantities are left alone.
        lbSolde->setText(MontantToStr(dm_->GetSoldeCompteCaisse()));
        // A positive number refers to one of the program's messages; otherwise the exception
        // carries its own text.
        if (e.Numero() > 0)
            dmMain()->GetMessage(e.Numero());
        else
            MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EQorError& e) {
        // Another workstation holds the cash office: told in the program's words, nothing written.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const std::exception& e) {
        // Nothing was written (the save's transaction rolled back); the count stays as typed.
        dmMain()->Log('E', QStringLiteral("ZID : ") + dmMain()->GetMessageTexte(486) + QStringLiteral(" : ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuSituationCaisse.Valider"));
        // The user gets the general message, while the exception's text goes only to the log.
        dmMain()->GetMessage(249);
        return false;
    }
    // Reached only after a successful save. Reading the count back is what allows printing again
    // if the total equals the balance.
    Initialiser();
    return true;
}

void TfrmVisuSituationCaisse::Editer() {
    // Declared outside the try block because it is still needed for the preview after the
    // handlers.
    std::unique_ptr<report::Report> document;
    try {
        document = dm_->Document();
    } catch (const std::exception& e) {
        // A count another workstation holds or has just stored is told as such; anything else in
        // the program's words, the detail going to the log.
        const bool concurrence = dynamic_cast<const db::DbLockTimeout*>(&e) || dynamic_cast<const db::DbDuplicateKey*>(&e);
        // Logged before any message is shown, for concurrent use as well as for other errors.
        dmMain()->Log('E', QStringLiteral("ZID : ") + QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuSituationCaisse.btEditerClick"));
        if (concurrence)
            dmMain()->GetMessage(240);
        else
            MessageDlgQOR(QStringLiteral("Une erreur est survenue lors de l'édition de la situation de la caisse."), mtWarning,
                          mbOKOnly, 0);
        return;
    }
    // An empty result is not an error but the answer that the count does not match the balance; it
    // must be tested before the preview, which dereferences the document.
    if (!document) {
        MessageDlgQOR(QStringLiteral("Impossible d'éditer la situation de la caisse car le numéraire saisi ne correspond pas "
                                     "au solde du compte caisse."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    report::ui::preview(*document, this);
}

}  // namespace qor::vavuv
