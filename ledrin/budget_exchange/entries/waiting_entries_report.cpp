// The print of the waiting entries: its query, one page or all of them, and the report on the
// suite's page header, grouped by kind with a total, sub-totals when sorted by account.
#include "ledrin/budget_exchange/entries/waiting_entries_report.h"

#include <algorithm>
#include <array>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "platform/db/query.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

namespace {

// The literals here hold accented French text, so they are decoded as UTF-8; read as Latin-1, the
// "é" of "Confirmée" would print as two wrong characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// Entry codes by page, 0 to 6, already quoted because partie() splices them as they stand into an
// IN (...) list. partie() does not check its index, and the loops in PreparerImpression stop at 7,
// so this table and those bounds must change together.
const char* const kCodesPage[] = {"'MD','AO','RG'", "'RV'", "'RC','RM','RE'", "'AR','AM','AE'",
                                  "'MR','RR'",      "'MX'", "'RX'"};

// The comparison is exact and case-sensitive, so an empty or unknown code matches nothing and
// falls to the caller's default branch.
bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

// One page's part of the print statement; its establishment parameter is named after the page.
QString partie(int selection, int tri, bool tousOnglets, int page) {
    // Two grouping keys for the report: k15 is the finer one, which carries the sub-totals, and
    // k16 the coarser one, whose value is printed in the kind's heading. They must agree with the
    // ORDER BY that PreparerImpression picks for the same sort, or rows of one group would be
    // scattered.
    QString k15, k16;
    if (tri == 1) {
        // Sorted by nature account: code MD, account 6061 and service 100 give k15 "MD6061100" and
        // k16 "MD6061". COALESCE is needed because CONCAT returns NULL as soon as one argument is
        // NULL.
        k15 = L("CONCAT(o.ECRCOD, COALESCE(nat.NUMERO, ''), COALESCE(o.SERVCODE, ''))");
        k16 = L("CONCAT(o.ECRCOD, COALESCE(nat.NUMERO, ''))");
    } else if (tri == 2 && page == 0 && !tousOnglets) {
        // Page 0 printed alone also splits the sub-totals by payment account. When the pages are
        // printed together this branch is skipped, so that page 0 follows the same keys and order
        // as the others.
        k15 = L("CONCAT(o.ECRCOD, COALESCE(lia.NUMERO, ''), COALESCE(pai.NUMERO, ''))");
        k16 = L("COALESCE(lia.NUMERO, '')");
    } else if (tri == 2) {
        k15 = L("CONCAT(o.ECRCOD, COALESCE(lia.NUMERO, ''))");
        k16 = L("o.ECRCOD");
    } else {
        // Without an account sort both keys are the code itself, so the inner groups coincide with
        // the kind's own group.
        k15 = k16 = L("o.ECRCOD");
    }
    // Selection 0 and unlisted values leave the filter empty and keep entries in whatever state.
    // Selection 3 treats NULL and the empty string alike, as entries still without an answer.
    QString etat;
    if (selection == 1) etat = L(" AND o.ETAT_ECRITURE IN ('RA','RC')");
    if (selection == 2) etat = L(" AND o.ETAT_ECRITURE = 'OK'");
    if (selection == 3) etat = L(" AND COALESCE(o.ETAT_ECRITURE, '') = ''");
    // The parts are joined by UNION ALL and sorted by column number, so the position of a column
    // is what counts: adding one in the middle would shift the ORDER BY lists and the t(n) reads
    // of the report. Column 17 is the page as a letter, page 0 giving 'A' and page 6 giving 'G',
    // and the parameter of page 3 is :etab3.
    return QStringLiteral(
               "SELECT o.SERVCODE AS COLUMN1, COALESCE(nat.NUMERO, '') AS COLUMN2, o.MONTANT AS COLUMN3, "
               "COALESCE(o.REFECRIT, '') AS COLUMN4, COALESCE(o.FRNCERT, '') AS COLUMN5, o.BORD AS COLUMN6, "
               "o.ECRCOD AS COLUMN7, COALESCE(o.ETAT_ECRITURE, '') AS COLUMN8, o.REJET AS COLUMN9, "
               "COALESCE(lia.NUMERO, '') AS COLUMN10, COALESCE(o.FGRSOC, '') AS COLUMN11, "
               "COALESCE(pai.NUMERO, '') AS COLUMN12, COALESCE(o.FTRSOC, '') AS COLUMN13, "
               "COALESCE(o.NORD, '') AS COLUMN14, %1 AS COLUMN15, %2 AS COLUMN16, '%3' AS COLUMN17, "
               "o.OPERATION_BUDGETAIRE_ID AS COLUMN18 FROM OPERATIONS_BUDGETAIRES o "
               "LEFT JOIN COMPTES_CG nat ON nat.COMPTE_CG_ID = o.COMPTE_PRISE_EN_CHARGE_ID "
               "LEFT JOIN COMPTES_CG lia ON lia.COMPTE_CG_ID = o.COMPTE_LIAISON_ID "
               "LEFT JOIN COMPTES_CG pai ON pai.COMPTE_CG_ID = o.COMPTE_PAIEMENT_ID "
               "WHERE o.ETSNUM = :etab%4 AND o.DATE_VALIDATION IS NULL AND o.ECRCOD IN (%5)%6")
        .arg(k15, k16, QString(QChar(QLatin1Char('A').unicode() + page)), QString::number(page),
             QLatin1String(kCodesPage[page]), etat);
}

}  // namespace

