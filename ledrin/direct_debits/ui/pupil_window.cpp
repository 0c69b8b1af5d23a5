/*
 * Enters or shows one pupil and leaves the saving to the caller, who reads the values through the
 * getters. After construction, Preparer must fill the lists and the fields before the form is
 * used; Valider then decides whether OK may close it. The mode sets the title, the presence of OK
 * and whether the two lists can be changed, while the pupil passed to Preparer decides whether
 * number and names are locked. The quality list takes its keyboard input through eventFilter.
 */
#include "ledrin/direct_debits/ui/pupil_window.h"

#include <QKeyEvent>

#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::direct_debits::ui {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TfrmDetailEleve::TfrmDetailEleve(Mode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    setWindowTitle((mode == Creation ? L("Création ") : mode == Modification ? L("Modification ") : L("Visualisation ")) +
                   L("d'un élève"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edEtablissement = new QLineEdit(this);
    edDebiteur = new QLineEdit(this);
    edNumero = new QLineEdit(this);
    edNumero->setMaxLength(5);
    edNumero->setToolTip(L("Code interne de l'élève dans le système de gestion des élèves"));
    edNom = new QLineEdit(this);
    edNom->setMaxLength(30);
    edPrenom = new QLineEdit(this);
    edPrenom->setMaxLength(30);
    cbQualite = new QComboBox(this);
    cbQualite->installEventFilter(this);
    tmQualite = new QTimer(this);
    // Single shot, and start() on a running timer begins the delay again, so the second counts
    // from the last accepted digit.
    tmQualite->setSingleShot(true);
    tmQualite->setInterval(1000);
    connect(tmQualite, &QTimer::timeout, this, [this] { tampon_.clear(); });
    cbCategorie = new QComboBox(this);
    lbCategorie = new QLabel(L("Catégorie"), this);
    for (QLineEdit* e : {edEtablissement, edDebiteur}) e->setEnabled(false);
    f->addRow(QStringLiteral("Etablissement"), edEtablissement);
    f->addRow(L("Débiteur"), edDebiteur);
    f->addRow(L("Numéro"), edNumero);
    f->addRow(QStringLiteral("Nom"), edNom);
    f->addRow(L("Prénom"), edPrenom);
    f->addRow(L("Qualité"), cbQualite);
    f->addRow(lbCategorie, cbCategorie);
    l->addLayout(f);
    auto pied = PiedOKAnnulerAide(this);
    pied.BoutonOK->SetModalResult(0);
    pied.BoutonOK->setVisible(mode_ != Visualisation);
    l->addLayout(pied.ligne);
    connect(pied.BoutonOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    // The name typed in capitals; the number padded with zeros once left.
    connect(edNom, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is saved and put back; without
        // this, a letter typed in the middle of a name would send the next one to the end. setText
        // does not emit textEdited, so the handler does not call itself.
        const int p = edNom->cursorPosition();
        edNom->setText(t.toUpper());
        edNom->setCursorPosition(p);
    });
    connect(edNumero, &QLineEdit::editingFinished, this, [this] {
        // A blank number is left alone, so that Valider still sees it as missing.
        if (!edNumero->text().trimmed().isEmpty()) edNumero->setText(debtors::NumeroEleve(edNumero->text()));
    });
}

