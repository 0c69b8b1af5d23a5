#include "pilvo/revenues/rectificatifs/ui/rectificatif_windows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/revenues/rectificatifs/rectificatif_documents.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::rectificatifs {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

TRestrictionsUtilisateur restrictionsSession(TdmMain& dm) {
    const SessionContext s = ContexteSession();
    if (!s.user) return {};
    const TRestrictions r = TRestrictions::Charger(dm.MyConnection(), s.user->UtilisateurId(), s.etablissementId);
    return {r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId()};
}

bool sepa(db::Connection& c) {
    return db::ScalarString(c, q("SELECT MAX(SEPA) FROM CONSTANTES")).trimmed().toUpper() != QLatin1String("N");
}
QChar zone(db::Connection& c) {
    const QString z = db::ScalarString(c, q("SELECT MAX(CODE_METROPOLE) FROM CONSTANTES"));
    return z.isEmpty() ? QLatin1Char(' ') : z.at(0);
}

QString quantite(Currency n) {
    QString t = n.toString(3);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    return t;
}

}  // namespace

bool ImprimerDocumentsRectificatifs(TdmRectificatifs& dm, const std::vector<std::int64_t>& ids, bool duplicata,
                                    bool papierEntete, int exemplaires, QWidget* parent) {
    dm.SelectionnerDocuments(ids);
    const SessionContext s = ContexteSession();
    const TIdentiteEtablissement e = TIdentiteEtablissement::Lire(dmMain()->MyConnection(), s.etablissementId);
    TOptionsDocument o;
    o.annee = s.anneeExercice ? s.anneeExercice : AnneeExercice;
    o.dateTravail = DateTravail;
    o.decimales = NbDecimales;
    o.zone = zone(dmMain()->MyConnection());
    o.duplicata = duplicata;
    o.papierEntete = papierEntete;
    o.sepa = sepa(dmMain()->MyConnection());
    auto premier = CreerDocumentsRectificatifs(dm.tqDocRectificatifs, e, o);
    o.duplicata = true;
    auto suivant = CreerDocumentsRectificatifs(dm.tqDocRectificatifs, e, o);
    bool imprime = false;
    // Only the preview's signal counts: closing it unprinted keeps nothing.
    QObject::connect(premier.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
    if (exemplaires < 2) {
        report::ui::previewWithFollower(*premier, premier->render(), nullptr, {}, parent);
        return imprime;
    }
    // Copies 2 to n follow as one document, the duplicate's pages once per copy.
    const std::shared_ptr<const report::Document> copie = suivant->render();
    auto copies = std::make_shared<report::Document>(*copie);
    for (int c = 2; c < exemplaires; ++c)
        for (int p = 0; p < copie->pageCount(); ++p) copies->pages().push_back(copie->page(p));
    report::ui::previewWithFollower(*premier, premier->render(), suivant.get(), copies, parent);
    return imprime;
}

// ---- the dialog ----

TfrmDetailRectificatif::TfrmDetailRectificatif(TdmRectificatifs& dm, int mode, std::int64_t id, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), id_(id) {
    setObjectName(q("frmDetailRectificatif"));
    static const char* const titres[] = {"Création d'un rectificatif", "Modification d'un rectificatif",
                                         "Visualisation d'un rectificatif"};
    setWindowTitle(q(titres[std::clamp(mode, 0, 2)]));
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QFormLayout();
    cbMemoire = new QComboBox(this);
    haut->addRow(q("Mémoire"), cbMemoire);
    racine->addLayout(haut);
    lvPrestations = new QTableWidget(0, 4, this);
    lvPrestations->setHorizontalHeaderLabels({q("Prestation"), q("Coût unitaire"), q("Quantité"), q("Montant")});
    lvPrestations->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPrestations->horizontalHeader()->setStretchLastSection(true);
    racine->addWidget(lvPrestations);
    auto* lignes = new QHBoxLayout();
    cbAjout = new QComboBox(this);
    btAjouter = new QPushButton(q("Ajouter..."), this);
    btSupprimer = new QPushButton(q("Supprimer"), this);
    lignes->addWidget(cbAjout, 1);
    lignes->addWidget(btAjouter);
    lignes->addWidget(btSupprimer);
    racine->addLayout(lignes);
    auto* total = new QFormLayout();
    lbTotal = new QLabel(this);
    total->addRow(q("Total du rectificatif"), lbTotal);
    racine->addLayout(total);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(q("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(q("Annuler"), QDialogButtonBox::RejectRole);
    racine->addWidget(boutons);
    btOK->setEnabled(false);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { done(2); });
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (cbMemoire->currentText().trimmed().isEmpty()) {
                    MessageDlgQOR(q("La saisie du mémoire est obligatoire"), mtWarning, mbOKOnly, 0);
                    return;
                }
                if (ValiderSaisie()) done(1);
            }));
    connect(cbMemoire, &QComboBox::activated, this, guarded([this](int) { memoire(); }));
    connect(lvPrestations, &QTableWidget::cellChanged, this, guarded([this](int l, int c) { quantiteChangee(l, c); }));
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { ajouter(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { supprimer(); }));

    for (const auto& [prestationId, nom] : dm_.PrestationsOffertes())
        cbAjout->addItem(nom, QVariant::fromValue<qlonglong>(prestationId));
    if (mode == 0) {
        for (const TMemoireEligible& m : dm_.MemoiresEligibles())
            cbMemoire->addItem(m.Texte(), QVariant::fromValue<qlonglong>(m.memoireId));
        cbMemoire->setCurrentIndex(-1);
    } else {
        const TRectificatifListe r = dm_.Lire(id);
        cbMemoire->addItem(QString::number(r.numeroMemoire) + q(" - ") + r.client, QVariant::fromValue<qlonglong>(r.memoireId));
        cbMemoire->setEnabled(false);
        etat_ = dm_.EtatDuRectificatif(id);
        lignes_ = etat_.lignes;
        afficher();
    }
    if (mode == 2) {
        btOK->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{cbAjout, btAjouter, btSupprimer}) w->setEnabled(false);
        lvPrestations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void TfrmDetailRectificatif::memoire() {
    if (cbMemoire->currentIndex() < 0) return;
    etat_ = dm_.EtatPourCreation(cbMemoire->currentData().toLongLong());
    lignes_ = etat_.lignes;
    afficher();
}

