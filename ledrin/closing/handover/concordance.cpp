/*
 * Compares each annexed budget's accounts with the matching accounts of the main budget and prints
 * the result as a landscape statement. The loader reads the link rows, turns each linked account
 * into a line holding both balances, and marks the line as agreeing when the two cancel out. The
 * report builder only lays out the lines it is given and reads no account data. The printing
 * method runs the loader afresh, stops if a line disagrees, and otherwise hands the report to the
 * preview callback. The edition flag is written last, and only once the report has signalled that
 * printing completed.
 */
#include "ledrin/closing/handover/concordance.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::handover {

using namespace report;

namespace {
// Shared by the text items and the detail band, so both change together; the vertical offsets of
// the headings are literals and do not follow it.
constexpr double kLigne = 4.5;
// Returns the item itself so that a caller can go on styling it, as the bold headings do. Callers
// pass only the horizontal alignment; the top alignment is added here.
TextItem& texte(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigne));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}
// A balance column of the statement: the amount when that side is the greater, else nothing printed.
QVariant cote(Currency debit, Currency credit, bool debiteur) {
    // A zero becomes an empty variant, so the column stays blank instead of showing 0,00.
    const Currency s = CalculerSolde(debiteur ? 0 : 1, debit, credit);
    return s == Currency() ? QVariant() : QVariant::fromValue(s);
}
}  // namespace

// Without any link row the list is empty and the result counts as agreeing, which is how a
// statement with no lines can still be printed.
std::vector<TConcordance> TdmConcordance::ChargerConcordance(bool* tousConcordants) {
    std::vector<TConcordance> r;
    bool tous = true;
    // Both sides of every comparison are read inside this one call; splitting the reads could set
    // side by side balances taken at different moments.
    dm_.LectureCoherente([&] {
        const QString& etab = contexte_.etablissementId;
        // Opened from an annex, the query finds that annex's own links; opened from the main
        // establishment, it finds all its annexes. Both return the same columns, so the loop takes
        // the two parties from the row and not from the context.
        auto liens = db::OpenStatement(
            connexion(),
            contexte_.EstSACD()
                ? QStringLiteral("SELECT ETABLISSEMENT_ID, SACD_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID FROM SACD_SANS_PJ WHERE "
                                 "SACD_ID = :ETABLISSEMENT_ID ORDER BY SACD_ID")
                : QStringLiteral("SELECT ETABLISSEMENT_ID, SACD_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID FROM SACD_SANS_PJ WHERE "
                                 "ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY SACD_ID"),
            {{QStringLiteral("ETABLISSEMENT_ID"), etab}});
        for (liens->First(); !liens->Eof(); liens->Next()) {
            const QString principal = liens->Fields(0).AsString().trimmed();
            const QString annexe = liens->Fields(1).AsString().trimmed();
            const QString patronyme = db::ScalarString(
                connexion(), QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("E"), annexe}});
            // A link gives up to two lines: column 2 is compared with the annex's TRSRV function,
            // column 3 with its LIAET function. A null column gives no line.
            for (int colonne : {2, 3}) {
                if (liens->Fields(colonne).IsNull()) continue;
                const bool liaison = colonne == 3;
                const std::int64_t compte = liens->Fields(colonne).AsLargeInt();
                TConcordance c;
                auto info = db::OpenStatement(connexion(),
                                              QStringLiteral("SELECT NUMERO, LIBELLE, COMPTE_REFERENCE_ID FROM COMPTES_CG "
                                                             "WHERE COMPTE_CG_ID = :C"),
                                              {{QStringLiteral("C"), compte}});
                if (info->IsEmpty()) continue;
                c.compteSupport = info->Fields(0).AsString().trimmed();
                c.libelleCompteSupport = info->Fields(1).AsString().trimmed();
                // The main budget's side is selected by account id, whereas the annex's side below
                // is selected by function. With no movement the debit and credit keep their
                // defaults.
                const auto m = SelectionnerMouvements(TypeSelection::Compte, principal, QString::number(compte));
                if (!m.empty()) {
                    c.debitSupport = m.front().debit;
                    c.creditSupport = m.front().credit;
                }
                c.soldeSupport = c.debitSupport - c.creditSupport;
                c.etabJum = annexe;
                c.patronymeEtJum = patronyme.trimmed();
                const auto a = SelectionnerMouvements(TypeSelection::Fonction, annexe,
                                                      liaison ? QStringLiteral("LIAET") : QStringLiteral("TRSRV"));
                if (!a.empty()) {
                    c.compteEtJum = a.front().numero;
                    c.debitEtJum = a.front().debit;
                    c.creditEtJum = a.front().credit;
                } else {
                    // No movement there: the annex's account on the same reference account.
                    c.compteEtJum = db::ScalarString(
                                        connexion(),
                                        QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E AND "
                                                       "COMPTE_REFERENCE_ID = :R ORDER BY NUMERO LIMIT 1"),
                                        {{QStringLiteral("E"), annexe}, {QStringLiteral("R"), info->Fields(2).AsLargeInt()}})
                                        .trimmed();
                }
                c.soldeEtJum = c.debitEtJum - c.creditEtJum;
                // The two sides mirror each other, so the signs must be opposite. Support debit
                // 500 and credit 200 give 300; annex debit 100 and credit 400 give -300; 300
                // equals -(-300), so the line agrees. Equal balances of the same sign do not.
                c.concordant = c.soldeSupport == -c.soldeEtJum;
                tous = tous && c.concordant;
                r.push_back(c);
            }
        }
    });
    // Account numbers compare as text, so "185" comes before "45". Being stable, the sort leaves
    // lines with the same support account in the SACD_ID order of the query.
    std::stable_sort(r.begin(), r.end(),
                     [](const TConcordance& a, const TConcordance& b) { return a.compteSupport < b.compteSupport; });
    if (tousConcordants) *tousConcordants = tous;
    return r;
}

