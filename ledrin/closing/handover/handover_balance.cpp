/*
 * Builds and prints the landscape balance of the ledger accounts for one kind of values. Lignes
 * reads one row per account with ledger lines, CreerEtatBalancePassation turns those rows into a
 * report grouped by class, and Imprimer hands the report to the caller's preview and learns from a
 * signal whether printing completed. imprimerValeurs chains that print with EnregistrerImpression,
 * which sets the printed flag of the handover under way. The flag must come last, since it attests
 * a print that really finished. Throughout, genre 1 selects the general values and any other
 * number the inactive ones.
 */
#include "ledrin/closing/handover/handover_balance.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::handover {

using namespace report;

namespace {

// Usable width in millimetres: A4 landscape, 297, less the two 6.35 margins leaves 284.3. The
// amount columns end exactly here, so the margins, this width and the column origin have to change
// together.
constexpr double kLargeur = 284.0;
constexpr double kLigne = 4.5;

// Adds a fixed text one line high and returns the item, so that callers can chain setBold. The
// alignment passed in is horizontal only; the top alignment is added here.
TextItem& texte(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigne));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}

QVariant montant(Currency c) { return QVariant::fromValue(c); }

}  // namespace

std::unique_ptr<Report> CreerEtatBalancePassation(const std::vector<LigneBalancePassation>& lignes, int genre,
                                                  const TEntetePage& entete) {
    const bool generales = genre == 1;
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(generales ? QStringLiteral("Aperçu avant impression de la balance des valeurs générales.")
                          : QStringLiteral("Aperçu avant impression de la balance des valeurs inactives."));
    r->setDocumentName(generales ? QStringLiteral("Balance generale valeurs generales")
                                 : QStringLiteral("Balance generale valeurs inactives"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // These column names are the keys by which the fields, the sums and the group below find their
    // values, so a renamed column must be renamed there too. The last two are totals worked out
    // per row: an opening debit of 100 and a debit of 50 in the year give debit 150.
    auto source = std::make_unique<TableDataSource>(
        QStringList{"classe", "compte", "debitBE", "creditBE", "debitOP", "creditOP", "debit", "credit"});
    for (const LigneBalancePassation& l : lignes)
        source->addRow({l.classe, l.compte, montant(l.debitBE), montant(l.creditBE), montant(l.debitOP),
                        montant(l.creditOP), montant(l.debitBE + l.debitOP), montant(l.creditBE + l.creditOP)});
    r->setDataSource(std::move(source));
    // A mask given with the heading wins; an empty one falls back to the common print mask for
    // amounts.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;

    Band& entete0 = AjouterEntetePage(
        *r, entete,
        generales ? QStringLiteral("BALANCE DES COMPTES DU GRAND-LIVRE ETABLIE LE JOUR DE LA MUTATION")
                  : QStringLiteral("BALANCE DES COMPTES DE VALEURS INACTIVES ETABLIE LE JOUR DE LA MUTATION"),
        QStringLiteral("Exercice : "), TStyleEntete::EtatPassation);
    // The height is taken before the band is enlarged: the column headings go in the 12 mm added
    // under the common heading, while the document number is placed 5 mm above that limit, inside
    // the common heading.
    const double y0 = entete0.height();
    entete0.setHeight(y0 + 12);
    texte(entete0, QStringLiteral("Pièce n° : ") + (generales ? QStringLiteral("23") : QStringLiteral("23BIS")), 230,
          y0 - 5, 54, Qt::AlignRight)
        .setBold(true);
    // Column headings.
    const char* const champs[] = {"debitBE", "creditBE", "debitOP", "creditOP", "debit", "credit", nullptr, nullptr};
    const QStringList blocs{"Bilan Entrée", "Op. Exercice", "Total Exercice"};
    // Eight columns of 30 starting at 44 end at 44 + 8 * 30 = 284, the full width. The account
    // number keeps the space on the left.
    const double x0 = 44, w = 30;
    const auto x = [&](int i) { return x0 + w * i; };
    // Each block title spans a debit and credit pair: block 1 starts at column 2, x = 104, and is
    // 60 wide.
    for (int b = 0; b < 3; ++b) texte(entete0, blocs[b], x(2 * b), y0 + 1, 2 * w, Qt::AlignHCenter).setBold(true);
    texte(entete0, QStringLiteral("Solde débiteur"), x(6), y0 + 5, w, Qt::AlignRight).setBold(true);
    texte(entete0, QStringLiteral("Solde créditeur"), x(7), y0 + 5, w, Qt::AlignRight).setBold(true);
    for (int i = 0; i < 6; ++i)
        texte(entete0, i % 2 == 0 ? QStringLiteral("Débit") : QStringLiteral("Crédit"), x(i), y0 + 5, w, Qt::AlignRight)
            .setBold(true);
    texte(entete0, QStringLiteral("Compte"), 0, y0 + 5, 40).setBold(true);
    entete0.addLine(QLineF(0, y0 + 11, kLargeur, y0 + 11));

    // Makes the computation of a balance column from the row's total debit and credit. The type is
    // captured by value because the returned function is called later, when the report is
    // rendered.
    const auto solde = [](int type) {
        return [type](const RenderContext& c) {
            return CalculerSolde(type, c.currency(QStringLiteral("debit")), c.currency(QStringLiteral("credit")));
        };
    };
    // Columns 0 to 5 sum a field; 6 and 7 have no field (nullptr) and sum a computed balance, i -
    // 6 giving type 0 for debit and 1 for credit. The balances are added account by account, not
    // taken from the summed totals: accounts with balances of 100 debit and 40 credit show 100 and
    // 40, not 60 and 0. Each column has two sums, one restarting with each class and one running
    // over the whole report.
    for (int i = 0; i < 8; ++i) {
        const QString v = QStringLiteral("v%1").arg(i);
        if (champs[i]) {
            r->addSum(QStringLiteral("cl") + v, QString::fromLatin1(champs[i])).resetOnGroup(QStringLiteral("classe"));
            r->addSum(QStringLiteral("tot") + v, QString::fromLatin1(champs[i]));
        } else {
            r->addSum(QStringLiteral("cl") + v, solde(i - 6)).resetOnGroup(QStringLiteral("classe"));
            r->addSum(QStringLiteral("tot") + v, solde(i - 6));
        }
    }
    // The group follows changes of class in row order, so it relies on Lignes returning the
    // accounts sorted by number.
    Group& g = r->addGroup(QStringLiteral("classe"), QStringLiteral("classe"));
    g.setNewPage(true);
    // A class over several pages says "Classe :" at the top of each.
    g.setReprintHeader(true);
    Band& eg = g.header();
    eg.setHeight(kLigne + 1);
    texte(eg, QStringLiteral("Classe :"), 0, 0.5, 16).setBold(true);
    eg.addField(QStringLiteral("classe"), QRectF(16, 0.5, 10, kLigne)).setBold(true);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.setHeight(kLigne);
    ligne.addField(QStringLiteral("compte"), QRectF(0, 0, x0 - 2, kLigne));
    for (int i = 0; i < 8; ++i) {
        const QRectF rect(x(i), 0, w, kLigne);
        // The two calls return different item types; the cast to their common base lets one
        // conditional choose between them and one line align both.
        TextualItem* item = champs[i] ? static_cast<TextualItem*>(&ligne.addField(QString::fromLatin1(champs[i]), rect, masque))
                                      : &ligne.addComputed(
                                            [f = solde(i - 6)](const RenderContext& c) { return ComputedValue(f(c)); },
                                            rect, masque);
        item->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    Band& pied = g.footer();
    pied.setHeight(kLigne + 2);
    pied.addLine(QLineF(x0, 0.3, kLargeur, 0.3));
    texte(pied, QStringLiteral("Total cl"), 0, 1, 14).setBold(true);
    pied.addField(QStringLiteral("classe"), QRectF(14, 1, 10, kLigne)).setBold(true);
    for (int i = 0; i < 8; ++i) {
        // The name must match the sums declared above: "cl" followed by "v0" to "v7" for the
        // class, "tot" with the same suffixes in the summary band.
        VariableItem& v = pied.addVariable(QStringLiteral("clv%1").arg(i), VariableView::Current,
                                           QRectF(x(i), 1, w, kLigne), masque);
        v.setAlignment(Qt::AlignRight | Qt::AlignTop);
        v.setBold(true);
    }
    Band& resume = r->addBand(BandKind::Summary);
    resume.setHeight(kLigne + 3);
    resume.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.4);
    texte(resume, QStringLiteral("Total:"), 0, 1.5, x0 - 2).setBold(true);
    for (int i = 0; i < 8; ++i) {
        VariableItem& v = resume.addVariable(QStringLiteral("totv%1").arg(i), VariableView::Current,
                                             QRectF(x(i), 1.5, w, kLigne), masque);
        v.setAlignment(Qt::AlignRight | Qt::AlignTop);
        v.setBold(true);
    }
    return r;
}

// The join to the ledger lines drops accounts that never moved, so an empty result means there is
// nothing to print. The VALIN test is negated for genre 1, which also puts an account without any
// reference among the general values.
std::vector<LigneBalancePassation> TdmPassationBalance::Lignes(int genre) {
    std::vector<LigneBalancePassation> r;
    dm_.LectureCoherente([&] {
        // Opening-balance lines apart, except on the opening-balance accounts, whose every line is an
        // operation of the year.
        const QString valin = QStringLiteral(
            "EXISTS (SELECT 1 FROM FONCTION_COMPTE V WHERE V.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND "
            "V.FONCTION_ID = 'VALIN')");
        // The BLOUV condition sits in the ON clause, so accounts without that function stay, with
        // a null B.FONCTION_ID. The null-safe <=> counts a line with no origin as an operation of
        // the year; with a plain = it would fall in neither pair of columns.
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral(
                "SELECT C.CLASSE, C.COMPTE_CG_ID, C.NUMERO, "
                "SUM(IF(B.FONCTION_ID IS NULL AND L.ORIGINE = 'BE', L.DEBIT, NULL)), "
                "SUM(IF(B.FONCTION_ID IS NULL AND L.ORIGINE = 'BE', L.CREDIT, NULL)), "
                "SUM(IF(B.FONCTION_ID IS NOT NULL OR NOT (L.ORIGINE <=> 'BE'), L.DEBIT, NULL)), "
                "SUM(IF(B.FONCTION_ID IS NOT NULL OR NOT (L.ORIGINE <=> 'BE'), L.CREDIT, NULL)) "
                "FROM COMPTES_CG C LEFT JOIN FONCTION_COMPTE B ON B.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND "
                "B.FONCTION_ID = 'BLOUV' STRAIGHT_JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID "
                "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ") +
                (genre == 1 ? QStringLiteral("NOT ") : QString()) + valin +
                QStringLiteral(" GROUP BY C.COMPTE_CG_ID ORDER BY C.NUMERO"),
            {{QStringLiteral("ETABLISSEMENT_ID"), contexte_.etablissementId}});
        // A sum over no matching line is null in SQL; here it becomes a zero amount.
        const auto m = [&](int i) { return q->Fields(i).IsNull() ? Currency() : q->Fields(i).AsCurrency(); };
        for (q->First(); !q->Eof(); q->Next()) {
            LigneBalancePassation l;
            // An account without a class takes the first character of its number: "4111" goes to
            // class "4".
            l.classe = q->Fields(0).IsNull() ? q->Fields(2).AsString().left(1) : q->Fields(0).AsString().trimmed();
            l.compteId = q->Fields(1).AsLargeInt();
            l.compte = q->Fields(2).AsString().trimmed();
            l.debitBE = m(3);
            l.creditBE = m(4);
            l.debitOP = m(5);
            l.creditOP = m(6);
            r.push_back(l);
        }
    });
    return r;
}

// False means only that no account moved, and `imprime` is then left untouched. A preview closed
// without printing still returns true, with `imprime` false.
bool TdmPassationBalance::Imprimer(int genre, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    const auto lignes = Lignes(genre);
    if (lignes.empty()) return false;
    auto etat = CreerEtatBalancePassation(lignes, genre, entete);
    bool fait = false;
    // The signal has to arrive while apercu runs, because the result is read as soon as it
    // returns.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
    return true;
}

// Runs in its own transaction, which must reach Commit for the flag to last. MajFlagEdition
// touches only a handover neither validated nor closed, so without one nothing changes.
void TdmPassationBalance::EnregistrerImpression(int genre) {
    TransactionGuard tg(dm_);
    MajFlagEdition(genre == 1 ? dpBalanceGenerale : dpBalanceInactive, true, contexte_.etablissementId);
    tg.Commit();
}

bool TdmPassationBalance::imprimerValeurs(int genre, const TEntetePage& entete, const ledger::TApercu& apercu,
                                          bool* imprime) {
    bool fait = false;
    if (!Imprimer(genre, entete, apercu, &fait)) return false;
    // Reported before the flag is written: if that write throws, the caller still knows that the
    // paper came out.
    if (imprime) *imprime = fait;
    if (fait) EnregistrerImpression(genre);
    return true;
}

}  // namespace qor::ledrin::handover
