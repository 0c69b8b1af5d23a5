/*
 * Adds establishment and account pairs to a list held by the caller. Choosing or leaving an
 * establishment reloads comptes_ and the account combo with what ComptesOfferts gives for it.
 * ControlerEcran does more than check: when the pair passes, it also adds it to liste_, so a
 * second call on the same pair is refused as a duplicate. BtSuivantClick relies on this, then
 * refreshes the caller's grid and reloads the accounts for the next pair.
 */
#include "ledrin/parameters/ui/liaison_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include "framework/message_dialog.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/search_combo.h"

namespace qor::ledrin::parameters {

TfrmDetailCpteLiaison::TfrmDetailCpteLiaison(TdmMain& dm, const QString& etablissement, TListeComptesLiaison& liste,
                                             bool agence, QWidget* owner)
    : TfrmCModeleDetail(owner), dm_(dm), etablissement_(etablissement), liste_(liste) {
    SetHelpContext(agence ? 9260 : 9360);
    auto* f = new QFormLayout(PanelDetail);
    cbEtablissement = new QComboBox(PanelDetail);
    cbCpteLiaison = new QComboBox(PanelDetail);
    for (QComboBox* c : {cbEtablissement, cbCpteLiaison}) {
        BrancherRechercheCombo(c);
        c->setMinimumWidth(320);
    }
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(QStringLiteral("Compte"), cbCpteLiaison);
    BtSuivant = new QPushButton(QStringLiteral("Suivant"), PanelBouton);
    static_cast<QHBoxLayout*>(PanelBouton->layout())->insertWidget(1, BtSuivant);

    SetFormAcces(fmAjout);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("du compte de liaison du télépaiement"));

    // With no establishment chosen yet, this only leaves the account combo empty.
    ChargerComptes();
    ChargerEtablissements();
    // A change of establishment leaves no account chosen; leaving it offers its accounts.
    connect(cbEtablissement->lineEdit(), &QLineEdit::textEdited, this, [this] {
        const QSignalBlocker b(cbCpteLiaison);
        cbCpteLiaison->setCurrentIndex(-1);
    });
    // Choosing from the list and leaving the field can both fire for one choice; the second call
    // reloads the accounts and selects the first again.
    connect(cbEtablissement, &QComboBox::activated, this, [this] { cbEtablissementExit(); });
    connect(cbEtablissement->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbEtablissementExit(); });
    connect(BtSuivant, &QPushButton::clicked, this, [this] { BtSuivantClick(); });
}

void TfrmDetailCpteLiaison::ChargerEtablissements() {
    const QSignalBlocker b(cbEtablissement);
    cbEtablissement->clear();
    // The item's data holds the id as read, untrimmed, and this is the value stored in a pair.
    for (const TEtablissementCpte& e : EtablissementsLiaison(dm_, etablissement_))
        cbEtablissement->addItem(e.id.trimmed() + QStringLiteral(" - ") + e.libelle.trimmed(), e.id);
    cbEtablissement->setCurrentIndex(-1);
}

QString TfrmDetailCpteLiaison::etablissementChoisi() const {
    const QString texte = cbEtablissement->currentText().trimmed();
    const int i = ChercherDansCombo(cbEtablissement, texte);
    if (i >= 0) return cbEtablissement->itemData(i).toString();
    // Text that matches no item is cut at its first hyphen: "AB12 - Nom" gives "AB12", and a text
    // with no hyphen is taken whole.
    const int tiret = static_cast<int>(texte.indexOf(QLatin1Char('-')));
    return (tiret < 0 ? texte : texte.left(tiret)).trimmed();
}

void TfrmDetailCpteLiaison::ChargerComptes() {
    const QString choisi = etablissementChoisi();
    // comptes_ is kept beside the combo because ControlerEcran takes the number and label of the
    // pair from it.
    comptes_ = choisi.isEmpty() ? std::vector<TObjCbComptes>{} : ComptesOfferts(dm_, choisi, liste_);
    const QSignalBlocker b(cbCpteLiaison);
    cbCpteLiaison->clear();
    for (const TObjCbComptes& c : comptes_)
        cbCpteLiaison->addItem(c.numero.trimmed() + QStringLiteral(" - ") + c.libelle.trimmed(),
                               QVariant::fromValue<qlonglong>(c.compteCgId));
    // Left with nothing chosen; callers that want the first account select it themselves.
    cbCpteLiaison->setCurrentIndex(-1);
}

void TfrmDetailCpteLiaison::cbEtablissementExit() {
    ChargerComptes();
    if (cbCpteLiaison->count() > 0) cbCpteLiaison->setCurrentIndex(0);
}

bool TfrmDetailCpteLiaison::ControlerEcran() {
    auto refus = [](QComboBox* c, const QString& message) {
        MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
        c->setFocus();
        return false;
    };
    if (cbEtablissement->currentText().trimmed().isEmpty())
        return refus(cbEtablissement, QStringLiteral("Vous devez sélectionner un établissement"));
    if (!ControleCompteCombo(cbEtablissement)) {
        cbEtablissement->setFocus();
        return false;
    }
    if (cbCpteLiaison->currentText().trimmed().isEmpty())
        return refus(cbCpteLiaison, QStringLiteral("Vous devez sélectionner un compte"));
    if (!ControleCompteCombo(cbCpteLiaison)) {
        cbCpteLiaison->setFocus();
        return false;
    }
    // The items are found again from the visible text, since text typed in an editable combo need
    // not match its current index.
    const int ie = ChercherDansCombo(cbEtablissement, cbEtablissement->currentText().trimmed());
    const int ic = ChercherDansCombo(cbCpteLiaison, cbCpteLiaison->currentText().trimmed());
    const QString etab = cbEtablissement->itemData(ie).toString();
    const qlonglong compte = cbCpteLiaison->itemData(ic).toLongLong();
    if (liste_.Contient(etab, compte))
        return refus(cbEtablissement,
                     QStringLiteral("Ce couple établissement/compte existe déjà dans la liste des comptes de liaison."));
    // The account offered for another establishment than the one now typed is not that establishment's.
    const auto it = std::find_if(comptes_.begin(), comptes_.end(),
                                 [&](const TObjCbComptes& c) { return c.compteCgId == compte; });
    if (it == comptes_.end() || etablissementChoisi() != etab) {
        // Reloading before the refusal lets the user choose again among the accounts of the
        // establishment on screen.
        ChargerComptes();
        return refus(cbCpteLiaison, QStringLiteral("Vous devez sélectionner un compte"));
    }
    TEtabCpte e;
    e.etablissementId = etab;
    e.compteCgId = compte;
    e.numero = it->numero;
    e.libelle = it->libelle;
    e.etat = TEtabCpte::Etat::Nouveau;
    liste_.Ajouter(e);
    return true;
}

void TfrmDetailCpteLiaison::BtSuivantClick() {
    if (!ControlerEcran()) return;
    // The callback is optional; calling an empty std::function would throw.
    if (rafraichirGrille) rafraichirGrille();
    // The list has just grown, so the accounts on offer are worked out again.
    ChargerComptes();
    // Several establishments keep the dialog open even with no account left here, since another
    // one may still have some to add.
    if (cbCpteLiaison->count() == 0 && cbEtablissement->count() == 1) {
        done(mrOk);
        return;
    }
    if (cbCpteLiaison->count() > 0) cbCpteLiaison->setCurrentIndex(0);
}

}  // namespace qor::ledrin::parameters
