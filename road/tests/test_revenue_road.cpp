// The road of a revenue through both programs, on a fresh demonstration base and one connection per
// workstation: the budget program enters a revenue on its revenue budget line for a debtor, issues it
// as a revenue order on a printed slip and sends the entries set into the transfer folder; general
// accounting receives it, the accountant confirms the order and validates it into entries, receives
// it as a receivable, enters a receipt that settles it and posts the receipt on a daily sheet; the
// session validation numbers the entries. At every stop the books agree and each amount is the same
// in the module the window shows, the printed document and the base.
#include <gtest/gtest.h>

#include <QDir>
#include <QApplication>
#include <QTemporaryDir>
#include <map>

#include "db/testing/test_database.h"
#include "framework/receptions.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "ledrin/receipts/posting/daily_sheets_report.h"
#include "ledrin/receipts/receipt_lines.h"
#include "ledrin/receipts/receipts.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "ledrin/receivables/reception/ui/reception_wizard.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/orders/order_documents.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "pilvo/revenues/internal_revenues.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/entries_set.h"
#include "pilvo/transfers/tests/entries_fixture.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "road/tests/road_fixture.h"

using namespace qor;
using namespace qor::road;

namespace {

// The demonstration's revenue budget line of the agency (service 5, account 7411 "Subventions de
// l'Etat"), the road's debtor and amount. The line also carries the demonstration's items still
// waiting for their order (678.00, and 300.00 realising a reversal order): the slip orders them too.
const int kImputation = 4209;
// Saisir asserts that the chosen budget line bears this account number, and later steps use the
// same text as the key of the expected ledger movements. It must change together with kImputation.
const char* const kCompteRecette = "7411";
// Kept as text with two decimals because it is compared both ways: parsed through Euros for
// amounts, and as it stands in the "4209/1275.40" read back from the base. The expected strings
// such as "1/1275.40/0.00" repeat the figure, so a new amount means changing them too.
const char* const kMontant = "1275.40";
// Read with fromLatin1, so the text must stay plain ASCII: an accented letter in a UTF-8 source
// would arrive as two wrong characters. The name is followed from the entry to the order, the
// printed slip, the receivable and the payer of the receipt.
const char* const kDebiteur = "THEATRE DU MARAIS";
const char* const kReference = "Location de l'auditorium R69";
// Together with the road's revenue these two make the slip's total: 1275.40 + 678.00 + 300.00 =
// 2253.40. They are kept apart because they leave different waiting counters, the second one the
// reversal counter.
const char* const kAttenteDemo = "678.00";
const char* const kAttenteExtourneDemo = "300.00";

// An amount as the documents print it: thousands apart.
QString Imprime(Currency montant) {
    // Two decimals are asked for, so the text has a point from which the thousands are counted.
    QString t = montant.toString(2);
    // Spaces go in from right to left, so each insertion leaves the positions still to come
    // unchanged. "1275.40" has its point at 4, gets a space at 1 and becomes "1 275.40"; "678.00"
    // starts at 0 and is left alone. With a minus sign the limit is 1, so "-678.00" gets no space
    // after its sign while "-1275.40" becomes "-1 275.40".
    for (qsizetype i = t.indexOf(QLatin1Char('.')) - 3; i > (t.startsWith(QLatin1Char('-')) ? 1 : 0); i -= 3)
        t.insert(i, QLatin1Char(' '));
    return t;
}

// The budget line's revenue counters: waiting for an order, issued.
struct Compteurs {
    // The order of the fields is the order of the columns in LireCompteurs, which fills the
    // structure by position. Moving a field without its column would swap two counters silently,
    // as they are of the same type.
    Currency enCours, enCoursExtourne, brutes, brutesExtourne;
};
// Reads the stored counters as they are now, so a step calls it before and after its action and
// compares the difference. It serves both workstations, since the two programs work on the same
// base.
Compteurs LireCompteurs(db::Connection& c) {
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT RECETTES_EN_COURS, RECETTES_EN_COURS_EXTOURNE, RECETTES_BRUTES, "
                                              "RECETTES_BRUTES_EXTOURNE FROM IMPUTATIONS WHERE IMPUTATION_ID = :I"),
                               {{QStringLiteral("I"), kImputation}});
    return {q->Fields(0).AsCurrency(), q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency(), q->Fields(3).AsCurrency()};
}

// What the revenue line has still to recover, as the pickers, grids and budget view compute it.
Currency ARecouvrer(db::Connection& c) {
    // The expression comes from the budget module itself and is built for the alias I, so the FROM
    // clause must name the table I. Waiting and issued revenues both lower the result: it drops by
    // 1275.40 when the revenue is entered and does not move when it is issued.
    return Montant(c,
                   QStringLiteral("SELECT ") +
                       pilvo::budget::DisponibleSQL(pilvo::budget::FormuleDisponible::RecetteARecouvrer, QStringLiteral("I"),
                                                    false) +
                       QStringLiteral(" FROM IMPUTATIONS I WHERE I.IMPUTATION_ID = :I"),
                   {{QStringLiteral("I"), kImputation}});
}

