#include "ledrin/receivables/reminders/ui/letter_templates_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/typed_memo.h"
#include "ledrin/receivables/reminders/reminder_prints.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::reminders {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TfrmDetailRelanceAmiable::TfrmDetailRelanceAmiable(TdmDetailRelanceAmiable& dm, Mode mode, std::int64_t id, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), id_(id) {
    setObjectName(QStringLiteral("frmDetailRelanceAmiable"));
    setWindowTitle((mode == Creation ? L("Création") : mode == Modification ? QStringLiteral("Modification")
                                                                             : QStringLiteral("Visualisation")) +
                   L(" d'une relance"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(30);
    connect(edLibelle, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = edLibelle->cursorPosition();
        edLibelle->setText(t.toUpper());
        edLibelle->setCursorPosition(p);
    });
    f->addRow(QStringLiteral("Relance"), edLibelle);
    l->addLayout(f);
    edTexte = new TCMemo(this);
    edTexte->SetMaxRows(kLignesLettre);
    QFont police(QStringLiteral("Times New Roman"));
    police.setPixelSize(16);
    edTexte->setFont(police);
    l->addWidget(edTexte);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    l->addLayout(b);
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    if (mode_ == Creation) return;
    const auto lettre = dm_.ExisteRelance(id_, &empreinte_);
    if (!lettre) {
        charge_ = false;
        MessageDlgQOR(dmMain()->GetMessageTexte(360), mtWarning, mbOKOnly, 0);
        return;
    }
    edLibelle->setText(lettre->libelle);
    edTexte->setPlainText(lettre->texte);
    if (mode_ == Visualisation) {
        edLibelle->setEnabled(false);
        edTexte->setReadOnly(true);
        btOK->setVisible(false);
        btAnnuler->setText(QStringLiteral("Fermer"));
    }
}

