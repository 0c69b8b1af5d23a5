/*
 * Builds the printable balance as a landscape report and returns it to the caller without printing
 * it. The lines are first copied into an in-memory table, then the bands are laid out: page
 * header, column titles, a group per class with its header and total, the account lines and a
 * final total. One list of columns drives the titles, the sums, the lines and the totals, which
 * keeps them aligned. The two balances are not in the data: they are computed from each row's
 * debit and credit while the report renders. The group header and the line band share a flag that
 * decides whether a class lists its accounts.
 */
#include "ledrin/ledger/balance_report.h"
#include "framework/report_heading.h"

#include <memory>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::ledger {

using namespace report;

namespace {

// 297 mm less twice 6.35 mm leaves 284.3 mm, rounded down.
constexpr double kLargeur = 284.0;  // landscape A4 inside 6.35 mm margins
constexpr double kLigne = 4.5;

// A null champ marks a balance, computed from the row instead of read from a column. The suffix is
// joined to "cl" for the class sum and to "tot" for the grand sum, so it must be unique in the
// list.
struct Colonne {
    const char* champ;      // column of the lines
    const char* variable;   // suffix of the class and grand-total sums
};

QVariant montant(Currency c) { return QVariant::fromValue(c); }

std::unique_ptr<TableDataSource> source(const std::vector<TLigneImpression>& lignes, bool detail) {
    auto s = std::make_unique<TableDataSource>(QStringList{"classe", "compte", "Libelle", "debitBE", "CreditBE",
                                                           "debitOP", "creditOP", "debit", "credit"});
    for (const TLigneImpression& l : lignes) {
        // The total form prints the label behind the account number, its first column being 122 mm
        // wide; the detail form has only 42 mm there and prints the number alone.
        const QString compte = detail ? l.compte : l.compte + QStringLiteral(" - ") + l.libelle;
        // The values follow the order of the column names given above, and the bands find them by
        // those names, with their exact spelling.
        s->addRow({l.classe, compte, l.libelle, montant(l.debitBE), montant(l.creditBE), montant(l.debitOP),
                   montant(l.creditOP), montant(l.debit), montant(l.credit)});
    }
    return s;
}

// Works on the row being rendered, so the same function serves the printed lines and the sums.
Currency soldeLigne(const RenderContext& c, QChar type) {
    return TdmBalances::Solde(type, c.currency(QStringLiteral("debit")), c.currency(QStringLiteral("credit")));
}

TextItem& texte(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigne));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}

void enteteDePage(Report& r, QChar presentation, const TChoixImpression& choix, const TEntetePage& e) {
    Band& b = r.addBand(BandKind::PageHeader);
    // The last address line starts at 33.5 mm and is 4.5 mm high, which fills the band exactly.
    b.setHeight(38);
    TextItem& titre = texte(b, QStringLiteral("Balance ") + (presentation == QLatin1Char('D') ? QStringLiteral("(Détail)")
                                                                                             : QStringLiteral("(Total)")),
                            90, 0, 104, Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    // The item is created in all cases, with an empty text when no custom balance is chosen, so
    // its name can be looked up either way.
    TextItem& perso = texte(b, choix.balanceId == -1 ? QString() : QStringLiteral("Balance personnalisée : ") + choix.code,
                            90, 6, 104, Qt::AlignHCenter);
    perso.setName(QStringLiteral("TitrePerso"));
    texte(b, QStringLiteral("Ministère : ") + e.ministere, 0, 0, 88);
    texte(b, QStringLiteral("Académie :") + e.academie, 0, 5, 88);
    texte(b, QStringLiteral("Exercice :") + QString::number(e.exercice), 0, 10, 88);
    texte(b, QStringLiteral("Etablissement : ") + e.etablissementId, 0, 15, 88);
    texte(b, e.patronyme, 0, 20, 120);
    texte(b, e.adresse1, 0, 24.5, 120);
    texte(b, e.adresse2, 0, 29, 120);
    texte(b, e.codePostal + QLatin1Char(' ') + e.ville, 0, 33.5, 120);
    // The first one filled in wins: region, then department, then the local authority, which
    // prints without a prefix.
    const QString territoire = !e.region.isEmpty()        ? QStringLiteral("REGION : ") + e.region
                               : !e.departement.isEmpty() ? QStringLiteral("DEPARTEMENT : ") + e.departement
                                                          : e.collectivite;
    texte(b, territoire, 200, 10, 84, Qt::AlignRight);
    texte(b, QStringLiteral("Edité le : ") + e.DateTravailTexte(), 200, 0, 84, Qt::AlignRight);
    SystemItem& page = b.addSystem(SystemValue::PageNumber, QRectF(200, 5, 84, kLigne));
    page.setPrefix(QStringLiteral("Page : "));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
}

}  // namespace

