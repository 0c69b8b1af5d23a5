// A new user's trial on the demonstration base (LYCEE CONDORCET, 2018), replayed end to end: a
// commitment of 150,00 on AP / EPS / 13EPS for PLOMBERIE DUPONT 9, its liquidation, then slip n° 3
// prepared over 04/03/2018 - 31/12/2018 and printed to PDF. Among the waiting liquidations one (from
// an expense paid before authorisation) falls on two service and account pairs, AP 6063 and VE 6068.
// The window's lists, the mandate list, the printed mandates, the slip journal, the stored mandates
// and the budget lines must tell one story: every line on the one mandate of its own service and
// account, each mandate the sum of its lines, the slip the sum of its mandates, a liquidation's
// pieces counted once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;

namespace {

const QString kEtab = QStringLiteral("0750001A");
const QDate kTravail(2018, 3, 20);

// Dereferences the parse result unchecked, so the literal must be a text that Currency::parse
// accepts, written with a point: "595.50", not the "595,50" of the French screens.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Amounts as printed: the thousands separator, whatever space it is, read as a plain space.
QString espaces(QString t) {
    // Covers the no-break space (U+00A0) and the narrow no-break space (U+202F). The expected
    // amounts and the journal text both pass through here, so that a regular expression written
    // from one matches the other whichever space the formatting used.
    return t.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

// Runs the external pdftotext, which must be on the machine's path, and returns one text per page.
// A tool that is missing, runs past 60 seconds or exits with an error is reported as a non-fatal
// failure with an empty list, so the caller has to test for emptiness itself.
QStringList pagesPdf(const QString& pdf) {
    QProcess p;
    // The -layout option keeps the columns as they stand on the paper, so a label and its value
    // stay on one text line; the patterns of the test depend on that. The final "-" sends the text
    // to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext closes a page with a form feed, so the split leaves an empty last element. The
    // blank tail is removed next, and blank pages in the middle stay.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// One mandate as every view should tell it.
struct Mandat {
    int numero = 0;
    QString service, compte;
    Currency montant;
    int pieces = 0;
    // Compares the piece count too. A view that does not give the count must therefore put the
    // same placeholder, 0, on both sides of the comparison.
    bool operator==(const Mandat& o) const {
        return numero == o.numero && service == o.service && compte == o.compte && montant == o.montant &&
               pieces == o.pieces;
    }
};
// GoogleTest finds this operator through the argument's namespace and uses it to print a mandate
// in failure messages instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Mandat& m) {
    return os << m.numero << ' ' << m.service.toStdString() << '-' << m.compte.toStdString() << ' '
              << m.montant.toString(2).toStdString() << " (" << m.pieces << ')';
}

// Gives a test its own demonstration database, the data module on it and the session, held both in
// the application's globals and in a SessionContext. engagerEtLiquider adds the trial's expense,
// and mandatsBase reads back what mandating stored, as the reference the other views are compared
// with.
class EssaiDemo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_mandating_trial");
    }
    void SetUp() override {
        auto& tdb = qor::testing::TestDatabase::Instance();
        schema::CreateOptions o;
        o.demo = true;
        // The extra database is created with the demonstration data, and params is the usual
        // application connection redirected to it. The rows that the test writes stay out of the
        // shared test database.
        base = tdb.CreateExtraDatabase(QStringLiteral("essai"), o);
        auto params = tdb.AppParams();
        params.database = base;
        dm = std::make_unique<TdmMain>();
        // The lock's name carries the database's name, so two databases do not compete for one
        // lock. It is set before the connection opens.
        dm->SetLockName(QStringLiteral("qor_journal_") + base);
        dm->OpenConnection(params);
        SetDmMain(dm.get());
        etablissement.Load(kEtab);
        // The global keeps the address of the fixture's member, not a copy. TearDown must clear it
        // before the fixture goes, or it would dangle.
        EtablissementCourant = &etablissement;
        AnneeExercice = 2018;
        DateTravail = kTravail;
        NbDecimales = 2;
        CodeMetropole = QLatin1Char(' ');
        // The context repeats the year, working date, decimals and metropole code given to the
        // globals above. A change to one set needs the same change in the other, since code
        // reading the globals and code reading the context would otherwise work on different
        // sessions.
        contexte = SessionContext::ForEstablishment(etablissement.ETABLISSEMENT_ID, etablissement.AGENCE_ID,
                                                    etablissement.TYPE_STRUCTURE);
        contexte.anneeExercice = 2018;
        contexte.dateTravail = kTravail;
        contexte.nbDecimales = 2;
        contexte.codeMetropole = QLatin1Char(' ');
    }
    void TearDown() override {
        // Undone here and not at the end of the test body, because a failed ASSERT leaves the body
        // early while TearDown still runs. The setting also names a temporary folder that is gone
        // once the body returns.
        report::setHeadless(std::nullopt);
        EtablissementCourant = nullptr;
        // The global pointer is cleared before the module is destroyed, so nothing can reach a
        // dead module through it.
        SetDmMain(nullptr);
        dm.reset();
    }
    db::Connection& c() { return dm->MyConnection(); }
    // Hands -1 to ScalarInteger as its default, a value that neither an id nor a row count of this
    // test can take.
    std::int64_t entier(const QString& sql, const db::NamedValues& v = {}) { return db::ScalarInteger(c(), sql, v, -1); }
    Currency monnaie(const QString& sql, const db::NamedValues& v = {}) { return db::ScalarCurrency(c(), sql, v); }

