/*
 * Builds one form for creating, changing or viewing a group's amounts, and runs deletions without
 * opening it. ShowCreateModal reads the stored group before it shows anything; the constructor
 * fills the fields, then ActiverControles decides which columns open. Ok runs Valider, which reads
 * the fields once through saisi, goes through the checks and their questions, then writes through
 * the data module. The caller's objet is held by reference, so it must outlive the dialog, and its
 * Groupe follows the choice in the combo. stocke_ keeps the amounts a modification is compared
 * with when it is saved.
 */
#include "vavuv/operations/ui/operation_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor::vavuv::operations {

namespace {

// Indexed by the same column number as montants, so the order must follow the Colonne values.
const char* const kLibelles[kNombreColonnes] = {"Caisse", "Compte de dépôt", "Chèque bancaire", "Carte bancaire",
                                                "Chèque vacances", "Autre montant"};
// Indexed by direction: 0 from the accounting officer, 1 to him, 2 internal. The text follows the
// word from motMode, which therefore ends with a space.
const char* const kSuffixes[3] = {"d'un versement de l'agent comptable", "d'un versement à l'agent comptable",
                                  "d'un mouvement interne en cours de période"};

QString motMode(TFormAcces m) {
    switch (m) {
        case fmAjout: return QStringLiteral("Création ");
        case fmModification: return QStringLiteral("Modification ");
        case fmVisualisation: return QStringLiteral("Visualisation ");
        default: return QStringLiteral("Suppression ");
    }
}

}  // namespace