// Fills the form for a new pupil when eleve is null, otherwise for the given one, whose number and
// names are then locked even in Modification. The item data holds the identifiers that GetQualite
// and GetCategorie return.
void TfrmDetailEleve::Preparer(const QString& etablissement, const QString& patronyme, bool categories, const QString& debiteur,
                               const debtors::TEleve* eleve, const TQualites& qualites, const TCategories& categories_,
                               const TTarifsPrelev& tarifs) {
    // Only the address is kept: the caller's tariffs must outlive the form's use, since Valider
    // reads them.
    tarifs_ = &tarifs;
    edEtablissement->setText(etablissement + QStringLiteral(" - ") + patronyme);
    edDebiteur->setText(debiteur);
    cbQualite->clear();
    for (int i = 0; i < qualites.Count(); ++i)
        cbQualite->addItem(qualites.Items(i).QUALITE_ELEVE_ID + QStringLiteral(" - ") + qualites.Items(i).LIBELLE_LONG,
                           qualites.Items(i).QUALITE_ELEVE_ID);
    cbCategorie->clear();
    for (int i = 0; i < categories_.Count(); ++i)
        cbCategorie->addItem(categories_.Items(i).CODE + QStringLiteral(" - ") + categories_.Items(i).LIBELLE,
                             categories_.Items(i).CATEGORIE_REVENU_ID);
    // Hiding the category box does not empty it, so GetCategorie still returns its selected item.
    lbCategorie->setVisible(categories);
    cbCategorie->setVisible(categories);
    if (eleve) {
        edNumero->setText(eleve->NUMERO);
        edNom->setText(eleve->NOM);
        edPrenom->setText(eleve->PRENOM);
        for (QLineEdit* e : {edNumero, edNom, edPrenom}) e->setEnabled(false);
        // An identifier absent from the list makes findData return -1, which leaves the box
        // without a selection: GetQualite is then empty, and GetCategorie gives -1.
        cbQualite->setCurrentIndex(cbQualite->findData(eleve->QUALITE_ELEVE_ID));
        cbCategorie->setCurrentIndex(cbCategorie->findData(eleve->CATEGORIE_REVENU_ID));
        cbQualite->setEnabled(mode_ == Modification);
        cbCategorie->setEnabled(mode_ == Modification);
    } else {
        cbQualite->setCurrentIndex(cbQualite->count() > 0 ? 0 : -1);
        cbCategorie->setCurrentIndex(cbCategorie->count() > 0 ? 0 : -1);
    }
}

bool TfrmDetailEleve::Valider() {
    const struct {
        QLineEdit* champ;
        const char* message;
    } obligatoires[] = {{edNumero, "La saisie du numéro élève est obligatoire."},
                        {edNom, "La saisie du nom est obligatoire."},
                        {edPrenom, "La saisie du prénom est obligatoire."}};
    // Stops at the first missing field, in the order of the table, and puts the focus on it.
    // Spaces alone count as missing.
    for (const auto& o : obligatoires)
        if (o.champ->text().trimmed().isEmpty()) {
            MessageDlgQOR(L(o.message), mtWarning, mbOKOnly, 0);
            o.champ->setFocus();
            return false;
        }
    // A negative identifier means no tariff for this pair. isVisibleTo(this) tells whether the
    // category box is shown in this form, even if the form itself is not on screen, and so picks
    // the message that does or does not speak of a category.
    if (tarifs_ && tarifs_->GetTarifID(GetQualite(), GetCategorie()) < 0)
        MessageDlgQOR(cbCategorie->isVisibleTo(this)
                          ? L("Attention : la catégorie choisie n'est liée à aucun tarif en rapport avec la qualité de cet élève")
                          : L("Attention : la qualité de cet élève n'est liée à aucun tarif"),
                      mtWarning, mbOKOnly, 0);
    return true;
}

bool TfrmDetailEleve::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet != cbQualite || evenement->type() != QEvent::KeyPress) return QDialog::eventFilter(objet, evenement);
    const auto* touche = static_cast<QKeyEvent*>(evenement);
    // The keys that leave or close the form keep their use; any other key but a digit does nothing.
    switch (touche->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QDialog::eventFilter(objet, evenement);
        default:
            break;
    }
    const QString t = touche->text();
    // isDigit also accepts digits of other scripts, hence the test below 128. Once two digits are
    // held, a third is ignored and does not restart the timer.
    if (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128 && tampon_.size() < 2) {
        // Typing 1 then 2 within the second selects the first text beginning with "1", then the
        // first beginning with "12". If none matches, the selection stays as it was, but the digit
        // remains in the buffer.
        tampon_ += t;
        for (int i = 0; i < cbQualite->count(); ++i)
            if (cbQualite->itemText(i).startsWith(tampon_)) {
                cbQualite->setCurrentIndex(i);
                break;
            }
        tmQualite->start();
    }
    // Reporting the key as handled keeps it from the combo box, whose own keyboard search and
    // arrow keys would otherwise change the selection.
    return true;
}

}  // namespace qor::ledrin::direct_debits::ui
