#include "ledrin/cash_office_rights/ui/nature_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include "framework/business_objects_cash_office.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "platform/text/formats.h"

namespace qor::ledrin::cash_office_rights {

namespace {

template <class Liste>
void autres(const Liste& l, std::vector<AutreNature>& out) {
    for (int i = 0; i < l.Count(); ++i) {
        const auto& n = l.Nature(i);
        out.push_back({n.CODE(), n.Compte() ? n.Compte()->NUMERO() : QString(), n.UTILISABLE() == QLatin1Char('O'),
                       n.Etat() == isDeleted});
    }
}

}  // namespace

TfrmDetailNature::TfrmDetailNature(TdmMain& dm, THabilVavuv& habilitation, GenreNature genre, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm), h_(habilitation), genre_(genre) {
    const bool depense = genre == GenreNature::Depense;
    setWindowTitle(depense ? QString::fromUtf8("Ajout d'une nature de dépenses.") : QStringLiteral("Ajout d'une nature de recettes"));
    auto* f = new QFormLayout(this);
    cbCompte = new QComboBox(this);
    cbCompte->setEditable(true);
    edCode = new QLineEdit(this);
    edCode->setMaxLength(10);
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(60);
    edMontantMax = new QLineEdit(this);
    f->addRow(QStringLiteral("Compte"), cbCompte);
    f->addRow(QStringLiteral("Code"), edCode);
    f->addRow(QString::fromUtf8("Libellé"), edLibelle);
    if (depense) f->addRow(QString::fromUtf8("Montant maximum par opération"), edMontantMax);
    else edMontantMax->hide();
    edMontantMax->setText(MontantToStr(MaxNatureDepense));
    comptes_ = dm_.ComptesAutorises(genre, h_.Etablissement().ETABLISSEMENT_ID);
    for (const auto& c : comptes_) cbCompte->addItem(c.numero + QStringLiteral(" - ") + c.libelle, c.id);
    cbCompte->setCurrentIndex(-1);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    f->addRow(boutons);
    connect(boutons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, guarded([this] {
                if (btOKClick()) accept();
            }));
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TfrmDetailNature::btOKClick() {
    const bool depense = genre_ == GenreNature::Depense;
    // The account is the chosen line's, or the number typed.
    QString numero = cbCompte->currentText().trimmed();
    const CompteCandidat* choisi = nullptr;
    for (const auto& c : comptes_)
        if (c.numero + QStringLiteral(" - ") + c.libelle == cbCompte->currentText() || c.numero == numero) choisi = &c;
    if (choisi) numero = choisi->numero;
    std::vector<CompteNature> offerts;
    for (const auto& c : comptes_) offerts.push_back({c.numero, true});
    std::vector<AutreNature> liste;
    if (depense) autres(h_.NaturesDepenses(), liste);
    else autres(h_.NaturesRecettes(), liste);
    SaisieNature s;
    s.genre = genre_;
    s.numeroCompte = numero;
    s.code = edCode->text();
    s.libelle = edLibelle->text();
    s.maximum = edMontantMax->text().remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    const QString etab = h_.Etablissement().ETABLISSEMENT_ID;
    const long long id = h_.ID().toLongLong();
    const ResultatNature r = ControlerNature(
        s, offerts, liste, MaxNatureDepense,
        [&](const QString& n) { return dm_.CompteUtilise(genre_, etab, n, id > 0 ? id : -1); },
        [&](const QString& c) { return dm_.IsNatureSupprimee(genre_, c); });
    if (!r.Ok()) {
        if (avertir_) avertir_(r.message, r.texte);
        else MessageDlgQOR(r.message ? main_.GetMessageTexte(r.message) : r.texte, mtWarning, mbOKOnly, 0);
        return false;
    }
    if (!choisi) return false;  // a number no line offers was refused above as not authorised
    const auto remplir = [&](TNatureRegie& n) {
        n.Compte()->SetID(choisi->id);
        n.SetCODE(s.code.trimmed().toUpper());
        n.SetLIBELLE(s.libelle.trimmed());
        n.SetUTILISABLE(QLatin1Char('O'));
    };
    if (depense) {
        TNatureDepense& n = h_.NaturesDepenses().AddNature();
        remplir(n);
        n.SetMONTANT_MAX(readNumber(s.maximum).value_or(Currency()));
    } else {
        remplir(h_.NaturesRecettes().AddNature());
    }
    return true;
}

}  // namespace qor::ledrin::cash_office_rights