bool TfrmDetailRelanceAmiable::Enregistrer() {
    if (mode_ == Visualisation) return false;
    int refus = 0;
    std::int64_t r = -1;
    try {
        r = dm_.EnregistrerRelance(edLibelle->text(), edTexte->toPlainText(), id_,
                                   mode_ == Creation ? TdmDetailRelanceAmiable::Ajout : TdmDetailRelanceAmiable::Modification,
                                   refus, mode_ == Modification ? &empreinte_ : nullptr);
    } catch (const std::exception& e) {
        // Rolled back: the dialog stays open on what was typed.
        dmMain()->GererErreur(e, -1, 401, QStringLiteral("frmDetailRelanceAmiable.btOkClick"));
        return false;
    }
    if (refus == TdmDetailRelanceAmiable::kRefusStandard && r == -1) {
        MessageDlgQOR(TdmDetailRelanceAmiable::TexteRefusStandard(), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (refus) {
        if (refus == 358) edLibelle->setFocus();
        MessageDlgQOR(dmMain()->GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        // Gone meanwhile: nothing to keep the dialog open for.
        return refus == 373;
    }
    if (mode_ == Creation) id_ = r;
    proposerImpression();
    return true;
}

void TfrmDetailRelanceAmiable::proposerImpression() {
    if (dmMain()->GetMessage(357) != mrYes) return;
    try {
        auto etat = CreerModeleRelance(TdmDetailRelanceAmiable::LimiterLignes(edTexte->toPlainText()));
        if (apercu_)
            apercu_(*etat);
        else
            report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        // The template is saved: only its print failed.
        dmMain()->GererErreur(e, -1, 402, QStringLiteral("frmDetailRelanceAmiable.btOkClick"));
    }
}

TfrmVisuRelanceAmiable::TfrmVisuRelanceAmiable(TdmMain& dm, TFormMode mode, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm), mode_(mode) {
    setObjectName(QStringLiteral("frmVisuRelanceAmiable"));
    setWindowTitle(QStringLiteral("Relances amiables"));
    auto* l = new QVBoxLayout(this);
    grille = new QTableWidget(this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(grille);
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("Ajouter"), this);
    btModifier = new QPushButton(QStringLiteral("Modifier"), this);
    btSupprimer = new QPushButton(QStringLiteral("Supprimer"), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser"), this);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    for (QPushButton* x : {btAjouter, btModifier, btSupprimer, btVisualiser, btImprimer}) b->addWidget(x);
    l->addLayout(b);
    for (QPushButton* x : {btAjouter, btModifier, btSupprimer}) x->setVisible(mode_ == fmReadWrite);
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { Ajouter(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { Modifier(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { Supprimer(); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { Visualiser(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(grille, &QTableWidget::currentCellChanged, this, guarded([this](int, int, int, int) { actions(); }));
    try {
        RefreshData();
    } catch (const std::exception& e) {
        main_.GererErreur(e, -1, 403, QStringLiteral("TfrmVisuRelanceAmiable.FormCreate"));
    }
}

std::int64_t TfrmVisuRelanceAmiable::idCourant() const {
    const int r = grille->currentRow();
    return r >= 0 && r < static_cast<int>(liste_.size()) ? liste_[static_cast<std::size_t>(r)].id : 0;
}

void TfrmVisuRelanceAmiable::positionner(std::int64_t id) {
    for (std::size_t i = 0; i < liste_.size(); ++i)
        if (liste_[i].id == id) grille->setCurrentCell(static_cast<int>(i), 0);
    actions();
}

void TfrmVisuRelanceAmiable::RefreshData() {
    const std::int64_t courant = idCourant();
    main_.RafraichirInstantane();
    liste_ = dm_.OuvrirListe();
    const QSignalBlocker bloque(grille);
    grille->clear();
    grille->setColumnCount(1);
    grille->setHorizontalHeaderLabels({QStringLiteral("Type de relance")});
    grille->horizontalHeader()->setStretchLastSection(true);
    grille->setRowCount(static_cast<int>(liste_.size()));
    for (std::size_t i = 0; i < liste_.size(); ++i) grille->setItem(static_cast<int>(i), 0, new QTableWidgetItem(liste_[i].libelle));
    if (!liste_.empty()) grille->setCurrentCell(0, 0);
    positionner(courant);
}

void TfrmVisuRelanceAmiable::actions() {
    const int r = grille->currentRow();
    const bool standard = r >= 0 && r < static_cast<int>(liste_.size()) &&
                          TdmDetailRelanceAmiable::EstStandard(liste_[static_cast<std::size_t>(r)].libelle);
    const bool rw = mode_ == fmReadWrite && r >= 0;
    btVisualiser->setEnabled(r >= 0);
    btImprimer->setEnabled(r >= 0);
    btModifier->setEnabled(rw && !standard);
    btSupprimer->setEnabled(rw && !standard);
}

int TfrmVisuRelanceAmiable::ouvrir(TfrmDetailRelanceAmiable::Mode mode, std::int64_t id) {
    TfrmDetailRelanceAmiable f(dm_, mode, id, this);
    if (!f.Charge()) return QDialog::Rejected;
    f.SetApercu(apercu_);
    return executeur_ ? executeur_(f) : f.exec();
}

void TfrmVisuRelanceAmiable::Ajouter() {
    // Reached from a button: the access is checked again.
    if (mode_ != fmReadWrite) return;
    ouvrir(TfrmDetailRelanceAmiable::Creation, 0);
    RefreshData();
    if (!liste_.empty()) positionner(liste_.back().id);
}

void TfrmVisuRelanceAmiable::Modifier() {
    const std::int64_t id = idCourant();
    if (!btModifier->isEnabled() || id <= 0) return;
    ouvrir(TfrmDetailRelanceAmiable::Modification, id);
    RefreshData();
    positionner(id);
}

void TfrmVisuRelanceAmiable::Visualiser() {
    const std::int64_t id = idCourant();
    if (id <= 0) return;
    ouvrir(TfrmDetailRelanceAmiable::Visualisation, id);
    RefreshData();
    positionner(id);
}

void TfrmVisuRelanceAmiable::Supprimer() {
    const std::int64_t id = idCourant();
    if (!btSupprimer->isEnabled() || id <= 0) return;
    if (MessageDlgQOR(main_.GetMessageTexte(73), mtConfirmation, mbYesNo, 0) != mrYes) return;
    const int r = grille->currentRow();
    const int voisin = r + 1 < static_cast<int>(liste_.size()) ? r + 1 : r - 1;
    const std::int64_t apres = voisin >= 0 ? liste_[static_cast<std::size_t>(voisin)].id : 0;
    int refus = 0;
    dm_.EnregistrerRelance(QString(), QString(), id, TdmDetailRelanceAmiable::Suppression, refus);
    if (refus == TdmDetailRelanceAmiable::kRefusStandard)
        MessageDlgQOR(TdmDetailRelanceAmiable::TexteRefusStandard(), mtWarning, mbOKOnly, 0);
    else if (refus)
        MessageDlgQOR(main_.GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
    RefreshData();
    positionner(refus ? id : apres);
}

void TfrmVisuRelanceAmiable::Imprimer() {
    const std::int64_t id = idCourant();
    if (id <= 0) return;
    main_.RafraichirInstantane();
    const auto lettre = dm_.ExisteRelance(id);
    if (!lettre) {
        MessageDlgQOR(main_.GetMessageTexte(360), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    auto etat = CreerModeleRelance(lettre->texte);
    if (apercu_)
        apercu_(*etat);
    else
        report::ui::preview(*etat, this);
    RefreshData();
}

void RegisterLetterTemplateWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRelancesAmiables"), [](const ActionDef&, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        TfrmVisuRelanceAmiable w(*dm, mode);
        w.exec();
    });
}

}  // namespace qor::ledrin::reminders