std::unique_ptr<Report> CreerEtatConcordance(const std::vector<TConcordance>& lignes, const TEntetePage& entete) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression de l'état de concordance."));
    r->setDocumentName(QStringLiteral("Etat de concordance"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // Rows are filled by position in this column order, while the group and the detail fields look
    // columns up by name: a renamed or moved column must be changed in every place concerned.
    auto source = std::make_unique<TableDataSource>(QStringList{"ETAB_JUM", "PATRONYME_ETJUM", "COMPTE_ETJUM",
                                                                "SOLDE_D_ETJUM", "SOLDE_C_ETJUM", "COMPTE_SUPPORT",
                                                                "COMPTE_SUPPORT_LIBELLE", "SOLDE_D_SUPPORT",
                                                                "SOLDE_C_SUPPORT"});
    for (const TConcordance& c : lignes)
        source->addRow({c.etabJum, c.patronymeEtJum, c.compteEtJum, cote(c.debitEtJum, c.creditEtJum, true),
                        cote(c.debitEtJum, c.creditEtJum, false), c.compteSupport, c.libelleCompteSupport,
                        cote(c.debitSupport, c.creditSupport, true), cote(c.debitSupport, c.creditSupport, false)});
    r->setDataSource(std::move(source));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    Band& e = AjouterEntetePage(*r, entete,
                                QStringLiteral("ETAT DE CONCORDANCE DES COMPTES DES BUDGETS ANNEXES / BUDGET PRINCIPAL"),
                                QStringLiteral("Exercice : "), TStyleEntete::EtatPassation);
    const double y0 = e.height();
    // An empty statement needs 5 more units for its ETAT NEANT line: the headings then start at y0
    // + 6 instead of y0 + 1, and the band grows from 11 to 16.
    e.setHeight(y0 + (lignes.empty() ? 16 : 11));
    if (lignes.empty()) texte(e, QStringLiteral("ETAT NEANT"), 90, y0 + 1, 104, Qt::AlignHCenter).setBold(true);
    const double y = y0 + (lignes.empty() ? 6 : 1);
    texte(e, QStringLiteral("Compte(s) budget(s) annexe(s)"), 0, y, 140, Qt::AlignHCenter).setBold(true);
    texte(e, QStringLiteral("Compte budget principal"), 144, y, 140, Qt::AlignHCenter).setBold(true);
    const QStringList t{"Compte(s)", "Libellé", "Solde débiteur", "Solde créditeur"};
    const double xs[] = {0, 25, 80, 110};
    // The same four headings are drawn twice, the main budget's half shifted by 144.
    for (int cote2 = 0; cote2 < 2; ++cote2)
        for (int i = 0; i < 4; ++i) texte(e, t[i], 144 * cote2 + xs[i], y + 4, i < 2 ? 50 : 30, i < 2 ? Qt::AlignLeft : Qt::AlignRight);
    Group& g = r->addGroup(QStringLiteral("etab"), QStringLiteral("ETAB_JUM"));
    g.header().setHeight(0.5);
    // An annex's accounts are read together against the main budget: they are not split over two pages.
    g.setKeepTogether(true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kLigne);
    const char* const champs[] = {"COMPTE_ETJUM", "PATRONYME_ETJUM", "SOLDE_D_ETJUM", "SOLDE_C_ETJUM",
                                  "COMPTE_SUPPORT", "COMPTE_SUPPORT_LIBELLE", "SOLDE_D_SUPPORT", "SOLDE_C_SUPPORT"};
    for (int i = 0; i < 8; ++i) {
        // Must land under the headings above: field 6 gives 6 / 4 = 1 and 6 % 4 = 2, so x = 144 +
        // 80 = 224, the second debit column. The first two fields of each half are text, the other
        // two masked amounts.
        const double x = 144 * (i / 4) + xs[i % 4];
        auto& f = d.addField(QString::fromLatin1(champs[i]), QRectF(x, 0, i % 4 < 2 ? 54 : 30, kLigne), i % 4 < 2 ? QString() : masque);
        f.setAlignment((i % 4 < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    }
    Band& resume = r->addBand(BandKind::Summary);
    resume.setHeight(20);
    texte(resume, QStringLiteral("Certifié exact"), 180, 4, 100, Qt::AlignHCenter);
    texte(resume, QStringLiteral("L'Agent comptable de l'établissement support,"), 180, 9, 100, Qt::AlignHCenter);
    return r;
}

// False means a line disagreed: nothing was shown and imprime was left untouched. True means only
// that the preview was run; imprime tells whether printing completed.
bool TdmConcordance::EditerConcordance(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    bool tous = true;
    const auto lignes = ChargerConcordance(&tous);
    if (!tous) return false;
    auto etat = CreerEtatConcordance(lignes, entete);
    bool fait = false;
    // Connected before the preview runs, since the signal comes during it. The callback must
    // finish its printing before returning, because the local flag is read straight afterwards.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
    if (fait) {
        // Opened after the preview has closed, so no transaction of this method stays open while
        // the user reads it. A preview closed without printing leaves the edition flag alone.
        TransactionGuard tg(dm_);
        MajFlagEdition(dpConcordance, true, contexte_.etablissementId);
        tg.Commit();
    }
    return true;
}

}  // namespace qor::ledrin::handover
