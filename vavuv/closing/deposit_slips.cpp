/*
 * Puts a cash office's receipts awaiting deposit onto numbered slips, then lists those slips and
 * lays them out for printing. Creation stamps each receipt with its slip's id and an edition date;
 * the lists and the printed document start from those stamps, so a receipt without them appears on
 * none. Printing reads the rows back in slip order, cuts them into categories and pages in memory,
 * and gives the report one flat table whose key columns drive nested groups. The table of means at
 * the top decides the order of the slips, their labels and whether the bank rules apply.
 */
#include "vavuv/closing/deposit_slips.h"

#include <QFont>
#include <map>

#include "framework/bank_identifiers.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

namespace qor::vavuv::closing {

namespace {

// Latin-1 is enough for the parameter and column names passed here, which are plain ASCII.
// Accented text such as the labels below has to go through QString::fromUtf8 instead, or its
// accents would be garbled.
QString N(const char* s) { return QString::fromLatin1(s); }

// A means of payment that can go on slips. banque turns on the bank rules: receipts sorted by
// category, slips split by class and category, and printed sub-totals followed by a slip total.
struct Reference {
    const char* code;
    const char* libelle;
    bool banque;
};
// In the order the slips are made.
const Reference kReferences[] = {{"CCPENC", "Chèques Postaux ", false}, {"CARREC", "Cartes Bancaires ", false},
                                 {"DEPOTC", "Comptes de dépots ", false}, {"DEPOTE", "Comptes de dépots ", false},
                                 {"CBENC", "Chèques Bancaires ", true},   {"DEPOTT", "Comptes de dépots ", true}};

// Returns null for a code outside the table. Document then prints the raw code as the label and
// treats the slip as one without bank rules.
const Reference* reference(const QString& code) {
    for (const Reference& r : kReferences)
        if (code == QLatin1String(r.code)) return &r;
    return nullptr;
}

constexpr int kLignesParPage = 40;

}  // namespace

// The amount from which a receipt falls in the upper class, by territory code in either case. An
// unknown code gives zero, so all amounts from zero up land in the same class and no split
// results.
Currency TdmHistoBordereaux::Seuil(QChar codeMetropole) {
    const QChar c = codeMetropole.toUpper();
    if (c == QLatin1Char('M') || c == QLatin1Char('D')) return Currency::fromUnits(5000);
    if (c == QLatin1Char('T')) return Currency::fromUnits(50000);
    return Currency();
}

// Opens and commits no transaction itself: the row locks taken by the FOR UPDATE reads last only
// as long as the caller's transaction, and the inserts and updates stand or fall with it.
// bordereaux_ is emptied first, so afterwards it holds the ids of this run alone, in creation
// order.
void TdmHistoBordereaux::CreerBordereaux() {
    auto& c = dm_.MyConnection();
    bordereaux_.clear();
    const Currency seuil = Seuil(ctx_.codeMetropole);
    // Code D never splits by amount, although Seuil returns 5000 for it: each receipt stays in
    // class 0.
    const bool classes = ctx_.codeMetropole.toUpper() != QLatin1Char('D');
    // The session's working date with the clock's time, taken once, so the receipts stamped in
    // this run share the same DATE_EDITION.
    const QDateTime moment(ctx_.dateTravail, QTime::currentTime());
    for (const Reference& ref : kReferences) {
        // Takes the receipts flagged for a slip that have neither an edition date nor a slip yet.
        // The update at the end of the loop fills both columns, so a second run does not pick them
        // up again. For bank means the third column is the agency's ORDRE_TRI, the category; the
        // others get a constant 1 and need no agency row.
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT R.RECETTE_REGIE_ID, R.MONTANT, %1 FROM RECETTES_REGIES R JOIN MOYENS_REGLEMENTS_REGIES M ON "
                           "M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID %2 WHERE R.VAVUV_ID = :r AND R.BORDEREAU = 'O' "
                           "AND R.DATE_EDITION IS NULL AND R.BORDEREAU_CHEQUE_VAVUV_ID IS NULL AND "
                           "M.MOYEN_REGLEMENT_REFERENCE_ID = :ref ORDER BY R.NUMERO FOR UPDATE")
                .arg(ref.banque ? QStringLiteral("A.ORDRE_TRI") : QStringLiteral("1"),
                     ref.banque ? QStringLiteral("JOIN AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = R.AGENCE_BANCAIRE_ID")
                                : QString()),
            {{N("r"), regie_.VAVUV_ID}, {N("ref"), QString::fromLatin1(ref.code)}});
        // Leaving here keeps a means with nothing to deposit from creating an empty slip or using
        // up a number.
        if (q->IsEmpty()) continue;
        // What sorting and splitting need to know of a receipt. With code M, 4999.99 gives class 0
        // and 5000 gives class 1, the threshold itself belonging to the upper class.
        struct Candidat {
            std::int64_t id;
            int classe, categorie;
        };
        std::vector<Candidat> candidats;
        for (q->First(); !q->Eof(); q->Next())
            candidats.push_back(Candidat{static_cast<std::int64_t>(q->Fields(0).AsLargeInt()),
                                         classes && q->Fields(1).AsCurrency() >= seuil ? 1 : 0,
                                         static_cast<int>(q->Fields(2).AsInteger())});
        // By class, then (bank rule) category, the receipt number kept within.
        std::stable_sort(candidats.begin(), candidats.end(), [&](const Candidat& a, const Candidat& b) {
            // Class comes before category because a bank slip never mixes classes. For the other
            // means the class only orders the receipts, since the split below ignores it. The sort
            // has to be stable: equal elements keep the receipt number order of the query.
            if (a.classe != b.classe) return a.classe < b.classe;
            return ref.banque && a.categorie < b.categorie;
        });
        // Slips are numbered separately for each cash office and means, starting at 1 when there
        // are none. The locking read takes the latest committed maximum, where a plain read could
        // return that of an older snapshot.
        int numero = static_cast<int>(db::ScalarInteger(
                         c,
                         QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM BORDEREAUX_CHEQUES_REGIES WHERE VAVUV_ID = :r AND "
                                        "MOYEN_REGLEMENT_REFERENCE_ID = :ref FOR UPDATE"),
                         {{N("r"), regie_.VAVUV_ID}, {N("ref"), QString::fromLatin1(ref.code)}})) +
                     1;
        // The most receipts one slip may hold. With no value set it is 0, and the test below then
        // opens a slip for each receipt.
        const int capacite = static_cast<int>(db::ScalarInteger(
            c,
            QStringLiteral("SELECT COALESCE(MAX(NB_CHEQUES_BORDEREAU), 0) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = :r AND "
                           "VAVUV_RECETTE_ID = :r2 AND MOYEN_REGLEMENT_REFERENCE_ID = :ref"),
            {{N("r"), regie_.VAVUV_ID}, {N("r2"), regie_.VAVUV_ID}, {N("ref"), QString::fromLatin1(ref.code)}}));
        std::int64_t bordereau = 0;
        int position = 1;
        // The receipt that opened the current slip, against which the following ones are compared.
        // It points into candidats, which must therefore not be changed during the loop.
        const Candidat* ouvreur = nullptr;
        for (const Candidat& x : candidats) {
            // A new slip starts when the current one is full or, for bank means, when the class
            // changes or a slip opened in category 1 meets a higher category. Categories 2 and 3
            // may share a slip. With room to spare, class 0 receipts of categories 1, 1, 2, 3
            // followed by a class 1 receipt of category 1 give three slips: 1 and 1, then 2 and 3,
            // then the last.
            if (ouvreur && (position > capacite ||
                            (ref.banque && ((ouvreur->categorie == 1 && x.categorie > 1) || x.classe != ouvreur->classe))))
                position = 1;
            // Position 1 means either the first receipt of the means or a split just decided. With
            // a capacity of 3, seven receipts without any other split give slips of 3, 3 and 1.
            if (position == 1) {
                bordereau = dm_.GetNewId();
                db::Run(c,
                        QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES_REGIES (BORDEREAU_CHEQUE_VAVUV_ID, VAVUV_ID, "
                                       "MOYEN_REGLEMENT_REFERENCE_ID, NUMERO) VALUES (:id, :r, :ref, :n)"),
                        {{N("id"), static_cast<long long>(bordereau)},
                         {N("r"), regie_.VAVUV_ID},
                         {N("ref"), QString::fromLatin1(ref.code)},
                         {N("n"), numero++}});
                bordereaux_.push_back(bordereau);
                ouvreur = &x;
            }
            // Must follow the insert above, which gives the slip id its value.
            db::Run(c,
                    QStringLiteral("UPDATE RECETTES_REGIES SET DATE_EDITION = :d, BORDEREAU_CHEQUE_VAVUV_ID = :b WHERE "
                                   "RECETTE_REGIE_ID = :id"),
                    {{N("d"), moment}, {N("b"), static_cast<long long>(bordereau)}, {N("id"), static_cast<long long>(x.id)}});
            ++position;
        }
    }
}

