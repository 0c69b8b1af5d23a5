/*
 * Turns the rows of BenefPourPrint into a table of ready-made strings, then lays out a report over
 * that table. All formatting of accounts, modes and amounts is done while the table is filled, so
 * the bands merely place fields by column name. A beneficiary's block is a group header and its
 * payees are detail rows, which works because the query keeps the rows of one beneficiary
 * together. Whether one establishment is chosen decides both the turnover columns and the width
 * left to the bank account.
 */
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
// A null column reads as an empty string and padding is cut, so the callers can test for emptiness
// without a separate null check.
QString t(db::Query& q, const char* champ) {
    db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

// The bank account as printed, account then bank: RIB and bank name for "N", IBAN and BIC for "O",
// nothing otherwise.
std::pair<QString, QString> compte(const QString& sepa, const QString& rib, const QString& domiciliation,
                                   const QString& iban, const QString& bic, int modeBenef, QChar zone) {
    if (sepa == QLatin1String("O")) return {FormaterIBAN(iban).trimmed(), bic};
    // The same rule as FormaterRibSelonMode, with one more case: an empty RIB stays empty and is
    // not sent to the formatter. The || operators bind before the ?:, so any one of the three
    // conditions keeps the RIB as stored.
    if (sepa == QLatin1String("N"))
        return {zone == QLatin1Char('E') || modeBenef == 99 || rib.isEmpty() ? rib : FormaterRIB(rib), domiciliation};
    return {};
}

// A mode id of 0 prints nothing, not even its label.
QString mode(int id, const QString& libelle) { return id ? QString::number(id) + QLatin1Char(' ') + libelle : QString(); }

// The columns (mm from the left margin): each value prints under its heading. The town shares its
// column with the mode, under it, so that the mode's id and label ("3 VIREMENT AU TRESOR") and a town
// of some twenty letters hold whole; an IBAN takes the bank column's width.
constexpr double xEtab = 0, xNumero = 18, xRaison = 29, xCp = 53, xVille = 63, xMode = 63, xCompte = 94, xCa = 141,
                 xCa443 = 163, xCaAutre = 184, xFin = 197;

}  // namespace

