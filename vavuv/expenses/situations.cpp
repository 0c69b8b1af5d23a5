/*
 * Reads a cash office's account balances and its till count from the database and lays each out as
 * a printable report. The availabilities side reads the same accounts twice over, with the same
 * filter and order: a query kept open for a grid, and a vector loaded afresh for printing. The
 * till side turns on one equality, value times count over the denominations against the balance of
 * the cash account: saving tests the counts it is given, printing tests the stored ones. Both
 * reports take the same path: rows fill a table source, the report takes it over, and bands hold
 * cells worked out when the page is rendered.
 */
#include "vavuv/expenses/situations.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::expenses {

using namespace report;

// CalculerSolde takes the credit before the debit, the reverse of the field order in CompteDispo.
// Its first argument picks the side: 0 for the debit balance, 1 for the credit balance.
Currency CompteDispo::SoldeDebiteur() const { return posting::TdmRegiesMod::CalculerSolde(0, credit, debit); }
Currency CompteDispo::SoldeCrediteur() const { return posting::TdmRegiesMod::CalculerSolde(1, credit, debit); }

namespace {

// A text cell computed at print time.
TextualItem& texte(Band& b, std::function<QString(const RenderContext&)> f, QRectF rect, bool droite = false) {
    // The function is moved into the cell and runs at rendering, after the Document() that created
    // it has returned. The lambdas passed here must therefore capture by value: a reference to a
    // local would dangle.
    auto& item = b.add<ComputedItem>([f = std::move(f)](const RenderContext& c) { return ComputedValue(f(c)); }, rect);
    if (droite) item.setAlignment(Qt::AlignRight);
    return item;
}

QString date(const SessionContext& ctx) { return ctx.dateTravail.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// Defined here rather than in the header, where db::Query is only declared: unique_ptr needs the
// complete type to delete grille_.
TdmSituationDispo::~TdmSituationDispo() = default;

db::Query& TdmSituationDispo::OuvrirGrille() {
    // The statement is built once, with the cash office bound at that moment, and then reused. The
    // reference returned belongs to this module, and a later call closes and reopens the same
    // query, so a caller loses its position in the rows. Debit 120 and credit 50 give balances of
    // 70 and 0; the reverse gives 0 and 70.
    if (!grille_)
        grille_ = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT C.VAVUV_COMPTE_ID, CONCAT(C.NUMERO, ' - ', COALESCE(N.LIBELLE, '')) AS COMPTE, C.DEBIT, "
                           "C.CREDIT, GREATEST(C.DEBIT - C.CREDIT, 0) AS SOLDE_DEBITEUR, GREATEST(C.CREDIT - C.DEBIT, 0) AS "
                           "SOLDE_CREDITEUR FROM REGIES_COMPTES C LEFT JOIN NOMENCLATURE_REGIES N ON N.NUMERO = C.NUMERO "
                           "WHERE C.VAVUV_ID = :regie AND (C.DEBIT <> 0 OR C.CREDIT <> 0) ORDER BY CAST(C.NUMERO AS CHAR)"),
            {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    // The snapshot is refreshed between closing and opening, so that the new run of the query
    // reads from the new snapshot and not from the one the old rows came from.
    grille_->Close();
    dm_.RafraichirInstantane();
    grille_->Open();
    return *grille_;
}

std::vector<CompteDispo> TdmSituationDispo::ChargerComptes() {
    std::vector<CompteDispo> comptes;
    // Sorting the number as text keeps accounts with the same first digit together, which the
    // class sub-totals of Document() rely on. As text, 4711, 5159, 531 come out in that order; as
    // numbers, 531 would come first and split class 5 in two. A null debit beside a credit of 30
    // passes the filter and is read as 0.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT C.VAVUV_COMPTE_ID, C.NUMERO, COALESCE(N.LIBELLE, ''), COALESCE(C.DEBIT, 0), "
                                              "COALESCE(C.CREDIT, 0) FROM REGIES_COMPTES C LEFT JOIN NOMENCLATURE_REGIES N ON "
                                              "N.NUMERO = C.NUMERO WHERE C.VAVUV_ID = :regie AND "
                                              "(C.DEBIT <> 0 OR C.CREDIT <> 0) ORDER BY CAST(C.NUMERO AS CHAR)"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next())
        comptes.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsInteger(), q->Fields(2).AsString(),
                           q->Fields(3).AsCurrency(), q->Fields(4).AsCurrency()});
    return comptes;
}