std::unique_ptr<Report> CreerEtatBalance(const std::vector<TLigneImpression>& lignes, QChar valeurs,
                                         QChar presentation, const TChoixImpression& choix,
                                         const TEntetePage& entete) {
    // Any presentation other than 'D' gives the total form.
    const bool detail = presentation == QLatin1Char('D');
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Apercu/impression de la balance "));
    QString job = valeurs == QLatin1Char('I') ? QStringLiteral("Balance valeurs inactives")
                                              : QStringLiteral("Balance valeurs générales");
    job += detail ? QStringLiteral(" (détails)") : QStringLiteral(" (total)");
    // The code of the chosen balance joins the document name for the general values only.
    if (valeurs != QLatin1Char('I') && !choix.code.isEmpty()) job += QStringLiteral(" - ") + choix.code;
    r->setDocumentName(job);
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(source(lignes, detail));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;

    enteteDePage(*r, presentation, choix, entete);

    // Amount columns: the lines' own, then the two computed balances.
    const std::vector<Colonne> colonnes =
        detail ? std::vector<Colonne>{{"debitBE", "DBE"}, {"debitOP", "DOP"}, {"debit", "D"}, {"CreditBE", "CBE"},
                                      {"creditOP", "COP"}, {"credit", "C"}, {nullptr, "SD"}, {nullptr, "SC"}}
               : std::vector<Colonne>{{"debit", "D"}, {"credit", "C"}, {nullptr, "SD"}, {nullptr, "SC"}};
    // Both layouts end at the full width: 44 + 8 x 30 = 284 and 124 + 4 x 40 = 284. Adding a
    // column means changing these figures too.
    const double x0 = detail ? 44 : 124;
    const double w = detail ? 30 : 40;
    const auto x = [&](size_t i) { return x0 + w * static_cast<double>(i); };

    Band& titres = r->addBand(BandKind::ColumnHeader);
    titres.setHeight(11);
    // Matched to the columns by position, so both lists must change together.
    const QStringList libelles =
        detail ? QStringList{"Bilans Entrée", "Op. Exercice", "Total Exercice", "Bilans Entrée", "Op. Exercice",
                             "Total Exercice", "Solde débiteur", "Solde créditeur"}
               : QStringList{"Total débit", "Total Crédit", "Solde débiteur", "Solde créditeur"};
    if (detail) {
        // Each title spans three columns, the debit from 44 to 134 mm and the credit from 134 to
        // 224 mm; the two balances have none above them.
        texte(titres, QStringLiteral("Débit"), x(0), 0, 3 * w, Qt::AlignHCenter).setBold(true);
        texte(titres, QStringLiteral("Crédit"), x(3), 0, 3 * w, Qt::AlignHCenter).setBold(true);
    }
    for (size_t i = 0; i < colonnes.size(); ++i)
        texte(titres, libelles[static_cast<int>(i)], x(i), 5, w, Qt::AlignRight).setBold(true);
    titres.addLine(QLineF(0, 10.5, kLargeur, 10.5));

    // Class and grand sums of each column; the balances add each line's balances.
    for (const Colonne& c : colonnes) {
        const QString v = QString::fromLatin1(c.variable);
        if (c.champ) {
            // The reset names the group declared further down, so both must keep the same name;
            // the grand sum has no reset and runs through the whole report.
            r->addSum(QStringLiteral("cl") + v, QString::fromLatin1(c.champ)).resetOnGroup(QStringLiteral("classe"));
            r->addSum(QStringLiteral("tot") + v, QString::fromLatin1(c.champ));
        } else {
            const QChar type = v == QLatin1String("SD") ? QLatin1Char('D') : QLatin1Char('C');
            // The type is captured by value because the function runs at rendering, long after
            // this loop has ended.
            const auto f = [type](const RenderContext& ctx) { return soldeLigne(ctx, type); };
            r->addSum(QStringLiteral("cl") + v, f).resetOnGroup(QStringLiteral("classe"));
            r->addSum(QStringLiteral("tot") + v, f);
        }
    }

    // Nothing here sorts the lines: they must already come grouped by class.
    Group& g = r->addGroup(QStringLiteral("classe"), QStringLiteral("classe"));
    g.setNewPage(choix.sautPage);
    Band& entGroupe = g.header();
    entGroupe.setHeight(kLigne + 1);
    texte(entGroupe, QStringLiteral("Classe :"), 0, 0.5, 16).setBold(true);
    entGroupe.addField(QStringLiteral("classe"), QRectF(16, 0.5, 10, kLigne)).setBold(true);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.setHeight(kLigne);
    ligne.addField(QStringLiteral("compte"), QRectF(0, 0, x0 - 2, kLigne));
    for (size_t i = 0; i < colonnes.size(); ++i) {
        const QRectF rect(x(i), 0, w, kLigne);
        TextualItem* item = nullptr;
        if (colonnes[i].champ) {
            item = &ligne.addField(QString::fromLatin1(colonnes[i].champ), rect, masque);
        } else {
            const QChar type = QLatin1String(colonnes[i].variable) == QLatin1String("SD") ? QLatin1Char('D')
                                                                                         : QLatin1Char('C');
            item = &ligne.addComputed([type](const RenderContext& ctx) { return ComputedValue(soldeLigne(ctx, type)); },
                                      rect, masque);
        }
        item->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }

    // A class set to "Classe" prints as its total alone; "Comptes" and "Sélection" list the accounts.
    auto lister = std::make_shared<bool>(true);
    // Copied because the handler outlives this call, and choix is only a reference to the caller's
    // object. The flag is shared by pointer for the same reason, the two handlers keeping it
    // alive.
    const std::array<int, 8> options = choix.classes;
    entGroupe.setBeforePrint([lister, options](BandEvent& e) {
        // A class that is not a number reads as 0, falls outside 1 to 8 and leaves the flag alone.
        const int n = e.text(QStringLiteral("classe")).toInt();
        if (n >= 1 && n <= 8) {
            // Class 1 is at index 0. Options 1 and 4 list the accounts and 2 hides them; any other
            // value keeps what the previous class set, the flag being true at the start.
            const int o = options[static_cast<size_t>(n - 1)];
            if (o == 1 || o == 4) *lister = true;
            if (o == 2) *lister = false;
        }
        e.band().setVisible(*lister);
    });
    // Relies on the group header having set the flag for this class beforehand. The class total
    // has no such handler, so it still prints when the accounts are hidden.
    ligne.setBeforePrint([lister](BandEvent& e) { e.band().setVisible(*lister); });

    // A balance limited to one account shows neither class totals nor a grand total.
    const bool unCompte = choix.compteId >= 0;
    Band& pied = g.footer();
    pied.setHeight(kLigne + 2);
    pied.setVisible(!unCompte);
    pied.addLine(QLineF(x0, 0.3, kLargeur, 0.3));
    texte(pied, detail ? QStringLiteral("Total cl") : QStringLiteral("Total de la classe :"), 0, 1, detail ? 14 : 33)
        .setBold(true);
    pied.addField(QStringLiteral("classe"), QRectF(detail ? 14 : 33, 1, 10, kLigne)).setBold(true);
    for (size_t i = 0; i < colonnes.size(); ++i) {
        // The name is rebuilt from the same prefix and suffix as the sum declared above; a change
        // on one side must be made on the other.
        VariableItem& v = pied.addVariable(QStringLiteral("cl") + QLatin1String(colonnes[i].variable),
                                           VariableView::Current, QRectF(x(i), 1, w, kLigne), masque);
        v.setAlignment(Qt::AlignRight | Qt::AlignTop);
        v.setBold(true);
    }

    int imprimees = 0, retirees = 0;
    // Option 3 takes a class out of the printout. With two classes at 3, six are printed and two
    // removed.
    for (int o : choix.classes) {
        imprimees += o != 3 ? 1 : 0;
        retirees += o == 3 ? 1 : 0;
    }
    Band& resume = r->addBand(BandKind::Summary);
    resume.setHeight(kLigne + 3);
    // With a single printed class the grand total would only repeat the class total.
    resume.setVisible(!unCompte && imprimees >= 2);
    resume.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.4);
    // The total is called general only when no class was removed; otherwise its label says that it
    // covers the printed classes, shortened in the detail form to fit 42 mm.
    const QString total = retirees == 0 ? QStringLiteral("Total général")
                          : detail      ? QStringLiteral("Total cl édit.")
                                        : QStringLiteral("Total des classes éditées");
    texte(resume, total, 0, 1.5, x0 - 2).setBold(true);
    for (size_t i = 0; i < colonnes.size(); ++i) {
        VariableItem& v = resume.addVariable(QStringLiteral("tot") + QLatin1String(colonnes[i].variable),
                                             VariableView::Current, QRectF(x(i), 1.5, w, kLigne), masque);
        v.setAlignment(Qt::AlignRight | Qt::AlignTop);
        v.setBold(true);
    }
    return r;
}

}  // namespace qor::ledrin::ledger
