#include "ledrin/payments/beneficiaries_report.h"

#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
QString t(db::Query& q, const char* champ) {
    db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

// The bank account as printed: RIB and bank for "N", IBAN and BIC for "O", nothing otherwise.
QString compte(const QString& sepa, const QString& rib, const QString& domiciliation, const QString& iban,
               const QString& bic, int modeBenef, QChar zone) {
    if (sepa == QLatin1String("O")) return FormaterIBAN(iban).trimmed() + QStringLiteral("  ") + bic;
    if (sepa == QLatin1String("N")) {
        const QString r = zone == QLatin1Char('E') || modeBenef == 99 || rib.isEmpty() ? rib : FormaterRIB(rib);
        return r + QStringLiteral("  ") + domiciliation;
    }
    return QString();
}

}  // namespace

std::unique_ptr<report::Report> CreerListeBeneficiaires(TdmBeneficiaire& dm, const TEntetePage& entete,
                                                        const TImpressionBeneficiaires& choix) {
    auto q = dm.BenefPourPrint(choix.etablissement, choix.selection, choix.tri, choix.destinataires);
    if (q->IsEmpty()) return nullptr;
    const bool unEtab = !choix.etablissement.isEmpty();
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("BENEF"), QStringLiteral("LIGNE1"), QStringLiteral("LIGNE2"), QStringLiteral("CA"),
                    QStringLiteral("DEST")});
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->FieldByName(QStringLiteral("BENEFICIAIRE_PAIEMENT_ID")).AsLargeInt();
        const int mode = q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger();
        const QString ligne1 = t(*q, "ETABLISSEMENT_ID") + QStringLiteral("  ") + t(*q, "NUMERO") + QStringLiteral("  ") +
                               t(*q, "RAISON_SOCIALE") + QStringLiteral("  ") +
                               (mode ? QString::number(mode) + QLatin1Char(' ') + t(*q, "LIBELLE") : QString()) +
                               QStringLiteral("  ") +
                               compte(t(*q, "SEPA"), t(*q, "RIB"), t(*q, "DOMICILIATION"), t(*q, "IBAN"), t(*q, "BIC"),
                                      mode, choix.zone);
        const QString ligne2 = QStringList{t(*q, "ADRESSE1"), t(*q, "ADRESSE2"), t(*q, "CODE_POSTAL"), t(*q, "VILLE")}
                                   .join(QStringLiteral("  "))
                                   .trimmed();
        QString ca;
        if (unEtab)
            ca = MontantToStr(q->FieldByName(QStringLiteral("CA_ORDO")).AsCurrency()) + QStringLiteral("   ") +
                 MontantToStr(dm.CASansOrdoPourCptes443(id, t(*q, "ETABLISSEMENT_ID"))) + QStringLiteral("   ") +
                 MontantToStr(dm.CASansOrdoPourAutresCptes(id, t(*q, "ETABLISSEMENT_ID")));
        QString dest;
        if (choix.destinataires && !t(*q, "RAISON_SOCIALE_DEST").isEmpty()) {
            const int modeDest = q->FieldByName(QStringLiteral("MODE_PAIEMENT_DEST")).AsInteger();
            dest = t(*q, "RAISON_SOCIALE_DEST") + QStringLiteral("  ") + t(*q, "VILLE_DEST") + QStringLiteral("  ") +
                   (modeDest ? QString::number(modeDest) + QLatin1Char(' ') + t(*q, "LIBELLE_DEST") : QString()) +
                   QStringLiteral("  ") +
                   compte(t(*q, "SEPA_DEST"), t(*q, "RIB_DEST"), t(*q, "DOMICILIATION_DEST"), t(*q, "IBAN_DEST"),
                          t(*q, "BIC_DEST"), mode, choix.zone);
        }
        source->addRow({QString::number(id), ligne1, ligne2, ca, dest});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de la liste des bénéficiaires"));
    r->setDocumentName(QStringLiteral("Beneficiaires"));
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("BENEFICIAIRES"), QStringLiteral("Exercice "),
                                TStyleEntete::AcademieDe);
    double y = 22;
    if (unEtab) {
        h.addText(QStringLiteral("Etablissement : ") + choix.ligneEtablissement, QRectF(0, y, 190, 4));
        y += 4;
        const QString filtre = choix.selection == 2   ? QStringLiteral("Avec Ordonnancement")
                               : choix.selection == 3 ? QStringLiteral("Sans Ordonnancement")
                                                      : QString();
        if (!filtre.isEmpty()) {
            h.addText(filtre, QRectF(0, y, 190, 4));
            y += 4;
        }
    }
    h.addText(L("Etablissement  Numéro  Raison sociale  Mode de paiement  Coordonnées bancaires"), QRectF(0, y, 128, 4))
        .setBold(true);
    if (unEtab)
        h.addText(L("C.A. Ordonnateur  C.A. Compte 443  C.A. autre"), QRectF(128, y, 69, 4)).setBold(true);
    h.addText(QStringLiteral("  Adresse  C.P.  Ville"), QRectF(0, y + 4, 130, 4)).setBold(true);
    h.setHeight(y + 9);
    auto& g = r->addGroup(QStringLiteral("BENEF"), QStringLiteral("BENEF"));
    g.setKeepTogether(true);
    Band& gh = g.header();
    gh.addField(QStringLiteral("LIGNE1"), QRectF(0, 1, 128, 4));
    gh.addField(QStringLiteral("LIGNE2"), QRectF(4, 5, 124, 4));
    if (unEtab) gh.addField(QStringLiteral("CA"), QRectF(128, 1, 69, 4));
    gh.setHeight(10);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("DEST"), QRectF(10, 0, 187, 4));
    // A beneficiary without a payee, or a print without them, has no payee line.
    d.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(!e.value(QStringLiteral("DEST")).toString().isEmpty()); });
    d.setHeight(4.5);
    return r;
}

}  // namespace qor::ledrin::payments