std::unique_ptr<Report> TdmSituationDispo::Document() {
    const auto comptes = ChargerComptes();
    // The list showed accounts and none has moved by now: another workstation changed them.
    if (comptes.empty()) throw EQorError(dm_.GetMessageTexte(240));
    // These column names are the link to the cells, the group and the sums below, which find their
    // values by the same strings. Rename one here and its users must follow.
    auto source = std::make_unique<TableDataSource>(
        QStringList{QStringLiteral("NUMERO"), QStringLiteral("LIBELLE"), QStringLiteral("DEBIT"), QStringLiteral("CREDIT"),
                    QStringLiteral("SOLDE_DEBITEUR"), QStringLiteral("SOLDE_CREDITEUR"), QStringLiteral("CLASSE")});
    // Amounts go in as Currency, not as text, so that they can be summed; they are formatted only
    // in the cells.
    for (const CompteDispo& c : comptes)
        source->addRow({QString::number(c.numero), c.libelle, QVariant::fromValue(c.debit), QVariant::fromValue(c.credit),
                        QVariant::fromValue(c.SoldeDebiteur()), QVariant::fromValue(c.SoldeCrediteur()), c.Classe()});
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu avant impression de la situation des disponibilités"));
    r->setDocumentName(QStringLiteral("Situation disponibilites"));
    PreparerDocument(*r, QStringLiteral("SITUATION DES DISPONIBILITES au ") + date(ctx_));
    r->setDataSource(std::move(source));
    // The amounts' columns hold their titles whole ("Solde créditeur"), the label gives up the room.
    const double x[] = {0, 18, 70, 100, 130, 160, 190};
    const QString entetes[] = {QStringLiteral("Compte"),       QStringLiteral("Libellé"),       QStringLiteral("Total débit"),
                               QStringLiteral("Total crédit"), QStringLiteral("Solde débiteur"), QStringLiteral("Solde créditeur")};
    const QString colonnes[] = {QStringLiteral("DEBIT"), QStringLiteral("CREDIT"), QStringLiteral("SOLDE_DEBITEUR"),
                                QStringLiteral("SOLDE_CREDITEUR")};
    Band& h = r->addBand(BandKind::ColumnHeader);
    // x has one more edge than there are columns, because a width is the distance to the next edge
    // less a gap of 1: column 1 is 70 - 18 - 1 = 51 wide. The detail and total cells repeat these
    // widths as literals (17, 51, 29), so moving an edge means changing them too.
    for (int i = 0; i < 6; ++i) {
        auto& t = h.add<TextItem>(entetes[i], QRectF(x[i], 1, x[i + 1] - x[i] - 1, 5));
        t.setBold(true);
        if (i >= 2) t.setAlignment(Qt::AlignRight);
    }
    Band& d = r->addBand(BandKind::Detail);
    texte(d, [](const RenderContext& c) { return c.text(QStringLiteral("NUMERO")); }, QRectF(x[0], 0.5, 17, 5));
    texte(d, [](const RenderContext& c) { return c.text(QStringLiteral("LIBELLE")); }, QRectF(x[1], 0.5, 51, 5));
    for (int i = 0; i < 4; ++i) {
        const QString col = colonnes[i];
        texte(d, [col](const RenderContext& c) { return MontantToStr(c.currency(col)); }, QRectF(x[i + 2], 0.5, 29, 5), true);
    }
    Group& g = r->addGroup(QStringLiteral("classe"), QStringLiteral("CLASSE"));
    // Each amount column gets two sums: "s" starts again with each class, "t" runs through the
    // whole report. With debits of 30 on 411, 20 on 5159 and 100 on 531, sDEBIT gives 30 then 120,
    // and tDEBIT gives 150. The footers below rebuild the same names.
    for (int i = 0; i < 4; ++i) {
        r->addSum(QStringLiteral("s") + colonnes[i], colonnes[i]).resetOnGroup(QStringLiteral("classe"));
        r->addSum(QStringLiteral("t") + colonnes[i], colonnes[i]);
    }
    texte(g.footer(), [](const RenderContext& c) { return QStringLiteral("SOUS TOTAL ") + c.text(QStringLiteral("CLASSE")); },
          QRectF(x[1], 1, 51, 5))
        .setBold(true);
    Band& s = r->addBand(BandKind::Summary);
    texte(s, [](const RenderContext&) { return QStringLiteral("TOTAL"); }, QRectF(x[1], 2, 51, 5)).setBold(true);
    for (int i = 0; i < 4; ++i) {
        const QString sous = QStringLiteral("s") + colonnes[i], total = QStringLiteral("t") + colonnes[i];
        texte(g.footer(), [sous](const RenderContext& c) { return MontantToStr(c.variable(sous)); },
              QRectF(x[i + 2], 1, 29, 5), true);
        texte(s, [total](const RenderContext& c) { return MontantToStr(c.variable(total)); }, QRectF(x[i + 2], 2, 29, 5),
              true);
    }
    return r;
}

