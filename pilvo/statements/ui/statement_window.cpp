/*
 * Provides the radio group shared with the history dialog, and the dialog that chooses, computes
 * and previews a budget statement. Its groups form a chain: the statement decides the
 * presentations, the presentation decides the selections and the element list, and the selection
 * decides which inputs and whether OK are enabled. Each link ends with SetItemIndex, whose signal
 * runs the next one. On OK, the status labels are read first, then the selection leads to the
 * detailed statement or to the recapitulation.
 */
#include "pilvo/statements/ui/statement_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::statements {

namespace {
constexpr int kAideEtats = 291;
}  // namespace

TGroupeChoix::TGroupeChoix(const QString& titre, QWidget* parent) : QGroupBox(titre, parent) {
    // Passing the group as parent installs the grid as its layout, which DefinirItems fetches back
    // through layout().
    new QGridLayout(this);
    connect(&groupe_, &QButtonGroup::idClicked, this, &TGroupeChoix::changement);
}

// Replaces the buttons and leaves none checked, so ItemIndex() is -1 until SetItemIndex is called
// or the user clicks. Each button's id in the group is its position in `items`.
void TGroupeChoix::DefinirItems(const QStringList& items, int colonnes) {
    for (QRadioButton* b : boutons_) {
        groupe_.removeButton(b);
        delete b;
    }
    boutons_.clear();
    auto* grille = static_cast<QGridLayout*>(layout());
    // Rounds up, and the items then fill one column after another. With 5 items in 2 columns, (5 +
    // 1) / 2 gives 3 rows, and item 3 lands at row 0 of column 1.
    const int lignes = (static_cast<int>(items.size()) + colonnes - 1) / std::max(colonnes, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        groupe_.addButton(b, i);
        grille->addWidget(b, i % std::max(lignes, 1), i / std::max(lignes, 1));
        boutons_.push_back(b);
    }
}

int TGroupeChoix::ItemIndex() const { return groupe_.checkedId(); }

// idClicked fires for clicks but not for setChecked, so the signal is emitted by hand. It goes out
// even when the index is unchanged or out of range, and callers rely on the first case to rerun
// their handlers.
void TGroupeChoix::SetItemIndex(int index) {
    if (index >= 0 && index < Nombre()) boutons_[static_cast<size_t>(index)]->setChecked(true);
    emit changement(index);
}

TfrmEtatBudget::TfrmEtatBudget(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Aperçu / Impression des Etats du Budget"));
    const SessionContext contexte = ContexteSession();
    dm_ = std::make_unique<TdmEtatsBudget>(*dmMain(), contexte);
    entete_ = TEntetePage::Lire(dmMain()->MyConnection(), contexte.etablissementId);

    rgEtat = new TGroupeChoix(QStringLiteral("Etat"), this);
    rgEtat->DefinirItems({QStringLiteral("&Ouvertures de crédits"), QStringLiteral("&Prévisions de recettes")});
    rgPresentation = new TGroupeChoix(QStringLiteral("Présenté par "), this);
    rgSelect = new TGroupeChoix(QStringLiteral("Sélectionner"), this);
    cbLequel = new TComboElements(this);
    txtCode = new QLineEdit(this);
    txtCode->setMaxLength(4);
    chbSautPage = new QCheckBox(QStringLiteral("Sau&t de page par élément"), this);
    btnOK = BoutonGere<TBoutonOK>(this);
    btnOK->setText(QStringLiteral("&OK"));
    btnOK->setDefault(true);
    btnAnnuler = new TBoutonAnnuler(this);
    btnAide = new TBoutonAide(this);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(rgEtat);
    principal->addWidget(rgPresentation);
    principal->addWidget(rgSelect);
    auto* element = new QHBoxLayout;
    element->addWidget(cbLequel, 1);
    element->addWidget(txtCode);
    principal->addLayout(element);
    principal->addWidget(chbSautPage);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btnOK);
    boutons->addWidget(btnAnnuler);
    boutons->addWidget(btnAide);
    principal->addLayout(boutons);

    connect(rgEtat, &TGroupeChoix::changement, this, guarded([this] { etatChange(); }));
    connect(rgPresentation, &TGroupeChoix::changement, this, guarded([this] { presentationChange(); }));
    connect(rgSelect, &TGroupeChoix::changement, this, guarded([this] { selectionChange(); }));
    connect(cbLequel, &TComboElements::choixChange, this, [this] { rafraichirOK(); });
    connect(txtCode, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, which would disturb typing in the middle of the
        // code. It does not emit textEdited, so this handler is not entered again.
        const int pos = txtCode->cursorPosition();
        txtCode->setText(t.toUpper());
        txtCode->setCursorPosition(pos);
        rafraichirOK();
    });
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { ok(); }));
    connect(btnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideEtats); }));

    resize(442, sizeHint().height());
    setFixedWidth(442);
    // Comes after the connections: rgPresentation and rgSelect have no items until this signal
    // runs etatChange and then presentationChange.
    rgEtat->SetItemIndex(0);
}

