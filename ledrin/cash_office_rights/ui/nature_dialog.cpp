/*
 * Adds, modifies, shows or deletes one expense or receipt nature of an authorisation, directly on
 * its objects in memory. The constructor reads the permitted accounts once, and remplirComptes
 * reduces them to those still free each time the box is filled. OK compares the entries with the
 * other natures through ControlerNature and changes the objects only if that succeeds; Apply then
 * refills the box for another addition. The mode numbers steer all of this: 0 adds, 1 modifies, 2
 * shows, 3 deletes.
 */
#include "ledrin/cash_office_rights/ui/nature_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>

#include "framework/business_objects_cash_office.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "platform/text/formats.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// A template because the expense and receipt lists are different types with the same access
// methods. The edited nature is skipped so it cannot clash with itself; deleted ones are passed on
// with a flag, leaving the checks to decide what they count for.
template <class Liste>
void autres(const Liste& l, std::vector<AutreNature>& out, const TNatureRegie* edite) {
    for (int i = 0; i < l.Count(); ++i) {
        const auto& n = l.Nature(i);
        if (&n == edite) continue;
        out.push_back({n.CODE(), n.Compte() ? n.Compte()->NUMERO() : QString(), n.UTILISABLE() == QLatin1Char('O'),
                       n.Etat() == isDeleted});
    }
}

}  // namespace

// Short form for adding: mode 0, no nature and no service.
TfrmDetailNature::TfrmDetailNature(TdmMain& dm, THabilVavuv& habilitation, GenreNature genre, QWidget* parent)
    : TfrmDetailNature(dm, habilitation, genre, 0, nullptr, QString(), parent) {}

// Without a nature the mode falls back to 0, whatever was asked, so modes 1 to 3 can use nature_
// without testing it. For an expense the object passed must really be a TNatureDepense, as it is
// cast to that type further on.
TfrmDetailNature::TfrmDetailNature(TdmMain& dm, THabilVavuv& habilitation, GenreNature genre, int mode,
                                   TNatureRegie* nature, const QString& service, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm), h_(habilitation), genre_(genre), mode_(nature ? mode : 0), nature_(nature),
      service_(service) {
    const bool depense = genre == GenreNature::Depense;
    static const char* const recettes[] = {"Ajout d'une nature de recettes", "Modification d'une nature de recettes",
                                           "Visualisation d'une nature de recettes", "Suppression d'une nature de recettes"};
    static const char* const depenses[] = {"Ajout d'une nature de dépenses.", "Modification d'une nature de dépenses.",
                                           "Visualisation d'une nature de dépenses.", "Suppression d'une nature de dépenses."};
    setWindowTitle(QString::fromUtf8((depense ? depenses : recettes)[mode_ < 0 ? 0 : mode_ > 3 ? 3 : mode_]));
    auto* f = new QFormLayout(this);
    cbCompte = new QComboBox(this);
    BrancherRechercheCombo(cbCompte);
    edCode = new QLineEdit(this);
    edCode->setMaxLength(kLongueurCodeNature);
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(kLongueurLibelleNature);
    // Created for receipts too, though hidden, because btOKClick reads its text for both kinds.
    edMontantMax = new TNombreCurrency(this);
    edMontantMax->setObjectName(QStringLiteral("edMontantMax"));
    f->addRow(QStringLiteral("Compte"), cbCompte);
    f->addRow(QStringLiteral("Code"), edCode);
    f->addRow(QString::fromUtf8("Libellé"), edLibelle);
    if (depense) f->addRow(QString::fromUtf8("Maximum autorisé"), edMontantMax);
    else edMontantMax->hide();
    // A new expense starts from the general maximum; an existing one replaces it with its own
    // amount below.
    edMontantMax->setText(MontantToStr(MaxNatureDepense));
    comptes_ = dm_.ComptesAutorises(genre, h_.Etablissement().ETABLISSEMENT_ID);
    remplirComptes();
    btAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(mode_ == 2 ? QStringLiteral("&Fermer") : QStringLiteral("Annuler"), this);
    btAide = new QPushButton(QStringLiteral("Aide"), this);
    // Keeps Help from becoming the default button when it has the focus, so Enter does not open it
    // by that route.
    btAide->setAutoDefault(false);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (auto* b : {btAppliquer, btOK, btAnnuler, btAide}) boutons->addWidget(b);
    f->addRow(boutons);
    btAppliquer->setVisible(mode_ == 0);
    btAppliquer->setDefault(mode_ == 0);
    btOK->setVisible(mode_ != 2);
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (btOKClick()) accept();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliquerClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAide, &QPushButton::clicked, this, guarded([this] { ShowHelpContext(AideContexte()); }));
    if (nature_) {
        // The lines carry account identifiers, so the search goes by identifier. The nature's own
        // account is there if the permitted accounts include it, since remplirComptes does not
        // filter it out.
        if (nature_->Compte())
            for (int i = 0; i < cbCompte->count(); ++i)
                if (cbCompte->itemData(i).toString() == nature_->Compte()->ID()) cbCompte->setCurrentIndex(i);
        edCode->setText(nature_->CODE());
        edLibelle->setText(nature_->LIBELLE());
        if (depense) edMontantMax->setText(MontantToStr(static_cast<TNatureDepense*>(nature_)->MONTANT_MAX()));
    }
    // The account is fixed once the nature exists; its code can change until the nature has been
    // transferred ('O').
    if (mode_ == 1) {
        cbCompte->setEnabled(false);
        edCode->setEnabled(nature_->TRANSFERE() != QLatin1Char('O'));
    } else if (mode_ >= 2) {
        for (QWidget* w : {static_cast<QWidget*>(cbCompte), static_cast<QWidget*>(edCode),
                           static_cast<QWidget*>(edLibelle), static_cast<QWidget*>(edMontantMax)})
            w->setEnabled(false);
    }
}