// The steps are chained through the fields: each leaves the identifier the next one searches by,
// from the entered revenue to its order, the received operation, the receivable and the receipt.
// No step can run without those before it.
class RouteRecette : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite; the application object it makes serves both
    // tests.
    static void SetUpTestSuite() {
        // Qt allows a single application object in a process, so one that already exists is kept.
        if (!QGuiApplication::instance()) {
            // QApplication holds on to argc and argv for its whole life, so they are static and
            // outlast this function.
            static int argc = 1;
            static char name[] = "test_revenue_road";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    // googletest builds a new fixture object for each test, and each gets a new base here, so the
    // interrupted road does not start from what the plain road left. A fatal failure in this
    // method keeps the test body from running.
    void SetUp() override {
        base = BaseRoute::Nouvelle(QStringLiteral("route_recette"));
        // Both workstations are opened on the same base, each with its own program, so what one
        // commits is what the other must find.
        ordonnateur = std::make_unique<Poste>(base, pilvo::Program());
        comptable = std::make_unique<Poste>(base, ledrin::Program());
        // QTemporaryDir reports a folder it could not create only through isValid, so this is
        // checked before a step writes into one.
        ASSERT_TRUE(dossierTransfert.isValid() && envoi.isValid() && travail.isValid() && impressions.isValid());
        // This setting is global to the report module: it sends the printed documents to the
        // fixture's own folder, and the printing steps read it back through report::headless().
        // TearDown clears it, since the folder disappears with the fixture.
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    }
    // Called even when a step failed fatally. The workstations are released here, before the
    // fixture's temporary folders are deleted with its fields.
    void TearDown() override {
        report::setHeadless(std::nullopt);
        comptable.reset();
        ordonnateur.reset();
    }

    // The steps return void because googletest's ASSERT macros leave the function with a plain
    // return, which a function with a result would not accept.
    void Saisir();
    void Emettre();
    void Envoyer();
    void Recevoir();
    void Valider();
    // The receivables reception; with `panne`, general accounting's connection is killed while the
    // reception waits at its first receivable, nothing of it stays, and it is done again.
    void ReceptionnerCreance(bool panne);
    // The reception wizard as the accountant opens it, on the establishments the program loads for
    // the demonstration's ADMIN: the road's order offered under "Recettes", the establishments under
    // "Recettes mémoires". Nothing is received.
    void AssistantOffreLaCommande();
    void Encaisser();
    // The daily sheet; with `panne`, killed while its entries wait at their lines.
    void Comptabiliser(bool panne);
    void ValiderSession();
    // An ASSERT only leaves the step it stands in, so the fatal state is tested after each call.
    // Without that test the next step would go on with identifiers still at -1. A failed EXPECT
    // does not stop the road: the remaining steps still run and report.
    void Route(bool pannes) {
        Saisir();
        if (HasFatalFailure()) return;
        Emettre();
        if (HasFatalFailure()) return;
        Envoyer();
        if (HasFatalFailure()) return;
        Recevoir();
        if (HasFatalFailure()) return;
        Valider();
        if (HasFatalFailure()) return;
        AssistantOffreLaCommande();
        if (HasFatalFailure()) return;
        ReceptionnerCreance(pannes);
        if (HasFatalFailure()) return;
        Encaisser();
        if (HasFatalFailure()) return;
        Comptabiliser(pannes);
        if (HasFatalFailure()) return;
        ValiderSession();
    }

    // The road's receivable: "count/total/realised".
    QString CreanceRecue() {
        // SUM over no rows gives NULL, and CONCAT with a NULL gives NULL, so the COALESCE calls
        // are what make the empty case read "0/0.00/0.00". The casts fix two decimals for the text
        // comparison. A receivable with two unarchived versions would count twice, so a leading
        // "1" also shows that there is one current version.
        return Texte(comptable->C(),
                     QStringLiteral("SELECT CONCAT(COUNT(*), '/', CAST(COALESCE(SUM(V.MONTANT_TOTAL), 0) AS DECIMAL(15,2)), "
                                    "'/', CAST(COALESCE(SUM(C.MONTANT_REALISE), 0) AS DECIMAL(15,2))) FROM CREANCES C "
                                    "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                                    "WHERE C.OPERATION_BUDGETAIRE_ID = :O"),
                     {{QStringLiteral("O"), operationId}});
    }

    // Opens both workstations, and is passed to Interrompre for the two steps that are cut off.
    QString base;
    std::unique_ptr<Poste> ordonnateur;  // the budget program's workstation
    std::unique_ptr<Poste> comptable;    // general accounting's workstation
    // In the order of use: the folder the zip is handed over in, the loose files of the entries
    // set before zipping, the receiving program's working folder, and the printed documents.
    // Sender and receiver share only the first.
    QTemporaryDir dossierTransfert, envoi, travail, impressions;
    // The counters before the road touches anything. ValiderSession compares the final counters
    // with these, across all the steps in between.
    Compteurs avant;
    Currency aRecouvrerAvant;
    // -1 means not reached yet. The identifiers are read from the base or from a result as the
    // road advances, never assumed.
    std::int64_t recetteId = -1, bordereauId = -1, ordreId = -1, operationId = -1, creanceId = -1, encaissementId = -1;
    int numeroBordereau = 0, numeroOrdre = 0;
    Currency totalBordereau;
    db::NamedValues ordre;  // :B the slip's number, :N the order's, as the entries set writes them
    // The account number is known only once Valider has chosen the debtor's account; from then on
    // it is a key in the expected movements.
    QString zip, compteClient;
    // Two starting points for the balances: before the revenue is entered, and after the order
    // became entries but before the receivable. Differences from the second one therefore leave
    // out the credit to the revenue account.
    std::map<QString, Currency> soldesDepart, soldesAvantCreance;
};

// Enters the revenue through the data module the dialog relies on, then compares three views of
// it: the list of waiting revenues, the stored rows, and the budget line's counters.
void RouteRecette::Saisir() {
    ordonnateur->Activer();
    auto& p = ordonnateur->C();
    // The books are checked before the first action, so a disagreement already in the starting
    // base shows up here and not in a later step.
    VerifierLivres(p, QStringLiteral("départ"));
    soldesDepart = Soldes(p);
    avant = LireCompteurs(p);
    // A precondition on the starting base: the 300.00 must already wait on the reversal counter,
    // because Emettre expects the slip to bring that counter down to zero.
    EXPECT_EQ(avant.enCoursExtourne, Euros(kAttenteExtourneDemo));
    aRecouvrerAvant = ARecouvrer(p);

    pilvo::revenues::TdmRecettes recettes(ordonnateur->Dm(), ordonnateur->Context(), pilvo::revenues::TRestrictionsUtilisateur{});
    {
        // The entry dialog's line: the budget line picked by its service, domain, activity and account.
        pilvo::budget::TImputationList lignes(p);
        // The keys are read from the base by the line's identifier, so the entry uses the
        // combination the line really has.
        auto q = db::OpenStatement(p,
                                   QStringLiteral("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID, "
                                                  "R.NUMERO FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                                  "JOIN COMPTES_REFERENCES R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                                  "WHERE I.IMPUTATION_ID = :I"),
                                   {{QStringLiteral("I"), kImputation}});
        ASSERT_FALSE(q->Eof());
        auto& l = lignes.AddLigne();
        l.SetImputationId(kImputation);
        l.SetServiceId(static_cast<int>(q->Fields(0).AsInteger()));
        l.SetDomaineId(static_cast<int>(q->Fields(1).AsInteger()));
        l.SetActiviteId(static_cast<int>(q->Fields(2).AsInteger()));
        // Takes the fourth column, the identifier of the reference account. COMPTE_ID of COMPTES
        // serves only in the join and is not what is set here.
        l.compteId = static_cast<int>(q->Fields(3).AsInteger());
        l.codeCompte = q->Fields(4).AsString();
        ASSERT_EQ(l.codeCompte, QString::fromLatin1(kCompteRecette));
        // The revenue has a single line, so the line's amount and the amount of the revenue
        // itself, set a few statements below, must both be 1275.40.
        l.SetMontant(Euros(kMontant));
        pilvo::revenues::TSaisieRecette s;
        s.debiteur = QString::fromLatin1(kDebiteur);
        s.reference = QString::fromLatin1(kReference);
        s.montant = Euros(kMontant);
        s.nbPieces = 1;
        // The check answers with a message, and an empty one means the entry is accepted. It is
        // run before recording, and a refusal ends the step with its text in the failure.
        ASSERT_EQ(pilvo::revenues::TdmRecettes::ControlerSaisie(s, lignes), QString());
        const auto r = recettes.Enregistrer(0, -1, s, lignes);
        ASSERT_EQ(r.issue, pilvo::revenues::IssueEnregistrement::Sauvee) << r.message.toStdString();
        // Kept for the whole road: Emettre finds the order and its slip from this identifier.
        recetteId = r.recetteId;
        ASSERT_GT(recetteId, 0);
    }
    Etape e(QStringLiteral("recette saisie"));
    // The list of waiting revenues shows the revenue on its service and account, as the base holds it.
    recettes.PreparerListe(pilvo::revenues::srTout, QString(), {}, pilvo::revenues::orChronologique);
    // The rows of this revenue are both summed and counted. The sum alone could hide an amount
    // split over several rows, the count alone a wrong amount.
    Currency liste;
    int n = 0;
    for (const auto& r : recettes.Liste())
        if (r.recetteId == recetteId) {
            liste += r.montant;
            ++n;
            EXPECT_EQ(r.debiteur, QString::fromLatin1(kDebiteur));
            EXPECT_EQ(r.montantRecette, Euros(kMontant));
        }
    EXPECT_EQ(n, 1);
    EXPECT_EQ(liste, Euros(kMontant));
    // GROUP_CONCAT joins whatever lines the revenue has, so equality with "4209/1275.40" proves
    // three things at once: one line only, the right budget line and the right amount. A second
    // line would add a comma and more text.
    EXPECT_EQ(Texte(p, QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', IMPUTATION_ID, CAST(MONTANT AS DECIMAL(15,2)))) "
                                      "FROM RECETTES_IMPUTATIONS WHERE RECETTE_SAISIE_ID = :R"),
                    {{QStringLiteral("R"), recetteId}}),
              QStringLiteral("%1/%2").arg(kImputation).arg(QString::fromLatin1(kMontant)))
        << "the revenue is on the budget line picked";
    // Domain and activity are compared with <=>, which treats two NULLs as equal; with a plain = a
    // line without a domain would not even match itself. The line picked is among those counted,
    // hence 1 and not 0.
    EXPECT_EQ(Entier(p, QStringLiteral("SELECT COUNT(*) FROM IMPUTATIONS I JOIN IMPUTATIONS L ON L.SERVICE_ID = I.SERVICE_ID "
                                       "AND L.DOMAINE_ID <=> I.DOMAINE_ID AND L.ACTIVITE_ID <=> I.ACTIVITE_ID AND "
                                       "L.COMPTE_ID = I.COMPTE_ID WHERE L.IMPUTATION_ID = :I"),
                     {{QStringLiteral("I"), kImputation}}),
              1)
        << "no second budget line of the same keys is opened";
    // CONCAT_WS skips NULL arguments, which would make two missing values look like an empty text.
    // Turning each into "-" keeps both places visible, and the second one also shows that the
    // revenue is on no order yet.
    EXPECT_EQ(Texte(p, QStringLiteral("SELECT CONCAT_WS('|', COALESCE(ORIGINE, '-'), COALESCE(ORDRE_RECETTES_ID, '-')) "
                                      "FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :R"),
                    {{QStringLiteral("R"), recetteId}}),
              QStringLiteral("-|-"))
        << "an entered revenue has no origin of its own";
    const Compteurs apres = LireCompteurs(p);
    // Compared as a difference, since the line already had waiting revenues before the road began.
    EXPECT_EQ(apres.enCours - avant.enCours, Euros(kMontant)) << "the waiting revenue counts on its budget line";
    EXPECT_EQ(apres.brutes, avant.brutes);
    // The revenue dialog's line shows what the budget line has still to recover, the revenue counted.
    pilvo::budget::TImputationList vues(p);
    ASSERT_EQ(recettes.ChargerLignesImputationRecette(recetteId, vues), 1);
    EXPECT_EQ(vues.GetLigne(0).Montant(), Euros(kMontant));
    EXPECT_EQ(vues.GetLigne(0).MontantDisponible(), ARecouvrer(p));
    // The amount left to recover falls as soon as the revenue is entered, without waiting for the
    // order. Emettre and ValiderSession expect this same value again.
    EXPECT_EQ(ARecouvrer(p), aRecouvrerAvant - Euros(kMontant));
    e.Ajouter(QStringLiteral("recette (liste)"), liste);
    e.Ajouter(QStringLiteral("ligne 7411 : reste à recouvrer (dialogue)"), vues.GetLigne(0).MontantDisponible());
    e.Ajouter(QStringLiteral("ligne 7411 : recettes en attente"), apres.enCours);
    e.Ajouter(QStringLiteral("ligne 7411 : recettes émises"), apres.brutes);
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("saisie"));
}