std::vector<Numeraire> TdmSituationCaisse::OuvrirNumeraires() {
    // The whole code must be "T", in either case; an empty or longer code falls to EUR.
    const QString devise = ctx_.codeMetropole.toUpper() == QLatin1Char('T') ? QStringLiteral("TOM") : QStringLiteral("EUR");
    std::vector<Numeraire> liste;
    // The cash office is tested in the join and not in WHERE, so a denomination it has never
    // counted still comes back, with a null count turned into -1 below. In WHERE, those rows would
    // vanish and could not be entered.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT N.NUMERAIRE_ID, N.BILLET_PIECE, N.VALEUR_UNITAIRE, N.EXPRESSION, "
                                              "COALESCE(E.LIBELLE, ''), C.NOMBRE FROM NUMERAIRES N LEFT JOIN REGIES_CAISSES C ON "
                                              "C.NUMERAIRE_ID = N.NUMERAIRE_ID AND C.VAVUV_ID = :regie LEFT JOIN EXPRESSIONS_EURO E "
                                              "ON E.EXPRESSION_EURO_ID = N.EXPRESSION WHERE N.EXPRESSION = :devise "
                                              "ORDER BY N.VALEUR_UNITAIRE DESC"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("devise"), devise}});
    for (q->First(); !q->Eof(); q->Next())
        liste.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsString(), q->Fields(2).AsCurrency(), q->Fields(3).AsString(),
                         q->Fields(4).AsString(), q->Fields(5).IsNull() ? -1 : q->Fields(5).AsInteger()});
    return liste;
}


Currency TdmSituationCaisse::GetSoldeCompteCaisse() {
    // The row is locked only inside a transaction. Enregistrer calls this within its own, so the
    // balance it checks cannot move before its commit, while a plain display or print takes no
    // lock. If several active cash means exist, the lowest id wins.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT C.DEBIT, C.CREDIT FROM REGIES_COMPTES C JOIN MOYENS_REGLEMENTS_REGIES M ON "
                                              "M.VAVUV_COMPTE_ID = C.VAVUV_COMPTE_ID WHERE M.VAVUV_ID = :regie AND M.ACTIF = 'O' "
                                              "AND M.MOYEN_REGLEMENT_REFERENCE_ID = 'NUMER' ORDER BY M.MOYEN_REGLEMENT_VAVUV_ID "
                                              "LIMIT 1") +
                                   (dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    // Without an active cash means the balance is zero, so an empty count then equals it.
    if (q->IsEmpty()) return Currency();
    return ArrondirMontant(ctx_.nbDecimales, q->Fields(0).AsCurrency() - q->Fields(1).AsCurrency());
}

Currency TdmSituationCaisse::GetTotalNumeraire() {
    Currency total;
    // The test on the count also drops the -1 of a denomination never counted, which would
    // otherwise be subtracted: three notes of 20 and an uncounted 50 make 60, not 10.
    for (const Numeraire& n : OuvrirNumeraires())
        if (n.nombre > 0) total += ArrondirMontant(ctx_.nbDecimales, n.valeur * n.nombre);
    return total;
}

bool TdmSituationCaisse::NumeraireEgalSolde() { return GetTotalNumeraire() == GetSoldeCompteCaisse(); }

void TdmSituationCaisse::Enregistrer(const std::map<int, int>& nombres) {
    Ecrire(QStringLiteral("TfrmVisuSituationCaisse.Enregistrer"), [&]() -> void {
        // This list decides what is totalled and stored: an id in nombres that is not in it is
        // ignored by both loops.
        const auto liste = OuvrirNumeraires();
        TransactionGuard t(dm_);
        // Locking the cash office's own row first makes two saves for the same office wait for
        // each other, even when no count row exists yet to lock.
        db::Run(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :regie FOR UPDATE"),
                {{QStringLiteral("regie"), regie_.VAVUV_ID}});
        // The total is computed from the numbers given, denomination by denomination, never from a text.
        Currency total;
        for (const Numeraire& n : liste) {
            const auto it = nombres.find(n.id);
            if (it != nombres.end() && it->second > 0) total += ArrondirMontant(ctx_.nbDecimales, n.valeur * it->second);
        }
        // Comes before the first insert, so a refused count leaves the stored one as it was.
        if (total != GetSoldeCompteCaisse()) throw posting::ECompteVavuv(dm_.GetMessageTexte(483), 483);
        if (avantEcriture) avantEcriture();
        // Every denomination is written, zeros included. If 4 were stored earlier and the new
        // count omits that denomination, skipping it would leave the 4 in place and the stored
        // total would no longer match the balance just checked. Negative numbers become 0, in line
        // with the total above.
        for (const Numeraire& n : liste) {
            const auto it = nombres.find(n.id);
            const int nombre = it == nombres.end() ? 0 : std::max(0, it->second);
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO REGIES_CAISSES (VAVUV_ID, NUMERAIRE_ID, NOMBRE) VALUES (:regie, :n, :nombre) "
                                   "ON DUPLICATE KEY UPDATE NOMBRE = :nombre2"),
                    {{QStringLiteral("regie"), regie_.VAVUV_ID},
                     {QStringLiteral("n"), n.id},
                     {QStringLiteral("nombre"), nombre},
                     {QStringLiteral("nombre2"), nombre}});
        }
        t.Commit();
    });
}