TfrmDetailOperationVavuv::TfrmDetailOperationVavuv(TdmOperationsRegies& dm, int direction, TFormAcces mode,
                                                   TGroupeOperation& objet, QWidget* parent)
    : QDialog(parent), dm_(dm), direction_(direction), mode_(mode), objet_(objet) {
    setObjectName(QStringLiteral("frmDetailOperationVavuv"));
    // Groups 61 and 62 arrive already set in objet, even for a creation; they then take the locked
    // single-entry path below instead of the list of offered groups.
    const bool fin = objet.Groupe == 61 || objet.Groupe == 62;
    setWindowTitle(motMode(mode) + (direction == 2 && fin ? QStringLiteral("d'un mouvement interne en fin de période")
                                                           : QString::fromUtf8(kSuffixes[std::clamp(direction, 0, 2)])));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout();
    cbGrpOperations = new QComboBox(this);
    // The operation's number and label, and every amount up to the largest a field takes, read whole.
    cbGrpOperations->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbGrpOperations->setMinimumContentsLength(45);
    const int largeurMontant = fontMetrics().horizontalAdvance(QStringLiteral("99 999 999 999,99")) + 16;
    f->addRow(QStringLiteral("Opération"), cbGrpOperations);
    for (int c = 0; c < kNombreColonnes; ++c) {
        montants[c] = new TNombreCurrency(this);
        montants[c]->setObjectName(QStringLiteral("montant%1").arg(c));
        montants[c]->SetValue(Currency());
        montants[c]->setMinimumWidth(largeurMontant);
        // boites, recettes and soldes have only kAutre entries, so this column must leave the loop
        // before they are indexed.
        if (c == kAutre) {
            f->addRow(QString::fromUtf8(kLibelles[c]), montants[c]);
            continue;
        }
        auto* ligne = new QHBoxLayout();
        ligne->addWidget(montants[c]);
        boites[c] = new QWidget(this);
        auto* b = new QHBoxLayout(boites[c]);
        b->setContentsMargins(0, 0, 0, 0);
        // Captures c and b by reference, so it may only be called within this turn of the loop.
        // NoFocus keeps the tab key on the amounts that can be typed.
        const auto figure = [&](const QString& libelle) {
            auto* e = new QLineEdit(boites[c]);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setAlignment(Qt::AlignRight);
            e->setMinimumWidth(largeurMontant);
            b->addWidget(new QLabel(libelle, boites[c]));
            b->addWidget(e);
            return e;
        };
        recettes[c] = figure(QStringLiteral("Recettes à reverser"));
        soldes[c] = figure(QStringLiteral("Solde du compte"));
        ligne->addWidget(boites[c]);
        f->addRow(QString::fromUtf8(kLibelles[c]), ligne);
    }
    lbLimite = new QLabel(MontantToStr(Currency()), this);
    lLimiteA = new QLabel(QStringLiteral("Limitée à"), this);
    f->addRow(lLimiteA, lbLimite);
    l->addLayout(f);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ok closes the dialog only when Valider returns true; otherwise it stays open with what was
    // typed.
    connect(boutons, &QDialogButtonBox::accepted, this, guarded([this] {
                if (Valider()) accept();
            }));
    // The help of the direction's dialog (the end of a period has its own).
    auto* aide = BoutonGere<TBoutonAide>(boutons);
    boutons->addButton(aide, QDialogButtonBox::HelpRole);
    // Direction 2 with group 61 gives 8621, with group 30 gives 71. The lambda below takes the
    // number by value because this local is gone by the time the button is clicked.
    const int contexte = direction == 2 && fin ? 8621 : direction == 2 ? 71 : direction == 1 ? 65 : 55;
    connect(aide, &QPushButton::clicked, this, [contexte] { ShowHelpContext(contexte); });
    // A view changes nothing: it only offers to close (set once the
    // box holds all its buttons, whose adding lays them out and shows them again).
    if (mode == fmVisualisation) {
        boutons->button(QDialogButtonBox::Ok)->hide();
        boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Fermer"));
    }
    if (mode == fmAjout && !fin) {
        for (const auto& [g, libelle] : dm_.GroupesOfferts(direction, false))
            cbGrpOperations->addItem(QString::number(g) + QStringLiteral(" - ") + libelle, g);
        // No group is preselected: the user has to choose one, and until then saisi returns group
        // 0. The number stored as item data is what the other methods read, not the label.
        cbGrpOperations->setCurrentIndex(-1);
    } else {
        // A creation with its group already set reads nothing. A view uses this reading only for
        // the label, and its amounts stay those of objet_.
        const TGroupeOperation lu = mode == fmAjout ? objet_ : dm_.ChargerGroupe(objet_.Groupe, mode == fmModification);
        // A modification shows what is stored now and saves from it: its amounts, and its pending
        // rows' fingerprint, which the save compares. A group gone meanwhile keeps what the list
        // showed, and its save is told 618.
        if (mode != fmAjout) stocke_ = mode == fmModification && lu.Groupe != -1 ? lu : objet_;
        // A blank label, as in a creation where only the group was set, is looked up by group
        // number.
        const QString libelle = lu.Libelle.trimmed().isEmpty() ? dm_.LibelleGroupe(objet_.Groupe) : lu.Libelle;
        cbGrpOperations->addItem(QString::number(objet_.Groupe) + QStringLiteral(" - ") + libelle, objet_.Groupe);
        cbGrpOperations->setCurrentIndex(0);
        cbGrpOperations->setEnabled(false);
        const TGroupeOperation& montre = mode == fmAjout ? objet_ : stocke_;
        for (int c = 0; c < kNombreColonnes; ++c)
            montants[c]->setText(MontantToStr(montre.Montant(static_cast<Colonne>(c))));
    }
    // Connected after the combo is filled, so the changes made above by the program do not run it;
    // the two calls below do the first set-up instead.
    connect(cbGrpOperations, &QComboBox::currentIndexChanged, this, guarded([this] {
                // A new group starts from nothing typed.
                for (QLineEdit* e : montants) e->setText(MontantToStr(Currency()));
                // The boxes are hidden first because ActiverControles shows them again for 24 and
                // 61 but never hides them all for another group.
                AfficherSoldes(false);
                ActiverControles();
            }));
    AfficherSoldes(false);
    ActiverControles();
    if (mode != fmVisualisation) abandon_ = new TAbandonSaisie(this);
}