// Issues the slip with a callback that really prints it, then follows the order through the base,
// the slip tree, the grid and the pages. The numbers it finds identify the order in the exchange
// file.
void RouteRecette::Emettre() {
    auto& p = ordonnateur->C();
    // Read after the entry, so the road's 1275.40 is already among the waiting amounts, unlike in
    // the counters kept by Saisir.
    const Compteurs attente = LireCompteurs(p);
    pilvo::orders::TdmBordereauxRecette bordereaux(ordonnateur->Dm(), ordonnateur->Context());
    bordereaux.ConstruireArbreBordereaux();
    const auto param = pilvo::orders::TParametresMandatement::De(p, ordonnateur->Context(), QStringLiteral("0,.00"),
                                                                QStringLiteral("dd/mm/yyyy"));
    QStringList pages;
    // The slip's identifier is known only inside this call, so the document is laid out and
    // printed in the callback. Its answer is true only when the report has announced the end of
    // printing, and the result tested below must then be a created slip.
    const auto r = bordereaux.EditionBordereau([&](std::int64_t id) {
        auto doc = pilvo::orders::MettreEnPageBordereauRecettes(bordereaux, id, param, false);
        bool imprime = false;
        // Connected before the report runs, otherwise the signal would pass unseen and the
        // callback would answer that nothing was printed.
        QObject::connect(&doc.Principal(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
        const QString pdf = report::runHeadless(doc.Principal(), *doc.document, *report::headless());
        // The text is stored outside the callback because the document ends with it. With no PDF
        // the list stays empty, and the check on the pages further down stops the step.
        if (!pdf.isEmpty()) pages = PagesPdf(pdf);
        return imprime;
    });
    ASSERT_EQ(r.issue, pilvo::orders::TIssueGeneration::Cree) << r.message.toStdString();
    bordereauId = r.bordereauId;
    {
        // Starts from the revenue and goes up to its order and slip, so the numbers are those the
        // program gave and no numbering is assumed. No row would mean that the slip left the
        // revenue out.
        auto q = db::OpenStatement(p,
                                   QStringLiteral("SELECT O.ORDRE_RECETTES_ID, O.NUMERO, B.NUMERO FROM RECETTES_SAISIES S "
                                                  "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = S.ORDRE_RECETTES_ID "
                                                  "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                                                  "WHERE S.RECETTE_SAISIE_ID = :R"),
                                   {{QStringLiteral("R"), recetteId}});
        ASSERT_FALSE(q->Eof()) << "the revenue is on no order";
        ordreId = q->Fields(0).AsInteger();
        numeroOrdre = static_cast<int>(q->Fields(1).AsInteger());
        numeroBordereau = static_cast<int>(q->Fields(2).AsInteger());
    }
    ordre = {{QStringLiteral("B"), QString::number(numeroBordereau)}, {QStringLiteral("N"), QString::number(numeroOrdre)}};
    // The order bears 1275.40 alone: the waiting items ordered on the same slip have not been
    // merged into it.
    EXPECT_EQ(Montant(p, QStringLiteral("SELECT MONTANT FROM ORDRES_RECETTES WHERE ORDRE_RECETTES_ID = :O"),
                      {{QStringLiteral("O"), ordreId}}),
              Euros(kMontant));
    EXPECT_EQ(Texte(p, QStringLiteral("SELECT DEBITEUR FROM ORDRES_RECETTES WHERE ORDRE_RECETTES_ID = :O"),
                    {{QStringLiteral("O"), ordreId}}),
              QString::fromLatin1(kDebiteur));
    // The slip orders the road's revenue and every item the demonstration left waiting.
    totalBordereau = Montant(p, QStringLiteral("SELECT SUM(MONTANT) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B"),
                             {{QStringLiteral("B"), bordereauId}});
    EXPECT_EQ(totalBordereau, Euros(kMontant) + Euros(kAttenteDemo) + Euros(kAttenteExtourneDemo));

    Etape e(QStringLiteral("bordereau de recettes ") + QString::number(numeroBordereau));
    // The slip tree's node and the issued orders' grid, as the slips window shows them.
    const auto arbre = bordereaux.ConstruireArbreBordereaux();
    Currency noeud;
    bool trouve = false;
    for (const auto& n : arbre.enfants)
        if (n.noeud.BordereauID == bordereauId) {
            noeud = n.noeud.Montant;
            trouve = true;
        }
    EXPECT_TRUE(trouve) << "the new slip is not in the tree";
    EXPECT_EQ(noeud, totalBordereau);
    pilvo::orders::TSelectionOrdres selection;
    bordereaux.TotalGrille = Currency();
    bordereaux.DefinirRequeteGrilleVisu(selection);
    ASSERT_TRUE(bordereaux.tqGrilleVisu.Active());
    bordereaux.tqGrilleVisu.FetchAll();
    Currency grille;
    db::Dataset& g = bordereaux.tqGrilleVisu;
    // Matches on slip number and order number together. The amounts are added up, so an order
    // listed twice would give 2550.80 and fail the comparison that follows.
    for (g.First(); !g.Eof(); g.Next())
        if (g.FieldByName("NO_BORDEREAU").AsInteger() == numeroBordereau &&
            g.FieldByName("NO_ORDRE").AsInteger() == numeroOrdre)
            grille += g.FieldByName("MONTANT").AsCurrency();
    EXPECT_EQ(grille, Euros(kMontant));
    // The printed document: the road's order page and the slip's total.
    ASSERT_FALSE(pages.isEmpty()) << "the slip was not printed";
    // Pages are joined with a form feed so that a searched text cannot be made up of the end of
    // one page and the start of the next.
    const QString tout = pages.join(QLatin1Char('\f'));
    EXPECT_TRUE(tout.contains(QString::fromLatin1(kDebiteur))) << tout.toStdString();
    EXPECT_TRUE(tout.contains(Imprime(Euros(kMontant)))) << "the order's amount is not printed";
    EXPECT_TRUE(tout.contains(Imprime(totalBordereau))) << "the slip's total " << Imprime(totalBordereau).toStdString();
    // The budget line: what waited for an order is issued (the demonstration's line also counts
    // 1 500.00 waiting that no item carries: it stays).
    const Compteurs apres = LireCompteurs(p);
    // The ordinary counter loses 1275.40 + 678.00 = 1953.40, and the issued counter gains the
    // same. The 300.00 is not in this sum: it moves between the two reversal counters, checked
    // separately.
    EXPECT_EQ(attente.enCours - apres.enCours, Euros(kMontant) + Euros(kAttenteDemo));
    EXPECT_EQ(apres.enCoursExtourne, Currency());
    EXPECT_EQ(apres.brutes - attente.brutes, Euros(kMontant) + Euros(kAttenteDemo));
    EXPECT_EQ(apres.brutesExtourne - attente.brutesExtourne, Euros(kAttenteExtourneDemo));
    // Issuing moves the revenue from waiting to issued: what remains to recover stays.
    EXPECT_EQ(ARecouvrer(p), aRecouvrerAvant - Euros(kMontant));
    e.Ajouter(QStringLiteral("ordre ") + QString::number(numeroOrdre) + QStringLiteral(" (grille)"), grille);
    e.Ajouter(QStringLiteral("bordereau (arbre)"), noeud);
    e.Ajouter(QStringLiteral("pages imprimées"), QString::number(pages.size()));
    e.Ajouter(QStringLiteral("ligne 7411 : recettes en attente"), apres.enCours);
    e.Ajouter(QStringLiteral("ligne 7411 : recettes émises"), apres.brutes);
    e.Ajouter(QStringLiteral("ligne 7411 : reste à recouvrer"), ARecouvrer(p));
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("émission"));
}

// Writes the entries set to a private folder, zips it into the transfer folder, and checks the
// road's order in the zip itself. The receiving program has nothing but this zip to work from.
void RouteRecette::Envoyer() {
    auto& p = ordonnateur->C();
    pilvo::transfers::TdmTransfertEcritures ecriture(ordonnateur->Dm(), ordonnateur->Context());
    ecriture.FixerCheminDBF(envoi.path());
    const auto r = ecriture.Transferer(-1);
    ASSERT_EQ(r.issue, pilvo::transfers::TIssueTransfert::Effectue) << r.message.toStdString();
    TdmTransferts transferts(ordonnateur->Dm(), ordonnateur->Context());
    ASSERT_TRUE(transferts.ZipTransfert(envoi.path(), dossierTransfert.path() + QStringLiteral("/"),
                                        pilvo::transfers::FichiersEcritures(), r.numero, kEtablissement,
                                        QStringLiteral("ECRIT")));
    // The folder is new for each test, so exactly one file must be there, whatever name the zip
    // was given.
    const QStringList zips = QDir(dossierTransfert.path()).entryList(QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    zip = QDir(dossierTransfert.path()).filePath(zips.front());
    // Another dBase reader finds the road's order in the entries file.
    QTemporaryDir relu;
    // Unzipped into a separate folder, so that the file read is the one inside the zip and not the
    // one still lying in the sending folder.
    TdmTransferts::DezipTransfert(relu.path(), zip, pilvo::transfers::FichiersEcritures());
    const auto lu = entries_test::LireDbf(QDir(relu.path()).filePath(QStringLiteral("TRECRI.DBF")));
    Etape e(QStringLiteral("envoi ") + zips.front());
    int n = 0;
    Currency montant;
    QString debiteur;
    for (int i = 0; i < lu.Nombre(); ++i) {
        const auto l = lu.Ligne(i);
        // One record must match on code, slip and order. The slip number is compared as trimmed
        // text, the order number as an integer: an order field holding "0007" would match 7, but a
        // slip field padded with zeros would not match.
        if (l.value(QStringLiteral("ecrcod")).toString() != QLatin1String("RC") ||
            l.value(QStringLiteral("bord")).toString().trimmed() != QString::number(numeroBordereau) ||
            l.value(QStringLiteral("nord")).toString().trimmed().toInt() != numeroOrdre)
            continue;
        ++n;
        // The numeric field is read as a double, so it is written out with two decimals before it
        // becomes a Currency: 1275.4 gives "1275.40", and the binary remainder of the double is
        // dropped.
        montant += *Currency::parse(QString::number(l.value(QStringLiteral("montant")).toDouble(), 'f', 2));
        debiteur = l.value(QStringLiteral("fgrsoc")).toString().trimmed();
    }
    EXPECT_EQ(n, 1);
    EXPECT_EQ(montant, Euros(kMontant));
    e.Ajouter(QStringLiteral("ordre dans TRECRI"), montant);
    e.Ajouter(QStringLiteral("débiteur"), debiteur);
    e.Ecrire();
    VerifierLivres(p, QStringLiteral("envoi"));
}

// The road changes program here. The order is looked up by the slip and order numbers written in
// the file, and its new identifier carries the remaining steps.
void RouteRecette::Recevoir() {
    comptable->Activer();
    {
        // The reception's data modules live only in this block, so the checks after it use new
        // ones and read what was stored.
        TdmReceptions receptions(comptable->Dm(), comptable->Context());
        ledrin::budget_exchange::TdmRecepEcritures reception(comptable->Dm(), comptable->Context());
        const auto controle = reception.OuvrirTransfert(receptions, dossierTransfert.path(), travail.path());
        // An empty refusal means the transfer was accepted. Going on after a refusal would only
        // produce misleading failures in the queries.
        ASSERT_EQ(controle.refus, QString());
        const auto bilan = reception.Receptionner(receptions, {});
        EXPECT_TRUE(bilan.zipMarque);
    }
    auto& g = comptable->C();
    // Begins at FROM so that the count, the identifier and the amount are selected under exactly
    // the same condition.
    const QString filtre = QStringLiteral(" FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'RC' AND BORD = :B AND NORD = :N");
    // The count must be 1 before the identifier is read: with no row or several, that identifier
    // would not designate the road's order.
    ASSERT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*)") + filtre, ordre), 1) << "the order was not received once";
    operationId = Entier(g, QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID") + filtre, ordre);
    Etape e(QStringLiteral("réception des écritures"));
    ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable->Dm(), comptable->Context());
    ASSERT_TRUE(attente.ChargerOperation(operationId));
    const auto o = attente.Courante();
    EXPECT_EQ(o.montant, Euros(kMontant));
    // The window's amount is compared with the stored one as well as with the expected figure,
    // which ties the screen to the base.
    EXPECT_EQ(o.montant, Montant(g, QStringLiteral("SELECT MONTANT") + filtre, ordre));
    EXPECT_EQ(o.rejet.trimmed(), QString());
    EXPECT_FALSE(o.validee);
    e.Ajouter(QStringLiteral("ordre ") + QString::number(numeroOrdre) + QStringLiteral(" en attente"), o.montant);
    e.Ajouter(QStringLiteral("compte reçu"), o.ncmpte.trimmed());
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("réception des écritures"));
}

// Two stages in a fixed order: the order is confirmed with its accounts, then the validation turns
// it into entries. The balances are taken before both, so that the difference is what the pair
// wrote.
void RouteRecette::Valider() {
    auto& g = comptable->C();
    const auto soldesAvant = Soldes(g);
    {
        // The accountant confirms the order in its detail window: the accounts the reception left
        // empty are chosen in the window's combos (the selected one, else the first).
        ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable->Dm(), comptable->Context());
        ASSERT_TRUE(attente.ChargerOperation(operationId));
        const auto o = attente.Courante();
        const auto choisir = [](const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) -> std::int64_t {
            // An empty list gives -1, which the ASSERT_GT below reports, instead of indexing an
            // empty list. A negative selection means that nothing is selected, and the first
            // account is taken.
            if (l.comptes.empty()) return -1;
            return l.comptes[static_cast<std::size_t>(l.selection >= 0 ? l.selection : 0)].id;
        };
        // An account the reception already found is kept; the choice from the list applies only
        // where it is missing.
        const std::int64_t nature = o.nature ? *o.nature : choisir(attente.ComptesNature(o.ncmpte, QString()));
        // The list depends on the entry code and on an account proposed from the one received, so
        // it is asked for only when the link account is missing.
        const std::int64_t liaison =
            o.liaison ? *o.liaison : choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
        ASSERT_GT(nature, 0);
        ASSERT_GT(liaison, 0);
        ASSERT_TRUE(attente.modifEcritureAuto(nature, liaison, QString(), QStringLiteral("OK"), QString()));
        // This is the account the debtor's side of the entry goes to. The receivable must later be
        // on it, and the receipt must settle it.
        compteClient = attente.NumeroCompte(liaison);
    }
    {
        ledrin::budget_exchange::TdmValidationEcritureAuto validation(comptable->Dm(), comptable->Context());
        // Executer is not told which order to validate. The comparison of the movements below
        // shows that it wrote the road's order and nothing else.
        ASSERT_EQ(validation.Executer(), QString());
    }
    Etape e(QStringLiteral("validation en écritures"));
    // The difference between two readings, by account number: in the expected values a debit is
    // positive and a credit negative. The whole map is compared, so an entry on a third account
    // would fail the test as surely as a wrong amount.
    const auto mouvements = Mouvements(soldesAvant, Soldes(g));
    // By hand: the debtor's account taken charge of, the revenue account credited.
    ASSERT_FALSE(compteClient.isEmpty());
    EXPECT_TRUE(compteClient.startsWith(QStringLiteral("411"))) << compteClient.toStdString();
    EXPECT_EQ(mouvements, (std::map<QString, Currency>{{compteClient, Euros(kMontant)},
                                                       {QString::fromLatin1(kCompteRecette), -Euros(kMontant)}}));
    for (const auto& [n, d] : mouvements) e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = :O "
                                       "AND DATE_VALIDATION IS NOT NULL"),
                     {{QStringLiteral("O"), operationId}}),
              1);
    // A new data module, so the answer comes from what the validation stored and not from the
    // state of the window that confirmed the order.
    ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable->Dm(), comptable->Context());
    EXPECT_TRUE(attente.EstValidee(operationId)) << "the waiting entries still show the order";
    // The draft the validation wrote: one balanced entry of two lines, on the order's amount.
    EXPECT_EQ(Texte(g, QStringLiteral("SELECT CONCAT(COUNT(*), '/', CAST(SUM(COALESCE(DEBIT, 0)) AS DECIMAL(15,2)), '/', "
                                      "CAST(SUM(COALESCE(CREDIT, 0)) AS DECIMAL(15,2))) FROM LIGNES_ECRITURES WHERE "
                                      "ECRITURE_ID = (SELECT MAX(l.ECRITURE_ID) FROM LIGNES_ECRITURES l JOIN COMPTES_CG c ON "
                                      "c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE c.ETABLISSEMENT_ID = :E AND c.NUMERO = :N)"),
                    {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("N"), QString::fromLatin1(kCompteRecette)}}),
              QStringLiteral("2/1275.40/1275.40"));
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("validation"));
}