TfrmEtatBudget::~TfrmEtatBudget() = default;

int TfrmEtatBudget::AfficherEtatsBudget() {
    TfrmEtatBudget f;
    return f.exec();
}

QChar TfrmEtatBudget::Utilisation() const {
    return rgEtat->ItemIndex() == 1 ? QLatin1Char('R') : QLatin1Char('D');
}

// Turns the item's position into a fixed choice number whatever the presentation. Without the
// starting-with item, position 1 is "L'ensemble" and becomes 2, and position 2 is the
// recapitulation and becomes 3. Under the activity presentation the positions already match.
int TfrmEtatBudget::ChoixSelection() const {
    const int i = rgSelect->ItemIndex();
    if (Niveau() == neActivite || i == 0) return i;
    return i + 1;  // without the starting-with item
}

// The account presentation is offered for revenue forecasts only.
void TfrmEtatBudget::etatChange() {
    const bool recettes = Utilisation() == QLatin1Char('R');
    // Niveau() returns the position in this list directly, so the order must follow the level
    // constants: service is 0, activity 2 and account 3.
    QStringList items{QStringLiteral("&Service"), QStringLiteral("&Domaine"), QStringLiteral("&Activité")};
    if (recettes) items << QStringLiteral("Co&mpte");
    rgPresentation->DefinirItems(items, static_cast<int>(items.size()));
    // The old buttons are gone, so a presentation must be chosen again; the signal then rebuilds
    // the selections through presentationChange.
    rgPresentation->SetItemIndex(0);
}

void TfrmEtatBudget::presentationChange() {
    const bool activite = Niveau() == neActivite;
    QStringList items{QStringLiteral("&Un élément")};
    if (activite) items << QStringLiteral("Les éléments &commençant par");
    items << QStringLiteral("L'&ensemble") << QStringLiteral("Le &récapitulatif");
    rgSelect->DefinirItems(items);
    txtCode->setEnabled(false);
    txtCode->setVisible(activite);
    cbLequel->Remplir(dm_->ElementsEtat(Utilisation(), Niveau()));
    // Both positions are "L'ensemble", which ChoixSelection() reports as 2. The list is filled
    // beforehand so that selectionChange works on the new elements.
    rgSelect->SetItemIndex(activite ? 2 : 1);
}

void TfrmEtatBudget::selectionChange() {
    const int s = ChoixSelection();
    cbLequel->setEnabled(s == 0);
    if (s != 0) cbLequel->setEditText(QString());
    txtCode->setEnabled(s == 1);
    // A page break per element has a meaning only where several elements are detailed.
    chbSautPage->setEnabled(s == 2 || (s == 1 && Niveau() == neActivite));
    rafraichirOK();
}

void TfrmEtatBudget::rafraichirOK() {
    switch (ChoixSelection()) {
        case 0: btnOK->setEnabled(cbLequel->LigneChoisie()); break;
        // The text is not trimmed here, so spaces alone enable OK; ok() trims them and answers
        // with its warning.
        case 1: btnOK->setEnabled(!txtCode->text().isEmpty()); break;
        default: btnOK->setEnabled(true); break;
    }
}