    // The commitment of 150,00 on AP / EPS / 13EPS (budget line 4201) for PLOMBERIE DUPONT 9, and its
    // liquidation saved by the liquidation object as the dialog saves it.
    std::int64_t engagerEtLiquider() {
        // The supplier is found by its name and kept in the fixture, because the commitment and
        // the liquidation below must both carry the same id.
        fournisseur = entier(QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE RAISON_SOCIALE = 'PLOMBERIE DUPONT 9'"));
        EXPECT_GT(fournisseur, 0);
        const std::int64_t engagement = dm->GetNewId();
        {
            // The inner block ends this transaction before the liquidation is built, so the
            // liquidation object works on a committed commitment and its own transaction starts
            // afterwards.
            TransactionGuard t(*dm, true);
            db::Run(c(),
                    QStringLiteral("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, FOURNISSEUR_ID, "
                                   "LIQUIDATION_TOTALE, MARCHE) VALUES (:ID, :ETAB, 'E18005', 'Réparation des vestiaires', :F, 'N', 'N')"),
                    {{"ID", engagement}, {"ETAB", kEtab}, {"F", fournisseur}});
            // Amount and available amount start equal at 150: nothing of the commitment has been
            // liquidated yet, and the liquidation below takes the whole of it.
            db::Run(c(),
                    QStringLiteral("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                                   "VALUES (:ID, 4201, 150, 150)"),
                    {{"ID", engagement}});
            t.Commit();
        }
        TdmLiquidations liquidations(*dm, contexte);
        TImputationList lignes(c());
        auto ligne = db::OpenStatement(c(), QStringLiteral("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID "
                                                           "FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                                           "WHERE I.IMPUTATION_ID = 4201"));
        TUneLigneImputation& l = lignes.AddLigne();
        l.SetServiceId(static_cast<int>(ligne->FieldByName("SERVICE_ID").AsInteger()));
        l.SetDomaineId(static_cast<int>(ligne->FieldByName("DOMAINE_ID").AsInteger()));
        l.SetActiviteId(static_cast<int>(ligne->FieldByName("ACTIVITE_ID").AsInteger()));
        // This field takes the reference account's id, not the COMPTE_ID of the budget line; the
        // join in the query above is there to obtain it.
        l.compteId = static_cast<int>(ligne->FieldByName("COMPTE_REFERENCE_ID").AsInteger());
        l.SetMontant(M("150"));
        TObjLiquidation o(liquidations);
        // The amount is given here and again on the single line of lignes, and the two must agree:
        // 150 for the liquidation, 150 for the line. The list is passed by address and is declared
        // before the object, so it outlives it.
        o.Renseigner(-1, -1, kOrigineInterne, engagement, kLiquidationTotale, fournisseur, -1, M("150"), 1,
                     QStringLiteral("Réparation des vestiaires"), QString(), QString(), QString(), QString(), Currency(),
                     QString(), Currency(), QStringLiteral("N"), nullptr, &lignes, QString(), QStringLiteral("N"));
        // Inserer runs inside a transaction opened by the caller, and the id is returned after the
        // commit. The mandating module created later thus finds the liquidation in the base.
        TransactionGuard t(*dm, true);
        const std::int64_t id = o.Inserer();
        t.Commit();
        return id;
    }

    // The base's mandates of the slip.
    std::vector<Mandat> mandatsBase(std::int64_t bordereau) {
        std::vector<Mandat> v;
        // MONTANT and NB_PIECES are the stored totals of the mandate, not sums computed here. The
        // test can therefore hold them against the lines and the liquidations they are meant to
        // total.
        auto q = db::OpenStatement(c(), QStringLiteral("SELECT NUMERO, MONTANT, NB_PIECES FROM MANDATS WHERE BORDEREAU_ID = :B "
                                                       "ORDER BY NUMERO"),
                                   {{"B", bordereau}});
        for (q->First(); !q->Eof(); q->Next()) {
            Mandat m;
            m.numero = static_cast<int>(q->FieldByName("NUMERO").AsInteger());
            m.montant = q->FieldByName("MONTANT").AsCurrency();
            m.pieces = static_cast<int>(q->FieldByName("NB_PIECES").AsInteger());
            // The service and account come from the lines through their own MANDAT_ID, not through
            // the liquidation's, because a liquidation may have lines on two mandates. DISTINCT
            // reduces a mandate's lines to its pairs: ten lines on AP 6063 give one row.
            auto p = db::OpenStatement(
                c(),
                QStringLiteral("SELECT DISTINCT SR.CODE, CR.NUMERO FROM LIQUIDATIONS_IMPUTATIONS LI "
                               "JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
                               "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                               "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                               "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                               "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                               "WHERE M.BORDEREAU_ID = :B AND M.NUMERO = :N"),
                {{"B", bordereau}, {"N", m.numero}});
            // Non-fatal, so the remaining mandates are still read. With several pairs the first
            // one is kept, and with no line at all service and account stay empty.
            EXPECT_EQ(p->RecordCount(), 1) << "mandate " << m.numero << " holds lines of several pairs";
            if (!p->IsEmpty()) {
                m.service = p->FieldByName("CODE").AsString();
                m.compte = p->FieldByName("NUMERO").AsString();
            }
            v.push_back(m);
        }
        return v;
    }

    QString base;
    std::unique_ptr<TdmMain> dm;
    TEtablissement etablissement;
    SessionContext contexte;
    std::int64_t fournisseur = -1;
};

}  // namespace

// Creates the expense, mandates it, then compares each view with mandatsBase: the base first, then
// the tree and grids, the mandate list, and the PDF. The checks build on one another, so
// preconditions use ASSERT to stop the test, while plain comparisons use EXPECT to let one run
// show several differences.
TEST_F(EssaiDemo, SlipThreeTellsOneStoryOnScreenOnPaperAndInTheBase) {
    const std::int64_t liquidation = engagerEtLiquider();
    ASSERT_GT(liquidation, 0);
    // Both counters are read before mandating. The charges are compared later as a difference from
    // this starting point, so the demonstration data may already hold charges on the line.
    const Currency enCours4201 = monnaie(QStringLiteral("SELECT LIQUIDATIONS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 4201"));
    const Currency charges4201 = monnaie(QStringLiteral("SELECT CHARGES_BRUTES FROM IMPUTATIONS WHERE IMPUTATION_ID = 4201"));
    // What waits on the line: the demo's 200,00, 150,00 and 95,50, and the new 150,00.
    EXPECT_EQ(enCours4201, M("595.50"));

    TdmMandatement module(*dm, contexte);
    module.ConstruireArbreBordereaux();
    // An engaged optional is a refusal and carries its reason. Stopping here shows that reason
    // rather than the failures that would follow from a slip not created.
    const std::optional<QString> refus = module.VerifierAvantMandatement();
    ASSERT_FALSE(refus.has_value()) << refus->toStdString();
    const TResultatMandatement r = module.Mandater(QDate(2018, 3, 4), QDate(2018, 12, 31));
    ASSERT_EQ(r.issue, TIssueMandatement::Cree) << r.message.toStdString();
    EXPECT_EQ(r.numeroBordereau, 3);
    const std::int64_t bordereau = r.bordereauId;

    // ---- the base: each line on the one mandate of its pair, pieces once per liquidation ----
    const std::vector<Mandat> mandats = mandatsBase(bordereau);
    // With no mandate, the loops below would run zero times and their checks would pass without
    // having tested anything.
    ASSERT_FALSE(mandats.empty());
    // Indexed by mandate number. Looking up an unknown number with [] yields a default mandate,
    // numbered 0 with a zero amount, so a stray number from another view shows up as a difference
    // and not as a crash.
    std::map<int, Mandat> parNumero;
    Currency totalMandats;
    int totalPieces = 0;
    for (const Mandat& m : mandats) {
        parNumero[m.numero] = m;
        totalMandats += m.montant;
        totalPieces += m.pieces;
        // The stored amount must equal the sum of the lines that point at the mandate, which would
        // expose a line attached without being added, or added twice.
        EXPECT_EQ(monnaie(QStringLiteral("SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN MANDATS M "
                                         "ON M.MANDAT_ID = LI.MANDAT_ID WHERE M.BORDEREAU_ID = :B AND M.NUMERO = :N"),
                          {{"B", bordereau}, {"N", m.numero}}),
                  m.montant)
            << m;
    }
    // The piece count is taken from the mandate itself, so this line fixes the number, the pair
    // and the amount; the pieces are checked further down. The amount is the full 595.50 that
    // waited on the budget line.
    EXPECT_EQ(parNumero[4], (Mandat{4, "AP", "6063", M("595.50"), parNumero[4].pieces}));
    // Of these 120.00, 48.90 come from the liquidation on two pairs, which leaves 71.10 for the
    // other lines of VE 6068.
    EXPECT_EQ(parNumero[6], (Mandat{6, "VE", "6068", M("120.00"), parNumero[6].pieces}));
    // Mandates 4 and 6 make 715.50 together, so the slip's other mandates hold the remaining
    // 3380.00.
    EXPECT_EQ(totalMandats, M("4095.50"));
    // Every plain line of the slip's liquidations is on a mandate of this slip, of its own pair.
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L "
                                    "ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID JOIN MANDATS ML ON ML.MANDAT_ID = L.MANDAT_ID "
                                    "LEFT JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                                    "WHERE ML.BORDEREAU_ID = :B AND LI.REIMPUTATION_ID IS NULL "
                                    "AND (M.MANDAT_ID IS NULL OR M.BORDEREAU_ID <> :B)"),
                     {{"B", bordereau}}),
              0);
    // The same total reached by the other path: from the slip to its liquidations by their own
    // mandate, then to all their lines. A line left off the mandates would make this sum larger
    // than totalMandats.
    EXPECT_EQ(monnaie(QStringLiteral("SELECT SUM(LI.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L "
                                     "ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID JOIN MANDATS ML ON ML.MANDAT_ID = L.MANDAT_ID "
                                     "WHERE ML.BORDEREAU_ID = :B"),
                      {{"B", bordereau}}),
              totalMandats);
    // The liquidation's own mandate is the first of its lines' mandates, and its pieces count once.
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS L JOIN MANDATS ML ON ML.MANDAT_ID = L.MANDAT_ID "
                                    "WHERE ML.BORDEREAU_ID = :B AND ML.NUMERO <> (SELECT MIN(M.NUMERO) FROM "
                                    "LIQUIDATIONS_IMPUTATIONS LI JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                                    "WHERE LI.LIQUIDATION_ID = L.LIQUIDATION_ID)"),
                     {{"B", bordereau}}),
              0);
    // Joined by the liquidation's own mandate, so a liquidation counts once however many lines it
    // has. Counting by lines would give liquidation 52005 its 3 pieces on mandate 4 and again on
    // mandate 6, 6 in all. A null count adds zero.
    EXPECT_EQ(totalPieces, entier(QStringLiteral("SELECT SUM(COALESCE(L.NB_PIECES_MODIFIE, 0)) FROM LIQUIDATIONS L "
                                                 "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID WHERE M.BORDEREAU_ID = :B"),
                                          {{"B", bordereau}}));
    // The liquidation on two pairs: 150,00 on AP 6063 (mandate 4, which carries its 3 pieces) and
    // 48,90 on VE 6068 (mandate 6).
    auto split = db::OpenStatement(c(), QStringLiteral("SELECT M.NUMERO, LI.MONTANT FROM LIQUIDATIONS_IMPUTATIONS LI "
                                                       "JOIN MANDATS M ON M.MANDAT_ID = LI.MANDAT_ID "
                                                       "WHERE LI.LIQUIDATION_ID = 52005 ORDER BY M.NUMERO"));
    // Fatal, because the reads below step through exactly two rows. The ORDER BY makes mandate 4
    // the first of them.
    ASSERT_EQ(split->RecordCount(), 2);
    EXPECT_EQ(split->FieldByName("NUMERO").AsInteger(), 4);
    EXPECT_EQ(split->FieldByName("MONTANT").AsCurrency(), M("150"));
    split->Next();
    EXPECT_EQ(split->FieldByName("NUMERO").AsInteger(), 6);
    EXPECT_EQ(split->FieldByName("MONTANT").AsCurrency(), M("48.90"));
    EXPECT_EQ(entier(QStringLiteral("SELECT M.NUMERO FROM LIQUIDATIONS L JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                                    "WHERE L.LIQUIDATION_ID = 52005")),
              4);
    // The earlier slips' totals carried on the new slip are what their mandates hold.
    EXPECT_EQ(monnaie(QStringLiteral("SELECT TOTAL_ANTERIEURS FROM BORDEREAUX WHERE BORDEREAU_ID = :B"), {{"B", bordereau}}),
              monnaie(QStringLiteral("SELECT SUM(M.MONTANT) FROM MANDATS M JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                                     "WHERE B.ETABLISSEMENT_ID = :E AND B.NUMERO < 3"),
                      {{"E", kEtab}}));
    // The budget line: what was waiting there moved to the charges, once.
    EXPECT_EQ(monnaie(QStringLiteral("SELECT LIQUIDATIONS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = 4201")), M("0"));
    // The rise in charges must be the 595.50 of mandate 4. Posting the amount twice would show
    // 1191.00 here, and leaving it out would show 0.
    EXPECT_EQ(monnaie(QStringLiteral("SELECT CHARGES_BRUTES FROM IMPUTATIONS WHERE IMPUTATION_ID = 4201")) - charges4201,
              parNumero[4].montant);

    // ---- the window's tree and lists (what its grids show) ----
    const TNoeudArbre arbre = module.ConstruireArbreBordereaux();
    // The tree is built again because the one made before mandating could not contain the new
    // slip. This pointer looks into arbre, which must stay alive and unchanged while it is used.
    const TNoeudArbre* noeud = nullptr;
    // The level is tested along with the identifier, so a node of another level that bears the
    // same number is not taken for the slip.
    for (const TNoeudArbre& n : arbre.enfants)
        if (n.niveau == TNiveauNoeud::Bordereau && n.noeud.Identifiant == bordereau) noeud = &n;
    ASSERT_NE(noeud, nullptr);
    EXPECT_EQ(noeud->noeud.Montant, totalMandats);
    // Comparing the counts first ensures that no mandate is missing from the tree; the loop below
    // only examines the nodes that are there.
    ASSERT_EQ(noeud->enfants.size(), mandats.size());
    for (const TNoeudArbre& n : noeud->enfants) {
        // The number is the third word of the node's label, so a change of wording breaks this
        // read. A word that is not a number gives 0, whose default mandate has a zero amount and
        // fails the comparison.
        const int numero = n.libelle.section(QLatin1Char(' '), 2, 2).toInt();
        EXPECT_EQ(n.noeud.Montant, parNumero[numero].montant) << n.libelle.toStdString();
        // The mandate's liquidations add up to it.
        module.VoirListeLiquidationsMandat(n.noeud.Identifiant);
        Currency somme;
        for (module.tqDetail().First(); !module.tqDetail().Eof(); module.tqDetail().Next())
            somme += module.tqDetail().FieldByName("Montant").AsCurrency();
        EXPECT_EQ(somme, parNumero[numero].montant) << n.libelle.toStdString();
    }
    // Fills the same detail dataset that the loop above used for the liquidations, so the two
    // lists cannot be read side by side.
    module.VoirListeOrdres(bordereau);
    std::vector<Mandat> grille;
    for (module.tqDetail().First(); !module.tqDetail().Eof(); module.tqDetail().Next()) {
        // The grid shows the pair as one text: "AP - 6063" splits into "AP" and "6063". value()
        // returns an empty string for an absent part, which then fails the comparison instead of
        // going out of range.
        const QStringList imputation = module.tqDetail().FieldByName("Imputation").AsString().split(QStringLiteral(" - "));
        grille.push_back({static_cast<int>(module.tqDetail().FieldByName("Mandat").AsInteger()), imputation.value(0),
                          imputation.value(1), module.tqDetail().FieldByName("Montant").AsCurrency(), 0});
    }
    std::vector<Mandat> attendu;
    // Vector equality also checks the order: the grid is expected to run from the highest mandate
    // number to the lowest, the reverse of mandatsBase.
    for (auto it = mandats.rbegin(); it != mandats.rend(); ++it) attendu.push_back({it->numero, it->service, it->compte, it->montant, 0});
    EXPECT_EQ(grille, attendu);

    // ---- the mandate list page: one row per liquidation and mandate, on the mandate's pair ----
    TSelectionMandats selection;
    // A default selection is used, and rows of other slips are passed over in the loop rather than
    // filtered by the query.
    module.DefinirRequeteGrilleVisu(selection);
    db::Query& liste = module.tqGrilleVisu();
    if (!liste.Active()) liste.Open();
    // Amounts accumulate by mandate, because a mandate has a row for each liquidation it holds.
    // Liquidation 52005 adds 150.00 to mandate 4 and 48.90 to mandate 6.
    std::map<int, Currency> parMandatListe;
    for (liste.First(); !liste.Eof(); liste.Next()) {
        if (liste.FieldByName("BORDEREAU").AsInteger() != 3) continue;
        const int numero = static_cast<int>(liste.FieldByName("MANDAT").AsInteger());
        parMandatListe[numero] += liste.FieldByName("MONTANT").AsCurrency();
        EXPECT_EQ(liste.FieldByName("SERVICE").AsString(), parNumero[numero].service) << "mandate " << numero;
        EXPECT_EQ(liste.FieldByName("COMPTE").AsString(), parNumero[numero].compte) << "mandate " << numero;
    }
    // Goes through the base's mandates, so one that the list leaves out reads as zero here and
    // fails.
    for (const Mandat& m : mandats) EXPECT_EQ(parMandatListe[m.numero], m.montant) << m;

    // ---- the printed mandates and the slip journal (PDF read back with pdftotext) ----
    const TParametresMandatement p =
        TParametresMandatement::De(c(), contexte, QStringLiteral("0,.00"), QStringLiteral("dd/mm/yyyy"));
    QTemporaryDir dossier;
    // Set before printing, because the callback below dereferences report::headless(). The
    // temporary folder is deleted when the test body ends, so the PDF has to be read before then.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    QStringList pages;
    const TResultatImpression impression = ImprimerDocumentBordereau(
        module, bordereau, TTypeImpression::Ensemble, p,
        [&](report::Report& principal, std::shared_ptr<const report::Document> doc) {
            // The PDF is written and read back inside the callback. The pages are replaced and not
            // appended, so the whole print is expected in one document; an empty path leaves them
            // empty and the ASSERT below stops the test.
            const QString pdf = report::runHeadless(principal, *doc, *report::headless());
            if (!pdf.isEmpty()) pages = pagesPdf(pdf);
        });
    ASSERT_EQ(impression.issue, TIssueImpression::Imprime) << impression.message.toStdString();
    ASSERT_FALSE(pages.isEmpty());

    const QRegularExpression ordre(QStringLiteral("N° D'ORDRE\\s*:\\s*(\\d+)"));
    const QRegularExpression service(QStringLiteral("SERVICE\\s*:\\s*(\\S+)"));
    const QRegularExpression compte(QStringLiteral("COMPTE\\s*:\\s*(\\S+)"));
    // The amount is matched lazily so that the last number on the line is left for the pieces:
    // "TOTAL DU MANDAT  1,234.50  7" gives "1,234.50" and 7. The multiline option makes $ match at
    // the end of that line and not just at the end of the page.
    const QRegularExpression totalMandat(QStringLiteral("TOTAL DU MANDAT\\s+([0-9 ,.]+?)\\s+(\\d+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    std::map<int, Mandat> imprimes;
    QString journal;
    for (const QString& page : pages) {
        // Tested before the order number, so a journal page is collected whole and is not mistaken
        // for a mandate. The journal may run over several pages, which are joined into one text.
        if (page.contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS"))) {
            journal += espaces(page);
            continue;
        }
        const auto o = ordre.match(page);
        if (!o.hasMatch()) continue;
        const int numero = o.captured(1).toInt();
        // Pages with the same order number fill the same entry, so a mandate may spread over
        // several pages.
        Mandat& m = imprimes[numero];
        m.numero = numero;
        const QString s = service.match(page).captured(1), a = compte.match(page).captured(1);
        EXPECT_TRUE(m.service.isEmpty() || m.service == s) << "mandate " << numero << " printed on two services";
        m.service = s;
        m.compte = a;
        // The total need not be on each page of a mandate. If no page carries it, amount and
        // pieces stay at zero and the comparison with the base fails.
        const auto t = totalMandat.match(page);
        if (t.hasMatch()) {
            m.montant = *Currency::parse(t.captured(1).remove(QLatin1Char(' ')).remove(QLatin1Char(',')));
            m.pieces = t.captured(2).toInt();
        }
    }
    // Equal sizes rule out an extra printed mandate, which the next loop, going through the base's
    // mandates, would not notice.
    ASSERT_EQ(imprimes.size(), mandats.size());
    for (const Mandat& m : mandats) EXPECT_EQ(imprimes[m.numero], m);

    // The journal: one line per mandate with its amount, one subtotal per service, total A the slip's.
    ASSERT_FALSE(journal.isEmpty());
    std::map<QString, Currency> parService;
    for (const Mandat& m : mandats) parService[m.service] += m.montant;
    for (const Mandat& m : mandats) {
        // The number replaces %1 and the three texts then replace %2 to %4 in one pass. They are
        // escaped because the point of an amount would otherwise match any character, and the
        // amount goes through espaces as the journal did.
        const QRegularExpression ligne(QStringLiteral("^\\s*%1\\s+%2\\s+%3\\s+%4")
                                           .arg(m.numero)
                                           .arg(QRegularExpression::escape(m.service), QRegularExpression::escape(m.compte),
                                                QRegularExpression::escape(espaces(formatMask(m.montant, p.masqueMontant)))),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(ligne.match(journal).hasMatch()) << m << "\n" << journal.toStdString();
    }
    // A multiset keeps duplicates, so a subtotal printed twice for one service is counted as 2 and
    // caught below.
    std::multiset<QString> sousTotaux;
    const QRegularExpression sousTotal(QStringLiteral("^\\s*(\\S+)\\s+([0-9 ,.]+\\.\\d\\d)\\s*$"), QRegularExpression::MultilineOption);
    for (auto it = sousTotal.globalMatch(journal); it.hasNext();) {
        const auto s = it.next();
        // The pattern accepts a line made of one word and an amount, so lines whose first word is
        // not a service of this slip are passed over.
        if (parService.count(s.captured(1)) == 0) continue;
        sousTotaux.insert(s.captured(1));
        EXPECT_EQ(*Currency::parse(s.captured(2).remove(QLatin1Char(' ')).remove(QLatin1Char(','))), parService[s.captured(1)])
            << s.captured(0).toStdString();
    }
    // Also catches a service with no subtotal at all, which the loop over the matches cannot see.
    for (const auto& [code, montant] : parService) EXPECT_EQ(sousTotaux.count(code), 1u) << code.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("TOTAL DU BORDEREAU")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("TOTAL DU BORDEREAU\\s+A\\s+") +
                                   QRegularExpression::escape(espaces(formatMask(totalMandats, p.masqueMontant))))
                    .match(journal)
                    .hasMatch())
        << journal.toStdString();

    // And the base as a whole: every counter the trial moved equals the rows it counts.
    qor::testing::ExpectBooksBalanced(c());
}