// Drives the real wizard through its handlers, without recording anything. It proves that the
// order can be reached from the screen before ReceptionnerCreance repeats the work on the data
// module.
void RouteRecette::AssistantOffreLaCommande() {
    comptable->Activer();
    TEtablissements accessibles;
    // The user's identifier is looked up by name, so the list of establishments follows the rights
    // the base gives that user.
    accessibles.Initialize(static_cast<int>(Entier(comptable->C(), QStringLiteral("SELECT UTILISATEUR_ID FROM UTILISATEURS WHERE NOM = 'ADMIN'"))));
    TEtablissements* precedents = EtablissementsAccessibles;
    EtablissementsAccessibles = &accessibles;
    // Takes the place of the message window, so that a message does not wait for a click and its
    // text can be quoted when a page does not change. It is declared before its installer because
    // it has to outlive it.
    ScriptedMessageDialog boite;
    ScopedMessageDialog installee{boite};
    {
        using ledrin::receivables_reception::TfrmAssistReceptionCreances;
        TfrmAssistReceptionCreances w;
        w.rbGenres[1]->setChecked(true);  // "Recettes"
        // The handler is called directly and finishes before returning, so the current page can be
        // read at once.
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageLecture)
            << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        int offerte = 0;
        // Each comparison adds 0 or 1, so the total counts how often the order is offered; twice
        // would be as wrong as not at all.
        for (const auto& x : w.DataModule().Liste()) offerte += x.Creance.OperationBudgetaireID == operationId;
        EXPECT_EQ(offerte, 1) << "the road's order is not offered to the reception";
        // Going back is necessary because the kind can be changed only on the first page. The
        // check on that page makes sure the second choice starts from there.
        w.btPreviousClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageGenre);
        w.rbGenres[4]->setChecked(true);  // "Recettes mémoires"
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageEtablissement);
        // findText answers -1 when nothing matches. The search is on the beginning of the text, so
        // the entry may carry more than the establishment's code.
        EXPECT_GE(w.cbEtablissement->findText(kEtablissement, Qt::MatchStartsWith), 0) << "no establishment to choose";
    }
    EtablissementsAccessibles = precedents;
    EXPECT_EQ(CreanceRecue(), QStringLiteral("0/0.00/0.00")) << "the wizard received nothing";
}

