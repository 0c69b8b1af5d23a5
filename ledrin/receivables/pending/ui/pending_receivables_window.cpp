#include "ledrin/receivables/pending/ui/pending_receivables_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/form_modes.h"
#include "framework/globals.h"
#include "framework/report_heading.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/pending/pending_report.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::pending_receivables {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TfrmDetailCreanceEnAttente::TfrmDetailCreanceEnAttente(TdmCreancesEnAttente& dm, const QString& etablissement,
                                                       const QString& origine, const QString& nature,
                                                       std::vector<std::int64_t> creances, QWidget* parent)
    : QDialog(parent), dm_(dm), etablissement_(etablissement), origine_(origine), nature_(nature),
      creances_(std::move(creances)) {
    setObjectName(QStringLiteral("frmDetailCreanceEnAttente"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Etablissement : ") + etablissement, this));
    cbCompte = new QComboBox(this);
    cbCompte->setEditable(true);
    l->addWidget(new QLabel(QStringLiteral("Compte de liaison"), this));
    l->addWidget(cbCompte);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* b = new QHBoxLayout;
    b->addWidget(btOK);
    b->addWidget(annuler);
    l->addLayout(b);
    // A nature other than school fees never goes on a school-fees account.
    const bool natureAutre = !nature.isEmpty() && nature != kFraisScolaires;
    comptes_ = natureAutre ? dm_.ListeComptesHorsFS(etablissement) : dm_.ListeComptesAutorisation(etablissement);
    for (const auto& c : comptes_) cbCompte->addItem(c.numero.trimmed() + QStringLiteral(" - ") + c.libelle);
    cbCompte->setCurrentIndex(-1);
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmDetailCreanceEnAttente::Enregistrer() {
    const int i = cbCompte->findText(cbCompte->currentText());
    if (i < 0 || i >= static_cast<int>(comptes_.size())) {
        cbCompte->setFocus();
        MessageDlgQOR(dmMain()->GetMessageTexte(158), mtWarning, mbOKOnly, 0);
        return false;
    }
    try {
        dm_.ModifierCreances(etablissement_, origine_, nature_, creances_, comptes_[static_cast<std::size_t>(i)].id);
        return true;
    } catch (const EDBMAJDeadLock&) {
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const std::exception&) {
        MessageDlgQOR(dmMain()->GetMessageTexte(249), mtWarning, mbOKOnly, 0);
    }
    return false;
}

TfrmVisuCreancesEnAttente::TfrmVisuCreancesEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                                     int mode, QWidget* parent)
    : QDialog(parent), main_(dm), ctx_(ctx),
      dm_(std::make_unique<TdmCreancesEnAttente>(dm, ctx, std::move(etablissements))),
      mode_(mode) {
    setObjectName(QStringLiteral("frmVisuCreancesEnAttente"));
    setWindowTitle(QStringLiteral("Créances en attente"));
    auto* l = new QVBoxLayout(this);
    auto* selection = new QHBoxLayout;
    cbEtablissement = new QComboBox(this);
    cbOrigine = new QComboBox(this);
    cbNature = new QComboBox(this);
    selection->addWidget(new QLabel(QStringLiteral("Etablissement"), this));
    selection->addWidget(cbEtablissement);
    selection->addWidget(cbOrigine);
    selection->addWidget(cbNature);
    l->addLayout(selection);
    grille = new QTableWidget(this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->addWidget(grille);
    auto* boutons = new QHBoxLayout;
    btVisualiser = new QPushButton(QStringLiteral("Visualiser"), this);
    btModifier = new QPushButton(QStringLiteral("Modifier"), this);
    btModifierTout = new QPushButton(QStringLiteral("Modifier Tout"), this);
    btValider = new QPushButton(QStringLiteral("Valider"), this);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    boutons->addWidget(btImprimer);
    boutons->addWidget(btVisualiser);
    boutons->addWidget(btModifier);
    boutons->addWidget(btModifierTout);
    boutons->addWidget(btValider);
    l->addLayout(boutons);

    chargement_ = true;
    for (const Ligne& e : dm_->ListeEtab()) cbEtablissement->addItem(e.Texte(), e.code);
    if (cbEtablissement->count() == 0) {
        MessageDlgQOR(main_.GetMessageTexte(449), mtInformation, mbOKOnly, 0);
        chargement_ = false;
        return;
    }
    ouvert_ = true;
    cbEtablissement->setCurrentIndex(0);
    chargerOrigines();
    chargement_ = false;
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                chargement_ = true;
                chargerOrigines();
                chargement_ = false;
                RefreshData();
            }));
    for (QComboBox* c : {cbOrigine, cbNature})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) RefreshData();
                }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(btValider, &QPushButton::clicked, this, guarded([this] {
                if (MessageDlgQOR(main_.GetMessageTexte(322), mtConfirmation, mbYesNo, 0) == mrYes) Valider();
            }));
    connect(btModifierTout, &QPushButton::clicked, this, guarded([this] { modifierTout(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { Modifier(); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { Visualiser(); }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) {
                if (mode_ == fmReadWrite)
                    Modifier();
                else
                    Visualiser();
            }));
    RefreshData();
}

void TfrmVisuCreancesEnAttente::modifierTout() {
    if (mode_ != fmReadWrite) return;
    std::vector<std::int64_t> ids;
    for (const QModelIndex& i : grille->selectionModel()->selectedRows())
        ids.push_back(liste_[static_cast<std::size_t>(i.row())].creanceId);
    static const char* const genres[] = {"élèves", "recettes", "reversements", "recettes externes", "recettes mémoires"};
    const int o = origine().toInt();
    TfrmDetailCreanceEnAttente d(*dm_, cbEtablissement->currentText(), origine(), nature(), ids, this);
    d.setWindowTitle((ids.empty() ? QStringLiteral("Modification de toutes les créances ")
                                  : QStringLiteral("Modification des créances sélectionnées ")) +
                     (o >= 1 && o <= 5 ? QString::fromUtf8(genres[o - 1]) : QString()));
    if (d.exec() == QDialog::Accepted) RefreshData();
}

std::int64_t TfrmVisuCreancesEnAttente::idCourant() const {
    const int r = grille->currentRow();
    return r >= 0 && r < static_cast<int>(liste_.size()) ? liste_[static_cast<std::size_t>(r)].creanceId : 0;
}

void TfrmVisuCreancesEnAttente::Modifier() {
    // Reached from a button and the keyboard: the access is checked again.
    if (mode_ != fmReadWrite || liste_.empty()) return;
    if (grille->selectionModel()->selectedRows().size() > 1) {
        modifierTout();
        return;
    }
    ouvrirDetail(true);
}

void TfrmVisuCreancesEnAttente::Visualiser() {
    if (liste_.empty()) return;
    ouvrirDetail(false);
}

void TfrmVisuCreancesEnAttente::ouvrirDetail(bool modification) {
    const std::int64_t id = idCourant();
    if (id <= 0) return;
    receivables::TdmCreances creances(main_, ctx_);
    using receivables::TfrmDetailCreance;
    TfrmDetailCreance f(creances, modification ? TfrmDetailCreance::Modification : TfrmDetailCreance::Visualisation, 0, id,
                        false, {}, this);
    if (!f.Charge()) {
        RefreshData();
        return;
    }
    f.setWindowTitle((modification ? QStringLiteral("Modification d'une créance ") : QStringLiteral("Visualisation d'une créance "))
                     + QStringLiteral("en attente"));
    if (modification)
        // "Suivant": the list moves to its next row and shows what was just saved; 0 at its end.
        f.SetSuivante([this]() -> std::int64_t {
            const int r = grille->currentRow() + 1;
            if (r <= 0 || r >= static_cast<int>(liste_.size())) return 0;
            const std::int64_t suivante = liste_[static_cast<std::size_t>(r)].creanceId;
            grille->setCurrentCell(r, 0);
            RefreshData();
            return suivante;
        });
    if (executeurDetail_)
        executeurDetail_(f);
    else
        f.exec();
    RefreshData();
}

TfrmVisuCreancesEnAttente::~TfrmVisuCreancesEnAttente() = default;

void TfrmVisuCreancesEnAttente::chargerOrigines() {
    const QString etab = cbEtablissement->currentData().toString();
    cbOrigine->clear();
    for (const Ligne& o : dm_->ListeOrigines(etab)) cbOrigine->addItem(o.libelle, o.code);
    cbNature->clear();
    for (const Ligne& n : dm_->ListeNatures(etab)) cbNature->addItem(n.libelle);
}

QString TfrmVisuCreancesEnAttente::origine() const { return cbOrigine->currentData().toString(); }
QString TfrmVisuCreancesEnAttente::nature() const {
    return origine() == QLatin1String("1") ? cbNature->currentText() : QString();
}

void TfrmVisuCreancesEnAttente::RefreshData() {
    if (!ouvert_) return;
    // The list comes back on the receivable it showed, on its first row when that one is gone.
    const std::int64_t courant = idCourant();
    main_.RafraichirInstantane();
    cbNature->setVisible(origine() == QLatin1String("1"));
    liste_ = dm_->RemplitGrilleVisu(cbEtablissement->currentData().toString(), origine(), nature());
    const bool eleve = origine() == QLatin1String("1");
    const bool avecNature = eleve && !nature().isEmpty() && nature() != kFraisScolaires;
    grille->clear();
    grille->setColumnCount(6);
    grille->setHorizontalHeaderLabels({eleve && !avecNature ? QStringLiteral("Année-Trimestre") : QStringLiteral(" Date "),
                                       QStringLiteral("Montant"), QStringLiteral("Référence"),
                                       eleve ? QStringLiteral("Responsable") : QStringLiteral("Débiteur"),
                                       QStringLiteral("Compte"), QStringLiteral("Admis")});
    grille->setRowCount(static_cast<int>(liste_.size()));
    for (std::size_t i = 0; i < liste_.size(); ++i) {
        const auto& c = liste_[i];
        const int r = static_cast<int>(i);
        grille->setItem(r, 0, new QTableWidgetItem(eleve ? c.Annee() : c.dateCreance.toString(QStringLiteral("dd/MM/yyyy"))));
        auto* montant = new QTableWidgetItem(MontantToStr(c.montant));
        montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grille->setItem(r, 1, montant);
        grille->setItem(r, 2, new QTableWidgetItem(c.reference));
        grille->setItem(r, 3, new QTableWidgetItem(c.debiteur));
        grille->setItem(r, 4, new QTableWidgetItem(c.Compte()));
        grille->setItem(r, 5, new QTableWidgetItem(c.Admis()));
    }
    // Each column as wide as its title and what it shows.
    grille->resizeColumnsToContents();
    int ligne = liste_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < liste_.size(); ++i)
        if (liste_[i].creanceId == courant) ligne = static_cast<int>(i);
    if (ligne >= 0) grille->setCurrentCell(ligne, 0);
    const bool rw = mode_ == fmReadWrite;
    btModifier->setEnabled(rw && !liste_.empty());
    btVisualiser->setEnabled(!liste_.empty());
    btModifierTout->setEnabled(rw && !liste_.empty());
    btImprimer->setEnabled(!liste_.empty());
    btValider->setEnabled(rw && TdmCreancesEnAttente::ToutesAvecCompte(liste_));
}

