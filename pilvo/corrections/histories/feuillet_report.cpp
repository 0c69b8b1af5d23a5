/*
 * Builds the printed ledger of one history in two stages. LignesFeuillet turns the sorted lines
 * into a table and adds, after each service, one row per account of it; CreerFeuillet then lays
 * out a report that reads this table by column name. The RECAP column tells the two sorts of row
 * apart and the computed texts test it, so one set of bands prints both the account pages and the
 * service's summary. Column names and BLOC values are the contract between the two functions: a
 * change on one side has to be made on the other.
 */
#include "pilvo/corrections/histories/feuillet_report.h"

#include <map>

#include "framework/tools.h"

namespace qor::pilvo::histories {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

// Adds a text worked out at print time. The callable is copied into the item because it runs after
// CreerFeuillet has returned, so whatever it captures must be held by value.
template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double y, double l) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, y, l, 4.5));
}
report::TextItem& texte(Band& b, const QString& t, double x, double y, double l) { return b.addText(t, QRectF(x, y, l, 4.5)); }

// RECAP is stored as the number 0 or 1 and read back as text, hence the comparison with "1".
bool recap(const RenderContext& c) { return c.text(q("RECAP")) == q("1"); }

struct TTextes {
    const char* document;
    const char* apercu;
    const char* titre;
    const char* sousTitre;
    const char* numero;  // "MANDAT" or "ORDRE"
    const char* nombre;  // the account footer's count
    bool certificats;
};
// The enumerator's value is the row index, so the rows must follow the order of TMembre and a new
// member needs its own row.
const TTextes& textesDe(TMembre m) {
    static const TTextes t[] = {
        {"Historique des mandats", "Aperçu avant impression des historiques des mandats", "FEUILLET BUDGETAIRE DES MANDATS ADMIS",
         "(MANDATS ADMIS)", "MANDAT", "NOMBRE MANDATS :", true},
        {"Historique recettes", "Aperçu avant impression des historiques des recettes", "FEUILLET BUDGETAIRE DES ORDRES DE RECETTES",
         "(ORDRES DE RECETTES)", "ORDRE", "NOMBRE ORDRES :", true},
        {"Historique des reversements", "Aperçu avant impression des historiques des reversements",
         "FEUILLET BUDGETAIRE DES ORDRES DE REVERSEMENTS", "(ORDRES DE REVERSEMENTS)", "ORDRE", "NOMBRE ORDRES :", false},
        {"Historique reductions de recette", "Aperçu avant impression des historiques des réductions de recettes",
         "FEUILLET BUDGETAIRE DES REDUCTIONS DE RECETTES", "(REDUCTIONS DE RECETTES)", "ORDRE", "NOMBRE ORDRES :", false},
    };
    return t[static_cast<int>(m)];
}

}  // namespace

