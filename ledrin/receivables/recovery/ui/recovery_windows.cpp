#include "ledrin/receivables/recovery/ui/recovery_windows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/report_heading.h"
#include "ledrin/receivables/recovery/slip_report.h"
#include "platform/db/db_error.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::recovery {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

QLineEdit* edit(QWidget* parent, int longueur) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(longueur);
    return e;
}

}  // namespace

TfrmDetailRecouvrement::TfrmDetailRecouvrement(TdmVisuRecouvrement& dm, Mode mode, std::int64_t ordreId,
                                               QStringList etablissements, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), ordreId_(ordreId) {
    setObjectName(QStringLiteral("frmDetailRecouvrement"));
    auto* l = new QVBoxLayout(this);
    auto* forme = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    cbEtablissement->setEditable(true);
    cbEtablissement->addItems(etablissements);
    cbEtablissement->setCurrentIndex(-1);
    cbCompte = new QComboBox(this);
    cbCompte->setEditable(true);
    edMontant = new TNombreCurrency(this);
    edReference = edit(this, 30);
    seNbPieces = new QSpinBox(this);
    seNbPieces->setRange(0, 999);
    forme->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    forme->addRow(QStringLiteral("Compte de liaison"), cbCompte);
    forme->addRow(QStringLiteral("Montant"), edMontant);
    forme->addRow(L("Référence"), edReference);
    forme->addRow(L("Nombre de pièces"), seNbPieces);
    l->addLayout(forme);
    auto* origine = new QGroupBox(L("Pièce d'origine"), this);
    auto* fo = new QFormLayout(origine);
    edTitre = new QLineEdit(origine);
    edBordereau = new QLineEdit(origine);
    for (QLineEdit* e : {edTitre, edBordereau}) e->setValidator(new QIntValidator(0, 999999999, e));
    cbRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), origine);
    fo->addRow(QStringLiteral("Titre"), edTitre);
    fo->addRow(QStringLiteral("Bordereau"), edBordereau);
    fo->addRow(cbRecetteExterne);
    l->addWidget(origine);
    auto* debiteur = new QGroupBox(L("Débiteur"), this);
    auto* fd = new QFormLayout(debiteur);
    edNom = edit(debiteur, 40);
    edAdresse1 = edit(debiteur, 40);
    edAdresse2 = edit(debiteur, 40);
    edCodePostal = edit(debiteur, 5);
    edVille = edit(debiteur, 30);
    fd->addRow(QStringLiteral("Nom"), edNom);
    fd->addRow(QStringLiteral("Adresse"), edAdresse1);
    fd->addRow(QString(), edAdresse2);
    fd->addRow(QStringLiteral("Code postal"), edCodePostal);
    fd->addRow(QStringLiteral("Ville"), edVille);
    l->addWidget(debiteur);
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
    connect(cbEtablissement, &QComboBox::currentTextChanged, this,
            guarded([this](const QString&) { chargerComptes(etablissementChoisi()); }));
    cbCompte->setEnabled(false);

    if (mode_ == Creation) return;
    const auto o = dm_.GetAOrdreRecouvrement(ordreId_);
    if (!o) {
        charge_ = false;
        MessageDlgQOR(dm_.Main().GetMessageTexte(219), mtWarning, mbOKOnly, 0);
        return;
    }
    for (int i = 0; i < cbEtablissement->count(); ++i)
        if (cbEtablissement->itemText(i).left(8).trimmed() == o->etablissementId) cbEtablissement->setCurrentIndex(i);
    if (cbEtablissement->currentIndex() < 0) {
        cbEtablissement->addItem(o->etablissementId);
        cbEtablissement->setCurrentIndex(cbEtablissement->count() - 1);
    }
    for (std::size_t i = 0; i < comptes_.size(); ++i)
        if (comptes_[i].id == o->compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
    edMontant->SetValue(o->montant);
    edReference->setText(o->reference);
    seNbPieces->setValue(o->nbPieces);
    edTitre->setText(QString::number(o->noTitreOrigine));
    edBordereau->setText(QString::number(o->noBordOrigine));
    cbRecetteExterne->setChecked(o->recetteExterne);
    edNom->setText(o->debiteur);
    edAdresse1->setText(o->adresse1);
    edAdresse2->setText(o->adresse2);
    edCodePostal->setText(o->codePostal);
    edVille->setText(o->ville);
    cbEtablissement->setEnabled(false);
    if (mode_ != Modification)
        for (QWidget* w : findChildren<QWidget*>())
            if (w != btOK && w != btAnnuler && !qobject_cast<QGroupBox*>(w)) w->setEnabled(false);
    if (mode_ == Visualisation) {
        btOK->setVisible(false);
        btAnnuler->setText(QStringLiteral("&Fermer"));
    }
}