// Must run before CreerEtatEcrituresAttente, which reads the rows this query leaves open. A page
// outside 0 to 6, such as -1, means all seven pages.
void TdmVisuEcritureAttente::PreparerImpression(int selection, int tri, int page) {
    QStringList parties;
    QString ordre;
    if (page >= 0 && page <= 6) {
        parties << partie(selection, tri, false, page);
        // Page letter and code come first, then the columns that make up the keys: 2 (nature) and
        // 1 (service) for sort 1, 10 (liaison) and 12 (payment) for sort 2 on page 0. Equal keys
        // thus arrive next to each other. The id in column 18 separates entries that tie on the
        // columns before it.
        if (tri == 1) ordre = L(" ORDER BY 17, 7, 2, 1, 5, 14, 18");
        else if (tri == 2 && page == 0) ordre = L(" ORDER BY 17, 7, 10, 12, 4, 18");
        else if (tri == 2) ordre = L(" ORDER BY 17, 7, 10, 4, 18");
        else ordre = L(" ORDER BY 17, 7, 18, 4");
    } else {
        // Every page, a part each: a page without entry adds no row.
        for (int p = 0; p < 7; ++p) parties << partie(selection, tri, true, p);
        if (tri == 1) ordre = L(" ORDER BY 17, 7, 2, 1, 5, 14, 18");
        else if (tri == 2) ordre = L(" ORDER BY 17, 7, 10, 4, 18");
        else ordre = L(" ORDER BY 17, 7, 18, 4");
    }
    db::Query& q = *impression_;
    // The same query object serves each print, so it is closed before its statement is replaced.
    q.Close();
    q.SetSQL(parties.join(L(" UNION ALL ")) + ordre);
    // A single-page statement holds one of the seven parameters, so those not found are skipped.
    for (int p = 0; p < 7; ++p)
        if (db::Param* e = q.FindParam(QStringLiteral("etab%1").arg(p))) e->SetAsString(ctx_.etablissementId);
    q.Open();
}

// Adds the plural ending to the selection's text. For selections 1 and 2, pages 2 to 6 take "es"
// and other values, negative ones included, take "s": "Rejeté" would give "Rejetés" on page 1 and
// "Rejetées" on page 3. Selection 3 is returned unchanged.
QString TdmVisuEcritureAttente::TexteSelectionImprime(int selection, const QString& texte, int page) {
    if (selection == 1 || selection == 2) return texte + (page >= 2 && page <= 6 ? L("es") : L("s"));
    if (selection == 0) return texte + L("s");
    return texte;
}