// The tabs to show, each with the means codes it covers, ready to be passed to BordereauxEdites.
// Only active means of this cash office that are set to edit slips count.
std::vector<std::pair<QString, QStringList>> TdmHistoBordereaux::Onglets() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT MOYEN_REGLEMENT_REFERENCE_ID FROM MOYENS_REGLEMENTS_REGIES WHERE "
                                              "VAVUV_ID = :r AND VAVUV_RECETTE_ID = :r2 AND ACTIF = 'O' AND EDITER_BORDEREAUX = 'O'"),
                               {{N("r"), regie_.VAVUV_ID}, {N("r2"), regie_.VAVUV_ID}});
    QStringList presentes;
    for (q->First(); !q->Eof(); q->Next()) presentes << q->Fields(0).AsString();
    std::vector<std::pair<QString, QStringList>> onglets;
    // Adds the tab once, with its whole list of codes, as soon as one of them is present; with
    // none present the tab is left out.
    const auto ajouter = [&](const QString& titre, const QStringList& refs) {
        for (const QString& r : refs)
            if (presentes.contains(r)) {
                onglets.emplace_back(titre, refs);
                return;
            }
    };
    ajouter(QStringLiteral("Chèques postaux"), {QStringLiteral("CCPENC")});
    ajouter(QStringLiteral("Chèques bancaires"), {QStringLiteral("CBENC")});
    ajouter(QStringLiteral("Cartes bancaires"), {QStringLiteral("CARREC")});
    // The treasury's deposit account and the other deposit accounts share the one tab.
    if (presentes.contains(QStringLiteral("DEPOTT"))) ajouter(QStringLiteral("Compte de dépôt"), {QStringLiteral("DEPOTT")});
    else ajouter(QStringLiteral("Compte de dépôt"), {QStringLiteral("DEPOTC"), QStringLiteral("DEPOTE")});
    return onglets;
}