// Starts again from the full list each time, so an account released or taken since the last call
// is treated by its present state.
void TfrmDetailNature::remplirComptes() {
    const bool depense = genre_ == GenreNature::Depense;
    // An account a nature of the authorisation holds is not offered again, but for the edited one's.
    const auto tenu = [&](const QString& id) {
        // One generic function serves both list types. A deleted or unusable nature no longer
        // holds its account, which can then be offered again.
        const auto cherche = [&](const auto& liste) {
            for (int i = 0; i < liste.Count(); ++i) {
                const auto& n = liste.Nature(i);
                if (&n != nature_ && n.Etat() != isDeleted && n.UTILISABLE() == QLatin1Char('O') && n.Compte() &&
                    n.Compte()->ID() == id)
                    return true;
            }
            return false;
        };
        return depense ? cherche(h_.NaturesDepenses()) : cherche(h_.NaturesRecettes());
    };
    std::vector<CompteNature> tous;
    for (const auto& c : comptes_) tous.push_back({c.numero, true});
    // A null character must give an empty zone; turned directly into a string it would be one
    // character long.
    const QString zone = CodeMetropole.isNull() ? QString() : QString(CodeMetropole);
    QSet<QString> permis;
    // Zone and service narrow the choice for expenses only; for receipts the whole list passes.
    for (const auto& p : depense ? ComptesOfferts(tous, zone, service_) : tous) permis.insert(p.numero);
    cbCompte->clear();
    for (const auto& c : comptes_) {
        const bool ok = permis.contains(c.numero);
        // The account of the edited nature stays in the box even if the filter would drop it;
        // without that line the constructor could not select it.
        const bool propre = nature_ && nature_->Compte() && nature_->Compte()->ID() == c.id;
        if (propre || (ok && !tenu(c.id))) cbCompte->addItem(c.numero + QStringLiteral(" - ") + c.libelle, c.id);
    }
    // Adding lines to an empty box selects the first one; this leaves the choice to the user.
    cbCompte->setCurrentIndex(-1);
}

