/*
 * Loads the slips' parameters once, shows them as rows of tick box, account and limit, and writes
 * them back on OK. The loaded copy, charges_, stays unchanged while the dialog is open, and each
 * tick refills its row from it. On OK, Valider gathers the widgets through Saisie, has the input
 * checked without the base, then saves it; champ turns a refusal's field into the widget to focus.
 * The Farpi row also depends on the agency's own tick box, through majFarpi.
 */
#include "ledrin/receipts/slips/ui/slip_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/slips/cheque_slips.h"

namespace qor::ledrin::slips {

// The accounts and the stored parameters must be loaded before any row is shown, because afficher
// fills the combos from comptes_ and the rows' handlers keep pointers into charges_.
TfrmParamBordereaux::TfrmParamBordereaux(TdmMain& dm, const SessionContext& ctx, bool lectureSeule, QWidget* parent)
    : QDialog(parent), dm_(std::make_unique<TdmParametresBordereaux>(dm, ctx)) {
    setWindowTitle(QStringLiteral("Bordereaux chèques"));
    comptes_ = dm_->ComptesPaiement();
    charges_ = dm_->Charger();

    auto* groupe = new QGroupBox(QStringLiteral("Bordereaux chèques"), this);
    auto* grille = new QGridLayout(groupe);
    grille->addWidget(new QLabel(QStringLiteral("Compte"), groupe), 0, 1);
    grille->addWidget(new QLabel(QStringLiteral("Nb Max"), groupe), 0, 2);
    struct Def {
        Ligne* l;
        const char* libelle;
        int plafond;
        const ParametreBordereau* stocke;
    };
    // The treasury has its own ceiling; the other kinds share kNbMaxAutres.
    const Def defs[] = {{&tresor, "Trésor", kNbMaxTresor, &charges_.tresor},
                        {&carte, "Carte bancaire", kNbMaxAutres, &charges_.carte},
                        {&ccp, "CCP", kNbMaxAutres, &charges_.ccp}};
    int rang = 1;
    for (const Def& d : defs) {
        *d.l = nouvelleLigne(d.plafond);
        d.l->coche->setText(QString::fromUtf8(d.libelle));
        grille->addWidget(d.l->coche, rang, 0);
        grille->addWidget(d.l->compte, rang, 1);
        grille->addWidget(d.l->nombre, rang, 2);
        ++rang;
        afficher(*d.l, *d.stocke);
        // The handler outlives defs and the loop variable, so it captures copies of these two
        // pointers. They lead to members of the dialog, which last as long as the connection.
        Ligne* l = d.l;
        const ParametreBordereau* s = d.stocke;
        connect(l->coche, &QCheckBox::toggled, this, [this, l, s](bool c) { cocher(*l, *s, c); });
    }

    auto* groupeFarpi = new QGroupBox(QStringLiteral("Farpi"), this);
    auto* gf = new QGridLayout(groupeFarpi);
    chbFarpi = new QCheckBox(QStringLiteral("L'agence comptable utilise les bordereaux Farpi"), groupeFarpi);
    cbDepotFarpi = new QComboBox(groupeFarpi);
    for (const auto& [id, rib] : dm_->ComptesDepot()) cbDepotFarpi->addItem(rib, QVariant::fromValue<qlonglong>(id));
    // An id that is not in the list, such as 0 when no account is stored, gives index -1: the
    // combo stays blank and Saisie reads it back as 0.
    cbDepotFarpi->setCurrentIndex(cbDepotFarpi->findData(QVariant::fromValue<qlonglong>(charges_.compteFarpiId)));
    farpi = nouvelleLigne(kNbMaxAutres);
    farpi.coche->setText(QStringLiteral("Chèques bancaires Farpi"));
    gf->addWidget(chbFarpi, 0, 0, 1, 3);
    gf->addWidget(new QLabel(QStringLiteral("Compte Farpi"), groupeFarpi), 1, 0);
    gf->addWidget(cbDepotFarpi, 1, 1, 1, 2);
    gf->addWidget(farpi.coche, 2, 0);
    gf->addWidget(farpi.compte, 2, 1);
    gf->addWidget(farpi.nombre, 2, 2);
    chbFarpi->setChecked(charges_.supportFarpi);
    afficher(farpi, charges_.farpi);
    connect(farpi.coche, &QCheckBox::toggled, this, [this](bool c) { cocher(farpi, charges_.farpi, c); });
    connect(chbFarpi, &QCheckBox::toggled, this, [this] { majFarpi(); });
    // The tick was set before its signal was connected, so the state is applied by hand. If the
    // agency does not use Farpi but a row is stored as ticked, this call unticks it and so empties
    // it.
    majFarpi();

    auto* boutons = new QDialogButtonBox(this);
    // Read-only leaves a single button with the reject role, so accepted is never emitted and
    // Valider is not reached from the buttons.
    if (lectureSeule) {
        boutons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
        groupe->setEnabled(false);
        groupeFarpi->setEnabled(false);
    } else {
        boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    }
    connect(boutons, &QDialogButtonBox::accepted, this, [this] {
        if (Valider()) accept();
    });
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(groupe);
    v->addWidget(groupeFarpi);
    v->addWidget(boutons);
}

TfrmParamBordereaux::~TfrmParamBordereaux() = default;

// The widgets start as children of the dialog and move to the group box when added to its grid,
// which is why disabling the group disables them. The counter goes down to 0, its value for an
// unticked kind, which Controler refuses for a ticked one.
TfrmParamBordereaux::Ligne TfrmParamBordereaux::nouvelleLigne(int plafond) {
    Ligne l{new QCheckBox(this), new QComboBox(this), new QSpinBox(this)};
    l.nombre->setRange(0, plafond);
    return l;
}

// A kind ticked at opening exactly when its row exists; combo and counter follow the tick.
void TfrmParamBordereaux::afficher(Ligne& l, const ParametreBordereau& p) {
    // The signal is blocked and cocher called directly, so the row is filled exactly once, even
    // when setChecked changes nothing and would emit nothing.
    const QSignalBlocker b(l.coche);
    l.coche->setChecked(p.actif);
    cocher(l, p, p.actif);
}

// Ticking offers the establishment's class 5 accounts with the stored account and limit; unticking
// empties the combo and the counter.
void TfrmParamBordereaux::cocher(Ligne& l, const ParametreBordereau& stocke, bool coche) {
    // Emptied first in both cases, or ticking again would list the accounts twice. A limit typed
    // as 30 over a stored 10 is lost by unticking: ticking again brings back 10.
    l.compte->clear();
    l.nombre->setValue(0);
    if (coche) {
        for (const auto& [id, numero] : comptes_) l.compte->addItem(numero, QVariant::fromValue<qlonglong>(id));
        l.compte->setCurrentIndex(stocke.compteCgId > 0 ? l.compte->findData(QVariant::fromValue<qlonglong>(stocke.compteCgId))
                                                        : -1);
        l.nombre->setValue(stocke.nbMax);
    }
    l.compte->setEnabled(coche);
    l.nombre->setEnabled(coche);
}

void TfrmParamBordereaux::majFarpi() {
    const bool on = chbFarpi->isChecked();
    cbDepotFarpi->setEnabled(on);
    farpi.coche->setEnabled(on);
    // Unticking the row goes through its toggled signal, so cocher empties and disables its
    // account and limit. Turning Farpi on again does not tick the row again.
    if (!on && farpi.coche->isChecked()) farpi.coche->setChecked(false);
}

// Reads the widgets into a fresh set of parameters. An unticked kind keeps the default values, and
// a ticked one without a chosen account gets account 0, which Controler reports as missing.
ParametresBordereaux TfrmParamBordereaux::Saisie() const {
    auto lire = [](const Ligne& l) {
        ParametreBordereau p;
        p.actif = l.coche->isChecked();
        if (p.actif) {
            p.compteCgId = l.compte->currentIndex() < 0 ? 0 : l.compte->currentData().toLongLong();
            p.nbMax = l.nombre->value();
        }
        return p;
    };
    ParametresBordereaux p;
    p.tresor = lire(tresor);
    p.carte = lire(carte);
    p.ccp = lire(ccp);
    p.supportFarpi = chbFarpi->isChecked();
    // The deposit combo keeps its choice while disabled, so it is read only when Farpi is in use.
    if (p.supportFarpi) {
        p.compteFarpiId = cbDepotFarpi->currentIndex() < 0 ? 0 : cbDepotFarpi->currentData().toLongLong();
        p.farpi = lire(farpi);
    }
    return p;
}

QWidget* TfrmParamBordereaux::champ(ChampBordereau c) const {
    switch (c) {
        case ChampBordereau::CompteTresor: return tresor.compte;
        case ChampBordereau::NbTresor: return tresor.nombre;
        case ChampBordereau::CompteCarte: return carte.compte;
        case ChampBordereau::NbCarte: return carte.nombre;
        case ChampBordereau::CompteCCP: return ccp.compte;
        case ChampBordereau::NbCCP: return ccp.nombre;
        // The account combo is disabled while the row is unticked and could not take the focus, so
        // the tick box takes it.
        case ChampBordereau::CompteFarpi: return farpi.coche->isChecked() ? static_cast<QWidget*>(farpi.compte) : farpi.coche;
        case ChampBordereau::NbFarpi: return farpi.nombre;
        case ChampBordereau::DepotFarpi: return cbDepotFarpi;
    }
    return nullptr;
}

bool TfrmParamBordereaux::Valider() {
    const ParametresBordereaux p = Saisie();
    if (auto refus = TdmParametresBordereaux::Controler(p)) {
        MessageDlgQOR(refus->message, mtWarning, mbOKOnly, 0);
        if (QWidget* w = champ(refus->champ)) w->setFocus();
        return false;
    }
    // What Enregistrer throws is shown as text alone: it names no field, so the focus is left
    // where it is. The dialog stays open with its input, and OK can be tried again.
    try {
        dm_->Enregistrer(p);
    } catch (const std::exception& e) {
        MessageDlgQOR(QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
        return false;
    }
    return true;
}

}  // namespace qor::ledrin::slips