QString TdmVisuEcritureAttente::LibelleCode(const QString& c) {
    static const std::pair<const char*, const char*> kLibelles[] = {
        {"MD", "Mandats"},
        {"AO", "Dépenses avant ordonnancement"},
        {"RG", "Dépenses régisseur"},
        {"RV", "Reversements"},
        {"RC", "Recettes saisies"},
        {"RM", "Recettes mémoires"},
        {"RE", "Recettes externes"},
        {"AR", "Annulations de recettes"},
        {"AM", "Annulations de recettes mémoires"},
        {"AE", "Annulations de recettes externes"},
        {"MR", "Réimputations de mandats"},
        {"RR", "Réimputations de recettes"},
        {"MX", "Mandats d'extourne"},
        {"RX", "Recettes d'extourne"}};
    // A code missing from the table gives an empty caption, so a new code in kCodesPage needs its
    // line here as well.
    for (const auto& [code, libelle] : kLibelles)
        if (c == QLatin1String(code)) return L(libelle);
    return {};
}

QString SousTitreImpression(int selection, const QString& texteSelection, const QString& texteTri, int page,
                            const QString& titrePage, bool assistant, int onglet) {
    if (assistant) return L("  ");
    // With page 3 titled "Annulations", selection 2 with the text "Confirmé", tab 3 and the sort
    // "service", the result is " Annulations Confirmées par service". A negative page leaves the
    // title out, while the ending still follows onglet.
    QString s = L(" ");
    if (page >= 0) s += titrePage;
    if (selection != 0)
        s += L(" ") + TdmVisuEcritureAttente::TexteSelectionImprime(selection, texteSelection, onglet);
    if (!texteTri.isEmpty()) s += L(" par ") + texteTri;
    return s;
}

using report::Band;
using report::BandKind;