// Expects the lines sorted by service, then by account: a line is compared with the one before it,
// so a service that came back later would get a second recapitulation. An empty input gives a
// table with its columns and no row.
std::unique_ptr<report::TableDataSource> LignesFeuillet(const std::vector<TLigneFeuillet>& lignes) {
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{q("SERVICE"), q("LIBSERVICE"), q("BLOC"), q("RECAP"), q("COMPTE"), q("LIBCOMPTE"), q("DATE"), q("NUMERO"),
                    q("BORDEREAU"), q("MONTANT"), q("TOTALISE"), q("PIECES"), q("REFERENCE"), q("REJET"), q("MONTANT_REJET"),
                    q("NB_DOC"), q("NB_CERT"), q("SORTE")});
    // Running totals of one account within the current service; each becomes one recapitulation
    // row.
    struct TCompte {
        QString numero, libelle;
        Currency total;
        int pieces = 0, documents = 0, certificats = 0;
    };
    std::vector<TCompte> comptes;
    QString service, libelle;
    // The accounts' rows share the BLOC value "~RECAP", so they form a single block. They also
    // separate two services: when one ends on an account and the next starts on the same number,
    // these rows in between still break the group. Called on an empty list, before the first
    // service, it adds nothing.
    auto recapituler = [&] {
        for (const TCompte& c : comptes)
            t->addRow({service, libelle, q("~RECAP"), 1, c.numero, c.libelle, QVariant(), QString(), QString(),
                       QVariant::fromValue(c.total), QVariant::fromValue(c.total), c.pieces, QString(), 0,
                       QVariant::fromValue(Currency()), c.documents, c.certificats, 0});
        comptes.clear();
    };
    for (const TLigneFeuillet& l : lignes) {
        // The outgoing service is flushed before its code and label are overwritten, because the
        // recapitulation rows carry them.
        if (l.codeService != service) {
            recapituler();
            service = l.codeService;
            libelle = l.libelleService;
        }
        // The empty test comes first: the list is empty at the start of each service, and back()
        // on an empty vector is undefined.
        if (comptes.empty() || comptes.back().numero != l.compte) comptes.push_back({l.compte, l.libelleCompte, Currency(), 0, 0, 0});
        TCompte& c = comptes.back();
        // A rejected line keeps its printed amount but adds nothing to the total: with 100 and a
        // rejected 40, MONTANT shows both and TOTALISE sums to 100. Its pieces, documents and
        // certificates are still counted.
        const Currency totalise = l.rejet ? Currency() : l.montant;
        c.total += totalise;
        c.pieces += l.pieces;
        c.documents += l.nbDocuments;
        c.certificats += l.nbCertificats;
        t->addRow({l.codeService, l.libelleService, l.compte, 0, l.compte, l.libelleCompte, l.date, l.numero, l.bordereau,
                   QVariant::fromValue(l.montant), QVariant::fromValue(totalise), l.pieces, l.reference, l.rejet ? 1 : 0,
                   QVariant::fromValue(l.montantRejet), l.nbDocuments, l.nbCertificats, l.sorte});
    }
    // No change of service follows the last one, so it is flushed here.
    recapituler();
    return t;
}