void TfrmVisuCreancesEnAttente::Imprimer() {
    try {
        main_.RafraichirInstantane();
        const auto liste = dm_->ImpressionAutres(cbEtablissement->currentData().toString(), origine(), nature());
        auto lignes = LignesImpression(liste);
        auto etat = CreerEtatCreancesEnAttente(*lignes, TEntetePage::Courant(), cbOrigine->currentText(), cbNature->currentText(),
                                               cbEtablissement->currentText(), origine() == QLatin1String("1"));
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        main_.Log('W', L("LEDR : Echec à l'impression des créances en attente.\r") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuCreancesEnAttente.Print"));
        MessageDlgQOR(main_.GetMessageTexte(297), mtWarning, mbOKOnly, 0);
    }
}

int TfrmVisuCreancesEnAttente::Valider() {
    // Reached from a button: the access is checked again.
    if (mode_ != fmReadWrite) return 0;
    int n = 0;
    try {
        n = dm_->ValideCreances(cbEtablissement->currentData().toString(), origine(), nature());
    } catch (const EDBMAJDeadLock& e) {
        main_.Log('E', L("LEDR : Erreur à la validation des créances: \run utilisateur est en train de les modifier.\r") +
                           e.Message(),
                  QStringLiteral("TfrmVisuCreancesEnAttente.Validate"));
        MessageDlgQOR(main_.GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        return 0;
    } catch (const std::exception& e) {
        main_.Log('E', L("LEDR : Erreur à la validation des créances.\r") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuCreancesEnAttente.Validate"));
        return 0;
    }
    // Pupils' receivables are collected online from what was sent to the service.
    if (n > 0 && origine() == QLatin1String("1") && MainQueries(main_).ExisteTelepaiement(cbEtablissement->currentData().toString()))
        MessageDlgQOR(L("Vous devez transférer les créances vers le téléservice de paiement."), mtWarning, mbOKOnly, 0);
    RefreshData();
    return n;
}

bool TfrmVisuCreancesEnAttente::ModifierTout(std::int64_t compteId) {
    std::vector<std::int64_t> ids;
    for (const QModelIndex& i : grille->selectionModel()->selectedRows())
        ids.push_back(liste_[static_cast<std::size_t>(i.row())].creanceId);
    dm_->ModifierCreances(cbEtablissement->currentData().toString(), origine(), nature(), ids, compteId);
    RefreshData();
    return true;
}

void RegisterPendingWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionCreancesEnAttente"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        QStringList ids;
        if (EtablissementsAccessibles)
            for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
        TfrmVisuCreancesEnAttente w(*dm, ContexteSession(), ids, mode);
        if (!w.Ouvert()) return;
        w.setWindowTitle(action.windowCaption);
        w.exec();
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::pending_receivables