// Returning without calling the base keeps the dialog open. A successful save ends through accept,
// so it never asks here.
void TfrmDetailOperationVavuv::reject() {
    if (abandon_ && !abandon_->Confirmer()) return;
    QDialog::reject();
}

int TfrmDetailOperationVavuv::ShowCreateModal(TdmOperationsRegies& dm, int direction, TFormAcces mode, TGroupeOperation& objet,
                                              QWidget* parent) {
    // The stored group replaces the caller's copy, so only Groupe has to be right on entry. When
    // the group is gone, objet is left as it was.
    if (mode != fmAjout) {
        // A deletion has no dialog: it compares with what it reads here.
        const TGroupeOperation lu = dm.ChargerGroupe(objet.Groupe, mode == fmSuppression);
        if (lu.Groupe == -1) {
            dm.Main().GetMessage(618);
            return 0;
        }
        objet = lu;
    }
    if (mode == fmSuppression) {
        try {
            dm.Supprimer(objet);
        } catch (const EQorError& e) {
            MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        }
        // 0 is returned whether the deletion went through or was refused with a message, so the
        // caller has to read its list again to know.
        return 0;
    }
    TfrmDetailOperationVavuv d(dm, direction, mode, objet, parent);
    return d.exec() == QDialog::Accepted ? 1 : 2;
}

void TfrmDetailOperationVavuv::ActiverControles() {
    const int g = cbGrpOperations->currentIndex() >= 0 ? cbGrpOperations->currentData().toInt() : 0;
    // The caller's object takes the group as soon as it is chosen, saved or not; Add and Modify in
    // the lists read it only after a result of 1.
    if (g > 0) objet_.Groupe = g;
    const DefinitionGroupe* def = Definition(g);
    const auto moyens = dm_.ListeMoyensReglement();
    std::array<bool, kNombreColonnes> ouvert{};
    if (def) {
        for (const ReferenceGroupe& r : def->references) {
            // A column whose means the cash office lacks stays closed.
            const Cote& moyen = r.debit.moyen.isEmpty() ? r.credit : r.debit;
            // Groups 30, 32, 51, 52 and 53 open their columns without that test, and so does a
            // reference whose two sides name no means. One passing reference is enough to open a
            // column.
            if (g == 30 || g == 32 || g == 51 || g == 52 || g == 53 || moyen.moyen.isEmpty() || moyens.count(moyen.moyen))
                ouvert[r.colonne] = true;
        }
    }
    // 33 and 62 show the balance they move and take no typing.
    if (g == 33 || g == 62) {
        ouvert[kAutre] = false;
        // A creation takes the balance of the moment, 471 for group 33 and 600 for group 62; a
        // modification keeps its stored amount. saisi reads closed fields too, so this text is the
        // amount that gets saved.
        if (mode_ == fmAjout)
            montants[kAutre]->setText(MontantToStr(g == 33 ? dm_.GetSoldeCompte(471, 1) : dm_.GetSoldeCompte(600, 0)));
    }
    for (int c = 0; c < kNombreColonnes; ++c) montants[c]->setEnabled(ouvert[c] && mode_ != fmVisualisation);
    const bool limite = g == 24 || g == 61;
    // A view shows no limit to stay under; only 33 keeps its read-only field.
    lbLimite->setVisible(mode_ == fmVisualisation ? g == 33 : limite);
    lLimiteA->setVisible(limite && mode_ != fmVisualisation);
    if (limite) {
        lbLimite->setText(MontantToStr(dm_.Limite(mode_ == fmAjout ? TGroupeOperation{} : stocke_)));
        // Read when the group is set, with the amounts the fields hold then (a modification's stored
        // ones): they do not follow the typing.
        const FiguresReversement figures = dm_.Figures();
        const TGroupeOperation courant = saisi();
        // Shows every box first; the loop then hides those whose column has no figure.
        AfficherSoldes(true);
        for (int c = 0; c < kAutre; ++c) {
            const Currency m = courant.Montant(static_cast<Colonne>(c));
            boites[c]->setVisible(figures[c].visible);
            // With 100 of cash stored and 20 still to pay back, the box shows 120, the highest
            // amount that raises no receipts question. After a new choice of group the fields are
            // at zero, so the figure stands alone.
            recettes[c]->setText(MontantToStr(figures[c].visible ? m + figures[c].aReverser : Currency()));
            soldes[c]->setText(MontantToStr(figures[c].visible ? m + figures[c].solde : Currency()));
        }
    }
}