void TfrmDetailRectificatif::afficher() {
    remplissage_ = true;
    lvPrestations->setRowCount(static_cast<int>(lignes_.size()));
    for (int i = 0; i < static_cast<int>(lignes_.size()); ++i) {
        const TLigneRectificatif& l = lignes_[static_cast<std::size_t>(i)];
        const auto cellule = [&](int c, const QString& t, bool editable) {
            auto* it = new QTableWidgetItem(t);
            if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            lvPrestations->setItem(i, c, it);
        };
        cellule(0, l.nom, false);
        cellule(1, MontantToStr(l.coutUnitaire), false);
        cellule(2, quantite(l.nombre), mode_ != 2);
        cellule(3, MontantToStr(ArrondirMontant(NbDecimales, l.coutUnitaire.multipliedBy(l.nombre))), false);
    }
    lbTotal->setText(MontantToStr(TdmRectificatifs::Total(lignes_, NbDecimales)));
    remplissage_ = false;
}

void TfrmDetailRectificatif::quantiteChangee(int ligne, int colonne) {
    if (remplissage_ || colonne != 2 || ligne < 0 || ligne >= static_cast<int>(lignes_.size())) return;
    const auto n = Currency::parse(lvPrestations->item(ligne, 2)->text().trimmed());
    lignes_[static_cast<std::size_t>(ligne)].nombre = n ? n->rounded(3) : Currency();
    afficher();
    btOK->setEnabled(true);
}

void TfrmDetailRectificatif::ajouter() {
    if (cbAjout->currentIndex() < 0 || cbMemoire->currentIndex() < 0) return;
    const std::int64_t id = cbAjout->currentData().toLongLong();
    for (const TLigneRectificatif& l : lignes_)
        if (l.prestationId == id) return;  // a service is billed once
    TLigneRectificatif l;
    l.prestationId = id;
    l.nom = cbAjout->currentText();
    l.coutUnitaire = db::ScalarCurrency(dmMain()->MyConnection(), q("SELECT COUT_UNITAIRE FROM PRESTATIONS WHERE PRESTATION_ID = :P"),
                                        {{q("P"), static_cast<long long>(id)}});
    l.nombre = *Currency::parse(q("1"));
    l.ajoutee = true;
    lignes_.push_back(l);
    afficher();
    btOK->setEnabled(true);
}

void TfrmDetailRectificatif::supprimer() {
    const int i = lvPrestations->currentRow();
    if (i < 0 || i >= static_cast<int>(lignes_.size())) return;
    // An inherited service stays: its quantity can only be set to 0.
    if (!lignes_[static_cast<std::size_t>(i)].ajoutee) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette prestation?"), mtWarning, mbYesNo, 0) != mrYes) return;
    lignes_.erase(lignes_.begin() + i);
    afficher();
    btOK->setEnabled(true);
}

bool TfrmDetailRectificatif::ValiderSaisie() {
    const TResultatRectificatif r = dm_.Enregistrer(mode_ == 1 ? 1 : 0, id_, etat_, lignes_);
    if (r.issue == IssueRectificatif::Sauve) return true;
    MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    if (r.issue == IssueRectificatif::Echoue) btOK->setEnabled(false);
    return false;
}

int TfrmDetailRectificatif::ShowCreateModal(TdmRectificatifs& dm, int mode, std::int64_t id, QWidget* owner) {
    if (mode < 0 || mode > 2) return 2;
    if (mode != 0) {
        const TRectificatifListe r = dm.Lire(id);
        if (r.id < 0) {
            MessageDlgQOR(q("Le rectificatif a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage."),
                          mtWarning, mbOKOnly, 0);
            return 2;
        }
        const QString e = r.edition.trimmed().toUpper();
        if (mode == 1 && (e == QLatin1String("N") || e == QLatin1String("O"))) {
            MessageDlgQOR(q("Le rectificatif a été édité / validé et ne peut donc plus être modifié !\rPensez à rafraîchir "
                            "votre affichage."),
                          mtWarning, mbOKOnly, 0);
            return 2;
        }
    }
    TfrmDetailRectificatif d(dm, mode, id, owner);
    return ExecuterDialogue(d);
}