QString TfrmDetailRecouvrement::etablissementChoisi() const {
    // A typed text that is not one of the lines is no establishment.
    const int i = cbEtablissement->findText(cbEtablissement->currentText());
    return i < 0 ? QString() : cbEtablissement->itemText(i).left(8).trimmed();
}

void TfrmDetailRecouvrement::chargerComptes(const QString& etablissementId) {
    comptes_.clear();
    cbCompte->clear();
    if (!etablissementId.isEmpty()) {
        try {
            comptes_ = dm_.RempirComboCptLiaisons(etablissementId);
        } catch (const std::exception&) {
            cbEtablissement->setFocus();
            cbCompte->setEnabled(false);
            MessageDlgQOR(dm_.Main().GetMessageTexte(314), mtError, mbOKOnly, 0);
            return;
        }
    }
    for (const auto& c : comptes_) cbCompte->addItem(c.Ligne());
    cbCompte->setCurrentIndex(-1);
    cbCompte->setEnabled(!etablissementId.isEmpty() && mode_ <= Modification);
}

SaisieOrdre TfrmDetailRecouvrement::Saisie() const {
    SaisieOrdre s;
    s.etablissementId = etablissementChoisi();
    const int c = cbCompte->findText(cbCompte->currentText());
    s.compteId = c < 0 || c >= static_cast<int>(comptes_.size()) ? 0 : comptes_[static_cast<std::size_t>(c)].id;
    s.montant = edMontant->GetValue();
    s.reference = edReference->text().trimmed();
    s.nbPieces = seNbPieces->value();
    s.noTitreOrigine = edTitre->text().toInt();
    s.noBordOrigine = edBordereau->text().toInt();
    s.recetteExterne = cbRecetteExterne->isChecked();
    s.debiteur = edNom->text().trimmed();
    s.adresse1 = edAdresse1->text().trimmed();
    s.adresse2 = edAdresse2->text().trimmed();
    s.codePostal = edCodePostal->text().trimmed();
    s.ville = edVille->text().trimmed().toUpper();
    return s;
}