// True tells the caller that the dialog may close, false that it stays open. Nothing is written to
// the objects before the checks have passed.
bool TfrmDetailNature::btOKClick() {
    const bool depense = genre_ == GenreNature::Depense;
    if (mode_ == 2) return false;
    if (mode_ == 3) {
        // Nothing was typed: the entry checks have nothing to say (a maximum the constant has
        // since gone below must not keep a nature from being withdrawn).
        if (MessageDlgQOR(main_.GetMessageTexte(depense ? 293 : 292), mtConfirmation, mbYesNo, 0) == mrYes) {
            // A transferred nature is made unusable as well as marked deleted; one never
            // transferred only gets the mark.
            if (nature_->TRANSFERE() == QLatin1Char('O')) nature_->SetUTILISABLE(QLatin1Char('N'));
            nature_->SetEtat(isDeleted);
        }
        // Answering No also closes the dialog, with the nature unchanged.
        return true;
    }
    // The account is the chosen line's, or the number typed.
    QString numero = cbCompte->currentText().trimmed();
    const CompteCandidat* choisi = nullptr;
    // Accepts the whole line or the number alone: "6064 - Fournitures" and "6064" lead to the same
    // account. The full list is searched, including accounts the box left out.
    for (const auto& c : comptes_)
        if (c.numero + QStringLiteral(" - ") + c.libelle == cbCompte->currentText() || c.numero == numero) choisi = &c;
    if (choisi) numero = choisi->numero;
    std::vector<CompteNature> offerts;
    for (const auto& c : comptes_) offerts.push_back({c.numero, true});
    std::vector<AutreNature> liste;
    if (depense) autres(h_.NaturesDepenses(), liste, nature_);
    else autres(h_.NaturesRecettes(), liste, nature_);
    SaisieNature s;
    s.genre = genre_;
    s.ajout = mode_ == 0;
    s.numeroCompte = numero;
    s.code = edCode->text();
    s.libelle = edLibelle->text();
    // Blanks used to group the digits are removed here, since this same text goes to the checks
    // and then to readNumber.
    s.maximum = edMontantMax->text().remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (nature_) {
        s.codeActuel = nature_->CODE();
        s.numeroCompteActuel = nature_->Compte() ? nature_->Compte()->NUMERO() : QString();
    }
    const QString etab = h_.Etablissement().ETABLISSEMENT_ID;
    const long long id = h_.ID().toLongLong();
    // The two lookups are handed over as functions, so ControlerNature decides whether and when
    // they run. The authorisation's identifier becomes -1 when it is empty or not above zero.
    const ResultatNature r = ControlerNature(
        s, offerts, liste, MaxNatureDepense,
        [&](const QString& n) { return dm_.CompteUtilise(genre_, etab, n, id > 0 ? id : -1); },
        [&](const QString& c) { return dm_.IsNatureSupprimee(genre_, c); });
    if (!r.Ok()) {
        // Back to the field to correct, its text selected, before the message is read.
        QLineEdit* champ = r.champ == ChampNature::Compte    ? cbCompte->lineEdit()
                           : r.champ == ChampNature::Code    ? edCode
                           : r.champ == ChampNature::Libelle ? edLibelle
                           : r.champ == ChampNature::Maximum ? static_cast<QLineEdit*>(edMontantMax)
                                                             : nullptr;
        if (champ) {
            (r.champ == ChampNature::Compte ? static_cast<QWidget*>(cbCompte) : champ)->setFocus();
            champ->selectAll();
        }
        // A handler in avertir_ replaces the message box. Otherwise a number goes to the
        // catalogue, and 0 means the wording is in r.texte.
        if (avertir_) avertir_(r.message, r.texte);
        else if (r.message) main_.GetMessage(r.message);  // shown as the catalogue gives its kind
        else MessageDlgQOR(r.texte, mtWarning, mbOKOnly, 0);
        return false;
    }
    // Adding copies the account from choisi, so a null one must not get past this point. Modifying
    // a receipt may go on without it, as its account is not touched.
    if (!choisi && (mode_ == 0 || depense)) return false;  // a number no line offers was refused above
    const Currency maximum = readNumber(s.maximum).value_or(Currency());
    if (mode_ == 1) {
        if (choisi && depense && nature_->Compte() && nature_->Compte()->ID() != choisi->id) {
            nature_->Compte()->SetID(choisi->id);
            nature_->Compte()->SetNUMERO(choisi->numero);
            nature_->Compte()->SetLIBELLE(choisi->libelle);
        }
        // Codes are stored trimmed and in capitals, so " ab1 " becomes "AB1"; the label keeps its
        // case.
        nature_->SetCODE(s.code.trimmed().toUpper());
        nature_->SetLIBELLE(s.libelle.trimmed());
        if (depense) static_cast<TNatureDepense*>(nature_)->SetMONTANT_MAX(maximum);
        return true;
    }
    // Takes the base type so that it can fill a nature of either list. It expects choisi to be set
    // and the new nature to have an account object already.
    const auto remplir = [&](TNatureRegie& n) {
        n.Compte()->SetID(choisi->id);
        n.Compte()->SetNUMERO(choisi->numero);
        n.Compte()->SetLIBELLE(choisi->libelle);
        n.SetCODE(s.code.trimmed().toUpper());
        n.SetLIBELLE(s.libelle.trimmed());
        n.SetUTILISABLE(QLatin1Char('O'));
    };
    // The nature joins the authorisation's list only now, so a refused entry leaves no half-filled
    // object there.
    if (depense) {
        TNatureDepense& n = h_.NaturesDepenses().AddNature();
        remplir(n);
        n.SetTRANSFERE(QLatin1Char('N'));
        n.SetMONTANT_MAX(maximum);
    } else {
        remplir(h_.NaturesRecettes().AddNature());
    }
    return true;
}

bool TfrmDetailNature::btAppliquerClick() {
    if (mode_ != 0 || !btOKClick()) return false;
    if (apresAppliquer) apresAppliquer();
    // Called after the addition, so the account just used is no longer offered. The maximum is not
    // reset and carries over to the next nature.
    remplirComptes();
    cbCompte->setEditText(QString());
    edCode->clear();
    edLibelle->clear();
    cbCompte->setFocus();
    return true;
}

}  // namespace qor::ledrin::cash_office_rights