// Works in two stages: the query is read to its end into the table, then the bands are built. An
// empty result returns before any report is created, so the caller must test the pointer before
// previewing or printing.
std::unique_ptr<report::Report> CreerListeBeneficiaires(TdmBeneficiaire& dm, const TEntetePage& entete,
                                                        const TImpressionBeneficiaires& choix) {
    auto q = dm.BenefPourPrint(choix.etablissement, choix.selection, choix.tri, choix.destinataires);
    if (q->IsEmpty()) return nullptr;
    // With one establishment the account column runs from 94 to 141 mm and three turnover columns
    // follow; without, it runs on to 197 mm. The headings and the values each test this flag and
    // must agree.
    const bool unEtab = !choix.etablissement.isEmpty();
    // The values passed to addRow below follow this order exactly, 18 of them; a column added or
    // moved here has to be added or moved there as well.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("BENEF"), QStringLiteral("ETAB"), QStringLiteral("NUMERO"), QStringLiteral("RAISON"),
        QStringLiteral("ADRESSE"), QStringLiteral("CP"), QStringLiteral("VILLE"), QStringLiteral("MODE"),
        QStringLiteral("COMPTE"), QStringLiteral("BANQUE"), QStringLiteral("CA_ORDO"), QStringLiteral("CA_443"),
        QStringLiteral("CA_AUTRE"), QStringLiteral("DEST"), QStringLiteral("DEST_VILLE"), QStringLiteral("DEST_MODE"),
        QStringLiteral("DEST_COMPTE"), QStringLiteral("DEST_BANQUE")});
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->FieldByName(QStringLiteral("BENEFICIAIRE_PAIEMENT_ID")).AsLargeInt();
        const int modeBenef = q->FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger();
        const auto [cpt, banque] = compte(t(*q, "SEPA"), t(*q, "RIB"), t(*q, "DOMICILIATION"), t(*q, "IBAN"),
                                          t(*q, "BIC"), modeBenef, choix.zone);
        // The trim also removes the two-space separator when one of the two address lines is
        // empty.
        const QString adresse =
            QStringList{t(*q, "ADRESSE1"), t(*q, "ADRESSE2")}.join(QStringLiteral("  ")).trimmed();
        // Blank turnovers keep the row at its full number of columns when no single establishment
        // is chosen.
        QStringList ca{QString(), QString(), QString()};
        if (unEtab)
            ca = {MontantToStr(q->FieldByName(QStringLiteral("CA_ORDO")).AsCurrency()),
                  MontantToStr(dm.CASansOrdoPourCptes443(id, t(*q, "ETABLISSEMENT_ID"))),
                  MontantToStr(dm.CASansOrdoPourAutresCptes(id, t(*q, "ETABLISSEMENT_ID")))};
        QStringList dest{QString(), QString(), QString(), QString(), QString()};
        // The outer join gives a beneficiary without a payee a null name, read here as empty; its
        // DEST columns then stay blank, and the blank name is what hides the detail band at print
        // time.
        if (choix.destinataires && !t(*q, "RAISON_SOCIALE_DEST").isEmpty()) {
            const auto [cptDest, banqueDest] =
                compte(t(*q, "SEPA_DEST"), t(*q, "RIB_DEST"), t(*q, "DOMICILIATION_DEST"), t(*q, "IBAN_DEST"),
                       t(*q, "BIC_DEST"), modeBenef, choix.zone);
            dest = {t(*q, "RAISON_SOCIALE_DEST"), t(*q, "VILLE_DEST"),
                    mode(q->FieldByName(QStringLiteral("MODE_PAIEMENT_DEST")).AsInteger(), t(*q, "LIBELLE_DEST")),
                    cptDest, banqueDest};
        }
        source->addRow({QString::number(id), t(*q, "ETABLISSEMENT_ID"), t(*q, "NUMERO"), t(*q, "RAISON_SOCIALE"),
                        adresse, t(*q, "CODE_POSTAL"), t(*q, "VILLE"), mode(modeBenef, t(*q, "LIBELLE")), cpt, banque,
                        ca[0], ca[1], ca[2], dest[0], dest[1], dest[2], dest[3], dest[4]});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de la liste des bénéficiaires"));
    r->setDocumentName(QStringLiteral("Beneficiaires"));
    // On an A4 portrait sheet, 210 mm less two margins of 6.35 leaves 197.3 mm, just enough for
    // xFin at 197.
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("BENEFICIAIRES"), QStringLiteral("Exercice "),
                                TStyleEntete::AcademieDe);
    // Height of the next free line under the common heading. With an establishment and a filter it
    // goes from 22 to 30, and the band ends at 39; with no establishment it stays at 22 and the
    // band ends at 31.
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
    // The headings a size smaller than the values, so that eleven columns hold on a portrait page.
    auto titre = [&h, y](const QString& texte, double x, double fin, int ligne = 0, bool droite = false) {
        auto& e = h.addText(texte, QRectF(x, y + 4 * ligne, fin - x, 4));
        e.setBold(true);
        e.setPointSize(6);
        if (droite) e.setAlignment(Qt::AlignRight);
    };
    titre(QStringLiteral("Etablissement"), xEtab, xNumero);
    titre(L("Numéro"), xNumero, xRaison);
    // Runs over the address and postcode columns, whose own headings stand on the second line.
    titre(QStringLiteral("Raison sociale"), xRaison, xMode);
    titre(QStringLiteral("Adresse"), xRaison, xCp, 1);
    titre(QStringLiteral("C.P."), xCp, xVille, 1);
    titre(QStringLiteral("Ville"), xVille, xCompte, 1);
    titre(QStringLiteral("Mode de paiement"), xMode, xCompte);
    titre(L("Coordonnées bancaires"), xCompte, unEtab ? xCa : xFin);
    if (unEtab) {
        titre(QStringLiteral("C.A. Ordonnateur"), xCa, xCa443, 0, true);
        titre(QStringLiteral("C.A. Compte 443"), xCa443, xCaAutre, 0, true);
        titre(QStringLiteral("C.A. autre"), xCaAutre, xFin, 0, true);
    }
    // Two heading lines of 4 mm and 1 mm of space.
    h.setHeight(y + 9);
    // A new header prints when the identifier changes from one row to the next. Rows of one
    // beneficiary must therefore be adjacent, which the ORDER BY of the query ensures.
    auto& g = r->addGroup(QStringLiteral("BENEF"), QStringLiteral("BENEF"));
    g.setKeepTogether(true);
    Band& gh = g.header();
    auto valeur = [](Band& b, const char* champ, double x, double fin, double haut, bool droite = false) {
        // A left-aligned value gives up 1 mm so as not to touch the next column: NUMERO, from 18
        // to 29, gets 10 mm. A right-aligned one keeps the full width and ends exactly under its
        // heading.
        auto& f = b.addField(QString::fromLatin1(champ), QRectF(x, haut, fin - x - (droite ? 0 : 1), 4));
        if (droite) f.setAlignment(Qt::AlignRight);
    };
    valeur(gh, "ETAB", xEtab, xNumero, 1);
    valeur(gh, "NUMERO", xNumero, xRaison, 1);
    valeur(gh, "RAISON", xRaison, xMode, 1);
    valeur(gh, "ADRESSE", xRaison, xCp, 5);
    valeur(gh, "CP", xCp, xVille, 5);
    valeur(gh, "VILLE", xVille, xCompte, 5);
    valeur(gh, "MODE", xMode, xCompte, 1);
    // The account on the first line, its bank (or BIC) under it: an IBAN takes the column's width.
    valeur(gh, "COMPTE", xCompte, unEtab ? xCa : xFin, 1);
    valeur(gh, "BANQUE", xCompte, unEtab ? xCa : xFin, 5);
    if (unEtab) {
        valeur(gh, "CA_ORDO", xCa, xCa443, 1, true);
        valeur(gh, "CA_443", xCa443, xCaAutre, 1, true);
        valeur(gh, "CA_AUTRE", xCaAutre, xFin, 1, true);
    }
    // The second line starts at 5 and is 4 mm high, so it ends at 9, inside the band.
    gh.setHeight(10);
    Band& d = r->addBand(BandKind::Detail);
    // The payee as its beneficiary: the name with the mode and account, the town with the bank under them.
    valeur(d, "DEST", xRaison + 3, xMode, 0);
    // Placed on the second line of the band, under the mode, since both start at 63 mm.
    valeur(d, "DEST_VILLE", xVille, xCompte, 4);
    valeur(d, "DEST_MODE", xMode, xCompte, 0);
    valeur(d, "DEST_COMPTE", xCompte, unEtab ? xCa : xFin, 0);
    valeur(d, "DEST_BANQUE", xCompte, unEtab ? xCa : xFin, 4);
    // A beneficiary without a payee, or a print without them, has no payee line.
    d.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(!e.value(QStringLiteral("DEST")).toString().isEmpty()); });
    // Holds the second line, which ends at 8 mm.
    d.setHeight(8.5);
    return r;
}

}  // namespace qor::ledrin::payments