bool TfrmDetailRecouvrement::Enregistrer() {
    if (mode_ == Visualisation) return false;
    const SaisieOrdre s = Saisie();
    std::vector<std::int64_t> offerts;
    for (const auto& c : comptes_) offerts.push_back(c.id);
    const int refus = mode_ == Suppression ? 0 : dm_.Controler(s, offerts);
    if (refus) {
        QWidget* champ = refus == 45 ? static_cast<QWidget*>(cbEtablissement) : refus == 158 ? cbCompte
                       : refus == 161 ? static_cast<QWidget*>(edMontant) : refus == 300 ? edReference
                       : refus == 290 ? static_cast<QWidget*>(seNbPieces) : refus == 284 ? edTitre
                       : refus == 285 ? edBordereau : refus == 286 ? edNom : refus == 287 ? edAdresse1
                       : refus == 288 ? edCodePostal : edVille;
        champ->setFocus();
        MessageDlgQOR(dm_.Main().GetMessageTexte(refus), refus == 45 ? mtInformation : mtWarning, mbOKOnly, 0);
        return false;
    }
    if (mode_ == Suppression && MessageDlgQOR(dm_.Main().GetMessageTexte(73), mtConfirmation, mbYesNo, 0) != mrYes) {
        reject();
        return false;
    }
    const auto m = mode_ == Creation ? TdmVisuRecouvrement::Mode::Creation
                 : mode_ == Modification ? TdmVisuRecouvrement::Mode::Modification
                                         : TdmVisuRecouvrement::Mode::Suppression;
    try {
        ordreId_ = dm_.Enregistrer(m, ordreId_, s);
        return true;
    } catch (const EOrdreEdite& e) {
        btAnnuler->setFocus();
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EDBMAJDeadLock&) {
        MessageDlgQOR(dm_.Main().GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const EDBKeyViolation&) {
        MessageDlgQOR(dm_.Main().GetMessageTexte(307), mtError, mbOKOnly, 0);
    } catch (const std::exception& e) {
        dm_.Main().Log('W', L("LEDRIN : Erreur lors de l'enregistrement de l'ordre de recouvrement ! ") + QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmDetailRecouvrement.EnregistrerOR"));
        MessageDlgQOR(dm_.Main().GetMessageTexte(308), mtWarning, mbOKOnly, 0);
    }
    // A failed save closes the dialog, nothing written.
    reject();
    return false;
}

// ---- the list ----

TfrmVisuRecouvrement::TfrmVisuRecouvrement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                           QStringList lignesEtablissements, TFormMode mode, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm, ctx, std::move(etablissements)), lignes_(std::move(lignesEtablissements)),
      mode_(mode) {
    setObjectName(QStringLiteral("frmVisuRecouvrement"));
    auto* l = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    cbSelection = new QComboBox(this);
    cbSelection->addItems({QStringLiteral("Tous"), QStringLiteral("Un établissement")});
    cbEtablissement = new QComboBox(this);
    cbEtablissement->addItems(lignes_);
    cbEtablissement->setVisible(false);
    cbTri = new QComboBox(this);
    cbTri->addItems({QStringLiteral("Ordre Chronologique"), QStringLiteral("Compte de liaison ")});
    haut->addWidget(cbSelection);
    haut->addWidget(cbEtablissement);
    haut->addWidget(cbTri);
    l->addLayout(haut);
    grille = new QTableWidget(this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(grille);
    auto* boutons = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("Ajouter"), this);
    btModifier = new QPushButton(QStringLiteral("Modifier"), this);
    btSupprimer = new QPushButton(QStringLiteral("Supprimer"), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser"), this);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    for (QPushButton* b : {btAjouter, btModifier, btSupprimer, btVisualiser, btImprimer}) boutons->addWidget(b);
    l->addLayout(boutons);
    const bool rw = mode_ == fmReadWrite;
    for (QPushButton* b : {btAjouter, btModifier, btSupprimer}) b->setVisible(rw);
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { Ajouter(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { Modifier(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { Supprimer(); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { Visualiser(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) {
                if (mode_ == fmReadWrite)
                    Modifier();
                else
                    Visualiser();
            }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                cbEtablissement->setVisible(i != 0);
                RefreshData();
            }));
    for (QComboBox* c : {cbEtablissement, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    RefreshData();
}

std::int64_t TfrmVisuRecouvrement::idCourant() const {
    const int r = grille->currentRow();
    return r >= 0 && r < static_cast<int>(liste_.size()) ? liste_[static_cast<std::size_t>(r)].id : 0;
}

void TfrmVisuRecouvrement::RefreshData() {
    if (const auto id = idCourant()) courant_ = id;
    main_.RafraichirInstantane();
    liste_ = dm_.RemplitGrilleVisu(cbSelection->currentIndex(), cbEtablissement->currentText().left(8).trimmed(),
                                   cbTri->currentIndex());
    grille->clear();
    grille->setColumnCount(5);
    grille->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QStringLiteral("Compte de liaison"), L("Référence"),
                                       QStringLiteral("Montant"), L("Débiteur")});
    grille->horizontalHeader()->setStretchLastSection(true);
    grille->setRowCount(static_cast<int>(liste_.size()));
    int ligne = liste_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < liste_.size(); ++i) {
        const auto& o = liste_[i];
        const int r = static_cast<int>(i);
        grille->setItem(r, 0, new QTableWidgetItem(o.etablissementId));
        grille->setItem(r, 1, new QTableWidgetItem(o.compte));
        grille->setItem(r, 2, new QTableWidgetItem(o.reference));
        auto* montant = new QTableWidgetItem(MontantToStr(o.montant));
        montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grille->setItem(r, 3, montant);
        grille->setItem(r, 4, new QTableWidgetItem(o.debiteur));
        if (o.id == courant_) ligne = r;
    }
    if (ligne >= 0) grille->setCurrentCell(ligne, 0);
    const bool rw = mode_ == fmReadWrite, rien = liste_.empty();
    btModifier->setEnabled(rw && !rien);
    btSupprimer->setEnabled(rw && !rien);
    btVisualiser->setEnabled(!rien);
    btImprimer->setEnabled(!rien);
}

void TfrmVisuRecouvrement::Imprimer() {
    try {
        RefreshData();
        if (liste_.empty()) return;
        const TEntetePage courant = TEntetePage::Courant();
        const EnteteListe e{courant.academie, courant.Etablissement(), courant.exercice, courant.dateTravail};
        auto etat = CreerListeOrdres(liste_, cbSelection->currentIndex() == 0, cbTri->currentIndex() == 1, e);
        if (apercu_)
            apercu_(*etat);
        else
            report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        main_.Log('W', L("LEDR : Echec à l'impression de la liste des ordres de recouvrement.") + QLatin1Char('\r') +
                           QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuRecouvrement.EtatOrdreRecouv"));
        throw;
    }
    RefreshData();
}

int TfrmVisuRecouvrement::ouvrir(TfrmDetailRecouvrement::Mode mode, std::int64_t id, const QString& titre,
                                 std::int64_t* cree) {
    TfrmDetailRecouvrement f(dm_, mode, id, lignes_, this);
    if (!f.Charge()) return QDialog::Rejected;
    f.setWindowTitle(titre);
    const int r = executeur_ ? executeur_(f) : f.exec();
    if (cree) *cree = f.OrdreId();
    return r;
}

void TfrmVisuRecouvrement::Ajouter() {
    // Reached from a button: the access is checked again.
    if (mode_ != fmReadWrite) return;
    std::int64_t cree = 0;
    if (ouvrir(TfrmDetailRecouvrement::Creation, 0, L("Création d'un recouvrement"), &cree) == QDialog::Accepted) {
        courant_ = cree;
        grille->setCurrentCell(-1, -1);
    }
    RefreshData();
}

void TfrmVisuRecouvrement::Modifier() {
    if (mode_ != fmReadWrite || !idCourant()) return;
    ouvrir(TfrmDetailRecouvrement::Modification, idCourant(), L("Modification d'un recouvrement"));
    RefreshData();
}

void TfrmVisuRecouvrement::Visualiser() {
    if (!idCourant()) return;
    ouvrir(TfrmDetailRecouvrement::Visualisation, idCourant(), L("Visualisation d'un recouvrement"));
    RefreshData();
}

void TfrmVisuRecouvrement::Supprimer() {
    if (mode_ != fmReadWrite || !idCourant()) return;
    const int r = grille->currentRow();
    const int voisin = r + 1 < static_cast<int>(liste_.size()) ? r + 1 : r - 1;
    const std::int64_t apres = voisin >= 0 ? liste_[static_cast<std::size_t>(voisin)].id : 0;
    const std::int64_t id = idCourant();
    courant_ = ouvrir(TfrmDetailRecouvrement::Suppression, id, L("Suppression d'un recouvrement")) == QDialog::Accepted ? apres : id;
    grille->setCurrentCell(-1, -1);
    RefreshData();
}

void RegisterRecoveryWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRecouvrementSaisie"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        QStringList ids, lignes;
        if (EtablissementsAccessibles) {
            for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
            lignes = EtablissementsAccessibles->LignesCombo();
        }
        TfrmVisuRecouvrement w(*dm, ContexteSession(), ids, lignes, mode);
        w.setWindowTitle(action.windowCaption.isEmpty() ? QStringLiteral("Saisie des Recouvrements") : action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::ledrin::recovery