// Gathers the report options from the widgets. The status labels come from the fields that ok()
// fills, so they are empty if nothing has read them before.
ChoixEtat TfrmEtatBudget::choix(bool unElement) const {
    ChoixEtat c;
    c.utilisation = Utilisation();
    c.niveau = Niveau();
    c.unElement = unElement;
    // A tick left from an earlier selection does not count once the box is disabled.
    c.sautPage = chbSautPage->isEnabled() && chbSautPage->isChecked();
    c.statutMinuscule = statutMin_;
    c.statutMajuscule = statutMaj_;
    return c;
}

// An elementId of -1 means no single element, and `prefixe` then narrows the statement to the
// activities starting with it, or to nothing narrower when empty. An empty statement gives a
// message and false, even if a recapitulation was computed.
bool TfrmEtatBudget::ImprimerEtatDetail(int elementId, const QString& prefixe, bool puisRecapitulatif) {
    // Both tables are computed before anything prints: a failed computation prints nothing.
    auto table = dm_->RemplirEtatCreditsDetail(Utilisation(), Niveau(), elementId, prefixe);
    std::unique_ptr<TableTravail> recap;
    if (puisRecapitulatif) recap = dm_->RemplirEtatCreditsParNiveau(Utilisation(), Niveau());
    if (table->Vide()) {
        MessageDlgQOR(QStringLiteral("Aucune donnée à imprimer pour les éléments sélectionnées."), mtInformation,
                      mbOKOnly, 0);
        return false;
    }
    auto etat = CreerEtatDetail(*table, entete_, choix(elementId != -1));
    const auto document = etat->render();
    // The recapitulation follows wherever the statement went, without dialog or preview.
    std::unique_ptr<report::Report> suite;
    std::shared_ptr<const report::Document> documentSuite;
    // An empty or unrequested recapitulation leaves both pointers null, and the statement is
    // previewed without a follower.
    if (recap && !recap->Vide()) {
        suite = CreerRecapEtat(*recap, entete_, choix(false));
        // Rendered before the preview opens, so a rendering failure also comes before any output.
        documentSuite = suite->render();
    }
    report::ui::previewWithFollower(*etat, document, suite.get(), documentSuite, this);
    return true;
}

bool TfrmEtatBudget::ImprimerRecapEtat() {
    auto table = dm_->RemplirEtatCreditsParNiveau(Utilisation(), Niveau());
    if (table->Vide()) {
        MessageDlgQOR(QStringLiteral("Aucune donnée à imprimer."), mtInformation, mbOKOnly, 0);
        return false;
    }
    auto etat = CreerRecapEtat(*table, entete_, choix(false));
    report::ui::preview(*etat, this);
    return true;
}

void TfrmEtatBudget::ok() {
    // Must come before the printing calls, since choix() copies these labels into the report
    // options.
    std::tie(statutMin_, statutMaj_) = dm_->LibellesStatutBudget();
    switch (ChoixSelection()) {
        case 0: {
            const int id = cbLequel->ElementChoisi();
            // The index and text can disagree even with OK enabled beforehand, so the choice is
            // checked again. This refusal closes the dialog with reject(), while an empty
            // statement for a valid element leaves it open.
            if (id == -1) {
                MessageDlgQOR(QStringLiteral("Vous n'avez pas choisi d'élément."), mtWarning, mbOKOnly, 0);
                reject();
            } else if (ImprimerEtatDetail(id, QString())) {
                accept();
            }
            return;
        }
        case 1: {
            const QString code = txtCode->text().trimmed();
            if (code.isEmpty())
                MessageDlgQOR(QStringLiteral("Vous n'avez pas saisi de texte."), mtWarning, mbOKOnly, 0);
            else if (!dm_->ActiviteConcernee(Utilisation(), code))
                MessageDlgQOR(QStringLiteral("Pas d'activité concernée."), mtWarning, mbOKOnly, 0);
            else
                ImprimerEtatDetail(-1, code);
            // Reached after a warning as well as after a preview: this selection closes the dialog
            // either way, unless an exception leaves first.
            accept();
            return;
        }
        case 2:
            // No element and no prefix means everything, with the recapitulation requested as a
            // follower.
            ImprimerEtatDetail(-1, QString(), true);
            accept();
            return;
        default:
            // An empty recapitulation returns false and keeps the dialog open for another
            // selection.
            if (ImprimerRecapEtat()) accept();
            return;
    }
}

}  // namespace qor::pilvo::statements
