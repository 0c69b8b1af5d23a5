/*
 * Runs the chart of accounts window and the dialog used to create, modify or view one account. The
 * list window opens the dialog through SaisirCompte, which fills it with Preparer, runs it and
 * hands back what Valeurs reads, and writes go through the TdmReferences data module only after
 * mrOk. The first character of the code drives the entry rules: 6 and 7 fix the usage and the
 * capital flag, other characters leave them to the user. Whether an initial budget exists changes
 * both the usage choices offered on creation and the rows that may be modified or deleted.
 */
#include "pilvo/references/ui/accounts_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/references/reference_reports.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::references {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// The added space keeps at(0) valid on an empty string: "d" gives 'D' and "" gives ' ', the same
// blank that Valeurs stores for revenue and expenses together.
QChar premier(const QString& s) { return (s + QLatin1Char(' ')).at(0).toUpper(); }

}  // namespace

TfrmDetailCompte::TfrmDetailCompte(TdmReferences& dm, QWidget* owner) : TfrmCModeleDetail(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailCompte"));
    SetHelpContext(121);
    resize(440, 280);
    auto* lbCode = new QLabel(QStringLiteral("&Compte "), PanelDetail);
    edCode = new QLineEdit(PanelDetail);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setMaxLength(10);
    lbCode->setBuddy(edCode);
    auto* lbLib = new QLabel(QStringLiteral("&Libellé "), PanelDetail);
    edLib = new QLineEdit(PanelDetail);
    edLib->setObjectName(QStringLiteral("edLib"));
    edLib->setMaxLength(30);
    lbLib->setBuddy(edLib);
    rgTypeUtilisation = new QGroupBox(QStringLiteral("Utilisation"), PanelDetail);
    rgTypeUtilisation->setObjectName(QStringLiteral("rgTypeUtilisation"));
    auto* v = new QVBoxLayout(rgTypeUtilisation);
    // The buttons get no text here because their meaning depends on the mode: Preparer labels
    // them, and index 0 is expenses in one layout and revenue in the other. Sharing one parent
    // makes them mutually exclusive.
    for (auto& rb : rbUtilisation) {
        rb = new QRadioButton(rgTypeUtilisation);
        v->addWidget(rb);
    }
    auto* autres = new QGroupBox(QStringLiteral("Autres..."), PanelDetail);
    auto* va = new QVBoxLayout(autres);
    cbOperationCapital = new QCheckBox(QStringLiteral("&Opération en capital"), autres);
    cbOperationCapital->setObjectName(QStringLiteral("cbOperationCapital"));
    cbAttenuation = new QCheckBox(QStringLiteral("Ra&bais, remises et ristournes"), autres);
    cbAttenuation->setObjectName(QStringLiteral("cbAttenuation"));
    va->addWidget(cbOperationCapital);
    va->addWidget(cbAttenuation);
    auto* grid = new QGridLayout(PanelDetail);
    grid->addWidget(lbCode, 0, 0);
    grid->addWidget(edCode, 0, 1, Qt::AlignLeft);
    grid->addWidget(lbLib, 1, 0);
    grid->addWidget(edLib, 1, 1);
    auto* bas = new QHBoxLayout;
    bas->addWidget(rgTypeUtilisation);
    bas->addWidget(autres);
    grid->addLayout(bas, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // textEdited fires for user input only, so the setText below does not call this handler again.
    connect(edCode, &QLineEdit::textEdited, this, guarded([this](const QString& t) {
                if (t != t.toUpper()) {
                    // setText moves the cursor to the end; restoring the position lets the user go
                    // on typing in the middle of a code.
                    const int pos = edCode->cursorPosition();
                    edCode->setText(t.toUpper());
                    edCode->setCursorPosition(pos);
                }
                majSaisie();
            }));
    // Unlike textEdited, textChanged also fires when Preparer fills the field, so majSaisie can
    // run before Preparer has finished.
    connect(edLib, &QLineEdit::textChanged, this, guarded([this] { majSaisie(); }));
}

void TfrmDetailCompte::Preparer(ModeSaisie mode, std::int64_t id, const TCompteSaisi& c) {
    // Must be set before the fields are filled, since edLib->setText below can trigger majSaisie,
    // which reads mode_.
    mode_ = mode;
    SetFormAcces(mode == ModeSaisie::Creation ? fmAjout : mode == ModeSaisie::Modification ? fmModification
                                                                                            : fmVisualisation);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'un compte"));
    // Selects the meaning of the radio button indexes, which majSaisie and Valeurs must follow:
    // two choices are expenses, both; three are revenue, expenses, both.
    deuxChoix_ = mode == ModeSaisie::Creation && !dm_.BudgetInitialExiste();
    if (deuxChoix_) {
        rbUtilisation[0]->setText(QStringLiteral("&Dépenses"));
        rbUtilisation[1]->setText(QStringLiteral("Recettes et dépe&nses"));
        rbUtilisation[2]->setVisible(false);
        // No revenue account without an initial budget: expenses are proposed first.
        rbUtilisation[0]->setChecked(true);
    } else {
        rbUtilisation[0]->setText(QStringLiteral("&Recettes"));
        rbUtilisation[1]->setText(QStringLiteral("&Dépenses"));
        rbUtilisation[2]->setText(QStringLiteral("Recettes et dépe&nses"));
        const QChar u = c.utilisation.toUpper();
        // A value other than R or D, such as the blank, selects the third button, revenue and
        // expenses.
        rbUtilisation[u == QLatin1Char('R') ? 0 : u == QLatin1Char('D') ? 1 : 2]->setChecked(true);
    }
    edCode->setText(c.code);
    edLib->setText(c.libelle);
    cbOperationCapital->setChecked(c.capital == QLatin1Char('O'));
    cbAttenuation->setChecked(c.attenuation == QLatin1Char('O'));
    if (mode == ModeSaisie::Modification) {
        // The code cannot be changed once the account exists; ModifieCompte is not given one.
        edCode->setEnabled(false);
        // An account in use keeps its label, usage and capital flag. An unused one starting with 6
        // or 7 can have its label changed, but its usage and capital flag stay locked because the
        // code determines them.
        const bool utilise = dm_.UtiliseCompte(id);
        edLib->setReadOnly(utilise);
        const QChar debut = premier(c.code);
        const bool libre = !utilise && debut != QLatin1Char('6') && debut != QLatin1Char('7');
        rgTypeUtilisation->setEnabled(libre);
        cbOperationCapital->setEnabled(libre);
        cbAttenuation->setEnabled(true);
    } else if (mode == ModeSaisie::Visualisation) {
        btFermer->setText(QStringLiteral("Fermer"));
    }
    // Needed even after the setText calls: filling edCode emits no textEdited, and an empty label
    // emits no textChanged, so the OK button might otherwise never be evaluated.
    majSaisie();
}

// Recomputes what the dialog allows after each entry. Modification only requires a label that is
// not blank, and viewing changes nothing.
void TfrmDetailCompte::majSaisie() {
    if (mode_ == ModeSaisie::Modification) {
        btOk->setEnabled(!edLib->text().trimmed().isEmpty());
        return;
    }
    if (mode_ != ModeSaisie::Creation) return;
    const QString code = edCode->text().trimmed();
    btOk->setEnabled(!code.isEmpty() && !edLib->text().trimmed().isEmpty());
    cbOperationCapital->setEnabled(!code.isEmpty());
    cbAttenuation->setEnabled(!code.isEmpty());
    // Without a code there is no first character to test, and the choices already made stay as
    // they are.
    if (code.isEmpty()) return;
    const QChar debut = code.at(0);
    // With "601" the capital box is cleared and locked, and the usage is locked on expenses. With
    // "2154" the capital box is ticked but can be changed, and the usage stays open.
    const bool charge = debut == QLatin1Char('6') || debut == QLatin1Char('7');
    cbOperationCapital->setChecked(!charge);
    cbOperationCapital->setEnabled(!charge);
    rgTypeUtilisation->setEnabled(!charge);
    // Expenses sit at index 0 when two choices are offered and at index 1 when three are.
    if (debut == QLatin1Char('6')) rbUtilisation[deuxChoix_ ? 0 : 1]->setChecked(true);
    // Index 0 means revenue only in the three-choice layout; with two choices it would select
    // expenses.
    if (debut == QLatin1Char('7') && !deuxChoix_) rbUtilisation[0]->setChecked(true);
}

TCompteSaisi TfrmDetailCompte::Valeurs() const {
    TCompteSaisi c;
    c.code = edCode->text().trimmed();
    c.libelle = edLib->text().trimmed();
    // Same index mapping as in Preparer; the "both" choice is stored as a blank in either layout.
    if (deuxChoix_)
        c.utilisation = rbUtilisation[0]->isChecked() ? QLatin1Char('D') : QLatin1Char(' ');
    else
        c.utilisation = rbUtilisation[0]->isChecked()   ? QLatin1Char('R')
                        : rbUtilisation[1]->isChecked() ? QLatin1Char('D')
                                                        : QLatin1Char(' ');
    c.capital = cbOperationCapital->isChecked() ? QLatin1Char('O') : QLatin1Char('N');
    c.attenuation = cbAttenuation->isChecked() ? QLatin1Char('O') : QLatin1Char('N');
    return c;
}

// The entered values are copied back whatever the result, so callers must test for mrOk before
// using compte.
int SaisirCompte(TdmReferences& dm, ModeSaisie mode, std::int64_t id, TCompteSaisi& compte) {
    TfrmDetailCompte d(dm);
    d.Preparer(mode, id, compte);
    const int r = d.exec();
    compte = d.Valeurs();
    return r;
}

// ---- the list ----

TfrmVisuComptes::TfrmVisuComptes(QWidget* parent)
    : TfrmVisuReference(parent, QStringLiteral("frmVisuComptes"), QStringLiteral("&Plan Comptable"), 120,
                        QStringLiteral("Gestion des comptes")) {
    setWindowTitle(QStringLiteral("Plan comptable"));
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Dépenses"), QStringLiteral("Recettes"),
                           QStringLiteral("Opérations en capital")});
    // Done before the connect, so setting the initial filter does not trigger a refresh.
    cbSelection->setCurrentIndex(0);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { Rafraichir(); }));
    edAtteindre->setMaxLength(10);
    SetColumnToResize(2);
    // Read before the first display because majActions depends on it.
    budgetInitial_ = dm_->BudgetInitialExiste();
    dm_->Rafraichir();
    Rafraichir();
}