// One line per slip, highest number first. The inner join leaves out a slip that has no edited
// receipt. As each means has its own numbering, a tab covering both DEPOTC and DEPOTE can show the
// same number twice.
std::vector<TBordereauEdite> TdmHistoBordereaux::BordereauxEdites(const QStringList& references) {
    // The snapshot is refreshed only outside a transaction; one already open keeps its own view of
    // the data.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues v{{N("r"), regie_.VAVUV_ID}};
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT B.BORDEREAU_CHEQUE_VAVUV_ID, B.NUMERO, MAX(R.DATE_EDITION), SUM(R.MONTANT) FROM BORDEREAUX_CHEQUES_REGIES B "
                       "JOIN RECETTES_REGIES R ON R.BORDEREAU_CHEQUE_VAVUV_ID = B.BORDEREAU_CHEQUE_VAVUV_ID WHERE B.VAVUV_ID = :r AND "
                       "R.DATE_EDITION IS NOT NULL AND B.MOYEN_REGLEMENT_REFERENCE_ID IN (%1) GROUP BY B.BORDEREAU_CHEQUE_VAVUV_ID, "
                       "B.NUMERO ORDER BY B.NUMERO DESC")
            .arg(db::BoundList(N("ref"), references, v)),
        v);
    std::vector<TBordereauEdite> l;
    for (q->First(); !q->Eof(); q->Next())
        l.push_back({q->Fields(0).AsLargeInt(), static_cast<int>(q->Fields(1).AsInteger()), q->Fields(2).AsDateTime(),
                     q->Fields(3).AsCurrency()});
    return l;
}

