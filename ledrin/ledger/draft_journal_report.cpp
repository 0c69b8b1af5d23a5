/*
 * Builds the printed draft journal: one detail line per row of the caller's dataset, then the
 * debit and credit totals. CreerBrouillard does all the layout; it takes the dataset's column
 * names from a TColonnesBrouillard and the wording from a TOptionsBrouillard, so one layout serves
 * both naming schemes. CreerBrouillardEcritures fills in the options for the list of entries and
 * calls it. The column constants place titles, cells and totals alike, which keeps amounts under
 * their headings. Nothing here opens or sorts the rows: the lines of a draft must arrive next to
 * one another.
 */
#include "ledrin/ledger/draft_journal_report.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "ledrin/ledger/accounting_entries.h"
#include "platform/db/dataset.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::ledger {

using report::Band;
using report::BandKind;
using report::RenderContext;

namespace {

// Column positions (mm) on an A4 portrait page with 10 mm margins: 190 mm of width.
struct Colonne {
    // Columns touch without a gap: each x is the previous x plus its width, for example 49.5 + 18
    // = 67.5, and the last one ends at 166 + 24 = 190. Widening one means taking the same width
    // from another and shifting those between.
    double x, largeur;
};
// The account columns wide enough for "CREDITEUR" on screen too; the label's gives the room.
constexpr Colonne kDate{0, 17}, kNumero{17, 15}, kCompteDebiteur{32, 17.5}, kCompteCrediteur{49.5, 18},
    kIntitule{67.5, 44.5}, kReference{112, 30}, kDebite{142, 24}, kCredite{166, 24};

QRectF rect(const Colonne& c, double y, double h) {
    return QRectF(c.x, y, c.largeur, h);
}

report::TextItem& titreColonne(Band& b, const QString& texte, const Colonne& c, double y) {
    auto& t = b.addText(texte, rect(c, y, 4));
    t.setBold(true);
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return t;
}

}  // namespace


// The names are given by position, so their order must stay that of the members: draft number,
// line, date, account, label, reference, debit, credit.
TColonnesBrouillard TColonnesBrouillard::Liste() {
    return {QStringLiteral("Numero"), QStringLiteral("NumLigne"),  QStringLiteral("DateSaisie"),
            QStringLiteral("Compte"), QStringLiteral("LibCompte"), QStringLiteral("Reference"),
            QStringLiteral("Debit"),  QStringLiteral("Credit")};
}

// The same eight roles in the same order, for a dataset with upper-case column names.
TColonnesBrouillard TColonnesBrouillard::Validation() {
    return {QStringLiteral("NUMERO_BROUILLARD"),
            QStringLiteral("NUMERO_LIGNE"),
            QStringLiteral("DATE_SAISIE"),
            QStringLiteral("NUMERO_COMPTE"),
            QStringLiteral("LIBELLE"),
            QStringLiteral("REFERENCE"),
            QStringLiteral("DEBIT"),
            QStringLiteral("CREDIT")};
}