void TfrmVisuComptes::presenterColonnes() {
    // These field names are also passed to texteCourant in majActions, Delete and VisuModif, so a
    // rename has to be carried there.
    colonnes({{QStringLiteral("NUMERO"), QStringLiteral("Compte"), 15},
              {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 0},
              {QStringLiteral("UTILISATION"), QStringLiteral("Type"), 30},
              {QStringLiteral("OPERATION_EN_CAPITAL"), QStringLiteral("Opération en capital"), 20},
              {QStringLiteral("ATTENUATION"), QStringLiteral("Rabais, remises et ristourne"), 28}});
}

void TfrmVisuComptes::majActions() {
    const bool edition = FormMode() == fmReadWrite && !dm_->Session().nomenclatureReference;
    // Without an initial budget only pure expense rows can be changed: a "D" row is editable, an
    // "R" or blank one is not.
    const bool modifiable =
        edition && !vide() && (budgetInitial_ || texteCourant(QStringLiteral("UTILISATION")) == QLatin1String("D"));
    ActionAjouter->setEnabled(edition);
    ActionModifier->setEnabled(modifiable);
    ActionSupprimer->setEnabled(modifiable);
    ActionVisualiser->setEnabled(!vide());
    ActionImprimer->setEnabled(!vide());
}

void TfrmVisuComptes::Add() {
    TCompteSaisi c;
    // No account exists yet, hence -1; Preparer uses the id only in modification.
    if (SaisirCompte(*dm_, ModeSaisie::Creation, -1, c) != mrOk) return;
    creer(
        [&] {
            const std::int64_t id = dm_->NouvelId();
            dm_->InsereCompte(id, c.code, c.libelle, c.utilisation, c.capital, c.attenuation);
            return id;
        },
        QStringLiteral("Le compte \"") + c.code + QStringLiteral("\" existe déjà"));
}