// The outer joins keep a receipt that has no bank agency or town, with an empty label in its
// place.
std::vector<TRecetteBordereau> TdmHistoBordereaux::Recettes(std::int64_t bordereau) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT R.NUMERO, R.MONTANT, R.TIREUR, COALESCE(A.LIBELLE, ''), COALESCE(V.LIBELLE, '') FROM "
                                              "RECETTES_REGIES R LEFT JOIN AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = "
                                              "R.AGENCE_BANCAIRE_ID LEFT JOIN VILLES_BANCAIRES V ON V.VILLE_BANCAIRE_ID = "
                                              "R.VILLE_BANCAIRE_ID WHERE R.VAVUV_ID = :r AND R.BORDEREAU_CHEQUE_VAVUV_ID = :b "
                                              "ORDER BY R.NUMERO"),
                               {{N("r"), regie_.VAVUV_ID}, {N("b"), static_cast<long long>(bordereau)}});
    std::vector<TRecetteBordereau> l;
    for (q->First(); !q->Eof(); q->Next())
        l.push_back({static_cast<int>(q->Fields(0).AsInteger()), q->Fields(1).AsCurrency(), q->Fields(2).AsString(),
                     q->Fields(3).AsString(), q->Fields(4).AsString()});
    return l;
}

bool TdmHistoBordereaux::Sepa() {
    return db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")).trimmed() == QLatin1String("O");
}