std::unique_ptr<Report> TdmSituationCaisse::Document() {
    if (!NumeraireEgalSolde()) return nullptr;
    const bool tom = ctx_.codeMetropole.toUpper() == QLatin1Char('T');
    auto source = std::make_unique<TableDataSource>(
        QStringList{QStringLiteral("BILLET_PIECE"), QStringLiteral("NOMBRE"), QStringLiteral("VALEUR"), QStringLiteral("DEVISE"),
                    QStringLiteral("MONTANT")});
    for (const Numeraire& n : OuvrirNumeraires()) {
        QString devise = tom ? QStringLiteral("Franc") : n.libelleDevise;
        if (!devise.isEmpty()) devise = devise.left(1).toUpper() + devise.mid(1);
        // The plural depends on the face value, not on the count: a label "euro" prints as "Euros"
        // for 2, and as "Euro" for 1 or 0.50.
        if (n.valeur > Currency::fromUnits(1)) devise += QLatin1Char('s');
        // An uncounted denomination keeps its row, with a blank number and an amount of 0.
        const int nombre = std::max(0, n.nombre);
        source->addRow({n.billetPiece, nombre > 0 ? QString::number(nombre) : QString(), MontantToStr(n.valeur), devise,
                        QVariant::fromValue(n.valeur * nombre)});
    }
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu avant impression de la situation de la caisse."));
    r->setDocumentName(QStringLiteral("Situation de la caisse"));
    PreparerDocument(*r, QStringLiteral("SITUATION DE LA CAISSE"));
    r->setDataSource(std::move(source));
    Band& titre = r->addBand(BandKind::Title);
    titre.add<TextItem>(QStringLiteral("A LA DATE DU  ") + date(ctx_) + QStringLiteral("  DES VALEURS EXISTANT DANS LA CAISSE"),
                        QRectF(0, 1, 190, 5))
        .setAlignment(Qt::AlignHCenter);
    // Rows arrive by value, highest first, and not by nature, so having just two groups rests on
    // every note being worth more than every coin.
    Group& g = r->addGroup(QStringLiteral("nature"), QStringLiteral("BILLET_PIECE"));
    // The notes, then the coins, each on one page.
    g.setKeepTogether(true);
    texte(g.header(),
          [](const RenderContext& c) {
              const QString b = c.text(QStringLiteral("BILLET_PIECE"));
              return b == QLatin1String("B") ? QStringLiteral("BILLETS : ")
                     : b == QLatin1String("P") ? QStringLiteral("PIECES : ")
                                               : QString();
          },
          QRectF(0, 2, 60, 5))
        .setBold(true);
    Band& d = r->addBand(BandKind::Detail);
    texte(d, [](const RenderContext& c) { return c.text(QStringLiteral("NOMBRE")); }, QRectF(10, 0.5, 20, 5), true);
    texte(d, [](const RenderContext&) { return QStringLiteral("de"); }, QRectF(33, 0.5, 8, 5));
    texte(d, [](const RenderContext& c) { return c.text(QStringLiteral("VALEUR")); }, QRectF(42, 0.5, 25, 5), true);
    texte(d, [](const RenderContext& c) { return c.text(QStringLiteral("DEVISE")); }, QRectF(70, 0.5, 40, 5));
    texte(d, [](const RenderContext& c) { return MontantToStr(c.currency(QStringLiteral("MONTANT"))); },
          QRectF(140, 0.5, 40, 5), true);
    // This sum starts again on each page, so the footer totals its own page only. With 60 in notes
    // on one page and 7.50 in coins on the next, the footers show 60 and 7.50.
    r->addSum(QStringLiteral("page"), QStringLiteral("MONTANT")).resetOnPage();
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.add<TextItem>(QStringLiteral("TOTAL"), QRectF(70, 1, 40, 5)).setBold(true);
    texte(pied, [](const RenderContext& c) { return MontantToStr(c.variable(QStringLiteral("page"))); },
          QRectF(140, 1, 40, 5), true)
        .setBold(true);
    return r;
}

}  // namespace qor::vavuv::expenses