std::unique_ptr<report::Report> CreerBrouillard(db::Dataset& lignes, const TColonnesBrouillard& colonnes,
                                                const TOptionsBrouillard& options,
                                                const TEntetePage& entete) {
    // Only 'I' selects the wording for inactive values; any other character gives the general one.
    // The page heading does not follow this flag: it comes from options.titre, so the caller has
    // to keep the two in agreement.
    const bool inactives = options.valeurs == QLatin1Char('I');
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->setDocumentName(inactives ? QStringLiteral("Brouillard valeurs inactives")
                                 : QStringLiteral("Brouillard valeurs generales"));
    r->setTitle(inactives ? QStringLiteral("Aperçu avant impression du brouillard des valeurs inactives")
                          : QStringLiteral("Aperçu avant impression du brouillard des valeurs générales"));
    QFont police = r->defaultFont();
    police.setPointSizeF(7.5);
    r->setDefaultFont(police);
    r->setPrintDate(entete.dateTravail);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));

    Band& entetePage = AjouterEntetePage(*r, entete, options.titre, options.exercice);
    entetePage.setHeight(34);
    // Headings on two lines use both positions, such as COMPTE over DEBITEUR; the others use the
    // first. The second line ends at 29 + 4 = 33, just above the rule at 33.5 and within the 34 mm
    // band.
    const double y1 = 25, y2 = 29;
    titreColonne(entetePage, QStringLiteral("DATE"), kDate, y1);
    titreColonne(entetePage, QStringLiteral("NUMERO"), kNumero, y1);
    titreColonne(entetePage, QStringLiteral("COMPTE"), kCompteDebiteur, y1);
    titreColonne(entetePage, QStringLiteral("DEBITEUR"), kCompteDebiteur, y2);
    titreColonne(entetePage, QStringLiteral("COMPTE"), kCompteCrediteur, y1);
    titreColonne(entetePage, QStringLiteral("CREDITEUR"), kCompteCrediteur, y2);
    titreColonne(entetePage, options.intituleCompte, kIntitule, y1);
    titreColonne(entetePage, QStringLiteral("REFERENCE"), kReference, y1);
    titreColonne(entetePage, QStringLiteral("MONTANT"), kDebite, y1);
    titreColonne(entetePage, QStringLiteral("DEBITE"), kDebite, y2);
    titreColonne(entetePage, QStringLiteral("MONTANT"), kCredite, y1);
    titreColonne(entetePage, QStringLiteral("CREDITE"), kCredite, y2);
    entetePage.addLine(QLineF(0, 33.5, 190, 33.5));

    // A new draft number starts a new group, and keeping the group together avoids splitting an
    // entry between two pages.
    auto& groupe = r->addGroup(QStringLiteral("Brouillard"), colonnes.numero);
    groupe.setKeepTogether(true);

    const QString masque = MasqueMontantEdition();
    Band& detail = r->addBand(BandKind::Detail);
    detail.setHeight(4);
    auto& date = detail.addField(colonnes.date, rect(kDate, 0, 4), entete.formatDate);
    date.setSuppressRepeated(true);
    // The draft number on the entry's first line only; its line number on every line.
    auto& numero = detail.addField(colonnes.numero, QRectF(kNumero.x, 0, 8, 4));
    numero.setSuppressRepeated(true);
    numero.setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The lambdas stay in the report after this function returns, when colonnes may be gone, so
    // they capture copies of the names.
    const QString colLigne = colonnes.ligne;
    detail.addComputed(
        [colLigne](const RenderContext& c) -> report::ComputedValue {
            return QStringLiteral(".") + c.text(colLigne);
        },
        QRectF(kNumero.x + 8, 0, 7, 4));
    const QString colCompte = colonnes.compte, colDebit = colonnes.debit, colCredit = colonnes.credit;
    // A null amount, not a zero one, decides the side: account 512 with a debit of 100 and a null
    // credit appears in the debtor column only. A debit of 0 still shows the account here.
    detail.addComputed(
        [colCompte, colDebit](const RenderContext& c) -> report::ComputedValue {
            return c.isNull(colDebit) ? QString() : c.text(colCompte).trimmed();
        },
        rect(kCompteDebiteur, 0, 4));
    detail.addComputed(
        [colCompte, colCredit](const RenderContext& c) -> report::ComputedValue {
            return c.isNull(colCredit) ? QString() : c.text(colCompte).trimmed();
        },
        rect(kCompteCrediteur, 0, 4));
    detail.addField(colonnes.libelle, rect(kIntitule, 0, 4));
    detail.addField(colonnes.reference, rect(kReference, 0, 4));
    // Amounts from the exact values of the rows, formatted with the amount picture.
    for (const auto& [col, pos] : {std::pair{colDebit, kDebite}, std::pair{colCredit, kCredite}}) {
        // The lambda captures this plain copy because a structured binding cannot be captured
        // before C++20. Declared inside the loop, it gives each amount column its own name.
        const QString champ = col;
        auto& montant = detail.addComputed(
            [champ](const RenderContext& c) -> report::ComputedValue {
                if (c.isNull(champ)) return QString();
                return c.currency(champ);
            },
            rect(pos, 0, 4), masque);
        montant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }

    // The name given here is how the summary band finds the sum again, so both spellings must
    // match.
    r->addSum(QStringLiteral("TotalDebit"), colDebit);
    r->addSum(QStringLiteral("TotalCredit"), colCredit);
    Band& resume = r->addBand(BandKind::Summary);
    resume.setHeight(14);
    resume.addLine(QLineF(0, 1, 190, 1));
    auto& libDebit = resume.addText(QStringLiteral("TOTAL DEBIT"), QRectF(kReference.x, 3, 30, 4.5));
    libDebit.setBold(true);
    // Each total stands in the column of its amounts but on its own line, at 3 and 8 mm, beside
    // its label. The lower one ends at 12.5 mm, inside the 14 mm band.
    auto& totalDebit = resume.addVariable(QStringLiteral("TotalDebit"), report::VariableView::Current,
                                          rect(kDebite, 3, 4.5), masque);
    totalDebit.setAlignment(Qt::AlignRight | Qt::AlignTop);
    totalDebit.setBold(true);
    auto& libCredit = resume.addText(QStringLiteral("TOTAL CREDIT"), QRectF(kReference.x, 8, 30, 4.5));
    libCredit.setBold(true);
    auto& totalCredit = resume.addVariable(QStringLiteral("TotalCredit"), report::VariableView::Current,
                                           rect(kCredite, 8, 4.5), masque);
    totalCredit.setAlignment(Qt::AlignRight | Qt::AlignTop);
    totalCredit.setBold(true);
    return r;
}

// The argument valeurs chooses titles and filters nothing: the list query must already hold
// entries of that kind. Options not set here, such as exercice and intituleCompte, keep the
// defaults of TOptionsBrouillard.
std::unique_ptr<report::Report> CreerBrouillardEcritures(TdmEcritures& ecritures, QChar valeurs,
                                                         const TEntetePage& entete) {
    TOptionsBrouillard options;
    options.valeurs = valeurs;
    options.titre = valeurs == QLatin1Char('I')
                        ? QStringLiteral("BROUILLARD DES ECRITURES DES VALEURS INACTIVES")
                        : QStringLiteral("BROUILLARD DES ECRITURES DES VALEURS GENERALES");
    return CreerBrouillard(ecritures.QueryListeEcritures(), TColonnesBrouillard::Liste(), options, entete);
}

}  // namespace qor::ledrin::ledger