void TfrmVisuComptes::Delete() {
    const std::int64_t id = idCourant();
    supprimer(QStringLiteral("Voulez-vous supprimer le compte \"") + texteCourant(QStringLiteral("NUMERO")) +
                  QStringLiteral("\" ?"),
              QStringLiteral("Le compte ne peut être supprimé car il est utilisé"), [&] { dm_->SupprimeCompte(id); });
}

// Serves both viewing and modification. The account is read again inside the transaction and
// compared with the displayed row, so the user is told when the list is out of date before the
// dialog opens.
void TfrmVisuComptes::VisuModif(ModeSaisie mode) {
    const std::int64_t id = idCourant();
    idARetrouver_ = id;
    const bool modification = mode == ModeSaisie::Modification;
    const QString numero = texteCourant(QStringLiteral("NUMERO"));
    // Reduced to first characters so that the row can be compared with the single-character fields
    // of the record read back.
    const TCompteSaisi liste{numero, texteCourant(QStringLiteral("LIBELLE")), premier(texteCourant(QStringLiteral("UTILISATION"))),
                             premier(texteCourant(QStringLiteral("OPERATION_EN_CAPITAL"))),
                             premier(texteCourant(QStringLiteral("ATTENUATION")))};
    try {
        dm_->EnTransaction([&] {
            const TCompteLu lu = dm_->EditeCompte(id);
            const bool identique = lu.libelle == liste.libelle && lu.utilisation == liste.utilisation &&
                                   lu.capital == liste.capital && lu.attenuation == liste.attenuation;
            if (!identique &&
                MessageDlgQOR(QStringLiteral("Le compte \"") + numero +
                                  QStringLiteral("\" a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                              mtWarning, mbYesNo, 0) != mrYes)
                return false;
            // Starts from the values just read, not from those of the list.
            TCompteSaisi c{numero, lu.libelle, lu.utilisation, lu.capital, lu.attenuation};
            // A viewing always leaves here with false, even on mrOk, so ModifieCompte is reached
            // only in modification.
            if (SaisirCompte(*dm_, mode, id, c) != mrOk || !modification) return false;
            dm_->ModifieCompte(id, c.libelle, c.utilisation, c.capital, c.attenuation);
            return true;
        });
    } catch (const EDBMAJImpossible&) {
        avertir(QStringLiteral("Le compte a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."));
    } catch (const db::DbError&) {
        // Viewing writes nothing, so a database error there is not reported as another user's
        // change; it goes to the caller and the refresh below is skipped.
        if (!modification) throw;
        avertir(QStringLiteral("Le compte a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."));
    }
    Rafraichir();
}

void TfrmVisuComptes::Print() {
    // currentIndex is -1 when nothing is selected; max turns that into 0, the "Tout" filter.
    auto etat = CreerEtatComptes(liste(), EntetePrint(*dm_), std::max(0, cbSelection->currentIndex()));
    report::ui::preview(*etat, this);
    RefreshData();
}

}  // namespace qor::pilvo::references