std::unique_ptr<report::Report> CreerFeuillet(TMembre membre, std::unique_ptr<report::TableDataSource> lignes, const TEntetePage& e,
                                              int decimales) {
    const TTextes& tx = textesDe(membre);
    auto r = std::make_unique<report::Report>();
    r->setTitle(q(tx.apercu));
    r->setDocumentName(q(tx.document));
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(lignes));
    const int dec = decimales;
    const bool mandats = membre == TMembre::Mandats, recettes = membre == TMembre::Recettes;
    // Builds the callable of an amount column; rounding happens here, at print time, not in the
    // stored values. The column name is kept as a bare pointer, so it must be a literal or outlive
    // the report.
    auto montant = [dec](const char* colonne) {
        return [dec, colonne](const RenderContext& c) { return MontantToStr(c.currency(q(colonne)).rounded(dec)); };
    };

    report::Group& gs = r->addGroup(q("service"), q("SERVICE"));
    // Each account starts its own page; a service restarts the numbering.
    gs.setResetPageNumbers(true);
    // The service group serves the page numbering and prints no band of its own.
    gs.header().setVisible(false);
    gs.footer().setVisible(false);
    report::Group& gc = r->addGroup(q("compte"), q("BLOC"));
    gc.setNewPage(true);
    gc.setReprintHeader(true);
    // The sums restart with each BLOC value. Over recapitulation rows, whose TOTALISE is an
    // account's total, the same sum gives the service's total: accounts of 100 and 250 end in 350.
    r->addSum(q("total"), q("TOTALISE")).resetOnGroup(q("compte"));
    r->addSum(q("pieces"), q("PIECES")).resetOnGroup(q("compte"));
    r->addSum(q("documents"), q("NB_DOC")).resetOnGroup(q("compte"));
    r->addSum(q("certificats"), q("NB_CERT")).resetOnGroup(q("compte"));

    Band& t = gc.header();
    texte(t, q("ACADEMIE : ") + e.academie, 0, 0, 70);
    texte(t, q("EXERCICE ") + QString::number(e.exercice), 0, 4.5, 70);
    texte(t, q("ETABLISSEMENT : ") + e.etablissementId, 70, 0, 70);
    texte(t, e.patronyme, 70, 4.5, 70);
    texte(t, e.ville, 70, 9, 70);
    texte(t, q("EDITE LE : ") + e.DateTravailTexte(), 150, 0, 47);
    t.addSystem(report::SystemValue::PageNumber, QRectF(150, 4.5, 47, 4.5)).setPrefix(q("PAGE : "));
    const QString titre = q(tx.titre), sousTitre = q(tx.sousTitre);
    auto& ti = calcule(t, [titre](const RenderContext& c) {
        return recap(c) ? q("FEUILLET BUDGETAIRE DES COMPTES DU SERVICE ") + c.text(q("SERVICE")) : titre;
    }, 0, 15, 197);
    ti.setBold(true);
    ti.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // On an account page the title already names the kind of document. On the recapitulation the
    // title names the service instead, so the subtitle takes over that part.
    calcule(t, [sousTitre](const RenderContext& c) { return recap(c) ? sousTitre : QString(); }, 0, 19.5, 197)
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    calcule(t, [](const RenderContext& c) { return q("SERVICE : ") + c.text(q("SERVICE")) + q(" ") + c.text(q("LIBSERVICE")); }, 0, 25, 120);
    calcule(t, [](const RenderContext& c) {
        return recap(c) ? QString() : q("COMPTE : ") + c.text(q("COMPTE")) + q(" ") + c.text(q("LIBCOMPTE"));
    }, 0, 29.5, 120);
    const QString numero = q(tx.numero);
    const bool avecCert = tx.certificats;
    // The column headings: a document's lines, or the recapitulation's accounts.
    struct TTitre {
        const char* ligne;
        const char* recap;
        double x, l;
    };
    // The columns touch and fill the title's width: 20 + 40 + 16 + 30 + 24 + 67 = 197. The items
    // of the lines and of the footer repeat these x positions, so a column moved here must be
    // moved there too.
    const TTitre titres[] = {{"DATE", "COMPTE", 0, 20},         {"NUMERO", "LIBELLE", 20, 40}, {"BORD.", "", 60, 16},
                             {"MONTANT", "MONTANT", 76, 30},    {"PIECE JUST.", "PIECES JUSTIFIC.", 106, 24},
                             {"REFERENCES", "NOMBRE", 130, 67}};
    for (const TTitre& h : titres) {
        const QString a = h.ligne == QStringLiteral("NUMERO") ? q("NUMERO ") + numero : q(h.ligne), b = q(h.recap);
        auto& i = calcule(t, [a, b](const RenderContext& c) { return recap(c) ? b : a; }, h.x, 35, h.l);
        i.setBold(true);
        i.setFrame(report::Frame::all());
    }
    const QString nombres = mandats ? q("MANDATS  CERT.") : recettes ? q("ORDRES  CERT.") : q("ORDRES");
    calcule(t, [nombres](const RenderContext& c) { return recap(c) ? nombres : QString(); }, 150, 39.5, 47);
    // The lowest item ends at 39.5 + 4.5 = 44, which this height has to cover.
    t.setHeight(45);

    // A line: a document's or an account's of the recapitulation.
    Band& ligne = r->addBand(BandKind::Detail);
    auto ligneDoc = [](const RenderContext& c) { return !recap(c); };
    // The heading e is captured by copy, since the caller's object may be gone when the report
    // prints.
    calcule(ligne, [ligneDoc, e](const RenderContext& c) {
        if (!ligneDoc(c)) return c.text(q("COMPTE"));
        if (c.text(q("SORTE")) == q("2")) return QString();
        return c.value(q("DATE")).isNull() ? QString() : e.Date(c.value(q("DATE")).toDate());
    }, 0, 0, 20);
    // Kinds 2 and 3 are the two sides of a reallocation certificate and print no number. Revenue
    // tests by exclusion because its documents carry kinds 1, 4, 5 and 6. The slip column below
    // repeats this test, and the two must agree.
    calcule(ligne, [mandats, recettes](const RenderContext& c) {
        if (recap(c)) return c.text(q("LIBCOMPTE"));
        const QString s = c.text(q("SORTE"));
        const bool numerote = mandats ? s == q("1") : recettes ? (s != q("2") && s != q("3")) : true;
        return numerote ? c.text(q("NUMERO")) : QString();
    }, 20, 0, 40);
    calcule(ligne, [mandats, recettes](const RenderContext& c) {
        const QString s = c.text(q("SORTE"));
        const bool numerote = mandats ? s == q("1") : recettes ? (s != q("2") && s != q("3")) : true;
        return !recap(c) && numerote ? c.text(q("BORDEREAU")) : QString();
    }, 60, 0, 16);
    calcule(ligne, montant("MONTANT"), 76, 0, 30).setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [](const RenderContext& c) { return !recap(c) && c.text(q("SORTE")) == q("2") ? QString() : c.text(q("PIECES")); }, 106, 0, 24)
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The negative width pads the count on the right to eight characters, so "12" is followed by
    // six blanks and the certificate count starts at the ninth.
    calcule(ligne, [avecCert](const RenderContext& c) {
        if (!recap(c)) return c.text(q("REFERENCE"));
        return q("%1").arg(c.text(q("NB_DOC")), -8) + (avecCert ? c.text(q("NB_CERT")) : QString());
    }, 130, 0, 67);
    ligne.setHeight(4.5);
    // Under a rejected line (never under a certificate's issuing side), "REJET" and minus its amount.
    Band& rejet = r->addBand(BandKind::Detail);
    calcule(rejet, montant("MONTANT_REJET"), 76, 0, 30).setAlignment(Qt::AlignRight | Qt::AlignTop);
    texte(rejet, q("REJET"), 130, 0, 30);
    rejet.setHeight(4.5);
    // Sets the visibility both ways for each row, so a band hidden for one line comes back for the
    // next rejected one.
    rejet.setBeforePrint([](report::BandEvent& ev) {
        ev.band().setVisible(!recap(ev) && ev.text(q("REJET")) == q("1") && ev.text(q("SORTE")) != q("2"));
    });

    // The account's totals, or the service's after its recapitulation.
    Band& pied = gc.footer();
    const QString nombre = q(tx.nombre);
    // Account and service footers share the same places: each item returns an empty string in the
    // other's case, so their texts do not overprint.
    calcule(pied, [nombre](const RenderContext& c) { return recap(c) ? QString() : nombre; }, 0, 1, 34).setBold(true);
    calcule(pied, [](const RenderContext& c) { return recap(c) ? QString() : c.variable(q("documents")).toString(0); }, 36, 1, 10);
    calcule(pied, [avecCert](const RenderContext& c) { return recap(c) || !avecCert ? QString() : q("NOMBRE CERT. :"); }, 0, 5.5, 34)
        .setBold(true);
    calcule(pied, [avecCert](const RenderContext& c) {
        return recap(c) || !avecCert ? QString() : c.variable(q("certificats")).toString(0);
    }, 36, 5.5, 10);
    calcule(pied, [](const RenderContext& c) { return recap(c) ? q("TOTAL DU SERVICE ") + c.text(q("SERVICE")) : QString(); }, 0, 1, 70)
        .setBold(true);
    calcule(pied, [dec](const RenderContext& c) { return MontantToStr(c.variable(q("total")).rounded(dec)); }, 76, 1, 30)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(pied, [](const RenderContext& c) { return c.variable(q("pieces")).toString(0); }, 106, 1, 24)
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Same padding as in the lines, to keep the totals under the counts they add up.
    calcule(pied, [avecCert](const RenderContext& c) {
        return recap(c) ? q("%1").arg(c.variable(q("documents")).toString(0), -8) +
                              (avecCert ? c.variable(q("certificats")).toString(0) : QString())
                        : q("TOTAUX DU COMPTE");
    }, 130, 1, 67)
        .setBold(true);
    // Covers the second row of items, which ends at 5.5 + 4.5 = 10.
    pied.setHeight(11);
    return r;
}

}  // namespace qor::pilvo::histories