// Hiding also sets the figures back to zero, so none is left over from the previous group. Showing
// leaves the texts for ActiverControles to fill.
void TfrmDetailOperationVavuv::AfficherSoldes(bool visible) {
    for (int c = 0; c < kAutre; ++c) {
        boites[c]->setVisible(visible);
        if (!visible) {
            recettes[c]->setText(MontantToStr(Currency()));
            soldes[c]->setText(MontantToStr(Currency()));
        }
    }
    adjustSize();
}

TGroupeOperation TfrmDetailOperationVavuv::saisi() const {
    TGroupeOperation o;
    o.Groupe = cbGrpOperations->currentIndex() >= 0 ? cbGrpOperations->currentData().toInt() : 0;
    for (int c = 0; c < kNombreColonnes; ++c) {
        // Drops the plain, narrow no-break and no-break spaces that separate thousands, so "1
        // 234,50" is parsed as "1234,50". Text that does not parse counts as zero.
        const auto m = Currency::parse(montants[c]->text().remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0xA0)));
        o.Montant(static_cast<Colonne>(c)) = m ? *m : Currency();
    }
    return o;
}

bool TfrmDetailOperationVavuv::Valider() {
    // Read once: the checks, the questions and the save all work on the same amounts.
    const TGroupeOperation s = saisi();
    const bool creation = mode_ == fmAjout;
    bool confirme = false;
    for (;;) {
        const Controle c = dm_.Controler(s, stocke_, creation, confirme);
        if (c.Accepte()) break;
        if (c.question) {
            const bool avance = c.message == 599;
            const int r = MessageDlgQOR(c.texte, mtInformation, avance ? mbYesNo : TMsgDlgButtons{mbYes, mbIgnore}, 0);
            // 599: Yes goes on; the receipts question: Ignore goes on.
            if ((avance && r == mrYes) || (!avance && r == mrIgnore)) {
                // The checks run again with the answer noted, and only an accepted result leads to
                // the save.
                confirme = true;
                continue;
            }
            montants[kCaisse]->setFocus();
            return false;
        }
        montants[c.focus]->setFocus();
        // A refusal without a message number brings its own text.
        if (c.message > 0)
            dm_.Main().GetMessage(c.message);
        else
            MessageDlgQOR(c.texte, mtWarning, mbOKOnly, 0);
        return false;
    }
    try {
        if (creation)
            dm_.Ajouter(s);
        else
            dm_.Modifier(s, stocke_);
    } catch (const posting::ECompteVavuv& e) {
        // 784 is shown with the exception's own text, as is an exception without a positive
        // number. After either kind of failure the typed amounts stay for another try.
        if (e.Numero() > 0 && e.Numero() != 784)
            dm_.Main().GetMessage(e.Numero());
        else
            MessageDlgQOR(e.Message(), mtInformation, mbOKOnly, 0);
        return false;
    } catch (const EQorError& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    }
    // Only the group goes back to the caller, not the amounts: the lists read their rows again and
    // use it to find the one saved.
    objet_.Groupe = s.Groupe;
    return true;
}

}  // namespace qor::vavuv::operations