// ---- the window ----

TfrmRectificatifs::TfrmRectificatifs(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmRectificatifs"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    dm_ = std::make_unique<TdmRectificatifs>(*dm, ContexteSession(), restrictionsSession(*dm));
    const auto action = [this](const char* nom, const char* texte, const char* bulle) {
        auto* a = new QAction(q(texte), this);
        a->setObjectName(q(nom));
        const QString b = q(bulle);
        a->setToolTip(b.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(b.section(QLatin1Char('|'), 1));
        AddUserToolAction(a);
        return a;
    };
    ActionEditer = action("ActionEditionRectificatifs", "&Editer...", "Editer|Editer les rectificatifs saisis");
    ActionValider = action("ActionValidationRectificatifs", "&Valider", "Valider|Valider l'édition des rectificatifs");
    MenuPropre(q("&Rectificatifs"),
               {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionActualiser, ActionEditer, ActionValider});
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { Editer(); }));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { Valider(); }));
    SetColumnToResize(4);
    dm_->PreparerListe();
    dm_->tqGrilleVisu.SetDisplayHandler(q("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(ArrondirMontant(NbDecimales, f.AsCurrency()));
    });
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    colonnes();
}

TfrmRectificatifs::~TfrmRectificatifs() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmRectificatifs::colonnes() {
    const char* const titres[] = {nullptr, "Numéro", " Service ", " Compte ", "         Montant       ", " Client ", " Etat ", nullptr};
    for (int c = 0; c < 8; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

void TfrmRectificatifs::RefreshData() {
    RelireListe([&] {
        dm_->PreparerListe();
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
        colonnes();
    });
    dsGrilleVisuDataChange();
}

void TfrmRectificatifs::detail(int mode) {
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (mode != 0 && id == -1) return;
    try {
        if (TfrmDetailRectificatif::ShowCreateModal(*dm_, mode, id, this) == 1) Actualiser();
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(q("PILVO : Erreur lors de l'affichage de la fiche détail d'un rectiificatif"),
                                               q("TfrmRectificatifs.VisuModif"));
        throw;  // the program's handler rolls back whatever the dialog left open
    }
}

void TfrmRectificatifs::Add() { detail(0); }
void TfrmRectificatifs::Modify() { detail(1); }
void TfrmRectificatifs::View() { detail(2); }

void TfrmRectificatifs::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id == -1) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer ce rectificatif ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    const TResultatRectificatif r = dm_->Supprimer(id);
    if (r.issue != IssueRectificatif::Sauve) {
        if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        return;
    }
    Actualiser();
}

void TfrmRectificatifs::Editer() {
    if (FormMode() != fmReadWrite) return;
    db::Connection& c = dmMain()->MyConnection();
    const QStringList refus =
        revenues::ControlesAvantImpression(TIdentiteEtablissement::Lire(c, ContexteSession().etablissementId), sepa(c), zone(c));
    for (const QString& m : refus) MessageDlgQOR(m, mtWarning, mbOKOnly, 0);
    if (!refus.isEmpty()) return;
    bool papier = false;
    int exemplaires = 2, type = 0;
    if (revenues::TfrmPapierEntete::ShowCreateModal(q("Aperçu/impression des rectificatifs"), papier, exemplaires, false, type,
                                                    430, this) != mrOk)
        return;
    const TResultatEditionRectificatifs r = dm_->Editer([&](const std::vector<std::int64_t>& ids) {
        return ImprimerDocumentsRectificatifs(*dm_, ids, false, papier, exemplaires, this);
    });
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    Actualiser();
}

void TfrmRectificatifs::Valider() {
    if (FormMode() != fmReadWrite || !dm_->ExisteRectifEditeNonValide()) return;
    const TResultatRectificatif r = dm_->Valider();
    if (r.issue != IssueRectificatif::Sauve) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    Actualiser();
}

void TfrmRectificatifs::dsGrilleVisuDataChange() {
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    QString etat;
    if (id != -1) etat = dm_->tqGrilleVisu.FieldByName(q("EDITION")).AsString().trimmed().toUpper();
    const bool aEditer = id != -1 && etat != QLatin1String("N") && etat != QLatin1String("O");
    ActionAjouter->setEnabled(ecriture && etat != QLatin1String("N"));
    ActionModifier->setEnabled(ecriture && aEditer);
    ActionSupprimer->setEnabled(ecriture && aEditer);
    ActionVisualiser->setEnabled(id != -1);
    ActionImprimer->setEnabled(false);
    ActionEditer->setEnabled(ecriture);
    ActionValider->setEnabled(ecriture);
}

void RegisterRectificatifWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRectificatifs"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmRectificatifs>(QString::fromUtf8("Rectificatifs de mémoires - ") +
                                                          ContexteSession().etablissementId,
                                                      mode, 0);
    });
}

}  // namespace qor::pilvo::rectificatifs