std::unique_ptr<report::Report> CreerEtatEcrituresAttente(TdmVisuEcritureAttente& dm, const TEntetePage& entete,
                                                          int tri, const QString& sousTitre) {
    // addRow fills these fifteen columns by position, so the names and the values in the loop
    // below must keep the same order. Bands, groups and sums then refer to them by name.
    const QStringList colonnes{L("SERVICE"), L("NATURE"), L("MONTANT"), L("BORDEREAU"), L("NUMERO"), L("ETAT"),
                               L("LIAISON"), L("FOURNISSEUR"), L("PAIEMENT"), L("TIERS"), L("CODE"),
                               L("LIBELLE"), L("CLE15"), L("CLE16"), L("VALEUR16")};
    auto lignes = std::make_unique<report::TableDataSource>(colonnes);
    db::Query& q = dm.QueryImpression();
    // The rows are copied into a table in memory, so the report does not go back to the query once
    // this loop has ended.
    for (q.First(); !q.Eof(); q.Next()) {
        // t(n) counts from 1 to match the COLUMNn aliases, whereas Fields counts from 0. The
        // amount, COLUMN3, is therefore read directly as Fields(2), which keeps it a currency
        // value that can be summed.
        const auto t = [&q](int i) { return q.Fields(i - 1).AsString(); };
        const QString code = t(7), ref = t(4), etat = t(8);
        // The printed number has three sources: cut out of the reference as a mandate number,
        // taken from column 5 for the reimputations MR and RR, or cut out of the reference as an
        // order number.
        QString numero;
        if (parmi(code, {"MD", "AO", "RG", "MX"})) numero = TdmVisuEcritureAttente::ExtraireMandat(ref);
        else if (parmi(code, {"MR", "RR"})) numero = t(5);
        else numero = TdmVisuEcritureAttente::ExtraireOrdre(ref);
        const bool depense = parmi(code, {"MD", "AO", "RG"});
        // CLE15 and CLE16 get the page letter in front, VALEUR16 does not because it is printed:
        // an RV entry without account sort has the key "BRV" and shows "RV". A state that is
        // neither empty nor OK counts as rejected. The third-party cell is a flag, "O" when column
        // 13 is filled and "N" when not, and stays blank outside MD, AO and RG.
        lignes->addRow({t(1), t(2), QVariant::fromValue(q.Fields(2).AsCurrency()),
                        TdmVisuEcritureAttente::ExtraireBordereau(code, ref), numero,
                        etat.isEmpty() ? L("En attente") : etat == QLatin1String("OK") ? L("Confirmée") : L("Rejetée"),
                        t(10), parmi(code, {"MD", "AO", "RG", "RV", "MX"}) ? t(11) : QString(),
                        depense ? t(12) : QString(), depense ? (t(13).isEmpty() ? L("N") : L("O")) : QString(), code,
                        TdmVisuEcritureAttente::LibelleCode(code), t(17) + t(15), t(17) + t(16), t(16)});
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des écritures automatiques en attente"));
    r->setDocumentName(L("Ecritures automatiques en attente"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(lignes));
    const QString masque = MasqueMontantEdition();

    Band& tete = AjouterEntetePage(*r, entete, L("Ecritures automatiques en attente"), L("EXERCICE : "),
                                   TStyleEntete::Capitales);
    // The subtitle is placed at the band's current height, just under the shared heading, so that
    // height has to be read before the band is enlarged by 6.
    auto& st = tete.addText(sousTitre, QRectF(0, tete.height(), 197, 5));
    st.setAlignment(Qt::AlignHCenter);
    tete.setHeight(tete.height() + 6);

    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool droite;
    };
    // The supplier's name takes the room the short codes leave; the number's heading is on two lines.
    const Colonne cols[] = {{"Service", "SERVICE", 0, 13, false},         {"Cpt nature", "NATURE", 13, 18.5, false},
                            {"Montant", "MONTANT", 31.5, 21, true},       {"Bordereau", "BORDEREAU", 52.5, 18, false},
                            {"Ordre/\nCertif", "NUMERO", 70.5, 14, false}, {"Etat", "ETAT", 84.5, 18, false},
                            {"Cpt Liaison", "LIAISON", 102.5, 19.5, false}, {"Fournisseur", "FOURNISSEUR", 122, 42.5, false},
                            {"Cpt Paiement", "PAIEMENT", 164.5, 23, false}, {"Tiers", "TIERS", 187.5, 9.5, false}};
    // Left edge of a column found by its field name, so that the rules and totals follow the table
    // above when a width changes. An unknown name gives 197, the right edge.
    const auto debut = [&cols](const char* champ) {
        for (const Colonne& c : cols)
            if (QLatin1String(c.champ) == QLatin1String(champ)) return c.x;
        return 197.0;
    };

    // The sums name the groups "code" and "cle15" created just below; renaming a group means
    // renaming it here too.
    r->addSum(L("total"), L("MONTANT")).resetOnGroup(L("code"));
    r->addSum(L("sousTotal"), L("MONTANT")).resetOnGroup(L("cle15"));
    // Groups are declared from the outermost to the innermost, in the order of the sort: kind,
    // coarse key, fine key. The middle one prints nothing, and the inner one has a footer alone,
    // for the sub-total.
    report::Group& gCode = r->addGroup(L("code"), L("CODE"));
    report::Group& g16 = r->addGroup(L("cle16"), L("CLE16"));
    report::Group& g15 = r->addGroup(L("cle15"), L("CLE15"));
    g16.header().setVisible(false);
    g16.footer().setVisible(false);
    g15.header().setVisible(false);

    Band& entetCode = gCode.header();
    entetCode.addComputed([](const report::RenderContext& c) { return report::ComputedValue(c.text(L("LIBELLE"))); },
                          QRectF(0, 1, 120, 5))
        .setBold(true);
    // The value the kind's entries are grouped on (the kind's code, its accounts by the sort).
    entetCode.addField(L("VALEUR16"), QRectF(122, 1, 80, 5)).setBold(true);
    for (const Colonne& c : cols) {
        const QString champ = QString::fromLatin1(c.champ);
        const QStringList lignesTitre = QString::fromUtf8(c.titre).split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lignesTitre.size(); ++n) {
        // A heading on one line sits at 8.75, midway between the two lines of a split heading,
        // which fall at 7 and 10.5.
        const double y = lignesTitre.size() == 1 ? 8.75 : 7 + 3.5 * static_cast<double>(n);
        // Only the kinds that carry a payment account, a third party or a supplier head those columns.
        auto& t = entetCode.addComputed(
            [champ, titre = lignesTitre[n]](const report::RenderContext& ctx) {
                // Evaluated at print time, after this function has returned; the field name and
                // heading are therefore captured by value and not through cols.
                const QString code = ctx.text(L("CODE"));
                if (champ == QLatin1String("PAIEMENT") && !parmi(code, {"MD", "AO", "RG"})) return report::ComputedValue(QString());
                if (champ == QLatin1String("TIERS") && code != QLatin1String("MD")) return report::ComputedValue(QString());
                if (champ == QLatin1String("FOURNISSEUR") && !parmi(code, {"MD", "AO", "RV", "MX"}))
                    return report::ComputedValue(QString());
                return report::ComputedValue(titre);
            },
            QRectF(c.x + 0.5, y, c.w - 1, 3.5));
        t.setBold(true);
        }
    }
    entetCode.setHeight(15);

    // The columns' separators, and the rule under the headings, stop at the last column the kind
    // shows: the supplier, payment and third-party columns only where the kind carries them.
    const auto finColonnes = [fin = std::array<double, 3>{debut("TIERS"), debut("PAIEMENT"), debut("FOURNISSEUR")}](
                                 const QString& code) {
        if (code == QLatin1String("MD")) return 197.0;
        if (parmi(code, {"AO", "RG"})) return fin[0];
        if (parmi(code, {"RV", "MX"})) return fin[1];
        return fin[2];
    };
    const auto separer = [&cols, finColonnes](Band& b, double haut, double bas, bool souligner) {
        for (const Colonne& c : cols) {
            b.addLine(QLineF(c.x, haut, c.x, bas));
            if (souligner) b.addLine(QLineF(c.x, bas, c.x + c.w, bas));
        }
        b.addLine(QLineF(197, haut, 197, bas));
        // The handler looks at every line item of the band, so a line added to that band for
        // another purpose would be shown or hidden by the same test.
        b.setBeforePrint([finColonnes](report::BandEvent& e) {
            const double fin = finColonnes(e.text(L("CODE")));
            for (const auto& item : e.band().items())
                if (item->kind() == report::ItemKind::Line) {
                    const QLineF& l = static_cast<const report::LineItem&>(*item).line();
                    // For kind AR the limit is 122: the separator at 122 stays, the rule from 122
                    // to 164.5 goes. Visibility is set both ways because the band is printed again
                    // for other kinds, and the 0.01 absorbs rounding in the sums of positions.
                    item->setVisible(std::max(l.x1(), l.x2()) <= fin + 0.01);
                }
        });
    };
    separer(entetCode, 6.5, 14.5, true);

    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, 4.5),
                                 QLatin1String(c.champ) == QLatin1String("MONTANT") ? masque : QString());
        if (c.droite) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    ligne.setHeight(4.5);
    // The separators span the full row height of 4.5, so they join from one row to the next.
    separer(ligne, 0, 4.5, false);

    Band& sousPied = g15.footer();
    sousPied.setVisible(tri != 0);  // sub-totals only when sorted by an account
    sousPied.setHeight(tri != 0 ? 6 : 0);
    sousPied.addText(L("Sous Total:"), QRectF(0, 0.5, 30, 4.5)).setBold(true);
    // The amount column's width is the gap to the next column, 52.5 - 31.5 = 21, which puts both
    // totals under the amounts.
    const double xMontant = debut("MONTANT"), wMontant = debut("BORDEREAU") - xMontant;
    auto& st2 = sousPied.addVariable(L("sousTotal"), report::VariableView::Current,
                                     QRectF(xMontant, 0.5, wMontant, 4.5), masque);
    st2.setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band& pied = gCode.footer();
    pied.setHeight(7);
    pied.addLine(QLineF(xMontant, 0.5, xMontant + wMontant, 0.5));
    pied.addText(L("Total:"), QRectF(0, 1, 30, 4.5)).setBold(true);
    auto& total =
        pied.addVariable(L("total"), report::VariableView::Current, QRectF(xMontant, 1, wMontant, 4.5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