// The whole reception is held in one lambda so that the interrupted attempt and the good one run
// exactly the same steps. The balances taken first serve here, in Encaisser and in ValiderSession.
void RouteRecette::ReceptionnerCreance(bool panne) {
    // This reference belongs to the connection as it is now. After the kill and the reconnection
    // the connection is asked for again, and this one is no longer used.
    auto& g0 = comptable->C();
    soldesAvantCreance = Soldes(g0);
    const QStringList etablissements{kEtablissement};
    const QString lettre = Texte(g0, QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                 {{QStringLiteral("E"), kEtablissement}});
    // The wizard's steps for the kind "recettes": the validated orders read, the checks, the recording.
    const auto receptionner = [&] {
        // Made anew for each attempt, so the retry inherits no list or choice from the attempt
        // that was killed.
        ledrin::receivables_reception::TdmAssistRecepCreance r(comptable->Dm(), comptable->Context());
        r.SetEtablissementsUtilisateur({{kEtablissement, lettre}});
        if (!r.lectureCreancesRecRev(QStringLiteral("RC"), etablissements))
            throw std::runtime_error("nothing to receive");
        // The accountant picks the road's order in the wizard's grid (the others stay for later).
        int n = 0;
        // Counts as well as marks: the order must be in the list exactly once, or the wrong number
        // of receivables would be recorded.
        for (auto& x : r.Liste())
            if (x.Creance.OperationBudgetaireID == operationId) {
                x.AReceptionner = true;
                ++n;
            }
        if (n != 1) throw std::runtime_error("the order is not offered to the reception");
        // The checks and the recording work on the same list, the one read and marked above, and
        // all with the same kind. Recording comes last, once the checks have seen the marked
        // order.
        r.VerifierCreancesExistantes(ledrin::receivables_reception::Recettes);
        r.ExisteAutresElementsFinanciers(ledrin::receivables_reception::Recettes);
        r.CalculerTropPercus(ledrin::receivables_reception::Recettes);
        r.Enregistrer(ledrin::receivables_reception::Recettes, QString());
    };
    if (panne) {
        // Counts taken before the cut, so that a header row left alone in one of these tables
        // would be noticed even though no receivable was created.
        const QString receptionsAvant = Texte(g0, QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS"));
        const QString transfertsAvant = Texte(g0, QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG"));
        // The receivables are held: the reception waits at its first receivable, its connection is
        // killed there.
        const auto i = Interrompre(base, QStringLiteral("CREANCES"), QStringLiteral("CREANCE_ID"), *comptable, receptionner);
        // If the reception had not been waiting at the table, the kill would have tested nothing;
        // the step therefore stops instead of passing for the wrong reason.
        ASSERT_TRUE(i.attendu) << "the reception never reached the receivables: " << i.raison.toStdString();
        EXPECT_TRUE(i.echec) << "a reception whose connection was killed must fail";
        // The killed connection cannot answer, so a new one is opened before the first check of
        // what stayed.
        comptable->Reconnecter();
        auto& g = comptable->C();
        EXPECT_EQ(CreanceRecue(), QStringLiteral("0/0.00/0.00"));
        EXPECT_EQ(Texte(g, QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")), receptionsAvant);
        EXPECT_EQ(Texte(g, QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG")), transfertsAvant);
        EXPECT_EQ(Soldes(g), soldesAvantCreance);
        VerifierLivres(g, QStringLiteral("réception des créances interrompue"));
    }
    // Reached in both cases: the only reception on the plain road, the retry on the interrupted
    // one. The checks below are therefore the same for both tests.
    receptionner();
    auto& g = comptable->C();
    Etape e(QStringLiteral("créance reçue"));
    EXPECT_EQ(CreanceRecue(), QStringLiteral("1/1275.40/0.00"));
    creanceId = Entier(g, QStringLiteral("SELECT CREANCE_ID FROM CREANCES WHERE OPERATION_BUDGETAIRE_ID = :O"),
                       {{QStringLiteral("O"), operationId}});
    // The receivable's window.
    ledrin::receivables::TdmCreances creances(comptable->Dm(), comptable->Context());
    // With false only open receivables are found, with true the settled ones too; Encaisser and
    // ValiderSession rely on the difference.
    const auto c = creances.RechercheCreance(creanceId, 1, false);
    ASSERT_TRUE(c.has_value()) << "the receivable is not outstanding";
    EXPECT_EQ(c->montantTotal, Euros(kMontant));
    EXPECT_EQ(c->montantRealise, Currency());
    EXPECT_EQ(c->Reste(), Euros(kMontant));
    EXPECT_EQ(c->debiteur.trimmed(), QString::fromLatin1(kDebiteur));
    EXPECT_FALSE(c->EnAttente);
    EXPECT_EQ(Texte(g, QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :C"), {{QStringLiteral("C"), c->compteId}}),
              compteClient)
        << "the receivable is on the account the order was taken charge of";
    // The debtor's account was already debited by Valider. An entry here would count the same debt
    // twice.
    EXPECT_EQ(Soldes(g), soldesAvantCreance) << "a receivable writes no entry";
    e.Ajouter(QStringLiteral("créance ") + c->numero, c->montantTotal);
    e.Ajouter(QStringLiteral("réalisé"), c->montantRealise);
    e.Ajouter(QStringLiteral("reste à réaliser"), c->Reste());
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("réception des créances"));
}

// Builds the receipt from what the line window offers, so the amount, account and reference are
// the program's own. It settles the receivable in full but leaves the accounts untouched until
// Comptabiliser.
void RouteRecette::Encaisser() {
    auto& g = comptable->C();
    ledrin::receipts::TdmEncaissements encaissements(comptable->Dm(), comptable->Context());
    ledrin::receipts::TdmLignesEncaissement lignes(comptable->Dm(), comptable->Context());
    // The receipt window: the agency's cash account, then the line window's receivable.
    std::int64_t caisse = 0;
    for (const auto& c : encaissements.RechercherComptesDetail(kEtablissement))
        if (c.numero.startsWith(QStringLiteral("5311"))) caisse = c.id;
    ASSERT_GT(caisse, 0) << "the agency cannot take cash";
    const auto offertes = lignes.RechercherDonneesDetailCreances(false, caisse, {}, {}, nullptr, kEtablissement);
    // Points into the list above, which is neither changed nor released before the end of the
    // step.
    const ledrin::receipts::CreanceOfferte* offerte = nullptr;
    for (const auto& o : offertes)
        if (o.creanceId == creanceId) offerte = &o;
    ASSERT_NE(offerte, nullptr) << "the line window does not offer the receivable";
    EXPECT_EQ(offerte->ResteARealiser(), Euros(kMontant));
    ledrin::receipts::LigneEncaissement l;
    l.SetCreanceID(offerte->creanceId);
    l.SetNumeroCreance(offerte->numero);
    l.SetCompteCGID(offerte->compteId);
    l.SetReference(offerte->reference);
    // The full remainder is taken: 1275.40 less 0.00 realised. A smaller amount would leave the
    // receivable open, and the later checks on a zero remainder would fail.
    l.SetMontant(offerte->ResteARealiser());
    ledrin::receipts::EditionLignes edition;
    edition.Ajouter(l);
    ledrin::receipts::SaisieEncaissement s;
    s.etablissementId = kEtablissement;
    s.compteId = caisse;
    s.tireur = QString::fromLatin1(kDebiteur);
    // Taken from the total of the lines, so that the receipt and its lines cannot disagree.
    s.montant = edition.Total();
    const auto r = encaissements.Enregistrer(s, edition, nullptr);
    ASSERT_TRUE(r.Ok()) << r.message << " " << r.texte.toStdString();
    encaissementId = r.id;

    Etape e(QStringLiteral("encaissement ") + QString::number(r.numero));
    const auto lu = encaissements.RechercherDonneesDetail(encaissementId);
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->montant, Euros(kMontant));
    ASSERT_EQ(lu->lignes.size(), 1u);
    EXPECT_EQ(lu->lignes.front().montant, Euros(kMontant));
    EXPECT_EQ(lu->lignes.front().creanceId, creanceId);
    // The realised amount rises when the receipt is recorded, before it is posted: from
    // "1/1275.40/0.00" to "1/1275.40/1275.40".
    EXPECT_EQ(CreanceRecue(), QStringLiteral("1/1275.40/1275.40"));
    ledrin::receivables::TdmCreances creances(comptable->Dm(), comptable->Context());
    // Asked with the settled ones included, since nothing remains to be realised. The search
    // limited to open ones, just below, must still find it too.
    const auto c = creances.RechercheCreance(creanceId, 1, true);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->Reste(), Currency());
    EXPECT_TRUE(creances.RechercheCreance(creanceId, 1, false).has_value()) << "a receivable stays open until its receipt is posted";
    EXPECT_EQ(Soldes(g), soldesAvantCreance) << "a receipt writes no entry before its posting";
    e.Ajouter(QStringLiteral("encaissement (fenêtre)"), lu->montant);
    e.Ajouter(QStringLiteral("ligne sur la créance"), lu->lignes.front().montant);
    e.Ajouter(QStringLiteral("créance réalisée"), c->montantRealise);
    e.Ajouter(QStringLiteral("reste à réaliser"), c->Reste());
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("encaissement"));
}

// Prints and posts the daily sheet, then checks the items, the pages, the tree and the accounts
// against one another. When interrupted, it first shows that the receipt is pending again and can
// still be posted.
void RouteRecette::Comptabiliser(bool panne) {
    const QStringList etablissements{kEtablissement};
    // A fixed time on the road's own day, so the posting does not depend on the clock, and both
    // attempts use the same moment.
    const QDateTime moment(kJour, QTime(10, 30, 0));
    // Builds a new data module on each call, so the pending lines are read afresh from the base:
    // before the posting, after an interrupted one and after the completed one. The total is set
    // back to zero first, so with no pending node it reads 0.00.
    const auto lignesEnAttente = [&](Currency& total) {
        ledrin::posting::TdmFichesQuotidiennes fiches(comptable->Dm(), comptable->Context(), etablissements);
        std::vector<ledrin::posting::TLigneEncaisFQE> lignes;
        total = Currency();
        for (const auto& n : fiches.ConstruireArbre())
            if (n.niveau == 1 && n.EnAttente()) fiches.OuvrirGrille(n, nullptr, &lignes, &total);
        return lignes;
    };
    if (panne) {
        const auto soldes = Soldes(comptable->C());
        const QString fichesAvant = Texte(comptable->C(), QStringLiteral("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS"));
        // The entry lines are the table held this time, so the attempt gets as far as writing its
        // entries before it is cut. Module and edition are created inside the lambda and end with
        // the attempt, before the reconnection.
        const auto i = Interrompre(base, QStringLiteral("LIGNES_ECRITURES"), QStringLiteral("LIGNE_ECRITURE_ID"), *comptable, [&] {
            ledrin::posting::TdmFichesQuotidiennes fiches(comptable->Dm(), comptable->Context(), etablissements);
            ledrin::posting::EditionFQE edition(fiches, moment);
            if (edition.Vide()) throw std::runtime_error("nothing to post");
            edition.Terminer();
        });
        ASSERT_TRUE(i.attendu) << "the posting never reached the entry lines: " << i.raison.toStdString();
        EXPECT_TRUE(i.echec) << "a posting whose connection was killed must fail";
        comptable->Reconnecter();
        auto& g = comptable->C();
        EXPECT_EQ(Soldes(g), soldes) << "no entry line may stay";
        EXPECT_EQ(Texte(g, QStringLiteral("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS")), fichesAvant);
        // The killed posting's flag may stay behind, but no live connection holds it.
        EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM W_FLAGS W WHERE W.ETABLISSEMENT_ID = :E AND EXISTS "
                                           "(SELECT 1 FROM information_schema.PROCESSLIST P WHERE P.ID = W.CONNEXION)"),
                         {{QStringLiteral("E"), kEtablissement}}),
                  0);
        EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = :I "
                                           "AND DATE_VALIDATION IS NULL"),
                         {{QStringLiteral("I"), encaissementId}}),
                  1)
            << "the receipt stays pending";
        Currency total;
        // Shows through the program, and not only through the table, that the line can be taken
        // again. This is the condition for the retry to post it.
        EXPECT_EQ(lignesEnAttente(total).size(), 1u) << "the receipt's line is pending again";
        EXPECT_EQ(total, Euros(kMontant));
        VerifierLivres(g, QStringLiteral("fiche quotidienne interrompue"));
    }
    // Asked for only now, since the interrupted case has replaced the connection.
    auto& g = comptable->C();
    const auto soldesAvant = Soldes(g);
    Currency enAttente;
    const auto lignes = lignesEnAttente(enAttente);
    // Exactly one line must be pending, so that the figures of the sheet can be those of the
    // road's receipt alone.
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(enAttente, Euros(kMontant));
    ledrin::posting::TdmFichesQuotidiennes fiches(comptable->Dm(), comptable->Context(), etablissements);
    // Both controls have to pass before an edition is opened.
    ASSERT_TRUE(fiches.ControleValidationSession());
    ASSERT_TRUE(fiches.ControleDateFiches(kEtablissement));
    QStringList pages;
    Currency items;
    std::int64_t editionId = -1;
    {
        // The sheet is printed from the same items that are summed here. Terminer comes only after
        // the print has been confirmed, because a failed check on it leaves the step first.
        ledrin::posting::EditionFQE edition(fiches, moment);
        ASSERT_FALSE(edition.Vide());
        for (const auto& x : edition.Items()) items += x.montant;
        TEntetePage entete = TEntetePage::Lire(g, kEtablissement);
        // The heading read from the base may have no working date or financial year. Values are
        // supplied for these gaps only, and what the base gives is kept.
        if (!entete.dateTravail.isValid()) entete.dateTravail = kJour;
        if (!entete.exercice) entete.exercice = 2018;
        auto etat = ledrin::posting::CreerEtatFichesQuotidiennes(entete, edition.Items());
        bool imprime = false;
        QObject::connect(etat.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
        const auto doc = etat->render();
        const QString pdf = report::runHeadless(*etat, *doc, *report::headless());
        ASSERT_TRUE(imprime);
        pages = PagesPdf(pdf);
        // Read while the edition is open; it is how the sheet is picked out of the tree after the
        // edition has ended.
        editionId = edition.Edition();
        edition.Terminer();
    }
    Etape e(QStringLiteral("fiche quotidienne d'encaissement"));
    EXPECT_EQ(items, Euros(kMontant));
    ASSERT_FALSE(pages.isEmpty());
    const QString tout = pages.join(QLatin1Char('\f'));
    EXPECT_TRUE(tout.contains(QStringLiteral("TOTAL ETABLISSEMENT"))) << tout.toStdString();
    EXPECT_TRUE(tout.contains(Imprime(Euros(kMontant)))) << tout.toStdString();
    // The edition's sheet in the tree, its total as the base holds it.
    Currency fiche;
    // The tree is built again after the posting, and only the sheet of this edition is opened. If
    // it were missing, the sum would stay at 0.00 and the comparison would fail.
    for (const auto& n : fiches.ConstruireArbre())
        if (n.niveau == 3 && n.edition == editionId && n.type == QLatin1String("FQE")) {
            std::vector<ledrin::posting::TLigneEncaisFQE> l;
            Currency t;
            fiches.OuvrirGrille(n, nullptr, &l, &t);
            fiche += t;
        }
    EXPECT_EQ(fiche, Euros(kMontant));
    Currency reste;
    EXPECT_TRUE(lignesEnAttente(reste).empty());
    const auto mouvements = Mouvements(soldesAvant, Soldes(g));
    // By hand: the cash taken in, the debtor's account settled.
    EXPECT_EQ(mouvements, (std::map<QString, Currency>{{QStringLiteral("5311"), Euros(kMontant)}, {compteClient, -Euros(kMontant)}}));
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID = :I "
                                       "AND DATE_VALIDATION IS NOT NULL"),
                     {{QStringLiteral("I"), encaissementId}}),
              1)
        << "the posted receipt is dated";
    e.Ajouter(QStringLiteral("lignes en attente"), enAttente);
    e.Ajouter(QStringLiteral("fiche (arbre)"), fiche);
    for (const auto& [n, d] : mouvements) e.Ajouter(QStringLiteral("mouvement du compte ") + n, d);
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("fiche quotidienne"));
}