// Returns null when no slip is asked for or no receipt is found, so the caller has to test the
// result. sepa selects BIC and IBAN rather than RIB for the account line, where an IBAN exists.
std::unique_ptr<report::Report> TdmHistoBordereaux::Document(const std::vector<std::int64_t>& bordereaux, bool sepa) {
    using namespace qor::report;
    if (bordereaux.empty()) return nullptr;
    db::NamedValues v{{N("r"), regie_.VAVUV_ID}};
    // The sort order is what makes the cutting below work: it only compares neighbouring rows, so
    // the rows of a slip, and of a category within it, must be adjacent. The FIELD list repeats
    // the order of kReferences, and a means added to one belongs in the other too. A receipt
    // without an agency counts as category 1.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT B.BORDEREAU_CHEQUE_VAVUV_ID, B.MOYEN_REGLEMENT_REFERENCE_ID, B.NUMERO, R.DATE_EDITION, R.MONTANT, "
                       "R.TIREUR, COALESCE(A.LIBELLE, ''), COALESCE(A.ORDRE_TRI, 1), COALESCE(V.LIBELLE, ''), COALESCE(M.RIB, ''), "
                       "COALESCE(M.BIC, ''), COALESCE(M.IBAN, ''), R.NUMERO_CHEQUE FROM RECETTES_REGIES R JOIN "
                       "BORDEREAUX_CHEQUES_REGIES B ON B.BORDEREAU_CHEQUE_VAVUV_ID = R.BORDEREAU_CHEQUE_VAVUV_ID JOIN "
                       "MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID LEFT JOIN "
                       "AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = R.AGENCE_BANCAIRE_ID LEFT JOIN VILLES_BANCAIRES V ON "
                       "V.VILLE_BANCAIRE_ID = R.VILLE_BANCAIRE_ID WHERE R.VAVUV_ID = :r AND B.BORDEREAU_CHEQUE_VAVUV_ID IN (%1) "
                       "ORDER BY FIELD(B.MOYEN_REGLEMENT_REFERENCE_ID, 'CCPENC', 'CARREC', 'DEPOTC', 'DEPOTE', 'CBENC', 'DEPOTT'), "
                       "B.NUMERO, COALESCE(A.ORDRE_TRI, 1), R.NUMERO")
            .arg(db::BoundList(N("b"), bordereaux, v)),
        v);
    if (q->IsEmpty()) return nullptr;
    // One printed line, repeating the slip's heading data so that the page header can read it from
    // the current row.
    struct LigneBordereau {
        std::int64_t bordereau;
        QString ref, entete, compte, numero, date, banque, localite, tireur, cheque;
        int categorie;
        Currency montant;
    };
    std::vector<LigneBordereau> lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneBordereau l;
        l.bordereau = q->Fields(0).AsLargeInt();
        l.ref = q->Fields(1).AsString();
        const Reference* r = reference(l.ref);
        const QString libelle = r ? QString::fromUtf8(r->libelle) : l.ref;
        const QDateTime edition = q->Fields(3).AsDateTime();
        l.entete = QStringLiteral("BORDEREAU DES CHEQUES REMIS A L'ENCAISSEMENT (") + libelle + QLatin1Char(')');
        // A means the authorisation gave no IBAN (the postal cheques' account is sent by its RIB
        // alone) still names its account: by its RIB rather than by empty BIC and IBAN.
        const QString iban = q->Fields(11).AsString().trimmed();
        l.compte = sepa && !iban.isEmpty()
                       ? QStringLiteral("NUMERO DE COMPTE ") + libelle + QStringLiteral("  BIC  ") + q->Fields(10).AsString().trimmed() +
                             QStringLiteral("   IBAN  ") + FormaterIBAN(iban)
                       : QStringLiteral("NUMERO DE COMPTE ") + libelle + QLatin1Char(' ') + q->Fields(9).AsString().trimmed();
        // The year followed by the slip number padded to four digits: number 37 edited in 2024
        // prints as 20240037. A longer number is not cut.
        l.numero = QString::number(edition.date().year()) + QString::number(q->Fields(2).AsInteger()).rightJustified(4, QLatin1Char('0'));
        l.date = edition.date().toString(QStringLiteral("dd/MM/yyyy"));
        l.montant = q->Fields(4).AsCurrency();
        l.tireur = q->Fields(5).AsString();
        l.banque = q->Fields(6).AsString();
        l.categorie = static_cast<int>(q->Fields(7).AsInteger());
        l.localite = q->Fields(8).AsString();
        l.cheque = q->Fields(12).AsString();
        lignes.push_back(std::move(l));
    }
    // The pages are cut here so that "A REPORTER" and "REPORT" follow the rows exactly: a category's
    // first page holds 40 lines, each page continuing it 39 after its "REPORT" line.
    auto source = std::make_unique<TableDataSource>(
        QStringList{N("BORDEREAU"), N("CATEGORIE_CLE"), N("PAGE_CLE"), N("ENTETE"), N("COMPTE"), N("NUMERO"), N("DATE"), N("LIGNE"),
                    N("BANQUE"), N("LOCALITE"), N("TIREUR"), N("MONTANT"), N("CHEQUE"), N("REPORT"), N("A_REPORTER"),
                    N("DERNIERE"), N("SOUS_TOTAL"), N("LIBELLE_TOTAL"), N("TOTAL_BORDEREAU"), N("BANQUE_REF")});
    // Both keys count on through the whole document and never restart, so two neighbouring pages
    // or categories cannot carry the same key and be merged into one group.
    int pageCle = 0, categorieCle = 0;
    for (std::size_t debut = 0; debut < lignes.size();) {
        // One category of one slip.
        std::size_t fin = debut;
        while (fin < lignes.size() && lignes[fin].bordereau == lignes[debut].bordereau && lignes[fin].categorie == lignes[debut].categorie)
            ++fin;
        ++categorieCle;
        Currency sousTotal, totalBordereau;
        for (std::size_t i = debut; i < fin; ++i) sousTotal += lignes[i].montant;
        // Adds up the whole slip and not just this category, hence the pass over all the lines.
        for (const LigneBordereau& l : lignes)
            if (l.bordereau == lignes[debut].bordereau) totalBordereau += l.montant;
        const Reference* r = reference(lignes[debut].ref);
        const bool banque = r && r->banque;
        const QString libelleTotal =
            banque ? QStringLiteral("SOUS TOTAL ") + (lignes[debut].categorie == 2   ? QStringLiteral("TOM")
                                                      : lignes[debut].categorie == 3 ? QStringLiteral("ETRANGER")
                                                                                     : QStringLiteral("METROPOLE-DOM"))
                   : QStringLiteral("TOTAL");
        // True for the last category of a slip. Only its rows receive TOTAL_BORDEREAU, which is
        // how the slip's footer knows that it has a total to print.
        const bool finBordereau = fin == lignes.size() || lignes[fin].bordereau != lignes[debut].bordereau;
        // The sum of this category's earlier pages; like the line number, it starts again with
        // each category.
        Currency report;
        int numeroLigne = 0;
        for (std::size_t p = debut; p < fin;) {
            // A continued page gives up one line to its REPORT: a category of 100 receipts is cut
            // into pages of 40, 39 and 21.
            const std::size_t capacite = p == debut ? kLignesParPage : kLignesParPage - 1;
            const std::size_t q2 = std::min(fin, p + capacite);
            Currency page;
            for (std::size_t i = p; i < q2; ++i) page += lignes[i].montant;
            ++pageCle;
            for (std::size_t i = p; i < q2; ++i) {
                const LigneBordereau& l = lignes[i];
                // Totals are repeated on each row because the bands can only read fields. If the
                // first page adds up to 1000 and the second to 500, the first has a null REPORT
                // and an A_REPORTER of 1000, the second a REPORT of 1000 and an A_REPORTER of
                // 1500. DERNIERE is O on the rows of the category's last page.
                source->addRow({static_cast<qlonglong>(l.bordereau), categorieCle, pageCle, l.entete, l.compte, l.numero, l.date,
                                ++numeroLigne, l.banque, l.localite, l.tireur, QVariant::fromValue(l.montant), l.cheque,
                                p == debut ? QVariant() : QVariant::fromValue(report), QVariant::fromValue(report + page),
                                q2 == fin ? QStringLiteral("O") : QStringLiteral("N"), QVariant::fromValue(sousTotal), libelleTotal,
                                banque && finBordereau ? QVariant::fromValue(totalBordereau) : QVariant(),
                                banque ? QStringLiteral("O") : QStringLiteral("N")});
            }
            // Only after the rows are added, since REPORT must exclude the page being written.
            report += page;
            p = q2;
        }
        debut = fin;
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(QStringLiteral("Aperçu/Impression des bordereaux d'encaissement"));
    rep->setDocumentName(QStringLiteral("Bordereaux Vavuv"));
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    PreparerDocument(*rep, QString());
    constexpr double h = 4.5, w = 190;
    // Each slip starts a page numbered 1; each page of it repeats its identity.
    Group& bordereau = rep->addGroup(QStringLiteral("bordereau"), QStringLiteral("BORDEREAU"));
    bordereau.setNewPage(true);
    bordereau.setResetPageNumbers(true);
    bordereau.header().setVisible(false);
    Band& fb = bordereau.footer();
    // TOTAL_BORDEREAU is null for means without bank rules, whose category footer already prints
    // the only total.
    fb.setBeforePrint([](BandEvent& e) { e.band().setVisible(!e.isNull(QStringLiteral("TOTAL_BORDEREAU"))); });
    fb.addText(QStringLiteral("TOTAL"), QRectF(85, 1, 50, h)).setBold(true);
    fb.addComputed([](const RenderContext& x) -> ComputedValue { return MontantToStr(x.currency(QStringLiteral("TOTAL_BORDEREAU"))); },
                   QRectF(135, 1, 24, h))
        .setAlignment(Qt::AlignRight);
    fb.setHeight(h + 2);
    Group& categorie = rep->addGroup(QStringLiteral("categorie"), QStringLiteral("CATEGORIE_CLE"));
    categorie.header().setVisible(false);
    Band& fc = categorie.footer();
    fc.addLine(QLineF(135, 0.5, 159, 0.5), 0.4);
    // Reads TOTAL for ordinary means, or the sub-total of the category for bank means.
    fc.addField(QStringLiteral("LIBELLE_TOTAL"), QRectF(85, 1, 50, h)).setBold(true);
    fc.addComputed([](const RenderContext& x) -> ComputedValue { return MontantToStr(x.currency(QStringLiteral("SOUS_TOTAL"))); },
                   QRectF(135, 1, 24, h))
        .setAlignment(Qt::AlignRight);
    fc.setHeight(h + 2);
    // Breaks on the page key computed above, so the report starts a page exactly where the carried
    // sums were cut.
    Group& page = rep->addGroup(QStringLiteral("page"), QStringLiteral("PAGE_CLE"));
    page.setNewPage(true);
    Band& ph = page.header();
    ph.addField(QStringLiteral("ENTETE"), QRectF(0, 0, w, h)).setBold(true);
    ph.addField(QStringLiteral("COMPTE"), QRectF(0, h, w, h));
    ph.addText(QStringLiteral("BORDEREAU :"), QRectF(0, 2 * h, 24, h)).setBold(true);
    ph.addField(QStringLiteral("NUMERO"), QRectF(24, 2 * h, 30, h));
    ph.addText(QStringLiteral("DATE :"), QRectF(60, 2 * h, 12, h)).setBold(true);
    ph.addField(QStringLiteral("DATE"), QRectF(72, 2 * h, 25, h));
    ph.addComputed([](const RenderContext& x) -> ComputedValue { return QStringLiteral("PAGE : ") + QString::number(x.pageNumber()); },
                   QRectF(160, 2 * h, 30, h));
    // The columns end at the page's printable width, the cheque number's title whole in its box.
    const struct {
        const char* titre;
        double x, l;
    } cols[] = {{"LIGNE", 0, 12}, {"ETABLISSEMENT PAYEUR", 12, 45}, {"LOCALITE", 57, 35}, {"NOM DU TIREUR", 92, 43},
                {"MONTANT", 135, 25}, {"NUMERO CHEQUE", 160, 30}};
    for (const auto& c : cols) {
        auto& t = ph.addText(QString::fromUtf8(c.titre), QRectF(c.x, 3 * h + 1, c.l, h + 1));
        t.setBold(true);
        t.setFrame(Frame::all());
    }
    // The REPORT line is part of the header and stays blank on a category's first page, where the
    // field is null.
    ph.addComputed([](const RenderContext& x) -> ComputedValue { return x.isNull(QStringLiteral("REPORT")) ? QString() : QStringLiteral("REPORT"); },
                   QRectF(92, 4 * h + 2.5, 43, h))
        .setBold(true);
    ph.addComputed([](const RenderContext& x) -> ComputedValue {
        return x.isNull(QStringLiteral("REPORT")) ? QString() : MontantToStr(x.currency(QStringLiteral("REPORT")));
    },
                   QRectF(135, 4 * h + 2.5, 24, h))
        .setAlignment(Qt::AlignRight);
    // Three identity lines end at 13.5, the column titles run from 14.5 to 20 and the REPORT line
    // from 20.5 to 25, which the height of 25.5 just contains.
    ph.setHeight(5 * h + 3);
    Band& pf = page.footer();
    // The last page of a category carries nothing forward: the category's own footer gives its
    // total instead.
    pf.setBeforePrint([](BandEvent& e) { e.band().setVisible(e.text(QStringLiteral("DERNIERE")) != QLatin1String("O")); });
    pf.addText(QStringLiteral("A REPORTER"), QRectF(92, 1, 43, h)).setBold(true);
    pf.addComputed([](const RenderContext& x) -> ComputedValue { return MontantToStr(x.currency(QStringLiteral("A_REPORTER"))); },
                   QRectF(135, 1, 24, h))
        .setAlignment(Qt::AlignRight);
    pf.setHeight(h + 2);
    Band& d = rep->addBand(BandKind::Detail);
    d.addField(QStringLiteral("LIGNE"), QRectF(0, 0, 11, h)).setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("BANQUE"), QRectF(12.5, 0, 44, h));
    d.addField(QStringLiteral("LOCALITE"), QRectF(57.5, 0, 34, h));
    d.addField(QStringLiteral("TIREUR"), QRectF(92.5, 0, 42, h));
    // The amount ends at 159, as do the carried sums, the totals and the rule above them, so the
    // figures line up down the page.
    d.addComputed([](const RenderContext& x) -> ComputedValue { return MontantToStr(x.currency(QStringLiteral("MONTANT"))); },
                  QRectF(135, 0, 24, h))
        .setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("CHEQUE"), QRectF(160.5, 0, 29, h));
    d.setHeight(h);
    return rep;
}

}  // namespace qor::vavuv::closing