// Numbers the entries, then compares the end of the road with three starting points: the balances
// just before the session, those before the receivable, and those before the revenue was entered.
void RouteRecette::ValiderSession() {
    auto& g = comptable->C();
    // Taken just before the session, to show that giving numbers and dates leaves every balance as
    // it was.
    const auto soldes = Soldes(g);
    ledrin::ledger::TdmAssistValidSession session(comptable->Dm(), comptable->Context());
    // The same 'G' selects the entries in the count below, so the session and its check cover the
    // same set. The upper bound given is passed on to the validation as it stands.
    const auto bornes = session.BornesValidation(QLatin1Char('G'));
    ASSERT_TRUE(bornes.possible);
    const auto r = session.Executer(QLatin1Char('G'), bornes.maximum, false);
    ASSERT_TRUE(r.succes) << r.messageUtilisateur.toStdString();
    Etape e(QStringLiteral("validation de session"));
    // Every entry of the road now has its number and its date; no draft is left.
    EXPECT_EQ(Entier(g, QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ETABLISSEMENT_ID = :E AND VALEURS = 'G' AND "
                                       "(NUMERO_ECRITURE IS NULL OR DATE_VALIDATION IS NULL)"),
                     {{QStringLiteral("E"), kEtablissement}}),
              0);
    EXPECT_EQ(Soldes(g), soldes) << "numbering moves no amount";
    // The end state, by hand: the revenue account credited with the order, the cash account debited
    // with the receipt, the debtor's account taken charge of and settled.
    const auto fin = Mouvements(soldesAvantCreance, Soldes(g));
    EXPECT_EQ(fin, (std::map<QString, Currency>{{QStringLiteral("5311"), Euros(kMontant)}, {compteClient, -Euros(kMontant)}}));
    // Over the whole road the debtor's account is back where it started.
    const auto route = Mouvements(soldesDepart, Soldes(g));
    EXPECT_EQ(route, (std::map<QString, Currency>{{QStringLiteral("5311"), Euros(kMontant)},
                                                  {QString::fromLatin1(kCompteRecette), -Euros(kMontant)}}));
    // The account may have had no balance at the start, and at() would throw for a missing key, so
    // a missing one counts as zero.
    EXPECT_EQ(SoldeCompte(g, compteClient) - (soldesDepart.count(compteClient) ? soldesDepart.at(compteClient) : Currency()),
              Currency());
    const Compteurs c = LireCompteurs(g);
    // The road's 1275.40 entered this counter and left it again, so only the 678.00 is missing
    // from the starting value. The issued counter has gained both, 1953.40.
    EXPECT_EQ(c.enCours, avant.enCours - Euros(kAttenteDemo));
    EXPECT_EQ(c.enCoursExtourne, Currency());
    EXPECT_EQ(c.brutes, avant.brutes + Euros(kAttenteDemo) + Euros(kMontant));
    EXPECT_EQ(c.brutesExtourne, avant.brutesExtourne + Euros(kAttenteExtourneDemo));
    EXPECT_EQ(ARecouvrer(g), aRecouvrerAvant - Euros(kMontant));
    EXPECT_EQ(CreanceRecue(), QStringLiteral("1/1275.40/1275.40"));
    {
        // The receivables window: settled, listed only with the settled ones.
        ledrin::receivables::TdmCreances creances(comptable->Dm(), comptable->Context());
        // In Encaisser the same search still found the receivable, already realised in full; the
        // posting of the receipt is what makes the difference.
        EXPECT_FALSE(creances.RechercheCreance(creanceId, 1, false).has_value()) << "a settled receivable is no longer open";
        const auto soldee = creances.RechercheCreance(creanceId, 1, true);
        ASSERT_TRUE(soldee.has_value());
        EXPECT_EQ(soldee->montantRealise, Euros(kMontant));
        EXPECT_EQ(soldee->Reste(), Currency());
    }
    e.Ajouter(QStringLiteral("écritures validées"), QString::number(r.nombreValidees));
    for (const auto& [n, d] : route) e.Ajouter(QStringLiteral("balance du compte ") + n, d);
    e.Ajouter(QStringLiteral("ligne 7411 : recettes émises"), c.brutes);
    // Cuts off the count in front: "1/1275.40/1275.40" is written as "1275.40/1275.40".
    e.Ajouter(QStringLiteral("créance : total/réalisé"), CreanceRecue().section(QLatin1Char('/'), 1));
    e.Ecrire();
    VerifierLivres(g, QStringLiteral("validation de session"));
}

// The plain road: the reception and the posting are each done once, with nothing cut off. The
// interrupted road must end on the same figures, as both go through the same final checks.
TEST_F(RouteRecette, ARevenueIsIssuedSentTakenChargeOfReceivedCashedAndPosted) { Route(false); }

// The same road with general accounting's connection killed in the middle of the receivables
// reception and of the daily sheet's posting: each leaves nothing behind, the retry completes, and
// every figure is the plain road's.
TEST_F(RouteRecette, AReceivablesReceptionAndAPostingKilledMidwayLeaveNothingAndTheRetryEndsTheRoad) { Route(true); }

}  // namespace
